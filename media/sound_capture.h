// Sound recording: the scan of the 16 capture formats, the capture buffer with 16 block
// notifications and a stop notification, and the loop that writes captured blocks into a
// WAVE file. User-interface thread only.
#pragma once

#include "platform/sound/capture.h"
#include "platform/types.h"

constexpr int kCaptureFormatCount = 16;
extern int CaptureFormatSupported[kCaptureFormatCount];

int InitSoundCapture();
void FreeSoundCapture();
void CaptureFormatFromIndex(int index, WAVEFORMATEX *format);
// "%u Hz, %u-bit %s" with "Mono" or "Stereo".
void CaptureFormatName(const WAVEFORMATEX *format, char *buffer, int size);
int ScanCaptureFormats();
int CreateCaptureBuffer(const WAVEFORMATEX *format);
int StartCapture();
// 0 when data was saved; 1 when there was nothing to do; a failure otherwise.
int SaveCapturedData();
int StopCapture();
// status: the stand-alone recording dialog's status line (0: none).
int CreateRecordFile(const char *path, HWND status);
void FillCaptureFormatList(HWND list);
int CreateCaptureBufferFromList(HWND list);
void ShowCaptureFormat(HWND dialog);
void RecordUntilStopped(HWND dialog);
// The Stop button: ends RecordUntilStopped's loop.
void RequestRecordStop();

// Test hooks: the capture state's sizes.
DWORD CaptureNotifySize();
DWORD CaptureBufferSize();
