// The group navigator: stepping with wrap, a group of one, the raise within the group, the
// close, deletions lowering the count, the highlighted object hit first and drawn last, and
// masks and positions from damaged pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "edit/edit_panels.h"
#include "platform/kernel/memory.h"
#include "platform/lifecycle.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "render/engine.h"
#include "render/object_renderer.h"
#include "render/surfaces.h"
#include "tests/platform/headless_fixture.h"
#include "tools/sample_objects.h"

namespace {

// Fixture for the navigator tests. The navigator keeps its state in globals, so SetUp zeroes the
// page, selection and navigation globals before a window exists and TearDown resets them again; a
// test then builds its page with MakePage and drives the panel through Click or the navigation
// functions.
class GroupNavigator : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ClearUndoHistory();
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        PageSize = SIZE{640, 480};
        // StepsThroughTheGroupInChainOrderAndWrapsAtBothEnds expects this 3 back from
        // State().page.
        CurrentPageNumber = 3;
        PageModified = 0;
        SelectionCount = 0;
        PanelObject = 0;
        HotObject = 0;
        GroupNavGroupCount = 0;
        ResetGroupNavigation();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "NavTestMain";
        RegisterClassA(&wc);
        main_ = CreateWindowExA(0, "NavTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0,
                                PlatInstance(), nullptr);
        RegisterGrupNavWnd(PlatInstance());
        nav_ = CreateGrupNavWnd(PlatInstance(), main_);
        // A fatal failure here makes gtest skip the test body, so no test runs against a null
        // panel; TearDown still runs.
        ASSERT_NE(nav_, static_cast<HWND>(0));
        PanelWindows[kPanelGrupNavWnd] = nav_;
    }
    void TearDown() override {
        // The panel table entry goes first, so that nothing looking the panel up while the windows
        // are being destroyed finds a dead handle.
        PanelWindows[kPanelGrupNavWnd] = 0;
        DestroyWindow(nav_);
        DestroyWindow(main_);
        ResetGroupNavigation();
        GroupNavGroupCount = 0;
        ClearUndoHistory();
        // The contents have to be freed before the memset: zeroing the record first would drop
        // objectHead, the handle by which the chain is reached.
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        SelectionCount = 0;
        PageModified = 0;
        HeadlessTest::TearDown();
    }

    // Head first; object i has x = 10 i and the mask given.
    void MakePage(const std::vector<uint16_t> &masks) {
        // The masks set both the length and the order of the chain: {1 << 1, 1 << 2} gives object
        // 0 at x 0 in group 1 and object 1 at x 10 in group 2. An earlier chain is not freed here,
        // so call this once per test.
        std::vector<HGLOBAL> chain;
        for (size_t i = 0; i < masks.size(); i++) {
            HGLOBAL h = NewSampleObject(ObjectShapeA, 10 * static_cast<int>(i), 0, 8, 8);
            LockedBlock<ObjectRecord> o(h);
            o->groupMask = masks[i];
            chain.push_back(h);
        }
        CurrentPage.objectHead = LinkChainInOrder(chain);
        // objects_ keeps the order of creation while the commands relink the chain, which is what
        // lets IndexOf name an object by its first place after a raise.
        objects_ = chain;
    }
    // The index (in MakePage's order) of a handle; -1 for none.
    int IndexOf(HGLOBAL h) const {
        for (size_t i = 0; i < objects_.size(); i++)
            if (objects_[i] == h)
                return static_cast<int>(i);
        return -1;
    }
    // Translates the current chain into creation indices, so a raise shows as a permutation: {0,
    // 4, 1, 2, 3, 5} means that object 4 now stands second. A -1 marks an object in the chain that
    // MakePage did not create.
    std::vector<int> ChainOrder() const {
        std::vector<int> out;
        for (HGLOBAL h : ChainHandles(CurrentPage.objectHead))
            out.push_back(IndexOf(h));
        return out;
    }
    GroupNavigationState State() {
        GroupNavigationState s{};
        GetGroupNavigationState(&s);
        return s;
    }
    // Reads the text of a control of the panel. Id 8 shows the position within the group and id 9
    // the group number; both read "0" once the navigation has ended.
    std::string Field(int id) {
        char text[32] = "";
        GetWindowTextA(GetDlgItem(nav_, id), text, sizeof text);
        return text;
    }
    // A press and release over the middle of a navigator button.
    void Click(int id) {
        // Indexed by button id, with an unused entry for 0. The points are client coordinates and
        // must follow the panel's button table: button 6 starts at x 160 and is 120 wide, so its
        // centre is 160 + 60 = 220.
        static const POINT kCentres[8] = {{0, 0},    {23, 54},  {60, 54},  {97, 54},
                                          {134, 54}, {171, 54}, {220, 19}, {240, 53}};
        const LPARAM at = MAKELONG(kCentres[id].x, kCentres[id].y);
        // SendMessageA returns after the panel has handled the message, so a test can check the
        // result straight after Click without pumping messages. Both messages carry the same
        // point, so the press and the release fall on the same button.
        SendMessageA(nav_, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(nav_, WM_LBUTTONUP, 0, at);
    }

    HWND main_ = 0, nav_ = 0;
    std::vector<HGLOBAL> objects_;
};

