// The play list editor: the list file's lines and the list panel's buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/file_commands.h"
#include "core/files/play_list_editor.h"
#include "platform/commdlg/commdlg.h"
#include "platform/controls/control.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tests/core/config_test_util.h"

namespace {

// These tests run the play list editor on real list boxes and real files in the test's program
// folder. The first group calls the file reader, the file writer and the panel hook directly. The
// second runs EditMultiFileList from start to end, with the answers to its dialogs queued
// beforehand. Both dialogs are queued under the same name, so the order of queueing decides which
// answer goes to which: the list chooser first, then the Open dialog. The chosen list and its dump
// names end up in globals, which the second group clears around each test.
class PlayListFile : public ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        list_ = CreateWindowExA(0, "LISTBOX", "", WS_POPUP | LBS_EXTENDEDSEL, 0, 0, 200, 100, 0, 0, 0, nullptr);
        ASSERT_NE(list_, 0u);
    }
    void TearDown() override {
        DestroyWindow(list_);
        ProgramFolderTest::TearDown();
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendMessageA(list_, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // LB_GETTEXT is not told the buffer's size, so an entry used here must stay below 1024
            // characters with its ending zero.
            char text[1024] = {};
            SendMessageA(list_, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
    std::string ListPath() const { return ProgramPath("LIST.EDL"); }
    HWND list_ = 0;
};

TEST_F(PlayListFile, LinesWithBlanksSurviveARoundTrip) {
    // Blanks stand in a folder name, in a document name, doubled, and before trailing numbers. A
    // reader that split lines at blanks would break each of these entries, and one that merged
    // blanks would change the third.
    const std::string text = "C:\\My Documents\\First Show.EDT\n"
                             "C:\\Edit\\Plain.EDT 3 7\n"
                             "D:\\two  spaces\\x.EDT\n";
    WriteBytes(folder_ + "/LIST.EDL", std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_EQ(ReadPlayListFile(ListPath().c_str(), list_), 1);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"C:\\My Documents\\First Show.EDT", "C:\\Edit\\Plain.EDT 3 7",
                                                   "D:\\two  spaces\\x.EDT"}));
    // The copy goes to another name, so the input file cannot pass for the writer's output.
    ASSERT_EQ(WritePlayListFile(ProgramPath("COPY.EDL").c_str(), list_), 1);
    const auto written = ReadBytes(folder_ + "/COPY.EDL");
    // The comparison is byte for byte: every entry, the last one too, ends in a single line feed
    // with no carriage return.
    EXPECT_EQ(std::string(written.begin(), written.end()), text);
}

TEST_F(PlayListFile, CrLfLineEndsAreDroppedAndAnEmptyLineEndsTheList) {
    // The third line holds just a line end, so it is empty once that is dropped. Reading stops
    // there, and After.EDT never reaches the list box.
    const std::string text = "A b.EDT\r\nC.EDT\r\n\r\nAfter.EDT\r\n";
    WriteBytes(folder_ + "/LIST.EDL", std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_EQ(ReadPlayListFile(ListPath().c_str(), list_), 1);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"A b.EDT", "C.EDT"}));
}

TEST_F(PlayListFile, AMissingListStartsEmpty) {
    // The result 0 tells a list that is not there from one that was read, which gives 1.
    EXPECT_EQ(ReadPlayListFile(ListPath().c_str(), list_), 0);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(PlayListFile, DeleteFileRemovesTheSelectedEntriesAndDeleteAllEmptiesTheList) {
    HWND panel = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    // The hook is handed only the panel, so the box must be its child under this identifier to be
    // found.
    HWND box = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | LBS_EXTENDEDSEL, 0, 0, 200, 100, panel,
                               HMENU(kPlayListBoxId), 0, nullptr);
    for (const char *e : {"a.EDT", "b.EDT", "c.EDT", "d.EDT"})
        SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
    // Indexes count from zero, so b and d are selected. Deleting 1 and then 3 without allowing for
    // the shift would fail: with b gone, d sits at 2 and would stay. The right result is a and c,
    // with c at index 1.
    SendMessageA(box, LB_SETSEL, TRUE, 1);
    SendMessageA(box, LB_SETSEL, TRUE, 3);
    PlayListPanelHook(panel, WM_COMMAND, kPlayListDeleteId, 0);
    ASSERT_EQ(SendMessageA(box, LB_GETCOUNT, 0, 0), 2);
    char text[32] = {};
    SendMessageA(box, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "c.EDT");
    PlayListPanelHook(panel, WM_COMMAND, kPlayListDeleteAllId, 0);
    EXPECT_EQ(SendMessageA(box, LB_GETCOUNT, 0, 0), 0);
    // Destroying the panel destroys its child list box as well.
    DestroyWindow(panel);
}

} // namespace

