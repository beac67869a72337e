// The page strip: its scroll range, which cell a page lands in and how the strip scrolls to
// it, PgUp and PgDn at the edges and on the blank page after the last, Ctrl+click selection,
// the Goto Page dialog's ranges and choices, the cells' drawing and the right-click popup.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/cell_lists.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "core/shell/window_classes.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/kernel/memory.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/core/named_pages.h"
#include "tests/core/program_run_fixture.h"

namespace {

// The tests drive the page strip through its functions, simulated clicks and keys, and its dialog
// handlers, then check the shared page and strip globals, the selection list and the composed
// screen. The fixture builds a host window with the strip in it and a document of 20 named pages.
// MakeDocument replaces that document where a test needs another size. Cells have ids 11 to 24,
// two to a row, and the page in a cell is id - 10 + 2 * StripFirstRow. With StripFirstRow at 2,
// for instance, cell 13 holds page 7. Mouse and key tests must pump messages before they read
// results.
constexpr int kStripX = 730;
constexpr int kStripY = 73;
// Three colours that differ from each other and from black, so one pixel read from a cell tells a
// thumbnail, either stamp and a black page apart.
constexpr uint32_t kRed = 0xE01010;
constexpr uint32_t kStampB = 0x20A040;
constexpr uint32_t kStampW = 0x2040C0;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Page store, current page, strip and message table are program-wide globals, so one test's
// changes would reach the next. SetUp puts them in a known state and TearDown clears them again. A
// test that doesn't call MakeDocument itself works on 20 pages with page 1 current.
class PageStrip : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        Start();
        RegisterProgramResources();
        ClearUndoHistory();
        // Each message gets its own number as text, so a test can tell from the box which entry
        // was used as text and which as caption.
        for (int n : {226, 227})
            std::snprintf(MessageTable[n], sizeof MessageTable[n], "message %d", n);
        UndoEnabled = 0;
        // Both stamp bitmaps are written and the folder is set before the strip is created and the
        // first document is drawn. The folder is passed with a trailing slash.
        const std::string menures = folder_ + "/SYS/MENURES";
        std::filesystem::create_directories(menures);
        WriteTestBmp(menures + "/STAMPB.BMP", 98, 74, kStampB);
        WriteTestBmp(menures + "/STAMPW.BMP", 98, 74, kStampW);
        SetMenuResourceFolder((menures + "/").c_str());
        WNDCLASSA wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "StripTestHost";
        RegisterClassA(&wc);
        // A popup without a frame at 0,0 makes the host's client coordinates equal to screen
        // coordinates. Mouse clicks and pixel reads rely on that when they add only kStripX and
        // kStripY.
        host_ = CreateWindowExA(0, "StripTestHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                PlatInstance(), nullptr);
        ASSERT_TRUE(host_);
        RegisterPageWnd(PlatInstance());
        strip_ = CreatePageWnd(PlatInstance(), host_);
        ASSERT_TRUE(strip_);
        ShowWindow(strip_, SW_SHOW);
        GotoPageChosenNumber = 0;
        // Comes last because it selects page 1 in the strip, which must exist by then.
        MakeDocument(20);
    }
    void TearDown() override {
        // The slot is emptied only if it holds this test's popup, and before the window is
        // destroyed, so the panel table never keeps a dead handle from here.
        if (PanelWindows[kPanelRBEditWnd] == popup_)
            PanelWindows[kPanelRBEditWnd] = 0;
        if (popup_)
            DestroyWindow(popup_);
        if (strip_)
            DestroyWindow(strip_);
        // The host goes last: destroying it would also destroy the popup it owns, and the handle
        // in popup_ would then be stale.
        if (host_)
            DestroyWindow(host_);
        TestResetDialogHooks();
        ResetPageStrip();
        ClearStripCtrlHeld();
        AnimationMode = 0;
        RBEditTarget = 0;
        GotoPageChosenNumber = 0;
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        FreeDocumentPageLists();
        PageModified = DocumentModified = 0;
        UndoEnabled = 1;
        SetMenuResourceFolder("");
        std::memset(MessageTable, 0, sizeof MessageTable);
        ProgramRunTest::TearDown();
    }
    // A document of count named pages, page 1 current and shown in the strip.
    void MakeDocument(int count) {
        // The reset empties the old selection and sets the first row to 0, so the
        // SelectPageInStrip below starts from the top whatever the test did before. A count of 0
        // is allowed: page 1 is then the blank page after the last one.
        ResetPageStrip();
        MakeNamedPages(count);
        CurrentPageNumber = 1;
        PageListGetPage(&PageStore, &CurrentPage, 1);
        // Cleared so that the new document starts out unmodified, before the first selection is
        // made.
        PageModified = DocumentModified = 0;
        SelectPageInStrip(1);
        TestPumpUntilIdle();
    }
    // The pages of the strip's selection in list order.
    static std::vector<int> Selection() {
        std::vector<int> pages;
        for (const SelectedCellNode *n = StripSelection; n; n = n->next)
            pages.push_back(StripCellPage(n));
        return pages;
    }
    // A screen point, 10 pixels below the middle of the cell. The cell rectangle is relative to
    // the strip, so the strip's position is added.
    POINT CellCentre(int id) {
        RECT r;
        PageStripCellRect(id, &r);
        return POINT{kStripX + (r.left + r.right) / 2, kStripY + (r.top + r.bottom) / 2 + 10};
    }
    uint32_t CellPixel(int id) {
        const POINT p = CellCentre(id);
        return TestScreenPixel(p.x, p.y);
    }
    // The pixel one ring above the cell's top edge: light for a raised frame, dark for sunken.
    uint32_t FrameTopPixel(int id) {
        RECT r;
        PageStripCellRect(id, &r);
        return TestScreenPixel(kStripX + r.left + 20, kStripY + r.top - 1);
    }
    // The page must be in view, since its cell is worked out from the current first row: after
    // page 17 is selected from row 0 the row is 2, and page 18 is in cell 18 - 4 + 10 = 24. Focus
    // comes first so that the strip gets the key. Pumping between the steps lets the strip handle
    // the key press before the click, and the click before the release.
    void CtrlClickPage(int page) {
        SetFocus(strip_);
        TestKeyDown(VK_CONTROL);
        TestPumpUntilIdle();
        const POINT p = CellCentre(page - 2 * StripFirstRow + 10);
        TestClick(p.x, p.y);
        TestPumpUntilIdle();
        TestKeyUp(VK_CONTROL);
        TestPumpUntilIdle();
    }
    void ClickPage(int page) {
        const POINT p = CellCentre(page - 2 * StripFirstRow + 10);
        TestClick(p.x, p.y);
        TestPumpUntilIdle();
    }
    // Zero until created. GoogleTest runs TearDown even when an assertion in SetUp fails, so these
    // zeros tell it which windows there are to destroy.
    HWND host_ = 0, strip_ = 0, popup_ = 0;
};

