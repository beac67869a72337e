// A whole page drawn off screen, for thumbnails, printing and export: the background, then the
// objects without an in-effect and those with one, each layer tail first, no effect played.
#include "core/document/doc_file_format.h"
#include "core/document/page_store.h"
#include "core/shell/draw_utils.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "render/chain_walkers.h"
#include "render/surfaces.h"

namespace {

// The page's background into a new page-size memory DC; 0 when the bitmap cannot be made.
HDC NewPageDcWithBackground(HDC reference, int *width, int *height, HBITMAP *previous, PageRecord *page) {
    if (!page)
        return 0;
    const int w = PageSize.cx, h = PageSize.cy;
    HDC screen = reference ? 0 : GetDC(0);
    HDC like = reference ? reference : screen;
    HDC dc = CreateCompatibleDC(like);
    HBITMAP bitmap = dc && w > 0 && h > 0 ? CreateCompatibleBitmap(like, w, h) : 0;
    if (screen)
        ReleaseDC(0, screen);
    if (!bitmap) {
        if (dc)
            DeleteDC(dc);
        return 0;
    }
    HBITMAP old = static_cast<HBITMAP>(SelectObject(dc, bitmap));

    if (!PreparingPlayFiles && BackgroundCacheSurface.dc && IsBackgroundCached(page)) {
        BitBlt(dc, 0, 0, w, h, BackgroundCacheSurface.dc, 0, 0, SRCCOPY);
    } else {
        FillRectSolidPattern(dc, nullptr, 0);
        DrawPageBackgroundPicture(dc, page);
    }

    if (width)
        *width = w;
    if (height)
        *height = h;
    if (previous)
        *previous = old;
    return dc;
}

} // namespace

HDC RenderPageToMemoryDC(HDC reference, int *width, int *height, HBITMAP *previous, PageRecord *page) {
    HDC dc = NewPageDcWithBackground(reference, width, height, previous, page);
    if (!dc)
        return 0;
    if (HGLOBAL head = page->objectHead) {
        // The whole page is wanted, whatever the canvas's dirty list holds, and the canvas's
        // own pending-effect mark is not this drawing's business.
        const int32_t fullRedraw = DirtyRects.fullRedraw;
        const int pendingEffect = PendingEffectFlag;
        DirtyRects.fullRedraw = 1;
        RenderStaticObjectsUpTo(dc, nullptr, head, head, head, 1, 1);
        RenderEffectObjectsUpTo(dc, nullptr, head, head, head, 1, 1, 0);
        DirtyRects.fullRedraw = fullRedraw;
        PendingEffectFlag = pendingEffect;
    }
    return dc;
}

HDC RenderPageBackgroundToMemoryDC(HDC reference, int *width, int *height, HBITMAP *previous,
                                   PageRecord *page) {
    return NewPageDcWithBackground(reference, width, height, previous, page);
}
