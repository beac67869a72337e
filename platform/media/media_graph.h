// Video clips in the shape of a media graph: a graph object renders a clip file and hands
// out its video window, media control, media event and media position interfaces. Each of
// these is a 32-bit handle; the graph lives until every handle of it is released, and
// releasing the last one ends any playback. Calls answer S_OK (0) or a negative failure.
//
// The clip is demuxed and decoded by FFmpeg on a thread of its own. Its pictures are shown,
// stretched, in a frameless layer window (hidden until the graph first runs or pauses), so
// reads of that window or of the screen show them. Presentation follows the layer's clock;
// under the driven clock a read shows exactly the frame due at that time. The sound is
// resampled into the sound layer's mixer while an output is open, else the clip is silent.
//
// The position is the time of the picture shown, in seconds from the clip's start; it moves
// when the picture changes. At the end of a running clip the event EC_COMPLETE is queued and
// the notify message posted. Files that are not clips with a video stream of sane size and
// rate, or whose first picture cannot be decoded, are refused by RenderFile.
//
// All calls are made from the user-interface thread.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "platform/user/window.h"

typedef LONG HRESULT;

enum : HRESULT {
    S_OK = 0,
    S_FALSE = 1,
    E_NOINTERFACE = static_cast<HRESULT>(0x80004002u),
    E_POINTER = static_cast<HRESULT>(0x80004003u),
    E_FAIL = static_cast<HRESULT>(0x80004005u),
    E_ABORT = static_cast<HRESULT>(0x80004004u),
    E_INVALIDARG = static_cast<HRESULT>(0x80070057u),
    VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218u),
    VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u),
    E_HANDLE = static_cast<HRESULT>(0x80070006u),
};

// Event codes.
constexpr long EC_COMPLETE = 1;

// Interfaces a graph hands out.
enum class MediaInterface : uint32_t { VideoWindow = 1, MediaControl = 2, MediaEvent = 3, MediaPosition = 4 };

// ---- Graph -------------------------------------------------------------------------------
// A new, empty graph; 0 when none can be made.
uint32_t MediaCreateGraph();
// A new handle of one of the graph's interfaces (released on its own); 0 for a bad handle.
uint32_t MediaQueryInterface(uint32_t graphOrInterface, MediaInterface which);
// Releases one handle; returns the handles of its graph still alive (0 when it was the last,
// or the handle was not valid).
DWORD MediaRelease(uint32_t handle);
// Renders the clip at path (the program's path form, at most 259 characters). Once only.
HRESULT GraphRenderFile(uint32_t graph, const char *path);

// ---- Video window ------------------------------------------------------------------------
HRESULT VideoWindowPutOwner(uint32_t videoWindow, HWND owner); // 0: none
HRESULT VideoWindowPutWindowStyle(uint32_t videoWindow, LONG style);
// Left, top, width, height in the owner's client coordinates (screen ones without owner).
HRESULT VideoWindowSetWindowPosition(uint32_t videoWindow, long left, long top, long width, long height);
// As the window lies; after rendering, the clip's native picture size at (0, 0).
HRESULT VideoWindowGetWindowPosition(uint32_t videoWindow, long *left, long *top, long *width, long *height);
HRESULT VideoWindowPutVisible(uint32_t videoWindow, BOOL visible);
// The layer window itself (tests and screen reads), 0 before rendering.
HWND VideoWindowHandle(uint32_t videoWindow);

// ---- Media control -----------------------------------------------------------------------
HRESULT MediaControlRun(uint32_t mediaControl);
HRESULT MediaControlPause(uint32_t mediaControl);
HRESULT MediaControlStop(uint32_t mediaControl);

// ---- Media position (seconds) --------------------------------------------------------------
HRESULT MediaPositionGetCurrentPosition(uint32_t mediaPosition, double *seconds);
HRESULT MediaPositionPutCurrentPosition(uint32_t mediaPosition, double seconds);
HRESULT MediaPositionGetDuration(uint32_t mediaPosition, double *seconds);

// ---- Media event -------------------------------------------------------------------------
// Posts message to window with lParam = param whenever an event is queued (window 0: none).
HRESULT MediaEventSetNotifyWindow(uint32_t mediaEvent, HWND window, UINT message, LONG_PTR param);
// The next queued event, waiting at most timeoutMs real milliseconds; E_ABORT when none.
HRESULT MediaEventGetEvent(uint32_t mediaEvent, long *code, LONG_PTR *param1, LONG_PTR *param2,
                           long timeoutMs);
HRESULT MediaEventFreeEventParams(uint32_t mediaEvent, long code, LONG_PTR param1, LONG_PTR param2);

// At program exit: ends every graph's playback (threads, sound, windows). Handles stay valid
// until released, but nothing plays any more.
void MediaShutdown();

// ---- Test hooks (test-only) -----------------------------------------------------------------
// Graphs alive (leak checks).
int MediaTestLiveGraphs();
