// The panel framework: hit tests of touching buttons, frame pixels of every style, tiling
// anchored at the target's origin, and the button tables of the built panels.
#include <gtest/gtest.h>

#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/frame/panel_frame.h"
#include "platform/controls/control.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "platform/user/window.h"
#include "tests/case_names.h"
#include "tests/core/program_run_fixture.h"
#include "tests/platform/headless_fixture.h"
#include "tests/program_folder.h"

namespace {

// ---- Hit tests -----------------------------------------------------------------------------
// Two 10 x 10 buttons touching at x = 10 (gap 0), laid out by the grid, ids 21 and 22, and a
// third one row below touching at y = 10.
struct HitCase {
    // The name also becomes the test's name through CaseName. An expected value of 0 means that no
    // button is hit.
    const char *name;
    int x, y;
    int expected;
};
const HitCase kHitCases[] = {
    {"inside the first", 5, 5, 21},
    {"left edge of the first", 0, 5, 21},
    {"shared column belongs to the lower index", 10, 5, 21},
    {"inside the second", 11, 5, 22},
    {"right edge x plus width still hits", 20, 5, 22},
    {"past the right edge", 21, 5, 0},
    {"bottom edge y plus height hits the upper row", 5, 10, 21},
    {"below the shared line hits the lower row", 5, 11, 23},
    {"last line of the lower row", 5, 20, 23},
    {"below everything", 5, 21, 0},
    {"left of everything", -1, 5, 0},
};

class ButtonHitTest : public ::testing::TestWithParam<HitCase> {
  protected:
    void SetUp() override {
        // Filled with a non-zero pattern first, so the hit tests depend on what LayoutButtonGrid
        // writes and not on memory that happens to be zero.
        std::memset(table, 0xAB, sizeof table);
        LayoutButtonGrid(table, 3, 2, 21, 21, 0, 0, 0, 0, 10, 10);
    }
    ButtonEntry table[3];
};

// With both edges inclusive a 10-pixel button answers on 11 columns, so touching buttons share a
// line. The lower index gets it: (10, 5) lies in buttons 21 and 22 and gives 21.
TEST_P(ButtonHitTest, FirstRowInTableOrderWinsWithBothEdgesInclusive) {
    const HitCase &c = GetParam();
    EXPECT_EQ(HitTestButtons(table, c.x, c.y, 3, 21), c.expected);
    // The same rows with flags: all enabled gives index + 1.
    const int enabled[4] = {0, 1, 1, 1};
    // The flags are counted from 1, so enabled[0] has no row. This function returns the row's
    // index + 1 instead of an id, which makes 21 to 23 become 1 to 3, while a miss stays 0.
    EXPECT_EQ(HitTestEnabledButtons(table, enabled, c.x, c.y, 3), c.expected ? c.expected - 20 : 0);
}
INSTANTIATE_TEST_SUITE_P(PanelFrame, ButtonHitTest, ::testing::ValuesIn(kHitCases),
                         [](const auto &info) { return CaseName(info.param.name); });

// A scroll bar message's step from position 20: arrows by 1, page areas by the page, the
// thumb where it was put; the end-of-scroll code asks for nothing.
TEST(PanelFrameScroll, EachCodeAsksForItsPosition) {
    struct Case {
        // Expectations for position 20, page 7 and thumb position -4: the page areas give 20 - 7 =
        // 13 and 20 + 7 = 27. The thumb value comes back as -4, so keeping it in range is left to
        // the caller.
        UINT code;
        bool asks;
        int target;
    } cases[] = {{SB_LINELEFT, true, 19},  {SB_LINERIGHT, true, 21},     {SB_PAGELEFT, true, 13},
                 {SB_PAGERIGHT, true, 27}, {SB_THUMBPOSITION, true, -4}, {SB_THUMBTRACK, true, -4},
                 {SB_ENDSCROLL, false, 99}};
    for (const Case &c : cases) {
        // 99 is a marker that no request yields; finding it again after SB_ENDSCROLL proves that
        // the target was not written.
        int target = 99;
        EXPECT_EQ(ScrollBarRequest(c.code, 20, 7, -4, &target), c.asks) << c.code;
        EXPECT_EQ(target, c.target) << c.code;
    }
}

TEST(PanelFrameTables, GridLayoutPlacesRowsAndKeepsTheReservedFields) {
    ButtonEntry table[4];
    std::memset(table, 0, sizeof table);
    // The state starts at 1 and the two reserved fields at other values, to tell what the layout
    // resets from what it keeps.
    table[1].state = 1;
    table[1].reserved1 = 7;
    table[1].reserved2 = 9;
    // Two 24 x 24 buttons in two columns from (214, 58), gaps 5 and 0, starting at id 2.
    LayoutButtonGrid(table, 2, 2, 1, 2, 214, 58, 5, 0, 24, 24);
    EXPECT_EQ(table[1].state, 0u);
    EXPECT_EQ(table[1].reserved1, 7u);
    EXPECT_EQ(table[1].reserved2, 9u);
    EXPECT_EQ(table[1].x, 214);
    // The step between columns is the width plus the gap: 24 + 5 = 29.
    EXPECT_EQ(table[2].x, 214 + 29);
    EXPECT_EQ(table[2].y, 58);
    // A button's row is its id minus the table's base id. With base 1 and first id 2 the layout
    // starts at table[1] and leaves table[0] alone.
    EXPECT_EQ(table[0].width, 0); // not placed
    // A third button wraps to the next line.
    LayoutButtonGrid(table, 3, 2, 1, 2, 0, 0, 5, 3, 10, 10);
    // The third button is back in column 0, one height plus gap lower: 10 + 3 = 13.
    EXPECT_EQ(table[3].x, 0);
    EXPECT_EQ(table[3].y, 13);
}

// Table a covers x from 0 to 10 and table b from 5 to 15, so x = 7 lies in both and x = 12 only in
// b. The first table wins where both match.
TEST(PanelFrameTables, EmptyTablesAndSecondTablesAreTriedInOrder) {
    ButtonEntry a[1];
    ButtonEntry b[1];
    LayoutButtonGrid(a, 1, 1, 1, 1, 0, 0, 0, 0, 10, 10);
    LayoutButtonGrid(b, 1, 1, 11, 11, 5, 0, 0, 0, 10, 10);
    // With a count of 0 no row is looked at, although the point lies inside a[0].
    EXPECT_EQ(HitTestButtons(a, 5, 5, 0, 1), 0);
    EXPECT_EQ(HitTestTwoButtonTables(7, 5, a, 1, 1, b, 1, 11), 1);
    EXPECT_EQ(HitTestTwoButtonTables(12, 5, a, 1, 1, b, 1, 11), 11);
    // An empty first table is passed over and the second one answers for the same point.
    EXPECT_EQ(HitTestTwoButtonTables(7, 5, a, 0, 1, b, 1, 11), 11);
    // A disabled row of A lets B answer.
    const int disabled[2] = {0, 0};
    // Being disabled takes the row out of the search, so the button below it in b is found instead
    // of a miss being reported.
    EXPECT_EQ(HitTestEnabledThenButtons(7, 5, a, 1, 1, disabled, b, 1, 11), 11);
    const int enabled[2] = {0, 1};
    EXPECT_EQ(HitTestEnabledThenButtons(7, 5, a, 1, 1, enabled, b, 1, 11), 1);
}

// ---- Drawing -------------------------------------------------------------------------------
// A 32-bit memory surface filled with one colour.
class Surface {
  public:
    // The bitmap is made compatible with the screen and not with the new memory DC, which starts
    // with a monochrome bitmap and would give a monochrome surface. The destructor frees both
    // handles, so a Surface must not be copied.
    Surface(int w, int h, COLORREF fill) : w_(w), h_(h) {
        HDC screen = GetDC(0);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(0, screen);
        old_ = SelectObject(dc_, bitmap_);
        HBRUSH brush = CreateSolidBrush(fill);
        RECT r{0, 0, w, h};
        FillRect(dc_, &r, brush);
        DeleteObject(brush);
    }
    ~Surface() {
        // Puts the DC's first bitmap back so that bitmap_ can be deleted. After Detach this
        // repeats the same selection and changes nothing.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    // 0x00RRGGBB
    uint32_t At(int x, int y) const {
        COLORREF c = GetPixel(dc_, x, y);
        // A COLORREF has red in the lowest byte. Red and blue are exchanged here so that tests can
        // compare with 0xRRGGBB constants.
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
    void Set(int x, int y, uint32_t rgb) { SetPixel(dc_, x, y, RGB(rgb >> 16, (rgb >> 8) & 255, rgb & 255)); }
    // Takes the bitmap out of the surface's DC so another DC may select it.
    void Detach() { SelectObject(dc_, old_); }

  private:
    int w_, h_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

constexpr uint32_t kGround = 0x102030;
// The same colour as kGround in the order GDI calls take; At() gives it back as kGround.
constexpr COLORREF kGroundRef = RGB(0x10, 0x20, 0x30);

enum class Look { Raised, Sunken, Highlight };
struct FrameCase {
    const char *name;
    Look look;
    // Style 3 adds a third ring to the two that the other tested styles draw.
    int style;
};
const FrameCase kFrameCases[] = {
    {"raised style 2", Look::Raised, 2},       {"raised style 3", Look::Raised, 3},
    {"raised style 0", Look::Raised, 0},       {"sunken style 2", Look::Sunken, 2},
    {"sunken style 3", Look::Sunken, 3},       {"highlight style 2", Look::Highlight, 2},
    {"highlight style 3", Look::Highlight, 3},
};

// HeadlessTest already brings GoogleTest's Test base, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class FramePixels : public HeadlessTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FramePixels, RingsLieOneTwoAndThreePixelsOutsideInTheirColours) {
    const FrameCase &c = GetParam();
    Surface s(60, 40, kGroundRef);
    // Rectangle (10, 10, 20, 10): R = 30, B = 20.
    switch (c.look) {
    case Look::Raised:
        DrawRaisedFrameOnDc(s.dc(), 10, 10, 20, 10, c.style);
        break;
    case Look::Sunken:
        DrawSunkenFrameOnDc(s.dc(), 10, 10, 20, 10, c.style);
        break;
    case Look::Highlight:
        DrawHighlightFrameOnDc(s.dc(), 10, 10, 20, 10, c.style);
        break;
    }
    // first is the colour of the top and left lines, second that of the right and bottom lines.
    // Sunken exchanges the two and highlight uses one colour for both.
    uint32_t first = kFrameLight, second = kFrameDark;
    if (c.look == Look::Sunken)
        std::swap(first, second);
    if (c.look == Look::Highlight)
        first = second = kFrameHighlight;
    // Top and left rings (light when raised), corners as the lines' ends give them.
    EXPECT_EQ(s.At(8, 8), first);   // top outer start
    // The corners show which line owns a shared pixel: the outer top line ends at x = 30, and (31,
    // 8) already belongs to the right line.
    EXPECT_EQ(s.At(30, 8), first);  // top outer end (R + 1 excluded)
    EXPECT_EQ(s.At(31, 8), second); // right outer starts at y - 2
    EXPECT_EQ(s.At(9, 9), first);   // top inner
    EXPECT_EQ(s.At(29, 9), first);
    EXPECT_EQ(s.At(30, 9), second);  // right inner starts at y - 1
    EXPECT_EQ(s.At(8, 21), first);   // left outer down to B + 1
    EXPECT_EQ(s.At(9, 20), first);   // left inner down to B
    EXPECT_EQ(s.At(9, 21), second);  // bottom outer starts at x - 1
    EXPECT_EQ(s.At(10, 20), second); // bottom inner starts at x
    EXPECT_EQ(s.At(31, 21), second);
    EXPECT_EQ(s.At(30, 20), second);
    // The rectangle itself is untouched, and so is the ground beyond the rings.
    EXPECT_EQ(s.At(10, 10), kGround);
    EXPECT_EQ(s.At(29, 19), kGround);
    // Checks the ground only for styles without a third ring. In style 3 this pixel is that ring's
    // corner and is checked below.
    EXPECT_EQ(s.At(32, 22), c.style == 3 ? s.At(32, 22) : kGround);
    if (c.style == 3) {
        // The third ring does not follow the swap for sunken frames: it is dark at the top and
        // left and light at the right and bottom for raised and sunken alike. Only highlight gives
        // it one colour.
        const uint32_t dark = c.look == Look::Highlight ? kFrameHighlight : kFrameDark;
        const uint32_t light = c.look == Look::Highlight ? kFrameHighlight : kFrameLight;
        EXPECT_EQ(s.At(7, 7), dark); // third ring, top
        EXPECT_EQ(s.At(31, 7), dark);
        EXPECT_EQ(s.At(32, 7), light); // third ring, right from y - 3
        EXPECT_EQ(s.At(7, 22), dark);  // left down to B + 2
        EXPECT_EQ(s.At(8, 22), light); // bottom from x - 2
        EXPECT_EQ(s.At(32, 22), light);
        EXPECT_EQ(s.At(6, 6), kGround);
    } else {
        EXPECT_EQ(s.At(7, 7), kGround);
        EXPECT_EQ(s.At(32, 7), kGround);
        EXPECT_EQ(s.At(8, 22), kGround);
    }
}
INSTANTIATE_TEST_SUITE_P(PanelFrame, FramePixels, ::testing::ValuesIn(kFrameCases),
                         [](const auto &info) { return CaseName(info.param.name); });

// ---- Tiling --------------------------------------------------------------------------------
constexpr int kTileW = 7;
// Width and height of the tile differ, so exchanged axes or a wrong period show up in the pixels.
constexpr int kTileH = 5;
// Gives every tile pixel its own colour: x goes into the green byte and y into the blue one, so
// (3, 2) is 0x403023. A wrong pixel then tells which tile position it was taken from.
uint32_t TilePixel(int x, int y) {
    return 0x400000u + uint32_t(x) * 0x1000u + uint32_t(y) * 0x10u + 3u;
}

struct TileCase {
    const char *name;
    // The target rectangle, followed by the offsets added to its coordinates before they wrap.
    int x, y, w, h, ox, oy;
};
const TileCase kTileCases[] = {
    {"whole tiles from the origin", 0, 0, 14, 10, 0, 0},
    {"rectangle inside the target starts inside a tile", 3, 2, 20, 13, 0, 0},
    {"offsets shift the anchor", 3, 2, 20, 13, 3, 3},
    {"offsets larger than a tile", 1, 1, 9, 6, 15, 11},
    {"narrower than one tile", 5, 4, 2, 1, 0, 0},
};

// Puts a small tile with known pixels in place of the program's menu background for the length of
// a test.
class Tiling : public HeadlessTest, public ::testing::WithParamInterface<TileCase> {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        tile = new Surface(kTileW, kTileH, 0);
        for (int y = 0; y < kTileH; y++)
            for (int x = 0; x < kTileW; x++)
                tile->Set(x, y, TilePixel(x, y));
        // The bitmap is still selected in the tile's own DC here. A test whose drawer selects the
        // global bitmap itself must call Detach first.
        saved = MenuBackgroundBitmap;
        MenuBackgroundBitmap = tile->bitmap();
    }
    void TearDown() override {
        // The global is restored before the tile is deleted, so it never names a bitmap that is
        // gone.
        MenuBackgroundBitmap = saved;
        delete tile;
        HeadlessTest::TearDown();
    }
    Surface *tile = nullptr;
    HBITMAP saved = 0;
};

TEST_P(Tiling, EveryPixelTakesTheTilePixelOfItsTargetCoordinates) {
    const TileCase &c = GetParam();
    Surface target(40, 30, kGroundRef);
    // A bitmap can be selected into one DC at a time, so the tile gives it up before the blit
    // selects it.
    tile->Detach();
    BlitMenuBackgroundPart(target.dc(), c.x, c.y, c.w, c.h, c.ox, c.oy);
    for (int py = 0; py < 30; py++)
        for (int px = 0; px < 40; px++) {
            const bool inside = px >= c.x && px < c.x + c.w && py >= c.y && py < c.y + c.h;
            // The pattern is anchored at the target's origin and not at the rectangle's corner:
            // without offsets (3, 2) takes tile pixel (3, 2). Offsets of 3 and 3 make it (6 % 7, 5
            // % 5) = (6, 0). Pixels outside must keep the ground, which catches a partial tile
            // drawn too far.
            const uint32_t expected =
                inside ? TilePixel((px + c.ox) % kTileW, (py + c.oy) % kTileH) : kGround;
            ASSERT_EQ(target.At(px, py), expected) << px << "," << py;
        }
}
INSTANTIATE_TEST_SUITE_P(PanelFrame, Tiling, ::testing::ValuesIn(kTileCases),
                         [](const auto &info) { return CaseName(info.param.name); });

// A plain TEST_F on the parameterised fixture; it must not call GetParam, which has no value here.
TEST_F(Tiling, PanelBackgroundTilesTheWholePanelAndPutsItsBorderOnTheOuterRings) {
    Surface target(30, 20, kGroundRef);
    // This function is handed the tile's DC, so the bitmap must still be selected in it; Detach
    // comes afterwards.
    PaintPanelBackground(0, target.dc(), tile->dc(), 30, 20, 0, 0);
    tile->Detach();
    // The border matches a raised frame round the rectangle (2, 2, 26, 16), whose two rings fall
    // on the panel's outermost two pixels. That is why the texture is compared from 2 to 27 and
    // from 2 to 17.
    EXPECT_EQ(target.At(0, 0), kFrameLight);
    EXPECT_EQ(target.At(28, 0), kFrameLight);
    EXPECT_EQ(target.At(29, 0), kFrameDark);
    EXPECT_EQ(target.At(0, 19), kFrameLight);
    EXPECT_EQ(target.At(1, 19), kFrameDark);
    EXPECT_EQ(target.At(29, 19), kFrameDark);
    for (int y = 2; y < 18; y++)
        for (int x = 2; x < 28; x++)
            ASSERT_EQ(target.At(x, y), TilePixel(x % kTileW, y % kTileH)) << x << "," << y;
}

// Records the button's area after the panel is painted, covers it with another colour and erases
// it. The erased area must equal the record, or a seam would show round the button.
TEST_F(Tiling, ErasingAButtonGivesExactlyThePanelBackgroundAtItsPlace) {
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, 0, 0, 0, nullptr);
    ASSERT_NE(window, 0u);
    Surface light(kTileW, kTileH, 0);
    // One step more green than the menu tile, so painting with the wrong one of the two textures
    // would give different pixels.
    for (int y = 0; y < kTileH; y++)
        for (int x = 0; x < kTileW; x++)
            light.Set(x, y, TilePixel(x, y) + 0x000100u);
    HBITMAP savedLight = MenuBackgroundLightBitmap;
    // The texture must not be selected elsewhere while the framework selects it.
    light.Detach();
    MenuBackgroundLightBitmap = light.bitmap();
    HDC dc = GetDC(window);
    PaintPanelTextureBackground(window, dc, 60, 40);
    std::vector<uint32_t> painted;
    auto pixel = [&](int x, int y) {
        COLORREF c = GetPixel(dc, x, y);
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    };
    // The area is the button laid out below, 27 x 20 at (13, 10). 13 is no multiple of the tile
    // width 7, so an erase that started its tiling at the button's corner would not match.
    for (int y = 10; y < 30; y++)
        for (int x = 13; x < 40; x++)
            painted.push_back(pixel(x, y));
    // Something else over the button, then the erase.
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 255));
    RECT r{13, 10, 40, 30};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ButtonEntry row[1];
    LayoutButtonGrid(row, 1, 1, 1, 1, 13, 10, 0, 0, 27, 20);
    EraseButtonToPanelTexture(window, row, 0);
    size_t i = 0;
    // Walks the area in the same order as the recording loop, because painted is a flat list
    // without coordinates.
    for (int y = 10; y < 30; y++)
        for (int x = 13; x < 40; x++)
            ASSERT_EQ(pixel(x, y), painted[i++]) << x << "," << y;
    ReleaseDC(window, dc);
    // Restored while light still exists; its bitmap is deleted at the end of the test.
    MenuBackgroundLightBitmap = savedLight;
    DestroyWindow(window);
}

