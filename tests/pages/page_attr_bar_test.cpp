// The page attributes bar: typed, spun and dragged numbers reach the working page's words
// clamped, the fields show them, the page is marked modified only on a change; the
// line-spacing buttons and the enabling of the defined-spacing field.
#include <gtest/gtest.h>

#include <string>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tests/platform/headless_fixture.h"

namespace {

// The bar in a borderless frame at the screen's origin, so bar point (x, y) is screen
// point (146 + x, 73 + y). A 640 x 480 page.
class PageAttrBar : public HeadlessTest {
  protected:
    // The page size is set before the page record is initialised, and the bar is painted before
    // the modified flag is cleared, so each test starts from a painted 640 by 480 page with no
    // change recorded.
    void SetUp() override {
        HeadlessTest::SetUp();
        savedPageSize = PageSize;
        PageSize = {640, 480};
        InitPageRecord(&CurrentPage);
        frame = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 300, 0, 0, 0, nullptr);
        RegisterPageAttrWnd(0);
        bar = CreatePageAttrWnd(0, frame);
        ASSERT_NE(bar, HWND(0));
        ShowWindow(bar, SW_SHOW);
        UpdateWindow(bar);
        TestPumpUntilIdle();
        PageModified = 0;
    }
    void TearDown() override {
        // The bar lives inside the frame and goes with it; the shared page size is put back
        // afterwards.
        DestroyWindow(frame);
        PageModified = 0;
        PageSize = savedPageSize;
        HeadlessTest::TearDown();
    }
    static std::string Text(HWND w) {
        char text[64] = {};
        GetWindowTextA(w, text, sizeof text);
        return text;
    }
    // Selects the field's text and types it through WM_CHAR, then lets the typing timer fire.
    void Type(int field, const char *text) {
        HWND f = PageAttrField(field);
        SetFocus(f);
        SendMessageA(f, EM_SETSEL, 0, -1);
        for (const char *c = text; *c; ++c)
            SendMessageA(f, WM_CHAR, WPARAM(static_cast<unsigned char>(*c)), 1);
        TestAdvanceClock(20);
        TestPumpUntilIdle();
    }
    // Enter makes the field show the stored number in place of the typed one.
    void Enter(int field) {
        SendMessageA(PageAttrField(field), WM_CHAR, VK_RETURN, 1);
        TestPumpUntilIdle();
    }
    // A click on the up (or down) arrow of a field's up-down.
    void Spin(int field, bool up) {
        RECT r;
        GetWindowRect(PageAttrUpDown(field), &r);
        TestClick((r.left + r.right) / 2, up ? r.top + 2 : r.bottom - 3);
        TestPumpUntilIdle();
    }
    // A paint reads the working page again and refreshes the field texts, the up-down ranges, the
    // selected button and the enabling of the defined-spacing field. Tests that write to the page
    // directly need this before they use the bar.
    void PaintAgain() {
        InvalidateRect(bar, nullptr, TRUE);
        UpdateWindow(bar);
        TestPumpUntilIdle();
    }
    void ClickButton(int id) {
        // The spacing buttons have ids 7 to 9 and stand 130 pixels apart. For id 8 the point is
        // 131 + 130 + 50 = 311 and 53 in the bar, so 457,126 on the screen.
        const int x = 131 + 130 * (id - 7) + 50, y = 40 + 13;
        TestClick(146 + x, 73 + y);
        TestPumpUntilIdle();
    }
    // Reads the page word behind a field, by the field's number. The line spacing comes back raw,
    // so it can also be one of the two button values, 32767 or 32769.
    int Word(int field) {
        switch (field) {
        case 0:
            return CurrentPage.alignLine1;
        case 1:
            return CurrentPage.alignLine2;
        case 2:
            return CurrentPage.alignLine3;
        case 3:
            return CurrentPage.gridX;
        case 4:
            return CurrentPage.gridY;
        default:
            return CurrentPage.lineSpacing;
        }
    }
    HWND frame = 0, bar = 0;
    SIZE savedPageSize = {};
};

TEST_F(PageAttrBar, PaintShowsThePageValuesAndTheDefaults) {
    EXPECT_EQ(Text(PageAttrField(0)), "50");
    EXPECT_EQ(Text(PageAttrField(1)), "320");
    EXPECT_EQ(Text(PageAttrField(2)), "590");
    EXPECT_EQ(Text(PageAttrField(3)), "50");
    EXPECT_EQ(Text(PageAttrField(4)), "50");
    // The line spacing holds a button's value here, not a distance, so the field shows 0 and is
    // disabled.
    EXPECT_EQ(Text(PageAttrField(5)), "0");
    EXPECT_EQ(PageAttrSelectedButton(), 7);
    EXPECT_FALSE(IsWindowEnabled(PageAttrField(5)));
    EXPECT_FALSE(PageModified);
}

