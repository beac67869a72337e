// The page thumbnail (the page drawn whole, captured and resampled by the imaging kit to
// 98 x 74) and the copy of a device bitmap.
#include <cstdint>
#include <cstring>

#include "core/document/records.h"
#include "core/shell/draw_utils.h"
#include "edit/edit.h"
#include "panels/panels.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"
#include "platform/user/window.h"
#include "render/surfaces.h"

namespace {

// A zeroed (black) block of thumbnail size.
HGLOBAL NewThumbnailBlock() {
    return GlobalAlloc(GHND, kThumbnailBytes);
}

// The page's own block when it is whole, else a new one in its place; 0 when memory is short.
HGLOBAL ThumbnailBlockOf(PageRecord *page) {
    if (page->thumbnail && GlobalSize(page->thumbnail) >= kThumbnailBytes)
        return page->thumbnail;
    if (page->thumbnail)
        GlobalFree(page->thumbnail);
    page->thumbnail = NewThumbnailBlock();
    return page->thumbnail;
}

// The 98 x 74 device bitmap's pixels as 0x00RRGGBB into the block.
bool FillThumbnail(HGLOBAL block, HBITMAP device) {
    BITMAP bm{};
    if (!GetObjectA(device, sizeof bm, &bm) || bm.bmWidth != kThumbnailWidth ||
        bm.bmHeight != kThumbnailHeight)
        return false;
    auto *pixels = static_cast<uint32_t *>(GlobalLock(block));
    if (!pixels)
        return false;
    bool ok;
    if (bm.bmBitsPixel == 32) {
        ok = GetBitmapBits(device, static_cast<LONG>(kThumbnailBytes), pixels) ==
             static_cast<LONG>(kThumbnailBytes);
        // The fourth byte is the fills' transparency, not part of a thumbnail.
        for (size_t i = 0; ok && i < kThumbnailBytes / 4; i++)
            pixels[i] &= 0x00FFFFFFu;
    } else {
        ok = BitmapTo32BitPixels(device, kThumbnailWidth, kThumbnailHeight, pixels) != 0;
    }
    GlobalUnlock(block);
    return ok;
}

} // namespace

int RenderPageThumbnail(PageRecord *page) {
    if (!page)
        return 0;
    if (!page->objectHead && !page->background.path[0]) {
        if (page->thumbnail)
            GlobalFree(page->thumbnail);
        page->thumbnail = NewThumbnailBlock();
        return 0;
    }
    int w = 0, h = 0;
    HBITMAP previous = 0;
    // Without its surfaces the engine still draws onto surfaces like the screen.
    HDC dc = RenderPageToMemoryDC(CanvasBackSurface.dc, &w, &h, &previous, page);
    if (!dc)
        return 0; // nothing to capture from: the page keeps the thumbnail it had
    KitBitmap picture{};
    const RECT whole{0, 0, w, h}; // right and bottom exclusive: the page from (0, 0) to (w - 1, h - 1)
    HBITMAP device = 0;
    if (L_ScreenCaptureBitmap(dc, &picture, &whole) == KIT_SUCCESS &&
        L_ResampleBitmap(&picture, kThumbnailWidth, kThumbnailHeight) == KIT_SUCCESS)
        device = L_ChangeToDDB(dc, &picture);
    L_FreeBitmap(&picture);
    int drawn = 0;
    if (device) {
        // The block is only touched once there is a picture to put in it.
        if (HGLOBAL block = ThumbnailBlockOf(page))
            drawn = FillThumbnail(block, device) ? 1 : 0;
        DeleteObject(device);
    }
    HGDIOBJ pageBitmap = SelectObject(dc, previous);
    DeleteObject(pageBitmap);
    DeleteDC(dc);
    return drawn;
}

HBITMAP DuplicateBitmap(HBITMAP source) {
    if (!source)
        return 0;
    BITMAP bm{};
    if (!GetObjectA(source, sizeof bm, &bm))
        return 0;
    HDC from = CreateCompatibleDC(0);
    HDC to = from ? CreateCompatibleDC(from) : 0;
    HBITMAP copy = 0;
    if (from && to) {
        HGDIOBJ oldFrom = SelectObject(from, source);
        // Made like the DC that holds the source, so of the source's format.
        copy = CreateCompatibleBitmap(from, bm.bmWidth, bm.bmHeight);
        if (copy) {
            HGDIOBJ oldTo = SelectObject(to, copy);
            BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
            SelectObject(to, oldTo);
        }
        SelectObject(from, oldFrom);
    }
    if (to)
        DeleteDC(to);
    if (from)
        DeleteDC(from);
    return copy;
}
