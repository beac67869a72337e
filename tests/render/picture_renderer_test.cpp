// The picture renderer on real device contexts at both display depths: the drawn area, the
// picture's own changes, crops and the corner colour, the mask lookup on a folder tree, the
// bevel, the sized and tiled output, the failures, and drawing from several threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/settings/config.h"
#include "core/shell/display_mode.h"
#include "core/document/doc_file.h"
#include "core/document/doc_file_format.h"
#include "core/shell/folders.h"
#include "core/files/image_file.h"
#include "effects/effects.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "render/object_renderer.h"
#include "render/picture_composition.h"
#include "render/picture_renderer.h"
#include "tests/render/engine_folder_fixture.h"

namespace fs = std::filesystem;

namespace {

using PixelFn = std::function<uint32_t(int x, int y)>; // 0xRRGGBB

uint32_t Rgb(COLORREF c) {
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | uint32_t(GetBValue(c));
}
COLORREF Ref(uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// A memory DC holding a bitmap of the given depth.
struct Canvas {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ previous = 0;
    int w = 0, h = 0;
    Canvas(int width, int height, int bits, const PixelFn &pixel) : w(width), h(height) {
        dc = CreateCompatibleDC(0);
        bitmap = CreateBitmap(width, height, 1, UINT(bits), nullptr);
        previous = SelectObject(dc, bitmap);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                SetPixel(dc, x, y, Ref(pixel(x, y)));
    }
    ~Canvas() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    uint32_t At(int x, int y) const { return Rgb(GetPixel(dc, x, y)); }
    std::vector<uint32_t> All() const {
        std::vector<uint32_t> v;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                v.push_back(At(x, y));
        return v;
    }
};

// A picture record holding w x h pixels.
void MakePicture(ImageRecord *record, int w, int h, const PixelFn &pixel) {
    Canvas source(w, h, 32, pixel);
    ResetImageRecord(record);
    RECT r{0, 0, w, h};
    ASSERT_EQ(L_ScreenCaptureBitmap(source.dc, &record->bitmap, &r), KIT_SUCCESS);
}

void SavePicture(const std::string &path, int w, int h, const PixelFn &pixel) {
    ImageRecord record{};
    MakePicture(&record, w, h, pixel);
    ASSERT_EQ(L_SaveBitmap(path.c_str(), &record.bitmap, FILE_BMP, 24, 0), KIT_SUCCESS);
    FreeImageRecord(&record);
}

uint32_t PictureColor(int x, int y) {
    return 0x100000u * uint32_t(x + 1) + 0x000800u * uint32_t(y + 1) + 0x33u;
}

uint32_t PictureAt(ImageRecord &record, int x, int y) {
    Canvas read(record.bitmap.width, record.bitmap.height, 32, [](int, int) { return 0u; });
    L_PaintDC(read.dc, &record.bitmap, nullptr, nullptr, nullptr, nullptr, SRCCOPY);
    return read.At(x, y);
}

constexpr uint32_t kGround = 0x405060;

class PictureRendererTest : public EngineFolderTest {
  protected:
    PictureRendererTest() : EngineFolderTest("picrender") {}
    void SetUp() override {
        EngineFolderTest::SetUp();
        ForgetProgramFoldersForTests();
        const char *tmp = std::getenv("TMPDIR");
        savedTmp_ = tmp ? tmp : "";
        hadTmp_ = tmp != nullptr;
        fs::create_directories(folder_ + "/tmp");
        setenv("TMPDIR", (folder_ + "/tmp").c_str(), 1);
        fs::create_directories(folder_ + "/SYS/GRAPHEFT");
        std::memset(&DocumentSettings, 0, sizeof DocumentSettings);
        PackageMode = 0;
        PackageGraphEftFolder[0] = 0;
    }
    void TearDown() override {
        if (hadTmp_)
            setenv("TMPDIR", savedTmp_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        PackageMode = 0;
        PackageGraphEftFolder[0] = 0;
        std::memset(&DocumentSettings, 0, sizeof DocumentSettings);
        for (const auto &entry : fs::directory_iterator(folder_))
            if (entry.path().filename() != "KELMORA.ERR")
                fs::remove_all(entry.path());
        EngineFolderTest::TearDown();
    }
    int Bits() const { return DisplayDepth.bitsPerPixel; }
    std::set<std::string> FilesIn(const std::string &folder) const {
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    std::string Sys(const std::string &name) const { return folder_ + "/SYS/GRAPHEFT/" + name; }
    // A mask picture file: a BMP under the given name, or packed as a mask file.
    void WriteMask(const std::string &path, uint32_t grey, bool packed) {
        if (!packed) {
            SavePicture(path, 2, 2, [&](int, int) { return grey; });
            return;
        }
        SavePicture(folder_ + "/plain.bmp", 2, 2, [&](int, int) { return grey; });
        ASSERT_EQ(PackEffectMaskFile((folder_ + "/plain.bmp").c_str(), path.c_str()), 1);
        fs::remove(folder_ + "/plain.bmp");
    }
    // Draws a 6 x 4 picture of PictureColor at (1, 1) of a 10 x 8 target with the mask.
    uint32_t DrawWithMask(int mask) {
        ImageRecord picture{};
        MakePicture(&picture, 6, 4, PictureColor);
        Canvas target(10, 8, Bits(), [](int, int) { return kGround; });
        ImageFillRecord fill{};
        fill.maskPicture = int16_t(mask);
        fill.cropRight = 6;
        fill.cropBottom = 4;
        RECT r{1, 1, 6, 4};
        EXPECT_EQ(DrawImageObject(target.dc, &r, &fill, nullptr, 0, &picture, 0), 1);
        FreeImageRecord(&picture);
        return target.At(3, 2);
    }

    std::string savedTmp_;
    bool hadTmp_ = false;
};

class PictureRendererDepthTest : public PictureRendererTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        PictureRendererTest::SetUp();
        StartAt(GetParam());
    }
};

TEST_P(PictureRendererDepthTest, DrawsTheInclusiveRectangleAndNothingElse) {
    ImageRecord picture{};
    MakePicture(&picture, 8, 6, PictureColor);
    Canvas target(20, 16, Bits(), [](int, int) { return kGround; });
    ImageFillRecord fill{};
    fill.cropRight = 8;
    fill.cropBottom = 6;
    RECT r{2, 3, 9, 8};
    ASSERT_EQ(DrawImageObject(target.dc, &r, &fill, nullptr, 0, &picture, 0), 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 2 && x <= 9 && y >= 3 && y <= 8;
            ASSERT_EQ(target.At(x, y), inside ? PictureColor(x - 2, y - 3) : kGround) << x << "," << y;
        }
    FreeImageRecord(&picture);
}

// Odd widths at 24 bits compose rows of an even width, but only the asked width reaches the
// target.
TEST_P(PictureRendererDepthTest, OddWidthCopiesOnlyItsOwnColumns) {
    ImageRecord picture{};
    MakePicture(&picture, 5, 3, PictureColor);
    Canvas target(12, 6, Bits(), [](int, int) { return kGround; });
    ImageFillRecord fill{};
    fill.cropRight = 5;
    fill.cropBottom = 3;
    RECT r{0, 0, 4, 2};
    ASSERT_EQ(DrawImageObject(target.dc, &r, &fill, nullptr, 0, &picture, 0), 1);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(target.At(4, y), PictureColor(4, y));
        EXPECT_EQ(target.At(5, y), kGround);
    }
    EXPECT_EQ(target.At(0, 3), kGround);
    FreeImageRecord(&picture);
}

TEST_P(PictureRendererDepthTest, LevelBlendsWithWhatWasUnderTheRectangle) {
    ImageRecord picture{};
    MakePicture(&picture, 4, 4, [](int, int) { return 0xFFFFFFu; });
    Canvas target(6, 6, Bits(), [](int, int) { return 0u; });
    ImageFillRecord fill{};
    fill.cropRight = fill.cropBottom = 4;
    fill.transparency = 128;
    RECT r{1, 1, 4, 4};
    ASSERT_EQ(DrawImageObject(target.dc, &r, &fill, nullptr, 0, &picture, 0), 1);
    EXPECT_EQ(target.At(2, 2), 0x7F7F7Fu);
    EXPECT_EQ(target.At(0, 0), 0u);
    FreeImageRecord(&picture);
}

// The given picture comes back mirrored and inverted, and is drawn so.
TEST_P(PictureRendererDepthTest, GivenPictureIsChangedInPlace) {
    ImageRecord picture{};
    MakePicture(&picture, 4, 2, PictureColor);
    Canvas target(4, 2, Bits(), [](int, int) { return kGround; });
    ImageFillRecord fill{};
    fill.cropRight = 4;
    fill.cropBottom = 2;
    fill.flags = 1;
    RECT r{0, 0, 3, 1};
    ASSERT_EQ(DrawImageObject(target.dc, &r, &fill, nullptr, PictureMirror | PictureFlip, &picture, 0), 1);
    const uint32_t expected = ~PictureColor(3, 1) & 0xFFFFFFu;
    EXPECT_EQ(PictureAt(picture, 0, 0), expected);
    EXPECT_EQ(target.At(0, 0), expected);
    FreeImageRecord(&picture);
}

// With a crop that leaves out the top-left pixel, the key of the tolerance codes is still the
// whole picture's top-left pixel.
TEST_P(PictureRendererDepthTest, CropKeepsTheWholePicturesCornerColour) {
    ImageRecord picture{};
    MakePicture(&picture, 8, 8, [](int x, int y) { return (x + y) % 2 ? 0xFF0000u : 0x00FF00u; });
    Canvas target(4, 4, Bits(), [](int, int) { return kGround; });
    ImageFillRecord fill{};
    fill.cropLeft = 2;
    fill.cropTop = 2;
    fill.cropRight = 6;
    fill.cropBottom = 6;
    fill.trimMode = TransparencyTrimCode;
    fill.trimCode = 0x00FF0000u; // tolerance 16 around the corner colour
    RECT r{0, 0, 3, 3};
    ASSERT_EQ(DrawImageObject(target.dc, &r, &fill, nullptr, 0, &picture, 0), 1);
    EXPECT_EQ(target.At(0, 0), kGround);   // (2, 2) is green like the corner
    EXPECT_EQ(target.At(1, 0), 0xFF0000u); // red stays
    FreeImageRecord(&picture);
}

TEST_P(PictureRendererDepthTest, BevelDarkensTheBandOnly) {
    ImageRecord picture{};
    MakePicture(&picture, 8, 8, [](int, int) { return 0x808080u; });
    Canvas target(8, 8, Bits(), [](int, int) { return kGround; });
    ImageFillRecord fill{};
    fill.cropRight = fill.cropBottom = 8;
    BevelRecord bevel{};
    bevel.profile = 6;
    bevel.width = 2;
    bevel.shadeStart = bevel.shadeEnd = -50;
    bevel.topShade = 1;
    RECT r{0, 0, 7, 7};
    ASSERT_EQ(DrawImageObject(target.dc, &r, &fill, &bevel, 0, &picture, 0), 1);
    EXPECT_EQ(target.At(3, 0), 0x4F4F4Fu); // top band: -50 + 1
    EXPECT_EQ(target.At(0, 3), 0x4E4E4Eu); // left band: -50
    EXPECT_EQ(target.At(3, 3), 0x808080u); // interior
    bevel.width = 0;
    Canvas plain(8, 8, Bits(), [](int, int) { return kGround; });
    ASSERT_EQ(DrawImageObject(plain.dc, &r, &fill, &bevel, 0, &picture, 0), 1);
    EXPECT_EQ(plain.At(0, 0), 0x808080u);
    FreeImageRecord(&picture);
}

// A mask picture file wins over a plain picture of the same number; both are found in the
// GRAPHEFT folder of the SYS folder, user masks in the document's background folder.
TEST_P(PictureRendererDepthTest, MaskFileBeforePlainPicture) {
    // A "transparent" mask shows the background, an "opaque" one the picture.
    const uint32_t transparent = GetParam() == 32 ? 0x000000 : 0xFFFFFF;
    const uint32_t opaque = GetParam() == 32 ? 0xFFFFFF : 0x000000;
    WriteMask(Sys("SYS00012.EFT"), transparent, true);
    WriteMask(Sys("SYS00012.JPG"), opaque, false);
    const auto before = FilesIn(folder_ + "/SYS/GRAPHEFT");
    EXPECT_EQ(DrawWithMask(12), kGround);
    EXPECT_EQ(FilesIn(folder_ + "/SYS/GRAPHEFT"), before);
    EXPECT_TRUE(FilesIn(folder_ + "/tmp").empty());
    fs::remove(Sys("SYS00012.EFT"));
    EXPECT_EQ(DrawWithMask(12), PictureColor(2, 1));
    WriteMask(Sys("SYS00012.JPG"), transparent, false);
    EXPECT_EQ(DrawWithMask(12), kGround);
}

INSTANTIATE_TEST_SUITE_P(Depths, PictureRendererDepthTest, ::testing::Values(32, 24),
                         [](const auto &info) { return "Bits" + std::to_string(info.param); });

TEST_F(PictureRendererTest, MissingMaskDrawsThePictureWithoutIt) {
    EXPECT_EQ(DrawWithMask(12), PictureColor(2, 1));
    EXPECT_EQ(DrawWithMask(20003), PictureColor(2, 1));
}

TEST_F(PictureRendererTest, MaskFileThatIsNoPictureIsNotReplacedByThePlainOne) {
    std::FILE *f = std::fopen(Sys("SYS00007.EFT").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("KELMORA Effect Mask V1.0\r\nnot a picture at all", f);
    std::fclose(f);
    WriteMask(Sys("SYS00007.JPG"), 0x000000, false);
    EXPECT_EQ(DrawWithMask(7), PictureColor(2, 1));
    EXPECT_TRUE(FilesIn(folder_ + "/tmp").empty());
}

TEST_F(PictureRendererTest, UserMaskIsFoundInTheBackgroundFolder) {
    fs::create_directories(folder_ + "/back");
    std::snprintf(DocumentSettings.backgroundFolder, sizeof DocumentSettings.backgroundFolder, "%s/back",
                  folder_.c_str());
    WriteMask(folder_ + "/back/USER0005.JPG", 0x000000, false);
    EXPECT_EQ(DrawWithMask(20005), kGround);
    EXPECT_EQ(DrawWithMask(20006), PictureColor(2, 1));
}

TEST_F(PictureRendererTest, PackageModeLooksInThePackagesGraphEftFolder) {
    fs::create_directories(folder_ + "/pkg/GraphEft");
    std::snprintf(PackageGraphEftFolder, sizeof PackageGraphEftFolder, "%s/pkg/GraphEft", folder_.c_str());
    WriteMask(folder_ + "/pkg/GraphEft/SYS00003.EFT", 0x000000, true);
    WriteMask(folder_ + "/pkg/GraphEft/USER0001.JPG", 0x000000, false);
    WriteMask(Sys("SYS00004.JPG"), 0x000000, false);
    PackageMode = 1;
    EXPECT_EQ(DrawWithMask(3), kGround);
    EXPECT_EQ(DrawWithMask(20001), kGround);
    EXPECT_EQ(DrawWithMask(4), PictureColor(2, 1)); // the SYS folder is not looked at
    PackageMode = 0;
    EXPECT_EQ(DrawWithMask(3), PictureColor(2, 1));
    EXPECT_EQ(DrawWithMask(4), kGround);
    EXPECT_TRUE(FilesIn(folder_ + "/tmp").empty());
}

TEST_F(PictureRendererTest, PictureIsLoadedFromThePathWhenNoneIsGiven) {
    SavePicture(folder_ + "/pic.bmp", 3, 2, PictureColor);
    Canvas target(5, 4, Bits(), [](int, int) { return kGround; });
    ImageFillRecord fill{};
    fill.cropRight = 3;
    fill.cropBottom = 2;
    std::snprintf(fill.path, sizeof fill.path, "%s/pic.bmp", folder_.c_str());
    RECT r{1, 1, 3, 2};
    ASSERT_EQ(DrawImageObject(target.dc, &r, &fill, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(target.At(1, 1), PictureColor(0, 0));
    EXPECT_EQ(target.At(3, 2), PictureColor(2, 1));
}

TEST_F(PictureRendererTest, FailuresDrawNothing) {
    Canvas target(5, 4, Bits(), [](int, int) { return kGround; });
    const auto before = target.All();
    ImageFillRecord fill{};
    std::snprintf(fill.path, sizeof fill.path, "%s/missing.bmp", folder_.c_str());
    RECT r{0, 0, 4, 3};
    EXPECT_EQ(DrawImageObject(target.dc, &r, &fill, nullptr, 0, nullptr, 0), 0);
    ImageRecord picture{};
    MakePicture(&picture, 2, 2, PictureColor);
    RenderEngineState = 0;
    EXPECT_EQ(DrawImageObject(target.dc, &r, &fill, nullptr, 0, &picture, 0), 0);
    RenderEngineState = 2;
    RECT empty{3, 3, 2, 2};
    EXPECT_EQ(DrawImageObject(target.dc, &empty, &fill, nullptr, 0, &picture, 0), 0);
    EXPECT_EQ(target.All(), before);
    FreeImageRecord(&picture);
}

TEST_F(PictureRendererTest, UnknownTrimCodeDrawsBlack) {
    ImageRecord picture{};
    MakePicture(&picture, 2, 2, PictureColor);
    Canvas target(4, 4, Bits(), [](int, int) { return kGround; });
    ImageFillRecord fill{};
    fill.cropRight = fill.cropBottom = 2;
    fill.trimMode = TransparencyTrimCode;
    fill.trimCode = 1;
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(DrawImageObject(target.dc, &r, &fill, nullptr, 0, &picture, 0), 1);
    EXPECT_EQ(target.At(1, 1), 0u);
    EXPECT_EQ(target.At(2, 2), kGround);
    FreeImageRecord(&picture);
}

// Size mode 2 composes at the given size at the rectangle's corner; size mode 0 ignores it.
TEST_F(PictureRendererTest, SizedVariantFixedAndFit) {
    ImageRecord picture{};
    MakePicture(&picture, 3, 2, PictureColor);
    ImageFillRecord fill{};
    fill.cropRight = 3;
    fill.cropBottom = 2;
    fill.placement = PictureFixed;
    RECT r{1, 1, 8, 6};
    Canvas fixed(10, 8, Bits(), [](int, int) { return kGround; });
    ASSERT_EQ(DrawImageObjectSized(fixed.dc, &r, &fill, nullptr, 0, &picture, 0, 3, 2), 1);
    EXPECT_EQ(fixed.At(3, 2), PictureColor(2, 1));
    EXPECT_EQ(fixed.At(4, 2), kGround);
    EXPECT_EQ(fixed.At(1, 3), kGround);
    fill.placement = PictureFit;
    Canvas fit(10, 8, Bits(), [](int, int) { return kGround; });
    ASSERT_EQ(DrawImageObjectSized(fit.dc, &r, &fill, nullptr, 0, &picture, 0, 3, 2), 1);
    EXPECT_NE(fit.At(8, 6), kGround);
    EXPECT_EQ(fit.At(9, 7), kGround);
    FreeImageRecord(&picture);
}

// Size mode 1: the tile is composed once against the background under its first place and
// repeated over the rectangle, whatever lies under the later tiles. The tiling takes the
// rectangle's right edge as included and its bottom edge as excluded.
TEST_F(PictureRendererTest, TiledOutputRepeatsOneComposedTile) {
    ImageRecord picture{};
    MakePicture(&picture, 4, 3, PictureColor);
    ImageFillRecord fill{};
    fill.cropRight = 4;
    fill.cropBottom = 3;
    fill.placement = PictureTile;
    fill.transparency = 100;
    Canvas target(14, 10, Bits(), [](int x, int) { return x < 4 ? 0x000000u : 0xFFFFFFu; });
    RECT r{0, 0, 9, 6};
    ASSERT_EQ(DrawImageObjectSized(target.dc, &r, &fill, nullptr, 0, &picture, 0, 4, 3), 1);
    EXPECT_NE(target.At(1, 1), 0x000000u);
    for (int y = 0; y <= 5; ++y)
        for (int x = 0; x <= 9; ++x)
            ASSERT_EQ(target.At(x, y), target.At(x % 4, y % 3)) << x << "," << y;
    EXPECT_EQ(target.At(10, 0), 0xFFFFFFu);
    EXPECT_EQ(target.At(0, 6), 0x000000u);
    EXPECT_EQ(target.At(5, 6), 0xFFFFFFu);
    FreeImageRecord(&picture);
}

// The renderer lays out its pixels by the rule of the rest of the engine: 32-bit pixels at 32
// bits, and the 24-bit surface's layout at any other depth word, so it draws into the work
// bitmaps and surfaces the engine makes for that depth.
TEST_F(PictureRendererTest, DepthWordsOtherThan32DrawAsThe24BitSurface) {
    const struct {
        int depthWord;
        int surfaceBits;
    } cases[] = {{32, 32}, {24, 24}, {31, 24}, {33, 24}, {16, 24}, {0, 24}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.depthWord);
        DisplayDepth = {c.depthWord, c.depthWord / 8};
        ImageRecord picture{};
        MakePicture(&picture, 5, 3, PictureColor);
        Canvas target(9, 5, c.surfaceBits, [](int, int) { return kGround; });
        ImageFillRecord fill{};
        fill.cropRight = 5;
        fill.cropBottom = 3;
        fill.transparency = 100; // a blend per pixel, which a wrong layout would smear
        RECT r{1, 1, 5, 3};
        ASSERT_EQ(DrawImageObject(target.dc, &r, &fill, nullptr, 0, &picture, 0), 1);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x) {
                const bool inside = x >= 1 && x <= 5 && y >= 1 && y <= 3;
                uint32_t expected = kGround;
                if (inside) {
                    expected = PictureColor(x - 1, y - 1);
                    BlendPixel32(&expected, kGround, 100);
                }
                ASSERT_EQ(target.At(x, y), expected & 0xFFFFFFu) << x << "," << y;
            }
        FreeImageRecord(&picture);
    }
}

// The picture renderer and the picture fill load a fill's picture one way: its path read
// within its field, looked up through the picture folders on a copy, the record untouched.
TEST_F(PictureRendererTest, FillPictureLoadsFromThePathWithinItsField) {
    fs::create_directories(folder_ + "/clip");
    SavePicture(folder_ + "/clip/fill.bmp", 3, 2, PictureColor);
    std::snprintf(DocumentSettings.clipartFolder, sizeof DocumentSettings.clipartFolder, "%s/clip",
                  folder_.c_str());
    ImageFillRecord fill{};
    std::snprintf(fill.path, sizeof fill.path, "%s/gone/fill.bmp", folder_.c_str());
    const ImageFillRecord before = fill;
    ImageRecord record{};
    ASSERT_EQ(LoadFillPicture(&fill, &record), 1);
    EXPECT_EQ(ImageRecordWidth(&record), 3);
    EXPECT_EQ(PictureAt(record, 2, 1), PictureColor(2, 1));
    EXPECT_EQ(std::memcmp(&fill, &before, sizeof fill), 0) << "the lookup rewrote the record";
    FreeImageRecord(&record);

    // A path that fills its whole field has no end inside it: nothing is read past the field.
    std::memset(fill.path, 'A', sizeof fill.path);
    EXPECT_EQ(LoadFillPicture(&fill, &record), 0);
    EXPECT_EQ(LoadFillPicture(nullptr, &record), 0);
    EXPECT_EQ(LoadFillPicture(&fill, nullptr), 0);
}

// Animated pictures draw from their own threads: every call has its own buffers and its own
// temporary file for the mask, and none is left behind.
TEST_F(PictureRendererTest, ThreadsDrawWithMaskFilesAtOnce) {
    WriteMask(Sys("SYS00009.EFT"), 0x808080, true);
    const uint32_t expected = DrawWithMask(9);
    ASSERT_NE(expected, PictureColor(2, 1));
    ASSERT_NE(expected, kGround);
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 8; ++i) {
                ImageRecord picture{};
                MakePicture(&picture, 6, 4, PictureColor);
                Canvas target(10, 8, Bits(), [](int, int) { return kGround; });
                ImageFillRecord fill{};
                fill.maskPicture = 9;
                fill.cropRight = 6;
                fill.cropBottom = 4;
                RECT r{1, 1, 6, 4};
                if (DrawImageObject(target.dc, &r, &fill, nullptr, 0, &picture, 0) != 1 ||
                    target.At(3, 2) != expected)
                    ++wrong[t];
                FreeImageRecord(&picture);
            }
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    EXPECT_TRUE(FilesIn(folder_ + "/tmp").empty());
    EXPECT_EQ(FilesIn(folder_ + "/SYS/GRAPHEFT"), std::set<std::string>{"SYS00009.EFT"});
}

} // namespace

namespace {

// A picture object on the page goes through the renderer: its picture shows at its place.
TEST_F(PictureRendererTest, ImageObjectShowsItsPictureOnThePage) {
    SavePicture(folder_ + "/obj.bmp", 6, 4, PictureColor);
    ObjectRecord object{};
    object.kind = ObjectImage;
    object.width = 6;
    object.height = 4;
    std::snprintf(object.data.image.fill.path, sizeof object.data.image.fill.path, "%s/obj.bmp",
                  folder_.c_str());
    object.data.image.fill.cropRight = 6;
    object.data.image.fill.cropBottom = 4;
    Canvas page(12, 8, Bits(), [](int, int) { return kGround; });
    RenderImageObject(page.dc, 0, &object, 2, 1, 6, 4, 0);
    EXPECT_EQ(page.At(2, 1), PictureColor(0, 0));
    EXPECT_NE(page.At(7, 4), kGround);
    EXPECT_EQ(page.At(8, 1), kGround);
    EXPECT_EQ(page.At(2, 5), kGround);
    EXPECT_EQ(object.data.image.frameCount, 1);
}

} // namespace
