// SCROLLBAR controls and the scroll-bar calls.
//
// A scroll-bar control never moves itself on line and page codes: it tells its parent
// (WM_HSCROLL / WM_VSCROLL, lParam = the control) and the parent sets the position. A
// thumb drag reports SB_THUMBTRACK while it moves and SB_THUMBPOSITION on release, with
// the position in HIWORD(wParam) as a 16-bit word; every action ends with SB_ENDSCROLL.
// Holding an arrow or a page area repeats it after a pause.
#include <algorithm>
#include <unordered_map>

#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/controls/control_internal.h"
#include "platform/kernel/handles.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// Runs scroll-bar controls and keeps scroll values for ordinary windows. Mouse, key and timer
// messages reach ScrollBarWndProc, which updates the control's BarState and notifies the parent;
// the parent answers through the public calls, which come back as SBM_ messages and change the
// stored values. With SB_CTL the position, range and info calls send such a message; with SB_HORZ
// or SB_VERT they work on a table guarded by PlatMutex. Notifications are synchronous, so a
// control may be destroyed or its action ended before one returns, and code that follows has to
// check.
constexpr UINT_PTR kRepeatTimer = 0xF0B1;
// The first repeat comes 400 ms after the press and later ones 50 ms apart, because WM_TIMER arms
// the same timer again with the shorter time.
constexpr UINT kRepeatDelayMs = 400;
constexpr UINT kRepeatMs = 50;

// pressed is None exactly when no mouse action runs, and tracking is true only while pressed is
// Thumb.
struct BarState {
    ScrollValues v;
    UINT arrowsOff = ESB_ENABLE_BOTH;
    ScrollPart pressed = ScrollPart::None; // the part held down
    bool over = false;                     // the pointer is over the held part
    // Distance along the bar from the thumb's leading edge to the point where it was pressed.
    int thumbGrab = 0;
    int trackPos = 0;
    bool tracking = false;
};

CtlTable<BarState> &Bars() {
    static CtlTable<BarState> t;
    return t;
}

bool Vertical(HWND h) {
    return GetWindowLongPtrA(h, GWL_STYLE) & SBS_VERT;
}

RECT Client(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    return rc;
}

// The values as drawn: during a thumb drag the thumb follows the pointer.
ScrollValues Shown(const BarState &st) {
    ScrollValues v = st.v;
    if (st.tracking)
        v.pos = st.trackPos;
    return v;
}

ScrollGeom Geom(HWND h, const BarState &st) {
    return ComputeScrollGeom(Client(h), Vertical(h), Shown(st));
}

// WORD(pos) keeps the low 16 bits: 70000 arrives as 4464. Without a parent nothing is sent.
void Notify(HWND h, WORD code, int pos = 0) {
    HWND parent = GetParent(h);
    if (!parent)
        return;
    UINT msg = Vertical(h) ? WM_VSCROLL : WM_HSCROLL;
    SendMessageA(parent, msg, MAKEWPARAM(code, WORD(pos)), LPARAM(h));
}

WORD CodeOf(ScrollPart p) {
    switch (p) {
    case ScrollPart::LineUp:
        return SB_LINEUP;
    case ScrollPart::LineDown:
        return SB_LINEDOWN;
    case ScrollPart::PageUp:
        return SB_PAGEUP;
    case ScrollPart::PageDown:
        return SB_PAGEDOWN;
    default:
        return SB_ENDSCROLL;
    }
}

// A page area goes with the arrow on its side: with ESB_DISABLE_LTUP set, LineUp and PageUp are
// refused while LineDown and PageDown still work. None is refused, so a press that hits no part
// starts nothing.
bool PartAllowed(const BarState &st, ScrollPart p) {
    if (p == ScrollPart::LineUp || p == ScrollPart::PageUp)
        return !(st.arrowsOff & ESB_DISABLE_LTUP);
    if (p == ScrollPart::LineDown || p == ScrollPart::PageDown)
        return !(st.arrowsOff & ESB_DISABLE_RTDN);
    return p != ScrollPart::None;
}

// Whether the pointer is over the held part; a page area counts only on its own side of
// the thumb, which moves as the parent scrolls.
bool OverPart(HWND h, const BarState &st, POINT pt) {
    return ScrollHitTest(Geom(h, st), pt) == st.pressed;
}

