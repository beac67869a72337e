// The page range of a playback dump and its index: the input's first 316 bytes are the
// dump's header, the rest is the index.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/document/doc_file_format.h"
#include "fuzz/fuzz_input.h"
#include "playout/playout.h"

namespace {

FILE *StreamOf(const uint8_t *data, size_t size) {
    FILE *f = std::tmpfile();
    if (!f || (size && std::fwrite(data, 1, size, f) != size))
        __builtin_trap();
    std::rewind(f);
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const size_t dumpBytes = size < sizeof(DocFileHeader) ? size : sizeof(DocFileHeader);
    FILE *dump = StreamOf(data, dumpBytes);
    FILE *index = StreamOf(data + dumpBytes, size - dumpBytes);
    DocFileHeader header;
    std::memset(&header, 0xAB, sizeof header);
    int count = -7, first = -7;
    const int taken = ReadPlayDumpPageRangeFrom(dump, index, &header, &count, &first);
    std::fclose(dump);
    std::fclose(index);
    if (taken) {
        // Only a playable header and an index that holds every page it counts are taken.
        const uint64_t indexBytes = size - dumpBytes;
        if (count < 1 || count > int(kDocMaxPages) || first < 1 || first > int(kDocMaxPages) ||
            indexBytes < 3420 + uint64_t(count) * 33028 || std::memcmp(header.product, data, 13) != 0 ||
            (header.flags != 1 && header.flags != 17))
            __builtin_trap();
        return 0;
    }
    // A refused pair leaves the caller's values as they were.
    for (size_t i = 0; i < sizeof header; i++)
        if (reinterpret_cast<const uint8_t *>(&header)[i] != 0xAB)
            __builtin_trap();
    if (count != -7 || first != -7)
        __builtin_trap();
    return 0;
}
