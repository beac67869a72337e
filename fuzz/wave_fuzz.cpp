// A WAVE file read by the sound engine: the format, the data chunk, and a play buffer made
// from them and mixed for a moment; and the sound dialog's check of a chosen file.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "media/sound_dialog.h"
#include "media/wave_file.h"
#include "platform/sound/dsound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static IDirectSound *device = [] {
        SoundTestSelectBackend(SoundTestBackend::Pull, 8000);
        IDirectSound *ds = nullptr;
        if (DsFailed(DirectSoundCreate(nullptr, &ds, nullptr)))
            __builtin_trap();
        return ds;
    }();
    const char *path = FuzzInputFile(data, size);
    int rate = -1;
    const int isWave = ReadWaveFileRate(path, &rate);
    if (isWave != 0 && isWave != 1)
        __builtin_trap();
    WaveReader *reader = CreateWaveReader();
    if (OpenWaveReader(reader, path) != 0) {
        FreeWaveReader(reader);
        return 0;
    }
    UINT want = reader->data.cksize;
    if (want > size) // the reader checked the chunk against the file
        __builtin_trap();
    std::vector<uint8_t> bytes(want + 1);
    UINT got = 0;
    if (ReadWaveReader(reader, want + 1, bytes.data(), &got) == 0 && got != want)
        __builtin_trap();
    if (RewindWaveReader(reader) == 0 && got) {
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                                                      DSBCAPS_CTRLVOLUME, got, 0, reader->format};
        IDirectSoundBuffer *buffer = nullptr;
        if (!DsFailed(device->CreateSoundBuffer(&desc, &buffer, nullptr))) {
            buffer->SetFrequency(3 * reader->format->nSamplesPerSec / 2 > 100000
                                     ? 100000
                                     : 3 * reader->format->nSamplesPerSec / 2);
            buffer->SetPan(-2500);
            buffer->Play(0, 0, DSBPLAY_LOOPING);
            SoundTestRenderFrames(64);
            buffer->Release();
        }
    }
    FreeWaveReader(reader);
    return 0;
}
