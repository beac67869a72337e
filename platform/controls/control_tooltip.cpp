// Tooltip ("tooltips_class32"): rectangle tools of other windows, fed with their mouse
// messages through TTM_RELAYEVENT.
//
// When the pointer has rested in a tool for the initial delay (500 ms of the layer's
// clock by default) the tip shows below the pointer: a small topmost popup, black text on
// pale yellow, that never takes activation or the focus. The text is read through the
// tool's pointer each time it shows, so the program may change it in place. A button
// press, leaving the tool, TTM_POP, TTM_ACTIVATE(FALSE) or the auto-pop delay hide it;
// after a press the tip stays away until the pointer enters another tool. Leaving needs
// no relayed message: the pointer is looked at when the tip is due and while it shows,
// so a move into a window that relays nothing here, or out of the OS window, hides it.
#include <algorithm>
#include <cstddef>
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

constexpr UINT_PTR kShowTimer = 0xF0D1;
constexpr UINT_PTR kPopTimer = 0xF0D2;
constexpr UINT_PTR kLeaveTimer = 0xF0D3;
constexpr UINT kLeaveCheckMs = 100;
constexpr UINT kDefaultInitial = 500;
constexpr int kPadX = 4;
constexpr int kPadY = 2;

struct Tool {
    HWND hwnd = 0;
    UINT id = 0;
    UINT flags = 0;
    RECT rect{};
    LPSTR text = nullptr;
};

struct TipState {
    std::vector<Tool> tools;
    bool active = true;
    UINT initial = kDefaultInitial;
    UINT autopop = kDefaultInitial * 10;
    UINT reshow = kDefaultInitial / 5;
    int current = -1;    // the tool the pointer is in
    int shown = -1;      // the tool whose tip shows
    int suppressed = -1; // a press hid this tool's tip
    POINT lastPt{-100000, -100000};
    HWND lastWnd = 0;
    std::string text; // what shows
};

CtlTable<TipState> &Tips() {
    static CtlTable<TipState> t;
    return t;
}

// The part of a TOOLINFOA the caller must provide.
bool ToolInfoOk(const TOOLINFOA *ti) {
    return ti && ti->cbSize >= offsetof(TOOLINFOA, lpszText) + sizeof(LPSTR);
}

int FindTool(const TipState &st, HWND hwnd, UINT id) {
    for (size_t i = 0; i < st.tools.size(); i++)
        if (st.tools[i].hwnd == hwnd && st.tools[i].id == id)
            return int(i);
    return -1;
}

// The tool at a client point of window w.
int ToolAt(const TipState &st, HWND w, POINT pt) {
    for (size_t i = 0; i < st.tools.size(); i++) {
        const Tool &t = st.tools[i];
        if (t.flags & TTF_IDISHWND) {
            if (HWND(t.id) != w)
                continue;
            RECT rc;
            GetClientRect(w, &rc);
            if (PtInRect(&rc, pt))
                return int(i);
        } else if (t.hwnd == w && PtInRect(&t.rect, pt)) {
            return int(i);
        }
    }
    return -1;
}

std::string ToolText(const Tool &t) {
    if (!t.text || t.text == LPSTR_TEXTCALLBACKA || IS_INTRESOURCE(t.text))
        return std::string();
    return std::string(t.text);
}

// The pointer is still in the tool it was last relayed in: over the same window (not
// another one, nor outside the OS window), inside the tool's rectangle.
bool PointerInCurrentTool(const TipState &st) {
    if (st.current < 0 || !st.lastWnd)
        return false;
    POINT p;
    GetCursorPos(&p);
    if (WindowFromPoint(p) != st.lastWnd)
        return false;
    ScreenToClient(st.lastWnd, &p);
    return ToolAt(st, st.lastWnd, p) == st.current;
}

void Hide(HWND h, TipState &st) {
    KillTimer(h, kShowTimer);
    KillTimer(h, kPopTimer);
    KillTimer(h, kLeaveTimer);
    if (st.shown >= 0) {
        st.shown = -1;
        ShowWindow(h, SW_HIDE);
    }
}

