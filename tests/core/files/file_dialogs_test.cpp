// The program's file choices, driven headless: how a proposed path becomes the dialog's
// folder and name, the filter lists, the answers on a choice and on cancel, the centring
// hook, the canvas's refocus, the picture dialog and the video chooser.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/settings/config.h"
#include "core/files/file_dialogs.h"
#include "core/shell/folders.h"
#include "core/files/image_file.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "platform/commdlg/commdlg.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tests/case_names.h"
#include "tests/platform/headless_fixture.h"

namespace fs = std::filesystem;

namespace {

// The window procedure is a plain callback without access to the fixture, so the timers it sees
// are kept in this shared set. SetUp empties it for each test.
std::set<UINT_PTR> &TimersSeen() {
    static std::set<UINT_PTR> seen;
    return seen;
}

// Stands in for the edit canvas: it notes the id of each timer message and hands everything else
// to the default procedure.
LRESULT CALLBACK CanvasStandIn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        TimersSeen().insert(wParam);
        // A window timer repeats until it is killed, and one message is all the tests need to see.
        KillTimer(window, wParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string Text(HWND dlg, int id) {
    // Starts empty, so a control that is missing or has no text gives an empty string.
    char buf[512] = "";
    GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return buf;
}

void PressOk(HWND dlg) {
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// index counts from 0, while the dialogs answer with a filter index that counts from 1: choosing 4
// here gives the answer 5.
void ChooseType(HWND dlg, int index) {
    SendDlgItemMessageA(dlg, cmb1, CB_SETCURSEL, WPARAM(index), 0);
    // CB_SETCURSEL does not notify the parent by itself, so the change is reported by hand as if
    // the user had made it.
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), LPARAM(GetDlgItem(dlg, cmb1)));
}

void TypeAndOk(HWND dlg, const std::string &name) {
    SetDlgItemTextA(dlg, edt1, name.c_str());
    PressOk(dlg);
}

// A fixture folder (pictures, documents, videos) and a stand-in edit canvas that notes its
// timers.
class FileDialogsTest : public HeadlessTest {
  protected:
    void SetUp() override {
        // The base fixture comes first, since the calls below already use the headless windows and
        // files.
        HeadlessTest::SetUp();
        TestResetDialogHooks();
        // mkdtemp replaces the six X's in place with a unique ending, so the pattern has to be a
        // writable string.
        std::string pattern = (fs::temp_directory_path() / "filedlg-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        char full[MAX_PATH];
        // The expected paths are all built from root_, so it is first put into the full form that
        // the program's own file calls give.
        ASSERT_GT(GetFullPathNameA(pattern.c_str(), MAX_PATH, full, nullptr), 0u);
        root_ = full;
        for (const char *folder : {"clip", "docs", "video"})
            fs::create_directory(root_ + "/" + folder);
        // One byte each is enough, as no test here reads them. The mixed case of the video
        // extensions is used by the video chooser cases.
        for (const char *file : {"docs/a.txt", "docs/b.edt", "video/up.MPEG", "video/low.mpeg",
                                 "video/clip.mp4", "video/old.avi", "video/reel.Mov"})
            std::ofstream(root_ + "/" + file) << "x";
        // The program's settings are globals; what the tests change is kept here and put back in
        // TearDown.
        savedDocument_ = DocumentSettings;
        savedCanvas_ = EditCanvasWindow;
        savedIndex_ = PictureOpenFilterIndex;
        savedFormat_ = ImageFileFormat;
        savedVideo_ = SharedVideoFileName;
        std::snprintf(DocumentSettings.clipartFolder, kPathBufferSize, "%s/clip", root_.c_str());
        std::snprintf(DocumentSettings.videoFolder, kPathBufferSize, "%s/video", root_.c_str());
        SharedVideoFileName[0] = 0;
        // The current folder is kept, because a file dialog may change it and later tests rely on
        // it.
        char cwd[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, cwd);
        cwd_ = cwd;

        WNDCLASSA wc{};
        wc.lpfnWndProc = CanvasStandIn;
        wc.lpszClassName = "FileDlgCanvas";
        RegisterClassA(&wc);
        // A real window is needed, because the refocus after a dialog arrives as a timer message
        // to EditCanvasWindow.
        EditCanvasWindow = CreateWindowExA(0, "FileDlgCanvas", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, 0, 0, 0, 0);
        TimersSeen().clear();
        CanvasInputHold = 0;
        RecentFilesRequest = 0;
    }
    void TearDown() override {
        DestroyWindow(EditCanvasWindow);
        EditCanvasWindow = savedCanvas_;
        DocumentSettings = savedDocument_;
        PictureOpenFilterIndex = savedIndex_;
        ImageFileFormat = savedFormat_;
        std::snprintf(SharedVideoFileName, sizeof SharedVideoFileName, "%s", savedVideo_.c_str());
        CanvasInputHold = 0;
        // The current folder may lie inside root_, so it is left before the tree is removed.
        SetCurrentDirectoryA(cwd_.c_str());
        // With an error code, remove_all reports a failure instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(root_, ec);
        TestResetDialogHooks();
        HeadlessTest::TearDown();
    }
    // Whether the canvas got its refocus timer within 20 ms.
    bool CanvasRefocused() {
        // The test clock is moved on by hand, so nothing really waits. The pump then delivers the
        // timer message that has fallen due.
        TestAdvanceClock(20);
        TestPumpUntilIdle();
        return TimersSeen().count(kCanvasRefocusTimer) != 0;
    }

    std::string root_, cwd_;

  private:
    DocSettingsRecord savedDocument_{};
    HWND savedCanvas_ = 0;
    int32_t savedIndex_ = 0;
    int32_t savedFormat_ = 0;
    std::string savedVideo_;
};

// ---- The proposed path ------------------------------------------------------------------------

struct SplitCase {
    const char *name;
    const char *proposed; // "%R" stands for the fixture folder
    bool hasFolder;
    const char *folder; // the initial folder given to the dialog
    const char *file;   // what stays in the path buffer
};

// Replaces the first %R only, and returns a text without the marker unchanged.
std::string Expand(const char *text, const std::string &root) {
    std::string s = text;
    const size_t at = s.find("%R");
    if (at != std::string::npos)
        s.replace(at, 2, root);
    return s;
}

class ProposedPathTest : public FileDialogsTest, public ::testing::WithParamInterface<SplitCase> {};

// The path buffer goes in as the proposal and comes out as the answer, so the split can be seen
// only while the dialog is open. With %R\docs\*.* the folder is %R\docs and *.* stays as the name.
TEST_P(ProposedPathTest, PathIsSplitAtItsLastBackslash) {
    const SplitCase &c = GetParam();
    char path[256];
    std::snprintf(path, sizeof path, "%s", Expand(c.proposed, root_).c_str());
    char filter[] = "Text|*.txt|All|*.*|";
    // "(none)" tells a null initial folder from an empty one.
    std::string folder = "(none)", file, title;
    // The callback only looks and does not press OK, so the queued IDCANCEL ends the dialog.
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        folder = FileDialogBlock.lpstrInitialDir ? FileDialogBlock.lpstrInitialDir : "(none)";
        file = FileDialogBlock.lpstrFile;
        char caption[128] = "";
        GetWindowTextA(dlg, caption, sizeof caption);
        title = caption;
    });
    OpenFileDialog(0, path, "Pick one", filter, kDocumentOpenFlags, 0);
    EXPECT_EQ(folder, c.hasFolder ? Expand(c.folder, root_) : "(none)");
    EXPECT_EQ(file, Expand(c.file, root_));
    EXPECT_EQ(title, "Pick one");
    EXPECT_STREQ(path, "") << "a cancel empties the path";
}

