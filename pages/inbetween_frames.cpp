// Generated in-between frames of an animation document: the grouped objects move from their
// place in the begin frame to their place in the end frame along an easing curve, optionally
// there and back again.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/progress.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/user/msgbox.h"

namespace {

constexpr uint16_t kNoGroupMask = 1;

// Message entries: different object counts, an end frame with nothing grouped to move.
constexpr int kObjectCountsDifferText = 89;
constexpr int kInbetweenCaption = 90;
constexpr int kNothingGroupedText = 249;

// Begin and end frames are stored back without object effects, so the generated frames
// (copies of the end frame) play as plain motion.
void StoreFrameWithoutEffects(int n, PageRecord *keep) {
    PageListGetPage(&PageStore, &CurrentPage, n);
    ClearObjectEffects(&CurrentPage);
    PageModified = 1;
    CanvasSnapshotValid = 0;
    CommitEditedPage(n);
    CopyPageRecord(keep, &CurrentPage);
}

int GroupedObjectsOfStoredPage(int n) {
    PageRecord page;
    if (!PageListGetPageRaw(&PageStore, &page, n))
        return 0;
    return CountGroupedObjects(&page); // the raw view shares the node's handles: not freed
}

// The rectangles of the begin and end frames' grouped objects, at fraction t, given to the
// working page's objects at the same chain positions.
void MoveGroupedObjects(const PageRecord *begin, const PageRecord *end, double t) {
    const std::vector<HGLOBAL> from = ChainHandles(begin->objectHead);
    const std::vector<HGLOBAL> to = ChainHandles(end->objectHead);
    const std::vector<HGLOBAL> here = ChainHandles(CurrentPage.objectHead);
    const size_t count = std::min(from.size(), std::min(to.size(), here.size()));
    for (size_t k = 0; k < count; k++) {
        RECT b;
        RECT e;
        {
            LockedBlock<ObjectRecord> last(to[k]);
            if (!last || last->groupMask == kNoGroupMask)
                continue;
            GetObjectRect(last.get(), &e);
        }
        GetObjectRectOfHandle(from[k], &b);
        // Truncation toward zero, as a cast does.
        RECT r;
        r.left = b.left + static_cast<LONG>((e.left - b.left) * t);
        r.top = b.top + static_cast<LONG>((e.top - b.top) * t);
        r.right = b.right + static_cast<LONG>((e.right - b.right) * t);
        r.bottom = b.bottom + static_cast<LONG>((e.bottom - b.bottom) * t);
        SetObjectBoundsOfHandle(here[k], &r);
    }
}

// A copy of a stored page into a blank page inserted after page n.
void InsertCopyOfPage(int n, int source) {
    InsertBlankPage(&PageStore, n - 1);
    PageRecord copy{};
    PageListGetPage(&PageStore, &copy, source);
    StorePageUnlessEmptyTail(n, &copy);
    FreePageContents(&copy);
}

} // namespace

int CountGroupedObjects(const PageRecord *page) {
    if (!page)
        return 0;
    int grouped = 0;
    for (HGLOBAL h : ChainHandles(page->objectHead)) {
        LockedBlock<ObjectRecord> object(h);
        if (object && object->groupMask != kNoGroupMask)
            grouped++;
    }
    return grouped;
}

void ClearObjectEffects(PageRecord *page) {
    if (!page)
        return;
    for (HGLOBAL h : ChainHandles(page->objectHead)) {
        LockedBlock<ObjectRecord> object(h);
        if (!object)
            continue;
        object->effects.in.code = 0;
        object->effects.out.code = 0;
    }
    page->animationWord = 0;
}

int ClearObjectInEffects(PageRecord *page) {
    if (!page)
        return 0;
    int cleared = 0;
    for (HGLOBAL h : ChainHandles(page->objectHead)) {
        LockedBlock<ObjectRecord> object(h);
        if (!object)
            continue;
        if (object->effects.in.code != 0)
            cleared++;
        object->effects.in.code = 0;
    }
    return cleared;
}

