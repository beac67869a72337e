// The mouse on a played page: the hit test, hover with its XOR focus frame and link cursor,
// presses and releases with the two drags between a group member and a run-time group object,
// the click actions one by one, and the group steps (position after, members shown and
// hidden), blinks and play-sequentially on a display window.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/sol_list.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "platform/gdi/gdi.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/click_actions.h"
#include "playout/play_loop.h"
#include "playout/playout.h"
#include "render/chain_walkers.h"
#include "render/engine.h"
#include "render/surfaces.h"
#include "tests/case_names.h"
#include "tools/sample_objects.h"

namespace {

// The page, the off-screen surfaces and the window all have this one size, so a page coordinate is
// also a window pixel and tests can read results with GetPixel directly.
constexpr int kW = 640, kH = 480;
// Each group is one bit of a mask. Group 2 is the one MakeGroup fills; group 3 never gets a list
// here, so it stands for an object that carries a group mask with no members listed.
constexpr uint16_t kGroup2 = 1 << 2, kGroup3 = 1 << 3;
constexpr int kMembers = 4;
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Gives every member a colour of its own, none of them black: member 1 is (40, 170, 120) and
// member 4 is (160, 80, 180). One pixel therefore tells which member is drawn, or that only the
// background is there.
COLORREF MemberColour(int n) {
    return RGB(40 * n, 200 - 30 * n, 100 + 20 * n);
}

// The display window's procedure without its creation (which opens the play files).
LRESULT CALLBACK TestDisplayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Returning 0 lets the creation go on, whereas -1 would make CreateWindowExA fail.
    if (message == WM_CREATE)
        return 0;
    // Validating without drawing keeps the pixels a test has put on the window. The update region
    // must still be emptied, because a window left invalid keeps getting paint messages.
    if (message == WM_PAINT) {
        ValidateRect(window, nullptr);
        return 0;
    }
    return DisplayWindowProc(window, message, wParam, lParam);
}

// Packs a position as mouse messages carry it, x in the low word and y in the high word: (120,
// 120) becomes 0x00780078. The masks stop a negative x from spilling into the y half.
LPARAM Point(int x, int y) {
    return static_cast<LPARAM>((y & 0xFFFF) << 16 | (x & 0xFFFF));
}

