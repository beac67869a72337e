// Act effects: the timing table, how an entry is resolved and repeated, the two primitives
// pixel by pixel, and what a break leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/case_names.h"
#include "tests/effects/act_effect_fixture.h"

namespace {

using actfx::ActEffectTest;
using actfx::Box;
using actfx::Picture;
using actfx::RollModel;
using actfx::SwapModel;

// ---- The table ---------------------------------------------------------------------------------

struct TableCase {
    int number;
    int column;
    int step;
    int delay;
};

class ActTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(ActTableTest, HoldsThePairOfItsRule) {
    const TableCase &c = GetParam();
    // The first index counts from kActEffectFirst, so effect 2 reads row 0 and effect 101 reads
    // row 99. A smaller number would index before the table.
    const ActStepDelayPair &pair = ActStepDelayTable[c.number - kActEffectFirst][c.column];
    EXPECT_EQ(pair.step, c.step);
    EXPECT_EQ(pair.delay, c.delay);
}

// The last values are the exceptions to the step pattern: effect 100 has step 10 in column 1,
// where effect 2 has step 1, and effect 101 has step 0 in columns 1 and 9.
INSTANTIATE_TEST_SUITE_P(
    Rows, ActTableTest,
    ::testing::Values(TableCase{2, 0, 10, 0}, TableCase{2, 1, 1, 1000}, TableCase{2, 9, 9, 200},
                      TableCase{9, 5, 5, 600}, TableCase{10, 1, 1, 10000}, TableCase{11, 4, 4, 4000},
                      TableCase{13, 9, 9, 300}, TableCase{14, 3, 3, 800}, TableCase{77, 7, 7, 400},
                      TableCase{78, 1, 1, 500}, TableCase{85, 9, 9, 100}, TableCase{86, 6, 6, 1000},
                      TableCase{93, 2, 2, 8000}, TableCase{94, 4, 4, 350}, TableCase{97, 9, 9, 100},
                      TableCase{98, 5, 5, 0}, TableCase{99, 9, 9, 0}, TableCase{100, 0, 10, 0},
                      TableCase{100, 1, 10, 0}, TableCase{100, 2, 2, 0}, TableCase{101, 0, 10, 0},
                      TableCase{101, 1, 0, 0}, TableCase{101, 9, 0, 0}),
    [](const auto &info) {
        return CaseName("effect " + std::to_string(info.param.number) + " column " +
                        std::to_string(info.param.column));
    });

TEST(ActTable, ColumnZeroIsStepTenWithoutDelayAndStepsFollowTheColumn) {
    for (int r = 0; r < kActEffectCount; ++r) {
        EXPECT_EQ(ActStepDelayTable[r][0].step, 10) << r + 2;
        EXPECT_EQ(ActStepDelayTable[r][0].delay, 0) << r + 2;
        // Column 1 is passed over because it does not follow the rule in all rows: effect 100
        // holds 10 there. From column 2 on, the step equals the column, except in row 99, where r
        // + 2 is 101 and the step must be 0.
        for (int c = 2; c < kActSpeedColumns; ++c)
            EXPECT_EQ(ActStepDelayTable[r][c].step, r + 2 == 101 ? 0 : c) << r + 2 << " " << c;
    }
}

// ---- Resolving an entry ------------------------------------------------------------------------

struct ResolveCase {
    const char *name;
    int code;
    int speed;
    int number;
    int step;
    int delay;
};

class ResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, FillsCodeStepAndDelayOfTheCopy) {
    const ResolveCase &c = GetParam();
    ActEffectDescriptor entry{};
    entry.code = static_cast<int16_t>(c.code);
    entry.speed = static_cast<int16_t>(c.speed);
    // Step and delay start with values that no case expects, so a resolve that left either one as
    // it was would fail, even for the codes without a row, where both must become 0.
    entry.step = 77;
    entry.delay = -5;
    entry.repeat = 4;
    // Repeat and sound volume do not come from the table. They must reach the copy as the caller
    // set them.
    entry.sound.volume = -300;
    ActEffectDescriptor copy{};
    EXPECT_EQ(ResolveActEntry(&entry, &copy), c.number);
    EXPECT_EQ(copy.code, c.number);
    EXPECT_EQ(copy.step, c.step);
    EXPECT_EQ(copy.delay, c.delay);
    EXPECT_EQ(copy.repeat, 4);
    EXPECT_EQ(copy.sound.volume, -300);
    EXPECT_EQ(entry.step, 77) << "the caller's entry is not changed";
}

