// Fonts: glyph images, metrics, face matching, enumeration and bad input.
//
// Fonts are made by the face "Liberation Sans" so the results do not depend on matching,
// except where matching itself is tested.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_state.h"
#include "platform/settings.h"

namespace {

// The fields run eM11, eM12, eM21, eM22, and each FIXED is {fract, value}, so {0, 1} means 1.0 and
// the matrix leaves outlines as they are.
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// A negative height asks for that em height, a positive one for that cell height. Width 0 leaves
// the horizontal scale to the face, and fields not set here stay zero, which makes the character
// set ANSI_CHARSET.
LOGFONTA Lf(const char *face, int height, int width = 0, int weight = FW_NORMAL, bool italic = false) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    // At most 31 bytes are copied into the zeroed struct, so the last byte stays 0 and a longer
    // name is cut but still terminated.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// An information DC with one font selected.
struct FontDc {
    HDC dc = 0;
    HFONT font = 0;
    // A failed creation leaves a zero handle instead of stopping the test, so a test that depends
    // on both handles checks f.font and f.dc itself.
    explicit FontDc(const LOGFONTA &lf) {
        font = CreateFontIndirectA(&lf);
        dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        if (font && dc)
            SelectObject(dc, font);
    }
    // The DC goes first, so the font is no longer selected in it when DeleteObject gets the
    // handle. Both handles are released here, so a FontDc must not be copied.
    ~FontDc() {
        DeleteDC(dc);
        DeleteObject(font);
    }
};

struct Glyph {
    // Starts as the failure value, so a Glyph whose size query failed is recognised by ret alone.
    DWORD ret = GDI_ERROR;
    GLYPHMETRICS gm{};
    std::vector<uint8_t> bits;
};

// Calls the function twice, as callers of GetGlyphOutline must: once without a buffer to learn the
// size, then with a buffer of exactly that size. Both calls fill the same metrics, and the result
// of the second becomes ret.
Glyph GetGlyph(HDC dc, UINT ch, UINT format = GGO_BITMAP, const MAT2 &m = kIdentity) {
    Glyph g;
    DWORD size = GetGlyphOutlineA(dc, ch, format, &g.gm, 0, nullptr, &m);
    // GDI_ERROR is the largest DWORD, so going on would ask the vector for about 4 GB.
    if (size == GDI_ERROR)
        return g;
    g.bits.assign(size, 0);
    // A blank glyph has size 0 and gets a null buffer, which makes this a second size query; ret
    // is then 0, not an error.
    g.ret = GetGlyphOutlineA(dc, ch, format, &g.gm, size, size ? g.bits.data() : nullptr, &m);
    return g;
}

class FontTest : public ::testing::Test {
  protected:
    // The code page is a process-wide setting that decides how character codes and face names are
    // read. Under 1252 each code is one byte; tests that switch to 949 rely on TearDown to put the
    // old value back.
    void SetUp() override {
        saved_ = plat::Settings().codePage;
        plat::Settings().codePage = 1252;
    }
    // GoogleTest runs this even when an ASSERT ends the test early, so a changed code page cannot
    // leak into the next test.
    void TearDown() override { plat::Settings().codePage = saved_; }
    int saved_ = 0;
};

TEST_F(FontTest, GlyphBitmapIsPaddedToFourBytesAndTightAroundTheInk) {
    FontDc f(Lf("Liberation Sans", -48));
    ASSERT_TRUE(f.font && f.dc);
    for (char ch : std::string("IgW.A@j")) {
        SCOPED_TRACE(ch);
        // The BYTE cast keeps a char above 127 from being sign-extended into a huge UINT code.
        Glyph g = GetGlyph(f.dc, BYTE(ch));
        ASSERT_NE(g.ret, GDI_ERROR);
        UINT w = g.gm.gmBlackBoxX;
        UINT h = g.gm.gmBlackBoxY;
        ASSERT_GT(w, 0u);
        ASSERT_GT(h, 0u);
        // Rows are rounded up to whole 32-bit words: a box 33 pixels wide takes (33 + 31) / 32 * 4
        // = 8 bytes a row.
        EXPECT_EQ(g.ret, (w + 31) / 32 * 4 * h);
        EXPECT_EQ(g.bits.size(), g.ret);
        // The set bits' bounding box is the black box, and the padding is clear.
        int minX = INT_MAX, maxX = -1, minY = INT_MAX, maxY = -1;
        // The x loop below runs over row * 8 bits, not w, so that it visits the padding bits as
        // well.
        size_t row = (w + 31) / 32 * 4;
        for (UINT y = 0; y < h; y++)
            for (UINT x = 0; x < row * 8; x++) {
                // The leftmost pixel is the highest bit of its byte: x = 9 is bit 6 of byte 1.
                bool on = (g.bits[y * row + x / 8] >> (7 - x % 8)) & 1;
                if (!on)
                    continue;
                // A set bit at or beyond w would lie in the padding.
                EXPECT_LT(x, w);
                minX = std::min(minX, int(x));
                maxX = std::max(maxX, int(x));
                minY = std::min(minY, int(y));
                maxY = std::max(maxY, int(y));
            }
        // The four limits together demand ink in the first and last column and in the first and
        // last row. A glyph without ink would leave minX at INT_MAX and fail here.
        EXPECT_EQ(minX, 0);
        EXPECT_EQ(maxX, int(w) - 1);
        EXPECT_EQ(minY, 0);
        EXPECT_EQ(maxY, int(h) - 1);
    }
}

TEST_F(FontTest, GlyphOriginIsTheDistanceFromBaselineUpToTheTopRow) {
    FontDc f(Lf("Liberation Sans", -48));
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(f.dc, &tm));
    Glyph I = GetGlyph(f.dc, 'I');
    Glyph g = GetGlyph(f.dc, 'g');
    Glyph dot = GetGlyph(f.dc, '.');
    // 'I' stands on the baseline.
    EXPECT_NEAR(I.gm.gmptGlyphOrigin.y, int(I.gm.gmBlackBoxY), 1);
    // The top of a capital may not rise above the ascent, or text laid out by the metrics would be
    // cut.
    EXPECT_LE(I.gm.gmptGlyphOrigin.y, tm.tmAscent);
    // 'g' reaches below it.
    EXPECT_LT(g.gm.gmptGlyphOrigin.y, int(g.gm.gmBlackBoxY));
    // Box height minus origin gives the rows below the baseline: a box of 36 rows with its origin
    // at 26 has 10. At an em of 48 the tail must take at least 5.
    EXPECT_GE(int(g.gm.gmBlackBoxY) - g.gm.gmptGlyphOrigin.y, 5);
    // '.' sits low.
    EXPECT_LE(dot.gm.gmptGlyphOrigin.y, int(dot.gm.gmBlackBoxY) + 1);
    // The top of the dot must lie below a third of the height of the capital, which fails if the
    // origin is measured from the cell's top instead of the baseline.
    EXPECT_LT(dot.gm.gmptGlyphOrigin.y * 3, I.gm.gmptGlyphOrigin.y);
    EXPECT_GT(I.gm.gmCellIncX, 0);
}

