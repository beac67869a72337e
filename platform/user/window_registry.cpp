/*
 * Publishes this process's top-level windows as a small text file and searches the files of other
 * processes. PublishTopLevelWindows builds the text, compares it with the record in Last() and
 * replaces the file when something changed. FindForeignTopLevelWindow scans the same folder,
 * deletes lists that ReadList rejects and turns a match into a handle through ForeignHandle. That
 * handle is a slot in a table of process id and scope, which ForeignWindowCopy reads back for
 * SayAnotherCopyRuns. The table has its own mutex; the record in Last() has none and depends on
 * its callers being serialized.
 */
#include "platform/user/window_registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/settings.h"
#include "platform/user/window.h"
#include "platform/user/window_state.h"

namespace plat {

namespace {

// ReadList compares the whole first line with this text and refuses the file on any difference.
constexpr char kHeader[] = "TavirexWindows 1";
constexpr char kSuffix[] = ".windows";
// The line that names the copy's display; it has no tab, so readers that know only
// window lines pass over it. A list without it counts for every display.
constexpr char kScopeTag[] = "scope ";

// What this process last put on disk. An empty folder means nothing is on record, so the next
// publish with a usable folder goes through.
struct Published {
    std::string folder; // where the list was written
    std::string content;
};

Published &Last() {
    static Published p;
    return p;
}

bool OwnedFolder(const std::string &path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link fails the directory test even when it points
    // to a folder of this user.
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

// Makes the folder when missing; usable only when it is a real folder of this user.
bool UsableFolder(const std::string &path, bool privateToUser) {
    // Creating first and accepting EEXIST lets two copies start at once: whichever comes second
    // finds the folder there and goes on to the checks.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    if (!OwnedFolder(path))
        return false;
    if (privateToUser) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0)
            return false;
        // Takes away group and other access from a folder that already existed: mode 0755 has 055
        // left under the mask and is reset to 0700.
        if ((st.st_mode & 077) && chmod(path.c_str(), 0700) != 0)
            return false;
    }
    return true;
}

std::string ListPath(const std::string &folder, int pid) {
    return folder + "/" + std::to_string(pid) + kSuffix;
}

// Class names and titles may hold any byte but the line and field breaks.
std::string Escape(const std::string &s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        // The backslash is doubled so that Unescape can tell a real backslash followed by t from
        // an escaped tab.
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string &s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        // Any character other than t, n or r stands for itself, which turns a doubled backslash
        // back into one.
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

bool ReadWholeFile(const std::string &path, std::string &out) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out.clear();
    char buf[4096];
    size_t n;
    // Reads until nothing more comes instead of asking for the size, because files under /proc
    // report a size of 0.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return true;
}

// Written beside and renamed over, so a reader never sees half a list.
bool WriteWholeFile(const std::string &path, const std::string &content) {
    // The temporary file is in the same folder, so the rename stays within one file system. Its
    // name ends in .tmp, so the suffix test in FindForeignTopLevelWindow passes over it.
    std::string tmp = path + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < content.size()) {
        // write may take fewer bytes than offered, so the loop goes on from where it stopped.
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n <= 0) {
            close(fd);
            unlink(tmp.c_str());
            return false;
        }
        done += size_t(n);
    }
    close(fd);
    if (rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

// The state letter (field 3) and start time (field 22) of /proc/<pid>/stat.
bool ReadProcessStat(int pid, char &state, unsigned long long &start) {
    std::string text;
    if (!ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", text))
        return false;
    // The command name may hold spaces and parentheses: fields start after the last ')'.
    size_t close = text.rfind(')');
    // A space follows the parenthesis, so the state letter is two characters on. In "42 (a b) S 1"
    // that is the S.
    if (close == std::string::npos || close + 2 >= text.size())
        return false;
    const char *p = text.c_str() + close + 2;
    state = *p;
    // Nineteen steps lead from field 3 to field 22. On a line that is too short, p stops at the
    // terminating zero and start becomes 0.
    for (int field = 3; field < 22; field++) {
        while (*p && *p != ' ')
            p++;
        while (*p == ' ')
            p++;
    }
    start = std::strtoull(p, nullptr, 10);
    return true;
}

bool ProcessAlive(int pid, unsigned long long stamp) {
    // Zero and negative ids make kill address process groups, so they are refused beforehand.
    // EPERM means that the process exists but may not be signalled, which still counts as alive.
    if (pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM))
        return false;
    char state = 0;
    unsigned long long now = 0;
    if (!ReadProcessStat(pid, state, now))
        return true; // no /proc to ask: the signal check is all there is
    // A copy that was killed may linger unreaped; a recycled process id belongs to a
    // process that started at another time.
    if (state == 'Z' || state == 'X')
        return false;
    // A stamp of 0 means that the writer could not learn its start time; the process id alone then
    // has to do.
    return stamp == 0 || now == stamp;
}

struct ListedWindow {
    std::string className;
    std::string title;
};

// Reads one list; false when it is not a list of a live process. scope stays empty when
// the list names no display.
bool ReadList(const std::string &path, int &pid, std::string &scope, std::vector<ListedWindow> &windows) {
    std::string text;
    if (!ReadWholeFile(path, text))
        return false;
    size_t pos = 0;
    // Hands out one line without its break. A last line lacking the break is still returned, and a
    // break at the end of the text adds no empty line.
    auto nextLine = [&](std::string &line) {
        if (pos >= text.size())
            return false;
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        line = text.substr(pos, end - pos);
        pos = end + 1;
        return true;
    };
    std::string line;
    if (!nextLine(line) || line != kHeader || !nextLine(line))
        return false;
    unsigned long long stamp = 0;
    // pid is filled in before the check for life, so the caller can see whose list it was even
    // when the result is false.
    if (std::sscanf(line.c_str(), "%d %llu", &pid, &stamp) != 2)
        return false;
    if (!ProcessAlive(pid, stamp))
        return false;
    while (nextLine(line)) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            // sizeof counts the terminating zero, hence the - 1: six characters are compared and
            // then cut off. Other lines without a tab are skipped.
            if (line.compare(0, sizeof kScopeTag - 1, kScopeTag) == 0)
                scope = Unescape(line.substr(sizeof kScopeTag - 1));
            continue;
        }
        // The first tab is the separator, since Escape leaves no raw tab inside a class name or
        // title.
        windows.push_back(ListedWindow{Unescape(line.substr(0, tab)), Unescape(line.substr(tab + 1))});
    }
    return true;
}

