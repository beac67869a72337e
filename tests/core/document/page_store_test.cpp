// The page store: list operations with their cursor, the count rule, deep page copies,
// the page clipboard and page ranges.
#include <functional>
#include <string>

#include "platform/user/msgbox.h"
#include "tests/core/doc_test_util.h"

namespace {

// Pages are told apart by a label kept in their grid spacing.
PageRecord LabelledPage(int16_t label, bool withPicture = true) {
    // The page is returned by value, so the caller takes over its contents and releases them with
    // FreePageContents.
    PageRecord page;
    InitPageRecord(&page);
    page.gridX = label;
    // The picture path makes the page differ from a fresh blank one, which the page count would
    // leave out at the end of the list.
    if (withPicture)
        std::strcpy(page.background.path, "C:\\BACK\\P.JPG");
    return page;
}

// Walks the next links from the head, so an empty list gives an empty vector. Each node is locked
// for just its own pass through the loop, and a node that cannot be locked ends the walk.
std::vector<int> Labels(const PageList &list) {
    std::vector<int> out;
    for (HGLOBAL h = list.head; h;) {
        LockedBlock<PageListNode> n(h);
        if (!n)
            break;
        out.push_back(n->page.gridX);
        h = n->next;
    }
    return out;
}

// Follows the prev links from the tail and puts each label in front, so a list visited as 3, 2, 1
// comes out as 1, 2, 3 and can be compared directly with the result of Labels.
std::vector<int> LabelsBackward(const PageList &list) {
    std::vector<int> out;
    for (HGLOBAL h = list.tail; h;) {
        LockedBlock<PageListNode> n(h);
        if (!n)
            break;
        out.insert(out.begin(), n->page.gridX);
        h = n->prev;
    }
    return out;
}

// Gives -1 when the list has no current page, a value that no page in these tests has as its
// label.
int CurrentLabel(const PageList &list) {
    LockedBlock<PageListNode> n(list.current);
    return n ? n->page.gridX : -1;
}

// The list keeps a copy of its own, so each source page is freed right after it is appended. The
// cursor ends on the last page added.
void Fill(PageList *list, const std::vector<int> &labels) {
    for (int label : labels) {
        PageRecord page = LabelledPage(static_cast<int16_t>(label));
        PageListAppend(list, &page);
        FreePageContents(&page);
    }
}

class PageStoreTest : public DocModelTest {};

// The labels are the whole list expected afterwards and the index is the cursor's page number,
// counted from 1.
struct ListCase {
    const char *name;
    int selectFirst; // page to put the cursor on first, 0 = leave it
    // Operations without a page number fit this signature directly; the others are wrapped in a
    // lambda that supplies the number.
    std::function<int(PageList *, const PageRecord *)> op;
    int result;
    std::vector<int> labels;
    int index;
};

TEST_F(PageStoreTest, ListOperationsAtHeadMiddleAndTailMoveTheCursor) {
    // A successful insertion leaves the cursor on the new page. After a deletion it rests on the
    // page that took over the number, or on the new last page: deleting 2 of three leaves it on
    // label 3, and deleting 3 leaves it on label 2. One past the count is accepted as an insertion
    // point and acts as an append, so with three pages 4 works and 5 is refused.
    const ListCase cases[] = {
        {"insert at head", 0, PageListInsertAtHead, 1, {9, 1, 2, 3}, 1},
        {"append", 0, PageListAppend, 1, {1, 2, 3, 9}, 4},
        {"after current at head", 1, PageListInsertAfterCurrent, 1, {1, 9, 2, 3}, 2},
        {"after current at tail", 3, PageListInsertAfterCurrent, 1, {1, 2, 3, 9}, 4},
        {"before current at head", 1, PageListInsertBeforeCurrent, 1, {9, 1, 2, 3}, 1},
        {"before current in the middle", 2, PageListInsertBeforeCurrent, 1, {1, 9, 2, 3}, 2},
        {"after page 0",
         0,
         [](PageList *l, const PageRecord *p) { return PageListInsertAfter(l, p, 0); },
         1,
         {9, 1, 2, 3},
         1},
        {"after page 2",
         0,
         [](PageList *l, const PageRecord *p) { return PageListInsertAfter(l, p, 2); },
         1,
         {1, 2, 9, 3},
         3},
        {"after count + 1",
         0,
         [](PageList *l, const PageRecord *p) { return PageListInsertAfter(l, p, 4); },
         1,
         {1, 2, 3, 9},
         4},
        {"after count + 2",
         0,
         [](PageList *l, const PageRecord *p) { return PageListInsertAfter(l, p, 5); },
         0,
         {1, 2, 3},
         3},
        {"before page 1",
         0,
         [](PageList *l, const PageRecord *p) { return PageListInsertBefore(l, p, 1); },
         1,
         {9, 1, 2, 3},
         1},
        {"before page 3",
         0,
         [](PageList *l, const PageRecord *p) { return PageListInsertBefore(l, p, 3); },
         1,
         {1, 2, 9, 3},
         3},
        {"before count + 1",
         0,
         [](PageList *l, const PageRecord *p) { return PageListInsertBefore(l, p, 4); },
         1,
         {1, 2, 3, 9},
         4},
        {"before page -1",
         0,
         [](PageList *l, const PageRecord *p) { return PageListInsertBefore(l, p, -1); },
         0,
         {1, 2, 3},
         1},
        {"delete head",
         0,
         [](PageList *l, const PageRecord *) { return PageListDelete(l, 1); },
         1,
         {2, 3},
         1},
        {"delete middle",
         0,
         [](PageList *l, const PageRecord *) { return PageListDelete(l, 2); },
         1,
         {1, 3},
         2},
        {"delete tail",
         0,
         [](PageList *l, const PageRecord *) { return PageListDelete(l, 3); },
         1,
         {1, 2},
         2},
        {"delete beyond",
         0,
         [](PageList *l, const PageRecord *) { return PageListDelete(l, 4); },
         0,
         {1, 2, 3},
         3},
        {"delete current in the middle",
         2,
         [](PageList *l, const PageRecord *) { return PageListDeleteCurrent(l); },
         1,
         {1, 3},
         2},
    };
    for (const auto &c : cases) {
        // The list is local, so the operations must work on the list they are given and not on the
        // document's global one.
        PageList list = {};
        Fill(&list, {1, 2, 3});
        // Rows with 0 start where Fill left the cursor, on page 3.
        if (c.selectFirst) {
            ASSERT_EQ(PageListSelect(&list, c.selectFirst), 1);
        }
        PageRecord page = LabelledPage(9);
        EXPECT_EQ(c.op(&list, &page), c.result) << c.name;
        FreePageContents(&page);
        EXPECT_EQ(Labels(list), c.labels) << c.name;
        // An operation that mends just the next links would pass the forward check, so the chain
        // is also read from the tail.
        EXPECT_EQ(LabelsBackward(list), c.labels) << c.name << ": backward links";
        EXPECT_EQ(list.count, c.labels.size()) << c.name;
        EXPECT_EQ(static_cast<int>(list.index), c.index) << c.name;
        // The cursor is kept both as a number and as a handle, and the two must name the same
        // page. The number starts at 1, hence the subtraction.
        EXPECT_EQ(CurrentLabel(list), c.labels[c.index - 1]) << c.name;
        PageListClear(&list);
    }
}

TEST_F(PageStoreTest, EmptyListInsertsAndDeletingTheOnlyPageEmptiesIt) {
    PageList list = {};
    PageRecord page = LabelledPage(5);
    // With no pages, selecting and deleting are refused with a result of 0.
    EXPECT_EQ(PageListSelect(&list, 1), 0);
    EXPECT_EQ(PageListDeleteCurrent(&list), 0);
    // There is no current page to insert after, yet the insertion succeeds: the new page becomes
    // head, tail and current page at once.
    EXPECT_EQ(PageListInsertAfterCurrent(&list, &page), 1);
    EXPECT_EQ(list.index, 1u);
    EXPECT_EQ(list.head, list.tail);
    EXPECT_EQ(PageListDelete(&list, 1), 1);
    // Deleting the only page must reset the numbers and all three handles, or a later operation
    // would start from a node that has been freed.
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.index, 0u);
    EXPECT_EQ(list.current, 0u);
    EXPECT_EQ(list.head, 0u);
    EXPECT_EQ(list.tail, 0u);
    FreePageContents(&page);
}

