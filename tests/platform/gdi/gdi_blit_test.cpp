// Block transfers: raster operations on both depths, overlapping copies, stretching,
// clipping, and the 24/32-bit pixel layouts.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/case_names.h"
#include "platform/gdi/row_copy.h"
#include "tests/platform/gdi/gdi_test_util.h"

namespace {

struct RopCase {
    const char *name;
    DWORD rop;
    // The bits of 0xF0, 0xCC and 0xAA run through all eight combinations of pattern, source and
    // destination, so this one byte describes an operation completely.
    uint8_t truth;    // the operation's truth table: result for P=0xF0, S=0xCC, D=0xAA
    // The three channels differ in these operands, so a swapped or skipped channel shows up, which
    // the grey truth-table values cannot reveal.
    uint32_t natural; // result for S=0x123456, D=0xFEDCBA, P=0x00FF00 (device pixels)
};

// SRCERASE is source AND NOT destination: 0xCC & 0x55 = 0x44 for the table and 0x123456 & 0x012345
// = 0x002044 for the colours. PATPAINT ORs pattern, inverted source and destination: 0xF0 | 0x33 |
// 0xAA = 0xFB.
const RopCase kRops[] = {
    {"SRCCOPY", SRCCOPY, 0xCC, 0x123456},         {"SRCPAINT", SRCPAINT, 0xEE, 0xFEFCFE},
    {"SRCAND", SRCAND, 0x88, 0x121412},           {"SRCINVERT", SRCINVERT, 0x66, 0xECE8EC},
    {"SRCERASE", SRCERASE, 0x44, 0x002044},       {"NOTSRCCOPY", NOTSRCCOPY, 0x33, 0xEDCBA9},
    {"NOTSRCERASE", NOTSRCERASE, 0x11, 0x010301}, {"MERGECOPY", MERGECOPY, 0xC0, 0x003400},
    {"MERGEPAINT", MERGEPAINT, 0xBB, 0xFFDFBB},   {"PATCOPY", PATCOPY, 0xF0, 0x00FF00},
    {"PATPAINT", PATPAINT, 0xFB, 0xFFFFBB},       {"PATINVERT", PATINVERT, 0x5A, 0xFE23BA},
    {"DSTINVERT", DSTINVERT, 0x55, 0x012345},     {"BLACKNESS", BLACKNESS, 0x00, 0x000000},
    {"WHITENESS", WHITENESS, 0xFF, 0xFFFFFF},
};

// (destination depth, source depth)
class RopDepths : public ::testing::TestWithParam<std::tuple<int, int>> {};

// Runs each operation on fresh bitmaps, so no result depends on the one before. With truth set,
// the expected value comes from the table byte, otherwise from the colour column; s, d and brush
// must be the operands that column was worked out for.
void RunRopTable(int dbpp, int sbpp, uint32_t s, uint32_t d, COLORREF brush, bool truth, bool stretch) {
    for (const RopCase &c : kRops) {
        // The 4 x 2 target rectangle at (1, 1) leaves a border one pixel wide in the 6 x 4 bitmap,
        // which is used to detect writes outside.
        MemDc src(4, 2, sbpp), dst(6, 4, dbpp);
        src.Fill(s);
        dst.Fill(d);
        Selected br(dst.dc, CreateSolidBrush(brush));
        // The stretched call enlarges 2 x 1 source pixels to 4 x 2. The source has one colour
        // throughout, so the choice of sample cannot affect the result.
        if (stretch)
            ASSERT_TRUE(StretchBlt(dst.dc, 1, 1, 4, 2, src.dc, 0, 0, 2, 1, c.rop)) << c.name;
        else
            ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 4, 2, src.dc, 0, 0, c.rop)) << c.name;
        // Multiplying repeats the byte in three channels: 0xEE becomes 0xEEEEEE. That is right
        // because the truth-table operands are grey.
        uint32_t want = truth ? c.truth * 0x010101u : c.natural;
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 6; x++) {
                bool inside = x >= 1 && x < 5 && y >= 1 && y < 3;
                uint32_t got = dst.Px(x, y);
                // Inside, only the colour bits are compared, since what happens to the fourth byte
                // depends on the operation and depths. Outside, the whole pixel must be unchanged.
                if (inside)
                    EXPECT_EQ(got & 0xFFFFFF, want) << c.name << " at " << x << "," << y;
                else
                    EXPECT_EQ(got, d) << c.name << " changed outside at " << x << "," << y;
            }
    }
}

TEST_P(RopDepths, EveryNamedRopFollowsItsTruthTable) {
    auto [dbpp, sbpp] = GetParam();
    // Source, destination and brush are the truth-table operands repeated in each channel.
    RunRopTable(dbpp, sbpp, 0xCCCCCC, 0xAAAAAA, RGB(0xF0, 0xF0, 0xF0), true, false);
}

