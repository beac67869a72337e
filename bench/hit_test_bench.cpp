// The canvas's hit test over a 1000-object chain against a plain loop over the same
// rectangles held in a std::vector, in the same iterations; the points are spread over the
// page, so some hit near the head, some deep in the chain and some nothing (two full walks).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/same_run.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "edit/edit.h"

namespace {

struct Chain1000 {
    std::vector<RECT> rects; // head first, as the hit test walks
    Chain1000() {
        HGLOBAL head = 0;
        std::vector<RECT> tailFirst;
        for (int i = 0; i < 1000; i++) {
            HGLOBAL h = AllocRecordBlock<ObjectRecord>();
            LockedBlock<ObjectRecord> o(h);
            o->kind = (i % 3) ? ObjectShapeA : ObjectVideo;
            o->groupMask = 1;
            o->x = int16_t((i * 37) % 620);
            o->y = int16_t((i * 53) % 460);
            o->width = int16_t(4 + (i * 7) % 12);
            o->height = int16_t(4 + (i * 11) % 12);
            o->next = head;
            head = h;
            RECT r;
            GetObjectRect(o.get(), &r);
            tailFirst.push_back(r);
        }
        CurrentPage.objectHead = head;
        rects.assign(tailFirst.rbegin(), tailFirst.rend());
    }
    ~Chain1000() {
        FreeObjectChain(CurrentPage.objectHead);
        CurrentPage.objectHead = 0;
    }
};

void BM_HitTest1000ObjectsVsVectorLoop(benchmark::State &state) {
    Chain1000 chain;
    std::vector<POINT> points;
    for (int i = 0; i < 64; i++)
        points.push_back(POINT{(i * 97) % 640, (i * 61) % 480});
    size_t hits = 0, loopHits = 0;
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            for (const POINT &p : points)
                hits += FindObjectAtPoint(p.x, p.y) != 0;
        },
        [&] {
            for (const POINT &p : points) {
                for (const RECT &r : chain.rects) {
                    if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) {
                        loopHits++;
                        break;
                    }
                }
            }
        });
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(loopHits);
    state.counters["ratio_to_vector_loop"] = totals.Ratio();
    state.counters["hits_equal"] = hits == loopHits ? 1 : 0;
}

BENCHMARK(BM_HitTest1000ObjectsVsVectorLoop)->UseManualTime();

} // namespace