// Every test starts from a page that is playing with click actions armed, no groups and no mouse
// state. The code under test keeps its state in globals, so SetUp must set and TearDown must clear
// whatever a test can change, or one test would leak into the next.
class ClickActionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestStartHeadless();
        TestResetDialogHooks();
        PageSize = {kW, kH};
        // Size, last pixel and centre of the page: 640 by 480, 639 and 479, 320 and 240. These
        // have to agree with PageSize above.
        PageGeometry = {kW, kH, kW - 1, kH - 1, kW / 2, kH / 2};
        DisplayDepth = {32, 4};
        CreateSolidPatternBrushes();
        // A fatal failure here skips the test body, though gtest still runs TearDown.
        ASSERT_EQ(StartRenderEngine(), 0);
        HDC screen = GetDC(0);
        CreateOffscreenDCs(screen, kW, kH);
        ReleaseDC(0, screen);
        // Background cache and window both begin black, and black is what MemberHidden expects to
        // find where a member has been taken off. The cache can be filled only once the off-screen
        // DCs exist.
        Fill(BackgroundCacheSurface.dc, kBlack);
        WNDCLASSA wc{};
        wc.lpfnWndProc = TestDisplayProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "ClickActionDisplay";
        // The result is not looked at, because each test registers the same class name again; the
        // creation below only needs the class to exist.
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "ClickActionDisplay", "", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, 0, 0,
                                  PlatInstance(), 0u);
        // Messages left from the creation are handled before the window is filled, so they cannot
        // disturb the black start.
        TestPumpUntilIdle();
        dc_ = GetDC(window_);
        Fill(dc_, kBlack);
        DisplayWindowHandle = window_;
        PlayingFlag = 1;
        PlayActive = 1;
        PlayStarted = 1;
        ClickActionsArmed = 1;
        // Zero means that no key was sent yet, so a later 13 (Enter) must come from the click
        // under test.
        AdvanceKey = 0;
        BreakKey = 27;
        BreakPending = 0;
        PlayStopRequested = 0;
        // Pages count from 1 but the page indexes from 0: index 1 below is page 2, the first page
        // of the range 2 to 5. The go-to and play-page cases of the action table depend on these
        // limits.
        DocumentPlaySettings.firstPage = 2;
        DocumentPlaySettings.lastPage = 5;
        RequestedPageIndex = CurrentPageIndex = 1;
        // The doubled percent sign leaves a single %s in the stored text, which is where the
        // program's name goes when a start fails.
        std::snprintf(MessageTable[239], kTextLineSlotSize, "%%s could not be started.");
        ClearGroupLists();
        ResetGroupStepForTests();
        ClearPlayMouseState();
        ResetGroupAreaRedrawsForTests();
        // The cursor is shared state too; starting from the arrow makes a change to the hand
        // visible.
        SetCursor(LoadCursorA(0, IDC_ARROW));
    }
    void TearDown() override {
        ClickActionsArmed = 0;
        PlayStarted = 0;
        PlayActive = 0;
        PlayingFlag = 0;
        BreakPending = 0;
        PlayStopRequested = 0;
        ClearPlayMouseState();
        ResetGroupStepForTests();
        // The group lists hold handles of objects in the shown chain, so they go before the
        // objects do.
        FreeGroupLists();
        if (ShownObjectList)
            FreeObjectChain(ShownObjectList);
        // Add links each new object to whatever this handle holds, so a stale value would chain
        // the next test's first object to freed memory.
        ShownObjectList = 0;
        MessageTable[239][0] = 0;
        // The DC belongs to the window and is given back while the window still exists.
        ReleaseDC(window_, dc_);
        DisplayWindowHandle = 0;
        DestroyWindow(window_);
        FreeOffscreenDCs();
        FreeCharAttrSounds(&EngineCharRecord);
        FreeRenderEngine();
        RenderEngineState = 0;
        DeleteSolidPatternBrushes();
        TestStop();
    }

    static void Fill(HDC dc, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, kW, kH};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }

    // An object put at the head of the shown objects (on top of those before it).
    HGLOBAL Add(int x, int y, int w, int h, COLORREF colour, uint16_t mask = 1, int16_t action = LinkNone) {
        // With the default mask of 1 an object counts as belonging to no group: the cursor test
        // sees an arrow over it, and RunGroupStep does nothing for that mask.
        HGLOBAL o = NewSampleShape(ObjectShapeA, x, y, w, h, colour);
        {
            LockedBlock<ObjectRecord> r(o);
            // The link record is initialised before the action is stored, so that the action is
            // not overwritten.
            InitObjectLinkRecord(&r->link);
            r->groupMask = mask;
            r->link.up.uType = action;
            r->next = ShownObjectList;
        }
        // Linking through next makes the chain own the object: TearDown frees the whole chain from
        // this head, and tests need not free what they add.
        ShownObjectList = o;
        return o;
    }

    // Group 2: four members side by side, each in its own colour, hidden and not drawn.
    void MakeGroup(bool shown = false) {
        // Members start at x 20, 120, 220 and 320, each 60 wide with a gap of 40, so no member
        // covers another. They join the group list in the order of their numbers, and a group
        // position of 3 therefore means members_[3]; index 0 stays unused.
        for (int n = 1; n <= kMembers; n++) {
            members_[n] = Add(20 + (n - 1) * 100, 40, 60, 40, MemberColour(n), kGroup2);
            AddToGroupList(kGroup2, members_[n]);
            SetFlags(members_[n], shown ? 0 : ObjectHidden);
        }
        // Drawing happens only for a shown group. Otherwise the flags say hidden and the window
        // stays black, which is the state MemberHidden checks.
        if (shown)
            RenderObjectChain(dc_, nullptr, ShownObjectList, ShownObjectList, 0);
    }

    // Replaces the whole flags word instead of adding a bit, so passing 0 also unlocks and
    // unhides. After a hit test has run, a change shows in the next one only once
    // ClearPlayMouseState has dropped the hit list.
    static void SetFlags(HGLOBAL o, uint16_t flags) {
        LockedBlock<ObjectRecord> r(o);
        r->flags = flags;
    }
    static uint16_t Flags(HGLOBAL o) {
        LockedBlock<ObjectRecord> r(o);
        return r->flags;
    }
    static POINT Pos(HGLOBAL o) {
        LockedBlock<ObjectRecord> r(o);
        return POINT{r->x, r->y};
    }
    static ObjectLinkRecord &Link(HGLOBAL o) {
        LockedBlock<ObjectRecord> r(o);
        return r->link;
    }
    // A group's position is kept in the number of its list's head node, where 0 means that no
    // member has been stepped to yet. The -1 marks a mask without a list and cannot be mistaken
    // for a position.
    static int Position(uint16_t mask) {
        LockedBlock<SolListNode> node(GroupLists[GroupNumberOfMask(mask)].head);
        return node ? static_cast<int>(node->number) : -1;
    }
    // The group must already have a list, since there is no node to write to otherwise; call
    // MakeGroup first.
    static void SetPosition(uint16_t mask, int pos) {
        LockedBlock<SolListNode> node(GroupLists[GroupNumberOfMask(mask)].head);
        node->number = static_cast<uint32_t>(pos);
    }
    // Reads the middle of the member's place, for member 3 the pixel (250, 60), well away from its
    // edges.
    COLORREF MemberPixel(int n) const { return GetPixel(dc_, 20 + (n - 1) * 100 + 30, 60); }
    // Flag and pixel must both agree, so a step that changes the flag without drawing, or draws
    // without changing the flag, fails. A member marked visible but not yet drawn is neither shown
    // nor hidden by these two checks.
    bool MemberShown(int n) const {
        return !(Flags(members_[n]) & ObjectHidden) && MemberPixel(n) == MemberColour(n);
    }
    bool MemberHidden(int n) const { return (Flags(members_[n]) & ObjectHidden) && MemberPixel(n) == kBlack; }

    // SendMessageA returns after the window procedure has run, so a test can check the globals and
    // pixels at once without pumping messages.
    void Move(int x, int y) { SendMessageA(window_, WM_MOUSEMOVE, 0, Point(x, y)); }
    // The press carries position 0, 0 and still lands on the object under the last Move. Call Move
    // first, or there is no object to press.
    void Down() { SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, 0); }
    void Up(int x, int y) { SendMessageA(window_, WM_LBUTTONUP, 0, Point(x, y)); }
    void Click(int x, int y) {
        Move(x, y);
        Down();
        Up(x, y);
    }

    HWND window_ = 0;
    HDC dc_ = 0;
    HGLOBAL members_[kMembers + 1] = {};
};

