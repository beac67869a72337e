// The background and texture strips' operations: the stored thumbnails against golden pixels,
// a background preset applied to the page through the background panel (with its undo step),
// a texture preset applied by task, right-hand panel and modifier keys, slot copies, and the
// stores that store nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/draw_utils.h"
#include "pages/pages.h"
#include "panels/background_panel.h"
#include "panels/texture_panel.h"
#include "platform/lifecycle.h"
#include "platform/user/message.h"
#include "presets/preset_strip.h"
#include "presets/thumbnail_surface.h"
#include "tests/case_names.h"
#include "tests/presets/color_font_fixture.h"

namespace {

// Every test picture is filled with this single colour, so scaling cannot change its pixels and a
// thumbnail can be compared for exact equality.
constexpr uint32_t kPictureColour = 0x2060C0;
// These sizes also fix the file layout PutBackground relies on: 59 x 45 pixels of 4 bytes are
// 10620 bytes between a slot's record and its placement.
constexpr int kBackgroundW = 59, kBackgroundH = 45;
// The masks combine by OR. Shift takes two bits, so Shift with Alt is 11 and all three keys are
// 15.
constexpr int kShift = 3, kCtrl = 4, kAlt = 8;

// A half-open rectangle in thumbnail pixels: {29, 22, 58, 44} holds columns 29 to 57 and rows 22
// to 43, 29 by 22 pixels.
struct Rect {
    int left, top, right, bottom; // right and bottom excluded
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The backdrop alone, as every thumbnail of the kind starts.
std::vector<uint32_t> Backdrop(int w, int h, const char *picture) {
    // The buffer starts at zero so that the check of the centre pixel below notices a surface that
    // reads back without having drawn anything.
    std::vector<uint32_t> pixels(size_t(w) * h, 0);
    ThumbnailSurface surface(w, h, picture);
    EXPECT_TRUE(surface.Read(pixels.data()));
    EXPECT_NE(pixels[size_t(w) * (h / 2) + w / 2], 0u) << "the backdrop is drawn";
    return pixels;
}

// A thumbnail compared pixel by pixel: the one-colour picture inside the rectangle, the
// backdrop everywhere else (also on the rows and columns just outside it).
void ExpectPictureOnBackdrop(const std::vector<uint32_t> &pixels, int w, int h, const char *backdrop,
                             const Rect &picture) {
    // The expected backdrop is drawn afresh through ThumbnailSurface in the running test, so no
    // pixel constants have to follow the backdrop picture.
    const std::vector<uint32_t> bare = Backdrop(w, h, backdrop);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const uint32_t expected = picture.Holds(x, y) ? kPictureColour : bare[i];
            // The counter rises only on a mismatch, because && skips it otherwise. The first five
            // wrong pixels are reported one by one and the rest only counted, which keeps a wholly
            // wrong thumbnail readable.
            if (pixels[i] != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << std::hex << pixels[i] << " expected "
                              << expected;
        }
    EXPECT_EQ(wrong, 0);
}

// The text panel's panels and libraries of the colour and text-style tests, the background and
// texture libraries, and a one-page document with undo recording on.
class FillPresetTest : public ColorFontStripTest {
  protected:
    // The base fixture is set up first, since this one builds on its folder and libraries. Globals
    // are saved before they are cleared, so that TearDown can put the earlier values back.
    void SetUp() override {
        ColorFontStripTest::SetUp();
        CreateLibrary(kShaderBackground);
        CreateLibrary(kShaderTexture);
        SetDefaultBackgroundShaderPath();
        SetDefaultTextureShaderPath();
        savedBkgrFill_ = BkgrPanelFill;
        std::memcpy(savedPlacement_, BkgrPanelPlacement, sizeof savedPlacement_);
        savedUndo_ = UndoEnabled;
        savedSources_[0] = BshdStrip.sourceSlot;
        savedSources_[1] = TshdStrip.sourceSlot;
        savedPressed_ = FontPanel.pressed;
        // A zeroed fill and placement give each test a panel that holds no picture.
        std::memset(&BkgrPanelFill, 0, sizeof BkgrPanelFill);
        std::memset(BkgrPanelPlacement, 0, sizeof BkgrPanelPlacement);
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        ResetDocumentToOnePage();
        CurrentPageNumber = 1;
        // The history is emptied before recording is switched on, so Steps() counts only what the
        // test itself causes. PageModified is cleared for the same reason: the apply test compares
        // it with the step count.
        ClearUndoHistory();
        UndoEnabled = 1;
        PageModified = 0;
    }
    // Undo records and page contents made by the test go first, then the saved globals return, and
    // the base fixture is taken down last, the reverse of SetUp.
    void TearDown() override {
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        PageModified = 0;
        UndoEnabled = savedUndo_;
        BkgrPanelFill = savedBkgrFill_;
        std::memcpy(BkgrPanelPlacement, savedPlacement_, sizeof savedPlacement_);
        BshdStrip.sourceSlot = savedSources_[0];
        TshdStrip.sourceSlot = savedSources_[1];
        FontPanel.pressed = savedPressed_;
        ColorFontStripTest::TearDown();
    }

