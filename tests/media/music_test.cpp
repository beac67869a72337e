// MIDI music through the sequencer into the mixer, its repeat on notification, and the
// alert sounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/shell/error_log.h"
#include "core/shell/main_window.h"
#include "media/media.h"
#include "media/music.h"
#include "platform/sound/dsound.h"
#include "platform/sound/mci.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/media/wave_builder.h"
#include "tests/platform/headless_fixture.h"
#include "tests/platform/sys_test_util.h"

using namespace wavetest;

namespace {

// Plays a tiny song built in memory and a short wave file through the sound layer, and reads the
// mixed samples back instead of sending them to a device. Sound advances only when a test renders
// it, and notifications reach the window only when messages are pumped, so RenderAndPump does both
// in turn. The window procedure records each notification and, while g_repeat is set, hands it to
// the program, which starts the song again. SetUp empties both globals, which the tests share.
std::vector<WPARAM> g_notifies;
bool g_repeat = false;

LRESULT MusicWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == MM_MCINOTIFY) {
        g_notifies.push_back(wp);
        if (g_repeat)
            HandleMciNotify(wp);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// One track: middle C for a quarter second at 120 beats a minute, then the end.
std::string ShortSong() {
    // The note-off comes 0x30 = 48 ticks after the note-on. The header below sets 0x60 = 96 ticks
    // to a beat and MIDI's default tempo is 500 ms a beat, so the note lasts 250 ms. The lengths
    // are passed because the strings contain zero bytes.
    std::string track = std::string("\x00\x90\x3C\x64", 4) + std::string("\x30\x80\x3C\x00", 4) +
                        std::string("\x00\xFF\x2F\x00", 4);
    std::string head = std::string("MThd") + std::string("\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 10);
    // The chunk length is big-endian; the track's 12 bytes fit in the last byte.
    std::string len = {0, 0, 0, static_cast<char>(track.size())};
    return head + "MTrk" + len + track;
}

int Peak(const std::vector<int16_t> &v) {
    int p = 0;
    for (int16_t s : v)
        p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
}

class Music : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The backend is chosen before the sound object is created. Pull leaves the rendering to
        // the tests, at 22050 frames a second.
        SoundTestSelectBackend(SoundTestBackend::Pull, 22050);
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
        RenderEngineState = 2;
        WNDCLASSA wc{};
        wc.lpfnWndProc = MusicWindowProc;
        wc.lpszClassName = "MusicTest";
        RegisterClassA(&wc);
        MainWindow = CreateWindowExA(0, "MusicTest", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
        g_notifies.clear();
        g_repeat = false;
        // The space in the name makes each command string depend on its quotes.
        song = dir / "song one.mid";
        ASSERT_TRUE(Write(song, ShortSong()));
        std::snprintf(DocumentSettings.soundFolder, sizeof DocumentSettings.soundFolder, "%s", (dir / "doc").c_str());
    }
    void TearDown() override {
        // Songs and devices are closed while the sound object still exists; only after its release
        // does the backend change back.
        CloseAllMci();
        CloseMidi();
        ds->Release();
        SoundTestSelectBackend(SoundTestBackend::Sdl);
        RenderEngineState = 0;
        MainWindow = 0;
        CurrentMidiPath[0] = 0;
        AlertSoundKind = 2;
        DocumentSettings.soundFolder[0] = 0;
        ProgramConfig.document.soundFolder[0] = 0;
        HeadlessTest::TearDown();
    }
    // Renders ms in 100 ms steps, handing notifications to the window after each.
    int RenderAndPump(int ms) {
        int peak = 0;
        // Short steps let a repeat asked for by a notification begin within the same call. The
        // peak covers all steps, so a note that ends early still counts.
        for (int t = 0; t < ms; t += 100) {
            peak = std::max(peak, Peak(SoundTestRender(100)));
            TestPumpUntilIdle();
        }
        return peak;
    }
    IDirectSound *ds = nullptr;
    systest::TempDir dir;
    std::string song;
};

TEST_F(Music, ASongPlaysThroughTheMixerAndNotifiesAtItsEnd) {
    std::string open = "open \"" + song + "\" type sequencer alias MUSIC";
    ASSERT_EQ(mciSendStringA(open.c_str(), nullptr, 0, 0), 0u);
    ASSERT_EQ(mciSendStringA("play MUSIC from 0 notify", nullptr, 0, MainWindow), 0u);
    EXPECT_GT(RenderAndPump(300), 500) << "the note is heard";
    RenderAndPump(1500);
    EXPECT_EQ(g_notifies, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_LT(Peak(SoundTestRender(100)), 50) << "silent once over";
    EXPECT_EQ(mciSendStringA("close all", nullptr, 0, 0), 0u);
    EXPECT_EQ(MciTestOpenDevices(), 0);
}

TEST_F(Music, StoppingTellsTheWaitingWindowItWasAborted) {
    MCI_OPEN_PARMSA p{0, 0, "sequencer", song.c_str(), nullptr};
    ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &p), 0u);
    MCI_PLAY_PARMS play{MainWindow, 0, 0};
    ASSERT_EQ(mciSendCommandA(p.wDeviceID, MCI_PLAY, MCI_NOTIFY, &play), 0u);
    // The second play takes the place of the first one's notification, which gives the superseded
    // message; the stop then aborts the second. Both reach the window at the pump, in that order.
    ASSERT_EQ(mciSendCommandA(p.wDeviceID, MCI_PLAY, MCI_NOTIFY | MCI_FROM, &play), 0u);
    ASSERT_EQ(mciSendCommandA(p.wDeviceID, MCI_STOP, 0, nullptr), 0u);
    TestPumpUntilIdle();
    EXPECT_EQ(g_notifies, (std::vector<WPARAM>{MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_ABORTED}));
    EXPECT_EQ(mciSendCommandA(p.wDeviceID, MCI_CLOSE, 0, nullptr), 0u);
}

