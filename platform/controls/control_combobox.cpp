// COMBOBOX: a selection field with a drop-down list (CBS_DROPDOWNLIST), or an edit field
// with one (CBS_DROPDOWN; CBS_SIMPLE behaves the same here).
//
// The height given at creation is the field and the dropped list together, as on the
// platform: the box shrinks to the field and keeps the rest for the list. The list is a
// topmost popup placed below the box (above it when the screen ends) that holds the mouse
// while it is open; it closes on a click on an item (the item is chosen), on Enter, on
// Esc or on a click anywhere else (nothing changes). While it is open, arrow keys move
// its highlight only; closing with a changed choice sends CBN_SELENDOK, CBN_CLOSEUP and
// then CBN_SELCHANGE (cancelling: CBN_SELENDCANCEL, CBN_CLOSEUP). With the list closed,
// arrow keys change the choice at once with CBN_SELCHANGE.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/controls/control_internal.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// The edit field gets this id at creation, but WM_COMMAND recognises the edit by its window
// handle, so the number takes no part in routing.
constexpr int kEditId = 1001;

// State of one box. The strings and the current choice live in the list window; this holds only
// handles, flags and the values needed to undo or size a drop.
struct ComboState {
    HWND list = 0;
    HWND edit = 0;
    WNDPROC editProc = nullptr; // the edit's own procedure, under our filter
    bool dropped = false;
    // Up while Close hides the list, gives back the mouse and settles the choice, so a close
    // request arriving from those calls returns at once.
    bool closing = false;
    // Used only by boxes without an edit field; with one, the focus sits in the edit and this
    // stays false.
    bool focused = false;
    // The choice when the list was opened, -1 for none. Close compares with it to detect a change
    // and goes back to it on cancel.
    int savedSel = -1;
    // Height of field and list together, as given at creation. Open subtracts the current box
    // height to learn how much the list may use.
    int dropHeight = 0;
    HFONT font = 0;
};

CtlTable<ComboState> &Combos() {
    static CtlTable<ComboState> t;
    return t;
}

// The type is a number in the low two bits, not a set of flags: CBS_DROPDOWNLIST (3) contains the
// bits of CBS_SIMPLE (1) and CBS_DROPDOWN (2), so it must be compared whole.
UINT TypeOf(DWORD style) {
    return style & 3;
}

bool HasEdit(DWORD style) {
    return TypeOf(style) == CBS_DROPDOWN || TypeOf(style) == CBS_SIMPLE;
}

RECT Client(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    return rc;
}

// The button lies inside the two-pixel edge at the right. Its left side uses the same formula as
// the right side of FieldRect, so the two meet without gap or overlap; in a very narrow box the
// button takes everything and the field has no width.
RECT ButtonRect(HWND h) {
    RECT rc = Client(h);
    InflateRect(&rc, -2, -2);
    return RECT{std::max<LONG>(rc.left, rc.right - kCtlScrollSize), rc.top, rc.right, rc.bottom};
}

RECT FieldRect(HWND h) {
    RECT rc = Client(h);
    InflateRect(&rc, -2, -2);
    rc.right = std::max<LONG>(rc.left, rc.right - kCtlScrollSize);
    return rc;
}

// The 8 covers the edges and margins: with a 13-pixel line the box is 21 high, FieldRect leaves 17
// of that and PlaceEdit gives the edit field 15.
int FieldHeight(HWND h, HFONT font) {
    return FontLineHeight(h, font ? font : ControlDefaultFont()) + 8;
}

int CurSel(const ComboState &st) {
    return st.list ? int(SendMessageA(st.list, LB_GETCURSEL, 0, 0)) : -1;
}

