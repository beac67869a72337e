// The colour panel: the hue strip and the 128 x 128 colour field redrawn, against a memcpy of
// 128 x 128 x 4 bytes in the same iterations (goal: at most 20 times the copy); and a whole
// ColorPanelRedraw with a seven-stop Circular fill as a share of a 60 Hz frame (goal: under a
// quarter).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/menu_pictures.h"
#include "bench/same_run.h"
#include "core/shell/main_window.h"
#include "panels/color_panel.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"

namespace {

// About 16.67 million ns.
constexpr double kFrameNs = 1e9 / 60;

struct ColorScene {
    HWND host = 0, panel = 0;
};

// The scene is built on the first call and shared by both benchmarks. Any early return leaves
// panel at 0, which callers test; that outcome is kept as well and not tried again.
ColorScene &SetUpColorScene() {
    static ColorScene scene = [] {
        ColorScene s;
        if (!EnsureHeadlessEngine())
            return s;
        std::vector<BenchPicture> pictures = {
            {"COLR/BACK.BMP", 80, 80},      {"COLR/TRANS.BMP", 90, 16},     {"COLR/ROTATE.BMP", 60, 16},
            {"COLR/CENTER.BMP", 60, 16},    {"COLR/XY.BMP", 12, 60},        {"COLR/COLORT.BMP", 80, 20},
            {"COMMON/SPODN.BMP", 40, 40},   {"COLR/RGBOS.BMP", 29, 80},     {"COLR/HSVON.BMP", 29, 80},
            {"COMMON/APLY1N.BMP", 120, 30}, {"COMMON/CACL1N.BMP", 120, 30}, {"COLR/PLUSN.BMP", 20, 20},
            {"COLR/MINSN.BMP", 20, 20}};
        // Six kinds with two looks give 12 names, such as COLR/SOLIDN.BMP. They are collected
        // completely before c_str is taken in the second loop, since a growing vector may move its
        // strings. Being static, they outlive this initialiser.
        static std::vector<std::string> kindNames;
        for (const char *kind : {"SOLID", "LINEAR", "CIRCULAR", "RECT", "ROUNDED", "ELLIPSE"})
            for (const char *look : {"N", "S"})
                kindNames.push_back(std::string("COLR/") + kind + look + ".BMP");
        for (const std::string &name : kindNames)
            pictures.push_back({name.c_str(), 42, 42});
        // The pictures are put in place before the colour window is registered and created.
        UseBenchMenuPictures("colorwnd", pictures);
        s.host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        RegisterColorWnd(0);
        s.panel = CreateColorWnd(0, s.host);
        if (!s.panel)
            return s;
        ShowWindow(s.panel, SW_SHOW);
        ColorFillRecord fill{};
        fill.kind = 2;
        fill.stopCount = 7;
        fill.centerX = 40;
        fill.centerY = 60;
        for (int i = 0; i < 7; ++i) {
            // The stops run from position 0 to 3600 and from transparency 0 to 180. The last
            // colour is 6 x 0x2A1F13 = 0xFCBA72, so the seven colours differ and stay within 24
            // bits.
            fill.stops[i].position = int16_t(i * 600);
            fill.stops[i].transparency = int16_t(i * 30);
            fill.stops[i].color = uint32_t(i * 0x2A1F13) & 0xFFFFFF;
        }
        ColorPanelLoadFill(&fill);
        return s;
    }();
    return scene;
}

void BM_ColorFieldAndHueStrip(benchmark::State &state) {
    ColorScene &scene = SetUpColorScene();
    if (!scene.panel) {
        state.SkipWithError("panel not created");
        return;
    }
    HDC dc = GetDC(scene.panel);
    int row = kColorHueTop;
    // The copy used for comparison is 128 x 128 x 4 = 65536 bytes.
    RunAgainstMemcpy(state, size_t(128) * 128 * 4, [&] {
        // The hue row moves by one in every iteration, so the field is not redrawn for the same
        // hue each time. After kColorHueBottom it goes back to kColorHueTop, with both ends
        // included.
        ColorPanel.hueRow = row;
        row = row >= kColorHueBottom ? kColorHueTop : row + 1;
        DrawColorHueStrip(dc);
        DrawColorField(dc);
    });
    ReleaseDC(scene.panel, dc);
}
BENCHMARK(BM_ColorFieldAndHueStrip)->UseManualTime();

void BM_ColorPanelRedrawCircularSevenStops(benchmark::State &state) {
    ColorScene &scene = SetUpColorScene();
    if (!scene.panel) {
        state.SkipWithError("panel not created");
        return;
    }
    const SameRunTotals totals = RunAgainst(
        state, [&] { ColorPanelRedraw(scene.panel); },
        [] {
            // The buffers are static, so they are filled on the first call and reused. Their size
            // is 286 x 649 x 4 = 742456 bytes; b takes its size from a, so a has to come first.
            static std::vector<uint8_t> a(size_t(286) * 649 * 4, 1), b(a.size(), 2);
            std::memcpy(b.data(), a.data(), a.size());
        });
    // opNs is the sum over all iterations, so it is divided by their number before it is compared
    // with one frame. A mean of 2 million ns gives a share of 0.12.
    const double perRedraw = state.iterations() ? totals.opNs / double(state.iterations()) : 0;
    state.counters["frame_share"] = perRedraw / kFrameNs;
    state.counters["ratio_to_memcpy"] = totals.Ratio();
}
BENCHMARK(BM_ColorPanelRedrawCircularSevenStops)->UseManualTime();

} // namespace
