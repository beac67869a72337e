// The message queue of the user-interface thread: posted and input messages, messages
// sent from other threads, WM_PAINT/WM_TIMER generation, translation and dispatch.
#include "platform/user/message.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/user/input.h"
#include "platform/user/window_internal.h"
#include "platform/kernel/thread.h"
#include "platform/user/window.h"

namespace plat {
namespace {

// A message another thread sends; the sender waits on it until done.
struct CrossSend {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT result = 0;
    // Set under mu when the UI thread pops the entry. From then on that thread will write into
    // this struct, which sits on the sender's stack, so the sender may no longer give up and must
    // wait for done.
    bool taken = false;
    bool done = false;
};

// Lock order: PlatMutex may be held when taking mu, never the other way round.
struct Queue {
    // Guards the fields below; both condition variables are waited on with it.
    std::mutex mu;
    std::condition_variable arrived;
    std::condition_variable sendDone;
    std::deque<QueuedInput> posted;
    std::deque<QueuedInput> input;
    std::deque<CrossSend *> sends;
    bool quit = false;
    int quitCode = 0;
    // Goes up with each post, input event, send and quit. IdleWait compares it with an earlier
    // reading to learn whether something came in meanwhile.
    uint64_t arrivals = 0;
};

Queue &Q() {
    static Queue q;
    return q;
}

// The thread id is written before this is stored with release, so a reader that loads true with
// acquire also sees the id.
std::atomic<bool> g_uiKnown{false};
std::thread::id g_uiThread;
std::mutex g_uiMutex;

// Under PlatMutex.
MessageSpy g_spy = nullptr;
void *g_spyUser = nullptr;
// Time and position of the last message PeekInternal returned, including one that was only peeked
// at and left in the queue.
DWORD g_lastTime = 0;
POINT g_lastPos{0, 0};

// A depth rather than a flag: a procedure answering a sent message can pump messages itself and so
// start on the next one.
thread_local int t_inCrossSend = 0;

bool InRange(UINT m, UINT lo, UINT hi) {
    // The pair 0, 0 means no filter and lets every message through.
    return (lo == 0 && hi == 0) || (m >= lo && m <= hi);
}

// Under PlatMutex. A window filter takes the window's descendants' messages too.
bool WindowMatches(HWND h, HWND filter) {
    if (!filter)
        return true;
    // This filter value picks messages posted to no window.
    if (filter == HWND(-1))
        return h == 0;
    return h && IsSelfOrDescendant(h, filter);
}

void Notify(bool wakeOs) {
    // The callers release mu first, so a woken thread can take it at once. The backend's wait does
    // not watch this condition variable and needs its own wake-up, except when the caller is the
    // UI thread and so is not blocked there.
    Q().arrived.notify_all();
    if (wakeOs)
        WakeOsWait();
}

void NoteTaken(const MSG &m) {
    PlatLock lock(PlatMutex());
    g_lastTime = m.time;
    g_lastPos = m.pt;
}

void ProcessCrossSends() {
    if (!OnUiThread())
        return;
    for (;;) {
        CrossSend *cs;
        {
            std::lock_guard<std::mutex> lock(Q().mu);
            if (Q().sends.empty())
                return;
            // One entry is taken per round and mu is released before the procedure runs. The
            // procedure may post messages or pump, which locks mu again, and a std::mutex locked
            // twice by one thread deadlocks.
            cs = Q().sends.front();
            Q().sends.pop_front();
            cs->taken = true;
        }
        t_inCrossSend++;
        LRESULT r = CallWindowProcSpied(cs->hwnd, cs->msg, cs->wp, cs->lp, MsgPath::Sent);
        t_inCrossSend--;
        {
            std::lock_guard<std::mutex> lock(Q().mu);
            cs->result = r;
            // Once done is set and mu is free, the sender can return and its CrossSend is gone, so
            // cs must not be touched below. All senders share sendDone, hence notify_all.
            cs->done = true;
        }
        Q().sendDone.notify_all();
    }
}

bool TakePostedOrQuit(MSG *out, HWND filter, UINT lo, UINT hi, bool remove, bool quitAlways) {
    PlatLock plock(PlatMutex());
    std::lock_guard<std::mutex> lock(Q().mu);
    Queue &q = Q();
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (InRange(it->msg.message, lo, hi) && WindowMatches(it->msg.hwnd, filter)) {
            *out = it->msg;
            if (remove)
                q.posted.erase(it);
            return true;
        }
    }
    // The quit message comes once no posted message for this caller waits.
    if (q.quit && (quitAlways || InRange(WM_QUIT, lo, hi))) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = WPARAM(q.quitCode);
        out->time = ClockNow();
        out->pt = InputCursorPos();
        if (remove)
            q.quit = false;
        return true;
    }
    return false;
}