void Paint(HWND h, BarState &st) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc)
        return;
    bool enabled = !(GetWindowLongPtrA(h, GWL_STYLE) & WS_DISABLED) && st.arrowsOff != ESB_DISABLE_BOTH;
    HBRUSH def = CtlBrush(RGB(0xEC, 0xEA, 0xE6));
    HBRUSH br = RequestCtlColor(h, dc, WM_CTLCOLORSCROLLBAR, RGB(0xEC, 0xEA, 0xE6));
    ScrollPart shownPressed = st.over && st.pressed != ScrollPart::Thumb ? st.pressed : ScrollPart::None;
    DrawScrollBarParts(dc, Geom(h, st), enabled, shownPressed, br == def ? 0 : br);
    EndPaint(h, &ps);
}

void Redraw(HWND h) {
    InvalidateRect(h, nullptr, FALSE);
}

// Stores the clamped position and returns the one before it. The parent is not told, so it can
// call this from its own WM_HSCROLL or WM_VSCROLL handler without starting a loop.
int SetPos(HWND h, BarState &st, int pos, bool redraw) {
    int old = st.v.pos;
    st.v.pos = ClampScrollPos(st.v, pos);
    if (redraw && old != st.v.pos)
        Redraw(h);
    return old;
}

// The ends may come in either order: 100 and 0 are stored as min 0 and max 100. The position is
// clamped again because the new range may no longer contain it.
void SetRange(HWND h, BarState &st, int mn, int mx, bool redraw) {
    st.v.min = std::min(mn, mx);
    st.v.max = std::max(mn, mx);
    st.v.pos = ClampScrollPos(st.v, st.v.pos);
    if (redraw)
        Redraw(h);
}

// Ends a press or drag, on button release or loss of capture. The drag result is copied out and
// the state cleared before ReleaseCapture, since that call brings a WM_CAPTURECHANGED whose
// handler would run this again if pressed were still set. With tracking off the thumb is drawn at
// v.pos, so it returns to its old place unless the parent sets a new position.
void EndAction(HWND h, BarState &st) {
    KillTimer(h, kRepeatTimer);
    bool thumb = st.tracking;
    int pos = st.trackPos;
    st.pressed = ScrollPart::None;
    st.tracking = false;
    st.over = false;
    if (GetCapture() == h)
        ReleaseCapture();
    Redraw(h);
    if (thumb)
        Notify(h, SB_THUMBPOSITION, pos);
    if (IsWindow(h))
        Notify(h, SB_ENDSCROLL);
}

} // namespace

