// The act effect routines: frames and waits per family, what the frames show, what never
// moves, and every effect number at both depths and two page sizes.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/case_names.h"
#include "tests/effects/act_effect_fixture.h"

namespace {

using actfx::ActEffectTest;
using actfx::Box;
using actfx::Picture;
using actfx::RollModel;
using actfx::SwapModel;

constexpr ActMotion U = ActMotion::Up, D = ActMotion::Down, L = ActMotion::Left, R = ActMotion::Right;

// ---- Frames and waits --------------------------------------------------------------------------

struct CountCase {
    int number;
    int speed;
    int width, height;
    int depth;
    int frames;      // delays after steps
    // The total over the whole run, written in the cases as frames times the rounds of one frame,
    // so both factors can be read off.
    uint64_t rounds; // busy-wait rounds in all
    DWORD pauseMs;   // bounce pauses
};

// The name holds the five inputs and leaves out the expected counts, so correcting a count does
// not rename the test.
std::string CountCaseName(const CountCase &c) {
    return CaseName("effect " + std::to_string(c.number) + " speed " + std::to_string(c.speed) + " " +
                    std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                    std::to_string(c.depth) + " bits");
}

class ActFrameCountTest : public ActEffectTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ActFrameCountTest, PlaysItsStepsAndWaitsAndEndsWithThePageAsItBegan) {
    const CountCase &c = GetParam();
    Open(c.width, c.height, c.depth);
    // The difference from this value must equal the pauses exactly, so busy waits and drawing may
    // not move the tick count. Only a sleep may.
    const DWORD t0 = GetTickCount();
    Play(c.number, c.speed);
    EXPECT_EQ(delays, c.frames);
    EXPECT_EQ(rounds, c.rounds);
    EXPECT_EQ(GetTickCount() - t0, c.pauseMs);
    EXPECT_TRUE(Window() == start);
}

// A roll plays the whole steps that fit into its extent. At step 7 the full height of 480 gives 68
// frames with 4 rows left over, half the width, 320, gives 45, and half the height, 240, gives 34.
// The page must still end as it began, so the rest is made up without another counted frame.
INSTANTIATE_TEST_SUITE_P(CycleRolls, ActFrameCountTest,
                         ::testing::Values(CountCase{2, 3, 640, 480, 32, 160, 160 * 800, 0},
                                           CountCase{2, 7, 640, 480, 24, 68, 68 * 400, 0},
                                           CountCase{40, 7, 640, 480, 32, 45, 45 * 400, 0},
                                           CountCase{50, 7, 640, 480, 24, 34, 34 * 400, 0},
                                           CountCase{56, 9, 331, 341, 32, 18, 18 * 200, 0}),
                         [](const auto &info) { return CountCaseName(info.param); });
// Both legs have the same number of steps, but the effects round differently. On a page 341 high
// the half is 170, and at step 4 effect 26 takes 43 steps per leg, passing the half at 172, while
// effect 34 stops after 42. That makes 86 and 84 frames. The pause comes once per run.
INSTANTIATE_TEST_SUITE_P(Bounces, ActFrameCountTest,
                         ::testing::Values(CountCase{26, 9, 640, 480, 32, 54, 54 * 200, 100},
                                           CountCase{26, 4, 331, 341, 24, 86, 86 * 700, 100},
                                           CountCase{34, 4, 331, 341, 32, 84, 84 * 700, 100}),
                         [](const auto &info) { return CountCaseName(info.param); });
// Two full rolls one after the other: 480 / 5 = 96 frames each, 192 together.
INSTANTIATE_TEST_SUITE_P(DoubleRolls, ActFrameCountTest,
                         ::testing::Values(CountCase{46, 5, 640, 480, 24, 192, 192 * 600, 0}),
                         [](const auto &info) { return CountCaseName(info.param); });
// Eight frames bring the eight outer blocks of the three by three grid back to where they began.
// The wait has a fixed part of 40000 rounds on top of the table's delay, so speed 0, whose delay
// is 0, still waits 40000 per frame.
INSTANTIATE_TEST_SUITE_P(BlockRotations, ActFrameCountTest,
                         ::testing::Values(CountCase{12, 3, 640, 480, 32, 8, 8 * (6000 + 40000), 0},
                                           CountCase{13, 0, 331, 341, 24, 8, 8 * 40000, 0}),
                         [](const auto &info) { return CountCaseName(info.param); });
