// Picture files written and read back through the kit, in every format it handles.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/imaging/imaging.h"
#include "tests/case_names.h"
#include "tests/platform/imaging/imaging_test_util.h"

namespace {

// Saves generated pictures, reads them back and compares pixels, then checks the rules around
// that: ownership of pixel blocks, channel order, JPEG quality, and what is refused. Colour
// computes each pixel from its position, so a test can work out the expected value again instead
// of keeping a second picture. Tables drive the round trips, the refused saves and the unreadable
// files. Bitmaps hold memory blocks of their own, so the tests free what they make or load.
enum class Picture { Smooth, SmoothWithAlpha, SixColours, TwoColours, ManyColours };

// Depends only on its arguments, so the same call gives both the source pixel and the value
// expected later.
Bgra Colour(Picture kind, int x, int y) {
    switch (kind) {
    case Picture::Smooth:
        // On the 37 x 19 picture no channel wraps: the largest values are 216, 162 and 200. The
        // gentle slopes also suit JPEG.
        return {uint8_t(x * 6), uint8_t(y * 9), uint8_t(128 + x * 2), 255};
    case Picture::SmoothWithAlpha:
        // Alpha changes with nearly every pixel and may wrap: at x = 36, y = 18 it is 270, stored
        // as 14.
        return {uint8_t(x * 6), uint8_t(y * 9), uint8_t(200 - x * 3), uint8_t(x * 7 + y)};
    case Picture::SixColours: {
        static const Bgra six[6] = {{0, 0, 255, 255},     {0, 255, 0, 255}, {255, 0, 0, 255},
                                    {255, 255, 255, 255}, {0, 0, 0, 255},   {128, 128, 128, 255}};
        // Gives stripes three pixels wide that move on by one colour in each row: columns 0 to 2
        // are red in row 0 and green in row 1. Six colours fit a 4-bit palette without loss.
        return six[(x / 3 + y) % 6];
    }
    case Picture::TwoColours:
        // White where x + y is a multiple of 3, black elsewhere, so the two colours are not evenly
        // shared and swapping them would show.
        return (x + y) % 3 ? Bgra{0, 0, 0, 255} : Bgra{255, 255, 255, 255};
    case Picture::ManyColours:
        // On the 37 x 19 picture x * 7 and y * 13 stay below 256, so all 703 pixels differ and no
        // palette of 256 can hold them.
        return {uint8_t(x * 7), uint8_t(y * 13), uint8_t((x * y) & 255), 255};
    }
    // Reached only with a value outside the enum.
    return {};
}

struct RoundTrip {
    const char *name;
    int format;
    int saveBits;
    int loadBits;
    Picture picture;
    // The largest difference accepted: 0 where the format keeps every pixel, more for JPEG and for
    // the fixed palette.
    int tolerance;
    bool bottomUpSource;
    int infoBits; // bits per pixel the file information reports
};

// The depth reported need not be the depth asked for: the GIF is saved at 8 bits but reports 3,
// enough for its six colours. A case named for a bottom-up source checks that rows are not written
// in reverse order.
const RoundTrip kRoundTrips[] = {
    {"bmp 24 bits", FILE_BMP, 24, 24, Picture::Smooth, 0, false, 24},
    {"bmp 24 bits from a bottom up bitmap", FILE_BMP, 24, 24, Picture::Smooth, 0, true, 24},
    {"bmp 32 bits keeps alpha", FILE_BMP, 32, 32, Picture::SmoothWithAlpha, 0, false, 32},
    {"bmp 8 bits with the picture's own colours", FILE_BMP, 8, 24, Picture::SixColours, 0, false, 8},
    {"bmp 4 bits with the picture's own colours", FILE_BMP, 4, 24, Picture::SixColours, 0, false, 4},
    {"bmp 1 bit with two colours", FILE_BMP, 1, 24, Picture::TwoColours, 0, false, 1},
    {"bmp 8 bits with too many colours uses the fixed palette", FILE_BMP, 8, 24, Picture::ManyColours, 32,
     false, 8},
    {"png 24 bits", FILE_PNG, 24, 24, Picture::Smooth, 0, false, 24},
    {"png 24 bits from a bottom up bitmap", FILE_PNG, 24, 24, Picture::Smooth, 0, true, 24},
    {"png 32 bits keeps alpha", FILE_PNG, 32, 32, Picture::SmoothWithAlpha, 0, false, 32},
    {"gif 8 bits", FILE_GIF, 8, 24, Picture::SixColours, 0, false, 3},
    {"tiff 24 bits", FILE_TIF, 24, 24, Picture::Smooth, 0, false, 24},
    {"tiff 32 bits", FILE_TIF, 32, 32, Picture::Smooth, 0, true, 32},
    {"jpeg 24 bits within a tolerance", FILE_JPEG, 24, 24, Picture::Smooth, 12, false, 24},
    {"jpeg 24 bits loaded as 32", FILE_JPEG, 24, 32, Picture::Smooth, 12, false, 24},
    {"pcx 24 bits", FILE_PCX, 24, 24, Picture::Smooth, 0, false, 24},
    {"pcx 24 bits from a bottom up bitmap", FILE_PCX, 24, 24, Picture::SixColours, 0, true, 24},
    {"pcx 32 bits keeps alpha", FILE_PCX, 32, 32, Picture::SmoothWithAlpha, 0, false, 32},
    {"tga 24 bits", FILE_TGA, 24, 24, Picture::Smooth, 0, false, 24},
    {"tga 24 bits from a bottom up bitmap", FILE_TGA, 24, 24, Picture::Smooth, 0, true, 24},
    {"tga 32 bits keeps alpha", FILE_TGA, 32, 32, Picture::SmoothWithAlpha, 0, false, 32},
};

class RoundTripTest : public ImagingTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, WrittenPictureReadsBackWithTheSamePixels) {
    const RoundTrip &c = GetParam();
    const int width = 37; // odd, so rows are padded
    const int height = 19;
    // The source needs an alpha channel when the picture has one or the file is to store one;
    // otherwise 24 bits do.
    const int sourceBits = c.picture == Picture::SmoothWithAlpha || c.saveBits == 32 ? 32 : 24;
    KitBitmap source = MakeBitmap(
        width, height, sourceBits, [&](int x, int y) { return Colour(c.picture, x, y); }, c.bottomUpSource);
    const std::string path = PathOf("picture");
    ASSERT_EQ(L_SaveBitmap(path.c_str(), &source, c.format, c.saveBits, 2), KIT_SUCCESS);

