// The colour and text-style strips as windows: their look in both views, a click with modifier
// keys, a store drag that ends on the last-clicked cell, a dragged cell dropped on the text
// panel's fill button, the toggle buttons by task and the text-style strip's picks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "platform/gdi/gdi.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/color_strip.h"
#include "presets/font_strip.h"
#include "presets/preset_strip.h"
#include "presets/presets.h"
#include "tests/presets/color_font_fixture.h"

namespace {

// Sends mouse and key messages to real strip windows and checks what they leave in the program's
// shared state: the pending modes, the current character format, the strip states and the stored
// presets. The fixture puts freshly created strips into PanelWindows and puts the former windows
// back afterwards. A cell shows the slot that is ten times scrollRow plus its place among the
// cells, so a test chooses a slot by setting scrollRow before it sends the press. Modifier keys
// come from the simulated keyboard, not from the message.
constexpr int kCellFirstId = 21;

// The colour strip is the one shown and made CurrentSecondBar. The other two are only created, so
// the text-style tests send their messages straight to that strip's handle.
class CshdWindowTest : public ColorFontStripTest {
  protected:
    void SetUp() override {
        ColorFontStripTest::SetUp();
        SetMenuResourceFolder(TAVIREX_PROGRAM_FOLDER "/SYS/MENURES/");
        // The old entries are kept before the new strips overwrite them; TearDown walks the same
        // three indices to put them back.
        for (int index : {kPanelCshdWnd, kPanelTshdWnd, kPanelFshdWnd})
            saved_[index] = PanelWindows[index];
        canvas_ = CreateWindowExA(0, "ColorFontTestMain", "", WS_CHILD | WS_VISIBLE, 45, 157, 640, 480, main_,
                                  0, 0, nullptr);
        savedCanvasWindow_ = EditCanvasWindow;
        EditCanvasWindow = canvas_;
        // A window can only be created from a registered class, so the three registrations come
        // before the three creations.
        RegisterCshdWnd(PlatInstance());
        RegisterTshdWnd(PlatInstance());
        RegisterFshdWnd(PlatInstance());
        colours_ = PanelWindows[kPanelCshdWnd] = CreateCshdWnd(PlatInstance(), main_);
        textures_ = PanelWindows[kPanelTshdWnd] = CreateTshdWnd(PlatInstance(), main_);
        styles_ = PanelWindows[kPanelFshdWnd] = CreateFshdWnd(PlatInstance(), main_);
        // A failure here skips the test body, but GoogleTest still runs TearDown, which restores
        // the globals changed above.
        ASSERT_TRUE(colours_ && textures_ && styles_);
        ShowWindow(colours_, SW_SHOW);
        CurrentSecondBar = colours_;
        TestPumpUntilIdle();
    }
    void TearDown() override {
        // Shrinking comes first, while PanelWindows still holds this test's windows. Only the
        // colour and text-style strips are covered, so a test that extends the texture strip
        // shrinks it itself.
        if (CshdStrip.extended)
            ShrinkPresetStrip(CshdStrip);
        if (FshdStrip.extended)
            ShrinkPresetStrip(FshdStrip);
        for (int index : {kPanelCshdWnd, kPanelTshdWnd, kPanelFshdWnd})
            PanelWindows[index] = saved_[index];
        // Extending the colour strip leaves a clip region behind. It is deleted and the handle
        // zeroed, so the next test neither inherits it nor deletes it twice.
        if (CanvasClipRegion) {
            DeleteObject(CanvasClipRegion);
            CanvasClipRegion = 0;
        }
        CanvasInputHold = 0;
        EditCanvasWindow = savedCanvasWindow_;
        ColorFontStripTest::TearDown();
    }
    // The cells are indexed from the strip's own first id: colour cell 24 is entry 3 and
    // text-style cell 13 is entry 2. The point belongs to the cell on screen, whatever slot the
    // scroll row puts there.
    static POINT CellCentre(PresetStripState &s, int id) {
        const ButtonEntry &r = PresetStripCells(s)[id - s.member->firstCellId];
        return POINT{r.x + r.width / 2, r.y + r.height / 2};
    }
    // Button ids start at 1 and the table at 0. The table is asked for at each call, so ids above
    // the normal view's buttons are valid only once the strip is extended.
    static POINT ButtonCentre(PresetStripState &s, int id) {
        const ButtonEntry &r = PresetStripButtons(s)[id - 1];
        return POINT{r.x + r.width / 2, r.y + r.height / 2};
    }
    // SendMessageA returns after the window has handled the message, so the expectations can
    // follow without pumping.
    static void Send(HWND window, UINT message, WPARAM keys, POINT p) {
        SendMessageA(window, message, keys, MAKELPARAM(p.x, p.y));
    }
    // A press and a release on the same point of the strip.
    static void ClickAt(HWND window, POINT p) {
        Send(window, WM_MOUSEMOVE, 0, p);
        Send(window, WM_LBUTTONDOWN, MK_LBUTTON, p);
        Send(window, WM_LBUTTONUP, 0, p);
    }
    // The assertion leaves only this helper: a failed store is reported, but the calling test runs
    // on.
    void StoreColour(int slot, const ColorFillRecord &fill) {
        ASSERT_EQ(StoreColorPreset(colours_, slot, &fill), 1);
    }