// The column is chosen by the magnitude of the speed, so -3 reads the same pair as 3. A magnitude
// of 10 or more gives the pair of speed 0, which is step 10 without delay; 25 therefore plays as
// 10. Codes without a row still come back as the number, with step and delay 0, and -99 is not
// treated like 99.
INSTANTIATE_TEST_SUITE_P(Speeds, ResolveTest,
                         ::testing::Values(ResolveCase{"speed 3", 2, 3, 2, 3, 800},
                                           ResolveCase{"speed minus 3 plays as 3", 2, -3, 2, 3, 800},
                                           ResolveCase{"speed 0", 12, 0, 12, 10, 0},
                                           ResolveCase{"speed 10", 12, 10, 12, 10, 0},
                                           ResolveCase{"speed 25 plays as 10", 40, 25, 40, 10, 0},
                                           ResolveCase{"speed minus 10", 80, -10, 80, 10, 0},
                                           ResolveCase{"effect 101 speed 5 has no step", 101, 5, 101, 0, 0},
                                           ResolveCase{"effect 101 speed 10", 101, 10, 101, 10, 0},
                                           ResolveCase{"code 0", 0, 3, 0, 0, 0},
                                           ResolveCase{"code 150 has no row", 150, 3, 150, 0, 0},
                                           ResolveCase{"negative 99 is no pick", -99, 3, -99, 0, 0}),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST(ActResolve, CodesEndingIn99PickWithinTheirHundred) {
    std::srand(4242);
    for (int i = 0; i < 300; ++i) {
        ActEffectDescriptor entry{}, copy{};
        // The code is set again in each round because the second half of the round leaves 199 in
        // the same entry.
        entry.code = 99;
        entry.speed = 4;
        const int n = ResolveActEntry(&entry, &copy);
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 98);
        entry.code = 199;
        // The pick stays in the hundred of its code: 199 gives 101 to 198, and can give neither
        // 199 itself nor a number below 101.
        const int m = ResolveActEntry(&entry, &copy);
        EXPECT_GE(m, 101);
        EXPECT_LE(m, 198);
        EXPECT_EQ(copy.step, 0) << "101 has no step at speed 4; 102..198 have no row";
    }
    // The pick is 1 + (next value mod 98).
    std::srand(99);
    // The mask keeps 15 bits of the random value, so the expectation also holds where rand returns
    // larger numbers. The remainder is 0 to 97, which makes the pick 1 to 98.
    const int expected = 1 + (std::rand() & 0x7FFF) % 98;
    // Seeding again makes the resolver draw the value that was just used for the expectation. It
    // must take its pick from the first draw, or the two differ.
    std::srand(99);
    ActEffectDescriptor entry{}, copy{};
    entry.code = 99;
    EXPECT_EQ(ResolveActEntry(&entry, &copy), expected);
}

// ---- The primitives ----------------------------------------------------------------------------

struct RollCase {
    ActMotion motion;
    // The distance may reach or exceed the extent of the rectangle. It then counts modulo that
    // extent: 9 in a rectangle 7 high moves as 2.
    int n;
    const char *name;
};

class RollRegionTest : public ActEffectTest,
                       public ::testing::WithParamInterface<std::tuple<RollCase, int>> {};

TEST_P(RollRegionTest, MovesTheRectangleWithWrapAroundAndNothingElse) {
    const RollCase &c = std::get<0>(GetParam());
    Open(16, 12, std::get<1>(GetParam()));
    // The rectangle covers columns 3 to 11 and rows 2 to 8 of a 16 x 12 page. It touches no edge,
    // so a spill on any of its four sides lands on visible pixels.
    const RECT r = Box(3, 2, 9, 7);
    HDC strip = CreateCompatibleDC(windowDc);
    // The bitmap is made for the window's DC and not for strip, because a new memory DC holds a
    // monochrome bitmap and a compatible one would lose the colours. At 9 x 9 it has room for the
    // whole 9 x 7 rectangle.
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, 9, 9);
    HGDIOBJ keep = SelectObject(strip, bitmap);
    RollRegion(windowDc, strip, &r, c.n, c.motion);
    // The old bitmap goes back first, since GDI does not delete a bitmap that is still selected
    // into a DC.
    SelectObject(strip, keep);
    DeleteObject(bitmap);
    DeleteDC(strip);
    EXPECT_TRUE(Window() == RollModel(start, r, c.n, c.motion));
}

