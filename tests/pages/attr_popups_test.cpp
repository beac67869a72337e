// The effect attribute popups: choice buttons write their words through the references,
// typed, dragged and scrolled numbers are clamped, MINUS is the pattern 65535, the disabled
// popup ignores its buttons, Esc goes to the owner, a close unregisters the class, and null
// references are never written through.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/effect_popups.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tests/core/program_run_fixture.h"
#include "tests/platform/headless_fixture.h"

namespace {

// The owner is a plain window at the screen's origin; the popups open at its client points.
class AttrPopups : public HeadlessTest {
  protected:
    // The references are set before a popup is shown, because its fields take their first values
    // through them. Both popups point at the same three words, so a test using both must keep in
    // mind that the softness and the start value are one word.
    void SetUp() override {
        HeadlessTest::SetUp();
        owner = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, 0, 0, 0, nullptr);
        ASSERT_NE(owner, HWND(0));
        words[0] = 1; // channel / colour key
        words[1] = 5; // softness / start
        words[2] = 1; // direction / end
        AttrPopupTargets = {&words[0], &words[1], &words[2]};
        ObjAttrPopupTargets = {&words[0], &words[1], &words[2]};
    }
    void TearDown() override {
        // The popups are closed while the owner and the references still exist. IsWindow skips
        // those a test has closed already. The references are then cleared, because they point
        // into this fixture object.
        for (HWND w : {attr, objAttr})
            if (w && IsWindow(w))
                SendMessageA(w, WM_CLOSE, 0, 0);
        AttrPopupTargets = {};
        ObjAttrPopupTargets = {};
        DestroyWindow(owner);
        HeadlessTest::TearDown();
    }
    // Keeps the handle in the fixture, where the click helpers and TearDown find it. A second call
    // overwrites it with the new popup's handle.
    HWND ShowAttr() {
        attr = ShowAttrPopup(owner, 0, 2, 250);
        TestPumpUntilIdle();
        return attr;
    }
    HWND ShowObjAttr() {
        objAttr = ShowObjAttrPopup(owner, 0, 2, 211);
        TestPumpUntilIdle();
        return objAttr;
    }
    // A real click at a client point of the popup.
    static void Click(HWND popup, int x, int y) {
        // The pointer is moved to the place before the click, as a real mouse would be, so the
        // button sees the pointer arrive first.
        POINT p = {x, y};
        ClientToScreen(popup, &p);
        TestMouseMove(p.x, p.y);
        TestClick(p.x, p.y);
        TestPumpUntilIdle();
    }
    // "AttrWnd" buttons: 1-4 the channels, 5 PLUS, 6 MINUS.
    void ClickAttr(int id) {
        // Buttons 1 to 4 stand 43 apart in the lower row, and 5 and 6 are in the row above. Button
        // 3, for example, starts at 106 + 86 = 192, so the click goes to 207, 91.
        const int x = id <= 4 ? 106 + 43 * (id - 1) : (id == 5 ? 106 : 149);
        Click(attr, x + 15, (id <= 4 ? 76 : 36) + 15);
    }
    void ClickObjAttr(int id) { Click(objAttr, (id == 1 ? 100 : 189) + 40, 40 + 15); }
    static std::string Text(HWND w) {
        char text[32] = {};
        GetWindowTextA(w, text, sizeof text);
        return text;
    }
    // Types into the field (its text selected first), without Enter.
    static void Type(HWND field, const char *text) {
        SetFocus(field);
        SendMessageA(field, EM_SETSEL, 0, -1);
        // The cast to unsigned char keeps a character above 127 from turning into a huge WPARAM
        // through sign extension.
        for (const char *c = text; *c; ++c)
            SendMessageA(field, WM_CHAR, WPARAM(static_cast<unsigned char>(*c)), 1);
    }
    static void Enter(HWND field) {
        SendMessageA(field, WM_CHAR, VK_RETURN, 1);
        TestPumpUntilIdle();
    }
    static void Scroll(HWND popup, HWND bar, WORD code, int thumb = 0) {
        // The thumb travels in the high 16 bits of the message, so 65535 passed here arrives as
        // the pattern of -1.
        SendMessageA(popup, WM_HSCROLL, MAKEWPARAM(code, WORD(thumb)), LPARAM(bar));
        TestPumpUntilIdle();
    }

