// A private SANE configuration for the scanning tests, made before the process's first SANE
// call: a folder whose dll.conf names only the "test" backend, given as SANE_CONFIG_DIR
// without a trailing ':' so the system's own configuration is not read. With
// TAVIREX_SANE_NO_DEVICES set in the environment the folder names no backend at all, for a
// child process that checks a machine without scanners.
#pragma once

#include <dlfcn.h>
#include <sane/sane.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// The test backend's reader thread can still hold its 64 KB buffer when a scan is ended, and
// the cancel then loses it: a fault of the backend, not of ours. Keeping the backend loaded
// past the library's own unloading lets the leak check name it, and this suppression (expanded
// once per test program) passes it over.
#define TAVIREX_SANE_TEST_BACKEND_SUPPRESSIONS()                                                             \
    extern "C" const char *__lsan_default_suppressions() {                                                   \
        return "leak:libsane-test.so\n";                                                                     \
    }

inline void KeepSaneTestBackendLoaded() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&sane_init), &info) || !info.dli_fname)
        return;
    const std::filesystem::path library =
        std::filesystem::path(info.dli_fname).parent_path() / "sane" / "libsane-test.so.1";
    dlopen(library.c_str(), RTLD_LAZY);
}

inline const std::string &UseSaneTestBackend() {
    // Never destroyed: the folder is removed at exit, after the static strings are gone.
    static const std::string &folder = *new std::string([] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavirex-sane-XXXXXX").string();
        const char *made = mkdtemp(pattern.data());
        const std::string dir = made ? made : std::filesystem::temp_directory_path().string();
        {
            std::ofstream conf(dir + "/dll.conf");
            if (!std::getenv("TAVIREX_SANE_NO_DEVICES"))
                conf << "test\n";
        }
        setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
        KeepSaneTestBackendLoaded();
        if (made)
            std::atexit([] {
                std::error_code ec;
                std::filesystem::remove_all(UseSaneTestBackend(), ec);
            });
        return dir;
    }());
    return folder;
}

// The test backend keeps its options from one opening to the next, so each acquisition of a
// test starts from these: an 8-bit grey page of solid black, read whole, without errors. The
// backend's built-in resolution gives 1 x 1 pixel pages; 50 dpi gives its 80 x 100 mm page
// as 157 x 196 pixels. Three-pass is only reachable in colour, hence the first two pairs.
constexpr const char *kSaneTestPageOptions[] = {
    "mode",         "Color",       "three-pass",        "0",       "mode",       "Gray",
    "depth",        "8",           "hand-scanner",      "0",       "ppl-loss",   "0",
    "test-picture", "Solid black", "read-return-value", "Default", "resolution", "50",
};
