// Moving, resizing, aligning and ordering the current page's objects, with Undo and Redo of
// each command.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "render/surfaces.h"
#include "tests/platform/headless_fixture.h"

namespace {

// The text streams out only when a rectangle check fails. Order is left, top, right, bottom, the
// order in which the expected RECT values are written here.
std::string Show(const RECT &r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

// The handle comes back unlocked and belongs to no page until Chain links it; from then on
// TearDown frees it with the page. What y means depends on the kind: the top row for a shape or
// video, the bottom row for a picture, the baseline for a text line.
HGLOBAL MakeObject(int16_t kind, int x, int y, int w, int h, uint16_t flags = 0) {
    HGLOBAL handle = AllocRecordBlock<ObjectRecord>();
    LockedBlock<ObjectRecord> o(handle);
    o->kind = kind;
    o->groupMask = 1;
    o->flags = flags;
    o->x = static_cast<int16_t>(x);
    o->y = static_cast<int16_t>(y);
    o->width = static_cast<int16_t>(w);
    o->height = static_cast<int16_t>(h);
    return handle;
}

// n characters 10 wide (no overhang or spacing), ascent 8 and descent 2, baseline y.
HGLOBAL MakeTextLine(int x, int y, int n, uint16_t flags = 0) {
    // Width and height start at 0 because RecalcTextLineMetrics derives them from the characters.
    // Three characters at (200, 300) give (200, 292)..(230, 302): 300 - 8 above, 300 + 2 below,
    // 200 + 3 * 10 to the right.
    HGLOBAL line = MakeObject(ObjectText, x, y, 0, 0, flags);
    LockedBlock<ObjectRecord> o(line);
    // Mode 1 treats the line as one piece; with mode 0 the selection also goes into the flags of
    // its characters, which the test of character selection relies on.
    o->drawMode = 1;
    // The slot that receives the next handle: first the line's firstChar, then the next field of
    // the character just added. That keeps the letters in order without a special case for the
    // first one.
    HGLOBAL *link = &o->firstChar;
    for (int i = 0; i < n; i++) {
        HGLOBAL c = AllocRecordBlock<CharAttrRecord>();
        LockedBlock<CharAttrRecord> ch(c);
        const int16_t metrics[6] = {0, 10, 8, 2, 10, 0};
        // Copies twelve bytes, so cellMetrics has to hold at least six 16-bit values.
        std::memcpy(ch->cellMetrics, metrics, sizeof metrics);
        ch->charCode = static_cast<uint16_t>('A' + i);
        *link = c;
        link = &ch->next;
    }
    // Has to follow the loop: run earlier, it would measure an incomplete chain.
    RecalcTextLineMetrics(o.get());
    return line;
}

// Asks the program's own rule for the rectangle, so a check through it covers the kind's geometry
// as well as the stored fields. A shape at (50, 40) of 20 x 10 gives (50, 40)..(69, 49), both
// corners included.
RECT RectOf(HGLOBAL h) {
    RECT r;
    GetObjectRectOfHandle(h, &r);
    return r;
}

POINT PosOf(HGLOBAL h) {
    LockedBlock<ObjectRecord> o(h);
    return POINT{o->x, o->y};
}

// Adds the bit and keeps the other flags, but leaves SelectionRect stale; UpdateSelectionBounds
// has to run before a command that uses the selection.
void Select(HGLOBAL h) {
    LockedBlock<ObjectRecord> o(h);
    o->flags = static_cast<uint16_t>(o->flags | ObjectSelected);
}

bool SameRect(const RECT &a, const RECT &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The commands under test work on globals, so the fixture gives each test an empty page, no
// history and no selection. Tests build objects, link them with Chain, refresh the selection
// bounds and then run a command.
class ObjectGeometry : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The history is global: a step left by another test would be what UndoStep replays.
        ClearUndoHistory();
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        // The gathering test counts on this size: its right and bottom limits are computed from
        // 640 and 480.
        PageSize = SIZE{640, 480};
        CurrentPageNumber = 1;
        SelectionCount = 0;
        SelectionRect = RECT{0, 0, 0, 0};
        PanelObject = 0;
        PageModified = 0;
        ResetDirtyRects();
    }
    void TearDown() override {
        ClearUndoHistory();
        // Freeing comes before the memset, which wipes the head handle; in the other order the
        // chain could no longer be reached and would leak.
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        SelectionCount = 0;
        SelectionRect = RECT{0, 0, 0, 0};
        PageModified = 0;
        HeadlessTest::TearDown();
    }
    // The objects become the current page's chain, the first at the head.
    void Chain(const std::vector<HGLOBAL> &objects) {
        for (size_t i = 0; i < objects.size(); i++) {
            LockedBlock<ObjectRecord> o(objects[i]);
            // Overwrites whatever link the object had, so {a, b, t} becomes a, b, t, end. The last
            // object gets 0, which ends the walk.
            o->next = i + 1 < objects.size() ? objects[i + 1] : 0;
        }
        // An empty list empties the page without freeing the objects that were on it; callers that
        // reuse the page free them first.
        CurrentPage.objectHead = objects.empty() ? 0 : objects[0];
    }
    // Objects named by their x (0, 1, 2...), as a list in chain order.
    std::vector<int> Order() {
        std::vector<int> out;
        // Works as a name because the ordering commands change links and leave x alone.
        for (HGLOBAL h : ChainHandles(CurrentPage.objectHead))
            out.push_back(PosOf(h).x);
        return out;
    }
    std::vector<HGLOBAL> Named(int n) {
        // Object i gets x = i, so before a command the chain reads 0, 1, 2 and so on, the same
        // list Iota gives.
        std::vector<HGLOBAL> objects;
        for (int i = 0; i < n; i++)
            objects.push_back(MakeObject(ObjectShapeA, i, 0, 4, 4));
        Chain(objects);
        return objects;
    }
    void SelectPositions(const std::vector<HGLOBAL> &objects, const std::vector<int> &positions) {
        // Positions index the order before the command runs. The bounds are refreshed once, after
        // the last flag is set.
        for (int p : positions)
            Select(objects[p]);
        UpdateSelectionBounds();
    }
};

// The order of a chain fresh from Named(n), and so what Undo has to bring back.
std::vector<int> Iota(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; i++)
        v.push_back(i);
    return v;
}

