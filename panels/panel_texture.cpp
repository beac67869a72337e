// The panel texture: the menu background with every colour channel raised by 40.
#include <cstdint>
#include <vector>

#include "panels/panels.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"

namespace {

// Each of the three channel bytes gets 40 with saturation, all three at once; the top byte is
// kept.
inline uint32_t Lighten(uint32_t p) {
    const uint32_t x = p & 0x00FFFFFFu;
    const uint32_t sum = ((x & 0x007F7F7Fu) + 0x00282828u) ^ (x & 0x00808080u);
    const uint32_t carry = x & ~sum & 0x00808080u;
    return (p & 0xFF000000u) | sum | ((carry >> 7) * 0xFFu);
}

// Buffers are kept between calls: a fresh one per copy costs more than the work.
std::vector<uint32_t> &Scratch(size_t words) {
    static thread_local std::vector<uint32_t> pixels;
    pixels.resize(words);
    return pixels;
}

// Other depths: through 32-bit pixels into a bitmap of the display's format.
HBITMAP LightenThroughDib(HBITMAP bitmap, int w, int h) {
    HDC screen = GetDC(0);
    HBITMAP copy = CreateCompatibleBitmap(screen, w, h);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> &pixels = Scratch(static_cast<size_t>(w) * h);
    if (!copy || GetDIBits(screen, bitmap, 0, h, pixels.data(), &bi, DIB_RGB_COLORS) != h) {
        if (copy)
            DeleteObject(copy);
        ReleaseDC(0, screen);
        return 0;
    }
    for (uint32_t &p : pixels)
        p = Lighten(p);
    SetDIBits(screen, copy, 0, h, pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    return copy;
}

} // namespace

HBITMAP MakeLightenedBitmapCopy(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info) || info.bmWidth < 1 || info.bmHeight < 1)
        return 0;
    const int w = info.bmWidth;
    const int h = info.bmHeight;
    const int64_t size = int64_t(info.bmWidthBytes) * h;
    const int bpp = info.bmBitsPixel;
    if ((bpp == 32 && info.bmWidthBytes != w * 4) || (bpp == 24 && info.bmWidthBytes < w * 3) ||
        (bpp != 32 && bpp != 24) || size > INT32_MAX)
        return LightenThroughDib(bitmap, w, h);

    // The device bytes as they are: 32-bit pixels keep their top byte; 24-bit rows are blue,
    // green, red triples and the bytes that pad a row are left alone.
    std::vector<uint32_t> &words = Scratch(static_cast<size_t>((size + 3) / 4));
    auto *bytes = reinterpret_cast<uint8_t *>(words.data());
    if (GetBitmapBits(bitmap, LONG(size), bytes) != LONG(size))
        return 0;
    if (bpp == 32) {
        for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
            words[i] = Lighten(words[i]);
    } else {
        for (int y = 0; y < h; ++y) {
            uint8_t *row = bytes + static_cast<size_t>(y) * info.bmWidthBytes;
            for (int i = 0; i < w * 3; ++i)
                row[i] = row[i] > 215 ? 255 : uint8_t(row[i] + 40);
        }
    }
    return CreateBitmap(w, h, 1, UINT(bpp), bytes);
}
