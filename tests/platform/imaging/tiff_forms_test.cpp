// TIFF forms our writer does not make, written here through libtiff: grey, palette, 16-bit,
// planar, tiled and turned pictures read as libtiff's own RGBA reader reads them; alpha
// read exactly as stored; strips that decode short refused.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/imaging/imaging.h"
#include "tests/case_names.h"
#include "tests/platform/imaging/imaging_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Tiles of 16 need three columns here, the last holding only 5 pixels, and a 1-bit row takes 5
// bytes with 3 padding bits at the end.
constexpr uint32_t kWidth = 37; // odd, and not a whole number of tiles
// Strips of 8 rows come out as 8, 8 and 5, and the JPEG strips of 16 as 16 and 5, so there is a
// second strip to damage and a short last one.
constexpr uint32_t kHeight = 21;

// One row of the parameter tables below. The same record steers the writer and, for the alpha
// forms, the arithmetic that works out the expected pixels, so a field must mean the same to both.
// Fields with defaults come last, which lets a row stop at the last value it changes.
struct TiffForm {
    const char *name;
    uint16_t photometric;
    uint16_t bits;
    // Counts the alpha sample too: 4 for RGB with alpha, 2 for grey or palette with alpha.
    uint16_t samples;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    int extra = -1;      // EXTRASAMPLE_ kind of the sample after the colours; -1 for none
    uint32_t tile = 0;   // tile side; 0 for strips
    bool wideMap = true; // palette entries in 16 bits, not an old writer's 8
};

// The stored value of sample s of pixel (x, y), within the sample's bits.
uint32_t Stored(const TiffForm &f, uint32_t x, uint32_t y, uint32_t s) {
    // A pure function of position and sample, so the expected pixels can be recomputed without
    // keeping the picture. Pixel (1, 0) of sample 0 gives 37, which 4 bits cut to 5. At 16 bits it
    // becomes 37 * 257 + 13 = 9522, whose low byte differs from its high one, so a mix-up of the
    // two bytes shows.
    const uint32_t v = x * 37u + y * 11u + s * 59u + x * y * 7u;
    if (f.bits == 16)
        return (v * 257u + x * 13u) & 0xFFFFu;
    // Correct below 16 bits only, where the mask is 1, 3, 15 or 255; the 16-bit case has returned
    // already.
    return v & ((1u << f.bits) - 1);
}

// Used both to write the colour map and to work out the expected colours, so the two agree by
// construction. Entry 1 of channel 0 has v = 64: the wide map stores 64 * 257 - 40 = 16408, whose
// high byte is 64 again, and the narrow map stores plain 64. Where v is 0 the unsigned subtraction
// may wrap, as at index 193 of channel 0, which is stored as 65496.
uint16_t MapEntry(const TiffForm &f, int i, int channel) {
    const uint32_t v = uint32_t(i * 53 + channel * 97 + 11) & 255;
    return uint16_t(f.wideMap ? v * 257u - uint32_t(i % 3) * 40u : v);
}

// Packs n samples, most significant bits first below 8 bits, host order at 16.
void Pack(Bytes &out, size_t at, uint32_t v, int bits) {
    // The position counts samples, not bytes, so 16-bit samples land at twice the index. Host
    // order is what libtiff expects in its buffers.
    if (bits == 16) {
        const uint16_t w = uint16_t(v);
        std::memcpy(out.data() + at * 2, &w, 2);
    } else if (bits == 8) {
        out[at] = uint8_t(v);
    } else {
        // Sample 5 at 2 bits starts at bit 10: byte 1, shifted left by 8 - 2 - 2 = 4. The bits are
        // ORed in, so the buffer must start zeroed, and no sample straddles two bytes because 1, 2
        // and 4 all divide 8.
        const size_t bit = at * size_t(bits);
        out[bit / 8] |= uint8_t(v << (8 - bits - int(bit % 8)));
    }
}