// At step 3 the width of 640 has 213 whole steps and the height of 480 has 160. Twice their sum is
// 746. The rounding is done for each side, and the leftover column costs no frame.
INSTANTIATE_TEST_SUITE_P(Circuits, ActFrameCountTest,
                         ::testing::Values(CountCase{70, 3, 640, 480, 24, 746, 746 * 800, 0}),
                         [](const auto &info) { return CountCaseName(info.param); });
// Half of 480 holds 34 strips of 7, and effect 78 swaps all those pairs twice, the second pass
// undoing the first, for 68 frames. Effect 94 has half as many. Here 10000 rounds are added to the
// table's delay, as effect 98 at speed 5 shows: its delay is 0. Effect 100 uses step 10 at speed
// 1, hence 56 frames and not ten times as many.
INSTANTIATE_TEST_SUITE_P(StripFlips, ActFrameCountTest,
                         ::testing::Values(CountCase{78, 7, 640, 480, 24, 68, 68 * 10200, 0},
                                           CountCase{94, 7, 640, 480, 32, 34, 34 * 10200, 0},
                                           CountCase{98, 5, 640, 480, 32, 112, 112 * 10000, 0},
                                           CountCase{100, 1, 640, 480, 24, 56, 56 * 10000, 0},
                                           CountCase{101, 10, 331, 341, 32, 34, 34 * 10000, 0}),
                         [](const auto &info) { return CountCaseName(info.param); });
// With n bands a run takes n x (n - 1) swaps. Effect 86 has 5 bands of 81 rows in 480 and plays
// 20; effect 88 has 14 bands of 45 columns in 640 and plays 182. Effects 90 to 92 work on both
// page halves in the same frame, so only one half counts: 300 rows hold 3 bands of 80, which gives
// 6. The speed changes the wait and not the number of frames.
INSTANTIATE_TEST_SUITE_P(BandShuffles, ActFrameCountTest,
                         ::testing::Values(CountCase{86, 1, 640, 480, 24, 20, 20 * 60000, 0},
                                           CountCase{88, 2, 640, 480, 32, 182, 182 * 18000, 0},
                                           CountCase{89, 6, 331, 341, 24, 42, 42 * 11000, 0},
                                           CountCase{90, 4, 800, 600, 32, 6, 6 * 54000, 0},
                                           CountCase{91, 4, 800, 600, 24, 6, 6 * 54000, 0},
                                           CountCase{92, 10, 640, 480, 24, 56, 56 * 10000, 0}),
                         [](const auto &info) { return CountCaseName(info.param); });
// Both counts are twice the steps of width and height together: 2 x (160 + 120) = 560 at step 4
// and 2 x (64 + 48) = 224 at step 10. Step 10 has no table delay and this family adds no fixed
// wait, so effect 74 spends no rounds.
INSTANTIATE_TEST_SUITE_P(Sequences, ActFrameCountTest,
                         ::testing::Values(CountCase{62, 4, 640, 480, 32, 560, 560 * 700, 0},
                                           CountCase{74, 10, 640, 480, 24, 224, 0, 0}),
                         [](const auto &info) { return CountCaseName(info.param); });

// ---- What a frame shows ------------------------------------------------------------------------

using Model = std::function<Picture(const Picture &)>;

// The picture after a list of rolls.
struct Roll {
    RECT r;
    int n;
    ActMotion m;
};
Model Rolls(std::vector<Roll> rolls) {
    // The list is captured by value because the model is stored in a test case and runs long after
    // this function has returned. The same holds for the two builders below.
    return [rolls](const Picture &in) {
        Picture p = in;
        // Rolls apply one after another to the same picture. The cases list rectangles that do not
        // overlap, so their order does not matter.
        for (const Roll &r : rolls)
            p = RollModel(p, r.r, r.n, r.m);
        return p;
    };
}
// The picture after exchanging row (column) strips over a page of w x h.
Model Swaps(std::vector<std::array<int, 3>> swaps, bool columns, int w, int h) {
    // The page size is needed because a strip runs across the full width or height, which the
    // offsets and thickness do not tell.
    return [swaps, columns, w, h](const Picture &in) {
        Picture p = in;
        for (const auto &s : swaps)
            p = SwapModel(p, s[0], s[1], s[2], columns, w, h);
        return p;
    };
}
// The picture after the blocks at from[i] were copied to to[i] (all read before any write).
Model Blocks(std::vector<POINT> from, std::vector<POINT> to, int bw, int bh) {
    return [from, to, bw, bh](const Picture &in) {
        Picture p = in;
        // Pixels come from the untouched input and go into the copy. Reading the copy would carry
        // the first block on around the ring: Q00 written over Q10 would then be passed to Q11.
        // Both lists must have the same length, since only the length of from is used.
        for (size_t i = 0; i < from.size(); ++i)
            for (int y = 0; y < bh; ++y)
                for (int x = 0; x < bw; ++x)
                    p.At(to[i].x + x, to[i].y + y) = in.At(from[i].x + x, from[i].y + y);
        return p;
    };
}

