// The sound engine and its tick, driven tick by tick over the pull backend.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/config.h"
#include "core/shell/error_log.h"
#include "core/document/record_ops.h"
#include "core/shell/startup.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "media/sound_internal.h"
#include "platform/kernel/memory.h"
#include "platform/sound/dsound.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/media/wave_builder.h"
#include "tests/platform/headless_fixture.h"
#include "tests/platform/sys_test_util.h"

using namespace wavetest;
using Notes = std::vector<std::pair<int, int>>;

namespace {

// An ended sound is only queued by the engine. The queue is handed to the starters when this
// window gets kSoundEndNotifyMessage, so a test sees a notification only after the window's
// messages have been pumped. Every other message takes the default path.
LRESULT NotifyWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == kSoundEndNotifyMessage) {
        DeliverQueuedSoundNotifies();
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// The text is copied into the string while the block is locked, so the result stays valid after
// the unlock and after the record is freed. A record without a name gives an empty string.
std::string NameOf(const SoundRecord &r) {
    if (!r.fileName)
        return "";
    std::string s = static_cast<const char *>(GlobalLock(r.fileName));
    GlobalUnlock(r.fileName);
    return s;
}

// Fixture with a ready engine and no worker thread unless a test starts one. Two clocks are moved
// by hand: Ticks advances the counters (starts, durations, fades, repeats), and SoundTestRender
// advances the play position inside the buffers. A tick stands for a tenth of a second, but
// neither clock moves the other, so a test about a buffer running out has to render and then tick.
class SoundEngine : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The backend and the two state variables are set before InitSoundEngine, which opens the
        // output they describe. The 8000 Hz equals the rate of the files the tests write, so
        // samples reach the output without a change of rate.
        SoundTestSelectBackend(SoundTestBackend::Pull, 8000);
        RenderEngineState = 2;
        SoundAvailable = 1;
        std::snprintf(DocumentSettings.soundFolder, sizeof DocumentSettings.soundFolder, "%s",
                      (dir / "SOUND").c_str());
        mkdir((dir / "SOUND").c_str(), 0700);
        WNDCLASSA wc{};
        wc.lpfnWndProc = NotifyWindowProc;
        wc.lpszClassName = "SoundNotifyTest";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "SoundNotifyTest", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_EQ(InitSoundEngine(window), 0);
        // Notifications left over from an earlier test are thrown away, so each list a test reads
        // holds its own sounds only.
        TestTakeDeliveredSoundNotifies();
    }
    void TearDown() override {
        // FreeSound comes before the delete and before the engine is reset: it stops a play that
        // is still running, so no channel is left pointing at a deleted record. A record that a
        // test has already freed passes through here a second time.
        for (SoundRecord *r : records) {
            FreeSound(r);
            delete r;
        }
        TestResetSoundEngine();
        SoundTestSelectBackend(SoundTestBackend::Sdl);
        RenderEngineState = 0;
        SoundAvailable = 0;
        DocumentSettings.soundFolder[0] = 0;
        HeadlessTest::TearDown();
    }
    // A file of 8-bit mono at 8000 Hz: ticks x 800 bytes of a constant level.
    std::string File(const std::string &name, int ticks, uint8_t level = 0xC0) {
        std::string path = dir / name;
        // 800 bytes are 0.1 s at one byte a sample, so ticks = 30 gives 24000 bytes, or 3 s. 8-bit
        // samples have their zero line at 0x80, which makes the default level 0xC0 a constant
        // positive signal and not silence.
        EXPECT_TRUE(Write(path, PcmWave(1, 8000, 8, std::string(static_cast<size_t>(ticks) * 800, static_cast<char>(level)))));
        return path;
    }
    // The record belongs to the records list and is deleted in TearDown. A repeat of 0 plays until
    // stopped, and a duration of 0 leaves the file's own length in charge. A frequency of 100
    // stands for the file's own rate and is replaced by it when the sound is started.
    SoundRecord *Rec(const std::string &path, int repeat = 1, int duration = 0) {
        auto *r = new SoundRecord;
        InitSoundRecord(r);
        SetSoundSlotFileName(r, path.c_str());
        r->repeat = static_cast<int16_t>(repeat);
        r->duration = duration;
        r->frequency = 100;
        records.push_back(r);
        return r;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            SoundMixerTick();
    }
    // Pumping first lets NotifyWindowProc hand out the queue. Taking the list also empties it, so
    // each call reports only what has arrived since the one before.
    Notes Delivered() {
        TestPumpUntilIdle();
        return TestTakeDeliveredSoundNotifies();
    }
    // Without a buffer the result stays 1. DirectSound volumes run from -10000 to 0, so 1 cannot
    // be mistaken for a real reading.
    LONG Volume(const SoundRecord *r) {
        LONG v = 1;
        if (IDirectSoundBuffer *b = SoundBufferOf(r))
            b->GetVolume(&v);
        return v;
    }
    systest::TempDir dir;
    HWND window = 0;
    std::vector<SoundRecord *> records;
};

