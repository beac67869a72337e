// The operations on single objects: deep copies that own what they hold, the clone at the
// head, removal and the deletion of selected characters with their undo steps, one object to
// the back or front undone and redone, chain queries, dirty areas by kind, the flag walks,
// and the opening of an object's property panel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/pending_command.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "panels/panels.h"
#include "platform/kernel/memory.h"
#include "platform/lifecycle.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"
#include "render/surfaces.h"
#include "tests/platform/headless_fixture.h"
#include "tools/sample_objects.h"

namespace {

// A shape named by its x.
HGLOBAL Box(int x, uint16_t flags = 0) {
    HGLOBAL h = NewSampleObject(ObjectShapeA, x, 0, 4, 4);
    LockedBlock<ObjectRecord> o(h);
    // Replaces the flags outright, so the box has exactly those passed in.
    o->flags = flags;
    return h;
}

// A per-character text line of the letters of text, 10 pixels each (ascent 8, descent 2);
// the characters at the positions of selected carry the selected bit.
HGLOBAL Line(const char *text, int x, const std::vector<int> &selected = {}) {
    // The size of 0 x 0 is filled in from the characters at the end. The baseline is at 50, which
    // puts the letters on rows 42 to 52.
    HGLOBAL line = NewSampleObject(ObjectText, x, 50, 0, 0);
    LockedBlock<ObjectRecord> o(line);
    // Points at the field that takes the next character's handle, first the line's own and then
    // that of the character before, so the chain keeps the order of the text.
    HGLOBAL *link = &o->firstChar;
    for (int i = 0; text[i]; i++) {
        HGLOBAL c = AllocRecordBlock<CharAttrRecord>();
        LockedBlock<CharAttrRecord> ch(c);
        const int16_t metrics[6] = {0, 10, 8, 2, 10, 0};
        std::memcpy(ch->cellMetrics, metrics, sizeof metrics);
        ch->charCode = static_cast<uint16_t>(text[i]);
        ch->format.font.lfHeight = -(20 + i); // tells the characters' formats apart
        for (int s : selected)
            if (s == i)
                ch->charFlags = ObjectSelected;
        *link = c;
        link = &ch->next;
    }
    // Needs the finished chain: "AB" comes out 20 wide.
    RecalcTextLineMetrics(o.get());
    return line;
}

std::string Letters(HGLOBAL line) {
    std::string out;
    LockedBlock<ObjectRecord> o(line);
    // A handle that gives no record yields an empty string, and the comparison fails with readable
    // text.
    for (HGLOBAL h = o ? o->firstChar : 0; h;) {
        LockedBlock<CharAttrRecord> c(h);
        out += static_cast<char>(c->charCode);
        h = c->next;
    }
    return out;
}

void SetSoundName(SoundRecord *slot, const char *name) {
    SetSoundSlotFileName(slot, name);
}

// Everything an object can own: link sounds, an effect sound, a sound action's block and the
// blocks of the first two link parts.
void GiveOwnedData(HGLOBAL h) {
    LockedBlock<ObjectRecord> o(h);
    // The names are separate allocations, so a copy that merely took over the pointers shows up as
    // equal addresses or as a second release.
    SetSoundName(&o->link.focus.sound, "over.wav");
    SetSoundName(&o->link.down.sound, "down.wav");
    SetSoundName(&o->effects.in.sound, "in.wav");
    // A temporary record: the link block is made from it and it is released straight afterwards,
    // so what the link keeps must not depend on it.
    SoundRecord action{};
    InitSoundRecord(&action);
    SetSoundName(&action, "click.wav");
    o->link.up.uType = LinkSound;
    SetLinkSoundBlock(&o->link, &action);
    FreeSound(&action);
    // GHND makes the block movable and zero-filled; the copy tests need nothing more than a handle
    // the object owns.
    o->link.focus.block = GlobalAlloc(GHND, 64);
}

// Besides the page, history and selection, these operations use the panel object, the hot object
// and the dialog hooks, so the fixture resets those too. A PanelObject left over would change
// results, as removal and character deletion leave that object alone.
class ObjectOps : public HeadlessTest {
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
        PanelObjectPanel = 0;
        HotObject = 0;
        PageModified = 0;
        ResetDirtyRects();
        // Drops answers queued by another test, which would otherwise reply to a box of this one.
        TestResetDialogHooks();
    }
    void TearDown() override {
        ClearUndoHistory();
        // Opening a panel leaves copies on this list, and they are not part of the page that is
        // freed below.
        FreeObjectSnapshotList();
        // The globals that name objects are cleared before the page is freed, so they do not
        // outlive what they refer to.
        PanelObject = 0;
        PanelObjectPanel = 0;
        HotObject = 0;
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        SelectionCount = 0;
        SelectionRect = RECT{0, 0, 0, 0};
        PageModified = 0;
        ResetDirtyRects();
        TestResetDialogHooks();
        HeadlessTest::TearDown();
    }
    // Relinks the objects and makes the first one the head. From here on the page owns them and
    // TearDown frees them.
    void Chain(const std::vector<HGLOBAL> &objects) { CurrentPage.objectHead = LinkChainInOrder(objects); }
    std::vector<HGLOBAL> Handles() { return ChainHandles(CurrentPage.objectHead); }
    // Objects named by their x, in chain order.
    std::vector<int> Order() {
        std::vector<int> out;
        for (HGLOBAL h : Handles()) {
            LockedBlock<ObjectRecord> o(h);
            out.push_back(o->x);
        }
        return out;
    }
};