// ---- Hit test --------------------------------------------------------------------------------
TEST_F(ClickActionTest, HitTestTakesTheTopmostVisibleUnlockedObjectEdgesIncluded) {
    // The lower object covers 10 to 109 both ways and the upper one 50 to 69. That makes 69 the
    // last pixel of the upper object, 70 already the lower one, and 110 nothing at all.
    HGLOBAL below = Add(10, 10, 100, 100, RGB(1, 1, 1));
    HGLOBAL above = Add(50, 50, 20, 20, RGB(2, 2, 2));
    EXPECT_EQ(HitTestPlayObject(55, 55), above);
    EXPECT_EQ(HitTestPlayObject(50, 50), above);
    EXPECT_EQ(HitTestPlayObject(69, 69), above);
    EXPECT_EQ(HitTestPlayObject(70, 70), below);
    EXPECT_EQ(HitTestPlayObject(109, 109), below);
    EXPECT_EQ(HitTestPlayObject(110, 50), 0u);
    SetFlags(above, ObjectHidden);
    ClearPlayMouseState(); // the hit list is made again at every wait
    EXPECT_EQ(HitTestPlayObject(55, 55), below) << "a hidden object is passed over";
    SetFlags(above, 0);
    SetFlags(below, ObjectLocked);
    ClearPlayMouseState(); // the hit list is made again at every wait
    EXPECT_EQ(HitTestPlayObject(20, 20), 0u) << "a locked object is passed over";
    // An image's rectangle rises from its bottom line.
    HGLOBAL image = NewSampleObject(ObjectImage, 300, 200, 40, 30);
    {
        LockedBlock<ObjectRecord> r(image);
        r->next = ShownObjectList;
    }
    ShownObjectList = image;
    ClearPlayMouseState(); // the hit list is made again at every wait
    // With its bottom line at y 200 and a height of 30, the image covers rows 171 to 200, both
    // included; across it runs from 300 to 339 like other objects.
    EXPECT_EQ(HitTestPlayObject(300, 171), image);
    EXPECT_EQ(HitTestPlayObject(339, 200), image);
    EXPECT_EQ(HitTestPlayObject(300, 170), 0u);
    EXPECT_EQ(HitTestPlayObject(300, 201), 0u);
}

// ---- Hover, focus frame and cursor -------------------------------------------------------------
TEST_F(ClickActionTest, TheFocusFrameDrawnTwiceLeavesTheScreenUnchanged) {
    HGLOBAL o = Add(100, 100, 80, 60, RGB(90, 90, 200), 1, LinkNextPage);
    // A focus type of 1 gives this object a frame while the mouse is over it.
    Link(o).focus.dType = 1;
    RenderObjectChain(dc_, nullptr, ShownObjectList, ShownObjectList, 0);
    std::vector<COLORREF> before;
    // The area read is 90 by 70 pixels, the object with a margin of 5 on each side, so frame
    // pixels left just outside the object would be noticed as well.
    for (int y = 95; y < 165; y++)
        for (int x = 95; x < 185; x++)
            before.push_back(GetPixel(dc_, x, y));
    Move(120, 120);
    EXPECT_EQ(PlayHoverObject, o);
    // Row 5, column 5 of the saved area is the pixel (100, 100), the object's own top left corner.
    EXPECT_NE(GetPixel(dc_, 100, 100), before[5 * 90 + 5]) << "the frame is on the screen";
    Move(400, 400);
    EXPECT_EQ(PlayHoverObject, 0u);
    std::vector<COLORREF> after;
    for (int y = 95; y < 165; y++)
        for (int x = 95; x < 185; x++)
            after.push_back(GetPixel(dc_, x, y));
    EXPECT_EQ(after, before);
}

TEST_F(ClickActionTest, TheFocusFrameIsTakenOffBeforeTheActionRuns) {
    HGLOBAL o = Add(100, 100, 80, 60, RGB(90, 90, 200), 1, LinkNextPage);
    Link(o).focus.dType = 1;
    RenderObjectChain(dc_, nullptr, ShownObjectList, ShownObjectList, 0);
    // Saved before the mouse comes near, so it is the corner's colour without a frame.
    const COLORREF corner = GetPixel(dc_, 100, 100);
    Move(120, 120);
    Down();
    EXPECT_EQ(GetPixel(dc_, 100, 100), corner) << "the press takes the frame off";
    Move(125, 125);
    EXPECT_NE(GetPixel(dc_, 100, 100), corner) << "moving on the object brings it back";
    // The release has to take off the frame that the last move drew and forget the hovered object;
    // a frame still on the screen when the page goes on would later be XORed onto other pixels.
    Up(125, 125);
    EXPECT_EQ(AdvanceKey, 13);
    EXPECT_EQ(GetPixel(dc_, 100, 100), corner);
    EXPECT_EQ(PlayHoverObject, 0u);
}

