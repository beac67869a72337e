// Code-page text <-> UTF-8 at the layer's edges (font module, codepage.cpp).
#pragma once

#include <string>

namespace plat {

// Bytes in the system code page (single bytes and lead/trail pairs) to UTF-8. Bytes that
// do not convert become U+FFFD; never fails.
std::string CodePageToUtf8(const char *text, size_t len);
inline std::string CodePageToUtf8(const std::string &s) { return CodePageToUtf8(s.data(), s.size()); }
// UTF-8 to system code-page bytes; characters the code page lacks become '?'.
std::string Utf8ToCodePage(const std::string &utf8);
// The active code page (949, 932, 936, 950 or 1252).
int ActiveCodePage();

} // namespace plat
