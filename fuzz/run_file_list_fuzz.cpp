// Run-file lists (SYS\RunFiles\*.LST) read before a package's run files are copied: a list is
// refused whole or gives names that stay inside the run-file folder.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "playout/packages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<std::string> names;
    std::string problem;
    const int read = ReadRunFileList(reinterpret_cast<const char *>(data), size, &names, &problem);
    if (read != 0 && read != 1)
        __builtin_trap();
    if (read == 0 && (problem.empty() || !names.empty()))
        __builtin_trap();
    if (read == 1 && names.size() > size)
        __builtin_trap(); // every name takes bytes of the list
    for (const std::string &name : names) {
        if (name.empty() || name.size() > kRunFileNameMaxBytes || name[0] == '>')
            __builtin_trap();
        if (name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos ||
            name == ".")
            __builtin_trap();
        for (const char c : name)
            if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
                __builtin_trap();
    }
    return 0;
}
