// Video capture in the shape of the avicap window class: a child window that connects to a
// capture driver, previews its pictures, captures sequences into AVI files and single
// frames, and is driven by WM_CAP_ messages sent to it. The drivers are the machine's
// Video4Linux2 devices (one driver each, in /dev/video order) and, when the settings ask for
// it (TAVIREX_CAPTURE_TEST_SOURCE), a moving test pattern listed after them. Up to ten
// drivers. Sequence capture writes Motion JPEG unless the compression dialog chose another
// encoder, with sound from the layer's sound capture when asked.
//
// Messages answer TRUE (1) on success and FALSE (0) on failure, as the window class does;
// a message that needs a driver fails while none is connected. Capture runs on the calling
// thread and returns when it has ended (at the time limit, on the abort key or mouse button,
// or on an error reported through the error callback).
#pragma once

#include <cstdint>

#include "platform/sound/dsound.h"
#include "platform/types.h"

// ---- Messages ----------------------------------------------------------------------------
enum : UINT {
    WM_CAP_START = WM_USER,
    WM_CAP_GET_CAPSTREAMPTR = WM_CAP_START + 1,
    WM_CAP_SET_CALLBACK_ERROR = WM_CAP_START + 2,  // lParam: CAPERRORCALLBACK or 0
    WM_CAP_SET_CALLBACK_STATUS = WM_CAP_START + 3, // lParam: CAPSTATUSCALLBACK or 0
    WM_CAP_SET_USER_DATA = WM_CAP_START + 9,
    WM_CAP_GET_USER_DATA = WM_CAP_START + 8,
    WM_CAP_DRIVER_CONNECT = WM_CAP_START + 10, // wParam: driver index
    WM_CAP_DRIVER_DISCONNECT = WM_CAP_START + 11,
    WM_CAP_DRIVER_GET_NAME = WM_CAP_START + 12, // wParam: size, lParam: char *
    WM_CAP_DRIVER_GET_VERSION = WM_CAP_START + 13,
    WM_CAP_DRIVER_GET_CAPS = WM_CAP_START + 14,       // wParam: size, lParam: CAPDRIVERCAPS *
    WM_CAP_FILE_SET_CAPTURE_FILE = WM_CAP_START + 20, // lParam: const char *
    WM_CAP_FILE_GET_CAPTURE_FILE = WM_CAP_START + 21, // wParam: size, lParam: char *
    WM_CAP_FILE_ALLOCATE = WM_CAP_START + 22,         // lParam: bytes (the whole LPARAM; negative refused)
    WM_CAP_FILE_SAVEAS = WM_CAP_START + 23,           // lParam: const char *
    WM_CAP_FILE_SAVEDIB = WM_CAP_START + 25,
    WM_CAP_SET_AUDIOFORMAT = WM_CAP_START + 35, // wParam: size, lParam: WAVEFORMATEX *
    WM_CAP_GET_AUDIOFORMAT = WM_CAP_START + 36, // wParam: size, lParam: WAVEFORMATEX * or 0
                                                // (0 answers the size the format needs)
    WM_CAP_DLG_VIDEOFORMAT = WM_CAP_START + 41,
    WM_CAP_DLG_VIDEOSOURCE = WM_CAP_START + 42,
    WM_CAP_DLG_VIDEODISPLAY = WM_CAP_START + 43,
    WM_CAP_GET_VIDEOFORMAT = WM_CAP_START + 44,
    WM_CAP_SET_VIDEOFORMAT = WM_CAP_START + 45,
    WM_CAP_DLG_VIDEOCOMPRESSION = WM_CAP_START + 46,
    WM_CAP_SET_PREVIEW = WM_CAP_START + 50,     // wParam: on
    WM_CAP_SET_OVERLAY = WM_CAP_START + 51,     // wParam: on
    WM_CAP_SET_PREVIEWRATE = WM_CAP_START + 52, // wParam: milliseconds
    WM_CAP_SET_SCALE = WM_CAP_START + 53,
    WM_CAP_GET_STATUS = WM_CAP_START + 54, // wParam: size, lParam: CAPSTATUS *
    WM_CAP_GRAB_FRAME = WM_CAP_START + 60,
    WM_CAP_GRAB_FRAME_NOSTOP = WM_CAP_START + 61,
    WM_CAP_SEQUENCE = WM_CAP_START + 62,
    WM_CAP_SEQUENCE_NOFILE = WM_CAP_START + 63,
    WM_CAP_SET_SEQUENCE_SETUP = WM_CAP_START + 64, // wParam: size, lParam: const CAPTUREPARMS *
    WM_CAP_GET_SEQUENCE_SETUP = WM_CAP_START + 65, // wParam: size, lParam: CAPTUREPARMS *
    WM_CAP_STOP = WM_CAP_START + 68,
    WM_CAP_ABORT = WM_CAP_START + 69,
};

