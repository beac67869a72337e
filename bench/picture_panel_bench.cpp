// The picture panel's preview: a 2048 x 1536 picture fitted into the 100 x 100 preview with
// a bevel and a colour-key trim, against the imaging layer painting the same picture alone
// into the fitted 100 x 75 rectangle (L_PaintDC) in the same iterations.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/same_run.h"
#include "core/document/record_ops.h"
#include "core/files/image_file.h"
#include "core/shell/display_mode.h"
#include "core/shell/folders.h"
#include "panels/picture_panel.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "platform/testing/testing.h"
#include "render/engine.h"

namespace {

constexpr int kW = 2048, kH = 1536;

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
            FreeCharAttrSounds(&EngineCharRecord);
            FreeRenderEngine();
        });
        return true;
    }();
    return ready;
}

std::string MakePicture(const std::string &folder) {
    std::vector<uint32_t> bits(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            bits[size_t(y) * kW + x] =
                uint32_t((x * 255 / kW) << 16 | (y * 255 / kH) << 8 | ((x ^ y) & 0xFF));
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(kW, kH, 1, 32, bits.data());
    HGDIOBJ old = SelectObject(dc, bitmap);
    KitBitmap kit{};
    RECT r{0, 0, kW, kH};
    L_ScreenCaptureBitmap(dc, &kit, &r);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    const std::string path = folder + "/BIG.BMP";
    L_SaveBitmap(path.c_str(), &kit, FILE_BMP, 24, 0);
    L_FreeBitmap(&kit);
    return path;
}

void BM_PicturePreview2048x1536(benchmark::State &state) {
    if (!EnsureRenderer()) {
        state.SkipWithError("render engine did not start");
        return;
    }
    char pattern[] = "/tmp/imgebench_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    const std::string picture = MakePicture(folder);
    ImageObjectParams &p = ImgePanelWorkParams;
    InitImageObjectParams(&p);
    std::snprintf(p.fill.path, sizeof p.fill.path, "%s", picture.c_str());
    p.fill.cropRight = kW - 1;
    p.fill.cropBottom = kH - 1;
    p.fill.trimMode = 2;
    p.fill.trimCode = 0;
    p.bevel.width = 40;
    ImgePanelRecords[0].width = kW;
    ImgePanelRecords[0].height = kH;
    ImgePanelUpdatePreview(0); // loads and holds the picture
    ImageRecord alone{};
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", picture.c_str());
    LoadImageFile(0, path, &alone, ImageLookupPicture);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kImgePreviewSize, kImgePreviewSize);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT fitted{0, 12, 100, 87};
    const SameRunTotals totals = RunAgainst(
        state, [&] { benchmark::DoNotOptimize(ImgePanelDrawPreview(dc)); },
        [&] { L_PaintDC(dc, &alone, nullptr, nullptr, &fitted, nullptr, SRCCOPY); });
    state.counters["ratio_to_paint_alone"] = totals.Ratio();
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    FreeImageRecord(&alone);
    p.fill.path[0] = 0;
    ImgePanelReleasePictures();
    std::remove(picture.c_str());
    rmdir(folder.c_str());
}

BENCHMARK(BM_PicturePreview2048x1536)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
