// The buffered RIFF functions: chunk search, bounds, created chunks fixed on ascent, and
// direct writes into the I/O buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/sound/riff.h"
#include "tests/case_names.h"
#include "tests/platform/sys_test_util.h"

namespace {

// Lowest byte first, the order of RIFF sizes: 20001 is 0x4E21 and becomes 21 4E 00 00.
std::string Le32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}
// The size field counts the body without its pad byte. "abc" gets size 3 but takes 8 + 3 + 1 = 12
// bytes, which keeps the next chunk on an even offset.
std::string Chunk(const std::string &id, const std::string &body) {
    return id + Le32(static_cast<uint32_t>(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

TEST(Riff, FindsChunksInAnyOrderAndStopsAtTheParentsEnd) {
    systest::TempDir dir;
    // In the file "junk" starts at 12, "fmt " at 24 and "data" at 48. The RIFF chunk ends at 8 +
    // 50 = 58, where "tail" begins.
    std::string body = "WAVE" + Chunk("junk", "abc") + Chunk("fmt ", "0123456789abcdef") + Chunk("data", "xy");
    std::string file = "RIFF" + Le32(static_cast<uint32_t>(body.size())) + body + Chunk("tail", "zz");
    ASSERT_TRUE(systest::WriteRaw(dir / "a.wav", file));
    HMMIO h = mmioOpenA((dir / "a.wav").c_str(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    ASSERT_NE(h, nullptr);
    MMCKINFO riff{};
    // Without a parent or search flag this takes the chunk at the current position. For a RIFF
    // chunk the form type is read as well, which leaves the position at 12, on the first inner
    // chunk.
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, 0), 0u);
    EXPECT_EQ(riff.ckid, FOURCC_RIFF);
    EXPECT_EQ(riff.fccType, mmioFOURCC('W', 'A', 'V', 'E'));
    EXPECT_EQ(riff.dwDataOffset, 8u);
    MMCKINFO ck{};
    ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
    // The search runs forward from the current position, stepping over "junk" and "fmt ". Finding
    // an earlier chunk afterwards needs a seek back.
    ASSERT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), 0u);
    EXPECT_EQ(ck.cksize, 2u);
    char two[3] = {};
    EXPECT_EQ(mmioRead(h, two, 2), 2);
    EXPECT_STREQ(two, "xy");
    // Back to the body: "fmt " lies behind the odd, padded chunk.
    ASSERT_EQ(mmioSeek(h, static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET), 12);
    ck.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ASSERT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), 0u);
    EXPECT_EQ(ck.cksize, 16u);
    // Ascending moves to the end of "fmt ", so the next search passes "data" and reaches the end
    // of the RIFF chunk.
    ASSERT_EQ(mmioAscend(h, &ck, 0), 0u);
    // "tail" is outside the RIFF chunk.
    ck.ckid = mmioFOURCC('t', 'a', 'i', 'l');
    EXPECT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    EXPECT_EQ(mmioClose(h, 0), 0u);
}

TEST(Riff, ChunkSizesPastTheFileEndAreNotFollowed) {
    systest::TempDir dir;
    // The "junk" body starts at 20, and 20 + 0x7FFFFFF0 = 0x80000004 no longer fits a signed
    // 32-bit offset. The "data" id lies two bytes into that body and must not be found by a
    // position that wrapped.
    std::string file = "RIFF" + Le32(0xFFFFFFF0u) + "WAVE" + "junk" + Le32(0x7FFFFFF0u) + "ab" + "data" + Le32(2);
    ASSERT_TRUE(systest::WriteRaw(dir / "b.wav", file));
    HMMIO h = mmioOpenA((dir / "b.wav").c_str(), nullptr, MMIO_READ);
    ASSERT_NE(h, nullptr);
    MMCKINFO riff{};
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, 0), 0u);
    MMCKINFO ck{};
    ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
    EXPECT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    mmioClose(h, 0);
}

