// The caret: one for the user-interface thread, drawn by inverting its rectangle on the
// window's own pixels (inverting twice restores them), blinking from a window timer whose
// procedure is ours, so the window's own WM_TIMER handling never sees it.
#include <algorithm>

#include "platform/backend/desktop_link.h"
#include "platform/controls/control.h"
#include "platform/controls/control_internal.h"
#include "platform/user/window_internal.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace plat {
namespace {

constexpr UINT_PTR kBlinkTimerId = 0xF0CA;

struct CaretState {
    HWND hwnd = 0;
    int x = 0, y = 0, w = 1, h = 1;
    int hideCount = 1; // a new caret starts hidden
    int paintDepth = 0;
    bool drawn = false; // inverted on the window right now
    bool gray = false;
};

CaretState g_caret;
UINT g_blinkMs = 530;

// Inverts the caret rectangle on the window's client pixels (under PlatMutex).
void Invert(const CaretState &c) {
    Surface *surf = nullptr;
    int ox = 0, oy = 0;
    RegionData clip;
    if (!WindowDcSurface(c.hwnd, true, surf, ox, oy, clip) || !surf)
        return;
    RECT box = RgnBox(clip);
    RECT r{c.x + ox, c.y + oy, c.x + ox + c.w, c.y + oy + c.h};
    r.left = std::max(r.left, box.left);
    r.top = std::max(r.top, box.top);
    r.right = std::min(r.right, box.right);
    r.bottom = std::min(r.bottom, box.bottom);
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    // A grey caret (bitmap 1) inverts every other pixel.
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++)
            if (!c.gray || ((x + y) & 1) == 0)
                surf->Set(x, y, surf->Get(x, y) ^ 0x00FFFFFFu);
    MarkScreenDirty();
}

bool Visible(const CaretState &c) {
    return c.hwnd && c.hideCount == 0 && c.paintDepth == 0;
}

// Forgets a caret whose window has gone (its pixels went with it).
void DropIfDead() {
    if (g_caret.hwnd && !Wnd(g_caret.hwnd))
        g_caret = CaretState{};
}

void TakeOff() {
    if (g_caret.drawn) {
        Invert(g_caret);
        g_caret.drawn = false;
    }
}

void PutOn() {
    if (!g_caret.drawn && Visible(g_caret)) {
        Invert(g_caret);
        g_caret.drawn = true;
    }
}

void BlinkProc(HWND h, UINT, UINT_PTR, DWORD) {
    PlatLock lock(PlatMutex());
    DropIfDead();
    if (h != g_caret.hwnd) {
        KillTimer(h, kBlinkTimerId);
        return;
    }
    if (g_caret.drawn)
        TakeOff();
    else
        PutOn();
}

// Shows the caret at once and starts a fresh blink period (typing keeps it steady).
void RestartBlink() {
    if (!g_caret.hwnd)
        return;
    PutOn();
    SetTimer(g_caret.hwnd, kBlinkTimerId, g_blinkMs, BlinkProc);
}

} // namespace

void CaretOnBeginPaint(HWND h) {
    PlatLock lock(PlatMutex());
    DropIfDead();
    if (!h || h != g_caret.hwnd)
        return;
    TakeOff();
    g_caret.paintDepth++;
}

void CaretOnEndPaint(HWND h) {
    PlatLock lock(PlatMutex());
    DropIfDead();
    if (!h || h != g_caret.hwnd || g_caret.paintDepth == 0)
        return;
    g_caret.paintDepth--;
    PutOn();
}

} // namespace plat

using namespace plat;

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
    PlatLock lock(PlatMutex());
    if (!Wnd(hwnd))
        return FALSE;
    DropIfDead();
    if (g_caret.hwnd) {
        TakeOff();
        KillTimer(g_caret.hwnd, kBlinkTimerId);
    }
    g_caret = CaretState{};
    g_caret.hwnd = hwnd;
    g_caret.w = width > 0 ? width : 1;
    g_caret.h = height > 0 ? height : 1;
    g_caret.gray = bitmap == 1;
    return TRUE;
}

BOOL DestroyCaret() {
    PlatLock lock(PlatMutex());
    DropIfDead();
    if (!g_caret.hwnd)
        return FALSE;
    TakeOff();
    KillTimer(g_caret.hwnd, kBlinkTimerId);
    g_caret = CaretState{};
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    PlatLock lock(PlatMutex());
    DropIfDead();
    if (!g_caret.hwnd || (hwnd && hwnd != g_caret.hwnd))
        return FALSE;
    if (g_caret.hideCount == 0)
        return TRUE;
    if (--g_caret.hideCount == 0)
        RestartBlink();
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    PlatLock lock(PlatMutex());
    DropIfDead();
    if (!g_caret.hwnd || (hwnd && hwnd != g_caret.hwnd))
        return FALSE;
    g_caret.hideCount++;
    TakeOff();
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    HWND hwnd = 0;
    int w = 0, h = 0;
    {
        PlatLock lock(PlatMutex());
        DropIfDead();
        if (!g_caret.hwnd)
            return FALSE;
        hwnd = g_caret.hwnd;
        w = g_caret.w;
        h = g_caret.h;
        if (x != g_caret.x || y != g_caret.y) {
            TakeOff();
            g_caret.x = x;
            g_caret.y = y;
            if (Visible(g_caret))
                RestartBlink();
        }
    }
    // The desktop's input method puts its candidate window at the caret.
    FollowCaretWithTextInput(hwnd, x, y, w, h);
    return TRUE;
}

BOOL GetCaretPos(POINT *pt) {
    if (!pt)
        return FALSE;
    PlatLock lock(PlatMutex());
    DropIfDead();
    if (!g_caret.hwnd)
        return FALSE;
    pt->x = g_caret.x;
    pt->y = g_caret.y;
    return TRUE;
}

BOOL SetCaretBlinkTime(UINT milliseconds) {
    if (milliseconds == 0)
        return FALSE;
    PlatLock lock(PlatMutex());
    g_blinkMs = milliseconds;
    if (Visible(g_caret))
        RestartBlink();
    return TRUE;
}

UINT GetCaretBlinkTime() {
    PlatLock lock(PlatMutex());
    return g_blinkMs;
}