TEST_P(RopDepths, EveryNamedRopOnOrdinaryColours) {
    auto [dbpp, sbpp] = GetParam();
    // This green brush reads the same as a COLORREF and as a device pixel, so the red and blue
    // order does not matter for the pattern.
    RunRopTable(dbpp, sbpp, 0x123456, 0xFEDCBA, RGB(0, 0xFF, 0), false, false);
}

TEST_P(RopDepths, StretchBltAppliesTheSameRops) {
    auto [dbpp, sbpp] = GetParam();
    RunRopTable(dbpp, sbpp, 0x123456, 0xFEDCBA, RGB(0, 0xFF, 0), false, true);
}

INSTANTIATE_TEST_SUITE_P(Depths, RopDepths,
                         ::testing::Combine(::testing::Values(24, 32), ::testing::Values(24, 32)),
                         [](const auto &info) {
                             // Gives names such as Into24From32, with the destination depth first
                             // as in the parameter tuple.
                             return "Into" + std::to_string(std::get<0>(info.param)) + "From" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(Blit, CopyKeepsTheFourthByteAndTwentyFourBitSourcesWriteZero) {
    MemDc a(3, 1, 32), b(3, 1, 32), c24(3, 1, 24);
    a.Fill(0xAB123456);
    b.Fill(0x11FFFFFF);
    c24.Fill(0x654321);
    ASSERT_TRUE(BitBlt(b.dc, 0, 0, 1, 1, a.dc, 0, 0, SRCCOPY));
    // A copy between two 32-bit bitmaps takes the whole pixel, 0xAB included, and replaces the
    // 0x11 that was there.
    EXPECT_EQ(b.Px(0, 0), 0xAB123456u);
    ASSERT_TRUE(BitBlt(b.dc, 1, 0, 1, 1, c24.dc, 0, 0, SRCCOPY));
    // A 24-bit source has no fourth byte to give, so the old 0x11 becomes 0 rather than surviving.
    EXPECT_EQ(b.Px(1, 0), 0x00654321u);
    // 32 -> 24 drops it.
    ASSERT_TRUE(BitBlt(c24.dc, 2, 0, 1, 1, a.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(c24.Px(2, 0), 0x123456u);
    // The third pixel was never a target, and its untouched 0x11 shows that the earlier copies
    // stayed within their one pixel.
    EXPECT_EQ(b.Px(2, 0), 0x11FFFFFFu);
}

TEST(Blit, PatBltUsesTheSelectedBrushAndRefusesSourceRops) {
    MemDc m(4, 4, 32);
    m.Fill(0x00000000);
    Selected br(m.dc, CreateSolidBrush(RGB(0x10, 0x20, 0x30)));
    EXPECT_TRUE(PatBlt(m.dc, 1, 1, 2, 2, PATCOPY));
    // RGB() keeps red in the low byte, while the bitmap pixel has red in the third byte, so the
    // brush must be converted for the value to read 0x102030.
    EXPECT_EQ(m.Px(1, 1), 0x00102030u);
    EXPECT_EQ(m.Px(0, 0), 0u);
    EXPECT_EQ(m.Px(3, 3), 0u);
    // PatBlt has no source DC, so an operation that reads a source cannot be carried out and must
    // return FALSE.
    EXPECT_FALSE(PatBlt(m.dc, 0, 0, 4, 4, SRCCOPY));
    // Negative sizes extend left and up from the given corner.
    EXPECT_TRUE(PatBlt(m.dc, 4, 4, -1, -1, DSTINVERT));
    // The rectangle from (4, 4) with size -1 covers just pixel (3, 3). Inverting 0 sets all 32
    // bits, the fourth byte included.
    EXPECT_EQ(m.Px(3, 3), 0xFFFFFFFFu);
}

// --- Overlapping copies within one surface -------------------------------------------

struct Shift {
    // Positive values move the copy right and down.
    int dx, dy;
};

// "Right5Up1", "InPlace"
std::string ShiftName(const Shift &s) {
    // Directions are spelled out because GoogleTest parameter names may hold only letters, digits
    // and underscores, which rules out a minus sign.
    std::string name;
    if (s.dx)
        name += (s.dx > 0 ? "Right" : "Left") + std::to_string(s.dx > 0 ? s.dx : -s.dx);
    if (s.dy)
        name += (s.dy > 0 ? "Down" : "Up") + std::to_string(s.dy > 0 ? s.dy : -s.dy);
    return name.empty() ? "InPlace" : name;
}

// GoogleTest finds this overload by argument lookup and prints the readable name instead of the
// raw bytes of the struct.
void PrintTo(const Shift &s, std::ostream *os) {
    *os << ShiftName(s);
}

// The tuple holds depth, shift, raster operation and whether the two-piece clip is applied.
class OverlapCopy : public ::testing::TestWithParam<std::tuple<int, Shift, DWORD, bool>> {};

// "SrcInvertAt32Left2Up2TwoPieceClip"
std::string OverlapCopyName(const ::testing::TestParamInfo<OverlapCopy::ParamType> &info) {
    // Every parameter goes into the name, because names within the suite must be unique.
    auto [bpp, s, rop, complexClip] = info.param;
    std::string name = rop == SRCCOPY ? "SrcCopy" : "SrcInvert";
    name += "At" + std::to_string(bpp) + ShiftName(s);
    if (complexClip)
        name += "TwoPieceClip";
    return name;
}

TEST_P(OverlapCopy, EqualsACopyFromASnapshot) {
    auto [bpp, s, rop, complexClip] = GetParam();
    MemDc m(24, 20, bpp), snap(24, 20, bpp);
    m.FillIndexed(1);
    // Taken before the overlapping copy, so it keeps the source pixels that the copy is about to
    // overwrite.
    snap.SetBytes(m.Bytes());
    // The clip (when asked) cuts the destination into two pieces.
    HRGN clip = CreateRectRgn(0, 0, 24, 9);
    HRGN lower = CreateRectRgn(4, 11, 20, 20);
    // The pieces are rows 0 to 8 across the full width and rows 11 to 19 in columns 4 to 19. Rows
    // 9 and 10 are in neither, so the copy has to run piece by piece, and one piece must not spoil
    // source pixels the other still needs.
    CombineRgn(clip, clip, lower, RGN_OR);
    if (complexClip)
        SelectClipRgn(m.dc, clip);
    // The 12 x 10 block at (6, 5) stays inside the 24 x 20 bitmap for each listed shift, so the
    // bitmap's edges do not cut the copy: the largest, 5 to the right, ends at column 23.
    ASSERT_TRUE(BitBlt(m.dc, 6 + s.dx, 5 + s.dy, 12, 10, m.dc, 6, 5, rop));
    // Expected: the same operation reading from an untouched copy.
    MemDc want(24, 20, bpp);
    // The reference starts from the same pixels, because SRCINVERT also reads the destination and
    // pixels outside the copy have to match too.
    want.SetBytes(snap.Bytes());
    if (complexClip)
        SelectClipRgn(want.dc, clip);
    ASSERT_TRUE(BitBlt(want.dc, 6 + s.dx, 5 + s.dy, 12, 10, snap.dc, 6, 5, rop));
    // Whole buffers are compared, so a stray write anywhere in the bitmap fails the test as well.
    EXPECT_EQ(m.Bytes(), want.Bytes());
    DeleteObject(clip);
    DeleteObject(lower);
}

// Eight shifts, two depths, two operations and the clip switch give 64 tests. The shifts cover
// both directions on each axis, because the order in which pixels can be copied safely depends on
// the direction.
INSTANTIATE_TEST_SUITE_P(Shifts, OverlapCopy,
                         ::testing::Combine(::testing::Values(24, 32),
                                            ::testing::Values(Shift{3, 0}, Shift{-3, 0}, Shift{0, 3},
                                                              Shift{0, -3}, Shift{2, 2}, Shift{-2, -2},
                                                              Shift{5, -1}, Shift{0, 0}),
                                            ::testing::Values(DWORD(SRCCOPY), DWORD(SRCINVERT)),
                                            ::testing::Bool()),
                         OverlapCopyName);

TEST(Blit, OverlappingCopyMovesPixelsByHand) {
    // A 1-row picture 0..7 shifted right by 2 over itself reads as if copied first.
    MemDc m(8, 1, 32);
    // Pixels are edited in a local copy of the bytes and written back in one step below.
    std::vector<uint8_t> v = m.Bytes();
    for (int x = 0; x < 8; x++)
        m.Put(v, x, 0, uint32_t(x));
    m.SetBytes(v);
    ASSERT_TRUE(BitBlt(m.dc, 2, 0, 6, 1, m.dc, 0, 0, SRCCOPY));
    // The first two pixels are not covered, and the rest is the old 0 to 5. A plain left-to-right
    // loop over the same memory would read its own output and give 0, 1, 0, 1, 0, 1, 0, 1.
    const uint32_t want[8] = {0, 1, 0, 1, 2, 3, 4, 5};
    for (int x = 0; x < 8; x++)
        EXPECT_EQ(m.Px(x, 0), want[x]) << x;
}

// --- Source bounds and destination clip ----------------------------------------------

TEST(Blit, ClippedToSourceBoundsAndDestinationClip) {
    MemDc src(4, 4, 32), dst(10, 10, 32);
    src.Fill(0x00FF0000);
    dst.Fill(0x00000001);
    // Only the part of the source rectangle inside the source is copied.
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 10, 10, src.dc, -2, -1, SRCCOPY));
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) {
            // Source (0, 0) lands at (2, 1), because the source rectangle starts 2 columns and 1
            // row before the bitmap. The 4 x 4 source therefore fills x 2 to 5 and y 1 to 4, and
            // the other pixels keep their value.
            bool in = x >= 2 && x < 6 && y >= 1 && y < 5;
            EXPECT_EQ(dst.Px(x, y), in ? 0x00FF0000u : 0x00000001u) << x << "," << y;
        }
    // The destination's clip region limits which pixels change.
    dst.Fill(0x00000001);
    // The ellipse has rows of different lengths, so the copy must clip row by row. The same region
    // later tells PtInRegion which pixels should have changed.
    HRGN r = CreateEllipticRgn(0, 0, 10, 10);
    EXPECT_EQ(SelectClipRgn(dst.dc, r), COMPLEXREGION);
    MemDc big(10, 10, 32);
    big.Fill(0x00ABCDEF);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 10, 10, big.dc, 0, 0, SRCCOPY));
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++)
            EXPECT_EQ(dst.Px(x, y), PtInRegion(r, x, y) ? 0x00ABCDEFu : 0x00000001u) << x << "," << y;
    DeleteObject(r);
}

