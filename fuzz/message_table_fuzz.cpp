// Fixed-line text tables (SYSMSG.TXT and the like) read from a file, then their entries
// used as formats.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/shell/message_table.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *path = FuzzInputFile(data, size);

    // A short table on the heap, so a slot written past its end is caught.
    std::vector<char> small(4 * kTextLineSlotSize);
    LoadTextLineTableFile(path, small.data(), 4);

    std::memset(MessageTable, 0, sizeof(MessageTable));
    LoadTextLineTableFile(path, &MessageTable[0][0], kMessageTableEntries);
    const int values[4] = {-7, 0, 123456, 0x7fffffff};
    char out[300];
    char tiny[5];
    for (int entry = 0; entry < 8; entry++) {
        FormatMessageEntryInts(entry, values, 4, out, sizeof(out));
        FormatMessageEntryInts(entry, values, 1, tiny, sizeof(tiny));
        FormatMessageEntryText(entry, "PAGE.EDT", out, sizeof(out));
        FormatMessageEntryText(entry, "PAGE.EDT", tiny, sizeof(tiny));
    }
    return 0;
}
