// The built TavirexS from the program folder, started as a user would start it.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/sys_test_util.h"
#include "tests/saver/stand_in_player.h"

extern char **environ;

namespace {

std::string SaverProgram() {
    return std::string(TAVIREX_PROGRAM_FOLDER) + "/TavirexS";
}

// A pid of 0 means nothing to clean up, which also covers a failed spawn.
struct SaverProcess {
    pid_t pid = 0;
    ~SaverProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Starts TavirexS with one switch, headless, with the test's profile file.
pid_t StartSaver(const std::string &switches, const systest::TempDir &dir) {
    std::vector<std::string> env;
    for (char **e = environ; *e; e++) {
        std::string v = *e;
        // Inherited settings go first, so the values added below have no duplicates and the
        // developer's own setup cannot leak in.
        if (v.rfind("TAVIREX_", 0) == 0 || v.rfind("SDL_", 0) == 0 || v.rfind("DISPLAY=", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.push_back("TAVIREX_HEADLESS=1");
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("TAVIREX_PROFILE=" + (dir / "win.ini"));
    env.push_back("TAVIREX_RUNTIME_DIR=" + (dir / "runtime"));
    // These pointers refer into the strings of env, so env must not change from here until the
    // spawn.
    std::vector<char *> envp;
    for (auto &v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = SaverProgram();
    std::string arg = switches;
    std::vector<char *> argv{program.data()};
    if (!arg.empty())
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return 0;
    return pid;
}

// The exit status, or -1 when it has not ended within timeoutMs.
int WaitExit(pid_t pid, int timeoutMs) {
    // Polls every 10 ms without blocking. A death by signal gives 128 plus its number, so SIGKILL
    // (9) gives 137.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() > end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

TEST(SaverProgram, SettingsSwitchRecordsSetupAndLeaves) {
    systest::TempDir dir;
    ASSERT_TRUE(
        systest::WriteRaw(dir / "win.ini", "[OrvaneTavirex]\nScreenSaverDir=" + (dir / "pkg") + "\n"));
    SaverProcess saver;
    saver.pid = StartSaver("/c", dir);
    ASSERT_GT(saver.pid, 0);
    EXPECT_EQ(WaitExit(saver.pid, 20000), 0);
    // Already reaped, and the system may reuse the number, so the guard must not signal it.
    saver.pid = 0;
    std::string ini = systest::ReadRaw(dir / "win.ini");
    EXPECT_NE(ini.find("SaverSetup=Done"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ScreenSaverDir="), std::string::npos) << "the folder value is kept";
}

TEST(SaverProgram, RunSwitchStartsThePlayerInTheProfileFolder) {
    systest::TempDir dir;
    std::string folder = dir / "My Show";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(InstallStandInPlayer(folder, "quilsaver.exe"));
    ASSERT_TRUE(systest::WriteRaw(dir / "win.ini", "[OrvaneTavirex]\nScreenSaverDir=" + folder + "\n"));
    // Declared after dir, so the child is gone before dir is destroyed.
    SaverProcess saver;
    saver.pid = StartSaver("-s", dir);
    ASSERT_GT(saver.pid, 0);
    std::vector<StandInRecord> r = WaitForStandInRecords(folder, 1, 20000);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(std::filesystem::canonical(r[0].folder), std::filesystem::canonical(folder));
    ASSERT_EQ(r[0].args.size(), 1u);
    EXPECT_EQ(r[0].args[0], folder + "/quilsaver.exe");
    // The saver waits for input that never comes here; it is still running.
    EXPECT_EQ(WaitExit(saver.pid, 100), -1);
}