    HWND colours_ = 0, textures_ = 0, styles_ = 0, canvas_ = 0, savedCanvasWindow_ = 0;
    HWND saved_[kPanelCount] = {};
};

// Only the exact value 1 turns comparing off; an unset variable or any other text keeps the golden
// check.
bool Reblessing() {
    const char *v = std::getenv("TAVIREX_REBLESS");
    return v && std::strcmp(v, "1") == 0;
}

// The strip's look in both views, at 32 and 24 bits.
class CshdLookTest : public CshdWindowTest, public ::testing::WithParamInterface<int> {
  protected:
    // GetParam is valid only inside a parameterised test, so this override belongs in this class
    // and not in the shared fixture.
    int Bits() const override { return GetParam(); }
};

TEST_P(CshdLookTest, BothViewsMatchTheirGoldenPictures) {
    // One plain colour and two fills with two colours each, of different kinds. Slot 12 lies in
    // the second row of ten, so the presets are not all in one row.
    StoreColour(0, MakeFill(0, {0x0000FF}));
    StoreColour(1, MakeFill(1, {0x00FF00, 0xFF0000}));
    StoreColour(12, MakeFill(2, {0xFFFFFF, 0x000000}));
    EnableCshdWnd(colours_, 1);
    // The pump after the invalidation lets the strip paint before the screen is hashed; without it
    // the hash could catch the old picture.
    InvalidateRect(colours_, nullptr, FALSE);
    TestPumpUntilIdle();
    // Screen coordinates with exclusive right and bottom edges: 146 + 583 = 729 and 73 + 72 = 145.
    // The extended view keeps the corner and the width and reaches down to 73 + 243 = 316.
    const RECT normal{146, 73, 146 + 583, 73 + 72};
    const uint64_t normalHash = TestScreenHash(&normal);
    ExtendCshdWnd(colours_);
    TestPumpUntilIdle();
    const RECT extended{146, 73, 146 + 583, 73 + 243};
    const uint64_t extendedHash = TestScreenHash(&extended);
    HDC screen = GetDC(0);
    // Proves that the screen really runs at the requested depth, since that depth chooses the
    // golden row below.
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), Bits());
    ReleaseDC(0, screen);
    // [24 / 32][normal / extended]: the same picture at both depths.
    const uint64_t golden[2][2] = {{0x0ed4a11e6975f247ull, 0xe0679568f7bb7d4aull},
                                   {0x0ed4a11e6975f247ull, 0xe0679568f7bb7d4aull}};
    const int d = Bits() == 32 ? 1 : 0;
    // In this mode the hashes are printed for pasting into the table and nothing is compared. The
    // picture is saved after the strip was extended, so it shows the extended view only.
    if (Reblessing()) {
        std::printf("CshdWnd %d bits: normal 0x%016llxull extended 0x%016llxull\n", Bits(),
                    static_cast<unsigned long long>(normalHash),
                    static_cast<unsigned long long>(extendedHash));
        const std::string name = "/tmp/cshd_" + std::to_string(Bits()) + ".png";
        TestSaveScreenPng(name.c_str());
    } else {
        EXPECT_EQ(normalHash, golden[d][0]) << std::hex << normalHash;
        EXPECT_EQ(extendedHash, golden[d][1]) << std::hex << extendedHash;
    }
    EXPECT_EQ(CshdWndExtended, 1);
    EXPECT_NE(CanvasClipRegion, HRGN(0));
}

INSTANTIATE_TEST_SUITE_P(Depths, CshdLookTest, ::testing::Values(32, 24),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "Bits" + std::to_string(info.param);
                         });

