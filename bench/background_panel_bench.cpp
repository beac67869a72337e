// The background panel's preview redraw: a 1024 x 768 picture stretched into the 118 x 90
// preview with a colour-key trim, the four adjustments and a mask picture, against painting
// the same picture alone into the preview (L_PaintDC) in the same iterations; the same without
// the mask, whose file the renderer unpacks and loads on every call.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/same_run.h"
#include "core/document/doc_file.h"
#include "core/document/doc_file_format.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/files/image_file.h"
#include "core/shell/display_mode.h"
#include "core/shell/error_log.h"
#include "core/shell/folders.h"
#include "effects/effects.h"
#include "panels/background_panel.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "platform/testing/testing.h"
#include "render/engine.h"

namespace {

// Times the panel's preview update against a bare paint of the same picture, using picture and
// mask files it writes itself. Two registered cases go through PreviewRedraw and differ only in
// whether the fill asks for the mask. PreviewRedraw starts the engine, builds a BenchFolder,
// points the package globals at it, fills the panel's record and runs one update, so that the
// picture is already held when the timing begins. The panel works from globals, so they have to be
// set before that first update, and the path, package mode and folder are cleared after the
// timing.
constexpr int kW = 1024, kH = 768;

// The static initialiser runs once per process, so the second case gets the first one's result, a
// failure included. An engine already in state 2 is taken as running, and then no exit handler is
// added here.
bool EnsureRenderer() {
    static bool ready = [] {
        if (RenderEngineState == 2)
            return true;
        // SDL picks its drivers when it initialises, so both variables must be set before
        // TestStartHeadless.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TestStartHeadless();
        DisplayDepth = {32, 4};
        if (StartRenderEngine() != 0)
            return false;
        // Freed at exit, not after a case, because both cases share the engine. The sounds of
        // EngineCharRecord go first, then the engine.
        std::atexit([] {
            FreeCharAttrSounds(&EngineCharRecord);
            FreeRenderEngine();
        });
        return true;
    }();
    return ready;
}

// A memory DC with a 32-bit bitmap selected into it, filled by calling pixel for each point, top
// row first. old keeps the DC's original bitmap for the destructor.
struct Surface {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Surface(int w, int h, uint32_t (*pixel)(int, int)) {
        dc = CreateCompatibleDC(0);
        std::vector<uint32_t> bits(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bits[size_t(y) * w + x] = pixel(x, y);
        bitmap = CreateBitmap(w, h, 1, 32, bits.data());
        old = SelectObject(dc, bitmap);
    }
    ~Surface() {
        // GDI does not delete a bitmap that is still selected into a DC, so the original goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// Red grows to the right, green downwards, and blue is the low byte of x ^ y. At (512, 384) that
// is 127, 127 and 128, or 0x7F7F80.
uint32_t PicturePixel(int x, int y) {
    return uint32_t((x * 255 / kW) << 16 | (y * 255 / kH) << 8 | ((x ^ y) & 0xFF));
}
// A grey ramp along the diagonal of the 160 x 120 mask: 0 at (0, 0) and 278 * 255 / 280 = 253 at
// (159, 119).
uint32_t MaskPixel(int x, int y) {
    const uint32_t v = uint32_t((x + y) * 255 / (160 + 120));
    return v << 16 | v << 8 | v;
}

// A folder with the picture (BMP) and the mask file SYS00001.EFT, looked up as a package's
// GraphEft folder.
struct BenchFolder {
    std::string folder, picture;
    BenchFolder() {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/bkgrbench_XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        KitBitmap kit{};
        {
            Surface mask(160, 120, MaskPixel);
            RECT r{0, 0, 160, 120};
            L_ScreenCaptureBitmap(mask.dc, &kit, &r);
        }
        // PackEffectMaskFile reads its picture from a file, so the mask goes to disk as a JPEG
        // first. That file is removed once packed, which leaves the folder with just the two files
        // the destructor deletes.
        const std::string jpeg = folder + "/mask.jpg";
        L_SaveBitmap(jpeg.c_str(), &kit, FILE_JPEG, 24, 0);
        L_FreeBitmap(&kit);
        PackEffectMaskFile(jpeg.c_str(), (folder + "/SYS00001.EFT").c_str());
        std::remove(jpeg.c_str());
        {
            Surface source(kW, kH, PicturePixel);
            RECT r{0, 0, kW, kH};
            L_ScreenCaptureBitmap(source.dc, &kit, &r);
        }
        picture = folder + "/BACK.BMP";
        L_SaveBitmap(picture.c_str(), &kit, FILE_BMP, 24, 0);
        L_FreeBitmap(&kit);
    }
    ~BenchFolder() {
        // rmdir removes only an empty folder, so both files have to go before it.
        std::remove((folder + "/SYS00001.EFT").c_str());
        std::remove(picture.c_str());
        rmdir(folder.c_str());
    }
};

void PreviewRedraw(benchmark::State &state, bool mask) {
    if (!EnsureRenderer()) {
        state.SkipWithError("render engine did not start");
        return;
    }
    BenchFolder files;
    std::snprintf(PackageGraphEftFolder, sizeof PackageGraphEftFolder, "%s", files.folder.c_str());
    PackageMode = 1;
    PageSize = SIZE{640, 480};
    // A reference to the panel's own record: what is set here is what the update draws.
    ImageFillRecord &fill = BkgrPanelFill;
    fill = ImageFillRecord{};
    std::snprintf(fill.path, sizeof fill.path, "%s", files.picture.c_str());
    // The crop ends at the last pixel, 1023 and 767, while the placement below takes the full 1024
    // and 768.
    fill.cropRight = kW - 1;
    fill.cropBottom = kH - 1;
    fill.trimMode = 2;
    fill.trimCode = 0x000000;
    fill.intensity = 100;
    fill.contrast = 20;
    fill.hue = 30;
    fill.saturation = 10;
    fill.transparency = 40;
    fill.maskPicture = int16_t(mask ? 1 : 0);
    BkgrPanelPlacement[0] = BkgrPanelPlacement[1] = 0;
    BkgrPanelPlacement[2] = kW;
    BkgrPanelPlacement[3] = kH;
    BkgrPanelUpdatePreview(0); // loads and holds the picture
    // Without this check a failed load would go unnoticed and the loop would time a redraw without
    // the picture.
    if (std::string(BkgrPanelCachedPath()) != files.picture) {
        state.SkipWithError("the picture was not loaded");
        return;
    }
    ImageRecord alone{};
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", files.picture.c_str());
    LoadImageFile(0, path, &alone, ImageLookupBackground);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would be monochrome too.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kBkgrPreviewWidth, kBkgrPreviewHeight);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT preview{0, 0, kBkgrPreviewWidth, kBkgrPreviewHeight};
    const SameRunTotals totals = RunAgainst(
        state, [&] { benchmark::DoNotOptimize(BkgrPanelUpdatePreview(0)); },
        [&] { L_PaintDC(dc, &alone, nullptr, nullptr, &preview, nullptr, SRCCOPY); });
    state.counters["ratio_to_paint_alone"] = totals.Ratio();
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    FreeImageRecord(&alone);
    // The panel lets go of the picture while its file still exists; files deletes the folder on
    // return.
    fill.path[0] = 0;
    BkgrPanelReleasePictures();
    PackageMode = 0;
    PackageGraphEftFolder[0] = 0;
}

void BM_BackgroundPreview1024x768TrimMaskAdjust(benchmark::State &state) {
    PreviewRedraw(state, true);
}
void BM_BackgroundPreview1024x768TrimAdjust(benchmark::State &state) {
    PreviewRedraw(state, false);
}

BENCHMARK(BM_BackgroundPreview1024x768TrimMaskAdjust)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackgroundPreview1024x768TrimAdjust)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
