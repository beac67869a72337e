// Pens, brushes, lines, shapes and pixel fills on memory DCs of both depths.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "tests/platform/gdi/gdi_test_util.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

// --- Lines --------------------------------------------------------------------------

struct LineCase {
    const char *name;
    int x0, y0, x1, y1;
    Points want; // in drawing order
};

const LineCase kLines[] = {
    {"horizontal", 1, 2, 6, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
    {"horizontal backwards", 6, 2, 1, 2, {{6, 2}, {5, 2}, {4, 2}, {3, 2}, {2, 2}}},
    {"vertical", 3, 0, 3, 4, {{3, 0}, {3, 1}, {3, 2}, {3, 3}}},
    {"vertical up", 3, 4, 3, 0, {{3, 4}, {3, 3}, {3, 2}, {3, 1}}},
    {"diagonal", 0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {"anti-diagonal", 4, 0, 0, 4, {{4, 0}, {3, 1}, {2, 2}, {1, 3}}},
    {"steep", 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
    {"shallow", 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
    {"single step", 2, 2, 3, 2, {{2, 2}}},
    {"zero length", 2, 2, 2, 2, {}},
};

// The LPARAM carries the address of the caller's vector. LineDDA makes all its callbacks before it
// returns, so a local vector lives long enough, and appending keeps the order of the visits.
void CollectPoint(int x, int y, LPARAM data) {
    reinterpret_cast<Points *>(data)->emplace_back(x, y);
}

TEST(Lines, LineDDAVisitsEveryPointButTheEnd) {
    for (const LineCase &c : kLines) {
        Points got;
        EXPECT_TRUE(LineDDA(c.x0, c.y0, c.x1, c.y1, CollectPoint, reinterpret_cast<LPARAM>(&got)));
        // Comparing vectors checks order and repeats as well as membership. The zero length row
        // expects success with no callback at all.
        EXPECT_EQ(got, c.want) << c.name;
    }
}

TEST(Lines, LineToDrawsExactlyTheLineDDAPoints) {
    for (int bpp : {24, 32})
        for (const LineCase &c : kLines) {
            MemDc m(8, 8, bpp);
            m.Fill(0);
            // Declared after the MemDc, so it is destroyed first, while the DC still exists. The
            // other Selected objects in these tests rely on the same order.
            Selected pen(m.dc, CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
            EXPECT_TRUE(MoveToEx(m.dc, c.x0, c.y0, nullptr));
            EXPECT_TRUE(LineTo(m.dc, c.x1, c.y1));
            POINT cur{};
            GetCurrentPositionEx(m.dc, &cur);
            // The current position moves to the end point although that pixel is not painted. The
            // next LineTo would start there and paint it, which is how joined lines avoid both
            // gaps and double pixels.
            EXPECT_EQ(cur.x, c.x1);
            EXPECT_EQ(cur.y, c.y1);
            // A bitmap cannot show drawing order, so the points become a set, and every one of the
            // 64 pixels is checked for being in it or staying black.
            std::set<std::pair<int, int>> want(c.want.begin(), c.want.end());
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 8; x++)
                    EXPECT_EQ(m.Px(x, y), want.count({x, y}) ? 0x00FFFFFFu : 0u)
                        << c.name << " bpp " << bpp << " at " << x << "," << y;
        }
}

TEST(Lines, PolylineDrawsEachJointOnce) {
    MemDc m(16, 12, 32);
    m.Fill(0x00102030);
    Selected pen(m.dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 255)));
    // XOR makes a double hit visible: a pixel painted once becomes 0x001020CF, but one painted
    // twice falls back to 0x00102030 and looks untouched.
    SetROP2(m.dc, R2_XORPEN);
    // The fifth point repeats the first to close the frame. The last side stops at (2,3), since
    // its end is left out, and (2,2) is painted only as the start of the first side.
    const POINT frame[] = {{2, 2}, {12, 2}, {12, 8}, {2, 8}, {2, 2}};
    ASSERT_TRUE(Polyline(m.dc, frame, 5));
    // Every perimeter pixel was XORed exactly once.
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 16; x++) {
            bool edge =
                (x >= 2 && x <= 12 && (y == 2 || y == 8)) || (y >= 2 && y <= 8 && (x == 2 || x == 12));
            EXPECT_EQ(m.Px(x, y), edge ? (0x00102030u ^ 0x000000FFu) : 0x00102030u) << x << "," << y;
        }
}

TEST(Lines, StyledPensDrawDashesAndGapsInTheBackground) {
    struct Case {
        int style;
        int length;
        // One character for each pixel from the start of the line, so the string needs at least
        // length characters. The rows run past one full period to show the repeat: 3 on and 3 off
        // for PS_DOT, 18 and 6 for PS_DASH, and 9, 6, 3, 6 for PS_DASHDOT.
        const char *on; // '1' pen, '0' gap
    } cases[] = {
        {PS_DOT, 13, "1110001110001"},
        {PS_DASH, 30, "111111111111111111000000111111"},
        {PS_DASHDOT, 26, "11111111100000011100000011"},
    };
    for (auto c : cases)
        for (int mode : {TRANSPARENT, OPAQUE}) {
            MemDc m(32, 1, 32);
            m.Fill(0);
            Selected pen(m.dc, CreatePen(c.style, 1, RGB(0, 255, 255)));
            SetBkMode(m.dc, mode);
            // A COLORREF holds red in its low byte while a pixel word holds it in the third, so
            // RGB(255, 0, 0) is read back as 0x00FF0000 and the pen's RGB(0, 255, 255) as
            // 0x0000FFFF.
            SetBkColor(m.dc, RGB(255, 0, 0));
            MoveToEx(m.dc, 0, 0, nullptr);
            LineTo(m.dc, c.length, 0);
            for (int x = 0; x < 32; x++) {
                uint32_t want = 0;
                // Pixels from c.length onwards must stay black, which also checks that the end
                // point is left out. Within the line a gap takes the background colour in OPAQUE
                // mode and keeps the old pixel in TRANSPARENT mode.
                if (x < c.length)
                    want = c.on[x] == '1' ? 0x0000FFFFu : (mode == OPAQUE ? 0x00FF0000u : 0u);
                EXPECT_EQ(m.Px(x, 0), want) << c.style << " mode " << mode << " x " << x;
            }
        }
}

// A closed rectangle outline of a 1-pixel pen is painted straight; it must give the pixels the
// general path gives the same sides (one dash phase along all four).
TEST(Lines, RectangleOutlinesPaintAsTheGeneralPathDoes) {
    struct Outline {
        const char *name;
        // The last point must equal the first, otherwise the outline is not closed and the case no
        // longer exercises the closed rectangle.
        POINT p[5];
    } outlines[] = {
        {"clockwise", {{3, 2}, {20, 2}, {20, 11}, {3, 11}, {3, 2}}},
        {"anticlockwise from the bottom right", {{20, 11}, {20, 2}, {3, 2}, {3, 11}, {20, 11}}},
        {"one pixel apart", {{5, 5}, {6, 5}, {6, 6}, {5, 6}, {5, 5}}},
        {"partly outside the clip", {{-7, -3}, {12, -3}, {12, 9}, {-7, 9}, {-7, -3}}},
        {"wholly outside", {{40, 40}, {50, 40}, {50, 50}, {40, 50}, {40, 40}}},
        {"far coordinates", {{-100000, 4}, {100000, 4}, {100000, 90000}, {-100000, 90000}, {-100000, 4}}},
    };
    // Every outline runs with each style, background mode, mix and depth. R2_XORPEN exposes
    // corners painted twice, which R2_COPYPEN would hide, and the styled pens expose a dash phase
    // that restarts at a corner.
    for (const Outline &o : outlines)
        for (int style : {PS_SOLID, PS_DOT, PS_DASHDOT})
            for (int mode : {TRANSPARENT, OPAQUE})
                for (int rop : {R2_XORPEN, R2_COPYPEN})
                    for (int bpp : {32, 24}) {
                        // Three equal bitmaps get the same outline by different calls, and the
                        // general one serves as the reference. The expected pixels are therefore
                        // never written out here; the other line tests pin them down.
                        MemDc fast(24, 14, bpp), closed(24, 14, bpp), general(24, 14, bpp);
                        for (MemDc *m : {&fast, &closed, &general}) {
                            m->Fill(0x00405060);
                            // The pen is selected without a holder, so the loop at the end of the
                            // case has to take it out and delete it.
                            SelectObject(m->dc, CreatePen(style, 1, RGB(0, 255, 0)));
                            SetBkMode(m->dc, mode);
                            SetBkColor(m->dc, RGB(200, 0, 0));
                            SetROP2(m->dc, rop);
                        }
                        // The sides from the current position take the same way; a sixth point
                        // repeating the last adds nothing but keeps the general path.
                        MoveToEx(fast.dc, o.p[0].x, o.p[0].y, nullptr);
                        // Only four points are passed, because the first side starts at the
                        // current position set by MoveToEx. Without that call the sides would
                        // differ from those of the two Polyline calls.
                        ASSERT_TRUE(PolylineTo(fast.dc, o.p + 1, 4));
                        ASSERT_TRUE(Polyline(closed.dc, o.p, 5));
                        const POINT six[] = {o.p[0], o.p[1], o.p[2], o.p[3], o.p[4], o.p[4]};
                        ASSERT_TRUE(Polyline(general.dc, six, 6));
                        for (int y = 0; y < 14; y++)
                            for (int x = 0; x < 24; x++)
                                ASSERT_TRUE(fast.Px(x, y) == general.Px(x, y) &&
                                            closed.Px(x, y) == general.Px(x, y))
                                    << o.name << " style " << style << " mode " << mode << " rop " << rop
                                    << " bpp " << bpp << " at " << x << "," << y;
                        // SelectObject returns the pen it replaces, so selecting the stock pen
                        // hands back the created one for deletion. The order matters: a pen must
                        // be out of the DC before it is deleted.
                        for (MemDc *m : {&fast, &closed, &general})
                            DeleteObject(SelectObject(m->dc, GetStockObject(BLACK_PEN)));
                    }
}

// A single horizontal or vertical LineTo of a solid 1-pixel pen is painted straight (frames are
// drawn line by line); it must give the pixels of the general path, clipped or not.
TEST(Lines, AxisLinesPaintAsTheGeneralPathDoes) {
    struct Line {
        const char *name;
        POINT a, b;
    } lines[] = {
        {"right", {2, 3}, {19, 3}},
        {"left", {19, 5}, {2, 5}},
        {"down", {4, 1}, {4, 12}},
        {"up", {6, 12}, {6, 1}},
        {"one pixel", {8, 8}, {9, 8}},
        {"zero length", {8, 9}, {8, 9}},
        {"partly outside", {-9, 7}, {11, 7}},
        {"beyond the bottom", {10, -4}, {10, 40}},
        {"wholly outside", {30, 2}, {40, 2}},
        {"far", {-100000, 10}, {100000, 10}},
    };
    for (const Line &l : lines)
        for (int rop : {R2_COPYPEN, R2_XORPEN, R2_NOT})
            for (bool clipped : {false, true})
                for (int bpp : {32, 24}) {
                    // LineTo draws on one bitmap and a two-point Polyline on the other, and the
                    // second is the reference. Both need identical fill, pen, mix and clip, or a
                    // difference would say nothing about the line.
                    MemDc fast(24, 14, bpp), general(24, 14, bpp);
                    for (MemDc *m : {&fast, &general}) {
                        m->Fill(0x00405060);
                        SelectObject(m->dc, CreatePen(PS_SOLID, 1, RGB(0, 255, 0)));
                        SetROP2(m->dc, rop);
                        if (clipped) {
                            // The right and bottom edges are exclusive, so drawing is kept to
                            // columns 3 to 14 and rows 2 to 9. "right" is then cut at both ends,
                            // from columns 2 to 18 down to 3 to 14, while "far" on row 10 loses
                            // everything.
                            HRGN clip = CreateRectRgn(3, 2, 15, 10);
                            SelectClipRgn(m->dc, clip);
                            // SelectClipRgn works on a copy of the region, so the handle can be
                            // deleted at once and the clip stays in force.
                            DeleteObject(clip);
                        }
                    }
                    MoveToEx(fast.dc, l.a.x, l.a.y, nullptr);
                    ASSERT_TRUE(LineTo(fast.dc, l.b.x, l.b.y));
                    const POINT both[] = {l.a, l.b};
                    ASSERT_TRUE(Polyline(general.dc, both, 2));
                    // The whole bitmap is compared, so a stray pixel beside the line or outside
                    // the clip fails too, and the zero length line must leave both bitmaps alike.
                    for (int y = 0; y < 14; y++)
                        for (int x = 0; x < 24; x++)
                            ASSERT_EQ(fast.Px(x, y), general.Px(x, y))
                                << l.name << " rop " << rop << " clipped " << clipped << " bpp " << bpp
                                << " at " << x << "," << y;
                    for (MemDc *m : {&fast, &general})
                        DeleteObject(SelectObject(m->dc, GetStockObject(BLACK_PEN)));
                }
}

TEST(Lines, WidePensAreSquareBandsAndIgnoreStyles) {
    for (int style : {PS_SOLID, PS_DOT}) {
        MemDc m(16, 12, 24);
        m.Fill(0);
        Selected pen(m.dc, CreatePen(style, 3, RGB(255, 0, 0)));
        MoveToEx(m.dc, 5, 5, nullptr);
        LineTo(m.dc, 10, 5);
        MoveToEx(m.dc, 13, 1, nullptr);
        LineTo(m.dc, 13, 4);
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 16; x++) {
                // A 3-pixel square is centred on each point the thin line would visit. Points 5 to
                // 9 on row 5 widen to columns 4 to 10 and rows 4 to 6; the left-out end point 10
                // is covered only by the square of its neighbour.
                bool h = x >= 4 && x <= 10 && y >= 4 && y <= 6;
                // The same rule applied downwards: points 1 to 3 in column 13 give rows 0 to 4 and
                // columns 12 to 14. PS_DOT must give this same solid band.
                bool v = x >= 12 && x <= 14 && y >= 0 && y <= 4;
                EXPECT_EQ(m.Px(x, y), h || v ? 0xFF0000u : 0u) << x << "," << y;
            }
    }
}

