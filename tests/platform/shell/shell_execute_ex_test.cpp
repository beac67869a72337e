// ShellExecuteExA "open": programs start directly, documents and URLs go to the desktop's
// opener as its one argument, never through a shell; process handles report the exit and
// every child is reaped, its handle kept, closed early or never asked for.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/system.h"
#include "platform/shell/shell.h"
#include "tests/platform/sys_test_util.h"

namespace {

// The execute permission is what makes ShellExecuteExA start the file itself; a file written
// without it counts as a document.
bool WriteProgram(const std::string &path, const std::string &text) {
    return systest::WriteRaw(path, text) && chmod(path.c_str(), 0755) == 0;
}

// file must outlive the block.
SHELLEXECUTEINFOA OpenBlock(const std::string &file, DWORD mask = SEE_MASK_NOCLOSEPROCESS) {
    SHELLEXECUTEINFOA info{};
    // The size must match the structure, or the call is refused. The default mask asks for a
    // process handle, which the caller then has to close.
    info.cbSize = sizeof info;
    info.fMask = mask;
    info.lpVerb = "open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    return info;
}

// The exit code once the process has ended (STILL_ACTIVE after ten seconds).
DWORD WaitForExit(HANDLE process) {
    DWORD code = STILL_ACTIVE;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 5 ms and also stops when the handle cannot be queried. STILL_ACTIVE is an
    // ordinary number as well, so a program that exits with that same value would look as if it
    // were running.
    while (GetExitCodeProcess(process, &code) && code == STILL_ACTIVE &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return code;
}

// Children of this process in /proc: pid and state letter ('Z' for one not reaped).
std::vector<std::pair<int, char>> Children() {
    // Scans /proc instead of calling waitpid, because waiting here would reap the very children
    // whose reaping is being tested.
    std::vector<std::pair<int, char>> found;
    DIR *proc = opendir("/proc");
    if (!proc)
        return found;
    const int self = getpid();
    while (dirent *e = readdir(proc)) {
        // Entries that are not process numbers turn into 0 and are skipped.
        const int pid = std::atoi(e->d_name);
        if (pid <= 0)
            continue;
        std::string stat = systest::ReadRaw("/proc/" + std::string(e->d_name) + "/stat");
        // The program name stands in parentheses and may itself contain blanks or a closing
        // parenthesis, so the fields are read after the last one. From "12 (a) b) S 5" this takes
        // state S and parent 5.
        size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 >= stat.size())
            continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == self)
            found.emplace_back(pid, state);
    }
    closedir(proc);
    return found;
}

// Waits (ten seconds at most) until no child of this process is left, reaped or not.
bool NoChildrenLeft() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A child that has exited but was not reaped is still listed, so the list becomes empty only
    // when every child has been collected.
    while (!Children().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Children().empty();
}

// An opener stand-in that writes its argument count and each argument to opened.txt.
constexpr const char *kOpenerText =
    "#!/bin/sh\n"
    "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$(dirname \"$0\")/opened.txt\"\n";

} // namespace

TEST(ShellExecuteEx, StartsAProgramAndReportsItsExitThroughTheHandle) {
    systest::TempDir dir;
    // The short sleep keeps the program running long enough for the first query below to find it
    // still active.
    ASSERT_TRUE(WriteProgram(dir / "prog", "#!/bin/sh\nsleep 0.2\nexit 7\n"));
    const std::string prog = dir / "prog";
    SHELLEXECUTEINFOA info = OpenBlock(prog);
    ASSERT_TRUE(ShellExecuteExA(&info));
    // Values above 32 in hInstApp mean success; the SE_ERR codes lie below that.
    EXPECT_GT(info.hInstApp, 32u);
    ASSERT_NE(info.hProcess, 0u);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    EXPECT_EQ(WaitForExit(info.hProcess), 7u);
    EXPECT_TRUE(CloseHandle(info.hProcess));
    // Closing ends the handle's life: a query fails with ERROR_INVALID_HANDLE, and so does a
    // second close.
    EXPECT_FALSE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(info.hProcess));
    EXPECT_TRUE(NoChildrenLeft());
}

TEST(ShellExecuteEx, DocumentsAndUrlsGoToTheOpenerAsItsOneArgument) {
    systest::TempDir dir;
    ASSERT_TRUE(WriteProgram(dir / "xdg-open", kOpenerText));
    systest::ScopedEnv path("PATH", (dir.path + ":/usr/bin:/bin").c_str());
    // A document (not executable) and a folder, with blanks and shell syntax in the name.
    const std::string doc = dir / "notes $(touch pwned); x.txt";
    ASSERT_TRUE(systest::WriteRaw(doc, "text"));
    ASSERT_TRUE(std::filesystem::create_directory(dir / "a folder"));
    // Each pair holds the file passed in and the argument the opener should receive, which is the
    // same text unchanged.
    const std::string cases[][2] = {
        {doc, doc},
        {dir / "a folder", dir / "a folder"},
        {"http://example.invalid/a b;$(touch pwned)", "http://example.invalid/a b;$(touch pwned)"},
        {"mailto:someone@example.invalid", "mailto:someone@example.invalid"},
    };
    for (const auto &c : cases) {
        // Removes the previous round's output, which could otherwise pass for this round's.
        std::remove((dir / "opened.txt").c_str());
        SHELLEXECUTEINFOA info = OpenBlock(c[0]);
        ASSERT_TRUE(ShellExecuteExA(&info)) << c[0];
        // The opener must have finished before its output is read.
        EXPECT_EQ(WaitForExit(info.hProcess), 0u) << c[0];
        // The first line is the argument count. Split at its blanks, the document's name alone
        // would make several arguments, so the count of 1 shows that it stayed whole.
        EXPECT_EQ(systest::ReadRaw(dir / "opened.txt"), "1\n" + c[1] + "\n") << c[0];
        CloseHandle(info.hProcess);
    }
    EXPECT_FALSE(systest::Exists(dir / "pwned"));
    EXPECT_TRUE(NoChildrenLeft());
}

