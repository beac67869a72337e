/*
 * Keeps movable memory blocks behind typed 32-bit handles and hands out an address when a block is
 * locked. Each block comes from the C heap and belongs to one handle table, so callers allocate,
 * lock to get the address, unlock, and free by handle. The lock count stops a resize from moving a
 * block in use. Resizing and locking hold the layer's mutex from lookup to result, and the Local
 * calls forward to the Global ones.
 */
#include "platform/kernel/memory.h"

#include <cstdlib>
#include <cstring>

#include "platform/kernel/handles.h"

namespace plat {
namespace {

struct MemBlock {
    uint8_t *data = nullptr;
    size_t size = 0;
    // Bytes really allocated: at least 1 and never below size. Shrinking lowers only size, so a
    // block can grow back in place.
    size_t reserve = 0;
    unsigned locks = 0;
    ~MemBlock() { std::free(data); }
};

HandleTable<MemBlock, HKind::Memory> &Blocks() {
    static HandleTable<MemBlock, HKind::Memory> t;
    return t;
}

} // namespace

// Built on the first call, so static initialisers elsewhere can already take the lock.
std::recursive_mutex &PlatMutex() {
    static std::recursive_mutex m;
    return m;
}

} // namespace plat

using namespace plat;

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
    if (bytes > kMaxGlobalBlock)
        return 0;
    auto *b = new MemBlock;
    // A zero-byte block still gets a unique address while locked.
    size_t n = bytes ? bytes : 1;
    b->data = static_cast<uint8_t *>((flags & GMEM_ZEROINIT) ? std::calloc(n, 1) : std::malloc(n));
    if (!b->data) {
        delete b;
        return 0;
    }
    b->size = bytes;
    b->reserve = n;
    // A full table deletes b itself and returns 0, so nothing is left to free here.
    return Blocks().Add(b);
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags) {
    PlatLock lock(PlatMutex());
    MemBlock *b = Blocks().Get(mem);
    if (!b || bytes > kMaxGlobalBlock)
        return 0;
    if (flags & GMEM_MODIFY)
        return mem;
    if (bytes > b->reserve) {
        if (b->locks)
            return 0; // a locked block must not move
        auto *p = static_cast<uint8_t *>(std::realloc(b->data, bytes));
        if (!p)
            return 0;
        b->data = p;
        b->reserve = bytes;
    }
    // Shrink 100 bytes to 40, then grow to 80: the reserve is still 100, the address stays, and
    // bytes 40 to 79 are cleared here because they hold old data.
    if (bytes > b->size && (flags & GMEM_ZEROINIT))
        std::memset(b->data + b->size, 0, bytes - b->size);
    b->size = bytes;
    return mem;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    if (mem == 0)
        return 0;
    return Blocks().Free(mem) ? 0 : mem;
}

LPVOID GlobalLock(HGLOBAL mem) {
    PlatLock lock(PlatMutex());
    MemBlock *b = Blocks().GetHeld(mem);
    if (!b)
        return nullptr;
    b->locks++;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    PlatLock lock(PlatMutex());
    MemBlock *b = Blocks().GetHeld(mem);
    if (!b || b->locks == 0)
        return FALSE;
    b->locks--;
    return b->locks > 0;
}

size_t GlobalSize(HGLOBAL mem) {
    PlatLock lock(PlatMutex());
    MemBlock *b = Blocks().GetHeld(mem);
    return b ? b->size : 0;
}

HGLOBAL GlobalHandle(const void *p) {
    if (!p)
        return 0;
    HGLOBAL found = 0;
    Blocks().ForEach([&](uint32_t h, const MemBlock *b) {
        if (!found && b->data == p)
            found = h;
    });
    return found;
}

UINT GlobalFlags(HGLOBAL mem) {
    PlatLock lock(PlatMutex());
    MemBlock *b = Blocks().Get(mem);
    return b ? (b->locks & 0xff) : 0x8000; // GMEM_INVALID_HANDLE
}

size_t GlobalCompact(DWORD minFree) { return minFree; }

HLOCAL LocalAlloc(UINT flags, size_t bytes) { return GlobalAlloc(flags, bytes); }
HLOCAL LocalFree(HLOCAL mem) { return GlobalFree(mem); }
LPVOID LocalLock(HLOCAL mem) { return GlobalLock(mem); }
BOOL LocalUnlock(HLOCAL mem) { return GlobalUnlock(mem); }
size_t LocalSize(HLOCAL mem) { return GlobalSize(mem); }

size_t PlatLiveMemoryBlocks() { return Blocks().LiveCount(); }
