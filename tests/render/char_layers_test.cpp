// Character layer composition: coverage from the sample blocks, smoothing, edge stamps and
// dilation, shadow styles, mirroring and the placement of the layers in the cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/shell/display_mode.h"
#include "core/shell/error_log.h"
#include "platform/gdi/gdi.h"
#include "render/char_layers.h"
#include "render/char_raster.h"
#include "render/color_filters.h"
#include "render/engine.h"
#include "tests/platform/headless_fixture.h"

namespace {

// ---- Coverage and smoothing -------------------------------------------------------------------

// A 4 x 8 sample block with the given number of samples set, filled row by row, MSB first.
void SetSamples(std::vector<uint8_t> &glyph, int W, int row, int column, int count) {
    // One output pixel is a block of four sample rows, each one byte wide in the given column.
    // Sample i lands in line i / 8 at bit 0x80 >> (i % 8), so i = 31 is the lowest bit of the
    // fourth line. Bits are only added, so the glyph must start out zeroed.
    for (int i = 0; i < count; ++i)
        glyph[static_cast<size_t>(4 * row + i / 8) * W + column] |= static_cast<uint8_t>(0x80 >> (i % 8));
}

// Each sample is worth 8 and the sum is capped: 31 samples give 248, and 32 would give 256 and
// become 255. The -1 fill shows that empty blocks are written as 0 and not skipped.
TEST(CharLayers, CoverageCountsTheSamplesOfEachBlock) {
    struct Case {
        int samples, coverage;
    };
    const Case cases[] = {{32, 255}, {31, 248}, {16, 128}, {1, 8}, {0, 0}};
    for (const Case &c : cases) {
        const int W = 8, Hout = 1;
        std::vector<uint8_t> glyph(4 * W * Hout, 0);
        SetSamples(glyph, W, 0, 1, c.samples);
        std::vector<int32_t> cov(W * Hout, -1);
        // A black box of 64 samples spans all 8 columns, so no column is cut here.
        render::MeasureGlyphCoverage(glyph.data(), W, Hout, 64, cov.data());
        EXPECT_EQ(cov[1], c.coverage) << c.samples;
        EXPECT_EQ(cov[0], 0);
    }
}

// All bits are set, so every shortfall comes from the box width. 42 samples are 5 full columns
// plus 2 samples, and column 5 counts 2 samples in each of 4 rows at 8 apiece, which is 64.
// Columns 6 and 7 lie outside and give 0.
TEST(CharLayers, CoverageNearTheRowEndCountsOnlyTheBlackBox) {
    // W = 8: columns 4..7 are the last four; a black box of 42 samples ends in column 5 bit 2.
    const int W = 8, Hout = 2;
    std::vector<uint8_t> glyph(4 * W * Hout, 0xFF);
    std::vector<int32_t> cov(W * Hout, -1);
    render::MeasureGlyphCoverage(glyph.data(), W, Hout, 42, cov.data());
    const int32_t expectedRow[8] = {255, 255, 255, 255, 255, 2 * 4 * 8, 0, 0};
    for (int r = 0; r < Hout; ++r)
        for (int c = 0; c < W; ++c)
            EXPECT_EQ(cov[r * W + c], expectedRow[c]) << r << "," << c;
}

TEST(CharLayers, NoSmoothingCopiesCoverageWithZeroBorder) {
    const int32_t cov[6] = {10, 20, 30, 40, 50, 60}; // 3 x 2
    // The output is one column and one row larger than the input, 4 x 3 for 3 x 2. Unsmoothed
    // values keep their place, and the added column and row must be written as 0.
    std::vector<int32_t> anti(12, -1);
    render::SmoothGlyphCoverage(cov, 3, 2, true, anti.data());
    EXPECT_EQ(anti, (std::vector<int32_t>{10, 20, 30, 0, 40, 50, 60, 0, 0, 0, 0, 0}));
}

// Each inner value averages the up to four coverage pixels that meet there, so the 2 x 2 input
// becomes 3 x 3. Integer division truncates: 255 / 2 is 127 and 395 / 4 is 98. The first value is
// 0 even though the nearest pixel is 255.
TEST(CharLayers, SmoothingAveragesFourAndHalvesTheBorders) {
    const int32_t cov[4] = {255, 100, 40, 0}; // 2 x 2
    std::vector<int32_t> anti(9, -1);
    render::SmoothGlyphCoverage(cov, 2, 2, false, anti.data());
    // Row 0: 0, 255/2, 100/2. Row 1: 255/2, (255+100+40+0)/4, 100/2. Row 2: 0, 40/2, 0/2.
    EXPECT_EQ(anti, (std::vector<int32_t>{0, 127, 50, 127, 98, 50, 0, 20, 0}));
}

// ---- Edge stamps -------------------------------------------------------------------------------

struct StampCase {
    // The picture must have 1 + 2e rows of 1 + 2e characters: the one stamped pixel with e on each
    // side.
    int e;
    std::vector<std::string> picture; // '#' one stamp point, '3' three, '.' none
};

TEST(CharLayers, EachEdgeWidthStampsItsRing) {
    const StampCase cases[] = {
        {2, {".#.#.", "#.#.#", ".#.#.", "#.#.#", ".#.#."}},
        {3, {"...#...", "..#.#..", ".#...#.", "#..#..#", ".#...#.", "..#.#..", "...#..."}},
        {4,
         {"....#....", "...#.#...", ".#.....#.", "..#...#..", "#...#...#", "..#...#..", ".#.....#.",
          "...#.#...", "....#...."}},
        {5,
         {".....#.....", "..#.#.#.#..", "...........", ".#.#.#.#.#.", "...........", "#.#..#..#.#",
          "...........", ".#.#.#.#.#.", "...........", "..#.#.#.#..", ".....#....."}},
        {6,
         {"......#......", "....#...#....", "..#...#...#..", ".............", ".#..#.#.#..#.",
          ".............", "#.#.#.#.#.#.#", ".............", ".#..#.#.#..#.", ".............",
          "..#....#..#..", "....#...#....", "......#......"}},
        {7,
         {".....#.#.#.....", "...#.......#...", ".....#.#.#.....", ".#..#.....#..#.", "...#...#...#...",
          "#.#..#...#..#.#", "...............", "#.#.#..#..#.#.#", "...............", "#.#..#...#..#.#",
          "...#...#...#...", ".#..#.....#..#.", ".....#.#.#.....", "...#.......#...", ".....#.#.#....."}},
        {1, {".#.", "#3#", ".#."}},
    };
    // A single pixel of coverage 10 is stamped, so the result is the stamp itself scaled by 10.
    // Width 1 has a 3 in the middle, which shows that stamps add up and do not replace each other;
    // the buffer therefore has to be zeroed before the call.
    for (const StampCase &c : cases) {
        const int size = 1 + 2 * c.e;
        ASSERT_EQ(static_cast<int>(c.picture.size()), size) << c.e;
        const int32_t anti[1] = {10};
        std::vector<int32_t> edge(size * size, 0);
        render::StampEdge(size, 1, 1, c.e, anti, edge.data());
        for (int r = 0; r < size; ++r) {
            ASSERT_EQ(static_cast<int>(c.picture[r].size()), size) << c.e << " row " << r;
            for (int col = 0; col < size; ++col) {
                const char ch = c.picture[r][col];
                const int want = ch == '#' ? 10 : ch == '3' ? 30 : 0;
                EXPECT_EQ(edge[r * size + col], want) << "e " << c.e << " at " << r << "," << col;
            }
        }
    }
}

// From width 8 on, the stamp is the same plus as for width 1 and stays around (1, 1) instead of
// growing with e. The centre gets 3 x 5 = 15 and the four arms 5 each, 35 in all, so the total
// proves that nothing else in the 17 x 17 area is touched.
TEST(CharLayers, WidthsBeyondSevenStampThePlusNearTheCorner) {
    const int e = 8, size = 1 + 2 * e;
    const int32_t anti[1] = {5};
    std::vector<int32_t> edge(size * size, 0);
    render::StampEdge(size, 1, 1, e, anti, edge.data());
    int total = 0;
    for (int32_t v : edge)
        total += v;
    EXPECT_EQ(total, 7 * 5);
    EXPECT_EQ(edge[1 * size + 1], 15);
    EXPECT_EQ(edge[0 * size + 1], 5);
    EXPECT_EQ(edge[2 * size + 1], 5);
    EXPECT_EQ(edge[1 * size + 0], 5);
    EXPECT_EQ(edge[1 * size + 2], 5);
}

// Points the engine's font buffer and current record at test storage for a while.
class EngineBufferScope {
  public:
    // Members are initialised in declaration order, so the globals are saved before the buffer
    // exists and before the body redirects the pointer. Only the font pointer is replaced; the
    // record is merely saved, and the test edits it in place.
    EngineBufferScope() : savedFont(VrnMemFont), savedRecord(EngineCharRecord), font(64 * 1024, 0) {
        VrnMemFont = font.data();
    }
    ~EngineBufferScope() {
        // The body runs before the members are destroyed, so the global is pointed away from the
        // vector while that memory is still valid.
        VrnMemFont = savedFont;
        EngineCharRecord = savedRecord;
    }
    // BuildEdgeCoverage leaves the full dilation here as 32-bit values, while its output argument
    // receives the ring. The 64 KiB hold 16384 values, far more than the 15 x 15 cell of the
    // widest edge used.
    const int32_t *Font() const { return reinterpret_cast<const int32_t *>(font.data()); }

