// LISTBOX: strings with item data, single, multiple and extended selection, a vertical
// scroll bar drawn and handled inside the box, keyboard and double clicks.
//
// The same procedure runs the drop-down list of a combo box (class "ComboLBox"): a
// top-level popup that holds the mouse while it is open and reports to its combo box.
//
// LBN_SELCHANGE and LBN_DBLCLK go to the parent only with LBS_NOTIFY, as on the
// platform; the layer makes no double-click messages, so the box detects them itself.
#include <strings.h>

#include <algorithm>
#include <cstring>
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

// Which item counts as selected depends on the mode: sel is used by multiple and extended
// selection, while a single-selection box keeps its choice in ListState::cur. IsSelected hides the
// difference.
struct Item {
    std::string text;
    UINT_PTR data = 0;
    bool sel = false;
};

// Indices into items must be kept in step by InsertAt and Delete. In cur and anchor -1 means none;
// caret rests at 0 even in an empty list, so it needs a valid() check before it is used as an
// index.
struct ListState {
    std::vector<Item> items;
    int cur = -1;    // single selection
    int caret = 0;   // focus item
    int anchor = -1; // extended selection
    int top = 0;
    // 0 means not measured yet; ItemHeight fills it in on demand. WM_SETFONT resets it, which also
    // drops a height given by LB_SETITEMHEIGHT.
    int itemHeight = 0;
    HFONT font = 0;
    bool focused = false;
    bool dragging = false; // selecting with the button held
    ClickTracker clicks;
    // ClickTracker compares only time and distance, and two close presses can straddle a row
    // border, so a double click must also hit the same item twice.
    int lastClickItem = -1;
    // Own scroll bar.
    ScrollPart sbPressed = ScrollPart::None;
    // Set for a press on any part of the bar, not just the thumb. Mouse moves and releases test it
    // first, so a gesture begun on the bar never selects an item.
    bool sbTracking = false;
    int thumbGrab = 0; // offset of the pointer inside the thumb while dragging it
    // Combo drop-down list.
    HWND combo = 0;
};

CtlTable<ListState> &Lists() {
    static CtlTable<ListState> t;
    return t;
}

// Built afresh by ListProc for each message. The style is a snapshot, and st stays usable because
// ListProc holds the shared_ptr behind it.
struct Ctx {
    HWND h;
    ListState &st;
    DWORD style;
    bool multiple() const { return style & LBS_MULTIPLESEL; }
    // LBS_MULTIPLESEL wins when both bits are set, so exactly one of multiple, extended and single
    // is true.
    bool extended() const { return (style & LBS_EXTENDEDSEL) && !(style & LBS_MULTIPLESEL); }
    bool single() const { return !(style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)); }
    int count() const { return int(st.items.size()); }
    bool valid(int i) const { return i >= 0 && i < count(); }
};

int ItemHeight(const Ctx &c) {
    if (c.st.itemHeight <= 0)
        c.st.itemHeight = FontLineHeight(c.h, c.st.font ? c.st.font : ControlDefaultFont());
    return c.st.itemHeight;
}

RECT Client(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    return rc;
}

// Rows that show whole.
int Rows(const Ctx &c) {
    // Only the height counts, so the answer does not depend on whether the bar is shown. With a
    // height of 100 and 16-pixel items this gives 6, and the 4 pixels left show part of a seventh.
    // At least 1 is returned, even for a box lower than one item.
    return std::max(1, int(Client(c.h).bottom) / ItemHeight(c));
}

int MaxTop(const Ctx &c) {
    // The largest top that still fills the box: 20 items with 6 rows give 14, and a list that fits
    // gives 0.
    return std::max(0, c.count() - Rows(c));
}

bool HasBar(const Ctx &c) {
    // LBS_DISABLENOSCROLL keeps the bar in place even when all items fit; without WS_VSCROLL there
    // is never one.
    return (c.style & WS_VSCROLL) && (c.count() > Rows(c) || (c.style & LBS_DISABLENOSCROLL));
}