// Back and Forward move by one place, Bottom and Front go to the end of the chain. The head of the
// chain is the front.
enum Command { Back, Forward, Front, Bottom };

void RunOrderCommand(Command c) {
    switch (c) {
    case Back:
        MoveSelectionBackwardCommand();
        break;
    case Forward:
        MoveSelectionForwardCommand();
        break;
    case Front:
        BringSelectionToFrontCommand();
        break;
    case Bottom:
        SendSelectionToBackCommand();
        break;
    }
}

// selected holds positions in the starting chain; expected holds the objects' names, head first,
// after the command.
struct OrderCase {
    const char *name;
    int count;
    Command command;
    std::vector<int> selected;
    std::vector<int> expected;
};

TEST_F(ObjectGeometry, OrderingCommandsUndoToTheOldOrderAndRedoToTheNew) {
    // Moved objects keep their order among themselves: Front on 1 and 3 turns 0 1 2 3 into 1 3 0
    // 2. A selected head changes that: it stays put, so Front on 0 and 2 gives 2 0 1 3, with 2
    // ahead of 0. In the last case 4 is the tail and stays, 3 passes it, then 2 passes it, giving
    // 0 1 4 2 3.
    const OrderCase cases[] = {
        {"back: positions 0 and 2 of three", 3, Bottom, {0, 2}, {1, 0, 2}},
        {"front: positions 1 and 3 of four", 4, Front, {1, 3}, {1, 3, 0, 2}},
        {"front: one object", 4, Front, {2}, {2, 0, 1, 3}},
        {"back: one object", 4, Bottom, {1}, {0, 2, 3, 1}},
        {"one level back", 4, Back, {1}, {0, 2, 1, 3}},
        {"one level back, two neighbours", 4, Back, {1, 2}, {0, 3, 1, 2}},
        {"one level forward", 4, Forward, {2}, {0, 2, 1, 3}},
        {"one level forward, two apart", 4, Forward, {1, 3}, {1, 0, 3, 2}},
        // The head cannot go further forward: only the objects that moved are steps of the group.
        {"front: the head selected too", 4, Front, {0, 2}, {2, 0, 1, 3}},
        {"one level forward: the head selected too", 4, Forward, {0, 2}, {0, 2, 1, 3}},
        {"back: the tail selected too", 4, Bottom, {1, 3}, {0, 2, 1, 3}},
        // The tail cannot go further back; each object in front of it moves once.
        {"one level back: the tail selected too", 4, Back, {2, 3}, {0, 1, 3, 2}},
        {"one level back: the last three selected", 5, Back, {2, 3, 4}, {0, 1, 4, 2, 3}},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the history and page of the previous case are dropped
        // here, freed before they are zeroed.
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        SelectPositions(Named(c.count), c.selected);
        RunOrderCommand(c.command);
        EXPECT_EQ(Order(), c.expected);
        // A single step has to take back the whole command, however many objects it moved.
        UndoStep();
        EXPECT_EQ(Order(), Iota(c.count));
        RedoStep();
        EXPECT_EQ(Order(), c.expected);
    }
}