    // A one-colour picture in one of the document's folders; the fill names it in the program's
    // own spelling, its crop the whole picture.
    ImageFillRecord PictureFill(const char *folder, const char *name, int w, int h, int16_t mode = 0) {
        // The file is written under the fixture's folder with forward slashes, while the record
        // names it through GetProgramFolder() with backslashes. A failed write is reported here
        // and not as a puzzling thumbnail later.
        EXPECT_TRUE(WriteSolidBmp(folder_ + "/" + folder + "/" + name, w, h, kPictureColour));
        // Zero initialisation matters because Same compares whole records: snprintf leaves the
        // bytes after the path's terminator alone, and they must be equal too.
        ImageFillRecord fill{};
        std::snprintf(fill.path, sizeof fill.path, "%s\\%s\\%s", GetProgramFolder(), folder, name);
        fill.placement = mode;
        // The crop edges are inclusive, so a 64 x 48 picture gets right 63 and bottom 47.
        fill.cropRight = w - 1; // as the panels show a whole picture
        fill.cropBottom = h - 1;
        return fill;
    }
    // A background slot with its placement as the file holds it (32-bit values).
    void PutBackground(int slot, const ImageFillRecord &fill, const int32_t (&placement)[4]) {
        // The slot is first written without thumbnail and placement, then the placement bytes are
        // patched straight into the file. The detour is needed because the placement goes to the
        // writer as 16-bit values, which could not carry a test value such as 70000. The offset
        // skips the record and the thumbnail pixels, so it must follow any change of the slot
        // layout.
        WriteBackgroundShader(slot, &fill, nullptr, nullptr);
        Patch(LibraryFile(kShaderBackground),
              SlotAt(kShaderBackground, slot) + sizeof(ImageFillRecord) +
                  size_t{kBackgroundW} * kBackgroundH * 4,
              placement, sizeof placement);
    }
    // Sets the page directly, recording no undo step and leaving the background panel alone. A
    // test that needs both to agree calls BkgrPanelLoadFromPage afterwards.
    static void PageBackground(const ImageFillRecord &fill, int16_t x, int16_t y, int16_t w, int16_t h) {
        CurrentPage.background = fill;
        CurrentPage.backgroundX = x;
        CurrentPage.backgroundY = y;
        CurrentPage.backgroundWidth = w;
        CurrentPage.backgroundHeight = h;
    }
    static int Steps() {
        int n = 0;
        // The condition both fetches the record and ends the walk: it stops at the first handle
        // that gives no record, so an empty history counts 0.
        for (HGLOBAL h = UndoHead; UndoRecord *r = UndoRecordOf(h); h = r->next)
            ++n;
        return n;
    }
    // A comparison of all bytes, including those behind the path's terminator. Records built by
    // hand must therefore start zeroed, as PictureFill's do.
    static bool Same(const ImageFillRecord &a, const ImageFillRecord &b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }

