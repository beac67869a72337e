// The main window's command dispatch: every menu identifier and the handler that runs it,
// and the play commands that wait for the switch to the Play task.
#pragma once

#include "platform/types.h"

using MenuCommandHandler = void (*)(HWND window, UINT id);

struct MenuCommandEntry {
    UINT first; // the identifiers first..last run this handler
    UINT last;
    const char *name; // what the handler does, by the name of the call it makes
    MenuCommandHandler handler;
};

// The entry of an identifier; null for identifiers without a command (they only end the
// canvas' resize mode).
const MenuCommandEntry *FindMenuCommand(UINT id);

// WM_COMMAND: ends the canvas' resize mode and stops the page's media, then runs the
// identifier's handler.
void RunMenuCommand(HWND window, UINT id);

// Play commands 602 to 607: at once when the on-air panel is the right-hand panel, else
// after switching to the Play task, 500 ms later on timer 1000 + (id - 602).
void PlayMenuCommand(HWND window, UINT id);
// The play command itself (the timer's action).
void RunPlayCommandNow(HWND window, UINT id);

// Test hook: called with the identifier and its entry's name as a handler starts; play
// commands report again as they run, with the name "RunPlayCommandNow".
using MenuCommandSpy = void (*)(UINT id, const char *name);
void SetMenuCommandSpyForTests(MenuCommandSpy spy);
