// Last error, CloseHandle, version and time of day.
#include "platform/kernel/system.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "platform/kernel/handle_close.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/local_time.h"

namespace {
// Holds the per-thread error code that the platform calls report through, and offers system
// services built on POSIX: closing handles, version, clock and host name. CloseHandle sends a
// handle to the closer for its kind and turns a refusal into an error code. Local time comes from
// an installed source if there is one, else from the system clock; UTC does not consult that
// source.
thread_local DWORD g_lastError = 0;
}

// Stand-in until the shell module, which owns process handles, is linked in.
__attribute__((weak)) bool plat::CloseProcessHandle(uint32_t) {
    // While this weak definition is in use, CloseHandle answers ERROR_INVALID_HANDLE for process
    // handles.
    return false;
}

DWORD GetLastError() {
    return g_lastError;
}
void SetLastError(DWORD code) {
    g_lastError = code;
}

BOOL CloseHandle(HANDLE h) {
    using plat::HKind;
    // Stays false for kinds without a case below, so they end in the same error as a handle its
    // closer rejects.
    bool ok = false;
    switch (plat::HandleKind(h)) {
    case HKind::File:
        ok = plat::CloseFileHandle(h);
        break;
    case HKind::FindFile:
        ok = plat::CloseFindHandle(h);
        break;
    case HKind::Thread:
    case HKind::Event:
    case HKind::Mutex:
        ok = plat::CloseSyncHandle(h);
        break;
    case HKind::Process:
        ok = plat::CloseProcessHandle(h);
        break;
    default:
        break;
    }
    if (!ok)
        SetLastError(ERROR_INVALID_HANDLE);
    return ok ? TRUE : FALSE;
}

BOOL GetVersionExA(OSVERSIONINFOA *info) {
    // The extended form is 8 bytes longer; both carry the same leading fields.
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) + 8)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Only the common fields are written; the extra 8 bytes of the extended form keep what the
    // caller had there.
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 2195;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
    return TRUE;
}

namespace {

// Null means no source is installed. Being atomic, it can be set while other threads ask for the
// time.
std::atomic<plat::LocalTimeSource> g_localTimeSource{nullptr};

void FillSystemTime(SYSTEMTIME *st, bool local) {
    if (!st)
        return;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm;
    if (local)
        localtime_r(&ts.tv_sec, &tm);
    else
        gmtime_r(&ts.tv_sec, &tm);
    // struct tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    st->wYear = static_cast<WORD>(tm.tm_year + 1900);
    st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st->wDay = static_cast<WORD>(tm.tm_mday);
    st->wHour = static_cast<WORD>(tm.tm_hour);
    st->wMinute = static_cast<WORD>(tm.tm_min);
    st->wSecond = static_cast<WORD>(tm.tm_sec > 59 ? 59 : tm.tm_sec); // no leap seconds
    st->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}

} // namespace

void plat::SetLocalTimeSource(LocalTimeSource source) {
    g_localTimeSource.store(source);
}

void GetLocalTime(SYSTEMTIME *st) {
    if (!st)
        return;
    // Loaded once into a local, so a change between the test and the call has no effect on this
    // request.
    if (plat::LocalTimeSource source = g_localTimeSource.load()) {
        source(st);
        return;
    }
    FillSystemTime(st, true);
}
void GetSystemTime(SYSTEMTIME *st) {
    FillSystemTime(st, false);
}

// A host named "build-7.lan" gives "BUILD-7": *size must be at least 8 on entry and becomes 7 on
// success. A null buffer can be passed to learn the size needed.
BOOL GetComputerNameA(LPSTR buffer, DWORD *size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Zero-filled and read one byte short, so the name stays terminated even if gethostname cuts
    // it.
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) != 0 || !host[0])
        std::strcpy(host, "LOCALHOST");
    // NetBIOS style: the first label, upper-case, at most 15 characters.
    size_t n = 0;
    char name[MAX_COMPUTERNAME_LENGTH + 1];
    for (; n < MAX_COMPUTERNAME_LENGTH && host[n] && host[n] != '.'; n++)
        name[n] = (host[n] >= 'a' && host[n] <= 'z') ? static_cast<char>(host[n] - 'a' + 'A') : host[n];
    name[n] = 0;
    if (!buffer || *size < n + 1) {
        *size = static_cast<DWORD>(n + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, name, n + 1);
    *size = static_cast<DWORD>(n);
    return TRUE;
}