// Gives an empty string for a missing list, a negative index or a row the list refuses, so callers
// can pass CurSel straight in.
std::string ItemText(const ComboState &st, int i) {
    if (!st.list || i < 0)
        return std::string();
    LRESULT len = SendMessageA(st.list, LB_GETTEXTLEN, WPARAM(i), 0);
    if (len < 0)
        return std::string();
    // LB_GETTEXT also writes a closing null, so the buffer is one longer than the text and is cut
    // back afterwards.
    std::string s(size_t(len) + 1, '\0');
    SendMessageA(st.list, LB_GETTEXT, WPARAM(i), LPARAM(s.data()));
    s.resize(size_t(len));
    return s;
}

// Shows the current choice: in the edit field, or by redrawing the selection field.
void ShowChoice(HWND h, ComboState &st) {
    if (st.edit) {
        std::string t = ItemText(st, CurSel(st));
        SetWindowTextA(st.edit, t.c_str());
        // Selects the whole text, so that typing replaces it.
        SendMessageA(st.edit, EM_SETSEL, 0, -1);
    }
    InvalidateRect(h, nullptr, FALSE);
}

void Open(HWND h, ComboState &st) {
    if (st.dropped || !st.list)
        return;
    NotifyCommand(h, CBN_DROPDOWN); // the parent may still fill the list
    // The handler of CBN_DROPDOWN may have destroyed the box or its list.
    if (!IsWindow(h) || !IsWindow(st.list))
        return;
    st.dropped = true;
    // Read after CBN_DROPDOWN, so a choice the parent makes while filling the list counts as the
    // starting point and not as a change.
    st.savedSel = CurSel(st);
    RECT wr;
    GetWindowRect(h, &wr);
    int count = int(SendMessageA(st.list, LB_GETCOUNT, 0, 0));
    int ih = std::max(1, int(SendMessageA(st.list, LB_GETITEMHEIGHT, 0, 0)));
    // The 2 is the list's top and bottom border. With dropHeight 120, a 21-pixel box and 13-pixel
    // rows, 97 pixels remain and 7 rows fit; 3 items then give a list 3 * 13 + 2 = 41 high. At
    // least one row is kept, which gives an empty list some height and keeps the clamp bounds in
    // order.
    int fitRows = std::max(1, (st.dropHeight - (wr.bottom - wr.top) - 2) / ih);
    int rows = std::clamp(count, 1, fitRows);
    int height = rows * ih + 2;
    int y = wr.bottom;
    // The list goes above only if it fits there completely; otherwise it stays below, even if it
    // runs past the screen. On a 600-pixel screen, a box from 569 to 590 with a 41-pixel list
    // would reach 631, so the list starts at 528.
    if (y + height > GetSystemMetrics(SM_CYSCREEN) && wr.top - height >= 0)
        y = wr.top - height;
    SetWindowPos(st.list, HWND_TOPMOST, wr.left, y, wr.right - wr.left, height,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // Chosen again now that the list has its final size, so that the row is scrolled into view.
    if (st.savedSel >= 0)
        SendMessageA(st.list, LB_SETCURSEL, WPARAM(st.savedSel), 0);
    SetCapture(st.list);
    InvalidateRect(h, nullptr, FALSE);
}

// With ok the highlighted row stays chosen; without it the row from opening time comes back. A
// closed box ignores the call, so callers need not check first.
void Close(HWND h, ComboState &st, bool ok) {
    if (!st.dropped || st.closing)
        return;
    st.closing = true;
    st.dropped = false;
    if (st.list) {
        // Hidden first: the list then takes the loss of the mouse as no reason to close.
        ShowWindow(st.list, SW_HIDE);
        if (GetCapture() == st.list)
            ReleaseCapture();
    }
    int sel = CurSel(st);
    // A savedSel of -1 is passed on as it is and clears the selection.
    if (!ok && st.list && sel != st.savedSel) {
        SendMessageA(st.list, LB_SETCURSEL, WPARAM(st.savedSel), 0);
        sel = st.savedSel;
    }
    // Opened on row 2 and moved to row 5, Enter gives a change and Esc puts row 2 back. The new
    // text is shown before any notification, so the parent already reads the new choice in its
    // handlers.
    bool changed = ok && sel != st.savedSel;
    if (changed)
        ShowChoice(h, st);
    InvalidateRect(h, nullptr, FALSE);
    // Lowered before the parent is told, so a handler that opens the list again can also close it.
    st.closing = false;
    // Each notification can end with the box destroyed, hence the window test before the next one.
    NotifyCommand(h, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (IsWindow(h))
        NotifyCommand(h, CBN_CLOSEUP);
    if (changed && IsWindow(h))
        NotifyCommand(h, CBN_SELCHANGE);
}

// Arrow keys and the like: the choice (closed) or the highlight (open) moves.
bool MoveSelection(HWND h, ComboState &st, WPARAM vk) {
    if (!st.list)
        return false;
    int count = int(SendMessageA(st.list, LB_GETCOUNT, 0, 0));
    if (count == 0)
        return true;
    int cur = CurSel(st);
    int page = 8;
    int i = cur;
    switch (vk) {
    case VK_UP:
        // With no choice yet, Up lands on the first row, as Down does through -1 + 1.
        i = cur < 0 ? 0 : cur - 1;
        break;
    case VK_DOWN:
        i = cur + 1;
        break;
    case VK_PRIOR:
        i = cur - page;
        break;
    case VK_NEXT:
        i = cur + page;
        break;
    case VK_HOME:
        i = 0;
        break;
    case VK_END:
        i = count - 1;
        break;
    default:
        return false;
    }
    // Stops at the ends instead of wrapping: in 10 rows, Page Down from row 6 asks for 14 and gets
    // 9.
    i = std::clamp(i, 0, count - 1);
    // At an end nothing moves and no CBN_SELCHANGE is sent, but the key still counts as used.
    if (i == cur)
        return true;
    SendMessageA(st.list, LB_SETCURSEL, WPARAM(i), 0);
    // While the list is open only its highlight moves; Close reports the result later.
    if (!st.dropped) {
        ShowChoice(h, st);
        NotifyCommand(h, CBN_SELCHANGE);
    }
    return true;
}

// Keys of the box or its edit field. True when used.
bool OnKey(HWND h, ComboState &st, UINT msg, WPARAM vk) {
    bool alt = msg == WM_SYSKEYDOWN;
    // Alt+Up, Alt+Down and F4 open or close the list, and closing this way accepts the highlighted
    // row. F4 together with Alt is not taken, so Alt+F4 keeps its usual meaning.
    if ((alt && (vk == VK_DOWN || vk == VK_UP)) || (!alt && vk == VK_F4)) {
        if (st.dropped)
            Close(h, st, true);
        else
            Open(h, st);
        return true;
    }
    if (alt)
        return false;
    // Enter and Esc are used only while the list is open; otherwise they remain available to
    // others.
    if (st.dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        Close(h, st, vk == VK_RETURN);
        return true;
    }
    return MoveSelection(h, st, vk);
}

// Filter on the edit field of a CBS_DROPDOWN box: list keys go to the box.
LRESULT CALLBACK ComboEditProc(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
    HWND h = GetParent(e);
    // Get, unlike GetOrMake, does not create state, so without an entry the message simply goes to
    // EditWndProc. The shared pointer keeps the state alive if a notification destroys the box
    // during OnKey.
    std::shared_ptr<ComboState> st = Combos().Get(h);
    WNDPROC own = st && st->editProc ? st->editProc : EditWndProc;
    if (st) {
        switch (msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Home, End, Left and Right are left to the edit field, which needs them for its
            // caret; MoveSelection handles Home and End for boxes without one.
            if (wp == VK_UP || wp == VK_DOWN || wp == VK_F4 || wp == VK_PRIOR || wp == VK_NEXT ||
                (st->dropped && (wp == VK_RETURN || wp == VK_ESCAPE))) {
                if (OnKey(h, *st, msg, wp))
                    return 0;
            }
            break;
        case WM_CHAR:
            if (st->dropped && (wp == '\r' || wp == 27))
                return 0;
            break;
        case WM_GETDLGCODE: {
            LRESULT code = CallWindowProcA(own, e, msg, wp, lp);
            // While the list is open the edit asks for every key, or a dialog would take Enter and
            // Esc for its own buttons.
            return st->dropped ? (code | DLGC_WANTALLKEYS) : code;
        }
        default:
            break;
        }
    }
    return CallWindowProcA(own, e, msg, wp, lp);
}

void Paint(HWND h, ComboState &st) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc)
        return;
    DWORD style = DWORD(GetWindowLongPtrA(h, GWL_STYLE));
    bool enabled = !(style & WS_DISABLED);
    RECT rc = Client(h);
    HGDIOBJ oldFont = SelectObject(dc, st.font ? st.font : ControlDefaultFont());
    HBRUSH br = RequestCtlColor(h, dc, WM_CTLCOLORLISTBOX, enabled ? kCtlWindow : kCtlFace);
    // Read after RequestCtlColor, because the parent may set the text colour while answering it. A
    // disabled box is gray regardless.
    COLORREF textColor = enabled ? GetTextColor(dc) : kCtlGrayText;
    FillRect(dc, &rc, br);
    DrawSunkenEdge(dc, rc);
    RECT b = ButtonRect(h);
    FillSolid(dc, b, kCtlFace);
    // An open list shows the button pressed: flat frame, arrow moved one pixel right and down.
    if (st.dropped)
        Frame3d(dc, b, kCtlShadow, kCtlShadow);
    else
        DrawRaisedEdge(dc, b);
    RECT arrow = b;
    if (st.dropped)
        OffsetRect(&arrow, 1, 1);
    DrawArrowGlyph(dc, arrow, 1, enabled);
    // With an edit field, that child window draws the text itself.
    if (!st.edit) {
        RECT f = FieldRect(h);
        InflateRect(&f, -1, -1);
        std::string t = ItemText(st, CurSel(st));
        // The field is highlighted only while the list is closed; once open, the highlight belongs
        // to the list.
        bool hot = st.focused && !st.dropped && enabled;
        if (hot)
            FillSolid(dc, f, kCtlSelBack);
        SetTextColor(dc, hot ? kCtlSelText : textColor);
        SetBkMode(dc, TRANSPARENT);
        RECT t2 = f;
        t2.left += 2;
        DrawTextA(dc, t.c_str(), -1, &t2, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (hot)
            DrawFocusDots(dc, f);
    }
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

void PlaceEdit(HWND h, ComboState &st) {
    if (!st.edit)
        return;
    RECT f = FieldRect(h);
    // One pixel inside the field on each side; the sizes are held at zero for boxes too small for
    // that.
    MoveWindow(st.edit, f.left + 1, f.top + 1, std::max<LONG>(0, f.right - f.left - 2),
               std::max<LONG>(0, f.bottom - f.top - 2), TRUE);
}

void Create(HWND h, ComboState &st, const CREATESTRUCTA *cs) {
    DWORD style = DWORD(GetWindowLongPtrA(h, GWL_STYLE));
    RECT wr;
    GetWindowRect(h, &wr);
    // Must be taken before the box is shrunk below, since afterwards the full height can no longer
    // be read from the window.
    st.dropHeight = cs ? cs->cy : int(wr.bottom - wr.top);
    int fieldH = FieldHeight(h, st.font);
    // The box itself is only the field; the rest of the height is the list's.
    SetWindowPos(h, 0, 0, 0, wr.right - wr.left, fieldH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // WS_CHILD on a popup: the layer never activates it, so a click in the list leaves the
    // focus and activation where they are.
    DWORD listStyle = WS_POPUP | WS_CHILD | WS_BORDER | WS_VSCROLL | ((style & CBS_SORT) ? LBS_SORT : 0);
    // Created hidden with a token size; Open gives it its real place. The box passes its own
    // handle as the creation parameter.
    st.list = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, COMBOLBOX_CLASSA, "", listStyle, 0, 0, 10, 10,
                              h, 0, 0, reinterpret_cast<LPVOID>(uintptr_t(h)));
    if (HasEdit(style)) {
        // The window name becomes the first text, unless it is a resource number, which must not
        // be read as a string pointer.
        st.edit = CreateWindowExA(
            0, WC_EDITA, cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "",
            WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 10, 10, h, HMENU(kEditId), 0, nullptr);
        if (st.edit) {
            // The filter replaces the edit's procedure, and the old one is kept so that
            // ComboEditProc can pass on what it doesn't use.
            st.editProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(st.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditProc)));
            // A WM_SIZE from the shrinking above came before the edit existed, so it is placed
            // here.
            PlaceEdit(h, st);
        }
    }
}

} // namespace

