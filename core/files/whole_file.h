// Small files read and written whole: the configuration, the play-resolution file and the
// recent-file list. A write goes to a new file beside the old one and replaces it only
// once every byte is on disk, so a failed save never costs the previous file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum WholeFileResult : int {
    WholeFileMissing = 0,    // there is no such file
    WholeFileRead = 1,       // *bytes holds the whole file
    WholeFileTooLarge = 2,   // longer than maxBytes; nothing kept
    WholeFileUnreadable = 3, // there, but it cannot be opened or read
};

WholeFileResult ReadWholeFile(const char *path, size_t maxBytes, std::vector<uint8_t> *bytes);
// 1 when the file now holds exactly these bytes, else 0 (the old file is left as it was).
int WriteWholeFile(const char *path, const uint8_t *bytes, size_t size);
// 1 when path names an existing file or folder.
int PathExists(const char *path);
