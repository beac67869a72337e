// The play display: play resolution as a table (settings x mode table -> width, window,
// written-back place, failure texts, nothing made on failure, navigator), the mode-switch
// and full-screen log, the backdrop's relay, the cursor counter, the input method and the
// input flush.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/document/page_store.h"
#include "core/shell/display_mode.h"
#include "core/shell/folders.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/display.h"
#include "platform/user/imm.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "platform/user/window_state.h"
#include "playout/play_display.h"
#include "playout/playout.h"
#include "render/surfaces.h"
#include "tests/case_names.h"

namespace {

struct Mode {
    // An empty initialiser gives zeros, which the failing rows of the table use because their mode
    // is not looked at.
    int width, height, bits;
};

// What the display window's stand-in procedure saw.
struct SeenMsg {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
struct DisplaySeen {
    // Counts WM_CREATE, which shows whether a display window was ever started, even one that is
    // gone again.
    int creates = 0;
    std::vector<SeenMsg> messages;
};
// Global because a window procedure has no other way to reach the test. Start resets it for each
// test.
DisplaySeen Seen;

LRESULT CALLBACK RecordingDisplayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE)
        Seen.creates++;
    // Only these messages are kept, so moves, paints and the right button's release do not disturb
    // the counts. Each message still goes on to DefWindowProcA, which lets creation succeed.
    if (message == WM_KEYDOWN || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
        message == WM_RBUTTONDOWN)
        Seen.messages.push_back(SeenMsg{message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterPlayClass(const char *name, WNDPROC proc) {
    // Registering a name already in use fails, so the old class is removed first. This lets a test
    // replace the procedure that Start registered, as long as no window of the class exists.
    UnregisterClassA(name, 0);
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = proc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

// The cursor's show counter, read without changing it.
int CursorCounter() {
    // Each call returns the counter after its own change. From 0 the first call makes it 1 and the
    // second returns 0, the value it had before.
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

class PlayDisplayTest : public ::testing::Test {
  protected:
    // Kept apart from SetUp because each test chooses its screen mode and mode table. It must run
    // before anything that uses windows or the display.
    void Start(Mode start, std::vector<plat::DisplayModeSetting> modes = {}) {
        TestOptions opt;
        opt.mode = {start.width, start.height, start.bits};
        opt.modes = std::move(modes);
        TestStartHeadless(opt);
        // Tells TearDown that the platform is running, so that it is stopped only when a test
        // really started it.
        started_ = true;
        TestResetDialogHooks();
        // The modes are zeroed before CheckStartDisplayMode, so nothing remembered from an earlier
        // test can pass for the current start mode.
        std::memset(&StartDisplayMode, 0, sizeof StartDisplayMode);
        std::memset(&EditDisplayMode, 0, sizeof EditDisplayMode);
        std::memset(&PlayDisplayMode, 0, sizeof PlayDisplayMode);
        std::memset(&WidestDisplayMode, 0, sizeof WidestDisplayMode);
        DisplayModeChosen = 0;
        DisplayDepth = {32, 4};
        DetectWindowsNT();
        ASSERT_NE(CheckStartDisplayMode(), 0);
        RegisterPlayClass("DisplayWindow", RecordingDisplayProc);
        RegisterPlayClass("DisplayBackgrndWindow", DisplayBackgrndWindowProc);
        RegisterPlayClass("DisplayNavigatorWindow", DisplayNavigatorWindowProc);
        Seen = DisplaySeen{};
        // A known page size to begin with: a refused play must leave it alone, and a successful
        // one replaces it.
        PageSize = SIZE{640, 480};
        parent_ = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
    }
    // Opening the display writes the settled width and place back into these global settings, so
    // they are saved here and restored in TearDown.
    void SetUp() override { saved_ = PlayResolutionSettings; }
    void TearDown() override {
        PlayResolutionSettings = saved_;
        PageSize = SIZE{640, 480};
        FreeOffscreenDCs();
        // The handles are global and would otherwise point to windows of a stopped platform in the
        // next test.
        DisplayWindowHandle = 0;
        DisplayBackgrndWindowHandle = 0;
        DisplayNavigatorWindowHandle = 0;
        if (started_) {
            TestResetDialogHooks();
            TestStop();
        }
    }
    // An x of -1 asks for a centred window, so the place is stored signed; width and height are
    // unsigned.
    static void Settings(int screenWidth, int x, int y, int width, int height, int backdrop) {
        DocFileHeader &s = PlayResolutionSettings;
        s.playScreenWidth = static_cast<uint16_t>(screenWidth);
        s.playWindowX = static_cast<int16_t>(x);
        s.playWindowY = static_cast<int16_t>(y);
        s.width = static_cast<uint16_t>(width);
        s.height = static_cast<uint16_t>(height);
        s.playBackgroundWindow = static_cast<uint16_t>(backdrop);
    }
    static Mode Current() { return {DisplayCurrentWidth(), DisplayCurrentHeight(), plat::DisplayBpp()}; }

    DocFileHeader saved_{};
    HWND parent_ = 0;
    bool started_ = false;
};

// Right and bottom are exclusive, so a window at 80 with a width of 640 has its right edge at 720.
// A failed ASSERT leaves only this helper, not the calling test.
void ExpectRect(HWND window, RECT want) {
    RECT r{};
    ASSERT_TRUE(GetWindowRect(window, &r));
    EXPECT_EQ(r.left, want.left);
    EXPECT_EQ(r.top, want.top);
    EXPECT_EQ(r.right, want.right);
    EXPECT_EQ(r.bottom, want.bottom);
}

// Has no mode wider than 1024, so a setting of 1600 must fall back.
const std::vector<plat::DisplayModeSetting> kUpTo1024 = {{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}};
// Lacks a 640 mode, so a play asking for that width has nothing to switch to.
const std::vector<plat::DisplayModeSetting> kNo640 = {{1024, 768, 32}, {1280, 1024, 32}};

const char kNoResolution[] = "CheckAndSetSuitablePlayResolution() failed!";

struct ResolutionCase {
    const char *name;
    std::vector<plat::DisplayModeSetting> modes; // empty: the standard table
    int screenWidth, x, y, width, height, backdrop;
    // Expected: the failure text (null: the display opens), the width settled, the screen
    // mode and the window's place written back.
    const char *failure;
    // The width expected in the settings afterwards, which may differ from the one asked for: 1000
    // is not listed and becomes 640.
    int settledWidth;
    Mode mode;
    int placeX, placeY;
};

// Centring ignores the given y: a 640x480 window on 1024x768 goes to (1024 - 640) / 2 = 192 and
// (768 - 480) / 2 = 144. A window as large as its mode lands at 0, 0. After the fallback from 1600
// to 1024, a window 1280 wide no longer fits and is refused.
const ResolutionCase kResolutionCases[] = {
    {"ZeroPlaysAtTheCurrentWidth", {}, 0, -1, 7, 640, 480, 0, nullptr, 1024, {1024, 768, 32}, 192, 144},
    {"CentredOn800", {}, 800, -1, 99, 640, 480, 1, nullptr, 800, {800, 600, 32}, 80, 60},
    {"PlacedWindowStays", {}, 1024, 100, 50, 800, 600, 0, nullptr, 1024, {1024, 768, 32}, 100, 50},
    {"WidestOfTheTable", {}, 1600, -1, 0, 1600, 1200, 1, nullptr, 1600, {1600, 1200, 32}, 0, 0},
    {"UnlistedWidthPlaysAt640", {}, 1000, 0, 0, 640, 480, 0, nullptr, 640, {640, 480, 32}, 0, 0},
    {"1600FallsBackTo1024", kUpTo1024, 1600, -1, 0, 1024, 768, 0, nullptr, 1024, {1024, 768, 32}, 0, 0},
    {"1600WithAWiderWindowFails", kUpTo1024, 1600, -1, 0, 1280, 1024, 0, kNoResolution, 0, {}, 0, 0},
    {"WindowOfNoWidthFails", {}, 800, -1, 0, 0, 480, 0, kNoResolution, 0, {}, 0, 0},
    {"WindowOfNoHeightFails", {}, 800, -1, 0, 640, 0, 0, kNoResolution, 0, {}, 0, 0},
    {"WindowTallerThanItsModeFails", {}, 800, -1, 0, 800, 700, 0, kNoResolution, 0, {}, 0, 0},
    {"WindowBeyondTheWidestModeFails", {}, 0, -1, 0, 2000, 480, 0, kNoResolution, 0, {}, 0, 0},
    {"NoModeOfTheWidthFails", kNo640, 640, -1, 0, 640, 480, 1, "Need 640x480 TrueColor mode.", 0, {}, 0, 0},
};

class PlayResolution : public PlayDisplayTest, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(PlayResolution, SettlesTheModeAndOpensTheWindowsOrRefusesWithNothingMade) {
    const ResolutionCase &c = GetParam();
    Start({1024, 768, 32}, c.modes);
    Settings(c.screenWidth, c.x, c.y, c.width, c.height, c.backdrop);
    // Taken before opening, because hiding the cursor is judged by the change of the counter and
    // not by its value.
    const int cursor = CursorCounter();
    // Queued ahead so that a failure message is answered at once. The successful rows check that
    // no box appeared.
    TestQueueMessageBoxAnswer(IDOK);
    const HWND display = OpenPlayDisplay(parent_);
    if (c.failure) {
        EXPECT_EQ(display, HWND(0));
        EXPECT_EQ(TestMessageBoxCount(), 1);
        EXPECT_EQ(TestLastMessageBox().text, c.failure);
        EXPECT_EQ(TestLastMessageBox().caption, "Display mode change failed!");
        EXPECT_EQ(TestLastMessageBox().owner, parent_);
        // No WM_CREATE at all: the refusal comes before the display window is made, not after
        // making and destroying it.
        EXPECT_EQ(Seen.creates, 0);
        EXPECT_EQ(DisplayWindowHandle, HWND(0));
        EXPECT_EQ(DisplayBackgrndWindowHandle, HWND(0));
        EXPECT_EQ(DisplayNavigatorWindowHandle, HWND(0));
        // The screen must still be in the mode Start gave it, and the page size must be the old
        // one.
        EXPECT_EQ(Current().width, 1024);
        EXPECT_EQ(Current().height, 768);
        EXPECT_FALSE(DisplayFullScreen());
        EXPECT_EQ(PageSize.cx, 640);
        EXPECT_EQ(PageSize.cy, 480);
        EXPECT_EQ(CursorCounter(), cursor);
        return;
    }
    ASSERT_NE(display, HWND(0));
    EXPECT_EQ(TestMessageBoxCount(), 0);
    EXPECT_EQ(display, DisplayWindowHandle);
    EXPECT_EQ(Seen.creates, 1);
    const DocFileHeader &s = PlayResolutionSettings;
    EXPECT_EQ(s.playScreenWidth, c.settledWidth);
    EXPECT_EQ(s.playWindowX, c.placeX);
    EXPECT_EQ(s.playWindowY, c.placeY);
    EXPECT_EQ(Current().width, c.mode.width);
    EXPECT_EQ(Current().height, c.mode.height);
    EXPECT_TRUE(DisplayFullScreen());
    EXPECT_TRUE(TestOsWindow().fullScreen);
    // The play window's size becomes the page size, which the surfaces checked below must match.
    EXPECT_EQ(PageSize.cx, c.width);
    EXPECT_EQ(PageSize.cy, c.height);
    // One step lower than before: the cursor was hidden exactly once.
    EXPECT_EQ(CursorCounter(), cursor - 1);
    ExpectRect(display, {c.placeX, c.placeY, c.placeX + c.width, c.placeY + c.height});
    EXPECT_TRUE(IsWindowVisible(display));
    // The navigator waits hidden near the bottom-left of the screen mode.
    ASSERT_NE(DisplayNavigatorWindowHandle, HWND(0));
    // On a 768-line screen the navigator spans 30 to 318 across and 718 to 750 down.
    ExpectRect(DisplayNavigatorWindowHandle, {30, c.mode.height - 50, 30 + 288, c.mode.height - 50 + 32});
    EXPECT_FALSE(IsWindowVisible(DisplayNavigatorWindowHandle));
    // The backdrop exists only when the settings ask for it, and then it covers the whole screen
    // mode and not just the play window.
    if (c.backdrop) {
        ASSERT_NE(DisplayBackgrndWindowHandle, HWND(0));
        ExpectRect(DisplayBackgrndWindowHandle, {0, 0, c.mode.width, c.mode.height});
        EXPECT_TRUE(IsWindowVisible(DisplayBackgrndWindowHandle));
    } else {
        EXPECT_EQ(DisplayBackgrndWindowHandle, HWND(0));
    }
    // A page larger than the surfaces had: they are made again at the play size.
    if (c.width > 640 || c.height > 480) {
        // Reads the real size from the bitmap. The width may be larger than asked for, but the
        // height must match.
        BITMAP bm{};
        ASSERT_TRUE(GetObjectA(CompositionSurface.bitmap, sizeof bm, &bm));
        EXPECT_GE(bm.bmWidth, c.width);
        EXPECT_EQ(bm.bmHeight, c.height);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PlayResolution, ::testing::ValuesIn(kResolutionCases),
                         [](const ::testing::TestParamInfo<ResolutionCase> &info) {
                             return CaseName(info.param.name);
                         });

// One switch and full screen on the way in, full screen off and one switch back on the way
// out; a second play in the mode already set does not switch or pause.
TEST_F(PlayDisplayTest, OneSwitchInOneRestoreOutAndNoPauseWhenTheModeIsSet) {
    Start({1024, 768, 32});
    Settings(800, -1, 0, 640, 480, 0);
    // Recording starts before the display opens, so the log holds the way in as well as the way
    // out.
    TestRecordDisplay(true);
    DWORD before = GetTickCount();
    ASSERT_NE(OpenPlayDisplay(parent_), HWND(0));
    EXPECT_GE(GetTickCount() - before, 300u) << "the display settles after a switch";
    // The display window is destroyed by the test itself; ClosePlayDisplayWindows then takes care
    // of the navigator.
    DestroyWindow(DisplayWindowHandle);
    DisplayWindowHandle = 0;
    ClosePlayDisplayWindows();
    EXPECT_EQ(DisplayNavigatorWindowHandle, HWND(0));
    // The result is 2 here, where the mode has to be switched back, and 1 in the rounds below,
    // where it stays as it is.
    EXPECT_EQ(RestorePlayDisplay(), 2);
    std::vector<DisplayLogEntry> log = TestTakeDisplayLog();
    // The order matters: the mode is set before full screen goes on, and full screen goes off
    // before the old mode returns.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_FALSE(log[0].fullScreenSwitch);
    EXPECT_EQ(log[0].width, 800);
    EXPECT_EQ(log[0].height, 600);
    EXPECT_TRUE(log[1].fullScreenSwitch);
    EXPECT_TRUE(log[1].fullScreen);
    EXPECT_TRUE(log[2].fullScreenSwitch);
    EXPECT_FALSE(log[2].fullScreen);
    EXPECT_FALSE(log[3].fullScreenSwitch);
    EXPECT_EQ(log[3].width, 1024);
    EXPECT_EQ(log[3].height, 768);
    EXPECT_FALSE(TestOsWindow().fullScreen);

    // Playing at the edit width: the first time the mode is set once, then it is in place.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        Settings(1024, -1, 0, 640, 480, 0);
        before = GetTickCount();
        ASSERT_NE(OpenPlayDisplay(parent_), HWND(0));
        const DWORD paused = GetTickCount() - before;
        // The pause follows a mode switch only. Round 0 still sets the mode once; round 1 finds it
        // in place and must open in under 300 ms.
        if (round == 0)
            EXPECT_GE(paused, 300u);
        else
            EXPECT_LT(paused, 300u);
        DestroyWindow(DisplayWindowHandle);
        DisplayWindowHandle = 0;
        ClosePlayDisplayWindows();
        EXPECT_EQ(RestorePlayDisplay(), 1);
    }
    log = TestTakeDisplayLog();
    // Taking the log above emptied it, so these entries belong to the two rounds alone. Entry 0 is
    // the mode set, which is why the loop starts at 1.
    ASSERT_EQ(log.size(), 5u); // one mode set, then full screen on and off twice
    EXPECT_FALSE(log[0].fullScreenSwitch);
    for (size_t i = 1; i < log.size(); i++)
        EXPECT_TRUE(log[i].fullScreenSwitch) << i;
}

// A display window that refuses to open leaves nothing of play behind.
LRESULT CALLBACK RefusingDisplayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Returning -1 from WM_CREATE makes CreateWindowExA destroy the window and return null.
    if (message == WM_CREATE)
        return -1;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(PlayDisplayTest, ADisplayWindowThatFailsToOpenUndoesTheDisplay) {
    Start({1024, 768, 32});
    // Must come after Start, which registers the recording procedure under the same name.
    RegisterPlayClass("DisplayWindow", RefusingDisplayProc);
    Settings(800, -1, 0, 640, 480, 1);
    const int cursor = CursorCounter();
    // The failure comes late, when the settings have already asked for an 800 mode and a backdrop.
    // The checks below expect the mode, full screen, page size and cursor as they were before.
    EXPECT_EQ(OpenPlayDisplay(parent_), HWND(0));
    EXPECT_EQ(DisplayWindowHandle, HWND(0));
    EXPECT_EQ(DisplayBackgrndWindowHandle, HWND(0));
    EXPECT_EQ(DisplayNavigatorWindowHandle, HWND(0));
    EXPECT_EQ(Current().width, 1024);
    EXPECT_FALSE(DisplayFullScreen());
    EXPECT_EQ(PageSize.cx, 640);
    EXPECT_EQ(CursorCounter(), cursor);
}

TEST_F(PlayDisplayTest, TheBackdropPassesClicksAndKeysToTheDisplayWindowAndClosesItself) {
    Start({1024, 768, 32});
    Settings(1024, -1, 0, 640, 480, 1);
    ASSERT_NE(OpenPlayDisplay(parent_), HWND(0));
    const HWND backdrop = DisplayBackgrndWindowHandle;
    ASSERT_NE(backdrop, HWND(0));
    // The backdrop's paint and erase must have run before the screen pixels are read.
    TestPumpUntilIdle();
    // The backdrop is black over the whole screen (the page part painted, the rest erased).
    EXPECT_EQ(TestScreenPixel(5, 5), 0u);
    // The play window covers 192 to 832 across and 144 to 624 down, so this point and (5, 5) both
    // lie on the backdrop.
    EXPECT_EQ(TestScreenPixel(1000, 700), 0u);
    Seen.messages.clear();
    // A click gives a press and a release, and both are relayed. The right button's release is not
    // among the recorded kinds, so the right button adds one entry.
    TestClick(5, 5);
    TestMouseDown(1000, 5, 1);
    TestMouseUp(1000, 5, 1);
    // Sent with a non-zero lParam on purpose: it must arrive as 0, while the key code in wParam is
    // passed on.
    SendMessageA(backdrop, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    ASSERT_EQ(Seen.messages.size(), 4u);
    const UINT kinds[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_KEYDOWN};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(Seen.messages[i].msg, kinds[i]) << i;
        EXPECT_EQ(Seen.messages[i].lp, 0) << "no coordinates, no key data";
    }
    EXPECT_EQ(Seen.messages[3].wp, WPARAM(VK_ESCAPE));
    // The backdrop must clear its global handle as it goes, or later code would use a destroyed
    // window.
    SendMessageA(backdrop, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(backdrop));
    EXPECT_EQ(DisplayBackgrndWindowHandle, HWND(0));
}

TEST_F(PlayDisplayTest, CursorCounterIsMovedUntilItsSideIsReached) {
    Start({1024, 768, 32});
    const int start = CursorCounter();
    // The numbers below count from 0, so the test stops here if the counter starts elsewhere.
    ASSERT_EQ(start, 0);
    EXPECT_EQ(SetCursorVisible(0), -1);
    ShowCursor(FALSE);
    ShowCursor(FALSE); // -3
    const DWORD before = GetTickCount();
    // Three calls lead from -3 through -2 and -1 to 0, with two pauses between them, which is the
    // 2 ms checked next.
    EXPECT_EQ(SetCursorVisible(1), 0);
    EXPECT_EQ(GetTickCount() - before, 2u) << "1 ms between calls";
    // The counter is already at 0, on the visible side, yet it still goes up to 1. Repeated calls
    // therefore pile up.
    EXPECT_EQ(SetCursorVisible(1), 1) << "always moved once";
    // From 1 it takes two calls, through 0 to -1, because hidden means below zero.
    EXPECT_EQ(SetCursorVisible(0), -1);
    // Brings the counter from -1 back to 0, where the test found it.
    SetCursorVisible(1);
}

TEST_F(PlayDisplayTest, InputMethodIsDetachedAndClosedForTheDisplayWindowOnly) {
    Start({1024, 768, 32});
    Settings(1024, -1, 0, 640, 480, 0);
    const HWND display = OpenPlayDisplay(parent_);
    ASSERT_NE(display, HWND(0));
    // Fetched before the detach, because the window gives no context afterwards and the closed
    // state could not be checked without it.
    const HIMC own = ImmGetContext(display);
    ASSERT_NE(own, HIMC(0));
    SetFocus(display);
    // Text input must be on at first, otherwise finding it off after the detach would prove
    // nothing.
    EXPECT_TRUE(TestOsWindow().textInput);
    DisableInputMethod();
    EXPECT_EQ(ImmGetContext(display), HIMC(0));
    EXPECT_FALSE(ImmGetOpenStatus(own));
    EXPECT_FALSE(TestOsWindow().textInput) << "no OS text input while the display has the focus";
    SetFocus(parent_);
    EXPECT_TRUE(TestOsWindow().textInput) << "the other windows keep theirs";
}

TEST_F(PlayDisplayTest, FlushDropsQueuedKeysAndMouseMessagesOnly) {
    Start({1024, 768, 32});
    // Key and mouse messages are mixed with two user messages, so the flush has to pick by kind
    // and cannot simply empty the queue.
    const UINT posted[] = {WM_KEYDOWN, WM_USER,        WM_CHAR,      WM_MOUSEMOVE,
                           WM_KEYUP,   WM_LBUTTONDOWN, WM_RBUTTONUP, WM_USER + 1};
    for (UINT m : posted)
        PostMessageA(parent_, m, 0, 0);
    FlushPlayInput();
    std::vector<UINT> left;
    MSG msg;
    // Above the paint message: an unpainted window would hand out paints for ever.
    while (PeekMessageA(&msg, parent_, WM_KEYFIRST, WM_USER + 1, PM_REMOVE))
        left.push_back(msg.message);
    // Both user messages remain, in the order they were posted.
    EXPECT_EQ(left, (std::vector<UINT>{WM_USER, WM_USER + 1}));
}

} // namespace
