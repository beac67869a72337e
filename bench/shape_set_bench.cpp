// Building SYSTEM0.SET from our 90 shape definitions (parsing, building, the 56 x 56
// thumbnails over the backdrop) against writing the set's 1,202,044 bytes with memcpy and
// fwrite in the same run: the goal is under 50 times the yardstick and under half a second,
// so a first start is not held up by it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/engine_fixture.h"
#include "bench/menu_pictures.h"
#include "bench/same_run.h"
#include "core/shell/folders.h"
#include "panels/shape_definition_text.h"
#include "presets/presets.h"
#include "tools/shape_table.h"

namespace {

void BM_BuildShapeSet(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    UseBenchMenuPictures("shapeset", {{"SHAP/BACK.BMP", 56, 56}});
    std::string pattern = "/tmp/tavirex_shapeset_XXXXXX";
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    // The folder for the definition texts has to exist before the files are opened, since fopen
    // creates no folders.
    std::filesystem::create_directories(folder + "/SYS/SHAPE");
    const std::vector<shape_table::Row> rows = shape_table::Rows();
    for (size_t i = 0; i < rows.size(); i++) {
        // File names count from 1 while rows count from 0: row 0 goes to 1.TXT and row 89 to
        // 90.TXT. TypeIdOf still gets the index counted from 0.
        FILE *f = std::fopen((folder + "/SYS/SHAPE/" + std::to_string(i + 1) + ".TXT").c_str(), "w");
        if (!f)
            continue;
        const bool kindB = rows[i].shape.kind() == shape_table::kKindB;
        // The point limit passed follows the row's kind.
        WriteShapeDefinitionFile(f, &rows[i].shape.definition(), shape_table::TypeIdOf(rows[i], int(i)),
                                 kindB ? kShapePointsB : kShapePointsA);
        std::fclose(f);
    }
    char here[4096];
    // The current folder is noted before it is changed, for the way back after the run.
    if (!getcwd(here, sizeof here) || chdir(folder.c_str()) != 0) {
        state.SkipWithError("cannot enter the folder");
        return;
    }
    // With the new folder current, the program folders are worked out again and the set path is
    // emptied, so nothing from an earlier run carries over.
    ForgetProgramFoldersForTests();
    InitProgramFolders();
    ShapeSetPath[0] = 0;

    std::vector<uint8_t> source(kShapeSetBytes, 7), copy(kShapeSetBytes);
    const std::string plainPath = folder + "/PLAIN.SET";
    double totalMs = 0;
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            // Timed a second time here to give a plain mean per build, as RunAgainst's totals feed
            // the ratio.
            const auto t0 = std::chrono::steady_clock::now();
            BuildShapeSetFile(0);
            totalMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        },
        [&] {
            std::memcpy(copy.data(), source.data(), kShapeSetBytes);
            // Mode "wb" empties the file, so each iteration writes the full set again, and opening
            // and closing count as part of the yardstick.
            if (FILE *f = std::fopen(plainPath.c_str(), "wb")) {
                std::fwrite(copy.data(), 1, kShapeSetBytes, f);
                std::fclose(f);
            }
        });
    state.counters["ratio_to_memcpy_fwrite"] = totals.Ratio();
    // The mean build time in milliseconds, 0 when no iteration ran.
    state.counters["ms"] = state.iterations() ? totalMs / double(state.iterations()) : 0;
    if (chdir(here) != 0)
        state.SkipWithError("cannot go back");
    // The remembered folders are dropped before the temporary one is removed, so later code does
    // not go on using paths inside it.
    ForgetProgramFoldersForTests();
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_BuildShapeSet)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
