// Repainting the whole canvas of a 640 x 480 page of 50 objects, three of them with an
// in-effect, against a memcpy of the page's bytes in the same iterations: from a valid
// snapshot (the goal is at most 3 copies) and composed anew (the goal is the page-composition
// benchmark's ratio plus one copy). The objects are those of the page-composition benchmark.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"
#include "render/engine.h"
#include "render/surfaces.h"

namespace {

HGLOBAL MakeChain(int count, int withInEffect) {
    HGLOBAL head = 0;
    for (int i = 0; i < count; i++) {
        HGLOBAL saved = CurrentPage.objectHead;
        CurrentPage.objectHead = 0;
        HGLOBAL h = CreateObjectRecord(ObjectShapeA);
        CurrentPage.objectHead = saved;
        LockedBlock<ObjectRecord> o(h);
        o->x = int16_t((i * 47) % 560);
        o->y = int16_t((i * 31) % 400 + 60);
        o->width = 80;
        o->height = 60;
        if (i % (count / withInEffect) == 0 && i / (count / withInEffect) < withInEffect)
            o->effects.in.code = 1;
        o->next = head;
        head = h;
    }
    return head;
}

void RepaintCanvas(benchmark::State &state, bool snapshotValid) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    PageSize = SIZE{640, 480};
    HDC screen = GetDC(0);
    CreateOffscreenDCs(screen, 640, 480);
    InitPageRecord(&CurrentPage);
    CurrentPage.objectHead = MakeChain(50, 3);
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintingCanvasProc;
    wc.hInstance = PlatInstance();
    wc.lpszClassName = "CanvasPaintBench";
    RegisterClassA(&wc);
    HWND canvas = CreateWindowExA(0, "CanvasPaintBench", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0,
                                  PlatInstance(), nullptr);
    const HWND savedCanvas = EditCanvasWindow;
    EditCanvasWindow = canvas;
    TestPumpUntilIdle();
    InEffectsShownFlag = 1; // a later paint of the page: no effect is played
    CanvasSnapshotValid = 0;
    InvalidateRect(canvas, nullptr, FALSE);
    UpdateWindow(canvas);

    std::vector<uint8_t> a(640 * 480 * 4, 1), b(640 * 480 * 4, 2);
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            if (!snapshotValid)
                CanvasSnapshotValid = 0;
            InvalidateRect(canvas, nullptr, FALSE);
        },
        [&] { UpdateWindow(canvas); }, [&] { std::memcpy(b.data(), a.data(), a.size()); });
    state.counters["ratio_to_memcpy"] = totals.Ratio();

    EditCanvasWindow = savedCanvas;
    DestroyWindow(canvas);
    FreePageContents(&CurrentPage);
    InitPageRecord(&CurrentPage);
    FreeOffscreenDCs();
    ReleaseDC(0, screen);
}

void BM_CanvasRepaintFromSnapshot50Objects(benchmark::State &state) {
    RepaintCanvas(state, true);
}
void BM_CanvasRepaintComposed50Objects(benchmark::State &state) {
    RepaintCanvas(state, false);
}

BENCHMARK(BM_CanvasRepaintFromSnapshot50Objects)->UseManualTime();
BENCHMARK(BM_CanvasRepaintComposed50Objects)->UseManualTime();

} // namespace
