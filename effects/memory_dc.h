// A memory DC with a bitmap of its own selected into it, both released on every path.
// The effects' work surfaces are built on it; inside the effects folder only.
#pragma once

#include "platform/gdi/gdi.h"

struct MemoryDc {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;

    MemoryDc() = default;
    ~MemoryDc() { Release(); }
    MemoryDc(const MemoryDc &) = delete;
    MemoryDc &operator=(const MemoryDc &) = delete;

    // Takes ownership of picture (which may be 0) and selects it into a new DC like `like`.
    void Attach(HDC like, HBITMAP picture) {
        Release();
        dc = CreateCompatibleDC(like);
        bitmap = picture;
        if (dc && bitmap)
            old = SelectObject(dc, bitmap);
    }
    void Release() {
        if (dc && old)
            SelectObject(dc, old);
        if (dc)
            DeleteDC(dc);
        if (bitmap)
            DeleteObject(bitmap);
        dc = 0;
        bitmap = 0;
        old = 0;
    }
    bool Ready() const { return dc && bitmap && old; }
};
