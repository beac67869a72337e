// Mouse editing on the canvas through the input dispatcher: clicks, drags, bands, Resize mode
// with its handles and their undo, placements, the axis lock and the right button.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/menu_commands.h"
#include "core/shell/message_table.h"
#include "core/shell/pending_command.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/lifecycle.h"
#include "platform/testing/testing.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "presets/presets.h"
#include "render/surfaces.h"

namespace {

// RECT has no equality operator, so the tests compare rectangles as text; a failed check then
// prints all four edges.
std::string Show(const RECT &r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

// Fills the raw record fields and does no conversion per kind: for an ObjectImage y is the bottom
// row, so y 139 with height 40 covers rows 100 to 139. Sizes and positions are cut to 16 bits. The
// lock ends with the function, so the caller gets an unlocked handle.
HGLOBAL MakeObject(int16_t kind, int x, int y, int w, int h) {
    HGLOBAL handle = AllocRecordBlock<ObjectRecord>();
    LockedBlock<ObjectRecord> o(handle);
    o->kind = kind;
    // Bit 0 is among the bits of the 2047 that ResetState puts in GroupViewMask.
    o->groupMask = 1;
    o->x = static_cast<int16_t>(x);
    o->y = static_cast<int16_t>(y);
    o->width = static_cast<int16_t>(w);
    o->height = static_cast<int16_t>(h);
    return handle;
}

// The edges are inclusive: x 100 with width 60 gives right 159, not 160. The expected rectangles
// in the tests follow this.
RECT RectOf(HGLOBAL h) {
    RECT r;
    GetObjectRectOfHandle(h, &r);
    return r;
}

// Counts undo records, not user actions. Moving or resizing two selected objects adds two records,
// although a single UndoStep takes both back.
int UndoStepCount() {
    int n = 0;
    // The cap ends the walk if a damaged chain runs in a circle, so the test fails on the count
    // instead of hanging.
    for (HGLOBAL h = UndoHead; h && n < 100000; n++)
        h = UndoRecordOf(h)->next;
    return n;
}

// The canvas's messages go through the dispatcher, its timers through the canvas's handler.
LRESULT CALLBACK CanvasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Timers need their own branch because a drag's release leaves the input blocked until its
    // timer has run; Send advances the clock to bring that about.
    if (message == WM_TIMER) {
        RunCanvasTimer(window, wParam);
        return 0;
    }
    return DispatchCanvasInput(window, message, wParam, lParam);
}

// One mouse event sent to the canvas: Move, Down, Up (left button) or Right button.
struct Event {
    // The letters are decoded in Send. Besides those named above, 'H' is a move with the left
    // button held. A letter Send does not know sends no message but still advances the clock.
    char type;
    int x, y;
};

// The canvas keeps its state in globals, so the fixture sets them to a known start before each
// test and frees what the test left. Tests that loop over cases repeat that reset themselves,
// since SetUp runs once per test and not once per case.
class CanvasMouse : public ::testing::Test {
  protected:
    void SetUp() override {
        // Starts the headless platform first, since the class registration, the window and the
        // focus below are made on it.
        TestStartHeadless();
        WNDCLASSA wc{};
        wc.lpfnWndProc = CanvasProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "MouseCanvas";
        RegisterClassA(&wc);
        // A popup without a border has a client area equal to its window size, so the canvas is
        // 640 x 480 like PageSize below and mouse coordinates need no offset.
        canvas_ = CreateWindowExA(0, "MouseCanvas", "", WS_POPUP | WS_VISIBLE, 45, 157, 640, 480, 0, 0,
                                  PlatInstance(), nullptr);
        savedCanvas_ = EditCanvasWindow;
        // The edit code finds its canvas through this global. The old value is kept and put back
        // in TearDown, so no handle of this window outlives the test.
        EditCanvasWindow = canvas_;
        // Keys go to the window with the focus; the key that ends Resize mode in a later test
        // depends on it.
        SetFocus(canvas_);
        ClearUndoHistory();
        // This empties the page without freeing anything, which relies on TearDown having released
        // the previous test's objects.
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        PageSize = SIZE{640, 480};
        CurrentPageNumber = 1;
        ResetState();
    }
    void TearDown() override {
        // Comes before the freeing: it drops the handles in HotObject, PanelObject and
        // ResizeSingleObject while their objects still exist.
        ResetState();
        ClearUndoHistory();
        // An opened panel stored the page and kept copies of the selection.
        PageListClear(&PageStore);
        FreeObjectSnapshotList();
        FreePageContents(&CurrentPage);
        // Clears the head handle that pointed at the objects just freed.
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        EditCanvasWindow = savedCanvas_;
        // No answer queued for a box that never came may reach the next suite.
        TestResetDialogHooks();
        TestStop();
    }
    // Nothing held, dragged, placed or open; paints left to the default handling.
    static void ResetState() {
        EditReady = 0;
        PlayingFlag = 0;
        CanvasInputHold = 0;
        CanvasCoverWindow = 0;
        DocumentLoading = 0;
        PanelObject = 0;
        PanelFollowMode = 0;
        HotObject = 0;
        // The mode is cleared by plain assignment, not through CancelResizeMode, so no selection
        // or band handling runs on objects that may be about to go.
        ResizeMode = ResizeHandle = 0;
        ResizeSingleObject = 0;
        BandShown = GhostFramesShown = 0;
        RubberBandActive = RubberBandDrawn = 0;
        SelectionDragActive = ObjectDragActive = 0;
        MarkedAreaSet = 0;
        CanvasButtonDown = CanvasClickedSelected = 0;
        ShapePlacementMode = ImagePlacementMode = VideoPlacementMode = 0;
        PendingClipArtDrop = PendingVideoDrop = PendingShapeDrop = 0;
        PageTemplateDrag = 0;
        AxisLockRequested = AxisLockHorizontal = AxisLockVertical = 0;
        CanvasModifierWord = DragModifiers = 0;
        TextTypingActive = 0;
        TextCaretState = 0;
        SelectObjectTypeMode = 0;
        GroupViewMask = 2047;
        GroupNavHighlightObject = 0;
        CanvasPointerPos = POINT{0, 0};
        // The count and rectangle are reset here, but the ObjectSelected flags stay in the
        // records. A test that keeps its objects must call Select to bring both into line.
        SelectionCount = 0;
        SelectionRect = RECT{0, 0, 0, 0};
        PageModified = 0;
    }
    // The objects become the current page's chain, the first at the head.
    void Chain(const std::vector<HGLOBAL> &objects) {
        // Links each record to the one after it and ends the chain with 0. It does not free the
        // chain it replaces, so a test that rebuilds the page calls FreePageContents first.
        for (size_t i = 0; i < objects.size(); i++) {
            LockedBlock<ObjectRecord> o(objects[i]);
            o->next = i + 1 < objects.size() ? objects[i + 1] : 0;
        }
        CurrentPage.objectHead = objects.empty() ? 0 : objects[0];
        // Keeps the handles in chain order, so the indices used by Select and Selected are
        // positions from the head.
        objects_ = objects;
    }
    // Makes the selection exactly the given indices: objects not named lose the flag. Other flag
    // bits, such as hidden or locked, are kept.
    void Select(const std::set<int> &indices) {
        for (size_t i = 0; i < objects_.size(); i++) {
            LockedBlock<ObjectRecord> o(objects_[i]);
            if (indices.count(static_cast<int>(i)))
                o->flags = static_cast<uint16_t>(o->flags | ObjectSelected);
            else
                o->flags = static_cast<uint16_t>(o->flags & ~ObjectSelected);
        }
        // Runs after the loop because the bounds are worked out from the flags; Resize mode takes
        // its band from the selection.
        UpdateSelectionBounds();
    }
    // Reads the flags in the records instead of SelectionCount, so it shows what the canvas really
    // marked.
    std::set<int> Selected() {
        std::set<int> out;
        for (size_t i = 0; i < objects_.size(); i++) {
            LockedBlock<ObjectRecord> o(objects_[i]);
            if (o->flags & ObjectSelected)
                out.insert(static_cast<int>(i));
        }
        return out;
    }
    void Send(const Event &e) {
        // Each coordinate travels as 16 bits, so 65535 and -1 send the same message.
        const LPARAM at = MAKELONG(static_cast<WORD>(e.x), static_cast<WORD>(e.y));
        switch (e.type) {
        case 'M':
            // No button flag is sent even between a 'D' and a 'U', so a drag has to go by the
            // press the canvas recorded. A pending drop does look at the flag, which is why its
            // test uses 'H'.
            SendMessageA(canvas_, WM_MOUSEMOVE, 0, at);
            break;
        case 'H': // a move with the left button held
            SendMessageA(canvas_, WM_MOUSEMOVE, MK_LBUTTON, at);
            break;
        case 'D':
            SendMessageA(canvas_, WM_LBUTTONDOWN, MK_LBUTTON, at);
            break;
        case 'U':
            SendMessageA(canvas_, WM_LBUTTONUP, 0, at);
            break;
        case 'R':
            SendMessageA(canvas_, WM_RBUTTONDOWN, MK_RBUTTON, at);
            break;
        default:
            break;
        }
        // The refocus timer of a drag's release unblocks the input.
        TestAdvanceClock(2);
    }
    void Run(const std::vector<Event> &events) {
        for (const Event &e : events)
            Send(e);
    }