// ---- Pending modes -------------------------------------------------------------------------
TEST(PanelFramePending, AnyFlagMakesThePendingStateAndClearingEndsThemAll) {
    // The flags are global, so modes left by an earlier test are cleared before the first check.
    ClearPendingModes();
    EXPECT_EQ(IsPendingModeActive(), 0);
    PendingModes[kPendingTexturePreset] = 1;
    PendingModes[kPendingShapeStylePick] = 1;
    // The answer is the number of a pending mode, not just 1. With two modes set it names the
    // texture preset.
    EXPECT_EQ(IsPendingModeActive(), kPendingTexturePreset);
    // No relay while a pick waits.
    EXPECT_NE(RelayToTooltip(0, 0x0200, 0, 0, 0), 0);
    ClearPendingModes();
    EXPECT_EQ(IsPendingModeActive(), 0);
    // Modes are counted from 1, so the last valid index is kPendingModeCount itself.
    for (int i = 1; i <= kPendingModeCount; i++)
        EXPECT_EQ(PendingModes[i], 0);
    EXPECT_EQ(kPendingModeCount, 19);
}

// The style picks the digit, counted from 1, and the state the letter N, F or S: style 1 with
// focus gives D_BACK2F.
TEST(PanelFrameCaptions, StylesAndStatesPickTheDefaultButtonPictures) {
    EXPECT_STREQ(CaptionedButtonPicture(0, kCaptionNormal), "COMMON\\D_BACK1N.BMP");
    EXPECT_STREQ(CaptionedButtonPicture(1, kCaptionFocus), "COMMON\\D_BACK2F.BMP");
    EXPECT_STREQ(CaptionedButtonPicture(2, kCaptionSelected), "COMMON\\D_BACK3S.BMP");
    EXPECT_STREQ(CaptionedButtonPicture(3, kCaptionNormal), "COMMON\\D_BACK4N.BMP");
    // A null result means there is no picture for the pair: style 3 has none for focus, and 200
    // and 204 are not states that have one. Callers must allow for it.
    EXPECT_EQ(CaptionedButtonPicture(3, kCaptionFocus), nullptr);
    EXPECT_EQ(CaptionedButtonPicture(0, 200), nullptr);
    EXPECT_EQ(CaptionedButtonPicture(0, 204), nullptr);
}

