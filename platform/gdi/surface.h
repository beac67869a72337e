// Pixel surfaces: the storage behind bitmaps, window contents and the screen.
//
// 32-bit surfaces hold u32 0xXXRRGGBB (bytes B, G, R, X; the fourth byte is kept by
// plain copies). 24-bit surfaces hold bytes B, G, R with rows of RoundUpToEven(w)
// pixels, so the stride is 3 x RoundUpToEven(w) bytes for every width.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace plat {

constexpr int64_t kMaxSurfaceBytes = int64_t(1) << 30;

inline int SurfaceStride(int w, int bpp) { return bpp == 32 ? w * 4 : 3 * ((w + 1) & ~1); }

struct Surface {
    int w = 0;
    int h = 0;
    int bpp = 32; // 32 or 24
    int stride = 0;
    std::vector<uint8_t> px;

    // Allocates a zeroed surface. False (and an empty surface) when the size is out of
    // range or memory is short.
    bool Init(int width, int height, int bitsPerPixel) {
        px.clear();
        w = h = stride = 0;
        if (width < 0 || height < 0 || (bitsPerPixel != 24 && bitsPerPixel != 32))
            return false;
        int64_t bytes = int64_t(SurfaceStride(width, bitsPerPixel)) * height;
        if (width > 65535 || height > 65535 || bytes > kMaxSurfaceBytes)
            return false;
        try {
            px.assign(static_cast<size_t>(bytes), 0);
        } catch (...) {
            return false;
        }
        w = width;
        h = height;
        bpp = bitsPerPixel;
        stride = SurfaceStride(width, bitsPerPixel);
        return true;
    }

    bool Empty() const { return w <= 0 || h <= 0; }
    uint8_t *Row(int y) { return px.data() + static_cast<size_t>(y) * stride; }
    const uint8_t *Row(int y) const { return px.data() + static_cast<size_t>(y) * stride; }

    // 0xXXRRGGBB (24-bit surfaces give 0x00RRGGBB). No bounds check: callers clip.
    uint32_t Get(int x, int y) const {
        const uint8_t *p = Row(y);
        if (bpp == 32) {
            uint32_t v;
            std::memcpy(&v, p + x * 4, 4);
            return v;
        }
        p += x * 3;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    }
    void Set(int x, int y, uint32_t v) {
        uint8_t *p = Row(y);
        if (bpp == 32) {
            std::memcpy(p + x * 4, &v, 4);
            return;
        }
        p += x * 3;
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// COLORREF 0x00BBGGRR <-> device pixel 0x00RRGGBB
inline uint32_t ColorRefToPixel(uint32_t c) {
    return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
}
inline uint32_t PixelToColorRef(uint32_t p) {
    return ((p & 0xff) << 16) | (p & 0xff00) | ((p >> 16) & 0xff);
}

} // namespace plat
