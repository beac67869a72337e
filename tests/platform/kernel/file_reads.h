// Counts how many times a file is read through, from the kernel's file events: each run of
// reads between an opening and its closing counts once, and an opening that reads nothing
// (a check that the file is there) does not count. Linux's inotify; tests skip when no
// watch can be set.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace systest {

class FileReadCounter {
  public:
    // nativePath: the file as the system names it (no drive letters).
    explicit FileReadCounter(const std::string &nativePath) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            watch_ = inotify_add_watch(fd_, nativePath.c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE);
    }
    ~FileReadCounter() {
        if (fd_ >= 0)
            close(fd_);
    }
    FileReadCounter(const FileReadCounter &) = delete;
    FileReadCounter &operator=(const FileReadCounter &) = delete;

    bool Available() const { return fd_ >= 0 && watch_ >= 0; }

    // Readings since the watch was set or since the last call.
    int Take() {
        int readings = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                const bool access = (event->mask & IN_ACCESS) != 0;
                // The kernel folds repeated reads into one event; a run is counted once anyway.
                if (access && !reading_)
                    readings++;
                reading_ = access;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return readings;
    }

  private:
    int fd_ = -1;
    int watch_ = -1;
    bool reading_ = false;
};

} // namespace systest
