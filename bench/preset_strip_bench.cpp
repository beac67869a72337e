// The clip-art strip: extending it and painting its 40 cells from the library file, and one
// scroll step of the extended view, each against a memcpy of the 729 x 280 x 32 strip area in
// the same run. Goals: at most 10 times for the extension, 5 times for the scroll step.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_program_folder.h"
#include "bench/headless_layer.h"
#include "bench/menu_pictures.h"
#include "bench/same_run.h"
#include "core/document/records.h"
#include "core/shell/display_mode.h"
#include "core/shell/folders.h"
#include "platform/controls/control.h"
#include "platform/lifecycle.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/preset_strip.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"

namespace {

// Each benchmark builds its own StripBench, which fills a clip-art library on disk, opens a host
// window and creates the strip in it, and removes both windows when the benchmark returns. The
// strip itself is the global ClipStrip, so both benchmarks drive the same object and shrink it
// again before the windows go. One shrinks the strip untimed and times the extension with its
// paint, while the other extends it once and times single scroll steps.
constexpr size_t kStripBytes = size_t{729} * 280 * 4;

// A program folder whose clip-art library has every slot full, and the strip in a host window.
struct StripBench {
    HWND host = 0;
    // Must stay declared before folder, which is a reference into it; members are initialised in
    // the order of declaration.
    BenchProgramFolder home{"strip"};
    const std::string &folder = home.folder;
    // Set only at the very end of the constructor, so an early return leaves it false and the
    // benchmarks skip. The destructor still runs then, which is why it tests each window handle.
    bool ready = false;

    StripBench() {
        EnsureHeadlessLayer();
        UseBenchMenuPictures("preset_strip", {{"COMMON/EXTDN.BMP", 32, 29},
                                              {"COMMON/NEWON.BMP", 35, 35},
                                              {"COMMON/LOADN.BMP", 35, 35},
                                              {"COMMON/SAVEN.BMP", 35, 35},
                                              {"COMMON/PINON.BMP", 30, 30},
                                              {"COMMON/SHRKN.BMP", 32, 29}});
        if (!home.ok)
            return;
        DisplayDepth = {32, 4};
        ClipArtLibraryPath[0] = 0;
        FILE *f = std::fopen((folder + "/SYS/KELMORA.SHI").c_str(), "wb");
        if (!f)
            return;
        // The empty library is written and closed first, because the loop below then stores its
        // presets into it one slot at a time.
        WriteEmptyShaderLibrary(kShaderClipArt, 0, f);
        std::fclose(f);
        std::vector<uint32_t> thumb(size_t{kPresetThumbWidth} * kPresetThumbHeight);
        for (int slot = 0; slot < 80; ++slot) {
            // Gives each slot its own pixels, with the top byte kept zero: slot 2 at pixel 5 is
            // 0x060A0E + 5 = 0x060A13.
            for (size_t i = 0; i < thumb.size(); ++i)
                thumb[i] = uint32_t(slot * 0x030507 + i) & 0xFFFFFF;
            ObjectRecord preset{};
            preset.kind = 2000;
            preset.width = 40;
            WriteClipArtShader(slot, &preset, thumb.data());
        }
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "StripBenchHost";
        RegisterClassA(&wc);
        host = CreateWindowExA(0, "StripBenchHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                               PlatInstance(), nullptr);
        RegisterClipWnd(PlatInstance());
        if (!host || !CreateClipWnd(PlatInstance(), host))
            return;
        ShowWindow(ClipStrip.window, SW_SHOW);
        // Handles the messages left over from creating and showing the windows, so they do not
        // fall into the first timed iteration.
        TestPumpUntilIdle();
        ready = true;
    }
    ~StripBench() {
        // The strip is destroyed first, while its host still exists.
        if (ClipStrip.window)
            DestroyWindow(ClipStrip.window);
        if (host)
            DestroyWindow(host);
    }
};

void BM_ExtendAndPaintClipStrip(benchmark::State &state) {
    StripBench bench;
    if (!bench.ready) {
        state.SkipWithError("strip not set up");
        return;
    }
    std::vector<uint8_t> a(kStripBytes, 1), b(kStripBytes, 2);
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            // Untimed preparation: the strip goes back to its short form and the resulting
            // messages are handled, so every timed call starts from the same state.
            ShrinkClipWnd(ClipStrip.window);
            TestPumpUntilIdle();
        },
        [&] {
            ExtendClipWnd(ClipStrip.window);
            // UpdateWindow paints the invalid area at once instead of leaving it to the message
            // loop, which keeps the painting inside the timed step.
            UpdateWindow(ClipStrip.window);
        },
        [&] { std::memcpy(b.data(), a.data(), kStripBytes); });
    ShrinkClipWnd(ClipStrip.window);
    state.counters["ratio_to_memcpy"] = totals.Ratio();
}
BENCHMARK(BM_ExtendAndPaintClipStrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ScrollExtendedClipStrip(benchmark::State &state) {
    StripBench bench;
    if (!bench.ready) {
        state.SkipWithError("strip not set up");
        return;
    }
    ExtendClipWnd(ClipStrip.window);
    TestPumpUntilIdle();
    std::vector<uint8_t> a(kStripBytes, 1), b(kStripBytes, 2);
    // Alternates the direction, down then up, so the view swings between two neighbouring
    // positions however many iterations run, instead of reaching the end of the list where a step
    // would have nothing to scroll.
    int down = 1;
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            ScrollPresetStrip(ClipStrip, down ? SB_LINEDOWN : SB_LINEUP, 0);
            down = !down;
        },
        [&] { std::memcpy(b.data(), a.data(), kStripBytes); });
    ShrinkClipWnd(ClipStrip.window);
    state.counters["ratio_to_memcpy"] = totals.Ratio();
}
BENCHMARK(BM_ScrollExtendedClipStrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
