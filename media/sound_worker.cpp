// The sound worker: a tick about every 100 ms that starts, cuts, repeats, fades and ends
// the sounds of the channel table.
#include <atomic>

#include "core/shell/startup.h"
#include "media/sound_engine.h"
#include "media/sound_internal.h"
#include "platform/kernel/system.h"
#include "platform/kernel/thread.h"
#include "platform/user/message.h"

namespace {

// Runs a background thread that, about ten times a second, moves the active, unpaused sounds of
// the channel table through delay, start, fade, repeat and end. StartSoundWorker creates the
// thread, whose loop calls SoundMixerTick; that takes SoundChannelLock and hands the slots to
// TickSlot, which counts all times in ticks. StopSoundWorker merely asks the thread to leave,
// while WaitSoundWorkerEnded also waits for it and closes the handles, so a restart needs the wait
// first.
HANDLE g_worker = 0;
HANDLE g_stopEvent = 0;
// The loop tests this flag itself; the event just cuts the 100 ms wait short.
std::atomic<bool> g_stopRequest{false};

void SetVolumeIn(SoundRecord *r, int volume) {
    if (IDirectSoundBuffer *b = SoundBufferOf(r))
        b->SetVolume(volume); // a value the buffer refuses leaves the previous volume
}

// DirectSound volumes run from -10000 (silence) to 0 (full). A fading sound starts silent and
// later ticks raise it; a record volume outside the range is not sent.
void StartVolume(const SoundChannel &c) {
    SoundRecord *r = c.record;
    if (c.fadeIn)
        SetVolumeIn(r, -10000);
    else if (r->volume >= -10000 && r->volume <= 0)
        SetVolumeIn(r, r->volume);
}

void StartSoundChannel(int slot) {
    SoundChannel &c = SoundChannels[slot];
    SoundRecord *r = c.record;
    c.started = 1;
    c.elapsed = 0;
    c.durationLeft = r->duration;
    IDirectSoundBuffer *b = SoundBufferOf(r);
    if (!b) {
        EndSoundChannel(slot);
        return;
    }
    if (r->frequency >= 100 && r->frequency <= 100000)
        b->SetFrequency(static_cast<DWORD>(r->frequency));
    if (r->pan >= -10000 && r->pan <= 10000)
        b->SetPan(r->pan);
    StartVolume(c);
    // Flags of 0 play the buffer once; repeats are made by PlayOver, not by a looping buffer.
    b->Play(0, 0, 0);
}

void RestartSoundChannel(int slot) {
    SoundChannel &c = SoundChannels[slot];
    SoundRecord *r = c.record;
    c.elapsed = 0;
    c.durationLeft = r->duration;
    IDirectSoundBuffer *b = SoundBufferOf(r);
    if (!b) {
        EndSoundChannel(slot);
        return;
    }
    // A play cut by its duration is still running, so without the rewind the repeat would go on
    // from the middle.
    b->SetCurrentPosition(0);
    StartVolume(c);
    b->Play(0, 0, 0);
}

// The play is over: repeat or end. A negative repeat count plays once, like 1.
void PlayOver(int slot) {
    SoundChannel &c = SoundChannels[slot];
    // A count of 3 goes to 2 and restarts, to 1 and restarts, then to 0 and ends: three plays in
    // all. A count that is 0 from the start repeats without end.
    if (c.repeatsLeft > 0) {
        if (--c.repeatsLeft > 0)
            RestartSoundChannel(slot);
        else
            EndSoundChannel(slot);
    } else if (c.repeatsLeft == 0) {
        RestartSoundChannel(slot);
    } else {
        EndSoundChannel(slot);
    }
}

// Steps 2 to 5 for one slot; false when step 6 (the count) is skipped.
bool TickSlot(int slot) {
    SoundChannel &c = SoundChannels[slot];
    SoundRecord *r = c.record;
    if (c.delayLeft > 0) {
        // A delay of 3 passes two ticks here; the third loads the sound and the fourth starts it.
        if (--c.delayLeft > 0)
            return true;
        bool ok = LoadSound(r) && PreparePlayBuffer(r, c.loop, c.notifyCode, c.notifyParameter, 0) == 0;
        // The slot is ended only if it still holds the same record after the load.
        if (!ok && c.active && c.record == r)
            EndSoundChannel(slot);
        return true;
    }
    if (!c.started) {
        StartSoundChannel(slot);
        return false;
    }
    if (IsSoundPlaying(r)) {
        int volume = r->volume;
        int f = c.fadeIn;
        // With volume 0 and a fade of 10 the step is 300: -3000 at tick 0, -1500 at tick 5 and 0
        // at tick 10.
        if (f != 0 && c.elapsed <= f)
            SetVolumeIn(r, volume - (3000 / f) * (f - c.elapsed));
        int g = c.fadeOut;
        // A set duration counts down and, at 0, falls through to PlayOver though the buffer still
        // plays. Without one the buffer runs to its end, and the fade-out is placed by the
        // record's length.
        if (c.durationLeft > 0) {
            if (--c.durationLeft > 0) {
                if (g != 0 && c.durationLeft <= g)
                    SetVolumeIn(r, volume - (3000 / g) * (g - c.durationLeft));
                return true;
            }
        } else {
            if (g != 0) {
                int t = r->length - g;
                if (c.elapsed >= t)
                    SetVolumeIn(r, volume - (3000 / g) * (c.elapsed - t));
            }
            return true;
        }
    }
    PlayOver(slot);
    return true;
}

DWORD SoundWorkerThreadProc(LPVOID) {
    while (!g_stopRequest) {
        // Dekker-style handshake: the tick and a play operation never overlap.
        for (;;) {
            SoundTickRunning = 1;
            if (!SoundApiBusy.load())
                break;
            // The flag is dropped before waiting, so that a play operation held up by it can go
            // on.
            SoundTickRunning = 0;
            while (SoundApiBusy.load() && !g_stopRequest)
                Sleep(1);
            if (g_stopRequest)
                return 0;
        }
        SoundMixerTick();
        WaitForSingleObject(g_stopEvent, 100);
    }
    return 0;
}

} // namespace

