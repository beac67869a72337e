// Text output into memory DCs: colour, clipping, alignment, background, DrawText.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/settings.h"

namespace {

// Draws short strings into a white bitmap and judges the outcome by reading the pixels back. A
// Canvas sets up the DC, bitmap and font; the test sets colours, alignment or clip, draws, and
// then uses Ink to find the box of the non-white pixels. That box is compared with the extent or
// metrics reported for the same font, so no reference images are needed. The parameterised tests
// run at 24 and 32 bits per pixel, with the global code page set beforehand and put back
// afterwards.
constexpr int kW = 200;
constexpr int kH = 60;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A memory DC over a white bitmap of the given depth, with a Liberation Sans font.
struct Canvas {
    HDC dc = 0;
    HBITMAP bmp = 0;
    HGDIOBJ oldBmp = 0;
    HFONT font = 0;
    HGDIOBJ oldFont = 0;

    // A negative height asks for a character height of 20 pixels, not a cell height, so tmHeight
    // can be larger than 20.
    Canvas(int depth, int height = -20) : bpp(depth) {
        // Bitmap rows are padded to an even number of bytes. At 24 bits the pixel count is rounded
        // up to even before it is multiplied by 3: 200 pixels take 600 bytes, and 201 would take
        // 606.
        std::vector<uint8_t> bits(size_t(bpp == 32 ? kW * 4 : 3 * ((kW + 1) & ~1)) * kH, 0xFF);
        bmp = CreateBitmap(kW, kH, 1, UINT(bpp), bits.data());
        dc = CreateCompatibleDC(0);
        oldBmp = SelectObject(dc, bmp);
        LOGFONTA lf{};
        lf.lfHeight = height;
        lf.lfWeight = FW_NORMAL;
        std::strcpy(lf.lfFaceName, "Liberation Sans");
        font = CreateFontIndirectA(&lf);
        oldFont = SelectObject(dc, font);
    }
    // The old objects go back into the DC first, because a bitmap or font should not be deleted
    // while it is still selected.
    ~Canvas() {
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBmp);
        DeleteDC(dc);
        DeleteObject(bmp);
        DeleteObject(font);
    }
    int bpp;
    // The bitmap's pixels as COLORREFs, read from its bits (clip regions do not apply).
    std::vector<COLORREF> Pixels() const {
        int stride = bpp == 32 ? kW * 4 : 3 * ((kW + 1) & ~1);
        std::vector<uint8_t> bits(size_t(stride) * kH);
        EXPECT_EQ(GetBitmapBits(bmp, LONG(bits.size()), bits.data()), LONG(bits.size()));
        std::vector<COLORREF> out(size_t(kW) * kH);
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) {
                const uint8_t *p = bits.data() + size_t(y) * stride + x * (bpp / 8);
                // The bytes lie in the order blue, green, red, while RGB takes red first.
                out[size_t(y) * kW + x] = RGB(p[2], p[1], p[0]);
            }
        return out;
    }
    // Each call copies the whole bitmap, so loops over many pixels take one Pixels() copy instead.
    COLORREF At(int x, int y) const { return Pixels()[size_t(y) * kW + x]; }
    // Box of the pixels that are not white (all zero when none).
    RECT Ink(int *count = nullptr, COLORREF exact = CLR_INVALID, int *exactCount = nullptr) const {
        // The inverted start values let the first non-white pixel set all four edges. A lone pixel
        // at (10,12) gives {10,12,11,13}, with right and bottom exclusive.
        RECT r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        int n = 0, e = 0;
        std::vector<COLORREF> px = Pixels();
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) {
                COLORREF c = px[size_t(y) * kW + x];
                // The default CLR_INVALID matches nothing, since RGB leaves the top byte zero. The
                // test comes before the white check, so white itself can be counted as the exact
                // colour.
                if (c == exact)
                    e++;
                if (c == kWhite)
                    continue;
                n++;
                r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
                         std::max<LONG>(r.bottom, y + 1)};
            }
        if (count)
            *count = n;
        if (exactCount)
            *exactCount = e;
        return n ? r : RECT{0, 0, 0, 0};
    }
};

