// Preparing the play files of a 20-page document of 20 objects a page (measured text lines and
// shapes, a third with in-effects) at 1024 x 768: every page copied, scaled, and written with
// its index entry and object block. The clock is the harness's driven one, so the pop-up's
// minimum time and the short waits cost nothing and only the work is timed. The counter
// "frame_share" is the time per page over a 60 Hz frame (16.7 ms); the goal is below 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/headless_layer.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/files/file_commands.h"
#include "platform/testing/testing.h"
#include "playout/playout.h"
#include "playout/prepare.h"
#include "tools/sample_objects.h"

namespace {

constexpr int kPages = 20;
constexpr int kObjectsPerPage = 20;
constexpr double kFrameNs = 1e9 / 60.0;

void MakeDocument() {
    PageListClear(&PageStore);
    for (int p = 0; p < kPages; p++) {
        PageRecord page;
        InitPageRecord(&page);
        page.effects.in.code = 5;
        page.effects.in.speed = 3;
        std::vector<HGLOBAL> chain;
        for (int i = 0; i < kObjectsPerPage; i++) {
            const int x = 20 + (i % 5) * 120, y = 40 + (i / 5) * 100;
            const int16_t in = i % 3 == 0 ? 7 : 0;
            HGLOBAL h = i % 2 == 0 ? NewSampleTextLine("Prepare", x, y + 40, 24, RGB(200, 40, 40), in)
                                   : NewSampleShape(ObjectShapeA, x, y, 90, 60, RGB(40, 40, 200));
            LockedBlock<ObjectRecord> o(h);
            o->effects.in.code = in;
            o->effects.in.step = 16;
            o->effects.in.delay = 10;
            chain.push_back(h);
        }
        page.objectHead = LinkChainInOrder(chain);
        PageListAppend(&PageStore, &page);
        FreePageContents(&page);
        FreeSound(&page.backgroundSound);
    }
    CurrentPageNumber = 1;
    PageModified = DocumentModified = 0;
}

void BM_PreparePlayFiles1024(benchmark::State &state) {
    EnsureHeadlessLayer();
    MakeDocument();
    const std::string folder = std::string(P_tmpdir) + "/tavirex-prepare-bench";
    std::snprintf(PlayDumpPath, sizeof PlayDumpPath, "%s.DMP", folder.c_str());
    std::snprintf(PlayIndexPath, sizeof PlayIndexPath, "%s.DMI", folder.c_str());
    PlayResolutionSettings.width = 1024;
    PlayResolutionSettings.height = 768;
    PlayRangeFrom = 1;
    PlayRangeTo = kPages;
    double totalNs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (PreparePlayFiles() != 1)
            state.SkipWithError("preparation failed");
        totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        TestPumpUntilIdle();
    }
    const double perPage = totalNs / static_cast<double>(state.iterations()) / kPages;
    state.counters["ms_per_page"] = perPage / 1e6;
    state.counters["frame_share"] = perPage / kFrameNs;
    std::remove(PlayDumpPath);
    std::remove(PlayIndexPath);
    PageListClear(&PageStore);
}
BENCHMARK(BM_PreparePlayFiles1024)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
