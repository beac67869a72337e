// The picture bevel: effective width, the six profiles, which pixels the bands cover and with
// which distance, the transparency pass and the lighting pass at both pixel depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/picture_bevel.h"
#include "tests/case_names.h"

namespace {

uint32_t Grey(int v) {
    return uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v);
}

int Red(uint32_t p) {
    return int((p >> 16) & 0xFF);
}

BevelRecord Light(int profile, int width, int start, int end) {
    BevelRecord b{};
    b.profile = int16_t(profile);
    b.width = int16_t(width);
    b.shadeStart = int16_t(start);
    b.shadeEnd = int16_t(end);
    return b;
}

struct WidthCase {
    const char *name;
    int w, h, bevel, expected;
};

class EffectiveWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(EffectiveWidth, IsCutToHalfTheEvenSides) {
    const WidthCase &c = GetParam();
    EXPECT_EQ(BevelEffectiveWidth(c.w, c.h, c.bevel), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Bevel, EffectiveWidth,
                         ::testing::Values(WidthCase{"wide picture, height decides", 20, 10, 8, 5},
                                           WidthCase{"odd square", 21, 21, 11, 11},
                                           WidthCase{"narrow picture, width decides", 7, 50, 100, 4},
                                           WidthCase{"fits", 100, 80, 12, 12},
                                           WidthCase{"no bevel", 100, 80, 0, 0},
                                           WidthCase{"negative width is no bevel", 100, 80, -3, 0}),
                         [](const auto &info) { return CaseName(info.param.name); });

struct ProfileCase {
    const char *name;
    int profile, d, wc, span, expected;
};

class Profiles : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(Profiles, Amount) {
    const ProfileCase &c = GetParam();
    EXPECT_EQ(BevelProfileAmount(c.profile, c.d, c.wc, c.span), c.expected);
}

// pi is 3.141592, so the arch and the inverted sine fall just short of their ends.
INSTANTIATE_TEST_SUITE_P(
    Bevel, Profiles,
    ::testing::Values(ProfileCase{"quarter sine halfway", 1, 5, 10, 200, 141},
                      ProfileCase{"quarter sine at the outer edge", 1, 0, 10, 200, 0},
                      ProfileCase{"arch at the edge", 2, 0, 10, 200, 0},
                      ProfileCase{"arch in the middle", 2, 5, 10, 200, 199},
                      ProfileCase{"arch a quarter in", 2, 2, 8, 200, 141},
                      ProfileCase{"inverted sine at the outer edge", 3, 0, 10, 200, 200},
                      ProfileCase{"inverted sine at the inner edge", 3, 10, 10, 200, 0},
                      ProfileCase{"quarter cosine at the outer edge", 4, 0, 10, 200, 200},
                      ProfileCase{"quarter cosine halfway", 4, 5, 10, 200, 141},
                      ProfileCase{"falling line", 5, 3, 10, 200, 140},
                      ProfileCase{"rising line", 6, 9, 10, 200, 180},
                      ProfileCase{"unknown profile rises", 9, 9, 10, 200, 180},
                      ProfileCase{"rising line, negative span", 6, 3, 10, -255, -76},
                      ProfileCase{"rising line, single precision step", 6, 7, 3, 100, 233}),
    [](const auto &info) { return CaseName(info.param.name); });

// Lighting by profile 6 from -100 to 100 over a width of 10: the outer rows and columns go
// down by 100, the top band's innermost row up by 80, the bottom band starts one step in.
TEST(BevelLight, RisingProfileRowsOnAGreyPicture) {
    const int w = 40, h = 40;
    std::vector<uint32_t> out(w * h, Grey(128));
    const BevelRecord b = Light(6, 10, -100, 100);
    ApplyBevelLight32(w, h, out.data(), &b);
    EXPECT_EQ(Red(out[0 * w + 5]), 28);     // top, d = 0
    EXPECT_EQ(Red(out[9 * w + 15]), 208);   // top, d = 9
    EXPECT_EQ(Red(out[39 * w + 5]), 48);    // bottom, outermost row: d = 1
    EXPECT_EQ(Red(out[30 * w + 15]), 228);  // bottom, innermost row: d = 10
    EXPECT_EQ(Red(out[20 * w + 0]), 28);    // left, d = 0
    EXPECT_EQ(Red(out[20 * w + 39]), 28);   // right, d = 0
    EXPECT_EQ(Red(out[20 * w + 30]), 208);  // right, d = 9
    EXPECT_EQ(out[20 * w + 20], Grey(128)); // interior untouched
    // The diagonal corner of a ring belongs to the left band.
    EXPECT_EQ(Red(out[3 * w + 3]), 128 - 100 + 60);
}

// Each band pixel is lit once: rings of the band get +1, the interior nothing. Where the
// width is odd and the band reaches the middle, the middle column is lit twice.
struct CoverCase {
    const char *name;
    int w, h, bevel;
};

class BandCover : public ::testing::TestWithParam<CoverCase> {};

TEST_P(BandCover, EveryBandPixelOnce) {
    const CoverCase &c = GetParam();
    std::vector<uint32_t> out(size_t(c.w) * c.h, Grey(100));
    BevelRecord b = Light(6, c.bevel, 0, 0);
    b.leftShade = b.topShade = b.rightShade = b.bottomShade = 1;
    ApplyBevelLight32(c.w, c.h, out.data(), &b);
    const int wc = BevelEffectiveWidth(c.w, c.h, c.bevel);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const int ring = std::min(std::min(x, y), std::min(c.w - 1 - x, c.h - 1 - y));
            int times = ring < wc ? 1 : 0;
            if ((c.w & 1) && wc == (c.w + 1) / 2 && x == c.w / 2 && y >= ring && y <= c.h - 1 - ring &&
                ring == x)
                times = 2;
            ASSERT_EQ(Red(out[size_t(y) * c.w + x]), 100 + times) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Bevel, BandCover,
                         ::testing::Values(CoverCase{"even picture with an interior", 16, 12, 3},
                                           CoverCase{"wide picture without interior", 20, 10, 8},
                                           CoverCase{"odd square covered whole", 21, 21, 11},
                                           CoverCase{"odd picture with an interior", 15, 9, 2}),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST(BevelLight, OddSquareCentreIsLitByLeftThenRight) {
    const int n = 21;
    std::vector<uint32_t> out(n * n, Grey(128));
    BevelRecord b = Light(6, 11, 10, 10);
    b.leftShade = 5;
    b.rightShade = 7;
    ApplyBevelLight32(n, n, out.data(), &b);
    EXPECT_EQ(Red(out[10 * n + 10]), 128 + 15 + 17);
    EXPECT_EQ(Red(out[5 * n + 0]), 128 + 15);
    EXPECT_EQ(Red(out[5 * n + 20]), 128 + 17);
}

TEST(BevelLight, NoSpanAndNoSideLightChangesNothing) {
    std::vector<uint32_t> out(20 * 20, Grey(128));
    BevelRecord b = Light(6, 5, 50, 50);
    b.edgeRed = 30;
    ApplyBevelLight32(20, 20, out.data(), &b);
    for (uint32_t p : out)
        ASSERT_EQ(p, Grey(128));
}

TEST(BevelLight, BandColourOffsetsAndClamping) {
    std::vector<uint32_t> out(20 * 20, 0x00F01008);
    BevelRecord b = Light(6, 2, 0, 0);
    b.topShade = 1;
    b.edgeRed = 100;
    b.edgeGreen = -100;
    b.edgeBlue = 3;
    ApplyBevelLight32(20, 20, out.data(), &b);
    EXPECT_EQ(out[0 * 20 + 5] & 0xFFFFFFu, 0x00FF000Cu);
}

// Transparency 255 at the outer edge falling to 0 inside: the outermost top row and side
// columns show the background, the bottom band's outermost row one step less.
TEST(BevelAlpha, FallingTransparencyOverBlack) {
    const int w = 16, h = 16;
    std::vector<uint32_t> out(w * h, 0xFFFFFF), background(w * h, 0);
    BevelRecord b{};
    b.profile = 6;
    b.width = 4;
    b.transparencyStart = 255;
    b.transparencyEnd = 0;
    ApplyBevelAlpha32(w, h, out.data(), background.data(), &b);
    EXPECT_EQ(out[0 * w + 5] & 0xFFFFFFu, 0u);
    EXPECT_EQ(out[8 * w + 0] & 0xFFFFFFu, 0u);
    EXPECT_EQ(out[8 * w + 15] & 0xFFFFFFu, 0u);
    // d = 1: weight 255 + trunc(1 x -63.75) = 192; 255 x 63/255 = 63.
    EXPECT_EQ(out[15 * w + 5] & 0xFFFFFFu, Grey(63));
    EXPECT_EQ(out[1 * w + 5] & 0xFFFFFFu, Grey(63));
    EXPECT_EQ(out[8 * w + 8] & 0xFFFFFFu, 0xFFFFFFu); // interior kept
}

TEST(BevelAlpha, InteriorTransparencyThenOffsets) {
    const int w = 10, h = 10;
    std::vector<uint32_t> out(w * h, 0xFFFFFF), background(w * h, 0x00102030);
    BevelRecord b{};
    b.profile = 1;
    b.width = 2;
    b.innerTransparency = 255;
    b.innerRed = 10;
    b.innerGreen = -100;
    b.innerBlue = 0;
    b.innerShade = 5;
    ApplyBevelAlpha32(w, h, out.data(), background.data(), &b);
    EXPECT_EQ(out[5 * w + 5] & 0xFFFFFFu, 0x001F0035u);
    EXPECT_EQ(out[0 * w + 5] & 0xFFFFFFu, 0xFFFFFFu); // band transparency 0 keeps the band
}

// The 24-bit passes follow the same rules on blue, green, red bytes.
TEST(Bevel, TwentyFourBitPassesMatchThirtyTwoBit) {
    const int w = 18, h = 14;
    std::vector<uint32_t> out32(w * h), back32(w * h);
    for (int i = 0; i < w * h; ++i) {
        out32[i] = uint32_t(i * 7919u) & 0xFFFFFFu;
        back32[i] = uint32_t(i * 104729u + 17u) & 0xFFFFFFu;
    }
    std::vector<uint8_t> out24(w * h * 3), back24(w * h * 3);
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 3; ++c) {
            out24[3 * i + c] = uint8_t(out32[i] >> (8 * c));
            back24[3 * i + c] = uint8_t(back32[i] >> (8 * c));
        }
    BevelRecord b{};
    b.profile = 2;
    b.width = 5;
    b.shadeStart = -60;
    b.shadeEnd = 90;
    b.innerShade = 7;
    b.transparencyStart = 30;
    b.transparencyEnd = 200;
    b.innerTransparency = 40;
    b.leftShade = 10;
    b.topShade = 20;
    b.rightShade = -10;
    b.bottomShade = -20;
    b.innerRed = 3;
    b.innerGreen = -4;
    b.innerBlue = 5;
    ApplyBevelAlpha32(w, h, out32.data(), back32.data(), &b);
    ApplyBevelLight32(w, h, out32.data(), &b);
    ApplyBevelAlpha24(w, h, out24.data(), back24.data(), &b);
    ApplyBevelLight24(w, h, out24.data(), &b);
    for (int i = 0; i < w * h; ++i) {
        const uint32_t p = out24[3 * i] | (out24[3 * i + 1] << 8) | (uint32_t(out24[3 * i + 2]) << 16);
        ASSERT_EQ(p, out32[i] & 0xFFFFFFu) << i;
    }
}

} // namespace
