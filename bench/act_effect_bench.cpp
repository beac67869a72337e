// Act effects at 1024 x 768 x 32 with their waits taking no time: every effect number 2..101
// played on a window at speed 5 (step 5, 10 for effect 100 at speed 1 and 101 at speed 10),
// the drawing time divided by the steps the frame hook counted, against a memcpy of one
// 1024 x 768 x 4 frame in the same iterations. The slowest step is the one to watch.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/same_run.h"
#include "core/shell/startup.h"
#include "effects/act_effects.h"
#include "effects/effects.h"
#include "effects/page_transitions.h"
#include "platform/platform.h"
#include "platform/testing/testing.h"
#include "render/delay.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 4;
constexpr int kSpeed = 5;

struct ActStage {
    HWND window = 0;
    HDC windowDc = 0;
    bool ok = false;
    uint32_t savedRoundSize = 0;

    ActStage() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TestOptions opt;
        opt.mode = {kWidth, kHeight, 32};
        TestStartHeadless(opt);
        PageGeometry = {kWidth, kHeight, kWidth - 1, kHeight - 1, kWidth / 2, kHeight / 2};
        // The busy waits take no time: only the drawing is measured.
        savedRoundSize = RoundSize;
        RoundSize = 0;
        window = OpenPlayWindow("ActEffectBenchWindow", kWidth, kHeight);
        windowDc = GetDC(window);
        // A page picture on the window.
        HGDIOBJ kept = 0;
        HDC dc = PagePictureDc(windowDc, kWidth, kHeight, 0, &kept);
        BitBlt(windowDc, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
        DeleteObject(SelectObject(dc, kept));
        DeleteDC(dc);
        SetTransitionFrameHook(&CountFrameDelays, nullptr);
        ok = window && windowDc;
    }
    ~ActStage() {
        SetTransitionFrameHook(nullptr, nullptr);
        RoundSize = savedRoundSize;
        ReleaseDC(window, windowDc);
        DestroyWindow(window);
        TestStop();
    }
};

ActStage &TheActStage() {
    static ActStage stage;
    return stage;
}

void BM_ActEffect(benchmark::State &state, int number) {
    ActStage &s = TheActStage();
    if (!s.ok) {
        state.SkipWithError("no play window");
        return;
    }
    // Effect 101 has no step below speed 10.
    const int speed = number == 101 ? 10 : kSpeed;
    ActEffectDescriptor copy{};
    copy.code = int16_t(number);
    copy.speed = int16_t(speed);
    const ActStepDelayPair pair =
        speed >= kActSpeedColumns ? ActStepDelayPair{10, 0} : ActStepDelayTable[number - kActEffectFirst][speed];
    copy.step = int16_t(pair.step);
    copy.delay = int16_t(pair.delay);
    RunStepsAgainstMemcpy(
        state, kFrameBytes, FramesCounted,
        [] {
            FramesCounted = 0;
            BeginTransitionFrames();
        },
        [&] { RunActRoutine(s.windowDc, &copy, number); });
}

int RegisterActEffects() {
    for (int number = kActEffectFirst; number < kActEffectFirst + kActEffectCount; ++number)
        benchmark::RegisterBenchmark(("BM_ActEffect/" + std::to_string(number)).c_str(), BM_ActEffect, number)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    return 0;
}

const int Registered = RegisterActEffects();

} // namespace
