// Ratios measured in the same run: each iteration times the operation, then a memcpy of a
// given byte count; the reported time is the operation's, the counter "ratio_to_memcpy"
// the ratio of the two totals.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

template <class Op> void RunAgainstMemcpy(benchmark::State &state, size_t bytes, Op op) {
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    double opNs = 0, copyNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        op();
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        double d = std::chrono::duration<double, std::nano>(t1 - t0).count();
        opNs += d;
        copyNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        state.SetIterationTime(d * 1e-9);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["ratio_to_memcpy"] = copyNs > 0 ? opNs / copyNs : 0;
}
