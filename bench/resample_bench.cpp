// Thumbnail resampling through the imaging kit against a plain area-average loop over the
// same pixels, both timed in the same iterations; "ratio_to_plain" is kit time / loop time.
// With pixman installed, also against its box-filtered downscale ("ratio_to_pixman").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/same_run.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"

#if TAVIREX_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int kW = 1024, kH = 768, kStride = kW * 3;

KitBitmap Source() {
    KitBitmap b = NewBgrPicture(kW, kH);
    auto *p = static_cast<uint8_t *>(GlobalLock(b.pixels));
    for (size_t i = 0; i < size_t(kStride) * kH; i++)
        p[i] = uint8_t(i * 2654435761u >> 13);
    GlobalUnlock(b.pixels);
    return b;
}

// The obvious loop: each output pixel the mean of the whole source pixels its box starts in.
void PlainAverage(const uint8_t *src, int w, int h, std::vector<uint8_t> *out) {
    out->resize(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; y++) {
        const int y0 = y * kH / h, y1 = (y + 1) * kH / h;
        for (int x = 0; x < w; x++) {
            const int x0 = x * kW / w, x1 = (x + 1) * kW / w;
            uint32_t sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; sy++)
                for (int sx = x0; sx < x1; sx++)
                    for (int c = 0; c < 3; c++)
                        sum[c] += src[size_t(sy) * kStride + size_t(sx) * 3 + size_t(c)];
            const uint32_t n = uint32_t((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 3; c++)
                (*out)[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] = uint8_t(sum[c] / n);
        }
    }
}

// The kit resampling a fresh copy of the source each iteration against the yardstick,
// which is given the source pixels; the ratio goes to the named counter.
template <class Yardstick>
void ThumbnailAgainst(benchmark::State &state, int w, int h, const char *counter, Yardstick yardstick) {
    KitBitmap source = Source();
    auto *pixels = static_cast<uint8_t *>(GlobalLock(source.pixels));
    KitBitmap work{};
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            state.PauseTiming();
            L_FreeBitmap(&work);
            work = KitBitmap{};
            L_CopyBitmap(&work, &source);
            state.ResumeTiming();
        },
        [&] { L_ResampleBitmap(&work, w, h); }, [&] { yardstick(pixels); });
    L_FreeBitmap(&work);
    GlobalUnlock(source.pixels);
    L_FreeBitmap(&source);
    state.counters[counter] = totals.Ratio();
}

void BM_Thumbnail(benchmark::State &state, int w, int h) {
    std::vector<uint8_t> plain;
    ThumbnailAgainst(state, w, h, "ratio_to_plain",
                     [&](const uint8_t *pixels) { PlainAverage(pixels, w, h, &plain); });
}

#if TAVIREX_HAVE_PIXMAN
// pixman's separable box filter over the whole source, 24-bit in and out.
void PixmanAverage(uint8_t *src, int w, int h, std::vector<uint8_t> *out) {
    const int outStride = (w * 3 + 3) & ~3;
    out->resize(size_t(outStride) * size_t(h));
    pixman_image_t *from = pixman_image_create_bits(PIXMAN_r8g8b8, kW, kH, reinterpret_cast<uint32_t *>(src), kStride);
    pixman_image_t *to = pixman_image_create_bits(PIXMAN_r8g8b8, w, h, reinterpret_cast<uint32_t *>(out->data()),
                                                  outStride);
    const double sx = double(kW) / w, sy = double(kH) / h;
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
    pixman_image_set_transform(from, &transform);
    int n = 0;
    pixman_fixed_t *params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy), PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE,
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
    pixman_image_set_filter(from, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, w, h);
    std::free(params);
    pixman_image_unref(to);
    pixman_image_unref(from);
}

void BM_ThumbnailAgainstPixman(benchmark::State &state, int w, int h) {
    std::vector<uint8_t> scaled;
    ThumbnailAgainst(state, w, h, "ratio_to_pixman",
                     [&](uint8_t *pixels) { PixmanAverage(pixels, w, h, &scaled); });
}

BENCHMARK_CAPTURE(BM_ThumbnailAgainstPixman, page_1024x768_to_98x74, 98, 74)->UseManualTime();
BENCHMARK_CAPTURE(BM_ThumbnailAgainstPixman, catalogue_1024x768_to_59x45, 59, 45)->UseManualTime();
#endif

BENCHMARK_CAPTURE(BM_Thumbnail, page_1024x768_to_98x74, 98, 74)->UseManualTime();
BENCHMARK_CAPTURE(BM_Thumbnail, catalogue_1024x768_to_59x45, 59, 45)->UseManualTime();

} // namespace
