// 32-bit pixel arrays to 24-bit bitmaps, channel offsets, and text placed in a rectangle.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "render/pixel_helpers.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Checks packing of 0x00RRGGBB arrays into 24-bit bitmaps, per-channel offsets with clamping, and
// text placed in a rectangle. The bitmap tests pack an array, then read the raw bytes back through
// BitmapBytes to compare colour order and row padding. The offset cases run one table through both
// the 32-bit and the 24-bit function. The text test draws on a white bitmap and measures the dark
// pixels with InkBounds.
class PixelHelperTest : public HeadlessTest {};

// The buffer starts as 0xEE so that bytes GetBitmapBits leaves unwritten show up as a mismatch
// instead of passing for black padding.
std::vector<uint8_t> BitmapBytes(HBITMAP bitmap, size_t bytes) {
    std::vector<uint8_t> out(bytes, 0xEE);
    GetBitmapBits(bitmap, (LONG)bytes, out.data());
    return out;
}

TEST_F(PixelHelperTest, OddWidthRowsArePaddedWithBlack) {
    const uint32_t pixels[] = {0x112233, 0x112233, 0x112233};
    HBITMAP bitmap = CreateBitmapFromRGB32(pixels, 3, 1);
    ASSERT_NE(bitmap, 0u);
    BITMAP bm{};
    GetObjectA(bitmap, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    std::vector<uint8_t> expect = {0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0, 0, 0};
    EXPECT_EQ(BitmapBytes(bitmap, 12), expect);
    DeleteObject(bitmap);
}

TEST_F(PixelHelperTest, RowsOfOddAndEvenWidthsKeepTheirPixels) {
    for (int w : {1, 2, 5}) {
        // Rounds the width up to even: 1 gives 2, 2 stays 2, 5 gives 6. An even count of 3-byte
        // pixels fills whole 16-bit words, so the rows from GetBitmapBits follow each other
        // without further padding and the index below holds.
        const int h = 3, padded = (w + 1) & ~1;
        std::vector<uint32_t> pixels(w * h);
        // The largest factor is 15, giving 0x0F1E2D, so no channel carries into the next.
        for (int i = 0; i < w * h; ++i)
            pixels[i] = 0x00010203u * (uint32_t)(i + 1);
        HBITMAP bitmap = CreateBitmapFromRGB32(pixels.data(), w, h);
        ASSERT_NE(bitmap, 0u);
        std::vector<uint8_t> bytes = BitmapBytes(bitmap, padded * 3 * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < padded; ++x) {
                const uint8_t *p = &bytes[(y * padded + x) * 3];
                uint32_t want = x < w ? pixels[y * w + x] : 0;
                EXPECT_EQ((uint32_t)(p[0] | p[1] << 8 | p[2] << 16), want) << w << " " << x << "," << y;
            }
        DeleteObject(bitmap);
    }
}

TEST_F(PixelHelperTest, SetBitmapWritesRowsBackOverThePixels) {
    const int w = 3, h = 2;
    HBITMAP bitmap = CreateBitmap(4, h, 1, 24, nullptr);
    uint32_t pixels[w * h] = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
    // The result is the padded width, 3 rounded up to 4. Two packed rows of 12 bytes take exactly
    // the 24 bytes of the six array elements, which is why the whole array can be compared
    // afterwards.
    EXPECT_EQ(SetBitmapFromRGB32(bitmap, w, h, pixels, 1), 4);
    std::vector<uint8_t> expect = {3,  2,  1,  6,  5,  4,  9,  8,  7,  0, 0, 0,
                                   12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0};
    EXPECT_EQ(BitmapBytes(bitmap, 24), expect);
    EXPECT_EQ(memcmp(pixels, expect.data(), 24), 0);
    DeleteObject(bitmap);
}

TEST_F(PixelHelperTest, WriteBackOfOnePixelWidthStaysInsideThePixels) {
    HBITMAP bitmap = CreateBitmap(2, 1, 1, 24, nullptr);
    uint32_t pixel = 0x00AABBCC; // padded row needs 6 bytes, the array has 4
    EXPECT_EQ(SetBitmapFromRGB32(bitmap, 1, 1, &pixel, 1), 2);
    std::vector<uint8_t> expect = {0xCC, 0xBB, 0xAA, 0, 0, 0};
    EXPECT_EQ(BitmapBytes(bitmap, 6), expect);
    DeleteObject(bitmap);
}

struct OffsetCase {
    const char *name;
    uint32_t pixel;
    int top, red, green, blue, common;
    uint32_t result;
};

// Listed by its name rather than as a byte dump.
void PrintTo(const OffsetCase &c, std::ostream *os) {
    *os << c.name;
}

class OffsetChannelsTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(OffsetChannelsTest, ClampsEachChannel) {
    const OffsetCase &c = GetParam();
    // Offsets are summed before clamping: in LargeNegativeCommonOffset the top byte is 255 + 1 -
    // 200 = 56 (0x38), while clamping after the first step would give 55.
    EXPECT_EQ(OffsetPixelChannels32(c.pixel, c.top, c.red, c.green, c.blue, c.common), c.result);
    // The 24-bit variant takes its bytes blue first and has no top byte, so the expected result is
    // masked to the low 24 bits.
    const uint8_t in[3] = {(uint8_t)c.pixel, (uint8_t)(c.pixel >> 8), (uint8_t)(c.pixel >> 16)};
    uint8_t out[3] = {};
    EXPECT_EQ(OffsetPixelChannels24(out, in, c.red, c.green, c.blue, c.common), out);
    EXPECT_EQ((uint32_t)(out[0] | out[1] << 8 | out[2] << 16), c.result & 0xFFFFFF);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OffsetChannelsTest,
    ::testing::Values(OffsetCase{"RedAndBlueClampAtBothEnds", 0x00FF0010, 0, 10, 0, -20, 0, 0x00FF0000},
                      OffsetCase{"CommonOffsetAddsToEveryByte", 0x80102030, 5, 1, 2, 3, 10, 0x8F1B2C3D},
                      OffsetCase{"LargeNegativeCommonOffset", 0xFF808080, 1, 0, 0, 0, -200, 0x38000000},
                      OffsetCase{"OffsetsPastTheRangeClamp", 0x00000000, -1, 300, -1, 0, 0, 0x00FF0000}),
    [](const ::testing::TestParamInfo<OffsetCase> &info) { return info.param.name; });

// Columns and rows of the bitmap that hold dark pixels.
RECT InkBounds(HDC dc, int w, int h) {
    // The box starts inside out, so the first dark pixel sets all four sides. Without ink, right
    // stays -1 and left stays w, which the caller detects as right < left.
    RECT r{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((GetPixel(dc, x, y) & 0xFF) < 128) {
                r.left = x < r.left ? x : r.left;
                r.top = y < r.top ? y : r.top;
                r.right = x > r.right ? x : r.right;
                r.bottom = y > r.bottom ? y : r.bottom;
            }
    return r;
}

TEST_F(PixelHelperTest, TextIsPlacedByAlignmentAndSettingsComeBack) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 40);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // These settings differ from the OPAQUE mode and the black and white passed to DrawTextInRect,
    // so a setting that is not restored is noticed.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(4, 5, 6));
    UINT align = GetTextAlign(dc);
    struct {
        UINT alignment;
        // For the rectangle at x 20, width 100: left 20, centre 20 + 50 = 70, right 20 + 100 =
        // 120.
        int anchor; // the x the text is placed by
    } cases[] = {{0, 20}, {6, 70}, {2, 120}};
    for (auto c : cases) {
        // Wiped on each pass, or the ink of the previous alignment would widen the measured box.
        RECT all{0, 0, 200, 40};
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        DrawTextInRect(dc, 20, 5, 100, 20, "MM", RGB(0, 0, 0), RGB(255, 255, 255), OPAQUE, c.alignment);
        RECT ink = InkBounds(dc, 200, 40);
        ASSERT_GE(ink.right, ink.left) << c.alignment;
        EXPECT_GE(ink.top, 7) << "two pixels below y";
        if (c.alignment == 0)
            EXPECT_GE(ink.left, c.anchor);
        else if (c.alignment == 2)
            EXPECT_LE(ink.right, c.anchor);
        else
            EXPECT_LE(std::abs((ink.left + ink.right) / 2 - c.anchor), 2);
        EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
        EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
        EXPECT_EQ(GetBkColor(dc), RGB(4, 5, 6));
        EXPECT_EQ(GetTextAlign(dc), align);
    }
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(0, screen);
}

} // namespace
