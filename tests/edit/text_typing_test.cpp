// Typing on the canvas: characters, Enter, Backspace and Delete with the line's width and
// rectangle rules, the caret, the Enter step, double-byte pairing in the code pages and the
// input method's text at the caret.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/backend/desktop_link.h"
#include "platform/controls/control.h"
#include "platform/lifecycle.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "render/char_raster.h"
#include "render/surfaces.h"
#include "tests/render/engine_folder_fixture.h"

namespace {

// Drives typing through a real canvas window, whose procedure hands its messages to
// DispatchCanvasInput, and then reads back the records that typing made. The fixture puts the
// global editing state into a known start, StartAt places the caret and Type sends bytes as
// character messages. Results are read from three linked chains: the page's lines, each line's
// characters and the undo records. Tests move the caret by setting CharBeforeCaret and then
// calling RecalcCaretX, because CaretX is kept separately. Several tests finish a step with
// ExpectLineRules, which works out a line's measures again from its characters.
LRESULT CALLBACK TypingCanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchCanvasInput(window, message, wParam, lParam);
}

// Field order follows the first six entries of cellMetrics, so entry 1 is the cell, entry 2 the
// ascent and entry 5 the spacing that tests set directly.
struct Glyph {
    int overhang, cell, ascent, descent, advance, spacing;
};

// The values are copied out, so no lock on the record remains after the return.
Glyph Metrics(HGLOBAL c) {
    LockedBlock<CharAttrRecord> r(c);
    const int16_t *m = r->cellMetrics;
    return Glyph{m[0], m[1], m[2], m[3], m[4], m[5]};
}

// Follows firstChar and then each next handle. A line that does not lock gives an empty list, and
// the stop at 1000 handles makes a chain that loops fail a comparison instead of hanging the test.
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

// Keeps the full 16-bit codes, so a double-byte character stays one entry such as 0xC7D1.
std::vector<uint16_t> Codes(HGLOBAL line) {
    std::vector<uint16_t> out;
    for (HGLOBAL h : CharsOf(line)) {
        LockedBlock<CharAttrRecord> c(h);
        out.push_back(c->charCode);
    }
    return out;
}

// Only the low byte of each code survives, so 0xC7D1 would become 0xD1. Tests with double-byte
// characters compare Codes instead.
std::string Text(HGLOBAL line) {
    std::string out;
    for (uint16_t code : Codes(line))
        out += static_cast<char>(code);
    return out;
}

// The line's width as its characters give it: the last spacing does not count.
int WidthByRule(HGLOBAL line) {
    // Advances 10 and 12 with spacings 7 and 2 give 17 + 14 = 31, less the last 2, so 29. An empty
    // line gives 0.
    int sum = 0, last = 0;
    for (HGLOBAL h : CharsOf(line)) {
        const Glyph g = Metrics(h);
        sum += g.advance + g.spacing;
        last = g.spacing;
    }
    return sum - last;
}

// The handles come head first, and a newly started line stands at the head, so the newest line is
// entry 0.
std::vector<HGLOBAL> PageChain() {
    std::vector<HGLOBAL> out;
    for (HGLOBAL h = CurrentPage.objectHead; h && out.size() < 1000;) {
        out.push_back(h);
        LockedBlock<ObjectRecord> o(h);
        h = o->next;
    }
    return out;
}

// Counts from UndoHead along next; the limit ends the walk if the chain loops.
int UndoCount() {
    int n = 0;
    for (HGLOBAL h = UndoHead; h && n < 100000; n++)
        h = UndoRecordOf(h)->next;
    return n;
}

