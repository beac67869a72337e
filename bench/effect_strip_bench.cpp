// The in-effect strip: extending it and painting its 40 cells from its catalogue, against a
// memcpy of the 729 x 280 x 32 strip area in the same run. Goal: at most 10 times.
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
#include "core/shell/display_mode.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "platform/lifecycle.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/effect_strip.h"
#include "presets/presets.h"

namespace {

// Prepares a program folder with a filled catalogue, shows the strip in a host window and times
// one extension with its painting against a memcpy of 729 x 280 x 4 = 816,480 bytes. The fixture's
// constructor does the setup and its destructor the teardown, so the windows live only as long as
// the benchmark function. Each iteration shrinks the strip first, because only a shrunk strip has
// the full work of extending ahead of it.
constexpr size_t kStripBytes = size_t{729} * 280 * 4;

// A program folder whose object in-effect catalogue has a picture in every slot, and the strip
// shown in a host window.
struct EffectStripBench {
    HWND host = 0;
    BenchProgramFolder home{"effect_strip"};
    // Bound to a member of home, so it must be declared after home.
    const std::string &folder = home.folder;
    bool ready = false;

    // Each early return leaves ready false, which the benchmark checks before it touches the
    // strip.
    EffectStripBench() {
        EnsureHeadlessLayer();
        UseBenchMenuPictures("effect_strip", {{"COMMON/EXTDN.BMP", 32, 29},
                                              {"COMMON/TOGLN.BMP", 32, 29},
                                              {"COMMON/SHRKN.BMP", 32, 29},
                                              {"COMMON/LOADN.BMP", 35, 35},
                                              {"COMMON/UMAKEN.BMP", 35, 35}});
        if (!home.ok)
            return;
        DisplayDepth = {32, 4};
        std::vector<uint8_t> catalog(kEffectCatalogBytes, 0);
        for (int slot = 0; slot < 100; ++slot) {
            // The slots follow a head of 4 bytes. Byte 0 of a slot is set to 1, bytes 1 to 3 stay
            // zero and the rest is a pattern that differs by slot: byte 4 of slot 2 is 14 + 4 =
            // 18, wrapping at 256.
            uint8_t *at = catalog.data() + 4 + size_t(slot) * kEffectCatalogSlotBytes;
            at[0] = 1;
            for (size_t i = 4; i < kEffectCatalogSlotBytes; ++i)
                at[i] = uint8_t(slot * 7 + i);
        }
        FILE *f = std::fopen((folder + "/SYS/SYSTEM0.EFI").c_str(), "wb");
        if (!f)
            return;
        // The result is kept until the file is closed, so a short write does not leave it open.
        const bool written = std::fwrite(catalog.data(), 1, catalog.size(), f) == catalog.size();
        std::fclose(f);
        if (!written)
            return;
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "EffectStripBenchHost";
        RegisterClassA(&wc);
        host = CreateWindowExA(0, "EffectStripBenchHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                               PlatInstance(), nullptr);
        RegisterFontSubWnd(PlatInstance());
        if (!host || !(PanelWindows[kPanelFontSubWnd] = CreateFontSubWnd(PlatInstance(), host)))
            return;
        ShowWindow(FontSubStrip.strip.window, SW_SHOW);
        TestPumpUntilIdle();
        ready = true;
    }
    ~EffectStripBench() {
        ConfineCursorToWindow(0);
        // Also runs after a setup that stopped halfway, hence the checks. The strip goes before
        // its host, since destroying the host would destroy its child windows and leave this
        // handle stale.
        if (FontSubStrip.strip.window)
            DestroyWindow(FontSubStrip.strip.window);
        PanelWindows[kPanelFontSubWnd] = 0;
        if (host)
            DestroyWindow(host);
        // Emptied so that a benchmark run later does not pick up catalogue paths from this folder.
        ObjectInCatalogPath[0] = GraphicEffectCatalogPath[0] = 0;
    }
};

void BM_ExtendAndPaintEffectStrip(benchmark::State &state) {
    EffectStripBench bench;
    if (!bench.ready) {
        state.SkipWithError("strip not set up");
        return;
    }
    HWND strip = FontSubStrip.strip.window;
    // Filling both buffers touches their memory beforehand, so the first memcpy does not pay for
    // mapping it.
    std::vector<uint8_t> a(kStripBytes, 1), b(kStripBytes, 2);
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            ShrinkFontSubWnd(strip);
            // Drains the messages caused by shrinking, so they are not left for the measured step.
            TestPumpUntilIdle();
        },
        [&] {
            ExtendFontSubWnd(strip);
            // Paints at once; without it the cells would be drawn only when messages are next
            // handled, outside the measured step.
            UpdateWindow(strip);
        },
        [&] { std::memcpy(b.data(), a.data(), kStripBytes); });
    ShrinkFontSubWnd(strip);
    state.counters["ratio_to_memcpy"] = totals.Ratio();
}
BENCHMARK(BM_ExtendAndPaintEffectStrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