    HWND owner = 0;
    HWND attr = 0;
    HWND objAttr = 0;
    // Sixteen-bit words, so a direction of -1 is held as 65535 and the checks compare with that
    // number.
    uint16_t words[3] = {};
};

TEST_F(AttrPopups, ShowsAtTheOwnersPointWithTheSizeOfEachPopup) {
    ASSERT_NE(ShowAttr(), HWND(0));
    ASSERT_NE(ShowObjAttr(), HWND(0));
    RECT r;
    GetWindowRect(attr, &r);
    // The owner's client area starts at the screen's origin, so the point 2, 250 given to the show
    // call is also the screen position.
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 250);
    EXPECT_EQ(r.right - r.left, 282);
    EXPECT_EQ(r.bottom - r.top, 150);
    GetWindowRect(objAttr, &r);
    EXPECT_EQ(r.top, 211);
    EXPECT_EQ(r.bottom - r.top, 188);
    EXPECT_EQ(GetParent(attr), owner);
    EXPECT_TRUE(IsWindowVisible(attr));
    // The fields show the referenced values.
    EXPECT_EQ(Text(GetDlgItem(attr, 7)), "5");
    // Child 8 is the scroll bar that goes with field 7; both start from words[1], which is 5.
    EXPECT_EQ(GetScrollPos(GetDlgItem(attr, 8), SB_CTL), 5);
    EXPECT_EQ(Text(GetDlgItem(objAttr, 4)), "1");
}

