// Profile strings: an INI file listed, read and rewritten.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/kernel/profile.h"

namespace {

// Names of a zero-separated list, at most max of them.
std::vector<std::string> Names(const char *list, size_t max) {
    std::vector<std::string> names;
    // The list ends at an empty string, so "a\0b\0\0" gives a and b, and a buffer that starts with
    // a zero gives no names.
    for (const char *p = list; *p && names.size() < max; p += std::strlen(p) + 1)
        names.emplace_back(p);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *path = FuzzInputFile(data, size);
    std::vector<char> buffer(4096);
    char tiny[3];

    // With no section named, the call lists the section names. Three bytes leave room for one
    // character and the two closing zeros, so nearly any list is cut short here.
    GetPrivateProfileStringA(nullptr, nullptr, "", tiny, sizeof(tiny), path);
    GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), DWORD(buffer.size()), path);
    std::vector<std::string> sections = Names(buffer.data(), 4);
    for (const std::string &section : sections) {
        GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer.data(), DWORD(buffer.size()), path);
        // The key list overwrites the section list in the same buffer, which works because Names
        // has already copied the section names into strings.
        std::vector<std::string> keys = Names(buffer.data(), 4);
        for (const std::string &key : keys) {
            // Values longer than seven characters are cut to fit with their closing zero.
            std::vector<char> value(8);
            GetPrivateProfileStringA(section.c_str(), key.c_str(), "-", value.data(), DWORD(value.size()),
                                     path);
            GetPrivateProfileIntA(section.c_str(), key.c_str(), -1, path);
        }
    }

    // Rewriting keeps the lines it does not understand; read back what it wrote.
    const char *section = sections.empty() ? "Fuzz" : sections[0].c_str();
    WritePrivateProfileStringA(section, "Written", "value", path);
    GetPrivateProfileStringA(section, "Written", "", buffer.data(), DWORD(buffer.size()), path);
    // A null value deletes the key, then a null key deletes the whole section, so the key has to
    // go first.
    WritePrivateProfileStringA(section, "Written", nullptr, path);
    WritePrivateProfileStringA(section, nullptr, nullptr, path);
    GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), DWORD(buffer.size()), path);
    return 0;
}
