// Scanning pictures into files through SANE's test backend: the Save dialog's proposals, one
// page from the flatbed in each format, ten pages from the feeder into one file, the question
// before a file that was there is replaced, a scan while one runs, and Cancel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/files/file_dialogs.h"
#include "core/files/image_file.h"
#include "core/settings/config.h"
#include "media/media.h"
#include "panels/panels.h"
#include "platform/commdlg/commdlg.h"
#include "platform/controls/control.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/file.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/platform/headless_fixture.h"
#include "tests/sane_test_config.h"

// Drives ScanImagesToFiles from the Save dialog to the written file, with SANE's test backend as
// the scanner. A test queues its answers to the dialog and to message boxes first and then calls
// the scan, which takes them in the order in which it asks. Afterwards the test looks at the files
// in a temporary folder, the pages delivered, and globals such as ScanFileName, ImageFileFormat
// and the panel's path. Those globals outlive a test, so SetUp resets them, and TearDown restores
// the current folder.
TAVIREX_SANE_TEST_BACKEND_SUPPRESSIONS()

namespace fs = std::filesystem;

namespace {

// Before any SANE call of this process.
const std::string &kSaneFolder = UseSaneTestBackend();

void ChooseType(HWND dlg, int index) {
    SendDlgItemMessageA(dlg, cmb1, CB_SETCURSEL, WPARAM(index), 0);
    // CB_SETCURSEL does not notify the parent, so the change a user's choice would report is sent
    // by hand; without it the dialog would not learn of the new type.
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), LPARAM(GetDlgItem(dlg, cmb1)));
}

// What the Save dialog proposed when it opened.
struct Proposal {
    std::string folder, name, title;
};

class ScanTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        TestResetDialogHooks();
        // mkdtemp writes the folder's real name over the X's, so it needs the string's own
        // writable buffer.
        std::string pattern = (fs::temp_directory_path() / "scan-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // A test before may have left the current folder removed; OK in the Save dialog
        // changes it, and it is put back after.
        std::error_code ec;
        cwd_ = fs::current_path(ec);
        if (ec) {
            cwd_ = fs::temp_directory_path();
            fs::current_path(cwd_, ec);
        }
        // The Save dialog opens in the clipart folder, so pointing it here keeps the scans inside
        // the temporary folder.
        std::snprintf(DocumentSettings.clipartFolder, sizeof DocumentSettings.clipartFolder, "%s",
                      root_.c_str());
        ScanFileName[0] = 0;
        ScanRunning = 0;
        ImageFileFormat = ImageFormatJpeg;
        ImgePanelWorkParams.fill.path[0] = 0;
        // Flatbed is the setting each test starts with; it yields a single page.
        Options({"source", "Flatbed"});
    }
    void TearDown() override {
        TwainTestSetOptions(nullptr, 0);
        TestResetDialogHooks();
        std::error_code ec;
        // The current folder is put back before the temporary one is removed. The error code forms
        // keep a failure from throwing in the teardown.
        fs::current_path(cwd_, ec);
        fs::remove_all(root_, ec);
        HeadlessTest::TearDown();
    }
    // Replaces the whole list: the test page options first, then the given ones as name and value
    // in turn, hence half the size as the count. The strings must outlive the scan, as only their
    // pointers are kept; the literals used here do.
    void Options(std::vector<const char *> more) {
        options_.assign(std::begin(kSaneTestPageOptions), std::end(kSaneTestPageOptions));
        options_.insert(options_.end(), more.begin(), more.end());
        TwainTestSetOptions(options_.data(), int(options_.size() / 2));
    }
    // Answers the next Save dialog: the type (1-based, 0 keeps it) and the name typed, or
    // Cancel when name is null.
    void AnswerSave(int type, const char *name, Proposal *seen = nullptr) {
        std::string typed = name ? name : "";
        // The lambda copies its captures, since it runs only when the scan opens the dialog, after
        // this method has returned. The Proposal behind seen is not copied and must live until
        // then. When the lambda presses nothing, IDCANCEL is the answer.
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [=](HWND dlg) {
            if (seen) {
                seen->folder = FileDialogBlock.lpstrInitialDir ? FileDialogBlock.lpstrInitialDir : "";
                seen->name = FileDialogBlock.lpstrFile;
                char caption[128] = "";
                GetWindowTextA(dlg, caption, sizeof caption);
                seen->title = caption;
            }
            if (typed.empty())
                return;
            // The type counts from 1 and the list from 0. It is chosen before the name is typed,
            // so that a change of type cannot alter the typed name.
            if (type)
                ChooseType(dlg, type - 1);
            SetDlgItemTextA(dlg, edt1, typed.c_str());
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    }
    // The order of a directory listing is not fixed, so the callers compare with at most one name.
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(root_))
            out.push_back(e.path().filename().string());
        return out;
    }
    std::string root_;
    fs::path cwd_;
    std::vector<const char *> options_;
};