// Takes the first deliverable input message that passes the filter. Entries with deliver unset
// never reach the caller: a removing call pulls out those it passes on the way and hands them to
// InputTaken, while a plain peek steps over them.
bool TakeInput(MSG *out, HWND filter, UINT lo, UINT hi, bool remove) {
    std::vector<QueuedInput> frameClicks;
    QueuedInput found;
    bool have = false;
    {
        PlatLock plock(PlatMutex());
        std::lock_guard<std::mutex> lock(Q().mu);
        auto &in = Q().input;
        for (auto it = in.begin(); it != in.end();) {
            if (!it->deliver) {
                if (remove) {
                    frameClicks.push_back(*it);
                    it = in.erase(it);
                } else {
                    ++it;
                }
                continue;
            }
            if (InRange(it->msg.message, lo, hi) && WindowMatches(it->msg.hwnd, filter)) {
                found = *it;
                have = true;
                // The erase invalidates the iterator, so the loop has to end here.
                if (remove)
                    in.erase(it);
                break;
            }
            ++it;
        }
    }
    // Both locks are released by now. These entries stood ahead of the found one in the queue, so
    // they are reported before it.
    for (const QueuedInput &f : frameClicks)
        InputTaken(f);
    if (!have)
        return false;
    if (remove)
        InputTaken(found);
    *out = found.msg;
    return true;
}

// Fixes the priority: sends from other threads run first, then come posted messages, quit, input,
// paint and timers. Paint and timer messages are made here on demand, so they show up only when
// nothing else matches.
bool PeekInternal(MSG *out, HWND filter, UINT lo, UINT hi, bool remove, bool quitAlways) {
    ProcessCrossSends();
    bool got =
        TakePostedOrQuit(out, filter, lo, hi, remove, quitAlways) || TakeInput(out, filter, lo, hi, remove);
    if (!got && InRange(WM_PAINT, lo, hi)) {
        PlatLock lock(PlatMutex());
        // The remove flag plays no part here: the message is made again on each call for as long
        // as a window is reported as needing paint.
        if (HWND p = NextWindowNeedingPaintIn(filter)) {
            *out = MSG{};
            out->hwnd = p;
            out->message = WM_PAINT;
            out->time = ClockNow();
            out->pt = InputCursorPos();
            got = true;
        }
    }
    if (!got && InRange(WM_TIMER, lo, hi)) {
        PlatLock lock(PlatMutex());
        got = TakeDueTimer(filter, remove, *out);
    }
    if (got)
        NoteTaken(*out);
    return got;
}

// Queue status bits (QS_) of what waits now.
UINT StatusBits() {
    UINT bits = 0;
    PlatLock plock(PlatMutex());
    {
        // mu is held for the queue scan only, while PlatMutex stays held for the paint and timer
        // checks after it.
        std::lock_guard<std::mutex> lock(Q().mu);
        Queue &q = Q();
        if (!q.posted.empty() || q.quit)
            bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
        if (!q.sends.empty())
            bits |= QS_SENDMESSAGE;
        for (const QueuedInput &e : q.input) {
            UINT m = e.msg.message;
            // Tested before the range check because WM_MOUSEMOVE equals WM_MOUSEFIRST and would
            // otherwise count as a button.
            if (m == WM_MOUSEMOVE)
                bits |= QS_MOUSEMOVE;
            else if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST)
                bits |= QS_MOUSEBUTTON;
            else
                bits |= QS_KEY;
        }
    }
    if (NextWindowNeedingPaintIn(0))
        bits |= QS_PAINT;
    MSG t;
    // With remove false this only asks whether a timer is due; the message in t is dropped.
    if (TakeDueTimer(0, false, t))
        bits |= QS_TIMER;
    return bits;
}

