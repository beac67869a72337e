// The "Open Sound File" dialog: the options shown for the edited record, the preview of each
// selected WAVE file and its live trackbars, OK and Cancel, the play-position field, the
// background-sound fade-out, and recording from the capture test backend with its refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/document/record_ops.h"
#include "core/settings/config.h"
#include "core/shell/error_log.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "media/media.h"
#include "media/sound_capture.h"
#include "media/sound_dialog.h"
#include "media/sound_engine.h"
#include "platform/commdlg/commdlg.h"
#include "platform/controls/control.h"
#include "platform/kernel/memory.h"
#include "platform/sound/capture.h"
#include "platform/sound/dsound.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/media/wave_builder.h"
#include "tests/platform/headless_fixture.h"
#include "tests/platform/sys_test_util.h"

using namespace wavetest;

namespace {

// The engine is initialised with this window, so its end-of-sound message arrives here. Delivering
// the queued notifications is what lets the dialog learn that a preview has ended; the position
// test depends on it.
LRESULT OwnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == kSoundEndNotifyMessage) {
        DeliverQueuedSoundNotifies();
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

std::string Text(HWND group, int id) {
    char text[300] = {};
    GetDlgItemTextA(group, id, text, sizeof text);
    return text;
}

bool Enabled(HWND group, int id) {
    return IsWindowEnabled(GetDlgItem(group, id)) != FALSE;
}

int Peak(const std::vector<int16_t> &samples) {
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

// The name lives in a global memory block, so it is copied out between lock and unlock. A record
// without a file gives an empty string.
std::string RecordName(const SoundRecord &record) {
    if (!record.fileName)
        return std::string();
    const char *p = static_cast<const char *>(GlobalLock(record.fileName));
    std::string s = p ? p : "";
    GlobalUnlock(record.fileName);
    return s;
}

// Fixture around one edited record. A test writes its sound files into dir, opens the dialog
// through Run, works the controls from the callback and compares the record afterwards. The
// process-wide values that SetUp changes are put back or cleared in TearDown.
class SoundDialogTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // OK in the Open dialog makes the chosen file's folder current; it is put back.
        startFolder_ = std::filesystem::current_path();
        SoundTestSelectBackend(SoundTestBackend::Pull, 8000);
        SoundTestSelectCapture(true, {Format(22050, 16, 2)}, std::vector<uint8_t>(4096, 0x11));
        RenderEngineState = 2;
        SoundAvailable = 1;
        WNDCLASSA wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = "SoundDialogTestOwner";
        RegisterClassA(&wc);
        owner = CreateWindowExA(0, "SoundDialogTestOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, 0, 0, 0,
                                nullptr);
        savedMain = MainWindow;
        MainWindow = owner;
        ASSERT_EQ(InitSoundEngine(owner), 0);
        TestTakeDeliveredSoundNotifies();
        std::memcpy(savedSoundFolder, ProgramConfig.document.soundFolder, sizeof savedSoundFolder);
        // The dialog's file list is filled from this configured folder, which is why the files
        // made by Tune can be selected by their bare names.
        std::snprintf(ProgramConfig.document.soundFolder, sizeof ProgramConfig.document.soundFolder, "%s",
                      dir.path.c_str());
        InitSoundRecord(&record);
        EditedSoundRecord = &record;
        BackgroundSoundDialogFlag = 0;
    }
    void TearDown() override {
        FreeSound(&record);
        EditedSoundRecord = nullptr;
        BackgroundSoundDialogFlag = 0;
        std::memcpy(ProgramConfig.document.soundFolder, savedSoundFolder, sizeof savedSoundFolder);
        FreeSoundCapture();
        SoundTestSelectCapture(false);
        TestResetSoundEngine();
        SoundTestSelectBackend(SoundTestBackend::Sdl);
        RenderEngineState = 0;
        SoundAvailable = 0;
        MainWindow = savedMain;
        DestroyWindow(owner);
        TestResetDialogHooks();
        std::error_code ec;
        std::filesystem::current_path(startFolder_, ec);
        HeadlessTest::TearDown();
    }
    static WAVEFORMATEX Format(DWORD rate, WORD bits, WORD channels) {
        WAVEFORMATEX f{};
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.nChannels = channels;
        f.nSamplesPerSec = rate;
        f.wBitsPerSample = bits;
        // A frame holds one sample for each channel: 2 x 16 / 8 = 4 bytes, which at 22050 Hz makes
        // 88200 bytes per second.
        f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
        f.nAvgBytesPerSec = rate * f.nBlockAlign;
        return f;
    }
    // 16-bit mono at 8000 Hz, a steady level, ticks x 0.1 s long.
    std::string Tune(const std::string &name, int ticks = 20) {
        std::string path = dir / name;
        // 800 samples are 0.1 s at 8000 Hz, so the default of 20 ticks makes 16000 samples or 2 s.
        // With a steady level, the peak of a rendering depends on the volume and not on the
        // position.
        std::vector<int16_t> samples(static_cast<size_t>(ticks) * 800, 12000);
        EXPECT_TRUE(Write(path, PcmWave(1, 8000, 16, Samples16(samples))));
        return path;
    }
    // Runs the dialog; inside, fill gets the Open dialog and the options group.
    int Run(std::function<void(HWND, HWND)> fill, INT_PTR result = IDCANCEL) {
        // The callback is queued before the dialog opens and runs while it is up. With result left
        // at IDCANCEL the dialog is cancelled after fill, unless fill has already pressed OK; Run
        // returns 1 for OK and 0 for Cancel.
        TestQueueDialogAnswer("CommonFileDialog", result, [fill](HWND dlg) {
            HWND group = SoundDialogGroup();
            ASSERT_NE(group, 0u);
            fill(dlg, group);
        });
        return OpenSoundFileDialog(owner, 0);
    }
    // The author clicks a file of the list.
    static void Select(HWND dlg, const std::string &name) {
        HWND list = GetDlgItem(dlg, lst1);
        LRESULT at =
            SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_GE(at, 0) << name;
        // LB_SETCURSEL sends no notification, so LBN_SELCHANGE follows by hand, as a click would
        // cause it.
        SendMessageA(list, LB_SETCURSEL, WPARAM(at), 0);
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE), LPARAM(list));
        SoundMixerTick(); // a channel's buffer starts at the next tick
    }
    static void Ok(HWND dlg) { SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
    static void Press(HWND group, int id) { SendMessageA(group, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static void MoveBar(HWND group, int id, int position) {
        // TBM_SETPOS moves the bar without telling the parent, so the WM_HSCROLL of a real drag is
        // sent after it. The position travels in 16 bits: -20 goes out as 65516.
        SendDlgItemMessageA(group, id, TBM_SETPOS, TRUE, position);
        SendMessageA(group, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, WORD(position)),
                     LPARAM(GetDlgItem(group, id)));
    }
    // A record with a file and options off the trackbar steps.
    void AttachStored(const std::string &path) {
        SetSoundSlotFileName(&record, path.c_str());
        record.frequency = 8000;
        // Pan moves in steps of 500 and volume in steps of 100, so 1234 and -2050 lie between
        // steps and would change if they were read back from the bars.
        record.pan = 1234;
        record.volume = -2050;
        record.repeat = 3;
        record.startDelay = -5;
        record.duration = 40;
        record.fadeIn = 2;
        record.fadeOut = 4;
    }

    HWND owner = 0;
    HWND savedMain = 0;
    char savedSoundFolder[256] = {};
    SoundRecord record{};
    systest::TempDir dir;
    std::filesystem::path startFolder_;
};

TEST_F(SoundDialogTest, ARecordWithAFileShowsItsStoredOptionsAndOkKeepsThemExactly) {
    const std::string path = Tune("stored.wav");
    AttachStored(path);
    const int chosen = Run([&](HWND dlg, HWND group) {
        EXPECT_EQ(Text(group, kSoundPanText), "1234");
        // The volume text counts up from -10000: 10000 - 2050 = 7950.
        EXPECT_EQ(Text(group, kSoundVolumeText), "7950");
        EXPECT_EQ(Text(group, kSoundRepeatEdit), "3");
        EXPECT_EQ(Text(group, kSoundDelayEdit), "-5");
        EXPECT_EQ(Text(group, kSoundRecordNameEdit), path);
        // With a stored file, Play and the repeat field are off from the start, while a record
        // without a file begins with Play on.
        EXPECT_FALSE(Enabled(group, kSoundPlayButton));
        EXPECT_FALSE(Enabled(group, kSoundRepeatEdit));
        Select(dlg, "stored.wav");
        // The preview plays the stored options; the trackbars stand at the nearest steps.
        EXPECT_EQ(SendDlgItemMessageA(group, kSoundPanBar, TBM_GETPOS, 0, 0), 2);
        // -2050 / 100 is -20.5 and the bar stands at -20; for pan, 1234 / 500 is 2.47 and the bar
        // stands at 2. The texts keep the exact values.
        EXPECT_EQ(SendDlgItemMessageA(group, kSoundVolumeBar, TBM_GETPOS, 0, 0), -20);
        EXPECT_EQ(Text(group, kSoundPanText), "1234");
        EXPECT_EQ(Text(group, kSoundVolumeText), "7950");
        EXPECT_TRUE(IsSoundPlaying(SoundDialogWorkingRecord()));
        EXPECT_FALSE(Enabled(group, kSoundPlayButton));
        EXPECT_TRUE(Enabled(group, kSoundStopButton));
        Ok(dlg);
    });
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(RecordName(record), path);
    // The stored numbers come back, not the 1000 and -2000 that the bar positions stand for.
    EXPECT_EQ(record.pan, 1234);
    EXPECT_EQ(record.volume, -2050);
    EXPECT_EQ(record.repeat, 3);
    EXPECT_EQ(record.startDelay, -5);
    EXPECT_EQ(record.duration, 40);
    EXPECT_EQ(record.fadeIn, 2);
    EXPECT_EQ(record.fadeOut, 4);
    EXPECT_EQ(record.frequency, 8000);
    EXPECT_EQ(CountBusyChannels(1), 0);
}

TEST_F(SoundDialogTest, ASelectedWavePlaysAndTheVolumeTrackbarChangesItAtOnce) {
    Tune("tune.wav");
    int loud = 0, quiet = 0;
    Run([&](HWND dlg, HWND group) {
        EXPECT_TRUE(Enabled(group, kSoundPlayButton));
        EXPECT_EQ(Text(group, kSoundRepeatEdit), "1");
        Select(dlg, "tune.wav");
        EXPECT_EQ(SendDlgItemMessageA(group, kSoundFrequencyBar, TBM_GETPOS, 0, 0), 8000);
        EXPECT_EQ(Text(group, kSoundFrequencyText), "8000");
        // Lengths are in ticks of 0.1 s: 16000 samples at 8000 Hz give 20.
        EXPECT_EQ(Text(group, kSoundLengthEdit), "20");
        ASSERT_TRUE(IsSoundPlaying(SoundDialogWorkingRecord()));
        loud = Peak(SoundTestRender(50));
        // Position -20 means -2000, which in DirectSound's hundredths of a decibel is 20 dB down,
        // or a tenth of the amplitude. The check after the dialog asks only for less than a fifth,
        // which leaves a margin.
        MoveBar(group, kSoundVolumeBar, -20);
        EXPECT_EQ(Text(group, kSoundVolumeText), "8000");
        quiet = Peak(SoundTestRender(50));
        // The edited record is untouched until OK.
        EXPECT_EQ(record.fileName, HGLOBAL(0));
    });
    EXPECT_GT(loud, 1000);
    EXPECT_LT(quiet, loud / 5);
    EXPECT_EQ(record.fileName, HGLOBAL(0)) << "Cancel writes nothing";
    EXPECT_EQ(record.loaded, 0);
}

TEST_F(SoundDialogTest, OkWritesTheFileAndEveryOption) {
    const std::string path = Tune("tune.wav");
    Run([&](HWND dlg, HWND group) {
        Select(dlg, "tune.wav");
        // The repeat field is locked while the preview plays; Stop opens it for typing.
        Press(group, kSoundStopButton);
        EXPECT_TRUE(Enabled(group, kSoundRepeatEdit));
        // The frequency bar works in Hz directly, while pan goes in steps of 500 and volume in
        // steps of 100: -3 becomes -1500 and -7 becomes -700.
        MoveBar(group, kSoundFrequencyBar, 11025);
        MoveBar(group, kSoundPanBar, -3);
        MoveBar(group, kSoundVolumeBar, -7);
        SetDlgItemTextA(group, kSoundDelayEdit, "-12");
        SetDlgItemTextA(group, kSoundDurationEdit, "55");
        SetDlgItemTextA(group, kSoundRepeatEdit, "0");
        SetDlgItemTextA(group, kSoundFadeInEdit, "7");
        SetDlgItemTextA(group, kSoundFadeOutEdit, "250"); // above the spin's range: 100
        Ok(dlg);
    });
    EXPECT_EQ(RecordName(record), path);
    EXPECT_EQ(record.loaded, 1);
    EXPECT_EQ(record.frequency, 11025);
    EXPECT_EQ(record.pan, -1500);
    EXPECT_EQ(record.volume, -700);
    EXPECT_EQ(record.startDelay, -12);
    EXPECT_EQ(record.duration, 55);
    EXPECT_EQ(record.repeat, 0);
    EXPECT_EQ(record.fadeIn, 7);
    EXPECT_EQ(record.fadeOut, 100);
}

// The file is listed because of its extension but holds no RIFF header. Selecting it starts no
// channel and leaves the stored name in the working record; OK then shows one error box, returns 1
// all the same and keeps the edited record as it was.
TEST_F(SoundDialogTest, AFileNamedWavThatIsNotWaveIsIgnoredAndRefusedOnOk) {
    ASSERT_TRUE(Write(dir / "x.wav", "this is not a sound file at all"));
    const std::string kept = Tune("kept.wav");
    AttachStored(kept);
    TestQueueMessageBoxAnswer(IDOK);
    const int chosen = Run([&](HWND dlg, HWND) {
        Select(dlg, "x.wav");
        EXPECT_EQ(CountBusyChannels(1), 0);
        EXPECT_EQ(RecordName(*SoundDialogWorkingRecord()), kept);
        Ok(dlg);
    });
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().text, MessageEntry(163));
    EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(164));
    EXPECT_EQ(TestLastMessageBox().flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(RecordName(record), kept);
    EXPECT_EQ(record.pan, 1234);
}