// Writes one picture of the given form, filled from Stored. A failed ASSERT returns from this
// function alone, and the calling test carries on.
void WriteTiff(const std::string &path, const TiffForm &f, uint32_t width = kWidth,
               uint32_t height = kHeight) {
    TIFF *t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, f.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, f.samples);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, f.planar);
    TIFFSetField(t, TIFFTAG_ORIENTATION, f.orientation);
    // Must come before the JPEG colour mode below: libtiff knows that codec's own tags only once
    // the compression is chosen.
    TIFFSetField(t, TIFFTAG_COMPRESSION, f.compression);
    if (f.photometric == PHOTOMETRIC_YCBCR) {
        // Colour goes in as RGB; libjpeg makes the YCbCr.
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        // Each chroma sample covers 2 by 2 pixels, which makes the JPEG coding block 16 by 16; the
        // tile side and the strip height for JPEG are multiples of that.
        TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
        // Makes libtiff take three full bytes per pixel, so the same packing loops serve YCbCr.
        // Without it the scanline and tile sizes would be those of subsampled data.
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    } else {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, f.photometric);
    }
    if (f.photometric == PHOTOMETRIC_SEPARATED)
        TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
    if (f.photometric == PHOTOMETRIC_PALETTE) {
        // A palette needs one entry per possible index in each of three channels, so 2, 16 or 256
        // here. libtiff copies the arrays when the field is set, so they may go out of scope
        // afterwards.
        std::vector<uint16_t> map[3];
        for (int c = 0; c < 3; c++)
            for (int i = 0; i < (1 << f.bits); i++)
                map[c].push_back(MapEntry(f, i, c));
        TIFFSetField(t, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    }
    // Tells readers what the last sample is. The sample count set above already includes it, so
    // this only names its kind.
    if (f.extra >= 0) {
        const uint16_t kind = uint16_t(f.extra);
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    // Contiguous RGB has 3 samples per pixel in one plane, separate RGB has 1 sample per pixel in
    // 3 planes. In the second case the plane number takes the place of the sample number when
    // Stored is asked for a value.
    const bool separate = f.planar == PLANARCONFIG_SEPARATE;
    const uint32_t perPixel = separate ? 1 : f.samples;
    const uint32_t planes = separate ? f.samples : 1;
    if (f.tile) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, f.tile);
        TIFFSetField(t, TIFFTAG_TILELENGTH, f.tile);
        // For 37 by 21 pixels and a side of 16 this makes 3 by 2 tiles in each plane, so 18 tiles
        // for RGB in planes.
        for (uint32_t p = 0; p < planes; p++)
            for (uint32_t ty = 0; ty < height; ty += f.tile)
                for (uint32_t tx = 0; tx < width; tx += f.tile) {
                    // A tile is stored whole even where it hangs over the picture's edge. The part
                    // outside stays zero, and the loops below stop at the picture's width and
                    // height.
                    Bytes tile(size_t(TIFFTileSize(t)), 0);
                    const size_t rowBytes = size_t(TIFFTileRowSize(t));
                    for (uint32_t r = 0; r < f.tile && ty + r < height; r++) {
                        Bytes row(rowBytes, 0);
                        for (uint32_t c = 0; c < f.tile && tx + c < width; c++)
                            for (uint32_t s = 0; s < perPixel; s++)
                                Pack(row, size_t(c) * perPixel + s,
                                     Stored(f, tx + c, ty + r, separate ? p : s), f.bits);
                        std::copy(row.begin(), row.end(), tile.begin() + std::ptrdiff_t(r * rowBytes));
                    }
                    ASSERT_GE(TIFFWriteTile(t, tile.data(), tx, ty, 0, uint16_t(p)), 0);
                }
    } else {
        // JPEG strips must be a multiple of the 16-row coding block; the other compressions do
        // with 8, which gives three strips.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, f.compression == COMPRESSION_JPEG ? 16u : 8u);
        // Plane by plane and top to bottom, because libtiff cannot go back inside a compressed
        // strip while writing.
        for (uint32_t p = 0; p < planes; p++)
            for (uint32_t y = 0; y < height; y++) {
                // Fresh and zeroed for each row: Pack ORs into it below 8 bits, and libtiff may
                // alter the buffer it is handed while encoding.
                Bytes row(size_t(TIFFScanlineSize(t)), 0);
                for (uint32_t x = 0; x < width; x++)
                    for (uint32_t s = 0; s < perPixel; s++)
                        Pack(row, size_t(x) * perPixel + s, Stored(f, x, y, separate ? p : s), f.bits);
                ASSERT_EQ(TIFFWriteScanline(t, row.data(), y, uint16_t(p)), 1);
            }
    }
    // Closing writes the directory, so the file can be read back only after this.
    TIFFClose(t);
}

