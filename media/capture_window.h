// The capture window ("CapVideoClass"): a frame with its own menu around the platform's
// capture child, its three dialogs and the hand-over of the captured file to the video
// panel. The rest of the program opens it through ShowCaptureWindow (media/media.h); what
// is declared here is for the window's own files and for tests.
#pragma once

#include <cstdint>

#include "platform/media/capture.h"
#include "platform/sound/dsound.h"
#include "platform/types.h"

// Menu commands of "CapVideoMenu".
enum : int {
    IDM_CAP_SET_FILE = 2101,
    IDM_CAP_SAVE_AS = 2102,
    IDM_CAP_ALLOCATE = 2103, // no menu item
    IDM_CAP_DONE = 2104,
    IDM_CAP_VIDEO = 2121,
    IDM_CAP_FRAME = 2122,
    IDM_CAP_SETTINGS = 2123,
    IDM_CAP_PREVIEW = 2131,
    IDM_CAP_OVERLAY = 2132,
    IDM_CAP_AUDIO_FORMAT = 2133,
    IDM_CAP_VIDEO_FORMAT = 2134,
    IDM_CAP_VIDEO_SOURCE = 2135,
    IDM_CAP_VIDEO_DISPLAY = 2136,
    IDM_CAP_COMPRESSION = 2140,
    IDM_CAP_DRIVER0 = 2150, // + driver index 0..9
};

// Dialog controls.
enum : int {
    IDC_CAP_FRAME_RATE = 2401,
    IDC_CAP_TIME_LIMIT = 2411,
    IDC_CAP_SECONDS_LABEL = 2412,
    IDC_CAP_SECONDS = 2413,
    IDC_CAP_AUDIO = 2421,
    IDC_CAP_BUFFERS = 2451,
    IDC_CAP_DROP = 2461,
    IDC_CAP_KEY_ESC = 2471,
    IDC_CAP_KEY_SPACE = 2472,
    IDC_CAP_KEY_F8 = 2473,
    IDC_CAP_MOUSE_LEFT = 2481,
    IDC_CAP_MOUSE_RIGHT = 2482,
    IDC_CAP_CONFIRM = 2491,
    IDC_AUDIO_8BIT = 2511,
    IDC_AUDIO_16BIT = 2512,
    IDC_AUDIO_MONO = 2521,
    IDC_AUDIO_STEREO = 2522,
    IDC_AUDIO_11KHZ = 2531,
    IDC_AUDIO_22KHZ = 2532,
    IDC_AUDIO_44KHZ = 2534,
    IDC_FILE_DISK_SPACE = 2611,
    IDC_FILE_SIZE = 2621,
};

// Allocate passes bytes in 32 bits, so a capture file is set aside up to this many
// megabytes (4095 x 1,048,576 is the largest multiple that fits).
constexpr long kLargestAllocateMegabytes = 4095;

// The window's process-wide state (one window).
struct CaptureWindowState {
    HINSTANCE registered = 0; // the instance once the class is registered
    HWND frame = 0;
    HWND child = 0;
    int captured = 0;  // the last Capture Video / Capture Frame succeeded, or a Save As did
    int driver = -1;   // the connected driver, -1 when none
    WORD fileSize = 0; // megabytes for Allocate
    long largestSize = 0;
    CAPDRIVERCAPS caps{};
    CAPSTATUS status{};
    CAPTUREPARMS parms{};
    // The capture file the author agreed may be replaced (or that this window wrote).
    char replaceable[256] = "";
};
extern CaptureWindowState CaptureWindow;

// 0 created; 1 the class could not be registered; 2 the window could not be made.
int CreateCaptureWindow(HINSTANCE instance, HWND mainWindow);
// Done: the main window comes back; a captured file goes to the video panel.
void HideCaptureWindow();
LRESULT CaptureWindowProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
// 0, or -1 when a driver switch left no driver connected.
int CaptureWindowCommand(HWND frame, int id);
LRESULT CaptureErrorCallback(HWND child, int id, const char *text);
LRESULT CaptureStatusCallback(HWND child, int id, const char *text);
void CentreCaptureChild(HWND frame, HWND child);
void RefreshCaptureDriver(HWND frame, HWND child, int driver);
// Free space in kilobytes of the file system holding path, or -1 (after a box).
int64_t GetFreeDiskKilobytes(const char *path);
// Stepped capture needs VCR or videodisc devices, which this system never has.
int CountMciDevices(int deviceType);

// The dialogs: "#2400" over CaptureWindow.parms, "#2500" over the WAVEFORMATEX passed as the
// creation parameter (at least 18 bytes), "#2600" setting CaptureWindow.fileSize.
void RegisterCaptureDialogs();
INT_PTR CaptureSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AudioFormatDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR FileSizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Caption of the window's boxes ("Video Capture").
const char *CaptureBoxCaption();
