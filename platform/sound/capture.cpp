// Capture buffers over SDL2's capture device or the test backend.
#include "platform/sound/capture.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/kernel/thread.h"

// State shared by a capture buffer, its notification objects and the audio callback. The buffer
// owns it and deletes it in Release, so a notification object must not be used after its buffer is
// released. The ring keeps its size from creation on, which keeps the pointers given by Lock valid
// until then.
struct CaptureState {
    std::mutex mutex;
    WAVEFORMATEX format{};
    std::vector<uint8_t> ring;
    // Stays below the ring's size: reaching the end wraps it to 0.
    DWORD position = 0; // next byte captured
    bool running = false;
    bool looping = false;
    std::vector<DSBPOSITIONNOTIFY> points;
    SDL_AudioDeviceID sdl = 0;
    // Read offset into the test source, kept per buffer so that each one goes through the source
    // at its own pace; guarded by the backend's mutex, not by this one.
    size_t sourceAt = 0;
};

namespace {

// The chosen input and the list of open buffers. Its mutex is not held together with a
// CaptureState's, so the two have no locking order to respect.
struct Backend {
    std::mutex mutex;
    bool test = false;
    std::vector<WAVEFORMATEX> formats;
    std::vector<uint8_t> source;
    std::vector<CaptureState *> live;
};
Backend &B() {
    static Backend *b = new Backend;
    return *b;
}

bool SameFormat(const WAVEFORMATEX &a, const WAVEFORMATEX &b) {
    return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec &&
           a.wBitsPerSample == b.wBitsPerSample && a.nBlockAlign == b.nBlockAlign &&
           a.nAvgBytesPerSec == b.nAvgBytesPerSec;
}

// Appends captured bytes to the ring, signalling every point the capture passes.
void Push(CaptureState *s, const uint8_t *bytes, DWORD n) {
    // Held for the whole copy, so Stop and GetCurrentPosition see the state before or after a
    // block, not halfway through it.
    std::lock_guard<std::mutex> g(s->mutex);
    DWORD size = static_cast<DWORD>(s->ring.size());
    // Each round copies at most up to the ring's end. With a ring of 1000, position 900 and 300
    // bytes, a looping capture stores 100, then 200 from the start, and ends at 200; a one-shot
    // stops after the first 100 and drops the rest.
    while (n && s->running) {
        DWORD room = size - s->position;
        DWORD take = std::min(n, room);
        std::memcpy(s->ring.data() + s->position, bytes, take);
        // Tested before the position moves. The range is half open: a piece from 900 to the end at
        // 1000 signals offset 900, and the next piece of 200 bytes covers offsets 0 to 199, so 200
        // waits for later bytes.
        for (const DSBPOSITIONNOTIFY &p : s->points)
            if (p.dwOffset != DSBPN_OFFSETSTOP && p.dwOffset >= s->position && p.dwOffset < s->position + take)
                SetEvent(p.hEventNotify);
        s->position = (s->position + take) % size;
        bytes += take;
        n -= take;
        // At least one byte was copied, so position 0 means the ring was just filled. A one-shot
        // ends here and a later Start begins at the front again.
        if (s->position == 0 && !s->looping) {
            s->running = false;
            for (const DSBPOSITIONNOTIFY &p : s->points)
                if (p.dwOffset == DSBPN_OFFSETSTOP)
                    SetEvent(p.hEventNotify);
        }
    }
}

void SdlCapture(void *user, Uint8 *stream, int len) {
    Push(static_cast<CaptureState *>(user), stream, static_cast<DWORD>(len));
}

SDL_AudioFormat SdlFormat(WORD bits) { return bits == 8 ? AUDIO_U8 : AUDIO_S16LSB; }

} // namespace

HRESULT DirectSoundCaptureCreate(const void *device, IDirectSoundCapture **out, void *outer) {
    if (!out || device || outer)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    {
        std::lock_guard<std::mutex> g(B().mutex);
        if (B().test) {
            if (B().formats.empty())
                return DSERR_NODRIVER;
        } else {
            // SDL counts initialisations of a subsystem, so this pair only surrounds the device
            // count and leaves other users of SDL audio undisturbed.
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
                return DSERR_NODRIVER;
            int n = SDL_GetNumAudioDevices(1);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            if (n <= 0)
                return DSERR_NODRIVER;
        }
    }
    *out = new (std::nothrow) IDirectSoundCapture;
    return *out ? DS_OK : DSERR_OUTOFMEMORY;
}

