// The panel pictures: every picture of the generator's table is in the built program folder
// at its size, and the three drawers (plain, label, shade overlay) put the right pixels.
#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"
#include "tests/platform/headless_fixture.h"
#include "tools/menures_table.h"

namespace {

// The result ends in a slash, so callers append a picture name directly.
std::string ProgramMenuRes() {
    return std::string(TAVIREX_PROGRAM_FOLDER) + "/SYS/MENURES/";
}

// Takes the name by value and changes only the copy: "COLR\BACK1.BMP" becomes "COLR/BACK1.BMP".
// Letter case is kept, so on a case-sensitive file system the table's spelling must match the
// file's.
std::string LinuxPath(std::string name) {
    for (char &c : name)
        if (c == '\\')
            c = '/';
    return name;
}

// The expected size comes from the table entry and the expected format from its extension, so
// neither is written out here. An unreadable file ends the test at once because info would hold
// nothing to compare; a wrong format or size is recorded and the loop goes on.
TEST(MenuResPictures, EveryPictureOfTheTableIsInTheProgramFolderAtItsSize) {
    int files = 0;
    for (const MenuResEntry &e : kMenuResTable) {
        int w = 0, h = 0;
        MenuResPictureSize(e, &w, &h);
        const bool jpeg = strcasecmp(e.extension, ".JPG") == 0;
        for (const std::string &name : MenuResFileNames(e)) {
            const std::string path = ProgramMenuRes() + LinuxPath(name);
            KitFileInfo info{};
            ASSERT_EQ(L_FileInfo(path.c_str(), &info, 0), KIT_SUCCESS) << name;
            EXPECT_EQ(info.format, jpeg ? FILE_JPEG : FILE_BMP) << name;
            EXPECT_EQ(info.width, w) << name;
            EXPECT_EQ(info.height, h) << name;
            files++;
        }
    }
    // Without this floor an empty table, or entries that yield no names, would pass with nothing
    // checked.
    EXPECT_GT(files, 900);
}

// Names are compared in upper case, so two that differ only in case count as the same file, as
// they would on a file system that ignores case.
TEST(MenuResPictures, TheTableNamesEachFileOnce) {
    std::vector<std::string> names;
    for (const MenuResEntry &e : kMenuResTable)
        for (std::string name : MenuResFileNames(e)) {
            // The cast matters because toupper is undefined for a negative char.
            for (char &c : name)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            names.push_back(name);
        }
    // adjacent_find compares neighbours only, so equal names must first be brought together by the
    // sort.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// A picture of the built program folder as 0xRRGGBB pixels, rows top first; empty when it
// cannot be read.
std::vector<uint32_t> LoadMenuRes(const std::string &name, int *width = nullptr) {
    // The load asks for 24 bits in BGR order whatever the file holds, so the loop below can count
    // on three bytes per pixel.
    KitBitmap b{};
    const std::string path = ProgramMenuRes() + LinuxPath(name);
    if (L_LoadFile(path.c_str(), &b, 24, KIT_ORDER_BGR, 0, nullptr, nullptr) != KIT_SUCCESS)
        return {};
    std::vector<uint32_t> pixels;
    const auto *p = static_cast<const uint8_t *>(GlobalLock(b.pixels));
    for (int y = 0; y < b.height; y++) {
        // A picture that is not stored top first is read from its last row upwards: with a height
        // of 28, y = 0 reads row 27.
        const int row = b.viewPerspective == KIT_TOP_LEFT ? y : b.height - 1 - y;
        for (int x = 0; x < b.width; x++) {
            // Rows are stepped by bytesPerLine, not width * 3, because a stored row can carry
            // padding bytes after its last pixel.
            const uint8_t *px = p + size_t(row) * b.bytesPerLine + x * 3;
            // Bytes lie blue, green, red: 38 22 1C in memory becomes 0x1C2238.
            pixels.push_back(uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0]);
        }
    }
    GlobalUnlock(b.pixels);
    // On a failed load *width is left as it was, so callers check for an empty result before using
    // it.
    if (width)
        *width = b.width;
    L_FreeBitmap(&b);
    return pixels;
}

// The folder must match in full and in letter case, and entries of another look in the same folder
// are passed over.
bool IsButtonOf(const MenuResEntry &e, const char *folder) {
    return e.look == MenuResLook::Button && std::strcmp(e.folder, folder) == 0;
}

// Captions are drawn in pure white; the pictograms' outline ink is this colour.
constexpr uint32_t kCaptionWhite = 0xFFFFFF;
constexpr uint32_t kPictogramInk = 0x1C2238;

// Pixels of (or within a shade of) the outline ink inside the button's bevels.
int InkPixelsInside(const std::vector<uint32_t> &px, int size) {
    // Four pixels are left out on each side. For a 28-pixel button x and y run from 4 to 23, so
    // 400 pixels are looked at. px must hold size * size entries.
    int n = 0;
    for (int y = 4; y < size - 4; y++)
        for (int x = 4; x < size - 4; x++) {
            const uint32_t c = px[size_t(y) * size + x];
            // Adds up the distances of the three channels. The casts to int keep a channel darker
            // than the ink from wrapping round in unsigned arithmetic.
            const int d = std::abs(int(c >> 16) - int(kPictogramInk >> 16)) +
                          std::abs(int(c >> 8 & 255) - int(kPictogramInk >> 8 & 255)) +
                          std::abs(int(c & 255) - int(kPictogramInk & 255));
            // The limit applies to the sum: 0x262C42 is 10 off in each channel, 30 in total, and
            // still counts, while one more step in any channel does not.
            n += d <= 30;
        }
    return n;
}

// MenuResFileNames gives a button's looks in the order normal, hover, selected, and the indexes 0,
// 1 and 2 below rely on it. The normal looks are gathered in plain to compare the commands with
// one another.
TEST(MenuResPictures, TheToolbarShowsDistinctOutlinedPictogramsInEveryLook) {
    std::vector<std::vector<uint32_t>> plain;
    for (const MenuResEntry &e : kMenuResTable) {
        if (!IsButtonOf(e, "PROG"))
            continue;
        SCOPED_TRACE(e.stem);
        EXPECT_EQ(e.caption, nullptr) << "a picture, not letters";
        EXPECT_NE(e.icon, MenuResIcon::None);
        const std::vector<std::string> names = MenuResFileNames(e);
        std::vector<std::vector<uint32_t>> looks;
        for (const std::string &name : names) {
            looks.push_back(LoadMenuRes(name));
            // 784 pixels are required before the ink count, which indexes by the size 28. A
            // picture that failed to load is empty and stops here too.
            ASSERT_EQ(looks.back().size(), 28u * 28u) << name;
            const std::vector<uint32_t> &px = looks.back();
            EXPECT_GE(InkPixelsInside(px, 28), 20) << name << ": its ink outline";
            // Only exact white counts as a caption, so near-white highlights in a pictogram are
            // allowed.
            EXPECT_EQ(std::count(px.begin(), px.end(), kCaptionWhite), 0) << name << ": no caption";
        }
        // The three comparisons cover every pair of looks, so no two states of a button can share
        // a picture.
        EXPECT_NE(looks[0], looks[1]) << "hover differs from normal";
        EXPECT_NE(looks[0], looks[2]) << "selected differs from normal";
        EXPECT_NE(looks[1], looks[2]);
        for (const std::vector<uint32_t> &other : plain)
            EXPECT_NE(looks[0], other) << "each command has its own picture";
        // Added after the comparison, so a picture is never compared with itself and each pair of
        // commands is compared once.
        plain.push_back(looks[0]);
    }
    // Also fails when the folder filter matches nothing, in which case the loop would have checked
    // no button.
    EXPECT_EQ(plain.size(), 13u);
}

// The rows of a picture that hold caption pixels.
int CaptionRows(const std::vector<uint32_t> &px, int width) {
    // A row counts once however many white pixels it has. The width must be above zero, or y *
    // width would stay at 0 and the loop would not end; LoadMenuRes sets it together with the
    // pixels.
    int rows = 0;
    for (size_t y = 0; y * width < px.size(); y++)
        rows += std::find(px.begin() + y * width, px.begin() + (y + 1) * width, kCaptionWhite) !=
                px.begin() + (y + 1) * width;
    return rows;
}

TEST(MenuResPictures, EveryCaptionOnTheTaskBarHasOneSize) {
    int count = 0;
    for (const MenuResEntry &e : kMenuResTable) {
        if (!IsButtonOf(e, "TASK") && !IsButtonOf(e, "OBJTAB"))
            continue;
        SCOPED_TRACE(e.stem);
        EXPECT_EQ(MenuResButtonCaptionScale(e), 1);
        int width = 0;
        // Only the first look is measured. The load fills width as well, which is why the picture
        // must be known to be non-empty before CaptionRows runs.
        const std::vector<uint32_t> px = LoadMenuRes(MenuResFileNames(e)[0], &width);
        ASSERT_FALSE(px.empty());
        // A second line of text or a doubled scale would put white into more rows than one glyph
        // is high.
        EXPECT_EQ(CaptionRows(px, width), kMenuResGlyphHeight) << "one line of the small type";
        count++;
    }
    EXPECT_EQ(count, 10);
}

// The pictures whose pixels end up inside the files the program builds.
struct ExactSize {
    // Path below the picture folder, written with backslashes as in the table; the test turns them
    // round.
    const char *name;
    int width, height;
};
class MenuResExactSizeTest : public ::testing::TestWithParam<ExactSize> {};

// Here the sizes are written out instead of taken from the table. If the table and the pictures
// were changed together, the table-driven test would still pass and this one would fail.
TEST_P(MenuResExactSizeTest, HasExactlyItsSize) {
    KitFileInfo info{};
    const std::string path = ProgramMenuRes() + LinuxPath(GetParam().name);
    ASSERT_EQ(L_FileInfo(path.c_str(), &info, 0), KIT_SUCCESS);
    EXPECT_EQ(info.width, GetParam().width);
    EXPECT_EQ(info.height, GetParam().height);
}

const ExactSize kExactSizes[] = {
    {"COLR\\BACK1.BMP", 44, 44}, {"COLR\\BACK2.BMP", 59, 56}, {"COLR\\BACK3.BMP", 59, 45},
    {"SHAP\\BACK.BMP", 56, 56},  {"PgObjBk.JPG", 640, 480},   {"COMMON\\TAB.BMP", 280, 35},
};
INSTANTIATE_TEST_SUITE_P(Pictures, MenuResExactSizeTest, ::testing::ValuesIn(kExactSizes),
                         [](const auto &info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so the rest is dropped: "COLR\BACK1.BMP" gives
                             // COLRBACK1BMP. Two entries must not become equal this way, since the
                             // names have to be unique.
                             std::string n;
                             for (const char *p = info.param.name; *p; p++)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     n += *p;
                             return n;
                         });

// ---- The drawers ---------------------------------------------------------------------------

struct Pixel {
    uint8_t r, g, b;
};

// Draws onto a small memory bitmap with pictures that each test writes into its own temporary
// folder. The resource folder and MenuBackgroundBitmap are program globals, so SetUp redirects or
// saves them and TearDown puts them back.
class MenuPictureDrawTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tavirex_menures_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        SetMenuResourceFolder((folder_ + "/").c_str());
        // Saved before a derived fixture installs its own tile; TearDown compares with this value
        // to tell the two apart.
        savedBackground_ = MenuBackgroundBitmap;
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(kW, kH, 1, 32, nullptr);
        old_ = SelectObject(dc_, bitmap_);
        // CreateBitmap was given no pixels, so the content is undefined until this fill. The same
        // grey is what ExpectGroundOutside looks for.
        Fill(100, 100, 100);
    }
    void TearDown() override {
        // The bitmap must leave the DC before it is deleted, because GDI does not delete a bitmap
        // that is still selected.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        // Deletes only a bitmap that a test put there; the saved one belongs to the program.
        if (MenuBackgroundBitmap != savedBackground_)
            DeleteObject(MenuBackgroundBitmap);
        MenuBackgroundBitmap = savedBackground_;
        SetMenuResourceFolder((std::string(GetSysFolder()) + "\\MENURES\\").c_str());
        // With an error code remove_all reports a failure instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        HeadlessTest::TearDown();
    }
    void Fill(int r, int g, int b) {
        HBRUSH brush = CreateSolidBrush(RGB(r, g, b));
        RECT all{0, 0, kW, kH};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }
    // Writes a 24-bit BMP of w x h pixels given row by row.
    void WritePicture(const char *name, int w, int h, const std::vector<Pixel> &pixels) {
        KitBitmap b{};
        b.structSize = sizeof b;
        b.width = w;
        b.height = h;
        b.bitsPerPixel = 24;
        // Rounds a row up to a multiple of four bytes, as BMP rows need: 5 pixels take 15 bytes
        // and give 16, 1 pixel takes 3 and gives 4.
        b.bytesPerLine = (w * 3 + 3) & ~3;
        b.viewPerspective = KIT_TOP_LEFT;
        b.colorOrder = KIT_ORDER_BGR;
        b.flags = KIT_BITMAP_ALLOCATED;
        b.pixels = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(b.bytesPerLine) * h);
        auto *p = static_cast<uint8_t *>(GlobalLock(b.pixels));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                uint8_t *q = p + y * b.bytesPerLine + x * 3;
                // pixels must hold w * h entries, top row first.
                const Pixel &s = pixels[size_t(y) * w + x];
                q[0] = s.b;
                q[1] = s.g;
                q[2] = s.r;
            }
        GlobalUnlock(b.pixels);
        ASSERT_EQ(L_SaveBitmap((folder_ + "/" + name).c_str(), &b, FILE_BMP, 24, 0), KIT_SUCCESS);
        L_FreeBitmap(&b);
    }
    std::vector<Pixel> Solid(int w, int h, Pixel p) { return std::vector<Pixel>(size_t(w) * h, p); }
    // The value is a COLORREF with red in the lowest byte, so it is compared with Rgb() and not
    // with a 0xRRGGBB number: Rgb(200, 60, 255) is 0xFF3CC8.
    uint32_t At(int x, int y) { return GetPixel(dc_, x, y) & 0xFFFFFF; }
    static uint32_t Rgb(int r, int g, int b) { return RGB(r, g, b); }
    // Every pixel outside the rectangle still holds the ground.
    void ExpectGroundOutside(int x0, int y0, int w, int h) {
        // With a width and height of 0 no pixel is inside, so the whole surface is checked; the
        // tests that expect no drawing call it that way.
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++)
                if (x < x0 || y < y0 || x >= x0 + w || y >= y0 + h) {
                    ASSERT_EQ(At(x, y), Rgb(100, 100, 100)) << x << "," << y;
                }
    }

    static constexpr int kW = 16, kH = 12;
    std::string folder_;
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
    HBITMAP savedBackground_ = 0;
};

