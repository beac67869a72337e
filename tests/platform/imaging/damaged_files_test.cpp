// Truncated, corrupt and oversized pictures are refused, in every format read, without
// leaving a pixel block behind.
#include <gtest/gtest.h>

#include <functional>

#include "platform/imaging/imaging.h"
#include "tests/case_names.h"
#include "tests/platform/imaging/imaging_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores v big-endian, highest byte first, so 20000 (0x4E20) becomes 00 00 4E 20. The vector must
// already reach at + 4, since nothing here grows it.
void PutBe32(Bytes &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
        b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// The CRC a PNG chunk carries, worked out bit by bit with the reflected polynomial: it starts from
// all ones and is inverted at the end.
uint32_t Crc32(const uint8_t *p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        for (int k = 0; k < 8; k++)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// Sets both sides of the picture in its header to 20000.
void Oversize(int format, Bytes &b) {
    // There is no TIFF case, so bytes from OversizedTiff pass through unchanged.
    switch (format) {
    case FILE_BMP:
        // Little-endian width at 18 and height at 22: 0x20 then 0x4E reads as 0x4E20, which is
        // 20000.
        b[18] = b[22] = 0x20;
        b[19] = b[23] = 0x4E;
        b[20] = b[21] = b[24] = b[25] = 0;
        break;
    case FILE_PNG: // IHDR data at 16, its CRC at 29
        PutBe32(b, 16, 20000);
        PutBe32(b, 20, 20000);
        // Has to follow both writes above, because the CRC covers the chunk type and its 13 data
        // bytes, 12 to 28. With a stale CRC a reader could refuse the file as corrupt before it
        // looked at the size.
        PutBe32(b, 29, Crc32(b.data() + 12, 17));
        break;
    case FILE_JPEG:
        // Searches byte by byte for a baseline or progressive frame header and changes the first
        // one found. The bound keeps i + 8, the last byte written, inside the file.
        for (size_t i = 2; i + 8 < b.size(); i++)
            if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
                b[i + 5] = b[i + 7] = 0x4E; // height then width, big-endian
                b[i + 6] = b[i + 8] = 0x20;
                break;
            }
        break;
    case FILE_GIF: // the screen, and the first frame's descriptor after the 2-colour map
        b[6] = b[8] = 0x20;
        b[7] = b[9] = 0x4E;
        break;
    case FILE_PCX: // the last column and row, 19999
        // PCX stores the last column and row rather than a size, so 0x4E1F (19999) means 20000
        // when the window starts at 0.
        b[8] = b[10] = 0x1F;
        b[9] = b[11] = 0x4E;
        break;
    case FILE_TGA:
        b[12] = b[14] = 0x20;
        b[13] = b[15] = 0x4E;
        break;
    }
}

// A little-endian TIFF of one grey strip claiming 20000 x 20000 pixels.
Bytes OversizedTiff() {
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    // Tag, type (3 is a 16-bit value, 4 a 32-bit one), count and value. TIFF wants the tags in
    // ascending order, so a new entry goes in its sorted place.
    const Entry entries[] = {{256, 4, 1, 20000}, {257, 4, 1, 20000}, {258, 3, 1, 8},
                             {259, 3, 1, 1},     {262, 3, 1, 1},     {273, 4, 1, 200},
                             {277, 3, 1, 1},     {278, 4, 1, 20000}, {279, 4, 1, 16}};
    auto le = [&](uint32_t v, int n) {
        for (int i = 0; i < n; i++)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    le(sizeof entries / sizeof entries[0], 2);
    for (const Entry &e : entries) {
        le(e.tag, 2);
        le(e.type, 2);
        le(e.count, 4);
        // A 16-bit value may be written as four bytes here because little-endian order puts its
        // low half first, where a reader looks for it.
        le(e.value, 4);
    }
    le(0, 4);
    // The directory ends at 8 + 2 + 9 * 12 + 4 = 122. Padding to 216 gives the strip its 16 bytes
    // at 200, matching the offset and byte count claimed above.
    b.resize(216, 0x80);
    return b;
}

struct FormatCase {
    const char *name;
    int format;
    // The depth the valid file is saved with; loading asks for 24 bits whatever stands here.
    int bits;
};

const FormatCase kFormats[] = {
    {"bmp", FILE_BMP, 24}, {"png", FILE_PNG, 24},  {"jpeg", FILE_JPEG, 24},
    {"gif", FILE_GIF, 8},  {"tiff", FILE_TIF, 24}, {"pcx", FILE_PCX, 24},
    {"tga", FILE_TGA, 24},
};

class DamagedFileTest : public ImagingTest, public ::testing::WithParamInterface<FormatCase> {
  protected:
    // Saves a small 40 x 30 picture in the case's format and returns its bytes. The source is
    // freed before returning, so it does not count in block totals taken later.
    Bytes ValidFile() {
        KitBitmap source = MakeBitmap(40, 30, 24, [](int x, int y) {
            return Bgra{uint8_t(x * 6), uint8_t(y * 8), uint8_t((x + y) % 2 ? 200 : 20), 255};
        });
        const std::string path = PathOf("valid");
        EXPECT_EQ(L_SaveBitmap(path.c_str(), &source, GetParam().format, GetParam().bits, 2), KIT_SUCCESS);
        L_FreeBitmap(&source);
        return Read(path);
    }
    int Load(const Bytes &bytes, KitBitmap *bitmap) {
        const std::string path = Write("damaged", bytes);
        return L_LoadFile(path.c_str(), bitmap, 24, KIT_ORDER_BGR, 3, nullptr, nullptr);
    }
    int Info(const Bytes &bytes) {
        const std::string path = Write("damaged", bytes);
        KitFileInfo info{};
        return L_FileInfo(path.c_str(), &info, 0);
    }
};

TEST_P(DamagedFileTest, TruncatedPixelsAreRefused) {
    Bytes bytes = ValidFile();
    bytes.resize(bytes.size() / 2);
    KitBitmap bitmap{};
    EXPECT_LT(Load(bytes, &bitmap), 0);
    EXPECT_EQ(bitmap.flags, 0u);
    EXPECT_EQ(bitmap.pixels, 0u);
}

TEST_P(DamagedFileTest, TruncatedHeaderIsRefusedByInfoAndLoad) {
    Bytes bytes = ValidFile();
    // Twelve bytes end inside the header of the other formats. For PNG, 20 bytes keep the
    // signature, the IHDR length and type and the width, but lose the height.
    bytes.resize(GetParam().format == FILE_PNG ? 20 : 12);
    KitBitmap bitmap{};
    EXPECT_LT(Info(bytes), 0);
    EXPECT_LT(Load(bytes, &bitmap), 0);
}

TEST_P(DamagedFileTest, ZeroedBodyIsRefusedByInfoAndLoad) {
    Bytes bytes = ValidFile();
    // The first 16 bytes stay, so the signature still names the format while what follows is zero;
    // in a PNG that makes width and height 0.
    std::fill(bytes.begin() + 16, bytes.end(), 0);
    KitBitmap bitmap{};
    EXPECT_LT(Info(bytes), 0);
    EXPECT_LT(Load(bytes, &bitmap), 0);
    EXPECT_EQ(bitmap.flags, 0u);
}

TEST_P(DamagedFileTest, OversizedPictureIsRefusedBeforeAllocating) {
    Bytes bytes = GetParam().format == FILE_TIF ? OversizedTiff() : ValidFile();
    Oversize(GetParam().format, bytes);
    // Counted after the valid file is made, so that the comparison below covers just the Info and
    // Load calls.
    const size_t blocks = PlatLiveMemoryBlocks();
    KitBitmap bitmap{};
    EXPECT_EQ(Info(bytes), KIT_ERR_TOO_LARGE);
    EXPECT_EQ(Load(bytes, &bitmap), KIT_ERR_TOO_LARGE);
    EXPECT_EQ(PlatLiveMemoryBlocks(), blocks);
}

// Each row runs through all four tests above, so a format added to kFormats also needs a case in
// Oversize or a file of its own.
INSTANTIATE_TEST_SUITE_P(Formats, DamagedFileTest, ::testing::ValuesIn(kFormats),
                         [](const auto &info) { return CaseName(info.param.name); });

} // namespace
