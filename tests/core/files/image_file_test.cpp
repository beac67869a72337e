// Picture files: the picture record, loading with folder fallbacks, the HDC format.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/shell/display_mode.h"
#include "core/shell/folders.h"
#include "core/files/image_file.h"
#include "core/shell/message_table.h"
#include "core/document/page_store.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"
#include "platform/user/msgbox.h"
#include "tests/case_names.h"
#include "tests/platform/headless_fixture.h"
#include "tests/platform/kernel/file_reads.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk, which the exact size and content checks need. A
// file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string ReadBytes(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces a file that is already there. The stream is closed when the function returns, so the
// code under test sees the complete file.
void WriteBytes(const fs::path &p, const std::string &bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Lowest byte first, whatever the byte order of the host: 0x00123456 becomes 56 34 12 00.
std::string U32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// The bytes an HDC file of these pixels must hold.
std::string HdcBytes(uint32_t w, uint32_t h, const std::vector<uint32_t> &pixels) {
    // The text is padded with zeros to 256 bytes. Three words follow at offsets 256, 260 and 264
    // (depth, width, height) and the pixels start at 268, so a 1x1 picture takes 272 bytes and a
    // 3x2 one 268 + 6 * 4 = 292.
    std::string header = "KELMORA HDC File V1.0\r\n";
    header.resize(256, '\0');
    std::string bytes = header + U32(32) + U32(w) + U32(h);
    for (uint32_t p : pixels)
        bytes += U32(p);
    return bytes;
}

// A memory DC holding a 32-bit picture of the given pixels (0x00RRGGBB, rows top first).
class SourcePicture {
  public:
    // The vector must hold w * h values. CreateBitmap takes its own copy of them, so a temporary
    // list may be passed.
    SourcePicture(int w, int h, const std::vector<uint32_t> &pixels) {
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(w, h, 1, 32, pixels.data());
        // The bitmap that the new DC came with is kept, because it has to go back in before ours
        // can be deleted.
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~SourcePicture() {
        // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the
        // old one is put back first and the DC goes last.
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }

  private:
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ previous_ = 0;
};

// The record's picture painted 1:1 into a fresh 32-bit surface and read back.
std::vector<uint32_t> PaintedPixels(const ImageRecord &record, int w, int h) {
    // The target starts out white. No test picture contains 0x00FFFFFF, so a pixel that the paint
    // call missed stands out in the comparison.
    SourcePicture target(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0x00FFFFFF));
    RECT src{0, 0, w, h};
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_EQ(L_PaintDC(target.dc(), &record, &src, nullptr, &src, nullptr, SRCCOPY), KIT_SUCCESS);
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A COLORREF is laid out as 0x00BBGGRR, the reverse of the pixel values used here. The
            // pixel 0x00102030 comes back as 0x00302010 and is put together again as 0x00102030,
            // with the top byte zero.
            const COLORREF c = GetPixel(target.dc(), x, y);
            out.push_back((uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c));
        }
    return out;
}

// Compares raw bytes rather than fields, so a handle, a size or any padding that is left over
// counts as not empty.
bool RecordIsEmpty(const ImageRecord &record) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
        if (bytes[i])
            return false;
    return true;
}

// Six pixels for a 3x2 picture, with no colour byte used twice, so swapped channels, rows or
// columns are noticed. The odd width matters at 24 bits: a row is 9 bytes and a DIB pads it to 12,
// which a writer must not let into the file.
const std::vector<uint32_t> kOddPixels = {0x00102030, 0x00405060, 0x00708090,
                                          0x00A0B0C0, 0x00D0E0F0, 0x00010203};

// Gives each test a folder of its own and puts the global display, document and configuration
// settings back afterwards, so tests can change them without affecting one another.
class ImageFileTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // mkdtemp needs the six X characters at the end and overwrites them in place, so the name
        // is kept in a writable string that holds the real folder name after the call.
        std::string pattern = (fs::temp_directory_path() / "imagefile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        savedDepth_ = DisplayDepth;
        savedDocument_ = DocumentSettings;
        savedConfig_ = ProgramConfig;
        savedModified_ = DocumentModified;
    }
    void TearDown() override {
        // The globals and the folder are dealt with before the base class shuts down, the reverse
        // of the order in SetUp.
        DisplayDepth = savedDepth_;
        DocumentSettings = savedDocument_;
        ProgramConfig = savedConfig_;
        DocumentModified = savedModified_;
        // With an error code, a folder that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(root_, ec);
        HeadlessTest::TearDown();
    }
    // Sets the bits and the bytes per pixel together so that they agree: 24 gives {24, 3} and 32
    // gives {32, 4}.
    void SetDepth(int bits) { DisplayDepth = {bits, bits / 8}; }
    std::string At(const std::string &name) const { return (root_ / name).string(); }

    fs::path root_;

  private:
    // Copies taken in SetUp and written back in TearDown. A further global that tests change needs
    // a copy here too.
    DisplayDepthWords savedDepth_{};
    DocSettingsRecord savedDocument_{};
    ProgramConfigRecord savedConfig_{};
    int savedModified_ = 0;
};

