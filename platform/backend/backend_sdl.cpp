// SDL2 backend: one OS window showing the virtual screen, OS input turned into the
// layer's input, and the UI thread's wait for events.
//
// SDL video calls happen on the UI thread only (the thread that started the backend).
// WakeOsWait may come from any thread.
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/backend/desktop_link.h"
#include "platform/kernel/codepage_internal.h"
#include "platform/kernel/text_conv.h"
#include "platform/user/window_state.h"
#include "platform/user/display.h"
#include "platform/user/imm.h"
#include "platform/lifecycle.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "platform/settings.h"

namespace plat {

namespace {

const char kFallbackTitle[] = "Orvane Tavirex";
constexpr Uint64 kHeadlessPresentMs = 250;
// A warp whose motion has not come after this many emptyings of SDL's queue and this
// long is taken to have made none (the pointer was there already).
constexpr uint64_t kWarpDrains = 2;
constexpr Uint64 kWarpMs = 200;
constexpr size_t kMaxPendingWarps = 16;

// An OS pointer warp whose own motion event is still expected: the window pixel and the
// screen point it stands for.
struct PendingWarp {
    int x = 0, y = 0;
    POINT screen{};
    uint64_t drains = 0; // Backend::drains when it was made
    Uint64 ms = 0;
    bool seen = false; // its motion came; more at the same point are its too
};

struct Backend {
    bool started = false;
    bool sdlUp = false;         // SDL_Init succeeded (event queue usable)
    bool pollingDriver = false; // offscreen/dummy: no OS events to wait for
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    int texW = 0, texH = 0, texBpp = 0;
    int shownW = 0, shownH = 0; // screen size the OS window was last fitted to
    SDL_Rect dst{};             // where the screen lands, in window coordinates
    bool needPresent = false;   // exposure or resize: present even when nothing changed
    bool inPresent = false;
    bool inPump = false;
    Uint64 lastCheckMs = 0;
    uint64_t uploadedCompose = ~uint64_t(0); // ScreenComposeCount() of the pixels last uploaded
    std::string titleRaw; // code-page title last set
    bool titleSet = false;
    // The cursor last shown (CursorSerial()), and OS cursors made, by cursor image.
    uint64_t cursorSerial = 0;
    std::unordered_map<uint64_t, SDL_Cursor *> cursors;
    // The OS pointer: warps still to be answered by their motion, the confinement
    // (screen coordinates) and the window rectangle SDL was last given for it.
    std::vector<PendingWarp> warps;
    uint64_t drains = 0; // PumpOsEvents runs that emptied SDL's queue
    bool clipOn = false;
    RECT clip{};
    bool mouseRectSet = false;
    bool mouseRectHeld = false; // SDL took it (the desktop holds the pointer there)
    SDL_Rect mouseRect{};
    // The caret's rectangle the input method is told (screen coordinates).
    bool textInputRectSet = false;
    RECT textInputRect{};
    // What the desktop was last told: OS text input on, the OS window full screen.
    bool textInputOn = false;
    bool fullScreenShown = false;
    PresentStats presentStats;
    bool paceOfRealDisplay = false; // benchmarks: no slower pace on the offscreen driver
};

Backend g;
std::atomic<bool> g_haveUiThread{false};
bool g_movePointerHeadless = false; // tests: warp on the offscreen driver too
std::thread::id g_uiThread;

// Wake-ups: a flag under a mutex for waits without SDL, plus one queued SDL event for
// waits inside SDL. The SDL side is guarded so no push happens around SDL_Quit.
// The locks and the condition are never destroyed: a thread that is never joined may
// still wake the wait while the process exits (as the thread module's own ones).
std::mutex &WakeMutex() {
    static auto *m = new std::mutex;
    return *m;
}
std::condition_variable &WakeCv() {
    static auto *cv = new std::condition_variable;
    return *cv;
}
bool g_wakePending = false;
// Guards g_pushWakeEvents against BackendStop.
std::mutex &SdlMutex() {
    static auto *m = new std::mutex;
    return *m;
}
bool g_pushWakeEvents = false; // SDL up on a driver whose wait needs an event to wake
std::atomic<bool> g_wakeEventQueued{false};
Uint32 g_wakeEventType = 0;

Uint64 RealMs() {
    using namespace std::chrono;
    return static_cast<Uint64>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool IsPollingDriverName(const char *name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

// A display the OS window could go to: an X or Wayland display, or another real driver
// chosen by name.
bool DisplayNamed() {
    const char *x = SDL_getenv("DISPLAY");
    const char *wayland = SDL_getenv("WAYLAND_DISPLAY");
    const char *driver = SDL_getenv("SDL_VIDEODRIVER");
    return (x && *x) || (wayland && *wayland) || (driver && *driver && !IsPollingDriverName(driver));
}

void SayNoDisplay(const char *detail) {
    std::fprintf(stderr,
                 "Tavirex needs a display to show its window, and none was found (%s).\n"
                 "Start it from a desktop session, or under a virtual display:\n"
                 "    sudo apt-get install xvfb\n"
                 "    xvfb-run -a -s \"-screen 0 1280x1024x24\" ./Tavirex\n"
                 "To run without a window (tests, CI), set TAVIREX_HEADLESS=1.\n",
                 detail);
}

// ---------------------------------------------------------------------------------
// Key map: SDL key -> Win32 virtual key. Keycodes follow the keyboard layout (as Win32
// virtual keys do); keys the layout turns into something else fall back to the key's
// position.

UINT VkFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return '1' + (sc - SDL_SCANCODE_1);
    switch (sc) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_MINUS:
        return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS:
        return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET:
        return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET:
        return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH:
        return VK_OEM_5;
    case SDL_SCANCODE_NONUSHASH:
        return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON:
        return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE:
        return VK_OEM_7;
    case SDL_SCANCODE_GRAVE:
        return VK_OEM_3;
    case SDL_SCANCODE_COMMA:
        return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD:
        return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
        return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return 0xE2; // VK_OEM_102
    case SDL_SCANCODE_LANG1:
        return 0x15; // VK_HANGUL (Korean Hangul/English key)
    case SDL_SCANCODE_LANG2:
        return 0x19; // VK_HANJA
    case SDL_SCANCODE_INTERNATIONAL2:
        return 0x15; // Japanese kana key
    default:
        return 0;
    }
}

// Keypad keys give the navigation keys when Num Lock is off, as on the original platform.
UINT VkFromKeypad(SDL_Keycode k, bool numLock) {
    if (numLock) {
        if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
            return 0x61 + (k - SDLK_KP_1); // VK_NUMPAD1..9
        switch (k) {
        case SDLK_KP_0:
            return VK_NUMPAD0;
        case SDLK_KP_PERIOD:
            return VK_DECIMAL;
        default:
            break;
        }
    } else {
        switch (k) {
        case SDLK_KP_0:
            return VK_INSERT;
        case SDLK_KP_1:
            return VK_END;
        case SDLK_KP_2:
            return VK_DOWN;
        case SDLK_KP_3:
            return VK_NEXT;
        case SDLK_KP_4:
            return VK_LEFT;
        case SDLK_KP_5:
            return VK_CLEAR;
        case SDLK_KP_6:
            return VK_RIGHT;
        case SDLK_KP_7:
            return VK_HOME;
        case SDLK_KP_8:
            return VK_UP;
        case SDLK_KP_9:
            return VK_PRIOR;
        case SDLK_KP_PERIOD:
            return VK_DELETE;
        default:
            break;
        }
    }
    switch (k) {
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_KP_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_KP_COMMA:
        return VK_OEM_COMMA;
    default:
        return 0;
    }
}

} // namespace

// Exposed for the tests through the backend's own test file only.
UINT VkFromSdlKey(SDL_Keycode k, SDL_Scancode sc, Uint16 mod) {
    if (k >= SDLK_a && k <= SDLK_z)
        return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9)
        return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return VK_F1 + (k - SDLK_F1);
    if (k >= SDLK_F13 && k <= SDLK_F24)
        return 0x7C + (k - SDLK_F13); // VK_F13..VK_F24
    if (UINT vk = VkFromKeypad(k, (mod & KMOD_NUM) != 0))
        return vk;
    switch (k) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_CLEAR:
        return VK_CLEAR;
    // Left and right modifiers stay apart: the input module keeps both states and puts
    // the generic key in the messages.
    case SDLK_LSHIFT:
        return VK_LSHIFT;
    case SDLK_RSHIFT:
        return VK_RSHIFT;
    case SDLK_LCTRL:
        return VK_LCONTROL;
    case SDLK_RCTRL:
        return VK_RCONTROL;
    case SDLK_LALT:
        return VK_LMENU;
    case SDLK_RALT:
        return VK_RMENU;
    case SDLK_LGUI:
        return 0x5B; // VK_LWIN
    case SDLK_RGUI:
        return 0x5C; // VK_RWIN
    case SDLK_APPLICATION:
        return 0x5D; // VK_APPS
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
        return VK_SCROLL;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_PLUS:
        return VK_OEM_PLUS;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_BACKQUOTE:
        return VK_OEM_3;
    case SDLK_LEFTBRACKET:
        return VK_OEM_4;
    case SDLK_BACKSLASH:
        return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
        return VK_OEM_6;
    case SDLK_QUOTE:
        return VK_OEM_7;
    default:
        break;
    }
    return VkFromScancode(sc);
}

