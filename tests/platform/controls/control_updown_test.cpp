// Up-down controls: the buddy holds the new number before exactly two scroll
// notifications per click; ranges, clamping, inverted and negative ranges; alignment.
#include "tests/platform/controls/control_test_util.h"

using namespace ctltest;

namespace {

// Tests a spin control together with the edit field it steps, its buddy. Spin creates the pair,
// sets range and buddy, restores the starting text and empties the note log; ClickArrow then
// presses one half of the spin. Tests compare the field's text with the scroll notes the parent
// logged, and some install a log hook to watch or answer a message while it is being delivered.
// Taking notes removes them, so the order of actions and checks matters.
class UpDown : public ControlTest {
  protected:
    // A field with a spin at its right, range min..max, the field showing text.
    std::pair<HWND, HWND> Spin(int min, int max, const char *text, DWORD extra = 0, int id = 70) {
        // The field gets id - 1, so pairs living in one parent need ids at least two apart: the
        // default 70 uses 69 and 70.
        HWND e = Make(WC_EDITA, text, ES_RIGHT | ES_NUMBER, 50, 50, 80, 22, id - 1, WS_EX_CLIENTEDGE);
        HWND u =
            Make(UPDOWN_CLASSA, "", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | WS_BORDER | extra, 0, 0, 16, 22, id);
        SendMessageA(u, UDM_SETRANGE32, WPARAM(min), LPARAM(max));
        SendMessageA(u, UDM_SETBUDDY, WPARAM(e), 0);
        SetWindowTextA(e, text); // attaching wrote the old position
        TestPumpUntilIdle();
        Take();
        return {e, u};
    }
    // Works for vertical spins only: y = 2 lies in the upper arrow and bottom - 3 in the lower
    // one. The UDS_HORZ test computes its own points.
    void ClickArrow(HWND u, bool up) {
        RECT rc;
        GetClientRect(u, &rc);
        ClickAt(u, rc.right / 2, up ? 2 : rc.bottom - 3);
    }
};

TEST_F(UpDown, ClickWritesTheBuddyThenSendsPositionAndEnd) {
    auto [e, u] = Spin(0, 100, "5");
    std::vector<std::string> buddyAtNotify;
    // The hook reads the field while WM_VSCROLL is being delivered, which a check after the click
    // could not do. Returning false leaves the message to its usual handling. The e = e capture is
    // needed because a lambda cannot portably capture a structured binding by reference in C++17.
    Log().hook = [&, e = e](HWND, UINT m, WPARAM, LPARAM, LRESULT &) {
        if (m == WM_VSCROLL)
            buddyAtNotify.push_back(Text(e));
        return false;
    };
    ClickArrow(u, true);
    EXPECT_EQ(Text(e), "6");
    std::vector<Note> n = TakeOf(WM_VSCROLL);
    EXPECT_EQ(n, std::vector<Note>({{WM_VSCROLL, SB_THUMBPOSITION, 6, u}, {WM_VSCROLL, SB_ENDSCROLL, 6, u}}));
    EXPECT_EQ(buddyAtNotify, std::vector<std::string>({"6", "6"}));
    // The delta notification came first.
    Log().hook = nullptr;
    ClickArrow(u, false);
    std::vector<Note> all = Take();
    ASSERT_FALSE(all.empty());
    // For a WM_NOTIFY note the value is the sender's control id, here Spin's default 70, not a
    // position.
    EXPECT_EQ(all[0], (Note{WM_NOTIFY, int(UDN_DELTAPOS), 70, u}));
    EXPECT_EQ(Text(e), "5");
}

TEST_F(UpDown, StepsClampToTheRangeWithTwoNotificationsEveryClick) {
    // At a limit the text stays put but both notes still come. The row starting at "2000" expects
    // 1000 and not 999, so clamping follows the step: 2000 - 1 = 1999, then 1000. With the range
    // 10..0 the up arrow lowers the number, so 5 becomes 4.
    struct Case {
        int min, max;
        const char *start;
        bool up;
        const char *expect;
    } cases[] = {
        {0, 100, "5", true, "6"},
        {0, 100, "100", true, "100"},
        {0, 100, "0", false, "0"},
        {-1000, 1000, "-5", false, "-6"},
        {-1000, 1000, "-1000", false, "-1000"},
        {-1000, 1000, "-1", true, "0"},
        {1, 9999, "9999", true, "9999"},
        {2, 999, "500", false, "499"},
        {10, 0, "5", true, "4"}, // max below min turns the arrows round
        {10, 0, "0", true, "0"},
        {0, 1000, "2000", false, "1000"}, // out of range: clamped
        {0, 10, "abc", true, "1"},        // not a number: steps from the last position (0)
    };
    int id = 100;
    for (const Case &c : cases) {
        auto [e, u] = Spin(c.min, c.max, c.start, 0, id);
        ClickArrow(u, c.up);
        EXPECT_EQ(Text(e), c.expect) << c.min << ".." << c.max << " from " << c.start;
        std::vector<Note> n = TakeOf(WM_VSCROLL);
        ASSERT_EQ(n.size(), 2u);
        EXPECT_EQ(n[0].code, SB_THUMBPOSITION);
        EXPECT_EQ(n[0].value, std::atoi(c.expect));
        EXPECT_EQ(n[1].code, SB_ENDSCROLL);
        // The spin goes before the field it is attached to, and both go before the next case puts
        // a new pair in the same place.
        DestroyWindow(u);
        DestroyWindow(e);
        id += 2;
    }
}

TEST_F(UpDown, AlignRightNarrowsTheBuddyAndSitsBesideIt) {
    auto [e, u] = Spin(0, 10, "1");
    RECT er, ur;
    GetWindowRect(e, &er);
    GetWindowRect(u, &ur);
    EXPECT_EQ(er.left, 50);
    // The spin's 16 pixels come out of the field's 80: the field spans 50 to 114 and the spin 114
    // to 130.
    EXPECT_EQ(er.right - er.left, 80 - 16);
    EXPECT_EQ(ur.left, er.right);
    EXPECT_EQ(ur.right - ur.left, 16);
    EXPECT_EQ(ur.top, er.top);
    EXPECT_EQ(ur.bottom, er.bottom);
}

TEST_F(UpDown, AutoBuddyTakesThePreviousSibling) {
    // The field must be created directly before the spin, since UDS_AUTOBUDDY picks the sibling
    // that precedes it.
    HWND e = Make(WC_EDITA, "", 0, 10, 10, 60, 20, 1);
    HWND u = Make(UPDOWN_CLASSA, "", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 0, 0, 2);
    EXPECT_EQ(HWND(SendMessageA(u, UDM_GETBUDDY, 0, 0)), e);
    EXPECT_EQ(Text(e), "0"); // the position went into the new buddy
    RECT ur;
    GetWindowRect(u, &ur);
    EXPECT_GT(ur.right - ur.left, 0);
}

TEST_F(UpDown, RangeAndPositionMessages) {
    auto [e, u] = Spin(0, 0, "0");
    SendMessageA(u, UDM_SETRANGE, 0, MAKELPARAM(1000, -1000)); // MAKELONG(max, min)
    EXPECT_EQ(SendMessageA(u, UDM_GETRANGE, 0, 0), MAKELRESULT(1000, WORD(-1000)));
    int mn = 0, mx = 0;
    SendMessageA(u, UDM_GETRANGE32, WPARAM(&mn), LPARAM(&mx));
    EXPECT_EQ(mn, -1000);
    EXPECT_EQ(mx, 1000);
    SendMessageA(u, UDM_SETPOS, 0, MAKELPARAM(WORD(-7), 0));
    EXPECT_EQ(Text(e), "-7");
    SendMessageA(u, UDM_SETPOS32, 0, 5000);
    EXPECT_EQ(Text(e), "1000");
    SetWindowTextA(e, "12");
    // UDM_GETPOS parses the field's current text, so the typed 12 wins over the 1000 set before. A
    // zero high word means success; text that is no number makes it nonzero.
    EXPECT_EQ(SendMessageA(u, UDM_GETPOS, 0, 0), MAKELRESULT(12, 0));
    // Starts as TRUE so that the FALSE checked below must have been written by the control.
    BOOL err = TRUE;
    EXPECT_EQ(SendMessageA(u, UDM_GETPOS32, 0, LPARAM(&err)), 12);
    EXPECT_FALSE(err);
    SetWindowTextA(e, "x");
    EXPECT_NE(HIWORD(SendMessageA(u, UDM_GETPOS, 0, 0)), 0);
    SendMessageA(u, UDM_GETPOS32, 0, LPARAM(&err));
    EXPECT_TRUE(err);
    SendMessageA(u, UDM_SETRANGE32, 1, 30);
    SetWindowTextA(e, "9999");
    // The typed 9999 is reported as 30, the upper limit, and the error pointer may be null.
    EXPECT_EQ(SendMessageA(u, UDM_GETPOS32, 0, 0), 30);
}

TEST_F(UpDown, ArrowKeysInTheBuddyStepOnlyWithUdsArrowKeys) {
    auto [e1, u1] = Spin(0, 50, "10", 0, 80);
    SetFocus(e1);
    TestKey(VK_UP);
    EXPECT_EQ(Text(e1), "10");
    EXPECT_TRUE(TakeOf(WM_VSCROLL).empty());
    auto [e2, u2] = Spin(0, 50, "10", UDS_ARROWKEYS, 90);
    SetFocus(e2);
    TestKey(VK_UP);
    TestKey(VK_UP);
    TestKey(VK_DOWN);
    // 10 + 1 + 1 - 1 = 11; three steps at two notes each make the six below.
    EXPECT_EQ(Text(e2), "11");
    std::vector<Note> n = TakeOf(WM_VSCROLL);
    ASSERT_EQ(n.size(), 6u);
    for (size_t i = 0; i < n.size(); i++)
        EXPECT_EQ(n[i].code, i % 2 ? SB_ENDSCROLL : SB_THUMBPOSITION);
    (void)u1;
    (void)u2;
}

TEST_F(UpDown, HorizontalSpinsSendHScrollAndTheParentMayRefuseAStep) {
    auto [e, u] = Spin(0, 10, "3", UDS_HORZ);
    RECT rc;
    GetClientRect(u, &rc);
    ClickAt(u, rc.right - 2, rc.bottom / 2);
    EXPECT_EQ(Text(e), "4");
    EXPECT_EQ(TakeOf(WM_HSCROLL).size(), 2u);
    // Returning true makes r the reply to the message. A nonzero reply to UDN_DELTAPOS refuses the
    // step, so the text stays at 4 and no scroll notes follow.
    Log().hook = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT &r) {
        if (m == WM_NOTIFY && reinterpret_cast<NMHDR *>(lp)->code == UDN_DELTAPOS) {
            r = 1;
            return true;
        }
        return false;
    };
    ClickAt(u, 2, rc.bottom / 2);
    EXPECT_EQ(Text(e), "4");
    EXPECT_TRUE(TakeOf(WM_HSCROLL).empty());
}

} // namespace
