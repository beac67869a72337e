// The DirectSound-shaped buffers and the mixer, through the pull backend: mixes compared
// sample by sample with a mix computed here.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sound/dsound.h"
#include "platform/user/msgbox.h"
#include "tests/case_names.h"

namespace {

// Derives the dependent fields so that they agree: stereo, 16 bits at 22050 Hz gives an alignment
// of 2 * 16 / 8 = 4 and 88200 bytes per second. CreateSoundBuffer refuses formats where they
// disagree, as the RefusedFormat cases show.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
    WORD align = static_cast<WORD>(channels * bits / 8);
    return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// Gives each test a DirectSound object on the pull backend at 22050 Hz. Sound is mixed when the
// test asks for frames, so positions and samples can be predicted exactly. Rendered output is
// interleaved stereo: frame i has its left sample at 2 * i and its right one at 2 * i + 1.
class Mixer : public ::testing::Test {
  protected:
    void SetUp() override {
        // Chosen before DirectSoundCreate, which opens the output on the selected backend.
        SoundTestSelectBackend(SoundTestBackend::Pull, 22050);
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
        // The primary buffer test relies on this level; an object without it gets
        // DSERR_PRIOLEVELNEEDED.
        ASSERT_EQ(ds->SetCooperativeLevel(0, DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override {
        // Buffers go before the object that made them. The live count at the end then shows a
        // buffer the test or the mixer still holds.
        for (IDirectSoundBuffer *b : buffers)
            b->Release();
        ds->Release();
        SoundTestSelectBackend(SoundTestBackend::Sdl);
        EXPECT_EQ(SoundTestLiveBuffers(), 0);
    }
    // Creates a buffer with volume, pan and frequency control and fills it with the given bytes.
    // The fixture keeps the reference and releases it in TearDown, so a test must not release the
    // result itself. After a failed creation the result is null and nothing is recorded for
    // release.
    IDirectSoundBuffer *Make(const WAVEFORMATEX &f, const std::vector<uint8_t> &bytes) {
        DSBUFFERDESC d{sizeof(DSBUFFERDESC), DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME,
                       static_cast<DWORD>(bytes.size()), 0, &f};
        IDirectSoundBuffer *b = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
        if (!b)
            return nullptr;
        void *p1, *p2;
        DWORD n1, n2;
        // With DSBLOCK_ENTIREBUFFER the byte count of 0 is ignored. A lock from offset 0 does not
        // wrap, so the first region holds the whole buffer and one copy is enough.
        EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
        std::memcpy(p1, bytes.data(), n1);
        b->Unlock(p1, n1, p2, n2);
        buffers.push_back(b);
        return b;
    }
    IDirectSound *ds = nullptr;
    std::vector<IDirectSoundBuffer *> buffers;
};

// Copies the samples in the machine's byte order, which is the order of 16-bit PCM on a
// little-endian host.
std::vector<uint8_t> Samples16(const std::vector<int16_t> &s) {
    std::vector<uint8_t> b(s.size() * 2);
    std::memcpy(b.data(), s.data(), b.size());
    return b;
}

// Turns hundredths of a decibel into an amplitude factor: -600 is -6 dB, 10^(-0.3), or about
// 0.501. From -10000 down the result is exactly 0, where the formula alone would still leave
// 0.00001.
double Gain(int hundredths) { return hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0); }

struct MixCase {
    const char *name;
    int volumeA, panA, volumeB, panB;
};

// Joins the fixture with the parameter interface, so each MixCase runs with its own device and
// buffers.
class MixOfTwo : public Mixer, public ::testing::WithParamInterface<MixCase> {};

TEST_P(MixOfTwo, MatchesAMixComputedHereWithinOneStep) {
    const MixCase &c = GetParam();
    const size_t frames = 2000;
    // The first buffer is interleaved stereo and the second mono, so the mix also covers spreading
    // one channel over both sides. Different waves on each channel make a swapped side show up.
    std::vector<int16_t> a(frames * 2), b(frames);
    for (size_t i = 0; i < frames; ++i) {
        a[2 * i] = static_cast<int16_t>(12000 * std::sin(i * 0.05));
        a[2 * i + 1] = static_cast<int16_t>(-9000 * std::cos(i * 0.021));
        // A sawtooth rising by 37 per frame from -10000. At i = 541 the product 20017 wraps to 17,
        // giving -9983.
        b[i] = static_cast<int16_t>((static_cast<int>(i) * 37) % 20000 - 10000);
    }
    IDirectSoundBuffer *ba = Make(Pcm(2, 22050, 16), Samples16(a));
    IDirectSoundBuffer *bb = Make(Pcm(1, 22050, 16), Samples16(b));
    ASSERT_EQ(ba->SetVolume(c.volumeA), DS_OK);
    ASSERT_EQ(ba->SetPan(c.panA), DS_OK);
    ASSERT_EQ(bb->SetVolume(c.volumeB), DS_OK);
    ASSERT_EQ(bb->SetPan(c.panB), DS_OK);
    ba->Play(0, 0, 0);
    bb->Play(0, 0, 0);
    std::vector<int16_t> out = SoundTestRenderFrames(frames);
    for (size_t i = 0; i < frames; ++i) {
        // Pan only attenuates the far side and adds to the volume in hundredths of a decibel. With
        // volume -150 and pan 2500 the left side gets -2650 and the right stays at -150. The mono
        // buffer supplies the same sample to both sides.
        double l = a[2 * i] * Gain(c.volumeA + std::min(0, -c.panA)) + b[i] * Gain(c.volumeB + std::min(0, -c.panB));
        double r = a[2 * i + 1] * Gain(c.volumeA + std::min(0, c.panA)) + b[i] * Gain(c.volumeB + std::min(0, c.panB));
        l = std::max(-32768.0, std::min(32767.0, l));
        r = std::max(-32768.0, std::min(32767.0, r));
        // One step of tolerance leaves room for a different rounding of the fractional mix.
        ASSERT_NEAR(out[2 * i], l, 1.0) << "left, frame " << i;
        ASSERT_NEAR(out[2 * i + 1], r, 1.0) << "right, frame " << i;
    }
}

// In the second case the first buffer sounds on the left alone and the second on the right alone,
// both at -6 dB, because a full pan silences the other side.
INSTANTIATE_TEST_SUITE_P(Sound, MixOfTwo,
                         ::testing::Values(MixCase{"both full, centred", 0, 0, 0, 0},
                                           MixCase{"six decibels down, panned apart", -600, -10000, -600, 10000},
                                           MixCase{"one silent", -10000, 0, -150, 2500},
                                           MixCase{"partly panned", -1234, 3000, -2000, -4500}),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(Mixer, DoubledFrequencyTakesEveryOtherSampleAndHalvedInterpolates) {
    // A ramp of 50 per sample, so each source position has its own value and an output sample
    // tells where it was read. The largest value, 399 * 50 = 19950, fits 16 bits.
    std::vector<int16_t> s(400);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(i * 50);
    IDirectSoundBuffer *b = Make(Pcm(1, 22050, 16), Samples16(s));
    // Twice the output rate moves two source samples per frame. The 100 frames use 200 of the 400
    // samples, so the buffer is still playing when it is rewound.
    ASSERT_EQ(b->SetFrequency(44100), DS_OK);
    b->Play(0, 0, 0);
    std::vector<int16_t> out = SoundTestRenderFrames(100);
    for (size_t i = 0; i < 100; ++i)
        ASSERT_EQ(out[2 * i], s[2 * i]) << i;
    // Moves the running buffer back to the start; no second Play is needed.
    ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(b->SetFrequency(11025), DS_OK);
    out = SoundTestRenderFrames(100);
    // Half the rate moves half a sample per frame. Even frames fall on a sample and odd ones
    // midway: frame 3 lies between s[1] = 50 and s[2] = 100 and gives 75.
    for (size_t i = 0; i < 100; ++i)
        ASSERT_NEAR(out[2 * i], (s[i / 2] + s[(i + 1) / 2]) / 2.0, 1.0) << i;
}

TEST_F(Mixer, ABufferPlayedOnceStopsAtItsEndAndALoopingOneWraps) {
    std::vector<uint8_t> eight(100, 0xC0); // 8-bit mono: +64 -> 16384
    IDirectSoundBuffer *once = Make(Pcm(1, 22050, 8), eight);
    once->Play(0, 0, 0);
    DWORD status = 0;
    once->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    std::vector<int16_t> out = SoundTestRenderFrames(150);
    // One byte is one frame here, so frame 99 is the last one heard and the other 50 rendered
    // frames are silent.
    EXPECT_EQ(out[2 * 99], 16384);
    EXPECT_EQ(out[2 * 100], 0);
    once->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    DWORD play = 1;
    once->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u) << "a buffer that played to its end starts again from the beginning";

    IDirectSoundBuffer *loop = Make(Pcm(1, 22050, 8), eight);
    // The first buffer has stopped and adds nothing, so what is heard from here on is the loop
    // alone.
    loop->Play(0, 0, DSBPLAY_LOOPING);
    out = SoundTestRenderFrames(250);
    EXPECT_EQ(out[2 * 249], 16384);
    loop->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    loop->GetCurrentPosition(&play, nullptr);
    // 250 frames pass the end twice and leave 250 - 2 * 100 = 50.
    EXPECT_EQ(play, 50u);
}

TEST_F(Mixer, StopKeepsThePositionForTheNextPlay) {
    // 4000 bytes are 1000 stereo frames, more than the 600 rendered in all, so the end of the
    // buffer plays no part.
    IDirectSoundBuffer *b = Make(Pcm(2, 22050, 16), std::vector<uint8_t>(4000));
    b->Play(0, 0, 0);
    SoundTestRenderFrames(300);
    b->Stop();
    DWORD play = 0;
    b->GetCurrentPosition(&play, nullptr);
    // Positions count bytes, not frames: 300 frames of 4 bytes are 1200.
    EXPECT_EQ(play, 1200u);
    // Rendering while stopped must not move the position.
    SoundTestRenderFrames(300);
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 1200u);
}

TEST_F(Mixer, ControlValuesOutsideTheirRangesAreRefusedAndTheOldOnesKept) {
    IDirectSoundBuffer *b = Make(Pcm(1, 22050, 16), std::vector<uint8_t>(100));
    ASSERT_EQ(b->SetVolume(-500), DS_OK);
    // Each refused value is one step outside its range: volume -10000 to 0, pan up to 10000,
    // frequency 100 to 100000.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(100001), DSERR_INVALIDPARAM);
    // Started with values other than the expected ones, so a getter that wrote nothing would fail.
    // No pan was accepted before, so it is still the centred 0.
    LONG v = 0, p = 1;
    DWORD f = 0;
    b->GetVolume(&v);
    b->GetPan(&p);
    b->GetFrequency(&f);
    EXPECT_EQ(v, -500);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(f, 22050u);
    // This constant is 0, below the lowest frequency, yet it is accepted because it asks for the
    // rate of the buffer's own format.
    ASSERT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
}

TEST_F(Mixer, LockAcrossTheEndGivesTwoRegions) {
    IDirectSoundBuffer *b = Make(Pcm(1, 22050, 8), std::vector<uint8_t>(100, 0x80));
    void *p1, *p2;
    DWORD n1, n2;
    // From offset 80 only 20 bytes remain before the end, so the other 30 of the 50 come from the
    // start of the buffer.
    ASSERT_EQ(b->Lock(80, 50, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 20u);
    EXPECT_EQ(n2, 30u);
    EXPECT_NE(p2, nullptr);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    // An offset equal to the size is already outside, even for one byte, and a lock may not be
    // longer than the buffer.
    EXPECT_EQ(b->Lock(100, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 101, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
}

struct FormatCase {
    const char *name;
    // The initialisers below follow the field order: tag, channels, rate, bytes per second, block
    // alignment, bits, extra size.
    WAVEFORMATEX format;
    DWORD bytes;
};
class RefusedFormat : public Mixer, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RefusedFormat, MakesNoBuffer) {
    const FormatCase &c = GetParam();
    DSBUFFERDESC d{sizeof(DSBUFFERDESC), DSBCAPS_STATIC, c.bytes, 0, &c.format};
    // Starts as a non-null marker that is never dereferenced, so the null check proves that a
    // failed call clears the result.
    IDirectSoundBuffer *b = reinterpret_cast<IDirectSoundBuffer *>(1);
    EXPECT_TRUE(DsFailed(ds->CreateSoundBuffer(&d, &b, nullptr)));
    EXPECT_EQ(b, nullptr);
}

// The fields around the bad one are kept consistent where possible. For three channels the
// alignment 3 * 16 / 8 = 6 and the 8000 * 6 = 48000 bytes per second agree, so the channel count
// itself has to be refused. The last case has a good format and a length of zero.
INSTANTIATE_TEST_SUITE_P(
    Sound, RefusedFormat,
    ::testing::Values(FormatCase{"not PCM", {2, 1, 8000, 4000, 256, 4, 0}, 512},
                      FormatCase{"no channels", {1, 0, 8000, 0, 0, 16, 0}, 512},
                      FormatCase{"three channels", {1, 3, 8000, 48000, 6, 16, 0}, 512},
                      FormatCase{"rate zero", {1, 1, 0, 0, 2, 16, 0}, 512},
                      FormatCase{"rate too high", {1, 1, 200000, 400000, 2, 16, 0}, 512},
                      FormatCase{"block alignment wrong", {1, 2, 8000, 32000, 2, 16, 0}, 512},
                      FormatCase{"bytes per second wrong", {1, 1, 8000, 0, 2, 16, 0}, 512},
                      FormatCase{"twelve bits", {1, 1, 8000, 16000, 2, 12, 0}, 512},
                      FormatCase{"empty", {1, 1, 8000, 16000, 2, 16, 0}, 0}),
    [](const auto &info) { return CaseName(info.param.name); });

TEST_F(Mixer, PrimaryBufferNeedsThePriorityLevelAndTakesAPcmFormat) {
    IDirectSound *other = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &other, nullptr), DS_OK);
    // A primary buffer is described without a size or format; the format is set afterwards through
    // SetFormat.
    DSBUFFERDESC d{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    IDirectSoundBuffer *primary = nullptr;
    // This second object never set a cooperative level. The level set on the fixture's object does
    // not count for it.
    EXPECT_EQ(other->CreateSoundBuffer(&d, &primary, nullptr), DSERR_PRIOLEVELNEEDED);
    other->Release();
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
    WAVEFORMATEX f = Pcm(2, 22050, 16);
    EXPECT_EQ(primary->SetFormat(&f), DS_OK);
    WAVEFORMATEX back{};
    EXPECT_EQ(primary->GetFormat(&back, sizeof back, nullptr), DS_OK);
    EXPECT_EQ(back.nAvgBytesPerSec, 88200u);
    // Not made by Make, so TearDown does not know it and it has to be released here.
    primary->Release();
}

TEST_F(Mixer, BeepsAreHeardWhileAnOutputIsOpen) {
    EXPECT_TRUE(SoundOutputOpen());
    MessageBeep(0xFFFFFFFFu);
    // The argument is in milliseconds. Only the first part of the message beep is taken; the rest
    // is still to come when the two tones below are added.
    std::vector<int16_t> out = SoundTestRender(50);
    int peak = 0;
    for (int16_t s : out)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 4000);
    Beep(400, 100);
    Beep(800, 100);
    out = SoundTestRender(300);
    // Two tones one after the other: the zero crossings give 400 Hz, then 800 Hz.
    auto crossings = [&](size_t from, size_t to) {
        // Counts sign changes on the left channel. A tone crosses zero twice per period, so 400 Hz
        // over 100 ms gives 400 * 0.1 * 2 = 80, and 800 Hz gives 160.
        int n = 0;
        for (size_t i = from + 1; i < to; ++i)
            n += (out[2 * (i - 1)] < 0) != (out[2 * i] < 0);
        return n;
    };
    // The division truncates 1543.5 to 1543 frames. The two tones follow in windows of 2205 frames
    // each and end at 5953, within the 6615 frames that 300 ms give.
    size_t start = static_cast<size_t>(22050 * 70 / 1000); // the message beep's last 70 ms
    EXPECT_NEAR(crossings(start, start + 2205), 80, 3);          // 100 ms at 400 Hz
    EXPECT_NEAR(crossings(start + 2205, start + 4410), 160, 3); // 100 ms at 800 Hz
}

TEST(SoundDevice, MissingDeviceIsReportedAndNothingOpens) {
    SoundTestSelectBackend(SoundTestBackend::NoDevice);
    // A non-null marker again, to show that the failed call sets the pointer to null.
    IDirectSound *ds = reinterpret_cast<IDirectSound *>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    EXPECT_FALSE(SoundOutputOpen());
    // Puts the SDL backend back, since the selection outlives this test.
    SoundTestSelectBackend(SoundTestBackend::Sdl);
}

TEST(SoundDevice, SdlDummyDriverOpensAndCloses) {
    SoundTestSelectBackend(SoundTestBackend::Sdl);
    IDirectSound *ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    EXPECT_TRUE(SoundOutputOpen());
    // This was the only DirectSound object, and releasing it closes the output.
    ds->Release();
    EXPECT_FALSE(SoundOutputOpen());
}

// The SDL stream pulls the mixer on SDL's audio thread once the device is created: a
// stream added to the mixer is called from there. Under ThreadSanitizer (scripts/tsan.sh)
// this also checks that starting the stream and its callback take the locks in one order.
TEST(SoundDevice, SdlStreamPullsTheMixerOnItsOwnThread) {
    // Shared between the audio thread, which sets the flag, and the test thread, which waits for
    // it. The mutex guards the flag.
    struct Pulled {
        std::mutex m;
        std::condition_variable cv;
        bool called = false;
    } pulled;
    SoundTestSelectBackend(SoundTestBackend::Sdl);
    IDirectSound *ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    // The lambda captures nothing, so that it converts to a plain function pointer; its state
    // comes in through the context argument.
    MixerStreamProc proc = [](void *context, float *, int, DWORD) {
        auto *p = static_cast<Pulled *>(context);
        {
            std::lock_guard<std::mutex> g(p->m);
            p->called = true;
        }
        p->cv.notify_all();
    };
    AddMixerStream(proc, &pulled);
    {
        std::unique_lock<std::mutex> lock(pulled.m);
        // The predicate covers a callback that ran before the wait began, as well as spurious
        // wakeups. The time limit turns a stream that is never pulled into a failure instead of a
        // hang.
        EXPECT_TRUE(pulled.cv.wait_for(lock, std::chrono::seconds(20), [&] { return pulled.called; }));
    }
    // The callback writes into a local variable, so it has to be removed before that variable goes
    // out of scope. The lock is released first, so a callback waiting for it can finish.
    RemoveMixerStream(proc, &pulled);
    ds->Release();
    EXPECT_FALSE(SoundOutputOpen());
}

} // namespace