// The names pass through CaseName because a gtest parameter name may not contain spaces. The last
// case has its only backslash at position 0, where nothing stands before it as a folder, so the
// whole text stays the name.
INSTANTIATE_TEST_SUITE_P(
    Paths, ProposedPathTest,
    ::testing::Values(SplitCase{"folder and pattern", "%R\\docs\\*.*", true, "%R\\docs", "*.*"},
                      SplitCase{"folder and name", "C:\\Work\\page.edt", true, "C:\\Work", "page.edt"},
                      SplitCase{"no backslash proposes the whole text", "page.edt", false, "", "page.edt"},
                      SplitCase{"a backslash only in front is not split", "\\page.edt", false, "", "\\page.edt"}),
    [](const ::testing::TestParamInfo<SplitCase> &info) { return CaseName(info.param.name); });

// The folder is proposed with backslashes and shown with slashes. The combo box lists the
// descriptions only; the patterns between them are not shown.
TEST_F(FileDialogsTest, DialogOpensInTheProposedFolderWithTheFilterList) {
    char path[256];
    std::snprintf(path, sizeof path, "%s\\docs\\b.edt", root_.c_str());
    // An array and not a pointer to a literal, because the dialog writes into it. Each of the four
    // bars becomes a zero, and the last one forms with the string's own end the double zero that
    // closes a filter list: 44 characters and the end make the 45 bytes compared below.
    char filter[] = "Edit Files (*.EDT)|*.EDT|All Files(*.*)|*.*|";
    std::string shownFolder, name, firstType, secondType;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        shownFolder = Text(dlg, stc1);
        name = Text(dlg, edt1);
        char buf[128] = "";
        SendDlgItemMessageA(dlg, cmb1, CB_GETLBTEXT, 0, LPARAM(buf));
        firstType = buf;
        SendDlgItemMessageA(dlg, cmb1, CB_GETLBTEXT, 1, LPARAM(buf));
        secondType = buf;
    });
    OpenFileDialog(0, path, "Open", filter, kDocumentOpenFlags, 0);
    EXPECT_EQ(shownFolder, root_ + "/docs");
    EXPECT_EQ(name, "b.edt");
    EXPECT_EQ(firstType, "Edit Files (*.EDT)");
    EXPECT_EQ(secondType, "All Files(*.*)");
    // The separators became zeros in the caller's buffer, which stays usable that way.
    EXPECT_EQ(std::memcmp(filter, "Edit Files (*.EDT)\0*.EDT\0All Files(*.*)\0*.*\0", 45), 0);
}