TEST_F(PageStrip, ScrollMaximumLeavesRoomForTheEmptyCellAfterTheLastPage) {
    struct Case {
        int pages, maximum;
    };
    // Fourteen cells are in view and one is kept for the empty cell, so 13 pages still fit. After
    // that every two pages add a row: (pages - 12) / 2 rounded down gives 1 for 14 and 15, and 9
    // for 30.
    const Case cases[] = {{0, 0},  {1, 0},  {12, 0}, {13, 0}, {14, 1},
                          {15, 1}, {16, 2}, {20, 4}, {21, 4}, {30, 9}};
    for (const Case &c : cases) {
        EXPECT_EQ(PageStripScrollMaximum(c.pages), c.maximum) << c.pages << " pages";
        MakeDocument(c.pages);
        RedrawPageStrip();
        // Starting at -1 keeps a range that was never filled in from passing as 0.
        int low = -1, high = -1;
        GetScrollRange(PageStripScrollBar(), SB_CTL, &low, &high);
        EXPECT_EQ(low, 0) << c.pages << " pages";
        EXPECT_EQ(high, c.maximum) << c.pages << " pages";
    }
}

TEST_F(PageStrip, SelectingAPageScrollsItIntoTheLastRowOnlyWhenItIsOutOfView) {
    struct Case {
        int firstRow, page;
        int cell, rowAfter;
    };
    // When a page is out of view the new row is (page - 13) / 2, not below 0. Page 16 from row 8
    // gives row 1 and cell 16 - 2 + 10 = 24. Page 3 from row 5 would give a negative row, so it
    // stays at 0 and the page is in cell 13.
    const Case cases[] = {
        {8, 30, 24, 8}, // in view: no scrolling
        {8, 16, 24, 1}, // above the view: into the last row
        {8, 17, 11, 8}, {0, 1, 11, 0}, {0, 14, 24, 0}, {0, 15, 23, 1},
        {3, 7, 11, 3},  {5, 3, 13, 0}, {0, 31, 23, 9}, // the empty cell after the last page
    };
    MakeDocument(30);
    for (const Case &c : cases) {
        // Set directly, without a redraw, to put the view where the case needs it before the
        // selection.
        StripFirstRow = c.firstRow;
        EXPECT_EQ(SelectPageInStrip(c.page), c.page) << "page " << c.page;
        EXPECT_EQ(StripFirstRow, c.rowAfter) << "page " << c.page;
        EXPECT_EQ(PageStripSelectedCell(), c.cell) << "page " << c.page;
        EXPECT_EQ(CurrentPageNumber, c.page);
        EXPECT_EQ(Selection(), std::vector<int>{c.page});
    }
}