// A label's blue channel is its opacity. Black has none, so neither the label nor a shadow may
// appear.
TEST_F(MenuPictureDrawTest, LabelBlackEverywhereChangesNothing) {
    WritePicture("BLACK.BMP", 5, 4, Solid(5, 4, {0, 0, 0}));
    DrawMenuResPicture(dc_, "BLACK.BMP", 3, 2, 0, 0);
    ExpectGroundOutside(0, 0, 0, 0);
}

TEST_F(MenuPictureDrawTest, LabelOfOneWhitePixelChangesNothing) {
    WritePicture("DOT.BMP", 1, 1, Solid(1, 1, {255, 255, 255}));
    DrawMenuResPicture(dc_, "DOT.BMP", 3, 2, 0, 0);
    ExpectGroundOutside(0, 0, 0, 0);
}

// A 2 x 2 opaque block inside a black 4 x 4 picture: drawn one pixel up and to the left,
// with the smoothed shadow one pixel down and to the right.
TEST_F(MenuPictureDrawTest, LabelIsDrawnUpLeftWithItsShadowDownRight) {
    // The coloured block covers columns and rows 1 to 2 of the picture. Placed at (5, 3) it would
    // start at (6, 4); the label starts at (5, 3) instead and its shadow at (7, 5).
    std::vector<Pixel> p = Solid(4, 4, {0, 0, 0});
    for (int y = 1; y <= 2; y++)
        for (int x = 1; x <= 2; x++)
            p[size_t(y) * 4 + x] = {200, 60, 255};
    WritePicture("SQ.BMP", 4, 4, p);
    DrawPanelBitmap(dc_, "SQ.BMP", 5, 3);
    const uint32_t label = Rgb(200, 60, 255);
    EXPECT_EQ(At(5, 3), label);
    EXPECT_EQ(At(6, 3), label);
    EXPECT_EQ(At(5, 4), label);
    EXPECT_EQ(At(6, 4), label);
    // Smoothed blue (in place, row by row): 127 at (1,1), 95 at (2,1) and (1,2), 47 at (2,2).
    EXPECT_EQ(At(7, 5), Rgb(0, 0, 0));    // 100 x (1 - 127/128)
    // The expected values fit a mean of the four direct neighbours that reads values already
    // replaced: (255 + 255) / 4 = 127, then (127 + 255) / 4 = 95. Darkening drops the fraction:
    // 100 x 33 / 128 is 25.8 and gives 25.
    EXPECT_EQ(At(8, 5), Rgb(25, 25, 25)); // 100 x (1 - 95/128)
    EXPECT_EQ(At(7, 6), Rgb(25, 25, 25));
    // The last pixel of the block sees two smoothed neighbours: (95 + 95) / 4 = 47.
    EXPECT_EQ(At(8, 6), Rgb(63, 63, 63)); // 100 x (1 - 47/128)
    // Points beside the label and beyond the shadow, which must keep the ground.
    EXPECT_EQ(At(7, 3), Rgb(100, 100, 100));
    EXPECT_EQ(At(4, 4), Rgb(100, 100, 100));
    EXPECT_EQ(At(9, 7), Rgb(100, 100, 100));
}

