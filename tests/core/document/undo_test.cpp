// The undo history: each replay kind undone and redone on a small document, groups replayed as
// one, the redo tail dropped and freed, Undo All / Redo All, the pending keyboard move, the
// snapshot list and page deletion undone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/shell/main_window.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/window_classes.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/kernel/memory.h"
#include "render/surfaces.h"
#include "tests/case_names.h"
#include "tests/core/named_pages.h"
#include "tests/core/program_run_fixture.h"

namespace {

// Objects are told apart by a tag in an unused word, which copies keep.
int16_t &Tag(ObjectRecord &o) {
    // Returned by reference, so the same accessor both sets the tag and reads it.
    return o.reserved450;
}

// Group mask 1 and width 10 are the values Describe leaves out, so a new shape prints as just its
// tag and x. The height of 10 and y of 50 matter to the resize case, which gives whole rectangles.
HGLOBAL NewShape(char tag, int x) {
    HGLOBAL h = AllocRecordBlock<ObjectRecord>();
    LockedBlock<ObjectRecord> o(h);
    o->kind = ObjectShapeA;
    o->groupMask = 1;
    o->x = static_cast<int16_t>(x);
    o->y = 50;
    o->width = 10;
    o->height = 10;
    Tag(*o) = tag;
    return h;
}

// Relinks the listed objects in the given order and makes the first one the page's head. Objects
// left out are neither changed nor freed, so the caller must hand them to an owner.
void Link(const std::vector<HGLOBAL> &chain) {
    CurrentPage.objectHead = chain.empty() ? 0 : chain.front();
    for (size_t i = 0; i < chain.size(); i++) {
        LockedBlock<ObjectRecord> o(chain[i]);
        // The last object may have come from the middle of the old chain, so its next has to be
        // cleared or the old tail would still hang on it.
        o->next = i + 1 < chain.size() ? chain[i + 1] : 0;
    }
}

// The position counts from 0 at the chain head, so after a reordering the same number reaches a
// different object.
template <class F> void With(int position, F f) {
    LockedBlock<ObjectRecord> o(CurrentPageObjectAt(position));
    // A position past the end gives no object. The assertion then leaves this helper before the
    // dereference, but the calling test goes on.
    ASSERT_TRUE(o);
    f(*o);
}

// "[background] A10 B20s C30": tag, x, then s selected, h hidden, l locked, gN group mask,
// wN width when not 10.
std::string Describe() {
    // An f, for the followed mark, can also appear between l and g. The marks come in a fixed
    // order, so a hidden and followed object in group mask 4 reads as B20hfg4.
    std::string s = std::string("[") + CurrentPage.background.path + "]";
    for (HGLOBAL h : ChainHandles(CurrentPage.objectHead)) {
        LockedBlock<ObjectRecord> o(h);
        s += " ";
        s += static_cast<char>(Tag(*o));
        s += std::to_string(o->x);
        if (o->flags & ObjectSelected)
            s += "s";
        if (o->flags & ObjectHidden)
            s += "h";
        if (o->flags & ObjectLocked)
            s += "l";
        if (o->flags & ObjectFollowed)
            s += "f";
        if (o->groupMask != 1)
            s += "g" + std::to_string(o->groupMask);
        if (o->width != 10)
            s += "w" + std::to_string(o->width);
    }
    return s;
}

// Builds a five-page document with three objects on the working page, and afterwards checks that
// everything allocated for it, for the history and for the held copies was freed.
class UndoTest : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        Start();
        RegisterProgramResources();
        ClearUndoHistory();
        // Taken before the document is made, so that TearDown can demand the same count once all
        // of it is gone.
        baseline_ = PlatLiveMemoryBlocks();
        MakeDocument();
    }
    void TearDown() override {
        // The history, the snapshots, the working page, the stored pages and the strip selection
        // can all own blocks, so they are released before the count is compared.
        ClearUndoHistory();
        FreeObjectSnapshotList();
        FreePageContents(&CurrentPage);
        FreeDocumentPageLists();
        ResetPageStrip(); // the page selection of the strip's clicks
        EXPECT_EQ(PlatLiveMemoryBlocks(), baseline_) << "memory blocks left behind";
        // Left at 1, this global would make a later DeletePages use the copied range instead of
        // the strip selection.
        DeletePagesGivenRange = 0;
        ProgramRunTest::TearDown();
    }
    // Pages p1..p5 named by their background picture; page 1 is the working page, with the
    // objects A, B, C (A at the chain head).
    static void MakeDocument() {
        MakeNamedPages(5);
        CurrentPageNumber = 1;
        PageListGetPage(&PageStore, &CurrentPage, 1);
        // Blanks the working copy, so Describe starts with empty brackets while the store still
        // knows the page as p1.
        std::strcpy(CurrentPage.background.path, "");
        Link({NewShape('A', 10), NewShape('B', 20), NewShape('C', 30)});
        // Cleared last, since the tests check that a replay sets the page's mark again.
        PageModified = 0;
        DocumentModified = 0;
    }
    // Lists the stored pages by background name, with a dash for a page without one. It reads the
    // store and not CurrentPage, so unsaved changes to the working page do not show.
    static std::string Pages() {
        std::string names;
        PageRecord page;
        for (int n = 1; n <= GetPageCount(); n++) {
            PageListGetPageRaw(&PageStore, &page, n);
            names += std::string(names.empty() ? "" : " ") +
                     (page.background.path[0] ? page.background.path : "-");
        }
        return names;
    }
    static int HistoryLength() {
        int n = 0;
        // Walks from the head to the last record, so steps that were undone but can still be
        // redone are counted too.
        for (HGLOBAL h = UndoHead; h; h = UndoRecordOf(h)->next)
            n++;
        return n;
    }
    size_t baseline_ = 0;
};

