// Path mapping, folders, attributes, searches and well-known folders.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "platform/kernel/file.h"
#include "platform/kernel/handle_close.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/path_map.h"
#include "platform/settings.h"

namespace plat {
namespace {

bool IsSep(char c) {
    return c == '\\' || c == '/';
}

// Folds only A to Z, whatever the locale; bytes of 128 and above must match exactly.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Avoids a doubled slash after the root: "/" and "a" give "/a". An empty dir yields the bare name,
// which stays relative.
std::string JoinPath(const std::string &dir, const std::string &name) {
    if (dir.empty() || dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// Doubles the buffer while getcwd reports ERANGE and gives up once it is larger than 1 MiB. Any
// failure yields "/", so callers never get an empty string.
std::string CurrentDir() {
    std::vector<char> buf(PATH_MAX);
    for (;;) {
        if (getcwd(buf.data(), buf.size()))
            return std::string(buf.data());
        if (errno != ERANGE || buf.size() > (1u << 20))
            return "/";
        buf.resize(buf.size() * 2);
    }
}

// Splits a native or program path into its parts (either separator).
void SplitParts(const std::string &s, size_t from, std::vector<std::string> &parts) {
    // Runs of separators count as one, and leading or trailing ones add no empty part: "/a//b/"
    // gives "a" and "b".
    size_t i = from;
    while (i < s.size()) {
        while (i < s.size() && IsSep(s[i]))
            i++;
        size_t j = i;
        while (j < s.size() && !IsSep(s[j]))
            j++;
        if (j > i)
            parts.push_back(s.substr(i, j - i));
        i = j;
    }
}

// A native folder given by a setting: made absolute, no trailing separator but for "/".
std::string NativeBase(const std::string &dir) {
    std::vector<std::string> parts;
    // A relative setting is placed under the current directory by collecting that directory's
    // parts first.
    if (dir.empty() || dir[0] != '/')
        SplitParts(CurrentDir(), 0, parts);
    SplitParts(dir, 0, parts);
    std::string out;
    for (auto &p : parts) {
        if (p == ".")
            continue;
        // Cuts the last part textually, without looking at links: "/a/b" becomes "/a". With
        // nothing left to cut, out stays empty and the result is "/".
        if (p == "..") {
            size_t slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
            continue;
        }
        out += "/" + p;
    }
    return out.empty() ? "/" : out;
}

// Uses lstat, so a link counts as existing even when its target is gone. Any lstat failure, not
// just a missing entry, reads as absent.
bool Exists(const std::string &p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// The entry of dir whose name equals name without case: the first in byte order.
bool FindNoCase(const std::string &dir, const std::string &name, std::string &found) {
    DIR *d = opendir(dir.c_str());
    if (!d)
        return false;
    bool any = false;
    while (dirent *e = readdir(d)) {
        std::string n(e->d_name);
        if (n == "." || n == "..")
            continue;
        // Directory order is arbitrary, so the smallest match is kept to give the same answer each
        // time. With "README" and "Readme" on disk, "readme" finds "README".
        if (EqualNoCase(n, name) && (!any || n < found)) {
            found = n;
            any = true;
        }
    }
    closedir(d);
    return any;
}

} // namespace

// Maps a program path and sets the last error on failure, so callers seeing an empty result just
// return their own failure value. An empty input is reported as path not found; a non-empty one
// that cannot be mapped is a bad path name.
std::string MappedOrError(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::string();
    }
    std::string m = MapPath(path);
    if (m.empty())
        SetLastError(*path ? ERROR_BAD_PATHNAME : ERROR_PATH_NOT_FOUND);
    return m;
}

bool EqualNoCase(const std::string &a, const std::string &b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// Orders by folded bytes taken as unsigned, so bytes above 127 sort after ASCII. If one name is a
// prefix of the other, the shorter comes first.
int CompareNoCase(const std::string &a, const std::string &b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        unsigned char x = static_cast<unsigned char>(LowerAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Matches the whole name without case. "*.*" is handled up front because it must also match names
// that have no dot.
bool WildcardMatch(const char *pattern, const char *name) {
    if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0)
        return true;
    // Iterative glob with one backtrack point (the last '*').
    const char *p = pattern, *n = name;
    const char *starP = nullptr, *starN = nullptr;
    while (*n) {
        if (*p == '*') {
            // Remembers where to resume: the pattern just after this star, and the first name
            // character it has not yet absorbed. An earlier star needs no further retries.
            starP = ++p;
            starN = n;
        } else if (*p == '?' || (*p && LowerAscii(*p) == LowerAscii(*n))) {
            p++;
            n++;
        } else if (starP) {
            // The star absorbs one more character and matching restarts behind it. For "*ab" on
            // "aab", 'b' fails at the second 'a'; the retry from there matches "ab".
            p = starP;
            n = ++starN;
        } else {
            return false;
        }
    }
    // At the end of the name only stars may remain, since they match nothing: "a*" accepts "a",
    // but "a?" does not.
    while (*p == '*')
        p++;
    return *p == 0;
}

// Turns a program path into a native one in three steps: choose a root, reduce "." and ".." as
// text, then walk the disk to find the real spelling of each part. The result need not exist, so
// it can name a file about to be created. An empty result means a null or empty path, a device
// name or an incomplete UNC path. rootOut, if given, is written only on success.
std::string MapPathWithRoot(const char *winPath, std::string *rootOut) {
    if (!winPath || !*winPath)
        return std::string();
    std::string s(winPath);
    std::string root;
    std::vector<std::string> parts;
    size_t floor = 0; // parts ".." cannot remove
    size_t rest = 0;
    const bool unc = s.size() >= 2 && IsSep(s[0]) && IsSep(s[1]);
    if (unc) {
        // "\\.\" and "\\?\" are device namespaces we do not offer.
        if (s.size() >= 3 && (s[2] == '.' || s[2] == '?') && (s.size() == 3 || IsSep(s[3])))
            return std::string();
        // Network paths live in a folder under drive C's root: "\\srv\pub\x" becomes UNC/srv/pub/x
        // there.
        root = JoinPath(NativeBase(DriveRoot('C')), "UNC");
        // Server and share form the root once both are named; "." and ".." among them are
        // handled as anywhere else, so they never leave the UNC folder.
        rest = 2;
    } else if (s.size() >= 2 && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')) &&
               s[1] == ':') {
        root = NativeBase(DriveRoot(s[0]));
        rest = 2; // "C:name" is taken from the drive's root: there is no per-drive directory
    } else if (IsSep(s[0])) {
        root = "/";
        rest = 1;
    } else {
        // The current directory is loaded as ordinary parts under "/", so ".." in a relative path
        // can climb out of it.
        root = "/";
        SplitParts(CurrentDir(), 0, parts);
        floor = 0;
        rest = 0;
    }

    std::vector<std::string> given;
    if (rest < s.size())
        SplitParts(s, rest, given);
    for (auto &p : given) {
        if (p == ".")
            continue;
        // At the floor ".." is dropped rather than refused. With a drive path the parts start
        // empty, so "C:\..\a" still ends as "a" inside the drive's root.
        if (p == "..") {
            if (parts.size() > floor)
                parts.pop_back();
            continue;
        }
        parts.push_back(p);
        // From here on server and share are fixed: "\\srv\pub\..\x" keeps both and ends in
        // srv/pub/x.
        if (unc && parts.size() == 2)
            floor = 2;
    }
    if (unc && floor != 2)
        return std::string(); // a UNC path names at least server and share

    // Resolve each part against the disk.
    std::string cur = root;
    // Once one part is missing nothing below it can exist, so the remaining parts are appended as
    // given without searching.
    bool missing = !Exists(cur);
    std::string rootResolved;
    for (size_t i = 0; i < parts.size(); i++) {
        std::string next = JoinPath(cur, parts[i]);
        // An exact spelling wins; the directory is scanned without case only when that fails. This
        // lets names differing only in case each be reached.
        if (!missing && !Exists(next)) {
            std::string found;
            if (FindNoCase(cur, parts[i], found))
                next = JoinPath(cur, found);
            else
                missing = true;
        }
        cur = next;
        // For a UNC path this captures the share folder as spelled on disk. With a floor of 0 it
        // never fires, and root itself is reported below.
        if (i + 1 == floor)
            rootResolved = cur;
    }
    if (rootOut)
        *rootOut = floor ? rootResolved : root;
    return cur;
}

std::string MapPath(const char *winPath) {
    return MapPathWithRoot(winPath, nullptr);
}

// Picks the first absolute path among XDG_CONFIG_HOME, HOME and the password entry's home, with
// /tmp as the last resort. It only builds the name; creating the folder is left to the caller.
std::string UserConfigDir() {
    std::string base;
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            struct passwd *pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        base = (home && home[0] == '/') ? JoinPath(home, ".config") : std::string("/tmp");
    }
    return JoinPath(NativeBase(base), "OrvaneTavirex");
}

// Creates every missing level from the top down. Levels already made stay behind when a later one
// fails.
bool MakeDirs(const std::string &nativePath) {
    std::vector<std::string> parts;
    SplitParts(nativePath, 0, parts);
    std::string cur = nativePath.size() && nativePath[0] == '/' ? "/" : "";
    for (auto &p : parts) {
        cur = JoinPath(cur, p);
        // EEXIST also covers a plain file of that name, so the stat at the end checks that the
        // full path really is a folder.
        if (mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Translates errno to a Windows error code. Values not listed become access denied, so an unknown
// failure never reads as success.
DWORD ErrorFromErrno(int e) {
    switch (e) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EBUSY:
        return ERROR_SHARING_VIOLATION;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// ENOENT does not tell a missing file from a missing folder, so the parent is checked to choose
// between the two codes. The errno value arrives as a copy, so the stat here cannot disturb it.
void SetLastErrorFromErrno(int e, const std::string &nativePath) {
    DWORD code = ErrorFromErrno(e);
    if (e == ENOENT && !nativePath.empty()) {
        size_t slash = nativePath.find_last_of('/');
        // For "/a/b.txt" the parent is "/a". For "/b.txt" the slash is at 0, and one character is
        // kept so that the parent is "/" and not empty.
        std::string dir =
            slash == std::string::npos ? std::string(".") : nativePath.substr(0, slash ? slash : 1);
        struct stat st;
        if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            code = ERROR_PATH_NOT_FOUND;
    }
    SetLastError(code);
}

} // namespace plat

using namespace plat;

namespace {

// Copies a path out under the size-then-buffer rule: the length written, or the size
// needed (terminating zero included) when it does not fit.
DWORD CopyPathOut(const std::string &s, LPSTR buffer, DWORD size) {
    // Success returns less than size and failure more, or any non-zero need for a null buffer.
    // "/tmp/" with size 6 returns 5; with size 5 it returns 6 and writes nothing.
    if (!buffer || size < s.size() + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return static_cast<DWORD>(s.size() + 1);
    }
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return static_cast<DWORD>(s.size());
}

FILETIME ToFileTime(const struct timespec &ts) {
    // 100 ns ticks since 1601-01-01.
    int64_t secs = static_cast<int64_t>(ts.tv_sec) + 11644473600LL;
    // Unix time 0 is 11644473600 seconds after the shift, thus 116444736000000000 ticks. A time
    // before 1601 becomes 0 instead of wrapping to a huge unsigned value.
    uint64_t ticks =
        secs < 0 ? 0 : static_cast<uint64_t>(secs) * 10000000ull + static_cast<uint64_t>(ts.tv_nsec) / 100;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

// Read-only means that no one has a write bit: 0444 is, 0644 is not. Whether the current user may
// write is not considered. Everything but a folder is marked archive.
DWORD AttributesOf(const struct stat &st) {
    DWORD a = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & 0222) == 0)
        a |= FILE_ATTRIBUTE_READONLY;
    return a;
}

// A search is a snapshot taken by FindFirstFileA; later changes on disk do not show. A stored
// state has at least one entry, and next is the index FindNextFileA delivers next.
struct FindState {
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

HandleTable<FindState, HKind::FindFile> &Finds() {
    static HandleTable<FindState, HKind::FindFile> t;
    return t;
}

} // namespace

// Frees the same table entry as FindClose, but leaves the last error alone on failure.
bool plat::CloseFindHandle(uint32_t h) {
    return Finds().Free(h);
}

// ---------------------------------------------------------------------------------
// Descriptor-style path calls

int _access(const char *path, int mode) {
    // Only bits 2 (write) and 4 (read) are accepted, and 0 asks for mere existence. Failures go to
    // errno here, not to the last error.
    if (!path || (mode & ~6)) {
        errno = EINVAL;
        return -1;
    }
    std::string m = MapPath(path);
    if (m.empty()) {
        errno = ENOENT;
        return -1;
    }
    int how = F_OK;
    if (mode & 2)
        how |= W_OK;
    if (mode & 4)
        how |= R_OK;
    return access(m.c_str(), how) == 0 ? 0 : -1;
}

// Makes one level only, so the parent must exist. A null path and one that cannot be mapped both
// report ENOENT.
int _mkdir(const char *path) {
    std::string m = path ? MapPath(path) : std::string();
    if (m.empty()) {
        errno = ENOENT;
        return -1;
    }
    return mkdir(m.c_str(), 0777) == 0 ? 0 : -1;
}

int _unlink(const char *path) {
    std::string m = path ? MapPath(path) : std::string();
    if (m.empty()) {
        errno = ENOENT;
        return -1;
    }
    struct stat st;
    // Folders are refused with EACCES before unlink is tried, since Linux would report EISDIR.
    // Because lstat does not follow links, a link to a folder can still be removed.
    if (lstat(m.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EACCES;
        return -1;
    }
    return unlink(m.c_str()) == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------------
// Folders and attributes

BOOL CreateDirectoryA(LPCSTR path, SECURITY_ATTRIBUTES *) {
    std::string m = MappedOrError(path);
    if (m.empty())
        return FALSE;
    if (mkdir(m.c_str(), 0777) != 0) {
        int e = errno;
        // For mkdir ENOENT means a missing parent, so the code is set directly without the
        // file-or-folder check.
        if (e == ENOENT)
            SetLastError(ERROR_PATH_NOT_FOUND);
        else
            SetLastErrorFromErrno(e, m);
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
    std::string m = MappedOrError(path);
    if (m.empty())
        return FALSE;
    if (rmdir(m.c_str()) != 0) {
        int e = errno;
        // rmdir needs its own cases: POSIX lets it report a non-empty folder as EEXIST, which the
        // general table would turn into "already exists".
        if (e == ENOTDIR)
            SetLastError(ERROR_DIRECTORY);
        else if (e == EEXIST)
            SetLastError(ERROR_DIR_NOT_EMPTY);
        else
            SetLastErrorFromErrno(e, m);
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) {
    std::string m = MappedOrError(path);
    if (m.empty())
        return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    // stat follows links, so the attributes are those of the target, and a link whose target is
    // gone fails.
    if (stat(m.c_str(), &st) != 0) {
        SetLastErrorFromErrno(errno, m);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
    std::string m = MappedOrError(path);
    if (m.empty())
        return FALSE;
    struct stat st;
    if (stat(m.c_str(), &st) != 0) {
        SetLastErrorFromErrno(errno, m);
        return FALSE;
    }
    mode_t mode = st.st_mode & 07777;
    // Only the read-only bit has an effect. Setting it turns 0664 into 0444; clearing it adds just
    // the owner's write bit, giving 0644, so group write does not come back. A mode that already
    // has a write bit is left as it is.
    mode_t want =
        (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : ((mode & 0222) ? mode : (mode | 0200));
    // Skipping a chmod that changes nothing lets the call succeed on files the user may not
    // change.
    if (want != mode && chmod(m.c_str(), want) != 0) {
        SetLastErrorFromErrno(errno, m);
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------
// Searches

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA *data) {
    if (!pattern || !data || !*pattern) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string p(pattern);
    // Splits at the last separator: "C:\Data\*.txt" gives "C:\Data\" and "*.txt". Only the name
    // part is matched as a wildcard; the folder part is mapped literally.
    size_t sep = p.find_last_of("\\/");
    std::string dirPart, namePart;
    if (sep != std::string::npos) {
        dirPart = p.substr(0, sep + 1);
        namePart = p.substr(sep + 1);
    } else if (p.size() >= 2 && p[1] == ':') {
        // "C:*.txt" searches the drive's root, because "C:" alone maps there.
        dirPart = p.substr(0, 2);
        namePart = p.substr(2);
    } else {
        dirPart = ".";
        namePart = p;
    }
    // A pattern ending in a separator names no entry and is refused, even if the folder exists.
    if (namePart.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string root;
    std::string dir = MapPathWithRoot(dirPart.c_str(), &root);
    DIR *d = dir.empty() ? nullptr : opendir(dir.c_str());
    if (!d) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The top of a drive or share shows no "." and "..", so the program sees nothing above it.
    bool isRoot = dir == root || dir == "/";
    auto state = std::make_unique<FindState>();
    std::vector<std::string> names;
    while (dirent *e = readdir(d)) {
        std::string n(e->d_name);
        bool dot = n == "." || n == "..";
        // A name of MAX_PATH bytes or more would not fit cFileName with its terminating zero.
        if ((dot && isRoot) || n.size() >= MAX_PATH)
            continue;
        if (WildcardMatch(namePart.c_str(), n.c_str()))
            names.push_back(n);
    }
    closedir(d);
    // Disk order is arbitrary, so names are sorted: "." and ".." first, then without case. The
    // final byte comparison fixes the order of names that differ only in case.
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        bool da = a == "." || a == "..", db = b == "." || b == "..";
        if (da != db)
            return da;
        int c = CompareNoCase(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    for (auto &n : names) {
        struct stat st;
        std::string full = dir == "/" ? "/" + n : dir + "/" + n;
        // lstat is the fallback that keeps a link with a missing target in the list. An entry
        // deleted since the directory was read fails both and is left out.
        if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0)
            continue;
        WIN32_FIND_DATAA fd;
        std::memset(&fd, 0, sizeof(fd));
        fd.dwFileAttributes = AttributesOf(st);
        // The write time also serves as creation time, since struct stat carries none.
        fd.ftCreationTime = ToFileTime(st.st_mtim);
        fd.ftLastAccessTime = ToFileTime(st.st_atim);
        fd.ftLastWriteTime = ToFileTime(st.st_mtim);
        uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        fd.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        fd.nFileSizeLow = static_cast<DWORD>(size);
        std::memcpy(fd.cFileName, n.c_str(), n.size() + 1);
        state->entries.push_back(fd);
    }
    if (state->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = state->entries[0];
    state->next = 1;
    // Ownership passes to the table. When full, Add deletes the state and returns 0, so the
    // failure branch has nothing to free.
    HANDLE h = Finds().Add(state.release());
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA *data) {
    // Held from lookup to copy, so another thread's FindClose cannot delete the state in between.
    PlatLock lock(PlatMutex());
    FindState *s = Finds().Get(find);
    if (!s || !data) {
        SetLastError(s ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Reaching the end does not free the search; further calls fail the same way until the handle
    // is closed.
    if (s->next >= s->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = s->entries[s->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    if (!Finds().Free(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------
// Well-known folders and names

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
    std::string dir = "/tmp";
    const char *t = std::getenv("TMPDIR");
    struct stat st;
    // TMPDIR counts only if it is absolute and an existing folder; otherwise /tmp is used.
    if (t && t[0] == '/' && stat(t, &st) == 0 && S_ISDIR(st.st_mode))
        dir = NativeBase(t);
    // The result ends in a slash so that callers can append a name. NativeBase already returns "/"
    // for the root, hence the test.
    if (dir.back() != '/')
        dir += '/';
    return CopyPathOut(dir, buffer, size);
}

// A non-zero unique only formats a name, without touching the disk, and is returned unchanged.
// Zero searches for a free number, creates the empty file and returns that number. 0 means
// failure.
UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR out) {
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string dir = MappedOrError(folder);
    if (dir.empty())
        return 0;
    std::string pre;
    // At most the first three characters of the prefix are used; a null prefix counts as empty.
    for (int i = 0; prefix && i < 3 && prefix[i]; i++)
        pre += prefix[i];
    auto nameFor = [&](UINT n) {
        char tail[16];
        // Only the low 16 bits reach the name: 0x12345 gives "2345.TMP".
        std::snprintf(tail, sizeof(tail), "%X.TMP", n & 0xFFFFu);
        return JoinPath(dir, pre + tail);
    };
    auto emit = [&](const std::string &path) {
        // The call has no size argument, so out must hold MAX_PATH bytes; longer paths are refused
        // before the copy.
        if (path.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return false;
        }
        std::memcpy(out, path.c_str(), path.size() + 1);
        return true;
    };
    if (unique != 0)
        return emit(nameFor(unique)) ? unique : 0;

    static std::atomic<unsigned> calls{0};
    // Mixing process id, time and a call counter spreads the starting points, so callers seldom
    // try the same taken names. The counter is atomic because threads share it.
    unsigned start = (static_cast<unsigned>(getpid()) * 31u + static_cast<unsigned>(time(nullptr)) +
                      calls.fetch_add(1) * 7919u) &
                     0xFFFFu;
    // Tries every 16-bit number once, wrapping at the top. From 0xFFFF the next is 0, which is
    // skipped because a return of 0 means failure, and then 1.
    for (unsigned i = 0; i < 0x10000u; i++) {
        UINT n = (start + i) & 0xFFFFu;
        if (n == 0)
            continue;
        std::string path = nameFor(n);
        if (path.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        // O_EXCL makes the check and the creation one step, so two callers cannot get the same
        // name. The file stays on disk to hold the name.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            emit(path);
            return n;
        }
        // Only a taken name is worth another number; other errors would repeat for each one.
        if (errno != EEXIST) {
            int e = errno;
            SetLastError(e == ENOENT || e == ENOTDIR ? ERROR_DIRECTORY : ErrorFromErrno(e));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

// Returns the native path with real on-disk spelling where parts exist. The file itself may be
// missing.
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR *filePart) {
    if (filePart)
        *filePart = nullptr;
    std::string m = MappedOrError(name);
    if (m.empty())
        return 0;
    DWORD r = CopyPathOut(m, buffer, size);
    // When the buffer is too small r is m.size() + 1, so equality means the copy was made. For
    // "/data/a.txt" the last slash is at 5 and filePart points at buffer + 6. For "/" it stays
    // null.
    if (r == m.size() && filePart) {
        size_t slash = m.find_last_of('/');
        if (slash != std::string::npos && slash + 1 < m.size())
            *filePart = buffer + slash + 1;
    }
    return r;
}

BOOL GetDiskFreeSpaceA(LPCSTR root, DWORD *sectorsPerCluster, DWORD *bytesPerSector, DWORD *freeClusters,
                       DWORD *totalClusters) {
    std::string m = root ? MapPath(root) : CurrentDir();
    struct statvfs vs;
    if (m.empty() || statvfs(m.c_str(), &vs) != 0) {
        SetLastErrorFromErrno(m.empty() ? ENOENT : errno, m);
        return FALSE;
    }
    // f_blocks and f_bavail are counted in f_frsize units; f_bsize is used only when that is 0.
    uint64_t unit = vs.f_frsize ? vs.f_frsize : vs.f_bsize;
    uint64_t total = static_cast<uint64_t>(vs.f_blocks) * unit;
    uint64_t avail = static_cast<uint64_t>(vs.f_bavail) * unit;
    uint64_t spc = unit >= 512 ? unit / 512 : 1;
    // Doubles the cluster size until the cluster count fits 32 bits. 32 TiB in 4096-byte units
    // starts at 8 sectors and 2^33 clusters, and ends at 32 sectors and 2^31 clusters. Free space
    // is then divided by the same size.
    while (total / (spc * 512) > 0xFFFFFFFFull)
        spc *= 2;
    if (sectorsPerCluster)
        *sectorsPerCluster = static_cast<DWORD>(spc);
    if (bytesPerSector)
        *bytesPerSector = 512;
    if (freeClusters)
        *freeClusters = static_cast<DWORD>(avail / (spc * 512));
    if (totalClusters)
        *totalClusters = static_cast<DWORD>(total / (spc * 512));
    return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    // Gives the native path with forward slashes, not a drive-letter form.
    return CopyPathOut(CurrentDir(), buffer, size);
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
    std::string m = MappedOrError(path);
    if (m.empty())
        return FALSE;
    // Changes the directory of the whole process, which MapPathWithRoot reads for each relative
    // path, so every thread's relative paths shift with it.
    if (chdir(m.c_str()) != 0) {
        int e = errno;
        SetLastError(e == ENOENT ? ERROR_FILE_NOT_FOUND
                                 : (e == ENOTDIR ? ERROR_DIRECTORY : ErrorFromErrno(e)));
        return FALSE;
    }
    return TRUE;
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    // Offers a private folder in the user's configuration and creates it on demand, so the
    // returned path exists.
    std::string dir = JoinPath(UserConfigDir(), "Windows");
    if (!MakeDirs(dir)) {
        SetLastErrorFromErrno(errno, dir);
        return 0;
    }
    return CopyPathOut(dir, buffer, size);
}

DWORD GetModuleFileNameA(HMODULE, LPSTR buffer, DWORD size) {
    std::vector<char> buf(PATH_MAX + 1);
    // Reads the running program's own path from the proc file system, whatever module was asked
    // for. readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) {
        SetLastErrorFromErrno(errno);
        return 0;
    }
    std::string path(buf.data(), static_cast<size_t>(n));
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Unlike CopyPathOut, a short buffer gets a cut, terminated path and the return value is size.
    // "/opt/app" with size 5 yields "/opt" and 5.
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}
