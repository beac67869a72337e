// Building a system effect catalogue (SYSTEM0.EFG) from its 100 JPEG sources of 1024 x 768
// against decoding the same files with libjpeg and box-averaging each to 59 x 45 in a plain
// loop, in the same run: the goal is at most 1.5 times the yardstick.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/shell/display_mode.h"
#include "core/shell/folders.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"
#include "presets/presets.h"

namespace {

// Fills a temporary program folder with 100 generated JPEG pictures, then times the catalogue
// build against a plain libjpeg loop over the same files. The build is given no path, so the
// temporary folder is made current and the program folders are set up again before measuring. The
// working folder, display depth and program folders belong to the whole process, so they are put
// back or reset before the temporary folder is deleted.
constexpr int kW = 1024, kH = 768;

// The seed shifts all three channels, so the sources differ from one another. Returns false when
// the save fails; the bitmap is freed either way.
bool WriteSource(const std::string &path, int seed) {
    KitBitmap b{};
    b.structSize = sizeof b;
    b.width = kW;
    b.height = kH;
    b.bitsPerPixel = 24;
    b.bytesPerLine = kW * 3;
    b.viewPerspective = KIT_TOP_LEFT;
    b.colorOrder = KIT_ORDER_BGR;
    b.flags = KIT_BITMAP_ALLOCATED;
    b.pixels = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(b.bytesPerLine) * kH);
    auto *p = static_cast<uint8_t *>(GlobalLock(b.pixels));
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            uint8_t *d = p + size_t(y) * b.bytesPerLine + size_t(x) * 3;
            // The casts keep the low eight bits, so values wrap at 256. With seed 1, x = 10 and y
            // = 3 the bytes are 17 ^ 3 = 18, 0 + 1 = 1 and 3 + 1 = 4.
            d[0] = uint8_t((x + seed * 7) ^ y), d[1] = uint8_t(x * y / 997 + seed), d[2] = uint8_t(y + seed);
        }
    GlobalUnlock(b.pixels);
    const int rc = L_SaveBitmap(path.c_str(), &b, FILE_JPEG, 24, 0);
    L_FreeBitmap(&b);
    return rc == KIT_SUCCESS;
}

// libjpeg's decode of a file, then every 59 x 45 pixel the average of its box of the picture.
void DecodeAndShrink(const std::string &path, std::vector<uint8_t> &rgb, std::vector<uint32_t> &thumb) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The error handler has to be in place before the decompressor is created, because creation
    // already reports through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    // Must stand between reading the header, which picks a default colour space, and starting the
    // decoder, which fixes the output format.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const int w = int(cinfo.output_width), h = int(cinfo.output_height);
    rgb.resize(size_t(w) * h * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgb.data() + size_t(cinfo.output_scanline) * w * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    const int tw = kEffectThumbWidth, th = kEffectThumbHeight;
    thumb.assign(size_t(tw) * th, 0);
    for (int ty = 0; ty < th; ty++)
        for (int tx = 0; tx < tw; tx++) {
            // Each box ends where the next begins, so the boxes cover the picture without gap or
            // overlap. For 1024 columns and 59 cells, cell 0 takes columns 0 to 16 and cell 1
            // columns 17 to 33. The picture must be at least as large as the thumbnail, or a box
            // could be empty and n below would be zero.
            const int x0 = tx * w / tw, x1 = (tx + 1) * w / tw, y0 = ty * h / th, y1 = (ty + 1) * h / th;
            uint32_t sum[3] = {0, 0, 0};
            for (int y = y0; y < y1; y++)
                for (int x = x0; x < x1; x++)
                    for (int c = 0; c < 3; c++)
                        sum[c] += rgb[(size_t(y) * w + x) * 3 + c];
            const uint32_t n = uint32_t((x1 - x0) * (y1 - y0));
            thumb[size_t(ty) * tw + tx] = (sum[0] / n) << 16 | (sum[1] / n) << 8 | sum[2] / n;
        }
}

void BM_BuildSystemCatalog(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    // mkdtemp writes the final name over the X characters, so the string must be modifiable.
    std::string pattern = "/tmp/tavirex_catalog_XXXXXX";
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    std::filesystem::create_directories(folder + "/SYS/GRAPHEFT");
    std::filesystem::create_directories(folder + "/SYS/MENURES");
    std::vector<std::string> sources;
    for (const char *name : {"NONE.JPG", "DEF.JPG", "RND.JPG"})
        sources.push_back(folder + "/SYS/MENURES/" + name);
    // These 97 files and the three named ones above make 100; n = 2 gives SYS00002.JPG.
    for (int n = 2; n <= 98; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "SYS%05d.JPG", n);
        sources.push_back(folder + "/SYS/GRAPHEFT/" + name);
    }
    for (size_t i = 0; i < sources.size(); i++)
        if (!WriteSource(sources[i], int(i))) {
            state.SkipWithError("cannot write the sources");
            return;
        }
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(folder.c_str()) != 0) {
        state.SkipWithError("cannot enter the folder");
        return;
    }
    // Runs after the folder change, so that the program folders are worked out anew with the
    // temporary folder current.
    ForgetProgramFoldersForTests();
    InitProgramFolders();
    GraphicEffectCatalogPath[0] = 0;
    const DisplayDepthWords savedDepth = DisplayDepth;
    DisplayDepth = {32, 4};

    std::vector<uint8_t> rgb;
    std::vector<uint32_t> thumb;
    const SameRunTotals totals = RunAgainst(
        state, [&] { BuildGraphicEffectCatalog(0); },
        [&] {
            for (const std::string &path : sources) {
                DecodeAndShrink(path, rgb, thumb);
                benchmark::DoNotOptimize(thumb.data());
            }
        });
    state.counters["ratio_to_libjpeg_and_box_resample"] = totals.Ratio();
    DisplayDepth = savedDepth;
    // Leave the temporary folder before it is removed, and forget the program folders that were
    // set up for it.
    if (chdir(here) != 0)
        state.SkipWithError("cannot go back");
    ForgetProgramFoldersForTests();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BuildSystemCatalog)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
