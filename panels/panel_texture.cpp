// The panel texture: the menu background with every colour channel raised by 40.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "panels/panels.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"

HBITMAP MakeLightenedBitmapCopy(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info) || info.bmWidth < 1 || info.bmHeight < 1)
        return 0;
    const int w = info.bmWidth;
    const int h = info.bmHeight;
    HDC screen = GetDC(0);
    HBITMAP copy = CreateCompatibleBitmap(screen, w, h);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    if (!copy || GetDIBits(screen, bitmap, 0, h, pixels.data(), &bi, DIB_RGB_COLORS) != h) {
        if (copy)
            DeleteObject(copy);
        ReleaseDC(0, screen);
        return 0;
    }
    for (uint32_t &p : pixels) {
        uint32_t out = p & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            out |= static_cast<uint32_t>(std::min<int>(static_cast<int>((p >> shift) & 0xFF) + 40, 255))
                   << shift;
        p = out;
    }
    SetDIBits(screen, copy, 0, h, pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    return copy;
}