// --- StretchBlt ---------------------------------------------------------------------

// A w x h picture whose pixel (x, y) is 0x00YYXX.
void Grid(MemDc &m) {
    // Pixel (3, 1) becomes 0x0103, so a pixel read back after a blit tells which source position
    // it came from. Column and row must stay below 256 for that.
    std::vector<uint8_t> v = m.Bytes();
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++)
            m.Put(v, x, y, uint32_t(y << 8 | x));
    m.SetBytes(v);
}

struct StretchCase {
    const char *name;
    // A negative width or height starts at the given corner and extends left or up; a sign that
    // differs between source and destination mirrors that axis.
    int dx, dy, dw, dh; // destination rectangle
    int sx, sy, sw, sh; // source rectangle
    // Size of the source bitmap, which can be smaller than the source rectangle reaches.
    int srcW, srcH;
    // expected source (x, y) of destination pixel (x, y), as "x y" codes per row
    std::vector<std::vector<uint32_t>> want;
};

void PrintTo(const StretchCase &c, std::ostream *os) {
    *os << c.name;
}

class Stretch : public ::testing::TestWithParam<std::tuple<StretchCase, int, int>> {};

TEST_P(Stretch, SamplesTheExpectedSourcePixels) {
    auto [c, dbpp, sbpp] = GetParam();
    MemDc src(c.srcW, c.srcH, sbpp);
    Grid(src);
    // The expected table sets the destination size, so it must have at least one row, and it can
    // be larger than the rectangle drawn to show untouched pixels.
    int outH = int(c.want.size()), outW = int(c.want[0].size());
    MemDc dst(outW, outH, dbpp);
    // The marker colour is the value the tables list as E, for pixels that must not be drawn.
    dst.Fill(0x00EEEEEE);
    ASSERT_TRUE(StretchBlt(dst.dc, c.dx, c.dy, c.dw, c.dh, src.dc, c.sx, c.sy, c.sw, c.sh, SRCCOPY))
        << c.name;
    for (int y = 0; y < outH; y++)
        for (int x = 0; x < outW; x++)
            EXPECT_EQ(dst.Px(x, y), c.want[size_t(y)][size_t(x)]) << c.name << " at " << x << "," << y;
}

