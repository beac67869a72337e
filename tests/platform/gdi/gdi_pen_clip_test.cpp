// 1-pixel pen strokes under a one-rectangle clip are painted from their runs directly;
// under any other clip through regions. Both must give the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/platform/gdi/gdi_test_util.h"

namespace {

constexpr int kW = 40, kH = 30;
// Right and bottom are exclusive, so the clip leaves a margin of 3 columns on the left, 2 rows on
// top, 5 columns on the right and 4 rows below inside the 40 x 30 bitmap. Pixel (0, 0) lies
// outside it, which the test relies on.
constexpr RECT kClip{3, 2, 35, 26};

struct Stroke {
    const char *name;
    // Runs with pen, mix mode and background already set by DrawAll. It may run twice on one DC,
    // so it must set its own start position and put back whatever it selects.
    std::function<void(HDC)> draw;
};

const Stroke kStrokes[] = {
    {"self-crossing polyline",
     [](HDC dc) {
         const POINT star[] = {{6, 24}, {18, 3}, {30, 24}, {4, 10}, {33, 10}, {6, 24}};
         Polyline(dc, star, 6);
     }},
    {"polyline back over itself",
     [](HDC dc) {
         // The second segment retraces part of the first. Under R2_XORPEN a pixel painted twice
         // cancels out, so overlap handled differently by the two routes would show up in the
         // comparison.
         const POINT pts[] = {{5, 5}, {30, 5}, {12, 5}, {12, 20}, {12, 8}, {28, 18}, {5, 5}};
         Polyline(dc, pts, 7);
     }},
    {"lines leaving the clip",
     [](HDC dc) {
         MoveToEx(dc, -6, 4, nullptr);
         LineTo(dc, 45, 21);
         LineTo(dc, 20, -8);
         LineTo(dc, 1, 40);
         const POINT more[] = {{36, 1}, {2, 27}, {39, 27}};
         PolylineTo(dc, more, 3);
     }},
    {"frames with a null brush",
     [](HDC dc) {
         HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
         Rectangle(dc, 5, 4, 22, 17);
         Rectangle(dc, 14, 9, 31, 25);  // overlaps the first
         Rectangle(dc, -3, 20, 50, 40); // mostly outside
         // With the right edge exclusive, left and right sides both fall on column 30.
         Rectangle(dc, 30, 3, 31, 12);  // one pixel wide
         Rectangle(dc, 8, 21, 9, 22);   // one pixel
         SelectObject(dc, old);
     }},
    {"filled rectangle", [](HDC dc) { Rectangle(dc, 7, 6, 26, 19); }},
};

void DrawAll(HDC dc, const Stroke &s, int style, int rop2, int bkMode) {
    Selected pen(dc, CreatePen(style, 1, RGB(40, 200, 90)));
    SetROP2(dc, rop2);
    SetBkMode(dc, bkMode);
    SetBkColor(dc, RGB(250, 10, 120));
    s.draw(dc);
}

// Runs 180 combinations: 2 depths, 5 strokes, 3 pen styles, 3 mix modes and 2 background modes.
TEST(PenClip, ThinStrokesUnderOneRectangleMatchTheRegionPath) {
    for (int bpp : {24, 32})
        for (const Stroke &s : kStrokes)
            for (int style : {PS_SOLID, PS_DOT, PS_DASHDOTDOT})
                for (int rop2 : {R2_XORPEN, R2_COPYPEN, R2_NOT})
                    for (int bk : {OPAQUE, TRANSPARENT}) {
                        ::testing::Message where;
                        where << s.name << " bpp " << bpp << " style " << style << " rop2 " << rop2 << " bk "
                              << bk;
                        MemDc plain(kW, kH, bpp), split(kW, kH, bpp);
                        // Both bitmaps get the same pattern, so one snapshot serves as the
                        // starting picture for either.
                        plain.FillIndexed(7);
                        split.FillIndexed(7);
                        const std::vector<uint8_t> before = plain.Bytes();

                        HRGN one = CreateRectRgn(kClip.left, kClip.top, kClip.right, kClip.bottom);
                        ASSERT_EQ(SelectClipRgn(plain.dc, one), SIMPLEREGION);
                        // The same rectangle and one more pixel in the corner, which
                        // the comparison puts back afterwards.
                        HRGN two = CreateRectRgn(kClip.left, kClip.top, kClip.right, kClip.bottom);
                        HRGN corner = CreateRectRgn(0, 0, 1, 1);
                        CombineRgn(two, two, corner, RGN_OR);
                        // The corner pixel does not touch kClip, so the union cannot collapse into
                        // one rectangle. This assertion and the SIMPLEREGION one ensure that the
                        // two DCs really take different routes.
                        ASSERT_EQ(SelectClipRgn(split.dc, two), COMPLEXREGION);
                        // SelectClipRgn works on a copy, so the regions can go before drawing
                        // starts.
                        DeleteObject(one);
                        DeleteObject(two);
                        DeleteObject(corner);

                        DrawAll(plain.dc, s, style, rop2, bk);
                        DrawAll(split.dc, s, style, rop2, bk);
                        std::vector<uint8_t> got = split.Bytes();
                        // bpp / 8 is 3 or 4 bytes, exactly pixel (0, 0) at the start of the
                        // buffer.
                        std::copy_n(before.begin(), bpp / 8, got.begin());
                        const std::vector<uint8_t> fast = plain.Bytes();
                        // Without this, two DCs that drew nothing would pass as equal.
                        EXPECT_NE(fast, before) << where;
                        EXPECT_EQ(fast, got) << where;

                        // R2_XORPEN and R2_NOT undo themselves when repeated; R2_COPYPEN
                        // overwrites the old pixel, so it has no way back.
                        if (rop2 != R2_COPYPEN) {
                            // Every pixel was mixed once: a second pass restores the picture.
                            DrawAll(plain.dc, s, style, rop2, bk);
                            EXPECT_EQ(plain.Bytes(), before) << where;
                        }
                    }
}

} // namespace
