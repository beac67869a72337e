// The capture window's dialogs: the settings checks and their write-back, the audio format
// choice and its PCM block, the capture file size field, and the free-space reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <sys/statvfs.h>

#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "media/capture_window.h"
#include "media/media.h"
#include "platform/controls/control.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/platform/headless_fixture.h"
#include "tests/platform/sys_test_util.h"

namespace {

// The buffer takes at most 63 characters plus the closing null, and it starts empty, so a control
// that gives no text reads as an empty string.
std::string Text(HWND dialog, int id) {
    char text[64] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}
bool Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}
// Sends the WM_COMMAND that a clicked button would send, but does not change any check mark. A
// test that clicks a check box therefore calls CheckDlgButton first. SendMessageA returns only
// after the dialog has handled the click, so the result can be read on the next line.
void Press(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// Runs the real dialog procedures modally, each with a script that fills in fields and presses
// buttons while the dialog is open. The dialogs read and write the globals CaptureWindow and
// CaptureFileName, so SetUp saves both and TearDown puts them back; otherwise one test's settings
// would show up in the next.
class CaptureDialogs : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The program's own texts, so the boxes are told apart.
        ASSERT_GT(LoadTextLineTableFile(TAVIREX_FIXTURES "/../../data/SYS/SYSMSG.TXT", &MessageTable[0][0],
                                        kMessageTableEntries),
                  0);
        RegisterCaptureDialogs();
        owner = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
        saved = CaptureWindow;
        CaptureWindow = CaptureWindowState();
        std::memcpy(savedName, CaptureFileName, sizeof savedName);
        CAPTUREPARMS &p = CaptureWindow.parms;
        // 1,000,000 / 15 rounded to a whole microsecond, so the dialog opens with a frame rate of
        // 15. The values set here pass the dialog's checks, so a refusal in a test comes from the
        // one field that test changes.
        p.dwRequestMicroSecPerFrame = 66667;
        p.fLimitEnabled = TRUE;
        p.wTimeLimit = 5;
        p.wPercentDropForError = 10;
        p.wNumVideoRequested = 10;
        p.vKeyAbort = VK_ESCAPE;
        // This flag and the next start as TRUE so that a test can see OK clear them. Starting from
        // FALSE, that check would pass even if OK left them alone.
        p.fStepMCIDevice = TRUE;
        p.fUsingDOSMemory = TRUE;
        CaptureWindow.status.fAudioHardware = TRUE;
    }
    void TearDown() override {
        CaptureWindow = saved;
        std::memcpy(CaptureFileName, savedName, sizeof savedName);
        DestroyWindow(owner);
        TestResetDialogHooks();
        std::memset(MessageTable, 0, sizeof MessageTable);
        HeadlessTest::TearDown();
    }
    // Opens template templ with fill as its script; 2400 is queued under the name "#2400". If fill
    // leaves the dialog open, the queued IDCANCEL ends it and is the return value. That is 2,
    // which differs from the 1 the procedures return for OK and the 0 the audio format dialog
    // returns for Cancel, so the result tells how the dialog ended.
    INT_PTR Run(int templ, DLGPROC proc, std::function<void(HWND)> fill, LPARAM param = 0) {
        char name[8];
        std::snprintf(name, sizeof name, "#%d", templ);
        TestQueueDialogAnswer(name, IDCANCEL, fill);
        return DialogBoxParamA(0, MAKEINTRESOURCEA(templ), owner, proc, param);
    }
    HWND owner = 0;
    CaptureWindowState saved;
    char savedName[256];
};

// One row of the table: the control to type into, a value just outside what it accepts, and the
// kind of beep that must answer OK.
struct RefusedSetting {
    int field;
    const char *typed;
    UINT beep;
};

class CaptureSettingsRefused : public CaptureDialogs, public ::testing::WithParamInterface<RefusedSetting> {};