// Grid pictures in these tests have a zero red byte, so this value cannot be mistaken for a copied
// pixel.
const uint32_t E = 0x00EEEEEE;

// For "half", destination pixel 0 has its centre at 0.5, which maps to 0.5 * 2 = 1, and pixel 1
// maps to 3; hence 0x101, 0x103, 0x301, 0x303. In the triple case, source column 2 lies outside
// the 2-pixel bitmap, so the last three destination pixels stay as they were.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stretch,
    ::testing::Combine(
        ::testing::Values(
            StretchCase{"double",
                        0,
                        0,
                        4,
                        4,
                        0,
                        0,
                        2,
                        2,
                        2,
                        2,
                        {{0x000, 0x000, 0x001, 0x001},
                         {0x000, 0x000, 0x001, 0x001},
                         {0x100, 0x100, 0x101, 0x101},
                         {0x100, 0x100, 0x101, 0x101}}},
            // Halving takes the pixel under each destination pixel's centre.
            StretchCase{"half", 0, 0, 2, 2, 0, 0, 4, 4, 4, 4, {{0x101, 0x103}, {0x301, 0x303}}},
            StretchCase{
                "mirror destination x", 4, 0, -4, 1, 0, 0, 4, 1, 4, 1, {{0x003, 0x002, 0x001, 0x000}}},
            StretchCase{"mirror source x", 0, 0, 4, 1, 4, 0, -4, 1, 4, 1, {{0x003, 0x002, 0x001, 0x000}}},
            StretchCase{"mirror y", 0, 0, 1, 3, 0, 3, 1, -3, 1, 3, {{0x200}, {0x100}, {0x000}}},
            StretchCase{"both signs negative is no mirror",
                        2,
                        2,
                        -2,
                        -2,
                        2,
                        2,
                        -2,
                        -2,
                        2,
                        2,
                        {{0x000, 0x001}, {0x100, 0x101}}},
            StretchCase{
                "triple with source outside", 0, 0, 6, 1, 1, 0, 2, 1, 2, 1, {{0x001, 0x001, 0x001, E, E, E}}},
            StretchCase{"vertical only",
                        0,
                        0,
                        3,
                        4,
                        0,
                        0,
                        3,
                        2,
                        3,
                        2,
                        {{0x000, 0x001, 0x002},
                         {0x000, 0x001, 0x002},
                         {0x100, 0x101, 0x102},
                         {0x100, 0x101, 0x102}}}),
        ::testing::Values(24, 32), ::testing::Values(24, 32)),
    [](const auto &info) {
        // The case names contain spaces, which GoogleTest does not accept, so they go through
        // CaseName first.
        return CaseName(std::get<0>(info.param).name) + "Into" + std::to_string(std::get<1>(info.param)) +
               "From" + std::to_string(std::get<2>(info.param));
    });