    KitFileInfo info{};
    ASSERT_EQ(L_FileInfo(path.c_str(), &info, 0), KIT_SUCCESS);
    EXPECT_EQ(info.format, c.format);
    EXPECT_EQ(info.width, width);
    EXPECT_EQ(info.height, height);
    EXPECT_EQ(info.bitsPerPixel, c.infoBits);
    EXPECT_EQ(info.frameCount, 1);

    KitBitmap loaded{};
    ASSERT_EQ(L_LoadFile(path.c_str(), &loaded, c.loadBits, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_SUCCESS);
    EXPECT_EQ(loaded.width, info.width);
    EXPECT_EQ(loaded.height, info.height);
    EXPECT_EQ(loaded.bitsPerPixel, c.loadBits);
    EXPECT_EQ(loaded.flags & KIT_BITMAP_ALLOCATED, KIT_BITMAP_ALLOCATED);
    EXPECT_EQ(loaded.sourceFormat, c.format);
    // Rows are padded to four bytes: 37 pixels at 24 bits take 111 bytes, so a line is at least
    // 112.
    EXPECT_EQ(loaded.bytesPerLine % 4, 0);
    // Alpha is compared only if it was both saved and loaded. A JPEG loaded at 32 bits has none of
    // its own to compare.
    const bool alpha = c.saveBits == 32 && c.loadBits == 32;
    EXPECT_LE(LargestDifference(source, loaded, alpha), c.tolerance);
    L_FreeBitmap(&loaded);
    L_FreeBitmap(&source);
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const auto &info) { return CaseName(info.param.name); });