    HWND canvas_ = 0, savedCanvas_ = 0;
    // The page owns these handles: FreePageContents frees them, and the vector is stale from then
    // until the next Chain.
    std::vector<HGLOBAL> objects_;
};

// ---- One table of mouse sequences ------------------------------------------------------------
// The page, head first: 0 and 1 boxes side by side, 2 a box partly under 0, 3 a one-pixel box,
// 4 a video.
struct Layout {
    int16_t kind;
    int x, y, w, h;
};
// The point (115, 115) lies in both 0 and 2. Normally 0 is hit as it stands nearer the head, and
// the hidden, locked and in-effect rows show when 2 is hit instead. Rows refer to these boxes by
// index, so a new box belongs at the end.
constexpr Layout kLayout[] = {
    {ObjectShapeA, 100, 100, 60, 40}, // (100, 100, 159, 139)
    {ObjectShapeA, 300, 100, 60, 40}, // (300, 100, 359, 139)
    {ObjectShapeA, 110, 110, 60, 40}, // (110, 110, 169, 149)
    {ObjectShapeA, 51, 51, 1, 1},     // (51, 51, 51, 51)
    {ObjectVideo, 400, 300, 40, 40},  // (400, 300, 439, 339)
};

// x and y are the record's position after the sequence, not a distance.
struct Moved {
    int index, x, y;
};

// A row: the selection before, keys held through the events, the events and the selection
// after; the rest by the setters (the objects not moved stay where they were).
struct Sequence {
    const char *name;
    std::set<int> selectedBefore;
    // Pressed in this order before the first event and released in reverse after the last one.
    std::vector<UINT> held;
    std::vector<Event> events;
    std::set<int> selectedAfter;
    // Object indices, with -1 for no object.
    int hidden = -1, locked = -1, inEffect = -1;
    std::vector<Moved> moved;
    // Counts records as UndoStepCount does, so a drag of two selected objects needs 2 here.
    int undoSteps = 0;
    int resizeMode = 0;
    int lockHorizontal = 0;
    int markedArea = 0;