// ---- The built panels' tables --------------------------------------------------------------
class PanelTables : public ::testing::TestWithParam<int> {};

TEST_P(PanelTables, EveryButtonLiesInsideItsWindowAndAnswersToItsOwnId) {
    const PanelButtonTableInfo *tables = nullptr;
    const int count = GetPanelButtonTables(&tables);
    // Stops before the table is indexed with a parameter that the program's list does not reach.
    ASSERT_LT(GetParam(), count);
    const PanelButtonTableInfo &t = tables[GetParam()];
    SCOPED_TRACE(t.panelClass);
    std::set<std::string> stems;
    for (int i = 0; i < t.count; i++) {
        const ButtonEntry &row = t.rows[i];
        SCOPED_TRACE(i);
        EXPECT_GE(row.x, 0);
        EXPECT_GE(row.y, 0);
        EXPECT_GT(row.width, 0);
        EXPECT_GT(row.height, 0);
        // Edges are inclusive: the last column and line hit too, so they must be inside.
        EXPECT_LT(row.x + row.width, t.windowWidth);
        EXPECT_LT(row.y + row.height, t.windowHeight);
        // Asks at the button's centre. If an earlier row overlapped it there, that row would
        // answer first and the id would differ.
        EXPECT_EQ(HitTestButtons(t.rows, row.x + row.width / 2, row.y + row.height / 2, t.count, t.firstId),
                  t.firstId + i);
        ASSERT_NE(t.pictureStems[i], nullptr);
        // insert reports false for a stem already in the set, so two buttons of one panel cannot
        // share a picture.
        EXPECT_TRUE(stems.insert(t.pictureStems[i]).second) << t.pictureStems[i];
    }
}
// Range excludes its end, so the parameters are 0 and 1. The lambda uses the panel's class name as
// the test name, which therefore has to be made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(PanelFrame, PanelTables, ::testing::Range(0, 2), [](const auto &info) {
    const PanelButtonTableInfo *tables = nullptr;
    GetPanelButtonTables(&tables);
    return std::string(tables[info.param].panelClass);
});