// WM_NCDESTROY and dead handles are dealt with before GetOrMake, which would otherwise create a
// fresh entry for a window that is gone.
LRESULT CALLBACK ScrollBarWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCDESTROY) {
        Bars().Drop(h);
        return DefWindowProcA(h, msg, wp, lp);
    }
    if (!IsWindow(h))
        return 0;
    // The local shared_ptr keeps the state alive until this call returns, even if a notification
    // destroys the control and a nested WM_NCDESTROY drops the table's entry.
    std::shared_ptr<BarState> sp = Bars().GetOrMake(h);
    BarState &st = *sp;
    switch (msg) {
    case WM_CREATE:
        st.v.min = 0;
        st.v.max = 100;
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(h, st);
        return 0;
    case WM_SIZE:
    case WM_ENABLE:
        Redraw(h);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != h && (GetWindowLongPtrA(h, GWL_STYLE) & WS_TABSTOP))
            SetFocus(h);
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ScrollGeom g = Geom(h, st);
        ScrollPart part = ScrollHitTest(g, pt);
        if (!PartAllowed(st, part) || st.pressed != ScrollPart::None)
            return 0;
        st.pressed = part;
        st.over = true;
        SetCapture(h);
        if (part == ScrollPart::Thumb) {
            st.tracking = true;
            st.trackPos = st.v.pos;
            // Pressing at y 47 on a thumb whose top is at 40 stores 7; a move to y 60 then asks
            // for a top at 53, so the thumb does not jump to the pointer.
            st.thumbGrab = Vertical(h) ? pt.y - g.thumb.top : pt.x - g.thumb.left;
            Redraw(h);
            return 0;
        }
        Redraw(h);
        Notify(h, CodeOf(part));
        // During the notification the parent may have destroyed the control or ended the action,
        // for example by taking the capture; a timer started then would have no press to repeat.
        if (IsWindow(h) && st.pressed == part)
            SetTimer(h, kRepeatTimer, kRepeatDelayMs, nullptr);
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (st.pressed == ScrollPart::None)
            return 0;
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (st.tracking) {
            ScrollGeom g = ComputeScrollGeom(Client(h), Vertical(h), st.v);
            int start = (Vertical(h) ? pt.y : pt.x) - st.thumbGrab;
            int pos = ScrollPosFromThumbOffset(g, st.v, start);
            if (pos != st.trackPos) {
                st.trackPos = pos;
                Redraw(h);
                Notify(h, SB_THUMBTRACK, pos);
            }
            return 0;
        }
        // Sliding off the held part stops the repeats but not the action: pressed and the timer
        // stay, and coming back resumes them.
        bool over = OverPart(h, st, pt);
        if (over != st.over) {
            st.over = over;
            Redraw(h);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (st.pressed != ScrollPart::None)
            EndAction(h, st);
        return 0;
    case WM_CAPTURECHANGED:
        // lParam is the window that gains the capture. Losing it to another window ends the action
        // here, because the button release may then never arrive.
        if (st.pressed != ScrollPart::None && HWND(lp) != h)
            EndAction(h, st);
        return 0;
    case WM_TIMER:
        if (wp != kRepeatTimer)
            return DefWindowProcA(h, msg, wp, lp);
        if (st.pressed == ScrollPart::None || st.tracking) {
            KillTimer(h, kRepeatTimer);
            return 0;
        }
        // Armed before the notification: if the parent's handler ends the action, EndAction kills
        // this timer, while arming it afterwards would start it again.
        SetTimer(h, kRepeatTimer, kRepeatMs, nullptr);
        if (st.over) {
            // The hit test is repeated at each tick because paging moves the thumb without any
            // mouse move. Once the thumb has reached the pointer, the page area is no longer under
            // it and the notifications stop.
            POINT pt;
            GetCursorPos(&pt);
            ScreenToClient(h, &pt);
            if (OverPart(h, st, pt))
                Notify(h, CodeOf(st.pressed));
        }
        return 0;
    case WM_KEYDOWN: {
        WORD code;
        bool vert = Vertical(h);
        switch (wp) {
        case VK_UP:
            if (!vert)
                return 0;
            code = SB_LINEUP;
            break;
        case VK_LEFT:
            if (vert)
                return 0;
            // SB_LINELEFT has the same value as SB_LINEUP, so one code serves both directions.
            code = SB_LINEUP;
            break;
        case VK_DOWN:
            if (!vert)
                return 0;
            code = SB_LINEDOWN;
            break;
        case VK_RIGHT:
            if (vert)
                return 0;
            code = SB_LINEDOWN;
            break;
        case VK_PRIOR:
            code = SB_PAGEUP;
            break;
        case VK_NEXT:
            code = SB_PAGEDOWN;
            break;
        case VK_HOME:
            code = SB_TOP;
            break;
        case VK_END:
            code = SB_BOTTOM;
            break;
        default:
            return DefWindowProcA(h, msg, wp, lp);
        }
        Notify(h, code);
        if (IsWindow(h))
            Notify(h, SB_ENDSCROLL);
        return 0;
    }
    case SBM_SETPOS:
        return SetPos(h, st, int(wp), lp != 0);
    case SBM_GETPOS:
        return st.v.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        int old = st.v.pos;
        SetRange(h, st, int(wp), int(lp), msg == SBM_SETRANGEREDRAW);
        return old;
    }
    case SBM_GETRANGE:
        if (wp)
            *reinterpret_cast<int *>(wp) = st.v.min;
        if (lp)
            *reinterpret_cast<int *>(lp) = st.v.max;
        return 0;
    case SBM_SETSCROLLINFO: {
        auto *si = reinterpret_cast<const SCROLLINFO *>(lp);
        if (!si)
            return st.v.pos;
        if (si->fMask & SIF_RANGE) {
            st.v.min = std::min(si->nMin, si->nMax);
            st.v.max = std::max(si->nMin, si->nMax);
        }
        if (si->fMask & SIF_PAGE)
            st.v.page = si->nPage;
        if (si->fMask & SIF_POS)
            st.v.pos = si->nPos;
        // Clamped once, after range, page and position are all in. Going from 0..100 to 0..500
        // with position 300 in one call, 300 is checked against the new range; clamping earlier
        // would cut it to the old one.
        st.v.pos = ClampScrollPos(st.v, st.v.pos);
        if (wp)
            Redraw(h);
        return st.v.pos;
    }
    case SBM_GETSCROLLINFO: {
        auto *si = reinterpret_cast<SCROLLINFO *>(lp);
        if (!si)
            return FALSE;
        if (si->fMask & SIF_RANGE) {
            si->nMin = st.v.min;
            si->nMax = st.v.max;
        }
        if (si->fMask & SIF_PAGE)
            si->nPage = st.v.page;
        if (si->fMask & SIF_POS)
            si->nPos = st.v.pos;
        // During a drag this gives the dragged position as a full int, not cut to 16 bits as in
        // the notification.
        if (si->fMask & SIF_TRACKPOS)
            si->nTrackPos = st.tracking ? st.trackPos : st.v.pos;
        return TRUE;
    }
    case SBM_ENABLE_ARROWS:
        st.arrowsOff = UINT(wp) & ESB_DISABLE_BOTH;
        Redraw(h);
        return TRUE;
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

