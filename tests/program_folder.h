// Looking up files of the built program folder from tests.
#pragma once

#include <filesystem>
#include <string>
#include <strings.h>
#include <system_error>

// The file of a name inside the built program's menu-resource folder, parts compared
// without case as the layer compares them; empty when there is none.
inline std::string FindInProgramMenuRes(const std::string &name) {
    std::filesystem::path at = std::filesystem::path(TAVIREX_PROGRAM_FOLDER) / "SYS" / "MENURES";
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('\\', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        std::error_code ec;
        bool found = false;
        for (const auto &entry : std::filesystem::directory_iterator(at, ec)) {
            if (strcasecmp(entry.path().filename().c_str(), part.c_str()) == 0) {
                at = entry.path();
                found = true;
                break;
            }
        }
        if (!found)
            return "";
        start = end + 1;
    }
    return at.string();
}
