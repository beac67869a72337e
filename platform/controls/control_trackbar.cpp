// Trackbar ("msctls_trackbar32"): a thumb on a channel with 32-bit range and position.
//
// Every change the user makes goes to the parent as WM_HSCROLL (WM_VSCROLL with
// TBS_VERT): TB_LINEUP/LINEDOWN for arrow keys, TB_PAGEUP/PAGEDOWN for a click in the
// channel or PgUp/PgDn, TB_TOP/BOTTOM for Home/End, TB_THUMBTRACK while the thumb is
// dragged and TB_THUMBPOSITION when it is let go (those two with the position in
// HIWORD(wParam) as a 16-bit word), each action closed by TB_ENDTRACK. Every repaint is
// reported too, as WM_NOTIFY with NM_CUSTOMDRAW (a bare NMHDR).
#include <algorithm>
#include <cstdint>

#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/controls/control_internal.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// Odd length, so the thumb has a true centre pixel: kThumbLen / 2 is 5, which leaves 5 pixels on
// either side of it.
constexpr int kThumbLen = 11; // along the channel
constexpr int kMargin = 8;    // from the ends of the control to the channel's ends

// One per window. pos stays inside min..max(min, max), so a range with max below min holds it at
// min. dragging and paging are not set together, because WM_LBUTTONDOWN ignores a press while
// either is on.
struct TrackState {
    int min = 0;
    int max = 100;
    int pos = 0;
    int page = 20;
    int line = 1;
    bool dragging = false;
    int grab = 0; // pointer offset from the thumb's centre while dragging
    bool paging = false;
    bool keyPending = false; // a key action waits for its key-up to end
    bool focused = false;
};

// Function-local static, so the table is built on first use. Entries appear on a window's first
// message and go at WM_NCDESTROY.
CtlTable<TrackState> &Tracks() {
    static CtlTable<TrackState> t;
    return t;
}

bool Vertical(HWND h) {
    return GetWindowLongPtrA(h, GWL_STYLE) & TBS_VERT;
}

RECT Client(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    return rc;
}

// Channel ends along the control's long side.
void ChannelSpan(HWND h, int &from, int &to) {
    RECT rc = Client(h);
    int len = Vertical(h) ? rc.bottom : rc.right;
    from = kMargin;
    // At least one pixel long even in a tiny control, because PosOf divides by this length. A
    // control 216 pixels long gives 8..208.
    to = std::max(from + 1, len - kMargin);
}

// Maps a position to a pixel by linear scaling; PosOf is the inverse. On a channel 8..208 with
// range 0..100, position 25 gives 8 + 200 * 25 / 100 = 58.
int CoordOf(HWND h, const TrackState &st, int pos) {
    int a, b;
    ChannelSpan(h, a, b);
    // An empty or inverted range would make the divisor below zero or negative, so the thumb rests
    // at the channel's start.
    if (st.max <= st.min)
        return a;
    // Widened to 64 bits before subtracting, since max - min of a full 32-bit range does not fit
    // in an int.
    return a + int(int64_t(b - a) * (int64_t(pos) - st.min) / (int64_t(st.max) - st.min));
}

int PosOf(HWND h, const TrackState &st, int coord) {
    int a, b;
    ChannelSpan(h, a, b);
    if (st.max <= st.min)
        return st.min;
    // A pointer dragged beyond the channel counts as being at its end, so the result cannot leave
    // min..max.
    coord = std::clamp(coord, a, b);
    int64_t range = int64_t(st.max) - st.min;
    // Adding half the divisor rounds to the nearest position instead of down: pixel 59 on a
    // channel 8..208 with range 0..100 gives (5100 + 100) / 200 = 26.
    return int(st.min + (int64_t(coord - a) * range + (b - a) / 2) / (b - a));
}

// Shared by painting, hit testing and TBM_GETTHUMBRECT, so what is drawn is what can be grabbed. A
// centre at 58 gives 53..64, the far edge being exclusive.
RECT ThumbRect(HWND h, const TrackState &st) {
    RECT rc = Client(h);
    int c = CoordOf(h, st, st.pos);
    if (Vertical(h))
        return RECT{rc.left + 2, c - kThumbLen / 2, rc.right - 2, c - kThumbLen / 2 + kThumbLen};
    return RECT{c - kThumbLen / 2, rc.top + 2, c - kThumbLen / 2 + kThumbLen, rc.bottom - 2};
}

RECT ChannelRect(HWND h) {
    RECT rc = Client(h);
    int a, b;
    ChannelSpan(h, a, b);
    if (Vertical(h)) {
        int cx = rc.right / 2;
        return RECT{cx - 2, a, cx + 2, b};
    }
    int cy = rc.bottom / 2;
    return RECT{a, cy - 2, b, cy + 2};
}

