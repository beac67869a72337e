// The image-effect picture strip: the mask picture a pick writes for each owner panel and
// catalogue base, the rows of both views, the ways out (and the owner task's strip they bring
// back), the pointer held while the strip is shown and freed on every way out, and the pick
// refused when the catalogue's base cannot be read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"
#include "presets/effect_strip.h"
#include "presets/presets.h"
#include "tests/presets/effect_catalog_fixture.h"

namespace {

// Drives the strip through a real window on a headless screen: a test opens it for an owner code,
// sends clicks, keys and scroll messages, then reads the records, the windows and the cursor clip.
// The table below ties an owner code to the record a pick should change and to the lower strip
// that should come back. Tests loop over it, so the records are cleared and the lower strips
// hidden before each round. The fixture saves the three global records and puts them back, because
// the picks write straight into them.
struct OwnerCase {
    const char *name;
    int code;
    ImageFillRecord *record;
    PanelIndex lowerStrip;
};

// The order matters: ClearRecords numbers the records 1, 2, 3 while walking this array, and the
// pick test counts through it the same way. ExpectLowerStripOf compares element addresses, so an
// owner has to be passed as a reference into this array and not as a copy.
const OwnerCase kOwnerCases[] = {
    {"image panel", 1, &ImgePanelWorkParams.fill, kPanelClipWnd},
    {"background panel", 2, &BkgrPanelFill, kPanelBshdWnd},
    {"texture panel", 3, &TxturePanelWorkFill, kPanelFshdWnd},
};

class ImageEffectStripTest : public EffectCatalogFolderTest {
  protected:
    // The records are saved before ClearRecords overwrites them, and the host exists before the
    // strips that are its children. The two catalogues differ in their base, 0 and 20300, so a
    // mask value shows which one a pick used.
    void SetUp() override {
        EffectCatalogFolderTest::SetUp();
        ClearPendingModes();
        ObjectDragActive = 0;
        CanvasButtonDown = 0;
        savedImage_ = ImgePanelWorkParams.fill;
        savedBackground_ = BkgrPanelFill;
        savedTexture_ = TxturePanelWorkFill;
        WriteCatalog("SYSTEM0.EFG", 0);
        WriteCatalog("USER0300.EFG", 20300);
        UseCatalog("SYSTEM0.EFG");
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "ImageEffectStripTestHost";
        RegisterClassA(&wc);
        // A borderless popup at 0,0 makes the host's client coordinates equal to screen
        // coordinates, so the positions expected of the strip can be checked directly against
        // GetWindowRect.
        host_ = CreateWindowExA(0, "ImageEffectStripTestHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0,
                                0, PlatInstance(), nullptr);
        ASSERT_TRUE(host_);
        SetActiveWindow(host_);
        EditCanvasWindow = CreateWindowExA(0, "ImageEffectStripTestHost", "", WS_CHILD | WS_VISIBLE, 0, 157,
                                           640, 480, host_, 0, PlatInstance(), nullptr);
        // The tasks' own lower strips, hidden while the picker stands in their place.
        for (const OwnerCase &o : kOwnerCases)
            PanelWindows[o.lowerStrip] = CreateWindowExA(0, "ImageEffectStripTestHost", "", WS_CHILD, 0, 650,
                                                         729, 72, host_, 0, PlatInstance(), nullptr);
        // Another suite may have registered the class name with a plain procedure.
        UnregisterClassA("ImshWnd", PlatInstance());
        RegisterImshWnd(PlatInstance());
        PanelWindows[kPanelImshWnd] = CreateImshWnd(PlatInstance(), host_);
        ASSERT_TRUE(PanelWindows[kPanelImshWnd]);
        ClearRecords();
        TestPumpUntilIdle();
    }
    // The panel is shrunk first, while its windows still exist. The handles are then zeroed as
    // well as destroyed, since PanelWindows is global and would otherwise carry dead handles into
    // the next test.
    void TearDown() override {
        ShrinkExtendedPanel();
        for (PanelIndex i : {kPanelImshWnd, kPanelClipWnd, kPanelBshdWnd, kPanelFshdWnd}) {
            if (PanelWindows[i] && IsWindow(PanelWindows[i]))
                DestroyWindow(PanelWindows[i]);
            PanelWindows[i] = 0;
        }
        DestroyWindow(host_);
        ConfineCursorToWindow(0);
        GraphicEffectPickerOwner = 0;
        EditCanvasWindow = 0;
        CanvasInputHold = 0;
        GraphicEffectCatalogPath[0] = 0;
        ImgePanelWorkParams.fill = savedImage_;
        BkgrPanelFill = savedBackground_;
        TxturePanelWorkFill = savedTexture_;
        TestResetDialogHooks();
        EffectCatalogFolderTest::TearDown();
    }

