// Animated GIF files: frames counted and the loop value found without decoding, the
// first frame loaded over the screen's background, transparency kept at 32 bits.
#include <gtest/gtest.h>

#include "platform/imaging/imaging.h"
#include "tests/platform/imaging/imaging_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A frame of one pixel, colour index 0 or 1, coded with a two-bit minimum code size.
void Frame(Bytes &b, int left, int top, int index, bool transparent) {
    const Bytes control = {0x21, 0xF9, 4, uint8_t(transparent ? 1 : 0), 10, 0, uint8_t(index), 0};
    b.insert(b.end(), control.begin(), control.end());
    const Bytes descriptor = {0x2C, uint8_t(left), 0, uint8_t(top), 0, 1, 0, 1, 0, 0};
    b.insert(b.end(), descriptor.begin(), descriptor.end());
    const Bytes codes = {2, 2, uint8_t(index ? 0x4C : 0x44), 0x01, 0};
    b.insert(b.end(), codes.begin(), codes.end());
}

// A 2 x 1 screen (background index 1), red and blue colours, a loop count of 5.
Bytes Animation(int frames, bool firstTransparent) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 1, 0, 255, 0, 0, 0, 0, 255};
    const Bytes loop = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 5, 0, 0};
    b.insert(b.end(), loop.begin(), loop.end());
    for (int i = 0; i < frames; i++)
        Frame(b, i % 2, 0, i % 2, firstTransparent && i == 0);
    b.push_back(0x3B);
    return b;
}

TEST_F(ImagingTest, GifInfoCountsFramesAndReadsTheLoopValue) {
    const std::string path = Write("anim.gif", Animation(3, false));
    KitFileInfo info{};
    ASSERT_EQ(L_FileInfo(path.c_str(), &info, 0), KIT_SUCCESS);
    EXPECT_EQ(info.format, FILE_GIF);
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.height, 1);
    EXPECT_EQ(info.frameCount, 3);
    EXPECT_EQ(info.loopCount, 5);
    EXPECT_EQ(info.bitsPerPixel, 1);
}

TEST_F(ImagingTest, GifLoadsTheFirstFrameOverTheBackground) {
    const std::string path = Write("anim.gif", Animation(2, false));
    KitBitmap bitmap{};
    ASSERT_EQ(L_LoadFile(path.c_str(), &bitmap, 24, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_SUCCESS);
    EXPECT_EQ(bitmap.width, 2);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), (Bgra{0, 0, 255, 255})); // the first frame: red
    EXPECT_EQ(PixelAt(bitmap, 1, 0), (Bgra{255, 0, 0, 255})); // background: blue
    L_FreeBitmap(&bitmap);
}

TEST_F(ImagingTest, GifTransparencyIsClearAtThirtyTwoBits) {
    const std::string path = Write("clear.gif", Animation(1, true));
    KitBitmap bitmap{};
    ASSERT_EQ(L_LoadFile(path.c_str(), &bitmap, 32, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_SUCCESS);
    EXPECT_EQ(PixelAt(bitmap, 0, 0).a, 0);
    L_FreeBitmap(&bitmap);
}

TEST_F(ImagingTest, GifCutShortAfterItsFirstFrameStillLoads) {
    Bytes b = Animation(2, false);
    b.resize(b.size() - 6); // inside the second frame's codes
    const std::string path = Write("cut.gif", b);
    KitFileInfo info{};
    ASSERT_EQ(L_FileInfo(path.c_str(), &info, 0), KIT_SUCCESS);
    EXPECT_EQ(info.frameCount, 1);
    KitBitmap bitmap{};
    ASSERT_EQ(L_LoadFile(path.c_str(), &bitmap, 24, KIT_ORDER_BGR, 3, nullptr, nullptr), KIT_SUCCESS);
    L_FreeBitmap(&bitmap);
}

} // namespace
