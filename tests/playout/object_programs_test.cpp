// Click-action programs in play: a started program is watched by the display window's timer
// and the window is repainted within one watch period of its end; a path that cannot be
// started names itself in message 239; every program of several launches is let go and
// reaped.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/records.h"
#include "core/shell/message_table.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/object_programs.h"
#include "playout/playout.h"
#include "tests/platform/headless_fixture.h"

namespace fs = std::filesystem;

namespace {

// Counts WM_PAINT at the window. SetUp zeroes it after the new window's first paint, so the tests
// count the repaints that follow a program's end.
int g_paints = 0;

// The display window's procedure, without its creation (which opens the play files).
LRESULT CALLBACK WatchedDisplayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE)
        return 0;
    if (message == WM_PAINT)
        g_paints++;
    // Timer messages take this path too, so the real procedure does its work on them while the
    // test just counts paints.
    return DisplayWindowProc(window, message, wParam, lParam);
}

// Children of this process that still exist (a zombie is one not reaped).
int ChildCount() {
    // Looks through Linux's /proc for processes whose parent is this one. Without /proc the result
    // is 0, the same as having no children.
    int count = 0;
    DIR *proc = opendir("/proc");
    if (!proc)
        return 0;
    while (dirent *e = readdir(proc)) {
        if (std::atoi(e->d_name) <= 0)
            continue;
        char path[300];
        std::snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
        FILE *f = std::fopen(path, "r");
        // The process may have gone since its name was read from the folder.
        if (!f)
            continue;
        char line[512] = {};
        const size_t n = std::fread(line, 1, sizeof line - 1, f);
        std::fclose(f);
        line[n] = 0;
        // The command name stands in parentheses and may itself hold spaces or ')', so the fields
        // are read after the last one. From "12 (a) b) S 34" that leaves " S 34", state S and
        // parent 34.
        const char *close = std::strrchr(line, ')');
        char state = 0;
        int ppid = 0;
        if (close && std::sscanf(close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid())
            count++;
    }
    closedir(proc);
    return count;
}

class ObjectProgramsTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        TestResetDialogHooks();
        // The doubled percent sign leaves a plain %s in the stored text, the place where the
        // failing path goes.
        std::snprintf(MessageTable[239], kTextLineSlotSize, "%%s could not be started.");
        std::snprintf(MessageTable[240], kTextLineSlotSize, "Cannot Start Program");
        // The process id in the name keeps test processes running side by side out of one
        // another's folder.
        dir_ = fs::temp_directory_path() / ("object_programs_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        WNDCLASSA wc{};
        wc.lpfnWndProc = WatchedDisplayProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "WatchedDisplay";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "WatchedDisplay", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, 0, 0,
                                  PlatInstance(), nullptr);
        ASSERT_NE(window_, 0u);
        DisplayWindowHandle = window_;
        // The window's first paint has to be worked off before the counter is zeroed, or it would
        // be counted as a repaint.
        TestPumpUntilIdle();
        g_paints = 0;
    }
    void TearDown() override {
        DisplayWindowHandle = 0;
        DestroyWindow(window_);
        UnregisterClassA("WatchedDisplay", PlatInstance());
        MessageTable[239][0] = MessageTable[240][0] = 0;
        std::error_code ec;
        fs::remove_all(dir_, ec);
        HeadlessTest::TearDown();
    }

    // A program that sleeps, marks its end in a file and ends.
    std::string Program(const char *name, const char *seconds) {
        const std::string path = (dir_ / name).string();
        FILE *f = std::fopen(path.c_str(), "w");
        // The quotes let the path hold a space, as "from block" does. The empty .done file appears
        // after the sleep, just before the shell exits.
        std::fprintf(f, "#!/bin/sh\nsleep %s\n: > \"%s.done\"\n", seconds, path.c_str());
        std::fclose(f);
        chmod(path.c_str(), 0755);
        return path;
    }

    // Moves the driven clock with real time, a millisecond at a time, until done says so or
    // five real seconds have passed.
    template <class F> void RunUntil(F done) {
        // The programs run in real time but the watch timer follows the driven clock, so both are
        // moved together. On a timeout the loop simply ends, and the caller's checks after it have
        // to notice.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            TestAdvanceClock(1);
        }
    }

    fs::path dir_;
    HWND window_ = 0;
};

} // namespace

