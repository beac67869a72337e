// The capture window on the platform's test pattern: opening in place of the main window,
// the driver items, capturing video and frames into AVI files, choosing the capture file,
// never replacing a file without asking, the driver switch, and the hand-over on Done.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/files/file_dialogs.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "media/capture_window.h"
#include "media/media.h"
#include "platform/commdlg/commdlg.h"
#include "platform/settings.h"
#include "platform/sound/capture.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/platform/headless_fixture.h"
#include "tests/platform/sys_test_util.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so that no byte is changed. A file that cannot be opened gives an empty string,
// which AviFrames then turns into 0 frames.
std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The frame count of an AVI's main header (0 when it is not one).
unsigned AviFrames(const std::string &path) {
    const std::string data = ReadAll(path);
    // An AVI starts with "RIFF", has its form type at byte 8 and its first header chunk at byte
    // 24. That chunk's data begins at 32 and the total frame count lies 16 bytes in, at 48, so at
    // least 52 bytes are needed. compare returns nonzero on a mismatch.
    if (data.size() < 52 || data.compare(0, 4, "RIFF") || data.compare(8, 4, "AVI ") ||
        data.compare(24, 4, "avih"))
        return 0;
    unsigned frames = 0;
    std::memcpy(&frames, data.data() + 48, 4);
    return frames;
}

LRESULT MainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

// Opens the real capture window on the built-in test source, with a main window of its own and a
// temporary video folder. Tests call the command handler directly, and since commands may open
// modal dialogs or boxes, the answers are queued before the command. The names, document settings,
// main window and current folder are shared with other tests, so they are saved and restored.
class CaptureWindowTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        plat::Settings().captureTestSource = true;
        // The program's own texts, so the boxes are told apart.
        ASSERT_GT(LoadTextLineTableFile(TAVIREX_FIXTURES "/../../data/SYS/SYSMSG.TXT", &MessageTable[0][0],
                                        kMessageTableEntries),
                  0);
        startFolder_ = fs::current_path();
        savedDocument_ = DocumentSettings;
        std::snprintf(DocumentSettings.videoFolder, sizeof DocumentSettings.videoFolder, "%s",
                      dir.path.c_str());
        std::memcpy(savedName_, CaptureFileName, sizeof savedName_);
        std::memcpy(savedShared_, SharedVideoFileName, sizeof savedShared_);
        // With no name set, opening proposes Capture1.AVI in the video folder. The marker text in
        // SharedVideoFileName lets a test see whether leaving the capture window handed a file
        // over.
        CaptureFileName[0] = 0;
        std::snprintf(SharedVideoFileName, sizeof SharedVideoFileName, "%s", "untouched");
        WNDCLASSA wc{};
        wc.lpfnWndProc = MainProc;
        wc.lpszClassName = "CaptureTestMain";
        RegisterClassA(&wc);
        savedMain_ = MainWindow;
        MainWindow = CreateWindowExA(0, "CaptureTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                     0, nullptr);
        // Clears handles and flags left from earlier use, so that ShowCaptureWindow builds a new
        // window.
        CaptureWindow = CaptureWindowState();
    }
    void TearDown() override {
        // Closing comes first because it shows the main window again, which must still exist. It
        // also gives back the window class, so the next test can open its own window.
        if (CaptureWindow.frame)
            SendMessageA(CaptureWindow.frame, WM_CLOSE, 0, 0);
        SoundTestSelectCapture(false);
        CaptureWindow = CaptureWindowState();
        // The window has to go before its class, because a class that still has windows cannot be
        // unregistered.
        DestroyWindow(MainWindow);
        MainWindow = savedMain_;
        UnregisterClassA("CaptureTestMain", 0);
        DocumentSettings = savedDocument_;
        std::memcpy(CaptureFileName, savedName_, sizeof savedName_);
        std::memcpy(SharedVideoFileName, savedShared_, sizeof savedShared_);
        TestResetDialogHooks();
        std::memset(MessageTable, 0, sizeof MessageTable);
        std::error_code ec;
        // Leaves any folder the test moved into before the temporary one is removed with the
        // fixture. The error code form reports a failure without throwing.
        fs::current_path(startFolder_, ec);
        HeadlessTest::TearDown();
    }
    // A failed ASSERT here ends only this helper and not the calling test, which goes on with the
    // failure recorded. The queued messages are handled before returning, so commands start from a
    // settled window.
    void Open() {
        ASSERT_EQ(ShowCaptureWindow(), 0);
        ASSERT_NE(CaptureWindow.frame, 0u);
        ASSERT_NE(CaptureWindow.child, 0u);
        TestPumpUntilIdle();
    }
    // Calls the handler itself instead of posting a message, so the test gets its return value and
    // continues only when the command is finished.
    int Command(int id) { return CaptureWindowCommand(CaptureWindow.frame, id); }
    // Asks the child window for its file name. The program keeps its own copy in CaptureFileName,
    // and the tests compare both to see that they agree.
    std::string ChildFile() {
        char name[MAX_PATH + 1] = "";
        SendMessageA(CaptureWindow.child, WM_CAP_FILE_GET_CAPTURE_FILE, MAX_PATH,
                     reinterpret_cast<LPARAM>(name));
        return name;
    }
    // The Open or Save dialog answered with the name typed.
    static void AnswerFileDialog(const std::string &typed) {
        // The script runs later, when a command opens the dialog, so it holds its own copy of the
        // typed name. A reference could point to a string that is already gone by then.
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [typed](HWND dlg) {
            SetDlgItemTextA(dlg, edt1, typed.c_str());
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    }
    // Capture settings: rate frames a second, a time limit of seconds, no confirm box.
    void Settings(int rate, int seconds) {
        // The time limit is checked and clicked before the seconds are set, since the dialog
        // ignores the seconds while the limit is off. Confirmation is turned off so that a capture
        // does not stop to wait for an answer, and audio is off to keep the file to pictures.
        TestQueueDialogAnswer("#2400", IDCANCEL, [rate, seconds](HWND dlg) {
            SetDlgItemInt(dlg, IDC_CAP_FRAME_RATE, UINT(rate), FALSE);
            CheckDlgButton(dlg, IDC_CAP_TIME_LIMIT, BST_CHECKED);
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CAP_TIME_LIMIT, BN_CLICKED), 0);
            SetDlgItemInt(dlg, IDC_CAP_SECONDS, UINT(seconds), FALSE);
            CheckDlgButton(dlg, IDC_CAP_CONFIRM, BST_UNCHECKED);
            CheckDlgButton(dlg, IDC_CAP_AUDIO, BST_UNCHECKED);
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        Command(IDM_CAP_SETTINGS);
    }
    // The backslash matters because this is compared as text with the name the program builds.
    // Tests that read the file go through fs::path instead.
    std::string DefaultFile() const { return dir.path + "\\Capture1.AVI"; }

    systest::TempDir dir;

  private:
    fs::path startFolder_;
    DocSettingsRecord savedDocument_{};
    char savedName_[256] = "";
    char savedShared_[256] = "";
    HWND savedMain_ = 0;
};

