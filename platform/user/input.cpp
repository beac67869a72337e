// Keyboard and mouse input, key state tables, capture, focus and activation.
#include "platform/user/input.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/backend/desktop_link.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

namespace plat {
namespace {

// Under PlatMutex.
struct InputState {
    uint8_t async[256]{}; // live: 0x80 down, 0x01 toggled
    uint8_t sync[256]{};  // as of the last key message taken from the queue
    POINT cursor{0, 0};
    bool cursorMoved = false;
    bool clipOn = false;
    RECT clip{};
    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;
};

InputState &In() {
    static InputState s;
    return s;
}

UINT GenericKey(UINT vk) {
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return vk;
    }
}

// Applies a press or release to a table; the generic Shift/Ctrl/Alt entry follows its
// left and right keys. Returns whether the key was already down.
bool ApplyKey(uint8_t *t, UINT vk, bool down) {
    vk &= 0xff;
    bool was = t[vk] & 0x80;
    if (down) {
        if (!was)
            t[vk] ^= 0x01;
        t[vk] |= 0x80;
    } else {
        t[vk] &= ~0x80;
    }
    UINT g = GenericKey(vk);
    if (g != vk) {
        UINT l = g == VK_SHIFT ? VK_LSHIFT : g == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        bool any = (t[l] | t[l + 1]) & 0x80;
        bool gWas = t[g] & 0x80;
        if (any && !gWas)
            t[g] ^= 0x01;
        t[g] = uint8_t((t[g] & ~0x80) | (any ? 0x80 : 0));
    }
    return was;
}

// The live table's down bits, readable without the lock: break polls read them at every
// drawing step. Written under PlatMutex after each change of the live table.
std::atomic<uint8_t> AsyncDown[256];

void PublishAsync(const uint8_t *t) {
    for (int vk = 0; vk < 256; vk++)
        AsyncDown[vk].store(t[vk] & 0x80, std::memory_order_relaxed);
}

bool Held(const uint8_t *t, UINT vk) {
    return t[vk & 0xff] & 0x80;
}

HWND Live(HWND &h) {
    if (h && !Wnd(h))
        h = 0;
    return h;
}

WPARAM MouseKeyFlags() {
    const uint8_t *a = In().async;
    WPARAM f = 0;
    if (Held(a, VK_LBUTTON))
        f |= MK_LBUTTON;
    if (Held(a, VK_RBUTTON))
        f |= MK_RBUTTON;
    if (Held(a, VK_MBUTTON))
        f |= MK_MBUTTON;
    if (Held(a, VK_SHIFT))
        f |= MK_SHIFT;
    if (Held(a, VK_CONTROL))
        f |= MK_CONTROL;
    return f;
}

RECT PointerBounds() {
    InputState &s = In();
    if (s.clipOn)
        return s.clip;
    Surface &scr = ScreenSurface();
    return RECT{0, 0, scr.w, scr.h};
}

POINT Confine(int x, int y) {
    RECT b = PointerBounds();
    return POINT{std::clamp<LONG>(x, b.left, std::max(b.left, b.right - 1)),
                 std::clamp<LONG>(y, b.top, std::max(b.top, b.bottom - 1))};
}

bool IsButtonDown(UINT msg) {
    return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_NCLBUTTONDOWN;
}

UINT ButtonKey(UINT msg) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_NCLBUTTONDOWN:
        return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return VK_MBUTTON;
    default:
        return 0;
    }
}

// A left press on a top-level window's menu bar (under PlatMutex).
bool OnMenuBar(HWND target, POINT pt) {
    WindowObj *w = Wnd(target);
    RECT strip;
    if (!w || !MenuBarStripRect(w, strip))
        return false;
    RECT wr = WindowScreenRect(w);
    OffsetRect(&strip, wr.left, wr.top);
    return PtInRect(&strip, pt);
}

// A left press on a top-level window's caption (under PlatMutex).
bool OnCaption(HWND target, POINT pt) {
    WindowObj *w = Wnd(target);
    RECT strip;
    if (!w || w->parent || !CaptionStripRect(w, strip))
        return false;
    RECT wr = WindowScreenRect(w);
    OffsetRect(&strip, wr.left, wr.top);
    return PtInRect(&strip, pt);
}

// A top-level window that covers the whole screen: the OS window shows nothing else.
bool FillsScreen(const WindowObj *w) {
    const Surface &s = ScreenSurface();
    RECT r = WindowScreenRect(w);
    return r.left <= 0 && r.top <= 0 && r.right >= s.w && r.bottom >= s.h;
}

