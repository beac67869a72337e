// The canvas's dirty list: what AddDirtyRect records and invalidates, the full list, and
// which objects the list lets through.
#include <gtest/gtest.h>

#include "edit/edit.h"
#include "platform/platform.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "playout/playout.h"
#include "render/surfaces.h"
#include "tests/case_names.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Drives the dirty list through a real headless window and through lists built by hand.
// AddDirtyRect stores a rectangle in the global DirtyRects and invalidates the window, so the
// fixture tests look at both the list and the window's update area. The table test passes its own
// list to DirtyListAllowsDraw and needs no window. The surface tests use no fixture: each starts
// the platform, creates the offscreen surfaces, and frees them before it releases the screen DC
// and stops.
LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

class DirtyRectTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "DirtyRectCanvas";
        RegisterClassA(&wc);
        canvas = CreateWindowExA(0, "DirtyRectCanvas", "", WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, 0, 0,
                                 PlatInstance(), nullptr);
        // Creating a visible window leaves painting pending. It is pumped and validated away so
        // that a later update area comes from the test's own calls.
        TestPumpUntilIdle();
        ValidateRect(canvas, nullptr);
        // The flag and the list are globals, so they are cleared both here and in TearDown.
        PlayingFlag = 0;
        ResetDirtyRects();
        TestResetDialogHooks();
    }
    void TearDown() override {
        PlayingFlag = 0;
        ResetDirtyRects();
        DestroyWindow(canvas);
        HeadlessTest::TearDown();
    }
    // Reads the area without validating it, so it keeps growing until ValidateRect is called. The
    // result is the bounding box of what is pending, clipped to the window.
    RECT UpdateArea() {
        RECT r{};
        GetUpdateRect(canvas, &r, FALSE);
        return r;
    }
    HWND canvas = 0;
};

bool SameRect(const RECT &a, const RECT &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Right and bottom grow by one, from 20 to 21, and the widened form is what is both stored and
// invalidated.
TEST_F(DirtyRectTest, StoresWidenedRectangleAndInvalidatesIt) {
    RECT r{10, 10, 20, 20};
    AddDirtyRect(canvas, &r, 0);
    ASSERT_EQ(DirtyRects.count, 1);
    EXPECT_TRUE(SameRect(DirtyRects.rects[0], RECT{10, 10, 21, 21}));
    EXPECT_TRUE(SameRect(UpdateArea(), RECT{10, 10, 21, 21}));
}

TEST_F(DirtyRectTest, SameRectangleTwiceIsStoredAndInvalidatedOnce) {
    RECT r{5, 6, 30, 40};
    AddDirtyRect(canvas, &r, 0);
    // Clears what the first call invalidated, so an empty area afterwards proves that the second
    // call added nothing. The list holds the widened (5, 6, 31, 41), so a duplicate is found by
    // comparing widened forms.
    ValidateRect(canvas, nullptr);
    AddDirtyRect(canvas, &r, 0);
    EXPECT_EQ(DirtyRects.count, 1);
    RECT area = UpdateArea();
    EXPECT_TRUE(IsRectEmpty(&area)) << "a listed rectangle is not invalidated again";
}

// During playing the list is bypassed, and the rectangle is invalidated without the extra pixel on
// the right and bottom.
TEST_F(DirtyRectTest, WhilePlayingOnlyInvalidatesAsPassed) {
    PlayingFlag = 1;
    RECT r{10, 10, 20, 20};
    AddDirtyRect(canvas, &r, 0);
    EXPECT_EQ(DirtyRects.count, 0);
    EXPECT_TRUE(SameRect(UpdateArea(), r));
}

TEST_F(DirtyRectTest, FullListReportsOnceAndDrawsEverythingUntilReset) {
    // Each rectangle has its own left edge, so none is dropped as a duplicate and the count rises
    // by one a call.
    for (int i = 0; i < 999; ++i) {
        RECT r{i, 0, i + 1, 1};
        AddDirtyRect(canvas, &r, 0);
    }
    EXPECT_EQ(DirtyRects.count, 999);
    EXPECT_EQ(TestMessageBoxCount(), 0);
    // Lies far from the listed rectangles, which stay within the top rows, so it is drawn only
    // when culling is off.
    RECT far{600, 400, 610, 410};
    EXPECT_EQ(IsInDirtyArea(&far), 0) << "999 entries still cull";

    // The answer is queued before the call, because the message box opens inside AddDirtyRect and
    // would otherwise wait for one.
    TestQueueMessageBoxAnswer(IDOK);
    RECT thousandth{0, 50, 10, 60};
    AddDirtyRect(canvas, &thousandth, 0);
    EXPECT_EQ(DirtyRects.count, kDirtyRectCapacity);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().owner, canvas);
    EXPECT_TRUE(SameRect(DirtyRects.rects[999], RECT{0, 50, 11, 61}));
    EXPECT_EQ(IsInDirtyArea(&far), 1) << "a full list culls nothing";

    ValidateRect(canvas, nullptr);
    TestQueueMessageBoxAnswer(IDOK); // answers a box that must not come, rather than wait
    RECT next{0, 70, 10, 80};
    AddDirtyRect(canvas, &next, 0);
    EXPECT_EQ(TestMessageBoxCount(), 1) << "one message per fill";
    EXPECT_TRUE(SameRect(DirtyRects.rects[999], RECT{0, 50, 11, 61})) << "no entry is overwritten";
    EXPECT_TRUE(SameRect(UpdateArea(), RECT{0, 70, 11, 81})) << "the area is still repainted";
    EXPECT_EQ(IsInDirtyArea(&far), 1);

    // The reset empties the list and also arms the message again, which the second fill of 1000
    // shows.
    ResetDirtyRects();
    TestQueueMessageBoxAnswer(IDOK);
    for (int i = 0; i < 1000; ++i) {
        RECT r{i, 5, i + 1, 6};
        AddDirtyRect(canvas, &r, 0);
    }
    EXPECT_EQ(TestMessageBoxCount(), 2) << "the next fill reports again";
}

