// The play-resolution file SYS\System.PSI: created with defaults, round trip, and files that
// are refused without touching the caller's record or the file.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/settings/config.h"
#include "tests/case_names.h"
#include "tests/core/config_test_util.h"

namespace {

class PlayResolutionFile : public ProgramFolderTest {};

TEST_F(PlayResolutionFile, MissingFileIsCreatedWithTheDefaultsAndReadBack) {
    DocFileHeader header;
    // Filled with 0xAB so that a field the reader forgot to set would show up, such as the first
    // product character, which must be 0.
    std::memset(&header, 0xAB, sizeof header);
    ASSERT_EQ(ReadPlayResolutionInfo(&header), 1);
    EXPECT_EQ(header.playScreenWidth, 640);
    EXPECT_EQ(header.playWindowX, -1);
    EXPECT_EQ(header.playWindowY, -1);
    EXPECT_EQ(header.width, 640);
    EXPECT_EQ(header.height, 480);
    EXPECT_EQ(header.playBackgroundWindow, 1);
    EXPECT_EQ(header.product[0], 0);
    EXPECT_EQ(header.versionMajor, 0);
    const std::vector<uint8_t> file = ReadBytes(Sys("System.PSI"));
    // 572 bytes are the 256 of the text field and 316 of the record.
    ASSERT_EQ(file.size(), 572u);
    EXPECT_STREQ(reinterpret_cast<const char *>(file.data()),
                 "KELMORA Orvane Tavirex Play Resolution Info File");
    // The record is stored just as it lies in memory, so a change to the layout of DocFileHeader
    // also changes the file.
    EXPECT_EQ(std::memcmp(file.data() + 256, &header, sizeof header), 0);
}

TEST_F(PlayResolutionFile, WrittenHeaderReadsBackByteIdentical) {
    DocFileHeader written;
    // The step of 13 is odd, so values repeat only after 256 bytes and a shifted or swapped field
    // is noticed. Byte 20, for example, gets 261 - 256 = 5.
    for (size_t i = 0; i < sizeof written; i++)
        reinterpret_cast<uint8_t *>(&written)[i] = static_cast<uint8_t>(i * 13 + 1);
    // The pattern would give a size outside the accepted range and the file would be refused, so
    // width and height get ordinary values.
    written.width = 800;
    written.height = 600;
    ASSERT_EQ(WritePlayResolutionInfo(&written), 1);
    DocFileHeader read;
    std::memset(&read, 0, sizeof read);
    ASSERT_EQ(ReadPlayResolutionInfo(&read), 1);
    EXPECT_EQ(std::memcmp(&read, &written, sizeof read), 0);
}

struct RefusedCase {
    const char *name;
    // Changes a valid file in place. The lambdas below capture nothing, so they convert to this
    // plain pointer.
    void (*damage)(std::vector<uint8_t> &file);
};
// Width lies at bytes 36 and 37 of the record, height at 38 and 39. Setting byte 39 to 0x40 turns
// the default 480 (0x01E0) into 0x40E0, or 16608.
const RefusedCase kRefusedCases[] = {
    {"empty", [](std::vector<uint8_t> &f) { f.clear(); }},
    {"one byte short", [](std::vector<uint8_t> &f) { f.pop_back(); }},
    {"one byte long", [](std::vector<uint8_t> &f) { f.push_back(0); }},
    {"window of no width", [](std::vector<uint8_t> &f) { f[256 + 36] = f[256 + 37] = 0; }},
    {"window wider than any screen", [](std::vector<uint8_t> &f) { f[256 + 36] = f[256 + 37] = 0xFF; }},
    {"window taller than any screen", [](std::vector<uint8_t> &f) { f[256 + 39] = 0x40; }},
};

class RefusedPlayResolutionFile : public PlayResolutionFile,
                                  public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPlayResolutionFile, LeavesTheCallersRecordAndTheFileAlone) {
    DocFileHeader header;
    ASSERT_EQ(ReadPlayResolutionInfo(&header), 1); // makes the default file
    std::vector<uint8_t> file = ReadBytes(Sys("System.PSI"));
    GetParam().damage(file);
    WriteBytes(Sys("System.PSI"), file);
    // The first read filled the record with defaults, so it is marked again; otherwise a refused
    // read that wrote defaults would go unnoticed.
    std::memset(&header, 0xAB, sizeof header);
    EXPECT_EQ(ReadPlayResolutionInfo(&header), 0);
    for (size_t i = 0; i < sizeof header; i++)
        ASSERT_EQ(reinterpret_cast<uint8_t *>(&header)[i], 0xAB) << i;
    // A missing file is created with defaults, but a refused one, even an empty one, must not be
    // replaced by them.
    EXPECT_EQ(ReadBytes(Sys("System.PSI")), file);
}

// gtest accepts only letters, digits and underscores in these names, and the cases have spaces, so
// they go through CaseName.
INSTANTIATE_TEST_SUITE_P(Config, RefusedPlayResolutionFile, ::testing::ValuesIn(kRefusedCases),
                         [](const auto &info) { return CaseName(info.param.name); });

} // namespace
