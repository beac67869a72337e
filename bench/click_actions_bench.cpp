// The mouse on a played page and the redraw of a group's area, at 1024 x 768 x 32:
// HitTestPlayObject over a 1000-object page against a plain loop over the same 1000
// rectangles in the same iterations (goal at most 3x), and RedrawGroupArea of a 512 x 384 area
// holding 50 objects as a share of a 60 Hz frame (goal under a quarter), also against a memcpy
// of the area.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/document/sol_list.h"
#include "playout/click_actions.h"
#include "playout/play_loop.h"
#include "render/surfaces.h"
#include "tools/sample_objects.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr double kFrameNs = 1e9 / 60.0;

void BM_PlayHitTest1000ObjectsVsRectLoop(benchmark::State &state) {
    ShownObjectList = MakePlayPageShapes(1000);
    std::vector<RECT> rects; // head first, as the hit test walks
    for (HGLOBAL h = ShownObjectList; h;) {
        LockedBlock<ObjectRecord> o(h);
        RECT r;
        GetObjectRect(o.get(), &r);
        rects.push_back(r);
        h = o->next;
    }
    // Spread over the page and beyond it, so some points hit near the head and some nothing.
    std::vector<POINT> points;
    for (int i = 0; i < 64; i++)
        points.push_back(POINT{(i * 97) % 1400, (i * 61) % 1000});
    size_t hits = 0, loopHits = 0;
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            for (const POINT &p : points)
                hits += HitTestPlayObject(p.x, p.y) != 0;
        },
        [&] {
            for (const POINT &p : points) {
                for (const RECT &r : rects) {
                    if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) {
                        loopHits++;
                        break;
                    }
                }
            }
        });
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(loopHits);
    state.counters["ratio_to_rect_loop"] = totals.Ratio();
    state.counters["hits_equal"] = hits == loopHits ? 1 : 0;
    ClearPlayMouseState();
    FreeObjectChain(ShownObjectList);
    ShownObjectList = 0;
}

void BM_RedrawGroupArea512x384With50Objects(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    const SIZE savedSize = PageSize;
    PageSize = {kWidth, kHeight};
    const int savedPlaying = PlayingFlag;
    PlayingFlag = 1;
    HWND window = OpenPlayWindow("ClickActionsBenchGroup", kWidth, kHeight);
    HDC screen = GetDC(0);
    CreateOffscreenDCs(screen, kWidth, kHeight);
    HDC dc = GetDC(window);
    // 50 shapes inside the area from (256, 192) to (767, 575); two of them, at its corners,
    // make up the group whose area it is.
    constexpr uint16_t kMask = 1 << 4;
    const RECT area{256, 192, 767, 575};
    HGLOBAL head = 0;
    std::vector<HGLOBAL> chain;
    for (int i = 0; i < 50; i++) {
        const int w = 40 + (i * 13) % 100, h = 30 + (i * 7) % 80;
        int x = area.left + (i * 97) % (512 - w), y = area.top + (i * 61) % (384 - h);
        if (i == 0 || i == 1) {
            x = i == 0 ? area.left : area.right - w + 1;
            y = i == 0 ? area.top : area.bottom - h + 1;
        }
        // Filled shapes, so the redraw draws every one of them.
        HGLOBAL handle = NewSampleShape(ObjectShapeA, x, y, w, h, RGB(30 + i * 4, 200 - i * 3, 90));
        LockedBlock<ObjectRecord> o(handle);
        if (i == 0 || i == 1)
            o->groupMask = kMask;
        o->next = head;
        head = handle;
        chain.push_back(handle);
    }
    ClearGroupLists();
    AddToGroupList(kMask, chain[0]);
    AddToGroupList(kMask, chain[1]);
    const size_t areaBytes = size_t(512) * 384 * 4;
    std::vector<uint8_t> a(areaBytes, 1), b(areaBytes, 2);
    const SameRunTotals totals = RunAgainst(
        state, [&] { RedrawGroupArea(dc, head, kMask, 1); },
        [&] { std::memcpy(b.data(), a.data(), areaBytes); });
    state.counters["frame_share"] =
        state.iterations() ? totals.opNs / double(state.iterations()) / kFrameNs : 0;
    state.counters["ratio_to_memcpy"] = totals.Ratio();
    FreeGroupLists();
    FreeObjectChain(head);
    ReleaseDC(window, dc);
    FreeOffscreenDCs();
    ReleaseDC(0, screen);
    DestroyWindow(window);
    PlayingFlag = savedPlaying;
    PageSize = savedSize;
}

BENCHMARK(BM_PlayHitTest1000ObjectsVsRectLoop)->UseManualTime();
BENCHMARK(BM_RedrawGroupArea512x384With50Objects)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
