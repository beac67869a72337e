// The effect editor: a full repaint (texture, titles, four page numbers and thumbnails, twelve
// effect cells through the catalogue readers on full-size catalogue files, 24 labels, the
// mode and sound pictures, the flow-value statics) as a share of one 60 Hz frame, goal under a
// quarter; and entering and applying effect mode for a 100-page document (copy out, copy in,
// the names rebuilt), goal under one frame. A memcpy of the editor's 730 x 502 pixels in the
// same iterations is the yardstick of both.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/menu_pictures.h"
#include "bench/same_run.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "pages/effect_editor.h"
#include "pages/pages.h"
#include "platform/kernel/memory.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"
#include "presets/presets.h"

namespace {

// Builds one editor window with its pictures, catalogue files and document, and lets both
// benchmarks share it for the life of the process. One benchmark forces synchronous repaints of
// that window; the other loads and applies the effect mode pages of a larger document. Both keep
// their own clock around the measured calls and divide the mean by the length of a frame, about
// 16.67 ms. Since the window, the page store and the effect mode pages are shared, the second
// benchmark puts the ten-page document back when it is done.
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kEditorWidth = 730;
constexpr int kEditorHeight = 502;
constexpr size_t kEditorBytes = size_t(kEditorWidth) * kEditorHeight * 4;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// count pages with thumbnails, a background sound by name, in and out sounds and effects.
void MakeBenchDocument(int count) {
    // The old current page and page list are released first, so the function can be called
    // repeatedly to switch between document sizes.
    FreePageContents(&CurrentPage);
    PageListClear(&PageStore);
    for (int n = 1; n <= count; ++n) {
        PageRecord page;
        InitPageRecord(&page);
        std::snprintf(page.background.path, sizeof page.background.path, "page%d.bmp", n);
        page.thumbnail = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kThumbnailBytes);
        page.backgroundSound.loaded = BackgroundSoundStart;
        std::snprintf(page.backgroundSoundName, sizeof page.backgroundSoundName, "C:\\snd\\bg%d.wav", n);
        SetSoundSlotFileName(&page.effects.in.sound, "C:\\snd\\in.wav");
        SetSoundSlotFileName(&page.effects.out.sound, "C:\\snd\\out.wav");
        // Odd pages get -12 and even pages 5, so both signs of code occur. The flow mode below
        // runs through 0 to 3: page 3 has 3, page 4 has 0 and page 5 has 1.
        page.effects.in.code = int16_t(n % 2 ? -12 : 5);
        page.effects.active.code = 3;
        page.effects.out.code = 57;
        page.effects.in.speed = 4;
        page.flowMode = int16_t(n % 4);
        PageListAppend(&PageStore, &page);
        // The local record is released in each turn, after the append, so its thumbnail block and
        // sound names do not pile up over the loop.
        FreePageContents(&page);
    }
    // Page numbers start at 1; the number and the working copy in CurrentPage have to name the
    // same page.
    CurrentPageNumber = 1;
    PageListGetPage(&PageStore, &CurrentPage, 1);
}