// Both release calls free a loaded picture's pixel block and empty the record; a second call on
// the empty record is harmless.
TEST_F(ImageFileTest, ResetAndFreeReleaseTheKitBitmapAndEmptyTheRecord) {
    for (void (*release)(ImageRecord *) : {ResetImageRecord, FreeImageRecord}) {
        SCOPED_TRACE(release == ResetImageRecord ? "reset" : "free");
        SourcePicture source(3, 2, kOddPixels);
        // Counted after the source picture exists and before the capture, so the difference is the
        // record's own memory.
        const size_t blocks = PlatLiveMemoryBlocks();
        ImageRecord record{};
        // The kit's capture takes a rectangle whose right and bottom edges lie outside the
        // picture: 3x2 is {0, 0, 3, 2}. WriteHdcFromDc and SaveDcImageFile count those edges in
        // and take {0, 0, 2, 1} for the same picture.
        RECT r{0, 0, 3, 2};
        ASSERT_EQ(L_ScreenCaptureBitmap(source.dc(), &record.bitmap, &r), KIT_SUCCESS);
        // The capture is handed just the bitmap part. Setting a field of the file information as
        // well makes the empty check cover both parts of the record.
        record.info.width = 3;
        ASSERT_TRUE(record.bitmap.flags & KIT_BITMAP_ALLOCATED);
        // The handle is copied because the release wipes the record. Afterwards GlobalSize gives 0
        // for a handle whose block is gone.
        const HGLOBAL pixels = record.bitmap.pixels;
        ASSERT_GT(GlobalSize(pixels), 0u);
        ASSERT_GT(PlatLiveMemoryBlocks(), blocks);
        release(&record);
        EXPECT_TRUE(RecordIsEmpty(record));
        EXPECT_EQ(GlobalSize(pixels), 0u) << "the pixel block is still there";
        EXPECT_EQ(PlatLiveMemoryBlocks(), blocks);
        release(&record);
        EXPECT_TRUE(RecordIsEmpty(record));
        EXPECT_EQ(PlatLiveMemoryBlocks(), blocks);
    }
}

// A picture loaded from its file leaves nothing behind once freed.
TEST_F(ImageFileTest, FreeingALoadedPictureReleasesItsBlocks) {
    SourcePicture source(3, 2, kOddPixels);
    KitBitmap bitmap{};
    RECT r{0, 0, 3, 2};
    ASSERT_EQ(L_ScreenCaptureBitmap(source.dc(), &bitmap, &r), KIT_SUCCESS);
    ASSERT_EQ(L_SaveBitmap(At("pic.bmp").c_str(), &bitmap, FILE_BMP, 24, 2), KIT_SUCCESS);
    L_FreeBitmap(&bitmap);
    // The captured bitmap has already been freed here, so whatever is counted on top of this
    // number comes from the load.
    const size_t blocks = PlatLiveMemoryBlocks();
    // LoadImageFile can write the place where it found the picture back into the path, so it gets
    // a writable buffer of the full path size and not the string itself.
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", At("pic.bmp").c_str());
    ImageRecord record{};
    ASSERT_EQ(LoadImageFile(0, path, &record, ImageLookupPicture), 1);
    const HGLOBAL pixels = record.bitmap.pixels;
    ASSERT_GT(GlobalSize(pixels), 0u);
    ASSERT_GT(PlatLiveMemoryBlocks(), blocks);
    FreeImageRecord(&record);
    EXPECT_TRUE(RecordIsEmpty(record));
    EXPECT_EQ(GlobalSize(pixels), 0u);
    EXPECT_EQ(PlatLiveMemoryBlocks(), blocks);
}

// The bitmap part stays zero, so the values can only come from the file information. A null record
// is allowed for the width and reads as 0.
TEST_F(ImageFileTest, AccessorsReadTheFileInformation) {
    ImageRecord record{};
    record.info.width = 640;
    record.info.height = 480;
    record.info.frameCount = 7;
    EXPECT_EQ(ImageRecordWidth(&record), 640);
    EXPECT_EQ(ImageRecordHeight(&record), 480);
    EXPECT_EQ(ImageRecordFrameCount(&record), 7);
    EXPECT_EQ(ImageRecordWidth(nullptr), 0);
}

// ---- HDC bytes ------------------------------------------------------------------------------

class HdcDepthTest : public ImageFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(HdcDepthTest, OneByOneRectangleWritesA272BytePicture) {
    SetDepth(GetParam());
    SourcePicture source(1, 1, {0x00123456});
    // The rectangle includes its right and bottom edges, so the width is right - left + 1 and all
    // zeros means one pixel.
    RECT r{0, 0, 0, 0};
    ASSERT_EQ(WriteHdcFromDc(source.dc(), At("one.HDC").c_str(), &r), 1);
    const std::string bytes = ReadBytes(At("one.HDC"));
    EXPECT_EQ(bytes.size(), 272u);
    EXPECT_EQ(bytes, HdcBytes(1, 1, {0x00123456}));
    // The pixel's bytes are written out by hand so that this check does not lean on U32. The
    // length of 4 is needed because the last byte is zero and would otherwise end the string.
    EXPECT_EQ(bytes.substr(268), std::string("\x56\x34\x12\x00", 4));
}