LRESULT CALLBACK ComboBoxWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Handled before GetOrMake, which would otherwise create a fresh entry for a window that is
    // going away.
    if (msg == WM_NCDESTROY) {
        Combos().Drop(h);
        return DefWindowProcA(h, msg, wp, lp);
    }
    if (!IsWindow(h))
        return 0;
    // Holding the shared pointer for the whole call keeps st valid even if a notification destroys
    // the box and its table entry is dropped.
    std::shared_ptr<ComboState> sp = Combos().GetOrMake(h);
    ComboState &st = *sp;
    // Forwards wp and lp unchanged. The list's error values equal the box's (LB_ERR and CB_ERR are
    // both -1), so results need no translation.
    auto toList = [&](UINT m) -> LRESULT { return st.list ? SendMessageA(st.list, m, wp, lp) : CB_ERR; };
    switch (msg) {
    case WM_CREATE:
        Create(h, st, reinterpret_cast<const CREATESTRUCTA *>(lp));
        return 0;
    case WM_DESTROY:
        if (st.list) {
            // The handle is cleared before the list is destroyed, so messages arriving meanwhile
            // find no list to talk to.
            HWND l = st.list;
            st.list = 0;
            st.dropped = false;
            DestroyWindow(l);
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (st.dropped ? DLGC_WANTALLKEYS : 0);
    // Claims the background as done, since Paint fills the whole client area; erasing first would
    // only flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(h, st);
        return 0;
    case WM_SIZE:
        PlaceEdit(h, st);
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        st.font = HFONT(wp);
        if (st.list)
            SendMessageA(st.list, WM_SETFONT, wp, lp);
        if (st.edit)
            SendMessageA(st.edit, WM_SETFONT, wp, lp);
        {
            RECT wr;
            // The box height follows the font while its width stays. dropHeight is untouched, so a
            // taller field leaves less room for the list.
            GetWindowRect(h, &wr);
            SetWindowPos(h, 0, 0, 0, wr.right - wr.left, FieldHeight(h, st.font),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (LOWORD(lp))
            InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return st.font;
    case WM_ENABLE:
        if (st.edit)
            EnableWindow(st.edit, BOOL(wp));
        // Disabling the box cancels an open list.
        if (!wp)
            Close(h, st, false);
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
        // The edit takes the focus, and CBN_SETFOCUS is then sent from its EN_SETFOCUS, not from
        // here, so the parent hears it once.
        if (st.edit) {
            SetFocus(st.edit);
            return 0;
        }
        st.focused = true;
        InvalidateRect(h, nullptr, FALSE);
        NotifyCommand(h, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // With an edit field, the box loses the focus when handing it to its own child, which is
        // not leaving the control; EN_KILLFOCUS handles the real departure.
        if (st.edit)
            return 0;
        st.focused = false;
        Close(h, st, false);
        InvalidateRect(h, nullptr, FALSE);
        if (IsWindow(h))
            NotifyCommand(h, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        HWND target = st.edit ? st.edit : h;
        if (GetFocus() != target)
            SetFocus(target);
        // The focus change runs handlers of the parent, which may destroy the box.
        if (!IsWindow(h))
            return 0;
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        RECT b = ButtonRect(h);
        // Without an edit field a click anywhere on the box works the list; with one, only the
        // button does, and closing this way is a cancel.
        if (!st.edit || PtInRect(&b, pt)) {
            if (st.dropped)
                Close(h, st, false);
            else
                Open(h, st);
        }
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (OnKey(h, st, msg, wp))
            return 0;
        return DefWindowProcA(h, msg, wp, lp);
    case WM_CHAR: {
        if (st.edit || wp < 0x20 || !st.list)
            return 0;
        char prefix[2] = {char(wp), 0};
        int cur = CurSel(st);
        // The search starts after the current row and wraps round, so repeating a letter steps
        // through its matches: with Apple, Avocado and Banana, "a" goes from row 0 to 1 and then
        // back to 0. A sole match that is already chosen sends nothing.
        int i = int(SendMessageA(st.list, LB_FINDSTRING, WPARAM(cur), LPARAM(prefix)));
        if (i >= 0 && i != cur) {
            SendMessageA(st.list, LB_SETCURSEL, WPARAM(i), 0);
            if (!st.dropped) {
                ShowChoice(h, st);
                NotifyCommand(h, CBN_SELCHANGE);
            }
        }
        return 0;
    }
    case WM_COMMAND:
        // From the edit field: its notifications become the box's.
        if (st.edit && HWND(lp) == st.edit) {
            switch (HIWORD(wp)) {
            case EN_CHANGE:
                NotifyCommand(h, CBN_EDITCHANGE);
                break;
            case EN_UPDATE:
                NotifyCommand(h, CBN_EDITUPDATE);
                break;
            case EN_SETFOCUS:
                NotifyCommand(h, CBN_SETFOCUS);
                break;
            case EN_KILLFOCUS:
                // Leaving the edit field cancels an open list before the parent hears of the lost
                // focus.
                Close(h, st, false);
                if (IsWindow(h))
                    NotifyCommand(h, CBN_KILLFOCUS);
                break;
            default:
                break;
            }
        }
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // Colour requests from the child windows go on to the box's parent, so it can colour them
        // as if they were its own.
        if (HWND parent = GetParent(h))
            return SendMessageA(parent, msg, wp, lp);
        return 0;
    case kComboListClose:
        // A nonzero wp accepts the highlighted row, zero cancels.
        Close(h, st, wp != 0);
        return 0;
    case kComboListNotify:
        return 0;
    case WM_SETTEXT: {
        const char *t = reinterpret_cast<const char *>(lp);
        if (st.edit) {
            SetWindowTextA(st.edit, t ? t : "");
            return TRUE;
        }
        // Without an edit field, text can only choose an existing item: the whole list is searched
        // for an exact match, and CB_ERR is returned with the choice unchanged if there is none.
        // No CBN_SELCHANGE is sent.
        int i = st.list && t ? int(SendMessageA(st.list, LB_FINDSTRINGEXACT, WPARAM(-1), lp)) : -1;
        if (i < 0)
            return CB_ERR;
        SendMessageA(st.list, LB_SETCURSEL, WPARAM(i), 0);
        ShowChoice(h, st);
        return TRUE;
    }
    case WM_GETTEXT: {
        char *buf = reinterpret_cast<char *>(lp);
        if (!buf || wp == 0)
            return 0;
        if (st.edit)
            return SendMessageA(st.edit, WM_GETTEXT, wp, lp);
        std::string t = ItemText(st, CurSel(st));
        // Leaves room for the closing null, which the result doesn't count: "Apple" into 4 bytes
        // gives "App" and returns 3.
        size_t n = std::min(t.size(), size_t(wp) - 1);
        std::copy(t.begin(), t.begin() + ptrdiff_t(n), buf);
        buf[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        if (st.edit)
            return SendMessageA(st.edit, WM_GETTEXTLENGTH, 0, 0);
        return LRESULT(ItemText(st, CurSel(st)).size());
    // ---- list
    case CB_ADDSTRING:
        return toList(LB_ADDSTRING);
    case CB_INSERTSTRING:
        return toList(LB_INSERTSTRING);
    case CB_DELETESTRING: {
        int before = CurSel(st);
        LRESULT r = toList(LB_DELETESTRING);
        // The second test covers deleting the chosen row when the list still reports the same
        // index, which then names a different item.
        if (before != CurSel(st) || int(wp) == before)
            ShowChoice(h, st);
        return r;
    }
    case CB_RESETCONTENT:
        toList(LB_RESETCONTENT);
        // The edit keeps its own copy of the text, so emptying the list would leave the old choice
        // standing there.
        if (st.edit)
            SetWindowTextA(st.edit, "");
        InvalidateRect(h, nullptr, FALSE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return toList(LB_GETCOUNT);
    case CB_GETCURSEL:
        return toList(LB_GETCURSEL);
    case CB_SETCURSEL: {
        LRESULT r = toList(LB_SETCURSEL);
        // Done for a failed or -1 index too: with no row chosen, the edit field becomes empty. A
        // choice set by message sends no CBN_SELCHANGE.
        ShowChoice(h, st);
        return r;
    }
    case CB_GETLBTEXT:
        return toList(LB_GETTEXT);
    case CB_GETLBTEXTLEN:
        return toList(LB_GETTEXTLEN);
    case CB_SETITEMDATA:
        return toList(LB_SETITEMDATA);
    case CB_GETITEMDATA:
        return toList(LB_GETITEMDATA);
    case CB_FINDSTRING:
        return toList(LB_FINDSTRING);
    case CB_FINDSTRINGEXACT:
        return toList(LB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        LRESULT r = toList(LB_SELECTSTRING);
        if (r >= 0)
            ShowChoice(h, st);
        return r;
    }
    case CB_GETITEMHEIGHT:
        // Index -1 means the selection field, whose height comes from the font; for other values
        // the list is asked about row 0, whatever the index.
        if (int(wp) == -1)
            return FieldHeight(h, st.font);
        return st.list ? SendMessageA(st.list, LB_GETITEMHEIGHT, 0, 0) : CB_ERR;
    case CB_SETITEMHEIGHT:
        // The field's height follows the font, so setting it is refused; other indexes go to the
        // list.
        return int(wp) == -1 ? CB_ERR : toList(LB_SETITEMHEIGHT);
    case CB_SHOWDROPDOWN:
        if (wp)
            Open(h, st);
        else
            Close(h, st, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return st.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        RECT *r = reinterpret_cast<RECT *>(lp);
        if (!r)
            return FALSE;
        RECT wr;
        // Reports the box with its full reserved height downwards, not the popup's actual place:
        // the row count and a list opened above don't change it.
        GetWindowRect(h, &wr);
        *r = RECT{wr.left, wr.top, wr.right, wr.top + std::max<LONG>(st.dropHeight, wr.bottom - wr.top)};
        return TRUE;
    }
    case CB_LIMITTEXT:
        if (st.edit)
            SendMessageA(st.edit, EM_LIMITTEXT, wp, 0);
        return TRUE;
    case CB_GETEDITSEL:
        return st.edit ? SendMessageA(st.edit, EM_GETSEL, wp, lp) : CB_ERR;
    case CB_SETEDITSEL:
        if (!st.edit)
            return CB_ERR;
        // Both halves are widened with their sign, so 0xFFFF arrives as -1, which EM_SETSEL reads
        // as the end of the text or as no selection, and not as position 65535.
        SendMessageA(st.edit, EM_SETSEL, WPARAM(intptr_t(int16_t(LOWORD(lp)))), LPARAM(int16_t(HIWORD(lp))));
        return TRUE;
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace plat
