// The page store: a doubly linked list of nodes that each own a whole page, with a cursor.
// The same list serves as the page clipboard.
#include "core/document/page_store.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/shell/message_table.h"
#include "core/document/record_ops.h"
#include "core/shell/tasks.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

// Keeps the document's pages in a linked list and edits them by page number, counted from 1.
// Numbered operations go through PageListSelect, which moves the list's cursor (current and
// index), and then work on the cursor, so looking at a page also moves it. Inserted pages are deep
// copies made by NewNode, and the caller still owns the page it passed in. The raw calls and the
// range copies move record bytes instead, sharing handles with the node. CurrentPage is a working
// copy apart from the list, so changes to it must be stored back.
PageList PageStore = {};
PageList PageClipboard = {};
PageRecord CurrentPage = {};
PageRecord ScratchPage = {};
int CurrentPageNumber = 1;
int PageModified = 0;
int DocumentModified = 0;
// When set, new pages are marked as animation pages and InsertBlankPage applies the page limit.
int AnimationMode = 0;
// InitPageRecord takes the background size and guide lines from here, so it has to be set before
// blank pages are made.
SIZE PageSize = {640, 480};
int CopiedRangeFirst = 0;
int CopiedRangeLast = 0;

namespace {

using NodeRef = LockedBlock<PageListNode>;

// A new unlinked node holding a deep copy of the page; 0 when memory is short.
HGLOBAL NewNode(const PageRecord *page) {
    HGLOBAL h = AllocRecordBlock<PageListNode>();
    NodeRef node(h);
    if (!node) {
        GlobalFree(h);
        return 0;
    }
    // CopyPageRecord first frees what its target holds, so the new node must be a proper blank
    // page by then.
    InitPageRecord(&node->page);
    CopyPageRecord(&node->page, page);
    return h;
}

void SetPrev(HGLOBAL node, HGLOBAL prev) {
    NodeRef n(node);
    if (n)
        n->prev = prev;
}

void SetNext(HGLOBAL node, HGLOBAL next) {
    NodeRef n(node);
    if (n)
        n->next = next;
}

// A missing or unreadable node gives 0, which ends the loops that walk with this.
HGLOBAL NextOf(HGLOBAL node) {
    NodeRef n(node);
    return n ? n->next : 0;
}

HGLOBAL PrevOf(HGLOBAL node) {
    NodeRef n(node);
    return n ? n->prev : 0;
}

bool InRange(const PageList *list, int n) {
    // The sign is tested before the cast; a negative n would otherwise turn into a large unsigned
    // number.
    return n >= 1 && static_cast<uint32_t>(n) <= list->count;
}

// True for the place just past the last page: 4 in a list of three, 1 in an empty one.
bool IsAppendPosition(const PageList *list, int n) {
    return n >= 1 && static_cast<uint32_t>(n) == list->count + 1;
}

// Text of a string handle, never read past its block; empty for none.
std::string HandleText(HGLOBAL h) {
    const char *text = h ? static_cast<const char *>(GlobalLock(h)) : nullptr;
    if (!text)
        return std::string();
    std::string out(text, strnlen(text, GlobalSize(h)));
    GlobalUnlock(h);
    return out;
}

void BlankTextTail(char (&field)[kStringFieldBytes]) {
    // Bytes after the zero are leftovers that can differ between equal texts. A field without a
    // zero gives n = kStringFieldBytes, and nothing is cleared.
    size_t n = strnlen(field, kStringFieldBytes);
    std::memset(field + n, 0, kStringFieldBytes - n);
}

void BlankSoundHandles(SoundRecord *sound) {
    sound->fileName = 0;
    sound->reader = 0;
    sound->buffer = 0;
}

// The page's record bytes without its handles (their data is compared apart), the sounds'
// run-time words and what lies after the end of its texts: what a saved file would keep.
void SavedRecordBytes(const PageRecord *page, PageRecord *out) {
    std::memcpy(out, page, sizeof(*out));
    out->objectHead = 0;
    out->animationPath = 0;
    out->thumbnail = 0;
    BlankSoundHandles(&out->backgroundSound);
    BlankSoundHandles(&out->effects.in.sound);
    BlankSoundHandles(&out->effects.active.sound);
    BlankSoundHandles(&out->effects.out.sound);
    BlankTextTail(out->background.path);
    BlankTextTail(out->backgroundSoundName);
}

} // namespace

