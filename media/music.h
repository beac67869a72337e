// Background MIDI music on the MCI sequencer, and the alert sound. User-interface thread.
#pragma once

#include "platform/types.h"

extern char CurrentMidiPath[256];
extern int AlertSoundKind; // 0 none, 1 default beep, 2 two beeps, 3 a WAVE file

// 0 when the music plays, 1 when the file cannot be found, else the MCI error.
int PlayMidiFile(const char *path);
int CloseMidi();
// The flag of an MCI notification: 1 (played to its end) plays CurrentMidiPath again.
void OnMidiNotify(WPARAM flag);
// 1 when the music plays, else 0.
int PlayMidiMusic(const char *path);
int ReplayMidiMusic();
int ContinueMidiMusic();
int StopMidiMusic();
int CloseAllMci();

int GetAlertSoundKind();
void SetAlertSoundKind(int kind);
void SetAlertWaveFile(const char *path);
void PlayAlertSound();
