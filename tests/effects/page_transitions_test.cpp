// The page transitions that move whole pictures: how many frames each plays, what the
// frames show, what a break leaves and that every run ends with the new page.
#include <gtest/gtest.h>

#include <string>

#include "tests/case_names.h"
#include "tests/effects/transition_fixture.h"

namespace {

using fxtest::NewPixel;
using fxtest::OldPixel;
using fxtest::TransitionTest;

// One full run. The frame count depends on the routine, on the step and, for most groups below, on
// the width or height it moves along.
struct FrameCase {
    int routine;
    int step;
    int width, height;
    int depth;
    int frames;
};

std::string FrameCaseName(const FrameCase &c) {
    return CaseName("routine " + std::to_string(c.routine) + " step " + std::to_string(c.step) + " " +
                    std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                    std::to_string(c.depth) + " bits");
}

class FrameCountTest : public TransitionTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameCountTest, PlaysItsFramesAndEndsWithTheNewPage) {
    const FrameCase &c = GetParam();
    Open(c.width, c.height, c.depth);
    PlayRoutine(c.routine, c.step, 3);
    // A run without a break asks for one before each frame, so polls and delays must agree.
    EXPECT_EQ(log.delays, c.frames);
    EXPECT_EQ(log.polls, c.frames);
    ExpectWindowIsNewPageByteForByte();
}

// Routine 102 counts up from one step: 640 / 64 = 10 frames. Routine 106 counts down from 640 and
// shows 0 too, which makes 11. A remainder adds no frame when counting up: 333 / 7 gives 47 frames
// that reach column 329, and the last 4 columns come with the final page.
INSTANTIATE_TEST_SUITE_P(Pushes, FrameCountTest,
                         ::testing::Values(FrameCase{102, 64, 640, 480, 32, 10},
                                           FrameCase{106, 64, 640, 480, 24, 11},
                                           FrameCase{110, 50, 800, 600, 32, 12},
                                           FrameCase{117, 100, 1024, 768, 24, 8},
                                           FrameCase{105, 7, 333, 251, 24, 47}),
                         [](const auto &info) { return FrameCaseName(info.param); });
// Three passes are added up. For 118 at step 32 these are 16 frames out to 512, 13 back to 128 and
// 17 on to 640, together 46.
INSTANTIATE_TEST_SUITE_P(SlideRebounds, FrameCountTest,
                         ::testing::Values(FrameCase{118, 32, 640, 480, 32, 46},
                                           FrameCase{123, 40, 800, 600, 24, 47},
                                           FrameCase{129, 60, 1024, 768, 32, 29},
                                           FrameCase{130, 25, 333, 251, 24, 25}),
                         [](const auto &info) { return FrameCaseName(info.param); });
// As with the pushes, 134 takes 640 / 64 = 10 frames and 135 one more. Routine 136 moves along the
// height: 600 / 50 = 12.
INSTANTIATE_TEST_SUITE_P(Slides, FrameCountTest,
                         ::testing::Values(FrameCase{134, 64, 640, 480, 32, 10},
                                           FrameCase{135, 64, 640, 480, 24, 11},
                                           FrameCase{136, 50, 800, 600, 24, 12},
                                           FrameCase{137, 100, 1024, 768, 32, 8}),
                         [](const auto &info) { return FrameCaseName(info.param); });
// Each door crosses half the window, so half the size counts: 320 / 32 = 10 for 138, and 300 / 25
// = 12 for 140. With 251 rows the half is 125, and steps of 7 give 18 frames.
INSTANTIATE_TEST_SUITE_P(SplitDoors, FrameCountTest,
                         ::testing::Values(FrameCase{138, 32, 640, 480, 32, 10},
                                           FrameCase{139, 32, 640, 480, 24, 11},
                                           FrameCase{140, 25, 800, 600, 32, 12},
                                           FrameCase{141, 7, 333, 251, 24, 18}),
                         [](const auto &info) { return FrameCaseName(info.param); });
// The step is the number of frames here and not a distance in pixels, so window size and depth
// leave the count alone.
INSTANTIATE_TEST_SUITE_P(Corners, FrameCountTest,
                         ::testing::Values(FrameCase{142, 10, 640, 480, 24, 10},
                                           FrameCase{143, 12, 1024, 768, 32, 12},
                                           FrameCase{142, 9, 333, 251, 32, 9},
                                           FrameCase{143, 5, 800, 600, 24, 5}),
                         [](const auto &info) { return FrameCaseName(info.param); });
