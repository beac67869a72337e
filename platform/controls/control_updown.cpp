// Up-down control ("msctls_updown32"): two arrows that step a number, usually kept in a
// buddy edit field.
//
// A press on an arrow reads the buddy's number (UDS_SETBUDDYINT), steps it by one within
// the range (a range given with max < min turns the arrows round), writes it back as
// "%d" and only then tells the parent: WM_VSCROLL (WM_HSCROLL with UDS_HORZ) with
// SB_THUMBPOSITION and the new position; the release sends SB_ENDSCROLL. So a click gives
// exactly those two notifications, in that order. Before stepping, UDN_DELTAPOS goes to
// the parent, which may refuse the step by answering non-zero.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/controls/control_internal.h"
#include "platform/user/window_internal.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"

namespace plat {
namespace {

constexpr int kDefaultWidth = 16;

// min and max are kept as given, not sorted: their order decides which way the arrows count. Code
// that needs ordered bounds uses Lo and Hi.
struct UpDownState {
    int min = 100; // the platform's default range runs 100 .. 0
    int max = 0;
    int pos = 0;
    int base = 10;
    HWND buddy = 0;
    int pressed = 0; // +1 up / right arrow, -1 down / left arrow, 0 none
    // Set when the step made by a press went through; tells Release that SB_ENDSCROLL is owed.
    bool endPending = false;
};

CtlTable<UpDownState> &UpDowns() {
    static CtlTable<UpDownState> t;
    return t;
}

// Buddies with UDS_ARROWKEYS: their procedures, under our key filter.
struct BuddyHook {
    HWND updown;
    WNDPROC old;
};
// Keyed by the buddy, since BuddyProc receives only the buddy's handle and must find both the
// up-down and the procedure to call next.
std::unordered_map<HWND, BuddyHook> &BuddyHooks() {
    static std::unordered_map<HWND, BuddyHook> m;
    return m;
}

constexpr UINT kBuddyKey = 0x7F10; // class-private: a buddy's Up/Down key (wParam = vk)

DWORD StyleOf(HWND h) {
    return DWORD(GetWindowLongPtrA(h, GWL_STYLE));
}

// With Hi, gives the bounds in the order std::clamp requires: the default 100..0 becomes 0 and
// 100.
int Lo(const UpDownState &st) {
    return std::min(st.min, st.max);
}
int Hi(const UpDownState &st) {
    return std::max(st.min, st.max);
}

// The buddy's number; false when its text is not one.
bool ReadBuddy(const UpDownState &st, int &value) {
    if (!st.buddy || !IsWindow(st.buddy))
        return false;
    char buf[64] = {};
    // At most 63 characters are read; the array is zeroed, so an empty text ends the parse with no
    // digits.
    GetWindowTextA(st.buddy, buf, sizeof buf);
    const char *p = buf;
    while (*p == ' ')
        p++;
    bool neg = false;
    if (*p == '-' || *p == '+')
        neg = *p++ == '-';
    if (st.base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    // Accumulates the magnitude and applies the sign at the end: " -1,234 " gives v = 1234 over
    // four digits and then -1234. In base 16, "0x1F" gives 1 * 16 + 15 = 31.
    long long v = 0;
    int digits = 0;
    for (; *p; p++) {
        if (*p == ',' && st.base == 10)
            continue; // thousands separators
        int d;
        // The BYTE cast matters: the ctype functions are undefined for negative char values.
        if (std::isdigit(BYTE(*p)))
            d = *p - '0';
        else if (st.base == 16 && std::isxdigit(BYTE(*p)))
            d = std::tolower(BYTE(*p)) - 'a' + 10;
        else
            break;
        v = v * st.base + d;
        // Tested after every digit, so v cannot grow far enough to overflow, however long the text
        // is. A magnitude above 2147483647 is refused with either sign.
        if (v > 0x7FFFFFFFLL)
            return false;
        digits++;
    }
    while (*p == ' ')
        p++;
    // Needs at least one digit and nothing but spaces after the number, so "" and "12a" both fail.
    // value is untouched on failure.
    if (!digits || *p)
        return false;
    value = int(neg ? -v : v);
    return true;
}

void WriteBuddy(HWND h, const UpDownState &st) {
    if (!(StyleOf(h) & UDS_SETBUDDYINT) || !st.buddy || !IsWindow(st.buddy))
        return;
    char buf[32];
    // Hex is padded to four digits, so 255 is written as 0x00FF; ReadBuddy skips the 0x when
    // reading it back.
    if (st.base == 16)
        std::snprintf(buf, sizeof buf, "0x%04X", unsigned(st.pos));
    else
        std::snprintf(buf, sizeof buf, "%d", st.pos);
    SetWindowTextA(st.buddy, buf);
}

void NotifyScroll(HWND h, WORD code, int pos) {
    HWND parent = GetParent(h);
    if (!parent)
        return;
    UINT msg = (StyleOf(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    SendMessageA(parent, msg, MAKEWPARAM(code, WORD(pos)), LPARAM(h));
}

// One step of the arrow dir (+1 up/right, -1 down/left). Returns false when the parent
// refused it.
bool Step(HWND h, std::shared_ptr<UpDownState> st, int dir) {
    // The buddy's number replaces the stored position, so a typed value is what gets stepped. If
    // the text is not a number, the step starts from the last known position.
    if (StyleOf(h) & UDS_SETBUDDYINT) {
        int v;
        if (ReadBuddy(*st, v))
            st->pos = v;
    }
    // For a range with max below min, such as the default 100..0, the up arrow subtracts.
    int delta = st->max >= st->min ? dir : -dir;
    HWND parent = GetParent(h);
    if (parent) {
        NMUPDOWN nm{};
        nm.hdr.hwndFrom = h;
        nm.hdr.idFrom = CtlId(h);
        nm.hdr.code = UDN_DELTAPOS;
        nm.iPos = st->pos;
        nm.iDelta = delta;
        // The parent may also rewrite iDelta in nm, which is why delta is read back below.
        if (SendMessageA(parent, WM_NOTIFY, WPARAM(nm.hdr.idFrom), LPARAM(&nm)))
            return false;
        // The handler may have destroyed the control. st is held by value as a shared_ptr, so the
        // state itself is still valid.
        if (!IsWindow(h))
            return false;
        delta = nm.iDelta;
    }
    // Summed in 64 bits, because a position near the int limit or a large delta from the parent
    // could overflow.
    long long next = (long long)st->pos + delta;
    // Past an end, the position stops there or, with UDS_WRAP, jumps to the opposite end without
    // carrying the excess: in 0..9, both 9 + 1 and 8 + 5 give 0. This also pulls in typed values:
    // 150 in 0..100 steps to 100.
    if (next > Hi(*st))
        next = (StyleOf(h) & UDS_WRAP) ? Lo(*st) : Hi(*st);
    else if (next < Lo(*st))
        next = (StyleOf(h) & UDS_WRAP) ? Hi(*st) : Lo(*st);
    st->pos = int(next);
    WriteBuddy(h, *st);
    NotifyScroll(h, SB_THUMBPOSITION, st->pos);
    // True also when the position was already at its limit: the notification went out, so an end
    // must follow.
    return true;
}

// Places the control beside its buddy and narrows the buddy by the control's width.
void AlignToBuddy(HWND h, UpDownState &st) {
    DWORD style = StyleOf(h);
    if (!st.buddy || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    HWND parent = GetParent(h);
    // Both windows are placed in this parent's coordinates below, so they have to be siblings.
    if (!parent || GetParent(st.buddy) != parent)
        return;
    RECT br, me;
    GetWindowRect(st.buddy, &br);
    GetWindowRect(h, &me);
    // Converts the two corners of the rectangle, taken as two points, from screen to parent
    // coordinates.
    MapWindowPoints(0, parent, reinterpret_cast<POINT *>(&br), 2);
    int w = me.right - me.left > 0 ? int(me.right - me.left) : kDefaultWidth;
    // The pair together fills the buddy's old rectangle. A buddy at 10..110 with a 16-pixel
    // control shrinks to 84: aligned right, they take 10..94 and 94..110; aligned left, the
    // control takes 10..26 and the buddy 26..110.
    int bw = std::max<int>(0, br.right - br.left - w);
    int bh = br.bottom - br.top;
    if (style & UDS_ALIGNRIGHT) {
        MoveWindow(st.buddy, br.left, br.top, bw, bh, TRUE);
        MoveWindow(h, br.left + bw, br.top, w, bh, TRUE);
    } else {
        MoveWindow(st.buddy, br.right - bw, br.top, bw, bh, TRUE);
        MoveWindow(h, br.left, br.top, w, bh, TRUE);
    }
}

LRESULT CALLBACK BuddyProc(HWND b, UINT msg, WPARAM wp, LPARAM lp) {
    auto it = BuddyHooks().find(b);
    if (it == BuddyHooks().end())
        return DefWindowProcA(b, msg, wp, lp);
    // A copy, because the calls below can remove the map entry while hook is still needed.
    BuddyHook hook = it->second;
    // The key is consumed here, so the buddy's own procedure does not see it. Once the up-down is
    // gone, the keys pass through again.
    if (msg == WM_KEYDOWN && (wp == VK_UP || wp == VK_DOWN) && IsWindow(hook.updown)) {
        SendMessageA(hook.updown, kBuddyKey, wp, 0);
        return 0;
    }
    // Erased before passing the message on, so no entry outlives the window; the copy still
    // supplies the old procedure.
    if (msg == WM_NCDESTROY)
        BuddyHooks().erase(b);
    return CallWindowProcA(hook.old, b, msg, wp, lp);
}

void Unhook(HWND buddy) {
    auto it = BuddyHooks().find(buddy);
    if (it == BuddyHooks().end())
        return;
    // Put the old procedure back only if nobody subclassed the buddy after us.
    if (IsWindow(buddy) && reinterpret_cast<WNDPROC>(GetWindowLongPtrA(buddy, GWLP_WNDPROC)) == &BuddyProc)
        SetWindowLongPtrA(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.old));
    BuddyHooks().erase(it);
}

void SetBuddy(HWND h, UpDownState &st, HWND buddy) {
    // The former buddy is released first, so setting the same one again starts unhooked. A zero or
    // dead handle simply detaches.
    if (st.buddy)
        Unhook(st.buddy);
    st.buddy = IsWindow(buddy) ? buddy : 0;
    if (!st.buddy)
        return;
    AlignToBuddy(h, st);
    // Hooking a buddy twice would store BuddyProc as its own old procedure and recurse without
    // end. If another up-down already hooked this buddy, that one keeps the keys.
    if ((StyleOf(h) & UDS_ARROWKEYS) && !BuddyHooks().count(st.buddy)) {
        auto old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(st.buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc)));
        if (old)
            BuddyHooks()[st.buddy] = BuddyHook{h, old};
    }
    // Shows the current position in the new buddy at once.
    WriteBuddy(h, st);
}

// The sibling made just before h (the next one down in z-order).
HWND PreviousSibling(HWND h) {
    // Held while the parent's child list is searched, as the window objects are read directly.
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(h);
    WindowObj *p = w ? Wnd(w->parent) : nullptr;
    if (!p)
        return 0;
    auto it = std::find(p->children.begin(), p->children.end(), h);
    // A first child has no predecessor, so stepping back from it must be avoided.
    if (it == p->children.end() || it == p->children.begin())
        return 0;
    return *(it - 1);
}

void Paint(HWND h, const UpDownState &st) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc)
        return;
    RECT rc;
    GetClientRect(h, &rc);
    bool horz = StyleOf(h) & UDS_HORZ;
    bool enabled = !(StyleOf(h) & WS_DISABLED);
    RECT a = rc, b = rc; // a: up / right, b: down / left
    if (horz) {
        // The split matches the hit test in WM_LBUTTONDOWN: at width 17 the left part is 0..8 and
        // the right 8..17. An odd pixel goes to the right or lower button.
        b.right = rc.left + (rc.right - rc.left) / 2;
        a.left = b.right;
    } else {
        a.bottom = rc.top + (rc.bottom - rc.top) / 2;
        b.top = a.bottom;
    }
    auto button = [&](RECT r, bool down, int dir) {
        FillSolid(dc, r, kCtlFace);
        if (down) {
            Frame3d(dc, r, kCtlShadow, kCtlShadow);
            // Shifts the glyph by a pixel so that the button looks pushed in.
            OffsetRect(&r, 1, 1);
        } else {
            DrawRaisedEdge(dc, r);
        }
        DrawArrowGlyph(dc, r, dir, enabled);
    };
    // The last argument picks the glyph: 0 up, 1 down, 2 left, 3 right.
    button(a, st.pressed == 1, horz ? 3 : 0);
    button(b, st.pressed == -1, horz ? 2 : 1);
    EndPaint(h, &ps);
}

void Release(HWND h, UpDownState &st) {
    // Saved before the state is cleared, and the state is cleared before ReleaseCapture: a
    // WM_CAPTURECHANGED arriving from that call finds pressed at 0 and does not release again.
    bool end = st.endPending;
    st.pressed = 0;
    st.endPending = false;
    InvalidateRect(h, nullptr, FALSE);
    if (GetCapture() == h)
        ReleaseCapture();
    if (end && IsWindow(h))
        NotifyScroll(h, SB_ENDSCROLL, st.pos);
}

} // namespace

