// The page background picture: where it is looked for, when it is forgotten, and where
// each size mode puts it, checked on the pixels of the page and of the background cache.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/error_log.h"
#include "core/shell/folders.h"
#include "core/files/image_file.h"
#include "core/document/page_store.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "render/surfaces.h"
#include "tests/case_names.h"
#include "tests/platform/headless_fixture.h"

namespace fs = std::filesystem;

namespace {

// Colours are written as 0x00RRGGBB. The marker is neither black nor one of the picture's colours,
// so a pixel that still has it was not drawn on.
constexpr uint32_t kMarker = 0x00010203;
// Each channel is either 0 or 255, so the colours come through a 24-bit surface unchanged and can
// be compared exactly.
constexpr uint32_t kTopLeft = 0x00FF0000, kTopRight = 0x0000FF00, kBottomLeft = 0x000000FF,
                   kBottomRight = 0x00FFFFFF;
// Stretched over this page, each quarter of the 2 x 2 picture covers 32 x 24 pixels.
constexpr int kPageW = 64, kPageH = 48;

// A memory DC on a bitmap of the given depth and size holding the given pixels.
class Surface {
  public:
    // The pixels are given row by row from the top, w * h of them, as 32-bit values. A depth of 24
    // takes the detour below; otherwise the surface stays at 32 bits.
    Surface(int w, int h, int bits, const std::vector<uint32_t> &pixels) {
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(w, h, 1, 32, pixels.data());
        if (bits == 24) {
            // Copied through a 24-bit bitmap so the surface has the display's depth.
            HBITMAP deep = bitmap_;
            // The new bitmap has no contents until the BitBlt, which also converts the pixels from
            // 32 to 24 bits.
            bitmap_ = CreateBitmap(w, h, 1, 24, nullptr);
            HDC from = CreateCompatibleDC(0);
            HGDIOBJ old = SelectObject(from, deep);
            previous_ = SelectObject(dc_, bitmap_);
            BitBlt(dc_, 0, 0, w, h, from, 0, 0, SRCCOPY);
            // A bitmap cannot be deleted while a DC holds it, so the helper DC gets its old bitmap
            // back first.
            SelectObject(from, old);
            DeleteDC(from);
            DeleteObject(deep);
        } else {
            previous_ = SelectObject(dc_, bitmap_);
        }
    }
    // The same order applies here: the DC's first bitmap is selected again before the surface's
    // own bitmap and then the DC are deleted.
    ~Surface() {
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

// A COLORREF keeps red in the low byte, the reverse of the constants above. Pure red is read as
// 0x000000FF and returned as 0x00FF0000, which equals kTopLeft.
uint32_t PixelAt(HDC dc, int x, int y) {
    const COLORREF c = GetPixel(dc, x, y);
    return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
}

// Gives each test its own temporary folder and a small page, and puts the global settings it
// changes back afterwards. The tests can therefore write freely to DocumentSettings, PageSize and
// DisplayDepth.
class PageBackgroundTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // mkdtemp replaces the X characters in the string itself, so the pattern must be writable
        // and root_ is taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "pageback-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directory(root_ / "back");
        // Whole records are saved, so a test may change other fields of them as well.
        savedDocument_ = DocumentSettings;
        savedConfig_ = ProgramConfig;
        savedPage_ = PageSize;
        savedDepth_ = DisplayDepth;
        savedState_ = RenderEngineState;
        // Of the three folders named here only "back" exists. A picture found under another path
        // can therefore only have come from the document's background folder.
        std::snprintf(DocumentSettings.backgroundFolder, kPathBufferSize, "%s", (root_ / "back").c_str());
        std::snprintf(DocumentSettings.clipartFolder, kPathBufferSize, "%s", (root_ / "noclip").c_str());
        std::snprintf(ProgramConfig.document.backgroundFolder, kPathBufferSize, "%s", (root_ / "none").c_str());
        PageSize = SIZE{kPageW, kPageH};
        RenderEngineState = 2;
        // A 2 x 2 picture, one colour a quarter, so stretching and tiling show in the pixels.
        WritePicture(root_ / "QUAD.BMP", 2, 2, {kTopLeft, kTopRight, kBottomLeft, kBottomRight});
    }
    void TearDown() override {
        DocumentSettings = savedDocument_;
        ProgramConfig = savedConfig_;
        PageSize = savedPage_;
        DisplayDepth = savedDepth_;
        RenderEngineState = savedState_;
        // With an error code remove_all does not throw, so a failed clean-up cannot keep the base
        // TearDown from running.
        std::error_code ec;
        fs::remove_all(root_, ec);
        HeadlessTest::TearDown();
    }

