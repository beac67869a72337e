// Profile strings: sections of key=value lines in an INI file.
//
// The plain calls use one file: TAVIREX_PROFILE, else win.ini in the user's
// configuration folder (($XDG_CONFIG_HOME or ~/.config)/OrvaneTavirex). The Private
// calls take the file's path (a bare name stands for a file in GetWindowsDirectoryA).
// Section and key names are compared without case; values are kept as written, without
// the blanks around them. Lines that are neither sections nor key=value, and ';'
// comments, are kept when the file is rewritten. Every write replaces the file whole
// (a new file beside it, then a rename).
#pragma once

#include "platform/types.h"

// Copies the value (or the default; NULL counts as "") into buffer, cut to fit with a
// terminating zero, and returns the number of characters copied. section NULL lists
// the section names, key NULL the section's keys: each name zero-terminated, one more
// zero at the end; a list cut short returns size - 2.
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size);
// value NULL deletes the key; key NULL deletes the whole section.
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);
// A decimal number (or 0x hex) at the start of the value; the default when missing.
UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue);

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