// Past 256 objects the former positions of a send to the back or bring to front still fit.
TEST_F(ObjectGeometry, OrderingA300ObjectChainUndoesAndRedoesExactly) {
    for (Command command : {Back, Forward, Front, Bottom}) {
        SCOPED_TRACE(static_cast<int>(command));
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        // Three of the five selected positions lie above 255, where a position kept in one byte
        // would wrap: 257 would come back as 1.
        SelectPositions(Named(300), {3, 100, 257, 270, 298});
        RunOrderCommand(command);
        const std::vector<int> after = Order();
        // Guards the checks below: had the command done nothing, Undo and Redo would pass without
        // proving a thing.
        EXPECT_NE(after, Iota(300));
        UndoStep();
        EXPECT_EQ(Order(), Iota(300));
        RedoStep();
        EXPECT_EQ(Order(), after);
    }
}

// A: a shape (50, 40)..(69, 49); B: a picture (10, 81)..(39, 100); C: a text line
// (200, 292)..(230, 302), baseline 300. The leftmost is B, the topmost A.
TEST_F(ObjectGeometry, AlignmentsMoveEachKindByItsOwnRule) {
    // a, b and c are stored positions as PosOf reads them, so the y values of the picture and the
    // text line are a bottom row and a baseline.
    struct Case {
        const char *name;
        void (*command)();
        POINT a, b, c;
    };
    // Vertical alignments follow B, horizontal ones A. Tops: B counts from 100 - 20 = 80, so A
    // goes to 80 and the baseline of C to 80 + 8 = 88. Bottoms: A ends at 90 + 10 = 100 and C
    // rests its baseline there. Centres meet at 50 + 10 = 45 + 15 = 60. Rights meet at 69: B needs
    // 40 + 30 - 1, C 39 + 30, as a text rectangle ends at x + width.
    const Case cases[] = {
        {"tops", AlignSelectedTops, {50, 80}, {10, 100}, {200, 88}},
        {"middles", AlignSelectedMiddles, {50, 86}, {10, 99}, {200, 93}},
        {"bottoms", AlignSelectedBottoms, {50, 90}, {10, 100}, {200, 100}},
        {"lefts", AlignSelectedLefts, {50, 40}, {50, 100}, {50, 300}},
        {"centres", AlignSelectedCentres, {50, 40}, {45, 100}, {45, 300}},
        {"rights", AlignSelectedRights, {50, 40}, {40, 100}, {39, 300}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        HGLOBAL a = MakeObject(ObjectShapeA, 50, 40, 20, 10, ObjectSelected);
        HGLOBAL b = MakeObject(ObjectImage, 10, 100, 30, 20, ObjectSelected);
        HGLOBAL t = MakeTextLine(200, 300, 3, ObjectSelected);
        Chain({a, b, t});
        // The expected places of C are worked out from this rectangle, so a change in text metrics
        // stops the test here and not in six confusing failures below.
        ASSERT_TRUE(SameRect(RectOf(t), RECT{200, 292, 230, 302})) << Show(RectOf(t));
        UpdateSelectionBounds();
        c.command();
        const POINT got[] = {PosOf(a), PosOf(b), PosOf(t)}, want[] = {c.a, c.b, c.c};
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(got[i].x, want[i].x) << i;
            EXPECT_EQ(got[i].y, want[i].y) << i;
        }
        // One step for the three objects together. The coordinates checked are ones that differ
        // between the cases.
        UndoStep();
        EXPECT_EQ(PosOf(a).x, 50);
        EXPECT_EQ(PosOf(a).y, 40);
        EXPECT_EQ(PosOf(b).x, 10);
        EXPECT_EQ(PosOf(t).y, 300);
        RedoStep();
        EXPECT_EQ(PosOf(b).x, c.b.x);
        EXPECT_EQ(PosOf(t).y, c.c.y);
    }
}