TEST_P(CaptureSettingsRefused, TheValueIsWrittenBackAndTheDialogStaysOpen) {
    const RefusedSetting c = GetParam();
    // The whole block is compared afterwards, so a refused OK must not have stored the other
    // fields either, not just the one with the bad value.
    const CAPTUREPARMS before = CaptureWindow.parms;
    const int beeps = TestBeeps().messageBeeps;
    bool focused = false;
    std::string shown;
    const INT_PTR r = Run(2400, CaptureSettingsDialogProc, [&](HWND dlg) {
        SetDlgItemTextA(dlg, c.field, c.typed);
        Press(dlg, IDOK);
        ASSERT_TRUE(IsWindow(dlg));
        // The text and the focus are read inside the script because the dialog's controls no
        // longer exist once Run returns.
        shown = Text(dlg, c.field);
        focused = GetFocus() == GetDlgItem(dlg, c.field);
    });
    EXPECT_EQ(r, IDCANCEL); // OK did not end it
    EXPECT_EQ(shown, c.typed);
    EXPECT_TRUE(focused);
    EXPECT_EQ(TestBeeps().messageBeeps, beeps + 1);
    EXPECT_EQ(TestBeeps().lastType, c.beep);
    EXPECT_EQ(std::memcmp(&before, &CaptureWindow.parms, sizeof before), 0);
}

// Several rows sit one step past a value that the thirty frames test accepts: 3601 against 3600
// seconds and 32767 against 32766 buffers. The drop percentage has no row for 0 because 0 is
// allowed there, and its refusal uses a different beep from the others.
INSTANTIATE_TEST_SUITE_P(Table, CaptureSettingsRefused,
                         ::testing::Values(RefusedSetting{IDC_CAP_FRAME_RATE, "0", MB_ICONQUESTION},
                                           RefusedSetting{IDC_CAP_FRAME_RATE, "100", MB_ICONQUESTION},
                                           RefusedSetting{IDC_CAP_SECONDS, "3601", MB_ICONQUESTION},
                                           RefusedSetting{IDC_CAP_SECONDS, "0", MB_ICONQUESTION},
                                           RefusedSetting{IDC_CAP_DROP, "100", MB_OK},
                                           RefusedSetting{IDC_CAP_BUFFERS, "32767", MB_ICONQUESTION},
                                           RefusedSetting{IDC_CAP_BUFFERS, "0", MB_ICONQUESTION}));

TEST_F(CaptureDialogs, TheSecondsAreNotCheckedWhileTheTimeLimitIsOff) {
    const INT_PTR r = Run(2400, CaptureSettingsDialogProc, [](HWND dlg) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_CAP_SECONDS)));
        CheckDlgButton(dlg, IDC_CAP_TIME_LIMIT, BST_UNCHECKED);
        // Clearing the mark from code does not notify the dialog. The click has to be sent as
        // well, since that is when the seconds field and its label are disabled.
        Press(dlg, IDC_CAP_TIME_LIMIT);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_CAP_SECONDS)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_CAP_SECONDS_LABEL)));
        // 9999 would be refused with the limit on, as it is above 3600. With the limit off OK
        // accepts the dialog, yet the stored limit must stay 5 and not take the unused number.
        SetDlgItemTextA(dlg, IDC_CAP_SECONDS, "9999");
        Press(dlg, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(CaptureWindow.parms.fLimitEnabled);
    EXPECT_EQ(CaptureWindow.parms.wTimeLimit, 5u);
}

