// Start-up and shut-down: the program entry, the process-wide state it sets, the splash of
// the main window's first paint, the steps that finish start-up on the canvas' timers, and
// the page-transition timing table read from SYS\STEPDLAY.TXT.
#pragma once

#include <cstdint>

#include "platform/kernel/thread.h"
#include "platform/types.h"

// ---- Process-wide state set at start-up -------------------------------------------------------
extern HINSTANCE ProgramInstance;
extern SIZE MainWindowSize;    // 1024 x 768
extern SIZE SplashAreaSize;    // 1016 x 722, the main window's client area
extern POINT MainWindowOrigin; // top-left corner of the screen

// The current page geometry the drawing code reads: width, height, the last column and
// row, and the halves (640 x 480 in editing; playout sets the play size).
struct PageGeometryWords {
    int32_t width;
    int32_t height;
    int32_t right;      // width - 1
    int32_t bottom;     // height - 1
    int32_t halfWidth;  // width / 2
    int32_t halfHeight; // height / 2
};
extern PageGeometryWords PageGeometry;

extern int ConfigurationFound; // SYS\KELMORA.CFG was read at start-up
extern int SoundAvailable;     // the sound probe succeeded and the engine is set up
extern CRITICAL_SECTION SoundChannelLock;
extern char AutoRunBaseFolder[256]; // program folder + "\AutoRun"
extern char MenuBackgroundPath[256];
// 0 until a paint of the main window after the splash; the canvas' start-up timer waits
// for it.
extern int MainWindowPainted;

// ---- Entry ----------------------------------------------------------------------------------
// The program: 0 when another instance runs or the main window could not be made, -1 when
// the display cannot be used, else the quit message's code.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// ---- The main window's first paint -------------------------------------------------------
// Draws the splash, creates missing data files, builds the character-format template,
// calibrates the delay loop, waits up to 1000 ms for a button or key release and arms the
// canvas' start-up timer. Ends the paint it is handed.
void ShowStartupSplash(HWND mainWindow, HDC dc, PAINTSTRUCT *ps);
// The splash waits at most this long.
constexpr DWORD kSplashWaitMs = 1000;
// Its own timer on the main window (apart from the play timers 1000 to 1005).
constexpr UINT_PTR kSplashTimer = 3000;

// ---- Canvas timers start-up relies on ----------------------------------------------------
constexpr UINT_PTR kCanvasRefocusTimer = 3025;      // 10 ms: the canvas takes the focus back
constexpr UINT_PTR kCanvasStartupTimer = 3026;      // 10 ms, again until the main window was painted
constexpr UINT_PTR kCanvasEngineFailedTimer = 3031; // 1000 ms: report a failed engine start
constexpr UINT_PTR kCanvasInvalidateTimer = 3041;   // 500 ms: repaint the main window and its bars
constexpr UINT_PTR kCanvasOpenDefaultTimer = 3123;  // 10 ms: open DEFAULT.EDT, offer Preferences

// Timer 3026: 0 while the main window has not been painted since the splash (the timer
// stays); otherwise shows the bars and the layer panel, chooses the start task, shows the
// canvas, arms timer 3123 and returns 1 (the caller kills 3026).
int RunStartupShowStep(HWND canvas);
// Timer 3123: opens DEFAULT.EDT of the edit folder when it exists and, when no
// configuration file was found, offers the Preferences dialog.
void RunStartupOpenStep(HWND canvas);
// Timer 3031: reports the failed engine start (cause from StartRenderEngine) and closes
// the main window.
void ReportRenderEngineFailure(HWND canvas, int cause);

// ---- Page-transition timing table -------------------------------------------------------------
constexpr int kStepDelayEntries = 200;
constexpr int kStepDelaySpeeds = 10;
struct StepDelayPair {
    uint32_t step;
    uint32_t delay;
};
// Entry i: its transition code and one (step, delay) pair for each speed 1 to 10.
struct StepDelayTableData {
    uint32_t code[kStepDelayEntries];
    StepDelayPair pairs[kStepDelayEntries][kStepDelaySpeeds];
};
static_assert(sizeof(StepDelayPair) * kStepDelaySpeeds == 80);
// The longest wait after a step, in BusyDelay rounds (about a quarter of a second at the
// calibrated pace; the shipped table's longest is 14062). Larger values, which the 16 bits
// a routine takes would turn negative, and negative ones are damage.
constexpr int kMaxStepDelay = 30000;
extern StepDelayTableData StepDelayTable;

// Reads SYS\STEPDLAY.TXT into StepDelayTable.
void LoadStepDelayTable();
// The same from a file named by its path. A file that cannot be opened leaves the table
// as it is; lines that are missing give code 99 and pairs (4, 0); a field that does not
// parse keeps its value. Delays are held to 0..kMaxStepDelay as they are read.
void LoadStepDelayTableFile(const char *path);
