#include "platform/lifecycle.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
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
    if (!PlatInit())
        return -1;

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
    PlatShutdown();
    return result;
}