// ---- Record copies -------------------------------------------------------------------------------

TEST_F(ObjectOps, DeepCopiesAndReplacementsOwnWhatTheyHold) {
    HGLOBAL video = NewSampleVideoWithPoster(0, 0, 16, 12);
    HGLOBAL line = Line("AB", 0);
    GiveOwnedData(video);
    GiveOwnedData(line);
    Chain({video, line});
    for (HGLOBAL source : {video, line}) {
        LockedBlock<ObjectRecord> s(source);
        // The copy lives on the stack and is on no page, so the test has to release what it holds
        // itself.
        ObjectRecord copy{};
        DeepCopyObjectRecord(&copy, s.get());
        // Different addresses show that the copy has its own allocation; equal ones would mean two
        // owners of one name.
        EXPECT_NE(copy.link.focus.sound.fileName, s->link.focus.sound.fileName);
        EXPECT_NE(copy.effects.in.sound.fileName, s->effects.in.sound.fileName);
        EXPECT_NE(copy.link.up.hObj, s->link.up.hObj);
        EXPECT_NE(copy.link.focus.block, s->link.focus.block);
        // The part owned besides sounds and links depends on the kind: a character chain for text,
        // a poster for a video.
        if (s->kind == ObjectText)
            EXPECT_NE(copy.firstChar, s->firstChar);
        else
            EXPECT_NE(copy.data.video.block.poster, s->data.video.block.poster);
        // Replacing releases the first copy's data; a leak or a second release would be
        // reported by the sanitizers.
        ReplaceObjectRecord(&copy, s.get());
        // Source and target are the same record: releasing the target first would destroy the data
        // still to be copied.
        ReplaceObjectRecord(&copy, &copy);
        FreeObjectRecordData(&copy);
    }
}

TEST_F(ObjectOps, ReplaceKeepingLinksKeepsTheTargetsChainLinkAndCharacters) {
    HGLOBAL picture = NewSampleObject(ObjectImage, 5, 20, 10, 10);
    GiveOwnedData(picture);
    HGLOBAL line = Line("XYZ", 0);
    ObjectRecord target{};
    {
        LockedBlock<ObjectRecord> l(line);
        DeepCopyObjectRecord(&target, l.get());
    }
    target.next = line; // any handle: it must stay as it is
    // Kept to show that the target's chain is the very same one afterwards, not an equal copy.
    const HGLOBAL chars = target.firstChar;
    {
        LockedBlock<ObjectRecord> p(picture);
        ReplaceObjectKeepLinks(&target, p.get());
        EXPECT_EQ(target.kind, ObjectImage);
        EXPECT_NE(target.link.focus.sound.fileName, p->link.focus.sound.fileName);
    }
    EXPECT_EQ(target.firstChar, chars);
    EXPECT_EQ(target.next, line);
    // The target is a picture by now but still has a character chain, so the chain is freed by
    // hand and the field cleared before the record's other data goes.
    FreeCharChain(target.firstChar);
    target.firstChar = 0;
    FreeObjectRecordData(&target);
    // Puts the two sources on the page at the end so that TearDown frees them.
    Chain({picture, line});
}

