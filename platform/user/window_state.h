// Windows, classes and the screen as the layer keeps them, and the hooks between the
// window, message, drawing and backend modules.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/gdi/region_data.h"
#include "platform/gdi/surface.h"
#include "platform/types.h"

namespace plat {

struct ClassObj {
    std::string name; // compared without case
    WNDCLASSA wc{};
    std::string menuName;
};

struct WindowObj {
    HWND self = 0;
    const ClassObj *cls = nullptr; // classes are never freed while windows use them
    std::string className;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = 0;          // child windows
    HWND owner = 0;           // owned popups and top-level windows
    std::vector<HWND> children; // z-order, bottom first (last = topmost)
    RECT rect{};              // window rectangle: parent client coordinates for children, screen otherwise
    RECT clientInset{};       // frame widths: left, top (caption + menu), right, bottom
    std::string text;
    UINT_PTR id = 0;          // control id of a child
    HMENU menu = 0;           // menu bar of a top-level window
    HINSTANCE instance = 0;
    intptr_t userData = 0;
    std::vector<uint8_t> extra; // cbWndExtra bytes (GetWindowLong with offsets >= 0)
    Surface surf;             // the window's contents, whole window rectangle, screen depth 32
    RegionData update;        // client coordinates
    bool hasShape = false;    // SetWindowRgn: only the pixels of shape are shown and hit
    RegionData shape;         // window coordinates
    bool erasePending = false;
    bool internalPaint = false;
    bool created = false;     // WM_CREATE returned
    bool destroying = false;
    // Input-method context: until one is asked for or set, the window's own, made on demand.
    bool inputContextSet = false;
    HIMC inputContext = 0;
};

HandleTable<WindowObj, HKind::Window> &Windows();
WindowObj *Wnd(HWND h); // live window or nullptr

// Top-level windows, bottom first. The desktop window is not in this list.
std::vector<HWND> &TopLevelOrder();
HWND DesktopWindowHandle();

// Geometry helpers (window module).
RECT WindowScreenRect(const WindowObj *w);
POINT ClientOriginOnScreen(const WindowObj *w);
bool IsWindowReallyVisible(const WindowObj *w); // itself and every ancestor visible
// The deepest visible, enabled-or-not window under a screen point (for input routing).
HWND WindowFromScreenPointInternal(POINT pt);

// Painting hooks (window module): the next window that needs WM_PAINT, or 0.
HWND NextWindowNeedingPaint();

// The screen: composed from the windows' contents on demand (compose module).
Surface &ScreenSurface();
void MarkScreenDirty();
bool ScreenIsDirty();
void ComposeScreenIfDirty(); // under PlatMutex
// Counts compositions, so the backend can tell that a screen read composed new pixels.
uint64_t ScreenComposeCount();

// Presentation (backend): puts the composed screen in the OS window, at most every few
// milliseconds; from the UI thread only; cheap when nothing changed.
void MaybePresent();
void PresentNow();

// Input and OS events (backend): pulls pending OS events into the layer's queue and
// key-state table. Safe to call often; cheap when there is nothing.
void PumpOsEvents();

} // namespace plat

namespace plat {

// Window DC surfaces (window module): the window's contents surface, the position of
// DC (0,0) in it (client origin for client DCs, 0,0 for whole-window DCs) and the
// surface region the DC may change. False for an unknown window.
bool WindowDcSurface(HWND h, bool client, Surface *&surf, int &ox, int &oy, RegionData &clip);

// Display mode (display module): current depth (24 or 32) and size of the screen.
int DisplayBpp();
// Resizes the virtual screen after a mode change (compose module).
void ScreenSetSize(int w, int h);

// Input entry points (input module), screen coordinates. They update the asynchronous
// key and button state at once and queue the messages for the focus, capture or
// pointed window.
void InputKey(UINT vk, bool down);
void InputChars(const std::string &codePageBytes); // one WM_CHAR per byte to the focus window
void InputMouseMove(int x, int y);
void InputMouseButton(int button, bool down, int x, int y); // 0 left, 1 right, 2 middle
POINT InputCursorPos();
// The pointer left the OS window (backend) for (x, y), a point off the screen: the
// layer's pointer goes there without a message, so GetCursorPos and WindowFromPoint tell
// that no window of the program is under it, as when the pointer is over another
// program. Ignored while the pointer is confined or a button is held; the next move
// brings it back.
void InputPointerLeft(int x, int y);
// A press at a screen point would be on the caption of a top-level window that fills
// the screen (and takes input: enabled, nothing captured). The desktop moves the OS
// window for such a press (the backend's hit test); the window itself stays put.
bool CaptionMovesOsWindow(POINT pt);
// Called by the window module while a window is being destroyed.
void InputOnWindowDestroyed(HWND h);
void TimersOnWindowDestroyed(HWND h);

// The layer's clock (timer module). Real milliseconds, or a clock that tests drive.
DWORD ClockNow();
void ClockSetDriven(bool driven, DWORD start = 0);
bool ClockIsDriven();
void ClockAdvance(DWORD ms);

// Waiting (backend): blocks until an OS event may be pending, WakeOsWait is called from
// any thread, or timeoutMs pass.
void WaitOsEvents(int timeoutMs);
void WakeOsWait();
bool IsUiThread();

} // namespace plat

namespace plat {

// Test hook (message module): called for every message handed to a window procedure,
// before the procedure runs.
enum class MsgPath { Sent, Posted, Generated }; // Generated: WM_PAINT, WM_TIMER made from state
using MessageSpy = void (*)(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, MsgPath path, void *user);
void SetMessageSpy(MessageSpy spy, void *user);

// Caption and frame metrics (window module): what a style adds around the client area.
RECT FrameInsetsForStyle(DWORD style, DWORD exStyle, bool hasMenu);

} // namespace plat
