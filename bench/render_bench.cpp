// The canvas's dirty-list path (store 200 small rectangles, each checked against those
// already listed, then decide for 200 objects whether to draw them) against a memcpy of
// one 640 x 480 x 4 page, both timed in the same iterations.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/same_run.h"
#include "render/dirty_list.h"

namespace {

void BM_DirtyRects200(benchmark::State &state) {
    std::vector<RECT> rects, objects;
    for (int i = 0; i < 200; ++i) {
        int x = (i * 37) % 620, y = (i * 53) % 460;
        rects.push_back(RECT{x, y, x + 12, y + 12});
        objects.push_back(RECT{(x + 300) % 620, y, (x + 300) % 620 + 20, y + 20});
    }
    static DirtyRectList list;
    RunAgainstMemcpy(state, 640 * 480 * 4, [&] {
        list.count = 0;
        list.fullRedraw = 0;
        for (const RECT &r : rects)
            DirtyListStore(&list, RECT{r.left, r.top, r.right + 1, r.bottom + 1});
        int drawn = 0;
        for (const RECT &o : objects)
            drawn += DirtyListAllowsDraw(&list, o, 0);
        benchmark::DoNotOptimize(drawn);
    });
}

BENCHMARK(BM_DirtyRects200)->UseManualTime();

} // namespace