// ClickAt passes no control or shift flag in the message, so the strip can learn of the keys only
// from the simulated keyboard. They are released before the second click, which has to count as
// plain.
TEST_F(CshdWindowTest, CtrlShiftClickInTheTextTaskSetsFaceAndEdge) {
    const ColorFillRecord preset = MakeFill(0, {0x00AAFF});
    StoreColour(3, preset);
    TaskNumber = 6;
    Show(kPanelFontWnd);
    TestKeyDown(VK_CONTROL);
    TestKeyDown(VK_SHIFT);
    ClickAt(colours_, CellCentre(CshdStrip, kCellFirstId + 3));
    TestKeyUp(VK_SHIFT);
    TestKeyUp(VK_CONTROL);
    EXPECT_TRUE(SameFill(CurrentCharFormat.format.face.fill.color, preset));
    EXPECT_TRUE(SameFill(CurrentCharFormat.format.edge.fill.color, preset));
    // The shadow fill shows that the two keys reach the face and the edge but not every fill of
    // the format.
    EXPECT_FALSE(SameFill(CurrentCharFormat.format.shadow.fill.color, preset));
    EXPECT_EQ(CshdStrip.lastPick, kCellFirstId + 3);
    EXPECT_EQ(IsPendingModeActive(), 0);

    // A plain click: the face only.
    const ColorFillRecord other = MakeFill(0, {0x112233});
    StoreColour(4, other);
    ClickAt(colours_, CellCentre(CshdStrip, kCellFirstId + 4));
    EXPECT_TRUE(SameFill(CurrentCharFormat.format.face.fill.color, other));
    // The edge still holds the first preset, so the plain click changed the face and nothing else
    // here.
    EXPECT_TRUE(SameFill(CurrentCharFormat.format.edge.fill.color, preset));
}

// A cell pressed here and released elsewhere is still the pressed item; a store drag from the
// colour panel that ends on it stores and applies nothing.
TEST_F(CshdWindowTest, AStoreDragEndingOnTheLastPressedCellStoresOnly) {
    const ColorFillRecord old = MakeFill(0, {0x0000FF});
    StoreColour(5, old);
    TaskNumber = 6;
    Show(kPanelFontWnd);
    // A copy taken before the drag, because the check at the end is that the face did not change.
    const ColorFillRecord face = CurrentCharFormat.format.face.fill.color;
    const POINT cell = CellCentre(CshdStrip, kCellFirstId + 5);
    Send(colours_, WM_LBUTTONDOWN, MK_LBUTTON, cell);
    ClearPendingModes(); // the release happened over another window
    // Stands in for a drag begun on the colour panel: its working colour is what gets stored, and
    // the pending mode tells the strip that such a drag is under way.
    ColorPanel.work = MakeFill(0, {0x00FF00});
    PendingModes[kPendingColorPick] = 1;
    Send(colours_, WM_MOUSEMOVE, MK_LBUTTON, cell);
    Send(colours_, WM_LBUTTONUP, 0, cell);
    ColorFillRecord stored{};
    ASSERT_EQ(ReadColorShader(5, &stored), 1);
    EXPECT_TRUE(SameFill(stored, ColorPanel.work));
    EXPECT_TRUE(SameFill(CurrentCharFormat.format.face.fill.color, face));
    EXPECT_EQ(PendingModes[kPendingColorPick], 0);
}

