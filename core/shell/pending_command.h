// What a command says while the subsystem behind it is not built yet. The stand-ins of the
// pending.cpp files that a user reaches through the menu, the toolbar or a key call this
// instead of doing nothing; each call goes with its stand-in when that part is built.
#pragma once

#include "platform/types.h"

constexpr int kCommandNotAvailableEntry = 248;

// One message box: "<name> is not available yet." (message-table entry 248) with the
// program's name (entry 8) as its caption. owner 0: the main window.
void ShowCommandNotAvailable(HWND owner, const char *commandName);