TEST_F(ObjectOps, CloneAtHeadHasNoCharactersAndOwnsItsSounds) {
    HGLOBAL line = Line("ABC", 30);
    GiveOwnedData(line);
    Chain({Box(1), line});
    // A zero handle clones nothing and returns 0.
    EXPECT_EQ(CloneObjectAtHead(0), 0u);
    HGLOBAL clone = CloneObjectAtHead(line);
    ASSERT_NE(clone, 0u);
    EXPECT_EQ(CurrentPage.objectHead, clone);
    // The clone keeps x = 30 and stands at the head, ahead of Box(1) and the original.
    EXPECT_EQ(Order(), (std::vector<int>{30, 1, 30}));
    LockedBlock<ObjectRecord> c(clone), l(line);
    // Without characters there is nothing to measure, hence the zero width, height and descent
    // below, while the baseline y is taken over.
    EXPECT_EQ(c->firstChar, 0u);
    EXPECT_EQ(c->width, 0);
    EXPECT_EQ(c->height, 0);
    EXPECT_EQ(c->descent, 0);
    EXPECT_EQ(c->y, l->y);
    EXPECT_NE(c->link.focus.sound.fileName, l->link.focus.sound.fileName);
    EXPECT_EQ(Letters(line), "ABC");
}

// ---- Chain operations --------------------------------------------------------------------------

TEST_F(ObjectOps, RemoveTakesObjectsOutButLeavesThePanelObject) {
    std::vector<HGLOBAL> o = {Box(0), Box(1), Box(2), Box(3)};
    // Once off the chain, the object is out of reach of TearDown, so its sounds and blocks have to
    // go with the removal.
    GiveOwnedData(o[1]);
    Chain(o);
    RemoveObjectFromChain(o[1]);
    EXPECT_EQ(Order(), (std::vector<int>{0, 2, 3}));
    PanelObject = o[3];
    RemoveObjectFromChain(o[3]);
    EXPECT_EQ(Order(), (std::vector<int>{0, 2, 3})) << "the panel object stays";
    PanelObject = 0;
    // Taking out the head has no previous object to relink; CurrentPage.objectHead itself has to
    // move on.
    RemoveObjectFromChain(o[0]);
    EXPECT_EQ(Order(), (std::vector<int>{2, 3}));
    RemoveObjectFromChain(0);
    // Objects 2 and 3 are left at this point, so 2 is both the one before 3 and the head.
    EXPECT_EQ(FindPrevObject(o[3]), o[2]);
    EXPECT_EQ(FindPrevObject(o[2]), 0u) << "the head has none";
    EXPECT_EQ(FindPrevObject(0), 0u);
}

TEST_F(ObjectOps, DeletingSomeSelectedCharactersIsOneReplaceStep) {
    HGLOBAL line = Line("ABCD", 7, {1, 2});
    Chain({Box(0), line, Box(9)});
    // Returns the first character that is left, here the A, which is also what firstChar holds
    // below.
    HGLOBAL first = DeleteSelectedCharsOfLine(line, 1, 0, 0);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(Letters(line), "AD");
    {
        LockedBlock<ObjectRecord> o(line);
        EXPECT_EQ(o->firstChar, first);
        EXPECT_EQ(o->width, 20) << "metrics recomputed";
    }
    UndoRecord *step = UndoRecordOf(UndoCurrent);
    ASSERT_NE(step, nullptr);
    // The same kind in both directions: a replacement is taken back by another replacement.
    EXPECT_EQ(step->undo.kind, 10u);
    EXPECT_EQ(step->redo.kind, 10u);
    UndoStep();
    // The line is looked up by its place in the chain, so the check does not rest on the old
    // handle surviving the replay.
    EXPECT_EQ(Letters(Handles()[1]), "ABCD");
    RedoStep();
    EXPECT_EQ(Letters(Handles()[1]), "AD");
    EXPECT_EQ(Order(), (std::vector<int>{0, 7, 9}));
}