// The bands play one after another and their frames add up. Routine 148 has four bands; its first
// takes 10 frames and all four take 42.
INSTANTIATE_TEST_SUITE_P(SplitBands, FrameCountTest,
                         ::testing::Values(FrameCase{148, 64, 640, 480, 32, 42},
                                           FrameCase{144, 64, 640, 480, 24, 21},
                                           FrameCase{152, 50, 800, 600, 32, 33},
                                           FrameCase{164, 40, 1024, 768, 24, 78},
                                           FrameCase{172, 30, 333, 251, 32, 34}),
                         [](const auto &info) { return FrameCaseName(info.param); });
// As with the corners, the step is the number of frames, whatever the window size.
INSTANTIATE_TEST_SUITE_P(Zooms, FrameCountTest,
                         ::testing::Values(FrameCase{176, 10, 640, 480, 32, 10},
                                           FrameCase{183, 10, 800, 600, 24, 10},
                                           FrameCase{185, 10, 640, 480, 24, 10},
                                           FrameCase{193, 16, 1024, 768, 32, 16},
                                           FrameCase{180, 7, 333, 251, 24, 7}),
                         [](const auto &info) { return FrameCaseName(info.param); });

struct DepthCase {
    const char *name;
    int depth;
};

class EveryRoutineTest : public TransitionTest, public ::testing::WithParamInterface<DepthCase> {};