TEST_F(FontTest, GlyphGrowsWithTheHeight) {
    // Starting from 0 makes the first pass check that the glyph is not empty; later passes demand
    // strict growth over the size before.
    UINT lastH = 0, lastW = 0;
    // The tolerance grows with the size. At 12 the expected height is 8.28 give or take 1.74, at
    // 192 it is 132.48 give or take 5.34.
    for (int px : {12, 24, 48, 96, 192}) {
        FontDc f(Lf("Liberation Sans", -px));
        Glyph g = GetGlyph(f.dc, 'H');
        ASSERT_NE(g.ret, GDI_ERROR);
        EXPECT_GT(g.gm.gmBlackBoxY, lastH);
        EXPECT_GT(g.gm.gmBlackBoxX, lastW);
        // Cap height of this face is about 0.69 em.
        EXPECT_NEAR(double(g.gm.gmBlackBoxY), px * 0.69, 1.5 + px * 0.02);
        lastH = g.gm.gmBlackBoxY;
        lastW = g.gm.gmBlackBoxX;
    }
}

TEST_F(FontTest, GrayBitmapsUseTheirLevels) {
    FontDc f(Lf("Liberation Sans", -40));
    struct Case {
        UINT format;
        // The highest value a pixel can have: the formats have 5, 17 and 65 levels, counted from
        // 0.
        int top;
    };
    for (Case c : {Case{GGO_GRAY2_BITMAP, 4}, Case{GGO_GRAY4_BITMAP, 16}, Case{GGO_GRAY8_BITMAP, 64}}) {
        Glyph g = GetGlyph(f.dc, 'O', c.format);
        ASSERT_NE(g.ret, GDI_ERROR);
        // Gray formats use one byte per pixel with rows padded to four bytes, so a box 30 wide has
        // rows of 32.
        EXPECT_EQ(g.ret, (g.gm.gmBlackBoxX + 3) / 4 * 4 * g.gm.gmBlackBoxY);
        int max = *std::max_element(g.bits.begin(), g.bits.end());
        // The strokes of an 'O' at this size contain fully covered pixels, so the maximum must be
        // exactly the top level; a 0 to 255 coverage scale handed out unconverted would fail.
        EXPECT_EQ(max, c.top) << c.format;
        // Without values strictly between empty and full, the image would be a black and white
        // bitmap in a gray format.
        int between =
            int(std::count_if(g.bits.begin(), g.bits.end(), [&](uint8_t v) { return v > 0 && v < c.top; }));
        EXPECT_GT(between, 0); // anti-aliased edges
    }
}

