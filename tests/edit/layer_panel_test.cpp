// The group panel "LayerWnd": its command buttons' looks, a command runs only when released
// over the button pressed, the tab swaps the slot on the press, and what each command opens
// (the picker with its move mode and preselection, the refusal of MoveTo without a selection,
// the navigator for command 12).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "edit/edit_panels.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "tests/core/program_run_fixture.h"
#include "tests/platform/headless_fixture.h"
#include "tools/sample_objects.h"

namespace {

// The order is the command order: the stem of command id is kStems[id - 1], so "SELT" belongs to
// command 1 and "INIT" to command 12. A change in the order changes which picture a test expects
// on a button.
const char *const kStems[12] = {"SELT", "DSEL", "HIDE", "SHOW", "FREE", "MELT",
                                "UPOO", "DOWN", "FRNT", "BACK", "MOVE", "INIT"};
// The last letter of a picture's file name. The tests below expect N at rest, F under the pointer
// and S while the button is held down.
constexpr char kLooks[3] = {'N', 'F', 'S'};

// Packs stem and look into one colour that Decode can take apart again. Both are stored plus one,
// so a black pixel never passes for a picture: stem 3 ("SHOW") with look 1 ("F") gives 0x040240.
uint32_t PictureColour(int stem, int look) {
    return (uint32_t(stem + 1) << 16) | (uint32_t(look + 1) << 8) | 0x40;
}

// Reverses PictureColour: red 4, green 2, blue 0x40 comes back as "SHOWF". Any colour outside the
// scheme gives "?", so an unpainted button shows up as a failed string comparison instead of an
// index outside the tables.
std::string Decode(COLORREF c) {
    const int stem = GetRValue(c) - 1, look = GetGValue(c) - 1;
    if (GetBValue(c) != 0x40 || stem < 0 || stem >= 12 || look < 0 || look > 2)
        return "?";
    return std::string(kStems[stem]) + kLooks[look];
}

// Packs client coordinates the way mouse messages carry them, x in the low word and y in the high
// word.
LPARAM At(int x, int y) {
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

// The centre of command button id (1..12).
POINT Centre(int id) {
    // Ids run down each column before moving right: odd ids are in the upper row, even ids in the
    // lower. For id 4 the column is 1, so x = 7 + 41 + 17 = 65 and y = 40 + 14 = 54.
    const int column = (id - 1) / 2;
    return POINT{7 + 41 * column + 17, (id % 2 ? 8 : 40) + 14};
}

// Builds a main window with the group panels on it and a temporary folder of pictures, and puts
// back the globals it replaces, since they outlive a single test.
class LayerPanel : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/tavirex_layerwnd_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/GRUP");
        // Writes 36 pictures, each in one flat colour, so a single sampled pixel is enough to tell
        // which button picture is on screen.
        for (int s = 0; s < 12; s++)
            for (int l = 0; l < 3; l++)
                WriteTestBmp(folder_ + "/GRUP/" + kStems[s] + kLooks[l] + ".BMP", 4, 4, PictureColour(s, l));
        // Set before the panels are registered and created, so that pictures loaded from here on
        // come from the temporary folder.
        SetMenuResourceFolder((folder_ + "/").c_str());

        savedMain_ = MainWindow;
        savedCanvas_ = EditCanvasWindow;
        for (int i = 0; i < kPanelCount; i++)
            savedPanels_[i] = PanelWindows[i];
        savedCommand_ = GroupCommandNumber;
        savedChoice_ = TopRightPanelChoice;
        savedHead_ = CurrentPage.objectHead;
        // The page starts empty. The earlier chain stays reachable through savedHead_ and is not
        // freed here.
        CurrentPage.objectHead = 0;
        SelectionCount = 0;

        main_ = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, PlatInstance(),
                                nullptr);
        // One window serves as both main window and canvas; the message box test relies on it as
        // the expected owner.
        MainWindow = main_;
        EditCanvasWindow = main_;
        // A plain child window takes the option panel's slot. It is created without WS_VISIBLE, so
        // the tab test can tell that something showed it.
        grid_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_CLIPSIBLINGS, 730, 0, 286, 72, main_, 0,
                                PlatInstance(), nullptr);
        PanelWindows[kPanelGridWnd] = grid_;
        RegisterGrupSubWnd(PlatInstance());
        PanelWindows[kPanelGrupSubWnd] = CreateGrupSubWnd(PlatInstance(), main_);
        RegisterGrupNavWnd(PlatInstance());
        PanelWindows[kPanelGrupNavWnd] = CreateGrupNavWnd(PlatInstance(), main_);
        RegisterLayerWnd(PlatInstance());
        panel_ = CreateLayerWnd(PlatInstance(), main_);
        ASSERT_NE(panel_, static_cast<HWND>(0));
        PanelWindows[kPanelLayerWnd] = panel_;
        ShowLayerWnd();
        // Button reads pixels back from the window, so the panel has to be painted before a test
        // body starts.
        UpdateWindow(panel_);
        TestPumpUntilIdle();
    }
    void TearDown() override {
        // The picker is closed and the cursor released while their windows still exist; destroying
        // main_ comes after that.
        CloseGroupPicker();
        SetGroupPickerMoveMode(0);
        ConfineCursorToWindow(0);
        DestroyWindow(main_);
        // The test's own objects are freed before the saved head goes back. In the other order
        // this would free the chain that was there before the test.
        FreeObjectChain(CurrentPage.objectHead);
        CurrentPage.objectHead = savedHead_;
        SelectionCount = 0;
        MainWindow = savedMain_;
        EditCanvasWindow = savedCanvas_;
        for (int i = 0; i < kPanelCount; i++)
            PanelWindows[i] = savedPanels_[i];
        GroupCommandNumber = savedCommand_;
        TopRightPanelChoice = savedChoice_;
        SetMenuResourceFolder("");
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, so the rest of the
        // teardown still runs.
        std::filesystem::remove_all(folder_, ec);
        HeadlessTest::TearDown();
    }
    // Names the picture now shown on a button, by the colour of the pixel at its centre, for
    // example "HIDEN" for command 3 at rest.
    std::string Button(int id) {
        const POINT p = Centre(id);
        HDC dc = GetDC(panel_);
        const COLORREF c = GetPixel(dc, p.x, p.y);
        ReleaseDC(panel_, dc);
        return Decode(c);
    }
    // Sends only the press and leaves the button held, so a test can look at the pressed state or
    // move elsewhere before calling Release.
    void Press(int id) {
        const POINT p = Centre(id);
        SendMessageA(panel_, WM_LBUTTONDOWN, MK_LBUTTON, At(p.x, p.y));
    }
    void Release(int id) {
        const POINT p = Centre(id);
        SendMessageA(panel_, WM_LBUTTONUP, 0, At(p.x, p.y));
        // Lets messages posted by the release be handled before the test checks their results.
        TestPumpUntilIdle();
    }
    // Two shapes of the given masks, both selected.
    void SelectTwo(uint16_t maskA, uint16_t maskB) {
        HGLOBAL a = NewSampleObject(ObjectShapeA, 10, 10, 20, 20);
        HGLOBAL b = NewSampleObject(ObjectShapeA, 50, 50, 20, 20);
        {
            // The flags are written straight into the records, bypassing the selection calls,
            // which is why UpdateSelectionBounds has to follow once the chain is on the page.
            LockedBlock<ObjectRecord> oa(a), ob(b);
            oa->groupMask = maskA;
            ob->groupMask = maskB;
            oa->flags |= ObjectSelected;
            ob->flags |= ObjectSelected;
            oa->next = b;
        }
        CurrentPage.objectHead = a;
        UpdateSelectionBounds();
    }
    HWND Picker() { return PanelWindows[kPanelGrupSubWnd]; }

    std::string folder_;
    HWND savedMain_ = 0, savedCanvas_ = 0;
    HWND savedPanels_[kPanelCount] = {};
    int savedCommand_ = 0, savedChoice_ = 0;
    HGLOBAL savedHead_ = 0;
    HWND main_ = 0, grid_ = 0, panel_ = 0;
};

