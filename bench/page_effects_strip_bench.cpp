// The page effects strip: a full repaint (texture, titles, frames, six labels, the in and out
// thumbnails through the catalogue reader on two full-size catalogue files, the act thumbnail
// and the nine picture buttons)
// as a share of one 60 Hz frame, goal under a tenth; memcpy of the strip's 729 x 72 pixels in
// the same iterations is the yardstick.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "pages/page_effects_strip.h"
#include "pages/pages.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"
#include "presets/presets.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kStripWidth = 729;
constexpr int kStripHeight = 72;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND SetUpStrip() {
    static HWND strip = [] {
        if (!EnsureHeadlessEngine())
            return HWND(0);
        WNDCLASSA wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "PgefBenchHost";
        RegisterClassA(&wc);
        HWND host = CreateWindowExA(0, "PgefBenchHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                    PlatInstance(), nullptr);
        // Both catalogues in their full size in a folder of the run's own, so the thumbnails
        // come from real files and no shipped catalogue is touched.
        char folder[] = "/tmp/tavirex_pgef_bench_XXXXXX";
        if (!mkdtemp(folder))
            return HWND(0);
        const std::string graphic = std::string(folder) + "/BENCH.EFG";
        const std::string prog = std::string(folder) + "/BENCH.EFP";
        for (const std::string &path : {graphic, prog}) {
            std::vector<char> bytes(kEffectCatalogBytes, 0);
            bytes[0] = char(200);
            if (std::FILE *f = std::fopen(path.c_str(), "wb")) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
        }
        std::snprintf(GraphicEffectCatalogPath, sizeof GraphicEffectCatalogPath, "%s", graphic.c_str());
        std::snprintf(ProgEffectCatalogPath, sizeof ProgEffectCatalogPath, "%s", prog.c_str());
        RegisterPgefWnd(PlatInstance());
        HWND s = CreatePgefWnd(PlatInstance(), host);
        ShowWindow(s, SW_SHOW);
        FreePageContents(&CurrentPage);
        InitPageRecord(&CurrentPage);
        CurrentPage.effects.in.code = -12;
        CurrentPage.effects.active.code = 3;
        CurrentPage.effects.out.code = 57;
        CurrentPage.effects.in.speed = 4;
        CurrentPage.effects.out.speed = -1;
        CurrentPageNumber = 1;
        TestPumpUntilIdle();
        return s;
    }();
    return strip;
}

void BM_PageEffectsStripFullRepaint(benchmark::State &state) {
    HWND strip = SetUpStrip();
    if (!strip) {
        state.SkipWithError("render engine not started");
        return;
    }
    double totalMs = 0;
    RunAgainstMemcpy(state, size_t(kStripWidth) * kStripHeight * 4, [&] {
        const auto t0 = std::chrono::steady_clock::now();
        InvalidateRect(strip, nullptr, TRUE);
        UpdateWindow(strip);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    });
    const double meanMs = state.iterations() ? totalMs / double(state.iterations()) : 0;
    state.counters["ms"] = meanMs;
    state.counters["share_of_60hz_frame"] = meanMs / kFrameMs;
}

BENCHMARK(BM_PageEffectsStripFullRepaint)->UseManualTime();

} // namespace
