#include "render/delay.h"

#include "platform/user/message.h"

uint32_t RoundSize = 35;
int32_t SleepOffset = 0;

namespace {

constexpr int kReferenceMs = 450;

uint64_t StepsRun = 0;

// The loops exist only to take time. The optimiser must keep every step: the counter is
// read through a volatile each step, the accumulator starts from a volatile, passes an
// empty asm barrier after each operation and ends in a volatile sink.
volatile int32_t WorkSeed = 0;
volatile int32_t WorkSink = 0;

inline void KeepValue(uint32_t &v) {
    __asm__ volatile("" : "+r"(v));
}

// `steps` work steps with the outer counter i.
void RunWorkSteps(uint32_t steps, uint32_t i) {
    volatile uint32_t counter = i;
    // Unsigned arithmetic: the value is meaningless and must not overflow into UB.
    uint32_t acc = (uint32_t)WorkSeed;
    for (uint32_t s = 0; s < steps; ++s) {
        uint32_t factor = (uint32_t)(int32_t)(counter / 1.3 + 7.0);
        acc = acc + acc * acc * factor;
        KeepValue(acc);
    }
    WorkSink = (int32_t)acc;
    StepsRun += steps;
}

} // namespace

int CalibrateDelayLoop() {
    DWORD t0 = GetTickCount();
    for (uint32_t round = 0; round < 1000; ++round)
        RunWorkSteps(1800, round);
    DWORD t = GetTickCount() - t0;
    // Finished within one tick: count it as one millisecond.
    if (t == 0)
        t = 1;
    SleepOffset = (int32_t)t - kReferenceMs;
    RoundSize = 16000u / t;
    return (int)t;
}

void BusyDelay(int n) {
    // A negative count comes only from a damaged table value; it must not become a long wait.
    for (int r = 0; r < n; ++r)
        RunWorkSteps(RoundSize, (uint32_t)r);
}

void CalibratedSleep(int ms) {
    if (SleepOffset < 0) {
        // A faster machine makes up the difference with work before the sleep.
        int32_t steps = -SleepOffset;
        for (int32_t s = 0; s < steps; ++s)
            RunWorkSteps(1, (uint32_t)s);
        Sleep(ms > 0 ? (DWORD)ms : 0);
    } else {
        double scaled = ms * (double)kReferenceMs / (SleepOffset + (double)kReferenceMs);
        Sleep(scaled > 0 ? (DWORD)scaled : 0);
    }
}

void ScaledBusyDelay(uint16_t d) {
    FixedBusyLoop(d * 10);
}

void FixedBusyLoop(int n) {
    for (int i = 0; i < n; ++i) {
        uint32_t acc = 1;
        for (uint32_t j = 0; j < 100; ++j) {
            for (int k = 0; k < 7; ++k) {
                acc = (uint32_t)i * j * acc;
                KeepValue(acc);
            }
            WorkSink = (int32_t)acc;
        }
        StepsRun += 100;
    }
}

void WaitTicks(int ms) {
    if (ms <= 0)
        return;
    DWORD start = GetTickCount();
    // Elapsed time in unsigned arithmetic stays right across a wrap of the counter.
    while (GetTickCount() - start < (DWORD)ms) {
    }
}

uint64_t DelayStepsRun() {
    return StepsRun;
}