// ---- Each object kind: edit and record as the editing code does, then Undo, Redo, Undo ------------
struct ObjectCase {
    const char *name;
    std::function<void()> prepare; // state before the edit (may be empty)
    std::function<void()> edit;    // changes the page and records the step
    // Describe's text after the undo. It often differs from the state before the edit by an s,
    // because many replays select the object they touched.
    const char *afterUndo;
    const char *afterRedo;
};

// In each RecordUndoStep call the first four arguments describe the undo and the last four the
// redo. Both start with the replay kind, the page and, for object steps, the position in the
// chain. Many kinds come in pairs that swap between the two halves, such as 4, which takes an
// object out, and 5, which puts one in.
const ObjectCase kObjectCases[] = {
    {"creation takes the object out and puts a copy back", nullptr,
     [] {
         HGLOBAL d = NewShape('D', 40);
         // The three positions are looked up before Link runs, so they still mean A, B and C.
         Link({d, CurrentPageObjectAt(0), CurrentPageObjectAt(1), CurrentPageObjectAt(2)});
         UndoRecord *r = RecordUndoStep(4, 1, 0, 0, 5, 1, 0, 0);
         // A duplicate is held because undoing takes D itself off the page. Page and history must
         // not own the same block.
         r->redo.heldHandle = DuplicateObjectRecord(d);
     },
     "[] A10 B20 C30", "[] D40s A10 B20 C30"},
    {"deletion puts the object back", nullptr,
     [] {
         // The handles are fetched first, since the positions shift as soon as B is unlinked.
         HGLOBAL a = CurrentPageObjectAt(0), b = CurrentPageObjectAt(1), c = CurrentPageObjectAt(2);
         Link({a, c});
         UndoRecord *r = RecordUndoStep(5, 1, 1, 0, 4, 1, 1, 0);
         // The object itself is handed over, not a copy: once unlinked, it has no other owner than
         // this record.
         r->undo.heldHandle = b;
     },
     "[] A10 B20s C30", "[] A10 C30"},
    {"move", nullptr,
     [] {
         With(1, [](ObjectRecord &o) { o.x = 25; });
         UndoRecord *r = RecordUndoStep(8, 1, 1, 0, 8, 1, 1, 0);
         // The two halves hold opposite distances: B went from 20 to 25, so the undo moves it by
         // -5 and the redo by 5.
         r->undo.dx = -5;
         r->redo.dx = 5;
     },
     "[] A10 B20s C30", "[] A10 B25s C30"},
    {"resize", nullptr,
     [] {
         With(1, [](ObjectRecord &o) { o.width = 20; });
         UndoRecord *r = RecordUndoStep(9, 1, 1, 0, 9, 1, 1, 0);
         // The right and bottom edges are inclusive. A width of 10 from x 20 ends at 29, and a
         // width of 20 ends at 39.
         r->undo.target = RECT{20, 50, 29, 59};
         r->redo.target = RECT{20, 50, 39, 59};
     },
     "[] A10 B20s C30", "[] A10 B20sw20 C30"},
    {"panel apply replaces the object", nullptr,
     [] {
         UndoRecord *r = RecordUndoStep(10, 1, 1, 0, 10, 1, 1, 0);
         // The undo copy must be made before the change and the redo copy after it, or both would
         // hold the same state.
         r->undo.heldHandle = DuplicateObjectRecord(CurrentPageObjectAt(1));
         With(1, [](ObjectRecord &o) { o.x = 99; });
         r->redo.heldHandle = DuplicateObjectRecord(CurrentPageObjectAt(1));
     },
     "[] A10 B20s C30", "[] A10 B99s C30"},
    {"one level up", nullptr,
     [] {
         Link({CurrentPageObjectAt(1), CurrentPageObjectAt(0), CurrentPageObjectAt(2)});
         // B now stands at position 0, and kind 11 moves it one place away from the head. The redo
         // finds it at position 1, and kind 12 brings it one place nearer.
         RecordUndoStep(11, 1, 0, 0, 12, 1, 1, 0);
     },
     "[] A10 B20s C30", "[] B20s A10 C30"},
    {"one level down", nullptr,
     [] {
         Link({CurrentPageObjectAt(0), CurrentPageObjectAt(2), CurrentPageObjectAt(1)});
         // The mirror of the case above: B is at position 2 after the edit and at 1 once that is
         // undone, so the halves name different positions.
         RecordUndoStep(12, 1, 2, 0, 11, 1, 1, 0);
     },
     "[] A10 B20s C30", "[] A10 C30 B20s"},
    {"to the back", nullptr,
     [] {
         Link({CurrentPageObjectAt(1), CurrentPageObjectAt(2), CurrentPageObjectAt(0)});
         // The undo packs two positions: the high word is where the object is now, 2, and the low
         // word where it belongs, 0. The redo needs just the position to start from.
         RecordUndoStep(15, 1, (2 << 16) | 0, 0, 13, 1, 0, 0);
     },
     "[] A10s B20 C30", "[] B20 C30 A10s"},
    {"to the front", nullptr,
     [] {
         Link({CurrentPageObjectAt(2), CurrentPageObjectAt(0), CurrentPageObjectAt(1)});
         // Packed the other way round: C is at 0 and goes back to 2.
         RecordUndoStep(15, 1, (0 << 16) | 2, 0, 14, 1, 2, 0);
     },
     "[] A10 B20 C30s", "[] C30s A10 B20"},
    {"group select", nullptr,
     [] {
         With(1, [](ObjectRecord &o) { o.flags |= ObjectSelected; });
         // Here the selection is the edit itself, so the undo leaves B without the s that the
         // other replays add.
         RecordUndoStep(17, 1, 1, 0, 16, 1, 1, 0);
     },
     "[] A10 B20 C30", "[] A10 B20s C30"},
    {"group hide", nullptr,
     [] {
         With(1, [](ObjectRecord &o) { o.flags |= ObjectHidden; });
         // The redo text has both s and h, because hiding again does not remove the selection that
         // the undo gave B.
         RecordUndoStep(18, 1, 1, 0, 19, 1, 1, 0);
     },
     "[] A10 B20s C30", "[] A10 B20sh C30"},
    {"group show", [] { With(1, [](ObjectRecord &o) { o.flags |= ObjectHidden; }); },
     [] {
         // The complement is computed as an int, so it is cut back to the 16 bits of the flag
         // word.
         With(1, [](ObjectRecord &o) { o.flags &= static_cast<uint16_t>(~ObjectHidden); });
         RecordUndoStep(19, 1, 1, 0, 18, 1, 1, 0);
     },
     "[] A10 B20sh C30", "[] A10 B20s C30"},
    {"group lock", nullptr,
     [] {
         With(1, [](ObjectRecord &o) { o.flags |= ObjectLocked; });
         // Redoing the lock clears the selected mark, so B reads B20l and not B20sl.
         RecordUndoStep(21, 1, 1, 0, 20, 1, 1, 0);
     },
     "[] A10 B20s C30", "[] A10 B20l C30"},
    {"group command undone restores the group",
     [] { With(1, [](ObjectRecord &o) { o.groupMask = 4, o.flags = ObjectHidden; }); },
     [] {
         With(1, [](ObjectRecord &o) { o.groupMask = 1, o.flags = 0; });
         UndoRecord *r = RecordUndoStep(22, 1, 1, 0, 23, 1, 1, 0);
         // The whole flag word comes back, the followed mark above the low byte too.
         r->undo.packedGroupState = (4u << 16) | ObjectFollowed | ObjectHidden;
     },
     "[] A10 B20hfg4 C30", "[] A10 B20 C30"},
    {"background apply", nullptr,
     [] {
         // The undo half is left as recorded, with an empty background path, and that is what the
         // undo brings back.
         UndoRecord *r = RecordUndoStep(24, 1, 0, 0, 24, 1, 0, 0);
         std::strcpy(CurrentPage.background.path, "bg.bmp");
         CurrentPage.backgroundX = 7;
         r->redo.heldPage.backgroundX = 7;
         std::strcpy(r->redo.heldPage.background.path, "bg.bmp");
     },
     "[] A10 B20 C30", "[bg.bmp] A10 B20 C30"},
    {"background clear", [] { std::strcpy(CurrentPage.background.path, "old.bmp"); },
     [] {
         UndoRecord *r = RecordUndoStep(24, 1, 0, 0, 25, 1, 0, 0);
         // The undo half carries the old picture's path. The redo is kind 25, which clears the
         // background and needs no page held.
         std::strcpy(r->undo.heldPage.background.path, "old.bmp");
         CurrentPage.background.path[0] = 0;
     },
     "[old.bmp] A10 B20 C30", "[] A10 B20 C30"},
};