void Notify(HWND h, WORD code, int pos = 0) {
    HWND parent = GetParent(h);
    if (!parent)
        return;
    // WORD(pos) keeps the low 16 bits, so 70000 arrives as 4464; a parent with a larger range has
    // to ask with TBM_GETPOS. The send is synchronous and the parent may destroy h during it, so
    // callers check IsWindow before using h again.
    SendMessageA(parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, WORD(pos)), LPARAM(h));
}

void Redraw(HWND h) {
    // No background erase is requested: Paint fills the whole client area itself.
    InvalidateRect(h, nullptr, FALSE);
}

// Moves to pos (clamped); returns whether it changed.
bool MoveTo(HWND h, TrackState &st, int pos) {
    // std::clamp needs its low bound not above the high one; the inner max guarantees that for an
    // inverted range.
    pos = std::clamp(pos, st.min, std::max(st.min, st.max));
    if (pos == st.pos)
        return false;
    st.pos = pos;
    Redraw(h);
    return true;
}

// Stores both ends before clamping, so pos is fitted to the new range: 80 becomes 50 when the
// range shrinks to 0..50. The parent is not notified.
void SetRange(HWND h, TrackState &st, int mn, int mx, bool redraw) {
    st.min = mn;
    st.max = mx;
    st.pos = std::clamp(st.pos, st.min, std::max(st.min, st.max));
    if (redraw)
        Redraw(h);
}

void Paint(HWND h, TrackState &st) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc)
        return;
    DWORD style = DWORD(GetWindowLongPtrA(h, GWL_STYLE));
    bool enabled = !(style & WS_DISABLED);
    RECT rc = Client(h);
    HBRUSH br = RequestCtlColor(h, dc, WM_CTLCOLORSTATIC, kCtlFace);
    FillRect(dc, &rc, br);
    RECT ch = ChannelRect(h);
    FillSolid(dc, ch, kCtlLight);
    DrawSunkenEdge(dc, ch);
    // Ticks are drawn at the two ends of the range only, one pixel wide, along the bottom or right
    // side.
    if ((style & TBS_AUTOTICKS) && !(style & TBS_NOTICKS)) {
        for (int p : {st.min, st.max}) {
            int c = CoordOf(h, st, p);
            if (Vertical(h))
                FillSolid(dc, RECT{rc.right - 4, c, rc.right - 1, c + 1}, kCtlText);
            else
                FillSolid(dc, RECT{c, rc.bottom - 4, c + 1, rc.bottom - 1}, kCtlText);
        }
    }
    if (!(style & TBS_NOTHUMB)) {
        RECT t = ThumbRect(h, st);
        FillSolid(dc, t, kCtlFace);
        DrawRaisedEdge(dc, t);
        if (!enabled) {
            RECT in = t;
            InflateRect(&in, -3, -3);
            FillSolid(dc, in, kCtlShadow);
        }
    }
    if (st.focused)
        DrawFocusDots(dc, rc);
    EndPaint(h, &ps);
    // Sent after EndPaint, so the parent's handler runs with painting finished. Nothing touches h
    // afterwards.
    NotifyHeader(h, NM_CUSTOMDRAW);
}

void EndDrag(HWND h, TrackState &st, bool report) {
    // The flags are cleared before the capture is released: a WM_CAPTURECHANGED arriving from
    // ReleaseCapture then finds no action in progress and does not report the end twice.
    bool wasDragging = st.dragging;
    st.dragging = false;
    st.paging = false;
    if (GetCapture() == h)
        ReleaseCapture();
    if (!report)
        return;
    if (wasDragging)
        Notify(h, TB_THUMBPOSITION, st.pos);
    // The parent may have destroyed the control while handling TB_THUMBPOSITION.
    if (IsWindow(h))
        Notify(h, TB_ENDTRACK);
}

} // namespace

