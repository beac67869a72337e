// The shape type gallery: rows of three over the current shape set, the pick of the extended
// view that moves the row and collapses, scrolling in both views, the ways back to the
// collapsed view, the pointer held inside the extended view and freed on every way out, and
// a set that cannot be read.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "panels/panels.h"
#include "panels/shape_panel.h"
#include "platform/controls/control.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/preset_strip.h"
#include "presets/presets.h"
#include "tests/presets/shape_set_fixture.h"

namespace {

// Each test gets a fresh shape set file, a visible host window and a gallery created on it. The
// gallery keeps its state in the global ShapeTypeGallery, and ShapeTypeRow and
// ShapeTypeCurrentTypeId are globals too. A test must therefore set the row, the view and the type
// id it relies on and not assume start values.
class ShapeTypeGalleryTest : public ShapeSetFolderTest {
  protected:
    void SetUp() override {
        ShapeSetFolderTest::SetUp();
        ClearPendingModes();
        ObjectDragActive = 0;
        CanvasButtonDown = 0;
        // Shapes in slots 0 and 75 (row 25) and in 76 and 77; every other slot is empty.
        WriteRow(1, 0);
        // The first argument counts shapes from 1 while slots count from 0, so 76 fills slot 75,
        // the first slot of row 75 / 3 = 25.
        WriteRow(76, 1);
        WriteRow(77, 2);
        WriteRow(78, 3);
        SetDefaultShapeSetPath();
        // The rows have to be written before this call, because the set file is built from them;
        // later checks read the type ids back from that file.
        BuildShapeSetFile(0);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "ShapeTypeGalleryTestHost";
        RegisterClassA(&wc);
        host_ = CreateWindowExA(0, "ShapeTypeGalleryTestHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0,
                                0, PlatInstance(), nullptr);
        ASSERT_TRUE(host_);
        SetActiveWindow(host_);
        // Another suite may have registered the class name with a plain procedure.
        UnregisterClassA("ShapeTypeWnd", PlatInstance());
        RegisterShapeTypeWnd(PlatInstance());
        gallery_ = CreateShapeTypeWnd(PlatInstance(), host_);
        ASSERT_TRUE(gallery_);
        // The gallery is entered under its panel number, as the panel code finds windows through
        // this table. TearDown sets the entry back to 0 so that no later test sees a dead handle.
        PanelWindows[kPanelShapeTypeWnd] = gallery_;
        ShowWindow(gallery_, SW_SHOW);
        TestPumpUntilIdle();
    }
    void TearDown() override {
        // The "destroyed" case may already have removed the gallery, so the handle is checked
        // first. The second window goes before the host because in one case it is the host's child
        // and would be destroyed with it.
        if (IsWindow(gallery_))
            DestroyWindow(gallery_);
        PanelWindows[kPanelShapeTypeWnd] = 0;
        if (other_ && IsWindow(other_))
            DestroyWindow(other_);
        DestroyWindow(host_);
        // A test that stops early in the extended view could leave the pointer confined; this
        // frees it for the next test.
        ConfineCursorToWindow(0);
        TestResetDialogHooks();
        ShapeSetFolderTest::TearDown();
    }