class UndoObjectKind : public UndoTest, public ::testing::WithParamInterface<ObjectCase> {};

// The second undo matters most for creation and deletion: it fails if the redo gave away the
// object copy that a later replay needs.
TEST_P(UndoObjectKind, UndoRestoresAndRedoRepeatsTheEdit) {
    const ObjectCase &c = GetParam();
    RecordUndoStep(1, 1, 0, 0, 1, 1, 0, 0); // the document's page marker
    if (c.prepare)
        c.prepare();
    c.edit();
    const std::string edited = Describe();
    UndoStep();
    EXPECT_EQ(Describe(), c.afterUndo);
    // With one recorded step after the marker, a single undo must leave the marker as the current
    // record.
    EXPECT_EQ(UndoRecordOf(UndoCurrent)->undo.kind, 1u) << "back at the page marker";
    RedoStep();
    EXPECT_EQ(Describe(), c.afterRedo);
    UndoStep();
    EXPECT_EQ(Describe(), c.afterUndo) << "a second undo after a redo";
    // The group flag has to be down again after a replay, or the next single step would be treated
    // as part of a group.
    EXPECT_EQ(UndoGroupReplay, 0);
    EXPECT_EQ(PageModified, 1);
    (void)edited;
}

INSTANTIATE_TEST_SUITE_P(Kinds, UndoObjectKind, ::testing::ValuesIn(kObjectCases),
                         [](const ::testing::TestParamInfo<ObjectCase> &info) {
                             // Test names may hold just letters, digits and underscores, so the
                             // row's plain words go through CaseName first.
                             return CaseName(info.param.name);
                         });

