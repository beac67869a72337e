// A temporary program folder with an empty SYS folder, made current for the test, with the
// layer running headless and the configuration records cleared.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/startup.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "tests/platform/headless_fixture.h"

// A file that cannot be opened gives the same empty result as an empty one.
inline std::vector<uint8_t> ReadBytes(const std::string &path) {
    std::vector<uint8_t> bytes;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

inline void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    // ASSERT_NE returns from this helper alone; the calling test goes on with the failure
    // recorded.
    ASSERT_NE(f, nullptr);
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// SetUp starts the base fixture first and TearDown ends it last, so the headless layer is there
// while the dialog hooks and records are reset.
class ProgramFolderTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // mkdtemp writes the real name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/tavirex_config_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/SYS");
        char cwd[4096];
        // The old folder is read before chdir, since TearDown needs it to go back.
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        InitProgramFolders();
        ClearConfigurationRecords();
        std::memset(MenuBackgroundPath, 0, sizeof MenuBackgroundPath);
        TestResetDialogHooks();
    }
    void TearDown() override {
        TestResetDialogHooks();
        CloseSerialPortDrained();
        FreeConfigurationSounds();
        ClearConfigurationRecords();
        ForgetProgramFoldersForTests();
        // The process leaves the temporary folder before it is removed, or it would be left in a
        // folder that no longer exists. The error_code form of remove_all reports a failure
        // without throwing, so the base TearDown still runs.
        EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        HeadlessTest::TearDown();
    }
    std::string Sys(const char *name) const { return folder_ + "/SYS/" + name; }
    // The program's own form of a folder inside the program folder.
    std::string ProgramPath(const char *name) const { return std::string(GetProgramFolder()) + "\\" + name; }

    std::string folder_;

  private:
    std::string oldCwd_;
};