TEST_F(SoundDialogTest, TruncatedWaveAndOverlongStoredNameChangeNothing) {
    const std::string whole = PcmWave(1, 8000, 16, std::string(1600, '\x10'));
    // 30 bytes are fewer than the 44 of a plain PCM wave header, so the header itself is cut
    // short.
    ASSERT_TRUE(Write(dir / "cut.wav", whole.substr(0, 30)));
    int rate = 0;
    // ReadWaveFileRate answers 1 with the rate filled in, or 0 for a broken header, a missing file
    // or an empty name.
    EXPECT_EQ(ReadWaveFileRate((dir / "cut.wav").c_str(), &rate), 0);
    EXPECT_EQ(ReadWaveFileRate((dir / "missing.wav").c_str(), &rate), 0);
    EXPECT_EQ(ReadWaveFileRate("", &rate), 0);
    Tune("ok.wav");
    EXPECT_EQ(ReadWaveFileRate((dir / "ok.wav").c_str(), &rate), 1);
    EXPECT_EQ(rate, 8000);
    // A stored name longer than any path buffer: the dialog starts on the pattern and OK
    // without a selection leaves the record as it was.
    const std::string longName(400, 'n');
    SetSoundSlotFileName(&record, longName.c_str());
    Run([&](HWND dlg, HWND group) {
        EXPECT_EQ(Text(group, kSoundRecordNameEdit).size(), 0u);
        Select(dlg, "cut.wav");
        EXPECT_EQ(CountBusyChannels(1), 0);
    });
    EXPECT_EQ(RecordName(record), longName);
}

