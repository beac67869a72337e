// Gradient geometry of the coverage fill: colours at chosen points of each kind in both pixel
// families, worked out by hand from each kind's coordinate and the stop interpolation.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "render/coverage_gradient.h"

namespace {

using Member = void (*)(COVERAGE_FILL_ARGS);

// Paints small black canvases through the 32-bit and 24-bit fill of a gradient kind and compares
// chosen pixels with exact colours. Gradient builds the fill record, Canvas owns the pixels and
// the coverage, and CheckPoints runs one geometry through both families against the same expected
// points. Stop positions run from 0 to 3600, and colours carry red in the low byte while pixels
// are stored blue first. Expected channels are cut to whole numbers, not rounded, so half of 255
// reads 127.
constexpr uint32_t kRed = 0x000000FF, kGreen = 0x0000FF00, kBlue = 0x00FF0000;

// A fully covered w x h buffer on a black destination of the same size (24-bit rows padded).
struct Canvas {
    // Selects the pixel family: it decides the stride, the bytes per pixel and which of the two
    // members Run calls.
    bool wide;
    int w, h, stride;
    std::vector<uint8_t> bytes;
    std::vector<int32_t> cov;
    // 24-bit rows are padded to an even number of pixels, so a width of 7 gives 8 x 3 = 24 bytes a
    // row, of which 21 hold pixels. Coverage has no padding: its index is y * width + x.
    Canvas(bool wide32, int width, int height, int32_t coverage = 255)
        : wide(wide32), w(width), h(height), stride(wide32 ? width * 4 : ((width + 1) & ~1) * 3),
          bytes(size_t(stride) * height, 0), cov(size_t(width) * height, coverage) {}
    // The record is passed on by reference and not copied, because the linear fill writes the
    // normalised angle back into it.
    void Run(Member m32, Member m24, ColorFillRecord &fill, int gradientHeight, int rowOffset) {
        (wide ? m32 : m24)(w, h, bytes.data(), w, h, cov.data(), 0, 0, gradientHeight, rowOffset, &fill, -1,
                           nullptr);
    }
    // Red, green, blue as painted.
    std::array<int, 3> Rgb(int x, int y) const {
        const uint8_t *p = bytes.data() + y * stride + x * (wide ? 4 : 3);
        return {p[2], p[1], p[0]};
    }
    // Valid on a wide canvas alone, since it steps four bytes a pixel whatever the canvas holds.
    int Fourth(int x, int y) const { return bytes[size_t(y) * stride + x * 4 + 3]; }
};

// Stops are stored in the order given, and the zeroed record leaves their transparency at 0, which
// paints opaque. Tests that need a centre or a transparency set it on the returned record.
ColorFillRecord Gradient(uint16_t kind, std::initializer_list<std::pair<int16_t, uint32_t>> stops,
                         int16_t angle = 0) {
    ColorFillRecord fill{};
    fill.kind = kind;
    fill.rotation = angle;
    int n = 0;
    for (const auto &s : stops) {
        fill.stops[n].position = s.first;
        fill.stops[n].color = s.second;
        ++n;
    }
    fill.stopCount = static_cast<int16_t>(n);
    return fill;
}

struct Point {
    int x, y;
    std::array<int, 3> rgb;
};

struct GeometryCase {
    const char *name;
    ColorFillRecord fill;
    int w, h, gradientHeight, rowOffset;
    std::vector<Point> points;
};

// Both families must give identical colours, so one list of points serves the two runs.
void CheckPoints(Member m32, Member m24, const GeometryCase &k) {
    for (bool wide : {true, false}) {
        SCOPED_TRACE(testing::Message() << k.name << " wide " << wide);
        Canvas c(wide, k.w, k.h);
        // A fresh copy for each run keeps a value written back by the first fill from reaching the
        // second, and leaves the case itself constant.
        ColorFillRecord fill = k.fill;
        c.Run(m32, m24, fill, k.gradientHeight, k.rowOffset);
        for (const Point &p : k.points)
            EXPECT_EQ(c.Rgb(p.x, p.y), p.rgb) << "at " << p.x << "," << p.y;
    }
}

TEST(CoverageGradient, LinearAngleIsNormalisedIntoTheRecord) {
    // Whole turns are added or removed until the angle lies in 0 to 359: -90 becomes 270, 450
    // becomes 90, and both 720 and -360 become 0.
    const std::pair<int16_t, int16_t> cases[] = {{-90, 270}, {450, 90},  {720, 0},
                                                 {-360, 0},  {359, 359}, {0, 0}};
    for (const auto &k : cases) {
        ColorFillRecord fill = Gradient(1, {{0, kRed}, {3600, kBlue}}, k.first);
        Canvas c(true, 2, 2);
        c.Run(FillCoverageLinear32, FillCoverageLinear24, fill, 2, 0);
        EXPECT_EQ(fill.rotation, k.second) << "from " << k.first;
        Canvas d(false, 3, 2);
        // The first run has already normalised the record, so the raw angle goes back in;
        // otherwise the 24-bit member would be given nothing to normalise.
        fill.rotation = k.first;
        d.Run(FillCoverageLinear32, FillCoverageLinear24, fill, 2, 0);
        EXPECT_EQ(fill.rotation, k.second) << "from " << k.first;
    }
}

// At 0 degrees the position is (row + offset) / frame height. With offset 4, row 0 gives 4/10, so
// red is 153 and blue 102; row 9 gives 13/10 and stays at the last stop. At 180 degrees it is
// counted from the bottom: row 9 gives 1/10, red 229.
TEST(CoverageGradient, LinearVerticalFollowsTheFrameOneColourPerRow) {
    const ColorFillRecord down = Gradient(1, {{0, kRed}, {3600, kBlue}}, 0);
    const ColorFillRecord up = Gradient(1, {{0, kRed}, {3600, kBlue}}, 180);
    const GeometryCase cases[] = {
        {"0 deg", down, 3, 10, 10, 0, {{0, 0, {255, 0, 0}}, {2, 5, {127, 0, 127}}, {1, 9, {25, 0, 229}}}},
        // The frame starts 4 rows above the buffer: the next character of the cell goes on.
        {"0 deg offset",
         down,
         3,
         10,
         10,
         4,
         {{0, 0, {153, 0, 102}}, {2, 5, {25, 0, 229}}, {1, 9, {0, 0, 255}}}},
        {"180 deg", up, 3, 10, 10, 0, {{0, 0, {0, 0, 255}}, {2, 9, {229, 0, 25}}}},
    };
    for (const GeometryCase &k : cases)
        CheckPoints(FillCoverageLinear32, FillCoverageLinear24, k);
}

// The frame of 50 rows and the offset of 7 would shift the colours if they entered the sum. At 90
// degrees column 9 of 10 gives (10 - 9) / 10, red 229. The odd width divides by 5 and not by the
// padded 6: column 4 gives 0.8, blue 204. Red is expected at 50 although 255 x 0.2 is 51, so this
// point also pins the order of the floating-point steps.
TEST(CoverageGradient, LinearHorizontalSpansTheBufferWidth) {
    const GeometryCase cases[] = {
        // Stop 0 at the right edge at 90 degrees, at the left at 270; the frame is not used.
        {"90 deg",
         Gradient(1, {{0, kRed}, {3600, kBlue}}, 90),
         10,
         3,
         50,
         7,
         {{0, 0, {0, 0, 255}}, {9, 2, {229, 0, 25}}, {5, 1, {127, 0, 127}}}},
        {"270 deg",
         Gradient(1, {{0, kRed}, {3600, kBlue}}, 270),
         10,
         3,
         50,
         7,
         {{0, 0, {255, 0, 0}}, {9, 2, {25, 0, 229}}, {5, 1, {127, 0, 127}}}},
        {"270 deg odd width",
         Gradient(1, {{0, kRed}, {3600, kBlue}}, 270),
         5,
         1,
         1,
         0,
         {{0, 0, {255, 0, 0}}, {4, 0, {50, 0, 204}}}},
    };
    for (const GeometryCase &k : cases)
        CheckPoints(FillCoverageLinear32, FillCoverageLinear24, k);
}

// The position is the distance from the starting corner projected on the gradient's direction,
// divided by the projection of the whole frame. At 45 degrees pixel (7, 0) lies one column and two
// frame rows from the upper right corner: (1 + 2) / (8 + 10) = 1/6, blue 42. At 30 degrees columns
// weigh 0.5 and rows 0.866, so the same pixel gives 2.232 / 12.66 = 0.176, blue 44.
TEST(CoverageGradient, LinearObliqueStartsAtTheQuadrantsCorner) {
    // 8 x 6 buffer in a frame 10 rows high starting 2 rows above it.
    const std::pair<int16_t, std::vector<Point>> cases[] = {
        {45, {{7, 0, {212, 0, 42}}, {0, 5, {42, 0, 212}}, {3, 2, {127, 0, 127}}}},
        {135, {{7, 5, {212, 0, 42}}, {0, 0, {42, 0, 212}}}},
        {225, {{0, 5, {212, 0, 42}}, {7, 0, {42, 0, 212}}}},
        {315, {{0, 0, {212, 0, 42}}, {7, 5, {42, 0, 212}}}},
        {30, {{7, 0, {210, 0, 44}}, {2, 4, {89, 0, 165}}}},
    };
    for (const auto &k : cases) {
        GeometryCase g{"oblique", Gradient(1, {{0, kRed}, {3600, kBlue}}, k.first), 8, 6, 10, 2, k.second};
        // The cases share one name, so the angle is added to tell them apart in a failure.
        SCOPED_TRACE(k.first);
        CheckPoints(FillCoverageLinear32, FillCoverageLinear24, g);
    }
}

// A step right shortens the distance from the right edge by one column and a step down adds one
// row, which cancel out at 45 degrees. The 12 x 9 canvas is not square, so an angle stretched to
// the buffer's proportions would fail here.
TEST(CoverageGradient, LinearAt45IsConstantAlongTheFallingDiagonal) {
    ColorFillRecord fill = Gradient(1, {{0, kRed}, {3600, kBlue}}, 45);
    Canvas c(true, 12, 9);
    c.Run(FillCoverageLinear32, FillCoverageLinear24, fill, 9, 0);
    for (int y = 0; y + 1 < 9; ++y)
        for (int x = 0; x + 1 < 12; ++x) {
            const auto a = c.Rgb(x, y), b = c.Rgb(x + 1, y + 1);
            // Equal up to the last bit of the projection.
            EXPECT_NEAR(a[0], b[0], 1) << x << "," << y;
            EXPECT_NEAR(a[2], b[2], 1) << x << "," << y;
        }
}

// The radius reaches from the centre to the farthest corner of the buffer. For the centred case it
// is sqrt(200), so (10, 0) gives 10 / 14.14 = 0.707 and blue 180. For the offset case that corner
// is (10, 8), giving 8 x 8 + 5 x 5 = 89; the frame decides the centre but not the radius. There
// (5, 3) gives 3 / 9.43 = 0.318, which is 0.636 of the way from red to green.
TEST(CoverageGradient, CircularRingsAroundTheCentre) {
    ColorFillRecord centred = Gradient(2, {{0, kRed}, {3600, kBlue}});
    centred.centerX = 50;
    centred.centerY = 50;
    // Centre 20% across, 50% down a 12-row frame that starts 3 rows above: (2, 3), R = sqrt(89).
    ColorFillRecord offset = Gradient(2, {{0, kRed}, {1800, kGreen}, {3600, kBlue}});
    offset.centerX = 20;
    offset.centerY = 50;
    const GeometryCase cases[] = {
        {"centred",
         centred,
         20,
         20,
         20,
         0,
         {{0, 0, {0, 0, 255}},
          {10, 10, {255, 0, 0}},
          {10, 0, {74, 0, 180}},
          {19, 19, {25, 0, 229}},
          {13, 14, {164, 0, 90}}}},
        {"offset",
         offset,
         10,
         8,
         12,
         3,
         {{2, 3, {255, 0, 0}}, {9, 7, {0, 74, 180}}, {9, 0, {0, 98, 156}}, {5, 3, {92, 162, 0}}}},
    };
    for (const GeometryCase &k : cases)
        CheckPoints(FillCoverageCircular32, FillCoverageCircular24, k);
}

// The position counts from the middle, so a pixel at depth d has d / half of the first colour.
// With half 4 the deepest ring is 3, and the middle pixels reach red 191, never the full 255. An
// odd side rounds half up: height 5 gives 3, so depth 1 is a third red, 85.
TEST(CoverageGradient, RectRingsRunFromTheEdgesToTheMiddle) {
    // 8 x 8: half 4; red at the middle, blue at the edge, interpolated over depths 0..3.
    GeometryCase k{"rect",
                   Gradient(3, {{0, kRed}, {3600, kBlue}}),
                   8,
                   8,
                   0,
                   0,
                   {{0, 3, {0, 0, 255}},
                    {1, 3, {63, 0, 191}},
                    {2, 5, {127, 0, 127}},
                    {3, 3, {191, 0, 63}},
                    {4, 4, {191, 0, 63}},
                    {7, 7, {0, 0, 255}}}};
    CheckPoints(FillCoverageRect32, FillCoverageRect24, k);
    // 9 x 5 (odd, wider than high): half 3 from the height.
    GeometryCase odd{"rect odd",
                     Gradient(3, {{0, kRed}, {3600, kBlue}}),
                     9,
                     5,
                     0,
                     0,
                     {{4, 0, {0, 0, 255}}, {4, 1, {85, 0, 170}}, {4, 2, {170, 0, 85}}, {8, 2, {0, 0, 255}}}};
    CheckPoints(FillCoverageRect32, FillCoverageRect24, odd);
}

// Each ring is drawn as four lines that share their corner pixels, so a corner is composed twice
// and the one-pixel ring in the middle of a 5 x 5 buffer four times. With weight 127/255 white
// goes 127, 190, 222, 238.
TEST(CoverageGradient, RectComposesEachLineSoCornersAndTheMiddleBlendRepeatedly) {
    // One stop, half clear (t 128), white over black: composed once 127, twice 190, four times 238.
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide);
        ColorFillRecord fill = Gradient(3, {{1800, 0x00FFFFFF}});
        fill.stops[0].transparency = 128;
        Canvas c(wide, 5, 5);
        c.Run(FillCoverageRect32, FillCoverageRect24, fill, 0, 0);
        const Point points[] = {{2, 2, {238, 238, 238}}, {1, 1, {190, 190, 190}}, {0, 0, {190, 190, 190}},
                                {1, 0, {127, 127, 127}}, {2, 1, {127, 127, 127}}, {4, 4, {190, 190, 190}}};
        for (const Point &p : points)
            EXPECT_EQ(c.Rgb(p.x, p.y), p.rgb) << p.x << "," << p.y;
        if (wide) {
            // The fourth byte is composed towards the transparency, 128, with the same weight: 63,
            // 95, 111, 119 after four passes.
            EXPECT_EQ(c.Fourth(2, 2), 119);
            EXPECT_EQ(c.Fourth(1, 0), 63);
        }
    }
    // Opaque: every pixel takes the colour whatever the repeats.
    ColorFillRecord fill = Gradient(3, {{900, 0x00123456}});
    Canvas c(false, 7, 4);
    c.Run(FillCoverageRect32, FillCoverageRect24, fill, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(c.Rgb(x, y), (std::array<int, 3>{0x56, 0x34, 0x12})) << x << "," << y;
}