// --- Mixes ------------------------------------------------------------------------

void DrawEverything(HDC dc) {
    MoveToEx(dc, 1, 1, nullptr);
    LineTo(dc, 30, 17);
    LineTo(dc, 3, 20);
    const POINT star[] = {{16, 1}, {22, 20}, {6, 8}, {26, 8}, {10, 20}};
    Polygon(dc, star, 5);
    Rectangle(dc, 4, 4, 20, 14);
    Ellipse(dc, 8, 2, 30, 22);
    RoundRect(dc, 2, 10, 28, 23, 8, 6);
    const POINT line[] = {{0, 0}, {31, 23}, {31, 0}, {0, 23}};
    Polyline(dc, line, 4);
}

TEST(Mixes, XorAndNotFiguresDrawnTwiceRestoreThePicture) {
    struct PenCase {
        int style, width;
    } pens[] = {{PS_SOLID, 1}, {PS_SOLID, 3}, {PS_DOT, 1}, {PS_DASH, 1}};
    for (int bpp : {24, 32})
        for (int rop : {R2_XORPEN, R2_NOT, R2_NOTXORPEN})
            for (auto p : pens)
                for (int bk : {TRANSPARENT, OPAQUE}) {
                    MemDc m(32, 24, bpp);
                    m.FillIndexed(5);
                    std::vector<uint8_t> before = m.Bytes();
                    Selected pen(m.dc, CreatePen(p.style, p.width, RGB(0x12, 0x34, 0x56)));
                    Selected brush(m.dc, CreateHatchBrush(HS_DIAGCROSS, RGB(0xAA, 0x00, 0x55)));
                    SetROP2(m.dc, rop);
                    SetBkMode(m.dc, bk);
                    DrawEverything(m.dc);
                    // Without this check the test would also pass if nothing were drawn at all.
                    EXPECT_NE(m.Bytes(), before);
                    DrawEverything(m.dc);
                    // Comparing the raw bytes rather than pixels through Px also covers whatever
                    // the bitmap stores beside the colour channels.
                    EXPECT_EQ(m.Bytes(), before) << "bpp " << bpp << " rop " << rop << " style " << p.style;
                }
}

