// Generating 50 in-between frames of a page of 20 grouped shapes (each frame a copy of the end
// frame, its rectangles moved, committed with a fresh thumbnail), as a share of one frame at
// 60 Hz per generated frame: the goal is under one.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/engine_fixture.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "pages/pages.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "render/surfaces.h"
#include "tools/sample_objects.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kFrames = 50;

// A frame of 20 grouped shapes of one painted rectangle each, shifted by dx.
void AppendFrame(int dx) {
    PageRecord page;
    InitPageRecord(&page);
    HGLOBAL head = 0;
    for (int i = 0; i < 20; i++) {
        HGLOBAL h = NewSampleShape(ObjectShapeA, (i * 47) % 480 + dx, (i * 31) % 400 + 20, 80, 60,
                                   static_cast<COLORREF>(0x102030 * (i + 1) & 0xFFFFFF));
        LockedBlock<ObjectRecord> o(h);
        o->groupMask = 2;
        o->next = head;
        head = h;
    }
    page.objectHead = head;
    PageListAppend(&PageStore, &page);
    FreePageContents(&page);
}

void BM_Generate50InbetweenFrames20Objects(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    PageSize = SIZE{640, 480};
    HDC screen = GetDC(0);
    CreateOffscreenDCs(screen, 640, 480);
    AnimationMode = 1;
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        AppendFrame(0);
        AppendFrame(160);
        CurrentPageNumber = 1;
        PageListGetPage(&PageStore, &CurrentPage, 1);
        PageModified = 0;
        AnimGenerate = {kFrames, 0, 2, 0, 1, 2};
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const int generated = GenerateInbetweenFrames();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        totalMs += ms;
        state.SetIterationTime(ms / 1000.0);
        if (generated != 1 || GetPageCount() != kFrames) {
            state.SkipWithError("no frames generated");
            break;
        }
    }
    const double perFrameMs = state.iterations() ? totalMs / double(state.iterations()) / kFrames : 0;
    state.counters["ms_per_frame"] = perFrameMs;
    state.counters["share_of_60hz_frame"] = perFrameMs / kFrameMs;
    AnimationMode = 0;
    FreePageContents(&CurrentPage);
    FreeDocumentPageLists();
    FreeOffscreenDCs();
    ReleaseDC(0, screen);
}
BENCHMARK(BM_Generate50InbetweenFrames20Objects)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
