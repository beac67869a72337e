// Repainting the sound attachment panel with a file attached (the texture tiled from its
// owner's origin, the title, Play and Delete read from their files, the captioned file field
// and the tooltips made again), against a memcpy of its 282 x 90 x 32 area in the same
// iterations. Goal: at most 20 times the copy.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/headless_layer.h"
#include "bench/same_run.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "panels/panels.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"

namespace {

void WriteBmp(const std::string &path, int w, int h, uint32_t seed) {
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> file(54 + size_t(stride) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            file[at + i] = uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t *p = &file[54 + size_t(y) * stride + x * 3];
            p[0] = uint8_t(seed + x * 3);
            p[1] = uint8_t(seed * 7 + y * 5);
            p[2] = uint8_t(128 + x + y);
        }
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
}

struct Scene {
    HWND owner = 0, panel = 0;
    SoundRecord sound{};
};

Scene &SetUpScene() {
    static Scene scene = [] {
        Scene s;
        EnsureHeadlessLayer();
        char pattern[] = "/tmp/tavirex_soundwnd_bench_XXXXXX";
        const std::string folder = mkdtemp(pattern) ? pattern : "/tmp";
        const std::string menures = folder + "/MENURES";
        struct Picture {
            const char *name;
            int w, h;
        } pictures[] = {
            {"COMMON/PLAYN.BMP", 24, 24},
            {"COMMON/DELEN.BMP", 24, 24},
            {"COMMON/EFFT.BMP", 116, 22},
            {"COMMON/D_BACK3N.BMP", 250, 26},
        };
        uint32_t seed = 1;
        for (const Picture &p : pictures) {
            const std::string path = menures + "/" + p.name;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            WriteBmp(path, p.w, p.h, seed++);
        }
        WriteBmp(menures + "/MenuBkgr.BMP", 64, 64, 99);
        SetMenuResourceFolder((folder + "\\MENURES\\").c_str());
        MenuBackgroundBitmap = LoadMenuBackgroundBitmap(0, (menures + "/MenuBkgr.BMP").c_str());
        MenuBackgroundLightBitmap = MakeLightenedBitmapCopy(MenuBackgroundBitmap);
        s.owner = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, 0, 0, 0, nullptr);
        InitSoundRecord(&s.sound);
        SetSoundSlotFileName(&s.sound, "/home/author/sounds/a rather long name.wav");
        EditedSoundRecord = &s.sound;
        s.panel = CreateSoundWnd(s.owner, 0, 2, 120);
        TestPumpUntilIdle();
        return s;
    }();
    return scene;
}

void BM_RepaintSoundWnd(benchmark::State &state) {
    Scene &scene = SetUpScene();
    if (!scene.panel) {
        state.SkipWithError("panel not created");
        return;
    }
    RunAgainstMemcpy(state, size_t(282) * 90 * 4,
                     [&] { RedrawWindow(scene.panel, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW); });
}

BENCHMARK(BM_RepaintSoundWnd)->UseManualTime();

} // namespace