TEST(Blit, StretchBltHonoursTheDestinationClip) {
    MemDc src(2, 2, 32), dst(4, 4, 32);
    Grid(src);
    dst.Fill(E);
    HRGN clip = CreateRectRgn(1, 1, 3, 3);
    SelectClipRgn(dst.dc, clip);
    DeleteObject(clip); // the DC keeps its own copy
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
    // The clip only hides pixels and does not shift or rescale the picture: (1, 1) still shows
    // source (0, 0) and (2, 2) shows source (1, 1), as in an unclipped doubling.
    const uint32_t want[4][4] = {{E, E, E, E}, {E, 0x000, 0x001, E}, {E, 0x100, 0x101, E}, {E, E, E, E}};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(dst.Px(x, y), want[y][x]) << x << "," << y;
}

TEST(Blit, StretchWithinOneSurfaceReadsTheSourceFirst) {
    // The target m is also its own source, snap keeps the original pixels, and want receives the
    // same stretch read from snap.
    MemDc m(8, 8, 32), snap(8, 8, 32), want(8, 8, 32);
    m.FillIndexed(3);
    snap.SetBytes(m.Bytes());
    want.SetBytes(m.Bytes());
    // The source covers 0 to 2 and the destination 1 to 6 on both axes, so drawing directly would
    // overwrite source pixels before they are sampled.
    ASSERT_TRUE(StretchBlt(m.dc, 1, 1, 6, 6, m.dc, 0, 0, 3, 3, SRCCOPY));
    ASSERT_TRUE(StretchBlt(want.dc, 1, 1, 6, 6, snap.dc, 0, 0, 3, 3, SRCCOPY));
    EXPECT_EQ(m.Bytes(), want.Bytes());
}

// --- Pixel layouts ------------------------------------------------------------------

TEST(BitmapLayout, TwentyFourBitRowsHoldAnEvenNumberOfPixels) {
    // The stride is the width rounded up to an even count, times 3. A width of 5 gives 6 * 3 = 18,
    // where rounding its 15 bytes to a 16-bit boundary would give only 16.
    const struct {
        int w;
        int stride;
    } cases[] = {{1, 6}, {2, 6}, {5, 18}, {6, 18}, {59, 180}};
    for (auto c : cases) {
        HBITMAP b = CreateBitmap(c.w, 3, 1, 24, nullptr);
        ASSERT_NE(b, 0u);
        BITMAP bm{};
        ASSERT_EQ(GetObject(b, sizeof bm, &bm), int(sizeof bm));
        EXPECT_EQ(bm.bmWidth, c.w);
        EXPECT_EQ(bm.bmHeight, 3);
        EXPECT_EQ(bm.bmWidthBytes, c.stride) << c.w;
        EXPECT_EQ(bm.bmBitsPixel, 24);
        // The buffer is 8 bytes larger than the bitmap, so the next check shows that the call
        // returns the bytes available rather than the bytes asked for.
        std::vector<uint8_t> v(size_t(c.stride) * 3 + 8, 0x5A);
        EXPECT_EQ(GetBitmapBits(b, LONG(v.size()), v.data()), LONG(c.stride * 3));
        DeleteObject(b);
    }
}