TEST(PanelFramePictures, EveryNamedPictureIsABitmapOfTheMenuResourceFolder) {
    int count = 0;
    const char *const *names = GetPanelFramePictureNames(&count);
    // 13 toolbar buttons and 10 tabs with three pictures each, ten captioned-button
    // pictures, the tab shade and the menu background.
    EXPECT_EQ(count, 13 * 3 + 10 * 3 + 10 + 2);
    std::set<std::string> seen;
    for (int i = 0; i < count; i++) {
        const std::string name = names[i];
        // A name shorter than four characters would make substr throw.
        EXPECT_EQ(name.substr(name.size() - 4), ".BMP") << name;
        EXPECT_TRUE(seen.insert(name).second) << name;
    }
    // One sample from each of three folders, each with a different look letter: S, F and N.
    EXPECT_TRUE(seen.count("PROG\\REDRAWS.BMP"));
    EXPECT_TRUE(seen.count("OBJTAB\\VIDEOF.BMP"));
    EXPECT_TRUE(seen.count("TASK\\PAGEN.BMP"));
}

TEST(PanelFramePictures, EveryNamedPictureIsInTheBuiltProgramFolder) {
    int count = 0;
    const char *const *names = GetPanelFramePictureNames(&count);
    for (int i = 0; i < count; i++) {
        const std::string path = FindInProgramMenuRes(names[i]);
        // An empty path means the name was not found, which ends the test before the file is read.
        ASSERT_FALSE(path.empty()) << names[i];
        KitFileInfo info{};
        EXPECT_EQ(L_FileInfo(path.c_str(), &info, 0), KIT_SUCCESS) << names[i];
    }
}

} // namespace

