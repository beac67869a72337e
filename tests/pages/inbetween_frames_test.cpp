// In-between frames of animation documents: the frame sequences of each easing type with and
// without the way back, the moved rectangles (truncated toward zero, curves on 3.14 and 1.57),
// objects in no group, the frame delay, and the refusals that leave the document unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/shell/message_table.h"
#include "core/shell/window_classes.h"
#include "pages/pages.h"
#include "platform/kernel/memory.h"
#include "platform/user/msgbox.h"
#include "tests/core/program_run_fixture.h"

namespace {

// Builds small documents page by page, runs GenerateInbetweenFrames on them and reads the page
// store back as short texts to compare. A test appends its pages, enters one of them, fills the
// global AnimGenerate with the settings and then generates. One table covers successful sequences
// and another the refusals, while separate tests check the easing fractions and the object
// helpers. The page, the store and the mode flags are globals, so the fixture resets them after
// each test and checks that no memory block is left behind.
struct Place {
    int x, y, width, height;
};

// The three objects of a frame in chain order: A and C grouped, U in no group.
struct FrameObjects {
    Place a, u, c;
};
// A's left edge goes from 10 to -91, an odd distance of -101 that crosses zero, so the direction
// of rounding shows. C travels 2000 units, far enough to reveal small differences in the curve. U
// also changes place, which lets a test show that it is not moved.
constexpr FrameObjects kBegin = {{10, 20, 30, 40}, {200, 200, 10, 10}, {0, 300, 10, 10}};
constexpr FrameObjects kEnd = {{-91, 125, 61, 40}, {300, 300, 10, 10}, {2000, 300, 10, 10}};

class InbetweenFrames : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        Start();
        RegisterProgramResources();
        // Gives each message a text that names its number, so a box can be recognised by the
        // message it used.
        for (int n : {89, 90, 226, 228, 249})
            std::snprintf(MessageTable[n], sizeof MessageTable[n], "message %d", n);
        AnimationMode = 1;
        UndoEnabled = 0;
        // Taken last, so that blocks allocated during startup do not count as leaks.
        baseline_ = PlatLiveMemoryBlocks();
    }
    // Both the working page and the stored pages must be freed before the block count is compared
    // with the baseline.
    void TearDown() override {
        FreePageContents(&CurrentPage);
        FreeDocumentPageLists();
        EXPECT_EQ(PlatLiveMemoryBlocks(), baseline_) << "memory blocks left behind";
        AnimationMode = 0;
        UndoEnabled = 1;
        PageModified = DocumentModified = 0;
        AnimGenerate = {20, 0, 1, 0, 1, 1};
        std::memset(MessageTable, 0, sizeof MessageTable);
        ProgramRunTest::TearDown();
    }

    // Appends a page named name; with objects, A, U and C at their places, every one with in
    // and out effects, U in no group unless groupAll.
    static void AppendFrame(const char *name, const FrameObjects *objects, bool groupAll = false) {
        FreePageContents(&CurrentPage);
        InitPageRecord(&CurrentPage);
        std::snprintf(CurrentPage.background.path, sizeof CurrentPage.background.path, "%s", name);
        // A nonzero page mode, and nonzero effect codes below, make it visible whether generation
        // cleared them or a refusal left them alone.
        CurrentPage.animationWord = 3;
        if (objects) {
            const Place places[] = {objects->c, objects->u, objects->a}; // pushed at the head
            // Runs parallel to places: C, U, A. Mask 1 means no group, so U is ungrouped unless
            // groupAll gives it 4.
            const uint16_t masks[] = {2, static_cast<uint16_t>(groupAll ? 4 : 1), 2};
            for (int k = 0; k < 3; k++) {
                HGLOBAL h = CreateObjectRecord(ObjectShapeA);
                LockedBlock<ObjectRecord> o(h);
                o->x = static_cast<int16_t>(places[k].x);
                o->y = static_cast<int16_t>(places[k].y);
                o->width = static_cast<int16_t>(places[k].width);
                o->height = static_cast<int16_t>(places[k].height);
                o->groupMask = masks[k];
                o->effects.in.code = 5;
                o->effects.out.code = 7;
            }
        }
        PageListAppend(&PageStore, &CurrentPage);
        FreePageContents(&CurrentPage);
    }
    static void Enter(int n) {
        CurrentPageNumber = n;
        PageListGetPage(&PageStore, &CurrentPage, n);
        PageModified = 0;
    }
    static std::vector<ObjectRecord> Objects(int n) {
        PageRecord page;
        // The page is not freed here, because its handles still belong to the store. The result
        // holds copies of the records, which stay valid after the locks end.
        PageListGetPageRaw(&PageStore, &page, n);
        std::vector<ObjectRecord> objects;
        for (HGLOBAL h : ChainHandles(page.objectHead))
            objects.push_back(*LockedBlock<ObjectRecord>(h));
        return objects;
    }
    // Each page as "name", or "name:A/C" with the left edges of objects A and C.
    static std::string Frames() {
        std::string text;
        for (int n = 1; n <= GetPageCount(); n++) {
            PageRecord page;
            PageListGetPageRaw(&PageStore, &page, n);
            text += (n > 1 ? " " : "") + std::string(page.background.path);
            const std::vector<ObjectRecord> objects = Objects(n);
            // Pages without the three objects appear by name only, as the plain pages do.
            if (objects.size() == 3) {
                RECT a, c;
                GetObjectRect(&objects[0], &a);
                GetObjectRect(&objects[2], &c);
                text += ":" + std::to_string(a.left) + "/" + std::to_string(c.left);
            }
        }
        return text;
    }
    // Right and bottom are inclusive: an object 10 wide at 300 reads 300 to 309.
    static std::string RectText(const ObjectRecord &object) {
        RECT r;
        GetObjectRect(&object, &r);
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    // A box answered OK around f; its text and caption, or "no box".
    template <class F> static std::string BoxFrom(F f) {
        const int before = TestMessageBoxCount();
        // The answer is queued before f runs, since a box raised inside f needs one at once.
        // Anything other than exactly one box gives "no box".
        TestQueueMessageBoxAnswer(IDOK);
        f();
        if (TestMessageBoxCount() != before + 1)
            return "no box";
        return TestLastMessageBox().text + " / " + TestLastMessageBox().caption;
    }
    size_t baseline_ = 0;
};