TEST_F(GroupNavigator, StepsThroughTheGroupInChainOrderAndWrapsAtBothEnds) {
    // Group 2 is objects 1, 3 and 4; the others are in group 1, in no group, or in 2 and 3.
    MakePage({1 << 1, 1 << 2, 1, 1 << 2, 1 << 2, (1 << 2) | (1 << 3)});
    BeginGroupNavigation(1 << 2);
    // Object 5 shares bit 2 with the group but is not counted: membership needs the whole mask to
    // be equal, not one bit in common.
    EXPECT_EQ(State().count, 3);
    EXPECT_EQ(State().page, 3);
    EXPECT_EQ(IndexOf(GroupNavHighlightObject), 1);
    struct Step {
        int button; // 1 first, 2 previous, 3 next, 4 last
        int position;
        int object;
    };
    // Each row starts where the one before it ended, so the order matters. From position 1, next
    // gives 2 and 3 and then wraps to 1; previous from 1 wraps to 3. The later rows reach both
    // ends with first and last and wrap from there too.
    const Step steps[] = {{3, 2, 3}, {3, 3, 4}, {3, 1, 1}, {2, 3, 4}, {2, 2, 3}, {1, 1, 1},
                          {2, 3, 4}, {4, 3, 4}, {1, 1, 1}, {4, 3, 4}, {3, 1, 1}};
    for (const Step &s : steps) {
        Click(s.button);
        EXPECT_EQ(State().position, s.position) << "button " << s.button;
        EXPECT_EQ(IndexOf(GroupNavHighlightObject), s.object) << "button " << s.button;
        EXPECT_EQ(Field(8), std::to_string(s.position));
        EXPECT_EQ(Field(9), "2");
    }
}