namespace {
class BarWindows : public HeadlessTest {};
TEST_F(BarWindows, TheBarsAreCreatedHiddenAsChildrenInTheirPlaces) {
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 200, 0, 0, 0, nullptr);
    // The window classes have to be registered before the bars can be created from them.
    RegisterProgWnd(0);
    RegisterTaskWnd(0);
    HWND prog = CreateProgWnd(0, parent);
    HWND task = CreateTaskWnd(0, parent);
    ASSERT_NE(prog, 0u);
    ASSERT_NE(task, 0u);
    EXPECT_FALSE(IsWindowVisible(prog));
    RECT r;
    GetWindowRect(task, &r);
    // The parent is a borderless popup at the screen's origin, so the screen coordinates
    // GetWindowRect returns equal positions inside the parent.
    EXPECT_EQ(r.top, 36);
    EXPECT_EQ(r.right - r.left, 729);
    EXPECT_EQ(r.bottom - r.top, 36);
    EXPECT_EQ(TaskNumber, 1);
    // Destroys the two bars as well, since they are its children.
    DestroyWindow(parent);
}

class DropList : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        owner = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        // ShowDropListAt gets no list window as an argument; the test supplies one through this
        // global slot, 100 x 120 and hidden.
        PanelWindows[kPanelRBEditWnd] =
            CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 120, owner, 0, 0, nullptr);
    }
    void TearDown() override {
        // The slot is cleared before the owner goes, because destroying the owner also destroys
        // the popup it owns.
        PanelWindows[kPanelRBEditWnd] = 0;
        DestroyWindow(owner);
        HeadlessTest::TearDown();
    }
    HWND owner = 0;
};

