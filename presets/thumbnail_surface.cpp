#include "presets/thumbnail_surface.h"

#include <cstring>

#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/tasks.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"

bool ReadThumbnailPixels(HBITMAP bitmap, int w, int h, uint32_t *pixels) {
    const size_t count = size_t(w) * size_t(h);
    if (DisplayDepth.bitsPerPixel == 32) {
        const LONG bytes = static_cast<LONG>(count * 4);
        if (GetBitmapBits(bitmap, bytes, pixels) != bytes)
            return false;
        for (size_t i = 0; i < count; ++i)
            pixels[i] &= 0x00FFFFFFu;
        return true;
    }
    return BitmapTo32BitPixels(bitmap, w, h, pixels) != 0;
}

ThumbnailSurface::ThumbnailSurface(int width, int height, const char *backdrop)
    : width_(width), height_(height) {
    HDC screen = GetDC(0);
    dc_ = screen ? CreateCompatibleDC(screen) : HDC(0);
    if (screen)
        ReleaseDC(0, screen);
    if (!dc_)
        return;
    const bool deep = DisplayDepth.bitsPerPixel == 32;
    // Below 32 bits a device bitmap's rows are an even number of pixels wide.
    const int bitmapWidth = deep ? width : RoundUpToEven(width);
    bitmap_ = CreateBitmap(bitmapWidth, height, 1, deep ? 32u : 24u, nullptr);
    if (!bitmap_) {
        DeleteDC(dc_);
        dc_ = 0;
        return;
    }
    previous_ = SelectObject(dc_, bitmap_);
    PatBlt(dc_, 0, 0, bitmapWidth, height, BLACKNESS);
    if (backdrop)
        DrawPanelBitmap(dc_, backdrop, 0, 0);
}

ThumbnailSurface::~ThumbnailSurface() {
    if (dc_) {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    if (bitmap_)
        DeleteObject(bitmap_);
}

bool ThumbnailSurface::Read(uint32_t *pixels) const {
    const size_t count = size_t(width_) * size_t(height_);
    if (bitmap_ && ReadThumbnailPixels(bitmap_, width_, height_, pixels))
        return true;
    std::memset(pixels, 0, count * 4);
    return false;
}
