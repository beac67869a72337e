// A 640 x 480 picture object drawn by the picture renderer with a mask file (unpacked and
// loaded on every call, as the renderer keeps nothing between calls) and a bevel, against a
// memcpy of the page's bytes in the same iterations; the same without mask and bevel.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/same_run.h"
#include "core/shell/display_mode.h"
#include "core/document/doc_file.h"
#include "core/document/doc_file_format.h"
#include "core/shell/error_log.h"
#include "core/files/image_file.h"
#include "effects/effects.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "render/engine.h"
#include "render/picture_renderer.h"

namespace {

// Times DrawImageObject on one generated picture, drawn over a generated page, in two settings
// that share a single routine. Small RAII types own the GDI surfaces and the temporary mask
// folder, while the picture is captured from a surface into an imaging record. The routine
// switches the global package mode and folder so that the renderer finds the mask, and resets them
// before the folder is removed.
constexpr int kW = 640, kH = 480;

// Starts the engine at most once and keeps the result, so after a failure each benchmark reports
// an error instead of trying again.
bool EnsureRenderer() {
    static bool ready = [] {
        if (RenderEngineState == 2)
            return true;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TestStartHeadless();
        DisplayDepth = {32, 4};
        return StartRenderEngine() == 0;
    }();
    return ready;
}

struct Surface {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    // Calls pixel once for each position, row by row, and leaves the finished bitmap selected in
    // dc, ready to be captured or drawn on.
    Surface(int w, int h, uint32_t (*pixel)(int, int)) {
        dc = CreateCompatibleDC(0);
        std::vector<uint32_t> bits(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bits[size_t(y) * w + x] = pixel(x, y);
        bitmap = CreateBitmap(w, h, 1, 32, bits.data());
        old = SelectObject(dc, bitmap);
    }
    // The old object is selected back first, because a bitmap still selected in a DC cannot be
    // deleted.
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

uint32_t PicturePixel(int x, int y) {
    return uint32_t((x * 255 / kW) << 16 | (y * 255 / kH) << 8 | ((x ^ y) & 0xFF));
}
// A grey ramp along the diagonal of the 160 x 120 mask: 0 at (0, 0) and 278 * 255 / 280 = 253 at
// the far corner (159, 119).
uint32_t MaskPixel(int x, int y) {
    const uint32_t v = uint32_t((x + y) * 255 / (160 + 120));
    return v << 16 | v << 8 | v;
}
// A checkerboard of 16-pixel squares: (0, 0) gives the dark grey, (16, 0) the light one and (16,
// 16) the dark one again.
uint32_t PagePixel(int x, int y) {
    return ((x / 16 + y / 16) & 1) ? 0x00C0C0C0u : 0x00303030u;
}

// Folder with the mask file SYS00001.EFT, looked up as a package's GraphEft folder.
struct MaskFolder {
    std::string folder;
    MaskFolder() {
        char pattern[] = "/tmp/picbench_XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        // The mask passes through a JPEG file because PackEffectMaskFile takes a file path; the
        // JPEG is deleted once packed, which leaves the folder with the packed file alone.
        Surface mask(160, 120, MaskPixel);
        KitBitmap kit{};
        RECT r{0, 0, 160, 120};
        L_ScreenCaptureBitmap(mask.dc, &kit, &r);
        const std::string jpeg = folder + "/mask.jpg";
        L_SaveBitmap(jpeg.c_str(), &kit, FILE_JPEG, 24, 0);
        L_FreeBitmap(&kit);
        PackEffectMaskFile(jpeg.c_str(), (folder + "/SYS00001.EFT").c_str());
        std::remove(jpeg.c_str());
    }
    ~MaskFolder() {
        std::remove((folder + "/SYS00001.EFT").c_str());
        rmdir(folder.c_str());
    }
};

void DrawPictureObject(benchmark::State &state, bool maskAndBevel) {
    if (!EnsureRenderer()) {
        state.SkipWithError("render engine did not start");
        return;
    }
    // Declared before the drawing so that the folder outlives every call of the renderer; its
    // destructor runs after the globals below have been reset.
    MaskFolder masks;
    std::snprintf(PackageGraphEftFolder, sizeof PackageGraphEftFolder, "%s", masks.folder.c_str());
    PackageMode = 1;
    Surface source(kW, kH, PicturePixel);
    ImageRecord picture{};
    RECT whole{0, 0, kW, kH};
    L_ScreenCaptureBitmap(source.dc, &picture.bitmap, &whole);
    Surface page(kW, kH, PagePixel);
    // Both records start zeroed, so the plain run has no mask and a bevel of width 0; the crop and
    // the transparency of 40 apply to both runs.
    ImageFillRecord fill{};
    fill.cropRight = kW;
    fill.cropBottom = kH;
    fill.transparency = 40;
    BevelRecord bevel{};
    if (maskAndBevel) {
        // Number 1 goes with the file name SYS00001.EFT that MaskFolder writes.
        fill.maskPicture = 1;
        bevel.profile = 2;
        bevel.width = 24;
        bevel.shadeStart = -100;
        bevel.shadeEnd = 100;
        bevel.transparencyStart = 120;
        bevel.leftShade = 10;
        bevel.topShade = 20;
        bevel.rightShade = -10;
        bevel.bottomShade = -20;
    }
    RECT rect{0, 0, kW - 1, kH - 1};
    // The yardstick copies 640 * 480 * 4 = 1228800 bytes, one 32-bit value for each page pixel.
    RunAgainstMemcpy(state, size_t(kW) * kH * 4, [&] {
        benchmark::DoNotOptimize(DrawImageObject(page.dc, &rect, &fill, &bevel, 0, &picture, 0));
    });
    FreeImageRecord(&picture);
    PackageMode = 0;
    PackageGraphEftFolder[0] = 0;
}

void BM_PictureObject640x480MaskAndBevel(benchmark::State &state) {
    DrawPictureObject(state, true);
}
void BM_PictureObject640x480Plain(benchmark::State &state) {
    DrawPictureObject(state, false);
}

BENCHMARK(BM_PictureObject640x480MaskAndBevel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureObject640x480Plain)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