// Follows one set of values through storing and showing again. 1,000,000 / 30 is stored as 33333,
// and 1,000,000 / 33333 is 30.0003, shown as 30. The opening value needs rounding, not cutting
// off: 1,000,000 / 66667 is 14.9999 and must show as 15.
TEST_F(CaptureDialogs, RateThirtyIsStoredAsMicrosecondsAndShownBackAsThirty) {
    const INT_PTR r = Run(2400, CaptureSettingsDialogProc, [](HWND dlg) {
        EXPECT_EQ(Text(dlg, IDC_CAP_FRAME_RATE), "15");
        EXPECT_EQ(Text(dlg, IDC_CAP_SECONDS), "5");
        EXPECT_TRUE(Checked(dlg, IDC_CAP_KEY_ESC));
        EXPECT_FALSE(Checked(dlg, IDC_CAP_MOUSE_LEFT) || Checked(dlg, IDC_CAP_MOUSE_RIGHT));
        SetDlgItemTextA(dlg, IDC_CAP_FRAME_RATE, "30");
        SetDlgItemTextA(dlg, IDC_CAP_SECONDS, "3600");
        SetDlgItemTextA(dlg, IDC_CAP_DROP, "0");
        SetDlgItemTextA(dlg, IDC_CAP_BUFFERS, "32766");
        CheckRadioButton(dlg, IDC_CAP_KEY_ESC, IDC_CAP_KEY_F8, IDC_CAP_KEY_F8);
        CheckDlgButton(dlg, IDC_CAP_MOUSE_RIGHT, BST_CHECKED);
        CheckDlgButton(dlg, IDC_CAP_AUDIO, BST_CHECKED);
        CheckDlgButton(dlg, IDC_CAP_CONFIRM, BST_CHECKED);
        Press(dlg, IDOK);
    });
    ASSERT_EQ(r, 1);
    const CAPTUREPARMS &p = CaptureWindow.parms;
    EXPECT_EQ(p.dwRequestMicroSecPerFrame, 33333u);
    EXPECT_EQ(p.wTimeLimit, 3600u);
    EXPECT_EQ(p.wPercentDropForError, 0u);
    EXPECT_EQ(p.wNumVideoRequested, 32766u);
    EXPECT_EQ(p.vKeyAbort, UINT(VK_F8));
    EXPECT_FALSE(p.fAbortLeftMouse);
    EXPECT_TRUE(p.fAbortRightMouse);
    EXPECT_TRUE(p.fCaptureAudio);
    EXPECT_TRUE(p.fMakeUserHitOKToCapture);
    // The script touches no control for these two flags, which SetUp turned on. OK itself must
    // clear them.
    EXPECT_FALSE(p.fStepMCIDevice);
    EXPECT_FALSE(p.fUsingDOSMemory);
    std::string rate;
    // Opens the dialog a second time without pressing OK, so what it shows comes from the stored
    // parameters and not from leftover control text.
    Run(2400, CaptureSettingsDialogProc, [&](HWND dlg) {
        rate = Text(dlg, IDC_CAP_FRAME_RATE);
        EXPECT_TRUE(Checked(dlg, IDC_CAP_KEY_F8));
        EXPECT_TRUE(Checked(dlg, IDC_CAP_MOUSE_RIGHT));
    });
    EXPECT_EQ(rate, "30");
}

TEST_F(CaptureDialogs, CaptureAudioIsOfferedOnlyWithAudioHardware) {
    for (BOOL hardware : {FALSE, TRUE}) {
        // Set before the dialog opens, since the state of the audio box is read as soon as the
        // script starts. Both sides of the comparison are turned into plain true or false because
        // a BOOL may hold any nonzero value for true.
        CaptureWindow.status.fAudioHardware = hardware;
        Run(2400, CaptureSettingsDialogProc, [&](HWND dlg) {
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, IDC_CAP_AUDIO)) != FALSE, hardware != FALSE);
        });
    }
}

