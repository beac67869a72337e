// The page-range dialog: what OK, Cancel and closing the window do to the range text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/files/page_range_dialog.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Each test starts with the range "3" and no queued answers, so a changed text can only come from
// the dialog it runs.
class PageRangeDialog : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        TestResetDialogHooks();
        RegisterPageRangeDialog();
        std::strcpy(PageRangeText, "3");
    }
    void TearDown() override {
        // An answer left in the queue would otherwise be given to a dialog of a later test.
        TestResetDialogHooks();
        HeadlessTest::TearDown();
    }
    // The call returns only when the dialog has ended, so the answer must be queued before it.
    INT_PTR Run() { return DialogBoxParamA(0, "DLG_PAGERANGE", 0, PageRangeDialogProc, 0); }
};

TEST_F(PageRangeDialog, OpensWithTheRangeTextAndOkTakesTheField) {
    std::string shown;
    TestQueueDialogAnswer("DLG_PAGERANGE", -5, [&](HWND dlg) {
        char buf[64] = {};
        GetDlgItemTextA(dlg, kPageRangeEditId, buf, sizeof(buf));
        shown = buf;
        // The blanks are typed on purpose: OK stores the field as it stands, without trimming or
        // checking it.
        SetDlgItemTextA(dlg, kPageRangeEditId, " 2 - 5");
        SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(shown, "3");
    EXPECT_STREQ(PageRangeText, " 2 - 5");
}

// Cancel does not keep the old "3"; the empty text is what tells the caller that no range was
// chosen.
TEST_F(PageRangeDialog, CancelEmptiesTheRangeText) {
    TestQueueDialogAnswer("DLG_PAGERANGE", -5, [](HWND dlg) {
        SetDlgItemTextA(dlg, kPageRangeEditId, "7");
        SendMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_STREQ(PageRangeText, "");
}

// WM_CLOSE is not treated as Cancel. The dialog ends with 0, and neither the typed 7 nor an empty
// text replaces the range.
TEST_F(PageRangeDialog, ClosingTheWindowLeavesTheRangeText) {
    TestQueueDialogAnswer("DLG_PAGERANGE", -5, [](HWND dlg) {
        SetDlgItemTextA(dlg, kPageRangeEditId, "7");
        SendMessageA(dlg, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_STREQ(PageRangeText, "3");
}

} // namespace
