// Threads, events, mutexes, critical sections and interlocked values.
//
// Waits time out in real time, not on the layer's clock. Thread, event and mutex
// handles are closed with CloseHandle; a thread's handle stays valid after the thread
// has ended, and closing the handle of a running thread lets it run on by itself.
#pragma once

#include "platform/kernel/system.h"
#include "platform/types.h"

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID param);

enum : DWORD { CREATE_SUSPENDED = 0x00000004u };
#define MAXIMUM_WAIT_OBJECTS 64

// The stack size is ignored (threads get the system's default). CREATE_SUSPENDED is
// refused (ERROR_INVALID_PARAMETER). Returns 0 on failure.
HANDLE CreateThread(SECURITY_ATTRIBUTES *sa, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, DWORD *threadId);
// STILL_ACTIVE while the thread runs, then the value its routine returned.
BOOL GetExitCodeThread(HANDLE thread, DWORD *exitCode);
DWORD GetCurrentThreadId();

// Threads are signalled once ended; events while set (an auto-reset event is reset by
// the wait it releases); mutexes while free or owned by the waiting thread (the wait
// takes ownership). WAIT_FAILED for zero, stale or unwaitable handles. The abandoned
// state of a mutex whose owner ended is not tracked.
DWORD WaitForSingleObject(HANDLE h, DWORD ms);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD ms);

// The name is ignored: every event and mutex is private to the process.
HANDLE CreateEventA(SECURITY_ATTRIBUTES *sa, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
HANDLE CreateMutexA(SECURITY_ATTRIBUTES *sa, BOOL initialOwner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex); // ERROR_NOT_OWNER unless the caller owns it

// A recursive lock. Usable as a plain (zero-filled) global: the lock is made on first
// use if InitializeCriticalSection was not called. Leaving a section the caller does
// not hold is ignored.
struct CRITICAL_SECTION {
    void *impl;
};
typedef CRITICAL_SECTION *LPCRITICAL_SECTION;

void InitializeCriticalSection(CRITICAL_SECTION *cs);
void EnterCriticalSection(CRITICAL_SECTION *cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION *cs);
void LeaveCriticalSection(CRITICAL_SECTION *cs);
void DeleteCriticalSection(CRITICAL_SECTION *cs);

// Full-barrier atomic operations. Increment, Decrement: the new value; Exchange,
// CompareExchange, ExchangeAdd: the old one. A null pointer gives 0.
LONG InterlockedIncrement(volatile LONG *target);
LONG InterlockedDecrement(volatile LONG *target);
LONG InterlockedExchange(volatile LONG *target, LONG value);
LONG InterlockedCompareExchange(volatile LONG *target, LONG exchange, LONG comparand);
LONG InterlockedExchangeAdd(volatile LONG *target, LONG value);
