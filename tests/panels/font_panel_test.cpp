// The text panel: the size and width rules of its fields and the clamps of all seven, the
// sample character, the Apply/Cancel/Add buttons as objects come and go, button releases,
// the sound buttons, and Apply and Cancel on one and on three selected text objects (undo
// steps recorded once, Cancel putting every character back byte for byte).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "pages/timing_popup.h"
#include "panels/font_panel.h"
#include "platform/controls/control.h"
#include "platform/kernel/memory.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "tests/panels/font_panel_fixture.h"
#include "tools/menures_table.h"

namespace {

// Drives the text panel through its functions and window messages, then compares the stored
// values, the field texts, the button states and the characters on the page. The first tests work
// on the bare format record or on one hand-made line, and put back the shared values that the
// fixture does not reset. The later ones open the panel with OpenOnLines, change a field through
// FontPanelSetEditValue, which reaches the page at once, and finish with FontPanelApply or
// FontPanelCancel. They choose TextPanelDrawMode before the edit, because the edit is applied with
// the mode then in force.
std::string FieldText(int index) {
    char text[32] = {};
    GetWindowTextA(FontPanelEdit(index), text, sizeof text);
    return text;
}

TEST_F(FontPanelTest, FieldsShowTheFormatTheProgramStartedWith) {
    EXPECT_EQ(FieldText(0), "60");
    EXPECT_EQ(FieldText(1), "30");
    EXPECT_EQ(FieldText(2), "0");
    EXPECT_EQ(FieldText(3), "2") << "the default edge width";
}

// Each case starts from size 60, width 30, spacing 0 and runs its steps (value, typed).
struct SizeStep {
    // The fields are numbered 0 size, 1 width, 2 spacing, 3 edge width, 4 and 5 shadow x and y,
    // and 6 bevel depth.
    int index;
    int value;
    // True plays text typed into the field, false a value coming from the up-down.
    bool typed;
};
// The stored numbers and the field texts are listed separately because they can differ: after a
// lone typed 1 the field reads "1" while the size is still 60.
struct SizeCase {
    const char *name;
    // Written straight into the record, past the clamps, so that a case can start from a negative
    // spacing.
    int startSpacing;
    std::vector<SizeStep> steps;
    int size, width, spacing;
    const char *sizeText; // the size field afterwards
    const char *widthText;
    const char *spacingText;
};

// A new size scales the width by new size over old: 30 * 61 / 60 = 30.5 becomes 31, and 30 * 59 /
// 60 = 29.5 becomes 30. A typed 15 leaves the width at 30, while a typed 16 gives 30 * 16 / 60 =
// 8. The expected results keep the size in 2..740, the width in 1..486 and the spacing between
// -width and 100, so shrinking the width to 12 also moves a spacing of -25 to -12.
TEST_F(FontPanelTest, SizeAndWidthRules) {
    const std::vector<SizeCase> cases = {
        {"spin 60 to 61 rounds the width", 0, {{0, 61, false}}, 61, 31, 0, "61", "31", "0"},
        {"spin 60 to 62 truncates the width", 0, {{0, 62, false}}, 62, 31, 0, "62", "31", "0"},
        {"spin 60 to 59 rounds the width", 0, {{0, 59, false}}, 59, 30, 0, "59", "30", "0"},
        {"typed 1 alone is dropped", 0, {{0, 1, true}}, 60, 30, 0, "1", "30", "0"},
        {"typed 1 then 15 keeps the width", 0, {{0, 1, true}, {0, 15, true}}, 15, 30, 0, "15", "30", "0"},
        {"typed 16 scales the width", 0, {{0, 16, true}}, 16, 8, 0, "16", "8", "0"},
        {"a size past 486 shows the applied size", 0, {{0, 600, false}}, 600, 300, 0, "600", "300", "0"},
        {"a size past 740 shows 740", 0, {{0, 900, false}}, 740, 370, 0, "740", "370", "0"},
        {"a size below 2 shows 2", 0, {{0, -5, false}}, 2, 1, 0, "2", "1", "0"},
        {"the same size changes nothing", -25, {{0, 60, false}}, 60, 30, -25, "60", "30", "-25"},
        {"a smaller size pulls the spacing to -width", -25, {{0, 20, false}}, 20, 10, -10, "20", "10", "-10"},
        {"a smaller width pulls the spacing to -width",
         -25,
         {{1, 12, false}},
         60,
         12,
         -12,
         "60",
         "12",
         "-12"},
        {"spacing above 100 is 100", 0, {{2, 150, false}}, 60, 30, 100, "60", "30", "100"},
        {"spacing below -width is -width", 0, {{2, -40, false}}, 60, 30, -30, "60", "30", "-30"},
        {"width clamps to 486", 0, {{1, 1000, false}}, 60, 486, 0, "60", "486", "0"},
        {"width clamps to 1", 0, {{1, 0, false}}, 60, 1, 0, "60", "1", "0"},
    };
    for (const SizeCase &c : cases) {
        // Each case starts afresh, so its steps do not depend on the case before. ResetFormat
        // changes only the record; FontPanelShowFieldValues then brings the fields into line with
        // it.
        ResetFormat();
        CurrentCharFormat.cellMetrics[5] = int16_t(c.startSpacing);
        FontPanelShowFieldValues();
        for (const SizeStep &s : c.steps) {
            // For a typed step the field already holds the text when the value is set, just as
            // after a key press. The flag makes FontPanelSetEditValue leave that text alone, which
            // is how "1" stays visible though the value was not accepted.
            if (s.typed) {
                char text[16];
                std::snprintf(text, sizeof text, "%d", s.value);
                SetWindowTextA(FontPanelEdit(s.index), text);
            }
            KeepTypedText = s.typed ? 1 : 0;
            FontPanelSetEditValue(s.index, s.value);
            // The flag counts for one call. Left at 1, it would make the next up-down step behave
            // as typed.
            EXPECT_EQ(KeepTypedText, 0) << c.name << ": the typed flag is cleared";
        }
        EXPECT_EQ(FontPanelValue(0), c.size) << c.name;
        EXPECT_EQ(FontPanelValue(1), c.width) << c.name;
        EXPECT_EQ(FontPanelValue(2), c.spacing) << c.name;
        EXPECT_EQ(FieldText(0), c.sizeText) << c.name;
        EXPECT_EQ(FieldText(1), c.widthText) << c.name;
        EXPECT_EQ(FieldText(2), c.spacingText) << c.name;
    }
}

// Each field gets a value below its range, one above it and one inside: edge width 0..7, both
// shadow offsets -50..50, bevel depth 0..15. The value inside comes last, so that 5, -7, 12 and 9
// are still stored for the checks after the loop.
TEST_F(FontPanelTest, ClampsOfTheOtherFields) {
    struct Case {
        int index, value, expected;
    };
    const Case cases[] = {{3, -1, 0},    {3, 9, 7},   {3, 5, 5},   {4, -80, -50}, {4, 80, 50}, {4, -7, -7},
                          {5, -51, -50}, {5, 51, 50}, {5, 12, 12}, {6, -3, 0},    {6, 16, 15}, {6, 9, 9}};
    for (const Case &c : cases) {
        KeepTypedText = 0;
        EXPECT_EQ(FontPanelSetEditValue(c.index, c.value), c.expected) << c.index << " " << c.value;
        EXPECT_EQ(FontPanelValue(c.index), c.expected) << c.index << " " << c.value;
        EXPECT_EQ(FieldText(c.index), std::to_string(c.expected)) << c.index << " " << c.value;
    }
    // The fields do not follow the order of the words: field 3 lies in word 5, fields 4 and 5 in
    // words 3 and 4, and field 6 in word 7. The casts matter for negative offsets, as -7 is held
    // in 16 bits as 0xFFF9.
    EXPECT_EQ(int16_t(CurrentCharFormat.format.formatWords[5]), 5) << "edge width at +298";
    EXPECT_EQ(int16_t(CurrentCharFormat.format.formatWords[3]), -7) << "shadow x at +294";
    EXPECT_EQ(int16_t(CurrentCharFormat.format.formatWords[4]), 12) << "shadow y at +296";
    EXPECT_EQ(int16_t(CurrentCharFormat.format.formatWords[7]), 9) << "bevel depth at +302";
}

// An up-down control sends two WM_VSCROLL messages for one step, and the panel acts on the first
// of them. Here 62 is taken, 64 is passed over as the second half of the pair, and the third
// message opens a new pair and takes the 64 still in the field.
TEST_F(FontPanelTest, UpDownActsOnTheFirstOfEachPair) {
    SetWindowTextA(FontPanelEdit(0), "62");
    // lParam carries the up-down's window, which tells the panel the field; the new value is read
    // from the field's text.
    SendMessageA(panel_, WM_VSCROLL, 0, LPARAM(FontPanel.upDowns[0]));
    EXPECT_EQ(FontPanelValue(0), 62);
    SetWindowTextA(FontPanelEdit(0), "64");
    SendMessageA(panel_, WM_VSCROLL, 0, LPARAM(FontPanel.upDowns[0]));
    EXPECT_EQ(FontPanelValue(0), 62) << "the second notification of the pair";
    SendMessageA(panel_, WM_VSCROLL, 0, LPARAM(FontPanel.upDowns[0]));
    EXPECT_EQ(FontPanelValue(0), 64);
}

TEST_F(FontPanelTest, SampleCharacter) {
    EXPECT_EQ(FontSampleCharacter("Liberation Sans"), 'F');
    EXPECT_EQ(FontSampleCharacter("\xB1\xBC\xB8\xB2"), 0xC7D1) << "a double-byte face name";
    char full[32];
    std::memset(full, 'A', sizeof full); // no terminator inside the name field
    EXPECT_EQ(FontSampleCharacter(full), 'F');
    // A face of 31 characters and one of double-byte bytes draw without harm.
    std::memset(CurrentCharFormat.format.font.lfFaceName, 'Q', 31);
    // 31 characters and the terminator fill the 32 bytes of lfFaceName exactly, the longest name
    // the field can hold.
    CurrentCharFormat.format.font.lfFaceName[31] = 0;
    // Nothing is compared after the two redraws; the test only needs them to return.
    FontPanelRedraw(panel_);
    std::strcpy(CurrentCharFormat.format.font.lfFaceName, "\xB1\xBC\xB8\xB2");
    FontPanelRedraw(panel_);
}

// FontPanelSyncButtons derives the states from PanelObject and CurrentCharFormat, so it has to be
// called again after either changes.
TEST_F(FontPanelTest, ApplyCancelAndAddButtonsFollowTheObject) {
    FontPanelSyncButtons();
    // enabled is indexed by the button id itself, unlike buttons, which needs id - 1.
    EXPECT_EQ(FontPanel.enabled[kFontApply], 0);
    EXPECT_EQ(FontPanel.enabled[kFontCancel], 0);
    EXPECT_EQ(FontPanel.enabled[kFontAddText], 1);
    EXPECT_EQ(FontPanel.enabled[kFontInPlay], 0);
    EXPECT_EQ(FontPanel.enabled[kFontInValue], 0);
    HGLOBAL line = Line("abc");
    CurrentPage.objectHead = line;
    PanelObject = line;
    // The in side gets an effect without a sound and the out side a sound without an effect. The
    // value buttons must therefore follow the code, the play and delete buttons the loaded flag,
    // and neither side may be mistaken for the other.
    CurrentCharFormat.effects.in.code = 3;
    CurrentCharFormat.effects.out.sound.loaded = 1;
    FontPanelSyncButtons();
    EXPECT_EQ(FontPanel.enabled[kFontApply], 1);
    EXPECT_EQ(FontPanel.enabled[kFontCancel], 1);
    EXPECT_EQ(FontPanel.enabled[kFontAddText], 0);
    EXPECT_EQ(FontPanel.enabled[kFontInValue], 1);
    EXPECT_EQ(FontPanel.enabled[kFontOutValue], 0);
    EXPECT_EQ(FontPanel.enabled[kFontInPlay], 0);
    EXPECT_EQ(FontPanel.enabled[kFontOutPlay], 1);
    EXPECT_EQ(FontPanel.enabled[kFontOutDelete], 1);
    // The loaded flag was set with no sound behind it, so it is cleared before TearDown frees the
    // record's sounds.
    CurrentCharFormat.effects.in.code = 0;
    CurrentCharFormat.effects.out.sound.loaded = 0;
    PanelObject = 0;
}

TEST_F(FontPanelTest, EachButtonKeepsItsTooltipEntry) {
    auto tools = [] { return int(SendMessageA(FontPanel.tooltip, TTM_GETTOOLCOUNT, 0, 0)); };
    // The owner window and the id together name a tooltip entry. The buffer starts zeroed, so an
    // entry that is not found reads as an empty string.
    auto text = [this](int id) {
        char buffer[kTooltipTextSize] = {};
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = panel_;
        ti.uId = UINT(id);
        ti.lpszText = buffer;
        SendMessageA(FontPanel.tooltip, TTM_GETTEXTA, WPARAM(sizeof buffer), LPARAM(&ti));
        return std::string(buffer);
    };
    FontPanelSyncButtons();
    ASSERT_NE(FontPanel.tooltip, HWND(0));
    // Of the 24 buttons, four sound buttons, Apply, Cancel and two value buttons are disabled at
    // this point and have no entry: 24 - 8 = 16.
    EXPECT_EQ(tools(), 16) << "1..24 less the sound, Apply/Cancel and value buttons";
    CurrentCharFormat.effects.in.sound.loaded = 1;
    CurrentCharFormat.effects.out.code = 2;
    FontPanelSyncButtons();
    // The loaded in sound brings back its play and delete buttons and the out effect its value
    // button: 16 + 3 = 19.
    EXPECT_EQ(tools(), 19);
    // The list mixes buttons that were enabled all along with ones that have just come back.
    // Tooltip slots count from 0, hence id - 1.
    for (int id :
         {kFontFaceStyle, kFontCharMap, kFontInPlay, kFontInDelete, kFontAddText, kFontName, kFontOutValue})
        EXPECT_EQ(text(id), TooltipSlotText(kTooltipFont, id - 1)) << id;
    CurrentCharFormat.effects.in.sound.loaded = 0;
    CurrentCharFormat.effects.out.code = 0;
}

// A button acts only when press and release both fall on it. Released elsewhere, the press is
// dropped, and the hover belongs to the button now under the pointer.
TEST_F(FontPanelTest, ReleaseOnAnotherButtonDoesNothingAndLeavesItsHover) {
    Press(kFontCharMap);
    ReleaseOn(kFontFaceStyle);
    EXPECT_EQ(FontDropListWindow(), HWND(0)) << "no list opened";
    EXPECT_EQ(FontPanel.hovered, kFontFaceStyle);
    EXPECT_EQ(FontPanel.pressed, 0);
}

TEST_F(FontPanelTest, FollowPickToggles) {
    // Starting from 0, two clicks show both directions of the switch.
    PanelFollowMode = 0;
    Click(kFontFollow);
    EXPECT_EQ(PanelFollowMode, 1);
    Click(kFontFollow);
    EXPECT_EQ(PanelFollowMode, 0);
}

TEST_F(FontPanelTest, DeleteButtonEmptiesTheSoundSlot) {
    CurrentCharFormat.effects.out.sound.loaded = 1;
    CurrentCharFormat.effects.out.sound.volume = 77;
    // The delete button was disabled while the slot was empty, so the states are refreshed before
    // the click. After the click the test does not sync again: the panel has to disable both sound
    // buttons itself.
    FontPanelSyncButtons();
    ASSERT_EQ(FontPanel.enabled[kFontOutDelete], 1);
    Click(kFontOutDelete);
    EXPECT_EQ(CurrentCharFormat.effects.out.sound.loaded, 0);
    EXPECT_EQ(CurrentCharFormat.effects.out.sound.fileName, HGLOBAL(0));
    EXPECT_EQ(FontPanel.enabled[kFontOutDelete], 0);
    EXPECT_EQ(FontPanel.enabled[kFontOutPlay], 0);
}

TEST_F(FontPanelTest, PageFlagsAreKept) {
    FontPanelSetPageFlags(0, 1);
    EXPECT_EQ(FontPanel.inAllowed, 0);
    EXPECT_EQ(FontPanel.outAllowed, 1);
    // The flags live in the shared FontPanel, so both are set back to 1 for the tests that follow.
    FontPanelSetPageFlags(1, 1);
}

// Alignments 1 to 3 take their anchor from the page's three guide lines. Alignment 0 has no line
// and gives 0 while the panel has no object.
TEST_F(FontPanelTest, AlignmentAnchorFromGuideLines) {
    CurrentPage.alignLine1 = 40;
    CurrentPage.alignLine2 = 320;
    CurrentPage.alignLine3 = 600;
    const int expected[4] = {0, 40, 320, 600};
    for (int a = 0; a < 4; ++a) {
        TextPanelAlignment = int16_t(a);
        FontPanelUpdateAlignAnchor();
        EXPECT_EQ(TextPanelAnchorX, expected[a]) << a;
    }
    // With an object of that alignment the anchor stays; another alignment takes its line, or
    // the object's x for none.
    HGLOBAL line = Line("ab");
    CurrentPage.objectHead = line;
    PanelObject = line;
    {
        LockedBlock<ObjectRecord> o(line);
        o->alignment = 2;
    }
    TextPanelAlignment = 2;
    // 77 is neither a guide line nor the object's x, so finding it again proves that the anchor
    // was not recomputed.
    TextPanelAnchorX = 77;
    FontPanelUpdateAlignAnchor();
    EXPECT_EQ(TextPanelAnchorX, 77);
    TextPanelAlignment = 0;
    FontPanelUpdateAlignAnchor();
    // 100 is the x that Line gives by default.
    EXPECT_EQ(TextPanelAnchorX, 100);
    PanelObject = 0;
    TextPanelAlignment = 0;
    TextPanelAnchorX = 0;
}

// Needs neither a window nor the engine, since it only compares two lists of names. They must
// agree letter for letter, folder and backslash included.
TEST(FontPanelPictures, EveryPictureThePanelNamesIsDrawnByTheGenerator) {
    std::set<std::string> files;
    for (const MenuResEntry &e : kMenuResTable)
        for (const std::string &name : MenuResFileNames(e))
            files.insert(name);
    std::vector<std::string> named = {"FONT\\SAMPLE.BMP", "FONT\\FACE.BMP",  "FONT\\EWIDTH.BMP",
                                      "FONT\\XY.BMP",     "FONT\\BEVEL.BMP", "COMMON\\LINK.BMP",
                                      "FONT\\ANIM.BMP",   "FONT\\BACK.BMP",  "FONT\\BACKCOLOR.BMP"};
    std::vector<std::string> stems = {"OBJLINK\\LINKOBJ", "FONT\\FMAP",    "COMMON\\PLAY",  "COMMON\\STOP",
                                      "COMMON\\DELE",     "COMMON\\APLY1", "COMMON\\CACL1", "FONT\\ADTXT"};
    // The style buttons 1 to 6 have one stem for each variant, so a variant added to the panel is
    // checked here without changing the test.
    for (int id = 1; id <= 6; ++id)
        for (int v = 0; v < FontStyleVariantCount(id); ++v)
            stems.push_back(FontStyleStem(id, v));
    // A stem stands for three pictures, one for each look: COMMON\PLAY gives PLAYN.BMP, PLAYF.BMP
    // and PLAYS.BMP.
    for (const std::string &stem : stems)
        for (const char *look : {"N.BMP", "F.BMP", "S.BMP"})
            named.push_back(stem + look);
    for (const std::string &name : named)
        EXPECT_TRUE(files.count(name)) << name;
}

TEST_F(FontPanelTest, CancelOnALineThatGainedACharacterAppliesTheSnapshotFormat) {
    std::vector<HGLOBAL> lines = OpenOnLines(1);
    TextPanelDrawMode = CharApplyWholeLine;
    // Reaches the page at once, so the three characters have height -40 when the fourth is added.
    FontPanelSetEditValue(0, 40);
    // A character typed meanwhile: the saved copy no longer matches character for character.
    HGLOBAL extra = AllocRecordBlock<CharAttrRecord>();
    {
        LockedBlock<CharAttrRecord> c(extra);
        InitCharAttrRecord(c.get());
        InitCharFormatDefaults(&c->format);
        c->charCode = 'x';
        // Hung behind the last character, the new one belongs to the line, and Cancel meets four
        // characters where the saved copy has three.
        LockedBlock<CharAttrRecord> last(CharsOf(lines[0]).back());
        last->next = extra;
    }
    FontPanelCancel(panel_);
    // All four get the format taken when the panel was opened, size 20, including the one that
    // never had it.
    EXPECT_EQ(Heights(lines[0]), std::vector<int>(4, -20));
}

// Runs the drawing for each mix of animation mode on or off and page 1 or 2, with a positive and a
// negative effect code. There is nothing to compare; the calls only have to return.
TEST_F(FontPanelTest, EffectThumbnailsInAnAnimationDocument) {
    CurrentCharFormat.effects.in.code = 4;
    CurrentCharFormat.effects.out.code = -2;
    for (int mode : {0, 1})
        for (int page : {1, 2}) {
            AnimationMode = mode;
            CurrentPageNumber = page;
            FontPanelDrawEffectThumbs(panel_);
            FontPanelDrawEffectValueButtons(panel_);
        }
    // The fixture does not reset AnimationMode, so the test has to put it back itself.
    AnimationMode = 0;
    CurrentPageNumber = 1;
    CurrentCharFormat.effects.in.code = 0;
    CurrentCharFormat.effects.out.code = 0;
}

// ---- Apply and Cancel on selected text objects ------------------------------------------------
class FontPanelApplyTest : public FontPanelTest, public ::testing::WithParamInterface<int> {};

// Walks the undo list from UndoHead. The limit of 1000 keeps a looping list from hanging the test.
int CountUndoSteps() {
    int n = 0;
    for (HGLOBAL h = UndoHead; h && n < 1000; h = UndoRecordOf(h)->next)
        n++;
    return n;
}

TEST_P(FontPanelApplyTest, ApplyRecordsTheUndoStepsOnce) {
    const int count = GetParam();
    std::vector<HGLOBAL> lines = OpenOnLines(count);
    TextPanelDrawMode = CharApplyWholeLine;
    // The change is already on the page before Apply is called. Apply therefore does not alter the
    // characters; it records the undo steps and ends the selection.
    FontPanelSetEditValue(0, 30);
    for (HGLOBAL line : lines)
        EXPECT_EQ(Heights(line), std::vector<int>(3, -30)) << "applied live";
    FontPanelApply();
    // One step for each line: 1 or 3, depending on the parameter.
    EXPECT_EQ(CountUndoSteps(), count);
    EXPECT_EQ(PanelObject, HGLOBAL(0)) << "the selection ended";
    EXPECT_EQ(FontPanel.enabled[kFontAddText], 1);
    // PanelObject is 0 by now, so there is nothing left to record.
    FontPanelApply();
    EXPECT_EQ(CountUndoSteps(), count) << "a second Apply records nothing";
    for (HGLOBAL line : lines)
        EXPECT_EQ(Heights(line), std::vector<int>(3, -30));
}

TEST_P(FontPanelApplyTest, CancelPutsTheCharactersBackByteForByte) {
    const int count = GetParam();
    std::vector<HGLOBAL> lines = OpenOnLines(count);
    // The second character of each line had a format of its own.
    for (HGLOBAL line : lines) {
        LockedBlock<ObjectRecord> o(line);
        LockedBlock<CharAttrRecord> c(CharsOf(line)[1]);
        // With a size and a shadow of its own, the second character shows whether Cancel restores
        // character by character. Writing one format over the whole line would lose the -14 and
        // the 4.
        c->format.font.lfHeight = -14;
        c->format.formatWords[3] = 4;
    }
    // The copies made by OpenOnLines predate the change above and have to be taken again, or
    // Cancel would bring back the second character's old format.
    FreeObjectSnapshotList();
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(AddObjectSnapshot(lines[size_t(i)], uint32_t(i)), 1);
    std::vector<std::vector<uint8_t>> before;
    for (HGLOBAL line : lines)
        before.push_back(Bytes(line));
    TextPanelDrawMode = CharApplyWholeLine;
    // The two edits hit exactly the fields in which the second character differs, size and shadow
    // x.
    FontPanelSetEditValue(0, 44);
    FontPanelSetEditValue(4, -9);
    ASSERT_NE(Bytes(lines[0]), before[0]) << "the edit reached the page";
    FontPanelCancel(panel_);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(Bytes(lines[i]), before[i]) << "line " << i;
    EXPECT_EQ(CountUndoSteps(), 0);
    EXPECT_EQ(PanelObject, HGLOBAL(0));
    // 20 is the first character's size, which OpenOnLines stored in FontPanelFormatSnapshot.
    EXPECT_EQ(FontPanelValue(0), 20) << "the format went back to the snapshot";
}

// Runs both tests with a single line and with three, so that handling the first line alone is not
// enough to pass.
INSTANTIATE_TEST_SUITE_P(OneAndThree, FontPanelApplyTest, ::testing::Values(1, 3));

} // namespace
