// ShellExecuteA: the program runs directly in its working folder with its path alone,
// whatever characters the paths hold; what cannot be run says why.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/shell/shell.h"
#include "tests/platform/sys_test_util.h"

namespace {

// Records its working folder, its argument count and the path it was run by.
constexpr const char *kRecorder =
    "#!/bin/sh\n"
    "{ pwd -P; echo \"$#\"; echo \"$0\"; } > record.tmp && mv record.tmp record.txt\n";

// Writing alone leaves the file without execute permission, so the mode is set afterwards. False
// from either step means there is no runnable program, and callers assert on it.
bool WriteProgram(const std::string &path, const char *text = kRecorder) {
    return systest::WriteRaw(path, text) && chmod(path.c_str(), 0755) == 0;
}

// Polls every 10 ms, for at most 10 seconds, because the program may finish after ShellExecuteA
// has returned. The recorder renames its finished record into place, so a file that exists is
// complete. On a timeout ReadRaw yields "<missing>" and the caller's comparison fails instead of
// hanging.
std::string WaitForFile(const std::string &path) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!systest::Exists(path) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return systest::ReadRaw(path);
}

// Resolves symbolic links, to match the recorder's "pwd -P" where the temporary folder is reached
// through a link. The path must exist, otherwise canonical throws.
std::string Canonical(const std::string &p) {
    return std::filesystem::canonical(p).string();
}

} // namespace

TEST(ShellExecute, RunsTheProgramInItsFolderWithItsPathAloneNeverThroughAShell) {
    systest::TempDir dir;
    // Blanks, quotes and a command substitution: a shell would run "touch".
    std::string folder = dir / "a b;'$(touch pwned)'";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    std::string program = folder + "/run me";
    ASSERT_TRUE(WriteProgram(program));
    HINSTANCE r = ShellExecuteA(0, nullptr, program.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL);
    // By the Win32 convention a result above 32 means success; smaller values are error codes such
    // as SE_ERR_FNF.
    EXPECT_GT(r, 32u);
    std::string record = WaitForFile(folder + "/record.txt");
    // The three recorded lines are the working folder, an argument count of 0 and the path exactly
    // as it was passed.
    EXPECT_EQ(record, Canonical(folder) + "\n0\n" + program + "\n");
    // A relative "touch" creates its file in the current folder of whoever runs it, so both the
    // temporary folder and the working folder are checked.
    EXPECT_FALSE(systest::Exists(dir / "pwned"));
    EXPECT_FALSE(systest::Exists(folder + "/pwned"));
}

TEST(ShellExecute, TakesTheProgramsPathsWithDriveLettersAndAnyCase) {
    systest::TempDir dir;
    // Maps drive D: to the temporary folder. Declared after dir, it is destroyed first, so the
    // variable is restored before the folder goes.
    systest::ScopedEnv drive("TAVIREX_DRIVE_D", dir.path.c_str());
    ASSERT_TRUE(std::filesystem::create_directories(dir / "Show/Run"));
    ASSERT_TRUE(WriteProgram(dir / "Show/Run/Player.EXE"));
    HINSTANCE r =
        ShellExecuteA(0, nullptr, "D:\\SHOW\\run\\player.exe", nullptr, "d:\\show\\RUN", SW_SHOWNORMAL);
    EXPECT_GT(r, 32u);
    std::string record = WaitForFile(dir / "Show/Run/record.txt");
    // The record shows the spelling on disk, not the one passed: "D:\SHOW\run\player.exe" has to
    // arrive as Show/Run/Player.EXE below the temporary folder.
    EXPECT_EQ(record, Canonical(dir / "Show/Run") + "\n0\n" + (dir / "Show/Run/Player.EXE") + "\n");
}

TEST(ShellExecute, WithoutAFolderRunsInTheCurrentOne) {
    systest::TempDir dir;
    // Must come after dir: locals are destroyed in reverse order, so the process leaves the
    // temporary folder before that folder is removed.
    systest::ScopedCwd keep;
    ASSERT_TRUE(WriteProgram(dir / "p"));
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    EXPECT_GT(ShellExecuteA(0, nullptr, "p", nullptr, nullptr, SW_SHOWNORMAL), 32u);
    std::string record = WaitForFile(dir / "record.txt");
    // Compares just the first line, the working folder. If no record appeared there is no newline,
    // and substr keeps the whole "<missing>" text for the failure message.
    EXPECT_EQ(record.substr(0, record.find('\n')), Canonical(dir.path));
}

TEST(ShellExecute, SaysWhyWhatCannotBeRun) {
    systest::TempDir dir;
    ASSERT_TRUE(WriteProgram(dir / "prog"));
    ASSERT_TRUE(systest::WriteRaw(dir / "doc.txt", "text"));
    ASSERT_TRUE(std::filesystem::create_directory(dir / "sub"));
    struct Case {
        const char *name;
        const char *verb;
        std::string file;
        const char *parameters;
        std::string folder;
        UINT expected;
    };
    // A missing last component gives SE_ERR_FNF, while a missing folder, on the way to the file or
    // as working folder, gives SE_ERR_PNF. What exists but cannot be run as asked gives
    // SE_ERR_NOASSOC; that includes a verb or parameters given with a good program.
    const Case cases[] = {
        {"MissingFile", nullptr, dir / "nothing", nullptr, dir.path, SE_ERR_FNF},
        {"MissingFolderOfTheFile", nullptr, dir / "none/prog", nullptr, dir.path, SE_ERR_PNF},
        {"MissingWorkingFolder", nullptr, dir / "prog", nullptr, dir / "none", SE_ERR_PNF},
        {"WorkingFolderIsAFile", nullptr, dir / "prog", nullptr, dir / "doc.txt", SE_ERR_PNF},
        {"NoFile", nullptr, "", nullptr, dir.path, SE_ERR_FNF},
        {"DocumentNotAProgram", nullptr, dir / "doc.txt", nullptr, dir.path, SE_ERR_NOASSOC},
        {"Folder", nullptr, dir / "sub", nullptr, dir.path, SE_ERR_NOASSOC},
        {"OtherVerb", "print", dir / "prog", nullptr, dir.path, SE_ERR_NOASSOC},
        {"Parameters", nullptr, dir / "prog", "--x", dir.path, SE_ERR_NOASSOC},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShellExecuteA(0, c.verb, c.file.c_str(), c.parameters, c.folder.c_str(), SW_SHOWNORMAL),
                  c.expected)
            << c.name;
    // A null file counts as a missing file, just like the empty name in the table.
    EXPECT_EQ(ShellExecuteA(0, nullptr, nullptr, nullptr, nullptr, SW_SHOWNORMAL), SE_ERR_FNF);
    // Nothing above ran.
    EXPECT_FALSE(systest::Exists(dir / "record.txt"));
}
