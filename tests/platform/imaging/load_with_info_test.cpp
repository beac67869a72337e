// L_LoadFileWithInfo: the file information and the picture from one reading of the file, the
// same as L_FileInfo then L_LoadFile at the depth the information names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/imaging/imaging.h"
#include "tests/case_names.h"
#include "tests/platform/imaging/imaging_test_util.h"
#include "tests/platform/kernel/file_reads.h"

namespace {

// Compares a one-call load with the two separate calls on the same file. For each kind a picture
// is saved, described by L_FileInfo and loaded by L_LoadFile at the depth found, and
// L_LoadFileWithInfo must then give equal information and pixels from a single read. A separate
// test covers the failures, where the bitmap has to stay as it was.
struct Kind {
    const char *name;
    int format;
    int bits;
};

class LoadWithInfoTest : public ImagingTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(LoadWithInfoTest, GivesWhatTheTwoCallsGiveFromOneReading) {
    const Kind &k = GetParam();
    KitBitmap source = MakeBitmap(5, 3, k.bits, [](int x, int y) {
        return Bgra{uint8_t(40 * x), uint8_t(60 * y), 200, 128};
    });
    // The name has no extension, so the format has to be found from the contents.
    const std::string path = PathOf("picture");
    ASSERT_EQ(L_SaveBitmap(path.c_str(), &source, k.format, k.bits, 0), KIT_SUCCESS);
    L_FreeBitmap(&source);

    // Both information structures start zeroed because memcmp later compares all their bytes,
    // padding included.
    KitFileInfo expectedInfo{};
    ASSERT_EQ(L_FileInfo(path.c_str(), &expectedInfo, 0), KIT_SUCCESS);
    KitBitmap expected{};
    ASSERT_EQ(
        L_LoadFile(path.c_str(), &expected, expectedInfo.bitsPerPixel, KIT_ORDER_RGB, 3, nullptr, nullptr),
        KIT_SUCCESS);

    // Made after the two reference calls so that their reads are not counted.
    systest::FileReadCounter reads(path);
    KitFileInfo info{};
    KitBitmap loaded{};
    ASSERT_EQ(L_LoadFileWithInfo(path.c_str(), &loaded, &info, KIT_ORDER_RGB), KIT_SUCCESS);
    if (reads.Available()) {
        EXPECT_EQ(reads.Take(), 1);
    }
    EXPECT_EQ(std::memcmp(&info, &expectedInfo, sizeof info), 0);
    EXPECT_EQ(loaded.bitsPerPixel, k.bits);
    EXPECT_EQ(loaded.colorOrder, KIT_ORDER_RGB);
    ASSERT_EQ(loaded.width, expected.width);
    ASSERT_EQ(loaded.height, expected.height);
    EXPECT_EQ(LargestDifference(loaded, expected, true), 0);
    L_FreeBitmap(&loaded);
    L_FreeBitmap(&expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, LoadWithInfoTest,
                         ::testing::Values(Kind{"bmp 24 bits", FILE_BMP, 24},
                                           Kind{"png 32 bits", FILE_PNG, 32},
                                           Kind{"tga 32 bits", FILE_TGA, 32}),
                         [](const auto &info) { return CaseName(info.param.name); });

// The first failure is answered and the bitmap is left alone.
TEST_F(ImagingTest, LoadWithInfoAnswersTheFirstFailure) {
    KitFileInfo info{};
    KitBitmap bitmap{};
    // A mark that a failed call must not overwrite.
    bitmap.width = 7;
    EXPECT_EQ(L_LoadFileWithInfo(PathOf("missing.bmp").c_str(), &bitmap, &info, KIT_ORDER_BGR),
              KIT_ERR_FILE_OPEN);
    // This file can be opened, so the failure comes from not recognising its contents.
    const std::string text = Write("notes.txt", {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(L_LoadFileWithInfo(text.c_str(), &bitmap, &info, KIT_ORDER_BGR), KIT_ERR_FORMAT_UNKNOWN);
    EXPECT_EQ(bitmap.width, 7);
    EXPECT_EQ(bitmap.flags & KIT_BITMAP_ALLOCATED, 0u);
    // The same text file with a null argument gives the argument error and not the unknown format,
    // so arguments are checked first.
    EXPECT_EQ(L_LoadFileWithInfo(text.c_str(), nullptr, &info, KIT_ORDER_BGR), KIT_ERR_BAD_ARGUMENT);
    EXPECT_EQ(L_LoadFileWithInfo(text.c_str(), &bitmap, nullptr, KIT_ORDER_BGR), KIT_ERR_BAD_ARGUMENT);
    EXPECT_EQ(L_LoadFileWithInfo(nullptr, &bitmap, &info, KIT_ORDER_BGR), KIT_ERR_BAD_ARGUMENT);
}

} // namespace
