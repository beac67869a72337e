// The DirectSound-shaped objects and the mixer behind them.
#include "platform/sound/dsound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>

#include "platform/sound/riff.h"
#include "platform/user/msgbox.h"

// One sound in the mixer's list, guarded by the mixer's mutex. A voice made by CreateSoundBuffer
// is deleted by its buffer's Release, a one-shot by DropOneShots. A primary voice has no data and
// 0 frames, so MixVoice passes it over.
struct SoundVoice {
    bool primary = false;
    WAVEFORMATEX format{};
    std::vector<uint8_t> data;
    // Whole frames only: 10 bytes of 4-byte frames count as 2, and the last 2 bytes are not
    // played.
    uint32_t frames = 0;
    bool playing = false;
    bool looping = false;
    // The upper half is the frame index and the lower half the fraction, so frame 1.5 is
    // 0x180000000.
    uint64_t pos = 0; // 32.32 frames
    DWORD frequency = 0;
    LONG volume = 0;
    LONG pan = 0;
    bool oneShot = false; // the simple sound player's: owned by the mixer, gone once played
};

namespace {

struct Tone {
    double frequency;
    uint32_t framesLeft;
    // In radians, carried from one block to the next so that a tone crossing a block's edge
    // continues without a jump.
    double phase = 0;
};

struct Stream {
    MixerStreamProc proc;
    void *context;
};

// The state behind the sound objects, guarded by its mutex. The mutex is recursive, so a stream
// procedure that Render calls with the lock held may still call functions such as SoundMixerRate
// on the same thread.
struct Mixer {
    std::recursive_mutex mutex;
    std::vector<SoundVoice *> voices;
    std::vector<Stream> streams;
    std::deque<Tone> tones;
    std::vector<float> scratch;
    // The output opens when this leaves 0 and closes when it returns to 0.
    int devices = 0; // IDirectSound objects alive
    DWORD rate = kMixerRate;
    SoundTestBackend backend = SoundTestBackend::Sdl;
    DWORD backendRate = kMixerRate;
    SDL_AudioDeviceID sdlDevice = 0;
};

Mixer &M() {
    static Mixer *m = new Mixer; // outlives every static that may still release buffers
    return *m;
}
using Guard = std::lock_guard<std::recursive_mutex>;

// Attenuation in hundredths of a decibel to a linear factor; -10000 and below is silence.
float Gain(LONG hundredths) {
    if (hundredths <= DSBVOLUME_MIN)
        return 0.0f;
    if (hundredths >= 0)
        return 1.0f;
    // Hundredths of a decibel over 2000 is the exponent of an amplitude ratio: -2000 (20 dB down)
    // gives 0.1, and -600 gives about 0.5.
    return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

template <int Bits> inline float Sample(const uint8_t *data, size_t index) {
    if constexpr (Bits == 8) {
        // Unsigned 8-bit samples are centred on 128 and brought to the 16-bit range: 0 becomes
        // -32768, 128 becomes 0 and 255 becomes 32512.
        return static_cast<float>((static_cast<int>(data[index]) - 128) * 256);
    } else {
        // Put together byte by byte, low byte first, so neither alignment nor the host's byte
        // order matters. The cast restores the sign: FF FF reads as -1.
        const uint8_t *p = data + index * 2;
        return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))));
    }
}