TEST_F(ClickActionTest, TheLinkCursorShowsOverObjectsWithAnActionOrAGroup) {
    Add(10, 10, 50, 50, RGB(1, 1, 1));
    Add(100, 10, 50, 50, RGB(1, 1, 1), 1, LinkNextPage);
    // This object has no action, only a group mask, and that alone is enough for the hand.
    Add(200, 10, 50, 50, RGB(1, 1, 1), kGroup3);
    const HCURSOR hand = LoadCursorA(0, IDC_HAND), arrow = LoadCursorA(0, IDC_ARROW);
    struct Step {
        int x;
        HCURSOR cursor;
    };
    // Hand and arrow take turns, so each step needs a real change of cursor and none passes
    // because of the one before. The last step, at x 400, is over no object.
    for (const Step &s : {Step{120, hand}, Step{20, arrow}, Step{220, hand}, Step{400, arrow}}) {
        Move(s.x, 30);
        EXPECT_EQ(GetCursor(), s.cursor) << "at x " << s.x;
        EXPECT_EQ(PlayLinkCursorShown, s.cursor == hand ? 1 : 0);
    }
}

TEST_F(ClickActionTest, WithoutArmedClickActionsThereIsNoLinkCursorAndAClickJustAdvances) {
    HGLOBAL o = Add(100, 100, 80, 60, RGB(1, 1, 1), 1, LinkExit);
    Link(o).focus.dType = 1;
    // Switched off after SetUp armed it. The object has both an action and a frame type, so
    // anything that ignores the switch would show up in the checks below.
    ClickActionsArmed = 0;
    Click(120, 120);
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_ARROW));
    EXPECT_EQ(PlayHoverObject, 0u);
    EXPECT_EQ(AdvanceKey, 13) << "the click advances";
    EXPECT_EQ(PlayStopRequested, 0) << "the Exit action is not taken";
    EXPECT_EQ(BreakPending, 0);
}

TEST_F(ClickActionTest, APressLeavesTheObjectAndTheReleaseEndsThePress) {
    HGLOBAL o = Add(100, 100, 80, 60, RGB(1, 1, 1), 1, LinkNextPage);
    Move(120, 120);
    Down();
    EXPECT_EQ(PlayPressActive, 1);
    // The object moves from the hover state to the press state, which is what the release later
    // compares with or acts on.
    EXPECT_EQ(PlayPressedObject, o);
    EXPECT_EQ(PlayHoverObject, 0u) << "the hovered object is forgotten";
    Up(120, 120);
    EXPECT_EQ(PlayPressActive, 0);
    EXPECT_EQ(PlayPressedObject, 0u);
    EXPECT_EQ(AdvanceKey, 13);
}

TEST_F(ClickActionTest, AReleaseOverNothingRunsNoAction) {
    Add(100, 100, 80, 60, RGB(1, 1, 1), 1, LinkExit);
    Move(120, 120);
    // The press is on an Exit object, so a release that acted without looking at its own position
    // would stop play.
    Down();
    Up(400, 400);
    EXPECT_EQ(PlayStopRequested, 0);
    EXPECT_EQ(PlayPressActive, 0);
}

// ---- Click actions, one by one ---------------------------------------------------------------------
struct ActionCase {
    const char *name;
    int16_t action;
    int32_t pageNum;
    // 13 is Enter, which moves play on; 0 means that the action left the key alone.
    int advanceKey;
    int requested; // RequestedPageIndex after
    int current;   // CurrentPageIndex after
    int boxes;     // message boxes shown
    int stop;      // PlayStopRequested, BreakPending after; BreakKey 27 when set
};

class ClickActionTable : public ClickActionTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ClickActionTable, TheReleaseOverThePressedObjectTakesItsAction) {
    const ActionCase &c = GetParam();
    HGLOBAL o = Add(100, 100, 80, 60, RGB(1, 1, 1), 1, c.action);
    Link(o).up.pageNum = c.pageNum;
    if (c.action == LinkExternalProgram)
        SetLinkProgramBlock(&Link(o), "/no/such/folder/program-that-is-not-there");
    // SetUp puts 27 here, which would hide whether Exit sets the key itself.
    BreakKey = 0;
    if (c.boxes)
        TestQueueMessageBoxAnswer(IDOK);
    // ShowCursor returns the count after its change, so one less is the count before it, and the
    // FALSE call puts it back. From 0 the first call returns 1, the value kept is 0, and the count
    // ends at 0 again.
    const int cursorCount = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    Click(120, 120);
    EXPECT_EQ(AdvanceKey, c.advanceKey);
    EXPECT_EQ(RequestedPageIndex, c.requested);
    EXPECT_EQ(CurrentPageIndex, c.current);
    EXPECT_EQ(TestMessageBoxCount(), c.boxes);
    EXPECT_EQ(PlayStopRequested, c.stop);
    EXPECT_EQ(BreakPending, c.stop);
    EXPECT_EQ(BreakKey, c.stop ? 27 : 0);
    // Hiding and showing must balance within the action: one hide too many would leave the count
    // lower and the mouse invisible.
    EXPECT_EQ(ShowCursor(TRUE) - 1, cursorCount) << "the cursor is shown again after a played page";
    ShowCursor(FALSE);
    if (c.action == LinkExternalProgram) {
        EXPECT_NE(TestLastMessageBox().text.find("program-that-is-not-there could not be started."),
                  std::string::npos);
    }
}