// The file holds four bytes per pixel at either display depth, so a row of three is 12 bytes and
// the whole file 292.
TEST_P(HdcDepthTest, OddWidthRowsAreWrittenUnpadded) {
    SetDepth(GetParam());
    SourcePicture source(3, 2, kOddPixels);
    RECT r{0, 0, 2, 1};
    ASSERT_EQ(WriteHdcFromDc(source.dc(), At("odd.HDC").c_str(), &r), 1);
    EXPECT_EQ(ReadBytes(At("odd.HDC")), HdcBytes(3, 2, kOddPixels));
}

TEST_P(HdcDepthTest, InclusiveRectangleIsTakenFromItsOrigin) {
    SetDepth(GetParam());
    SourcePicture source(3, 2, kOddPixels);
    RECT r{1, 1, 2, 1};
    ASSERT_EQ(WriteHdcFromDc(source.dc(), At("part.HDC").c_str(), &r), 1);
    // Column 1 and 2 of row 1 in a picture three wide: 1 * 3 + 1 = 4 and 1 * 3 + 2 = 5. A writer
    // that started at the origin of the DC would give pixels 0 and 1.
    EXPECT_EQ(ReadBytes(At("part.HDC")), HdcBytes(2, 1, {kOddPixels[4], kOddPixels[5]}));
}

TEST_P(HdcDepthTest, KitBitmapIsWrittenWithTheSameBytes) {
    SetDepth(GetParam());
    SourcePicture source(3, 2, kOddPixels);
    KitBitmap bitmap{};
    RECT r{0, 0, 3, 2};
    ASSERT_EQ(L_ScreenCaptureBitmap(source.dc(), &bitmap, &r), KIT_SUCCESS);
    // EXPECT lets the test go on after a failure, so the bitmap is still freed.
    EXPECT_EQ(WriteHdcFromBitmap(At("kit.HDC").c_str(), &bitmap), 1);
    L_FreeBitmap(&bitmap);
    EXPECT_EQ(ReadBytes(At("kit.HDC")), HdcBytes(3, 2, kOddPixels));
}

TEST_P(HdcDepthTest, ReadingGivesThePicturesSizeAndPixels) {
    SetDepth(GetParam());
    // The file is built by the helper and not by WriteHdcFromDc, so a mistake shared by the writer
    // and the reader cannot hide itself.
    WriteBytes(At("odd.HDC"), HdcBytes(3, 2, kOddPixels));
    ImageRecord record{};
    ASSERT_EQ(ReadHdcFile(At("odd.HDC").c_str(), &record), 1);
    EXPECT_EQ(ImageRecordWidth(&record), 3);
    EXPECT_EQ(ImageRecordHeight(&record), 2);
    // The record reports the depth of the file, 32, even when the display is set to 24.
    EXPECT_EQ(record.info.bitsPerPixel, 32);
    EXPECT_EQ(record.bitmap.width, 3);
    EXPECT_EQ(record.bitmap.height, 2);
    EXPECT_EQ(PaintedPixels(record, 3, 2), kOddPixels);
    FreeImageRecord(&record);
}

INSTANTIATE_TEST_SUITE_P(Depths, HdcDepthTest, ::testing::Values(24, 32),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // GoogleTest accepts letters, digits and underscores in a case name,
                             // so text with spaces goes through CaseName first.
                             return CaseName(std::to_string(info.param) + " bit display");
                         });

struct DepthPair {
    const char *name;
    int writeDepth;
    int readDepth;
};

class HdcAcrossDepthsTest : public ImageFileTest, public ::testing::WithParamInterface<DepthPair> {};

TEST_P(HdcAcrossDepthsTest, PictureWrittenAtOneDepthReadsTheSameAtTheOther) {
    SourcePicture source(3, 2, kOddPixels);
    SetDepth(GetParam().writeDepth);
    RECT r{0, 0, 2, 1};
    ASSERT_EQ(WriteHdcFromDc(source.dc(), At("x.HDC").c_str(), &r), 1);
    // The depth changes between writing and reading. The pixels must not depend on it, since the
    // file has the same layout at both depths.
    SetDepth(GetParam().readDepth);
    ImageRecord record{};
    ASSERT_EQ(ReadHdcFile(At("x.HDC").c_str(), &record), 1);
    EXPECT_EQ(PaintedPixels(record, 3, 2), kOddPixels);
    FreeImageRecord(&record);
}

