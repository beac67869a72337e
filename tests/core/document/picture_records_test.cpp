// Picture records: what the initialisers write and what they leave for the caller.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/document/record_ops.h"
#include "core/document/records.h"

namespace {

// The copy through memcpy reads a word at any offset without an aligned pointer. The result is
// signed, so a caller that expects a pattern such as 0xAAAA has to cast it to uint16_t first.
int16_t Word(const uint8_t *bytes, size_t offset) {
    int16_t v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}

// The range is half open: `to` itself is not read, so neighbouring checks can share a boundary. An
// empty range gives true.
bool AllBytes(const uint8_t *bytes, size_t from, size_t to, uint8_t value) {
    for (size_t i = from; i < to; ++i)
        if (bytes[i] != value)
            return false;
    return true;
}

TEST(PictureRecords, InitImageObjectParamsSetsValuesAndLeavesSpareWordsAndAnimation) {
    uint8_t bytes[sizeof(ImageObjectParams)];
    static_assert(sizeof bytes == 380);
    // Any byte that still reads 0xAA afterwards was not written, since none of the expected values
    // contains that byte. The offsets below are literals, which is why the size is pinned first.
    std::memset(bytes, 0xAA, sizeof bytes);
    InitImageObjectParams(reinterpret_cast<ImageObjectParams *>(bytes));

    // The picture values are 0, the path is empty (only its first byte is written).
    for (size_t offset : {0, 2, 4, 6, 40, 42, 44, 46, 48})
        EXPECT_EQ(Word(bytes, offset), 0) << "offset " << offset;
    EXPECT_TRUE(AllBytes(bytes, 20, 40, 0)) << "crop and trim code";
    EXPECT_EQ(bytes[52], 0);
    EXPECT_EQ(bytes[53], 0xAA);
    // The reserved bytes of the fill are the caller's.
    EXPECT_TRUE(AllBytes(bytes, 8, 20, 0xAA));
    EXPECT_TRUE(AllBytes(bytes, 50, 52, 0xAA));

    // The bevel starts at byte 308, so word i lies at 308 + 2 * i: the -100 at index 2 is read
    // from 312. The last word ends at 332, where the next check begins.
    const int16_t bevel[12] = {2, 0, -100, 100, 0, 0, 0, 0, 10, 20, -10, -20};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Word(bytes, 308 + 2 * i), bevel[i]) << "bevel word " << i;
    EXPECT_TRUE(AllBytes(bytes, 332, 334, 0xAA)) << "bevel +24 is not written";
    for (size_t offset : {334, 336, 338})
        EXPECT_EQ(Word(bytes, offset), 0) << "inner colour +" << offset - 308;
    EXPECT_TRUE(AllBytes(bytes, 340, 342, 0xAA)) << "bevel +32 is not written";
    for (size_t offset : {342, 344, 346})
        EXPECT_EQ(Word(bytes, offset), 0) << "edge colour +" << offset - 308;
    // Spare word, frame count, loop count, frame delay and the reserved tail stay.
    EXPECT_TRUE(AllBytes(bytes, 348, 380, 0xAA));
}

TEST(PictureRecords, InitTextureFillRecordKeepsTheMaskAndTheReservedBytes) {
    uint8_t bytes[sizeof(ImageFillRecord)];
    std::memset(bytes, 0xAA, sizeof bytes);
    InitTextureFillRecord(reinterpret_cast<ImageFillRecord *>(bytes));
    for (size_t offset : {0, 2, 4, 40, 42, 44, 46, 48})
        EXPECT_EQ(Word(bytes, offset), 0) << "offset " << offset;
    // Without the cast the word would be -21846 and could not equal 0xAAAA, which is 43690 as an
    // int.
    EXPECT_EQ(static_cast<uint16_t>(Word(bytes, 6)), 0xAAAA) << "the mask picture is kept";
    EXPECT_TRUE(AllBytes(bytes, 8, 20, 0xAA));
    EXPECT_TRUE(AllBytes(bytes, 20, 40, 0));
    EXPECT_TRUE(AllBytes(bytes, 50, 52, 0xAA));
    EXPECT_EQ(bytes[52], 0);
    EXPECT_TRUE(AllBytes(bytes, 53, 308, 0xAA));
}

TEST(PictureRecords, InitBevelRecordLeavesItsTwoReservedWords) {
    BevelRecord bevel;
    std::memset(&bevel, 0x55, sizeof bevel);
    InitBevelRecord(&bevel);
    EXPECT_EQ(static_cast<uint16_t>(bevel.reserved24), 0x5555);
    EXPECT_EQ(static_cast<uint16_t>(bevel.reserved32), 0x5555);
    EXPECT_EQ(bevel.profile, 2);
    EXPECT_EQ(bevel.width, 0) << "no bevel is drawn";
    // Null is accepted by all three initialisers. Nothing is compared here; a crash would be the
    // failure.
    InitBevelRecord(nullptr);
    InitImageObjectParams(nullptr);
    InitTextureFillRecord(nullptr);
}

} // namespace
