// Delete from the page strip's edit popup: the right-clicked page or the multi-selection.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/document/cell_lists.h"
#include "core/document/page_store.h"
#include "core/frame/panel_utils.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/window_classes.h"
#include "pages/pages.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "tests/core/named_pages.h"
#include "tests/core/program_run_fixture.h"

namespace {

// The tests call the popup's delete command directly on a document of five named pages, without
// running the program's message loop. The command takes its input from globals: the pages in
// StripSelection when there is a multi-selection, otherwise ContextMenuPage. The results are read
// from the names of the remaining pages, CurrentPageNumber, DocumentModified and the number of
// message boxes.
class ContextDelete : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        Start();
        RegisterProgramResources();
        MakeDocument();
    }
    static void MakeDocument() {
        MakeNamedPages(5);
        // The flag is cleared after the pages are built, so a later 1 comes from the delete.
        DocumentModified = 0;
    }
    void TearDown() override {
        // The selection, pages and undo history are globals and would otherwise reach the next
        // test.
        FreeSelectedCells(StripSelection, &StripSelection, nullptr, 0);
        FreePageContents(&CurrentPage);
        FreeDocumentPageLists();
        ClearUndoHistory();
        TestResetDialogHooks();
        ProgramRunTest::TearDown();
    }
    static std::string Pages() { return NamedPages(); }
};

TEST_F(ContextDelete, TheRightClickedPageGoesAndThePageToShowFollowsIt) {
    struct Case {
        int clicked, current;
        const char *left;
        int shown;
    };
    // Deleting at or before the current page lowers its number by one, but not below 1: 3 becomes
    // 2, 4 becomes 3, and 1 stays 1. Deleting page 4 leaves current page 2 alone.
    const Case cases[] = {
        {3, 3, "p1 p2 p4 p5", 2}, {1, 1, "p2 p3 p4 p5", 1}, {4, 2, "p1 p2 p3 p5", 2}, {2, 4, "p1 p3 p4 p5", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clicked);
        MakeDocument();
        CurrentPageNumber = c.current;
        ContextMenuPage = c.clicked;
        DeletePagesFromContextMenu();
        EXPECT_EQ(Pages(), c.left);
        EXPECT_EQ(CurrentPageNumber, c.shown);
        EXPECT_EQ(DocumentModified, 1);
    }
}

TEST_F(ContextDelete, TheEmptyCellAfterTheLastPageIsRefused) {
    CurrentPageNumber = 2;
    // Page 6 is one past the end. The answer is queued first because the message box opens inside
    // the call.
    ContextMenuPage = 6;
    TestQueueMessageBoxAnswer(IDOK);
    DeletePagesFromContextMenu();
    EXPECT_EQ(Pages(), "p1 p2 p3 p4 p5");
    EXPECT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(DocumentModified, 0);
}

TEST_F(ContextDelete, AMultiSelectionGoesInAscendingOrderAndShowsItsLowestPage) {
    CurrentPageNumber = 1;
    // Pages are selected in the order 5, 2, 3. With them gone, p4 is page 2, the number of the
    // lowest deleted page.
    StripSelection = NewSelectedCellNode(15, 0); // page 5
    AppendSelectedCell(StripSelection, 12, 0);   // page 2
    AppendSelectedCell(StripSelection, 11, 1);   // page 3
    DeletePagesFromContextMenu();
    EXPECT_EQ(Pages(), "p1 p4");
    EXPECT_EQ(CurrentPageNumber, 2);
}

TEST_F(ContextDelete, AMultiSelectionBeyondTheDocumentDeletesNothing) {
    CurrentPageNumber = 1;
    StripSelection = NewSelectedCellNode(12, 0); // page 2
    // Page 2 exists, but page 8 makes the command refuse the whole selection, so page 2 stays too.
    AppendSelectedCell(StripSelection, 18, 0);   // page 8
    TestQueueMessageBoxAnswer(IDOK);
    DeletePagesFromContextMenu();
    EXPECT_EQ(Pages(), "p1 p2 p3 p4 p5");
    EXPECT_EQ(TestMessageBoxCount(), 1);
}

} // namespace
