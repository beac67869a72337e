// The play display: the play resolution settled from PlayResolutionSettings, the display
// mode switched, the OS window full screen, and the backdrop, navigator and display windows.
// OpenPlayDisplay is declared in playout/playout.h.
#pragma once

#include "platform/types.h"

// The backdrop and navigator windows while the play display exists, else 0 (the display
// window is DisplayWindowHandle).
extern HWND DisplayBackgrndWindowHandle;
extern HWND DisplayNavigatorWindowHandle;

// Settles PlayResolutionSettings.playScreenWidth (0: the current screen width; wider than
// the display offers: the widest offered when the play window fits it; a width without a
// screen mode of its own: 640). 1 when the play window fits the screen mode of the width
// settled, 0 when it cannot be shown (no mode, a window of no size or larger than the mode).
int CheckAndSetSuitablePlayResolution();
// The screen mode a play screen width plays in (640 x 480 for a width without one).
void PlayScreenModeSize(int playScreenWidth, int *width, int *height);

// Moves the cursor's show counter until the cursor shows (show 1) or hides (0), 1 ms apart;
// the last counter value.
int SetCursorVisible(int show);
// Detaches the display window's input-method context and closes it: no OS text input
// while the display window has the focus.
void DisableInputMethod();
// Drops every queued key message, then every queued mouse message.
void FlushPlayInput();

// Closes the backdrop and the navigator windows (those that exist).
void ClosePlayDisplayWindows();
// Takes the OS window out of full screen and returns to the edit display mode: the
// display-mode layer's answer, 2 switched back (the caller lets the display settle),
// 1 nothing had to change, 0 failed.
int RestorePlayDisplay();
