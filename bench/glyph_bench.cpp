// Glyph images for the character rasteriser: GetGlyphOutlineA(GGO_BITMAP) on the
// sampling font (4 x the height and 8 x the width of a -48 font: lfHeight -192), the way
// the rasteriser calls it (size first, then the bits), against FreeType loading and
// rendering the same glyphs at the same size in 1-bit mode.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <chrono>

#include "bench/sampling_font.h"

namespace {

const char *const kFontFile = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char kChars[] = "AgWm8&Qs";

struct FreeTypeSide {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    bool ok = false;

    explicit FreeTypeSide(LONG lfWidth) {
        if (FT_Init_FreeType(&lib) || FT_New_Face(lib, kFontFile, 0, &face))
            return;
        auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        double emX =
            double(lfWidth) * face->units_per_EM / (os2 ? os2->xAvgCharWidth : face->units_per_EM / 2);
        ok = FT_Set_Char_Size(face, FT_F26Dot6(emX * 64), 192 * 64, 72, 72) == 0;
    }
    ~FreeTypeSide() {
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
    size_t Glyph(char c) {
        if (FT_Load_Char(face, FT_ULong(BYTE(c)), FT_LOAD_NO_BITMAP) ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO))
            return 0;
        return size_t(face->glyph->bitmap.rows) * size_t(face->glyph->bitmap.pitch);
    }
};

SamplingFontDc &Ours() {
    static SamplingFontDc s;
    return s;
}

void BM_GetGlyphOutlineBitmap(benchmark::State &state) {
    SamplingFontDc &o = Ours();
    for (auto _ : state)
        for (const char *c = kChars; *c; c++)
            benchmark::DoNotOptimize(o.Glyph(*c));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sizeof(kChars) - 1));
}
BENCHMARK(BM_GetGlyphOutlineBitmap);

void BM_FreeTypeMonoRender(benchmark::State &state) {
    FreeTypeSide ft(Ours().lfWidth);
    if (!ft.ok) {
        state.SkipWithError("font file missing");
        return;
    }
    for (auto _ : state)
        for (const char *c = kChars; *c; c++)
            benchmark::DoNotOptimize(ft.Glyph(*c));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sizeof(kChars) - 1));
}
BENCHMARK(BM_FreeTypeMonoRender);

// Both sides in one run, alternating, so the ratio sees the same machine state.
void BM_GlyphBitmapRatioToFreeType(benchmark::State &state) {
    SamplingFontDc &o = Ours();
    FreeTypeSide ft(o.lfWidth);
    if (!ft.ok) {
        state.SkipWithError("font file missing");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const char *c = kChars; *c; c++)
            benchmark::DoNotOptimize(o.Glyph(*c));
        auto t1 = Clock::now();
        for (const char *c = kChars; *c; c++)
            benchmark::DoNotOptimize(ft.Glyph(*c));
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio_to_freetype"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_GlyphBitmapRatioToFreeType);

} // namespace
