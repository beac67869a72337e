// Copy, cut, paste and delete on a page of three objects, each undone and redone; the panel
// object never duplicated; the replay's chain operations; the clipboard released with the
// document; nothing left behind.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/main_menu.h"
#include "core/shell/main_window.h"
#include "core/shell/menu_commands.h"
#include "edit/edit.h"
#include "platform/kernel/memory.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "render/surfaces.h"
#include "tests/platform/headless_fixture.h"
#include "tools/sample_objects.h"

namespace {

// A shape whose x is its letter.
HGLOBAL Box(char letter, uint16_t flags = 0) {
    // The letter's character code is stored as x, so 'A' sits at 65 and Letters can spell a page
    // from positions alone. Moving an object therefore also changes the letter it reads as.
    HGLOBAL h = NewSampleObject(ObjectShapeA, letter, 0, 4, 4);
    LockedBlock<ObjectRecord> o(h);
    // Replaces the whole flag word, so the box carries exactly the flags asked for, whatever the
    // sample object came with.
    o->flags = flags;
    return h;
}

// A per-character line whose x is its letter, of the characters of text; those at the
// positions of selected carry the selected bit.
HGLOBAL Line(char letter, const char *text, const std::vector<int> &selected) {
    HGLOBAL line = NewSampleObject(ObjectText, letter, 50, 0, 0);
    LockedBlock<ObjectRecord> o(line);
    // link is the field that receives the next character's handle: firstChar at first, then the
    // previous character's next. Characters are appended in text order with no special case for
    // the first.
    HGLOBAL *link = &o->firstChar;
    for (int i = 0; text[i]; i++) {
        HGLOBAL c = AllocRecordBlock<CharAttrRecord>();
        LockedBlock<CharAttrRecord> ch(c);
        const int16_t metrics[6] = {0, 10, 8, 2, 10, 0};
        std::memcpy(ch->cellMetrics, metrics, sizeof metrics);
        ch->charCode = static_cast<uint16_t>(text[i]);
        for (int s : selected)
            if (s == i)
                ch->charFlags = ObjectSelected;
        *link = c;
        link = &ch->next;
    }
    // Runs after the whole chain is linked, because the line's metrics depend on its characters.
    RecalcTextLineMetrics(o.get());
    return line;
}

// The letters of a chain (a line followed by its characters in brackets).
std::string Letters(HGLOBAL head) {
    // Walks the chain from its head, so the leftmost letter is the object at position 0. A line
    // 'L' holding x, y and z reads "L(xyz)", and an empty chain gives an empty string.
    std::string out;
    for (HGLOBAL h : ChainHandles(head)) {
        LockedBlock<ObjectRecord> o(h);
        out += static_cast<char>(o->x);
        if (o->kind == ObjectText) {
            out += "(";
            for (HGLOBAL c = o->firstChar; c;) {
                LockedBlock<CharAttrRecord> ch(c);
                out += static_cast<char>(ch->charCode);
                c = ch->next;
            }
            out += ")";
        }
    }
    return out;
}

std::string Page() {
    return Letters(CurrentPage.objectHead);
}

// Reports selected objects in chain order. It looks at the objects' own flags and not at those of
// the characters inside a line.
std::string Selected() {
    std::string out;
    for (HGLOBAL h : ChainHandles(CurrentPage.objectHead)) {
        LockedBlock<ObjectRecord> o(h);
        if (o->flags & ObjectSelected)
            out += static_cast<char>(o->x);
    }
    return out;
}

// The rows of the Ctrl-key dispatcher for Copy, Cut and Paste.
void Copy() {
    // The old list is released first, since the assignment below would otherwise lose the last
    // handle to it. With nothing to copy the clipboard ends up as 0.
    FreeObjectListData(&ObjectClipboard);
    ObjectClipboard = CopySelectedObjects(0);
}
void Cut() {
    // The copy has to come before the deletion, which takes the selected sources off the page.
    Copy();
    DeleteSelectedObjects(EditCanvasWindow);
}
void Paste() {
    // The old selection's rectangle is marked for redraw before the selection is dropped.
    // Deselecting before the paste leaves the pasted copies as the selected objects when the
    // bounds are worked out again.
    AddDirtyRect(EditCanvasWindow, &SelectionRect, 0);
    DeselectAllObjects();
    PasteObjectList(ObjectClipboard, 0, 0, 0, 1);
    UpdateSelectionBounds();
}

// Starts each test from an empty page, history and selection, and compares the count of live
// memory blocks before and after, so a test fails if an object, character or undo record it caused
// is not released.
class ObjectEdit : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ClearUndoHistory();
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        PageSize = SIZE{640, 480};
        CurrentPageNumber = 1;
        SelectionCount = 0;
        SelectionRect = RECT{0, 0, 0, 0};
        PanelObject = 0;
        HotObject = 0;
        PageModified = 0;
        ResetDirtyRects();
        TestResetDialogHooks();
        // Taken after the history is cleared, so that blocks left from earlier work do not enter
        // the count.
        baseline_ = PlatLiveMemoryBlocks();
    }
    void TearDown() override {
        // History and clipboard hold object blocks of their own, apart from the page's, and all
        // three must be released before the count is compared.
        ClearUndoHistory();
        FreeObjectListData(&ObjectClipboard);
        PanelObject = 0;
        HotObject = 0;
        GroupNavHighlightObject = 0;
        GroupNavGroupMask = 0;
        GroupNavGroupCount = 0;
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        EXPECT_EQ(PlatLiveMemoryBlocks(), baseline_) << "memory blocks left behind";
        SelectionCount = 0;
        SelectionRect = RECT{0, 0, 0, 0};
        PageModified = 0;
        ResetDirtyRects();
        TestResetDialogHooks();
        HeadlessTest::TearDown();
    }
    // [A, B, C] with the letters of selected marked, A at the head; a page marker first.
    void MakePage(const char *selected) {
        std::vector<HGLOBAL> objects;
        // strchr finds the letter in selected, so "AC" marks A and C, and an empty string marks
        // none.
        for (char letter : std::string("ABC"))
            objects.push_back(Box(letter, std::strchr(selected, letter) ? ObjectSelected : 0));
        CurrentPage.objectHead = LinkChainInOrder(objects);
        UpdateSelectionBounds();
        // Records the page marker of kind 1. Tests compare the current undo kind with 1 to see
        // that all later steps have been taken back.
        RecordUndoStep(1, 1, 0, 0, 1, 1, 0, 0);
    }
    // Position 0 is the head of the chain. The handle is looked up afresh on each call, so the
    // same position can name another object after an edit.
    HGLOBAL At(int position) { return CurrentPageObjectAt(position); }
    size_t baseline_ = 0;
};