// Eleven rolls at two depths make 22 cases. The rectangle is 9 wide and 7 high, so up 7 and left 9
// are the full cycles that must leave the picture as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, RollRegionTest,
    ::testing::Combine(
        ::testing::Values(RollCase{ActMotion::Up, 1, "up 1"}, RollCase{ActMotion::Up, 3, "up 3"},
                          RollCase{ActMotion::Up, 7, "up a full cycle"},
                          RollCase{ActMotion::Up, 9, "up 9 wraps to 2"},
                          RollCase{ActMotion::Down, 1, "down 1"}, RollCase{ActMotion::Down, 6, "down 6"},
                          RollCase{ActMotion::Left, 1, "left 1"}, RollCase{ActMotion::Left, 8, "left 8"},
                          RollCase{ActMotion::Left, 9, "left a full cycle"},
                          RollCase{ActMotion::Right, 2, "right 2"}, RollCase{ActMotion::Right, 5, "right 5"}),
        ::testing::Values(24, 32)),
    [](const auto &info) {
        return CaseName(std::string(std::get<0>(info.param).name) + " at " +
                        std::to_string(std::get<1>(info.param)) + " bits");
    });

TEST_F(ActEffectTest, RollRegionOfAFullCycleOrNothingChangesNothing) {
    Open(16, 12, 32);
    HDC strip = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, 16, 12);
    HGDIOBJ keep = SelectObject(strip, bitmap);
    // The second rectangle has no width but is 5 high. Rolling it up by 3 would be a real move
    // judged by the height alone, so the roll has to cope with emptiness across its direction too.
    const RECT r = Box(0, 0, 16, 12), empty = Box(4, 4, 0, 5);
    RollRegion(windowDc, strip, &r, 12, ActMotion::Down);
    RollRegion(windowDc, strip, &r, 0, ActMotion::Left);
    RollRegion(windowDc, strip, &empty, 3, ActMotion::Up);
    SelectObject(strip, keep);
    DeleteObject(bitmap);
    DeleteDC(strip);
    EXPECT_TRUE(Window() == start);
}

struct SwapCase {
    // Offsets of the two strips and their shared thickness, in rows or in columns. The first
    // offset may be the larger one.
    int a, b, n;
    bool columns;
    // False where the strips share a row or column; the call must then leave the page alone.
    bool moves;
    const char *name;
};

class SwapStripsTest : public ActEffectTest,
                       public ::testing::WithParamInterface<std::tuple<SwapCase, int>> {};

TEST_P(SwapStripsTest, ExchangesWholeRowsOrColumnsOfThePage) {
    const SwapCase &c = std::get<0>(GetParam());
    Open(14, 10, std::get<1>(GetParam()));
    HDC strip = CreateCompatibleDC(windowDc);
    // The bitmap holds exactly one strip: 14 x n for rows and n x 10 for columns. The exchange
    // therefore has to manage with a buffer of one strip.
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, c.columns ? c.n : 14, c.columns ? 10 : c.n);
    HGDIOBJ keep = SelectObject(strip, bitmap);
    SwapStrips(windowDc, strip, c.a, c.b, c.n,
               c.columns ? ActStripOrientation::Columns : ActStripOrientation::Rows);
    SelectObject(strip, keep);
    DeleteObject(bitmap);
    DeleteDC(strip);
    const Picture expected = c.moves ? SwapModel(start, c.a, c.b, c.n, c.columns, 14, 10) : start;
    EXPECT_TRUE(Window() == expected);
}

// Rows 2 and 4 by 2 only touch, so they are exchanged, while rows 2 and 3 by 2 share row 3 and
// stay. Rows 8 and 9, and columns 11 to 13, test strips that end on the page's last row or column.
INSTANTIATE_TEST_SUITE_P(
    Table, SwapStripsTest,
    ::testing::Combine(::testing::Values(SwapCase{0, 8, 2, false, true, "rows 0 and 8 by 2"},
                                         SwapCase{6, 1, 3, false, true, "rows 6 and 1 by 3"},
                                         SwapCase{2, 4, 2, false, true, "neighbouring rows"},
                                         SwapCase{0, 11, 3, true, true, "columns 0 and 11 by 3"},
                                         SwapCase{5, 6, 1, true, true, "neighbouring columns"},
                                         SwapCase{2, 3, 2, false, false, "overlapping rows stay"},
                                         SwapCase{4, 4, 2, true, false, "a column strip with itself"}),
                       ::testing::Values(24, 32)),
    [](const auto &info) {
        return CaseName(std::string(std::get<0>(info.param).name) + " at " +
                        std::to_string(std::get<1>(info.param)) + " bits");
    });