TEST_F(FontTest, ShortBufferFailsWithoutWriting) {
    FontDc f(Lf("Liberation Sans", -30));
    GLYPHMETRICS gm;
    DWORD size = GetGlyphOutlineA(f.dc, 'W', GGO_BITMAP, &gm, 0, nullptr, &kIdentity);
    ASSERT_NE(size, GDI_ERROR);
    ASSERT_GT(size, 16u);
    // The 16 extra bytes are a guard behind the glyph, and 0xAB marks bytes that nobody has
    // written.
    std::vector<uint8_t> buf(size + 16, 0xAB);
    // One byte too few must be refused as a whole: the check after it covers the entire buffer, so
    // a partial image is a failure too.
    EXPECT_EQ(GetGlyphOutlineA(f.dc, 'W', GGO_BITMAP, &gm, size - 1, buf.data(), &kIdentity), GDI_ERROR);
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](uint8_t v) { return v == 0xAB; }));
    // The exact size is enough. The same buffer is used again, still all 0xAB, so the guard bytes
    // can be checked after a successful write.
    EXPECT_EQ(GetGlyphOutlineA(f.dc, 'W', GGO_BITMAP, &gm, size, buf.data(), &kIdentity), size);
    EXPECT_TRUE(std::all_of(buf.begin() + size, buf.end(), [](uint8_t v) { return v == 0xAB; }));
}

TEST_F(FontTest, SpaceIsABlankOneByOneBox) {
    FontDc f(Lf("Liberation Sans", -40));
    GLYPHMETRICS gm;
    // Zero means there are no bitmap bytes, which differs from GDI_ERROR; the metrics are still
    // filled in, with a box of 1 x 1.
    EXPECT_EQ(GetGlyphOutlineA(f.dc, ' ', GGO_BITMAP, &gm, 0, nullptr, &kIdentity), 0u);
    EXPECT_EQ(gm.gmBlackBoxX, 1u);
    EXPECT_EQ(gm.gmBlackBoxY, 1u);
    EXPECT_GT(gm.gmCellIncX, 5);
    ABC abc;
    ASSERT_TRUE(GetCharABCWidthsA(f.dc, ' ', ' ', &abc));
    // A, B and C add up to the advance. abcB is unsigned, so the cast keeps the sum signed when A
    // or C is negative.
    EXPECT_EQ(abc.abcA + int(abc.abcB) + abc.abcC, gm.gmCellIncX);
}

TEST_F(FontTest, WidthStretchesGlyphsHorizontally) {
    FontDc base(Lf("Liberation Sans", -48));
    TEXTMETRICA tm;
    // The natural average width is measured first, because lfWidth is given in units of average
    // character width and doubling needs that base.
    ASSERT_TRUE(GetTextMetricsA(base.dc, &tm));
    ASSERT_GT(tm.tmAveCharWidth, 10);
    FontDc wide(Lf("Liberation Sans", -48, 2 * tm.tmAveCharWidth));
    TEXTMETRICA tmWide;
    ASSERT_TRUE(GetTextMetricsA(wide.dc, &tmWide));
    EXPECT_EQ(tmWide.tmAveCharWidth, 2 * tm.tmAveCharWidth);
    // Stretching is horizontal only, so the cell height has to stay the same to the pixel.
    EXPECT_EQ(tmWide.tmHeight, tm.tmHeight);
    for (char ch : std::string("HOw")) {
        Glyph a = GetGlyph(base.dc, BYTE(ch));
        Glyph b = GetGlyph(wide.dc, BYTE(ch));
        // Ink widths are whole pixels, so a rounding error of one pixel in the narrow glyph is
        // already two after doubling; the tolerance of 2.5 allows for that.
        EXPECT_NEAR(double(b.gm.gmBlackBoxX), 2.0 * a.gm.gmBlackBoxX, 2.5) << ch;
        EXPECT_NEAR(double(b.gm.gmBlackBoxY), double(a.gm.gmBlackBoxY), 1) << ch;
        EXPECT_NEAR(double(b.gm.gmCellIncX), 2.0 * a.gm.gmCellIncX, 2) << ch;
    }
}

TEST_F(FontTest, SamplingFontIsFourTimesHighAndEightTimesWide) {
    // The character rasteriser's sampling font: 4 x the height and 8 x the width.
    const int h = -24, w = 12;
    FontDc base(Lf("Liberation Sans", h, w));
    // Heights and widths become -96 and 96. The negative sign is kept, so both fonts are sized by
    // em height and their metrics can be compared directly.
    FontDc big(Lf("Liberation Sans", 4 * h, 8 * w));
    TEXTMETRICA a, b;
    ASSERT_TRUE(GetTextMetricsA(base.dc, &a));
    ASSERT_TRUE(GetTextMetricsA(big.dc, &b));
    EXPECT_NEAR(double(b.tmHeight), 4.0 * a.tmHeight, 2);
    EXPECT_NEAR(double(b.tmAscent), 4.0 * a.tmAscent, 2);
    for (char ch : std::string("HMo")) {
        Glyph s = GetGlyph(base.dc, BYTE(ch));
        Glyph l = GetGlyph(big.dc, BYTE(ch));
        // The tolerances equal one pixel of the small glyph seen at the large scale: 4 rows
        // vertically and, on the next line, 8 columns horizontally.
        EXPECT_NEAR(double(l.gm.gmBlackBoxY), 4.0 * s.gm.gmBlackBoxY, 4) << ch;
        EXPECT_NEAR(double(l.gm.gmBlackBoxX), 8.0 * s.gm.gmBlackBoxX, 8) << ch;
    }
}

