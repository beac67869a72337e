// Files and paths.
//
// Every function takes the program's own paths: '\' or '/' as separator, drive letters
// ("C:\Tavirex" stands for the folder TAVIREX_DRIVE_C names, "/" by default), UNC roots
// ("\\server\share\x" is the folder <drive C>/UNC/server/share/x), relative paths (to the
// current directory) and any mix of upper and lower case: each part of a path that
// exists is found whatever its case. A path starting with one separator is a native
// absolute path, so paths the layer returns ("/tmp/", GetCurrentDirectoryA) can be
// extended with "\SYS" and the like. Returned paths are native, with '/'.
#pragma once

#include <cstdio>
#include <fcntl.h>

#include "platform/kernel/system.h"
#include "platform/types.h"

// ---------------------------------------------------------------------------------
// C streams.
//
// Modes "r", "w", "a", "r+", "w+", "a+" with 'b' (binary) or 't' (text, the default).
// Text mode reads CR LF as LF (a lone CR stays) and writes LF as CR LF. A text stream
// is unbuffered at the C library level and keeps its own read-ahead, so ftell gives the
// offset on disk; fseek to 0, to SEEK_END or to any value ftell gave works (a seek into
// the middle of a CR LF pair reads the LF). Ctrl+Z is an ordinary byte, not an end
// mark. Close with fclose. Directories are refused.
FILE *FileOpen(const char *path, const char *mode);
// True when path names a file (not a folder) that opens for reading; the program's one
// test of "there and readable" before it looks elsewhere for a file.
bool FileReadable(const char *path);

// ---------------------------------------------------------------------------------
// Low-level descriptors. Flags are the C library's O_ flags; O_BINARY and O_TEXT are
// accepted and ignored (descriptors never translate). pmode: _S_IWRITE gives a writable
// file, _S_IREAD alone a read-only one.
#ifndef O_BINARY
#define O_BINARY 0x8000
#endif
#ifndef O_TEXT
#define O_TEXT 0x4000
#endif
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080

int _open(const char *path, int oflag, int pmode = _S_IREAD | _S_IWRITE);
int _read(int fd, void *buffer, unsigned count);
int _write(int fd, const void *buffer, unsigned count);
int _close(int fd);
long _lseek(int fd, long offset, int origin);
// Puts the file's written data on disk (fsync). 0, or -1 with errno set.
int _commit(int fd);
// mode 0: exists, 2: writable, 4: readable, 6: both. 0 or -1 (errno set).
int _access(const char *path, int mode);
// An existing folder gives -1 with errno EEXIST.
int _mkdir(const char *path);
int _unlink(const char *path);

// ---------------------------------------------------------------------------------
// Win32 file calls.
enum : DWORD {
    FILE_ATTRIBUTE_READONLY = 0x00000001u,
    FILE_ATTRIBUTE_HIDDEN = 0x00000002u,
    FILE_ATTRIBUTE_SYSTEM = 0x00000004u,
    FILE_ATTRIBUTE_DIRECTORY = 0x00000010u,
    FILE_ATTRIBUTE_ARCHIVE = 0x00000020u,
    FILE_ATTRIBUTE_NORMAL = 0x00000080u,
};

enum : DWORD { GENERIC_READ = 0x80000000u, GENERIC_WRITE = 0x40000000u };
enum : DWORD { FILE_SHARE_READ = 0x1, FILE_SHARE_WRITE = 0x2, FILE_SHARE_DELETE = 0x4 };
enum : DWORD {
    CREATE_NEW = 1,
    CREATE_ALWAYS = 2,
    OPEN_EXISTING = 3,
    OPEN_ALWAYS = 4,
    TRUNCATE_EXISTING = 5,
};
enum : DWORD { FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2 };
#define INVALID_SET_FILE_POINTER ((DWORD)0xFFFFFFFFu)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFFu)
enum : DWORD { MOVEFILE_REPLACE_EXISTING = 0x1, MOVEFILE_COPY_ALLOWED = 0x2 };

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAA) == 320, "WIN32_FIND_DATAA is 320 bytes");

// CreateFileA: INVALID_HANDLE_VALUE on failure. CREATE_ALWAYS and OPEN_ALWAYS on an
// existing file succeed with GetLastError() == ERROR_ALREADY_EXISTS. Share modes,
// security attributes, flags and template are ignored. Close with CloseHandle.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES *sa, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD *read, LPVOID overlapped);
BOOL WriteFile(HANDLE file, const void *buffer, DWORD toWrite, DWORD *written, LPVOID overlapped);
// Returns the new position's low 32 bits, or INVALID_SET_FILE_POINTER with an error.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG *distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD *sizeHigh);

BOOL DeleteFileA(LPCSTR name);
// Fails with ERROR_ALREADY_EXISTS when the destination exists. Files move between
// file systems by copying.
BOOL MoveFileA(LPCSTR from, LPCSTR to);
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
// failIfExists: ERROR_FILE_EXISTS when the destination exists. Copies the read-only
// bit and the time of last change.
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
// An existing folder: FALSE with ERROR_ALREADY_EXISTS.
BOOL CreateDirectoryA(LPCSTR path, SECURITY_ATTRIBUTES *sa);
BOOL RemoveDirectoryA(LPCSTR path);
// Directories: FILE_ATTRIBUTE_DIRECTORY; files: FILE_ATTRIBUTE_ARCHIVE; either with
// FILE_ATTRIBUTE_READONLY when nobody may write. INVALID_FILE_ATTRIBUTES when missing.
DWORD GetFileAttributesA(LPCSTR path);
// Only the read-only bit has an effect.
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);

// Wildcards '*' and '?' in the last part, compared without case ("*.*" matches every
// name). Names come sorted. "." and ".." are listed in every folder but a drive root
// or "/". cAlternateFileName is always empty.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA *data);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA *data); // ERROR_NO_MORE_FILES at the end
BOOL FindClose(HANDLE find);

// Size-then-buffer functions return the length written (no terminating zero), or the
// size needed (with it) when the buffer is too small, or 0 on failure.
DWORD GetTempPathA(DWORD size, LPSTR buffer); // $TMPDIR or /tmp, with a trailing '/'
// unique 0: tries numbers until a new empty file "<prefix><hex>.TMP" could be
// created in the folder, and returns the number; otherwise only builds the name from
// unique. out must hold MAX_PATH characters. 0 on failure.
UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR out);
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR *filePart);
// Any existing folder or file will do as root; NULL stands for the current directory.
// Cluster sizes are chosen so that both counts fit in 32 bits.
BOOL GetDiskFreeSpaceA(LPCSTR root, DWORD *sectorsPerCluster, DWORD *bytesPerSector, DWORD *freeClusters,
                       DWORD *totalClusters);
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);
// A folder of ours in the user's configuration folder, created when missing.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
// The executable's path. A short buffer gets the path cut, zero-terminated, the result
// is size and the error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
