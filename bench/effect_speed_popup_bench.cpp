// The effect speed popup opened in its tall form on a picture effect's in entry: the deep copy
// of the set, the sound panel and the attribute popup created, and the popup with both of them
// painted with its pictures read from their files, as a share of one 60 Hz frame (goal under a
// quarter). The close after each opening is not timed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/headless_layer.h"
#include "bench/menu_pictures.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/effect_popups.h"
#include "pages/effect_speed_popup.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

struct Scene {
    HWND host = 0, popup = 0;
    EffectSet set{};
};

Scene &SetUpScene() {
    static Scene scene = [] {
        Scene s;
        EnsureHeadlessLayer();
        UseBenchMenuPictures("espd", {{"COMMON/APLY1N.BMP", 120, 30},
                                      {"COMMON/CACL1N.BMP", 120, 30},
                                      {"COMMON/DEFAULTN.BMP", 80, 26},
                                      {"COMMON/DEFAULTS.BMP", 80, 26},
                                      {"COMMON/DEFINEN.BMP", 80, 26},
                                      {"COMMON/DEFINES.BMP", 80, 26},
                                      {"ESPD/TRAN.BMP", 170, 20},
                                      {"ESPD/SPEED.BMP", 56, 16},
                                      {"ESPD/REPEAT.BMP", 60, 16},
                                      {"EDTM/DETI.BMP", 90, 20}});
        s.host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                 PlatInstance(), nullptr);
        MainWindow = s.host;
        RegisterEspdWnd(PlatInstance());
        s.popup = CreateEspdWnd(PlatInstance(), s.host);
        PanelWindows[kPanelEspdWnd] = s.popup;
        s.set.in.code = 12;
        s.set.in.speed = 6;
        SetSoundSlotFileName(&s.set.in.sound, "C:\\SOUND\\BENCH.WAV");
        SetSoundSlotFileName(&s.set.out.sound, "C:\\SOUND\\OUT.WAV");
        TestPumpUntilIdle();
        return s;
    }();
    return scene;
}

void BM_EspdOpenTall(benchmark::State &state) {
    Scene &scene = SetUpScene();
    if (!scene.popup) {
        state.SkipWithError("popup not created");
        return;
    }
    double totalMs = 0;
    for (auto _ : state) {
        PgefSpeedPopupOpen = 1;
        const auto t0 = std::chrono::steady_clock::now();
        OpenEffectSpeedPopup(&scene.set, kEspdIn, POINT{200, 150}, POINT{200, 300});
        UpdateWindow(scene.popup);
        TestPumpUntilIdle();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        totalMs += ms;
        state.SetIterationTime(ms / 1000.0);
        CloseEffectSpeedPanel();
        TestPumpUntilIdle();
    }
    const double meanMs = state.iterations() ? totalMs / double(state.iterations()) : 0;
    state.counters["ms"] = meanMs;
    state.counters["share_of_60hz_frame"] = meanMs / kFrameMs;
}

BENCHMARK(BM_EspdOpenTall)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