// A page that a save would lose nothing by leaving out: a fresh blank page in everything a file
// keeps of it. A colour, an effect or a sound is data, not just a picture or objects. The
// thumbnail is left out of it, being only a picture of the rest.
bool IsFreshBlankPage(const PageRecord *page) {
    if (!page)
        return false;
    if (page->objectHead != 0)
        return false;
    // Animation documents do not keep the path.
    if (!AnimationMode && !HandleText(page->animationPath).empty())
        return false;
    // The model page is built from the settings in force now. A blank page made at another
    // PageSize therefore does not count as fresh, because its stored background size differs.
    PageRecord fresh;
    InitPageRecord(&fresh);
    // Sound names are compared by text here because SavedRecordBytes removes their handles from
    // the comparison below.
    bool blank =
        HandleText(page->effects.in.sound.fileName) == HandleText(fresh.effects.in.sound.fileName) &&
        HandleText(page->effects.active.sound.fileName) == HandleText(fresh.effects.active.sound.fileName) &&
        HandleText(page->effects.out.sound.fileName) == HandleText(fresh.effects.out.sound.fileName);
    if (blank) {
        PageRecord a, b;
        SavedRecordBytes(page, &a);
        SavedRecordBytes(&fresh, &b);
        blank = std::memcmp(&a, &b, sizeof(a)) == 0;
    }
    // The defaults may have given the model page sound names of its own.
    FreePageContents(&fresh);
    return blank;
}

namespace {

// The blank-page branch of the page getters: the target becomes a blank page and a copy of it
// is appended. A target that owns its contents gives them up first.
int GetBlankAppended(PageList *list, PageRecord *target, bool targetOwnsContents) {
    if (targetOwnsContents)
        FreePageContents(target);
    // The target is a blank page afterwards even if the append fails and 0 is returned.
    InitPageRecord(target);
    return PageListAppend(list, target);
}

// Bounded copy of a fixed text field that may come from a file without its zero.
void FieldText(const char *field, char out[kStringFieldBytes + 1]) {
    // An unterminated field yields n = kStringFieldBytes, which is why out has one byte more for
    // the zero.
    size_t n = strnlen(field, kStringFieldBytes);
    std::memcpy(out, field, n);
    out[n] = 0;
}

} // namespace

// ---- List operations -------------------------------------------------------------------------

void PageListInit(PageList *list) {
    if (list)
        *list = PageList{};
}

// Leaves out one fresh blank page at the end, so the result can be one less than list->count: five
// nodes with the last two blank give 4. Code that addresses nodes uses list->count instead.
int PageListCount(const PageList *list) {
    if (!list || list->count == 0)
        return 0;
    int count = static_cast<int>(list->count);
    NodeRef tail(list->tail);
    if (tail && IsFreshBlankPage(&tail->page))
        count--;
    return count;
}

// Moves the cursor to page n as a side effect.
int PageListObjectCount(PageList *list, int n) {
    if (!list || !PageListSelect(list, n))
        return 0;
    NodeRef node(list->current);
    return node ? CountObjectChain(node->page.objectHead) : 0;
}

// Every numbered operation starts here, so even a refused number leaves the cursor on the
// nearest end of the list.
int PageListSelect(PageList *list, int n) {
    if (!list || list->count == 0)
        return 0;
    if (n < 1) {
        list->current = list->head;
        list->index = 1;
        return 0;
    }
    if (static_cast<uint32_t>(n) > list->count) {
        list->current = list->tail;
        list->index = list->count;
        return 0;
    }
    HGLOBAL h = list->head;
    // Walks n - 1 links from the head. If a node on the way cannot be read, the cursor stays where
    // it was.
    for (int i = 1; i < n && h; i++)
        h = NextOf(h);
    if (!h)
        return 0;
    list->current = h;
    list->index = static_cast<uint32_t>(n);
    return 1;
}

