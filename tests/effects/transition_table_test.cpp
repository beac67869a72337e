// Page transition codes and speeds resolved through the STEPDLAY table, and the cut that
// every entry without a drawing plays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/shell/startup.h"
#include "effects/effects.h"
#include "render/delay.h"
#include "tests/case_names.h"
#include "tests/effects/transition_fixture.h"

namespace {

using fxtest::TransitionTest;

// The step and delay table is one global that every test here writes, so it is zeroed before and
// after each test. A test then sees only the entries it set itself, and an untouched entry reads
// as routine 0.
class TransitionTableTest : public ::testing::Test {
  protected:
    void SetUp() override { std::memset(&StepDelayTable, 0, sizeof StepDelayTable); }
    void TearDown() override { std::memset(&StepDelayTable, 0, sizeof StepDelayTable); }
    // Passes on the resolver's answer: 1 when the transition resolves, 0 when it has nothing to
    // draw. Only code and speed are set in the descriptor; its other members stay zero.
    static int Resolve(int16_t code, int16_t speed, ResolvedTransition *out) {
        EffectDescriptor entry{};
        entry.code = code;
        entry.speed = speed;
        return ResolvePageTransition(&entry, out);
    }
};

// The remainder is taken off x, and it has the sign of x, so negative values move towards zero:
// -199 leaves -99, and -199 + 99 is -100, not -200.
TEST(RoundDownToMultipleTest, RemainderTakesTheSignOfX) {
    EXPECT_EQ(RoundDownToMultiple(199, 100), 100);
    EXPECT_EQ(RoundDownToMultiple(99, 100), 0);
    EXPECT_EQ(RoundDownToMultiple(-199, 100), -100);
    EXPECT_EQ(RoundDownToMultiple(300, 100), 300);
    EXPECT_EQ(RoundDownToMultiple(7, 0), 7); // no multiple of 0: left as it is
}

// Speeds count from 1 and the table from 0, so speed 1 reads entry 0 (67) and speed 10 reads entry
// 9 (36).
TEST(MaskSpeedTableTest, HoldsTheStepOfEverySpeed) {
    const int16_t expected[10] = {67, 66, 64, 62, 60, 56, 52, 50, 44, 36};
    for (int s = 0; s < 10; ++s)
        EXPECT_EQ(MaskSpeedTable[s], expected[s]) << "speed " << s + 1;
}

// A negative code names its table index, so -5 reads entry 5. Speed 3 and speed -3 both read pair
// 2, which the loop filled with step 12 and delay 2.
TEST_F(TransitionTableTest, SpeedPicksItsPairOfTheIndexWhateverItsSign) {
    StepDelayTable.code[5] = 102;
    for (int s = 0; s < kStepDelaySpeeds; ++s)
        StepDelayTable.pairs[5][s] = {static_cast<uint32_t>(10 + s), static_cast<uint32_t>(s)};
    for (int16_t speed : {3, -3}) {
        ResolvedTransition r;
        ASSERT_EQ(Resolve(-5, speed, &r), 1) << speed;
        EXPECT_EQ(r.index, 5);
        EXPECT_EQ(r.routine, 102);
        EXPECT_EQ(r.step, 12);
        EXPECT_EQ(r.delay, 2);
    }
}

// The words are cut to 16 bits and read as signed: 0x1006E gives routine 110, 0x20008 gives step
// 8.
TEST_F(TransitionTableTest, OnlyTheLow16BitsOfTheTableCount) {
    StepDelayTable.code[7] = 0x10000u | 110u;
    StepDelayTable.pairs[7][0] = {0x20000u | 8u, 0xFFFFu};
    ResolvedTransition r;
    ASSERT_EQ(Resolve(-7, 1, &r), 1);
    EXPECT_EQ(r.routine, 110);
    EXPECT_EQ(r.step, 8);
    // 0xFFFF becomes -1. A negative delay does not stop the entry from resolving, whereas a step
    // of -1 does.
    EXPECT_EQ(r.delay, -1);
}

// A code that picks at random, with the lowest and highest index it may pick, both included.
struct RandomCase {
    const char *name;
    int16_t code;
    int low, high;
};

class RandomPickTest : public TransitionTableTest, public ::testing::WithParamInterface<RandomCase> {};

// The pairs stay zero, so these entries have step 0 and do not resolve. The test therefore ignores
// the result and reads only the index, which the resolver must fill in even when it answers 0.
TEST_P(RandomPickTest, PicksStayInTheirHundredAndAvoidItsEnds) {
    const RandomCase &c = GetParam();
    for (int i = 0; i < kStepDelayEntries; ++i)
        StepDelayTable.code[i] = 102;
    // Both start outside every allowed index, so the first pick replaces them.
    int seenLow = 1000, seenHigh = -1;
    for (int i = 0; i < 4000; ++i) {
        ResolvedTransition r;
        Resolve(c.code, 1, &r);
        ASSERT_GE(r.index, c.low);
        ASSERT_LE(r.index, c.high);
        seenLow = std::min(seenLow, r.index);
        seenHigh = std::max(seenHigh, r.index);
    }
    // The bounds must be reached as well as kept. With 98 even chances, 4000 picks would
    // practically never miss an end.
    EXPECT_EQ(seenLow, c.low);
    EXPECT_EQ(seenHigh, c.high);
}

// Code -99 picks from 1 to 98 and code -199 from 101 to 198, so neither can pick the index of its
// own number.
INSTANTIATE_TEST_SUITE_P(Table, RandomPickTest,
                         ::testing::Values(RandomCase{"code -99", -99, 1, 98},
                                           RandomCase{"code -199", -199, 101, 198}),
                         [](const ::testing::TestParamInfo<RandomCase> &info) {
                             // The labels hold spaces and minus signs, which googletest does not
                             // accept in a test name.
                             return CaseName(info.param.name);
                         });

// Routine and step are kept as raw 32-bit table words, so a case can hold 0xFFFF and have it read
// as -1.
struct CutCase {
    const char *name;
    int16_t code;
    int16_t speed;
    uint32_t routine;
    uint32_t step;
};

class PlaysAsCutTest : public TransitionTableTest, public ::testing::WithParamInterface<CutCase> {};

// Every entry and speed gets the case's step, so a refusal cannot come from an empty pair that was
// read by mistake. Only entry 5 gets the routine.
TEST_P(PlaysAsCutTest, EntryHasNoDrawing) {
    const CutCase &c = GetParam();
    for (int i = 0; i < kStepDelayEntries; ++i)
        for (int s = 0; s < kStepDelaySpeeds; ++s)
            StepDelayTable.pairs[i][s] = {c.step, 0};
    StepDelayTable.code[5] = c.routine;
    ResolvedTransition r;
    EXPECT_EQ(Resolve(c.code, c.speed, &r), 0);
}

// Each case spoils one thing and keeps the rest valid. Speeds must lie in 1 to 10 once the sign is
// dropped, and -32768 has no positive 16-bit counterpart. Step 201 is refused for routine 12, an
// in-place one.
INSTANTIATE_TEST_SUITE_P(
    Table, PlaysAsCutTest,
    ::testing::Values(CutCase{"speed 0", -5, 0, 102, 8}, CutCase{"speed 11", -5, 11, 102, 8},
                      CutCase{"speed -32768", -5, -32768, 102, 8}, CutCase{"index 250", -250, 1, 102, 8},
                      CutCase{"positive code", 5, 1, 102, 8}, CutCase{"routine 33", -5, 1, 33, 8},
                      CutCase{"missing line routine 99", -5, 1, 99, 4}, CutCase{"routine 54", -5, 1, 54, 8},
                      CutCase{"routine 194", -5, 1, 194, 8}, CutCase{"negative routine", -5, 1, 0xFFFFu, 8},
                      CutCase{"step 0", -5, 1, 102, 0}, CutCase{"step -1", -5, 1, 102, 0xFFFFu},
                      CutCase{"step -32768", -5, 1, 102, 0x8000u},
                      CutCase{"in place step 201", -5, 1, 12, 201}),
    [](const ::testing::TestParamInfo<CutCase> &info) { return CaseName(info.param.name); });

// The limit on the step depends on the routine: 113 accepts 240, while routine 12 is refused at
// 201.
TEST_F(TransitionTableTest, MovingRoutinesTakeStepsAbove200) {
    StepDelayTable.code[5] = 113;
    StepDelayTable.pairs[5][0] = {240, 0};
    ResolvedTransition r;
    EXPECT_EQ(Resolve(-5, 1, &r), 1);
    EXPECT_EQ(r.step, 240);
}

// The zeroed table gives step 0 here, which is refused for routine 102. Routine 0 still answers 1,
// so it has to be recognised before the step is judged.
TEST_F(TransitionTableTest, RoutineZeroIsACutWhateverItsPair) {
    ResolvedTransition r;
    EXPECT_EQ(Resolve(-5, 4, &r), 1);
    EXPECT_EQ(r.routine, 0);
}

// ---- Cuts on the window ----

struct DepthCase {
    const char *name;
    int depth;
};

// Runs the cuts on a real window. The table is cleared by the base fixture's TearDown, after the
// test.
class CutOnWindowTest : public TransitionTest, public ::testing::WithParamInterface<DepthCase> {};

// The codes include 0 and both random ones, -99 and -199, so a random pick must also end in a cut
// when no table was read.
TEST_P(CutOnWindowTest, MissingTableMakesEveryCodeAOneFrameCut) {
    LoadStepDelayTableFile("/nonexistent/SYS/STEPDLAY.TXT");
    for (int16_t code : {0, -1, -33, -99, -102, -150, -176, -199}) {
        Open(160, 120, GetParam().depth);
        Play(code, 5);
        // The counts have to be read before Close, which resets the log for the next code.
        EXPECT_EQ(log.delays, 0) << code;
        ExpectWindowIsNewPageByteForByte();
        Close();
    }
}

// Mixes routines that have no drawing with routines whose step is 0 or negative once read as 16
// bits. Each must leave the new page on the window, not the old one.
TEST_P(CutOnWindowTest, EntriesWithoutDrawingEndWithTheNewPage) {
    for (auto [routine, step] : {std::pair{33u, 8u}, std::pair{99u, 4u}, std::pair{60u, 8u},
                                 std::pair{102u, 0u}, std::pair{176u, 0xFFFFu}, std::pair{142u, 0x8000u}}) {
        Open(160, 120, GetParam().depth);
        PlayRoutine(static_cast<int>(routine), static_cast<int>(step));
        // A cut does not even ask the hook whether to break off.
        EXPECT_EQ(log.polls, 0) << routine;
        EXPECT_EQ(log.delays, 0) << routine;
        ExpectWindowIsNewPageByteForByte();
        Close();
    }
}

// The byte comparison uses the display's own pixel layout, so it is run at each depth.
INSTANTIATE_TEST_SUITE_P(Depths, CutOnWindowTest,
                         ::testing::Values(DepthCase{"24 bits", 24}, DepthCase{"32 bits", 32}),
                         [](const ::testing::TestParamInfo<DepthCase> &info) {
                             return CaseName(info.param.name);
                         });

} // namespace

