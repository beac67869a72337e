// The WAVE reader's chunk search and refusals, and the writer's exact bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/wave_file.h"
#include "tests/case_names.h"
#include "tests/media/wave_builder.h"
#include "tests/platform/sys_test_util.h"

using namespace wavetest;

namespace {

// Checks a WAVE reader and writer against files whose bytes are known exactly. Reader tests save a
// hand-built file in the fixture's temporary folder, open it, and look at the parsed format and
// the data handed back. A parameterized suite feeds in malformed files that opening must refuse.
// Writer tests go the other way, comparing what lands on disk with expected bytes or header
// fields, and one reads its recording back. Readers and writers are created, opened, used and then
// freed, even when opening fails.
class WaveFiles : public ::testing::Test {
  protected:
    // The counter is raised before use, giving f1.wav, f2.wav and so on, so a second file in one
    // test does not overwrite the first.
    std::string Put(const std::string &bytes) {
        std::string path = dir / ("f" + std::to_string(++n) + ".wav");
        EXPECT_TRUE(Write(path, bytes));
        return path;
    }
    systest::TempDir dir;
    int n = 0;
};

TEST_F(WaveFiles, ReaderFindsFormatAndDataAmongOtherChunks) {
    // The LIST body has 7 bytes and the odd one 3, so both are padded; a reader that ignored the
    // pad byte would miss the next chunk header.
    std::string data = "\x01\x02\x03\x04\x05";
    // A LIST chunk before "fmt ", an 18-byte PCM "fmt ", an odd chunk between it and "data".
    std::string path = Put(Riff(Chunk("LIST", "INFOxyz") + Chunk("fmt ", Fmt(1, 1, 11025, 8) + Le16(0)) +
                                Chunk("odd!", "abc") + Chunk("data", data)));
    WaveReader *r = CreateWaveReader();
    ASSERT_EQ(OpenWaveReader(r, path.c_str()), 0);
    ASSERT_NE(r->format, nullptr);
    EXPECT_EQ(r->format->wFormatTag, 1);
    EXPECT_EQ(r->format->nSamplesPerSec, 11025u);
    EXPECT_EQ(r->format->cbSize, 0);
    EXPECT_EQ(r->data.cksize, 5u);
    uint8_t buf[16] = {};
    UINT got = 0;
    ASSERT_EQ(ReadWaveReader(r, 16, buf, &got), 0);
    EXPECT_EQ(got, 5u) << "only what the data chunk holds";
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), 5), data);
    // Reading at the end of the data is a success with a count of zero, not an error.
    ASSERT_EQ(ReadWaveReader(r, 16, buf, &got), 0);
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(RewindWaveReader(r), 0);
    ASSERT_EQ(ReadWaveReader(r, 2, buf, &got), 0);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(buf[1], 2);
    FreeWaveReader(r);
}

TEST_F(WaveFiles, ReaderKeepsTheExtraBytesOfOtherFormats) {
    // The explicit length of 4 is needed because the extra bytes begin with a zero, which would
    // otherwise end the string at once.
    std::string path = Put(Riff(Chunk("fmt ", Fmt(2, 1, 8000, 4) + Le16(4) + std::string("\x00\x02\x07\x00", 4)) +
                                Chunk("data", std::string(8, '\x11'))));
    WaveReader *r = CreateWaveReader();
    ASSERT_EQ(OpenWaveReader(r, path.c_str()), 0);
    EXPECT_EQ(r->format->wFormatTag, 2);
    EXPECT_EQ(r->format->cbSize, 4);
    // The extra bytes lie directly behind the structure, so format + 1 points at the first of them
    // and index 1 is the 0x02 written above.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(r->format + 1)[1], 2);
    FreeWaveReader(r);
}