// gtest allows only letters, digits and underscores in a case name, which gives Depth24 and
// Depth32.
std::string DepthName(const ::testing::TestParamInfo<int> &info) {
    return "Depth" + std::to_string(info.param);
}

// The code page is global to the process. Saving it here and restoring it in TearDown keeps a test
// that switches it, such as DoubleByteTextDraws, from affecting later ones.
class TextOutTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        saved_ = plat::Settings().codePage;
        plat::Settings().codePage = 1252;
    }
    void TearDown() override { plat::Settings().codePage = saved_; }
    int saved_ = 0;
};

TEST_P(TextOutTest, DrawsInTheTextColourInsideTheTextBox) {
    Canvas c(GetParam());
    ASSERT_NE(c.dc, 0u);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(255, 0, 0));
    SIZE ext;
    ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "Hello", 5, &ext));
    ASSERT_TRUE(TextOutA(c.dc, 10, 10, "Hello", 5));
    int n = 0, red = 0;
    RECT ink = c.Ink(&n, RGB(255, 0, 0), &red);
    EXPECT_GT(red, 10); // solid parts of the stems take the colour exactly
    // One pixel of slack on each side allows for glyph edges that spill slightly over the measured
    // box.
    EXPECT_GE(ink.left, 10 - 1);
    EXPECT_LE(ink.right, 10 + ext.cx + 1);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + ext.cy);
    // Anti-aliased edges blend towards white: red stays full, green and blue are equal.
    std::vector<COLORREF> all = c.Pixels();
    for (int y = ink.top; y < ink.bottom; y++)
        for (int x = ink.left; x < ink.right; x++) {
            COLORREF px = all[size_t(y) * kW + x];
            EXPECT_EQ(GetRValue(px), 255);
            EXPECT_EQ(GetGValue(px), GetBValue(px));
        }
}

TEST_P(TextOutTest, NothingOutsideTheClipChanges) {
    Canvas c(GetParam());
    // With an opaque background the whole text box is painted, so any overrun past column 30 would
    // show even between the letters.
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, RGB(0, 0, 255));
    HRGN clip = CreateRectRgn(0, 0, 30, kH);
    SelectClipRgn(c.dc, clip);
    // The clip stays in force after this, because the DC works from its own copy of the region.
    DeleteObject(clip);
    ASSERT_TRUE(TextOutA(c.dc, 5, 5, "WWWWWWWW", 8));
    int n = 0;
    RECT ink = c.Ink(&n);
    EXPECT_GT(n, 0);
    EXPECT_LE(ink.right, 30);
    // And ETO_CLIPPED limits it further.
    SelectClipRgn(c.dc, 0);
    // The text starts at x 90, left of the rectangle, so the clip has to cut at its left edge as
    // well. Columns 99 and 120 are the nearest ones outside 100..120.
    RECT r{100, 0, 120, kH};
    ASSERT_TRUE(ExtTextOutA(c.dc, 90, 5, ETO_CLIPPED, &r, "WWWW", 4, nullptr));
    std::vector<COLORREF> px = c.Pixels();
    for (int y = 0; y < kH; y++) {
        EXPECT_EQ(px[size_t(y) * kW + 99], kWhite);
        EXPECT_EQ(px[size_t(y) * kW + 120], kWhite);
    }
    EXPECT_NE(c.At(110, 10), kWhite); // the opaque background inside
}

