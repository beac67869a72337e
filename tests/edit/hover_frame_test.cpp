// The hover frame: its pixels (a 2-pixel green XOR ring inside the object's rectangle, kept in
// the canvas's visible region), erased where it was drawn, never left behind by a repaint
// while input is held; the mouse-over sound that goes with it; and the follow-mode click
// with its two refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/settings/config.h"
#include "core/shell/error_log.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/sound_engine.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/sound/dsound.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "render/surfaces.h"
#include "tests/media/wave_builder.h"
#include "tests/platform/gdi/gdi_test_util.h"
#include "tests/platform/headless_fixture.h"
#include "tests/platform/sys_test_util.h"
#include "tools/sample_objects.h"

namespace {

// The canvas leaves a margin around the target on each side, so a frame pixel drawn outside the
// rectangle lands on the picture and is seen.
constexpr int kWidth = 64, kHeight = 48;
// Green is the middle byte, so the value reads the same whether red or blue is the lowest byte;
// comparisons mask with 0xFFFFFF to drop the top byte.
constexpr uint32_t kGreen = 0x00FF00;

// The object (10, 8)..(39, 27): a shape, so its rectangle is its box.
HGLOBAL HoverTarget() {
    // The last two arguments are width and height: 10 + 30 - 1 gives the right edge 39, and 8 + 20
    // - 1 the bottom edge 27.
    return NewSampleObject(ObjectShapeA, 10, 8, 30, 20);
}

// All four edges of r belong to the rectangle, unlike a usual GDI RECT. For 10, 8, 39, 27 the
// inner part is 12..37 by 10..25, so (11, 15) is in the ring and (12, 15) is not.
bool InRing(int x, int y, const RECT &r) {
    const bool inside = x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
    const bool inner = x >= r.left + 2 && x <= r.right - 2 && y >= r.top + 2 && y <= r.bottom - 2;
    return inside && !inner;
}

// The hover code keeps its state in globals, so the fixture sets them to a known start before each
// test and clears them again afterwards. Objects a test makes are handed to CurrentPage through
// Chain and released with it.
class HoverFrame : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        PageSize = SIZE{640, 480};
        HotObject = 0;
        HotFrameDrawn = 0;
        HotRect = RECT{0, 0, 0, 0};
        PanelObject = 0;
        CanvasInputHold = 0;
        CanvasCoverWindow = 0;
        PageModified = 0;
        ResetDirtyRects();
        TestResetDialogHooks();
    }
    void TearDown() override {
        // The hot and panel handles are forgotten before the page is freed below, so no global
        // still names a released object.
        HotObject = 0;
        HotFrameDrawn = 0;
        PanelObject = 0;
        CanvasInputHold = 0;
        CanvasCoverWindow = 0;
        EditCanvasWindow = 0;
        // A test may simply assign CanvasClipRegion; the region is deleted here, and the global is
        // zeroed so that the next test starts without one.
        if (CanvasClipRegion)
            DeleteObject(CanvasClipRegion);
        CanvasClipRegion = 0;
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        PageModified = 0;
        ResetDirtyRects();
        TestResetDialogHooks();
        HeadlessTest::TearDown();
    }
    // Replaces the head of the page's chain without freeing what was there, so a test that chains
    // a second set of objects must first free the old ones or include them again.
    void Chain(const std::vector<HGLOBAL> &objects) { CurrentPage.objectHead = LinkChainInOrder(objects); }
};

// ---- Pixels ------------------------------------------------------------------------------------