RECT ItemArea(const Ctx &c) {
    RECT rc = Client(c.h);
    if (HasBar(c))
        rc.right = std::max<LONG>(rc.left, rc.right - kCtlScrollSize);
    return rc;
}

RECT BarRect(const Ctx &c) {
    RECT rc = Client(c.h);
    return RECT{std::max<LONG>(rc.left, rc.right - kCtlScrollSize), rc.top, rc.right, rc.bottom};
}

// The values are in items, not pixels. With 20 items and 6 rows, max is 19 and page is 6, so the
// highest position is 19 - 5 = 14, the same limit as MaxTop.
ScrollValues BarValues(const Ctx &c) {
    ScrollValues v;
    v.min = 0;
    v.max = std::max(0, c.count() - 1);
    v.page = UINT(Rows(c));
    v.pos = c.st.top;
    return v;
}

void Redraw(HWND h) {
    InvalidateRect(h, nullptr, FALSE);
}

// Callers may pass a top outside the range, as the scroll steps do at either end; it is clamped
// here, and a redraw is requested only when the view really moves.
void SetTop(Ctx &c, int top) {
    top = std::clamp(top, 0, MaxTop(c));
    if (top != c.st.top) {
        c.st.top = top;
        Redraw(c.h);
    }
}

// Scrolls by the least amount needed. With 6 rows and top 0, item 8 gives top 3, so that it
// becomes the last whole row.
void EnsureVisible(Ctx &c, int i) {
    if (!c.valid(i))
        return;
    if (i < c.st.top)
        SetTop(c, i);
    else if (i >= c.st.top + Rows(c))
        SetTop(c, i - Rows(c) + 1);
}

bool IsSelected(const Ctx &c, int i) {
    if (!c.valid(i))
        return false;
    return c.single() ? i == c.st.cur : c.st.items[size_t(i)].sel;
}

// Selection and double-click codes need LBS_NOTIFY; focus codes always go.
void NotifyList(Ctx &c, WORD code) {
    // A drop-down list reports every code to its combo box, whatever its own style says.
    if (c.st.combo) {
        SendMessageA(c.st.combo, kComboListNotify, code, LPARAM(c.h));
        return;
    }
    if ((c.style & LBS_NOTIFY) || code == LBN_SETFOCUS || code == LBN_KILLFOCUS)
        NotifyCommand(c.h, code);
}

// ---- items ----------------------------------------------------------------------------

int InsertAt(Ctx &c, int index, const char *text) {
    // An index outside the list means append.
    if (index < 0 || index > c.count())
        index = c.count();
    Item it;
    it.text = text ? text : "";
    c.st.items.insert(c.st.items.begin() + index, std::move(it));
    // Items from index on move down by one, so indices pointing at them follow: cur 3 becomes 4
    // after an insertion at 2. A cur or anchor of -1 is below any index and stays.
    if (c.st.cur >= index)
        c.st.cur++;
    if (c.st.anchor >= index)
        c.st.anchor++;
    // The count already includes the new item. The first item of an empty list must leave the
    // caret at 0, since 1 would be past the end.
    if (c.st.caret >= index && c.count() > 1)
        c.st.caret++;
    Redraw(c.h);
    return index;
}

// Expects the items to be in order already, because it stops at the first greater one. Equal
// strings, compared without case, are passed over, so a new duplicate lands after the older ones.
int SortedIndex(const Ctx &c, const char *text) {
    const char *t = text ? text : "";
    int i = 0;
    while (i < c.count() && strcasecmp(c.st.items[size_t(i)].text.c_str(), t) <= 0)
        i++;
    return i;
}

int Delete(Ctx &c, int index) {
    if (!c.valid(index))
        return LB_ERR;
    c.st.items.erase(c.st.items.begin() + index);
    // Runs after the erase, so count() is the new count. A deleted selection or anchor becomes
    // none, while the caret stays at the same index, now the next item, or falls back to the last:
    // deleting item 4 of 5 leaves it at 3.
    auto fix = [&](int &v, bool clearIfSame) {
        if (v == index)
            v = clearIfSame ? -1 : std::min(index, c.count() - 1);
        else if (v > index)
            v--;
    };
    fix(c.st.cur, true);
    fix(c.st.anchor, true);
    fix(c.st.caret, false);
    // Deleting the only item makes the caret min(0, -1) = -1; it goes back to its resting value 0.
    c.st.caret = std::max(c.st.caret, 0);
    c.st.top = std::clamp(c.st.top, 0, MaxTop(c));
    Redraw(c.h);
    return c.count();
}

