// The message queue of the user-interface thread, window timers and the clock.
//
// One queue serves the user-interface thread. Retrieval order: messages sent from other
// threads (handled inside the call), posted messages, WM_QUIT (once no posted message
// for the filter waits), input, WM_PAINT, then due WM_TIMER. WM_PAINT and WM_TIMER are
// made from window state, never stored: a window that does not validate keeps getting
// WM_PAINT, and a timer has at most one WM_TIMER pending however long it waited.
// Taking WM_QUIT consumes it; a nested loop that sees it must post it again.
#pragma once

#include "platform/types.h"

// Wake masks and queue status bits.
enum : UINT {
    QS_KEY = 0x0001,
    QS_MOUSEMOVE = 0x0002,
    QS_MOUSEBUTTON = 0x0004,
    QS_POSTMESSAGE = 0x0008,
    QS_TIMER = 0x0010,
    QS_PAINT = 0x0020,
    QS_SENDMESSAGE = 0x0040,
    QS_HOTKEY = 0x0080,
    QS_ALLPOSTMESSAGE = 0x0100,
    QS_MOUSE = 0x0006,
    QS_INPUT = 0x0007,
    QS_ALLEVENTS = 0x00BF,
    QS_ALLINPUT = 0x00FF,
};

// On the user-interface thread the procedure is called at once (re-entrant). From another
// thread the message waits in the queue until the user-interface thread takes messages,
// and the sender blocks until it is handled. 0 for a stale window.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Any thread. hwnd 0 posts a thread message (GetMessage returns it; nobody handles it).
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// hwnd filter: 0 = every message, a window = it and its descendants, (HWND)-1 = thread
// messages only. Range 0,0 = every message. Returns 0 for WM_QUIT (always delivered,
// whatever the filter), -1 for a stale window filter.
BOOL GetMessageA(MSG *msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Like GetMessage without waiting. WM_QUIT is returned only when the range admits it, so
// a keyboard-range or mouse-range flush leaves it for the main loop.
BOOL PeekMessageA(MSG *msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Key-downs become WM_CHAR (WM_SYSCHAR with Alt) posted to the same window, US layout.
// TRUE when a character was posted.
BOOL TranslateMessage(const MSG *msg);
LRESULT DispatchMessageA(const MSG *msg);
void PostQuitMessage(int exitCode);
BOOL WaitMessage();
// Returns WAIT_OBJECT_0 + i when handle i is signalled (all of them with waitAll),
// WAIT_OBJECT_0 + count when a message of the wake mask waits, WAIT_TIMEOUT after the
// time-out (real milliseconds), WAIT_FAILED for bad handles.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);
DWORD GetQueueStatus(UINT flags);
LONG GetMessageTime(); // time stamp of the last message taken (set when it was queued)
DWORD GetMessagePos(); // MAKELONG(x, y) of the pointer then
// TRUE inside a procedure handling a message sent from another thread.
BOOL InSendMessage();

// Timers: one per (window, id); setting an existing one re-arms it. hwnd 0 gives a new
// id unless id names an existing thread timer. Interval 0 counts as 1 ms.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT milliseconds, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// The layer's clock in milliseconds since start (a test may drive it; see
// internal/window_state.h and internal/clock.h).
DWORD GetTickCount();
// On the user-interface thread the screen stays live while sleeping. With the driven
// clock, the user-interface thread's Sleep moves the clock; another thread's Sleep ends
// once the clock has passed its time (or after as much real time, whichever is first).
void Sleep(DWORD milliseconds);
