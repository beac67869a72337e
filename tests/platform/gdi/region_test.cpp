// Regions: creation, combination, queries, painting and DC clip regions.
#include <gtest/gtest.h>

#include <climits>

#include "tests/platform/gdi/gdi_test_util.h"

namespace {

// Checks region handles from three sides: the geometry a region holds, the pixels painted through
// it, and the clip a DC takes from it. Geometry tests build regions, combine or move them, then
// probe the result with GetRgnBox, PtInRegion, RectInRegion and EqualRgn. Painting and clip tests
// draw into a MemDc bitmap with known contents and compare its pixels with a formula, a drawn map
// or PtInRegion itself. Each test creates its own regions and bitmaps and deletes the handles
// itself, so tests do not depend on each other's order.
RECT Box(HRGN r) {
    // Starting from -1 on all sides means a call that leaves the box unwritten cannot pass for an
    // empty box at the origin.
    RECT b{-1, -1, -1, -1};
    GetRgnBox(r, &b);
    return b;
}

bool Same(const RECT &a, const RECT &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Region, RectRegionsAreRightBottomExclusiveAndNormalised) {
    HRGN r = CreateRectRgn(10, 8, 2, 3); // corners swapped
    EXPECT_TRUE(Same(Box(r), RECT{2, 3, 10, 8}));
    EXPECT_TRUE(PtInRegion(r, 2, 3));
    // (9,7) is the last pixel inside, because right 10 and bottom 8 are exclusive.
    EXPECT_TRUE(PtInRegion(r, 9, 7));
    EXPECT_FALSE(PtInRegion(r, 10, 7));
    EXPECT_FALSE(PtInRegion(r, 9, 8));
    EXPECT_FALSE(PtInRegion(r, 1, 3));
    // q overlaps the region in the single pixel (9,7). q2 below starts at (10,8), so it only
    // touches the exclusive corner and shares no pixel.
    RECT q{9, 7, 20, 20};
    EXPECT_TRUE(RectInRegion(r, &q));
    RECT q2{10, 8, 20, 20};
    EXPECT_FALSE(RectInRegion(r, &q2));
    // Zero width is valid input: the call succeeds and the same handle now holds an empty region.
    EXPECT_TRUE(SetRectRgn(r, 0, 0, 0, 5));
    RECT b{};
    EXPECT_EQ(GetRgnBox(r, &b), NULLREGION);
    RECT src{1, 2, 3, 4};
    HRGN ind = CreateRectRgnIndirect(&src);
    EXPECT_EQ(GetRgnBox(ind, &b), SIMPLEREGION);
    EXPECT_TRUE(Same(b, src));
    // The offset is added to both corners: {1,2,3,4} moved by (10,20) gives {11,22,13,24}.
    EXPECT_EQ(OffsetRgn(ind, 10, 20), SIMPLEREGION);
    EXPECT_TRUE(Same(Box(ind), RECT{11, 22, 13, 24}));
    DeleteObject(r);
    DeleteObject(ind);
}

TEST(Region, EachCombineModeOnTwoOverlappingRectangles) {
    // A is the square 0..10 and B the square 5..15. Their overlap is one rectangle, hence
    // SIMPLEREGION; OR, XOR and DIFF leave shapes that need several rectangles, hence
    // COMPLEXREGION. The box of DIFF is still that of A, since the L that remains reaches A's
    // right edge above B and its bottom edge left of B.
    struct Case {
        int mode;
        int result;
        RECT box;
        // points: (2,2) in A only, (7,7) in both, (12,12) in B only, (12,2) in neither
        bool aOnly, both, bOnly, neither;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, false, true, false, false},
        {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, true, true, true, false},
        {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, true, false, true, false},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, true, false, false, false},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, true, true, false, false},
    };
    for (auto c : cases) {
        // d is created empty because CombineRgn writes into an existing region and does not make
        // one. All three are rebuilt for each mode, as the in-place call below overwrites a.
        HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.result) << c.mode;
        EXPECT_TRUE(Same(Box(d), c.box)) << c.mode;
        EXPECT_EQ(bool(PtInRegion(d, 2, 2)), c.aOnly) << c.mode;
        EXPECT_EQ(bool(PtInRegion(d, 7, 7)), c.both) << c.mode;
        EXPECT_EQ(bool(PtInRegion(d, 12, 12)), c.bOnly) << c.mode;
        EXPECT_EQ(bool(PtInRegion(d, 12, 2)), c.neither) << c.mode;
        // The destination may be one of the sources.
        EXPECT_EQ(CombineRgn(a, a, b, c.mode), c.result);
        // d was made with a separate destination, so it serves as the reference for the in-place
        // result in a.
        EXPECT_TRUE(EqualRgn(a, d)) << c.mode;
        for (HRGN h : {a, b, d})
            DeleteObject(h);
    }
    // Disjoint intersection is empty.
    HRGN a = CreateRectRgn(0, 0, 2, 2), b = CreateRectRgn(5, 5, 6, 6);
    EXPECT_EQ(CombineRgn(a, a, b, RGN_AND), NULLREGION);
    DeleteObject(a);
    DeleteObject(b);
}