TEST_F(DropList, OpensAtThePointOrToTheLeftAndAboveWhereTheScreenEnds) {
    HWND popup = PanelWindows[kPanelRBEditWnd];
    ShowDropListAt(owner, 300, 200);
    RECT r;
    GetWindowRect(popup, &r);
    EXPECT_TRUE(IsWindowVisible(popup));
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(r.bottom - r.top, 120);
    EXPECT_EQ(DropListOpenedUpward, 0);
    ShowDropListAt(owner, 1000, 700);
    GetWindowRect(popup, &r);
    // 1000 + 100 would pass 1024 and 700 + 120 would pass 768, so the list ends at the point
    // instead: 1000 - 100 = 900 and 700 - 120 = 580.
    EXPECT_EQ(r.left, 900);
    EXPECT_EQ(r.top, 580);
    EXPECT_EQ(DropListOpenedUpward, 1);
    // Only the bottom edge reached: up, not left.
    ShowDropListAt(owner, 100, 700);
    GetWindowRect(popup, &r);
    // 100 + 100 still fits, so only the vertical direction turns over; the two directions are
    // decided separately.
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 580);
}

TEST_F(DropList, APanelMovesWithThePointerOnlyWhileTheDragIsEnabled) {
    HWND panel =
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 50, 40, 100, 80, owner, 0, 0, nullptr);
    POINT anchor{0, 0};
    // While dragging is disabled the whole sequence must do nothing: begin sets no active flag,
    // and move and end both report 0.
    PanelDragEnabled = 0;
    BeginPanelDrag(panel, &anchor, 10, 10);
    EXPECT_EQ(PanelDragActive, 0);
    EXPECT_EQ(DragPanel(panel, &anchor, 20, 30), 0);
    EXPECT_EQ(EndPanelDrag(), 0);
    PanelDragEnabled = 1;
    BeginPanelDrag(panel, &anchor, 10, 10);
    EXPECT_EQ(PanelDragActive, 1);
    EXPECT_EQ(DragPanel(panel, &anchor, 25, 13), 1);
    RECT r;
    GetWindowRect(panel, &r);
    // The pointer went from (10, 10) to (25, 13), so the panel moves by 15 and 3, from (50, 40) to
    // (65, 43), and keeps its size.
    EXPECT_EQ(r.left, 65);
    EXPECT_EQ(r.top, 43);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(EndPanelDrag(), 1);
    EXPECT_EQ(PanelDragActive, 0);
    // The first call ended the drag, so a second one finds nothing active and reports 0.
    EXPECT_EQ(EndPanelDrag(), 0);
    // The switch is a global and is turned off again so that later tests start without dragging.
    PanelDragEnabled = 0;
}
} // namespace