    static void UseCatalog(const char *name) {
        std::snprintf(GraphicEffectCatalogPath, 256, "%s", SysPath(name).c_str());
    }

    // Each record gets a mark of its own besides the mask, so a write into the wrong record
    // or beyond the mask field shows.
    static void ClearRecords() {
        // The marks run 1, 2, 3 in table order and cropLeft is 7 in all three, so a record copied
        // over another is told apart by its placement even when its mask looks right.
        int16_t mark = 1;
        for (const OwnerCase &o : kOwnerCases) {
            *o.record = ImageFillRecord{};
            o.record->placement = mark++;
            o.record->maskPicture = 0;
            o.record->cropLeft = 7;
        }
    }
    static PresetStripState &Strip() { return ImageEffectStrip(); }
    static void Open(int owner) {
        OpenMaskPictureStrip(owner);
        TestPumpUntilIdle();
    }
    // Button ids start at 1 and index the button table as id - 1; ids from firstCellId on index
    // the cell table from 0. Both tables are read at the time of the call, so the same id finds
    // its place in the normal and in the extended view. The result is in screen coordinates, as
    // TestClick needs.
    static POINT Centre(int id) {
        PresetStripState &s = Strip();
        const ButtonEntry *row = id < s.member->firstCellId
                                     ? &PresetStripButtons(s)[id - 1]
                                     : &PresetStripCells(s)[id - s.member->firstCellId];
        POINT p{row->x + row->width / 2, row->y + row->height / 2};
        ClientToScreen(s.window, &p);
        return p;
    }
    static void Click(int id) {
        const POINT p = Centre(id);
        TestClick(p.x, p.y);
        TestPumpUntilIdle();
    }
    // The message carries the code in the low word, the thumb row in the high word and the bar's
    // handle in lParam, as a scroll bar control sends it. The bar is that of the view shown now,
    // so a switch of view has to be finished before this is called.
    static void Scroll(int code, int thumb = 0) {
        PresetStripState &s = Strip();
        HWND bar = s.extended ? s.extendedBar : s.normalBar;
        SendMessageA(s.window, WM_VSCROLL, MAKEWPARAM(code, thumb), LPARAM(bar));
        TestPumpUntilIdle();
    }
    static RECT Held() {
        RECT r{};
        GetClipCursor(&r);
        return r;
    }
    // Checks both the window noted as holding the pointer and the actual clip rectangle. After a
    // change of size the two can disagree if the clip was not set again.
    static bool HeldInStrip() {
        RECT box{}, held = Held();
        GetWindowRect(Strip().window, &box);
        return ConfinedCursorWindow() == Strip().window && EqualRect(&held, &box);
    }
    // A free pointer has no confining window and a clip as large as the 1024 x 768 screen.
    static bool Free() {
        const RECT r = Held();
        return ConfinedCursorWindow() == 0 && r.left == 0 && r.top == 0 && r.right == 1024 && r.bottom == 768;
    }
    // Only the owner's lower strip is shown again.
    static void ExpectLowerStripOf(const OwnerCase &owner) {
        for (const OwnerCase &o : kOwnerCases)
            EXPECT_EQ(IsWindowVisible(PanelWindows[o.lowerStrip]) != 0, &o == &owner) << o.name << "'s strip";
    }
    // A way out shows one of these strips, so without this a later round of a loop could pass on
    // what the round before it left visible.
    static void HideLowerStrips() {
        for (const OwnerCase &o : kOwnerCases)
            ShowWindow(PanelWindows[o.lowerStrip], SW_HIDE);
    }