TEST(Region, CombineRefusesMissingRegionsAndUnknownModes) {
    // gone keeps a handle value whose object has been deleted, which is a different case from
    // passing 0.
    HRGN a = CreateRectRgn(0, 0, 2, 2), gone = CreateRectRgn(0, 0, 1, 1);
    DeleteObject(gone);
    EXPECT_EQ(CombineRgn(gone, a, a, RGN_OR), RGN_ERROR); // the destination must exist
    EXPECT_EQ(CombineRgn(a, gone, a, RGN_OR), RGN_ERROR);
    EXPECT_EQ(CombineRgn(a, a, gone, RGN_AND), RGN_ERROR);
    EXPECT_EQ(CombineRgn(a, a, 0, RGN_COPY), SIMPLEREGION); // COPY ignores the second
    // The valid modes run from RGN_AND (1) to RGN_COPY (5), so 0, 6 and -1 cover both ends and the
    // negative side.
    EXPECT_EQ(CombineRgn(a, a, a, 0), RGN_ERROR);
    EXPECT_EQ(CombineRgn(a, a, a, 6), RGN_ERROR);
    EXPECT_EQ(CombineRgn(a, a, a, -1), RGN_ERROR);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    EXPECT_EQ(CombineRgn(a, a, pen, RGN_OR), RGN_ERROR); // a pen is not a region
    EXPECT_EQ(GetRgnBox(a, nullptr), RGN_ERROR);
    EXPECT_EQ(GetRgnBox(gone, nullptr), RGN_ERROR);
    EXPECT_FALSE(PtInRegion(gone, 0, 0));
    EXPECT_FALSE(RectInRegion(a, nullptr));
    EXPECT_FALSE(EqualRgn(a, gone));
    // The right edge is 2, and 2 + INT32_MAX does not fit in 32 bits. The box check that follows
    // also shows that none of the refused calls above changed a.
    EXPECT_EQ(OffsetRgn(a, INT32_MAX, 0), RGN_ERROR); // would overflow
    EXPECT_TRUE(Same(Box(a), RECT{0, 0, 2, 2}));
    EXPECT_EQ(CreatePolygonRgn(nullptr, 3, ALTERNATE), 0u);
    const POINT pts[] = {{0, 0}, {4, 0}, {0, 4}};
    EXPECT_EQ(CreatePolygonRgn(pts, 1, ALTERNATE), 0u);
    // ALTERNATE is 1 and WINDING is 2, so 3 names no fill mode.
    EXPECT_EQ(CreatePolygonRgn(pts, 3, 3), 0u); // fill mode
    const POINT far[] = {{0, 0}, {INT32_MAX, 0}, {0, 4}};
    EXPECT_EQ(CreatePolygonRgn(far, 3, ALTERNATE), 0u);
    EXPECT_EQ(CreateEllipticRgn(0, 0, 10, 1000000), 0u); // too tall to build
    EXPECT_EQ(CreateRectRgnIndirect(nullptr), 0u);
    DeleteObject(a);
    DeleteObject(pen);
}