TEST_F(SoundDialogTest, ThePositionFieldFollowsThePreviewAndShowsTheLengthAtItsEnd) {
    Tune("tune.wav", 10);
    Run([&](HWND dlg, HWND group) {
        Select(dlg, "tune.wav");
        // 300 ms of a one-second sound have been rendered, so the field should show about 3 ticks;
        // one tick either way is allowed.
        SoundTestRender(300);
        TestAdvanceClock(100);
        const int shown = std::atoi(Text(group, kSoundPositionEdit).c_str());
        EXPECT_GE(shown, 2);
        EXPECT_LE(shown, 4);
        // Together with the first 300 ms this passes the end of the sound. After the mixer tick,
        // pumping delivers the end message to OwnerProc, and only then can the buttons change
        // over.
        SoundTestRender(900);
        SoundMixerTick();
        TestPumpUntilIdle();
        EXPECT_EQ(Text(group, kSoundPositionEdit), "10");
        EXPECT_TRUE(Enabled(group, kSoundPlayButton));
        EXPECT_FALSE(Enabled(group, kSoundStopButton));
        EXPECT_TRUE(Enabled(group, kSoundFadeOutSpin));
    });
}

TEST_F(SoundDialogTest, ForABackgroundSoundANewFileStartsWithFadeOutTen) {
    Tune("bg.wav");
    BackgroundSoundDialogFlag = 1;
    Run([&](HWND dlg, HWND group) {
        // The fade-out is preset before a file is chosen, survives the selection and reaches the
        // record through OK although nothing was typed.
        EXPECT_EQ(Text(group, kSoundFadeOutEdit), "10");
        Select(dlg, "bg.wav");
        EXPECT_EQ(Text(group, kSoundFadeOutEdit), "10");
        Ok(dlg);
    });
    EXPECT_EQ(record.fadeOut, 10);
}