// Without bars there is nothing to convert, and the list must not be cut at its first zero: both
// types have to arrive.
TEST_F(FileDialogsTest, ZeroSeparatedFilterListsAreTakenAsTheyAre) {
    char path[256];
    std::snprintf(path, sizeof path, "%s\\docs\\*.*", root_.c_str());
    char filter[] = "Edit Files (*.EDT)\0*.EDT\0All Files(*.*)\0*.*\0";
    int count = 0;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL,
                          [&](HWND dlg) { count = int(SendDlgItemMessageA(dlg, cmb1, CB_GETCOUNT, 0, 0)); });
    OpenFileDialog(0, path, "Open", filter, kDocumentOpenFlags, 0);
    EXPECT_EQ(count, 2);
}

// ---- Answers, refocus and the input hold -----------------------------------------------------

struct AnswerCase {
    const char *name;
    bool save;
    bool choose;
    // Passed on as the dialog's last argument. It matters only after a choice, since a cancel
    // gives the canvas the focus in any case.
    int refocus;
    int expected;      // filter index answered
    bool refocusTimer; // the canvas takes the focus back
};

class AnswerTest : public FileDialogsTest, public ::testing::WithParamInterface<AnswerCase> {};

// A choice answers with the 1-based index of the type picked. A cancel answers with a remembered
// global: PictureOpenFilterIndex for Open, ImageFileFormat for Save.
TEST_P(AnswerTest, ChoiceGivesTheFilterIndexAndCancelGivesTheRememberedValue) {
    const AnswerCase &c = GetParam();
    // Two remembered values that differ from the 5 answered on a choice, so the result shows where
    // it came from.
    PictureOpenFilterIndex = 3;
    ImageFileFormat = ImageFormatTga;
    char path[256];
    std::snprintf(path, sizeof path, "%s\\docs\\*.*", root_.c_str());
    char filter[] = "BMP File|*.BMP|JPG File|*.JPG|PCX File|*.PCX|TGA File|*.TGA|TIF File|*.TIF|HDC File|*.HDC|";
    int proposedIndex = -1;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        // The combo box counts from 0, so the remembered index 3 appears as 2.
        proposedIndex = int(SendDlgItemMessageA(dlg, cmb1, CB_GETCURSEL, 0, 0));
        if (c.choose) {
            // Position 4 is the TIF type, the fifth pair of the filter, hence the expected answer
            // 5.
            ChooseType(dlg, 4);
            TypeAndOk(dlg, "out.tif");
        }
    });
    // out.tif is not on the disk, and the flags used for Open here still let it be chosen.
    const int result = c.save ? SaveFileDialog(0, path, "Save", filter, kSaveDialogFlags, c.refocus)
                              : OpenFileDialog(0, path, "Open", filter, 0x804, c.refocus);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(proposedIndex, c.save ? 0 : 2) << "Save proposes the first type, Open the remembered one";
    EXPECT_EQ(std::string(path), c.choose ? root_ + "/docs/out.tif" : "");
    // The input hold is set after every one of these cases, chosen or cancelled, with or without
    // the refocus.
    EXPECT_EQ(CanvasInputHold, 1);
    EXPECT_EQ(CanvasRefocused(), c.refocusTimer);
    EXPECT_EQ(PictureOpenFilterIndex, 3) << "the caller stores the answer, not the dialog";
    EXPECT_EQ(ImageFileFormat, ImageFormatTga);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    ::testing::Values(AnswerCase{"open cancelled", false, false, 0, 3, true},
                      AnswerCase{"open chosen", false, true, 0, 5, false},
                      AnswerCase{"open chosen with refocus", false, true, 1, 5, true},
                      AnswerCase{"save cancelled keeps the image format", true, false, 0, ImageFormatTga, true},
                      AnswerCase{"save chosen", true, true, 0, 5, false},
                      AnswerCase{"save chosen with refocus", true, true, 1, 5, true}),
    [](const ::testing::TestParamInfo<AnswerCase> &info) { return CaseName(info.param.name); });