TEST_F(ScanTest, FlatbedScanSavesOnePageAndTheNextScanProposesItsName) {
    Proposal first;
    AnswerSave(ImageFormatJpeg, "ScanImg", &first);
    ScanImagesToFiles(0);
    EXPECT_EQ(first.folder, root_);
    // SetUp emptied ScanFileName, so this is the name proposed when there was no scan before.
    EXPECT_EQ(first.name, "ScanImg");
    EXPECT_EQ(first.title, "Save scan image as");
    EXPECT_EQ(ImageFileFormat, ImageFormatJpeg);
    EXPECT_EQ(TwainTestPagesDelivered(), 1);
    // The name was typed without an extension; the chosen type adds it.
    EXPECT_EQ(Files(), std::vector<std::string>{"ScanImg.JPG"});
    EXPECT_EQ(ScanFileName, root_ + "/ScanImg.JPG");
    EXPECT_STREQ(ImgePanelWorkParams.fill.path, ScanFileName);
    EXPECT_EQ(ScanRunning, 0);
    EXPECT_EQ(TestMessageBoxCount(), 0);
    KitFileInfo info{};
    ASSERT_EQ(L_FileInfo((root_ + "/ScanImg.JPG").c_str(), &info, 0), KIT_SUCCESS);
    EXPECT_EQ(info.format, FILE_JPEG);
    EXPECT_EQ(info.width, 157);
    EXPECT_EQ(info.height, 196);

    // The next scan proposes that name with that extension; Cancel empties it.
    Proposal second;
    AnswerSave(0, nullptr, &second);
    ScanImagesToFiles(0);
    // This time the whole path of the last scan is proposed.
    EXPECT_EQ(second.name, root_ + "/ScanImg.JPG");
    EXPECT_STREQ(ScanFileName, "");
}

struct FormatCase {
    int type;
    const char *file;
    int kitFormat; // 0: the program's own HDC
};

class ScanFormatTest : public ScanTest, public ::testing::WithParamInterface<FormatCase> {};

// The same name is typed for each type, so the extension and the contents can come only from the
// type chosen in the dialog.
TEST_P(ScanFormatTest, PageIsSavedInTheChosenFormat) {
    const FormatCase &c = GetParam();
    AnswerSave(c.type, "page");
    ScanImagesToFiles(0);
    EXPECT_EQ(ImageFileFormat, c.type);
    EXPECT_EQ(Files(), std::vector<std::string>{c.file});
    const std::string path = root_ + "/" + c.file;
    if (c.kitFormat) {
        KitFileInfo info{};
        ASSERT_EQ(L_FileInfo(path.c_str(), &info, 0), KIT_SUCCESS);
        EXPECT_EQ(info.format, c.kitFormat);
        EXPECT_EQ(info.width, 157);
    } else {
        // The HDC format is read back with the program's own reader, which fills a record that has
        // to be reset afterwards.
        ImageRecord record{};
        ASSERT_EQ(ReadHdcFile(path.c_str(), &record), 1);
        EXPECT_EQ(record.bitmap.width, 157);
        ResetImageRecord(&record);
    }
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, ScanFormatTest,
                         ::testing::Values(FormatCase{ImageFormatBmp, "page.BMP", FILE_BMP},
                                           FormatCase{ImageFormatJpeg, "page.JPG", FILE_JPEG},
                                           FormatCase{ImageFormatPcx, "page.PCX", FILE_PCX},
                                           FormatCase{ImageFormatTga, "page.TGA", FILE_TGA},
                                           FormatCase{ImageFormatTif, "page.TIF", FILE_TIF},
                                           FormatCase{ImageFormatHdc, "page.HDC", 0}),
                         [](const ::testing::TestParamInfo<FormatCase> &info) {
                             // Drops "page." and leaves the extension, such as BMP, because
                             // GoogleTest allows no dot in a parameter name.
                             return std::string(info.param.file).substr(5);
                         });