// Fixture that owns the canvas window and puts back the globals it saved: the canvas handle, the
// character format, the code page and the text panel's link record. Page, undo history and caret
// state are emptied for each test, since they are shared by the whole process.
class TextTyping : public EngineFolderTest {
  protected:
    TextTyping() : EngineFolderTest("text_typing") {}
    void SetUp() override {
        EngineFolderTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = TypingCanvasProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "TypingCanvas";
        // This runs before every test, so later calls register a name that already exists. The
        // result is not checked because the window only needs the class to be there.
        RegisterClassA(&wc);
        // The client area has the same 640 by 480 as PageSize below, so page and canvas edges
        // coincide.
        canvas_ = CreateWindowExA(0, "TypingCanvas", "", WS_POPUP | WS_VISIBLE, 45, 157, 640, 480, 0, 0,
                                  PlatInstance(), nullptr);
        savedCanvas_ = EditCanvasWindow;
        EditCanvasWindow = canvas_;
        SetFocus(canvas_);
        // A raw byte copy carries over whatever the record refers to without duplicating it, so
        // TearDown must put back exactly these bytes.
        std::memcpy(&savedFormat_, &CurrentCharFormat, sizeof savedFormat_);
        InitCharAttrRecord(&CurrentCharFormat);
        InitCharFormatDefaults(&CurrentCharFormat.format);
        SetFont(-20);
        ClearUndoHistory();
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        // As a signed 16-bit value this is -32767, which makes the Enter step 1.4 times the ascent
        // of "A".
        CurrentPage.lineSpacing = 32769;
        PageSize = SIZE{640, 480};
        CurrentPageNumber = 1;
        EditReady = 0;
        HotObject = PanelObject = 0;
        // What earlier tests may leave that keeps characters from typing.
        PlayingFlag = 0;
        CanvasInputHold = 0;
        CanvasCoverWindow = 0;
        for (int &mode : NumberKeyMode)
            mode = 0;
        CanvasModifierWord = 0;
        TextCaretState = 0;
        TextTypingActive = 0;
        PendingLeadByte = 0;
        WholeCharacterFlag = 0;
        SpaceTyped = 0;
        PageModified = 0;
        savedCodePage_ = plat::Settings().codePage;
        savedLink_ = TextPanelLinkRecord;
    }
    void TearDown() override {
        // Typing ends first, because TypedLine and CharBeforeCaret hold handles into the page that
        // is freed below.
        EndTextEdit();
        TextPanelLinkRecord = savedLink_;
        plat::Settings().codePage = savedCodePage_;
        ClearUndoHistory();
        PageListClear(&PageStore);
        // The contents are freed before the record is zeroed; the other way round the handles to
        // them would be lost.
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        // Frees the sounds of the test's own format before the saved bytes overwrite the record
        // that names them.
        FreeCharAttrSounds(&CurrentCharFormat);
        std::memcpy(&CurrentCharFormat, &savedFormat_, sizeof savedFormat_);
        EditCanvasWindow = savedCanvas_;
        PageModified = 0;
        EngineFolderTest::TearDown();
    }
    // A negative height asks for the character height rather than the cell height, and width 0
    // lets the font choose its own proportions.
    static void SetFont(int height) {
        CurrentCharFormat.format.font.lfHeight = height;
        CurrentCharFormat.format.font.lfWidth = 0;
        CurrentCharFormat.format.font.lfWeight = 400;
        std::strcpy(CurrentCharFormat.format.font.lfFaceName, "Liberation Sans");
    }
    // The caret at (x, baseline), text mode on.
    void StartAt(int x, int baseline) {
        StartTextLineAt(canvas_, x, baseline);
        // Caret states seen in these tests are 2 while shown, 1 after HideTextCaret and 0 once
        // typing has ended. A failed assertion here leaves only this helper, not the calling test.
        ASSERT_EQ(TextCaretState, 2);
    }
    void Type(const std::string &bytes) {
        // Taking the bytes as unsigned keeps 0xC7 at 199; as a signed char it would be widened to
        // a negative code. SendMessageA returns after the message is handled, so results can be
        // read at once.
        for (unsigned char b : bytes)
            SendMessageA(canvas_, WM_CHAR, b, 0);
    }
    // The ascent of "A" in the current format, as a character record measures it.
    static int AscentOfA() {
        CharAttrRecord a;
        // Works on a copy so the current format keeps its own code, measures and sound names.
        std::memcpy(&a, &CurrentCharFormat, sizeof a);
        ClearEffectSetSoundNames(&a.effects);
        a.charCode = 'A';
        EXPECT_EQ(MeasureCharRecord(&a), 1);
        return a.cellMetrics[2];
    }
    // Every line of the page keeps the width rule and a rectangle that holds its characters.
    static void ExpectLineRules(const char *where) {
        // Ascent and descent are the largest of any character in the line and start at 0, so a
        // line of spaces alone must have height 0.
        for (HGLOBAL h : PageChain()) {
            LockedBlock<ObjectRecord> o(h);
            EXPECT_EQ(o->width, WidthByRule(h)) << where;
            int ascent = 0, descent = 0;
            for (HGLOBAL c : CharsOf(h)) {
                ascent = std::max(ascent, Metrics(c).ascent);
                descent = std::max(descent, Metrics(c).descent);
            }
            EXPECT_EQ(o->height, ascent) << where;
            EXPECT_EQ(o->descent, descent) << where;
            RECT r;
            GetTextLineRect(o.get(), &r);
            if (!CharsOf(h).empty()) {
                EXPECT_EQ(r.top, o->y - ascent) << where;
                EXPECT_EQ(r.bottom, o->y + descent) << where;
                // The first character may reach left of the line's x by its overhang, so the
                // rectangle must start at least that far left.
                EXPECT_LE(r.left, o->x - Metrics(CharsOf(h).front()).overhang) << where;
            }
        }
    }
    HWND canvas_ = 0;
    HWND savedCanvas_ = 0;
    CharAttrRecord savedFormat_{};
    int savedCodePage_ = 949;
    const ObjectLinkRecord *savedLink_ = nullptr;
};

