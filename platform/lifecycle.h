// Starting and stopping the layer, and the program's entry wrapper.
#pragma once

#include "platform/types.h"

typedef int (*WinMainProc)(HINSTANCE, HINSTANCE, LPSTR, int);

// Reads the settings (once per process), starts the backend and sizes the virtual screen
// to the start mode. TRUE when the layer is ready; FALSE without a display unless the
// headless setting asks to run without one.
BOOL PlatInit();
void PlatShutdown();

// Runs the program's entry the way the original platform would: the program folder is
// the current directory, the layer is started, and the entry's result is returned.
int PlatMain(int argc, char **argv, WinMainProc entry);

// The instance handle handed to the entry.
HINSTANCE PlatInstance();

namespace plat {

// Loads the environment into Settings() the first time only; PlatInit calls it, and the
// test harness calls it before overriding settings.
void LoadSettingsOnce();

// Backend (backend_sdl.cpp).
// False when the program cannot run: no display and headless running not asked for
// (the reason is on stderr).
bool BackendStart();
void BackendStop();
bool BackendHasWindow(); // an OS window shows the screen (false when headless)
void *BackendOsWindow(); // the SDL_Window, for tests; null when headless

// Ends the process when a stop signal (SIGTERM, SIGINT, SIGHUP) has come: the window
// list is withdrawn and the exit status is 128 + the signal; nothing is asked or saved.
// The user-interface thread's waits and pumps call it (PumpOsEvents). Signals are caught
// only while PlatMain runs.
void LeaveIfStopSignalled();

// The program's main window as the desktop sees it: a visible, captioned top-level
// window without an owner (else any visible captioned top-level), topmost first; 0 if none.
HWND FindMainWindow();

} // namespace plat