struct SequenceCase {
    const char *name;
    // frames is the length of the whole sequence, both ends and the way back included. begin and
    // end are page numbers counted from 1, and pages is the size of the document before
    // generating.
    int frames, type, reverse, begin, end, pages;
    // The distance is truncated, not the final position. In the slow start's second frame the
    // fraction is about 0.0757, so A moves -7.65, cut to -7, and lands on 3; cutting 2.35 would
    // give 2. With the way back, 5 frames go out in 3 and return in 2, while 6 go out in 3 and
    // return in 3, so the end appears twice.
    const char *expected;
};

// The begin frame is page "b", the end frame "e"; other pages "pN". Generated frames are
// copies of the end frame, so they are named "e".
const SequenceCase kSequenceCases[] = {
    {"ThreeFramesEvenPaceHalfway", 3, 2, 0, 1, 2, 2, "b:10/0 e:-40/1000 e:-91/2000"},
    {"SlowStartOnTheRoundedConstants", 5, 1, 0, 1, 2, 2, "b:10/0 e:3/151 e:-19/584 e:-52/1232 e:-91/2000"},
    {"SlowEndOnTheRoundedConstants", 3, 3, 0, 1, 2, 2, "b:10/0 e:-61/1413 e:-91/2000"},
    {"SlowEndFourFrames", 4, 3, 0, 1, 2, 2, "b:10/0 e:-40/999 e:-77/1731 e:-91/2000"},
    {"ReverseOddCount", 5, 2, 1, 1, 2, 2, "b:10/0 e:-40/1000 e:-91/2000 e:-40/1000 b:10/0"},
    {"ReverseEvenCountShowsTheEndTwice", 6, 2, 1, 1, 2, 2,
     "b:10/0 e:-40/1000 e:-91/2000 e:-91/2000 e:-40/1000 b:10/0"},
    {"ReverseThreeFrames", 3, 1, 1, 1, 2, 2, "b:10/0 e:-91/2000 b:10/0"},
    {"ReverseSevenFrames", 7, 2, 1, 1, 2, 2,
     "b:10/0 e:-23/666 e:-57/1333 e:-91/2000 e:-57/1333 e:-23/666 b:10/0"},
    {"OldInbetweensAreReplacedAndOuterPagesKept", 4, 2, 0, 2, 7, 8,
     "p1 b:10/0 e:-23/666 e:-57/1333 e:-91/2000 p8"},
};

