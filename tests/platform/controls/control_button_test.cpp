// BUTTON: clicks, check boxes, radio groups, keyboard, dialog codes and drawing hooks.
#include "tests/platform/controls/control_test_util.h"

using namespace ctltest;

namespace {

// Drives BUTTON controls with simulated mouse and key input as well as direct messages, then
// checks their state, the notifications they send and the pixels they draw. Make creates a control
// at a given place, and since ClickAt goes through the screen position, what lies on top matters.
// Take and TakeOf hand over the logged notifications and clear them, so each check sees just what
// came since the last one. Where a test needs the parent to react, it sets Log().hook first:
// returning true answers the message with r, returning false lets normal handling go on.
class Button : public ControlTest {};

TEST_F(Button, ClickSendsBnClickedOnlyWhenReleasedInside) {
    HWND b = Make(WC_BUTTONA, "OK", BS_PUSHBUTTON, 10, 10, 80, 24, 101);
    ClickAt(b, 40, 12);
    EXPECT_EQ(Take(), std::vector<Note>({{WM_COMMAND, BN_CLICKED, 101, b}}));
    EXPECT_EQ(GetFocus(), b); // a click takes the focus
    // Pressed inside, released outside: no click, and the capture is let go.
    TestMouseDown(40, 20);
    EXPECT_EQ(GetCapture(), b);
    EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // The button covers x 10 to 89 and y 10 to 33, so this point is outside. The capture keeps
    // mouse messages coming to b, which is how it can drop the pushed state while the mouse button
    // is still down.
    TestMouseMove(300, 200);
    EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    TestMouseUp(300, 200);
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_TRUE(TakeOf(WM_COMMAND).empty());
}

TEST_F(Button, CheckBoxesToggleAutomaticallyOrLeaveItToTheParent) {
    // One row per style: the value BM_GETCHECK must give after the first, second and third click.
    // The BS_CHECKBOX row stays unchecked because nothing here answers its BN_CLICKED by setting
    // the check.
    struct Case {
        DWORD style;
        std::vector<UINT> checksAfterClicks;
    } cases[] = {
        {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
        {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
        {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
    };
    int id = 200;
    for (const Case &c : cases) {
        HWND b = Make(WC_BUTTONA, "", c.style, 10, 10, 100, 20, id);
        for (UINT expected : c.checksAfterClicks) {
            ClickAt(b, 5, 10);
            EXPECT_EQ(UINT(SendMessageA(b, BM_GETCHECK, 0, 0)), expected) << "style " << c.style;
            // The check changed before the parent heard of the click.
            EXPECT_EQ(Take(), std::vector<Note>({{WM_COMMAND, BN_CLICKED, id, b}}));
        }
        // Every style uses the same rectangle, so the old box has to go before the next one is
        // made there and clicked by position.
        DestroyWindow(b);
        id++;
    }
}

TEST_F(Button, ManualCheckBoxTakesTheParentsToggle) {
    HWND b = Make(WC_BUTTONA, "", BS_CHECKBOX, 10, 10, 20, 20, 7);
    // Plays the parent that owns the toggle: lp carries the button's handle, and the check is
    // flipped through messages while the notification is being handled. Returning false leaves the
    // WM_COMMAND to its normal course.
    Log().hook = [&](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT &) {
        if (m == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
            HWND c = HWND(lp);
            SendMessageA(c, BM_SETCHECK, SendMessageA(c, BM_GETCHECK, 0, 0) ? BST_UNCHECKED : BST_CHECKED, 0);
        }
        return false;
    };
    ClickAt(b, 10, 10);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    ClickAt(b, 10, 10);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(Button, AutoRadioButtonsAreExclusiveWithinTheirGroupOnly) {
    // Group one: a, b, c; group two: d, e. A manual radio button in group one is left alone.
    HWND a = Make(WC_BUTTONA, "a", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 20, 1);
    HWND b = Make(WC_BUTTONA, "b", BS_AUTORADIOBUTTON, 10, 30, 80, 20, 2);
    HWND m = Make(WC_BUTTONA, "m", BS_RADIOBUTTON, 10, 50, 80, 20, 3);
    HWND c = Make(WC_BUTTONA, "c", BS_AUTORADIOBUTTON, 10, 70, 80, 20, 4);
    HWND d = Make(WC_BUTTONA, "d", BS_AUTORADIOBUTTON | WS_GROUP, 10, 100, 80, 20, 5);
    HWND e = Make(WC_BUTTONA, "e", BS_AUTORADIOBUTTON, 10, 120, 80, 20, 6);
    // These two start checked to show what a click leaves alone: d keeps its check until e is
    // clicked, and m keeps it throughout.
    SendMessageA(d, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(m, BM_SETCHECK, BST_CHECKED, 0);
    // The steps build on each other, and checked lists every button that must be on afterwards.
    // Clicking a, c and b moves one check around group one while d stays on; clicking e then turns
    // d off but leaves b, because WS_GROUP on d starts a new group.
    struct Step {
        HWND click;
        std::vector<HWND> checked;
    } steps[] = {
        {a, {a, m, d}}, {c, {c, m, d}}, {b, {b, m, d}}, {e, {b, m, e}}, {b, {b, m, e}},
    };
    for (const Step &s : steps) {
        ClickAt(s.click, 5, 10);
        // All six buttons are compared each time, so a button wrongly left on fails as surely as
        // one wrongly turned off.
        for (HWND w : {a, b, m, c, d, e}) {
            bool want = std::find(s.checked.begin(), s.checked.end(), w) != s.checked.end();
            EXPECT_EQ(SendMessageA(w, BM_GETCHECK, 0, 0), want ? BST_CHECKED : BST_UNCHECKED)
                << "after clicking " << GetDlgCtrlID(s.click) << ", button " << GetDlgCtrlID(w);
        }
    }
}

TEST_F(Button, SpaceClicksTheFocusedButtonOnRelease) {
    HWND b = Make(WC_BUTTONA, "Go", BS_PUSHBUTTON, 10, 10, 80, 24, 9);
    SetFocus(b);
    TestKeyDown(VK_SPACE);
    EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // Pressing the key only pushes the button in; the command has to wait for the release.
    EXPECT_TRUE(TakeOf(WM_COMMAND).empty());
    TestKeyUp(VK_SPACE);
    EXPECT_EQ(TakeOf(WM_COMMAND), std::vector<Note>({{WM_COMMAND, BN_CLICKED, 9, b}}));
}

TEST_F(Button, BmClickClicksUnlessDisabled) {
    HWND b = Make(WC_BUTTONA, "x", BS_AUTOCHECKBOX, 10, 10, 80, 24, 12);
    // BM_CLICK runs the whole press and release inside the call: on return the box is toggled, the
    // parent has been told and the capture is free again.
    SendMessageA(b, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(TakeOf(WM_COMMAND), std::vector<Note>({{WM_COMMAND, BN_CLICKED, 12, b}}));
    EXPECT_EQ(GetCapture(), 0u);
    EnableWindow(b, FALSE);
    SendMessageA(b, BM_CLICK, 0, 0);
    ClickAt(b, 5, 5);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The check state alone would not prove the refusal: had both the message and the mouse click
    // got through, two toggles would have brought the box back to checked. The empty log rules
    // that out.
    EXPECT_TRUE(TakeOf(WM_COMMAND).empty());
}

TEST_F(Button, DialogCodesFollowTheTypeAndBmSetStyle) {
    struct Case {
        DWORD style;
        LRESULT code;
    } cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_CHECKBOX, DLGC_BUTTON},
        {BS_AUTOCHECKBOX, DLGC_BUTTON},
        {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_GROUPBOX, DLGC_STATIC},
        {BS_OWNERDRAW, DLGC_BUTTON},
    };
    for (const Case &c : cases) {
        HWND b = Make(WC_BUTTONA, "", c.style, 0, 0, 10, 10, 1);
        EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), c.code) << "style " << c.style;
        DestroyWindow(b);
    }
    HWND b = Make(WC_BUTTONA, "", BS_PUSHBUTTON | WS_TABSTOP, 0, 0, 10, 10, 1);
    // A dialog moves the default button around with this message, so the dialog code must follow
    // the present type and not the one given at creation. WS_TABSTOP lies outside the type bits
    // and has to survive the change.
    SendMessageA(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(GetWindowLongA(b, GWL_STYLE) & WS_TABSTOP); // only the type changed
    SendMessageA(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

TEST_F(Button, GroupBoxNeverTakesFocusOrClicks) {
    HWND g = Make(WC_BUTTONA, "Option", BS_GROUPBOX, 10, 10, 200, 100, 30);
    ClickAt(g, 100, 50);
    EXPECT_NE(GetFocus(), g);
    EXPECT_TRUE(TakeOf(WM_COMMAND).empty());
    // BM_CLICK needs no mouse position, so this shows that the group box itself refuses the click,
    // whatever the hit test does.
    SendMessageA(g, BM_CLICK, 0, 0);
    EXPECT_TRUE(TakeOf(WM_COMMAND).empty());
}

TEST_F(Button, ClicksPassThroughAGroupBoxMadeAfterItsButtons) {
    HWND r = Make(WC_BUTTONA, "r", BS_AUTORADIOBUTTON | WS_GROUP, 20, 30, 80, 20, 31);
    HWND g = Make(WC_BUTTONA, "Sample Rate", BS_GROUPBOX, 10, 10, 200, 100, 32);
    // Point (5, 10) in r is (25, 40) on the screen, which both windows cover.
    ClickAt(r, 5, 10); // lands on the group box, which lies above
    EXPECT_EQ(SendMessageA(r, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(TakeOf(WM_COMMAND), std::vector<Note>({{WM_COMMAND, BN_CLICKED, 31, r}}));
    EXPECT_EQ(GetCapture(), 0u);
    (void)g;
}

TEST_F(Button, AGroupBoxMadeAfterItsButtonsShowsOnlyItsFrame) {
    HWND b = Make(WC_BUTTONA, "Inside", BS_PUSHBUTTON, 30, 40, 80, 24, 33);
    HWND g = Make(WC_BUTTONA, "Channel", BS_GROUPBOX, 10, 10, 200, 100, 34);
    TestPumpUntilIdle();
    // Gives what the user would see at a client point, after all windows have been laid over each
    // other.
    auto screenOf = [](HWND h, int x, int y) {
        POINT p{x, y};
        ClientToScreen(h, &p);
        return TestScreenPixel(p.x, p.y);
    };
    // Reads the same point through the window's own device context. A COLORREF keeps red in the
    // lowest byte while TestScreenPixel keeps it in the highest of three, so red and blue are
    // swapped: 0x0000FF becomes 0xFF0000.
    auto ownPixel = [](HWND h, int x, int y) {
        HDC dc = GetDC(h);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(h, dc);
        return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
    };
    // The button's own pixels reach the screen through the box's empty middle...
    for (POINT p : {POINT{1, 1}, POINT{40, 12}, POINT{78, 22}})
        EXPECT_EQ(screenOf(b, p.x, p.y), ownPixel(b, p.x, p.y)) << p.x << "," << p.y;
    // ...while the frame itself is the box's.
    EXPECT_EQ(screenOf(g, 0, 60), ownPixel(g, 0, 60));
    // The box is 200 wide, so x 0 and x 199 are its outermost columns, one on each side of the
    // frame.
    EXPECT_EQ(screenOf(g, 199, 60), ownPixel(g, 199, 60));
}

TEST_F(Button, OwnerDrawAsksTheParentToDraw) {
    DRAWITEMSTRUCT seen{};
    int draws = 0;
    Log().hook = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT &r) {
        if (m != WM_DRAWITEM)
            return false;
        // Copied because the structure belongs to the sender and is only good during the message,
        // while the checks read it afterwards. Each request overwrites the last, so seen describes
        // the latest draw.
        seen = *reinterpret_cast<DRAWITEMSTRUCT *>(lp);
        FillRect(seen.hDC, &seen.rcItem, HBRUSH(GetStockObject(BLACK_BRUSH)));
        draws++;
        r = TRUE;
        return true;
    };
    // The first draw request arrives before Make returns, so the hook and the variables it
    // captures must be in place by now.
    HWND b = Make(WC_BUTTONA, "", BS_OWNERDRAW, 20, 20, 30, 16, 44);
    EXPECT_GE(draws, 1);
    EXPECT_EQ(seen.CtlType, UINT(ODT_BUTTON));
    EXPECT_EQ(seen.CtlID, 44u);
    EXPECT_EQ(seen.hwndItem, b);
    EXPECT_EQ(seen.rcItem.right, 30);
    EXPECT_EQ(seen.rcItem.bottom, 16);
    // Screen (35, 27) is (15, 7) in the 30 by 16 button, so black here can only come from the
    // hook's fill.
    EXPECT_EQ(TestScreenPixel(35, 27), 0x000000u);
    TestMouseDown(35, 27);
    EXPECT_TRUE(seen.itemState & ODS_SELECTED);
    TestMouseUp(35, 27);
    EXPECT_FALSE(seen.itemState & ODS_SELECTED);
}

TEST_F(Button, ColourRequestIsSentWhenDrawnAndItsBrushUsed) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The answer to a colour request is the background brush, passed back as the message result. A
    // check box asks with WM_CTLCOLORSTATIC.
    Log().hook = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT &r) {
        if (m != WM_CTLCOLORSTATIC)
            return false;
        r = LRESULT(red);
        return true;
    };
    HWND b = Make(WC_BUTTONA, "", BS_AUTOCHECKBOX, 10, 10, 100, 20, 1);
    ASSERT_FALSE(Log().ctlColors.empty());
    EXPECT_EQ(Log().ctlColors.back(), UINT(WM_CTLCOLORSTATIC));
    EXPECT_EQ(TestScreenPixel(100, 12), 0xFF0000u); // beside the box: the parent's brush
    size_t before = Log().ctlColors.size();
    SendMessageA(b, BM_SETCHECK, BST_CHECKED, 0);
    // The redraw may wait for a paint message, so the queue is run dry before the requests are
    // counted again.
    TestPumpUntilIdle();
    EXPECT_GT(Log().ctlColors.size(), before); // asked again on the redraw
    // The window goes before the brush, since the hook would still hand out red if the box were
    // painted again.
    DestroyWindow(b);
    DeleteObject(red);
}

TEST_F(Button, DefaultPushButtonDrawsAThickerFrame) {
    HWND plain = Make(WC_BUTTONA, "", BS_PUSHBUTTON, 10, 10, 60, 24, 1);
    HWND def = Make(WC_BUTTONA, "", BS_DEFPUSHBUTTON, 100, 10, 60, 24, 2);
    (void)plain;
    (void)def;
    EXPECT_EQ(TestScreenPixel(100, 20), 0x000000u); // outer black line
    EXPECT_NE(TestScreenPixel(10, 20), 0x000000u);  // plain: light edge
    EXPECT_EQ(TestScreenPixel(40, 20), 0xD4D0C8u);  // face colour inside
}

TEST_F(Button, StaleHandlesAndUnknownMessagesAreHarmless) {
    HWND b = Make(WC_BUTTONA, "x", BS_PUSHBUTTON, 0, 0, 10, 10, 1);
    DestroyWindow(b);
    // A message to a destroyed window returns 0 and reaches no procedure, so the parent hears
    // nothing either.
    EXPECT_EQ(SendMessageA(b, BM_CLICK, 0, 0), 0);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(GetDlgItem(parent, 999), 0u);
    EXPECT_TRUE(Take().empty());
}

} // namespace
