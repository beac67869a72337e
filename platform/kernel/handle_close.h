// Closing handles by kind: CloseHandle (system.cpp) hands each kind to its module.
#pragma once

#include <cstdint>

namespace plat {

bool CloseFileHandle(uint32_t h);    // file.cpp: HKind::File
bool CloseFindHandle(uint32_t h);    // path.cpp: HKind::FindFile
bool CloseSyncHandle(uint32_t h);    // thread.cpp: HKind::Thread, Event, Mutex
bool CloseProcessHandle(uint32_t h); // shell module: HKind::Process (a weak stand-in refuses)

} // namespace plat
