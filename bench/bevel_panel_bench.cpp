// The bevel panel: one value change (clamped, stored, shown in its field and scroll bar) and
// the repaint of the 640 x 480 picture it bevels, as a share of a 60 Hz frame (goal: under
// one), against the repaint alone in the same iterations.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/document/record_ops.h"
#include "core/files/image_file.h"
#include "panels/bevel_panel.h"
#include "panels/panels.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "render/picture_renderer.h"

namespace {

// Measures a bevel value change followed by a repaint, with the repaint alone as the yardstick.
// Both sides call the same lambda, so they differ only by the BevelPanelSetValue call. The drawing
// reads its fill and bevel from ImgePanelWorkParams, which is filled in before the panel is
// opened. The picture and the page beneath it are generated in memory, so no files are needed.
constexpr double kFrameNs = 1e9 / 60;
constexpr int kW = 640, kH = 480;

// A generated 32-bit bitmap in its own memory DC. The destructor selects the old bitmap back
// first, since GDI does not delete one that is still selected.
struct Bitmap32 {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    Bitmap32(int w, int h, uint32_t (*pixel)(int, int)) {
        std::vector<uint32_t> bits(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bits[size_t(y) * w + x] = pixel(x, y);
        dc = CreateCompatibleDC(0);
        bitmap = CreateBitmap(w, h, 1, 32, bits.data());
        old = SelectObject(dc, bitmap);
    }
    ~Bitmap32() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

uint32_t PicturePixel(int x, int y) {
    return uint32_t((x * 255 / kW) << 16 | (y * 255 / kH) << 8 | ((x ^ y) & 0xFF));
}
// A checkerboard of 16-pixel squares: (0, 0) gives an even sum and the dark grey, (16, 0) an odd
// sum and the light one.
uint32_t PagePixel(int x, int y) {
    return ((x / 16 + y / 16) & 1) ? 0x00C0C0C0u : 0x00303030u;
}

void BM_BevelValueChangeToRepaint640x480(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
    RegisterBevelWnd(0);
    HWND panel = CreateBevelWnd(0, host);
    if (!panel) {
        state.SkipWithError("panel not created");
        DestroyWindow(host);
        return;
    }
    InitImageObjectParams(&ImgePanelWorkParams);
    ImageObjectParams &params = ImgePanelWorkParams;
    params.fill.cropRight = kW;
    params.fill.cropBottom = kH;
    params.bevel.width = 24;
    params.bevel.transparencyStart = 120;
    BevelPanelOpen();

    Bitmap32 source(kW, kH, PicturePixel);
    ImageRecord picture{};
    ResetImageRecord(&picture);
    RECT whole{0, 0, kW, kH};
    L_ScreenCaptureBitmap(source.dc, &picture.bitmap, &whole);
    Bitmap32 page(kW, kH, PagePixel);
    // Ends on the last pixel, 639 and 479, whereas the capture rectangle above ends one past it.
    const RECT rect{0, 0, kW - 1, kH - 1};
    auto repaint = [&] {
        benchmark::DoNotOptimize(
            DrawImageObject(page.dc, &rect, &params.fill, &params.bevel, 0, &picture, 0));
    };
    int step = 0;
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            // step & 1 swaps the value between -100 and -99, so no two calls in a row pass the
            // same one.
            BevelPanelSetValue(3, -100 + (step++ & 1));
            repaint();
        },
        repaint);
    // Average time of one change with its repaint, or 0 if no iteration ran. A frame is about
    // 16.67 ms, so a change of 5 ms gives a share of 0.3.
    const double perChange = state.iterations() ? totals.opNs / double(state.iterations()) : 0;
    state.counters["frame_share"] = perChange / kFrameNs;
    state.counters["ratio_to_repaint"] = totals.Ratio();

    FreeImageRecord(&picture);
    ConfineCursorToWindow(0);
    // Destroying the host also destroys the panel created under it.
    DestroyWindow(host);
}
BENCHMARK(BM_BevelValueChangeToRepaint640x480)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
