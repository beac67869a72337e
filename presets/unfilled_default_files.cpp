// Default catalogues and libraries as an earlier version of the program wrote them, before
// the real writers existed: the right size and header with every other byte zero. Such a
// file holds nothing a user stored, so start-up may replace it with a real one.
#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/shell/folders.h"
#include "platform/kernel/file.h"
#include "presets/page_templates.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"

namespace {

constexpr const char *kCatalogExtensions[] = {"EFG", "EFP", "EFI", "EFO", "EFT"};

// Whether count bytes from the stream's position are all zero (a short file is not).
bool ZerosFollow(FILE *stream, size_t count) {
    uint8_t chunk[65536];
    while (count > 0) {
        const size_t n = count < sizeof chunk ? count : sizeof chunk;
        if (std::fread(chunk, 1, n, stream) != n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (chunk[i])
                return false;
        count -= n;
    }
    return true;
}

bool HasSize(FILE *stream, size_t size) {
    if (std::fseek(stream, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(stream);
    return end >= 0 && static_cast<size_t>(end) == size && std::fseek(stream, 0, SEEK_SET) == 0;
}

// A catalogue: base number 0, then 100 slots whose found flags and thumbnails are all zero
// (the first slot's flag and thumbnail come first, so a real catalogue is told at once).
bool IsUnfilledCatalog(const char *path) {
    FILE *stream = FileOpen(path, "rb");
    if (!stream)
        return false;
    const bool unfilled = HasSize(stream, kEffectCatalogBytes) && ZerosFollow(stream, kEffectCatalogBytes);
    std::fclose(stream);
    return unfilled;
}

// A library of the kind with its header, whole, and every slot zero: records, thumbnails
// (a real empty library has the blank picture there), poster paths and placements. Slot 0
// comes first and slot 499 is read before the rest, so a file a user filled is told early;
// the whole body is looked at so that no stored slot in between is ever lost.
bool IsUnfilledLibrary(ShaderKind kind, const char *path) {
    if (!IsShaderLibraryFile(kind, path))
        return false;
    FILE *stream = FileOpen(path, "rb");
    if (!stream)
        return false;
    const size_t header = ShaderHeaderBytes(kind);
    const size_t slot = ShaderKindOf(kind).slotBytes;
    const size_t lastSlot = header + 499 * slot;
    bool unfilled = HasSize(stream, ShaderFileBytes(kind)) &&
                       std::fseek(stream, long(header), SEEK_SET) == 0 && ZerosFollow(stream, slot) &&
                       std::fseek(stream, long(lastSlot), SEEK_SET) == 0 && ZerosFollow(stream, slot) &&
                       std::fseek(stream, long(header + slot), SEEK_SET) == 0 &&
                       ZerosFollow(stream, 498 * slot);
    std::fclose(stream);
    return unfilled;
}

// A page-template library with its header and count, whole, and every slot zero: no page-file
// path and a black thumbnail where a real empty library has the blank picture.
bool IsUnfilledPageTemplateLibrary(const char *path) {
    if (!IsPageShaderLibraryFile(path))
        return false;
    FILE *stream = FileOpen(path, "rb");
    if (!stream)
        return false;
    const bool unfilled = std::fseek(stream, long(kPageShaderHeadBytes), SEEK_SET) == 0 &&
                          ZerosFollow(stream, kPageShaderFileBytes - kPageShaderHeadBytes);
    std::fclose(stream);
    return unfilled;
}

} // namespace

int IsUnfilledDefaultDataFile(const char *path) {
    if (!path || !path[0])
        return 0;
    char extension[kPathBufferSize] = {};
    GetFileExtension(path, extension, sizeof extension);
    for (const char *catalog : kCatalogExtensions)
        if (strcasecmp(extension, catalog) == 0)
            return IsUnfilledCatalog(path) ? 1 : 0;
    if (strcasecmp(extension, "SHP") == 0)
        return IsUnfilledPageTemplateLibrary(path) ? 1 : 0;
    for (int k = 0; k < kShaderKindCount; ++k) {
        const ShaderKind kind = static_cast<ShaderKind>(k);
        if (strcasecmp(extension, ShaderKindOf(kind).extension) == 0)
            return IsUnfilledLibrary(kind, path) ? 1 : 0;
    }
    return 0;
}