    // Puts the pixels on a memory DC, captures that DC into a toolkit bitmap and saves it as a
    // 24-bit BMP. The picture thus goes through a real file, as a user's would. A failed assertion
    // leaves only this helper, not the calling test.
    static void WritePicture(const fs::path &path, int w, int h, const std::vector<uint32_t> &pixels) {
        Surface source(w, h, 32, pixels);
        KitBitmap bitmap{};
        RECT r{0, 0, w, h};
        ASSERT_EQ(L_ScreenCaptureBitmap(source.dc(), &bitmap, &r), KIT_SUCCESS);
        ASSERT_EQ(L_SaveBitmap(path.c_str(), &bitmap, FILE_BMP, 24, 0), KIT_SUCCESS);
        L_FreeBitmap(&bitmap);
    }

    // The record starts zeroed, so its picture rectangle is unset and its placement words are 0
    // until a test fills them. The name may be empty.
    PageRecord Page(const std::string &name, int16_t mode) const {
        PageRecord page{};
        std::snprintf(page.background.path, sizeof page.background.path, "%s", name.c_str());
        page.background.placement = mode;
        return page;
    }

    // A full page of the marker colour, 64 * 48 = 3072 pixels, as the Surface constructor expects.
    static std::vector<uint32_t> Blank() {
        return std::vector<uint32_t>(static_cast<size_t>(kPageW) * kPageH, kMarker);
    }

    fs::path root_;

