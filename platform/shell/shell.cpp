// ShellExecuteA and ShellExecuteExA by posix_spawn: programs are run directly, never
// through a shell, so no part of a path can become a command. Each started process gets a
// thread that waits for it, so none is left a zombie, and records how it ended for the
// process handles.
#include "platform/shell/shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/handle_close.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/path_map.h"
#include "platform/kernel/system.h"
#include "platform/kernel/text_conv.h"

extern char **environ;

namespace {

// Any value above 32 says the program started; the original handed back a pseudo handle.
constexpr HINSTANCE kStarted = 42;

bool IsFolder(const std::string &nativePath) {
    struct stat st;
    return stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string &nativePath) {
    size_t slash = nativePath.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : nativePath.substr(0, slash);
}

// The reason a path cannot be run, or 0 when it is a program that may be.
UINT CheckProgram(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno == EACCES)
            return SE_ERR_ACCESSDENIED;
        return IsFolder(FolderOf(path)) ? SE_ERR_FNF : SE_ERR_PNF;
    }
    if (!S_ISREG(st.st_mode))
        return SE_ERR_NOASSOC;
    if (access(path.c_str(), X_OK) != 0)
        return (st.st_mode & 0111) ? SE_ERR_ACCESSDENIED : SE_ERR_NOASSOC;
    return 0;
}

UINT SpawnError(int e) {
    switch (e) {
    case ENOENT:
        return SE_ERR_FNF;
    case ENOTDIR:
        return SE_ERR_PNF;
    case EACCES:
    case EPERM:
        return SE_ERR_ACCESSDENIED;
    case ENOEXEC:
        return SE_ERR_NOASSOC;
    default:
        return SE_ERR_OOM;
    }
}

// How a started process ended; shared by its waiting thread and its handle.
struct ProcessState {
    pid_t pid = 0;
    std::atomic<bool> ended{false};
    std::atomic<DWORD> exitCode{STILL_ACTIVE};
};
struct ProcessEntry {
    std::shared_ptr<ProcessState> state;
};

plat::HandleTable<ProcessEntry, plat::HKind::Process> &Processes() {
    static auto *table = new plat::HandleTable<ProcessEntry, plat::HKind::Process>();
    return *table;
}

// Waits for the process on a thread of its own, so it is reaped whoever keeps its handle.
void WatchUntilEnded(std::shared_ptr<ProcessState> state) {
    std::thread([state] {
        int status = 0;
        while (waitpid(state->pid, &status, 0) < 0 && errno == EINTR) {
        }
        DWORD code = 0;
        if (WIFEXITED(status))
            code = DWORD(WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            code = DWORD(128 + WTERMSIG(status));
        state->exitCode.store(code);
        state->ended.store(true);
    }).detach();
}

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    bool haveActions = false;
    bool haveAttr = false;
    ~SpawnSetup() {
        if (haveActions)
            posix_spawn_file_actions_destroy(&actions);
        if (haveAttr)
            posix_spawnattr_destroy(&attr);
    }
};

// Starts program (a native path, or a name looked up on PATH) with argv in folder (the
// current one when empty). 0 with *state set, or the SE_ERR_ value.
UINT Spawn(const std::string &program, bool searchPath, std::vector<std::string> args,
           const std::string &folder, std::shared_ptr<ProcessState> *state) {
    SpawnSetup setup;
    if (posix_spawn_file_actions_init(&setup.actions) != 0)
        return SE_ERR_OOM;
    setup.haveActions = true;
    if (posix_spawnattr_init(&setup.attr) != 0)
        return SE_ERR_OOM;
    setup.haveAttr = true;
    if (!folder.empty() && posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str()) != 0)
        return SE_ERR_OOM;
    // The layer's own descriptors (the display connection, pipes, open files) stay here.
    if (posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3) != 0)
        return SE_ERR_OOM;
    // The program starts as from a desktop: no blocked signals and every handler at its
    // default (an ignored SIGPIPE or a stop-signal handler is this process's business).
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attr, &none);
    posix_spawnattr_setsigdefault(&setup.attr, &all);
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int e = searchPath
                ? posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ)
                : posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
    if (e != 0)
        return SpawnError(e);
    auto started = std::make_shared<ProcessState>();
    started->pid = pid;
    WatchUntilEnded(started);
    if (state)
        *state = started;
    return 0;
}