// An odd width and height that 9 does not divide bring out rounding at the edges and the padding
// of 24-bit rows. The window is opened anew for each routine, so a new page left by one run cannot
// make the next one pass.
TEST_P(EveryRoutineTest, EveryRoutineFrom102To193EndsWithTheNewPage) {
    for (int routine = 102; routine <= 193; ++routine) {
        SCOPED_TRACE(routine);
        Open(99, 67, GetParam().depth);
        PlayRoutine(routine, 9);
        EXPECT_GT(log.delays, 0);
        ExpectWindowIsNewPageByteForByte();
        Close();
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, EveryRoutineTest,
                         ::testing::Values(DepthCase{"24 bits", 24}, DepthCase{"32 bits", 32}),
                         [](const auto &info) { return CaseName(info.param.name); });

// ---- A clipped window ----

// Routines that move the window's own pixels must not bring pixels hidden by the clip into
// view: every frame shows the unclipped frame wherever the window is drawable and the old
// page under the hidden rectangle.
struct ClipCase {
    int routine;
    int depth;
};

class ClippedWindowTest : public TransitionTest, public ::testing::WithParamInterface<ClipCase> {};

// Plays the routine twice, first with the whole window drawable for reference frames, then with a
// hole in the clip. A routine that copies window pixels from under the hole to a visible place
// would spread old content there, and the comparison finds it.
TEST_P(ClippedWindowTest, FramesShowTheUnclippedFramesOnlyWhereDrawable) {
    const ClipCase &c = GetParam();
    constexpr int kW = 160, kH = 120, kStep = 16;
    const RECT hidden{50, 30, 90, 70};
    Open(kW, kH, c.depth);
    log.keepFrames = true;
    PlayRoutine(c.routine, kStep);
    // Copied out because log is replaced before the second run.
    const std::vector<std::vector<uint32_t>> open = log.frames;
    ASSERT_FALSE(open.empty());

    // The first run ended with the new page, and the hidden rectangle has to hold the old one for
    // the check below.
    ShowOldPage();
    log = fxtest::FrameLog();
    log.keepFrames = true;
    // Cutting a hole out of the middle leaves a region that is no longer a single rectangle, hence
    // COMPLEXREGION.
    ASSERT_EQ(ExcludeClipRect(windowDc, hidden.left, hidden.top, hidden.right, hidden.bottom), COMPLEXREGION);
    PlayRoutine(c.routine, kStep);
    SelectClipRgn(windowDc, 0);
    ASSERT_EQ(log.frames.size(), open.size());
    std::vector<std::vector<uint32_t>> shown = log.frames;
    // The finished window is added as one more frame. It has no partner in open, so the loop
    // compares it with the new page.
    shown.push_back(WindowPixels());
    const std::vector<uint32_t> newPage = Picture(NewPixel);
    for (size_t f = 0; f < shown.size(); ++f) {
        const std::vector<uint32_t> &unclipped = f < open.size() ? open[f] : newPage;
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Right and bottom lie outside the rectangle, as usual for a RECT: columns 50 to
                // 89 and rows 30 to 69 are hidden.
                const bool isHidden =
                    x >= hidden.left && x < hidden.right && y >= hidden.top && y < hidden.bottom;
                const size_t i = static_cast<size_t>(y) * kW + x;
                // Counted and checked once per frame, so a broken routine gives one message per
                // frame and not up to 19200.
                wrong += shown[f][i] != (isHidden ? OldPixel(x, y) : unclipped[i]);
            }
        EXPECT_EQ(wrong, 0) << "frame " << f << " of " << shown.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Routines, ClippedWindowTest,
                         ::testing::Values(ClipCase{102, 32}, ClipCase{106, 24}, ClipCase{110, 32},
                                           ClipCase{114, 24}, ClipCase{118, 32}, ClipCase{126, 24},
                                           ClipCase{134, 32}, ClipCase{137, 24}, ClipCase{138, 32},
                                           ClipCase{139, 24}, ClipCase{142, 32}, ClipCase{143, 24},
                                           ClipCase{144, 32}, ClipCase{156, 24}),
                         [](const auto &info) {
                             return CaseName("routine " + std::to_string(info.param.routine) + " at " +
                                             std::to_string(info.param.depth) + " bits");
                         });

// ---- What the frames show ----

class FramePictureTest : public TransitionTest {
  protected:
    uint32_t At(const std::vector<uint32_t> &frame, int x, int y) const {
        return frame[static_cast<size_t>(y) * w + x];
    }
    // Where a pixel of the new page came from, for shrunken pictures whose sampling
    // inside a cell is the blit's own business.
    static bool IsNew(uint32_t p) { return (p & 0xC00000u) == 0x800000u; }
    static int NewX(uint32_t p) { return static_cast<int>(p & 0x3FF); }
    static int NewY(uint32_t p) { return static_cast<int>((p >> 10) & 0x3FF); }
};

TEST_F(FramePictureTest, PushFromTheLeftShowsTheNewEdgeBeforeTheShiftedOldPage) {
    Open(640, 480, 32);
    log.keepFrames = true;
    PlayRoutine(102, 64);
    ASSERT_EQ(log.frames.size(), 10u);
    const auto &first = log.frames[0];
    for (int y : {0, 200, 479}) {
        // At k = 64 the last 64 columns of the new page, 576 to 639, fill columns 0 to 63, and the
        // old page starts at 64 with its column 0.
        EXPECT_EQ(At(first, 0, y), NewPixel(576, y));
        EXPECT_EQ(At(first, 63, y), NewPixel(639, y));
        EXPECT_EQ(At(first, 64, y), OldPixel(0, y));
        EXPECT_EQ(At(first, 639, y), OldPixel(575, y));
    }
    // The screen shows each frame while the transition runs, with no message handled.
    ASSERT_EQ(log.screenAt0x10.size(), 10u);
    // Column 0 shows new column 640 - k, from 576 after the first frame down to 0 after the tenth.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(log.screenAt0x10[i], NewPixel(640 - 64 * (i + 1), 10)) << i;
}

TEST_F(FramePictureTest, PushFromTheRightLeadsWithTheOldPage) {
    Open(640, 480, 24);
    log.keepFrames = true;
    PlayRoutine(106, 64);
    ASSERT_EQ(log.frames.size(), 11u);
    EXPECT_TRUE(log.frames[0] == Picture(OldPixel)); // k = 640: all old
    const auto &second = log.frames[1];              // k = 576
    EXPECT_EQ(At(second, 0, 10), OldPixel(64, 10));
    EXPECT_EQ(At(second, 576, 10), NewPixel(0, 10));
}

TEST_F(FramePictureTest, SqueezeOfBothPicturesFromTheTopShowsEachWholeAtHalfHeight) {
    Open(640, 480, 32);
    log.keepFrames = true;
    // Half the height as step gives two frames, at 240 and 480 rows. In the first, each window row
    // stands for two page rows, so row 100 may show row 200 or 201; which of them is left to the
    // blit, and both are accepted.
    PlayRoutine(113, 240); // from the top, mode 3
    ASSERT_EQ(log.frames.size(), 2u);
    const auto &half = log.frames[0];
    for (int y : {0, 100, 239}) {
        const uint32_t p = At(half, 300, y);
        EXPECT_TRUE(IsNew(p) && NewX(p) == 300 && NewY(p) / 2 == y) << y;
    }
    for (int y : {240, 300, 479}) {
        const uint32_t p = At(half, 300, y);
        EXPECT_TRUE(p == OldPixel(300, 2 * (y - 240)) || p == OldPixel(300, 2 * (y - 240) + 1)) << y;
    }
}

TEST_F(FramePictureTest, SlideReboundDividesOutBackAndOn) {
    Open(640, 480, 32);
    log.keepFrames = true;
    PlayRoutine(118, 32);
    std::vector<int> expected;
    // The turning points are 4/5 and 1/5 of the width, 512 and 128. Each appears twice, as the
    // last frame of one pass and the first of the next.
    for (int k = 32; k <= 512; k += 32)
        expected.push_back(k);
    for (int k = 512; k >= 128; k -= 32)
        expected.push_back(k);
    for (int k = 128; k <= 640; k += 32)
        expected.push_back(k);
    ASSERT_EQ(log.frames.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const int k = expected[i];
        // The right edge of the new page sits just left of k and the left edge of the old page at
        // k, so both pages move together. At k = 640 no old column is left to look at.
        EXPECT_EQ(At(log.frames[i], k - 1, 5), NewPixel(639, 5)) << i;
        if (k < 640) {
            EXPECT_EQ(At(log.frames[i], k, 5), OldPixel(0, 5)) << i;
        }
    }
}

TEST_F(FramePictureTest, ZoomInGrowsTheWholePictureAroundItsAnchor) {
    Open(640, 480, 24);
    log.keepFrames = true;
    PlayRoutine(176, 10); // centre
    const auto &first = log.frames[0];
    // A tenth of 640 x 480 is 64 x 48, and centred it starts at (288, 216). Each of its pixels
    // stands for a cell of 10 x 10 page pixels, so dividing by 10 names the cell without saying
    // which pixel was sampled.
    const uint32_t corner = At(first, 288, 216), far = At(first, 288 + 63, 216 + 47);
    EXPECT_TRUE(IsNew(corner) && NewX(corner) / 10 == 0 && NewY(corner) / 10 == 0);
    EXPECT_TRUE(IsNew(far) && NewX(far) / 10 == 63 && NewY(far) / 10 == 47);
    EXPECT_EQ(At(first, 287, 216), OldPixel(287, 216));
    Close();
    Open(640, 480, 24);
    log.keepFrames = true;
    PlayRoutine(183, 10); // top left
    // The second frame is two tenths, 128 x 96, so (127, 95) is its far corner and the cells are 5
    // x 5.
    const uint32_t origin = At(log.frames[0], 0, 0), second = At(log.frames[1], 127, 95);
    EXPECT_TRUE(IsNew(origin) && NewX(origin) < 10 && NewY(origin) < 10);
    EXPECT_EQ(At(log.frames[0], 64, 0), OldPixel(64, 0));
    EXPECT_TRUE(IsNew(second) && NewX(second) / 5 == 127 && NewY(second) / 5 == 95);
}

TEST_F(FramePictureTest, ZoomOutFirstMagnifiesTheMiddleTenTimes) {
    Open(640, 480, 32);
    log.keepFrames = true;
    PlayRoutine(185, 10);
    const auto &first = log.frames[0];
    for (auto [x, y] : {std::pair{0, 0}, std::pair{639, 479}, std::pair{325, 101}})
        EXPECT_EQ(At(first, x, y), NewPixel(288 + x / 10, 216 + y / 10)) << x << "," << y;
}

TEST_F(FramePictureTest, SplitDoorsBringTheNewHalvesOverTheOldMiddle) {
    Open(640, 480, 32);
    log.keepFrames = true;
    PlayRoutine(138, 32);
    const auto &first = log.frames[0]; // k = 32
    // The left door leads with its inner edge: new columns 288 to 319 cover 0 to 31, while 320 to
    // 351 cover 608 to 639. Between them the old page stays where it was.
    EXPECT_EQ(At(first, 0, 7), NewPixel(288, 7));
    EXPECT_EQ(At(first, 639, 7), NewPixel(351, 7));
    EXPECT_EQ(At(first, 32, 7), OldPixel(32, 7));
    EXPECT_EQ(At(first, 607, 7), OldPixel(607, 7));
}

TEST_F(FramePictureTest, CornersOutTakeTheOldQuartersToTheCorners) {
    Open(640, 480, 24);
    log.keepFrames = true;
    PlayRoutine(143, 4);
    ASSERT_EQ(log.frames.size(), 4u);
    const auto &first = log.frames[0]; // i = 3: quarters of 240 x 180
    // The old quarters have moved out by 80 and 60 pixels, so the corner shows what was at (80,
    // 60). The gap they leave in the middle shows the new page in its final place.
    EXPECT_EQ(At(first, 0, 0), OldPixel(80, 60));
    EXPECT_EQ(At(first, 639, 479), OldPixel(559, 419));
    EXPECT_EQ(At(first, 320, 240), NewPixel(320, 240));
    EXPECT_TRUE(log.frames[3] == Picture(NewPixel)); // i = 0: nothing of the old page
}

// ---- Breaks ----

enum class AfterBreak { NewPage, LastFrame, OldPage };

// The routine, its step, the number of frames before the break and what the window must hold
// afterwards.
struct BreakCase {
    const char *name;
    int routine;
    int step;
    int steps; // frames drawn before the break
    AfterBreak shows;
};

class BreakTest : public TransitionTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakTest, BreakAfterSomeStepsLeavesWhatTheRoutineOwes) {
    const BreakCase &c = GetParam();
    Open(640, 480, 32);
    log.keepFrames = true;
    // Polls are counted from 1 and come before their frame, so a break at poll steps + 1 lets
    // exactly that many frames through. With 0 steps the first poll already breaks.
    log.breakAtPoll = c.steps + 1;
    PlayRoutine(c.routine, c.step);
    EXPECT_EQ(log.delays, c.steps);
    switch (c.shows) {
    case AfterBreak::NewPage:
        ExpectWindowIsNewPageByteForByte();
        break;
    case AfterBreak::LastFrame:
        ASSERT_EQ(log.frames.size(), static_cast<size_t>(c.steps));
        EXPECT_TRUE(WindowPixels() == log.frames.back());
        // Without this check a routine that had reached the new page by then would pass as well.
        EXPECT_FALSE(WindowPixels() == Picture(NewPixel));
        break;
    case AfterBreak::OldPage:
        EXPECT_TRUE(WindowPixels() == Picture(OldPixel));
        break;
    }
}