namespace {

class LoadedTableTest : public TransitionTest {};

TEST_F(LoadedTableTest, CodeAndSpeedPlayTheRoutineAndPairOfTheirLine) {
    // mkdtemp writes the real name over the X's, so this must be a writable array, and the path
    // can only be built after the call.
    char pattern[] = "/tmp/tavirex_fx_stepdlay_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/STEPDLAY.TXT";
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    for (int line = 0; line < 6; ++line) {
        // Line 5 pushes from the left, 160 pixels a frame at speed 3; the running numbers
        // are ignored.
        std::fprintf(f, "%03d:%03d", 900 + line, line == 5 ? 102 : 0);
        for (int s = 0; s < 10; ++s)
            std::fprintf(f, "%s%d,%d", s ? ", " : " ", line == 5 && s == 2 ? 160 : 8, 0);
        std::fprintf(f, "\n");
    }
    // Closing writes out the buffered text, so it must come before the load.
    std::fclose(f);
    LoadStepDelayTableFile(path.c_str());
    std::remove(path.c_str());
    rmdir(pattern);
    for (int16_t speed : {3, -3}) {
        Open(640, 480, 32);
        Play(-5, speed);
        EXPECT_EQ(log.delays, 4) << speed; // k = 160, 320, 480, 640
        ExpectWindowIsNewPageByteForByte();
        Close();
    }
    // Index 150 lies beyond the file's six lines: no drawing, played as a cut.
    Open(640, 480, 24);
    // This window is left open for TearDown to close.
    Play(-150, 1);
    EXPECT_EQ(log.delays, 0);
    ExpectWindowIsNewPageByteForByte();
}

// Delays beyond what a frame may wait, or below zero, are held to 0..kMaxStepDelay as the
// table is read, so a damaged file cannot stall a transition for minutes.
TEST_F(LoadedTableTest, DelaysOutOfRangeAreHeldAtTheirEndsAsRead) {
    char pattern[] = "/tmp/tavirex_fx_stepdlay_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/STEPDLAY.TXT";
    // The values are kept as text so that numbers too large for 32 bits reach the reader as
    // written. 30000 is kept as it is, while 30001 already reads as kMaxStepDelay.
    const struct {
        const char *text;
        int delay;
    } speeds[kStepDelaySpeeds] = {
        {"32768", kMaxStepDelay}, {"-1", 0},           {"65535", kMaxStepDelay}, {"30000", 30000},
        {"30001", kMaxStepDelay}, {"-32768", 0},       {"99999999999", kMaxStepDelay},
        {"14062", 14062},         {"-99999999999", 0}, {"0", 0},
    };
    std::string line1 = "001:102";
    for (int s = 0; s < kStepDelaySpeeds; ++s)
        line1 += std::string(s ? ", " : " ") + "160," + speeds[s].text;
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "000:000 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0, 1,0\n%s\n", line1.c_str());
    std::fclose(f);
    LoadStepDelayTableFile(path.c_str());
    std::remove(path.c_str());
    rmdir(pattern);
    for (int s = 0; s < kStepDelaySpeeds; ++s) {
        SCOPED_TRACE(speeds[s].text);
        EffectDescriptor entry{};
        entry.code = -1;
        entry.speed = static_cast<int16_t>(s + 1);
        ResolvedTransition r;
        ASSERT_EQ(ResolvePageTransition(&entry, &r), 1);
        EXPECT_EQ(r.delay, speeds[s].delay);
    }
    // Played, the held delays wait their rounds after each of the four frames and no more.
    for (int speed : {1, 2, 6}) {
        SCOPED_TRACE(speed);
        Open(640, 480, 32);
        // The counter keeps running across plays, so only the difference belongs to this one.
        const uint64_t before = DelayStepsRun();
        Play(-1, static_cast<int16_t>(speed));
        // The hook is called once a frame even when the delay is 0, as at speeds 2 and 6.
        EXPECT_EQ(log.delays, 4);
        EXPECT_EQ(DelayStepsRun() - before, uint64_t(4) * uint64_t(speeds[speed - 1].delay) * RoundSize);
        ExpectWindowIsNewPageByteForByte();
        Close();
    }
}

} // namespace