    HWND host_ = 0;
    ImageFillRecord savedImage_{}, savedBackground_{}, savedTexture_{};
};

// ---- Picks ---------------------------------------------------------------------------------------
TEST_F(ImageEffectStripTest, ACellPickWritesBasePlusSlotIntoTheOwnersMaskOnly) {
    // The mask is base + row * 10 + (cell - 11). Row 3, cell 14 gives 30 + 3 = 33, or 20333 with
    // base 20300; in the extended view row 6, cell 50 gives 60 + 39 = 99, the last slot of a
    // hundred.
    struct Case {
        const char *catalog;
        int extended, row, cell;
        int16_t mask;
    } cases[] = {
        {"SYSTEM0.EFG", 0, 3, 14, 33}, {"USER0300.EFG", 0, 3, 14, 20333}, {"SYSTEM0.EFG", 0, 0, 11, 0},
        {"SYSTEM0.EFG", 1, 6, 50, 99}, {"USER0300.EFG", 1, 6, 50, 20399}, {"USER0300.EFG", 1, 2, 11, 20320},
    };
    for (const OwnerCase &owner : kOwnerCases) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(owner.name) + " " + c.catalog + " row " + std::to_string(c.row) +
                         " cell " + std::to_string(c.cell) + (c.extended ? " extended" : ""));
            ClearRecords();
            HideLowerStrips();
            // A starting value of 5 makes the case that expects 0 mean something: a pick that
            // stored nothing would leave 5 behind.
            owner.record->maskPicture = 5;
            UseCatalog(c.catalog);
            Open(owner.code);
            ASSERT_TRUE(IsWindowVisible(Strip().window));
            if (c.extended)
                Click(1);
            ASSERT_EQ(Strip().extended, c.extended);
            // The row is set explicitly because the strip keeps scrollRow from one opening to the
            // next. It comes after the view button, since switching to the extended view can lower
            // the row.
            Scroll(SB_THUMBPOSITION, c.row);
            Click(c.cell);
            EXPECT_EQ(owner.record->maskPicture, c.mask);
            int16_t mark = 1;
            for (const OwnerCase &o : kOwnerCases) {
                EXPECT_EQ(o.record->placement, mark++) << "the rest of the record stays";
                EXPECT_EQ(o.record->cropLeft, 7);
                if (&o != &owner) {
                    EXPECT_EQ(o.record->maskPicture, 0) << o.name << " is left alone";
                }
            }
            EXPECT_FALSE(IsWindowVisible(Strip().window)) << "a pick closes the strip";
            EXPECT_FALSE(Strip().extended);
            EXPECT_EQ(ImshWndExtended, 0);
            // A pick made in the extended view at row 6 leaves row 6 for the normal view too, and
            // the normal bar has to agree with the stored row.
            EXPECT_EQ(Strip().scrollRow, c.row) << "the normal view starts at the row of the pick";
            EXPECT_EQ(GetScrollPos(Strip().normalBar, SB_CTL), c.row);
            EXPECT_TRUE(Free());
            ExpectLowerStripOf(owner);
        }
    }
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

// Code 4 matches no entry of the table. With base 0, cell 15 is slot 4 of its row, so a stray
// write would end in 4 and could not be mistaken for the cleared 0.
TEST_F(ImageEffectStripTest, AnOwnerCodeOutsideTheThreePanelsStoresNothing) {
    Open(4);
    Click(15);
    for (const OwnerCase &o : kOwnerCases) {
        EXPECT_EQ(o.record->maskPicture, 0);
        EXPECT_FALSE(IsWindowVisible(PanelWindows[o.lowerStrip]));
    }
    EXPECT_FALSE(IsWindowVisible(Strip().window)) << "the strip still closes";
    EXPECT_TRUE(Free());
}