// Adds the voice to what mix already holds, resampling by step. The sample size and channel count
// are template parameters, which keeps those choices out of the inner loop. The voice must have at
// least one frame, since the loop wrap divides by its length.
template <int Bits, int Channels> void MixFrames(SoundVoice *v, float *mix, int frames, uint64_t step, float left,
                                                 float right) {
    const uint8_t *data = v->data.data();
    const uint64_t end = static_cast<uint64_t>(v->frames) << 32;
    const float scaleL = left / 32768.0f, scaleR = right / 32768.0f;
    uint64_t pos = v->pos;
    for (int i = 0; i < frames; ++i) {
        // A looping position is wrapped only when the next frame is needed, and by remainder,
        // because a large step can pass a very short buffer more than once: in 4 frames, 9.5
        // becomes 1.5.
        if (pos >= end) {
            if (!v->looping) {
                v->playing = false;
                v->pos = 0;
                return;
            }
            pos %= end;
        }
        const uint32_t frame = static_cast<uint32_t>(pos >> 32);
        const uint32_t frac32 = static_cast<uint32_t>(pos);
        const size_t at = static_cast<size_t>(frame) * Channels;
        float l = Sample<Bits>(data, at);
        float r = Channels == 2 ? Sample<Bits>(data, at + 1) : l;
        // Between two frames the value is interpolated in a straight line: 100 and 200 at a
        // fraction of 0.25 give 125.
        if (frac32) {
            const float frac = static_cast<float>(frac32) * (1.0f / 4294967296.0f);
            // The last frame's neighbour is the first one when looping, which joins the seam, and
            // otherwise the frame itself, so nothing past the data is read.
            const uint32_t next = frame + 1 < v->frames ? frame + 1 : (v->looping ? 0 : frame);
            const size_t nat = static_cast<size_t>(next) * Channels;
            const float l1 = Sample<Bits>(data, nat);
            const float r1 = Channels == 2 ? Sample<Bits>(data, nat + 1) : l1;
            l += (l1 - l) * frac;
            r += (r1 - r) * frac;
        }
        mix[2 * i] += l * scaleL;
        mix[2 * i + 1] += r * scaleR;
        pos += step;
    }
    v->pos = pos;
    // Catches a sound that ends exactly with the block, so its status is right at once and Render
    // can drop a finished one-shot in the same pass.
    if (pos >= end && !v->looping) {
        v->playing = false;
        v->pos = 0;
    }
}

void MixVoice(SoundVoice *v, float *mix, int frames, DWORD rate) {
    if (!v->playing || v->frames == 0)
        return;
    // Pan only weakens the far side: 1000 takes 10 dB off the left and leaves the right alone, and
    // -1000 does the reverse.
    float left = Gain(v->volume + std::min<LONG>(0, -v->pan));
    float right = Gain(v->volume + std::min<LONG>(0, v->pan));
    // Source frames per output frame in 32.32: 22050 Hz into a 44100 Hz mixer gives 0x80000000,
    // half a frame.
    uint64_t step = (static_cast<uint64_t>(v->frequency) << 32) / rate;
    bool eight = v->format.wBitsPerSample == 8;
    bool stereo = v->format.nChannels == 2;
    if (eight)
        stereo ? MixFrames<8, 2>(v, mix, frames, step, left, right) : MixFrames<8, 1>(v, mix, frames, step, left, right);
    else
        stereo ? MixFrames<16, 2>(v, mix, frames, step, left, right)
               : MixFrames<16, 1>(v, mix, frames, step, left, right);
}

// Tones are played one after another, not together. When one runs out inside a block, the next
// starts on the following frame of that block.
void MixTones(Mixer &m, float *mix, int frames) {
    int i = 0;
    while (i < frames && !m.tones.empty()) {
        Tone &t = m.tones.front();
        double inc = 2.0 * M_PI * t.frequency / m.rate;
        for (; i < frames && t.framesLeft; ++i, --t.framesLeft) {
            float s = static_cast<float>(0.25 * std::sin(t.phase));
            mix[2 * i] += s;
            mix[2 * i + 1] += s;
            t.phase += inc;
        }
        if (!t.framesLeft)
            m.tones.pop_front();
    }
}

// The simple sound player's voices (only those done playing when finishedOnly).
void DropOneShots(Mixer &m, bool finishedOnly = false) {
    for (auto it = m.voices.begin(); it != m.voices.end();) {
        if ((*it)->oneShot && !(finishedOnly && (*it)->playing)) {
            delete *it;
            it = m.voices.erase(it);
        } else {
            ++it;
        }
    }
}