TEST_F(PageStoreTest, SelectingOutsideTheListRestsOnAnEnd) {
    PageList list = {};
    Fill(&list, {1, 2, 3});
    // A result of 0 does not mean that the cursor stayed put. Page 0 moves it to the first page
    // and page 7 to the third.
    EXPECT_EQ(PageListSelect(&list, 0), 0);
    EXPECT_EQ(CurrentLabel(list), 1);
    EXPECT_EQ(PageListSelect(&list, 7), 0);
    EXPECT_EQ(CurrentLabel(list), 3);
    EXPECT_EQ(list.index, 3u);
    // The cursor is already on the last page, so there is no next one to select.
    EXPECT_EQ(PageListSelectNext(&list), 0);
    EXPECT_EQ(PageListSelectFirst(&list), 1);
    EXPECT_EQ(PageListSelectNext(&list), 1);
    EXPECT_EQ(CurrentLabel(list), 2);
    EXPECT_EQ(list.index, 2u);
    PageListClear(&list);
}

TEST_F(PageStoreTest, AnEmptyLastPageIsNotCounted) {
    PageList list = {};
    EXPECT_EQ(PageListCount(&list), 0);
    PageRecord blank;
    InitPageRecord(&blank);
    PageListAppend(&list, &blank);
    EXPECT_EQ(PageListCount(&list), 0) << "a document whose only page is empty has 0 pages";

    // One object makes it count.
    HGLOBAL object = NewObject(ObjectShapeA);
    {
        // The object handle is put straight into the stored page, which owns it from then on. That
        // is why the test does not delete the object itself.
        LockedBlock<PageListNode> n(list.tail);
        n->page.objectHead = object;
    }
    EXPECT_EQ(PageListCount(&list), 1);
    EXPECT_EQ(PageListObjectCount(&list, 1), 1);
    // A page number beyond the list gives a count of 0 objects.
    EXPECT_EQ(PageListObjectCount(&list, 2), 0);

    // An empty page counts when it is not the last one.
    PageListInsertAtHead(&list, &blank);
    EXPECT_EQ(PageListCount(&list), 2);
    // The list is now blank, object, blank. The last page is left out, so the count stays at 2
    // although three pages are stored.
    PageListAppend(&list, &blank);
    EXPECT_EQ(PageListCount(&list), 2);
    PageRecord picture = LabelledPage(2, true);
    // With a picture page at the end, the blank page before it is no longer the last one and
    // counts again, so the result goes from 2 straight to 4.
    PageListAppend(&list, &picture);
    EXPECT_EQ(PageListCount(&list), 4);
    FreePageContents(&blank);
    FreePageContents(&picture);
    PageListClear(&list);
}

