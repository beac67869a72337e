// Play list files (.EDL) read line by line for preparation: every entry has a path that fits
// its field, and reading ends.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "platform/kernel/file.h"
#include "playout/playout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartLayerOnce(); // the paths a line names are looked up through the layer
    FILE *f = FileOpen(FuzzInputFile(data, size), "rb");
    if (!f)
        __builtin_trap();
    PlayListLine line;
    int r;
    size_t lines = 0;
    while ((r = ReadPlayListLine(f, &line)) == 1) {
        const size_t length = strnlen(line.path, sizeof line.path);
        if (length == 0 || length >= sizeof line.path || std::strchr(line.path, '\n'))
            __builtin_trap();
        if (++lines > size)
            __builtin_trap(); // every entry takes at least one byte of the list
    }
    if (r != 0 && r != -1)
        __builtin_trap();
    std::fclose(f);
    return 0;
}
