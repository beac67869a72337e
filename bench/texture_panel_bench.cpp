// The texture panel's preview redraw: a 1024 x 768 picture tiled into the 100 x 100 preview
// with the four adjustments, against the imaging layer's resize of the same picture into the
// preview (L_PaintDC) plus a memcpy of the preview's pixels, in the same iterations.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/same_run.h"
#include "core/document/record_ops.h"
#include "core/files/image_file.h"
#include "core/shell/display_mode.h"
#include "core/shell/folders.h"
#include "panels/color_panel.h"
#include "panels/texture_panel.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "platform/testing/testing.h"
#include "render/engine.h"

namespace {

// The benchmark writes a generated picture to a temporary BMP and has the panel load it through
// its work fill. It then times preview redraws of that held picture against a resize of a second,
// separately loaded copy. The render engine starts first and is kept until exit, while the
// pictures and the temporary folder belong to one run.
constexpr int kW = 1024, kH = 768;

// The static keeps the first outcome, so a failed start is not tried again. An engine that is
// already running is accepted as it is, with no exit handler registered here.
bool EnsureRenderer() {
    static bool ready = [] {
        if (RenderEngineState == 2)
            return true;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TestStartHeadless();
        DisplayDepth = {32, 4};
        if (StartRenderEngine() != 0)
            return false;
        std::atexit([] {
            TxturePanelReleasePictures();
            FreeCharAttrSounds(&EngineCharRecord);
            FreeRenderEngine();
        });
        return true;
    }();
    return ready;
}

uint32_t PicturePixel(int x, int y) {
    // Red ramps across, green ramps down, and blue is the low byte of x ^ y, which varies from
    // pixel to pixel. At (512, 384) this gives red 127, green 127 and blue 128.
    return uint32_t((x * 255 / kW) << 16 | (y * 255 / kH) << 8 | ((x ^ y) & 0xFF));
}

// A folder holding the picture as a BMP file.
struct BenchFolder {
    std::string folder, picture;
    BenchFolder() {
        char pattern[] = "/tmp/txtrbench_XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        HDC dc = CreateCompatibleDC(0);
        std::vector<uint32_t> bits(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                bits[size_t(y) * kW + x] = PicturePixel(x, y);
        HBITMAP bitmap = CreateBitmap(kW, kH, 1, 32, bits.data());
        HGDIOBJ old = SelectObject(dc, bitmap);
        KitBitmap kit{};
        RECT r{0, 0, kW, kH};
        L_ScreenCaptureBitmap(dc, &kit, &r);
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        picture = folder + "/TEXTURE.BMP";
        L_SaveBitmap(picture.c_str(), &kit, FILE_BMP, 24, 0);
        L_FreeBitmap(&kit);
    }
    ~BenchFolder() {
        // The file goes first, because rmdir removes only an empty directory.
        std::remove(picture.c_str());
        rmdir(folder.c_str());
    }
};

void BM_TexturePreviewTiled1024x768Adjusted(benchmark::State &state) {
    if (!EnsureRenderer()) {
        state.SkipWithError("render engine did not start");
        return;
    }
    BenchFolder files;
    ColorPanel.fontCaller = 0; // no text format is written
    // A reference to the panel's own record, not a copy, so the settings below are what the
    // preview call works from.
    ImageFillRecord &fill = TxturePanelWorkFill;
    InitTextureFillRecord(&fill);
    std::snprintf(fill.path, sizeof fill.path, "%s", files.picture.c_str());
    fill.placement = 1;
    // The last column and row, 1023 and 767, rather than the width and height.
    fill.cropRight = kW - 1;
    fill.cropBottom = kH - 1;
    fill.intensity = 100;
    fill.contrast = 20;
    fill.hue = 30;
    fill.saturation = 10;
    // Called once before the timing, so reading the file is not counted as redraw time.
    TxturePanelUpdatePreview(0); // loads and holds the picture
    if (std::string(TxturePanelCachedPath()) != files.picture) {
        state.SkipWithError("the picture was not loaded");
        return;
    }
    ImageRecord alone{};
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", files.picture.c_str());
    LoadImageFile(0, path, &alone, ImageLookupBackground);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kTxturePreviewSize, kTxturePreviewSize);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT preview{0, 0, kTxturePreviewSize, kTxturePreviewSize};
    std::vector<uint8_t> from(size_t(kTxturePreviewSize) * kTxturePreviewSize * 4, 1), to(from.size());
    const SameRunTotals totals = RunAgainst(
        state, [&] { benchmark::DoNotOptimize(TxturePanelUpdatePreview(0)); },
        [&] {
            L_PaintDC(dc, &alone, nullptr, nullptr, &preview, nullptr, SRCCOPY);
            std::memcpy(to.data(), from.data(), from.size());
            benchmark::DoNotOptimize(to.data());
        });
    state.counters["ratio_to_resize_and_memcpy"] = totals.Ratio();
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    FreeImageRecord(&alone);
    // The work fill outlives this call and the library may run the function several times, each
    // with a new folder, so neither the path nor the held picture is carried over.
    fill.path[0] = 0;
    TxturePanelReleasePictures();
}

BENCHMARK(BM_TexturePreviewTiled1024x768Adjusted)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