// There is no reference count: one call destroys the object. Buffers hold no pointer to it and go
// on working.
DWORD IDirectSoundCapture::Release() {
    delete this;
    return 0;
}

HRESULT IDirectSoundCapture::CreateCaptureBuffer(const DSCBUFFERDESC *desc, IDirectSoundCaptureBuffer **buffer,
                                                 void *outer) {
    if (!desc || !buffer || outer || !desc->lpwfxFormat)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    const WAVEFORMATEX &f = *desc->lpwfxFormat;
    // The derived fields must agree with the basic ones: 16-bit stereo at 22050 Hz needs a block
    // of 4 bytes and 88200 bytes a second.
    if (f.wFormatTag != WAVE_FORMAT_PCM || f.nChannels < 1 || f.nChannels > 2 ||
        (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) || f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8 ||
        f.nAvgBytesPerSec != f.nSamplesPerSec * f.nBlockAlign || f.nSamplesPerSec < 100 || f.nSamplesPerSec > 200000)
        return DSERR_BADFORMAT;
    // From one frame up to 64 MiB, in whole frames, so that a wrap at the ring's end cannot split
    // a frame.
    if (desc->dwBufferBytes < f.nBlockAlign || desc->dwBufferBytes > (64u << 20) ||
        desc->dwBufferBytes % f.nBlockAlign)
        return DSERR_INVALIDPARAM;
    auto *s = new (std::nothrow) CaptureState;
    if (!s)
        return DSERR_OUTOFMEMORY;
    s->format = f;
    s->format.cbSize = 0;
    s->ring.assign(desc->dwBufferBytes, 0);
    std::lock_guard<std::mutex> g(B().mutex);
    if (B().test) {
        bool offered = std::any_of(B().formats.begin(), B().formats.end(),
                                   [&](const WAVEFORMATEX &o) { return SameFormat(o, f); });
        if (!offered) {
            delete s;
            return DSERR_BADFORMAT;
        }
    } else {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            delete s;
            return DSERR_NODRIVER;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = static_cast<int>(f.nSamplesPerSec);
        want.format = SdlFormat(f.wBitsPerSample);
        want.channels = static_cast<Uint8>(f.nChannels);
        want.samples = 1024;
        want.callback = SdlCapture;
        want.userdata = s;
        // The last 0 permits no change of format, so SDL converts to what was asked and have needs
        // no look. The device opens paused; Start lets it run.
        s->sdl = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (!s->sdl) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            delete s;
            return DSERR_BADFORMAT;
        }
    }
    B().live.push_back(s);
    *buffer = new IDirectSoundCaptureBuffer(s);
    return DS_OK;
}

// Does not move the position, so a capture that was stopped goes on where it left off. running is
// set before the device is released, or Push would drop the first block.
HRESULT IDirectSoundCaptureBuffer::Start(DWORD flags) {
    {
        std::lock_guard<std::mutex> g(state_->mutex);
        state_->running = true;
        state_->looping = (flags & DSCBSTART_LOOPING) != 0;
    }
    // Done after the mutex is left: SDL holds its device lock while the callback waits for that
    // mutex, so the opposite order could deadlock.
    if (state_->sdl)
        SDL_PauseAudioDevice(state_->sdl, 0);
    return DS_OK;
}

HRESULT IDirectSoundCaptureBuffer::Stop() {
    if (state_->sdl)
        SDL_PauseAudioDevice(state_->sdl, 1);
    std::lock_guard<std::mutex> g(state_->mutex);
    // A one-shot that filled its ring has already signalled its stop points, and this test keeps
    // them from being signalled twice.
    if (state_->running) {
        state_->running = false;
        for (const DSBPOSITIONNOTIFY &p : state_->points)
            if (p.dwOffset == DSBPN_OFFSETSTOP)
                SetEvent(p.hEventNotify);
    }
    return DS_OK;
}

HRESULT IDirectSoundCaptureBuffer::GetCurrentPosition(DWORD *capture, DWORD *read) {
    std::lock_guard<std::mutex> g(state_->mutex);
    if (capture)
        *capture = state_->position;
    if (read)
        *read = state_->position;
    return DS_OK;
}