// After the name come the action, its page number and the expected values. Go to page 4 lies in
// the range 2 to 5 and requests index 3, with no current page left; pages 6 and 1 lie outside, so
// the indexes stay at 1 though Enter is still sent. A play-page action outside the range sends no
// key.
INSTANTIATE_TEST_SUITE_P(
    Actions, ClickActionTable,
    ::testing::Values(ActionCase{"NextSendsEnter", LinkNextPage, 0, 13, 1, 1, 0, 0},
                      ActionCase{"GoToInsideTheRangeRequestsThePage", LinkGotoPage, 4, 13, 3, kNoPlayPage, 0,
                                 0},
                      ActionCase{"GoToOutsideTheRangeJustGoesOn", LinkGotoPage, 6, 13, 1, 1, 0, 0},
                      ActionCase{"GoToBelowTheRangeJustGoesOn", LinkGotoPage, 1, 13, 1, 1, 0, 0},
                      // Inside the range the page is played over the screen: with no play
                      // index open it says so in its box.
                      ActionCase{"PlayPageInsideTheRangePlaysIt", LinkPlayObject, 5, 0, 1, 1, 1, 0},
                      ActionCase{"PlayPageOutsideTheRangeDoesNothing", LinkPlayObject, 7, 0, 1, 1, 0, 0},
                      ActionCase{"ExitStopsPlay", LinkExit, 0, 27, 1, 1, 0, 1},
                      ActionCase{"AProgramThatCannotStartIsNamed", LinkExternalProgram, 0, 0, 1, 1, 1, 0},
                      ActionCase{"NoActionDoesNothing", LinkNone, 0, 0, 1, 1, 0, 0}),
    [](const auto &info) { return CaseName(info.param.name); });

TEST_F(ClickActionTest, TheSoundActionGivesItsRecordTheBlocksFileName) {
    HGLOBAL o = Add(100, 100, 80, 60, RGB(1, 1, 1), 1, LinkSound);
    HGLOBAL block = AllocRecordBlock<LinkBlock>();
    {
        LockedBlock<LinkBlock> b(block);
        b->kind = LinkBlockSound;
        // The block starts with only a path in it; the click has to make the sound record's file
        // name handle from that path.
        b->sound.loaded = 1;
        std::strcpy(b->path, "C:\\SOUNDS\\CHIME.WAV");
    }
    Link(o).up.hObj = block;
    Click(120, 120);
    char name[kStringFieldBytes] = {};
    HGLOBAL fileName;
    {
        LockedBlock<LinkBlock> b(block);
        fileName = b->sound.fileName;
    }
    // Fatal, because the copy below needs a real handle.
    ASSERT_NE(fileName, 0u);
    CopyStringHandleOut(name, &fileName);
    EXPECT_STREQ(name, "C:\\SOUNDS\\CHIME.WAV");
    // A second click keeps the name it has.
    Click(120, 120);
    LockedBlock<LinkBlock> b(block);
    // Comparing the handle, not the text, shows that the name was not made a second time.
    EXPECT_EQ(b->sound.fileName, fileName);
}

TEST_F(ClickActionTest, AGroupMemberWithoutActionBecomesTheCurrentGroup) {
    MakeGroup();
    Click(20 + 30, 60); // member 1 (hidden objects cannot be hit: show it)
    // A group mask of -1 means that no group is current.
    EXPECT_EQ(CurrentGroupStep.groupMask, -1) << "a hidden member is not hit";
    SetFlags(members_[1], 0);
    ClearPlayMouseState(); // as the play loop does before every wait
    Click(20 + 30, 60);
    EXPECT_EQ(CurrentGroupStep.groupMask, kGroup2);
    EXPECT_EQ(CurrentGroupStep.count, kMembers);
    EXPECT_EQ(Position(kGroup2), 0) << "no step parameters yet: nothing runs";
    // With step parameters chosen, clicking the member runs the step on its group.
    CurrentGroupStep.hasParams = 1;
    // Kind 3 moves to the next member, and from position 0 it arrives at 2, as the step table
    // below also expects.
    CurrentGroupStep.params = GroupStepParams{3, 1, 0, 0, 0, 0, 0, 1};
    Click(20 + 30, 60);
    EXPECT_EQ(Position(kGroup2), 2);
}

TEST_F(ClickActionTest, AGroupActionInEditModeActsOnItsOwnGroupAndKeepsTheCurrentStep) {
    MakeGroup();
    HGLOBAL button = Add(500, 300, 60, 40, RGB(1, 1, 1), 1, LinkGroup);
    ObjectLinkRecord &link = Link(button);
    // Command 1 is the edit mode: the object names its own group and member count, and the step
    // runs at once whether or not a group is current.
    link.up.cmd = 1;
    link.up.grp = kGroup2;
    link.up.Total = kMembers;
    link.up.Dir = 3;
    link.up.visib = 0;
    Click(520, 320);
    EXPECT_EQ(Position(kGroup2), 2);
    EXPECT_TRUE(MemberShown(2));
    EXPECT_EQ(CurrentGroupStep.groupMask, -1);
    EXPECT_EQ(CurrentGroupStep.hasParams, 0);
}