// Mixes one block: voices, then added streams, then tones, summed as floats. The lock is held
// throughout, so a buffer's Release waits and cannot free a voice that is being read.
void Render(int16_t *out, int frames) {
    Mixer &m = M();
    Guard g(m.mutex);
    m.scratch.assign(static_cast<size_t>(frames) * 2, 0.0f);
    float *mix = m.scratch.data();
    for (SoundVoice *v : m.voices)
        MixVoice(v, mix, frames, m.rate);
    // After the loop above, because it erases from the list that the loop walks.
    DropOneShots(m, true);
    for (const Stream &s : m.streams)
        s.proc(s.context, mix, frames, m.rate);
    MixTones(m, mix, frames);
    for (int i = 0; i < frames * 2; ++i) {
        // Clipping happens only here, on the finished sum: a full 1.0 becomes 32768 and is held to
        // 32767.
        long s = std::lround(mix[i] * 32768.0f);
        out[i] = static_cast<int16_t>(std::clamp<long>(s, -32768, 32767));
    }
}

void SdlCallback(void *, Uint8 *stream, int len) {
    // A frame is two 16-bit samples, 4 bytes, so 4096 bytes are 1024 frames.
    Render(reinterpret_cast<int16_t *>(stream), len / 4);
}

// Kind 1 plays the given frequency and duration; other kinds ignore both and pick a tone by the
// icon bits of type.
void SinkBeep(int kind, UINT type, DWORD frequency, DWORD milliseconds) {
    if (kind == 1) {
        PlaySystemTone(frequency, milliseconds);
        return;
    }
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        PlaySystemTone(440, 250);
        break;
    case MB_ICONQUESTION:
        PlaySystemTone(660, 150);
        break;
    case MB_ICONEXCLAMATION:
        PlaySystemTone(880, 200);
        break;
    case MB_ICONASTERISK:
        PlaySystemTone(1320, 150);
        break;
    default:
        PlaySystemTone(type == 0xFFFFFFFFu ? 1000 : 750, 120);
        break;
    }
}

