// Tooltips: rectangle tools fed by relayed mouse messages, shown after the initial delay
// of the driven clock, hidden by presses and leaving; text read through the tool's slot.
#include <cstring>

#include "tests/platform/controls/control_test_util.h"

using namespace ctltest;

namespace {

class Tooltip : public ControlTest {
  protected:
    void SetUp() override {
        ControlTest::SetUp();
        tip = CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                              20, 20, parent, 0, 0, nullptr);
        ASSERT_NE(tip, 0u);
        std::strcpy(slot, "Play");
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = parent;
        ti.uId = 3;
        ti.rect = RECT{10, 10, 60, 40};
        ti.lpszText = slot;
        ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, LPARAM(&ti)));
        // The panel relays its mouse messages, as RelayToTooltip does.
        Log().hook = [this](HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT &) {
            if (h == parent && (m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN)) {
                MSG msg{h, m, wp, lp, DWORD(GetMessageTime()), {0, 0}};
                GetCursorPos(&msg.pt);
                SendMessageA(tip, TTM_RELAYEVENT, 0, LPARAM(&msg));
            }
            return false;
        };
        TestPumpUntilIdle();
    }
    HWND tip = 0;
    char slot[128] = {};
};

TEST_F(Tooltip, ShowsAfterTheInitialDelayBelowThePointerWithoutActivation) {
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    TestMouseMove(30, 20);
    TestAdvanceClock(499);
    EXPECT_FALSE(IsWindowVisible(tip));
    TestAdvanceClock(1);
    EXPECT_TRUE(IsWindowVisible(tip));
    RECT r;
    GetWindowRect(tip, &r);
    EXPECT_GT(r.top, 20);
    EXPECT_GE(r.left, 20);
    EXPECT_TRUE(GetWindowLongA(tip, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetActiveWindow(), parent);
    EXPECT_EQ(TestScreenPixel(r.left + 2, r.bottom - 2), 0xFFFFE1u); // pale yellow
    EXPECT_EQ(TestScreenPixel(r.left, r.top), 0x000000u);            // its frame
    // Black text inside.
    bool dark = false;
    for (int y = r.top + 2; y < r.bottom - 2 && !dark; y++)
        for (int x = r.left + 2; x < r.right - 2 && !dark; x++)
            dark = TestScreenPixel(x, y) == 0x000000u;
    EXPECT_TRUE(dark);
}

TEST_F(Tooltip, HidesOnPressAndOnLeavingAndStaysAwayAfterAPress) {
    TestMouseMove(30, 20);
    TestAdvanceClock(500);
    ASSERT_TRUE(IsWindowVisible(tip));
    TestMouseDown(30, 20);
    EXPECT_FALSE(IsWindowVisible(tip));
    TestMouseUp(30, 20);
    TestMouseMove(31, 21);
    TestAdvanceClock(1000);
    EXPECT_FALSE(IsWindowVisible(tip)); // not again in the same tool
    TestMouseMove(200, 200);            // out
    TestMouseMove(30, 20);              // and in again
    TestAdvanceClock(500);
    EXPECT_TRUE(IsWindowVisible(tip));
    TestMouseMove(200, 200);
    EXPECT_FALSE(IsWindowVisible(tip));
}

// The pointer leaves the tool for a place that relays nothing to the tip: another window,
// or out of the OS window. A tip that was due stays away, a shown one goes.
TEST_F(Tooltip, LeavingForAWindowThatRelaysNothingOrOutOfTheScreenHidesTheTip) {
    HWND other =
        CreateWindowExA(0, kParentClass, "other", WS_POPUP | WS_VISIBLE, 620, 0, 100, 100, 0, 0, 0, nullptr);
    ASSERT_NE(other, 0u);
    struct Case {
        const char *name;
        bool shownFirst;
        bool outOfScreen; // else into the other window
    } cases[] = {
        {"due, then into another window", false, false},
        {"due, then out of the screen", false, true},
        {"shown, then into another window", true, false},
        {"shown, then out of the screen", true, true},
    };
    for (const Case &c : cases) {
        TestMouseMove(200, 200); // out of the tool
        TestMouseMove(30, 20);
        TestAdvanceClock(c.shownFirst ? 500 : 200);
        ASSERT_EQ(IsWindowVisible(tip) != 0, c.shownFirst) << c.name;
        if (c.outOfScreen)
            plat::InputPointerLeft(-30, 20);
        else
            TestMouseMove(650, 50);
        TestAdvanceClock(600);
        EXPECT_FALSE(IsWindowVisible(tip)) << c.name;
        // Coming back into the tool shows the tip after the delay again.
        TestMouseMove(31, 21);
        TestAdvanceClock(500);
        EXPECT_TRUE(IsWindowVisible(tip)) << c.name;
    }
    DestroyWindow(other);
}

TEST_F(Tooltip, TextIsReadFromTheSlotEachTimeItShows) {
    TestMouseMove(30, 20);
    TestAdvanceClock(500);
    RECT shortTip;
    GetWindowRect(tip, &shortTip);
    SendMessageA(tip, TTM_POP, 0, 0);
    EXPECT_FALSE(IsWindowVisible(tip));
    std::strcpy(slot, "Play the page from the start");
    TestMouseMove(200, 200);
    TestMouseMove(30, 20);
    TestAdvanceClock(500);
    ASSERT_TRUE(IsWindowVisible(tip));
    RECT longTip;
    GetWindowRect(tip, &longTip);
    EXPECT_GT(longTip.right - longTip.left, shortTip.right - shortTip.left);
    // An empty text shows nothing.
    slot[0] = 0;
    TestMouseMove(200, 200);
    TestMouseMove(30, 20);
    TestAdvanceClock(600);
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(Tooltip, ActivateDelayToolRectsAndClose) {
    SendMessageA(tip, TTM_ACTIVATE, FALSE, 0);
    TestMouseMove(30, 20);
    TestAdvanceClock(1000);
    EXPECT_FALSE(IsWindowVisible(tip));
    SendMessageA(tip, TTM_ACTIVATE, TRUE, 0);
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(100, 0));
    TestMouseMove(200, 200);
    TestMouseMove(30, 20);
    TestAdvanceClock(100);
    EXPECT_TRUE(IsWindowVisible(tip));
    // Move the tool away: the pointer is no longer in it.
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = parent;
    ti.uId = 3;
    ti.rect = RECT{300, 300, 350, 350};
    SendMessageA(tip, TTM_NEWTOOLRECTA, 0, LPARAM(&ti));
    TestMouseMove(31, 20);
    EXPECT_FALSE(IsWindowVisible(tip));
    TestMouseMove(310, 310);
    TestAdvanceClock(100);
    EXPECT_TRUE(IsWindowVisible(tip));
    SendMessageA(tip, TTM_DELTOOLA, 0, LPARAM(&ti));
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
    EXPECT_FALSE(IsWindowVisible(tip));
    // Bad records are refused.
    EXPECT_FALSE(SendMessageA(tip, TTM_ADDTOOLA, 0, 0));
    TOOLINFOA tiny{};
    tiny.cbSize = 4;
    EXPECT_FALSE(SendMessageA(tip, TTM_ADDTOOLA, 0, LPARAM(&tiny)));
    SendMessageA(tip, TTM_RELAYEVENT, 0, 0);
    SendMessageA(tip, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(tip));
}

} // namespace