TEST(Mixes, EverySixteenMixesMatchesItsDefinition) {
    // Pen 0xF0 and destination 0xAA in every channel give the mix's truth table.
    const struct {
        int rop2;
        // The result expected in each channel. The high four bits have the pen at 1 and the low
        // four at 0, over destination bits 1010, so all four input pairs occur. R2_XORPEN gives
        // 0101 and 1010, which is 0x5A.
        uint8_t truth;
    } mixes[] = {{R2_BLACK, 0x00},      {R2_NOTMERGEPEN, 0x05}, {R2_MASKNOTPEN, 0x0A}, {R2_NOTCOPYPEN, 0x0F},
                 {R2_MASKPENNOT, 0x50}, {R2_NOT, 0x55},         {R2_XORPEN, 0x5A},     {R2_NOTMASKPEN, 0x5F},
                 {R2_MASKPEN, 0xA0},    {R2_NOTXORPEN, 0xA5},   {R2_NOP, 0xAA},        {R2_MERGENOTPEN, 0xAF},
                 {R2_COPYPEN, 0xF0},    {R2_MERGEPENNOT, 0xF5}, {R2_MERGEPEN, 0xFA},   {R2_WHITE, 0xFF}};
    for (int bpp : {24, 32})
        for (auto mx : mixes) {
            MemDc m(4, 4, bpp);
            m.Fill(0x00AAAAAA);
            Selected pen(m.dc, CreatePen(PS_SOLID, 1, RGB(0xF0, 0xF0, 0xF0)));
            Selected brush(m.dc, CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0)));
            SetROP2(m.dc, mx.rop2);
            // The box covers pixels 0 to 2 both ways, so its outline leaves just (1,1) for the
            // brush. One call thus tests the mix through the pen and through the brush.
            Rectangle(m.dc, 0, 0, 3, 3);
            // Multiplying by 0x010101 repeats the byte in all three channels, 0x5A becoming
            // 0x5A5A5A. The mask drops the fourth byte, which has a test of its own below.
            EXPECT_EQ(m.Px(0, 0) & 0xFFFFFF, mx.truth * 0x010101u) << "mix " << mx.rop2; // pen
            EXPECT_EQ(m.Px(1, 1) & 0xFFFFFF, mx.truth * 0x010101u) << "mix " << mx.rop2; // brush
            EXPECT_EQ(m.Px(3, 3), 0x00AAAAAAu);
        }
}

