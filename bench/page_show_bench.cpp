// The page show at 1024 x 768 x 32: an animation data file whose frames move three
// 100 x 100 objects, played frame by frame (time per frame as a share of a 60 Hz frame, goal
// under 10%, and against a memcpy of one frame, goal at most 1), and ShowPlayPage of a page of
// 50 objects with no transition (a share of a 60 Hz frame, goal under half).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/document/sol_list.h"
#include "playout/anim_data.h"
#include "playout/play_dump.h"
#include "playout/play_loop.h"
#include "render/surfaces.h"

namespace {

// Measures two ways of showing a page in a 1024 x 768 window. The animation benchmark builds a
// whole data file in memory with MovingObjectsFile, puts it in a temporary file and replays that
// in each iteration. The page benchmark sets up the surfaces and globals that ShowPlayPage works
// with, gives it a new list of shapes per iteration, and restores PageSize at the end. Both count
// their successes and report an error if the count differs from the iterations.
constexpr int kWidth = 1024, kHeight = 768;
constexpr double kFrameNs = 1e9 / 60.0;
constexpr int kFrames = 60;

// Appends the four bytes in the machine's own byte order.
void U32(std::vector<uint8_t> &b, uint32_t v) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&v);
    b.insert(b.end(), p, p + 4);
}

// A data file of kFrames frames, each with the three objects' rectangles at their new places.
std::vector<uint8_t> MovingObjectsFile() {
    // The formatted line sits at the start of a zero-filled block of fixed size, so what follows
    // begins at the same offset whatever the text's length.
    std::vector<uint8_t> b(kAnimationDataLineBytes, 0);
    std::snprintf(reinterpret_cast<char *>(b.data()), b.size(), kAnimationDataLineFormat, "Orvane Tavirex");
    for (uint32_t v : {uint32_t(kWidth), uint32_t(kHeight), 4u, 0u})
        U32(b, v);
    // Two full pictures, one plain colour each: 786,432 pixels or 3,145,728 bytes apiece.
    for (int image = 0; image < 2; image++)
        for (int i = 0; i < kWidth * kHeight; i++)
            U32(b, image ? 0x203040u : 0x102030u);
    for (int f = 1; f <= kFrames; f++) {
        for (uint32_t v : {uint32_t(f), 0u, 0u})
            U32(b, v);
        for (int o = 0; o < 3; o++) {
            // Frame 1, third object (o = 2): left is 607 and top 405, so the edges written are
            // 607, 405, 706, 504. The edges are inclusive, hence + 99 for 100 pixels. The
            // remainders keep left below 924 and top below 668, so an object that runs out of room
            // wraps round and stays inside the page.
            const int left = (f * 7 + o * 300) % (kWidth - 100), top = (f * 5 + o * 200) % (kHeight - 100);
            U32(b, uint32_t(o + 1));
            for (int v : {left, top, left + 99, top + 99})
                U32(b, uint32_t(v));
            for (int i = 0; i < 100 * 100; i++)
                U32(b, 0xC0C000u + uint32_t(o));
        }
        // Object numbers start at 1, so this zero stands where a further object's number would be.
        U32(b, 0);
    }
    // Likewise a zero in place of the next frame's number, then a last word of 1.
    U32(b, 0);
    U32(b, 1);
    return b;
}

void BM_AnimationFrames1024(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    const std::vector<uint8_t> bytes = MovingObjectsFile();
    FILE *file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    HWND window = OpenPlayWindow("PageShowBenchAnimation", kWidth, kHeight);
    HDC dc = GetDC(window);
    std::vector<uint8_t> a(size_t(kWidth) * kHeight * 4, 1), c(a.size(), 2);
    int played = 0;
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            // Playing moves the file position, so each iteration goes back to the start.
            std::rewind(file);
            played += PlayAnimationFile(dc, file);
        },
        [&] {
            // One iteration plays all 60 frames, so the yardstick copies 60 frames too.
            for (int f = 0; f < kFrames; f++)
                std::memcpy(c.data(), a.data(), a.size());
        });
    if (played != static_cast<int>(state.iterations()))
        state.SkipWithError("the file did not play");
    // Ten iterations taking 1e9 ns in all give 1e9 / 10 / 60 = 1,666,667 ns a frame, a frame_share
    // of 0.1.
    const double perFrame = state.iterations() ? totals.opNs / double(state.iterations()) / kFrames : 0;
    state.counters["frame_share"] = perFrame / kFrameNs;
    state.counters["ratio_to_memcpy"] = totals.Ratio();
    ReleaseDC(window, dc);
    DestroyWindow(window);
    std::fclose(file);
}

void BM_ShowPlayPage50Objects(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    const SIZE savedSize = PageSize;
    PageSize = {kWidth, kHeight};
    HWND window = OpenPlayWindow("PageShowBenchPage", kWidth, kHeight);
    HDC screen = GetDC(0);
    CreateOffscreenDCs(screen, kWidth, kHeight);
    PlayPageImageDc = CreateCompatibleDC(screen);
    PlayPageBitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    // The DC's first bitmap is kept and selected back before the end, because a bitmap should not
    // be deleted while a DC holds it.
    HGDIOBJ kept = SelectObject(PlayPageImageDc, PlayPageBitmap);
    std::memset(&PlayPage, 0, sizeof PlayPage);
    PlayPage.animationWord = kPlayPageHasObjects;
    int shown = 0;
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            // The list is freed below, so each iteration needs a new one; making and freeing the
            // 50 shapes is part of the measured operation.
            LoadedObjectList = MakePlayPageShapes(50);
            ShowPlayPage(window, &PlayPage.timing[0]);
            // Counted before the list is freed and the global zeroed.
            shown += ShownObjectList != 0;
            FreeObjectChain(ShownObjectList);
            FreeGroupLists();
            ShownObjectList = 0;
        },
        [&] {
            static std::vector<uint8_t> a(size_t(kWidth) * kHeight * 4, 1), b(a.size(), 2);
            std::memcpy(b.data(), a.data(), a.size());
        });
    if (shown != static_cast<int>(state.iterations()))
        state.SkipWithError("the page was not shown");
    state.counters["frame_share"] =
        state.iterations() ? totals.opNs / double(state.iterations()) / kFrameNs : 0;
    state.counters["ratio_to_memcpy"] = totals.Ratio();
    SelectObject(PlayPageImageDc, kept);
    DeleteObject(PlayPageBitmap);
    DeleteDC(PlayPageImageDc);
    PlayPageImageDc = 0;
    PlayPageBitmap = 0;
    FreeOffscreenDCs();
    ReleaseDC(0, screen);
    DestroyWindow(window);
    PageSize = savedSize;
}

BENCHMARK(BM_AnimationFrames1024)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPlayPage50Objects)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
