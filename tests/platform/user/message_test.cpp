// The message queue: priorities, filters, quit, sending (re-entrant and from other
// threads), translation and dispatch.
#include <atomic>
#include <thread>

#include "platform/kernel/thread.h"
#include "tests/platform/user/window_test_util.h"

using namespace wintest;

namespace {

using Lines = std::vector<std::string>;

// The tests fill the message queue of the thread that runs them with posted messages, simulated
// input, timers, paints and quit requests, then take messages out with PeekMessageA or GetMessageA
// and check their order and content. What is dispatched or sent ends in the handler assigned to
// TheHandler(), which returns whether it took the message and gives the result through its last
// parameter. Time is moved by hand with the clock calls. Two tests use a worker thread, which must
// be joined only after this thread has done its part.
class Messages : public WindowTest {
  protected:
    // Takes messages with GetMessage until the queue is idle, describing each as
    // "MESSAGE wParam".
    Lines Drain(int max) {
        // GetMessageA blocks on an empty queue, so max must not exceed the number of messages the
        // caller has arranged, unless a quit ends the loop earlier.
        Lines out;
        MSG m;
        for (int i = 0; i < max; i++) {
            BOOL r = GetMessageA(&m, 0, 0, 0);
            // The message is noted before r is tested, so a quit shows up in the list although it
            // is not dispatched.
            out.push_back(std::string(m.message == WM_QUIT ? "WM_QUIT" : MsgName(m.message)) + " " +
                          std::to_string(m.wParam));
            // GetMessageA gives 0 for WM_QUIT and -1 for an error; both end the loop.
            if (r <= 0)
                break;
            DispatchMessageA(&m);
        }
        return out;
    }
};

TEST_F(Messages, PostedComeFirstThenPaintThenTimer) {
    std::string cls = Class(HBRUSH(GetStockObject(WHITE_BRUSH)));
    HWND h = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50); // needs a paint
    SetTimer(h, 7, 10, nullptr);
    // The clock moves by exactly the timer's 10 ms, so the timer is due before anything is posted
    // and still has to come last.
    plat::ClockAdvance(10); // due now
    PostMessageA(h, WM_USER, 1, 0);
    PostMessageA(h, WM_USER, 2, 0);
    PostQuitMessage(3);
    // The limit of 10 is not reached: the quit ends the loop at the third message, after the
    // posted ones although nothing was posted behind it.
    EXPECT_EQ(Drain(10), Lines({"WM_USER 1", "WM_USER 2", "WM_QUIT 3"}));
    // Exactly two messages are left, and a third GetMessageA would block. Dispatching the paint
    // validates the window; otherwise WM_PAINT would come again in place of the timer.
    EXPECT_EQ(Drain(2), Lines({"WM_PAINT 0", "WM_TIMER 7"}));
}