INSTANTIATE_TEST_SUITE_P(Pairs, HdcAcrossDepthsTest,
                         ::testing::Values(DepthPair{"written at 24 read at 32", 24, 32},
                                           DepthPair{"written at 32 read at 24", 32, 24}),
                         [](const ::testing::TestParamInfo<DepthPair> &info) {
                             return CaseName(info.param.name);
                         });

struct DamagedCase {
    const char *name;
    std::string bytes;
};

class DamagedHdcTest : public ImageFileTest, public ::testing::WithParamInterface<DamagedCase> {};

// Goes through LoadImageFile, so the upper case extension has to lead to the HDC reader. A failed
// load must leave the record all zero, with no half-read picture for the caller to free.
TEST_P(DamagedHdcTest, DamagedFileLoadsNothing) {
    WriteBytes(At("bad.HDC"), GetParam().bytes);
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", At("bad.HDC").c_str());
    ImageRecord record{};
    EXPECT_EQ(LoadImageFile(0, path, &record, ImageLookupPicture), 0);
    EXPECT_TRUE(RecordIsEmpty(record));
}

// The drop must not be larger than the string. Taking 4 from the 292 bytes of a 3x2 picture leaves
// 288, one pixel short.
std::string Truncated(std::string bytes, size_t drop) {
    bytes.resize(bytes.size() - drop);
    return bytes;
}

// The 16 bytes at the end are four pixels, just enough for 2x2 at 32 bits. The case with depth 24
// therefore has a plausible length and differs in its depth word.
std::string WithSize(uint32_t bits, uint32_t w, uint32_t h) {
    std::string header(256, '\0');
    return header + U32(bits) + U32(w) + U32(h) + std::string(16, '\0');
}

// Each case breaks the file at another point. 200 bytes end inside the 256-byte header. 60000 x
// 60000 pixels would need 14,400,000,000 bytes, which does not fit in 32 bits: cut to 32 bits it
// becomes 1,515,098,112, so a size check has to survive the overflow.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedHdcTest,
    ::testing::Values(DamagedCase{"empty file", ""}, DamagedCase{"header cut short", std::string(200, '\0')},
                      DamagedCase{"last pixel missing", Truncated(HdcBytes(3, 2, kOddPixels), 4)},
                      DamagedCase{"size larger than the file", WithSize(32, 60000, 60000)},
                      DamagedCase{"zero width", WithSize(32, 0, 2)},
                      DamagedCase{"depth other than 32", WithSize(24, 2, 2)}),
    [](const ::testing::TestParamInfo<DamagedCase> &info) { return CaseName(info.param.name); });

// The reader must not clear or fill the record before it has the file. The width of 5 is a marker
// that would be lost if it did.
TEST_F(ImageFileTest, ReadingAMissingFileLeavesTheRecordUntouched) {
    ImageRecord record{};
    record.info.width = 5;
    EXPECT_EQ(ReadHdcFile(At("none.HDC").c_str(), &record), 0);
    EXPECT_EQ(record.info.width, 5);
}

TEST_F(ImageFileTest, UpperCaseHdcExtensionIsReadAsHdc) {
    WriteBytes(At("pic.HDC"), HdcBytes(3, 2, kOddPixels));
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", At("pic.HDC").c_str());
    ImageRecord record{};
    ASSERT_EQ(LoadImageFile(0, path, &record, ImageLookupPicture), 1);
    EXPECT_EQ(ImageRecordWidth(&record), 3);
    FreeImageRecord(&record);
}

// The bytes are the same as in the upper case test, so the name alone makes the difference: the
// HDC extension is matched with its case.
TEST_F(ImageFileTest, LowerCaseHdcExtensionIsHandedToTheKit) {
    // The kit does not know the format, so the load fails.
    WriteBytes(At("pic.hdc"), HdcBytes(3, 2, kOddPixels));
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", At("pic.hdc").c_str());
    ImageRecord record{};
    EXPECT_EQ(LoadImageFile(0, path, &record, ImageLookupPicture), 0);
    EXPECT_TRUE(RecordIsEmpty(record));
}

TEST_F(ImageFileTest, KitPictureLoadsWithItsFileInformation) {
    SourcePicture source(3, 2, kOddPixels);
    KitBitmap bitmap{};
    RECT r{0, 0, 3, 2};
    ASSERT_EQ(L_ScreenCaptureBitmap(source.dc(), &bitmap, &r), KIT_SUCCESS);
    ASSERT_EQ(L_SaveBitmap(At("pic.bmp").c_str(), &bitmap, FILE_BMP, 24, 2), KIT_SUCCESS);
    L_FreeBitmap(&bitmap);
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", At("pic.bmp").c_str());
    ImageRecord record{};
    ASSERT_EQ(LoadImageFile(0, path, &record, ImageLookupPicture), 1);
    EXPECT_EQ(ImageRecordWidth(&record), 3);
    EXPECT_EQ(ImageRecordHeight(&record), 2);
    EXPECT_EQ(ImageRecordFrameCount(&record), 1);
    // A 24-bit BMP stores these colours without loss, so the pixels can be compared exactly.
    EXPECT_EQ(PaintedPixels(record, 3, 2), kOddPixels);
    FreeImageRecord(&record);
}