TEST_F(LayerPanel, ButtonsShowTheirPicturesAndFollowThePointer) {
    for (int id = 1; id <= 12; id++)
        EXPECT_EQ(Button(id), std::string(kStems[id - 1]) + "N") << id;
    const POINT p = Centre(4);
    SendMessageA(panel_, WM_MOUSEMOVE, 0, At(p.x, p.y));
    EXPECT_EQ(Button(4), "SHOWF");
    Press(4);
    EXPECT_EQ(Button(4), "SHOWS");
    // Pressing a command button must not swap the slot; that belongs to the tab.
    EXPECT_EQ(TopRightPanelChoice, 0);
}

TEST_F(LayerPanel, AReleaseOverThePressedButtonRunsItsCommand) {
    Press(3);
    Release(3);
    EXPECT_EQ(GroupCommandNumber, 3);
    // The pointer is still over the button after the release, so it goes back to the F look and
    // not to N.
    EXPECT_EQ(Button(3), "HIDEF");
    EXPECT_TRUE(GroupPickerOpen());
    EXPECT_EQ(GroupPickerMoveMode(), 0);
    EXPECT_EQ(ConfinedCursorWindow(), Picker());
    POINT pointer{};
    GetCursorPos(&pointer);
    RECT picker{};
    GetWindowRect(Picker(), &picker);
    // The expected point is (742, 121) pulled into the picker's rectangle. Right and bottom lie
    // just outside a window rectangle, hence the minus one.
    EXPECT_EQ(pointer.x, std::clamp(742, int(picker.left), int(picker.right) - 1));
    EXPECT_EQ(pointer.y, std::clamp(121, int(picker.top), int(picker.bottom) - 1));
}