TEST_F(PageAttrBar, TypedNumbersAreClampedStoredAndShownOnEnter) {
    // A spacing of 0 counts as a defined one, and painting it enables field 5 for the last two
    // cases.
    CurrentPage.lineSpacing = 0;
    PaintAgain();
    struct Case {
        int field;
        const char *typed;
        int stored;
        const char *shown;
    } cases[] = {
        {0, "700", 639, "639"}, {1, "123", 123, "123"}, {2, "0", 0, "0"},    {3, "5", 10, "10"},
        {4, "250", 100, "100"}, {3, "77", 77, "77"},    {5, "12", 12, "12"}, {5, "999", 480, "480"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " <- " + c.typed);
        // Every case stores a number different from the one before it, so each must set the flag
        // again.
        PageModified = 0;
        Type(c.field, c.typed);
        EXPECT_EQ(Word(c.field), c.stored);
        EXPECT_TRUE(PageModified);
        // While typing the field keeps what was typed.
        EXPECT_EQ(Text(PageAttrField(c.field)), c.typed);
        Enter(c.field);
        EXPECT_EQ(Text(PageAttrField(c.field)), c.shown);
    }
}

// The letter is dropped before it can replace the selected "50". The backspace does delete the
// selection, and the empty text then counts as 10, the lowest grid value, which Enter shows.
TEST_F(PageAttrBar, LettersAreDroppedAndAnEmptyFieldReadsAsTheLowestValue) {
    Type(3, "a");
    EXPECT_EQ(Text(PageAttrField(3)), "50");
    EXPECT_EQ(CurrentPage.gridX, 50);
    EXPECT_FALSE(PageModified);
    Type(3, "\b");
    EXPECT_EQ(Text(PageAttrField(3)), "");
    EXPECT_EQ(CurrentPage.gridX, 10);
    Enter(3);
    EXPECT_EQ(Text(PageAttrField(3)), "10");
}

TEST_F(PageAttrBar, AnUnchangedValueLeavesThePageUnmodified) {
    Type(0, "50");
    Enter(0);
    EXPECT_FALSE(PageModified);
    EXPECT_EQ(SetPageAttrValue(4, 50), 50);
    EXPECT_FALSE(PageModified);
    // The comparison is made with the clamped number: 3 becomes 10, which differs from 50, so the
    // page is marked. At 10 already, the same call would have nothing to change.
    EXPECT_EQ(SetPageAttrValue(4, 3), 10);
    EXPECT_TRUE(PageModified);
    EXPECT_EQ(Text(PageAttrField(4)), "10");
}

TEST_F(PageAttrBar, SpinningStepsOnceAndStopsAtTheRange) {
    struct Case {
        int field;
        int start;
        bool up;
        int stored;
        bool modified;
    } cases[] = {
        {0, 50, true, 51, true},   {0, 0, false, 0, false},    {2, 639, true, 639, false},
        {3, 10, false, 10, false}, {4, 99, true, 100, true},   {4, 100, true, 100, false},
        {5, 479, true, 480, true}, {5, 480, true, 480, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " from " + std::to_string(c.start));
        // Field 5 and its up-down react just while the page has a defined spacing, so it is set
        // first.
        if (c.field == 5) {
            CurrentPage.lineSpacing = 0;
            PaintAgain();
        }
        SetPageAttrValue(c.field, c.start);
        // Putting in the start value can mark the page itself, so the flag is cleared between that
        // and the click.
        PageModified = 0;
        Spin(c.field, c.up);
        EXPECT_EQ(Word(c.field), c.stored);
        EXPECT_EQ(Text(PageAttrField(c.field)), std::to_string(c.stored));
        EXPECT_EQ(bool(PageModified), c.modified);
    }
}

// The defined spacing stops at the page height, and so does its up-down: spinning never
// shows a number the page cannot keep.
TEST_F(PageAttrBar, UpDownRangesFollowThePageSize) {
    struct Case {
        int width, height;
        int ranges[6][2];
    } cases[] = {
        {640, 480, {{0, 639}, {0, 639}, {0, 639}, {10, 100}, {10, 100}, {0, 480}}},
        {800, 600, {{0, 799}, {0, 799}, {0, 799}, {10, 100}, {10, 100}, {0, 600}}},
    };
    for (const Case &c : cases) {
        // The up-downs take their ranges from the page size when the bar is painted. Alignment
        // lines end one short of the width, 639 of 640, while the spacing may equal the full
        // height, 480.
        PageSize = {c.width, c.height};
        PaintAgain();
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(std::to_string(c.width) + " field " + std::to_string(i));
            // Neither value is a possible limit here, so a message that went unanswered would fail
            // the checks.
            int lo = -1, hi = -1;
            SendMessageA(PageAttrUpDown(i), UDM_GETRANGE32, WPARAM(&lo), LPARAM(&hi));
            EXPECT_EQ(lo, c.ranges[i][0]);
            EXPECT_EQ(hi, c.ranges[i][1]);
        }
    }
}