// The position is the distance to the centre line divided by half the shorter side: (5, 10) lies 5
// from the line's end at (10, 10), so 5/10 gives 127. Past the last stop the colour fades to clear
// at the rim. With that stop at half the radius, distance 7 gives (7 - 5) / 5 = 0.4, leaving red
// 255 x 0.6 = 153.
TEST(CoverageGradient, RoundedCapsuleFadesAtTheRimAndMarksOutsidePixels) {
    // 40 x 20: half 10, centre line from (10, 10) to (30, 10).
    const GeometryCase cases[] = {
        {"wide",
         Gradient(4, {{0, kRed}, {3600, kBlue}}),
         40,
         20,
         0,
         0,
         {{20, 10, {255, 0, 0}},
          {20, 5, {127, 0, 127}},
          {5, 10, {127, 0, 127}},
          {35, 10, {127, 0, 127}},
          {39, 10, {25, 0, 229}},
          {20, 0, {0, 0, 0}}, // on the rim: the fade makes it clear
          {0, 0, {0, 0, 0}}}},
        {"tall",
         Gradient(4, {{0, kRed}, {3600, kBlue}}),
         20,
         40,
         0,
         0,
         {{10, 20, {255, 0, 0}}, {5, 20, {127, 0, 127}}, {10, 35, {127, 0, 127}}, {0, 0, {0, 0, 0}}}},
        // Red out to half the radius, then fading: s 7 gives g 0.4, t 102.
        {"fade",
         Gradient(4, {{0, kRed}, {1800, kRed}}),
         40,
         20,
         0,
         0,
         {{20, 3, {153, 0, 0}}, {20, 6, {255, 0, 0}}}},
    };
    for (const GeometryCase &k : cases)
        CheckPoints(FillCoverageRounded32, FillCoverageRounded24, k);

    ColorFillRecord fill = Gradient(4, {{0, kRed}, {1800, kRed}});
    // Coverage is zero except at (20, 3), which separates what the shape writes by itself from
    // what needs coverage.
    Canvas wide(true, 40, 20, 0);
    wide.cov[3 * 40 + 20] = 255;
    wide.Run(FillCoverageRounded32, FillCoverageRounded24, fill, 0, 0);
    EXPECT_EQ(wide.Fourth(0, 0), 255); // outside, uncovered
    EXPECT_EQ(wide.Rgb(0, 0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(wide.Fourth(20, 0), 0); // inside, uncovered
    // Transparency 102 composed on zero with weight 153/255 gives 61.
    EXPECT_EQ(wide.Fourth(20, 3), 61);
    // A 24-bit pixel has no fourth byte to mark, so an uncovered run must leave the whole buffer
    // untouched, outside pixels included.
    Canvas narrow(false, 40, 20, 0);
    narrow.Run(FillCoverageRounded32, FillCoverageRounded24, fill, 0, 0);
    for (uint8_t b : narrow.bytes)
        ASSERT_EQ(b, 0);
}

// The distance is not rooted: (15, 10) lies 0.5 of the way out, and 0.5 squared is 0.25, position
// 900. (14, 10) gives 0.16, which is 0.64 of the way to green, 163. Values above 1 keep the last
// colour. The 9 x 5 case has its centre at (4.5, 2.5), so even the middle pixel is 0.052 out and
// not pure red.
TEST(CoverageGradient, EllipseUsesTheSquaredNormalisedDistance) {
    const ColorFillRecord fill = Gradient(5, {{0, kRed}, {900, kGreen}, {3600, kBlue}});
    const GeometryCase cases[] = {
        // Position 900 sits halfway between the middle and the inscribed ellipse.
        {"square",
         fill,
         20,
         20,
         0,
         0,
         {{10, 10, {255, 0, 0}},
          {15, 10, {0, 255, 0}},
          {14, 10, {91, 163, 0}},
          {12, 10, {214, 40, 0}},
          {0, 0, {0, 0, 255}},
          {10, 0, {0, 0, 255}}}},
        {"odd", fill, 9, 5, 0, 0, {{4, 2, {201, 53, 0}}, {0, 2, {0, 0, 255}}, {8, 4, {0, 11, 243}}}},
    };
    for (const GeometryCase &k : cases)
        CheckPoints(FillCoverageEllipse32, FillCoverageEllipse24, k);
}

TEST(CoverageGradient, OddWidth24BitPaddingIsNeverPainted) {
    // The order must follow the kind numbers, because the loop pairs members[i] with kind i + 1.
    const Member members[][2] = {{FillCoverageLinear32, FillCoverageLinear24},
                                 {FillCoverageCircular32, FillCoverageCircular24},
                                 {FillCoverageRect32, FillCoverageRect24},
                                 {FillCoverageRounded32, FillCoverageRounded24},
                                 {FillCoverageEllipse32, FillCoverageEllipse24}};
    for (int angle : {0, 45, 90, 135}) {
        for (int i = 0; i < 5; ++i) {
            // Both stops have full red, so a stray write to the padding shows whatever position it
            // was computed from.
            ColorFillRecord fill = Gradient(uint16_t(i + 1), {{0, kRed}, {3600, 0x00FFFFFF}}, int16_t(angle));
            fill.centerX = 30;
            fill.centerY = 60;
            Canvas c(false, 7, 5);
            c.Run(members[i][0], members[i][1], fill, 9, 2);
            for (int y = 0; y < 5; ++y) {
                // Column 7 of a 7-pixel row is the padding pixel, bytes 21 to 23 of the 24-byte
                // stride.
                EXPECT_EQ(c.Rgb(7, y), (std::array<int, 3>{0, 0, 0})) << "kind " << i + 1 << " row " << y;
            }
            // Every covered pixel received some red.
            EXPECT_GT(c.Rgb(3, 2)[0], 0) << "kind " << i + 1;
        }
    }
}

} // namespace