TEST_F(SoundDialogTest, WithoutASoundDeviceNothingPlays) {
    Tune("tune.wav");
    // The engine was already initialised in SetUp; clearing the flag afterwards is enough to keep
    // the dialog silent. Choosing a file still works, and OK loads it into the record.
    SoundAvailable = 0;
    Run([&](HWND dlg, HWND group) {
        EXPECT_FALSE(Enabled(group, kSoundPlayButton));
        Select(dlg, "tune.wav");
        EXPECT_FALSE(IsSoundPlaying(SoundDialogWorkingRecord()));
        Ok(dlg);
    });
    EXPECT_EQ(record.loaded, 1);
}

// ---- Recording -----------------------------------------------------------------------------

// Feeds the capture backend, then presses the recording Stop, from inside the record loop.
struct FeedThenStop {
    // Handles messages that were posted before the recording began. The record loop pumps them in
    // order, so the feed, whose byte count travels in wParam, comes before the Stop click, which
    // is sent and so finishes within its message.
    static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_USER + 5) {
            SoundTestFeedCapture(static_cast<DWORD>(wp));
            return 0;
        }
        if (m == WM_USER + 6) {
            SendMessageA(SoundDialogGroup(), WM_COMMAND, MAKEWPARAM(kSoundRecordStopButton, BN_CLICKED), 0);
            return 0;
        }
        return DefWindowProcA(w, m, wp, lp);
    }
    // Constructed before Run, so the window outlives the dialog and the posted messages have a
    // target while the recording waits.
    FeedThenStop() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "SoundDialogFeeder";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "SoundDialogFeeder", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    }
    ~FeedThenStop() { DestroyWindow(window); }
    HWND window = 0;
};

