// The one memory-DC holder of the render engine and the effects, and the work bitmap built on
// it: what is selected while it lives, and that nothing of it outlives it on any path.
#include <gtest/gtest.h>

#include "core/shell/display_mode.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "render/memory_dc.h"
#include "render/work_bitmap.h"
#include "tests/platform/headless_fixture.h"

namespace {

using MemoryDcTest = HeadlessTest;

bool Gone(HGDIOBJ object) {
    return GetObjectType(object) == 0;
}

TEST_F(MemoryDcTest, HoldsItsBitmapSelectedAndReleasesBothAtTheEnd) {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    {
        MemoryDc memory;
        memory.Attach(0, CreateBitmap(4, 3, 1, 32, nullptr));
        ASSERT_TRUE(memory.Ready());
        dc = memory.dc;
        bitmap = memory.bitmap;
        EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), HGDIOBJ(bitmap));
    }
    EXPECT_TRUE(Gone(dc));
    EXPECT_TRUE(Gone(bitmap));
}

TEST_F(MemoryDcTest, DeselectKeepsTheBitmapUntilRelease) {
    MemoryDc memory;
    memory.Attach(0, CreateBitmap(4, 3, 1, 32, nullptr));
    ASSERT_TRUE(memory.Ready());
    const HBITMAP bitmap = memory.bitmap;
    memory.Deselect();
    EXPECT_FALSE(memory.Ready());
    EXPECT_NE(GetCurrentObject(memory.dc, OBJ_BITMAP), HGDIOBJ(bitmap));
    EXPECT_EQ(GetObjectType(bitmap), DWORD(OBJ_BITMAP));
    // Selected out, the bitmap can be read and deleted as any other.
    uint32_t pixel = 1;
    EXPECT_EQ(GetBitmapBits(bitmap, 4, &pixel), 4);
    memory.Release();
    EXPECT_TRUE(Gone(bitmap));
}

TEST_F(MemoryDcTest, AttachingAgainReleasesTheFirstAndAMissingBitmapIsNotReady) {
    MemoryDc memory;
    memory.Attach(0, CreateBitmap(2, 2, 1, 32, nullptr));
    const HDC firstDc = memory.dc;
    const HBITMAP firstBitmap = memory.bitmap;
    memory.Attach(0, 0);
    EXPECT_TRUE(Gone(firstDc));
    EXPECT_TRUE(Gone(firstBitmap));
    EXPECT_FALSE(memory.Ready());
    const HDC lone = memory.dc;
    memory.Release();
    EXPECT_TRUE(Gone(lone));
    EXPECT_EQ(memory.dc, HDC(0));
}

// The work bitmap frees its DC, its bitmap and the movable block under it, also after its
// bitmap was selected out early, at both depths.
TEST_F(MemoryDcTest, WorkBitmapLeavesNothingBehind) {
    const DisplayDepthWords saved = DisplayDepth;
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        DisplayDepth = {bits, bits / 8};
        for (bool deselect : {false, true}) {
            const size_t blocks = PlatLiveMemoryBlocks();
            HDC dc = 0;
            {
                render::WorkBitmap work(0, 6, 5);
                ASSERT_TRUE(work.ok());
                EXPECT_EQ(work.bytesPerPixel(), bits / 8);
                dc = work.dc();
                EXPECT_EQ(PlatLiveMemoryBlocks(), blocks + 1);
                if (deselect)
                    work.Deselect();
            }
            EXPECT_TRUE(Gone(dc));
            EXPECT_EQ(PlatLiveMemoryBlocks(), blocks);
        }
    }
    // Nothing can be made of an empty size, and nothing is left of it.
    const size_t blocks = PlatLiveMemoryBlocks();
    {
        render::WorkBitmap empty(0, 0, 5);
        EXPECT_FALSE(empty.ok());
        EXPECT_EQ(empty.dc(), HDC(0));
    }
    EXPECT_EQ(PlatLiveMemoryBlocks(), blocks);
    DisplayDepth = saved;
}

} // namespace