TEST_F(FontTest, TextMetricsAreConsistent) {
    for (int px : {13, 20, 48, 192}) {
        FontDc f(Lf("Liberation Sans", -px));
        TEXTMETRICA tm;
        ASSERT_TRUE(GetTextMetricsA(f.dc, &tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent) << px;
        // Internal leading is the cell height minus the em height, so this difference must return
        // the requested size exactly: a height of -20 gives 20.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, px);
        EXPECT_GT(tm.tmDescent, 0);
        EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        EXPECT_EQ(tm.tmWeight, FW_NORMAL);
        EXPECT_EQ(tm.tmItalic, 0);
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH); // set means variable pitch
    }
    // A positive height is the cell height.
    FontDc cell(Lf("Liberation Sans", 30));
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(cell.dc, &tm));
    // Here the ascent and descent have to be fitted into 30 pixels together, so the em comes out
    // smaller than the number asked for.
    EXPECT_EQ(tm.tmHeight, 30);
    FontDc mono(Lf("Liberation Mono", -20));
    ASSERT_TRUE(GetTextMetricsA(mono.dc, &tm));
    // A clear bit means fixed pitch, the reverse of what the constant's name suggests.
    EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
    FontDc bold(Lf("Liberation Sans", -20, 0, FW_BOLD, true));
    ASSERT_TRUE(GetTextMetricsA(bold.dc, &tm));
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_NE(tm.tmItalic, 0);
}

TEST_F(FontTest, AbcWidthsAddUpToTheAdvance) {
    FontDc f(Lf("Liberation Sans", -36));
    const std::string chars = "AgWj.If";
    for (char ch : chars) {
        ABC abc;
        ASSERT_TRUE(GetCharABCWidthsA(f.dc, BYTE(ch), BYTE(ch), &abc));
        GLYPHMETRICS gm;
        // GGO_METRICS fills gm without producing an image, so the return value is only compared
        // with the error value.
        ASSERT_NE(GetGlyphOutlineA(f.dc, BYTE(ch), GGO_METRICS, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
        EXPECT_EQ(abc.abcA + int(abc.abcB) + abc.abcC, gm.gmCellIncX) << ch;
        // The two calls must describe the same ink: B is the black box width, and A, checked next,
        // is the distance from the pen position to the box's left edge.
        EXPECT_EQ(abc.abcB, gm.gmBlackBoxX) << ch;
        EXPECT_EQ(abc.abcA, gm.gmptGlyphOrigin.x) << ch;
    }
    // A range fills one entry per code.
    ABC range[26];
    ASSERT_TRUE(GetCharABCWidthsA(f.dc, 'a', 'z', range));
    ABC single;
    ASSERT_TRUE(GetCharABCWidthsA(f.dc, 'm', 'm', &single));
    // Entry 12 belongs to 'm', which shows that the results are stored relative to the first code
    // of the range.
    EXPECT_EQ(range['m' - 'a'].abcB, single.abcB);
    INT widths[3];
    ASSERT_TRUE(GetCharWidth32A(f.dc, 'a', 'c', widths));
    // The plain width of a character is its full advance, A + B + C, not just the width of its
    // ink.
    EXPECT_EQ(widths[0], range[0].abcA + int(range[0].abcB) + range[0].abcC);
}

// Measures each byte of text at an em of 40. A failed query is reported but still adds a zeroed
// entry, so the result always has one entry per byte.
std::vector<ABC> AbcOf(const char *face, const std::string &text) {
    FontDc f(Lf(face, -40));
    std::vector<ABC> out;
    for (char ch : text) {
        ABC abc{};
        EXPECT_TRUE(GetCharABCWidthsA(f.dc, BYTE(ch), BYTE(ch), &abc));
        out.push_back(abc);
    }
    return out;
}

// Lengths are compared first, so the loop can index both vectors by the size of one.
bool SameAbc(const std::vector<ABC> &a, const std::vector<ABC> &b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].abcA != b[i].abcA || a[i].abcB != b[i].abcB || a[i].abcC != b[i].abcC)
            return false;
    return true;
}

TEST_F(FontTest, PlatformFaceNamesFindTheirMetricCompatibleFaces) {
    const std::string text = "The quick brown fox, 0123!";
    const char *pairs[][2] = {{"Arial", "Liberation Sans"},
                              {"Times New Roman", "Liberation Serif"},
                              {"Courier New", "Liberation Mono"}};
    for (auto &p : pairs) {
        // Equal spacing for the whole text is the evidence that the platform name was resolved to
        // the expected face.
        EXPECT_TRUE(SameAbc(AbcOf(p[0], text), AbcOf(p[1], text))) << p[0];
        FontDc f(Lf(p[0], -12));
        char face[LF_FACESIZE] = {};
        EXPECT_GT(GetTextFaceA(f.dc, LF_FACESIZE, face), 0);
        // The DC reports the name that was asked for, not the name of the face that stands in for
        // it.
        EXPECT_STREQ(face, p[0]);
    }
    // The three faces differ from each other, so the test above can fail.
    EXPECT_FALSE(SameAbc(AbcOf("Arial", text), AbcOf("Times New Roman", text)));
    // Case does not matter.
    EXPECT_TRUE(SameAbc(AbcOf("arial", text), AbcOf("Liberation Sans", text)));
}

