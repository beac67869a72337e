#include "platform/lifecycle.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "platform/kernel/handles.h"
#include "platform/settings.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window_registry.h"
#include "platform/user/window_state.h"

namespace plat {

namespace {

bool g_settingsLoaded = false;
bool g_initialised = false;

// Test hook: closes the main window once the layer's clock has run exitAfterMs, answering
// the quit question the program asks with Yes. A
// thread, so it fires whatever the program is doing; it posts, never calls in.
struct ExitAfterHook {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable cv;
    bool stop = false;
};

void RunExitAfter(ExitAfterHook *hook, DWORD start, DWORD after) {
    std::unique_lock<std::mutex> lock(hook->mutex);
    while (!hook->stop) {
        // The clock may be driven by a test, so look at it often rather than sleep once.
        hook->cv.wait_for(lock, std::chrono::milliseconds(10), [hook] { return hook->stop; });
        if (hook->stop)
            break;
        if (ClockNow() - start < after)
            continue;
        HWND main = FindMainWindow();
        if (!main)
            continue; // not created yet: try again
        lock.unlock();
        // The program asks whether to quit before it closes: the hook answers Yes.
        TestQueueMessageBoxAnswer(IDYES);
        PostMessageA(main, WM_CLOSE, 0, 0);
        WakeOsWait();
        return;
    }
}

// ---- stop signals ----------------------------------------------------------------------
// SIGTERM, SIGINT and SIGHUP end the program at once, whatever it is doing: no question,
// nothing saved, the window list withdrawn, exit status 128 + the signal. The handler
// only records the signal and writes a byte to a pipe; the user-interface thread leaves
// from its next message wait or pump (LeaveIfStopSignalled), and a watcher thread leaves
// in its place when that does not come soon (a long computation, a wait on a thread).

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kGraceMs = 600; // the waits look at least every 50 ms

static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");
std::atomic<int> g_stopSignal{0};
std::atomic<bool> g_leaving{false};
int g_stopPipe[2] = {-1, -1};
pid_t g_stopOwner = 0;
struct sigaction g_previousActions[3];
std::thread g_stopWatcher;

void OnStopSignal(int sig) {
    // A child between fork and exec still has the handler: it dies as it would have.
    if (getpid() != g_stopOwner) {
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, sig);
    int saved = errno;
    const unsigned char wake = 1;
    ssize_t n = write(g_stopPipe[1], &wake, 1);
    (void)n;
    errno = saved;
}

[[noreturn]] void LeaveForStopSignal() {
    // The first thread here leaves; another one waits for the exit.
    if (g_leaving.exchange(true))
        for (;;)
            pause();
    int sig = g_stopSignal.load();
    // The list must not stay behind (the next start would read a live copy until this
    // process is reaped). Another thread may hold the lock in a long drawing: try for a
    // while, then remove the file without it.
    std::unique_lock<std::recursive_mutex> lock(PlatMutex(), std::defer_lock);
    for (int i = 0; i < 100 && !lock.try_lock(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (lock.owns_lock())
        WithdrawTopLevelWindows();
    else
        RemoveOwnWindowList();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(128 + sig);
}

void WatchStopSignals(int fd) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, -1) < 0 && errno != EINTR)
            return;
        unsigned char b = 0;
        ssize_t n = read(fd, &b, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0 || b == 0)
            return; // the layer stops normally
        if (g_stopSignal.load())
            break;
    }
    WakeOsWait();
    pollfd p{fd, POLLIN, 0};
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGraceMs);
    for (;;) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        if (poll(&p, 1, int(left.count())) > 0) {
            unsigned char b = 1;
            if (read(fd, &b, 1) == 1 && b == 0)
                return; // PlatMain is ending and leaves with the signal's status itself
        }
    }
    LeaveForStopSignal();
}

