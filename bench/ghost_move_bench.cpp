// One step of a selection drag: the ghost outlines of 50 selected objects hidden at the old
// offset and shown at the new one on the canvas window, against a memcpy of the 640 x 480
// page's 32-bit pixels in the same iterations (goal: at most half a copy).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"
#include "render/engine.h"

namespace {

LRESULT CALLBACK GhostBenchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

void BM_GhostOutlines50OneMoveStepOnCanvas(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = GhostBenchProc;
    wc.hInstance = PlatInstance();
    wc.lpszClassName = "GhostMoveBench";
    RegisterClassA(&wc);
    HWND canvas = CreateWindowExA(0, "GhostMoveBench", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0,
                                  PlatInstance(), nullptr);
    TestPumpUntilIdle();
    ValidateRect(canvas, nullptr);
    SelectFiftyShapes();
    GhostFramesShown = 0;

    // The drag as the canvas runs it: shown at (0, 0) on its first move, then each move hides
    // them at the previous offset and shows them at the new one, through the window's DC.
    HDC first = GetDC(canvas);
    ShowMoveGhostFrames(first, 0, 0);
    ReleaseDC(canvas, first);
    int dx = 0, dy = 0;
    RunAgainstMemcpy(state, 640 * 480 * 4, [&] {
        const int nx = (dx + 3) % 40, ny = (dy + 2) % 30;
        HDC dc = GetDC(canvas);
        HideMoveGhostFrames(dc, dx, dy);
        ShowMoveGhostFrames(dc, nx, ny);
        ReleaseDC(canvas, dc);
        dx = nx;
        dy = ny;
    });
    HDC last = GetDC(canvas);
    HideMoveGhostFrames(last, dx, dy);
    ReleaseDC(canvas, last);

    FreeObjectChain(CurrentPage.objectHead);
    CurrentPage.objectHead = 0;
    DestroyWindow(canvas);
}

BENCHMARK(BM_GhostOutlines50OneMoveStepOnCanvas)->UseManualTime();

} // namespace