// ---- Groups ------------------------------------------------------------------------------------
TEST_F(UndoTest, GroupOfMovesIsUndoneAndRedoneAsOne) {
    RecordUndoStep(1, 1, 0, 0, 1, 1, 0, 0);
    // Both group numbers are 0, so this step stands alone and the group's undo has to stop before
    // it.
    RecordUndoStep(8, 1, 2, 0, 8, 1, 2, 0); // a step before the group stays
    UndoRecordOf(UndoCurrent)->undo.dx = -1;
    UndoRecordOf(UndoCurrent)->redo.dx = 1;
    With(2, [](ObjectRecord &o) { o.x = 31; });
    for (int i = 0; i < 3; i++) {
        // The group number counts the steps still to come in that direction. Undoing starts at the
        // last record with 2 and ends at the first with 0, while redoing starts at the first
        // record with 2 and ends at the last with 0.
        UndoRecord *r = RecordUndoStep(8, 1, i, i, 8, 1, i, 2 - i);
        r->undo.dy = 0;
        r->undo.dx = -100;
        r->redo.dx = 100;
        With(i, [](ObjectRecord &o) { o.x = static_cast<int16_t>(o.x + 100); });
    }
    EXPECT_EQ(Describe(), "[] A110 B120 C131");
    UndoStep();
    EXPECT_EQ(Describe(), "[] A10s B20s C31s");
    EXPECT_EQ(UndoGroupReplay, 0);
    RedoStep();
    EXPECT_EQ(Describe(), "[] A110s B120s C131s");
    // The first call takes back the group and the second the single move, which leaves C alone
    // selected and back at 30.
    UndoStep();
    UndoStep();
    EXPECT_EQ(Describe(), "[] A10 B20 C30s");
}

TEST_F(UndoTest, PastedGroupIsTakenOutAtItsLastStepAndTheLastOneComesBack) {
    RecordUndoStep(1, 1, 0, 0, 1, 1, 0, 0);
    HGLOBAL d = NewShape('D', 40), e = NewShape('E', 50);
    Link({d, e, CurrentPageObjectAt(0), CurrentPageObjectAt(1), CurrentPageObjectAt(2)});
    for (int i = 0; i < 2; i++) {
        // D is at position 0 and E at 1. Undoing runs from the last record, so E goes first and
        // D's position is still right when its turn comes.
        UndoRecord *r = RecordUndoStep(4, 1, i, i, 5, 1, i, 1 - i);
        r->redo.heldHandle = DuplicateObjectRecord(CurrentPageObjectAt(i));
    }
    UndoStep();
    EXPECT_EQ(Describe(), "[] A10 B20 C30");
    RedoStep();
    // Each record of the group puts back its own object.
    EXPECT_EQ(Describe(), "[] D40s E50s A10 B20 C30");
}