// Two objects with the same left edge: the first in chain order is the reference.
TEST_F(ObjectGeometry, AlignmentTieGoesToTheFrontmostObject) {
    // With the shape first its top, 200, is the goal and the picture's bottom row goes to 200 + 20
    // = 220. With the picture first the goal is 100 - 20 = 80, and the shape moves there.
    for (bool shapeFirst : {true, false}) {
        SCOPED_TRACE(shapeFirst ? "shape first" : "picture first");
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        HGLOBAL s = MakeObject(ObjectShapeA, 10, 200, 20, 10, ObjectSelected);
        HGLOBAL p = MakeObject(ObjectImage, 10, 100, 30, 20, ObjectSelected);
        Chain(shapeFirst ? std::vector<HGLOBAL>{s, p} : std::vector<HGLOBAL>{p, s});
        UpdateSelectionBounds();
        AlignSelectedTops();
        EXPECT_EQ(PosOf(s).y, shapeFirst ? 200 : 80);
        EXPECT_EQ(PosOf(p).y, shapeFirst ? 220 : 100);
    }
}

TEST_F(ObjectGeometry, ArrowKeysMoveAVideoByMultiplesOfFour) {
    HGLOBAL video = MakeObject(ObjectVideo, 0, 0, 40, 40, ObjectSelected);
    Chain({video});
    UpdateSelectionBounds();
    // Distances that are not multiples of four grow away from zero: 5 moves by 8 and -1 by -4,
    // while -8 is taken as it is. A single key press of one pixel therefore still moves a video.
    NudgeSelection(0, 5, 0);
    EXPECT_EQ(PosOf(video).x, 8);
    NudgeSelection(0, 0, -1);
    EXPECT_EQ(PosOf(video).y, -4);
    NudgeSelection(0, -8, 0);
    EXPECT_EQ(PosOf(video).x, 0);
}

TEST_F(ObjectGeometry, ArrowKeysPressedFiveTimesUndoAsOneGroup) {
    HGLOBAL a = MakeObject(ObjectShapeA, 0, 0, 10, 10, ObjectSelected);
    HGLOBAL t = MakeTextLine(100, 50, 2, ObjectSelected);
    Chain({a, t});
    UpdateSelectionBounds();
    for (int i = 0; i < 5; i++)
        NudgeSelection(0, 1, 0);
    EXPECT_EQ(PosOf(a).x, 5);
    EXPECT_EQ(PosOf(t).x, 105);
    // Nudges gather in a pending group so that a run of key presses is one step; the flush closes
    // it and makes it available to UndoStep.
    FlushPendingMoveUndo();
    UndoStep();
    EXPECT_EQ(PosOf(a).x, 0);
    EXPECT_EQ(PosOf(t).x, 100);
    LockedBlock<ObjectRecord> line(t);
    // MakeTextLine sets no anchor, so it has to read 0 once the move to 105 has been taken back.
    EXPECT_EQ(line->anchorX, 0);
}

TEST_F(ObjectGeometry, ArrowKeysOnAnotherSelectionStartAnotherUndoGroup) {
    HGLOBAL a = MakeObject(ObjectShapeA, 0, 0, 10, 10, ObjectSelected);
    HGLOBAL b = MakeObject(ObjectShapeA, 100, 0, 10, 10);
    Chain({a, b});
    UpdateSelectionBounds();
    NudgeSelection(0, 1, 0);
    {
        // The inner block ends the lock before the commands below work on the same object.
        LockedBlock<ObjectRecord> o(a);
        o->flags = 0;
    }
    Select(b);
    UpdateSelectionBounds();
    NudgeSelection(0, 1, 0);
    // Closes the group of b. The group of a is expected to be closed already, by the nudge that
    // met another selection.
    FlushPendingMoveUndo();
    UndoStep();
    // The first Undo reaches b alone; a keeps its pixel until the second.
    EXPECT_EQ(PosOf(a).x, 1);
    EXPECT_EQ(PosOf(b).x, 100);
    UndoStep();
    EXPECT_EQ(PosOf(a).x, 0);
}