TEST_F(ScanTest, FeederScanHandsTenPagesAndLeavesOneFileHoldingTheLast) {
    // Drops the Flatbed setting made in SetUp, so the backend feeds pages from its default source.
    Options({});
    AnswerSave(ImageFormatBmp, "fed");
    ScanImagesToFiles(0);
    EXPECT_EQ(TwainTestPagesDelivered(), 10);
    // The pages share one name, so a single file is left after ten of them, and no question is
    // asked about replacing a page of the same scan.
    EXPECT_EQ(Files(), std::vector<std::string>{"fed.BMP"});
    EXPECT_STREQ(ImgePanelWorkParams.fill.path, (root_ + "/fed.BMP").c_str());
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_F(ScanTest, AFileThatWasThereIsReplacedOnlyWhenTheUserSaysSo) {
    const std::string existing = root_ + "/old.BMP";
    // The temporary stream closes at the end of the statement, so the four bytes are on disk
    // before the scan looks for the file.
    std::ofstream(existing) << "kept";
    // No: the dialog comes again, proposing the file that would be replaced; Cancel there.
    AnswerSave(ImageFormatBmp, "old");
    // The answers are queued in the order they are needed: the dialog, the question, then the
    // dialog that comes again.
    TestQueueMessageBoxAnswer(IDNO);
    Proposal again;
    AnswerSave(0, nullptr, &again);
    ScanImagesToFiles(0);
    ASSERT_EQ(TestMessageBoxCount(), 1);
    EXPECT_NE(TestLastMessageBox().text.find("old.BMP already exists."), std::string::npos)
        << TestLastMessageBox().text;
    EXPECT_EQ(TestLastMessageBox().caption, "Save scan image as");
    EXPECT_EQ(again.name, existing);
    // Still the four bytes of "kept", so refusing left the file alone.
    EXPECT_EQ(fs::file_size(existing), 4u);

    // Yes: the scan goes on and replaces it.
    AnswerSave(ImageFormatBmp, "old");
    TestQueueMessageBoxAnswer(IDYES);
    ScanImagesToFiles(0);
    // The count runs on from the first scan: one question then and one now.
    EXPECT_EQ(TestMessageBoxCount(), 2);
    EXPECT_EQ(TwainTestPagesDelivered(), 1);
    KitFileInfo info{};
    ASSERT_EQ(L_FileInfo(existing.c_str(), &info, 0), KIT_SUCCESS);
    EXPECT_EQ(info.width, 157);

    // A name whose file does not exist yet in the chosen format is not asked about.
    AnswerSave(ImageFormatJpeg, "old");
    // old.BMP exists but old.JPG does not, so the question depends on the name with its extension.
    ScanImagesToFiles(0);
    EXPECT_EQ(TestMessageBoxCount(), 2);
    EXPECT_TRUE(fs::exists(root_ + "/old.JPG"));
}

TEST_F(ScanTest, CancelInTheSaveDialogTouchesNoDevice) {
    // A device touched now would fail and say so.
    Options({"source", "Flatbed", "read-return-value", "SANE_STATUS_IO_ERROR"});
    // A format other than the default, so that a cancelled dialog changing it would show.
    ImageFileFormat = ImageFormatTga;
    AnswerSave(ImageFormatBmp, nullptr);
    ScanImagesToFiles(0);
    EXPECT_EQ(TestMessageBoxCount(), 0);
    EXPECT_EQ(ImageFileFormat, ImageFormatTga);
    EXPECT_STREQ(ScanFileName, "");
    EXPECT_TRUE(Files().empty());
}

TEST_F(ScanTest, AScanStartedWhileOneRunsDoesNothing) {
    bool dialogShown = false;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND) { dialogShown = true; });
    // Set by hand to look like a scan in progress.
    ScanRunning = 1;
    ScanImagesToFiles(0);
    EXPECT_FALSE(dialogShown);
    EXPECT_STREQ(ScanFileName, "");
    // The refused start must not clear the mark, which belongs to the scan that is running.
    EXPECT_EQ(ScanRunning, 1);
    ScanRunning = 0;
}

TEST_F(ScanTest, ADeviceErrorIsSaidAndThePanelGetsNothing) {
    Options({"source", "Flatbed", "read-return-value", "SANE_STATUS_IO_ERROR"});
    AnswerSave(ImageFormatJpeg, "broken");
    TestQueueMessageBoxAnswer(IDOK);
    ScanImagesToFiles(0);
    ASSERT_EQ(TestMessageBoxCount(), 1);
    EXPECT_NE(TestLastMessageBox().text.find("Error during device I/O"), std::string::npos);
    // The failed page leaves no partial file behind.
    EXPECT_TRUE(Files().empty());
    EXPECT_STREQ(ImgePanelWorkParams.fill.path, "");
    // Cleared after a failure too, or no later scan could start.
    EXPECT_EQ(ScanRunning, 0);
}

} // namespace
