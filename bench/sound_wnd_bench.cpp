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
#include "bench/menu_pictures.h"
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

struct Scene {
    HWND owner = 0, panel = 0;
    SoundRecord sound{};
};

Scene &SetUpScene() {
    static Scene scene = [] {
        Scene s;
        EnsureHeadlessLayer();
        UseBenchMenuPictures("soundwnd", {{"COMMON/PLAYN.BMP", 24, 24},
                                          {"COMMON/DELEN.BMP", 24, 24},
                                          {"COMMON/EFFT.BMP", 116, 22},
                                          {"COMMON/D_BACK3N.BMP", 250, 26}});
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
