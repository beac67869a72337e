// The simple sound player (sndPlaySound): a PCM WAVE file read through the RIFF calls and
// mixed on its own, checked sample by sample over the pull backend.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/dsound.h"
#include "tests/case_names.h"
#include "tests/platform/sys_test_util.h"

namespace {

// Lowest byte first, as the 16-bit fields of the "fmt " chunk need it.
std::string Le16(uint16_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
}
std::string Le32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}
// Adds a zero byte after an odd body without counting it in the size, as RIFF requires.
std::string Chunk(const std::string &id, const std::string &body) {
    return id + Le32(static_cast<uint32_t>(body.size())) + body +
           (body.size() % 2 ? std::string(1, '\0') : "");
}
// 8-bit mono at 8000 Hz, the pull backend's rate: every byte is one output frame.
std::string Fmt8000(uint16_t tag = WAVE_FORMAT_PCM) {
    // One channel of 8 bits makes a block alignment of 1, so bytes per second equals the rate.
    // Another tag changes the first field alone.
    return Chunk("fmt ", Le16(tag) + Le16(1) + Le32(8000) + Le32(8000) + Le16(1) + Le16(8));
}
// The size takes in the four bytes of "WAVE" but not the eight of the RIFF header.
std::string Riff(const std::string &body) {
    return "RIFF" + Le32(static_cast<uint32_t>(4 + body.size())) + "WAVE" + body;
}

// Holds a DirectSound object only to keep an output open, since sndPlaySoundA refuses to play
// without one. The fixture makes no buffers, so the live count is the player's own.
class SimplePlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        SoundTestSelectBackend(SoundTestBackend::Pull, 8000);
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    }
    void TearDown() override {
        // Ends a sound that a test left playing; its voice would otherwise still count as live
        // below.
        sndPlaySoundA(nullptr, 0);
        ds->Release();
        SoundTestSelectBackend(SoundTestBackend::Sdl);
        EXPECT_EQ(SoundTestLiveBuffers(), 0);
    }
    // Numbers the files s1.wav, s2.wav and so on, so that a second call in a test does not
    // overwrite the first file.
    std::string Put(const std::string &bytes) {
        std::string path = dir / ("s" + std::to_string(++n) + ".wav");
        EXPECT_TRUE(systest::WriteRaw(path, bytes));
        return path;
    }
    IDirectSound *ds = nullptr;
    systest::TempDir dir;
    int n = 0;
};

TEST_F(SimplePlayer, PlaysTheDataChunkOnceAndLetsItsVoiceGo) {
    const std::string data = "\xC0\x40\xFF\x80\x00";
    // The LIST chunk ahead of the format makes the player search for its chunks instead of reading
    // them at fixed offsets.
    ASSERT_TRUE(sndPlaySoundA(Put(Riff(Chunk("LIST", "INFOab") + Fmt8000() + Chunk("data", data))).c_str(),
                              SND_ASYNC));
    EXPECT_EQ(SoundTestLiveBuffers(), 1);
    std::vector<int16_t> out = SoundTestRenderFrames(8);
    for (size_t i = 0; i < 8; ++i) {
        // 8-bit samples are unsigned with silence at 128: 0xC0 is 192 and gives 64 * 256 = 16384,
        // while 0x40 gives -16384. After the data the output is 0.
        int expect = i < data.size() ? (static_cast<uint8_t>(data[i]) - 128) * 256 : 0;
        EXPECT_EQ(out[2 * i], expect) << i;
        EXPECT_EQ(out[2 * i + 1], expect) << i;
    }
    EXPECT_EQ(SoundTestLiveBuffers(), 0) << "a played sound is dropped";
}

TEST_F(SimplePlayer, ANullPathStopsWhatPlays) {
    // 800 bytes last 100 ms and no frame is rendered before the stop, so the sound cannot have
    // ended by itself.
    ASSERT_TRUE(
        sndPlaySoundA(Put(Riff(Fmt8000() + Chunk("data", std::string(800, '\xC0')))).c_str(), SND_ASYNC));
    EXPECT_TRUE(sndPlaySoundA(nullptr, 0));
    EXPECT_EQ(SoundTestLiveBuffers(), 0);
    std::vector<int16_t> out = SoundTestRenderFrames(4);
    // Four stereo frames are eight samples.
    EXPECT_EQ(out, std::vector<int16_t>(8, 0));
}

struct RefusedCase {
    const char *name;
    std::string bytes;
};
class RefusedByThePlayer : public SimplePlayer, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedByThePlayer, PlaysNothing) {
    // Put receives the bytes as they are, so a case can hold sizes that do not match its contents.
    EXPECT_FALSE(sndPlaySoundA(Put(GetParam().bytes).c_str(), SND_ASYNC));
    EXPECT_EQ(SoundTestLiveBuffers(), 0);
    EXPECT_EQ(SoundTestRenderFrames(16), std::vector<int16_t>(32, 0));
}

// "data past the RIFF chunk" counts "WAVE", the 24-byte format chunk, the data header and 4 data
// bytes, while the data chunk claims 12. In the next case the RIFF size fits the file, but the
// data claims 64 bytes and 6 are there.
INSTANTIATE_TEST_SUITE_P(
    Sound, RefusedByThePlayer,
    ::testing::Values(RefusedCase{"not RIFF", "RIFX" + Le32(4) + "WAVE"},
                      RefusedCase{"not PCM", Riff(Fmt8000(3) + Chunk("data", "abcd"))},
                      // The file holds the twelve bytes, the RIFF chunk only four of them.
                      RefusedCase{"data past the RIFF chunk", "RIFF" + Le32(4 + 24 + 8 + 4) + "WAVE" +
                                                                  Fmt8000() + "data" + Le32(12) +
                                                                  std::string(12, '\xC0')},
                      RefusedCase{"data past the end of the file",
                                  Riff(Fmt8000() + "data" + Le32(64) + std::string(6, '\xC0'))},
                      RefusedCase{"no data chunk", Riff(Fmt8000())}),
    [](const auto &info) { return CaseName(info.param.name); });

// Uses no fixture, so no DirectSound object exists and no output is open. The first file is well
// formed and is refused for that reason alone.
TEST(SimplePlayerWithoutOutput, RefusesAndKeepsNothing) {
    systest::TempDir dir;
    std::string path = dir / "a.wav";
    ASSERT_TRUE(systest::WriteRaw(path, Riff(Fmt8000() + Chunk("data", "\xC0\xC0"))));
    EXPECT_FALSE(sndPlaySoundA(path.c_str(), SND_ASYNC));
    EXPECT_FALSE(sndPlaySoundA((dir / "missing.wav").c_str(), SND_ASYNC));
    EXPECT_EQ(SoundTestLiveBuffers(), 0);
}

} // namespace