TEST_F(Messages, PaintWaitsUntilNoPostedOrInputMessage) {
    std::string cls = Class(HBRUSH(GetStockObject(WHITE_BRUSH)));
    HWND h = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    PostMessageA(h, WM_USER, 0, 0);
    // The character arrives as WM_CHAR without any call to TranslateMessage.
    plat::InputChars("a");
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER));
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_CHAR));
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_PAINT));
    // WM_PAINT is not removed by taking it; only validation ends it.
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_PAINT));
    // The window's procedure validates the area during this dispatch, which is why the next peek
    // finds nothing.
    DispatchMessageA(&m);
    EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(Messages, PeekRemovesByRangeAndLooksWithoutRemoving) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // Emptying the queue first removes what showing the window caused, so the last list can hold
    // nothing but WM_USER.
    Pump();
    // Key and mouse input alternate, so each filtered loop has to pass over messages of the other
    // kind and leave them for later.
    plat::InputKey('A', true);
    plat::InputMouseMove(10, 10);
    plat::InputKey('A', false);
    plat::InputMouseButton(0, true, 10, 10);
    PostMessageA(h, WM_USER, 0, 0);
    MSG m;
    // Looking does not take.
    ASSERT_TRUE(PeekMessageA(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_EQ(m.message, UINT(WM_KEYDOWN));
    // The second look finds the same key-down, and it is still there for the removing loop below.
    ASSERT_TRUE(PeekMessageA(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    Lines keys, mouse, rest;
    while (PeekMessageA(&m, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        keys.push_back(MsgName(m.message));
    while (PeekMessageA(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
        mouse.push_back(MsgName(m.message));
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE))
        rest.push_back(MsgName(m.message));
    EXPECT_EQ(keys, Lines({"WM_KEYDOWN", "WM_KEYUP"}));
    EXPECT_EQ(mouse, Lines({"WM_MOUSEMOVE", "WM_LBUTTONDOWN"}));
    EXPECT_EQ(rest, Lines({"WM_USER"}));
    // The button goes up again so that the simulated mouse is not left with it held.
    plat::InputMouseButton(0, false, 10, 10);
    Pump();
}

TEST_F(Messages, WindowFilterTakesTheWindowAndItsChildren) {
    std::string cls = Class();
    HWND a = Top(cls, WS_POPUP, 0, 0, 100, 100);
    HWND a1 = Child(cls, a, 0, 0, 0, 10, 10);
    HWND b = Top(cls, WS_POPUP, 0, 0, 100, 100);
    // The four posts are mixed on purpose of the filter: asking for a yields 2 (its child) and 4
    // (itself) in posting order, the filter HWND(-1) then yields 3, and only the 1 for b remains.
    PostMessageA(b, WM_USER, 1, 0);
    PostMessageA(a1, WM_USER, 2, 0);
    PostMessageA(0, WM_USER, 3, 0);
    PostMessageA(a, WM_USER, 4, 0);
    MSG m;
    std::vector<WPARAM> got;
    while (PeekMessageA(&m, a, 0, 0, PM_REMOVE))
        got.push_back(m.wParam);
    EXPECT_EQ(got, (std::vector<WPARAM>{2, 4}));
    ASSERT_TRUE(PeekMessageA(&m, HWND(-1), 0, 0, PM_REMOVE)); // thread messages only
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_EQ(m.hwnd, 0u);
    EXPECT_EQ(DispatchMessageA(&m), 0); // nobody handles a thread message
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 1u);
}

TEST_F(Messages, QuitTakenOnlyWhenTheRangeAdmitsItInPeek) {
    PostQuitMessage(4);
    MSG m;
    // Neither range includes WM_QUIT, so the pending quit stays hidden from both peeks. A range of
    // 0 to 0 means no filter, and the next peek sees it.
    EXPECT_FALSE(PeekMessageA(&m, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(GetMessageA(&m, 0, WM_KEYFIRST, WM_KEYLAST), FALSE); // GetMessage always takes it
    EXPECT_EQ(m.wParam, 4u);
    // The peek above used PM_NOREMOVE and left the quit pending; GetMessageA consumed it, so it is
    // reported once.
    EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(Messages, SendMessageIsReentrant) {
    std::string cls = Class();
    HWND other = Top(cls, WS_POPUP, 0, 0, 10, 10);
    HWND h = Top(cls, WS_POPUP, 0, 0, 10, 10);
    int depth = 0, maxDepth = 0;
    // The handler calls SendMessageA while it is itself being called, so every level needs its own
    // result: an inner call must not overwrite the r of an outer one.
    TheHandler() = [&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT &r) {
        if (m == WM_USER && w == h) {
            maxDepth = std::max(maxDepth, ++depth);
            // Each level adds its own wp, echoed by the other window, to the sum of the levels
            // below. Starting with 2 gives (0 + 1) + 2 = 3, and starting with 20 gives 210.
            r = wp == 0 ? 0 : SendMessageA(h, WM_USER, wp - 1, 0) + SendMessageA(other, WM_USER + 1, wp, 0);
            depth--;
            return true;
        }
        if (m == WM_USER + 1 && w == other) {
            r = LRESULT(wp);
            return true;
        }
        return false;
    };
    EXPECT_EQ(SendMessageA(h, WM_USER, 20, 0), 20 * 21 / 2);
    // The values 20 down to 0 are all in progress at the deepest point, which makes 21 levels.
    EXPECT_EQ(maxDepth, 21);
}

TEST_F(Messages, NestedLoopInsideAProcedureDispatches) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP, 0, 0, 10, 10);
    Lines order;
    // Handling message 1 posts 2 and 3 and dispatches them before it returns, so their in and out
    // entries fall between "in 1" and "out 1". Messages 2 and 3 skip the branch, which keeps the
    // nesting at one inner loop.
    TheHandler() = [&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT &) {
        if (m != WM_USER)
            return false;
        order.push_back("in " + std::to_string(wp));
        if (wp == 1) {
            PostMessageA(w, WM_USER, 2, 0);
            PostMessageA(w, WM_USER, 3, 0);
            MSG msg;
            // PeekMessageA lets the inner loop end when the queue is empty, where GetMessageA
            // would block inside the procedure.
            while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
        }
        order.push_back("out " + std::to_string(wp));
        return true;
    };
    PostMessageA(h, WM_USER, 1, 0);
    Pump();
    EXPECT_EQ(order, Lines({"in 1", "in 2", "out 2", "in 3", "out 3", "out 1"}));
}

TEST_F(Messages, SendFromAnotherThreadWaitsForTheProcedure) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP, 0, 0, 10, 10);
    std::thread::id procThread;
    BOOL inSend = FALSE;
    // The procedure runs on the thread that owns the window, so procThread and inSend can be plain
    // variables; only result is written by the worker.
    TheHandler() = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT &r) {
        if (m != WM_USER)
            return false;
        procThread = std::this_thread::get_id();
        inSend = InSendMessage();
        r = LRESULT(wp * 2);
        return true;
    };
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] { result = SendMessageA(h, WM_USER, 21, 0); });
    // The sent message wakes the wait; the next PeekMessage handles it.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_NE(GetQueueStatus(QS_SENDMESSAGE), 0u);
    MSG m;
    // The procedure runs inside this call. A sent message is never handed to the caller, so the
    // return value is still FALSE.
    EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    // Joining before the peek would deadlock: the worker waits in SendMessageA for a procedure
    // that only this thread can run.
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(procThread, std::this_thread::get_id());
    EXPECT_TRUE(inSend);
    EXPECT_FALSE(InSendMessage());
}