TEST(Region, EllipseRegionIsSymmetricAndTouchesItsBox) {
    // The sizes mix odd and even sides (31 x 17, 8 x 8), negative coordinates (11 x 5), a single
    // pixel and a flat 37 x 2 strip, since rounding about the centre differs between them.
    const RECT boxes[] = {{10, 20, 41, 37}, {0, 0, 8, 8}, {-5, -3, 6, 2}, {0, 0, 1, 1}, {3, 3, 40, 5}};
    for (const RECT &b : boxes) {
        HRGN r = CreateEllipticRgn(b.left, b.top, b.right, b.bottom);
        ASSERT_NE(r, 0u);
        EXPECT_TRUE(Same(Box(r), b)) << b.left << "," << b.top;
        // Both loops run one pixel past the box on every side, so a region that leaks over its
        // edge is caught too.
        for (int y = b.top - 1; y <= b.bottom; y++)
            for (int x = b.left - 1; x <= b.right; x++) {
                bool in = PtInRegion(r, x, y);
                if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) {
                    EXPECT_FALSE(in) << x << "," << y;
                    continue;
                }
                // The mirror of x is left + right - 1 - x, with the -1 due to the exclusive right
                // edge. For the box 10..41, column 10 pairs with column 40, the last one inside.
                EXPECT_EQ(in, bool(PtInRegion(r, b.left + b.right - 1 - x, y))) << x << "," << y;
                EXPECT_EQ(in, bool(PtInRegion(r, x, b.top + b.bottom - 1 - y))) << x << "," << y;
            }
        // The centre is in; a box corner is out unless the ellipse is tiny.
        EXPECT_TRUE(PtInRegion(r, (b.left + b.right) / 2, (b.top + b.bottom) / 2));
        // The 1 x 1 and 37 x 2 boxes skip this check: with so few rows even the corner pixel may
        // belong to the ellipse.
        if (b.right - b.left > 4 && b.bottom - b.top > 4) {
            EXPECT_FALSE(PtInRegion(r, b.left, b.top));
        }
        DeleteObject(r);
    }
}

TEST(Region, RoundRectRegionCutsItsCorners) {
    // 8 and 6 are the full width and height of the corner ellipse, so each corner curves over 4
    // columns and 3 rows. The top edge is therefore straight around x 10, and the left edge around
    // y 5.
    HRGN r = CreateRoundRectRgn(0, 0, 20, 10, 8, 6);
    EXPECT_TRUE(Same(Box(r), RECT{0, 0, 20, 10}));
    EXPECT_FALSE(PtInRegion(r, 0, 0));
    EXPECT_FALSE(PtInRegion(r, 19, 9));
    EXPECT_TRUE(PtInRegion(r, 10, 0)); // straight top edge
    EXPECT_TRUE(PtInRegion(r, 0, 5));  // straight left edge
    EXPECT_TRUE(PtInRegion(r, 19, 4));
    EXPECT_TRUE(PtInRegion(r, 10, 5));
    // Corners larger than the box make an ellipse.
    HRGN e = CreateRoundRectRgn(0, 0, 20, 10, 40, 40), ref = CreateEllipticRgn(0, 0, 20, 10);
    // A 40 x 40 corner is limited to the 20 x 10 box, where the four quarter curves meet and leave
    // no straight edge.
    EXPECT_TRUE(EqualRgn(e, ref));
    // No rounding: the rectangle.
    HRGN sq = CreateRoundRectRgn(0, 0, 20, 10, 0, 0), rect = CreateRectRgn(0, 0, 20, 10);
    EXPECT_TRUE(EqualRgn(sq, rect));
    for (HRGN h : {r, e, ref, sq, rect})
        DeleteObject(h);
}

