// The text panel's format on text lines (per character and whole line, selection, sounds,
// metrics, alignment), the panels' undo rule of Apply, and the three record comparisons as
// tables over single-field changes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/kernel/memory.h"
#include "tests/render/engine_folder_fixture.h"
#include "tools/sample_objects.h"

namespace {

// Follows the line's character chain from firstChar and returns the handles in order. A line that
// can't be locked, or has no characters, gives an empty list. The limit of 1000 ends the walk even
// if a broken chain loops back on itself.
std::vector<HGLOBAL> CharsOf(HGLOBAL line) {
    std::vector<HGLOBAL> out;
    LockedBlock<ObjectRecord> o(line);
    for (HGLOBAL h = o ? o->firstChar : 0; h && out.size() < 1000;) {
        out.push_back(h);
        LockedBlock<CharAttrRecord> c(h);
        h = c->next;
    }
    return out;
}

// Links the objects head first; returns the head.
HGLOBAL ChainUp(const std::vector<HGLOBAL> &objects) {
    for (size_t i = 0; i < objects.size(); i++) {
        LockedBlock<ObjectRecord> o(objects[i]);
        // The last object gets 0, so a link left from an earlier chain can't lead the page walk on
        // to a foreign object.
        o->next = i + 1 < objects.size() ? objects[i + 1] : 0;
    }
    return objects.empty() ? 0 : objects[0];
}

// Copies the string out of a global block before unlocking it. The length is bounded by the
// block's size, so a block without a terminating zero is not read past its end. A null handle and
// an empty name both give "", so tests that need to know a name is absent compare the handle with
// 0 instead.
std::string NameOf(HGLOBAL h) {
    if (!h)
        return "";
    const char *p = static_cast<const char *>(GlobalLock(h));
    std::string s = p ? std::string(p, strnlen(p, GlobalSize(h))) : "";
    GlobalUnlock(h);
    return s;
}

// Puts the panel's global state into a known start for each test and restores the two format
// records and the canvas window afterwards. It also counts live memory blocks around the test, so
// a test must free each block it makes or hand it to something that TearDown empties: the undo
// history, the snapshot list, CurrentPage or CurrentCharFormat.
class CharFormatApply : public EngineFolderTest {
  protected:
    CharFormatApply() : EngineFolderTest("char_format_apply") {}
    void SetUp() override {
        EngineFolderTest::SetUp();
        // A plain byte copy takes the sound handles along without duplicating their blocks. It is
        // only a place to keep the bytes until TearDown writes them back.
        std::memcpy(&savedFormat_, &CurrentCharFormat, sizeof savedFormat_);
        std::memcpy(&savedPreceding_, &FontPanelPrecedingFormat, sizeof savedPreceding_);
        InitCharAttrRecord(&CurrentCharFormat);
        InitCharFormatDefaults(&CurrentCharFormat.format);
        // A negative lfHeight asks GDI for the character height rather than the cell height, so
        // this is a 20-pixel font.
        CurrentCharFormat.format.font.lfHeight = -20;
        CurrentCharFormat.format.font.lfWidth = 0;
        CurrentCharFormat.format.font.lfWeight = 700;
        std::strcpy(CurrentCharFormat.format.font.lfFaceName, "Liberation Sans");
        // Starting with the preceding format equal to the current one means no format change is
        // pending. The text rule of PanelObjectRecordsDiffer depends on this: the first
        // comparisons of two text lines must give 0.
        std::memcpy(&FontPanelPrecedingFormat, &CurrentCharFormat, sizeof FontPanelPrecedingFormat);
        savedCanvas_ = EditCanvasWindow;
        EditCanvasWindow = 0;
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        PageSize = SIZE{640, 480};
        CurrentPageNumber = 1;
        ClearUndoHistory();
        TextPanelDrawMode = CharApplyPerCharacter;
        // Both modes start as per character. A test that needs the step from whole line to per
        // character sets the last mode itself.
        TextPanelLastApplyMode = CharApplyPerCharacter;
        TextPanelAlignment = 0;
        TextPanelAnchorX = 0;
        TextPanelLinkRecord = nullptr;
        FontDialogOpen = 0;
        // 2047 is 0x7FF, the eleven lowest bits, so an object in one of those groups is visible
        // until a test clears its bit.
        GroupViewMask = 2047;
        PageModified = 0;
        UndoEnabled = 1;
        // Taken as the last step, so that blocks made earlier in SetUp belong to the baseline and
        // are not reported as leaks.
        liveBlocks_ = PlatLiveMemoryBlocks();
    }
    // The order matters. Whatever can own blocks is emptied first, then the current format's
    // sounds are freed, then the blocks are counted, and only then do the saved bytes return.
    // Restoring earlier would overwrite this test's sound handles, which could then no longer be
    // freed, and would free the names of the saved format instead.
    void TearDown() override {
        ClearUndoHistory();
        FreeObjectSnapshotList();
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        FreeCharAttrSounds(&CurrentCharFormat);
        EXPECT_EQ(PlatLiveMemoryBlocks(), liveBlocks_) << "memory blocks left behind";
        std::memcpy(&CurrentCharFormat, &savedFormat_, sizeof savedFormat_);
        std::memcpy(&FontPanelPrecedingFormat, &savedPreceding_, sizeof savedPreceding_);
        EditCanvasWindow = savedCanvas_;
        TextPanelDrawMode = 0;
        TextPanelLastApplyMode = 0;
        PageModified = 0;
        EngineFolderTest::TearDown();
    }
    // A measured line of 12-pixel characters, none selected.
    static HGLOBAL Line(const char *text) { return NewSampleTextLine(text, 100, 200, 12, 0x0000FF, 0); }
    // The handle comes in by value, so DeleteObjectRecord works on this function's own copy. The
    // caller's variable keeps its old number and must not be used again.
    static void Free(HGLOBAL h) { DeleteObjectRecord(&h); }
    // Sets the selected bit of the characters at the given zero-based positions, which must lie
    // within the line. Characters that are already selected stay so.
    static void SelectChars(HGLOBAL line, const std::vector<int> &which) {
        std::vector<HGLOBAL> chars = CharsOf(line);
        for (int i : which) {
            LockedBlock<CharAttrRecord> c(chars[static_cast<size_t>(i)]);
            c->charFlags |= 1;
        }
    }
    // Per character: whether the format's height reached it, and its selected bit.
    static std::string Marks(HGLOBAL line) {
        // Two letters per character: "Fs-." means the first has the height and is selected, and
        // the second has neither. The height is compared with CurrentCharFormat as it is now, so
        // changing the current height turns earlier 'F' marks into '-' until the format is applied
        // again.
        std::string s;
        for (HGLOBAL h : CharsOf(line)) {
            LockedBlock<CharAttrRecord> c(h);
            s += c->format.font.lfHeight == CurrentCharFormat.format.font.lfHeight ? 'F' : '-';
            s += (c->charFlags & 1) ? 's' : '.';
        }
        return s;
    }
    // Stores the mode only after the call, so that ApplyCharFormatToLine still sees the mode of
    // the application before. That difference decides whether a per-character application reaches
    // the whole line or only the selection.
    static int Apply(HGLOBAL line, CharApplyMode mode) {
        LockedBlock<ObjectRecord> o(line);
        const int r = ApplyCharFormatToLine(o.get(), &CurrentCharFormat, mode);
        TextPanelLastApplyMode = mode;
        return r;
    }

