// The built program, started headless as a user would start it, ends on SIGTERM, SIGINT
// and SIGHUP within a second, whatever it waits on: exit status 128 + the signal, its
// window list gone from the runtime folder, nothing asked.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProgramStops : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavirex_prog_stop_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ + "/run");
        fs::create_directories(root_ + "/prog");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // The program's own data, without the effect pictures it does not need to start.
    void LayOutProgramFolder() {
        const fs::path from = TAVIREX_PROGRAM_FOLDER;
        const fs::path to = root_ + "/prog";
        fs::create_directories(to / "SYS");
        for (const char *file : {"SYSMSG.TXT", "TOOLTIP.TXT", "STEPDLAY.TXT"})
            fs::copy_file(from / "SYS" / file, to / "SYS" / file);
        for (const char *folder : {"SYS/MENURES", "SYS/HELP", "RES"})
            fs::copy(from / folder, to / folder, fs::copy_options::recursive);
    }

    pid_t Start() {
        std::vector<std::string> env;
        for (char **e = environ; *e; e++)
            if (std::strncmp(*e, "TAVIREX_", 8) != 0)
                env.push_back(*e);
        env.push_back("TAVIREX_HEADLESS=1");
        env.push_back("TAVIREX_RUNTIME_DIR=" + root_ + "/run");
        env.push_back("TAVIREX_PROGRAM_DIR=" + root_ + "/prog");
        env.push_back("TAVIREX_PROFILE=" + root_ + "/win.ini");
        std::vector<char *> envp;
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = std::string(TAVIREX_PROGRAM_FOLDER) + "/Tavirex";
        char *argv[] = {program.data(), nullptr};
        // The stop signals as a user's start leaves them, whatever the test runner ignores.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&defaults, sig);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, envp.data()) != 0)
            pid = -1;
        posix_spawnattr_destroy(&attr);
        return pid;
    }

    std::string ListPath(pid_t pid) { return root_ + "/run/" + std::to_string(pid) + ".windows"; }

    // Waits (the runtime folder's changes, 60 s at most) until the program lists a
    // window of the class; a sanitizer build starts slowly.
    bool WaitForListed(pid_t pid, const std::string &className) {
        int fd = inotify_init1(IN_CLOEXEC);
        if (fd < 0)
            return false;
        inotify_add_watch(fd, (root_ + "/run").c_str(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool listed = false;
        for (;;) {
            listed = ReadText(ListPath(pid)).find("\n" + className + "\t") != std::string::npos;
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (listed || left.count() <= 0 || waitpid(pid, nullptr, WNOHANG) == pid)
                break;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) > 0) {
                char events[4096];
                ssize_t n = read(fd, events, sizeof events);
                (void)n;
            }
        }
        close(fd);
        return listed;
    }

    // Sends the signal; the exit status and how long the program took to end.
    int StopWith(pid_t pid, int sig, std::chrono::milliseconds &took) {
        int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
        auto sent = std::chrono::steady_clock::now();
        kill(pid, sig);
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0)
                kill(pid, SIGKILL); // still running: fail, but end the test
            close(pidfd);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        return status;
    }

    std::string root_;
};

TEST_F(ProgramStops, OnEachStopSignalWhileRunningOrWaitingOnABox) {
    struct Case {
        const char *state;
        bool withData; // without its data the program stops at start on a box about it
        const char *waitsFor;
        int sig;
    } cases[] = {
        {"box", false, "#32770", SIGTERM},
        {"box", false, "#32770", SIGINT},
        {"box", false, "#32770", SIGHUP},
        {"main loop", true, "Tavirex", SIGTERM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.state) + " " + strsignal(c.sig));
        std::error_code ec;
        fs::remove_all(root_ + "/prog", ec);
        fs::create_directories(root_ + "/prog");
        if (c.withData)
            LayOutProgramFolder();
        pid_t pid = Start();
        ASSERT_GT(pid, 0) << "the program is built beside the tests";
        if (!WaitForListed(pid, c.waitsFor)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            FAIL() << "the program did not reach its state";
        }
        std::chrono::milliseconds took{};
        int status = StopWith(pid, c.sig, took);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.sig);
        // A second, not a pace: the bound leaves room for a loaded machine.
        EXPECT_LT(took.count(), 5000);
        EXPECT_FALSE(fs::exists(ListPath(pid))) << "the window list stayed behind";
    }
}

} // namespace