TEST_F(CaptureWindowTest, OpensInPlaceOfTheMainWindowWithTheTestPatternConnected) {
    Open();
    EXPECT_FALSE(IsWindowVisible(MainWindow));
    EXPECT_TRUE(IsWindowVisible(CaptureWindow.frame));
    EXPECT_STREQ(CaptureFileName, DefaultFile().c_str());
    EXPECT_EQ(CaptureWindow.captured, 0);
    ASSERT_GE(CaptureWindow.driver, 0);
    HMENU setting = GetSubMenu(GetMenu(CaptureWindow.frame), 1);
    const UINT item = UINT(IDM_CAP_DRIVER0 + CaptureWindow.driver);
    char text[100] = "";
    ASSERT_GT(GetMenuStringA(setting, item, text, sizeof text, MF_BYCOMMAND), 0);
    // The menu item must begin with the driver's own number behind an ampersand, such as "&0 " for
    // driver 0. Searching backwards from position 0 finds the prefix only at the very start of the
    // text.
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "&%d ", CaptureWindow.driver);
    EXPECT_EQ(std::string(text).rfind(prefix, 0), 0u) << text;
    EXPECT_TRUE(GetMenuState(setting, item, MF_BYCOMMAND) & MF_CHECKED);
    CAPSTATUS status{};
    ASSERT_TRUE(SendMessageA(CaptureWindow.child, WM_CAP_GET_STATUS, sizeof status,
                             reinterpret_cast<LPARAM>(&status)));
    EXPECT_TRUE(status.fLiveWindow);
    RECT r{};
    GetWindowRect(CaptureWindow.child, &r);
    // The child window is exactly as large as the driver's picture, with no room added for
    // borders.
    EXPECT_EQ(UINT(r.right - r.left), status.uiImageWidth);
    EXPECT_EQ(UINT(r.bottom - r.top), status.uiImageHeight);
    EXPECT_TRUE(GetMenuState(setting, IDM_CAP_OVERLAY, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(CaptureWindowTest, CaptureVideoAtTenFramesASecondForTwoSecondsWritesTheAvi) {
    Open();
    Settings(10, 2);
    // 1,000,000 / 10 microseconds for each frame.
    EXPECT_EQ(CaptureWindow.parms.dwRequestMicroSecPerFrame, 100000u);
    Command(IDM_CAP_VIDEO);
    EXPECT_EQ(CaptureWindow.captured, 1);
    const unsigned frames = AviFrames(fs::path(dir.path) / "Capture1.AVI");
    // Ten frames a second for two seconds is 20 frames. The range leaves two frames either way for
    // timer drift, so the test does not depend on an exact schedule.
    EXPECT_GE(frames, 18u);
    EXPECT_LE(frames, 22u);
}

TEST_F(CaptureWindowTest, AVideoFolderNotMadeYetIsMadeForTheCapture) {
    const std::string folder = dir / "VIDEO";
    // Must be set before opening, as the default capture name is built from this folder at that
    // time. The folder is missing at this point, and the capture has to create it before it can
    // write the file.
    std::snprintf(DocumentSettings.videoFolder, sizeof DocumentSettings.videoFolder, "%s", folder.c_str());
    Open();
    Command(IDM_CAP_FRAME);
    EXPECT_EQ(CaptureWindow.captured, 1);
    EXPECT_EQ(AviFrames(fs::path(dir.path) / "VIDEO" / "Capture1.AVI"), 1u);
}

TEST_F(CaptureWindowTest, CaptureFrameWritesOneFrameAndLeavesPreviewOff) {
    Open();
    Command(IDM_CAP_FRAME);
    EXPECT_EQ(CaptureWindow.captured, 1);
    EXPECT_EQ(AviFrames(fs::path(dir.path) / "Capture1.AVI"), 1u);
    CAPSTATUS status{};
    SendMessageA(CaptureWindow.child, WM_CAP_GET_STATUS, sizeof status, reinterpret_cast<LPARAM>(&status));
    // Preview was running after opening, so finding it off here is an effect of taking the single
    // frame.
    EXPECT_FALSE(status.fLiveWindow);
}

TEST_F(CaptureWindowTest, SetCaptureFileOnAnMpegNameCapturesIntoItsAviAndDoneHandsThatOver) {
    Open();
    AnswerFileDialog(dir / "clip.mpg");
    Command(IDM_CAP_SET_FILE);
    // The extension is exchanged before the name is used, so both the program and the child hold
    // clip.AVI, and no file may appear under the typed .mpg name.
    const std::string avi = dir / "clip.AVI";
    EXPECT_STREQ(CaptureFileName, avi.c_str());
    EXPECT_EQ(ChildFile(), avi);
    Command(IDM_CAP_FRAME);
    ASSERT_EQ(CaptureWindow.captured, 1);
    EXPECT_FALSE(fs::exists(dir / "clip.mpg"));
    // Done hides the window and hands the file over to the shared name and the video work record.
    // It does so here because something has been captured; without a capture the shared name stays
    // as it was.
    Command(IDM_CAP_DONE);
    EXPECT_TRUE(IsWindowVisible(MainWindow));
    EXPECT_FALSE(IsWindowVisible(CaptureWindow.frame));
    EXPECT_STREQ(SharedVideoFileName, avi.c_str());
    EXPECT_STREQ(VideoWndWorkRecord.data.video.path, avi.c_str());
}

TEST_F(CaptureWindowTest, ThePanelsClipIsProposedAsAviAndNeverOverwritten) {
    const std::string clip = dir / "reel.mpg";
    ASSERT_TRUE(systest::WriteRaw(clip, "MPEG data"));
    std::snprintf(CaptureFileName, sizeof CaptureFileName, "%s", clip.c_str());
    Open();
    EXPECT_STREQ(CaptureFileName, (dir / "reel.AVI").c_str());
    EXPECT_EQ(ChildFile(), dir / "reel.AVI");
    Command(IDM_CAP_FRAME);
    EXPECT_EQ(ReadAll(clip), "MPEG data");
    EXPECT_EQ(AviFrames(dir / "reel.AVI"), 1u);
    // Hidden and opened again with the panel's clip: proposed as AVI again.
    Command(IDM_CAP_DONE);
    std::snprintf(CaptureFileName, sizeof CaptureFileName, "%s", clip.c_str());
    // Done only hid the window, so this call shows the existing one again. The exchange to .AVI
    // must therefore happen each time it is shown and not just when it is created.
    ASSERT_EQ(ShowCaptureWindow(), 0);
    EXPECT_STREQ(CaptureFileName, (dir / "reel.AVI").c_str());
}

// Counts the questions: a No asks once and keeps the old bytes, a Yes asks a second time and
// replaces them, and the third capture asks nothing. The old text is no AVI, so a count of one
// frame proves that the file was really rewritten.
TEST_F(CaptureWindowTest, AnExistingFileIsReplacedOnlyAfterTheAuthorAgrees) {
    const std::string old = dir / "Capture1.AVI";
    ASSERT_TRUE(systest::WriteRaw(old, "old take"));
    Open();
    const int boxes = TestMessageBoxCount();
    TestQueueMessageBoxAnswer(IDNO);
    Command(IDM_CAP_FRAME);
    EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
    EXPECT_EQ(TestLastMessageBox().text, MessageEntry(24));
    EXPECT_EQ(ReadAll(old), "old take");
    EXPECT_EQ(CaptureWindow.captured, 0);
    TestQueueMessageBoxAnswer(IDYES);
    Command(IDM_CAP_FRAME);
    EXPECT_EQ(CaptureWindow.captured, 1);
    EXPECT_EQ(AviFrames(old), 1u);
    // Its own take is replaced without asking again.
    Command(IDM_CAP_FRAME);
    EXPECT_EQ(TestMessageBoxCount(), boxes + 2);
}

TEST_F(CaptureWindowTest, SaveVideoAsAsksBeforeReplacingAndMakesTheCopyTheCaptureFile) {
    Open();
    Command(IDM_CAP_FRAME);
    ASSERT_EQ(CaptureWindow.captured, 1);
    const std::string target = dir / "keep.AVI";
    ASSERT_TRUE(systest::WriteRaw(target, "precious"));
    TestQueueMessageBoxAnswer(IDNO);
    // The typed .mov name becomes keep.AVI, and the question must be about that final name. If the
    // typed name were checked, nothing would exist there and the old keep.AVI would be lost
    // unasked.
    AnswerFileDialog(dir / "keep.mov");
    Command(IDM_CAP_SAVE_AS);
    EXPECT_EQ(ReadAll(target), "precious");
    EXPECT_STREQ(CaptureFileName, DefaultFile().c_str());
    TestQueueMessageBoxAnswer(IDYES);
    AnswerFileDialog(dir / "keep.mov");
    Command(IDM_CAP_SAVE_AS);
    EXPECT_EQ(AviFrames(target), 1u);
    EXPECT_STREQ(CaptureFileName, target.c_str());
    // The capture mark stays set after the copy, so a later Done would still have a file to hand
    // over, now the copy.
    EXPECT_EQ(CaptureWindow.captured, 1);
}

TEST_F(CaptureWindowTest, ANameLongerThanTheCaptureFileHoldsIsRefusedWithABox) {
    Open();
    // The name part alone is 244 characters and the folder adds the rest. A 256-byte name holds
    // 255 characters and the null, so the next check makes sure the temporary folder is long
    // enough to pass that limit.
    const std::string longName = dir / (std::string(240, 'n') + ".mpg");
    ASSERT_GT(longName.size(), 255u);
    const int boxes = TestMessageBoxCount();
    TestQueueMessageBoxAnswer(IDOK);
    AnswerFileDialog(longName);
    Command(IDM_CAP_SET_FILE);
    EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
    EXPECT_NE(TestLastMessageBox().text.find("too long"), std::string::npos);
    EXPECT_STREQ(CaptureFileName, DefaultFile().c_str());
    // The refusal must leave the child's name unchanged too, or the next capture would go to a
    // different file from the one the program shows.
    EXPECT_EQ(ChildFile(), DefaultFile());
}

TEST_F(CaptureWindowTest, ACloseRequestHandsNothingOverAndForgetsTheWindow) {
    Open();
    Command(IDM_CAP_FRAME);
    ASSERT_EQ(CaptureWindow.captured, 1);
    // Unlike Done, closing destroys the window, clears both handles and unregisters the class. It
    // hands nothing over even though a frame was captured. Opening again at the end shows that the
    // class can be registered a second time.
    SendMessageA(CaptureWindow.frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(CaptureWindow.frame, 0u);
    EXPECT_EQ(CaptureWindow.child, 0u);
    EXPECT_TRUE(IsWindowVisible(MainWindow));
    EXPECT_STREQ(SharedVideoFileName, "untouched");
    WNDCLASSA wc{};
    EXPECT_FALSE(GetClassInfoA(0, "CapVideoClass", &wc));
    // And it can be opened again.
    Open();
}

TEST_F(CaptureWindowTest, DoneRightAfterOpeningOnlyRestoresTheMainWindow) {
    Open();
    Command(IDM_CAP_DONE);
    EXPECT_TRUE(IsWindowVisible(MainWindow));
    EXPECT_STREQ(SharedVideoFileName, "untouched");
}

TEST_F(CaptureWindowTest, ADriverThatFailsToConnectGivesWayToThePreviousOne) {
    Open();
    const int driver = CaptureWindow.driver;
    ASSERT_GE(driver, 0);
    EXPECT_EQ(Command(IDM_CAP_DRIVER0 + driver), 0); // the checked one again: nothing
    // The failed connection goes back to the driver that worked before. The command returns 0, the
    // menu mark stays where it was and the preview is running again.
    EXPECT_EQ(Command(IDM_CAP_DRIVER0 + 9), 0);      // no tenth driver here
    EXPECT_EQ(CaptureWindow.driver, driver);
    HMENU menu = GetMenu(CaptureWindow.frame);
    EXPECT_TRUE(GetMenuState(menu, UINT(IDM_CAP_DRIVER0 + driver), MF_BYCOMMAND) & MF_CHECKED);
    CAPSTATUS status{};
    SendMessageA(CaptureWindow.child, WM_CAP_GET_STATUS, sizeof status, reinterpret_cast<LPARAM>(&status));
    EXPECT_TRUE(status.fLiveWindow);
}

TEST_F(CaptureWindowTest, WhenThePreviousDriverFailsTooNoneIsConnected) {
    Open();
    // Makes the fallback fail as well, so both attempts go wrong. The command then returns -1,
    // shows one box and sets the driver to -1.
    CaptureWindow.driver = 8; // as if driver 8 had been connected and is gone now
    const int boxes = TestMessageBoxCount();
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(Command(IDM_CAP_DRIVER0 + 9), -1);
    EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
    EXPECT_EQ(TestLastMessageBox().text, MessageEntry(207));
    EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(118));
    EXPECT_EQ(CaptureWindow.driver, -1);
    CAPDRIVERCAPS caps{};
    // The capabilities request fails only if the child has no driver, which shows that the one
    // connected by Open is really gone as well.
    EXPECT_FALSE(SendMessageA(CaptureWindow.child, WM_CAP_DRIVER_GET_CAPS, sizeof caps,
                              reinterpret_cast<LPARAM>(&caps)));
}

TEST_F(CaptureWindowTest, CallbacksRetitleTheWindowAndShowDriverErrors) {
    // Before the window exists both callbacks return 0 and do nothing else.
    EXPECT_EQ(CaptureStatusCallback(0, 1, "x"), 0);
    EXPECT_EQ(CaptureErrorCallback(0, 1, "x"), 0);
    Open();
    char title[128] = "";
    EXPECT_EQ(CaptureStatusCallback(CaptureWindow.child, 7, "Busy"), 1);
    GetWindowTextA(CaptureWindow.frame, title, sizeof title);
    EXPECT_STREQ(title, "Status# 7: Busy");
    // A status number of 0 clears the message and puts the plain title back. An error number of 0
    // is likewise no error, and further down it must not raise a box.
    EXPECT_EQ(CaptureStatusCallback(CaptureWindow.child, 0, nullptr), 1);
    GetWindowTextA(CaptureWindow.frame, title, sizeof title);
    EXPECT_STREQ(title, "CapVideoClass");
    const int boxes = TestMessageBoxCount();
    EXPECT_EQ(CaptureErrorCallback(CaptureWindow.child, 0, nullptr), 1);
    EXPECT_EQ(TestMessageBoxCount(), boxes);
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(CaptureErrorCallback(CaptureWindow.child, 12, "Disk full"), 1);
    EXPECT_EQ(TestLastMessageBox().caption, "Error# 12");
    EXPECT_EQ(TestLastMessageBox().text, "Disk full");
}

TEST_F(CaptureWindowTest, AnUnknownCommandNamesTheDriverNumber) {
    Open();
    TestQueueMessageBoxAnswer(IDOK);
    Command(2165);
    EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(209));
    // The digits 15 do not occur within 2165, so a message that printed the raw command number
    // would not pass.
    EXPECT_NE(TestLastMessageBox().text.find("15"), std::string::npos) << TestLastMessageBox().text;
}

TEST_F(CaptureWindowTest, TheChildIsCentredInTheFrame) {
    Open();
    MoveWindow(CaptureWindow.frame, 0, 0, 900, 700, TRUE);
    RECT client{}, child{};
    GetClientRect(CaptureWindow.frame, &client);
    GetWindowRect(CaptureWindow.child, &child);
    POINT at{child.left, child.top};
    // The child's rectangle is in screen coordinates and has to be converted before it can be
    // compared with the frame's client area.
    ScreenToClient(CaptureWindow.frame, &at);
    const int w = child.right - child.left, h = child.bottom - child.top;
    // A child larger than the frame is placed at 0 and not at a negative position: for a client
    // width of 200 and a child width of 320 the half difference is -60, which becomes 0.
    EXPECT_EQ(at.x, std::max(0, (client.right - w) / 2));
    EXPECT_EQ(at.y, std::max(0, (client.bottom - h) / 2));
}

TEST_F(CaptureWindowTest, AClassThatCannotBeRegisteredIsSaidAndNothingOpens) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "CapVideoClass";
    // Takes the class name first, so that the program's own registration fails. ShowCaptureWindow
    // must then return 1 and leave the main window visible.
    ASSERT_TRUE(RegisterClassA(&wc));
    TestQueueMessageBoxAnswer(IDOK);
    const int boxes = TestMessageBoxCount();
    EXPECT_EQ(ShowCaptureWindow(), 1);
    EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
    EXPECT_EQ(CaptureWindow.frame, 0u);
    EXPECT_TRUE(IsWindowVisible(MainWindow));
    // The name has to be freed again, or later tests could not open the capture window.
    UnregisterClassA("CapVideoClass", 0);
}

