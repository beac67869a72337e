// The row blend of the mask wipe and the cross-fade against the plain per-byte formula, on
// row lengths around the vector width (so both the vector body and the rest are used), at
// both depths, in place and not, for alphas, thresholds and steepnesses at their limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "effects/mask_blend.h"

namespace {

uint8_t Reference(int fresh, int old, int a) {
    return static_cast<uint8_t>(((fresh * a) >> 8) + ((old * (255 - a)) >> 8));
}

struct Rows {
    std::vector<uint8_t> fresh, old, mask;
};

// Random colours; the mask holds one random value a pixel: once on 32 bits, in each of the
// pixel's bytes on 24.
Rows RandomRows(size_t pixels, int bytesPerPixel, unsigned seed) {
    std::mt19937 random(seed);
    Rows r;
    const size_t bytes = pixels * bytesPerPixel;
    r.fresh.resize(bytes);
    r.old.resize(bytes);
    const int maskBytes = bytesPerPixel == 4 ? 1 : bytesPerPixel;
    r.mask.resize(pixels * maskBytes);
    for (size_t i = 0; i < bytes; ++i) {
        r.fresh[i] = static_cast<uint8_t>(random());
        r.old[i] = static_cast<uint8_t>(random());
    }
    for (size_t p = 0; p < pixels; ++p)
        std::fill_n(r.mask.begin() + p * maskBytes, maskBytes, static_cast<uint8_t>(random()));
    return r;
}

// Each byte as the scalar blend gives it; the fourth byte of a 32-bit pixel is 0.
std::vector<uint8_t> Expected(const Rows &r, int bytesPerPixel, int (*alphaOf)(int m, int t, int steep),
                              int t, int steep) {
    std::vector<uint8_t> out(r.fresh.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] =
            bytesPerPixel == 4 && i % 4 == 3
                ? 0
                : Reference(r.fresh[i], r.old[i], alphaOf(r.mask[bytesPerPixel == 4 ? i / 4 : i], t, steep));
    return out;
}

int MaskAlpha(int m, int t, int steep) {
    const int raw = (m - 255 + 2 * t) * steep;
    return raw > 255 ? 255 : (raw < 0 ? 0 : raw);
}

const size_t kPixelCounts[] = {1, 2, 7, 8, 9, 10, 11, 31, 32, 33, 100, 1024};

// Bytes per pixel, and whether the AVX2 copies may be used (on a CPU without AVX2 both runs
// use the baseline copy).
class RowBlend : public ::testing::TestWithParam<std::tuple<int, bool>> {
  protected:
    void SetUp() override { AllowAvx2RowBlend(std::get<1>(GetParam())); }
    void TearDown() override { AllowAvx2RowBlend(true); }
    int Bpp() const { return std::get<0>(GetParam()); }
};

TEST_P(RowBlend, AtAlphaEqualsTheScalarFormula) {
    const int bpp = Bpp();
    for (size_t pixels : kPixelCounts)
        for (int a : {0, 1, 31, 127, 128, 254, 255}) {
            const Rows r = RandomRows(pixels, bpp, static_cast<unsigned>(pixels * 256 + a));
            const std::vector<uint8_t> want = Expected(
                r, bpp, [](int, int t, int) { return t; }, a, 1);
            std::vector<uint8_t> out(r.fresh.size(), 0xEE);
            BlendRowAtAlpha(out.data(), r.fresh.data(), r.old.data(), pixels, bpp, a);
            EXPECT_EQ(out, want) << pixels << " pixels at alpha " << a;
            std::vector<uint8_t> inPlace = r.old;
            BlendRowAtAlpha(inPlace.data(), r.fresh.data(), inPlace.data(), pixels, bpp, a);
            EXPECT_EQ(inPlace, want) << pixels << " pixels in place at alpha " << a;
        }
}

TEST_P(RowBlend, ByMaskEqualsTheScalarFormula) {
    const int bpp = Bpp();
    // Thresholds from nothing shown to all past 255, and far past the 16-bit range.
    const int thresholds[] = {0, 1, 64, 127, 128, 200, 255, 256, 300, 5000};
    for (size_t pixels : kPixelCounts)
        for (int t : thresholds)
            for (int steep : {1, 2, 13, 32}) {
                const Rows r = RandomRows(pixels, bpp, static_cast<unsigned>(pixels * 7919 + t * 33 + steep));
                const std::vector<uint8_t> want = Expected(r, bpp, MaskAlpha, t, steep);
                std::vector<uint8_t> out(r.fresh.size(), 0xEE);
                BlendRowByMask(out.data(), r.fresh.data(), r.old.data(), r.mask.data(), pixels, bpp, t,
                               steep);
                EXPECT_EQ(out, want) << pixels << " pixels, t " << t << ", steep " << steep;
                std::vector<uint8_t> inPlace = r.old;
                BlendRowByMask(inPlace.data(), r.fresh.data(), inPlace.data(), r.mask.data(), pixels, bpp, t,
                               steep);
                EXPECT_EQ(inPlace, want) << pixels << " pixels in place, t " << t << ", steep " << steep;
            }
}

TEST_P(RowBlend, AtEdgeEqualsTheBlendAtAlpha0And255) {
    const int bpp = Bpp();
    for (size_t pixels : kPixelCounts) {
        Rows r = RandomRows(pixels, bpp, static_cast<unsigned>(pixels * 31));
        r.fresh[0] = 0; // 0 stays 0, unlike every other byte
        r.old[0] = 0;
        std::vector<uint8_t> edge(r.fresh.size(), 0xEE), blended(r.fresh.size(), 0xEE);
        BlendRowAtEdge(edge.data(), r.fresh.data(), pixels, bpp);
        BlendRowAtAlpha(blended.data(), r.fresh.data(), r.old.data(), pixels, bpp, 255);
        EXPECT_EQ(edge, blended) << pixels << " pixels of the new picture";
        BlendRowAtAlpha(blended.data(), r.fresh.data(), r.old.data(), pixels, bpp, 0);
        std::vector<uint8_t> inPlace = r.old;
        BlendRowAtEdge(inPlace.data(), inPlace.data(), pixels, bpp);
        EXPECT_EQ(inPlace, blended) << pixels << " pixels of the old picture, in place";
    }
}

TEST(RowBlendBounds, LeavesBytesPastTheRowAlone) {
    // 24-bit rows are padded to an even pixel count; the padding pixel is not the blend's.
    const size_t pixels = 11, bytes = pixels * 3;
    const Rows r = RandomRows(pixels + 1, 3, 5);
    std::vector<uint8_t> out(bytes + 3, 0xEE);
    BlendRowByMask(out.data(), r.fresh.data(), r.old.data(), r.mask.data(), pixels, 3, 100, 4);
    BlendRowAtAlpha(out.data(), r.fresh.data(), r.old.data(), pixels, 3, 100);
    BlendRowAtEdge(out.data(), r.fresh.data(), pixels, 3);
    EXPECT_EQ(out[bytes], 0xEE);
    EXPECT_EQ(out[bytes + 1], 0xEE);
    EXPECT_EQ(out[bytes + 2], 0xEE);
}

INSTANTIATE_TEST_SUITE_P(Depths, RowBlend, ::testing::Combine(::testing::Values(4, 3), ::testing::Bool()),
                         [](const auto &info) {
                             return "Bytes" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "Avx2Allowed" : "Baseline");
                         });

} // namespace
