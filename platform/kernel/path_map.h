// The path mapper and helpers shared by the file, path and profile modules.
#pragma once

#include <string>

#include "platform/types.h"

namespace plat {

// Maps one of the program's paths to a native absolute path (see file.h for the forms
// accepted). Each part that exists is found without regard to case (the exact spelling
// first, else the first case-insensitive match in byte order); parts that do not exist
// keep their spelling, as do all parts after them. Case is compared for ASCII letters
// only. "" for a null or empty path and for device paths ("\\.\", "\\?\"). Nothing is
// cached, so the answer always reflects the disk.
std::string MapPath(const char *winPath);
// MapPath for the file calls: sets the last error when the path is missing or unusable.
std::string MappedOrError(const char *path);
// Also gives the root the path cannot climb above ("/" for relative and native paths,
// the drive's folder, or <drive C>/UNC/server/share).
std::string MapPathWithRoot(const char *winPath, std::string *root);

// ($XDG_CONFIG_HOME or $HOME/.config)/OrvaneTavirex, without a trailing '/'.
std::string UserConfigDir();
// Creates a folder and its missing parents. True when it exists afterwards.
bool MakeDirs(const std::string &nativePath);

// Sets the thread's last error from an errno value. For ENOENT the error is
// ERROR_PATH_NOT_FOUND when the folder of nativePath is missing too.
void SetLastErrorFromErrno(int e, const std::string &nativePath = std::string());
DWORD ErrorFromErrno(int e);

// ASCII-only case-insensitive comparisons (file names are code-page bytes).
bool EqualNoCase(const std::string &a, const std::string &b);
int CompareNoCase(const std::string &a, const std::string &b);
// Win32 wildcard match of one name part: '*' and '?', without case; "*.*" matches all.
bool WildcardMatch(const char *pattern, const char *name);

} // namespace plat