TEST_F(ClickActionTest, AGroupActionInRunTimeModeSetsTheStepAndRunsItOnTheCurrentGroup) {
    MakeGroup();
    HGLOBAL button = Add(500, 300, 60, 40, RGB(1, 1, 1), 1, LinkGroup);
    // Command 2 is the run-time mode: the object supplies only the step, and the group comes from
    // CurrentGroupStep. The first click therefore just stores the parameters, and the second, once
    // a group is set, runs kind 4 and goes to the last member.
    Link(button).up.cmd = 2;
    Link(button).up.Dir = 4;
    Click(520, 320);
    EXPECT_EQ(CurrentGroupStep.hasParams, 1);
    EXPECT_EQ(CurrentGroupStep.params.Dir, 4);
    EXPECT_EQ(Position(kGroup2), 0) << "no current group: nothing runs";
    CurrentGroupStep.groupMask = kGroup2;
    CurrentGroupStep.count = kMembers;
    Click(520, 320);
    EXPECT_EQ(Position(kGroup2), kMembers);
    EXPECT_TRUE(MemberShown(kMembers));
}

// ---- The two drags ---------------------------------------------------------------------------------
TEST_F(ClickActionTest, DraggingAGroupMemberOntoARunTimeGroupObjectRunsItsStepOnThatGroup) {
    MakeGroup();
    // Member 1 must be visible to be hit by the press; the others stay hidden, so member 2 can
    // only appear through the step.
    SetFlags(members_[1], 0);
    HGLOBAL button = Add(500, 300, 60, 40, RGB(1, 1, 1), 1, LinkGroup);
    Link(button).up.cmd = 2;
    Link(button).up.Dir = 3;
    Move(50, 60);
    Down();
    // The press already notes the member's group and count, and the release over the button adds
    // the step to run on it.
    EXPECT_EQ(PlayPressCapture.groupMask, kGroup2);
    EXPECT_EQ(PlayPressCapture.count, kMembers);
    Move(520, 320);
    Up(520, 320);
    EXPECT_EQ(CurrentGroupStep.groupMask, kGroup2);
    EXPECT_EQ(CurrentGroupStep.params.Dir, 3);
    EXPECT_EQ(Position(kGroup2), 2);
    EXPECT_TRUE(MemberShown(2));
}

TEST_F(ClickActionTest, DraggingARunTimeGroupObjectOntoAGroupMemberRunsTheStepOnItsGroup) {
    MakeGroup();
    SetFlags(members_[3], 0);
    HGLOBAL button = Add(500, 300, 60, 40, RGB(1, 1, 1), 1, LinkGroup);
    Link(button).up.cmd = 2;
    Link(button).up.Dir = 1;
    Move(520, 320);
    Down();
    // In this direction the press notes the step and the release supplies the group. Kind 1 goes
    // to the first member, so the position becomes 1 although the drag ends on member 3.
    EXPECT_EQ(PlayPressCapture.hasParams, 1);
    Move(250, 60); // member 3
    Up(250, 60);
    EXPECT_EQ(CurrentGroupStep.groupMask, kGroup2);
    EXPECT_EQ(CurrentGroupStep.params.Dir, 1);
    EXPECT_EQ(Position(kGroup2), 1);
    EXPECT_TRUE(MemberShown(1));
}

TEST_F(ClickActionTest, ADragThatIsNeitherFormRunsNoAction) {
    HGLOBAL next = Add(100, 100, 60, 40, RGB(1, 1, 1), 1, LinkNextPage);
    HGLOBAL exit = Add(300, 100, 60, 40, RGB(1, 1, 1), 1, LinkExit);
    HGLOBAL edit = Add(100, 300, 60, 40, RGB(1, 1, 1), 1, LinkGroup);
    // An edit-mode group object takes no part in drags; only command 2 would make one of the two
    // forms.
    Link(edit).up.cmd = 1;
    HGLOBAL plain = Add(300, 300, 60, 40, RGB(1, 1, 1), kGroup3);
    MakeGroup();
    struct Drag {
        HGLOBAL from, to;
    };
    // Both directions of two pairs: two ordinary actions, and a group object with an edit-mode
    // group action. No round may leave anything behind, since the checks run after each one
    // against the same starting values.
    for (const Drag &d : {Drag{next, exit}, Drag{exit, next}, Drag{plain, edit}, Drag{edit, plain}}) {
        const POINT a = Pos(d.from), b = Pos(d.to);
        Move(a.x + 10, a.y + 10);
        Down();
        Move(b.x + 10, b.y + 10);
        Up(b.x + 10, b.y + 10);
        EXPECT_EQ(AdvanceKey, 0);
        EXPECT_EQ(PlayStopRequested, 0);
        EXPECT_EQ(CurrentGroupStep.groupMask, -1);
        EXPECT_EQ(PlayPressActive, 0);
    }
}

