// A scanned page (the scanner's frame parameters and bytes) into a kit picture. The input is
// a count byte (1 or 3 frames), then for each frame its kind, depth, pixels per line, bytes
// per line and lines (16-bit values, lines 0xFFFF meaning not known), then the bytes, shared
// out evenly among the frames.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging/imaging.h"
#include "platform/imaging/twain_page.h"
#include "platform/kernel/memory.h"

using namespace plat::imaging;

namespace {

uint16_t U16(const uint8_t *p) {
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const int count = (data[0] & 1) ? 3 : 1;
    constexpr size_t kFrameHeader = 8;
    const size_t header = 1 + kFrameHeader * size_t(count);
    if (size < header)
        return 0;
    const size_t share = (size - header) / size_t(count);
    ScanFrame frames[3];
    for (int i = 0; i < count; i++) {
        const uint8_t *h = data + 1 + kFrameHeader * size_t(i);
        ScanFrame &f = frames[i];
        f.format = h[0];
        f.depth = h[1];
        f.pixelsPerLine = U16(h + 2);
        f.bytesPerLine = U16(h + 4);
        f.lines = U16(h + 6) == 0xFFFF ? -1 : int(U16(h + 6));
        f.lastFrame = i == count - 1;
        f.data = data + header + share * size_t(i);
        f.size = share;
    }
    KitBitmap bitmap{};
    const int status = ScanFramesToBitmap(frames, count, &bitmap);
    if (status != KIT_SUCCESS) {
        if (bitmap.pixels || bitmap.flags)
            __builtin_trap(); // a refused page left a picture behind
        return 0;
    }
    // What was made is a picture the kit can use: as large as it says, every byte readable.
    if (bitmap.bitsPerPixel != 24 || bitmap.width != frames[0].pixelsPerLine || bitmap.height <= 0 ||
        bitmap.bytesPerLine % 4 ||
        GlobalSize(bitmap.pixels) < size_t(bitmap.bytesPerLine) * size_t(bitmap.height))
        __builtin_trap();
    const auto *p = static_cast<const uint8_t *>(GlobalLock(bitmap.pixels));
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < size_t(bitmap.bytesPerLine) * size_t(bitmap.height); i++)
        sum = uint8_t(sum + p[i]);
    GlobalUnlock(bitmap.pixels);
    L_FreeBitmap(&bitmap);
    return 0;
}
