// The program's paths (drive letters, UNC roots, relative and native forms) mapped to
// native paths, against a small drive C of mixed-case names.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "fuzz/fuzz_input.h"
#include "platform/kernel/path_map.h"

namespace {

// Drive C is a temporary folder with a few folders and files whose case differs from the
// way the program writes them.
std::string drive;

void MakeDriveOnce() {
    static bool made = [] {
        const char *dir = std::getenv("TMPDIR");
        std::string d = std::string(dir && *dir ? dir : "/tmp") + "/tavirex_drive_XXXXXX";
        if (!mkdtemp(d.data()))
            std::abort();
        for (const char *sub : {"/Tavirex", "/Tavirex/SYS", "/Tavirex/sys2", "/UNC", "/UNC/Server",
                                "/UNC/Server/Share", "/UNC/Server/Share/Doc"})
            mkdir((d + sub).c_str(), 0700);
        for (const char *file : {"/Tavirex/SYS/SysMsg.txt", "/UNC/Server/Share/Doc/a.EDT"})
            if (FILE *f = std::fopen((d + file).c_str(), "w"))
                std::fclose(f);
        setenv("TAVIREX_DRIVE_C", d.c_str(), 1);
        drive = d;
        std::atexit([] { std::filesystem::remove_all(drive); });
        return true;
    }();
    (void)made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    MakeDriveOnce();
    const std::string path = FuzzInputText(data, size);
    std::string root;
    const std::string mapped = plat::MapPathWithRoot(path.c_str(), &root);
    if (mapped.empty())
        return 0;
    // No path climbs above its root.
    const bool inside = mapped == root || root == "/" ||
                        (mapped.compare(0, root.size(), root) == 0 && mapped[root.size()] == '/');
    if (root.empty() || mapped[0] != '/' || !inside)
        __builtin_trap();
    // "." and ".." are resolved before the root is compared, never left in the answer.
    for (const std::string &native : {mapped, root})
        if (native.find("/./") != std::string::npos || native.find("/../") != std::string::npos ||
            native.ends_with("/.") || native.ends_with("/.."))
            __builtin_trap();
    if (plat::MapPath(path.c_str()) != mapped)
        __builtin_trap(); // both forms must agree
    return 0;
}