    CharAttrRecord savedFormat_{};
    CharAttrRecord savedPreceding_{};
    HWND savedCanvas_ = 0;
    size_t liveBlocks_ = 0;
};

TEST_F(CharFormatApply, PerCharacterAfterWholeLineFormatsAndSelectsAllThenOnlyTheSelection) {
    HGLOBAL line = Line("abcd");
    // Set by hand, since no whole-line application has taken place. With this as the last mode,
    // the per-character call reaches all four characters although none is selected, and leaves
    // them selected.
    TextPanelLastApplyMode = CharApplyWholeLine;
    EXPECT_EQ(Apply(line, CharApplyPerCharacter), 0);
    EXPECT_EQ(Marks(line), "FsFsFsFs");
    // Only the selected characters follow the next application.
    std::vector<HGLOBAL> chars = CharsOf(line);
    // Unselects the first and last characters, leaving b and c as the selection.
    for (size_t i : {size_t(0), size_t(3)}) {
        LockedBlock<CharAttrRecord> c(chars[i]);
        c->charFlags &= static_cast<uint16_t>(~1u);
    }
    // A new height lets Marks tell the two applications apart: b and c take -28, while a and d
    // keep -20 and therefore show '-'.
    CurrentCharFormat.format.font.lfHeight = -28;
    EXPECT_EQ(Apply(line, CharApplyPerCharacter), 1);
    EXPECT_EQ(Marks(line), "-.FsFs-.");
    Free(line);
}

TEST_F(CharFormatApply, WholeLineClearsSelectionAndCarriesSoundsPerCharacterDropsThem) {
    SetSoundSlotFileName(&CurrentCharFormat.effects.in.sound, "IN.WAV");
    SetSoundSlotFileName(&CurrentCharFormat.effects.out.sound, "OUT.WAV");
    CurrentCharFormat.effects.in.code = 7;
    HGLOBAL line = Line("xyz");
    // Selects x and z but not y. The whole-line application must still format y and must clear the
    // bits of the other two, hence "F.F.F.".
    SelectChars(line, {0, 2});
    EXPECT_EQ(Apply(line, CharApplyWholeLine), 0);
    EXPECT_EQ(Marks(line), "F.F.F.");
    {
        LockedBlock<ObjectRecord> o(line);
        // Bit 0 of drawMode marks a line that is drawn as a whole. Applying per character clears
        // it again.
        EXPECT_EQ(o->drawMode & 1, 1);
        EXPECT_EQ(o->effects.in.code, 7);
        EXPECT_EQ(NameOf(o->effects.in.sound.fileName), "IN.WAV");
        // Equal text under a different handle shows that the line has a name block of its own.
        // With a shared handle, freeing the line would take the name away from the current format
        // too.
        EXPECT_NE(o->effects.in.sound.fileName, CurrentCharFormat.effects.in.sound.fileName);
        EXPECT_EQ(NameOf(o->effects.out.sound.fileName), "OUT.WAV");
    }
    // Going back to per character drops the line's sound names but keeps its effect code 7. The
    // names now sit on the characters, again as separate blocks. A name that the line forgot
    // without freeing would show up in the block count of TearDown.
    EXPECT_EQ(Apply(line, CharApplyPerCharacter), 0);
    {
        LockedBlock<ObjectRecord> o(line);
        EXPECT_EQ(o->drawMode & 1, 0);
        EXPECT_EQ(o->effects.in.code, 7);
        EXPECT_EQ(o->effects.in.sound.fileName, 0u);
        EXPECT_EQ(o->effects.out.sound.fileName, 0u);
    }
    for (HGLOBAL h : CharsOf(line)) {
        LockedBlock<CharAttrRecord> c(h);
        EXPECT_EQ(NameOf(c->effects.in.sound.fileName), "IN.WAV");
        EXPECT_NE(c->effects.in.sound.fileName, CurrentCharFormat.effects.in.sound.fileName);
    }
    Free(line);
}

TEST_F(CharFormatApply, LineWithoutCharactersStaysAsItIs) {
    HGLOBAL line = NewSampleObject(ObjectText, 10, 20, 0, 0);
    // Code 9 here and code 3 on the line differ on purpose, as does the panel link set below.
    // Anything that leaked from the panel into the empty line would therefore change its bytes.
    CurrentCharFormat.effects.in.code = 9;
    ObjectLinkRecord panelLink;
    InitObjectLinkRecord(&panelLink);
    panelLink.up.uType = LinkNextPage;
    TextPanelLinkRecord = &panelLink;
    ObjectRecord before;
    {
        LockedBlock<ObjectRecord> o(line);
        o->effects.in.code = 3;
        before = *o;
    }
    // Both modes are checked against the same earlier copy, so neither may leave a trace, not even
    // in drawMode or in the link.
    for (CharApplyMode mode : {CharApplyPerCharacter, CharApplyWholeLine}) {
        EXPECT_EQ(Apply(line, mode), 0);
        LockedBlock<ObjectRecord> o(line);
        EXPECT_EQ(std::memcmp(o.get(), &before, sizeof before), 0);
    }
    // The pointer leads to a local record, so it is cleared before that record goes out of scope.
    TextPanelLinkRecord = nullptr;
    Free(line);
}

TEST_F(CharFormatApply, SizeAndFaceGoOverInOneApplicationAndTheLineIsMeasuredAgain) {
    HGLOBAL line = Line("Wide");
    int widthBefore = 0;
    {
        LockedBlock<ObjectRecord> o(line);
        // The width is taken before the change. If the characters took the new font but the line
        // was not measured again, its width would stay the same and the check below for more than
        // twice the width would fail.
        widthBefore = o->width;
    }
    CurrentCharFormat.format.font.lfHeight = -40;
    std::strcpy(CurrentCharFormat.format.font.lfFaceName, "Liberation Serif");
    CurrentCharFormat.format.font.lfItalic = 1;
    TextPanelDrawMode = CharApplyWholeLine;
    ApplyCharFormatToTextObject(line, false, true);
    for (HGLOBAL h : CharsOf(line)) {
        LockedBlock<CharAttrRecord> c(h);
        EXPECT_EQ(c->format.font.lfHeight, -40);
        EXPECT_STREQ(c->format.font.lfFaceName, "Liberation Serif");
        EXPECT_EQ(c->format.font.lfItalic, 1);
    }
    {
        LockedBlock<ObjectRecord> o(line);
        EXPECT_GT(o->width, widthBefore * 2);
        EXPECT_GT(o->height, 20);
    }
    Free(line);
}

TEST_F(CharFormatApply, CopyTakesOnlyTheDifferingGroupsAndKeepsCodeLinkAndFlags) {
    CharAttrRecord c;
    InitCharAttrRecord(&c);
    // Format and spacing are made equal to the current ones, so the first copy finds no group to
    // take and returns 0.
    std::memcpy(&c.format, &CurrentCharFormat.format, sizeof c.format);
    c.cellMetrics[5] = CurrentCharFormat.cellMetrics[5];
    // The code, link, flags and cell width belong to the character and not to the format. They get
    // recognisable values here, which must survive all the copies below.
    c.charCode = 'q';
    c.next = 1234;
    c.charFlags = 1;
    c.cellWidth = 17;
    EXPECT_EQ(CopyCurrentFormatToChar(&c), 0);
    // A face name alone is copied but not counted.
    std::strcpy(CurrentCharFormat.format.font.lfFaceName, "Liberation Mono");
    EXPECT_EQ(CopyCurrentFormatToChar(&c), 0);
    EXPECT_STREQ(c.format.font.lfFaceName, "Liberation Mono");
    struct Group {
        const char *name;
        std::function<void(CharAttrRecord &)> change;
    };
    const Group groups[] = {
        {"spacing", [](CharAttrRecord &f) { f.cellMetrics[5] = 9; }},
        {"face style", [](CharAttrRecord &f) { f.format.formatWords[8] = 3; }},
        {"face fill", [](CharAttrRecord &f) { f.format.face.fill.color.stops[0].color = 0x123456; }},
        {"edge width", [](CharAttrRecord &f) { f.format.formatWords[5] = 6; }},
        {"shadow y", [](CharAttrRecord &f) { f.format.formatWords[4] = -7; }},
        {"bevel depth", [](CharAttrRecord &f) { f.format.formatWords[7] = 11; }},
        {"act repeat", [](CharAttrRecord &f) { f.effects.active.repeat = 4; }},
        {"out trigger", [](CharAttrRecord &f) { f.effects.out.trigger.endTime = 99; }},
    };
    // The changes pile up in CurrentCharFormat, but each is copied before the next is made. The
    // result 1 thus stands for the one new group, and the 0 straight after shows that the copy
    // really took it over.
    for (const Group &g : groups) {
        g.change(CurrentCharFormat);
        EXPECT_EQ(CopyCurrentFormatToChar(&c), 1) << g.name;
        EXPECT_EQ(CopyCurrentFormatToChar(&c), 0) << g.name;
    }
    EXPECT_EQ(c.charCode, 'q');
    EXPECT_EQ(c.next, 1234u);
    EXPECT_EQ(c.charFlags, 1);
    EXPECT_EQ(c.cellWidth, 17);
    FreeCharAttrSounds(&c);
}

TEST_F(CharFormatApply, ReplacedEntriesReleaseTheCharactersOldSoundNames) {
    HGLOBAL line = Line("ab");
    for (HGLOBAL h : CharsOf(line)) {
        LockedBlock<CharAttrRecord> c(h);
        SetSoundSlotFileName(&c->effects.in.sound, "OLD.WAV");
        SetSoundSlotFileName(&c->effects.active.sound, "OLDACT.WAV");
    }
    SetSoundSlotFileName(&CurrentCharFormat.effects.in.sound, "NEW.WAV");
    // Taken when the two characters hold four old names and the current format holds its new one.
    // Replacing them frees four blocks and makes two, which gives the difference of 2.
    const size_t before = PlatLiveMemoryBlocks();
    // With whole line as the last mode, the per-character call reaches both characters without a
    // selection. It also leaves them selected, so the repeated call further down reaches both
    // again.
    TextPanelLastApplyMode = CharApplyWholeLine;
    Apply(line, CharApplyPerCharacter);
    // Two characters: each let go of two names and took one.
    EXPECT_EQ(PlatLiveMemoryBlocks(), before - 2);
    for (HGLOBAL h : CharsOf(line)) {
        LockedBlock<CharAttrRecord> c(h);
        EXPECT_EQ(NameOf(c->effects.in.sound.fileName), "NEW.WAV");
        // The current format has no sound in this slot. Copying that empty slot must free the
        // character's old name and leave 0 rather than keep it.
        EXPECT_EQ(c->effects.active.sound.fileName, 0u);
    }
    // Applying the same format again makes and frees nothing.
    Apply(line, CharApplyPerCharacter);
    EXPECT_EQ(PlatLiveMemoryBlocks(), before - 2);
    Free(line);
}

TEST_F(CharFormatApply, TextObjectTakesAlignmentAnchorAndLinkButKeepsItsFollowedObject) {
    HGLOBAL line = Line("hi");
    ObjectLinkRecord panelLink;
    InitObjectLinkRecord(&panelLink);
    panelLink.up.uType = LinkGotoPage;
    panelLink.up.pageNum = 5;
    // The panel's link and the line's link name different followed objects, 4321 and 77. Only the
    // line's own value may remain, while the action and the page number come from the panel.
    panelLink.down.block = 4321;
    TextPanelLinkRecord = &panelLink;
    TextPanelAlignment = 2;
    TextPanelAnchorX = 300;
    {
        LockedBlock<ObjectRecord> o(line);
        o->link.down.block = 77;
    }
    TextPanelDrawMode = CharApplyWholeLine;
    ApplyCharFormatToTextObject(line, true, true);
    {
        LockedBlock<ObjectRecord> o(line);
        EXPECT_EQ(o->alignment, 2);
        EXPECT_EQ(o->anchorX, 300);
        EXPECT_EQ(o->link.up.uType, LinkGotoPage);
        EXPECT_EQ(o->link.up.pageNum, 5);
        EXPECT_EQ(o->link.down.block, 77u);
        // Centred on the anchor.
        EXPECT_NEAR(o->x + o->width / 2, 300, 4);
    }
    EXPECT_EQ(PageModified, 1);
    EXPECT_EQ(TextPanelLastApplyMode, CharApplyWholeLine);
    // The font dialog's previews and unremembered applications leave the last mode.
    TextPanelDrawMode = CharApplyPerCharacter;
    // The last argument decides whether the mode is remembered. Here it is false, so the line is
    // formatted per character while the stored mode stays whole line.
    ApplyCharFormatToTextObject(line, false, false);
    EXPECT_EQ(TextPanelLastApplyMode, CharApplyWholeLine);
    FontDialogOpen = 1;
    // The last argument asks for the mode to be remembered, but an open font dialog takes
    // precedence and the stored mode stays as it was.
    ApplyCharFormatToTextObject(line, false, true);
    EXPECT_EQ(TextPanelLastApplyMode, CharApplyWholeLine);
    FontDialogOpen = 0;
    // A null handle must be accepted and do nothing, so getting past this call is the whole check.
    ApplyCharFormatToTextObject(0, true, true);
    TextPanelLinkRecord = nullptr;
    Free(line);
}

TEST_F(CharFormatApply, SelectionTakesEverySelectedVisibleTextObject) {
    HGLOBAL selected = Line("one");
    HGLOBAL unselected = Line("two");
    HGLOBAL otherGroup = Line("three");
    HGLOBAL shape = NewSampleObject(ObjectShapeA, 0, 0, 40, 40);
    HGLOBAL second = Line("four");
    for (HGLOBAL h : {selected, otherGroup, shape, second}) {
        LockedBlock<ObjectRecord> o(h);
        o->flags |= ObjectSelected;
    }
    {
        LockedBlock<ObjectRecord> o(otherGroup);
        o->groupMask = 4;
    }
    // Leaves 2043, and 2043 & 4 is 0, which hides the third line although its selected flag is
    // set.
    GroupViewMask = 2047 & ~4;
    // From here on the page owns the five objects. TearDown frees them with the page's contents,
    // so the test must not free them itself.
    CurrentPage.objectHead = ChainUp({selected, unselected, otherGroup, shape, second});
    CurrentCharFormat.format.font.lfHeight = -33;
    TextPanelDrawMode = CharApplyWholeLine;
    // Two of five: "two" is not selected, "three" is hidden by the group view and the shape is not
    // text.
    EXPECT_EQ(ApplyCharFormatToSelection(true), 2);
    EXPECT_EQ(Marks(selected), "F.F.F.");
    EXPECT_EQ(Marks(second), "F.F.F.F.");
    EXPECT_EQ(Marks(unselected), "-.-.-.");
    EXPECT_EQ(Marks(otherGroup), "-.-.-.-.-.");
    EXPECT_EQ(TextPanelLastApplyMode, CharApplyWholeLine);
    GroupViewMask = 2047;
}

TEST_F(CharFormatApply, ApplyRecordsOneKindTenStepPerSavedCopyOnlyWhenChanged) {
    HGLOBAL a = Line("ab");
    HGLOBAL b = Line("cd");
    for (HGLOBAL h : {a, b}) {
        LockedBlock<ObjectRecord> o(h);
        o->flags |= ObjectSelected;
    }
    // The selection is counted from the page's objects, so they have to be chained to the page
    // before UpdateSelectionBounds can find them.
    CurrentPage.objectHead = ChainUp({a, b});
    UpdateSelectionBounds();
    ASSERT_EQ(SelectionCount, 2);
    // The snapshots hold the state before the change, so they must be taken before x is moved. The
    // second argument is the object's place in the list, 0 and 1, and comes back as undo.a in the
    // recorded steps.
    ASSERT_EQ(AddObjectSnapshot(a, 0), 1);
    ASSERT_EQ(AddObjectSnapshot(b, 1), 1);
    // Nothing changed: no step.
    EXPECT_EQ(RecordPanelApplyUndoSteps(a), 0);
    EXPECT_EQ(UndoHead, 0u);
    {
        LockedBlock<ObjectRecord> o(a);
        o->x = 150;
    }
    UndoEnabled = 0;
    // With undo switched off, even a real change records nothing. The snapshots outlast this call,
    // since the next one still makes its steps from them.
    EXPECT_EQ(RecordPanelApplyUndoSteps(a), 0);
    UndoEnabled = 1;
    // One step is recorded per snapshot, so the unmoved second line gets one too as soon as
    // anything has changed.
    EXPECT_EQ(RecordPanelApplyUndoSteps(a), 2);
    int i = 0;
    // Traced from the head: the first step has undo.stepsLeft 0 and redo.stepsLeft 1, the second
    // has 1 and 0. The two counts run in opposite directions, so the steps of one Apply stay
    // together whichever way the history is walked.
    for (HGLOBAL h = UndoHead; h; h = UndoRecordOf(h)->next, i++) {
        const UndoRecord *step = UndoRecordOf(h);
        EXPECT_EQ(step->undo.kind, 10u);
        EXPECT_EQ(step->redo.kind, 10u);
        EXPECT_EQ(step->undo.a, static_cast<uint32_t>(i));
        EXPECT_EQ(step->undo.stepsLeft, i);
        EXPECT_EQ(step->redo.stepsLeft, 1 - i);
        LockedBlock<ObjectRecord> undoCopy(step->undo.heldHandle), redoCopy(step->redo.heldHandle);
        ASSERT_TRUE(undoCopy && redoCopy);
        EXPECT_EQ(undoCopy->x, 100);
        // Only the first line moved. Its redo copy holds 150, while the second line's undo and
        // redo copies both hold 100.
        EXPECT_EQ(redoCopy->x, i == 0 ? 150 : 100);
    }
    EXPECT_EQ(i, 2);
}

// ---- Comparisons -------------------------------------------------------------------------------
struct SoundCase {
    const char *name;
    std::function<void(SoundRecord &)> change;
    int differs;
};

// Building on CharFormatApply brings in its block count, so a name left behind by a row fails that
// row.
class SoundDiffer : public CharFormatApply, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundDiffer, SingleFieldChanges) {
    SoundRecord a, b;
    InitSoundRecord(&a);
    a.loaded = 1;
    a.volume = 80;
    SetStringHandle(&a.fileName, "Ring.wav");
    // The copy needs a name block of its own, since some rows replace or free the name in b and
    // both records are freed at the end.
    CopySoundSlot(&b, &a);
    GetParam().change(b);
    EXPECT_EQ(SoundRecordsDiffer(a, b), GetParam().differs);
    // Compared both ways round, so a check that looks at only one side, for instance only at
    // whether the first record has a name, would be noticed.
    EXPECT_EQ(SoundRecordsDiffer(b, a), GetParam().differs);
    FreeSound(&a);
    FreeSound(&b);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SoundDiffer,
    ::testing::Values(
        SoundCase{"copy", [](SoundRecord &) {}, 0},
        SoundCase{"loaded", [](SoundRecord &s) { s.loaded = 0; }, 1},
        SoundCase{"spare", [](SoundRecord &s) { s.spare = 2; }, 1},
        SoundCase{"startDelay", [](SoundRecord &s) { s.startDelay = 3; }, 1},
        SoundCase{"repeat", [](SoundRecord &s) { s.repeat = 1; }, 1},
        SoundCase{"pan", [](SoundRecord &s) { s.pan = -5; }, 1},
        SoundCase{"volume", [](SoundRecord &s) { s.volume = 81; }, 1},
        SoundCase{"duration", [](SoundRecord &s) { s.duration = 1000; }, 1},
        SoundCase{"frequency", [](SoundRecord &s) { s.frequency = 44100; }, 1},
        SoundCase{"fades", [](SoundRecord &s) { s.fadeIn = s.fadeOut = 20; }, 0},
        SoundCase{"buffer and length",
                  [](SoundRecord &s) {
                      // Both fields are changed in one row because neither may count. If either
                      // one did, the row would give 1 instead of 0.
                      s.bufferBytes = 4096;
                      s.length = 99;
                  },
                  0},
        SoundCase{"run-time words", [](SoundRecord &s) { s.reader = s.buffer = 7; }, 0},
        SoundCase{"name case", [](SoundRecord &s) { SetStringHandle(&s.fileName, "RING.WAV"); }, 1},
        SoundCase{"other name", [](SoundRecord &s) { SetStringHandle(&s.fileName, "Bell.wav"); }, 1},
        SoundCase{"name against none",
                  [](SoundRecord &s) {
                      GlobalFree(s.fileName);
                      // Cleared after the free, so that FreeSound at the end of the test doesn't
                      // free the same block a second time.
                      s.fileName = 0;
                  },
                  1}),
    [](const ::testing::TestParamInfo<SoundCase> &info) {
        // Test names may hold only letters, digits and underscores, so "name case" becomes
        // "name_case". The row names must remain distinct after this change.
        std::string n = info.param.name;
        for (char &ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

struct EffectCase {
    const char *name;
    std::function<void(EffectSet &)> change;
    int differs;
};

class EffectDiffer : public CharFormatApply, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EffectDiffer, SingleFieldChanges) {
    EffectSet a;
    InitEffectSetDefaults(&a);
    SetSoundSlotFileName(&a.in.sound, "IN.WAV");
    EffectSet b;
    // The byte copy leaves both sets pointing at the same name block. CopyEffectSetSounds then
    // gives b its own; without that second step the block would be freed twice at the end.
    std::memcpy(&b, &a, sizeof b);
    CopyEffectSetSounds(&b, &a);
    GetParam().change(b);
    EXPECT_EQ(EffectSetsDiffer(a, b), GetParam().differs);
    EXPECT_EQ(EffectSetsDiffer(b, a), GetParam().differs);
    FreeEffectSetSounds(&a);
    FreeEffectSetSounds(&b);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EffectDiffer,
    ::testing::Values(
        EffectCase{"copy", [](EffectSet &) {}, 0},
        EffectCase{"in_code", [](EffectSet &e) { e.in.code = 12; }, 1},
        EffectCase{"in_speed", [](EffectSet &e) { e.in.speed++; }, 1},
        EffectCase{"in_step", [](EffectSet &e) { e.in.step++; }, 1},
        EffectCase{"in_delay", [](EffectSet &e) { e.in.delay++; }, 1},
        EffectCase{"in_mask_channel", [](EffectSet &e) { e.in.param++; }, 1},
        EffectCase{"in_softness", [](EffectSet &e) { e.in.startValue++; }, 1},
        EffectCase{"in_invert", [](EffectSet &e) { e.in.endValue++; }, 1},
        EffectCase{"in_sound_pan", [](EffectSet &e) { e.in.sound.pan = 9; }, 1},
        EffectCase{"in_sound_fades", [](EffectSet &e) { e.in.sound.fadeIn = 9; }, 0},
        EffectCase{"in_trigger_kind", [](EffectSet &e) { e.in.trigger.kind = 3; }, 1},
        EffectCase{"in_trigger_tenths", [](EffectSet &e) { e.in.trigger.tenths = 30; }, 1},
        EffectCase{"in_trigger_start_time", [](EffectSet &e) { e.in.trigger.startTime = 36000; }, 1},
        EffectCase{"in_trigger_end_time", [](EffectSet &e) { e.in.trigger.endTime = 1; }, 1},
        EffectCase{"in_reserved", [](EffectSet &e) { e.in.reserved14 = 1; }, 0},
        EffectCase{"out_code", [](EffectSet &e) { e.out.code = -3; }, 1},
        EffectCase{"out_trigger_start_time", [](EffectSet &e) { e.out.trigger.startTime = 5; }, 1},
        EffectCase{"out_sound_added", [](EffectSet &e) { SetSoundSlotFileName(&e.out.sound, "OUT.WAV"); }, 1},
        EffectCase{"act_code", [](EffectSet &e) { e.active.code = 2; }, 1},
        EffectCase{"act_repeat", [](EffectSet &e) { e.active.repeat = 2; }, 1},
        EffectCase{"act_delay", [](EffectSet &e) { e.active.delay = 2; }, 1},
        EffectCase{"act_tail_60", [](EffectSet &e) { e.active.trigger.startTime = 2; }, 1},
        EffectCase{"act_tail_64", [](EffectSet &e) { e.active.trigger.endTime = 2; }, 1},
        EffectCase{"act_reserved", [](EffectSet &e) { e.active.reserved10 = 2; }, 0}),
    [](const ::testing::TestParamInfo<EffectCase> &info) { return std::string(info.param.name); });

struct ObjectCase {
    const char *name;
    std::function<void(ObjectRecord &)> change;
    int differs;
};

class ObjectDiffer : public CharFormatApply, public ::testing::WithParamInterface<ObjectCase> {};

TEST_P(ObjectDiffer, SingleFieldChanges) {
    HGLOBAL a = NewSampleShape(ObjectShapeA, 10, 10, 50, 40, 0x00FF00);
    {
        LockedBlock<ObjectRecord> o(a);
        // Effects and link get their defaults before duplicating, so each row differs from the
        // first object only in the field it changes. The sound name gives the link's sound rows an
        // occupied slot to work on.
        InitEffectSetDefaults(&o->effects);
        InitObjectLinkRecord(&o->link);
        SetSoundSlotFileName(&o->link.down.sound, "CLICK.WAV");
    }
    // The duplicate owns its own blocks, including the sound name, which is why both objects are
    // freed below.
    HGLOBAL b = DuplicateObjectRecord(a);
    {
        LockedBlock<ObjectRecord> o(b);
        GetParam().change(*o);
    }
    EXPECT_EQ(PanelObjectRecordsDiffer(a, b), GetParam().differs);
    EXPECT_EQ(PanelObjectRecordsDiffer(b, a), GetParam().differs);
    Free(a);
    Free(b);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ObjectDiffer,
    ::testing::Values(
        ObjectCase{"copy", [](ObjectRecord &) {}, 0},
        ObjectCase{"selected_flag", [](ObjectRecord &o) { o.flags ^= ObjectSelected; }, 1},
        ObjectCase{"group_mask", [](ObjectRecord &o) { o.groupMask = 8; }, 1},
        ObjectCase{"mode", [](ObjectRecord &o) { o.drawMode = 1; }, 1},
        ObjectCase{"effect_trigger_start", [](ObjectRecord &o) { o.effects.in.trigger.startTime = 9; }, 1},
        ObjectCase{"effect_sound_added_loaded_flag_kept",
                   [](ObjectRecord &o) { SetStringHandle(&o.effects.in.sound.fileName, "ADD.WAV"); }, 1},
        ObjectCase{"link_action", [](ObjectRecord &o) { o.link.up.uType = LinkExit; }, 1},
        ObjectCase{"link_page", [](ObjectRecord &o) { o.link.up.pageNum = 3; }, 1},
        ObjectCase{"link_focus_draw", [](ObjectRecord &o) { o.link.focus.dDraw = 5; }, 1},
        ObjectCase{"link_down_sound_volume", [](ObjectRecord &o) { o.link.down.sound.volume = 3; }, 1},
        ObjectCase{"link_down_sound_fade", [](ObjectRecord &o) { o.link.down.sound.fadeOut = 3; }, 0},
        ObjectCase{"link_followed_object", [](ObjectRecord &o) { o.link.down.block = 99; }, 0},
        ObjectCase{"link_down_draw", [](ObjectRecord &o) { o.link.down.dDraw = 5; }, 0},
        ObjectCase{"x", [](ObjectRecord &o) { o.x++; }, 1},
        ObjectCase{"descent", [](ObjectRecord &o) { o.descent++; }, 1},
        ObjectCase{"word_450", [](ObjectRecord &o) { o.reserved450 = 1; }, 1},
        ObjectCase{"kind_data", [](ObjectRecord &o) { o.data.bytes[539] ^= 1; }, 1},
        ObjectCase{"chain_link", [](ObjectRecord &o) { o.next = 55; }, 0}),
    [](const ::testing::TestParamInfo<ObjectCase> &info) { return std::string(info.param.name); });

TEST_F(CharFormatApply, ObjectComparisonNullsAndTheTextFormatRule) {
    HGLOBAL a = Line("ab");
    HGLOBAL b = DuplicateObjectRecord(a);
    // Unlike in the table above, order matters with a null handle: a missing second object counts
    // as a difference, a missing first one doesn't.
    EXPECT_EQ(PanelObjectRecordsDiffer(a, 0), 1);
    EXPECT_EQ(PanelObjectRecordsDiffer(0, b), 0);
    EXPECT_EQ(PanelObjectRecordsDiffer(a, b), 0);
    // Characters are compared only through the format against the preceding one.
    {
        LockedBlock<CharAttrRecord> c(CharsOf(b)[0]);
        // Only the duplicate's first character changes. The comparison still gives 0, since it
        // doesn't look into the character chains.
        c->format.font.lfHeight = -50;
    }
    EXPECT_EQ(PanelObjectRecordsDiffer(a, b), 0);
    // The current format now differs from the preceding one, which alone turns the result to 1
    // although neither line has been touched since the last comparison.
    CurrentCharFormat.format.formatWords[8] = 2;
    EXPECT_EQ(PanelObjectRecordsDiffer(a, b), 1);
    // Not for other kinds.
    HGLOBAL s = NewSampleShape(ObjectShapeA, 0, 0, 10, 10, 0);
    HGLOBAL t = DuplicateObjectRecord(s);
    // The format change made above is still pending here, so the result 0 shows that it counts for
    // text objects only.
    EXPECT_EQ(PanelObjectRecordsDiffer(s, t), 0);
    for (HGLOBAL h : {a, b, s, t})
        Free(h);
}

} // namespace