// RecentFilesRequest is set again in each pass, so both ways out of the dialog have to clear it on
// their own.
TEST_F(FileDialogsTest, EveryOpenClearsTheRecentFilesRequest) {
    char filter[] = "All|*.*|";
    for (bool choose : {false, true}) {
        RecentFilesRequest = 1;
        char path[256];
        std::snprintf(path, sizeof path, "%s\\docs\\*.*", root_.c_str());
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
            if (choose)
                TypeAndOk(dlg, "a.txt");
        });
        OpenFileDialog(0, path, "Open", filter, kDocumentOpenFlags, 1);
        EXPECT_EQ(RecentFilesRequest, 0) << (choose ? "chosen" : "cancelled");
    }
}

// The rectangle is read inside the callback, because the window is gone once OpenFileDialog
// returns.
TEST_F(FileDialogsTest, CentringHookPutsTheDialogInTheMiddleOfTheScreen) {
    char path[256] = "x.txt";
    char filter[] = "All|*.*|";
    RECT r{};
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) { GetWindowRect(dlg, &r); });
    OpenFileDialog(0, path, "Open", filter, kDocumentOpenFlags, 0);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Fails if the callback never ran, in which case the rectangle would still be all zeros.
    ASSERT_GT(w, 0);
    // The halves are rounded separately, as w / 2 and not as one division of the difference; for
    // odd sizes the two ways can differ by a pixel.
    EXPECT_EQ(r.left, GetSystemMetrics(SM_CXSCREEN) / 2 - w / 2);
    EXPECT_EQ(r.top, GetSystemMetrics(SM_CYSCREEN) / 2 - h / 2);
}

// Calls the hook directly with no window. For a message or notification it does not handle it must
// return 0, which leaves the dialog's own handling in force.
TEST_F(FileDialogsTest, CentringHookLeavesOtherNotificationsAlone) {
    EXPECT_EQ(FileDialogCentringHook(0, WM_INITDIALOG, 0, 0), 0u);
    NMHDR note{};
    note.code = CDN_SELCHANGE;
    EXPECT_EQ(FileDialogCentringHook(0, WM_NOTIFY, 0, LPARAM(&note)), 0u);
}

// ---- The picture dialog -----------------------------------------------------------------------

class PictureDialogTest : public FileDialogsTest {
  protected:
    // Writes a small real picture into the clip art folder, so that a choice in the dialog can go
    // on to load it.
    void SetUp() override {
        FileDialogsTest::SetUp();
        KitBitmap b{};
        b.structSize = sizeof b;
        b.width = 3;
        b.height = 2;
        b.bitsPerPixel = 24;
        // Three pixels of 3 bytes are 9, rounded up to a multiple of 4 gives 12. Two such lines
        // make the 24 bytes allocated below.
        b.bytesPerLine = 12;
        b.viewPerspective = KIT_TOP_LEFT;
        b.pixels = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 24);
        b.flags = KIT_BITMAP_ALLOCATED;
        ASSERT_EQ(L_SaveBitmap((root_ + "/clip/STAR.BMP").c_str(), &b, FILE_BMP, 24, 0), KIT_SUCCESS);
        // The file now holds the picture, so the bitmap in memory can go.
        L_FreeBitmap(&b);
    }
};

