// Break polling: long drawings, transitions and the play loop ask between steps whether a key
// asks them to stop. In play the keys are read from their current down state, so the play
// keys act while an effect draws; in the editor the message queue is read without taking
// the key, so the key still reaches the window it was meant for once the drawing has ended.
#include "edit/edit.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "playout/playout.h"

int BreakPending = 0;
int BreakKey = 27;
int EscConsumed = 0;
int SpaceTyped = 0;
int TabLatch = 0;
int PageUpLatch = 0;
int PageDownLatch = 0;

namespace {

bool IsBreakKey(WPARAM key) {
    return key == VK_ESCAPE || key == VK_PRIOR || key == VK_NEXT;
}

bool KeyDown(int key) {
    return GetAsyncKeyState(key) < 0;
}

int RaiseBreak(WPARAM key) {
    BreakKey = static_cast<int>(key);
    BreakPending = 1;
    // The canvas repeats a broken Page Up or Page Down once its paint has returned.
    if (CanvasPaintingFlag)
        CanvasPaintBroken = 1;
    return 1;
}

// Taking the quit ends a pause; the main loop below us must still see it.
void RepostQuit(const MSG &quit) {
    PostQuitMessage(static_cast<int>(quit.wParam));
}

// Space held in play: windows go on working (their messages are dispatched) until Enter goes
// on, Esc breaks or a handler raises the break.
int PlayPause() {
    MSG msg{};
    for (;;) {
        const BOOL got = GetMessageA(&msg, 0, 0, 0);
        if (got == 0) {
            RepostQuit(msg);
            return 0;
        }
        if (got < 0)
            return 0;
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN)
            return 0;
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            BreakKey = 27;
            BreakPending = 1;
            return 1;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        // A handler raised the break (the main window closing during play): it is sticky.
        if (BreakPending)
            return 1;
    }
}

// Space in the editor: wait for Enter (go on) or a break key; nothing read meanwhile is
// dispatched.
int EditPause() {
    MSG msg{};
    for (;;) {
        const BOOL got = GetMessageA(&msg, 0, 0, 0);
        if (got == 0) {
            RepostQuit(msg);
            return 0;
        }
        if (got < 0)
            return 0;
        if (msg.message != WM_KEYDOWN)
            continue;
        if (msg.wParam == VK_RETURN)
            return 0;
        if (IsBreakKey(msg.wParam))
            return RaiseBreak(msg.wParam);
    }
}

// A latched key acts once per press: its latch clears only when the key is seen up.
void ReleaseLatch(int &latch, int key) {
    if (latch && !KeyDown(key))
        latch = 0;
}

bool Pressed(int &latch, int key) {
    if (latch || !KeyDown(key))
        return false;
    latch = 1;
    return true;
}

} // namespace

int PollPlayBreak() {
    if (BreakPending)
        return 1;
    if (!EscConsumed && KeyDown(VK_ESCAPE)) {
        BreakKey = 27;
        BreakPending = 1;
        return 1;
    }
    if (KeyDown(VK_F9)) {
        if (!NavigatorRequested) {
            NavigatorRequested = 1;
            ManualAdvance = 1;
            RefreshOAControlMode();
        }
        return 0;
    }
    if (PlayActive) {
        ReleaseLatch(TabLatch, VK_TAB);
        ReleaseLatch(PageUpLatch, VK_PRIOR);
        ReleaseLatch(PageDownLatch, VK_NEXT);
        if (Pressed(TabLatch, VK_TAB)) {
            ToggleAdvanceMode();
            if (ManualAdvance && !NavigatorRequested)
                NavigatorRequested = 1;
            return 0;
        }
        // Page Up and Page Down stop the effect from the next poll on.
        if (Pressed(PageUpLatch, VK_PRIOR)) {
            BreakKey = 33;
            BreakPending = 1;
            return 0;
        }
        if (Pressed(PageDownLatch, VK_NEXT)) {
            BreakKey = 34;
            BreakPending = 1;
            return 0;
        }
    }
    if (!KeyDown(VK_SPACE)) {
        SpaceTyped = 0;
        return 0;
    }
    if (SpaceTyped)
        return 0;
    return PlayPause();
}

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
        if (!KeyDown(VK_SPACE))
            SpaceTyped = 0;
        else if (SpaceTyped)
            return 0;
        return EditPause();
    }
    // Another key waits in front and stays there until the drawing ends; a break key behind
    // it would go unseen for the whole drawing, so a break key held now breaks as well.
    if (!EscConsumed && KeyDown(VK_ESCAPE))
        return RaiseBreak(VK_ESCAPE);
    if (KeyDown(VK_PRIOR))
        return RaiseBreak(VK_PRIOR);
    if (KeyDown(VK_NEXT))
        return RaiseBreak(VK_NEXT);
    return 0;
}

int PollUserBreak() {
    return PlayActive ? PollPlayBreak() : PollEditBreak();
}