TEST_F(UndoTest, UndoAtThePageMarkerOnlyShowsItsPage) {
    RecordUndoStep(1, 1, 0, 0, 1, 1, 0, 0);
    HGLOBAL marker = UndoCurrent;
    // The marker has no earlier record to step back to, so two undos leave it current and the page
    // unchanged.
    UndoStep();
    UndoStep();
    EXPECT_EQ(UndoCurrent, marker);
    EXPECT_EQ(Describe(), "[] A10 B20 C30");
    RedoStep(); // nothing after it
    EXPECT_EQ(UndoCurrent, marker);
}

// Without a page marker at the head, undoing the first step a second time must not replay it
// again, and Redo must start from it.
TEST_F(UndoTest, FirstStepWithoutPageMarkerIsUndoneOnceAndRedoneFromTheHead) {
    HGLOBAL a = CurrentPageObjectAt(0), b = CurrentPageObjectAt(1), c = CurrentPageObjectAt(2);
    Link({a, c});
    UndoRecord *r = RecordUndoStep(5, 1, 1, 0, 4, 1, 1, 0);
    r->undo.heldHandle = b;
    UndoStep();
    // A second replay of the same record would insert B again, so both further calls must do
    // nothing.
    UndoStep();
    UndoAllSteps();
    EXPECT_EQ(Describe(), "[] A10 B20s C30");
    // A current record of 0 with a head still present means that the whole history is undone. Redo
    // then starts from the head.
    EXPECT_EQ(UndoCurrent, 0u);
    RedoStep();
    EXPECT_EQ(Describe(), "[] A10 C30");
    EXPECT_EQ(UndoCurrent, UndoHead);
    UndoAllSteps();
    RedoAllSteps();
    EXPECT_EQ(Describe(), "[] A10 C30");
    // Recording before the head drops the whole undone history.
    UndoStep();
    // With no current record, the new step becomes the head and the old steps after it are freed,
    // which leaves a length of 1.
    RecordUndoStep(16, 1, 0, 0, 17, 1, 0, 0);
    EXPECT_EQ(HistoryLength(), 1);
    EXPECT_EQ(UndoRecordOf(UndoHead)->undo.kind, 16u);
}

TEST_F(UndoTest, EmptyHistoryDoesNothing) {
    // SetUp left the history empty, so these calls have to notice that there is no record before
    // they use one.
    UndoStep();
    RedoStep();
    UndoAllSteps();
    RedoAllSteps();
    EXPECT_EQ(UndoHead, 0u);
    EXPECT_EQ(Describe(), "[] A10 B20 C30");
}

TEST_F(UndoTest, UndoAllAndRedoAllWalkTheWholeHistory) {
    RecordUndoStep(1, 1, 0, 0, 1, 1, 0, 0);
    for (int i = 0; i < 3; i++) {
        UndoRecord *r = RecordUndoStep(8, 1, i, 0, 8, 1, i, 0);
        r->undo.dy = 3;
        r->redo.dy = -3;
        // The objects move by 1, 2 and 3, so a skipped or repeated record shows in x. Describe
        // does not print y, so the dy values are not checked here.
        r->undo.dx = -(i + 1);
        r->redo.dx = i + 1;
        With(i, [i](ObjectRecord &o) { o.x = static_cast<int16_t>(o.x + i + 1); });
    }
    UndoAllSteps();
    // The object replayed last keeps the selection: A after undoing everything, C after redoing
    // everything.
    EXPECT_EQ(Describe(), "[] A10s B20 C30");
    EXPECT_EQ(UndoCurrent, UndoHead);
    RedoAllSteps();
    EXPECT_EQ(Describe(), "[] A11 B22 C33s");
    EXPECT_EQ(UndoRecordOf(UndoCurrent)->next, 0u);
}

// Undoing a replacement (a panel's Apply) repaints where the object is now as well as where it
// comes back to: a shape made wider by the panel left its wider part on the canvas.
TEST_F(UndoTest, UndoingAReplacementRepaintsTheReplacedObjectsArea) {
    RecordUndoStep(1, 1, 0, 0, 1, 1, 0, 0);
    UndoRecord *r = RecordUndoStep(10, 1, 1, 0, 10, 1, 1, 0);
    r->undo.heldHandle = DuplicateObjectRecord(CurrentPageObjectAt(1)); // 10 wide
    r->redo.heldHandle = DuplicateObjectRecord(CurrentPageObjectAt(1));
    With(1, [](ObjectRecord &o) { o.width = 200; }); // the Apply made it 200 wide
    // Emptied just before the undo, so the rectangles looked at below come from the replay alone.
    ResetDirtyRects();
    UndoStep();
    With(1, [](ObjectRecord &o) { EXPECT_EQ(o.width, 10); });
    int widest = 0;
    // The count may run past the array, so the loop stops at its capacity. A count of 1000 or more
    // passes the check without a look at the rectangles.
    for (int i = 0; i < DirtyRects.count && i < kDirtyRectCapacity; i++)
        widest = std::max<int>(widest, DirtyRects.rects[i].right - DirtyRects.rects[i].left);
    EXPECT_TRUE(DirtyRects.count >= 1000 || widest >= 200) << "the 200-wide area was not repainted";
}