HRESULT IDirectSoundCaptureBuffer::Lock(DWORD offset, DWORD bytes, void **part1, DWORD *bytes1, void **part2,
                                        DWORD *bytes2, DWORD flags) {
    if (!part1 || !bytes1)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> g(state_->mutex);
    DWORD size = static_cast<DWORD>(state_->ring.size());
    if (flags & DSCBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;
    // A range past the end comes in two parts: offset 900 and 300 bytes in a ring of 1000 give 100
    // bytes at 900 and 200 at the start. Such a range without part2 is refused before an output is
    // written.
    DWORD first = std::min(bytes, size - offset);
    if (first < bytes && !part2)
        return DSERR_INVALIDPARAM;
    *part1 = state_->ring.data() + offset;
    *bytes1 = first;
    if (part2)
        *part2 = first < bytes ? state_->ring.data() : nullptr;
    if (bytes2)
        *bytes2 = bytes - first;
    return DS_OK;
}

// Lock hands out pointers straight into the ring and holds no lock after it returns, so there is
// nothing to write back or let go.
HRESULT IDirectSoundCaptureBuffer::Unlock(void *, DWORD, void *, DWORD) { return DS_OK; }

HRESULT IDirectSoundCaptureBuffer::GetFormat(WAVEFORMATEX *format, DWORD size, DWORD *written) {
    if (!format || size < sizeof(WAVEFORMATEX))
        return DSERR_INVALIDPARAM;
    *format = state_->format;
    if (written)
        *written = sizeof(WAVEFORMATEX);
    return DS_OK;
}

HRESULT IDirectSoundCaptureBuffer::QueryNotify(IDirectSoundNotify **notify) {
    if (!notify)
        return DSERR_INVALIDPARAM;
    *notify = new (std::nothrow) IDirectSoundNotify(state_);
    return *notify ? DS_OK : DSERR_OUTOFMEMORY;
}

DWORD IDirectSoundCaptureBuffer::Release() {
    // Closing comes first because SDL waits for a running callback, which still uses state_. The
    // buffer then leaves the live list before its state is deleted.
    if (state_->sdl) {
        SDL_CloseAudioDevice(state_->sdl);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    {
        std::lock_guard<std::mutex> g(B().mutex);
        B().live.erase(std::remove(B().live.begin(), B().live.end(), state_), B().live.end());
    }
    delete state_;
    delete this;
    return 0;
}

HRESULT IDirectSoundNotify::SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY *points) {
    if (count && !points)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> g(state_->mutex);
    if (state_->running)
        return DSERR_INVALIDCALL;
    // The points are checked before the old list is replaced, so one bad offset leaves the earlier
    // list in force. A count of 0 clears it.
    for (DWORD i = 0; i < count; ++i)
        if (points[i].dwOffset != DSBPN_OFFSETSTOP && points[i].dwOffset >= state_->ring.size())
            return DSERR_INVALIDPARAM;
    state_->points.assign(points, points + count);
    return DS_OK;
}

DWORD IDirectSoundNotify::Release() {
    delete this;
    return 0;
}

void SoundTestSelectCapture(bool on, const std::vector<WAVEFORMATEX> &formats, const std::vector<uint8_t> &source) {
    std::lock_guard<std::mutex> g(B().mutex);
    B().test = on;
    B().formats = formats;
    B().source = source;
}

void SoundTestFeedCapture(DWORD bytes) {
    std::vector<CaptureState *> live;
    {
        std::lock_guard<std::mutex> g(B().mutex);
        live = B().live;
    }
    // The list was copied so that Push, which signals events, runs without the backend's mutex.
    std::vector<uint8_t> chunk(bytes);
    for (CaptureState *s : live) {
        {
            // The source is read round and round, a run at a time.
            std::lock_guard<std::mutex> g(B().mutex);
            const std::vector<uint8_t> &source = B().source;
            if (source.empty())
                return;
            // Taken modulo again because a shorter source may have been selected since. With 10
            // source bytes, an offset of 8 and 5 bytes wanted, the loop copies 2, then 3, and
            // leaves the offset at 3.
            size_t at = s->sourceAt % source.size();
            for (DWORD done = 0; done < bytes;) {
                const size_t n = std::min<size_t>(bytes - done, source.size() - at);
                std::memcpy(chunk.data() + done, source.data() + at, n);
                done += static_cast<DWORD>(n);
                at = (at + n) % source.size();
            }
            s->sourceAt = at;
        }
        Push(s, chunk.data(), bytes);
    }
}