// ---- scroll bars of ordinary windows: values only ------------------------------------------

namespace {

// Both arrays are indexed directly with SB_HORZ (0) or SB_VERT (1), so nBar has to be checked
// first.
struct WindowBars {
    ScrollValues bar[2];
    bool shown[2] = {true, true};
};

// Under PlatMutex. Entries of windows that died are dropped as new ones are made.
std::unordered_map<HWND, WindowBars> &WindowBarTable() {
    static std::unordered_map<HWND, WindowBars> m;
    return m;
}

// The caller may use the pointer only while it holds the lock, since a later call can erase
// entries. Without make, a window that has no entry gives null and nothing is added.
WindowBars *BarsOf(HWND h, bool make) {
    auto &m = WindowBarTable();
    auto it = m.find(h);
    if (it != m.end())
        return &it->second;
    if (!make || !IsWindow(h))
        return nullptr;
    // The sweep runs only when an entry is about to be added, so lookups of known windows do not
    // pay for it.
    for (auto i = m.begin(); i != m.end();)
        i = IsWindow(i->first) ? std::next(i) : m.erase(i);
    return &m[h];
}

bool ValidBar(int nBar) {
    return nBar == SB_HORZ || nBar == SB_VERT;
}

} // namespace

} // namespace plat

using namespace plat;

int SetScrollPos(HWND hwnd, int nBar, int pos, BOOL redraw) {
    if (!IsWindow(hwnd))
        return 0;
    // Controls are handled before the lock is taken, so their window procedure does not run with
    // PlatMutex held by this call.
    if (nBar == SB_CTL)
        return int(SendMessageA(hwnd, SBM_SETPOS, WPARAM(pos), redraw));
    if (!ValidBar(nBar))
        return 0;
    PlatLock lock(PlatMutex());
    WindowBars *b = BarsOf(hwnd, true);
    if (!b)
        return 0;
    ScrollValues &v = b->bar[nBar];
    int old = v.pos;
    v.pos = ClampScrollPos(v, pos);
    return old;
}

