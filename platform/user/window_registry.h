// Top-level windows of the user's other running copies, so FindWindowA sees them as it
// does on the original platform. Each running copy keeps the class names and titles of
// its top-level windows in one file of the user's runtime folder; a file whose process is
// gone, or whose process id now belongs to another process, is ignored and removed, so a
// copy that crashed never blocks the next start.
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
// A top-level window of another live copy with the class name and title (null: any),
// compared without case; 0 when there is none. The handle only tells that such a window
// exists: the other calls refuse it.
HWND FindForeignTopLevelWindow(const char *className, const char *windowName);
// When a process started (clock ticks since boot, /proc/<pid>/stat); 0 when unknown.
unsigned long long ProcessStartStamp(int pid);

} // namespace plat