namespace {

// Gives the button drawers a real window on the known ground colour, one button with a picture
// file of its own, and two cells that have no picture.
class ButtonDrawing : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        char pattern[] = "/tmp/tavirex_buttons_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::filesystem::create_directories(folder + "/X");
        WriteTestBmp(folder + "/X/ONEF.BMP", 4, 4, 0x00C000);
        SetMenuResourceFolder((folder + "/").c_str());
        window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, 0, 0, 0, nullptr);
        HDC dc = GetDC(window);
        RECT r{0, 0, 100, 60};
        HBRUSH brush = CreateSolidBrush(kGroundRef);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(window, dc);
        // Button 1 covers (5, 5) to (24, 24). Cells 11 and 12 start at x = 40 and x = 70, which is
        // 20 of width plus 10 of gap.
        LayoutButtonGrid(buttons, 1, 1, 1, 1, 5, 5, 0, 0, 20, 20);
        LayoutButtonGrid(cells, 2, 2, 11, 11, 40, 10, 10, 0, 20, 20);
    }
    void TearDown() override {
        DestroyWindow(window);
        SetMenuResourceFolder("");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        HeadlessTest::TearDown();
    }
    uint32_t At(int x, int y) {
        HDC dc = GetDC(window);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
    std::string folder;
    HWND window = 0;
    ButtonEntry buttons[1];
    ButtonEntry cells[2];
    // Counted from 0, so the entry for button 1 is focusNames[0].
    const char *const focusNames[1] = {"X\\ONEF.BMP"};
};