int GetScrollPos(HWND hwnd, int nBar) {
    if (!IsWindow(hwnd))
        return 0;
    if (nBar == SB_CTL)
        return int(SendMessageA(hwnd, SBM_GETPOS, 0, 0));
    if (!ValidBar(nBar))
        return 0;
    PlatLock lock(PlatMutex());
    WindowBars *b = BarsOf(hwnd, false);
    return b ? b->bar[nBar].pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int nBar, int minPos, int maxPos, BOOL redraw) {
    if (!IsWindow(hwnd))
        return FALSE;
    if (nBar == SB_CTL) {
        SendMessageA(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, WPARAM(minPos), LPARAM(maxPos));
        return TRUE;
    }
    if (!ValidBar(nBar))
        return FALSE;
    PlatLock lock(PlatMutex());
    WindowBars *b = BarsOf(hwnd, true);
    if (!b)
        return FALSE;
    ScrollValues &v = b->bar[nBar];
    v.min = std::min(minPos, maxPos);
    v.max = std::max(minPos, maxPos);
    v.pos = ClampScrollPos(v, v.pos);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int nBar, int *minPos, int *maxPos) {
    if (!minPos || !maxPos || !IsWindow(hwnd))
        return FALSE;
    if (nBar == SB_CTL) {
        SendMessageA(hwnd, SBM_GETRANGE, WPARAM(minPos), LPARAM(maxPos));
        return TRUE;
    }
    if (!ValidBar(nBar))
        return FALSE;
    PlatLock lock(PlatMutex());
    WindowBars *b = BarsOf(hwnd, false);
    *minPos = b ? b->bar[nBar].min : 0;
    *maxPos = b ? b->bar[nBar].max : 0;
    return TRUE;
}

// Returns the position after clamping, not the one before as SetScrollPos does. Failure also gives
// 0, which cannot be told from position 0.
int SetScrollInfo(HWND hwnd, int nBar, const SCROLLINFO *si, BOOL redraw) {
    if (!si || !IsWindow(hwnd))
        return 0;
    if (nBar == SB_CTL)
        return int(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, LPARAM(si)));
    if (!ValidBar(nBar))
        return 0;
    PlatLock lock(PlatMutex());
    WindowBars *b = BarsOf(hwnd, true);
    if (!b)
        return 0;
    ScrollValues &v = b->bar[nBar];
    if (si->fMask & SIF_RANGE) {
        v.min = std::min(si->nMin, si->nMax);
        v.max = std::max(si->nMin, si->nMax);
    }
    if (si->fMask & SIF_PAGE)
        v.page = si->nPage;
    if (si->fMask & SIF_POS)
        v.pos = si->nPos;
    v.pos = ClampScrollPos(v, v.pos);
    return v.pos;
}

BOOL GetScrollInfo(HWND hwnd, int nBar, SCROLLINFO *si) {
    if (!si || !IsWindow(hwnd) || !(si->fMask & SIF_ALL))
        return FALSE;
    if (nBar == SB_CTL)
        return SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, LPARAM(si)) ? TRUE : FALSE;
    if (!ValidBar(nBar))
        return FALSE;
    PlatLock lock(PlatMutex());
    WindowBars *b = BarsOf(hwnd, false);
    ScrollValues v = b ? b->bar[nBar] : ScrollValues{0, 0, 0, 0};
    if (si->fMask & SIF_RANGE) {
        si->nMin = v.min;
        si->nMax = v.max;
    }
    if (si->fMask & SIF_PAGE)
        si->nPage = v.page;
    if (si->fMask & SIF_POS)
        si->nPos = v.pos;
    // Window bars have no drag state, so the track position is the stored position.
    if (si->fMask & SIF_TRACKPOS)
        si->nTrackPos = v.pos;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int nBar, BOOL show) {
    if (!IsWindow(hwnd))
        return FALSE;
    if (nBar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOWNA : SW_HIDE);
        return TRUE;
    }
    // SB_BOTH is accepted here but is no array index, so the two flags are set one by one.
    if (!ValidBar(nBar) && nBar != SB_BOTH)
        return FALSE;
    PlatLock lock(PlatMutex());
    WindowBars *b = BarsOf(hwnd, true);
    if (!b)
        return FALSE;
    if (nBar == SB_HORZ || nBar == SB_BOTH)
        b->shown[SB_HORZ] = show != 0;
    if (nBar == SB_VERT || nBar == SB_BOTH)
        b->shown[SB_VERT] = show != 0;
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT nBar, UINT arrows) {
    if (!IsWindow(hwnd))
        return FALSE;
    if (nBar == UINT(SB_CTL))
        return SendMessageA(hwnd, SBM_ENABLE_ARROWS, arrows, 0) ? TRUE : FALSE;
    return nBar == UINT(SB_HORZ) || nBar == UINT(SB_VERT) || nBar == UINT(SB_BOTH);
}
