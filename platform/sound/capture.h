// Sound capture in the shape of DirectSoundCapture: a capture device, a looping capture
// buffer in a chosen PCM format with position notifications (events signalled when the
// capture passes an offset, and at the stop), read through Lock/Unlock. The input is
// SDL2's capture device; tests select a capture backend that offers a list of formats and
// is fed from bytes on demand.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sound/dsound.h"

struct DSCBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    const WAVEFORMATEX *lpwfxFormat;
};

struct DSBPOSITIONNOTIFY {
    DWORD dwOffset;
    HANDLE hEventNotify;
};
constexpr DWORD DSBPN_OFFSETSTOP = 0xFFFFFFFFu;
enum : DWORD { DSCBSTART_LOOPING = 0x00000001u, DSCBLOCK_ENTIREBUFFER = 0x00000001u };

struct CaptureState;

class IDirectSoundNotify {
  public:
    HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY *points);
    DWORD Release();

  private:
    friend class IDirectSoundCaptureBuffer;
    explicit IDirectSoundNotify(CaptureState *state) : state_(state) {}
    CaptureState *state_;
};

class IDirectSoundCaptureBuffer {
  public:
    HRESULT Start(DWORD flags);
    HRESULT Stop();
    // The capture position and the read position (everything before it may be read).
    HRESULT GetCurrentPosition(DWORD *capture, DWORD *read);
    HRESULT Lock(DWORD offset, DWORD bytes, void **part1, DWORD *bytes1, void **part2, DWORD *bytes2, DWORD flags);
    HRESULT Unlock(void *part1, DWORD bytes1, void *part2, DWORD bytes2);
    HRESULT GetFormat(WAVEFORMATEX *format, DWORD size, DWORD *written);
    // The notification interface (QueryInterface for IID_IDirectSoundNotify).
    HRESULT QueryNotify(IDirectSoundNotify **notify);
    DWORD Release();

  private:
    friend class IDirectSoundCapture;
    explicit IDirectSoundCaptureBuffer(CaptureState *state) : state_(state) {}
    CaptureState *state_;
};

class IDirectSoundCapture {
  public:
    HRESULT CreateCaptureBuffer(const DSCBUFFERDESC *desc, IDirectSoundCaptureBuffer **buffer, void *outer);
    DWORD Release();

  private:
    friend HRESULT DirectSoundCaptureCreate(const void *, IDirectSoundCapture **, void *);
    IDirectSoundCapture() = default;
};

// DSERR_NODRIVER when there is no capture input.
HRESULT DirectSoundCaptureCreate(const void *device, IDirectSoundCapture **out, void *outer);

// ---- Test hooks (test-only) ----------------------------------------------------------------
// The test capture backend: it offers exactly these formats (none: no capture device) and
// captures from source, round and round. Off: SDL2's capture device.
void SoundTestSelectCapture(bool on, const std::vector<WAVEFORMATEX> &formats = {},
                            const std::vector<uint8_t> &source = {});
// Captures bytes more into the running capture buffer (signalling its notifications).
void SoundTestFeedCapture(DWORD bytes);