struct ShowCase {
    const char *name;
    int number;
    int speed;
    int width, height;
    int frame; // 1-based
    // A function and not a picture, because the start picture exists only once the test has opened
    // its page.
    Model expected;
};

class ActFrameShowsTest : public ActEffectTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ActFrameShowsTest, FrameShowsThePartsMovedAsTheTableSays) {
    const ShowCase &c = GetParam();
    Open(c.width, c.height, 32);
    keepFrames = true;
    Play(c.number, c.speed);
    // This must stop the test and not just report, since the next line indexes the list with the
    // frame number minus one.
    ASSERT_GE(static_cast<int>(frames.size()), c.frame);
    EXPECT_TRUE(frames[c.frame - 1] == c.expected(start));
    EXPECT_TRUE(Window() == start);
}

// The cases list them clockwise from the top left. They serve the 81 x 61 page as well, where the
// halves are rounded down to 40 and 30 and the last column and row take no part.
const POINT Q00{0, 0}, Q10{40, 0}, Q11{40, 30}, Q01{0, 30}; // quarters of 80 x 60

// Offsets add up over the frames, so effect 2 at step 4 has moved 12 rows in frame 3. On 60 rows
// effect 34 turns back at exactly 30, while effect 27 goes on to 40. The second strip of a flip is
// counted from the far edge: 61 - 4 = 57. Starting at the centre, the innermost pair of 4 in 60
// rows is 24 and 32, and effect 95 then skips 20 and 36 and takes 16 and 40. Effect 11 in frame 2
// has turned each quarter two places.
INSTANTIATE_TEST_SUITE_P(
    Families, ActFrameShowsTest,
    ::testing::Values(
        ShowCase{"effect 2 step 4 frame 3", 2, 4, 80, 60, 3, Rolls({{Box(0, 0, 80, 60), 12, U}})},
        ShowCase{"effect 5 step 6", 5, 6, 80, 60, 1, Rolls({{Box(0, 0, 80, 60), 6, R}})},
        ShowCase{"effect 7 halves down", 7, 2, 80, 61, 1,
                 Rolls({{Box(0, 0, 80, 30), 2, D}, {Box(0, 30, 80, 30), 2, D}})},
        ShowCase{"effect 16", 16, 3, 81, 60, 2,
                 Rolls({{Box(0, 0, 40, 60), 6, R}, {Box(40, 0, 40, 60), 6, L}})},
        ShowCase{"effect 19", 19, 3, 81, 60, 1,
                 Rolls({{Box(0, 0, 40, 60), 3, D}, {Box(40, 0, 40, 60), 3, U}})},
        ShowCase{"effect 24 row thirds", 24, 5, 80, 61, 1,
                 Rolls({{Box(0, 0, 80, 20), 5, L}, {Box(0, 20, 80, 20), 5, R}, {Box(0, 40, 80, 20), 5, L}})},
        ShowCase{"effect 39 quarter cells", 39, 2, 80, 60, 1,
                 Rolls({{Box(0, 0, 40, 30), 2, D},
                        {Box(0, 30, 40, 30), 2, U},
                        {Box(40, 0, 40, 30), 2, U},
                        {Box(40, 30, 40, 30), 2, D}})},
        ShowCase{"effect 42 six cells", 42, 4, 90, 60, 1,
                 Rolls({{Box(0, 0, 30, 30), 4, U},
                        {Box(0, 30, 30, 30), 4, D},
                        {Box(30, 0, 30, 30), 4, D},
                        {Box(30, 30, 30, 30), 4, U},
                        {Box(60, 0, 30, 30), 4, U},
                        {Box(60, 30, 30, 30), 4, D}})},
        ShowCase{"effect 45 six cells across", 45, 4, 80, 61, 1,
                 Rolls({{Box(0, 0, 40, 20), 4, L},
                        {Box(40, 0, 40, 20), 4, R},
                        {Box(0, 20, 40, 20), 4, R},
                        {Box(40, 20, 40, 20), 4, L},
                        {Box(0, 40, 40, 20), 4, L},
                        {Box(40, 40, 40, 20), 4, R}})},
        ShowCase{"effect 50 fast middle column", 50, 3, 91, 61, 1,
                 Rolls({{Box(0, 0, 30, 30), 3, U},
                        {Box(0, 30, 30, 30), 3, D},
                        {Box(30, 0, 30, 60), 6, U},
                        {Box(60, 0, 30, 30), 3, U},
                        {Box(60, 30, 30, 30), 3, D}})},
        ShowCase{"effect 51 turns only the middle column", 51, 3, 91, 61, 2,
                 Rolls({{Box(0, 0, 30, 30), 6, U},
                        {Box(0, 30, 30, 30), 6, D},
                        {Box(30, 0, 30, 60), 12, D},
                        {Box(60, 0, 30, 30), 6, U},
                        {Box(60, 30, 30, 30), 6, D}})},
        ShowCase{"effect 55 fast middle row", 55, 3, 91, 61, 1,
                 Rolls({{Box(0, 0, 45, 20), 3, R},
                        {Box(45, 0, 45, 20), 3, L},
                        {Box(0, 20, 90, 20), 6, R},
                        {Box(0, 40, 45, 20), 3, R},
                        {Box(45, 40, 45, 20), 3, L}})},
        ShowCase{"effect 59 corners", 59, 2, 90, 60, 1,
                 Rolls({{Box(0, 0, 30, 30), 2, D},
                        {Box(0, 30, 30, 30), 2, U},
                        {Box(60, 0, 30, 30), 2, D},
                        {Box(60, 30, 30, 30), 2, U}})},
        ShowCase{"effect 67 outer columns", 67, 4, 92, 60, 1,
                 Rolls({{Box(0, 0, 30, 60), 4, D}, {Box(60, 0, 30, 60), 4, U}})},
        ShowCase{
            "effect 34 end of the first leg", 34, 10, 90, 60, 3,
            Rolls({{Box(0, 0, 30, 60), 30, U}, {Box(30, 0, 30, 60), 30, D}, {Box(60, 0, 30, 60), 30, U}})},
        ShowCase{
            "effect 34 first step back", 34, 10, 90, 60, 4,
            Rolls({{Box(0, 0, 30, 60), 20, U}, {Box(30, 0, 30, 60), 20, D}, {Box(60, 0, 30, 60), 20, U}})},
        ShowCase{"effect 27 one step beyond the half", 27, 10, 80, 60, 4,
                 Rolls({{Box(0, 0, 80, 60), 40, D}})},
        ShowCase{"effect 47 second roll", 47, 10, 80, 60, 7, Rolls({{Box(0, 0, 80, 60), 10, U}})},
        ShowCase{"effect 71 second phase", 71, 10, 90, 60, 7, Rolls({{Box(0, 40, 90, 20), 10, R}})},
        ShowCase{"effect 72 first phase", 72, 10, 80, 60, 1, Rolls({{Box(0, 0, 40, 60), 10, U}})},
        ShowCase{"effect 10 quarters clockwise", 10, 3, 80, 60, 1,
                 Blocks({Q00, Q10, Q11, Q01}, {Q10, Q11, Q01, Q00}, 40, 30)},
        ShowCase{"effect 11 quarters counter clockwise", 11, 3, 81, 61, 2,
                 Blocks({Q00, Q10, Q11, Q01}, {Q11, Q01, Q00, Q10}, 40, 30)},
        ShowCase{"effect 13 grid counter clockwise", 13, 3, 91, 61, 1,
                 Blocks({{30, 0}, {60, 0}, {60, 20}, {60, 40}, {30, 40}, {0, 40}, {0, 20}, {0, 0}},
                        {{0, 0}, {30, 0}, {60, 0}, {60, 20}, {60, 40}, {30, 40}, {0, 40}, {0, 20}}, 30, 20)},
        ShowCase{"effect 78 first swap", 78, 4, 80, 60, 1, Swaps({{0, 56, 4}}, false, 80, 60)},
        ShowCase{
            "effect 78 end of the first pass", 78, 4, 80, 61, 7,
            Swaps({{0, 57, 4}, {4, 53, 4}, {8, 49, 4}, {12, 45, 4}, {16, 41, 4}, {20, 37, 4}, {24, 33, 4}},
                  false, 80, 61)},
        ShowCase{"effect 79 starts at the centre", 79, 4, 80, 60, 1, Swaps({{24, 32, 4}}, false, 80, 60)},
        ShowCase{"effect 95 every other pair from the centre", 95, 4, 80, 60, 2,
                 Swaps({{24, 32, 4}, {16, 40, 4}}, false, 80, 60)},
        ShowCase{"effect 83 columns from the centre", 83, 4, 80, 60, 1, Swaps({{36, 40, 4}}, true, 80, 60)},
        ShowCase{"effect 101 columns first", 101, 10, 80, 60, 2,
                 Swaps({{0, 70, 10}, {20, 50, 10}}, true, 80, 60)},
        ShowCase{"effect 86 first swap", 86, 3, 100, 170, 1, Swaps({{0, 81, 81}}, false, 100, 170)},
        ShowCase{"effect 87 first swap", 87, 3, 100, 250, 1, Swaps({{81, 162, 81}}, false, 100, 250)},
        ShowCase{"effect 91 both halves", 91, 3, 100, 340, 1,
                 Swaps({{0, 80, 80}, {180, 260, 80}}, false, 100, 340)},
        ShowCase{"effect 92 both halves", 92, 3, 170, 60, 1,
                 Swaps({{0, 40, 40}, {90, 130, 40}}, true, 170, 60)},
        ShowCase{"effect 88 second swap", 88, 3, 140, 60, 2,
                 Swaps({{0, 45, 45}, {45, 90, 45}}, true, 140, 60)}),
    [](const auto &info) { return CaseName(info.param.name); });

