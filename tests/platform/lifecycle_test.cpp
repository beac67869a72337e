// The program's entry wrapper as a process: stop signals end it from any state, with the
// status 128 + the signal and the window list withdrawn. The process is this test program
// started again as a child (test_child.h) running PlatMain with an entry that stops where
// the case wants it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/lifecycle.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/platform/test_child.h"

extern char **environ;

namespace {

// What a child has saved before it is stopped, and must find intact afterwards.
constexpr char kSavedName[] = "saved.txt";
constexpr char kSavedText[] = "saved before the signal\n";

// The child tells the test it has reached the state to be stopped in.
void SayReady() {
    const char ready = 'R';
    ssize_t n = write(STDOUT_FILENO, &ready, 1);
    (void)n;
}

void CALLBACK ReadyTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(0, id);
    SayReady();
}

// A visible main window, so the copy is listed in the runtime folder.
HWND MakeMainWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "StopSignalMain";
    RegisterClassA(&wc);
    std::ofstream(kSavedName, std::ios::binary) << kSavedText;
    return CreateWindowExA(0, "StopSignalMain", "Stop signal", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                           300, 0, 0, 0, nullptr);
}

// A question nobody answers: headless, the box waits for ever.
int WINAPI BoxEntry(HINSTANCE, HINSTANCE, LPSTR, int) {
    HWND main = MakeMainWindow();
    SetTimer(0, 0, 1, ReadyTimer); // fires inside the box's own loop
    return MessageBoxA(main, "Save the changes?", "Stop signal", MB_YESNOCANCEL | MB_ICONQUESTION);
}

// The program's main loop with nothing to do.
int WINAPI LoopEntry(HINSTANCE, HINSTANCE, LPSTR, int) {
    MakeMainWindow();
    SetTimer(0, 0, 1, ReadyTimer);
    MSG m;
    while (GetMessageA(&m, 0, 0, 0) > 0)
        DispatchMessageA(&m);
    return 0;
}

// A long pause through the layer.
int WINAPI SleepEntry(HINSTANCE, HINSTANCE, LPSTR, int) {
    MakeMainWindow();
    SayReady();
    Sleep(600000);
    return 0;
}

// A long computation that never calls the layer.
int WINAPI BusyEntry(HINSTANCE, HINSTANCE, LPSTR, int) {
    MakeMainWindow();
    SayReady();
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

struct ChildEntry {
    const char *name;
    WinMainProc entry;
};
constexpr ChildEntry kEntries[] = {
    {"box", BoxEntry}, {"loop", LoopEntry}, {"sleep", SleepEntry}, {"busy", BusyEntry}};

struct Child {
    pid_t pid = -1;
    int out = -1; // the child's standard output
};

// Starts this test program as the named child, with a runtime and program folder of its
// own; ignoredHangup starts it as nohup does.
Child StartChild(const char *name, const std::string &folder, bool ignoredHangup = false) {
    std::vector<std::string> env;
    for (char **e = environ; *e; e++)
        if (std::strncmp(*e, "TAVIREX_", 8) != 0)
            env.push_back(*e);
    env.push_back(std::string("TAVIREX_TEST_CHILD=") + name);
    env.push_back("TAVIREX_HEADLESS=1");
    env.push_back("TAVIREX_RUNTIME_DIR=" + folder);
    env.push_back("TAVIREX_PROGRAM_DIR=" + folder);
    env.push_back("TAVIREX_PROFILE=" + folder + "/win.ini");
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char *argv[] = {self, nullptr};

    Child c;
    int fds[2];
    if (pipe(fds) != 0)
        return c;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // The stop signals as a user's start leaves them, whatever the test runner ignores.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        if (sig != SIGHUP || !ignoredHangup)
            sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    if (ignoredHangup)
        sigaction(SIGHUP, &ignore, &previous); // an ignored signal stays ignored in the child
    if (posix_spawn(&c.pid, self, &actions, &attr, argv, envp.data()) != 0)
        c.pid = -1;
    if (ignoredHangup)
        sigaction(SIGHUP, &previous, nullptr);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    c.out = fds[0];
    return c;
}

// Reads one byte of the child's output within ms; 0 at its end, -1 when nothing came.
int ReadChild(const Child &c, int ms) {
    pollfd p{c.out, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0)
        return -1;
    char b = 0;
    ssize_t n = read(c.out, &b, 1);
    return n == 1 ? (unsigned char)b : n == 0 ? 0 : -1;
}

std::string ReadText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class StopSignals : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavirex_stop_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string folder_;
};

TEST_F(StopSignals, EndTheProgramInAnyStateWithTheSignalsStatusAndNoListLeft) {
    struct Case {
        const char *state;
        int sig;
    } cases[] = {
        {"box", SIGTERM}, {"box", SIGINT},   {"box", SIGHUP},   {"loop", SIGTERM},
        {"loop", SIGHUP}, {"sleep", SIGINT}, {"busy", SIGTERM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.state) + " " + strsignal(c.sig));
        Child child = StartChild(c.state, folder_);
        ASSERT_GT(child.pid, 0);
        // Starting a sanitizer build takes a while: a generous bound, not a pace.
        int first = ReadChild(child, 60000);
        if (first != 'R') {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, nullptr, 0);
            close(child.out);
            FAIL() << "the child did not reach its state";
        }
        const std::string list = folder_ + "/" + std::to_string(child.pid) + ".windows";
        EXPECT_TRUE(std::filesystem::exists(list));

        auto sent = std::chrono::steady_clock::now();
        ASSERT_EQ(kill(child.pid, c.sig), 0);
        // The output ends when the process does.
        int rest = ReadChild(child, 10000);
        auto took = std::chrono::steady_clock::now() - sent;
        if (rest != 0)
            kill(child.pid, SIGKILL);
        int status = 0;
        waitpid(child.pid, &status, 0);
        close(child.out);
        EXPECT_EQ(rest, 0) << "still running 10 s after the signal";
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 5000);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.sig);
        EXPECT_FALSE(std::filesystem::exists(list)) << "the window list stayed behind";
        EXPECT_EQ(ReadText(folder_ + "/" + kSavedName), kSavedText);
    }
}

TEST_F(StopSignals, ASignalTheStarterIgnoresStaysIgnored) {
    Child child = StartChild("loop", folder_, true); // as under nohup
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(ReadChild(child, 60000), 'R');
    kill(child.pid, SIGHUP);
    // Still running well after the hangup: the terminal's end is not the program's.
    EXPECT_EQ(ReadChild(child, 1200), -1);
    kill(child.pid, SIGTERM);
    int rest = ReadChild(child, 10000);
    if (rest != 0)
        kill(child.pid, SIGKILL);
    int status = 0;
    waitpid(child.pid, &status, 0);
    close(child.out);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

} // namespace

int RunTestChild(const char *name) {
    for (const ChildEntry &e : kEntries) {
        if (std::strcmp(e.name, name) != 0)
            continue;
        char program[] = "child";
        char *argv[] = {program, nullptr};
        return PlatMain(1, argv, e.entry);
    }
    return 2;
}
