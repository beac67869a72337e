// The page flow control panel: opening over a page copy, the mode buttons' transitions (the
// four flow words, Repeat's follow-up and the enabled fields), typed, spun and dragged numbers
// clamped, Apply keeping and Cancel or Esc restoring the whole record, and the press, drag-off,
// release-elsewhere and hover looks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "pages/flow_control_panel.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "platform/controls/control.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "tests/platform/headless_fixture.h"

namespace {

// The upper limit for both page fields in these tests: a typed 25 is stored as 10.
constexpr int kPageCount = 10;
constexpr int kEditedPage = 4; // 1-based; the page after it is 5
constexpr int kPanelX = 120;
constexpr int kPanelY = 60;

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The four flow values in the order mode, back-to, count, next. The panel numbers its fields
// differently (0 count, 1 back-to, 2 next), so brace lists and field indexes must not be mixed up.
struct FlowWords {
    int mode, backTo, count, next;
};

// Builds a main window, a child that stands in for the effect editor, the hidden panel and a
// ten-page table the panel edits through global pointers. Tests open the panel on page 4, drive it
// with simulated mouse and key input, then read the record, the fields and the button looks.
class FlowControlPanelTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "PgctTestMain";
        RegisterClassA(&wc);
        main_ =
            CreateWindowExA(0, "PgctTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        editor_ = CreateWindowExA(0, "PgctTestMain", "", WS_CHILD | WS_VISIBLE, 0, 146, 730, 502, main_, 0, 0,
                                  nullptr);
        savedEditor_ = PanelWindows[kPanelEfftWnd];
        // Closing the panel is expected to give the focus to the window in this slot, which is how
        // the tests can compare GetFocus() with editor_.
        PanelWindows[kPanelEfftWnd] = editor_;
        RegisterPgctWnd(0);
        panel_ = CreatePgctWnd(0, main_);
        ASSERT_NE(panel_, HWND(0));
        pages_.assign(kPageCount, PageRecord{});
        for (PageRecord &page : pages_)
            SetWords(&page, {kFlowMove, 1, 1, 1}); // a new page's flow
        // The panel and the globals point straight into the vector's storage, so pages_ must not
        // grow or be reassigned while a test runs.
        EffectModePages = pages_.data();
        EffectModePageCount = kPageCount;
        // This global is not part of the page record and outlives a panel, so a value left by one
        // test would change what Repeat does in the next.
        RepeatFollowUp = 0;
        KeepTypedText = 0;
    }
    void TearDown() override {
        // Closes a panel that a test left open, while the record it may restore and the window it
        // gives the focus to still exist. The table pointers and the windows go after it.
        CancelFlowControl();
        EffectModePages = nullptr;
        EffectModePageCount = 0;
        RepeatFollowUp = 0;
        PanelWindows[kPanelEfftWnd] = savedEditor_;
        // The editor and the panel are children of main_ and are destroyed with it.
        DestroyWindow(main_);
        HeadlessTest::TearDown();
    }
    static void SetWords(PageRecord *page, FlowWords w) {
        page->flowMode = uint16_t(w.mode);
        page->flowJumpPage = uint16_t(w.backTo);
        page->flowRepeat = uint16_t(w.count);
        page->flowPageNumber = uint16_t(w.next);
    }
    // Page numbers start at 1 and the vector at 0, so page 4 is pages_[3].
    PageRecord &Edited() { return pages_[kEditedPage - 1]; }
    FlowWords Words() {
        const PageRecord &p = Edited();
        return {p.flowMode, p.flowJumpPage, p.flowRepeat, p.flowPageNumber};
    }
    void Open() {
        OpenPgctWnd(&Edited(), kEditedPage, kPanelX, kPanelY);
        TestPumpUntilIdle();
    }
    // Button rows hold positions relative to the panel's top left corner, and the mouse helpers
    // take screen positions. With the panel at x 120, a button at x 20 and 50 wide has its centre
    // at 120 + 20 + 25 = 165.
    POINT Centre(int id) {
        RECT r{};
        GetWindowRect(panel_, &r);
        const ButtonEntry *row = PgctButtonRow(id);
        return POINT{r.left + row->x + row->width / 2, r.top + row->y + row->height / 2};
    }
    // The pointer stays on the button afterwards, so a button that did not end up chosen can still
    // be lit as hovered.
    void Click(int id) {
        const POINT p = Centre(id);
        TestMouseMove(p.x, p.y);
        TestClick(p.x, p.y);
        TestPumpUntilIdle();
    }
    static std::string Text(HWND w) {
        char text[64] = {};
        GetWindowTextA(w, text, sizeof text);
        return text;
    }
    // Selects the field's text and types over it, then lets the typing timer fire.
    void Type(int field, const char *text) {
        HWND f = PgctField(field);
        SetFocus(f);
        // Selecting from 0 to -1 takes the whole text, so the first typed character replaces the
        // old number instead of joining it.
        SendMessageA(f, EM_SETSEL, 0, -1);
        for (const char *c = text; *c; ++c)
            SendMessageA(f, WM_CHAR, WPARAM(static_cast<unsigned char>(*c)), 1);
        // Typing is stored by a timer and not by each key; the test clock has to be moved on
        // before the record shows the new number.
        TestAdvanceClock(20);
        TestPumpUntilIdle();
    }
    void Spin(int field, bool up) {
        RECT r{};
        GetWindowRect(PgctUpDown(field), &r);
        // The up arrow is the upper half and the down arrow the lower. Both clicks land two rows
        // inside the edge: bottom is one past the last row, so bottom - 3 mirrors top + 2.
        TestClick((r.left + r.right) / 2, up ? r.top + 2 : r.bottom - 3);
        TestPumpUntilIdle();
    }
    // Takes the flags in field order: count, back-to page, next page. A field and its up-down must
    // agree, or a disabled number could still be spun.
    void ExpectEnabled(bool count, bool backTo, bool next) {
        const bool want[kPgctFieldCount] = {count, backTo, next};
        for (int i = 0; i < kPgctFieldCount; ++i) {
            EXPECT_EQ(bool(IsWindowEnabled(PgctField(i))), want[i]) << "field " << i;
            EXPECT_EQ(bool(IsWindowEnabled(PgctUpDown(i))), want[i]) << "up-down " << i;
        }
    }
    void ExpectClosed() {
        EXPECT_FALSE(PgctIsOpen());
        EXPECT_FALSE(IsWindowVisible(panel_));
        EXPECT_EQ(ConfinedCursorWindow(), HWND(0)) << "the pointer is free again";
        EXPECT_EQ(PgctEditedRecord(), nullptr);
    }

    HWND main_ = 0, editor_ = 0, panel_ = 0, savedEditor_ = 0;
    std::vector<PageRecord> pages_;
};