    Sequence Hidden(int i) const {
        return With([i](Sequence &s) { s.hidden = i; });
    }
    Sequence Locked(int i) const {
        return With([i](Sequence &s) { s.locked = i; });
    }
    Sequence InEffect(int i) const {
        return With([i](Sequence &s) { s.inEffect = i; });
    }
    Sequence Moves(std::vector<Moved> m, int steps) const {
        // Capturing by reference is fine because With runs the function before it returns.
        return With([&](Sequence &s) {
            s.moved = m;
            s.undoSteps = steps;
        });
    }
    Sequence InResizeMode() const {
        return With([](Sequence &s) { s.resizeMode = 1; });
    }
    Sequence LockedHorizontally() const {
        return With([](Sequence &s) { s.lockHorizontal = 1; });
    }
    Sequence KeepsMarkedArea() const {
        return With([](Sequence &s) { s.markedArea = 1; });
    }
    // Works on a copy and returns it, so the setters can be chained on the temporary that Row
    // gives and the results stored in a const array.
    template <class F> Sequence With(F f) const {
        Sequence s = *this;
        f(s);
        return s;
    }
};

Sequence Row(const char *name, std::set<int> before, std::vector<UINT> held, std::vector<Event> events,
             std::set<int> after) {
    Sequence s;
    s.name = name;
    s.selectedBefore = std::move(before);
    s.held = std::move(held);
    s.events = std::move(events);
    s.selectedAfter = std::move(after);
    return s;
}

// A hover, press and release at one point.
std::vector<Event> ClickAt(int x, int y) {
    // The move comes first so that the canvas has already found the object under the pointer, as
    // HotObject, when the press arrives.
    return {{'M', x, y}, {'D', x, y}, {'U', x, y}};
}

// A press at (x, y), a first move one pixel right (where a drag takes its origin), then to
// (tx, ty) and the release there.
std::vector<Event> DragFrom(int x, int y, int tx, int ty) {
    // The distance dragged is counted from x + 1. From (120, 120) to (123, 120) is a drag of 2,
    // which takes a box from x 100 to 102.
    return {{'M', x, y}, {'D', x, y}, {'M', x + 1, y}, {'M', tx, ty}, {'U', tx, ty}};
}

TEST_F(CanvasMouse, SequencesSelectMoveAndBandAsTheTableSays) {
    // The band runs from the press at (90, 90), not from the first move. Box 0 ends at (159, 139)
    // and lies wholly inside; box 2 ends at (169, 149) and sticks out past 165 and 145, so it is
    // not taken.
    const std::vector<Event> band = {
        {'M', 90, 90}, {'D', 90, 90}, {'M', 91, 91}, {'M', 165, 145}, {'U', 165, 145}};
    // A drag that moves an object leaves the selection as it was, while a click changes it; that
    // tells apart the rows just under and over the threshold. Videos move in steps of 4: from 411
    // to 418 is 7 and gives 4, from 411 to 414 is 3 and gives 0, which makes it a click. In the
    // first F2 row the release at y 201 leaves a band one pixel high, hence the empty selection.
    const Sequence sequences[] = {
        Row("click selects the object alone", {1}, {}, ClickAt(120, 120), {0}),
        Row("ctrl-click adds the object", {1}, {VK_CONTROL}, ClickAt(120, 120), {0, 1}),
        Row("ctrl-click on a selected object deselects only it", {0, 1}, {VK_CONTROL}, ClickAt(105, 105),
            {1}),
        Row("click on a selected object deselects everything", {0, 1}, {}, ClickAt(105, 105), {}),
        Row("click on the empty canvas deselects everything", {0, 1}, {}, ClickAt(500, 400), {}),
        Row("a one-pixel drag is a click", {1}, {}, DragFrom(120, 120, 122, 121), {0}),
        Row("a two-pixel drag moves the object", {1}, {}, DragFrom(120, 120, 123, 120), {1})
            .Moves({{0, 102, 100}}, 1),
        Row("a selection drag moves every selected object", {0, 1}, {}, DragFrom(110, 110, 131, 125), {0, 1})
            .Moves({{0, 120, 115}, {1, 320, 115}}, 2),
        Row("a band one pixel high is a click", {1}, {}, DragFrom(40, 40, 200, 41), {}),
        Row("a band of 2 x 2 selects", {1}, {}, DragFrom(50, 50, 52, 52), {3}),
        Row("a plain band selects what lies wholly in it", {1}, {}, band, {0}),
        Row("an alt band deselects", {0, 1}, {VK_MENU}, band, {1}),
        Row("a shift band adds", {1}, {VK_SHIFT}, band, {0, 1}),
        Row("a ctrl band keeps the marked area and selects nothing", {1}, {VK_CONTROL}, band, {})
            .KeepsMarkedArea(),
        Row("press and release on the grip enters Resize mode", {0}, {}, ClickAt(155, 135), {0})
            .InResizeMode(),
        Row("a hidden object is never hit", {}, {}, ClickAt(115, 115), {2}).Hidden(0),
        Row("a locked object is never hit", {}, {}, ClickAt(115, 115), {2}).Locked(0),
        Row("the in-effect layer is hit first", {}, {}, ClickAt(115, 115), {2}).InEffect(2),
        Row("F2 locks horizontally after 5 right and 1 down", {}, {VK_F2},
            {{'M', 200, 200}, {'D', 200, 200}, {'M', 205, 201}, {'M', 210, 230}, {'U', 210, 201}}, {})
            .LockedHorizontally(),
        Row("F2 never locks on moves of 3", {}, {VK_F2},
            {{'M', 200, 200},
             {'D', 200, 200},
             {'M', 203, 201},
             {'M', 206, 203},
             {'M', 203, 206},
             {'U', 203, 206}},
            {}),
        Row("a video dragged by 7 moves by 4", {}, {}, DragFrom(410, 310, 418, 310), {})
            .Moves({{4, 404, 300}}, 1),
        Row("a video dragged by 3 is a click", {}, {}, DragFrom(410, 310, 414, 310), {4}),
    };
    for (const Sequence &s : sequences) {
        SCOPED_TRACE(s.name);
        ResetState();
        ClearUndoHistory();
        // Frees the previous row's objects once ResetState has let go of their handles and the
        // undo history is empty.
        FreePageContents(&CurrentPage);
        std::vector<HGLOBAL> objects;
        for (const Layout &l : kLayout)
            objects.push_back(MakeObject(l.kind, l.x, l.y, l.w, l.h));
        Chain(objects);
        // Does nothing for -1, so rows without a hidden or locked object pass straight through.
        auto flag = [&](int index, uint16_t bit) {
            if (index >= 0) {
                LockedBlock<ObjectRecord> o(objects[index]);
                o->flags = static_cast<uint16_t>(o->flags | bit);
            }
        };
        flag(s.hidden, ObjectHidden);
        flag(s.locked, ObjectLocked);
        if (s.inEffect >= 0) {
            LockedBlock<ObjectRecord> o(objects[s.inEffect]);
            o->effects.in.code = 3;
        }
        // Comes after the hidden and locked flags are set, and keeps them, since Select touches
        // just the ObjectSelected bit.
        Select(s.selectedBefore);
        // The pointer was last seen where the sequence starts.
        CanvasPointerPos = POINT{s.events[0].x, s.events[0].y};
        // The keys go down before the first event, so F2 has already asked for the axis lock when
        // the press comes.
        for (UINT key : s.held)
            TestKeyDown(key);
        Run(s.events);
        // The locks are checked while the keys are still down, because releasing F2 clears them.
        EXPECT_EQ(AxisLockHorizontal, s.lockHorizontal);
        EXPECT_EQ(AxisLockVertical, 0);
        for (auto it = s.held.rbegin(); it != s.held.rend(); ++it)
            TestKeyUp(*it);
        EXPECT_EQ(Selected(), s.selectedAfter);
        // No row may add, drop or reorder objects; clicking an object does not bring it to the
        // head.
        EXPECT_EQ(ChainHandles(CurrentPage.objectHead), objects);
        for (size_t i = 0; i < objects.size(); i++) {
            // The default is the place in kLayout, so an object that moves without being listed in
            // the row fails too.
            POINT expect{kLayout[i].x, kLayout[i].y};
            for (const Moved &m : s.moved)
                if (m.index == static_cast<int>(i))
                    expect = POINT{m.x, m.y};
            LockedBlock<ObjectRecord> o(objects[i]);
            EXPECT_EQ(o->x, expect.x) << "object " << i;
            EXPECT_EQ(o->y, expect.y) << "object " << i;
        }
        EXPECT_EQ(UndoStepCount(), s.undoSteps);
        EXPECT_EQ(ResizeMode, s.resizeMode);
        EXPECT_EQ(MarkedAreaSet, s.markedArea);
        // On the screen: the kept band or the resize band, nothing else.
        EXPECT_EQ(BandShown, s.markedArea || s.resizeMode ? 1 : 0);
        EXPECT_EQ(RubberBandDrawn, s.markedArea);
        EXPECT_EQ(GhostFramesShown, 0);
        if (s.markedArea) {
            EXPECT_EQ(Show(MarkedArea), Show(RECT{90, 90, 165, 145}));
        }
        if (s.resizeMode) {
            // The row that enters Resize mode has object 0 alone selected, so the band is that
            // object's rectangle.
            EXPECT_EQ(Show(ResizeBand), Show(RectOf(objects[0])));
        }
        EXPECT_EQ(CanvasButtonDown, 0);
        CancelResizeMode();
        // Releasing F2 frees the axis.
        EXPECT_EQ(AxisLockRequested + AxisLockHorizontal + AxisLockVertical, 0);
    }
}

TEST_F(CanvasMouse, AnAxisLockHoldsTheDragOnItsLine) {
    Chain({MakeObject(ObjectShapeA, 100, 100, 60, 40)});
    CanvasPointerPos = POINT{120, 120};
    TestKeyDown(VK_F2);
    EXPECT_EQ(AxisLockRequested, 1);
    // The origin is (121, 120). The move to (126, 121) goes 5 right and 1 down, which locks the
    // drag horizontally at y 121; the 14 rows down in the last move are then dropped.
    Run({{'M', 120, 120}, {'D', 120, 120}, {'M', 121, 120}, {'M', 126, 121}, {'M', 140, 135}});
    // The stored pointer is the position after the lock, not the one sent: y stays 121 although
    // the message said 135.
    EXPECT_EQ(CanvasPointerPos.x, 140);
    EXPECT_EQ(CanvasPointerPos.y, 121);
    Send({'U', 140, 121});
    TestKeyUp(VK_F2);
    LockedBlock<ObjectRecord> o(objects_[0]);
    // The move that locks the axis still went down one pixel.
    EXPECT_EQ(o->x, 100 + 140 - 121);
    EXPECT_EQ(o->y, 101);
}

// ---- Resize mode ---------------------------------------------------------------------------------
TEST(ResizeBandGeometry, ZonesNameTheNineHandles) {
    // Handles are numbered row by row: 1 to 3 along the top, 4 to 6 through the middle with 5 as
    // the centre, 7 to 9 along the bottom. 0 means no handle.
    const RECT band{100, 100, 199, 179};
    struct Case {
        int x, y, handle;
    };
    // The zones reach two pixels outside the band. With the right edge at 199, x 201 still gives
    // handle 6 and x 202 gives 0; on the left, 98 hits and 97 does not.
    const Case cases[] = {
        {100, 100, 1}, {150, 100, 2}, {199, 100, 3}, {105, 140, 4}, {150, 140, 5},
        {201, 150, 6}, {100, 179, 7}, {103, 176, 7}, {98, 181, 7},  {150, 175, 8},
        {195, 178, 9}, {97, 150, 0},  {202, 150, 0}, {150, 97, 0},  {150, 182, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResizeHandleAt(&band, c.x, c.y), c.handle) << c.x << ", " << c.y;
}

TEST(ResizeBandGeometry, HandlesMoveTheirEdgesAndCornersKeepTheRatio) {
    struct Case {
        RECT band;
        int handle, x, y;
        RECT expect;
    };
    // A corner follows the pointer's x and works out its other edge from the ratio, so the
    // pointer's y has no effect there. The edge is truncated, not the height: handle 1 at x 80
    // gives 179 - 119 x 0.8 = 83.8, so top 83. Side handles use one coordinate and ignore the
    // ratio. A pointer that would bring an edge onto or past the opposite one leaves the band as
    // it was.
    const Case cases[] = {
        {{0, 0, 99, 49}, 9, 109, 10, {0, 0, 109, 54}}, // 109 x 0.5 truncated
        {{0, 0, 99, 49}, 9, 109, 300, {0, 0, 109, 54}},
        {{100, 100, 199, 179}, 1, 80, 90, {80, 83, 199, 179}},
        {{100, 100, 199, 179}, 2, 150, 90, {100, 90, 199, 179}},
        {{100, 100, 199, 179}, 3, 230, 0, {100, 75, 230, 179}},
        {{100, 100, 199, 179}, 4, 50, 300, {50, 100, 199, 179}},
        {{100, 100, 199, 179}, 6, 250, 0, {100, 100, 250, 179}},
        {{100, 100, 199, 179}, 7, 60, 200, {60, 100, 199, 211}},
        {{100, 100, 199, 179}, 8, 0, 220, {100, 100, 199, 220}},
        {{100, 100, 199, 179}, 9, 149, 150, {100, 100, 149, 139}},
        {{100, 100, 199, 179}, 1, 199, 90, {100, 100, 199, 179}}, // not left of the right edge
        {{100, 100, 199, 179}, 8, 0, 100, {100, 100, 199, 179}},  // not below the top
        {{10, 10, 19, 29}, 9, 24, 15, {10, 10, 24, 38}},          // ratio 2
        {{10, 10, 19, 29}, 1, 5, 0, {5, 1, 19, 29}},
        {{0, 0, 29, 9}, 7, -10, 5, {-10, 0, 29, 13}}, // ratio 1/3
        {{0, 0, 29, 9}, 3, 59, 0, {0, -10, 59, 9}},   // -10.67 truncated toward zero
    };
    for (const Case &c : cases) {
        const RECT &b = c.band;
        // The + 1 turns inclusive edges into pixel sizes: (100, 100, 199, 179) is 100 x 80 and
        // gives 0.8.
        const float aspect = float(b.bottom - b.top + 1) / float(b.right - b.left + 1);
        RECT band = c.band;
        DragResizeHandle(&band, c.handle, c.x, c.y, aspect);
        EXPECT_EQ(Show(band), Show(c.expect)) << "handle " << c.handle << " from " << Show(c.band);
    }
}

TEST_F(CanvasMouse, EveryHandleResizesOneObjectAndUndoRedoGiveTheExactRectangle) {
    struct Case {
        // The edge goes to the pointer itself, not by the distance from the press: pressed at x
        // 101 and moved to 80, the left edge becomes 80, not 79.
        POINT press, to;
        RECT expect;
    };
    // One box (100, 100, 199, 179): ratio 0.8.
    const Case cases[] = {
        {{101, 101}, {80, 90}, {80, 83, 199, 179}},     {{150, 101}, {150, 90}, {100, 90, 199, 179}},
        {{198, 101}, {230, 0}, {100, 75, 230, 179}},    {{101, 140}, {50, 300}, {50, 100, 199, 179}},
        {{198, 140}, {250, 0}, {100, 100, 250, 179}},   {{101, 178}, {60, 200}, {60, 100, 199, 211}},
        {{150, 178}, {0, 220}, {100, 100, 199, 220}},   {{198, 178}, {149, 150}, {100, 100, 149, 139}},
        {{198, 178}, {229, 178}, {100, 100, 229, 203}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Show(c.expect));
        ResetState();
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        Chain({MakeObject(ObjectShapeA, 100, 100, 100, 80)});
        const RECT before = RectOf(objects_[0]);
        // The selection has to stand before the mode is entered, as the band is built from it.
        Select({0});
        EnterResizeMode();
        ASSERT_EQ(ResizeMode, 1);
        EXPECT_EQ(ResizeSingleObject, objects_[0]);
        Run({{'M', c.press.x, c.press.y},
             {'D', c.press.x, c.press.y},
             {'M', c.to.x, c.to.y},
             {'U', c.to.x, c.to.y}});
        EXPECT_EQ(Show(RectOf(objects_[0])), Show(c.expect));
        EXPECT_EQ(Show(ResizeBand), Show(c.expect));
        EXPECT_EQ(ResizeMode, 1) << "the mode goes on with the new band";
        EXPECT_EQ(UndoStepCount(), 1);
        CancelResizeMode();
        UndoStep();
        // The exact rectangle must return. Scaling back by the ratio could lose a pixel to
        // truncation.
        EXPECT_EQ(Show(RectOf(objects_[0])), Show(before));
        RedoStep();
        EXPECT_EQ(Show(RectOf(objects_[0])), Show(c.expect));
    }
}

TEST_F(CanvasMouse, AHandleResizesSeveralObjectsAndUndoRedoGiveTheirRectangles) {
    Chain({MakeObject(ObjectShapeA, 100, 100, 100, 80), MakeObject(ObjectShapeA, 300, 100, 100, 80)});
    Select({0, 1});
    EnterResizeMode();
    // With more than one object selected there is no single object; the band spans them all, from
    // the left of the first to the right of the second.
    EXPECT_EQ(ResizeSingleObject, HGLOBAL(0));
    EXPECT_EQ(Show(ResizeBand), Show(RECT{100, 100, 399, 179}));
    // The press is on the bottom handle. The band grows from 80 rows to 160, so each object is
    // scaled by 2 in height and keeps its columns.
    Run({{'M', 250, 178}, {'D', 250, 178}, {'M', 250, 259}, {'U', 250, 259}});
    EXPECT_EQ(Show(RectOf(objects_[0])), Show(RECT{100, 100, 199, 259}));
    EXPECT_EQ(Show(RectOf(objects_[1])), Show(RECT{300, 100, 399, 259}));
    EXPECT_EQ(Show(ResizeBand), Show(RECT{100, 100, 399, 259}));
    // One record for each object, yet the single UndoStep below restores both.
    EXPECT_EQ(UndoStepCount(), 2);
    CancelResizeMode();
    UndoStep();
    EXPECT_EQ(Show(RectOf(objects_[0])), Show(RECT{100, 100, 199, 179}));
    EXPECT_EQ(Show(RectOf(objects_[1])), Show(RECT{300, 100, 399, 179}));
    RedoStep();
    EXPECT_EQ(Show(RectOf(objects_[0])), Show(RECT{100, 100, 199, 259}));
    EXPECT_EQ(Show(RectOf(objects_[1])), Show(RECT{300, 100, 399, 259}));
}

TEST_F(CanvasMouse, AResizeBandUnderFourPixelsLeavesAVideoFourWide) {
    Chain({MakeObject(ObjectVideo, 400, 300, 40, 40)});
    Select({0});
    EnterResizeMode();
    // The right edge is pulled to 401, which makes the band 2 pixels wide. The video stops at 4
    // pixels, 400 to 403, and its height is unchanged.
    Run({{'M', 438, 320}, {'D', 438, 320}, {'M', 401, 320}, {'U', 401, 320}});
    EXPECT_EQ(Show(RectOf(objects_[0])), Show(RECT{400, 300, 403, 339}));
    CancelResizeMode();
    UndoStep();
    EXPECT_EQ(Show(RectOf(objects_[0])), Show(RECT{400, 300, 439, 339}));
}

TEST_F(CanvasMouse, PressesOutsideTheBandOrOnItsCentreAndKeysLeaveResizeMode) {
    struct Case {
        const char *name;
        Event event;
    };
    const Case cases[] = {
        {"outside", {'D', 400, 400}}, {"centre", {'D', 150, 140}}, {"right button", {'R', 150, 140}}};
    Chain({MakeObject(ObjectShapeA, 100, 100, 100, 80)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaving the mode deselects the object, so each case has to select it again.
        Select({0});
        EnterResizeMode();
        ASSERT_EQ(ResizeMode, 1);
        Send(c.event);
        EXPECT_EQ(ResizeMode, 0);
        EXPECT_EQ(BandShown, 0);
        EXPECT_EQ(SelectionCount, 0) << "the single object leaves the selection";
        // Ends the press so that it does not run into the next case. After the right button this
        // is a release with no left press before it.
        Send({'U', c.event.x, c.event.y});
    }
    Select({0});
    EnterResizeMode();
    TestKey('Q');
    EXPECT_EQ(ResizeMode, 0);
    // Edit > Resize.
    Select({0});
    RunMenuCommand(canvas_, 106);
    EXPECT_EQ(ResizeMode, 1);
    EXPECT_EQ(Show(ResizeBand), Show(RECT{100, 100, 199, 179}));
    CancelResizeMode();
    // Nothing selected: no Resize mode.
    Select({});
    RunMenuCommand(canvas_, 106);
    EXPECT_EQ(ResizeMode, 0);
}

// ---- Placements ----------------------------------------------------------------------------------
TEST_F(CanvasMouse, APlacementFollowsThePointerAndItsReleaseLeavesOneUndoStep) {
    struct Case {
        int16_t kind;
        // Points at the mode's global, so one loop can switch each kind of placement on and later
        // check that it went off.
        int *mode;
        POINT to;
        POINT expect;
    };
    // The object is 40 x 20 and is centred on the pointer. The image gets 301 - 20 = 281 and 151 +
    // 10 = 161, as its y is the bottom row; the shape gets 151 - 10 = 141. The video gets 203 - 20
    // = 183, cut to 180, and 207 - 10 = 197, cut to 196.
    const Case cases[] = {
        {ObjectImage, &ImagePlacementMode, {301, 151}, {281, 161}}, // x - w / 2, bottom row y + h / 2
        {ObjectShapeA, &ShapePlacementMode, {301, 151}, {281, 141}},
        {ObjectVideo, &VideoPlacementMode, {203, 207}, {180, 196}}, // towards zero to multiples of 4
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        ResetState();
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        Chain({MakeObject(ObjectShapeA, 10, 10, 20, 20)});
        // What a pending drop leaves: the new object at the head, hot, the mode on.
        HGLOBAL placed = CreateObjectRecord(c.kind);
        {
            // The inner block ends the lock before the canvas starts to move the object.
            LockedBlock<ObjectRecord> o(placed);
            o->width = 40;
            o->height = 20;
        }
        HotObject = placed;
        *c.mode = 1;
        Run({{'M', 200, 200}, {'M', c.to.x, c.to.y}});
        {
            LockedBlock<ObjectRecord> o(placed);
            EXPECT_EQ(o->x, c.expect.x);
            EXPECT_EQ(o->y, c.expect.y);
        }
        Run({{'D', c.to.x, c.to.y}, {'U', c.to.x, c.to.y}});
        // Releasing the button ends the placement: the mode is off, nothing is hot and the new
        // object stays on the page as one undo record.
        EXPECT_EQ(*c.mode, 0);
        EXPECT_EQ(HotObject, HGLOBAL(0));
        EXPECT_EQ(UndoStepCount(), 1);
        EXPECT_EQ(ChainHandles(CurrentPage.objectHead).size(), 2u);
        UndoStep();
        // objects_ holds just the box made by Chain, so equality means the placed object is gone
        // and the old one is untouched.
        EXPECT_EQ(ChainHandles(CurrentPage.objectHead), objects_);
        RedoStep();
        // The chain is read again because the test does not assume that a redo brings back the
        // same handle as placed; the record's fields are compared instead.
        const std::vector<HGLOBAL> chain = ChainHandles(CurrentPage.objectHead);
        ASSERT_EQ(chain.size(), 2u);
        LockedBlock<ObjectRecord> o(chain[0]);
        EXPECT_EQ(o->kind, c.kind);
        EXPECT_EQ(o->x, c.expect.x);
        EXPECT_EQ(o->y, c.expect.y);
    }
}

TEST_F(CanvasMouse, APendingDropWithoutASlotOrWhoseReadFailsPlacesNothing) {
    struct Case {
        int *pending, *slot, *mode;
        int slotNumber;
    };
    // Slot -1 means that no slot was chosen: the drop ends without a read and without a box. With
    // a slot number the read is tried, fails and shows one box.
    const Case cases[] = {
        {&PendingClipArtDrop, &PendingClipArtSlot, &ImagePlacementMode, -1},
        {&PendingClipArtDrop, &PendingClipArtSlot, &ImagePlacementMode, 3}, // the library cannot be read
        {&PendingVideoDrop, &PendingVideoSlot, &VideoPlacementMode, -1},
        {&PendingVideoDrop, &PendingVideoSlot, &VideoPlacementMode, 0},
        {&PendingShapeDrop, &PendingShapeSlot, &ShapePlacementMode, -1},
        {&PendingShapeDrop, &PendingShapeSlot, &ShapePlacementMode, 7},
    };
    Chain({MakeObject(ObjectShapeA, 10, 10, 20, 20)});
    // The libraries cannot be read: each read of a slot says so in a box.
    for (char *path : {ClipArtLibraryPath, VideoLibraryPath, ShapeLibraryPath})
        std::snprintf(path, 256, "%s", "/nonexistent/tavirex/KELMORA.SH_");
    for (const Case &c : cases) {
        *c.pending = 1;
        *c.slot = c.slotNumber;
        const int boxes = TestMessageBoxCount();
        // An answer is queued just for the cases that expect a box, so none is left over for the
        // next case.
        if (c.slotNumber >= 0)
            TestQueueMessageBoxAnswer(IDOK);
        // The point lies inside the box at (10, 10, 29, 29), where an ordinary move would make it
        // hot. HotObject staying 0 therefore shows that the move was used up by the drop.
        Send({'H', 15, 15});
        EXPECT_EQ(TestMessageBoxCount(), boxes + (c.slotNumber >= 0 ? 1 : 0));
        EXPECT_EQ(*c.pending, 0);
        EXPECT_EQ(*c.mode, 0);
        EXPECT_EQ(HotObject, HGLOBAL(0)) << "the move that takes the drop does nothing else";
        EXPECT_EQ(ChainHandles(CurrentPage.objectHead), objects_);
    }
    // The paths are globals that ResetState does not touch, so the test clears them itself.
    for (char *path : {ClipArtLibraryPath, VideoLibraryPath, ShapeLibraryPath})
        path[0] = 0;
    EXPECT_EQ(UndoStepCount(), 0);
}

TEST_F(CanvasMouse, APendingDropWhosePressWasReleasedElsewherePlacesNothing) {
    Chain({MakeObject(ObjectShapeA, 10, 10, 20, 20)});
    for (int *pending : {&PendingClipArtDrop, &PendingVideoDrop, &PendingShapeDrop}) {
        *pending = 1;
        // Slot 0 would be tried with the button held, as in the test above, so here the missing
        // button alone stops the drop.
        PendingClipArtSlot = PendingVideoSlot = PendingShapeSlot = 0;
        const int boxes = TestMessageBoxCount();
        // The pointer comes over the canvas with the button already up: no library is read.
        Send({'M', 300, 200});
        EXPECT_EQ(*pending, 0);
        EXPECT_EQ(TestMessageBoxCount(), boxes);
        EXPECT_EQ(ImagePlacementMode + VideoPlacementMode + ShapePlacementMode, 0);
        EXPECT_EQ(HotObject, HGLOBAL(0));
        EXPECT_EQ(ChainHandles(CurrentPage.objectHead), objects_);
    }
}

// ---- The right button ----------------------------------------------------------------------------
TEST_F(CanvasMouse, RightButtonOnTheEmptyCanvasTogglesTextModeAndOnThePanelObjectDoesNothing) {
    Chain({MakeObject(ObjectShapeA, 100, 100, 60, 40), MakeObject(ObjectShapeA, 300, 100, 60, 40)});
    // The doubled percent sign leaves a plain %s in the table entry, to be filled in when the
    // message is shown.
    std::snprintf(MessageTable[kCommandNotAvailableEntry], sizeof MessageTable[0],
                  "%%s is not available yet.");
    // Text mode turns on with its caret, without a box, and off again.
    const int boxes = TestMessageBoxCount();
    Run({{'M', 500, 400}, {'R', 500, 400}});
    EXPECT_EQ(TestMessageBoxCount(), boxes);
    EXPECT_EQ(TextTypingActive, 1);
    EXPECT_EQ(TextCaretState, 2);
    Run({{'M', 500, 400}, {'R', 500, 400}});
    EXPECT_EQ(TextTypingActive, 0);
    EXPECT_EQ(TextCaretState, 0);

    // The panel's object and the selected one differ on purpose: if the click were handled as on
    // another object, the selection would change from 1 to 0.
    PanelObject = objects_[0];
    Select({1});
    Run({{'M', 120, 120}, {'R', 120, 120}});
    EXPECT_EQ(TestMessageBoxCount(), boxes);
    EXPECT_EQ(PanelObject, objects_[0]);
    EXPECT_EQ(Selected(), std::set<int>({1}));
    PanelObject = 0;

    // On another object: it alone is selected for its panel (a panel not built yet may say so).
    Select({1});
    TestQueueMessageBoxAnswer(IDOK);
    // The same click as before, but object 0 is no longer the panel's object, so now it takes over
    // the selection.
    Run({{'M', 120, 120}, {'R', 120, 120}});
    EXPECT_EQ(Selected(), std::set<int>({0}));
}

TEST_F(CanvasMouse, ExtremeCoordinatesAndEmptyObjectsNeverHitOrHang) {
    // Zero and negative sizes, coordinates at the ends of the 16-bit range.
    Chain({MakeObject(ObjectShapeA, 32767, 32767, 0, 0), MakeObject(ObjectImage, -32768, -32768, -5, -5),
           MakeObject(ObjectVideo, 32760, -32768, 32767, 32767)});
    // The drag starts on empty canvas and jumps to 65535, which reads as -1 when taken as a signed
    // 16-bit value, so the band turns back over its own origin.
    Run({{'M', 30000, 30000},
         {'D', 30000, 30000},
         {'M', 30001, 30001},
         {'M', 65535, 65535},
         {'U', 65535, 65535}});
    Run({{'M', 32766, 0}, {'D', 32766, 0}, {'M', 32767, 2}, {'M', 0, 30000}, {'U', 0, 30000}});
    // Selecting all three makes the bounds and the resize scaling work with zero and negative
    // sizes as well.
    Select({0, 1, 2});
    EnterResizeMode();
    Run({{'M', 100, 100}, {'D', 100, 100}, {'M', 30000, 30000}, {'U', 30000, 30000}});
    CancelResizeMode();
    // Getting here is the result: the sequences came to an end. The test checks no values.
    SUCCEED();
}

} // namespace

namespace {

TEST_F(CanvasMouse, ADragNeverWrapsPastTheCoordinateRangeAndItsUndoPutsTheObjectBack) {
    // The pointer reaches -35535; an object's x stops at -32768.
    Chain({MakeObject(ObjectShapeA, 20000, 100, 100, 40), MakeObject(ObjectShapeA, 25000, 300, 100, 40),
           MakeObject(ObjectShapeA, 1000, 300, 100, 40)});
    Run(DragFrom(20010, 110, -35000, 110));
    {
        LockedBlock<ObjectRecord> o(objects_[0]);
        EXPECT_EQ(o->x, -32768);
    }
    // A selection drag moves by what the most hemmed-in object allows.
    Select({1, 2});
    Run(DragFrom(25010, 310, -35000, 310));
    {
        LockedBlock<ObjectRecord> b(objects_[1]), c(objects_[2]);
        // Object 2 can go left by 1000 + 32768 = 33768 before it reaches the limit, so object 1
        // moves by the same 33768 and the two keep their distance.
        EXPECT_EQ(b->x, 25000 - 33768);
        EXPECT_EQ(c->x, -32768);
    }
    // One record from the first drag and two from the selection drag. The first UndoStep takes
    // back the pair, the second the single object.
    EXPECT_EQ(UndoStepCount(), 3);
    UndoStep();
    UndoStep();
    LockedBlock<ObjectRecord> a(objects_[0]), b(objects_[1]), c(objects_[2]);
    EXPECT_EQ(a->x, 20000);
    EXPECT_EQ(b->x, 25000);
    EXPECT_EQ(c->x, 1000);
}

TEST_F(CanvasMouse, AnObjectDragMovesATextLinesAnchorOnlyAndUndoRestoresIt) {
    HGLOBAL line = MakeObject(ObjectText, 0, 0, 0, 0);
    HGLOBAL picture = MakeObject(ObjectImage, 300, 139, 60, 40); // (300, 100, 359, 139)
    {
        LockedBlock<ObjectRecord> o(picture);
        // A value that must survive the drag, since the anchor moves along for text lines but not
        // for pictures.
        o->anchorX = 7;
    }
    Chain({picture, line});
    // The drag counts from (311, 110), so the picture moves by 20 and 10.
    Run(DragFrom(310, 110, 331, 120));
    LockedBlock<ObjectRecord> o(picture);
    EXPECT_EQ(o->x, 320);
    EXPECT_EQ(o->y, 149);
    EXPECT_EQ(o->anchorX, 7);
    // A known frame shows that MoveObjectBy shifts the drag frame by the same 4 and 6 as the text
    // line and its anchor.
    ObjectDragFrame = RECT{0, 0, 9, 9};
    {
        LockedBlock<ObjectRecord> t(line);
        t->anchorX = 5;
    }
    MoveObjectBy(line, 4, 6);
    LockedBlock<ObjectRecord> t(line);
    EXPECT_EQ(t->x, 4);
    EXPECT_EQ(t->y, 6);
    EXPECT_EQ(t->anchorX, 9);
    EXPECT_EQ(Show(ObjectDragFrame), Show(RECT{4, 6, 13, 15}));
}

TEST_F(CanvasMouse, TheHoverShowsTheObjectsSizeAndTheGripSetsTheMovePointer) {
    Chain({MakeObject(ObjectShapeA, 100, 100, 60, 40)});
    Select({0});
    Send({'M', 120, 110});
    EXPECT_EQ(HotObject, objects_[0]);
    EXPECT_EQ(PgifObjectSize.cx, 60);
    EXPECT_EQ(PgifObjectSize.cy, 40);
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_ARROW));
    // (155, 135) is near the lower right corner (159, 139), the same spot whose click enters
    // Resize mode in the table.
    Send({'M', 155, 135}); // the grip of a selected object
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_SIZEALL));
    Send({'M', 500, 400});
    EXPECT_EQ(HotObject, HGLOBAL(0));
    EXPECT_EQ(PgifObjectSize.cx, 0);
    EXPECT_EQ(PgifObjectSize.cy, 0);
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_ARROW));
    // In Resize mode the pointer names the handle under it.
    EnterResizeMode();
    Send({'M', 100, 100});
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_SIZENWSE));
    Send({'M', 130, 120});
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_NO));
    Send({'M', 130, 139});
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_SIZENS));
}

