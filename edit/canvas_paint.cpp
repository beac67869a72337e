// The canvas paint and the chain queries. The snapshot holds the page without its in-effect
// objects (background and the static layer only): the in-effect layer is always drawn over
// it, so a repaint from the snapshot gives the pixels of a full paint instead of blending
// those objects a second time over their own copy.
#include <unordered_set>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "render/chain_walkers.h"
#include "render/object_renderer.h"
#include "render/surfaces.h"

int EditAnimationSwitch = 1;
int PageCommitRequest = 0;
int CanvasPaintBroken = 0;

namespace {

// A chain longer than this is taken as damaged.
constexpr size_t kMaxChainWalk = 100000;

// Calls test on every object of the chain until it answers true; stops at a handle that
// does not lock or that was already met (a damaged chain may loop).
template <class Test> bool AnyObjectOfChain(HGLOBAL chain, Test test) {
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = chain; h && seen.size() < kMaxChainWalk;) {
        LockedBlock<ObjectRecord> o(h);
        if (!o || !seen.insert(h).second)
            return false;
        if (test(*o))
            return true;
        h = o->next;
    }
    return false;
}

// The walkers stop at a break poll; the break stays pending until the paint's owner clears
// it, so asking again tells whether the drawing was cut short.
void NoteBreak() {
    if (!CanvasPaintBroken && PollRenderBreak())
        CanvasPaintBroken = 1;
}

void Overlays(HDC dc, int show) {
    if (ViewGridMode != 0)
        DrawEditOverlays(dc, show);
    if (AlignmentLineMode != 0)
        DrawGuideLines(dc, show);
}

void CopyRect(HDC to, HDC from, const RECT &r) {
    BitBlt(to, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, from, r.left, r.top, SRCCOPY);
}

// Between the snapshot bitmap and a DC, through a DC of its own.
void SnapshotCopy(HDC dc, const RECT &r, bool intoSnapshot) {
    HDC snap = CreateCompatibleDC(dc);
    if (!snap)
        return;
    HGDIOBJ old = SelectObject(snap, CanvasSnapshotBitmap);
    if (intoSnapshot)
        CopyRect(snap, dc, r);
    else
        CopyRect(dc, snap, r);
    SelectObject(snap, old);
    DeleteDC(snap);
}

void DrawEffectLayer(HDC dc, const RECT *clip, HGLOBAL head, int effects) {
    if (head)
        RenderEffectObjectsUpTo(dc, clip, head, head, head, 1, 1, effects);
}

bool NavigatorHighlights() {
    return GroupNavHighlightObject && (GroupNavHighlightMode || GroupNavGroupCount);
}

void DrawNavigatorObject(HDC dc, const RECT *clip, HGLOBAL head) {
    if (NavigatorHighlights())
        RenderObjectIfVisible(dc, clip, head, GroupNavHighlightObject, 0, 1);
}

// Steps 4 to 6 of a paint: the page into the window's area, overlays put back.
void PaintArea(HWND window, HDC dc, HDC back, const RECT &area, HGLOBAL head) {
    ComposeCanvasBase(back, &area);
    // The snapshot is taken before the in-effect layer: see the top of the file.
    if (!CanvasPaintBroken)
        SaveCanvasSnapshot(back, &area);
    if (CanvasClipRegion) {
        DrawEffectLayer(back, &area, head, 0);
        DrawNavigatorObject(back, &area, head);
        SelectClipRgn(dc, CanvasClipRegion);
        CopyRect(dc, back, area);
        Overlays(dc, 1);
        SelectClipRgn(dc, 0);
        return;
    }
    if (!CanvasPaintBroken) {
        if (InEffectsShownFlag || !EditAnimationSwitch) {
            if (PendingEffectFlag)
                DrawEffectLayer(back, &area, head, 0);
            NoteBreak();
            if (!CanvasPaintBroken)
                CopyRect(dc, back, area);
        } else {
            // First paint of the page: it shows without its effect objects, which then come
            // in with their effects.
            CopyRect(dc, back, area);
            if (PendingEffectFlag) {
                DrawEffectLayer(dc, &area, head, 1);
                RunVideoObjectsOfList(window, head);
            }
        }
        DrawNavigatorObject(dc, &area, head);
        if (!PlayingFlag)
            InEffectsShownFlag = 1;
    }
    Overlays(dc, 1);
}

} // namespace