void ChooseFirstFormat(HWND group) {
    HWND list = GetDlgItem(group, kSoundFormatList);
    // Setting the selection notifies no one, so the message that makes the dialog show the format
    // text and enable Record is sent by hand.
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    SendMessageA(group, WM_COMMAND, MAKEWPARAM(kSoundFormatList, LBN_SELCHANGE), LPARAM(list));
}

TEST_F(SoundDialogTest, RecordWritesTheFedBytesIntoTheNameWithExtensionWav) {
    std::vector<uint8_t> source(4096);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 13 + 1);
    SoundTestSelectCapture(true, {Format(22050, 16, 2)}, source);
    FeedThenStop feeder;
    // The typed extension is replaced: b.mid is recorded as b.WAV, in capitals, which matters
    // where file names are case-sensitive.
    const std::string typed = dir.path + "\\b.mid";
    Run([&](HWND, HWND group) {
        HWND list = GetDlgItem(group, kSoundFormatList);
        ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
        char name[64] = {};
        SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(name));
        EXPECT_STREQ(name, "22050 Hz, 16-bit Stereo");
        EXPECT_FALSE(Enabled(group, kSoundRecordButton));
        ChooseFirstFormat(group);
        EXPECT_EQ(Text(group, kSoundFormatText), "22050 Hz, 16-bit Stereo");
        EXPECT_TRUE(Enabled(group, kSoundRecordButton));
        SetDlgItemTextA(group, kSoundRecordNameEdit, typed.c_str());
        // Both messages must be in the queue before Record is pressed, because Press returns only
        // when the recording has ended.
        PostMessageA(feeder.window, WM_USER + 5, 3000, 0);
        PostMessageA(feeder.window, WM_USER + 6, 0, 0);
        Press(group, kSoundRecordButton);
        EXPECT_EQ(Text(group, kSoundRecordNameEdit), dir.path + "\\b.WAV");
        EXPECT_TRUE(Enabled(group, kSoundRecordButton));
        EXPECT_FALSE(Enabled(group, kSoundRecordStopButton));
    });
    const std::string file = Read(dir / "b.WAV");
    ASSERT_GE(file.size(), 44u + 3000u);
    // The sound is the end of the file: 3000 is even, so no padding byte follows, and it is below
    // the 4096 bytes of the source, so the pattern has not started over.
    EXPECT_EQ(file.substr(file.size() - 3000), std::string(source.begin(), source.begin() + 3000));
}