TEST(ShellExecuteEx, SaysWhyNothingWasStarted) {
    systest::TempDir dir;
    ASSERT_TRUE(WriteProgram(dir / "prog", "#!/bin/sh\nexit 0\n"));
    ASSERT_TRUE(systest::WriteRaw(dir / "doc.txt", "text"));
    ASSERT_TRUE(std::filesystem::create_directory(dir / "empty"));
    struct Case {
        const char *name;
        std::string file;
        const char *verb;
        const char *parameters;
        std::string path; // PATH while it runs ("" keeps it)
        UINT expected;
        DWORD lastError;
    };
    // A missing file in an existing folder and a missing folder give different codes. Another
    // verb, parameters or the lack of an opener count as no association. The last two rows point
    // PATH at an empty folder, so that no opener can be found.
    const Case cases[] = {
        {"MissingFile", dir / "nothing", "open", nullptr, "", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {"MissingFolder", dir / "none/prog", "open", nullptr, "", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
        {"NoFile", "", "open", nullptr, "", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {"OtherVerb", dir / "prog", "print", nullptr, "", SE_ERR_NOASSOC, 1155},
        {"Parameters", dir / "prog", "open", "--x", "", SE_ERR_NOASSOC, 1155},
        {"NoOpenerForADocument", dir / "doc.txt", "open", nullptr, dir / "empty", SE_ERR_NOASSOC, 1155},
        {"NoOpenerForAUrl", "http://example.invalid/", nullptr, nullptr, dir / "empty", SE_ERR_NOASSOC, 1155},
    };
    for (const Case &c : cases) {
        systest::ScopedEnv path("PATH", c.path.empty() ? std::getenv("PATH") : c.path.c_str());
        SHELLEXECUTEINFOA info = OpenBlock(c.file);
        info.lpVerb = c.verb;
        info.lpParameters = c.parameters;
        // A value left over from before, to show that a failed call sets the handle to 0 itself.
        info.hProcess = 77;
        EXPECT_FALSE(ShellExecuteExA(&info)) << c.name;
        EXPECT_EQ(info.hInstApp, c.expected) << c.name;
        EXPECT_EQ(info.hProcess, 0u) << c.name;
        EXPECT_EQ(GetLastError(), c.lastError) << c.name;
    }
    const std::string prog = dir / "prog";
    SHELLEXECUTEINFOA wrongSize = OpenBlock(prog);
    wrongSize.cbSize = 12;
    EXPECT_FALSE(ShellExecuteExA(&wrongSize));
    EXPECT_FALSE(ShellExecuteExA(nullptr));
    // None of the refused calls may have started a process.
    EXPECT_TRUE(NoChildrenLeft());
}

TEST(ShellExecuteEx, EveryChildIsReapedWhetherItsHandleIsKeptClosedOrNeverMade) {
    systest::TempDir dir;
    // The program sleeps briefly, so the early close below comes while its process is still
    // running.
    ASSERT_TRUE(WriteProgram(dir / "prog", "#!/bin/sh\nsleep 0.1\n"));
    const std::string prog = dir / "prog";
    SHELLEXECUTEINFOA kept = OpenBlock(prog);
    SHELLEXECUTEINFOA closedEarly = OpenBlock(prog);
    // Without SEE_MASK_NOCLOSEPROCESS the call succeeds but hands back no handle, so the caller
    // has nothing to wait on and the reaping must happen without its help.
    SHELLEXECUTEINFOA noHandle = OpenBlock(prog, 0);
    ASSERT_TRUE(ShellExecuteExA(&kept));
    ASSERT_TRUE(ShellExecuteExA(&closedEarly));
    ASSERT_TRUE(ShellExecuteExA(&noHandle));
    EXPECT_EQ(noHandle.hProcess, 0u);
    EXPECT_NE(kept.hProcess, closedEarly.hProcess);
    // Closing the handle does not end the process; it still has to be reaped once it exits.
    EXPECT_TRUE(CloseHandle(closedEarly.hProcess));
    EXPECT_EQ(WaitForExit(kept.hProcess), 0u);
    EXPECT_TRUE(NoChildrenLeft());
    // The kept handle still answers after its process was reaped.
    DWORD code = STILL_ACTIVE;
    // The exit code has to be stored with the handle, since the system forgets it when the child
    // is reaped.
    EXPECT_TRUE(GetExitCodeProcess(kept.hProcess, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(CloseHandle(kept.hProcess));
}
