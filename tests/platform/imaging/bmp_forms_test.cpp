// Bitmap files in each stored form, built here byte by byte, read into the same picture.
#include <gtest/gtest.h>

#include "platform/imaging/imaging.h"
#include "tests/case_names.h"
#include "tests/platform/imaging/imaging_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, lowest first, as BMP stores its numbers: 0x4001 in 2 bytes becomes
// 01 40.
void Le(Bytes &b, uint32_t v, int n) {
    for (int i = 0; i < n; i++)
        b.push_back(uint8_t(v >> (8 * i)));
}

// The picture every form holds: 3 x 2, top row red, green, blue; bottom row white,
// black, grey. Palette indices below refer to kPalette.
const Bgra kRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlue{255, 0, 0, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255}, kGrey{128, 128, 128, 255};
// Top row first, so pixel (x, y) is entry y * 3 + x whatever row order the file uses.
const std::vector<Bgra> kPicture = {kRed, kGreen, kBlue, kWhite, kBlack, kGrey};
// Black has index 0, which is also what pixels skipped by a run-length file come out as.
const std::vector<Bgra> kPalette = {kBlack, kRed, kGreen, kBlue, kWhite, kGrey};

// File header, info header (40 bytes, or the 12-byte core header), palette, pixels.
Bytes Bmp(int bits, int height, uint32_t compression, const std::vector<Bgra> &palette, const Bytes &pixels,
          bool core = false) {
    const uint32_t headerSize = core ? 12 : 40;
    const uint32_t entry = core ? 3 : 4;
    // Where the pixels start: 14 + 40 + 6 * 4 = 78 with the full palette, or 14 + 12 = 26 for the
    // core header without one.
    const uint32_t offset = 14 + headerSize + uint32_t(palette.size()) * entry;
    Bytes b = {'B', 'M'};
    Le(b, offset + uint32_t(pixels.size()), 4);
    Le(b, 0, 4);
    Le(b, offset, 4);
    Le(b, headerSize, 4);
    if (core) {
        Le(b, 3, 2);
        // The height has only 16 bits here, so the core form is used bottom up only.
        Le(b, uint32_t(height), 2);
        Le(b, 1, 2);
        Le(b, uint32_t(bits), 2);
    } else {
        Le(b, 3, 4);
        // A negative height marks rows stored top first; the cast keeps its two's complement bits,
        // so -2 is written as FE FF FF FF.
        Le(b, uint32_t(height), 4);
        Le(b, 1, 2);
        Le(b, uint32_t(bits), 2);
        Le(b, compression, 4);
        Le(b, uint32_t(pixels.size()), 4);
        Le(b, 2835, 4);
        Le(b, 2835, 4);
        // The number of colours lands at byte 14 + 32 = 46 of the file, which a broken file below
        // overwrites.
        Le(b, uint32_t(palette.size()), 4);
        Le(b, 0, 4);
    }
    for (const Bgra &c : palette) {
        b.push_back(c.b);
        b.push_back(c.g);
        b.push_back(c.r);
        if (!core)
            b.push_back(0);
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

Bytes TrueColourRows(int bytesPerPixel, bool topDown) {
    Bytes out;
    for (int row = 0; row < 2; row++) {
        // Bottom-up files store picture row 1 first, then row 0.
        const int y = topDown ? row : 1 - row;
        for (int x = 0; x < 3; x++) {
            const Bgra &c = kPicture[size_t(y * 3 + x)];
            out.insert(out.end(), {c.b, c.g, c.r});
            if (bytesPerPixel == 4)
                out.push_back(0); // unused: the picture is opaque
        }
        // Counting the whole buffer works because each row starts at a multiple of 4: three pixels
        // at 24 bits are 9 bytes, padded to 12.
        while (out.size() % 4)
            out.push_back(0);
    }
    return out;
}

struct Form {
    const char *name;
    std::function<Bytes()> make;
    // The depth stored in the file, which L_FileInfo must report even though the test loads at 24
    // bits.
    int infoBits;
    std::vector<Bgra> expected;
};

const Form kForms[] = {
    {"8 bits bottom up",
     [] {
         // The bottom row comes first: 4, 0, 5 are white, black and grey, then one byte of
         // padding.
         return Bmp(8, 2, 0, kPalette, {4, 0, 5, 0, 1, 2, 3, 0});
     },
     8, kPicture},
    {"8 bits top down",
     [] {
         return Bmp(8, -2, 0, kPalette, {1, 2, 3, 0, 4, 0, 5, 0});
     },
     8, kPicture},
    {"4 bits",
     [] {
         // Two indices to a byte, high half first: 0x12, 0x30 hold 1, 2, 3 and an unused half.
         return Bmp(4, 2, 0, kPalette, {0x40, 0x50, 0, 0, 0x12, 0x30, 0, 0});
     },
     4, kPicture},
    {"1 bit",
     [] {
         // The highest bit is the leftmost pixel: 0x40 starts 010, black, white, black; 0xA0
         // starts 101, white, black, white.
         return Bmp(1, 2, 0, {kBlack, kWhite}, {0x40, 0, 0, 0, 0xA0, 0, 0, 0});
     },
     1,
     {kWhite, kBlack, kWhite, kBlack, kWhite, kBlack}},
    {"24 bits bottom up", [] { return Bmp(24, 2, 0, {}, TrueColourRows(3, false)); }, 24, kPicture},
    {"24 bits top down", [] { return Bmp(24, -2, 0, {}, TrueColourRows(3, true)); }, 24, kPicture},
    {"24 bits with the core header", [] { return Bmp(24, 2, 0, {}, TrueColourRows(3, false), true); }, 24,
     kPicture},
    {"32 bits with unused fourth bytes", [] { return Bmp(32, -2, 0, {}, TrueColourRows(4, true)); }, 32,
     kPicture},
    {"16 bits five five five",
     [] {
         // red 0x7C00, green 0x03E0, blue 0x001F; white is 0x7FFF, grey is not exact in 5 bits
         return Bmp(16, -2, 0, {},
                    {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00, 0, 0});
     },
     16,
     {kRed, kGreen, kBlue, kWhite, kBlack, kBlack}},
    {"rle8 with runs and a literal run",
     [] {
         // Data comes in pairs of count and index. A count of 0 is an escape: 0 ends the line, 1
         // ends the bitmap, 2 moves, and 3 or more starts that many literal pixels, padded to an
         // even number of bytes.
         return Bmp(8, 2, 1, kPalette,
                    {1, 4, 1, 0, 1, 5, 0, 0, // bottom row: three runs of one, end of line
                     0, 3, 1, 2, 3, 0, 0, 0, // top row: literal run of three, padded; end of line
                     0, 1});                 // end of bitmap
     },
     8, kPicture},
    {"rle8 with a move",
     [] {
         // The move is relative. After one pixel the position is x 1, so 0 across and 1 up lands
         // on the second pixel of the top row.
         return Bmp(8, 2, 1, kPalette,
                    {1, 4,         // bottom row: one white pixel, the rest left unpainted
                     0, 2, 0, 1,   // move up 1: top row, second pixel
                     2, 5, 0, 1}); // two grey, end of bitmap
     },
     8,
     {kBlack, kGrey, kGrey, kWhite, kBlack, kBlack}},
    {"rle4 with runs and a literal run",
     [] {
         return Bmp(4, 2, 2, kPalette,
                    {1, 0x40, 1, 0x00, 1, 0x50, 0, 0, // bottom row
                     0, 3, 0x12, 0x30, 0, 0,          // top row: three literal pixels in two bytes
                     0, 1});
     },
     4, kPicture},
    {"rle4 alternating run",
     [] {
         // A run alternates between the two halves of its byte: 3, 0x41 paints 4, 1, 4, which is
         // white, red, white.
         return Bmp(4, 2, 2, kPalette, {3, 0x41, 0, 0, 3, 0x23, 0, 1});
     },
     4,
     {kGreen, kBlue, kGreen, kWhite, kRed, kWhite}},
};

class BmpFormTest : public ImagingTest, public ::testing::WithParamInterface<Form> {};

TEST_P(BmpFormTest, ReadsThePicture) {
    const std::string path = Write("form.bmp", GetParam().make());
    KitFileInfo info{};
    ASSERT_EQ(L_FileInfo(path.c_str(), &info, 0), KIT_SUCCESS);
    EXPECT_EQ(info.format, FILE_BMP);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.bitsPerPixel, GetParam().infoBits);
    KitBitmap bitmap{};
    // Loading at 24 bits brings every form to one layout, so one comparison serves them all.
    ASSERT_EQ(L_LoadFile(path.c_str(), &bitmap, 24, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_SUCCESS);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(PixelAt(bitmap, x, y), GetParam().expected[size_t(y * 3 + x)])
                << "at " << x << ", " << y;
    L_FreeBitmap(&bitmap);
}

INSTANTIATE_TEST_SUITE_P(Forms, BmpFormTest, ::testing::ValuesIn(kForms),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(ImagingTest, BmpThirtyTwoBitsWithAlphaKeepsIt) {
    Bytes pixels = TrueColourRows(4, true);
    // The fourth byte of the first pixel. One value other than 0 makes the fourth bytes count as
    // alpha, so the next pixel must read 0 and not opaque. In the form above, where they are all
    // 0, they count as unused.
    pixels[3] = 0x40;
    const std::string path = Write("alpha.bmp", Bmp(32, -2, 0, {}, pixels));
    KitBitmap bitmap{};
    ASSERT_EQ(L_LoadFile(path.c_str(), &bitmap, 32, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_SUCCESS);
    EXPECT_EQ(PixelAt(bitmap, 0, 0).a, 0x40);
    EXPECT_EQ(PixelAt(bitmap, 1, 0).a, 0);
    L_FreeBitmap(&bitmap);
}

struct BadBmp {
    const char *name;
    std::function<Bytes()> make;
    int expected;
};

const BadBmp kBadBmps[] = {
    {"rle8 without its end",
     [] {
         return Bmp(8, 2, 1, kPalette, {1, 4, 0, 0});
     },
     KIT_ERR_FILE_READ},
    {"rle8 literal run past the end",
     [] {
         // The literal run claims 200 pixels but only two bytes follow.
         return Bmp(8, 2, 1, kPalette, {0, 200, 1, 2});
     },
     KIT_ERR_FILE_READ},
    {"rle8 top down",
     [] {
         // Run-length data is allowed only with rows stored bottom up.
         return Bmp(8, -2, 1, kPalette, {0, 1});
     },
     KIT_ERR_CORRUPT},
    {"rle4 on 8 bits",
     [] {
         // Compression 2 belongs to 4-bit pictures, so the header contradicts itself.
         return Bmp(8, 2, 2, kPalette, {0, 1});
     },
     KIT_ERR_CORRUPT},
    {"pixels missing",
     [] {
         return Bmp(24, 2, 0, {}, {1, 2, 3});
     },
     KIT_ERR_FILE_READ},
    {"palette missing",
     [] {
         Bytes b = Bmp(8, 2, 0, kPalette, {});
         b[46] = 200; // 200 colours claimed
         // The palette starts at byte 54, so only 6 bytes of the 800 claimed remain.
         b.resize(60);
         return b;
     },
     KIT_ERR_FILE_READ},
    {"unknown header size",
     [] {
         Bytes b = Bmp(24, 2, 0, {}, TrueColourRows(3, false));
         // Byte 14 is the low byte of the header size, turned here from 40 into 20.
         b[14] = 20;
         return b;
     },
     KIT_ERR_CORRUPT},
    {"zero width",
     [] {
         Bytes b = Bmp(24, 2, 0, {}, TrueColourRows(3, false));
         // Byte 18 is the low byte of the width; the others are already 0.
         b[18] = 0;
         return b;
     },
     KIT_ERR_CORRUPT},
    {"seven bits per pixel", [] { return Bmp(7, 2, 0, {}, Bytes(16)); }, KIT_ERR_CORRUPT},
    {"wider than the side cap",
     [] {
         Bytes b = Bmp(24, 2, 0, {}, TrueColourRows(3, false));
         // The width becomes 0x4001. The file has far too few pixels for that, yet the expected
         // error is the size one, so the size must be checked before the pixels are read.
         b[18] = 0x01;
         b[19] = 0x40;
         b[20] = 0x00; // 16385
         return b;
     },
     KIT_ERR_TOO_LARGE},
};

class BadBmpTest : public ImagingTest, public ::testing::WithParamInterface<BadBmp> {};

TEST_P(BadBmpTest, LoadRefusesIt) {
    const std::string path = Write("bad.bmp", GetParam().make());
    KitBitmap bitmap{};
    EXPECT_EQ(L_LoadFile(path.c_str(), &bitmap, 24, KIT_ORDER_BGR, 3, nullptr, nullptr), GetParam().expected);
    // A failed load leaves the bitmap without allocated pixels, so there is nothing to free.
    EXPECT_EQ(bitmap.flags, 0u);
}

INSTANTIATE_TEST_SUITE_P(Bmp, BadBmpTest, ::testing::ValuesIn(kBadBmps),
                         [](const auto &info) { return CaseName(info.param.name); });

} // namespace
