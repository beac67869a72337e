// Code-page decoding shared by the code-page and font modules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat {

// The concrete code page for CP_ACP / CP_OEMCP / CP_THREAD_ACP or an explicit number;
// 0 when the page is not one the layer knows (949, 932, 936, 950, 1252, 437, 65001).
int ResolveCodePage(UINT codePage);
bool IsLeadByteIn(int codePage, uint8_t b);

// Decodes code-page bytes, one code point per character; characters that do not
// convert become U+FFFD and clear *allValid. byteStart (when given) receives the offset
// of each character's first byte.
std::u32string DecodeCodePage(int codePage, const char *text, size_t len,
                              std::vector<uint32_t> *byteStart = nullptr, bool *allValid = nullptr);
// Encodes code points; characters the page lacks become defaultChar and set *usedDefault.
std::string EncodeCodePage(int codePage, const std::u32string &text, char defaultChar = '?',
                           bool *usedDefault = nullptr);

// A program character code (a single byte, or lead x 256 + trail) of the active code
// page to its code point. False when the code is not one whole character.
bool CharCodeToUnicode(UINT code, char32_t &out);

std::string Utf32ToUtf8(const std::u32string &text);
// Invalid sequences become U+FFFD.
std::u32string Utf8ToUtf32(const std::string &utf8);

} // namespace plat
