// Shared by the picture file entries: the input read as a picture file, through the
// information call and the loader at both depths; small pictures are written back in
// the same format and must read again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "platform/imaging/imaging.h"

inline void FuzzPictureFile(const uint8_t *data, size_t size, int format, int saveBits) {
    const char *path = FuzzInputFile(data, size);
    KitFileInfo info{};
    const int infoStatus = L_FileInfo(path, &info, 0);
    for (int bits : {24, 32}) {
        KitBitmap bitmap{};
        if (L_LoadFile(path, &bitmap, bits, KIT_ORDER_BGR, 3, nullptr, nullptr) != KIT_SUCCESS) {
            if (bitmap.flags || bitmap.pixels)
                __builtin_trap(); // a refused file left a bitmap behind
            continue;
        }
        if (bitmap.bitsPerPixel != bits || bitmap.width <= 0 || bitmap.height <= 0 ||
            bitmap.width > kKitMaxSide || bitmap.height > kKitMaxSide || bitmap.bytesPerLine % 4)
            __builtin_trap();
        // The loader never takes a picture whose information was refused for its size.
        if (infoStatus == KIT_ERR_TOO_LARGE)
            __builtin_trap();
        if (bitmap.width * bitmap.height <= 4096) {
            static FuzzTempFile written;
            if (L_SaveBitmap(written.path.c_str(), &bitmap, format, saveBits, 2) != KIT_SUCCESS)
                __builtin_trap(); // what was read must be writable
            KitBitmap again{};
            if (L_LoadFile(written.path.c_str(), &again, bits, KIT_ORDER_BGR, 3, nullptr, nullptr) !=
                KIT_SUCCESS)
                __builtin_trap(); // and what was written must read
            L_FreeBitmap(&again);
        }
        L_FreeBitmap(&bitmap);
    }
}
