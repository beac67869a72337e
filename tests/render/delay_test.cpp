// Calibrated and fixed busy waits under the driven clock, which moves a set amount at
// every reading so the calibration sees a known time.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/user/clock.h"
#include "platform/user/message.h"
#include "platform/testing/testing.h"
#include "render/delay.h"

namespace {

// Checks the busy waits by counting the steps they run and the ticks that pass on a clock the test
// drives. CalibrateAs makes each clock reading move by a set amount, so the calibration measures
// exactly that time and sets the globals RoundSize and SleepOffset. The delay functions then work
// from those values, and DelayStepsRun shows the work done. Start must come before the clock is
// used, and TearDown restores the globals so that no calibration leaks into the next test.
class DelayTest : public ::testing::Test {
  protected:
    void Start(DWORD clockStart = 1000) {
        TestOptions opt;
        opt.clockStart = clockStart;
        TestStartHeadless(opt);
    }
    void TearDown() override {
        // Done here as well as in the tests, because a failed assertion can leave a test before it
        // stops the clock.
        plat::ClockSetAutoAdvance(0);
        TestStop();
        // These are the values a 450 ms calibration gives, the table's neutral row.
        RoundSize = 35;
        SleepOffset = 0;
    }
    // Calibrates as if the measurement took ms milliseconds, then stops the clock moving.
    int CalibrateAs(DWORD ms) {
        // Two readings around the work differ by ms. The advance goes back to 0 afterwards, or the
        // test's own GetTickCount calls would move the time they check.
        plat::ClockSetAutoAdvance(ms);
        int t = CalibrateDelayLoop();
        plat::ClockSetAutoAdvance(0);
        return t;
    }
};

// The expected values follow from the measured time: the round size is 16000 / ms cut to a whole
// number, and the offset is ms - 450. So 900 ms gives 17 and 450, and 160 ms gives 100 and -290.
struct CalibrationCase {
    DWORD measured;
    uint32_t roundSize;
    int32_t sleepOffset;
};

// Listed by what it measures rather than as a byte dump.
void PrintTo(const CalibrationCase &c, std::ostream *os) {
    *os << c.measured << " ms";
}

class CalibrationTableTest : public DelayTest, public ::testing::WithParamInterface<CalibrationCase> {};

TEST_P(CalibrationTableTest, SetsRoundSizeAndSleepOffset) {
    Start();
    const CalibrationCase &c = GetParam();
    // A measured 0 is raised to 1, which keeps the division defined and gives the largest round
    // size, 16000.
    EXPECT_EQ(CalibrateAs(c.measured), (int)(c.measured ? c.measured : 1));
    EXPECT_EQ(RoundSize, c.roundSize);
    EXPECT_EQ(SleepOffset, c.sleepOffset);
}

INSTANTIATE_TEST_SUITE_P(Table, CalibrationTableTest,
                         ::testing::Values(CalibrationCase{160, 100, -290}, CalibrationCase{450, 35, 0},
                                           CalibrationCase{900, 17, 450},
                                           // Within one tick counts as one millisecond.
                                           CalibrationCase{0, 16000, -449}),
                         [](const ::testing::TestParamInfo<CalibrationCase> &info) {
                             return "Measured" + std::to_string(info.param.measured) + "Ms";
                         });

// The step counter is never reset, so tests compare differences.
TEST_F(DelayTest, CalibrationRunsItsWork) {
    Start();
    uint64_t before = DelayStepsRun();
    CalibrateAs(450);
    EXPECT_EQ(DelayStepsRun() - before, 1800000u);
}

TEST_F(DelayTest, BusyDelayRunsItsRoundsAndNegativeCountsWaitNothing) {
    Start();
    CalibrateAs(160); // 100 steps a round
    // INT_MIN has no positive counterpart in an int, so a wait that negated its count would
    // overflow there.
    for (auto [n, rounds] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{7, 7}, std::pair{-1, 0},
                             std::pair{-3, 0}, std::pair{-32768, 0}, std::pair{INT_MIN, 0}}) {
        uint64_t before = DelayStepsRun();
        BusyDelay(n);
        EXPECT_EQ(DelayStepsRun() - before, (uint64_t)rounds * 100) << n;
    }
}

// The offset is 900 - 450 = 450, above zero: half of the 100 ms is slept and no step is run.
TEST_F(DelayTest, CalibratedSleepOnASlowMachineSleepsLess) {
    Start();
    CalibrateAs(900);
    uint64_t steps = DelayStepsRun();
    DWORD t0 = GetTickCount();
    CalibratedSleep(100);
    EXPECT_EQ(GetTickCount() - t0, 50u);
    EXPECT_EQ(DelayStepsRun(), steps);
}

// The offset is 300 - 450 = -150, and 150 steps are spun before the full 100 ms sleep. The steps
// are not whole rounds, which would be 16000 / 300 = 53 each.
TEST_F(DelayTest, CalibratedSleepOnAFastMachineSpinsThenSleeps) {
    Start();
    CalibrateAs(300);
    uint64_t steps = DelayStepsRun();
    DWORD t0 = GetTickCount();
    CalibratedSleep(100);
    EXPECT_EQ(GetTickCount() - t0, 100u);
    EXPECT_EQ(DelayStepsRun() - steps, 150u);
}

// One unit is 1000 steps, ten rounds of a hundred. The calibrated RoundSize takes no part.
TEST_F(DelayTest, FixedLoopsRunHundredStepsARound) {
    Start();
    uint64_t before = DelayStepsRun();
    ScaledBusyDelay(0);
    EXPECT_EQ(DelayStepsRun(), before);
    ScaledBusyDelay(3);
    EXPECT_EQ(DelayStepsRun() - before, 3000u);
}

TEST_F(DelayTest, WaitTicksIgnoresZeroAndNegative) {
    Start();
    DWORD t0 = GetTickCount();
    WaitTicks(0);
    WaitTicks(-5);
    EXPECT_EQ(GetTickCount(), t0);
}

struct WaitCase {
    const char *name;
    DWORD clockStart;
    int ms;
};

// Listed by its name rather than as a byte dump.
void PrintTo(const WaitCase &c, std::ostream *os) {
    *os << c.name;
}

class WaitTicksTest : public DelayTest, public ::testing::WithParamInterface<WaitCase> {};

// The clock moves one tick a reading, so the loop ends without real time passing. From 0xFFFFFFC0
// the counter wraps after 64 ticks, and start + 100 would be 36, below the start; the elapsed time
// has to be an unsigned difference. The 3 ticks of slack allow for the wait's own readings.
TEST_P(WaitTicksTest, WaitsTheWholeTimeEvenAcrossTheWrap) {
    Start(GetParam().clockStart);
    DWORD t0 = GetTickCount();
    plat::ClockSetAutoAdvance(1);
    WaitTicks(GetParam().ms);
    plat::ClockSetAutoAdvance(0);
    DWORD waited = GetTickCount() - t0;
    EXPECT_GE(waited, (DWORD)GetParam().ms);
    EXPECT_LE(waited, (DWORD)GetParam().ms + 3);
}

INSTANTIATE_TEST_SUITE_P(Table, WaitTicksTest,
                         ::testing::Values(WaitCase{"Plain", 1000, 100},
                                           WaitCase{"AcrossTheWrap", 0xFFFFFFC0u, 100},
                                           WaitCase{"FromTheLastTick", 0xFFFFFFFFu, 40}),
                         [](const ::testing::TestParamInfo<WaitCase> &info) { return info.param.name; });

} // namespace
