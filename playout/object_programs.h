// Programs started by an object's click action in play, and the watch that repaints the
// page once they have ended.
#pragma once

#include "platform/types.h"

// The display window's timer that looks at the started programs.
constexpr UINT_PTR kProgramWatchTimer = 3053;
constexpr UINT kProgramWatchMs = 50;

// Opens path as the desktop does ("open": a program runs, a document or URL goes to its
// opener). 1 when started: it is watched from the display window; 0 after the box that
// names the path.
int LaunchObjectProgram(const char *path);
// LaunchObjectProgram of the path in a program action's block.
int RunObjectProgram(HGLOBAL programBlock);
// Timer kProgramWatchTimer of the display window: each started program that has ended is
// let go; when one has, the window is repainted over what it left on the screen, and when
// none is left the timer stops.
void WatchObjectPrograms(HWND displayWindow);
// Programs being watched (test hook).
int WatchedProgramCountForTests();