TEST(Region, RoundRectCornerSizesAreTakenByMagnitudeEvenAtIntMin) {
    // Corners as large as the box make ref the full ellipse, the shape that each size pair below
    // has to reproduce.
    HRGN ref = CreateRoundRectRgn(0, 0, 20, 10, 20, 10);
    // INT_MIN has no positive counterpart in int: its magnitude is 2147483648, one above INT_MAX.
    // A plain negation would overflow, so the magnitude has to be formed in a wider or unsigned
    // type before it is limited to the box.
    const int sizes[][2] = {{-20, -10}, {INT_MIN, INT_MIN}, {INT_MIN, 10}, {20, INT_MIN}, {INT_MAX, INT_MAX}};
    for (auto &sz : sizes) {
        SCOPED_TRACE(testing::Message() << sz[0] << " x " << sz[1]);
        HRGN r = CreateRoundRectRgn(0, 0, 20, 10, sz[0], sz[1]);
        EXPECT_TRUE(EqualRgn(r, ref));
        DeleteObject(r);
    }
    DeleteObject(ref);
}

TEST(Region, PolygonAlternateAndWindingOnASelfOverlappingStar) {
    // The points are joined in this order and the edges cross. Going left from (20,22), a ray
    // meets two edges near x 12.9, both running upwards: two crossings are even, so ALTERNATE
    // leaves the point out, while the winding count of 2 is not zero, so WINDING takes it in. At
    // (20,33) the two edges on the left run in opposite directions and cancel, so both modes leave
    // it out.
    const POINT star[] = {{20, 2}, {32, 36}, {2, 14}, {38, 14}, {8, 36}};
    HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), win = CreatePolygonRgn(star, 5, WINDING);
    ASSERT_NE(alt, 0u);
    ASSERT_NE(win, 0u);
    const struct {
        int x, y;
        bool alt, win;
    } pts[] = {{20, 22, false, true},  {20, 8, true, true},   {6, 15, true, true},  {33, 15, true, true},
               {20, 33, false, false}, {2, 30, false, false}, {20, 1, false, false}};
    for (auto p : pts) {
        EXPECT_EQ(bool(PtInRegion(alt, p.x, p.y)), p.alt) << p.x << "," << p.y;
        EXPECT_EQ(bool(PtInRegion(win, p.x, p.y)), p.win) << p.x << "," << p.y;
    }
    // Winding covers alternate; the difference is exactly the inner pentagon.
    HRGN diff = CreateRectRgn(0, 0, 0, 0);
    // An empty alt minus win proves that no pixel is in alt alone; the reverse difference then
    // holds just the pixels WINDING adds.
    EXPECT_EQ(CombineRgn(diff, alt, win, RGN_DIFF), NULLREGION);
    EXPECT_NE(CombineRgn(diff, win, alt, RGN_DIFF), NULLREGION);
    // The pentagon's top lies on the star's horizontal edge at y 14. Its lowest vertex is where
    // the edges (32,36)-(2,14) and (38,14)-(8,36) cross, at about (20, 27.2), which is why the
    // bottom must stay under 30.
    RECT b = Box(diff);
    EXPECT_GE(b.top, 14);
    EXPECT_LT(b.bottom, 30);
    // A polygon on a rectangle's corners is that rectangle.
    const POINT sq[] = {{3, 4}, {9, 4}, {9, 8}, {3, 8}};
    HRGN p = CreatePolygonRgn(sq, 4, ALTERNATE), r = CreateRectRgn(3, 4, 9, 8);
    EXPECT_TRUE(EqualRgn(p, r));
    for (HRGN h : {alt, win, diff, p, r})
        DeleteObject(h);
}

