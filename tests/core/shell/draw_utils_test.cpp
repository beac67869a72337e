// The even-width rule, 24-bit bits to 32-bit pixels, the solid pattern brushes and the
// working page's background reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/document/page_store.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "render/surfaces.h"
#include "tests/platform/headless_fixture.h"

namespace {

class DrawUtilsTest : public HeadlessTest {
  protected:
    // Brushes go before the base tear-down ends the layer they were created in. The depth words
    // are put back because one test changes them.
    void TearDown() override {
        DeleteSolidPatternBrushes();
        DisplayDepth = {32, 4};
        HeadlessTest::TearDown();
    }
};

// A memory DC holding a bitmap of the given depth, w x h, cleared to a marker colour.
struct Canvas {
    // The depth is given explicitly instead of being taken from the screen, so a target of 24 bits
    // can be drawn on while the display has 32, and the reverse.
    Canvas(int w, int h, int bits) : width(w), height(h), depth(bits) {
        dc = CreateCompatibleDC(0);
        bitmap = CreateBitmap(w, h, 1, bits, nullptr);
        old = SelectObject(dc, bitmap);
        HBRUSH marker = CreateSolidBrush(RGB(1, 2, 3));
        RECT all = {0, 0, w, h};
        FillRect(dc, &all, marker);
        DeleteObject(marker);
    }
    ~Canvas() {
        // The old bitmap is selected back first, since GDI does not delete a bitmap that is still
        // selected into a DC.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // 0x00RRGGBB read from the bitmap's own bytes.
    uint32_t Pixel(int x, int y) const {
        // Rows at 24 bits are padded to an even number of pixels: a width of 21 gives 22 * 3 = 66
        // bytes. At 32 bits there is no padding.
        size_t stride =
            depth == 32 ? static_cast<size_t>(width) * 4 : static_cast<size_t>(RoundUpToEven(width)) * 3;
        std::vector<uint8_t> bytes(stride * static_cast<size_t>(height));
        // A short read would mean the row length above does not match the bitmap, and the pixel
        // would be taken from the wrong place.
        EXPECT_EQ(GetBitmapBits(bitmap, static_cast<LONG>(bytes.size()), bytes.data()),
                  static_cast<LONG>(bytes.size()));
        const uint8_t *p =
            bytes.data() + stride * static_cast<size_t>(y) + static_cast<size_t>(x) * (depth / 8);
        // Bytes lie in memory as blue, green, red, so the third one becomes the highest part of
        // the result.
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    int width, height, depth;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// The constructor's RGB(1, 2, 3) in the form Pixel() returns; finding it means that nothing was
// drawn there.
constexpr uint32_t kMarker = 0x010203;

} // namespace

TEST(RoundUpToEven, OddNumbersRiseToTheNextEvenOne) {
    // Rising also holds below zero: -3 becomes -2 and -1 becomes 0, not the even number further
    // from zero.
    const int cases[][2] = {{0, 0}, {1, 2}, {2, 2}, {639, 640}, {640, 640}, {-3, -2}, {-1, 0}, {-4, -4}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundUpToEven(c[0]), c[1]) << c[0];
}

TEST_F(DrawUtilsTest, TwentyFourBitRowsBecomeThirtyTwoBitPixelsSkippingThePadding) {
    // 3 x 2 pixels: each row is 4 pixels (12 bytes), the fourth one padding.
    const uint8_t bits[24] = {
        0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0xEE, 0xEE, 0xEE,
        0x31, 0x32, 0x33, 0x41, 0x42, 0x43, 0x51, 0x52, 0x53, 0xDD, 0xDD, 0xDD,
    };
    // Widths 3 and 4 have the same 12-byte rows, so the same bytes serve both, and a picture 3
    // pixels wide may be read from a bitmap of either width.
    for (int bitmapWidth : {3, 4}) {
        SCOPED_TRACE(bitmapWidth);
        HBITMAP bmp = CreateBitmap(bitmapWidth, 2, 1, 24, bits);
        ASSERT_TRUE(bmp);
        // Six pixels are expected; the seventh entry is a guard that shows a write past the end.
        std::vector<uint32_t> out(7, 0xCAFEBABE);
        // The result is the width in pixels of a stored row, padding included: 4 for a picture 3
        // wide.
        EXPECT_EQ(BitmapTo32BitPixels(bmp, 3, 2, out.data()), 4);
        // The first three bytes 01 02 03 become 0x030201 with a zero top byte. Neither 0xEE nor
        // 0xDD appears, so the padding was skipped on both rows.
        const std::vector<uint32_t> want = {0x030201, 0x131211, 0x232221,  0x333231,
                                            0x434241, 0x535251, 0xCAFEBABE};
        EXPECT_EQ(out, want);
        DeleteObject(bmp);
    }
}

TEST_F(DrawUtilsTest, EvenWidthHasNoPaddingToSkip) {
    const uint8_t bits[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    HBITMAP bmp = CreateBitmap(4, 1, 1, 24, bits);
    std::vector<uint32_t> out(4);
    EXPECT_EQ(BitmapTo32BitPixels(bmp, 4, 1, out.data()), 4);
    EXPECT_EQ(out, (std::vector<uint32_t>{0x030201, 0x060504, 0x090807, 0x0C0B0A}));
    DeleteObject(bmp);
}

TEST_F(DrawUtilsTest, BitmapsOfAnotherLayoutAreNotRead) {
    HBITMAP wide32 = CreateBitmap(3, 1, 1, 32, nullptr);
    HBITMAP narrow24 = CreateBitmap(2, 1, 1, 24, nullptr);
    HBITMAP short24 = CreateBitmap(3, 1, 1, 24, nullptr);
    // Six entries are room enough for the largest request, 3 x 2, and the value 7 shows whether a
    // refused call wrote something.
    std::vector<uint32_t> out(6, 7);
    // In turn: wrong depth, rows too narrow, too few rows, no width, no output and no bitmap. Each
    // gives 0 and leaves the output as it was.
    EXPECT_EQ(BitmapTo32BitPixels(wide32, 3, 1, out.data()), 0);
    EXPECT_EQ(BitmapTo32BitPixels(narrow24, 3, 1, out.data()), 0);
    EXPECT_EQ(BitmapTo32BitPixels(short24, 3, 2, out.data()), 0);
    EXPECT_EQ(BitmapTo32BitPixels(short24, 0, 1, out.data()), 0);
    EXPECT_EQ(BitmapTo32BitPixels(short24, 3, 1, nullptr), 0);
    EXPECT_EQ(BitmapTo32BitPixels(0, 3, 1, out.data()), 0);
    EXPECT_EQ(out, std::vector<uint32_t>(6, 7));
    DeleteObject(wide32);
    DeleteObject(narrow24);
    DeleteObject(short24);
}

// Each brush of the set that matches the display depth fills with exactly its colour,
// on 32-bit and on 24-bit bitmaps alike.
TEST_F(DrawUtilsTest, PatternBrushesFillExactBlackGreyAndWhite) {
    CreateSolidPatternBrushes();
    // Both sets are made whatever the display depth is, so a later switch of depth finds its
    // brushes ready.
    for (int i = 0; i < kSolidPatternCount; ++i) {
        EXPECT_TRUE(SolidPatternBrush32[i]);
        EXPECT_TRUE(SolidPatternBrush24[i]);
    }
    const uint32_t colors[kSolidPatternCount] = {0x000000, 0x808080, 0xFFFFFF};
    for (int displayBits : {32, 24}) {
        // The display depth chooses the brush set, while the target's depth varies separately,
        // which gives four combinations for each colour.
        DisplayDepth = displayBits == 32 ? DisplayDepthWords{32, 4} : DisplayDepthWords{24, 3};
        for (int targetBits : {32, 24}) {
            for (int index = 0; index < kSolidPatternCount; ++index) {
                SCOPED_TRACE(testing::Message()
                             << "display " << displayBits << " target " << targetBits << " index " << index);
                // Odd sizes and an uneven corner, so the fill does not start on an even column or
                // row and the 24-bit rows need padding.
                Canvas c(21, 13, targetBits);
                RECT rc = {2, 3, 19, 11};
                FillRectSolidPattern(c.dc, &rc, index);
                // The right and bottom edges are not part of the rectangle: (18, 10) is the last
                // pixel filled, while (19, 10) and (9, 11) keep the marker.
                for (auto [x, y] : {std::pair{2, 3}, {18, 10}, {9, 7}, {10, 4}})
                    EXPECT_EQ(c.Pixel(x, y), colors[index]) << x << "," << y;
                for (auto [x, y] : {std::pair{1, 3}, {19, 10}, {9, 2}, {9, 11}})
                    EXPECT_EQ(c.Pixel(x, y), kMarker) << x << "," << y;
            }
        }
    }
}

TEST_F(DrawUtilsTest, PatternFillWithoutARectangleCoversThePage) {
    CreateSolidPatternBrushes();
    // Four pixels larger than the page each way, so a fill that ran past the page would be seen.
    Canvas c(PageSize.cx + 4, PageSize.cy + 4, 32);
    FillRectSolidPattern(c.dc, nullptr, 2);
    EXPECT_EQ(c.Pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(c.Pixel(PageSize.cx - 1, PageSize.cy - 1), 0xFFFFFFu);
    EXPECT_EQ(c.Pixel(PageSize.cx, 0), kMarker);
    EXPECT_EQ(c.Pixel(0, PageSize.cy), kMarker);
}

TEST_F(DrawUtilsTest, OtherIndicesAndMissingBrushesFillNothing) {
    Canvas c(8, 8, 32);
    RECT rc = {0, 0, 8, 8};
    // An index that is valid, but without a brush behind it, must leave the picture alone and not
    // fall back to another colour.
    FillRectSolidPattern(c.dc, &rc, 0); // brushes not created yet
    CreateSolidPatternBrushes();
    for (int index : {-1, 3, 100})
        FillRectSolidPattern(c.dc, &rc, index);
    EXPECT_EQ(c.Pixel(4, 4), kMarker);
    DeleteSolidPatternBrushes();
    for (int i = 0; i < kSolidPatternCount; ++i)
        EXPECT_EQ(SolidPatternBrush32[i], 0u);
    // Deleting sets the handles to 0, so this fill is skipped just as it was before the brushes
    // were made.
    FillRectSolidPattern(c.dc, &rc, 1);
    EXPECT_EQ(c.Pixel(4, 4), kMarker);
}

TEST_F(DrawUtilsTest, BackgroundPictureIsLeftAloneWhileItCannotBeLoaded) {
    PageRecord page;
    std::memset(&page, 0, sizeof page);
    std::strcpy(page.background.path, "C:\\PICS\\BACK.JPG");
    Canvas c(16, 16, 32);
    EXPECT_EQ(DrawPageBackgroundPicture(c.dc, &page), 0);
    // The path is kept after the failed load; only the drawing is skipped and 0 returned.
    EXPECT_STREQ(page.background.path, "C:\\PICS\\BACK.JPG");
    EXPECT_EQ(c.Pixel(8, 8), kMarker);
}

TEST(ResetCurrentPageBackground, ForgetsThePictureAndTheAnimationName) {
    std::strcpy(CurrentPage.background.path, "C:\\PICS\\BACK.JPG");
    // A bare number and not a loaded name; the reset just has to turn it into 0.
    CurrentPage.animationPath = 0x12345;
    CurrentPage.backgroundX = 7;
    ResetCurrentPageBackground();
    EXPECT_EQ(CurrentPage.background.path[0], 0);
    EXPECT_EQ(CurrentPage.animationPath, 0u);
    // The position is not part of the reset, so it is put back by hand for the tests that follow.
    EXPECT_EQ(CurrentPage.backgroundX, 7);
    CurrentPage.backgroundX = 0;
}

TEST_F(DrawUtilsTest, ResettingThePageBackgroundFreesTheCanvasSnapshot) {
    CanvasSnapshotBitmap = CreateBitmap(8, 8, 1, 32, nullptr);
    ASSERT_NE(CanvasSnapshotBitmap, 0u);
    // The reset clears the global, so the handle is copied first to ask about the bitmap
    // afterwards.
    const HBITMAP snapshot = CanvasSnapshotBitmap;
    CanvasSnapshotValid = 1;
    ResetCurrentPageBackground();
    EXPECT_EQ(CanvasSnapshotBitmap, 0u);
    EXPECT_EQ(CanvasSnapshotValid, 0);
    BITMAP bm{};
    // GetObjectA gives 0 for a handle that no longer exists, which tells a released bitmap from
    // one that was merely forgotten.
    EXPECT_EQ(GetObjectA(snapshot, sizeof bm, &bm), 0) << "the old snapshot is released";
}
