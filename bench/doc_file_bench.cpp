// Saving and loading a document whose one page holds many objects that follow other objects:
// a page of 10 N objects against a page of N objects, both timed in the same iterations. The
// counter "per_object_ratio" is the time per object of the large page over that of the small
// one: about 1 while saving and loading stay linear in the objects, about 10 if they turned
// quadratic again.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>

#include "bench/headless_layer.h"
#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "platform/kernel/file.h"
#include "platform/testing/testing.h"

namespace {

using Clock = std::chrono::steady_clock;

// A page list of one page with count objects; object i follows object (7 i + 3) mod count.
PageList FollowedObjectDocument(int count) {
    HGLOBAL saved = CurrentPage.objectHead;
    CurrentPage.objectHead = 0;
    for (int i = 0; i < count; i++)
        CreateObjectRecord(ObjectImage);
    PageRecord page;
    InitPageRecord(&page);
    page.objectHead = CurrentPage.objectHead;
    CurrentPage.objectHead = saved;
    const std::vector<HGLOBAL> chain = ChainHandles(page.objectHead);
    for (size_t i = 0; i < chain.size(); i++) {
        LockedBlock<ObjectRecord> o(chain[i]);
        o->link.down.block = chain[(i * 7 + 3) % chain.size()];
    }
    PageList list;
    PageListInit(&list);
    PageListAppend(&list, &page);
    FreePageContents(&page);
    return list;
}

std::string TempPath(const char *name) {
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/tavirex_bench_" + std::to_string(getpid()) + "_" +
           name;
}

// Writes the document in list as the open document; the time it took in ns.
double TimedSave(PageList *list, const std::string &path) {
    std::swap(PageStore, *list);
    const int fd = _open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
    const auto t0 = Clock::now();
    WriteDocumentFile(fd);
    const auto t1 = Clock::now();
    _close(fd);
    std::swap(PageStore, *list);
    return std::chrono::duration<double, std::nano>(t1 - t0).count();
}

// Reads the document at path as the open one (the working copy of its page included); the
// time it took in ns. The previous document is cleared first, untimed.
double TimedLoad(const std::string &path) {
    ClearWorkingPageAndList();
    ResetDocumentToOnePage();
    const int fd = _open(path.c_str(), O_RDONLY | O_BINARY);
    const auto t0 = Clock::now();
    if (ReadDocumentHeader(fd))
        ReadDocumentFile(0, fd);
    const auto t1 = Clock::now();
    _close(fd);
    return std::chrono::duration<double, std::nano>(t1 - t0).count();
}

void Report(benchmark::State &state, int small, double largeNs, double smallNs) {
    state.counters["per_object_ratio"] = smallNs > 0 ? (largeNs / (10.0 * small)) / (smallNs / small) : 0;
    state.counters["ns_per_object"] =
        state.iterations() ? largeNs / double(state.iterations()) / (10.0 * small) : 0;
}

void BM_SaveFollowedObjects(benchmark::State &state) {
    EnsureHeadlessLayer();
    const int small = static_cast<int>(state.range(0));
    PageList large = FollowedObjectDocument(10 * small), little = FollowedObjectDocument(small);
    const std::string path = TempPath("save.edt");
    double largeNs = 0, smallNs = 0;
    for (auto _ : state) {
        const double d = TimedSave(&large, path);
        largeNs += d;
        smallNs += TimedSave(&little, path);
        state.SetIterationTime(d * 1e-9);
    }
    Report(state, small, largeNs, smallNs);
    PageListClear(&large);
    PageListClear(&little);
    unlink(path.c_str());
}

void BM_LoadFollowedObjects(benchmark::State &state) {
    EnsureHeadlessLayer();
    const int small = static_cast<int>(state.range(0));
    const std::string largePath = TempPath("large.edt"), smallPath = TempPath("small.edt");
    {
        PageList large = FollowedObjectDocument(10 * small), little = FollowedObjectDocument(small);
        TimedSave(&large, largePath);
        TimedSave(&little, smallPath);
        PageListClear(&large);
        PageListClear(&little);
    }
    double largeNs = 0, smallNs = 0;
    for (auto _ : state) {
        const double d = TimedLoad(largePath);
        largeNs += d;
        smallNs += TimedLoad(smallPath);
        state.SetIterationTime(d * 1e-9);
    }
    Report(state, small, largeNs, smallNs);
    ClearWorkingPageAndList();
    ResetDocumentToOnePage();
    unlink(largePath.c_str());
    unlink(smallPath.c_str());
}

BENCHMARK(BM_SaveFollowedObjects)->Arg(1000)->Arg(3200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFollowedObjects)->Arg(1000)->Arg(3200)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
