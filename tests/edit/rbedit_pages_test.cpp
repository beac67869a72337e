// The edit popup opened on the page strip: Copy, Cut, Paste and Delete on the right-clicked
// page through the page clipboard.
#include <gtest/gtest.h>

#include <string>

#include "core/document/cell_lists.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/shell/main_window.h"
#include "core/shell/window_classes.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/lifecycle.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tests/core/named_pages.h"
#include "tests/core/program_run_fixture.h"

namespace {

// Sends real button messages to the edit popup and checks the page strip's order as a string of
// page names. SetUp builds five pages and registers the popup, Run aims it at a page and clicks a
// row, and the tests read the page store back. State lives in program globals, so TearDown must
// empty them before the next test.
class RBEditPages : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        Start();
        RegisterProgramResources();
        MakeNamedPages(5);
        // Building the pages may leave these flags set, so they are cleared last and a later 1
        // comes from the popup's commands.
        DocumentModified = 0;
        PageModified = 0;
        owner_ = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                 PlatInstance(), nullptr);
        RegisterRBEditWnd(PlatInstance());
        popup_ = CreateRBEditWnd(PlatInstance(), owner_);
        ASSERT_NE(popup_, static_cast<HWND>(0));
        PanelWindows[kPanelRBEditWnd] = popup_;
    }
    void TearDown() override {
        // The table entry goes before the window, so it does not hold a dead handle; the popup
        // goes before its owner.
        PanelWindows[kPanelRBEditWnd] = 0;
        DestroyWindow(popup_);
        DestroyWindow(owner_);
        RBEditTarget = 0;
        FreeSelectedCells(StripSelection, &StripSelection, nullptr, 0);
        FreePageContents(&CurrentPage);
        FreePageContents(&ScratchPage);
        PageListClear(&PageClipboard);
        FreeDocumentPageLists();
        ClearUndoHistory();
        TestResetDialogHooks();
        ProgramRunTest::TearDown();
    }
    // A right click on page clicked of the strip, then a click on the button.
    void Run(int clicked, int button) {
        ShowDropListAt(owner_, 200, 200);
        RBEditTarget = kRBEditPages;
        ContextMenuPage = clicked;
        // Middle of a 30-pixel row: button 3 gives y = 30 * 2 + 15 = 75.
        const LPARAM at = MAKELONG(50, 30 * (button - 1) + 15);
        SendMessageA(popup_, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(popup_, WM_LBUTTONUP, 0, at);
    }
    HWND owner_ = 0, popup_ = 0;
};

TEST_F(RBEditPages, CopyThenPasteInsertsTheCurrentPageBeforeTheClickedOne) {
    CurrentPageNumber = 2;
    PageListGetPage(&PageStore, &CurrentPage, 2);
    Run(2, 1);
    EXPECT_EQ(NamedPages(), "p1 p2 p3 p4 p5");
    Run(4, 3);
    EXPECT_EQ(NamedPages(), "p1 p2 p3 p2 p4 p5");
    EXPECT_EQ(DocumentModified, 1);
}

TEST_F(RBEditPages, CutTakesThePageAwayAndPasteBringsItBack) {
    CurrentPageNumber = 3;
    PageListGetPage(&PageStore, &CurrentPage, 3);
    Run(3, 2);
    EXPECT_EQ(NamedPages(), "p1 p2 p4 p5");
    // Paste goes before the clicked page, so clicking page 1 puts p3 at the front.
    Run(1, 3);
    EXPECT_EQ(NamedPages(), "p3 p1 p2 p4 p5");
}

TEST_F(RBEditPages, DeleteRemovesTheClickedPage) {
    // The current page differs from the clicked one, which shows that Delete follows
    // ContextMenuPage.
    CurrentPageNumber = 1;
    PageListGetPage(&PageStore, &CurrentPage, 1);
    Run(4, 4);
    EXPECT_EQ(NamedPages(), "p1 p2 p3 p5");
}

} // namespace