TEST_F(HoverFrame, FrameIsATwoPixelGreenXorRingInsideTheRectangle) {
    for (bool patterned : {false, true}) {
        SCOPED_TRACE(patterned ? "on a patterned picture" : "on black");
        MemDc mem(kWidth, kHeight, 32);
        // Black alone cannot tell XOR from plain green painting, since 0 ^ 0x00FF00 is green
        // either way. On a picture the two differ: 0x123456 would become 0x12CB56.
        if (patterned)
            mem.FillIndexed(3);
        else
            mem.Fill(0);
        const std::vector<uint8_t> before = mem.Bytes();
        std::vector<uint32_t> expected;
        // The expected pixels are computed from the untouched picture before anything is drawn,
        // row by row, so pixel (x, y) is at y * kWidth + x; (10, 8) is at 522.
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                expected.push_back((mem.Px(x, y) & 0xFFFFFF) ^
                                   (InRing(x, y, RECT{10, 8, 39, 27}) ? kGreen : 0));
        HotObject = HoverTarget();
        Chain({HotObject});
        // A known mix is set first, so that the check below notices if drawing leaves its XOR mix
        // in the DC.
        SetROP2(mem.dc, R2_COPYPEN);
        // Mode 2 draws the frame and mode 1 takes it off. Drawing also sets HotFrameDrawn and
        // keeps the rectangle used in HotRect.
        DrawHotObjectFrameOnDc(mem.dc, 2);
        EXPECT_EQ(HotFrameDrawn, 1);
        EXPECT_EQ(HotRect.left, 10);
        EXPECT_EQ(HotRect.bottom, 27);
        EXPECT_EQ(GetROP2(mem.dc), R2_COPYPEN) << "the mix is restored";
        // Counts wrong pixels but reports just the first three, so a misplaced frame does not
        // flood the log.
        int wrong = 0;
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                if ((mem.Px(x, y) & 0xFFFFFF) != expected[size_t(y) * kWidth + x] && wrong++ < 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        // A second XOR over the same ring would remove it, so a repeated draw has to be stopped by
        // the HotFrameDrawn mark.
        DrawHotObjectFrameOnDc(mem.dc, 2);
        EXPECT_EQ(mem.Px(10, 8) & 0xFFFFFF, expected[8 * kWidth + 10]) << "a drawn frame is not drawn again";
        DrawHotObjectFrameOnDc(mem.dc, 1);
        EXPECT_EQ(HotFrameDrawn, 0);
        EXPECT_EQ(mem.Bytes(), before) << "erasing gives the picture back";
        // Each pass makes its own target, so this one is freed before the next call of Chain
        // overwrites the head.
        FreePageContents(&CurrentPage);
        HotObject = 0;
    }
}

TEST_F(HoverFrame, FrameStaysInsideTheVisibleRegionAndLeavesNoClip) {
    MemDc mem(kWidth, kHeight, 32);
    mem.Fill(0);
    // The right edge of a region is exclusive: columns 0..24 are visible. The ring keeps its left
    // side and part of its top and bottom, and loses its right side at 38 and 39.
    CanvasClipRegion = CreateRectRgn(0, 0, 25, kHeight); // an extended strip covers the rest
    const RECT r{10, 8, 39, 27};
    // Called directly with a rectangle, so no hot object or drawn mark plays a part here.
    DrawGreenFrame(mem.dc, &r);
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            const uint32_t want = x < 25 && InRing(x, y, r) ? kGreen : 0;
            if ((mem.Px(x, y) & 0xFFFFFF) != want) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
                return;
            }
        }
    // With no clip selected the box is the whole bitmap; had the region stayed in the DC, the
    // right edge would be 25.
    RECT box{};
    GetClipBox(mem.dc, &box);
    EXPECT_EQ(box.right, kWidth) << "the clip was taken off again";
}

// The frame is erased where it was drawn, even after its object moved.
TEST_F(HoverFrame, EraseUsesTheRectangleOfTheDrawing) {
    MemDc mem(kWidth, kHeight, 32);
    mem.FillIndexed(9);
    const std::vector<uint8_t> before = mem.Bytes();
    HotObject = HoverTarget();
    Chain({HotObject});
    DrawHotObjectFrameOnDc(mem.dc, 2);
    {
        // The inner scope releases the lock before the erase. An erase that used the new x would
        // XOR columns 20..49 and leave the old ring at 10..39 behind; HotRect still holds the old
        // place.
        LockedBlock<ObjectRecord> o(HotObject);
        o->x = 20;
    }
    DrawHotObjectFrameOnDc(mem.dc, 1);
    EXPECT_EQ(mem.Bytes(), before);
    // Without a hot object, drawing erases a drawn frame.
    DrawHotObjectFrameOnDc(mem.dc, 2);
    // The handle is kept aside because the object is still on the page and is needed again for the
    // last check.
    const HGLOBAL hot = HotObject;
    HotObject = 0;
    DrawHotObjectFrameOnDc(mem.dc, 2);
    EXPECT_EQ(HotFrameDrawn, 0);
    EXPECT_EQ(mem.Bytes(), before);
    // The hot object is put back first, so that mode 3 doing nothing is not merely due to there
    // being no object.
    HotObject = hot;
    DrawHotObjectFrameOnDc(mem.dc, 3);
    EXPECT_EQ(HotFrameDrawn, 0) << "other modes do nothing";
    EXPECT_EQ(mem.Bytes(), before);
}