int PageListSelectFirst(PageList *list) {
    if (!list || list->count == 0)
        return 0;
    list->current = list->head;
    list->index = 1;
    return 1;
}

int PageListSelectNext(PageList *list) {
    // At the last page the cursor stays and 0 is returned, which ends a loop begun with
    // PageListSelectFirst.
    if (!list || !list->current || list->current == list->tail)
        return 0;
    HGLOBAL next = NextOf(list->current);
    if (!next)
        return 0;
    list->current = next;
    list->index++;
    return 1;
}

int PageListInsertAtHead(PageList *list, const PageRecord *page) {
    if (!list || !page)
        return 0;
    // The copy is made before any link changes, so running out of memory leaves the list as it
    // was.
    HGLOBAL node = NewNode(page);
    if (!node)
        return 0;
    SetNext(node, list->head);
    if (list->head)
        SetPrev(list->head, node);
    else
        list->tail = node;
    // The new page becomes number 1 and the pages behind it move up by one.
    list->head = node;
    list->count++;
    list->current = node;
    list->index = 1;
    return 1;
}

int PageListAppend(PageList *list, const PageRecord *page) {
    if (!list || !page)
        return 0;
    HGLOBAL node = NewNode(page);
    if (!node)
        return 0;
    SetPrev(node, list->tail);
    if (list->tail)
        SetNext(list->tail, node);
    else
        list->head = node;
    list->tail = node;
    list->count++;
    // The cursor follows the new page, so list->index tells the caller its number.
    list->current = node;
    list->index = list->count;
    return 1;
}

int PageListInsertAfterCurrent(PageList *list, const PageRecord *page) {
    if (!list || !page)
        return 0;
    // Without a cursor there is no place to insert at, so the page goes to the end.
    if (list->count == 0 || !list->current)
        return PageListAppend(list, page);
    HGLOBAL node = NewNode(page);
    if (!node)
        return 0;
    HGLOBAL cur = list->current;
    // The old successor is read before SetNext(cur, node) overwrites the link to it.
    HGLOBAL next = NextOf(cur);
    SetPrev(node, cur);
    SetNext(node, next);
    if (next)
        SetPrev(next, node);
    else
        list->tail = node;
    SetNext(cur, node);
    list->count++;
    list->current = node;
    // With the cursor on page 2, the new page becomes 3 and the cursor moves onto it.
    list->index++;
    return 1;
}

int PageListInsertBeforeCurrent(PageList *list, const PageRecord *page) {
    if (!list || !page)
        return 0;
    if (list->count == 0 || !list->current)
        return PageListAppend(list, page);
    HGLOBAL node = NewNode(page);
    if (!node)
        return 0;
    HGLOBAL cur = list->current;
    // The old predecessor must be fetched before SetPrev(cur, node) replaces it.
    HGLOBAL prev = PrevOf(cur);
    SetNext(node, cur);
    SetPrev(node, prev);
    if (prev)
        SetNext(prev, node);
    else
        list->head = node;
    SetPrev(cur, node);
    list->count++;
    list->current = node; // takes over the index
    return 1;
}

// n = 0 inserts at the front and count + 1 appends. Other numbers outside the list are refused,
// though the cursor still moves to the nearest end.
int PageListInsertAfter(PageList *list, const PageRecord *page, int n) {
    if (!list)
        return 0;
    if (n == 0)
        return PageListInsertAtHead(list, page);
    if (IsAppendPosition(list, n))
        return PageListAppend(list, page);
    if (!PageListSelect(list, n))
        return 0;
    return PageListInsertAfterCurrent(list, page);
}

// Both 0 and 1 put the page at the front; count + 1 appends it.
int PageListInsertBefore(PageList *list, const PageRecord *page, int n) {
    if (!list)
        return 0;
    if (n == 0)
        return PageListInsertAtHead(list, page);
    if (IsAppendPosition(list, n))
        return PageListAppend(list, page);
    if (!PageListSelect(list, n))
        return 0;
    return PageListInsertBeforeCurrent(list, page);
}

