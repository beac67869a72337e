// C streams with text-mode translation, descriptors, file handles, and the calls that
// delete, move and copy files.
#include "platform/kernel/file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/handle_close.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/path_map.h"

using namespace plat;

namespace {

// ---------------------------------------------------------------------------------
// Text-mode streams. The C library sees translated bytes through a cookie; the cookie
// keeps a raw read-ahead buffer of its own, and the stream itself is unbuffered, so the
// position the library asks for is always the disk offset of the next unread byte.

struct TextStream {
    // Open descriptor, closed by TextClose. Its kernel offset stands behind the buffered bytes, so
    // the position the program sees is that offset minus (len - idx). The buffer keeps idx <= len
    // <= 4096.
    int fd = -1;
    unsigned char raw[4096];
    size_t len = 0; // raw bytes in the buffer
    size_t idx = 0; // next unread raw byte
};

// Loops because write may take only part of the data. On failure some bytes may already be in the
// file, and errno is still the one from write, which callers such as WriteFile and CopyNative turn
// into an error code.
bool WriteAll(int fd, const char *p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Moves the unread bytes from idx on to the front and reads more behind them.
// Returns the number of new bytes, 0 at the end, -1 on error.
ssize_t Refill(TextStream *t) {
    // TextRead calls this with the buffer used up or with one CR left, so keep is 0 or 1 and at
    // least 4095 bytes are free. That is why a read of 0 bytes means the end of the file and not a
    // full buffer.
    size_t keep = t->len - t->idx;
    std::memmove(t->raw, t->raw + t->idx, keep);
    t->idx = 0;
    t->len = keep;
    for (;;) {
        ssize_t n = read(t->fd, t->raw + keep, sizeof(t->raw) - keep);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0)
            t->len += static_cast<size_t>(n);
        return n;
    }
}

// Fills buf with translated bytes until size is reached or the file ends. The disk bytes "a CR LF
// b" come out as "a LF b": idx moves by 4 while out grows by 3.
ssize_t TextRead(void *cookie, char *buf, size_t size) {
    auto *t = static_cast<TextStream *>(cookie);
    size_t out = 0;
    while (out < size) {
        if (t->idx == t->len) {
            ssize_t n = Refill(t);
            // Bytes already translated are reported before the error; the next call tries the read
            // again and returns -1 if it still fails.
            if (n < 0)
                return out ? static_cast<ssize_t>(out) : -1;
            if (n == 0)
                break;
        }
        unsigned char c = t->raw[t->idx];
        if (c == '\r') {
            // Refill moves the CR to raw[0] and sets idx to 0, so c still matches the current
            // byte. At the end of the file nothing is added, the LF test below fails on its length
            // check, and the CR is passed on alone.
            if (t->idx + 1 == t->len) {
                // Need the next byte to know whether this CR ends a line.
                ssize_t n = Refill(t);
                if (n < 0)
                    return out ? static_cast<ssize_t>(out) : -1;
            }
            if (t->idx + 1 < t->len && t->raw[t->idx + 1] == '\n') {
                buf[out++] = '\n';
                t->idx += 2;
                continue;
            }
        }
        buf[out++] = static_cast<char>(c);
        t->idx++;
    }
    return static_cast<ssize_t>(out);
}

// Gives back the read-ahead so the descriptor stands at the logical position.
bool DropReadAhead(TextStream *t) {
    // With 4096 bytes read and idx at 100, the descriptor is moved back by 3996 to offset 100.
    // Without this a write after a read would land behind the read-ahead instead of where the
    // program stands. The buffer is emptied only once the seek has worked.
    if (t->len > t->idx) {
        off_t back = static_cast<off_t>(t->len - t->idx);
        if (lseek(t->fd, -back, SEEK_CUR) < 0)
            return false;
    }
    t->len = t->idx = 0;
    return true;
}

ssize_t TextWrite(void *cookie, const char *buf, size_t size) {
    auto *t = static_cast<TextStream *>(cookie);
    if (!DropReadAhead(t))
        return -1;
    char chunk[8192];
    size_t used = 0;
    for (size_t i = 0; i < size; i++) {
        // One input byte can become two (LF to CR LF), so room for two is required before each
        // step.
        if (used + 2 > sizeof(chunk)) {
            if (!WriteAll(t->fd, chunk, used))
                return -1;
            used = 0;
        }
        if (buf[i] == '\n')
            chunk[used++] = '\r';
        chunk[used++] = buf[i];
    }
    if (used && !WriteAll(t->fd, chunk, used))
        return -1;
    // Counts the caller's bytes, not the added CRs, because the C library compares the result with
    // the size it handed over.
    return static_cast<ssize_t>(size);
}

int TextSeek(void *cookie, off64_t *pos, int whence) {
    auto *t = static_cast<TextStream *>(cookie);
    off_t cur = lseek(t->fd, 0, SEEK_CUR);
    if (cur < 0)
        return -1;
    // With the descriptor at 4096, len 4096 and idx 10, the program stands at offset 10.
    off_t logical = cur - static_cast<off_t>(t->len - t->idx);
    if (whence == SEEK_CUR && *pos == 0) {
        *pos = logical; // ftell: keep the read-ahead
        return 0;
    }
    off_t r;
    // A relative move starts from the logical position, so it is turned into an absolute one;
    // passing SEEK_CUR on would count from behind the read-ahead. Distances are in disk bytes,
    // with CRs included.
    if (whence == SEEK_CUR)
        r = lseek(t->fd, logical + *pos, SEEK_SET);
    else
        r = lseek(t->fd, *pos, whence);
    if (r < 0)
        return -1;
    // The buffered bytes belong to the old position. They are dropped only after the seek worked,
    // so a failed seek leaves offset and buffer in step.
    t->len = t->idx = 0;
    *pos = r;
    return 0;
}

// Called by fclose through the cookie. The TextStream is freed even when close reports an error,
// so the cookie must not be used afterwards.
int TextClose(void *cookie) {
    auto *t = static_cast<TextStream *>(cookie);
    int r = close(t->fd);
    delete t;
    return r;
}

// Result of ParseMode. flags go to open, which does the creating and truncating; libcMode only
// tells the C library which directions the stream allows.
struct ModeInfo {
    int flags = 0;
    bool binary = false;
    std::string libcMode; // "r", "w+", ... without b/t
};

// The first letter picks the base mode and the rest may come in any order: "rb+" and "r+b" both
// give O_RDWR, binary and libcMode "r+". If both b and t occur, the last one counts. The caller
// passes a fresh ModeInfo, so text is the default.
bool ParseMode(const char *mode, ModeInfo &m) {
    if (!mode)
        return false;
    char base = mode[0];
    bool plus = false;
    for (const char *p = mode + 1; *p; p++) {
        if (*p == '+')
            plus = true;
        else if (*p == 'b')
            m.binary = true;
        else if (*p == 't')
            m.binary = false;
        // Other run-time library letters (c, n, S, R, T, D) carry hints only.
    }
    switch (base) {
    case 'r':
        m.flags = plus ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        return false;
    }
    m.libcMode = std::string(1, base) + (plus ? "+" : "");
    return true;
}

// ---------------------------------------------------------------------------------
// File handles

struct FileState {
    // Closed when the last shared_ptr to this state goes. A call that is still reading or writing
    // holds its own share, so closing the handle meanwhile cannot pull the descriptor away or let
    // its number be reused under that call.
    int fd = -1;
    ~FileState() {
        if (fd >= 0)
            close(fd);
    }
};

struct FileRef {
    std::shared_ptr<FileState> state;
};

// Built on first use, so it does not depend on the order in which static objects of different
// modules are set up.
HandleTable<FileRef, HKind::File> &Files() {
    static HandleTable<FileRef, HKind::File> t;
    return t;
}

// The lock covers only the lookup. Callers get their own share of the state and do their disk work
// without the lock, so a slow read does not hold up other handle users.
std::shared_ptr<FileState> FileOf(HANDLE h) {
    PlatLock lock(PlatMutex());
    FileRef *r = Files().Get(h);
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return r->state;
}

// Needed because opening a folder read-only succeeds on Linux. Asking the descriptor rather than
// the path ensures that the answer is about the thing actually opened.
bool IsDirFd(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies an open file's contents and permissions into a new or emptied file.
bool CopyData(int in, int out) {
    // Only bytes are moved here; CopyNative sets permissions and times afterwards. On failure
    // errno is left for CopyNative to read at once.
    char buf[65536];
    for (;;) {
        ssize_t n = read(in, buf, sizeof(buf));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAll(out, buf, static_cast<size_t>(n)))
            return false;
    }
}

// Copies the file at src (native) to dst (native). failIfExists: refuses an existing
// destination with ERROR_FILE_EXISTS.
bool CopyNative(const std::string &src, const std::string &dst, bool failIfExists) {
    int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetLastErrorFromErrno(errno, src);
        return false;
    }
    struct stat st;
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(in);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    struct stat dst0;
    // These checks must come before the open below, because O_TRUNC would already have emptied the
    // destination. stat follows links, so a link to the source is also recognised as the same file
    // by device and inode.
    if (stat(dst.c_str(), &dst0) == 0) {
        if (failIfExists) {
            close(in);
            SetLastError(ERROR_FILE_EXISTS);
            return false;
        }
        if (dst0.st_dev == st.st_dev && dst0.st_ino == st.st_ino) {
            close(in); // emptying the destination would destroy the source
            SetLastError(ERROR_SHARING_VIOLATION);
            return false;
        }
        if (S_ISDIR(dst0.st_mode)) {
            close(in);
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
    }
    // O_EXCL covers a destination that appears between the stat above and this open; the resulting
    // EEXIST gives the same ERROR_FILE_EXISTS.
    int out = open(dst.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC), 0666);
    if (out < 0) {
        // Saved first, since close may change errno.
        int e = errno;
        close(in);
        if (e == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            SetLastErrorFromErrno(e, dst);
        return false;
    }
    bool ok = CopyData(in, out);
    int e = errno;
    if (ok) {
        // Done after the data and through the open descriptor: a source with mode 0444 gives a
        // read-only copy, yet the writes have already gone through. Unlike the mode given to open,
        // fchmod is not reduced by the umask.
        fchmod(out, st.st_mode & 0777);
        // Set last, because writing the data updates the time of last change. The source times
        // were taken before it was read.
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
    }
    // Some file systems report a failed write only at close, so this counts as a failed copy. An
    // earlier error keeps its own code.
    if (close(out) != 0 && ok) {
        ok = false;
        e = errno;
    }
    close(in);
    if (!ok) {
        // Removes the partial copy. An older destination was emptied at open, so its contents do
        // not come back.
        unlink(dst.c_str());
        SetLastErrorFromErrno(e, dst);
    }
    return ok;
}

} // namespace

