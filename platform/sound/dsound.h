// Sound output in the shape of DirectSound: a device object, a primary buffer whose format
// can be set, and static secondary buffers that the program fills through Lock/Unlock and
// plays with their own frequency, volume and pan. All playing buffers are mixed by our own
// mixer into one SDL2 audio stream (44100 Hz, 16-bit stereo).
//
// Volume is attenuation in hundredths of a decibel (-10000 silent .. 0 full); pan is the
// attenuation of the other side in the same unit (-10000 left only .. 10000 right only).
// A frequency other than the data's rate resamples (linear interpolation). A buffer that
// plays without looping stops at its end, reports not playing and goes back to position 0.
//
// Tests select a pull backend that renders on demand instead of the SDL stream, or a
// missing device.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

typedef LONG HRESULT;

#pragma pack(push, 2)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is 18 bytes");
constexpr WORD WAVE_FORMAT_PCM = 1;

enum : HRESULT {
    DS_OK = 0,
    DSERR_GENERIC = static_cast<HRESULT>(0x80004005u),
    DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu),
    DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u),
    DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au),
    DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu),
    DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u),
    DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u),
    DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u),
    DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u),
    DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u),
};
inline bool DsFailed(HRESULT hr) { return hr < 0; }

enum : DWORD {
    DSBCAPS_PRIMARYBUFFER = 0x00000001u,
    DSBCAPS_STATIC = 0x00000002u,
    DSBCAPS_CTRLFREQUENCY = 0x00000020u,
    DSBCAPS_CTRLPAN = 0x00000040u,
    DSBCAPS_CTRLVOLUME = 0x00000080u,

    DSBSTATUS_PLAYING = 0x00000001u,
    DSBSTATUS_BUFFERLOST = 0x00000002u,
    DSBSTATUS_LOOPING = 0x00000004u,

    DSBPLAY_LOOPING = 0x00000001u,
    DSBLOCK_FROMWRITECURSOR = 0x00000001u,
    DSBLOCK_ENTIREBUFFER = 0x00000002u,

    DSSCL_NORMAL = 1,
    DSSCL_PRIORITY = 2,

    DSBFREQUENCY_ORIGINAL = 0,
    DSBFREQUENCY_MIN = 100,
    DSBFREQUENCY_MAX = 100000,
    DSBSIZE_MIN = 4,
    DSBSIZE_MAX = 0x0FFFFFFFu,
};
constexpr LONG DSBVOLUME_MIN = -10000, DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000, DSBPAN_RIGHT = 10000;

struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    const WAVEFORMATEX *lpwfxFormat;
};

struct SoundVoice;

class IDirectSoundBuffer {
  public:
    HRESULT GetStatus(DWORD *status);
    // Play and write cursor in bytes (the write cursor is the play cursor).
    HRESULT GetCurrentPosition(DWORD *play, DWORD *write);
    HRESULT SetCurrentPosition(DWORD bytes);
    // One region, or two when offset + bytes wraps round the end of the buffer.
    HRESULT Lock(DWORD offset, DWORD bytes, void **part1, DWORD *bytes1, void **part2, DWORD *bytes2, DWORD flags);
    HRESULT Unlock(void *part1, DWORD bytes1, void *part2, DWORD bytes2);
    HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags);
    HRESULT Stop();
    HRESULT SetVolume(LONG hundredthsDb);
    HRESULT GetVolume(LONG *hundredthsDb);
    HRESULT SetPan(LONG pan);
    HRESULT GetPan(LONG *pan);
    HRESULT SetFrequency(DWORD hz); // DSBFREQUENCY_ORIGINAL: the data's own rate
    HRESULT GetFrequency(DWORD *hz);
    // Primary buffer only.
    HRESULT SetFormat(const WAVEFORMATEX *format);
    HRESULT GetFormat(WAVEFORMATEX *format, DWORD size, DWORD *written);
    HRESULT Restore();
    DWORD Release();

  private:
    friend class IDirectSound;
    explicit IDirectSoundBuffer(SoundVoice *voice) : voice_(voice) {}
    ~IDirectSoundBuffer() = default;
    SoundVoice *voice_;
};

class IDirectSound {
  public:
    HRESULT SetCooperativeLevel(HWND window, DWORD level);
    HRESULT CreateSoundBuffer(const DSBUFFERDESC *desc, IDirectSoundBuffer **buffer, void *outer);
    DWORD Release();

  private:
    friend HRESULT DirectSoundCreate(const void *device, IDirectSound **out, void *outer);
    IDirectSound() = default;
    ~IDirectSound() = default;
    DWORD level_ = 0;
};

// device must be null (the default device). DSERR_NODRIVER when there is no output.
HRESULT DirectSoundCreate(const void *device, IDirectSound **out, void *outer);

// ---- Mixer -------------------------------------------------------------------------------
constexpr DWORD kMixerRate = 44100;
// A stream mixed beside the buffers (music): adds frames of interleaved stereo, full scale
// 1.0, to mix. Called on the mixer's thread with the mixer's lock held.
typedef void (*MixerStreamProc)(void *context, float *mix, int frames, DWORD rate);
void AddMixerStream(MixerStreamProc proc, void *context);
void RemoveMixerStream(MixerStreamProc proc, void *context);
// True while a device object exists (the output stream is open).
bool SoundOutputOpen();
// The rate the mixer renders at (the pull backend's rate in tests).
DWORD SoundMixerRate();

// ---- System sounds -------------------------------------------------------------------------
// MessageBeep and Beep play a tone through the mixer while an output is open (tones queue
// one after another); without one they are only counted by the message-box module.
void PlaySystemTone(DWORD frequency, DWORD milliseconds);
// The simple sound player: plays a PCM WAVE file on its own while an output is open.
// SND_ASYNC returns at once (the only way offered); a null path stops what it plays.
// FALSE when the file is not a playable WAVE file or no output is open.
enum : UINT { SND_SYNC = 0x0000, SND_ASYNC = 0x0001, SND_NODEFAULT = 0x0002 };
BOOL sndPlaySoundA(const char *path, UINT flags);
#define sndPlaySound sndPlaySoundA

// ---- Test hooks (test-only; the program never calls these) -----------------------------
enum class SoundTestBackend { Sdl, Pull, NoDevice };
// Takes effect for the next device that opens; Sdl is the default.
void SoundTestSelectBackend(SoundTestBackend backend, DWORD rate = kMixerRate);
// Pull backend: mixes ms milliseconds (rate x ms / 1000 frames) of interleaved stereo now.
std::vector<int16_t> SoundTestRender(DWORD ms);
std::vector<int16_t> SoundTestRenderFrames(size_t frames);
// Buffers that exist (primary ones included) and output streams opened so far.
int SoundTestLiveBuffers();