// ---- The paint -----------------------------------------------------------------------------
void ComposeCanvasBase(HDC backDc, const RECT *rect) {
    if (!backDc || !rect)
        return;
    // The text caret is taken off and put back by typing, which is not built yet.
    HGLOBAL head = CurrentPage.objectHead;
    if (CanvasSnapshotBitmap && CanvasSnapshotValid) {
        SnapshotCopy(backDc, *rect, false);
        // The snapshot holds no in-effect object: the paint draws that layer on top.
        PendingEffectFlag = ChainHasInEffect(head);
        return;
    }
    if (PreparingPlayFiles || PageCommitRequest || !IsBackgroundCached(&CurrentPage)) {
        CanvasSnapshotValid = 0;
        RenderBackgroundCache(&CurrentPage);
    }
    CopyBackgroundRect(backDc, rect);
    if (!CanvasPaintBroken && head) {
        PendingEffectFlag = 0;
        RenderStaticObjectsUpTo(backDc, rect, head, head, head, 1, 1);
        NoteBreak();
    }
}

void SaveCanvasSnapshot(HDC backDc, const RECT *rect) {
    if (CanvasSnapshotValid || !backDc || !rect)
        return;
    if (!CanvasSnapshotBitmap) {
        if (PageSize.cx <= 0 || PageSize.cy <= 0)
            return;
        CanvasSnapshotBitmap = CreateCompatibleBitmap(backDc, RoundUpToEven(PageSize.cx), PageSize.cy);
        if (!CanvasSnapshotBitmap)
            return;
    }
    SnapshotCopy(backDc, *rect, true);
    CanvasSnapshotValid = 1;
}

void PaintEditCanvas(HWND window) {
    CanvasPaintingFlag = 1;
    CanvasPaintBroken = 0;
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    // The paint rectangle, inclusive and kept on the page.
    RECT area{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - 1, ps.rcPaint.bottom - 1};
    if (area.left < 0)
        area.left = 0;
    if (area.top < 0)
        area.top = 0;
    if (area.right > PageSize.cx - 1)
        area.right = PageSize.cx - 1;
    if (area.bottom > PageSize.cy - 1)
        area.bottom = PageSize.cy - 1;
    HDC back = CanvasBackSurface.dc;

    if (dc && back && area.left <= area.right && area.top <= area.bottom) {
        DrawHotObjectFrameOnDc(dc, 1);
        Overlays(dc, 0);
        PaintArea(window, dc, back, area, CurrentPage.objectHead);
    }
    if (dc)
        EndPaint(window, &ps);
    ResetDirtyRects();
    CanvasPaintingFlag = 0;

    if (PageCommitRequest) {
        PageCommitRequest = 0;
        CommitEditedPage(CurrentPageNumber);
        SelectPageInStrip(CurrentPageNumber);
    }
}

void RedrawCanvas() {
    CanvasSnapshotValid = 0;
    if (!EditCanvasWindow)
        return;
    InvalidateRect(EditCanvasWindow, nullptr, TRUE);
    UpdateWindow(EditCanvasWindow);
}

void RedrawCurrentPage() {
    PreparePageChange(1, 1);
    EnterCurrentPage(1);
}

// ---- The player's chain calls ------------------------------------------------------------------
void PlayChainInEffects(HDC dc, HGLOBAL chain) {
    if (chain)
        RenderEffectObjectsUpTo(dc, nullptr, chain, chain, chain, 1, 1, 1);
}

void PlayChainOutEffects(HDC dc, HGLOBAL chain) {
    if (chain)
        RunAllObjectOutEffects(dc, nullptr, chain, chain);
}

// ---- Queries -------------------------------------------------------------------------------
void GetPageRect(const PageRecord *, RECT *out) {
    if (out)
        *out = RECT{0, 0, PageSize.cx - 1, PageSize.cy - 1};
}

int GetObjectKindOfHandle(HGLOBAL object) {
    if (!object)
        return 0;
    LockedBlock<ObjectRecord> o(object);
    return o ? o->kind : 0;
}

void GetObjectRectOfHandle(HGLOBAL object, RECT *out) {
    if (!out)
        return;
    LockedBlock<ObjectRecord> o(object);
    if (!object || !o) {
        *out = RECT{0, 0, 0, 0};
        return;
    }
    GetObjectRect(o.get(), out);
}

int ChainHasInEffect(HGLOBAL chain) {
    return AnyObjectOfChain(chain, [](const ObjectRecord &o) { return o.effects.in.code != 0; }) ? 1 : 0;
}

int ChainHasOutEffect(HGLOBAL chain) {
    return AnyObjectOfChain(chain, [](const ObjectRecord &o) { return o.effects.out.code != 0; }) ? 1 : 0;
}

int ChainHasLinkAction(HGLOBAL chain) {
    return AnyObjectOfChain(chain, [](const ObjectRecord &o) { return o.link.up.uType != 0; }) ? 1 : 0;
}