TEST_P(TextOutTest, AlignmentMovesTheText) {
    struct Case {
        UINT align;
        int expectLeft; // where the text box starts, relative to x
    };
    Canvas probe(GetParam());
    SIZE ext;
    ASSERT_TRUE(GetTextExtentPoint32A(probe.dc, "Middle", 6, &ext));
    const int x = 100;
    // The minus applies before the division, which truncates towards zero: a width of 61 gives
    // -30, so centred text at x 100 starts at 70.
    for (Case k : {Case{TA_LEFT, 0}, Case{TA_RIGHT, -ext.cx}, Case{TA_CENTER, -ext.cx / 2}}) {
        // A fresh canvas for each alignment keeps the box of one run out of the next one's Ink.
        Canvas c(GetParam());
        SetBkMode(c.dc, OPAQUE); // the background box shows exactly where the text went
        SetBkColor(c.dc, RGB(0, 0, 0));
        SetTextAlign(c.dc, k.align);
        ASSERT_TRUE(TextOutA(c.dc, x, 10, "Middle", 6));
        RECT ink = c.Ink();
        EXPECT_EQ(ink.left, x + k.expectLeft) << k.align;
        EXPECT_EQ(ink.right - ink.left, ext.cx) << k.align;
        EXPECT_EQ(ink.top, 10);
        EXPECT_EQ(ink.bottom - ink.top, ext.cy);
    }
    // TA_BASELINE puts the baseline at y.
    Canvas b(GetParam());
    TEXTMETRICA tm;
    GetTextMetricsA(b.dc, &tm);
    SetBkMode(b.dc, OPAQUE);
    SetBkColor(b.dc, RGB(0, 0, 0));
    SetTextAlign(b.dc, TA_BASELINE);
    ASSERT_TRUE(TextOutA(b.dc, 10, 40, "x", 1));
    // With the baseline at row 40, the painted box starts tmAscent rows above it.
    EXPECT_EQ(b.Ink().top, 40 - tm.tmAscent);
}

TEST_P(TextOutTest, DoubleByteTextDraws) {
    plat::Settings().codePage = 949;
    Canvas c(GetParam());
    SetBkMode(c.dc, TRANSPARENT);
    int n = 0;
    // The length counts bytes: two for the double-byte character and four for the letters. The
    // literal is split because "A" is a hex digit and would otherwise be read as part of the \xD1
    // escape.
    ASSERT_TRUE(TextOutA(c.dc, 10, 10,
                         "\xC7\xD1"
                         "AaBb",
                         6));
    RECT ink = c.Ink(&n);
    EXPECT_GT(n, 40);
    SIZE ext;
    ASSERT_TRUE(GetTextExtentPoint32A(c.dc,
                                      "\xC7\xD1"
                                      "AaBb",
                                      6, &ext));
    SIZE latin;
    ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "AaBb", 4, &latin));
    // Taking off the width of the letters alone leaves the width of the double-byte character.
    EXPECT_GT(ext.cx - latin.cx, 12); // the Hangul syllable is a full-width glyph
    EXPECT_LE(ink.right, 10 + ext.cx + 1);
}

INSTANTIATE_TEST_SUITE_P(Depths, TextOutTest, ::testing::Values(24, 32), DepthName);

// The derived fixture keeps the code page handling but is a suite of its own, so it needs its own
// instantiation below.
class DrawTextTest : public TextOutTest {};