TEST(Mixes, CopyMixWritesTheFourthByteAsZero) {
    MemDc m(4, 4, 32);
    // The fourth byte starts as 0x7F with all colours at zero, so the two results differ only in
    // what happened to that byte.
    m.Fill(0x7F000000);
    Selected pen(m.dc, CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
    MoveToEx(m.dc, 0, 0, nullptr);
    LineTo(m.dc, 4, 0);
    EXPECT_EQ(m.Px(1, 0), 0x00010203u);
    SetROP2(m.dc, R2_XORPEN);
    MoveToEx(m.dc, 0, 1, nullptr);
    LineTo(m.dc, 4, 1);
    EXPECT_EQ(m.Px(1, 1), 0x7F010203u); // XOR keeps it, so a second pass restores it
}

// --- Shapes -------------------------------------------------------------------------

TEST(Shapes, RectangleOutlineIsInsideAndRightBottomExclusive) {
    for (int bpp : {24, 32}) {
        MemDc m(10, 8, bpp);
        m.Fill(0x808080);
        // Default black pen, white brush.
        ASSERT_TRUE(Rectangle(m.dc, 2, 2, 8, 6));
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 10; x++) {
                // Right and bottom are exclusive: the box (2,2)-(8,6) covers columns 2 to 7 and
                // rows 2 to 5, and the outline lies on the outermost of these.
                bool in = x >= 2 && x < 8 && y >= 2 && y < 6;
                bool edge = in && (x == 2 || x == 7 || y == 2 || y == 5);
                uint32_t want = !in ? 0x808080u : edge ? 0u : 0xFFFFFFu;
                EXPECT_EQ(m.Px(x, y) & 0xFFFFFF, want) << x << "," << y;
            }
        // Reversed corners draw the same rectangle.
        MemDc r(10, 8, bpp);
        r.Fill(0x808080);
        Rectangle(r.dc, 8, 6, 2, 2);
        // Equal bytes are enough here, since m has just been checked pixel by pixel.
        EXPECT_EQ(r.Bytes(), m.Bytes());
    }
}

