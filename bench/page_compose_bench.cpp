// Composing a 640 x 480 page: the background comes from its cache and a chain of 50
// objects is walked and drawn onto the composition surface, against a memcpy of the page's
// bytes in the same iterations. The kinds' own drawing joins this path as it is built.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "core/locked_block.h"
#include "core/page_store.h"
#include "core/record_ops.h"
#include "platform/gdi.h"
#include "render/chain_walkers.h"
#include "render/surfaces.h"

namespace {

using Clock = std::chrono::steady_clock;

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
    const size_t pageBytes = 640 * 480 * 4;
    std::vector<uint8_t> a(pageBytes, 1), b(pageBytes, 2);
    RECT page{0, 0, 640, 480};
    double opNs = 0, copyNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        CopyBackgroundRect(CompositionSurface.dc, &page);
        RenderObjectChain(CompositionSurface.dc, &page, head, head, 0);
        auto t1 = Clock::now();
        std::memcpy(b.data(), a.data(), pageBytes);
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        double d = std::chrono::duration<double, std::nano>(t1 - t0).count();
        opNs += d;
        copyNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        state.SetIterationTime(d * 1e-9);
    }
    state.counters["ratio_to_memcpy"] = copyNs > 0 ? opNs / copyNs : 0;
    FreeObjectChain(head);
    FreeOffscreenDCs();
    DeleteDC(screen);
}

BENCHMARK(BM_ComposePage50Objects)->UseManualTime();

} // namespace