TEST_F(SoundEngine, RepeatsAndDurationsEndInTheOrderTheyRunOut) {
    // The durations, not the 30-tick files, end these plays. Both start on tick 1. b ends on tick
    // 3 (1 + 2); a ends its first play on tick 4 (1 + 3), starts again at once and ends for good
    // on tick 7.
    SoundRecord *a = Rec(File("a.wav", 30), 2, 3); // two plays of 3 ticks
    SoundRecord *b = Rec(File("b.wav", 30), 1, 2); // one play of 2 ticks
    ASSERT_EQ(PlaySoundOnce(a, SoundNotifySoundWnd, 1), 0);
    ASSERT_EQ(PlaySoundOnce(b, SoundNotifyEffectPanel, 7), 0);
    EXPECT_EQ(BusyChannelCount, 2);
    EXPECT_EQ(a->length, 30);
    Ticks(1); // start
    EXPECT_TRUE(IsSoundPlaying(a));
    Ticks(1);
    EXPECT_EQ(Delivered(), Notes{});
    Ticks(1); // b's two ticks are over
    EXPECT_EQ(TestTakeDeliveredSoundNotifies(), Notes{}) << "nothing reaches the panels before the window's message";
    // In each pair the first number goes with the kind of starter given to PlaySoundOnce, here 501
    // for SoundNotifyEffectPanel, and the second is the number passed along with it.
    EXPECT_EQ(Delivered(), (Notes{{501, 7}}));
    EXPECT_EQ(BusyChannelCount, 1);
    Ticks(1); // a's first play is over: it starts again
    EXPECT_EQ(GetSoundRepeatsLeft(a), 1);
    Ticks(2);
    EXPECT_EQ(Delivered(), Notes{});
    Ticks(1);
    EXPECT_EQ(Delivered(), (Notes{{401, 1}}));
    EXPECT_EQ(BusyChannelCount, 0);
    // The buffer and the reader are given up when the last play ends, while the name stays, so the
    // same record can be started again.
    EXPECT_EQ(a->buffer, 0u);
    EXPECT_EQ(a->reader, 0u);
    EXPECT_EQ(a->loaded, 1) << "an ended sound keeps its file";
}

TEST_F(SoundEngine, WorkerNotificationsArriveInTheOrderRaised) {
    std::vector<SoundRecord *> rs;
    for (int i = 0; i < 4; ++i) {
        // The durations are 4, 3, 2 and 1, so the sounds end in the reverse order of their start:
        // the last one on tick 2, the first on tick 5. Six ticks cover them all before a single
        // pump, which shows that the queue itself keeps the order.
        rs.push_back(Rec(File("n" + std::to_string(i) + ".wav", 20), 1, 4 - i));
        ASSERT_EQ(PlaySoundOnce(rs.back(), SoundNotifyLinkPanel, i), 0);
    }
    Ticks(6);
    EXPECT_EQ(Delivered(), (Notes{{801, 3}, {801, 2}, {801, 1}, {801, 0}}));
}

