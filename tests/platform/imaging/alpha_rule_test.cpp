// One rule for alpha in every format that carries it: kept as stored at 32 bits, blended
// onto black (colour x alpha / 255, rounded, no gamma) at 24.
#include <gtest/gtest.h>

#include "platform/imaging/imaging.h"
#include "tests/case_names.h"
#include "tests/platform/imaging/imaging_test_util.h"

namespace {

struct AlphaFormat {
    const char *name;
    int format;
};

const AlphaFormat kAlphaFormats[] = {
    {"png", FILE_PNG}, {"tiff", FILE_TIF}, {"bmp", FILE_BMP}, {"tga", FILE_TGA}, {"pcx", FILE_PCX},
};

// Every alpha from clear to opaque against colours from dark to light.
Bgra Translucent(int x, int y) {
    return {uint8_t(255 - x * 4), uint8_t(x * 4 + y), uint8_t(200 - y * 9), uint8_t(x * 4 + y / 8)};
}

uint8_t OntoBlack(uint8_t colour, uint8_t alpha) {
    return uint8_t((colour * alpha + 127) / 255);
}

class AlphaRuleTest : public ImagingTest, public ::testing::WithParamInterface<AlphaFormat> {};

TEST_P(AlphaRuleTest, AlphaIsKeptAtThirtyTwoBitsAndGoesOntoBlackAtTwentyFour) {
    const int width = 64; // alpha runs 0..255 along each row
    const int height = 16;
    KitBitmap source = MakeBitmap(width, height, 32, Translucent);
    const std::string path = PathOf("alpha");
    ASSERT_EQ(L_SaveBitmap(path.c_str(), &source, GetParam().format, 32, 0), KIT_SUCCESS);
    L_FreeBitmap(&source);
    KitBitmap kept{};
    KitBitmap blended{};
    ASSERT_EQ(L_LoadFile(path.c_str(), &kept, 32, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_SUCCESS);
    ASSERT_EQ(L_LoadFile(path.c_str(), &blended, 24, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_SUCCESS);
    EXPECT_EQ(blended.bitsPerPixel, 24);
    EXPECT_EQ(blended.bytesPerLine, (width * 3 + 3) & ~3);
    EXPECT_EQ(GlobalSize(blended.pixels), size_t(blended.bytesPerLine) * size_t(height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const Bgra c = Translucent(x, y);
            ASSERT_EQ(PixelAt(kept, x, y), c) << "32 bits at " << x << ", " << y;
            const Bgra onto{OntoBlack(c.b, c.a), OntoBlack(c.g, c.a), OntoBlack(c.r, c.a), 255};
            ASSERT_EQ(PixelAt(blended, x, y), onto) << "24 bits at " << x << ", " << y;
        }
    L_FreeBitmap(&kept);
    L_FreeBitmap(&blended);
}

INSTANTIATE_TEST_SUITE_P(Formats, AlphaRuleTest, ::testing::ValuesIn(kAlphaFormats),
                         [](const auto &info) { return CaseName(info.param.name); });

} // namespace
