// The page transitions that copy the new picture in place: how many frames and break polls
// each plays, what a break leaves and that every run ends with the new page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/case_names.h"
#include "tests/effects/transition_fixture.h"

namespace {

using fxtest::NewPixel;
using fxtest::OldPixel;
using fxtest::TransitionTest;

// The random dissolves and rays draw from the runtime generator; a fixed seed keeps the
// runs repeatable.
constexpr unsigned kSeed = 12345;

// One run and what it must count. The rows below fill the fields by position, so a new field or
// another order means changing each row: {3, 16, 640, 480, 32, 31, 31} is routine 3 at step 16 on
// a 640x480 page of 32 bits, with 31 frames and 31 polls.
struct InPlaceCase {
    int routine;
    int step;
    int width, height;
    int depth;
    int frames;
    int polls;
};

// gtest needs a different name for each case of a suite. The expected counts are not part of the
// name, so two rows that differ only in them would clash.
std::string InPlaceCaseName(const InPlaceCase &c) {
    return CaseName("routine " + std::to_string(c.routine) + " step " + std::to_string(c.step) + " " +
                    std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                    std::to_string(c.depth) + " bits");
}

class InPlaceFrameTest : public TransitionTest, public ::testing::WithParamInterface<InPlaceCase> {};

// Frames are counted as delays, apart from the break polls, because some routines poll many times
// within one frame. The generator is seeded before the run, so the random routines make the same
// picks each time.
TEST_P(InPlaceFrameTest, PlaysItsFramesAndEndsWithTheNewPage) {
    const InPlaceCase &c = GetParam();
    std::srand(kSeed);
    Open(c.width, c.height, c.depth);
    PlayRoutine(c.routine, c.step, 3);
    EXPECT_EQ(log.delays, c.frames);
    EXPECT_EQ(log.polls, c.polls);
    ExpectWindowIsNewPageByteForByte();
}

// The counts are the page side divided by the step, rounded up, plus one: 480 / 16 + 1 = 31 for
// routine 3, and 251 / 7 gives 36, so 37 for routine 23. Routines 12 and 14 go by the width, 3 and
// 23 by the height.
INSTANTIATE_TEST_SUITE_P(Strips, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{3, 16, 640, 480, 32, 31, 31},
                                           InPlaceCase{12, 32, 1024, 768, 24, 33, 33},
                                           InPlaceCase{14, 40, 1280, 1024, 32, 33, 33},
                                           InPlaceCase{23, 7, 333, 251, 24, 37, 37}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
// Frames are the whole steps in the width plus those in the height, plus 2: 20 + 15 + 2 = 37 for
// the first row. Routines 2 and 4 poll several times a frame (629 = 37 * 17, 624 = 39 * 16),
// routines 22 and 24 once.
INSTANTIATE_TEST_SUITE_P(DiagonalBlocks, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{2, 32, 640, 480, 24, 37, 629},
                                           InPlaceCase{4, 48, 1024, 768, 32, 39, 624},
                                           InPlaceCase{22, 64, 1280, 1024, 24, 38, 38},
                                           InPlaceCase{24, 9, 333, 251, 32, 66, 66}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
// These counts match one width and two heights in whole steps, plus one: 40 + 2 * 30 + 1 = 101,
// and 37 + 2 * 27 + 1 = 92 for the uneven page.
INSTANTIATE_TEST_SUITE_P(FanSweeps, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{5, 16, 640, 480, 32, 101, 101},
                                           InPlaceCase{6, 32, 1024, 768, 24, 81, 81},
                                           InPlaceCase{15, 64, 1280, 1024, 32, 53, 53},
                                           InPlaceCase{16, 9, 333, 251, 24, 92, 92}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
// These counts match the whole border in steps: 2 * (40 + 30) = 140. Partial steps are dropped
// side by side, so 333x251 at step 9 gives 2 * (37 + 27) = 128.
INSTANTIATE_TEST_SUITE_P(ClockSweeps, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{7, 16, 640, 480, 24, 140, 140},
                                           InPlaceCase{8, 32, 1024, 768, 32, 112, 112},
                                           InPlaceCase{17, 64, 1280, 1024, 24, 72, 72},
                                           InPlaceCase{18, 9, 333, 251, 32, 128, 128}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
// The rays come in random order, yet their number depends on the page and the step alone, as for
// the clock sweeps: 2 * (32 + 25) = 114 for 1280x1024 at step 40.
INSTANTIATE_TEST_SUITE_P(RandomRays, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{38, 16, 640, 480, 32, 140, 140},
                                           InPlaceCase{38, 32, 1024, 768, 24, 112, 112},
                                           InPlaceCase{38, 40, 1280, 1024, 32, 114, 114},
                                           InPlaceCase{38, 7, 333, 251, 24, 164, 164}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
INSTANTIATE_TEST_SUITE_P(Doors, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{9, 16, 640, 480, 32, 176, 176},
                                           InPlaceCase{53, 20, 1024, 768, 24, 204, 204},
                                           InPlaceCase{9, 40, 1280, 1024, 24, 360, 360},
                                           InPlaceCase{53, 7, 333, 251, 32, 69, 69}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
// The count is the step squared here, whatever the page size: 20 * 20 = 400. It holds as long as
// the width divides into as many blocks as the step says; the step 200 case in the Limits suite
// shows where it does not.
INSTANTIATE_TEST_SUITE_P(ColumnDissolves, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{10, 20, 640, 480, 32, 400, 400},
                                           InPlaceCase{11, 16, 1024, 768, 24, 256, 256},
                                           InPlaceCase{13, 32, 1280, 1024, 32, 1024, 1024},
                                           InPlaceCase{30, 9, 333, 251, 24, 81, 81}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
// The page is 64 blocks wide, with the block size rounded up, and a partial row at the bottom
// counts as a row. For 333x251 the block is 6 pixels, which gives 42 rows and 42 * 64 = 2688
// frames.
INSTANTIATE_TEST_SUITE_P(RowDissolves, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{20, 1, 640, 480, 24, 3072, 3072},
                                           InPlaceCase{21, 1, 1024, 768, 32, 3072, 3072},
                                           InPlaceCase{20, 1, 1280, 1024, 32, 3328, 3328},
                                           InPlaceCase{21, 1, 333, 251, 24, 2688, 2688}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
// The grid has one cell more than the step in each direction, so the count is (step + 1) squared:
// 4 at step 1, 81 at step 8, 441 at step 20.
INSTANTIATE_TEST_SUITE_P(RandomBlocks, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{25, 1, 640, 480, 32, 4, 4},
                                           InPlaceCase{31, 8, 1024, 768, 24, 81, 81},
                                           InPlaceCase{25, 20, 1280, 1024, 24, 441, 441},
                                           InPlaceCase{31, 7, 333, 251, 32, 64, 64}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
// The counts follow a quarter of the page. For 640x480 at step 16 that is 20 by 15 blocks: 20 + 15
// = 35 frames with 15 polls each, 525 in all.
INSTANTIATE_TEST_SUITE_P(QuarterDiagonals, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{19, 16, 640, 480, 32, 35, 525},
                                           InPlaceCase{28, 32, 1024, 768, 24, 28, 336},
                                           InPlaceCase{19, 64, 1280, 1024, 24, 18, 144},
                                           InPlaceCase{28, 9, 333, 251, 32, 32, 448}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
INSTANTIATE_TEST_SUITE_P(DiagonalWeaves, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{26, 16, 640, 480, 24, 1292, 1292},
                                           InPlaceCase{27, 32, 1024, 768, 32, 868, 868},
                                           InPlaceCase{26, 64, 1280, 1024, 32, 420, 420},
                                           InPlaceCase{27, 9, 333, 251, 24, 1085, 1085}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
// Few frames but many polls, since these runs poll within a frame: 840 / 7 = 120 polls for each
// frame in the first row.
INSTANTIATE_TEST_SUITE_P(Chevrons, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{29, 16, 640, 480, 32, 7, 840},
                                           InPlaceCase{29, 32, 1024, 768, 24, 6, 576},
                                           InPlaceCase{29, 64, 1280, 1024, 24, 4, 256},
                                           InPlaceCase{29, 9, 333, 251, 32, 7, 882}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
INSTANTIATE_TEST_SUITE_P(ZigzagStripes, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{34, 16, 640, 480, 24, 4, 576},
                                           InPlaceCase{34, 32, 1024, 768, 32, 3, 594},
                                           InPlaceCase{34, 64, 1280, 1024, 32, 2, 520},
                                           InPlaceCase{34, 9, 333, 251, 24, 6, 462}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
// Frames cover half the width, rounded up to whole steps: 166 at step 9 takes 19 steps, so 19 * 9
// = 171. Polls per frame are the steps in half the height, 14 on that page, and 171 * 14 = 2394.
INSTANTIATE_TEST_SUITE_P(SquareRings, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{32, 16, 640, 480, 32, 320, 4800},
                                           InPlaceCase{39, 32, 1024, 768, 24, 512, 6144},
                                           InPlaceCase{40, 64, 1280, 1024, 32, 640, 5120},
                                           InPlaceCase{32, 9, 333, 251, 24, 171, 2394}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
// Routines 48 and 51 take one frame for each pixel of the page side plus one step: 768 + 8 = 776
// by height and 1280 + 16 = 1296 by width. Routine 35 shows few frames and polls thousands of
// times in each.
INSTANTIATE_TEST_SUITE_P(Blinds, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{35, 16, 640, 480, 24, 8, 20080},
                                           InPlaceCase{48, 8, 1024, 768, 32, 776, 776},
                                           InPlaceCase{51, 16, 1280, 1024, 24, 1296, 1296},
                                           InPlaceCase{35, 9, 333, 251, 32, 4, 9856}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
// One frame for each pixel of the width in each band, with one band more than the page height
// needs: 480 / 64 rounds up to 8, so 9 * 640 = 5760.
INSTANTIATE_TEST_SUITE_P(Rasters, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{37, 64, 640, 480, 32, 5760, 5760},
                                           InPlaceCase{37, 128, 1024, 768, 24, 7168, 7168},
                                           InPlaceCase{37, 200, 1280, 1024, 32, 8960, 8960},
                                           InPlaceCase{37, 50, 333, 251, 24, 2331, 2331}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
// One frame for each pixel of half the width, rounded down: 333 gives 166.
INSTANTIATE_TEST_SUITE_P(CentreBoxes, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{41, 1, 640, 480, 24, 320, 320},
                                           InPlaceCase{44, 1, 1024, 768, 32, 512, 512},
                                           InPlaceCase{41, 1, 1280, 1024, 32, 640, 640},
                                           InPlaceCase{44, 1, 333, 251, 24, 166, 166}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
// Routines 42 and 45 count half the width, 43 and 46 half the height; an odd side is rounded down,
// so 251 gives 125.
INSTANTIATE_TEST_SUITE_P(CentreLines, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{42, 1, 640, 480, 32, 320, 320},
                                           InPlaceCase{43, 1, 1024, 768, 24, 384, 384},
                                           InPlaceCase{45, 1, 1280, 1024, 24, 640, 640},
                                           InPlaceCase{46, 1, 333, 251, 32, 125, 125}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
INSTANTIATE_TEST_SUITE_P(Interlocks, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{47, 16, 640, 480, 24, 32, 32},
                                           InPlaceCase{50, 1, 1024, 768, 32, 257, 257},
                                           InPlaceCase{47, 32, 1280, 1024, 32, 34, 34},
                                           InPlaceCase{50, 1, 333, 251, 24, 85, 85}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });
// The cells are served in pairs, so one direction counts half. Routine 49 on 40 by 30 cells plays
// (40 + 1) * (30 / 2 + 1) = 656 frames; routine 52 halves the width instead, (24 + 1) * (32 / 2 +
// 1) = 425.
INSTANTIATE_TEST_SUITE_P(CheckerSweeps, InPlaceFrameTest,
                         ::testing::Values(InPlaceCase{49, 16, 640, 480, 32, 656, 656},
                                           InPlaceCase{52, 32, 1024, 768, 24, 425, 425},
                                           InPlaceCase{49, 64, 1280, 1024, 24, 189, 189},
                                           InPlaceCase{52, 9, 333, 251, 32, 551, 551}),
                         [](const auto &info) { return InPlaceCaseName(info.param); });

// ---- Codes that draw nothing of their own ----

struct CutCase {
    const char *name;
    int routine;
    int step;
};

class InPlaceCutTest : public TransitionTest, public ::testing::WithParamInterface<CutCase> {};

// Fills the descriptor by hand and calls the transition directly, so that the code and step under
// test are the ones it gets. Zero delays and zero polls show that the page came up without any
// animation.
TEST_P(InPlaceCutTest, ShowsTheNewPageAtOnceWithoutFrames) {
    const CutCase &c = GetParam();
    Open(333, 251, 32);
    EffectDescriptor entry{};
    entry.code = static_cast<int16_t>(c.routine);
    entry.step = static_cast<int16_t>(c.step);
    entry.delay = 3;
    BeginTransitionFrames();
    PlayInPlaceTransition(windowDc, sourceDc, &entry);
    EXPECT_EQ(log.delays, 0);
    EXPECT_EQ(log.polls, 0);
    ExpectWindowIsNewPageByteForByte();
}

// The first four rows are codes that play no frames even at a normal step. The others are codes
// that do play frames elsewhere in this file, given a step of 0, below 0 or above 200. The Limits
// suite plays step 200 itself, so both sides of that limit are covered.
INSTANTIATE_TEST_SUITE_P(Cuts, InPlaceCutTest,
                         ::testing::Values(CutCase{"routine 0", 0, 9}, CutCase{"routine 1", 1, 9},
                                           CutCase{"routine 36", 36, 9},
                                           CutCase{"routine 33 that drew nothing", 33, 9},
                                           CutCase{"strips with step 0", 23, 0},
                                           CutCase{"rays with a negative step", 5, -4},
                                           CutCase{"column dissolve above step 200", 10, 201},
                                           CutCase{"random blocks above step 200", 25, 201}),
                         [](const auto &info) { return CaseName(info.param.name); });

struct DepthCase {
    const char *name;
    int depth;
};

class EveryInPlaceRoutineTest : public TransitionTest, public ::testing::WithParamInterface<DepthCase> {};

// On 99x67 at step 9 the width divides evenly (11 steps) and the height does not (7 steps and 4
// pixels), so both kinds of edge occur. The seed is set once before the loop, so the picks of a
// random routine depend on the ones played before it.
TEST_P(EveryInPlaceRoutineTest, EveryRoutineFrom0To53EndsWithTheNewPage) {
    std::srand(kSeed);
    for (int routine = 0; routine <= 53; ++routine) {
        SCOPED_TRACE(routine);
        Open(99, 67, GetParam().depth);
        PlayRoutine(routine, 9);
        ExpectWindowIsNewPageByteForByte();
        Close();
    }
}

TEST_P(EveryInPlaceRoutineTest, ABreakAtTheSecondPollStopsWithThePagePartlyDrawn) {
    std::srand(kSeed);
    // Codes 0 and 1 are left out by the start value and 33 and 36 by the test below. They never
    // poll, so a break at the second poll could not happen.
    for (int routine = 2; routine <= 53; ++routine) {
        if (routine == 33 || routine == 36)
            continue;
        SCOPED_TRACE(routine);
        Open(99, 67, GetParam().depth);
        log.breakAtPoll = 2;
        PlayRoutine(routine, 9);
        EXPECT_EQ(log.polls, 2);
        // At most one, not exactly one: a routine that polls several times a frame can reach its
        // second poll before the first delay.
        EXPECT_LE(log.delays, 1);
        // Asks only that the page is unfinished. Which pixels a break leaves is checked in
        // InPlaceBreakTest.
        EXPECT_FALSE(WindowPixels() == Picture(NewPixel));
        Close();
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, EveryInPlaceRoutineTest,
                         ::testing::Values(DepthCase{"24 bits", 24}, DepthCase{"32 bits", 32}),
                         [](const auto &info) { return CaseName(info.param.name); });

// ---- What a break leaves ----

// Which pixels of the page show the new picture after the break; the rest keep the old one.
struct BreakCase {
    const char *name;
    int routine;
    int step;
    int breakAtPoll;
    // One less than breakAtPoll in each row below, because these routines poll before they show a
    // frame: a break at poll 4 leaves 3 frames.
    int frames;
    // A plain function pointer, so the lambdas in the rows must not capture anything.
    bool (*isNew)(int x, int y);
};

class InPlaceBreakTest : public TransitionTest, public ::testing::WithParamInterface<BreakCase> {};

// The generator is not seeded and the expected pixels are fixed, so a routine that makes random
// picks does not belong in these rows.
TEST_P(InPlaceBreakTest, LeavesWhatTheStepsBeforeTheBreakDrew) {
    const BreakCase &c = GetParam();
    Open(640, 480, 32);
    log.breakAtPoll = c.breakAtPoll;
    PlayRoutine(c.routine, c.step);
    EXPECT_EQ(log.delays, c.frames);
    const std::vector<uint32_t> shown = WindowPixels();
    // Wrong pixels are counted and checked once; a check for each pixel could print up to 307200
    // failures on this page.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (shown[static_cast<size_t>(y) * w + x] != (c.isNew(x, y) ? NewPixel(x, y) : OldPixel(x, y)))
                ++wrong;
    EXPECT_EQ(wrong, 0);
}

// Upward and leftward strips start with a single line at the far edge: one strip leaves column 639
// alone, and two strips of step 10 leave 1 + 10 rows, from 469 on. The box cases count from column
// 320: after 240 frames the growing box spans 80 to 559. In the diagonal case two diagonals of
// 100-pixel blocks are the corner block and its two neighbours.
INSTANTIATE_TEST_SUITE_P(
    Breaks, InPlaceBreakTest,
    ::testing::Values(
        BreakCase{"strips downward after three strips", 23, 10, 4, 3, [](int, int y) { return y < 30; }},
        BreakCase{"strips upward after two strips", 3, 10, 3, 2, [](int, int y) { return y >= 469; }},
        BreakCase{"strips leftward after one strip", 12, 16, 2, 1, [](int x, int) { return x == 639; }},
        BreakCase{"columns from the edges after ten steps", 45, 1, 11, 10,
                  [](int x, int) { return x < 10 || x >= 630; }},
        BreakCase{"rows from the centre after five steps", 43, 1, 6, 5,
                  [](int, int y) { return y >= 235 && y < 245; }},
        BreakCase{"growing box at the top and bottom edges", 41, 1, 241, 240,
                  [](int x, int) { return x >= 80 && x < 560; }},
        BreakCase{"closing box before the ring is drawn", 44, 1, 81, 80,
                  [](int x, int) { return x < 80 || x >= 560; }},
        BreakCase{"diagonal from the top left after two diagonals", 24, 100, 3, 2,
                  [](int x, int y) { return x / 100 + y / 100 <= 1; }},
        BreakCase{"raster after the first band", 37, 40, 641, 640, [](int, int y) { return y < 40; }},
        BreakCase{"checker sweep after one pair", 49, 40, 2, 1,
                  [](int x, int y) { return (x < 40 && y < 40) || (x >= 600 && y >= 40 && y < 80); }}),
    [](const auto &info) { return CaseName(info.param.name); });

// ---- Lists sized from the page and the step ----

struct ListCase {
    const char *name;
    int routine;
    int step;
    int width, height;
    int breakAtPoll; // 0 runs to the end
    // Written as a product where it comes from a grid, so that the number of rows or columns stays
    // readable.
    int polls;
};

class InPlaceListTest : public TransitionTest, public ::testing::WithParamInterface<ListCase> {};

// The lists are seen only through their effect: the number of polls and, for a run that is not
// broken off, the final page.
TEST_P(InPlaceListTest, StaysInsideItsListsAndEndsWithTheNewPage) {
    const ListCase &c = GetParam();
    std::srand(kSeed);
    Open(c.width, c.height, 32);
    log.breakAtPoll = c.breakAtPoll;
    PlayRoutine(c.routine, c.step);
    EXPECT_EQ(log.polls, c.polls);
    if (c.breakAtPoll == 0)
        ExpectWindowIsNewPageByteForByte();
}

// The rays have 2 * (1280 + 1024) = 4608 border points, and the break at the second poll ends that
// run early. For 1280x1024 the row dissolve has blocks of 1280 / 64 = 20 pixels and 1024 / 20
// rounds up to 52 rows. At step 200 a 333-pixel width gives blocks of 2, so the column dissolve
// has 167 columns, not 200.
INSTANTIATE_TEST_SUITE_P(
    Limits, InPlaceListTest,
    ::testing::Values(ListCase{"random rays of 4608 border points", 38, 1, 1280, 1024, 2, 2},
                      ListCase{"row dissolve of 52 rows", 20, 1, 1280, 1024, 0, 52 * 64},
                      ListCase{"row dissolve of 154 rows upward", 21, 1, 320, 768, 0, 154 * 64},
                      ListCase{"column dissolve at step 200", 11, 200, 333, 251, 0, 167 * 200},
                      ListCase{"random blocks at step 200", 31, 200, 333, 251, 0, 201 * 201}),
    [](const auto &info) { return CaseName(info.param.name); });

// ---- The dissolves ----

// Takes the window's picture at the last delay, before the final copy.
class DissolveTest : public TransitionTest {
  protected:
    // Static, because the hook is given as a function pointer with a context, which carries the
    // fixture. Returning 0 lets the run go on.
    static int SnapshotHook(TransitionFrameEvent event, void *context) {
        // The context must be the fixture itself; the tests pass this.
        DissolveTest *self = static_cast<DissolveTest *>(context);
        // The counter moves only on delay events, since the event is tested first. It starts from
        // 1, so a snapshotAt of 0 never takes a picture.
        if (event == TransitionFrameEvent::Delay && ++self->delays == self->snapshotAt)
            self->snapshot = self->WindowPixels();
        return 0;
    }
    int delays = 0;
    int snapshotAt = 0;
    // Stays empty if the run has fewer delays than snapshotAt, and then the comparison with the
    // page fails.
    std::vector<uint32_t> snapshot;
};

// The final copy would hide a block that was never drawn, so the picture is taken at delay 400,
// the last one. The check on the number of delays proves that it was the last.
TEST_F(DissolveTest, ColumnDissolveShowsEveryVisibleBlockOnceBeforeTheFinalCopy) {
    std::srand(kSeed);
    Open(640, 480, 32);
    // 20 columns of 32-pixel blocks; the 5 rows below the page still take their steps.
    snapshotAt = 400;
    SetTransitionFrameHook(&DissolveTest::SnapshotHook, this);
    PlayRoutine(10, 20);
    EXPECT_EQ(delays, 400);
    EXPECT_TRUE(snapshot == Picture(NewPixel));
}

// 800 / 64 rounds up to blocks of 13 pixels, and 46 * 13 = 598, so row 46 has just 2 pixel rows on
// the page. Leaving it out would show in the snapshot as a strip of the old picture.
TEST_F(DissolveTest, RowDissolveOn800x600ServesRows0To46) {
    std::srand(kSeed);
    Open(800, 600, 24);
    // 13-pixel blocks: row 46 is the last one on the page.
    snapshotAt = 47 * 64;
    SetTransitionFrameHook(&DissolveTest::SnapshotHook, this);
    PlayRoutine(20, 1);
    EXPECT_EQ(delays, 47 * 64);
    EXPECT_TRUE(snapshot == Picture(NewPixel));
}

// At step 1 the grid has 2 by 2 cells, hence 4 frames, and the top left cell alone covers the
// page. Each frame is therefore wholly old or wholly new, and which one comes first depends on the
// random order.
TEST_F(DissolveTest, RandomBlocksAtStep1ChangeThePageWhenTheTopLeftCellComesUp) {
    std::srand(kSeed);
    Open(640, 480, 32);
    log.keepFrames = true;
    PlayRoutine(25, 1);
    ASSERT_EQ(log.frames.size(), 4u);
    // Counts the frames that show the new page, not the moments of change, so it can be anything
    // from 1 to 4.
    int changes = 0;
    for (const std::vector<uint32_t> &frame : log.frames) {
        if (frame == Picture(NewPixel))
            ++changes;
        else
            EXPECT_TRUE(frame == Picture(OldPixel));
    }
    EXPECT_GE(changes, 1);
    ExpectWindowIsNewPageByteForByte();
}

// Seeds again before each run; without that the second run would go on from where the first left
// the generator and could take the rays in another order. Whole frames are compared, so a
// different order shows even though both runs end with the same page.
TEST_F(DissolveTest, TheSameSeedPlaysTheSameOrder) {
    std::vector<std::vector<uint32_t>> runs[2];
    for (auto &run : runs) {
        std::srand(kSeed);
        Open(99, 67, 32);
        log.keepFrames = true;
        PlayRoutine(38, 9);
        // Copied before Close, so the frames of the first run are kept while the second one plays.
        run = log.frames;
        Close();
    }
    // Two runs without frames would also be equal, so the next check means something only if there
    // are frames.
    EXPECT_FALSE(runs[0].empty());
    EXPECT_TRUE(runs[0] == runs[1]);
}

} // namespace