TEST_F(SoundEngine, AStartDelayOfThirtyTicksStartsAtTheThirtyFirst) {
    SoundRecord *r = Rec(File("late.wav", 20));
    r->startDelay = 30;
    // PlaySoundDelayed answers 1 when it has taken the sound and 0 when it has not, whereas
    // PlaySoundOnce answers 0 for success.
    ASSERT_EQ(PlaySoundDelayed(r, 0, 0, 0), 1);
    EXPECT_EQ(r->reader, 0u) << "the file is loaded when the delay has run out";
    Ticks(29);
    EXPECT_EQ(r->buffer, 0u);
    Ticks(1);
    // Tick 30 only creates the buffer. Playing begins one tick later, which is why the delay of 30
    // is heard from tick 31.
    EXPECT_NE(r->buffer, 0u);
    EXPECT_FALSE(IsSoundPlaying(r));
    Ticks(1);
    EXPECT_TRUE(IsSoundPlaying(r));
}

TEST_F(SoundEngine, FadeInRisesThreeDecibelsATick) {
    SoundRecord *r = Rec(File("in.wav", 40));
    r->fadeIn = 10;
    r->volume = -1000;
    ASSERT_EQ(PlaySoundOnce(r, 0, 0), 0);
    Ticks(1);
    // The starting tick sets the lowest volume, so nothing is heard at full level before the fade
    // takes over.
    EXPECT_EQ(Volume(r), -10000);
    std::vector<LONG> got;
    for (int i = 0; i < 12; ++i) {
        Ticks(1);
        got.push_back(Volume(r));
    }
    // Volumes are in hundredths of a decibel. Ten steps of 300 lie below the target of -1000, so
    // the first reading is -1000 - 3000 = -4000 and the eleventh reaches -1000. The twelfth shows
    // that the rise stops there.
    EXPECT_EQ(got, (std::vector<LONG>{-4000, -3700, -3400, -3100, -2800, -2500, -2200, -1900, -1600, -1300, -1000,
                                      -1000}));
}

TEST_F(SoundEngine, FadeOutWithoutDurationFallsOverTheLastTenTicks) {
    SoundRecord *r = Rec(File("out.wav", 50));
    r->fadeOut = 10;
    ASSERT_EQ(PlaySoundOnce(r, 0, 0), 0);
    Ticks(1);
    std::vector<LONG> got;
    for (int i = 0; i < 50; ++i) {
        Ticks(1);
        // Tick 1 starts the sound, so i = 39 is the fortieth tick after the start, with ten of the
        // file's 50 left. The list holds two readings at full volume and then nine steps of 300
        // down to -2700. A lost buffer would read 1, so the last value also shows that the sound
        // still has its channel.
        if (i >= 39)
            got.push_back(Volume(r));
    }
    EXPECT_EQ(got, (std::vector<LONG>{0, 0, -300, -600, -900, -1200, -1500, -1800, -2100, -2400, -2700}));
}

TEST_F(SoundEngine, TheTwentyThirdSoundIsRefusedAndItsStarterTold) {
    std::string path = File("many.wav", 10);
    for (int i = 0; i < kSoundChannelCount; ++i)
        ASSERT_EQ(PlaySoundOnce(Rec(path), 0, 0), 0);
    EXPECT_EQ(BusyChannelCount, 22);
    SoundRecord *extra = Rec(path);
    // The refusal is no error for the caller: the result is 0, as for a started sound. The starter
    // learns of it through the usual end notification and so does not wait for an end that would
    // never come.
    EXPECT_EQ(PlaySoundOnce(extra, SoundNotifyShapePanel, 3), 0);
    EXPECT_EQ(BusyChannelCount, 22);
    EXPECT_EQ(extra->buffer, 0u);
    EXPECT_EQ(Delivered(), (Notes{{201, 3}}));
    EXPECT_EQ(PlaySoundDelayed(Rec(path), 0, 0, 0), 0);
    // With 1 the count takes in the background sound as well; with 0 it leaves it out.
    EXPECT_EQ(CountBusyChannels(1), 22);
}

