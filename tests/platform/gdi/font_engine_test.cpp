// The glyph image cache: the same bytes as rendering every time, within its memory cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdi.h"
#include "platform/settings.h"

namespace {

// Reads glyph bitmaps through GetGlyphOutlineA with the cache switched off, then with it on, and
// demands identical results. MakeDc selects a font into a context, Read and ReadLine collect the
// glyphs as Shots, and SetGlyphCacheCap steers the cache between passes. A cap of 0 both empties
// the cache and keeps it empty, which is how each comparison gets its freshly rendered reference.
// Cap and code page are shared by the whole process, so the fixture saves and restores them.
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
const char kLine[] = "The quick brown fox, 0123456789 & WAVY jumps {over} the lazy dog!";

// Builds a MAT2 from doubles by splitting a 16.16 number into its halves. 0.3 becomes 19660, so
// value 0 and fract 19660; -1 becomes value -1 and fract 0. The fraction counts upwards from value
// even for negatives: -0.5 is value -1, fract 32768.
MAT2 Mat(double a, double b, double c, double d) {
    auto fx = [](double v) {
        int32_t i = int32_t(v * 65536.0);
        FIXED f;
        f.fract = WORD(uint32_t(i) & 0xFFFF);
        f.value = int16_t(i >> 16);
        return f;
    };
    return MAT2{fx(a), fx(b), fx(c), fx(d)};
}

// One glyph read. ret stays GDI_ERROR when the size query fails, so two failed reads can compare
// equal; a test must check ret itself before trusting equality.
struct Shot {
    DWORD ret = GDI_ERROR;
    GLYPHMETRICS gm{};
    std::vector<uint8_t> bits;

    bool operator==(const Shot &o) const {
        return ret == o.ret && std::memcmp(&gm, &o.gm, sizeof(gm)) == 0 && bits == o.bits;
    }
};

// As the character rasteriser asks: the size first, then the bits.
Shot Read(HDC dc, UINT ch, UINT format, const MAT2 &m) {
    Shot s;
    DWORD size = GetGlyphOutlineA(dc, ch, format, &s.gm, 0, nullptr, &m);
    if (size == GDI_ERROR)
        return s;
    s.bits.assign(size, 0);
    // A glyph without pixels, such as the space, has size 0 and then gets a null buffer.
    s.ret = GetGlyphOutlineA(dc, ch, format, &s.gm, size, size ? s.bits.data() : nullptr, &m);
    return s;
}

// Result i belongs to kLine[i]; the tests index both with the same number.
std::vector<Shot> ReadLine(HDC dc, UINT format, const MAT2 &m) {
    std::vector<Shot> out;
    for (const char *c = kLine; *c; c++)
        out.push_back(Read(dc, BYTE(*c), format, m));
    return out;
}

// As in LOGFONTA, a negative height asks for a character height and a positive one for a cell
// height, while width 0 lets the font choose.
struct FontCase {
    const char *name;
    const char *face;
    int height;
    int width;
    int weight;
    bool italic;
    UINT format;
    MAT2 mat;
};

// Listed by its name rather than as a byte dump.
void PrintTo(const FontCase &c, std::ostream *os) {
    *os << c.name;
}

class GlyphCache : public testing::TestWithParam<FontCase> {
  protected:
    // Also runs for the TEST_F tests below, which have no parameter, so GetParam must not be
    // called here.
    void SetUp() override {
        savedCp_ = plat::Settings().codePage;
        plat::Settings().codePage = 1252;
        savedCap_ = plat::SetGlyphCacheCap(size_t(8) << 20);
    }
    void TearDown() override {
        plat::SetGlyphCacheCap(savedCap_);
        plat::Settings().codePage = savedCp_;
    }
    HDC MakeDc(const FontCase &c) {
        LOGFONTA lf{};
        lf.lfHeight = c.height;
        lf.lfWidth = c.width;
        lf.lfWeight = c.weight;
        lf.lfItalic = c.italic ? 1 : 0;
        // lf starts zeroed and the last byte is never copied into, so a long name still ends in a
        // zero.
        std::strncpy(lf.lfFaceName, c.face, LF_FACESIZE - 1);
        font_ = CreateFontIndirectA(&lf);
        dc_ = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
        SelectObject(dc_, font_);
        return dc_;
    }
    // The context goes first because a font still selected into one cannot be deleted. Tests call
    // this themselves, once per MakeDc, since the next MakeDc overwrites both handles.
    void TearDownDc() {
        DeleteDC(dc_);
        DeleteObject(font_);
    }
    int savedCp_ = 0;
    size_t savedCap_ = 0;
    HFONT font_ = 0;
    HDC dc_ = 0;
};

TEST_P(GlyphCache, CachedGlyphsAreByteIdenticalToFreshOnes) {
    const FontCase &c = GetParam();
    HDC dc = MakeDc(c);
    plat::SetGlyphCacheCap(0);
    std::vector<Shot> fresh = ReadLine(dc, c.format, c.mat);
    EXPECT_EQ(plat::GlyphCacheBytes(), 0u);
    plat::SetGlyphCacheCap(size_t(8) << 20);
    std::vector<Shot> first = ReadLine(dc, c.format, c.mat);
    EXPECT_GT(plat::GlyphCacheBytes(), 0u);
    std::vector<Shot> again = ReadLine(dc, c.format, c.mat); // every glyph from the cache
    for (size_t i = 0; i < fresh.size(); i++) {
        SCOPED_TRACE(std::string("character '") + kLine[i] + "'");
        // Stops the test if the reference itself failed, as a failed read would match another
        // failed one.
        ASSERT_NE(fresh[i].ret, GDI_ERROR);
        EXPECT_TRUE(first[i] == fresh[i]);
        EXPECT_TRUE(again[i] == fresh[i]);
    }
    // The plain glyph and the transformed one are kept apart.
    Shot plain = Read(dc, 'W', c.format, kIdentity);
    // Drops the stored W, so the next read renders it anew. If the previous read had been handed
    // the transformed W, the two would differ.
    plat::SetGlyphCacheCap(0);
    EXPECT_TRUE(Read(dc, 'W', c.format, kIdentity) == plain);
    TearDownDc();
}

// The case name becomes part of the test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    FontsSizesAndMatrices, GlyphCache,
    testing::Values(
        FontCase{"SansSmall", "Liberation Sans", -13, 0, FW_NORMAL, false, GGO_BITMAP, kIdentity},
        FontCase{"SamplingSize", "Liberation Sans", -192, 221, FW_NORMAL, false, GGO_BITMAP, kIdentity},
        FontCase{"SerifBoldItalic", "Liberation Serif", -40, 0, FW_BOLD, true, GGO_BITMAP, kIdentity},
        FontCase{"MonoStretched", "Liberation Mono", 30, 40, FW_NORMAL, false, GGO_BITMAP, kIdentity},
        FontCase{"DoubledWidth", "Liberation Sans", -40, 0, FW_NORMAL, false, GGO_BITMAP, Mat(2, 0, 0, 1)},
        FontCase{"Rotated", "Liberation Sans", -40, 0, FW_NORMAL, false, GGO_BITMAP, Mat(0, 1, -1, 0)},
        FontCase{"Sheared", "Liberation Serif", -40, 0, FW_NORMAL, false, GGO_BITMAP, Mat(1, 0.3, 0, 1)},
        FontCase{"Gray8", "Liberation Sans", -40, 0, FW_NORMAL, false, GGO_GRAY8_BITMAP, kIdentity},
        FontCase{"Gray2Rotated", "Liberation Serif", -24, 0, FW_NORMAL, false, GGO_GRAY2_BITMAP,
                 Mat(0, -1, 1, 0)}),
    [](const testing::TestParamInfo<FontCase> &i) { return std::string(i.param.name); });