// Green is 40 and red 200 in every source pixel, so equal channels after loading can only come
// from a grey file.
TEST_F(ImagingTest, JpegEightBitsIsWrittenGrey) {
    KitBitmap source = MakeBitmap(16, 8, 24, [](int x, int) { return Bgra{uint8_t(x * 16), 40, 200, 255}; });
    const std::string path = PathOf("grey.jpg");
    ASSERT_EQ(L_SaveBitmap(path.c_str(), &source, FILE_JPEG, 8, 2), KIT_SUCCESS);
    KitFileInfo info{};
    ASSERT_EQ(L_FileInfo(path.c_str(), &info, 0), KIT_SUCCESS);
    EXPECT_EQ(info.bitsPerPixel, 8);
    KitBitmap loaded{};
    ASSERT_EQ(L_LoadFile(path.c_str(), &loaded, 24, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_SUCCESS);
    for (int x = 0; x < 16; x++) {
        const Bgra p = PixelAt(loaded, x, 4);
        EXPECT_EQ(p.r, p.g);
        EXPECT_EQ(p.g, p.b);
    }
    L_FreeBitmap(&loaded);
    L_FreeBitmap(&source);
}

// The last argument of L_SaveBitmap is the JPEG factor, where 2 is near the best quality and 255
// the smallest file. A detailed picture makes the difference in size plain.
TEST_F(ImagingTest, LowerJpegQualityFactorGivesLargerFiles) {
    KitBitmap source =
        MakeBitmap(64, 64, 24, [](int x, int y) { return Colour(Picture::ManyColours, x, y); });
    const std::string best = PathOf("best.jpg");
    const std::string smallest = PathOf("smallest.jpg");
    ASSERT_EQ(L_SaveBitmap(best.c_str(), &source, FILE_JPEG, 24, 2), KIT_SUCCESS);
    ASSERT_EQ(L_SaveBitmap(smallest.c_str(), &source, FILE_JPEG, 24, 255), KIT_SUCCESS);
    EXPECT_GT(Read(best).size(), Read(smallest).size());
    L_FreeBitmap(&source);
}

TEST_F(ImagingTest, RgbOrderSwapsRedAndBlue) {
    KitBitmap source = MakeBitmap(3, 2, 24, [](int, int) { return Bgra{10, 20, 30, 255}; });
    const std::string path = PathOf("order.png");
    ASSERT_EQ(L_SaveBitmap(path.c_str(), &source, FILE_PNG, 24, 0), KIT_SUCCESS);
    KitBitmap loaded{};
    ASSERT_EQ(L_LoadFile(path.c_str(), &loaded, 24, KIT_ORDER_RGB, 3, nullptr, nullptr), KIT_SUCCESS);
    EXPECT_EQ(loaded.colorOrder, KIT_ORDER_RGB);
    // Reads the bytes directly, since PixelAt allows for the channel order and would hide a swap.
    // In RGB order the first byte is red, 30. The lock is released before the bitmap is freed.
    const auto *raw = static_cast<const uint8_t *>(GlobalLock(loaded.pixels));
    EXPECT_EQ(raw[0], 30);
    EXPECT_EQ(raw[2], 10);
    GlobalUnlock(loaded.pixels);
    EXPECT_EQ(PixelAt(loaded, 1, 1), (Bgra{10, 20, 30, 255}));
    L_FreeBitmap(&loaded);
    L_FreeBitmap(&source);
}

TEST_F(ImagingTest, CopyHasPixelsOfItsOwnAndFreeReleasesThem) {
    KitBitmap source =
        MakeBitmap(5, 4, 32, [](int x, int y) { return Colour(Picture::SmoothWithAlpha, x, y); });
    // Taken after the source was made, so it includes the source's block. The copy makes it blocks
    // + 1, freeing the source brings it back to blocks, and freeing the copy leaves blocks - 1.
    const size_t blocks = PlatLiveMemoryBlocks();
    KitBitmap copy{};
    ASSERT_EQ(L_CopyBitmap(&copy, &source), KIT_SUCCESS);
    EXPECT_EQ(PlatLiveMemoryBlocks(), blocks + 1);
    EXPECT_NE(copy.pixels, source.pixels);
    EXPECT_EQ(copy.width, 5);
    EXPECT_EQ(copy.bitsPerPixel, 32);
    EXPECT_EQ(copy.flags & KIT_BITMAP_ALLOCATED, KIT_BITMAP_ALLOCATED);
    L_FreeBitmap(&source);
    EXPECT_EQ(source.flags & KIT_BITMAP_ALLOCATED, 0u);
    EXPECT_EQ(source.pixels, 0u);
    EXPECT_EQ(PlatLiveMemoryBlocks(), blocks);
    // The copy is read after the source was freed, so pixels shared between the two would be
    // caught.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(PixelAt(copy, x, y), Colour(Picture::SmoothWithAlpha, x, y));
    EXPECT_EQ(L_FreeBitmap(&copy), KIT_SUCCESS);
    EXPECT_EQ(L_FreeBitmap(&copy), KIT_SUCCESS); // a second free finds nothing to free
    EXPECT_EQ(PlatLiveMemoryBlocks(), blocks - 1);
}

TEST_F(ImagingTest, FreeLeavesPixelsThatAreNotMarkedOurs) {
    KitBitmap borrowed = MakeBitmap(2, 2, 24, [](int, int) { return Bgra{1, 2, 3, 255}; });
    // With the ownership flag cleared, L_FreeBitmap must leave the block alone. The test keeps the
    // handle so that it can check the block and free it itself.
    const HGLOBAL pixels = borrowed.pixels;
    borrowed.flags = 0;
    L_FreeBitmap(&borrowed);
    EXPECT_GT(GlobalSize(pixels), 0u);
    GlobalFree(pixels);
}

TEST_F(ImagingTest, CopyAndSaveRefuseBitmapsWithoutPixels) {
    KitBitmap empty{};
    KitBitmap copy{};
    EXPECT_EQ(L_CopyBitmap(&copy, &empty), KIT_ERR_BAD_ARGUMENT);
    EXPECT_EQ(L_SaveBitmap(PathOf("x.bmp").c_str(), &empty, FILE_BMP, 24, 0), KIT_ERR_BAD_ARGUMENT);
    KitBitmap lying = MakeBitmap(4, 4, 24, [](int, int) { return Bgra{}; });
    // The 4 x 4 picture takes 48 bytes and 400 rows would need 4800. The true height is put back
    // before the bitmap is freed.
    lying.height = 400; // more rows than the block holds
    EXPECT_EQ(L_CopyBitmap(&copy, &lying), KIT_ERR_BAD_ARGUMENT);
    lying.height = 4;
    L_FreeBitmap(&lying);
}

struct Refusal {
    const char *name;
    int format;
    int bits;
    int expected;
};

// Two kinds of refusal: a format that can be written but not at this depth, and a format that is
// not written at any depth.
const Refusal kSaveRefusals[] = {
    {"pcx at 8 bits", FILE_PCX, 8, KIT_ERR_BITS_PER_PIXEL},
    {"tga at 16 bits", FILE_TGA, 16, KIT_ERR_BITS_PER_PIXEL},
    {"psd is not written", FILE_PSD, 24, KIT_ERR_FORMAT_UNSUPPORTED},
    {"bmp at 16 bits", FILE_BMP, 16, KIT_ERR_BITS_PER_PIXEL},
    {"png at 8 bits", FILE_PNG, 8, KIT_ERR_BITS_PER_PIXEL},
    {"jpeg at 32 bits", FILE_JPEG, 32, KIT_ERR_BITS_PER_PIXEL},
    {"gif at 24 bits", FILE_GIF, 24, KIT_ERR_BITS_PER_PIXEL},
    {"tiff at 8 bits", FILE_TIF, 8, KIT_ERR_BITS_PER_PIXEL},
};

class SaveRefusalTest : public ImagingTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SaveRefusalTest, RefusedWithoutWritingAFile) {
    KitBitmap source = MakeBitmap(4, 4, 24, [](int, int) { return Bgra{9, 9, 9, 255}; });
    const std::string path = PathOf("refused");
    EXPECT_EQ(L_SaveBitmap(path.c_str(), &source, GetParam().format, GetParam().bits, 0),
              GetParam().expected);
    // A refused save must not leave even an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
    L_FreeBitmap(&source);
}