TEST(BitmapLayout, BitsRoundTripByteExact) {
    for (int bpp : {24, 32}) {
        MemDc m(5, 3, bpp);
        std::vector<uint8_t> bytes(size_t(m.Stride()) * 3);
        // The step of 37 is odd and the buffers are shorter than 256 bytes, so no value occurs
        // twice and a misplaced byte is noticed.
        for (size_t i = 0; i < bytes.size(); i++)
            bytes[i] = uint8_t(i * 37 + 11);
        EXPECT_EQ(SetBitmapBits(m.bmp, DWORD(bytes.size()), bytes.data()), LONG(bytes.size()));
        // The read-back includes the padding at the end of odd 24-bit rows, which must survive
        // like the rest.
        EXPECT_EQ(m.Bytes(), bytes) << bpp;
        // A bitmap made from the same bytes reads back the same, and a plain copy of it
        // into another bitmap of the depth keeps every byte of every pixel.
        HBITMAP made = CreateBitmap(5, 3, 1, UINT(bpp), bytes.data());
        std::vector<uint8_t> back(bytes.size());
        GetBitmapBits(made, LONG(back.size()), back.data());
        EXPECT_EQ(back, bytes);
        HDC src = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(src, made);
        MemDc copy(5, 3, bpp);
        ASSERT_TRUE(BitBlt(copy.dc, 0, 0, 5, 3, src, 0, 0, SRCCOPY));
        std::vector<uint8_t> got = copy.Bytes();
        for (int y = 0; y < 3; y++) // the padding pixel of odd 24-bit rows is not a pixel
            for (int i = 0; i < 5 * bpp / 8; i++)
                EXPECT_EQ(got[size_t(y * m.Stride() + i)], bytes[size_t(y * m.Stride() + i)]) << bpp;
        // The bitmap is taken out of the DC before both are deleted, since a bitmap still selected
        // in a DC cannot be deleted properly.
        SelectObject(src, old);
        DeleteDC(src);
        DeleteObject(made);
    }
}

TEST(BitmapLayout, MonochromeBitmapsBecomeBlackAndWhite) {
    // 10 pixels wide: rows are one 16-bit word. Row 0 = 1010000000, row 1 = 0000000001.
    const uint8_t bits[] = {0xA0, 0x00, 0x00, 0x40};
    HBITMAP b = CreateBitmap(10, 2, 1, 1, bits);
    ASSERT_NE(b, 0u);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, b);
    // A set bit becomes white and a clear bit black.
    EXPECT_EQ(GetPixel(dc, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 1, 0), 0u);
    EXPECT_EQ(GetPixel(dc, 2, 0), 0xFFFFFFu);
    // Pixel 9 is the second bit of the row's second byte, 0x40, which checks that the pixels past
    // the first eight are read from the right byte.
    EXPECT_EQ(GetPixel(dc, 9, 1), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 8, 1), 0u);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
}

// --- DIB transfers ------------------------------------------------------------------