int PageListDeleteCurrent(PageList *list) {
    if (!list || !list->current)
        return 0;
    HGLOBAL cur = list->current;
    HGLOBAL prev = 0, next = 0;
    {
        NodeRef node(cur);
        if (!node)
            return 0;
        // Both neighbours are noted before the node is freed, as they are needed to close the gap.
        prev = node->prev;
        next = node->next;
        FreePageContents(&node->page);
    }
    GlobalFree(cur);
    if (prev)
        SetNext(prev, next);
    else
        list->head = next;
    if (next)
        SetPrev(next, prev);
    else
        list->tail = prev;
    list->count--;
    // The page that moves up takes over the number: deleting 2 of 3 leaves the cursor on the old
    // page 3, now 2. Deleting the last page steps back to the one before it.
    if (next) {
        list->current = next; // same index
    } else if (prev) {
        list->current = prev;
        list->index--;
    } else {
        list->current = 0;
        list->index = 0;
    }
    return 1;
}

int PageListDelete(PageList *list, int n) {
    if (!list || !PageListSelect(list, n))
        return 0;
    return PageListDeleteCurrent(list);
}

void PageListClear(PageList *list) {
    if (!list)
        return;
    while (list->head) {
        // PageListDeleteCurrent works on the cursor, so it is set to the head on each turn.
        list->current = list->head;
        list->index = 1;
        // A node that cannot be locked is not removed, and without the break the loop would not
        // end.
        if (!PageListDeleteCurrent(list))
            break;
    }
    *list = PageList{};
}

// Gives the target its own deep copy of page n. The target must be a valid record, because its old
// contents are freed. Asking for count + 1 adds a blank page to the list.
int PageListGetPage(PageList *list, PageRecord *target, int n) {
    if (!list || !target)
        return 0;
    if (IsAppendPosition(list, n))
        return GetBlankAppended(list, target, true);
    if (!PageListSelect(list, n))
        return 0;
    NodeRef node(list->current);
    if (!node)
        return 0;
    CopyPageRecord(target, &node->page);
    return 1;
}

int PageListPutPage(PageList *list, const PageRecord *page, int n) {
    if (!list || !page)
        return 0;
    if (IsAppendPosition(list, n))
        return PageListAppend(list, page);
    if (!PageListSelect(list, n))
        return 0;
    NodeRef node(list->current);
    if (!node)
        return 0;
    // The node's former contents are released inside the copy, and the caller's page stays its
    // own.
    CopyPageRecord(&node->page, page);
    return 1;
}

int PageListGetPageRaw(PageList *list, PageRecord *target, int n) {
    if (!list || !target)
        return 0;
    // A raw target shares some node's handles, so they are not released here.
    if (IsAppendPosition(list, n))
        return GetBlankAppended(list, target, false);
    if (!PageListSelect(list, n))
        return 0;
    NodeRef node(list->current);
    if (!node)
        return 0;
    // The target now shares the node's handles, so freeing them through the target would leave the
    // node with dead ones. Handles changed in the target reach the list only through
    // PageListPutPageRaw.
    std::memcpy(target, &node->page, sizeof(PageRecord));
    return 1;
}

int PageListPutPageRaw(PageList *list, const PageRecord *page, int n) {
    if (!list || !page)
        return 0;
    if (IsAppendPosition(list, n)) {
        // Here n - 1 equals the count, so the blank page lands at the end; for an empty list it is
        // 0, the insert at the head. In animation mode the page limit can refuse it.
        if (!InsertBlankPage(list, n - 1))
            return 0;
        NodeRef node(list->current);
        if (!node)
            return 0;
        // The blank page was made just now and nobody else holds its contents.
        FreePageContents(&node->page);
        std::memcpy(&node->page, page, sizeof(PageRecord));
        return 1;
    }
    if (!PageListSelect(list, n))
        return 0;
    NodeRef node(list->current);
    if (!node)
        return 0;
    // The node takes over the handles in page, and its earlier ones are overwritten without
    // release. This suits a record taken out with PageListGetPageRaw and then changed.
    std::memcpy(&node->page, page, sizeof(PageRecord));
    return 1;
}