TEST_F(AttrPopups, ChoiceButtonsStoreTheirWordsUnlessTheyShowTheCurrentChoice) {
    struct Case {
        int id;
        uint16_t channel, direction;
        uint16_t wantChannel, wantDirection;
    };
    // Each row gives the button, the channel and direction before the click, and the two expected
    // after it. Channel buttons leave the direction alone, and PLUS and MINUS leave the channel
    // alone.
    const Case cases[] = {
        {2, 1, 1, 2, 1},         {3, 1, 1, 3, 1},     {4, 2, 1, 4, 1},     {1, 4, 1, 1, 1},
        {1, 1, 1, 1, 1},         {6, 3, 1, 3, 65535}, {5, 3, 65535, 3, 1}, {5, 2, 1, 2, 1},
        {6, 2, 65535, 2, 65535}, {5, 2, 7, 2, 1}, // an unknown direction: both buttons act
    };
    ASSERT_NE(ShowAttr(), HWND(0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // The words are changed behind the open popup's back, so the click handler has to read the
        // current choice through the references and not from a copy made at show time.
        words[0] = c.channel;
        words[2] = c.direction;
        // 9 is a value that no button stores, so the check after the click shows that the softness
        // was not touched.
        words[1] = 9;
        ClickAttr(c.id);
        EXPECT_EQ(words[0], c.wantChannel);
        EXPECT_EQ(words[2], c.wantDirection);
        EXPECT_EQ(words[1], 9);
    }
}

TEST_F(AttrPopups, ObjectColourKeyButtonsStoreOneOrTwo) {
    ASSERT_NE(ShowObjAttr(), HWND(0));
    const struct {
        int id;
        // In the last row the word is 0, which is neither choice, and button 2 still stores 2.
        uint16_t start, want;
    } cases[] = {{2, 1, 2}, {1, 2, 1}, {1, 1, 1}, {2, 2, 2}, {2, 0, 2}};
    for (const auto &c : cases) {
        words[0] = c.start;
        ClickObjAttr(c.id);
        EXPECT_EQ(words[0], c.want) << c.id;
    }
    EXPECT_EQ(words[1], 5);
    EXPECT_EQ(words[2], 1);
}

TEST_F(AttrPopups, MinusIsStoredAsTheSixteenBitPatternAndPressingItAgainDoesNothing) {
    ASSERT_NE(ShowAttr(), HWND(0));
    ClickAttr(6);
    EXPECT_EQ(words[2], 65535);
    // The same sixteen bits read as a signed number give -1.
    EXPECT_EQ(static_cast<int16_t>(words[2]), -1);
    // The current choice: a press and release leave it as it is.
    words[2] = 65535;
    ClickAttr(6);
    EXPECT_EQ(words[2], 65535);
    ClickAttr(5);
    EXPECT_EQ(words[2], 1);
}

TEST_F(AttrPopups, ReleasingOffThePressedButtonStoresNothing) {
    ASSERT_NE(ShowAttr(), HWND(0));
    // The press lands on channel button 2 and the release at 5, 5, off the buttons. A completed
    // click would have stored 2, so the word must still be 1.
    POINT down = {106 + 43 + 15, 91}, up = {5, 5};
    ClientToScreen(attr, &down);
    ClientToScreen(attr, &up);
    TestMouseMove(down.x, down.y);
    TestMouseDown(down.x, down.y);
    TestMouseMove(up.x, up.y);
    TestMouseUp(up.x, up.y);
    TestPumpUntilIdle();
    EXPECT_EQ(words[0], 1);
}

TEST_F(AttrPopups, TypedNumbersAreClampedOnEnterAndOnFocusLoss) {
    ASSERT_NE(ShowAttr(), HWND(0));
    ASSERT_NE(ShowObjAttr(), HWND(0));
    HWND softness = GetDlgItem(attr, 7);
    HWND start = GetDlgItem(objAttr, 3);
    HWND end = GetDlgItem(objAttr, 4);
    struct Case {
        HWND field;
        const char *typed;
        uint16_t *word;
        int want;
        const char *shown;
    };
    // Softness is held to 1 to 32, start and end to 0 to 255. The letter in "1x2" is dropped,
    // which leaves 12, and a number too long for 32 bits still ends at the upper bound of 255.
    const Case cases[] = {
        {softness, "40", &words[1], 32, "32"},
        {softness, "0", &words[1], 1, "1"},
        {softness, "-7", &words[1], 1, "1"},
        {softness, "17", &words[1], 17, "17"},
        {softness, "1x2", &words[1], 12, "12"},
        {start, "300", &words[1], 255, "255"},
        {start, "-3", &words[1], 0, "0"},
        {end, "128", &words[2], 128, "128"},
        {end, "999999999999", &words[2], 255, "255"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Type(c.field, c.typed);
        Enter(c.field);
        EXPECT_EQ(*c.word, c.want);
        EXPECT_EQ(Text(c.field), c.shown);
    }
    // Typing alone stores nothing, also while the pointer moves over the popup; the focus
    // leaving applies it.
    Type(end, "44");
    // Moving over a popup normally gives it the focus, as a later test shows. While a field is
    // being typed in it must not, since the focus loss would apply the unfinished number.
    POINT over = {20, 20};
    ClientToScreen(objAttr, &over);
    TestMouseMove(over.x, over.y);
    TestPumpUntilIdle();
    EXPECT_EQ(GetFocus(), end);
    // 255 is what the last row of the table stored, so the typed 44 has not been applied yet.
    EXPECT_EQ(words[2], 255);
    SetFocus(objAttr);
    TestPumpUntilIdle();
    EXPECT_EQ(words[2], 44);
}

TEST_F(AttrPopups, TabMovesBetweenTheObjectFieldsAndStaysInTheSoftnessField) {
    ASSERT_NE(ShowAttr(), HWND(0));
    ASSERT_NE(ShowObjAttr(), HWND(0));
    HWND start = GetDlgItem(objAttr, 3), end = GetDlgItem(objAttr, 4);
    SetFocus(start);
    // Tab goes from start to end and from end back to start. The softness popup has a single
    // number field, so there Tab has nowhere else to go.
    SendMessageA(start, WM_CHAR, VK_TAB, 1);
    EXPECT_EQ(GetFocus(), end);
    SendMessageA(end, WM_CHAR, VK_TAB, 1);
    EXPECT_EQ(GetFocus(), start);
    HWND softness = GetDlgItem(attr, 7);
    SetFocus(softness);
    SendMessageA(softness, WM_CHAR, VK_TAB, 1);
    EXPECT_EQ(GetFocus(), softness);
}

TEST_F(AttrPopups, ThePointerGivesThePopupTheFocusUnlessCanvasInputIsHeld) {
    ASSERT_NE(ShowAttr(), HWND(0));
    POINT over = {20, 20};
    ClientToScreen(attr, &over);
    for (int hold : {1, 0}) {
        SCOPED_TRACE(hold);
        CanvasInputHold = hold;
        SetFocus(owner);
        // Adding the hold value shifts the pointer by one pixel between the rounds, so the second
        // round is again a real movement and not a repeat of the same position.
        TestMouseMove(over.x, over.y + hold);
        TestPumpUntilIdle();
        EXPECT_EQ(GetFocus() == attr, hold == 0);
    }
    // The hold is a global that other tests share, so it must end at 0.
    CanvasInputHold = 0;
}

TEST_F(AttrPopups, ScrolledValuesStepAndClamp) {
    ASSERT_NE(ShowAttr(), HWND(0));
    ASSERT_NE(ShowObjAttr(), HWND(0));
    HWND softnessBar = GetDlgItem(attr, 8);
    HWND startBar = GetDlgItem(objAttr, 5);
    HWND endBar = GetDlgItem(objAttr, 6);
    struct Case {
        HWND popup, bar;
        uint16_t *word;
        uint16_t from;
        WORD code;
        int thumb;
        int want;
    };
    // An arrow steps by 1. A page steps by 4 for softness, so 5 becomes 9 and 3 stops at 1 instead
    // of -1; for the object fields it steps by 10, so 250 stops at 255.
    const Case cases[] = {
        {attr, softnessBar, &words[1], 5, SB_LINERIGHT, 0, 6},
        {attr, softnessBar, &words[1], 5, SB_LINELEFT, 0, 4},
        {attr, softnessBar, &words[1], 5, SB_PAGERIGHT, 0, 9},
        {attr, softnessBar, &words[1], 3, SB_PAGELEFT, 0, 1},
        {attr, softnessBar, &words[1], 32, SB_LINERIGHT, 0, 32},
        {attr, softnessBar, &words[1], 5, SB_THUMBTRACK, 20, 20},
        {attr, softnessBar, &words[1], 5, SB_THUMBPOSITION, 65535, 1}, // a negative thumb
        {objAttr, startBar, &words[1], 100, SB_PAGERIGHT, 0, 110},
        {objAttr, startBar, &words[1], 250, SB_PAGERIGHT, 0, 255},
        {objAttr, endBar, &words[2], 5, SB_PAGELEFT, 0, 0},
        {objAttr, endBar, &words[2], 0, SB_LINELEFT, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " code " << c.code);
        *c.word = c.from;
        // The word was set directly, so the bar is moved to the same value by hand before the
        // scroll message is sent.
        SetScrollPos(c.bar, SB_CTL, c.from, FALSE);
        Scroll(c.popup, c.bar, c.code, c.thumb);
        EXPECT_EQ(*c.word, c.want);
        EXPECT_EQ(GetScrollPos(c.bar, SB_CTL), c.want);
        // The text field that belongs to the bar: 7 for softness, 3 for start and 4 for end. Word,
        // bar and text must agree after each scroll.
        const int field = c.popup == attr ? 7 : (c.bar == startBar ? 3 : 4);
        EXPECT_EQ(Text(GetDlgItem(c.popup, field)), std::to_string(c.want));
    }
}

TEST_F(AttrPopups, DraggingInAFieldAddsRightAndUpMovement) {
    ASSERT_NE(ShowObjAttr(), HWND(0));
    // The word and the text are set to the same number, so the drag starts from 100 by either of
    // them.
    words[1] = 100;
    HWND start = GetDlgItem(objAttr, 3);
    SetWindowTextA(start, "100");
    SendMessageA(start, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    // The pointer goes 20 to the right and 5 up, as y falls from 10 to 5, so 100 + 20 + 5 gives
    // 125.
    SendMessageA(start, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 5));
    EXPECT_EQ(words[1], 125);
    EXPECT_EQ(Text(start), "125");
    SendMessageA(start, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 5)); // clamped
    EXPECT_EQ(words[1], 255);
    SendMessageA(start, WM_LBUTTONUP, 0, MAKELPARAM(300, 5));
    // The button is up, so this is no longer a drag. Counted as one, the move to the left and down
    // would lower the value.
    SendMessageA(start, WM_MOUSEMOVE, 0, MAKELPARAM(0, 200));
    EXPECT_EQ(words[1], 255);
}

TEST_F(AttrPopups, DisabledPopupIgnoresItsButtonsAndGreysItsFieldAndBar) {
    ASSERT_NE(ShowAttr(), HWND(0));
    AttrPopupSetEnabled(0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(attr, 7)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(attr, 8)));
    // Buttons 1 and 5 stand for the current values 1 and 1 and would change nothing in any case;
    // 2, 3, 4 and 6 are the ones that would show a click getting through.
    for (int id = 1; id <= 6; ++id) {
        ClickAttr(id);
        EXPECT_EQ(words[0], 1) << id;
        EXPECT_EQ(words[2], 1) << id;
    }
    AttrPopupSetEnabled(1);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(attr, 7)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(attr, 8)));
    ClickAttr(3);
    EXPECT_EQ(words[0], 3);
    // A new show starts enabled.
    AttrPopupSetEnabled(0);
    // Closed while disabled, so the enabled state of the next popup must come from the show
    // itself.
    SendMessageA(attr, WM_CLOSE, 0, 0);
    ASSERT_NE(ShowAttr(), HWND(0));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(attr, 7)));
    ClickAttr(4);
    EXPECT_EQ(words[0], 4);
}