void ExpectWords(FlowWords got, FlowWords want) {
    EXPECT_EQ(got.mode, want.mode) << "mode (+4)";
    EXPECT_EQ(got.backTo, want.backTo) << "back-to page (+6)";
    EXPECT_EQ(got.count, want.count) << "repeat count (+8)";
    EXPECT_EQ(got.next, want.next) << "next page (+10)";
}

TEST_F(FlowControlPanelTest, CreatedHiddenAtTheOriginAndOpenedOverTheCellWithThePointerHeld) {
    RECT r{};
    GetWindowRect(panel_, &r);
    EXPECT_FALSE(IsWindowVisible(panel_));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 260);
    EXPECT_EQ(r.bottom - r.top, 340);
    Open();
    GetWindowRect(panel_, &r);
    EXPECT_TRUE(IsWindowVisible(panel_));
    EXPECT_TRUE(PgctIsOpen());
    EXPECT_EQ(PgctEditedRecord(), &Edited());
    EXPECT_EQ(r.left, kPanelX);
    EXPECT_EQ(r.top, kPanelY);
    EXPECT_EQ(ConfinedCursorWindow(), panel_);
    // GW_CHILD returns the child highest in the stacking order. The editor is a child of main_
    // too, so this shows that the panel lies above it.
    EXPECT_EQ(GetWindow(main_, GW_CHILD), panel_) << "on top of its siblings";
}

TEST_F(FlowControlPanelTest, ANewPageOpensWithMovePressedAndEveryFieldDisabled) {
    Open();
    // Button ids start at 1. Move is the pressed one because SetUp gave each page the flow of a
    // new page.
    for (int id = 1; id <= kPgctButtonCount; ++id)
        EXPECT_EQ(PgctButtonLook(id), id == kPgctMove ? kPgctPressed : kPgctNormal) << "button " << id;
    ExpectEnabled(false, false, false);
    EXPECT_EQ(Text(PgctField(0)), "1");
    EXPECT_EQ(Text(PgctField(1)), "1");
    EXPECT_EQ(Text(PgctField(2)), "1");
}