TEST_P(DrawTextTest, CalcRectMeasuresLikeTextExtent) {
    Canvas c(GetParam());
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
    const char *text = "Measure me";
    SIZE ext;
    ASSERT_TRUE(GetTextExtentPoint32A(c.dc, text, int(std::strlen(text)), &ext));
    // The 1 x 1 rectangle cannot hold the text, so the size checked below must come from
    // measuring; only the top left corner is kept.
    RECT r{5, 7, 6, 8};
    EXPECT_EQ(DrawTextA(c.dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    EXPECT_EQ(r.right - r.left, ext.cx);
    EXPECT_EQ(r.bottom - r.top, tm.tmHeight);
    EXPECT_EQ(r.left, 5);
    // Nothing is drawn when measuring.
    int n = 0;
    c.Ink(&n);
    EXPECT_EQ(n, 0);
    // Word breaks make lines; the widest line sets the width.
    RECT narrow{0, 0, ext.cx - 5, 0};
    EXPECT_EQ(DrawTextA(c.dc, text, -1, &narrow, DT_CALCRECT | DT_WORDBREAK), 2 * tm.tmHeight);
    SIZE first;
    GetTextExtentPoint32A(c.dc, "Measure", 7, &first);
    EXPECT_EQ(narrow.right, first.cx);
    // Line breaks too, and '&' prefixes are not measured.
    RECT lines{0, 0, 500, 0};
    // "\r\n" counts as one break and the single "\n" as another, which makes three lines.
    EXPECT_EQ(DrawTextA(c.dc, "a\r\nb\nc", -1, &lines, DT_CALCRECT), 3 * tm.tmHeight);
    RECT pre{0, 0, 500, 0};
    DrawTextA(c.dc, "&Open", -1, &pre, DT_CALCRECT | DT_SINGLELINE);
    SIZE open;
    GetTextExtentPoint32A(c.dc, "Open", 4, &open);
    EXPECT_EQ(pre.right, open.cx);
    RECT raw{0, 0, 500, 0};
    DrawTextA(c.dc, "&Open", -1, &raw, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(raw.right, open.cx);
}

TEST_P(DrawTextTest, CentredTextStaysInsideItsRectangle) {
    Canvas c(GetParam());
    SetBkMode(c.dc, TRANSPARENT);
    // The middle of this rectangle is (100, 30). The tolerances are there because Ink measures the
    // glyphs, whose blank margins in the text cell are uneven.
    RECT r{40, 10, 160, 50};
    SIZE ext;
    GetTextExtentPoint32A(c.dc, "Centre", 6, &ext);
    ASSERT_GT(DrawTextA(c.dc, "Centre", 6, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 0);
    RECT ink = c.Ink();
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100.0, 3.0);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30.0, 4.0);
    // Longer than the rectangle: clipped to it.
    Canvas d(GetParam());
    RECT small{50, 10, 80, 40};
    SetBkMode(d.dc, TRANSPARENT);
    DrawTextA(d.dc, "WWWWWWWWWW", -1, &small, DT_LEFT | DT_SINGLELINE);
    RECT ink2 = d.Ink();
    EXPECT_GE(ink2.left, 50);
    EXPECT_LE(ink2.right, 80);
    // Right alignment ends at the right edge.
    Canvas e(GetParam());
    // Here the opaque background matters: it fills the text box up to its end, so the right edge
    // can be checked exactly, without the last letter's blank margin.
    SetBkMode(e.dc, OPAQUE);
    SetBkColor(e.dc, RGB(0, 0, 0));
    RECT right{20, 10, 180, 50};
    DrawTextA(e.dc, "Right", -1, &right, DT_RIGHT | DT_SINGLELINE);
    EXPECT_EQ(e.Ink().right, 180);
}

INSTANTIATE_TEST_SUITE_P(Depths, DrawTextTest, ::testing::Values(24, 32), DepthName);

TEST(TextBadInput, RefusedWithoutDrawing) {
    Canvas c(32);
    EXPECT_FALSE(TextOutA(0, 0, 0, "x", 1));
    EXPECT_FALSE(TextOutA(c.dc, 0, 0, nullptr, 3));
    EXPECT_FALSE(TextOutA(c.dc, 0, 0, "x", -1));
    // A null string is accepted when the length is 0, as there is nothing to read.
    EXPECT_TRUE(TextOutA(c.dc, 0, 0, nullptr, 0));
    EXPECT_EQ(DrawTextA(c.dc, "x", 1, nullptr, 0), 0);
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(DrawTextA(c.dc, nullptr, 1, &r, 0), 0);
    EXPECT_EQ(DrawTextA(0, "x", 1, &r, 0), 0);
    SIZE s;
    EXPECT_FALSE(GetTextExtentPoint32A(c.dc, "x", 1, nullptr));
    EXPECT_FALSE(GetTextExtentPoint32A(0, "x", 1, &s));
    EXPECT_FALSE(ExtTextOutA(c.dc, 0, 0, 0, nullptr, nullptr, 2, nullptr));
    // One look at the canvas covers all the calls above: none of them may have left a mark.
    int n = 0;
    c.Ink(&n);
    EXPECT_EQ(n, 0);
    // A DC with no font selected uses the default font.
    HDC plain = CreateCompatibleDC(0);
    std::vector<uint8_t> bits(size_t(kW) * 4 * kH, 0xFF);
    HBITMAP bmp = CreateBitmap(kW, kH, 1, 32, bits.data());
    HGDIOBJ old = SelectObject(plain, bmp);
    SetBkMode(plain, TRANSPARENT);
    EXPECT_TRUE(TextOutA(plain, 2, 2, "Default", 7));
    SelectObject(plain, old);
    DeleteDC(plain);
    DeleteObject(bmp);
}

} // namespace
