// The option panel "GridWnd" and its picture lists: each button shows its setting's value,
// each list offers the setting's values under its button with the pointer held inside, a
// choice goes through the View menu handler (menu check, setting, button picture), the same
// value or a release elsewhere changes nothing, Esc and the right button close the list, and
// the tab swaps the slot on the press.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/page_store.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "edit/edit_panels.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "tests/core/program_run_fixture.h"
#include "tests/platform/headless_fixture.h"

namespace {

// The position in this list is the stem's code in the test pictures, and the strings are also the
// picture file names.
const char *const kStems[] = {"NONE", "LIN1", "LIN2",  "LIN3", "LIN4", "LIN5", "ALLO",    "TEXT",
                              "SHAP", "IMAG", "VIDEO", "SAF1", "SAF2", "SAF3", "DISABLE", "ENABLE"};
constexpr int kStemCount = 16;
constexpr char kLooks[3] = {'N', 'F', 'S'};

// Each picture is one colour telling its stem and look.
uint32_t PictureColour(int stem, int look) {
    // Adding 1 keeps the red and green parts off zero, and the fixed blue part marks a test
    // picture, so black or an ordinary window colour doesn't decode. LIN1 selected, with stem 1
    // and look 2, gives 0x020340.
    return (uint32_t(stem + 1) << 16) | (uint32_t(look + 1) << 8) | 0x40;
}

// "STEM" + look letter of a colour read back, or "?" for anything else.
std::string Decode(COLORREF c) {
    // Undoes PictureColour: red 2 and green 3 with blue 0x40 give stem 1 and look 2, so "LIN1S".
    const int stem = GetRValue(c) - 1, look = GetGValue(c) - 1;
    if (GetBValue(c) != 0x40 || stem < 0 || stem >= kStemCount || look < 0 || look > 2)
        return "?";
    return std::string(kStems[stem]) + kLooks[look];
}

// Reads what is already on the window and causes no painting, so a caller must let pending paints
// run first where it depends on them.
std::string PictureAt(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return Decode(c);
}

bool Checked(HMENU menu, UINT id) {
    return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

LPARAM At(int x, int y) {
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

// Puts a real option panel into a small main window with a menu, and feeds it generated pictures,
// so that one pixel tells which setting value and look a button or list item shows.
class GridPanel : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // mkdtemp writes the unique name over the X characters, so this must be a writable array.
        // Each run gets a folder of its own.
        char pattern[] = "/tmp/tavirex_gridwnd_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/GRID");
        // Writes 48 files, 16 stems in three looks. Each is one flat colour, so stretching a 4 x 4
        // picture over a button doesn't change the pixel that is read.
        for (int s = 0; s < kStemCount; s++)
            for (int l = 0; l < 3; l++)
                WriteTestBmp(folder_ + "/GRID/" + kStems[s] + kLooks[l] + ".BMP", 4, 4, PictureColour(s, l));
        SetMenuResourceFolder((folder_ + "/").c_str());

        // TearDown restores these by index, so the order here and there must stay the same.
        saved_ = {AlignmentLineMode,   SelectObjectTypeMode, ViewGridMode,
                  EditAnimationSwitch, TopRightPanelChoice,  PageModified};
        savedMain_ = MainWindow;
        savedCanvas_ = EditCanvasWindow;
        savedGrid_ = PanelWindows[kPanelGridWnd];
        savedLayer_ = PanelWindows[kPanelLayerWnd];
        // Each setting starts at a value its list offers, so the opening pictures are known: LIN1,
        // SHAP, SAF3 and ENABLE.
        AlignmentLineMode = 1;
        SelectObjectTypeMode = 2;
        ViewGridMode = 3;
        EditAnimationSwitch = 1;
        PageModified = 0;

        main_ = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, PlatInstance(),
                                nullptr);
        menu_ = CreateMenu();
        // Items 94 and 95 carry the check for the layer and the option panel; those from 300 on
        // belong to the View settings. All start unchecked, so a check found later was set by the
        // code under test.
        for (UINT id : {94u, 95u})
            AppendMenuA(menu_, MF_STRING, id, "item");
        for (UINT id = 300; id <= 316; id++)
            AppendMenuA(menu_, MF_STRING, id, "item");
        SetMenu(main_, menu_);
        MainWindow = main_;
        EditCanvasWindow = 0;
        // A plain hidden window in place of the layer panel, enough to see whether the tab shows
        // it.
        layer_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_CLIPSIBLINGS, 730, 0, 286, 72, main_, 0,
                                 PlatInstance(), nullptr);
        PanelWindows[kPanelLayerWnd] = layer_;
        RegisterGridWnd(PlatInstance());
        panel_ = CreateGridWnd(PlatInstance(), main_);
        ASSERT_NE(panel_, static_cast<HWND>(0));
        // The handle is stored before the panel is shown, as code that redraws a button from
        // outside the panel finds the window through this table.
        PanelWindows[kPanelGridWnd] = panel_;
        ShowGridWnd();
        UpdateWindow(panel_);
        TestPumpUntilIdle();
    }
    // A list a test left open is destroyed first, and then the pointer must be free. The check
    // comes before ClipCursor, which would hide a hold that was left behind.
    void TearDown() override {
        if (GridDropListWindow())
            DestroyWindow(GridDropListWindow());
        EXPECT_EQ(ConfinedCursorWindow(), static_cast<HWND>(0)) << "the pointer is held after the list went";
        // Takes the panel and the layer window along, as both are its children.
        DestroyWindow(main_);
        ClipCursor(nullptr);
        AlignmentLineMode = saved_[0];
        SelectObjectTypeMode = saved_[1];
        ViewGridMode = saved_[2];
        EditAnimationSwitch = saved_[3];
        TopRightPanelChoice = saved_[4];
        PageModified = saved_[5];
        MainWindow = savedMain_;
        EditCanvasWindow = savedCanvas_;
        PanelWindows[kPanelGridWnd] = savedGrid_;
        PanelWindows[kPanelLayerWnd] = savedLayer_;
        SetMenuResourceFolder("");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        HeadlessTest::TearDown();
    }
    // The picture setting button b (1..4) shows.
    std::string Button(int b) { return PictureAt(panel_, 4 + 63 * (b - 1) + 30, 24 + 20); }
    // The picture item i of the open list shows.
    std::string Item(int i) { return PictureAt(GridDropListWindow(), 30, 40 * i + 20); }
    // Presses on one item and releases on another or the same one; only equal indexes make a
    // choice. Items are 40 high, so 40 * i + 20 is the middle of item i. The pump lets a closing
    // list finish before the test looks.
    void ClickItem(int down, int up) {
        HWND list = GridDropListWindow();
        SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, At(30, 40 * down + 20));
        SendMessageA(list, WM_LBUTTONUP, 0, At(30, 40 * up + 20));
        TestPumpUntilIdle();
    }
    // Opens the list directly, without a click on the panel, and paints it so that its items can
    // be read.
    void Open(int b) {
        OpenGridDropList(panel_, b);
        ASSERT_NE(GridDropListWindow(), static_cast<HWND>(0));
        UpdateWindow(GridDropListWindow());
        TestPumpUntilIdle();
    }

    std::string folder_;
    std::vector<int> saved_;
    HWND savedMain_ = 0, savedCanvas_ = 0, savedGrid_ = 0, savedLayer_ = 0;
    HWND main_ = 0, layer_ = 0, panel_ = 0;
    HMENU menu_ = 0;
};