HWND SetUpEditor() {
    // The initialiser runs once, on the first call. A failure is remembered too: later calls
    // return the same null handle without trying again, so callers must check it.
    static HWND editor = [] {
        if (!EnsureHeadlessEngine())
            return HWND(0);
        WNDCLASSA wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "EfftBenchHost";
        RegisterClassA(&wc);
        HWND host = CreateWindowExA(0, "EfftBenchHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                    PlatInstance(), nullptr);
        std::vector<BenchPicture> pictures = {
            {"EFFT/PGNOBK.BMP", 24, 16},     {"STAMPW.BMP", 98, 74},
            {"EFFT/INTT.BMP", 40, 16},       {"EFFT/ACTT.BMP", 60, 16},
            {"EFFT/OUTT.BMP", 40, 16},       {"COMMON/PLAYN.BMP", 24, 24},
            {"COMMON/DELEN.BMP", 24, 24},    {"COMMON/APLY1N.BMP", 120, 30},
            {"COMMON/CACL1N.BMP", 120, 30},  {"COMMON/000CHANGEN.BMP", 120, 30},
            {"COMMON/D_BACK2N.BMP", 71, 26},
        };
        for (const char *mode :
             {"PGCT/SKIPN.BMP", "PGCT/REPEATN.BMP", "PGCT/JUMPN.BMP", "PGCT/MOVEN.BMP", "BSND/NONEN.BMP",
              "BSND/STARTN.BMP", "BSND/PAUSEN.BMP", "BSND/CONTINUEN.BMP"})
            pictures.push_back({mode, 44, 34});
        // The pictures are set up before the editor window is created and first painted.
        UseBenchMenuPictures("efft", pictures);
        // The catalogues in their full size in a folder of the run's own.
        char folder[] = "/tmp/tavirex_efft_bench_XXXXXX";
        if (!mkdtemp(folder))
            return HWND(0);
        char *paths[3] = {GraphicEffectCatalogPath, ProgEffectCatalogPath, PageTypeCatalogPath};
        const char *names[3] = {"BENCH.EFG", "BENCH.EFP", "BENCH.EFT"};
        for (int k = 0; k < 3; ++k) {
            const std::string path = std::string(folder) + "/" + names[k];
            // The contents are all zero; what matters is the full length, so that the readers work
            // on files of real size.
            std::vector<char> bytes(kEffectCatalogBytes, 0);
            if (std::FILE *f = std::fopen(path.c_str(), "wb")) {
                std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
            std::snprintf(paths[k], 256, "%s", path.c_str());
        }
        RegisterEfftWnd(PlatInstance());
        HWND e = CreateEfftWnd(PlatInstance(), host);
        PanelWindows[kPanelEfftWnd] = e;
        ShowWindow(e, SW_SHOW);
        MakeBenchDocument(10);
        LoadEffectModePages();
        // Handles the messages left over from creating and showing the window, so that they do not
        // fall into the first timed repaint.
        TestPumpUntilIdle();
        return e;
    }();
    return editor;
}

void BM_EffectEditorFullRepaint(benchmark::State &state) {
    HWND editor = SetUpEditor();
    if (!editor) {
        state.SkipWithError("render engine not started");
        return;
    }
    // The repaint needs loaded effect mode pages, so the ten-page set is made again if none are
    // held at this point.
    if (!EffectModePages) {
        MakeBenchDocument(10);
        LoadEffectModePages();
    }
    double totalMs = 0;
    RunAgainstMemcpy(state, kEditorBytes, [&] {
        const auto t0 = std::chrono::steady_clock::now();
        // Marks the whole client area, background included. UpdateWindow then sends the paint
        // message directly instead of leaving it in the queue, so the painting is finished before
        // the clock is read again.
        InvalidateRect(editor, nullptr, TRUE);
        UpdateWindow(editor);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    });
    const double meanMs = state.iterations() ? totalMs / double(state.iterations()) : 0;
    state.counters["ms"] = meanMs;
    // A mean of 4 ms gives 4 / 16.67 = 0.24, just under the goal of a quarter.
    state.counters["share_of_60hz_frame"] = meanMs / kFrameMs;
}

void BM_EffectModeEnterAndApply100Pages(benchmark::State &state) {
    if (!SetUpEditor()) {
        state.SkipWithError("render engine not started");
        return;
    }
    // The document is built once, outside the timing; the measured part is only the load and the
    // apply.
    MakeBenchDocument(100);
    double totalMs = 0;
    RunAgainstMemcpy(state, kEditorBytes, [&] {
        const auto t0 = std::chrono::steady_clock::now();
        // The two calls stay paired, so each iteration loads pages that the previous one has
        // applied.
        LoadEffectModePages();
        ApplyEffectModePages();
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    });
    const double meanMs = state.iterations() ? totalMs / double(state.iterations()) : 0;
    state.counters["ms"] = meanMs;
    state.counters["share_of_60hz_frame"] = meanMs / kFrameMs;
    // Brings back the document the repaint benchmark expects, whichever of the two runs next.
    MakeBenchDocument(10);
    LoadEffectModePages();
}

// Manual time, because the loop's wall clock would also include the memcpy of the yardstick.
BENCHMARK(BM_EffectEditorFullRepaint)->UseManualTime();
BENCHMARK(BM_EffectModeEnterAndApply100Pages)->UseManualTime();

} // namespace