TEST_F(HoverFrame, NothingIsDrawnWhileInputIsHeldOrACoverIsSet) {
    MemDc mem(kWidth, kHeight, 32);
    mem.FillIndexed(5);
    const std::vector<uint8_t> before = mem.Bytes();
    HotObject = HoverTarget();
    Chain({HotObject});
    // Each pass sets one of the two conditions and clears the other, so each must block the
    // drawing by itself. The cover handle 1 is just a nonzero value with no window behind it.
    for (int which = 0; which < 2; which++) {
        CanvasInputHold = which == 0;
        CanvasCoverWindow = which == 1 ? static_cast<HWND>(1) : 0;
        DrawHotObjectFrameOnDc(mem.dc, 2);
        // The mark must stay 0 as well: if it were set with no frame on the canvas, the next erase
        // would XOR one onto it.
        EXPECT_EQ(HotFrameDrawn, 0);
        EXPECT_EQ(mem.Bytes(), before);
    }
    CanvasCoverWindow = 0;
}

// The arrow keys move the hover frame's rectangle with its object (a video by multiples of 4).
TEST_F(HoverFrame, TheFrameRectangleFollowsItsObjectMovedByTheArrowKeys) {
    HGLOBAL video = NewSampleObject(ObjectVideo, 8, 8, 16, 12), other = HoverTarget();
    Chain({video, other});
    HotObject = video;
    // A null DC is enough, as this test looks at the recorded rectangle and not at pixels.
    DrawHotObjectFrameOnDc(0, 2);
    ASSERT_EQ(HotRect.left, 8);
    // The video starts as 8..23 by 8..19. The step of 5 becomes 8 and the step of -1 becomes -4,
    // so left goes to 16, right to 31 and top to 4; the frame must take the adjusted step, not the
    // one asked for.
    ShiftObjectBy(0, 5, -1, video);
    EXPECT_EQ(HotRect.left, 16);
    EXPECT_EQ(HotRect.top, 4);
    EXPECT_EQ(HotRect.right, 31);
    ShiftObjectBy(0, 3, 3, other);
    EXPECT_EQ(HotRect.left, 16) << "another object leaves it";
}

// A canvas whose paint does what the canvas paint does: the frame off, then the page.
constexpr COLORREF kPage = RGB(30, 60, 90);
LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        // The erase must come before the fill: XOR removes the ring while its pixels are still
        // there, but on a freshly filled page it would draw one.
        DrawHotObjectFrameOnDc(dc, 1);
        HBRUSH brush = CreateSolidBrush(kPage);
        // Only the invalid part is filled, so frame pixels outside it stay on the window unless
        // something else removes or invalidates them.
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &ps);
        return 0;
    }
    // Reporting the background as erased keeps the default handling from painting over the window;
    // WM_PAINT alone decides its pixels.
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

// How many pixels of the window are not the page colour.
int StrayPixels(HWND window) {
    // A DC from GetDC is not limited to an invalid area, so the whole window is read. A ring pixel
    // on the page turns from (30, 60, 90) into (30, 195, 90) and is counted.
    HDC dc = GetDC(window);
    int n = 0;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
            n += (GetPixel(dc, x, y) & 0xFFFFFF) != kPage;
    ReleaseDC(window, dc);
    return n;
}