// Values count from the first stem of their group: object type 2 after ALLO and TEXT is SHAP.
// Showing the panel must also have chosen it for the slot and moved the menu check to 95.
TEST_F(GridPanel, EachButtonShowsItsSettingsValue) {
    EXPECT_EQ(Button(1), "LIN1N");
    EXPECT_EQ(Button(2), "SHAPN");
    EXPECT_EQ(Button(3), "SAF3N");
    EXPECT_EQ(Button(4), "ENABLEN");
    EXPECT_EQ(TopRightPanelChoice, 1);
    EXPECT_TRUE(Checked(menu_, 95));
    EXPECT_FALSE(Checked(menu_, 94));
}

struct ListCase {
    int button;
    std::vector<std::string> items; // as painted on opening
};

class GridPanelLists : public GridPanel, public ::testing::WithParamInterface<ListCase> {};

// Buttons start every 63 pixels from x 4 and end at y 64, which is where the list's top must be.
// For button 3 that is (130, 64), and its four items make a list 160 high.
TEST_P(GridPanelLists, OpenUnderTheirButtonWithTheCurrentValueSelectedAndHoldThePointer) {
    const ListCase &c = GetParam();
    Open(c.button);
    HWND list = GridDropListWindow();
    RECT r{};
    GetWindowRect(list, &r);
    POINT under{4 + 63 * (c.button - 1), 64};
    ClientToScreen(panel_, &under);
    EXPECT_EQ(r.left, under.x);
    EXPECT_EQ(r.top, under.y);
    EXPECT_EQ(r.right - r.left, 60);
    EXPECT_EQ(r.bottom - r.top, 40 * int(c.items.size()));
    for (size_t i = 0; i < c.items.size(); i++)
        EXPECT_EQ(Item(int(i)), c.items[i]) << "item " << i;
    // Checked in two ways: the window recorded as holding the pointer, and the actual clip
    // rectangle, which must match the list's screen position.
    EXPECT_EQ(ConfinedCursorWindow(), list);
    RECT held{};
    GetClipCursor(&held);
    EXPECT_EQ(held.left, r.left);
    EXPECT_EQ(held.bottom, r.bottom);
    // Esc closes it without a change.
    SendMessageA(list, WM_KEYDOWN, VK_ESCAPE, 0);
    TestPumpUntilIdle();
    EXPECT_EQ(GridDropListWindow(), static_cast<HWND>(0));
    EXPECT_EQ(PageModified, 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, GridPanelLists,
                         ::testing::Values(ListCase{1,
                                                    {"NONEN", "LIN1S", "LIN2N", "LIN3N", "LIN4N", "LIN5N"}},
                                           ListCase{2, {"ALLON", "TEXTN", "SHAPS", "IMAGN", "VIDEON"}},
                                           ListCase{3, {"NONEN", "SAF1N", "SAF2N", "SAF3S"}},
                                           ListCase{4, {"DISABLEN", "ENABLES"}}));

struct ChoiceCase {
    int button;
    int value;
    UINT menuItem;       // 0: no menu item
    const char *picture; // the button's picture afterwards (the stem only for the switch)
};

class GridPanelChoices : public GridPanel, public ::testing::WithParamInterface<ChoiceCase> {};

// Chooses a value other than the current one and follows it to the setting, the modified mark, the
// menu check and the button's picture.
TEST_P(GridPanelChoices, AnotherValueGoesThroughTheMenuHandler) {
    const ChoiceCase &c = GetParam();
    Open(c.button);
    ClickItem(c.value, c.value);
    EXPECT_EQ(GridDropListWindow(), static_cast<HWND>(0));
    // Filled after the click, in button order, so that index button - 1 is the setting the list
    // should have changed.
    const int values[] = {AlignmentLineMode, SelectObjectTypeMode, ViewGridMode, EditAnimationSwitch};
    EXPECT_EQ(values[c.button - 1], c.value);
    EXPECT_EQ(PageModified, 1);
    if (c.menuItem) {
        EXPECT_TRUE(Checked(menu_, c.menuItem));
    }
    // The animation switch's button keeps its look (the old value's) until it is next drawn.
    const std::string shown = Button(c.button);
    // Compares without the look letter: "ENABLEN" is cut to "ENABLE", and "LIN4N" to "LIN4" on
    // both sides. The full picture with its look is checked below for the other three buttons.
    EXPECT_EQ(shown.substr(0, shown.size() - 1), std::string(c.picture).substr(0, shown.size() - 1));
    if (c.button != 4) {
        EXPECT_EQ(shown, c.picture);
    }
}

// The menu ids follow from the values: alignment 4 is 304 + 4 = 308 and grid mode 2 is 300 + 2 =
// 302.
INSTANTIATE_TEST_SUITE_P(Buttons, GridPanelChoices,
                         ::testing::Values(ChoiceCase{1, 4, 304 + 4, "LIN4N"}, ChoiceCase{2, 0, 311, "ALLON"},
                                           ChoiceCase{3, 2, 302, "SAF2N"}, ChoiceCase{4, 0, 0, "ENABLE"}));

// The menu began with nothing checked, so a check on one of the grid mode items would betray that
// the handler ran although the value stayed 3.
TEST_F(GridPanel, TheSameValueClosesTheListWithoutAMarkOrAMenuHandler) {
    Open(3);
    ClickItem(3, 3);
    EXPECT_EQ(GridDropListWindow(), static_cast<HWND>(0));
    EXPECT_EQ(ViewGridMode, 3);
    EXPECT_EQ(PageModified, 0);
    for (UINT id = 300; id <= 303; id++)
        EXPECT_FALSE(Checked(menu_, id)) << id;
}

// Item 4 was not pressed, so the release only gives it the focus look. The list must go on holding
// the pointer, as it is still open.
TEST_F(GridPanel, ReleaseOnAnotherItemKeepsTheListOpenAndChangesNothing) {
    Open(1);
    ClickItem(3, 4);
    ASSERT_NE(GridDropListWindow(), static_cast<HWND>(0));
    EXPECT_EQ(AlignmentLineMode, 1);
    EXPECT_EQ(PageModified, 0);
    EXPECT_EQ(Item(4), "LIN4F");
    EXPECT_EQ(ConfinedCursorWindow(), GridDropListWindow());
}

// While the pressed item is under the pointer it alone looks selected. Moving to item 3 selects
// neither that item nor the pressed one: the look falls back to item 2, the current value, until
// the pointer returns to item 0.
TEST_F(GridPanel, PressedItemFollowsThePointerWhileHeld) {
    Open(2);
    HWND list = GridDropListWindow();
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, At(30, 40 * 0 + 20));
    EXPECT_EQ(Item(0), "ALLOS");
    EXPECT_EQ(Item(2), "SHAPN");
    SendMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, At(30, 40 * 3 + 20));
    EXPECT_EQ(Item(0), "ALLON");
    EXPECT_EQ(Item(2), "SHAPS");
    SendMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, At(30, 40 * 0 + 20));
    EXPECT_EQ(Item(0), "ALLOS");
    EXPECT_EQ(Item(2), "SHAPN");
}