// The file is read once for its information and its pixels, at both the depth it holds.
TEST_F(ImageFileTest, KitPictureFileIsReadOnce) {
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        SourcePicture source(3, 2, kOddPixels);
        KitBitmap bitmap{};
        RECT r{0, 0, 3, 2};
        ASSERT_EQ(L_ScreenCaptureBitmap(source.dc(), &bitmap, &r), KIT_SUCCESS);
        ASSERT_EQ(L_SaveBitmap(At("once.bmp").c_str(), &bitmap, FILE_BMP, bits, 2), KIT_SUCCESS);
        L_FreeBitmap(&bitmap);
        // Created after the file has been saved, so that the counter covers the load alone.
        systest::FileReadCounter reads(At("once.bmp"));
        // Skipping leaves the test at once. It happens before anything is loaded, so there is no
        // record to free.
        if (!reads.Available())
            GTEST_SKIP() << "no file events here";
        char path[kPathBufferSize];
        std::snprintf(path, sizeof path, "%s", At("once.bmp").c_str());
        ImageRecord record{};
        ASSERT_EQ(LoadImageFile(0, path, &record, ImageLookupPicture), 1);
        EXPECT_EQ(reads.Take(), 1);
        EXPECT_EQ(record.info.format, FILE_BMP);
        // Both the file information and the loaded bitmap must report the depth stored in the
        // file, so the loader may not convert one to the other.
        EXPECT_EQ(record.info.bitsPerPixel, bits);
        EXPECT_EQ(record.bitmap.bitsPerPixel, bits);
        EXPECT_EQ(PaintedPixels(record, 3, 2), kOddPixels);
        FreeImageRecord(&record);
    }
}

// ---- Folder fallbacks -------------------------------------------------------------------------

enum Place { Nowhere, Given, DocClip, CfgClip, DocBack, CfgBack };
// Indexed by Place, so the entries must stay in the order of the enumerators.
const char *const kPlaceFolders[] = {"", "given", "docclip", "cfgclip", "docback", "cfgback"};

struct LookupCase {
    const char *name;
    int order;
    // The place that should win must be listed first, because the test compares the loaded pixel
    // with the first entry.
    std::vector<Place> present;
    // The value LoadImageFile must return. Zero also means that no pixel is compared, so such a
    // case may have an empty list.
    int expected;
    Place pathAfter; // Given: the caller's path is unchanged
};

class LookupTest : public ImageFileTest, public ::testing::WithParamInterface<LookupCase> {
  protected:
    std::string Folder(Place p) const { return At(kPlaceFolders[p]); }
};

// The cases pin down this rule. A picture is looked for at its given path, then in the clip art
// folders, the document's before the configured one, and the document background folder serves as
// a fallback. A background uses the two background folders, with the document clip art folder as
// its fallback. A find in a folder of the picture's own kind rewrites the path, while a find in
// the fallback of the other kind loads the picture and leaves the path alone.
TEST_P(LookupTest, PictureIsFoundAndThePathFollowsTheRule) {
    const LookupCase &c = GetParam();
    // All five folders exist in every case, so a failed lookup is due to the missing picture and
    // not to a missing folder.
    for (int p = Given; p <= CfgBack; ++p)
        fs::create_directory(Folder(static_cast<Place>(p)));
    std::snprintf(DocumentSettings.clipartFolder, kPathBufferSize, "%s", Folder(DocClip).c_str());
    std::snprintf(ProgramConfig.document.clipartFolder, kPathBufferSize, "%s", Folder(CfgClip).c_str());
    std::snprintf(DocumentSettings.backgroundFolder, kPathBufferSize, "%s", Folder(DocBack).c_str());
    std::snprintf(ProgramConfig.document.backgroundFolder, kPathBufferSize, "%s", Folder(CfgBack).c_str());
    // The single pixel of each copy is the number of its place, DocClip for instance giving
    // 0x00000002. The colour that is painted later tells which copy was loaded.
    for (Place p : c.present)
        WriteBytes(fs::path(Folder(p)) / "PIC.HDC", HdcBytes(1, 1, {0x00000000u + static_cast<uint32_t>(p)}));
    DocumentModified = 0;

    // The document was made elsewhere: the given folder is written the old program's way.
    const std::string given = Folder(Given) + "\\PIC.HDC";
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", given.c_str());
    ImageRecord record{};
    EXPECT_EQ(LoadImageFile(0, path, &record, c.order), c.expected);
    // A rewritten path is the folder from the settings, a backslash and the file name. The string
    // is compared exactly, so the kind of separator counts.
    const std::string expectedPath = c.pathAfter == Given ? given : Folder(c.pathAfter) + "\\PIC.HDC";
    EXPECT_EQ(std::string(path), expectedPath);
    // Finding a picture elsewhere is not an edit of the document.
    EXPECT_EQ(DocumentModified, 0);
    if (c.expected) {
        // Reading the first entry needs a list that is not empty, which holds for every case that
        // expects a load.
        EXPECT_EQ(PaintedPixels(record, 1, 1)[0], 0x00000000u + static_cast<uint32_t>(c.present.front()));
    }
    FreeImageRecord(&record);
}

