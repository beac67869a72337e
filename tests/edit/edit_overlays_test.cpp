// The editing aids over the page, as pixels on a black 640 x 480 page: grid dots, the
// title-safe frame and the guide lines, each taken off exactly before it is drawn anew.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/document/page_store.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "tests/platform/gdi/gdi_test_util.h"
#include "tests/platform/headless_fixture.h"

namespace {

constexpr int kW = 640, kH = 480;
// Device pixel words 0x00RRGGBB.
constexpr uint32_t kDot = 0xFFFF00;   // red and green inverted
constexpr uint32_t kLine = 0x00FF00;  // pure green
// These words are not COLORREFs, which hold red in the low byte; as a COLORREF the same number
// would be yellow.
constexpr uint32_t kFrame = 0x00FFFF; // cyan

using Image = std::vector<uint32_t>;

// Turns the bitmap into one word per pixel with no row padding, so images can be compared as whole
// vectors. The bytes lie in the order blue, green, red, and a fourth byte is left out, so it can't
// make equal colours differ.
Image Pixels(const MemDc &m) {
    std::vector<uint8_t> bytes = m.Bytes();
    Image out(size_t(m.w) * m.h);
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++) {
            const uint8_t *p = bytes.data() + size_t(y) * m.Stride() + size_t(x) * (m.bpp / 8);
            out[size_t(y) * m.w + x] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        }
    return out;
}

// The dots as the plain rule gives them, pixel by pixel.
void XorReferenceDots(Image &image, int sx, int sy) {
    // Starting at one full spacing leaves row 0 and column 0 empty. A spacing of 30 or more
    // doubles the dot in that direction only, and the bounds check cuts a doubled dot at the page
    // edge: with sy 479 the second row would be 480 and is dropped.
    for (int y = sy; y < kH; y += sy)
        for (int x = sx; x < kW; x += sx)
            for (int dy = 0; dy <= (sy >= 30 ? 1 : 0); dy++)
                for (int dx = 0; dx <= (sx >= 30 ? 1 : 0); dx++)
                    if (x + dx < kW && y + dy < kH)
                        image[size_t(y + dy) * kW + x + dx] ^= kDot;
}

// Uses XOR like the overlays themselves, so a crossing with a dot comes out right: 0xFFFF00 ^
// 0x00FF00 leaves 0xFF0000 there.
void XorReferenceLine(Image &image, int x) {
    for (int y = 0; y < kH; y++)
        image[size_t(y) * kW + x] ^= kLine;
}

int CountLit(const Image &image) {
    int n = 0;
    for (uint32_t p : image)
        n += p != 0;
    return n;
}

// Gives each test a black page and known overlay settings. The settings are globals, so the old
// values are kept in SetUp and put back in TearDown.
class EditOverlays : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        savedPage = CurrentPage;
        savedSize = PageSize;
        savedGrid = ViewGridMode;
        savedLines = AlignmentLineMode;
        PageSize = SIZE{kW, kH};
        CurrentPage.gridX = 30;
        CurrentPage.gridY = 20;
        CurrentPage.alignLine1 = 100;
        CurrentPage.alignLine2 = 320;
        CurrentPage.alignLine3 = 540;
        ViewGridMode = 0;
        AlignmentLineMode = 0;
        // The overlays are taken off by a second XOR at the recorded places. A record left from
        // another page would make the first draw put old marks on this black one, so it is cleared
        // here and again in TearDown.
        ForgetEditOverlays();
        page = new MemDc(kW, kH, 32);
        page->Fill(0);
    }
    void TearDown() override {
        delete page;
        ForgetEditOverlays();
        CurrentPage = savedPage;
        PageSize = savedSize;
        ViewGridMode = savedGrid;
        AlignmentLineMode = savedLines;
        HeadlessTest::TearDown();
    }
    Image Black() const { return Image(size_t(kW) * kH, 0); }
    MemDc *page = nullptr;
    PageRecord savedPage;
    SIZE savedSize;
    int savedGrid = 0, savedLines = 0;
};

struct DotCase {
    int sx, sy;
    // Written as columns x dot width x rows x dot height, which checks the count apart from the
    // reference loop.
    int lit; // pixels lit on the black page
};

class GridDotSpacing : public EditOverlays, public ::testing::WithParamInterface<DotCase> {};

