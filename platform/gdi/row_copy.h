// Row copies of the block transfers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plat {

// One row copied. When the destination lies just past the source modulo 4 KB, a forward
// copy's loads wait on its own earlier stores (the processor takes them for the same
// address) and run at half speed or worse; such rows are copied in blocks from the end.
// Rows that overlap go through memmove.
inline void CopyRow(uint8_t *dp, const uint8_t *sp, size_t bytes) {
    const uintptr_t d = reinterpret_cast<uintptr_t>(dp), s = reinterpret_cast<uintptr_t>(sp);
    const bool apart = d + bytes <= s || s + bytes <= d;
    if (!apart || ((d - s) & 4095) - 1 >= 31) {
        std::memmove(dp, sp, bytes);
        return;
    }
    constexpr size_t kBlock = 256;
    size_t n = bytes;
    for (; n >= kBlock; n -= kBlock)
        std::memcpy(dp + n - kBlock, sp + n - kBlock, kBlock);
    std::memcpy(dp, sp, n);
}

} // namespace plat