TEST_F(ObjectProgramsTest, TheDisplayIsRepaintedWithinAWatchPeriodOfTheProgramsEnd) {
    const std::string program = Program("ends", "0.12");
    ASSERT_EQ(LaunchObjectProgram(program.c_str()), 1);
    EXPECT_EQ(WatchedProgramCountForTests(), 1);
    DWORD endedAt = 0, paintedAt = 0;
    RunUntil([&] {
        // The .done file is looked for before the paint count, so a pass that sees both still
        // records the end before the loop stops.
        if (!endedAt && fs::exists(program + ".done"))
            endedAt = GetTickCount();
        if (!paintedAt && g_paints > 0)
            paintedAt = GetTickCount();
        return paintedAt != 0;
    });
    ASSERT_NE(endedAt, 0u);
    ASSERT_NE(paintedAt, 0u);
    EXPECT_EQ(g_paints, 1);
    // The 5 ms on top leave room for the shell to exit after it has made its .done file and for
    // the steps of the loop.
    EXPECT_LE(paintedAt - endedAt, kProgramWatchMs + 5);
    EXPECT_EQ(WatchedProgramCountForTests(), 0);
    // The watch has stopped: no more repaints.
    TestAdvanceClock(200);
    EXPECT_EQ(g_paints, 1);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_F(ObjectProgramsTest, APathThatCannotBeStartedIsNamedInMessage239) {
    const std::string missing = (dir_ / "no such program.exe").string();
    // The message box opens inside LaunchObjectProgram, so its answer has to be queued beforehand.
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(LaunchObjectProgram(missing.c_str()), 0);
    EXPECT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().text, missing + " could not be started.");
    EXPECT_EQ(TestLastMessageBox().caption, "Cannot Start Program");
    EXPECT_EQ(TestLastMessageBox().owner, window_);
    EXPECT_EQ(WatchedProgramCountForTests(), 0);
}

TEST_F(ObjectProgramsTest, TwoLaunchesAreBothWatchedAndReaped) {
    // The program started second ends first, so the watch has to let go of an entry other than its
    // oldest.
    const std::string longer = Program("longer", "0.3"), shorter = Program("shorter", "0.1");
    ASSERT_EQ(LaunchObjectProgram(longer.c_str()), 1);
    ASSERT_EQ(LaunchObjectProgram(shorter.c_str()), 1);
    EXPECT_EQ(WatchedProgramCountForTests(), 2);
    RunUntil([&] { return WatchedProgramCountForTests() == 1; });
    EXPECT_EQ(g_paints, 1) << "the shorter one's end repaints";
    RunUntil([&] { return WatchedProgramCountForTests() == 0; });
    EXPECT_EQ(g_paints, 2) << "and so does the longer one's";
    // Leaving the watch and being reaped are checked apart, since ChildCount still counts a
    // zombie.
    RunUntil([] { return ChildCount() == 0; });
    EXPECT_EQ(ChildCount(), 0) << "both are reaped";
}

TEST_F(ObjectProgramsTest, RunObjectProgramStartsThePathOfTheActionsBlock) {
    const std::string program = Program("from block", "0");
    HGLOBAL block = AllocRecordBlock<LinkBlock>();
    {
        // This scope ends the LockedBlock before the block is handed to RunObjectProgram and later
        // freed.
        LockedBlock<LinkBlock> link(block);
        ASSERT_TRUE(link);
        link->kind = LinkBlockProgram;
        std::snprintf(link->path, sizeof link->path, "%s", program.c_str());
    }
    EXPECT_EQ(RunObjectProgram(block), 1);
    RunUntil([&] { return WatchedProgramCountForTests() == 0; });
    EXPECT_TRUE(fs::exists(program + ".done"));
    GlobalFree(block);
    // A null block gives 0 without a message box, unlike a path that cannot be started.
    EXPECT_EQ(RunObjectProgram(0), 0);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}