// The change works on the page inside the list, so the count sees exactly the fields set here.
struct TailCase {
    const char *name;
    std::function<void(PageRecord &)> change; // applied to the stored tail page
    bool counts;
};

// Listed by its name rather than as a byte dump.
void PrintTo(const TailCase &c, std::ostream *os) {
    *os << c.name;
}

class TailPageCount : public DocModelTest, public ::testing::WithParamInterface<TailCase> {};

// A tail page is left out only when a save would lose nothing by it.
TEST_P(TailPageCount, ATailPageCountsUnlessItIsStillAFreshBlankPage) {
    const TailCase &c = GetParam();
    // GetPageCount reads the global store, so the pages go there. The labelled first page is
    // counted in every case, which leaves the tail page to decide between 1 and 2.
    Fill(&PageStore, {1});
    PageRecord blank;
    InitPageRecord(&blank);
    PageListAppend(&PageStore, &blank);
    FreePageContents(&blank);
    {
        LockedBlock<PageListNode> tail(PageStore.tail);
        c.change(tail->page);
    }
    EXPECT_EQ(GetPageCount(), c.counts ? 2 : 1);
}

// The first four rows leave the page as good as fresh; each of the others sets something that has
// to be kept. The names become part of the test names, so they may not contain spaces or
// punctuation.
const TailCase kTailCases[] = {
    {"FreshBlankPage", [](PageRecord &) {}, false},
    {"PicturePathEmptiedAgain",
     [](PageRecord &p) {
         // Only the first byte is cleared and the rest of the old path stays behind it. The path
         // must be judged as a string, since comparing the whole array would make this page count.
         std::strcpy(p.background.path, "C:\\BACK\\OLD.JPG");
         p.background.path[0] = 0;
     },
     false},
    {"RunTimeSoundWordsOnly", [](PageRecord &p) { p.backgroundSound.reader = 77; }, false},
    {"ThumbnailOnly", [](PageRecord &p) { p.thumbnail = GlobalAlloc(GHND, kThumbnailBytes); }, false},
    {"ColourKeyedBackground",
     [](PageRecord &p) {
         // No picture path is set here: the trim settings alone are enough to make the page count.
         p.background.trimMode = 2;
         p.background.trimCode = 0x00FF0000;
     },
     true},
    {"InEffect", [](PageRecord &p) { p.effects.in.code = 3; }, true},
    {"EffectSound", [](PageRecord &p) { SetSoundSlotFileName(&p.effects.out.sound, "BELL.WAV"); }, true},
    {"BackgroundSound",
     [](PageRecord &p) {
         std::strcpy(p.backgroundSoundName, "MUSIC.WAV");
         p.backgroundSound.loaded = BackgroundSoundStart;
     },
     true},
    {"PageTiming", [](PageRecord &p) { p.timing[1].mode = TimingTimer; }, true},
    {"AnimationPath", [](PageRecord &p) { p.animationPath = MakeString("WALK.EDA"); }, true},
    {"GridSpacing", [](PageRecord &p) { p.gridX = 20; }, true},
    {"Object", [](PageRecord &p) { p.objectHead = NewObject(ObjectShapeA); }, true},
};