int Find(const Ctx &c, int start, const char *text, bool exact) {
    if (!text || c.count() == 0)
        return LB_ERR;
    size_t n = strlen(text);
    // The search begins after start and wraps round, testing start itself last: with 5 items and
    // start 3 the order is 4, 0, 1, 2, 3. A start of -1 or out of range begins at item 0.
    int from = (start < -1 || start >= c.count()) ? -1 : start;
    for (int k = 1; k <= c.count(); k++) {
        int i = (from + k) % c.count();
        const std::string &s = c.st.items[size_t(i)].text;
        bool hit = exact ? strcasecmp(s.c_str(), text) == 0 : strncasecmp(s.c_str(), text, n) == 0;
        if (hit)
            return i;
    }
    return LB_ERR;
}

// ---- selection by the user ----------------------------------------------------------------

// Returns whether anything changed.
bool SelectOnly(Ctx &c, int i) {
    bool changed = false;
    for (int k = 0; k < c.count(); k++) {
        bool want = k == i;
        if (c.st.items[size_t(k)].sel != want) {
            c.st.items[size_t(k)].sel = want;
            changed = true;
        }
    }
    return changed;
}

// The ends may come in either order and both are included. Items outside the range keep their
// state unless clearOthers is set.
bool SelectRange(Ctx &c, int a, int b, bool clearOthers) {
    if (a > b)
        std::swap(a, b);
    bool changed = false;
    for (int k = 0; k < c.count(); k++) {
        bool in = k >= a && k <= b;
        bool want = in ? true : (clearOthers ? false : c.st.items[size_t(k)].sel);
        if (c.st.items[size_t(k)].sel != want) {
            c.st.items[size_t(k)].sel = want;
            changed = true;
        }
    }
    return changed;
}

// The caret moved to i by the keyboard or a click; shift/ctrl as the user held them.
void UserSelect(Ctx &c, int i, bool shift, bool ctrl, bool click) {
    if (!c.valid(i))
        return;
    bool changed = false;
    if (c.single()) {
        changed = c.st.cur != i;
        c.st.cur = i;
    } else if (c.multiple()) {
        // In multiple selection a click toggles the item, and moving there by keyboard leaves the
        // selection alone.
        if (click) {
            c.st.items[size_t(i)].sel = !c.st.items[size_t(i)].sel;
            changed = true;
        }
    } else { // extended
        // Shift leaves the anchor where it is, so the range grows and shrinks from one point: with
        // anchor 2, going to 5 selects 2 to 5, and then going to 3 selects 2 to 3. Holding ctrl as
        // well keeps the items outside the range.
        if (shift) {
            // Without an anchor the range starts at the old caret, which is why the caret is
            // updated only further down.
            if (!c.valid(c.st.anchor))
                c.st.anchor = c.valid(c.st.caret) ? c.st.caret : i;
            changed = SelectRange(c, c.st.anchor, i, !ctrl);
        } else if (ctrl) {
            if (click) {
                c.st.items[size_t(i)].sel = !c.st.items[size_t(i)].sel;
                changed = true;
            }
            c.st.anchor = i;
        } else {
            changed = SelectOnly(c, i);
            c.st.anchor = i;
        }
    }
    c.st.caret = i;
    EnsureVisible(c, i);
    Redraw(c.h);
    // Sent last, when selection, caret and view agree, because the parent may query the list or
    // destroy the window while handling it.
    if (changed)
        NotifyList(c, LBN_SELCHANGE);
}