// Queues a mouse message for the capture window, or the window under the point. A
// disabled window (or one inside a disabled window) swallows it; a press on a frame only
// activates, except a left press on a menu bar or a caption, which goes to the window as
// WM_NCLBUTTONDOWN (HTMENU or HTCAPTION, screen point). Under PlatMutex.
void QueueMouse(UINT msg, POINT pt) {
    InputState &s = In();
    HWND target = Live(s.capture);
    bool client = true;
    if (!target) {
        target = WindowFromScreenPointInternal(pt);
        if (!target)
            return;
        for (WindowObj *a = Wnd(target); a; a = a->parent ? Wnd(a->parent) : nullptr)
            if (a->style & WS_DISABLED)
                return;
        WindowObj *w = Wnd(target);
        POINT o = ClientOriginOnScreen(w);
        SIZE cs = ClientSizeOf(w);
        RECT cr{o.x, o.y, o.x + cs.cx, o.y + cs.cy};
        client = PtInRect(&cr, pt);
    }
    if (!client && !IsButtonDown(msg))
        return;
    int hit = 0;
    if (!client && msg == WM_LBUTTONDOWN)
        hit = OnMenuBar(target, pt) ? HTMENU : OnCaption(target, pt) ? HTCAPTION : 0;
    WindowObj *w = Wnd(target);
    POINT o = ClientOriginOnScreen(w);
    QueuedInput q;
    q.msg.hwnd = target;
    q.msg.message = hit ? UINT(WM_NCLBUTTONDOWN) : msg;
    q.msg.wParam = hit ? WPARAM(hit) : MouseKeyFlags();
    // Client coordinates as 16-bit words: negative ones in two's complement.
    q.msg.lParam = hit ? MAKELPARAM(WORD(pt.x), WORD(pt.y)) : MAKELPARAM(WORD(pt.x - o.x), WORD(pt.y - o.y));
    q.msg.time = ClockNow();
    q.msg.pt = pt;
    q.mouse = true;
    q.deliver = client || hit;
    QueueInputMessage(q);
}

HWND KeyboardTarget() {
    InputState &s = In();
    if (HWND f = Live(s.focus))
        return f;
    return Live(s.active);
}

} // namespace

// ---- entry points from the backend and the test harness ----------------------------

void InputPointerLeft(int x, int y) {
    PlatLock lock(PlatMutex());
    InputState &s = In();
    // A confined pointer never leaves; a held button keeps the drag's moves coming.
    if (s.clipOn || Held(s.async, VK_LBUTTON) || Held(s.async, VK_RBUTTON) || Held(s.async, VK_MBUTTON))
        return;
    const Surface &screen = ScreenSurface();
    if (x >= 0 && y >= 0 && x < screen.w && y < screen.h)
        x = -1; // off the screen, whatever the rounding
    // Nobody is told, as no window is told when the pointer goes to another program.
    s.cursor = POINT{x, y};
    s.cursorMoved = true;
}

bool CaptionMovesOsWindow(POINT pt) {
    PlatLock lock(PlatMutex());
    if (Live(In().capture))
        return false;
    HWND target = WindowFromScreenPointInternal(pt);
    const WindowObj *w = Wnd(target);
    if (!w || w->parent || (w->style & WS_DISABLED) || !FillsScreen(w))
        return false;
    return OnCaption(target, pt);
}

void InputKey(UINT vk, bool down) {
    if (vk == 0 || vk > 0xff)
        return;
    PlatLock lock(PlatMutex());
    InputState &s = In();
    bool was = ApplyKey(s.async, vk, down);
    PublishAsync(s.async);
    UINT g = GenericKey(vk);
    bool alt = Held(s.async, VK_MENU);
    bool ctrl = Held(s.async, VK_CONTROL);
    bool sys = !ctrl && (alt || g == VK_MENU || g == VK_F10);
    HWND target = KeyboardTarget();
    if (!target)
        return;
    DWORD lp = 1;
    if (alt)
        lp |= 1u << 29;
    if (down) {
        if (was)
            lp |= 1u << 30;
    } else {
        lp |= (1u << 30) | (1u << 31);
    }
    QueuedInput q;
    q.msg.hwnd = target;
    q.msg.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    q.msg.wParam = g;
    q.msg.lParam = LPARAM(lp);
    q.msg.time = ClockNow();
    q.msg.pt = s.cursor;
    q.rawVk = vk;
    q.key = true;
    QueueInputMessage(q);
}