namespace {

// The whole editor: the list chooser, then the Open dialog with the list panel.
class PlayListEditor : public ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The path is a global that outlives a test, so it is emptied before and after each one.
        PlayListPath[0] = 0;
        WriteBytes(folder_ + "/Doc One.EDT", {1, 2, 3});
    }
    void TearDown() override {
        PlayListPath[0] = 0;
        PlayListDumpPath[0] = 0;
        PlayListIndexPath[0] = 0;
        ProgramFolderTest::TearDown();
    }
    // The chooser takes name typed in the program folder.
    void ChooseList(const char *name) {
        const std::string typed = folder_ + "/" + name;
        // The lambda runs later, inside EditMultiFileList, when this method has already returned.
        // It therefore holds its own copy of the typed path.
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [typed](HWND dlg) {
            SetDlgItemTextA(dlg, edt1, typed.c_str());
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    }
    // The editor's Open dialog: entries added to the list box, then OK on the document.
    void EditList(std::vector<std::string> entries) {
        const std::string doc = folder_ + "/Doc One.EDT";
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [entries, doc](HWND dlg) {
            // The panel must exist by the time the dialog is answered. A failed ASSERT leaves only
            // this lambda, so the entries are not added and OK is not pressed.
            ASSERT_NE(PlayListPanel, 0u);
            HWND box = GetDlgItem(PlayListPanel, kPlayListBoxId);
            // Entries go straight into the box, so these tests do not depend on the panel's own
            // buttons for adding documents.
            for (const std::string &e : entries)
                SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
            SetDlgItemTextA(dlg, edt1, doc.c_str());
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    }
};

TEST_F(PlayListEditor, AListNamedTxtIsStoredAsEdlWithItsDumpNames) {
    ChooseList("show.TXT");
    EditList({"C:\\A Folder\\First.EDT"});
    EXPECT_EQ(EditMultiFileList(), 1);
    // The folder in front differs from run to run, so just the last 8 characters are compared, the
    // length of "show.EDL". With a path shorter than that the subtraction wraps round and substr
    // throws, so an empty path also fails the test.
    EXPECT_EQ(std::string(PlayListPath).substr(std::string(PlayListPath).size() - 8), "show.EDL");
    const auto written = ReadBytes(folder_ + "/show.EDL");
    EXPECT_EQ(std::string(written.begin(), written.end()), "C:\\A Folder\\First.EDT\n");
    EXPECT_EQ(std::string(PlayListDumpPath).substr(std::string(PlayListDumpPath).size() - 8), "show.DMP");
    EXPECT_EQ(std::string(PlayListIndexPath).substr(std::string(PlayListIndexPath).size() - 8), "show.DMI");
}

TEST_F(PlayListEditor, OkWithAnEmptyListWritesNothing) {
    ChooseList("empty.EDL");
    EditList({});
    EXPECT_EQ(EditMultiFileList(), 0);
    // The chosen name did not exist before, so an empty list must not even create the file.
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/empty.EDL"));
}

TEST_F(PlayListEditor, CancellingTheChooserEndsTheCommand) {
    // Only one answer is queued, because a cancelled chooser must end the command before the Open
    // dialog appears.
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL);
    EXPECT_EQ(EditMultiFileList(), 0);
}

} // namespace