TEST(Shapes, WidePenRectangleAndNullPenOrBrush) {
    MemDc m(12, 12, 32);
    m.Fill(0x808080);
    {
        Selected pen(m.dc, CreatePen(PS_SOLID, 3, RGB(255, 255, 255)));
        Selected brush(m.dc, GetStockObject(NULL_BRUSH));
        Rectangle(m.dc, 1, 1, 11, 11);
    }
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 12; x++) {
            bool in = x >= 1 && x < 11 && y >= 1 && y < 11;
            // The whole 3-pixel band lies inside the box. Pixels 1 to 10 lose three on each side,
            // leaving 4 to 7, and the null brush leaves those at the background.
            bool inner = x >= 4 && x < 8 && y >= 4 && y < 8;
            EXPECT_EQ(m.Px(x, y), in && !inner ? 0xFFFFFFu : 0x808080u) << x << "," << y;
        }
    // Without a pen the filled rectangle is one pixel smaller on the right and bottom.
    m.Fill(0x808080);
    SelectObject(m.dc, GetStockObject(NULL_PEN));
    SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
    // With a pen this box would reach column and row 4; without one the fill stops at 3.
    Rectangle(m.dc, 1, 1, 5, 5);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 6; x++)
            EXPECT_EQ(m.Px(x, y), (x >= 1 && x < 4 && y >= 1 && y < 4) ? 0u : 0x808080u) << x << "," << y;
    SelectObject(m.dc, GetStockObject(BLACK_PEN));
    SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
}

// Checks mirror symmetry of the box's contents.
void ExpectSymmetric(const MemDc &m, RECT box) {
    for (int y = box.top; y < box.bottom; y++)
        for (int x = box.left; x < box.right; x++) {
            int mx = box.left + box.right - 1 - x, my = box.top + box.bottom - 1 - y;
            EXPECT_EQ(m.Px(x, y), m.Px(mx, y)) << x << "," << y;
            EXPECT_EQ(m.Px(x, y), m.Px(x, my)) << x << "," << y;
        }
}

TEST(Shapes, EllipseIsSymmetricWithItsOutlineOnTheBoxEdges) {
    MemDc m(24, 16, 32);
    m.Fill(0x808080);
    // The width of 21 has a single middle column, 11, while the height of 12 has two middle rows,
    // 7 and 8. That covers both parities in one figure and explains why the left and right edges
    // are probed on different rows.
    ASSERT_TRUE(Ellipse(m.dc, 1, 2, 22, 14)); // odd width, even height
    ExpectSymmetric(m, RECT{1, 2, 22, 14});
    EXPECT_EQ(m.Px(1, 2), 0x808080u); // box corners are outside
    EXPECT_EQ(m.Px(21, 13), 0x808080u);
    EXPECT_EQ(m.Px(11, 8), 0xFFFFFFu); // centre: brush
    EXPECT_EQ(m.Px(11, 2), 0u);        // top edge: pen
    EXPECT_EQ(m.Px(11, 13), 0u);       // bottom edge
    EXPECT_EQ(m.Px(1, 7), 0u);         // left edge
    EXPECT_EQ(m.Px(21, 8), 0u);        // right edge
    for (int x = 0; x < 24; x++) {     // nothing outside the box
        EXPECT_EQ(m.Px(x, 1), 0x808080u);
        EXPECT_EQ(m.Px(x, 14), 0x808080u);
    }
    for (int y = 0; y < 16; y++) {
        EXPECT_EQ(m.Px(0, y), 0x808080u);
        EXPECT_EQ(m.Px(22, y), 0x808080u);
    }
}