bool OpenOutput(Mixer &m) {
    if (m.backend == SoundTestBackend::NoDevice)
        return false;
    // No device is opened here: blocks are rendered when SoundTestRenderFrames asks for them.
    if (m.backend == SoundTestBackend::Pull) {
        m.rate = m.backendRate;
        return true;
    }
    m.rate = kMixerRate;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{}, have{};
    want.freq = static_cast<int>(kMixerRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = SdlCallback;
    // Opened paused; DirectSoundCreate starts it once the mixer's lock is left.
    m.sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m.sdlDevice) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Called with the mixer's lock held; the SDL stream is closed by CloseSdl after the lock is
// left, since closing waits for the callback, which takes the lock.
SDL_AudioDeviceID CloseOutput(Mixer &m) {
    SDL_AudioDeviceID id = m.sdlDevice;
    m.sdlDevice = 0;
    // Tones still queued would otherwise sound when the output is next opened. Voices that belong
    // to buffers stay in the list.
    m.tones.clear();
    DropOneShots(m);
    return id;
}

void CloseSdl(SDL_AudioDeviceID id) {
    if (id) {
        SDL_CloseAudioDevice(id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool ValidPcm(const WAVEFORMATEX *f) {
    if (!f || f->wFormatTag != WAVE_FORMAT_PCM)
        return false;
    if (f->nChannels < 1 || f->nChannels > 2 || (f->wBitsPerSample != 8 && f->wBitsPerSample != 16))
        return false;
    if (f->nSamplesPerSec < DSBFREQUENCY_MIN || f->nSamplesPerSec > DSBFREQUENCY_MAX)
        return false;
    // The derived fields must match the basic ones: 16-bit stereo at 44100 Hz needs 4 and 176400.
    // MixFrames relies on this layout when it indexes samples.
    return f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8 &&
           f->nAvgBytesPerSec == f->nSamplesPerSec * f->nBlockAlign;
}

} // namespace

// ---- Device ----------------------------------------------------------------------------------

HRESULT DirectSoundCreate(const void *device, IDirectSound **out, void *outer) {
    if (!out || device || outer)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    auto *ds = new (std::nothrow) IDirectSound;
    if (!ds)
        return DSERR_OUTOFMEMORY;
    Mixer &m = M();
    SDL_AudioDeviceID opened = 0;
    {
        Guard g(m.mutex);
        // Only the first device object opens the output; later ones share it and leave opened at
        // 0, so they do not start it again.
        if (m.devices == 0) {
            if (!OpenOutput(m)) {
                delete ds;
                return DSERR_NODRIVER;
            }
            opened = m.sdlDevice;
        }
        m.devices++;
        // Stays installed after the last Release; PlaySystemTone then does nothing, because no
        // device is alive.
        SetBeepSink(SinkBeep);
    }
    // Started outside the mixer's lock: the audio callback holds SDL's device lock and then
    // takes the mixer's, so taking them the other way round could deadlock. The stream
    // cannot close meanwhile: the device object made here holds it open.
    if (opened)
        SDL_PauseAudioDevice(opened, 0);
    *out = ds;
    return DS_OK;
}

HRESULT IDirectSound::SetCooperativeLevel(HWND, DWORD level) {
    if (level != DSSCL_NORMAL && level != DSSCL_PRIORITY && level != 3 && level != 4)
        return DSERR_INVALIDPARAM;
    // Remembered only for CreateSoundBuffer, which refuses a primary buffer below DSSCL_PRIORITY.
    level_ = level;
    return DS_OK;
}

HRESULT IDirectSound::CreateSoundBuffer(const DSBUFFERDESC *desc, IDirectSoundBuffer **buffer, void *outer) {
    if (!buffer || !desc || outer || desc->dwSize < sizeof(DWORD) * 4)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    auto *v = new (std::nothrow) SoundVoice;
    if (!v)
        return DSERR_OUTOFMEMORY;
    // The primary buffer carries a format but no samples, so giving it a size or a format here is
    // an error; SetFormat changes the format later.
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes || desc->lpwfxFormat) {
            delete v;
            return DSERR_INVALIDPARAM;
        }
        if (level_ < DSSCL_PRIORITY) {
            delete v;
            return DSERR_PRIOLEVELNEEDED;
        }
        v->primary = true;
        v->format = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    } else {
        const WAVEFORMATEX *f = desc->lpwfxFormat;
        if (!f || desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) {
            delete v;
            return DSERR_INVALIDPARAM;
        }
        if (!ValidPcm(f)) {
            delete v;
            return DSERR_BADFORMAT;
        }
        v->format = *f;
        v->format.cbSize = 0;
        try {
            // Starts as silence, which is 0x80 for unsigned 8-bit samples and 0 for 16-bit ones.
            // The vector reports lack of memory by throwing, unlike the nothrow allocations around
            // it.
            v->data.assign(desc->dwBufferBytes, f->wBitsPerSample == 8 ? 0x80 : 0);
        } catch (const std::bad_alloc &) {
            delete v;
            return DSERR_OUTOFMEMORY;
        }
        v->frames = desc->dwBufferBytes / f->nBlockAlign;
        v->frequency = f->nSamplesPerSec;
    }
    auto *b = new (std::nothrow) IDirectSoundBuffer(v);
    if (!b) {
        delete v;
        return DSERR_OUTOFMEMORY;
    }
    Mixer &m = M();
    Guard g(m.mutex);
    // The voice joins the list last, so the failures above only have to delete it. It starts out
    // stopped, and Play makes it heard.
    m.voices.push_back(v);
    *buffer = b;
    return DS_OK;
}

DWORD IDirectSound::Release() {
    Mixer &m = M();
    SDL_AudioDeviceID closing = 0;
    {
        Guard g(m.mutex);
        if (--m.devices == 0)
            closing = CloseOutput(m);
    }
    // Outside the lock, since closing waits for the callback, which may itself be waiting for that
    // lock.
    CloseSdl(closing);
    delete this;
    return 0;
}

// ---- Buffers ---------------------------------------------------------------------------------

HRESULT IDirectSoundBuffer::GetStatus(DWORD *status) {
    if (!status)
        return DSERR_INVALIDPARAM;
    Guard g(M().mutex);
    DWORD bits = 0;
    if (voice_->playing)
        bits |= DSBSTATUS_PLAYING;
    if (voice_->playing && voice_->looping)
        bits |= DSBSTATUS_LOOPING;
    *status = bits;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetCurrentPosition(DWORD *play, DWORD *write) {
    Guard g(M().mutex);
    if (voice_->primary)
        return DSERR_INVALIDCALL;
    // Whole frames turned into bytes: frame 100 of 4-byte frames is 400. A looping voice can rest
    // at or past its end until the next block wraps it, hence the limit to the data's size.
    DWORD bytes = static_cast<DWORD>(voice_->pos >> 32) * voice_->format.nBlockAlign;
    bytes = std::min<DWORD>(bytes, static_cast<DWORD>(voice_->data.size()));
    if (play)
        *play = bytes;
    if (write)
        *write = bytes;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition(DWORD bytes) {
    Guard g(M().mutex);
    if (voice_->primary || bytes >= voice_->data.size())
        return DSERR_INVALIDPARAM;
    // Rounded down to a frame, so byte 7 of 4-byte frames means frame 1; the fraction is cleared
    // too.
    voice_->pos = static_cast<uint64_t>(bytes / voice_->format.nBlockAlign) << 32;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, void **part1, DWORD *bytes1, void **part2, DWORD *bytes2,
                                 DWORD flags) {
    if (!part1 || !bytes1)
        return DSERR_INVALIDPARAM;
    Guard g(M().mutex);
    DWORD size = static_cast<DWORD>(voice_->data.size());
    if (voice_->primary || size == 0)
        return DSERR_INVALIDCALL;
    if (flags & DSBLOCK_FROMWRITECURSOR)
        offset = static_cast<DWORD>(voice_->pos >> 32) * voice_->format.nBlockAlign;
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;
    // A range past the end wraps: offset 700 and 500 bytes in a buffer of 1000 give 300 bytes at
    // 700 and 200 at the start.
    DWORD first = std::min(bytes, size - offset);
    *part1 = voice_->data.data() + offset;
    *bytes1 = first;
    if (part2)
        *part2 = first < bytes ? voice_->data.data() : nullptr;
    if (bytes2)
        *bytes2 = bytes - first;
    if (first < bytes && !part2)
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

// Samples are written straight into the voice's data, so there is nothing to copy back. Only part1
// is checked, for pointing into that data.
HRESULT IDirectSoundBuffer::Unlock(void *part1, DWORD, void *, DWORD) {
    Guard g(M().mutex);
    uint8_t *p = static_cast<uint8_t *>(part1);
    if (!p || p < voice_->data.data() || p >= voice_->data.data() + voice_->data.size())
        return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Play(DWORD, DWORD, DWORD flags) {
    Guard g(M().mutex);
    if (voice_->primary)
        return DS_OK;
    // The position is left alone: a stopped sound resumes where it was, and a call while it plays
    // only changes the looping.
    voice_->looping = (flags & DSBPLAY_LOOPING) != 0;
    voice_->playing = true;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop() {
    Guard g(M().mutex);
    voice_->playing = false;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetVolume(LONG v) {
    if (v < DSBVOLUME_MIN || v > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    Guard g(M().mutex);
    voice_->volume = v;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetVolume(LONG *v) {
    if (!v)
        return DSERR_INVALIDPARAM;
    Guard g(M().mutex);
    *v = voice_->volume;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetPan(LONG pan) {
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    Guard g(M().mutex);
    voice_->pan = pan;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetPan(LONG *pan) {
    if (!pan)
        return DSERR_INVALIDPARAM;
    Guard g(M().mutex);
    *pan = voice_->pan;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFrequency(DWORD hz) {
    Guard g(M().mutex);
    if (voice_->primary)
        return DSERR_CONTROLUNAVAIL;
    // Returns to the rate the buffer was created with. The position is kept, so a sound that is
    // playing changes pitch without a restart.
    if (hz == DSBFREQUENCY_ORIGINAL)
        hz = voice_->format.nSamplesPerSec;
    if (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    voice_->frequency = hz;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFrequency(DWORD *hz) {
    if (!hz)
        return DSERR_INVALIDPARAM;
    Guard g(M().mutex);
    *hz = voice_->frequency;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFormat(const WAVEFORMATEX *format) {
    Guard g(M().mutex);
    if (!voice_->primary)
        return DSERR_INVALIDCALL;
    if (!ValidPcm(format))
        return DSERR_BADFORMAT;
    // Only recorded, for GetFormat to return; the mixer goes on rendering at its own rate in
    // 16-bit stereo.
    voice_->format = *format;
    voice_->format.cbSize = 0;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFormat(WAVEFORMATEX *format, DWORD size, DWORD *written) {
    Guard g(M().mutex);
    if (!format || size < sizeof(WAVEFORMATEX))
        return DSERR_INVALIDPARAM;
    *format = voice_->format;
    if (written)
        *written = sizeof(WAVEFORMATEX);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Restore() { return DS_OK; }

DWORD IDirectSoundBuffer::Release() {
    {
        Mixer &m = M();
        Guard g(m.mutex);
        // Removed and deleted under one lock, so Render finds the voice whole or not at all.
        m.voices.erase(std::remove(m.voices.begin(), m.voices.end(), voice_), m.voices.end());
        delete voice_;
    }
    delete this;
    return 0;
}

// ---- Mixer and system sounds ---------------------------------------------------------------

void AddMixerStream(MixerStreamProc proc, void *context) {
    Guard g(M().mutex);
    M().streams.push_back(Stream{proc, context});
}

void RemoveMixerStream(MixerStreamProc proc, void *context) {
    Mixer &m = M();
    Guard g(m.mutex);
    // Because Render calls the procedures under this lock, a removal from another thread returns
    // only when the procedure is not running, and the context may then be freed. A procedure must
    // not call this itself: Render is still walking the list.
    m.streams.erase(std::remove_if(m.streams.begin(), m.streams.end(),
                                   [&](const Stream &s) { return s.proc == proc && s.context == context; }),
                    m.streams.end());
}

bool SoundOutputOpen() {
    Guard g(M().mutex);
    return M().devices > 0;
}

DWORD SoundMixerRate() {
    Guard g(M().mutex);
    return M().rate;
}

namespace {

// A PCM WAVE file's format and data, or false.
bool LoadWaveFile(const char *path, WAVEFORMATEX *format, std::vector<uint8_t> *data) {
    HMMIO h = mmioOpenA(path, nullptr, MMIO_READ);
    if (!h)
        return false;
    bool ok = false;
    MMCKINFO riff{}, ck{};
    if (mmioDescend(h, &riff, nullptr, 0) == 0 && riff.ckid == FOURCC_RIFF &&
        riff.fccType == mmioFOURCC('W', 'A', 'V', 'E')) {
        ck.ckid = mmioFOURCC('f', 'm', 't', ' ');
        // Takes the 16 bytes of PCM fields, then goes back to just behind the form type, so the
        // search for the data chunk starts at the first chunk whatever the chunks' order.
        if (mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK) == 0 && ck.cksize >= 16 &&
            mmioRead(h, reinterpret_cast<char *>(format), 16) == 16 &&
            mmioSeek(h, static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET) >= 0) {
            format->cbSize = 0;
            ck = MMCKINFO{};
            ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
            LONG end = -1;
            if (mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK) == 0) {
                LONG here = mmioSeek(h, 0, SEEK_CUR);
                end = mmioSeek(h, 0, SEEK_END);
                // The chunk's stated size is held against the file's real length before memory is
                // taken, so a short file that claims a gigabyte is refused without allocating it.
                if (here >= 0 && end >= 0 && static_cast<int64_t>(here) + ck.cksize <= end &&
                    mmioSeek(h, here, SEEK_SET) == here) {
                    data->resize(ck.cksize);
                    ok = mmioRead(h, reinterpret_cast<char *>(data->data()), static_cast<LONG>(ck.cksize)) ==
                         static_cast<LONG>(ck.cksize);
                }
            }
        }
    }
    mmioClose(h, 0);
    return ok && ValidPcm(format) && data->size() >= format->nBlockAlign;
}

} // namespace

// Starts a WAVE file and returns while it plays; a null path silences the current one. The flags
// are ignored.
BOOL sndPlaySoundA(const char *path, UINT) {
    Mixer &m = M();
    if (!path) {
        Guard g(m.mutex);
        DropOneShots(m);
        return TRUE;
    }
    WAVEFORMATEX f{};
    std::vector<uint8_t> data;
    // Read before the lock is taken, so a slow file does not hold up the audio callback, and a
    // failed load leaves the current sound playing.
    if (!LoadWaveFile(path, &f, &data))
        return FALSE;
    Guard g(m.mutex);
    if (m.devices == 0)
        return FALSE;
    DropOneShots(m);
    auto *v = new SoundVoice;
    v->format = f;
    v->data = std::move(data);
    v->frames = static_cast<uint32_t>(v->data.size() / f.nBlockAlign);
    v->frequency = f.nSamplesPerSec;
    v->oneShot = true;
    v->playing = true;
    m.voices.push_back(v);
    return TRUE;
}

void PlaySystemTone(DWORD frequency, DWORD milliseconds) {
    Mixer &m = M();
    Guard g(m.mutex);
    if (m.devices == 0 || frequency < 37 || frequency > 32767)
        return;
    milliseconds = std::min<DWORD>(milliseconds, 5000);
    // The product is made in 64 bits so that it cannot overflow: 250 ms at 44100 Hz is 11025
    // frames. Once 16 tones are waiting, further ones are dropped.
    uint32_t frames = static_cast<uint32_t>(static_cast<uint64_t>(m.rate) * milliseconds / 1000);
    if (frames && m.tones.size() < 16)
        m.tones.push_back(Tone{static_cast<double>(frequency), frames});
}

// Takes effect when the output is next opened; one that is already open keeps its backend and
// rate.
void SoundTestSelectBackend(SoundTestBackend backend, DWORD rate) {
    Guard g(M().mutex);
    M().backend = backend;
    M().backendRate = rate ? rate : kMixerRate;
}

// Runs the mixer on the caller's thread and moves the sounds on by that many frames. The result
// holds left and right in turn, two values a frame.
std::vector<int16_t> SoundTestRenderFrames(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    if (frames)
        Render(out.data(), static_cast<int>(frames));
    return out;
}

std::vector<int16_t> SoundTestRender(DWORD ms) {
    DWORD rate;
    {
        Guard g(M().mutex);
        rate = M().rate;
    }
    // At 44100 Hz, 50 ms is 2205 frames; a part of a frame is dropped.
    return SoundTestRenderFrames(static_cast<size_t>(static_cast<uint64_t>(rate) * ms / 1000));
}

int SoundTestLiveBuffers() {
    Guard g(M().mutex);
    // Counts primary buffers and one-shots not yet dropped as well as ordinary buffers.
    return static_cast<int>(M().voices.size());
}