TEST_F(SoundEngine, BackgroundSoundOutlivesStopAllButNotStopAll) {
    SoundRecord *page = Rec(File("bg.wav", 40), 0);
    SoundRecord *fx = Rec(File("fx.wav", 40));
    // Starting the loop moves the sound into BackgroundSound. The page's record keeps its file but
    // holds no buffer, so the play no longer depends on that record.
    ASSERT_EQ(PlaySoundLoop(page, SoundNotifyPageEffect, 2), 0);
    EXPECT_EQ(page->buffer, 0u) << "the background copy took the buffer";
    EXPECT_EQ(page->loaded, 1);
    EXPECT_NE(BackgroundSound.buffer, 0u);
    // The two handles differ while the text is the same: each record owns its own block, and
    // freeing one name leaves the other intact.
    EXPECT_NE(BackgroundSound.fileName, page->fileName);
    EXPECT_EQ(NameOf(BackgroundSound), NameOf(*page));
    ASSERT_EQ(PlaySoundOnce(fx, SoundNotifyFontPanel, 5), 0);
    Ticks(2);
    // Two channels are busy here, the background sound and fx. The 0 counts only fx, and
    // StopAllSounds(0) draws the same line.
    EXPECT_EQ(CountBusyChannels(0), 1);
    StopAllSounds(0);
    EXPECT_EQ(Delivered(), (Notes{{101, 5}}));
    EXPECT_EQ(BusyChannelCount, 1);
    EXPECT_EQ(IsBackgroundSoundRunning(), 1);

    // A second background sound ends the first, which is told.
    SoundRecord *other = Rec(File("bg2.wav", 40), 0);
    ASSERT_EQ(PlaySoundLoop(other, SoundNotifyDefaultPagePanel, 9), 0);
    EXPECT_EQ(Delivered(), (Notes{{1, 2}}));
    // The new sound takes the place of the old one, so the number of looping channels stays 1.
    EXPECT_EQ(LoopChannelCount, 1);
    EXPECT_EQ(NameOf(BackgroundSound), NameOf(*other));

    StopAllSounds(1);
    EXPECT_EQ(Delivered(), (Notes{{701, 9}}));
    // Stopping with 1 also drops the background copy's own name, where an ordinary sound keeps its
    // file after a stop.
    EXPECT_EQ(BackgroundSound.loaded, 0);
    EXPECT_EQ(BackgroundSound.fileName, 0u);
    EXPECT_EQ(LoopChannelCount, 0);
    EXPECT_EQ(BusyChannelCount, 0);
}

TEST_F(SoundEngine, PausedBackgroundKeepsItsCountersUntilResumed) {
    SoundRecord *page = Rec(File("bg.wav", 40), 0, 20);
    ASSERT_EQ(PlaySoundLoop(page, 0, 0), 0);
    Ticks(5);
    // The count is read here and compared later, so the test does not depend on how the starting
    // tick is counted.
    int left = GetSoundTicksLeft(&BackgroundSound);
    EXPECT_EQ(PauseBackgroundSound(), 1);
    EXPECT_EQ(IsBackgroundSoundPaused(), 1);
    EXPECT_FALSE(IsSoundPlaying(&BackgroundSound));
    Ticks(5);
    EXPECT_EQ(GetSoundTicksLeft(&BackgroundSound), left);
    // A second pause finds nothing to pause and answers 0. The count goes on from where it stood,
    // and the five paused ticks are not made up for after the resume.
    EXPECT_EQ(PauseBackgroundSound(), 0);
    EXPECT_EQ(ResumeBackgroundSound(), 1);
    EXPECT_TRUE(IsSoundPlaying(&BackgroundSound));
    Ticks(1);
    EXPECT_EQ(GetSoundTicksLeft(&BackgroundSound), left - 1);
}

