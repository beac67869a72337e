/*
 * Checks the system queries for version, time, last error and computer name. Expected times come
 * from the C library clock, and the last-error test runs a second thread to compare its value with
 * the caller's.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "platform/kernel/system.h"
#include "platform/kernel/thread.h"

TEST(SystemInfo, VersionIsNtFiveAndNeedsTheSize) {
    OSVERSIONINFOA v;
    std::memset(&v, 0, sizeof(v));
    // The size field is still zero here, and the call is refused until it holds the structure's
    // size.
    EXPECT_FALSE(GetVersionExA(&v));
    EXPECT_FALSE(GetVersionExA(nullptr));
    v.dwOSVersionInfoSize = sizeof(v);
    ASSERT_TRUE(GetVersionExA(&v));
    EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(v.dwMajorVersion, 5u);
    EXPECT_EQ(v.dwMinorVersion, 0u);
}

TEST(SystemInfo, LocalAndSystemTimeAgreeWithTheClock) {
    SYSTEMTIME lt, st;
    time_t now = time(nullptr);
    GetLocalTime(&lt);
    GetSystemTime(&st);
    struct tm l, u;
    localtime_r(&now, &l);
    gmtime_r(&now, &u);
    EXPECT_EQ(lt.wYear, l.tm_year + 1900);
    EXPECT_EQ(lt.wMonth, l.tm_mon + 1);
    EXPECT_EQ(lt.wDayOfWeek, l.tm_wday);
    EXPECT_LT(lt.wMilliseconds, 1000);
    EXPECT_EQ(st.wYear, u.tm_year + 1900);
    // Within a second of each other: compare minutes of the day, allowing a minute's turn.
    int a = st.wHour * 60 + st.wMinute, b = u.tm_hour * 60 + u.tm_min;
    // Around midnight 23:59 against 00:00 differs by 1439 minutes, which the modulo turns into 0.
    EXPECT_LE(std::abs(a - b) % (24 * 60 - 1), 1);
    GetLocalTime(nullptr);
}

TEST(SystemInfo, LastErrorIsPerThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            // The new thread must start with 0 and not inherit the caller's error; the value
            // travels back as the exit code.
            DWORD before = GetLastError();
            SetLastError(ERROR_FILE_NOT_FOUND);
            return before;
        },
        nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    // Starting from 99 keeps an unfilled code from passing as the expected 0.
    DWORD code = 99;
    GetExitCodeThread(t, &code);
    CloseHandle(t);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(SystemInfo, ComputerNameFitsOrSaysTheSize) {
    char buf[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = sizeof(buf);
    ASSERT_TRUE(GetComputerNameA(buf, &size));
    EXPECT_EQ(size, std::strlen(buf));
    EXPECT_GT(size, 0u);
    DWORD small = 1;
    EXPECT_FALSE(GetComputerNameA(buf, &small));
    // On failure the size includes the terminating zero, while on success it does not.
    EXPECT_EQ(small, size + 1);
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
}
