// Effect-picture catalogue pages: the input written as SYSTEM0.EFG of a temporary SYS folder,
// its first byte choosing the slot (and whether the rest is padded to a catalogue's length),
// then the thumbnail reads, the found flag and a page of 40 slots drawn from it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/frame/panel_frame.h"
#include "core/shell/folders.h"
#include "fuzz/fuzz_input.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "presets/effect_catalogs_internal.h"
#include "presets/presets.h"

namespace {

// A folder with a SYS folder in it, made once per process.
const std::string &CatalogFolder() {
    static const std::string folder = [] {
        const char *dir = std::getenv("TMPDIR");
        std::string path = std::string(dir && *dir ? dir : "/tmp") + "/tavirex_fuzz_catalog_XXXXXX";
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
    const std::string &folder = CatalogFolder();
    FILE *f = std::fopen((folder + "/SYS/SYSTEM0.EFG").c_str(), "wb");
    if (!f)
        std::abort();
    if (size > 1 && std::fwrite(data + 1, 1, size - 1, f) != size - 1)
        std::abort();
    // With the first byte's top bit the rest is padded with zeros to a catalogue's length, so
    // that short inputs reach the reads of a well-sized file.
    if ((data[0] & 0x80) && size - 1 < kEffectCatalogBytes) {
        const std::vector<uint8_t> zeros(kEffectCatalogBytes - (size - 1), 0);
        if (std::fwrite(zeros.data(), 1, zeros.size(), f) != zeros.size())
            std::abort();
    }
    std::fclose(f);

    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(folder.c_str()) != 0)
        std::abort();
    ForgetProgramFoldersForTests();
    GraphicEffectCatalogPath[0] = 0;
    // A damaged catalogue is named in a box: every read may show one.
    TestResetDialogHooks();
    for (int i = 0; i < 3; i++)
        TestQueueMessageBoxAnswer(IDOK);
    const int slot = (data[0] & 0x7F) % 100;
    std::vector<uint32_t> pixels(size_t{kEffectThumbWidth} * kEffectThumbHeight);
    effect_catalogs::ForgetReportedCatalogs();
    ReadGraphicEffectThumbnail(slot, pixels.data());
    effect_catalogs::ForgetReportedCatalogs();
    IsGraphicEffectAvailable(slot);
    const std::string path = std::string(GetSysFolder()) + "\\SYSTEM0.EFG";
    effect_catalogs::ForgetReportedCatalogs();
    ReadEffectCatalogThumbnail(0, slot, pixels.data(), path.c_str());
    std::vector<ButtonEntry> cells(40, ButtonEntry{0, 0, 0, 0, 59, 45, 0});
    DrawGraphicEffectCatalogPage(0, (data[0] & 0x7F) % 70, 40, cells.data());
    TestResetDialogHooks();
    if (chdir(here) != 0)
        std::abort();
    return 0;
}
