// The list of canvas areas to redraw between two canvas paints, and the test that decides
// whether an object lies in one of them. Header-only so the benchmark can use it alone.
#pragma once

#include <cstdint>

#include "platform/types.h"

constexpr int kDirtyRectCapacity = 1000;

struct DirtyRectList {
    RECT rects[kDirtyRectCapacity]; // right and bottom exclusive
    int32_t count;                  // 1000 and more: draw everything
    int32_t fullRedraw;             // set by the canvas while dragging objects
};

// What DirtyListStore did with a rectangle.
enum DirtyStoreResult {
    kDirtyAlreadyListed = 0,
    kDirtyStored = 1,
    kDirtyStoredListFull = 2,
    kDirtyListIsFull = 3
};

// Stores the (already widened) rectangle unless an entry equals it. The rectangle that fills
// the list reports kDirtyStoredListFull; from then until the next reset the count stays at
// 1000, which draws everything, and further rectangles are not stored (kDirtyListIsFull).
inline int DirtyListStore(DirtyRectList *list, const RECT &r) {
    int n = list->count;
    if (n > kDirtyRectCapacity)
        n = kDirtyRectCapacity;
    for (int i = 0; i < n; ++i) {
        const RECT &e = list->rects[i];
        if (e.left == r.left && e.top == r.top && e.right == r.right && e.bottom == r.bottom)
            return kDirtyAlreadyListed;
    }
    // Also the state at program load, before the first reset.
    if (n >= kDirtyRectCapacity)
        return kDirtyListIsFull;
    list->rects[n] = r;
    list->count = n + 1;
    return list->count == kDirtyRectCapacity ? kDirtyStoredListFull : kDirtyStored;
}

// 1 when an object with this rectangle must be drawn. The list restricts drawing only
// with 2 to 999 entries, no full redraw and no play running; a full list draws everything.
inline int DirtyListAllowsDraw(const DirtyRectList *list, const RECT &object, int playing) {
    int n = list->count;
    if (playing || list->fullRedraw || n < 2 || n > kDirtyRectCapacity - 1)
        return 1;
    for (int i = 0; i < n; ++i) {
        const RECT &e = list->rects[i];
        LONG l = object.left > e.left ? object.left : e.left;
        LONG t = object.top > e.top ? object.top : e.top;
        LONG r = object.right < e.right ? object.right : e.right;
        LONG b = object.bottom < e.bottom ? object.bottom : e.bottom;
        if (l < r && t < b)
            return 1;
    }
    return 0;
}