TEST_F(ObjectGeometry, VideoBoundsBecomeMultiplesOfFourAndNeverVanish) {
    struct Case {
        const char *name;
        RECT rect;
        int x, y, w, h;
    };
    // Sizes count both edges: 113 - 13 + 1 = 101 becomes 100 and 56 - 7 + 1 = 50 becomes 48.
    // Corners are cut toward zero, so -13 gives -12 and not -16. Sizes that would fall below four,
    // 3 x 2 or the -9 of the inverted band, become 4.
    const Case cases[] = {
        {"13, 7 and 101 x 50", {13, 7, 113, 56}, 12, 4, 100, 48},
        {"negative corner", {-13, -7, 87, 42}, -12, -4, 100, 48},
        {"band under 4 pixels", {0, 0, 2, 1}, 0, 0, 4, 4},
        {"inverted band", {10, 10, 0, 0}, 8, 8, 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRecord video{};
        video.kind = ObjectVideo;
        SetVideoBounds(&video, &c.rect);
        EXPECT_EQ(video.x, c.x);
        EXPECT_EQ(video.y, c.y);
        EXPECT_EQ(video.width, c.w);
        EXPECT_EQ(video.height, c.h);
    }
}

TEST_F(ObjectGeometry, ImageBoundsScaleTheBevelWithTheWidth) {
    struct Case {
        const char *name;
        int oldWidth, bevel;
        RECT rect;
        int newBevel;
    };
    // The bevel follows new width / old width: 10 * 50 / 100 = 5 and 7 * 90 / 30 = 21. An old
    // width of 0 gives no ratio to scale by, so the bevel of 6 stays.
    const Case cases[] = {
        {"half as wide", 100, 10, {0, 0, 49, 19}, 5},
        {"three times", 30, 7, {5, 5, 94, 24}, 21},
        {"no bevel", 100, 0, {0, 0, 49, 19}, 0},
        {"damaged width 0 keeps it", 0, 6, {0, 0, 49, 19}, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRecord image{};
        image.kind = ObjectImage;
        // The old width has to be in place before the call, since the bevel is scaled from it.
        image.width = static_cast<int16_t>(c.oldWidth);
        image.data.image.bevel.width = static_cast<int16_t>(c.bevel);
        SetImageBounds(&image, &c.rect);
        EXPECT_EQ(image.data.image.bevel.width, c.newBevel);
        EXPECT_EQ(image.x, c.rect.left);
        // A picture is anchored at its bottom row, so y takes the bottom of the rectangle, not the
        // top.
        EXPECT_EQ(image.y, c.rect.bottom);
        EXPECT_EQ(image.width, c.rect.right - c.rect.left + 1);
        EXPECT_EQ(image.height, c.rect.bottom - c.rect.top + 1);
    }
}

TEST_F(ObjectGeometry, ResizingOneObjectUndoesAndRedoesToTheExactRectangle) {
    // The left and bottom edges stay while the box grows from 30 x 30 to 60 x 45, so top and right
    // are moved in one resize.
    const RECT before{10, 20, 39, 49}, after{10, 5, 69, 49};
    for (int16_t kind : {ObjectImage, ObjectShapeA}) {
        SCOPED_TRACE(kind);
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        // The two kinds need different y values, 49 and 20, to start from the same rectangle.
        HGLOBAL h = MakeObject(kind, 10, kind == ObjectImage ? 49 : 20, 30, 30, ObjectSelected);
        Chain({h});
        UpdateSelectionBounds();
        ASSERT_TRUE(SameRect(RectOf(h), before));
        ResizeSelection(&before, &after);
        EXPECT_TRUE(SameRect(RectOf(h), after)) << Show(RectOf(h));
        UndoStep();
        EXPECT_TRUE(SameRect(RectOf(h), before)) << Show(RectOf(h));
        RedoStep();
        EXPECT_TRUE(SameRect(RectOf(h), after)) << Show(RectOf(h));
    }
}

TEST_F(ObjectGeometry, ResizingSeveralObjectsUndoesAndRedoesExactly) {
    HGLOBAL shape = MakeObject(ObjectShapeA, 100, 100, 20, 10, ObjectSelected);
    HGLOBAL image = MakeObject(ObjectImage, 130, 139, 10, 20, ObjectSelected);
    Chain({shape, image});
    UpdateSelectionBounds();
    // A copy, so the source rectangle stays fixed while the resize works on the selection.
    const RECT band = SelectionRect;
    ASSERT_TRUE(SameRect(band, RECT{100, 100, 139, 139})) << Show(band);
    // 40 x 40 becomes 80 x 80 with the lower left corner fixed. Offsets from the band's corner
    // double: the picture starts 30 in and 20 down, so it lands at 100 + 60 = 160 and 60 + 40 =
    // 100.
    const RECT doubled{100, 60, 179, 139};
    ResizeSelection(&band, &doubled);
    EXPECT_TRUE(SameRect(RectOf(shape), RECT{100, 60, 139, 79})) << Show(RectOf(shape));
    EXPECT_TRUE(SameRect(RectOf(image), RECT{160, 100, 179, 139})) << Show(RectOf(image));
    UndoStep();
    EXPECT_TRUE(SameRect(RectOf(shape), RECT{100, 100, 119, 109})) << Show(RectOf(shape));
    EXPECT_TRUE(SameRect(RectOf(image), RECT{130, 120, 139, 139})) << Show(RectOf(image));
    RedoStep();
    EXPECT_TRUE(SameRect(RectOf(image), RECT{160, 100, 179, 139})) << Show(RectOf(image));
}

// Resizing into the selection's own rectangle changes nothing, pictures and text included.
TEST_F(ObjectGeometry, ResizingIntoTheSameRectangleLeavesEveryKindAsItWas) {
    HGLOBAL shape = MakeObject(ObjectShapeA, 100, 100, 20, 10, ObjectSelected);
    HGLOBAL image = MakeObject(ObjectImage, 130, 139, 10, 20, ObjectSelected);
    // Position and size are multiples of four already, so the rounding of video bounds has nothing
    // to change.
    HGLOBAL video = MakeObject(ObjectVideo, 200, 100, 40, 40, ObjectSelected);
    Chain({shape, image, video});
    UpdateSelectionBounds();
    const RECT band = SelectionRect;
    const RECT rects[] = {RectOf(shape), RectOf(image), RectOf(video)};
    ResizeSelection(&band, &band);
    EXPECT_TRUE(SameRect(RectOf(shape), rects[0])) << Show(RectOf(shape));
    EXPECT_TRUE(SameRect(RectOf(image), rects[1])) << Show(RectOf(image));
    EXPECT_TRUE(SameRect(RectOf(video), rects[2])) << Show(RectOf(video));
}

TEST_F(ObjectGeometry, EmptyOrInvertedRectanglesScaleNothing) {
    HGLOBAL shape = MakeObject(ObjectShapeA, 100, 100, 0, -5, ObjectSelected);
    Chain({shape});
    UpdateSelectionBounds();
    // The inverted rectangle serves once as the source and once as the target; either one alone
    // has to stop the scaling. The shape itself, 0 wide and -5 high, is degenerate too.
    const RECT inverted{10, 10, 0, 0}, good{0, 0, 9, 9};
    ScaleSelectedObjects(&inverted, &good);
    ScaleSelectedObjects(&good, &inverted);
    EXPECT_EQ(PosOf(shape).x, 100);
    EXPECT_EQ(PosOf(shape).y, 100);
}

TEST_F(ObjectGeometry, GatheringPutsObjectsWhollyOutsideBackOnTheEdges) {
    HGLOBAL left = MakeObject(ObjectShapeA, -50, 10, 20, 20);
    HGLOBAL partly = MakeObject(ObjectShapeA, -10, 10, 20, 20);
    HGLOBAL right = MakeObject(ObjectShapeA, 700, 10, 20, 20, ObjectHidden);
    HGLOBAL below = MakeObject(ObjectImage, 10, 600, 20, 20, ObjectLocked);
    HGLOBAL above = MakeObject(ObjectVideo, 10, -40, 20, 20);
    Chain({left, partly, right, below, above});
    // Four of the five move, the hidden and the locked one among them. The second object covers
    // columns -10..9, so part of it is on the page and it stays.
    EXPECT_EQ(GatherObjectsIntoArea(nullptr), 4);
    EXPECT_EQ(PosOf(left).x, 0);
    EXPECT_EQ(PosOf(partly).x, -10);
    // The right limit is 621, which leaves the object's first columns on the page. The picture
    // below gets y = 480 because y is its bottom row.
    EXPECT_EQ(PosOf(right).x, 640 - 20 + 1);
    EXPECT_EQ(PosOf(below).y, 480);
    EXPECT_EQ(PosOf(above).y, 0);
    // A second run finds nothing to move: the places given by the first run count as touching the
    // area.
    EXPECT_EQ(GatherObjectsIntoArea(nullptr), 0);
}

} // namespace

// A text line selected by character shows its frame around its selected characters: the
// replay selects it the same way, so the frame comes back after Undo and Redo.
TEST_F(ObjectGeometry, UndoAndRedoSelectTheCharactersOfALineSelectedByCharacter) {
    HGLOBAL a = MakeObject(ObjectShapeA, 50, 40, 20, 10, ObjectSelected);
    HGLOBAL t = MakeTextLine(200, 300, 3);
    {
        LockedBlock<ObjectRecord> o(t);
        // Has to precede SetObjectFlags: in the mode MakeTextLine sets, the flag would stop at the
        // line and leave the characters unselected.
        o->drawMode = 0;
        SetObjectFlags(o.get(), ObjectSelected);
    }
    Chain({a, t});
    UpdateSelectionBounds();
    // Stands for a command that leaves an undo step; the test looks at the selection after the
    // replay, not at the positions.
    AlignSelectedTops();
    for (int step = 0; step < 2; step++) {
        SCOPED_TRACE(step == 0 ? "undo" : "redo");
        if (step == 0)
            UndoStep();
        else
            RedoStep();
        LockedBlock<ObjectRecord> o(t);
        ASSERT_TRUE(o->flags & ObjectSelected);
        RECT chars;
        EXPECT_EQ(GetSelectedCharsRect(o.get(), &chars), 1);
        int selected = 0;
        for (HGLOBAL c = o->firstChar; c;) {
            LockedBlock<CharAttrRecord> ch(c);
            selected += (ch->charFlags & 1) ? 1 : 0;
            // The next handle is read while this character is still locked.
            c = ch->next;
        }
        EXPECT_EQ(selected, 3);
    }
}

// A video steps by 4 where the others step by 1: each object's own movement is undone.
TEST_F(ObjectGeometry, ArrowKeysOnAVideoAndAShapeUndoEachByItsOwnMovement) {
    HGLOBAL s = MakeObject(ObjectShapeA, 10, 10, 20, 20, ObjectSelected);
    HGLOBAL v = MakeObject(ObjectVideo, 40, 40, 40, 40, ObjectSelected);
    for (HGLOBAL first : {s, v}) {
        SCOPED_TRACE(first == s ? "shape first" : "video first");
        // The same two objects serve both rounds, so the history and the positions are put back
        // before the chain is linked the other way round.
        ClearUndoHistory();
        {
            LockedBlock<ObjectRecord> a(s), b(v);
            a->x = a->y = 10;
            b->x = b->y = 40;
        }
        Chain(first == s ? std::vector<HGLOBAL>{s, v} : std::vector<HGLOBAL>{v, s});
        UpdateSelectionBounds();
        NudgeSelection(0, 1, 0);
        NudgeSelection(0, 0, -1);
        EXPECT_EQ(PosOf(s).x, 11);
        EXPECT_EQ(PosOf(s).y, 9);
        EXPECT_EQ(PosOf(v).x, 44);
        EXPECT_EQ(PosOf(v).y, 36);
        FlushPendingMoveUndo();
        // One distance shared by the group would put the video at 44 - 1 = 43, or the shape at 11
        // - 4 = 7, depending on which object came first in the chain.
        UndoStep();
        EXPECT_EQ(PosOf(s).x, 10);
        EXPECT_EQ(PosOf(s).y, 10);
        EXPECT_EQ(PosOf(v).x, 40);
        EXPECT_EQ(PosOf(v).y, 40);
        RedoStep();
        EXPECT_EQ(PosOf(s).x, 11);
        EXPECT_EQ(PosOf(v).x, 44);
        EXPECT_EQ(PosOf(v).y, 36);
    }
}