TEST_F(PageStrip, PagesOutOfRangeChangeNothingAndAnswerTheCount) {
    // Starting on page 4 shows that a refused number leaves the page alone and doesn't fall back
    // to page 1. With 20 pages the first refused number is 22, because 21 is the blank page after
    // the last.
    SelectPageInStrip(4);
    for (int n : {0, -3, 22, 100}) {
        EXPECT_EQ(SelectPageInStrip(n), 20) << n;
        EXPECT_EQ(CurrentPageNumber, 4) << n;
        EXPECT_EQ(GetPageCount(), 20) << n;
    }
}

TEST_F(PageStrip, ThePageAfterTheLastIsANewBlankPageInTheFirstEmptyCell) {
    EXPECT_EQ(SelectPageInStrip(21), 21);
    EXPECT_EQ(CurrentPageNumber, 21);
    EXPECT_EQ(StripFirstRow, 4);
    EXPECT_EQ(PageStripSelectedCell(), 21 - 8 + 10);
    EXPECT_TRUE(IsFreshBlankPage(&CurrentPage));
    // The blank page is current but not stored, so the list of names still ends at p20.
    EXPECT_EQ(NamedPages(), "p1 p2 p3 p4 p5 p6 p7 p8 p9 p10 p11 p12 p13 p14 p15 p16 p17 p18 p19 p20");
    // Going back leaves the untouched blank page out of the count.
    SelectPageInStrip(20);
    EXPECT_EQ(GetPageCount(), 20);
}

TEST_F(PageStrip, PreviousAndNextAtTheEdgesAndOnTheBlankPageAfterTheLast) {
    enum Key { Prev, Next };
    struct Case {
        int pages, from, firstRow;
        Key key;
        int to, rowAfter;
    };
    // Going back from blank page 21 scrolls although page 20 is already in view in cell 22: the
    // row drops from 4 to 3 and page 20 lands in cell 20 - 6 + 10 = 24. From blank page 22 the
    // step is from cell 24 to cell 23 and the row stays.
    const Case cases[] = {
        {20, 1, 0, Prev, 1, 0},                             // nothing before page 1
        {20, 1, 0, Next, 2, 0},   {20, 14, 0, Next, 15, 1}, // past the last cell: one row down
        {20, 3, 1, Prev, 2, 0},                             // on the first cell of the view: one row up
        {20, 15, 1, Prev, 14, 1}, {20, 20, 4, Next, 21, 4}, // the last page: a new blank page
        {20, 21, 4, Next, 21, 4},                           // nothing after the blank page
        {20, 21, 4, Prev, 20, 3},                           // odd blank page: one row up, the cell after
        {21, 22, 4, Prev, 21, 4},                           // even blank page: the cell before
        {0, 1, 0, Prev, 1, 0},                              // an empty document stays on its blank page
    };
    for (const Case &c : cases) {
        MakeDocument(c.pages);
        SelectPageInStrip(c.from);
        // Set after the selection, which may itself have scrolled, so that the key starts from
        // exactly this row.
        StripFirstRow = c.firstRow;
        if (c.key == Prev)
            PageStripSelectPrevious();
        else
            PageStripSelectNext();
        EXPECT_EQ(CurrentPageNumber, c.to)
            << c.pages << " pages, from " << c.from << (c.key ? " next" : " prev");
        EXPECT_EQ(StripFirstRow, c.rowAfter) << c.pages << " pages, from " << c.from;
        EXPECT_EQ(PageStripSelectedCell(), c.to - 2 * StripFirstRow + 10);
        // Stepping onto the blank page or off it must not add a stored page.
        EXPECT_EQ(GetPageCount(), c.pages);
    }
}