TEST_F(FontTest, UnknownFaceFallsBackAndStillRenders) {
    FontDc f(Lf("No Such Face Anywhere", -30));
    // A name that matches nothing is not an error at creation; matching picks another face, whose
    // name is read back below.
    ASSERT_NE(f.font, 0u);
    Glyph g = GetGlyph(f.dc, 'A');
    ASSERT_NE(g.ret, GDI_ERROR);
    EXPECT_GT(g.gm.gmBlackBoxX, 5u);
    char face[LF_FACESIZE] = {};
    int copied = GetTextFaceA(f.dc, LF_FACESIZE, face);
    // The count includes the terminator: a name of 5 letters gives 6.
    EXPECT_EQ(copied, int(std::strlen(face)) + 1);
    EXPECT_GT(std::strlen(face), 0u);
    EXPECT_STRNE(face, "No Such Face Anywhere");
    char shortBuf[4];
    std::memset(shortBuf, 'z', sizeof(shortBuf));
    // With room for 3 bytes the name is cut to 2 characters and a terminator, and 3 is returned.
    // The 'z' in the fourth byte shows that the limit is respected.
    EXPECT_EQ(GetTextFaceA(f.dc, 3, shortBuf), 3);
    EXPECT_EQ(shortBuf[2], 0);
    EXPECT_EQ(shortBuf[3], 'z');
    // With a null buffer the call only reports the space needed, terminator included, whatever the
    // count argument says.
    EXPECT_EQ(GetTextFaceA(f.dc, 0, nullptr), int(std::strlen(face)) + 1);
}

struct EnumLog {
    std::vector<std::string> names;
    std::vector<DWORD> types;
    std::vector<LOGFONTA> lfs;
    // Any negative value lets the enumeration run to its end.
    int stopAfter = -1;
};

// Receives the EnumLog through lp and copies out everything it needs, so the log does not depend
// on lf after the callback returns.
int CALLBACK Collect(const LOGFONTA *lf, const TEXTMETRICA *tm, DWORD type, LPARAM lp) {
    auto *log = reinterpret_cast<EnumLog *>(lp);
    EXPECT_NE(tm, nullptr);
    // The next line reads the name as a C string, so a terminator has to lie within its 32 bytes.
    EXPECT_NE(std::memchr(lf->lfFaceName, 0, LF_FACESIZE), nullptr);
    log->names.emplace_back(lf->lfFaceName);
    log->types.push_back(type);
    log->lfs.push_back(*lf);
    // Returning 0 ends the enumeration. With stopAfter = 2 the first call returns 1 and the second
    // returns 0, after its entry has been logged.
    return log->stopAfter >= 0 && int(log->names.size()) >= log->stopAfter ? 0 : 1;
}

TEST_F(FontTest, EnumerationListsFamiliesWithThePlatformNames) {
    HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(ic, 0u);
    EnumLog log;
    // The result is the last value the callback returned, here 1 because nothing stopped the
    // enumeration.
    EXPECT_EQ(EnumFontFamiliesA(ic, nullptr, Collect, LPARAM(&log)), 1);
    std::set<std::string> names(log.names.begin(), log.names.end());
    EXPECT_EQ(names.size(), log.names.size()); // one callback per family
    // Both the platform names and the real names of the installed faces must be listed; an alias
    // does not replace its target.
    for (const char *n : {"Arial", "Times New Roman", "Courier New", "Liberation Sans", "DejaVu Sans"})
        EXPECT_TRUE(names.count(n)) << n;
    for (size_t i = 0; i < log.names.size(); i++) {
        // A leading '@' marks the vertical-writing variant of a face on Windows, and none is
        // expected here.
        EXPECT_NE(log.names[i][0], '@');
        EXPECT_LT(log.names[i].size(), size_t(LF_FACESIZE));
        if (log.names[i] == "Arial") {
            EXPECT_EQ(log.types[i], DWORD(TRUETYPE_FONTTYPE));
        }
    }
    DeleteDC(ic);
}

TEST_F(FontTest, EnumerationStopsWhenTheCallbackSaysSo) {
    HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    EnumLog log;
    log.stopAfter = 2;
    // The callback's 0 is passed on as the result, and the exact count on the next line shows that
    // no further call followed it.
    EXPECT_EQ(EnumFontFamiliesA(ic, nullptr, Collect, LPARAM(&log)), 0);
    EXPECT_EQ(log.names.size(), 2u);
    DeleteDC(ic);
}

