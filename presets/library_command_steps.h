// Steps the preset library commands share (presets/library_commands.cpp). Internal to presets/.
#pragma once

#include "platform/types.h"

// Arms the canvas's refocus timer and returns result.
int RefocusCanvasWith(int result);
// A message box with the path as text and message entry caption as caption.
void ShowLibraryPathBox(HWND window, const char *path, int caption);
// Asks (message entry 24, the path as caption) before an existing file is replaced; true to go
// on, and at once when no such file exists.
bool LibraryOverwriteAllowed(HWND window, const char *path);
