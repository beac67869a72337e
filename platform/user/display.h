// Display modes of the virtual screen.
//
// The modes offered are TAVIREX_DISPLAY_MODES, or 640x480, 720x480, 800x600, 1024x768,
// 1152x864, 1280x1024, 1400x1050 and 1600x1200 at 24 and 32 bits; all at 60 Hz. The
// display starts in TAVIREX_DISPLAY_MODE, which need not be one of them.
#pragma once

#include <vector>

#include "platform/types.h"

// deviceName is ignored (one display). index: ENUM_CURRENT_SETTINGS or
// ENUM_REGISTRY_SETTINGS for the current mode, 0.. for the offered modes; FALSE past
// the last one. Fills dmSize, dmFields (depth, width, height, frequency), those four
// values and dmDisplayFlags 0; the rest of the structure is zeroed.
BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD index, DEVMODEA *mode);
// NULL returns to the start mode. Otherwise the fields named in dmFields (the others
// keep their current values) must give an offered mode (a frequency of 0 or 1 means
// the default); CDS_TEST only checks. A change resizes the virtual screen.
// CDS_UPDATEREGISTRY is accepted but nothing is stored.
LONG ChangeDisplaySettingsA(DEVMODEA *mode, DWORD flags);

int DisplayCurrentWidth();
int DisplayCurrentHeight();

// Full screen: the OS window covers its monitor, the virtual screen scaled into it with its
// proportions kept; off puts the window back to the virtual screen's size. Headless only
// the state is kept.
void DisplaySetFullScreen(BOOL on);
BOOL DisplayFullScreen();

// Test hooks: a log of the mode changes made (not the CDS_TEST checks) and of the full
// screen switches, kept while recording is on.
struct DisplayLogEntry {
    bool fullScreenSwitch = false;      // else a mode change
    int width = 0, height = 0, bpp = 0; // the mode after a change
    bool fullScreen = false;            // the state after a switch
};
void DisplayRecordLog(bool on); // on: starts a fresh log
std::vector<DisplayLogEntry> DisplayTakeLog();

// Test hook: forgets any change and starts again from the start mode in Settings(),
// resizing the virtual screen to it.
void DisplayResetForTests();