TEST(Region, PolyPolygonCombinesItsPolygons) {
    // Two squares, one inside the other: alternate makes a frame, winding (same
    // direction) a solid square.
    const POINT pts[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}, {7, 3}, {7, 7}, {3, 7}};
    // The counts cut the point array into consecutive runs: points 0 to 3 are the outer square and
    // 4 to 7 the inner one. At (5,5) both squares count, which gives 2: even for ALTERNATE, not
    // zero for WINDING.
    const INT counts[] = {4, 4};
    HRGN alt = CreatePolyPolygonRgn(pts, counts, 2, ALTERNATE);
    HRGN win = CreatePolyPolygonRgn(pts, counts, 2, WINDING);
    EXPECT_FALSE(PtInRegion(alt, 5, 5));
    EXPECT_TRUE(PtInRegion(alt, 1, 5));
    EXPECT_TRUE(PtInRegion(win, 5, 5));
    HRGN sq = CreateRectRgn(0, 0, 10, 10);
    EXPECT_TRUE(EqualRgn(win, sq));
    // The second polygon has one point only, and that makes the whole call fail, even though the
    // first is valid.
    const INT bad[] = {4, 1};
    EXPECT_EQ(CreatePolyPolygonRgn(pts, bad, 2, ALTERNATE), 0u);
    for (HRGN h : {alt, win, sq})
        DeleteObject(h);
}

// --- Painting regions -----------------------------------------------------------------

TEST(RegionPaint, FrameRgnDrawsInsideTheEdgeWithTheGivenWidths) {
    for (int bpp : {24, 32}) {
        MemDc m(14, 14, bpp);
        m.Fill(0);
        HRGN r = CreateRectRgn(2, 2, 12, 12);
        HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        // The width 2 applies to the vertical sides and the height 1 to the horizontal ones:
        // columns 2, 3, 10 and 11 and rows 2 and 11 are painted.
        ASSERT_TRUE(FrameRgn(m.dc, r, green, 2, 1));
        for (int y = 0; y < 14; y++)
            for (int x = 0; x < 14; x++) {
                bool in = x >= 2 && x < 12 && y >= 2 && y < 12;
                bool frame = in && (x < 4 || x >= 10 || y == 2 || y == 11);
                EXPECT_EQ(m.Px(x, y) & 0xFFFFFF, frame ? 0x00FF00u : 0u) << x << "," << y;
            }
        // Under the XOR mix a second frame restores the picture.
        m.FillIndexed(9);
        std::vector<uint8_t> before = m.Bytes();
        // XOR with the same colour twice gives back the old value, so two equal frames must
        // restore every byte. The inequality check between them rules out a pass by a frame that
        // drew nothing.
        SetROP2(m.dc, R2_XORPEN);
        HRGN l = CreateRectRgn(1, 1, 6, 12), foot = CreateRectRgn(1, 8, 13, 12);
        CombineRgn(l, l, foot, RGN_OR); // an L shape
        FrameRgn(m.dc, l, green, 2, 2);
        EXPECT_NE(m.Bytes(), before);
        FrameRgn(m.dc, l, green, 2, 2);
        EXPECT_EQ(m.Bytes(), before);
        for (HGDIOBJ h : {r, l, foot, green})
            DeleteObject(h);
    }
}

TEST(RegionPaint, FrameOfAnLShapeFollowsTheInnerCorner) {
    MemDc m(14, 14, 32);
    m.Fill(0);
    HRGN l = CreateRectRgn(1, 1, 6, 12), foot = CreateRectRgn(1, 8, 13, 12);
    CombineRgn(l, l, foot, RGN_OR);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FrameRgn(m.dc, l, white, 1, 1);
    // Indexed as want[y][x], with '1' for a painted pixel. Pixel (5,8) at the inner corner stays
    // clear: (5,7) above it and (6,8) to its right are in the region, and only the diagonal
    // neighbour (6,7) is outside.
    const char *want[] = {
        "..............", //
        ".11111........", //
        ".1...1........", //
        ".1...1........", //
        ".1...1........", //
        ".1...1........", //
        ".1...1........", //
        ".1...1........", //
        ".1....1111111.", //
        ".1..........1.", //
        ".1..........1.", //
        ".111111111111.", //
        "..............", //
        "..............", //
    };
    for (int y = 0; y < 14; y++)
        for (int x = 0; x < 14; x++)
            EXPECT_EQ(m.Px(x, y), want[y][x] == '1' ? 0x00FFFFFFu : 0u) << x << "," << y;
    DeleteObject(l);
    DeleteObject(foot);
    DeleteObject(white);
}