TEST_F(GridPanel, TheRightButtonClosesTheListWithoutAChange) {
    Open(1);
    SendMessageA(GridDropListWindow(), WM_RBUTTONDOWN, MK_RBUTTON, At(30, 100));
    TestPumpUntilIdle();
    EXPECT_EQ(GridDropListWindow(), static_cast<HWND>(0));
    EXPECT_EQ(AlignmentLineMode, 1);
    RECT held{};
    GetClipCursor(&held);
    // The clip is back to the whole screen width of 1024 instead of the list's 60.
    EXPECT_EQ(held.right - held.left, 1024);
}

// Nothing is sent to the list itself; it has to notice that its panel is gone, or the pointer
// would stay confined to a window nobody can use.
TEST_F(GridPanel, AListWhosePanelIsHiddenGoesAndFreesThePointer) {
    Open(3);
    ShowWindow(panel_, SW_HIDE);
    TestPumpUntilIdle();
    EXPECT_EQ(GridDropListWindow(), static_cast<HWND>(0));
    EXPECT_EQ(ConfinedCursorWindow(), static_cast<HWND>(0));
}

// Goes through the panel's mouse handling. Button 3 starts at x 130, so both points, 140 and 142,
// lie on it, and the small move between press and release still counts as a click. A height of 160
// is four items, which tells this list from the others, with 6, 5 and 2.
TEST_F(GridPanel, AClickOnASettingButtonOpensItsList) {
    SendMessageA(panel_, WM_LBUTTONDOWN, MK_LBUTTON, At(4 + 63 * 2 + 10, 30));
    EXPECT_EQ(Button(3), "SAF3S");
    SendMessageA(panel_, WM_LBUTTONUP, 0, At(4 + 63 * 2 + 12, 31));
    TestPumpUntilIdle();
    ASSERT_NE(GridDropListWindow(), static_cast<HWND>(0));
    RECT r{};
    GetWindowRect(GridDropListWindow(), &r);
    EXPECT_EQ(r.bottom - r.top, 160);
}