INSTANTIATE_TEST_SUITE_P(PageStore, TailPageCount, ::testing::ValuesIn(kTailCases),
                         [](const ::testing::TestParamInfo<TailCase> &info) { return info.param.name; });

TEST_F(PageStoreTest, AWorkingPageWithOnlyAnEffectIsStoredBeyondTheCount) {
    ResetDocumentToOnePage();
    // The stored page is blank, so the count is 0 and page 1 lies beyond it. A working page that
    // is blank as well is then not stored.
    EXPECT_EQ(StorePageUnlessEmptyTail(1, &CurrentPage), 0);
    // An effect code is enough to have the page stored, and the stored page then raises the count
    // to 1.
    CurrentPage.effects.in.code = 3;
    EXPECT_EQ(StorePageUnlessEmptyTail(1, &CurrentPage), 1);
    EXPECT_EQ(GetPageCount(), 1);
}

struct OutOfRangeCase {
    const char *name;
    std::function<int(PageList *, PageRecord *)> op;
    int index; // where the cursor rests afterwards
};

// Every numbered operation addresses its page first, so a number outside the list leaves the
// cursor on the nearest end even though the operation is refused.
TEST_F(PageStoreTest, RefusedNumbersLeaveTheCursorOnTheNearestEnd) {
    const OutOfRangeCase cases[] = {
        {"delete beyond", [](PageList *l, PageRecord *) { return PageListDelete(l, 9); }, 3},
        {"delete page 0", [](PageList *l, PageRecord *) { return PageListDelete(l, 0); }, 1},
        {"get beyond", [](PageList *l, PageRecord *p) { return PageListGetPage(l, p, 9); }, 3},
        {"get page -1", [](PageList *l, PageRecord *p) { return PageListGetPage(l, p, -1); }, 1},
        {"put beyond", [](PageList *l, PageRecord *p) { return PageListPutPage(l, p, 9); }, 3},
        {"get raw page 0", [](PageList *l, PageRecord *p) { return PageListGetPageRaw(l, p, 0); }, 1},
        {"put raw beyond", [](PageList *l, PageRecord *p) { return PageListPutPageRaw(l, p, 9); }, 3},
        {"insert after beyond", [](PageList *l, PageRecord *p) { return PageListInsertAfter(l, p, 9); }, 3},
        {"insert before page -1", [](PageList *l, PageRecord *p) { return PageListInsertBefore(l, p, -1); },
         1},
        {"copy out from beyond", [](PageList *l, PageRecord *p) { return PageListCopyOutRange(l, p, 9, 1); },
         3},
        {"copy in from page 0", [](PageList *l, PageRecord *p) { return PageListCopyInRange(l, p, 0, 1); },
         1},
        {"object count beyond", [](PageList *l, PageRecord *) { return PageListObjectCount(l, 9); }, 3},
        {"clipboard copy beyond", [](PageList *, PageRecord *) { return CopyPageToPageClipboard(9); }, 3},
    };
    for (const auto &c : cases) {
        Fill(&PageStore, {1, 2, 3});
        // Starting in the middle makes a move to either end visible.
        ASSERT_EQ(PageListSelect(&PageStore, 2), 1);
        PageRecord page = LabelledPage(9);
        // Besides returning 0, a refused operation must leave the pages alone, so label 9 must not
        // turn up in the list.
        EXPECT_EQ(c.op(&PageStore, &page), 0) << c.name;
        FreePageContents(&page);
        EXPECT_EQ(Labels(PageStore), (std::vector<int>{1, 2, 3})) << c.name;
        EXPECT_EQ(static_cast<int>(PageStore.index), c.index) << c.name;
        // Labels and positions are the same numbers here, so the expected index serves for both.
        EXPECT_EQ(CurrentLabel(PageStore), c.index) << c.name;
        PageListClear(&PageStore);
    }
    // The clipboard row was refused as well, so nothing may have been copied.
    EXPECT_EQ(PageClipboard.count, 0u);
}

TEST_F(PageStoreTest, GettingThePageAfterTheLastMakesABlankPageAndGrowsTheList) {
    Fill(&PageStore, {1, 2});
    PageRecord target = LabelledPage(7);
    target.objectHead = NewObject(ObjectImage); // owned by the target, released on the way
    // Page 3 is one past the end of a two-page list, which this call accepts by adding a page.
    EXPECT_EQ(PageListGetPage(&PageStore, &target, 3), 1);
    EXPECT_EQ(PageStore.count, 3u);
    // A grid spacing of 50 marks a page fresh from InitPageRecord, so the target's old label 7 has
    // been replaced.
    EXPECT_EQ(target.gridX, 50);
    EXPECT_EQ(target.objectHead, 0u);
    EXPECT_EQ(target.background.path[0], 0);
    // The list has grown to three pages, so 4 would be the next number accepted and 5 is refused.
    EXPECT_EQ(PageListGetPage(&PageStore, &target, 5), 0);
    EXPECT_EQ(PageListGetPage(&PageStore, &target, 2), 1);
    EXPECT_EQ(target.gridX, 2);
    FreePageContents(&target);
}

