// Documents on the canvas: whatever the reader keeps of the bytes is entered page by page,
// painted (first paint with its in-effects, then from the snapshot), selected whole and by
// bands, painted again with its frames, stepped through by the group navigator group by group,
// drawn off screen and made into its thumbnail.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "fuzz/canvas_fuzz.h"
#include "pages/pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartCanvasOnce();
    FuzzReadCanvasDocument(data, size);

    // A band from the input's last eight bytes, as signed 16-bit corners.
    RECT tailBand{0, 0, 0, 0};
    if (size >= 8) {
        const uint8_t *t = data + size - 8;
        LONG v[4];
        for (int i = 0; i < 4; i++)
            v[i] = static_cast<int16_t>(t[2 * i] | t[2 * i + 1] << 8);
        tailBand = RECT{v[0], v[1], v[2], v[3]};
    }
    const int pages = static_cast<int>(PageStore.count);
    for (int n = 1; n <= pages && n <= 64; n++) {
        CurrentPageNumber = n;
        EnterCurrentPage(0); // paints: the page's first paint
        InvalidateRect(EditCanvasWindow, nullptr, FALSE);
        UpdateWindow(EditCanvasWindow); // from the snapshot
        RedrawCanvas();                 // composed anew
        // Selections repaint with their frames.
        SelectAllSelectableObjects();
        RedrawCanvas();
        for (const RECT &band : {RECT{0, 0, 639, 479}, RECT{600, 400, -20, -30}, tailBand}) {
            SelectObjectsInBand(&band);
            AddObjectsInBandToSelection(&band);
            DeselectObjectsInBand(&band);
        }
        RedrawCanvas();
        // The group navigator over the page's own masks (any bits) and one no object carries.
        int used[kGroupSlotCount];
        MarkGroupsUsedOnPage(used);
        std::vector<uint32_t> masks{0x10000};
        for (HGLOBAL h : ChainHandles(CurrentPage.objectHead)) {
            if (masks.size() >= 8)
                break;
            LockedBlock<ObjectRecord> o(h);
            if (o)
                masks.push_back(o->groupMask);
        }
        for (uint32_t mask : masks) {
            BeginGroupNavigation(mask);
            for (int direction : {3, 3, 2, 4, 3, 2, 1, 2, 0, 7})
                StepGroupNavigation(direction);
            if (MoveNavigatedObjectToGroupFront(GroupNavHighlightObject))
                StartGroupNavigation(mask);
            RedrawCanvas();
            ResetGroupNavigation();
        }
        RedrawCanvas();
        int w = 0, h = 0;
        HBITMAP previous = 0;
        if (HDC dc = RenderPageToMemoryDC(0, &w, &h, &previous, &CurrentPage)) {
            DeleteObject(SelectObject(dc, previous));
            DeleteDC(dc);
        }
        MakeCurrentPageThumbnail();
    }

    FuzzFreeCanvasDocument();
    return 0;
}