// With count at the capacity, storing at rects[count] would write one entry past the end. The call
// must leave the list alone, still invalidate the widened area, and stay silent, since the list
// did not become full through this call.
TEST_F(DirtyRectTest, AddBeforeFirstResetStaysInsideTheList) {
    DirtyRects.count = kDirtyRectCapacity; // the state at program load
    TestQueueMessageBoxAnswer(IDOK);
    RECT r{1, 2, 3, 4};
    AddDirtyRect(canvas, &r, 0);
    EXPECT_EQ(DirtyRects.count, kDirtyRectCapacity);
    EXPECT_EQ(TestMessageBoxCount(), 0);
    EXPECT_TRUE(SameRect(UpdateArea(), RECT{1, 2, 4, 5}));
}

// One decision: the list's state, the object tested against it, and whether the object must be
// drawn.
struct CullCase {
    const char *what;
    int count; // rectangles added: (0,0)-(9,9) then (100,100)-(109,109) then more
    int fullRedraw;
    int playing;
    RECT object;
    int drawn;
};

// Listed by its name rather than as a byte dump.
void PrintTo(const CullCase &c, std::ostream *os) {
    *os << c.what;
}

class DirtyCullTest : public ::testing::TestWithParam<CullCase> {};

TEST_P(DirtyCullTest, DecidesWhetherObjectIsDrawn) {
    const CullCase &c = GetParam();
    DirtyRectList list{};
    const RECT stored[] = {{0, 0, 10, 10}, {100, 100, 110, 110}};
    // Entries from the third on are one-pixel rectangles at y 300, clear of the tested objects, so
    // they change the count and not the result of an intersection.
    for (int i = 0; i < c.count; ++i)
        list.rects[i] = i < 2 ? stored[i] : RECT{300 + i, 300, 301 + i, 301};
    list.count = c.count;
    list.fullRedraw = c.fullRedraw;
    EXPECT_EQ(DirtyListAllowsDraw(&list, c.object, c.playing), c.drawn) << c.what;
}

