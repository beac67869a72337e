// Code-page bytes and UTF-16 text converted both ways, and walked character by character.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/text_conv.h"
#include "platform/settings.h"

namespace {

const int kActivePages[] = {949, 932, 936, 950, 1252};
const UINT kPages[] = {CP_ACP, CP_OEMCP, 949, 932, 936, 950, 1252, 437, CP_UTF8, 850};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    plat::Settings().codePage = kActivePages[data[0] % 5];
    const UINT page = kPages[(data[0] / 5) % 10];
    const DWORD flags = (data[1] & 1) ? DWORD(MB_ERR_INVALID_CHARS) : DWORD(0);
    const char *bytes = reinterpret_cast<const char *>(data + 2);
    const int count = int(size - 2);

    // Bytes to UTF-16 with a buffer of exactly the size asked for, then one too short.
    int needed = MultiByteToWideChar(page, flags, bytes, count, nullptr, 0);
    if (needed > 0) {
        std::vector<WCHAR> wide(static_cast<size_t>(needed));
        int got = MultiByteToWideChar(page, flags, bytes, count, wide.data(), needed);
        if (got != needed)
            __builtin_trap(); // the count asked for did not match the conversion
        std::vector<WCHAR> shorter(size_t(needed - 1) + 1);
        MultiByteToWideChar(page, flags, bytes, count, shorter.data(), needed - 1);

        BOOL usedDefault = FALSE;
        int back = WideCharToMultiByte(page, 0, wide.data(), got, nullptr, 0, nullptr, nullptr);
        if (back > 0) {
            std::vector<char> narrow(static_cast<size_t>(back));
            WideCharToMultiByte(page, 0, wide.data(), got, narrow.data(), back, nullptr, &usedDefault);
        }
    }

    // The same bytes as UTF-16 (lone surrogates included) to code-page bytes.
    std::vector<WCHAR> units(size_t(count) / 2);
    if (!units.empty())
        std::memcpy(units.data(), bytes, units.size() * sizeof(WCHAR));
    int narrowNeeded =
        WideCharToMultiByte(page, 0, units.data(), int(units.size()), nullptr, 0, "#", nullptr);
    if (narrowNeeded > 0) {
        std::vector<char> narrow(static_cast<size_t>(narrowNeeded));
        WideCharToMultiByte(page, 0, units.data(), int(units.size()), narrow.data(), narrowNeeded, "#",
                            nullptr);
    }

    // Zero-terminated forms, and the character walk in the active code page.
    std::string text(bytes, size_t(count));
    MultiByteToWideChar(page, flags, text.c_str(), -1, nullptr, 0);
    const char *start = text.c_str();
    const char *end = start + std::strlen(start);
    const char *p = start;
    for (size_t steps = 0; *p; steps++) {
        const char *next = CharNextA(p);
        if (next <= p || next > end || steps > text.size())
            __builtin_trap(); // the walk left the string or stood still
        p = next;
    }
    for (size_t steps = 0; p > start; steps++) {
        const char *prev = CharPrevA(start, p);
        if (prev >= p || prev < start || steps > text.size())
            __builtin_trap();
        p = prev;
    }

    std::string utf8 = plat::CodePageToUtf8(bytes, size_t(count));
    plat::Utf8ToCodePage(utf8);
    plat::Utf8ToCodePage(text);
    return 0;
}
