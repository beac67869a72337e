// Block transfer speed against a plain memcpy of the same destination bytes, both timed
// in the same iterations so the ratio does not depend on the machine's mood.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/same_run.h"
#include "platform/gdi/gdi.h"

namespace {


struct Surf {
    HDC dc = 0;
    HBITMAP bmp = 0;
    HGDIOBJ old = 0;
    size_t bytes = 0;

    Surf(int w, int h, int bpp) {
        dc = CreateCompatibleDC(0);
        bmp = CreateBitmap(w, h, 1, UINT(bpp), nullptr);
        old = SelectObject(dc, bmp);
        bytes = size_t(bpp == 32 ? w * 4 : 3 * ((w + 1) & ~1)) * size_t(h);
        std::vector<uint8_t> px(bytes);
        for (size_t i = 0; i < bytes; i++)
            px[i] = uint8_t(i * 2654435761u >> 13);
        SetBitmapBits(bmp, DWORD(bytes), px.data());
    }
    ~Surf() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
};

void BM_BitBlt(benchmark::State &state, int bpp) {
    Surf src(1024, 768, bpp), dst(1024, 768, bpp);
    RunAgainstMemcpy(state, dst.bytes, [&] { BitBlt(dst.dc, 0, 0, 1024, 768, src.dc, 0, 0, SRCCOPY); });
}

void BM_StretchBlt2x(benchmark::State &state, int bpp) {
    Surf src(512, 384, bpp), dst(1024, 768, bpp);
    RunAgainstMemcpy(state, dst.bytes,
                     [&] { StretchBlt(dst.dc, 0, 0, 1024, 768, src.dc, 0, 0, 512, 384, SRCCOPY); });
}

void BM_BitBltOverlapping(benchmark::State &state) {
    // Scrolling a full screen by a few pixels within one bitmap.
    Surf s(1024, 768, 32);
    RunAgainstMemcpy(state, s.bytes, [&] { BitBlt(s.dc, 0, 4, 1024, 764, s.dc, 0, 0, SRCCOPY); });
}

BENCHMARK_CAPTURE(BM_BitBlt, srccopy_1024x768_32bit, 32)->UseManualTime();
BENCHMARK_CAPTURE(BM_BitBlt, srccopy_1024x768_24bit, 24)->UseManualTime();
BENCHMARK_CAPTURE(BM_StretchBlt2x, srccopy_512x384_to_1024x768_32bit, 32)->UseManualTime();
BENCHMARK_CAPTURE(BM_StretchBlt2x, srccopy_512x384_to_1024x768_24bit, 24)->UseManualTime();
BENCHMARK(BM_BitBltOverlapping)->UseManualTime();

} // namespace