TEST_F(GlyphCache, StaysWithinItsCapAndStillGivesTheSameGlyphs) {
    FontCase big{"", "Liberation Sans", -192, 221, FW_NORMAL, false, GGO_BITMAP, kIdentity};
    HDC dc = MakeDc(big);
    plat::SetGlyphCacheCap(0);
    std::vector<Shot> fresh = ReadLine(dc, GGO_BITMAP, kIdentity);
    // Room for a handful of these glyphs only: the line evicts as it goes.
    const size_t cap = 24 << 10;
    plat::SetGlyphCacheCap(cap);
    // The second round meets a cache already full from the first, so glyphs evicted earlier must
    // be rendered again correctly.
    for (int round = 0; round < 2; round++) {
        for (size_t i = 0; kLine[i]; i++) {
            Shot s = Read(dc, BYTE(kLine[i]), GGO_BITMAP, kIdentity);
            EXPECT_LE(plat::GlyphCacheBytes(), cap);
            EXPECT_TRUE(s == fresh[i]) << "character '" << kLine[i] << "'";
        }
    }
    // Shows that the cap was kept by evicting and not by storing nothing.
    EXPECT_GT(plat::GlyphCacheBytes(), 0u);
    // Lowering the cap gives memory back at once.
    plat::SetGlyphCacheCap(cap / 4);
    EXPECT_LE(plat::GlyphCacheBytes(), cap / 4);
    TearDownDc();
}

TEST_F(GlyphCache, FontsTheEngineLetsGoTakeTheirGlyphsWithThem) {
    plat::SetGlyphCacheCap(0); // starts empty
    // A roomy cap, so that glyphs are not evicted for lack of space while the fonts come and go.
    plat::SetGlyphCacheCap(size_t(64) << 20);
    // Fonts of sizes no other test uses; the engine keeps a bounded number of fonts
    // nobody holds, so most of these leave it again.
    size_t largest = 0;
    // Each round caches one glyph of a new font and then deletes that font; heights run from -200
    // to -279.
    for (int k = 0; k < 80; k++) {
        FontCase c{"", "Liberation Sans", -(200 + k), 0, FW_NORMAL, false, GGO_BITMAP, kIdentity};
        HDC dc = MakeDc(c);
        largest = std::max(largest, Read(dc, 'Q', GGO_BITMAP, kIdentity).bits.size());
        TearDownDc();
    }
    EXPECT_GT(plat::GlyphCacheBytes(), 0u);
    EXPECT_LT(plat::GlyphCacheBytes(), 70 * largest);
    // Evicting what is left touches only live fonts.
    plat::SetGlyphCacheCap(0);
    EXPECT_EQ(plat::GlyphCacheBytes(), 0u);
}

} // namespace