// ---- Typing, Enter and Backspace -------------------------------------------------------------

TEST_F(TextTyping, EnterSplitsMovesOrEndsTheLineByWhereTheCaretIs) {
    // One row for each place of the caret in "ABCD" when Enter arrives.
    struct Case {
        const char *name;
        int caretAfter;                 // characters before the caret when Enter comes
        std::vector<std::string> lines; // page chain, head first, after Enter
        bool typedAfter;                // a line is still typed
    };
    const Case cases[] = {
        {"inside: the rest starts a new line", 2, {"CD", "AB"}, true},
        {"at the end: the line is done", 4, {"ABCD"}, false},
        {"at the start: the line moves down", 0, {"ABCD"}, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Each case needs an empty page and an empty undo history, since the count at the end
        // covers this case alone. Zeroing the page also clears the line spacing, which is
        // therefore set again.
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        CurrentPage.lineSpacing = 32769;
        ClearUndoHistory();
        StartAt(100, 200);
        Type("ABCD");
        HGLOBAL first = TypedLine;
        ASSERT_NE(first, HGLOBAL(0));
        ASSERT_EQ(Text(first), "ABCD");
        ExpectLineRules("typed");
        // With caretAfter 2 this is entry 1, the handle of "B". A zero handle means the caret
        // stands before the first character.
        CharBeforeCaret = k.caretAfter ? CharsOf(first)[k.caretAfter - 1] : 0;
        // CharBeforeCaret was set directly, so CaretX still belongs to the end of the line until
        // it is worked out again.
        RecalcCaretX();
        const int step = EnterLineStep();
        Type("\r");
        ExpectLineRules("after Enter");
        // The baseline goes down by one step in all three cases, whatever happens to the line.
        EXPECT_EQ(CaretBaseline, 200 + step);
        std::vector<std::string> texts;
        for (HGLOBAL h : PageChain())
            texts.push_back(Text(h));
        ASSERT_EQ(texts, k.lines);
        // Only the split makes a second record: "CD" becomes the new head and the typed line, with
        // the caret before its first character, while "AB" keeps its handle and its baseline.
        if (k.caretAfter == 2) {
            LockedBlock<ObjectRecord> cd(PageChain()[0]);
            EXPECT_EQ(cd->y, 200 + step);
            EXPECT_EQ(TypedLine, PageChain()[0]);
            EXPECT_EQ(CharBeforeCaret, HGLOBAL(0));
            EXPECT_EQ(CaretX, cd->x);
            LockedBlock<ObjectRecord> ab(first);
            EXPECT_EQ(ab->y, 200);
        } else {
            LockedBlock<ObjectRecord> o(first);
            // With the caret at the start the same record moves down to 200 + step; with the caret
            // at the end it stays at 200 and only the caret moves.
            EXPECT_EQ(o->y, k.caretAfter == 0 ? 200 + step : 200);
        }
        // After Enter at the end no line is being typed, so TypedLine is zero until another
        // character comes.
        EXPECT_EQ(TypedLine != 0, k.typedAfter);
        // Backspace at the start of a line does nothing: lines are not joined.
        const std::vector<std::string> before = texts;
        const int caretX = CaretX;
        Type("\b");
        texts.clear();
        for (HGLOBAL h : PageChain())
            texts.push_back(Text(h));
        EXPECT_EQ(texts, before);
        EXPECT_EQ(CaretX, caretX);
        // Only the creation of the line was an undo step.
        EXPECT_EQ(UndoCount(), 1);
        // Ends typing before the next round frees the page, so no typed line points at freed
        // records.
        EndTextEdit();
    }
}

// Enter leaves no empty line behind: the second record appears only with "C". It starts at x 50,
// where the first line began, and each of the two lines accounts for one undo step.
TEST_F(TextTyping, AfterEnterAtTheEndTheNextCharacterStartsALineOneStepLower) {
    StartAt(50, 100);
    Type("AB\rC");
    const std::vector<HGLOBAL> chain = PageChain();
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(Text(chain[0]), "C");
    LockedBlock<ObjectRecord> c(chain[0]);
    EXPECT_EQ(c->y, 100 + EnterLineStep());
    EXPECT_EQ(c->x, 50);
    EXPECT_EQ(UndoCount(), 2);
}

TEST_F(TextTyping, BackspaceRemovesTheCharacterBeforeTheCaretAndTheLastOneTakesTheLine) {
    StartAt(100, 200);
    Type("XYZ");
    HGLOBAL line = TypedLine;
    ASSERT_EQ(Text(line), "XYZ");
    const int x = CaretX;
    // All three characters share one spacing, so removing "Z" moves the caret back by that
    // character's advance plus spacing. Both are read now because the record is gone after the
    // Backspace.
    const int stepZ = Metrics(CharsOf(line)[2]).advance + Metrics(CharsOf(line)[2]).spacing;
    Type("\b");
    EXPECT_EQ(Text(line), "XY");
    EXPECT_EQ(CaretX, x - stepZ);
    ExpectLineRules("one gone");
    // These remove "Y" and then "X"; an empty line is not kept, so the second one takes the record
    // off the page.
    Type("\b\b");
    EXPECT_TRUE(PageChain().empty());
    EXPECT_EQ(TypedLine, HGLOBAL(0));
    // Undo of the removal brings the line back with its last character.
    UndoStep();
    ASSERT_EQ(PageChain().size(), 1u);
    EXPECT_EQ(Text(PageChain()[0]), "X");
}

TEST_F(TextTyping, DeleteOfTheOnlyCharacterRemovesTheLineAndUndoBringsItBack) {
    StartAt(100, 200);
    Type("Q");
    HGLOBAL line = TypedLine;
    // Puts the caret in front of "Q", so that Delete has a character after it to remove.
    CharBeforeCaret = 0;
    RecalcCaretX();
    DeleteCharAfterCaret(canvas_);
    EXPECT_TRUE(PageChain().empty());
    EXPECT_EQ(TypedLine, HGLOBAL(0));
    EXPECT_EQ(TextCaretState, 2) << "the caret stays";
    (void)line;
    // Two steps are on the undo chain, the removal of the line on top of its creation, so the
    // first undo restores "Q" and the second takes the line away.
    UndoStep();
    ASSERT_EQ(PageChain().size(), 1u);
    EXPECT_EQ(Text(PageChain()[0]), "Q");
    ExpectLineRules("back");
    // Undo of the typing itself takes the whole line away again.
    UndoStep();
    EXPECT_TRUE(PageChain().empty());
}

TEST_F(TextTyping, DeleteRemovesTheCharacterAfterTheCaretAndNothingAtTheEnd) {
    StartAt(100, 200);
    Type("ABC");
    HGLOBAL line = TypedLine;
    ASSERT_EQ(Text(line), "ABC");
    CharBeforeCaret = CharsOf(line)[0];
    RecalcCaretX();
    // Removing a character behind the caret changes nothing in front of it, so this x must still
    // hold afterwards.
    const int x = CaretX;
    DeleteCharAfterCaret(canvas_);
    EXPECT_EQ(Text(line), "AC");
    EXPECT_EQ(CaretX, x);
    ExpectLineRules("B gone");
    // After "B" is gone entry 1 is "C", the last character, so Delete finds nothing to remove.
    CharBeforeCaret = CharsOf(line)[1];
    DeleteCharAfterCaret(canvas_);
    EXPECT_EQ(Text(line), "AC");
}

// ---- Width, space, caret and Enter step ------------------------------------------------------

TEST_F(TextTyping, TheWidthLeavesOutTheLastCharactersSpacingWhateverTheSpacings) {
    // Entry 5 is the spacing given to characters typed from now on. Those already in the line keep
    // their own, which is how the line comes to mix 7, 2 and 11.
    CurrentCharFormat.cellMetrics[5] = 7;
    StartAt(100, 200);
    Type("A");
    HGLOBAL line = TypedLine;
    ASSERT_EQ(Text(line), "A");
    {
        LockedBlock<ObjectRecord> o(line);
        // One character has its spacing both added and left out, so the width is its advance
        // alone.
        EXPECT_EQ(o->width, Metrics(CharsOf(line)[0]).advance);
    }
    // Characters of other spacings typed at the end, at the start and in the middle, and
    // removed again from each place.
    CurrentCharFormat.cellMetrics[5] = 2;
    Type("B");
    ExpectLineRules("B at the end");
    CharBeforeCaret = 0;
    RecalcCaretX();
    CurrentCharFormat.cellMetrics[5] = 11;
    Type("C");
    ExpectLineRules("C at the start");
    // Typing "C" moved the caret behind it, so "D" lands between "C" and "A" and the line reads
    // "CDAB".
    Type("D");
    ExpectLineRules("D in the middle");
    EXPECT_EQ(Text(line), "CDAB");
    Type("\b");
    ExpectLineRules("D gone");
    // Backspace has just taken "D" and left the caret after "C", so Delete takes "A" and the line
    // becomes "CB".
    DeleteCharAfterCaret(canvas_);
    ExpectLineRules("A gone");
    CharBeforeCaret = CharsOf(line).back();
    RecalcCaretX();
    Type("\b");
    ExpectLineRules("B gone");
    EXPECT_EQ(Text(line), "C");
}

TEST_F(TextTyping, ASpaceMeasuresHalfOfXAndMarksTheSpaceTyped) {
    StartAt(100, 200);
    Type(" ");
    ASSERT_NE(TypedLine, HGLOBAL(0));
    CharAttrRecord x;
    std::memcpy(&x, &CurrentCharFormat, sizeof x);
    ClearEffectSetSoundNames(&x.effects);
    x.charCode = 'x';
    ASSERT_EQ(MeasureCharCell(0, &x), 1);
    const Glyph space = Metrics(CharsOf(TypedLine)[0]);
    // The shift rounds down, so an "x" cell 9 wide gives a space of 4.
    EXPECT_EQ(space.advance, x.cellMetrics[1] >> 1);
    EXPECT_GT(space.advance, 0);
    // A space adds neither ascent nor descent, so it does not make the line's rectangle taller.
    EXPECT_EQ(space.ascent, 0);
    EXPECT_EQ(space.descent, 0);
    EXPECT_EQ(SpaceTyped, 1);
}

TEST_F(TextTyping, TheCaretIsNineTenthsOfTheAscentOfAAndAtLeastNine) {
    for (int height : {-8, -20, -48}) {
        SCOPED_TRACE(height);
        // The caret takes its height when text mode starts, so the previous round is ended before
        // the font changes.
        EndTextEdit();
        SetFont(height);
        CharAttrRecord a;
        std::memcpy(&a, &CurrentCharFormat, sizeof a);
        ClearEffectSetSoundNames(&a.effects);
        a.charCode = 'A';
        ASSERT_EQ(MeasureCharCell(0, &a), 1);
        // The product is cut, not rounded: an ascent of 19 gives 17.1 and so 17, while an ascent
        // of 8 gives 7 and is raised to 9.
        const int expected = std::max(9, static_cast<int>(0.9 * a.cellMetrics[2]));
        StartAt(30, 100);
        EXPECT_EQ(CaretHeight, expected);
        EXPECT_EQ(TextTypingActive, 1);
        POINT p{};
        ASSERT_TRUE(GetCaretPos(&p));
        EXPECT_EQ(p.x, 30);
        // The caret's position is its top, so it lies one caret height above the baseline.
        EXPECT_EQ(p.y, 100 - expected);
        HideTextCaret();
        EXPECT_EQ(TextCaretState, 1);
    }
    EndTextEdit();
    EXPECT_EQ(TextCaretState, 0);
    EXPECT_EQ(TextTypingActive, 0);
    POINT p{};
    EXPECT_FALSE(GetCaretPos(&p));
}

TEST_F(TextTyping, EnterStepsByTheAscentOfAAndThePagesLineSpacing) {
    const int a = AscentOfA();
    ASSERT_GT(a, 0);
    struct Case {
        uint16_t spacing;
        int step;
    };
    // Small values are added as pixels, while the two extreme ones scale the ascent and round to
    // the nearest pixel. With an ascent of 15 the steps are 20, 21 and 42. The field is unsigned,
    // so -32767 is stored as 32769.
    const Case cases[] = {{5, a + 5},
                          {static_cast<uint16_t>(-32767), static_cast<int>(a * 1.4 + 0.5)},
                          {32767, static_cast<int>(a * 2.8 + 0.5)}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.spacing);
        CurrentPage.lineSpacing = k.spacing;
        StartAt(40, 100);
        // No character has been typed, so Enter only moves the caret down.
        Type("\r");
        EXPECT_EQ(CaretBaseline, 100 + k.step);
        EndTextEdit();
    }
}