TEST_F(ObjectOps, DeletingEveryCharacterRemovesTheLineWithAnInsertStep) {
    HGLOBAL line = Line("AB", 7, {0, 1});
    Chain({Box(0), line, Box(9)});
    // With no character left the line itself goes and the result is 0.
    EXPECT_EQ(DeleteSelectedCharsOfLine(line, 1, 0, 0), 0u);
    EXPECT_EQ(Order(), (std::vector<int>{0, 9}));
    UndoRecord *step = UndoRecordOf(UndoCurrent);
    ASSERT_NE(step, nullptr);
    // The directions differ here: Undo puts the line back in and Redo takes it out again.
    EXPECT_EQ(step->undo.kind, 5u);
    EXPECT_EQ(step->redo.kind, 4u);
    UndoStep();
    // The line has to return between 0 and 9, not at an end of the chain.
    EXPECT_EQ(Order(), (std::vector<int>{0, 7, 9}));
    EXPECT_EQ(Letters(Handles()[1]), "AB");
    RedoStep();
    EXPECT_EQ(Order(), (std::vector<int>{0, 9}));
}

TEST_F(ObjectOps, DeletingCharactersLeavesThePanelObjectAlone) {
    HGLOBAL line = Line("AB", 7, {0});
    Chain({line});
    PanelObject = line;
    // The result is 0 just as when a whole line is deleted, so the letters and the empty history
    // are what show that nothing happened.
    EXPECT_EQ(DeleteSelectedCharsOfLine(line, 0, 0, 0), 0u);
    EXPECT_EQ(Letters(line), "AB");
    EXPECT_EQ(UndoCurrent, 0u);
}

TEST_F(ObjectOps, OneObjectToTheBackOrFrontUndoesAndRedoesExactly) {
    struct Case {
        const char *name;
        bool front;
        int which;
        std::vector<int> expected; // empty: nothing moves, no step
    };
    // From 0 1 2 3, sending 2 back gives 0 1 3 2 and bringing 1 to the front gives 1 0 2 3. An
    // object already at the end it is sent to leaves the chain alone and records nothing.
    const Case cases[] = {
        {"back from the head", false, 0, {1, 2, 3, 0}},   {"back from the middle", false, 2, {0, 1, 3, 2}},
        {"back: already the tail", false, 3, {}},         {"front from the tail", true, 3, {3, 0, 1, 2}},
        {"front from the middle", true, 1, {1, 0, 2, 3}}, {"front: already the head", true, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        std::vector<HGLOBAL> o = {Box(0), Box(1), Box(2), Box(3)};
        Chain(o);
        if (c.front)
            BringObjectToFront(0, o[c.which]);
        else
            SendObjectToBack(0, o[c.which]);
        if (c.expected.empty()) {
            EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3}));
            EXPECT_EQ(UndoCurrent, 0u);
            // There is no step to inspect or replay in this case.
            continue;
        }
        EXPECT_EQ(Order(), c.expected);
        UndoRecord *step = UndoRecordOf(UndoCurrent);
        ASSERT_NE(step, nullptr);
        // Undo has one kind for both directions, as it returns the object to its former position;
        // Redo has one kind for the back and another for the front.
        EXPECT_EQ(step->undo.kind, 15u);
        EXPECT_EQ(step->redo.kind, c.front ? 14u : 13u);
        UndoStep();
        EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3}));
        RedoStep();
        EXPECT_EQ(Order(), c.expected);
    }
}

// Past 256 objects the positions still fit the step.
TEST_F(ObjectOps, SendingTheHeadOfA300ObjectChainBackUndoesToTheHead) {
    std::vector<HGLOBAL> o;
    for (int i = 0; i < 300; i++)
        o.push_back(Box(i));
    Chain(o);
    SendObjectToBack(0, o[0]);
    EXPECT_EQ(Order().back(), 0);
    UndoStep();
    EXPECT_EQ(Order().front(), 0);
    // The Undo above has restored the first order, so o[299] is the tail again and its former
    // position, 299, is the one that exceeds a byte.
    BringObjectToFront(0, o[299]);
    UndoStep();
    EXPECT_EQ(Order().back(), 299);
}

