// A page's play-sequence list read from a playback file.
#include <cstdint>
#include <cstdio>

#include "core/document/sol_list.h"
#include "fuzz/fuzz_input.h"
#include "platform/kernel/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *f = FileOpen(FuzzInputFile(data, size), "rb");
    if (!f)
        __builtin_trap();
    // From the start of the file, then from the middle of one.
    for (long at : {0L, 1L}) {
        std::fseek(f, at, SEEK_SET);
        if (HGLOBAL head = ReadSolList(f)) {
            FreeSolNodes(head);
            continue;
        }
        // An empty list is read past; a refused one leaves the stream where it was.
        const bool empty =
            size >= size_t(at) + 4 && !data[at] && !data[at + 1] && !data[at + 2] && !data[at + 3];
        const long now = std::ftell(f);
        if (now != at && !(empty && now == at + 4))
            __builtin_trap();
    }
    std::fclose(f);
    return 0;
}
