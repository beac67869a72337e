// Top-level windows of the user's other running copies, so FindWindowA sees them as it
// does on the original platform. Each running copy keeps the class names and titles of
// its top-level windows in one file of the user's runtime folder, with the display it
// runs on; only copies on the same display (or both headless) see each other. A file
// whose process is gone, or whose process id now belongs to another process, is ignored
// and removed, so a copy that crashed never blocks the next start.
#pragma once

#include <string>

#include "platform/types.h"

namespace plat {

// The runtime folder (made 0700 when missing); empty when none is usable.
std::string RuntimeFolder();
// Rewrites this process's list from the current top-level windows; does nothing when
// the list is unchanged. Under PlatMutex (window module).
void PublishTopLevelWindows();
// Removes this process's list (PlatShutdown).
void WithdrawTopLevelWindows();
// Removes this process's list file without the lock, for a process that must end while
// another thread holds it (a stop signal).
void RemoveOwnWindowList();
// A top-level window of another live copy with the class name and title (null: any),
// compared without case; 0 when there is none. The handle only tells that such a window
// exists: the other calls refuse it.
HWND FindForeignTopLevelWindow(const char *className, const char *windowName);
// When a process started (clock ticks since boot, /proc/<pid>/stat); 0 when unknown.
unsigned long long ProcessStartStamp(int pid);
// Where a copy runs, for the one-copy-per-display rule: "headless", else the X display
// without its screen number (":7" for ":7.0"), else the Wayland display.
std::string CopyScope(bool headless, const char *display, const char *waylandDisplay);
// This copy's scope (the headless setting, DISPLAY, WAYLAND_DISPLAY).
std::string OwnCopyScope();
// The process id and scope of the copy a window handle from FindWindowA belongs to;
// false for any other handle.
bool ForeignWindowCopy(HWND h, int &pid, std::string &scope);

} // namespace plat