class InbetweenSequence : public InbetweenFrames, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(InbetweenSequence, GivesItsFramesInOrderWithTheObjectsMoved) {
    const SequenceCase &c = GetParam();
    for (int n = 1; n <= c.pages; n++) {
        // Pages between the two ends are named pN, so an old in-between that was not replaced
        // would show in the text.
        const std::string name = n == c.begin ? "b" : n == c.end ? "e" : "p" + std::to_string(n);
        AppendFrame(name.c_str(), n == c.begin ? &kBegin : n == c.end ? &kEnd : nullptr);
    }
    Enter(c.begin);
    AnimGenerate = {c.frames, 0, c.type, c.reverse, c.begin, c.end};
    EXPECT_EQ(BoxFrom(GenerateInbetweenFrames), "no box");
    EXPECT_EQ(Frames(), c.expected);
    EXPECT_EQ(AnimGenerate.beginFrame, c.begin);
    // The end moves with the new length. Beginning at page 2 with 4 frames it is 2 + 4 - 1 = 5,
    // and the old page 8 follows it as page 6.
    EXPECT_EQ(AnimGenerate.endFrame, c.begin + c.frames - 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, InbetweenSequence, ::testing::ValuesIn(kSequenceCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(InbetweenFraction, UsesThreePointOneFourAndOnePointFiveSeven) {
    // The arguments are type, step and number of steps, and 0.3925 is 1.57 / 4. The rounded
    // constant matters: sin(0.785) * 2000 is cut to 1413, where an exact quarter of pi would give
    // 1414.
    EXPECT_DOUBLE_EQ(InbetweenFraction(1, 1, 4), 1 - std::sin(0.3925 + 1.57));
    EXPECT_DOUBLE_EQ(InbetweenFraction(1, 2, 4), 1 - std::sin(0.785 + 1.57));
    EXPECT_DOUBLE_EQ(InbetweenFraction(1, 3, 4), 1 - std::sin(1.1775 + 1.57));
    EXPECT_DOUBLE_EQ(InbetweenFraction(2, 1, 4), 0.25);
    EXPECT_DOUBLE_EQ(InbetweenFraction(3, 1, 2), std::sin(0.785));
}

TEST_F(InbetweenFrames, OnlyGroupedObjectsMoveAndGeneratedFramesCarryTheDelay) {
    AppendFrame("b", &kBegin);
    AppendFrame("e", &kEnd);
    // The end frame is the current page here, unlike in the sequence cases, so the result must not
    // depend on standing at the beginning.
    Enter(2);
    AnimGenerate = {3, 250, 2, 0, 1, 2};
    ASSERT_EQ(GenerateInbetweenFrames(), 1);
    ASSERT_EQ(GetPageCount(), 3);
    const std::vector<ObjectRecord> middle = Objects(2);
    ASSERT_EQ(middle.size(), 3u);
    // Each edge moves on its own. The right edge goes from 39 to -31, half of -70 is -35, which
    // gives 4. The top goes 20 + 52 = 72 and the bottom 59 + 52 = 111.
    EXPECT_EQ(RectText(middle[0]), "-40,72,4,111") << "halfway, truncated toward zero";
    EXPECT_EQ(RectText(middle[1]), "300,300,309,309") << "no group: the end frame's place";
    EXPECT_EQ(RectText(middle[2]), "1000,300,1009,309");
    PageRecord page;
    PageListGetPageRaw(&PageStore, &page, 2);
    EXPECT_EQ(page.effects.in.delay, 250);
    EXPECT_NE(page.thumbnail, 0u);
    // Both ends are stored back without object effects or page mode.
    for (int n : {1, 3}) {
        SCOPED_TRACE(n);
        PageListGetPageRaw(&PageStore, &page, n);
        EXPECT_EQ(page.animationWord, 0);
        for (const ObjectRecord &o : Objects(n)) {
            EXPECT_EQ(o.effects.in.code, 0);
            EXPECT_EQ(o.effects.out.code, 0);
        }
    }
    EXPECT_EQ(DocumentModified, 1);
}

// The refusals: a box (or none), result 0, and the document as it was.
struct RefusalCase {
    const char *name;
    int pages;       // plain pages after b and e
    bool endGrouped; // e's objects in groups
    bool endObjects; // e holds objects at all
    // A mode of 0 stands for a document that is not an animation.
    int frames, animationMode;
    const char *box;
    // Only the frame limit case changes the count. It has 95 pages, and 10 frames in place of 2
    // would make 103. The count is lowered to 5, which would make 98, but nothing is generated in
    // that call.
    int frameCountAfter;
};

const RefusalCase kRefusalCases[] = {
    {"FrameLimitLowersTheFrameCount", 93, true, true, 10, 1, "message 228 / message 226", 5},
    {"DifferentObjectCounts", 0, true, false, 5, 1, "message 89 / message 90", 5},
    {"NoGroupedObjectInTheEndFrameIsSaid", 0, false, true, 5, 1, "message 249 / message 90", 5},
    {"BelowThreeFrames", 0, true, true, 2, 1, "no box", 2},
    {"OutsideAnAnimationDocument", 0, true, true, 5, 0, "no box", 5},
};

class InbetweenRefusal : public InbetweenFrames, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(InbetweenRefusal, SaysWhyAndChangesNothing) {
    const RefusalCase &c = GetParam();
    AppendFrame("b", &kBegin, true);
    AppendFrame("e", c.endObjects ? &kEnd : nullptr, c.endGrouped);
    if (!c.endGrouped) {
        // Every object of the end frame in no group.
        PageRecord page;
        // The raw page shares its handles with the store, so writing the masks here changes the
        // stored frame itself. It has to happen before the text for comparison is taken.
        PageListGetPageRaw(&PageStore, &page, 2);
        for (HGLOBAL h : ChainHandles(page.objectHead))
            LockedBlock<ObjectRecord>(h)->groupMask = 1;
    }
    for (int n = 0; n < c.pages; n++)
        AppendFrame(("p" + std::to_string(n + 3)).c_str(), nullptr);
    const std::string before = Frames();
    Enter(1);
    AnimationMode = c.animationMode;
    AnimGenerate = {c.frames, 0, 2, 0, 1, 2};
    // Starts at -1, so a 0 afterwards is really the function's answer.
    int result = -1;
    EXPECT_EQ(BoxFrom([&] { result = GenerateInbetweenFrames(); }), c.box);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(AnimGenerate.frameCount, c.frameCountAfter);
    EXPECT_EQ(Frames(), before);
    // The frames keep their object effects and page mode.
    for (int n : {1, 2}) {
        PageRecord page;
        PageListGetPageRaw(&PageStore, &page, n);
        // Frames() shows only names and left edges, so the page mode and effects need their own
        // check. Each object was given codes 5 and 7, which add up to 12.
        EXPECT_EQ(page.animationWord, 3);
        for (const ObjectRecord &o : Objects(n))
            EXPECT_EQ(o.effects.in.code + o.effects.out.code, 12);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InbetweenRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(InbetweenObjectHelpers, CountAndClearWalkTheWholeChain) {
    PageRecord page;
    InitPageRecord(&page);
    page.animationWord = 9;
    // 1 is no group, so two of the four objects count as grouped. These same two get an in effect
    // below.
    const uint16_t masks[] = {1, 2, 1024, 1};
    HGLOBAL head = 0;
    for (uint16_t mask : masks) {
        HGLOBAL h = AllocRecordBlock<ObjectRecord>();
        LockedBlock<ObjectRecord> o(h);
        o->kind = ObjectShapeA;
        o->groupMask = mask;
        o->effects.in.code = mask == 1 ? 0 : 3;
        o->effects.out.code = 4;
        o->next = head;
        head = h;
    }
    page.objectHead = head;
    EXPECT_EQ(CountGroupedObjects(&page), 2);
    EXPECT_EQ(ClearObjectInEffects(&page), 2);
    // The result is the number of objects changed, so a second call finds nothing left to clear.
    EXPECT_EQ(ClearObjectInEffects(&page), 0);
    for (HGLOBAL h : ChainHandles(head))
        EXPECT_EQ(LockedBlock<ObjectRecord>(h)->effects.out.code, 4) << "out effects are kept";
    // Clearing only the in effects leaves the page mode alone, while ClearObjectEffects below
    // resets it along with the out effects.
    EXPECT_EQ(page.animationWord, 9);
    ClearObjectEffects(&page);
    for (HGLOBAL h : ChainHandles(head))
        EXPECT_EQ(LockedBlock<ObjectRecord>(h)->effects.out.code, 0);
    EXPECT_EQ(page.animationWord, 0);
    EXPECT_EQ(CountGroupedObjects(nullptr), 0);
    FreePageContents(&page);
}

} // namespace