TEST(Shapes, FilledFiguresCoverExactlyTheirRegions) {
    struct Fig {
        const char *name;
        std::function<void(HDC)> draw;
        // Must build its region from the same coordinates that draw uses. The caller owns the
        // returned region and deletes it.
        std::function<HRGN()> rgn;
    };
    const POINT star[] = {{20, 2}, {32, 36}, {2, 14}, {38, 14}, {8, 36}};
    const int n = 5;
    const Fig figs[] = {
        {"ellipse", [](HDC dc) { Ellipse(dc, 3, 4, 36, 29); },
         [] { return CreateEllipticRgn(3, 4, 36, 29); }},
        {"round rect", [](HDC dc) { RoundRect(dc, 2, 3, 37, 30, 12, 9); },
         [] { return CreateRoundRectRgn(2, 3, 37, 30, 12, 9); }},
        {"rectangle", [](HDC dc) { Rectangle(dc, 5, 6, 17, 9); }, [] { return CreateRectRgn(5, 6, 17, 9); }},
    };
    for (const Fig &f : figs) {
        MemDc m(40, 40, 24);
        m.Fill(0);
        // Pen and brush share one colour, so any pixel that is not zero belongs to the figure,
        // whether outline or fill. The 2-pixel outline must not spill over the edge of the region.
        Selected pen(m.dc, CreatePen(PS_SOLID, 2, RGB(255, 0, 0)));
        Selected brush(m.dc, CreateSolidBrush(RGB(255, 0, 0)));
        f.draw(m.dc);
        HRGN r = f.rgn();
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 40; x++)
                EXPECT_EQ(m.Px(x, y) != 0, bool(PtInRegion(r, x, y))) << f.name << " " << x << "," << y;
        DeleteObject(r);
    }
    // A polygon without a pen is its polygon region, in either fill mode.
    for (int mode : {ALTERNATE, WINDING}) {
        MemDc m(40, 40, 32);
        m.Fill(0);
        SelectObject(m.dc, GetStockObject(NULL_PEN));
        Selected brush(m.dc, CreateSolidBrush(RGB(0, 0, 255)));
        // The DC and CreatePolygonRgn need the same mode, or the two would disagree in the middle
        // of the star.
        SetPolyFillMode(m.dc, mode);
        Polygon(m.dc, star, n);
        HRGN r = CreatePolygonRgn(star, n, mode);
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 40; x++)
                EXPECT_EQ(m.Px(x, y) != 0, bool(PtInRegion(r, x, y))) << mode << " " << x << "," << y;
        DeleteObject(r);
        SelectObject(m.dc, GetStockObject(BLACK_PEN));
    }
}

TEST(Shapes, PolygonFillModesDifferInTheStarsCentre) {
    // The vertices are listed so that the sides cross each other. From (20,22) a ray to the right
    // meets two sides, both running downwards: an even count, so ALTERNATE leaves the centre
    // empty, but a winding number of 2, so WINDING fills it.
    const POINT star[] = {{20, 2}, {32, 36}, {2, 14}, {38, 14}, {8, 36}};
    for (int mode : {ALTERNATE, WINDING}) {
        MemDc m(40, 40, 32);
        m.Fill(0x808080);
        SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
        SetPolyFillMode(m.dc, mode);
        ASSERT_TRUE(Polygon(m.dc, star, 5));
        EXPECT_EQ(m.Px(20, 22), mode == WINDING ? 0u : 0x808080u); // the pentagon in the middle
        // Here only one side lies to the right, so the tip is filled in both modes.
        EXPECT_EQ(m.Px(20, 8), 0u);                                // a point of the star
        EXPECT_EQ(m.Px(20, 2), 0u);                                // a vertex: pen
        EXPECT_EQ(m.Px(2, 30), 0x808080u);                         // outside
        SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
    }
}