bool plat::CloseFileHandle(uint32_t h) {
    return Files().Free(h);
}

// ---------------------------------------------------------------------------------
// Streams

FILE *FileOpen(const char *path, const char *mode) {
    ModeInfo mi;
    if (!path || !ParseMode(mode, mi)) {
        errno = EINVAL;
        return nullptr;
    }
    std::string m = MapPath(path);
    if (m.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    // The creating, truncating or appending set by the mode happens here; the stream calls below
    // only wrap the descriptor.
    int fd = open(m.c_str(), mi.flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    if (IsDirFd(fd)) {
        close(fd);
        errno = EACCES;
        return nullptr;
    }
    if (mi.binary) {
        // Once fdopen succeeds the stream owns the descriptor and fclose closes it. On failure it
        // is still ours to close, with errno kept for the caller.
        FILE *f = fdopen(fd, (mi.libcMode + "b").c_str());
        if (!f) {
            int e = errno;
            close(fd);
            errno = e;
        }
        return f;
    }
    auto *t = new TextStream;
    t->fd = fd;
    cookie_io_functions_t io{TextRead, TextWrite, TextSeek, TextClose};
    FILE *f = fopencookie(t, mi.libcMode.c_str(), io);
    if (!f) {
        // No stream exists, so TextClose will not run; descriptor and cookie are released by hand.
        int e = errno;
        close(fd);
        delete t;
        errno = e;
        return nullptr;
    }
    // Has to come before the first read or write on the stream.
    setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

bool FileReadable(const char *path) {
    FILE *f = FileOpen(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// ---------------------------------------------------------------------------------
// Descriptors

int _open(const char *path, int oflag, int pmode) {
    std::string m = path ? MapPath(path) : std::string();
    if (m.empty()) {
        errno = ENOENT;
        return -1;
    }
    // The two bits must not reach open, where they can mean something else: 0x4000, for example,
    // is O_DIRECT on x86 Linux.
    int flags = oflag & ~(O_BINARY | O_TEXT);
    // Matters only when the call creates the file, and the umask still applies. Even with 0444 the
    // descriptor returned here can write if oflag asks for it.
    mode_t perms = (pmode & _S_IWRITE) ? 0666 : 0444;
    int fd = open(m.c_str(), flags | O_CLOEXEC, perms);
    if (fd >= 0 && IsDirFd(fd)) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

int _commit(int fd) {
    for (;;) {
        int r = fsync(fd);
        if (r < 0 && errno == EINTR)
            continue;
        return r;
    }
}

int _read(int fd, void *buffer, unsigned count) {
    if (!buffer && count) {
        errno = EINVAL;
        return -1;
    }
    // The result is an int, so a larger request is cut to 2147483647 bytes. Even below that a
    // single read may return fewer bytes than asked for.
    if (count > INT_MAX)
        count = INT_MAX;
    for (;;) {
        ssize_t n = read(fd, buffer, count);
        if (n < 0 && errno == EINTR)
            continue;
        return static_cast<int>(n);
    }
}

int _write(int fd, const void *buffer, unsigned count) {
    if (!buffer && count) {
        errno = EINVAL;
        return -1;
    }
    if (count > INT_MAX)
        count = INT_MAX;
    // Unlike _read this carries on until the whole count is written. After -1 part of the data may
    // already be in the file.
    if (!WriteAll(fd, static_cast<const char *>(buffer), count))
        return -1;
    return static_cast<int>(count);
}

int _close(int fd) {
    return close(fd);
}

long _lseek(int fd, long offset, int origin) {
    return static_cast<long>(lseek(fd, offset, origin));
}

// ---------------------------------------------------------------------------------
// File handles

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, SECURITY_ATTRIBUTES *, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE) {
    std::string m = MappedOrError(name);
    if (m.empty())
        return INVALID_HANDLE_VALUE;
    bool rd = access & GENERIC_READ, wr = access & GENERIC_WRITE;
    // With neither access bit set the file is opened for reading.
    int flags = (rd && wr) ? O_RDWR : (wr ? O_WRONLY : O_RDONLY);
    struct stat st;
    // Must be asked before open, which may create the file; afterwards a new file could not be
    // told from an old one when the last error is set below.
    bool existed = stat(m.c_str(), &st) == 0;
    switch (disposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        // Refused before the file is touched. As O_CREAT is not set, a missing file makes open
        // fail.
        if (!wr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (existed && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Affects only a file created by this call. The handle itself can still write to a file
    // created read-only.
    mode_t perms = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int fd = open(m.c_str(), flags | O_CLOEXEC, perms);
    if (fd < 0) {
        int e = errno;
        if (e == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            SetLastErrorFromErrno(e, m);
        return INVALID_HANDLE_VALUE;
    }
    auto *ref = new FileRef;
    ref->state = std::make_shared<FileState>();
    ref->state->fd = fd;
    HANDLE h = Files().Add(ref);
    // Callers test for INVALID_HANDLE_VALUE, so a null handle from the table is translated.
    if (!h) {
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return INVALID_HANDLE_VALUE;
    }
    bool createsAlways = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    // Set on success too: this is how a caller learns that the file was already there, and
    // ERROR_SUCCESS clears a leftover code.
    SetLastError(createsAlways && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD *read, LPVOID) {
    if (read)
        *read = 0;
    auto fs = FileOf(file);
    if (!fs)
        return FALSE;
    if (!buffer && toRead) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    auto *p = static_cast<char *>(buffer);
    // Short reads are continued, so less than toRead means the end of the file. With 4 bytes left
    // and 10 asked for, the result is TRUE with *read 4; the next call gives TRUE with 0.
    while (done < toRead) {
        ssize_t n = ::read(fs->fd, p + done, toRead - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The handle was found and fs keeps its descriptor open, so EBADF here means it was
            // not opened for reading. It is reported as a lack of access, not as a bad handle.
            SetLastErrorFromErrno(errno == EBADF ? EACCES : errno);
            if (read)
                *read = done;
            return FALSE;
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (read)
        *read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE file, const void *buffer, DWORD toWrite, DWORD *written, LPVOID) {
    if (written)
        *written = 0;
    auto fs = FileOf(file);
    if (!fs)
        return FALSE;
    if (!buffer && toWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // On failure *written stays 0 even if part of the data reached the file. EBADF means a handle
    // opened without write access.
    if (!WriteAll(fs->fd, static_cast<const char *>(buffer), toWrite)) {
        SetLastErrorFromErrno(errno == EBADF ? EACCES : errno);
        return FALSE;
    }
    if (written)
        *written = toWrite;
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG *distanceHigh, DWORD method) {
    auto fs = FileOf(file);
    if (!fs)
        return INVALID_SET_FILE_POINTER;
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // With a high half, distance is the unsigned low half and the sign comes from the high one:
    // high -1 and distance -10 give -10, while high 0 and distance -1 give 4294967295. Without it,
    // distance is an ordinary signed 32-bit value.
    int64_t off =
        distanceHigh
            ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                   static_cast<uint32_t>(distance))
            : static_cast<int64_t>(distance);
    // The target is worked out as an absolute position so that a negative one gets its own error:
    // in a file of 100 bytes, FILE_END with -120 gives -20 and ERROR_NEGATIVE_SEEK.
    off_t base = whence == SEEK_SET ? 0 : lseek(fs->fd, 0, whence);
    if (base < 0 || base + off < 0) {
        SetLastError(base < 0 ? ErrorFromErrno(errno) : ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    off_t r = lseek(fs->fd, base + off, SEEK_SET);
    if (r < 0) {
        SetLastErrorFromErrno(errno);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(r) >> 32);
    // Position 0x1FFFFFFFF has the low half 0xFFFFFFFF, the same value as
    // INVALID_SET_FILE_POINTER. The cleared error lets a caller tell the two apart.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(r);
}

DWORD GetFileSize(HANDLE file, DWORD *sizeHigh) {
    auto fs = FileOf(file);
    struct stat st;
    if (!fs)
        return INVALID_FILE_SIZE;
    if (fstat(fs->fd, &st) != 0) {
        SetLastErrorFromErrno(errno);
        return INVALID_FILE_SIZE;
    }
    // A size of 5 GiB is 0x140000000: *sizeHigh gets 1 and the result is 0x40000000. The error is
    // cleared below because a low half of 0xFFFFFFFF equals INVALID_FILE_SIZE.
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

// ---------------------------------------------------------------------------------
// Delete, move, copy

BOOL DeleteFileA(LPCSTR name) {
    std::string m = MappedOrError(name);
    if (m.empty())
        return FALSE;
    struct stat st;
    // lstat does not follow links, so a link to a folder counts as a link and unlink removes just
    // that link.
    if (lstat(m.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(m.c_str()) != 0) {
        SetLastErrorFromErrno(errno, m);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    std::string src = MappedOrError(from);
    if (src.empty())
        return FALSE;
    std::string dst = MappedOrError(to);
    if (dst.empty())
        return FALSE;
    struct stat ss, ds;
    // lstat again: a link is moved as itself, not the file it points to.
    if (lstat(src.c_str(), &ss) != 0) {
        SetLastErrorFromErrno(errno, src);
        return FALSE;
    }
    if (lstat(dst.c_str(), &ds) == 0) {
        if (ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino) {
            // Same file under another case: rename to the spelling the caller gave.
            std::string given(to);
            // Moving "save.dat" to "SAVE.DAT" maps both paths to the existing save.dat. The last
            // part of dst is replaced by the caller's spelling, so rename changes the case. This
            // needs no MOVEFILE_REPLACE_EXISTING; if the spelling is already the same, nothing is
            // left to do.
            size_t cut = given.find_last_of("\\/");
            std::string name = cut == std::string::npos ? given : given.substr(cut + 1);
            size_t slash = dst.find_last_of('/');
            dst = dst.substr(0, slash + 1) + name;
            if (dst == src)
                return TRUE;
        } else if (!(flags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(ds.st_mode)) {
            // Without the replace flag an existing file or folder gives ERROR_ALREADY_EXISTS. With
            // the flag only a folder gets here, and it gives ERROR_ACCESS_DENIED.
            SetLastError(S_ISDIR(ds.st_mode) && (flags & MOVEFILE_REPLACE_EXISTING) ? ERROR_ACCESS_DENIED
                                                                                    : ERROR_ALREADY_EXISTS);
            return FALSE;
        }
    }
    if (rename(src.c_str(), dst.c_str()) == 0)
        return TRUE;
    int e = errno;
    // rename cannot cross file systems. Only regular files are then copied and deleted; folders
    // and links fail with the rename error.
    if (e == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(ss.st_mode)) {
        // failIfExists is false because the checks above have already settled whether an existing
        // destination may be replaced. CopyNative has set the last error when it fails.
        if (!CopyNative(src, dst, false))
            return FALSE;
        // If the source cannot be removed the call fails, but the finished copy stays, so both
        // files exist.
        if (unlink(src.c_str()) != 0) {
            SetLastErrorFromErrno(errno, src);
            return FALSE;
        }
        return TRUE;
    }
    SetLastErrorFromErrno(e, dst);
    return FALSE;
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) {
    // Without the replace flag, an existing destination that is another file makes the move fail.
    return MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
    std::string src = MappedOrError(from);
    if (src.empty())
        return FALSE;
    std::string dst = MappedOrError(to);
    if (dst.empty())
        return FALSE;
    return CopyNative(src, dst, failIfExists != FALSE) ? TRUE : FALSE;
}
