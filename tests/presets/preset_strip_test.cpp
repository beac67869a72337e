// The preset strips: rows and slots of both views, extension over the canvas with its one clip
// region, the pin, picks, clicks and drops by mouse, the right-click list, mouse messages handed
// to the canvas, and the look of the clip-art strip in both views.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/preset_strip.h"
#include "presets/presets.h"
#include "tests/presets/shader_library_fixture.h"

namespace {

// ---- A test member: the clip-art strip's layout with recording operations -------------------------
struct Recorded {
    // The three vectors grow by one entry per call, so a test can check the slots, their order and
    // the number of calls with a single comparison.
    std::vector<int> applied;       // slots
    std::vector<int> dropped;       // target slots
    std::vector<int> droppedPicked; // picked flag at the drop
    // Counts page drawings. Tests take the count before an action and expect it to be exactly one
    // higher afterwards, which catches both a missing and a doubled redraw.
    int pages = 0;
    // Indexed by button id minus 1: new, open and save are ids 1, 2 and 3 of the extended view.
    int commands[3] = {0, 0, 0};
    int endButtonUps = 0;
};
// Global because the member's operations are plain function pointers with no context argument.
// SetUp empties it, so counts do not carry over from one test to the next.
Recorded Calls;
// The fake member's extendedFlag points here. SetUp does not reset it, so TearDown has to shrink a
// strip that is still extended.
int FakeExtended = 0;
// Tests set an entry to 1 to make a slot count as full. No library is behind the fake strip.
int FullSlots[kStripSlots] = {};

// The range check matters because PresetStripSlotOfCell gives -1 for a cell that the current view
// does not show, and that value must not index the array.
int FakeFull(int slot) {
    return slot >= 0 && slot < kStripSlots ? FullSlots[slot] : 0;
}
// Draws nothing, so the fake strip can be checked for the number of its redraws but not for its
// pixels.
void FakePage(HWND, int, int, ButtonEntry *) {
    Calls.pages++;
}
int FakeNew(HWND) {
    Calls.commands[0]++;
    return 1;
}
int FakeOpen(HWND) {
    Calls.commands[1]++;
    return 1;
}
// Returns 0 where the other two commands return 1. The command test expects one page drawing after
// this one as well.
int FakeSave(HWND) {
    Calls.commands[2]++;
    return 0;
}
// Keeps the slot and not the cell, so a test in a scrolled or extended view also checks the
// conversion from cell to slot.
void FakeApply(PresetStripState &, int, int slot) {
    Calls.applied.push_back(slot);
}
// Reads the picked flag before anything changes, then reports 1 if a picked source slot was there
// to copy or if an image from the panel was waiting. A drag from an empty cell, with no pick and
// no pending image, gives 0.
int FakeDrop(PresetStripState &s, int target) {
    Calls.dropped.push_back(target);
    Calls.droppedPicked.push_back(PresetStripPicked(s));
    const int copied = PresetStripPicked(s) && s.sourceSlot >= 0;
    // The source is forgotten after each drop, so a later drop cannot copy the same slot again
    // without a new press.
    s.sourceSlot = -1;
    // The conditional binds more loosely than ||, so this reads as (copied || pending) ? 1 : 0.
    return copied || PendingModes[kPendingImagePick] ? 1 : 0;
}
void FakeEnd() {
    Calls.endButtonUps++;
}

// Starts from the real clip-art member, so places, buttons and cell ids (cells from 11) are the
// real ones, and then replaces the operations. The canvas drop and default path hooks are null, so
// a press on this strip has no such operation to call. The class name differs because the real
// clip-art class is registered in the same process.
PresetStripMember MakeFakeMember() {
    PresetStripMember m = kClipStripMember;
    m.className = "TestStripWnd";
    m.extendedFlag = &FakeExtended;
    m.canvasDrop = nullptr;
    m.canvasDropSlot = nullptr;
    m.setDefaultPath = nullptr;
    m.drawPage = FakePage;
    m.isSlotFull = FakeFull;
    m.newLibrary = FakeNew;
    m.openLibrary = FakeOpen;
    m.saveLibraryCopy = FakeSave;
    m.apply = FakeApply;
    m.drop = FakeDrop;
    m.endButtonUp = FakeEnd;
    return m;
}
// Lives at namespace scope because a strip's state reaches its member through a pointer, which has
// to stay valid as long as the window does.
const PresetStripMember kFakeMember = MakeFakeMember();
PresetStripState FakeStrip;

// A window procedure has no room for a state argument, so each strip needs a small procedure of
// its own that ties the shared PresetStripProc to one state.
LRESULT CALLBACK FakeStripProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PresetStripProc(FakeStrip, window, message, wParam, lParam);
}

// ---- The canvas stand-in: records what reaches it -----------------------------------------------
std::vector<RecordedMsg> CanvasMessages;
// Records the messages and still passes them to the default procedure, so the window behaves like
// an ordinary one.
LRESULT CALLBACK CanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Limited to the kinds the tests look at. Paint or activation messages would otherwise upset
    // the exact counts they expect.
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP || message == WM_KEYDOWN)
        CanvasMessages.push_back({window, message, wParam, lParam, {}});
    return DefWindowProcA(window, message, wParam, lParam);
}

// Screen y of the canvas's top edge. The host is a frameless popup at (0, 0) and the canvas starts
// at its left edge, so screen x equals canvas x, and canvas y is screen y minus 157.
constexpr int kCanvasTop = 157;

