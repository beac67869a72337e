// The screen-saver library: the entry of a screen-saver program, its switches, the saver
// window of the class "WindowsScreenSaverClass" and its default procedure.
//
// The program supplies ScreenSaverProc, ScreenSaverConfigureDialog, RegisterDialogClasses
// and the settings dialog template DLG_SCRNSAVECONFIGURE (registered with the dialog
// manager before the entry runs). Its main() hands ScreenSaverWinMain to PlatMain.
//
// Switches (the first word of the command line, '/' or '-', any case):
//   /s          run: the saver window covers the screen until a key, a button or a
//               pointer move of more than kScreenSaverMoveThreshold pixels ends it
//   /c[:id]     settings: RegisterDialogClasses, then the settings dialog, owned by id
//               when that is a window of this process
//   /p id       preview: the saver window as a child filling window id, until that window
//               goes; an id that is no window here (a window of another program cannot
//               hold ours) shows nothing and the entry returns 1
//   /a [id]     change the password: there is no saver password here, so nothing happens
//   none        settings, as /c; so is any other word
#pragma once

#include "platform/types.h"

// ---- supplied by the screen-saver program ------------------------------------------
LRESULT ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL RegisterDialogClasses(HINSTANCE instance);

// The settings dialog template's number.
constexpr int DLG_SCRNSAVECONFIGURE = 2003;

// ---- supplied by the library --------------------------------------------------------
// Set by the entry before the saver window is made: the instance, the saver window (0
// when there is none), and TRUE while the saver runs as a preview.
extern HINSTANCE hMainInstance;
extern HWND hMainWindow;
extern BOOL fChildPreview;

// Pointer moves up to this many pixels from where the pointer first showed up do not end
// a running saver.
constexpr int kScreenSaverMoveThreshold = 4;

// What every saver message ends in: a running saver closes on a key, a button or a move
// beyond the threshold, hides the pointer, and its destruction ends the entry's loop.
LRESULT DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

enum class ScreenSaverMode { Run, Settings, Preview, Password };
struct ScreenSaverSwitches {
    ScreenSaverMode mode = ScreenSaverMode::Settings;
    HWND window = 0; // /c:id, /p id, /a id; 0 when none or not a number that fits
};
ScreenSaverSwitches ParseScreenSaverSwitches(const char *commandLine);

// The three functions the entry calls; tests pass their own.
struct ScreenSaverFunctions {
    WNDPROC saverProc;
    INT_PTR (*configureDialog)(HWND, UINT, WPARAM, LPARAM);
    BOOL (*registerDialogClasses)(HINSTANCE);
};
// Acts on the switches and returns the entry's result: 0, or 1 when a preview had no
// window to go in, the saver class could not be registered or RegisterDialogClasses
// refused. A saver window that destroys itself while it is made ends the run at once.
int RunScreenSaver(HINSTANCE instance, const char *commandLine, const ScreenSaverFunctions &functions);

// The entry with the program's three functions. Inline, so the library itself refers to
// nothing of the program: the functions are taken where the program's entry is built.
inline int ScreenSaverWinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const ScreenSaverFunctions functions{ScreenSaverProc, ScreenSaverConfigureDialog, RegisterDialogClasses};
    return RunScreenSaver(instance, commandLine, functions);
}