TEST_F(GroupNavigator, AGroupOfOneStaysOnItsMemberAndCannotBeRaised) {
    MakePage({1 << 4, 1 << 5, 1 << 4});
    BeginGroupNavigation(1 << 5);
    // With a count of 1 both wraps lead back to position 1. Button 5 is the raise, which must
    // neither relink the chain nor mark the page as modified, since the member is already the
    // first of its group.
    for (int button : {1, 2, 3, 4, 5}) {
        Click(button);
        EXPECT_EQ(State().position, 1) << "button " << button;
        EXPECT_EQ(IndexOf(GroupNavHighlightObject), 1) << "button " << button;
    }
    EXPECT_EQ(ChainOrder(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(PageModified, 0);
}

TEST_F(GroupNavigator, RaisePutsTheObjectBeforeTheGroupsFirstMemberAndStartsAgainAtOne) {
    // Group 3: objects 1, 2 and 4; object 4 is raised to just before object 1.
    MakePage({1, 1 << 3, 1 << 3, 1 << 6, 1 << 3, 1});
    BeginGroupNavigation(1 << 3);
    // Last selects position 3 of the members 1, 2 and 4, which is object 4. The raise works on the
    // highlighted object, so this step decides what moves.
    Click(4);
    ASSERT_EQ(IndexOf(GroupNavHighlightObject), 4);
    Click(5);
    EXPECT_EQ(ChainOrder(), (std::vector<int>{0, 4, 1, 2, 3, 5}));
    // The group now reads 4, 1, 2 in chain order, so the raised object is at position 1. Keeping
    // the old position 3 would pair the highlight on object 4 with the place of object 2.
    EXPECT_EQ(State().position, 1);
    EXPECT_EQ(State().count, 3);
    EXPECT_EQ(IndexOf(GroupNavHighlightObject), 4);
    EXPECT_EQ(Field(8), "1");
    EXPECT_EQ(PageModified, 1);
    // Next goes on from the raised object in the new order.
    Click(3);
    EXPECT_EQ(IndexOf(GroupNavHighlightObject), 1);
}

TEST_F(GroupNavigator, RaiseOfTheNextMemberAndOfTheChainHeadKeepTheChainWhole) {
    MakePage({1 << 2, 1 << 2, 1});
    BeginGroupNavigation(1 << 2);
    // Position 1 (the chain head): nothing moves.
    EXPECT_EQ(MoveNavigatedObjectToGroupFront(GroupNavHighlightObject), 0);
    Click(3);
    // Object 1 follows the first member directly.
    EXPECT_EQ(MoveNavigatedObjectToGroupFront(GroupNavHighlightObject), 1);
    EXPECT_EQ(ChainOrder(), (std::vector<int>{1, 0, 2}));
    // A handle that is not in the chain never relinks.
    HGLOBAL stray = NewSampleObject(ObjectShapeA, 0, 0, 4, 4);
    {
        LockedBlock<ObjectRecord> o(stray);
        // The stray gets the group's own mask, so a matching mask alone cannot get it linked in.
        o->groupMask = 1 << 2;
    }
    StartGroupNavigation(1 << 2);
    // Moves to position 2, which is object 0 in the new order 1, 0, 2. At position 1 a refusal
    // could come from the position alone and would say nothing about the stray handle.
    StepGroupNavigation(4);
    EXPECT_EQ(MoveNavigatedObjectToGroupFront(stray), 0);
    EXPECT_EQ(ChainOrder(), (std::vector<int>{1, 0, 2}));
    // The stray was never linked into the page, so the fixture's FreePageContents would not reach
    // it.
    GlobalFree(stray);
    // The first member leaves the group by other means: the highlighted object (position 2)
    // is now the group's first member itself and is not linked to itself.
    ASSERT_EQ(IndexOf(GroupNavHighlightObject), 0);
    {
        LockedBlock<ObjectRecord> o(objects_[1]);
        o->groupMask = 1;
    }
    EXPECT_EQ(MoveNavigatedObjectToGroupFront(GroupNavHighlightObject), 0);
    EXPECT_EQ(ChainOrder(), (std::vector<int>{1, 0, 2}));
}

TEST_F(GroupNavigator, CloseEndsTheNavigationHidesThePanelAndClearsBothFields) {
    MakePage({1 << 7, 1 << 7});
    ShowGroupNavigator();
    EXPECT_TRUE(IsWindowVisible(nav_));
    BeginGroupNavigation(1 << 7);
    Click(3);
    EXPECT_EQ(Field(8), "2");
    EXPECT_EQ(Field(9), "7");
    // Set by hand so that the 0 expected after the close can come from the close itself.
    CanvasSnapshotValid = 1;
    Click(7);
    EXPECT_FALSE(IsWindowVisible(nav_));
    EXPECT_EQ(GroupNavHighlightObject, static_cast<HGLOBAL>(0));
    EXPECT_EQ(GroupNavHighlightMode, 0);
    EXPECT_EQ(GroupNavGroupMask, 0u);
    EXPECT_EQ(State().position, 0);
    EXPECT_EQ(Field(8), "0");
    EXPECT_EQ(Field(9), "0");
    EXPECT_EQ(CanvasSnapshotValid, 0);
    // Stepping after the close does nothing.
    Click(3);
    EXPECT_EQ(GroupNavHighlightObject, static_cast<HGLOBAL>(0));
}

TEST_F(GroupNavigator, ADeletedMemberLowersTheCountAndTheWrapFollowsIt) {
    MakePage({1 << 1, 1 << 1, 1 << 1, 1});
    BeginGroupNavigation(1 << 1);
    {
        LockedBlock<ObjectRecord> o(objects_[1]);
        o->flags |= ObjectSelected;
    }
    // The selected bit was written straight into the record, so the selection bounds are brought
    // up to date before the delete relies on them.
    UpdateSelectionBounds();
    DeleteSelectedObjects(0);
    // Keeps objects_ in step with the chain: the former object 2 now has index 1, and the deleted
    // handle is no longer compared.
    objects_.erase(objects_.begin() + 1);
    EXPECT_EQ(State().count, 2);
    StepGroupNavigation(4);
    EXPECT_EQ(IndexOf(GroupNavHighlightObject), 1);
    // With two members left, next from position 2 wraps to 1. A count still at 3 would send the
    // step to a third member that is gone.
    StepGroupNavigation(3);
    EXPECT_EQ(IndexOf(GroupNavHighlightObject), 0);
}

TEST_F(GroupNavigator, TheHighlightedObjectIsHitFirstThoughOthersLieOverIt) {
    // Three boxes on the same spot; the last (drawn first, under the others) is navigated.
    MakePage({1, 1, 1 << 9});
    // The sample boxes are 8 by 8, so with their corner at (100, 100) the test point (104, 104)
    // lies inside all three, and the order of the search alone decides which one is found.
    for (HGLOBAL h : objects_) {
        LockedBlock<ObjectRecord> o(h);
        o->x = 100;
        o->y = 100;
    }
    EXPECT_EQ(IndexOf(FindObjectAtPoint(104, 104)), 0);
    BeginGroupNavigation(1 << 9);
    EXPECT_EQ(IndexOf(FindObjectAtPoint(104, 104)), 2);
    ResetGroupNavigation();
    EXPECT_EQ(IndexOf(FindObjectAtPoint(104, 104)), 0);
}

TEST_F(GroupNavigator, DamagedMasksAndPositionsNeverIndexPastTheElevenGroups) {
    // Masks of several bits, above group 10, the top bit, none at all.
    MakePage({1 << 12, 0x8000, 0x0006, 0, 1 << 10, 1, 0xFFFF, 1 << 12});
    int used[kGroupSlotCount + 1];
    // The extra last element is a guard: MarkGroupsUsedOnPage may write kGroupSlotCount entries,
    // and a write one past them would change the 77.
    used[kGroupSlotCount] = 77;
    MarkGroupsUsedOnPage(used);
    EXPECT_EQ(used[kGroupSlotCount], 77);
    // The lowest set bit picks the slot: 0x0006 marks slot 1 and not slot 2. The masks 1 << 12 and
    // 0x8000 have no slot and mark nothing, and 1 << 10 marks the last one.
    const int expected[kGroupSlotCount] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int g = 0; g < kGroupSlotCount; g++)
        EXPECT_EQ(used[g], expected[g]) << "group " << g;
    EXPECT_EQ(CountObjectsInGroupMask(1 << 12), 2);
    // The value does not fit in 16 bits. Cut down to 16 bits it would become 0 and match object 3,
    // whose mask is 0, giving 1 instead of 0.
    EXPECT_EQ(CountObjectsInGroupMask(0x10000), 0);
    // Positions count from 1 and the group has two members, objects 0 and 7, so 3, 0 and -5 all
    // lie outside it and give a null handle.
    EXPECT_EQ(GetNthObjectOfGroupMask(1 << 12, 3), static_cast<HGLOBAL>(0));
    EXPECT_EQ(GetNthObjectOfGroupMask(1 << 12, 0), static_cast<HGLOBAL>(0));
    EXPECT_EQ(GetNthObjectOfGroupMask(1 << 12, -5), static_cast<HGLOBAL>(0));

    BeginGroupNavigation(1 << 12);
    EXPECT_EQ(Field(9), "12");
    Click(4);
    EXPECT_EQ(IndexOf(GroupNavHighlightObject), 7);
    // A member leaves the group by other means: the stale position finds nothing and the
    // highlight stays.
    {
        LockedBlock<ObjectRecord> o(objects_[7]);
        o->groupMask = 1;
    }
    HighlightNavigatedObject();
    EXPECT_EQ(IndexOf(GroupNavHighlightObject), 7);

    // A mask no object can carry: no members, so nothing steps.
    EXPECT_EQ(StartGroupNavigation(0x10000), 0);
    for (int direction : {0, 1, 2, 3, 4, 99, -1})
        StepGroupNavigation(direction);
    EXPECT_EQ(IndexOf(GroupNavHighlightObject), 7);
}

TEST_F(GroupNavigator, TheButtonTableHasTheSevenButtonsWithTheirPictures) {
    const PanelButtonTableInfo info = GrupNavWndButtonTableInfo();
    EXPECT_STREQ(info.panelClass, "GrupNavWnd");
    EXPECT_EQ(info.windowWidth, 286);
    EXPECT_EQ(info.windowHeight, 72);
    ASSERT_EQ(info.count, 7);
    EXPECT_EQ(info.firstId, 1);
    // Button ids start at 1 and the table rows at 0, so index 4 belongs to button 5, the raise.
    EXPECT_STREQ(info.pictureStems[4], "OBJLIST\\UPOO");
    EXPECT_EQ(info.rows[5].x, 160);
    EXPECT_EQ(info.rows[5].width, 120);
    EXPECT_EQ(info.rows[6].y, 38);
}

// ---- The canvas paint with a navigated object ---------------------------------------------
std::string g_drawn;

// Render hook that notes the drawing order: it appends the letter MakePage stored in reserved8[0]
// and then calls the normal shape renderer, so the paint still does its real work.
void WatchShape(HDC dc, HGLOBAL l, ObjectRecord *o, int x, int y, int w, int h, int e) {
    g_drawn += static_cast<char>(o->reserved8[0]);
    RenderShapeObject(dc, l, o, x, y, w, h, e);
}

LRESULT CALLBACK PaintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PaintEditCanvas(window);
        return 0;
    }
    // Reports the background as erased, so that DefWindowProcA does not handle the message.
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Fixture for the drawing order. It starts the render engine on a 32-bit headless screen, installs
// WatchShape and opens a canvas window whose WM_PAINT runs PaintEditCanvas; the tests then compare
// the letters in g_drawn.
class GroupNavigatorPaint : public ::testing::Test {
  protected:
    void SetUp() override {
        TestOptions options;
        options.mode = {1024, 768, 32};
        TestStartHeadless(options);
        savedDepth_ = DisplayDepth;
        DisplayDepth = {32, 4};
        PageSize = SIZE{640, 480};
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        CreateSolidPatternBrushes();
        ASSERT_EQ(StartRenderEngine(), 0);
        screen_ = GetDC(0);
        CreateOffscreenDCs(screen_, PageSize.cx, PageSize.cy);
        ObjectRenderHooks hooks{};
        hooks.renderShape = WatchShape;
        SetObjectRenderHooks(&hooks);
        WNDCLASSA wc{};
        wc.lpfnWndProc = PaintProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "NavPaintTest";
        RegisterClassA(&wc);
        savedCanvas_ = EditCanvasWindow;
        canvas_ = CreateWindowExA(0, "NavPaintTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0,
                                  PlatInstance(), nullptr);
        EditCanvasWindow = canvas_;
        // Creating a visible window leaves it with an area to repaint. Clearing that means the
        // first WM_PAINT is the one Paint asks for.
        ValidateRect(canvas_, nullptr);
        CanvasSnapshotValid = 0;
        // Areas an earlier test left to redraw would keep the first paint to them.
        ResetDirtyRects();
        GroupNavGroupCount = 0;
        ResetGroupNavigation();
    }
    void TearDown() override {
        // Ends the navigation while the page still exists, so the highlight does not outlive the
        // object it names.
        ResetGroupNavigation();
        GroupNavGroupCount = 0;
        SetObjectRenderHooks(nullptr);
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        EditCanvasWindow = savedCanvas_;
        DestroyWindow(canvas_);
        FreeOffscreenDCs();
        ReleaseDC(0, screen_);
        FreeCharAttrSounds(&EngineCharRecord);
        FreeRenderEngine();
        RenderEngineState = 0;
        DeleteSolidPatternBrushes();
        DisplayDepth = savedDepth_;
        TestStop();
    }
    // Head first: the first is drawn last (on top).
    void MakePage(const std::vector<std::pair<char, uint16_t>> &objects) {
        InitPageRecord(&CurrentPage);
        std::vector<HGLOBAL> chain;
        for (const auto &[name, mask] : objects) {
            // All shapes share one place and size, so they cover each other fully and the drawing
            // order decides which one shows.
            HGLOBAL h = NewSampleShape(ObjectShapeA, 100, 100, 80, 80, RGB(30, 200, 90));
            LockedBlock<ObjectRecord> o(h);
            o->reserved8[0] = static_cast<uint8_t>(name);
            o->groupMask = mask;
            chain.push_back(h);
        }
        CurrentPage.objectHead = LinkChainInOrder(chain);
    }
    std::string Paint() {
        g_drawn.clear();
        InvalidateRect(canvas_, nullptr, FALSE);
        // UpdateWindow sends WM_PAINT directly to the window procedure, so g_drawn is complete
        // when it returns.
        UpdateWindow(canvas_);
        return g_drawn;
    }