// Builds the block a PCM format must have, with cbSize left at 0. For 22050 Hz, 16 bits, mono: a
// block is 1 * 16 / 8 = 2 bytes, and a second is 22050 * 2 = 44100 bytes. Tests compare whole
// blocks with memcmp, so the derived fields matter as much as the chosen ones.
WAVEFORMATEX Pcm(DWORD rate, WORD bits, WORD channels) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// 8000 Hz matches none of the three frequency buttons, so the dialog opens with that group empty
// and OK has no rate to store. The dialog works on f through the pointer passed as the parameter,
// so f can be inspected while the dialog is still open.
TEST_F(CaptureDialogs, AnEightKilohertzFormatChecksNoFrequencyAndOkBeepsUntilOneIsChosen) {
    WAVEFORMATEX f = Pcm(8000, 16, 1);
    const int beeps = TestBeeps().messageBeeps;
    const INT_PTR r = Run(
        2500, AudioFormatDialogProc,
        [&](HWND dlg) {
            EXPECT_TRUE(Checked(dlg, IDC_AUDIO_16BIT));
            EXPECT_TRUE(Checked(dlg, IDC_AUDIO_MONO));
            for (int id : {IDC_AUDIO_11KHZ, IDC_AUDIO_22KHZ, IDC_AUDIO_44KHZ})
                EXPECT_FALSE(Checked(dlg, id));
            Press(dlg, IDOK);
            ASSERT_TRUE(IsWindow(dlg));
            // These checks must come before the second OK, which changes f. They show that the
            // refused OK left the old rate in place.
            EXPECT_EQ(TestBeeps().messageBeeps, beeps + 1);
            EXPECT_EQ(TestBeeps().lastType, UINT(MB_ICONEXCLAMATION));
            EXPECT_EQ(f.nSamplesPerSec, 8000u);
            CheckDlgButton(dlg, IDC_AUDIO_22KHZ, BST_CHECKED);
            Press(dlg, IDOK);
        },
        reinterpret_cast<LPARAM>(&f));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(f.nSamplesPerSec, 22050u);
}

// bits, channels and rate hold the ids of the buttons to check, not the numbers themselves.
// expected is the complete block that OK must produce from them.
struct FormatChoice {
    int bits, channels, rate;
    WAVEFORMATEX expected;
};

class AudioFormatChoice : public CaptureDialogs, public ::testing::WithParamInterface<FormatChoice> {};

TEST_P(AudioFormatChoice, OkMakesThePcmBlock) {
    const FormatChoice c = GetParam();
    // Starts with a foreign format tag and a nonzero cbSize, so the test fails if OK fills in only
    // the sample fields and leaves either of these behind.
    WAVEFORMATEX f{};
    f.wFormatTag = 0x55; // not PCM: OK makes it PCM
    f.cbSize = 22;
    const INT_PTR r = Run(
        2500, AudioFormatDialogProc,
        [&](HWND dlg) {
            CheckDlgButton(dlg, c.bits, BST_CHECKED);
            CheckDlgButton(dlg, c.channels, BST_CHECKED);
            CheckDlgButton(dlg, c.rate, BST_CHECKED);
            Press(dlg, IDOK);
        },
        reinterpret_cast<LPARAM>(&f));
    ASSERT_EQ(r, 1);
    EXPECT_EQ(std::memcmp(&f, &c.expected, sizeof f), 0)
        << f.wFormatTag << " " << f.nChannels << " " << f.nSamplesPerSec << " " << f.nAvgBytesPerSec << " "
        << f.nBlockAlign << " " << f.wBitsPerSample << " " << f.cbSize;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AudioFormatChoice,
    ::testing::Values(FormatChoice{IDC_AUDIO_8BIT, IDC_AUDIO_MONO, IDC_AUDIO_11KHZ, Pcm(11025, 8, 1)},
                      FormatChoice{IDC_AUDIO_16BIT, IDC_AUDIO_MONO, IDC_AUDIO_22KHZ, Pcm(22050, 16, 1)},
                      FormatChoice{IDC_AUDIO_8BIT, IDC_AUDIO_STEREO, IDC_AUDIO_44KHZ, Pcm(44100, 8, 2)},
                      FormatChoice{IDC_AUDIO_16BIT, IDC_AUDIO_STEREO, IDC_AUDIO_44KHZ, Pcm(44100, 16, 2)}));

