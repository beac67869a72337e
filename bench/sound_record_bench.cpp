// Recording 10 s of 44.1 kHz 16-bit stereo from the capture test backend into a WAVE file
// (capture buffer, block by block as the notifications come, the file completed at the stop)
// against writing the same bytes in the same blocks with fwrite, in the same iterations.
// Goal: at most 1.5 times the plain write.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/headless_layer.h"
#include "bench/same_run.h"
#include "media/sound_capture.h"
#include "platform/sound/capture.h"

namespace {

constexpr DWORD kRate = 44100;
constexpr DWORD kBytes = kRate * 4 * 10;

void BM_RecordTenSeconds(benchmark::State &state) {
    EnsureHeadlessLayer();
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
    std::vector<uint8_t> source(kRate * 4);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 31 + 7);
    SoundTestSelectCapture(true, {f}, source);
    if (InitSoundCapture() != 0 || CreateCaptureBuffer(&f) != 0) {
        state.SkipWithError("no capture buffer");
        SoundTestSelectCapture(false);
        return;
    }
    const DWORD block = CaptureNotifySize();
    const std::string recorded = "/tmp/tavirex_bench_record_" + std::to_string(getpid()) + ".wav";
    const std::string plain = "/tmp/tavirex_bench_plain_" + std::to_string(getpid()) + ".raw";
    bool failed = false;
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            failed |= CreateRecordFile(recorded.c_str(), 0) != 0 || StartCapture() != 0;
            for (DWORD fed = 0; fed < kBytes; fed += block) {
                SoundTestFeedCapture(block);
                failed |= SaveCapturedData() < 0;
            }
            StopCapture();
        },
        [&] {
            FILE *out = std::fopen(plain.c_str(), "wb");
            if (!out) {
                failed = true;
                return;
            }
            for (DWORD written = 0; written < kBytes; written += block) {
                const DWORD n = std::min<DWORD>(block, kBytes - written);
                for (DWORD at = 0; at < n;) {
                    const size_t from = (written + at) % source.size();
                    const size_t part = std::min<size_t>(n - at, source.size() - from);
                    std::fwrite(source.data() + from, 1, part, out);
                    at += static_cast<DWORD>(part);
                }
            }
            std::fclose(out);
        });
    FreeSoundCapture();
    SoundTestSelectCapture(false);
    std::remove(recorded.c_str());
    std::remove(plain.c_str());
    if (failed)
        state.SkipWithError("recording failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
    state.counters["ratio_to_fwrite"] = totals.Ratio();
}

BENCHMARK(BM_RecordTenSeconds)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
