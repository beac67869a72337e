// Where the program's data lives, small path helpers, the operating-system family and
// the screen's size.
//
// The program folder is the current directory at start-up (the layer makes the
// executable's folder current before the entry runs); every data file is looked up in
// its SYS folder or below it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

// Size of the program's path buffers, terminating zero included.
constexpr size_t kPathBufferSize = 256;

// Program folder = current directory without a trailing separator; SYS folder = that
// followed by "\SYS". A current directory that cannot be read, or that does not fit the
// buffers, leaves them relative to the current directory: "." and ".\SYS".
void InitProgramFolders();
// Texts owned here, valid for the whole run. Until InitProgramFolders has run they are
// "." and ".\SYS" (relative to the current directory).
const char *GetProgramFolder();
const char *GetSysFolder();
// Test hook: back to the state before InitProgramFolders.
void ForgetProgramFoldersForTests();

// 1 when path has at least 2 characters and ends with a separator ('\' or, for the
// layer's native paths, '/'), which is then removed; else 0 and path is unchanged.
// "C:\" becomes "C:". A null path gives 0.
int StripTrailingBackslash(char *path);

// Sets the NT-family flag from the version information and returns it.
int DetectWindowsNT();
int IsWindowsNT();

// The screen's size, read from a screen device context on every call.
int GetScreenWidth();
int GetScreenHeight();
// Refreshes the screen rectangle (0, 0, width - 1, height - 1) and copies it out.
// Returns 1 (0 only for a null rect).
int GetScreenRect(RECT *rect);

// target = the file-name part of path: the text after the last '\' or '/', or the whole
// path when it has none. An empty or null path leaves target unchanged. A part of "."
// or ".." gives an empty target, so a stored name can never climb out of the folder it
// is joined to. The result is cut to fit targetSize.
void GetFileNamePart(char *target, const char *path, size_t targetSize = kPathBufferSize);
// target = the text after the last dot of path's file name (the dot is looked for from
// the end back to the last separator; a dot as the very first character counts). No
// dot, or an empty path: empty target. The result is cut to fit targetSize.
void GetFileExtension(const char *path, char *target, size_t targetSize = kPathBufferSize);
// In place: the text after the file name's last dot becomes extension; a name without
// a dot gets "." and extension appended; an empty path becomes "." + extension.
// pathSize is the size of path's buffer: 1 on success, 0 when the result would not fit
// (path then unchanged).
int ReplaceFileExtension(char *path, const char *extension, size_t pathSize = kPathBufferSize);

// A path as the user sees it (title bar, dialogs, messages, menus): the native form, '/'
// between the parts. An absolute path in any of the program's forms (a drive letter, a
// share, a native path extended with "\EDIT") becomes the native path it names; a relative
// one only has its '\' turned into '/'. Files and documents keep the path as it was; only
// what is shown changes. A null path gives "".
std::string PathForDisplay(const char *path);
