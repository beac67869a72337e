// The canvas's dirty-list path (store 200 small rectangles, each checked against those
// already listed, then decide for 200 objects whether to draw them) against a memcpy of
// one 640 x 480 x 4 page, both timed in the same iterations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "render/dirty_list.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_DirtyRects200(benchmark::State &state) {
    const size_t pageBytes = 640 * 480 * 4;
    std::vector<uint8_t> a(pageBytes, 1), b(pageBytes, 2);
    std::vector<RECT> rects, objects;
    for (int i = 0; i < 200; ++i) {
        int x = (i * 37) % 620, y = (i * 53) % 460;
        rects.push_back(RECT{x, y, x + 12, y + 12});
        objects.push_back(RECT{(x + 300) % 620, y, (x + 300) % 620 + 20, y + 20});
    }
    static DirtyRectList list;
    double opNs = 0, copyNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        list.count = 0;
        list.fullRedraw = 0;
        for (const RECT &r : rects)
            DirtyListStore(&list, RECT{r.left, r.top, r.right + 1, r.bottom + 1});
        int drawn = 0;
        for (const RECT &o : objects)
            drawn += DirtyListAllowsDraw(&list, o, 0);
        benchmark::DoNotOptimize(drawn);
        benchmark::ClobberMemory();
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
}

BENCHMARK(BM_DirtyRects200)->UseManualTime();

} // namespace