// ---- Rows --------------------------------------------------------------------------------------------
TEST_F(ImageEffectStripTest, RowsStayInsideEachViewsRange) {
    // One row is visible in the normal view and four in the extended one, so of ten rows the top
    // row runs from 0 to 9 or from 0 to 6. A page moves one row in both views. The steps build on
    // each other: row 9 drops to 6 on extending, while row 4 survives the way back, so the order
    // cannot be changed freely.
    enum Action { kLineDown, kLineUp, kPageDown, kPageUp, kThumb, kViewButton };
    struct Step {
        Action action;
        int thumb;
        int row, extended;
    } steps[] = {
        {kLineUp, 0, 0, 0},   {kPageUp, 0, 0, 0},   {kPageDown, 0, 1, 0},   {kLineDown, 0, 2, 0},
        {kThumb, 9, 9, 0},    {kLineDown, 0, 9, 0}, {kPageDown, 0, 9, 0},   {kViewButton, 0, 6, 1},
        {kLineDown, 0, 6, 1}, {kPageDown, 0, 6, 1}, {kPageUp, 0, 5, 1},     {kThumb, 0, 0, 1},
        {kLineUp, 0, 0, 1},   {kThumb, 4, 4, 1},    {kViewButton, 0, 4, 0}, {kLineUp, 0, 3, 0},
    };
    Open(2);
    int n = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        switch (step.action) {
        case kLineDown:
            Scroll(SB_LINEDOWN);
            break;
        case kLineUp:
            Scroll(SB_LINEUP);
            break;
        case kPageDown:
            Scroll(SB_PAGEDOWN);
            break;
        case kPageUp:
            Scroll(SB_PAGEUP);
            break;
        case kThumb:
            // Uses the tracking code sent during a drag; the pick test sends SB_THUMBPOSITION, so
            // both thumb messages are covered.
            Scroll(SB_THUMBTRACK, step.thumb);
            break;
        case kViewButton:
            Click(1);
            break;
        }
        PresetStripState &s = Strip();
        EXPECT_EQ(s.scrollRow, step.row);
        EXPECT_EQ(s.extended, step.extended);
        EXPECT_EQ(ImshWndExtended, step.extended);
        EXPECT_EQ(GetScrollPos(s.extended ? s.extendedBar : s.normalBar, SB_CTL), step.row);
        RECT box{};
        GetWindowRect(s.window, &box);
        // The strip grows upwards: 650 + 72 and 442 + 280 both end at 722, so the lower edge stays
        // where it is.
        EXPECT_EQ(box.top, step.extended ? 442 : 650);
        EXPECT_EQ(box.bottom - box.top, step.extended ? 280 : 72);
        EXPECT_TRUE(HeldInStrip()) << "held in the strip of either size";
    }
}

TEST_F(ImageEffectStripTest, TheExtendedViewHasItsThreeButtonsAndTools) {
    Open(1);
    PresetStripState &s = Strip();
    // The same x is probed at several heights. Id 1 sits at y 20 in the normal view and at y 220
    // in the extended one, where y 20 belongs to id 3, so the hit test has to follow the current
    // view.
    EXPECT_EQ(PresetStripHitTest(s, 700, 20), 1) << "extend";
    EXPECT_EQ(PresetStripHitTest(s, 700, 50), 0) << "no toggle button";
    Click(1);
    ASSERT_TRUE(s.extended);
    EXPECT_EQ(PresetStripHitTest(s, 700, 220), 1) << "shrink";
    EXPECT_EQ(PresetStripHitTest(s, 700, 80), 2) << "load";
    EXPECT_EQ(PresetStripHitTest(s, 700, 20), 3) << "user make";
    EXPECT_EQ(PresetStripHitTest(s, 700, 250), 0) << "no toggle button";
    EXPECT_EQ(SendMessageA(s.extendedTooltip, TTM_GETTOOLCOUNT, 0, 0), 4) << "the user-make tool is made";
}

