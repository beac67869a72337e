// The page range of a playback dump and its index, the dump's header, and the index's head
// and entries: the input's first 316 bytes are the dump's header, the rest is the index.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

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

// The header is taken exactly when it is whole and starts with the product text and its zero.
void CheckDumpHeader(const uint8_t *data, size_t bytes) {
    FILE *dump = StreamOf(data, bytes);
    DocFileHeader header;
    const int ours = ReadPlayDumpHeader(dump, &header);
    const bool expected = bytes == sizeof header && std::memcmp(data, "Orvane Tavirex", 15) == 0;
    if (ours != (expected ? 1 : 0) || (!ours && std::ftell(dump) != 0))
        __builtin_trap();
    std::fclose(dump);
}

// The index readers on the open index: counts a document can hold, entries only where the
// index holds them whole.
void CheckIndexReaders(FILE *index, uint64_t indexBytes) {
    FILE *saved = PlayIndexStream;
    PlayIndexStream = index;
    int count = -1, first = -1;
    DocPlaySettings settings;
    if (ReadPlayIndexHeader(&count, &first, &settings)) {
        if (count < 0 || count > int(kDocMaxPages) || first < 1 || first > int(kDocMaxPages) ||
            indexBytes < kPlayIndexHeaderBytes)
            __builtin_trap();
        for (int pageIndex :
             {first - 2, first - 1, first, first + count - 2, first + count - 1, first + count}) {
            uint32_t offset = 0xDEADBEEF;
            PageRecord page;
            std::vector<uint8_t> thumbnail(kThumbnailBytes);
            const long long k = static_cast<long long>(pageIndex) - first + 1;
            const uint64_t entryEnd = kPlayIndexHeaderBytes + uint64_t(k + 1) * kPlayIndexEntryBytes;
            if (ReadPlayIndexOffset(pageIndex, &offset) &&
                (k < 0 || k >= count ||
                 indexBytes < kPlayIndexHeaderBytes + uint64_t(k) * kPlayIndexEntryBytes + 4))
                __builtin_trap();
            if (ReadPlayIndexEntry(pageIndex, &offset, &page, thumbnail.data())) {
                if (k < 0 || k >= count || indexBytes < entryEnd || page.objectHead || page.thumbnail ||
                    page.animationPath || page.effects.in.sound.fileName)
                    __builtin_trap();
            }
        }
    }
    PlayIndexStream = saved;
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
    CheckDumpHeader(data, dumpBytes);
    CheckIndexReaders(index, size - dumpBytes);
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