TEST_F(Messages, PostFromAnotherThreadWakesGetMessage) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP, 0, 0, 10, 10);
    // The post may come before or during the wait below; GetMessageA has to return it in both
    // cases. The window is not visible, so no paint can arrive first.
    std::thread worker([h] { PostMessageA(h, WM_USER + 5, 1, 2); });
    MSG m;
    ASSERT_EQ(GetMessageA(&m, 0, 0, 0), TRUE);
    EXPECT_EQ(m.message, UINT(WM_USER + 5));
    EXPECT_EQ(m.hwnd, h);
    worker.join();
}

TEST_F(Messages, MsgWaitReturnsForHandlesInputOrTimeOut) {
    // The event is manual-reset and starts unsignalled, so a successful wait does not clear it.
    HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(ev, 0u);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    PostMessageA(0, WM_USER, 0, 0);
    // The queue is reported as the index after the last handle, here 1 because there is one
    // handle.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    SetEvent(ev);
    // The posted message has not been taken, yet the signalled event wins because its index is
    // lower.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    CloseHandle(ev);
    // A count of 1 without an array of handles is an error, not a wait on the queue alone.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_NE(GetQueueStatus(QS_POSTMESSAGE), 0u);
    // The message posted above is still waiting, so this returns instead of blocking.
    EXPECT_TRUE(WaitMessage());
}