// ---- Ownership -----------------------------------------------------------------------------------
TEST_F(UndoTest, RecordingAfterUndoFreesTheUndoneStepsWithWhatTheyHold) {
    RecordUndoStep(1, 1, 0, 0, 1, 1, 0, 0);
    for (int i = 0; i < 3; i++) {
        UndoRecord *r = RecordUndoStep(10, 1, i, 0, 10, 1, i, 0);
        r->undo.heldHandle = DuplicateObjectRecord(CurrentPageObjectAt(i));
        r->redo.heldHandle = DuplicateObjectRecord(CurrentPageObjectAt(i));
    }
    UndoStep();
    UndoStep();
    // Counted after the two undos, so that blocks the replays allocated or freed do not enter the
    // difference.
    const size_t before = PlatLiveMemoryBlocks();
    ASSERT_EQ(HistoryLength(), 4);
    RecordUndoStep(16, 1, 0, 0, 17, 1, 0, 0);
    // What remains is the page marker, the one replacement that was not undone, and the new step.
    EXPECT_EQ(HistoryLength(), 3);
    // Two records and their four object copies went, one record came.
    EXPECT_EQ(PlatLiveMemoryBlocks(), before - 6 + 1);
    RedoStep(); // nothing after the new step
    EXPECT_EQ(HistoryLength(), 3);
}

TEST_F(UndoTest, ClearingFreesHeldPagesAndObjects) {
    UndoRecord *r = RecordUndoStep(3, 2, 0, 0, 2, 2, 3, 0);
    // The list comes back locked and its handle is stored in the record. The GlobalUnlock below
    // pairs with that lock, and the pointer must not be used after it.
    PageList *held = HoldPageList(&r->undo);
    ASSERT_NE(held, nullptr);
    AppendPageCopy(2, held);
    AppendPageCopy(3, held);
    GlobalUnlock(r->undo.heldHandle);
    r = RecordUndoStep(5, 1, 0, 0, 4, 1, 0, 0);
    // The record becomes the owner of this shape, so ClearUndoHistory has to free it together with
    // the held pages.
    r->undo.heldHandle = NewShape('X', 1);
    ClearUndoHistory();
    EXPECT_EQ(UndoHead, 0u);
    EXPECT_EQ(UndoCurrent, 0u);
    // The fixture checks that nothing is left behind.
}

TEST_F(UndoTest, SnapshotListHoldsCopiesUntilFreed) {
    const size_t before = PlatLiveMemoryBlocks();
    ASSERT_EQ(AddObjectSnapshot(CurrentPageObjectAt(0), 0), 1);
    ASSERT_EQ(AddObjectSnapshot(CurrentPageObjectAt(2), 2), 1);
    ASSERT_NE(ObjectSnapshotList, nullptr);
    // The second argument is stored as the object's position, and the list keeps the order in
    // which snapshots were added.
    EXPECT_EQ(ObjectSnapshotList->next->position, 2u);
    EXPECT_NE(ObjectSnapshotList->copy, CurrentPageObjectAt(0));
    EXPECT_EQ(PlatLiveMemoryBlocks(), before + 2);
    FreeObjectSnapshotList();
    EXPECT_EQ(ObjectSnapshotList, nullptr);
    EXPECT_EQ(PlatLiveMemoryBlocks(), before);
    // A null object is refused with 0 and leaves the list empty, so TearDown finds nothing extra.
    EXPECT_EQ(AddObjectSnapshot(0, 0), 0);
}

TEST_F(UndoTest, CurrentPageObjectAtCountsFromTheHead) {
    EXPECT_EQ(CurrentPageObjectAt(0), CurrentPage.objectHead);
    With(2, [](ObjectRecord &o) { EXPECT_EQ(Tag(o), 'C'); });
    EXPECT_EQ(CurrentPageObjectAt(3), 0u);
    // Positions before the head and past the tail both give 0, which With relies on to detect a
    // bad position.
    EXPECT_EQ(CurrentPageObjectAt(-1), 0u);
}