void SoundMixerTick() {
    SoundTickRunning = 1;
    SetSoundInTick(true);
    EnterCriticalSection(&SoundChannelLock);
    for (int slot = 0; slot < kSoundChannelCount; ++slot) {
        SoundChannel &c = SoundChannels[slot];
        if (!c.active || c.paused)
            continue;
        SoundRecord *r = c.record;
        // TickSlot may have ended the slot, so it is checked again before counting; elapsed stops
        // at the record's length.
        if (TickSlot(slot) && c.active && c.record == r && r->length > c.elapsed)
            c.elapsed++;
    }
    LeaveCriticalSection(&SoundChannelLock);
    SetSoundInTick(false);
    SoundTickRunning = 0;
}

bool SoundWorkerRunning() { return g_worker != 0 && !g_stopRequest; }

void StartSoundWorker() {
    // A thread that was asked to stop but not waited for still holds g_worker, so this does
    // nothing until WaitSoundWorkerEnded has run.
    if (!SoundAvailable || g_worker)
        return;
    g_stopRequest = false;
    g_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_worker = CreateThread(nullptr, 0, SoundWorkerThreadProc, nullptr, 0, nullptr);
    if (!g_worker && g_stopEvent) {
        CloseHandle(g_stopEvent);
        g_stopEvent = 0;
    }
}

void StopSoundWorker() {
    if (!g_worker)
        return;
    g_stopRequest = true;
    if (g_stopEvent)
        SetEvent(g_stopEvent);
}

void WaitSoundWorkerEnded() {
    if (!g_worker)
        return;
    StopSoundWorker();
    // The thread waits on g_stopEvent, so the event is closed after the thread is gone. The caller
    // must not hold SoundChannelLock, which the last tick may need.
    WaitForSingleObject(g_worker, INFINITE);
    CloseHandle(g_worker);
    g_worker = 0;
    if (g_stopEvent) {
        CloseHandle(g_stopEvent);
        g_stopEvent = 0;
    }
}
