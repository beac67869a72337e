// Helpers shared by the fuzz entries: the input as a file on disk, as a C string, and a
// headless layer started once for the readers that draw or show message boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/testing/testing.h"

// One temporary file per process, rewritten for every input; the readers that take a
// path get this one.
struct FuzzTempFile {
    std::string path;
    FuzzTempFile() {
        const char *dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/tavirex_fuzz_XXXXXX";
        int fd = mkstemp(path.data());
        if (fd < 0)
            std::abort();
        close(fd);
    }
    ~FuzzTempFile() { unlink(path.c_str()); }
};

inline const char *FuzzInputFile(const uint8_t *data, size_t size) {
    static FuzzTempFile file;
    const std::string &path = file.path;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    return path.c_str();
}

// The input up to its first zero byte, as the text readers see a string.
inline std::string FuzzInputText(const uint8_t *data, size_t size) {
    return std::string(reinterpret_cast<const char *>(data), size).c_str();
}

// Starts the layer headless on the first call; it stays up for the whole run.
inline void FuzzStartLayerOnce() {
    static bool started = [] {
        TestStartHeadless(TestOptions());
        return true;
    }();
    (void)started;
}