// Gives -1 over the scroll bar, outside the box and in the blank space below the last item. With
// top 3 and 16-pixel items, y = 40 is item 3 + 2 = 5.
int ItemAt(const Ctx &c, POINT pt) {
    RECT area = ItemArea(c);
    if (pt.x < area.left || pt.x >= area.right || pt.y < area.top || pt.y >= area.bottom)
        return -1;
    int i = c.st.top + int(pt.y - area.top) / ItemHeight(c);
    return c.valid(i) ? i : -1;
}

// ---- own scroll bar -------------------------------------------------------------------------

void BarScroll(Ctx &c, ScrollPart part) {
    switch (part) {
    case ScrollPart::LineUp:
        SetTop(c, c.st.top - 1);
        break;
    case ScrollPart::LineDown:
        SetTop(c, c.st.top + 1);
        break;
    case ScrollPart::PageUp:
        // A page is one row less than the box shows, so one row stays in sight as a guide: 6 rows
        // move by 5. A one-row box still moves by 1.
        SetTop(c, c.st.top - std::max(1, Rows(c) - 1));
        break;
    case ScrollPart::PageDown:
        SetTop(c, c.st.top + std::max(1, Rows(c) - 1));
        break;
    default:
        break;
    }
}

// Returns true for any press within the bar, which tells the caller not to treat it as a press on
// an item.
bool BarDown(Ctx &c, POINT pt) {
    if (!HasBar(c))
        return false;
    RECT bar = BarRect(c);
    if (!PtInRect(&bar, pt))
        return false;
    ScrollGeom g = ComputeScrollGeom(bar, true, BarValues(c));
    ScrollPart part = ScrollHitTest(g, pt);
    c.st.sbPressed = part;
    c.st.sbTracking = true;
    // Remembers where the thumb was gripped: pointer at 50 and thumb top at 42 give 8. The other
    // parts scroll once, at the press.
    if (part == ScrollPart::Thumb)
        c.st.thumbGrab = pt.y - g.thumb.top;
    else
        BarScroll(c, part);
    if (GetCapture() != c.h)
        SetCapture(c.h);
    Redraw(c.h);
    return true;
}

void BarMove(Ctx &c, POINT pt) {
    if (c.st.sbPressed != ScrollPart::Thumb)
        return;
    ScrollGeom g = ComputeScrollGeom(BarRect(c), true, BarValues(c));
    // Taking off the grip offset keeps the same point of the thumb under the pointer instead of
    // making its top jump there.
    SetTop(c, ScrollPosFromThumbOffset(g, BarValues(c), pt.y - c.st.thumbGrab));
}

void BarUp(Ctx &c) {
    c.st.sbTracking = false;
    c.st.sbPressed = ScrollPart::None;
    // A drop-down list keeps the capture after a scroll, since it must still hear of clicks
    // outside itself.
    if (!c.st.combo && GetCapture() == c.h)
        ReleaseCapture();
    Redraw(c.h);
}

// ---- drawing ---------------------------------------------------------------------------------

void Paint(Ctx &c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(c.h, &ps);
    if (!dc)
        return;
    bool enabled = !(c.style & WS_DISABLED);
    HGDIOBJ oldFont = SelectObject(dc, c.st.font ? c.st.font : ControlDefaultFont());
    // For a drop-down list the request is made in the combo box's name, so the combo box's parent
    // chooses the colours. This call may set the DC's text colour, so GetTextColor has to follow
    // it.
    HBRUSH br = RequestCtlColor(c.st.combo ? c.st.combo : c.h, dc, WM_CTLCOLORLISTBOX, kCtlWindow);
    COLORREF textColor = enabled ? GetTextColor(dc) : kCtlGrayText;
    RECT area = ItemArea(c);
    FillRect(dc, &area, br);
    int ih = ItemHeight(c);
    for (int i = c.st.top; i < c.count(); i++) {
        int y = area.top + (i - c.st.top) * ih;
        // Only rows starting at or below the bottom are left out; a row that is partly visible is
        // still drawn.
        if (y >= area.bottom)
            break;
        RECT row{area.left, y, area.right, y + ih};
        bool sel = IsSelected(c, i);
        // A disabled box shows its selection without the highlight, in grey text like the other
        // rows.
        if (sel && enabled)
            FillSolid(dc, row, kCtlSelBack);
        SetTextColor(dc, sel && enabled ? kCtlSelText : textColor);
        RECT t = row;
        t.left += 2;
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, c.st.items[size_t(i)].text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (c.st.focused && i == c.st.caret && !c.st.combo)
            DrawFocusDots(dc, row);
    }
    if (HasBar(c)) {
        ScrollGeom g = ComputeScrollGeom(BarRect(c), true, BarValues(c));
        // A dragged thumb is not drawn as pushed; only the arrows and page areas are.
        DrawScrollBarParts(dc, g, enabled,
                           c.st.sbPressed == ScrollPart::Thumb ? ScrollPart::None : c.st.sbPressed);
    }
    SelectObject(dc, oldFont);
    EndPaint(c.h, &ps);
}

