// BUTTON: push and default push buttons, check boxes, radio buttons, group boxes and
// owner-drawn buttons.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/controls/control_internal.h"
#include "platform/user/window_internal.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// Runs the BUTTON window class: messages change a small per-window state, and painting draws from
// it. ButtonWndProc looks the state up by window handle, changes it and invalidates the window;
// the later WM_PAINT goes through Paint to the painter for the button's type. Mouse, space bar and
// BM_CLICK presses all end in Click, which changes the check mark of automatic types by sending
// messages to the window itself and then notifies the parent. The kind of button is not part of
// the state: it is read from the window style for each message, so a style change takes effect at
// once.
struct ButtonState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;   // drawn pressed
    bool tracking = false; // left button went down on us; capture held
    // Kept apart from tracking so that losing the focus cancels a keyboard press, while a mouse
    // press ends with the capture.
    bool spaceDown = false;
    bool focused = false;
    bool forceInside = false; // BM_CLICK: the release counts as inside
    // 0 means ControlDefaultFont() is used when painting.
    HFONT font = 0;
    HBITMAP image = 0;
};

CtlTable<ButtonState> &Buttons() {
    static CtlTable<ButtonState> t;
    return t;
}

std::shared_ptr<ButtonState> StateOf(HWND h) {
    return Buttons().GetOrMake(h);
}

DWORD StyleOf(HWND h) {
    return DWORD(GetWindowLongPtrA(h, GWL_STYLE));
}

UINT TypeOf(DWORD style) {
    return style & BS_TYPEMASK;
}

