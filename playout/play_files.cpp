// The heads of the playback dump (.DMP) and its index (.DMI): the dump's 316-byte header, and
// the index's banner line, page count, first page and play settings before its entries.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/document/doc_file_format.h"
#include "core/files/file_commands.h"
#include "core/shell/folders.h"
#include "platform/kernel/file.h"
#include "playout/playout.h"

namespace {

constexpr long kIndexBannerBytes = 256;
constexpr uint64_t kIndexHeaderBytes = 3420; // banner, count, first page, play settings
constexpr uint64_t kIndexEntryBytes = 33028; // dump offset, page record, thumbnail

int g_indexHeaderReads = 0;

// The page count and the first page after the banner.
bool ReadIndexCounts(FILE *index, uint32_t *count, uint32_t *first) {
    uint32_t head[2];
    if (!index || std::fseek(index, kIndexBannerBytes, SEEK_SET) != 0 ||
        std::fread(head, 1, sizeof head, index) != sizeof head)
        return false;
    *count = head[0];
    *first = head[1];
    return true;
}

// Bytes in the stream; -1 when it cannot tell.
long long StreamSize(FILE *stream) {
    if (std::fseek(stream, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(stream);
    return size < 0 ? -1 : size;
}

struct ClosingFile {
    FILE *file;
    ~ClosingFile() {
        if (file)
            std::fclose(file);
    }
};

} // namespace

int ReadPlayDumpHeader(FILE *dump, DocFileHeader *header) {
    if (!dump || !header)
        return 0;
    DocFileHeader read{};
    if (std::fread(&read, 1, sizeof read, dump) != sizeof read ||
        std::memcmp(read.product, kDocProductText, kDocProductCompareBytes) != 0) {
        std::fseek(dump, 0, SEEK_SET);
        return 0;
    }
    *header = read;
    return read.width;
}

int ReadPlayIndexHeader(int *pageCount, int *firstPage, DocPlaySettings *target) {
    g_indexHeaderReads++;
    uint32_t count = 0, first = 0;
    if (!ReadIndexCounts(PlayIndexStream, &count, &first) || count > 0x7fffffffu || first > 0x7fffffffu)
        return 0;
    DocPlaySettings settings = *target;
    if (!ReadDocPlaySettingsStream(PlayIndexStream, &settings))
        return 0;
    *target = settings;
    *pageCount = static_cast<int>(count);
    *firstPage = static_cast<int>(first);
    return 1;
}

int ReadPlayDumpPageRangeFrom(FILE *dump, FILE *index, DocFileHeader *header, int *pageCount,
                              int *firstPage) {
    DocFileHeader read{};
    if (!dump || !index || !header || !pageCount || !firstPage || !ReadPlayDumpHeader(dump, &read) ||
        !AcceptPlayDumpHeader(&read))
        return 0;
    uint32_t count = 0, first = 0;
    if (!ReadIndexCounts(index, &count, &first))
        return 0;
    // Pages 1.., at least one and no more than a document holds, each with its whole entry:
    // the range check clamps to what play could show.
    if (count < 1 || count > kDocMaxPages || first < 1 || first > kDocMaxPages)
        return 0;
    const long long size = StreamSize(index);
    if (size < 0 || static_cast<uint64_t>(size) < kIndexHeaderBytes + count * kIndexEntryBytes)
        return 0;
    *header = read;
    *pageCount = static_cast<int>(count);
    *firstPage = static_cast<int>(first);
    return 1;
}

int ReadPlayDumpPageRange(int *pageCount, int *firstPage) {
    char dumpPath[256];
    if (MultiFileMode && PlayListPath[0])
        PlayListEntryDumpPath(dumpPath);
    else
        std::snprintf(dumpPath, sizeof dumpPath, "%s", PlayDumpPath);
    char indexPath[256];
    std::snprintf(indexPath, sizeof indexPath, "%s", dumpPath);
    if (!dumpPath[0] || !ReplaceFileExtension(indexPath, "DMI", sizeof indexPath))
        return 0;
    ClosingFile dump{FileOpen(dumpPath, "rb")};
    ClosingFile index{dump.file ? FileOpen(indexPath, "rb") : nullptr};
    return ReadPlayDumpPageRangeFrom(dump.file, index.file, &PlayResolutionSettings, pageCount, firstPage);
}

int PlayIndexHeaderReadsForTests() {
    return g_indexHeaderReads;
}