TEST_F(MenuPictureDrawTest, LabelBlueBelow212IsPartlyTransparent) {
    std::vector<Pixel> p = Solid(3, 3, {0, 0, 0});
    p[4] = {50, 150, 106}; // blue 106: half opaque
    WritePicture("HALF.BMP", 3, 3, p);
    DrawMenuResPicture(dc_, "HALF.BMP", 2, 2, 0, 0);
    // Blue 106 is half of 212, so each channel is the mean of ground and label: (100 + 50) / 2,
    // (100 + 150) / 2 and (100 + 106) / 2.
    EXPECT_EQ(At(2, 2), Rgb(75, 125, 103));
    // The lone pixel smooths away: no shadow.
    EXPECT_EQ(At(3, 3), Rgb(100, 100, 100));
}

TEST_F(MenuPictureDrawTest, LabelOfAMissingPictureDrawsNothing) {
    DrawMenuResPicture(dc_, "NOSUCH.BMP", 0, 0, 0, 0);
    DrawMenuResPicture(dc_, "", 0, 0, 5, 5);
    ExpectGroundOutside(0, 0, 0, 0);
}

TEST_F(MenuPictureDrawTest, PlainDrawerStretchesIntoTheRectangle) {
    WritePicture("RED.BMP", 1, 1, Solid(1, 1, {220, 10, 20}));
    DrawBitmapFileInRect(dc_, 2, 3, 5, 4, "RED.BMP");
    // The single pixel fills columns 2 to 6 and rows 3 to 6; the right and bottom edges are not
    // part of the rectangle.
    for (int y = 3; y < 7; y++)
        for (int x = 2; x < 7; x++)
            EXPECT_EQ(At(x, y), Rgb(220, 10, 20)) << x << "," << y;
    ExpectGroundOutside(2, 3, 5, 4);
}