TEST_F(PageStoreTest, StoredPagesAreDeepCopies) {
    PageRecord page = LabelledPage(4);
    page.objectHead = NewObject(ObjectText);
    page.thumbnail = GlobalAlloc(GHND, kThumbnailBytes);
    page.animationPath = MakeString("A.EDA");
    SetSoundSlotFileName(&page.effects.in.sound, "IN.WAV");
    // The store is empty, so page 1 is one past its end and the call adds it. The checks below
    // need that page, hence the assertion.
    ASSERT_EQ(PageListPutPage(&PageStore, &page, 1), 1);
    {
        LockedBlock<PageListNode> n(PageStore.head);
        EXPECT_NE(n->page.objectHead, page.objectHead);
        EXPECT_NE(n->page.thumbnail, page.thumbnail);
        EXPECT_NE(n->page.animationPath, page.animationPath);
        EXPECT_NE(n->page.effects.in.sound.fileName, page.effects.in.sound.fileName);
        EXPECT_EQ(GlobalSize(n->page.thumbnail), kThumbnailBytes);
    }
    // The source is released before the stored strings and objects are read again. Had the store
    // shared a handle, those reads would meet freed memory.
    FreePageContents(&page);
    // Freeing a page also empties its picture path, which is plain text in the record and not a
    // handle.
    EXPECT_EQ(page.background.path[0], 0);
    {
        LockedBlock<PageListNode> n(PageStore.head);
        EXPECT_EQ(StringOf(n->page.animationPath), "A.EDA");
        EXPECT_EQ(StringOf(n->page.effects.in.sound.fileName), "IN.WAV");
        EXPECT_EQ(CountObjectChain(n->page.objectHead), 1);
    }
    // Copying without the thumbnail leaves the target's handle 0.
    PageRecord copy = {};
    {
        // This uses the stored page as its source, whose thumbnail is set, so a 0 in the copy
        // comes from the function and not from the source.
        LockedBlock<PageListNode> n(PageStore.head);
        CopyPageRecordNoThumbnail(&copy, &n->page);
    }
    EXPECT_EQ(copy.thumbnail, 0u);
    EXPECT_EQ(CountObjectChain(copy.objectHead), 1);
    FreePageContents(&copy);
}

// Chain A (head), B, C: A follows C by handle, B holds the chain position 2, C follows an
// object of another page.
TEST_F(PageStoreTest, CopiedPagesFollowTheCopiesOfTheirObjects) {
    HGLOBAL a = NewObject(ObjectShapeA), b = NewObject(ObjectShapeA), c = NewObject(ObjectShapeA);
    HGLOBAL stranger = NewObject(ObjectImage);
    PageRecord page = LabelledPage(1);
    page.objectHead = LinkChain({a, b, c});
    WithObject(a, [&](ObjectRecord &o) { o.link.down.block = c; });
    WithObject(b, [&](ObjectRecord &o) { o.link.down.block = 2; });
    WithObject(c, [&](ObjectRecord &o) { o.link.down.block = stranger; });

    PageRecord copy = {};
    CopyPageRecord(&copy, &page);
    std::vector<HGLOBAL> chain = ChainOf(copy.objectHead);
    ASSERT_EQ(chain.size(), 3u);
    // A's reference has moved from the original C to the copy of C, found by its place in the
    // chain.
    WithObject(chain[0], [&](ObjectRecord &o) { EXPECT_EQ(o.link.down.block, chain[2]); });
    WithObject(chain[1], [&](ObjectRecord &o) { EXPECT_EQ(o.link.down.block, 2u) << "positions are left"; });
    // The followed object is not on the copied page, so it has no copy to point to and the
    // reference is cleared.
    WithObject(chain[2], [&](ObjectRecord &o) { EXPECT_EQ(o.link.down.block, 0u); });

    FreePageContents(&copy);
    FreePageContents(&page);
    // The stranger is in neither chain, so freeing the two pages does not release it.
    DeleteObjectRecord(&stranger);
}