// ---- What never moves --------------------------------------------------------------------------

struct StillCase {
    const char *name;
    int number;
    int speed;
    int width, height;
    // Must lie within the page, because the pixels are read without a bounds check here.
    RECT still;
};

class ActStillTest : public ActEffectTest, public ::testing::WithParamInterface<StillCase> {};

TEST_P(ActStillTest, LeftOverRowsAndColumnsStayInEveryFrame) {
    const StillCase &c = GetParam();
    Open(c.width, c.height, 24);
    // Counts frames and not pixels: the callback returns at the first pixel that differs.
    int moved = 0;
    // The check runs during playback, since the page is restored at the end and a strip that moved
    // and came back would not show afterwards.
    onFrame = [&](int) {
        const Picture p = Window();
        for (int y = c.still.top; y < c.still.bottom; ++y)
            for (int x = c.still.left; x < c.still.right; ++x)
                if (p.At(x, y) != start.At(x, y)) {
                    ++moved;
                    return;
                }
    };
    Play(c.number, c.speed);
    // Without a frame the callback would never run and the count of moved frames would be 0 for no
    // good reason.
    EXPECT_GT(delays, 0);
    EXPECT_EQ(moved, 0);
    EXPECT_TRUE(Window() == start);
}

// The still areas are what whole cells or strips leave over. 640 / 3 = 213, so three columns end
// at 639 and column 639 stays. Five bands of 81 end at row 405. In a half of 300 rows three bands
// of 80 end at 240, which leaves rows 240 to 359 around the centre. 34 strips of 7 from either
// edge leave rows 238 to 241.
INSTANTIATE_TEST_SUITE_P(
    Edges, ActStillTest,
    ::testing::Values(StillCase{"effect 12 rightmost column", 12, 10, 640, 480, Box(639, 0, 1, 480)},
                      StillCase{"effect 86 bottom 75 rows", 86, 10, 640, 480, Box(0, 405, 640, 75)},
                      StillCase{"effect 90 rows round the centre", 90, 10, 640, 600, Box(0, 240, 640, 120)},
                      StillCase{"effect 91 rows round the centre", 91, 10, 640, 600, Box(0, 240, 640, 120)},
                      StillCase{"effect 78 rows round the centre", 78, 7, 640, 480, Box(0, 238, 640, 4)},
                      StillCase{"effect 42 column left by thirds", 42, 9, 331, 120, Box(330, 0, 1, 120)},
                      StillCase{"effect 58 middle column", 58, 4, 120, 90, Box(40, 0, 40, 90)},
                      StillCase{"effect 69 middle row third", 69, 5, 120, 90, Box(0, 30, 120, 30)},
                      StillCase{"effect 6 odd last row", 6, 3, 90, 61, Box(0, 60, 90, 1)},
                      StillCase{"effect 52 odd last row", 52, 3, 91, 61, Box(0, 60, 91, 1)}),
    [](const auto &info) { return CaseName(info.param.name); });