TEST_F(PageStrip, FirstAndLastGoToTheEndsOfTheDocument) {
    struct Case {
        int pages, lastCell, lastRow;
    };
    // The last page is shown at the scroll maximum, so the empty cell after it is in view too.
    // Page 14 would fit in cell 24 at row 0, yet the row becomes 1 and the page is in cell 14 - 2
    // + 10 = 22.
    const Case cases[] = {{13, 23, 0}, {14, 22, 1}, {15, 23, 1}, {16, 22, 2}, {20, 22, 4}};
    for (const Case &c : cases) {
        MakeDocument(c.pages);
        GotoLastPage();
        EXPECT_EQ(CurrentPageNumber, c.pages);
        EXPECT_EQ(StripFirstRow, c.lastRow) << c.pages;
        EXPECT_EQ(PageStripSelectedCell(), c.lastCell) << c.pages;
        GotoFirstPage();
        EXPECT_EQ(CurrentPageNumber, 1);
        EXPECT_EQ(StripFirstRow, 0);
        EXPECT_EQ(PageStripSelectedCell(), 11);
    }
}

TEST_F(PageStrip, CtrlClicksBuildTheSelectionWhileTheCurrentPageStays) {
    struct Step {
        int page;
        bool ctrl;
        std::vector<int> selection;
        int current;
    };
    // The steps build on each other, so their order matters: each expected selection is the result
    // of all the clicks before it.
    const Step steps[] = {
        {3, true, {1, 3}, 1},       {5, true, {1, 3, 5}, 1},
        {7, true, {1, 3, 5, 7}, 1}, {5, true, {1, 3, 7}, 1}, // selected again: dropped
        {1, true, {1, 3, 7}, 1},                             // the current page: unchanged
        {4, false, {4}, 4},                                  // a plain click starts afresh
        {6, true, {4, 6}, 4},
    };
    for (const Step &s : steps) {
        if (s.ctrl)
            CtrlClickPage(s.page);
        else
            ClickPage(s.page);
        EXPECT_EQ(Selection(), s.selection) << "click on " << s.page;
        EXPECT_EQ(CurrentPageNumber, s.current) << "click on " << s.page;
        EXPECT_EQ(PageStripSelectionCount(), int(s.selection.size())) << "click on " << s.page;
        EXPECT_EQ(StripCtrlHeld, 0);
    }
    // The selected cells are drawn sunken, the others raised.
    EXPECT_EQ(FrameTopPixel(14), kFrameDark);
    EXPECT_EQ(FrameTopPixel(16), kFrameDark);
    EXPECT_EQ(FrameTopPixel(15), kFrameLight);
}

TEST_F(PageStrip, CtrlClickOnAnEmptySelectionEntersThePage) {
    // The reset empties the selection but leaves the 20 pages stored, so page 9 is still there to
    // be clicked.
    ResetPageStrip();
    CtrlClickPage(9);
    EXPECT_EQ(CurrentPageNumber, 9);
    EXPECT_EQ(Selection(), std::vector<int>{9});
}

TEST_F(PageStrip, CtrlReleasedElsewhereDoesNotStickToTheStrip) {
    SetFocus(strip_);
    TestKeyDown(VK_CONTROL);
    TestPumpUntilIdle();
    EXPECT_EQ(StripCtrlHeld, 1);
    // Keys go to the window with the focus, so the host gets the release and the strip doesn't.
    // The flag must still end at 0, or the plain click below would extend the selection.
    SetFocus(host_);
    TestKeyUp(VK_CONTROL);
    TestPumpUntilIdle();
    EXPECT_EQ(StripCtrlHeld, 0);
    ClickPage(6);
    EXPECT_EQ(CurrentPageNumber, 6);
    EXPECT_EQ(Selection(), std::vector<int>{6});
}

