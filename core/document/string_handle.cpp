// String handles: zero-terminated texts in movable blocks.
#include <cstring>

#include "core/document/record_ops.h"
#include "platform/kernel/memory.h"

namespace {

// Length of the text in a locked block, never reading past the block.
size_t BoundedLength(const char *text, size_t blockBytes) {
    const void *end = std::memchr(text, 0, blockBytes);
    // With no zero in the block, all of it counts: "abc" plus a zero in 8 bytes gives 3, eight
    // nonzero bytes give 8.
    return end ? static_cast<size_t>(static_cast<const char *>(end) - text) : blockBytes;
}

HGLOBAL NewStringBlock(const char *text, size_t length) {
    HGLOBAL h = GlobalAlloc(GHND, length + 1);
    if (!h)
        return 0;
    auto *p = static_cast<char *>(GlobalLock(h));
    if (!p) {
        GlobalFree(h);
        return 0;
    }
    std::memcpy(p, text, length);
    p[length] = 0;
    GlobalUnlock(h);
    return h;
}

} // namespace

// A source handle that is 0 or cannot be locked is zeroed along with the target, so a caller that
// must keep its handle passes a copy of it, as CopySoundSlot does.
int DuplicateStringHandle(HGLOBAL *target, HGLOBAL *source) {
    if (!target || !source)
        return 0;
    const char *text = *source ? static_cast<const char *>(GlobalLock(*source)) : nullptr;
    if (!text) {
        *target = 0;
        *source = 0;
        return 0;
    }
    size_t length = BoundedLength(text, GlobalSize(*source));
    HGLOBAL copy = NewStringBlock(text, length);
    // The lock lasts until here because text points into the source block.
    GlobalUnlock(*source);
    *target = copy;
    return copy ? 1 : 0;
}

int SetStringHandle(HGLOBAL *handle, const char *text) {
    if (!handle)
        return 0;
    if (!text) {
        *handle = 0;
        return 0;
    }
    // The old block goes before text is read, so text must not point into it.
    if (*handle)
        GlobalFree(*handle);
    *handle = NewStringBlock(text, std::strlen(text));
    return *handle ? 1 : 0;
}

int CopyStringHandleOut(char *buffer, HGLOBAL *handle) {
    if (!buffer)
        return 0;
    // Set first, so that the failures below leave an empty string.
    buffer[0] = 0;
    if (!handle)
        return 0;
    const char *text = *handle ? static_cast<const char *>(GlobalLock(*handle)) : nullptr;
    if (!text) {
        *handle = 0;
        return 0;
    }
    size_t length = BoundedLength(text, GlobalSize(*handle));
    // Longer text is cut to leave room for the closing zero; buffer must hold kStringFieldBytes
    // bytes.
    if (length > kStringFieldBytes - 1)
        length = kStringFieldBytes - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    GlobalUnlock(*handle);
    return 1;
}