// Compares with the reference image and also with a count worked out by hand, so a mistake shared
// by the drawing code and the reference loop would still show.
TEST_P(GridDotSpacing, DotsLieOnMultiplesOfTheSpacingAndWidenFromThirty) {
    const DotCase c = GetParam();
    XorGridDots(page->dc, c.sx, c.sy);
    Image expected = Black();
    XorReferenceDots(expected, c.sx, c.sy);
    const Image got = Pixels(*page);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(CountLit(got), c.lit);
    for (int x = 0; x < kW; x++)
        EXPECT_EQ(got[x], 0u) << "row 0, x " << x;
    for (int y = 0; y < kH; y++)
        EXPECT_EQ(got[size_t(y) * kW], 0u) << "column 0, y " << y;
    // A second pass takes every dot off.
    XorGridDots(page->dc, c.sx, c.sy);
    EXPECT_EQ(Pixels(*page), Black());
}

// For 30 x 20 the columns run 30 to 630 (21) and the rows 20 to 460 (23), as 640 and 480 are off
// the page: 21 x 2 x 23 = 966. For 1 x 479 there are 639 columns and one row, whose second line
// falls off the page.
INSTANTIATE_TEST_SUITE_P(Spacings, GridDotSpacing,
                         ::testing::Values(DotCase{30, 20, 21 * 2 * 23}, // two wide, one high
                                           DotCase{40, 40, 15 * 2 * 11 * 2}, DotCase{10, 10, 63 * 47},
                                           DotCase{100, 7, 6 * 2 * 68}, DotCase{1, 479, 639}));

// A step of 0 or less would never carry a loop to the page's end, so the test also proves that the
// call returns.
TEST_F(EditOverlays, ASpacingBelowOneDrawsNoDotsAndEnds) {
    for (const DotCase c : {DotCase{0, 10, 0}, DotCase{10, 0, 0}, DotCase{-5, -5, 0}, DotCase{0, 0, 0}}) {
        XorGridDots(page->dc, c.sx, c.sy);
        EXPECT_EQ(CountLit(Pixels(*page)), 0);
    }
    // The same through the recorded path: the frame is drawn, redrawn and hidden while the spacing
    // is 0. The page ends black only if drawing and taking off treat that spacing alike.
    CurrentPage.gridX = 0;
    CurrentPage.gridY = 0;
    ViewGridMode = 3;
    DrawEditOverlays(page->dc, 1);
    DrawEditOverlays(page->dc, 1);
    ViewGridMode = 0;
    DrawEditOverlays(page->dc, 1);
    EXPECT_EQ(Pixels(*page), Black());
}

// The clip is the union of two separate rectangles, which no single bounding box describes;
// drawing by the box alone would light dots in the gap between them.
TEST_F(EditOverlays, AClipOfSeveralRectanglesGivesTheSamePixelsInsideIt) {
    HRGN clip = CreateRectRgn(0, 0, 200, 200);
    HRGN second = CreateRectRgn(300, 100, 640, 480);
    CombineRgn(clip, clip, second, RGN_OR);
    // GDI copies the region into the DC, so the handle stays ours: it serves the point tests below
    // and is deleted at the end.
    SelectClipRgn(page->dc, clip);
    XorGridDots(page->dc, 30, 20);
    SelectClipRgn(page->dc, 0);
    Image expected = Black();
    XorReferenceDots(expected, 30, 20);
    const Image got = Pixels(*page);
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            const bool inside = PtInRegion(clip, x, y);
            // ASSERT stops at the first wrong pixel instead of reporting up to 307200 of them.
            ASSERT_EQ(got[size_t(y) * kW + x], inside ? expected[size_t(y) * kW + x] : 0u) << x << "," << y;
        }
    DeleteObject(clip);
    DeleteObject(second);
}

// Mode 5 draws all three lines. The clip cuts each of them: the one at 100 lies in the first
// rectangle and ends at row 199, while those at 320 and 540 lie in the second and start at row
// 100.
TEST_F(EditOverlays, GuideLinesUnderAClipOfSeveralRectanglesAreDrawnInsideItOnly) {
    HRGN clip = CreateRectRgn(0, 0, 200, 200);
    HRGN second = CreateRectRgn(300, 100, 640, 480);
    CombineRgn(clip, clip, second, RGN_OR);
    SelectClipRgn(page->dc, clip);
    AlignmentLineMode = 5;
    DrawGuideLines(page->dc, 1);
    SelectClipRgn(page->dc, 0);
    Image expected = Black();
    for (int x : {100, 320, 540})
        XorReferenceLine(expected, x);
    const Image got = Pixels(*page);
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            const bool inside = PtInRegion(clip, x, y);
            ASSERT_EQ(got[size_t(y) * kW + x], inside ? expected[size_t(y) * kW + x] : 0u) << x << "," << y;
        }
    DeleteObject(clip);
    DeleteObject(second);
}

