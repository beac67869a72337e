// Act effects at 1024 x 768 x 32 with their waits taking no time: every effect number 2..101
// played on a window at speed 5 (step 5, 10 for effect 100 at speed 1 and 101 at speed 10),
// the drawing time divided by the steps the frame hook counted, against a memcpy of one
// 1024 x 768 x 4 frame in the same iterations. The slowest step is the one to watch.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/startup.h"
#include "effects/act_effects.h"
#include "effects/effects.h"
#include "effects/page_transitions.h"
#include "platform/platform.h"
#include "platform/testing/testing.h"
#include "render/delay.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 4;
constexpr int kSpeed = 5;

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

int Frames = 0;
int CountFrames(TransitionFrameEvent event, void *) {
    if (event == TransitionFrameEvent::Delay)
        Frames++;
    return 0;
}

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
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "ActEffectBenchWindow";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "ActEffectBenchWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, 0,
                                 0, PlatInstance(), nullptr);
        TestPumpUntilIdle();
        ValidateRect(window, nullptr);
        windowDc = GetDC(window);
        // A page picture on the window.
        HDC dc = CreateCompatibleDC(windowDc);
        HBITMAP bitmap = CreateCompatibleBitmap(windowDc, kWidth, kHeight);
        HGDIOBJ kept = SelectObject(dc, bitmap);
        std::vector<uint32_t> bits(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                bits[size_t(y) * kWidth + x] = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) & 0xFFFFFF;
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = kWidth;
        bmi.bmiHeader.biHeight = -kHeight;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        SetDIBits(windowDc, bitmap, 0, kHeight, bits.data(), &bmi, DIB_RGB_COLORS);
        BitBlt(windowDc, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
        SelectObject(dc, kept);
        DeleteObject(bitmap);
        DeleteDC(dc);
        SetTransitionFrameHook(&CountFrames, nullptr);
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
    std::vector<uint8_t> a(kFrameBytes, 1), b(kFrameBytes, 2);
    double opNs = 0, copyNs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        Frames = 0;
        BeginTransitionFrames();
        auto t0 = Clock::now();
        RunActRoutine(s.windowDc, &copy, number);
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        std::memcpy(b.data(), a.data(), kFrameBytes);
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        const double d = std::chrono::duration<double, std::nano>(t1 - t0).count();
        opNs += d;
        copyNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        frames += Frames > 0 ? Frames : 1;
        state.SetIterationTime(d * 1e-9);
    }
    const double iterations = double(state.iterations());
    const double perStepNs = frames > 0 ? opNs / double(frames) : 0;
    const double copyPerFrameNs = iterations > 0 ? copyNs / iterations : 0;
    state.counters["ms_per_step"] = perStepNs * 1e-6;
    state.counters["ratio_to_memcpy_per_step"] = copyPerFrameNs > 0 ? perStepNs / copyPerFrameNs : 0;
    state.counters["steps"] = iterations > 0 ? double(frames) / iterations : 0;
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