TEST_F(SoundDialogTest, RecordAsksBeforeReplacingAFileAndNoKeepsIt) {
    // The file is on disk as old.WAV while the typed name ends in .wav, so the check for an
    // existing file has to use the name with the replaced extension.
    ASSERT_TRUE(Write(dir / "old.WAV", "precious"));
    TestQueueMessageBoxAnswer(IDNO);
    Run([&](HWND, HWND group) {
        ChooseFirstFormat(group);
        SetDlgItemTextA(group, kSoundRecordNameEdit, (dir.path + "\\old.wav").c_str());
        Press(group, kSoundRecordButton);
        EXPECT_TRUE(Enabled(group, kSoundRecordButton));
    });
    EXPECT_NE(TestLastMessageBox().text.find("already exists"), std::string::npos);
    EXPECT_EQ(Read(dir / "old.WAV"), "precious");
}

TEST_F(SoundDialogTest, ARecordNameTooLongForTheBuffersIsRefused) {
    TestQueueMessageBoxAnswer(IDOK);
    // The last part of the name alone has 252 characters, and the folder comes before it. The
    // refusal is the only box, so no question about replacing a file is reached.
    const std::string typed = dir.path + "\\" + std::string(250, 'r') + ".x";
    Run([&](HWND, HWND group) {
        ChooseFirstFormat(group);
        SetDlgItemTextA(group, kSoundRecordNameEdit, typed.c_str());
        Press(group, kSoundRecordButton);
    });
    EXPECT_EQ(TestLastMessageBox().text, "The file name to save is too long.");
    EXPECT_EQ(TestMessageBoxCount(), 1);
}

TEST_F(SoundDialogTest, CancelWhileRecordingEndsTheRecordingWithTheDialog) {
    FeedThenStop feeder;
    const std::string typed = dir.path + "\\take.wav";
    const int chosen = Run([&](HWND dlg, HWND group) {
        ChooseFirstFormat(group);
        SetDlgItemTextA(group, kSoundRecordNameEdit, typed.c_str());
        PostMessageA(feeder.window, WM_USER + 5, 2000, 0);
        // The cancel command waits behind the feed in the queue and is handled inside the record
        // loop, while Press is still running. The recording has to end before the dialog can go.
        PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        Press(group, kSoundRecordButton);
    });
    EXPECT_EQ(chosen, 0);
    const std::string file = Read(dir / "take.WAV");
    ASSERT_GE(file.size(), 44u);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
}

// Without a recording device the box says so, the recording group stays off and a sound can
// still be chosen.
TEST_F(SoundDialogTest, NoCaptureDeviceShowsItsBoxAndLeavesOnlyRecordingOff) {
    SoundTestSelectCapture(true, {}, {});
    const std::string path = Tune("tune.wav");
    TestQueueMessageBoxAnswer(IDOK);
    const int chosen = Run([&](HWND dlg, HWND group) {
        EXPECT_FALSE(Enabled(group, kSoundFormatList));
        EXPECT_FALSE(Enabled(group, kSoundRecordButton));
        EXPECT_EQ(SendDlgItemMessageA(group, kSoundFormatList, LB_GETCOUNT, 0, 0), 0);
        Select(dlg, "tune.wav");
        EXPECT_TRUE(IsSoundPlaying(SoundDialogWorkingRecord()));
        Ok(dlg);
    });
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().text, MessageEntry(199));
    EXPECT_EQ(TestLastMessageBox().caption, MessageEntry(166));
    EXPECT_EQ(TestLastMessageBox().flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(RecordName(record), path);
    // The engine is set up again for the rest of the program.
    EXPECT_EQ(PlaySoundOnce(&record, 0, 0), 0);
    SoundMixerTick();
    EXPECT_TRUE(IsSoundPlaying(&record));
}

TEST_F(SoundDialogTest, TheDialogIsCentredAtLeastItsSizeAndConfinesThePointer) {
    Run([&](HWND dlg, HWND) {
        RECT r{};
        GetWindowRect(dlg, &r);
        EXPECT_GE(r.right - r.left, 503);
        EXPECT_GE(r.bottom - r.top, 226);
        // 512 is the middle of the 1024-pixel screen; 2 pixels allow for rounding when the sizes
        // are halved.
        EXPECT_NEAR((r.left + r.right) / 2, 512, 2);
        RECT clip{};
        GetClipCursor(&clip);
        EXPECT_EQ(clip.left, r.left);
        EXPECT_EQ(clip.top, r.top);
    });
    RECT clip{};
    // Closing the dialog must lift the limit: the pointer has the full 1024 pixels again.
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, 0);
    EXPECT_EQ(clip.right, 1024);
}

} // namespace