TEST_F(PageAttrBar, DraggingInAFieldAddsRightAndUpMovement) {
    // Field 3 (grid x) holds 50; its middle is at bar (476, 19).
    const int x = 146 + 476, y = 73 + 19;
    TestMouseDown(x, y);
    TestMouseMove(x + 30, y);
    TestPumpUntilIdle();
    // The field follows the pointer during the drag, before the release: 50 + 30 = 80, and 5
    // pixels up then make 85.
    EXPECT_EQ(CurrentPage.gridX, 80);
    EXPECT_EQ(Text(PageAttrField(3)), "80");
    TestMouseMove(x + 30, y - 5); // up increases
    TestPumpUntilIdle();
    EXPECT_EQ(CurrentPage.gridX, 85);
    // 50 + 100 + 5 would be 155, which the grid's upper limit cuts to 100.
    TestMouseMove(x + 100, y - 5); // clamped at 100
    TestPumpUntilIdle();
    EXPECT_EQ(CurrentPage.gridX, 100);
    TestMouseUp(x + 100, y - 5);
    // The button is up by now, so moving back must no longer change the value.
    TestMouseMove(x, y + 40);
    TestPumpUntilIdle();
    EXPECT_EQ(CurrentPage.gridX, 100);
    EXPECT_TRUE(PageModified);
}

TEST_F(PageAttrBar, TabMovesToTheNextFieldAndWrapsAfterTheLast) {
    // Field 5 has to be enabled, as a disabled window can't take the focus that Tab gives it.
    CurrentPage.lineSpacing = 0;
    PaintAgain();
    SetFocus(PageAttrField(4));
    SendMessageA(PageAttrField(4), WM_CHAR, VK_TAB, 1);
    EXPECT_EQ(GetFocus(), PageAttrField(5));
    SendMessageA(PageAttrField(5), WM_CHAR, VK_TAB, 1);
    EXPECT_EQ(GetFocus(), PageAttrField(0));
}

// Buttons 7 and 8 store the fixed words 32769 and 32767, and button 9 stores 0, which opens the
// defined field for typing. Pressing 8 twice marks the page the first time and not the second,
// because the stored word is the same.
TEST_F(PageAttrBar, LineSpacingButtonsStoreTheirValueAndEnableTheDefinedField) {
    struct Step {
        int button;
        int stored;
        bool fieldEnabled;
        bool modified;
    } steps[] = {
        {8, 32767, false, true}, {8, 32767, false, false}, {9, 0, true, true},
        {7, 32769, false, true}, {9, 0, true, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.button);
        PageModified = 0;
        ClickButton(s.button);
        EXPECT_EQ(CurrentPage.lineSpacing, s.stored);
        EXPECT_EQ(PageAttrSelectedButton(), s.button);
        EXPECT_EQ(bool(IsWindowEnabled(PageAttrField(5))), s.fieldEnabled);
        EXPECT_EQ(bool(IsWindowEnabled(PageAttrUpDown(5))), s.fieldEnabled);
        EXPECT_EQ(bool(PageModified), s.modified);
    }
    EXPECT_EQ(Text(PageAttrField(5)), "0");
    // The choice survives a fresh paint from the page.
    PaintAgain();
    EXPECT_EQ(PageAttrSelectedButton(), 9);
}

TEST_F(PageAttrBar, AReleaseOffThePressedButtonSelectsNothing) {
    // The middle part of button 8, whose left edge is at 131 + 130 = 261. Letting go 100 pixels
    // lower is off the button, so the page keeps its initial 32769 and button 7 stays selected.
    const int x = 146 + 261 + 50, y = 73 + 53;
    TestMouseDown(x, y);
    TestMouseMove(x, y + 100);
    TestMouseUp(x, y + 100);
    TestPumpUntilIdle();
    EXPECT_EQ(CurrentPage.lineSpacing, 32769);
    EXPECT_EQ(PageAttrSelectedButton(), 7);
    EXPECT_FALSE(PageModified);
}

TEST_F(PageAttrBar, APageWithADefinedSpacingShowsItsValue) {
    struct Case {
        int spacing;
        int button;
        const char *field5;
        bool enabled;
    } cases[] = {{25, 9, "25", true}, {32767, 8, "0", false}, {32769, 7, "0", false}, {0, 9, "0", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spacing);
        // Written straight into the page, past the bar, so the paint has to work out the button
        // and the field from the word alone: 25 and 0 select button 9, and the two fixed words
        // show as 0 in a disabled field.
        CurrentPage.lineSpacing = uint16_t(c.spacing);
        PaintAgain();
        EXPECT_EQ(PageAttrSelectedButton(), c.button);
        EXPECT_EQ(Text(PageAttrField(5)), c.field5);
        EXPECT_EQ(bool(IsWindowEnabled(PageAttrField(5))), c.enabled);
    }
    // Painting sets texts and enables fields, and none of that may be taken for an edit by the
    // user.
    EXPECT_FALSE(PageModified);
}

} // namespace