void InputChars(const std::string &codePageBytes) {
    PlatLock lock(PlatMutex());
    HWND target = KeyboardTarget();
    if (!target)
        return;
    for (unsigned char c : codePageBytes) {
        QueuedInput q;
        q.msg.hwnd = target;
        q.msg.message = WM_CHAR;
        q.msg.wParam = c;
        q.msg.lParam = 1;
        q.msg.time = ClockNow();
        q.msg.pt = In().cursor;
        QueueInputMessage(q);
    }
}

void InputMouseMove(int x, int y) {
    PlatLock lock(PlatMutex());
    InputState &s = In();
    POINT p = Confine(x, y);
    if (s.cursorMoved && p.x == s.cursor.x && p.y == s.cursor.y)
        return;
    s.cursor = p;
    s.cursorMoved = true;
    QueueMouse(WM_MOUSEMOVE, p);
}

void InputMouseButton(int button, bool down, int x, int y) {
    static const UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT kKey[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    if (button < 0 || button > 2)
        return;
    PlatLock lock(PlatMutex());
    InputState &s = In();
    POINT p = Confine(x, y);
    if (!s.cursorMoved || p.x != s.cursor.x || p.y != s.cursor.y)
        InputMouseMove(p.x, p.y);
    if (Held(s.async, kKey[button]) == down)
        return; // no change
    ApplyKey(s.async, kKey[button], down);
    PublishAsync(s.async);
    QueueMouse(down ? kDown[button] : kUp[button], s.cursor);
}

POINT InputCursorPos() {
    PlatLock lock(PlatMutex());
    return In().cursor;
}

void InputOnWindowDestroyed(HWND h) {
    PlatLock lock(PlatMutex());
    InputState &s = In();
    if (s.focus == h)
        s.focus = 0;
    if (s.active == h)
        s.active = 0;
    if (s.capture == h)
        s.capture = 0;
}

void InputResetForTests() {
    PlatLock lock(PlatMutex());
    In() = InputState{};
    PublishAsync(In().async);
}

// ---- taking input from the queue ---------------------------------------------------

void InputTaken(const QueuedInput &in) {
    const MSG &m = in.msg;
    if (in.key || in.mouse)
        MenuNoteInputTaken(m);
    if (in.key) {
        PlatLock lock(PlatMutex());
        ApplyKey(In().sync, in.rawVk ? in.rawVk : UINT(m.wParam),
                 m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN);
    }
    if (!in.mouse)
        return;
    bool captured;
    {
        PlatLock lock(PlatMutex());
        if (UINT vk = ButtonKey(m.message))
            ApplyKey(In().sync, vk, IsButtonDown(m.message));
        captured = Live(In().capture) != 0;
    }
    if (IsButtonDown(m.message))
        ActivateForClick(m.hwnd);
    int hit = m.message == WM_NCLBUTTONDOWN ? int(m.wParam) : HTCLIENT;
    if (in.deliver && !captured && IsWindow(m.hwnd))
        CallWindowProcSpied(m.hwnd, WM_SETCURSOR, m.hwnd, MAKELPARAM(hit, m.message), MsgPath::Sent);
}

void ActivateForClick(HWND target) {
    HWND top;
    {
        PlatLock lock(PlatMutex());
        top = TopLevelOf(target);
        // A WS_CHILD-styled popup is never active; its owner is.
        for (int guard = 0; top && guard < 64 && !CanActivate(Wnd(top)); guard++) {
            WindowObj *w = Wnd(top);
            top = w ? w->owner : 0;
        }
        if (!top || top == Live(In().active))
            return;
    }
    SetActiveInternal(top, WA_CLICKACTIVE, true);
}

// ---- focus and activation ----------------------------------------------------------

void DragByCaption(HWND h, POINT start) {
    RECT from;
    if (!GetWindowRect(h, &from))
        return;
    {
        // The window that fills the screen stays where it is: on a desktop the OS window
        // moves with its caption instead (CaptionMovesOsWindow).
        PlatLock lock(PlatMutex());
        const WindowObj *w = Wnd(h);
        if (!w || FillsScreen(w))
            return;
    }
    SetCapture(h);
    MSG m;
    // The move loop of the original platform: the window follows the pointer; paints
    // and timers go on; other input waits until the button is let go.
    while (GetCapture() == h && IsWindow(h)) {
        BOOL got = PeekMessageA(&m, 0, 0, 0, PM_REMOVE) ? (m.message != WM_QUIT) : -2;
        if (got == -2) {
            // A release that came before the capture went nowhere: the button state tells.
            if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000))
                break;
            got = GetMessageA(&m, 0, 0, 0);
        }
        if (got == 0) {
            PostQuitMessage(int(m.wParam)); // the outer loop must see it
            break;
        }
        if (got < 0)
            break;
        if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
            SetWindowPos(h, 0, from.left + m.pt.x - start.x, from.top + m.pt.y - start.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (m.message == WM_LBUTTONUP)
                break;
            continue;
        }
        if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
            (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST))
            continue;
        DispatchMessageA(&m);
    }
    if (GetCapture() == h)
        ReleaseCapture();
}