TEST(Shapes, PolygonOutlineAndFillMeetWithoutGaps) {
    const POINT tri[] = {{1, 1}, {30, 4}, {12, 22}};
    const POINT star[] = {{20, 2}, {32, 36}, {2, 14}, {38, 14}, {8, 36}};
    struct Case {
        const POINT *pts;
        int n;
    } cases[] = {{tri, 3}, {star, 5}};
    for (auto c : cases)
        for (int mode : {ALTERNATE, WINDING}) {
            MemDc m(40, 40, 32);
            m.Fill(0x00808080);
            Selected brush(m.dc, CreateSolidBrush(RGB(255, 255, 255)));
            SetPolyFillMode(m.dc, mode);
            ASSERT_TRUE(Polygon(m.dc, c.pts, c.n));
            HRGN r = CreatePolygonRgn(c.pts, c.n, mode);
            for (int y = 0; y < 40; y++)
                for (int x = 0; x < 40; x++)
                    if (PtInRegion(r, x, y)) {
                        // The fill is white and the default pen black, so a pixel still at the
                        // grey background was reached by neither. Only pixels of the region are
                        // tested, as the outline may also paint some just outside it.
                        EXPECT_NE(m.Px(x, y), 0x00808080u) << mode << " " << x << "," << y;
                    }
            // Every vertex is on the outline.
            for (int i = 0; i < c.n; i++)
                EXPECT_EQ(m.Px(c.pts[i].x, c.pts[i].y), 0u);
            DeleteObject(r);
        }
}

// Golden pictures: a hash of the bitmap bytes per scene and depth. The key pixels of
// each figure are checked by hand in the tests above; these pin down the rest. To
// re-bless after a deliberate change of rasterisation, take the values the failure
// messages print.
struct Scene {
    const char *name;
    std::function<void(HDC)> draw;
    // One hash for each depth, since the same picture is stored as three or four bytes a pixel and
    // so gives different bytes.
    uint64_t hash24, hash32;
};

TEST(Shapes, ScenesMatchTheirGoldenHashes) {
    const POINT tri[] = {{1, 1}, {30, 4}, {12, 22}};
    const POINT twoPolys[] = {{2, 2}, {14, 2}, {8, 12}, {16, 6}, {30, 6}, {30, 20}, {16, 20}};
    // Splits twoPolys into its first three points and the following four. The counts must add up
    // to the seven points in the array.
    const INT counts[] = {3, 4};
    const Scene scenes[] = {
        {"rectangles",
         [](HDC dc) {
             Rectangle(dc, 1, 1, 31, 23);
             // Selected only after the first Rectangle, so that one is drawn with the default pen
             // and brush. Moving this line up would change the hashes.
             Selected p(dc, CreatePen(PS_SOLID, 3, RGB(200, 0, 0)));
             Selected b(dc, CreateSolidBrush(RGB(0, 0, 200)));
             Rectangle(dc, 5, 5, 20, 15);
         },
         0x0ba367c244e2fddbull, 0xa6ea62f1b52187b3ull},
        {"ellipses",
         [](HDC dc) {
             Ellipse(dc, 0, 0, 32, 24);
             Selected p(dc, CreatePen(PS_SOLID, 2, RGB(0, 128, 0)));
             Ellipse(dc, 6, 5, 13, 18);
             // Just three rows high under a 2-pixel pen, so the upper and lower outlines run into
             // each other and leave no room for a fill.
             Ellipse(dc, 15, 9, 30, 12);
         },
         0x909748ff48f6831aull, 0x139e3fa1028482feull},
        {"round rects",
         [](HDC dc) {
             RoundRect(dc, 1, 1, 31, 23, 10, 8);
             Selected b(dc, CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 255)));
             // The corner ellipse of 30 x 30 is larger than the 24 x 16 box, which exercises
             // corners that do not fit.
             RoundRect(dc, 4, 4, 28, 20, 30, 30);
         },
         0xf01f61768a997133ull, 0xc1ebf600aace3183ull},
        {"polygons",
         [&](HDC dc) {
             Polygon(dc, tri, 3);
             Selected p(dc, CreatePen(PS_DOT, 1, RGB(255, 0, 255)));
             Selected b(dc, CreateHatchBrush(HS_CROSS, RGB(0, 255, 0)));
             SetPolyFillMode(dc, WINDING);
             PolyPolygon(dc, twoPolys, counts, 2);
         },
         0x0c0fe12cfe736368ull, 0x66eefef3cd7f1e96ull},
    };
    for (const Scene &s : scenes)
        for (int bpp : {24, 32}) {
            // A new bitmap and DC for every scene and depth keep settings such as the polygon fill
            // mode from reaching the next one. The size and the background colour are part of what
            // is hashed.
            MemDc m(32, 24, bpp);
            m.Fill(0x00406080);
            s.draw(m.dc);
            uint64_t want = bpp == 24 ? s.hash24 : s.hash32;
            EXPECT_EQ(m.Hash(), want) << s.name << " bpp " << bpp << ": 0x" << std::hex << m.Hash();
        }
}

// --- Brushes and rectangle fills -------------------------------------------------------

