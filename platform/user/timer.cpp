// The layer's clock, window timers, GetTickCount and Sleep.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <time.h>

#include "platform/user/clock.h"
#include "platform/user/window_internal.h"
#include "platform/user/message.h"

namespace plat {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Two time sources share this record: a real one counted from start, and a driven one that moves
// when code here adds to drivenNow. The flag driven picks which of them ClockNow reports.
struct ClockState {
    std::atomic<bool> driven{false};
    std::atomic<uint32_t> drivenNow{0};
    std::atomic<uint32_t> autoAdvance{0};
    SteadyClock::time_point start = SteadyClock::now();
    // Other threads sleeping on the driven clock wait here for it to move.
    std::mutex mu;
    std::condition_variable moved;
};

ClockState &Clk() {
    static ClockState c;
    return c;
}

// The pair of hwnd and id identifies a timer, with hwnd 0 for window-less ones. The due field is
// an absolute 32-bit tick, so it must be compared through a signed difference.
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    TIMERPROC proc;
    DWORD due;
};

// Under PlatMutex.
std::vector<Timer> &Timers() {
    static std::vector<Timer> t;
    return t;
}
UINT_PTR g_nextThreadTimerId = 1;

// The signed difference survives the wrap of the tick count: with due 5 and now 0xFFFFFFF0 it is
// -21, so the timer is still waiting. This holds for distances below half the range, which is why
// SetTimer caps the interval.
bool IsDue(DWORD due, DWORD now) {
    return int32_t(now - due) >= 0;
}

// Filter 0 accepts any timer, -1 accepts window-less ones, and a window accepts its own timers and
// those of its descendants.
bool MatchesFilter(HWND timerWnd, HWND filter) {
    if (filter == 0)
        return true;
    if (filter == HWND(-1))
        return timerWnd == 0;
    return timerWnd && IsSelfOrDescendant(timerWnd, filter);
}

// The empty lock matters: a sleeper that has just tested its condition still holds mu until it
// waits, so passing through mu first keeps the notification from slipping into that gap.
void NotifyClockMoved() {
    { std::lock_guard<std::mutex> lock(Clk().mu); }
    Clk().moved.notify_all();
}

std::atomic<void (*)()> g_movedHook{nullptr};

void CallMovedHook() {
    if (auto hook = g_movedHook.load(std::memory_order_acquire))
        hook();
}

} // namespace

// Busy waits and break polls call the clock, the key state and the queue millions of times:
// OS events are pulled in (and the screen presented) at most once per millisecond of the
// kernel's coarse clock, which costs a few nanoseconds to read.
void PumpOsEventsCheaply() {
    // Kept per thread and starting at -1, so a thread's first call does pump. It is updated before
    // pumping, so a nested call in the same millisecond returns at once.
    thread_local int64_t lastMs = -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const int64_t ms = int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    if (ms == lastMs)
        return;
    lastMs = ms;
    PumpOsEvents();
    MaybePresent();
}

DWORD ClockNow() {
    ClockState &c = Clk();
    if (c.driven.load(std::memory_order_acquire))
        return c.drivenNow.load(std::memory_order_acquire);
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
    return DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - c.start).count());
}

void ClockSetDriven(bool driven, DWORD start) {
    ClockState &c = Clk();
    // The time goes in before the flag, so a thread that sees driven set also sees the matching
    // start value.
    c.drivenNow.store(start, std::memory_order_release);
    c.driven.store(driven, std::memory_order_release);
    if (!driven)
        c.autoAdvance.store(0);
    // Timers keep their place relative to the new time base.
    {
        PlatLock lock(PlatMutex());
        // Read after both stores and therefore on the new time base; each timer then gets one
        // whole interval from here.
        DWORD now = ClockNow();
        for (Timer &t : Timers())
            t.due = now + t.interval;
    }
    NotifyClockMoved();
    CallMovedHook();
}

bool ClockIsDriven() {
    return Clk().driven.load(std::memory_order_acquire);
}

void ClockAdvance(DWORD ms) {
    ClockState &c = Clk();
    if (!c.driven.load(std::memory_order_acquire) || ms == 0)
        return;
    c.drivenNow.fetch_add(ms, std::memory_order_acq_rel);
    NotifyClockMoved();
    CallMovedHook();
}

void ClockSetMovedHook(void (*hook)()) {
    g_movedHook.store(hook, std::memory_order_release);
}

void ClockSetAutoAdvance(DWORD msPerCall) {
    Clk().autoAdvance.store(msPerCall);
}

bool TakeDueTimer(HWND filter, bool remove, MSG &out) {
    // The caller must hold PlatMutex, since best points into the shared vector. Among due timers
    // the one with the oldest due time wins, and on a tie the one set earlier.
    DWORD now = ClockNow();
    Timer *best = nullptr;
    for (Timer &t : Timers()) {
        if (!IsDue(t.due, now) || !MatchesFilter(t.hwnd, filter))
            continue;
        if (!best || int32_t(t.due - best->due) < 0)
            best = &t;
    }
    if (!best)
        return false;
    out = MSG{};
    out.hwnd = best->hwnd;
    out.message = WM_TIMER;
    out.wParam = best->id;
    out.lParam = reinterpret_cast<LPARAM>(best->proc);
    out.time = now;
    out.pt = InputCursorPos();
    // A taken timer stays in the list and is rescheduled from now, so missed ticks merge into one:
    // with interval 10, due 100 and now 135, the next is due at 145.
    if (remove)
        best->due = now + best->interval;
    return true;
}