LRESULT CALLBACK TrackbarWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Handled before GetOrMake below, which would otherwise create the state again for a window
    // that is going away.
    if (msg == WM_NCDESTROY) {
        Tracks().Drop(h);
        return DefWindowProcA(h, msg, wp, lp);
    }
    if (!IsWindow(h))
        return 0;
    // This reference keeps the state alive to the end of the message, even if a parent's handler
    // destroys the window and its table entry is dropped meanwhile.
    std::shared_ptr<TrackState> sp = Tracks().GetOrMake(h);
    TrackState &st = *sp;
    switch (msg) {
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
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        st.focused = msg == WM_SETFOCUS;
        Redraw(h);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != h)
            SetFocus(h);
        // SetFocus runs other handlers, which may destroy the window. A second press during an
        // action is ignored too.
        if (!IsWindow(h) || st.dragging || st.paging)
            return 0;
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        RECT t = ThumbRect(h, st);
        int at = Vertical(h) ? pt.y : pt.x;
        SetCapture(h);
        if (PtInRect(&t, pt)) {
            st.dragging = true;
            // Remembers where on the thumb it was taken, so it does not jump to the pointer. With
            // the centre at 58 and a press at 61, grab is 3; moving to 71 then looks up pixel 68.
            st.grab = at - CoordOf(h, st, st.pos);
            return 0;
        }
        st.paging = true;
        // Decided before MoveTo, which shifts the thumb; the same answer must choose both the
        // direction and the code. The code is sent even when the position was already at its
        // limit.
        bool before = at < CoordOf(h, st, st.pos);
        MoveTo(h, st, before ? st.pos - st.page : st.pos + st.page);
        Notify(h, before ? TB_PAGEUP : TB_PAGEDOWN);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (st.dragging) {
            int at = Vertical(h) ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp);
            // Only a changed position is reported, so pointer moves smaller than one step stay
            // silent.
            if (MoveTo(h, st, PosOf(h, st, at - st.grab)))
                Notify(h, TB_THUMBTRACK, st.pos);
        }
        return 0;
    case WM_LBUTTONUP:
        if (st.dragging || st.paging)
            EndDrag(h, st, true);
        return 0;
    case WM_CAPTURECHANGED:
        // lp is the window gaining the capture. Losing it to another window ends the action just
        // as releasing the button does.
        if ((st.dragging || st.paging) && HWND(lp) != h)
            EndDrag(h, st, true);
        return 0;
    case WM_KEYDOWN: {
        WORD code;
        int to;
        switch (wp) {
        case VK_LEFT:
        case VK_UP:
            code = TB_LINEUP;
            to = st.pos - st.line;
            break;
        case VK_RIGHT:
        case VK_DOWN:
            code = TB_LINEDOWN;
            to = st.pos + st.line;
            break;
        case VK_PRIOR:
            code = TB_PAGEUP;
            to = st.pos - st.page;
            break;
        case VK_NEXT:
            code = TB_PAGEDOWN;
            to = st.pos + st.page;
            break;
        case VK_HOME:
            code = TB_TOP;
            to = st.min;
            break;
        case VK_END:
            code = TB_BOTTOM;
            to = st.max;
            break;
        default:
            return DefWindowProcA(h, msg, wp, lp);
        }
        MoveTo(h, st, to);
        // Auto-repeat may send many codes, but the flag makes a single TB_ENDTRACK follow, at the
        // next key-up.
        st.keyPending = true;
        Notify(h, code);
        return 0;
    }
    case WM_KEYUP:
        if (st.keyPending) {
            st.keyPending = false;
            Notify(h, TB_ENDTRACK);
            return 0;
        }
        return DefWindowProcA(h, msg, wp, lp);
    case TBM_GETPOS:
        return st.pos;
    case TBM_GETRANGEMIN:
        return st.min;
    case TBM_GETRANGEMAX:
        return st.max;
    // Set by program, so the parent hears nothing. With wParam 0 the new position shows only at
    // the next repaint.
    case TBM_SETPOS: {
        int p = std::clamp(int(lp), st.min, std::max(st.min, st.max));
        if (p != st.pos) {
            st.pos = p;
            if (wp)
                Redraw(h);
        }
        return 0;
    }
    case TBM_SETRANGE:
        // Both ends are signed 16-bit words here, so a low word of 0xFFF6 means -10. Wider ranges
        // go through TBM_SETRANGEMIN and TBM_SETRANGEMAX.
        SetRange(h, st, int16_t(LOWORD(lp)), int16_t(HIWORD(lp)), wp != 0);
        return 0;
    case TBM_SETRANGEMIN:
        SetRange(h, st, int(lp), st.max, wp != 0);
        return 0;
    case TBM_SETRANGEMAX:
        SetRange(h, st, st.min, int(lp), wp != 0);
        return 0;
    case TBM_SETPAGESIZE: {
        int old = st.page;
        // Never below 1, so a page step cannot stand still or run backwards.
        st.page = std::max(1, int(lp));
        return old;
    }
    case TBM_GETPAGESIZE:
        return st.page;
    case TBM_SETLINESIZE: {
        int old = st.line;
        st.line = std::max(1, int(lp));
        return old;
    }
    case TBM_GETLINESIZE:
        return st.line;
    case TBM_SETTICFREQ:
        return 0;
    case TBM_GETTHUMBRECT:
        if (lp)
            *reinterpret_cast<RECT *>(lp) = ThumbRect(h, st);
        return 0;
    case TBM_GETCHANNELRECT:
        if (lp)
            *reinterpret_cast<RECT *>(lp) = ChannelRect(h);
        return 0;
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace plat