TEST_F(CaptureWindowTest, AllocateSetsTheFileAsideAtTheChosenSize) {
    Open();
    TestQueueDialogAnswer("#2600", IDCANCEL, [](HWND dlg) {
        SetDlgItemTextA(dlg, IDC_FILE_SIZE, "2");
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    const int boxes = TestMessageBoxCount();
    Command(IDM_CAP_ALLOCATE);
    // The count must not change: no file exists yet, so there is nothing to ask about, and success
    // is not announced.
    EXPECT_EQ(TestMessageBoxCount(), boxes);
    EXPECT_EQ(CaptureWindow.fileSize, 2u);
    std::error_code ec;
    EXPECT_GE(fs::file_size(fs::path(dir.path) / "Capture1.AVI", ec), 2u * 1048576u);
}

} // namespace

namespace {

TEST_F(CaptureWindowTest, TheAudioFormatCommandGivesTheChosenFormatToTheChild) {
    Open();
    TestQueueDialogAnswer("#2500", IDCANCEL, [](HWND dlg) {
        CheckRadioButton(dlg, IDC_AUDIO_8BIT, IDC_AUDIO_16BIT, IDC_AUDIO_8BIT);
        CheckRadioButton(dlg, IDC_AUDIO_MONO, IDC_AUDIO_STEREO, IDC_AUDIO_MONO);
        CheckRadioButton(dlg, IDC_AUDIO_11KHZ, IDC_AUDIO_44KHZ, IDC_AUDIO_11KHZ);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Command(IDM_CAP_AUDIO_FORMAT);
    WAVEFORMATEX f{};
    // The format is read back from the child and not from the dialog, so this covers the command
    // passing it on. Eight bits in mono make one byte a block, and therefore 11025 bytes a second.
    ASSERT_TRUE(
        SendMessageA(CaptureWindow.child, WM_CAP_GET_AUDIOFORMAT, sizeof f, reinterpret_cast<LPARAM>(&f)));
    EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f.nSamplesPerSec, 11025u);
    EXPECT_EQ(f.wBitsPerSample, 8u);
    EXPECT_EQ(f.nChannels, 1u);
    EXPECT_EQ(f.nBlockAlign, 1u);
    EXPECT_EQ(f.nAvgBytesPerSec, 11025u);
}

TEST_F(CaptureWindowTest, PreviewTogglesAndTheMenuShowsIt) {
    Open();
    HMENU menu = GetMenu(CaptureWindow.frame);
    // Preview is already on after opening, so the first toggle turns it off and the expected
    // states begin with false.
    for (bool on : {false, true, false}) {
        Command(IDM_CAP_PREVIEW);
        // Windows sends this message when a menu is about to be used, and the frame sets its check
        // marks in response. Here it is sent by hand because no menu is really opened.
        SendMessageA(CaptureWindow.frame, WM_INITMENU, static_cast<WPARAM>(menu), 0);
        EXPECT_EQ((GetMenuState(menu, IDM_CAP_PREVIEW, MF_BYCOMMAND) & MF_CHECKED) != 0, on);
        EXPECT_FALSE(GetMenuState(menu, IDM_CAP_OVERLAY, MF_BYCOMMAND) & MF_CHECKED);
    }
}

} // namespace

namespace {

TEST_F(CaptureWindowTest, CaptureAudioChosenInTheSettingsAddsASoundStream) {
    WAVEFORMATEX pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = 1;
    pcm.nSamplesPerSec = 11025;
    pcm.wBitsPerSample = 8;
    pcm.nBlockAlign = 1;
    pcm.nAvgBytesPerSec = 11025;
    // The sound device is set up before opening so that the driver reports audio hardware;
    // otherwise the audio box would be disabled. The 4410 bytes are 0.4 seconds at 11025 bytes a
    // second.
    SoundTestSelectCapture(true, {pcm}, std::vector<uint8_t>(4410, 0x60));
    Open();
    TestQueueDialogAnswer("#2400", IDCANCEL, [](HWND dlg) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_CAP_AUDIO)));
        SetDlgItemInt(dlg, IDC_CAP_FRAME_RATE, 10, FALSE);
        CheckDlgButton(dlg, IDC_CAP_TIME_LIMIT, BST_CHECKED);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_CAP_TIME_LIMIT, BN_CLICKED), 0);
        SetDlgItemInt(dlg, IDC_CAP_SECONDS, 1, FALSE);
        CheckDlgButton(dlg, IDC_CAP_CONFIRM, BST_UNCHECKED);
        CheckDlgButton(dlg, IDC_CAP_AUDIO, BST_CHECKED);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Command(IDM_CAP_SETTINGS);
    ASSERT_TRUE(CaptureWindow.parms.fCaptureAudio);
    std::atomic<bool> feeding{true};
    // The video command keeps this thread busy until the second of capture is over, so sound has
    // to arrive from another one. A tenth of a second is 1102.5 bytes, rounded up to 1103.
    std::thread feeder([&] {
        while (feeding) {
            SoundTestFeedCapture(1103); // 0.1 s of sound
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    Command(IDM_CAP_VIDEO);
    // The flag is cleared and the thread joined before any check that could end the test. The
    // feeder uses the local flag by reference, and destroying a thread that was not joined ends
    // the whole program.
    feeding = false;
    feeder.join();
    EXPECT_EQ(CaptureWindow.captured, 1);
    const std::string avi = ReadAll(dir / "Capture1.AVI");
    // These are the type codes in an AVI's stream headers, one for sound and one for pictures.
    // Both must be in the file, so the sound may not have taken the place of the video.
    EXPECT_NE(avi.find("auds"), std::string::npos);
    EXPECT_NE(avi.find("vids"), std::string::npos);
}

} // namespace