TEST_F(FlowControlPanelTest, FieldsShowTheCountBackToAndNextPage) {
    // Three different numbers, so a field wired to the wrong word shows up: back-to 2, count 3 and
    // next 7 must appear in fields 0, 1 and 2 as 3, 2 and 7.
    SetWords(&Edited(), {kFlowRepeat, 2, 3, 7});
    RepeatFollowUp = kFlowJump;
    Open();
    EXPECT_EQ(Text(PgctField(0)), "3");
    EXPECT_EQ(Text(PgctField(1)), "2");
    EXPECT_EQ(Text(PgctField(2)), "7");
}

// ---- Transitions -------------------------------------------------------------------------------

struct Transition {
    const char *name;
    int mode, followUp; // the record's mode and RepeatFollowUp on opening
    int button;
    FlowWords after;   // back-to 2, count 3 and next 7 on opening
    int followUpAfter; // RepeatFollowUp after the click
    bool enabled[3];   // count, back-to page, next page
    int pressed[2];    // the buttons drawn pressed (0: none)
};

// Runs the one click test below once for each row of kTransitions, on top of the panel fixture.
class FlowTransitionTest : public FlowControlPanelTest, public ::testing::WithParamInterface<Transition> {};

TEST_P(FlowTransitionTest, ClickSetsTheFourWordsAndTheFields) {
    const Transition &t = GetParam();
    // Next starts at 7, which differs from 5, the page after the edited one. The stored number
    // therefore tells whether the click kept the jump target or wrote the following page.
    SetWords(&Edited(), {t.mode, 2, 3, 7});
    RepeatFollowUp = t.followUp;
    Open();
    Click(t.button);
    EXPECT_TRUE(PgctIsOpen());
    ExpectWords(Words(), t.after);
    EXPECT_EQ(RepeatFollowUp, t.followUpAfter);
    ExpectEnabled(t.enabled[0], t.enabled[1], t.enabled[2]);
    EXPECT_EQ(Text(PgctField(2)), std::to_string(t.after.next)) << "the next-page field shows +10";
    // Covers the mode buttons alone, whose ids run on from Skip to Move. The others are checked as
    // not pressed rather than normal, since the clicked button is still under the pointer: in
    // RepeatAgainLeavesJump, Repeat is released but may be lit.
    for (int id = kPgctSkip; id <= kPgctMove; ++id) {
        const bool pressed = id == t.pressed[0] || id == t.pressed[1];
        if (pressed)
            EXPECT_EQ(PgctButtonLook(id), kPgctPressed) << "button " << id;
        else
            EXPECT_NE(PgctButtonLook(id), kPgctPressed) << "button " << id;
    }
    // A repaint draws the same.
    InvalidateRect(panel_, nullptr, TRUE);
    UpdateWindow(panel_);
    TestPumpUntilIdle();
    for (int id = kPgctSkip; id <= kPgctMove; ++id)
        EXPECT_EQ(PgctButtonLook(id) == kPgctPressed, id == t.pressed[0] || id == t.pressed[1])
            << "button " << id;
    ExpectEnabled(t.enabled[0], t.enabled[1], t.enabled[2]);
}