// 3.14 and 1.57 on purpose, not pi and pi / 2: the generated rectangles are defined by them.
double InbetweenFraction(int type, int i, int n) {
    if (n <= 0)
        return 0.0;
    const double x = (static_cast<double>(i) / n) * 3.14 / 2;
    switch (type) {
    case 1:
        return 1 - std::sin(x + 1.57); // slow start
    case 3:
        return std::sin(x); // slow end
    default:
        return static_cast<double>(i) / n;
    }
}

int GenerateInbetweenFrames() {
    if (!AnimationMode)
        return 0;
    CommitEditedPage(CurrentPageNumber);
    const AnimGenerateControls controls = AnimGenerate;
    const int frames = controls.frameCount;
    if (frames < 3)
        return 0;
    const int count = GetPageCount();
    if (count + frames > kAnimationPageLimit) {
        ShowFrameLimitWarning();
        SetAnimFieldValue(3, kAnimationPageLimit - count);
        return 0;
    }
    const int first = controls.beginFrame;
    const int last = controls.endFrame;
    if (first < 1 || last <= first || last > count)
        return 0;
    const bool reverse = controls.reverse != 0;
    const int steps = !reverse ? frames - 1 : (frames % 2 ? (frames - 1) / 2 : frames / 2 - 1);

    if (PageListObjectCount(&PageStore, first) != PageListObjectCount(&PageStore, last)) {
        ShowMessageEntry(EditCanvasWindow, kObjectCountsDifferText, kInbetweenCaption, MB_OK);
        return 0;
    }
    // Said before anything is stored, so a refused Generate leaves both frames as they were.
    if (GroupedObjectsOfStoredPage(last) == 0) {
        ShowMessageEntry(EditCanvasWindow, kNothingGroupedText, kInbetweenCaption, MB_OK);
        return 0;
    }

    PageRecord begin{};
    PageRecord end{};
    StoreFrameWithoutEffects(first, &begin);
    StoreFrameWithoutEffects(last, &end);
    end.effects.in.delay = static_cast<int16_t>(controls.frameDelay);

    EndTextEdit();
    for (int n = last - 1; n > first; n--)
        PageListDelete(&PageStore, n);
    CurrentPageNumber = first + 1;

    ShowPageProgressBar(EditCanvasWindow, first, first + frames - 1, -1, -1);
    for (int i = 1; i <= steps - 1; i++) {
        UpdatePageProgressBar(reverse ? first + 2 * i : first + i);
        InsertBlankPage(&PageStore, CurrentPageNumber - 1);
        CopyPageRecordNoThumbnail(&CurrentPage, &end);
        MoveGroupedObjects(&begin, &end, InbetweenFraction(controls.type, i, steps));
        CanvasSnapshotValid = 0;
        PageModified = 1;
        CommitEditedPage(CurrentPageNumber);
        CurrentPageNumber++;
    }

    // CurrentPageNumber stands on the end frame.
    if (!reverse) {
        PageListGetPage(&PageStore, &CurrentPage, CurrentPageNumber);
        PageModified = 1;
        CommitEditedPage(CurrentPageNumber);
    } else {
        InsertBlankPage(&PageStore, CurrentPageNumber - 1);
        PageListGetPage(&PageStore, &CurrentPage, CurrentPageNumber + 1);
        PageModified = 1;
        CommitEditedPage(CurrentPageNumber);
        // The way back: the generated frames again in falling order (an even count shows the
        // end frame twice).
        const bool odd = frames % 2 != 0;
        const int from = odd ? steps + 1 : steps;
        const int to = odd ? frames - 2 : frames - 3;
        for (int j = from; j <= to; j++) {
            CurrentPageNumber++;
            InsertCopyOfPage(CurrentPageNumber, CurrentPageNumber - 2 * (j - steps) - (odd ? 0 : 1));
        }
        CurrentPageNumber++;
        CopyPageRecord(&CurrentPage, &begin);
        ClearObjectInEffects(&CurrentPage);
        PageModified = 1;
        CommitEditedPage(CurrentPageNumber);
    }

    FreePageContents(&begin);
    FreePageContents(&end);
    ClosePageProgressBar();
    SelectPageInStrip(CurrentPageNumber);
    SetAnimFrameRange(first, first + frames - 1);
    return 1;
}