// A 16-byte "fmt " chunk of another format has no extra-size field: the reader does not
// take one from the next chunk's header.
TEST_F(WaveFiles, ASixteenByteFormatChunkOfAnotherFormatHasNoExtraBytes) {
    // The two bytes after this format body are the "da" of the data header; taken as a
    // little-endian size they would give 0x6164, or 24932 extra bytes.
    std::string path = Put(Riff(Chunk("fmt ", Fmt(3, 1, 8000, 32)) + Chunk("data", std::string(8, '\x22'))));
    WaveReader *r = CreateWaveReader();
    ASSERT_EQ(OpenWaveReader(r, path.c_str()), 0);
    EXPECT_EQ(r->format->wFormatTag, 3);
    EXPECT_EQ(r->format->cbSize, 0);
    EXPECT_EQ(r->data.cksize, 8u);
    uint8_t buf[8] = {};
    UINT got = 0;
    ASSERT_EQ(ReadWaveReader(r, 8, buf, &got), 0);
    EXPECT_EQ(got, 8u);
    EXPECT_EQ(buf[7], 0x22);
    FreeWaveReader(r);
}

// The bytes are a std::string so that a case can hold embedded zeros; the name passes through
// CaseName to label the test.
struct BadCase {
    const char *name;
    std::string bytes;
};
class BadWave : public WaveFiles, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadWave, IsRefused) {
    std::string path = Put(GetParam().bytes);
    WaveReader *r = CreateWaveReader();
    // A non-fatal check, so the reader is still freed if a bad file is accepted.
    EXPECT_NE(OpenWaveReader(r, path.c_str()), 0);
    FreeWaveReader(r);
}

// Takes 24 bytes in the file, an 8-byte header and 16 of body, which is the 24 in the
// hand-computed RIFF size below.
const std::string kGoodFmt = Chunk("fmt ", Fmt(1, 1, 8000, 8));
// Each case breaks one thing about the layout. In the case of data past the RIFF chunk, the RIFF
// size is 38 and so covers only two of the six data bytes, although all six are in the file: the
// enclosing chunk sets the limit, not the file's end.
INSTANTIATE_TEST_SUITE_P(
    Sound, BadWave,
    ::testing::Values(BadCase{"empty file", ""}, BadCase{"not RIFF", "RIFX" + Le32(4) + "WAVE"},
                      BadCase{"RIFF of another form", "RIFF" + Le32(4) + "AVI "},
                      BadCase{"short format chunk", Riff(Chunk("fmt ", Fmt(1, 1, 8000, 8).substr(0, 14)) +
                                                         Chunk("data", "ab"))},
                      BadCase{"no format chunk", Riff(Chunk("data", "ab"))},
                      BadCase{"no data chunk", Riff(kGoodFmt)},
                      BadCase{"data past the end", Riff(kGoodFmt + "data" + Le32(100) + "abc")},
                      BadCase{"format chunk past the end", Riff("fmt " + Le32(16) + "\x01\x00")},
                      BadCase{"extra bytes cut short",
                              Riff(Chunk("fmt ", Fmt(2, 1, 8000, 4) + Le16(40) + "xx") + Chunk("data", "ab"))},
                      // The file holds the four extra bytes, the format chunk only two of them.
                      BadCase{"extra bytes past the format chunk",
                              Riff(Chunk("fmt ", Fmt(2, 1, 8000, 4) + Le16(4) + "xy") + Chunk("data", "abcd"))},
                      BadCase{"data past the RIFF chunk",
                              "RIFF" + Le32(4 + 24 + 8 + 2) + "WAVE" + kGoodFmt + "data" + Le32(6) + "abcdef"},
                      BadCase{"truncated header", std::string("RIFF\x10\x00", 6)}),
    [](const auto &info) { return CaseName(info.param.name); });

