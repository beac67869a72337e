// Panel pictures for the benchmarks that paint panels: patterned BMPs in a temporary menu
// resource folder, which the drawing code then reads as the program's own.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "panels/panels.h"
#include "tests/bmp_writer.h"

struct BenchPicture {
    const char *name; // under MENURES, with '/'
    int w, h;
};

// Writes the pictures and a 64 x 64 MenuBkgr.BMP into a new folder named after tag, makes it
// the menu resource folder and loads the menu background and its lightened copy.
inline void UseBenchMenuPictures(const char *tag, const std::vector<BenchPicture> &pictures) {
    std::string pattern = std::string("/tmp/tavirex_") + tag + "_bench_XXXXXX";
    const std::string folder = mkdtemp(pattern.data()) ? pattern : "/tmp";
    const std::string menures = folder + "/MENURES";
    uint32_t seed = 1;
    for (const BenchPicture &p : pictures) {
        const std::string path = menures + "/" + p.name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WritePatternBmp(path, p.w, p.h, seed++);
    }
    std::filesystem::create_directories(menures);
    WritePatternBmp(menures + "/MenuBkgr.BMP", 64, 64, 99);
    SetMenuResourceFolder((folder + "\\MENURES\\").c_str());
    MenuBackgroundBitmap = LoadMenuBackgroundBitmap(0, (menures + "/MenuBkgr.BMP").c_str());
    MenuBackgroundLightBitmap = MakeLightenedBitmapCopy(MenuBackgroundBitmap);
}
