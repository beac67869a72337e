// Picture composition as a table: transparency mode, level, trim code, key colour, mask,
// picture and background pixel to the output pixel, at both pixel depths; the blend itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/picture_composition.h"
#include "tests/case_names.h"

namespace {

// Drives ComposePicture32 and ComposePicture24 from one table of hand-worked rows, so both depths
// must agree except where a row names one depth. AllDepthCases expands the rows, Fill turns a row
// into the record the composer reads, and OutputPixel builds the small buffers and compares the
// result. The later tests call BlendPixel32 and BlendPixel24 directly for rounding, byte order and
// weight limits, and one last test guards the end of the 24-bit output buffer. Nothing is shared
// between tests but constant data.
constexpr uint32_t kBack = 0x204060; // the background of most rows
// Lies outside the mask values 0 to 255, so a mask of 0 stays distinct from having no mask.
constexpr int kNoMask = -1;

struct ComposeCase {
    const char *name;
    int depth; // 32 or 24 only, 0 for both
    // 0 composes without a key, 1 trims by the code, 2 compares with the key colour; the table
    // expects black for 3.
    int16_t mode;
    // Weight of the background from 0 (picture only) to 255 (background only). With a trim there
    // are two blends: in the red trim row at level 100, the picture's red 100 gives the trim
    // weight and is cleared, the level blend makes red 32 x 100/255 = 12, and the trim blend then
    // makes it 12.5 + 12 x 155/255, cut to 19 (0x13).
    int16_t level;
    uint32_t code; // trim code or key colour
    // Reference colour of the tolerance trims; the other rows pass 0. Below the tolerance the
    // background weighs 255 minus the distance, from the tolerance on the picture stays. Red 0x64
    // against 0xC8 is 100 away, so weight 155 gives 32 x 155/255 + 100 x 100/255 = 58 (0x3A).
    uint32_t corner;
    // The two depths read the mask in opposite senses: the background weight is 255 minus this at
    // 32 bits and this value itself at 24. It adds to the level, so 200 at 32 bits and 55 at 24
    // bits both give 55 + 10 = 65. The sum stops at 255, as with 191 + 100.
    int maskBlue;
    uint32_t picture;
    uint32_t background;
    uint32_t expected; // 0xRRGGBB
};

// Expected values are trunc(other x w/255 + pixel x (1 - w/255)) per component, worked out by
// hand from the rules, in the order the rules apply them.
const ComposeCase kCases[] = {
    {"no mode, opaque: the picture", 0, 0, 0, 0, 0, kNoMask, 0x123456, 0xABCDEF, 0x123456},
    {"no mode, level 128, white over black", 0, 0, 128, 0, 0, kNoMask, 0xFFFFFF, 0x000000, 0x7F7F7F},
    {"no mode, level 255: the background", 0, 0, 255, 0, 0, kNoMask, 0x123456, kBack, kBack},
    {"tolerance 128, the corner colour itself", 0, 1, 0, TrimKey128, 0xC8C8C8, kNoMask, 0xC8C8C8, kBack,
     kBack},
    {"tolerance 128, distance 100 weighs 155", 0, 1, 0, TrimKey128, 0xC8C8C8, kNoMask, 0x64C8C8, kBack,
     0x3A7588},
    {"tolerance 128, distance 128 stays", 0, 1, 0, TrimKey128, 0xC8C8C8, kNoMask, 0x48C8C8, kBack, 0x48C8C8},
    {"tolerance 16, distance 15 weighs 240", 0, 1, 0, TrimKey16, 0xC8C8C8, kNoMask, 0xD7C8C8, kBack,
     0x2A4866},
    {"tolerance 16, distance 16 stays", 0, 1, 0, TrimKey16, 0xC8C8C8, kNoMask, 0xD8C8C8, kBack, 0xD8C8C8},
    {"tolerance 48, distance 47", 0, 1, 0, TrimKey48, 0xC8C8C8, kNoMask, 0xC899C8, kBack, 0x3E5073},
    {"tolerance 96, distance 95", 0, 1, 0, TrimKey96, 0xC8C8C8, kNoMask, 0xC8C869, kBack, 0x5E7263},
    {"dark trim, black is the background", 0, 1, 0, TrimDark, 0, kNoMask, 0x000000, kBack, kBack},
    {"dark trim weighs 255 minus the brightest", 0, 1, 0, TrimDark, 0, kNoMask, 0xC8320A, kBack, 0xA3351C},
    {"red trim on pure red", 0, 1, 0, TrimRed, 0, kNoMask, 0xFF0000, kBack, kBack},
    {"green trim removes green and weighs it", 0, 1, 0, TrimGreen, 0, kNoMask, 0x0A781E, kBack, 0x141E3D},
    {"blue trim removes blue and weighs it", 0, 1, 0, TrimBlue, 0, kNoMask, 0x0A781E, kBack, 0x0C710B},
    {"white trim on white", 0, 1, 0, TrimWhite, 0, kNoMask, 0xFFFFFF, kBack, kBack},
    {"white trim takes the white part away", 0, 1, 0, TrimWhite, 0, kNoMask, 0xFF6464, kBack, 0x6A1925},
    {"grey trim on grey weighs its level", 0, 1, 0, TrimGrey, 0, kNoMask, 0x808080, kBack, 0x4F5F6F},
    {"grey trim leaves colour", 0, 1, 0, TrimGrey, 0, kNoMask, 0x80807F, kBack, 0x80807F},
    {"level blend first, then the trim blend", 0, 1, 100, TrimRed, 0, kNoMask, 0x64323C, kBack, 0x133A52},
    {"key colour shows the background", 0, 2, 0, 0xFF00FF, 0, kNoMask, 0xFF00FF, kBack, kBack},
    {"key colour must match exactly", 0, 2, 0, 0xFF00FF, 0, kNoMask, 0xFE00FF, kBack, 0xFE00FF},
    // Only the key's colour counts, whatever its high byte holds.
    {"key colour with a high byte shows the background", 0, 2, 0, 0xFF00FF00u, 0, kNoMask, 0x00FF00, kBack,
     kBack},
    {"key colour with a high byte 01 shows the background", 0, 2, 0, 0x01FFFFFFu, 0, kNoMask, 0xFFFFFF, kBack,
     kBack},
    {"key colour with a high byte must still match", 0, 2, 0, 0xFF00FF00u, 0, kNoMask, 0x00FE00, kBack,
     0x00FE00},
    {"other colours take the level", 0, 2, 100, 0xFF00FF, 0, kNoMask, 0x0A141E, kBack, 0x122537},
    {"unknown mode is black", 0, 3, 0, 0, 0, kNoMask, 0x123456, kBack, 0x000000},
    {"unknown trim code is black", 0, 1, 0, 1, 0, kNoMask, 0x123456, kBack, 0x000000},
    {"black mask lets the background through at 32 bits", 32, 0, 0, 0, 0, 0x00, 0x0A141E, kBack, kBack},
    {"white mask keeps the picture at 32 bits", 32, 0, 0, 0, 0, 0xFF, 0x0A141E, kBack, 0x0A141E},
    {"black mask keeps the picture at 24 bits", 24, 0, 0, 0, 0, 0x00, 0x0A141E, kBack, 0x0A141E},
    {"white mask lets the background through at 24 bits", 24, 0, 0, 0, 0, 0xFF, 0x0A141E, kBack, kBack},
    {"white mask and level 200 at 32 bits", 32, 0, 200, 0, 0, 0xFF, 0x0A141E, kBack, 0x1B3651},
    {"black mask and level 200 at 24 bits", 24, 0, 200, 0, 0, 0x00, 0x0A141E, kBack, 0x1B3651},
    {"mask weight adds to the level at 32 bits", 32, 0, 10, 0, 0, 200, 0x0A141E, kBack, 0x0F1F2E},
    {"mask weight adds to the level at 24 bits", 24, 0, 10, 0, 0, 55, 0x0A141E, kBack, 0x0F1F2E},
    {"mask weight is capped", 32, 0, 100, 0, 0, 0x40, 0x0A141E, kBack, kBack},
};

// Pairs a row with the depth it really runs at, since the row's own depth may be 0.
struct DepthCase {
    ComposeCase c;
    int depth;
};

// A row with depth 0 yields two entries, 32 first and then 24; a row naming a depth yields one.
std::vector<DepthCase> AllDepthCases() {
    std::vector<DepthCase> all;
    for (const ComposeCase &c : kCases)
        for (int depth : {32, 24})
            if (c.depth == 0 || c.depth == depth)
                all.push_back({c, depth});
    return all;
}

// Fields not set here stay zero. The code goes into trimCode for the key colour mode too, so one
// field serves both meanings.
ImageFillRecord Fill(const ComposeCase &c) {
    ImageFillRecord fill{};
    fill.trimMode = c.mode;
    fill.transparency = c.level;
    fill.trimCode = c.code;
    return fill;
}

class ComposeTable : public ::testing::TestWithParam<DepthCase> {};

// Two pixels in a row, so a mode that skips one pixel or reads the wrong one shows.
TEST_P(ComposeTable, OutputPixel) {
    const ComposeCase &c = GetParam().c;
    const ImageFillRecord fill = Fill(c);
    if (GetParam().depth == 32) {
        // Only the first pixel carries a high byte, so a key or trim comparison that included it
        // would give the two pixels different results.
        const uint32_t picture[2] = {c.picture | 0x5A000000u, c.picture};
        const uint32_t background[2] = {c.background, c.background};
        // Red and green differ from blue, and red differs between the two pixels, so a weight
        // taken from another channel than blue would show.
        const uint32_t mask[2] = {0xFFFF00u | uint32_t(c.maskBlue & 0xFF),
                                  0x00FF00u | uint32_t(c.maskBlue & 0xFF)};
        uint32_t output[2] = {0, 0};
        ComposePicture32(2, 1, output, picture, background, c.maskBlue == kNoMask ? nullptr : mask, &fill,
                         c.corner);
        // The top byte is left out because blending stores the weight there, which the table does
        // not describe.
        EXPECT_EQ(output[0] & 0xFFFFFFu, c.expected);
        EXPECT_EQ(output[1] & 0xFFFFFFu, c.expected);
    } else {
        // Stores a 0xRRGGBB value in the blue, green, red byte order of 24-bit pixels.
        auto put = [](uint8_t *p, uint32_t v) {
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
        };
        // Two pixels of three bytes make an even row width, so no padding pixel is needed.
        uint8_t picture[6], background[6], mask[6], output[6] = {};
        for (int i = 0; i < 2; ++i) {
            put(picture + 3 * i, c.picture);
            put(background + 3 * i, c.background);
            put(mask + 3 * i, 0x7F7F00u | uint32_t(c.maskBlue & 0xFF));
        }
        ComposePicture24(2, 1, output, picture, background, c.maskBlue == kNoMask ? nullptr : mask, &fill,
                         c.corner);
        for (int i = 0; i < 2; ++i) {
            // Rebuilds 0xRRGGBB from the blue, green, red bytes, the reverse of put.
            const uint32_t got =
                output[3 * i] | (output[3 * i + 1] << 8) | (uint32_t(output[3 * i + 2]) << 16);
            EXPECT_EQ(got, c.expected) << "pixel " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Picture, ComposeTable, ::testing::ValuesIn(AllDepthCases()),
                         [](const ::testing::TestParamInfo<DepthCase> &info) {
                             // The depth suffix keeps names unique, which gtest requires, because
                             // a row with depth 0 is instantiated twice.
                             return CaseName(info.param.c.name) + "At" + std::to_string(info.param.depth);
                         });

TEST(BlendPixel, WeightSetsTheTopByteAndTruncates) {
    uint32_t p = 0xAA0A141E;
    // Weight 0 keeps the colour yet still replaces the old top byte 0xAA with 0.
    BlendPixel32(&p, 0x00FFFFFF, 0);
    EXPECT_EQ(p, 0x000A141Eu);
    p = 0x00FFFFFF;
    BlendPixel32(&p, 0x00000000, 128);
    // 255 x (1 - 128/255) is 127, so each colour byte is 0x7F, under the weight 0x80.
    EXPECT_EQ(p, 0x807F7F7Fu);
    p = 0x00000000;
    BlendPixel32(&p, 0x00FF8001, 255);
    EXPECT_EQ(p, 0xFFFF8001u);
}

// Three-byte pixels have no place for the weight, so only the colours are checked.
TEST(BlendPixel, TwentyFourBitBlendsBlueGreenRed) {
    uint8_t p[3] = {255, 255, 255};
    const uint8_t black[3] = {0, 0, 0};
    BlendPixel24(p, black, 128);
    EXPECT_EQ(p[0], 127);
    EXPECT_EQ(p[1], 127);
    EXPECT_EQ(p[2], 127);
    // Three different values, so swapped components would show.
    const uint8_t other[3] = {1, 128, 255};
    BlendPixel24(p, other, 255);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 128);
    EXPECT_EQ(p[2], 255);
}

// A weight outside 0..255 (a damaged record) is taken at the nearest end, never wrapping a
// component.
TEST(BlendPixel, WeightOutsideTheRangeIsTakenAtItsEnd) {
    uint32_t p = 0x00102030;
    BlendPixel32(&p, 0x00FFFFFF, 400);
    // 400 acts as 255: the other colour replaces the pixel and the top byte reads 0xFF.
    EXPECT_EQ(p, 0xFFFFFFFFu);
    p = 0x00102030;
    BlendPixel32(&p, 0x00FFFFFF, -40);
    // -40 acts as 0, so the colour stays and the top byte is 0.
    EXPECT_EQ(p, 0x00102030u);
}

// The 24-bit composition runs over the whole row width, padding pixel included, and touches
// nothing beyond it.
TEST(ComposePicture24, RunsOverTheRowWidthOnly) {
    ImageFillRecord fill{};
    // Four pixels by two rows take 24 bytes; the output has three more, filled with 0xEE, as a
    // guard.
    std::vector<uint8_t> picture(3 * 4 * 2, 0x11), background(3 * 4 * 2, 0x22), output(3 * 4 * 2 + 3, 0xEE);
    // A zeroed record with no mask means mode 0 at level 0, so the picture's 0x11 must replace the
    // output and the background's 0x22 must not appear.
    ComposePicture24(4, 2, output.data(), picture.data(), background.data(), nullptr, &fill, 0);
    for (size_t i = 0; i < 24; ++i)
        EXPECT_EQ(output[i], 0x11) << i;
    // Index 24 is the first byte after the second row, where a write one pixel too far would land.
    EXPECT_EQ(output[24], 0xEE);
}

} // namespace
