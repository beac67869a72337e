// The heads of the playback dump (.DMP) and its index (.DMI): the dump's 316-byte header, the
// index's banner line, page count, first page and play settings, its entries; and the lines
// of play lists.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/files/file_commands.h"
#include "core/shell/folders.h"
#include "platform/kernel/file.h"
#include "playout/playout.h"

// The dump and index being played, which of the two dumps they are, and the page range.
FILE *PlayDumpStream = nullptr;
FILE *PlayIndexStream = nullptr;
int PlayFromListFlag = 0;
int AnimationPlayFlag = 0;
int PlayRangeFrom = 1;
int PlayRangeTo = 1;

namespace {

int g_indexHeaderReads = 0;

// The page count and the first page after the banner.
bool ReadIndexCounts(FILE *index, uint32_t *count, uint32_t *first) {
    uint32_t head[2];
    if (!index || std::fseek(index, kPlayIndexBannerBytes, SEEK_SET) != 0 ||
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

// The head of an index: counts a document can hold and the play settings whole. An index is
// never in the 1.0 layout, whatever document was read last.
bool ReadIndexHead(FILE *index, uint32_t *count, uint32_t *first, DocPlaySettings *settings) {
    if (!ReadIndexCounts(index, count, first) || *count > kDocMaxPages || *first < 1 || *first > kDocMaxPages)
        return false;
    return std::fread(settings, 1, sizeof *settings, index) == sizeof *settings;
}

// Positions the open index at the entry of a 0-based page index; its page count and first
// page from the head.
bool SeekIndexEntry(int pageIndex, uint32_t *offset) {
    FILE *index = PlayIndexStream;
    uint32_t count = 0, first = 0;
    DocPlaySettings settings;
    if (!ReadIndexHead(index, &count, &first, &settings))
        return false;
    const long long k = static_cast<long long>(pageIndex) - first + 1;
    if (k < 0 || k >= count)
        return false;
    const long long at =
        static_cast<long long>(kPlayIndexHeaderBytes) + k * static_cast<long long>(kPlayIndexEntryBytes);
    return std::fseek(index, static_cast<long>(at), SEEK_SET) == 0 &&
           std::fread(offset, 1, sizeof *offset, index) == sizeof *offset;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A blank-separated page number ([+-]digits), as far as an int goes.
bool ParsePageNumber(const char *begin, const char *end, int32_t *value) {
    const char *p = begin;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == end)
        return false;
    long long v = 0;
    for (; p < end; p++) {
        if (*p < '0' || *p > '9')
            return false;
        if (v < 0x80000000LL)
            v = v * 10 + (*p - '0');
    }
    if (negative)
        v = -v;
    *value = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    return true;
}

// The start of the blank-separated word that ends at end (after any blanks), and the end of
// the text before it.
const char *LastWord(const char *begin, const char *end, const char **before) {
    const char *p = end;
    while (p > begin && !IsBlank(p[-1]))
        p--;
    const char *b = p;
    while (b > begin && IsBlank(b[-1]))
        b--;
    *before = b;
    return p;
}

} // namespace

int WritePlayDumpHeader(FILE *dump, int flags, int major, int minor, uint32_t pageCount) {
    if (!dump)
        return 0;
    DocFileHeader h;
    std::memset(&h, 0, sizeof h);
    std::memcpy(h.product, kDocProductText, sizeof h.product);
    h.flags = static_cast<uint16_t>(flags);
    h.versionMajor = static_cast<uint16_t>(major);
    h.versionMinor = static_cast<uint16_t>(minor);
    h.packageFlag = PackageMode ? 1 : 0;
    h.pageCount = pageCount;
    h.colorDepth = 32;
    const DocFileHeader &play = PlayResolutionSettings;
    h.playScreenWidth = play.playScreenWidth;
    h.playWindowX = play.playWindowX;
    h.playWindowY = play.playWindowY;
    h.width = play.width;
    h.height = play.height;
    h.playBackgroundWindow = play.playBackgroundWindow;
    return std::fwrite(&h, 1, sizeof h, dump) == sizeof h ? 1 : 0;
}

int ReadPlayDumpHeader(FILE *dump, DocFileHeader *header) {
    if (!dump || !header)
        return 0;
    DocFileHeader read{};
    // The whole product text with its terminating zero: a header of another product that
    // shares the first characters is not a dump of ours.
    if (std::fread(&read, 1, sizeof read, dump) != sizeof read ||
        std::memcmp(read.product, kDocProductText, std::strlen(kDocProductText) + 1) != 0) {
        clearerr(dump);
        std::fseek(dump, 0, SEEK_SET);
        return 0;
    }
    *header = read;
    return 1;
}

int ReadPlayIndexHeader(int *pageCount, int *firstPage, DocPlaySettings *target) {
    g_indexHeaderReads++;
    uint32_t count = 0, first = 0;
    DocPlaySettings settings;
    if (!pageCount || !firstPage || !target || !ReadIndexHead(PlayIndexStream, &count, &first, &settings))
        return 0;
    *target = settings;
    *pageCount = static_cast<int>(count);
    *firstPage = static_cast<int>(first);
    return 1;
}

int ReadPlayIndexFile(const char *path, int *pageCount, int *firstPage) {
    if (!path || !path[0] || !pageCount || !firstPage)
        return 0;
    ClosingFile index{FileOpen(path, "rb")};
    uint32_t count = 0, first = 0;
    DocPlaySettings settings;
    if (!index.file || !ReadIndexHead(index.file, &count, &first, &settings))
        return 0;
    *pageCount = static_cast<int>(count);
    *firstPage = static_cast<int>(first);
    return 1;
}

int ReadPlayIndexOffset(int pageIndex, uint32_t *offset) {
    uint32_t read = 0;
    if (!offset || !SeekIndexEntry(pageIndex, &read))
        return 0;
    *offset = read;
    return 1;
}

int ReadPlayIndexEntry(int pageIndex, uint32_t *offset, PageRecord *page, uint8_t *thumbnail) {
    uint32_t read = 0;
    if (!offset || !SeekIndexEntry(pageIndex, &read))
        return 0;
    PageRecord record;
    std::vector<uint8_t> pixels(kThumbnailBytes);
    if (std::fread(&record, 1, sizeof record, PlayIndexStream) != sizeof record ||
        std::fread(pixels.data(), 1, pixels.size(), PlayIndexStream) != pixels.size())
        return 0;
    // The copy is plain data: none of its handles are blocks of this run.
    record.objectHead = record.animationPath = record.thumbnail = 0;
    record.backgroundSound.fileName = record.backgroundSound.reader = record.backgroundSound.buffer = 0;
    for (SoundRecord *sound :
         {&record.effects.in.sound, &record.effects.active.sound, &record.effects.out.sound})
        sound->fileName = sound->reader = sound->buffer = 0;
    *offset = read;
    if (page)
        *page = record;
    if (thumbnail)
        std::memcpy(thumbnail, pixels.data(), pixels.size());
    return 1;
}

int ParsePlayListLine(const char *text, PlayListLine *line) {
    if (!text || !line)
        return -1;
    const char *begin = text;
    const char *end = text + std::strlen(text);
    while (begin < end && IsBlank(*begin))
        begin++;
    while (end > begin && IsBlank(end[-1]))
        end--;
    if (begin == end)
        return 0;
    PlayListLine out{};
    std::string whole(begin, end);
    const char *pathEnd = end;
    // A file of that name is the path, blanks and numbers and all; otherwise up to two numbers
    // at the end are the pages, as long as a path remains before them.
    if (!FileReadable(whole.c_str())) {
        int32_t numbers[2];
        int found = 0;
        const char *cut = end;
        while (found < 2) {
            const char *before = nullptr;
            const char *word = LastWord(begin, cut, &before);
            int32_t value = 0;
            if (before == begin || !ParsePageNumber(word, cut, &value))
                break;
            numbers[found++] = value;
            cut = before;
        }
        if (found == 2) {
            out.firstPage = numbers[1];
            out.lastPage = numbers[0];
        } else if (found == 1) {
            out.firstPage = numbers[0];
        }
        pathEnd = cut;
    }
    const size_t length = static_cast<size_t>(pathEnd - begin);
    if (length >= sizeof out.path)
        return -1;
    std::memcpy(out.path, begin, length);
    *line = out;
    return 1;
}

int ReadPlayListLine(FILE *list, PlayListLine *line) {
    if (!list || !line)
        return -1;
    std::string text;
    bool tooLong = false, zero = false;
    int c;
    while ((c = std::fgetc(list)) != EOF && c != '\n') {
        if (c == 0)
            zero = true;
        if (text.size() < kPlayListLineMaxBytes + 1)
            text.push_back(static_cast<char>(c));
        else
            tooLong = true; // the rest of the line is skipped
    }
    if (c == EOF && text.empty())
        return 0;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    if (zero || tooLong || text.size() > kPlayListLineMaxBytes)
        return -1;
    return ParsePlayListLine(text.c_str(), line);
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
    if (size < 0 || static_cast<uint64_t>(size) < kPlayIndexHeaderBytes + count * kPlayIndexEntryBytes)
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