// A chunk whose size runs past its parent is refused even where the file holds the bytes:
// a WAVE "data" chunk claiming the chunk behind the RIFF chunk must not be played.
struct ParentCase {
    const char *name;
    std::string riffBody; // behind "WAVE"
    std::string after;    // bytes behind the RIFF chunk
    bool inList;          // look for the chunk inside the first LIST chunk of the body
    UINT flags;           // MMIO_FINDCHUNK, or 0 for the chunk at the position
    MMRESULT expect;
};
class ChunkInParent : public ::testing::TestWithParam<ParentCase> {};

TEST_P(ChunkInParent, EndsInsideItOrIsRefused) {
    const ParentCase &c = GetParam();
    systest::TempDir dir;
    // The RIFF size counts the four bytes of "WAVE" and the body; the bytes in c.after are in the
    // file but outside the chunk.
    std::string file =
        "RIFF" + Le32(static_cast<uint32_t>(4 + c.riffBody.size())) + "WAVE" + c.riffBody + c.after;
    ASSERT_TRUE(systest::WriteRaw(dir / "p.wav", file));
    HMMIO h = mmioOpenA((dir / "p.wav").c_str(), nullptr, MMIO_READ);
    ASSERT_NE(h, nullptr);
    MMCKINFO riff{};
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, 0), 0u);
    MMCKINFO parent = riff;
    MMRESULT r = 0;
    if (c.inList) {
        // A LIST is searched for by its list type in fccType, not by ckid. The list found becomes
        // the parent, so its end is the limit for the inner chunk, not that of the RIFF chunk.
        parent = MMCKINFO{};
        parent.fccType = mmioFOURCC('I', 'N', 'F', 'O');
        r = mmioDescend(h, &parent, &riff, MMIO_FINDLIST);
    }
    MMCKINFO ck{};
    // If the LIST itself was refused, its error stands as the result and no inner search is made.
    if (r == 0) {
        ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
        r = mmioDescend(h, &ck, &parent, c.flags);
    }
    EXPECT_EQ(r, c.expect);
    if (c.expect == 0) {
        // The invariant behind the cases: an accepted chunk's body ends no later than its
        // parent's.
        EXPECT_LE(ck.dwDataOffset + ck.cksize, parent.dwDataOffset + parent.cksize);
    }
    mmioClose(h, 0);
}

const std::string kTail = Chunk("tail", std::string(40, 't'));
// A size of 5 with four bytes left is too long by one. An odd size of 3 that ends exactly at the
// parent's end is accepted, since the pad byte is not part of the chunk. In the LIST case "data"
// claims 6 bytes where its list holds 2, although the RIFF chunk goes on behind it.
INSTANTIATE_TEST_SUITE_P(
    Sound, ChunkInParent,
    ::testing::Values(
        ParentCase{"data ending at the RIFF end", Chunk("data", "abcd"), kTail, false, MMIO_FINDCHUNK, 0},
        ParentCase{"data past the RIFF end", "data" + Le32(20) + "abcd", kTail, false, MMIO_FINDCHUNK,
                   MMIOERR_CHUNKNOTFOUND},
        ParentCase{"data past the RIFF end at the position", "data" + Le32(5) + "abcd", kTail, false, 0,
                   MMIOERR_CHUNKNOTFOUND},
        ParentCase{"odd data whose pad byte is outside", "data" + Le32(3) + "abc", kTail, false,
                   MMIO_FINDCHUNK, 0},
        ParentCase{"data past its LIST inside the RIFF",
                   "LIST" + Le32(4 + 8 + 2) + "INFO" + "data" + Le32(6) + "ab" + Chunk("more", "cdefgh"),
                   kTail, true, MMIO_FINDCHUNK, MMIOERR_CHUNKNOTFOUND},
        ParentCase{"LIST past the RIFF end", "LIST" + Le32(40) + "INFO" + Chunk("data", "ab"), kTail, true,
                   MMIO_FINDCHUNK, MMIOERR_CHUNKNOTFOUND}),
    [](const auto &info) { return CaseName(info.param.name); });