    ImageFillRecord savedBkgrFill_{};
    int32_t savedPlacement_[4] = {};
    int savedUndo_ = 0;
    // Index 0 is the background strip's picked slot, index 1 the texture strip's.
    int savedSources_[2] = {};
    int savedPressed_ = 0;
};

// ---- Thumbnails ------------------------------------------------------------------------------
struct BackgroundThumbCase {
    const char *name;
    // Colour depth handed to the fixture through Bits().
    int bits;
    int pageWidth, pageHeight;
    // Placement mode of the fill: 0 stretches, 1 tiles, and 2 puts the picture at x, y with size
    // w, h. The first two fill the thumbnail whatever the placement says.
    int16_t mode;
    int32_t x, y, w, h;
    // The expected picture area in thumbnail pixels, not in page units.
    Rect picture;
};

// Position and size are each scaled and truncated on their own. On the 800 x 600 page x is 100 *
// 59 / 800 = 7.375, so 7, and the width 200 * 59 / 800 = 14.75, so 14. The right edge is then 7 +
// 14 = 21, although scaling 300 directly would give 22.
const BackgroundThumbCase kBackgroundThumbCases[] = {
    // 320 / (640 / 59.f) = 29.5, 240 / (480 / 45.f) = 22.5: both truncated.
    {"placed on half the page", 32, 640, 480, 2, 320, 240, 320, 240, {29, 22, 58, 44}},
    {"placed on half the page at 24 bits", 24, 640, 480, 2, 320, 240, 320, 240, {29, 22, 58, 44}},
    {"placed on a larger page", 32, 800, 600, 2, 100, 50, 200, 150, {7, 3, 21, 14}},
    {"placed at the top left", 32, 640, 480, 2, 0, 0, 64, 48, {0, 0, 5, 4}},
    {"stretched over the whole thumbnail", 32, 640, 480, 0, 320, 240, 320, 240, {0, 0, 59, 45}},
    {"tiled over the whole thumbnail", 32, 640, 480, 1, 0, 0, 320, 240, {0, 0, 59, 45}},
};

// The depth comes from the case, so the 24-bit and the 32-bit run of the same placement must give
// the same rectangle.
class BackgroundThumbTest : public FillPresetTest, public ::testing::WithParamInterface<BackgroundThumbCase> {
  protected:
    int Bits() const override { return GetParam().bits; }
};

TEST_P(BackgroundThumbTest, ThePictureLiesAtTheScaledPlacementOverTheBackdrop) {
    const BackgroundThumbCase &c = GetParam();
    // The page size sets the scale from page units to the thumbnail, so it has to be in place
    // before the store.
    PageSize = SIZE{c.pageWidth, c.pageHeight};
    BkgrPanelFill = PictureFill("BACKGRND", "SKY.BMP", 64, 48, c.mode);
    const int32_t placement[4] = {c.x, c.y, c.w, c.h};
    std::memcpy(BkgrPanelPlacement, placement, sizeof placement);

    // The store takes fill and placement from the panel's globals; only the slot is passed by this
    // call's second argument.
    StoreBackgroundPanelAsShader(0, 6);

    ImageFillRecord stored{};
    std::vector<uint32_t> pixels(size_t{kBackgroundW} * kBackgroundH, 0);
    int16_t storedPlacement[4] = {};
    ASSERT_TRUE(ReadBackgroundShaderWithThumbnail(6, &stored, pixels.data(), storedPlacement));
    // The whole record must survive, mode and crop included, and the 32-bit panel placement must
    // come back unchanged as 16-bit values.
    EXPECT_TRUE(Same(stored, BkgrPanelFill));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(storedPlacement[i], placement[i]) << i;
    ExpectPictureOnBackdrop(pixels, kBackgroundW, kBackgroundH, "COLR\\BACK3.BMP", c.picture);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackgroundThumbTest, ::testing::ValuesIn(kBackgroundThumbCases),
                         [](const ::testing::TestParamInfo<BackgroundThumbCase> &info) {
                             // GoogleTest allows only letters, digits and underscores in parameter
                             // names, so the readable case text has to pass through CaseName.
                             return CaseName(info.param.name);
                         });

struct TextureThumbCase {
    const char *name;
    // Size of the source picture; the thumbnail itself is a square of kSwatchThumbSide.
    int w, h;
    Rect picture;
};

// The longer side is scaled to 44 and the other follows. For 200 x 100 the divisor is 200 / 44,
// the height becomes 22, and (44 - 22) div 2 = 11 leaves 11 backdrop rows above and below.
const TextureThumbCase kTextureThumbCases[] = {
    {"wide picture at y 11", 200, 100, {0, 11, 44, 33}},
    {"tall picture at x 11", 100, 200, {11, 0, 33, 44}},
    {"square picture fills it", 50, 50, {0, 0, 44, 44}},
    // 44 / (45 / 44.f) = 43.02: 43 rows, (44 - 43) div 2 = 0.
    {"nearly square picture leaves the last row", 45, 44, {0, 0, 44, 43}},
};

class TextureThumbTest : public FillPresetTest, public ::testing::WithParamInterface<TextureThumbCase> {};

TEST_P(TextureThumbTest, ThePictureIsFittedAndCentred) {
    const TextureThumbCase &c = GetParam();
    const ImageFillRecord fill = PictureFill("TEXTURE", "WOOD.BMP", c.w, c.h);

    // Unlike the background store, this one gets its fill as an argument, and a texture has no
    // placement to store.
    StoreTextureAsShader(0, 3, &fill);

    ImageFillRecord stored{};
    std::vector<uint32_t> pixels(size_t{kSwatchThumbSide} * kSwatchThumbSide, 0);
    ASSERT_TRUE(ReadTextureShaderWithThumbnail(3, &stored, pixels.data()));
    EXPECT_TRUE(Same(stored, fill));
    ExpectPictureOnBackdrop(pixels, kSwatchThumbSide, kSwatchThumbSide, "COLR\\BACK1.BMP", c.picture);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextureThumbTest, ::testing::ValuesIn(kTextureThumbCases),
                         [](const ::testing::TestParamInfo<TextureThumbCase> &info) {
                             return CaseName(info.param.name);
                         });

// ---- Stores that store nothing -----------------------------------------------------------------
// The background store opens the panel's path only: a picture of that name in the document's
// background folder is not taken instead.
TEST_F(FillPresetTest, APictureThatCannotBeLoadedStoresNothing) {
    // The picture exists in BACKGRND only, while the panel's path names CLIP. The returned fill is
    // dropped on purpose, since only the file is wanted.
    PictureFill("BACKGRND", "MOVED.BMP", 16, 16);
    std::snprintf(BkgrPanelFill.path, sizeof BkgrPanelFill.path, "%s\\CLIP\\MOVED.BMP", GetProgramFolder());
    BkgrPanelPlacement[2] = 100;
    // Comparing the whole library file also catches a write that lands in a different slot or
    // changes only a thumbnail.
    const std::vector<uint8_t> before = ReadAll(LibraryFile(kShaderBackground));
    StoreBackgroundPanelAsShader(0, 4);
    EXPECT_EQ(ReadAll(LibraryFile(kShaderBackground)), before);

    // This path was never written in any folder, so the texture store has nothing to load.
    ImageFillRecord missing{};
    std::snprintf(missing.path, sizeof missing.path, "%s\\TEXTURE\\NOWHERE.BMP", GetProgramFolder());
    const std::vector<uint8_t> textures = ReadAll(LibraryFile(kShaderTexture));
    StoreTextureAsShader(0, 4, &missing);
    EXPECT_EQ(ReadAll(LibraryFile(kShaderTexture)), textures);
}

// Dropped on a texture cell, the text format's fill button stores its fill only when it is a
// picture fill.
TEST_F(FillPresetTest, ATextFormatFillButtonDroppedOnATextureCellStoresOnlyAPictureFill) {
    // A real strip window is needed because the drop is delivered as mouse messages.
    RegisterTshdWnd(PlatInstance());
    HWND strip = CreateTshdWnd(PlatInstance(), main_);
    ASSERT_NE(strip, HWND(0));
    ShowWindow(strip, SW_SHOW);
    TestPumpUntilIdle(50);
    const ImageFillRecord picture = PictureFill("TEXTURE", "EDGE.BMP", 30, 20);
    // Each kind goes to its own cell, so the picture stored in cell 5 cannot hide a colour wrongly
    // stored in cell 3.
    const struct {
        uint16_t fillKind;
        int cell;
        bool stored;
    } cases[] = {{0, 3, false}, {1, 5, true}};
    for (const auto &c : cases) {
        CharFormat &f = CurrentCharFormat.format;
        // fillKind says which member of the fill is in use: 1 the picture, 0 the colour.
        f.edge.fillKind = c.fillKind;
        if (c.fillKind == 1)
            f.edge.fill.image = picture;
        else
            f.edge.fill.color = MakeFill(0, {0x123456});
        // The pressed swatch and the pending mode stand for a drag begun on the text panel's edge
        // button, without that panel taking part.
        FontPanel.pressed = kFontEdgeSwatch;
        PendingModes[kPendingFontStylePick] = 1;
        const ButtonEntry &cell = PresetStripCells(TshdStrip)[c.cell];
        // The centre of the cell, in the strip's client coordinates with x in the low word.
        const LPARAM at = MAKELPARAM(cell.x + cell.width / 2, cell.y + cell.height / 2);
        // The move with the button held comes before the release, as in a real drag. SendMessageA
        // returns only after the window has handled the message, so the slot can be read right
        // after.
        SendMessageA(strip, WM_MOUSEMOVE, MK_LBUTTON, at);
        SendMessageA(strip, WM_LBUTTONUP, 0, at);
        ClearPendingModes();
        ImageFillRecord stored{};
        ASSERT_TRUE(ReadTextureShader(c.cell, &stored));
        // Reading an empty slot succeeds too; it is the empty path that tells nothing was stored.
        EXPECT_EQ(stored.path[0] != 0, c.stored) << "fill kind " << c.fillKind;
        if (c.stored) {
            EXPECT_TRUE(Same(stored, picture));
        }
    }
    DestroyWindow(strip);
}

// ---- Copies ------------------------------------------------------------------------------------
TEST_F(FillPresetTest, ACopyTakesRecordThumbnailAndPlacementAndAnUnpickedSourceNothing) {
    const ImageFillRecord sky = PictureFill("BACKGRND", "SKY.BMP", 8, 8, 2);
    std::vector<uint32_t> thumb(size_t{kBackgroundW} * kBackgroundH);
    // The multiplier scatters the values, so a shifted or partly copied thumbnail shows up. Pixel
    // 1 is 0x9E3779B1 masked to 0x3779B1; the mask keeps the top byte zero.
    for (size_t i = 0; i < thumb.size(); ++i)
        thumb[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    // The negative x checks that the sign survives both the write and the copy.
    const int16_t placement[4] = {-12, 30, 400, 300};
    WriteBackgroundShader(2, &sky, thumb.data(), placement);
    // The copy call names only the target; the source is whatever slot the strip has picked.
    BshdStrip.sourceSlot = 2;
    CopyBackgroundShaderSlot(17);
    ImageFillRecord record{};
    std::vector<uint32_t> pixels(thumb.size(), 0);
    int16_t copied[4] = {};
    ASSERT_TRUE(ReadBackgroundShaderWithThumbnail(17, &record, pixels.data(), copied));
    EXPECT_TRUE(Same(record, sky));
    EXPECT_EQ(pixels, thumb);
    // The arrays are turned into vectors because comparing them directly would compare their
    // addresses.
    EXPECT_EQ(std::vector<int16_t>(copied, copied + 4), std::vector<int16_t>(placement, placement + 4));

    const ImageFillRecord wood = PictureFill("TEXTURE", "WOOD.BMP", 8, 8);
    std::vector<uint32_t> swatch(size_t{kSwatchThumbSide} * kSwatchThumbSide);
    for (size_t i = 0; i < swatch.size(); ++i)
        swatch[i] = uint32_t(i * 40503u) & 0xFFFFFF;
    WriteTextureShader(2, &wood, swatch.data());
    TshdStrip.sourceSlot = 2;
    CopyTextureShaderSlot(17);
    std::vector<uint32_t> swatchBack(swatch.size(), 0);
    ASSERT_TRUE(ReadTextureShaderWithThumbnail(17, &record, swatchBack.data()));
    EXPECT_TRUE(Same(record, wood));
    EXPECT_EQ(swatchBack, swatch);

    // No picked source: the target keeps what it holds.
    const std::vector<uint8_t> backgrounds = ReadAll(LibraryFile(kShaderBackground));
    const std::vector<uint8_t> textures = ReadAll(LibraryFile(kShaderTexture));
    // Slot 17 is full in both libraries by now, so clearing it would change the files just as a
    // copy would.
    BshdStrip.sourceSlot = -1;
    TshdStrip.sourceSlot = -1;
    CopyBackgroundShaderSlot(17);
    CopyTextureShaderSlot(17);
    EXPECT_EQ(ReadAll(LibraryFile(kShaderBackground)), backgrounds);
    EXPECT_EQ(ReadAll(LibraryFile(kShaderTexture)), textures);
}

// ---- Background apply --------------------------------------------------------------------------
enum SlotContent : int { kEmptySlot, kSameAsPage, kOtherPicture };

struct BackgroundApplyCase {
    const char *name;
    // What slot 8 holds before the apply.
    SlotContent slot;
    int32_t stored[4];   // the placement as the library file holds it
    int16_t expected[4]; // what the page and the panel then hold
    // Expected undo steps, 0 or 1, which is also the value PageModified must then have.
    int steps;
};

// The last case tells clamping from cutting off the high bits: 70000 must become 32767, where a
// plain 16-bit conversion would give 4464. In the first case slot and page agree fully, so nothing
// changes and no step may appear.
const BackgroundApplyCase kBackgroundApplyCases[] = {
    {"equal to the page records no step", kSameAsPage, {10, 20, 300, 200}, {10, 20, 300, 200}, 0},
    {"another picture is one undoable step", kOtherPicture, {1, 2, 3, 4}, {1, 2, 3, 4}, 1},
    {"an empty cell clears the page", kEmptySlot, {0, 0, 0, 0}, {0, 0, 0, 0}, 1},
    {"a placement beyond 16 bits is clamped",
     kOtherPicture,
     {70000, -70000, 40000, 5},
     {32767, -32768, 32767, 5},
     1},
};

class BackgroundApplyTest : public FillPresetTest,
                            public ::testing::WithParamInterface<BackgroundApplyCase> {};

TEST_P(BackgroundApplyTest, ThePresetReachesThePanelAndThePage) {
    const BackgroundApplyCase &c = GetParam();
    // The page starts with a picture of its own in mode 2, so even applying an empty slot is a
    // visible change.
    const ImageFillRecord page = PictureFill("BACKGRND", "PAGE.BMP", 16, 12, 2);
    PageBackground(page, 10, 20, 300, 200);
    // Panel and page must agree before the apply, so that each difference found afterwards comes
    // from the preset.
    BkgrPanelLoadFromPage();
    // Left zeroed for an empty slot, this is also the expected result there: the cleared record on
    // both panel and page.
    ImageFillRecord preset{};
    if (c.slot == kSameAsPage)
        preset = page;
    else if (c.slot == kOtherPicture)
        preset = PictureFill("BACKGRND", "OTHER.BMP", 24, 24, 1);
    if (c.slot != kEmptySlot)
        PutBackground(8, preset, c.stored);

    ApplyBackgroundShader(8);

    EXPECT_TRUE(Same(BkgrPanelFill, preset));
    EXPECT_TRUE(Same(CurrentPage.background, preset));
    const int16_t held[4] = {CurrentPage.backgroundX, CurrentPage.backgroundY, CurrentPage.backgroundWidth,
                             CurrentPage.backgroundHeight};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(held[i], c.expected[i]) << i;
        // The panel keeps its placement in 32-bit values, yet it must hold the clamped numbers
        // like the page.
        EXPECT_EQ(BkgrPanelPlacement[i], c.expected[i]) << i;
    }
    EXPECT_EQ(Steps(), c.steps);
    EXPECT_EQ(PageModified, c.steps);
    if (c.steps == 0)
        return;
    // Undo has to bring back picture and placement together, and redo the preset with its clamped
    // width, which shows that the one step covers them all.
    UndoStep();
    EXPECT_TRUE(Same(CurrentPage.background, page));
    EXPECT_EQ(CurrentPage.backgroundX, 10);
    EXPECT_EQ(CurrentPage.backgroundHeight, 200);
    RedoStep();
    EXPECT_TRUE(Same(CurrentPage.background, preset));
    EXPECT_EQ(CurrentPage.backgroundWidth, c.expected[2]);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackgroundApplyTest, ::testing::ValuesIn(kBackgroundApplyCases),
                         [](const ::testing::TestParamInfo<BackgroundApplyCase> &info) {
                             return CaseName(info.param.name);
                         });

// Shown, the background panel shows the preset it now holds: its fields and size button.
TEST_F(FillPresetTest, TheShownBackgroundPanelShowsTheAppliedPreset) {
    // The brushes exist before the panel is created and are deleted only after its window is gone.
    CreateSolidPatternBrushes();
    RegisterBkgrWnd(PlatInstance());
    HWND panel = CreateBkgrWnd(PlatInstance(), main_);
    ASSERT_NE(panel, HWND(0));
    HWND saved = PanelWindows[kPanelBkgrWnd];
    // The new window takes the panel's place in the table for the length of the test; the earlier
    // entry returns at the end.
    PanelWindows[kPanelBkgrWnd] = panel;
    ShowWindow(panel, SW_SHOW);
    TestPumpUntilIdle(200);
    const ImageFillRecord tiled = PictureFill("BACKGRND", "TILE.BMP", 24, 24, 1);
    PutBackground(8, tiled, {0, 0, 120, 90});
    Show(kPanelBkgrWnd);

    ApplyBackgroundShader(8);

    // The size buttons follow the placement mode, counted from the stretch button: mode 1, tiled,
    // is the one after it.
    EXPECT_EQ(BkgrPanelSelectedButton(), kBkgrStretch + 1);
    char width[16] = "";
    // Field 2 is the width, in the order x, y, width, height, so it must read 120 from the stored
    // placement.
    GetWindowTextA(BkgrPanelField(2), width, sizeof width);
    EXPECT_STREQ(width, "120");
    DestroyWindow(panel);
    PanelWindows[kPanelBkgrWnd] = saved;
    DeleteSolidPatternBrushes();
}

// ---- Texture apply -----------------------------------------------------------------------------
enum TextureTarget : int { kNone = 0, kFace = 1, kEdge = 2, kShadow = 4, kTexturePanel = 8 };

struct TextureApplyCase {
    const char *name;
    int task;
    int panel;
    int modifiers;
    // Whether slot 4 is filled before the apply; if not, it stays as the new library has it.
    bool full;
    int expected;
};

// Ctrl selects the face, Shift the edge and Alt the shadow, and no key counts as the face. So
// Shift with Alt leaves the face alone. The texture panel's case holds Shift to show that the keys
// play no part there.
const TextureApplyCase kTextureApplyCases[] = {
    {"no key face only", 6, kPanelFontWnd, 0, true, kFace},
    {"shift and alt edge and shadow", 6, kPanelFontWnd, kShift | kAlt, true, kEdge | kShadow},
    {"ctrl face", 6, kPanelFontWnd, kCtrl, true, kFace},
    {"all three keys", 6, kPanelFontWnd, kCtrl | kShift | kAlt, true, kFace | kEdge | kShadow},
    {"character map face", 6, kPanelFmapWnd, 0, true, kFace},
    {"texture panel", 6, kPanelTxtureWnd, kShift, true, kTexturePanel},
    {"shape task nothing", 7, kPanelFontWnd, 0, true, kNone},
    {"other panel nothing", 6, kPanelColorWnd, 0, true, kNone},
    {"empty slot nothing", 6, kPanelFontWnd, 0, false, kNone},
};

class TextureApplyTest : public FillPresetTest, public ::testing::WithParamInterface<TextureApplyCase> {};

TEST_P(TextureApplyTest, TargetsFollowTaskPanelAndKeys) {
    const TextureApplyCase &c = GetParam();
    const ImageFillRecord preset = PictureFill("TEXTURE", "WOOD.BMP", 20, 20);
    if (c.full)
        WriteTextureShader(4, &preset, nullptr);
    // All three fills start with the same known colour, so each one the apply should leave alone
    // can be checked as well.
    const ColorFillRecord old = MakeFill(0, {0x123456});
    CharFormat &f = CurrentCharFormat.format;
    for (FillSlot *slot : {&f.face, &f.edge, &f.shadow}) {
        slot->fillKind = 0;
        slot->fill.color = old;
    }
    const ImageFillRecord oldTexture = TxturePanelWorkFill;
    // Task, shown panel and modifier word are the three inputs that choose the target, so they are
    // set just before the apply.
    TaskNumber = c.task;
    Show(c.panel);
    CanvasModifierWord = c.modifiers;

    ApplyTextureShader(4);

    // The texture panel's preview writes into the fill it edits: the format is not checked then.
    if (c.expected & kTexturePanel) {
        EXPECT_TRUE(Same(TxturePanelWorkFill, preset));
        return;
    }
    // When the text format or nothing is the target, the texture panel's working fill must stay as
    // it was.
    EXPECT_TRUE(Same(TxturePanelWorkFill, oldTexture));
    const struct {
        FillSlot *slot;
        int bit;
    } fills[] = {{&f.face, kFace}, {&f.edge, kEdge}, {&f.shadow, kShadow}};
    for (const auto &t : fills) {
        const bool wanted = (c.expected & t.bit) != 0;
        // A target switches to a picture fill, kind 1; the others must keep both kind 0 and their
        // old colour.
        EXPECT_EQ(t.slot->fillKind, wanted ? 1 : 0) << t.bit;
        if (wanted) {
            EXPECT_TRUE(Same(t.slot->fill.image, preset)) << t.bit;
        } else {
            EXPECT_TRUE(SameFill(t.slot->fill.color, old)) << t.bit;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextureApplyTest, ::testing::ValuesIn(kTextureApplyCases),
                         [](const ::testing::TestParamInfo<TextureApplyCase> &info) {
                             return CaseName(info.param.name);
                         });

} // namespace
