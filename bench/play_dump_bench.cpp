// Writing a playback dump of 100 pages of 20 objects each (page blocks and index entries) and
// reading every page back (page record and object block), against an fwrite and an fread of
// the same number of bytes in the same iterations. The counter "ratio_to_stdio" is the
// first's time over the second's; the goal is at most 3.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/headless_layer.h"
#include "bench/same_run.h"
#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/sol_list.h"
#include "playout/playout.h"

namespace {

// Builds the pages once in memory, then in each iteration writes them all to a temporary dump and
// index and reads the dump back from its start. The pages own their blocks for the whole run,
// while whatever a read creates is freed before the next page is read. One write before the timing
// gives the byte count that sizes the plain stdio yardstick.
constexpr int kPages = 100;
constexpr int kObjectsPerPage = 20;

// A page of pictures, shapes and short texts (8 characters), every third with an in-effect
// and every fifth following its neighbour.
PageRecord BenchPage(int seed) {
    // CreateObjectRecord links into the chain of CurrentPage, so that chain is set aside and
    // emptied while this page is built, and put back afterwards.
    HGLOBAL saved = CurrentPage.objectHead;
    CurrentPage.objectHead = 0;
    for (int i = 0; i < kObjectsPerPage; i++) {
        // Of 20 objects, 5 become texts, 5 shapes and 10 pictures, as remainders 2 and 3 both give
        // a picture.
        const int16_t kind = i % 4 == 0 ? ObjectText : i % 4 == 1 ? ObjectShapeA : ObjectImage;
        HGLOBAL h = CreateObjectRecord(kind);
        LockedBlock<ObjectRecord> o(h);
        o->x = static_cast<int16_t>(seed + i);
        o->effects.in.code = i % 3 == 0 ? 7 : 0;
        // Objects 0, 7 and 14 get the masks 2, 256 and 32; the others get 1.
        o->groupMask = static_cast<uint16_t>(i % 7 == 0 ? 1 << (1 + i % 10) : 1);
        if (kind == ObjectText) {
            HGLOBAL last = 0;
            for (int c = 0; c < 8; c++) {
                HGLOBAL ch = AllocRecordBlock<CharAttrRecord>();
                LockedBlock<CharAttrRecord> r(ch);
                InitCharAttrRecord(r.get());
                r->charCode = static_cast<uint16_t>('a' + c);
                // Each character goes in front of the one before, so the chain starts at 'h' and
                // ends at 'a'.
                r->next = last;
                last = ch;
            }
            o->firstChar = last;
        }
    }
    PageRecord page;
    InitPageRecord(&page);
    // The chain passes to the new page here, and restoring CurrentPage on the next line leaves the
    // page as its only owner.
    page.objectHead = CurrentPage.objectHead;
    CurrentPage.objectHead = saved;
    const std::vector<HGLOBAL> chain = ChainHandles(page.objectHead);
    // Links chain positions 0, 5, 10 and 15 to the one after each. Comparing i + 1 with the size
    // keeps the last object from linking past the end and also holds for an empty chain.
    for (size_t i = 0; i + 1 < chain.size(); i += 5) {
        LockedBlock<ObjectRecord> o(chain[i]);
        o->link.down.block = chain[i + 1];
    }
    return page;
}

long WriteDump(FILE *dump, FILE *index, const std::vector<PageRecord> &pages) {
    // Starting both files from the beginning makes each pass overwrite the last one, so they do
    // not grow, and ftell at the end gives the bytes of one pass.
    std::rewind(dump);
    std::rewind(index);
    WritePlayDumpHeader(dump, 1, 1, 0, kPages);
    for (const PageRecord &page : pages)
        WritePlayPageBlock(dump, index, &page, nullptr);
    std::fflush(dump);
    std::fflush(index);
    return std::ftell(dump) + std::ftell(index);
}

void ReadDump(FILE *dump) {
    // The pages follow the header directly and are read in sequence, so each read has to end
    // exactly where the next page starts.
    std::fseek(dump, sizeof(DocFileHeader), SEEK_SET);
    for (int p = 0; p < kPages; p++) {
        PageRecord page;
        if (!ReadPageRecordStream(dump, &page))
            std::abort();
        HGLOBAL head = 0;
        // The object block is read only if the page record says it has one.
        if (page.animationWord == kPlayPageHasObjects && !ReadPageObjectBlock(dump, &head))
            std::abort();
        // Handle values read from the file do not belong to this record, so they are zeroed before
        // FreePageContents could free blocks of the source pages. The objects really read hang on
        // head and are freed through it.
        page.objectHead = page.animationPath = page.thumbnail = 0;
        FreePageContents(&page);
        FreeObjectChain(head);
    }
    FreeGroupLists();
}

void BM_PlayDumpWriteAndRead(benchmark::State &state) {
    EnsureHeadlessLayer();
    std::vector<PageRecord> pages;
    for (int p = 0; p < kPages; p++)
        pages.push_back(BenchPage(p));
    FILE *dump = std::tmpfile(), *index = std::tmpfile();
    const long bytes = WriteDump(dump, index, pages);
    std::vector<char> buffer(static_cast<size_t>(bytes), 'x');
    FILE *plain = std::tmpfile();
    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            WriteDump(dump, index, pages);
            ReadDump(dump);
        },
        [&] {
            std::rewind(plain);
            std::fwrite(buffer.data(), 1, buffer.size(), plain);
            std::fflush(plain);
            std::rewind(plain);
            // A short read stops the program, since the yardstick would otherwise be timed on
            // fewer bytes than the dump.
            if (std::fread(buffer.data(), 1, buffer.size(), plain) != buffer.size())
                std::abort();
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["ratio_to_stdio"] = totals.Ratio();
    state.counters["bytes"] = double(bytes);
    std::fclose(plain);
    std::fclose(dump);
    std::fclose(index);
    for (PageRecord &page : pages)
        FreePageContents(&page);
}
BENCHMARK(BM_PlayDumpWriteAndRead)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
