// A picture another program left on the clipboard: the packed DIB read into a kit bitmap.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartLayerOnce();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!block)
        return 0;
    if (size)
        std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    if (!OpenClipboard(0)) {
        GlobalFree(block);
        return 0;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_DIB, block))
        GlobalFree(block);
    CloseClipboard();
    KitBitmap bitmap{};
    if (L_CopyFromClipboard(0, &bitmap) == KIT_SUCCESS) {
        // What was read is a whole picture: its last row can be touched.
        if (bitmap.width < 1 || bitmap.height < 1 || bitmap.bitsPerPixel != 24)
            std::abort();
        auto *bits = static_cast<volatile uint8_t *>(GlobalLock(bitmap.pixels));
        volatile uint8_t &last =
            bits[size_t(bitmap.height - 1) * size_t(bitmap.bytesPerLine) + size_t(bitmap.width) * 3 - 1];
        last = uint8_t(last + 1);
        GlobalUnlock(bitmap.pixels);
        L_FreeBitmap(&bitmap);
    }
    if (OpenClipboard(0)) {
        EmptyClipboard();
        CloseClipboard();
    }
    return 0;
}