// ---- Ways out ----------------------------------------------------------------------------------------
TEST_F(ImageEffectStripTest, EscapeAndTheRightButtonCloseWithoutAPickAndBringTheOwnersStripBack) {
    struct Way {
        const char *name;
        void (*leave)();
    } ways[] = {
        {"escape", [] { SendMessageA(Strip().window, WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"right button",
         [] {
             // The right click lands on a cell, where a left click would pick. Cell 13 would store
             // a number ending in 2 with base 0, so the 21 put into the record below cannot come
             // from a pick.
             const POINT p = Centre(13);
             TestClick(p.x, p.y, 1);
         }},
    };
    for (const OwnerCase &owner : kOwnerCases) {
        for (const Way &way : ways) {
            for (int extended : {0, 1}) {
                SCOPED_TRACE(std::string(owner.name) + " " + way.name + (extended ? " extended" : ""));
                ClearRecords();
                HideLowerStrips();
                owner.record->maskPicture = 21;
                Open(owner.code);
                if (extended)
                    Click(1);
                // Also depends on the round before having closed in the normal view: if the strip
                // were still extended, the click on button 1 would shrink it.
                ASSERT_EQ(Strip().extended, extended);
                ASSERT_TRUE(HeldInStrip());
                way.leave();
                TestPumpUntilIdle();
                EXPECT_EQ(owner.record->maskPicture, 21) << "the record is unchanged";
                EXPECT_FALSE(IsWindowVisible(Strip().window));
                EXPECT_FALSE(Strip().extended);
                EXPECT_EQ(ImshWndExtended, 0);
                EXPECT_TRUE(Free());
                ExpectLowerStripOf(owner);
            }
        }
    }
    EXPECT_EQ(TestMessageBoxCount(), 0);
}

TEST_F(ImageEffectStripTest, OpeningShrinksAnExtendedPanelAndPutsThePointerInTheStrip) {
    Open(3);
    Click(1);
    ASSERT_EQ(ImshWndExtended, 1);
    // Opened again while extended (by another panel's button): back to the normal view first.
    Open(1);
    EXPECT_EQ(ImshWndExtended, 0);
    EXPECT_EQ(GraphicEffectPickerOwner, 1);
    EXPECT_TRUE(IsWindowVisible(Strip().window));
    EXPECT_TRUE(HeldInStrip());
    RECT box{};
    GetWindowRect(Strip().window, &box);
    POINT at{};
    GetCursorPos(&at);
    EXPECT_TRUE(PtInRect(&box, at));
}

TEST_F(ImageEffectStripTest, TheLoadDialogRunsWithThePointerFree) {
    Open(2);
    Click(1);
    RECT duringDialog{};
    // Queued before the click because the dialog is modal and runs inside it; the callback is the
    // one moment when the clip can be read. The rectangle starts empty, so a dialog that never
    // opens gives width 0 and fails the check.
    TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND) { duringDialog = Held(); });
    Click(2);
    EXPECT_EQ(duringDialog.right - duringDialog.left, 1024) << "free while the dialog runs";
    EXPECT_TRUE(Strip().extended);
    EXPECT_TRUE(HeldInStrip()) << "held again afterwards";
}

TEST_F(ImageEffectStripTest, AnUnreadableCatalogueRefusesThePick) {
    for (const OwnerCase &owner : kOwnerCases) {
        SCOPED_TRACE(owner.name);
        ClearRecords();
        HideLowerStrips();
        // A good pick first: its base must not serve the next catalogue.
        UseCatalog("USER0300.EFG");
        Open(owner.code);
        Click(15);
        // Base 20300 plus slot 4. If this base were used again for the unreadable catalogue, the
        // later click on cell 16 would store 20305, which differs from the value expected to stay.
        ASSERT_EQ(owner.record->maskPicture, 20304);
        // Too short to hold a base: not rebuilt when drawn (it exists), and unreadable.
        WriteAll(Sys("BROKEN.EFG"), {1, 2});
        UseCatalog("BROKEN.EFG");
        HideLowerStrips();
        Open(owner.code);
        // Counted after opening, so the comparison covers the boxes raised by the pick alone.
        const int boxes = TestMessageBoxCount();
        // Answers for more boxes than the one expected, so that a fault shows as a failure.
        for (int i = 0; i < 4; ++i)
            TestQueueMessageBoxAnswer(IDOK);
        Click(16);
        EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
        EXPECT_EQ(TestLastMessageBox().text, PathForDisplay(SysPath("BROKEN.EFG").c_str()));
        EXPECT_EQ(owner.record->maskPicture, 20304) << "nothing stored";
        EXPECT_FALSE(IsWindowVisible(Strip().window)) << "the strip still closes";
        EXPECT_TRUE(Free());
        ExpectLowerStripOf(owner);
        // Drops the answers left in the queue, so the next owner does not start with them.
        TestResetDialogHooks();
    }
}

} // namespace