TEST_F(CaptureDialogs, AudioFormatCancelLeavesTheBlock) {
    WAVEFORMATEX f = Pcm(44100, 16, 2);
    const WAVEFORMATEX before = f;
    const INT_PTR r = Run(
        2500, AudioFormatDialogProc,
        [](HWND dlg) {
            EXPECT_TRUE(Checked(dlg, IDC_AUDIO_44KHZ));
            EXPECT_TRUE(Checked(dlg, IDC_AUDIO_STEREO));
            CheckRadioButton(dlg, IDC_AUDIO_11KHZ, IDC_AUDIO_44KHZ, IDC_AUDIO_11KHZ);
            // Goes through the dialog's own Cancel, which returns 0, after a different frequency
            // has been checked. The changed button must not reach the block.
            Press(dlg, IDCANCEL);
        },
        reinterpret_cast<LPARAM>(&f));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(std::memcmp(&f, &before, sizeof f), 0);
}

// The largest size the file size field accepts for a capture file in folder.
long ExpectedLargest(const std::string &folder) {
    struct statvfs vs {};
    if (statvfs(folder.c_str(), &vs) != 0)
        return -1;
    // Adding 512 rounds to the nearest kilobyte, while the step to megabytes rounds down: 5800 KB
    // free gives 5. The cast widens the product to 64 bits before it can overflow. The result is
    // then capped by the allocate limit, and a failed statvfs gives -1.
    const unsigned long long kb = (static_cast<unsigned long long>(vs.f_bavail) * vs.f_frsize + 512) / 1024;
    const long largest = static_cast<long>(kb / 1024);
    return largest < kLargestAllocateMegabytes ? largest : kLargestAllocateMegabytes;
}

TEST_F(CaptureDialogs, TheFileSizeFieldKeepsAWholeNumberUpToTheLargest) {
    systest::TempDir dir;
    std::snprintf(CaptureFileName, sizeof CaptureFileName, "%s", (dir / "Capture1.AVI").c_str());
    const long largest = ExpectedLargest(dir.path);
    // At least 3 MB must be free, or the row that types 2 could be cut to the free space. The -1
    // of a failed reading stops the test here too.
    ASSERT_GT(largest, 2);
    struct Typed {
        const char *text;
        std::string expected;
    };
    // "12a" does not count as 12: it falls back to 1, or to the largest size where 12 would
    // already be too much. The 21 digits do not fit 64 bits and must still count as too large. The
    // row with 2 has to stay last, because OK then stores what it left in the field.
    const Typed table[] = {
        {"12a", largest >= 12 ? "1" : std::to_string(largest)}, {"0", "1"}, {"", "1"}, {"x", "1"},
        {"999999999999999999999", std::to_string(largest)},     {"2", "2"}};
    const INT_PTR r = Run(2600, FileSizeDialogProc, [&](HWND dlg) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_FILE_DISK_SPACE)));
        EXPECT_EQ(Text(dlg, IDC_FILE_SIZE), "1"); // no file yet: 0 MB, which the field refuses
        for (const Typed &t : table) {
            SetDlgItemTextA(dlg, IDC_FILE_SIZE, t.text);
            EXPECT_EQ(Text(dlg, IDC_FILE_SIZE), t.expected) << t.text;
        }
        Press(dlg, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(CaptureWindow.fileSize, 2u);
}

