// Holding the pointer inside a window (the drop lists, the group picker, the galleries, the
// edit popup) while it waits for a choice. The window that asked frees it when it closes;
// besides, a watch frees it as soon as the window is gone or hidden or another window is
// made active (a task switch, a window taking the screen, the program losing the
// activation), so the pointer is never left held.
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"

namespace {

constexpr UINT kConfineWatchMs = 50;

HWND Confined = 0;
HWND ActiveAtConfine = 0;
UINT_PTR WatchTimer = 0;

void StopWatch() {
    if (WatchTimer)
        KillTimer(0, WatchTimer);
    WatchTimer = 0;
}

void Release() {
    Confined = 0;
    ActiveAtConfine = 0;
    StopWatch();
    ClipCursor(nullptr);
}

// The active window may be the one active when the pointer was held, the held window itself
// or a window it belongs to; any other means the user went elsewhere.
bool ActivationKept() {
    const HWND active = GetActiveWindow();
    if (active == ActiveAtConfine)
        return true;
    for (HWND w = Confined; w; w = GetParent(w))
        if (w == active)
            return true;
    return false;
}

void CALLBACK WatchConfinement(HWND, UINT, UINT_PTR, DWORD) {
    if (!Confined) {
        StopWatch();
        return;
    }
    if (!IsWindow(Confined) || !IsWindowVisible(Confined) || !ActivationKept())
        Release();
}

} // namespace

void ConfineCursorToWindow(HWND window) {
    RECT r{};
    if (!window || !IsWindow(window) || !GetWindowRect(window, &r)) {
        Release();
        return;
    }
    Confined = window;
    ActiveAtConfine = GetActiveWindow();
    ClipCursor(&r);
    if (!WatchTimer)
        WatchTimer = SetTimer(0, 0, kConfineWatchMs, WatchConfinement);
}

HWND ConfinedCursorWindow() {
    return Confined;
}