TEST_F(AttrPopups, EscAsksTheOwnerByTheParentWindow) {
    // The panel table is global, so its two entries are saved and put back at the end of the test.
    HWND savedSpeed = PanelWindows[kPanelEspdWnd];
    HWND savedObjAnim = PanelWindows[kPanelObjAnimWnd];
    HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    PanelWindows[kPanelEspdWnd] = owner;
    PanelWindows[kPanelObjAnimWnd] = other;
    // The owner is recognised by comparing its handle with the panel table, which is why the same
    // window gives different answers as the entries change.
    EXPECT_EQ(AttrPopupOwnerOf(owner), kAttrOwnerSpeedPopup);
    EXPECT_EQ(AttrPopupOwnerOf(other), kAttrOwnerObjAnimPopup);
    EXPECT_EQ(AttrPopupOwnerOf(0), kAttrOwnerNone);
    PanelWindows[kPanelEspdWnd] = 0;
    PanelWindows[kPanelObjAnimWnd] = 0;
    // With both entries empty the window matches no panel. An empty entry must not count as an
    // owner either.
    EXPECT_EQ(AttrPopupOwnerOf(owner), kAttrOwnerNone);

    // Under the object animation popup (not built: its close is quiet) and under a window that
    // is no owner, Esc closes nothing by itself and writes nothing.
    PanelWindows[kPanelObjAnimWnd] = owner;
    // On the first pass the owner is entered as the object animation popup; the entry is cleared
    // at the end of that pass, so on the second it is no known owner.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_NE(ShowAttr(), HWND(0));
        // Esc is sent to the popup and then to its field, because either of them can have the
        // focus when the key is pressed.
        SendMessageA(attr, WM_KEYDOWN, VK_ESCAPE, 0);
        SendMessageA(GetDlgItem(attr, 7), WM_KEYDOWN, VK_ESCAPE, 0);
        TestPumpUntilIdle();
        EXPECT_TRUE(IsWindow(attr));
        EXPECT_EQ(words[0], 1);
        EXPECT_EQ(words[1], 5);
        PanelWindows[kPanelObjAnimWnd] = 0;
    }
    PanelWindows[kPanelEspdWnd] = savedSpeed;
    PanelWindows[kPanelObjAnimWnd] = savedObjAnim;
    DestroyWindow(other);
}

