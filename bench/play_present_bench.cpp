// Presentation while a page transition plays for about one second at 1024 x 768 x 32 on the
// real clock, the play poller asking between steps as in play: how many frames reach the OS
// window per second, as a ratio to 60 (the goal is at least 1), and the longest single
// present as a share of a 60 Hz frame (the goal is under half). The offscreen driver is told
// to keep a real display's pace for the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/shell/startup.h"
#include "effects/effects.h"
#include "platform/backend/desktop_link.h"
#include "platform/user/window_state.h"
#include "playout/playout.h"
#include "render/delay.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kRoutine = 102; // a push across the page: one full-page frame per step
constexpr int kStep = 8;      // 128 frames
constexpr int kEntry = 1;
constexpr double kFrameMs = 1000.0 / 60.0;

using Clock = std::chrono::steady_clock;

double PlayOnce(HDC windowDc, HDC oldDc, HDC newDc, int delay) {
    for (int sp = 0; sp < kStepDelaySpeeds; ++sp)
        StepDelayTable.pairs[kEntry][sp] = {uint32_t(kStep), uint32_t(delay)};
    BitBlt(windowDc, 0, 0, kWidth, kHeight, oldDc, 0, 0, SRCCOPY);
    EffectDescriptor entry{};
    entry.code = -kEntry;
    entry.speed = 1;
    const auto start = Clock::now();
    PlayPageTransition(windowDc, newDc, &entry);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_PresentDuringOneSecondTransition(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    HWND window = OpenPlayWindow("PresentBenchWindow", kWidth, kHeight);
    HDC windowDc = GetDC(window);
    HGDIOBJ keptNew = 0, keptOld = 0;
    HDC newDc = PagePictureDc(windowDc, kWidth, kHeight, 0x800000u, &keptNew);
    HDC oldDc = PagePictureDc(windowDc, kWidth, kHeight, 0x400000u, &keptOld);
    const PageGeometryWords savedGeometry = PageGeometry;
    PageGeometry = {kWidth, kHeight, kWidth - 1, kHeight - 1, kWidth / 2, kHeight / 2};
    std::memset(&StepDelayTable, 0, sizeof StepDelayTable);
    StepDelayTable.code[kEntry] = uint32_t(kRoutine);
    const DWORD drivenAt = plat::ClockNow();
    plat::ClockSetDriven(false);
    CalibrateDelayLoop();
    const int savedPlay = PlayActive;
    PlayActive = 1;
    BreakPending = 0;

    // The delay that makes the transition last about a second: its frames drawn without
    // a delay, then with a trial one.
    const double bare = PlayOnce(windowDc, oldDc, newDc, 0);
    const double trial = PlayOnce(windowDc, oldDc, newDc, 400);
    const double perUnit = (trial - bare) / 400.0;
    int delay = perUnit > 0 ? int((1000.0 - bare) / perUnit) : 400;
    if (delay < 0)
        delay = 0;

    double presentsPerSecond = 0, longestMs = 0, lengthMs = 0;
    int runs = 0;
    for (auto _ : state) {
        plat::ResetPresentStats(true);
        const double ms = PlayOnce(windowDc, oldDc, newDc, delay);
        const plat::PresentStats stats = plat::TakePresentStats();
        state.SetIterationTime(ms / 1000.0);
        if (ms > 0)
            presentsPerSecond += double(stats.presents) * 1000.0 / ms;
        longestMs = std::max(longestMs, double(stats.longestUs) / 1000.0);
        lengthMs += ms;
        runs++;
    }
    plat::ResetPresentStats(false);
    if (runs) {
        state.counters["ratio_to_60fps"] = presentsPerSecond / runs / 60.0;
        state.counters["longest_present_frame_share"] = longestMs / kFrameMs;
        state.counters["transition_ms"] = lengthMs / runs;
    }
    if (BreakPending)
        state.SkipWithError("the transition was broken off");

    PlayActive = savedPlay;
    plat::ClockSetDriven(true, drivenAt);
    std::memset(&StepDelayTable, 0, sizeof StepDelayTable);
    PageGeometry = savedGeometry;
    for (auto [dc, kept] : {std::pair{newDc, keptNew}, std::pair{oldDc, keptOld}}) {
        DeleteObject(SelectObject(dc, kept));
        DeleteDC(dc);
    }
    ReleaseDC(window, windowDc);
    DestroyWindow(window);
}

BENCHMARK(BM_PresentDuringOneSecondTransition)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