// Short names for the table's columns. Turning to Move from another choice, as the mode or as
// Repeat's follow-up, writes next page 5; Jump keeps 7. Leaving Repeat by pressing it again turns
// the follow-up into the mode and also keeps 7.
constexpr int S = kFlowSkip, R = kFlowRepeat, J = kFlowJump, M = kFlowMove;
// The first row traced: page 4 is in Move and Repeat is clicked. The mode becomes Repeat, next
// becomes 4 + 1 = 5, the follow-up becomes Move, the count and back-to fields open, and both
// Repeat and Move are drawn pressed.
constexpr int bS = kPgctSkip, bR = kPgctRepeat, bJ = kPgctJump, bM = kPgctMove;
// clang-format off
const Transition kTransitions[] = {
    // name                                    mode fu  button  after          fu  enabled    pressed
    {"MoveToRepeatFollowsWithTheNextPage",      M,   0,  bR,    {R, 2, 3, 5},  M,  {1, 1, 0}, {bR, bM}},
    {"JumpToRepeatKeepsTheJumpTarget",          J,   0,  bR,    {R, 2, 3, 7},  J,  {1, 1, 1}, {bR, bJ}},
    {"SkipToRepeatFollowsWithTheNextPage",      S,   J,  bR,    {R, 2, 3, 5},  M,  {1, 1, 0}, {bR, bM}},
    {"RepeatThenJumpStaysInRepeat",             R,   M,  bJ,    {R, 2, 3, 7},  J,  {1, 1, 1}, {bR, bJ}},
    {"RepeatThenMoveFollowsWithTheNextPage",    R,   J,  bM,    {R, 2, 3, 5},  M,  {1, 1, 0}, {bR, bM}},
    {"RepeatAgainLeavesJump",                   R,   J,  bR,    {J, 2, 3, 7},  J,  {0, 0, 1}, {bJ, 0}},
    {"RepeatAgainLeavesMove",                   R,   M,  bR,    {M, 2, 3, 7},  M,  {0, 0, 0}, {bM, 0}},
    {"RepeatNeverChosenFollowsWithMove",        R,   0,  bR,    {M, 2, 3, 7},  M,  {0, 0, 0}, {bM, 0}},
    {"RepeatThenSkip",                          R,   J,  bS,    {S, 2, 3, 7},  J,  {0, 0, 0}, {bS, 0}},
    {"MoveToJump",                              M,   0,  bJ,    {J, 2, 3, 7},  0,  {0, 0, 1}, {bJ, 0}},
    {"JumpToMoveFollowsWithTheNextPage",        J,   0,  bM,    {M, 2, 3, 5},  0,  {0, 0, 0}, {bM, 0}},
    {"MoveToSkip",                              M,   0,  bS,    {S, 2, 3, 7},  0,  {0, 0, 0}, {bS, 0}},
    {"SkipToJump",                              S,   0,  bJ,    {J, 2, 3, 7},  0,  {0, 0, 1}, {bJ, 0}},
    {"MoveAgainChangesNothing",                 M,   0,  bM,    {M, 2, 3, 7},  0,  {0, 0, 0}, {bM, 0}},
    {"SkipAgainChangesNothing",                 S,   0,  bS,    {S, 2, 3, 7},  0,  {0, 0, 0}, {bS, 0}},
    {"FollowUpAgainChangesNothing",             R,   J,  bJ,    {R, 2, 3, 7},  J,  {1, 1, 1}, {bR, bJ}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Clicks, FlowTransitionTest, ::testing::ValuesIn(kTransitions),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FlowControlPanelTest, RepeatOnTheLastPageEndsThePlayAfterIt) {
    // The page after the last one is no page: play ends there, it does not go round again.
    pages_.back().flowMode = kFlowMove;
    OpenPgctWnd(&pages_.back(), kPageCount, kPanelX, kPanelY);
    TestPumpUntilIdle();
    Click(kPgctRepeat);
    EXPECT_EQ(pages_.back().flowMode, kFlowRepeat);
    // The button stores 11 for a table of 10 pages, although a number typed or set in the
    // next-page field is held to 10. A clamp added on this path would make the last page repeat
    // into itself.
    EXPECT_EQ(pages_.back().flowPageNumber, kPageCount + 1);
}

// ---- Press, release and hover --------------------------------------------------------------------

TEST_F(FlowControlPanelTest, PressOnSkipReleasedOnJumpChangesNothing) {
    Open();
    // A copy of the whole record, so a write to any byte is noticed and not just one to the flow
    // words.
    const std::vector<unsigned char> before(reinterpret_cast<unsigned char *>(&Edited()),
                                            reinterpret_cast<unsigned char *>(&Edited()) +
                                                sizeof(PageRecord));
    const POINT skip = Centre(kPgctSkip), jump = Centre(kPgctJump);
    TestMouseMove(skip.x, skip.y);
    TestMouseDown(skip.x, skip.y);
    EXPECT_EQ(PgctButtonLook(kPgctSkip), kPgctPressed);
    EXPECT_EQ(PgctButtonLook(kPgctMove), kPgctNormal) << "the old choice goes normal";
    TestMouseMove(jump.x, jump.y);
    EXPECT_EQ(PgctButtonLook(kPgctSkip), kPgctNormal) << "dragged off";
    EXPECT_EQ(PgctButtonLook(kPgctMove), kPgctPressed);
    // A click counts when press and release fall on the same button. Pressed on Skip and released
    // on Jump, it chooses neither, and Move keeps its pressed look.
    TestMouseUp(jump.x, jump.y);
    TestPumpUntilIdle();
    EXPECT_EQ(std::memcmp(before.data(), &Edited(), sizeof(PageRecord)), 0);
    EXPECT_EQ(PgctButtonLook(kPgctJump), kPgctHover) << "the released button is lit";
    EXPECT_EQ(PgctButtonLook(kPgctMove), kPgctPressed);
    EXPECT_EQ(PgctButtonLook(kPgctSkip), kPgctNormal);
    ExpectEnabled(false, false, false);
}

TEST_F(FlowControlPanelTest, DraggingOffAndBackTogglesThePressLook) {
    Open();
    const POINT skip = Centre(kPgctSkip), off = Centre(kPgctApply);
    TestMouseMove(skip.x, skip.y);
    TestMouseDown(skip.x, skip.y);
    TestMouseMove(off.x, off.y - 40); // between the buttons
    EXPECT_EQ(PgctButtonLook(kPgctSkip), kPgctNormal);
    EXPECT_EQ(PgctButtonLook(kPgctMove), kPgctPressed);
    TestMouseMove(skip.x, skip.y);
    EXPECT_EQ(PgctButtonLook(kPgctSkip), kPgctPressed);
    EXPECT_EQ(PgctButtonLook(kPgctMove), kPgctNormal);
    // The pointer is back on the button where the press began, so this release does choose Skip,
    // in spite of the detour.
    TestMouseUp(skip.x, skip.y);
    TestPumpUntilIdle();
    EXPECT_EQ(Edited().flowMode, kFlowSkip);
    EXPECT_EQ(PgctButtonLook(kPgctSkip), kPgctPressed);
}

TEST_F(FlowControlPanelTest, HoverLightsOnlyButtonsNotChosen) {
    Open();
    const POINT move = Centre(kPgctMove), jump = Centre(kPgctJump), apply = Centre(kPgctApply);
    TestMouseMove(jump.x, jump.y);
    EXPECT_EQ(PgctButtonLook(kPgctJump), kPgctHover);
    // Going straight from one button to another must put out the first one's light as well as
    // leave the chosen button alone.
    TestMouseMove(move.x, move.y);
    EXPECT_EQ(PgctButtonLook(kPgctJump), kPgctNormal);
    EXPECT_EQ(PgctButtonLook(kPgctMove), kPgctPressed) << "the chosen button keeps its look";
    TestMouseMove(apply.x, apply.y);
    EXPECT_EQ(PgctButtonLook(kPgctApply), kPgctHover);
    EXPECT_EQ(PgctButtonLook(kPgctMove), kPgctPressed);
}

// ---- Numbers ------------------------------------------------------------------------------------

struct Typed {
    // Field 0 is the count, 1 the back-to page and 2 the next page; stored is what the record must
    // hold after clamping.
    int field;
    const char *text;
    int stored;
};

TEST_F(FlowControlPanelTest, TypedNumbersAreClampedAndStoredAndShownOnEnter) {
    // Repeat followed by Jump is the state in which all three fields are enabled, so each of them
    // can be typed into.
    SetWords(&Edited(), {kFlowRepeat, 2, 3, 7});
    RepeatFollowUp = kFlowJump;
    Open();
    // The count runs from 1 to 999 and page numbers from 1 to the page count. The twenty-digit
    // number does not fit in 64 bits and must end at 999 rather than wrap round to something
    // small.
    const Typed cases[] = {
        {0, "1200", 999},
        {0, "0", 1},
        {0, "42", 42},
        {0, "-5", 1},
        {0, "99999999999999999999", 999},
        {1, "25", kPageCount},
        {1, "0", 1},
        {1, "6", 6},
        {2, "12", kPageCount},
        {2, "3", 3},
    };
    for (const Typed &c : cases) {
        SCOPED_TRACE(std::string("field ") + std::to_string(c.field) + " typed " + c.text);
        Type(c.field, c.text);
        const FlowWords w = Words();
        const int stored = c.field == 0 ? w.count : c.field == 1 ? w.backTo : w.next;
        EXPECT_EQ(stored, c.stored);
        // The record holds the clamped number while the field still shows what was typed, 999
        // against "1200". Rewriting the text at this point would disturb someone in the middle of
        // a number.
        EXPECT_EQ(Text(PgctField(c.field)), c.text) << "typing leaves the typed text";
        EXPECT_EQ(KeepTypedText, 0) << "the flag is cleared";
        SendMessageA(PgctField(c.field), WM_CHAR, VK_RETURN, 1);
        TestPumpUntilIdle();
        EXPECT_EQ(Text(PgctField(c.field)), std::to_string(c.stored)) << "Enter shows the clamped number";
    }
}

TEST_F(FlowControlPanelTest, LettersAreDroppedAndLeavingTheFieldApplies) {
    SetWords(&Edited(), {kFlowRepeat, 2, 3, 7});
    RepeatFollowUp = kFlowJump;
    Open();
    HWND count = PgctField(0);
    SetFocus(count);
    SendMessageA(count, EM_SETSEL, 0, -1);
    for (const char *c = "1x2"; *c; ++c)
        SendMessageA(count, WM_CHAR, WPARAM(*c), 1);
    EXPECT_EQ(Text(count), "12");
    // The clock has not been moved since the last key, so the stored 12 comes from the loss of
    // focus and not from the timer.
    SetFocus(PgctField(1)); // before the typing timer: leaving applies it
    TestPumpUntilIdle();
    EXPECT_EQ(Edited().flowRepeat, 12);
}

TEST_F(FlowControlPanelTest, SetFlowValueClampsPageNumbersToThePageCount) {
    // The panel opens in Move with its fields disabled. SetFlowValue still stores and shows the
    // number, since the enabled state limits the user's input and not this call.
    Open();
    const struct {
        int field, value, clamped;
    } cases[] = {{0, 1000, 999},        {0, -3, 1}, {1, 11, kPageCount}, {1, 0, 1},
                 {2, 9999, kPageCount}, {2, 10, 10}};
    for (const auto &c : cases) {
        EXPECT_EQ(SetFlowValue(c.field, c.value), c.clamped) << c.field << " " << c.value;
        EXPECT_EQ(Text(PgctField(c.field)), std::to_string(c.clamped));
    }
    // The last case for each field is what remains: count -3 became 1, back-to 0 became 1 and next
    // stayed 10. The mode is untouched.
    ExpectWords(Words(), {kFlowMove, 1, 1, 10});
}

TEST_F(FlowControlPanelTest, UpDownsStepTheNumberWithinItsRange) {
    // The count starts one below its limit and the back-to page on its limit, so the second step
    // up on the count and the first on the page have nowhere to go.
    SetWords(&Edited(), {kFlowRepeat, kPageCount, 998, 7});
    RepeatFollowUp = kFlowJump;
    Open();
    Spin(0, true);
    EXPECT_EQ(Edited().flowRepeat, 999);
    Spin(0, true);
    EXPECT_EQ(Edited().flowRepeat, 999) << "the count's range ends at 999";
    Spin(1, true);
    EXPECT_EQ(Edited().flowJumpPage, kPageCount) << "no page after the last";
    EXPECT_EQ(Text(PgctField(1)), std::to_string(kPageCount));
    Spin(2, false);
    EXPECT_EQ(Edited().flowPageNumber, 6);
}

TEST_F(FlowControlPanelTest, DraggingInAFieldChangesTheNumberByTheMove) {
    SetWords(&Edited(), {kFlowRepeat, 2, 10, 7});
    RepeatFollowUp = kFlowJump;
    Open();
    RECT r{};
    GetWindowRect(PgctField(0), &r);
    const int x = r.left + 10, y = r.top + 10;
    TestMouseDown(x, y);
    TestMouseMove(x + 5, y - 2); // right 5, up 2
    TestMouseUp(x + 5, y - 2);
    // Moves to the right and upwards both add, one for each pixel: 10 + 5 + 2 = 17.
    EXPECT_EQ(Edited().flowRepeat, 17);
}

TEST_F(FlowControlPanelTest, TabMovesThroughTheEnabledFields) {
    SetWords(&Edited(), {kFlowRepeat, 2, 3, 7});
    RepeatFollowUp = kFlowMove; // the next page is not editable
    Open();
    SetFocus(PgctField(0));
    SendMessageA(PgctField(0), WM_CHAR, VK_TAB, 1);
    EXPECT_EQ(GetFocus(), PgctField(1));
    SendMessageA(PgctField(1), WM_CHAR, VK_TAB, 1);
    EXPECT_EQ(GetFocus(), PgctField(0)) << "past the disabled next page, round to the count";
}

// ---- Apply and Cancel ---------------------------------------------------------------------------

TEST_F(FlowControlPanelTest, ApplyKeepsTheEditsInTheCopy) {
    Open();
    // Repeat comes first because it enables the count and back-to fields typed into next. It also
    // writes the next page, 4 + 1 = 5, which Apply must keep along with the typed numbers.
    Click(kPgctRepeat);
    Type(0, "4");
    Type(1, "2");
    Click(kPgctApply);
    ExpectClosed();
    ExpectWords(Words(), {kFlowRepeat, 2, 4, kEditedPage + 1});
    EXPECT_EQ(GetFocus(), editor_);
}

// The ways out that undo: the Cancel button, Esc on the panel and Esc in a field.
enum class CancelBy { Button, EscOnPanel, EscInField };

// Runs the same edits once for each way of cancelling, which must all leave the same bytes and the
// same focus.
class FlowCancelTest : public FlowControlPanelTest, public ::testing::WithParamInterface<CancelBy> {};

TEST_P(FlowCancelTest, RestoresAllOfTheRecordAndGivesTheKeysToTheEditor) {
    // Every byte of the record distinct from its neighbours, the flow words a Jump's.
    auto *bytes = reinterpret_cast<unsigned char *>(&Edited());
    // Steps of 7 give 3, 10, 17 and so on, cut to a byte. As 7 is odd, no value comes back within
    // 256 bytes, so bytes that are shifted or left out of the restore show up.
    for (size_t i = 0; i < sizeof(PageRecord); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    // The pattern also ran over the flow words, which need a valid mode and page numbers before
    // the panel opens. The copy to compare with is taken after this.
    SetWords(&Edited(), {kFlowJump, 2, 3, 7});
    const std::vector<unsigned char> before(bytes, bytes + sizeof(PageRecord));
    Open();
    Click(kPgctRepeat);
    Type(0, "50");
    Type(1, "9");
    Click(kPgctMove);
    Spin(0, true);
    // Makes sure the edits really changed the record; otherwise a Cancel that restored nothing
    // would pass.
    ASSERT_NE(std::memcmp(before.data(), bytes, sizeof(PageRecord)), 0);
    switch (GetParam()) {
    case CancelBy::Button:
        Click(kPgctCancel);
        break;
    case CancelBy::EscOnPanel:
        // The key goes to the focused window, so the focus decides whether the panel or one of its
        // fields has to handle Esc.
        SetFocus(panel_);
        TestKey(VK_ESCAPE);
        break;
    case CancelBy::EscInField:
        SetFocus(PgctField(0));
        SendMessageA(PgctField(0), WM_CHAR, WPARAM('8'), 1); // typed but not yet applied
        TestKey(VK_ESCAPE);
        break;
    }
    // Lets a typing timer still pending from the '8' run out after the panel has closed; it must
    // not write into the restored record.
    TestAdvanceClock(20);
    TestPumpUntilIdle();
    ExpectClosed();
    EXPECT_EQ(std::memcmp(before.data(), bytes, sizeof(PageRecord)), 0) << "all 4016 bytes";
    EXPECT_EQ(GetFocus(), editor_);
}
INSTANTIATE_TEST_SUITE_P(Ways, FlowCancelTest,
                         ::testing::Values(CancelBy::Button, CancelBy::EscOnPanel, CancelBy::EscInField));

TEST_F(FlowControlPanelTest, NothingIsWrittenThroughTheRecordAfterClosing) {
    Open();
    Click(kPgctApply);
    const FlowWords kept = Words();
    // The clamped number still comes back with the panel closed, but the record must not change.
    EXPECT_EQ(SetFlowValue(0, 50), 50);
    CancelFlowControl(); // closed already: nothing to put back
    ApplyFlowControl();
    ExpectWords(Words(), kept);
}

// The editor left effect mode behind the panel's back: its table is gone, and nothing is read
// from it or written into it any more (the sanitizers watch the freed table).
TEST_F(FlowControlPanelTest, ATableDroppedWhileOpenGetsNothingWritten) {
    // Repeat stands for a click that would write a new choice and Cancel for one that would copy
    // the saved record back. Both have to notice that the table is no longer the one the panel was
    // opened on.
    for (int id : {kPgctRepeat, kPgctCancel}) {
        std::vector<PageRecord> *table = new std::vector<PageRecord>(kPageCount);
        EffectModePages = table->data();
        EffectModePageCount = kPageCount;
        (*table)[2].flowMode = kFlowMove;
        OpenPgctWnd(&(*table)[2], 3, kPanelX, kPanelY);
        TestPumpUntilIdle();
        Click(kPgctSkip);
        // The table is freed while the panel still has one of its records open and a changed mode
        // in it.
        delete table;
        EffectModePages = pages_.data(); // a new table in its place
        Type(0, "5");
        Click(id);
        Click(kPgctApply);
        // Whichever of the clicks closed it, the panel must be shut by the end of the round so
        // that the next one opens afresh.
        EXPECT_FALSE(PgctIsOpen());
        // The replacement table must still hold a new page's flow throughout: an edit meant for
        // the old record must not land at the same place in the new table.
        for (const PageRecord &page : pages_)
            ExpectWords({page.flowMode, page.flowJumpPage, page.flowRepeat, page.flowPageNumber},
                        {kFlowMove, 1, 1, 1});
    }
}

TEST_F(FlowControlPanelTest, ASecondOpeningKeepsTheFirstRecordsEdits) {
    Open();
    Click(kPgctSkip);
    // Opened again with neither Apply nor Cancel in between. The saved copy now has to be that of
    // page 1.
    OpenPgctWnd(&pages_[0], 1, kPanelX, kPanelY);
    TestPumpUntilIdle();
    EXPECT_EQ(Edited().flowMode, kFlowSkip);
    Click(kPgctJump);
    Click(kPgctCancel);
    // Cancel undoes the Jump on page 1 alone. Page 4 keeps Skip, because the second opening let
    // its edits stand.
    EXPECT_EQ(pages_[0].flowMode, kFlowMove);
    EXPECT_EQ(Edited().flowMode, kFlowSkip);
}

// ---- Keys and tooltips ----------------------------------------------------------------------------

TEST_F(FlowControlPanelTest, OtherKeysGoToTheCanvasFromThePanelAndItsFields) {
    HWND canvas =
        CreateWindowExA(0, "PgctTestMain", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main_, 0, 0, nullptr);
    const HWND savedCanvas = EditCanvasWindow;
    // The panel finds the canvas through this global, so it is pointed at a plain child window and
    // set back at the end.
    EditCanvasWindow = canvas;
    Open();
    for (HWND target : {panel_, PgctField(0)}) {
        TestRecordMessages(true);
        SendMessageA(target, WM_KEYDOWN, 'A', 0);
        SendMessageA(target, WM_KEYUP, 'A', 0);
        const std::vector<RecordedMsg> got = TestTakeRecordedMessages(canvas);
        TestRecordMessages(false);
        int keys = 0;
        // Other messages may reach the canvas too, so just the key-down and key-up for 'A' are
        // counted, one of each.
        for (const RecordedMsg &m : got)
            keys += (m.msg == WM_KEYDOWN || m.msg == WM_KEYUP) && m.wp == 'A';
        EXPECT_EQ(keys, 2);
    }
    EXPECT_TRUE(PgctIsOpen());
    EditCanvasWindow = savedCanvas;
}

// One tool a button over its rectangle, with the section's texts in button order.
TEST_F(FlowControlPanelTest, EveryButtonHasItsTooltip) {
    HWND tooltip = PgctTooltip();
    ASSERT_NE(tooltip, HWND(0));
    EXPECT_EQ(SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0), kPgctButtonCount);
    for (int id = 1; id <= kPgctButtonCount; ++id) {
        TOOLINFOA info{};
        info.cbSize = sizeof info;
        info.hwnd = panel_;
        // Tools are numbered like the buttons, from 1, while the text slots start at 0: button 1
        // takes slot 0.
        info.uId = UINT_PTR(id);
        ASSERT_TRUE(SendMessageA(tooltip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info))) << id;
        const ButtonEntry *row = PgctButtonRow(id);
        EXPECT_EQ(info.rect.left, row->x);
        EXPECT_EQ(info.rect.top, row->y);
        EXPECT_EQ(info.lpszText, TooltipSlotText(kTooltipPgct, id - 1)) << id;
    }
}

} // namespace
