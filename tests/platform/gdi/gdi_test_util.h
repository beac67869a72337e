// Helpers for the GDI tests: memory DCs over bitmaps of a given depth, raw pixel access
// through GetBitmapBits/SetBitmapBits and a hash of a bitmap's bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"

struct MemDc {
    HDC dc = 0;
    HBITMAP bmp = 0;
    HBITMAP old = 0;
    int w = 0, h = 0, bpp = 32;

    MemDc(int width, int height, int bitsPerPixel) : w(width), h(height), bpp(bitsPerPixel) {
        dc = CreateCompatibleDC(0);
        bmp = CreateBitmap(w, h, 1, UINT(bpp), nullptr);
        old = SelectObject(dc, bmp);
    }
    ~MemDc() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    MemDc(const MemDc &) = delete;
    MemDc &operator=(const MemDc &) = delete;

    int Stride() const { return bpp == 32 ? w * 4 : 3 * ((w + 1) & ~1); }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> v(size_t(Stride()) * h);
        GetBitmapBits(bmp, LONG(v.size()), v.data());
        return v;
    }
    void SetBytes(const std::vector<uint8_t> &v) { SetBitmapBits(bmp, DWORD(v.size()), v.data()); }

    // Device pixel 0xXXRRGGBB (24-bit: 0x00RRGGBB).
    uint32_t Px(int x, int y) const {
        std::vector<uint8_t> v = Bytes();
        const uint8_t *p = v.data() + size_t(y) * Stride() + size_t(x) * (bpp / 8);
        uint32_t r = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        if (bpp == 32)
            r |= uint32_t(p[3]) << 24;
        return r;
    }
    void Fill(uint32_t px) {
        std::vector<uint8_t> v = Bytes();
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                Put(v, x, y, px);
        SetBytes(v);
    }
    // A picture where every pixel differs: handy for copies.
    void FillIndexed(uint32_t seed = 0) {
        std::vector<uint8_t> v = Bytes();
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                Put(v, x, y,
                    (seed + uint32_t(y * 977 + x * 131 + 7) * 2654435761u) & (bpp == 32 ? ~0u : 0xFFFFFFu));
        SetBytes(v);
    }
    void Put(std::vector<uint8_t> &v, int x, int y, uint32_t px) const {
        uint8_t *p = v.data() + size_t(y) * Stride() + size_t(x) * (bpp / 8);
        p[0] = uint8_t(px);
        p[1] = uint8_t(px >> 8);
        p[2] = uint8_t(px >> 16);
        if (bpp == 32)
            p[3] = uint8_t(px >> 24);
    }
    uint64_t Hash() const {
        uint64_t hsh = 1469598103934665603ull;
        for (uint8_t b : Bytes())
            hsh = (hsh ^ b) * 1099511628211ull;
        return hsh;
    }
};

// Selects an object for the life of the scope and deletes it afterwards (stock objects
// survive DeleteObject).
struct Selected {
    HDC dc;
    HGDIOBJ obj, prev;
    Selected(HDC d, HGDIOBJ o) : dc(d), obj(o), prev(SelectObject(d, o)) {}
    ~Selected() {
        SelectObject(dc, prev);
        DeleteObject(obj);
    }
    Selected(const Selected &) = delete;
    Selected &operator=(const Selected &) = delete;
};
