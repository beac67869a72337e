// Display modes: the mode found at start-up, the one the editor runs in, the one last
// set for play and the widest one seen; the start-up check, the switches to a play
// resolution and back, and the restore at exit. Also the screen depth that every pixel
// routine reads.
#pragma once

#include <cstdint>

#include "platform/types.h"

extern DEVMODEA StartDisplayMode;  // read by CheckStartDisplayMode
extern DEVMODEA EditDisplayMode;   // the editor's mode
extern DEVMODEA PlayDisplayMode;   // the mode last set by SwitchDisplayMode after start-up
extern DEVMODEA WidestDisplayMode; // the widest mode a search found or that was set
// 0 until CheckStartDisplayMode has succeeded, then 1.
extern int32_t DisplayModeChosen;

// The screen depth words: 24 and 3, or 32 and 4 (32 and 4 until start-up decides).
struct DisplayDepthWords {
    int32_t bitsPerPixel;
    int32_t bytesPerPixel;
};
extern DisplayDepthWords DisplayDepth;

// The supported resolutions, narrowest first.
constexpr int kDisplayResolutionCount = 8;
extern const int kDisplayResolutions[kDisplayResolutionCount][2]; // width, height
// The height that goes with a supported width, else 0.
int DisplayHeightForWidth(int width);

// Reads the start mode and switches when it is narrower than 1024 or shallower than 24
// bits. Returns the edit mode's width, or 0 when the display cannot be used.
int CheckStartDisplayMode();
// A mode of width (height from the resolution table), the NT family's frequency and 24
// or 32 bits (preferredBits first when it is 32, else 24 first). 1 with the mode copied
// into *mode, else 0 with mode->dmPelsWidth = 0.
int FindDisplayMode(int width, DEVMODEA *mode, int preferredBits);
// Tests, then sets the mode for the running program only. 1 when set.
int ApplyDisplayMode(DEVMODEA *mode);
// 2 after a switch, 1 when already in the edit mode of that width, 0 on failure.
int SwitchDisplayMode(int width);
// 2 after switching back to the edit mode, 1 when nothing had to change, 0 on failure.
int ReturnToEditDisplayMode();
// The first of 1600, 1400, 1280, 1152, 1024, 800, 720, 640 with a mode at the start
// depth, else 0.
int FindWidestDisplayMode();
// The widest mode's width when it has at least 24 bits and is at least 640 wide, else 0.
int GetWidestDisplayModeWidth();
// Sets the start mode again when start-up switched away from it. Not reported.
void RestoreStartDisplayMode();

// The names the play display uses for the same two switches.
inline int SwitchDisplayModeToWidth(int width) {
    return SwitchDisplayMode(width);
}
inline int RestoreDisplayMode() {
    return ReturnToEditDisplayMode();
}