// ---- Structures (32-bit layouts) ---------------------------------------------------------
struct CAPDRIVERCAPS {
    UINT wDeviceIndex;
    BOOL fHasOverlay;
    BOOL fHasDlgVideoSource;
    BOOL fHasDlgVideoFormat;
    BOOL fHasDlgVideoDisplay;
    BOOL fCaptureInitialized;
    BOOL fDriverSuppliesPalettes;
    DWORD hVideoIn;
    DWORD hVideoOut;
    DWORD hVideoExtIn;
    DWORD hVideoExtOut;
};
static_assert(sizeof(CAPDRIVERCAPS) == 44, "CAPDRIVERCAPS is 44 bytes");

struct CAPSTATUS {
    UINT uiImageWidth;
    UINT uiImageHeight;
    BOOL fLiveWindow;    // previewing
    BOOL fOverlayWindow; // overlaying
    BOOL fScale;
    POINT ptScroll;
    BOOL fUsingDefaultPalette;
    BOOL fAudioHardware;
    BOOL fCapFileExists;
    DWORD dwCurrentVideoFrame;
    DWORD dwCurrentVideoFramesDropped;
    DWORD dwCurrentWaveSamples;
    DWORD dwCurrentTimeElapsedMS;
    DWORD hPalCurrent;
    BOOL fCapturingNow;
    DWORD dwReturn;
    UINT wNumVideoAllocated;
    UINT wNumAudioAllocated;
};
static_assert(sizeof(CAPSTATUS) == 76, "CAPSTATUS is 76 bytes");

struct CAPTUREPARMS {
    DWORD dwRequestMicroSecPerFrame;
    BOOL fMakeUserHitOKToCapture;
    UINT wPercentDropForError;
    BOOL fYield; // capture in the background: never set by the program, refused here
    DWORD dwIndexSize;
    UINT wChunkGranularity;
    BOOL fUsingDOSMemory;
    UINT wNumVideoRequested;
    BOOL fCaptureAudio;
    UINT wNumAudioRequested;
    UINT vKeyAbort; // virtual key, 0 none
    BOOL fAbortLeftMouse;
    BOOL fAbortRightMouse;
    BOOL fLimitEnabled;
    UINT wTimeLimit; // seconds
    BOOL fMCIControl;
    BOOL fStepMCIDevice;
    DWORD dwMCIStartTime;
    DWORD dwMCIStopTime;
    BOOL fStepCaptureAt2x;
    UINT wStepCaptureAverageFrames;
    DWORD dwAudioBufferSize;
    BOOL fDisableWriteCache;
    UINT AVStreamMaster;
};
static_assert(sizeof(CAPTUREPARMS) == 96, "CAPTUREPARMS is 96 bytes");

// Callbacks: the child, an error or status number (0: cleared), the text.
typedef LRESULT (*CAPERRORCALLBACK)(HWND child, int id, const char *text);
typedef LRESULT (*CAPSTATUSCALLBACK)(HWND child, int id, const char *text);

// ---- Calls -------------------------------------------------------------------------------
// A new capture child window (class "avicap"); 0 when it cannot be made.
HWND capCreateCaptureWindowA(const char *title, DWORD style, int x, int y, int width, int height, HWND parent,
                             int id);
// The name and version of driver index (0..9); FALSE when there is no such driver.
BOOL capGetDriverDescriptionA(UINT index, char *name, int nameSize, char *version, int versionSize);