// A full cell dragged onto the text panel's face button: the panel reads the dragged slot.
TEST_F(CshdWindowTest, AFullCellDroppedOnTheTextPanelsFaceButtonFillsIt) {
    const ColorFillRecord preset = MakeFill(1, {0x0000FF, 0x00FFFF});
    StoreColour(14, preset);
    // With scrollRow 0 this cell is slot 4, which holds nothing, so the press must not start a
    // drag.
    Send(colours_, WM_LBUTTONDOWN, MK_LBUTTON, CellCentre(CshdStrip, kCellFirstId + 4));
    EXPECT_EQ(PendingModes[kPendingColorPreset], 0); // slot 4 is empty: nothing picked
    // Ends the first press away from the cell before the row changes under it.
    SendMessageA(colours_, WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    // The same cell now stands for slot 1 * 10 + 4 = 14, the filled one.
    CshdStrip.scrollRow = 1;
    Send(colours_, WM_LBUTTONDOWN, MK_LBUTTON, CellCentre(CshdStrip, kCellFirstId + 4));
    EXPECT_EQ(PendingModes[kPendingColorPreset], 1);
    EXPECT_EQ(CshdDraggedSlot, 14);
    HWND font = PanelWindows[kPanelFontWnd];
    const ButtonEntry &face = FontPanel.buttons[kFontFaceSwatch - 1];
    const LPARAM at = MAKELPARAM(face.x + face.width / 2, face.y + face.height / 2);
    // The messages go to the text panel itself, as if the pointer had arrived there with the
    // button still down. The release is what takes the fill and ends the pending mode.
    SendMessageA(font, WM_MOUSEMOVE, MK_LBUTTON, at);
    SendMessageA(font, WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(SameFill(CurrentCharFormat.format.face.fill.color, preset));
    EXPECT_EQ(PendingModes[kPendingColorPreset], 0);
}

TEST_F(CshdWindowTest, TheToggleButtonsAnswerOnlyInTheTextTask) {
    EnableCshdWnd(colours_, 0);
    // The same point gives item 2 or 0 depending on the enable state. The toggle is button 2 in
    // the normal view and button 6 in the extended one, hence the two tooltip flag indices.
    EXPECT_EQ(PresetStripHitTest(CshdStrip, 560, 20), 0);
    EXPECT_EQ(CshdStrip.normalTooltipFlags[2], 0);
    EXPECT_EQ(CshdStrip.extendedTooltipFlags[6], 0);
    EnableCshdWnd(colours_, 1);
    EXPECT_EQ(PresetStripHitTest(CshdStrip, 560, 20), 2);
    EXPECT_EQ(CshdStrip.normalTooltipFlags[2], 1);
    EXPECT_NE(CshdStrip.normalTooltip, HWND(0));
    EXPECT_NE(CshdStrip.extendedTooltip, HWND(0));

    // TOGL puts the texture strip in the colour strip's place.
    TaskNumber = 6;
    Show(kPanelFontWnd);
    ClickAt(colours_, ButtonCentre(CshdStrip, 2));
    EXPECT_EQ(CurrentSecondBar, textures_);
    EXPECT_TRUE(IsWindowVisible(textures_));
    EXPECT_FALSE(IsWindowVisible(colours_));
}

// The pin has to be set before the toggle, because the test is about the extended state and the
// pin moving over to the texture strip together.
TEST_F(CshdWindowTest, TogglingWhileExtendedExtendsTheTextureStripWithThePin) {
    EnableCshdWnd(colours_, 1);
    ExtendCshdWnd(colours_);
    ClickAt(colours_, ButtonCentre(CshdStrip, 4)); // PIN
    ASSERT_EQ(CshdStrip.pinned, 1);
    ClickAt(colours_, ButtonCentre(CshdStrip, 6)); // TOGL
    EXPECT_EQ(CshdStrip.extended, 0);
    EXPECT_EQ(TshdStrip.extended, 1);
    EXPECT_EQ(TshdStrip.pinned, 1);
    EXPECT_EQ(CurrentSecondBar, textures_);
    // TearDown does not shrink the texture strip, so the test does it before its window is
    // replaced.
    ShrinkPresetStrip(TshdStrip);
}

TEST_F(CshdWindowTest, RowsFollowTheLastPick) {
    StoreColour(114, MakeFill(0, {0x445566}));
    ExtendCshdWnd(colours_);
    // Cell 35 is place 14, so at row 10 it is slot 10 * 10 + 14 = 114. That slot belongs to row
    // 11, which is where the strip ends up after shrinking.
    CshdStrip.scrollRow = 10;
    ClickAt(colours_, CellCentre(CshdStrip, 35)); // slot 114, unpinned: the strip shrinks
    EXPECT_EQ(CshdStrip.extended, 0);
    EXPECT_EQ(CshdStrip.scrollRow, 11);
    // Cell 24 is place 3, so at row 7 it is slot 73, which is in row 7 itself. Extending and
    // leaving with Escape must come back to that row.
    CshdStrip.scrollRow = 7;
    ClickAt(colours_, CellCentre(CshdStrip, 24)); // slot 73, collapsed
    ExtendCshdWnd(colours_);
    SendMessageA(colours_, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(CshdStrip.extended, 0);
    EXPECT_EQ(CshdStrip.scrollRow, 7);
}

// The right-click list acts on the slot under the cell; clearing a colour slot keeps a pointer
// hold that was set.
TEST_F(CshdWindowTest, TheRightClickListTargetsTheCellsSlotAndItsDeleteKeepsThePointerHold) {
    StoreColour(23, MakeFill(0, {0x0000FF}));
    // Row 2 and place 3 give slot 23, the slot the list has to act on; the cell id is kept
    // separately.
    CshdStrip.scrollRow = 2;
    Send(colours_, WM_RBUTTONDOWN, MK_RBUTTON, CellCentre(CshdStrip, kCellFirstId + 3));
    EXPECT_EQ(GalleryContextSlot, 23);
    EXPECT_EQ(RBEditTarget, kRBEditColors);
    EXPECT_EQ(CshdStrip.rightClickedCell, kCellFirstId + 3);
    ConfineCursorToWindow(main_);
    ClearColorShader(23);
    EXPECT_EQ(ConfinedCursorWindow(), main_);
    ColorFillRecord cleared{};
    ReadColorShader(23, &cleared);
    EXPECT_EQ(cleared.stopCount, 0);
    // The hold is global to the screen, so it is released before the next test uses the pointer.
    ConfineCursorToWindow(0);
    if (HWND popup = PanelWindows[kPanelRBEditWnd])
        ShowWindow(popup, SW_HIDE);
}

// ---- The text-style strip -----------------------------------------------------------------------
TEST_F(CshdWindowTest, AWidthZeroStylePicksForACopyAndACellOntoItselfApplies) {
    CharAttrRecord style{};
    InitCharAttrRecord(&style);
    InitCharFormatDefaults(&style.format);
    std::strcpy(style.format.font.lfFaceName, "Liberation Mono");
    style.format.font.lfWidth = 0;
    style.cellMetrics[4] = 12;
    WriteFontShader(2, &style, nullptr);
    // Text-style cells start at id 11: cell 13 is slot 2, cell 14 slot 3 and cell 15 slot 4.
    const POINT cell2 = CellCentre(FshdStrip, 13);
    Send(styles_, WM_LBUTTONDOWN, MK_LBUTTON, cell2);
    // Even a style of width 0 starts a drag, so it can be copied; the width matters only when a
    // click would apply it.
    EXPECT_EQ(PendingModes[kPendingFontPreset], 1);
    Send(styles_, WM_MOUSEMOVE, MK_LBUTTON, CellCentre(FshdStrip, 14));
    Send(styles_, WM_LBUTTONUP, 0, CellCentre(FshdStrip, 14));
    CharAttrRecord copied{};
    ASSERT_EQ(ReadFontShader(3, &copied), 1);
    EXPECT_EQ(std::string(copied.format.font.lfFaceName), "Liberation Mono");
    EXPECT_EQ(PendingModes[kPendingFontPreset], 0);
    // Width 0: a click applies nothing.
    Show(kPanelFontWnd);
    ClickAt(styles_, cell2);
    EXPECT_EQ(std::string(CurrentCharFormat.format.font.lfFaceName), "Liberation Sans");
    // A style with a width: a press and release on its cell applies it.
    style.format.font.lfWidth = 9;
    WriteFontShader(2, &style, nullptr);
    ClickAt(styles_, cell2);
    EXPECT_EQ(std::string(CurrentCharFormat.format.font.lfFaceName), "Liberation Mono");
    EXPECT_EQ(FshdStrip.lastPick, 13);
}

TEST_F(CshdWindowTest, TheTextPanelStoreDragEndingOnTheLastPressedCellStoresOnly) {
    const POINT cell = CellCentre(FshdStrip, 15);
    Send(styles_, WM_LBUTTONDOWN, MK_LBUTTON, cell);
    // Drops the pending mode of the press but not the strip's memory of the pressed cell, which is
    // the state this test needs.
    ClearPendingModes();
    PendingModes[kPendingFontPick] = 1;
    // The store takes the current format, so the name set here has to come back from slot 4.
    std::strcpy(CurrentCharFormat.format.font.lfFaceName, "Liberation Serif");
    Send(styles_, WM_LBUTTONUP, 0, cell);
    CharAttrRecord stored{};
    ASSERT_EQ(ReadFontShader(4, &stored), 1);
    EXPECT_EQ(std::string(stored.format.font.lfFaceName), "Liberation Serif");
    EXPECT_EQ(PendingModes[kPendingFontPick], 0);
    FreeCharAttrSounds(&stored);
}

} // namespace