// The cases with one place show where each order looks and whether the path changes. The last two,
// with two places, show which one comes first.
INSTANTIATE_TEST_SUITE_P(
    Folders, LookupTest,
    ::testing::Values(
        LookupCase{"picture at the given path", ImageLookupPicture, {Given}, 1, Given},
        LookupCase{
            "picture moved into the document clip art folder", ImageLookupPicture, {DocClip}, 1, DocClip},
        LookupCase{
            "picture found in the configured clip art folder", ImageLookupPicture, {CfgClip}, 1, CfgClip},
        LookupCase{"picture only in the document background folder keeps the old path",
                   ImageLookupPicture,
                   {DocBack},
                   1,
                   Given},
        LookupCase{"picture order never looks in the configured background folder",
                   ImageLookupPicture,
                   {CfgBack},
                   0,
                   Given},
        LookupCase{"background found in the document background folder",
                   ImageLookupBackground,
                   {DocBack},
                   1,
                   DocBack},
        LookupCase{"background found in the configured background folder",
                   ImageLookupBackground,
                   {CfgBack},
                   1,
                   CfgBack},
        LookupCase{"background only in the document clip art folder keeps the old path",
                   ImageLookupBackground,
                   {DocClip},
                   1,
                   Given},
        LookupCase{"background order never looks in the configured clip art folder",
                   ImageLookupBackground,
                   {CfgClip},
                   0,
                   Given},
        LookupCase{"picture found nowhere", ImageLookupPicture, {}, 0, Given},
        LookupCase{"given path wins over the fallbacks", ImageLookupPicture, {Given, DocClip}, 1, Given},
        LookupCase{"document clip art wins over the configured one",
                   ImageLookupPicture,
                   {DocClip, CfgClip},
                   1,
                   DocClip}),
    [](const ::testing::TestParamInfo<LookupCase> &info) { return CaseName(info.param.name); });

TEST_F(ImageFileTest, EmptyPathLoadsNothing) {
    char path[kPathBufferSize] = "";
    ImageRecord record{};
    EXPECT_EQ(LoadImageFile(0, path, &record, ImageLookupPicture), 0);
}

// ---- Saving pictures --------------------------------------------------------------------------

struct ExtensionCase {
    const char *name;
    int32_t format;
    const char *before;
    const char *after;
};

// Works on names alone and touches no file, so it does without the temporary folder and the saved
// settings of ImageFileTest.
class FormatExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(FormatExtensionTest, SavedNameTakesTheExtensionOfTheFormat) {
    const ExtensionCase &c = GetParam();
    // Saved by hand because this class has no SetUp of its own. The checks below are EXPECTs, so a
    // failure does not skip the line that puts it back.
    const int32_t saved = ImageFileFormat;
    ImageFileFormat = c.format;
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", c.before);
    // The result is 1 even for the formats 0 and 7, where the name stays as it was, so the return
    // value does not tell whether the name changed.
    EXPECT_EQ(ApplyImageFileFormatExtension(path), 1);
    EXPECT_STREQ(path, c.after);
    ImageFileFormat = saved;
}

// An existing extension is replaced and a missing one is added: "shot.bmp" becomes "shot.JPG" and
// "shot" becomes "shot.BMP". The new extension is in upper case, which the loader needs to
// recognise an HDC file.
INSTANTIATE_TEST_SUITE_P(
    Names, FormatExtensionTest,
    ::testing::Values(
        ExtensionCase{"bmp name saved as jpeg", ImageFormatJpeg, "C:\\Out\\shot.bmp", "C:\\Out\\shot.JPG"},
        ExtensionCase{"name without extension saved as bitmap", ImageFormatBmp, "shot", "shot.BMP"},
        ExtensionCase{"pcx", ImageFormatPcx, "a.x", "a.PCX"},
        ExtensionCase{"targa", ImageFormatTga, "a.x", "a.TGA"},
        ExtensionCase{"tiff", ImageFormatTif, "a.x", "a.TIF"},
        ExtensionCase{"own format", ImageFormatHdc, "a.jpg", "a.HDC"},
        ExtensionCase{"format zero leaves the name", 0, "a.jpg", "a.jpg"},
        ExtensionCase{"format seven leaves the name", 7, "a.jpg", "a.jpg"}),
    [](const ::testing::TestParamInfo<ExtensionCase> &info) { return CaseName(info.param.name); });