TEST_F(SoundEngine, FadingOutTellsEachStarterOnceAndEndsWithinASecond) {
    SoundRecord *a = Rec(File("a.wav", 40), 0);
    SoundRecord *b = Rec(File("b.wav", 5));
    ASSERT_EQ(PlaySoundOnce(a, SoundNotifyImagePanel, 1), 0);
    ASSERT_EQ(PlaySoundOnce(b, SoundNotifyImagePanel, 2), 0);
    Ticks(2);
    // The starters are told when the fade begins, not when it ends. The channels therefore have to
    // remember this, or the end of the fade would tell them again.
    StartFadeOut(1);
    EXPECT_EQ(Delivered(), (Notes{{301, 1}, {301, 2}}));
    std::vector<LONG> fallA, fallB;
    for (int i = 0; i < 10; ++i) {
        Ticks(1);
        // Once a fade has ended the buffer is gone and Volume would add a 1 to the list, so only
        // readings from a living buffer are kept.
        if (SoundBufferOf(a))
            fallA.push_back(Volume(a));
        if (SoundBufferOf(b))
            fallB.push_back(Volume(b));
    }
    EXPECT_EQ(fallA, (std::vector<LONG>{-300, -600, -900, -1200, -1500, -1800, -2100, -2400, -2700}));
    // Both sounds fall by 3000 in all. a has ten ticks for it, 300 each; b is only 5 ticks long
    // and falls 600 each. The last step frees the channel, which leaves nine and four readings.
    EXPECT_EQ(fallB, (std::vector<LONG>{-600, -1200, -1800, -2400}))
        << "a sound shorter than a second fades over its length";
    EXPECT_EQ(BusyChannelCount, 0);
    EXPECT_EQ(Delivered(), Notes{}) << "no second notification at the end";
    EXPECT_LE(Volume(a), 1) << "the buffer is gone";
}

// The fade belongs to the channel: a document's sound faded while it plays (a preview)
// keeps the fades its author set, and the next play fades in as set.
TEST_F(SoundEngine, FadingOutLeavesTheStartersRecordAsItsAuthorSetIt) {
    SoundRecord *r = Rec(File("doc.wav", 40), 0);
    r->fadeIn = 4;
    r->volume = -500;
    ASSERT_EQ(PlaySoundOnce(r, SoundNotifySoundWnd, 1), 0);
    // Tick 1 starts the sound and ticks 2 to 6 carry the fade-in from -1700 to -500 in steps of
    // 300, so the fade-out begins at the record's full volume.
    Ticks(6);
    const SoundRecord before = *r;
    StartFadeOut(1);
    EXPECT_EQ(std::memcmp(&before, r, sizeof before), 0) << "the fade starts on the channel only";
    Ticks(10);
    EXPECT_EQ(BusyChannelCount, 0);
    EXPECT_EQ(r->fadeIn, 4);
    EXPECT_EQ(r->fadeOut, 0);
    EXPECT_EQ(r->volume, -500);
    ASSERT_EQ(PlaySoundOnce(r, 0, 0), 0);
    Ticks(1);
    EXPECT_EQ(Volume(r), -10000) << "the next play fades in again";
}

TEST_F(SoundEngine, ANegativeRepeatPlaysOnceAndFreesItsChannel) {
    SoundRecord *r = Rec(File("neg.wav", 1), -3);
    ASSERT_EQ(PlaySoundOnce(r, SoundNotifySoundWnd, 1), 0);
    Ticks(1);
    // The file lasts 100 ms, so rendering 200 ms runs past its end and the buffer stops. The
    // channel is freed only by the next tick. A repeat of -3 must not be taken for 0, which would
    // play for ever.
    SoundTestRender(200);
    EXPECT_FALSE(IsSoundPlaying(r));
    Ticks(1);
    EXPECT_EQ(BusyChannelCount, 0);
    EXPECT_EQ(Delivered(), (Notes{{401, 1}}));
}

TEST_F(SoundEngine, RepeatZeroRestartsFromTheBeginningUntilStopped) {
    SoundRecord *r = Rec(File("loop.wav", 1), 0);
    ASSERT_EQ(PlaySoundOnce(r, SoundNotifySoundWnd, 1), 0);
    for (int i = 0; i < 5; ++i) {
        Ticks(1);
        EXPECT_TRUE(IsSoundPlaying(r)) << i;
        // 150 ms run past the 100 ms file, so the buffer stands still until the next tick starts
        // it again. After the last pass it is stopped as well, yet the channel stays busy until
        // StopSound.
        SoundTestRender(150);
        EXPECT_FALSE(IsSoundPlaying(r)) << i;
    }
    EXPECT_EQ(BusyChannelCount, 1);
    EXPECT_EQ(StopSound(r), 0);
    EXPECT_EQ(Delivered(), (Notes{{401, 1}}));
}

