// Test harness: starts the layer headless and drives it the way a user and time would.
// Test-only; the program never calls these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/user/display.h"
#include "platform/user/window_state.h"
#include "platform/settings.h"
#include "platform/types.h"

struct TestOptions {
    plat::DisplayModeSetting mode{1024, 768, 32};
    std::vector<plat::DisplayModeSetting> modes; // empty: the standard table
    int codePage = 949;
    bool drivenClock = true;
    DWORD clockStart = 1000;
    // With the driven clock the local time of day starts here and moves with that clock
    // (date, weekday and milliseconds included); without it the real local time is used.
    SYSTEMTIME localTimeStart{2001, 1, 1, 1, 12, 0, 0, 0};
    std::string profilePath; // empty: a fresh temporary file, removed by TestStop
    std::string programDir;  // empty: none set
    std::string runtimeDir;  // empty: a fresh temporary folder, removed by TestStop
};

// Resets Settings() to the options (the environment is ignored), asks for headless
// running, selects SDL's offscreen driver unless one is chosen, sets the clock and starts
// the layer.
void TestStartHeadless(const TestOptions &opt = TestOptions());
// Destroys the windows the test left, empties the queue and stops the layer.
void TestStop();

// Dispatches queued and generated messages (paints, timers) until none is left, at most
// maxMessages of them (a window that never validates would paint forever). A WM_QUIT
// taken here is remembered for TestQuitPosted.
void TestPumpUntilIdle(int maxMessages = 10000);
// True when a WM_QUIT was taken by the harness since the start (exit code in *code).
bool TestQuitPosted(int *code = nullptr);

// With the driven clock: the local time is at from now on, moving on with the clock.
void TestSetLocalTime(const SYSTEMTIME &at);

// Runs the driven clock forward one millisecond at a time, pumping after each step, so
// every timer that falls due fires in order.
void TestAdvanceClock(DWORD ms);

// Input at screen coordinates. Each call pumps until idle afterwards, so what the
// program does with one event (capture, focus) is in place for the next.
void TestMouseMove(int x, int y);
void TestMouseDown(int x, int y, int button = 0); // 0 left, 1 right, 2 middle
void TestMouseUp(int x, int y, int button = 0);
void TestClick(int x, int y, int button = 0);
void TestKeyDown(UINT vk);
void TestKeyUp(UINT vk);
void TestKey(UINT vk);
// Characters in the code page, one WM_CHAR per byte.
void TestTypeText(const char *codePageBytes);
// Letters, digits, space and a few punctuation keys pressed as keys (Shift for capitals).
void TestTypeKeys(const char *text);

// The composed screen: pixel 0x00RRGGBB (0xFFFFFFFF outside), PNG copy, and a hash of
// an area (the whole screen when null) for golden comparisons.
uint32_t TestScreenPixel(int x, int y);
bool TestSaveScreenPng(const char *path);
uint64_t TestScreenHash(const RECT *area = nullptr);

// Every message handed to a window procedure, while recording is on.
struct RecordedMsg {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    plat::MsgPath path;
};
void TestRecordMessages(bool on); // on: starts a fresh record
// Takes the record (all of it is cleared) and returns the messages of one window, or all.
std::vector<RecordedMsg> TestTakeRecordedMessages(HWND only = 0);

// The display's mode changes and full screen switches, while recording is on (TestStop
// turns it off).
void TestRecordDisplay(bool on); // on: starts a fresh log
std::vector<DisplayLogEntry> TestTakeDisplayLog();
// What the backend last told the desktop, after a pump of OS events.
struct TestOsWindowState {
    bool fullScreen = false;
    bool textInput = false;
};
TestOsWindowState TestOsWindow();