    DisplayDepthWords savedDepth_{};
    HDC screen_ = 0;
    HWND canvas_ = 0, savedCanvas_ = 0;
};

TEST_F(GroupNavigatorPaint, TheNavigatedObjectIsDrawnLastEvenWhenHiddenAndInItsPlaceAfterTheClose) {
    MakePage({{'A', 1}, {'B', 1 << 2}, {'C', 1 << 2}, {'D', 1}});
    {
        LockedBlock<ObjectRecord> o(GetNthObjectOfGroupMask(1 << 2, 2));
        o->flags |= ObjectHidden;
    }
    // Chain drawn from the tail: D, B, A (C hidden).
    EXPECT_EQ(Paint(), "DBA");
    g_drawn.clear();
    BeginGroupNavigation(1 << 2);
    EXPECT_EQ(g_drawn, "B") << "the first member is drawn at once";
    // B has left its place between D and A and comes last, on top of the others.
    EXPECT_EQ(Paint(), "DAB");
    g_drawn.clear();
    StepGroupNavigation(3);
    EXPECT_EQ(g_drawn, "C") << "a hidden member is drawn too";
    // The highlight moved on to C, so B is back in its chain place, and C is drawn at the end
    // although its hidden bit is still set.
    EXPECT_EQ(Paint(), "DBAC");
    // The close's repaint recomposes the page: every object in its place, C hidden again.
    ResetGroupNavigation();
    g_drawn.clear();
    RedrawCanvas();
    EXPECT_EQ(g_drawn, "DBA");
}

} // namespace
