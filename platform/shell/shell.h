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