TEST_F(Messages, MessageTimeAndPositionComeWithTheMessage) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    plat::InputMouseMove(30, 40);
    // The 25 ms between the mouse move and the post give the two different times, so m.time must
    // belong to the post.
    plat::ClockAdvance(25);
    PostMessageA(h, WM_USER, 0, 0);
    DWORD postedAt = plat::ClockNow();
    MSG m;
    // The range passes over the mouse message, but the posted one still carries the cursor
    // position left by the move.
    ASSERT_TRUE(PeekMessageA(&m, 0, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(m.time, postedAt);
    EXPECT_EQ(m.pt.x, 30);
    EXPECT_EQ(m.pt.y, 40);
    EXPECT_EQ(DWORD(GetMessageTime()), postedAt);
    // The position is packed with x in the low word and y in the high word: 40 * 65536 + 30 =
    // 2621470.
    EXPECT_EQ(GetMessagePos(), DWORD(MAKELONG(30, 40)));
}

// US layout translation, with the modifiers held as input.
TEST_F(Messages, TranslateMessageMakesCharactersLikeAUsKeyboard) {
    struct Case {
        // Pressed in this order before the key and released in reverse after it.
        std::vector<UINT> held;
        UINT key;
        UINT keyMsg;  // the key-down message that arrives
        UINT charMsg; // 0: no character
        WPARAM ch;
    };
    // Ctrl with a letter gives its place in the alphabet, so C is 3 and Z is 26. F10 arrives as a
    // system key even without Alt, while Ctrl and Alt together arrive as a plain key-down that
    // makes no character.
    const Case cases[] = {
        {{}, 'A', WM_KEYDOWN, WM_CHAR, 'a'},
        {{VK_SHIFT}, 'A', WM_KEYDOWN, WM_CHAR, 'A'},
        {{VK_LSHIFT}, 'Q', WM_KEYDOWN, WM_CHAR, 'Q'},
        {{VK_CONTROL}, 'C', WM_KEYDOWN, WM_CHAR, 3},
        {{VK_CONTROL}, 'A', WM_KEYDOWN, WM_CHAR, 1},
        {{VK_RCONTROL}, 'Z', WM_KEYDOWN, WM_CHAR, 26},
        {{VK_CONTROL}, VK_OEM_4, WM_KEYDOWN, WM_CHAR, 27},
        {{VK_CONTROL}, VK_OEM_5, WM_KEYDOWN, WM_CHAR, 28},
        {{VK_CONTROL}, VK_OEM_6, WM_KEYDOWN, WM_CHAR, 29},
        {{}, '1', WM_KEYDOWN, WM_CHAR, '1'},
        {{VK_SHIFT}, '1', WM_KEYDOWN, WM_CHAR, '!'},
        {{VK_SHIFT}, '0', WM_KEYDOWN, WM_CHAR, ')'},
        {{}, VK_OEM_MINUS, WM_KEYDOWN, WM_CHAR, '-'},
        {{VK_SHIFT}, VK_OEM_2, WM_KEYDOWN, WM_CHAR, '?'},
        {{}, VK_OEM_3, WM_KEYDOWN, WM_CHAR, '`'},
        {{}, VK_OEM_PLUS, WM_KEYDOWN, WM_CHAR, '='},
        {{}, VK_SPACE, WM_KEYDOWN, WM_CHAR, ' '},
        {{}, VK_RETURN, WM_KEYDOWN, WM_CHAR, 13},
        {{}, VK_BACK, WM_KEYDOWN, WM_CHAR, 8},
        {{}, VK_TAB, WM_KEYDOWN, WM_CHAR, 9},
        {{}, VK_ESCAPE, WM_KEYDOWN, WM_CHAR, 27},
        {{}, VK_LEFT, WM_KEYDOWN, 0, 0},
        {{}, VK_DELETE, WM_KEYDOWN, 0, 0},
        {{}, VK_F1, WM_KEYDOWN, 0, 0},
        {{}, VK_F10, WM_SYSKEYDOWN, 0, 0},
        {{VK_MENU}, 'F', WM_SYSKEYDOWN, WM_SYSCHAR, 'f'},
        {{VK_LMENU, VK_SHIFT}, 'F', WM_SYSKEYDOWN, WM_SYSCHAR, 'F'},
        {{VK_CONTROL, VK_MENU}, 'F', WM_KEYDOWN, 0, 0},
    };
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    Pump();
    // Key messages go to the window with the focus, so every case depends on this.
    ASSERT_EQ(GetFocus(), h);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key << " with " << c.held.size() << " held");
        for (UINT k : c.held)
            plat::InputKey(k, true);
        plat::InputKey(c.key, true);
        MSG m;
        UINT keyMsg = 0;
        while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
            // Key-downs of the held modifiers come first and are passed over; only the key under
            // test is translated.
            if (m.wParam == c.key || m.wParam == VK_F10) {
                keyMsg = m.message;
                EXPECT_EQ(TranslateMessage(&m), c.charMsg != 0);
                break;
            }
        }
        EXPECT_EQ(keyMsg, c.keyMsg);
        // The key has not been released yet, so a translated character must be the very next
        // message.
        bool gotChar = PeekMessageA(&m, 0, 0, 0, PM_REMOVE);
        if (c.charMsg) {
            ASSERT_TRUE(gotChar);
            EXPECT_EQ(m.message, c.charMsg);
            EXPECT_EQ(m.wParam, c.ch);
            EXPECT_EQ(m.hwnd, h);
        } else {
            // Another kind of message may be waiting here; only a character is wrong.
            EXPECT_FALSE(gotChar && (m.message == WM_CHAR || m.message == WM_SYSCHAR));
        }
        plat::InputKey(c.key, false);
        for (auto it = c.held.rbegin(); it != c.held.rend(); ++it)
            plat::InputKey(*it, false);
        // Releases are drained too, so the next case starts with an empty queue and no key held.
        while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE))
            ;
    }
}