  private:
    uint8_t *savedFont;
    CharAttrRecord savedRecord;
    std::vector<uint8_t> font;
};

TEST(CharLayers, IsolatedPixelGetsARingWithTheFaceCutOut) {
    EngineBufferScope scope;
    EngineCharRecord.format.formatWords[9] = 0; // plain edge
    const int e = 2, stride = 1 + 2 * e, rows = 1 + 2 * e;
    const int32_t anti[1] = {255};
    std::vector<int32_t> edge(stride * rows, 0);
    // One call gives two results: the dilation in the font buffer and, in edge, the same with the
    // face's coverage taken out. The single pixel sits at (2, 2), because the edge reaches 2 on
    // each side.
    BuildEdgeCoverage(stride, 1, 1, anti, edge.data());
    // (2 E00 + E01 + E10 + E11) / 8 with E01 = E10 = 255.
    EXPECT_EQ(scope.Font()[0], 63);
    // Away from the face nothing is cut, so ring and dilation agree. The value comes from (0 + 255
    // + 255 + 0) / 8, truncated from 63.75.
    EXPECT_EQ(edge[0], 63);
    // Centre: 63 in the dilation, cut to 0 in the ring.
    EXPECT_EQ(scope.Font()[2 * stride + 2], 63);
    EXPECT_EQ(edge[2 * stride + 2], 0);
    // Last column and row: a quarter of their neighbour.
    EXPECT_EQ(scope.Font()[0 * stride + 4], scope.Font()[0 * stride + 3] / 4);
    EXPECT_EQ(scope.Font()[4 * stride + 1], scope.Font()[3 * stride + 1] / 4);
    // Cutting out the face must stop at 0, or negative coverage would reach the blending. The flag
    // guards against an all-zero result, which would pass the first check.
    bool ring = false;
    for (int32_t v : edge) {
        EXPECT_GE(v, 0);
        ring = ring || v > 0;
    }
    EXPECT_TRUE(ring);
}

TEST(CharLayers, BlurredEdgeDividesTheSmoothedStampByTheWidthDivisor) {
    // The expected buffer is built in the same stages as the blurred edge: stamp, narrow
    // smoothing, then division by a number that depends on the width, capped at 255. Changing a
    // divisor changes how strong the blur looks at that width.
    struct Case {
        int e, divisor;
    };
    for (const Case &c :
         {Case{2, 3}, Case{3, 3}, Case{4, 4}, Case{5, 5}, Case{6, 5}, Case{7, 7}, Case{1, 2}}) {
        // A new scope for each width gives a zeroed font buffer and puts the record back before
        // the next case.
        EngineBufferScope scope;
        EngineCharRecord.format.formatWords[9] = 1;
        const int stride = 1 + 2 * c.e, rows = stride;
        const int32_t anti[1] = {255};
        std::vector<int32_t> edge(stride * rows, 0), expected(stride * rows, 0);
        render::StampEdge(stride, 1, 1, c.e, anti, expected.data());
        SmoothCoverageNarrow(expected.data(), stride, rows);
        BuildEdgeCoverage(stride, 1, 1, anti, edge.data());
        for (int i = 0; i < stride * rows; ++i)
            EXPECT_EQ(scope.Font()[i], std::min(expected[i] / c.divisor, 255)) << "e " << c.e << " at " << i;
    }
}

// ---- Shadows -----------------------------------------------------------------------------------

struct ShadowCase {
    // The expected vector also sets the size of the output buffer, so its length has to be exactly
    // (w + |dx|) x (h + |dy|). A shorter one would let BuildShadow write past the end.
    const char *name;
    int dx, dy, style;
    int w, h;
    std::vector<int32_t> source;
    std::vector<int32_t> expected; // (w + |dx|) x (h + |dy|)
};

// Copies are laid at each step k from 1 to the longer offset, and the face's own place, k = 0, is
// not drawn. In "right overlapping" the copies cover columns 1 to 3 and 2 to 4, so columns 2 and 3
// add up to 400 and are capped at 255, while column 0 stays empty. Negative offsets move the
// origin, so the farthest copy lands at column or row 0.
TEST(CharLayers, ExtrudedShadowsStackCopiesAlongTheOffset) {
    const ShadowCase cases[] = {
        {"up-left", -2, -2, 2, 1, 1, {200}, {200, 0, 0, 0, 200, 0, 0, 0, 0}},
        {"right overlapping", 2, 0, 2, 3, 1, {200, 200, 200}, {0, 200, 255, 255, 200}},
        {"down", 0, 2, 2, 1, 1, {9}, {0, 9, 9}},
        {"up", 0, -2, 2, 1, 1, {9}, {9, 9, 0}},
        {"left", -2, 0, 2, 1, 1, {9}, {9, 9, 0}},
        // y-major, ratio 0.5: k = 2 at (1, 2), k = 1 at (0, 1).
        {"down-right steep", 1, 2, 2, 1, 1, {10}, {0, 0, 10, 0, 0, 10}},
        // x-major, ratio 0.5: k = 2 at (2, 0), k = 1 at (1, trunc(0.5)) = (1, 0).
        {"up-right shallow", 2, -1, 2, 1, 1, {10}, {0, 10, 10, 0, 0, 0}},
        // k = 2 at (0, trunc(2 * 0.5)) = (0, 1), k = 1 at (1, 0).
        {"down-left shallow", -2, 1, 2, 1, 1, {10}, {0, 10, 0, 10, 0, 0}},
        // Fading, N = 4 to the right: 200 / k at x = k, then halved.
        {"fading", 4, 0, 3, 1, 1, {200}, {0, 100, 50, 33, 25}},
    };
    for (const ShadowCase &c : cases) {
        // The -7 fill makes an unwritten cell fail, so the zeros in the table have to be written
        // by the function itself.
        std::vector<int32_t> out(c.expected.size(), -7);
        render::BuildShadow(c.source.data(), c.w, c.h, c.dx, c.dy, c.style, out.data());
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

// Style 1 keeps the source's size: the output is one value although the offset is 3, 3. The offset
// is thus not part of this layer. One full pixel spread by the wide smoothing leaves 2, and the
// source must stay intact because the smoothing works on the copy.
TEST(CharLayers, BlurredShadowIsTheWideSmoothingOfACopy) {
    const int32_t source[1] = {255};
    int32_t out[1] = {-1};
    render::BuildShadow(source, 1, 1, 3, 3, 1, out);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(source[0], 255);
}

// ---- Mirroring ---------------------------------------------------------------------------------

TEST(CharLayers, MirrorFlipsRowsColumnsOrBoth) {
    struct Case {
        // A bit mask: 1 swaps the rows, 2 reverses each row, 3 does both, and 0 is a plain copy.
        int mirror;
        std::vector<uint8_t> expected;
    };
    // 3 x 2 pixels of 1 byte each: 1 2 3 / 4 5 6.
    const std::vector<uint8_t> src = {1, 2, 3, 4, 5, 6};
    const Case cases[] = {
        {1, {4, 5, 6, 1, 2, 3}}, {2, {3, 2, 1, 6, 5, 4}}, {3, {6, 5, 4, 3, 2, 1}}, {0, {1, 2, 3, 4, 5, 6}}};
    for (const Case &c : cases) {
        std::vector<uint8_t> dst(6, 0);
        // The arguments after the buffers are the cell width, the row length, the number of rows
        // and the bytes per pixel, the first two in pixels. They differ only when rows carry
        // padding.
        render::MirrorPixels(src.data(), dst.data(), 3, 3, 2, 1, c.mirror);
        EXPECT_EQ(dst, c.expected) << c.mirror;
    }
    // Pixels move whole: 2 x 1 pixels of 3 bytes.
    const std::vector<uint8_t> wide = {1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> dst(6, 0);
    // Only the order of the two pixels changes. Reversing bytes instead would give 6 5 4 3 2 1 and
    // so swap the colour channels.
    render::MirrorPixels(wide.data(), dst.data(), 2, 2, 1, 3, 2);
    EXPECT_EQ(dst, (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
}

// The width is 3 and the row length 4. Reversal covers the first 3 pixels only, so the padding
// stays in the last column; swapping the rows carries it along, which is why 8 now ends the first
// row.
TEST(CharLayers, MirrorReversesTheCellWidthAndLeavesThePaddingInPlace) {
    // 3 pixels of cell and 1 of padding a row: 1 2 3 | 9 / 4 5 6 | 8.
    const std::vector<uint8_t> src = {1, 2, 3, 9, 4, 5, 6, 8};
    std::vector<uint8_t> dst(8, 0);
    render::MirrorPixels(src.data(), dst.data(), 3, 4, 2, 1, 3);
    EXPECT_EQ(dst, (std::vector<uint8_t>{6, 5, 4, 8, 3, 2, 1, 9}));
}

// ---- Whole cells -------------------------------------------------------------------------------

constexpr uint32_t kGrey = 0x404040;
// A COLORREF keeps red in the low byte and a bitmap pixel keeps blue there, so the face colour
// 0x000000FF set in SetUp is read back as 0xFF0000.
constexpr uint32_t kRed = 0xFF0000;  // as a pixel: red in the third byte
constexpr uint32_t kBlue = 0x0000FF; // blue in the low byte

// One colour stop with kind 0 makes a uniform fill, so that a fully covered pixel has exactly this
// colour. The rest of the slot is zeroed, because it may hold values from an earlier record.
void SolidSlot(FillSlot &slot, uint32_t colorref) {
    std::memset(&slot, 0, sizeof(slot));
    slot.fill.color.kind = 0;
    slot.fill.color.stopCount = 1;
    slot.fill.color.stops[0].color = colorref;
}

// Gives the composition its own small engine: buffers, device context and a background.
class CharCellTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Saving and restoring go by position, so this list and the pointer tables here and in
        // TearDown must name the seven buffers in the same order.
        saved = {VrnMemGlobal, VrnMemFont, VrnMemEdge, VrnMemResult, VrnMemTemp, VrnMemAnti, VrnMemAntiBevel};
        for (auto &b : buffers)
            b.assign(256 * 1024, 0);
        uint8_t **globals[7] = {&VrnMemGlobal, &VrnMemFont, &VrnMemEdge,     &VrnMemResult,
                                &VrnMemTemp,   &VrnMemAnti, &VrnMemAntiBevel};
        for (int i = 0; i < 7; ++i)
            *globals[i] = buffers[i].data();
        savedDc = EngineDC;
        savedState = RenderEngineState;
        savedDepth = DisplayDepth;
        savedRecord = EngineCharRecord;
        savedLayout = EngineCharLayout;
        EngineDC = CreateCompatibleDC(0);
        RenderEngineState = 2;
        // Starts from a record with no edge, shadow offset, bevel or mirror, so each test switches
        // on just what it examines.
        std::memset(&EngineCharRecord, 0, sizeof(EngineCharRecord));
        SolidSlot(EngineCharRecord.format.face, 0x000000FF);   // red COLORREF
        SolidSlot(EngineCharRecord.format.shadow, 0x00FF0000); // blue COLORREF
        SolidSlot(EngineCharRecord.format.edge, 0x0000FF00);   // green COLORREF
        // This word combines flags: 4 turns smoothing off, while 1 and 2 select the mirror. Tests
        // that set a mirror must therefore keep the 4, or the sharp pixels of the pictures would
        // blur into the border.
        EngineCharRecord.format.formatWords[8] = 4;            // no smoothing
    }
    // The background exists only if the test made one. EngineDC still holds the DC from SetUp
    // here, so it is deleted before the saved one is put back, and the buffer pointers are
    // restored before the vectors are destroyed.
    void TearDown() override {
        if (background) {
            SelectObject(backgroundDc, oldBitmap);
            DeleteObject(background);
            DeleteDC(backgroundDc);
        }
        DeleteDC(EngineDC);
        EngineDC = savedDc;
        RenderEngineState = savedState;
        DisplayDepth = savedDepth;
        EngineCharRecord = savedRecord;
        EngineCharLayout = savedLayout;
        uint8_t **globals[7] = {&VrnMemGlobal, &VrnMemFont, &VrnMemEdge,     &VrnMemResult,
                                &VrnMemTemp,   &VrnMemAnti, &VrnMemAntiBevel};
        for (int i = 0; i < 7; ++i)
            *globals[i] = saved[i];
        HeadlessTest::TearDown();
    }
    // A background of the display depth, grey everywhere.
    void MakeBackground(int bits) {
        DisplayDepth = {bits, bits / 8};
        const int w = 32, h = 32;
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * (bits / 8));
        // Equal bytes make the colour 0x404040 at 24 and at 32 bits alike. At 24 bits a row is 32
        // x 3 = 96 bytes, an even number, so the word-aligned rows that CreateBitmap expects need
        // no padding.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0x40;
        background = CreateBitmap(w, h, 1, bits, pixels.data());
        // A fatal assertion leaves only this helper, not the calling test, which goes on without a
        // background.
        ASSERT_NE(background, 0u);
        backgroundDc = CreateCompatibleDC(0);
        oldBitmap = SelectObject(backgroundDc, background);
    }
    // One glyph W = 4, Hout = 1 with a full block in the given column.
    void GlyphWithBlockAt(int column) {
        // The glyph takes 4 sample rows of 4 bytes. Filling one column in all four rows sets 32
        // samples, which is coverage 255, so the pixel takes the pure layer colour.
        std::memset(VrnMemGlobal, 0, 16);
        for (int s = 0; s < 4; ++s)
            VrnMemGlobal[s * 4 + column] = 0xFF;
    }
    void Layout(int e, int dx, int dy) {
        CharCellLayout &l = EngineCharLayout;
        l = CharCellLayout{};
        // A black box of 32 samples is the full 4 columns, so no block is cut off. These inputs
        // must be in place before LayoutCharCell derives the cell size and the baseline from them.
        l.W = 4, l.Hout = 1, l.blackBoxW = 32, l.e = e, l.dx = dx, l.dy = dy;
        l.L = 1, l.A4 = 1, l.T = 0;
        LayoutCharCell(e, dx, dy);
        // The same offsets and width are stored in the record as well, so that layout and format
        // agree. Negative offsets go in as two's complement, -2 as 0xFFFE.
        EngineCharRecord.format.formatWords[3] = static_cast<uint16_t>(dx);
        EngineCharRecord.format.formatWords[4] = static_cast<uint16_t>(dy);
        EngineCharRecord.format.formatWords[5] = static_cast<uint16_t>(e);
    }
    uint32_t Pixel(int x, int y) const {
        const CharCellLayout &l = EngineCharLayout;
        if (DisplayDepth.bytesPerPixel == 4) {
            uint32_t v;
            std::memcpy(&v, VrnMemResult + (static_cast<size_t>(y) * l.CW + x) * 4, 4);
            return v & 0xFFFFFF;
        }
        // At 24 bits the rows are padded to an even number of pixels: a cell 5 wide has rows of 6
        // pixels, or 18 bytes. Indexing by CW alone would shift every row after the first.
        const int row = (l.CW + 1) / 2 * 2;
        const uint8_t *p = VrnMemResult + (static_cast<size_t>(y) * row + x) * 3;
        // Putting the bytes together with the lowest first gives the same value as the 32-bit
        // branch, so one set of expected colours serves both depths.
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    // Compares the cell with a picture: 'R' face, 'B' shadow, '.' background.
    void ExpectCell(const std::vector<std::string> &picture) {
        const CharCellLayout &l = EngineCharLayout;
        // Checked before any pixel is read, so a wrong cell size is reported as such and the
        // picture is never indexed past its end.
        ASSERT_EQ(static_cast<int>(picture.size()), l.CH);
        for (int y = 0; y < l.CH; ++y) {
            ASSERT_EQ(static_cast<int>(picture[y].size()), l.CW);
            for (int x = 0; x < l.CW; ++x) {
                const char ch = picture[y][x];
                const uint32_t want = ch == 'R' ? kRed : ch == 'B' ? kBlue : kGrey;
                EXPECT_EQ(Pixel(x, y), want) << x << "," << y;
            }
        }
    }
    void Compose() {
        const CharCellLayout &l = EngineCharLayout;
        // Reads the layout and the record as they stand, so Layout and any changes to formatWords
        // have to come first.
        ComposeCharLayers(backgroundDc, l.W, l.Hout, l.blackBoxW);
    }

    std::vector<uint8_t> buffers[7];
    std::vector<uint8_t *> saved;
    HDC savedDc = 0;
    int32_t savedState = 0;
    DisplayDepthWords savedDepth{};
    CharAttrRecord savedRecord{};
    CharCellLayout savedLayout{};
    HBITMAP background = 0;
    HDC backgroundDc = 0;
    HGDIOBJ oldBitmap = 0;
};

// The cell is 8 wide: 4 glyph columns, 1 border column and 3 for the shadow. The second row is the
// border row. Without an edge the shadow is the face's own shape moved by 3, from column 0 to
// column 3.
TEST_F(CharCellTest, PlainShadowToTheRightLiesBesideTheFace) {
    MakeBackground(32);
    GlyphWithBlockAt(0);
    Layout(0, 3, 0);
    Compose();
    ExpectCell({"R..B....", "........"});
}

// Word 10 set to 2 selects the extruded style. The offset of -2, -2 moves the face to (2, 2),
// which leaves room for the copies at (1, 1) and (0, 0), so no part of the cell needs a negative
// coordinate.
TEST_F(CharCellTest, ExtrudedShadowUpLeftPushesTheFaceDownRight) {
    MakeBackground(32);
    GlyphWithBlockAt(0);
    Layout(0, -2, -2);
    EngineCharRecord.format.formatWords[10] = 2;
    Compose();
    ExpectCell({"B......", ".B.....", "..R....", "......."});
}

// Text is aligned on Base, so when the glyph moves down inside its cell the baseline has to move
// by the same amount, or characters with an upward shadow would sit lower in the line.
TEST_F(CharCellTest, NegativeVerticalShadowLowersTheGlyphByItsSize) {
    MakeBackground(32);
    GlyphWithBlockAt(1);
    Layout(0, 0, -3);
    Compose();
    // The shadow sits above; the face (and with it the baseline) three rows lower.
    ExpectCell({".B...", ".....", ".....", ".R...", "....."});
    // Base = A4 - T + e + 1, raised by the 3 rows of the shadow.
    EXPECT_EQ(EngineCharLayout.Base, 1 - 0 + 0 + 1 + 3);
}

// The cell has 2 rows, the glyph row and the border row, so the flip moves the face from row 0 to
// row 1, while its column stays 0.
TEST_F(CharCellTest, TopBottomMirrorFlipsTheLayersButNotTheBackground) {
    MakeBackground(32);
    GlyphWithBlockAt(0);
    Layout(0, 0, 0);
    EngineCharRecord.format.formatWords[8] = 4 | 1;
    Compose();
    ExpectCell({".....", "R...."});
}

// Column 1 of a 5-wide cell goes to 5 - 1 - 1 = 3. Reversing the padded row of 6 would give column
// 4 instead.
TEST_F(CharCellTest, LeftRightMirrorOnA24BitOddCellMirrorsOverTheCellWidth) {
    MakeBackground(24);
    GlyphWithBlockAt(1);
    Layout(0, 0, 0); // CW = 5, padded to 6
    EngineCharRecord.format.formatWords[8] = 4 | 2;
    Compose();
    ExpectCell({"...R.", "....."});
}

TEST_F(CharCellTest, MirroredCharacterHasTheSameInkAt24And32Bits) {
    // The block in the glyph's first column mirrors to the cell's last one, next to the
    // padding column of an odd 24-bit cell.
    std::vector<uint32_t> cells[2];
    const int depths[2] = {32, 24};
    for (int i = 0; i < 2; ++i) {
        // On the second pass the background of the first is still selected, so it is released here
        // before MakeBackground overwrites the handles. TearDown frees only the last one.
        if (background) {
            SelectObject(backgroundDc, oldBitmap);
            DeleteObject(background);
            DeleteDC(backgroundDc);
            background = 0;
        }
        MakeBackground(depths[i]);
        GlyphWithBlockAt(0);
        Layout(0, 0, 0);
        // Only an odd width has a padding column at 24 bits, so with an even one the comparison
        // would prove nothing.
        ASSERT_EQ(EngineCharLayout.CW % 2, 1);
        EngineCharRecord.format.formatWords[8] = 4 | 2;
        Compose();
        for (int y = 0; y < EngineCharLayout.CH; ++y)
            for (int x = 0; x < EngineCharLayout.CW; ++x)
                cells[i].push_back(Pixel(x, y));
    }
    EXPECT_EQ(cells[1], cells[0]);
    // Two cells that had both lost the face would compare equal, so some red must be present.
    EXPECT_NE(std::count(cells[0].begin(), cells[0].end(), kRed), 0);
}

// The edge of 2 puts the face at (2, 2) and spreads the dilation over columns 0 to 4. Moved by dx
// = 1 the shadow covers columns 1 to 5, so column 0 can show only the ring and column 5 only the
// shadow.
TEST_F(CharCellTest, EdgeRingSurroundsTheFaceAndTheShadowFollowsTheDilation) {
    MakeBackground(32);
    GlyphWithBlockAt(0);
    Layout(2, 1, 0);
    Compose();
    EXPECT_EQ(Pixel(2, 2), kRed);
    // Left of the face only the ring reaches (green over grey); the shadow starts a column
    // further right.
    const uint32_t ring = Pixel(0, 2);
    // Blending green over grey raises the green byte above 0x40 and lowers the blue one below it.
    // Checking both tells partial green from an untouched pixel and from the shadow.
    EXPECT_GT((ring >> 8) & 0xFF, 0x40u);
    EXPECT_LT(ring & 0xFF, 0x40u);
    // Right of the ring only the shifted dilation reaches (blue over grey).
    const uint32_t shadow = Pixel(5, 2);
    EXPECT_GT(shadow & 0xFF, 0x40u);
    EXPECT_LT((shadow >> 8) & 0xFF, 0x40u);
    // Far right column: only background.
    for (int y = 0; y < EngineCharLayout.CH; ++y)
        EXPECT_EQ(Pixel(EngineCharLayout.CW - 1, y), kGrey) << y;
}

} // namespace

namespace {

TEST_F(CharCellTest, BevelWidthBuildsTheShadeOfTheSmoothedCoverage) {
    struct Case {
        // Signed on purpose: the value is stored in an unsigned word, where -3 becomes 0xFFFD, and
        // has to be read back as negative to mean no bevel.
        int16_t bevelWidth;
        std::vector<int32_t> shade; // 5 x 2
    };
    const Case cases[] = {
        {1, {56, 85, 85, 56, 0, 0, 0, 0, 0, 0}},
        {0, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},  // no bevel: the shade buffer is not touched
        {-3, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9}}, // negative: no bevel either
    };
    MakeBackground(32);
    for (const Case &c : cases) {
        // All four columns are filled, so the smoothed row has an inner part and two ends, which
        // gives the lower 56 at the ends and 85 between them.
        for (int column = 0; column < 4; ++column)
            for (int s = 0; s < 4; ++s)
                VrnMemGlobal[s * 4 + column] = 0xFF;
        Layout(0, 0, 0);
        EngineCharRecord.format.formatWords[7] = static_cast<uint16_t>(c.bevelWidth);
        int32_t *shade = reinterpret_cast<int32_t *>(VrnMemAntiBevel);
        // The 9 marks values that were not written. The ten entries cover the 5 x 2 cell, so with
        // a bevel every one must change, and without one none may.
        for (int i = 0; i < 10; ++i)
            shade[i] = 9;
        Compose();
        EXPECT_EQ(std::vector<int32_t>(shade, shade + 10), c.shade) << c.bevelWidth;
    }
}

// With each bevel style in word 6, a width of -2 must leave the face in its unshaded colour. Taken
// as unsigned, the stored 0xFFFE would be a bevel of 65534.
TEST_F(CharCellTest, NegativeBevelWidthDrawsThePlainFace) {
    MakeBackground(32);
    GlyphWithBlockAt(0);
    Layout(0, 0, 0);
    for (int16_t style : {0, 1, 2}) {
        EngineCharRecord.format.formatWords[6] = static_cast<uint16_t>(style);
        EngineCharRecord.format.formatWords[7] = static_cast<uint16_t>(int16_t{-2});
        Compose();
        EXPECT_EQ(Pixel(0, 0), kRed) << "bevel style " << style;
    }
}

} // namespace
