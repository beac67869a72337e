// The live control panel: Tab, Enter and Esc key-downs relayed to the display window during
// play, everything else ignored; its hidden page position and tooltip.
#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/control.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "tests/platform/headless_fixture.h"

namespace {

struct Relayed {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
// What the fake display window received. It outlives a test, so SetUp clears it, and the loop over
// the key cases clears it before each message.
std::vector<Relayed> DisplayGot;

LRESULT CALLBACK FakeDisplayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Key-ups and characters are recorded too, so that a message relayed in the wrong form shows
    // up instead of passing unseen.
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR)
        DisplayGot.push_back(Relayed{message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

class OAControl : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = FakeDisplayProc;
        wc.lpszClassName = "FakeDisplay";
        RegisterClassA(&wc);
        RegisterOAControlWnd(0);
        main_ = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        panel_ = CreateOAControlWnd(0, main_);
        ASSERT_NE(panel_, HWND(0));
        display_ =
            CreateWindowExA(0, "FakeDisplay", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
        DisplayGot.clear();
        // DisplayWindowHandle is saved here but not set: a test points it at display_ to stand for
        // play, and TearDown puts the old value back so that the test's window does not stay in
        // it.
        savedDisplay_ = DisplayWindowHandle;
    }
    void TearDown() override {
        DisplayWindowHandle = savedDisplay_;
        HeadlessTest::TearDown();
    }
    HWND main_ = 0, panel_ = 0, display_ = 0;
    HWND savedDisplay_ = 0;
};

TEST_F(OAControl, IsAHiddenChildWithAHiddenPageScrollBarAndATooltip) {
    EXPECT_EQ(GetParent(panel_), main_);
    EXPECT_FALSE(IsWindowVisible(panel_));
    RECT r{};
    GetWindowRect(panel_, &r);
    EXPECT_EQ(r.right - r.left, 286);
    EXPECT_EQ(r.bottom - r.top, 649);
    const HWND scroll = GetDlgItem(panel_, 1);
    ASSERT_NE(scroll, HWND(0));
    EXPECT_FALSE(IsWindowVisible(scroll));
    RECT s{};
    GetWindowRect(scroll, &s);
    // Window rectangles are in screen coordinates, so the panel's corner is subtracted to get the
    // bar's place inside the panel.
    EXPECT_EQ(s.left - r.left, 21);
    EXPECT_EQ(s.top - r.top, 192);
    EXPECT_EQ(s.right - s.left, 244);
    EXPECT_EQ(s.bottom - s.top, 18);
    // The page position: the play range, then the page asked for (index + 1).
    SetOAControlPageRange(3, 9);
    int from = 0, to = 0;
    GetScrollRange(scroll, SB_CTL, &from, &to);
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 9);
    // Setting the range also moves the position to its low end, 3.
    EXPECT_EQ(GetScrollPos(scroll, SB_CTL), 3);
    // The argument is a zero-based page index, so 6 shows as page 7 in the range 3..9.
    SetOAControlPage(6);
    EXPECT_EQ(GetScrollPos(scroll, SB_CTL), 7);
    RefreshOAControlMode(); // changes nothing
    EXPECT_EQ(GetScrollPos(scroll, SB_CTL), 7);
}

struct KeyCase {
    UINT message;
    WPARAM key;
    bool relayed;
};

TEST_F(OAControl, RelaysOnlyTheThreePlayKeyDownsDuringPlay) {
    // Enter is tried as a key-down, a key-up and a character, since just the first form is to be
    // relayed.
    const KeyCase cases[] = {
        {WM_KEYDOWN, VK_TAB, true},   {WM_KEYDOWN, VK_RETURN, true}, {WM_KEYDOWN, VK_ESCAPE, true},
        {WM_KEYDOWN, 'A', false},     {WM_KEYDOWN, VK_SPACE, false}, {WM_KEYDOWN, VK_NEXT, false},
        {WM_KEYUP, VK_RETURN, false}, {WM_CHAR, 13, false},          {WM_CHAR, 'a', false},
    };
    DisplayWindowHandle = display_;
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.message << " " << c.key);
        DisplayGot.clear();
        // A non-zero lParam goes in, so the zero expected at the display shows that the panel does
        // not copy this one.
        SendMessageA(panel_, c.message, c.key, 0x001C0001);
        if (c.relayed) {
            ASSERT_EQ(DisplayGot.size(), 1u);
            EXPECT_EQ(DisplayGot[0].msg, UINT(WM_KEYDOWN));
            EXPECT_EQ(DisplayGot[0].wp, c.key);
            EXPECT_EQ(DisplayGot[0].lp, 0) << "no further data";
        } else {
            EXPECT_TRUE(DisplayGot.empty());
        }
    }
    // Not playing: nothing to pass on to.
    DisplayWindowHandle = 0;
    DisplayGot.clear();
    // The display window still exists here, so an empty record shows that the panel goes by
    // DisplayWindowHandle and not by the window.
    SendMessageA(panel_, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(DisplayGot.empty());
}

// A key typed while the panel has the focus reaches it as any window's key: Enter goes on.
TEST_F(OAControl, EnterTypedOnTheFocusedPanelReachesTheDisplay) {
    DisplayWindowHandle = display_;
    SetFocus(panel_);
    TestKey(VK_RETURN);
    TestKey('Q');
    // A typed key may bring a key-up and a character as well as its key-down, so the record is
    // narrowed to key-downs before comparing. 'Q' must leave no trace there.
    std::vector<WPARAM> downs;
    for (const Relayed &r : DisplayGot)
        if (r.msg == WM_KEYDOWN)
            downs.push_back(r.wp);
    EXPECT_EQ(downs, (std::vector<WPARAM>{VK_RETURN}));
}

} // namespace
