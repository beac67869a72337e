// Effect mask files: the packed form (text line, scrambled blocks of 1024 bytes), the round
// trip, and the files that cannot be opened.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/effects.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary folder, as gtest builds a new fixture object for each test, so
// a name such as m.eft can be used again without meeting another test's file. Tests write inputs
// with Write, run the pack or unpack call on At paths and look at the result with Read.
class EffectMaskFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = "/tmp/effmask_XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the writable buffer of the
        // string, and folder_ can take the name only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string At(const std::string &name) const { return folder_ + "/" + name; }
    void Write(const std::string &name, const std::vector<uint8_t> &bytes) const {
        FILE *f = std::fopen(At(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // An empty vector may have a null data pointer, so the write is skipped; opening with "wb"
        // has already made the empty file.
        if (!bytes.empty()) {
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        }
        std::fclose(f);
    }
    // A missing file and an empty one both come back as an empty vector. A test that must tell
    // them apart has to ask the file system too.
    std::vector<uint8_t> Read(const std::string &name) const {
        std::vector<uint8_t> bytes;
        FILE *f = std::fopen(At(name).c_str(), "rb");
        if (!f)
            return bytes;
        // An int, so that a byte of 0xFF (255) is not taken for EOF, which is negative.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(uint8_t(c));
        std::fclose(f);
        return bytes;
    }
    std::string folder_;
};

TEST_F(EffectMaskFileTest, PackedFileIsTheLineAndTheScrambledPicture) {
    // 1500 bytes of one value: one block of 1024 and one of 476, the table starting again.
    Write("pic.jpg", std::vector<uint8_t>(1500, 0x42));
    ASSERT_EQ(PackEffectMaskFile(At("pic.jpg").c_str(), At("m.eft").c_str()), 1);
    const std::vector<uint8_t> packed = Read("m.eft");
    // 26 bytes of line plus 1500 of picture.
    ASSERT_EQ(packed.size(), 1526u);
    EXPECT_EQ(std::string(packed.begin(), packed.begin() + 26), "KELMORA Effect Mask V1.0\r\n");
    for (size_t i = 0; i < 1500; ++i)
        ASSERT_EQ(packed[26 + i], packed[26 + i % 16]) << i;
    // Sixteen different table entries make sixteen different bytes of one value.
    EXPECT_NE(packed[26], packed[27]);
    EXPECT_NE(packed[26], 0x42);
}

TEST_F(EffectMaskFileTest, UnpackGivesBackThePicture) {
    // 3000 bytes make two full blocks and one of 952. As 131 is odd, the pattern runs through all
    // 256 byte values before it repeats.
    std::vector<uint8_t> picture(3000);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint8_t(i * 131 + 7);
    Write("pic.jpg", picture);
    ASSERT_EQ(PackEffectMaskFile(At("pic.jpg").c_str(), At("m.eft").c_str()), 1);
    ASSERT_EQ(UnpackEffectMaskFile(At("m.eft").c_str(), At("out.jpg").c_str()), 1);
    EXPECT_EQ(Read("out.jpg"), picture);
}

// The line is skipped, not compared.
TEST_F(EffectMaskFileTest, TheLineIsNotChecked) {
    Write("pic.jpg", std::vector<uint8_t>{0x10});
    ASSERT_EQ(PackEffectMaskFile(At("pic.jpg").c_str(), At("m.eft").c_str()), 1);
    std::vector<uint8_t> other = Read("m.eft");
    for (int i = 0; i < 26; ++i)
        other[i] = 'x';
    Write("odd.eft", other);
    ASSERT_EQ(UnpackEffectMaskFile(At("odd.eft").c_str(), At("out.jpg").c_str()), 1);
    EXPECT_EQ(Read("out.jpg"), std::vector<uint8_t>{0x10});
}

// One file holds exactly the 26 bytes of the line, the other ends inside it. Both calls report
// success and leave an empty output file.
TEST_F(EffectMaskFileTest, ShortFilesUnpackToNothing) {
    Write("line.eft", std::vector<uint8_t>(26, 'K'));
    Write("short.eft", std::vector<uint8_t>(10, 'K'));
    ASSERT_EQ(UnpackEffectMaskFile(At("line.eft").c_str(), At("a.jpg").c_str()), 1);
    ASSERT_EQ(UnpackEffectMaskFile(At("short.eft").c_str(), At("b.jpg").c_str()), 1);
    EXPECT_TRUE(fs::exists(At("a.jpg")) && fs::file_size(At("a.jpg")) == 0);
    EXPECT_TRUE(fs::exists(At("b.jpg")) && fs::file_size(At("b.jpg")) == 0);
}

TEST_F(EffectMaskFileTest, FilesThatCannotBeOpened) {
    Write("pic.jpg", std::vector<uint8_t>(4, 1));
    EXPECT_EQ(UnpackEffectMaskFile(At("none.eft").c_str(), At("out.jpg").c_str()), 0);
    EXPECT_FALSE(fs::exists(At("out.jpg")));
    EXPECT_EQ(PackEffectMaskFile(At("none.jpg").c_str(), At("m.eft").c_str()), 0);
    // Must come before the successful pack below, which creates m.eft.
    EXPECT_FALSE(fs::exists(At("m.eft")));
    EXPECT_EQ(PackEffectMaskFile(At("pic.jpg").c_str(), At("no/such/m.eft").c_str()), 0);
    // Makes a valid packed file, so that the 0 on the next line can come only from the output
    // path.
    ASSERT_EQ(PackEffectMaskFile(At("pic.jpg").c_str(), At("m.eft").c_str()), 1);
    EXPECT_EQ(UnpackEffectMaskFile(At("m.eft").c_str(), At("no/such/out.jpg").c_str()), 0);
}

} // namespace