TEST_F(ObjectOps, InvalidatingAnObjectDirtiesItsOwnAreaByKind) {
    struct Case {
        const char *name;
        HGLOBAL object;
        RECT area;
    };
    // Right and bottom count as part of the area: the picture at y = 40 and 15 high covers rows 40
    // - 15 + 1 = 26 to 40. The text line ends at 100 + 2 * 10 + 3 = 123.
    const Case cases[] = {
        {"picture: upwards from its bottom row",
         NewSampleObject(ObjectImage, 10, 40, 20, 15),
         {10, 26, 29, 40}},
        {"shape: its box", NewSampleObject(ObjectShapeB, 10, 40, 20, 15), {10, 40, 29, 54}},
        {"video: its box", NewSampleObject(ObjectVideo, 8, 4, 16, 12), {8, 4, 23, 15}},
        {"text line: its characters and 3 pixels more", Line("AB", 100), {100, 42, 123, 52}},
    };
    std::vector<HGLOBAL> all;
    for (const Case &c : cases)
        all.push_back(c.object);
    Chain(all);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case so that the count of one below belongs to this object alone.
        ResetDirtyRects();
        // Set beforehand so that the 0 below can come from nothing but the invalidation.
        CanvasSnapshotValid = 1;
        InvalidateObjectHandle(0, c.object);
        EXPECT_EQ(CanvasSnapshotValid, 0);
        ASSERT_EQ(DirtyRects.count, 1);
        // The list keeps the area widened by one to the right and bottom.
        const RECT r = DirtyRects.rects[0];
        EXPECT_EQ(r.left, c.area.left);
        EXPECT_EQ(r.top, c.area.top);
        EXPECT_EQ(r.right, c.area.right + 1);
        EXPECT_EQ(r.bottom, c.area.bottom + 1);
    }
}

// ---- Flag operations ---------------------------------------------------------------------------

