// Lists of top-level windows as another running copy leaves them in the runtime folder,
// and process ids for copies that are alive or gone.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/user/window_registry.h"

namespace winlist {

inline std::string ListPath(const std::string &folder, int pid) {
    return folder + "/" + std::to_string(pid) + ".windows";
}

// Writes the list of process pid (started at stamp): class name and title per window,
// and the display the copy runs on (none: a list that names no display).
inline bool WriteList(const std::string &folder, int pid, unsigned long long stamp,
                      const std::vector<std::pair<std::string, std::string>> &windows,
                      const char *scope = nullptr) {
    std::string text = "TavirexWindows 1\n" + std::to_string(pid) + " " + std::to_string(stamp) + "\n";
    if (scope)
        text += std::string("scope ") + scope + "\n";
    for (const auto &w : windows)
        text += w.first + "\t" + w.second + "\n";
    FILE *f = std::fopen(ListPath(folder, pid).c_str(), "wb");
    if (!f)
        return false;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return true;
}

inline bool ListExists(const std::string &folder, int pid) {
    return access(ListPath(folder, pid).c_str(), F_OK) == 0;
}

// A process of this user that runs for the whole test: the one that started us.
inline int LiveOtherProcess() {
    return static_cast<int>(getppid());
}

// The id of a process that has ended (a copy that crashed).
inline int EndedProcess() {
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return static_cast<int>(child);
}

// A process that has ended but is not collected yet (a killed copy whose parent has not
// looked); Reap collects it.
inline int UnreapedProcess() {
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    if (child > 0) {
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
    }
    return static_cast<int>(child);
}

inline void Reap(int pid) {
    waitpid(static_cast<pid_t>(pid), nullptr, 0);
}

} // namespace winlist