TEST_F(AttrPopups, CloseUnregistersTheClassAndTheNextShowRegistersItAgain) {
    // The second round shows that a class removed by the close can be registered again; a
    // registration left over or lost would make one of the checks fail.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NE(ShowAttr(), HWND(0));
        ASSERT_NE(ShowObjAttr(), HWND(0));
        WNDCLASSA wc{};
        EXPECT_TRUE(GetClassInfoA(0, "AttrWnd", &wc));
        EXPECT_TRUE(GetClassInfoA(0, "ObjAttrWnd", &wc));
        SendMessageA(attr, WM_CLOSE, 0, 0);
        SendMessageA(objAttr, WM_CLOSE, 0, 0);
        TestPumpUntilIdle();
        EXPECT_FALSE(IsWindow(attr));
        EXPECT_FALSE(IsWindow(objAttr));
        EXPECT_FALSE(GetClassInfoA(0, "AttrWnd", &wc));
        EXPECT_FALSE(GetClassInfoA(0, "ObjAttrWnd", &wc));
    }
}

TEST_F(AttrPopups, ASecondShowReplacesTheFirstPopup) {
    HWND first = ShowAttr();
    // ShowAttr has put the new handle in the fixture, so the click below goes to the second popup.
    HWND second = ShowAttr();
    ASSERT_NE(second, HWND(0));
    EXPECT_FALSE(IsWindow(first));
    ClickAttr(2);
    EXPECT_EQ(words[0], 2);
}

