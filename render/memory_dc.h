// A memory DC with a bitmap of its own selected into it, both released on every path. The
// render engine's work bitmaps and the effects' work surfaces are all built on it.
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
    // A new w x h bitmap like `like`'s, selected into a new DC like it.
    void Make(HDC like, int w, int h) { Attach(like, CreateCompatibleBitmap(like, w, h)); }
    // Selects the bitmap out early; it stays owned until Release.
    void Deselect() {
        if (dc && old)
            SelectObject(dc, old);
        old = 0;
    }
    void Release() {
        Deselect();
        if (dc)
            DeleteDC(dc);
        if (bitmap)
            DeleteObject(bitmap);
        dc = 0;
        bitmap = 0;
    }
    // Made and selected.
    bool Ready() const { return dc && bitmap && old; }
};
