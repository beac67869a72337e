// One frame of an animation data file at 1024 x 768: three 100 x 100 grouped shapes that
// move from frame to frame, their rectangles restored, drawn and written, against a memcpy of
// one full 1024 x 768 x 4 frame in the same iterations. The goal is a ratio of at most 0.5: a
// frame costs the moving objects, not the page. The second case puts a still 800 x 500 shape
// beneath them, which is drawn again (clipped) wherever they pass over it.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "playout/anim_data.h"
#include "render/surfaces.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 4;

HGLOBAL NewShape(int x, int y, int w, int h, uint16_t group, uint32_t colour, HGLOBAL next) {
    HGLOBAL handle = AllocRecordBlock<ObjectRecord>();
    LockedBlock<ObjectRecord> o(handle);
    o->kind = ObjectShapeA;
    o->groupMask = group;
    o->x = int16_t(x);
    o->y = int16_t(y);
    o->width = int16_t(w);
    o->height = int16_t(h);
    ShapeObjectData &data = o->data.shape;
    data.instance.opr[0] = 1;
    data.instance.opr[1] = -1000;
    ShapePart &part = data.instance.parts[0];
    part.type = 1;
    part.combine = 2;
    part.left = 0, part.top = 0, part.right = w, part.bottom = h;
    data.fill2.kind = 0;
    data.fill2.stopCount = 1;
    data.fill2.stops[0] = ColorStop{0, 0, colour};
    o->next = next;
    return handle;
}

void BM_AnimationFrame3Moving(benchmark::State &state, bool stillBeneath) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    PageSize = SIZE{kWidth, kHeight};
    HDC screen = GetDC(0);
    FILE *file = std::tmpfile();
    if (!file) {
        state.SkipWithError("no temporary file");
        return;
    }
    PageRecord page;
    InitPageRecord(&page);
    // Three moving shapes (group 1), a large still one beneath them when asked.
    HGLOBAL still = stillBeneath ? NewShape(100, 100, 800, 500, 1, 0x405060, 0) : 0;
    HGLOBAL moving[3];
    HGLOBAL next = still;
    for (int i = 2; i >= 0; i--)
        next = moving[i] =
            NewShape(50 + 300 * i, 200 + 100 * i, 100, 100, 2, 0x20A0E0u + 0x30u * uint32_t(i), next);
    page.objectHead = next;

    DiscardAnimationBackground();
    WriteAnimationFrame(screen, &page, 1, file, 0, 0);
    uint32_t frame = 1;
    int step = 0;
    std::vector<uint8_t> a(kFrameBytes, 1), b(kFrameBytes, 2);
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            std::rewind(file);
            step = (step + 1) % 40;
            for (int i = 0; i < 3; i++) {
                LockedBlock<ObjectRecord> o(moving[i]);
                o->x = int16_t(50 + 300 * i + 5 * step);
                o->y = int16_t(200 + 100 * i + 3 * step);
            }
        },
        [&] { benchmark::DoNotOptimize(WriteAnimationFrame(screen, &page, ++frame, file, 0, 0)); },
        [&] { std::memcpy(b.data(), a.data(), kFrameBytes); });
    state.counters["ratio_to_memcpy"] = totals.Ratio();
    DiscardAnimationBackground();
    FreePageContents(&page);
    std::fclose(file);
    ReleaseDC(0, screen);
    PageSize = SIZE{640, 480};
}

BENCHMARK_CAPTURE(BM_AnimationFrame3Moving, alone, false)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnimationFrame3Moving, over_still_shape, true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