LRESULT CALLBACK UpDownWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCDESTROY) {
        // The buddy's handle lives in the state, so the hook must be removed before Drop. Get is
        // used so that no state is created just to be dropped.
        if (auto st = UpDowns().Get(h); st && st->buddy)
            Unhook(st->buddy);
        UpDowns().Drop(h);
        return DefWindowProcA(h, msg, wp, lp);
    }
    if (!IsWindow(h))
        return 0;
    // Holds the state for the whole message, since the parent may destroy the window during a
    // notification.
    std::shared_ptr<UpDownState> sp = UpDowns().GetOrMake(h);
    UpDownState &st = *sp;
    switch (msg) {
    case WM_CREATE: {
        RECT rc;
        GetWindowRect(h, &rc);
        // A control created without width gets the default one before it is aligned to a buddy.
        // MoveWindow wants parent coordinates, hence the mapping.
        if (rc.right - rc.left <= 0) {
            MapWindowPoints(0, GetParent(h), reinterpret_cast<POINT *>(&rc), 2);
            MoveWindow(h, rc.left, rc.top, kDefaultWidth, std::max<LONG>(rc.bottom - rc.top, 0), FALSE);
        }
        if (StyleOf(h) & UDS_AUTOBUDDY)
            SetBuddy(h, st, PreviousSibling(h));
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(h, st);
        return 0;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN: {
        if (st.pressed)
            return 0;
        RECT rc;
        GetClientRect(h, &rc);
        int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
        // The right or upper half steps +1, the other half -1.
        int dir = (StyleOf(h) & UDS_HORZ) ? (x >= rc.right / 2 ? 1 : -1) : (y < rc.bottom / 2 ? 1 : -1);
        st.pressed = dir;
        SetCapture(h);
        InvalidateRect(h, nullptr, FALSE);
        // A refused step leaves endPending false, so the release sends no SB_ENDSCROLL.
        st.endPending = Step(h, sp, dir);
        return 0;
    }
    case WM_LBUTTONUP:
        if (st.pressed)
            Release(h, st);
        return 0;
    case WM_CAPTURECHANGED:
        if (st.pressed && HWND(lp) != h)
            Release(h, st);
        return 0;
    // A key has no release phase here: each key-down, repeats included, makes a step and sends its
    // end at once. Keys typed in the buddy arrive as kBuddyKey and take the same path.
    case kBuddyKey:
    case WM_KEYDOWN:
        if ((StyleOf(h) & UDS_ARROWKEYS) && (wp == VK_UP || wp == VK_DOWN)) {
            if (Step(h, sp, wp == VK_UP ? 1 : -1) && IsWindow(h))
                NotifyScroll(h, SB_ENDSCROLL, st.pos);
        }
        return 0;
    case UDM_SETBUDDY: {
        HWND old = st.buddy;
        SetBuddy(h, st, HWND(wp));
        return old;
    }
    case UDM_GETBUDDY:
        return st.buddy;
    case UDM_SETRANGE:
        // The low word is the maximum and the high word the minimum, both signed. The stored
        // position is not adjusted; the next step or set clamps it.
        st.max = int16_t(LOWORD(lp));
        st.min = int16_t(HIWORD(lp));
        return 0;
    case UDM_GETRANGE:
        return MAKELRESULT(WORD(st.max), WORD(st.min));
    case UDM_SETRANGE32:
        st.min = int(wp);
        st.max = int(lp);
        return 0;
    case UDM_GETRANGE32:
        if (wp)
            *reinterpret_cast<int *>(wp) = st.min;
        if (lp)
            *reinterpret_cast<int *>(lp) = st.max;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = st.pos;
        // UDM_SETPOS carries a signed 16-bit value, UDM_SETPOS32 a full int. Both update the
        // buddy, but send the parent no scroll notification.
        int v = msg == UDM_SETPOS ? int(int16_t(LOWORD(lp))) : int(lp);
        st.pos = std::clamp(v, Lo(st), Hi(st));
        WriteBuddy(h, st);
        return msg == UDM_SETPOS ? LRESULT(int16_t(old)) : LRESULT(old);
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
        // With UDS_SETBUDDYINT, asking also adopts what was typed: 150 in 0..100 is stored and
        // returned as 100 without error. Unreadable text returns the last position with the error
        // flag, in the high word or through lParam for the 32-bit form.
        bool err = false;
        if (StyleOf(h) & UDS_SETBUDDYINT) {
            int v;
            if (ReadBuddy(st, v))
                st.pos = std::clamp(v, Lo(st), Hi(st));
            else
                err = true;
        }
        if (msg == UDM_GETPOS32) {
            if (lp)
                *reinterpret_cast<BOOL *>(lp) = err ? TRUE : FALSE;
            return st.pos;
        }
        return MAKELRESULT(WORD(st.pos), err ? 1 : 0);
    }
    case UDM_SETBASE: {
        // Other bases are refused with 0. A valid one returns the previous base and leaves the
        // buddy's text as it is until the next write.
        if (wp != 10 && wp != 16)
            return 0;
        int old = st.base;
        st.base = int(wp);
        return old;
    }
    case UDM_GETBASE:
        return st.base;
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace plat