// Copies whose windows FindWindowA handed out; a foreign handle's slot is its index + 1.
struct ForeignCopy {
    int pid = 0;
    std::string scope;
};

std::mutex &ForeignMutex() {
    static std::mutex m;
    return m;
}

std::vector<ForeignCopy> &ForeignCopies() {
    static std::vector<ForeignCopy> v;
    return v;
}

// The same process id and scope get the same slot again, so repeated searches return an equal
// handle and do not grow the table.
HWND ForeignHandle(int pid, const std::string &scope) {
    std::lock_guard<std::mutex> lock(ForeignMutex());
    std::vector<ForeignCopy> &v = ForeignCopies();
    size_t i = 0;
    while (i < v.size() && !(v[i].pid == pid && v[i].scope == scope))
        i++;
    if (i == v.size()) {
        // Slots run from 1 to kIndexMask; one more would spill out of the index bits of the
        // handle.
        if (v.size() >= kIndexMask)
            return 0;
        v.push_back(ForeignCopy{pid, scope});
    }
    // The kind sits in the top bits, a fixed 1 just above the index bits, and the slot below. The
    // first copy found gets slot 1, which leaves 0 to mean no slot.
    return (static_cast<uint32_t>(HKind::ForeignWindow) << kKindShift) | (1u << kIndexBits) |
           static_cast<uint32_t>(i + 1);
}