TEST(Brushes, HatchBrushesFollowTheBrushOriginAndBackground) {
    MemDc m(16, 16, 32);
    m.Fill(0);
    HBRUSH h = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
    SetBkColor(m.dc, RGB(0, 0, 255));
    RECT all{0, 0, 16, 16};
    FillRect(m.dc, &all, h);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            EXPECT_EQ(m.Px(x, y), (x % 8 == 7 || y % 8 == 7) ? 0x00FF0000u : 0x000000FFu) << x << "," << y;
    // Moving the origin to (2,3) shifts the hatch lines from column 7 to 9 and from row 7 to 10.
    // With a period of 8 they show up in column 1 and row 2, which the next checks probe.
    SetBrushOrgEx(m.dc, 2, 3, nullptr);
    FillRect(m.dc, &all, h);
    EXPECT_EQ(m.Px(1, 0), 0x00FF0000u);
    EXPECT_EQ(m.Px(0, 2), 0x00FF0000u);
    EXPECT_EQ(m.Px(0, 0), 0x000000FFu);
    // Shapes on a transparent background leave the hatch's background alone.
    m.Fill(0);
    SetBrushOrgEx(m.dc, 0, 0, nullptr);
    SetBkMode(m.dc, TRANSPARENT);
    Selected pen(m.dc, GetStockObject(NULL_PEN));
    Selected b(m.dc, h);
    // Without a pen the last column and row are dropped, so 17 is needed to cover all 16 pixels
    // each way.
    Rectangle(m.dc, 0, 0, 17, 17);
    EXPECT_EQ(m.Px(7, 0), 0x00FF0000u);
    EXPECT_EQ(m.Px(0, 0), 0u);
}

TEST(Brushes, PatternBrushKeepsItsOwnCopyOfTheBitmap) {
    for (int bpp : {24, 32}) {
        // 2 x 2 pattern: A B / C D
        const uint32_t px[4] = {0x0000000A, 0x0000000B, 0x0000000C, 0x0000000D};
        std::vector<uint8_t> bytes;
        if (bpp == 32) {
            bytes.assign(reinterpret_cast<const uint8_t *>(px), reinterpret_cast<const uint8_t *>(px) + 16);
        } else {
            // Two pixels of three bytes make a row of 6 bytes. CreateBitmap expects rows of an
            // even length, so no padding is needed; a pattern of odd width would need a spare byte
            // per row.
            bytes = {0x0A, 0, 0, 0x0B, 0, 0, 0x0C, 0, 0, 0x0D, 0, 0};
        }
        HBITMAP pat = CreateBitmap(2, 2, 1, UINT(bpp), bytes.data());
        HBRUSH b = CreatePatternBrush(pat);
        ASSERT_NE(b, 0u);
        // The bitmap goes before the brush is first used, so the fills below can succeed only if
        // the brush does not depend on it.
        EXPECT_TRUE(DeleteObject(pat));
        // The target has 32 bits in both rounds, so the 24-bit pattern also has to be converted. A
        // size of 5 x 3 cuts the 2 x 2 tile on the right and at the bottom.
        MemDc m(5, 3, 32);
        m.Fill(0);
        SetROP2(m.dc, R2_XORPEN); // FillRect does not mix
        RECT rc{0, 0, 5, 3};
        EXPECT_NE(FillRect(m.dc, &rc, b), 0);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++)
                EXPECT_EQ(m.Px(x, y), px[(y % 2) * 2 + x % 2]) << bpp << " " << x << "," << y;
        // PATINVERT with the selected pattern brush.
        Selected sel(m.dc, b);
        // XORing the same pattern onto itself gives zero everywhere, provided that PatBlt aligns
        // the tile exactly as FillRect did.
        PatBlt(m.dc, 0, 0, 5, 3, PATINVERT);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++)
                EXPECT_EQ(m.Px(x, y), 0u);
    }
}

TEST(Brushes, FrameRectAndInvertRect) {
    MemDc m(8, 6, 24);
    m.Fill(0x102030);
    RECT rc{1, 1, 7, 5};
    EXPECT_NE(FrameRect(m.dc, &rc, GetStockObject(WHITE_BRUSH)), 0);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++) {
            bool in = x >= 1 && x < 7 && y >= 1 && y < 5;
            // The frame is one pixel thick and lies inside the rectangle, and unlike Rectangle it
            // leaves the interior alone.
            bool edge = in && (x == 1 || x == 6 || y == 1 || y == 4);
            EXPECT_EQ(m.Px(x, y), edge ? 0xFFFFFFu : 0x102030u) << x << "," << y;
        }
    RECT inv{0, 0, 2, 2};
    EXPECT_TRUE(InvertRect(m.dc, &inv));
    // The inverted square covers background and one frame pixel: 0x102030 turns into 0xEFDFCF, the
    // white corner at (1,1) turns black, and (2,2) lies beyond the exclusive edge.
    EXPECT_EQ(m.Px(0, 0), 0xEFDFCFu);
    EXPECT_EQ(m.Px(1, 1), 0x000000u);
    EXPECT_EQ(m.Px(2, 2), 0x102030u);
    EXPECT_TRUE(InvertRect(m.dc, &inv));
    EXPECT_EQ(m.Px(0, 0), 0x102030u);
}

} // namespace
