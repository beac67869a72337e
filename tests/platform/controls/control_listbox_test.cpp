// LISTBOX: items, sorting and searching, single / multiple / extended selection by mouse
// and keyboard, double clicks, the own scroll bar and bad indexes.
#include <cstring>

#include "tests/platform/controls/control_test_util.h"

using namespace ctltest;

namespace {

// Drives list box windows with messages and simulated mouse and keyboard input, then checks the
// replies, the notes in the parent's log and, in one test, screen pixels. List fills a control and
// then empties that log, so a test reads only what it caused itself. Reading the log takes out
// notes of every kind, so each check starts from the one before it. Item points are worked out
// from the current top index and hold only until the list scrolls. Separate clicks need a clock
// step between them, or two on one spot count as a double click.
class ListBox : public ControlTest {
  protected:
    // Item i gets the text "item i", so index and text agree as long as the style has no LBS_SORT;
    // sorted, "item 10" would come before "item 2".
    HWND List(DWORD style, int count, int height = 150, int id = 40) {
        HWND l = Make(WC_LISTBOXA, "", style, 20, 20, 160, height, id);
        for (int i = 0; i < count; i++) {
            std::string s = "item " + std::to_string(i);
            SendMessageA(l, LB_ADDSTRING, 0, LPARAM(s.c_str()));
        }
        // Pumping first lets anything still queued from creation reach the log before Take empties
        // it.
        TestPumpUntilIdle();
        Take();
        return l;
    }
    int ItemH(HWND l) { return int(SendMessageA(l, LB_GETITEMHEIGHT, 0, 0)); }
    // Screen point of the middle of item i as shown now.
    POINT ItemPt(HWND l, int i) {
        int top = int(SendMessageA(l, LB_GETTOPINDEX, 0, 0));
        // With top index 3 and 16-pixel items, item 5 lies at y = 2 * 16 + 8 = 40. An item
        // scrolled out of view gives a point outside the visible rows, so scroll to it first.
        return Screen(l, 30, (i - top) * ItemH(l) + ItemH(l) / 2);
    }
    void ClickItem(HWND l, int i) {
        POINT p = ItemPt(l, i);
        TestClick(p.x, p.y);
    }
    std::string ItemText(HWND l, int i) {
        // Zeroed, so a call that writes nothing gives an empty string. Texts must fit in 255
        // characters, as the message carries no buffer size.
        char buf[256] = {};
        SendMessageA(l, LB_GETTEXT, WPARAM(i), LPARAM(buf));
        return buf;
    }
    std::vector<int> SelItems(HWND l) {
        int out[100];
        int n = int(SendMessageA(l, LB_GETSELITEMS, 100, LPARAM(out)));
        // A single-selection list answers LB_ERR, which is -1; max turns that into an empty vector
        // instead of a range that ends before it starts.
        return std::vector<int>(out, out + std::max(n, 0));
    }
};

TEST_F(ListBox, ItemsSortSearchAndCarryData) {
    HWND l = Make(WC_LISTBOXA, "", LBS_SORT | LBS_HASSTRINGS, 10, 10, 150, 100, 1);
    for (const char *s : {"pear", "Apple", "fig", "apricot", "Fig"})
        SendMessageA(l, LB_ADDSTRING, 0, LPARAM(s));
    std::vector<std::string> got;
    for (int i = 0; i < SendMessageA(l, LB_GETCOUNT, 0, 0); i++)
        got.push_back(ItemText(l, i));
    // The order ignores case: "Apple" precedes "apricot" because p sorts before r. "fig" and "Fig"
    // compare equal and keep the order in which they were added.
    EXPECT_EQ(got, std::vector<std::string>({"Apple", "apricot", "fig", "Fig", "pear"}));
    EXPECT_EQ(SendMessageA(l, LB_INSERTSTRING, 1, LPARAM("zz")), 1); // no sorting on insert
    EXPECT_EQ(ItemText(l, 1), "zz");
    // Index -1 appends. The list is now Apple, zz, apricot, fig, Fig, pear, last, and the searches
    // below count on these positions.
    EXPECT_EQ(SendMessageA(l, LB_INSERTSTRING, -1, LPARAM("last")), 6);
    EXPECT_EQ(SendMessageA(l, LB_INSERTSTRING, 99, LPARAM("x")), LB_ERR);
    EXPECT_EQ(SendMessageA(l, LB_SETITEMDATA, 2, 1234), TRUE);
    EXPECT_EQ(SendMessageA(l, LB_GETITEMDATA, 2, 0), 1234);
    // A search begins at the item after start, ignores case and wraps at the end, with -1 meaning
    // from the top. "ap" from 0 passes zz and finds apricot at 2; from 2 it wraps round to Apple
    // at 0. The exact form refuses a mere prefix such as "fi".
    struct Find {
        UINT msg;
        int start;
        const char *text;
        LRESULT expect;
    } finds[] = {
        {LB_FINDSTRING, -1, "AP", 0},      {LB_FINDSTRING, 0, "ap", 2},
        {LB_FINDSTRING, 2, "ap", 0},       {LB_FINDSTRINGEXACT, -1, "FIG", 3},
        {LB_FINDSTRINGEXACT, 3, "fig", 4}, {LB_FINDSTRINGEXACT, -1, "fi", LB_ERR},
        {LB_FINDSTRING, -1, "q", LB_ERR},
    };
    for (const Find &f : finds)
        EXPECT_EQ(SendMessageA(l, f.msg, WPARAM(f.start), LPARAM(f.text)), f.expect)
            << f.text << " from " << f.start;
    // The reply is the number of items left, 6 of 7. Removing zz moves apricot from index 2 to 1.
    EXPECT_EQ(SendMessageA(l, LB_DELETESTRING, 1, 0), 6);
    EXPECT_EQ(ItemText(l, 1), "apricot");
    EXPECT_EQ(SendMessageA(l, LB_GETITEMDATA, 1, 0), 1234); // data moved with its item
    SendMessageA(l, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(l, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListBox, BadIndexesGiveLbErrAndNeverWrite) {
    HWND l = List(LBS_NOTIFY, 3);
    char buf[16];
    // A known filler makes a stray write visible when the first byte is checked after the loop.
    std::memset(buf, '#', sizeof buf);
    // With three items, 3 is the first index past the end. The failed deletions leave the count
    // alone, so 3 stays out of range on every line of the loop.
    for (int i : {-1, 3, 1000}) {
        EXPECT_EQ(SendMessageA(l, LB_GETTEXT, WPARAM(i), LPARAM(buf)), LB_ERR);
        EXPECT_EQ(SendMessageA(l, LB_GETTEXTLEN, WPARAM(i), 0), LB_ERR);
        EXPECT_EQ(SendMessageA(l, LB_GETITEMDATA, WPARAM(i), 0), LB_ERR);
        EXPECT_EQ(SendMessageA(l, LB_SETITEMDATA, WPARAM(i), 5), LB_ERR);
        EXPECT_EQ(SendMessageA(l, LB_DELETESTRING, WPARAM(i), 0), LB_ERR);
        EXPECT_EQ(SendMessageA(l, LB_GETSEL, WPARAM(i), 0), LB_ERR);
    }
    EXPECT_EQ(buf[0], '#');
    EXPECT_EQ(SendMessageA(l, LB_GETTEXT, 0, 0), LB_ERR);     // no buffer
    EXPECT_EQ(SendMessageA(l, LB_GETSELCOUNT, 0, 0), LB_ERR); // single selection
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(l, LB_SETCURSEL, 7, 0), LB_ERR);
    DestroyWindow(l);
    // The handle is dead, so no list box answers and the result is a plain 0, not LB_ERR.
    EXPECT_EQ(SendMessageA(l, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListBox, SingleSelectionNotifiesUserChangesOnly) {
    HWND l = List(LBS_NOTIFY, 5);
    EXPECT_EQ(SendMessageA(l, LB_SETCURSEL, 2, 0), 2);
    EXPECT_TRUE(TakeOf(WM_COMMAND).empty()); // the program's own change is silent
    ClickItem(l, 4);
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 4);
    std::vector<Note> n = TakeOf(WM_COMMAND);
    // Counting one exact note, with List's default id 40 as its value, leaves room for other codes
    // that the click may cause.
    EXPECT_EQ(std::count(n.begin(), n.end(), Note{WM_COMMAND, LBN_SELCHANGE, 40, l}), 1);
    // Long enough that the next click on this item is not taken as the second half of a double
    // click.
    TestAdvanceClock(600);
    ClickItem(l, 4); // the same item again: no change
    n = TakeOf(WM_COMMAND);
    EXPECT_EQ(std::count(n.begin(), n.end(), Note{WM_COMMAND, LBN_SELCHANGE, 40, l}), 0);
    // Index -1 clears the selection, and the reply is LB_ERR even though the call did its work.
    EXPECT_EQ(SendMessageA(l, LB_SETCURSEL, WPARAM(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), LB_ERR);
    // Without LBS_NOTIFY the parent hears nothing.
    HWND quiet = List(0, 3, 100, 41);
    ClickItem(quiet, 1);
    // Both lists start at the same corner, so this proves the click reached the newer one.
    // Otherwise the silence checked below could just mean a missed click.
    EXPECT_EQ(SendMessageA(quiet, LB_GETCURSEL, 0, 0), 1);
    for (const Note &x : TakeOf(WM_COMMAND))
        EXPECT_NE(x.code, int(LBN_SELCHANGE));
}

TEST_F(ListBox, MultipleSelectionTogglesEachClickedItem) {
    HWND l = List(LBS_NOTIFY | LBS_MULTIPLESEL, 6);
    ClickItem(l, 1);
    TestAdvanceClock(600);
    ClickItem(l, 4);
    TestAdvanceClock(600);
    ClickItem(l, 2);
    TestAdvanceClock(600);
    ClickItem(l, 1);
    // The clicks give {1}, {1, 4}, {1, 2, 4} and, with the second click on 1, {2, 4}. The indexes
    // come back in ascending order, not in click order.
    EXPECT_EQ(SelItems(l), std::vector<int>({2, 4}));
    EXPECT_EQ(SendMessageA(l, LB_GETSELCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(l, LB_GETSEL, 4, 0), 1);
    EXPECT_EQ(SendMessageA(l, LB_GETSEL, 1, 0), 0);
    // Index -1 addresses every item at once.
    SendMessageA(l, LB_SETSEL, TRUE, -1);
    EXPECT_EQ(SendMessageA(l, LB_GETSELCOUNT, 0, 0), 6);
    int two[2] = {-1, -1};
    EXPECT_EQ(SendMessageA(l, LB_GETSELITEMS, 2, LPARAM(two)), 2); // never more than asked
    EXPECT_EQ(two[1], 1);
    // LB_SETCURSEL belongs to single-selection lists, just as LB_GETSELCOUNT is refused by those.
    EXPECT_EQ(SendMessageA(l, LB_SETCURSEL, 1, 0), LB_ERR);
}

TEST_F(ListBox, ExtendedSelectionWithCtrlAndShift) {
    HWND l = List(LBS_NOTIFY | LBS_EXTENDEDSEL, 8);
    // All steps run on one list, so each result builds on the one before and the order matters.
    // The Ctrl click on 3 deselects it but still makes it the anchor, which is why the next Shift
    // click on 1 selects 1 to 3.
    struct Step {
        int item;
        bool ctrl, shift;
        std::vector<int> selected;
    } steps[] = {
        {2, false, false, {2}},
        {5, false, true, {2, 3, 4, 5}},    // Shift: range from the anchor
        {7, true, false, {2, 3, 4, 5, 7}}, // Ctrl: toggle, new anchor
        {3, true, false, {2, 4, 5, 7}},
        {1, false, true, {1, 2, 3}}, // Shift from the anchor (3), others dropped
        {6, false, false, {6}},
    };
    for (const Step &s : steps) {
        TestAdvanceClock(600);
        // The modifiers are down only around the click; a key left down would change the meaning
        // of the next step.
        if (s.ctrl)
            TestKeyDown(VK_CONTROL);
        if (s.shift)
            TestKeyDown(VK_SHIFT);
        ClickItem(l, s.item);
        if (s.ctrl)
            TestKeyUp(VK_CONTROL);
        if (s.shift)
            TestKeyUp(VK_SHIFT);
        EXPECT_EQ(SelItems(l), s.selected) << "after item " << s.item;
    }
    // Deleting from the last selected to the first, as the document list does.
    SendMessageA(l, LB_SETSEL, TRUE, 1);
    // Item 6 is still selected from the last step, so the selection is now {1, 4, 6}.
    SendMessageA(l, LB_SETSEL, TRUE, 4);
    std::vector<int> sel = SelItems(l);
    // Each deletion moves the later items down by one. Going backwards (6, 4, 1) keeps the
    // remaining indexes valid; going forwards, deleting 1 would leave old item 4 at index 3.
    for (auto it = sel.rbegin(); it != sel.rend(); ++it)
        SendMessageA(l, LB_DELETESTRING, WPARAM(*it), 0);
    EXPECT_EQ(SendMessageA(l, LB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessageA(l, LB_GETSELCOUNT, 0, 0), 0);
}

TEST_F(ListBox, DoubleClickIsDetectedByTimeAndDistance) {
    HWND l = List(LBS_NOTIFY, 5);
    // Empties the log on each call, so a count covers only the clicks since the previous count.
    auto dblclicks = [&] {
        int n = 0;
        for (const Note &x : TakeOf(WM_COMMAND))
            n += x.code == int(LBN_DBLCLK);
        return n;
    };
    POINT p = ItemPt(l, 1);
    TestClick(p.x, p.y);
    TestAdvanceClock(200);
    // Two pixels across and one down after 200 ms still pairs with the first click.
    TestClick(p.x + 2, p.y + 1);
    EXPECT_EQ(dblclicks(), 1);
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 1);
    // Separates the next attempt from the pair above, so that its first click starts afresh.
    TestAdvanceClock(600);
    TestClick(p.x, p.y);
    TestAdvanceClock(501); // too slow
    TestClick(p.x, p.y);
    EXPECT_EQ(dblclicks(), 0);
    TestAdvanceClock(600);
    TestClick(p.x, p.y);
    // The clock has not moved since the last click, so only the distance can keep these two apart.
    TestClick(p.x + 10, p.y); // too far
    EXPECT_EQ(dblclicks(), 0);
    TestAdvanceClock(600);
    ClickItem(l, 1);
    ClickItem(l, 2); // another item
    EXPECT_EQ(dblclicks(), 0);
}

TEST_F(ListBox, KeyboardMovesTheSelectionAndTypedLettersFindItems) {
    HWND l = Make(WC_LISTBOXA, "", LBS_NOTIFY | WS_VSCROLL, 20, 20, 160, 100, 40);
    for (const char *s : {"alpha", "beta", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
                          "india", "juliet", "kilo"})
        SendMessageA(l, LB_ADDSTRING, 0, LPARAM(s));
    EXPECT_EQ(SendMessageA(l, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
    SetFocus(l);
    // Keys go to the window with the focus, so that is set first; any note the focus change caused
    // is then dropped.
    Take();
    // A zero key means the step types chars instead. The value -2 stands for the last row of the
    // first page, which depends on the font. Typed letters search onward from the selection: "b"
    // goes to beta, then bravo, and "B" wraps back to beta.
    struct Step {
        UINT key;
        const char *chars;
        int sel;
    } steps[] = {
        {VK_DOWN, nullptr, 0}, {VK_DOWN, nullptr, 1}, {VK_END, nullptr, 11},
        {VK_UP, nullptr, 10},  {VK_HOME, nullptr, 0}, {VK_NEXT, nullptr, -2},
        {0, "b", 1},           {0, "b", 2},           {0, "B", 1},
        {0, "h", 8},
    };
    int rows = 100 / ItemH(l);
    for (const Step &s : steps) {
        if (s.key)
            TestKey(s.key);
        else
            TestTypeText(s.chars);
        int expect = s.sel == -2 ? rows - 1 : s.sel;
        EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), expect);
        int top = int(SendMessageA(l, LB_GETTOPINDEX, 0, 0));
        EXPECT_TRUE(expect >= top && expect < top + rows) << "selection scrolled into view";
    }
    std::vector<int> codes = CodesOf(WM_COMMAND);
    // Every step lands on a different item from the one before, so ten steps give ten changes.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), int(LBN_SELCHANGE)), 10);
}

TEST_F(ListBox, OwnScrollBarScrollsByLinePageAndThumb) {
    // LBS_NOINTEGRALHEIGHT keeps the height asked for instead of cutting it to whole rows.
    HWND l = List(LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 40, 150);
    RECT rc;
    GetClientRect(l, &rc);
    // The division drops a partly visible last row, so rows counts full rows only.
    int rows = rc.bottom / ItemH(l);
    auto top = [&] { return int(SendMessageA(l, LB_GETTOPINDEX, 0, 0)); };
    // The bar lies inside the client rectangle, in its last 16 pixels, so 8 from the right edge is
    // its middle.
    ClickAt(l, rc.right - 8, rc.bottom - 8); // down arrow
    EXPECT_EQ(top(), 1);
    ClickAt(l, rc.right - 8, 8); // up arrow
    EXPECT_EQ(top(), 0);
    ClickAt(l, rc.right - 8, rc.bottom - 24); // page area below the thumb
    // A page moves one row less than fits, so the old last row becomes the new first.
    EXPECT_EQ(top(), rows - 1);
    // Dragging the thumb to the bottom shows the last page.
    plat::ScrollValues v;
    v.min = 0;
    // Forty items give positions 0 to 39. With a page of rows, the last position is 39 - rows + 1;
    // ten rows would give 30, showing items 30 to 39.
    v.max = 39;
    v.page = UINT(rows);
    v.pos = top();
    plat::ScrollGeom g = plat::ComputeScrollGeom(RECT{rc.right - 16, 0, rc.right, rc.bottom}, true, v);
    ASSERT_TRUE(g.hasThumb);
    POINT thumb = Screen(l, rc.right - 8, (g.thumb.top + g.thumb.bottom) / 2);
    TestMouseDown(thumb.x, thumb.y);
    // The end point is far below the list, so the drag has to go on outside the window.
    POINT end = Screen(l, rc.right - 8, rc.bottom + 200);
    TestMouseMove(end.x, end.y);
    TestMouseUp(end.x, end.y);
    EXPECT_EQ(top(), 40 - rows);
    EXPECT_EQ(GetCapture(), 0u);
    // Clicks on the bar never change the selection.
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), LB_ERR);
    // Here 0 means success, not the earlier top index.
    EXPECT_EQ(SendMessageA(l, LB_SETTOPINDEX, 2, 0), 0);
    EXPECT_EQ(top(), 2);
    EXPECT_EQ(SendMessageA(l, LB_SETTOPINDEX, 99, 0), LB_ERR);
}

TEST_F(ListBox, SelectedItemsDrawInTheSelectionColour) {
    HWND l = List(LBS_NOTIFY, 3);
    SendMessageA(l, LB_SETCURSEL, 1, 0);
    TestPumpUntilIdle();
    POINT sel = ItemPt(l, 1), other = ItemPt(l, 2);
    // A hundred pixels to the right of the item point is past the short text, so the pixel shows
    // pure background.
    EXPECT_EQ(TestScreenPixel(sel.x + 100, sel.y), 0x0A246Au);
    EXPECT_EQ(TestScreenPixel(other.x + 100, other.y), 0xFFFFFFu);
}

} // namespace