TEST_F(AttrPopups, NullReferencesAreNeverWrittenThrough) {
    AttrPopupTargets = {};
    // One reference out of six is left in place, the object popup's start value. That word alone
    // may change during this test.
    ObjAttrPopupTargets = {nullptr, &words[1], nullptr};
    ASSERT_NE(ShowAttr(), HWND(0));
    ASSERT_NE(ShowObjAttr(), HWND(0));
    // Without a reference the softness field shows 1, the lowest value it accepts.
    EXPECT_EQ(Text(GetDlgItem(attr, 7)), "1");
    for (int id = 1; id <= 6; ++id)
        ClickAttr(id);
    ClickObjAttr(1);
    ClickObjAttr(2);
    HWND softness = GetDlgItem(attr, 7);
    Type(softness, "20");
    Enter(softness);
    EXPECT_EQ(Text(softness), "20"); // shown, stored nowhere
    Scroll(attr, GetDlgItem(attr, 8), SB_PAGERIGHT);
    HWND end = GetDlgItem(objAttr, 4);
    Type(end, "77");
    Enter(end);
    Scroll(objAttr, GetDlgItem(objAttr, 6), SB_LINERIGHT);
    HWND start = GetDlgItem(objAttr, 3);
    Type(start, "77");
    Enter(start);
    EXPECT_EQ(words[0], 1);
    // 77 was typed into both object fields, and just the start field has a word to store it in.
    EXPECT_EQ(words[1], 77);
    EXPECT_EQ(words[2], 1);
}

TEST_F(AttrPopups, TheOwnersCloseDoesNotApplyTextStillBeingTyped) {
    ASSERT_NE(ShowAttr(), HWND(0));
    HWND softness = GetDlgItem(attr, 7);
    // The field now reads 20 and has the focus, but nothing has applied it. Closing the window
    // takes the focus away, which in an open popup would store the number; here the word must stay
    // 5.
    Type(softness, "20");
    ASSERT_EQ(GetFocus(), softness);
    // The owner may be dropping the entry: its close must not write through the reference.
    SendMessageA(attr, WM_CLOSE, 0, 0);
    TestPumpUntilIdle();
    EXPECT_EQ(words[1], 5);
}