TEST_F(SoundEngine, AMissingFileKeepsItsNameAndPlaysNothing) {
    SoundRecord *r = Rec(dir / "gone.wav");
    EXPECT_EQ(PlaySoundOnce(r, SoundNotifySoundWnd, 4), 0);
    EXPECT_EQ(BusyChannelCount, 0);
    // loaded tells that a name is attached, not that its file could be read, so the record
    // survives a missing file unchanged.
    EXPECT_EQ(r->loaded, 1);
    EXPECT_EQ(NameOf(*r), dir / "gone.wav");
    EXPECT_EQ(Delivered(), (Notes{{401, 4}}));
    // The file is looked for when the delayed start is asked for, although it would be loaded only
    // after the delay.
    EXPECT_EQ(PlaySoundDelayed(r, 0, 0, 0), 0);
    EXPECT_EQ(r->loaded, 1);
}

TEST_F(SoundEngine, AFileMovedIntoTheSoundFolderIsFoundThere) {
    File("SOUND/moved.wav", 5);
    SoundRecord *r = Rec("C:\\OLD\\PLACE\\MOVED.WAV");
    ASSERT_EQ(PlaySoundOnce(r, 0, 0), 0);
    EXPECT_EQ(BusyChannelCount, 1);
    // The last part of the old path is looked up in the sound folder without regard to case, and
    // the record takes the new path with its own spelling of the name.
    EXPECT_EQ(NameOf(*r), std::string(DocumentSettings.soundFolder) + "\\MOVED.WAV");
}

TEST_F(SoundEngine, FrequencyOneHundredBecomesTheFilesRateAndOutOfRangeValuesAreNotApplied) {
    std::string path = File("f.wav", 10);
    SoundRecord *own = Rec(path);
    ASSERT_EQ(PlaySoundOnce(own, 0, 0), 0);
    EXPECT_EQ(own->frequency, 8000);
    SoundRecord *low = Rec(path);
    // All three lie outside what DirectSound takes: at least 100 Hz, pan within 10000 either way,
    // volume at most 0. The buffer keeps its defaults while the record keeps the values as they
    // were set.
    low->frequency = 50;
    low->pan = 10001;
    low->volume = 1;
    ASSERT_EQ(PlaySoundOnce(low, 0, 0), 0);
    EXPECT_EQ(low->length, 10) << "the length at the file's own rate";
    Ticks(1);
    DWORD hz = 0;
    LONG pan = 1, volume = 1;
    SoundBufferOf(low)->GetFrequency(&hz);
    SoundBufferOf(low)->GetPan(&pan);
    SoundBufferOf(low)->GetVolume(&volume);
    EXPECT_EQ(hz, 8000u);
    EXPECT_EQ(low->frequency, 50);
    EXPECT_EQ(pan, 0);
    EXPECT_EQ(volume, 0);
    SoundRecord *fast = Rec(path);
    fast->frequency = 16000;
    ASSERT_EQ(PlaySoundOnce(fast, 0, 0), 0);
    // 8000 samples at 16000 Hz take half a second, so the length is counted at the playback rate:
    // 5 ticks, not 10.
    EXPECT_EQ(fast->length, 5);
    Ticks(1);
    SoundTestRender(250);
    // A quarter second at double speed is half the data: 2.5 ticks at the playback rate.
    EXPECT_EQ(GetSoundPlayPosition(fast), 2);
}

