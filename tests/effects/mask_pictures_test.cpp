// The system mask pictures the build draws into the program folder: one for every mask
// 0..98, grey JPEG pictures of 1024 x 768, using the grey range, each different from all
// the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"

namespace {

// Checks that each mask number below kMasks has a readable picture and that no two of them look
// the same. Sample reduces one picture to a small grid of grey averages and reports its darkest
// and brightest values. The test gathers the grids first and then compares them pair by pair, so
// two files that differ in bytes but show nearly the same picture still fail.
constexpr int kMasks = 99;
constexpr int kSampleW = 64, kSampleH = 48;

std::string MaskFile(int n) {
    char name[64];
    std::snprintf(name, sizeof name, "/SYS/GRAPHEFT/SYS%05d.JPG", n);
    return std::string(TAVIREX_PROGRAM_FOLDER) + name;
}

// The picture averaged down to 64 x 48; false when it cannot be read as a 1024 x 768 grey
// picture.
bool Sample(int n, std::vector<double> *sample, int *lo, int *hi) {
    const std::string path = MaskFile(n);
    KitFileInfo info{};
    info.structSize = sizeof info;
    if (L_FileInfo(path.c_str(), &info, 0) != KIT_SUCCESS)
        return false;
    EXPECT_EQ(info.format, FILE_JPEG) << n;
    KitBitmap b{};
    // Loaded as 24-bit BGR, so a pixel takes three bytes; the middle one, green, serves as the
    // grey value below.
    if (L_LoadFile(path.c_str(), &b, 24, KIT_ORDER_BGR, 0, nullptr, nullptr) != KIT_SUCCESS)
        return false;
    // Another size skips the loop: the weight of 1/256 gives an average only where a cell covers
    // 16 x 16 pixels, as 1024 / 64 and 768 / 48 do.
    bool ok = b.width == 1024 && b.height == 768;
    sample->assign(size_t(kSampleW) * kSampleH, 0);
    *lo = 255;
    *hi = 0;
    const uint8_t *p = static_cast<const uint8_t *>(GlobalLock(b.pixels));
    for (int y = 0; ok && y < b.height; ++y) {
        // A bottom-up bitmap stores its last row first, so picture row 0 is then at stored row
        // 767.
        const int row = b.viewPerspective == KIT_TOP_LEFT ? y : b.height - 1 - y;
        const uint8_t *line = p + size_t(row) * b.bytesPerLine;
        for (int x = 0; x < b.width; ++x) {
            const uint8_t *px = line + x * 3;
            if (std::abs(px[0] - px[1]) > 2 || std::abs(px[1] - px[2]) > 2)
                ok = false;
            *lo = std::min<int>(*lo, px[1]);
            *hi = std::max<int>(*hi, px[1]);
            (*sample)[size_t(y * kSampleH / b.height) * kSampleW + x * kSampleW / b.width] += px[1] / 256.0;
        }
    }
    GlobalUnlock(b.pixels);
    L_FreeBitmap(&b);
    return ok;
}

TEST(MaskPictures, EveryMaskIsADistinctGreyPicture) {
    std::vector<std::vector<double>> samples(kMasks);
    for (int n = 0; n < kMasks; ++n) {
        int lo = 0, hi = 0;
        // A failed read ends the test here, because the comparison below needs a filled grid for
        // every mask.
        ASSERT_TRUE(Sample(n, &samples[n], &lo, &hi)) << "mask " << n << " at " << MaskFile(n);
        EXPECT_LE(lo, 40) << "mask " << n << " has no dark end";
        EXPECT_GE(hi, 215) << "mask " << n << " has no bright end";
    }
    for (int a = 0; a < kMasks; ++a)
        for (int b = a + 1; b < kMasks; ++b) {
            double difference = 0;
            for (size_t i = 0; i < samples[a].size(); ++i)
                difference += std::abs(samples[a][i] - samples[b][i]);
            // The mean difference a cell, in grey levels from 0 to 255.
            difference /= samples[a].size();
            EXPECT_GT(difference, 4.0) << "masks " << a << " and " << b << " look alike";
        }
    std::FILE *beyond = std::fopen(MaskFile(kMasks).c_str(), "rb");
    EXPECT_EQ(beyond, nullptr) << "no mask beyond 98";
    if (beyond)
        std::fclose(beyond);
}

} // namespace