// ---- Entries that draw nothing, repeats and picks ---------------------------------------------

struct QuietCase {
    const char *name;
    int code, speed, repeat;
};

class QuietEntryTest : public ActEffectTest, public ::testing::WithParamInterface<QuietCase> {};

// Three checks are needed because each can fail alone: a frame could be waited for without
// drawing, a busy wait could run without a frame, or the page could change without either.
TEST_P(QuietEntryTest, DrawsNothingAndWaitsNothing) {
    const QuietCase &c = GetParam();
    Open(200, 170, 32);
    Play(c.code, c.speed, c.repeat);
    EXPECT_EQ(delays, 0);
    EXPECT_EQ(rounds, 0u);
    EXPECT_TRUE(Window() == start);
}

// Speed 3 has a step for effect 2, so the two repeat cases are quiet only because of the repeat
// count. Effect 101 is quiet because its step at speed 5 is 0.
INSTANTIATE_TEST_SUITE_P(Entries, QuietEntryTest,
                         ::testing::Values(QuietCase{"code 0", 0, 3, 1}, QuietCase{"code 1", 1, 3, 1},
                                           QuietCase{"repeat 0", 2, 3, 0}, QuietCase{"repeat -2", 2, 3, -2},
                                           QuietCase{"effect 101 speed 5", 101, 5, 1},
                                           QuietCase{"code 150 twice", 150, 3, 2},
                                           QuietCase{"code 102", 102, 3, 1},
                                           QuietCase{"negative code", -5, 3, 1}),
                         [](const auto &info) { return CaseName(info.param.name); });

TEST_F(ActEffectTest, RepeatCountPlaysTheEffectThatManyTimes) {
    Open(120, 90, 24);
    Play(22, 4, 1);
    const int once = delays;
    const uint64_t onceRounds = rounds;
    ASSERT_EQ(once, 22); // 90 = 22 x 4 + 2
    // The counter runs on between calls, so it is cleared to measure the three repeats by
    // themselves.
    delays = 0;
    Play(22, 4, 3);
    EXPECT_EQ(delays, 3 * once);
    EXPECT_EQ(rounds, 3 * onceRounds);
    EXPECT_TRUE(Window() == start);
}

TEST_F(ActEffectTest, NegativeSpeedPlaysTheFramesOfItsMagnitude) {
    Open(90, 60, 32);
    keepFrames = true;
    Play(42, 3);
    // The frames are copied before the list is cleared for the second run. Without the clear, the
    // comparison could not set one run against the other.
    const std::vector<Picture> positive = frames;
    frames.clear();
    Play(42, -3);
    ASSERT_EQ(frames.size(), positive.size());
    EXPECT_TRUE(frames == positive);
}

TEST_F(ActEffectTest, ARandomPickIsMadeOncePerCallForEveryRepeat) {
    Open(200, 170, 32);
    for (unsigned seed : {1u, 7u, 31u, 2024u}) {
        std::srand(seed);
        ActEffectDescriptor entry = Entry(99, 10, 1), copy{};
        const int picked = ResolveActEntry(&entry, &copy);
        delays = 0;
        // The same seed is set before the resolve and before both plays, so all three make the
        // same pick. A fresh pick for each repeat would make the third count differ from three
        // times the second.
        std::srand(seed);
        Play(99, 10, 1);
        const int once = delays;
        delays = 0;
        std::srand(seed);
        Play(99, 10, 3);
        EXPECT_EQ(delays, 3 * once) << "pick " << picked;
        // Pick 1 draws nothing, so it must be the one pick with no delays. Any other pick must
        // show at least one frame on this page.
        EXPECT_EQ(picked == 1, once == 0) << "pick " << picked;
        EXPECT_TRUE(Window() == start) << "pick " << picked;
    }
}

// ---- Breaks ------------------------------------------------------------------------------------

struct BreakCase {
    int code;
    int speed;
    int width, height;
    // Counted from 1. The repeat loop takes the first poll, so in most cases a break at poll n
    // comes after n - 2 delays: poll 6 gives 4.
    int breakAtPoll;
    int framesBeforeBreak; // delays seen before the break
    DWORD pauseMs = 0;     // bounce pauses slept before the break
};