// Waits a little for something to arrive. The backend's wait wakes for OS events and
// WakeOsWait; when it returns at once (no backend), a short wait on the queue keeps the
// loop from spinning.
void IdleWait(int ms) {
    uint64_t before;
    {
        std::lock_guard<std::mutex> lock(Q().mu);
        if (!Q().sends.empty())
            return;
        // Read before the backend's wait, so something that arrives during that wait ends the
        // second one at once.
        before = Q().arrivals;
    }
    auto t0 = std::chrono::steady_clock::now();
    WaitOsEvents(ms);
    if (std::chrono::steady_clock::now() - t0 >= std::chrono::milliseconds(1))
        return;
    std::unique_lock<std::mutex> lock(Q().mu);
    // The limit is 1 or 2 ms whatever was asked: 50 gives 2, and 0 gives 1.
    Q().arrived.wait_for(lock, std::chrono::milliseconds(std::max(1, std::min(ms, 2))),
                         [&] { return Q().arrivals != before || !Q().sends.empty(); });
}

// Blocks until something for the filter may be ready. With the driven clock, a pending
// timer is reached by moving the clock to it, so a program blocked in GetMessage
// progresses deterministically.
void WaitForWork(HWND filter, UINT lo, UINT hi) {
    DWORD due = 0;
    bool hasTimer = false;
    if (InRange(WM_TIMER, lo, hi)) {
        PlatLock lock(PlatMutex());
        hasTimer = NextTimerDue(filter, due);
    }
    DWORD now = ClockNow();
    // The signed difference survives the clock's wrap: due 0x10 and now 0xFFFFFFF0 give 32. A
    // timer already due gives zero or less. Without a timer the value means nothing and is not
    // used.
    int32_t left = int32_t(due - now);
    if (hasTimer && ClockIsDriven()) {
        if (left > 0)
            ClockAdvance(DWORD(left));
        return;
    }
    // A wait lasts 50 ms at most before the caller looks again. A timer 12 ms away gives 12, one
    // 400 ms away gives 50, and an overdue one gives 0, which skips the wait.
    int wait = 50;
    if (hasTimer)
        wait = std::clamp(left, 0, 50);
    if (wait > 0)
        IdleWait(wait);
}

} // namespace

// Copies the procedure and the spy under the lock and calls them after releasing it, since either
// may run for long or destroy the window. The spy sees the message before the procedure does. A
// window that no longer exists yields 0 and the spy hears nothing.
LRESULT CallWindowProcSpied(HWND h, UINT msg, WPARAM wp, LPARAM lp, MsgPath path) {
    WNDPROC proc;
    MessageSpy spy;
    void *user;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(h);
        if (!w)
            return 0;
        proc = w->proc;
        spy = g_spy;
        user = g_spyUser;
    }
    if (spy)
        spy(h, msg, wp, lp, path, user);
    return proc ? proc(h, msg, wp, lp) : DefWindowProcA(h, msg, wp, lp);
}

void SetMessageSpy(MessageSpy spy, void *user) {
    PlatLock lock(PlatMutex());
    g_spy = spy;
    g_spyUser = user;
}

void NoteUiThread() {
    if (g_uiKnown.load(std::memory_order_acquire) || !IsUiThread())
        return;
    std::lock_guard<std::mutex> lock(g_uiMutex);
    // Checked again under the lock, because two threads can both pass the first test; the first
    // one in keeps its claim.
    if (!g_uiKnown.load(std::memory_order_relaxed)) {
        g_uiThread = std::this_thread::get_id();
        g_uiKnown.store(true, std::memory_order_release);
    }
}

// Unlike NoteUiThread, this replaces a thread already recorded.
void MessageSetUiThread() {
    std::lock_guard<std::mutex> lock(g_uiMutex);
    g_uiThread = std::this_thread::get_id();
    g_uiKnown.store(true, std::memory_order_release);
}

bool OnUiThread() {
    if (!IsUiThread())
        return false;
    // Until a thread has been recorded, IsUiThread alone decides.
    if (!g_uiKnown.load(std::memory_order_acquire))
        return true;
    return g_uiThread == std::this_thread::get_id();
}

void QueueInputMessage(const QueuedInput &in) {
    {
        std::lock_guard<std::mutex> lock(Q().mu);
        // Only the last entry can be replaced, so a move, a click and another move stay three
        // entries in order. Comparing wParam keeps moves with different button or modifier states
        // apart.
        auto &q = Q().input;
        // Moves pile up while nobody reads the queue; only the latest one matters.
        if (in.msg.message == WM_MOUSEMOVE && !q.empty() && q.back().deliver &&
            q.back().msg.message == WM_MOUSEMOVE && q.back().msg.hwnd == in.msg.hwnd &&
            q.back().msg.wParam == in.msg.wParam)
            q.back() = in;
        else
            q.push_back(in);
        Q().arrivals++;
    }
    Notify(!OnUiThread());
}