TEST_F(TextTyping, NothingIsTypedAtTheRightEdgeAndEnterBelowThePageOnlyBeeps) {
    // x 640 equals the page width, so no room is left; the character is refused with one beep and
    // no line is made.
    StartAt(640, 100);
    const int beeps = TestBeeps().messageBeeps;
    Type("A");
    EXPECT_EQ(TypedLine, HGLOBAL(0));
    EXPECT_EQ(TestBeeps().messageBeeps, beeps + 1);
    EndTextEdit();
    // A baseline of 530 is already below the 480 high page, so Enter leaves it there and beeps.
    StartAt(10, 480 + 50);
    Type("\r");
    EXPECT_EQ(CaretBaseline, 530);
    EXPECT_EQ(TestBeeps().messageBeeps, beeps + 2);
}

TEST_F(TextTyping, AClickNearTheCaretKeepsItAndAClickIntoALinePlacesIt) {
    StartAt(100, 200);
    Type("ABC");
    HGLOBAL line = TypedLine;
    ASSERT_EQ(Text(line), "ABC");
    const int end = CaretX;
    // One pixel beside the caret counts as near, so neither its x nor the character before it may
    // change.
    PlaceCaretInLine(canvas_, line, end + 1);
    EXPECT_EQ(CaretX, end);
    EXPECT_EQ(CharBeforeCaret, CharsOf(line)[2]);
    // Left of the first character's middle: before it.
    PlaceCaretInLine(canvas_, line, 100);
    EXPECT_EQ(CaretX, 100);
    EXPECT_EQ(CharBeforeCaret, HGLOBAL(0));
    // Past the end: after the last one.
    PlaceCaretInLine(canvas_, line, 400);
    EXPECT_EQ(CaretX, end);
    EXPECT_EQ(CharBeforeCaret, CharsOf(line)[2]);
    EXPECT_EQ(CaretBaseline, 200);
}

