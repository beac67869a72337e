// PCX and Targa forms our own writer does not make: palettes, planes, run-length packets,
// grey and 16-bit pixels, and pictures stored from another corner.
#include <gtest/gtest.h>

#include <vector>

#include "platform/imaging/imaging.h"
#include "tests/case_names.h"
#include "tests/platform/imaging/imaging_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds Targa and PCX files byte by byte and checks how the loader reads or refuses them. The
// header helpers and Join make each file in memory, a parameterised test writes it to disk, and
// the result is compared with pixels or an error code worked out by hand. Good files go through
// both L_FileInfo and L_LoadFile, and bad ones only through L_LoadFile. Expected pixels are listed
// top row first, whatever corner the file starts from.
constexpr Bgra kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255}, kRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255},
               kBlue{255, 0, 0, 255};

// An 18-byte Targa header.
Bytes TgaHeader(uint8_t type, int w, int h, uint8_t depth, uint8_t descriptor, uint8_t mapType = 0,
                int mapFirst = 0, int mapLength = 0, uint8_t mapBits = 0) {
    // Two-byte values go low byte first, so a width of 4000 (0x0FA0) is stored as A0 0F. The first
    // byte, the length of an identification text, is 0, so the colour map or the pixels follow the
    // header directly.
    return Bytes{0,
                 mapType,
                 type,
                 uint8_t(mapFirst),
                 uint8_t(mapFirst >> 8),
                 uint8_t(mapLength),
                 uint8_t(mapLength >> 8),
                 mapBits,
                 0,
                 0,
                 0,
                 0,
                 uint8_t(w),
                 uint8_t(w >> 8),
                 uint8_t(h),
                 uint8_t(h >> 8),
                 depth,
                 descriptor};
}

// A 128-byte PCX header for a w x h picture.
Bytes PcxHeader(uint8_t bitsPerPlane, uint8_t planes, int w, int h, int bytesPerLine, uint8_t encoding = 1) {
    // The palette from byte 16 on stays zero, which is black, unless a case fills it in.
    Bytes b(128, 0);
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = encoding;
    b[3] = bitsPerPlane;
    // PCX stores the last column and row, not the size: a width of 3 is written as 2.
    b[8] = uint8_t(w - 1);
    b[9] = uint8_t((w - 1) >> 8);
    b[10] = uint8_t(h - 1);
    b[11] = uint8_t((h - 1) >> 8);
    b[65] = planes;
    b[66] = uint8_t(bytesPerLine);
    b[67] = uint8_t(bytesPerLine >> 8);
    return b;
}