// The frame runs from (70, 40) to (570, 440). Walking its outline meets 2 x (500 + 400) = 1800
// pixels with each corner counted once, so a gap or a doubled side would change the count.
TEST_F(EditOverlays, TheTitleSafeFrameLiesOnItsPolylineOnly) {
    XorTitleSafeFrame(page->dc);
    const Image got = Pixels(*page);
    int lit = 0, cyan = 0;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            const uint32_t p = got[size_t(y) * kW + x];
            if (!p)
                continue;
            lit++;
            // The dashes in cyan; the gaps inverted by the DC's background colour (white) as
            // a dotted pen draws them in the opaque background mode.
            EXPECT_TRUE(p == kFrame || p == 0xFFFFFFu) << std::hex << p;
            cyan += p == kFrame;
            const bool onSide = ((x == 70 || x == kW - 70) && y >= 40 && y <= kH - 40) ||
                                ((y == 40 || y == kH - 40) && x >= 70 && x <= kW - 70);
            EXPECT_TRUE(onSide) << x << "," << y;
        }
    // Every pixel of the 2 x (500 + 400) of the outline, about half of them cyan dashes.
    EXPECT_EQ(lit, 1800);
    // The bounds are one and two thirds of the 1800 pixels, wide enough not to fix the exact dash
    // pattern.
    EXPECT_GT(cyan, 600);
    EXPECT_LT(cyan, 1200);
    XorTitleSafeFrame(page->dc);
    EXPECT_EQ(Pixels(*page), Black());
}

// Where a dot lies on the frame, as at (90, 40), the two XOR each other, so the expected page is
// the XOR of both images and not one laid over the other.
TEST_F(EditOverlays, BoxAndGridShowsBothAndHideTakesBothOff) {
    ViewGridMode = 3;
    DrawEditOverlays(page->dc, 1);
    Image dots = Black();
    XorReferenceDots(dots, 30, 20);
    // The frame's dashes are taken from a drawing on a page of its own, as the test has no
    // reference loop for them.
    MemDc frameOnly(kW, kH, 32);
    frameOnly.Fill(0);
    XorTitleSafeFrame(frameOnly.dc);
    Image expected = Pixels(frameOnly);
    for (size_t i = 0; i < expected.size(); i++)
        expected[i] ^= dots[i];
    EXPECT_EQ(Pixels(*page), expected);
    const EditOverlayRecord r = GetEditOverlayRecord();
    EXPECT_EQ(r.dotsX, 30);
    EXPECT_EQ(r.dotsY, 20);
    EXPECT_EQ(r.frame, 1);
    ViewGridMode = 0;
    DrawEditOverlays(page->dc, 1);
    EXPECT_EQ(Pixels(*page), Black());
}

// A plain second XOR would blank the page. The calls must take the recorded copy off before
// drawing again; the final count makes sure the two equal images are not both empty.
TEST_F(EditOverlays, DrawingTwiceWithShowLeavesOneCopy) {
    ViewGridMode = 3;
    AlignmentLineMode = 5;
    DrawEditOverlays(page->dc, 1);
    DrawGuideLines(page->dc, 1);
    const Image once = Pixels(*page);
    DrawEditOverlays(page->dc, 1);
    DrawGuideLines(page->dc, 1);
    EXPECT_EQ(Pixels(*page), once);
    EXPECT_GT(CountLit(once), 0);
}

// The old dots must come off at the recorded 30 x 20, not at the new 40 x 40. Places shared by
// both spacings, such as (120, 40), must end lit as well.
TEST_F(EditOverlays, ChangingTheSpacingTakesTheOldDotsOffExactly) {
    ViewGridMode = 2;
    DrawEditOverlays(page->dc, 1);
    CurrentPage.gridX = 40;
    CurrentPage.gridY = 40;
    DrawEditOverlays(page->dc, 1);
    Image expected = Black();
    XorReferenceDots(expected, 40, 40);
    EXPECT_EQ(Pixels(*page), expected);
}

// Mode 4 stands for lines one and three, mode 2 for line two. The record holds line n at index n -
// 1, with -1 for a line that is not on the page.
TEST_F(EditOverlays, LeftAndRightToCenterTakesLinesOneAndThreeOffAndDrawsLineTwo) {
    AlignmentLineMode = 4;
    DrawGuideLines(page->dc, 1);
    Image expected = Black();
    XorReferenceLine(expected, 100);
    XorReferenceLine(expected, 540);
    EXPECT_EQ(Pixels(*page), expected);
    AlignmentLineMode = 2;
    DrawGuideLines(page->dc, 1);
    expected = Black();
    XorReferenceLine(expected, 320);
    EXPECT_EQ(Pixels(*page), expected);
    const EditOverlayRecord r = GetEditOverlayRecord();
    EXPECT_EQ(r.lineX[0], -1);
    EXPECT_EQ(r.lineX[1], 320);
    EXPECT_EQ(r.lineX[2], -1);
}

