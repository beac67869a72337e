// Holding the pointer in a window: held inside its screen rectangle, and freed however the
// window goes away (freed on request, destroyed, hidden, another window made active).
#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Confines the pointer to a small list window owned by a main window and compares the system's
// clip rectangle with the window's or the screen's. The parameterised tests make the window go
// away in several ways, let the clock run, and expect both the rectangle and the recorded window
// to be cleared. TearDown releases the pointer before it destroys the windows, and checks the list
// first because a test may already have destroyed it.
class CursorConfine : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        main = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, 0, 0, 0, nullptr);
        SetActiveWindow(main);
        list =
            CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 100, 200, 60, 160, main, 0, 0, nullptr);
        TestPumpUntilIdle();
    }
    void TearDown() override {
        ConfineCursorToWindow(0);
        if (IsWindow(list))
            DestroyWindow(list);
        DestroyWindow(main);
        HeadlessTest::TearDown();
    }
    // The list's own rectangle: 100 + 60 = 160 and 200 + 160 = 360, with right and bottom
    // exclusive.
    bool Held() {
        RECT r{};
        GetClipCursor(&r);
        return r.left == 100 && r.top == 200 && r.right == 160 && r.bottom == 360;
    }
    // A freed pointer has the whole 1024 x 768 screen as its clip rectangle.
    bool Free() {
        RECT r{};
        GetClipCursor(&r);
        return r.left == 0 && r.top == 0 && r.right == 1024 && r.bottom == 768;
    }
    // Moves the test clock on and handles what falls due, so a hold that is checked by time
    // notices that its window has gone.
    void Watch() {
        TestAdvanceClock(200);
        TestPumpUntilIdle();
    }
    HWND main = 0, list = 0;
};

TEST_F(CursorConfine, ThePointerStaysInsideTheWindow) {
    ConfineCursorToWindow(list);
    EXPECT_TRUE(Held());
    EXPECT_EQ(ConfinedCursorWindow(), list);
    // Aims outside on both axes, right of the list and above it.
    SetCursorPos(700, 10);
    POINT p{};
    GetCursorPos(&p);
    EXPECT_GE(p.x, 100);
    EXPECT_LT(p.x, 160);
    EXPECT_GE(p.y, 200);
    EXPECT_LT(p.y, 360);
    // Staying put keeps it held.
    Watch();
    EXPECT_TRUE(Held());
}

struct GoneCase {
    const char *name;
    // Receives both windows, though a case may ignore them.
    void (*leave)(HWND main, HWND list);
};

class CursorConfineGone : public CursorConfine, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(CursorConfineGone, ThePointerIsFreed) {
    ConfineCursorToWindow(list);
    ASSERT_TRUE(Held());
    GetParam().leave(main, list);
    Watch();
    EXPECT_TRUE(Free());
    EXPECT_EQ(ConfinedCursorWindow(), 0u);
}

const GoneCase kGoneCases[] = {
    {"Released", [](HWND, HWND) { ConfineCursorToWindow(0); }},
    {"Destroyed", [](HWND, HWND list) { DestroyWindow(list); }},
    {"Hidden", [](HWND, HWND list) { ShowWindow(list, SW_HIDE); }},
    {"AnotherWindowActive",
     [](HWND, HWND) {
         HWND other =
             CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 300, 300, 50, 50, 0, 0, 0, nullptr);
         SetActiveWindow(other);
     }},
};

INSTANTIATE_TEST_SUITE_P(Ways, CursorConfineGone, ::testing::ValuesIn(kGoneCases),
                         [](const ::testing::TestParamInfo<GoneCase> &info) { return info.param.name; });

TEST_F(CursorConfine, AWindowThatIsNoneFreesThePointer) {
    ConfineCursorToWindow(list);
    // A number that names no window frees the earlier hold at once; no clock step is needed.
    ConfineCursorToWindow(static_cast<HWND>(0x7777));
    EXPECT_TRUE(Free());
}

} // namespace