TEST_F(PageStoreTest, FollowedObjectsConvertToPositionsAndBack) {
    HGLOBAL a = NewObject(ObjectShapeA), b = NewObject(ObjectShapeA), c = NewObject(ObjectShapeA);
    HGLOBAL head = LinkChain({a, b, c});
    WithObject(a, [&](ObjectRecord &o) { o.link.down.block = c; });
    WithObject(b, [&](ObjectRecord &o) { o.link.down.block = b; });
    // The flag 1 turns handles into chain positions counted from 1: A, which follows C, gets 3,
    // and B, which follows itself, gets 2. The flag 0 turns positions back into handles.
    ConvertFollowedObjectRefs(head, 1);
    WithObject(a, [&](ObjectRecord &o) { EXPECT_EQ(o.link.down.block, 3u); });
    WithObject(b, [&](ObjectRecord &o) { EXPECT_EQ(o.link.down.block, 2u); });
    // No object has position 9 in a chain of three, so the way back must clear it to 0 and not
    // leave a number that would be taken for a handle.
    WithObject(c, [&](ObjectRecord &o) { o.link.down.block = 9; }); // beyond the chain
    ConvertFollowedObjectRefs(head, 0);
    WithObject(a, [&](ObjectRecord &o) { EXPECT_EQ(o.link.down.block, c); });
    WithObject(b, [&](ObjectRecord &o) { EXPECT_EQ(o.link.down.block, b) << "naming itself"; });
    WithObject(c, [&](ObjectRecord &o) { EXPECT_EQ(o.link.down.block, 0u); });
    EXPECT_EQ(GetChainNumberOfObject(head, c), 3);
    // Because positions start at 1, 0 is free to mean that no object was found.
    EXPECT_EQ(GetChainNumberOfObject(head, 0), 0);
    EXPECT_EQ(GetObjectByChainNumber(head, 2), b);
    EXPECT_EQ(GetObjectByChainNumber(head, 4), 0u);
    FreeObjectChain(head);
}

TEST_F(PageStoreTest, AnObjectFollowingItselfKeepsItsReferenceThroughASaveAndLoad) {
    HGLOBAL a = NewObject(ObjectShapeA), b = NewObject(ObjectShapeA);
    HGLOBAL head = LinkChain({a, b});
    WithObject(b, [&](ObjectRecord &o) { o.link.down.block = b; });
    ConvertFollowedObjectRefs(head, 1); // as written
    WithObject(b, [&](ObjectRecord &o) { EXPECT_EQ(o.link.down.block, 2u); });
    ConvertFollowedObjectRefs(head, 0); // as read back
    WithObject(b, [&](ObjectRecord &o) { EXPECT_EQ(o.link.down.block, b); });
    // The second conversion to positions shows that the handle restored by the load is a full
    // replacement for the first one.
    ConvertFollowedObjectRefs(head, 1); // and written again
    WithObject(b, [&](ObjectRecord &o) { EXPECT_EQ(o.link.down.block, 2u); });
    FreeObjectChain(head);
}

TEST_F(PageStoreTest, ClipboardPagesGoInBeforeTheChosenPageInTheirOrder) {
    struct Case {
        int at;
        std::vector<int> expected;
    };
    // The inserted pages take the chosen number and push the old page behind them. Number 4, one
    // past the three stored pages, puts them at the end.
    const Case cases[] = {
        {1, {7, 8, 9, 1, 2, 3}},
        {2, {1, 7, 8, 9, 2, 3}},
        {3, {1, 2, 7, 8, 9, 3}},
        {4, {1, 2, 3, 7, 8, 9}},
    };
    for (const auto &c : cases) {
        Fill(&PageStore, {1, 2, 3});
        Fill(&PageClipboard, {7, 8});
        // The clipboard gets its third page as a copy of a store page.
        {
            LockedBlock<PageListNode> n(PageStore.tail);
            // The last store page wears label 9 just while it is copied and then gets its 3 back,
            // so the copy and its original can be told apart in the results.
            n->page.gridX = 9;
        }
        // The copied page goes to the end of the clipboard, behind the pages already there.
        EXPECT_EQ(CopyPageToPageClipboard(3), 1);
        {
            LockedBlock<PageListNode> n(PageStore.tail);
            n->page.gridX = 3;
        }
        InsertPageListAt(c.at, &PageClipboard);
        EXPECT_EQ(Labels(PageStore), c.expected) << "at " << c.at;
        // Inserting leaves the clipboard as it was, so the same pages can be inserted again.
        EXPECT_EQ(Labels(PageClipboard), (std::vector<int>{7, 8, 9}));
        // Both lists are global, so they are emptied before the next case fills them.
        FreeDocumentPageLists();
    }
}