TEST_F(Music, PlayMidiFileRepeatsWhenTheSongEnds) {
    g_repeat = true;
    ASSERT_EQ(PlayMidiFile(song.c_str()), 0);
    EXPECT_EQ(std::string(CurrentMidiPath), song);
    // Six times the length of the song, so its end is reached and the window procedure has asked
    // for the repeat.
    RenderAndPump(1500);
    ASSERT_GE(g_notifies.size(), 1u);
    EXPECT_GT(RenderAndPump(300), 500) << "played again";
    EXPECT_EQ(MciTestOpenDevices(), 1) << "the earlier device was closed";
    // An aborted notification must neither start another device nor close the one that is playing.
    OnMidiNotify(MCI_NOTIFY_ABORTED);
    EXPECT_EQ(MciTestOpenDevices(), 1);
    CloseMidi();
    EXPECT_EQ(MciTestOpenDevices(), 0);
}

TEST_F(Music, AFileFoundOnlyInTheDefaultSoundFolderMovesTheDocumentThere) {
    mkdir((dir / "default").c_str(), 0700);
    ASSERT_TRUE(Write(dir / "default/TUNE.MID", ShortSong()));
    std::snprintf(ProgramConfig.document.soundFolder, sizeof ProgramConfig.document.soundFolder, "%s",
                  (dir / "default").c_str());
    // The folder in the path does not exist, so the song is found by its bare name in the default
    // sound folder.
    EXPECT_EQ(PlayMidiFile("D:\\GONE\\TUNE.MID"), 0);
    EXPECT_EQ(std::string(DocumentSettings.soundFolder), dir / "default");
    EXPECT_EQ(PlayMidiFile("D:\\GONE\\NOWHERE.MID"), 1);
    EXPECT_EQ(PlayMidiMusic("D:\\GONE\\NOWHERE.MID"), 0);
    // With no current path there is nothing to repeat, even on a successful end.
    CurrentMidiPath[0] = 0;
    OnMidiNotify(MCI_NOTIFY_SUCCESSFUL); // nothing played yet: nothing found
}

TEST_F(Music, TheStringFormTakesPathsWithSpacesAndRefusesQuotes) {
    ASSERT_EQ(PlayMidiMusic(song.c_str()), 1);
    EXPECT_GT(RenderAndPump(300), 500);
    EXPECT_TRUE(g_notifies.empty()) << "played once without a notification";
    EXPECT_EQ(StopMidiMusic(), 1);
    EXPECT_EQ(ReplayMidiMusic(), 1);
    RenderAndPump(1500);
    EXPECT_EQ(g_notifies, std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
    // The quote would close the quoted path early and leave the rest to be read as words of the
    // command, here another alias. The file does exist, so the refusal comes from its name.
    std::string quoted = dir / "a\" alias X.mid";
    ASSERT_TRUE(Write(quoted, ShortSong()));
    EXPECT_EQ(PlayMidiMusic(quoted.c_str()), 0);
    EXPECT_EQ(mciSendStringA("open \"unterminated type sequencer", nullptr, 0, 0),
              static_cast<MCIERROR>(MCIERR_NO_CLOSING_QUOTE));
    EXPECT_EQ(CloseAllMci(), 1);
}

TEST_F(Music, NotAMidiFileIsRefused) {
    ASSERT_TRUE(Write(dir / "x.mid", "RIFF...."));
    std::string open = "open \"" + dir / "x.mid" + "\" type sequencer alias MUSIC";
    EXPECT_EQ(mciSendStringA(open.c_str(), nullptr, 0, 0), static_cast<MCIERROR>(MCIERR_INVALID_FILE));
    EXPECT_EQ(MciTestOpenDevices(), 0);
}

TEST_F(Music, AlertKindsAreHeardThroughTheMixer) {
    SetAlertSoundKind(0);
    PlayAlertSound();
    // Kind 0 is silence.
    EXPECT_EQ(Peak(SoundTestRender(100)), 0);
    SetAlertSoundKind(2);
    EXPECT_EQ(GetAlertSoundKind(), 2);
    PlayAlertSound();
    EXPECT_EQ(TestBeeps().tones, 2);
    EXPECT_GT(Peak(SoundTestRender(300)), 4000);
    SetAlertSoundKind(1);
    PlayAlertSound();
    EXPECT_GT(Peak(SoundTestRender(150)), 4000);
    SetAlertSoundKind(3);
    PlayAlertSound(); // no file yet: silent
    EXPECT_EQ(Peak(SoundTestRender(100)), 0);
    std::string wave = dir / "alert.wav";
    // Eight-bit samples are unsigned around 128, so 0xC0 = 192 becomes (192 - 128) * 256 = 16384.
    // At 22050 Hz the 2205 samples last 100 ms.
    ASSERT_TRUE(Write(wave, PcmWave(1, 22050, 8, std::string(2205, '\xC0'))));
    SetAlertWaveFile(wave.c_str());
    PlayAlertSound();
    std::vector<int16_t> out = SoundTestRender(200);
    EXPECT_EQ(out[0], 16384);
    // The output has two channels interleaved, so frame 2204, the last of the file, starts at
    // index 2 * 2204; the frame after it is silent.
    EXPECT_EQ(out[2 * 2204], 16384);
    EXPECT_EQ(out[2 * 2205], 0);
    EXPECT_EQ(SoundTestLiveBuffers(), 0) << "the played file is let go";
}

} // namespace
