// A line of the character rasteriser's sampling font (4 x the height and 8 x the width
// of a -48 font) that cycles through many characters, read as the rasteriser reads it
// (size, then bits): with the glyph cache against the same line with the cache off, in
// the same iterations. The cache starts empty for each line, so every distinct glyph is
// still rendered once per line.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/sampling_font.h"
#include "platform/gdi/font_engine.h"

namespace {

std::string CyclingLine() {
    const char cycle[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string line;
    while (line.size() < 200)
        line += cycle[line.size() % (sizeof(cycle) - 1)];
    return line;
}

// The glyph bytes of a line, read as the rasteriser reads them.
size_t LineGlyphs(SamplingFontDc &s, const std::string &line) {
    size_t total = 0;
    for (char c : line)
        total += s.Glyph(c);
    return total;
}

void BM_SamplingLineWithGlyphCache(benchmark::State &state) {
    SamplingFontDc s;
    const std::string line = CyclingLine();
    using Clock = std::chrono::steady_clock;
    size_t cap = plat::SetGlyphCacheCap(0);
    if (cap == 0)
        cap = size_t(8) << 20;
    double cached = 0, uncached = 0;
    for (auto _ : state) {
        plat::SetGlyphCacheCap(0);
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(LineGlyphs(s, line));
        auto t1 = Clock::now();
        plat::SetGlyphCacheCap(cap); // empty: this line fills it
        benchmark::DoNotOptimize(LineGlyphs(s, line));
        auto t2 = Clock::now();
        double off = std::chrono::duration<double>(t1 - t0).count();
        double on = std::chrono::duration<double>(t2 - t1).count();
        uncached += off;
        cached += on;
        state.SetIterationTime(on);
    }
    plat::SetGlyphCacheCap(cap);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(line.size()));
    state.counters["ratio_to_uncached"] = uncached > 0 ? cached / uncached : 0;
}
BENCHMARK(BM_SamplingLineWithGlyphCache)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