// libtiff's own RGBA reader, rows top first.
std::vector<uint32_t> ReadByLibtiff(const std::string &path) {
    TIFF *t = TIFFOpen(path.c_str(), "r");
    // Sized by the default dimensions, so this suits only files written without a width and height
    // of their own.
    std::vector<uint32_t> raster(size_t(kWidth) * kHeight);
    // The plain RGBA call puts the bottom row first; asking for a top left origin gives rows in
    // the order the loaded bitmap is compared in. The last argument makes libtiff stop at the
    // first decoding error.
    EXPECT_EQ(TIFFReadRGBAImageOriented(t, kWidth, kHeight, raster.data(), ORIENTATION_TOPLEFT, 1), 1);
    TIFFClose(t);
    return raster;
}

// Forms without an extra sample. Their expected pixels come from libtiff reading the same file,
// which is why lossy JPEG can stand among them: its decoded values could not be worked out from
// Stored.
const TiffForm kOpaqueForms[] = {
    {"grey 1 bit white first, fax coded", PHOTOMETRIC_MINISWHITE, 1, 1, PLANARCONFIG_CONTIG,
     COMPRESSION_CCITTFAX4},
    {"grey 2 bits", PHOTOMETRIC_MINISBLACK, 2, 1},
    {"grey 4 bits white first, packbits", PHOTOMETRIC_MINISWHITE, 4, 1, PLANARCONFIG_CONTIG,
     COMPRESSION_PACKBITS},
    {"grey 8 bits lzw", PHOTOMETRIC_MINISBLACK, 8, 1, PLANARCONFIG_CONTIG, COMPRESSION_LZW},
    {"grey 16 bits deflate", PHOTOMETRIC_MINISBLACK, 16, 1, PLANARCONFIG_CONTIG, COMPRESSION_ADOBE_DEFLATE},
    {"grey 16 bits white first", PHOTOMETRIC_MINISWHITE, 16, 1},
    {"palette 1 bit", PHOTOMETRIC_PALETTE, 1, 1},
    {"palette 4 bits with an old 8 bit map", PHOTOMETRIC_PALETTE, 4, 1, PLANARCONFIG_CONTIG, COMPRESSION_NONE,
     ORIENTATION_TOPLEFT, -1, 0, false},
    {"palette 8 bits", PHOTOMETRIC_PALETTE, 8, 1, PLANARCONFIG_CONTIG, COMPRESSION_LZW},
    {"rgb 16 bits", PHOTOMETRIC_RGB, 16, 3, PLANARCONFIG_CONTIG, COMPRESSION_ADOBE_DEFLATE},
    {"rgb in planes", PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_SEPARATE, COMPRESSION_LZW},
    {"rgb in tiles", PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_CONTIG, COMPRESSION_LZW, ORIENTATION_TOPLEFT, -1,
     16},
    {"rgb planes in tiles", PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_SEPARATE, COMPRESSION_NONE,
     ORIENTATION_TOPLEFT, -1, 16},
    {"rgb from the bottom right", PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_CONTIG, COMPRESSION_NONE,
     ORIENTATION_BOTRIGHT},
    {"grey tiles from the top right", PHOTOMETRIC_MINISBLACK, 8, 1, PLANARCONFIG_CONTIG, COMPRESSION_NONE,
     ORIENTATION_TOPRIGHT, -1, 16},
    {"rgb left bottom", PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_CONTIG, COMPRESSION_NONE, ORIENTATION_LEFTBOT},
    {"ycbcr jpeg strips", PHOTOMETRIC_YCBCR, 8, 3, PLANARCONFIG_CONTIG, COMPRESSION_JPEG},
    {"ycbcr jpeg tiles from the bottom left", PHOTOMETRIC_YCBCR, 8, 3, PLANARCONFIG_CONTIG, COMPRESSION_JPEG,
     ORIENTATION_BOTLEFT, -1, 16},
    {"cmyk from the top right", PHOTOMETRIC_SEPARATED, 8, 4, PLANARCONFIG_CONTIG, COMPRESSION_LZW,
     ORIENTATION_TOPRIGHT},
};