// ---- Every effect number -----------------------------------------------------------------------

struct SizeCase {
    int width, height, speed;
};

class EveryActEffectTest : public ActEffectTest,
                           public ::testing::WithParamInterface<std::tuple<int, int, SizeCase>> {};

TEST_P(EveryActEffectTest, MovesThePageOnlyInsideItsAreaAndEndsAsItBegan) {
    const int number = std::get<0>(GetParam());
    const SizeCase &size = std::get<2>(GetParam());
    Open(size.width, size.height, std::get<1>(GetParam()));
    int outside = 0, unmoved = 0;
    onFrame = [&](int frame) {
        // Only frame 1 and the multiples of 32 are compared, which spares a full read of the
        // window on the others. Frame 1 has to be among them because the check for a first step
        // without movement depends on it.
        if (frame != 1 && frame % 32 != 0)
            return;
        const Picture p = Window();
        if (!OutsideUntouched(p))
            ++outside;
        // Later frames may equal the start picture, for instance when a first roll has come full
        // circle, so this is asked of the first frame only.
        if (frame == 1 && p == start)
            ++unmoved;
    };
    // 99 is a random pick when played as a code; its routine is run straight.
    if (number == 99)
        PlayRoutine(number, size.speed);
    else
        Play(number, size.speed);
    // 101 has no step at speeds 1..9 and draws nothing.
    if (number == 101 && std::abs(size.speed) < 10)
        EXPECT_EQ(delays, 0);
    else
        EXPECT_GT(delays, 0);
    // Effect 101 at speeds 7 and -3 plays no frame, so both counters stay 0 there and only the
    // delay count and the final picture say anything.
    EXPECT_EQ(outside, 0) << "drew outside the page";
    EXPECT_EQ(unmoved, 0) << "the first step moved nothing";
    EXPECT_TRUE(Window() == start);
}