void QueuePostedMessage(const MSG &m) {
    {
        std::lock_guard<std::mutex> lock(Q().mu);
        QueuedInput e;
        e.msg = m;
        Q().posted.push_back(e);
        Q().arrivals++;
    }
    Notify(!OnUiThread());
}

void MessageQueueResetForTests() {
    std::lock_guard<std::mutex> lock(Q().mu);
    // The sends are left in place: they belong to threads waiting in SendMessageA, and a sender
    // whose entry vanished would wait on for as long as its window lives.
    Q().posted.clear();
    Q().input.clear();
    Q().quit = false;
    Q().quitCode = 0;
}

void WindowModulesResetForTests() {
    MessageQueueResetForTests();
    InputResetForTests();
    TimersResetForTests();
    MenuResetForTests();
    CursorResetForTests();
    ClipboardResetForTests();
}

} // namespace plat

using namespace plat;

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(hwnd))
        return 0;
    if (OnUiThread())
        return CallWindowProcSpied(hwnd, msg, wParam, lParam, MsgPath::Sent);
    // Lives on this stack while the queue holds its address, so this function may return only once
    // the message is done or the entry is out of the queue.
    CrossSend cs{hwnd, msg, wParam, lParam};
    {
        std::lock_guard<std::mutex> lock(Q().mu);
        Q().sends.push_back(&cs);
        Q().arrivals++;
    }
    Notify(true);
    std::unique_lock<std::mutex> lock(Q().mu);
    while (!cs.done) {
        // The timeout gives a regular chance to notice that the window has died, which signals
        // nothing here.
        Q().sendDone.wait_for(lock, std::chrono::milliseconds(50));
        if (cs.done || cs.taken)
            continue;
        // A window that went away before its message was taken answers nothing.
        lock.unlock();
        bool alive = IsWindow(hwnd);
        lock.lock();
        // mu was free during the IsWindow call, so the UI thread may have taken the entry
        // meanwhile; taken has to be read again before withdrawing.
        if (!alive && !cs.taken) {
            auto &s = Q().sends;
            s.erase(std::remove(s.begin(), s.end(), &cs), s.end());
            return 0;
        }
    }
    return cs.result;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A null window is accepted: the message is queued for the thread, and DispatchMessageA later
    // ignores it.
    if (hwnd && !IsWindow(hwnd))
        return FALSE;
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = ClockNow();
    m.pt = InputCursorPos();
    QueuePostedMessage(m);
    return TRUE;
}

BOOL GetMessageA(MSG *msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg)
        return -1;
    for (;;) {
        // Checked on each round, so a window destroyed during the wait ends the call with -1
        // rather than blocking for good.
        if (hwnd && hwnd != HWND(-1) && !IsWindow(hwnd))
            return -1;
        if (OnUiThread()) {
            PumpOsEvents();
            MaybePresent();
        }
        if (PeekInternal(msg, hwnd, filterMin, filterMax, true, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        WaitForWork(hwnd, filterMin, filterMax);
    }
}

BOOL PeekMessageA(MSG *msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg)
        return FALSE;
    // Peek loops poll: OS events come in at most once a millisecond.
    if (OnUiThread())
        PumpOsEventsCheaply();
    return PeekInternal(msg, hwnd, filterMin, filterMax, removeFlags & PM_REMOVE, false) ? TRUE : FALSE;
}

