// Effect mask files (.EFT) and the lookup of mask pictures by number.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/settings/config.h"
#include "core/document/doc_file.h"
#include "core/document/doc_file_format.h"
#include "core/shell/folders.h"
#include "core/files/image_file.h"
#include "core/shell/main_window.h"
#include "effects/effects.h"
#include "platform/kernel/file.h"

// Converts pictures to and from scrambled mask files and finds and loads a mask picture by its
// number. A load first turns the number into a path and a kind: a plain picture goes straight to
// the image loader, while a mask file is unpacked to a temporary picture that the same loader
// reads. Packing and unpacking share one block copier and differ only in the byte operation they
// hand it. No state is kept between calls.
const char kEffectMaskHeader[] = "KELMORA Effect Mask V1.0\r\n";
// The array also holds a terminating zero, which is not part of the file header: 24 visible
// characters plus CR and LF make 26.
static_assert(sizeof(kEffectMaskHeader) - 1 == kEffectMaskHeaderSize);

namespace {

constexpr size_t kBlockSize = 1024;

// The scramble table, built afresh by each pack and unpack.
void BuildEffectMaskScrambleTable(uint8_t table[16]) {
    static constexpr uint8_t kValues[16] = {0x5B, 0x13, 0xC7, 0x2E, 0x91, 0x6A, 0xF4, 0x08,
                                            0x3D, 0xB2, 0x77, 0xE9, 0x40, 0x1C, 0xA5, 0xD6};
    std::memcpy(table, kValues, sizeof kValues);
}

// Copies source to target block by block through change.
template <class Change> void CopyBlocks(FILE *source, FILE *target, Change change) {
    uint8_t table[16];
    BuildEffectMaskScrambleTable(table);
    uint8_t block[kBlockSize];
    for (;;) {
        const size_t got = std::fread(block, 1, sizeof block, source);
        if (got == 0)
            break;
        // The table index restarts with each block, yet stays in step with the file position
        // because 1024 is a multiple of 16. Changing the block size to a non-multiple would make
        // existing mask files unreadable.
        for (size_t i = 0; i < got; ++i)
            block[i] = change(block[i], table[i % 16]);
        if (std::fwrite(block, 1, got, target) != got)
            break;
    }
}

// Builds a path into a buffer of kPathBufferSize; false when it would not fit.
bool FormatPath(char *path, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf returns the length the full text needs, without the terminator, so a result equal
    // to the buffer size already means truncation.
    const int n = std::vsnprintf(path, kPathBufferSize, format, arguments);
    va_end(arguments);
    return n >= 0 && static_cast<size_t>(n) < kPathBufferSize;
}

int LoadPlainPicture(char *path, ImageRecord *image) {
    ResetImageRecord(image);
    return LoadImageFile(EditCanvasWindow, path, image, ImageLookupPicture);
}

// Unpacks the mask file into a new file of the temporary folder, loads it and removes it.
int LoadMaskFile(const char *maskPath, ImageRecord *image) {
    char folder[MAX_PATH] = "";
    char temporary[MAX_PATH] = "";
    const DWORD length = GetTempPathA(sizeof folder, folder);
    // A length at or above the buffer size is the size needed, not a path. Passing 0 makes
    // GetTempFileNameA pick a unique name and create the file, so it must be deleted later even
    // when loading fails.
    if (length == 0 || length >= sizeof folder || GetTempFileNameA(folder, "EFT", 0, temporary) == 0)
        return 0;
    UnpackEffectMaskFile(maskPath, temporary);
    char path[kPathBufferSize] = "";
    int loaded = 0;
    if (std::strlen(temporary) < sizeof path) {
        std::strcpy(path, temporary);
        loaded = LoadPlainPicture(path, image);
    }
    DeleteFileA(temporary);
    return loaded ? 1 : 0;
}

} // namespace

int UnpackEffectMaskFile(const char *maskPath, const char *picturePath) {
    if (!maskPath || !picturePath)
        return 0;
    FILE *mask = FileOpen(maskPath, "rb");
    if (!mask)
        return 0;
    // Opened only after the mask, because "wb" empties an existing file; a missing mask thus
    // leaves the target untouched.
    FILE *picture = FileOpen(picturePath, "wb");
    if (!picture) {
        std::fclose(mask);
        return 0;
    }
    uint8_t header[kEffectMaskHeaderSize];
    const size_t skipped = std::fread(header, 1, sizeof header, mask);
    if (skipped == sizeof header)
        CopyBlocks(mask, picture, [](uint8_t b, uint8_t t) { return static_cast<uint8_t>(~(b - t)); });
    std::fclose(mask);
    std::fclose(picture);
    return 1;
}

int PackEffectMaskFile(const char *picturePath, const char *maskPath) {
    if (!picturePath || !maskPath)
        return 0;
    FILE *picture = FileOpen(picturePath, "rb");
    if (!picture)
        return 0;
    FILE *mask = FileOpen(maskPath, "wb");
    if (!mask) {
        std::fclose(picture);
        return 0;
    }
    // The header is written unscrambled. Each byte is then inverted before the table value is
    // added modulo 256; unpacking subtracts first, then inverts. With table value 0x5B, 0x41
    // becomes 0xBE, then 0x19; back, 0x19 - 0x5B gives 0xBE, inverted 0x41.
    if (std::fwrite(kEffectMaskHeader, 1, kEffectMaskHeaderSize, mask) == kEffectMaskHeaderSize)
        CopyBlocks(picture, mask,
                   [](uint8_t b, uint8_t t) { return static_cast<uint8_t>(static_cast<uint8_t>(~b) + t); });
    std::fclose(picture);
    std::fclose(mask);
    return 1;
}

int EffectMaskPicturePath(int number, char *path) {
    if (!path)
        return 0;
    path[0] = 0;
    if (number >= 20000) {
        const char *folder = PackageMode ? PackageGraphEftFolder : DocumentSettings.backgroundFolder;
        // Number 20007 gives USER0007.JPG.
        return FormatPath(path, "%s\\USER%04d.JPG", folder, number - 20000) && FileReadable(path) ? 1 : 0;
    }
    const bool maskFile = PackageMode
                              ? FormatPath(path, "%s\\SYS%05d.EFT", PackageGraphEftFolder, number)
                              : FormatPath(path, "%s%sSYS%05d.EFT", GetSysFolder(), "\\GRAPHEFT\\", number);
    // The mask file wins when both it and a JPG of the same number are readable.
    if (maskFile && FileReadable(path))
        return 2;
    const bool picture = PackageMode
                             ? FormatPath(path, "%s\\SYS%05d.JPG", PackageGraphEftFolder, number)
                             : FormatPath(path, "%s%sSYS%05d.JPG", GetSysFolder(), "\\GRAPHEFT\\", number);
    // On 0 the buffer may still hold the last path tried, so callers must go by the result.
    return picture && FileReadable(path) ? 1 : 0;
}

int LoadEffectMaskPicture(int number, ImageRecord *image) {
    if (!image)
        return 0;
    char path[kPathBufferSize] = "";
    // With no readable file, image keeps its contents, since only LoadPlainPicture resets it.
    switch (EffectMaskPicturePath(number, path)) {
    case 1:
        return LoadPlainPicture(path, image);
    case 2:
        return LoadMaskFile(path, image);
    default:
        return 0;
    }
}