TEST_F(MenuPictureDrawTest, PlainDrawerWithOneSizeBelowOneDrawsTheOwnSize) {
    WritePicture("GREEN.BMP", 3, 2, Solid(3, 2, {0, 200, 0}));
    // One size below 1 makes the drawer ignore both: the height of 50 is not used either, and the
    // 3 x 2 picture covers (4, 4) to (6, 5).
    EXPECT_EQ(DrawPictureFile(dc_, "GREEN.BMP", 4, 4, 0, 50), 1);
    EXPECT_EQ(At(4, 4), Rgb(0, 200, 0));
    EXPECT_EQ(At(6, 5), Rgb(0, 200, 0));
    ExpectGroundOutside(4, 4, 3, 2);
}

// Each refusal is reported by the result 0 and must leave the target untouched.
TEST_F(MenuPictureDrawTest, PlainDrawerRefusesAnEmptyNameAndAMissingPicture) {
    EXPECT_EQ(DrawPictureFile(dc_, "", 0, 0, 4, 4), 0);
    EXPECT_EQ(DrawPictureFile(dc_, nullptr, 0, 0, 4, 4), 0);
    EXPECT_EQ(DrawPictureFile(dc_, "NOSUCH.BMP", 0, 0, 4, 4), 0);
    ExpectGroundOutside(0, 0, 0, 0);
}

