/*
 * Checks how entries in INI text files are read, written, listed and deleted, in the default file
 * and in files named by the caller. Each test builds a ProfileFixture, which points the shared
 * profilePath setting at its own temporary directory and puts the old value back at the end, so it
 * has to exist before the first profile call. Input goes in through the write functions or as raw
 * bytes, and results are checked through Get, List, direct calls or the raw file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "platform/kernel/profile.h"
#include "platform/settings.h"
#include "tests/platform/sys_test_util.h"

using systest::ReadRaw;
using systest::TempDir;
using systest::WriteRaw;

namespace {

// Points the profile at a fresh file for one test.
struct ProfileFixture {
    TempDir dir;
    std::string saved;
    std::string ini;
    ProfileFixture() {
        // The old path must be read before it is overwritten. The file itself is not created here,
        // so a test that reads before it writes sees a missing file.
        saved = plat::Settings().profilePath;
        ini = dir / "win.ini";
        plat::Settings().profilePath = ini;
    }
    // The destructor body runs before the members are destroyed, so the path is restored while dir
    // is still alive.
    ~ProfileFixture() { plat::Settings().profilePath = saved; }
};

// Also checks that the returned count equals the string length. The unusual default text tells a
// missing key from one with an empty value.
std::string Get(const char *section, const char *key, const char *def = "<def>") {
    char buf[256];
    DWORD n = GetProfileStringA(section, key, def, buf, sizeof(buf));
    EXPECT_EQ(n, std::strlen(buf));
    return buf;
}

// A double-zero-terminated list as a vector.
std::vector<std::string> List(const char *section) {
    char buf[256];
    // With no zeros there by chance, a missing terminator shows up. The count leaves out the final
    // zero, so buf[n] must be that zero; for an empty list n is 0.
    std::memset(buf, '#', sizeof(buf));
    DWORD n = GetProfileStringA(section, nullptr, "", buf, sizeof(buf));
    std::vector<std::string> out;
    for (const char *p = buf; *p; p += std::strlen(p) + 1)
        out.push_back(p);
    EXPECT_EQ(buf[n], 0);
    return out;
}

} // namespace

TEST(Profile, WriteReadAndDeleteWithoutCase) {
    ProfileFixture fx;
    EXPECT_EQ(Get("OrvaneTavirex", "ScreenSaverDir", "C:\\Tavirex"), "C:\\Tavirex");
    ASSERT_TRUE(WriteProfileStringA("OrvaneTavirex", "SaverSetup", "Done"));
    // The section name differs only in case, so the key must join the existing section, whose
    // first spelling stays in the file.
    ASSERT_TRUE(WriteProfileStringA("orvanetavirex", "ScreenSaverDir", "D:\\Saver Files"));
    ASSERT_TRUE(WriteProfileStringA("Other", "Key", "Value"));
    EXPECT_EQ(Get("ORVANETAVIREX", "saversetup"), "Done");
    EXPECT_EQ(Get("OrvaneTavirex", "SCREENSAVERDIR"), "D:\\Saver Files");
    EXPECT_EQ(ReadRaw(fx.ini),
              "[OrvaneTavirex]\nSaverSetup=Done\nScreenSaverDir=D:\\Saver Files\n\n[Other]\nKey=Value\n");

    // Replacing keeps one line; the value's case is kept.
    ASSERT_TRUE(WriteProfileStringA("OrvaneTavirex", "SAVERSETUP", "MixedCase"));
    EXPECT_EQ(Get("OrvaneTavirex", "SaverSetup"), "MixedCase");
    // The replaced key keeps its place in the order but takes the spelling of the latest write.
    EXPECT_EQ(List("OrvaneTavirex"), (std::vector<std::string>{"SAVERSETUP", "ScreenSaverDir"}));

    // value NULL deletes the key, key NULL the section.
    ASSERT_TRUE(WriteProfileStringA("OrvaneTavirex", "saversetup", nullptr));
    EXPECT_EQ(Get("OrvaneTavirex", "SaverSetup"), "<def>");
    EXPECT_EQ(Get("OrvaneTavirex", "ScreenSaverDir"), "D:\\Saver Files");
    ASSERT_TRUE(WriteProfileStringA("OTHER", nullptr, nullptr));
    EXPECT_EQ(Get("Other", "Key"), "<def>");
    EXPECT_EQ(List(nullptr), (std::vector<std::string>{"OrvaneTavirex"}));
    // Deleting what is not there succeeds and changes nothing.
    EXPECT_TRUE(WriteProfileStringA("Nothing", nullptr, nullptr));
    EXPECT_TRUE(WriteProfileStringA("Nothing", "k", nullptr));
    EXPECT_FALSE(WriteProfileStringA(nullptr, "k", "v"));

    // Every write went through a new file and a rename: no leftovers beside the file.
    int entries = 0;
    // Skipping names that start with a dot leaves out the directory's own two entries, so only
    // win.ini is counted.
    DIR *d = opendir(fx.dir.path.c_str());
    while (dirent *e = readdir(d))
        entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(entries, 1);
}

TEST(Profile, ListsSectionsAndKeysDoubleZeroTerminated) {
    ProfileFixture fx;
    WriteRaw(fx.ini, "[One]\na=1\nB=2\n[Two]\nc=3\n[one]\nd=4\n");
    EXPECT_EQ(List(nullptr), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(List("ONE"), (std::vector<std::string>{"a", "B", "d"}));
    EXPECT_EQ(List("Three"), std::vector<std::string>{});
    EXPECT_EQ(Get("one", "d"), "4"); // a repeated section is one section

    char buf[16];
    std::memset(buf, '#', sizeof(buf));
    // Each name counts with its own zero, 3 + 1 + 3 + 1 = 8, and the closing zero is the ninth
    // byte compared below.
    EXPECT_EQ(GetProfileStringA(nullptr, nullptr, "", buf, sizeof(buf)), 8u);
    EXPECT_EQ(std::memcmp(buf, "One\0Two\0\0", 9), 0);
    // Cut short: the last name is cut and followed by two zeros; the result is size - 2.
    std::memset(buf, '#', sizeof(buf));
    EXPECT_EQ(GetProfileStringA(nullptr, nullptr, "", buf, 7), 5u);
    EXPECT_EQ(std::memcmp(buf, "One\0T\0\0", 7), 0);
    // Byte 7 is the first one past the stated size, so the filler there shows that nothing was
    // written beyond it.
    EXPECT_EQ(buf[7], '#');
}

TEST(Profile, ValuesAreCutToFitWithTerminatingZero) {
    ProfileFixture fx;
    ASSERT_TRUE(WriteProfileStringA("S", "K", "HelloWorld"));
    char buf[12];
    std::memset(buf, '#', sizeof(buf));
    // Size 5 leaves room for four characters and the zero, and the count leaves the zero out.
    // Defaults are cut in the same way below.
    EXPECT_EQ(GetProfileStringA("S", "K", "", buf, 5), 4u);
    EXPECT_STREQ(buf, "Hell");
    EXPECT_EQ(buf[5], '#');
    std::memset(buf, '#', sizeof(buf));
    EXPECT_EQ(GetProfileStringA("S", "missing", "DefaultText", buf, 4), 3u);
    EXPECT_STREQ(buf, "Def");
    EXPECT_EQ(GetProfileStringA("S", "missing", nullptr, buf, sizeof(buf)), 0u);
    EXPECT_STREQ(buf, "");
    // Size 1 has room for the terminator alone. With size 0 or a null buffer nothing can be stored
    // and the result is 0.
    EXPECT_EQ(GetProfileStringA("S", "K", "", buf, 1), 0u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(GetProfileStringA("S", "K", "", buf, 0), 0u);
    EXPECT_EQ(GetProfileStringA("S", "K", "", nullptr, 10), 0u);
}

TEST(Profile, ToleratesCrLfBlanksAndCommentsAndKeepsThem) {
    ProfileFixture fx;
    WriteRaw(fx.ini, "; settings\r\n\r\n  [ Saver ]  \r\n Dir = C:\\Tavirex \r\n;old=1\r\nEmpty=\r\n");
    EXPECT_EQ(Get("saver", "dir"), "C:\\Tavirex");
    EXPECT_EQ(Get("saver", "old"), "<def>");
    EXPECT_EQ(Get("saver", "empty"), "");
    ASSERT_TRUE(WriteProfileStringA("Saver", "New", "1"));
    // The untouched lines must come back byte for byte, spaces and comment included, and the added
    // line takes the CR LF ending used by the rest.
    EXPECT_EQ(ReadRaw(fx.ini),
              "; settings\r\n\r\n  [ Saver ]  \r\n Dir = C:\\Tavirex \r\n;old=1\r\nEmpty=\r\nNew=1\r\n");
}

TEST(Profile, DamagedFileNeverCrashes) {
    ProfileFixture fx;
    // The multiplier is odd, so 5000 steps run through all 256 byte values, zeros and line breaks
    // among them. Unclosed headers, a line without a key and very long lines follow.
    std::string junk;
    for (int i = 0; i < 5000; i++)
        junk += static_cast<char>((i * 7919) & 0xFF);
    junk += "\n[Broken\n=novalue\n[";
    junk += std::string(200000, 'x');
    junk += "\n[Good]\nKey=";
    junk += std::string(100000, 'v');
    junk += "\n";
    junk += std::string(3, '\0') + "[Nul]\n";
    WriteRaw(fx.ini, junk);
    char buf[64];
    EXPECT_EQ(GetProfileStringA("Good", "Key", "", buf, sizeof(buf)), 63u);
    EXPECT_EQ(std::string(buf), std::string(63, 'v'));
    EXPECT_EQ(Get("Broken", "x"), "<def>");
    char list[4096];
    GetProfileStringA(nullptr, nullptr, "", list, sizeof(list)); // any answer, no overrun
    // The write has to carry the damaged content along: the 100000-character value must still fill
    // the 64-byte buffer with 63 characters afterwards.
    ASSERT_TRUE(WriteProfileStringA("Good", "Other", "1"));
    EXPECT_EQ(Get("good", "other"), "1");
    EXPECT_EQ(GetProfileStringA("Good", "Key", "", buf, sizeof(buf)), 63u);
}

TEST(Profile, IntegersAndPrivateFiles) {
    ProfileFixture fx;
    WriteRaw(fx.dir / "App.INI", "[N]\ndec=42\nhex=0x1F\nneg=-3\ntext=abc\nlead=12abc\nempty=\n");
    // The path uses a backslash and lower case while the file on disk is App.INI, so the lookup
    // must accept both differences.
    std::string file = fx.dir.path + "\\app.ini";
    struct Case {
        const char *key;
        UINT want;
    } cases[] = {{"dec", 42},  {"hex", 31},   {"neg", UINT(-3)}, {"text", 0},
                 {"lead", 12}, {"empty", 77}, {"none", 77}};
    // Text without leading digits gives 0 and 12abc gives 12, while an empty value or a missing
    // key gives the default 77. A negative number wraps to its unsigned form.
    for (auto &c : cases)
        EXPECT_EQ(GetPrivateProfileIntA("n", c.key, 77, file.c_str()), c.want) << c.key;
    char buf[16];
    EXPECT_EQ(GetPrivateProfileStringA("N", "DEC", "", buf, sizeof(buf), file.c_str()), 2u);
    ASSERT_TRUE(WritePrivateProfileStringA("N", "dec", "7", file.c_str()));
    EXPECT_EQ(GetPrivateProfileIntA("N", "dec", 0, file.c_str()), 7u);
    // The first ten characters are the header line and the new dec line, which shows that the
    // write reached the existing App.INI and not a second file.
    EXPECT_EQ(ReadRaw(fx.dir / "App.INI").substr(0, 10), "[N]\ndec=7\n");
    EXPECT_EQ(GetProfileIntA("N", "dec", 5), 5u); // the default file is another file
    // Without a file name a read returns the default, here one character long, and a write is
    // refused.
    EXPECT_EQ(GetPrivateProfileStringA("N", "dec", "d", buf, sizeof(buf), nullptr), 1u);
    EXPECT_FALSE(WritePrivateProfileStringA("N", "dec", "7", nullptr));
}