  private:
    DocSettingsRecord savedDocument_{};
    ProgramConfigRecord savedConfig_{};
    SIZE savedPage_{};
    DisplayDepthWords savedDepth_{};
    int32_t savedState_ = 0;
};

// ---- Size modes -------------------------------------------------------------------------------

struct Probe {
    // A page pixel, counted from the top left corner, and the colour it must have after drawing.
    int x, y;
    uint32_t colour;
};

// A size mode with placement words and the pixels that prove where the picture went.
struct SizeModeCase {
    const char *name;
    int16_t mode;
    int16_t x, y, w, h; // the page's placement words
    std::vector<Probe> probes;
};

// Every size mode case is paired with every display depth, so the drawing is checked for both
// pixel formats.
class SizeModeTest : public PageBackgroundTest,
                     public ::testing::WithParamInterface<std::tuple<SizeModeCase, int>> {};

TEST_P(SizeModeTest, PictureLandsWhereTheSizeModePutsIt) {
    const SizeModeCase &c = std::get<0>(GetParam());
    const int depth = std::get<1>(GetParam());
    // The second word is the number of bytes for each pixel: 3 at 24 bits and 4 at 32 bits. It has
    // to agree with the depth of the target surface.
    DisplayDepth = {depth, depth / 8};
    Surface target(kPageW, kPageH, depth, Blank());
    PageRecord page = Page((root_ / "QUAD.BMP").string(), c.mode);
    page.backgroundX = c.x;
    page.backgroundY = c.y;
    page.backgroundWidth = c.w;
    page.backgroundHeight = c.h;
    // A return of 1 means that a picture was drawn. The probes would mean nothing otherwise, so
    // the test stops here on failure.
    ASSERT_EQ(DrawPageBackgroundPicture(target.dc(), &page), 1);
    for (const Probe &p : c.probes)
        EXPECT_EQ(PixelAt(target.dc(), p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
    // The unset picture rectangle became the whole picture.
    EXPECT_EQ(page.background.cropLeft, 0);
    EXPECT_EQ(page.background.cropTop, 0);
    EXPECT_EQ(page.background.cropRight, 2);
    EXPECT_EQ(page.background.cropBottom, 2);
}

// Mode 0 ignores the placement and fills the page. Mode 2 covers x 10 to 29 and y 8 to 23, since
// 10 + 20 and 8 + 16 are exclusive ends; the marker probes lie just outside. Mode 1 uses only the
// size and repeats 8 x 6 tiles from 0, 0, not from 30, 30. Pixel 12, 9 is at 12 - 8 = 4 and 9 - 6
// = 3 in its tile, the bottom right quarter, and 60, 42 is at 4, 0, the top right.
INSTANTIATE_TEST_SUITE_P(
    Modes, SizeModeTest,
    ::testing::Combine(
        ::testing::Values(
            SizeModeCase{"stretched over the whole page",
                         0,
                         10,
                         8,
                         20,
                         16,
                         {{2, 2, kTopLeft},
                          {61, 2, kTopRight},
                          {2, 45, kBottomLeft},
                          {61, 45, kBottomRight},
                          {63, 47, kBottomRight}}},
            SizeModeCase{"drawn at its size at the placement",
                         2,
                         10,
                         8,
                         20,
                         16,
                         {{10, 8, kTopLeft},
                          {29, 8, kTopRight},
                          {10, 23, kBottomLeft},
                          {29, 23, kBottomRight},
                          {9, 8, kMarker},
                          {10, 7, kMarker},
                          {30, 23, kMarker},
                          {29, 24, kMarker},
                          {50, 40, kMarker}}},
            SizeModeCase{"tiled at its size from the page corner",
                         1,
                         30,
                         30,
                         8,
                         6,
                         {{0, 0, kTopLeft},
                          {4, 0, kTopRight},
                          {0, 3, kBottomLeft},
                          {7, 5, kBottomRight},
                          {8, 6, kTopLeft},
                          {12, 9, kBottomRight},
                          {60, 42, kTopRight},
                          {63, 47, kBottomRight}}}),
        ::testing::Values(24, 32)),
    [](const ::testing::TestParamInfo<std::tuple<SizeModeCase, int>> &info) {
        // The depth is added because each case runs twice and test names in a suite must differ.
        return CaseName(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param)) + "bits";
    });

// The right and bottom edges are exclusive, so 1, 1, 2, 2 selects the single bottom right pixel.
// Mode 0 stretches it over the page, and every point shows its colour.
TEST_F(PageBackgroundTest, PictureRectangleChoosesThePartDrawn) {
    Surface target(kPageW, kPageH, 32, Blank());
    PageRecord page = Page((root_ / "QUAD.BMP").string(), 0);
    page.background.cropLeft = 1;
    page.background.cropTop = 1;
    page.background.cropRight = 2;
    page.background.cropBottom = 2;
    ASSERT_EQ(DrawPageBackgroundPicture(target.dc(), &page), 1);
    EXPECT_EQ(PixelAt(target.dc(), 0, 0), kBottomRight);
    EXPECT_EQ(PixelAt(target.dc(), 40, 30), kBottomRight);
    EXPECT_EQ(page.background.cropRight, 2) << "a set rectangle is kept";
}

// ---- Finding the picture ---------------------------------------------------------------------

TEST_F(PageBackgroundTest, EmptyNameDrawsNothing) {
    Surface target(kPageW, kPageH, 32, Blank());
    PageRecord page = Page("", 0);
    EXPECT_EQ(DrawPageBackgroundPicture(target.dc(), &page), 0);
    EXPECT_EQ(PixelAt(target.dc(), 5, 5), kMarker);
}

// The folder in the stored path does not exist here, so only the file name SKY.BMP can lead to the
// copy in the background folder.
TEST_F(PageBackgroundTest, PictureMovedIntoTheBackgroundFolderIsDrawnUnderItsOldName) {
    WritePicture(root_ / "back" / "SKY.BMP", 1, 1, {kTopRight});
    Surface target(kPageW, kPageH, 32, Blank());
    // Made on another machine: another drive, a folder that is not here.
    const std::string old = "Q:\\Pictures\\Gone\\SKY.BMP";
    PageRecord page = Page(old, 0);
    ASSERT_EQ(DrawPageBackgroundPicture(target.dc(), &page), 1);
    EXPECT_EQ(PixelAt(target.dc(), 30, 20), kTopRight);
    // The page keeps the path it was made with; the place where the picture was found is not
    // written into it.
    EXPECT_EQ(std::string(page.background.path), old);
}

// A file that cannot be found differs from one that cannot be read: the name stays in the page, so
// a later draw can look for it again.
TEST_F(PageBackgroundTest, MissingPictureDrawsNothingAndKeepsItsName) {
    Surface target(kPageW, kPageH, 32, Blank());
    const std::string name = (root_ / "NOWHERE.BMP").string();
    PageRecord page = Page(name, 0);
    EXPECT_EQ(DrawPageBackgroundPicture(target.dc(), &page), 0);
    EXPECT_EQ(std::string(page.background.path), name);
    EXPECT_EQ(PixelAt(target.dc(), 5, 5), kMarker);
    // The rectangle is filled in only from a picture that was loaded, so here it stays unset.
    EXPECT_EQ(page.background.cropRight, 0);
}

// The file exists but cannot be decoded. In this case the path is emptied, and later draws see a
// page without a picture.
TEST_F(PageBackgroundTest, UnreadablePictureIsForgotten) {
    {
        // The inner block closes the stream, so the bytes are on disk before the picture is
        // loaded.
        std::ofstream out(root_ / "BROKEN.JPG", std::ios::binary);
        // The text begins like a JPEG file but holds no image. The blank after \xE0 also ends the
        // escape, which would otherwise take in any hex digits that follow.
        out << "\xFF\xD8\xFF\xE0 not a picture at all";
    }
    Surface target(kPageW, kPageH, 32, Blank());
    PageRecord page = Page((root_ / "BROKEN.JPG").string(), 0);
    EXPECT_EQ(DrawPageBackgroundPicture(target.dc(), &page), 0);
    EXPECT_EQ(page.background.path[0], '\0');
    EXPECT_EQ(PixelAt(target.dc(), 5, 5), kMarker);
}

// ---- The background cache -------------------------------------------------------------------

// The screen runs at the depth under test, so the cache surfaces have it too.
class BackgroundCacheTest : public PageBackgroundTest, public ::testing::WithParamInterface<int> {
  protected:
    // The depth must be known when the headless screen is set up, so it is passed through the
    // options and not set in the test body.
    TestOptions Options() override {
        TestOptions options;
        options.mode = {1024, 768, GetParam()};
        return options;
    }
};

// The offscreen surfaces are made from the screen DC and must exist before the cache is rendered
// into them. Mode 2 puts a 10 x 10 picture at 4, 4, so it covers 4 to 13 both ways. The probes are
// its first and last pixel and one point well outside.
TEST_P(BackgroundCacheTest, CacheHoldsTheBlackPageWithItsPicture) {
    const int depth = GetParam();
    DisplayDepth = {depth, depth / 8};
    CreateSolidPatternBrushes();
    HDC screen = GetDC(0);
    CreateOffscreenDCs(screen, kPageW, kPageH);
    PageRecord page = Page((root_ / "QUAD.BMP").string(), 2);
    page.backgroundX = 4;
    page.backgroundY = 4;
    page.backgroundWidth = 10;
    page.backgroundHeight = 10;
    RenderBackgroundCache(&page);
    EXPECT_EQ(PixelAt(BackgroundCacheSurface.dc, 4, 4), kTopLeft);
    EXPECT_EQ(PixelAt(BackgroundCacheSurface.dc, 13, 13), kBottomRight);
    EXPECT_EQ(PixelAt(BackgroundCacheSurface.dc, 20, 20), 0u) << "the rest of the page is black";
    // The same page record is asked about, unchanged since it was rendered.
    EXPECT_EQ(IsBackgroundCached(&page), 1);
    // What was made is released in the opposite order, before the fixture ends the headless
    // screen.
    FreeOffscreenDCs();
    ReleaseDC(0, screen);
    DeleteSolidPatternBrushes();
}

INSTANTIATE_TEST_SUITE_P(Depths, BackgroundCacheTest, ::testing::Values(24, 32),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::to_string(info.param) + "bits";
                         });

} // namespace