// The line has to be erased at the recorded 100; erasing at the current 200 would leave the old
// line and blank the new one.
TEST_F(EditOverlays, AMovedLineIsTakenOffWhereItWasDrawn) {
    AlignmentLineMode = 1;
    DrawGuideLines(page->dc, 1);
    CurrentPage.alignLine1 = 200;
    DrawGuideLines(page->dc, 1);
    Image expected = Black();
    XorReferenceLine(expected, 200);
    EXPECT_EQ(Pixels(*page), expected);
}

// At (60, 20) dot and line overlap as 0xFF0000. Taking the old dot off by XOR must give back the
// line's pure green, which painting black or restoring a saved background would not.
TEST_F(EditOverlays, TheLinesStayDrawnWhenTheDotsChange) {
    CurrentPage.alignLine1 = 60; // on a dot column of the first spacing
    AlignmentLineMode = 1;
    ViewGridMode = 2;
    DrawEditOverlays(page->dc, 1);
    DrawGuideLines(page->dc, 1);
    CurrentPage.gridX = 50;
    DrawEditOverlays(page->dc, 1);
    Image expected = Black();
    XorReferenceDots(expected, 50, 20);
    XorReferenceLine(expected, 60);
    EXPECT_EQ(Pixels(*page), expected);
    EXPECT_EQ(GetEditOverlayRecord().lineX[0], 60);
}

// The modes stay switched on, so it is the argument 0 alone that stops the redraw after the erase.
// The sum of -3 stands for three positions of -1.
TEST_F(EditOverlays, ShowZeroOnlyTakesTheOverlaysOff) {
    ViewGridMode = 3;
    AlignmentLineMode = 5;
    DrawEditOverlays(page->dc, 1);
    DrawGuideLines(page->dc, 1);
    DrawEditOverlays(page->dc, 0);
    DrawGuideLines(page->dc, 0);
    EXPECT_EQ(Pixels(*page), Black());
    const EditOverlayRecord r = GetEditOverlayRecord();
    EXPECT_EQ(r.dotsX, -1);
    EXPECT_EQ(r.frame, -1);
    EXPECT_EQ(r.lineX[0] + r.lineX[1] + r.lineX[2], -3);
}

// Once the page is repainted the old marks are gone from the pixels. If the record stayed, the
// next draw would XOR them on as an erase and then off again as a draw, leaving the page empty.
TEST_F(EditOverlays, EnteringAPageForgetsWhatWasDrawn) {
    ViewGridMode = 3;
    AlignmentLineMode = 5;
    DrawEditOverlays(page->dc, 1);
    DrawGuideLines(page->dc, 1);
    // This clears the dots and the frame from the record too, not just the line positions, and
    // leaves the pixels alone.
    ForgetGuideLinePositions();
    const EditOverlayRecord r = GetEditOverlayRecord();
    EXPECT_EQ(r.dotsX, -1);
    EXPECT_EQ(r.dotsY, -1);
    EXPECT_EQ(r.frame, -1);
    EXPECT_EQ(r.lineX[0] + r.lineX[1] + r.lineX[2], -3);
    // The freshly painted page gets the overlays once.
    page->Fill(0);
    DrawEditOverlays(page->dc, 1);
    DrawGuideLines(page->dc, 1);
    EXPECT_GT(CountLit(Pixels(*page)), 0);
}

// Nothing may be recorded as drawn here, or the next draw on a real DC would begin by erasing
// marks that were never there.
TEST_F(EditOverlays, ANullDcDrawsNothing) {
    ViewGridMode = 3;
    AlignmentLineMode = 5;
    DrawEditOverlays(0, 1);
    DrawGuideLines(0, 1);
    const EditOverlayRecord r = GetEditOverlayRecord();
    EXPECT_EQ(r.dotsX, -1);
    EXPECT_EQ(r.lineX[1], -1);
}

TEST_F(EditOverlays, DrawPenLineDrawsOneSolidLineAndKeepsTheDcPen) {
    HGDIOBJ before = GetCurrentObject(page->dc, OBJ_PEN);
    // The line leaves out its end point, so x runs from 10 to 19 and lights 10 pixels. The colour
    // is a COLORREF with red in the low byte, and reads back as 0xFF0000 in the device words.
    DrawPenLine(page->dc, 10, 5, 20, 5, 0x0000FF); // red
    EXPECT_EQ(GetCurrentObject(page->dc, OBJ_PEN), before);
    const Image got = Pixels(*page);
    EXPECT_EQ(CountLit(got), 10);
    EXPECT_EQ(got[size_t(5) * kW + 10], 0xFF0000u);
    EXPECT_EQ(got[size_t(5) * kW + 19], 0xFF0000u);
}

} // namespace
