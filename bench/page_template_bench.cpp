// Applying a page template of 20 objects to a page (the page file read, its objects linked at
// the chain head selected with their undo steps, the page stored and its redraw asked for)
// against reading the same page file through the document's page reader in the same run.
// Storing the page renders its thumbnail, which costs far more than the read; so the goal, at
// most 2 times, is set against the read followed by that same store of the applied page
// ("ratio_to_read_and_store"); the ratio to the read alone is reported beside it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/engine_fixture.h"
#include "bench/same_run.h"
#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/folders.h"
#include "pages/pages.h"
#include "platform/kernel/file.h"
#include "presets/page_templates.h"

namespace {

void FreshPage() {
    ClearUndoHistory();
    FreePageContents(&CurrentPage);
    PageListClear(&PageStore);
    ResetDocumentToOnePage();
    CurrentPageNumber = 1;
    PageModified = 0;
}

void BM_ApplyPageTemplate(benchmark::State &state) {
    if (!EnsureHeadlessEngine()) {
        state.SkipWithError("render engine not started");
        return;
    }
    std::string pattern = "/tmp/tavirex_pagetemplate_XXXXXX";
    char here[4096];
    if (!mkdtemp(pattern.data()) || !getcwd(here, sizeof here)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    std::filesystem::create_directories(folder + "/SYS/PAGESHD");
    if (chdir(folder.c_str()) != 0) {
        state.SkipWithError("no temporary folder");
        return;
    }
    ForgetProgramFoldersForTests();
    InitProgramFolders();
    PageSize = SIZE{640, 480};
    const int savedUndo = UndoEnabled;
    UndoEnabled = 1;

    // The template: 20 shapes over the page, written as a page file of the template folder.
    FreshPage();
    for (int i = 0; i < 20; i++) {
        LockedBlock<ObjectRecord> o(CreateObjectRecord(ObjectShapeA));
        o->x = int16_t((i * 47) % 560);
        o->y = int16_t((i * 31) % 400 + 20);
        o->width = int16_t(20 + (i * 13) % 80);
        o->height = int16_t(15 + (i * 7) % 60);
    }
    char path[256] = {};
    MakePageShaderFileName(path);
    int fd = _open(path, O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
    const bool written = fd >= 0 && WritePageToFile(CurrentPage, fd) == 1;
    if (fd >= 0)
        _close(fd);
    if (!written) {
        state.SkipWithError("no page file");
        return;
    }

    const auto readPage = [&] {
        PageRecord page;
        const int in = _open(path, O_RDONLY | O_BINARY);
        if (in >= 0 && ReadPageFromFile(&page, in) == 1)
            FreePageContents(&page);
        if (in >= 0)
            _close(in);
    };
    int objects = 0;
    using Clock = std::chrono::steady_clock;
    double storeNs = 0;
    const SameRunTotals totals = RunAgainst(
        state, [] { FreshPage(); },
        [&] {
            ApplyPageShaderFile(path, 1);
            objects = CountObjectChain(CurrentPage.objectHead);
        },
        [&] {
            readPage();
            // The store the apply ended with, once more on the same page.
            const auto t0 = Clock::now();
            PageModified = 1;
            CommitEditedPage(CurrentPageNumber);
            storeNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        });
    const double readNs = totals.yardstickNs - storeNs;
    state.counters["ratio_to_read_and_store"] = totals.Ratio();
    state.counters["ratio_to_page_read"] = readNs > 0 ? totals.opNs / readNs : 0;
    state.counters["objects"] = objects;

    ClearUndoHistory();
    FreePageContents(&CurrentPage);
    PageListClear(&PageStore);
    UndoEnabled = savedUndo;
    if (chdir(here) != 0)
        state.SkipWithError("cannot go back");
    ForgetProgramFoldersForTests();
    InitProgramFolders();
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_ApplyPageTemplate)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