// Returns how many pages were copied, which is less than k when the list ends first: from page 4
// of 5 with k = 3 it is 2. The array needs room for k records, whose other handles are shared with
// the nodes.
int PageListCopyOutRange(PageList *list, PageRecord *array, int first, int k) {
    if (!list || !array || !PageListSelect(list, first) || k <= 0)
        return 0;
    int copied = 0;
    for (HGLOBAL h = list->current; h && copied < k; h = NextOf(h)) {
        NodeRef node(h);
        if (!node)
            break;
        PageRecord &slot = array[copied];
        std::memcpy(&slot, &node->page, sizeof(PageRecord));
        char name[kStringFieldBytes + 1];
        // The sound handle is rebuilt from the stored name, and the name field may lack its zero.
        FieldText(slot.backgroundSoundName, name);
        if (name[0]) {
            slot.backgroundSound.fileName = 0; // the node keeps its own handle
            SetStringHandle(&slot.backgroundSound.fileName, name);
        }
        copied++;
    }
    return copied;
}

// Writes over pages that already exist and adds none, so records past the end of the list are not
// stored.
int PageListCopyInRange(PageList *list, PageRecord *array, int first, int k) {
    if (!list || !array || !PageListSelect(list, first) || k <= 0)
        return 0;
    int copied = 0;
    for (HGLOBAL h = list->current; h && copied < k; h = NextOf(h)) {
        NodeRef node(h);
        if (!node)
            break;
        PageRecord &page = node->page;
        std::memcpy(&page, &array[copied], sizeof(PageRecord));
        // The name field is refreshed from the handle only when this page starts a sound;
        // otherwise it is emptied, so PageListCopyOutRange makes no new handle from an old name.
        if (page.backgroundSound.loaded == BackgroundSoundStart)
            CopyStringHandleOut(page.backgroundSoundName, &page.backgroundSound.fileName);
        else
            page.backgroundSoundName[0] = 0;
        copied++;
    }
    return copied;
}

// ---- Blank pages -----------------------------------------------------------------------------

int InsertBlankPage(PageList *list, int n) {
    if (!list)
        return 0;
    // PageListCount does not count a fresh blank page at the end, so such a page does not use up
    // the limit.
    if (AnimationMode && PageListCount(list) >= kAnimationPageLimit + 1) {
        ShowPageLimitWarning();
        return 0;
    }
    PageRecord blank;
    InitPageRecord(&blank);
    int ok;
    if (n == 0)
        ok = PageListInsertAtHead(list, &blank);
    else if (InRange(list, n) && PageListSelect(list, n))
        ok = PageListInsertAfterCurrent(list, &blank);
    else
        ok = PageListAppend(list, &blank);
    // The list has its own copy, so whatever the local page was given by the defaults is released.
    FreePageContents(&blank);
    return ok ? static_cast<int>(list->index) : 0;
}

// ---- Document level --------------------------------------------------------------------------

int GetPageCount() {
    return PageListCount(&PageStore);
}

void ResetDocumentToOnePage() {
    PageListClear(&PageStore);
    // The list is empty at this point, so page 1 is not in range and the blank page is appended.
    InsertBlankPage(&PageStore, 1);
    PageListGetPage(&PageStore, &CurrentPage, 1);
    CurrentPageNumber = 1;
}

// Leaves the store without pages and CurrentPageNumber unchanged; ResetDocumentToOnePage sets up a
// usable document again.
void ClearWorkingPageAndList() {
    FreePageContents(&CurrentPage);
    CurrentPage.pageKind = 0;
    PageListClear(&PageStore);
}

void FreeDocumentPageLists() {
    PageListClear(&PageStore);
    PageListClear(&PageClipboard);
}

int StorePageUnlessEmptyTail(int n, const PageRecord *page) {
    if (!page)
        return 0;
    // Keeps a blank working page past the last counted page from lengthening the document.
    if (n > GetPageCount() && IsFreshBlankPage(page))
        return 0;
    // Comes before the store because PageListPutPage copies the page as it stands at that moment.
    CommitSelectedObject();
    return PageListPutPage(&PageStore, page, n);
}