void Show(HWND h, TipState &st) {
    KillTimer(h, kShowTimer);
    if (!st.active || st.current < 0 || st.current >= int(st.tools.size()))
        return;
    const Tool &t = st.tools[size_t(st.current)];
    if (!IsWindowVisible(t.hwnd))
        return;
    st.text = ToolText(t);
    if (st.text.empty())
        return;
    HDC dc = GetDC(h);
    SIZE sz{0, 0};
    if (dc) {
        HGDIOBJ old = SelectObject(dc, ControlDefaultFont());
        RECT m{0, 0, 0, 0};
        DrawTextA(dc, st.text.c_str(), -1, &m, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        sz.cx = m.right - m.left;
        sz.cy = m.bottom - m.top;
        SelectObject(dc, old);
        ReleaseDC(h, dc);
    }
    int w = int(sz.cx) + 2 * kPadX + 2, hgt = int(sz.cy) + 2 * kPadY + 2;
    POINT p;
    GetCursorPos(&p);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int x = std::clamp<int>(p.x, 0, std::max(0, sw - w));
    int y = p.y + 20; // below the arrow pointer
    if (y + hgt > sh)
        y = std::max(0, int(p.y) - hgt - 2);
    st.shown = st.current;
    SetWindowPos(h, HWND_TOPMOST, x, y, w, hgt, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    InvalidateRect(h, nullptr, FALSE);
    if (st.autopop)
        SetTimer(h, kPopTimer, st.autopop, nullptr);
    SetTimer(h, kLeaveTimer, kLeaveCheckMs, nullptr);
}

void Relay(HWND h, TipState &st, const MSG *m) {
    if (!m || !st.active)
        return;
    switch (m->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        Hide(h, st);
        st.suppressed = st.current;
        return;
    case WM_MOUSEMOVE:
        break;
    default:
        return;
    }
    POINT pt{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
    int tool = ToolAt(st, m->hwnd, pt);
    bool moved = pt.x != st.lastPt.x || pt.y != st.lastPt.y || m->hwnd != st.lastWnd;
    st.lastPt = pt;
    st.lastWnd = m->hwnd;
    if (tool != st.current) {
        bool wasShowing = st.shown >= 0;
        Hide(h, st);
        st.current = tool;
        st.suppressed = -1;
        if (tool >= 0)
            SetTimer(h, kShowTimer, wasShowing ? st.reshow : st.initial, nullptr);
        return;
    }
    // Resting counts from the last move inside the tool.
    if (tool >= 0 && st.shown < 0 && st.suppressed != tool && moved)
        SetTimer(h, kShowTimer, st.initial, nullptr);
}

void Paint(HWND h, TipState &st) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc)
        return;
    RECT rc;
    GetClientRect(h, &rc);
    FillSolid(dc, rc, kCtlTipBack);
    Frame3d(dc, rc, kCtlText, kCtlText);
    HGDIOBJ old = SelectObject(dc, ControlDefaultFont());
    SetTextColor(dc, kCtlText);
    SetBkMode(dc, TRANSPARENT);
    RECT t = rc;
    InflateRect(&t, -(kPadX + 1), -(kPadY + 1));
    UINT fmt = DT_SINGLELINE | DT_LEFT | DT_TOP;
    if (GetWindowLongPtrA(h, GWL_STYLE) & TTS_NOPREFIX)
        fmt |= DT_NOPREFIX;
    DrawTextA(dc, st.text.c_str(), -1, &t, fmt);
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

} // namespace

LRESULT CALLBACK TooltipWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCDESTROY) {
        Tips().Drop(h);
        return DefWindowProcA(h, msg, wp, lp);
    }
    if (!IsWindow(h))
        return 0;
    std::shared_ptr<TipState> sp = Tips().GetOrMake(h);
    TipState &st = *sp;
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(h, st);
        return 0;
    case WM_MOUSEACTIVATE:
        return 3; // MA_NOACTIVATE: a click on the tip must not activate it
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // The pointer reached the tip itself: out of the way.
        Hide(h, st);
        return 0;
    case WM_TIMER:
        if (wp == kShowTimer) {
            if (PointerInCurrentTool(st)) {
                Show(h, st);
            } else {
                // Left without a word to this tip: the next relayed move starts over.
                Hide(h, st);
                st.current = -1;
            }
        } else if (wp == kLeaveTimer) {
            if (!PointerInCurrentTool(st)) {
                Hide(h, st);
                st.current = -1;
            }
        } else if (wp == kPopTimer) {
            Hide(h, st);
            st.suppressed = st.current;
        } else {
            return DefWindowProcA(h, msg, wp, lp);
        }
        return 0;
    case TTM_ADDTOOLA: {
        auto *ti = reinterpret_cast<const TOOLINFOA *>(lp);
        if (!ToolInfoOk(ti) || (!ti->hwnd && !(ti->uFlags & TTF_IDISHWND)))
            return FALSE;
        Tool t;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.flags = ti->uFlags;
        t.rect = ti->rect;
        t.text = ti->lpszText;
        int i = FindTool(st, t.hwnd, t.id);
        if (i >= 0)
            st.tools[size_t(i)] = t;
        else
            st.tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOLA: {
        auto *ti = reinterpret_cast<const TOOLINFOA *>(lp);
        if (!ToolInfoOk(ti))
            return 0;
        int i = FindTool(st, ti->hwnd, ti->uId);
        if (i < 0)
            return 0;
        Hide(h, st);
        st.tools.erase(st.tools.begin() + i);
        st.current = st.suppressed = -1;
        return 0;
    }
    case TTM_NEWTOOLRECTA: {
        auto *ti = reinterpret_cast<const TOOLINFOA *>(lp);
        if (!ToolInfoOk(ti))
            return 0;
        int i = FindTool(st, ti->hwnd, ti->uId);
        if (i >= 0)
            st.tools[size_t(i)].rect = ti->rect;
        return 0;
    }
    case TTM_UPDATETIPTEXTA: {
        auto *ti = reinterpret_cast<const TOOLINFOA *>(lp);
        if (!ToolInfoOk(ti))
            return 0;
        int i = FindTool(st, ti->hwnd, ti->uId);
        if (i < 0)
            return 0;
        st.tools[size_t(i)].text = ti->lpszText;
        if (st.shown == i) {
            st.text = ToolText(st.tools[size_t(i)]);
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    }
    case TTM_GETTOOLINFOA: {
        auto *ti = reinterpret_cast<TOOLINFOA *>(lp);
        if (!ToolInfoOk(ti))
            return FALSE;
        int i = FindTool(st, ti->hwnd, ti->uId);
        if (i < 0)
            return FALSE;
        const Tool &t = st.tools[size_t(i)];
        ti->uFlags = t.flags;
        ti->rect = t.rect;
        ti->lpszText = t.text;
        return TRUE;
    }
    case TTM_SETTOOLINFOA: {
        auto *ti = reinterpret_cast<const TOOLINFOA *>(lp);
        if (!ToolInfoOk(ti))
            return 0;
        int i = FindTool(st, ti->hwnd, ti->uId);
        if (i >= 0) {
            Tool &t = st.tools[size_t(i)];
            t.flags = ti->uFlags;
            t.rect = ti->rect;
            t.text = ti->lpszText;
        }
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return LRESULT(st.tools.size());
    case TTM_ACTIVATE:
        st.active = wp != 0;
        if (!st.active) {
            Hide(h, st);
            st.current = -1;
        }
        return 0;
    case TTM_SETDELAYTIME: {
        int ms = int16_t(LOWORD(lp));
        UINT v = ms < 0 ? kDefaultInitial : UINT(ms);
        switch (wp) {
        case TTDT_AUTOMATIC:
            st.initial = v;
            st.autopop = v * 10;
            st.reshow = v / 5;
            break;
        case TTDT_INITIAL:
            st.initial = v;
            break;
        case TTDT_AUTOPOP:
            st.autopop = ms < 0 ? st.initial * 10 : v;
            break;
        case TTDT_RESHOW:
            st.reshow = ms < 0 ? st.initial / 5 : v;
            break;
        default:
            break;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        switch (wp) {
        case TTDT_AUTOPOP:
            return st.autopop;
        case TTDT_RESHOW:
            return st.reshow;
        default:
            return st.initial;
        }
    case TTM_RELAYEVENT:
        Relay(h, st, reinterpret_cast<const MSG *>(lp));
        return 0;
    case TTM_POP:
        Hide(h, st);
        return 0;
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace plat
