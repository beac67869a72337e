// The thumbnail of a 640 x 480 page of 50 shape objects (drawn whole, captured, resampled to
// 98 x 74 and read back), as a share of one frame at 60 Hz (16.7 ms): the goal is under a
// quarter, so a commit at a page change is not felt.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "bench/engine_fixture.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/error_log.h"
#include "panels/panels.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/window.h"
#include "render/engine.h"
#include "render/surfaces.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

// 50 shapes of one painted rectangle each, spread over the page.
HGLOBAL MakeChain(int count) {
    HGLOBAL head = 0;
    for (int i = 0; i < count; i++) {
        HGLOBAL h = AllocRecordBlock<ObjectRecord>();
        LockedBlock<ObjectRecord> o(h);
        o->kind = ObjectShapeA;
        o->groupMask = 1;
        o->x = int16_t((i * 47) % 560);
        o->y = int16_t((i * 31) % 400 + 20);
        o->width = 80;
        o->height = 60;
        ShapeObjectData &data = o->data.shape;
        data.instance.opr[0] = 1;
        data.instance.opr[1] = -1000;
        ShapePart &part = data.instance.parts[0];
        part.type = 1;
        part.combine = 2;
        part.left = 4, part.top = 4, part.right = 76, part.bottom = 56;
        data.fill2.kind = 0;
        data.fill2.stopCount = 1;
        data.fill2.stops[0] = ColorStop{0, 0, static_cast<uint32_t>(0x102030 * (i + 1) & 0xFFFFFF)};
        o->next = head;
        head = h;
    }
    return head;
}

void BM_PageThumbnail50Objects(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    PageSize = SIZE{640, 480};
    HDC screen = GetDC(0);
    CreateOffscreenDCs(screen, 640, 480);
    PageRecord page;
    InitPageRecord(&page);
    page.objectHead = MakeChain(50);
    double totalMs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RenderPageThumbnail(&page));
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        totalMs += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    const double meanMs = state.iterations() ? totalMs / double(state.iterations()) : 0;
    state.counters["ms"] = meanMs;
    state.counters["share_of_60hz_frame"] = meanMs / kFrameMs;
    FreePageContents(&page);
    FreeOffscreenDCs();
    ReleaseDC(0, screen);
}

BENCHMARK(BM_PageThumbnail50Objects)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
