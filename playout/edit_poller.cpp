// The edit poller: long drawings outside play ask it between steps whether a key asks them
// to stop. It reads the message queue without taking the key, so the key still reaches the
// window it was meant for once the drawing has ended.
#include "edit/edit.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "playout/playout.h"

int BreakPending = 0;
int BreakKey = 27;
int EscConsumed = 0;
int SpaceTyped = 0;

namespace {

bool IsBreakKey(WPARAM key) {
    return key == VK_ESCAPE || key == VK_PRIOR || key == VK_NEXT;
}

int RaiseBreak(WPARAM key) {
    BreakKey = static_cast<int>(key);
    BreakPending = 1;
    // The canvas repeats a broken Page Up or Page Down once its paint has returned.
    if (CanvasPaintingFlag)
        CanvasPaintBroken = 1;
    return 1;
}

// Space held: wait for Enter (go on) or a break key; nothing read meanwhile is dispatched.
int SpacePause() {
    MSG msg{};
    for (;;) {
        const BOOL got = GetMessageA(&msg, 0, 0, 0);
        if (got <= 0) {
            // The quit ends the pause; the main loop must still see it.
            if (got == 0)
                PostQuitMessage(static_cast<int>(msg.wParam));
            return 0;
        }
        if (msg.message != WM_KEYDOWN)
            continue;
        if (msg.wParam == VK_RETURN)
            return 0;
        if (IsBreakKey(msg.wParam))
            return RaiseBreak(msg.wParam);
    }
}

} // namespace

int PollEditBreak() {
    if (BreakPending)
        return 1;
    MSG msg{};
    if (!PeekMessageA(&msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE))
        return 0;
    if (msg.wParam == VK_ESCAPE && EscConsumed)
        return 0;
    if (IsBreakKey(msg.wParam))
        return RaiseBreak(msg.wParam);
    if (msg.wParam == VK_SPACE) {
        if (GetAsyncKeyState(VK_SPACE) >= 0)
            SpaceTyped = 0;
        else if (SpaceTyped)
            return 0;
        return SpacePause();
    }
    return 0;
}