TEST_F(FontTest, EnumeratingAFamilyListsItsStyles) {
    HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    // The third spelling checks that family lookup ignores case, which is also why the reported
    // name is compared without case below.
    for (const char *family : {"Liberation Sans", "Arial", "arial"}) {
        EnumLog log;
        EXPECT_EQ(EnumFontFamiliesA(ic, family, Collect, LPARAM(&log)), 1);
        // A set is used because only the distinct combinations of weight and slant matter, not
        // their order or how often each is reported.
        std::set<std::pair<int, bool>> styles;
        for (const LOGFONTA &lf : log.lfs) {
            styles.insert({lf.lfWeight, lf.lfItalic != 0});
            EXPECT_STRCASEEQ(lf.lfFaceName, family);
        }
        std::set<std::pair<int, bool>> want{{400, false}, {400, true}, {700, false}, {700, true}};
        EXPECT_EQ(styles, want) << family;
    }
    EnumLog none;
    // An unknown family is not an error: the callback is never called, and the result is still 1.
    EXPECT_EQ(EnumFontFamiliesA(ic, "No Such Family", Collect, LPARAM(&none)), 1);
    EXPECT_TRUE(none.names.empty());
    // Ex with DEFAULT_CHARSET and an empty name lists every family at least once.
    LOGFONTA lf{};
    // Must be set explicitly, because the zeroed struct would mean ANSI_CHARSET and restrict the
    // listing to that character set.
    lf.lfCharSet = DEFAULT_CHARSET;
    EnumLog ex;
    EXPECT_EQ(EnumFontFamiliesExA(ic, &lf, Collect, LPARAM(&ex), 0), 1);
    EXPECT_TRUE(std::count(ex.names.begin(), ex.names.end(), "Arial") >= 1);
    DeleteDC(ic);
}

TEST_F(FontTest, HangulRendersThroughACjkFace) {
    // Set before the fonts are made, since the first face name below is made of code page 949
    // bytes.
    plat::Settings().codePage = 949;
    // "Gulim" in code page 949, a face that is not installed, and a Latin face.
    for (const char *face : {"\xB1\xBC\xB8\xB2", "Liberation Sans"}) {
        FontDc f(Lf(face, -40));
        ASSERT_NE(f.font, 0u);
        // A double-byte character is passed as one number with the lead byte high: 0xC7 followed
        // by 0xD1.
        Glyph han = GetGlyph(f.dc, 0xC7D1);
        ASSERT_NE(han.ret, GDI_ERROR) << face;
        EXPECT_GT(han.gm.gmBlackBoxX, 10u);
        EXPECT_GT(han.gm.gmBlackBoxY, 10u);
        // The same font must still serve single-byte codes, so Latin text is checked beside the
        // Hangul.
        Glyph a = GetGlyph(f.dc, 'A');
        EXPECT_GT(a.gm.gmBlackBoxX, 5u);
        ABC abc;
        EXPECT_TRUE(GetCharABCWidthsA(f.dc, 0xC7D1, 0xC7D1, &abc));
        EXPECT_GT(abc.abcB, 10u);
    }
    // Korean family names are listed in code page 949 ("NanumGothic" in Hangul).
    HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    EnumLog log;
    EnumFontFamiliesA(ic, nullptr, Collect, LPARAM(&log));
    EXPECT_TRUE(std::count(log.names.begin(), log.names.end(), "\xB3\xAA\xB4\xAE\xB0\xED\xB5\xF1") == 1);
    EXPECT_TRUE(std::count(log.names.begin(), log.names.end(), "Arial") == 1);
    DeleteDC(ic);
}

// Walks the native outline format: a run of contours, each a TTPOLYGONHEADER followed by curve
// records, with cb giving the length of header and records together.
TEST_F(FontTest, NativeOutlineIsWellFormed) {
    FontDc f(Lf("Liberation Sans", -64));
    Glyph g = GetGlyph(f.dc, 'O', GGO_NATIVE);
    ASSERT_NE(g.ret, GDI_ERROR);
    ASSERT_GT(g.ret, sizeof(TTPOLYGONHEADER));
    GLYPHMETRICS box;
    // The box in whole pixels serves as an independent limit for the outline's points.
    GetGlyphOutlineA(f.dc, 'O', GGO_METRICS, &box, 0, nullptr, &kIdentity);
    int contours = 0;
    size_t at = 0;
    while (at < g.bits.size()) {
        TTPOLYGONHEADER h;
        // The bytes are copied into a local header because the buffer is plain bytes and promises
        // neither alignment nor a live object of that type.
        std::memcpy(&h, g.bits.data() + at, sizeof(h));
        ASSERT_EQ(h.dwType, DWORD(TT_POLYGON_TYPE));
        // A length below the header size could keep the outer loop from moving on, and the next
        // check keeps the contour inside the buffer.
        ASSERT_GE(h.cb, sizeof(h));
        ASSERT_LE(at + h.cb, g.bits.size());
        size_t c = at + sizeof(h);
        while (c < at + h.cb) {
            WORD type, count;
            std::memcpy(&type, g.bits.data() + c, 2);
            std::memcpy(&count, g.bits.data() + c + 2, 2);
            EXPECT_TRUE(type == TT_PRIM_LINE || type == TT_PRIM_QSPLINE);
            ASSERT_GT(count, 0);
            for (WORD i = 0; i < count; i++) {
                POINTFX p;
                std::memcpy(&p, g.bits.data() + c + 4 + i * sizeof(POINTFX), sizeof(p));
                // Only the integer part of the fixed-point coordinate is compared, so one pixel of
                // slack covers the dropped fraction and the rounding of the box.
                EXPECT_GE(p.x.value, box.gmptGlyphOrigin.x - 1);
                EXPECT_LE(p.x.value, box.gmptGlyphOrigin.x + int(box.gmBlackBoxX) + 1);
                EXPECT_LE(p.y.value, box.gmptGlyphOrigin.y + 1);
            }
            // A record is two WORDs, type and count, followed by count points of 8 bytes: 3 points
            // take 28 bytes.
            c += 4 + count * sizeof(POINTFX);
        }
        // The records must end exactly where the header says the contour ends, with no bytes left
        // over.
        EXPECT_EQ(c, at + h.cb);
        at += h.cb;
        contours++;
    }
    EXPECT_EQ(contours, 2); // the outside and the inside of the O
}