void StartStopSignals() {
    if (pipe2(g_stopPipe, O_CLOEXEC) != 0) {
        g_stopPipe[0] = g_stopPipe[1] = -1;
        return;
    }
    g_stopOwner = getpid();
    g_stopSignal = 0;
    g_stopWatcher = std::thread(WatchStopSignals, g_stopPipe[0]);
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kStopSignals); i++) {
        // A signal the starter ignores stays ignored (nohup, a shell's background job).
        sigaction(kStopSignals[i], nullptr, &g_previousActions[i]);
        if (g_previousActions[i].sa_handler != SIG_IGN)
            sigaction(kStopSignals[i], &sa, nullptr);
    }
}

void EndStopSignals() {
    if (g_stopPipe[1] < 0)
        return;
    const unsigned char stop = 0;
    ssize_t n = write(g_stopPipe[1], &stop, 1);
    (void)n;
    if (g_stopWatcher.joinable())
        g_stopWatcher.join();
    // A signal from here on is still recorded, and PlatMain leaves with its status.
    for (size_t i = 0; i < std::size(kStopSignals); i++)
        sigaction(kStopSignals[i], &g_previousActions[i], nullptr);
    close(g_stopPipe[0]);
    close(g_stopPipe[1]);
    g_stopPipe[0] = g_stopPipe[1] = -1;
}

std::string ExecutableFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return std::string();
    buf[n] = 0;
    std::string path(buf);
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The command line after the program name, as the original platform hands it over.
std::string BuildCommandLine(int argc, char **argv) {
    std::string line;
    for (int i = 1; i < argc; i++) {
        if (!argv || !argv[i])
            break;
        if (!line.empty())
            line += ' ';
        bool quote = argv[i][0] == 0 || std::strpbrk(argv[i], " \t") != nullptr;
        if (quote)
            line += '"';
        line += argv[i];
        if (quote)
            line += '"';
    }
    return line;
}

} // namespace

void LeaveIfStopSignalled() {
    if (g_stopSignal.load(std::memory_order_relaxed))
        LeaveForStopSignal();
}

void LoadSettingsOnce() {
    if (g_settingsLoaded)
        return;
    g_settingsLoaded = true;
    LoadSettingsFromEnvironment();
}

} // namespace plat

BOOL PlatInit() {
    using namespace plat;
    if (g_initialised)
        return TRUE;
    LoadSettingsOnce();
    if (!BackendStart())
        return FALSE;
    const DisplayModeSetting &m = Settings().startMode;
    if (m.width > 0 && m.height > 0)
        ScreenSetSize(m.width, m.height);
    g_initialised = true;
    return TRUE;
}

void PlatShutdown() {
    using namespace plat;
    if (!g_initialised)
        return;
    {
        PlatLock lock(PlatMutex());
        WithdrawTopLevelWindows();
    }
    BackendStop();
    g_initialised = false;
}

HINSTANCE PlatInstance() {
    // Shaped like the layer's other handles, so it is far above 1024.
    return (static_cast<uint32_t>(plat::HKind::Instance) << plat::kKindShift) | (1u << plat::kIndexBits) | 1u;
}

int PlatMain(int argc, char **argv, WinMainProc entry) {
    using namespace plat;
    if (!entry)
        return -1;
    LoadSettingsOnce();
    std::string folder = Settings().programDir.empty() ? ExecutableFolder() : Settings().programDir;
    if (!folder.empty()) {
        if (chdir(folder.c_str()) != 0)
            std::fprintf(stderr, "Tavirex: cannot enter the program folder %s\n", folder.c_str());
        else
            Settings().programDir = folder;
    }
    StartStopSignals();
    if (!PlatInit()) {
        EndStopSignals();
        LeaveIfStopSignalled();
        return -1;
    }

    ExitAfterHook hook;
    int exitAfter = Settings().exitAfterMs;
    if (exitAfter > 0)
        hook.thread = std::thread(RunExitAfter, &hook, ClockNow(), static_cast<DWORD>(exitAfter));

    static std::string commandLine; // the entry may keep the pointer
    commandLine = BuildCommandLine(argc, argv);
    int result = entry(PlatInstance(), 0, commandLine.data(), SW_SHOWNORMAL);

    if (hook.thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(hook.mutex);
            hook.stop = true;
        }
        hook.cv.notify_all();
        hook.thread.join();
    }
    EndStopSignals();
    LeaveIfStopSignalled();
    PlatShutdown();
    return result;
}
