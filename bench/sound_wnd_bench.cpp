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
#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/bsnd_wnd.h"
#include "media/media.h"
#include "pages/pages.h"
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

namespace {

// The background sound popup over an effect editor's column, with its embedded sound panel:
// the texture, the title, the four mode buttons and the panel, against a memcpy of the popup's
// area. Goal: at most 20 times the copy.
struct BsndScene {
    HWND main = 0, popup = 0;
    std::vector<PageRecord> pages;
    std::vector<ButtonEntry> cells;
};

BsndScene &SetUpBsndScene() {
    static BsndScene scene = [] {
        BsndScene s;
        EnsureHeadlessLayer();
        UseBenchMenuPictures("bsndwnd", {{"COMMON/PLAYN.BMP", 24, 24},
                                         {"COMMON/DELEN.BMP", 24, 24},
                                         {"COMMON/EFFT.BMP", 116, 22},
                                         {"COMMON/D_BACK3N.BMP", 250, 26},
                                         {"BSND/NONEN.BMP", 44, 34},
                                         {"BSND/STARTS.BMP", 44, 34},
                                         {"BSND/PAUSEN.BMP", 44, 34},
                                         {"BSND/CONTINUEN.BMP", 44, 34},
                                         {"BSND/BKGSND.BMP", 170, 16}});
        s.main = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        RegisterBsndWnd(0);
        s.popup = CreateBsndWnd(0, s.main);
        PanelWindows[kPanelBsndWnd] = s.popup;
        s.cells.assign(kEfftCellsPerColumn * kEfftColumnCount, ButtonEntry{});
        for (int c = 0; c < kEfftColumnCount; ++c)
            s.cells[c * kEfftCellsPerColumn + 5] = ButtonEntry{0, 0, 178 * c + 14, 130, 44, 34, 0};
        s.pages.assign(4, PageRecord{});
        SetSoundSlotFileName(&s.pages[1].backgroundSound, "/home/author/sounds/rain on the roof.wav");
        EffectModePages = s.pages.data();
        EffectModePageCount = static_cast<int>(s.pages.size());
        EfftCellTable = s.cells.data();
        EfftClickedCell = kEfftCellsPerColumn + 6;
        ShowBsndWnd();
        TestPumpUntilIdle();
        return s;
    }();
    return scene;
}

void BM_RepaintBsndWnd(benchmark::State &state) {
    BsndScene &scene = SetUpBsndScene();
    if (!scene.popup || !BsndWndIsOpen()) {
        state.SkipWithError("popup not open");
        return;
    }
    RECT r{};
    GetWindowRect(scene.popup, &r);
    RunAgainstMemcpy(state, size_t(r.right - r.left) * size_t(r.bottom - r.top) * 4, [&] {
        RedrawWindow(scene.popup, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    });
}

BENCHMARK(BM_RepaintBsndWnd)->UseManualTime();

} // namespace