// ---- Group steps -----------------------------------------------------------------------------
struct StepCase {
    const char *name;
    // In these tests kinds 1 to 4 go to the first, previous, next and last member, 5 goes to
    // member DirVal, 6 takes the whole group, 7 blinks and 8 plays sequentially. A visib of 0
    // shows, 1 hides, 2 shows then hides, 3 hides then shows.
    int Dir, DirVal, visib;
    int before;      // position before
    bool startShown; // members drawn and visible before
    int after;       // position after
    // A member in neither set would go unchecked, so each row names all four.
    std::set<int> shown, hidden;
};

class GroupStepTable : public ClickActionTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(GroupStepTable, PositionAndMembersAfterTheStep) {
    const StepCase &c = GetParam();
    MakeGroup(c.startShown);
    // Comes after MakeGroup, which creates the list node that holds the position.
    SetPosition(kGroup2, c.before);
    RunGroupStep(kGroup2, kMembers, c.Dir, c.DirVal, c.visib, 0, 0, 0, 0, 1);
    EXPECT_EQ(Position(kGroup2), c.after);
    for (int n : c.shown)
        EXPECT_TRUE(MemberShown(n)) << "member " << n << " shown";
    for (int n : c.hidden)
        EXPECT_TRUE(MemberHidden(n)) << "member " << n << " hidden";
}

// With visib 0 or 2 the position moves first and the new member is drawn; with 1 or 3 the old
// member is handled and the position moves afterwards. From 2 with kind 3, visib 1 hides member 2
// and ends at 3, whereas from 1 visib 2 moves to 2, shows it and hides it again. Next wraps from 4
// to 1 and previous from 1 to 4.
INSTANTIATE_TEST_SUITE_P(
    Steps, GroupStepTable,
    ::testing::Values(StepCase{"NextFromTheLastWrapsToTheFirst", 3, 1, 0, 4, false, 1, {1}, {2, 3, 4}},
                      StepCase{"NextFromNoneShowsTheSecond", 3, 1, 0, 0, false, 2, {2}, {1, 3, 4}},
                      StepCase{"NextHidesThePrevious", 3, 1, 0, 2, true, 3, {1, 3, 4}, {2}},
                      StepCase{"PreviousFromTheFirstWrapsToTheLast", 2, 1, 0, 1, true, 4, {2, 3, 4}, {1}},
                      StepCase{"FirstShowsTheFirst", 1, 1, 0, 3, true, 1, {1, 2, 4}, {3}},
                      StepCase{"LastShowsTheLast", 4, 1, 0, 2, false, 4, {4}, {1, 2, 3}},
                      StepCase{"GoToObjectHidesNothing", 5, 3, 0, 1, false, 3, {3}, {1, 2, 4}},
                      StepCase{"HideStepsAfterDrawing", 3, 1, 1, 2, true, 3, {1, 3, 4}, {2}},
                      StepCase{"HideThenShowStepsAfterDrawing", 3, 1, 3, 2, true, 3, {1, 2, 3, 4}, {}},
                      StepCase{"ShowThenHideStepsFirst", 3, 1, 2, 1, false, 2, {}, {1, 2, 3, 4}},
                      StepCase{"GroupAllShowsEveryMember", 6, 1, 0, 1, false, 1, {1, 2, 3, 4}, {}},
                      StepCase{"GroupAllHidesEveryMember", 6, 1, 1, 1, true, 1, {}, {1, 2, 3, 4}},
                      StepCase{"AnUnknownKindDoesNothing", 9, 1, 0, 2, false, 2, {}, {1, 2, 3, 4}}),
    [](const auto &info) { return CaseName(info.param.name); });

