/*
 * Holds the page-sized memory surfaces, the key of the cached background and the canvas's dirty
 * list as shared state for page drawing. CreateOffscreenDCs makes the surfaces and spoils the key,
 * so the background has to be rendered before it counts as cached. RenderBackgroundCache draws it
 * and records the key, IsBackgroundCached compares a page with that key, and CopyBackgroundRect
 * copies blocks out without looking at the key, so the check is the caller's. The dirty list works
 * apart from the surfaces.
 */
#include "render/surfaces.h"

#include <cstring>

#include "core/shell/draw_utils.h"
#include "core/shell/message_table.h"
#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/playout.h"

OffscreenSurface BackgroundCacheSurface{};
OffscreenSurface CompositionSurface{};
OffscreenSurface CanvasBackSurface{};
BackgroundCacheKey BackgroundKey{};
HBITMAP CanvasSnapshotBitmap = 0;
DirtyRectList DirtyRects{{}, kDirtyRectCapacity, 0};

namespace {

const int kDirtyListFullText = 182;
const int kDirtyListFullCaption = 183;

// The bitmap is made compatible with dc and not with the new memory context: that one starts with
// a monochrome bitmap and would pass its one-bit format on.
void CreateSurface(OffscreenSurface *s, HDC dc, int width, int height) {
    s->dc = CreateCompatibleDC(dc);
    s->bitmap = CreateCompatibleBitmap(dc, RoundUpToEven(width), height);
    s->previousBitmap = (HBITMAP)SelectObject(s->dc, s->bitmap);
}

// GDI does not delete a bitmap still selected into a context, so the earlier bitmap goes back in
// first. The record ends up zeroed, so a second call finds nothing to free.
void FreeSurface(OffscreenSurface *s) {
    if (s->dc && s->previousBitmap)
        SelectObject(s->dc, s->previousBitmap);
    if (s->bitmap)
        DeleteObject(s->bitmap);
    if (s->dc)
        DeleteDC(s->dc);
    *s = OffscreenSurface{};
}

} // namespace

void CreateOffscreenDCs(HDC dc, int width, int height) {
    CreateSurface(&BackgroundCacheSurface, dc, width, height);
    CreateSurface(&CompositionSurface, dc, width, height);
    CreateSurface(&CanvasBackSurface, dc, width, height);
    InvalidateBackgroundCache();
}

void FreeOffscreenDCs() {
    FreeSurface(&BackgroundCacheSurface);
    FreeSurface(&CompositionSurface);
    FreeSurface(&CanvasBackSurface);
    FreeCanvasSnapshot();
}

void FreeCanvasSnapshot() {
    if (!CanvasSnapshotBitmap)
        return;
    DeleteObject(CanvasSnapshotBitmap);
    CanvasSnapshotBitmap = 0;
    CanvasSnapshotValid = 0;
}

void InvalidateBackgroundCache() {
    // 65535 is -1 in a signed placement word; a page can match this key only if its four words are
    // all that value.
    for (uint16_t &w : BackgroundKey.placement)
        w = 65535;
    BackgroundKey.background.path[0] = 0;
}

int IsBackgroundCached(const PageRecord *page) {
    if (!page)
        return 0;
    if (!ImageFillRecordsEqual(&page->background, &BackgroundKey.background))
        return 0;
    const uint16_t words[4] = {(uint16_t)page->backgroundX, (uint16_t)page->backgroundY,
                               (uint16_t)page->backgroundWidth, (uint16_t)page->backgroundHeight};
    return memcmp(words, BackgroundKey.placement, sizeof(words)) == 0 ? 1 : 0;
}

void RenderBackgroundCache(PageRecord *page) {
    if (!BackgroundCacheSurface.dc || !page)
        return;
    FillRectSolidPattern(BackgroundCacheSurface.dc, nullptr, 0);
    DrawPageBackgroundPicture(BackgroundCacheSurface.dc, page);
    memcpy(&BackgroundKey.background, &page->background, sizeof(ImageFillRecord));
    BackgroundKey.placement[0] = (uint16_t)page->backgroundX;
    BackgroundKey.placement[1] = (uint16_t)page->backgroundY;
    BackgroundKey.placement[2] = (uint16_t)page->backgroundWidth;
    BackgroundKey.placement[3] = (uint16_t)page->backgroundHeight;
}

void CopyBackgroundRect(HDC dc, const RECT *rect) {
    if (!BackgroundCacheSurface.dc || !rect)
        return;
    // The rectangle includes its right and bottom edges, hence the + 1: left 10 to right 19 copies
    // 10 pixels.
    BitBlt(dc, rect->left, rect->top, rect->right - rect->left + 1, rect->bottom - rect->top + 1,
           BackgroundCacheSurface.dc, rect->left, rect->top, SRCCOPY);
}

void ResetDirtyRects() {
    DirtyRects.count = 0;
    DirtyRects.fullRedraw = 0;
}

void AddDirtyRect(HWND window, const RECT *rect, int erase) {
    if (!rect)
        return;
    if (PlayingFlag) {
        InvalidateRect(window, rect, erase);
        return;
    }
    // InvalidateRect leaves out the right and bottom edges, so a rectangle from 10 to 19 is passed
    // as 10 to 20 to have its last column repainted.
    RECT widened{rect->left, rect->top, rect->right + 1, rect->bottom + 1};
    int result = DirtyListStore(&DirtyRects, widened);
    if (result == kDirtyAlreadyListed)
        return;
    InvalidateRect(window, &widened, erase);
    // Only the rectangle that fills the list reports it; later ones just repaint.
    if (result == kDirtyStoredListFull)
        ShowMessageEntry(window, kDirtyListFullText, kDirtyListFullCaption, MB_OK);
}

int IsInDirtyArea(const RECT *objectRect) {
    if (!objectRect)
        return 1;
    return DirtyListAllowsDraw(&DirtyRects, *objectRect, PlayingFlag);
}
