// The progress pop-ups: where they stand, what they draw, and how they go away; and the
// message pump of long operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/shell/progress.h"
#include "platform/gdi/gdi.h"
#include "platform/lifecycle.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Packs a colour as 0x00RRGGBB, the order in which the screen pixels are compared. A COLORREF from
// RGB() holds red in its low byte instead, so the two must not be mixed: Px(10, 20, 30) is
// 0x0A141E, RGB(10, 20, 30) is 0x1E140A.
constexpr uint32_t Px(int r, int g, int b) {
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
const uint32_t kFrame = Px(180, 100, 140);
const uint32_t kInner = Px(70, 90, 160);
const uint32_t kTrack = Px(80, 240, 80);
const uint32_t kFill = Px(255, 80, 255);
const uint32_t kDark = Px(80, 80, 80);
const uint32_t kLight = Px(212, 212, 212);
const uint32_t kLabel = Px(255, 255, 0);
const uint32_t kBlack = 0;
const uint32_t kBackdrop = Px(10, 20, 30);

const char kMainClass[] = "ProgressTestMain";
const char kCanvasClass[] = "ProgressTestCanvas";

// Messages in the order they were dispatched, from the main window and the canvas alike, since
// both classes use BackdropProc. SetUp empties it once the windows stand.
std::vector<UINT> g_seen;

LRESULT CALLBACK BackdropProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    // Paint, activation and other system messages lie below WM_USER and stay out of the record, so
    // a test can compare the whole list with what it posted.
    if (m >= WM_USER)
        g_seen.push_back(m);
    return DefWindowProcA(h, m, wp, lp);
}

// A main window at the screen origin (no frame, so its client is the screen's) with the
// canvas as a child at (45, 157), 640 x 480, both on a dark backdrop.
class ProgressTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Must stay the same colour as kBackdrop, which is how a test recognises the canvas once a
        // pop-up has gone.
        backdrop_ = CreateSolidBrush(RGB(10, 20, 30));
        WNDCLASSA wc = {};
        wc.lpfnWndProc = BackdropProc;
        wc.hInstance = PlatInstance();
        wc.hbrBackground = backdrop_;
        wc.lpszClassName = kMainClass;
        ASSERT_TRUE(RegisterClassA(&wc));
        wc.lpszClassName = kCanvasClass;
        ASSERT_TRUE(RegisterClassA(&wc));
        main_ = CreateWindowExA(0, kMainClass, "main", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                PlatInstance(), nullptr);
        canvas_ = CreateWindowExA(0, kCanvasClass, "canvas", WS_CHILD | WS_VISIBLE, 45, 157, 640, 480, main_,
                                  0, PlatInstance(), nullptr);
        ASSERT_TRUE(main_ && canvas_);
        // Creating the windows leaves messages and paints behind. They are worked off before the
        // record is cleared, so a test starts from a painted screen and an empty list.
        TestPumpUntilIdle();
        g_seen.clear();
    }
    // A test may end with a pop-up still open, so both are closed while their owner still exists.
    // Destroying the main window takes the canvas with it, and a class can be unregistered only
    // once it has no windows left.
    void TearDown() override {
        ClosePageProgressBar();
        CloseFrameProgressBar();
        DestroyWindow(main_);
        UnregisterClassA(kMainClass, PlatInstance());
        UnregisterClassA(kCanvasClass, PlatInstance());
        HeadlessTest::TearDown();
        DeleteObject(backdrop_);
    }
    // A pixel of the pop-up at (x, y) of its own, after the queue has run.
    uint32_t At(int x, int y) const { return TestScreenPixel(origin_.x + x, origin_.y + y); }
    // Counts matching pixels in pop-up coordinates; right and bottom are exclusive, so 0, 0, 440,
    // 80 would cover the whole pop-up.
    int Count(uint32_t color, int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += At(x, y) == color;
        return n;
    }
    // Makes the given bar the one that At, Count and FillRight look at. Call it after the show,
    // and again when a test turns to the other bar. A failed ASSERT leaves just this helper, not
    // the test, and origin_ then keeps its old value.
    void Locate(const ProgressBarState &bar) {
        RECT rc;
        ASSERT_TRUE(GetWindowRect(bar.window, &rc));
        origin_ = {rc.left, rc.top};
        EXPECT_EQ(rc.right - rc.left, kProgressBarWidth);
        EXPECT_EQ(rc.bottom - rc.top, kProgressBarHeight);
    }
    // The fill's right edge (exclusive) as the screen shows it.
    int FillRight() const {
        // Starts at 21 because the track's black border stands at 20. With a fill up to 220 the
        // loop passes 21 to 218, stops at the border on 219 and returns 220. With no fill at all
        // it returns 22, so an empty bar needs a check of its own.
        int x = 21;
        while (x < 420 && At(x, 30) == kFill)
            ++x;
        return x + 1; // the fill's black border sits at right - 1
    }

    HBRUSH backdrop_ = 0;
    HWND main_ = 0;
    HWND canvas_ = 0;
    // Screen position of the pop-up's top left corner, as last read by Locate.
    POINT origin_ = {0, 0};
};

} // namespace

