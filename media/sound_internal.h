// What the sound engine, its worker and recording share inside media/.
#pragma once

#include "core/document/records.h"
#include "media/wave_file.h"
#include "platform/sound/dsound.h"

// PreparePlayBuffer's result when the buffer was made but no channel was free.
constexpr int kSoundRefused = -2;

IDirectSoundBuffer *SoundBufferOf(const SoundRecord *record);
WaveReader *SoundReaderOf(const SoundRecord *record);
// True on the thread while it runs a tick: notifications and messages are queued for the
// user-interface thread instead of delivered.
bool SoundInTick();
void SetSoundInTick(bool on);
bool SoundWorkerRunning();

void DeliverSoundEndNotify(int code, int parameter);
void ReleaseSoundBuffer(SoundRecord *record);
int LoadSound(SoundRecord *record);
int CreatePlayBuffer(SoundRecord *record, DWORD extraFlags);
int PreparePlayBuffer(SoundRecord *record, int loop, int code, int parameter, int start);
int AllocateSoundChannel(SoundRecord *record, int loop, int code, int parameter);
void EndSoundChannel(int slot);
int StopSoundChannel(SoundRecord *record);