namespace {

// US layout: the character a key gives, or -1.
int CharForKey(UINT vk, bool shift, bool caps, bool ctrl, bool alt) {
    if (ctrl && alt)
        return -1;
    if (ctrl) {
        // Ctrl+A gives 1 and Ctrl+Z gives 26; Shift and Caps Lock make no difference here.
        if (vk >= 'A' && vk <= 'Z')
            return int(vk - 'A' + 1);
        switch (vk) {
        case VK_OEM_4:
            return 27;
        case VK_OEM_5:
            return 28;
        case VK_OEM_6:
            return 29;
        case VK_RETURN:
            return 10;
        case VK_BACK:
            return 127;
        case VK_SPACE:
            return ' ';
        default:
            return -1;
        }
    }
    // Shift and Caps Lock cancel each other out: either alone gives 'A', both or neither give 'a'
    // (65 + 32).
    if (vk >= 'A' && vk <= 'Z')
        return (shift != caps) ? int(vk) : int(vk + 32);
    // The string is indexed by digit, so Shift+2 gives '@'. Caps Lock does not affect digits.
    if (vk >= '0' && vk <= '9')
        return shift ? ")!@#$%^&*("[vk - '0'] : int(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return int('0' + vk - VK_NUMPAD0);
    struct Punct {
        UINT vk;
        char plain, shifted;
    };
    static const Punct kPunct[] = {
        {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
        {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
        {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
        {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
    };
    for (const Punct &p : kPunct)
        if (p.vk == vk)
            return shift ? p.shifted : p.plain;
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return 13;
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_ESCAPE:
        return 27;
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    default:
        return -1;
    }
}

} // namespace

BOOL TranslateMessage(const MSG *msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    // The high bit of a key state says the key is down; the low bit, used for Caps Lock, says it
    // is toggled on.
    bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
    bool alt = GetKeyState(VK_MENU) & 0x8000;
    bool caps = GetKeyState(VK_CAPITAL) & 1;
    int ch = CharForKey(UINT(msg->wParam), shift, caps, ctrl, alt);
    if (ch < 0)
        return FALSE;
    MSG m = *msg;
    m.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    m.wParam = WPARAM(ch);
    // Posted messages are read before input, so the character arrives ahead of a key-up already
    // waiting in the input queue.
    QueuePostedMessage(m);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG *msg) {
    if (!msg)
        return 0;
    // A timer message with a procedure in lParam bypasses the window procedure, so it also works
    // without a window.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        // Only the procedure a live timer names is called, never a stray value.
        if (!TimerExists(msg->hwnd, msg->wParam, proc))
            return 0;
        proc(msg->hwnd, WM_TIMER, msg->wParam, ClockNow());
        return 0;
    }
    if (!msg->hwnd || !IsWindow(msg->hwnd))
        return 0;
    MsgPath path =
        (msg->message == WM_PAINT || msg->message == WM_TIMER) ? MsgPath::Generated : MsgPath::Posted;
    return CallWindowProcSpied(msg->hwnd, msg->message, msg->wParam, msg->lParam, path);
}

void PostQuitMessage(int exitCode) {
    {
        std::lock_guard<std::mutex> lock(Q().mu);
        Q().quit = true;
        Q().quitCode = exitCode;
        Q().arrivals++;
    }
    Notify(!OnUiThread());
}

BOOL WaitMessage() {
    for (;;) {
        if (OnUiThread()) {
            PumpOsEvents();
            MaybePresent();
        }
        // Run before the status is read, so that on the UI thread sends waiting at this point are
        // answered here.
        ProcessCrossSends();
        if (StatusBits() & QS_ALLINPUT)
            return TRUE;
        WaitForWork(0, 0, 0);
    }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
    if (count > MAXIMUM_WAIT_OBJECTS || (count && !handles))
        return WAIT_FAILED;
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Handles are polled without waiting and come before messages. Any result but a timeout, a
        // failure included, goes straight to the caller. waitAll concerns the handles alone: a
        // message ends the wait by itself.
        if (count) {
            DWORD r = WaitForMultipleObjects(count, handles, waitAll, 0);
            if (r != WAIT_TIMEOUT)
                return r;
        }
        if (OnUiThread()) {
            PumpOsEvents();
            MaybePresent();
        }
        // A message sent from another thread counts as input (QS_SENDMESSAGE); the next
        // PeekMessage or GetMessage handles it.
        if (StatusBits() & wakeMask)
            return WAIT_OBJECT_0 + count;
        auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // Tested after the handles and the queue, so a timeout of 0 still checks both once. This
        // is real time, not the driven clock.
        if (milliseconds != INFINITE && elapsed.count() >= int64_t(milliseconds))
            return WAIT_TIMEOUT;
        IdleWait(1);
    }
}

DWORD GetQueueStatus(UINT flags) {
    UINT bits = StatusBits() & flags;
    // Both halves carry the same bits, so 0x20 gives 0x00200020.
    return DWORD(MAKELONG(bits, bits));
}

LONG GetMessageTime() {
    PlatLock lock(PlatMutex());
    return LONG(g_lastTime);
}

DWORD GetMessagePos() {
    PlatLock lock(PlatMutex());
    // Each coordinate is cut to 16 bits, x in the low half: x = -5, y = 10 gives 0x000AFFFB.
    // Callers must sign-extend the halves to get negative positions back.
    return DWORD(MAKELONG(WORD(g_lastPos.x), WORD(g_lastPos.y)));
}

BOOL InSendMessage() {
    // The count is per thread and rises only in ProcessCrossSends, so a send made within the UI
    // thread does not by itself make this true.
    return t_inCrossSend > 0;
}
