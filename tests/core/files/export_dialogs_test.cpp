// "Convert to HTML" and "Collect Edit Resource Files" driven headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/document/doc_file.h"
#include "core/files/export_dialogs.h"
#include "core/shell/message_table.h"
#include "platform/controls/control.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/case_names.h"
#include "tests/platform/headless_fixture.h"

namespace {

// result is the return value IsPageNumberText must give and boxes the number of message boxes it
// may show on the way. They are separate because a refusal can be silent: "12a" gives 0 with no
// box, while "123456" gives 0 with one.
struct PageTextCase {
    const char *label;
    const char *text;
    int result;
    int boxes;
};

class PageNumberText : public HeadlessTest, public ::testing::WithParamInterface<PageTextCase> {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        TestResetDialogHooks();
    }
    void TearDown() override {
        TestResetDialogHooks();
        HeadlessTest::TearDown();
    }
};

// The box answer is queued for every case, though only the six-digit text brings up a box; the
// count is of boxes shown, not of answers queued. Empty text counts as a page number here, which
// is why the range dialog further down can hand on an empty field.
TEST_P(PageNumberText, AcceptsUpToFiveDigits) {
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(IsPageNumberText(GetParam().text), GetParam().result);
    EXPECT_EQ(TestMessageBoxCount(), GetParam().boxes);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageNumberText,
                         ::testing::Values(PageTextCase{"empty", "", 1, 0}, PageTextCase{"one digit", "7", 1, 0},
                                           PageTextCase{"five digits", "99999", 1, 0},
                                           PageTextCase{"six digits", "123456", 0, 1},
                                           PageTextCase{"a letter", "12a", 0, 0},
                                           PageTextCase{"a minus sign", "-1", 0, 0},
                                           PageTextCase{"a blank", "1 2", 0, 0}),
                         [](const ::testing::TestParamInfo<PageTextCase> &info) {
                             // GoogleTest does not accept blanks in case names, and labels such as
                             // "one digit" have them, so each label goes through CaseName.
                             return CaseName(info.param.label);
                         });

class ExportDialogs : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        TestResetDialogHooks();
        RegisterExportDialogs();
        // The settings are a global that OK writes to, so each test starts from a default one and
        // cannot pass on values an earlier test left there.
        HtmlExportSettings = HtmlExportChoice{};
    }
    void TearDown() override {
        TestResetDialogHooks();
        HeadlessTest::TearDown();
    }
    // The name must be the same "#38" that the tests queue their answer under. The call returns
    // only when the dialog is finished, so the queued callback does all its work inside it.
    static INT_PTR RunHtml() { return DialogBoxParamA(0, "#38", 0, HtmlExportDialogProc, 0); }
    static std::string Text(HWND dlg, int id) {
        char buf[300] = {};
        GetDlgItemTextA(dlg, id, buf, sizeof buf);
        return buf;
    }
    // Sends the click notification straight to the dialog and returns after it is handled. It does
    // not change a check box's own state; a test that needs this sets the state first.
    static void Press(HWND dlg, int id) { SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static void ChooseRange(HWND dlg, const char *from, const char *to) {
        CheckRadioButton(dlg, IDC_HTML_ALL_PAGES, IDC_HTML_PAGE_RANGE, IDC_HTML_PAGE_RANGE);
        SetDlgItemTextA(dlg, IDC_HTML_FROM, from);
        SetDlgItemTextA(dlg, IDC_HTML_TO, to);
    }
};

