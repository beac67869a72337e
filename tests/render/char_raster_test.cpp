// Character cells: metrics and layout against the font's own glyph metrics, the refusals,
// golden pixels of composed characters (face, edge, shadow) at both depths, previews, and a
// text object drawn through the object renderer.
//
// Golden hashes: run with TAVIREX_REBLESS=1 to print the current hashes instead of comparing,
// then paste them into kGolden below after checking the pictures are right.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/error_log.h"
#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/memory.h"
#include "render/char_raster.h"
#include "render/engine.h"
#include "render/font_list.h"
#include "render/object_renderer.h"
#include "render/surfaces.h"
#include "tests/render/engine_folder_fixture.h"

namespace {

constexpr const char *kFace = "Liberation Sans";

// XOR first, then multiply, so each byte affects the later steps and order matters; the product
// wraps at 64 bits. The stored golden hashes depend on these two constants, so changing either
// means re-blessing the whole table.
uint64_t Fnv1a(const std::vector<uint8_t> &bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

// The null test must come before strcmp, because getenv returns null for an unset variable.
// Exactly "1" switches the mode on; "0" or "true" still compares hashes.
bool Reblessing() {
    const char *v = std::getenv("TAVIREX_REBLESS");
    return v && std::strcmp(v, "1") == 0;
}

// Builds an unmeasured record: both initialisers run first and the test's values overwrite their
// defaults. Width stays 0 so that measuring picks its own default from the height. Weight and face
// must match those in ReadSampleGlyph, or the expected metrics would come from another font.
void MakeChar(CharAttrRecord *c, uint16_t code, int lfHeight, int edge = 0, int dx = 0, int dy = 0) {
    InitCharAttrRecord(c);
    InitCharFormatDefaults(&c->format);
    c->format.font.lfHeight = lfHeight;
    c->format.font.lfWidth = 0;
    c->format.font.lfWeight = 400;
    std::strcpy(c->format.font.lfFaceName, kFace);
    // The offsets are signed but stored in unsigned words: a dx of -2 becomes 65534 and has to be
    // read back as a 16-bit signed value.
    c->format.formatWords[3] = static_cast<uint16_t>(dx);
    c->format.formatWords[4] = static_cast<uint16_t>(dy);
    c->format.formatWords[5] = static_cast<uint16_t>(edge);
    // Face, edge and shadow get clearly different colours, so a layer drawn in the wrong place or
    // order changes the golden pixels.
    c->format.face.fill.color.stops[0].color = RGB(255, 255, 255);
    c->format.edge.fill.color.stops[0].color = RGB(200, 0, 0);
    c->format.shadow.fill.color.stops[0].color = RGB(0, 0, 90);
    c->charCode = code;
}

// The glyph metrics of the sampling font, asked of the platform directly.
struct SampleGlyph {
    GLYPHMETRICS gm;
    TEXTMETRICA tm;
    // Bytes needed for the one-bit glyph bitmap, or GDI_ERROR if the platform cannot supply the
    // outline.
    DWORD size;
};
// Rebuilds the oversampled font independently of the renderer: four samples per output pixel
// vertically and eight horizontally. A character of height -40 and width 20 is therefore sampled
// at -160 by 160.
SampleGlyph ReadSampleGlyph(int lfHeight, int lfWidth, uint16_t code) {
    LOGFONTA lf{};
    lf.lfHeight = lfHeight * 4;
    lf.lfWidth = lfWidth * 8;
    lf.lfWeight = 400;
    std::strcpy(lf.lfFaceName, kFace);
    HDC dc = CreateCompatibleDC(0);
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SampleGlyph g{};
    GetTextMetricsA(dc, &g.tm);
    // MAT2 entries are FIXED pairs of fraction then integer, so {0, 1} means 1.0 and the matrix
    // leaves the glyph untransformed.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    // With no buffer the call returns the required size and still fills in the glyph metrics,
    // which is all the tests need.
    g.size = GetGlyphOutlineA(dc, code, GGO_BITMAP, &g.gm, 0, nullptr, &identity);
    // The font must be deselected before it is deleted, since GDI does not allow deleting an
    // object that is still selected into a DC.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return g;
}

class CharRasterTest : public EngineFolderTest {
  protected:
    CharRasterTest() : EngineFolderTest("char_raster") {}
};

// A memory DC with a bitmap of the display depth painted one colour.
struct Canvas {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    int w, h;
    // Depth is read from DisplayDepth here and again in Bytes(), so it must be set before a Canvas
    // is made and stay unchanged while the Canvas is in use.
    Canvas(int width, int height, COLORREF background) : w(width), h(height) {
        dc = CreateCompatibleDC(0);
        bitmap = CreateBitmap(w, h, 1, static_cast<UINT>(DisplayDepth.bitsPerPixel), nullptr);
        old = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(background);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    ~Canvas() {
        // Teardown runs in reverse: the DC's original bitmap goes back first so that ours is free
        // to be deleted, then the DC goes.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    std::vector<uint8_t> Bytes() const {
        // A 41-pixel row takes 3 * 42 = 126 bytes at 24 bits and 164 at 32. The golden test
        // repeats this formula to find pixels, so the two must change together.
        const int row = DisplayDepth.bitsPerPixel == 24 ? 3 * RoundUpToEven(w) : 4 * w;
        std::vector<uint8_t> out(static_cast<size_t>(row) * h);
        GetBitmapBits(bitmap, static_cast<LONG>(out.size()), out.data());
        return out;
    }
};

TEST_F(CharRasterTest, CellMetricsFollowTheSampledGlyph) {
    // The cases mix edges from 0 to 4, shadows in both directions on each axis, and one positive
    // height, for which the default width comes out negative: 30 gives -15.
    struct Case {
        uint16_t code;
        int lfHeight, edge, dx, dy;
    } cases[] = {{'A', -40, 0, 0, 0},  {'g', -40, 2, 3, 3},   {'W', -27, 3, -2, 0},
                 {'j', -13, 1, 0, -4}, {'.', -60, 4, -5, -5}, {'M', 30, 0, 1, 1}};
    for (const Case &k : cases) {
        CharAttrRecord c;
        MakeChar(&c, k.code, k.lfHeight, k.edge, k.dx, k.dy);
        ASSERT_EQ(MeasureCharCell(0, &c), 1) << k.code;
        EXPECT_EQ(c.format.font.lfWidth, -k.lfHeight / 2) << "the width default is kept";
        EXPECT_EQ(c.format.font.lfHeight, k.lfHeight) << "the scaling is undone";

        const SampleGlyph g = ReadSampleGlyph(k.lfHeight, -k.lfHeight / 2, k.code);
        // Bytes per bitmap row, rounded up to a multiple of four. One byte holds eight one-bit
        // samples, which make one output pixel, so the same number is the glyph's width in pixels:
        // a black box of 70 samples gives 101 / 32 = 3, times 4 = 12.
        const int W = static_cast<int>((g.gm.gmBlackBoxX + 31) / 32 * 4);
        // Four sample rows make one output row, and a partial group still needs its own: 31 rows
        // give 34 / 4 = 8.
        const int Hout = static_cast<int>((g.gm.gmBlackBoxY + 3) / 4);
        const int A4 = g.tm.tmAscent >> 2;
        // Output rows between the top of the font's ascent and the top of the glyph.
        const int T = A4 - g.gm.gmptGlyphOrigin.y / 4;
        const int ax = std::abs(k.dx), ay = std::abs(k.dy);
        // The edge widens the glyph on both sides, while the shadow adds its distance once
        // whatever its sign, plus one spare pixel. With W = 20, edge 2 and dx 3 the width is 20 +
        // 4 + 3 + 1 = 28.
        const int CW = W + 2 * k.edge + ax + 1, CH = ay + Hout + 2 * k.edge + 1;
        // A4 cancels out through T, leaving the glyph origin's height in output rows plus edge and
        // spare pixel. A shadow going up needs room above the glyph, so only a negative dy moves
        // the baseline down.
        const int Base = A4 - T + k.edge + 1 + (k.dy < 0 ? ay : 0);
        EXPECT_EQ(W % 4, 0);
        EXPECT_EQ(c.cellWidth, CW) << k.code;
        EXPECT_EQ(c.cellHeight, CH) << k.code;
        EXPECT_EQ(c.cellMetrics[2], Base) << k.code;
        // Metrics 2 and 3 split the cell at the baseline and must add up to the cell height.
        EXPECT_EQ(c.cellMetrics[3], CH - Base) << k.code;
        // This width leaves out the shadow's share, so it differs from cellWidth by exactly |dx|.
        EXPECT_EQ(c.cellMetrics[4], W + 2 * k.edge + 1) << k.code;
        // EngineCharLayout is shared state describing the character handled last, so it has to be
        // read before another one is measured.
        EXPECT_EQ(EngineCharLayout.L, g.tm.tmHeight >> 2);

        // A and B + C come from the unscaled font.
        HDC dc = CreateCompatibleDC(0);
        // Copied after measuring on purpose: the record now holds the default width and its
        // original, unscaled height.
        LOGFONTA lf = c.format.font;
        HFONT font = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        ABC abc{};
        ASSERT_TRUE(GetCharABCWidthsA(dc, k.code, k.code, &abc));
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
        EXPECT_EQ(c.cellMetrics[0], abc.abcA);
        // Together with metric 0 this gives the full advance A + B + C, which the text object test
        // relies on.
        EXPECT_EQ(c.cellMetrics[1], static_cast<int>(abc.abcB) + abc.abcC);
    }
}

TEST_F(CharRasterTest, GlyphRowsArePaddedToWholeOutputRows) {
    // Every sample row count maps to the output rows that hold it, the padding rows are zero.
    for (int h : {-9, -10, -11, -12, -23}) {
        CharAttrRecord c;
        MakeChar(&c, 'o', h);
        // The temporary Canvas lives until the end of the full expression, so its DC is valid for
        // the whole call. The record is not measured first; drawing fills the layout and sample
        // buffer examined below.
        ASSERT_EQ(DrawCharGlyph(Canvas(64, 64, 0).dc, &c, 0, 0), 1);
        const SampleGlyph g = ReadSampleGlyph(h, -h / 2, 'o');
        const int rows = static_cast<int>(g.gm.gmBlackBoxY);
        // The outer remainder covers row counts already divisible by four: 21 rows need 3 padding
        // rows, 24 need none rather than 4.
        EXPECT_EQ(EngineCharLayout.Hout * 4 - rows, (4 - rows % 4) % 4) << h;
        EXPECT_EQ(EngineCharLayout.W, static_cast<int>((g.gm.gmBlackBoxX + 31) / 32 * 4));
        EXPECT_EQ(EngineCharLayout.blackBoxW, static_cast<int>(g.gm.gmBlackBoxX));
        // Walks only the padding rows, with W as the stride in bytes; nonzero bytes there would
        // add stray coverage to the last output row.
        for (int r = rows; r < EngineCharLayout.Hout * 4; ++r)
            for (int b = 0; b < EngineCharLayout.W; ++b)
                ASSERT_EQ(VrnMemGlobal[r * EngineCharLayout.W + b], 0) << h << " row " << r;
    }
}

TEST_F(CharRasterTest, NegativeVerticalShadowLowersTheBaselineInTheCell) {
    CharAttrRecord plain, up, down;
    MakeChar(&plain, 'H', -30, 2);
    MakeChar(&up, 'H', -30, 2, 0, -5);
    MakeChar(&down, 'H', -30, 2, 0, 5);
    ASSERT_EQ(MeasureCharCell(0, &plain), 1);
    ASSERT_EQ(MeasureCharCell(0, &up), 1);
    ASSERT_EQ(MeasureCharCell(0, &down), 1);
    EXPECT_EQ(up.cellMetrics[2], plain.cellMetrics[2] + 5);
    EXPECT_EQ(down.cellMetrics[2], plain.cellMetrics[2]);
    EXPECT_EQ(up.cellHeight, plain.cellHeight + 5);
    EXPECT_EQ(down.cellHeight, plain.cellHeight + 5);
    // The five extra rows all lie above the baseline when the shadow goes up, so the part below it
    // matches the plain character.
    EXPECT_EQ(up.cellMetrics[3], plain.cellMetrics[3]);
}

TEST_F(CharRasterTest, RefusedCharactersHaveEmptyMetricsAndDrawNothing) {
    struct Case {
        const char *why;
        uint16_t code;
        int lfHeight, lfWidth;
    } cases[] = {
        {"height beyond the limit", 'A', -741, 0},
        {"width at the limit", 'A', -40, 487},
        {"blank glyph", ' ', -40, 0},
        {"glyph below 16 bytes", '.', -1, 0},
        {"code not in the font", 0xFFFF, -40, 0},
    };
    for (const Case &k : cases) {
        CharAttrRecord c;
        MakeChar(&c, k.code, k.lfHeight);
        // Replaces the zero from MakeChar, so the width limit can be tested with an explicit
        // value.
        c.format.font.lfWidth = k.lfWidth;
        // Filled with 77 so that zeros afterwards prove that a refusal clears these fields rather
        // than leaving them alone. Metric 5 is left out because refusal must not treat it as a
        // measured value.
        for (int i = 0; i < 5; ++i)
            c.cellMetrics[i] = 77;
        c.cellWidth = c.cellHeight = 77;
        EXPECT_EQ(MeasureCharCell(0, &c), 0) << k.why;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(c.cellMetrics[i], 0) << k.why;
        EXPECT_EQ(c.cellWidth, 0);
        EXPECT_EQ(c.cellHeight, 0);
        EXPECT_EQ(c.cellMetrics[5], 0) << "the spacing is the user's";

        Canvas canvas(32, 32, RGB(10, 20, 30));
        const auto before = canvas.Bytes();
        EXPECT_EQ(DrawCharGlyph(canvas.dc, &c, 0, 0), 0) << k.why;
        EXPECT_EQ(canvas.Bytes(), before) << k.why;
    }
    CharAttrRecord zero;
    // Zero height is checked through drawing alone, without measuring first.
    MakeChar(&zero, 'A', 0);
    Canvas canvas(8, 8, 0);
    EXPECT_EQ(DrawCharGlyph(canvas.dc, &zero, 0, 0), 0) << "zero height is not drawn";
}

TEST_F(CharRasterTest, HugeGlyphsAreRefused) {
    // The largest glyph the platform's fonts make stays below the buffer limit, so the largest
    // sizes are refused either by the limit or by the font itself; both must leave no cell.
    struct Case {
        int lfHeight, lfWidth;
    } cases[] = {{4096, -525}, {4096, -550}, {4096, -600}};
    for (const Case &k : cases) {
        CharAttrRecord c;
        MakeChar(&c, 'W', k.lfHeight);
        c.format.font.lfWidth = k.lfWidth;
        const SampleGlyph g = ReadSampleGlyph(k.lfHeight, k.lfWidth, 'W');
        // The expected result is worked out from the platform's answer, so the test holds whether
        // the font refuses the size, exceeds the limit or fits.
        const bool fits = g.size != GDI_ERROR && g.size <= kGlyphBitmapMaxBytes;
        EXPECT_EQ(MeasureCharCell(0, &c), fits ? 1 : 0) << k.lfWidth << " size " << g.size;
        EXPECT_EQ(c.cellWidth != 0, fits);
    }
    // An accepted glyph bitmap must fit the work buffer; raising the glyph limit beyond it stops
    // the build.
    static_assert(kGlyphBitmapMaxBytes <= kWorkBufferBytes);
}

// Golden pictures of composed cells; the hash covers the whole canvas.
struct Golden {
    const char *name;
    int bits;
    uint16_t code;
    int lfHeight, edge, dx, dy;
    uint64_t hash;
};
// Each picture appears once per depth with its own hash, because the hash runs over raw bitmap
// bytes. Canvas size, background and drawing position also feed it, so changing one of those in
// the test invalidates the entries.
const Golden kGolden[] = {
    {"A32_face", 32, 'A', -24, 0, 0, 0, 0xa3e8ad5276f3c5eeull},
    {"g32_edge_shadow", 32, 'g', -24, 2, 3, 2, 0x914ba4960d57d3fbull},
    {"R32_shadow_up_left", 32, 'R', -20, 1, -2, -3, 0xb63114dfa43018d1ull},
    {"A24_face", 24, 'A', -24, 0, 0, 0, 0xc80481c2f9556490ull},
    {"g24_edge_shadow", 24, 'g', -24, 2, 3, 2, 0x920b5aa89aa29f2bull},
    {"R24_shadow_up_left", 24, 'R', -20, 1, -2, -3, 0xcd5d3d332d9122ffull},
};

TEST_F(CharRasterTest, ComposedCellsMatchTheirGoldenPictures) {
    const bool rebless = Reblessing();
    for (const Golden &k : kGolden) {
        // The depth has to be switched before the Canvas is created, since the bitmap takes its
        // format from it.
        StartAt(k.bits);
        CharAttrRecord c;
        MakeChar(&c, k.code, k.lfHeight, k.edge, k.dx, k.dy);
        ASSERT_EQ(MeasureCharCell(0, &c), 1);
        Canvas canvas(41, 40, RGB(30, 60, 90)); // odd width: padded rows at 24 bits
        const auto before = canvas.Bytes();
        ASSERT_EQ(DrawCharGlyph(canvas.dc, &c, 3, 2), 1) << k.name;
        const auto after = canvas.Bytes();
        // Pixels change only inside the cell, and some of them do.
        const int bpp = k.bits / 8, row = k.bits == 24 ? 3 * RoundUpToEven(canvas.w) : 4 * canvas.w;
        int changed = 0;
        for (int y = 0; y < canvas.h; ++y)
            for (int x = 0; x < canvas.w; ++x) {
                const size_t at = static_cast<size_t>(y) * row + static_cast<size_t>(x) * bpp;
                // Only the three colour bytes are compared, so at 32 bits a change in the fourth
                // does not count as a drawn pixel, though it still alters the hash.
                const bool differs = std::memcmp(&before[at], &after[at], 3) != 0;
                const bool inCell = x >= 3 && x < 3 + c.cellWidth && y >= 2 && y < 2 + c.cellHeight;
                if (differs) {
                    EXPECT_TRUE(inCell) << k.name << " at " << x << "," << y;
                    ++changed;
                }
            }
        // Guards against blessing a nearly blank picture; this and the cell check also run when
        // re-blessing.
        EXPECT_GT(changed, 10) << k.name;
        const uint64_t hash = Fnv1a(after);
        if (rebless)
            std::printf("    {\"%s\", %d, '%c', %d, %d, %d, %d, 0x%016llxull},\n", k.name, k.bits, k.code,
                        k.lfHeight, k.edge, k.dx, k.dy, static_cast<unsigned long long>(hash));
        else
            EXPECT_EQ(hash, k.hash) << k.name << ": re-bless with TAVIREX_REBLESS=1 if the change is right";
    }
}

TEST_F(CharRasterTest, PreviewCentresTheCellOrShowsItsCentre) {
    for (int bits : {32, 24}) {
        StartAt(bits);
        CharAttrRecord c;
        MakeChar(&c, 'Q', -30, 2, 2, 2);
        // Measuring a copy leaves c unmeasured, which lets the last check show that the preview
        // does not write its results back to the caller.
        CharAttrRecord measured = c;
        ASSERT_EQ(MeasureCharCell(0, &measured), 1);
        const int cw = measured.cellWidth, ch = measured.cellHeight;
        const COLORREF bg = RGB(40, 80, 120);

        // Whole cell drawn once, as the reference for the cut cases.
        Canvas full(cw, ch, bg);
        ASSERT_EQ(DrawCharGlyph(full.dc, &c, 0, 0), 1);

        // Covers an area larger in both directions, smaller in both, and each mixed case, so
        // centring and cutting are tested separately per axis.
        struct Area {
            int w, h;
        } areas[] = {{cw + 9, ch + 7}, {cw + 4, ch - 5}, {cw - 7, ch - 3}, {cw - 5, ch + 6}};
        for (const Area &a : areas) {
            Canvas preview(a.w, a.h, bg);
            DrawCharPreview(preview.dc, &c, a.w, a.h);
            // Division truncates toward zero for negative differences too: an area 7 pixels too
            // narrow gives -3, cutting three columns on the left and four on the right. An area 9
            // wider leaves four columns on the left and five on the right.
            const int offX = (a.w - cw) / 2, offY = (a.h - ch) / 2;
            for (int y = 0; y < a.h; ++y)
                for (int x = 0; x < a.w; ++x) {
                    const int fx = x - offX, fy = y - offY;
                    const COLORREF want =
                        fx >= 0 && fx < cw && fy >= 0 && fy < ch ? GetPixel(full.dc, fx, fy) : bg;
                    ASSERT_EQ(GetPixel(preview.dc, x, y), want)
                        << bits << " area " << a.w << "x" << a.h << " at " << x << "," << y;
                }
        }
        EXPECT_EQ(c.cellWidth, 0) << "the caller's record is not measured";
    }
}

TEST_F(CharRasterTest, CurrentStyleDrawsInTheEditorsFormat) {
    CharAttrRecord saved = CurrentCharFormat;
    // The style carries 'x' while 'K' is drawn, so matching pictures show that the code comes from
    // the argument and only the format from the style.
    MakeChar(&CurrentCharFormat, 'x', -26, 1);
    CurrentCharFormat.format.face.fill.color.stops[0].color = RGB(0, 255, 0);
    CharAttrRecord c;
    MakeChar(&c, 'K', -26, 1);
    c.format = CurrentCharFormat.format;
    Canvas direct(40, 40, 0), styled(40, 40, 0);
    ASSERT_EQ(DrawCharGlyph(direct.dc, &c, 4, 5), 1);
    ASSERT_EQ(DrawCharWithCurrentStyle(styled.dc, 'K', 4, 5), 1);
    EXPECT_EQ(styled.Bytes(), direct.Bytes());
    EXPECT_EQ(DrawCharWithCurrentStyle(styled.dc, ' ', 4, 5), 0);
    CurrentCharFormat = saved;
}

TEST_F(CharRasterTest, LeadBytesAreThoseOfTheSystemCodePage) {
    for (int b = 0; b < 256; ++b)
        ASSERT_EQ(IsLeadByte(static_cast<uint8_t>(b)), IsDBCSLeadByte(static_cast<BYTE>(b)) ? 1 : 0) << b;
    EXPECT_EQ(IsLeadByte('A'), 0);
    // The loop above would also pass on a single-byte code page, where both sides are 0
    // throughout; this line requires a double-byte one.
    EXPECT_EQ(IsLeadByte(0xB0), 1) << "the harness runs code page 949";
}

TEST_F(CharRasterTest, TextObjectWithPerCharacterFormatsDrawsThroughTheRenderer) {
    const int savedDirty = DirtyRects.count, savedFull = DirtyRects.fullRedraw;
    DirtyRects.count = 0;
    DirtyRects.fullRedraw = 1;
    SetObjectRenderHooks(nullptr);

    // Collects every allocated handle for release at the end, as the records refer to each other
    // only by handle.
    std::vector<HGLOBAL> blocks;
    HGLOBAL object = AllocRecordBlock<ObjectRecord>();
    blocks.push_back(object);
    // Colour i is strong only in channel i, in red, green, blue order; the pixel count below uses
    // that to match a pixel to its character.
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    const int sizes[] = {-30, -24, -36};
    HGLOBAL first = 0, prev = 0;
    int advance = 0, tallest = 0;
    for (int i = 0; i < 3; ++i) {
        HGLOBAL block = AllocRecordBlock<CharAttrRecord>();
        blocks.push_back(block);
        {
            LockedBlock<CharAttrRecord> c(block);
            MakeChar(c.get(), static_cast<uint16_t>("HMW"[i]), sizes[i], i == 1 ? 2 : 0);
            c->format.face.fill.color.stops[0].color = colours[i];
            // Yellow is strong in two channels, so edge pixels cannot be mistaken for a red or
            // green face.
            c->format.edge.fill.color.stops[0].color = RGB(255, 255, 0);
            ASSERT_EQ(MeasureCharCell(0, c.get()), 1);
            // The canvas's measuring step: negated A width and the full advance.
            const int a = c->cellMetrics[0], bc = c->cellMetrics[1];
            c->cellMetrics[0] = static_cast<int16_t>(-a);
            c->cellMetrics[4] = static_cast<int16_t>(a + bc);
            advance += a + bc;
            tallest = std::max(tallest, static_cast<int>(c->cellHeight));
        }
        // Appends to a singly linked list: the first block becomes the head stored in the object,
        // and later ones are hooked onto their predecessor.
        if (prev) {
            LockedBlock<CharAttrRecord> p(prev);
            p->next = block;
        } else {
            first = block;
        }
        prev = block;
    }
    {
        LockedBlock<ObjectRecord> o(object);
        o->kind = ObjectText;
        o->groupMask = 1;
        o->x = 10;
        o->y = 50;
        o->width = static_cast<int16_t>(advance);
        o->height = static_cast<int16_t>(tallest);
        o->firstChar = first;
    }

    Canvas page(160, 80, RGB(0, 0, 0));
    const auto before = page.Bytes();
    RenderObjectIfVisible(page.dc, nullptr, 0, object, 0, 1);
    // Each character's own face colour shows somewhere, and nothing changed away from the line.
    int seen[3] = {0, 0, 0}, changedOutside = 0;
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x) {
            const COLORREF p = GetPixel(page.dc, x, y);
            // A face pixel: its own channel strong, the other two weak.
            const int ch[3] = {GetRValue(p), GetGValue(p), GetBValue(p)};
            for (int i = 0; i < 3; ++i)
                seen[i] += ch[i] >= 200 && ch[(i + 1) % 3] <= 80 && ch[(i + 2) % 3] <= 80;
            // The allowed area leaves slack around the line at x = 10, y = 50: 2 pixels left, 4
            // past the advance, 12 below, and 2 above the tallest cell.
            if (p != RGB(0, 0, 0) && (x < 8 || x > 14 + advance || y > 62 || y < 50 - tallest - 2))
                ++changedOutside;
        }
    EXPECT_NE(page.Bytes(), before);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(seen[i], 5) << "character " << i;
    EXPECT_EQ(changedOutside, 0);

    for (HGLOBAL h : blocks)
        GlobalFree(h);
    DirtyRects.count = savedDirty;
    DirtyRects.fullRedraw = savedFull;
}

} // namespace
