/*
 * Checks the kernel layer's threads, events, mutexes, critical sections and interlocked arithmetic
 * through its Win32-style calls. The test's own thread creates the objects, starts workers, and
 * judges the outcome by wait results, exit codes and last errors. Several workers read a struct on
 * the test's stack, so the test must wait for their last use of it before it returns. Waits on a
 * worker carry a bound of 5 or 20 seconds, so a lost wake-up fails a test rather than hanging it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "platform/kernel/file.h"
#include "platform/kernel/thread.h"

namespace {

using Clock = std::chrono::steady_clock;

// Rounds down to whole milliseconds: 19.9 ms gives 19. The clock is monotonic, so a change of the
// system time cannot distort the result.
long ElapsedMs(Clock::time_point t0) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

// The pointer itself is the number and is never dereferenced: 123 passed as the parameter comes
// back as exit code 123, and null as 0. The step through uintptr_t allows the narrowing to 32
// bits.
DWORD ReturnParam(LPVOID p) {
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p));
}

// Shared between a test and its WaitAtGate thread, so it must outlive that thread. The test fills
// it by position, so the order of the fields matters.
struct Gate {
    HANDLE go;
    HANDLE started;
    volatile LONG value;
    // Written before started is set and read after the wait on started, so the event orders the
    // two accesses.
    DWORD seenId;
};

// Signals that it runs, then waits for the gate before it ends.
DWORD WaitAtGate(LPVOID p) {
    auto *g = static_cast<Gate *>(p);
    g->seenId = GetCurrentThreadId();
    // Must follow the store to seenId, because the test reads that field as soon as this event
    // releases it.
    SetEvent(g->started);
    WaitForSingleObject(g->go, INFINITE);
    InterlockedIncrement(&g->value);
    // Differs from both 0 and STILL_ACTIVE, so the test can tell a real exit code from a default
    // or a running thread.
    return 7;
}

} // namespace

TEST(Threads, ExitCodeAndIdAndWaitOnEnd) {
    // The gate is manual-reset and stays open once set; started is auto-reset and is used up by
    // one wait.
    Gate g{CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, FALSE, FALSE, nullptr), 0, 0};
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, WaitAtGate, &g, 0, &id);
    ASSERT_NE(t, 0u);
    EXPECT_GT(t, 1024u);
    ASSERT_EQ(WaitForSingleObject(g.started, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(g.seenId, id);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    // No race here: the thread is parked at the gate and cannot end before go is set.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
    SetEvent(g.go);
    ASSERT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    // The handle stays valid, and signalled, after the thread has ended.
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 7u);
    // The increment comes after the gate, so 1 shows that the thread passed it exactly once.
    EXPECT_EQ(g.value, 1);
    EXPECT_TRUE(CloseHandle(t));
    // Closing ends access through the handle, even though the call just above still delivered the
    // exit code.
    EXPECT_FALSE(GetExitCodeThread(t, &code));
    CloseHandle(g.go);
    CloseHandle(g.started);

    HANDLE t2 = CreateThread(nullptr, 0, ReturnParam, reinterpret_cast<LPVOID>(uintptr_t(123)), 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(t2, 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(t2, &code));
    EXPECT_EQ(code, 123u);
    CloseHandle(t2);
    // Without a start routine there is nothing to run, and the result is 0 rather than a handle.
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), 0u);
}

// Once the handle is closed the thread can no longer be waited for, so the ended event is the only
// proof that it ran on.
TEST(Threads, ClosingARunningThreadsHandleLetsItRunOn) {
    struct Arg {
        HANDLE go, ended;
    } arg{CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto *a = static_cast<Arg *>(p);
            WaitForSingleObject(a->go, INFINITE);
            // The worker's last read of arg, which lives on the test's stack. The test returns
            // only after seeing this event.
            SetEvent(a->ended);
            return 0;
        },
        &arg, 0, nullptr);
    ASSERT_NE(t, 0u);
    EXPECT_TRUE(CloseHandle(t));
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_FAILED);
    SetEvent(arg.go);
    EXPECT_EQ(WaitForSingleObject(arg.ended, 5000), WAIT_OBJECT_0);
    CloseHandle(arg.go);
    CloseHandle(arg.ended);
}

TEST(Events, TimeoutOnUnsignalledEventIsQuick) {
    HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    auto t0 = Clock::now();
    EXPECT_EQ(WaitForSingleObject(e, 20), WAIT_TIMEOUT);
    long ms = ElapsedMs(t0);
    // ElapsedMs cuts off fractions, so a 20 ms wait measured at 19.9 ms counts as 19 and must
    // still pass.
    EXPECT_GE(ms, 19);
    EXPECT_LT(ms, 1000);
    t0 = Clock::now();
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    // A timeout of 0 only polls the state, so it must return almost at once.
    EXPECT_LT(ElapsedMs(t0), 50);
    CloseHandle(e);
}

TEST(Events, AutoResetReleasesOneWaitManualStaysSet) {
    // The second argument chooses manual reset, the third the initial state: autoEv starts set,
    // manual starts clear.
    HANDLE autoEv = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_OBJECT_0); // initially set
    EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_TIMEOUT);  // the wait reset it
    EXPECT_TRUE(SetEvent(autoEv));
    EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_TIMEOUT);

    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    // The wait before this one did not use up the signal; only ResetEvent clears a manual-reset
    // event.
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    CloseHandle(autoEv);
    CloseHandle(manual);
}

TEST(Events, WaitForMultipleAnyAndAll) {
    HANDLE block = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE stop = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE both[2] = {block, stop};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10), WAIT_TIMEOUT);
    SetEvent(stop);
    // The result carries the index of the object that ended the wait: stop is at index 1, hence
    // WAIT_OBJECT_0 + 1.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT); // auto-reset took it
    SetEvent(block);
    SetEvent(stop);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0); // lowest index first
    // The wait before took only block, so stop is still set and is delivered now.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);

    // Wait-all takes nothing until every object is signalled.
    SetEvent(block);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(block, 0), WAIT_OBJECT_0); // still set after the failed wait-all
    SetEvent(block);
    SetEvent(stop);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    // The successful wait-all reset both auto-reset events, so nothing is left to take.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);

    // Another thread's SetEvent wakes a blocked wait.
    struct Arg {
        HANDLE ev;
    } arg{stop};
    HANDLE t = CreateThread(
        nullptr, 0, [](LPVOID p) -> DWORD { return SetEvent(static_cast<Arg *>(p)->ev) ? 0u : 1u; }, &arg, 0,
        nullptr);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 5000), WAIT_OBJECT_0 + 1);
    // The thread reads arg from this stack frame, so it has to end before the test returns.
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    CloseHandle(t);
    CloseHandle(block);
    CloseHandle(stop);
}

TEST(Events, StaleZeroAndWrongKindHandlesFail) {
    // Created set, so a wait that still honoured the closed handle would succeed at once instead
    // of failing.
    HANDLE e = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(0, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(0x12345678u, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(e));
    EXPECT_FALSE(ResetEvent(0));
    EXPECT_FALSE(CloseHandle(e));

    HANDLE good = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    HANDLE mixed[2] = {good, e};
    // The first handle is good and set, yet the call fails: one bad handle spoils the whole wait.
    EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(0, mixed, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(1, nullptr, FALSE, 0), WAIT_FAILED);
    // One more than the 64 objects a wait may name. The count must be refused before the array is
    // read, as it holds only two handles.
    EXPECT_EQ(WaitForMultipleObjects(65, mixed, FALSE, 0), WAIT_FAILED);

    // A file handle is not waitable; a thread handle is not an event.
    char tmpl[] = "/tmp/tavirex_waitXXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    HANDLE f = CreateFileA(tmpl, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0);
    // CreateFileA reports failure with INVALID_HANDLE_VALUE, not with 0 as the other create calls
    // here do.
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WaitForSingleObject(f, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(f));
    CloseHandle(f);
    unlink(tmpl);
    HANDLE t = CreateThread(nullptr, 0, ReturnParam, nullptr, 0, nullptr);
    EXPECT_FALSE(SetEvent(t));
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    CloseHandle(t);
    CloseHandle(good);
}

TEST(Mutexes, OwnershipIsRecursiveAndPerThread) {
    // The mutex is created owned by the test's thread, which is the first hold; the wait below
    // adds a second.
    struct Arg {
        HANDLE m, checked;
    } arg{CreateMutexA(nullptr, TRUE, nullptr), CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    ASSERT_NE(arg.m, 0u);
    EXPECT_EQ(WaitForSingleObject(arg.m, 0), WAIT_OBJECT_0); // the owner may take it again
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto *a = static_cast<Arg *>(p);
            // Each step sets its own bit when it goes as expected: 1 for the timeout, 2 for the
            // refused release, 4 for getting the mutex, 8 for releasing it. Together they make the
            // 15 checked at the end.
            DWORD r = WaitForSingleObject(a->m, 0) == WAIT_TIMEOUT ? 1 : 0;
            r |= ReleaseMutex(a->m) ? 0 : 2; // not the owner
            // Set after both refusal checks, so the test does not release the mutex while they
            // still depend on its being held.
            SetEvent(a->checked);
            r |= WaitForSingleObject(a->m, 5000) == WAIT_OBJECT_0 ? 4 : 0;
            r |= ReleaseMutex(a->m) ? 8 : 0;
            return r;
        },
        &arg, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(arg.checked, 5000), WAIT_OBJECT_0);
    // Taken twice, so released twice before the other thread gets it.
    EXPECT_TRUE(ReleaseMutex(arg.m));
    EXPECT_TRUE(ReleaseMutex(arg.m));
    EXPECT_FALSE(ReleaseMutex(arg.m));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    ASSERT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 15u);
    CloseHandle(t);
    CloseHandle(arg.m);
    CloseHandle(arg.checked);
}

namespace {
CRITICAL_SECTION g_plainGlobal; // zero-filled, never initialised explicitly
CRITICAL_SECTION g_counterLock;
// A plain long, neither atomic nor volatile: only the lock keeps the sum exact.
long g_counter = 0;

DWORD AddUnderLock(LPVOID) {
    for (int i = 0; i < 10000; i++) {
        EnterCriticalSection(&g_counterLock);
        EnterCriticalSection(&g_counterLock); // re-entered by the same thread
        g_counter++;
        LeaveCriticalSection(&g_counterLock);
        // The section was entered twice, so a single leave would keep it held and block the other
        // threads for ever.
        LeaveCriticalSection(&g_counterLock);
    }
    return 0;
}
} // namespace

TEST(CriticalSections, RecursiveAndMutuallyExclusive) {
    InitializeCriticalSection(&g_counterLock);
    // Reset here so that the test also holds when it is repeated in one process.
    g_counter = 0;
    HANDLE ts[4];
    for (auto &t : ts)
        t = CreateThread(nullptr, 0, AddUnderLock, nullptr, 0, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(4, ts, TRUE, 20000), WAIT_OBJECT_0);
    for (auto t : ts)
        CloseHandle(t);
    // Four threads add 10000 each; a lost update would leave less.
    EXPECT_EQ(g_counter, 40000);

    // Held by this thread: another thread cannot enter, this one can again.
    EnterCriticalSection(&g_counterLock);
    EXPECT_TRUE(TryEnterCriticalSection(&g_counterLock));
    // The attempt needs a thread of its own, since the owner would simply enter again.
    HANDLE t = CreateThread(
        nullptr, 0, [](LPVOID) -> DWORD { return TryEnterCriticalSection(&g_counterLock) ? 1u : 0u; },
        nullptr, 0, nullptr);
    WaitForSingleObject(t, 5000);
    // Neither possible result of the thread, so a failed GetExitCodeThread shows up in the check
    // below.
    DWORD code = 9;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(t);
    LeaveCriticalSection(&g_counterLock);
    LeaveCriticalSection(&g_counterLock);
    LeaveCriticalSection(&g_counterLock); // one too many: ignored
    DeleteCriticalSection(&g_counterLock);

    // Zero-filled storage must work as a section without InitializeCriticalSection.
    EnterCriticalSection(&g_plainGlobal);
    LeaveCriticalSection(&g_plainGlobal);
    DeleteCriticalSection(&g_plainGlobal);
    // Null must be tolerated: the check is that both calls return.
    EnterCriticalSection(nullptr);
    LeaveCriticalSection(nullptr);
}

// Increment and decrement return the new value; exchange, compare-exchange and exchange-add return
// the old one.
TEST(Interlocked, OperationsReturnWhatCallersExpect) {
    volatile LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 10), 5);
    EXPECT_EQ(v, 10);
    // The new value comes before the one compared with: 20 would be stored only if v were 11.
    EXPECT_EQ(InterlockedCompareExchange(&v, 20, 11), 10); // no match: unchanged
    EXPECT_EQ(v, 10);
    EXPECT_EQ(InterlockedCompareExchange(&v, 20, 10), 10);
    EXPECT_EQ(v, 20);
    EXPECT_EQ(InterlockedExchangeAdd(&v, -25), 20);
    EXPECT_EQ(v, -5);
    v = INT32_MAX;
    EXPECT_EQ(InterlockedIncrement(&v), LONG(INT32_MIN)); // wraps like the platform
    EXPECT_EQ(InterlockedIncrement(nullptr), 0);

    // Static, so the lambda can reach it without a capture and still convert to a plain thread
    // function. It keeps its value between repeated runs, hence the reset on the next line.
    static volatile LONG shared = 0;
    shared = 0;
    HANDLE ts[4];
    for (auto &t : ts)
        t = CreateThread(
            nullptr, 0,
            [](LPVOID) -> DWORD {
                for (int i = 0; i < 10000; i++)
                    InterlockedIncrement(&shared);
                return 0;
            },
            nullptr, 0, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(4, ts, TRUE, 20000), WAIT_OBJECT_0);
    for (auto t : ts)
        CloseHandle(t);
    EXPECT_EQ(shared, 40000);
}