TEST_F(ProgressTest, CentredOverTheCanvasAndDrawnEmpty) {
    // The -1, -1 in place of a point asks for the place centred over the canvas.
    ShowPageProgressBar(canvas_, 1, 10, -1, -1);
    TestPumpUntilIdle();
    ASSERT_TRUE(PageProgressBar.window);
    EXPECT_EQ(PageProgressBar.created, 1);
    EXPECT_EQ(PageProgressBar.shown, 1);
    EXPECT_TRUE(IsWindowVisible(PageProgressBar.window));
    Locate(PageProgressBar);
    // 45 + 100 = 145 and 157 + 200 = 357. The main window has no frame, so the canvas' position in
    // it is also its position on the screen.
    EXPECT_EQ(origin_.x, 45 + (640 - 440) / 2);
    EXPECT_EQ(origin_.y, 157 + (480 - 80) / 2);
    // The canvas is a child window and cannot own a pop-up, so the owner is the top-level window
    // above it.
    EXPECT_EQ(GetWindow(PageProgressBar.window, GW_OWNER), main_);

    // The probes sit on both sides of the edges: the track with its border spans 20 to 419 across
    // and 20 to 39 down, and (439, 79) is the last pixel of the 440 x 80 pop-up.
    struct Probe {
        int x, y;
        uint32_t color;
        const char *what;
    } probes[] = {
        {0, 0, kBlack, "frame border"},    {2, 2, kFrame, "frame"},           {437, 78, kFrame, "frame"},
        {439, 79, kBlack, "frame border"}, {4, 4, kBlack, "inner border"},    {10, 10, kInner, "inner"},
        {421, 30, kDark, "bevel right"},   {100, 41, kDark, "bevel bottom"},  {18, 30, kLight, "bevel left"},
        {100, 18, kLight, "bevel top"},    {20, 20, kBlack, "track border"},  {100, 30, kTrack, "track"},
        {418, 38, kTrack, "track"},        {419, 39, kBlack, "track border"},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(At(p.x, p.y), p.color) << p.what << " at " << p.x << "," << p.y;
    // Label centred, first number at the left, last number at the right; all in yellow.
    EXPECT_GT(Count(kLabel, 160, 46, 280, 66), 20);
    // The counts are lower bounds, so they hold without fixing the exact shape of the digits.
    EXPECT_GT(Count(kLabel, 20, 46, 60, 66), 3);
    EXPECT_GT(Count(kLabel, 380, 46, 420, 66), 3);
    EXPECT_EQ(Count(kLabel, 0, 0, 440, 44), 0);
}

TEST_F(ProgressTest, UpdateFillsTheTrackAndWritesTheNumber) {
    ShowPageProgressBar(canvas_, 1, 10, -1, -1);
    Locate(PageProgressBar);
    UpdatePageProgressBar(5);
    TestPumpUntilIdle();
    // Step 5 of 10 fills 400 * 5 / 10 = 200 pixels from the track's left edge at 20, which ends at
    // 220.
    EXPECT_EQ(FillRight(), 220);
    EXPECT_EQ(At(219, 30), kBlack);
    EXPECT_EQ(At(300, 30), kTrack);
    // The number stands in the fill colour just right of the fill.
    EXPECT_GT(Count(kFill, 222, 22, 260, 40), 3);
    EXPECT_EQ(Count(kFill, 300, 21, 419, 39), 0);

    // Going back redraws the empty track first.
    UpdatePageProgressBar(2);
    TestPumpUntilIdle();
    EXPECT_EQ(FillRight(), 100);
    // The old fill and its number reached past 160, while the new fill ends at 100 with its number
    // close behind. Fill colour from 160 on would be a leftover of step 5.
    EXPECT_EQ(Count(kFill, 160, 21, 419, 39), 0);
}

// The last step reaches the end of the track for every range size, including the ones
// where 400 / count rounds down (97 pages).
TEST_F(ProgressTest, LastStepFillsTheWholeTrack) {
    // The right edge is 20 + 400 * done / count, rounded down: 5..7 at 5 is one of three, 133
    // pixels, so 153. For 97 pages, dividing first would give 4 * 97 = 388 and end at 408. Steps
    // outside the range are held to it: 99 of 10 gives a full bar, -50 an empty one.
    struct Case {
        int first, last, n, right;
    } cases[] = {
        {1, 1, 1, 420},      {1, 97, 97, 420}, {1, 1000, 1000, 420}, {1, 1000, 1, 20},
        {1, 1000, 500, 220}, {5, 7, 5, 153},   {1, 10, 99, 420},     {1, 10, -50, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " at " << c.n);
        // The bar is not closed between the cases, so this also gives an open window a new range
        // and an empty track.
        ShowPageProgressBar(canvas_, c.first, c.last, -1, -1);
        Locate(PageProgressBar);
        UpdatePageProgressBar(c.n);
        TestPumpUntilIdle();
        // A right edge of 20 means no fill, which FillRight cannot report, so the track's first
        // inner pixel is looked at instead.
        if (c.right <= 21) {
            EXPECT_EQ(At(21, 30), kTrack);
        } else {
            EXPECT_EQ(FillRight(), c.right);
        }
        EXPECT_EQ(At(430, 30), kInner); // never past the track
        if (c.right == 420) {
            EXPECT_EQ(Count(kFill, 420, 0, 440, 80), 0); // no number at the last step
        }
    }
}

TEST_F(ProgressTest, ReversedRangeDrawsWithoutDividingByZero) {
    // From 10 to 9 the number of steps, last - first + 1, is 0. The bar is expected to end up
    // full.
    ShowPageProgressBar(canvas_, 10, 9, -1, -1);
    Locate(PageProgressBar);
    UpdatePageProgressBar(10);
    TestPumpUntilIdle();
    EXPECT_EQ(FillRight(), 420);
}

TEST_F(ProgressTest, FrameBarStandsBelowThePageBarAndBothShowTogether) {
    ShowPageProgressBar(canvas_, 1, 5, -1, -1);
    ShowFrameProgressBar(canvas_, 1, 30, -1, -1);
    TestPumpUntilIdle();
    RECT page, frame;
    ASSERT_TRUE(GetWindowRect(PageProgressBar.window, &page));
    ASSERT_TRUE(GetWindowRect(FrameProgressBar.window, &frame));
    EXPECT_EQ(frame.left, page.left);
    EXPECT_EQ(frame.top, page.top + 80);
    // The page bar's top is 157 + 200 = 357 and this one's 157 + 280 = 437, so they touch without
    // overlapping.
    EXPECT_EQ(frame.top, 157 + (480 + 80) / 2);
    // The differing styles show that the two bars have window classes of their own.
    EXPECT_EQ(GetClassLongA(FrameProgressBar.window, GCL_STYLE), static_cast<DWORD>(CS_BYTEALIGNWINDOW));
    EXPECT_EQ(GetClassLongA(PageProgressBar.window, GCL_STYLE), 0u);
    Locate(FrameProgressBar);
    EXPECT_EQ(At(100, 30), kTrack);
    // The updates alternate between the bars before anything is painted, so a range or step shared
    // by both would show: 1 of 5 must end at 100 and 30 of 30 at 420.
    UpdateFrameProgressBar(30);
    Locate(PageProgressBar);
    UpdatePageProgressBar(1);
    TestPumpUntilIdle();
    EXPECT_EQ(FillRight(), 100);
    Locate(FrameProgressBar);
    EXPECT_EQ(FillRight(), 420);
}

TEST_F(ProgressTest, GivenPointPlacesThePopUpOnTheScreen) {
    ShowPageProgressBar(canvas_, 1, 3, 300, 20);
    TestPumpUntilIdle();
    Locate(PageProgressBar);
    // The point is taken in screen coordinates; measured from the canvas it would come out at
    // (345, 177).
    EXPECT_EQ(origin_.x, 300);
    EXPECT_EQ(origin_.y, 20);
    EXPECT_EQ(At(10, 10), kInner);
}

TEST_F(ProgressTest, SecondShowKeepsTheWindowAndItsPlace) {
    ShowPageProgressBar(canvas_, 1, 10, 200, 100);
    HWND first = PageProgressBar.window;
    Locate(PageProgressBar);
    TestPumpUntilIdle();
    // Yellow pixels of the last number while it reads "10", kept to compare with the longer number
    // later.
    int lastDigits = Count(kLabel, 300, 46, 420, 66);
    // Fills the track first, so that finding it empty after the second show proves a redraw.
    UpdatePageProgressBar(10);
    ShowPageProgressBar(canvas_, 1, 500, -1, -1);
    TestPumpUntilIdle();
    EXPECT_EQ(PageProgressBar.window, first);
    Locate(PageProgressBar);
    EXPECT_EQ(origin_.x, 200);
    EXPECT_EQ(origin_.y, 100);
    EXPECT_EQ(At(100, 30), kTrack);                         // redrawn empty for the new range
    EXPECT_GT(Count(kLabel, 300, 46, 420, 66), lastDigits); // "500" instead of "10"
}

TEST_F(ProgressTest, CloseRemovesTheWindowAndTheClassAndAShowWorksAgain) {
    ShowPageProgressBar(canvas_, 1, 10, -1, -1);
    Locate(PageProgressBar);
    // Kept aside because the close sets the handle in PageProgressBar to 0.
    HWND window = PageProgressBar.window;
    DWORD t0 = GetTickCount();
    ClosePageProgressBar();
    // The close takes exactly 20 ms on the tick counter, so a changed wait in it shows here.
    EXPECT_EQ(GetTickCount() - t0, 20u);
    TestPumpUntilIdle();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(PageProgressBar.window, 0u);
    EXPECT_EQ(PageProgressBar.created, 0);
    EXPECT_EQ(PageProgressBar.shown, 0);
    WNDCLASSA wc;
    EXPECT_FALSE(GetClassInfoA(PlatInstance(), "ProgressBar", &wc));
    EXPECT_EQ(At(100, 30), kBackdrop); // the canvas shows again

    UpdatePageProgressBar(3); // nothing to update
    ClosePageProgressBar();   // nothing to close

    ShowPageProgressBar(canvas_, 1, 10, -1, -1);
    TestPumpUntilIdle();
    ASSERT_TRUE(PageProgressBar.window);
    EXPECT_TRUE(GetClassInfoA(PlatInstance(), "ProgressBar", &wc));
    EXPECT_EQ(At(100, 30), kTrack);
}

TEST_F(ProgressTest, PumpDispatchesEveryWaitingMessageAndReturns) {
    PumpPendingMessages(); // empty queue: returns at once
    EXPECT_TRUE(g_seen.empty());
    PostMessageA(main_, WM_USER + 1, 0, 0);
    PostMessageA(canvas_, WM_USER + 2, 0, 0);
    PostMessageA(main_, WM_USER + 3, 0, 0);
    PumpPendingMessages();
    // Messages for different windows come out in the order they were posted, so the pump must not
    // filter by window.
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE));
}

TEST_F(ProgressTest, PumpLeavesAQuitForTheMainLoop) {
    PostMessageA(main_, WM_USER + 1, 0, 0);
    // WM_QUIT is handed out only after the posted messages, so the one posted after it is still
    // dispatched. The pump may meet the quit but must leave it, with its exit code 7, for the main
    // loop; a swallowed quit would keep the program running.
    PostQuitMessage(7);
    PostMessageA(main_, WM_USER + 2, 0, 0);
    PumpPendingMessages();
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
}