// The panel has already been swapped out when the release arrives, so that release must not open a
// list or swap back. ShowGridWnd then takes the slot again.
TEST_F(GridPanel, TheTabSwapsTheSlotOnThePress) {
    SendMessageA(panel_, WM_LBUTTONDOWN, MK_LBUTTON, At(256 + 14, 2 + 17));
    EXPECT_EQ(TopRightPanelChoice, 0);
    EXPECT_TRUE(IsWindowVisible(layer_));
    EXPECT_TRUE(Checked(menu_, 94));
    EXPECT_FALSE(Checked(menu_, 95));
    SendMessageA(panel_, WM_LBUTTONUP, 0, At(256 + 14, 2 + 17));
    TestPumpUntilIdle();
    EXPECT_EQ(GridDropListWindow(), static_cast<HWND>(0));
    ShowGridWnd();
    EXPECT_EQ(TopRightPanelChoice, 1);
    EXPECT_TRUE(Checked(menu_, 95));
}

// The buttons are read straight after each call with no messages pumped between, so the menu
// handler has to draw the new picture itself.
TEST_F(GridPanel, AViewMenuChoiceRedrawsTheButtonWithoutThePanel) {
    SetViewGridMenu(MainWindow, 1);
    EXPECT_EQ(Button(3), "SAF1N");
    SetAlignmentLineMenu(MainWindow, 5);
    EXPECT_EQ(Button(1), "LIN5N");
    SetSelectObjectTypeMenu(MainWindow, 4);
    EXPECT_EQ(Button(2), "VIDEON");
}

// The stray 7 is corrected to 1 in the setting itself when the list opens, and item 1 shows as the
// selected one.
TEST_F(GridPanel, TheAnimationSwitchTakesOnlyZeroOrOne) {
    EditAnimationSwitch = 7;
    Open(4);
    EXPECT_EQ(EditAnimationSwitch, 1);
    EXPECT_EQ(Item(1), "ENABLES");
}

// The draw call counts buttons from 0, the list call from 1, so 7, 5 and 0 are each out of range
// where they are used. The last draw, with a valid look and index, proves that the picture could
// have changed.
TEST_F(GridPanel, OtherButtonsOrLooksDrawNothing) {
    const std::string before = Button(1);
    DrawGridWndButton(panel_, 204, 0);
    DrawGridWndButton(panel_, kEditPanelLookFocus, 7);
    OpenGridDropList(panel_, 5);
    OpenGridDropList(panel_, 0);
    EXPECT_EQ(Button(1), before);
    EXPECT_EQ(GridDropListWindow(), static_cast<HWND>(0));
    DrawGridWndButton(panel_, kEditPanelLookFocus, 0);
    EXPECT_EQ(Button(1), "LIN1F");
}

} // namespace