TEST_F(Messages, CapsLockFlipsLetterCase) {
    std::string cls = Class();
    Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    Pump();
    // All keys are up again before the first message is read. Translation therefore has to use the
    // key state that belonged to the message: with Shift, the present state would give 'K' where
    // 'k' is expected.
    auto typeAndRead = [](std::vector<UINT> held) {
        for (UINT k : held)
            plat::InputKey(k, true);
        plat::InputKey('K', true);
        plat::InputKey('K', false);
        for (UINT k : held)
            plat::InputKey(k, false);
        MSG m;
        // Stays 0 if no character comes, which no expectation below matches.
        WPARAM ch = 0;
        while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            if (m.message == WM_CHAR)
                ch = m.wParam;
        }
        return ch;
    };
    // The press flips the lock and the release leaves it on; the second press further down turns
    // it off.
    plat::InputKey(VK_CAPITAL, true);
    plat::InputKey(VK_CAPITAL, false);
    EXPECT_EQ(typeAndRead({}), WPARAM('K'));
    // Shift and Caps Lock cancel each other for letters.
    EXPECT_EQ(typeAndRead({VK_SHIFT}), WPARAM('k'));
    plat::InputKey(VK_CAPITAL, true);
    plat::InputKey(VK_CAPITAL, false);
    EXPECT_EQ(typeAndRead({}), WPARAM('k'));
}

TEST_F(Messages, TranslatedCharacterComesBeforeLaterInput) {
    std::string cls = Class();
    Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    Pump();
    // Three key events are queued before any is translated, so the character for X has to go in
    // front of a key-up and a key-down that already wait.
    plat::InputKey('X', true);
    plat::InputKey('X', false);
    plat::InputKey('Y', true);
    Lines seen;
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        // The key code of a letter equals its capital, while the character is lower case; that
        // tells "X" from "x" in the list.
        seen.push_back(std::string(MsgName(m.message)) + " " + char(m.wParam));
    }
    EXPECT_EQ(seen, Lines({"WM_KEYDOWN X", "WM_CHAR x", "WM_KEYUP X", "WM_KEYDOWN Y", "WM_CHAR y"}));
    plat::InputKey('Y', false);
}

TEST_F(Messages, DispatchGoesToTheWindowAndDropsStaleOnes) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP, 0, 0, 10, 10);
    TheHandler() = [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT &r) {
        r = LRESULT(wp + 1);
        return m == WM_USER;
    };
    // This message is built by hand and never queued; the procedure's 41 + 1 comes straight back
    // through DispatchMessageA.
    MSG m{};
    m.hwnd = h;
    m.message = WM_USER;
    m.wParam = 41;
    EXPECT_EQ(DispatchMessageA(&m), 42);
    PostMessageA(h, WM_USER, 1, 0);
    DestroyWindow(h);
    // Destroying the window leaves its posted message in the queue with the old handle.
    // Dispatching it gives 0, where the handler would have given 2.
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, h);
    EXPECT_EQ(DispatchMessageA(&m), 0);
    EXPECT_EQ(DispatchMessageA(nullptr), 0);
    // A WM_TIMER carrying a procedure no timer names is not called.
    m = MSG{};
    m.message = WM_TIMER;
    // For WM_TIMER, lParam is the address of a callback; this one is not a function, so calling it
    // would crash.
    m.lParam = LPARAM(0x1234);
    EXPECT_EQ(DispatchMessageA(&m), 0);
}

TEST_F(Messages, SpySeesPostedAndGeneratedPaths) {
    std::string cls = Class(HBRUSH(GetStockObject(WHITE_BRUSH)));
    HWND h = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    SetTimer(h, 1, 5, nullptr);
    Recorder rec;
    rec.Name(h, "w");
    // Only these four messages are recorded, so others that pass through the window do not disturb
    // the list.
    rec.Only({WM_USER, WM_PAINT, WM_ERASEBKGND, WM_TIMER});
    PostMessageA(h, WM_USER, 0, 0);
    Pump();
    // No Pump follows, so the test counts on this call to bring the timer message through as well.
    TestAdvanceClock(5);
    KillTimer(h, 1);
    // The erase follows WM_PAINT because it is sent while the paint is being handled.
    EXPECT_EQ(rec.Take(), Lines({"w WM_USER posted", "w WM_PAINT generated", "w WM_ERASEBKGND sent",
                                 "w WM_TIMER generated"}));
}

} // namespace