// There is no error result: an unknown extension and a name without one both give the JPEG code.
// Lower case is accepted for "a.tif", unlike the HDC check in LoadImageFile.
TEST(ImageFormatCodes, ExtensionsGiveTheKitsFormatCodes) {
    EXPECT_EQ(ImageFormatFromExtension("a.BMP"), FILE_BMP);
    EXPECT_EQ(ImageFormatFromExtension("a.tif"), FILE_TIF);
    EXPECT_EQ(ImageFormatFromExtension("a.PCX"), FILE_PCX);
    EXPECT_EQ(ImageFormatFromExtension("a.TGA"), FILE_TGA);
    EXPECT_EQ(ImageFormatFromExtension("a.PNG"), FILE_PNG);
    EXPECT_EQ(ImageFormatFromExtension("a.JPG"), FILE_JPEG);
    EXPECT_EQ(ImageFormatFromExtension("a.xyz"), FILE_JPEG);
    EXPECT_EQ(ImageFormatFromExtension("noextension"), FILE_JPEG);
}

struct SaveCase {
    const char *name;
    int32_t format;
    const char *savedName;
    int kitFormat; // 0: the kit refuses the format
};

// Adds the two global save settings to those the base fixture looks after. They are saved after
// the base SetUp and put back before the base TearDown.
class SaveDcTest : public ImageFileTest, public ::testing::WithParamInterface<SaveCase> {
  protected:
    void SetUp() override {
        ImageFileTest::SetUp();
        savedFormat_ = ImageFileFormat;
        savedClipboard_ = ImageSaveToClipboard;
    }
    void TearDown() override {
        ImageFileFormat = savedFormat_;
        ImageSaveToClipboard = savedClipboard_;
        ImageFileTest::TearDown();
    }

  private:
    int32_t savedFormat_ = 0;
    int32_t savedClipboard_ = 0;
};

