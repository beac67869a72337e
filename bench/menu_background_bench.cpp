// The panels' lightened background: a copy of a 286 x 649 picture with every channel raised by
// 40, against a memcpy of the same pixels in the same iterations (goal: at most 3x).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/headless_layer.h"
#include "bench/same_run.h"
#include "panels/panels.h"
#include "platform/gdi/gdi.h"

namespace {

// A picture of the display's format with varied colours; the caller deletes it.
HBITMAP MakePicture() {
    EnsureHeadlessLayer();
    {
        const int w = 286, h = 649;
        HDC screen = GetDC(0);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        std::vector<uint32_t> pixels(size_t(w) * h);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
        SetDIBits(screen, bitmap, 0, h, pixels.data(), &bi, DIB_RGB_COLORS);
        ReleaseDC(0, screen);
        return bitmap;
    }
}

void BM_LightenedCopy286x649(benchmark::State &state) {
    HBITMAP picture = MakePicture();
    RunAgainstMemcpy(state, size_t(286) * 649 * 4, [&] {
        HBITMAP light = MakeLightenedBitmapCopy(picture);
        DeleteObject(light);
    });
    DeleteObject(picture);
}

BENCHMARK(BM_LightenedCopy286x649)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