// The first argument is taken by value, so the caller's bytes stay as they were and calls can be
// nested.
Bytes Join(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct FormCase {
    const char *name;
    Bytes file;
    int format;
    // infoBits is the depth stored in the file, which L_FileInfo reports, and not the 32 bits the
    // test loads at.
    int width, height, infoBits;
    std::vector<Bgra> pixels; // rows top first, as loaded at 32 bits
};

// In the 16-bit case the bytes 00 FC form 0xFC00: the alpha bit set, red at 31 of 31, green and
// blue 0. In the packed case encoding 0 means plain bytes, so 0xF9 is no run count but two pixels,
// high half first: colour 15, then colour 9.
std::vector<FormCase> Forms() {
    // A Targa packet's top bit marks a run and its low seven bits hold the count less one. The
    // first case stores red, green, blue from right to left, so the top row reads blue, green,
    // red. In the mapped case index 5 is the first map entry, blue, and 6 the second, green. The
    // stored row 5, 6 is the bottom one and 6, 5 the top.
    std::vector<FormCase> cases;
    // 3 x 2, rows stored top first and right to left, run and raw packets mixed.
    cases.push_back({"tga run length from the top right",
                     Join(TgaHeader(10, 3, 2, 24, 0x30),
                          {/* run of 1 */ 0x80, 0, 0, 255, /* raw of 2 */ 0x01, 0, 255, 0, 255, 0, 0,
                           /* run of 3 */ 0x82, 255, 255, 255}),
                     FILE_TGA,
                     3,
                     2,
                     24,
                     {kBlue, kGreen, kRed, kWhite, kWhite, kWhite}});
    // 2 x 2 colour-mapped, the map numbered from 5, rows bottom first.
    cases.push_back({"tga colour mapped",
                     Join(TgaHeader(1, 2, 2, 8, 0, 1, 5, 2, 24), {255, 0, 0, 0, 255, 0, 5, 6, 6, 5}),
                     FILE_TGA,
                     2,
                     2,
                     8,
                     {kGreen, kBlue, kBlue, kGreen}});
    // 0x81 is a run of two, and the grey value 0x80 goes to blue, green and red alike, with full
    // alpha.
    cases.push_back({"tga grey run length",
                     Join(TgaHeader(11, 2, 1, 8, 0x20), {0x81, 0x80}),
                     FILE_TGA,
                     2,
                     1,
                     8,
                     {{128, 128, 128, 255}, {128, 128, 128, 255}}});
    // 16 bits: one opaque red, one transparent black.
    cases.push_back({"tga 16 bits with an alpha bit",
                     Join(TgaHeader(2, 2, 1, 16, 0x21), {0x00, 0xFC, 0x00, 0x00}),
                     FILE_TGA,
                     2,
                     1,
                     16,
                     {kRed, {0, 0, 0, 0}}});
    // 256 colours, the run of white crossing from the first row into the second.
    {
        // One marker byte and 256 entries of three bytes, red first, so entry i starts at 1 + 3 *
        // i.
        Bytes tail(769, 0);
        tail[0] = 0x0C;
        tail[1 + 3 * 1] = 255;     // 1 red
        tail[1 + 3 * 2 + 2] = 255; // 2 blue
        tail[1 + 3 * 3] = tail[1 + 3 * 3 + 1] = tail[1 + 3 * 3 + 2] = 255;
        // Lines are 4 bytes for 3 pixels, so each ends in a filler byte. The data unpacks to 1 2 3
        // 3 and 3 2 2 2: the run of three 3s covers a pixel and the filler of the first line and
        // the first pixel of the second.
        cases.push_back({"pcx 256 colours with a run across rows",
                         Join(Join(PcxHeader(8, 1, 3, 2, 4), {1, 2, 0xC3, 3, 0xC3, 2}), tail),
                         FILE_PCX,
                         3,
                         2,
                         8,
                         {kRed, kBlue, kWhite, kWhite, kBlue, kBlue}});
    }
    // 0xC1 is a run of one, giving 0xA0, or 101 in its top bits: white, black, white. 0x40 starts
    // 010 and gives the opposite row. The zeros fill each line to 2 bytes.
    cases.push_back({"pcx black and white",
                     Join(PcxHeader(1, 1, 3, 2, 2), {0xC1, 0xA0, 0, 0x40, 0}),
                     FILE_PCX,
                     3,
                     2,
                     1,
                     {kWhite, kBlack, kWhite, kBlack, kWhite, kBlack}});
    // 16 colours in four bit planes, the header palette giving colour 5 red.
    {
        // Each plane is a line of 2 bytes and holds one bit of every colour number, the lowest bit
        // first. Colour 5 is binary 0101, hence 0x80 in planes 0 and 2.
        Bytes head = PcxHeader(1, 4, 2, 1, 2);
        head[16 + 3 * 5] = 255;
        // Pixel 0 is colour 5 (planes 0 and 2), pixel 1 colour 0.
        cases.push_back({"pcx 16 colours in planes", Join(head, {0x80, 0, 0, 0, 0x80, 0, 0, 0}), FILE_PCX, 2, 1, 4,
                         {kRed, kBlack}});
    }
    // 16 colours packed two to a byte, no palette in the header: the standard colours.
    cases.push_back({"pcx 16 packed colours with the standard palette",
                     Join(PcxHeader(4, 1, 2, 1, 2, 0), {0xF9, 0}),
                     FILE_PCX,
                     2,
                     1,
                     4,
                     {kWhite, {0xFF, 0x55, 0x55, 255}}});
    return cases;
}

class FormTest : public ImagingTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(FormTest, ReadsThePixelsInTheirPlaces) {
    const FormCase &c = GetParam();
    const std::string path = Write("form", c.file);
    KitFileInfo info{};
    ASSERT_EQ(L_FileInfo(path.c_str(), &info, 0), KIT_SUCCESS);
    EXPECT_EQ(info.format, c.format);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.bitsPerPixel, c.infoBits);
    KitBitmap loaded{};
    // Loading at 32 bits keeps alpha, which the transparent pixel of the 16-bit case needs.
    ASSERT_EQ(L_LoadFile(path.c_str(), &loaded, 32, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_SUCCESS);
    EXPECT_EQ(loaded.sourceFormat, c.format);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++)
            EXPECT_EQ(PixelAt(loaded, x, y), c.pixels[size_t(y * c.width + x)]) << "at " << x << ", " << y;
    L_FreeBitmap(&loaded);
}