TEST_F(PageStrip, CellsShowThumbnailsBlackPagesAndTheEmptyPageStamps) {
    // Page 3 with a red thumbnail; page 2 with one too but nothing on the page.
    FreePageContents(&CurrentPage);
    // The three pages built here replace the 20 from SetUp, because the named pages don't give
    // control over which page has a thumbnail or content.
    PageListClear(&PageStore);
    for (int n = 1; n <= 3; n++) {
        PageRecord page;
        InitPageRecord(&page);
        if (n != 2)
            std::snprintf(page.background.path, sizeof page.background.path, "p%d", n);
        if (n >= 2) {
            // GHND memory is movable, so it has to be locked to get a pointer to the pixels and
            // unlocked again after the fill.
            page.thumbnail = GlobalAlloc(GHND, kThumbnailBytes);
            auto *pixels = static_cast<uint32_t *>(GlobalLock(page.thumbnail));
            for (int i = 0; i < kThumbnailWidth * kThumbnailHeight; i++)
                pixels[i] = kRed;
            GlobalUnlock(page.thumbnail);
        }
        PageListAppend(&PageStore, &page);
        FreePageContents(&page);
    }
    ResetPageStrip();
    CurrentPageNumber = 1;
    PageListGetPage(&PageStore, &CurrentPage, 1);
    SelectPageInStrip(1);
    TestPumpUntilIdle();
    // Page 1 has content but no thumbnail, and page 2 has a thumbnail but no content: both are
    // black. Only page 3, with both, shows its red pixels. The first empty cell, 14, gets one
    // stamp and the cells after it up to the last, 24, get the other.
    EXPECT_EQ(CellPixel(11), 0x000000u);
    EXPECT_EQ(CellPixel(12), 0x000000u);
    EXPECT_EQ(CellPixel(13), kRed);
    EXPECT_EQ(CellPixel(14), kStampB);
    EXPECT_EQ(CellPixel(15), kStampW);
    EXPECT_EQ(CellPixel(24), kStampW);
    EXPECT_EQ(FrameTopPixel(11), kFrameDark);
    EXPECT_EQ(FrameTopPixel(12), kFrameLight);
    EXPECT_EQ(FrameTopPixel(14), kFrameLight);
}

TEST_F(PageStrip, TheGotoDialogsUpDownStopsAtThirtyAndItsTrackbarAtTheLastPage) {
    MakeDocument(50);
    struct Seen {
        int upLow = 0, upHigh = 0, trackLow = 0, trackHigh = 0;
        std::string editAtStart;
        std::vector<std::string> texts;
        std::vector<int> chosen;
    } seen;
    // Queued before the click because the callback works the dialog while it is open. The results
    // go into seen, which outlives the callback, and are checked after the dialog has closed.
    TestQueueDialogAnswer("PAGEDB", -5, [&](HWND dialog) {
        HWND upDown = GetDlgItem(dialog, 100);
        HWND track = GetDlgItem(dialog, 101); // the trackbar, made with the dialog
        ASSERT_TRUE(upDown);
        ASSERT_TRUE(track);
        SendMessageA(upDown, UDM_GETRANGE32, WPARAM(&seen.upLow), LPARAM(&seen.upHigh));
        seen.trackLow = int(SendMessageA(track, TBM_GETRANGEMIN, 0, 0));
        seen.trackHigh = int(SendMessageA(track, TBM_GETRANGEMAX, 0, 0));
        char text[32] = {};
        GetDlgItemTextA(dialog, 11, text, sizeof text);
        seen.editAtStart = text;
        // Records the edit text and the trackbar position together after each step, so the two
        // lists can be compared entry by entry to show that the controls agree.
        auto look = [&] {
            GetDlgItemTextA(dialog, 11, text, sizeof text);
            seen.texts.push_back(text);
            seen.chosen.push_back(int(SendMessageA(track, TBM_GETPOS, 0, 0)));
        };
        SendMessageA(dialog, WM_HSCROLL, TB_PAGEDOWN, LPARAM(track)); // 0 -> 2
        look();
        SendMessageA(dialog, WM_HSCROLL, TB_PAGEUP, LPARAM(track)); // not below 1
        look();
        // TBM_SETPOS moves the thumb without telling the dialog, so the WM_HSCROLL that a real
        // drag would cause is sent by hand.
        SendMessageA(track, TBM_SETPOS, TRUE, 49);
        SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 49), LPARAM(track));
        look();
        SendMessageA(dialog, WM_HSCROLL, TB_PAGEDOWN, LPARAM(track)); // not above 50
        look();
        // Page 12 lies within both ranges, the up-down's 1 to 30 and the trackbar's 1 to 50.
        SetDlgItemTextA(dialog, 11, "12");
        SendMessageA(dialog, WM_VSCROLL, SB_THUMBPOSITION, LPARAM(upDown)); // the trackbar follows
        look();
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    PageWndOnLButtonDown(strip_, 2);
    PageWndOnLButtonUp(strip_, 2);
    TestPumpUntilIdle();
    EXPECT_EQ(seen.upLow, 1);
    EXPECT_EQ(seen.upHigh, 30);
    EXPECT_EQ(seen.trackLow, 1);
    EXPECT_EQ(seen.trackHigh, 50);
    EXPECT_EQ(seen.editAtStart, "");
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"2", "1", "49", "50", "12"}));
    EXPECT_EQ(seen.chosen, (std::vector<int>{2, 1, 49, 50, 12}));
    EXPECT_EQ(CurrentPageNumber, 12);
    EXPECT_EQ(GotoPageChosenNumber, 12);
}

