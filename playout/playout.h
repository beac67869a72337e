// Playout: what the rest of the program may call. Answered by playout/pending.cpp until
// the play loop and its panels are built.
#pragma once

#include "core/records.h"
#include "platform/types.h"

// ---- Windows -------------------------------------------------------------------------------
LRESULT CALLBACK DisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DisplayBackgrndWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DisplayNavigatorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterOnAirWnd(HINSTANCE instance);
HWND CreateOnAirWnd(HINSTANCE instance, HWND mainWindow);
void RegisterOAControlWnd(HINSTANCE instance);
HWND CreateOAControlWnd(HINSTANCE instance, HWND mainWindow);

// ---- Play words ----------------------------------------------------------------------------
extern int PlayingFlag;           // a document is being played
extern HWND DisplayWindowHandle;  // the play display window while playing
extern int PlayBreakRequest;      // asks the play loop to stop
extern int PlayLoopKey;           // the key the play loop acts on next
extern int DisplayWindowKey;      // the key the display window acts on next
extern int DisplayStopFlag;       // the display window's stop request
extern int MultiFileMode;         // the on-air panel plays the play list
extern int ManualAdvance;         // 1 manual, 0 automatic page advance
extern int DisplayVideoClipCount; // clips started on the play display

// ---- Preparing and playing -----------------------------------------------------------------
int PreparePlayFiles();
int PrepareMultiFilePlay();
// Non-zero when the running drawing or effect must stop.
int PollUserBreak();
void SyncOnAirButtons(HWND onAirPanel);
int RunVideoObject(ObjectRecord *object);
