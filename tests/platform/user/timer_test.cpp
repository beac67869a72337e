// Window timers and the layer's clock, on the driven clock.
#include "platform/user/clock.h"
#include "tests/platform/user/window_test_util.h"

using namespace wintest;

namespace {

// Checks window and windowless timers against a clock that moves only when a test, a wait or a
// sleep moves it, so due times can be stated to the millisecond. Most tests set timers, step the
// clock with plat::ClockAdvance and drain the queue through TakeTimers, whose ids show what fired.
// Where a handler or timer procedure must run on its own, TestAdvanceClock moves the clock and
// delivers as well. The last test stands outside the fixture and uses the real clock.
class Timers : public WindowTest {
  protected:
    // Takes every waiting message; returns the ids of the WM_TIMERs among them.
    std::vector<WPARAM> TakeTimers() {
        std::vector<WPARAM> ids;
        MSG m;
        // The loop ends because the driven clock stands still while it runs, so a timer just taken
        // is not due again.
        while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
            if (m.message == WM_TIMER)
                ids.push_back(m.wParam);
            DispatchMessageA(&m);
        }
        return ids;
    }
    using Ids = std::vector<WPARAM>;
};

TEST_F(Timers, FireWhenDueAndNotBefore) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(SetTimer(h, 1000, 500, nullptr), 1000u);
    EXPECT_EQ(SetTimer(h, 3025, 10, nullptr), 3025u);
    plat::ClockAdvance(9);
    EXPECT_EQ(TakeTimers(), Ids());
    plat::ClockAdvance(1);
    EXPECT_EQ(TakeTimers(), Ids({3025}));
    // The clock is now at 499: 3025 has been due again since 20, but 1000 is one short. Having
    // been taken at 499, 3025 is next due at 509, so the step to 500 brings 1000 alone.
    plat::ClockAdvance(489);
    EXPECT_EQ(TakeTimers(), Ids({3025}));
    plat::ClockAdvance(1);
    EXPECT_EQ(TakeTimers(), Ids({1000}));
}

TEST_F(Timers, WaitingLongGivesOneMessageNotMany) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP, 0, 0, 10, 10);
    SetTimer(h, 1, 100, nullptr);
    plat::ClockAdvance(1000); // ten intervals
    EXPECT_EQ(TakeTimers(), Ids({1}));
    plat::ClockAdvance(99); // the next one counts from when the last was taken
    EXPECT_EQ(TakeTimers(), Ids());
    plat::ClockAdvance(1);
    EXPECT_EQ(TakeTimers(), Ids({1}));
}

TEST_F(Timers, KillingInsideTheHandlerMakesAOneShot) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP, 0, 0, 10, 10);
    int fired = 0;
    TheHandler() = [&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT &) {
        if (m == WM_TIMER) {
            fired++;
            // A true result shows the timer still exists while its own message is being handled.
            EXPECT_TRUE(KillTimer(w, wp));
        }
        return false;
    };
    SetTimer(h, 3029, 1, nullptr);
    TestAdvanceClock(50);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(KillTimer(h, 3029));
    EXPECT_FALSE(KillTimer(h, 999)); // never set
}

TEST_F(Timers, SettingAgainRestartsTheInterval) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP, 0, 0, 10, 10);
    SetTimer(h, 5, 100, nullptr);
    plat::ClockAdvance(60);
    SetTimer(h, 5, 100, nullptr);
    // At 100 the first setting would have been due; the second, made at 60, moves that to 160.
    plat::ClockAdvance(40);
    EXPECT_EQ(TakeTimers(), Ids());
    plat::ClockAdvance(60);
    EXPECT_EQ(TakeTimers(), Ids({5}));
    // Ids belong to windows: the same id on another window is another timer.
    HWND h2 = Top(cls, WS_POPUP, 0, 0, 10, 10);
    // Timer 5 of the first window was taken at 160 and is next due at 260, so the message at 170
    // can only be this one's.
    SetTimer(h2, 5, 10, nullptr);
    plat::ClockAdvance(10);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.hwnd, h2);
}

TEST_F(Timers, DestroyedWindowsTimersDie) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP, 0, 0, 10, 10);
    HWND c = Child(cls, h, 0, 0, 0, 5, 5);
    SetTimer(h, 1, 10, nullptr);
    SetTimer(c, 2, 10, nullptr);
    // Destroying the parent destroys the child too, so both timers must go with this one call.
    DestroyWindow(h);
    plat::ClockAdvance(100);
    EXPECT_EQ(TakeTimers(), Ids());
    EXPECT_FALSE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(c, 2));
}

TEST_F(Timers, GetMessageMovesTheDrivenClockToThePendingTimer) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP, 0, 0, 10, 10);
    DWORD start = plat::ClockNow();
    SetTimer(h, 3123, 250, nullptr);
    SetTimer(h, 3041, 500, nullptr);
    MSG m;
    ASSERT_EQ(GetMessageA(&m, 0, 0, 0), TRUE);
    EXPECT_EQ(m.message, UINT(WM_TIMER));
    EXPECT_EQ(m.wParam, 3123u);
    EXPECT_EQ(plat::ClockNow(), start + 250);
    // Left running, 3123 would be due again at start + 500, together with 3041, and the next
    // message would not be certain.
    KillTimer(h, 3123);
    ASSERT_EQ(GetMessageA(&m, 0, 0, 0), TRUE);
    EXPECT_EQ(m.wParam, 3041u);
    EXPECT_EQ(plat::ClockNow(), start + 500);
    EXPECT_EQ(GetTickCount(), start + 500);
}

TEST_F(Timers, WindowlessTimersCallTheirProcedure) {
    // These are static because a TIMERPROC is a plain function pointer and its lambda can capture
    // nothing.
    static int calls;
    static DWORD lastTime;
    calls = 0;
    TIMERPROC proc = [](HWND hwnd, UINT msg, UINT_PTR, DWORD time) {
        EXPECT_EQ(hwnd, 0u);
        EXPECT_EQ(msg, UINT(WM_TIMER));
        calls++;
        lastTime = time;
    };
    UINT_PTR id = SetTimer(0, 0, 20, proc);
    ASSERT_NE(id, 0u);
    UINT_PTR id2 = SetTimer(0, 0, 20, proc);
    EXPECT_NE(id2, id);
    EXPECT_EQ(SetTimer(0, id, 30, proc), id); // names an existing one: re-armed
    KillTimer(0, id2);
    TestAdvanceClock(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastTime, plat::ClockNow());
    EXPECT_TRUE(KillTimer(0, id));
    EXPECT_FALSE(KillTimer(0, id));
}

TEST_F(Timers, SleepAndTickCountOnTheDrivenClock) {
    DWORD t0 = GetTickCount();
    Sleep(300);
    EXPECT_EQ(GetTickCount(), t0 + 300);
    // Busy-wait calibration spins on GetTickCount; with auto-advance it sees time pass.
    plat::ClockSetAutoAdvance(1);
    DWORD a = GetTickCount();
    DWORD b = GetTickCount();
    EXPECT_EQ(b, a + 1);
    // With auto-advance still on, the two reads below would differ by one.
    plat::ClockSetAutoAdvance(0);
    EXPECT_EQ(GetTickCount(), GetTickCount());
}

TEST(ClockReal, RealClockMovesAndSleepWaits) {
    plat::ClockSetDriven(false);
    DWORD a = plat::ClockNow();
    Sleep(5);
    // The unsigned difference stays right even if the counter wraps between the two reads.
    EXPECT_GE(plat::ClockNow() - a, 5u);
}

} // namespace