// Each display depth is its own suite, so neither runs long on a slow machine.
const auto kEveryActEffectSizes =
    ::testing::Values(SizeCase{640, 480, 10}, SizeCase{331, 341, 7}, SizeCase{203, 341, -3});
// The minus sign is written as a word because test names may hold only letters, digits and
// underscores. Both depth suites share this function and so name their cases alike.
auto EveryActEffectName = [](const auto &info) {
    const SizeCase &s = std::get<2>(info.param);
    return CaseName("effect " + std::to_string(std::get<0>(info.param)) + " at " +
                    std::to_string(std::get<1>(info.param)) + " bits " + std::to_string(s.width) + "x" +
                    std::to_string(s.height) + " speed " + (s.speed < 0 ? "minus " : "") +
                    std::to_string(std::abs(s.speed)));
};
// The range excludes its end, so it covers effects 2 to 101. With three sizes that makes 300 tests
// for this depth.
INSTANTIATE_TEST_SUITE_P(Numbers24, EveryActEffectTest,
                         ::testing::Combine(::testing::Range(2, 102), ::testing::Values(24),
                                            kEveryActEffectSizes),
                         EveryActEffectName);
// The prefix has to differ from the one above, because both suites are built on the same test
// class and the prefix is what keeps them apart.
INSTANTIATE_TEST_SUITE_P(Numbers32, EveryActEffectTest,
                         ::testing::Combine(::testing::Range(2, 102), ::testing::Values(32),
                                            kEveryActEffectSizes),
                         EveryActEffectName);

} // namespace