TEST_F(ExportDialogs, HtmlOpensWithItsInitialStatesAndHandsThemOnAfterOk) {
    std::string from, to, name;
    bool all = false, text = false, button = false, topLeft = false;
    // The callback acts as the user while the dialog is up. The -5 is what the dialog call returns
    // if the callback leaves the dialog open, so IDOK shows that OK was accepted and -5 that it
    // was refused.
    TestQueueDialogAnswer("#38", -5, [&](HWND dlg) {
        from = Text(dlg, IDC_HTML_FROM);
        to = Text(dlg, IDC_HTML_TO);
        name = Text(dlg, IDC_HTML_FILE_NAME);
        all = IsDlgButtonChecked(dlg, IDC_HTML_ALL_PAGES) == BST_CHECKED;
        text = IsDlgButtonChecked(dlg, IDC_HTML_TEXT_TO_IMAGE) == BST_CHECKED;
        button = IsDlgButtonChecked(dlg, IDC_HTML_CREATE_BUTTON) == BST_CHECKED;
        topLeft = IsDlgButtonChecked(dlg, IDC_HTML_TOP_LEFT) == BST_CHECKED;
        // The fields are read before this press, since an accepted OK ends the dialog and its
        // controls with it.
        Press(dlg, IDOK);
    });
    EXPECT_EQ(RunHtml(), IDOK);
    EXPECT_EQ(from, "1");
    EXPECT_EQ(to, "1");
    EXPECT_EQ(name, "Page");
    EXPECT_TRUE(all && text && button && topLeft);
    EXPECT_EQ(HtmlExportSettings.mode, 0);
    EXPECT_STREQ(HtmlExportSettings.baseName, "Page");
    // The second digit follows the Create Button box: "11" with it checked, "10" in the test that
    // clears it.
    EXPECT_STREQ(HtmlExportSettings.options, "11");
    EXPECT_STREQ(HtmlExportSettings.position, "LT");
    EXPECT_NE(std::string(HtmlExportSettings.folder).find("Html"), std::string::npos);
}

TEST_F(ExportDialogs, StartAfterEndKeepsTheDialogOpen) {
    TestQueueMessageBoxAnswer(IDOK);
    TestQueueDialogAnswer("#38", -5, [&](HWND dlg) {
        ChooseRange(dlg, "3", "2");
        Press(dlg, IDOK);
    });
    EXPECT_EQ(RunHtml(), -5);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    // The caption is spelled as byte escapes, so the comparison does not depend on the encoding of
    // this source file.
    EXPECT_EQ(TestLastMessageBox().caption, "\xC6\xE4\xC0\xCC\xC1\xF6 \xC0\xD4\xB7\xC2\xB0\xAA \xBF\xC0\xB7\xF9");
}

// From is valid and To has six digits, so the refusal comes from To alone. Two boxes follow one
// another and each needs its own queued answer; the caption check sees only the second.
TEST_F(ExportDialogs, SixDigitsShowTheLimitThenTheEnterANumberBox) {
    TestQueueMessageBoxAnswer(IDOK);
    TestQueueMessageBoxAnswer(IDOK);
    TestQueueDialogAnswer("#38", -5, [&](HWND dlg) {
        ChooseRange(dlg, "12", "123456");
        Press(dlg, IDOK);
    });
    EXPECT_EQ(RunHtml(), -5);
    EXPECT_EQ(TestMessageBoxCount(), 2);
    EXPECT_EQ(TestLastMessageBox().caption, "\xBC\xFD\xC0\xDA\xBA\xAF\xC8\xAF \xBA\xD2\xB0\xA1");
}

// The empty field becomes 0, and 0 to 5 passes the order check that 3 to 2 fails. Mode is 2 for a
// page range, against 0 for all pages.
TEST_F(ExportDialogs, AnEmptyFromIsHandedOnAsZero) {
    TestQueueDialogAnswer("#38", -5, [&](HWND dlg) {
        ChooseRange(dlg, "", "5");
        Press(dlg, IDOK);
    });
    EXPECT_EQ(RunHtml(), IDOK);
    EXPECT_EQ(HtmlExportSettings.mode, 2);
    EXPECT_EQ(HtmlExportSettings.from, 0);
    EXPECT_EQ(HtmlExportSettings.to, 5);
}

TEST_F(ExportDialogs, CreateButtonOffGreysThePositionsAndKeepsTheLastOne) {
    bool enabled = true;
    TestQueueDialogAnswer("#38", -5, [&](HWND dlg) {
        CheckRadioButton(dlg, IDC_HTML_TOP_LEFT, IDC_HTML_BOTTOM_RIGHT, IDC_HTML_BOTTOM_RIGHT);
        CheckDlgButton(dlg, IDC_HTML_CREATE_BUTTON, BST_UNCHECKED);
        // CheckDlgButton changes the mark without notifying the dialog, so the click is sent
        // separately to make it grey the positions. The bottom right choice was made before that
        // and must still come out as "RB".
        Press(dlg, IDC_HTML_CREATE_BUTTON);
        enabled = IsWindowEnabled(GetDlgItem(dlg, IDC_HTML_TOP_RIGHT));
        Press(dlg, IDOK);
    });
    EXPECT_EQ(RunHtml(), IDOK);
    EXPECT_FALSE(enabled);
    EXPECT_STREQ(HtmlExportSettings.options, "10");
    EXPECT_STREQ(HtmlExportSettings.position, "RB");
}