// ---- input -----------------------------------------------------------------------------------

void KeyMove(Ctx &c, WPARAM vk) {
    if (c.count() == 0)
        return;
    int i = c.valid(c.st.caret) ? c.st.caret : 0;
    // In single selection a key moves on from the chosen item, which may differ from the caret,
    // for instance after LB_SETCARETINDEX.
    if (c.single() && c.valid(c.st.cur))
        i = c.st.cur;
    int page = std::max(1, Rows(c) - 1);
    // With nothing chosen yet, an arrow key chooses the focus item itself.
    int step = (c.single() && !c.valid(c.st.cur)) ? 0 : 1;
    switch (vk) {
    case VK_UP:
        i -= step;
        break;
    case VK_DOWN:
        i += step;
        break;
    case VK_PRIOR:
        i -= page;
        break;
    case VK_NEXT:
        i += page;
        break;
    case VK_HOME:
        i = 0;
        break;
    case VK_END:
        i = c.count() - 1;
        break;
    default:
        return;
    }
    // Keys stop at the ends and do not wrap.
    i = std::clamp(i, 0, c.count() - 1);
    bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
    if (c.multiple() || (c.extended() && ctrl && !shift)) {
        // Only the focus moves.
        c.st.caret = i;
        EnsureVisible(c, i);
        Redraw(c.h);
        return;
    }
    // Ctrl is passed as false, so a range extended with shift and ctrl on the keyboard replaces
    // the rest of the selection, unlike a click with both keys.
    UserSelect(c, i, shift, false, false);
}

void OnLButtonDown(Ctx &c, WPARAM wp, LPARAM lp) {
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (c.st.combo) {
        RECT rc = Client(c.h);
        // The open list holds the mouse, so presses elsewhere arrive here too, with coordinates
        // outside the client area.
        if (!PtInRect(&rc, pt)) {
            SendMessageA(c.st.combo, kComboListClose, FALSE, 0);
            return;
        }
        if (BarDown(c, pt))
            return;
        int i = ItemAt(c, pt);
        if (i >= 0) {
            // The press only marks the item. The choice is reported on release, so the user can
            // still slide to another row.
            c.st.cur = i;
            Redraw(c.h);
        }
        return;
    }
    if (GetFocus() != c.h)
        SetFocus(c.h);
    // The focus change sends notifications, and a handler may have destroyed the window. The state
    // record survives that, but the handle must not be used any more.
    if (!IsWindow(c.h))
        return;
    if (BarDown(c, pt))
        return;
    int i = ItemAt(c, pt);
    if (i < 0)
        return;
    // Press comes first in the condition so that the tracker records every press on an item, even
    // when the item differs from the last one.
    bool dbl = c.st.clicks.Press(DWORD(GetMessageTime()), pt) && i == c.st.lastClickItem;
    c.st.lastClickItem = i;
    UserSelect(c, i, (wp & MK_SHIFT) != 0, (wp & MK_CONTROL) != 0, true);
    if (!IsWindow(c.h))
        return;
    // Multiple selection has no dragging, as each click there toggles a single item.
    if (!c.multiple()) {
        c.st.dragging = true;
        SetCapture(c.h);
    }
    // Follows UserSelect, so the parent finds the clicked item already selected when it hears of
    // the double click.
    if (dbl)
        NotifyList(c, LBN_DBLCLK);
}