// "scheme:rest" with a scheme of two or more letters, digits, '+', '-' or '.' that starts
// with a letter (one letter is a drive).
bool IsUrl(const char *text) {
    if (!std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    size_t n = 1;
    while (std::isalnum(static_cast<unsigned char>(text[n])) || text[n] == '+' || text[n] == '-' ||
           text[n] == '.')
        n++;
    return n >= 2 && text[n] == ':';
}

bool IsOpenVerb(LPCSTR verb) {
    if (!verb || !verb[0])
        return true;
    return plat::EqualNoCase(verb, "open");
}

DWORD LastErrorOf(UINT reason) {
    switch (reason) {
    case SE_ERR_FNF:
        return ERROR_FILE_NOT_FOUND;
    case SE_ERR_PNF:
        return ERROR_PATH_NOT_FOUND;
    case SE_ERR_ACCESSDENIED:
        return ERROR_ACCESS_DENIED;
    case SE_ERR_OOM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return 1155; // ERROR_NO_ASSOCIATION
    }
}

// The opener that hands documents and URLs to the desktop's chosen program.
constexpr const char *kOpener = "xdg-open";

} // namespace

bool plat::CloseProcessHandle(uint32_t h) {
    return Processes().Free(h);
}

BOOL GetExitCodeProcess(HANDLE process, DWORD *exitCode) {
    std::shared_ptr<ProcessState> state;
    {
        plat::PlatLock lock(plat::PlatMutex());
        if (ProcessEntry *entry = Processes().GetHeld(process))
            state = entry->state;
    }
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (exitCode)
        *exitCode = state->ended.load() ? state->exitCode.load() : DWORD(STILL_ACTIVE);
    return TRUE;
}

BOOL ShellExecuteExA(SHELLEXECUTEINFOA *info) {
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hProcess = 0;
    auto fail = [info](UINT reason) {
        info->hInstApp = reason;
        SetLastError(LastErrorOf(reason));
        return FALSE;
    };
    if (!IsOpenVerb(info->lpVerb) || (info->lpParameters && info->lpParameters[0]))
        return fail(SE_ERR_NOASSOC);
    const char *file = info->lpFile;
    if (!file || !file[0])
        return fail(SE_ERR_FNF);

    std::string folder;
    if (info->lpDirectory && info->lpDirectory[0]) {
        folder = plat::MapPath(info->lpDirectory);
        if (folder.empty() || !IsFolder(folder))
            return fail(SE_ERR_PNF);
    }

    std::shared_ptr<ProcessState> state;
    UINT bad = 0;
    bool toOpener = true;
    if (IsUrl(file)) {
        bad = Spawn(kOpener, true, {kOpener, plat::CodePageToUtf8(file)}, folder, &state);
    } else {
        std::string path = plat::MapPath(file);
        if (path.empty())
            return fail(SE_ERR_FNF);
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            return fail(errno == EACCES            ? SE_ERR_ACCESSDENIED
                        : IsFolder(FolderOf(path)) ? SE_ERR_FNF
                                                   : SE_ERR_PNF);
        toOpener = !(S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0);
        if (!toOpener)
            bad = Spawn(path, false, {path}, folder, &state);
        else // a mapped path is absolute, so the opener cannot take it for an option
            bad = Spawn(kOpener, true, {kOpener, path}, folder, &state);
    }
    if (bad) // without an opener on this desktop nothing here opens documents
        return fail(toOpener && (bad == SE_ERR_FNF || bad == SE_ERR_PNF) ? SE_ERR_NOASSOC : bad);
    info->hInstApp = kStarted;
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = Processes().Add(new ProcessEntry{state});
    return TRUE;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
    if (operation && operation[0])
        return SE_ERR_NOASSOC;
    if (parameters && parameters[0])
        return SE_ERR_NOASSOC;
    if (!file || !file[0])
        return SE_ERR_FNF;

    std::string program = plat::MapPath(file);
    if (program.empty())
        return SE_ERR_FNF;
    if (UINT bad = CheckProgram(program))
        return bad;
    std::string folder;
    if (directory && directory[0]) {
        folder = plat::MapPath(directory);
        if (folder.empty() || !IsFolder(folder))
            return SE_ERR_PNF;
    }
    if (UINT bad = Spawn(program, false, {program}, folder, nullptr))
        return bad;
    return kStarted;
}