INSTANTIATE_TEST_SUITE_P(Forms, FormTest, ::testing::ValuesIn(Forms()),
                         [](const auto &info) { return CaseName(info.param.name); });

struct BadCase {
    const char *name;
    Bytes file;
    int expected;
};

class BadFormTest : public ImagingTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadFormTest, IsRefusedWithoutAPixelBlock) {
    const std::string path = Write("bad", GetParam().file);
    // Starts zeroed, so flags or a pixel handle left by a failed load would show.
    KitBitmap bitmap{};
    EXPECT_EQ(L_LoadFile(path.c_str(), &bitmap, 24, KIT_ORDER_BGR, 3, nullptr, nullptr), GetParam().expected);
    EXPECT_EQ(bitmap.flags, 0u);
    EXPECT_EQ(bitmap.pixels, 0u);
}

// Each file has one defect. The narrow line gives 4 bytes for 8 pixels, yet all 3 x 4 data bytes
// are there, so the header is at fault and not the length. The raw packet 0x03 promises 4 pixels,
// 12 bytes, and has 4. The map needs 200 x 3 = 600 bytes and has 30. The large PCX needs
// 48,000,000 bytes and its one run gives 63.
INSTANTIATE_TEST_SUITE_P(
    Forms, BadFormTest,
    ::testing::Values(
        BadCase{"pcx of 2 bits a pixel", Join(PcxHeader(2, 1, 4, 1, 2), {0, 0}), KIT_ERR_FORMAT_UNSUPPORTED},
        BadCase{"pcx whose line is narrower than its picture", Join(PcxHeader(8, 3, 8, 1, 4), Bytes(12, 0)),
                KIT_ERR_CORRUPT},
        BadCase{"pcx ending inside a run", Join(PcxHeader(8, 1, 4, 4, 4), {0xC8, 1, 0xC8}), KIT_ERR_FILE_READ},
        BadCase{"pcx claiming far more rows than its bytes hold", Join(PcxHeader(8, 3, 4000, 4000, 4000), {0xFF, 1}),
                KIT_ERR_FILE_READ},
        BadCase{"tga ending inside a raw packet", Join(TgaHeader(10, 4, 1, 24, 0), {0x03, 1, 2, 3, 4}),
                KIT_ERR_FILE_READ},
        BadCase{"tga whose map is cut off", Join(TgaHeader(1, 1, 1, 8, 0, 1, 0, 200, 24), Bytes(30, 0)),
                KIT_ERR_FILE_READ},
        BadCase{"tga claiming far more pixels than its bytes hold", Join(TgaHeader(2, 4000, 4000, 32, 0), Bytes(64, 1)),
                KIT_ERR_FILE_READ}),
    [](const auto &info) { return CaseName(info.param.name); });

} // namespace
