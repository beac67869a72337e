// The three page-sized memory surfaces every page drawing goes through, the cached page
// background with the key that says which page it fits, and the canvas's dirty list.
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"
#include "render/dirty_list.h"

// One memory surface: its device context, its page bitmap and the bitmap the new device
// context held before (selected back before deletion).
struct OffscreenSurface {
    HDC dc;
    HBITMAP bitmap;
    HBITMAP previousBitmap;
};

// Rendered background of the page last drawn (black fill plus its background picture).
extern OffscreenSurface BackgroundCacheSurface;
// Scratch surface on which a block of the page is recomposed before an effect shows it.
extern OffscreenSurface CompositionSurface;
// The edit canvas composes the whole page here before copying it to its window.
extern OffscreenSurface CanvasBackSurface;

// Which page background the cache holds: the page's placement words (+56..+62) and its
// background record (+64..+371).
struct BackgroundCacheKey {
    uint16_t placement[4];
    ImageFillRecord background;
};
extern BackgroundCacheKey BackgroundKey;

// The canvas paint's snapshot of the page; made by the canvas, released here. Its valid
// flag is CanvasSnapshotValid.
extern HBITMAP CanvasSnapshotBitmap;

// Count 1000 at load: everything is drawn until the first reset.
extern DirtyRectList DirtyRects;

// Creates the surfaces (background cache, composition, canvas back buffer), each
// RoundUpToEven(width) x height and compatible with dc, and invalidates the cache.
void CreateOffscreenDCs(HDC dc, int width, int height);
void FreeOffscreenDCs();
void FreeCanvasSnapshot();
void InvalidateBackgroundCache();
// 1 when the cache holds this page's background, else 0.
int IsBackgroundCached(const PageRecord *page);
void RenderBackgroundCache(PageRecord *page);
// Copies the inclusive rectangle from the cache to the same place in dc.
void CopyBackgroundRect(HDC dc, const RECT *rect);

void ResetDirtyRects();
// Records the inclusive rectangle (widened by one to the right and bottom) and invalidates
// it in window; while playing it only invalidates the rectangle as passed.
void AddDirtyRect(HWND window, const RECT *rect, int erase);
// 1 when the dirty list lets an object with this rectangle be drawn.
int IsInDirtyArea(const RECT *objectRect);