BITMAPINFO DibInfo(int w, int h, int bpp) {
    // Zeroing leaves biSizeImage at 0, which is allowed for uncompressed BI_RGB data.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // The sign carries the row order: positive means the first row in memory is the bottom one,
    // negative means it is the top one.
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = WORD(bpp);
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

TEST(Dib, GetDIBitsWritesBottomUpRowsAlignedToFourBytes) {
    MemDc m(3, 2, 32);
    Grid(m); // (x, y) -> 0x00YYXX
    BITMAPINFO bi = DibInfo(3, 2, 24);
    std::vector<uint8_t> bits(24, 0xEE); // 3 * 3 = 9 -> 12 bytes a row
    // The result counts scan lines, not bytes.
    EXPECT_EQ(GetDIBits(m.dc, m.bmp, 0, 2, bits.data(), &bi, DIB_RGB_COLORS), 2);
    // First row in memory is the bottom row (y = 1).
    const uint8_t want[24] = {0x00, 0x01, 0x00, 0x01, 0x01, 0x00, 0x02, 0x01, 0x00, 0xEE, 0xEE, 0xEE,
                              0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0xEE, 0xEE, 0xEE};
    // Each pixel is stored blue, green, red, so (2, 1) with value 0x000102 appears as 02 01 00.
    // The 0xEE bytes show that the three padding bytes of a row are left alone.
    EXPECT_EQ(bits, std::vector<uint8_t>(want, want + 24));
    // With no buffer the header is filled in.
    BITMAPINFO q{};
    q.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // Only biSize is set, with no bit count, which together with the null buffer makes this a
    // query for the bitmap's own format.
    EXPECT_NE(GetDIBits(m.dc, m.bmp, 0, 2, nullptr, &q, DIB_RGB_COLORS), 0);
    EXPECT_EQ(q.bmiHeader.biWidth, 3);
    EXPECT_EQ(q.bmiHeader.biHeight, 2);
    EXPECT_EQ(q.bmiHeader.biBitCount, 32);
}

TEST(Dib, SetDIBitsTopDownAndBottomUp) {
    for (int bpp : {24, 32}) {
        MemDc m(2, 2, bpp);
        // Top-down 32-bit: rows as given.
        const uint32_t td[4] = {0x11111111, 0x00222222, 0x00333333, 0x00444444};
        BITMAPINFO bi = DibInfo(2, -2, 32);
        EXPECT_EQ(SetDIBits(m.dc, m.bmp, 0, 2, td, &bi, DIB_RGB_COLORS), 2);
        // The fourth byte of the DIB pixel is kept by a 32-bit bitmap and has no place in a 24-bit
        // one.
        EXPECT_EQ(m.Px(0, 0), bpp == 32 ? 0x11111111u : 0x111111u);
        EXPECT_EQ(m.Px(1, 1), 0x444444u);
        // Bottom-up 24-bit: the first row is the bottom one.
        const uint8_t bu[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
        bi = DibInfo(2, 2, 24);
        EXPECT_EQ(SetDIBits(m.dc, m.bmp, 0, 2, bu, &bi, DIB_RGB_COLORS), 2);
        // Bytes 1, 2, 3 are blue, green and red of the first pixel in memory, which belongs to the
        // bottom row, y = 1.
        EXPECT_EQ(m.Px(0, 1), 0x030201u);
        EXPECT_EQ(m.Px(1, 1), 0x060504u);
        EXPECT_EQ(m.Px(0, 0), 0x090807u);
    }
}

TEST(Dib, StretchDIBitsAndSetDIBitsToDeviceDrawUpright) {
    // A 2 x 3 bottom-up 32-bit DIB: memory rows are image rows 2, 1, 0.
    const uint32_t bits[6] = {0x000200, 0x000201, 0x000100, 0x000101, 0x000000, 0x000001};
    BITMAPINFO bi = DibInfo(2, 3, 32);
    MemDc m(4, 4, 32);
    m.Fill(E);
    // The picture is placed one column to the right, so column 0 can show that nothing is drawn
    // beside it.
    EXPECT_EQ(StretchDIBits(m.dc, 1, 0, 2, 3, 0, 0, 2, 3, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 3);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 2; x++)
            EXPECT_EQ(m.Px(x + 1, y), uint32_t(y << 8 | x));
    EXPECT_EQ(m.Px(0, 0), E);
    // The source rectangle of a bottom-up DIB is measured from its lower-left corner:
    // (0, 0, 2, 1) is the image's bottom row.
    m.Fill(E);
    StretchDIBits(m.dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, &bi, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(m.Px(0, 0), 0x200u);
    // SetDIBitsToDevice with a band: only scan lines 1..2 (image rows 1 and 0) given.
    m.Fill(E);
    EXPECT_EQ(SetDIBitsToDevice(m.dc, 0, 0, 2, 3, 0, 0, 1, 2, bits + 2, &bi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(m.Px(0, 0), 0x000u);
    EXPECT_EQ(m.Px(1, 1), 0x101u);
    EXPECT_EQ(m.Px(0, 2), E); // scan line 0 was not in the band
}

TEST(Dib, TopDownDibSectionSharesItsPixels) {
    BITMAPINFO bi = DibInfo(4, -3, 32);
    void *bits = nullptr;
    HBITMAP b = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0);
    ASSERT_NE(b, 0u);
    ASSERT_NE(bits, nullptr);
    BITMAP bm{};
    GetObject(b, sizeof bm, &bm);
    // The bitmap and the caller's pointer must name the same memory; the writes below check this
    // in both directions.
    EXPECT_EQ(bm.bmBits, bits);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, b);
    // The index is row * 4 + column. Memory holds red in the third byte, while GetPixel returns a
    // COLORREF with red lowest, so the expected value is built with RGB().
    static_cast<uint32_t *>(bits)[4 + 1] = 0x00123456; // (1, 1)
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0x12, 0x34, 0x56));
    SetPixel(dc, 3, 2, RGB(1, 2, 3));
    // Drawing through the DC is visible in memory at once, without a copy back.
    EXPECT_EQ(static_cast<uint32_t *>(bits)[2 * 4 + 3], 0x00010203u);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
    // Layouts that differ from the bitmap's rows are refused.
    bi = DibInfo(4, 3, 32);
    // A positive height asks for bottom-up rows. The refusal must also clear the output pointer,
    // which still holds the address from the first section.
    EXPECT_EQ(CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0), 0u);
    EXPECT_EQ(bits, nullptr);
    bi = DibInfo(2, -3, 24); // DIB rows of 8 bytes, bitmap rows of 6
    EXPECT_EQ(CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0), 0u);
}


// ---- Pixels in place ------------------------------------------------------------------------

struct InPlaceCase {
    const char *name;
    RECT rect;
    // Right and bottom are exclusive, as in any RECT.
    RECT clip; // empty: no clip
    bool granted;
};