TEST_F(TextTyping, TextModeTurnsOnWithoutABoxAndOffAgain) {
    // The count is compared at the end, so a message box shown by either toggle fails the test.
    const int boxes = TestMessageBoxCount();
    ToggleTextMode();
    EXPECT_EQ(TextTypingActive, 1);
    EXPECT_EQ(TextCaretState, 2);
    ToggleTextMode();
    EXPECT_EQ(TextTypingActive, 0);
    EXPECT_EQ(TextCaretState, 0);
    EXPECT_EQ(TestMessageBoxCount(), boxes);
}

// ---- Double-byte pairing ---------------------------------------------------------------------

TEST_F(TextTyping, LeadAndTrailBytesPairInTheSystemCodePage) {
    // One row gives a code page, the codes handed in and the codes expected in the page's lines.
    struct Case {
        int codePage;
        std::vector<int> typed; // character messages; a negative value sets the whole-character flag first
        std::vector<uint16_t> codes;
    };
    // A pair is stored with the lead as high byte: 0xC7 then 0xD1 give 0xC7D1. Code page 1252 has
    // no lead bytes, so there the same two bytes stay two characters. A lead byte still waiting at
    // the end of a row leaves nothing in the page.
    const Case cases[] = {
        {949, {0xC7, 0xD1}, {0xC7D1}},
        {949, {0xC7, 0x20, 0x41}, {0x20, 0x41}}, // a lone lead byte before a non-trail byte
        {949, {0xC7, 0xB0, 0xA1}, {0xC7B0}},     // a lead value as trail; the last waits
        {949, {0xFFC7, 0xFFD1}, {0xC7, 0xD1}},   // codes from 0xFF00: their low byte alone
        {949, {-0xC7D1, -0xC7}, {0xC7D1, 0xC7}}, // whole characters
        {932, {0x82, 0xA0, 0x41}, {0x82A0, 0x41}},
        {932, {0x81, 0x0D}, {}}, // Enter is Enter
        {936, {0xC4, 0xE3}, {0xC4E3}},
        {950, {0xA4, 0x40}, {0xA440}},
        {950, {0xA4, 0x30}, {0x30}},
        {1252, {0xC7, 0xD1}, {0xC7, 0xD1}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(::testing::Message() << k.codePage << " case " << (&k - cases));
        plat::Settings().codePage = k.codePage;
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        CurrentPage.lineSpacing = 32769;
        ClearUndoHistory();
        StartAt(20, 100);
        for (int t : k.typed) {
            if (t < 0) {
                // The flag covers one character only and is back at 0 after it, so it is set again
                // for each negative entry.
                WholeCharacterFlag = 1;
                t = -t;
            }
            // Called directly because entries such as 0xFFC7 and 0xC7D1 do not fit the single
            // bytes that Type sends.
            HandleTypedChar(t);
        }
        std::vector<uint16_t> codes;
        for (HGLOBAL h : PageChain())
            for (uint16_t c : Codes(h))
                codes.push_back(c);
        EXPECT_EQ(codes, k.codes);
        EXPECT_EQ(WholeCharacterFlag, 0);
        ExpectLineRules("paired");
        // Drops a waiting lead byte, such as the 0xA1 of the third row, which would otherwise pair
        // with the first byte of the next row.
        EndTextEdit();
    }
}

TEST_F(TextTyping, ALeadByteDoesNotOutliveTheEndOfTyping) {
    plat::Settings().codePage = 949;
    StartAt(20, 100);
    Type("\xC7");
    // The byte waits already shifted into the high half, 0xC7 << 8, ready for a trail byte in the
    // low half.
    EXPECT_EQ(PendingLeadByte, 0xC700);
    EndTextEdit();
    EXPECT_EQ(PendingLeadByte, 0);
    StartAt(20, 100);
    // If 0xC7 were still waiting, 0xB0 would complete it to 0xC7B0 and 0xA1 would be left waiting,
    // so the result 0xB0A1 shows that it was dropped.
    Type("\xB0\xA1");
    ASSERT_NE(TypedLine, HGLOBAL(0));
    EXPECT_EQ(Codes(TypedLine), std::vector<uint16_t>({0xB0A1}));
}

// ---- The input method --------------------------------------------------------------------------

TEST_F(TextTyping, TheInputMethodsWindowFollowsTheCaret) {
    StartAt(100, 200);
    RECT r{};
    ASSERT_TRUE(plat::TextInputCaretRect(&r));
    // The input method's rectangle is in screen coordinates, so the caret's top left corner is
    // converted from the canvas before comparing.
    POINT at{100, 200 - CaretHeight};
    ClientToScreen(canvas_, &at);
    EXPECT_EQ(r.left, at.x);
    EXPECT_EQ(r.top, at.y);
    EXPECT_EQ(r.right - r.left, 3);
    EXPECT_EQ(r.bottom - r.top, CaretHeight);
    Type("AB");
    ASSERT_TRUE(plat::TextInputCaretRect(&r));
    // Typing moved CaretX, and the rectangle must have moved with it without another call to
    // StartAt.
    at = POINT{CaretX, 200 - CaretHeight};
    ClientToScreen(canvas_, &at);
    EXPECT_EQ(r.left, at.x);
}

TEST_F(TextTyping, InputTheCodePageCannotHoldBeepsAndHangulArrivesAsOneCharacter) {
    plat::Settings().codePage = 949;
    StartAt(100, 200);
    const int beeps = TestBeeps().messageBeeps;
    // The text enters as an SDL event, so it passes through the platform's conversion from UTF-8
    // to the code page rather than arriving as ready-made bytes.
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    // U+D55C (0xC7D1 here), then a character no code page holds.
    std::strncpy(e.text.text, "\xED\x95\x9C\xF0\x9F\x98\x80", sizeof(e.text.text) - 1);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // The pushed event is only handled when the queue is pumped, so nothing can be checked before
    // this.
    TestPumpUntilIdle();
    ASSERT_NE(TypedLine, HGLOBAL(0));
    // One record must hold both bytes. The second character leaves no record and accounts for the
    // single beep.
    EXPECT_EQ(Codes(TypedLine), std::vector<uint16_t>({0xC7D1}));
    EXPECT_EQ(TestBeeps().messageBeeps, beeps + 1);
}

} // namespace
