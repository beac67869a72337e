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

// The play keys as they stand at the start of one play poll, read together.
struct PlayKeys {
    static constexpr int kKeys[6] = {VK_ESCAPE, VK_F9, VK_TAB, VK_PRIOR, VK_NEXT, VK_SPACE};
    SHORT state[6] = {};
    PlayKeys() { GetAsyncKeyStates(kKeys, 6, state); }
    bool Down(int key) const {
        for (int i = 0; i < 6; i++)
            if (kKeys[i] == key)
                return state[i] < 0;
        return KeyDown(key);
    }
};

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
void ReleaseLatch(const PlayKeys &keys, int &latch, int key) {
    if (latch && !keys.Down(key))
        latch = 0;
}

bool Pressed(const PlayKeys &keys, int &latch, int key) {
    if (latch || !keys.Down(key))
        return false;
    latch = 1;
    return true;
}

} // namespace

int PollPlayBreak() {
    if (BreakPending)
        return 1;
    const PlayKeys keys;
    if (!EscConsumed && keys.Down(VK_ESCAPE)) {
        BreakKey = 27;
        BreakPending = 1;
        return 1;
    }
    if (keys.Down(VK_F9)) {
        if (!NavigatorRequested) {
            NavigatorRequested = 1;
            ManualAdvance = 1;
            RefreshOAControlMode();
        }
        return 0;
    }
    if (PlayActive) {
        ReleaseLatch(keys, TabLatch, VK_TAB);
        ReleaseLatch(keys, PageUpLatch, VK_PRIOR);
        ReleaseLatch(keys, PageDownLatch, VK_NEXT);
        if (Pressed(keys, TabLatch, VK_TAB)) {
            ToggleAdvanceMode();
            if (ManualAdvance && !NavigatorRequested)
                NavigatorRequested = 1;
            return 0;
        }
        // Page Up and Page Down stop the effect from the next poll on.
        if (Pressed(keys, PageUpLatch, VK_PRIOR)) {
            BreakKey = 33;
            BreakPending = 1;
            return 0;
        }
        if (Pressed(keys, PageDownLatch, VK_NEXT)) {
            BreakKey = 34;
            BreakPending = 1;
            return 0;
        }
    }
    if (!keys.Down(VK_SPACE)) {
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
