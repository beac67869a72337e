// A 40-slot page of preset thumbnails drawn into strip cells, for each library kind, against a
// memcpy of the same 40 slots' bytes in the same run: the goal is at most 3 times the yardstick,
// since a page is one sequential read of its slots and nothing is rendered.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/frame/panel_frame.h"
#include "core/shell/display_mode.h"
#include "platform/lifecycle.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"

namespace {

// Indexed directly by ShaderKind, so the entries must stay in the order of that enum's values.
void (*const kDrawers[kShaderKindCount])(HWND, int, int, ButtonEntry *) = {
    DrawClipArtShaderPage, DrawColorShaderPage,      DrawFontShaderPage,  DrawShapeShaderPage,
    DrawTextureShaderPage, DrawBackgroundShaderPage, DrawVideoShaderPage,
};

void BM_ShaderPage(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    const ShaderKind kind = ShaderKind(state.range(0));
    const ShaderKindInfo &k = ShaderKindOf(kind);
    state.SetLabel(k.word);
    std::string pattern = "/tmp/tavirex_shaderpage_XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    char saved[256];
    // currentPath belongs to the program's shared table of kinds. Its 256 bytes are kept here and
    // put back at the end, while the run points it at a library in the temporary folder.
    std::memcpy(saved, k.currentPath, sizeof saved);
    std::snprintf(k.currentPath, 256, "%s/BENCH.%s", folder.c_str(), k.extension);
    if (FILE *f = std::fopen(k.currentPath, "wb")) {
        WriteEmptyShaderLibrary(kind, 0, f);
        std::fclose(f);
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = PlatInstance();
    wc.lpszClassName = "ShaderPageBench";
    RegisterClassA(&wc);
    HWND strip = CreateWindowExA(0, "ShaderPageBench", "", WS_POPUP | WS_VISIBLE, 0, 0, 729, 243, 0, 0,
                                 PlatInstance(), nullptr);
    ButtonEntry cells[40];
    // Ten columns 71 apart and four rows 60 apart, from (4, 4). Cell 39 is column 9, row 3, so it
    // starts at 4 + 639 = 643 and 4 + 180 = 184, inside the 729 x 243 window.
    for (int i = 0; i < 40; i++)
        cells[i] =
            ButtonEntry{0, 0, 4 + (i % 10) * 71, 4 + (i / 10) * 60, k.thumbWidth + 2, k.thumbHeight + 2, 0};

    const size_t bytes = 40 * k.slotBytes;
    // Both buffers are filled on construction, so the first timed memcpy does not pay for mapping
    // their memory.
    std::vector<uint8_t> source(bytes, 7), copy(bytes);
    const SameRunTotals totals = RunAgainst(
        state, [&] { kDrawers[kind](strip, 200, 40, cells); },
        [&] { std::memcpy(copy.data(), source.data(), bytes); });
    state.counters["ratio_to_memcpy"] = totals.Ratio();
    DestroyWindow(strip);
    // The path is restored before the folder goes, so the shared table is not left naming a
    // deleted file.
    std::memcpy(k.currentPath, saved, sizeof saved);
    std::filesystem::remove_all(folder);
}

// DenseRange includes both ends, hence the - 1: one run for each kind, its number arriving as
// state.range(0).
BENCHMARK(BM_ShaderPage)->DenseRange(0, kShaderKindCount - 1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
