// Save and Save As store the edited page before they count the document's pages: edits held
// only in the working page, over a blank stored page, are written.
#include <gtest/gtest.h>

#include "pages/pages.h"
#include "tests/core/document_file_fixture.h"

namespace {

class SaveOrder : public DocumentFileTest {
  protected:
    // A document whose one stored page is blank; the working page holds an edit.
    void EditOnlyInTheWorkingPage() {
        MakeDocument(0);
        ASSERT_EQ(GetPageCount(), 0);
        CurrentPage.flowRepeat = 107;
        PageModified = 1;
    }
};

TEST_F(SaveOrder, SaveWritesTheEditedPageInsteadOfRefusingAnEmptyDocument) {
    WriteDocument(At("Show.EDT"), 2);
    std::snprintf(DocumentPath, sizeof DocumentPath, "%s", At("Show.EDT").c_str());
    EditOnlyInTheWorkingPage();
    ASSERT_EQ(SaveDocument(0, At("Show.EDT").c_str()), 1);
    EXPECT_EQ(HeaderOf(At("Show.EDT")).pageCount, 1u);
    EXPECT_EQ(PageMarks(), std::vector<int>{7});
    EXPECT_EQ(PageModified, 0);
    EXPECT_EQ(DocumentModified, 0);
}

TEST_F(SaveOrder, UntitledSaveAsAsksForANameAndWritesTheEditedPage) {
    std::snprintf(DocumentPath, sizeof DocumentPath, "%s", At("Untitled1.EDT").c_str());
    EditOnlyInTheWorkingPage();
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [](HWND dlg) {
        SetDlgItemTextA(dlg, edt1, "Mine.EDT");
        SendMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(SaveDocumentAs(0), 1);
    EXPECT_EQ(HeaderOf(At("Mine.EDT")).pageCount, 1u);
}

} // namespace