// The break points lie inside a particular phase where the routine has several. The slide rebound,
// for one, stops after 20 frames: 16 of them go out, and the 20th is on the way back at k = 416.
INSTANTIATE_TEST_SUITE_P(
    Table, BreakTest,
    ::testing::Values(
        BreakCase{"push completes its page", 102, 64, 3, AfterBreak::NewPage},
        BreakCase{"push broken before its first frame completes", 114, 64, 0, AfterBreak::NewPage},
        BreakCase{"split bands complete the bands after a break in the second", 150, 64, 14,
                  AfterBreak::NewPage},
        BreakCase{"slide rebound keeps its last frame", 118, 32, 20, AfterBreak::LastFrame},
        BreakCase{"slide out keeps its last frame", 134, 64, 3, AfterBreak::LastFrame},
        BreakCase{"slide in broken at once keeps the old page", 137, 64, 0, AfterBreak::OldPage},
        BreakCase{"split doors keep their last frame", 139, 32, 5, AfterBreak::LastFrame},
        BreakCase{"corners in keep their last frame", 142, 10, 4, AfterBreak::LastFrame},
        BreakCase{"corners out keep their last frame", 143, 10, 2, AfterBreak::LastFrame},
        BreakCase{"zoom in keeps its last frame", 176, 10, 3, AfterBreak::LastFrame},
        BreakCase{"zoom out keeps its last frame", 190, 10, 1, AfterBreak::LastFrame}),
    [](const auto &info) { return CaseName(info.param.name); });