TEST_F(ButtonDrawing, HoverDrawsTheFocusPictureOfAButtonOrARaisedFrameRoundAnIdleCell) {
    EXPECT_EQ(DrawButtonHover(window, 1, 1, 1, buttons, focusNames, 11, 12, cells, 2), 1);
    // The 4 x 4 picture is stretched over the 20 x 20 button. Drawing stops at (24, 24), although
    // the hit test also accepts the edge at 25.
    EXPECT_EQ(At(5, 5), 0x00C000u);
    EXPECT_EQ(At(24, 24), 0x00C000u);
    EXPECT_EQ(At(25, 25), kGround);
    // A cell of B: the raised frame, one ring outside it.
    EXPECT_EQ(DrawButtonHover(window, 11, 1, 1, buttons, focusNames, 11, 12, cells, 2), 1);
    // The cell covers (40, 10) to (59, 29), so (39, 9) is the light corner of the inner ring and
    // (60, 30) the dark one.
    EXPECT_EQ(At(39, 9), kFrameLight);
    EXPECT_EQ(At(60, 30), kFrameDark);
    // A selected cell draws nothing; an id of neither range neither.
    cells[1].state = 1;
    EXPECT_EQ(DrawButtonHover(window, 12, 1, 1, buttons, focusNames, 11, 12, cells, 2), 0);
    // The place where the ring of cell 12 would start, since that cell lies at (70, 10).
    EXPECT_EQ(At(69, 9), kGround);
    EXPECT_EQ(DrawButtonHover(window, 5, 1, 1, buttons, focusNames, 11, 12, cells, 2), 0);
    // The focus picture is drawn whatever the button's state.
    buttons[0].state = 1;
    // State 1 does not stop a button's focus picture, while the same state kept a cell from
    // getting its frame.
    EXPECT_EQ(DrawButtonFocusIfInRange(window, 1, 1, 1, buttons, focusNames), 1);
}

TEST_F(ButtonDrawing, EveryDrawReadsThePictureFileAndAMissingOneLeavesTheButtonAsItWas) {
    DrawPanelButton(&buttons[0], "X\\ONEF.BMP", window);
    EXPECT_EQ(At(10, 10), 0x00C000u);
    // The file is replaced under the same name between two draws. A drawer that kept the first
    // picture in memory would still show green.
    WriteTestBmp(folder + "/X/ONEF.BMP", 4, 4, 0x0000D0);
    DrawPanelButton(&buttons[0], "X\\ONEF.BMP", window);
    EXPECT_EQ(At(10, 10), 0x0000D0u);
    std::filesystem::remove(folder + "/X/ONEF.BMP");
    DrawPanelButton(&buttons[0], "X\\ONEF.BMP", window);
    // The button keeps the blue of the last successful draw: a failed load must neither clear nor
    // repaint it.
    EXPECT_EQ(At(10, 10), 0x0000D0u);
    DrawPanelButton(&buttons[0], "X\\NONE.BMP", window);
    EXPECT_EQ(At(10, 10), 0x0000D0u);
}

} // namespace
