// The recent-file list SYS\RCNT.LST.
#include <cstdint>
#include <cstring>

#include "core/settings/config.h"
#include "fuzz/fuzz_input.h"

// Feeds raw bytes to the list parser and traps when an accepted list holds a path with no closing
// zero inside its record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    char paths[kRecentFileCount][kRecentFileRecordBytes];
    if (!ParseRecentFilesList(data, size, paths))
        return 0;
    for (const char *path : paths)
        if (!std::memchr(path, 0, kRecentFileRecordBytes))
            __builtin_trap();
    return 0;
}