void OnMouseMove(Ctx &c, LPARAM lp) {
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (c.st.sbTracking) {
        BarMove(c, pt);
        return;
    }
    if (c.st.combo) {
        int i = ItemAt(c, pt);
        // The highlight follows the pointer with no button held, and the combo box is not told.
        if (i >= 0 && i != c.st.cur) {
            c.st.cur = i;
            Redraw(c.h);
        }
        return;
    }
    if (!c.st.dragging)
        return;
    RECT area = ItemArea(c);
    // Dragging past the ends scrolls one item at a time.
    int i;
    if (pt.y < area.top)
        i = c.st.top - 1;
    else if (pt.y >= area.bottom)
        i = c.st.top + Rows(c);
    else
        i = c.st.top + int(pt.y - area.top) / ItemHeight(c);
    i = std::clamp(i, 0, c.count() - 1);
    // Acts only when the pointer reaches another row. In extended selection it counts as shift, so
    // the drag stretches the range from the anchor set by the press.
    if (c.valid(i) && i != c.st.caret)
        UserSelect(c, i, c.extended(), false, false);
}

void OnLButtonUp(Ctx &c, LPARAM lp) {
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    // Tested before the combo case, so that letting go of the scroll bar does not close the
    // drop-down list.
    if (c.st.sbTracking) {
        BarUp(c);
        return;
    }
    if (c.st.combo) {
        // The release of the click that opened the list lands outside it: ignored.
        if (ItemAt(c, pt) >= 0)
            SendMessageA(c.st.combo, kComboListClose, TRUE, 0);
        return;
    }
    if (c.st.dragging) {
        c.st.dragging = false;
        if (GetCapture() == c.h)
            ReleaseCapture();
    }
}

} // namespace

