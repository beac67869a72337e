// Shared between the window, paint, compose, message, timer and input modules.
// Functions marked "under PlatMutex" expect the caller to hold it; the others take it
// themselves and may call window procedures, so they must be called without it.
#pragma once

#include <vector>

#include "platform/user/window_state.h"

namespace plat {

// ---- window_class.cpp --------------------------------------------------------------
// Under PlatMutex. Unregistered classes stay alive while windows use them.
const ClassObj *FindWindowClass(LPCSTR name); // by name (no case) or atom
void ClassUseAdd(const ClassObj *cls);
void ClassUseRelease(const ClassObj *cls);

// ---- window_frame.cpp --------------------------------------------------------------
// Recomputes the frame widths from the style and menu bar (under PlatMutex).
void RecomputeInsets(WindowObj *w);
// Allocates or resizes the window's surface (keeping the overlapping pixels) and draws the
// frame after a change. False when the window has no area (under PlatMutex).
bool EnsureSurface(WindowObj *w);
// Redraws frame, caption and menu strip into an allocated surface (under PlatMutex).
void RedrawFrameIfAllocated(WindowObj *w);

// ---- window.cpp --------------------------------------------------------------------
// A top-level window with a menu, given or named by its class (under PlatMutex).
bool HasMenuBar(const WindowObj *w);
// Child windows have a parent; top-level windows (owned popups included) have none.
inline bool IsTopLevelWnd(const WindowObj *w) {
    return w->parent == 0;
}
// Top-level windows that can become the active window (not WS_CHILD-styled popups).
bool CanActivate(const WindowObj *w);
SIZE ClientSizeOf(const WindowObj *w);
// The client area in the window's own surface coordinates.
RECT ClientRectInWindow(const WindowObj *w);
// h is anc or lies below it in the parent chain (under PlatMutex).
bool IsSelfOrDescendant(HWND h, HWND anc);
HWND TopLevelOf(HWND h); // under PlatMutex
// Moves a top-level window (with the windows it owns) to the top of its band.
void RaiseTopLevel(HWND h); // under PlatMutex
// Windows in drawing order (bottom first, each parent before its children), visible ones
// only, each with the screen rectangle its pixels may show in (under PlatMutex).
struct DrawItem {
    WindowObj *w;
    RECT winScreen; // window rectangle on the screen
    RECT clip;      // part of the screen the window may cover (ancestors' client areas)
};
void CollectDrawOrder(std::vector<DrawItem> &out, HWND stopAt = 0, bool *stopped = nullptr);

// ---- paint.cpp ---------------------------------------------------------------------
// Adds to the update region; rc in client coordinates, null = whole client (under PlatMutex).
void InvalidateWindowArea(WindowObj *w, const RECT *rc, bool erase);
// The window and its visible descendants, whole client areas (under PlatMutex).
void InvalidateTree(HWND h, bool erase);
// Invalidates (with erase) what windows drawn below h show inside a screen region that
// h no longer covers (under PlatMutex).
void InvalidateExposedBelow(HWND h, const RegionData &screenRgn);
// Windows needing WM_PAINT: visible, in z order, parents first; limited to filter and its
// descendants when filter is set (under PlatMutex).
HWND NextWindowNeedingPaintIn(HWND filter);
// DefWindowProc's WM_ERASEBKGND: fills what the DC may paint of the client area with the
// brush. Returns 1 when erased.
LRESULT EraseWithBrush(HWND h, HDC dc, HBRUSH brush);

// ---- message.cpp -------------------------------------------------------------------
// Calls the window procedure (no lock held), reporting to the spy first. 0 for a stale hwnd.
LRESULT CallWindowProcSpied(HWND h, UINT msg, WPARAM wp, LPARAM lp, MsgPath path);
void NoteUiThread();
bool OnUiThread();
// timer.cpp: PumpOsEvents and MaybePresent, at most once a millisecond (hot polls).
void PumpOsEventsCheaply();
// Makes the calling thread the thread whose queue the layer serves.
void MessageSetUiThread();

struct QueuedInput {
    MSG msg{};
    UINT rawVk = 0;      // key messages from input: the key as reported (left/right kept)
    bool key = false;    // keyboard input: updates GetKeyState when taken
    bool mouse = false;  // mouse input: WM_SETCURSOR and click activation when taken
    bool deliver = true; // false: a press on a window frame, which only activates
};
// Appends to the input queue; consecutive moves to one window are merged (may be called
// under PlatMutex).
void QueueInputMessage(const QueuedInput &in);
// Appends a posted message (any thread; may be called under PlatMutex).
void QueuePostedMessage(const MSG &m);

// ---- timer.cpp ---------------------------------------------------------------------
// The due timer (earliest first) matching the window filter; with remove, it is re-armed
// (under PlatMutex).
bool TakeDueTimer(HWND filter, bool remove, MSG &out);
// Due time of the next timer matching the filter (under PlatMutex).
bool NextTimerDue(HWND filter, DWORD &due);
bool TimerExists(HWND h, UINT_PTR id, TIMERPROC proc);

// ---- input.cpp ---------------------------------------------------------------------
// Called when the queue hands out input (without PlatMutex; may call procedures).
void InputTaken(const QueuedInput &in);
void ActivateForClick(HWND target);
// Focus and activation (take the lock themselves; call procedures).
HWND SetActiveInternal(HWND h, UINT how, bool moveFocus);
HWND SetFocusInternal(HWND h);
// After a window was hidden: moves activation away from it, and the focus too unless
// moveFocus is false (a destroyed window's focus is simply dropped).
void InputOnWindowHiding(HWND h, bool moveFocus);
HWND ActiveWindowInternal();
HWND FocusWindowInternal();
HWND CaptureWindowInternal();
// Moves a top-level window with the pointer until the left button is let go; the
// caption press that starts it is at screen point start (DefWindowProc, HTCAPTION).
void DragByCaption(HWND h, POINT start);

// ---- window_frame.cpp (menu bar strip) ---------------------------------------------
// The menu-bar strip of a window in window coordinates; false when it has none
// (under PlatMutex).
bool MenuBarStripRect(const WindowObj *w, RECT &strip);
// The caption strip of a captioned window in window coordinates (under PlatMutex).
bool CaptionStripRect(const WindowObj *w, RECT &strip);
// Repaints the strip and its items into an allocated surface (under PlatMutex).
void RedrawMenuBarStrip(WindowObj *w);

// ---- menu modules ------------------------------------------------------------------
// Draws the items of w's menu into the strip (window coordinates; under PlatMutex).
void DrawMenuBarItems(WindowObj *w, const RECT &strip);
// Gives a new top-level window its class menu (without PlatMutex: runs the program's
// menu builder).
void AttachClassMenu(HWND h);
// Ends tracking for the window and destroys its menu (without PlatMutex).
void MenuOnWindowDestroyed(HWND h);
void MenuTrackWindowGone(HWND h);
// DefWindowProc's menu part: bar clicks, Alt/F10 and Alt+mnemonic, WM_CANCELMODE.
// True when the message was handled (result in r). Without PlatMutex.
bool MenuDefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT &r);
// Every input message taken from the queue (Alt alone opens the menu bar).
void MenuNoteInputTaken(const MSG &m);

// ---- cursor.cpp ----------------------------------------------------------------------
// DefWindowProc's WM_SETCURSOR once no parent took it: the class cursor in the client
// area, the arrow over the frame.
void SetDefaultCursorFor(HWND h, int hitTest);

// ---- tests -------------------------------------------------------------------------
// Forgets key states, focus, activation, capture, pointer confinement, window-less
// timers, queued messages and a pending quit, so one test's leftovers do not reach the
// next (windows themselves are destroyed by the harness).
void WindowModulesResetForTests();
void InputResetForTests();
void TimersResetForTests();
void MessageQueueResetForTests();
void MenuResetForTests();
void CursorResetForTests();
void ClipboardResetForTests();

} // namespace plat
