// Composition of fills over coverage: weights, bevel shading, stop interpolation, the entry's
// dispatch and the 24-bit row layout. Expected bytes come from the blend formula worked out
// by hand (double precision, truncation toward zero).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/shell/display_mode.h"
#include "core/shell/error_log.h"
#include "render/coverage_fill.h"

namespace {

// A destination buffer of either family filled with one background pixel.
struct Dest {
    // True for four bytes a pixel, false for three.
    bool wide;
    int w, h, stride;
    std::vector<uint8_t> bytes;
    Dest(bool wide32, int width, int height, std::array<uint8_t, 4> bg) : wide(wide32), w(width), h(height) {
        // A 24-bit row is rounded up to an even number of pixels: width 5 takes 6 x 3 = 18 bytes.
        // The padding pixel is filled with the background as well, so a stray write into it can be
        // seen.
        stride = wide ? w * 4 : ((w + 1) & ~1) * 3;
        bytes.resize(size_t(stride) * h);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = wide ? bg[i % 4] : bg[(i % size_t(stride)) % 3];
    }
    // Also reads the padding pixel of an odd 24-bit row, at x equal to the width. A missing fourth
    // byte is reported as -1.
    std::array<int, 4> At(int x, int y) const {
        const uint8_t *p = bytes.data() + y * stride + x * (wide ? 4 : 3);
        return {p[0], p[1], p[2], wide ? p[3] : -1};
    }
};

// One-stop record of kind 0. The other stops stay zero.
ColorFillRecord SolidFill(uint32_t colorref, int16_t transparency) {
    ColorFillRecord fill{};
    fill.kind = 0;
    fill.stopCount = 1;
    fill.stops[0].color = colorref;
    fill.stops[0].transparency = transparency;
    return fill;
}

// Runs the solid fill of the family that the buffer belongs to, with the coverage placed at (dx,
// dy). Without further arguments the style is -1, which needs no shade buffer.
void Solid(Dest &d, int cw, int ch, const int32_t *cov, int dx, int dy, ColorFillRecord &fill, int style = -1,
           const int32_t *shade = nullptr) {
    if (d.wide)
        FillCoverageSolid32(d.w, d.h, d.bytes.data(), cw, ch, cov, dx, dy, ch, 0, &fill, style, shade);
    else
        FillCoverageSolid24(d.w, d.h, d.bytes.data(), cw, ch, cov, dx, dy, ch, 0, &fill, style, shade);
}

// Background blue 10, green 200, red 50, fourth byte 40; fill red 250, green 20, blue 128.
constexpr std::array<uint8_t, 4> kBg = {10, 200, 50, 40};
constexpr uint32_t kFill = 0x008014FA;

// Stop transparency t and coverage c of one pixel, with the bytes expected after the blend.
struct BlendCase {
    int16_t t;
    int32_t c;
    std::array<int, 4> bgra; // expected blue, green, red, fourth byte
};

const BlendCase kBlendCases[] = {
    {0, 0, {10, 200, 50, 40}},     {0, 1, {10, 199, 50, 39}},      {0, 128, {69, 109, 150, 19}},
    {0, 254, {127, 20, 249, 0}},   {0, 255, {128, 20, 250, 0}},    {100, 0, {10, 200, 50, 40}},
    {100, 1, {10, 199, 50, 40}},   {100, 128, {46, 145, 111, 58}}, {100, 254, {81, 91, 171, 76}},
    {100, 255, {81, 90, 171, 76}}, {255, 0, {10, 200, 50, 40}},    {255, 1, {10, 200, 50, 40}},
    {255, 128, {10, 200, 50, 40}}, {255, 254, {10, 200, 50, 40}},  {255, 255, {10, 200, 50, 40}},
};

// The weight of the fill is c/255 x (255 - t)/255. For t 100 and c 128 it is 0.305, so green goes
// from 200 to 200 - 180 x 0.305 = 145, and the fourth byte moves from 40 towards t: 40 + 60 x
// 0.305 = 58.
TEST(CoverageFill, SolidBlendsByCoverageAndStopTransparencyInBothFamilies) {
    for (bool wide : {true, false}) {
        for (const BlendCase &k : kBlendCases) {
            SCOPED_TRACE(testing::Message() << "wide " << wide << " t " << k.t << " c " << k.c);
            Dest d(wide, 3, 1, kBg);
            ColorFillRecord fill = SolidFill(kFill, k.t);
            const int32_t cov[1] = {k.c};
            Solid(d, 1, 1, cov, 1, 0, fill);
            std::array<int, 4> want = k.bgra;
            // The table is written for four bytes; the 24-bit buffer reports -1 for the last one.
            if (!wide)
                want[3] = -1;
            EXPECT_EQ(d.At(1, 0), want);
            // Neighbours outside the coverage rectangle stay.
            EXPECT_EQ(d.At(0, 0)[1], 200);
            EXPECT_EQ(d.At(2, 0)[1], 200);
        }
    }
}

// The result is truncated, so a product that lands just below c would come out as c - 1. Trying
// every coverage from 1 to 255 shows that none does.
TEST(CoverageFill, WhiteOverBlackGivesTheCoverageInEveryChannel) {
    for (bool wide : {true, false}) {
        Dest d(wide, 255, 1, {0, 0, 0, 0});
        std::vector<int32_t> cov(255);
        for (int c = 1; c <= 255; ++c)
            cov[c - 1] = c;
        ColorFillRecord fill = SolidFill(0x00FFFFFF, 0);
        Solid(d, 255, 1, cov.data(), 0, 0, fill);
        for (int c = 1; c <= 255; ++c) {
            const auto p = d.At(c - 1, 0);
            ASSERT_EQ(p[0], c) << "wide " << wide;
            ASSERT_EQ(p[1], c);
            ASSERT_EQ(p[2], c);
        }
    }
}

// The shade m is the bevel value of the pixel and c its coverage. Style -1 ignores m.
struct BevelCase {
    int32_t style, m, c;
    std::array<int, 4> bgra;
};

// Fill transparency 30 over the common background.
const BevelCase kBevelCases[] = {
    {-1, 255, 255, {114, 41, 226, 31}}, {-1, 0, 255, {114, 41, 226, 31}},  {-1, 200, 128, {62, 120, 138, 35}},
    {0, 255, 255, {128, 20, 250, 0}},   {0, 0, 255, {0, 0, 0, 0}},         {0, 200, 128, {41, 99, 122, 19}},
    {0, 100, 40, {9, 182, 53, 46}},     {1, 255, 255, {10, 200, 50, 40}},  {1, 0, 255, {0, 0, 0, 0}},
    {1, 200, 128, {32, 128, 101, 51}},  {1, 100, 40, {8, 168, 57, 33}},    {2, 255, 255, {10, 200, 50, 40}},
    {2, 0, 255, {128, 20, 250, 0}},     {2, 200, 128, {52, 135, 121, 51}}, {2, 100, 40, {28, 171, 81, 33}},
};

// The expected bytes follow these rules, each result held at 0 or above. Styles 0 and 1 subtract
// 255 - m from every channel. Style 0 sets the transparency to 255 - c - m, styles 1 and 2 to c +
// m - 255, replacing the record's 30. For style 1 with m 200 and c 128, red becomes 250 - 55 = 195
// and the transparency 73; the weight is then 0.358 and red ends at 101.
TEST(CoverageFill, BevelShadingSetsTransparencyAndDarkensByStyle) {
    for (bool wide : {true, false}) {
        for (const BevelCase &k : kBevelCases) {
            SCOPED_TRACE(testing::Message()
                         << "wide " << wide << " style " << k.style << " m " << k.m << " c " << k.c);
            Dest d(wide, 1, 1, kBg);
            ColorFillRecord fill = SolidFill(kFill, 30);
            const int32_t cov[1] = {k.c}, shade[1] = {k.m};
            Solid(d, 1, 1, cov, 0, 0, fill, k.style, shade);
            std::array<int, 4> want = k.bgra;
            if (!wide)
                want[3] = -1;
            EXPECT_EQ(d.At(0, 0), want);
        }
    }
}

TEST(CoverageFill, BevelRuleOnSmallShadeBuffer) {
    // Style 0 over a 3 x 1 run: opaque inside, darker and clearer towards the rim.
    const int32_t cov[3] = {255, 255, 128};
    const int32_t shade[3] = {255, 155, 0};
    // With white the darkening can be read directly from the result: 255 - (255 - 155) = 155 in
    // the middle pixel.
    render::FillColor white{255, 255, 255, 0};
    const render::FillColor inner = render::ApplyBevel(white, cov[0], shade[0], 0);
    const render::FillColor mid = render::ApplyBevel(white, cov[1], shade[1], 0);
    // Shade 0 takes away all colour, and coverage 128 leaves a transparency of 255 - 128 - 0 =
    // 127.
    const render::FillColor rim = render::ApplyBevel(white, cov[2], shade[2], 0);
    EXPECT_EQ((std::array<int, 4>{inner.r, inner.g, inner.b, inner.t}),
              (std::array<int, 4>{255, 255, 255, 0}));
    EXPECT_EQ((std::array<int, 4>{mid.r, mid.g, mid.b, mid.t}), (std::array<int, 4>{155, 155, 155, 0}));
    EXPECT_EQ((std::array<int, 4>{rim.r, rim.g, rim.b, rim.t}), (std::array<int, 4>{0, 0, 0, 127}));
    // Style -1 must hand back colour and transparency exactly as given.
    const render::FillColor plain = render::ApplyBevel(render::FillColor{1, 2, 3, 77}, 10, 20, -1);
    EXPECT_EQ((std::array<int, 4>{plain.r, plain.g, plain.b, plain.t}), (std::array<int, 4>{1, 2, 3, 77}));
}

TEST(CoverageFill, OddWidth24BitRowsArePaddedAndPaddingIsNeverPainted) {
    // Width 5: rows hold 6 pixels (18 bytes); the coverage covers columns 2..4 of rows 1..2.
    Dest d(false, 5, 3, {7, 7, 7, 7});
    ASSERT_EQ(d.stride, 18);
    // Three columns by two rows. The 0 is the middle of the second row, which lands on (3, 2) of
    // the buffer.
    const int32_t cov[6] = {255, 255, 255, 255, 0, 255};
    // Three different channel values show the byte order: red 1, green 2 and blue 3 are stored as
    // 3, 2, 1.
    ColorFillRecord fill = SolidFill(0x00030201, 0);
    Solid(d, 3, 2, cov, 2, 1, fill);
    for (int y = 0; y < 3; ++y) {
        // Runs to 6 rather than 5 so that the padding pixel of each row is checked too.
        for (int x = 0; x < 6; ++x) {
            const bool covered = y >= 1 && x >= 2 && x <= 4 && !(y == 2 && x == 3);
            const std::array<int, 4> want =
                covered ? std::array<int, 4>{3, 2, 1, -1} : std::array<int, 4>{7, 7, 7, -1};
            EXPECT_EQ(d.At(x, y), want) << x << "," << y;
        }
    }
}

TEST(CoverageFill, StopInterpolationAtChosenPositions) {
    ColorStop a{0, 0, 0x00C86400}, b{100, 200, 0x003200FF}, c{300, 50, 0x000A0A0A};
    const ColorStop *stops[3] = {&a, &b, &c};
    const double bounds[3] = {0, 100, 300};
    struct Case {
        double s;
        std::array<int, 4> rgbt;
        bool beyond;
    };
    // At 25 the colour is a quarter of the way from a to b: red 63.75, green 75, blue 162.5 and
    // transparency 50, then truncated. Before the first bound the first stop holds. From the last
    // bound on the last stop holds, and only there is beyond set.
    const Case cases[] = {
        {-5, {0, 100, 200, 0}, false},   {0, {0, 100, 200, 0}, false},  {25, {63, 75, 162, 50}, false},
        {100, {255, 0, 50, 200}, false}, {299, {11, 9, 10, 50}, false}, {300, {10, 10, 10, 50}, true},
        {1000, {10, 10, 10, 50}, true},
    };
    for (const Case &k : cases) {
        // Starts as the opposite of the expected value, so the function has to write it in both
        // cases.
        bool beyond = !k.beyond;
        const render::FillColor got = render::InterpolateStops(stops, bounds, 3, k.s, &beyond);
        EXPECT_EQ((std::array<int, 4>{got.r, got.g, got.b, got.t}), k.rgbt) << "s " << k.s;
        EXPECT_EQ(beyond, k.beyond) << "s " << k.s;
    }
}

// Restores the global engine state and depth, which the dispatch test changes for each case.
class CoverageFillEntry : public testing::Test {
  protected:
    void SetUp() override {
        savedState = RenderEngineState;
        savedDepth = DisplayDepth;
        RenderEngineState = 2;
    }
    void TearDown() override {
        RenderEngineState = savedState;
        DisplayDepth = savedDepth;
    }
    int32_t savedState = 0;
    DisplayDepthWords savedDepth{};
};

TEST_F(CoverageFillEntry, DispatchesByDepthAndIgnoresUnknownKindsAndAnUnreadyEngine) {
    const int32_t cov[2] = {255, 255};
    struct Case {
        int32_t state, bits;
        uint16_t kind;
        bool painted;
    };
    // Only state 2 paints. Kinds 6 and 0xFFFF must leave the buffer alone even though the engine
    // is ready.
    const Case cases[] = {{2, 32, 0, true},       {2, 24, 0, true},  {2, 32, 6, false},
                          {2, 24, 0xFFFF, false}, {1, 32, 0, false}, {0, 24, 0, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "state " << k.state << " bits " << k.bits << " kind " << k.kind);
        RenderEngineState = k.state;
        DisplayDepth = {k.bits, k.bits / 8};
        const bool wide = k.bits == 32;
        Dest d(wide, 3, 1, {9, 9, 9, 9});
        ColorFillRecord fill = SolidFill(0x00445566, 0);
        fill.kind = k.kind;
        FillCoverageWithColor(3, 1, d.bytes.data(), 2, 1, cov, 1, 0, 1, 0, &fill, -1, nullptr);
        // The blue byte comes first, so colour 0x00445566 is stored as 44, 55, 66. Transparency 0
        // also turns the fourth byte from 9 to 0.
        const std::array<int, 4> want = k.painted ? std::array<int, 4>{0x44, 0x55, 0x66, wide ? 0 : -1}
                                                  : std::array<int, 4>{9, 9, 9, wide ? 9 : -1};
        EXPECT_EQ(d.At(1, 0), want);
        EXPECT_EQ(d.At(2, 0), want);
        EXPECT_EQ(d.At(0, 0)[0], 9);
    }
}

TEST(CoverageFill, OutOfRangeStopCountAndTransparencyStayInsideTheRecordAndAByte) {
    for (int16_t count : {0, -3, 8, 300}) {
        Dest d(true, 1, 1, {0, 0, 0, 0});
        ColorFillRecord fill = SolidFill(0x00FFFFFF, 0);
        fill.kind = 5;
        fill.stopCount = count;
        // Held to 255 the weight is 0. Used as it stands, 255 - 400 would make it negative.
        fill.stops[0].transparency = 400; // clear beyond the range: nothing painted
        const int32_t cov[1] = {300};     // coverage beyond 255 counts as full
        FillCoverageSolid32(1, 1, d.bytes.data(), 1, 1, cov, 0, 0, 1, 0, &fill, -1, nullptr);
        EXPECT_EQ(d.At(0, 0), (std::array<int, 4>{0, 0, 0, 0}));
        // The buffer is still all zero after the first pass, so full white here comes from this
        // fill alone.
        fill.stops[0].transparency = -50; // opaque
        FillCoverageSolid32(1, 1, d.bytes.data(), 1, 1, cov, 0, 0, 1, 0, &fill, -1, nullptr);
        EXPECT_EQ(d.At(0, 0), (std::array<int, 4>{255, 255, 255, 0}));
        EXPECT_GE(render::UsedStopCount(&fill), 1);
        // The record has seven stops, so a larger count would make the fill read past them.
        EXPECT_LE(render::UsedStopCount(&fill), 7);
    }
}

} // namespace