TEST(RegionPaint, FillPaintAndInvertRegions) {
    MemDc m(10, 10, 24);
    m.Fill(0x000000);
    HRGN r = CreateEllipticRgn(0, 0, 10, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    ASSERT_TRUE(FillRgn(m.dc, r, red));
    // Px gives red in the high byte (0xFF0000), whereas RGB(255, 0, 0) as a COLORREF holds it in
    // the low byte.
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++)
            EXPECT_EQ(m.Px(x, y), PtInRegion(r, x, y) ? 0xFF0000u : 0u);
    // Inverting turns 0xFF0000 into 0x00FFFF. The corner (0,0) lies outside the ellipse and must
    // stay black.
    ASSERT_TRUE(InvertRgn(m.dc, r));
    EXPECT_EQ(m.Px(5, 5), 0x00FFFFu);
    EXPECT_EQ(m.Px(0, 0), 0u);
    // PaintRgn uses the selected brush and the mix.
    Selected b(m.dc, CreateSolidBrush(RGB(0, 0, 255)));
    // b is declared after m and so is destroyed first, putting the old brush back while the DC
    // still exists.
    SetROP2(m.dc, R2_XORPEN);
    ASSERT_TRUE(PaintRgn(m.dc, r));
    EXPECT_EQ(m.Px(5, 5), 0x00FFFFu ^ 0x0000FFu);
    EXPECT_FALSE(FillRgn(m.dc, r, 0));
    EXPECT_FALSE(FillRgn(m.dc, 0, red));
    DeleteObject(r);
    DeleteObject(red);
}

// --- Clip regions -------------------------------------------------------------------

TEST(Clip, SelectClipRgnLimitsFillsAndCanBeRemoved) {
    MemDc m(12, 12, 32);
    m.Fill(0);
    HRGN a = CreateRectRgn(1, 1, 4, 4), b = CreateRectRgn(8, 6, 11, 11);
    CombineRgn(a, a, b, RGN_OR);
    // The two rectangles are apart, so the clip is complex and its box, checked further down, also
    // spans pixels such as (5,5) that are not in it.
    EXPECT_EQ(SelectClipRgn(m.dc, a), COMPLEXREGION);
    SetRectRgn(a, 0, 0, 1, 1); // the DC keeps its own copy
    RECT all{0, 0, 12, 12};
    FillRect(m.dc, &all, GetStockObject(WHITE_BRUSH));
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 12; x++) {
            bool in = (x >= 1 && x < 4 && y >= 1 && y < 4) || (x >= 8 && x < 11 && y >= 6 && y < 11);
            EXPECT_EQ(m.Px(x, y), in ? 0x00FFFFFFu : 0u) << x << "," << y;
        }
    RECT box{};
    EXPECT_EQ(GetClipBox(m.dc, &box), COMPLEXREGION);
    EXPECT_TRUE(Same(box, RECT{1, 1, 11, 11}));
    // GetClipRgn copies into a region that must already exist. It returns 1 when a clip is set and
    // 0 when there is none.
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(m.dc, got), 1);
    EXPECT_TRUE(PtInRegion(got, 9, 9));
    EXPECT_FALSE(PtInRegion(got, 5, 5));
    // NULL removes the clip.
    EXPECT_EQ(SelectClipRgn(m.dc, 0), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(m.dc, got), 0);
    EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
    EXPECT_TRUE(Same(box, RECT{0, 0, 12, 12}));
    FillRect(m.dc, &all, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(m.Px(6, 6), 0u);
    for (HRGN h : {a, b, got})
        DeleteObject(h);
    // b was deleted by the loop above, so its handle is stale here.
    EXPECT_EQ(SelectClipRgn(m.dc, b), RGN_ERROR);                         // gone
    EXPECT_EQ(SelectClipRgn(m.dc, GetStockObject(BLACK_PEN)), RGN_ERROR); // not a region
}