TEST_F(ObjectOps, FlagOperationsReachTheCharactersOfAPerCharacterLine) {
    HGLOBAL line = Line("ABC", 0);
    HGLOBAL whole = Line("DE", 50);
    {
        LockedBlock<ObjectRecord> w(whole);
        // The two lines differ in this mode, which decides whether flag changes go down to the
        // characters.
        w->drawMode = 1;
    }
    Chain({line, whole});
    EXPECT_EQ(IsObjectSelected(0), 0);
    SelectObjectHandle(line);
    SelectObjectHandle(whole);
    EXPECT_EQ(IsObjectSelected(line), 1);
    EXPECT_EQ(SelectionCount, 2);
    // One matching bit is enough: the line is selected but not hidden, and the combined mask still
    // answers 1.
    EXPECT_EQ(ObjectHasFlags(line, ObjectHidden | ObjectSelected), 1);
    EXPECT_EQ(ObjectHasFlags(line, ObjectHidden), 0);
    auto charFlags = [](HGLOBAL l) {
        std::vector<int> out;
        LockedBlock<ObjectRecord> o(l);
        for (HGLOBAL h = o->firstChar; h;) {
            LockedBlock<CharAttrRecord> c(h);
            out.push_back(c->charFlags);
            h = c->next;
        }
        return out;
    };
    EXPECT_EQ(charFlags(line), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(charFlags(whole), (std::vector<int>{0, 0})) << "a whole-line line keeps its characters' flags";
    DeselectObjectHandle(line);
    EXPECT_EQ(charFlags(line), (std::vector<int>{0, 0, 0}));
    // Selecting and deselecting keep the count in step without a call to UpdateSelectionBounds.
    EXPECT_EQ(SelectionCount, 1);
    SetObjectFlagsOfHandle(whole, ObjectLocked);
    EXPECT_EQ(ObjectHasFlags(whole, ObjectLocked), 1);
    // Clearing the selected bit through the general function has to lower the count as well.
    ClearObjectFlagsOfHandle(whole, ObjectLocked | ObjectSelected);
    EXPECT_EQ(SelectionCount, 0);
    // A character chain that loops back is walked once.
    LockedBlock<ObjectRecord> o(line);
    HGLOBAL last = o->firstChar;
    for (;;) {
        LockedBlock<CharAttrRecord> c(last);
        if (!c->next)
            break;
        last = c->next;
    }
    {
        LockedBlock<CharAttrRecord> c(last);
        // The last character now points back to the first, so a walk that waits for a zero handle
        // would not end.
        c->next = o->firstChar;
    }
    SetCharChainFlags(o->firstChar, 0x4);
    ClearCharChainFlags(o->firstChar, 0x4);
    LockedBlock<CharAttrRecord> c(last);
    EXPECT_EQ(c->charFlags, 0);
    // The loop is opened again so that the chain has an end when the page is freed.
    c->next = 0;
}

// ---- Opening a property panel ------------------------------------------------------------------

class OpenPanel : public ObjectOps {
  protected:
    void SetUp() override {
        ObjectOps::SetUp();
        // The message entry is replaced by a known text, so the expected box text does not depend
        // on the loaded table. The original is kept for TearDown.
        std::memcpy(savedEntry_, MessageTable[kCommandNotAvailableEntry], sizeof savedEntry_);
        std::snprintf(MessageTable[kCommandNotAvailableEntry], sizeof savedEntry_,
                      "%%s is not available yet.");
    }
    void TearDown() override {
        std::memcpy(MessageTable[kCommandNotAvailableEntry], savedEntry_, sizeof savedEntry_);
        GroupViewMask = 2047;
        // The panel records hold deep copies, so they are released before the memset wipes their
        // pointers.
        FreeObjectRecordData(&VideoWndWorkRecord);
        FreeObjectRecordData(&VideoWndSnapshotRecord);
        std::memset(&VideoWndWorkRecord, 0, sizeof VideoWndWorkRecord);
        std::memset(&VideoWndSnapshotRecord, 0, sizeof VideoWndSnapshotRecord);
        // The third record is zeroed but not released: it shares its sound name with the object,
        // and the page still has to free that.
        FreeObjectRecordData(&ImgePanelRecords[0]);
        FreeObjectRecordData(&ImgePanelRecords[1]);
        for (ObjectRecord &r : ImgePanelRecords)
            std::memset(&r, 0, sizeof r);
        const ObjectLinkRecord none{};
        // Copies an empty set over the panel's links, so none of the last text line's sounds or
        // blocks stay behind.
        CopyLinkSet(&FontPanelLinkSet, &none);
        TextPanelLinkRecord = nullptr;
        CopyCharFormat(&CurrentCharFormat, &CharFormatTemplate);
        CopyCharFormat(&FontPanelFormatSnapshot, &CharFormatTemplate);
        OpenObjectTask = OpenObjectTaskBefore = 0;
        PanelObjectSwitching = 0;
        ObjectOps::TearDown();
    }
    // Opens the hot object's panel; the box that says which panel is not built is answered.
    // The video, text, picture and shape panels are built and show none.
    MessageBoxRecord Open(HGLOBAL hot) {
        // This helper opens panels in a row, as the right button does.
        PanelObject = 0; // the right button commits an open panel before it opens the next
        HotObject = hot;
        const int kind = GetObjectKindOfHandle(hot);
        const bool built = kind == ObjectVideo || kind == ObjectText || kind == ObjectImage ||
                           kind == ObjectShapeA || kind == ObjectShapeB;
        if (!built)
            TestQueueMessageBoxAnswer(IDOK);
        const int boxes = TestMessageBoxCount();
        OpenObjectPropertyPanel(0);
        // Comparing with the count taken before catches a box that is missing as well as one too
        // many.
        EXPECT_EQ(TestMessageBoxCount(), boxes + (built ? 0 : 1));
        return built ? MessageBoxRecord{} : TestLastMessageBox();
    }
    // As large as one entry of the table, so the entry is saved and restored whole.
    char savedEntry_[sizeof MessageTable[0]];
};

TEST_F(OpenPanel, ThePreEditListHoldsCopiesOfTheVisibleSelectedObjectsHeadToTail) {
    HGLOBAL a = Box(0, ObjectSelected), b = Box(1), c = Box(2, ObjectSelected), d = Box(3, ObjectSelected);
    {
        LockedBlock<ObjectRecord> o(d);
        // 4 and the view mask 3 have no bit in common, so d is selected but out of view.
        o->groupMask = 4; // not in view
    }
    GroupViewMask = 3;
    Chain({a, b, c, d});
    Open(c);
    std::vector<uint32_t> positions;
    for (ObjectSnapshotNode *n = ObjectSnapshotList; n; n = n->next) {
        positions.push_back(n->position);
        // The list has to hold new handles: later edits change the objects, and the copies must
        // keep the state from before.
        EXPECT_NE(n->copy, a);
        EXPECT_NE(n->copy, c);
        LockedBlock<ObjectRecord> copy(n->copy);
        // The boxes were numbered by their place in the chain, so x and position agree; b is
        // skipped without shifting the position of c.
        EXPECT_EQ(copy->x, static_cast<int>(n->position));
    }
    EXPECT_EQ(positions, (std::vector<uint32_t>{0, 2}));
    // A second opening starts the list afresh.
    Open(a);
    // Put back after the second opening, which still ran with the narrow mask. That makes two
    // copies again; a list that was added to would have four.
    GroupViewMask = 2047;
    int count = 0;
    for (ObjectSnapshotNode *n = ObjectSnapshotList; n; n = n->next)
        count++;
    EXPECT_EQ(count, 2);
}

TEST_F(OpenPanel, TheFollowedObjectIsMarkedAndDirtied) {
    HGLOBAL a = Box(0, ObjectSelected), b = Box(40);
    {
        LockedBlock<ObjectRecord> o(a);
        // The link part refers to another object by its handle here, which makes b the object that
        // a follows.
        o->link.down.block = b;
    }
    Chain({a, b});
    Open(a);
    EXPECT_EQ(ObjectHasFlags(b, ObjectFollowed), 1);
    EXPECT_EQ(ObjectHasFlags(a, ObjectFollowed), 0);
    // Other areas may be dirty as well, so the search accepts one whose left edge is at 40, where
    // b stands.
    bool dirtied = false;
    for (int i = 0; i < DirtyRects.count; i++)
        dirtied |= DirtyRects.rects[i].left == 40;
    EXPECT_TRUE(dirtied);
}

TEST_F(OpenPanel, EachKindLoadsItsPanelAndBecomesThePanelObject) {
    struct Case {
        const char *name;
        HGLOBAL object;
        const char *panelName;
        HWND panel;
    };
    HGLOBAL video = NewSampleVideoWithPoster(8, 8, 16, 12);
    HGLOBAL shapeA = NewSampleShape(ObjectShapeA, 0, 0, 30, 30, RGB(1, 2, 3));
    HGLOBAL shapeB = NewSampleShape(ObjectShapeB, 0, 0, 30, 30, RGB(1, 2, 3));
    // Selecting the second character tells its format, height -(20 + 1) = -21, apart from that of
    // the first, -20.
    HGLOBAL line = Line("AB", 3, {1});
    HGLOBAL picture = NewSampleObject(ObjectImage, 5, 40, 10, 10);
    GiveOwnedData(video);
    GiveOwnedData(picture);
    for (HGLOBAL h : {video, shapeA, shapeB, line, picture}) {
        LockedBlock<ObjectRecord> o(h);
        o->flags = ObjectSelected;
    }
    Chain({video, shapeA, shapeB, line, picture});
    const Case cases[] = {
        {"video", video, nullptr, PanelWindows[kPanelVideoWnd]},
        {"shape of the first form", shapeA, nullptr, PanelWindows[kPanelShapeWnd]},
        {"shape of the second form", shapeB, nullptr, PanelWindows[kPanelShapeWnd]},
        {"text line", line, nullptr, PanelWindows[kPanelFontWnd]},
        {"picture", picture, nullptr, PanelWindows[kPanelImgeWnd]},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PanelObject = 0;
        const MessageBoxRecord box = Open(c.object);
        // A null panelName stands for a panel that is built: no box appears, Open returns an empty
        // record and its text has to be empty.
        EXPECT_EQ(box.text, c.panelName ? std::string(c.panelName) + " is not available yet." : "");
        EXPECT_EQ(PanelObject, c.object);
        EXPECT_EQ(PanelObjectPanel, c.panel);
    }
    // Video: deep copies, the working record without the selected bit; the task kept.
    {
        // The video was opened first, so its records are read after four more panels have been
        // opened and must not have been disturbed by them.
        LockedBlock<ObjectRecord> v(video);
        EXPECT_EQ(VideoWndWorkRecord.flags & ObjectSelected, 0);
        EXPECT_NE(VideoWndWorkRecord.data.video.block.poster, v->data.video.block.poster);
        EXPECT_NE(VideoWndSnapshotRecord.data.video.block.poster, v->data.video.block.poster);
        // The object, the working record and the snapshot need three separate posters, so that
        // releasing one leaves the other two intact.
        EXPECT_NE(VideoWndSnapshotRecord.data.video.block.poster, VideoWndWorkRecord.data.video.block.poster);
        EXPECT_NE(VideoWndWorkRecord.link.focus.sound.fileName, v->link.focus.sound.fileName);
        EXPECT_EQ(OpenObjectTask, 10);
        EXPECT_EQ(OpenObjectTaskBefore, 0);
    }
    EXPECT_EQ(ShapePanelForm, 1) << "the last shape opened was of the second form";
    EXPECT_EQ(ShapePanelRecords[2].kind, ObjectShapeB);
    // Text: the selected character's format is current and the Esc snapshot.
    EXPECT_EQ(CurrentCharFormat.format.font.lfHeight, -21);
    EXPECT_EQ(FontPanelFormatSnapshot.format.font.lfHeight, -21);
    EXPECT_EQ(TextPanelLinkRecord, &FontPanelLinkSet);
    // Picture: the panel makes the first record its own deep copy; the second owns everything.
    LockedBlock<ObjectRecord> p(picture);
    EXPECT_NE(ImgePanelRecords[0].link.focus.sound.fileName, p->link.focus.sound.fileName);
    EXPECT_NE(ImgePanelRecords[0].link.up.hObj, p->link.up.hObj);
    EXPECT_NE(ImgePanelRecords[1].link.up.hObj, p->link.up.hObj);
    // The third record is a plain copy that shares the object's name, the opposite of the two
    // above.
    EXPECT_EQ(ImgePanelRecords[2].link.focus.sound.fileName, p->link.focus.sound.fileName);
    PanelObject = 0;
}

} // namespace

