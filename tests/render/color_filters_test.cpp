// Colour conversions and the coverage and picture filters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "render/color_filters.h"

namespace {

// One colour in both notations: r, g, b, s and v run from 0 to 1 and h is in degrees. The tables
// for both directions share this layout.
struct HsvCase {
    double r, g, b;
    double h, s, v;
};

TEST(ColorFilters, RgbToHsvGivesKnownHues) {
    // Worked by hand for (1, 0, 0.5): red is the largest and the spread is 1, so the hue is 60 x
    // (0 - 0.5) = -30, which is expected wrapped to 330. Greys and black have no hue and the table
    // wants 0 for it; black also wants saturation 0, although its largest component is 0.
    const HsvCase cases[] = {
        {1, 0, 0, 0, 1, 1},         {0, 1, 0, 120, 1, 1}, {0, 0, 1, 240, 1, 1}, {1, 0, 0.5, 330, 1, 1},
        {0.5, 0.5, 0.5, 0, 0, 0.5}, {0, 0, 0, 0, 0, 0},   {1, 1, 0, 60, 1, 1},  {0, 0.5, 1, 210, 1, 1},
    };
    for (const HsvCase &c : cases) {
        // No expected value is -1, so an output that the function leaves unwritten is noticed.
        double h = -1, s = -1, v = -1;
        RgbToHsv(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_DOUBLE_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_DOUBLE_EQ(s, c.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_DOUBLE_EQ(v, c.v) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(ColorFilters, HsvToRgbGivesKnownColours) {
    const HsvCase cases[] = {
        {1, 0, 0, 0, 1, 1},           {0, 1, 0, 120, 1, 1},
        {1, 0, 1, 300, 1, 1},         {0.25, 0.25, 0.25, 77, 0, 0.25}, // grey whatever the hue
        {0.5, 0.5, 0.5, 300, 0, 0.5},
    };
    for (const HsvCase &c : cases) {
        double r = -1, g = -1, b = -1;
        HsvToRgb(c.h, c.s, c.v, &r, &g, &b);
        EXPECT_DOUBLE_EQ(r, c.r) << c.h;
        EXPECT_DOUBLE_EQ(g, c.g) << c.h;
        EXPECT_DOUBLE_EQ(b, c.b) << c.h;
    }
}

// 359 lies 59/60 of the way through the sector from 300 to 360, so blue has fallen to 1 - 59/60 =
// 0.0167: still above 0, but well under 0.05.
TEST(ColorFilters, HueJustBelow360LiesInTheLastSector) {
    double r, g, b;
    HsvToRgb(359, 1, 1, &r, &g, &b);
    EXPECT_DOUBLE_EQ(r, 1);
    EXPECT_DOUBLE_EQ(g, 0);
    EXPECT_GT(b, 0);
    EXPECT_LT(b, 0.05);
}

TEST(ColorFilters, HsvRoundTripOverAColourGrid) {
    // Components on the 0..255 scale; steps of 51 keep most quotients exact.
    for (int r = 0; r <= 255; r += 51)
        for (int g = 0; g <= 255; g += 51)
            for (int b = 0; b <= 255; b += 51) {
                double h, s, v, r2, g2, b2;
                // The inputs are not divided by 255 first, so v comes back on the 0..255 scale and
                // HsvToRgb returns its components on that scale too.
                RgbToHsv(r, g, b, &h, &s, &v);
                ASSERT_GE(h, 0);
                // 360 is excluded, since red would otherwise have two hues, 0 and 360.
                ASSERT_LT(h, 360);
                HsvToRgb(h, s, v, &r2, &g2, &b2);
                // The doubles may miss the integer by a rounding error. A result such as
                // 101.9999999999 passes here but truncates to 101, which is why the integer checks
                // below allow a difference of one.
                EXPECT_NEAR(r2, r, 1e-9) << r << "," << g << "," << b;
                EXPECT_NEAR(g2, g, 1e-9) << r << "," << g << "," << b;
                EXPECT_NEAR(b2, b, 1e-9) << r << "," << g << "," << b;
                // Truncated back to 8 bits the round trip is off by at most one.
                EXPECT_LE(std::abs(static_cast<int>(r2) - r), 1);
                EXPECT_LE(std::abs(static_cast<int>(g2) - g), 1);
                EXPECT_LE(std::abs(static_cast<int>(b2) - b), 1);
            }
}

TEST(ColorFilters, BevelShadeFallsTowardsTheEdgeOfABlock) {
    // A 5 x 5 block inside a 7 x 7 buffer; radius 1.
    const int n = 7;
    // 77 marks pixels that were not written: the expected table still holds it wherever the
    // coverage is 0.
    std::vector<int32_t> cov(n * n, 0), shade(n * n, 77);
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 5; ++x)
            cov[y * n + x] = 255;
    BuildBevelShade(cov.data(), n, n, 1, shade.data());
    // Each covered pixel gets the average of the 3 x 3 square around it. A corner of the block has
    // 4 covered pixels of 9, 4 x 255 / 9 = 113; an edge has 6, giving 170; further in all 9 count,
    // giving 255.
    const int32_t expected[7][7] = {
        {77, 77, 77, 77, 77, 77, 77},      {77, 113, 170, 170, 170, 113, 77},
        {77, 170, 255, 255, 255, 170, 77}, {77, 170, 255, 255, 255, 170, 77},
        {77, 170, 255, 255, 255, 170, 77}, {77, 113, 170, 170, 170, 113, 77},
        {77, 77, 77, 77, 77, 77, 77},
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            EXPECT_EQ(shade[y * n + x], expected[y][x]) << x << "," << y;
}

TEST(ColorFilters, BevelShadeScalesByTheCoverage) {
    // One pixel of 128 alone, radius 1: average 128 / 9 = 14, then 128 / 255 * 14 = 7.02.
    int32_t cov[9] = {0, 0, 0, 0, 128, 0, 0, 0, 0};
    int32_t shade[9] = {};
    BuildBevelShade(cov, 3, 3, 1, shade);
    EXPECT_EQ(shade[4], 7);
    // The corner has coverage 0, so it stays 0 although the lit centre lies within its radius.
    EXPECT_EQ(shade[0], 0);
}

struct FilterCase {
    const char *name;
    void (*filter)(int32_t *, int32_t, int32_t);
    int w, h;
    std::vector<int32_t> in, out;
};

// The results depend on the visiting order. In the row {0, 255, 0} the first pixel takes 15 from
// the 255 on its right; the middle one then becomes 0, so the last pixel finds 0 beside it and
// ends at 0.
TEST(ColorFilters, CoverageFiltersWorkInPlaceInRasterOrder) {
    const FilterCase cases[] = {
        {"narrow all zero", SmoothCoverageNarrow, 3, 2, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"narrow lone pixel", SmoothCoverageNarrow, 1, 1, {255}, {0}},
        // Reading only original values would give 15, 0, 15.
        {"narrow row", SmoothCoverageNarrow, 3, 1, {0, 255, 0}, {15, 0, 0}},
        {"narrow 3x3 centre",
         SmoothCoverageNarrow,
         3,
         3,
         {0, 0, 0, 0, 255, 0, 0, 0, 0},
         {0, 15, 0, 15, 1, 0, 1, 0, 1}},
        {"wide all zero", SmoothCoverageWide, 2, 2, {0, 0, 0, 0}, {0, 0, 0, 0}},
        // The pixel's own taps above it were smoothed first (7, 7, 8 x 8 -> 78 / 32).
        {"wide lone pixel", SmoothCoverageWide, 1, 1, {255}, {2}},
    };
    for (const FilterCase &c : cases) {
        // The filter overwrites its buffer, so it gets a copy of the constant table entry.
        std::vector<int32_t> buf = c.in;
        c.filter(buf.data(), c.w, c.h);
        EXPECT_EQ(buf, c.out) << c.name;
    }
}

TEST(ColorFilters, SmoothPictureKeepsTheBorderAndUsesSmoothedNeighbours) {
    for (int bpp : {3, 4}) {
        // 3 x 3: only the centre changes.
        std::vector<uint8_t> p(9 * bpp);
        // The largest value is 35 x 7 = 245 at four bytes a pixel, so the cast never wraps and
        // every byte is different.
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = static_cast<uint8_t>(i * 7);
        std::vector<uint8_t> before = p;
        SmoothPictureBytes(p.data(), 3, 3, bpp);
        for (int px = 0; px < 9; ++px)
            for (int k = 0; k < bpp; ++k) {
                int want = before[px * bpp + k];
                if (px == 4)
                    want = (before[1 * bpp + k] + before[3 * bpp + k] + before[5 * bpp + k] +
                            before[7 * bpp + k]) /
                           4;
                EXPECT_EQ(p[px * bpp + k], want) << bpp << " px " << px << " byte " << k;
            }

        // 2 pixels wide: unchanged.
        std::vector<uint8_t> narrow(2 * 4 * bpp, 90);
        // Averaging would leave an even buffer of 90 as it was, so one byte has to differ.
        narrow[bpp] = 10;
        std::vector<uint8_t> narrowBefore = narrow;
        SmoothPictureBytes(narrow.data(), 2, 4, bpp);
        EXPECT_EQ(narrow, narrowBefore);

        // 4 x 3, one grey 100 at (0, 1): (1, 1) becomes 25, then (2, 1) sees it: 6.
        std::vector<uint8_t> q(12 * bpp, 0);
        for (int k = 0; k < bpp; ++k)
            q[4 * bpp + k] = 100;
        SmoothPictureBytes(q.data(), 4, 3, bpp);
        for (int k = 0; k < bpp; ++k) {
            EXPECT_EQ(q[5 * bpp + k], 25);
            EXPECT_EQ(q[6 * bpp + k], 6);
        }
    }
}

} // namespace