// Moves the cursor of PageStore to page n and the cursor of the receiving list to the new copy.
int AppendPageCopy(int n, PageList *list) {
    if (!list || !PageListSelect(&PageStore, n))
        return 0;
    NodeRef node(PageStore.current);
    if (!node)
        return 0;
    return PageListAppend(list, &node->page);
}

int CopyPageToPageClipboard(int n) {
    return AppendPageCopy(n, &PageClipboard);
}

void InsertPageListAt(int n, PageList *list) {
    if (!list || list == &PageStore || list->count == 0)
        return;
    std::vector<HGLOBAL> pages;
    for (HGLOBAL h = list->head; h; h = NextOf(h))
        pages.push_back(h);
    // The cast makes a negative n a large number, so it appends as well.
    if (static_cast<uint32_t>(n) > PageStore.count && PageStore.count > 0) {
        // Past the last page the pages are appended, in their order.
        for (HGLOBAL h : pages) {
            NodeRef node(h);
            if (node)
                PageListAppend(&PageStore, &node->page);
        }
        return;
    }
    PageListSelect(&PageStore, n);
    // Each inserted page becomes the current one, so going from back to front keeps the order: for
    // A, B before page 2, B goes in front of it and then A in front of B. In an empty store the
    // first insert simply appends.
    for (size_t i = pages.size(); i-- > 0;) {
        NodeRef node(pages[i]);
        if (node)
            PageListInsertBeforeCurrent(&PageStore, &node->page);
    }
}

// ---- Page ranges -----------------------------------------------------------------------------

namespace {

void SkipBlanks(const char *&p) {
    while (*p == ' ' || *p == '\t')
        p++;
}

// Decimal digits, saturating instead of overflowing; 0 when there are none.
int ReadNumber(const char *&p) {
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        // Once the value exceeds INT_MAX it stops growing, which keeps it within long long, but
        // the remaining digits are still consumed.
        if (value <= INT_MAX)
            value = value * 10 + (*p - '0');
        p++;
    }
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace

namespace {

// A range the document cannot give: tell the user (and the caller) which box it was.
int RefusePageRange(PageRangeMessage *message) {
    if (message)
        *message = PageRangeMessage{111, 108};
    ShowMessageEntry(GetActiveWindow(), 111, 108, MB_OK);
    return 0;
}

} // namespace

// Reads "from", "from-to", "from-" or "-to". With 10 pages, "3" gives 3 to 3, "3-" gives 3 to 10,
// "-5" gives 1 to 5 and "4-20" gives 4 to 10, while "12" and "5-2" are refused. Blank text returns
// 0 with no message box and a message of {0, 0}, so the caller can tell it from a refusal.
int ParsePageRange(const char *text, int *first, int *last, PageRangeMessage *message) {
    if (message)
        *message = PageRangeMessage{0, 0};
    if (!text)
        return 0;
    const char *p = text;
    SkipBlanks(p);
    if (!*p)
        return 0;
    const int count = GetPageCount();
    int from = ReadNumber(p);
    if (from == 0)
        from = 1;
    // The start is refused and not clamped, unlike the end. With a page count of 0 this refuses
    // whatever number is given.
    if (from > count)
        return RefusePageRange(message);
    SkipBlanks(p);
    int to = from;
    if (*p == '-') {
        p++;
        SkipBlanks(p);
        // Nothing after the dash means up to the last page. Text there that is not a number reads
        // as 0 and is refused below as a backward range.
        to = *p ? ReadNumber(p) : count;
    }
    if (to > count)
        to = count;
    // A backward range would reach the page commands as a single page.
    if (to < from)
        return RefusePageRange(message);
    // The results are written only on success, so a refused text leaves the caller's values as
    // they were.
    if (first)
        *first = from;
    if (last)
        *last = to;
    return 1;
}

void ShowPageLimitWarning() {
    ShowMessageEntry(0, 227, 226, MB_ICONEXCLAMATION);
}

void ShowFrameLimitWarning() {
    ShowMessageEntry(0, 228, 226, MB_ICONEXCLAMATION);
}
