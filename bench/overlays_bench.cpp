// The editing aids over the page, against a memcpy of the 640 x 480 page's bytes in the same
// iterations: one pass of grid dots at spacing 10, and a full take-off and put-back of the
// dots, the title-safe frame and three guide lines.
#include <benchmark/benchmark.h>

#include "bench/same_run.h"
#include "core/document/page_store.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "render/surfaces.h"

namespace {

struct Canvas {
    HDC screen = CreateCompatibleDC(0);
    Canvas() {
        CreateOffscreenDCs(screen, 640, 480);
        PatBlt(CanvasBackSurface.dc, 0, 0, 640, 480, BLACKNESS);
        PageSize = SIZE{640, 480};
    }
    ~Canvas() {
        ViewGridMode = 0;
        AlignmentLineMode = 0;
        ForgetEditOverlays();
        FreeOffscreenDCs();
        DeleteDC(screen);
    }
};

void BM_GridDotsSpacing10(benchmark::State &state) {
    Canvas canvas;
    RunAgainstMemcpy(state, 640 * 480 * 4, [&] { XorGridDots(CanvasBackSurface.dc, 10, 10); });
}

void BM_OverlaysOffAndOn(benchmark::State &state) {
    Canvas canvas;
    CurrentPage.gridX = 10;
    CurrentPage.gridY = 10;
    CurrentPage.alignLine1 = 100;
    CurrentPage.alignLine2 = 320;
    CurrentPage.alignLine3 = 540;
    ViewGridMode = 3;
    AlignmentLineMode = 5;
    HDC dc = CanvasBackSurface.dc;
    ForgetEditOverlays();
    DrawEditOverlays(dc, 1);
    DrawGuideLines(dc, 1);
    // As the canvas paint does around its composition.
    RunAgainstMemcpy(state, 640 * 480 * 4, [&] {
        DrawEditOverlays(dc, 0);
        DrawGuideLines(dc, 0);
        DrawEditOverlays(dc, 1);
        DrawGuideLines(dc, 1);
    });
}

BENCHMARK(BM_GridDotsSpacing10)->UseManualTime();
BENCHMARK(BM_OverlaysOffAndOn)->UseManualTime();

} // namespace