// "host:display.screen" -> "host:display": the screens of one X display are one place.
std::string XDisplayName(const char *display) {
    std::string name(display);
    // The dot is looked for after the last colon, so dots in a host name survive: "a.b:7.0"
    // becomes "a.b:7".
    size_t colon = name.rfind(':');
    if (colon != std::string::npos) {
        size_t dot = name.find('.', colon);
        if (dot != std::string::npos)
            name.erase(dot);
    }
    return name;
}

} // namespace

std::string CopyScope(bool headless, const char *display, const char *waylandDisplay) {
    if (headless)
        return "headless";
    // A variable that is set but empty counts as unset. With both variables set, the X display
    // decides.
    if (display && *display)
        return XDisplayName(display);
    if (waylandDisplay && *waylandDisplay)
        return waylandDisplay;
    return "headless"; // no display to show a window on
}

std::string OwnCopyScope() {
    return CopyScope(Settings().headless, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
}

bool ForeignWindowCopy(HWND h, int &pid, std::string &scope) {
    if (HandleKind(h) != HKind::ForeignWindow)
        return false;
    uint32_t slot = h & kIndexMask;
    std::lock_guard<std::mutex> lock(ForeignMutex());
    const std::vector<ForeignCopy> &v = ForeignCopies();
    // The whole handle is rebuilt and compared, so a value with a valid slot but other bits
    // between kind and index is refused.
    if (slot == 0 || slot > v.size() ||
        h != ((static_cast<uint32_t>(HKind::ForeignWindow) << kKindShift) | (1u << kIndexBits) | slot))
        return false;
    pid = v[slot - 1].pid;
    scope = v[slot - 1].scope;
    return true;
}

unsigned long long ProcessStartStamp(int pid) {
    char state = 0;
    unsigned long long start = 0;
    // 0 fits what ProcessAlive expects: it takes that stamp as unknown and skips the comparison.
    return ReadProcessStat(pid, state, start) ? start : 0;
}

std::string RuntimeFolder() {
    const std::string &asked = Settings().runtimeDir;
    // A folder named in the settings decides alone: when it is unusable the result is empty, with
    // no fallback to the places below. Its access mode is left as it is.
    if (!asked.empty())
        return UsableFolder(asked, false) ? asked : std::string();
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    // A relative path is ignored. When the folder here is unusable, the search goes on to /tmp.
    if (xdg && xdg[0] == '/') {
        std::string path = std::string(xdg) + "/OrvaneTavirex";
        if (UsableFolder(path, true))
            return path;
    }
    // The user id in the name keeps the folders of different users apart in the shared /tmp.
    std::string path = "/tmp/OrvaneTavirex-" + std::to_string(getuid());
    return UsableFolder(path, true) ? path : std::string();
}

static unsigned long long OwnStartStamp() {
    static int pid = 0;
    static unsigned long long stamp = 0;
    // Keyed by process id, so a child made by fork reads its own start time instead of keeping its
    // parent's.
    if (pid != getpid()) {
        pid = getpid();
        stamp = ProcessStartStamp(pid);
    }
    return stamp;
}

void PublishTopLevelWindows() {
    // Layout: header, then process id and start stamp, then the scope, then one line per window
    // with class name and title parted by a tab. ReadList depends on the order of the first two
    // lines.
    std::string content = std::string(kHeader) + "\n" + std::to_string(getpid()) + " " +
                          std::to_string(OwnStartStamp()) + "\n" + kScopeTag + Escape(OwnCopyScope()) + "\n";
    bool any = false;
    for (HWND h : TopLevelOrder()) {
        const WindowObj *w = Wnd(h);
        if (!w || w->destroying)
            continue;
        content += Escape(w->className) + "\t" + Escape(w->text) + "\n";
        any = true;
    }
    std::string folder = RuntimeFolder();
    Published &last = Last();
    if (folder == last.folder && content == last.content)
        return;
    // The folder has changed since the last write, so the list in the old one is removed and no
    // second copy stays behind.
    if (!last.folder.empty() && last.folder != folder)
        unlink(ListPath(last.folder, getpid()).c_str());
    // Cleared before the attempt: if the write fails, nothing is on record and the next call tries
    // again even with the same content.
    last = Published{};
    if (folder.empty())
        return;
    // With no window to list, the file is removed instead of written. The content is still
    // recorded, so further calls in that state return early.
    if (!any) {
        unlink(ListPath(folder, getpid()).c_str());
        last = Published{folder, content};
        return;
    }
    if (WriteWholeFile(ListPath(folder, getpid()), content))
        last = Published{folder, content};
}

void WithdrawTopLevelWindows() {
    // Uses the recorded folder, where the list was really written, even if the settings or
    // environment would now give another.
    Published &last = Last();
    if (!last.folder.empty())
        unlink(ListPath(last.folder, getpid()).c_str());
    last = Published{};
}

void RemoveOwnWindowList() {
    // Works out the folder anew instead of reading Last(), which another thread may be changing at
    // that moment.
    std::string folder = RuntimeFolder();
    if (!folder.empty())
        unlink(ListPath(folder, getpid()).c_str());
}

HWND FindForeignTopLevelWindow(const char *className, const char *windowName) {
    std::string folder = RuntimeFolder();
    if (folder.empty())
        return 0;
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    // The names are gathered before any list is examined, so no file is deleted while the
    // directory is still being read.
    std::vector<std::string> names;
    while (dirent *e = readdir(dir)) {
        std::string name = e->d_name;
        size_t n = sizeof kSuffix - 1;
        if (name.size() > n && name.compare(name.size() - n, n, kSuffix) == 0)
            names.push_back(name);
    }
    closedir(dir);
    // Only copies on this copy's display count: one copy runs per user and display.
    const std::string ownScope = OwnCopyScope();
    HWND found = 0;
    for (const std::string &name : names) {
        std::string path = folder + "/" + name;
        // Stays 0 when the file has no valid header or process line; such a file is then deleted
        // like that of a dead process.
        int pid = 0;
        std::string scope;
        std::vector<ListedWindow> windows;
        if (!ReadList(path, pid, scope, windows)) {
            // Left behind by a copy that ended without withdrawing it.
            if (pid != getpid())
                unlink(path.c_str());
            continue;
        }
        // A match does not end the loop: the remaining files still go through ReadList, so stale
        // ones are cleared in the same pass. The first match is kept.
        if (pid == getpid() || found || (!scope.empty() && scope != ownScope))
            continue;
        for (const ListedWindow &w : windows) {
            if (className && strcasecmp(w.className.c_str(), className) != 0)
                continue;
            if (windowName && strcasecmp(w.title.c_str(), windowName) != 0)
                continue;
            // A list without a scope was accepted for this display, so the handle records this
            // copy's own scope for it.
            found = ForeignHandle(pid, scope.empty() ? ownScope : scope);
            break;
        }
    }
    return found;
}

} // namespace plat

// Prints the notice and returns TRUE for a handle from ForeignHandle; for any other it prints
// nothing and returns FALSE. Ending the process is left to the caller. Scope ":7" with process
// 4711 reads "running on display :7 (process 4711)".
BOOL SayAnotherCopyRuns(HWND otherCopysWindow) {
    int pid = 0;
    std::string scope;
    if (!plat::ForeignWindowCopy(otherCopysWindow, pid, scope))
        return FALSE;
    std::string where = scope == "headless" ? std::string("headless") : "on display " + scope;
    std::fprintf(stderr, "Tavirex: another copy is already running %s (process %d); this one leaves.\n",
                 where.c_str(), pid);
    return TRUE;
}