// ---- The commands on [A, B, C], each undone and redone -------------------------------------------
struct EditCase {
    // Also the source of the generated test name, so two names must still differ once spaces and
    // punctuation are dropped.
    const char *name;
    const char *selected;         // selected before the command
    // Runs after the page is built, so it can look objects up by position; nullptr means no extra
    // setup.
    std::function<void()> before; // hot object, panel object ...
    std::function<void()> command;
    const char *afterCommand;
    // Counts undo groups and not objects: deleting A and C together takes one, a cut followed by a
    // paste takes two.
    int undos; // Undo presses that take the command back
    const char *afterUndo;
};

// Each row starts from "ABC". Pasted copies land at the head, ahead of what is there. In the panel
// object row A and B are selected but B is held by a panel, so only A goes and "BC" remains.
const EditCase kEditCases[] = {
    {"delete position 0", "A", nullptr, [] { DeleteSelectedObjects(EditCanvasWindow); }, "BC", 1, "ABC"},
    {"delete position 2", "C", nullptr, [] { DeleteSelectedObjects(EditCanvasWindow); }, "AB", 1, "ABC"},
    {"delete positions 0 and 2", "AC", nullptr, [] { DeleteSelectedObjects(EditCanvasWindow); }, "B", 1,
     "ABC"},
    {"delete positions 1 and 2", "BC", nullptr, [] { DeleteSelectedObjects(EditCanvasWindow); }, "A", 1,
     "ABC"},
    {"delete everything", "ABC", nullptr, [] { DeleteSelectedObjects(EditCanvasWindow); }, "", 1, "ABC"},
    {"cut and paste: the copies come to the front in their order", "AC", nullptr,
     [] {
         // Cutting A and C leaves "B"; the paste puts both in front in their old order, giving
         // "ACB". Cut and paste are separate undo groups.
         Cut();
         Paste();
     },
     "ACB", 2, "ABC"},
    {"paste twice", "B", nullptr,
     [] {
         // The clipboard survives a paste, so one copy of B can be pasted twice. The copy itself
         // records no step, which leaves two undos.
         Copy();
         Paste();
         Paste();
     },
     "BBABC", 2, "ABC"},
    {"copy with only a hot object", "", [] { HotObject = CurrentPageObjectAt(1); },
     [] {
         // Nothing is selected, so the copy falls back to the hot object at position 1, which is
         // B. One undo is enough, as only the paste records a step.
         Copy();
         Paste();
     },
     "BABC", 1, "ABC"},
    {"the panel object stays and is never duplicated", "AB", [] { PanelObject = CurrentPageObjectAt(1); },
     [] { DeleteSelectedObjects(EditCanvasWindow); }, "BC", 1, "ABC"},
    {"menu Cut and Paste", "AC", nullptr,
     [] {
         // Goes through the menu dispatcher and must end like the direct cut and paste row above:
         // the same letters and the same two undos.
         RunMenuCommand(0, IDM_CUT);
         RunMenuCommand(0, IDM_PASTE);
     },
     "ACB", 2, "ABC"},
    {"menu Delete records one set of steps", "AB", nullptr, [] { RunMenuCommand(0, IDM_DELETE); }, "C", 1,
     "ABC"},
};