TEST_F(LayerPanel, AReleaseOverAnotherButtonRunsNothing) {
    GroupCommandNumber = 0;
    Press(3);
    SendMessageA(panel_, WM_MOUSEMOVE, MK_LBUTTON, At(Centre(5).x, Centre(5).y));
    // The release lands on button 5 while the press was on 3. Neither command may run, and the
    // looks must follow the pointer: 3 falls back to N and 5 takes F.
    Release(5);
    EXPECT_EQ(GroupCommandNumber, 0);
    EXPECT_FALSE(GroupPickerOpen());
    EXPECT_EQ(Button(3), "HIDEN");
    EXPECT_EQ(Button(5), "FREEF");
}

TEST_F(LayerPanel, TheTabShowsTheOptionPanelOnThePressAndItsReleaseRunsNothing) {
    GroupCommandNumber = 0;
    SendMessageA(panel_, WM_LBUTTONDOWN, MK_LBUTTON, At(256 + 14, 34 + 17));
    // Checked before the release is sent, which proves that the press alone makes the swap.
    EXPECT_EQ(TopRightPanelChoice, 1);
    EXPECT_TRUE(IsWindowVisible(grid_));
    SendMessageA(panel_, WM_LBUTTONUP, 0, At(256 + 14, 34 + 17));
    TestPumpUntilIdle();
    EXPECT_EQ(GroupCommandNumber, 0);
    EXPECT_FALSE(GroupPickerOpen());
}

TEST_F(LayerPanel, MoveToWithoutASelectionIsRefusedAndOpensNothing) {
    const int before = TestMessageBoxCount();
    // The answer has to be queued before the call that raises the box.
    TestQueueMessageBoxAnswer(IDOK);
    // Sets the command number and opens its panel directly, without going through a button press.
    GroupCommandNumber = 11;
    OpenGroupCommandPanel();
    EXPECT_EQ(TestMessageBoxCount(), before + 1);
    EXPECT_EQ(TestLastMessageBox().owner, main_);
    EXPECT_FALSE(GroupPickerOpen());
}

TEST_F(LayerPanel, MoveToOpensThePickerInMoveMode) {
    struct Case {
        uint16_t a, b;
    };
    // Both objects in the group of bit 3, both in that of bit 0, and two objects in different
    // groups (masks 4 and 32). The picker must open in move mode in all three.
    for (const Case c : {Case{1u << 3, 1u << 3}, Case{1, 1}, Case{1u << 2, 1u << 5}}) {
        SelectTwo(c.a, c.b);
        GroupCommandNumber = 11;
        OpenGroupCommandPanel();
        EXPECT_TRUE(GroupPickerOpen());
        EXPECT_EQ(GroupPickerMoveMode(), 1);
        EXPECT_EQ(ConfinedCursorWindow(), Picker());
        CloseGroupPicker();
        // SelectTwo overwrites the page's head without freeing it, so each round has to release
        // its two objects and clear the head itself.
        FreeObjectChain(CurrentPage.objectHead);
        CurrentPage.objectHead = 0;
        UpdateSelectionBounds();
    }
}

TEST_F(LayerPanel, NavigationShowsTheNavigatorAndLeavesThePickerClosed) {
    GroupCommandNumber = 12;
    OpenGroupCommandPanel();
    EXPECT_TRUE(IsWindowVisible(PanelWindows[kPanelGrupNavWnd]));
    EXPECT_FALSE(GroupPickerOpen());
}

TEST_F(LayerPanel, AnotherCommandClearsTheMoveMode) {
    SelectTwo(1u << 3, 1u << 3);
    GroupCommandNumber = 11;
    OpenGroupCommandPanel();
    CloseGroupPicker();
    // The preceding command 11 asked for move mode; command 1 has to take it back to 0 while still
    // opening the picker.
    GroupCommandNumber = 1;
    OpenGroupCommandPanel();
    EXPECT_EQ(GroupPickerMoveMode(), 0);
    EXPECT_TRUE(GroupPickerOpen());
    // Navigation leaves the mode as it was.
    CloseGroupPicker();
    // The mode is set by hand here, so the final check shows that command 12 did not touch it.
    // TearDown sets it back to 0.
    SetGroupPickerMoveMode(1);
    GroupCommandNumber = 12;
    OpenGroupCommandPanel();
    EXPECT_EQ(GroupPickerMoveMode(), 1);
}

} // namespace