bool NextTimerDue(HWND filter, DWORD &due) {
    // When nothing matches, due is left untouched, so look at the result first. A returned due may
    // already lie in the past.
    bool any = false;
    DWORD now = ClockNow();
    for (const Timer &t : Timers()) {
        if (!MatchesFilter(t.hwnd, filter))
            continue;
        // Compare relative to now so the wrap of the 32-bit clock does no harm.
        if (!any || int32_t(t.due - now) < int32_t(due - now))
            due = t.due;
        any = true;
    }
    return any;
}

bool TimerExists(HWND h, UINT_PTR id, TIMERPROC proc) {
    PlatLock lock(PlatMutex());
    for (const Timer &t : Timers())
        if (t.hwnd == h && t.id == id && t.proc == proc)
            return true;
    return false;
}

void TimersOnWindowDestroyed(HWND h) {
    PlatLock lock(PlatMutex());
    auto &v = Timers();
    v.erase(std::remove_if(v.begin(), v.end(), [h](const Timer &t) { return t.hwnd == h; }), v.end());
}

void TimersResetForTests() {
    PlatLock lock(PlatMutex());
    Timers().clear();
    Clk().autoAdvance.store(0);
}

} // namespace plat

using namespace plat;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT milliseconds, TIMERPROC proc) {
    PlatLock lock(PlatMutex());
    if (hwnd && !Wnd(hwnd))
        return 0;
    // A zero interval becomes 1 ms, and the upper cap keeps a new due time within the half range
    // IsDue can judge.
    UINT interval = std::clamp<UINT>(milliseconds, 1, 0x7FFFFFFF);
    DWORD due = ClockNow() + interval;
    auto &v = Timers();
    // Setting a known timer again replaces its interval and procedure and restarts its wait,
    // rather than adding a second one.
    if (hwnd || id) {
        for (Timer &t : v) {
            if (t.hwnd == hwnd && t.id == id) {
                t.interval = interval;
                t.proc = proc;
                t.due = due;
                return id ? id : 1;
            }
        }
    }
    // An id passed without a window counts only if it matched above; otherwise a fresh one is
    // handed out.
    if (!hwnd) {
        // A new id for a window-less timer, never one in use.
        for (;;) {
            id = g_nextThreadTimerId++;
            if (g_nextThreadTimerId > 0x7FFF)
                g_nextThreadTimerId = 1;
            bool used =
                std::any_of(v.begin(), v.end(), [id](const Timer &t) { return !t.hwnd && t.id == id; });
            if (!used)
                break;
        }
    }
    v.push_back(Timer{hwnd, id, interval, proc, due});
    // The 1 merely signals success for a window timer with id 0, which stays stored under 0.
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    PlatLock lock(PlatMutex());
    auto &v = Timers();
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it->hwnd == hwnd && it->id == id) {
            v.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

DWORD GetTickCount() {
    if (OnUiThread())
        PumpOsEventsCheaply();
    ClockState &c = Clk();
    if (c.driven.load(std::memory_order_acquire)) {
        if (DWORD step = c.autoAdvance.load(std::memory_order_relaxed)) {
            // fetch_add gives the value before the addition, so the step is added again: from 100
            // with step 5 the caller gets 105.
            DWORD now = c.drivenNow.fetch_add(step, std::memory_order_acq_rel) + step;
            NotifyClockMoved();
            return now;
        }
    }
    return ClockNow();
}

void Sleep(DWORD milliseconds) {
    bool ui = OnUiThread();
    ClockState &c = Clk();
    if (ClockIsDriven()) {
        if (ui) {
            // On this thread a driven sleep takes no real waiting; the clock jumps by the whole
            // amount.
            ClockAdvance(milliseconds);
            PumpOsEvents();
            MaybePresent();
            return;
        }
        // Other threads wait for the driven clock to pass the time, but never longer than
        // the real time asked for.
        DWORD target = ClockNow() + milliseconds;
        std::unique_lock<std::mutex> lock(c.mu);
        c.moved.wait_for(lock, std::chrono::milliseconds(milliseconds),
                         [&] { return !c.driven.load() || IsDue(target, c.drivenNow.load()); });
        return;
    }
    if (!ui) {
        if (milliseconds == 0)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    // The user-interface thread keeps the screen live and its key state fresh.
    SteadyClock::time_point end = SteadyClock::now() + std::chrono::milliseconds(milliseconds);
    // Events are pumped at least once even for Sleep(0). Longer sleeps go in slices of at most 5
    // ms, so Sleep(12) waits roughly 5, 5 and 2.
    for (;;) {
        PumpOsEvents();
        MaybePresent();
        SteadyClock::duration left = end - SteadyClock::now();
        if (left <= SteadyClock::duration::zero())
            break;
        std::this_thread::sleep_for(std::min<SteadyClock::duration>(left, std::chrono::milliseconds(5)));
    }
    if (milliseconds == 0)
        std::this_thread::yield();
}
