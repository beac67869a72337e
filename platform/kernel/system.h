// Error codes, the generic CloseHandle, version and time of day.
#pragma once

#include "platform/types.h"

// Error codes of GetLastError (Win32 values; callers compare them).
enum : DWORD {
    ERROR_SUCCESS = 0,
    ERROR_INVALID_FUNCTION = 1,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_NO_MORE_FILES = 18,
    ERROR_WRITE_FAULT = 29,
    ERROR_READ_FAULT = 30,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_HANDLE_EOF = 38,
    ERROR_NOT_SUPPORTED = 50,
    ERROR_FILE_EXISTS = 80,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_BUFFER_OVERFLOW = 111,
    ERROR_DISK_FULL = 112,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_INVALID_NAME = 123,
    ERROR_NEGATIVE_SEEK = 131,
    ERROR_DIR_NOT_EMPTY = 145,
    ERROR_BAD_PATHNAME = 161,
    ERROR_ALREADY_EXISTS = 183,
    ERROR_FILENAME_EXCED_RANGE = 206,
    ERROR_DIRECTORY = 267,
    ERROR_NOT_OWNER = 288,
};

// Accepted and ignored wherever a call takes one.
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};

// Per thread, as the platform keeps it.
DWORD GetLastError();
void SetLastError(DWORD code);

// Closes a handle of any kind that has one: files, find handles, threads, events,
// mutexes and processes. FALSE (ERROR_INVALID_HANDLE) for zero, stale or other handles.
BOOL CloseHandle(HANDLE h);

// Reports the NT family, version 5.0. dwOSVersionInfoSize must be set by the caller.
BOOL GetVersionExA(OSVERSIONINFOA *info);
void GetLocalTime(SYSTEMTIME *st);
void GetSystemTime(SYSTEMTIME *st); // UTC

#define MAX_COMPUTERNAME_LENGTH 15
// The host name, upper-case, at most 15 characters. *size: buffer size in, length out
// (on ERROR_BUFFER_OVERFLOW: the size needed, terminating zero included).
BOOL GetComputerNameA(LPSTR buffer, DWORD *size);
