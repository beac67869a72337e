#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/memory.h"
#include "platform/gdi/region_data.h"

TEST(Memory, HandlesAreAbove1024AndZeroFilled) {
    HGLOBAL h = GlobalAlloc(GHND, 1000);
    ASSERT_NE(h, 0u);
    EXPECT_GT(h, 1024u);
    auto *p = static_cast<uint8_t *>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 1000; i++)
        ASSERT_EQ(p[i], 0);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalSize(h), 1000u);
    EXPECT_EQ(GlobalFree(h), 0u);
}

TEST(Memory, StaleAndZeroHandlesAreRefused) {
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_EQ(GlobalFree(h), 0u);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), h); // second free fails, no crash
    EXPECT_EQ(GlobalLock(0), nullptr);
    EXPECT_EQ(GlobalFree(0), 0u);
    // A freed slot reused by a new block must not answer to the old value.
    HGLOBAL h2 = GlobalAlloc(GHND, 16);
    EXPECT_NE(h2, h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    GlobalFree(h2);
}

TEST(Memory, WrongKindHandleIsRefused) {
    // A value with another kind in its top bits is not a memory block.
    HGLOBAL h = GlobalAlloc(GHND, 16);
    uint32_t other = (h & ~(0x1fu << 26)) | (3u << 26);
    EXPECT_EQ(GlobalLock(other), nullptr);
    GlobalFree(h);
}

TEST(Memory, ReAllocKeepsContentsAndZeroFillsGrowth) {
    HGLOBAL h = GlobalAlloc(GHND, 32);
    std::memset(GlobalLock(h), 0xAB, 32);
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 96, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    auto *p = static_cast<uint8_t *>(GlobalLock(h));
    EXPECT_EQ(p[31], 0xAB);
    EXPECT_EQ(p[32], 0);
    EXPECT_EQ(p[95], 0);
    // Locked: may not move, so growing past the reserve fails and leaves the block.
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), 0u);
    EXPECT_EQ(GlobalSize(h), 96u);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST(Memory, HugeBlocksFailCleanly) {
    EXPECT_EQ(GlobalAlloc(GHND, size_t(1) << 40), 0u);
    EXPECT_EQ(GlobalAlloc(GHND, kMaxGlobalBlock + 1), 0u);
}
