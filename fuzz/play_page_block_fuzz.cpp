// The object block of a page in a playback dump: its play list, objects, characters and
// posters. What is read must be a whole chain that owns its blocks, and it must write and read
// back the same; a refused block leaves no block behind.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "core/document/sol_list.h"
#include "fuzz/fuzz_input.h"
#include "platform/kernel/memory.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "playout/playout.h"

namespace {

FILE *StreamOf(const uint8_t *data, size_t size) {
    FILE *f = std::tmpfile();
    if (!f || (size && std::fwrite(data, 1, size, f) != size))
        __builtin_trap();
    std::rewind(f);
    return f;
}

// Reads a block; a message box for an unknown kind line is answered at once.
int Read(FILE *f, HGLOBAL *head) {
    TestQueueMessageBoxAnswer(IDOK);
    const int r = ReadPageObjectBlock(f, head);
    TestResetDialogHooks();
    return r;
}

// Every followed object and group member is an object of the chain.
void CheckChain(HGLOBAL head, size_t *count) {
    const std::vector<HGLOBAL> chain = ChainHandles(head);
    for (HGLOBAL h : chain) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            __builtin_trap();
        if (o->link.down.block && GetChainNumberOfObject(head, o->link.down.block) <= 0)
            __builtin_trap();
    }
    for (int g = 1; g <= kGroupCount; g++)
        for (uint32_t i = 1; i <= GroupLists[g].count; i++)
            if (GetChainNumberOfObject(head, GroupListObjectAt(static_cast<uint16_t>(1u << g), int(i))) <= 0)
                __builtin_trap();
    *count = chain.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartLayerOnce();
    const size_t baseline = PlatLiveMemoryBlocks();
    FILE *f = StreamOf(data, size);
    HGLOBAL head = 0;
    const int read = Read(f, &head);
    const long at = std::ftell(f);
    std::fclose(f);
    if (!read) {
        if (head || PlatLiveMemoryBlocks() != baseline)
            __builtin_trap();
        return 0;
    }
    if (at < 0 || static_cast<size_t>(at) > size)
        __builtin_trap();
    size_t count = 0;
    CheckChain(head, &count);

    // Written again, the chain reads back with as many objects.
    PageRecord page{};
    page.objectHead = head;
    FILE *again = std::tmpfile();
    if (!again)
        __builtin_trap();
    if (count) {
        if (!WritePageObjectBlock(again, &page))
            __builtin_trap();
        std::rewind(again);
        HGLOBAL second = 0;
        if (!Read(again, &second))
            __builtin_trap();
        size_t secondCount = 0;
        CheckChain(second, &secondCount);
        if (secondCount != count)
            __builtin_trap();
        FreeObjectChain(second);
    }
    std::fclose(again);
    FreeObjectChain(head);
    FreeGroupLists();
    if (PlatLiveMemoryBlocks() != baseline)
        __builtin_trap();
    return 0;
}
