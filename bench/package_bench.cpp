// Registering the resources of a package: 500 distinct files looked up, entered in the
// resource index and copied into ResFiles, against CopyFileA of the same 500 files into a
// folder of their own in the same iterations. The counter "ratio_to_copy" is the goal's
// measure (at most 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/headless_layer.h"
#include "bench/same_run.h"
#include "core/document/doc_file_format.h"
#include "core/settings/data_files.h"
#include "platform/kernel/file.h"
#include "playout/packages.h"

namespace {

namespace fs = std::filesystem;

// Builds 500 source files and a package folder under one temporary root, then times their
// registration against plain copies. The playback base folder and PackageMode are set before
// RunAgainst starts, since its first callable opens the resource index that the registrations use.
// Afterwards the index is closed, the globals are reset and the root is deleted.
constexpr int kResources = 500;
constexpr size_t kResourceBytes = 16 * 1024;

void BM_RegisterPackageResources(benchmark::State &state) {
    EnsureHeadlessLayer();
    const char *tmp = std::getenv("TMPDIR");
    // The process id keeps runs at the same time apart; an unset or empty TMPDIR falls back to
    // /tmp.
    const fs::path root =
        fs::path(tmp && *tmp ? tmp : "/tmp") / ("tavirex_pkg_bench_" + std::to_string(getpid()));
    fs::create_directories(root / "PICS");
    fs::create_directories(root / "Copies");
    for (const char *sub : {"Sys", "GraphEft", "ResFiles"})
        fs::create_directories(root / "Pack" / sub);
    std::vector<std::string> sources;
    // The files differ in name only: each holds the same 16,384 bytes, about 8 MB for all 500.
    const std::string bytes(kResourceBytes, 'p');
    for (int i = 0; i < kResources; i++) {
        const fs::path file = root / "PICS" / ("PIC" + std::to_string(i) + ".JPG");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement.
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        sources.push_back(file.string());
    }
    SetPlaybackBaseFolder((root / "Pack").string().c_str());
    PackageMode = 1;
    char name[256];
    const SameRunTotals totals = RunAgainst(
        state, [] { OpenPackageResourceIndex(0); },
        [&] {
            for (const std::string &s : sources)
                benchmark::DoNotOptimize(RegisterPackageResourceFile(s.c_str(), name, sizeof name));
        },
        [&] {
            for (int i = 0; i < kResources; i++) {
                const std::string to = (root / "Copies" / ("PIC" + std::to_string(i) + ".JPG")).string();
                // FALSE allows overwriting; with TRUE the copies would fail from the second
                // iteration on, as the targets already exist.
                benchmark::DoNotOptimize(CopyFileA(sources[size_t(i)].c_str(), to.c_str(), FALSE));
            }
        });
    ClosePackageResourceIndex();
    PackageMode = 0;
    RegisterPackageResource = nullptr;
    state.counters["ratio_to_copy"] = totals.Ratio();
    // With an error_code, a failed delete does not throw.
    std::error_code ec;
    fs::remove_all(root, ec);
}
// The count is fixed at 20, so a run makes 20 x 500 = 10,000 registrations.
BENCHMARK(BM_RegisterPackageResources)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
