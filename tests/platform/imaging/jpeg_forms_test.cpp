// JPEG forms our writer does not make, written here through libjpeg: CMYK, progressive,
// scans cut short before the end marker, and pictures whose decoding would need more
// memory than the cap allows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/imaging/imaging.h"
#include "tests/case_names.h"
#include "tests/platform/imaging/imaging_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

enum class Coding { Baseline, Progressive };

// A width x height JPEG of the given components (3 = RGB, 4 = CMYK, written with the
// Adobe marker), samples from sample(x, y, component).
Bytes EncodeJpeg(int width, int height, int components, Coding coding,
                 const std::function<uint8_t(int, int, int)> &sample) {
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = components;
    c.in_color_space = components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (coding == Coding::Progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    Bytes row(size_t(width) * size_t(components));
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < width; x++)
            for (int k = 0; k < components; k++)
                row[size_t(x * components + k)] = sample(x, y, k);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

// libjpeg's own decoding, in the file's components (CMYK stays CMYK).
Bytes DecodeRaw(const Bytes &file, int *components) {
    jpeg_decompress_struct d;
    jpeg_error_mgr e;
    d.err = jpeg_std_error(&e);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    *components = d.output_components;
    Bytes pixels(size_t(d.output_width) * d.output_height * size_t(d.output_components));
    while (d.output_scanline < d.output_height) {
        JSAMPROW r = pixels.data() + size_t(d.output_scanline) * d.output_width * size_t(d.output_components);
        jpeg_read_scanlines(&d, &r, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return pixels;
}

uint8_t Smooth(int x, int y, int k) {
    return uint8_t(40 + x * 3 + y * 2 + k * 30);
}

// Where the entropy-coded data of the n-th scan starts and ends.
bool FindScan(const Bytes &b, int n, size_t *start, size_t *end) {
    size_t i = 2;
    int seen = 0;
    while (i + 4 <= b.size() && b[i] == 0xFF) {
        const uint8_t marker = b[i + 1];
        const size_t length = size_t(b[i + 2]) << 8 | b[i + 3];
        i += 2 + length;
        if (marker != 0xDA)
            continue;
        size_t j = i;
        while (j + 1 < b.size() && !(b[j] == 0xFF && b[j + 1] != 0 && (b[j + 1] < 0xD0 || b[j + 1] > 0xD7)))
            j++;
        if (seen++ == n) {
            *start = i;
            *end = j;
            return true;
        }
        i = j;
    }
    return false;
}

TEST_F(ImagingTest, CmykJpegIsOpaqueAtThirtyTwoBits) {
    const Bytes file = EncodeJpeg(24, 16, 4, Coding::Baseline, Smooth);
    int components = 0;
    const Bytes cmyk = DecodeRaw(file, &components);
    ASSERT_EQ(components, 4);
    const std::string path = Write("cmyk.jpg", file);
    for (int bits : {32, 24}) {
        KitBitmap loaded{};
        ASSERT_EQ(L_LoadFile(path.c_str(), &loaded, bits, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_SUCCESS);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 24; x++) {
                // Adobe's CMYK is stored inverted: each colour is its sample times K.
                const uint8_t *p = cmyk.data() + size_t(y * 24 + x) * 4;
                const Bgra want{uint8_t(p[2] * p[3] / 255), uint8_t(p[1] * p[3] / 255),
                                uint8_t(p[0] * p[3] / 255), 255};
                ASSERT_EQ(PixelAt(loaded, x, y), want) << bits << " bits at " << x << ", " << y;
            }
        L_FreeBitmap(&loaded);
    }
}

TEST_F(ImagingTest, ProgressiveJpegReadsLikeLibjpeg) {
    const Bytes file = EncodeJpeg(40, 24, 3, Coding::Progressive, Smooth);
    int components = 0;
    const Bytes rgb = DecodeRaw(file, &components);
    const std::string path = Write("progressive.jpg", file);
    KitBitmap loaded{};
    ASSERT_EQ(L_LoadFile(path.c_str(), &loaded, 24, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_SUCCESS);
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 40; x++) {
            const uint8_t *p = rgb.data() + size_t(y * 40 + x) * 3;
            ASSERT_EQ(PixelAt(loaded, x, y), (Bgra{p[2], p[1], p[0], 255})) << x << ", " << y;
        }
    L_FreeBitmap(&loaded);
}

struct CutScan {
    const char *name;
    Coding coding;
    int scan; // which scan is cut
};

class CutScanTest : public ImagingTest, public ::testing::WithParamInterface<CutScan> {};

// Half a scan's coded data, then the end marker: libjpeg would make up the rest.
TEST_P(CutScanTest, ScanCutShortBeforeTheEndMarkerIsRefused) {
    const Bytes whole = EncodeJpeg(64, 48, 3, GetParam().coding, Smooth);
    size_t start = 0, end = 0;
    ASSERT_TRUE(FindScan(whole, GetParam().scan, &start, &end));
    Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(start + (end - start) / 2));
    cut.push_back(0xFF);
    cut.push_back(0xD9);
    const std::string path = Write("cut.jpg", cut);
    for (int bits : {24, 32}) {
        KitBitmap bitmap{};
        EXPECT_EQ(L_LoadFile(path.c_str(), &bitmap, bits, KIT_ORDER_BGR, 3, nullptr, nullptr),
                  KIT_ERR_FILE_READ);
        EXPECT_EQ(bitmap.flags, 0u);
        EXPECT_EQ(bitmap.pixels, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Codings, CutScanTest,
                         ::testing::Values(CutScan{"baseline", Coding::Baseline, 0},
                                           CutScan{"progressive first scan", Coding::Progressive, 0},
                                           CutScan{"progressive later scan", Coding::Progressive, 3}),
                         [](const auto &info) { return CaseName(info.param.name); });

// Sets the frame header's height and width.
void ClaimSize(Bytes &b, int width, int height) {
    for (size_t i = 2; i + 8 < b.size(); i++)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
            b[i + 5] = uint8_t(height >> 8);
            b[i + 6] = uint8_t(height);
            b[i + 7] = uint8_t(width >> 8);
            b[i + 8] = uint8_t(width);
            return;
        }
    ADD_FAILURE() << "no frame header";
}

// A progressive picture holds all its coefficients while it decodes: 16384 x 4096 needs
// more beside its pixels than the cap allows, so it is refused before anything is
// allocated; the same size coded in one scan is not refused for its size.
TEST_F(ImagingTest, ProgressiveJpegWhoseCoefficientsPassTheCapIsTooLarge) {
    Bytes progressive = EncodeJpeg(16, 16, 3, Coding::Progressive, Smooth);
    ClaimSize(progressive, 16384, 4096);
    const std::string path = Write("claim.jpg", progressive);
    const size_t blocks = PlatLiveMemoryBlocks();
    for (int bits : {24, 32}) {
        KitBitmap bitmap{};
        EXPECT_EQ(L_LoadFile(path.c_str(), &bitmap, bits, KIT_ORDER_BGR, 3, nullptr, nullptr),
                  KIT_ERR_TOO_LARGE);
        EXPECT_EQ(PlatLiveMemoryBlocks(), blocks);
    }
    Bytes baseline = EncodeJpeg(16, 16, 3, Coding::Baseline, Smooth);
    ClaimSize(baseline, 16384, 4096);
    KitBitmap bitmap{};
    EXPECT_EQ(
        L_LoadFile(Write("baseline.jpg", baseline).c_str(), &bitmap, 24, KIT_ORDER_BGR, 3, nullptr, nullptr),
        KIT_ERR_FILE_READ); // its data ends long before its rows do
}

} // namespace
