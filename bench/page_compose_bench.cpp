// Composing a 640 x 480 page: the background comes from its cache and a chain of 50
// objects is walked and drawn onto the composition surface, against a memcpy of the page's
// bytes in the same iterations. The kinds' own drawing joins this path as it is built.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/same_run.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "platform/gdi/gdi.h"
#include "render/chain_walkers.h"
#include "render/surfaces.h"

namespace {

HGLOBAL MakeChain(int count) {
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
        o->next = head;
        head = h;
    }
    return head;
}

void BM_ComposePage50Objects(benchmark::State &state) {
    HDC screen = CreateCompatibleDC(0);
    CreateOffscreenDCs(screen, 640, 480);
    PatBlt(BackgroundCacheSurface.dc, 0, 0, 640, 480, WHITENESS);
    HGLOBAL head = MakeChain(50);
    RECT page{0, 0, 640, 480};
    RunAgainstMemcpy(state, 640 * 480 * 4, [&] {
        CopyBackgroundRect(CompositionSurface.dc, &page);
        RenderObjectChain(CompositionSurface.dc, &page, head, head, 0);
    });
    FreeObjectChain(head);
    FreeOffscreenDCs();
    DeleteDC(screen);
}

BENCHMARK(BM_ComposePage50Objects)->UseManualTime();

} // namespace
