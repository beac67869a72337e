#include "core/shell/folders.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/kernel/file.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/system.h"
#include "platform/user/window.h"

namespace {

char ProgramFolder[kPathBufferSize];
char SysFolder[kPathBufferSize];
int WindowsNT;
RECT ScreenRect;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Index just past the last separator of path (0 when it has none).
size_t FileNameStart(const char *path, size_t len) {
    size_t start = len;
    while (start > 0 && !IsSeparator(path[start - 1]))
        --start;
    return start;
}

// Copies at most size - 1 characters of src[0..len) and terminates.
void CopyCut(char *target, size_t size, const char *src, size_t len) {
    if (size == 0)
        return;
    if (len > size - 1)
        len = size - 1;
    memmove(target, src, len);
    target[len] = 0;
}

// Position of the dot that starts the extension of path's file name, or -1.
long ExtensionDot(const char *path, size_t len) {
    size_t start = FileNameStart(path, len);
    for (size_t i = len; i > start; --i) {
        if (path[i - 1] == '.')
            return static_cast<long>(i - 1);
    }
    return -1;
}

} // namespace

void InitProgramFolders() {
    ProgramFolder[0] = 0;
    SysFolder[0] = 0;
    char current[kPathBufferSize];
    DWORD len = GetCurrentDirectoryA(sizeof current, current);
    // 0 is a failure; a result at or above the buffer size is the size a longer path
    // needs: a cut folder would point somewhere else, so treat it as unreadable.
    if (len == 0 || len >= sizeof current)
        return;
    StripTrailingBackslash(current);
    static const char kSys[] = "\\SYS";
    if (strlen(current) + sizeof kSys > sizeof SysFolder)
        return;
    strcpy(ProgramFolder, current);
    strcpy(SysFolder, current);
    strcat(SysFolder, kSys);
}

// Before InitProgramFolders, or when it could not read the current directory, data
// files are looked up relative to the current directory: "." rather than "", since
// "" + "\SYS" would name a folder at the root of the file system here.
const char *GetProgramFolder() {
    return ProgramFolder[0] ? ProgramFolder : ".";
}

const char *GetSysFolder() {
    return SysFolder[0] ? SysFolder : ".\\SYS";
}

void ForgetProgramFoldersForTests() {
    ProgramFolder[0] = 0;
    SysFolder[0] = 0;
}

int StripTrailingBackslash(char *path) {
    if (!path)
        return 0;
    size_t len = strlen(path);
    if (len < 2 || !IsSeparator(path[len - 1]))
        return 0;
    path[len - 1] = 0;
    return 1;
}

int DetectWindowsNT() {
    OSVERSIONINFOA info;
    memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    WindowsNT = (GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT) ? 1 : 0;
    return WindowsNT;
}

int IsWindowsNT() {
    return WindowsNT;
}

static int ScreenCaps(int index) {
    HDC dc = GetDC(0);
    if (!dc)
        return 0;
    int value = GetDeviceCaps(dc, index);
    ReleaseDC(0, dc);
    return value;
}

int GetScreenWidth() {
    return ScreenCaps(HORZRES);
}

int GetScreenHeight() {
    return ScreenCaps(VERTRES);
}

int GetScreenRect(RECT *rect) {
    if (!rect)
        return 0;
    ScreenRect.left = 0;
    ScreenRect.top = 0;
    ScreenRect.right = GetScreenWidth() - 1;
    ScreenRect.bottom = GetScreenHeight() - 1;
    *rect = ScreenRect;
    return 1;
}

void GetFileNamePart(char *target, const char *path, size_t targetSize) {
    if (!target || !path || !path[0])
        return;
    size_t len = strlen(path);
    const char *name = path + FileNameStart(path, len);
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
        if (targetSize > 0)
            target[0] = 0;
        return;
    }
    CopyCut(target, targetSize, name, strlen(name));
}

void GetFileExtension(const char *path, char *target, size_t targetSize) {
    if (!target || targetSize == 0)
        return;
    if (!path) {
        target[0] = 0;
        return;
    }
    size_t len = strlen(path);
    long dot = ExtensionDot(path, len);
    if (dot < 0) {
        target[0] = 0;
        return;
    }
    CopyCut(target, targetSize, path + dot + 1, len - static_cast<size_t>(dot) - 1);
}

int ReplaceFileExtension(char *path, const char *extension, size_t pathSize) {
    if (!path || !extension || pathSize == 0)
        return 0;
    size_t len = strnlen(path, pathSize);
    if (len >= pathSize)
        return 0; // not a terminated text within its buffer
    long dot = ExtensionDot(path, len);
    size_t keep = dot < 0 ? len : static_cast<size_t>(dot);
    size_t extLen = strlen(extension);
    if (keep + 1 + extLen + 1 > pathSize)
        return 0;
    path[keep] = '.';
    memcpy(path + keep + 1, extension, extLen + 1);
    return 1;
}

std::string PathForDisplay(const char *path) {
    if (!path || !path[0])
        return std::string();
    std::string shown = path;
    const bool absolute =
        IsSeparator(path[0]) || (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':');
    if (absolute) {
        char native[4096];
        const DWORD n = GetFullPathNameA(path, sizeof native, native, nullptr);
        if (n > 0 && n < sizeof native)
            shown = native;
    }
    std::replace(shown.begin(), shown.end(), '\\', '/');
    return shown;
}
