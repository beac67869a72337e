// The page clipboard: Page > Copy and Cut put the strip's selected pages or a range into
// PageClipboard (two or more pages) or ScratchPage (one page); Paste inserts them again.
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/files/page_range_dialog.h"
#include "core/shell/main_window.h"
#include "core/shell/progress.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/kernel/memory.h"
#include "platform/user/cursor.h"

namespace {

void EmptyPageClipboards() {
    PageListClear(&PageClipboard);
    FreePageContents(&ScratchPage);
}

// ScratchPage holds a page exactly while it has a thumbnail; a stored page that has none yet
// (never edited) gets one here.
void CopyPageToScratch(int page) {
    PageListGetPage(&PageStore, &ScratchPage, page);
    if (!ScratchPage.thumbnail)
        RenderPageThumbnail(&ScratchPage);
    if (!ScratchPage.thumbnail)
        ScratchPage.thumbnail = GlobalAlloc(GHND, kThumbnailBytes);
}

// The strip's selection, sorted in place, page by page into PageClipboard.
void CopyStripSelection() {
    SortSelectedPageCells(&StripSelection);
    CopiedRangeFirst = 0;
    CopiedRangeLast = 0;
    for (const SelectedCellNode *node = StripSelection; node; node = node->next)
        CopyPageToPageClipboard(StripCellPage(node));
}

void CopyRange(int first, int last) {
    CopiedRangeFirst = first;
    if (first >= last) {
        CopiedRangeLast = first;
        CopyPageToScratch(first);
        return;
    }
    CopiedRangeLast = last;
    ShowPageProgressBar(EditCanvasWindow, first, last, -1, -1);
    for (int page = first; page <= last; page++) {
        UpdatePageProgressBar(page);
        CopyPageToPageClipboard(page);
    }
    ClosePageProgressBar();
}

// The wait cursor for the length of a paste.
struct WaitCursorScope {
    HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
    ~WaitCursorScope() { SetCursor(previous); }
};

} // namespace

int CopyPagesToPageClipboard() {
    if (CountStripSelection() >= 2) {
        EmptyPageClipboards();
        CopyStripSelection();
        return 1;
    }
    ShowPageRangeDialog();
    int first = 0, last = 0;
    // A cancelled dialog or a range the document cannot give leaves the clipboards as they were.
    if (!ParsePageRange(PageRangeText, &first, &last, nullptr))
        return 0;
    EmptyPageClipboards();
    CopyRange(first, last);
    return 1;
}

int InsertClipboardPagesAt(int n) {
    const int k = static_cast<int>(PageClipboard.count);
    if (k < 1)
        return 0;
    if (AnimationMode && GetPageCount() + k > kAnimationPageLimit) {
        ShowPageLimitWarning();
        return 0;
    }
    // The pages go before page n; past the last stored page they are appended.
    const int stored = static_cast<int>(PageStore.count);
    if (n < 1)
        n = 1;
    if (n > stored + 1)
        n = stored + 1;
    ShowPageProgressBar(EditCanvasWindow, 1, k, -1, -1);
    PageList *held = nullptr;
    UndoRecord *step = nullptr;
    if (UndoEnabled && (step = RecordUndoStep(2, n, n + k - 1, 0, 3, n, 0, 0)) != nullptr)
        held = HoldPageList(&step->redo);
    for (int i = 1; i <= k; i++) {
        UpdatePageProgressBar(i);
        PageRecord page;
        if (!PageListGetPageRaw(&PageClipboard, &page, i))
            continue;
        PageListInsertBefore(&PageStore, &page, n + i - 1);
        if (held)
            PageListAppend(held, &page);
    }
    if (held)
        GlobalUnlock(step->redo.heldHandle);
    ClosePageProgressBar();
    DocumentModified = 1;
    return 1;
}

void PastePages(int n) {
    if (PageClipboard.count == 0 && !ScratchPage.thumbnail)
        return;
    WaitCursorScope wait;
    CommitEditedPage(CurrentPageNumber);
    if (PageClipboard.count > 0) {
        if (!InsertClipboardPagesAt(n))
            return;
    } else {
        if (AnimationMode && GetPageCount() >= kAnimationPageLimit) {
            ShowPageLimitWarning();
            return;
        }
        if (IsFreshBlankPage(&ScratchPage))
            return;
        if (n < 1)
            n = 1;
        if (n > static_cast<int>(PageStore.count) + 1)
            n = static_cast<int>(PageStore.count) + 1;
        if (!PageListInsertBefore(&PageStore, &ScratchPage, n))
            return;
        DocumentModified = 1;
        if (UndoEnabled)
            if (UndoRecord *step = RecordUndoStep(2, n, n, 0, 3, n, 0, 0))
                CopyPageRecord(&step->redo.heldPage, &ScratchPage);
    }
    // The page that now has the working page's number is loaded, so no later commit writes the
    // page that was there before over a pasted one.
    PageListGetPage(&PageStore, &CurrentPage, CurrentPageNumber);
    SelectPageInStrip(n);
    PageModified = 1;
}

void CopyPagesCommand() {
    CommitEditedPage(CurrentPageNumber);
    CopyPagesToPageClipboard();
}

void CutPagesCommand() {
    CommitEditedPage(CurrentPageNumber);
    if (!CopyPagesToPageClipboard())
        return;
    // The delete takes the strip's selection as it is, or the range just copied.
    DeletePagesGivenRange = 1;
    DeletePages();
    DeletePagesGivenRange = 0;
}

void CopySelectedPagesToClipboard() {
    CommitEditedPage(CurrentPageNumber);
    EmptyPageClipboards();
    if (CountStripSelection() >= 2)
        CopyStripSelection();
    else
        CopyRange(CurrentPageNumber, CurrentPageNumber);
}