// The poll belongs in the name because effect 2 at speed 3 is listed twice, and test names within
// a suite must differ.
std::string BreakCaseName(const BreakCase &c) {
    return CaseName("effect " + std::to_string(c.code) + " speed " + std::to_string(c.speed) +
                    " break at poll " + std::to_string(c.breakAtPoll));
}

class ActBreakTest : public ActEffectTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(ActBreakTest, PutsThePageBackAtOnceAndPlaysNoMoreRepeats) {
    const BreakCase &c = GetParam();
    Open(c.width, c.height, 32);
    breakAtPoll = c.breakAtPoll;
    const DWORD t0 = GetTickCount();
    // Three repeats are asked for, so an effect that ended only its current run at the break would
    // go on and raise the delay count.
    Play(c.code, c.speed, 3);
    EXPECT_EQ(delays, c.framesBeforeBreak);
    EXPECT_TRUE(Window() == start);
    // The exact comparison holds only while the tick count moves by the pauses alone. The unsigned
    // difference stays right even if the count wraps.
    EXPECT_EQ(GetTickCount() - t0, c.pauseMs) << "no bounce pause after a break";
}

// Effects 71 and 62 have taken one more poll without a frame by the time they break, so 35 gives
// 32 and 20 gives 17. Effect 30 has finished its first leg and slept 100 ms before poll 9.
INSTANTIATE_TEST_SUITE_P(Families, ActBreakTest,
                         ::testing::Values(
                             // The first poll is the repeat loop's, before the first run.
                             BreakCase{2, 3, 160, 120, 1, 0}, BreakCase{2, 3, 160, 120, 6, 4},
                             BreakCase{3, 1, 160, 120, 100, 98}, BreakCase{42, 2, 150, 120, 20, 18},
                             BreakCase{50, 2, 150, 120, 25, 23}, BreakCase{55, 1, 150, 120, 60, 58},
                             BreakCase{26, 4, 160, 120, 10, 8}, BreakCase{35, 4, 150, 120, 8, 6},
                             BreakCase{30, 10, 160, 120, 9, 7, 100}, BreakCase{47, 5, 160, 120, 30, 28},
                             BreakCase{49, 5, 160, 120, 40, 38}, BreakCase{10, 3, 160, 120, 3, 1},
                             BreakCase{13, 3, 150, 120, 8, 6}, BreakCase{71, 7, 150, 120, 35, 32},
                             BreakCase{72, 10, 160, 120, 20, 18}, BreakCase{78, 3, 160, 120, 10, 8},
                             BreakCase{81, 3, 160, 120, 30, 28}, BreakCase{98, 2, 160, 120, 50, 48},
                             BreakCase{101, 0, 160, 120, 12, 10}, BreakCase{86, 4, 160, 340, 5, 3},
                             BreakCase{87, 4, 160, 340, 12, 10}, BreakCase{93, 4, 400, 120, 14, 12},
                             BreakCase{62, 10, 160, 120, 20, 17}),
                         [](const auto &info) { return BreakCaseName(info.param); });

TEST_F(ActEffectTest, ABreakInALaterRepeatEndsThatRunAndTheRest) {
    Open(120, 90, 24);
    Play(22, 4, 1);
    const int once = delays, pollsOnce = polls;
    delays = 0;
    polls = 0;
    // The fifth poll of the second run. One poll belongs to the repeat loop, which leaves three
    // delays in that run: 22 + 3 = 25 in all. Polls and delays are cleared above so that both
    // count from the start of this call.
    breakAtPoll = pollsOnce + 5; // in the second run
    Play(22, 4, 3);
    EXPECT_EQ(delays, once + 3);
    EXPECT_TRUE(Window() == start);
}

TEST_F(ActEffectTest, ABounceSleepsItsPauseBetweenTheLegs) {
    Open(160, 120, 32);
    const DWORD t0 = GetTickCount();
    Play(34, 10, 2);
    // One pause of 100 ms per run, so two runs give 200. A pause after the second leg as well
    // would double it.
    EXPECT_EQ(GetTickCount() - t0, 200u);
    EXPECT_EQ(delays, 2 * 2 * 6); // H2 = 60: six steps of 10 per leg
    EXPECT_TRUE(Window() == start);
}

} // namespace
