// Path helpers shared by the Open/Save dialog and the folder browser.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace plat {

// The layer's native spelling of a path (GetFullPathNameA); "" when it cannot be mapped.
std::string CdlgCanon(const std::string &path);
bool CdlgIsDir(const std::string &path);
bool CdlgExists(const std::string &path);
// name when it is absolute (a separator first, or a drive letter), else folder/name.
std::string CdlgJoin(const std::string &folder, const std::string &name);
// The folder above a native path ("/" stays "/").
std::string CdlgParent(const std::string &path);
// The last part of a native path.
std::string CdlgLeaf(const std::string &path);
std::string CdlgTrim(const std::string &s);
// Names in a folder (hidden ones and "." / ".." left out), sorted without case.
void CdlgListFolder(const std::string &folder, std::vector<std::string> &dirs,
                    std::vector<std::string> &files);
// Text of a window (any length).
std::string CdlgWindowText(HWND h);

} // namespace plat