    static PresetStripState &G() { return ShapeTypeGallery; }
    // Ids below firstCellId are buttons counted from 1, the rest are cells counted from
    // firstCellId. With cells starting at 11, id 1 is button 0 and id 26 is cell 15. The result is
    // in screen coordinates, which is why the client point is converted.
    static POINT Centre(int id) {
        PresetStripState &s = G();
        const ButtonEntry *row = id < s.member->firstCellId
                                     ? &PresetStripButtons(s)[id - 1]
                                     : &PresetStripCells(s)[id - s.member->firstCellId];
        POINT p{row->x + row->width / 2, row->y + row->height / 2};
        ClientToScreen(s.window, &p);
        return p;
    }
    static void Click(int id, int button = 0) {
        const POINT p = Centre(id);
        TestClick(p.x, p.y, button);
        TestPumpUntilIdle();
    }
    // The message goes straight to the gallery with the bar of the current view in lParam and the
    // thumb position in the high word of wParam. SendMessageA returns after the message is
    // handled, so the row can be checked without pumping.
    static void Scroll(int code, int thumb = 0) {
        HWND bar = G().extended ? G().extendedBar : G().normalBar;
        SendMessageA(G().window, WM_VSCROLL, MAKEWPARAM(code, thumb), LPARAM(bar));
    }
    // The bars are scroll bar controls, hence SB_CTL. cbSize must be filled in before the call,
    // and SIF_POS asks for nPos alone.
    static int BarPosition(HWND bar) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_POS;
        GetScrollInfo(bar, SB_CTL, &si);
        return si.nPos;
    }
    static RECT Box(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r;
    }
    // Both sides must agree: the window recorded as holding the pointer, and the clip rectangle,
    // which has to equal the window's box exactly. RECT is four integers without padding, so
    // comparing bytes is sound.
    static bool HeldTo(HWND w) {
        RECT r{};
        GetClipCursor(&r);
        const RECT b = Box(w);
        return ConfinedCursorWindow() == w && std::memcmp(&r, &b, sizeof r) == 0;
    }
    // With nothing confining it, the pointer's clip rectangle is the whole test screen, 1024 by
    // 768.
    static bool Free() {
        RECT r{};
        GetClipCursor(&r);
        return ConfinedCursorWindow() == 0 && r.left == 0 && r.top == 0 && r.right == 1024 && r.bottom == 768;
    }
    // The confinement watch runs on a timer.
    static void Watch() {
        // Moving the clock makes the timer due; the pump after it delivers the timer message.
        // Either one alone would not run the watch.
        TestAdvanceClock(200);
        TestPumpUntilIdle();
    }
    void SetRow(int row) {
        SetPresetStripRow(G(), row);
        TestPumpUntilIdle();
    }
    static void WriteAll(const std::string &path, const std::vector<uint8_t> &bytes) {
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // The file starts with four bytes, then come slots of kShapeSetSlotBytes, each opening with
    // its type id. Slot 75 is thus read at 4 + 75 * kShapeSetSlotBytes. An empty slot gives 0. The
    // id is copied out because that offset need not be aligned.
    int32_t SlotTypeId(int slot) const {
        const std::vector<uint8_t> bytes = ReadAll(SetFile());
        int32_t id = 0;
        std::memcpy(&id, bytes.data() + 4 + kShapeSetSlotBytes * size_t(slot), sizeof id);
        return id;
    }

  public:
    // These are public for the lambdas in the tests: a TEST_F body belongs to a derived class,
    // which may not reach protected members through a reference to the base.
    HWND host_ = 0, gallery_ = 0, other_ = 0;
};

// Cells stand 67 pixels apart from a first cell at 9, 9. The last collapsed cell is in column 2,
// so x is 9 + 2 * 67. The extended view has six rows, which puts its last cell at y = 9 + 5 * 67.
TEST_F(ShapeTypeGalleryTest, ViewsHaveTheirPlacesCellsAndBars) {
    struct Case {
        int extended;
        RECT box;
        int cells;
        POINT lastCell;
    } cases[] = {
        {0, {739, 203, 739 + 268, 203 + 74}, 3, {9 + 134, 9}},
        {1, {739, 203, 739 + 268, 203 + 410}, 18, {9 + 134, 9 + 335}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extended ? "extended" : "collapsed");
        (c.extended ? ExtendShapeTypeWnd : ShrinkShapeTypeWnd)(gallery_);
        TestPumpUntilIdle();
        const RECT r = Box(gallery_);
        EXPECT_EQ(std::memcmp(&r, &c.box, sizeof r), 0);
        ASSERT_EQ(PresetStripCellCount(G()), c.cells);
        const ButtonEntry &last = PresetStripCells(G())[c.cells - 1];
        EXPECT_EQ(last.x, c.lastCell.x);
        EXPECT_EQ(last.y, c.lastCell.y);
        // One pixel inside the cell is hit, and ids start at 11, so the last cell answers 13
        // collapsed and 28 extended.
        EXPECT_EQ(PresetStripHitTest(G(), last.x + 1, last.y + 1), 11 + c.cells - 1);
        EXPECT_EQ(IsWindowVisible(G().extendedBar) != 0, c.extended == 1);
        EXPECT_EQ(IsWindowVisible(G().normalBar) != 0, c.extended == 0);
    }
}

// In the extended view at row 20 cell 26 shows shape 75: its pick leaves row 25 first.
TEST_F(ShapeTypeGalleryTest, AnExtendedPickMovesTheRowToThePickAndCollapses) {
    ExtendShapeTypeWnd(gallery_);
    SetRow(20);
    // The id is cleared so that the value checked below can only come from the pick. Id 26 is cell
    // 15, and 20 * 3 + 15 = 75.
    ShapeTypeCurrentTypeId = 0;
    Click(26);
    EXPECT_EQ(G().extended, 0);
    EXPECT_EQ(ShapeTypeRow, 25);
    EXPECT_EQ(BarPosition(G().normalBar), 25);
    EXPECT_EQ(ShapeTypeCurrentTypeId, SlotTypeId(75));
    EXPECT_NE(SlotTypeId(75), 0);
    // The marker follows from the type id: 1 for ids below 10000, 2 for the others.
    EXPECT_EQ(ShapePanelKindMarker(), SlotTypeId(75) < 10000 ? 1 : 2);
    EXPECT_TRUE(Free());
    // The collapsed view's first cell is shape 75 again.
    ShapeTypeCurrentTypeId = 0;
    Click(11);
    EXPECT_EQ(ShapeTypeCurrentTypeId, SlotTypeId(75));
    EXPECT_EQ(ShapeTypeRow, 25) << "a collapsed pick leaves the row";
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

// The collapsed view's row runs from 0 to 29. The extended view shows six rows at once, so its
// first row stops at 24, with row 29 at the bottom. Line and page codes both move by one row, and
// codes that name no move leave the row alone.
TEST_F(ShapeTypeGalleryTest, ScrollingKeepsEachViewsRows) {
    struct Case {
        const char *name;
        int extended, row, code, thumb, expected;
    } cases[] = {
        {"line down at the last row", 0, 29, SB_LINEDOWN, 0, 29},
        {"line down", 0, 3, SB_LINEDOWN, 0, 4},
        {"page down moves one row", 0, 3, SB_PAGEDOWN, 0, 4},
        {"page up moves one row", 0, 3, SB_PAGEUP, 0, 2},
        {"line up at the top", 0, 0, SB_LINEUP, 0, 0},
        {"thumb", 0, 0, SB_THUMBTRACK, 0, 0},
        {"thumb collapsed", 0, 0, SB_THUMBPOSITION, 27, 27},
        {"extended line down at its last row", 1, 24, SB_LINEDOWN, 0, 24},
        {"extended page down", 1, 10, SB_PAGEDOWN, 0, 11},
        {"extended thumb past its last row", 1, 0, SB_THUMBTRACK, 29, 24},
        {"other code", 1, 7, SB_ENDSCROLL, 0, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the collapsed view, whatever the case before left. The row is set
        // after the view is chosen, so it is held to that view's limit before the scroll.
        ShrinkShapeTypeWnd(gallery_);
        if (c.extended)
            ExtendShapeTypeWnd(gallery_);
        SetRow(c.row);
        Scroll(c.code, c.thumb);
        EXPECT_EQ(ShapeTypeRow, c.expected);
        EXPECT_EQ(BarPosition(c.extended ? G().extendedBar : G().normalBar), c.expected);
    }
    // Extending at row 29 shows the last six rows.
    ShrinkShapeTypeWnd(gallery_);
    // Row 29 is valid only while collapsed; extending has to pull it back to 24, and the extended
    // bar has to show the same value.
    SetRow(29);
    ExtendShapeTypeWnd(gallery_);
    EXPECT_EQ(ShapeTypeRow, 24);
    EXPECT_EQ(BarPosition(G().extendedBar), 24);
}

// Esc and the right button collapse the extended view and leave the row; in the collapsed
// view they change nothing. No key goes to the canvas.
TEST_F(ShapeTypeGalleryTest, EscAndTheRightButtonCollapseAndKeepTheRow) {
    struct Case {
        const char *name;
        int extended;
        std::function<void()> act;
    } cases[] = {
        {"Esc extended", 1, [] { TestKey(VK_ESCAPE); }},
        {"right button extended", 1, [] { Click(13, 1); }},
        {"Esc collapsed", 0, [] { TestKey(VK_ESCAPE); }},
        {"right button collapsed", 0, [] { Click(13, 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShrinkShapeTypeWnd(gallery_);
        // Row 12 is below the extended limit of 24, so extending does not move it and any change
        // seen later comes from the action.
        SetRow(12);
        if (c.extended)
            ExtendShapeTypeWnd(gallery_);
        TestPumpUntilIdle();
        // Keys go to the window with the focus; without this Esc would not reach the gallery. Cell
        // 13, used by the right clicks, exists in both views.
        SetFocus(gallery_);
        const int32_t typeBefore = ShapeTypeCurrentTypeId;
        c.act();
        TestPumpUntilIdle();
        EXPECT_EQ(G().extended, 0);
        EXPECT_EQ(ShapeTypeRow, 12);
        EXPECT_EQ(ShapeTypeCurrentTypeId, typeBefore) << "nothing picked";
        EXPECT_TRUE(Free());
        const RECT r = Box(gallery_);
        EXPECT_EQ(r.bottom - r.top, 74);
    }
}

TEST_F(ShapeTypeGalleryTest, AnEmptySlotChangesNothing) {
    // A shape first, so that an empty pick would have something to change.
    Click(11);
    ASSERT_NE(ShapeTypeCurrentTypeId, 0);
    const ObjectRecord before = ShapeWork();
    const int kind = ShapePanelKindMarker();
    SetRow(1); // slots 3..5: empty
    // Id 12 is cell 1, so at row 1 the click lands on slot 1 * 3 + 1 = 4. The assertion makes sure
    // that this slot really is empty.
    ASSERT_EQ(SlotTypeId(4), 0);
    Click(12);
    // The pick does store the slot's id, 0, as the current type. What has to stay is the work
    // record and the panel's kind marker.
    EXPECT_EQ(ShapeTypeCurrentTypeId, 0);
    EXPECT_EQ(std::memcmp(&before, &ShapeWork(), sizeof before), 0);
    EXPECT_EQ(ShapePanelKindMarker(), kind);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

// Extended, the pointer is held to the gallery; every way out lets it go.
TEST_F(ShapeTypeGalleryTest, ThePointerIsHeldWhileExtendedAndFreedOnEveryWayOut) {
    // Button 1 both extends and shrinks, so the first case uses the same click that opened the
    // view. Ids 15 and 20 lie beyond the collapsed view's 11 to 13 and can be hit only while
    // extended.
    struct Case {
        const char *name;
        std::function<void(ShapeTypeGalleryTest &)> leave;
    } cases[] = {
        {"shrink button", [](ShapeTypeGalleryTest &) { Click(1); }},
        {"a pick", [](ShapeTypeGalleryTest &) { Click(15); }},
        {"Esc", [](ShapeTypeGalleryTest &) { TestKey(VK_ESCAPE); }},
        {"right button", [](ShapeTypeGalleryTest &) { Click(20, 1); }},
        {"hidden by a task switch", [](ShapeTypeGalleryTest &t) { ShowWindow(t.gallery_, SW_HIDE); }},
        {"focus elsewhere",
         [](ShapeTypeGalleryTest &t) {
             // A child of the host takes the focus while the host stays the active window, so only
             // the focus change can free the pointer.
             t.other_ = CreateWindowExA(0, "ShapeTypeGalleryTestHost", "", WS_CHILD | WS_VISIBLE, 0, 0, 50,
                                        50, t.host_, 0, PlatInstance(), nullptr);
             SetFocus(t.other_);
         }},
        {"another window active",
         [](ShapeTypeGalleryTest &t) {
             // This window has no parent or owner, so activating it takes activation away from the
             // host and its gallery.
             t.other_ = CreateWindowExA(0, "ShapeTypeGalleryTestHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 50,
                                        50, 0, 0, PlatInstance(), nullptr);
             SetActiveWindow(t.other_);
         }},
        {"destroyed", [](ShapeTypeGalleryTest &t) { DestroyWindow(t.gallery_); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A gallery destroyed by the case before is made again, and the panel table must get the
        // new handle.
        if (!IsWindow(gallery_)) {
            gallery_ = CreateShapeTypeWnd(PlatInstance(), host_);
            ASSERT_TRUE(gallery_);
            PanelWindows[kPanelShapeTypeWnd] = gallery_;
        }
        // The case before may have hidden the gallery or activated another window. It is shown and
        // collapsed here because the click on button 1 extends only from the collapsed view.
        SetActiveWindow(host_);
        ShowWindow(gallery_, SW_SHOW);
        ShrinkShapeTypeWnd(gallery_);
        TestPumpUntilIdle();
        Click(1);
        ASSERT_EQ(G().extended, 1);
        EXPECT_TRUE(HeldTo(gallery_));
        SetFocus(gallery_);
        c.leave(*this);
        TestPumpUntilIdle();
        // The watch gets its turn before the check, so a way out that only its timer notices
        // counts as well.
        Watch();
        EXPECT_TRUE(Free());
        if (other_)
            DestroyWindow(other_);
        other_ = 0;
    }
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

// A set without a readable base: one message (the first read's) and no pick.
TEST_F(ShapeTypeGalleryTest, AnUnreadableSetShowsOneMessageAndPicksNothing) {
    Click(11);
    const ObjectRecord before = ShapeWork();
    std::snprintf(ShapeSetPath, sizeof ShapeSetPath, "%s", SetFile("BROKEN.SET").c_str());
    // Two bytes are fewer than the four that stand before the first slot, so the read fails before
    // any slot is reached.
    WriteAll(SetFile("BROKEN.SET"), {1, 2});
    const int boxes = TestMessageBoxCount();
    // Answers for more boxes than the one expected, so that a second one shows as a failure.
    for (int i = 0; i < 4; ++i)
        TestQueueMessageBoxAnswer(IDOK);
    // An empty slot would store 0, so -1 tells "slot not read" apart from "empty slot read".
    ShapeTypeCurrentTypeId = -1;
    SelectShapeType(0);
    EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
    EXPECT_EQ(TestLastMessageBox().text, PathForDisplay(ShapeSetPath));
    EXPECT_EQ(ShapeTypeCurrentTypeId, -1) << "the slot was not read";
    EXPECT_EQ(std::memcmp(&before, &ShapeWork(), sizeof before), 0);
}

// Changing the set for a shape number draws the gallery's cells from the new set at once.
TEST_F(ShapeTypeGalleryTest, ChangingTheSetRedrawsTheCells) {
    // Paint messages still waiting are handled first, against the old set. There is no pump after
    // the selection, so the new file can exist only if the cells were drawn inside the call.
    TestPumpUntilIdle();
    SelectShapeSetForId(100);
    // The set for shape 100 does not exist: drawing the cells builds it.
    EXPECT_EQ(ReadAll(SetFile("SYSTEM1.SET")).size(), kShapeSetBytes);
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

} // namespace
