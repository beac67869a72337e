// Ratios measured in the same run: each iteration times the operation, then a yardstick
// (a memcpy of a given byte count, a library, a plain loop); the reported time is the
// operation's, the counter the ratio of the two totals.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/page_transitions.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"
#include "platform/platform.h"
#include "platform/testing/testing.h"

struct SameRunTotals {
    double opNs = 0, yardstickNs = 0;
    double Ratio() const { return yardstickNs > 0 ? opNs / yardstickNs : 0; }
};

// Each iteration: prepare (not timed), op (timed and reported), yardstick (timed).
template <class Prepare, class Op, class Yardstick>
SameRunTotals RunAgainst(benchmark::State &state, Prepare prepare, Op op, Yardstick yardstick) {
    using Clock = std::chrono::steady_clock;
    SameRunTotals totals;
    for (auto _ : state) {
        prepare();
        auto t0 = Clock::now();
        op();
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        yardstick();
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        const double d = std::chrono::duration<double, std::nano>(t1 - t0).count();
        totals.opNs += d;
        totals.yardstickNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        state.SetIterationTime(d * 1e-9);
    }
    return totals;
}

template <class Op, class Yardstick>
SameRunTotals RunAgainst(benchmark::State &state, Op op, Yardstick yardstick) {
    return RunAgainst(
        state, [] {}, op, yardstick);
}

template <class Op> void RunAgainstMemcpy(benchmark::State &state, size_t bytes, Op op) {
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    const SameRunTotals totals = RunAgainst(state, op, [&] { std::memcpy(b.data(), a.data(), bytes); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["ratio_to_memcpy"] = totals.Ratio();
}

// An operation drawing several steps (a transition, an effect) against a memcpy of one frame
// of the given bytes: after each op, steps holds the steps it drew (0 counts as one).
// Counters: "ms_per_step", "ratio_to_memcpy_per_step" and the mean "steps".
template <class Prepare, class Op>
void RunStepsAgainstMemcpy(benchmark::State &state, size_t frameBytes, const int &steps, Prepare prepare,
                           Op op) {
    std::vector<uint8_t> a(frameBytes, 1), b(frameBytes, 2);
    int64_t frames = 0;
    const SameRunTotals totals = RunAgainst(state, prepare, op, [&] {
        std::memcpy(b.data(), a.data(), frameBytes);
        frames += steps > 0 ? steps : 1;
    });
    const double iterations = double(state.iterations());
    const double perStepNs = frames > 0 ? totals.opNs / double(frames) : 0;
    const double copyPerFrameNs = iterations > 0 ? totals.yardstickNs / iterations : 0;
    state.counters["ms_per_step"] = perStepNs * 1e-6;
    state.counters["ratio_to_memcpy_per_step"] = copyPerFrameNs > 0 ? perStepNs / copyPerFrameNs : 0;
    state.counters["steps"] = iterations > 0 ? double(frames) / iterations : 0;
}

// ---- Effects played on a window -----------------------------------------------------------

// The steps the frame hook counted: each delay of a playing transition or effect is one.
inline int FramesCounted = 0;
inline int CountFrameDelays(TransitionFrameEvent event, void *) {
    if (event == TransitionFrameEvent::Delay)
        FramesCounted++;
    return 0;
}

inline LRESULT CALLBACK PlayWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

// A shown popup window at the origin, with nothing left to paint, for effects to play on.
inline HWND OpenPlayWindow(const char *className, int width, int height) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlayWindowProc;
    wc.hInstance = PlatInstance();
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, className, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0,
                                  PlatInstance(), nullptr);
    TestPumpUntilIdle();
    ValidateRect(window, nullptr);
    return window;
}

// A memory DC like `like` with a page picture selected: a hashed pattern, xor salt. *kept
// is what the DC held before.
inline HDC PagePictureDc(HDC like, int width, int height, uint32_t salt, HGDIOBJ *kept) {
    HDC dc = CreateCompatibleDC(like);
    HBITMAP bitmap = CreateCompatibleBitmap(like, width, height);
    *kept = SelectObject(dc, bitmap);
    std::vector<uint32_t> bits(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[size_t(y) * width + x] =
                (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u ^ salt) & 0xFFFFFF;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    SetDIBits(like, bitmap, 0, height, bits.data(), &bmi, DIB_RGB_COLORS);
    return dc;
}

// A zeroed 24-bit BGR kit bitmap, top row first, rows width * 3 bytes, for the caller to fill.
inline KitBitmap NewBgrPicture(int width, int height) {
    KitBitmap b{};
    b.structSize = sizeof b;
    b.width = width;
    b.height = height;
    b.bitsPerPixel = 24;
    b.bytesPerLine = width * 3;
    b.viewPerspective = KIT_TOP_LEFT;
    b.colorOrder = KIT_ORDER_BGR;
    b.flags = KIT_BITMAP_ALLOCATED;
    b.pixels = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(b.bytesPerLine) * height);
    return b;
}
