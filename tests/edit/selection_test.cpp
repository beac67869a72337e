// The selection of the current page: band selection with its inside rule, the flag commands
// of the Edit and View menus, the Ctrl + arrow stepping and the selected flags in a saved file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/main_window.h"
#include "core/shell/menu_commands.h"
#include "edit/edit.h"
#include "render/surfaces.h"
#include "tests/core/document_file_fixture.h"
#include "tests/platform/headless_fixture.h"

namespace {

bool SameRect(const RECT &a, const RECT &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Goes into the message after each SameRect check that streams it, because EXPECT_TRUE on a bool
// would otherwise report no more than false and hide the rectangle that came out.
std::string Show(const RECT &r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

// Returns a record that belongs to no page yet; Chain links it, and from then on FreePageContents
// releases it. What y means depends on the kind: a shape at y 100 with height 10 covers rows
// 100..109, while a picture at y 40 with height 30 covers rows 11..40. Both are 1 pixel short of x
// + width on the right, so x 100 and width 20 end at 119.
HGLOBAL MakeObject(int16_t kind, int x, int y, int w, int h, uint16_t flags = 0) {
    HGLOBAL handle = AllocRecordBlock<ObjectRecord>();
    LockedBlock<ObjectRecord> o(handle);
    o->kind = kind;
    // Bit 0 puts the object into a group that the bands can see. A mask with no visible group,
    // such as the 0x800 used further down, keeps an object out of every band.
    o->groupMask = 1;
    o->flags = flags;
    o->x = static_cast<int16_t>(x);
    o->y = static_cast<int16_t>(y);
    o->width = static_cast<int16_t>(w);
    o->height = static_cast<int16_t>(h);
    return handle;
}

// A text line in character mode: n characters 10 wide (no overhang or spacing), ascent 8 and
// descent 2, baseline y.
HGLOBAL MakeTextLine(int x, int y, int n, uint16_t flags = 0) {
    HGLOBAL line = MakeObject(ObjectText, x, y, 0, 0, flags);
    LockedBlock<ObjectRecord> o(line);
    // The slot that takes the next character: the line's firstChar at the start, then the next
    // field of the character just added. This keeps the chain in reading order, A first.
    HGLOBAL *link = &o->firstChar;
    for (int i = 0; i < n; i++) {
        HGLOBAL c = AllocRecordBlock<CharAttrRecord>();
        LockedBlock<CharAttrRecord> ch(c);
        // By index: 0 overhang, 1 cell width, 2 ascent, 3 descent, 4 advance, 5 extra spacing. The
        // geometry test changes single entries of this array.
        const int16_t metrics[6] = {0, 10, 8, 2, 10, 0};
        std::memcpy(ch->cellMetrics, metrics, sizeof metrics);
        ch->charCode = static_cast<uint16_t>('A' + i);
        *link = c;
        link = &ch->next;
    }
    // The line was made 0 by 0, so its width, height and descent have to be worked out from the
    // characters. Four characters 10 wide at x 200 give a line that runs from 200 to 240.
    RecalcTextLineMetrics(o.get());
    return line;
}

uint16_t FlagsOf(HGLOBAL h) {
    LockedBlock<ObjectRecord> o(h);
    // A handle that can't be locked reads as having no flags.
    return o ? o->flags : 0;
}

std::vector<uint16_t> CharFlagsOf(HGLOBAL line) {
    std::vector<uint16_t> out;
    LockedBlock<ObjectRecord> o(line);
    for (HGLOBAL h = o->firstChar; h;) {
        LockedBlock<CharAttrRecord> c(h);
        out.push_back(c->charFlags);
        h = c->next;
    }
    return out;
}

// The selection lives in globals (CurrentPage, SelectionCount, SelectionRect,
// SelectObjectTypeMode, PageModified), so each test has to start from known values and leave none
// behind. A test builds its objects with MakeObject or MakeTextLine, hands them to Chain, runs a
// command and then compares flags, count and rectangle. Tests that loop over cases free the page
// themselves after each case.
class Selection : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        // GetGroupMaskBounds shows this size in its answer for an empty chain, so the expected
        // values there depend on it.
        PageSize = SIZE{640, 480};
        SelectObjectTypeMode = 0;
        SelectionCount = 0;
        SelectionRect = RECT{0, 0, 0, 0};
        PanelObject = 0;
        PageModified = 0;
        ResetDirtyRects();
    }
    void TearDown() override {
        // The contents go before the memset, which wipes the head handle the chain is reached by.
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        SelectObjectTypeMode = 0;
        SelectionCount = 0;
        SelectionRect = RECT{0, 0, 0, 0};
        PageModified = 0;
        HeadlessTest::TearDown();
    }
    // The objects become the current page's chain, the first at the head.
    std::vector<HGLOBAL> Chain(const std::vector<HGLOBAL> &objects) {
        for (size_t i = 0; i < objects.size(); i++) {
            LockedBlock<ObjectRecord> o(objects[i]);
            // Overwrites whatever next held. Three objects end up as 0 to 1, 1 to 2 and 2 to null,
            // so a handle's index in the vector is also its place in the chain.
            o->next = i + 1 < objects.size() ? objects[i + 1] : 0;
        }
        // From here the page owns the objects, and FreePageContents(&CurrentPage) frees them. An
        // empty vector gives an empty page.
        CurrentPage.objectHead = objects.empty() ? 0 : objects[0];
        return objects;
    }
    // Turns the flags into positions, so an expected selection can be written as a list like {0,
    // 1} whatever the handle values are.
    std::vector<int> SelectedIndexes(const std::vector<HGLOBAL> &chain) {
        std::vector<int> out;
        for (size_t i = 0; i < chain.size(); i++)
            if (FlagsOf(chain[i]) & ObjectSelected)
                out.push_back(static_cast<int>(i));
        return out;
    }
};

// A shape covering (100, 100)..(119, 109) inclusive.
TEST_F(Selection, BandSelectsObjectsWhollyInsideEdgesIncluded) {
    struct Case {
        const char *name;
        RECT band;
        int count;
    };
    // The first row matches the shape exactly and the next four each move one side inward by a
    // single pixel. A strict comparison would fail the first row, and a mere overlap test would
    // fail those four.
    const Case cases[] = {
        {"band on the edges", {100, 100, 119, 109}, 1},
        {"one pixel inside on the left", {101, 100, 119, 109}, 0},
        {"one inside on the top", {100, 101, 119, 109}, 0},
        {"one inside on the right", {100, 100, 118, 109}, 0},
        {"one inside on the bottom", {100, 100, 119, 108}, 0},
        {"wide band", {0, 0, 639, 479}, 1},
    };
    for (const Case &k : cases) {
        std::vector<HGLOBAL> chain = Chain({MakeObject(ObjectShapeA, 100, 100, 20, 10)});
        // A leftover rectangle that no case expects. It shows that a hit replaces the old value
        // instead of being joined to it, and that a miss resets it to zeros.
        SelectionRect = RECT{1, 2, 3, 4};
        EXPECT_EQ(SelectObjectsInBand(&k.band), k.count) << k.name;
        EXPECT_EQ(SelectionCount, k.count) << k.name;
        // Comparing the masked value with 1 works because ObjectSelected is the lowest bit.
        EXPECT_EQ(FlagsOf(chain[0]) & ObjectSelected, k.count ? 1 : 0) << k.name;
        const RECT want = k.count ? RECT{100, 100, 119, 109} : RECT{0, 0, 0, 0};
        EXPECT_TRUE(SameRect(SelectionRect, want)) << k.name << ": " << Show(SelectionRect);
        // A band that selects nothing must not mark the page as changed.
        EXPECT_EQ(PageModified, k.count ? 1 : 0) << k.name;
        FreePageContents(&CurrentPage);
        // TearDown frees the page once more, so the head must not keep a handle that has just been
        // freed.
        CurrentPage.objectHead = 0;
        PageModified = 0;
    }
}

TEST_F(Selection, PlainShiftAndAltBandsReplaceAddAndDeselect) {
    // Three pictures side by side (y is the bottom row), the middle one selected; the band
    // covers the left two.
    enum Op { Plain, Shift, Alt };
    struct Case {
        const char *name;
        Op op;
        std::vector<int> selected;
        int result, count;
        RECT rect;
    };
    // The pictures cover columns 10..29, 40..59 and 80..99 in rows 11..40, so a right edge of 69
    // takes in the first two and misses the third.
    const RECT band{0, 0, 69, 50};
    // The result counts the objects this call changed, and the count is what is selected
    // afterwards. With shift the middle picture is selected already, so 1 is added and 2 are
    // selected; alt removes 1 and leaves 0. The rectangle of the left two runs from 10 to 40 + 20
    // - 1 = 59 and from 40 - 30 + 1 = 11 to 40.
    const Case cases[] = {
        {"plain selects what is inside", Plain, {0, 1}, 2, 2, {10, 11, 59, 40}},
        {"shift adds the unselected ones", Shift, {0, 1}, 1, 2, {10, 11, 59, 40}},
        {"alt takes the inside ones away", Alt, {}, 1, 0, {0, 0, 0, 0}},
    };
    for (const Case &k : cases) {
        std::vector<HGLOBAL> chain = Chain({MakeObject(ObjectImage, 10, 40, 20, 30),
                                            MakeObject(ObjectImage, 40, 40, 20, 30, ObjectSelected),
                                            MakeObject(ObjectImage, 80, 40, 20, 30)});
        // MakeObject sets the selected flag directly, which leaves SelectionCount and
        // SelectionRect behind. This call works them out again from the flags.
        UpdateSelectionBounds();
        int result = 0;
        if (k.op == Plain) {
            DeselectAllObjects(); // as the canvas does first
            result = SelectObjectsInBand(&band);
        } else if (k.op == Shift) {
            result = AddObjectsInBandToSelection(&band);
        } else {
            result = DeselectObjectsInBand(&band);
        }
        EXPECT_EQ(result, k.result) << k.name;
        EXPECT_EQ(SelectedIndexes(chain), k.selected) << k.name;
        EXPECT_EQ(SelectionCount, k.count) << k.name;
        EXPECT_TRUE(SameRect(SelectionRect, k.rect)) << k.name << ": " << Show(SelectionRect);
        FreePageContents(&CurrentPage);
        CurrentPage.objectHead = 0;
    }
}

TEST_F(Selection, ShiftBandWithNothingSelectedStartsFromTheObjects) {
    Chain({MakeObject(ObjectShapeB, 200, 200, 10, 10)});
    const RECT band{190, 190, 300, 300};
    EXPECT_EQ(AddObjectsInBandToSelection(&band), 1);
    // With nothing selected, SelectionRect is all zeros. Joining the new object to that would give
    // (0, 0, 209, 209), so the bounds have to start from the object alone.
    EXPECT_TRUE(SameRect(SelectionRect, RECT{200, 200, 209, 209})) << Show(SelectionRect);
}

TEST_F(Selection, BandSkipsHiddenLockedInvisibleAndFilteredObjects) {
    struct Case {
        const char *name;
        int filter;
        std::vector<int> selected;
    };
    // 0 text line, 1 picture, 2 shape, 3 shape 3001, 4 video, 5 hidden shape, 6 locked
    // picture, 7 shape outside every group view.
    const Case cases[] = {
        {"normal takes every kind", 0, {0, 1, 2, 3, 4}},
        {"text", 1, {0}},
        {"shapes of both kinds", 2, {2, 3}},
        {"image", 3, {1}},
        {"video", 4, {4}},
    };
    for (const Case &k : cases) {
        HGLOBAL text = MakeObject(ObjectText, 20, 30, 10, 8);
        {
            LockedBlock<ObjectRecord> o(text);
            o->drawMode = 1; // whole line: the rectangle rule
            HGLOBAL c = AllocRecordBlock<CharAttrRecord>();
            LockedBlock<CharAttrRecord> ch(c);
            // The line needs a character with some width, because the rectangle of a text line
            // without characters is empty whatever its stored size. Index 1 is the cell width and
            // index 4 the advance.
            ch->cellMetrics[1] = 10;
            ch->cellMetrics[4] = 10;
            o->firstChar = c;
        }
        HGLOBAL outside = MakeObject(ObjectShapeA, 50, 50, 5, 5);
        {
            LockedBlock<ObjectRecord> o(outside);
            o->groupMask = 0x800; // group 11, not in the view mask
        }
        std::vector<HGLOBAL> chain =
            Chain({text, MakeObject(ObjectImage, 40, 40, 5, 5), MakeObject(ObjectShapeA, 60, 60, 5, 5),
                   MakeObject(ObjectShapeB, 70, 70, 5, 5), MakeObject(ObjectVideo, 80, 80, 8, 8),
                   MakeObject(ObjectShapeA, 90, 90, 5, 5, ObjectHidden),
                   MakeObject(ObjectImage, 100, 100, 5, 5, ObjectLocked), outside});
        SelectObjectTypeMode = k.filter;
        // Covers all eight objects, so position rules none of them out and the differences come
        // from flags, group and filter alone.
        const RECT band{0, 0, 200, 200};
        EXPECT_EQ(SelectObjectsInBand(&band), static_cast<int>(k.selected.size())) << k.name;
        EXPECT_EQ(SelectedIndexes(chain), k.selected) << k.name;
        FreePageContents(&CurrentPage);
        CurrentPage.objectHead = 0;
    }
}

TEST_F(Selection, CharacterModeLinesAreSelectedByTheirCharacters) {
    // Four characters at 200, 210, 220, 230 on baseline 300: the line spans 292..302.
    struct Case {
        const char *name;
        RECT band;
        std::vector<uint16_t> chars;
        int count;
    };
    // Characters follow a strict rule, unlike whole objects, whose edges may lie on the band. A
    // band from 195 to 226 takes the characters at 200..210 and 210..220, but the third ends at
    // 230. A band starting at 200 loses the first character, since 200 is not beyond 200. The same
    // holds vertically for 292 and 302, where touching the edge loses the whole line.
    const Case cases[] = {
        {"first two strictly inside", {195, 280, 226, 310}, {1, 1, 0, 0}, 1},
        {"touching the first pen position misses it", {200, 280, 231, 310}, {0, 1, 1, 0}, 1},
        {"band top on the ascent line", {195, 292, 260, 310}, {0, 0, 0, 0}, 0},
        {"band bottom on the descent line", {195, 280, 260, 302}, {0, 0, 0, 0}, 0},
        {"all four", {190, 280, 250, 310}, {1, 1, 1, 1}, 1},
    };
    for (const Case &k : cases) {
        std::vector<HGLOBAL> chain = Chain({MakeTextLine(200, 300, 4)});
        EXPECT_EQ(SelectObjectsInBand(&k.band), k.count) << k.name;
        EXPECT_EQ(CharFlagsOf(chain[0]), k.chars) << k.name;
        // The rectangle is that of the whole line even if only two characters are selected: top
        // 300 - 8 = 292, bottom 300 + 2 = 302, right 200 + 4 * 10 = 240. The right edge is x +
        // width here, not one less as for shapes.
        const RECT want = k.count ? RECT{200, 292, 240, 302} : RECT{0, 0, 0, 0};
        EXPECT_TRUE(SameRect(SelectionRect, want))
            << k.name << ": the whole line widens: " << Show(SelectionRect);
        if (k.count) {
            RECT run{};
            // A null record is a valid question and gets the answer 0.
            ASSERT_EQ(GetSelectedCharsRect(nullptr, &run), 0);
            LockedBlock<ObjectRecord> o(chain[0]);
            ASSERT_EQ(GetSelectedCharsRect(o.get(), &run), 1) << k.name;
        }
        FreePageContents(&CurrentPage);
        CurrentPage.objectHead = 0;
    }
}

TEST_F(Selection, AltBandTakesCharactersAwayAndTheLineWhenNoneIsLeft) {
    std::vector<HGLOBAL> chain = Chain({MakeTextLine(200, 300, 4)});
    const RECT all{190, 280, 250, 310};
    ASSERT_EQ(SelectObjectsInBand(&all), 1);
    const RECT left{195, 280, 226, 310};
    // The result counts lines, not characters: two characters lose their flag, yet the answer is
    // 1. The line itself stays selected because two others are left.
    EXPECT_EQ(DeselectObjectsInBand(&left), 1);
    EXPECT_EQ(CharFlagsOf(chain[0]), (std::vector<uint16_t>{0, 0, 1, 1}));
    EXPECT_EQ(FlagsOf(chain[0]) & ObjectSelected, 1);
    {
        LockedBlock<ObjectRecord> o(chain[0]);
        RECT run{};
        ASSERT_EQ(GetSelectedCharsRect(o.get(), &run), 1);
        // The run of selected characters is narrower than the line: it starts at the third one,
        // 200 + 2 * 10 = 220, and keeps the line's full height.
        EXPECT_TRUE(SameRect(run, RECT{220, 292, 240, 302})) << Show(run);
    }
    // Taking the last two characters away must also clear the line's own flag, or a selected line
    // with no selected character would remain.
    EXPECT_EQ(DeselectObjectsInBand(&all), 1);
    EXPECT_EQ(FlagsOf(chain[0]) & ObjectSelected, 0);
    EXPECT_EQ(SelectionCount, 0);
}

TEST_F(Selection, BandSelectingNothingLeavesAnEmptyRectangleOffTheDirtyList) {
    Chain({MakeObject(ObjectShapeA, 300, 300, 10, 10)});
    const RECT band{10, 20, 110, 120};
    ResetDirtyRects();
    EXPECT_EQ(SelectObjectsInBand(&band), 0);
    // A miss gives zeros, neither the band's own rectangle nor an inverted one left over from a
    // search for the smallest and largest edges.
    EXPECT_TRUE(SameRect(SelectionRect, RECT{0, 0, 0, 0})) << Show(SelectionRect);
    EXPECT_EQ(SelectionCount, 0);
}

TEST_F(Selection, SelectAllWithTheTextFilterKeepsOtherKindsSelected) {
    std::vector<HGLOBAL> chain =
        Chain({MakeObject(ObjectImage, 10, 40, 20, 30, ObjectSelected), MakeTextLine(100, 100, 2),
               MakeObject(ObjectShapeA, 200, 200, 10, 10)});
    // The filter limits what the command adds and clears nothing: the picture stays selected
    // though it is no text, and the unselected shape is passed over.
    SelectObjectTypeMode = 1;
    SelectAllCommand();
    EXPECT_EQ(SelectedIndexes(chain), (std::vector<int>{0, 1}));
    EXPECT_EQ(CharFlagsOf(chain[1]), (std::vector<uint16_t>{1, 1}))
        << "a character-mode line's characters too";
    EXPECT_EQ(SelectionCount, 2);
    // The picture covers (10, 11)..(29, 40) and the line (100, 92)..(120, 102); together they give
    // these edges.
    EXPECT_TRUE(SameRect(SelectionRect, RECT{10, 11, 120, 102})) << Show(SelectionRect);
    EXPECT_EQ(CanvasSnapshotValid, 0);
    EXPECT_EQ(PageModified, 1);
}

TEST_F(Selection, HideAndLockLeaveNoSelectionAndAnEmptyRectangle) {
    struct Case {
        const char *name;
        void (*command)();
        uint16_t flag;
        void (*undo)();
        uint16_t restoredFlag;
    };
    const Case cases[] = {
        {"hide", HideObjectsCommand, ObjectHidden, ShowAllObjectsCommand, ObjectHidden},
        {"lock", LockObjectsCommand, ObjectLocked, UnlockAllObjectsCommand, ObjectLocked},
    };
    for (const Case &k : cases) {
        std::vector<HGLOBAL> chain = Chain({MakeObject(ObjectImage, 10, 40, 20, 30, ObjectSelected),
                                            MakeObject(ObjectShapeA, 200, 200, 10, 10, ObjectSelected),
                                            MakeObject(ObjectShapeA, 300, 300, 10, 10)});
        UpdateSelectionBounds();
        ASSERT_EQ(SelectionCount, 2);
        k.command();
        EXPECT_EQ(SelectionCount, 0) << k.name;
        EXPECT_TRUE(SameRect(SelectionRect, RECT{0, 0, 0, 0})) << k.name;
        // Compared as a whole, not masked: the command has to remove ObjectSelected as well as set
        // its own flag, since a hidden or locked object must not stay in the selection.
        EXPECT_EQ(FlagsOf(chain[0]), k.flag) << k.name;
        EXPECT_EQ(FlagsOf(chain[1]), k.flag) << k.name;
        EXPECT_EQ(FlagsOf(chain[2]), 0) << k.name;
        const RECT everything{0, 0, 639, 479};
        // A band over the entire page checks that the new flag really keeps the first two from
        // being selected again.
        EXPECT_EQ(SelectObjectsInBand(&everything), 1) << k.name << ": only the third is selectable";
        k.undo();
        // Masked on purpose, so this check holds whether or not the undo command also selects the
        // objects it brings back.
        EXPECT_EQ(FlagsOf(chain[0]) & k.restoredFlag, 0) << k.name;
        FreePageContents(&CurrentPage);
        CurrentPage.objectHead = 0;
    }
}

TEST_F(Selection, MenuItemsRunTheSelectionCommands) {
    constexpr uint16_t S = ObjectSelected, H = ObjectHidden, L = ObjectLocked;
    struct Case {
        UINT item;
        uint16_t before[2], after[2];
    };
    // Each row gives the exact flags of two shapes before and after. 70 selects both, 71 clears
    // both and 72 swaps them; 97 and 99 turn selected into hidden or locked; 98 and 100 remove
    // those flags again. The row for 100 shows that unlocking keeps a selected flag that was there
    // before.
    const Case cases[] = {
        {70, {0, S}, {S, S}}, {71, {S, S}, {0, 0}}, {72, {S, 0}, {0, S}},      {97, {S, 0}, {H, 0}},
        {98, {H, H}, {0, 0}}, {99, {0, S}, {0, L}}, {100, {L, L | S}, {0, S}},
    };
    for (const Case &k : cases) {
        std::vector<HGLOBAL> chain = Chain({MakeObject(ObjectShapeA, 10, 10, 5, 5, k.before[0]),
                                            MakeObject(ObjectShapeA, 30, 10, 5, 5, k.before[1])});
        UpdateSelectionBounds();
        RunMenuCommand(0, k.item);
        EXPECT_EQ(FlagsOf(chain[0]), k.after[0]) << "item " << k.item;
        EXPECT_EQ(FlagsOf(chain[1]), k.after[1]) << "item " << k.item;
        FreePageContents(&CurrentPage);
        CurrentPage.objectHead = 0;
    }
}

TEST_F(Selection, ToggleAndDeselectAllWorkOnVisibleObjects) {
    std::vector<HGLOBAL> chain = Chain({MakeObject(ObjectImage, 10, 40, 20, 30, ObjectSelected),
                                        MakeObject(ObjectShapeA, 200, 200, 10, 10)});
    ToggleSelectionCommand();
    EXPECT_EQ(SelectedIndexes(chain), (std::vector<int>{1}));
    EXPECT_TRUE(SameRect(SelectionRect, RECT{200, 200, 209, 209}));
    DeselectAllCommand();
    EXPECT_EQ(SelectedIndexes(chain), (std::vector<int>{}));
    EXPECT_EQ(SelectionCount, 0);
    // Nothing is hidden at this point, yet with 1 as its argument the call selects both objects
    // and returns 2. Menu item 98 in the test above leaves the objects it shows unselected.
    EXPECT_EQ(ShowAllObjects(1), 2);
    EXPECT_EQ(SelectedIndexes(chain), (std::vector<int>{0, 1}));
}

TEST_F(Selection, CtrlArrowsStepThroughSelectableObjectsOnly) {
    enum Key { Left, Right, Up, Down };
    constexpr uint16_t H = ObjectHidden, L = ObjectLocked;
    struct Case {
        const char *name;
        std::vector<uint16_t> flags; // head first
        int selected;                // -1: none
        Key key;
        int want; // -1: none
    };
    // Left follows the chain toward the tail, Right goes back toward the head, and Up and Down
    // jump to the first and last selectable object. Left wraps only if objects follow the selected
    // one and none of them can be selected: from index 2 with a hidden tail it goes to the first
    // selectable object, while on the tail itself it stays. Right does not wrap in any row. When
    // no move is possible the current selection is kept, not cleared.
    const Case cases[] = {
        {"left steps to the next", {0, 0, 0, 0}, 0, Left, 1},
        {"left past a hidden tail wraps to the head", {0, 0, 0, H}, 2, Left, 0},
        {"left never wraps to a hidden head", {H, 0, 0, H}, 2, Left, 1},
        {"left never wraps to a locked head", {L, 0, 0, 0}, 3, Left, 3},
        {"left on the tail does nothing", {0, 0, 0, 0}, 3, Left, 3},
        {"left with nothing selected takes the first selectable", {L, 0, 0, 0}, -1, Left, 1},
        {"right steps back", {0, 0, 0, 0}, 2, Right, 1},
        {"right skips a locked one", {0, L, 0, 0}, 2, Right, 0},
        {"right on the head does nothing", {0, 0, 0, 0}, 0, Right, 0},
        {"right from the head of the selectable ones does nothing", {H, 0, 0, 0}, 1, Right, 1},
        {"up selects the head", {0, 0, 0, 0}, 2, Up, 0},
        {"up with a locked head takes the first selectable", {L, 0, 0, 0}, 2, Up, 1},
        {"down selects the tail", {0, 0, 0, 0}, 0, Down, 3},
        {"down with a hidden tail takes the last selectable", {0, 0, 0, H}, 0, Down, 2},
        {"nothing selectable: nothing", {H, L, H, L}, -1, Up, -1},
    };
    for (const Case &k : cases) {
        std::vector<HGLOBAL> objects;
        for (size_t i = 0; i < k.flags.size(); i++)
            objects.push_back(MakeObject(ObjectShapeA, 10 + 50 * int(i), 10, 20, 20,
                                         uint16_t(k.flags[i] | (int(i) == k.selected ? ObjectSelected : 0))));
        std::vector<HGLOBAL> chain = Chain(objects);
        UpdateSelectionBounds();
        switch (k.key) {
        case Left:
            SelectNextObjectCommand();
            break;
        case Right:
            SelectPreviousObjectCommand();
            break;
        case Up:
            SelectFrontObjectCommand();
            break;
        case Down:
            SelectBackObjectCommand();
            break;
        }
        // A single index is expected, so the step must also deselect the object it started from.
        EXPECT_EQ(SelectedIndexes(chain), k.want < 0 ? std::vector<int>{} : std::vector<int>{k.want})
            << k.name;
        EXPECT_EQ(SelectionCount, k.want < 0 ? 0 : 1) << k.name;
        FreePageContents(&CurrentPage);
        CurrentPage.objectHead = 0;
    }
}

TEST_F(Selection, EmptyChainAnswersNothingEverywhere) {
    for (void (*command)() :
         {SelectNextObjectCommand, SelectPreviousObjectCommand, SelectFrontObjectCommand,
          SelectBackObjectCommand, SelectAllCommand, DeselectAllCommand, ToggleSelectionCommand,
          HideObjectsCommand, ShowAllObjectsCommand, LockObjectsCommand, UnlockAllObjectsCommand}) {
        // With no chain at all, a command must neither fail nor leave a count or rectangle behind.
        // The one page serves all of them in turn, so something left by one would show up after
        // the next.
        command();
        EXPECT_EQ(SelectionCount, 0);
        EXPECT_TRUE(SameRect(SelectionRect, RECT{0, 0, 0, 0}));
    }
    EXPECT_EQ(FindFirstSelectedObject(), 0u);
    EXPECT_EQ(FindNextSelectableObject(0), 0u);
    EXPECT_EQ(FindPrevSelectableObject(0), 0u);
    EXPECT_EQ(FindLastObject(), 0u);
    // Filled with ones, so that the zeros below prove the function writes its output even when it
    // finds nothing.
    RECT r{1, 1, 1, 1};
    EXPECT_EQ(GetFlaggedObjectsBounds(ObjectSelected, &r), 0);
    EXPECT_TRUE(SameRect(r, RECT{0, 0, 0, 0}));
    EXPECT_EQ(GetGroupMaskBounds(0, 1, &r), 0);
    // The two bounds functions differ on an empty chain: this one leaves its starting values, page
    // size for the smallest edges and 0 for the largest. Such an inverted rectangle is no use as
    // bounds, so a caller has to look at the returned 0 first.
    EXPECT_TRUE(SameRect(r, RECT{640, 480, 0, 0}));
}

TEST_F(Selection, LoopingChainEndsEveryWalk) {
    std::vector<HGLOBAL> chain = Chain(
        {MakeObject(ObjectShapeA, 10, 10, 5, 5, ObjectSelected), MakeObject(ObjectShapeA, 30, 10, 5, 5)});
    {
        LockedBlock<ObjectRecord> tail(chain[1]);
        // Now no next is null, so a walk that stops only at null would never return. The counts
        // below also show that each object is visited once, not again on the second time round.
        tail->next = chain[0];
    }
    SelectAllCommand();
    EXPECT_EQ(SelectionCount, 2);
    SelectNextObjectCommand();
    EXPECT_EQ(SelectionCount, 1);
    RECT r;
    EXPECT_EQ(GetGroupMaskBounds(chain[0], 1, &r), 2);
    {
        LockedBlock<ObjectRecord> tail(chain[1]);
        tail->next = 0; // so the page frees
    }
}

TEST_F(Selection, TextLineGeometryFollowsTheCharacters) {
    HGLOBAL line = MakeTextLine(100, 50, 3);
    {
        LockedBlock<ObjectRecord> o(line);
        // Overhang 2 on the first, spacing 3 everywhere, a shadow 4 to the left on the last.
        std::vector<HGLOBAL> chars;
        for (HGLOBAL h = o->firstChar; h;) {
            LockedBlock<CharAttrRecord> c(h);
            c->cellMetrics[5] = 3;
            chars.push_back(h);
            h = c->next;
        }
        LockedBlock<CharAttrRecord>(chars[0])->cellMetrics[0] = 2;
        {
            LockedBlock<CharAttrRecord> last(chars[2]);
            last->cellMetrics[1] = 14; // cell 14 wide, advance 10
            last->cellMetrics[3] = 5;
            last->format.formatWords[3] = static_cast<uint16_t>(-4);
        }
        // Three characters of 10 + 3 make 39, which is returned. The stored width leaves out the
        // spacing after the last one, 39 - 3 = 36.
        EXPECT_EQ(RecalcTextLineMetrics(o.get()), 39);
        EXPECT_EQ(o->width, 36);
        EXPECT_EQ(o->height, 8);
        EXPECT_EQ(o->descent, 5);
        RECT r;
        GetTextLineRect(o.get(), &r);
        // The left edge moves out by the first character's overhang, 100 - 2 = 98. On the right,
        // the last cell reaches 14 - 10 = 4 past its advance, and the shadow adds its size, 4,
        // although it points left. Top and bottom are 50 - 8 and 50 + 5.
        EXPECT_TRUE(SameRect(r, RECT{98, 42, 100 + 36 + 4 + 4, 55})) << Show(r);
        o->flags |= ObjectSelected;
        // The first character stays unselected, so the run has to start at the second one's pen
        // position, 100 + 13 = 113.
        LockedBlock<CharAttrRecord>(chars[1])->charFlags = 1;
        LockedBlock<CharAttrRecord>(chars[2])->charFlags = 1;
        ASSERT_EQ(GetSelectedCharsRect(o.get(), &r), 1);
        // Run from 113: 13 + 13, then 14 - 0 - 10 - 3 and the shadow's 4.
        EXPECT_TRUE(SameRect(r, RECT{113, 42, 113 + 26 + 1 + 4, 55})) << Show(r);
    }
    // The stored 99 by 99 must not count: without characters the rectangle is empty, and measuring
    // again sets the width to 0.
    HGLOBAL empty = MakeObject(ObjectText, 10, 10, 99, 99);
    {
        LockedBlock<ObjectRecord> o(empty);
        RECT r{1, 1, 1, 1};
        GetTextLineRect(o.get(), &r);
        EXPECT_TRUE(SameRect(r, RECT{0, 0, 0, 0}));
        EXPECT_EQ(RecalcTextLineMetrics(o.get()), 0);
        EXPECT_EQ(o->width, 0);
    }
    // Linking both lines into the page is what gets them freed in TearDown.
    Chain({line, empty});
}

class SelectionFile : public DocumentFileTest {};

TEST_F(SelectionFile, SelectAllOnPageTwoIsKeptInTheSavedFile) {
    MakeDocument(3);
    // PageListGetPage is about to fill CurrentPage, so what it holds now is released first.
    FreePageContents(&CurrentPage);
    CurrentPageNumber = 2;
    ASSERT_TRUE(PageListGetPage(&PageStore, &CurrentPage, 2));
    for (int i = 0; i < 3; i++) {
        // Nothing here links the record, yet Select All finds three: the call itself adds it to
        // the current page.
        HGLOBAL h = CreateObjectRecord(ObjectShapeA);
        ASSERT_NE(h, 0u);
        LockedBlock<ObjectRecord> o(h);
        o->x = static_cast<int16_t>(20 * i);
        o->width = o->height = 10;
        o->groupMask = 1;
    }
    RunMenuCommand(0, 70); // Edit > Select All
    ASSERT_EQ(SelectionCount, 3);
    const std::string path = At("Selected.EDT");
    ASSERT_EQ(SaveDocument(0, path.c_str()), 1);

    // Replaces the document in memory, so what is read below can only have come from the saved
    // file.
    MakeDocument(1);
    ASSERT_EQ(OpenDocumentFile(0, path.c_str(), 1), 1);
    PageRecord page;
    std::memset(&page, 0, sizeof page);
    ASSERT_TRUE(PageListGetPage(&PageStore, &page, 2));
    int selected = 0, objects = 0;
    // Objects and selected flags are counted apart, so a lost object can be told from a lost flag.
    for (HGLOBAL h = page.objectHead; h; objects++) {
        LockedBlock<ObjectRecord> o(h);
        ASSERT_TRUE(o);
        selected += (o->flags & ObjectSelected) != 0;
        h = o->next;
    }
    EXPECT_EQ(objects, 3);
    EXPECT_EQ(selected, 3);
    // This is a page record of its own, separate from CurrentPage, so the test has to free its
    // contents itself.
    FreePageContents(&page);
    PageRecord other;
    std::memset(&other, 0, sizeof other);
    ASSERT_TRUE(PageListGetPage(&PageStore, &other, 1));
    EXPECT_EQ(other.objectHead, 0u) << "page 1 stays empty";
    FreePageContents(&other);
}

} // namespace