// star.bmp is typed and STAR.BMP comes back: the path takes the spelling of the file on disk. Type
// 1 of the list, counted from 0, gives the answer 2.
TEST_F(PictureDialogTest, ProposedClipArtFolderOpensThereAndAChoiceLoadsThePicture) {
    PictureOpenFilterIndex = 1;
    InitImageKitAndFilters();
    char path[256];
    std::snprintf(path, sizeof path, "%s\\clip\\*.*", root_.c_str());
    std::string shownFolder;
    bool preview = false;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        shownFolder = Text(dlg, stc1);
        // The preview is not a direct child of the dialog but lies inside one of its child
        // windows, so each of them is asked for it.
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            preview = preview || GetDlgItem(c, kKitPreviewId) != 0;
        ChooseType(dlg, 1);
        TypeAndOk(dlg, "star.bmp");
    });
    ImageRecord record{};
    EXPECT_EQ(OpenImageFileDialog(path, "Open a picture", PictureOpenFilterList, kPictureOpenFlags, &record),
              2);
    EXPECT_EQ(shownFolder, root_ + "/clip");
    EXPECT_TRUE(preview);
    EXPECT_EQ(std::string(path), root_ + "/clip/STAR.BMP");
    EXPECT_EQ(ImageRecordWidth(&record), 3);
    EXPECT_EQ(ImageRecordHeight(&record), 2);
    EXPECT_EQ(record.bitmap.width, 3);
    EXPECT_TRUE(CanvasRefocused());
    // After a successful choice the record holds a loaded bitmap, which the caller has to free.
    FreeImageRecord(&record);
}

// The proposed folder does not exist, so the dialog falls back to the clip art folder of the
// document settings. The cancel answers with the remembered index 4, although this filter has only
// one type, and leaves the record without a bitmap.
TEST_F(PictureDialogTest, DeletedFolderOpensTheDocumentClipArtFolderAndCancelEmptiesThePath) {
    PictureOpenFilterIndex = 4;
    char filter[] = "All|*.*|";
    char path[256];
    std::snprintf(path, sizeof path, "%s\\gone\\*.*", root_.c_str());
    std::string shownFolder;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) { shownFolder = Text(dlg, stc1); });
    ImageRecord record{};
    EXPECT_EQ(OpenImageFileDialog(path, "Open a picture", filter, kPictureOpenFlags, &record), 4);
    EXPECT_EQ(shownFolder, root_ + "/clip");
    EXPECT_STREQ(path, "");
    EXPECT_EQ(record.bitmap.flags, 0u);
    EXPECT_TRUE(CanvasRefocused());
}

// ---- The video chooser ----------------------------------------------------------------------

struct VideoCase {
    const char *name;
    const char *typed; // null: cancel
    // 1 when the file was taken, 0 when it was refused or the dialog cancelled.
    int expected;
};

class VideoChooserTest : public FileDialogsTest, public ::testing::WithParamInterface<VideoCase> {};

// The extension is compared without regard to case. clip.mp4 does exist in the folder, so it is
// refused for its extension and not for being missing.
TEST_P(VideoChooserTest, OnlyVideoExtensionsAreAccepted) {
    const VideoCase &c = GetParam();
    std::string shownFolder, proposed;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        shownFolder = Text(dlg, stc1);
        proposed = Text(dlg, edt1);
        if (c.typed) {
            ChooseType(dlg, 0);
            TypeAndOk(dlg, c.typed);
        }
    });
    EXPECT_EQ(ChooseVideoFile(0), c.expected);
    EXPECT_EQ(shownFolder, root_ + "/video");
    // SetUp empties SharedVideoFileName, and with no earlier choice the dialog proposes this fixed
    // name in the video folder.
    EXPECT_EQ(proposed, "SAMPLE.AVI");
    // A refusal leaves the shared name as empty as a cancel does; a choice stores the full path.
    EXPECT_EQ(std::string(SharedVideoFileName), c.expected ? root_ + "/video/" + c.typed : "");
}

INSTANTIATE_TEST_SUITE_P(Videos, VideoChooserTest,
                         ::testing::Values(VideoCase{"upper case mpeg", "up.MPEG", 1},
                                           VideoCase{"lower case mpeg", "low.mpeg", 1},
                                           VideoCase{"avi", "old.avi", 1},
                                           VideoCase{"mixed case mov", "reel.Mov", 1},
                                           VideoCase{"mp4 is refused", "clip.mp4", 0},
                                           VideoCase{"cancelled", nullptr, 0}),
                         [](const ::testing::TestParamInfo<VideoCase> &info) { return CaseName(info.param.name); });

// The first choice leaves a full path in SharedVideoFileName. The second dialog splits it again,
// into the folder it opens in and the name it proposes, so old.avi takes the place of SAMPLE.AVI.
TEST_F(FileDialogsTest, VideoChooserRemembersTheLastChoice) {
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) { TypeAndOk(dlg, "old.avi"); });
    ASSERT_EQ(ChooseVideoFile(0), 1);
    std::string shownFolder, proposed;
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
        shownFolder = Text(dlg, stc1);
        proposed = Text(dlg, edt1);
    });
    EXPECT_EQ(ChooseVideoFile(0), 0);
    EXPECT_EQ(shownFolder, root_ + "/video");
    EXPECT_EQ(proposed, "old.avi");
}

} // namespace
