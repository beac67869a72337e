// The system code page: lead-byte tests and conversions between code-page bytes and
// UTF-16 wide characters.
//
// The active code page follows the user's locale (Korean 949, Japanese 932, simplified
// Chinese 936, traditional Chinese 950, otherwise 1252) unless the codePage setting
// names one. The OEM code page is the same as the active one for the double-byte pages
// and 437 beside 1252.
#pragma once

#include "platform/types.h"

// UTF-16 code units, as the wide-character calls use them.
typedef char16_t WCHAR;
typedef WCHAR *LPWSTR;
typedef const WCHAR *LPCWSTR;

#define CharNext CharNextA
#define CharPrev CharPrevA

enum : UINT {
    CP_ACP = 0,
    CP_OEMCP = 1,
    CP_MACCP = 2,
    CP_THREAD_ACP = 3,
    CP_UTF8 = 65001,
};

enum : DWORD {
    MB_PRECOMPOSED = 0x00000001u,
    MB_ERR_INVALID_CHARS = 0x00000008u,
    WC_NO_BEST_FIT_CHARS = 0x00000400u,
};

UINT GetACP();
UINT GetOEMCP();

// Lead byte of a double-byte character in the active code page.
BOOL IsDBCSLeadByte(BYTE testChar);
// Lead byte in the given code page (CP_ACP and CP_OEMCP allowed); FALSE for unknown pages.
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);

// Code-page bytes to UTF-16. cbMultiByte -1: up to and including the terminating zero.
// cchWideChar 0: returns the number of wide characters needed. Returns 0 on failure
// (unknown code page, bad arguments, buffer too small, or an invalid sequence with
// MB_ERR_INVALID_CHARS; otherwise invalid sequences become U+FFFD).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wide,
                        int cchWideChar);
// UTF-16 to code-page bytes. cchWideChar -1: up to and including the terminating zero.
// cbMultiByte 0: returns the number of bytes needed. Characters the code page lacks
// become defaultChar (or '?') and set *usedDefaultChar. Returns 0 on failure.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, BOOL *usedDefaultChar);

// The next character of a code-page string (stays on the terminating zero).
LPSTR CharNextA(LPCSTR current);
// The character before current, scanning from start (start itself when current <= start).
LPSTR CharPrevA(LPCSTR start, LPCSTR current);