// The types that hold a check mark; for the others BM_GETCHECK answers BST_UNCHECKED and
// BM_SETCHECK does nothing.
bool IsCheckType(UINT t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE ||
           t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

bool IsRadioType(UINT t) {
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// No erase is asked for, because the painters fill the whole client area themselves.
void Redraw(HWND h) {
    InvalidateRect(h, nullptr, FALSE);
}

// The other automatic radio buttons of h's group: a group starts at a WS_GROUP control
// and runs, in creation order, up to the next one.
std::vector<HWND> RadioGroupPeers(HWND h) {
    // Handles are collected under the lock and returned by value, so Click sends its messages
    // after the lock is gone. A window without a parent has no peers.
    std::vector<HWND> out;
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(h);
    if (!w || !w->parent)
        return out;
    WindowObj *p = Wnd(w->parent);
    if (!p)
        return out;
    const std::vector<HWND> &kids = p->children; // bottom first = creation order
    auto self = std::find(kids.begin(), kids.end(), h);
    if (self == kids.end())
        return out;
    size_t i = size_t(self - kids.begin());
    size_t first = i;
    // Walks back to the nearest WS_GROUP control, h itself included, or to the first child if
    // there is none. With children A (WS_GROUP), B, C and D (WS_GROUP), starting from C gives
    // first = 0, which is A.
    while (first > 0) {
        WindowObj *c = Wnd(kids[first]);
        if (c && (c->style & WS_GROUP))
            break;
        first--;
    }
    for (size_t k = first; k < kids.size(); k++) {
        WindowObj *c = Wnd(kids[k]);
        if (!c)
            continue;
        // The control that opens the group carries WS_GROUP itself, so only a later one ends the
        // run. In the example above the loop stops at D and C's peers are A and B.
        if (k > first && (c->style & WS_GROUP))
            break;
        if (kids[k] != h && strcasecmp(c->className.c_str(), WC_BUTTONA) == 0 &&
            TypeOf(c->style) == BS_AUTORADIOBUTTON)
            out.push_back(kids[k]);
    }
    return out;
}

// Shared end of mouse and keyboard presses. The check mark is read and set with messages rather
// than in the state directly, so a subclassed window procedure sees each change.
void Click(HWND h) {
    UINT type = TypeOf(StyleOf(h));
    UINT check = UINT(SendMessageA(h, BM_GETCHECK, 0, 0));
    switch (type) {
    case BS_AUTOCHECKBOX:
        SendMessageA(h, BM_SETCHECK, check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        // Cycles unchecked (0), checked (1), indeterminate (2) and back to 0.
        SendMessageA(h, BM_SETCHECK, (check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        // The peers are cleared first, so the group does not show two checked buttons between the
        // messages.
        for (HWND peer : RadioGroupPeers(h))
            SendMessageA(peer, BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
        break;
    // Non-automatic check boxes and radio buttons land here too: their mark stays as it is, and
    // the parent decides on it when BN_CLICKED arrives.
    default:
        break;
    }
    // The messages above may run program code that destroys the button.
    if (IsWindow(h))
        NotifyCommand(h, BN_CLICKED);
}

// ---- drawing ---------------------------------------------------------------------------

void PaintPush(HWND h, HDC dc, const RECT &rc, const ButtonState &st, DWORD style, const char *text) {
    bool enabled = !(style & WS_DISABLED);
    bool def = TypeOf(style) == BS_DEFPUSHBUTTON;
    HBRUSH br = RequestCtlColor(h, dc, WM_CTLCOLORBTN, kCtlFace);
    FillRect(dc, &rc, br);
    RECT r = rc;
    // The extra black frame takes one pixel on each side, so the edge, text and focus dots below
    // are all placed from the shrunken r.
    if (def || st.focused) {
        Frame3d(dc, r, kCtlText, kCtlText);
        InflateRect(&r, -1, -1);
    }
    if (st.pushed)
        DrawPushedEdge(dc, r);
    else
        DrawRaisedEdge(dc, r);
    RECT t = r;
    InflateRect(&t, -3, -2);
    if (st.pushed)
        OffsetRect(&t, 1, 1);
    UINT fmt = DT_CENTER | ((style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER));
    if (style & BS_MULTILINE) {
        // DT_CALCRECT rewrites the rectangle it is given, so a copy is measured. A 40-pixel area
        // with 16 pixels of text moves the top down by 12; text taller than the area stays at the
        // top instead of starting above it.
        RECT m = t;
        int th = DrawTextA(dc, text, -1, &m, fmt | DT_CALCRECT);
        t.top += std::max(0, int((t.bottom - t.top) - th) / 2);
    }
    DrawCtlText(dc, text, t, fmt, enabled);
    if (st.focused) {
        RECT f = r;
        InflateRect(&f, -3, -3);
        DrawFocusDots(dc, f);
    }
}

void PaintCheck(HWND h, HDC dc, const RECT &rc, const ButtonState &st, DWORD style, const char *text) {
    bool enabled = !(style & WS_DISABLED);
    UINT type = TypeOf(style);
    HBRUSH br = RequestCtlColor(h, dc, WM_CTLCOLORSTATIC, kCtlFace);
    FillRect(dc, &rc, br);
    constexpr int kBox = 13;
    // Centres the 13-pixel box vertically: in a 20-pixel row it starts 3 pixels down. A row lower
    // than the box keeps it at the top.
    int top = rc.top + std::max(0, int((rc.bottom - rc.top) - kBox) / 2);
    bool leftText = style & BS_LEFTTEXT;
    int boxLeft = leftText ? rc.right - kBox : rc.left;
    RECT box{boxLeft, top, boxLeft + kBox, top + kBox};
    COLORREF fill = (st.pushed || !enabled) ? kCtlFace : kCtlWindow;
    COLORREF mark = enabled ? kCtlText : kCtlGrayText;
    if (IsRadioType(type)) {
        HPEN pen = CreatePen(PS_SOLID, 1, kCtlShadow);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, CtlBrush(fill));
        Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
        if (st.check == BST_CHECKED) {
            SelectObject(dc, CtlBrush(mark));
            SelectObject(dc, GetStockObject(NULL_PEN));
            Ellipse(dc, box.left + 4, box.top + 4, box.left + 9, box.top + 9);
        }
        // The old objects go back into the DC before the pen is deleted, as a pen must not be
        // deleted while selected. The CtlBrush brushes are not deleted here.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    } else {
        FillSolid(dc, box, fill);
        DrawSunkenEdge(dc, box);
        if (st.check != BST_UNCHECKED) {
            COLORREF c = st.check == BST_INDETERMINATE ? kCtlGrayText : mark;
            // A tick: down-right three rows, then up-right four, each three pixels tall.
            for (int i = 0; i < 7; i++) {
                int x = box.left + 3 + i;
                // For i = 0 to 6 the columns start 5, 6, 7, 8, 7, 6 and 5 pixels below the box
                // top, so the tick covers rows 5 to 10 of the 13.
                int y = box.top + (i < 3 ? 5 + i : 9 - (i - 2));
                FillSolid(dc, RECT{x, y, x + 1, y + 3}, c);
            }
        }
    }
    RECT t = rc;
    if (leftText)
        t.right = box.left - 4;
    else
        t.left = box.right + 4;
    UINT fmt = (style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    DrawCtlText(dc, text, t, fmt, enabled);
    if (st.focused && text && *text) {
        RECT m = t;
        DrawTextA(dc, text, -1, &m, fmt | DT_CALCRECT);
        int th = m.bottom - m.top;
        RECT f{t.left - 1, rc.top + ((rc.bottom - rc.top) - th) / 2 - 1, m.right + 1, 0};
        f.bottom = f.top + th + 2;
        DrawFocusDots(dc, f);
    }
}

// A group box shows only its frame and caption, so the controls it encloses stay visible
// whichever was created first.
void ShapeGroup(HWND h, HDC dc, const RECT &rc, const char *text) {
    // Measures with the font selected in dc, so Paint must select the control's font first. With a
    // text height of 16 the frame starts 8 pixels down, level with the middle of the caption.
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    int th = int(tm.tmHeight);
    HRGN shape = CreateRectRgn(rc.left, rc.top + th / 2, rc.right, rc.bottom);
    HRGN inside = CreateRectRgn(rc.left + 2, rc.top + th / 2 + 2, rc.right - 2, rc.bottom - 2);
    // Leaves a ring two pixels thick, just enough for the etched double line; the caption's
    // rectangle is added to it below.
    CombineRgn(shape, shape, inside, RGN_DIFF);
    DeleteObject(inside);
    if (text && *text) {
        SIZE sz{};
        GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &sz);
        HRGN cap = CreateRectRgn(rc.left + 8, rc.top, std::min<LONG>(rc.left + 8 + sz.cx + 4, rc.right - 2), rc.top + th);
        CombineRgn(shape, shape, cap, RGN_OR);
        DeleteObject(cap);
    }
    // The window takes over the shape region, so only the helper regions are deleted here. This
    // runs during painting, hence no redraw is requested.
    SetWindowRgn(h, shape, FALSE);
}

void PaintGroup(HWND h, HDC dc, const RECT &rc, DWORD style, const char *text) {
    // The shape is rebuilt on each paint, so it follows changes of size, font and caption.
    ShapeGroup(h, dc, rc, text);
    bool enabled = !(style & WS_DISABLED);
    HBRUSH br = RequestCtlColor(h, dc, WM_CTLCOLORSTATIC, kCtlFace);
    // The box has pixels of its own: what it encloses is filled too.
    FillRect(dc, &rc, br);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    int th = int(tm.tmHeight);
    RECT frame{rc.left, rc.top + th / 2, rc.right, rc.bottom};
    // Etched: a shadow line with a light one just inside.
    Frame3d(dc, RECT{frame.left, frame.top, frame.right - 1, frame.bottom - 1}, kCtlShadow, kCtlShadow);
    Frame3d(dc, RECT{frame.left + 1, frame.top + 1, frame.right, frame.bottom}, kCtlLight, kCtlLight);
    FillSolid(dc, RECT{frame.left + 1, frame.top + 1, frame.right - 1, frame.top + 2}, kCtlLight);
    if (text && *text) {
        RECT m{0, 0, 0, 0};
        DrawTextA(dc, text, -1, &m, DT_SINGLELINE | DT_CALCRECT);
        RECT cap{rc.left + 8, rc.top, std::min<LONG>(rc.left + 8 + (m.right - m.left) + 4, rc.right - 2),
                 rc.top + th};
        // Covers the piece of frame line that runs behind the caption. The four extra pixels in
        // the width leave two on each side of the text.
        FillRect(dc, &cap, br);
        RECT t = cap;
        t.left += 2;
        DrawCtlText(dc, text, t, DT_SINGLELINE | DT_LEFT | DT_TOP, enabled);
    }
}

void Paint(HWND h, ButtonState &st) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc)
        return;
    RECT rc;
    GetClientRect(h, &rc);
    DWORD style = StyleOf(h);
    UINT type = TypeOf(style);
    if (type == BS_OWNERDRAW) {
        // The parent does all the drawing for this type. The record lives on the stack, which is
        // enough because SendMessageA returns only after the parent has handled it.
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = UINT(CtlId(h));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (st.pushed ? UINT(ODS_SELECTED) : 0u) | (st.focused ? UINT(ODS_FOCUS) : 0u) |
                        ((style & WS_DISABLED) ? UINT(ODS_DISABLED) : 0u);
        dis.hwndItem = h;
        dis.hDC = dc;
        dis.rcItem = rc;
        if (HWND parent = GetParent(h))
            SendMessageA(parent, WM_DRAWITEM, WPARAM(dis.CtlID), LPARAM(&dis));
        EndPaint(h, &ps);
        return;
    }
    int len = GetWindowTextLengthA(h);
    std::vector<char> text(size_t(len) + 1, 0);
    GetWindowTextA(h, text.data(), len + 1);
    HGDIOBJ oldFont = SelectObject(dc, st.font ? st.font : ControlDefaultFont());
    if (type == BS_GROUPBOX)
        PaintGroup(h, dc, rc, style, text.data());
    else if (IsCheckType(type) && !(style & BS_PUSHLIKE))
        PaintCheck(h, dc, rc, st, style, text.data());
    else
        PaintPush(h, dc, rc, st, style, text.data());
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

} // namespace

LRESULT CALLBACK ButtonWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Handled before StateOf, which would create an entry again for a window that is going away.
    if (msg == WM_NCDESTROY) {
        Buttons().Drop(h);
        return DefWindowProcA(h, msg, wp, lp);
    }
    if (!IsWindow(h))
        return 0;
    // This shared pointer keeps the state alive to the end of the call, even if a handler below
    // destroys the window and its table entry is dropped.
    std::shared_ptr<ButtonState> st = StateOf(h);
    DWORD style = StyleOf(h);
    UINT type = TypeOf(style);
    switch (msg) {
    case WM_CREATE:
        return 0;
    case WM_GETDLGCODE:
        switch (type) {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
        }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(h, *st);
        return 0;
    case WM_SETFONT:
        st->font = HFONT(wp);
        if (LOWORD(lp))
            Redraw(h);
        return 0;
    case WM_GETFONT:
        return st->font;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcA(h, msg, wp, lp);
        Redraw(h);
        return r;
    }
    case WM_ENABLE:
        Redraw(h);
        return 0;
    case WM_SETFOCUS:
        st->focused = true;
        Redraw(h);
        if (style & BS_NOTIFY)
            NotifyCommand(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        st->focused = false;
        // A space press is given up without a click when the focus leaves before the key is
        // released.
        if (st->spaceDown) {
            st->spaceDown = false;
            st->pushed = false;
        }
        Redraw(h);
        if (style & BS_NOTIFY)
            NotifyCommand(h, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX)
            return ForwardMouseBelow(h, msg, wp, lp);
        if (GetFocus() != h)
            SetFocus(h);
        // Changing the focus runs handlers that may destroy the button.
        if (!IsWindow(h))
            return 0;
        // With the capture, moves and the release still arrive when the pointer has left the
        // button.
        SetCapture(h);
        st->tracking = true;
        st->pushed = true;
        Redraw(h);
        return 0;
    case WM_MOUSEMOVE:
        if (type == BS_GROUPBOX)
            return ForwardMouseBelow(h, msg, wp, lp);
        if (st->tracking) {
            RECT rc;
            GetClientRect(h, &rc);
            bool inside = PtInRect(&rc, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            // Dragging off the button lifts it and dragging back presses it again; it is redrawn
            // only when that changes.
            if (inside != st->pushed) {
                st->pushed = inside;
                Redraw(h);
            }
        }
        return 0;
    case WM_LBUTTONUP: {
        if (type == BS_GROUPBOX)
            return ForwardMouseBelow(h, msg, wp, lp);
        if (!st->tracking)
            return 0;
        RECT rc;
        GetClientRect(h, &rc);
        bool inside = st->forceInside || PtInRect(&rc, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        // Cleared before ReleaseCapture, so the WM_CAPTURECHANGED it causes finds no press to
        // cancel.
        st->tracking = false;
        st->forceInside = false;
        st->pushed = false;
        if (GetCapture() == h)
            ReleaseCapture();
        Redraw(h);
        // Comes last, because the parent may destroy the button in answer to the click. A release
        // outside the button only ends the press.
        if (inside)
            Click(h);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window has taken the capture: the press ends without a click.
        if (st->tracking && HWND(lp) != h) {
            st->tracking = false;
            st->pushed = false;
            Redraw(h);
        }
        return 0;
    case WM_KEYDOWN:
        // Only marks the press; the click follows on key up. Repeated key-down messages just set
        // the same state again.
        if (wp == VK_SPACE && type != BS_GROUPBOX) {
            st->spaceDown = true;
            st->pushed = true;
            Redraw(h);
            return 0;
        }
        return DefWindowProcA(h, msg, wp, lp);
    case WM_KEYUP:
        if (wp == VK_SPACE && st->spaceDown) {
            st->spaceDown = false;
            st->pushed = false;
            Redraw(h);
            Click(h);
            return 0;
        }
        return DefWindowProcA(h, msg, wp, lp);
    case BM_GETCHECK:
        return IsCheckType(type) ? st->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        if (!IsCheckType(type))
            return 0;
        UINT v = UINT(wp);
        bool three = type == BS_3STATE || type == BS_AUTO3STATE;
        // A value the type cannot hold becomes checked if it is not zero: 2 sent to a two-state
        // box is stored as 1.
        if (v > BST_INDETERMINATE || (v == BST_INDETERMINATE && !three))
            v = v ? BST_CHECKED : BST_UNCHECKED;
        if (v != st->check) {
            st->check = v;
            Redraw(h);
        }
        return 0;
    }
    case BM_GETSTATE:
        // The check value fills the low two bits, with pushed (4) and focus (8) above it: a
        // checked, focused button gives 9.
        return st->check | (st->pushed ? UINT(BST_PUSHED) : 0u) | (st->focused ? UINT(BST_FOCUS) : 0u);
    case BM_SETSTATE:
        if (bool(wp) != st->pushed) {
            st->pushed = wp != 0;
            Redraw(h);
        }
        return 0;
    case BM_SETSTYLE:
        // Only the four type bits are replaced; window styles and flags such as BS_MULTILINE or
        // BS_NOTIFY keep their values.
        SetWindowLongPtrA(h, GWL_STYLE, LONG_PTR((style & ~DWORD(BS_TYPEMASK)) | (DWORD(wp) & BS_TYPEMASK)));
        if (LOWORD(lp))
            Redraw(h);
        return 0;
    case BM_CLICK:
        if ((style & WS_DISABLED) || type == BS_GROUPBOX)
            return 0;
        SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        // The press may have destroyed the button or been cancelled already, so the state is
        // looked up again before the release is sent.
        if (auto s = Buttons().Get(h); s && s->tracking) {
            // The release is sent with point (0, 0), which lies outside an empty client area; the
            // flag makes the click count there too.
            s->forceInside = true;
            SendMessageA(h, WM_LBUTTONUP, 0, 0);
        }
        return 0;
    case BM_GETIMAGE:
        return st->image;
    case BM_SETIMAGE: {
        HBITMAP old = st->image;
        // Any image type other than IMAGE_BITMAP clears the stored image. The previous handle is
        // returned and not deleted here.
        st->image = wp == IMAGE_BITMAP ? HBITMAP(lp) : 0;
        Redraw(h);
        return old;
    }
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace plat