class MenuShadeTest : public MenuPictureDrawTest {
  protected:
    // A 3 x 2 menu background tile with a distinct colour in each pixel.
    void SetUp() override {
        // The base must run first, because it saves the global bitmap that is replaced below. Its
        // TearDown then deletes the tile made here.
        MenuPictureDrawTest::SetUp();
        const uint32_t tile[6] = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xC8C8C8, 0x646464};
        MenuBackgroundBitmap = CreateBitmap(3, 2, 1, 32, tile);
    }
    // Repeats the tile's six values, which must stay equal to those in SetUp, and returns them as
    // a COLORREF to match At(). Coordinates wrap every 3 columns and 2 rows and must not be
    // negative.
    uint32_t Tile(int x, int y) {
        const uint32_t tile[6] = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xC8C8C8, 0x646464};
        const uint32_t v = tile[(y % 2) * 3 + x % 3];
        return RGB(v >> 16 & 255, v >> 8 & 255, v & 255);
    }
};

// A channel becomes texture - 128 + grey, so grey 128 gives the plain texture. The tile is counted
// from the picture's own corner plus the offsets: the pixel at (4, 2) takes tile pixel (1, 1).
TEST_F(MenuShadeTest, MidGreyShowsTheMenuTextureTiledWithTheOffsets) {
    WritePicture("GREY.BMP", 5, 3, Solid(5, 3, {128, 128, 128}));
    DrawMenuResShadeOverlay(dc_, "GREY.BMP", 4, 2, 0, 0, 1, 1);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 5; c++)
            EXPECT_EQ(At(4 + c, 2 + r), Tile(c + 1, r + 1)) << c << "," << r;
    ExpectGroundOutside(4, 2, 5, 3);
}

