// A WAVE file played by the simple sound player (sndPlaySound) over the pull backend: the
// file is read through the RIFF calls, played for a moment and stopped.
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "platform/sound/dsound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static IDirectSound *device = [] {
        SoundTestSelectBackend(SoundTestBackend::Pull, 8000);
        IDirectSound *ds = nullptr;
        if (DsFailed(DirectSoundCreate(nullptr, &ds, nullptr)))
            __builtin_trap();
        return ds;
    }();
    (void)device;
    BOOL played = sndPlaySoundA(FuzzInputFile(data, size), SND_ASYNC | SND_NODEFAULT);
    // The player's voice is the only buffer: there while it plays, gone once stopped.
    if (SoundTestLiveBuffers() != (played ? 1 : 0))
        __builtin_trap();
    if (played)
        SoundTestRenderFrames(256);
    if (!sndPlaySoundA(nullptr, 0) || SoundTestLiveBuffers() != 0)
        __builtin_trap();
    return 0;
}