TEST_F(ExportDialogs, CollectStartsWithItsFolderAndOkTakesTheEdit) {
    std::string shown;
    TestQueueDialogAnswer("#46", -5, [&](HWND dlg) {
        shown = Text(dlg, IDC_COLLECT_FOLDER);
        SetDlgItemTextA(dlg, IDC_COLLECT_FOLDER, "C:\\Out Folder");
        Press(dlg, IDOK);
    });
    EXPECT_EQ(DialogBoxParamA(0, "#46", 0, CollectResourcesDialogProc, 0), IDOK);
    // C:\Tavirex shown as the native folder it names.
    EXPECT_EQ(shown.find('\\'), std::string::npos) << shown;
    // "/Tavirex" is 8 characters long. The size test keeps substr from throwing on a shorter text,
    // which is then compared whole and fails with the text shown.
    EXPECT_EQ(shown.substr(shown.size() >= 8 ? shown.size() - 8 : 0), "/Tavirex") << shown;
    // The edited folder is handed on as typed, with its backslash and blank, although the field
    // first showed a native path.
    EXPECT_STREQ(CollectDestinationFolder, "C:\\Out Folder");
}

// ---- The commands behind the dialogs --------------------------------------------------------------
struct ExportCommandCase {
    const char *name;
    void (*show)();
    const char *dialog;
    int folderField;
};

class ExportCommand : public ExportDialogs, public ::testing::WithParamInterface<ExportCommandCase> {
  protected:
    void SetUp() override {
        ExportDialogs::SetUp();
        std::snprintf(MessageTable[8], sizeof MessageTable[8], "Orvane Tavirex");
        // The doubled percent sign survives this snprintf as "%s", which leaves a place for the
        // command's name: "Create HTML pages is not available yet."
        std::snprintf(MessageTable[248], sizeof MessageTable[248], "%%s is not available yet.");
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        root_ = std::filesystem::temp_directory_path() / ("tavirex_export_" + std::to_string(getpid()));
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        std::memset(MessageTable[8], 0, sizeof MessageTable[8]);
        std::memset(MessageTable[248], 0, sizeof MessageTable[248]);
        // With an error code, remove_all reports a failure instead of throwing, so the base
        // TearDown still runs.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        ExportDialogs::TearDown();
    }
    // Runs the command with folder chosen in its dialog; the one box it shows is answered.
    void RunWithFolder(const std::filesystem::path &folder) {
        const std::string text = folder.string();
        const int field = GetParam().folderField;
        TestQueueDialogAnswer(GetParam().dialog, -5, [text, field](HWND dlg) {
            SetDlgItemTextA(dlg, field, text.c_str());
            Press(dlg, IDOK);
        });
        // Both answers have to be queued before show is called, because the dialog and the box
        // that follows it are over by the time it returns.
        TestQueueMessageBoxAnswer(IDOK);
        GetParam().show();
    }
    std::filesystem::path root_;
};

// The output part is not built: the command says so, and a folder made for it is not left
// behind empty; a folder that was there stays.
TEST_P(ExportCommand, SaysItIsNotAvailableAndLeavesNoFolderItMade) {
    const std::filesystem::path fresh = root_ / "Out";
    RunWithFolder(fresh);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().text, std::string(GetParam().name) + " is not available yet.");
    EXPECT_EQ(TestLastMessageBox().caption, "Orvane Tavirex");
    EXPECT_FALSE(std::filesystem::exists(fresh));

    // This folder is just as empty as the first one would be, so it stays only if the command goes
    // by whether it made the folder, not by whether it is empty.
    const std::filesystem::path kept = root_ / "Kept";
    std::filesystem::create_directories(kept);
    RunWithFolder(kept);
    // The count runs on from the first command, so 2 means one more box.
    EXPECT_EQ(TestMessageBoxCount(), 2);
    EXPECT_TRUE(std::filesystem::is_directory(kept));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ExportCommand,
    ::testing::Values(ExportCommandCase{"Create HTML pages", ShowHtmlExportDialog, "#38", IDC_HTML_FOLDER},
                      ExportCommandCase{"Collect Edit Resource Files", ShowCollectResourcesDialog, "#46",
                                        IDC_COLLECT_FOLDER}),
    [](const ::testing::TestParamInfo<ExportCommandCase> &info) { return CaseName(info.param.name); });

} // namespace