TEST_F(SoundEngine, TwoRecordsMixAtTheirVolumeAndPan) {
    // An 8-bit level becomes a 16-bit sample as (level - 0x80) x 256: 0xC0 gives 64 x 256 and 0x60
    // gives -32 x 256.
    SoundRecord *a = Rec(File("ma.wav", 5, 0xC0)); // +16384
    SoundRecord *b = Rec(File("mb.wav", 5, 0x60)); // -8192
    a->volume = -600;
    a->pan = -2000;
    b->volume = -300;
    b->pan = 4000;
    ASSERT_EQ(PlaySoundOnce(a, 0, 0), 0);
    ASSERT_EQ(PlaySoundOnce(b, 0, 0), 0);
    Ticks(1);
    std::vector<int16_t> out = SoundTestRenderFrames(100);
    auto g = [](int h) { return std::pow(10.0, h / 2000.0); };
    // A negative pan lowers the right side and a positive one the left, on top of the volume. The
    // left sum is about 8211 - 58 = 8153, the right about 821 - 5800 = -4978. The frames are
    // interleaved, so out[198] is the left sample of the last of the 100 frames.
    double left = 16384 * g(-600) - 8192 * g(-300 - 4000);
    double right = 16384 * g(-600 - 2000) - 8192 * g(-300);
    EXPECT_NEAR(out[0], left, 1.0);
    EXPECT_NEAR(out[1], right, 1.0);
    EXPECT_NEAR(out[198], left, 1.0);
}

TEST_F(SoundEngine, AnUnplayableFormatShowsTheBufferMessageAndPlaysNothing) {
    std::string path = dir / "odd.wav";
    ASSERT_TRUE(Write(path, Riff(Chunk("fmt ", Fmt(1, 0, 8000, 16)) + Chunk("data", std::string(64, '\0')))));
    SoundRecord *r = Rec(path);
    // The answer is queued before the call, because the message box opens inside PlaySoundOnce and
    // would otherwise have nobody to close it.
    TestQueueMessageBoxAnswer(IDOK);
    // A buffer that cannot be created gives a negative result, unlike a missing file, which gives
    // 0. The starter is told in both cases.
    EXPECT_LT(PlaySoundOnce(r, SoundNotifySoundWnd, 1), 0);
    MessageBoxRecord box = TestLastMessageBox();
    EXPECT_EQ(box.text, "Couldn't create sound buffer.");
    EXPECT_EQ(box.caption, "CreatePlayBuffer()");
    EXPECT_EQ(BusyChannelCount, 0);
    EXPECT_EQ(r->reader, 0u);
    EXPECT_EQ(Delivered(), (Notes{{401, 1}}));
}

TEST_F(SoundEngine, FreeSoundStopsThePlayBeforeTheNameGoes) {
    SoundRecord *r = Rec(File("free.wav", 10));
    ASSERT_EQ(PlaySoundOnce(r, SoundNotifySoundWnd, 1), 0);
    Ticks(1);
    FreeSound(r);
    EXPECT_EQ(Delivered(), (Notes{{401, 1}}));
    EXPECT_EQ(BusyChannelCount, 0);
    EXPECT_EQ(r->loaded, 0);
    EXPECT_EQ(r->fileName, 0u);
    EXPECT_EQ(r->buffer, 0u);
    EXPECT_EQ(SoundTestLiveBuffers(), 0);
}

TEST_F(SoundEngine, ChannelAccessorsFindTheFirstChannelOfARecord) {
    SoundRecord *r = Rec(File("acc.wav", 10), 3, 4);
    // Without a channel there is nothing to count and the answer is 0. The setters answer 1 when
    // they have found a channel.
    EXPECT_EQ(GetSoundRepeatsLeft(r), 0);
    ASSERT_EQ(PlaySoundOnce(r, 0, 0), 0);
    EXPECT_EQ(GetSoundRepeatsLeft(r), 3);
    // With one play left the sound ends after its first 4 ticks instead of starting again, which
    // is what brings the notification on the fifth tick. It goes to the starter set here, not to
    // the one given at the start.
    EXPECT_EQ(SetSoundRepeatsLeft(r, 1), 1);
    EXPECT_EQ(SetSoundTicksLeft(r, 2), 1);
    EXPECT_EQ(SetSoundNotify(r, SoundNotifyVideoPanel, 6), 1);
    Ticks(1); // the start sets the duration again
    EXPECT_EQ(GetSoundTicksLeft(r), 4);
    Ticks(4);
    EXPECT_EQ(Delivered(), (Notes{{601, 6}}));
}

