// The progress pop-ups of long operations ("ProgressBar" for pages, "Progress2Bar" for
// animation frames) and the message pump those operations run between steps.
//
// A pop-up draws only when told: its window procedure is the default one.
#pragma once

#include <cstdint>

#include "platform/types.h"

constexpr int kProgressBarWidth = 440;
constexpr int kProgressBarHeight = 80;

struct ProgressBarState {
    HWND window;
    int32_t created;
    int32_t shown;
    int32_t first;
    double scale;  // 400 / (last - first + 1)
    int32_t count; // last - first + 1 (at least 1)
};
extern ProgressBarState PageProgressBar;
extern ProgressBarState FrameProgressBar;

// Creates the page pop-up when it does not exist (x or y negative: centred on parent's
// outer rectangle; else at the screen point x, y), then draws its empty state for
// first..last. A Show while it exists redraws it for the new range where it stands.
void ShowPageProgressBar(HWND parent, int first, int last, int x, int y);
// Shows progress n of the range; nothing when the pop-up does not exist.
void UpdatePageProgressBar(int n);
// Hides the pop-up, waits 20 ms and removes it (its class too).
void ClosePageProgressBar();

// The same for animation frames; centred, it stands directly below where the page
// pop-up would.
void ShowFrameProgressBar(HWND parent, int first, int last, int x, int y);
void UpdateFrameProgressBar(int n);
void CloseFrameProgressBar();

// Dispatches every message waiting in the thread's queue, returning when it is empty.
void PumpPendingMessages();

// The steps the Show, Update and Close calls are built from (bar is PageProgressBar or
// FrameProgressBar).
int CreateProgressBarWindow(ProgressBarState *bar, HWND parent, int x, int y);
void DrawProgressBarFrame(ProgressBarState *bar, int first, int last);
void HideProgressBar(ProgressBarState *bar);
void DestroyProgressBar(ProgressBarState *bar);
