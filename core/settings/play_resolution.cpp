// The play-resolution file SYS\System.PSI: a banner and a document header whose play words
// hold the play screen width, the play window's place and size and the background switch.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/document/page_store.h"
#include "core/files/whole_file.h"

namespace {

// Reads and writes the play-resolution file, a fixed-size image made of a 256-byte text banner
// followed by a raw DocFileHeader. Reading creates a default file when none is there, then passes
// the bytes to ParsePlayResolutionFile, which checks them before the caller's header is touched.
// Both writers go through WriteHeaderFile, so the layout is set in one place.
constexpr size_t kBannerBytes = 256;
// Stops the build if DocFileHeader changes size, since existing files would then no longer match
// the expected length.
static_assert(kBannerBytes + sizeof(DocFileHeader) == kPlayResolutionFileBytes);

std::string PlayResolutionPath() {
    char path[512];
    std::snprintf(path, sizeof path, "%s\\System.%s", GetSysFolder(), "PSI");
    return path;
}

// No play screen is larger than 1600 x 1200; a file asking for more (or for nothing) is
// not one this program wrote.
bool PlaySizeUsable(const DocFileHeader &header) {
    return header.width >= 1 && header.width <= 1600 && header.height >= 1 && header.height <= 1200;
}

int WriteHeaderFile(const char *path, const DocFileHeader *header) {
    // Zero-filled, so the banner bytes after the text are always 0 and the header starts at offset
    // 256 however long the text is.
    uint8_t image[kPlayResolutionFileBytes] = {};
    std::snprintf(reinterpret_cast<char *>(image), kBannerBytes, "KELMORA %s Play Resolution Info File",
                  "Orvane Tavirex");
    std::memcpy(image + kBannerBytes, header, sizeof(*header));
    return WriteWholeFile(path, image, sizeof image);
}

} // namespace

void SetDefaultPlayResolution(DocFileHeader *header) {
    std::memset(header, 0, sizeof(*header));
    header->playScreenWidth = 640;
    header->playWindowX = -1;
    header->playWindowY = -1;
    header->width = static_cast<uint16_t>(PageSize.cx);
    header->height = static_cast<uint16_t>(PageSize.cy);
    header->playBackgroundWindow = 1;
}

int WriteDefaultPlayResolutionInfo(const char *path) {
    DocFileHeader header;
    SetDefaultPlayResolution(&header);
    return WriteHeaderFile(path, &header);
}

int ReadPlayResolutionInfo(DocFileHeader *header) {
    const std::string path = PlayResolutionPath();
    std::vector<uint8_t> bytes;
    WholeFileResult found = ReadWholeFile(path.c_str(), kPlayResolutionFileBytes, &bytes);
    // Only a missing file is replaced by the default. Any other read failure returns 0 and leaves
    // the file alone.
    if (found == WholeFileMissing) {
        WriteDefaultPlayResolutionInfo(path.c_str());
        // The result of the write is not looked at, because this second read fails if the file was
        // not made.
        found = ReadWholeFile(path.c_str(), kPlayResolutionFileBytes, &bytes);
    }
    if (found != WholeFileRead)
        return 0;
    return ParsePlayResolutionFile(bytes.data(), bytes.size(), header);
}

int ParsePlayResolutionFile(const uint8_t *bytes, size_t size, DocFileHeader *header) {
    if (size != kPlayResolutionFileBytes)
        return 0;
    // Read into a local header, so a file with an unusable size leaves the caller's values
    // unchanged.
    DocFileHeader read;
    std::memcpy(&read, bytes + kBannerBytes, sizeof read);
    if (!PlaySizeUsable(read))
        return 0;
    *header = read;
    return 1;
}

// The size in header should lie within 1600 x 1200 and not be zero, as ParsePlayResolutionFile
// refuses anything else. If the first write fails, the default file is written and the header
// tried once more; the result is that of the second try.
int WritePlayResolutionInfo(const DocFileHeader *header) {
    const std::string path = PlayResolutionPath();
    if (WriteHeaderFile(path.c_str(), header))
        return 1;
    WriteDefaultPlayResolutionInfo(path.c_str());
    return WriteHeaderFile(path.c_str(), header);
}