TEST_F(PageStoreTest, RawTransfersShareOrHandOverHandles) {
    Fill(&PageStore, {1, 2});
    PageRecord raw = {};
    ASSERT_EQ(PageListGetPageRaw(&PageStore, &raw, 2), 1);
    {
        LockedBlock<PageListNode> n(PageStore.tail);
        // The records match byte for byte, handles included. This copy shares what the store owns
        // and must not be passed to FreePageContents.
        EXPECT_EQ(std::memcmp(&raw, &n->page, sizeof(raw)), 0);
    }
    // A page handed over raw becomes the store's: its object is released with the store.
    PageRecord given = LabelledPage(5);
    given.objectHead = NewObject(ObjectImage);
    // Page 3 is one past the end, where a raw page is accepted too. From here on the test must not
    // free the given page's contents.
    ASSERT_EQ(PageListPutPageRaw(&PageStore, &given, 3), 1);
    EXPECT_EQ(Labels(PageStore), (std::vector<int>{1, 2, 5}));
    // The store now holds three pages, so 5 is beyond the one free place and the call is refused.
    EXPECT_EQ(PageListPutPageRaw(&PageStore, &given, 5), 0);
}

TEST_F(PageStoreTest, RangeCopiesCarryTheBackgroundSoundName) {
    Fill(&PageStore, {1, 2, 3});
    {
        LockedBlock<PageListNode> n(PageStore.head);
        std::strcpy(n->page.backgroundSoundName, "MUSIC.WAV");
        n->page.backgroundSound.loaded = BackgroundSoundStart;
    }
    PageRecord table[5] = {};
    // Five pages are asked for from page 2 on, but the store has three, so the result is the
    // number really copied: 2.
    EXPECT_EQ(PageListCopyOutRange(&PageStore, table, 2, 5), 2);
    EXPECT_EQ(table[0].gridX, 2);
    // Copying out does not create pages, so the number just past the end gives 0 here, where
    // PageListGetPage would add a blank page.
    EXPECT_EQ(PageListCopyOutRange(&PageStore, table, 4, 1), 0);
    EXPECT_EQ(PageListCopyOutRange(&PageStore, table, 1, 3), 3);
    // On the way out, the name stored as text in the page is turned into a string handle in the
    // sound. A page without a sound name gets 0.
    EXPECT_EQ(StringOf(table[0].backgroundSound.fileName), "MUSIC.WAV");
    EXPECT_EQ(table[1].backgroundSound.fileName, 0u);

    // On the way back the handle decides: RAIN.WAV replaces the MUSIC.WAV text still in the
    // record.
    SetStringHandle(&table[0].backgroundSound.fileName, "RAIN.WAV");
    // This record has old text in its name field but no name handle and a sound set to pause, so
    // the page is stored with an empty name.
    table[1].backgroundSound.loaded = BackgroundSoundPause;
    std::strcpy(table[1].backgroundSoundName, "OLD.WAV");
    EXPECT_EQ(PageListCopyInRange(&PageStore, table, 1, 2), 2);
    {
        LockedBlock<PageListNode> n(PageStore.head);
        EXPECT_STREQ(n->page.backgroundSoundName, "RAIN.WAV");
        GlobalFree(n->page.backgroundSound.fileName); // a run-time name the page does not own
        n->page.backgroundSound.fileName = 0;
        LockedBlock<PageListNode> second(n->next);
        EXPECT_STREQ(second->page.backgroundSoundName, "");
    }
}

TEST_F(PageStoreTest, AnimationDocumentsStopAtTheirPageLimit) {
    TestResetDialogHooks();
    AnimationMode = 1;
    // The loop adds pages 0 to 100, which makes 101. Appending is not stopped on the way; the
    // limit shows in InsertBlankPage below.
    for (int i = 0; i < 101; i++) {
        PageRecord page = LabelledPage(static_cast<int16_t>(i));
        PageListAppend(&PageStore, &page);
        FreePageContents(&page);
    }
    // The refusal opens a message box, so an answer is queued before the call.
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(InsertBlankPage(&PageStore, 0), 0);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().flags & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(PageStore.count, 101u);
    // Removing one page brings the count to 100, and a blank page can go in again. It lands after
    // page 1 and the call returns its number, 2.
    PageListDelete(&PageStore, 1);
    EXPECT_EQ(InsertBlankPage(&PageStore, 1), 2);
    EXPECT_EQ(PageStore.count, 101u);
    TestResetDialogHooks();
}

TEST_F(PageStoreTest, BlankPagesGoAfterThePageOrAtAnEnd) {
    Fill(&PageStore, {1, 2});
    // The result is the number of the new page. From 1, 2 the three calls give 1, 50, 2, then 50,
    // 1, 50, 2, and at last a fifth page at the end, because 9 lies beyond the list.
    EXPECT_EQ(InsertBlankPage(&PageStore, 1), 2);
    EXPECT_EQ(InsertBlankPage(&PageStore, 0), 1);
    EXPECT_EQ(InsertBlankPage(&PageStore, 9), 5);
    EXPECT_EQ(Labels(PageStore), (std::vector<int>{50, 1, 50, 2, 50}));
}

