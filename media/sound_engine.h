// The sound engine: up to 22 SoundRecords playing at once on a fixed channel table, one of
// them the background sound, ticked every 100 ms by the sound worker. Every operation is
// called on the user-interface thread; the tick runs on the worker under SoundChannelLock.
//
// End notifications raised by an operation reach DispatchSoundEndNotify before it returns;
// those raised by the tick are queued and handed to the user-interface thread by
// kSoundEndNotifyMessage posted to the engine's window (the main window), whose procedure
// calls DeliverQueuedSoundNotifies.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/document/records.h"
#include "platform/types.h"

constexpr int kSoundChannelCount = 22;
constexpr UINT kSoundEndNotifyMessage = WM_APP + 0x0515;

enum SoundNotifyCode : int {
    SoundNotifyNone = 0,
    SoundNotifyPageEffect = 1,
    SoundNotifySoundDialog = 100,
    SoundNotifyFontPanel = 101,
    SoundNotifyShapePanel = 201,
    SoundNotifyImagePanel = 301,
    SoundNotifySoundWnd = 401,
    SoundNotifyEffectPanel = 501,
    SoundNotifyVideoPanel = 601,
    SoundNotifyDefaultPagePanel = 701,
    SoundNotifyLinkPanel = 801,
};

struct SoundChannel {
    int32_t active;
    int32_t started;
    int32_t paused;
    int32_t loop;
    SoundRecord *record;
    int32_t elapsed;
    int32_t delayLeft;
    int32_t durationLeft;
    int32_t repeatsLeft;
    int32_t notifyCode;
    int32_t notifyParameter;
    // The channel's own copy of its record's fades, taken when the channel is given out:
    // a fade-out changes these, never the starter's record (a document's sound would
    // otherwise keep a fade its author never chose).
    int32_t fadeIn;
    int32_t fadeOut;
};

extern SoundChannel SoundChannels[kSoundChannelCount];
extern SoundRecord BackgroundSound;
extern int BusyChannelCount;
extern int LoopChannelCount;
extern std::atomic<int> SoundApiBusy;
extern std::atomic<int> SoundTickRunning;

// ---- Set-up ----------------------------------------------------------------------------------
// The start-up probe: 1 when a device, the priority level on window and a primary buffer
// could all be had; the device is released again.
int ProbeSoundDevice(HWND window);
int InitSoundEngine(HWND window);
int ShutDownSoundEngine();

// ---- Playing ---------------------------------------------------------------------------------
int PlaySoundOnce(SoundRecord *record, int code, int parameter);
int PlaySoundLoop(SoundRecord *record, int code, int parameter);
int PlaySoundDelayed(SoundRecord *record, int loop, int code, int parameter);
int StopSound(SoundRecord *record);
void FreeSound(SoundRecord *record);
void StopAllSounds(int all);
void FadeOutAllSounds(int all);
void StartFadeOut(int all);
int StopBackgroundSound();
int PauseBackgroundSound();
int ResumeBackgroundSound();
int IsBackgroundSoundRunning();
int IsBackgroundSoundPaused();
int IsBackgroundSoundFading();
void StartBackgroundFadeOut();
void FadeOutBackgroundSound();

// ---- Queries ---------------------------------------------------------------------------------
int IsSoundPlaying(const SoundRecord *record);
int GetSoundPlayPosition(const SoundRecord *record);
int CountBusyChannels(int all);
// 1 when a running, unpaused looping channel's sound has a fade-out time.
int HasFadingLoopSound();
int SetSoundNotify(const SoundRecord *record, int code, int parameter);
int GetSoundTicksLeft(const SoundRecord *record);
int SetSoundTicksLeft(const SoundRecord *record, int ticks);
int GetSoundRepeatsLeft(const SoundRecord *record);
int SetSoundRepeatsLeft(const SoundRecord *record, int count);

// ---- Worker ----------------------------------------------------------------------------------
void StartSoundWorker();
// Raises the stop request; WaitSoundWorkerEnded returns once the thread has ended.
void StopSoundWorker();
void WaitSoundWorkerEnded();
// One tick (the worker's; tests drive it directly).
void SoundMixerTick();
// Delivers the notifications the tick queued, in the order raised.
void DeliverQueuedSoundNotifies();

// ---- Test hooks (test-only; the program never calls these) -----------------------------
// Every notification delivered through DispatchSoundEndNotify since the last take.
std::vector<std::pair<int, int>> TestTakeDeliveredSoundNotifies();
// Forgets the engine's device, table and worker state (the device is released).
void TestResetSoundEngine();
