// The page strip: a full repaint of its fourteen cells (thumbnails stretched into their cells,
// page numbers in both colours, frames) against a memcpy of the panel's 286 x 649 pixels in
// the same iterations, goal at most 4 copies; and a page change from the strip on pages of 30
// objects (the edited page committed with a fresh thumbnail, the next page entered and the
// canvas repainted) as a share of one 60 Hz frame, goal under a half.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/kernel/memory.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"
#include "render/surfaces.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kStripWidth = 286;
constexpr int kStripHeight = 649;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// A page of count shapes spread over the page with a patterned thumbnail.
void AppendPage(int number, int objects) {
    PageRecord page;
    InitPageRecord(&page);
    std::snprintf(page.background.path, sizeof page.background.path, "page%d", number);
    HGLOBAL saved = CurrentPage.objectHead;
    CurrentPage.objectHead = 0;
    for (int i = 0; i < objects; i++) {
        HGLOBAL h = CreateObjectRecord(ObjectShapeA);
        LockedBlock<ObjectRecord> o(h);
        o->x = int16_t((i * 47 + number * 13) % 560);
        o->y = int16_t((i * 31) % 400 + 40);
        o->width = 80;
        o->height = 60;
    }
    page.objectHead = CurrentPage.objectHead;
    CurrentPage.objectHead = saved;
    page.thumbnail = GlobalAlloc(GHND, kThumbnailBytes);
    auto *pixels = static_cast<uint32_t *>(GlobalLock(page.thumbnail));
    for (int i = 0; i < kThumbnailWidth * kThumbnailHeight; i++)
        pixels[i] = (uint32_t(i) * 2654435761u ^ uint32_t(number) * 40503u) & 0xFFFFFF;
    GlobalUnlock(page.thumbnail);
    PageListAppend(&PageStore, &page);
    FreePageContents(&page);
}

struct StripScene {
    HWND host = 0, strip = 0, canvas = 0;
};

StripScene &SetUpStrip() {
    static StripScene scene = [] {
        StripScene s;
        if (!EnsureHeadlessEngine())
            return s;
        PageSize = SIZE{640, 480};
        HDC screen = GetDC(0);
        CreateOffscreenDCs(screen, 640, 480);
        ReleaseDC(0, screen);
        WNDCLASSA wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "StripBenchHost";
        RegisterClassA(&wc);
        s.host = CreateWindowExA(0, "StripBenchHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                 PlatInstance(), nullptr);
        MainWindow = s.host;
        WNDCLASSA cc{};
        cc.lpfnWndProc = PaintingCanvasProc;
        cc.hInstance = PlatInstance();
        cc.lpszClassName = "StripBenchCanvas";
        RegisterClassA(&cc);
        s.canvas = CreateWindowExA(0, "StripBenchCanvas", "", WS_CHILD | WS_VISIBLE, 0, 146, 640, 480, s.host,
                                   0, PlatInstance(), nullptr);
        EditCanvasWindow = s.canvas;
        RegisterPageWnd(PlatInstance());
        s.strip = CreatePageWnd(PlatInstance(), s.host);
        ShowWindow(s.strip, SW_SHOW);
        UndoEnabled = 0;
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        for (int n = 1; n <= 20; n++)
            AppendPage(n, 30);
        ResetPageStrip();
        CurrentPageNumber = 1;
        PageListGetPage(&PageStore, &CurrentPage, 1);
        SelectPageInStrip(1);
        TestPumpUntilIdle();
        return s;
    }();
    return scene;
}

void BM_PageStripFullRepaint(benchmark::State &state) {
    StripScene &scene = SetUpStrip();
    if (!scene.strip) {
        state.SkipWithError("render engine not started");
        return;
    }
    RunAgainstMemcpy(state, size_t(kStripWidth) * kStripHeight * 4, [] { RedrawPageStrip(); });
}

void BM_PageChangeFromStrip30Objects(benchmark::State &state) {
    StripScene &scene = SetUpStrip();
    if (!scene.strip) {
        state.SkipWithError("render engine not started");
        return;
    }
    double totalMs = 0;
    int next = 2;
    for (auto _ : state) {
        // The page was edited: leaving it commits it with a fresh thumbnail.
        PageModified = 1;
        const auto t0 = std::chrono::steady_clock::now();
        PreparePageChange(1, 1);
        SelectPageInStrip(next);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        totalMs += ms;
        state.SetIterationTime(ms / 1000.0);
        next = next == 1 ? 2 : 1;
    }
    const double meanMs = state.iterations() ? totalMs / double(state.iterations()) : 0;
    state.counters["ms"] = meanMs;
    state.counters["share_of_60hz_frame"] = meanMs / kFrameMs;
}

BENCHMARK(BM_PageStripFullRepaint)->UseManualTime();
BENCHMARK(BM_PageChangeFromStrip30Objects)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