INSTANTIATE_TEST_SUITE_P(Formats, SaveRefusalTest, ::testing::ValuesIn(kSaveRefusals),
                         [](const auto &info) { return CaseName(info.param.name); });

struct Foreign {
    const char *name;
    std::vector<uint8_t> bytes;
    int expected;
};

// Fills up with zeros so that a file is not refused merely for being short. A size below that of
// head would cut it.
std::vector<uint8_t> Padded(std::vector<uint8_t> head, size_t size) {
    head.resize(size, 0);
    return head;
}

class ForeignFileTest : public ImagingTest, public ::testing::WithParamInterface<Foreign> {};

// Both calls have to give the same error, so a caller can rely on L_FileInfo to foretell it.
TEST_P(ForeignFileTest, InfoAndLoadRefuseIt) {
    const std::string path = Write("foreign", GetParam().bytes);
    KitFileInfo info{};
    KitBitmap bitmap{};
    EXPECT_EQ(L_FileInfo(path.c_str(), &info, 0), GetParam().expected);
    EXPECT_EQ(L_LoadFile(path.c_str(), &bitmap, 24, KIT_ORDER_BGR, 3, nullptr, nullptr), GetParam().expected);
    EXPECT_EQ(bitmap.flags, 0u);
}

// The PCX case is longer than the 128-byte header, and the padding leaves its plane count at byte
// 65 zero. The empty file opens without trouble, so it counts as unknown and not as a failure to
// open.
INSTANTIATE_TEST_SUITE_P(
    Formats, ForeignFileTest,
    ::testing::Values(
        Foreign{"pcx without planes is corrupt", Padded({0x0A, 5, 1, 8}, 200), KIT_ERR_CORRUPT},
        Foreign{"photoshop", Padded({'8', 'B', 'P', 'S', 0, 1}, 64), KIT_ERR_FORMAT_UNSUPPORTED},
        Foreign{"placeable metafile", Padded({0xD7, 0xCD, 0xC6, 0x9A}, 64), KIT_ERR_FORMAT_UNSUPPORTED},
        Foreign{"postscript", Padded({'%', '!', 'P', 'S'}, 64), KIT_ERR_FORMAT_UNSUPPORTED},
        Foreign{"plain text", {'h', 'e', 'l', 'l', 'o', '\n'}, KIT_ERR_FORMAT_UNKNOWN},
        Foreign{"empty file", {}, KIT_ERR_FORMAT_UNKNOWN}),
    [](const auto &info) { return CaseName(info.param.name); });

// A path that leads nowhere and a null path give different errors.
TEST_F(ImagingTest, MissingFileIsRefused) {
    KitFileInfo info{};
    KitBitmap bitmap{};
    const std::string path = PathOf("missing.bmp");
    EXPECT_EQ(L_FileInfo(path.c_str(), &info, 0), KIT_ERR_FILE_OPEN);
    EXPECT_EQ(L_LoadFile(path.c_str(), &bitmap, 24, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_ERR_FILE_OPEN);
    EXPECT_EQ(L_FileInfo(nullptr, &info, 0), KIT_ERR_BAD_ARGUMENT);
}

} // namespace