TEST_F(FontTest, MatrixTransformsTheGlyph) {
    FontDc f(Lf("Liberation Sans", -40));
    MAT2 twice = kIdentity;
    // The fraction stays 0, so eM11 becomes 2.0: x is doubled while y is left alone.
    twice.eM11.value = 2;
    Glyph a = GetGlyph(f.dc, 'H');
    Glyph b = GetGlyph(f.dc, 'H', GGO_BITMAP, twice);
    ASSERT_NE(b.ret, GDI_ERROR);
    EXPECT_NEAR(double(b.gm.gmBlackBoxX), 2.0 * a.gm.gmBlackBoxX, 2);
    EXPECT_NEAR(double(b.gm.gmBlackBoxY), double(a.gm.gmBlackBoxY), 1);
    // The cached image of the plain call is not handed out for the transformed one.
    Glyph again = GetGlyph(f.dc, 'H');
    // Comparing whole images catches a cache that ignores the matrix in its key, in either
    // direction.
    EXPECT_EQ(again.bits, a.bits);
}

TEST_F(FontTest, BoldAndItalicChangeTheGlyphs) {
    FontDc regular(Lf("Liberation Sans", -40));
    FontDc bold(Lf("Liberation Sans", -40, 0, FW_BOLD));
    FontDc italic(Lf("Liberation Sans", -40, 0, FW_NORMAL, true));
    Glyph r = GetGlyph(regular.dc, 'l');
    Glyph b = GetGlyph(bold.dc, 'l');
    Glyph i = GetGlyph(italic.dc, 'l');
    // An 'l' is a single stem, so its box width shows stroke weight and slant directly.
    EXPECT_GT(b.gm.gmBlackBoxX, r.gm.gmBlackBoxX);
    EXPECT_GT(i.gm.gmBlackBoxX, r.gm.gmBlackBoxX + 3); // slanted stem
}

TEST_F(FontTest, GlyphIndicesAreAccepted) {
    FontDc f(Lf("Liberation Sans", -30));
    GLYPHMETRICS gm;
    // Index 0 exists in TrueType faces as the glyph for missing characters, so it is valid without
    // knowing the face's character map.
    EXPECT_NE(GetGlyphOutlineA(f.dc, 0, GGO_BITMAP | GGO_GLYPH_INDEX, &gm, 0, nullptr, &kIdentity),
              GDI_ERROR);
    // TrueType glyph indices fit in 16 bits, so this index lies beyond the end of any face.
    EXPECT_EQ(GetGlyphOutlineA(f.dc, 0x7FFFFF, GGO_BITMAP | GGO_GLYPH_INDEX, &gm, 0, nullptr, &kIdentity),
              GDI_ERROR);
}

TEST_F(FontTest, GlyphsFromTwoThreadsMatchOneThread) {
    // Two DCs with equal fonts share one resolved font and its caches.
    const std::string text = "Thread safe glyphs";
    // The reference images are made on one thread before the workers start, and the workers only
    // read them.
    std::vector<std::vector<uint8_t>> want;
    {
        FontDc f(Lf("Liberation Sans", -60, 50));
        for (char ch : text)
            want.push_back(GetGlyph(f.dc, BYTE(ch)).bits);
    }
    // Each thread makes its own DC and font and writes only its own flag, so the glyph code behind
    // the calls is what the threads have in common. No EXPECT is used inside the threads.
    auto work = [&](bool &same) {
        FontDc f(Lf("Liberation Sans", -60, 50));
        same = true;
        // Twenty rounds over 18 characters give 360 fetches per thread. After the first mismatch
        // the && skips the remaining ones.
        for (int round = 0; round < 20; round++)
            for (size_t i = 0; i < text.size(); i++)
                same = same && GetGlyph(f.dc, BYTE(text[i])).bits == want[i];
    };
    bool a = false, b = false;
    // std::thread copies its arguments, so std::ref is needed to let the worker write the caller's
    // flag.
    std::thread t1(work, std::ref(a));
    std::thread t2(work, std::ref(b));
    t1.join();
    t2.join();
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
}

