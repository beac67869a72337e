/*
 * Reads a file into memory under a size limit, and writes one by way of a neighbour with .NEW
 * appended that is renamed over the target once writing, flushing and closing have all succeeded.
 */
#include "core/files/whole_file.h"

#include <cstdio>
#include <string>

#include "platform/kernel/file.h"

WholeFileResult ReadWholeFile(const char *path, size_t maxBytes, std::vector<uint8_t> *bytes) {
    bytes->clear();
    FILE *f = FileOpen(path, "rb");
    if (!f)
        return PathExists(path) ? WholeFileUnreadable : WholeFileMissing;
    // One byte more than allowed tells a file that is too long.
    std::vector<uint8_t> buffer(maxBytes + 1);
    size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return WholeFileUnreadable;
    if (got > maxBytes)
        return WholeFileTooLarge;
    buffer.resize(got);
    bytes->swap(buffer);
    return WholeFileRead;
}

int WriteWholeFile(const char *path, const uint8_t *bytes, size_t size) {
    const std::string fresh = std::string(path) + ".NEW";
    FILE *f = FileOpen(fresh.c_str(), "wb");
    if (!f)
        return 0;
    // Size 0 skips fwrite, so an empty file can be written with no data.
    bool ok = size == 0 || std::fwrite(bytes, 1, size, f) == size;
    // The call stands before "&& ok", here and below, so the file is closed even after a failed
    // write.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || !MoveFileExA(fresh.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(fresh.c_str());
        return 0;
    }
    return 1;
}

int PathExists(const char *path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}
