// Window classes, windows, geometry, z-order, painting and window DCs.
//
// Each window keeps its own contents surface, so what was drawn on it stays readable
// through its DCs while it is covered or hidden; the screen is composed from these.
//
// Messages sent by the layer (in this order; "sent" = straight to the procedure):
//   CreateWindowEx: WM_NCCREATE (FALSE aborts: WM_NCDESTROY, returns 0), WM_CREATE (-1
//     aborts: WM_DESTROY, WM_NCDESTROY, returns 0), WM_SIZE (SIZE_RESTORED, client w/h),
//     WM_MOVE (client origin: screen for top-level windows, parent client otherwise); then
//     with WS_VISIBLE: WM_SHOWWINDOW(TRUE) and, for a top-level window that can be active
//     (no WS_CHILD bit), WM_ACTIVATE(WA_INACTIVE) to the old active window,
//     WM_ACTIVATE(WA_ACTIVE) to it, WM_KILLFOCUS to the old focus and WM_SETFOCUS to it.
//     The client area is invalidated with erase, so WM_PAINT follows from the queue.
//   DestroyWindow: owned windows are destroyed first; the window is hidden (no
//     WM_SHOWWINDOW; what was under it is invalidated), activation moves to its owner;
//     WM_DESTROY to the window then to its descendants (parent first), then WM_NCDESTROY
//     to the descendants (children first) and last to the window.
//   ShowWindow: WM_SHOWWINDOW, then activation as above for SW_SHOW-like commands.
//   MoveWindow / SetWindowPos: WM_MOVE, then WM_SIZE, each only when it changed.
#pragma once

#include "platform/types.h"

typedef intptr_t LONG_PTR;
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);

// Pointer-sized window-long indices (the same numbers as the GWL_ ones).
enum : int {
    GWLP_WNDPROC = -4,
    GWLP_HINSTANCE = -6,
    GWLP_HWNDPARENT = -8,
    GWLP_ID = -12,
    GWLP_USERDATA = -21,
};

// ---- classes -------------------------------------------------------------------------
// Class names are compared without case; registering an existing name fails. A class may
// be unregistered while windows of it live (they keep it) and registered again.
ATOM RegisterClassA(const WNDCLASSA *wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA *wc);
DWORD GetClassLongA(HWND hwnd, int index); // GCL_HBRBACKGROUND, GCL_HCURSOR, GCL_STYLE
DWORD SetClassLongA(HWND hwnd, int index, LONG value);
// The window's class name as registered, cut to size - 1 and terminated; its length, 0 for
// a window that does not exist.
int GetClassNameA(HWND hwnd, LPSTR buffer, int size);

// ---- creation and destruction --------------------------------------------------------
// WS_CHILD without WS_POPUP: a child of parent (which must exist), rectangle in the
// parent's client coordinates. Otherwise a top-level window in screen coordinates, owned
// by parent's top-level window when parent is given (WS_POPUP | WS_CHILD included).
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance,
                           param);
}
// Safe from inside the window's own procedure; the handle is refused once it returns.
BOOL DestroyWindow(HWND hwnd);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- state ---------------------------------------------------------------------------
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd); // the window and all its ancestors are shown
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd); // hwnd lies anywhere below parent
BOOL ShowWindow(HWND hwnd, int cmd);  // previous visibility
// Returns whether the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);       // WM_SETTEXT
int GetWindowTextA(HWND hwnd, LPSTR buf, int max); // WM_GETTEXT; truncates, always terminated
int GetWindowTextLengthA(HWND hwnd);
// Negative indices: GWL_ values; offsets >= 0 read cbWndExtra bytes (4 for the LONG
// forms, pointer size for the Ptr forms). GWL_WNDPROC needs the Ptr forms on 64-bit.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND parent, int id);
// Menus are stored only; the menu module draws them. A top-level window with a menu (or
// whose class names one) has a menu bar strip in its frame.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);

// ---- relations -----------------------------------------------------------------------
HWND GetParent(HWND hwnd); // parent of a child, owner of a WS_POPUP window
HWND SetParent(HWND hwnd, HWND newParent);
HWND GetWindow(HWND hwnd, UINT rel); // GW_ values; siblings counted from the top
HWND GetTopWindow(HWND hwnd);
HWND GetDesktopWindow();
// Gives the window a shape (window coordinates): only its pixels are shown and take the
// mouse. The window owns the region afterwards; 0 removes the shape.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
int GetWindowRgn(HWND hwnd, HRGN rgn);
// Top-level windows, without regard to case: this copy's, then those of the user's other
// running copies on the same display (or, headless, the other headless copies).
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
// For a window FindWindowA found in another running copy: says on stderr that this copy
// leaves because that one runs, naming its process id and display. The other copy is
// not touched. FALSE, and nothing said, for any other handle.
BOOL SayAnotherCopyRuns(HWND otherCopysWindow);
HWND WindowFromPoint(POINT screenPt);
HWND ChildWindowFromPoint(HWND parent, POINT clientPt);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);

// ---- activation ----------------------------------------------------------------------
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);

// ---- geometry ------------------------------------------------------------------------
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
BOOL GetWindowRect(HWND hwnd, RECT *rect); // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT *rect);
BOOL ClientToScreen(HWND hwnd, POINT *pt);
BOOL ScreenToClient(HWND hwnd, POINT *pt);
// from/to 0 = the screen. Returns MAKELONG(dx, dy), the offset added.
int MapWindowPoints(HWND from, HWND to, POINT *pts, UINT count);
int GetSystemMetrics(int index);

// ---- painting ------------------------------------------------------------------------
// Update regions are in client coordinates. A parent's invalidation leaves its children
// alone (each window has its own pixels) unless RedrawWindow is given RDW_ALLCHILDREN.
BOOL InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT *rect);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL RedrawWindow(HWND hwnd, const RECT *rect, HRGN rgn, UINT flags);
BOOL UpdateWindow(HWND hwnd); // sends WM_PAINT now when the update region is not empty
BOOL GetUpdateRect(HWND hwnd, RECT *rect, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
// Sends WM_ERASEBKGND when an erase is pending; the DC is clipped to the update region,
// which is then empty.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT *ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT *ps);
HDC GetDC(HWND hwnd);       // client DC; 0 = the screen
HDC GetWindowDC(HWND hwnd); // whole window, frame included
int ReleaseDC(HWND hwnd, HDC dc);