// The clip spans columns 1 to 4. The rectangle from column 2 to 3 fits inside; the one that starts
// at column 0 sticks out by one column and must be refused entirely, not trimmed.
const InPlaceCase kInPlace[] = {
    {"whole bitmap", {0, 0, 6, 4}, {}, true},
    {"inside", {1, 1, 5, 3}, {}, true},
    {"inside the clip", {2, 1, 4, 3}, {1, 0, 5, 4}, true},
    {"reaching past the clip", {0, 1, 4, 3}, {1, 0, 5, 4}, false},
    {"reaching past the bitmap", {3, 1, 7, 3}, {}, false},
    {"empty", {2, 2, 2, 3}, {}, false},
};

class InPlace : public ::testing::TestWithParam<std::tuple<InPlaceCase, int>> {};

// proc gets the rectangle's top-left pixel, the bitmap's stride and depth; what it writes is
// the bitmap's. A rectangle the clip does not keep whole is refused without a call.
TEST_P(InPlace, HandsOutTheRectangleOnlyWhenTheClipKeepsItWhole) {
    const auto &[c, bpp] = GetParam();
    MemDc m(6, 4, bpp);
    m.Fill(0x101010);
    // A zeroed clip has equal left and right edges and means that no clip is set, rather than a
    // clip that hides everything.
    if (c.clip.right > c.clip.left)
        IntersectClipRect(m.dc, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    // Carries the rectangle's size into the callback and the observations out of it. The lambda
    // captures nothing, so it can convert to a plain function pointer and needs this context.
    struct Seen {
        int calls = 0, stride = 0, bits = 0, width = 0, height = 0;
    } seen;
    seen.width = c.rect.right - c.rect.left;
    seen.height = c.rect.bottom - c.rect.top;
    const DcPixelsProc paint = [](BYTE *top, int stride, int bits, void *context) {
        auto *s = static_cast<Seen *>(context);
        ++s->calls;
        s->stride = stride;
        s->bits = bits;
        // Writes only the three colour bytes of each pixel, stepping by bits / 8, so one callback
        // serves both depths.
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x)
                for (int b = 0; b < 3; ++b)
                    top[y * stride + x * (bits / 8) + b] = 0xAB;
    };
    EXPECT_EQ(AccessDcPixels(m.dc, &c.rect, FALSE, paint, &seen), c.granted ? TRUE : FALSE);
    // The count tells a proper refusal from a call that ran the callback and then returned FALSE.
    EXPECT_EQ(seen.calls, c.granted ? 1 : 0);
    if (c.granted) {
        // The stride must be that of the whole bitmap, not of the rectangle, or the callback's
        // rows would drift.
        EXPECT_EQ(seen.stride, m.Stride());
        EXPECT_EQ(seen.bits, bpp);
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = c.granted && x >= c.rect.left && x < c.rect.right && y >= c.rect.top &&
                                y < c.rect.bottom;
            // The fourth byte is masked off, because the callback does not write it.
            EXPECT_EQ(m.Px(x, y) & 0xFFFFFF, inside ? 0xABABABu : 0x101010u) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, InPlace, ::testing::Combine(::testing::ValuesIn(kInPlace), ::testing::Values(32, 24)),
                         [](const auto &info) {
                             return CaseName(std::get<0>(info.param).name) + "At" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace

namespace {

// Rows copied at every distance around the 4 KB alias window and lengths around the block
// size: the bytes arrive whole, and nothing outside the row is touched.
TEST(RowCopy, EveryOffsetAndLengthCopiesTheRowExactly) {
    std::vector<uint8_t> source(16384), target(16384);
    // The pattern repeats only after 256 bytes, since 7 is odd, so a copy shifted by a smaller
    // amount is detected.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 7 + 3);
    // The modulo keeps the target offset below 8192: distance 8200 wraps to offset 108. With at
    // most 4000 bytes, each row ends well inside the 16384-byte buffers, leaving bytes on both
    // sides to check.
    for (size_t distance : {0, 1, 16, 31, 32, 33, 4096, 4097, 4112, 4127, 4128, 8200})
        for (size_t bytes : {0, 1, 255, 256, 257, 1000, 2560, 4000}) {
            std::fill(target.begin(), target.end(), 0xEE);
            const size_t from = 100, to = (from + distance) % 8192;
            // A length of 0 is among the cases and must leave the target completely unchanged.
            plat::CopyRow(target.data() + to, source.data() + from, bytes);
            for (size_t i = 0; i < target.size(); ++i) {
                const bool inside = i >= to && i < to + bytes;
                // ASSERT stops at the first wrong byte, so one bad copy does not print thousands
                // of failures.
                ASSERT_EQ(target[i], inside ? source[from + i - to] : 0xEE)
                    << "distance " << distance << ", " << bytes << " bytes, at " << i;
            }
        }
}

} // namespace