namespace {
// A global because the window procedure has no other way to hand its result to the test.
RECT PaintedArea;
LRESULT CALLBACK RecordPaintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT)
        return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT ps;
    // BeginPaint gives the area and also marks it as painted; without it the window would be sent
    // WM_PAINT again and again.
    BeginPaint(window, &ps);
    // Adds up the areas of several paints. The empty start rectangle does not count in a union.
    UnionRect(&PaintedArea, &PaintedArea, &ps.rcPaint);
    EndPaint(window, &ps);
    return 0;
}
} // namespace

// Ending the panel object's selection takes its frame and its followed object's centre cross
// off the screen: both areas are painted again.
TEST_F(ObjectOps, EndingThePanelSelectionRepaintsTheFramesItTakesOff) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordPaintProc;
    wc.hInstance = PlatInstance();
    wc.lpszClassName = "EndSelectionCanvas";
    RegisterClassA(&wc);
    HWND canvas = CreateWindowExA(0, "EndSelectionCanvas", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0,
                                  PlatInstance(), nullptr);
    // Gets the first paint of the new window over with. The area is cleared after it, since
    // otherwise the full 640 x 480 would already be recorded and the checks below would prove
    // nothing.
    UpdateWindow(canvas);
    PaintedArea = RECT{0, 0, 0, 0};
    const HWND savedCanvas = EditCanvasWindow;
    EditCanvasWindow = canvas;
    HGLOBAL picture = NewSampleObject(ObjectImage, 100, 200, 50, 40);  // rows 161..200
    HGLOBAL followed = NewSampleObject(ObjectImage, 300, 400, 30, 20); // rows 381..400
    {
        LockedBlock<ObjectRecord> o(picture), f(followed);
        o->flags = ObjectSelected;
        // The picture follows the second object, which therefore shows the centre cross that has
        // to disappear.
        o->link.down.block = followed;
        f->flags = ObjectFollowed;
    }
    Chain({picture, followed});
    PanelObject = picture;
    EndObjectSelection();
    EXPECT_EQ(IsObjectSelected(picture), 0);
    EXPECT_EQ(ObjectHasFlags(followed, ObjectFollowed), 0);
    EXPECT_EQ(PanelObject, 0u);
    // No message loop runs in between, so the repaint has to be finished by the time
    // EndObjectSelection returns.
    const RECT update = PaintedArea;
    // The area has to reach from the picture's corner, 100 and 200 - 40 + 1 = 161, to the far
    // edges of the followed one, 300 + 30 = 330 and 400 + 1 = 401, as right and bottom lie just
    // past the last pixel.
    EXPECT_LE(update.left, 100);
    EXPECT_LE(update.top, 161);
    EXPECT_GE(update.right, 330);
    EXPECT_GE(update.bottom, 401);
    // The program's canvas handle is restored before the test window is destroyed, and the class
    // goes last because it cannot be unregistered while a window uses it.
    EditCanvasWindow = savedCanvas;
    DestroyWindow(canvas);
    UnregisterClassA("EndSelectionCanvas", PlatInstance());
}
