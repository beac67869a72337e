// The program's own BMP resources read from a file into a device bitmap.
#include <cstdint>

#include "core/shell/resource_bitmaps.h"
#include "fuzz/fuzz_input.h"
#include "platform/gdi/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartLayerOnce();
    HBITMAP bitmap = LoadBitmapFile(FuzzInputFile(data, size));
    if (!bitmap)
        return 0;
    DeleteObject(bitmap);
    // A file whose headers run into its pixels (or past its end) is not a BMP file.
    const uint64_t offset =
        uint64_t(data[10]) | uint64_t(data[11]) << 8 | uint64_t(data[12]) << 16 | uint64_t(data[13]) << 24;
    const uint64_t infoSize =
        uint64_t(data[14]) | uint64_t(data[15]) << 8 | uint64_t(data[16]) << 16 | uint64_t(data[17]) << 24;
    if (size < 54 || 14 + infoSize > offset || offset > size)
        __builtin_trap();
    return 0;
}