TEST_F(MenuShadeTest, DarkerGreysCarveAndLighterGreysRaiseWithClamping) {
    // Tile pixel (1, 1) is 200 in every channel, (2, 1) is 100.
    std::vector<Pixel> p = {{0, 0, 0}, {255, 255, 255}, {100, 100, 100}, {200, 200, 200}};
    WritePicture("SHADE.BMP", 4, 1, p);
    DrawMenuResShadeOverlay(dc_, "SHADE.BMP", 0, 0, 0, 0, 1, 1);
    // Columns 0..3 take tile columns 1, 2, 0, 1 of row 1.
    EXPECT_EQ(At(0, 0), Rgb(72, 72, 72));    // 200 - 128 + 0
    EXPECT_EQ(At(1, 0), Rgb(227, 227, 227)); // 100 - 128 + 255
    // Grey 100 lowers each channel by 28: 160, 176 and 192 become 132, 148 and 164.
    EXPECT_EQ(At(2, 0), Rgb(0x84, 0x94, 0xA4)); // 0xA0B0C0 - 28
    EXPECT_EQ(At(3, 0), Rgb(255, 255, 255)); // 200 - 128 + 200, clamped
}

// Offset (2, 1) picks the tile pixel of 100, and 100 - 128 + 0 is -28, which must stop at 0 and
// not wrap to a bright value.
TEST_F(MenuShadeTest, ZeroOverAChannelOf100GivesZero) {
    WritePicture("BLACK.BMP", 1, 1, Solid(1, 1, {0, 0, 0}));
    DrawMenuResShadeOverlay(dc_, "BLACK.BMP", 0, 0, 0, 0, 2, 1);
    EXPECT_EQ(At(0, 0), Rgb(0, 0, 0));
}

TEST_F(MenuShadeTest, AMissingPictureLeavesTheTarget) {
    DrawMenuResShadeOverlay(dc_, "NOSUCH.BMP", 0, 0, 4, 4, 0, 0);
    ExpectGroundOutside(0, 0, 0, 0);
}

} // namespace
