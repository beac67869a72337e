// The play-resolution file SYS\System.PSI.
#include <cstdint>
#include <cstring>

#include "core/settings/config.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    DocFileHeader header;
    std::memset(&header, 0xAB, sizeof header);
    if (ParsePlayResolutionFile(data, size, &header)) {
        if (size != kPlayResolutionFileBytes || header.width < 1 || header.width > 1600 ||
            header.height < 1 || header.height > 1200)
            __builtin_trap(); // a file that could not be this program's was taken
        return 0;
    }
    // A refused file leaves the caller's record as it was.
    for (size_t i = 0; i < sizeof header; i++)
        if (reinterpret_cast<const uint8_t *>(&header)[i] != 0xAB)
            __builtin_trap();
    return 0;
}