TEST_F(BreakTest, BreakStaysRaisedForTheRestOfTheTransition) {
    Open(640, 480, 24);
    log.breakAtPoll = 12; // in the second band of four
    PlayRoutine(148, 64);
    // The first band's 10 frames, one of the second's; the break then reaches every later
    // band's first poll.
    EXPECT_EQ(log.delays, 11);
    // The first band polls 10 times and the second twice, the 12th poll being the break. The third
    // and fourth bands still poll once each, which makes 14.
    EXPECT_EQ(log.polls, 14);
    ExpectWindowIsNewPageByteForByte();
}

// ---- Steps of 0 and below, called straight ----

struct StepCase {
    const char *name;
    int16_t step;
};

class NonPositiveStepTest : public TransitionTest, public ::testing::WithParamInterface<StepCase> {};

// A counter moved by 0 or by a negative step would not reach its end, so these steps must show the
// new page at once. The routines are called directly, so the step arrives as it is given.
TEST_P(NonPositiveStepTest, EveryRoutineCutsWithoutAFrame) {
    Open(120, 90, 32);
    struct Call {
        int16_t code;
        // The lambdas capture nothing, so they turn into plain function pointers and bring
        // routines with extra arguments to this one form.
        void (*play)(HDC, HDC, EffectDescriptor *);
    };
    const Call calls[] = {
        {102, [](HDC d, HDC s, EffectDescriptor *e) { TransitionPushSqueeze(d, s, e, 1); }},
        {114, [](HDC d, HDC s, EffectDescriptor *e) { TransitionPushSqueeze(d, s, e, 2); }},
        {118, [](HDC d, HDC s, EffectDescriptor *e) { TransitionSlideRebound(d, s, e, 0); }},
        {134, TransitionSlideOut},
        {135, TransitionSlideIn},
        {138, TransitionSplitDoors},
        {141, TransitionSplitDoors},
        {142, TransitionCorners},
        {143, TransitionCorners},
        {148, [](HDC d, HDC s, EffectDescriptor *e) { TransitionSplitBands(d, s, e, 4, 0); }},
        {176, [](HDC d, HDC s, EffectDescriptor *e) { TransitionZoomIn(d, s, e, 0); }},
        {185, [](HDC d, HDC s, EffectDescriptor *e) { TransitionZoomOut(d, s, e, 3); }},
    };
    for (const Call &call : calls) {
        SCOPED_TRACE(call.code);
        // The code is set as well because some functions serve several routines, such as
        // TransitionSplitDoors for 138 and 141.
        EffectDescriptor entry{};
        entry.code = call.code;
        entry.step = GetParam().step;
        ShowOldPage();
        log = fxtest::FrameLog();
        call.play(windowDc, sourceDc, &entry);
        EXPECT_EQ(log.delays, 0);
        ExpectWindowIsNewPageByteForByte();
    }
    ShowOldPage();
    const RECT band{0, 30, 120, 60};
    // This one works on a rectangle, so the cut must stay inside it: rows 30 and 59 are new, rows
    // 29 and 60 next to them still old.
    PushSqueezeRectFromBottom(windowDc, sourceDc, &band, GetParam().step, 0, 0);
    EXPECT_EQ(log.delays, 0);
    const std::vector<uint32_t> shown = WindowPixels();
    EXPECT_EQ(shown[29 * 120 + 5], OldPixel(5, 29));
    EXPECT_EQ(shown[30 * 120 + 5], NewPixel(5, 30));
    EXPECT_EQ(shown[59 * 120 + 5], NewPixel(5, 59));
    EXPECT_EQ(shown[60 * 120 + 5], OldPixel(5, 60));
}

// The lowest 16-bit value is included because its negation does not fit in 16 bits.
INSTANTIATE_TEST_SUITE_P(Table, NonPositiveStepTest,
                         ::testing::Values(StepCase{"step 0", 0}, StepCase{"step -1", -1},
                                           StepCase{"step -32768", -32768}),
                         [](const auto &info) { return CaseName(info.param.name); });

} // namespace