HWND ActiveWindowInternal() {
    PlatLock lock(PlatMutex());
    return Live(In().active);
}

HWND FocusWindowInternal() {
    PlatLock lock(PlatMutex());
    return Live(In().focus);
}

HWND CaptureWindowInternal() {
    PlatLock lock(PlatMutex());
    return Live(In().capture);
}

HWND SetActiveInternal(HWND h, UINT how, bool moveFocus) {
    HWND old;
    {
        PlatLock lock(PlatMutex());
        if (h && !CanActivate(Wnd(h)))
            return 0;
        old = Live(In().active);
        if (old == h)
            return old;
        In().active = h;
        if (h) {
            RaiseTopLevel(h);
            MarkScreenDirty();
        }
    }
    if (old)
        CallWindowProcSpied(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), LPARAM(h), MsgPath::Sent);
    bool focusOut = false;
    {
        PlatLock lock(PlatMutex());
        if (h && (Live(In().active) != h))
            return old;
        HWND f = Live(In().focus);
        if (!h)
            focusOut = f && old && IsSelfOrDescendant(f, old);
    }
    if (!h) {
        if (focusOut)
            SetFocusInternal(0);
        return old;
    }
    CallWindowProcSpied(h, WM_ACTIVATE, MAKEWPARAM(how, 0), LPARAM(old), MsgPath::Sent);
    if (moveFocus) {
        bool inside;
        {
            PlatLock lock(PlatMutex());
            if (Live(In().active) != h)
                return old;
            HWND f = Live(In().focus);
            inside = f && IsSelfOrDescendant(f, h);
        }
        if (!inside)
            SetFocusInternal(h);
    }
    return old;
}

HWND SetFocusInternal(HWND h) {
    HWND old;
    HWND top = 0;
    {
        PlatLock lock(PlatMutex());
        if (h && !Wnd(h))
            return 0;
        old = Live(In().focus);
        if (old == h)
            return old;
        if (h) {
            top = TopLevelOf(h);
            if (!CanActivate(Wnd(top)) || top == Live(In().active))
                top = 0;
        }
    }
    // Focusing a window of an inactive top-level window activates that first.
    if (top)
        SetActiveInternal(top, WA_ACTIVE, false);
    {
        PlatLock lock(PlatMutex());
        if (h && !Wnd(h))
            return 0;
        old = Live(In().focus);
        if (old == h)
            return old;
    }
    if (old)
        CallWindowProcSpied(old, WM_KILLFOCUS, WPARAM(h), 0, MsgPath::Sent);
    {
        PlatLock lock(PlatMutex());
        if (Live(In().focus) != old)
            return old; // the old window moved the focus itself
        if (h && !Wnd(h))
            return old;
        In().focus = h;
    }
    if (h)
        CallWindowProcSpied(h, WM_SETFOCUS, WPARAM(old), 0, MsgPath::Sent);
    return old;
}

void InputOnWindowHiding(HWND h, bool moveFocus) {
    HWND next = 0;
    bool wasActive;
    {
        PlatLock lock(PlatMutex());
        WindowObj *w = Wnd(h);
        if (!w)
            return;
        wasActive = Live(In().active) == h;
        if (wasActive) {
            WindowObj *o = Wnd(w->owner);
            if (o && CanActivate(o) && IsWindowReallyVisible(o)) {
                next = w->owner;
            } else {
                std::vector<HWND> &v = TopLevelOrder();
                for (auto it = v.rbegin(); it != v.rend(); ++it) {
                    WindowObj *x = Wnd(*it);
                    if (*it != h && CanActivate(x) && IsWindowReallyVisible(x)) {
                        next = *it;
                        break;
                    }
                }
            }
        }
    }
    if (wasActive)
        SetActiveInternal(next, WA_ACTIVE, true);
    if (!moveFocus)
        return;
    HWND to = 0;
    {
        PlatLock lock(PlatMutex());
        HWND f = Live(In().focus);
        if (!f || !IsSelfOrDescendant(f, h))
            return;
        WindowObj *w = Wnd(h);
        to = w ? (w->parent ? w->parent : w->owner) : 0;
        WindowObj *tw = Wnd(to);
        if (!tw || tw->destroying)
            to = 0;
    }
    SetFocusInternal(to);
}

} // namespace plat