TEST_F(FontTest, ExitLeavesFontconfigToOtherLibrariesThatStillHoldIt) {
    // A fresh process, so the font list starts fontconfig in the child itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The inner braces destroy the FontDc before std::exit, which does not unwind local objects.
    // The configuration reference is deliberately never released, and the process must still end
    // with code 0; the empty pattern puts no demand on its error output.
    EXPECT_EXIT(
        {
            {
                FontDc f(Lf("Liberation Sans", -20));
                EXPECT_NE(GetGlyph(f.dc, 'A').ret, GDI_ERROR);
            }
            // As a drawing library in the same process would: its share outlives our exit.
            FcConfigReference(nullptr);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(FontTest, BadInputGivesFailureValues) {
    FontDc f(Lf("Liberation Sans", -30));
    GLYPHMETRICS gm;
    TEXTMETRICA tm;
    ABC abc;
    // Handles.
    EXPECT_EQ(GetGlyphOutlineA(0, 'A', GGO_BITMAP, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    // A nonzero number that was never handed out must be refused just like the zero handle.
    EXPECT_EQ(GetGlyphOutlineA(0x12345678, 'A', GGO_BITMAP, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_FALSE(GetTextMetricsA(0, &tm));
    EXPECT_FALSE(GetCharABCWidthsA(0, 'A', 'A', &abc));
    HDC stale = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    DeleteDC(stale);
    // The handle was valid a moment ago, so this checks that deleting a DC really retires its
    // handle.
    EXPECT_FALSE(GetTextMetricsA(stale, &tm));
    // Pointers and ranges.
    EXPECT_EQ(GetGlyphOutlineA(f.dc, 'A', GGO_BITMAP, nullptr, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(f.dc, 'A', GGO_BITMAP, &gm, 0, nullptr, nullptr), GDI_ERROR);
    EXPECT_FALSE(GetTextMetricsA(f.dc, nullptr));
    EXPECT_FALSE(GetCharABCWidthsA(f.dc, 'A', 'A', nullptr));
    // A range whose last code lies before its first is an error, not an empty success.
    EXPECT_FALSE(GetCharABCWidthsA(f.dc, 'B', 'A', &abc));
    EXPECT_EQ(CreateFontIndirectA(nullptr), 0u);
    EXPECT_EQ(GetTextFaceA(0, LF_FACESIZE, nullptr), 0);
    EXPECT_EQ(AddFontResourceA(nullptr), 0);
    EXPECT_EQ(AddFontResourceA("/no/such/dir/font.ttf"), 0);
    // Formats and codes.
    EXPECT_EQ(GetGlyphOutlineA(f.dc, 'A', GGO_BEZIER, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    // The code needs more than 16 bits, so it cannot be one lead byte and one trail byte.
    EXPECT_EQ(GetGlyphOutlineA(f.dc, 0x12345, GGO_BITMAP, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(f.dc, 0xC7D1, GGO_BITMAP, &gm, 0, nullptr, &kIdentity),
              GDI_ERROR); // two chars in 1252
    plat::Settings().codePage = 949;
    EXPECT_EQ(GetGlyphOutlineA(f.dc, 0xC7, GGO_BITMAP, &gm, 0, nullptr, &kIdentity),
              GDI_ERROR); // a lone lead byte
    // 0xC7 is a lead byte in code page 949 but 0x20 cannot be a trail byte, so the pair is no
    // character.
    EXPECT_EQ(GetGlyphOutlineA(f.dc, 0xC720, GGO_BITMAP, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    // Put back here rather than left to TearDown, so the checks that follow run under 1252 again.
    plat::Settings().codePage = 1252;
    // Sizes out of range.
    for (int h : {-100000, 100000, INT_MIN}) {
        // INT_MIN is included because its negation does not fit in an int, so code that takes the
        // absolute value first would overflow.
        LOGFONTA lf = Lf("Liberation Sans", h);
        EXPECT_EQ(CreateFontIndirectA(&lf), 0u) << h;
    }
    LOGFONTA wide = Lf("Liberation Sans", -20, INT_MIN);
    EXPECT_EQ(CreateFontIndirectA(&wide), 0u);
    // An unterminated face name is read up to its 32 bytes.
    LOGFONTA junk = Lf("", -20);
    // All 32 bytes become 'x', leaving no terminator inside the field, and creation must still
    // give a usable handle.
    std::memset(junk.lfFaceName, 'x', LF_FACESIZE);
    HFONT j = CreateFontIndirectA(&junk);
    EXPECT_NE(j, 0u);
    DeleteObject(j);
}

TEST_F(FontTest, DeletedFontFallsBackToTheDefault) {
    LOGFONTA lf = Lf("Liberation Serif", -30);
    HFONT font = CreateFontIndirectA(&lf);
    HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    // The DC's initial font is kept so it can be put back before the test's own font is deleted.
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 30);
    // Pull the font out from under the DC behind the GDI module's back.
    {
        // The DC table is shared state and is touched only under this lock. The block ends before
        // the next GDI call, so the lock is not held across it.
        plat::PlatLock lock(plat::PlatMutex());
        // Writes a handle that names no font straight into the DC, skipping the checks
        // SelectObject would make.
        plat::DCs().Get(dc)->font = 0x7FFFFFFF;
    }
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 13); // the default font
    GLYPHMETRICS gm;
    EXPECT_NE(GetGlyphOutlineA(dc, 'A', GGO_BITMAP, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    {
        plat::PlatLock lock(plat::PlatMutex());
        // Restores a real handle, so the DC is deleted in an ordinary state and the test's font is
        // not selected in it.
        plat::DCs().Get(dc)->font = previous;
    }
    DeleteDC(dc);
    DeleteObject(font);
}

} // namespace
