// Threads and synchronisation objects.
//
// Threads, events and mutexes share one lock and one condition variable: a wait checks
// its objects under the lock and sleeps until any object changes. The program waits
// rarely and on few objects, so one wake-up channel keeps WaitForMultipleObjects simple.
#include "platform/kernel/thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel/handle_close.h"
#include "platform/kernel/handles.h"
#include "platform/user/window_state.h"

using namespace plat;

namespace {

// Implements Win32 threads, events, mutexes, critical sections and interlocked operations on the
// C++ library and compiler atomics. Handles lead to shared SyncObj records, whose changing state
// is guarded by SyncMutex once a handle is out. Waits test the records with IsSignalled, claim
// them with Consume, or sleep until Changed wakes them. Lookups finish and drop the layer's lock
// before SyncMutex is taken. Critical sections use neither handles nor that channel: each has its
// own recursive mutex, created on first use.
struct SyncObj {
    HKind kind = HKind::None;
    // Event
    bool manualReset = false;
    bool signalled = false;
    // Thread
    bool done = false;
    DWORD exitCode = STILL_ACTIVE;
    // Mutex
    DWORD owner = 0;
    unsigned count = 0;
};

// What the handle tables store. The shared pointer lets a waiter or a running thread keep the
// object after its handle is closed.
struct SyncRef {
    std::shared_ptr<SyncObj> obj;
};

HandleTable<SyncRef, HKind::Thread> &Threads() {
    static HandleTable<SyncRef, HKind::Thread> t;
    return t;
}
HandleTable<SyncRef, HKind::Event> &Events() {
    static HandleTable<SyncRef, HKind::Event> t;
    return t;
}
HandleTable<SyncRef, HKind::Mutex> &Mutexes() {
    static HandleTable<SyncRef, HKind::Mutex> t;
    return t;
}

// Never destroyed: threads that are never joined may still signal while the process
// exits.
std::mutex &SyncMutex() {
    static auto *m = new std::mutex;
    return *m;
}
std::condition_variable &SyncChanged() {
    static auto *cv = new std::condition_variable;
    return *cv;
}

// 0 means no id has been assigned yet. Ids start at 0x100 and rise by 4, which leaves 0 free to
// mean "no owner" in mutexes and critical sections.
thread_local DWORD t_threadId = 0;
std::atomic<DWORD> g_nextThreadId{0x100};

DWORD NewThreadId() {
    return g_nextThreadId.fetch_add(4);
}

// The object behind a live handle of a waitable kind, or nullptr. Never holds the
// layer's lock together with the sync lock.
std::shared_ptr<SyncObj> Lookup(HANDLE h) {
    PlatLock lock(PlatMutex());
    SyncRef *r = nullptr;
    switch (HandleKind(h)) {
    case HKind::Thread:
        r = Threads().Get(h);
        break;
    case HKind::Event:
        r = Events().Get(h);
        break;
    case HKind::Mutex:
        r = Mutexes().Get(h);
        break;
    default:
        break;
    }
    // The shared pointer is copied while the lock is still held, so closing the handle afterwards
    // cannot destroy the object under the caller.
    return r ? r->obj : nullptr;
}

// Checks the kind before the lookup, so a live handle of another kind, such as a mutex given to
// SetEvent, is refused as invalid.
std::shared_ptr<SyncObj> LookupKind(HANDLE h, HKind kind) {
    if (HandleKind(h) != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto o = Lookup(h);
    if (!o)
        SetLastError(ERROR_INVALID_HANDLE);
    return o;
}

// The kind must be set beforehand, since it picks the table and so the kind of handle returned.
HANDLE AddSync(std::shared_ptr<SyncObj> obj) {
    auto *ref = new SyncRef{std::move(obj)};
    HANDLE h = 0;
    switch (ref->obj->kind) {
    case HKind::Thread:
        h = Threads().Add(ref);
        break;
    case HKind::Event:
        h = Events().Add(ref);
        break;
    case HKind::Mutex:
        h = Mutexes().Add(ref);
        break;
    default:
        delete ref;
        break;
    }
    if (!h)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

// Call this after a change that could satisfy a wait. It wakes all waiters because they share one
// condition variable: waking a single one could pick a thread that waits for something else.
void Changed() {
    SyncChanged().notify_all();
    // A message wait (MsgWaitForMultipleObjects) sleeps in the backend; let it look again.
    WakeOsWait();
}

// Under SyncMutex.
bool IsSignalled(const SyncObj &o, DWORD self) {
    switch (o.kind) {
    case HKind::Thread:
        return o.done;
    case HKind::Event:
        return o.signalled;
    case HKind::Mutex:
        // An owned mutex still counts as signalled for its owner, so the owner can take it again
        // without blocking itself.
        return o.count == 0 || o.owner == self;
    default:
        return false;
    }
}

// Applies the effect of a successful wait, under the same lock as the IsSignalled test so that no
// other thread gets in between. An auto-reset event is cleared and a mutex gains one level of
// ownership; threads and manual-reset events stay signalled.
void Consume(SyncObj &o, DWORD self) {
    if (o.kind == HKind::Event && !o.manualReset)
        o.signalled = false;
    else if (o.kind == HKind::Mutex) {
        o.owner = self;
        o.count++;
    }
}

} // namespace

bool plat::CloseSyncHandle(uint32_t h) {
    switch (HandleKind(h)) {
    case HKind::Thread:
        return Threads().Free(h);
    case HKind::Event:
        return Events().Free(h);
    case HKind::Mutex:
        return Mutexes().Free(h);
    default:
        return false;
    }
}

// Threads not started by CreateThread get their id here on first request.
DWORD GetCurrentThreadId() {
    if (t_threadId == 0)
        t_threadId = NewThreadId();
    return t_threadId;
}

// The security attributes and stack size are ignored, and suspended starts are refused. The handle
// is made before the thread, so running out of handles starts nothing.
HANDLE CreateThread(SECURITY_ATTRIBUTES *, size_t, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                    DWORD *threadId) {
    if (!start || (flags & CREATE_SUSPENDED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto obj = std::make_shared<SyncObj>();
    obj->kind = HKind::Thread;
    HANDLE h = AddSync(obj);
    if (!h)
        return 0;
    DWORD id = NewThreadId();
    try {
        // The thread is detached and nobody joins it; its end is seen through done. The captured
        // obj keeps the record alive even if the caller closes the handle first.
        std::thread([obj, start, param, id]() {
            t_threadId = id;
            DWORD code = start(param);
            {
                std::lock_guard<std::mutex> lock(SyncMutex());
                // Both fields change under the lock, so whoever sees done also sees the final exit
                // code.
                obj->exitCode = code;
                obj->done = true;
            }
            Changed();
        }).detach();
    } catch (...) {
        CloseSyncHandle(h);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (threadId)
        *threadId = id;
    return h;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD *exitCode) {
    auto o = LookupKind(thread, HKind::Thread);
    if (!o || !exitCode) {
        if (o)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(SyncMutex());
    *exitCode = o->done ? o->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD ms) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Handles are resolved once, up front. The wait then holds the objects themselves and goes on
    // even if another thread closes a handle.
    std::vector<std::shared_ptr<SyncObj>> objs(count);
    for (DWORD i = 0; i < count; i++) {
        objs[i] = Lookup(handles[i]);
        if (!objs[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    DWORD self = GetCurrentThreadId();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lock(SyncMutex());
    // The objects are tested again after each wake-up, since it may be spurious, concern another
    // object or come after another thread took the signal. The test comes before the timeout
    // checks, so ms of 0 works as a poll.
    for (;;) {
        if (waitAll) {
            bool all = true;
            for (auto &o : objs)
                all = all && IsSignalled(*o, self);
            // Nothing is consumed until all objects are ready at once, so a wait that times out
            // has taken no mutex and cleared no event.
            if (all) {
                for (auto &o : objs)
                    Consume(*o, self);
                return WAIT_OBJECT_0;
            }
        } else {
            // The lowest ready index wins and only that object is consumed. If the second of three
            // is the first one ready, the result is WAIT_OBJECT_0 + 1.
            for (DWORD i = 0; i < count; i++) {
                if (IsSignalled(*objs[i], self)) {
                    Consume(*objs[i], self);
                    return WAIT_OBJECT_0 + i;
                }
            }
        }
        if (ms == 0)
            return WAIT_TIMEOUT;
        if (ms == INFINITE) {
            SyncChanged().wait(lock);
        } else {
            if (std::chrono::steady_clock::now() >= deadline)
                return WAIT_TIMEOUT;
            SyncChanged().wait_until(lock, deadline);
        }
    }
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms) {
    return WaitForMultipleObjects(1, &h, FALSE, ms);
}

// The name is ignored, so two calls with the same name give two separate events.
HANDLE CreateEventA(SECURITY_ATTRIBUTES *, BOOL manualReset, BOOL initialState, LPCSTR) {
    auto obj = std::make_shared<SyncObj>();
    obj->kind = HKind::Event;
    obj->manualReset = manualReset != FALSE;
    obj->signalled = initialState != FALSE;
    return AddSync(std::move(obj));
}

BOOL SetEvent(HANDLE event) {
    auto o = LookupKind(event, HKind::Event);
    if (!o)
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(SyncMutex());
        // The signal is a flag, not a count: setting an auto-reset event twice before a wait
        // releases one wait only.
        o->signalled = true;
    }
    Changed();
    return TRUE;
}

BOOL ResetEvent(HANDLE event) {
    auto o = LookupKind(event, HKind::Event);
    if (!o)
        return FALSE;
    std::lock_guard<std::mutex> lock(SyncMutex());
    // No wake-up follows, because clearing an event cannot satisfy a wait.
    o->signalled = false;
    return TRUE;
}

HANDLE CreateMutexA(SECURITY_ATTRIBUTES *, BOOL initialOwner, LPCSTR) {
    auto obj = std::make_shared<SyncObj>();
    obj->kind = HKind::Mutex;
    // No lock is needed, as no other thread can reach the object before AddSync returns its
    // handle.
    if (initialOwner) {
        obj->owner = GetCurrentThreadId();
        obj->count = 1;
    }
    return AddSync(std::move(obj));
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto o = LookupKind(mutex, HKind::Mutex);
    if (!o)
        return FALSE;
    DWORD self = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> lock(SyncMutex());
        if (o->count == 0 || o->owner != self) {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        // Each successful wait by the owner added one level, so a mutex taken twice drops from 2
        // to 1 here and stays owned until the second release.
        if (--o->count == 0)
            o->owner = 0;
    }
    Changed();
    return TRUE;
}

// ---------------------------------------------------------------------------------
// Critical sections

namespace {

// owner is atomic because LeaveCriticalSection reads it before it knows whether the caller holds
// the lock.
struct CsImpl {
    std::recursive_mutex m;
    std::atomic<DWORD> owner{0};
    unsigned depth = 0; // touched only by the owner
};

// Returns the implementation, creating it if impl is null, so impl must be null or a pointer
// stored here. When two threads race, one exchange succeeds; the loser deletes its copy and uses
// the winner's pointer, which the failed exchange left in expected.
CsImpl *CsOf(CRITICAL_SECTION *cs) {
    void *p = __atomic_load_n(&cs->impl, __ATOMIC_ACQUIRE);
    if (p)
        return static_cast<CsImpl *>(p);
    auto *made = new CsImpl;
    void *expected = nullptr;
    if (__atomic_compare_exchange_n(&cs->impl, &expected, static_cast<void *>(made), false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE))
        return made;
    delete made;
    return static_cast<CsImpl *>(expected);
}

} // namespace

void InitializeCriticalSection(CRITICAL_SECTION *cs) {
    if (cs)
        CsOf(cs);
}

void EnterCriticalSection(CRITICAL_SECTION *cs) {
    if (!cs)
        return;
    CsImpl *c = CsOf(cs);
    c->m.lock();
    // Written only once the lock is held, so owner and depth describe the thread inside.
    c->owner.store(GetCurrentThreadId());
    c->depth++;
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION *cs) {
    if (!cs)
        return FALSE;
    CsImpl *c = CsOf(cs);
    if (!c->m.try_lock())
        return FALSE;
    c->owner.store(GetCurrentThreadId());
    c->depth++;
    return TRUE;
}

void LeaveCriticalSection(CRITICAL_SECTION *cs) {
    if (!cs)
        return;
    void *p = __atomic_load_n(&cs->impl, __ATOMIC_ACQUIRE);
    if (!p)
        return;
    auto *c = static_cast<CsImpl *>(p);
    // A call from a thread that is not inside is ignored, since unlocking a recursive_mutex one
    // does not own is undefined. owner is tested first, so depth is read by the owner alone.
    if (c->owner.load() != GetCurrentThreadId() || c->depth == 0)
        return;
    // Cleared before the unlock; done afterwards, it could wipe out the id of the next thread to
    // enter.
    if (--c->depth == 0)
        c->owner.store(0);
    c->m.unlock();
}

void DeleteCriticalSection(CRITICAL_SECTION *cs) {
    if (!cs)
        return;
    // Swapping in null makes a second delete do nothing and lets a later Enter build a new lock.
    // No thread may be inside or waiting, as the mutex is destroyed here.
    void *p = __atomic_exchange_n(&cs->impl, nullptr, __ATOMIC_ACQ_REL);
    delete static_cast<CsImpl *>(p);
}

// ---------------------------------------------------------------------------------
// Interlocked values

LONG InterlockedIncrement(volatile LONG *target) {
    return target ? __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST) : 0;
}

LONG InterlockedDecrement(volatile LONG *target) {
    return target ? __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST) : 0;
}

LONG InterlockedExchange(volatile LONG *target, LONG value) {
    return target ? __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST) : 0;
}

LONG InterlockedCompareExchange(volatile LONG *target, LONG exchange, LONG comparand) {
    if (!target)
        return 0;
    // With *target 5, comparand 5 and exchange 9, the target becomes 9 and 5 is returned. With
    // *target 7 the exchange fails, 7 is written into comparand and the target stays as it is.
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand; // holds the old value either way
}

LONG InterlockedExchangeAdd(volatile LONG *target, LONG value) {
    return target ? __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST) : 0;
}