// Puts the five real strips and the fake one on a single host above a recording canvas. The real
// strips use global states that SetUp does not reset, so a test that changes one of them has to
// leave it in a state the next test can start from.
class PresetStripTest : public ShaderLibraryFolderTest {
  protected:
    void SetUp() override {
        ShaderLibraryFolderTest::SetUp();
        CreateAllLibraries();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "StripTestHost";
        RegisterClassA(&wc);
        // The same structure is reused for the second class; just the procedure and the name
        // change.
        wc.lpfnWndProc = CanvasProc;
        wc.lpszClassName = "StripTestCanvas";
        RegisterClassA(&wc);
        host_ = CreateWindowExA(0, "StripTestHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                PlatInstance(), nullptr);
        ASSERT_TRUE(host_);
        canvas_ = CreateWindowExA(0, "StripTestCanvas", "", WS_CHILD | WS_VISIBLE, 0, kCanvasTop, 640, 480,
                                  host_, 0, PlatInstance(), nullptr);
        // Strips find the canvas through this global, both to clip it and to hand messages on to
        // it.
        EditCanvasWindow = canvas_;
        struct Real {
            void (*reg)(HINSTANCE);
            HWND (*create)(HINSTANCE, HWND);
            PanelIndex index;
        } reals[] = {{RegisterClipWnd, CreateClipWnd, kPanelClipWnd},
                     {RegisterBshdWnd, CreateBshdWnd, kPanelBshdWnd},
                     {RegisterSshdWnd, CreateSshdWnd, kPanelSshdWnd},
                     {RegisterTshdWnd, CreateTshdWnd, kPanelTshdWnd},
                     {RegisterVshdWnd, CreateVshdWnd, kPanelVshdWnd}};
        // A class has to be registered before a window of it can be created. The window is then
        // entered in PanelWindows under its own index, where TearDown finds it again.
        for (const Real &r : reals) {
            r.reg(PlatInstance());
            PanelWindows[r.index] = r.create(PlatInstance(), host_);
            ASSERT_TRUE(PanelWindows[r.index]);
        }
        // Reset before the window is created: creation fills in the state's window and member,
        // which Centre and Scroll depend on, and a later reset would wipe them.
        FakeStrip = PresetStripState{};
        RegisterPresetStripClass(PlatInstance(), kFakeMember, FakeStripProc);
        fake_ = CreatePresetStrip(PlatInstance(), host_, FakeStrip, kFakeMember);
        ASSERT_TRUE(fake_);
        // Cleared after all windows exist, so that nothing recorded during creation counts towards
        // a test.
        Calls = Recorded{};
        std::memset(FullSlots, 0, sizeof FullSlots);
        CanvasMessages.clear();
        TestPumpUntilIdle();
    }
    // Works in the reverse order of SetUp: views are shrunk while the windows still exist, then
    // windows, region and globals go, and the base class comes last.
    void TearDown() override {
        ShrinkExtendedPanel();
        if (FakeStrip.extended)
            ShrinkPresetStrip(FakeStrip);
        // Zeroing each entry keeps a stale handle from reaching the next test. The null check
        // covers a SetUp that stopped early at a failed assertion.
        for (PanelIndex i : {kPanelClipWnd, kPanelBshdWnd, kPanelSshdWnd, kPanelTshdWnd, kPanelVshdWnd}) {
            if (PanelWindows[i])
                DestroyWindow(PanelWindows[i]);
            PanelWindows[i] = 0;
        }
        DestroyWindow(fake_);
        // Destroying the host also destroys its child, the canvas, so canvas_ needs no call of its
        // own.
        DestroyWindow(host_);
        if (CanvasClipRegion)
            DeleteObject(CanvasClipRegion);
        // Zeroed after the delete, because a handle left here would be used or deleted a second
        // time by the next test.
        CanvasClipRegion = 0;
        // These globals outlive the test object. A hold, a drag or a button still marked as down
        // would send the next test's mouse messages to the wrong place.
        EditCanvasWindow = 0;
        CanvasInputHold = 0;
        CanvasButtonDown = 0;
        ObjectDragActive = 0;
        ObjectDragObject = 0;
        PendingClipArtDrop = PendingShapeDrop = PendingVideoDrop = 0;
        GalleryContextSlot = -1;
        RBEditTarget = 0;
        ClearPendingModes();
        ShaderLibraryFolderTest::TearDown();
    }
    // Shows the fake strip (the only strip shown below the page).
    void ShowFake() {
        // Pumping until idle lets the first paint finish, so a page count taken afterwards starts
        // from a settled strip.
        ShowWindow(fake_, SW_SHOW);
        TestPumpUntilIdle();
    }
    // Screen centre of an item of a strip's current view.
    POINT Centre(PresetStripState &s, int id) {
        // Buttons have ids from 1 and cells from firstCellId, each group with its own table. With
        // firstCellId 11, id 14 is cell entry 3 and id 4 is button entry 3. An id below 1 would
        // read in front of the button table.
        const ButtonEntry *row = id < s.member->firstCellId
                                     ? &PresetStripButtons(s)[id - 1]
                                     : &PresetStripCells(s)[id - s.member->firstCellId];
        POINT p{row->x + row->width / 2, row->y + row->height / 2};
        // The tables hold client coordinates while the mouse helpers take screen coordinates. The
        // result holds for the view at the time of the call; after extending or shrinking it has
        // to be worked out again.
        ClientToScreen(s.window, &p);
        return p;
    }
    void Click(PresetStripState &s, int id) {
        const POINT p = Centre(s, id);
        TestClick(p.x, p.y);
    }
    // Goes through real mouse input, so capture and hit testing take part. The target is worked
    // out after the press, from whatever view the strip has by then, and the halfway move makes
    // the pointer travel in two steps.
    void Drag(PresetStripState &s, int from, int to) {
        const POINT a = Centre(s, from);
        TestMouseDown(a.x, a.y);
        const POINT b = Centre(s, to);
        TestMouseMove((a.x + b.x) / 2, (a.y + b.y) / 2);
        TestMouseMove(b.x, b.y);
        TestMouseUp(b.x, b.y);
    }
    // Gives an empty box when there is no region, so callers need no null check of their own.
    static RECT RegionBox() {
        RECT box{0, 0, 0, 0};
        if (CanvasClipRegion)
            GetRgnBox(CanvasClipRegion, &box);
        return box;
    }
    // Sends what a scroll bar control sends: the code in the low word, the thumb position in the
    // high word and the bar's handle in lParam. The handle must be that of the bar belonging to
    // the current view.
    void Scroll(PresetStripState &s, int code, int thumb = 0) {
        HWND bar = s.extended ? s.extendedBar : s.normalBar;
        SendMessageA(s.window, WM_VSCROLL, MAKEWPARAM(code, thumb), LPARAM(bar));
    }

    HWND host_ = 0, canvas_ = 0, fake_ = 0;
};

// ---- Rows -------------------------------------------------------------------------------------------
TEST(PresetStripRows, ScrollCodesMoveTheRowWithinItsRange) {
    // The last row is 49 in the normal view (50 rows of ten slots) and 46 in the extended one,
    // which shows four rows at once. A page is four rows, so 10 goes up to 6, while 2 stops at 0
    // and 47 at 49. The thumb value 60000 must clamp to 46 and not turn negative as a signed word.
    // An expected -1 means that the code asks for no move.
    struct Case {
        int row, code, thumb, last, expected;
    } cases[] = {
        {0, SB_LINEUP, 0, 49, 0},
        {5, SB_LINEUP, 0, 49, 4},
        {49, SB_LINEDOWN, 0, 49, 49},
        {46, SB_LINEDOWN, 0, 46, 46},
        {45, SB_LINEDOWN, 0, 46, 46},
        {2, SB_PAGEUP, 0, 49, 0},
        {10, SB_PAGEUP, 0, 49, 6},
        {47, SB_PAGEDOWN, 0, 49, 49},
        {44, SB_PAGEDOWN, 0, 46, 46},
        {0, SB_THUMBPOSITION, 30, 49, 30},
        {0, SB_THUMBTRACK, 60000, 46, 46},
        {7, SB_ENDSCROLL, 0, 49, -1},
        {7, 99, 0, 49, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PresetStripScrollTarget(c.row, c.code, c.thumb, c.last), c.expected)
            << c.row << " code " << c.code;
    // Shrinking goes to the row of the last pick: r x 10 + c.
    EXPECT_EQ(PresetStripRowOfPick(0, 11), 0);
    // A pick is stored as top row x 10 + cell id, so the row is (pick - first cell) / 10: (21 -
    // 11) / 10 = 1. The 0 checked just above is smaller than the first cell id and still has to
    // give row 0, not a negative row.
    EXPECT_EQ(PresetStripRowOfPick(0 * 10 + 21, 11), 1); // slot 10
    EXPECT_EQ(PresetStripRowOfPick(0 * 10 + 11, 11), 0); // slot 0
    // 46 x 10 + 50 - 11 = 499, the last slot, which lies in row 49.
    EXPECT_EQ(PresetStripRowOfPick(46 * 10 + 50, 11), 49);
    // With cells from 21, as on the texture strip: 50 - 21 = 29, which is row 2. Taking off 11
    // here would give row 3.
    EXPECT_EQ(PresetStripRowOfPick(2 * 10 + 30, 21), 2);
}

TEST_F(PresetStripTest, EveryMemberKeepsItsRowsPlacesAndSlots) {
    // The expected values are written out and not read from the members, so a changed member table
    // fails here. Four strips grow upwards: 650 + 72 and 442 + 280 both end at 722. The texture
    // strip keeps its top at 73 and grows downwards, and its cells start at 21.
    struct Member {
        PresetStripState *state;
        void (*extend)(HWND);
        void (*shrink)(HWND);
        int *flag;
        StripPlace normal, extended;
        int firstCell, ownerCode;
    } members[] = {
        {&ClipStrip,
         ExtendClipWnd,
         ShrinkClipWnd,
         &ClipWndExtended,
         {0, 650, 729, 72},
         {0, 442, 729, 280},
         11,
         6},
        {&BshdStrip,
         ExtendBshdWnd,
         ShrinkBshdWnd,
         &BshdWndExtended,
         {0, 650, 729, 72},
         {0, 442, 729, 280},
         11,
         11},
        {&SshdStrip,
         ExtendSshdWnd,
         ShrinkSshdWnd,
         &SshdWndExtended,
         {0, 650, 729, 72},
         {0, 442, 729, 280},
         11,
         9},
        {&TshdStrip,
         ExtendTshdWnd,
         ShrinkTshdWnd,
         &TshdWndExtended,
         {146, 73, 583, 72},
         {146, 73, 583, 243},
         21,
         10},
        {&VshdStrip,
         ExtendVshdWnd,
         ShrinkVshdWnd,
         &VshdWndExtended,
         {0, 650, 729, 72},
         {0, 442, 729, 280},
         11,
         12},
    };
    for (Member &m : members) {
        PresetStripState &s = *m.state;
        SCOPED_TRACE(s.member->className);
        ASSERT_TRUE(s.window);
        EXPECT_EQ(s.member->firstCellId, m.firstCell);
        EXPECT_EQ(s.member->ownerCode, m.ownerCode);
        // The owner code must lead back to the same state, since the right-click list knows its
        // strip by that code.
        EXPECT_EQ(FindPresetStrip(m.ownerCode), &s);
        RECT r{};
        GetWindowRect(s.window, &r);
        EXPECT_EQ(r.left, m.normal.x);
        EXPECT_EQ(r.top, m.normal.y);
        EXPECT_EQ(r.right - r.left, m.normal.width);
        EXPECT_EQ(r.bottom - r.top, m.normal.height);
        // Normal view: rows 0..49, the last row shows slots 490..499.
        Scroll(s, SB_THUMBPOSITION, 49);
        EXPECT_EQ(s.scrollRow, 49);
        Scroll(s, SB_LINEDOWN);
        EXPECT_EQ(s.scrollRow, 49);
        EXPECT_EQ(GetScrollPos(s.normalBar, SB_CTL), 49);
        // Row 49 x 10 + cell 0 = 490. The normal view has ten cells, so the eleventh has no slot
        // and gives -1.
        EXPECT_EQ(PresetStripSlotOfCell(s, m.firstCell), 490);
        EXPECT_EQ(PresetStripSlotOfCell(s, m.firstCell + 9), 499);
        EXPECT_EQ(PresetStripSlotOfCell(s, m.firstCell + 10), -1);
        // Extending at row 49 shows rows 46..49.
        m.extend(s.window);
        EXPECT_EQ(*m.flag, 1);
        // Four visible rows starting at 49 would run past slot 499, so extending pulls the top row
        // back to 46.
        EXPECT_EQ(s.scrollRow, 46);
        EXPECT_EQ(GetScrollPos(s.extendedBar, SB_CTL), 46);
        GetWindowRect(s.window, &r);
        EXPECT_EQ(r.top, m.extended.y);
        EXPECT_EQ(r.bottom - r.top, m.extended.height);
        EXPECT_EQ(r.right - r.left, m.extended.width);
        // 46 x 10 + 39 = 499: the fortieth cell shows the last slot.
        EXPECT_EQ(PresetStripSlotOfCell(s, m.firstCell + 39), 499);
        Scroll(s, SB_LINEDOWN);
        EXPECT_EQ(s.scrollRow, 46);
        Scroll(s, SB_THUMBTRACK, 2);
        // From row 2 a page up would reach -2, so the row has to stop at 0.
        Scroll(s, SB_PAGEUP);
        EXPECT_EQ(s.scrollRow, 0);
        // A pick at slot 10 shrinks to row 1; at slot 0 to row 0.
        s.lastPick = 0 * 10 + m.firstCell + 10;
        // lastPick was set by hand, so shrinking is checked without a click: for cells from 11 the
        // pick is 21, and (21 - 11) / 10 gives row 1.
        m.shrink(s.window);
        EXPECT_EQ(*m.flag, 0);
        EXPECT_EQ(s.scrollRow, 1);
        EXPECT_EQ(GetScrollPos(s.normalBar, SB_CTL), 1);
        m.extend(s.window);
        s.lastPick = m.firstCell;
        m.shrink(s.window);
        EXPECT_EQ(s.scrollRow, 0);
        EXPECT_EQ(CanvasClipRegion, HRGN(0));
        // The real strips' states are global and not reset in SetUp, so the pick made up here is
        // taken back for later tests.
        s.lastPick = 0;
    }
}

TEST_F(PresetStripTest, LibraryCommandsRedrawFromTheCurrentRow) {
    ShowFake();
    ExtendPresetStrip(FakeStrip);
    Scroll(FakeStrip, SB_THUMBPOSITION, 20);
    TestPumpUntilIdle();
    // Ids 1 to 3 are the library buttons just in the extended view. In the normal view id 1 is
    // EXTD, which is why the strip is extended first.
    for (int id = 1; id <= 3; ++id) {
        const int pages = Calls.pages;
        Click(FakeStrip, id);
        EXPECT_EQ(Calls.commands[id - 1], 1);
        EXPECT_EQ(Calls.pages, pages + 1) << "button " << id;
        EXPECT_EQ(FakeStrip.scrollRow, 20);
        // Row 20 is still on top: 20 x 10 + 0 = 200 for the first cell, and 200 + 39 = 239 for the
        // last.
        EXPECT_EQ(PresetStripSlotOfCell(FakeStrip, 11), 200);
        EXPECT_EQ(PresetStripSlotOfCell(FakeStrip, 50), 239);
    }
    // A library command is no pick, so it leaves even an unpinned strip extended.
    EXPECT_EQ(FakeStrip.extended, 1);
}

// ---- Views and the clip region ----------------------------------------------------------------------
TEST_F(PresetStripTest, ExtendingSetsOneClipRegionAndASecondExtensionShrinksTheFirst) {
    ShowWindow(ClipStrip.window, SW_SHOW);
    Click(ClipStrip, 1); // EXTD
    ASSERT_EQ(ClipStrip.extended, 1);
    EXPECT_EQ(ClipWndExtended, 1);
    // The extended strip starts at screen y 442, which is 442 - 157 = 285 on the canvas. The part
    // above it stays drawable over the full width of 640.
    RECT box = RegionBox();
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 640);
    EXPECT_EQ(box.bottom, 285);
    // The texture strip extends next: the clip-art strip is shrunk before the new region is made.
    ExtendTshdWnd(TshdStrip.window);
    // Both the state and the member's flag must be back to 0. There is one region for the whole
    // canvas, so two extended strips could not both be cut out of it.
    EXPECT_EQ(ClipStrip.extended, 0);
    EXPECT_EQ(ClipWndExtended, 0);
    EXPECT_EQ(TshdWndExtended, 1);
    ASSERT_NE(CanvasClipRegion, HRGN(0));
    // The canvas left of x = 146 and below y = 316 (canvas coordinates: 316 - 157).
    EXPECT_TRUE(PtInRegion(CanvasClipRegion, 10, 10));
    // The texture strip covers x 146 to 729 and screen y 73 to 316, so what remains of the canvas
    // is not a rectangle. A bounding box would not show the gap, hence the single points.
    EXPECT_FALSE(PtInRegion(CanvasClipRegion, 300, 100));
    EXPECT_TRUE(PtInRegion(CanvasClipRegion, 300, 316 - kCanvasTop + 1));
    // Just inside the strip's bottom left corner: 146 is the first covered column, and canvas y
    // 158 lies one row above the edge at 159.
    EXPECT_FALSE(PtInRegion(CanvasClipRegion, 146, 316 - kCanvasTop - 1));
    ShrinkExtendedPanel();
    EXPECT_EQ(CanvasClipRegion, HRGN(0));
    EXPECT_EQ(CanvasInputHold, 1); // until the canvas's refocus timer has run
}

TEST_F(PresetStripTest, ThePinKeepsTheViewThroughPicksAndEscStillShrinks) {
    ShowFake();
    // Picks need full slots: an empty cell picks nothing.
    FullSlots[3] = FullSlots[17] = 1;
    ExtendPresetStrip(FakeStrip);
    EXPECT_EQ(FakeStrip.pinned, 0);
    Click(FakeStrip, 4); // PIN
    EXPECT_EQ(FakeStrip.pinned, 1);
    Click(FakeStrip, 11 + 3);
    Click(FakeStrip, 11 + 17);
    EXPECT_EQ(FakeStrip.extended, 1);
    EXPECT_EQ(Calls.applied, (std::vector<int>{3, 17}));
    // lastPick holds the row as well as the cell. Row 0 is on top here, so it is just 28.
    EXPECT_EQ(FakeStrip.lastPick, 11 + 17);
    EXPECT_TRUE(Calls.dropped.empty()); // a click on one cell is no copy
    SendMessageA(fake_, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(FakeStrip.extended, 0);
    EXPECT_EQ(FakeStrip.pinned, 0);
    // The last pick was 28, and (28 - 11) / 10 = 1.
    EXPECT_EQ(FakeStrip.scrollRow, 1);
    // Unpinned, a pick shrinks the strip at once.
    ExtendPresetStrip(FakeStrip);
    // The pin belongs to one extension: the shrink cleared it, and extending again does not bring
    // it back.
    EXPECT_EQ(FakeStrip.pinned, 0);
    // The view comes back at row 1, where cell 3 would be slot 13, which is empty. Scrolling to
    // row 0 makes it slot 3.
    Scroll(FakeStrip, SB_THUMBPOSITION, 0);
    Click(FakeStrip, 11 + 3);
    EXPECT_EQ(FakeStrip.extended, 0);
    EXPECT_EQ(FakeStrip.scrollRow, 0);
}

TEST_F(PresetStripTest, EscInTheNormalViewAndOtherKeysReachTheCanvas) {
    ShowFake();
    SendMessageA(fake_, WM_KEYDOWN, VK_ESCAPE, 0);
    SendMessageA(fake_, WM_KEYDOWN, 'A', 0);
    // The exact count shows that each key arrives once. In the normal view Esc has nothing to
    // shrink, so it is handed on like other keys.
    ASSERT_EQ(CanvasMessages.size(), 2u);
    EXPECT_EQ(CanvasMessages[0].wp, WPARAM(VK_ESCAPE));
    EXPECT_EQ(CanvasMessages[1].wp, WPARAM('A'));
}

TEST_F(PresetStripTest, ExtdPressedMovedOffAndReleasedElsewhereDoesNotExtend) {
    ShowFake();
    const POINT extd = Centre(FakeStrip, 1);
    const POINT cell = Centre(FakeStrip, 12);
    TestMouseDown(extd.x, extd.y);
    TestMouseMove(cell.x, cell.y);
    // Read this flag with care: it is 1 here with the pointer off the pressed button, and 0
    // further down once the pointer is back on it, although the mouse button is held both times.
    EXPECT_EQ(FakeStrip.leftPressed, 1);
    TestMouseUp(cell.x, cell.y);
    EXPECT_EQ(FakeStrip.extended, 0);
    EXPECT_TRUE(Calls.applied.empty());
    // Moving back onto it before the release does extend.
    TestMouseDown(extd.x, extd.y);
    TestMouseMove(cell.x, cell.y);
    TestMouseMove(extd.x, extd.y);
    EXPECT_EQ(FakeStrip.leftPressed, 0);
    TestMouseUp(extd.x, extd.y);
    EXPECT_EQ(FakeStrip.extended, 1);
    // The member's flag must follow the state's own field, since other code reads the flag.
    EXPECT_EQ(FakeExtended, 1);
}

// ---- Picks and drops ----------------------------------------------------------------------------------
TEST_F(PresetStripTest, DraggingAFullCellCopiesAndAnEmptyCellPicksNothing) {
    ShowFake();
    FullSlots[2] = 1;
    // Press and release lie on different cells, so this is a copy and no click: drop is called
    // with slot 6 and apply is not called.
    Drag(FakeStrip, 11 + 2, 11 + 6);
    EXPECT_EQ(Calls.dropped, (std::vector<int>{6}));
    EXPECT_EQ(Calls.droppedPicked, (std::vector<int>{1}));
    EXPECT_TRUE(Calls.applied.empty());
    EXPECT_EQ(PresetStripPicked(FakeStrip), 0); // every button-up clears the pick
    EXPECT_EQ(Calls.endButtonUps, 1);
    // From an empty cell nothing is picked, so the drop copies nothing.
    Drag(FakeStrip, 11 + 4, 11 + 7);
    // Drop is still called for an empty source. The picked flag of 0 is what tells it that there
    // is nothing to copy.
    EXPECT_EQ(Calls.droppedPicked.back(), 0);
    // Released over a button nothing is dropped.
    const size_t drops = Calls.dropped.size();
    Drag(FakeStrip, 11 + 2, 1);
    EXPECT_EQ(Calls.dropped.size(), drops);
    // EXTD needs the press as well as the release, so ending a drag on it does not extend the
    // strip.
    EXPECT_EQ(FakeStrip.extended, 0);
}

TEST_F(PresetStripTest, AnUnpinnedPickInTheExtendedViewCopiesNothingAfterTheShrink) {
    ShowFake();
    // The slot has to lie beyond the first row, so that the shrink moves the rows between the pick
    // and the end of the click.
    FullSlots[24] = 1;
    ExtendPresetStrip(FakeStrip);
    Click(FakeStrip, 11 + 24); // slot 24: the strip shrinks to row 2, where cell 35 would be slot 44
    EXPECT_EQ(FakeStrip.extended, 0);
    EXPECT_EQ(Calls.applied, (std::vector<int>{24}));
    // The shrink happens while the click is being handled. Working out the cell again afterwards
    // would find a different slot under the same id and copy slot 24 onto it.
    EXPECT_TRUE(Calls.dropped.empty());
}

TEST_F(PresetStripTest, ADragFromAPanelEndingOnTheLastClickedCellStoresOnly) {
    ShowFake();
    FullSlots[5] = 1;
    Click(FakeStrip, 11 + 5);
    ASSERT_EQ(Calls.applied.size(), 1u);
    // The image panel's preview is dragged onto the same cell: the press was on the panel.
    PendingModes[kPendingImagePick] = 1;
    // Centre gives screen coordinates, while the messages sent directly below carry client
    // coordinates, so the point is converted back.
    const POINT p = Centre(FakeStrip, 11 + 5);
    POINT client = p;
    ScreenToClient(fake_, &client);
    // The move and the release are sent without a press, which is what the strip sees when the
    // button went down on a panel.
    SendMessageA(fake_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    SendMessageA(fake_, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    // Still 1 from the first click. The release is on the same cell as that click, so comparing
    // cells alone would wrongly apply the preset again.
    EXPECT_EQ(Calls.applied.size(), 1u);
    EXPECT_EQ(Calls.dropped, (std::vector<int>{5}));
    EXPECT_EQ(PendingModes[kPendingImagePick], 0);
}

TEST_F(PresetStripTest, APressReleasedOverAnotherWindowIsNoClickForALaterDragFromAPanel) {
    ShowFake();
    FullSlots[5] = 1;
    // Pressed here, released over another window: the strip never sees that release.
    const POINT p = Centre(FakeStrip, 11 + 5);
    POINT client = p;
    ScreenToClient(fake_, &client);
    SendMessageA(fake_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    // Clears the pending modes as a release elsewhere would, but leaves the strip's own pressedId
    // alone.
    ClearPendingModes();
    // Checks the starting point of the test: the old press is still remembered. Without it the
    // rest would pass for no reason.
    ASSERT_EQ(FakeStrip.pressedId, 11 + 5);
    // The image panel's preview is then dragged onto that cell.
    PendingModes[kPendingImagePick] = 1;
    // This move comes with an image pending that the strip did not start itself. After it the
    // remembered press must no longer turn the release into a click.
    SendMessageA(fake_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    SendMessageA(fake_, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    EXPECT_TRUE(Calls.applied.empty());
    EXPECT_EQ(Calls.dropped, (std::vector<int>{5}));
}

TEST_F(PresetStripTest, APressOnAFullCellArmsTheCanvasPlacementUntilTheRelease) {
    ShowWindow(ClipStrip.window, SW_SHOW);
    // The record needs a width other than 0: an emptied slot reads back with width 0, as the
    // Delete test shows.
    ObjectRecord preset{};
    preset.kind = 2000;
    preset.width = 40;
    preset.height = 30;
    std::vector<uint32_t> thumb(size_t{kPresetThumbWidth} * kPresetThumbHeight, 0x336699);
    WriteClipArtShader(7, &preset, thumb.data());
    const POINT p = Centre(ClipStrip, 11 + 7);
    // Just the press, with no release yet, because the armed state lasts no longer than the button
    // is held.
    TestMouseDown(p.x, p.y);
    EXPECT_EQ(PendingModes[kPendingClipArtPreset], 1);
    EXPECT_EQ(ClipStrip.sourceSlot, 7);
    // Two things are armed by one press: the strip's own source slot for a copy to another cell,
    // and the drop flag with its slot for placing on the canvas.
    EXPECT_EQ(PendingClipArtDrop, 1);
    EXPECT_EQ(PendingClipArtSlot, 7);
    TestMouseUp(p.x, p.y);
    EXPECT_EQ(PendingModes[kPendingClipArtPreset], 0);
    EXPECT_EQ(PendingClipArtDrop, 0);
    // An empty cell arms nothing.
    const POINT q = Centre(ClipStrip, 11 + 8);
    TestMouseDown(q.x, q.y);
    EXPECT_EQ(PendingModes[kPendingClipArtPreset], 0);
    // The empty cell must also clear the 7 left by the press before it, or a drag from here would
    // copy the wrong slot.
    EXPECT_EQ(ClipStrip.sourceSlot, -1);
    TestMouseUp(q.x, q.y);
}

TEST_F(PresetStripTest, APressOnAFullTextureCellArmsTheDropOnTheTextPanelsFillButtons) {
    ImageFillRecord fill{};
    // The picture exists in the document's texture folder, where the library looks for it.
    ASSERT_TRUE(WriteSolidBmp(folder_ + "/TEXTURE/WOOD.BMP", 8, 8, 0x804020));
    // The record holds a full path with backslashes, built from the program folder, while the file
    // was written through folder_. Both have to name the same picture.
    std::snprintf(fill.path, sizeof fill.path, "%s\\TEXTURE\\WOOD.BMP", GetProgramFolder());
    std::vector<uint32_t> thumb(size_t{kSwatchThumbSide} * kSwatchThumbSide, 0x804020);
    WriteTextureShader(4, &fill, thumb.data());
    ShowWindow(TshdStrip.window, SW_SHOW);
    TestPumpUntilIdle();
    // Reads the slot back first, so a preset that was not stored fails here and not as a puzzling
    // press further down.
    ImageFillRecord back{};
    ASSERT_TRUE(ReadTextureShader(4, &back));
    ASSERT_NE(back.path[0], 0) << "stored";
    const POINT p = Centre(TshdStrip, 21 + 4);
    // The press goes through the screen, so no other window may cover this cell.
    EXPECT_EQ(WindowFromPoint(p), TshdStrip.window);
    TestMouseDown(p.x, p.y);
    EXPECT_EQ(PendingModes[kPendingTexturePreset], 1);
    EXPECT_EQ(TshdDraggedSlot, 4);
    EXPECT_EQ(TshdStrip.sourceSlot, 4);
    TestMouseUp(p.x, p.y);
    EXPECT_EQ(PendingModes[kPendingTexturePreset], 0);
    EXPECT_EQ(TshdStrip.sourceSlot, -1); // the texture strip's release always forgets it
}

TEST_F(PresetStripTest, RightClickOpensTheListForTheCellsSlotWithTheOwnerCode) {
    struct Case {
        PresetStripState *strip;
        int owner;
    } cases[] = {{&ClipStrip, 6}, {&BshdStrip, 11}, {&SshdStrip, 9}, {&TshdStrip, 10}, {&VshdStrip, 12}};
    for (const Case &c : cases) {
        PresetStripState &s = *c.strip;
        SCOPED_TRACE(s.member->className);
        ShowWindow(s.window, SW_SHOW);
        // Row 3 makes slot and cell differ: 3 x 10 + 4 = 34. At row 0 a mix-up of the two would go
        // unnoticed.
        Scroll(s, SB_THUMBPOSITION, 3);
        const int cell = s.member->firstCellId + 4;
        const ButtonEntry &row = PresetStripCells(s)[4];
        // The message goes straight to the window, so the cell's client coordinates are used
        // without conversion.
        SendMessageA(s.window, WM_RBUTTONDOWN, 0, MAKELPARAM(row.x + 3, row.y + 3));
        EXPECT_EQ(s.rightClickedCell, cell);
        EXPECT_EQ(GalleryContextSlot, 34);
        EXPECT_EQ(RBEditTarget, c.owner);
        // Outside the cells nothing opens.
        GalleryContextSlot = -1;
        // The slot was set to -1 just before, so a value left from the first click cannot pass for
        // a new one. The point (2, 2) lies in the margin outside the cells.
        SendMessageA(s.window, WM_RBUTTONDOWN, 0, MAKELPARAM(2, 2));
        EXPECT_EQ(GalleryContextSlot, -1);
        // Four of the strips share one place on the screen, so each is hidden before the next is
        // shown.
        ShowWindow(s.window, SW_HIDE);
    }
}

TEST_F(PresetStripTest, TheRightClickListsDeleteEmptiesTheSlotAndTheStripShowsIt) {
    // SetUp does not create the right-click list, so this test registers it, creates it and enters
    // it in PanelWindows itself.
    RegisterRBEditWnd(PlatInstance());
    HWND popup = CreateRBEditWnd(PlatInstance(), host_);
    ASSERT_TRUE(popup);
    PanelWindows[kPanelRBEditWnd] = popup;
    ObjectRecord preset{};
    preset.kind = 2000;
    preset.width = 50;
    std::vector<uint32_t> thumb(size_t{kPresetThumbWidth} * kPresetThumbHeight, 0x208040);
    WriteClipArtShader(2, &preset, thumb.data());
    ShowWindow(ClipStrip.window, SW_SHOW);
    TestPumpUntilIdle();
    const POINT cell = Centre(ClipStrip, 11 + 2);
    // A corner of the cell that the list, opened at the click, does not cover.
    const POINT corner{cell.x - 25, cell.y + 25};
    // Makes sure the thumbnail's colour is on the screen first. Otherwise the comparison after the
    // delete would prove nothing.
    EXPECT_EQ(TestScreenPixel(corner.x, corner.y) & 0xFFFFFF, 0x208040u);
    TestClick(cell.x, cell.y, 1);
    ASSERT_TRUE(IsWindowVisible(popup));
    EXPECT_EQ(RBEditTarget, kRBEditClipArt);
    EXPECT_EQ(GalleryContextSlot, 2);
    RECT list{};
    GetWindowRect(popup, &list);
    // Hits the entry by a fixed offset from the list's corner, so a change to the list's layout
    // needs a change here too.
    TestClick(list.left + 50, list.top + 90 + 15); // Delete
    EXPECT_FALSE(IsWindowVisible(popup));
    ObjectRecord read{};
    ReadClipArtShader(2, &read);
    // A deleted slot reads back as a record of width 0; the 50 stored above is gone.
    EXPECT_EQ(read.width, 0);
    // Lets waiting paint messages run before the pixel is read again.
    TestPumpUntilIdle();
    EXPECT_NE(TestScreenPixel(corner.x, corner.y) & 0xFFFFFF, 0x208040u); // the blank cell is drawn
    // TearDown clears five strip entries and this is not one of them, so the handle is taken out
    // here before the window goes.
    PanelWindows[kPanelRBEditWnd] = 0;
    DestroyWindow(popup);
}

// ---- The texture strip ---------------------------------------------------------------------------
TEST_F(PresetStripTest, TheTextureStripsToggleFollowsTheTaskAndItsLibraryButtonsStayOff) {
    PresetStripState &t = TshdStrip;
    const ButtonEntry &toggle = t.normalButtons[1];
    // The toggle is the second button of the normal view, id 2. Until it is enabled the hit test
    // gives 0 for it, the same as for empty ground.
    EXPECT_EQ(PresetStripHitTest(t, toggle.x + 2, toggle.y + 2), 0);
    EnableTshdWnd(t.window, 1);
    EXPECT_EQ(PresetStripHitTest(t, toggle.x + 2, toggle.y + 2), 2);
    // The right and bottom edges count as inside: x + width still hits, unlike a Windows RECT,
    // which leaves them out.
    EXPECT_EQ(PresetStripHitTest(t, toggle.x + toggle.width, toggle.y + toggle.height), 2); // edges hit
    ExtendTshdWnd(t.window);
    for (int id = 1; id <= 3; ++id) {
        const ButtonEntry &b = t.extendedButtons[id - 1];
        // These stay dead although the strip was just enabled: the enable call affects the toggle
        // and not the library buttons.
        EXPECT_EQ(PresetStripHitTest(t, b.x + 2, b.y + 2), 0) << "library button " << id;
    }
    EXPECT_EQ(PresetStripHitTest(t, 549 + 2, 203 + 2), 4);
    EXPECT_EQ(PresetStripHitTest(t, 545 + 2, 38 + 2), 5);
    EXPECT_EQ(PresetStripHitTest(t, 545 + 2, 6 + 2), 6);
    // Cells start at (9, 13) and lie 51 apart across and 58 down. The tenth column of the fourth
    // row is entry 39, so its id is 21 + 39 = 60.
    EXPECT_EQ(PresetStripHitTest(t, 9 + 51 * 9 + 1, 13 + 58 * 3 + 1), 60); // the last cell
    EnableTshdWnd(t.window, 0);
    // In the extended view the toggle has id 6, and disabling must reach it there too.
    EXPECT_EQ(PresetStripHitTest(t, 545 + 2, 6 + 2), 0);
    // The toggle shows the colour strip in its place as the current upper strip.
    EnableTshdWnd(t.window, 1);
    // Created without WS_VISIBLE, so the window can be visible below just because the toggle
    // showed it.
    HWND colours = CreateWindowExA(0, "StripTestHost", "", WS_CHILD, 146, 73, 583, 72, host_, 0,
                                   PlatInstance(), nullptr);
    PanelWindows[kPanelCshdWnd] = colours;
    ShowWindow(t.window, SW_SHOW);
    Click(t, 6);
    EXPECT_TRUE(IsWindowVisible(colours));
    EXPECT_EQ(CurrentSecondBar, colours);
    // Both globals let go of the window before it is destroyed, so TearDown and later tests meet
    // no dead handle.
    PanelWindows[kPanelCshdWnd] = 0;
    CurrentSecondBar = 0;
    DestroyWindow(colours);
}

// ---- The canvas's drags go on over the strips ------------------------------------------------------
TEST_F(PresetStripTest, MouseMessagesReachTheCanvasInItsCoordinatesWhileItsButtonIsDown) {
    // Set by hand to put the strips in the middle of a canvas drag. Without it they would treat
    // the moves as their own.
    CanvasButtonDown = 1;
    // The clip-art strip below the canvas: canvas y = 650 + 5 - 157.
    SendMessageA(ClipStrip.window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 5));
    // The texture strip above the canvas's top: a negative y, sent as a word above 30000.
    SendMessageA(TshdStrip.window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 5));
    ASSERT_EQ(CanvasMessages.size(), 2u);
    EXPECT_EQ(CanvasPointWord(LOWORD(CanvasMessages[0].lp)), 10);
    // 650 + 5 - 157 = 498, below the canvas's 480 rows: the point is passed on as it is and not
    // clamped to the canvas.
    EXPECT_EQ(CanvasPointWord(HIWORD(CanvasMessages[0].lp)), 650 + 5 - kCanvasTop);
    // 73 + 5 - 157 = -79, which as an unsigned 16-bit word is 65457. CanvasPointWord turns such a
    // large word back into the negative value.
    EXPECT_GT(HIWORD(CanvasMessages[1].lp), 30000);
    EXPECT_EQ(CanvasPointWord(LOWORD(CanvasMessages[1].lp)), 146 + 10);
    EXPECT_EQ(CanvasPointWord(HIWORD(CanvasMessages[1].lp)), 73 + 5 - kCanvasTop);
    // An object drag from the canvas ends on the clip-art strip itself, but still passes over the
    // background strip.
    ObjectDragActive = 1;
    CanvasMessages.clear();
    SendMessageA(ClipStrip.window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 5));
    SendMessageA(BshdStrip.window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 5));
    // One message and not two: the clip-art strip kept its move, as the possible target of the
    // object, and the background strip passed its move on.
    ASSERT_EQ(CanvasMessages.size(), 1u);
    SendMessageA(ClipStrip.window, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(ObjectDragActive, 0); // the release ended the canvas's drag
    EXPECT_EQ(CanvasButtonDown, 0);
}

TEST_F(PresetStripTest, OneScrollBarClickMovesOneRow) {
    ShowFake();
    // Taken after the first paint, so the count below covers the click alone.
    const int pages = Calls.pages;
    // The normal bar's lower arrow, at the bottom of (669, 6) 16 x 60.
    POINT arrow{669 + 8, 6 + 60 - 6};
    ClientToScreen(fake_, &arrow);
    TestClick(arrow.x, arrow.y);
    EXPECT_EQ(FakeStrip.scrollRow, 1);
    // One drawing per click: a scroll handled twice would show up here or in the row.
    EXPECT_EQ(Calls.pages, pages + 1);
    TestClick(arrow.x, arrow.y);
    EXPECT_EQ(FakeStrip.scrollRow, 2);
}

// ---- Looks ------------------------------------------------------------------------------------------
// The clip-art strip from a fixture library: stored cells show their thumbnails, empty ones the
// blank picture; the normal view looks the same before and after an extension.
struct StripHashes {
    uint64_t normal, extended;
};
StripHashes ClipStripHashes() {
    // Slots 0 and 3 are in the first row and appear in both views. Slots 12 and 25 are in the
    // second and third rows, so just the extended view shows them.
    for (int slot : {0, 3, 12, 25}) {
        ObjectRecord preset{};
        preset.kind = 2000;
        preset.width = 50;
        std::vector<uint32_t> thumb(size_t{kPresetThumbWidth} * kPresetThumbHeight);
        // The colour changes with the slot and with the pixel, so a thumbnail that is shifted,
        // swapped or cut off changes the hash.
        for (size_t i = 0; i < thumb.size(); ++i)
            thumb[i] = uint32_t(slot * 0x010203 + i * 0x000101) & 0xFFFFFF;
        WriteClipArtShader(slot, &preset, thumb.data());
    }
    ShowWindow(ClipStrip.window, SW_SHOW);
    TestPumpUntilIdle();
    RECT normal{0, 650, 729, 722};
    // Taken before the extension, so the same area can be compared after the strip has shrunk
    // again.
    const uint64_t normalHash = TestScreenHash(&normal);
    ExtendClipWnd(ClipStrip.window);
    TestPumpUntilIdle();
    RECT extended{0, 442, 729, 722};
    const uint64_t extendedHash = TestScreenHash(&extended);
    // Reads pixel (20, 20) of the fourth cell; cells lie 66 apart from x = 8. In a thumbnail 59
    // wide that is entry 20 x 59 + 20 = 1200, so the colour is 0x030609 + 1200 x 0x101 = 0x07BAB9.
    // Unlike a changed hash, a failure here tells which cell is wrong.
    EXPECT_EQ(TestScreenPixel(8 + 66 * 3 + 20, 442 + 9 + 20) & 0xFFFFFF,
              uint32_t(3 * 0x010203 + (20 * 59 + 20) * 0x000101) & 0xFFFFFF);
    EXPECT_EQ(TestScreenPixel(8 + 66 * 5 + 20, 442 + 9 + 20) & 0xFFFFFF, BlankPixel(59, 56, 20, 20));
    ShrinkClipWnd(ClipStrip.window);
    TestPumpUntilIdle();
    // Anything the extended view left behind in the lower 72 rows would show as a different hash.
    EXPECT_EQ(TestScreenHash(&normal), normalHash);
    return {normalHash, extendedHash};
}

// Both colour depths are checked against the same two values, so a change that looks right at one
// depth alone still fails. On a mismatch the tests print the hash they got in hex.
constexpr uint64_t kGoldenNormal = 0x5c6c7f5debff3f1cull;
constexpr uint64_t kGoldenExtended = 0xfdc48ae34eeb3d2dull;

TEST_F(PresetStripTest, TheClipArtStripMatchesItsGoldenLooksAt32Bits) {
    const StripHashes h = ClipStripHashes();
    EXPECT_EQ(h.normal, kGoldenNormal) << std::hex << h.normal;
    EXPECT_EQ(h.extended, kGoldenExtended) << std::hex << h.extended;
}

// Runs the same set-up on a 24-bit screen. Just the tests declared with this class use it; those
// of the base class are not repeated.
class PresetStripTest24 : public PresetStripTest {
  protected:
    TestOptions Options() override {
        TestOptions o;
        o.mode = {1024, 768, 24};
        return o;
    }
    void SetUp() override {
        PresetStripTest::SetUp();
        // Set after the base set-up, so the drawing done in the test body uses the depth that
        // Options() asked for.
        DisplayDepth = {24, 3};
    }
};

TEST_F(PresetStripTest24, TheClipArtStripMatchesItsGoldenLooksAt24Bits) {
    const StripHashes h = ClipStripHashes();
    EXPECT_EQ(h.normal, kGoldenNormal) << std::hex << h.normal;
    EXPECT_EQ(h.extended, kGoldenExtended) << std::hex << h.extended;
}

} // namespace