// Serves both classes. comboList matters only at WM_CREATE, where the owner is stored; from then
// on a non-zero st.combo selects the drop-down behaviour.
LRESULT ListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool comboList) {
    // Handled before GetOrMake, which would otherwise make a new record for a window that is going
    // away.
    if (msg == WM_NCDESTROY) {
        Lists().Drop(h);
        return DefWindowProcA(h, msg, wp, lp);
    }
    if (!IsWindow(h))
        return 0;
    // This reference keeps the record alive to the end of the message, even if a notification
    // destroys the window and its table entry is dropped.
    std::shared_ptr<ListState> sp = Lists().GetOrMake(h);
    Ctx c{h, *sp, DWORD(GetWindowLongPtrA(h, GWL_STYLE))};
    ListState &st = *sp;
    switch (msg) {
    case WM_CREATE:
        if (comboList) {
            auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lp);
            st.combo = cs ? HWND(uintptr_t(cs->lpCreateParams)) : 0;
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
        // Claims the background as erased; Paint fills the area itself, which avoids flicker.
        return 1;
    case WM_PAINT:
        Paint(c);
        return 0;
    case WM_SETFONT:
        st.font = HFONT(wp);
        st.itemHeight = 0;
        if (LOWORD(lp))
            Redraw(h);
        return 0;
    case WM_GETFONT:
        return st.font;
    case WM_SIZE:
        // A taller box lowers the limit for top: with 20 items and top 14, growing from 6 to 10
        // rows brings top to 10, so no blank rows appear at the end.
        st.top = std::clamp(st.top, 0, MaxTop(c));
        Redraw(h);
        return 0;
    case WM_ENABLE:
        Redraw(h);
        return 0;
    case WM_SETFOCUS:
        st.focused = true;
        Redraw(h);
        NotifyList(c, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        st.focused = false;
        Redraw(h);
        NotifyList(c, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(c, wp, lp);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(c, lp);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(c, lp);
        return 0;
    case WM_CAPTURECHANGED:
        // lp names the window that gains the capture. When it is another one, any drag in progress
        // is abandoned.
        if (HWND(lp) != h) {
            st.dragging = false;
            st.sbTracking = false;
            st.sbPressed = ScrollPart::None;
            // Someone else took the mouse from an open drop-down list: it closes.
            if (st.combo && IsWindowVisible(h))
                PostMessageA(st.combo, kComboListClose, FALSE, 1);
        }
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_SPACE && c.multiple() && c.valid(st.caret)) {
            st.items[size_t(st.caret)].sel = !st.items[size_t(st.caret)].sel;
            Redraw(h);
            NotifyList(c, LBN_SELCHANGE);
            return 0;
        }
        KeyMove(c, wp);
        return 0;
    case WM_CHAR: {
        if (wp < 0x20 || c.count() == 0)
            return 0;
        char prefix[2] = {char(wp), 0};
        // The search starts after the caret, so typing the same letter again steps through the
        // items that begin with it.
        int i = Find(c, c.valid(st.caret) ? st.caret : -1, prefix, false);
        if (i >= 0)
            UserSelect(c, i, false, false, false);
        return 0;
    }
    // ---- items
    case LB_ADDSTRING: {
        const char *t = reinterpret_cast<const char *>(lp);
        return InsertAt(c, (c.style & LBS_SORT) ? SortedIndex(c, t) : c.count(), t);
    }
    case LB_INSERTSTRING: {
        int i = int(wp);
        // -1 means append; other negative indices and those past the end are refused before
        // InsertAt could turn them into an append.
        if (i > c.count() || i < -1)
            return LB_ERR;
        return InsertAt(c, i == -1 ? c.count() : i, reinterpret_cast<const char *>(lp));
    }
    case LB_DELETESTRING:
        return Delete(c, int(wp));
    case LB_RESETCONTENT:
        st.items.clear();
        st.cur = st.anchor = -1;
        st.caret = st.top = 0;
        Redraw(h);
        return 0;
    case LB_GETCOUNT:
        return c.count();
    case LB_GETTEXT: {
        char *buf = reinterpret_cast<char *>(lp);
        if (!c.valid(int(wp)) || !buf)
            return LB_ERR;
        const std::string &s = st.items[size_t(int(wp))].text;
        // The caller's buffer must hold the text and its terminating zero; the length returned
        // here and by LB_GETTEXTLEN leaves the zero out.
        std::memcpy(buf, s.c_str(), s.size() + 1);
        return LRESULT(s.size());
    }
    case LB_GETTEXTLEN:
        return c.valid(int(wp)) ? LRESULT(st.items[size_t(int(wp))].text.size()) : LB_ERR;
    case LB_SETITEMDATA:
        if (!c.valid(int(wp)))
            return LB_ERR;
        st.items[size_t(int(wp))].data = UINT_PTR(lp);
        return TRUE;
    case LB_GETITEMDATA:
        return c.valid(int(wp)) ? LRESULT(st.items[size_t(int(wp))].data) : LB_ERR;
    case LB_FINDSTRING:
        return Find(c, int(wp), reinterpret_cast<const char *>(lp), false);
    case LB_FINDSTRINGEXACT:
        return Find(c, int(wp), reinterpret_cast<const char *>(lp), true);
    case LB_SELECTSTRING: {
        int i = Find(c, int(wp), reinterpret_cast<const char *>(lp), false);
        if (i < 0)
            return LB_ERR;
        // Selections made by message, here and in the cases below, send no LBN_SELCHANGE; only
        // user input does.
        if (c.single())
            st.cur = i;
        else
            SelectOnly(c, i);
        st.caret = i;
        EnsureVisible(c, i);
        Redraw(h);
        return i;
    }
    // ---- selection
    case LB_SETCURSEL: {
        if (!c.single())
            return LB_ERR;
        int i = int(wp);
        // Clearing the selection works but still returns LB_ERR, so that result alone does not
        // mean a refusal.
        if (i == -1) {
            st.cur = -1;
            Redraw(h);
            return LB_ERR;
        }
        if (!c.valid(i))
            return LB_ERR;
        st.cur = st.caret = i;
        EnsureVisible(c, i);
        Redraw(h);
        return i;
    }
    case LB_GETCURSEL:
        if (c.single())
            return c.valid(st.cur) ? st.cur : LB_ERR;
        // With multiple or extended selection the answer is the caret item, whether or not it is
        // selected.
        return c.valid(st.caret) ? st.caret : LB_ERR;
    case LB_SETSEL: {
        if (c.single())
            return LB_ERR;
        int i = int(lp);
        // -1 applies the state to all items and leaves the caret alone; a single index also moves
        // the caret there.
        if (i == -1) {
            for (Item &it : st.items)
                it.sel = wp != 0;
        } else if (c.valid(i)) {
            st.items[size_t(i)].sel = wp != 0;
            st.caret = i;
        } else {
            return LB_ERR;
        }
        Redraw(h);
        return LB_OKAY;
    }
    case LB_SELITEMRANGE: {
        if (c.single())
            return LB_ERR;
        // Both ends are included and the range is cut to the list: 3 to 9 in a list of 5 items
        // covers 3 and 4. In an empty list b is -1 and the loop does not run.
        int a = std::max(0, int(LOWORD(lp))), b = std::min(c.count() - 1, int(HIWORD(lp)));
        for (int i = a; i <= b; i++)
            st.items[size_t(i)].sel = wp != 0;
        Redraw(h);
        return LB_OKAY;
    }
    case LB_GETSEL:
        return c.valid(int(wp)) ? (IsSelected(c, int(wp)) ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT: {
        if (c.single())
            return LB_ERR;
        return std::count_if(st.items.begin(), st.items.end(), [](const Item &it) { return it.sel; });
    }
    case LB_GETSELITEMS: {
        if (c.single())
            return LB_ERR;
        int *out = reinterpret_cast<int *>(lp);
        int max = int(wp);
        if (!out || max <= 0)
            return 0;
        int n = 0;
        // Writes indices in ascending order and stops after wp of them, the number of ints the
        // caller's array must have room for.
        for (int i = 0; i < c.count() && n < max; i++)
            if (st.items[size_t(i)].sel)
                out[n++] = i;
        return n;
    }
    case LB_SETANCHORINDEX:
        if (!c.valid(int(wp)))
            return LB_ERR;
        st.anchor = int(wp);
        return 0;
    case LB_GETANCHORINDEX:
        return st.anchor;
    case LB_SETCARETINDEX:
        if (!c.valid(int(wp)))
            return LB_ERR;
        st.caret = int(wp);
        if (!LOWORD(lp))
            EnsureVisible(c, st.caret);
        Redraw(h);
        return 0;
    case LB_GETCARETINDEX:
        return c.count() ? st.caret : 0;
    // ---- view
    case LB_SETTOPINDEX:
        // An empty list accepts index 0, so resetting the view works without items.
        if (!c.valid(int(wp)) && !(wp == 0 && c.count() == 0))
            return LB_ERR;
        SetTop(c, int(wp));
        return 0;
    case LB_GETTOPINDEX:
        return st.top;
    case LB_GETITEMHEIGHT:
        return ItemHeight(c);
    case LB_SETITEMHEIGHT:
        if (LOWORD(lp) == 0 || LOWORD(lp) > 255)
            return LB_ERR;
        st.itemHeight = LOWORD(lp);
        Redraw(h);
        return 0;
    case LB_GETITEMRECT: {
        RECT *r = reinterpret_cast<RECT *>(lp);
        if (!r || !c.valid(int(wp)))
            return LB_ERR;
        RECT area = ItemArea(c);
        // The rectangle follows the scroll position and may lie outside the view: with top 3 and
        // 16-pixel items, item 1 starts at -32.
        int y = area.top + (int(wp) - st.top) * ItemHeight(c);
        *r = RECT{area.left, y, area.right, y + ItemHeight(c)};
        return 1;
    }
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

LRESULT CALLBACK ListBoxWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return ListProc(h, msg, wp, lp, false);
}

LRESULT CALLBACK ComboListWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return ListProc(h, msg, wp, lp, true);
}

} // namespace plat