// Both checks together fix the limit at 4095: 4095 * 1,048,576 is 4,293,918,720 and fits, while
// 4096 * 1,048,576 is exactly 2 to the power 32 and does not.
TEST_F(CaptureDialogs, AllocateNeverGoesPastWhatThirtyTwoBitsCarry) {
    // Megabytes x 1,048,576 must fit a 32-bit byte count.
    EXPECT_LE(static_cast<unsigned long long>(kLargestAllocateMegabytes) * 1048576ull, 0xFFFFFFFFull);
    EXPECT_GT(static_cast<unsigned long long>(kLargestAllocateMegabytes + 1) * 1048576ull, 0xFFFFFFFFull);
    systest::TempDir dir;
    std::snprintf(CaptureFileName, sizeof CaptureFileName, "%s", (dir / "big.AVI").c_str());
    std::string shown;
    Run(2600, FileSizeDialogProc, [&](HWND dlg) {
        // 4096 is the first size past the limit, so it must be cut down on a disk of any size. The
        // check below allows a smaller result because the free space may be the tighter bound.
        SetDlgItemTextA(dlg, IDC_FILE_SIZE, "4096");
        shown = Text(dlg, IDC_FILE_SIZE);
    });
    EXPECT_LE(std::stol(shown), kLargestAllocateMegabytes);
}

TEST_F(CaptureDialogs, UnknownFreeSpaceIsSaidAndSizesUpToTheAllocateLimitAreAccepted) {
    // An empty name gives no folder to measure. The message about it needs its answer queued
    // before the dialog runs. With no free space known, only the allocate limit applies: 5000 is
    // cut to it and 300 is accepted.
    CaptureFileName[0] = 0;
    TestQueueMessageBoxAnswer(IDOK);
    const int boxes = TestMessageBoxCount();
    std::string capped;
    const INT_PTR r = Run(2600, FileSizeDialogProc, [&](HWND dlg) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_FILE_DISK_SPACE)));
        SetDlgItemTextA(dlg, IDC_FILE_SIZE, "5000");
        capped = Text(dlg, IDC_FILE_SIZE);
        SetDlgItemTextA(dlg, IDC_FILE_SIZE, "300");
        Press(dlg, IDOK);
    });
    EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
    EXPECT_EQ(TestLastMessageBox().text, MessageEntry(210));
    EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(118));
    EXPECT_EQ(capped, std::to_string(kLargestAllocateMegabytes));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(CaptureWindow.fileSize, 300u);
}

TEST_F(CaptureDialogs, AnExistingCaptureFileShowsItsSize) {
    systest::TempDir dir;
    const std::string path = dir / "old.AVI";
    // Three megabytes and 10 bytes: the extra bytes must not raise the size shown to 4.
    ASSERT_TRUE(systest::WriteRaw(path, std::string(3 * 1048576 + 10, 'x')));
    std::snprintf(CaptureFileName, sizeof CaptureFileName, "%s", path.c_str());
    std::string size;
    Run(2600, FileSizeDialogProc, [&](HWND dlg) { size = Text(dlg, IDC_FILE_SIZE); });
    EXPECT_EQ(size, "3");
}

TEST_F(CaptureDialogs, FreeSpaceIsReadFromTheNearestExistingFolder) {
    systest::TempDir dir;
    // None of the folders "not" and "yet" exists, so the reading has to climb to the temporary
    // folder.
    const int64_t kb = GetFreeDiskKilobytes((dir / "not/yet/there.AVI").c_str());
    struct statvfs vs {};
    ASSERT_EQ(statvfs(dir.path.c_str(), &vs), 0);
    const int64_t expected =
        static_cast<int64_t>((static_cast<unsigned long long>(vs.f_bavail) * vs.f_frsize) / 1024);
    // The two readings are taken at different moments while other programs may be writing to the
    // disk, so they may differ by up to 64 MB, given here in kilobytes.
    EXPECT_NEAR(static_cast<double>(kb), static_cast<double>(expected), 64.0 * 1024);
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(GetFreeDiskKilobytes(""), -1);
    EXPECT_EQ(TestLastMessageBox().text, MessageEntry(210));
    EXPECT_EQ(CountMciDevices(513), 0);
    EXPECT_EQ(CountMciDevices(514), 0);
}

} // namespace
