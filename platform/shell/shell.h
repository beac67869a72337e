// Starting programs the way the desktop shell does.
#pragma once

#include "platform/types.h"

// Failure values of ShellExecuteA (success is any value above 32).
enum : UINT {
    SE_ERR_FNF = 2,          // the file does not exist
    SE_ERR_PNF = 3,          // its folder (or the working folder) does not exist
    SE_ERR_ACCESSDENIED = 5, // not allowed to run it
    SE_ERR_OOM = 8,          // the process could not be made
    SE_ERR_NOASSOC = 31,     // nothing here opens it: not a program, a verb or parameters
};

// Starts file as a program of its own and returns at once; it runs on after the caller.
// Never through a shell: the program gets an argument vector of its mapped path alone,
// its working folder is directory (the current one when NULL or empty), the caller's
// environment and standard streams, and signal handling at the defaults. Paths are the
// program's paths (drive letters, either separator, names without case). Only the
// default verb (NULL) is offered and no parameters; a file that is not an executable
// program answers SE_ERR_NOASSOC, since nothing is associated with documents here. The
// owner and the show command are taken and ignored. The started process is reaped when it
// ends; no handle to it is kept.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCommand);

// ShellExecuteExA's block. Only the fields below are read; the rest are taken and ignored.
struct SHELLEXECUTEINFOA {
    DWORD cbSize; // sizeof(SHELLEXECUTEINFOA)
    DWORD fMask;  // SEE_MASK_NOCLOSEPROCESS: hProcess is filled in
    HWND hwnd;
    LPCSTR lpVerb; // NULL, "" or "open"
    LPCSTR lpFile;
    LPCSTR lpParameters; // none may be given
    LPCSTR lpDirectory;
    INT nShow;
    HINSTANCE hInstApp; // out: above 32, or the SE_ERR_ value of the failure
    LPVOID lpIDList;
    LPCSTR lpClass;
    LPVOID hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess; // out: the started process (0 when none is known)
};
enum : DWORD { SEE_MASK_NOCLOSEPROCESS = 0x00000040 };

// "open" (or the default verb) of lpFile, never through a shell and with nothing from
// the caller as an argument: a file that is an executable program is started directly
// (argument vector: its mapped path alone, working folder lpDirectory or the current
// one); any other file or folder that exists, and a URL ("scheme:..."), goes to the
// desktop's opener, xdg-open found on PATH, as its one argument. FALSE with hInstApp
// and the last error saying why when nothing was started: a missing path, another
// verb, parameters, or no opener. With SEE_MASK_NOCLOSEPROCESS hProcess is the started
// process (the opener when the file went to it; it may end before what it opened);
// close it with CloseHandle. Every started process is reaped when it ends, whether or
// not its handle is kept or already closed.
BOOL ShellExecuteExA(SHELLEXECUTEINFOA *info);
// STILL_ACTIVE while the process runs, then its exit status (128 + the signal that
// ended it). FALSE (ERROR_INVALID_HANDLE) for anything but a live process handle.
BOOL GetExitCodeProcess(HANDLE process, DWORD *exitCode);
