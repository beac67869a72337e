// The page store of the open document, the page clipboard and the working page.
#pragma once

#include <cstdint>

#include "core/document/records.h"

// ---- Document page state ----------------------------------------------------------------------
extern PageList PageStore;     // the document's pages
extern PageList PageClipboard; // pages cut or copied by the page commands
extern PageRecord CurrentPage; // working copy of the page being edited
extern PageRecord ScratchPage; // single page copied from the strip's popup
extern int CurrentPageNumber;  // 1-based
extern int PageModified;
extern int DocumentModified;
extern int AnimationMode;    // an animation document is being edited
extern SIZE PageSize;        // page size of editing, 640 x 480
extern int CopiedRangeFirst; // range of the last Copy, deleted again by Cut
extern int CopiedRangeLast;

// Animation documents hold at most this many pages.
constexpr int kAnimationPageLimit = 100;

// ---- List operations (first argument: the list) ----------------------------------------------
void PageListInit(PageList *list);
// Pages of the list; a tail page that is still a fresh blank page in everything a file keeps
// of it does not count.
int PageListCount(const PageList *list);
// A page a save would lose nothing by leaving out: a fresh blank page in everything a file
// keeps of it (its thumbnail aside).
bool IsFreshBlankPage(const PageRecord *page);
int PageListObjectCount(PageList *list, int n);
int PageListSelect(PageList *list, int n);
int PageListSelectFirst(PageList *list);
int PageListSelectNext(PageList *list);
int PageListInsertAtHead(PageList *list, const PageRecord *page);
int PageListAppend(PageList *list, const PageRecord *page);
int PageListInsertAfterCurrent(PageList *list, const PageRecord *page);
int PageListInsertBeforeCurrent(PageList *list, const PageRecord *page);
int PageListInsertAfter(PageList *list, const PageRecord *page, int n);
int PageListInsertBefore(PageList *list, const PageRecord *page, int n);
int PageListDeleteCurrent(PageList *list);
int PageListDelete(PageList *list, int n);
void PageListClear(PageList *list);
int PageListGetPage(PageList *list, PageRecord *target, int n);
int PageListPutPage(PageList *list, const PageRecord *page, int n);
// The target shares the node's handles and must not free them.
int PageListGetPageRaw(PageList *list, PageRecord *target, int n);
// The node takes over the page's handles.
int PageListPutPageRaw(PageList *list, const PageRecord *page, int n);
int PageListCopyOutRange(PageList *list, PageRecord *array, int first, int k);
int PageListCopyInRange(PageList *list, PageRecord *array, int first, int k);

// ---- Blank pages ------------------------------------------------------------------------------
// Inserts a blank page after page n (0: at the head; not an existing page: appended). Refused
// in animation mode once the list counts 101 pages (warning shown, result 0); otherwise the
// list's current index.
int InsertBlankPage(PageList *list, int n);

// ---- Document level ---------------------------------------------------------------------------
int GetPageCount();
void ResetDocumentToOnePage();
void ClearWorkingPageAndList();
void FreeDocumentPageLists();
int StorePageUnlessEmptyTail(int n, const PageRecord *page);
int AppendPageCopy(int n, PageList *list);
int CopyPageToPageClipboard(int n);
void InsertPageListAt(int n, PageList *list);
// Entries of the page strip's multi-selection, and 1 when each names a page within the count.
int CountStripSelection();
int AllStripSelectionsValid();
// Page > Copy and Page > Cut.
void CopyPagesCommand();
void CutPagesCommand();

// ---- Page ranges ------------------------------------------------------------------------------
// The message box a range text asks for: message-table entries (0 when none).
struct PageRangeMessage {
    int textEntry;
    int captionEntry;
};

// Reads "n", "n-m" or "n-" (blanks and tabs allowed around the numbers) against the page
// count. 1 with first and last set; 0 otherwise. A range the document cannot give shows the
// message box (entries 111/108) and names it in *message; an empty text shows nothing.
int ParsePageRange(const char *text, int *first, int *last, PageRangeMessage *message);

void ShowPageLimitWarning();
void ShowFrameLimitWarning();
