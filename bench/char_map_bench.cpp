// The character map's glyph cache: a rebuild (224 characters drawn at 50 x 50 and written)
// against FreeType rendering the same 224 characters anti-aliased into a 50 x 50 buffer each,
// in the same run (goal: at most 3 x); and one scroll step (40 cells read from the file and
// blitted) as a share of a 60 Hz frame (goal: under a quarter).
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/frame/panel_frame.h"
#include "panels/char_map.h"
#include "platform/user/message.h"

namespace {

// FreeType opens the font by file, while the engine finds it by face name. The two have to mean
// the same typeface, or the ratio would compare different outlines.
const char *const kFontFile = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
constexpr int kSize = 40, kWidth = 20;

// Sets the face and weight in the global format. The size is left out because the cache functions
// receive height and width as arguments. It has to run before a cache is built or written.
void UseSampleFace() {
    InitCharAttrRecord(&CurrentCharFormat);
    InitCharFormatDefaults(&CurrentCharFormat.format);
    CurrentCharFormat.format.font.lfWeight = 400;
    std::strcpy(CurrentCharFormat.format.font.lfFaceName, "Liberation Sans");
}

// Reserves a unique file name for the life of the object. mkstemp creates the file and replaces
// the six X characters in place; the descriptor is closed at once because users open the file by
// path. The destructor removes the file.
struct TempPath {
    std::string path;
    TempPath() {
        path = "/tmp/tavirex_charmap_bench_XXXXXX";
        const int fd = mkstemp(path.data());
        if (fd >= 0)
            close(fd);
    }
    ~TempPath() { unlink(path.c_str()); }
};

// FreeType at the same nominal size: each glyph rendered with 8-bit coverage and put centred
// into a 50 x 50 buffer of 0x00RRGGBB words (white on black).
struct FreeTypeCells {
    // Both handles start as null, so the destructor can tell what was opened when the constructor
    // stopped halfway.
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    bool ok = false;
    std::vector<uint32_t> cell = std::vector<uint32_t>(kGlyphSide * kGlyphSide);