TEST_F(PageStoreTest, NewDocumentHasOneBlankPageCountedAsNone) {
    Fill(&PageStore, {1, 2, 3});
    // The working page is given an object to show that a reset also clears what is outside the
    // list.
    CurrentPage.objectHead = NewObject(ObjectImage);
    ResetDocumentToOnePage();
    EXPECT_EQ(PageStore.count, 1u);
    EXPECT_EQ(GetPageCount(), 0);
    EXPECT_EQ(CurrentPageNumber, 1);
    EXPECT_EQ(CurrentPage.objectHead, 0u);
    EXPECT_EQ(CurrentPage.flowMode, 3);

    // An empty working page beyond the count is not stored; one with an object is.
    EXPECT_EQ(StorePageUnlessEmptyTail(1, &CurrentPage), 0);
    CurrentPage.objectHead = NewObject(ObjectImage);
    // Page 1 already exists as a blank page, so storing the working page there makes the document
    // count one page.
    EXPECT_EQ(StorePageUnlessEmptyTail(1, &CurrentPage), 1);
    EXPECT_EQ(GetPageCount(), 1);
    ClearWorkingPageAndList();
    EXPECT_EQ(PageStore.count, 0u);
    EXPECT_EQ(CurrentPage.objectHead, 0u);
}

TEST_F(PageStoreTest, ClipboardCopiesOutliveTheStorePages) {
    Fill(&PageStore, {1, 2});
    {
        LockedBlock<PageListNode> n(PageStore.head);
        // The object belongs to the stored page, so clearing the store below releases it.
        n->page.objectHead = NewObject(ObjectShapeB);
    }
    EXPECT_EQ(CopyPageToPageClipboard(1), 1);
    // Unlike getting a page, copying to the clipboard does not accept the number just past the
    // end.
    EXPECT_EQ(CopyPageToPageClipboard(3), 0);
    PageListClear(&PageStore);
    // The store is empty by now, so the object counted here must be the clipboard's own copy.
    EXPECT_EQ(PageListObjectCount(&PageClipboard, 1), 1);
}

// A message text of 0 means that no message box is expected.
struct RangeCase {
    const char *text;
    int result;
    int first, last;
    int messageText;
};

TEST_F(PageStoreTest, PageRangeTexts) {
    Fill(&PageStore, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // An open end runs to the last page, and an end beyond it is cut back, so 7-100 gives 7 to 10.
    // A start beyond the last page or an end before the start is refused with message 111, while
    // blank text is refused silently. Anything but blanks after the dash counts as an end: 4- is
    // accepted, 3-x is not. Numbers too long for an integer must act as very large ones and not
    // wrap round.
    const RangeCase cases[] = {
        {"3", 1, 3, 3, 0},
        {" 2 - 5 ", 1, 2, 5, 0},
        {"\t2\t-\t5", 1, 2, 5, 0},
        {"4-", 1, 4, 10, 0},
        {"4 -  ", 1, 4, 10, 0},
        {"0", 1, 1, 1, 0},
        {"7-100", 1, 7, 10, 0},
        {"10", 1, 10, 10, 0},
        {"1-", 1, 1, 10, 0},
        {"a", 1, 1, 1, 0}, // no digits read as 0, which is page 1
        {"", 0, 0, 0, 0},
        {"   ", 0, 0, 0, 0},
        {"12", 0, 0, 0, 111},
        {"11-12", 0, 0, 0, 111},
        {"5-3", 0, 0, 0, 111},
        {"3-x", 0, 0, 0, 111},
        {"99999999999999999999", 0, 0, 0, 111},
        {"2-99999999999999999999", 1, 2, 10, 0},
    };
    for (const auto &c : cases) {
        int first = 0, last = 0;
        // Starting from -1 shows that the parser fills in the message in every case, writing 0 to
        // both entries when there is nothing to report.
        PageRangeMessage message = {-1, -1};
        // The counter runs on across the cases, so each one looks at the difference.
        int boxesBefore = TestMessageBoxCount();
        if (c.messageText)
            TestQueueMessageBoxAnswer(IDOK);
        EXPECT_EQ(ParsePageRange(c.text, &first, &last, &message), c.result) << '"' << c.text << '"';
        EXPECT_EQ(TestMessageBoxCount() - boxesBefore, c.messageText ? 1 : 0) << '"' << c.text << '"';
        // A refused text leaves both page numbers at 0, which is not a valid page.
        EXPECT_EQ(first, c.first) << '"' << c.text << '"';
        EXPECT_EQ(last, c.last) << '"' << c.text << '"';
        EXPECT_EQ(message.textEntry, c.messageText) << '"' << c.text << '"';
        EXPECT_EQ(message.captionEntry, c.messageText ? 108 : 0) << '"' << c.text << '"';
    }
}

} // namespace
