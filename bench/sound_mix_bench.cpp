// The mixer: 22 buffers of 44.1 kHz 16-bit stereo, each with its own volume, pan and a
// changed frequency, mixed into one second of output. Counters: "ratio_to_realtime" is the
// mixing time over one second (goal: well under 0.01), "ratio_to_plain" the mixing time
// over a plain loop summing the same samples at full volume in the same iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/same_run.h"
#include "platform/sound/dsound.h"

namespace {

constexpr int kChannels = 22;
constexpr DWORD kRate = 44100;

void BM_Mix22Channels(benchmark::State &state) {
    SoundTestSelectBackend(SoundTestBackend::Pull, kRate);
    IDirectSound *ds = nullptr;
    if (DsFailed(DirectSoundCreate(nullptr, &ds, nullptr))) {
        state.SkipWithError("no device");
        return;
    }
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
    const DWORD frames = kRate * 2; // two seconds each, so a second at up to double speed fits
    std::vector<std::vector<int16_t>> sources(kChannels, std::vector<int16_t>(frames * 2));
    std::vector<IDirectSoundBuffer *> buffers;
    for (int c = 0; c < kChannels; ++c) {
        for (DWORD i = 0; i < frames * 2; ++i)
            sources[c][i] = static_cast<int16_t>(1000 * std::sin(0.001 * (c + 1) * i));
        DSBUFFERDESC d{sizeof(DSBUFFERDESC), DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                                                 DSBCAPS_CTRLVOLUME,
                       frames * 4, 0, &f};
        IDirectSoundBuffer *b = nullptr;
        ds->CreateSoundBuffer(&d, &b, nullptr);
        void *p1, *p2;
        DWORD n1, n2;
        b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER);
        std::memcpy(p1, sources[c].data(), n1);
        b->Unlock(p1, n1, p2, n2);
        buffers.push_back(b);
    }
    std::vector<int16_t> plain(kRate * 2);
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            for (int c = 0; c < kChannels; ++c) {
                buffers[c]->SetCurrentPosition(0);
                buffers[c]->SetVolume(-100 * c);
                buffers[c]->SetPan(900 * (c - 11));
                buffers[c]->SetFrequency(kRate * (80 + 5 * c) / 100);
                buffers[c]->Play(0, 0, 0);
            }
        },
        [&] {
            std::vector<int16_t> out = SoundTestRenderFrames(kRate);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            for (DWORD i = 0; i < kRate * 2; ++i) {
                int sum = 0;
                for (int c = 0; c < kChannels; ++c)
                    sum += sources[c][i];
                plain[i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
            }
            benchmark::DoNotOptimize(plain.data());
        });
    for (IDirectSoundBuffer *b : buffers)
        b->Release();
    ds->Release();
    SoundTestSelectBackend(SoundTestBackend::Sdl);
    double iterations = static_cast<double>(state.iterations());
    state.counters["ratio_to_realtime"] = iterations > 0 ? totals.opNs / iterations / 1e9 : 0;
    state.counters["ratio_to_plain"] = totals.Ratio();
}

BENCHMARK(BM_Mix22Channels)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
