// Shape-set slots: the input written as SYSTEM0.SET of a temporary SYS folder, its first byte
// choosing the slot, then both kinds' slot readers with and without the build flag, and the
// definitions read built at a fixed size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/document/records.h"
#include "core/shell/folders.h"
#include "fuzz/fuzz_input.h"
#include "panels/panels.h"

namespace {

// A folder with a SYS folder in it, made once per process.
const std::string &SetFolder() {
    static const std::string folder = [] {
        const char *dir = std::getenv("TMPDIR");
        std::string path = std::string(dir && *dir ? dir : "/tmp") + "/tavirex_fuzz_set_XXXXXX";
        if (!mkdtemp(path.data()) || mkdir((path + "/SYS").c_str(), 0700) != 0)
            std::abort();
        return path;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    FuzzStartLayerOnce();
    const std::string &folder = SetFolder();
    FILE *f = std::fopen((folder + "/SYS/SYSTEM0.SET").c_str(), "wb");
    if (!f)
        std::abort();
    if (size > 1 && std::fwrite(data + 1, 1, size - 1, f) != size - 1)
        std::abort();
    std::fclose(f);

    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(folder.c_str()) != 0)
        std::abort();
    ForgetProgramFoldersForTests();
    const int index = data[0] % 100;
    for (int flags : {0, 1}) {
        ShapeDefinition a{}, b{};
        if (LoadShapeSetSlotA(index, &a, flags)) {
            ShapeInstance instance{};
            BuildShapeInstanceA(&a, &instance, 40, 30);
        }
        if (LoadShapeSetSlotB(index, &b, flags)) {
            ShapeObjectData shape{};
            BuildShapeInstanceB(&b, &shape.instance, 40, 30);
        }
    }
    if (chdir(here) != 0)
        std::abort();
    std::memset(ShapePanelRecords, 0, sizeof ShapePanelRecords);
    return 0;
}