// GoogleTest finds this by argument type and uses it to print a parameter; without it a failing
// case would show as raw bytes.
void PrintTo(const EditCase &c, std::ostream *os) {
    *os << c.name;
}

class EditCommands : public ObjectEdit, public ::testing::WithParamInterface<EditCase> {};

// Runs the command, undoes it, redoes it and undoes it again. The last round catches a redo that
// gives the right page but leaves its records unable to be undone a second time.
TEST_P(EditCommands, UndoTakesTheCommandBackAndRedoRepeatsIt) {
    const EditCase &c = GetParam();
    MakePage(c.selected);
    if (c.before)
        c.before();
    c.command();
    EXPECT_EQ(Page(), c.afterCommand);
    for (int i = 0; i < c.undos; i++)
        UndoStep();
    EXPECT_EQ(Page(), c.afterUndo);
    EXPECT_EQ(UndoRecordOf(UndoCurrent)->undo.kind, 1u) << "back at the page marker, no step left over";
    for (int i = 0; i < c.undos; i++)
        RedoStep();
    EXPECT_EQ(Page(), c.afterCommand);
    // No record follows the current one, so the redo has reached the end of the history.
    EXPECT_EQ(UndoRecordOf(UndoCurrent)->next, 0u) << "every step redone";
    for (int i = 0; i < c.undos; i++)
        UndoStep();
    EXPECT_EQ(Page(), c.afterUndo) << "a second undo after the redo";
    // The replay state must be back at 0 once the last group is finished.
    EXPECT_EQ(UndoGroupReplay, 0);
    PanelObject = 0;
}