// ---- The pending keyboard move -----------------------------------------------------------------
TEST_F(UndoTest, KeyboardMoveBecomesOneGroupWhenTheNextStepIsRecordedOrTheToolbarUndoes) {
    RecordUndoStep(1, 1, 0, 0, 1, 1, 0, 0);
    // The canvas moved A and C by (4, 0) with the arrow keys.
    With(0, [](ObjectRecord &o) { o.x = 14; });
    With(2, [](ObjectRecord &o) { o.x = 34; });
    // Filled in by hand the way the canvas leaves it. The start and present x differ by 4 and the
    // two y values are equal, so the move is purely sideways.
    PendingMove.page = 1;
    PendingMove.startX = 10;
    PendingMove.presentX = 14;
    PendingMove.startY = PendingMove.presentY = 50;
    ASSERT_EQ(AddPendingMoveNode(0), 1);
    ASSERT_EQ(AddPendingMoveNode(2), 1);
    for (PendingMoveNode *n = PendingMove.nodes; n; n = n->next)
        n->dx = 4; // each object's own movement, as the canvas adds it up
    UndoStep(); // the menu's Undo leaves the move pending
    EXPECT_EQ(PendingMove.count, 2);
    FlushPendingMoveUndo(); // the toolbar's Undo flushes it first
    EXPECT_EQ(PendingMove.count, 0);
    EXPECT_EQ(PendingMove.nodes, nullptr);
    // The marker and one record for each of the two moved objects; the single undo below takes
    // both back together.
    EXPECT_EQ(HistoryLength(), 3);
    UndoStep();
    EXPECT_EQ(Describe(), "[] A10s B20 C30s");
    RedoStep();
    EXPECT_EQ(Describe(), "[] A14s B20 C34s");

    // A recorded step flushes a pending move before itself.
    With(1, [](ObjectRecord &o) { o.x = 21; });
    PendingMove.startX = 20;
    PendingMove.presentX = 21;
    // The node has to exist before its movement can be set, and the nodes were emptied by the
    // flush above.
    AddPendingMoveNode(1);
    PendingMove.nodes->dx = 1;
    RecordUndoStep(16, 1, 0, 0, 17, 1, 0, 0);
    // Three earlier records, then the flushed move, then the select step. The two undos below
    // confirm that order: the select step goes first and the move second.
    EXPECT_EQ(HistoryLength(), 5);
    UndoStep(); // the select step
    UndoStep(); // the move
    EXPECT_EQ(Describe(), "[] A14 B20s C34");
}

// ---- Page kinds ----------------------------------------------------------------------------------
TEST_F(UndoTest, InsertedDefaultPageIsDeletedAndInsertedAgain) {
    RecordUndoStep(1, 1, 0, 0, 1, 1, 0, 0);
    InsertBlankPage(&PageStore, 2);
    // The blank page went in after page 2 and became page 3. The undo deletes pages 3 to 3, and
    // the redo, kind 6, inserts a blank page at 3 again.
    RecordUndoStep(2, 3, 3, 0, 6, 3, 0, 0);
    ASSERT_EQ(Pages(), "p1 p2 - p3 p4 p5");
    UndoStep();
    EXPECT_EQ(Pages(), "p1 p2 p3 p4 p5");
    // Deleting the shown page leaves the one before it on display.
    EXPECT_EQ(CurrentPageNumber, 2);
    RedoStep();
    EXPECT_EQ(Pages(), "p1 p2 - p3 p4 p5");
}

TEST_F(UndoTest, CopyToNextIsDeletedAndCopiedAgain) {
    RecordUndoStep(1, 1, 0, 0, 1, 1, 0, 0);
    PageRecord page;
    PageListGetPage(&PageStore, &page, 4);
    PageListInsertAfter(&PageStore, &page, 4);
    // The record read from the store holds contents of its own, which this test frees once the
    // insertion is done.
    FreePageContents(&page);
    // The halves name different pages: the undo deletes the copy, page 5, while the redo goes back
    // to the source, page 4, and copies it again.
    RecordUndoStep(2, 5, 5, 0, 7, 4, 0, 0);
    ASSERT_EQ(Pages(), "p1 p2 p3 p4 p4 p5");
    UndoStep();
    EXPECT_EQ(Pages(), "p1 p2 p3 p4 p5");
    RedoStep();
    EXPECT_EQ(Pages(), "p1 p2 p3 p4 p4 p5");
    EXPECT_EQ(CurrentPageNumber, 5);
    EXPECT_STREQ(CurrentPage.background.path, "p4");
}