    FreeTypeCells() {
        // FreeType calls return 0 on success, hence the negations. The && chain stops at the first
        // failure, so no face is opened without a library and no size is set without a face.
        ok = !FT_Init_FreeType(&lib) && !FT_New_Face(lib, kFontFile, 0, &face) &&
             !FT_Set_Pixel_Sizes(face, FT_UInt(kWidth), FT_UInt(kSize));
    }
    ~FreeTypeCells() {
        // The face belongs to the library and is released before it.
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
    // Draws the characters in code order into consecutive cells of out, which must already hold
    // kGlyphCount cells. The scratch cell is cleared before each glyph, so one that fails to load
    // leaves a black cell and the others keep their places.
    void DrawAll(std::vector<uint32_t> &out) {
        for (int k = 0; k < kGlyphCount; ++k) {
            std::fill(cell.begin(), cell.end(), 0u);
            if (!FT_Load_Char(face, FT_ULong(kGlyphFirstCode + k), FT_LOAD_RENDER)) {
                const FT_Bitmap &b = face->glyph->bitmap;
                // Half the spare room goes on either side: a bitmap 20 wide and 30 high in a 50 x
                // 50 cell starts at (15, 10). A bitmap larger than the cell gives a negative
                // start, and the bounds test below cuts off what sticks out.
                const int x0 = (kGlyphSide - int(b.width)) / 2, y0 = (kGlyphSide - int(b.rows)) / 2;
                for (int y = 0; y < int(b.rows); ++y)
                    for (int x = 0; x < int(b.width); ++x) {
                        const int cx = x0 + x, cy = y0 + y;
                        if (cx < 0 || cy < 0 || cx >= kGlyphSide || cy >= kGlyphSide)
                            continue;
                        // Rows are stepped by pitch, which may be larger than the width. The
                        // coverage byte is repeated in the three colour channels, so 0x80 becomes
                        // 0x808080.
                        const uint32_t v = b.buffer[y * b.pitch + x];
                        cell[size_t(cy * kGlyphSide + cx)] = v << 16 | v << 8 | v;
                    }
            }
            std::memcpy(out.data() + size_t(k) * cell.size(), cell.data(), cell.size() * 4);
        }
    }
};

void BM_GlyphCacheRebuildRatioToFreeType(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine did not start");
        return;
    }
    FreeTypeCells ft;
    if (!ft.ok) {
        state.SkipWithError("font file missing");
        return;
    }
    UseSampleFace();
    // The cache goes where the program keeps it, under a configuration folder of our own.
    char folder[] = "/tmp/tavirex_charmap_bench_XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const char *oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because a later setenv may invalidate the pointer that getenv returned.
    const std::string savedConfig = oldConfig ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", folder, 1);
    std::vector<uint32_t> theirs(size_t(kGlyphCount) * kGlyphSide * kGlyphSide);
    const int before = GlyphCacheRewrites;
    // The first callable clears the record of the last build before a rebuild, so that the cache
    // does not pass for up to date with unchanged settings. The counter read before and after
    // confirms that there was one rewrite per iteration.
    const SameRunTotals totals = RunAgainst(
        state, [] { std::memset(&GlyphCacheLastBuild, 0, sizeof GlyphCacheLastBuild); },
        [] { RebuildGlyphCache(kSize, kWidth); }, [&] { ft.DrawAll(theirs); });
    if (GlyphCacheRewrites - before != int(state.iterations()))
        state.SkipWithError("the cache was not rewritten every time");
    std::filesystem::remove_all(folder);
    // A variable that was not set is removed again rather than left as an empty string, which is a
    // different state.
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    state.counters["ratio_to_freetype"] = totals.Ratio();
    state.SetItemsProcessed(int64_t(state.iterations()) * kGlyphCount);
}
BENCHMARK(BM_GlyphCacheRebuildRatioToFreeType)->UseManualTime()->Unit(benchmark::kMillisecond);

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

void BM_CharMapScrollShareOfFrame(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine did not start");
        return;
    }
    UseSampleFace();
    TempPath file;
    FILE *f = std::fopen(file.path.c_str(), "wb");
    // The file is closed before the result is tested, which also flushes it. The drawing below
    // opens it again by path and needs the complete contents.
    const int written = WriteGlyphCache(0, f, kSize, kWidth);
    if (f)
        std::fclose(f);
    if (!written) {
        state.SkipWithError("glyph cache not written");
        return;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "CharMapBench";
    RegisterClassA(&wc);
    HWND window =
        CreateWindowExA(0, "CharMapBench", "", WS_POPUP | WS_VISIBLE, 730, 73, 286, 649, 0, 0, 0, 0);
    ButtonEntry cells[kFmapCellCount];
    // The cell positions are worked out once, outside the timed part, and reused for every scroll
    // step.
    LayoutButtonGrid(cells, kFmapCellCount, 4, kFmapFirstCell, kFmapFirstCell, 15, 85, 6, 6, kGlyphSide,
                     kGlyphSide);
    using Clock = std::chrono::steady_clock;
    double total = 0;
    int row = 0, drawn = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // The start index advances by whole rows of four cells, so top row 3 begins at glyph 12.
        // The results are summed, and a total of zero marks the run as failed.
        drawn += DrawGlyphCells(window, file.path.c_str(), 4 * row, kFmapCellCount, cells);
        const auto t1 = Clock::now();
        const double d = std::chrono::duration<double>(t1 - t0).count();
        total += d;
        state.SetIterationTime(d);
        // Steps through the top rows from 0 to kFmapLastTopRow and starts over, so the timing is
        // spread over different parts of the file.
        row = (row + 1) % (kFmapLastTopRow + 1);
    }
    DestroyWindow(window);
    if (drawn == 0)
        state.SkipWithError("no cell was drawn");
    const double frame = 1.0 / 60.0;
    state.counters["share_of_60hz_frame"] =
        state.iterations() ? total / double(state.iterations()) / frame : 0;
    state.SetItemsProcessed(int64_t(state.iterations()) * kFmapCellCount);
}
BENCHMARK(BM_CharMapScrollShareOfFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