class OpaqueTiffTest : public ImagingTest, public ::testing::WithParamInterface<TiffForm> {};

// Writes the form, lets libtiff decode it to a raster and compares every pixel of the kit's load
// with that, once per output depth.
TEST_P(OpaqueTiffTest, ReadsAsLibtiffsOwnReaderDoes) {
    const std::string path = PathOf("form.tif");
    WriteTiff(path, GetParam());
    const std::vector<uint32_t> expected = ReadByLibtiff(path);
    for (int bits : {32, 24}) {
        KitBitmap loaded{};
        ASSERT_EQ(L_LoadFile(path.c_str(), &loaded, bits, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_SUCCESS);
        // Holds for the turned forms too: the left bottom one is expected at 37 by 21, with its
        // sides not swapped.
        ASSERT_EQ(loaded.width, int(kWidth));
        ASSERT_EQ(loaded.height, int(kHeight));
        // All 777 pixels are compared, but only the first three mismatches are printed; the total
        // is checked after the loops.
        int wrong = 0;
        for (uint32_t y = 0; y < kHeight; y++)
            for (uint32_t x = 0; x < kWidth; x++) {
                const uint32_t v = expected[size_t(y) * kWidth + x];
                // libtiff packs red in the lowest byte, so the channels are picked out one by one.
                // None of these forms has alpha, hence 255 at both depths.
                const Bgra want{uint8_t(TIFFGetB(v)), uint8_t(TIFFGetG(v)), uint8_t(TIFFGetR(v)), 255};
                const Bgra got = PixelAt(loaded, int(x), int(y));
                if (!(got == want) && wrong++ < 3)
                    ADD_FAILURE() << bits << " bits at " << x << ", " << y << ": " << got << " not " << want;
            }
        EXPECT_EQ(wrong, 0) << "at " << bits << " bits";
        L_FreeBitmap(&loaded);
    }
}

// googletest accepts only letters, digits and underscores in a case name, and the table's names
// have spaces and commas, so they go through CaseName.
INSTANTIATE_TEST_SUITE_P(Forms, OpaqueTiffTest, ::testing::ValuesIn(kOpaqueForms),
                         [](const auto &info) { return CaseName(info.param.name); });

// The colour a form's samples stand for, before alpha: red, green, blue.
void ColourOf(const TiffForm &f, uint32_t x, uint32_t y, uint8_t rgb[3]) {
    // Scales 16 bits to 8 with rounding rather than by dropping the low byte: 4863 gives (4863 +
    // 128) / 257 = 19, where a shift by 8 would give 18. 65535 gives 255.
    auto level = [&](uint32_t v) { return uint8_t(f.bits == 16 ? (v + 128) / 257 : v); };
    if (f.photometric == PHOTOMETRIC_PALETTE) {
        // The first sample is the index, and the high byte of each 16-bit map entry is the colour.
        // This relies on the wide map, which every palette row of kAlphaForms uses.
        const int index = int(Stored(f, x, y, 0));
        for (int c = 0; c < 3; c++)
            rgb[c] = uint8_t(MapEntry(f, index, c) >> 8);
    } else if (f.photometric == PHOTOMETRIC_MINISBLACK) {
        // Grey at 16 bits keeps the high byte without rounding, unlike the colour samples below:
        // 4863 would be 18 here.
        rgb[0] = rgb[1] = rgb[2] = uint8_t(f.bits == 16 ? Stored(f, x, y, 0) >> 8 : Stored(f, x, y, 0));
    } else {
        for (uint32_t c = 0; c < 3; c++)
            rgb[c] = level(Stored(f, x, y, c));
    }
}

// Alpha is the last sample, number 3 for RGB and 1 for grey or palette, with the same rounding
// from 16 bits as the colours.
uint8_t AlphaOf(const TiffForm &f, uint32_t x, uint32_t y) {
    const uint32_t v = Stored(f, x, y, f.samples - 1u);
    return uint8_t(f.bits == 16 ? (v + 128) / 257 : v);
}

// Each row declares its last sample as alpha and uses a lossless compression, because the expected
// pixels are worked out from Stored and not by decoding the file.
const TiffForm kAlphaForms[] = {
    {"rgba", PHOTOMETRIC_RGB, 8, 4, PLANARCONFIG_CONTIG, COMPRESSION_LZW, ORIENTATION_TOPLEFT,
     EXTRASAMPLE_UNASSALPHA},
    {"rgba 16 bits", PHOTOMETRIC_RGB, 16, 4, PLANARCONFIG_CONTIG, COMPRESSION_NONE, ORIENTATION_TOPLEFT,
     EXTRASAMPLE_UNASSALPHA},
    {"rgba in planes", PHOTOMETRIC_RGB, 8, 4, PLANARCONFIG_SEPARATE, COMPRESSION_NONE, ORIENTATION_TOPLEFT,
     EXTRASAMPLE_UNASSALPHA},
    {"rgba in tiles", PHOTOMETRIC_RGB, 8, 4, PLANARCONFIG_CONTIG, COMPRESSION_ADOBE_DEFLATE,
     ORIENTATION_TOPLEFT, EXTRASAMPLE_UNASSALPHA, 16},
    {"grey with alpha", PHOTOMETRIC_MINISBLACK, 8, 2, PLANARCONFIG_CONTIG, COMPRESSION_NONE,
     ORIENTATION_TOPLEFT, EXTRASAMPLE_UNASSALPHA},
    {"palette with alpha", PHOTOMETRIC_PALETTE, 8, 2, PLANARCONFIG_CONTIG, COMPRESSION_LZW,
     ORIENTATION_TOPLEFT, EXTRASAMPLE_UNASSALPHA},
    {"palette with alpha in planes", PHOTOMETRIC_PALETTE, 8, 2, PLANARCONFIG_SEPARATE, COMPRESSION_NONE,
     ORIENTATION_TOPLEFT, EXTRASAMPLE_UNASSALPHA},
    {"premultiplied rgba", PHOTOMETRIC_RGB, 8, 4, PLANARCONFIG_CONTIG, COMPRESSION_NONE, ORIENTATION_TOPLEFT,
     EXTRASAMPLE_ASSOCALPHA},
};

class AlphaTiffTest : public ImagingTest, public ::testing::WithParamInterface<TiffForm> {};

// Unassociated alpha comes back exactly as stored at 32 bits and onto black at 24;
// premultiplied colours are divided back at 32 and kept at 24.
TEST_P(AlphaTiffTest, AlphaIsReadAsStored) {
    const TiffForm &f = GetParam();
    const bool premultiplied = f.extra == EXTRASAMPLE_ASSOCALPHA;
    const std::string path = PathOf("alpha.tif");
    WriteTiff(path, f);
    for (int bits : {32, 24}) {
        KitBitmap loaded{};
        ASSERT_EQ(L_LoadFile(path.c_str(), &loaded, bits, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_SUCCESS);
        int wrong = 0;
        for (uint32_t y = 0; y < kHeight; y++)
            for (uint32_t x = 0; x < kWidth; x++) {
                uint8_t rgb[3];
                ColourOf(f, x, y, rgb);
                const uint8_t a = AlphaOf(f, x, y);
                // Four outcomes. Unassociated at 24 bits is blended onto black: 200 at alpha 128
                // gives 25727 / 255 = 100. Premultiplied at 32 bits is divided back: 50 at alpha
                // 100 gives 12800 / 100 = 128. Stored colours may exceed their alpha, so 200 at
                // 100 would give 510 and is held at 255. Alpha 0 is left alone, which avoids
                // dividing by zero, and the other two cases keep the stored colour.
                for (uint8_t &c : rgb) {
                    if (bits == 24 && !premultiplied)
                        c = uint8_t((c * a + 127) / 255);
                    else if (bits == 32 && premultiplied && a && a < 255)
                        c = uint8_t(std::min(255, (c * 255 + a / 2) / a));
                }
                // At 24 bits there is no alpha to bring back, so the comparison wants 255.
                const Bgra want{rgb[2], rgb[1], rgb[0], bits == 32 ? a : uint8_t(255)};
                const Bgra got = PixelAt(loaded, int(x), int(y));
                if (!(got == want) && wrong++ < 3)
                    ADD_FAILURE() << bits << " bits at " << x << ", " << y << ": " << got << " not " << want;
            }
        EXPECT_EQ(wrong, 0) << "at " << bits << " bits";
        L_FreeBitmap(&loaded);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, AlphaTiffTest, ::testing::ValuesIn(kAlphaForms),
                         [](const auto &info) { return CaseName(info.param.name); });

// Sets one strip's byte count in a little-endian file's first directory.
void SetStripBytes(Bytes &b, uint32_t strip, uint32_t count) {
    // A classic TIFF header holds the offset of the first directory in bytes 4 to 7. The directory
    // starts with a 2-byte entry count, followed by entries of 12 bytes each. Values are copied
    // out with memcpy because they need not be aligned.
    uint32_t ifd;
    std::memcpy(&ifd, b.data() + 4, 4);
    uint16_t entries;
    std::memcpy(&entries, b.data() + ifd, 2);
    for (uint16_t i = 0; i < entries; i++) {
        uint8_t *e = b.data() + ifd + 2 + 12 * size_t(i);
        uint16_t tag, type;
        uint32_t n, offset;
        std::memcpy(&tag, e, 2);
        std::memcpy(&type, e + 2, 2);
        std::memcpy(&n, e + 4, 4);
        std::memcpy(&offset, e + 8, 4);
        if (tag != TIFFTAG_STRIPBYTECOUNTS)
            continue;
        // The counts may be stored as 16-bit or 32-bit values, so the width is taken from the
        // entry.
        const size_t size = type == TIFF_SHORT ? 2 : 4;
        // Values that fit in 4 bytes sit in the entry itself, otherwise the field holds their
        // offset. Two 16-bit counts take 4 bytes and stay inside; three take 6 and lie elsewhere.
        // The strip number must be below the entry's count, which is not checked here.
        uint8_t *values = n * size <= 4 ? e + 8 : b.data() + offset;
        if (size == 2) {
            const uint16_t v = uint16_t(count);
            std::memcpy(values + 2 * strip, &v, 2);
        } else {
            std::memcpy(values + 4 * strip, &count, 4);
        }
        return;
    }
    ADD_FAILURE() << "no strip byte counts";
}

uint32_t StripBytes(const std::string &path, uint32_t strip) {
    TIFF *t = TIFFOpen(path.c_str(), "r");
    const uint32_t n = uint32_t(TIFFGetStrileByteCount(t, strip));
    TIFFClose(t);
    return n;
}

// One form per decoder. Each is tall enough for at least two strips, which the test needs because
// it damages strip 1.
const TiffForm kShortForms[] = {
    {"lzw", PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_CONTIG, COMPRESSION_LZW},
    {"deflate", PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_CONTIG, COMPRESSION_ADOBE_DEFLATE},
    {"packbits", PHOTOMETRIC_MINISBLACK, 8, 1, PLANARCONFIG_CONTIG, COMPRESSION_PACKBITS},
    {"uncompressed", PHOTOMETRIC_RGB, 8, 3, PLANARCONFIG_CONTIG, COMPRESSION_NONE},
    {"ycbcr jpeg", PHOTOMETRIC_YCBCR, 8, 3, PLANARCONFIG_CONTIG, COMPRESSION_JPEG},
};

class ShortStripTest : public ImagingTest, public ::testing::WithParamInterface<TiffForm> {};

// The directory is whole but the second strip's data ends early: the picture is refused,
// not finished with made-up rows.
TEST_P(ShortStripTest, StripThatDecodesShortIsRefused) {
    const std::string whole = PathOf("whole.tif");
    WriteTiff(whole, GetParam());
    Bytes bytes = Read(whole);
    // Only the count in the directory changes; the file keeps its length and its data. For
    // uncompressed RGB the second strip drops from 8 * 37 * 3 = 888 bytes to 296, so its rows
    // cannot be filled.
    SetStripBytes(bytes, 1, StripBytes(whole, 1) / 3);
    const std::string path = Write("short.tif", bytes);
    for (int bits : {24, 32}) {
        KitBitmap bitmap{};
        EXPECT_LT(L_LoadFile(path.c_str(), &bitmap, bits, KIT_ORDER_BGR, 3, nullptr, nullptr), 0) << bits;
        // A refused load must hand over neither flags nor a pixel handle, so there is nothing to
        // free afterwards.
        EXPECT_EQ(bitmap.flags, 0u);
        EXPECT_EQ(bitmap.pixels, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Compressions, ShortStripTest, ::testing::ValuesIn(kShortForms),
                         [](const auto &info) { return CaseName(info.param.name); });

// A file of a few bytes claiming the largest picture the kit takes: whatever is
// allocated on the way, the load is refused and leaves nothing behind.
TEST_F(ImagingTest, TinyTiffClaimingTheLargestPictureIsRefused) {
    const std::string path = PathOf("claim.tif");
    TIFF *t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 16384u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 4096u);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The whole height goes in one strip, so a single raw write makes the file complete.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4096u);
    // An LZW clear code and end code: a strip holding no pixels at all.
    const uint8_t strip[] = {0x80, 0x00, 0x40, 0x40};
    // The raw call stores the bytes as they are, without running the encoder, so the small strip
    // stands for 16384 * 4096 * 3 = 201326592 bytes of pixels.
    ASSERT_GT(TIFFWriteRawStrip(t, 0, const_cast<uint8_t *>(strip), sizeof strip), 0);
    TIFFClose(t);
    ASSERT_LT(Read(path).size(), 400u);
    KitFileInfo info{};
    // Asking for information succeeds, since the directory itself is well formed; it is the load
    // that must fail.
    ASSERT_EQ(L_FileInfo(path.c_str(), &info, 0), KIT_SUCCESS);
    EXPECT_EQ(info.width, 16384);
    for (int bits : {24, 32}) {
        KitBitmap bitmap{};
        EXPECT_LT(L_LoadFile(path.c_str(), &bitmap, bits, KIT_ORDER_BGR, 3, nullptr, nullptr), 0) << bits;
        EXPECT_EQ(bitmap.pixels, 0u);
    }
}

// A tile as large as the whole picture does not fit beside the pixel block under the cap.
TEST_F(ImagingTest, TiffWhoseTileDoesNotFitBesideThePixelsIsTooLarge) {
    const std::string path = PathOf("tile.tif");
    TIFF *t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 16384u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 4096u);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // One tile decodes to 201326592 bytes, as many as the 24-bit pixels of the whole picture, so a
    // load would need room for both at once.
    TIFFSetField(t, TIFFTAG_TILEWIDTH, 16384u);
    TIFFSetField(t, TIFFTAG_TILELENGTH, 4096u);
    const uint8_t tile[] = {0x80, 0x00, 0x40, 0x40};
    ASSERT_GT(TIFFWriteRawTile(t, 0, const_cast<uint8_t *>(tile), sizeof tile), 0);
    TIFFClose(t);
    // Counted just before the load, so the comparison at the end sees only blocks that the refused
    // load left behind.
    const size_t blocks = PlatLiveMemoryBlocks();
    KitBitmap bitmap{};
    EXPECT_EQ(L_LoadFile(path.c_str(), &bitmap, 24, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_ERR_TOO_LARGE);
    EXPECT_EQ(PlatLiveMemoryBlocks(), blocks);
}

} // namespace