TEST_F(PageStrip, CancellingTheGotoDialogKeepsThePageAndItsNumber) {
    SelectPageInStrip(7);
    // Made to differ from the current page, so the check for 7 below proves that cancelling puts
    // the number back.
    StripClickedPage = 3;
    TestQueueDialogAnswer("PAGEDB", -5, [](HWND dialog) {
        SetDlgItemTextA(dialog, 11, "15");
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    PageWndOnLButtonDown(strip_, 2);
    PageWndOnLButtonUp(strip_, 2);
    TestPumpUntilIdle();
    EXPECT_EQ(CurrentPageNumber, 7);
    EXPECT_EQ(StripClickedPage, 7);
    EXPECT_EQ(GotoPageChosenNumber, 15); // kept for the next opening
}

TEST_F(PageStrip, RightClickOpensTheEditPopupForThePageUnderThePointer) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PopupProc;
    wc.hInstance = PlatInstance();
    wc.lpszClassName = "StripTestPopup";
    RegisterClassA(&wc);
    // Created hidden, so being visible later shows that the right click opened it. It has to be in
    // the panel table before the click.
    popup_ =
        CreateWindowExA(0, "StripTestPopup", "", WS_POPUP, 0, 0, 100, 120, host_, 0, PlatInstance(), nullptr);
    PanelWindows[kPanelRBEditWnd] = popup_;
    StripFirstRow = 2;
    RedrawPageStrip();
    // With the first row at 2, cell 13 holds page 13 - 10 + 4 = 7. The current page must stay 1.
    const POINT p = CellCentre(13);
    TestClick(p.x, p.y, 1);
    TestPumpUntilIdle();
    EXPECT_TRUE(IsWindowVisible(popup_));
    EXPECT_EQ(ContextMenuPage, 7);
    EXPECT_EQ(RBEditTarget, kRBEditPages);
    EXPECT_EQ(CurrentPageNumber, 1);
    // Beyond the first empty cell nothing opens.
    ShowWindow(popup_, SW_HIDE);
    ContextMenuPage = 0;
    MakeDocument(3);
    // With 3 pages the first empty cell is 14, so cell 16 is two cells beyond it.
    const POINT q = CellCentre(16);
    TestClick(q.x, q.y, 1);
    TestPumpUntilIdle();
    EXPECT_FALSE(IsWindowVisible(popup_));
    EXPECT_EQ(ContextMenuPage, 0);
}

TEST_F(PageStrip, AnAnimationRefusesCellsBeyondItsPageLimit) {
    MakeDocument(kAnimationPageLimit + 1);
    AnimationMode = 1;
    const int before = TestMessageBoxCount();
    // The answer is queued before the selection that brings up the box, so that the box is closed
    // and the call can return.
    TestQueueMessageBoxAnswer(IDOK);
    SelectPageInStrip(kAnimationPageLimit + 1);
    TestPumpUntilIdle();
    ASSERT_EQ(TestMessageBoxCount(), before + 1);
    EXPECT_EQ(TestLastMessageBox().text, "message 227");
    EXPECT_EQ(TestLastMessageBox().caption, "message 226");
    EXPECT_EQ(CurrentPageNumber, 1);
    // The limit itself is still accepted; only the page after it is refused.
    SelectPageInStrip(kAnimationPageLimit);
    EXPECT_EQ(CurrentPageNumber, kAnimationPageLimit);
    AnimationMode = 0;
}

TEST_F(PageStrip, ResetClearsTheSelectionTheRowAndTheClickedPage) {
    SelectPageInStrip(17);
    CtrlClickPage(18);
    // Checked first, so that the empty state after the reset is a real change. Selecting page 17
    // also scrolled the strip to row 2.
    ASSERT_EQ(Selection(), (std::vector<int>{17, 18}));
    ResetPageStrip();
    EXPECT_EQ(StripSelection, nullptr);
    EXPECT_EQ(PageStripSelectionCount(), 0);
    // 0 means no cell, since the ids of page cells start at 11.
    EXPECT_EQ(PageStripSelectedCell(), 0);
    EXPECT_EQ(StripFirstRow, 0);
    EXPECT_EQ(StripClickedPage, 0);
}

} // namespace
