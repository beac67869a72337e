// Movable memory blocks (GlobalAlloc family) and local blocks.
#pragma once
#include "platform/types.h"

enum : UINT {
    GMEM_FIXED = 0x0000,
    GMEM_MOVEABLE = 0x0002,
    GMEM_ZEROINIT = 0x0040,
    GMEM_MODIFY = 0x0080,
    GHND = 0x0042,
    GPTR = 0x0040,
    LMEM_FIXED = 0x0000,
    LMEM_MOVEABLE = 0x0002,
    LMEM_ZEROINIT = 0x0040,
    LHND = 0x0042,
    LPTR = 0x0040,
};

// Blocks larger than this are refused, as a real allocator would refuse them.
constexpr size_t kMaxGlobalBlock = 1u << 30;

HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// Grows or shrinks a block. A locked block keeps its address, so it cannot grow past its
// reserve; an unlocked block may move. Returns the same handle, or 0 on failure (the
// block is unchanged).
HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags);
// Returns 0 on success and the handle itself on failure, as callers expect.
HGLOBAL GlobalFree(HGLOBAL mem);
LPVOID GlobalLock(HGLOBAL mem);
// TRUE while the block is still locked.
BOOL GlobalUnlock(HGLOBAL mem);
size_t GlobalSize(HGLOBAL mem);
// The block whose locked address p is, or 0.
HGLOBAL GlobalHandle(const void *p);
UINT GlobalFlags(HGLOBAL mem); // lock count in the low byte
size_t GlobalCompact(DWORD minFree);

HLOCAL LocalAlloc(UINT flags, size_t bytes);
HLOCAL LocalFree(HLOCAL mem);
LPVOID LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
size_t LocalSize(HLOCAL mem);

// Live block count (for leak checks in tests).
size_t PlatLiveMemoryBlocks();