TEST_P(SaveDcTest, RectangleIsSavedInTheCurrentFormatOrRefusedWithAMessage) {
    const SaveCase &c = GetParam();
    ImageFileFormat = c.format;
    SourcePicture source(3, 2, kOddPixels);
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", At("shot.bmp").c_str());
    // The check is made against this starting count, so boxes shown earlier do not matter.
    const int boxes = TestMessageBoxCount();
    if (!c.kitFormat)
        TestQueueMessageBoxAnswer(IDOK);
    RECT r{0, 0, 2, 1};
    EXPECT_EQ(SaveDcImageFile(source.dc(), path, &r), c.kitFormat ? 1 : 0);
    // The call changes the caller's buffer, so afterwards the path holds the name with the new
    // extension.
    EXPECT_EQ(std::string(path), At(c.savedName));
    // Bitmap is left out because its file is shot.BMP, which a file system that ignores case would
    // also find as shot.bmp.
    EXPECT_FALSE(c.format != ImageFormatBmp && fs::exists(At("shot.bmp")));
    if (c.kitFormat) {
        EXPECT_EQ(TestMessageBoxCount(), boxes);
        KitFileInfo info{};
        // Format and size are read back from the file, but no pixels are compared, since JPEG does
        // not keep them exactly.
        ASSERT_EQ(L_FileInfo(path, &info, 1), KIT_SUCCESS);
        EXPECT_EQ(info.format, c.kitFormat);
        EXPECT_EQ(info.width, 3);
        EXPECT_EQ(info.height, 2);
    } else {
        EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
        EXPECT_EQ(TestLastMessageBox().text, std::string(path));
        EXPECT_EQ(TestLastMessageBox().caption, std::string(MessageEntry(26)));
        EXPECT_FALSE(fs::exists(path));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SaveDcTest,
    ::testing::Values(SaveCase{"bitmap", ImageFormatBmp, "shot.BMP", FILE_BMP},
                      SaveCase{"jpeg", ImageFormatJpeg, "shot.JPG", FILE_JPEG},
                      SaveCase{"tiff", ImageFormatTif, "shot.TIF", FILE_TIF},
                      SaveCase{"pcx", ImageFormatPcx, "shot.PCX", FILE_PCX},
                      SaveCase{"targa", ImageFormatTga, "shot.TGA", FILE_TGA}),
    [](const ::testing::TestParamInfo<SaveCase> &info) { return CaseName(info.param.name); });

TEST_F(SaveDcTest, FileThatCannotBeWrittenIsReportedWithItsPath) {
    SourcePicture source(3, 2, kOddPixels);
    RECT r{0, 0, 2, 1};
    // The kit's formats and the program's own format must report a failed write in the same way.
    for (int32_t format : {ImageFormatBmp, ImageFormatPcx, ImageFormatTga, ImageFormatHdc}) {
        ImageFileFormat = format;
        char path[kPathBufferSize];
        // The folders in this path are not created, so the file cannot be opened for writing. The
        // buffer is filled anew on each pass because the save changes its extension.
        std::snprintf(path, sizeof path, "%s", At("missing/folder/shot.bmp").c_str());
        const int boxes = TestMessageBoxCount();
        // One answer is queued on each pass for the one box the failed save shows.
        TestQueueMessageBoxAnswer(IDOK);
        EXPECT_EQ(SaveDcImageFile(source.dc(), path, &r), 0) << format;
        EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
        // The path is read after the call, so the message must show the name with the new
        // extension and not the one passed in.
        EXPECT_EQ(TestLastMessageBox().text, std::string(path));
        EXPECT_EQ(TestLastMessageBox().caption, std::string(MessageEntry(26)));
    }
}

TEST_F(SaveDcTest, OwnFormatWritesTheHdcBytes) {
    ImageFileFormat = ImageFormatHdc;
    SourcePicture source(3, 2, kOddPixels);
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", At("shot.bmp").c_str());
    RECT r{0, 0, 2, 1};
    ASSERT_EQ(SaveDcImageFile(source.dc(), path, &r), 1);
    EXPECT_EQ(std::string(path), At("shot.HDC"));
    // The same bytes that WriteHdcFromDc gives for this rectangle, so such a file can be loaded
    // again through the HDC reader.
    EXPECT_EQ(ReadBytes(path), HdcBytes(3, 2, kOddPixels));
}

TEST_F(SaveDcTest, ClipboardSwitchPutsThePictureOnTheClipboardAndWritesNothing) {
    ImageFileFormat = ImageFormatBmp;
    ImageSaveToClipboard = 1;
    SourcePicture source(3, 2, kOddPixels);
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%s", At("shot.bmp").c_str());
    RECT r{0, 0, 2, 1};
    EXPECT_EQ(SaveDcImageFile(source.dc(), path, &r), 1);
    // The folder was made for this test alone, so finding it empty shows that no file was written
    // there under any name.
    EXPECT_TRUE(fs::is_empty(root_));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
}

TEST_F(SaveDcTest, KitBitmapIsSavedInTheCurrentFormat) {
    SourcePicture source(3, 2, kOddPixels);
    KitBitmap bitmap{};
    RECT r{0, 0, 3, 2};
    ASSERT_EQ(L_ScreenCaptureBitmap(source.dc(), &bitmap, &r), KIT_SUCCESS);
    char path[kPathBufferSize];
    ImageFileFormat = ImageFormatHdc;
    std::snprintf(path, sizeof path, "%s", At("scan.jpg").c_str());
    // Cleared first, so the 1 checked below can only come from the save.
    CanvasInputHold = 0;
    EXPECT_EQ(SaveBitmapImageFile(path, &bitmap), 1);
    EXPECT_EQ(CanvasInputHold, 1) << "the click that ends the save must not reach the page";
    CanvasInputHold = 0;
    EXPECT_EQ(ReadBytes(At("scan.HDC")), HdcBytes(3, 2, kOddPixels));
    ImageFileFormat = ImageFormatBmp;
    // The name is set back to the .jpg one so that the second save has to replace the extension by
    // itself.
    std::snprintf(path, sizeof path, "%s", At("scan.jpg").c_str());
    EXPECT_EQ(SaveBitmapImageFile(path, &bitmap), 1);
    KitFileInfo info{};
    // Looks up the expected name directly, so the check does not depend on what the save left in
    // the buffer.
    EXPECT_EQ(L_FileInfo(At("scan.BMP").c_str(), &info, 1), KIT_SUCCESS);
    EXPECT_EQ(info.format, FILE_BMP);
    L_FreeBitmap(&bitmap);
}

TEST(ImageFilters, StartUpFillsTheTwoFilterLists) {
    InitImageKitAndFilters();
    // The list is made of pairs, a label and a pattern, with a bar after each part, including the
    // last one. The patterns are in upper case like the extensions the save puts on.
    EXPECT_STREQ(
        PictureSaveFilterList,
        "BMP File|*.BMP|JPG File|*.JPG|PCX File|*.PCX|TGA File|*.TGA|TIF File|*.TIF|HDC File|*.HDC|");
    // The literals are joined into one string, so the blanks at the points where it is split
    // belong to the text. The first pair gathers all patterns, and the single formats follow it.
    EXPECT_STREQ(PictureOpenFilterList,
                 "All "
                 "Format|*.BMP;*.JPG;*.GIF;*.HDC;*.CAL;*.EPS;*.IMG;*.JFF;*.JTF;*.MSP;*.PCD;*.PIC;*.PCX;*.PSD;"
                 "*.RAS;*.TGA;*.TIF;*.WMF;*.WPG|Bitmap BMP|*.BMP|JPEG JPG|*.JPG|GIF GIF|*.GIF|HDC "
                 "Memory|*.HDC|CAL file|*.CAL|EPS file|*.EPS|IMG file|*.IMG|JFIF JFF|*.JFF|JFIF "
                 "JTF|*.JTF|MSP filr|*.MSP|PCD file|*.PCD|PIC file|*.PIC|PCX file|*.PCX|PSD Ver3 "
                 "file|*.PSD|RAS file|*.RAS|TGA file|*.TGA|TIF file|*.TIF|WMF file|*.WMF|WPG file|*.WPG|");
    EXPECT_EQ(PictureOpenFilterIndex, 1);
}

} // namespace
