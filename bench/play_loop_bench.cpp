// A page change without transition at 1024 x 768 x 32: loading a page of 30 objects from a
// prepared dump (record, page bitmap from the background cache, page pixels, objects) and
// drawing its static objects to the display window. Reported as a share of a 60 Hz frame
// (the goal is under half) and against a memcpy of one frame in the same iterations.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/document/doc_file_format.h"
#include "core/document/sol_list.h"
#include "platform/lifecycle.h"
#include "playout/play_dump.h"
#include "playout/play_loop.h"
#include "render/surfaces.h"

namespace {

// Writes a one-page dump and index into a temporary folder, opens them through the global play
// streams, then loads, shows and frees that page over and over. Page size, display depth,
// offscreen DCs, streams, play settings and the window are all set up before the first iteration.
// The successful loads are counted during the run, and a count that falls short of the iterations
// marks the result as an error.
constexpr int kWidth = 1024, kHeight = 768;
constexpr double kFrameNs = 1e9 / 60.0;

// DUMP.DMP and DUMP.DMI with one page of count shapes; false when they cannot be written.
bool WriteOnePageDump(const std::string &dir, int count) {
    FILE *dump = std::fopen((dir + "/DUMP.DMP").c_str(), "wb");
    FILE *index = std::fopen((dir + "/DUMP.DMI").c_str(), "wb");
    // One file may have opened without the other, so whichever did is closed before giving up.
    if (!dump || !index) {
        if (dump)
            std::fclose(dump);
        if (index)
            std::fclose(index);
        return false;
    }
    // A blank header goes in first, so the dump stream stands at offset 316 when
    // WritePlayPageBlock is called.
    const std::vector<char> header(316, 0);
    std::fwrite(header.data(), 1, header.size(), dump);
    // The whole zero-filled buffer is written whatever the length of the text, so the page count
    // lands at offset 256, the first page at 260 and the settings at 264.
    char banner[256] = {};
    std::snprintf(banner, sizeof banner, kPlayIndexBannerFormat, "Orvane Tavirex");
    std::fwrite(banner, 1, sizeof banner, index);
    const uint32_t pages = 1, first = 1;
    std::fwrite(&pages, 4, 1, index);
    std::fwrite(&first, 4, 1, index);
    DocPlaySettings settings{};
    std::fwrite(&settings, 1, sizeof settings, index);
    PageRecord page{};
    page.flowMode = 3;
    page.objectHead = MakePlayPageShapes(count);
    // The result is kept rather than returned at once, so the shapes are freed and both files
    // closed on failure too.
    const bool ok = WritePlayPageBlock(dump, index, &page, nullptr) == 1;
    FreeObjectChain(page.objectHead);
    FreeGroupLists();
    std::fclose(dump);
    std::fclose(index);
    return ok;
}

void BM_PageChangeWithoutTransition30Objects(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    namespace fs = std::filesystem;
    // The process id in the name keeps two runs at the same time from writing over each other's
    // dump.
    const fs::path dir = fs::temp_directory_path() / ("play_loop_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    if (!WriteOnePageDump(dir.string(), 30)) {
        state.SkipWithError("dump not written");
        return;
    }
    const SIZE savedSize = PageSize;
    PageSize = {kWidth, kHeight};
    DisplayDepth = {32, 4};
    HDC screen = GetDC(0);
    CreateOffscreenDCs(screen, kWidth, kHeight);
    PlayDumpStream = std::fopen((dir / "DUMP.DMP").string().c_str(), "rb");
    PlayIndexStream = std::fopen((dir / "DUMP.DMI").string().c_str(), "rb");
    DocumentPlaySettings = DocPlaySettings{};
    DocumentPlaySettings.firstPage = DocumentPlaySettings.lastPage = 1;
    DocumentPlaySettings.repeatCount = 1;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DisplayWindowProc;
    wc.hInstance = PlatInstance();
    wc.lpszClassName = "PlayLoopBenchDisplay";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "PlayLoopBenchDisplay", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                  0, 0, PlatInstance(), nullptr);
    int loaded = 0;
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            // LoadPlayPage returns 0 on success, so the comparison adds 1 for each good load.
            loaded += LoadPlayPage(0) == 0;
            ShowPlayPage(window, nullptr);
            // The objects are released inside the timed work, so their cost counts too. Clearing
            // the list head afterwards leaves no freed handle behind for the next iteration.
            FreeObjectChain(ShownObjectList);
            FreeGroupLists();
            ShownObjectList = 0;
        },
        [&] {
            // Being static, the two frame buffers of 3,145,728 bytes are allocated and filled
            // once, not on every copy.
            static std::vector<uint8_t> a(size_t(kWidth) * kHeight * 4, 1), b(a.size(), 2);
            std::memcpy(b.data(), a.data(), a.size());
        });
    if (loaded != static_cast<int>(state.iterations()))
        state.SkipWithError("the page did not load");
    // Mean time of one page change over one frame: 500 ms in 100 iterations is 5 ms each, and 5 /
    // 16.67 gives 0.3. With no iterations the share is 0, which avoids a division by zero.
    state.counters["frame_share"] =
        state.iterations() ? totals.opNs / double(state.iterations()) / kFrameNs : 0;
    state.counters["ratio_to_memcpy"] = totals.Ratio();
    SendMessageA(window, WM_CLOSE, 0, 0);
    FreeOffscreenDCs();
    ReleaseDC(0, screen);
    PageSize = savedSize;
    // With an error code passed in, a failed removal does not throw.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

BENCHMARK(BM_PageChangeWithoutTransition30Objects)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