INSTANTIATE_TEST_SUITE_P(Table, EditCommands, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so everything but letters and digits is dropped:
                             // "paste twice" becomes "pastetwice".
                             std::string name;
                             for (const char *p = info.param.name; *p; p++)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// Any run of selections, deletions, cuts, copies and pastes is taken back whole by Undo All
// and repeated whole by Redo All.
TEST_F(ObjectEdit, UndoAllAndRedoAllUndoAndRepeatAnyRunOfEdits) {
    // Forty fixed seeds give the same runs each time, and the trace names the seed of a failing
    // one.
    for (unsigned seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE(seed);
        unsigned state = seed;
        // A small linear congruential generator that relies on unsigned wraparound. The low bits
        // of such a generator repeat quickly, so the result comes from bit 16 upwards. Seed 1
        // gives the state 1103527590, shifted 16838, and next(3) is 2, so A is left unselected in
        // the first step.
        auto next = [&state](unsigned n) {
            state = state * 1103515245u + 12345u;
            return (state >> 16) % n;
        };
        std::vector<HGLOBAL> objects;
        for (char letter : std::string("ABCDEF"))
            objects.push_back(Box(letter));
        CurrentPage.objectHead = LinkChainInOrder(objects);
        RecordUndoStep(1, 1, 0, 0, 1, 1, 0, 0);
        for (int step = 0; step < 8; step++) {
            DeselectAllObjects();
            // The handles are collected first, then about one object in three is selected.
            const std::vector<HGLOBAL> chain = ChainHandles(CurrentPage.objectHead);
            for (HGLOBAL h : chain)
                if (next(3) == 0)
                    SelectObjectHandle(h);
            // The clipboard carries over between the steps of a run, so a paste may insert objects
            // that were deleted since, or find the clipboard empty and only deselect.
            switch (next(4)) {
            case 0:
                DeleteSelectedObjects(EditCanvasWindow);
                break;
            case 1:
                Cut();
                break;
            case 2:
                Copy();
                break;
            default:
                Paste();
                break;
            }
        }
        const std::string edited = Page();
        // The number of recorded steps varies with the seed, and some steps record none, so the
        // check is on the page's letters and not on a count of undos.
        UndoAllSteps();
        EXPECT_EQ(Page(), "ABCDEF");
        RedoAllSteps();
        EXPECT_EQ(Page(), edited);
        // The next seed builds a new page over these globals, so history, clipboard and page are
        // released here; otherwise their blocks would be missing from the fixture's final count.
        ClearUndoHistory();
        FreeObjectListData(&ObjectClipboard);
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
    }
}

// ---- Single behaviours ----------------------------------------------------------------------------
TEST_F(ObjectEdit, PastingAnEmptyClipboardOnlyDeselects) {
    MakePage("B");
    ObjectClipboard = 0;
    // Remembers the current undo record; finding the same one after the paste shows that nothing
    // was recorded.
    HGLOBAL marker = UndoCurrent;
    Paste();
    EXPECT_EQ(Page(), "ABC");
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(SelectionCount, 0);
    EXPECT_EQ(UndoCurrent, marker) << "no step";
}

TEST_F(ObjectEdit, CopyWithNothingToCopyEmptiesTheClipboard) {
    MakePage("A");
    Copy();
    ASSERT_NE(ObjectClipboard, 0u);
    DeselectAllObjects();
    Copy(); // the old list is released first; the fixture counts the blocks
    EXPECT_EQ(ObjectClipboard, 0u);
}

TEST_F(ObjectEdit, ClipboardIsInReverseChainOrderAndCarriesTheSourcesFlags) {
    MakePage("AC");
    HGLOBAL list = CopySelectedObjects(0);
    // The page reads A, C from the head while the list reads C, A. Pasting still restores the page
    // order, as the table's "ACB" rows show.
    EXPECT_EQ(Letters(list), "CA");
    for (HGLOBAL h : ChainHandles(list))
        EXPECT_EQ(ObjectHasFlags(h, ObjectSelected), 1);
    EXPECT_EQ(Selected(), "AC") << "the sources keep theirs";
    FreeObjectListData(&list);
    EXPECT_EQ(list, 0u);

    // With 1 instead of 0 the sources lose their selected bit, while the copies carry it either
    // way.
    list = CopySelectedObjects(1);
    EXPECT_EQ(Selected(), "") << "moving the selection takes it from the sources";
    for (HGLOBAL h : ChainHandles(list))
        EXPECT_EQ(ObjectHasFlags(h, ObjectSelected), 1);
    FreeObjectListData(&list);
}

TEST_F(ObjectEdit, HotObjectCopyIsSelected) {
    MakePage("");
    HotObject = At(2);
    HGLOBAL list = CopySelectedObjects(0);
    EXPECT_EQ(Letters(list), "C");
    // The source C is not selected, yet its copy is, so that a later paste leaves the new object
    // selected.
    EXPECT_EQ(ObjectHasFlags(list, ObjectSelected), 1);
    EXPECT_EQ(ObjectHasFlags(At(2), ObjectSelected), 0);
    FreeObjectListData(&list);
}

TEST_F(ObjectEdit, PasteMovesTheCopiesAndRedoPutsThemWhereTheyWerePasted) {
    MakePage("B");
    Copy();
    DeselectAllObjects();
    // B sits at x 66, y 0, so offsets of 5 and 7 must put the copy at 71, 7. The redo below has to
    // bring it back to that place and not to the source's.
    PasteObjectList(ObjectClipboard, 0, 5, 7, 0);
    {
        LockedBlock<ObjectRecord> o(At(0));
        EXPECT_EQ(o->x, 'B' + 5);
        EXPECT_EQ(o->y, 7);
    }
    UndoStep();
    EXPECT_EQ(Page(), "ABC");
    RedoStep();
    LockedBlock<ObjectRecord> o(At(0));
    EXPECT_EQ(o->x, 'B' + 5);
    EXPECT_EQ(o->y, 7);
}

// Lines that keep characters and objects that go are two groups, one Undo each.
TEST_F(ObjectEdit, DeletingObjectsAndSelectedCharactersUndoesInTwoGroups) {
    // Four cases in one page: A and C are whole selected objects, L has only its y selected, and M
    // has all of its characters selected.
    HGLOBAL a = Box('A', ObjectSelected), line = Line('L', "xyz", {1}), c = Box('C', ObjectSelected);
    HGLOBAL emptied = Line('M', "pq", {0, 1});
    for (HGLOBAL h : {line, emptied}) {
        LockedBlock<ObjectRecord> o(h);
        // The lines are marked selected as well as their characters, yet L must survive because x
        // and z remain.
        o->flags = ObjectSelected;
    }
    CurrentPage.objectHead = LinkChainInOrder({a, line, c, emptied});
    UpdateSelectionBounds();
    RecordUndoStep(1, 1, 0, 0, 1, 1, 0, 0);
    // A and C go, L loses y, and M goes altogether because no character of it is left.
    DeleteSelectedObjects(EditCanvasWindow);
    EXPECT_EQ(Page(), "L(xz)");
    UndoStep();
    EXPECT_EQ(Page(), "L(xyz)") << "the characters come back first";
    UndoStep();
    EXPECT_EQ(Page(), "AL(xyz)CM(pq)");
    EXPECT_EQ(UndoRecordOf(UndoCurrent)->undo.kind, 1u);
    // Redo runs in the opposite order to undo: the objects go first, and the character y only with
    // the second redo.
    RedoStep();
    EXPECT_EQ(Page(), "L(xyz)");
    RedoStep();
    EXPECT_EQ(Page(), "L(xz)");
    UndoStep();
    UndoStep();
    EXPECT_EQ(Page(), "AL(xyz)CM(pq)");
}

TEST_F(ObjectEdit, DeletionForgetsTheNavigatorsObjectAndCountsItsGroupDown) {
    MakePage("AB");
    {
        LockedBlock<ObjectRecord> o(At(0));
        o->groupMask = 4;
    }
    // The navigator is showing group mask 4 with two members and has A highlighted. Deleting A,
    // which is in that group, must clear the highlight and bring the count from 2 to 1.
    GroupNavGroupMask = 4;
    GroupNavGroupCount = 2;
    GroupNavHighlightObject = At(0);
    // B is hot but not selected. It stays on the page, yet the hot object is cleared all the same.
    HotObject = At(1);
    EXPECT_EQ(DeleteSelectedObjects(EditCanvasWindow), 0);
    EXPECT_EQ(GroupNavHighlightObject, 0u);
    EXPECT_EQ(GroupNavGroupCount, 1);
    EXPECT_EQ(HotObject, 0u);
    EXPECT_EQ(PageModified, 1);
}

TEST_F(ObjectEdit, UnlinkKeepsALoneObjectInTheRecordAndReleasesTheRest) {
    MakePage("B");
    UndoRecord *step = RecordUndoStep(4, 1, 1, 0, 5, 1, 0, 0);
    // Gives the record something to hold beforehand. When B takes its place the duplicate has to
    // be released, or the block count at teardown would be off by one.
    step->redo.heldHandle = DuplicateObjectRecord(At(1)); // released when the object replaces it
    HGLOBAL b = At(1);
    EXPECT_EQ(UnlinkSelectedObjects(step), 0);
    EXPECT_EQ(Page(), "AC");
    // The record now holds the very block that was on the page, not a copy, so B must not be freed
    // through another handle.
    EXPECT_EQ(step->redo.heldHandle, b);
    // Two taken out: neither is kept, both are released (the fixture counts the blocks).
    {
        LockedBlock<ObjectRecord> o(At(0));
        o->flags = ObjectSelected;
    }
    {
        LockedBlock<ObjectRecord> o(At(1));
        o->flags = ObjectSelected;
    }
    UnlinkSelectedObjects(step);
    EXPECT_EQ(Page(), "");
    // Removing A and C together leaves the held B alone. It is released with the undo history in
    // TearDown.
    EXPECT_EQ(step->redo.heldHandle, b);
}

// The replay cannot leave the object out of the chain while a panel still edits it.
TEST_F(ObjectEdit, UndoOfAPasteLetsAnOpenPanelGoOfItsObject) {
    MakePage("B");
    Copy();
    Paste();
    // Position 0 is the pasted copy, the very object the undo is about to take off the page.
    PanelObject = CurrentPageObjectAt(0);
    UndoStep();
    EXPECT_EQ(PanelObject, 0u);
    EXPECT_EQ(Page(), "ABC");
    RedoStep();
    EXPECT_EQ(Page(), "BABC");
}

TEST_F(ObjectEdit, UnlinkWithoutARecordReleasesWhatItTakesOut) {
    MakePage("AC");
    // With no record to hold it, an unlinked object has no owner left, so it must be freed. The
    // fixture's block count checks that.
    EXPECT_EQ(UnlinkSelectedObjects(), 0);
    EXPECT_EQ(Page(), "B");
}

TEST_F(ObjectEdit, UnlinkingFromAListReturnsTheNewHead) {
    struct Case {
        const char *name;
        int remove; // position in [A, B, C]; -1 an object not in the list
        const char *left;
    };
    const Case cases[] = {{"the head", 0, "BC"},
                          {"the middle", 1, "AC"},
                          {"the tail", 2, "AB"},
                          {"not in the list", -1, "ABC"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HGLOBAL objects[3] = {Box('A'), Box('B'), Box('C')};
        HGLOBAL head = LinkChainInOrder({objects[0], objects[1], objects[2]});
        HGLOBAL stranger = Box('X');
        // The last case asks for an object that is not in the list; the list has to come back
        // unchanged.
        HGLOBAL removed = c.remove < 0 ? stranger : objects[c.remove];
        // The returned head must be stored, since removing the first object makes B the new head.
        head = UnlinkObjectFromList(head, removed);
        EXPECT_EQ(Letters(head), c.left);
        FreeObjectListData(&head);
        if (removed != stranger) {
            LockedBlock<ObjectRecord> o(removed);
            // FreeObjectListData follows next, and the removed object's old neighbours have just
            // been freed with the list. Cutting the link keeps them from being freed twice.
            o->next = 0;
        }
        FreeObjectListData(&removed);
        // In the last case the stranger is the removed object and is already freed above, so it is
        // released here only in the others.
        if (c.remove >= 0)
            FreeObjectListData(&stranger);
    }
    EXPECT_EQ(UnlinkObjectFromList(0, 5000), 0u);
}

TEST_F(ObjectEdit, InsertedCopyGoesToItsPositionLessItsGroupIndex) {
    struct Case {
        int a, b;
        const char *page;
    };
    // The position is a minus b: 3 and 1 give 2, so X lands before C. When a is 0, X goes to the
    // front whatever b is. A position past the end, such as 9, or below zero, such as 1 minus 2,
    // puts X last.
    const Case cases[] = {{0, 0, "XABC"}, {0, 3, "XABC"}, {2, 0, "ABXC"}, {3, 1, "ABXC"},
                          {3, 0, "ABCX"}, {9, 0, "ABCX"}, {1, 2, "ABCX"}};
    MakePage("");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        UndoAction half{};
        half.a = static_cast<uint32_t>(c.a);
        half.stepsLeft = c.b;
        half.heldHandle = Box('X');
        InsertObjectCopyAt(&half, 0, 0, 0, 1);
        EXPECT_EQ(Page(), c.page);
        EXPECT_EQ(Selected(), "X");
        // The page received a copy, so the source in heldHandle still belongs to the test and is
        // freed separately.
        FreeObjectListData(&half.heldHandle);
        HGLOBAL x = 0;
        // Nothing else on the page is selected, so the selected bit identifies the inserted copy.
        for (HGLOBAL h : ChainHandles(CurrentPage.objectHead))
            if (ObjectHasFlags(h, ObjectSelected))
                x = h;
        CurrentPage.objectHead = UnlinkObjectFromList(CurrentPage.objectHead, x);
        // Without this, freeing X would also free the objects that followed it, which are still on
        // the page and needed by the next case.
        LockedBlock<ObjectRecord>(x)->next = 0;
        FreeObjectListData(&x);
    }
}

TEST_F(ObjectEdit, PageObjectsAreCopiedSelectedInReverseOrder) {
    PageRecord page{};
    // Hidden and locked objects are included on purpose: both must be copied and selected like the
    // plain one.
    page.objectHead = LinkChainInOrder({Box('A', ObjectHidden), Box('B', ObjectLocked), Box('C')});
    HGLOBAL list = CopyPageObjectsSelected(&page);
    EXPECT_EQ(Letters(list), "CBA");
    for (HGLOBAL h : ChainHandles(list))
        EXPECT_EQ(ObjectHasFlags(h, ObjectSelected), 1);
    EXPECT_EQ(CopyPageObjectsSelected(nullptr), 0u);
    // This page is a local record that the fixture knows nothing about, so the test frees both its
    // chain and the copied list.
    FreeObjectListData(&list);
    FreeObjectListData(&page.objectHead);
}

TEST_F(ObjectEdit, DiscardingTheDocumentReleasesTheClipboard) {
    MakePage("AB");
    Copy();
    ASSERT_NE(ObjectClipboard, 0u);
    DiscardDocumentData();
    EXPECT_EQ(ObjectClipboard, 0u);
    EXPECT_EQ(CurrentPage.objectHead, 0u);
}

TEST_F(ObjectEdit, FocusingAPastedPageHotsItsFirstObjectOrSaysItHasNone) {
    PageRecord page{};
    page.objectHead = LinkChainInOrder({Box('A'), Box('B')});
    // Set to 1 so that the check below can tell that focusing resets it.
    HotFrameDrawn = 1;
    FocusFirstPageObject(&page);
    EXPECT_EQ(HotObject, page.objectHead);
    EXPECT_EQ(HotFrameDrawn, 0);
    EXPECT_EQ(TestMessageBoxCount(), 0);
    // The hot object belongs to the chain about to be freed, so the handle is dropped first.
    HotObject = 0;
    FreeObjectListData(&page.objectHead);

    TestQueueMessageBoxAnswer(IDOK);
    // Freeing the chain set objectHead to 0, so the same record now serves as a page with no
    // objects.
    FocusFirstPageObject(&page);
    ASSERT_EQ(TestMessageBoxCount(), 1);
    // The low four bits of a message box's flags select its buttons; the mask leaves out icon and
    // other style bits.
    EXPECT_EQ(TestLastMessageBox().flags & 0xF, static_cast<UINT>(MB_OK));
    EXPECT_EQ(HotObject, 0u);
}

} // namespace