TEST(Riff, CreatedChunksGetTheirSizesAndPadOnAscent) {
    systest::TempDir dir;
    HMMIO h = mmioOpenA((dir / "c.bin").c_str(), nullptr, MMIO_READWRITE | MMIO_CREATE | MMIO_ALLOCBUF);
    ASSERT_NE(h, nullptr);
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('T', 'E', 'S', 'T');
    ASSERT_EQ(mmioCreateChunk(h, &riff, MMIO_CREATERIFF), 0u);
    MMCKINFO ck{};
    ck.ckid = mmioFOURCC('o', 'd', 'd', ' ');
    ASSERT_EQ(mmioCreateChunk(h, &ck, 0), 0u);
    // Written straight into the I/O buffer, across several refills of a small buffer.
    MMIOINFO io;
    // Takes a copy of the buffer pointers for direct access. Until mmioSetInfo hands them back,
    // the handle does not know how far the loop has written.
    ASSERT_EQ(mmioGetInfo(h, &io, 0), 0u);
    for (int i = 0; i < 20001; ++i) {
        if (io.pchNext == io.pchEndWrite) {
            // MMIO_DIRTY tells mmioAdvance that the buffer holds data to write out; without it the
            // bytes would be lost when the buffer is reused.
            io.dwFlags |= MMIO_DIRTY;
            ASSERT_EQ(mmioAdvance(h, &io, MMIO_WRITE), 0u);
        }
        *io.pchNext++ = static_cast<char>(i % 251);
    }
    // The last, partly filled buffer needs the same mark before it is handed back.
    io.dwFlags |= MMIO_DIRTY;
    ASSERT_EQ(mmioSetInfo(h, &io, 0), 0u);
    // The inner chunk is closed first, because its pad byte has to count in the size of the RIFF
    // chunk around it.
    ASSERT_EQ(mmioAscend(h, &ck, 0), 0u);
    EXPECT_EQ(ck.cksize, 20001u);
    ASSERT_EQ(mmioAscend(h, &riff, 0), 0u);
    // Form type, inner header and the 20001 bytes with their pad.
    EXPECT_EQ(riff.cksize, 4u + 8u + 20002u);
    ASSERT_EQ(mmioClose(h, 0), 0u);
    std::string bytes = systest::ReadRaw(dir / "c.bin");
    ASSERT_EQ(bytes.size(), 12u + 8u + 20002u);
    EXPECT_EQ(bytes.substr(4, 4), Le32(4 + 8 + 20002));
    // The RIFF header with its form type takes 12 bytes, so the inner size field is at 16 and the
    // data starts at 20.
    EXPECT_EQ(bytes.substr(16, 4), Le32(20001));
    EXPECT_EQ(static_cast<unsigned char>(bytes[20 + 20000]), 20000 % 251);
    EXPECT_EQ(bytes.back(), '\0');
}

TEST(Riff, ReadingThroughTheBufferRefillsAndStopsAtTheEnd) {
    systest::TempDir dir;
    std::string data(30000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(systest::WriteRaw(dir / "d.bin", data));
    HMMIO h = mmioOpenA((dir / "d.bin").c_str(), nullptr, MMIO_READ);
    ASSERT_NE(h, nullptr);
    MMIOINFO io;
    ASSERT_EQ(mmioGetInfo(h, &io, 0), 0u);
    std::string got;
    for (;;) {
        if (io.pchNext == io.pchEndRead) {
            ASSERT_EQ(mmioAdvance(h, &io, MMIO_READ), 0u);
            // mmioAdvance also returns 0 at the end of the file. The end shows as a read range
            // that is still empty after the refill.
            if (io.pchNext == io.pchEndRead)
                break;
        }
        got += *io.pchNext++;
    }
    // Hands the read pointer back first, so that the seek below reports the 30000 bytes consumed
    // through the buffer.
    ASSERT_EQ(mmioSetInfo(h, &io, 0), 0u);
    EXPECT_EQ(got, data);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 30000);
    mmioClose(h, 0);
}

TEST(Riff, MissingFileIsReported) {
    MMIOINFO info{};
    // The result is only null; the reason comes back in wErrorRet.
    EXPECT_EQ(mmioOpenA("/nonexistent/x.wav", &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, static_cast<UINT>(MMIOERR_FILENOTFOUND));
}

} // namespace