using namespace plat;

SHORT GetKeyState(int vk) {
    if (vk < 0 || vk > 0xff)
        return 0;
    PlatLock lock(PlatMutex());
    uint8_t v = In().sync[vk];
    return SHORT(((v & 0x80) ? 0x8000 : 0) | (v & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 0xff)
        return 0;
    // Break polls spin on this with no message loop: keep input and the screen live.
    if (OnUiThread())
        PumpOsEventsCheaply();
    return AsyncDown[vk].load(std::memory_order_relaxed) ? SHORT(0x8000) : SHORT(0);
}

void GetAsyncKeyStates(const int *keys, int count, SHORT *states) {
    if (!keys || !states || count <= 0)
        return;
    if (OnUiThread())
        PumpOsEventsCheaply();
    for (int i = 0; i < count; i++) {
        const int vk = keys[i];
        states[i] =
            vk >= 0 && vk <= 0xff && AsyncDown[vk].load(std::memory_order_relaxed) ? SHORT(0x8000) : SHORT(0);
    }
}

BOOL GetKeyboardState(BYTE *keys) {
    if (!keys)
        return FALSE;
    PlatLock lock(PlatMutex());
    std::memcpy(keys, In().sync, 256);
    return TRUE;
}

HWND SetCapture(HWND hwnd) {
    HWND old;
    {
        PlatLock lock(PlatMutex());
        if (!Wnd(hwnd))
            return 0;
        old = Live(In().capture);
        In().capture = hwnd;
    }
    if (old && old != hwnd)
        CallWindowProcSpied(old, WM_CAPTURECHANGED, 0, LPARAM(hwnd), MsgPath::Sent);
    return old;
}

BOOL ReleaseCapture() {
    HWND old;
    {
        PlatLock lock(PlatMutex());
        old = Live(In().capture);
        In().capture = 0;
    }
    if (old)
        CallWindowProcSpied(old, WM_CAPTURECHANGED, 0, 0, MsgPath::Sent);
    return TRUE;
}

HWND GetCapture() {
    return CaptureWindowInternal();
}

HWND SetFocus(HWND hwnd) {
    if (hwnd) {
        PlatLock lock(PlatMutex());
        if (!Wnd(hwnd))
            return 0;
        // A disabled window, or one inside a disabled window (the owner of a modal box),
        // cannot take the keyboard.
        for (WindowObj *w = Wnd(hwnd); w; w = Wnd(w->parent))
            if (w->style & WS_DISABLED)
                return 0;
    }
    return SetFocusInternal(hwnd);
}

HWND GetFocus() {
    return FocusWindowInternal();
}

BOOL GetCursorPos(POINT *pt) {
    if (!pt)
        return FALSE;
    if (OnUiThread())
        PumpOsEventsCheaply();
    *pt = InputCursorPos();
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    InputMouseMove(x, y);
    // The OS pointer follows, or its next move would take the layer's pointer back.
    MoveOsPointer(InputCursorPos());
    return TRUE;
}

BOOL ClipCursor(const RECT *rect) {
    RECT r{};
    POINT p{};
    bool moved = false;
    {
        PlatLock lock(PlatMutex());
        InputState &s = In();
        if (rect) {
            Surface &scr = ScreenSurface();
            RECT screen{0, 0, scr.w, scr.h};
            if (!IntersectRect(&r, rect, &screen))
                r = RECT{rect->left, rect->top, rect->left + 1, rect->top + 1};
            s.clip = r;
            s.clipOn = true;
            p = Confine(s.cursor.x, s.cursor.y);
            moved = p.x != s.cursor.x || p.y != s.cursor.y;
            if (moved)
                InputMouseMove(p.x, p.y);
        } else {
            s.clipOn = false;
        }
    }
    // The OS pointer is held in the same rectangle and taken along.
    ConfineOsPointer(rect ? &r : nullptr);
    if (moved)
        MoveOsPointer(p);
    return TRUE;
}

BOOL GetClipCursor(RECT *rect) {
    if (!rect)
        return FALSE;
    PlatLock lock(PlatMutex());
    *rect = PointerBounds();
    return TRUE;
}
