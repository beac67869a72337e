// The "Open Sound File" dialog: the layer's Open dialog with the play options and the
// recording group below its file list. Every WAVE file the author selects is played at once
// with the options; OK writes the file name and the options into EditedSoundRecord.
#pragma once

#include "core/document/records.h"
#include "platform/types.h"

// Controls of the options and recording group.
enum SoundDialogControl : int {
    kSoundVolumeBar = 1200,
    kSoundPlayButton = 1201,
    kSoundFrequencyBar = 1202,
    kSoundPanBar = 1203,
    kSoundStopButton = 1204,
    kSoundFrequencyText = 1206,
    kSoundPanText = 1207,
    kSoundVolumeText = 1208,
    kSoundDelayEdit = 1218,
    kSoundDelaySpin = 1219,
    kSoundDurationEdit = 1223,
    kSoundDurationSpin = 1224,
    kSoundRepeatEdit = 1225,
    kSoundRepeatSpin = 1226,
    kSoundLengthEdit = 1231,
    kSoundFadeInEdit = 1232,
    kSoundFadeInSpin = 1233,
    kSoundFadeOutEdit = 1234,
    kSoundFadeOutSpin = 1235,
    kSoundPositionEdit = 1236,
    kSoundRecordNameEdit = 1198,
    kSoundFormatList = 1187,
    kSoundFormatText = 1189,
    kSoundRecordButton = 1194,
    kSoundRecordStopButton = 1197,
};
// The play-position timer of the options group.
constexpr UINT_PTR kSoundPositionTimer = 1999;
constexpr UINT kSoundDialogFormatScan = WM_USER + 1;
constexpr UINT kSoundDialogPlayEnded = WM_USER + 2;

// The hook of the Open dialog: the options group's dialog procedure.
UINT_PTR SoundOptionsHookProc(HWND group, UINT message, WPARAM wParam, LPARAM lParam);
// 1 and the file's sample rate when the file opens as a WAVE file, else 0.
int ReadWaveFileRate(const char *path, int *rate);
void SetSoundOptionTrackbars(HWND group, int frequency, int pan, int volume);
void ReadSoundOptionTrackbars(HWND group);
void EnableSoundOptionControls();
void DisableSoundOptionControls();

// ---- Test hooks ----------------------------------------------------------------------------
// The options group while the dialog is open (0 otherwise) and the record its test plays use.
HWND SoundDialogGroup();
SoundRecord *SoundDialogWorkingRecord();