TEST_F(UndoTest, DeletedRangeComesBackAsOneStep) {
    // DeletePages takes its input from globals. With DeletePagesGivenRange set it uses the copied
    // range, here pages 2 to 4, and not the strip selection.
    CurrentPageNumber = 3;
    CopiedRangeFirst = 2;
    CopiedRangeLast = 4;
    DeletePagesGivenRange = 1;
    DeletePages();
    ASSERT_EQ(Pages(), "p1 p5");
    // A range of three pages makes one record, which holds all three pages for the undo.
    ASSERT_EQ(HistoryLength(), 1);
    EXPECT_NE(UndoRecordOf(UndoCurrent)->undo.heldHandle, 0u);
    UndoStep();
    EXPECT_EQ(Pages(), "p1 p2 p3 p4 p5");
    // The undo shows the first restored page. The redo further down shows page 1, the one before
    // the deleted range.
    EXPECT_EQ(CurrentPageNumber, 2);
    EXPECT_STREQ(CurrentPage.background.path, "p2");
    RedoStep();
    EXPECT_EQ(Pages(), "p1 p5");
    EXPECT_EQ(CurrentPageNumber, 1);
    UndoStep();
    EXPECT_EQ(Pages(), "p1 p2 p3 p4 p5");
}

TEST_F(UndoTest, DeletedSinglePageComesBack) {
    CurrentPageNumber = 4;
    // A range whose ends are equal, which must delete and restore exactly one page.
    CopiedRangeFirst = CopiedRangeLast = 4;
    DeletePagesGivenRange = 1;
    DeletePages();
    ASSERT_EQ(Pages(), "p1 p2 p3 p5");
    UndoStep();
    EXPECT_EQ(Pages(), "p1 p2 p3 p4 p5");
    EXPECT_EQ(CurrentPageNumber, 4);
    RedoStep();
    EXPECT_EQ(Pages(), "p1 p2 p3 p5");
}

// The strip's cells 11..24 show two pages per scroll step: cell 12 at scroll 0 is page 2.
TEST_F(UndoTest, DeletedStripSelectionComesBackWithOneUndo) {
    // On the heap: the strip frees its selection when it shows the page left over.
    StripSelection = NewSelectedCellNode(12, 0);
    // Cell 11 is page 1 at scroll 0, so cells 12, 14 and 15 select pages 2, 4 and 5. The gap at
    // page 3 keeps this from being a plain range.
    AppendSelectedCell(StripSelection, 14, 0);
    AppendSelectedCell(StripSelection, 15, 0);
    CurrentPageNumber = 1;
    DeletePages();
    ResetPageStrip();
    ASSERT_EQ(Pages(), "p1 p3");
    // A scattered selection makes one record for each page, unlike a range. The records form a
    // group, so a single undo restores all three.
    ASSERT_EQ(HistoryLength(), 3);
    UndoStep();
    EXPECT_EQ(Pages(), "p1 p2 p3 p4 p5");
    EXPECT_EQ(CurrentPageNumber, 2) << "ends on the first restored page";
    // The flag must be back at 1 after a replay that runs through several records.
    EXPECT_EQ(UndoProgressIdle, 1);
    RedoStep();
    EXPECT_EQ(Pages(), "p1 p3");
    EXPECT_EQ(UndoProgressIdle, 1);
    UndoAllSteps();
    EXPECT_EQ(Pages(), "p1 p2 p3 p4 p5");
    RedoAllSteps();
    EXPECT_EQ(Pages(), "p1 p3");
}

// ---- Held backgrounds ----------------------------------------------------------------------------
TEST_F(UndoTest, TemplateUndoOnAnEmptiedLastPageClearsItAndDropsThePage) {
    // The last page gets a template: a background and one object.
    CurrentPageNumber = 5;
    // The working record still owns A, B and C. They are freed before page 5 is read over it, or
    // their handles would be lost and the block count would not come out even.
    FreePageContents(&CurrentPage);
    PageListGetPage(&PageStore, &CurrentPage, 5);
    CurrentPage.background.path[0] = 0;
    // The stored page is blanked as well, so that once the template is undone page 5 is empty in
    // the store and in the working copy.
    PageListPutPage(&PageStore, &CurrentPage, 5);
    RecordUndoStep(1, 5, 0, 0, 1, 5, 0, 0);
    std::strcpy(CurrentPage.background.path, "template.bmp");
    Link({NewShape('T', 5)});
    UndoRecord *r = RecordUndoStep(4, 5, 0, 0, 5, 5, 0, 0);
    // This text stands for no background: the undo must clear the path instead of loading a
    // picture of that name, so Describe shows empty brackets.
    std::strcpy(r->undo.heldPage.background.path, "blankBackground");
    r->redo.heldHandle = DuplicateObjectRecord(CurrentPage.objectHead);
    std::strcpy(r->redo.heldPage.background.path, "template.bmp");
    UndoStep();
    EXPECT_EQ(Describe(), "[]");
    // Page 5 is the last page and has neither background nor objects after the undo, so it is
    // dropped and four pages remain.
    EXPECT_EQ(Pages(), "p1 p2 p3 p4");
}

} // namespace
