// ShellExecuteA by posix_spawn: the program is run directly, never through a shell, so no
// part of a path can become a command.
#include "platform/shell/shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/kernel/path_map.h"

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

} // namespace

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

    char *argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    int e = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv, environ);
    if (e != 0)
        return SpawnError(e);
    // Nobody waits for the program; a thread takes its exit status so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return kStarted;
}
