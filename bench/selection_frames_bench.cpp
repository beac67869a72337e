// The selection frames of 50 selected objects drawn and erased again (two XOR passes) on the
// 640 x 480 canvas back buffer, against a memcpy of the page's bytes in the same iterations;
// and the outlines of the same selection dragged (shown and hidden).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "render/surfaces.h"

namespace {

struct Canvas {
    HDC screen = CreateCompatibleDC(0);
    Canvas() {
        CreateOffscreenDCs(screen, 640, 480);
        PatBlt(CanvasBackSurface.dc, 0, 0, 640, 480, WHITENESS);
    }
    ~Canvas() {
        FreeObjectChain(CurrentPage.objectHead);
        CurrentPage.objectHead = 0;
        FreeOffscreenDCs();
        DeleteDC(screen);
    }
};

void BM_SelectionFrames50DrawnAndErased(benchmark::State &state) {
    Canvas canvas;
    const std::vector<HGLOBAL> chain = SelectFiftyShapes();
    std::vector<RECT> rects;
    for (HGLOBAL h : chain) {
        LockedBlock<ObjectRecord> o(h);
        RECT r;
        GetObjectRect(o.get(), &r);
        rects.push_back(r);
    }
    RunAgainstMemcpy(state, 640 * 480 * 4, [&] {
        for (int pass = 0; pass < 2; pass++)
            for (const RECT &r : rects)
                DrawSelectionFrame(CanvasBackSurface.dc, &r);
    });
}

void BM_MoveOutlines50ShownAndHidden(benchmark::State &state) {
    Canvas canvas;
    SelectFiftyShapes();
    RunAgainstMemcpy(state, 640 * 480 * 4, [&] {
        ShowMoveGhostFrames(CanvasBackSurface.dc, 8, 4);
        HideMoveGhostFrames(CanvasBackSurface.dc, 8, 4);
    });
}

BENCHMARK(BM_SelectionFrames50DrawnAndErased)->UseManualTime();
BENCHMARK(BM_MoveOutlines50ShownAndHidden)->UseManualTime();

} // namespace