TEST_F(WaveFiles, WriterBytesForATinyOddRecording) {
    std::string path = dir / "rec.wav";
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    WaveWriter *w = CreateWaveWriter();
    ASSERT_EQ(OpenWaveWriter(w, path.c_str(), &f), 0);
    const uint8_t bytes[3] = {0x80, 0xFF, 0x00};
    UINT written = 0;
    ASSERT_EQ(WriteWaveWriter(w, 3, bytes, &written), 0);
    EXPECT_EQ(written, 3u);
    ASSERT_EQ(CloseWaveWriter(w, 3), 0);
    FreeWaveWriter(w);
    // The RIFF size is 52: the form tag, the format chunk, the fact chunk, the data header, then
    // three samples and a pad byte. The data size stays 3, since the pad counts only towards the
    // RIFF size.
    std::string expect = "RIFF" + Le32(4 + 24 + 12 + 8 + 4) + "WAVE" + "fmt " + Le32(16) + Fmt(1, 1, 8000, 8) +
                         "fact" + Le32(4) + Le32(3) + "data" + Le32(3) + std::string("\x80\xff\x00\x00", 4);
    EXPECT_EQ(Read(path), expect);
}

TEST_F(WaveFiles, WhileWritingTheSizesAreOpenAndClosingFillsThemIn) {
    std::string path = dir / "long.wav";
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    WaveWriter *w = CreateWaveWriter();
    ASSERT_EQ(OpenWaveWriter(w, path.c_str(), &f), 0);
    std::vector<uint8_t> block(20000);
    // Since 13 is odd, the pattern runs through all 256 byte values before repeating, so shifted
    // or lost bytes show up in the comparison.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 13);
    UINT written = 0;
    ASSERT_EQ(WriteWaveWriter(w, static_cast<UINT>(block.size()), block.data(), &written), 0);
    std::string partial = Read(path);
    // The headers take 12 + 24 + 12 + 8 = 56 bytes. This must be fatal, as substr throws when its
    // start lies past the end.
    ASSERT_GE(partial.size(), 56u) << "a full I/O buffer has gone to disk";
    // Offset 4 is the RIFF size, 44 the frame count in the fact chunk and 52 the data size.
    EXPECT_EQ(partial.substr(4, 4), Le32(0));
    EXPECT_EQ(partial.substr(44, 4), Le32(0xFFFFFFFFu));
    EXPECT_EQ(partial.substr(52, 4), Le32(0));
    FreeWaveWriter(w); // closes with the frames written so far
    std::string whole = Read(path);
    ASSERT_EQ(whole.size(), 56u + 20000u);
    // The RIFF size leaves out its own 8-byte header, hence 48 rather than 56. At 4 bytes a frame,
    // 20000 bytes make 5000 frames.
    EXPECT_EQ(whole.substr(4, 4), Le32(48 + 20000));
    EXPECT_EQ(whole.substr(44, 4), Le32(5000));
    EXPECT_EQ(whole.substr(52, 4), Le32(20000));
    EXPECT_EQ(std::memcmp(whole.data() + 56, block.data(), block.size()), 0);

    WaveReader *r = CreateWaveReader();
    ASSERT_EQ(OpenWaveReader(r, path.c_str()), 0);
    EXPECT_EQ(r->format->nChannels, 2);
    std::vector<uint8_t> back(20000);
    UINT got = 0;
    ASSERT_EQ(ReadWaveReader(r, 20000, back.data(), &got), 0);
    EXPECT_EQ(got, 20000u);
    EXPECT_EQ(back, block);
    FreeWaveReader(r);
}

TEST_F(WaveFiles, AWriterWithoutAFileRefusesWritesAndClosesQuietly) {
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    WaveWriter *w = CreateWaveWriter();
    EXPECT_NE(OpenWaveWriter(w, (dir / "no/such/folder/x.wav").c_str(), &f), 0);
    uint8_t b = 1;
    // Starts at a nonzero value so that the zero checked below can only come from the refused
    // write.
    UINT written = 7;
    EXPECT_NE(WriteWaveWriter(w, 1, &b, &written), 0);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(CloseWaveWriter(w, 0), 0);
    FreeWaveWriter(w);
}

} // namespace
