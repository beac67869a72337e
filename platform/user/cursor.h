// Mouse cursors: the standard shapes, cursors the program names, the current cursor and
// the display counter. The backend shows the current cursor in the OS window (standard
// shapes as the desktop's own cursors, the others as colour cursors); headless, only the
// state is kept.
#pragma once

#include "platform/types.h"

#define LoadCursor LoadCursorA
#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#endif

// Standard cursors: LoadCursorA(0, IDC_...).
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)

// Makes a named cursor available to LoadCursorA: width x height pixels 0xAARRGGBB (alpha
// 0 transparent, 255 opaque), copied; the hot spot is the pixel the pointer position
// names. Registering a name again replaces it for later loads. "CopyCursor" and
// "CrossCursor" are built in.
BOOL RegisterCursorResource(LPCSTR name, int width, int height, int hotX, int hotY, const uint32_t *argb);

// A standard id (instance ignored) or a registered name (compared without case). The same
// handle comes back for every load of one name; 0 for an unknown one.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// From AND and XOR masks, one bit per pixel, rows padded to 16 bits (0/0 black, 0/1
// white, 1/0 transparent, 1/1 inverted, shown black).
HCURSOR CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height, const void *andMask,
                     const void *xorMask);
// Loaded (shared) cursors stay; TRUE. Created ones are freed. FALSE for a bad handle.
BOOL DestroyCursor(HCURSOR cursor);
// Returns the previous cursor. 0 hides the pointer; a bad handle changes nothing and
// returns 0.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Adds 1 (show) or -1 to the display counter and returns it; the pointer shows while the
// counter is 0 or more.
int ShowCursor(BOOL show);
