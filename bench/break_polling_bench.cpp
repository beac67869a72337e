// A break poll with no key down, as every drawing step makes it, against one GetTickCount in
// the same iterations (the goal is at most 5x): the edit poller (one queue peek) and the play
// poller (the play keys' down state), and for reference the play poller's six key-state reads
// alone. Each iteration makes a batch of both so the clock reads around them do not weigh.
#include <benchmark/benchmark.h>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "playout/playout.h"

namespace {

constexpr int kBatch = 1000;

void PollWithNoKeyDown(benchmark::State &state, int playActive) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    TestPumpUntilIdle();
    const int savedPlay = PlayActive;
    PlayActive = playActive;
    BreakPending = 0;
    int stops = 0;
    DWORD ticks = 0;
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            for (int i = 0; i < kBatch; i++)
                stops += PollUserBreak();
        },
        [&] {
            for (int i = 0; i < kBatch; i++)
                ticks += GetTickCount();
        });
    benchmark::DoNotOptimize(stops);
    benchmark::DoNotOptimize(ticks);
    PlayActive = savedPlay;
    if (stops)
        state.SkipWithError("a poll asked to stop with no key down");
    state.counters["ratio_to_GetTickCount"] = totals.Ratio();
}

void BM_PollUserBreakEditor(benchmark::State &state) {
    PollWithNoKeyDown(state, 0);
}
void BM_PollUserBreakPlay(benchmark::State &state) {
    PollWithNoKeyDown(state, 1);
}
// For comparison: the play keys read one at a time, six key-state reads with no key down.
void BM_SixKeyStateReads(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    const int keys[] = {VK_ESCAPE, VK_F9, VK_TAB, VK_PRIOR, VK_NEXT, VK_SPACE};
    int down = 0;
    DWORD ticks = 0;
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            for (int i = 0; i < kBatch; i++)
                for (int k : keys)
                    down += GetAsyncKeyState(k) < 0;
        },
        [&] {
            for (int i = 0; i < kBatch; i++)
                ticks += GetTickCount();
        });
    benchmark::DoNotOptimize(down);
    benchmark::DoNotOptimize(ticks);
    state.counters["ratio_to_GetTickCount"] = totals.Ratio();
}
BENCHMARK(BM_PollUserBreakEditor)->UseManualTime();
BENCHMARK(BM_PollUserBreakPlay)->UseManualTime();
BENCHMARK(BM_SixKeyStateReads)->UseManualTime();

} // namespace