namespace {

// ---------------------------------------------------------------------------------
// Windows the desktop cares about

bool IsCaptioned(const WindowObj *w) {
    return (w->style & WS_CAPTION) == WS_CAPTION;
}

// The topmost visible captioned top-level window (its text is the OS window's title).
HWND TitleWindow() {
    PlatLock lock(PlatMutex());
    std::vector<HWND> &order = TopLevelOrder();
    for (size_t i = order.size(); i-- > 0;) {
        const WindowObj *w = Wnd(order[i]);
        if (w && !w->destroying && (w->style & WS_VISIBLE) && IsCaptioned(w))
            return order[i];
    }
    return 0;
}

// ---------------------------------------------------------------------------------
// Presentation

void ComputeDestination() {
    int winW = 0, winH = 0;
    SDL_GetWindowSize(g.window, &winW, &winH);
    if (g.texW <= 0 || g.texH <= 0 || winW <= 0 || winH <= 0) {
        g.dst = SDL_Rect{0, 0, winW, winH};
        return;
    }
    // Keep the screen's proportions; bars fill the rest.
    int64_t w = winW, h = int64_t(winW) * g.texH / g.texW;
    if (h > winH) {
        h = winH;
        w = int64_t(winH) * g.texW / g.texH;
    }
    g.dst = SDL_Rect{int((winW - w) / 2), int((winH - h) / 2), int(w), int(h)};
}

// The OS window's size for a screen size: the same, shrunk to the desktop's usable area
// on a real display.
void OsWindowSizeFor(int w, int h, int &winW, int &winH) {
    winW = w;
    winH = h;
    if (g.pollingDriver || !g.window)
        return;
    SDL_Rect usable;
    int display = SDL_GetWindowDisplayIndex(g.window);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return;
    if (winW > usable.w || winH > usable.h) {
        double s = std::min(double(usable.w) / winW, double(usable.h) / winH);
        winW = std::max(1, int(winW * s));
        winH = std::max(1, int(winH * s));
    }
}

// Fits the OS window to a new screen size (a display mode change).
void FitWindowToScreen(int w, int h) {
    if (!g.window || g.fullScreenShown || (g.shownW == w && g.shownH == h))
        return;
    g.shownW = w;
    g.shownH = h;
    int winW, winH;
    OsWindowSizeFor(w, h, winW, winH);
    SDL_SetWindowSize(g.window, winW, winH);
    // No title bar to drag it by: keep it in the middle of the desktop.
    if (!g.pollingDriver)
        SDL_SetWindowPosition(g.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

bool EnsureTexture(int w, int h, int bpp) {
    if (g.texture && g.texW == w && g.texH == h && g.texBpp == bpp)
        return true;
    if (g.texture) {
        SDL_DestroyTexture(g.texture);
        g.texture = nullptr;
    }
    g.texW = g.texH = g.texBpp = 0;
    if (!g.renderer)
        return false;
    // 32-bit screens hold 0xXXRRGGBB words; 24-bit screens hold bytes B, G, R.
    Uint32 fmt = bpp == 32 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_BGR24;
    g.texture = SDL_CreateTexture(g.renderer, fmt, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!g.texture)
        return false;
    g.texW = w;
    g.texH = h;
    g.texBpp = bpp;
    return true;
}

void UpdateTitle() {
    HWND h = TitleWindow();
    std::string raw;
    bool have = false;
    {
        PlatLock lock(PlatMutex());
        if (const WindowObj *w = Wnd(h); w && !w->text.empty()) {
            raw = w->text;
            have = true;
        }
    }
    if (!have)
        raw = kFallbackTitle;
    if (g.titleSet && raw == g.titleRaw)
        return;
    g.titleRaw = raw;
    g.titleSet = true;
    std::string utf8 = have ? CodePageToUtf8(raw) : raw;
    SDL_SetWindowTitle(g.window, utf8.c_str());
}

void ApplyOsPointerRect();

// Composes (when dirty), uploads and shows the screen. UI thread, window present.
void Present(bool force) {
    if (g.inPresent)
        return;
    g.inPresent = true;
    const auto started = std::chrono::steady_clock::now();
    Uint64 now = RealMs();
    g.lastCheckMs = now;
    bool uploaded = false;
    int screenW = 0, screenH = 0;
    {
        PlatLock lock(PlatMutex());
        bool dirty = ScreenIsDirty() || ScreenComposeCount() != g.uploadedCompose;
        if (dirty || force || g.needPresent || !g.texture) {
            ComposeScreenIfDirty();
            g.uploadedCompose = ScreenComposeCount();
            Surface &s = ScreenSurface();
            if (!s.Empty() && EnsureTexture(s.w, s.h, s.bpp)) {
                SDL_UpdateTexture(g.texture, nullptr, s.px.data(), s.stride);
                uploaded = true;
                screenW = s.w;
                screenH = s.h;
            }
        }
    }
    UpdateTitle();
    if (uploaded) {
        FitWindowToScreen(screenW, screenH);
        ComputeDestination();
        ApplyOsPointerRect();
        SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
        SDL_RenderClear(g.renderer);
        int outW = 0, outH = 0, winW = 0, winH = 0;
        SDL_GetRendererOutputSize(g.renderer, &outW, &outH);
        SDL_GetWindowSize(g.window, &winW, &winH);
        SDL_Rect d = g.dst;
        if (winW > 0 && winH > 0 && (outW != winW || outH != winH)) {
            d.x = d.x * outW / winW;
            d.w = d.w * outW / winW;
            d.y = d.y * outH / winH;
            d.h = d.h * outH / winH;
        }
        SDL_RenderCopy(g.renderer, g.texture, nullptr, &d);
        SDL_RenderPresent(g.renderer);
        g.needPresent = false;
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - started)
                              .count();
        g.presentStats.presents++;
        g.presentStats.totalUs += uint64_t(took);
        g.presentStats.longestUs = std::max(g.presentStats.longestUs, uint64_t(took));
    }
    g.inPresent = false;
}

bool CanPresent() {
    return g.started && g.window && g.renderer && IsUiThread();
}

// Window coordinates -> virtual screen coordinates, clamped to the screen as the
// original platform clamps its cursor.
void ToScreen(int wx, int wy, int &sx, int &sy) {
    if (!g.window || g.dst.w <= 0 || g.dst.h <= 0 || g.texW <= 0 || g.texH <= 0) {
        sx = wx;
        sy = wy;
        return;
    }
    sx = int(int64_t(wx - g.dst.x) * g.texW / g.dst.w);
    sy = int(int64_t(wy - g.dst.y) * g.texH / g.dst.h);
    sx = std::clamp(sx, 0, g.texW - 1);
    sy = std::clamp(sy, 0, g.texH - 1);
}

// The pointer went off the OS window: the layer's pointer goes to where it is, off the
// screen, so no window of the program counts as under it.
void PointerLeftOsWindow() {
    if (!g.window || g.dst.w <= 0 || g.dst.h <= 0 || g.texW <= 0 || g.texH <= 0)
        return;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(g.window, &wx, &wy);
    int sx = int(int64_t(gx - wx - g.dst.x) * g.texW / g.dst.w);
    int sy = int(int64_t(gy - wy - g.dst.y) * g.texH / g.dst.h);
    InputPointerLeft(sx, sy);
}

bool ScreenShown() {
    return g.window && g.dst.w > 0 && g.dst.h > 0 && g.texW > 0 && g.texH > 0;
}

// The first OS window pixel along one axis that ToScreen takes to screen coordinate s
// or beyond (s from 0 to the screen's length).
int OsWindowEdge(int s, int dstPos, int dstLen, int texLen) {
    s = std::clamp(s, 0, texLen);
    return dstPos + int((int64_t(s) * dstLen + texLen - 1) / texLen);
}

// Screen point -> the first OS window pixel that ToScreen takes back to it; when the
// screen is shown shrunk and no pixel does, the next one after it.
void ToOsWindow(int sx, int sy, int &wx, int &wy) {
    if (!ScreenShown()) {
        wx = sx;
        wy = sy;
        return;
    }
    wx = std::min(OsWindowEdge(std::min(sx, g.texW - 1), g.dst.x, g.dst.w, g.texW), g.dst.x + g.dst.w - 1);
    wy = std::min(OsWindowEdge(std::min(sy, g.texH - 1), g.dst.y, g.dst.h, g.texH), g.dst.y + g.dst.h - 1);
}

// A screen rectangle (right and bottom excluded) -> the OS window pixels that show it.
SDL_Rect ToOsWindowRect(const RECT &r) {
    if (!ScreenShown())
        return SDL_Rect{int(r.left), int(r.top), std::max(1, int(r.right - r.left)),
                        std::max(1, int(r.bottom - r.top))};
    int x0 = OsWindowEdge(r.left, g.dst.x, g.dst.w, g.texW);
    int y0 = OsWindowEdge(r.top, g.dst.y, g.dst.h, g.texH);
    int x1 = OsWindowEdge(r.right, g.dst.x, g.dst.w, g.texW);
    int y1 = OsWindowEdge(r.bottom, g.dst.y, g.dst.h, g.texH);
    return SDL_Rect{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

// The OS pointer is ours to move: a real window on the user-interface thread.
bool OsPointerMovable() {
    return g.started && g.sdlUp && g.window && (!g.pollingDriver || g_movePointerHeadless) && IsUiThread();
}

// Puts the OS pointer where a screen point shows and notes the motion that will answer.
void WarpOsPointer(POINT screen) {
    if (SDL_GetWindowFlags(g.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))
        return;
    int wx, wy;
    ToOsWindow(screen.x, screen.y, wx, wy);
    if (g.warps.size() >= kMaxPendingWarps)
        g.warps.erase(g.warps.begin());
    g.warps.push_back(PendingWarp{wx, wy, screen, g.drains, RealMs(), false});
    // While SDL holds the pointer in a rectangle its X11 driver drops warps into the
    // window; a warp in desktop coordinates still goes through.
    if (g.mouseRectHeld) {
        int px = 0, py = 0;
        SDL_GetWindowPosition(g.window, &px, &py);
        if (SDL_WarpMouseGlobal(px + wx, py + wy) == 0)
            return;
    }
    SDL_WarpMouseInWindow(g.window, wx, wy);
}

// Takes a motion that is a warp's own rather than the user's; false for any other.
// The latest warp's motion puts the layer's pointer on the program's point (a no-op
// unless motion from before the warp moved it meanwhile), not on the point the pixel
// maps back to, which on a shrunk screen is a neighbour. An earlier warp's motion is
// dropped: the program has put the pointer elsewhere since. Warps answer in order, so
// one answer settles the warps before it; once the pointer moves on, the answered ones
// are done.
bool TakeOwnWarpMotion(int wx, int wy) {
    if (g.warps.empty())
        return false;
    Uint64 now = RealMs();
    std::erase_if(g.warps, [&](const PendingWarp &w) {
        return !w.seen && g.drains - w.drains >= kWarpDrains && now - w.ms >= kWarpMs;
    });
    for (size_t i = 0; i < g.warps.size(); i++) {
        if (g.warps[i].x != wx || g.warps[i].y != wy)
            continue;
        g.warps.erase(g.warps.begin(), g.warps.begin() + std::ptrdiff_t(i));
        PendingWarp &w = g.warps.front();
        w.seen = true;
        if (g.warps.size() == 1)
            InputMouseMove(w.screen.x, w.screen.y);
        return true;
    }
    std::erase_if(g.warps, [](const PendingWarp &w) { return w.seen; });
    return false;
}

// Gives SDL the window rectangle where the confinement shows (the desktop then holds
// the pointer there), or takes it back. Called again when the screen's place changes.
void ApplyOsPointerRect() {
    if (!OsPointerMovable())
        return;
    SDL_Rect r = g.clipOn ? ToOsWindowRect(g.clip) : SDL_Rect{};
    const SDL_Rect &was = g.mouseRect;
    bool sameRect = r.x == was.x && r.y == was.y && r.w == was.w && r.h == was.h;
    if (g.mouseRectSet == g.clipOn && (!g.clipOn || sameRect))
        return;
    g.mouseRectSet = g.clipOn;
    g.mouseRect = r;
#if SDL_VERSION_ATLEAST(2, 0, 18)
    // The offscreen driver keeps the rectangle but has no desktop to hold a pointer.
    g.mouseRectHeld =
        SDL_SetWindowMouseRect(g.window, g.clipOn ? &r : nullptr) == 0 && g.clipOn && !g.pollingDriver;
#endif
}

// Where SDL cannot have the desktop hold the pointer in the rectangle (no pointer
// barriers), a move out of it is sent back to the layer's confined pointer. Where it
// can, SDL reports every motion clamped into the rectangle, so there is nothing to see.
void KeepOsPointerConfined(int sx, int sy) {
    if (!g.clipOn || g.mouseRectHeld || !OsPointerMovable())
        return;
    if (sx >= g.clip.left && sx < g.clip.right && sy >= g.clip.top && sy < g.clip.bottom)
        return;
    WarpOsPointer(InputCursorPos());
}

// Code-page bytes for OS text input (input methods, dead keys, compose). ASCII is
// dropped: TranslateMessage already makes those characters from the key-down.
// A character the code page cannot hold beeps in its place rather than becoming "?".
void HandleTextInput(const char *utf8) {
    std::string bytes;
    for (char32_t c : Utf8ToUtf32(utf8)) {
        if (c < 0x80)
            continue;
        bool lacks = false;
        const std::string one = EncodeCodePage(ActiveCodePage(), std::u32string(1, c), '?', &lacks);
        if (!lacks) {
            bytes += one;
            continue;
        }
        if (!bytes.empty())
            InputChars(bytes);
        bytes.clear();
        MessageBeep(MB_OK);
    }
    if (!bytes.empty())
        InputChars(bytes);
}

// The desktop's window manager asks where a press on the OS window lands: on the caption
// of the window that fills the screen it moves the OS window, as a title bar would.
SDL_HitTestResult HitTestOsWindow(SDL_Window *, const SDL_Point *area, void *) {
    if (!area || g.dst.w <= 0 || g.dst.h <= 0 || area->x < g.dst.x || area->y < g.dst.y ||
        area->x >= g.dst.x + g.dst.w || area->y >= g.dst.y + g.dst.h)
        return SDL_HITTEST_NORMAL;
    int x, y;
    ToScreen(area->x, area->y, x, y);
    return CaptionMovesOsWindow(POINT{x, y}) ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

// The desktop's close request (the window manager's close, Alt+F4) is the main window's
// WM_CLOSE, so the program's own close path runs. While a modal dialog or box holds the
// main window it goes to that dialog instead, as Alt+F4 does on the original platform:
// the program never asks its close question inside its own question.
void PostCloseToMainWindow() {
    HWND main = FindMainWindow();
    if (!main) {
        PostQuitMessage(0);
        return;
    }
    if (IsWindowEnabled(main)) {
        PostMessageA(main, WM_CLOSE, 0, 0);
        return;
    }
    HWND active = GetActiveWindow();
    if (active && active != main && IsWindowEnabled(active))
        PostMessageA(active, WM_CLOSE, 0, 0);
}

int MouseButtonIndex(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

void HandleEvent(const SDL_Event &e) {
    switch (e.type) {
    case SDL_QUIT:
        PostCloseToMainWindow();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        UINT vk = VkFromSdlKey(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod);
        if (vk)
            InputKey(vk, e.type == SDL_KEYDOWN); // a repeat is another key-down
        break;
    }
    case SDL_TEXTINPUT:
        HandleTextInput(e.text.text);
        break;
    case SDL_MOUSEMOTION: {
        if (TakeOwnWarpMotion(e.motion.x, e.motion.y))
            break;
        int x, y;
        ToScreen(e.motion.x, e.motion.y, x, y);
        InputMouseMove(x, y);
        KeepOsPointerConfined(x, y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = MouseButtonIndex(e.button.button);
        if (b < 0)
            break;
        int x, y;
        ToScreen(e.button.x, e.button.y, x, y);
        InputMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, x, y);
        break;
    }
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_LEAVE:
            // A confined pointer that got out anyway is brought back.
            if (g.clipOn && OsPointerMovable()) {
                WarpOsPointer(InputCursorPos());
                break;
            }
            PointerLeftOsWindow();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            g.needPresent = true;
            if (g.window) {
                ComputeDestination();
                ApplyOsPointerRect();
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

SDL_SystemCursor SystemCursorFor(int id) {
    switch (id) {
    case 32513:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514:
        return SDL_SYSTEM_CURSOR_WAIT;
    case 32515:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648:
        return SDL_SYSTEM_CURSOR_NO;
    case 32649:
        return SDL_SYSTEM_CURSOR_HAND;
    case 32650:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    default:
        return SDL_SYSTEM_CURSOR_ARROW; // the arrow and the up arrow
    }
}

SDL_Cursor *MakeOsCursor(const CursorLook &l) {
    if (l.stockId)
        return SDL_CreateSystemCursor(SystemCursorFor(l.stockId));
    if (l.w <= 0 || l.h <= 0 || l.argb.size() < size_t(l.w) * size_t(l.h))
        return nullptr;
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t *>(l.argb.data()), l.w, l.h, 32,
                                                        l.w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return nullptr;
    SDL_Cursor *c = SDL_CreateColorCursor(s, l.hotX, l.hotY);
    SDL_FreeSurface(s);
    return c;
}

void FreeOsCursors() {
    for (auto &kv : g.cursors)
        if (kv.second)
            SDL_FreeCursor(kv.second);
    g.cursors.clear();
}

bool ConsumeWakeFlag() {
    std::lock_guard<std::mutex> lock(WakeMutex());
    bool was = g_wakePending;
    g_wakePending = false;
    return was;
}

// The OS window could not be made: headless the layer goes on without it, else the
// start fails.
bool NoOsWindow(bool headless) {
    if (headless)
        return true;
    std::fprintf(stderr, "Tavirex: cannot open a window on the display: %s\n", SDL_GetError());
    BackendStop();
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------

HWND FindMainWindow() {
    PlatLock lock(PlatMutex());
    std::vector<HWND> &order = TopLevelOrder();
    HWND anyCaptioned = 0;
    for (size_t i = order.size(); i-- > 0;) {
        const WindowObj *w = Wnd(order[i]);
        if (!w || w->destroying || !(w->style & WS_VISIBLE) || !IsCaptioned(w))
            continue;
        if (w->owner == 0)
            return order[i];
        if (!anyCaptioned)
            anyCaptioned = order[i];
    }
    return anyCaptioned;
}

bool BackendHasWindow() {
    return g.started && g.window != nullptr;
}
void *BackendOsWindow() {
    return g.started ? g.window : nullptr;
}

bool BackendStart() {
    if (g.started)
        return true;
    const bool headless = Settings().headless;
    if (headless) {
        // Nobody looks at the window: SDL's offscreen driver, whatever the desktop offers.
        if (!IsPollingDriverName(SDL_getenv("SDL_VIDEODRIVER")))
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else if (!DisplayNamed()) {
        SayNoDisplay("DISPLAY and WAYLAND_DISPLAY are not set");
        return false;
    } else {
        // Only an X display named: SDL would try Wayland first, whose library complains
        // on stderr when it finds nothing.
        const char *wayland = SDL_getenv("WAYLAND_DISPLAY");
        if (!(wayland && *wayland))
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
    }
    g = Backend{};
    g_uiThread = std::this_thread::get_id();
    g_haveUiThread.store(true, std::memory_order_release);
    g.started = true;
    {
        std::lock_guard<std::mutex> lock(WakeMutex());
        g_wakePending = false;
    }
    g_wakeEventQueued = false;

    // A click that focuses the window is also a click for the program.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SIGINT and SIGTERM are the layer's (PlatMain): SDL would turn them into a quit
    // event, which becomes a close with its save question.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (!headless) {
            SayNoDisplay(SDL_GetError());
            BackendStop();
            return false;
        }
        return true; // headless without SDL: the layer's own queue is all there is
    }
    g.sdlUp = true;
    if (g_wakeEventType == 0) {
        Uint32 t = SDL_RegisterEvents(1);
        g_wakeEventType = t == Uint32(-1) ? 0 : t;
    }
    const char *driver = SDL_GetCurrentVideoDriver();
    g.pollingDriver = IsPollingDriverName(driver);
    // SDL falls back to its offscreen driver by itself when no display answers.
    if (g.pollingDriver && !headless) {
        SayNoDisplay("no display answered");
        BackendStop();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(SdlMutex());
        g_pushWakeEvents = !g.pollingDriver && g_wakeEventType != 0;
    }

    int w = Settings().startMode.width, h = Settings().startMode.height;
    if (w <= 0 || h <= 0) {
        w = 1024;
        h = 768;
    }
    // Without decorations: the main window draws its own caption, and a second title bar
    // from the window manager above it would only confuse.
    g.window = SDL_CreateWindow(kFallbackTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                SDL_WINDOW_BORDERLESS);
    if (!g.window)
        return NoOsWindow(headless);
    // Headless drivers draw in software. Without the hint SDL would back the offscreen
    // window's framebuffer with a GL texture (EGL), which is slow and leaks.
    if (g.pollingDriver)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = g.pollingDriver ? SDL_RENDERER_SOFTWARE : 0;
    g.renderer = SDL_CreateRenderer(g.window, -1, flags);
    if (!g.renderer && flags == 0)
        g.renderer = SDL_CreateRenderer(g.window, -1, SDL_RENDERER_SOFTWARE);
    if (!g.renderer) {
        SDL_DestroyWindow(g.window);
        g.window = nullptr;
        return NoOsWindow(headless);
    }
    // Shrinks the window if the desktop is smaller than the screen.
    FitWindowToScreen(w, h);
    if (!g.pollingDriver)
        SDL_SetWindowHitTest(g.window, HitTestOsWindow, nullptr);
    SDL_StartTextInput();
    g.textInputOn = true;
    g.needPresent = true;
    return true;
}

void BackendStop() {
    if (!g.started)
        return;
    FreeOsCursors();
    {
        std::lock_guard<std::mutex> lock(SdlMutex());
        g_pushWakeEvents = false;
    }
    if (g.texture)
        SDL_DestroyTexture(g.texture);
    if (g.renderer)
        SDL_DestroyRenderer(g.renderer);
    if (g.window)
        SDL_DestroyWindow(g.window);
    if (g.sdlUp) {
        SDL_StopTextInput();
        SDL_Quit();
    }
    g = Backend{};
    g_haveUiThread.store(false, std::memory_order_release);
}

bool IsUiThread() {
    if (!g_haveUiThread.load(std::memory_order_acquire))
        return true;
    return std::this_thread::get_id() == g_uiThread;
}

// OS text input follows the focus window's input-method context, and the OS window the
// display's full screen state. Headless without SDL only the state is kept.
static void SyncDesktopStates() {
    const bool wantText = TextInputWantedForFocus();
    if (wantText != g.textInputOn) {
        g.textInputOn = wantText;
        if (g.sdlUp) {
            if (wantText)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        }
    }
    const bool wantFull = DisplayFullScreen() != FALSE;
    if (wantFull != g.fullScreenShown) {
        g.fullScreenShown = wantFull;
        if (g.window && !g.pollingDriver)
            SDL_SetWindowFullscreen(g.window, wantFull ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        // Back from full screen the window is fitted to the virtual screen again.
        if (!wantFull)
            g.shownW = g.shownH = 0;
        g.needPresent = true;
    }
}

void PumpOsEvents() {
    if (!IsUiThread())
        return;
    // Every wait and pump of the user-interface thread passes here: a stop signal ends
    // the program from whatever loop it is in, a modal one included.
    LeaveIfStopSignalled();
    if (g.started && !g.inPump)
        SyncDesktopStates();
    if (!g.started || !g.sdlUp || g.inPump)
        return;
    g.inPump = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (g_wakeEventType && e.type == g_wakeEventType) {
            g_wakeEventQueued = false;
            continue;
        }
        HandleEvent(e);
    }
    g.drains++;
    g.inPump = false;
    SyncOsCursor();
    if (g.needPresent)
        MaybePresent();
}

void SyncOsCursor() {
    // Nobody sees a pointer headless: the cursor module's state is all there is.
    if (!g.started || !g.sdlUp || !g.window || g.pollingDriver || !IsUiThread())
        return;
    if (CursorSerial() == g.cursorSerial)
        return;
    CursorLook look;
    g.cursorSerial = CurrentCursorLook(look);
    if (!look.visible) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor *&c = g.cursors[look.key];
    if (!c)
        c = MakeOsCursor(look);
    if (c)
        SDL_SetCursor(c);
    SDL_ShowCursor(SDL_ENABLE);
}

void MoveOsPointer(POINT screenPt) {
    if (OsPointerMovable())
        WarpOsPointer(screenPt);
}

void ConfineOsPointer(const RECT *screenRect) {
    if (!OsPointerMovable())
        return;
    g.clipOn = screenRect != nullptr;
    if (screenRect)
        g.clip = *screenRect;
    ApplyOsPointerRect();
}

void FollowCaretWithTextInput(HWND window, int x, int y, int width, int height) {
    POINT at{x, y};
    if (!window || !ClientToScreen(window, &at))
        return;
    g.textInputRect = RECT{at.x, at.y, at.x + std::max(width, 1), at.y + std::max(height, 1)};
    g.textInputRectSet = true;
    if (!g.started || !g.sdlUp || !g.window || !IsUiThread())
        return;
    SDL_Rect r = ToOsWindowRect(g.textInputRect);
    SDL_SetTextInputRect(&r);
}

bool OsTextInputOn() {
    return g.textInputOn;
}

bool OsWindowFullScreen() {
    return g.fullScreenShown;
}

PresentStats TakePresentStats() {
    const PresentStats taken = g.presentStats;
    g.presentStats = PresentStats{};
    return taken;
}

void ResetPresentStats(bool paceOfRealDisplay) {
    g.presentStats = PresentStats{};
    g.paceOfRealDisplay = paceOfRealDisplay;
}

bool TextInputCaretRect(RECT *screenRect) {
    if (!g.textInputRectSet || !screenRect)
        return false;
    *screenRect = g.textInputRect;
    return true;
}

// Tests: the offscreen driver's window takes the OS pointer's moves too (SDL answers a
// warp there with the motion event a desktop would send).
void BackendMovePointerHeadlessForTests(bool on) {
    g_movePointerHeadless = on;
}

bool DesktopGetClipboardText(std::string &utf8) {
    utf8.clear();
    if (!g.started || !g.sdlUp || !IsUiThread() || !SDL_HasClipboardText())
        return false;
    char *t = SDL_GetClipboardText();
    if (!t)
        return false;
    utf8 = t;
    SDL_free(t);
    return !utf8.empty();
}

bool DesktopSetClipboardText(const std::string &utf8) {
    if (!g.started || !g.sdlUp || !IsUiThread())
        return false;
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

void MaybePresent() {
    if (!CanPresent() || g.inPresent)
        return;
    Uint64 now = RealMs();
    Uint64 interval = Uint64(std::max(0, Settings().presentIntervalMs));
    // Nobody looks at a headless window: present rarely there (a full present costs
    // about fifteen screen-sized copies), but keep the path alive.
    if (g.pollingDriver && !g.paceOfRealDisplay)
        interval = std::max<Uint64>(interval, kHeadlessPresentMs);
    if (!g.needPresent && now - g.lastCheckMs < interval)
        return;
    g.lastCheckMs = now;
    // A screen read may have composed new pixels without leaving the screen dirty.
    if (g.needPresent || ScreenIsDirty() || ScreenComposeCount() != g.uploadedCompose) {
        Present(false);
        return;
    }
    UpdateTitle();
}

void PresentNow() {
    if (!CanPresent())
        return;
    Present(false);
}

void WaitOsEvents(int timeoutMs) {
    bool ui = IsUiThread();
    // What the program drew before going idle must be on screen while it waits.
    if (ui && CanPresent() && (ScreenIsDirty() || g.needPresent || ScreenComposeCount() != g.uploadedCompose)) {
        if (g.pollingDriver)
            MaybePresent();
        else
            PresentNow();
    }
    Uint64 start = RealMs();
    bool infinite = timeoutMs < 0;
    // On a real display, look at the screen now and then: other threads may draw
    // into windows while the UI thread waits.
    const int slice = (ui && CanPresent() && !g.pollingDriver) ? 30 : 100;
    for (;;) {
        if (ConsumeWakeFlag())
            return;
        Uint64 elapsed = RealMs() - start;
        if (!infinite && elapsed >= Uint64(timeoutMs))
            return;
        int remaining = infinite ? slice : int(std::min<Uint64>(Uint64(timeoutMs) - elapsed, Uint64(slice)));
        if (ui && g.started && g.sdlUp) {
            if (g.pollingDriver) {
                SDL_PumpEvents();
                if (SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
                    return;
                std::unique_lock<std::mutex> lock(WakeMutex());
                WakeCv().wait_for(lock, std::chrono::milliseconds(remaining), [] { return g_wakePending; });
            } else {
                if (SDL_WaitEventTimeout(nullptr, remaining) == 1) {
                    ConsumeWakeFlag();
                    return;
                }
                if (CanPresent() && ScreenIsDirty())
                    PresentNow();
            }
        } else {
            std::unique_lock<std::mutex> lock(WakeMutex());
            WakeCv().wait_for(lock, std::chrono::milliseconds(remaining), [] { return g_wakePending; });
        }
    }
}

void WakeOsWait() {
    {
        std::lock_guard<std::mutex> lock(WakeMutex());
        g_wakePending = true;
    }
    WakeCv().notify_all();
    // A waiting SDL_WaitEventTimeout only wakes for an event; one queued is enough.
    std::lock_guard<std::mutex> lock(SdlMutex());
    if (!g_pushWakeEvents || g_wakeEventQueued.exchange(true))
        return;
    SDL_Event e;
    SDL_zero(e);
    e.type = g_wakeEventType;
    if (SDL_PushEvent(&e) != 1)
        g_wakeEventQueued = false;
}

} // namespace plat
