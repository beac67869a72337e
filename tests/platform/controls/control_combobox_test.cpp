// COMBOBOX: opening, choosing and closing the list by mouse and keyboard, the edit field
// of CBS_DROPDOWN boxes and the CB_ messages.
#include "tests/platform/controls/control_test_util.h"

using namespace ctltest;

namespace {

// Opens, steers and closes COMBOBOX controls by mouse, keyboard and CB_ messages, checking the
// choice, the shown text and the exact order of CBN_ codes. The usual path is a filled box from
// Box, input that drops the list, then DroppedList to find the popup so that its rows can be
// pointed at. Sel reads the choice from the list by index while Text reads the box's own text, so
// comparing both shows that the two stay in step. CodesOf uses up the logged codes, and Take is
// called where earlier ones would get in the way.
class Combo : public ControlTest {
  protected:
    // Without CBS_SORT the items keep the order they were added in: red 0, green 1, blue 2, cyan
    // 3. The tests rely on these indexes. The log is emptied last so that they start without
    // leftovers from the setup.
    HWND Box(DWORD style = CBS_DROPDOWNLIST, int id = 50) {
        HWND c = Make(WC_COMBOBOXA, "", style | WS_TABSTOP, 20, 20, 150, 200, id);
        for (const char *s : {"red", "green", "blue", "cyan"})
            SendMessageA(c, CB_ADDSTRING, 0, LPARAM(s));
        TestPumpUntilIdle();
        Take();
        return c;
    }
    // The drop-down list: the visible topmost popup that is not the parent.
    HWND DroppedList() {
        // Goes through the top-level windows from the top of the Z order down. A closed list still
        // exists but is hidden, so it is skipped, and the result is 0 if no other popup is
        // showing.
        for (HWND w = GetTopWindow(0); w; w = GetWindow(w, GW_HWNDNEXT))
            if (w != parent && IsWindowVisible(w))
                return w;
        return 0;
    }
    // Gives the screen point in the middle of row i of an unscrolled list. With rows 16 high, item
    // 2 would be aimed at y = 2 * 16 + 8 = 40.
    POINT ListItemPt(HWND list, int i) {
        int ih = int(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        return Screen(list, 20, i * ih + ih / 2);
    }
    std::string Sel(HWND c) {
        int i = int(SendMessageA(c, CB_GETCURSEL, 0, 0));
        if (i < 0)
            return "";
        // CB_GETLBTEXT is told no buffer size, so buf must stay longer than any item added in
        // these tests, terminator included.
        char buf[64] = {};
        SendMessageA(c, CB_GETLBTEXT, WPARAM(i), LPARAM(buf));
        return buf;
    }
};

TEST_F(Combo, TheBoxShrinksToItsFieldAndTheListOpensBelowIt) {
    HWND c = Box();
    RECT wr;
    GetWindowRect(c, &wr);
    // Box asks for a height of 200, but that serves the dropped list; the closed window keeps only
    // the height of its field.
    EXPECT_LT(wr.bottom - wr.top, 30);
    EXPECT_GE(wr.bottom - wr.top, 16);
    ClickAt(c, 60, 8);
    EXPECT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(CodesOf(WM_COMMAND), std::vector<int>({CBN_SETFOCUS, CBN_DROPDOWN}));
    HWND list = DroppedList();
    ASSERT_NE(list, 0u);
    RECT lr;
    GetWindowRect(list, &lr);
    EXPECT_EQ(lr.top, wr.bottom);
    EXPECT_EQ(lr.left, wr.left);
    EXPECT_EQ(lr.right, wr.right);
    EXPECT_TRUE(GetWindowLongA(list, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetFocus(), c); // the list never takes the focus
    EXPECT_EQ(GetActiveWindow(), parent);
}

TEST_F(Combo, ClickingAnItemChoosesItAndCloses) {
    HWND c = Box();
    // Starts on red, so that clicking blue is a real change and CBN_SELCHANGE is due.
    SendMessageA(c, CB_SETCURSEL, 0, 0);
    ClickAt(c, 60, 8);
    HWND list = DroppedList();
    ASSERT_NE(list, 0u);
    Take();
    POINT p = ListItemPt(list, 2);
    TestMouseMove(p.x, p.y);
    TestClick(p.x, p.y);
    EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(Sel(c), "blue");
    EXPECT_EQ(Text(c), "blue");
    // CBN_SELCHANGE comes last, when the list is already closed, so a parent that reads the choice
    // then finds the new one.
    EXPECT_EQ(CodesOf(WM_COMMAND), std::vector<int>({CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(Combo, ClickElsewhereOrOnTheBoxClosesWithoutChange) {
    HWND c = Box();
    SendMessageA(c, CB_SETCURSEL, 1, 0);
    // Two ways to cancel: a point clear of both windows, and the field of the open box itself.
    // Each time the pointer has already moved the highlight to cyan, and closing must bring back
    // green.
    for (POINT outside : {POINT{400, 300}, Screen(c, 60, 8)}) {
        ClickAt(c, 60, 8);
        HWND list = DroppedList();
        ASSERT_NE(list, 0u);
        POINT p = ListItemPt(list, 3);
        TestMouseMove(p.x, p.y); // the highlight follows the pointer
        Take();
        TestClick(outside.x, outside.y);
        EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(Sel(c), "green");
        EXPECT_EQ(CodesOf(WM_COMMAND), std::vector<int>({CBN_SELENDCANCEL, CBN_CLOSEUP}));
        // Moves the driven clock on, so that the next round's click on the field does not follow
        // this round's clicks at once.
        TestAdvanceClock(600);
    }
}

TEST_F(Combo, KeyboardChangesTheChoiceAndOpensAndClosesTheList) {
    HWND c = Box();
    SetFocus(c);
    Take();
    // Each row holds a key and the state expected after it, and the rows depend on their order.
    // With the list open, arrows move what CB_GETCURSEL reports but send nothing: opened on green,
    // Down shows blue and Escape returns to green. Return keeps the highlighted item and only then
    // reports the change. Down on cyan, the last item, changes nothing and so sends nothing.
    struct Step {
        UINT key;
        bool alt;
        bool dropped;
        const char *sel;
        std::vector<int> codes;
    } steps[] = {
        {VK_DOWN, false, false, "red", {CBN_SELCHANGE}},
        {VK_DOWN, false, false, "green", {CBN_SELCHANGE}},
        {VK_F4, false, true, "green", {CBN_DROPDOWN}},
        {VK_DOWN, false, true, "blue", {}}, // the highlight only
        {VK_ESCAPE, false, false, "green", {CBN_SELENDCANCEL, CBN_CLOSEUP}},
        {VK_DOWN, true, true, "green", {CBN_DROPDOWN}}, // Alt+Down
        {VK_UP, false, true, "red", {}},
        {VK_RETURN, false, false, "red", {CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}},
        {VK_END, false, false, "cyan", {CBN_SELCHANGE}},
        {VK_DOWN, false, false, "cyan", {}},
    };
    for (const Step &s : steps) {
        if (s.alt)
            TestKeyDown(VK_MENU);
        TestKey(s.key);
        if (s.alt)
            TestKeyUp(VK_MENU);
        EXPECT_EQ(bool(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0)), s.dropped) << "key " << s.key;
        EXPECT_EQ(Sel(c), s.sel) << "key " << s.key;
        EXPECT_EQ(CodesOf(WM_COMMAND), s.codes) << "key " << s.key;
    }
    // Typing a letter chooses the next item that starts with it.
    TestTypeText("g");
    // The choice stood on cyan, the last item, so the search had to wrap round to the top to reach
    // green.
    EXPECT_EQ(Sel(c), "green");
    EXPECT_EQ(SendMessageA(c, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(Combo, DropDownHasAnEditFieldThatFollowsTheChoice) {
    HWND c = Box(CBS_DROPDOWN);
    SetFocus(c);
    // A CBS_DROPDOWN box passes the focus on to its edit child, so asking for the focus is how the
    // test gets that handle.
    HWND edit = GetFocus();
    ASSERT_NE(edit, c);
    EXPECT_TRUE(IsChild(c, edit));
    Take();
    TestTypeText("ma");
    EXPECT_EQ(Text(c), "ma");
    std::vector<int> codes = CodesOf(WM_COMMAND);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), int(CBN_EDITCHANGE)), 2);
    TestKey(VK_DOWN); // arrows in the field go to the list
    EXPECT_EQ(Sel(c), "red");
    EXPECT_EQ(Text(c), "red");
    SendMessageA(c, CB_SETCURSEL, 3, 0);
    EXPECT_EQ(Text(c), "cyan");
    SendMessageA(c, CB_LIMITTEXT, 5, 0);
    // Selects the whole field, so the typed word replaces "cyan" instead of meeting the limit of 5
    // after one letter. Of "magenta" the first five letters fit.
    SendMessageA(c, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    TestTypeText("magenta");
    EXPECT_EQ(Text(c), "magen");
    SetWindowTextA(c, "x");
    EXPECT_EQ(Text(c), "x");
    SendMessageA(c, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(Text(c), "");
    EXPECT_EQ(SendMessageA(c, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(Combo, MessagesMirrorTheListAndRefuseBadIndexes) {
    HWND c = Make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | CBS_SORT, 20, 20, 150, 120, 51);
    for (const char *s : {"beta", "Alpha", "gamma"})
        SendMessageA(c, CB_ADDSTRING, 0, LPARAM(s));
    EXPECT_EQ(SendMessageA(c, CB_GETCOUNT, 0, 0), 3);
    // The sort ignores case, giving Alpha 0, beta 1, gamma 2. A start of -1 searches from the top.
    EXPECT_EQ(SendMessageA(c, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("BETA")), 1);
    // Inserting at an index bypasses the sort: zeta becomes 0 and the others move down, so below
    // beta is 2 and gamma is 3.
    EXPECT_EQ(SendMessageA(c, CB_INSERTSTRING, 0, LPARAM("zeta")), 0);
    EXPECT_EQ(SendMessageA(c, CB_SETITEMDATA, 2, 77), TRUE);
    EXPECT_EQ(SendMessageA(c, CB_GETITEMDATA, 2, 0), 77);
    EXPECT_EQ(SendMessageA(c, CB_SELECTSTRING, WPARAM(-1), LPARAM("ga")), 3);
    EXPECT_EQ(Sel(c), "gamma");
    EXPECT_EQ(Text(c), "gamma");
    EXPECT_EQ(SendMessageA(c, CB_GETLBTEXTLEN, 0, 0), 4);
    // The marker shows whether a refused CB_GETLBTEXT wrote to the buffer anyway.
    char buf[8] = "#";
    EXPECT_EQ(SendMessageA(c, CB_GETLBTEXT, 9, LPARAM(buf)), CB_ERR);
    EXPECT_EQ(SendMessageA(c, CB_GETLBTEXTLEN, WPARAM(-1), 0), CB_ERR);
    EXPECT_EQ(SendMessageA(c, CB_GETITEMDATA, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(c, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_STREQ(buf, "#");
    // Returns the number of items left. The deleted item was the chosen one, so no choice remains.
    EXPECT_EQ(SendMessageA(c, CB_DELETESTRING, 3, 0), 3);
    EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
    HWND list = DroppedList();
    EXPECT_NE(list, 0u);
    SendMessageA(c, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
    DestroyWindow(c);
    EXPECT_EQ(SendMessageA(c, CB_GETCOUNT, 0, 0), 0);
    EXPECT_FALSE(IsWindow(list)); // its list went with it
}

} // namespace
