// The harness's local time of day: it starts where the test options say and moves with the
// driven clock, across midnight and the year's end; without the driven clock it is real.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/kernel/system.h"
#include "platform/testing/testing.h"
#include "platform/user/message.h"

namespace {

// Compares the local time the platform reports with times worked out by hand. Now() copies
// GetLocalTime into a Reading, and ExpectReading checks it field by field so that a failure names
// the field and the moment. Each test starts the harness with its own options and stops it at the
// end, as no fixture does so.
struct Reading {
    WORD year, month, dayOfWeek, day, hour, minute, second, ms;
};

Reading Now() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

void ExpectReading(const Reading &got, const Reading &want, const char *when) {
    EXPECT_EQ(got.year, want.year) << when;
    EXPECT_EQ(got.month, want.month) << when;
    EXPECT_EQ(got.dayOfWeek, want.dayOfWeek) << when;
    EXPECT_EQ(got.day, want.day) << when;
    EXPECT_EQ(got.hour, want.hour) << when;
    EXPECT_EQ(got.minute, want.minute) << when;
    EXPECT_EQ(got.second, want.second) << when;
    EXPECT_EQ(got.ms, want.ms) << when;
}

} // namespace

TEST(HarnessLocalTime, StartsAtTheOptionsAndMovesWithTheDrivenClock) {
    TestOptions opt;
    // The day of the week comes before the day of the month, as in SYSTEMTIME, with Sunday as 0.
    opt.localTimeStart = {2001, 12, 1, 31, 23, 59, 58, 700}; // a Monday
    TestStartHeadless(opt);
    ExpectReading(Now(), {2001, 12, 1, 31, 23, 59, 58, 700}, "at the start");
    Sleep(250);
    ExpectReading(Now(), {2001, 12, 1, 31, 23, 59, 58, 950}, "after 250 ms");
    // 58.950 s plus 1.100 s is 60.050 s, so every larger field carries and Monday becomes Tuesday.
    Sleep(1100);
    ExpectReading(Now(), {2002, 1, 2, 1, 0, 0, 0, 50}, "past midnight and the year");
    // Setting the time moves only the starting point; the driven clock goes on from there, and
    // 1500 ms later it is 8:30:01.500.
    TestSetLocalTime({2001, 6, 5, 1, 8, 30, 0, 0});
    TestAdvanceClock(1500);
    ExpectReading(Now(), {2001, 6, 5, 1, 8, 30, 1, 500}, "set again, then advanced");
    TestStop();
}

TEST(HarnessLocalTime, IsTheRealLocalTimeWithoutTheDrivenClock) {
    TestOptions opt;
    opt.drivenClock = false;
    opt.localTimeStart = {2001, 1, 1, 1, 3, 4, 5, 0};
    TestStartHeadless(opt);
    time_t now = time(nullptr);
    struct tm l {};
    localtime_r(&now, &l);
    const Reading got = Now();
    // struct tm counts years from 1900 and months from 0, while SYSTEMTIME holds the full year and
    // months from 1.
    EXPECT_EQ(got.year, l.tm_year + 1900);
    EXPECT_EQ(got.month, l.tm_mon + 1);
    TestStop();
}