// Culling works from 2 to 999 entries: an empty list, a single rectangle and a full list all draw
// everything. Right and bottom edges are exclusive, so an object starting at x 10 does not meet a
// rectangle ending at 10.
INSTANTIATE_TEST_SUITE_P(
    Table, DirtyCullTest,
    ::testing::Values(CullCase{"empty list draws all", 0, 0, 0, {50, 50, 60, 60}, 1},
                      CullCase{"one rectangle culls nothing", 1, 0, 0, {50, 50, 60, 60}, 1},
                      CullCase{"two rectangles, object meets neither", 2, 0, 0, {50, 50, 60, 60}, 0},
                      CullCase{"two rectangles, object meets the second", 2, 0, 0, {105, 105, 200, 200}, 1},
                      CullCase{"touching edge is no intersection", 2, 0, 0, {10, 0, 20, 10}, 0},
                      CullCase{"full redraw draws all", 2, 1, 0, {50, 50, 60, 60}, 1},
                      CullCase{"playing draws all", 2, 0, 1, {50, 50, 60, 60}, 1},
                      CullCase{"999 entries still cull", 999, 0, 0, {50, 50, 60, 60}, 0},
                      CullCase{"1000 entries draw all", 1000, 0, 0, {50, 50, 60, 60}, 1}),
    [](const ::testing::TestParamInfo<CullCase> &info) { return CaseName(info.param.what); });

// Width 641 becomes 642 while the height stays as asked. The new background key holds a placement
// of 65535, and the free also deletes and clears the canvas snapshot, which the test creates
// itself.
TEST(OffscreenSurfaceTest, OddWidthGivesEvenSurfacesAndFreeClearsThem) {
    TestStartHeadless();
    HDC screen = GetDC(0);
    CreateOffscreenDCs(screen, 641, 480);
    for (const OffscreenSurface *s : {&BackgroundCacheSurface, &CompositionSurface, &CanvasBackSurface}) {
        ASSERT_NE(s->dc, 0u);
        BITMAP bm{};
        GetObjectA(s->bitmap, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, 642);
        EXPECT_EQ(bm.bmHeight, 480);
    }
    EXPECT_EQ(BackgroundKey.placement[0], 65535);
    CanvasSnapshotBitmap = CreateCompatibleBitmap(screen, 8, 8);
    CanvasSnapshotValid = 1;
    FreeOffscreenDCs();
    EXPECT_EQ(BackgroundCacheSurface.dc, 0u);
    EXPECT_EQ(CanvasBackSurface.bitmap, 0u);
    EXPECT_EQ(CanvasSnapshotBitmap, 0u);
    EXPECT_EQ(CanvasSnapshotValid, 0);
    ReleaseDC(0, screen);
    TestStop();
}

TEST(OffscreenSurfaceTest, BackgroundCacheKeyFollowsThePage) {
    TestStartHeadless();
    HDC screen = GetDC(0);
    CreateOffscreenDCs(screen, 64, 48);
    PageRecord page{};
    page.backgroundWidth = 64;
    page.backgroundHeight = 48;
    EXPECT_EQ(IsBackgroundCached(&page), 0) << "a new cache fits no page";
    RenderBackgroundCache(&page);
    EXPECT_EQ(IsBackgroundCached(&page), 1);
    page.backgroundX = 3;
    EXPECT_EQ(IsBackgroundCached(&page), 0) << "another placement";
    // The old placement is put back first, so the miss that follows can come only from the
    // invalidation.
    page.backgroundX = 0;
    InvalidateBackgroundCache();
    EXPECT_EQ(IsBackgroundCached(&page), 0);
    FreeOffscreenDCs();
    ReleaseDC(0, screen);
    TestStop();
}

// The copy takes right and bottom as inclusive: (2, 3, 5, 7) moves 4 x 5 pixels, so (5, 7) turns
// white while (6, 7) and (5, 8) stay black. FillRect leaves its right and bottom edges out, hence
// 16 for a surface of 16.
TEST(OffscreenSurfaceTest, BackgroundCopyIncludesRightAndBottomEdges) {
    TestStartHeadless();
    HDC screen = GetDC(0);
    CopyBackgroundRect(screen, nullptr); // no surfaces: nothing happens
    CreateOffscreenDCs(screen, 16, 16);
    RECT all{0, 0, 16, 16};
    FillRect(BackgroundCacheSurface.dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    FillRect(CompositionSurface.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    RECT r{2, 3, 5, 7};
    CopyBackgroundRect(CompositionSurface.dc, &r);
    HDC dc = CompositionSurface.dc;
    EXPECT_EQ(GetPixel(dc, 2, 3), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 5, 7), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 6, 7), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 8), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 3), RGB(0, 0, 0));
    FreeOffscreenDCs();
    ReleaseDC(0, screen);
    TestStop();
}

} // namespace
