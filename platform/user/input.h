// Keyboard and mouse state, capture, focus and the layer's pointer.
//
// Input is queued for the window it is meant for at once: keys and characters for the
// focus window (the active window when nothing has the focus), mouse messages for the
// capture window or the deepest visible window under the pointer, in client coordinates
// packed as 16-bit words (negative ones in two's complement). A disabled window, or one
// inside a disabled window, swallows mouse input; a press on a window frame only
// activates. When a mouse message is taken from the queue, a press first activates the
// window's top-level window, and WM_SETCURSOR (HTCLIENT) goes to the window unless the
// mouse is captured. Moves to the point the pointer is already at are dropped, and
// consecutive moves for one window waiting in the queue are merged into the latest.
#pragma once

#include "platform/types.h"

typedef int16_t SHORT;

// State as of the last key message taken from the queue: 0x8000 while down, bit 0 toggles
// on every press.
SHORT GetKeyState(int vk);
// Live state (OS events are pulled in first): 0x8000 while held.
SHORT GetAsyncKeyState(int vk);
// GetAsyncKeyState of several keys at one instant, for pollers that look at a handful of
// keys at every drawing step: OS events are pulled in once for all of them.
void GetAsyncKeyStates(const int *keys, int count, SHORT *states);
// 256 bytes as GetKeyState gives them: 0x80 down, 0x01 toggled.
BOOL GetKeyboardState(BYTE *keys);

HWND SetCapture(HWND hwnd); // previous capture window
BOOL ReleaseCapture();
HWND GetCapture();

// Sends WM_KILLFOCUS to the old window (wParam = new), then WM_SETFOCUS to the new one
// (wParam = old). Returns the old focus window, or 0 for a stale window.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// The layer's pointer, screen coordinates. SetCursorPos moves it (inside the ClipCursor
// rectangle) and queues WM_MOUSEMOVE like a real move. In a real OS window the OS pointer
// follows SetCursorPos and is confined by ClipCursor too; headless only the layer's
// pointer is kept.
BOOL GetCursorPos(POINT *pt);
BOOL SetCursorPos(int x, int y);
BOOL ClipCursor(const RECT *rect); // NULL releases
BOOL GetClipCursor(RECT *rect);    // the screen when nothing confines the pointer