// A repaint while input is held cannot take the frame off; the mark must not survive it, or
// the next erase draws a frame onto the repainted page.
TEST_F(HoverFrame, ARepaintWhileInputIsHeldLeavesNoStrayFrame) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PageProc;
    wc.lpszClassName = "HoverPageTest";
    RegisterClassA(&wc);
    // A popup without a border has a client area of the full window size, so canvas and window
    // coordinates agree.
    HWND window = CreateWindowExA(0, "HoverPageTest", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, 0, 0,
                                  0, nullptr);
    ASSERT_NE(window, 0u);
    // DrawHotObjectFrame is given no window or DC, so the canvas global has to name this window.
    EditCanvasWindow = window;
    // The first paint must be over before the frame is drawn, or it would paint over the ring and
    // spoil the baseline.
    TestPumpUntilIdle();
    ASSERT_EQ(StrayPixels(window), 0);
    HotObject = HoverTarget();
    Chain({HotObject});
    DrawHotObjectFrame(2);
    EXPECT_GT(StrayPixels(window), 0) << "the frame is on the page";
    for (bool cover : {false, true}) {
        SCOPED_TRACE(cover ? "a cover panel" : "input held");
        // Drawn before the hold or cover is set, since drawing is refused afterwards. In the first
        // pass the frame is already there and this changes nothing; in the second it is drawn
        // anew.
        DrawHotObjectFrame(2);
        CanvasCoverWindow = cover ? static_cast<HWND>(1) : 0;
        CanvasInputHold = cover ? 0 : 1;
        // Only part of the frame is repainted: the rest must go as well.
        const RECT part{0, 0, 25, kHeight};
        // Columns 0..24 cut through the ring at 10..39: its left part is painted over, its right
        // part is not.
        InvalidateRect(window, &part, FALSE);
        // The paint runs while the hold or cover is in force, so the erase inside PageProc cannot
        // do its work.
        TestPumpUntilIdle();
        CanvasInputHold = 0;
        CanvasCoverWindow = 0;
        // Any repaint still outstanding for the rest of the frame gets its turn here, now that
        // nothing blocks it.
        TestPumpUntilIdle();
        EXPECT_EQ(HotFrameDrawn, 0);
        // With the mark at 0 this erase must be without effect; a mark left at 1 would put a full
        // ring on the clean page.
        DrawHotObjectFrame(1);
        EXPECT_EQ(StrayPixels(window), 0);
    }
    DestroyWindow(window);
}

// ---- The mouse-over sound ----------------------------------------------------------------------

LRESULT CALLBACK NotifyProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Ended sounds are reported through a window message; the queued notices are delivered when
    // the window handles it, so the engine needs a window with this branch.
    if (m == kSoundEndNotifyMessage) {
        DeliverQueuedSoundNotifies();
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// Adds a running sound engine and a sound file to the hover fixture. The base fixture is set up
// first and torn down last.
class HoverSound : public HoverFrame {
  protected:
    void SetUp() override {
        HoverFrame::SetUp();
        TestResetSoundEngine();                        // whatever an earlier test of this program left
        SoundTestSelectBackend(SoundTestBackend::Sdl); // SDL's dummy driver under test
        // The old state is saved before it is overwritten, and TearDown puts it back for later
        // tests.
        savedState_ = RenderEngineState;
        RenderEngineState = 2;
        SoundAvailable = 1;
        WNDCLASSA wc{};
        wc.lpfnWndProc = NotifyProc;
        wc.lpszClassName = "HoverSoundNotify";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "HoverSoundNotify", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_EQ(InitSoundEngine(window_), 0);
        path_ = dir_ / "over.wav";
        // 8000 one-byte samples at 8000 a second make one second of sound, long enough to be still
        // playing when the test looks at the channels.
        ASSERT_TRUE(wavetest::Write(path_, wavetest::PcmWave(1, 8000, 8, std::string(8000, '\x90'))));
    }
    void TearDown() override {
        // The page is freed and zeroed here, before the engine is reset; the base TearDown then
        // finds an empty page and has nothing to free twice.
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        TestResetSoundEngine();
        RenderEngineState = savedState_;
        SoundAvailable = 0;
        HoverFrame::TearDown();
    }
    // The target with a click action and a mouse-over sound (either may be left out).
    HGLOBAL Target(bool action, bool sound, uint16_t flags) {
        HGLOBAL h = HoverTarget();
        LockedBlock<ObjectRecord> o(h);
        o->flags = flags;
        o->link.up.uType = action ? LinkNextPage : LinkNone;
        if (sound) {
            SetSoundSlotFileName(&o->link.focus.sound, path_.c_str());
            o->link.focus.sound.repeat = 1;
            o->link.focus.sound.frequency = 100;
        }
        return h;
    }
    // A channel is matched by the address of the sound slot inside the object's block, not by file
    // name, so two objects with the same file are told apart.
    static bool Playing(HGLOBAL h) {
        LockedBlock<ObjectRecord> o(h);
        for (const SoundChannel &c : SoundChannels)
            if (c.active && c.record == &o->link.focus.sound)
                return true;
        return false;
    }
    systest::TempDir dir_;
    std::string path_;
    HWND window_ = 0;
    int savedState_ = 0;
};

TEST_F(HoverSound, PlaysOnceOnAnUnselectedObjectWithAClickActionAndStopsWithTheFrame) {
    struct Case {
        const char *name;
        bool action, sound;
        uint16_t flags;
        bool plays;
    };
    const Case cases[] = {
        {"unselected, click action, sound", true, true, 0, true},
        {"selected", true, true, ObjectSelected, false},
        {"no click action", false, true, 0, false},
        {"no sound", true, false, 0, false},
    };
    MemDc mem(kWidth, kHeight, 32);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the object of the previous case; in the first pass the page is empty.
        FreePageContents(&CurrentPage);
        HotObject = Target(c.action, c.sound, c.flags);
        Chain({HotObject});
        DrawHotObjectFrameOnDc(mem.dc, 2);
        EXPECT_EQ(Playing(HotObject), c.plays);
        // Playing looks for this object's channel and the count covers the whole engine, so
        // together they show that no second channel was started.
        EXPECT_EQ(BusyChannelCount, c.plays ? 1 : 0);
        DrawHotObjectFrameOnDc(mem.dc, 2);
        EXPECT_EQ(BusyChannelCount, c.plays ? 1 : 0) << "drawn once, played once";
        // Besides stopping the sound, this clears the drawn mark; without that the next case's
        // first draw would be ignored.
        DrawHotObjectFrameOnDc(mem.dc, 1);
        EXPECT_FALSE(Playing(HotObject));
        EXPECT_EQ(BusyChannelCount, 0);
    }
    // ClearHotObject erases the frame (and stops the sound) before forgetting the object.
    FreePageContents(&CurrentPage);
    HotObject = Target(true, true, 0);
    Chain({HotObject});
    DrawHotObjectFrameOnDc(mem.dc, 2);
    // The sound must really be running here, or the zero count after ClearHotObject would prove
    // nothing.
    ASSERT_EQ(BusyChannelCount, 1);
    ClearHotObject();
    EXPECT_EQ(HotObject, 0u);
    EXPECT_EQ(BusyChannelCount, 0);
}