TEST(Clip, IntersectExcludeAndOffsetClipRects) {
    MemDc m(12, 12, 24);
    m.Fill(0);
    // The clip becomes the square 2..10 with a hole at 4..6. The offset then moves both one pixel
    // right, to 3..11 and 5..7, and leaves the rows as they were.
    EXPECT_EQ(IntersectClipRect(m.dc, 2, 2, 10, 10), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(m.dc, 4, 4, 6, 6), COMPLEXREGION);
    EXPECT_EQ(OffsetClipRgn(m.dc, 1, 0), COMPLEXREGION);
    RECT all{0, 0, 12, 12};
    FillRect(m.dc, &all, GetStockObject(WHITE_BRUSH));
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 12; x++) {
            bool in = x >= 3 && x < 11 && y >= 2 && y < 10 && !(x >= 5 && x < 7 && y >= 4 && y < 6);
            EXPECT_EQ(m.Px(x, y), in ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    // Excluding everything leaves nothing to draw on.
    EXPECT_EQ(ExcludeClipRect(m.dc, 0, 0, 12, 12), NULLREGION);
    RECT box{};
    EXPECT_EQ(GetClipBox(m.dc, &box), NULLREGION);
    EXPECT_EQ(SetPixel(m.dc, 3, 3, 0), CLR_INVALID);
    // ExtSelectClipRgn combines with what is there.
    HRGN r = CreateRectRgn(0, 0, 3, 3);
    // The clip is empty at this point, so it must be removed first; combining by difference with
    // an empty clip would stay empty.
    SelectClipRgn(m.dc, 0);
    EXPECT_EQ(ExtSelectClipRgn(m.dc, r, RGN_DIFF), COMPLEXREGION);
    EXPECT_EQ(GetPixel(m.dc, 1, 1), CLR_INVALID);
    EXPECT_NE(GetPixel(m.dc, 5, 5), CLR_INVALID);
    // Adding the 3 x 3 corner back completes the 12 x 12 square, which is one rectangle again.
    EXPECT_EQ(ExtSelectClipRgn(m.dc, r, RGN_OR), SIMPLEREGION);
    // Only RGN_COPY accepts a missing region, where it means removing the clip; other modes need
    // an operand.
    EXPECT_EQ(ExtSelectClipRgn(m.dc, 0, RGN_AND), RGN_ERROR);
    EXPECT_EQ(ExtSelectClipRgn(m.dc, 0, RGN_COPY), SIMPLEREGION);
    DeleteObject(r);
}

TEST(Clip, ClipLimitsEveryKindOfDrawing) {
    // Lines, shapes, region fills and pixels all stay inside the clip.
    MemDc m(20, 20, 32);
    m.Fill(0);
    HRGN clip = CreateEllipticRgn(2, 2, 18, 18);
    SelectClipRgn(m.dc, clip);
    Selected pen(m.dc, CreatePen(PS_SOLID, 3, RGB(255, 255, 255)));
    // The lines run from the left edge at row i to the right edge at row 19 - i, so they cross the
    // clip's boundary at several slopes.
    for (int i = 0; i < 20; i += 3) {
        MoveToEx(m.dc, 0, i, nullptr);
        LineTo(m.dc, 20, 19 - i);
    }
    Rectangle(m.dc, 0, 0, 20, 20);
    HRGN big = CreateRectRgn(0, 0, 20, 20);
    FrameRgn(m.dc, big, GetStockObject(WHITE_BRUSH), 4, 4);
    // Row 0 is wholly outside, as the clip begins at row 2, so each of these SetPixel calls must
    // leave the bitmap alone.
    for (int i = 0; i < 20; i++)
        SetPixel(m.dc, i, 0, RGB(255, 255, 255));
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++)
            if (!PtInRegion(clip, x, y)) {
                EXPECT_EQ(m.Px(x, y), 0u) << x << "," << y;
            }
    DeleteObject(clip);
    DeleteObject(big);
}

} // namespace