TEST_F(CanvasMouse, ClicksWhileTypingStartALineAndAltKeepsItsPlaceAsTheCaretHome) {
    Chain({MakeObject(ObjectShapeA, 100, 100, 60, 40)});
    // The home position is a document setting that ResetState leaves alone, so it is saved here
    // and put back at the end.
    const int16_t homeX = DocumentSettings.textStartX, homeY = DocumentSettings.textStartY;
    struct Case {
        const char *name;
        UINT key; // 0 none
        int home;
    };
    const Case cases[] = {{"plain", 0, 0}, {"shift", VK_SHIFT, 0}, {"alt", VK_MENU, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Zero is the value expected after the plain and shift clicks, so a home set by the alt
        // case cannot hide a mistake.
        DocumentSettings.textStartX = DocumentSettings.textStartY = 0;
        // Gives the click something to deselect; otherwise the check for an empty selection would
        // pass without it.
        Select({0});
        TextTypingActive = 1;
        if (c.key)
            TestKeyDown(c.key);
        Run(ClickAt(300, 250));
        if (c.key)
            TestKeyUp(c.key);
        // The click point becomes the caret's x and its baseline, so y 250 is where the text
        // stands, not the top of the caret.
        EXPECT_EQ(CaretX, 300);
        EXPECT_EQ(CaretBaseline, 250);
        EXPECT_GE(CaretHeight, 9) << "the caret is made anew";
        EXPECT_EQ(TextCaretState, 2);
        EXPECT_EQ(SelectionCount, 0);
        EXPECT_EQ(DocumentSettings.textStartX, c.home ? 300 : 0);
        EXPECT_EQ(DocumentSettings.textStartY, c.home ? 250 : 0);
    }
    DocumentSettings.textStartX = homeX;
    DocumentSettings.textStartY = homeY;
}

TEST_F(CanvasMouse, OpeningThePanelOfTheFirstSelectedKeepsThePicturesOfItsKind) {
    struct Case {
        const char *name;
        int16_t firstKind;
        std::set<int> after;
    };
    // Head first: the case's object, a picture, a box; all selected.
    const Case cases[] = {{"picture", ObjectImage, {0, 1}}, {"box", ObjectShapeA, {0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FreePageContents(&CurrentPage);
        // The panel opened in the previous case kept copies of the selection; they are released
        // before the page is built again.
        FreeObjectSnapshotList();
        PanelObject = 0;
        Chain({MakeObject(c.firstKind, 100, 139, 60, 40), MakeObject(ObjectImage, 300, 139, 60, 40),
               MakeObject(ObjectShapeA, 100, 300, 60, 40)});
        Select({0, 1, 2});
        TestQueueMessageBoxAnswer(IDOK); // a panel not built yet may say so
        OpenPanelOfFirstSelected();
        EXPECT_EQ(HotObject, objects_[0]);
        EXPECT_EQ(Selected(), c.after);
        PanelObject = 0;
    }
}

TEST_F(CanvasMouse, EnteringAPageEndsDragsBandsAndModes) {
    Chain({MakeObject(ObjectShapeA, 100, 100, 60, 40)});
    Select({0});
    // Entered for real, so that a band is shown and ResetCanvasModes has something to take away;
    // the flags below are set by hand.
    EnterResizeMode();
    // No object is hot, so these placements have nothing to leave behind.
    ImagePlacementMode = VideoPlacementMode = 1;
    SelectionDragActive = ObjectDragActive = RubberBandActive = RubberBandDrawn = 1;
    MarkedAreaSet = PendingShapeDrop = PageTemplateDrag = 1;
    CanvasButtonDown = CanvasClickedSelected = 1;
    DragModifiers = 4;
    PanelObject = objects_[0];
    ResetCanvasModes();
    // The flags are 0 or positive, so a sum of 0 means that each of them was cleared.
    EXPECT_EQ(ResizeMode + ImagePlacementMode + VideoPlacementMode + SelectionDragActive + ObjectDragActive +
                  RubberBandActive + RubberBandDrawn + MarkedAreaSet + PendingShapeDrop + PageTemplateDrag +
                  CanvasButtonDown + CanvasClickedSelected + DragModifiers + BandShown + GhostFramesShown,
              0);
    EXPECT_EQ(PanelObject, HGLOBAL(0));
    EXPECT_EQ(UndoStepCount(), 0) << "the placements end without an undo step";
}

} // namespace