TEST_F(SoundEngine, ShutDownEndsEverythingAndSetUpComesBack) {
    SoundRecord *r = Rec(File("s.wav", 10));
    ASSERT_EQ(PlaySoundOnce(r, SoundNotifySoundWnd, 1), 0);
    // Shutting down ends the running sound and still tells its starter. The record keeps its name,
    // so it can be played by the engine that is set up next.
    EXPECT_EQ(ShutDownSoundEngine(), 0);
    EXPECT_EQ(BusyChannelCount, 0);
    EXPECT_EQ(Delivered(), (Notes{{401, 1}}));
    EXPECT_FALSE(SoundOutputOpen());
    EXPECT_EQ(InitSoundEngine(window), 0);
    EXPECT_EQ(InitSoundEngine(window), kWaveFailed) << "only one set-up at a time";
    ASSERT_EQ(PlaySoundOnce(r, 0, 0), 0);
    EXPECT_EQ(BusyChannelCount, 1);
}

TEST_F(SoundEngine, TheWorkerTicksOnItsOwnAndStops) {
    SoundRecord *r = Rec(File("w.wav", 40), 1, 2);
    StartSoundWorker();
    ASSERT_EQ(PlaySoundOnce(r, SoundNotifySoundWnd, 1), 0);
    Notes got;
    // Here the ticks come from the worker's own clock. The loop waits at most 3000 x 5 ms of sleep
    // and leaves as soon as something arrives. It pumps on this thread because a window's messages
    // are handled by the thread that created it.
    for (int i = 0; i < 3000 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        got = Delivered();
    }
    EXPECT_EQ(got, (Notes{{401, 1}}));
    StopSoundWorker();
    // The test waits for the worker's end so that it no longer ticks while TearDown frees the
    // records and resets the engine.
    WaitSoundWorkerEnded();
}

// There is no SetUp and no window here: each test chooses its backend and goes through the
// program's own steps of probing and setting up. TearDown puts the shared state back for the tests
// that follow.
class NoSoundDevice : public HeadlessTest {
  protected:
    void TearDown() override {
        TestResetSoundEngine();
        SoundTestSelectBackend(SoundTestBackend::Sdl);
        RenderEngineState = 0;
        SoundAvailable = 0;
        HeadlessTest::TearDown();
    }
};

TEST_F(NoSoundDevice, TheProgramRunsSilentlyAndStartersAreToldAtOnce) {
    SoundTestSelectBackend(SoundTestBackend::NoDevice);
    RenderEngineState = 2;
    SoundAvailable = ProbeSoundDevice(0);
    EXPECT_EQ(SoundAvailable, 0);
    EXPECT_LT(InitDirectSound(0), 0);
    StartSoundWorker();
    SoundRecord r;
    InitSoundRecord(&r);
    SetSoundSlotFileName(&r, "ANY.WAV");
    EXPECT_EQ(PlaySoundOnce(&r, SoundNotifySoundWnd, 1), 0);
    EXPECT_EQ(PlaySoundLoop(&r, SoundNotifySoundWnd, 2), 0);
    // Nothing has been pumped, so the notification did not wait for a window. Only number 1 is
    // told: the refused loop, number 2, returns 0 without a notification.
    EXPECT_EQ(TestTakeDeliveredSoundNotifies(), (Notes{{401, 1}}));
    EXPECT_EQ(StopSound(&r), kWaveFailed);
    StopAllSounds(1);
    EXPECT_EQ(CountBusyChannels(1), 0);
    // The record is a local one and not in any list, so its name block has to be freed here.
    FreeSound(&r);
    EXPECT_EQ(r.fileName, 0u) << "the name is freed even without sound";
    EXPECT_EQ(r.loaded, 0);
}

TEST_F(NoSoundDevice, ADeviceFoundByTheProbeSetsTheEngineUp) {
    SoundTestSelectBackend(SoundTestBackend::Pull, 8000);
    RenderEngineState = 2;
    SoundAvailable = ProbeSoundDevice(0);
    EXPECT_EQ(SoundAvailable, 1);
    EXPECT_FALSE(SoundOutputOpen()) << "the probe releases its device";
    // The probe only answers whether a device is there. The output is opened by this separate
    // call, which needs SoundAvailable and RenderEngineState to be set already.
    EXPECT_EQ(InitDirectSound(0), 0);
    EXPECT_TRUE(SoundOutputOpen());
}

} // namespace