// Each button picture in its own colour, so the look a button shows can be read back.
class AttrPopupLooks : public AttrPopups {
  protected:
    // The pictures and their folder must be in place before a test shows the popup. mkdtemp fills
    // in the X characters in place, so the pattern is a writable array and not a string literal.
    void SetUp() override {
        AttrPopups::SetUp();
        char pattern[] = "/tmp/tavirex_attrpopup_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::filesystem::create_directories(folder + "/COMMON");
        for (int b = 1; b <= 6; ++b)
            for (int l = 0; l < 3; ++l)
                WriteTestBmp(folder + "/COMMON/" + kStems[b - 1] + kLooks[l] + ".BMP", 4, 4, Colour(b, l));
        // The slash is added because the folder is given as a prefix for names such as
        // COMMON/GREENF.BMP.
        SetMenuResourceFolder((folder + "/").c_str());
    }
    void TearDown() override {
        // The popups are closed first, and the picture folder is removed after that. The error
        // code form keeps a failed removal from throwing out of the teardown.
        AttrPopups::TearDown();
        SetMenuResourceFolder("");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static uint32_t Colour(int b, int l) {
        // The button changes the red part and the look changes the blue part, without a carry
        // between them. Button 2 with look 1 gives 0x502070; the largest, button 6 with look 2, is
        // 0xD020B0.
        return 0x102030u + static_cast<uint32_t>(b) * 0x200000u + static_cast<uint32_t>(l) * 0x40u;
    }
    // The look (0 N, 1 F, 2 S) button id shows; -1 for none.
    int LookOf(int id) {
        const int x = id <= 4 ? 106 + 43 * (id - 1) : (id == 5 ? 106 : 149);
        HDC dc = GetDC(attr);
        // Reads the pixel at the point where ClickAttr would click, so the look is checked on the
        // same spot that takes the mouse.
        const COLORREF c = GetPixel(dc, x + 15, (id <= 4 ? 76 : 36) + 15);
        ReleaseDC(attr, dc);
        // A COLORREF has red in its low byte, so the parts are put together again in the order
        // that Colour uses.
        const uint32_t rgb = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        for (int l = 0; l < 3; ++l)
            if (rgb == Colour(id, l))
                return l;
        return -1;
    }
    // One letter for each button in id order: blue, green, red, white, plus, minus. "NSNNNS", for
    // example, means that green and minus are selected; a question mark means no known picture was
    // found.
    std::string Looks() {
        std::string looks;
        for (int id = 1; id <= 6; ++id)
            looks += LookOf(id) < 0 ? '?' : "NFS"[LookOf(id)];
        return looks;
    }
    POINT Screen(int id) {
        POINT p = {(id <= 4 ? 106 + 43 * (id - 1) : (id == 5 ? 106 : 149)) + 15, (id <= 4 ? 76 : 36) + 15};
        ClientToScreen(attr, &p);
        return p;
    }
    void MoveTo(int id) {
        // Id 0 stands for a point beside the buttons, 80 to the left of and 40 below the middle of
        // the blue one, which takes the hover look away again.
        const POINT p = id ? Screen(id) : POINT{Screen(1).x - 80, Screen(1).y + 40};
        TestMouseMove(p.x, p.y);
        TestPumpUntilIdle();
    }

    // Indexed by button id minus 1, and kLooks by the look number, so both orders must match the
    // ids and numbers that LookOf uses.
    static constexpr const char *kStems[6] = {"BLUE", "GREEN", "RED", "WHITE", "PLUS", "MINUS"};
    static constexpr char kLooks[3] = {'N', 'F', 'S'};
    std::string folder;
};

TEST_F(AttrPopupLooks, CurrentChoicesShowSelectedAndOnlyOtherButtonsLightUp) {
    // The words are set before the show, so the first picture already has green and minus
    // selected.
    words[0] = 2;
    words[2] = 65535;
    ASSERT_NE(ShowAttr(), HWND(0));
    EXPECT_EQ(Looks(), "NSNNNS");
    MoveTo(3);
    EXPECT_EQ(Looks(), "NSFNNS");
    MoveTo(2); // the current choice takes no hover look
    EXPECT_EQ(Looks(), "NSNNNS");
    MoveTo(5);
    EXPECT_EQ(Looks(), "NSNNFS");
    MoveTo(0);
    EXPECT_EQ(Looks(), "NSNNNS");
}

TEST_F(AttrPopupLooks, ThePressedLookFollowsThePointerAndTheReleaseKeepsIt) {
    words[0] = 2;
    ASSERT_NE(ShowAttr(), HWND(0));
    MoveTo(4);
    const POINT on = Screen(4);
    TestMouseDown(on.x, on.y);
    TestPumpUntilIdle();
    // While white is held down it takes the selected look and green, the stored choice, gives it
    // up. The word itself is still 2 at this point.
    EXPECT_EQ(Looks(), "NNNSSN");
    MoveTo(0);
    // With the pointer off the button, green is shown as selected again, because a release here
    // would store nothing.
    EXPECT_EQ(Looks(), "NSNNSN");
    MoveTo(4);
    EXPECT_EQ(Looks(), "NNNSSN");
    TestMouseUp(on.x, on.y);
    TestPumpUntilIdle();
    EXPECT_EQ(words[0], 4);
    // The look is the same as during the press, but it now comes from the stored 4 and no longer
    // from the held button.
    EXPECT_EQ(Looks(), "NNNSSN");
}

TEST_F(AttrPopupLooks, ADisabledPopupShowsNoHoverOrPress) {
    words[0] = 1;
    ASSERT_NE(ShowAttr(), HWND(0));
    AttrPopupSetEnabled(0);
    MoveTo(3);
    // Blue and plus keep their selected look because they are the stored values; the red button
    // under the pointer stays normal.
    EXPECT_EQ(Looks(), "SNNNSN");
    const POINT on = Screen(3);
    TestMouseDown(on.x, on.y);
    TestPumpUntilIdle();
    EXPECT_EQ(Looks(), "SNNNSN");
    // The release completes a click on red, which would store 3 in an enabled popup.
    TestMouseUp(on.x, on.y);
    TestPumpUntilIdle();
    EXPECT_EQ(words[0], 1);
}

} // namespace