TEST_F(ClickActionTest, GroupStepOnAMaskWithoutAListDoesNothing) {
    MakeGroup();
    // None of the three masks has a list: an unused group, the mask of objects without a group,
    // and the -1 that stands for no current group.
    RunGroupStep(kGroup3, kMembers, 3, 1, 0, 0, 0, 0, 0, 1);
    RunGroupStep(1, kMembers, 3, 1, 0, 0, 0, 0, 0, 1);
    RunGroupStep(-1, kMembers, 3, 1, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(Position(kGroup2), 0);
    for (int n = 1; n <= kMembers; n++)
        EXPECT_TRUE(MemberHidden(n));
}

TEST_F(ClickActionTest, GroupStepBlinkWithHopZeroDrawsOnlyTheFinalRedraw) {
    MakeGroup(true);
    // The last argument is the number of members in a stride. At 0 there are no strides to blink,
    // so of the three rounds asked for nothing is drawn but the closing redraw.
    RunGroupStep(kGroup2, kMembers, 7, 3, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(GroupAreaRedrawsForTests(), 1);
    for (int n = 1; n <= kMembers; n++)
        EXPECT_TRUE(MemberShown(n));
}

TEST_F(ClickActionTest, GroupStepBlinkShowsAndHidesEachStrideThenPutsTheFlagsBack) {
    MakeGroup();
    // Member 2 is marked visible without being drawn, so only the blink's last redraw can put it
    // on the screen.
    SetFlags(members_[2], 0);
    // A stride of 2 splits the four members into 1 and 2, then 3 and 4. Two rounds of two strides,
    // drawn once shown and once hidden, make 8 redraws, and the last one makes 9.
    RunGroupStep(kGroup2, kMembers, 7, 2, 0, 0, 0, 0, 0, 2);
    // Two rounds of two strides, each shown and hidden, then the final redraw.
    EXPECT_EQ(GroupAreaRedrawsForTests(), 2 * 2 * 2 + 1);
    EXPECT_EQ(Flags(members_[1]), ObjectHidden);
    EXPECT_EQ(Flags(members_[2]), 0);
    EXPECT_EQ(Flags(members_[3]), ObjectHidden);
    EXPECT_EQ(Position(kGroup2), 0) << "play all keeps the position";
    EXPECT_TRUE(MemberShown(2));
    EXPECT_EQ(MemberPixel(1), kBlack);
}

struct SequenceCase {
    const char *name;
    int grpStart, grpEnd, times, moveX, moveY;
};

class GroupStepSequence : public ClickActionTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(GroupStepSequence, PlaySequentiallyPutsPositionsAndFlagsBack) {
    const SequenceCase &c = GetParam();
    MakeGroup();
    // One visible member among hidden ones shows that each member gets its own flags back and not
    // one value for all.
    SetFlags(members_[4], 0);
    RenderObjectChain(dc_, nullptr, ShownObjectList, ShownObjectList, 0);
    std::vector<POINT> before;
    std::vector<uint16_t> flags;
    for (int n = 1; n <= kMembers; n++) {
        before.push_back(Pos(members_[n]));
        flags.push_back(Flags(members_[n]));
    }
    // For kind 8 the repeat count goes in the place where kind 5 takes its member number.
    RunGroupStep(kGroup2, kMembers, 8, c.times, 0, c.moveX, c.moveY, c.grpStart, c.grpEnd, 1);
    for (int n = 1; n <= kMembers; n++) {
        EXPECT_EQ(Pos(members_[n]).x, before[n - 1].x) << "member " << n;
        EXPECT_EQ(Pos(members_[n]).y, before[n - 1].y) << "member " << n;
        EXPECT_EQ(Flags(members_[n]), flags[n - 1]) << "member " << n;
    }
    EXPECT_TRUE(MemberShown(4));
    EXPECT_EQ(MemberPixel(1), kBlack);
    EXPECT_EQ(Position(kGroup2), 0);
}

// The last two rows give ranges that do not fit: an end of 9 in a group of four, and a start of 4
// after an end of 2. Both must still leave positions, flags and pixels as they were.
INSTANTIATE_TEST_SUITE_P(Moves, GroupStepSequence,
                         ::testing::Values(SequenceCase{"SeveralMembersMoving", 1, 3, 2, 7, 5},
                                           SequenceCase{"SeveralMembersStanding", 2, 4, 1, 0, 0},
                                           SequenceCase{"OneMemberMoving", 2, 2, 3, 10, -4},
                                           SequenceCase{"AnEndBeyondTheGroup", 3, 9, 1, 4, 4},
                                           SequenceCase{"AStartAfterTheEnd", 4, 2, 1, 4, 4}),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(ClickActionTest, GroupStepFollowersGoWithTheirMember) {
    MakeGroup();
    HGLOBAL follower = Add(200, 300, 60, 40, RGB(250, 250, 0));
    SetFlags(follower, ObjectHidden);
    // The follower hangs on member 2 through its link and has no group of its own, so nothing but
    // member 2's steps can show or hide it.
    Link(members_[2]).down.block = follower;
    RunGroupStep(kGroup2, kMembers, 3, 1, 0, 0, 0, 0, 0, 1); // shows member 2
    EXPECT_TRUE(MemberShown(2));
    EXPECT_EQ(Flags(follower) & ObjectHidden, 0);
    EXPECT_EQ(GetPixel(dc_, 230, 320), RGB(250, 250, 0));
    // Going from 2 to 3 hides member 2, and its follower must leave the screen with it.
    RunGroupStep(kGroup2, kMembers, 3, 1, 0, 0, 0, 0, 0, 1); // member 2 leaves, 3 comes
    EXPECT_TRUE(MemberHidden(2));
    EXPECT_NE(Flags(follower) & ObjectHidden, 0);
    EXPECT_EQ(GetPixel(dc_, 230, 320), kBlack);
    // The follower is also in the shown chain that TearDown frees, so the link is cut to leave it
    // with that one owner.
    Link(members_[2]).down.block = 0;
}

TEST_F(ClickActionTest, GroupStepStateOutlivesThePlayLoopsClear) {
    CurrentGroupStep = CurrentGroupStepState{kGroup2, 4, 1, GroupStepParams{3, 1, 0, 0, 0, 0, 0, 1}};
    // No object stands behind this handle; it only has to be non-zero for the clearing to be seen.
    PlayHoverObject = HGLOBAL(1234);
    PlayPressActive = 1;
    ClearPlayMouseState();
    EXPECT_EQ(PlayHoverObject, 0u);
    EXPECT_EQ(PlayPressActive, 0);
    // The play loop clears the mouse state before every wait, so the chosen group and step must
    // survive it, or a group picked with one click would be lost before the next.
    EXPECT_EQ(CurrentGroupStep.groupMask, kGroup2);
    EXPECT_EQ(CurrentGroupStep.hasParams, 1);
}

} // namespace