// ---- Linking -----------------------------------------------------------------------------------

class Linking : public HoverFrame {
  protected:
    void SetUp() override {
        HoverFrame::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "LinkingCanvas";
        RegisterClassA(&wc);
        canvas_ = CreateWindowExA(0, "LinkingCanvas", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
        // Four 5 by 5 shapes at x = 0, 10, 20 and 30; the tests call them a, b, c and d in that
        // order.
        for (int i = 0; i < 4; i++)
            objects_.push_back(NewSampleObject(ObjectShapeA, 10 * i, 0, 5, 5));
        Chain(objects_);
    }
    static HGLOBAL Followed(HGLOBAL h) {
        LockedBlock<ObjectRecord> o(h);
        return o->link.down.block;
    }
    // Writes the link directly, without the checks, the ObjectFollowed flag or the modified mark
    // that go with a click. Tests can thus build chains, even loops, that a click would refuse.
    static void Follow(HGLOBAL h, HGLOBAL followed) {
        LockedBlock<ObjectRecord> o(h);
        o->link.down.block = followed;
    }
    // The follow-mode click of panel object panel on candidate; true when a box refused it.
    bool Click(HGLOBAL panel, HGLOBAL candidate) {
        PanelObject = panel;
        HotObject = candidate;
        // The answer is queued beforehand so that a message box returns at once instead of waiting
        // for a user.
        TestQueueMessageBoxAnswer(IDOK);
        const int boxes = TestMessageBoxCount();
        AssignFollowedObject(canvas_);
        // A box is detected by the change in the count, read before the hooks are reset below.
        const bool refused = TestMessageBoxCount() != boxes;
        if (!refused)
            TestResetDialogHooks(); // the queued answer was not used
        return refused;
    }
    HWND canvas_ = 0;
    std::vector<HGLOBAL> objects_;
};

TEST_F(Linking, LoopsAreRefusedWithTheirBox) {
    HGLOBAL a = objects_[0], b = objects_[1], c = objects_[2];
    EXPECT_TRUE(Click(a, a)) << "an object cannot follow itself";
    MessageBoxRecord box = TestLastMessageBox();
    EXPECT_EQ(box.text, "You can't assign followed object that makes loop!");
    EXPECT_EQ(box.caption, "Loop detected");
    EXPECT_EQ(box.owner, canvas_);
    // The low four bits of the flags hold the button set; the icon bits above them are left out of
    // the comparison.
    EXPECT_EQ(box.flags & 0xF, static_cast<UINT>(MB_OK));
    EXPECT_EQ(Followed(a), 0u);

    Follow(a, b);
    Follow(b, c);
    // Cleared so that the check after the refusal speaks of this click alone.
    PageModified = 0;
    EXPECT_TRUE(Click(c, a)) << "A follows B follows C: C cannot be followed by A";
    EXPECT_EQ(TestLastMessageBox().caption, "Loop detected");
    EXPECT_EQ(Followed(c), 0u);
    EXPECT_EQ(PageModified, 0);

    // The walk from c ends at once because c follows nothing, so no loop arises. The new link
    // replaces a's link to b, while b still follows c.
    EXPECT_FALSE(Click(a, c)) << "A may be followed by C instead of B";
    EXPECT_EQ(Followed(a), c);
    EXPECT_EQ(ObjectHasFlags(c, ObjectFollowed), 1);
    EXPECT_EQ(ObjectHasFlags(b, ObjectFollowed), 0);
    EXPECT_EQ(PageModified, 1);
}

TEST_F(Linking, ATextLineCannotBeFollowed) {
    HGLOBAL line = NewSampleObject(ObjectText, 0, 50, 0, 0);
    objects_.insert(objects_.begin(), line);
    Chain(objects_);
    // The line is the panel object here, the one that would receive the link, and the candidate is
    // an ordinary shape; after the insertion index 2 is the second shape.
    EXPECT_TRUE(Click(line, objects_[2]));
    const MessageBoxRecord box = TestLastMessageBox();
    EXPECT_EQ(box.text, "The link between objects is not assigned on the Text Object.");
    EXPECT_EQ(box.caption, "Link between objects");
    EXPECT_EQ(box.owner, canvas_);
    EXPECT_EQ(Followed(line), 0u);
}

TEST_F(Linking, AClickOnTheEmptyCanvasRemovesTheLink) {
    HGLOBAL a = objects_[0], b = objects_[1];
    EXPECT_FALSE(Click(a, b));
    EXPECT_EQ(Followed(a), b);
    EXPECT_EQ(ObjectHasFlags(b, ObjectFollowed), 1);
    PageModified = 0;
    EXPECT_FALSE(Click(a, b));
    EXPECT_EQ(PageModified, 0) << "the same object again changes nothing";
    // A candidate of 0 means there was no object under the click; the link is cleared, and b loses
    // its flag with its one follower.
    EXPECT_FALSE(Click(a, 0));
    EXPECT_EQ(Followed(a), 0u);
    EXPECT_EQ(ObjectHasFlags(b, ObjectFollowed), 0);
    EXPECT_EQ(PageModified, 1);
}

TEST_F(Linking, ADamagedLoopOfFollowedObjectsEndsTheWalk) {
    HGLOBAL a = objects_[0], b = objects_[1], c = objects_[2], d = objects_[3];
    Follow(b, c);
    Follow(c, d);
    Follow(d, b); // a loop that does not pass the panel object a
    // The first argument is the object looked for, the second the start. From b the walk goes b,
    // c, d and back to b without meeting a, so it must stop by itself and answer 0.
    EXPECT_EQ(FollowChainReaches(a, b), 0);
    // The click is accepted because the existing loop does not include a; the new link does not
    // close a loop through it.
    EXPECT_FALSE(Click(a, b));
    EXPECT_EQ(Followed(a), b);
    EXPECT_EQ(FollowChainReaches(d, a), 1) << "a, b, c, d reaches d";
    // A followed object that no longer exists ends the walk too.
    Follow(d, static_cast<HGLOBAL>(0x7FFF0000));
    EXPECT_EQ(FollowChainReaches(a, b), 0);
    EXPECT_EQ(FollowChainReaches(0, b), 0);
    EXPECT_EQ(FollowChainReaches(a, 0), 0);
}

} // namespace
