// Basic types, structures and constants of the platform layer.
//
// The program is written against a Win32-shaped interface. Every handle is a 32-bit
// value from one of the layer's typed tables (see handles.h); records store them raw.
// Message parameters are pointer-sized because some messages carry addresses.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------
// Scalar types
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Built on int32_t rather than long, which is 64 bits wide on 64-bit Linux and macOS; the size
// checks and raw records below depend on this width.
typedef int32_t LONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef char CHAR;
// Red sits in the low byte, while TestScreenPixel returns 0x00RRGGBB. Pure red is 0x000000FF here
// and 0x00FF0000 there, so swap red and blue before comparing the two.
typedef uint32_t COLORREF; // 0x00BBGGRR
typedef uint16_t ATOM;
// Storing a WPARAM or LPARAM in a DWORD or LONG drops the upper half on a 64-bit build, which
// ruins any address it carries.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef void *LPVOID;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Handles: 32-bit table ids, 0 = none, always above 1024 when valid.
typedef uint32_t HANDLE;
// These handle names are all aliases of uint32_t, so the compiler accepts an HDC where an HWND is
// expected and overloads cannot tell them apart.
typedef uint32_t HWND;
typedef uint32_t HDC;
typedef uint32_t HGDIOBJ;
typedef uint32_t HBITMAP;
typedef uint32_t HPEN;
typedef uint32_t HBRUSH;
typedef uint32_t HFONT;
typedef uint32_t HRGN;
typedef uint32_t HPALETTE;
typedef uint32_t HGLOBAL;
typedef uint32_t HLOCAL;
typedef uint32_t HINSTANCE;
typedef uint32_t HMODULE;
typedef uint32_t HMENU;
typedef uint32_t HICON;
typedef uint32_t HCURSOR;
typedef uint32_t HIMC;

#define CALLBACK
#define WINAPI

// Unlike the handles, this is a real code pointer and needs a pointer-sized slot wherever it is
// kept.
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef void (*LINEDDAPROC)(int, int, LPARAM);

// ---------------------------------------------------------------------------------
// Packing helpers
#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
// Takes bits 16 to 31 and ignores those above, so it works on pointer-sized parameters. 0x00030005
// gives 3 here and 5 from LOWORD.
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((uintptr_t)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((uintptr_t)(w)) >> 8) & 0xff))
// The first argument is the low word. Both are masked to 16 bits, so a negative low word cannot
// spill into the high one: MAKELONG(-1, 3) is 0x0003FFFF. The shift is done unsigned, which keeps
// a high word of 0x8000 or more from overflowing a signed int.
#define MAKELONG(a, b) ((LONG)(((WORD)(((uintptr_t)(a)) & 0xffff)) | ((DWORD)((WORD)(((uintptr_t)(b)) & 0xffff))) << 16))
// The step through DWORD stops sign extension. On a 64-bit build MAKELPARAM(-1, -1) is
// 0x00000000FFFFFFFF, which is not equal to (LPARAM)-1.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The cast to short restores the sign. An x of -5 is packed as 0xFFFB; LOWORD alone would read it
// as 65531. Negative positions occur when a captured mouse leaves the window to the left or top.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
// Each argument is cut to a byte, so 256 becomes 0 rather than 255; clamp first. RGB(255, 128, 0)
// is 0x000080FF.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
// Hides a 16-bit id in a pointer type. The result is not the address of any text and must not be
// dereferenced.
#define MAKEINTRESOURCEA(i) ((LPSTR)((uintptr_t)((WORD)(i))))
// Ask this before reading such a parameter as a string. It is also true for a null pointer, which
// looks like id 0.
#define IS_INTRESOURCE(p) ((((uintptr_t)(p)) >> 16) == 0)

// ---------------------------------------------------------------------------------
// Geometry
struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
// By Win32 convention right and bottom lie just outside the area, so the width is right - left
// with no 1 added, and a rectangle with left equal to right is empty.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
struct POINTS {
    int16_t x;
    int16_t y;
};
// Fails the build if LONG ever stops being 32 bits, since four 64-bit fields would make RECT 32
// bytes.
static_assert(sizeof(POINT) == 8 && sizeof(RECT) == 16, "geometry layouts");

// ---------------------------------------------------------------------------------
// Messages
struct MSG {
    // The pointer-sized parameters further down make the size of MSG differ between 32-bit and
    // 64-bit builds, so it has no fixed layout for storage.
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // A 32-bit millisecond count wraps after about 49.7 days. Subtract two times as unsigned
    // values instead of asking which is larger.
    DWORD time;
    POINT pt;
};

// The fixed UINT base gives the constants the type of MSG::message, avoiding signed comparisons.
// The list is not strictly in numeric order, so search by value before adding an entry.
enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A,
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_GETTEXTLENGTH = 0x000E,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_CANCELMODE = 0x001F,
    WM_SHOWWINDOW = 0x0018,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_MOUSEACTIVATE = 0x0021,
    WM_WINDOWPOSCHANGING = 0x0046,
    WM_WINDOWPOSCHANGED = 0x0047,
    WM_NOTIFY = 0x004E,
    WM_NCCREATE = 0x0081,
    WM_NCDESTROY = 0x0082,
    WM_NCCALCSIZE = 0x0083,
    WM_NCHITTEST = 0x0084,
    WM_NCPAINT = 0x0085,
    WM_NCACTIVATE = 0x0086,
    WM_NCLBUTTONDOWN = 0x00A1,
    WM_GETDLGCODE = 0x0087,
    // A range bound with the same value as WM_KEYDOWN; the two cannot both be case labels in one
    // switch.
    WM_KEYFIRST = 0x0100,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_DEADCHAR = 0x0103,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_SYSDEADCHAR = 0x0107,
    WM_KEYLAST = 0x0109,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_INITMENU = 0x0116,
    WM_INITMENUPOPUP = 0x0117,
    WM_MENUSELECT = 0x011F,
    WM_ENTERIDLE = 0x0121,
    WM_CTLCOLOREDIT = 0x0133,
    WM_CTLCOLORLISTBOX = 0x0134,
    WM_CTLCOLORBTN = 0x0135,
    WM_CTLCOLORDLG = 0x0136,
    WM_CTLCOLORSCROLLBAR = 0x0137,
    WM_CTLCOLORSTATIC = 0x0138,
    // Button messages run in threes from 0x0201: down, up, double click. With the button numbers
    // of the test harness the value is 0x0201 + 3 * button + action, so right (1) up (1) is
    // 0x0205.
    WM_MOUSEFIRST = 0x0200,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSELAST = 0x0209,
    WM_CAPTURECHANGED = 0x0215,
    WM_QUERYNEWPALETTE = 0x030F,
    WM_PALETTECHANGED = 0x0311,
    // In Win32, values from here to 0x7FFF are private to a window class, and those from WM_APP to
    // 0xBFFF to the application. The same WM_USER number can therefore mean different things to
    // two windows.
    WM_USER = 0x0400,
    WM_APP = 0x8000,
};

// Mouse key flags in wParam of mouse messages
enum : UINT {
    // These are bits to be combined, and the middle button does not follow the right one: 0x0004
    // is Shift. Left button with Shift held gives 0x0005.
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};

// WM_ENTERIDLE sources
enum : UINT { MSGF_DIALOGBOX = 0, MSGF_MENU = 2 };

// PeekMessage flags
enum : UINT { PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001, PM_NOYIELD = 0x0002 };

// WM_SIZE codes
enum : UINT { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

// WM_ACTIVATE codes
enum : UINT { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

// ---------------------------------------------------------------------------------
// Window classes and windows
struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// The order is cy, cx, y, x, the reverse of WINDOWPOS. A positional initializer copied from one to
// the other would swap position and size.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    // Signed, although the WS_ constants are unsigned: a WS_POPUP style is negative here. Test
    // bits with & and do not compare by size.
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

enum : UINT {
    CS_VREDRAW = 0x0001,
    CS_HREDRAW = 0x0002,
    // In Win32 a class without this bit gets a second WM_LBUTTONDOWN in place of WM_LBUTTONDBLCLK.
    CS_DBLCLKS = 0x0008,
    CS_OWNDC = 0x0020,
    CS_CLASSDC = 0x0040,
    CS_PARENTDC = 0x0080,
    CS_NOCLOSE = 0x0200,
    CS_SAVEBITS = 0x0800,
    CS_BYTEALIGNCLIENT = 0x1000,
    CS_BYTEALIGNWINDOW = 0x2000,
    CS_GLOBALCLASS = 0x4000,
};

enum : DWORD {
    // Zero, so no bit test can detect it; an overlapped window is one with neither WS_POPUP nor
    // WS_CHILD.
    WS_OVERLAPPED = 0x00000000u,
    WS_POPUP = 0x80000000u,
    WS_CHILD = 0x40000000u,
    WS_MINIMIZE = 0x20000000u,
    WS_VISIBLE = 0x10000000u,
    WS_DISABLED = 0x08000000u,
    WS_CLIPSIBLINGS = 0x04000000u,
    WS_CLIPCHILDREN = 0x02000000u,
    WS_MAXIMIZE = 0x01000000u,
    // Equals WS_BORDER | WS_DLGFRAME. A nonzero style & WS_CAPTION may mean only a border, so
    // compare the masked value with WS_CAPTION itself.
    WS_CAPTION = 0x00C00000u,
    WS_BORDER = 0x00800000u,
    WS_DLGFRAME = 0x00400000u,
    WS_VSCROLL = 0x00200000u,
    WS_HSCROLL = 0x00100000u,
    WS_SYSMENU = 0x00080000u,
    WS_THICKFRAME = 0x00040000u,
    // Shares its bit with WS_MINIMIZEBOX, as WS_TABSTOP does with WS_MAXIMIZEBOX. Which meaning
    // applies depends on whether the window is a control or a framed top-level window.
    WS_GROUP = 0x00020000u,
    WS_TABSTOP = 0x00010000u,
    WS_MINIMIZEBOX = 0x00020000u,
    WS_MAXIMIZEBOX = 0x00010000u,
    WS_OVERLAPPEDWINDOW = 0x00CF0000u,
    WS_POPUPWINDOW = 0x80880000u,
    WS_CHILDWINDOW = 0x40000000u,
};

enum : DWORD {
    WS_EX_DLGMODALFRAME = 0x00000001u,
    WS_EX_TOPMOST = 0x00000008u,
    WS_EX_TRANSPARENT = 0x00000020u,
    WS_EX_TOOLWINDOW = 0x00000080u,
    WS_EX_WINDOWEDGE = 0x00000100u,
    WS_EX_CLIENTEDGE = 0x00000200u,
    WS_EX_STATICEDGE = 0x00020000u,
};

// The smallest int, used as a marker and not a coordinate. Replace it before doing arithmetic,
// because subtracting from it or negating it overflows.
#define CW_USEDEFAULT ((int)0x80000000)

enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_NORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_MAXIMIZE = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWMINNOACTIVE = 7,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
    SW_SHOWDEFAULT = 10,
};

// SetWindowPos
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
// This and HWND_NOTOPMOST are above 1024, as valid handles are, yet name no window. Sort out the
// special values before any table lookup.
#define HWND_TOPMOST ((HWND)0xFFFFFFFFu)
#define HWND_NOTOPMOST ((HWND)0xFFFFFFFEu)
// Same value as HWND_TOP and as no window, so only the parameter it is passed in gives it a
// meaning.
#define HWND_DESKTOP ((HWND)0)
// Most of these bits switch something off, so flags of 0 asks for move, resize, reorder and
// activation together. A pure move is SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE, or 0x0015.
enum : UINT {
    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_NOREDRAW = 0x0008,
    SWP_NOACTIVATE = 0x0010,
    SWP_FRAMECHANGED = 0x0020,
    SWP_SHOWWINDOW = 0x0040,
    SWP_HIDEWINDOW = 0x0080,
    SWP_NOOWNERZORDER = 0x0200,
};

// GetWindowLong indices
enum : int {
    // Negative indices pick built-in fields; in Win32, indices from 0 up are byte offsets into the
    // extra bytes reserved by cbWndExtra. DWL_MSGRESULT is such an offset.
    GWL_WNDPROC = -4,
    GWL_HINSTANCE = -6,
    GWL_HWNDPARENT = -8,
    GWL_STYLE = -16,
    GWL_EXSTYLE = -20,
    GWL_USERDATA = -21,
    GWL_ID = -12,
    DWL_MSGRESULT = 0,
};
enum : int { GCL_HBRBACKGROUND = -10, GCL_HCURSOR = -12, GCL_STYLE = -26 };

// GetWindow relations
enum : UINT { GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5 };

// RedrawWindow flags
enum : UINT {
    // Several flags have an opposite: invalidate and validate, internal paint, erase, and the two
    // child flags. Leaving out both of a pair differs from passing the negative one.
    RDW_INVALIDATE = 0x0001,
    RDW_INTERNALPAINT = 0x0002,
    RDW_ERASE = 0x0004,
    RDW_VALIDATE = 0x0008,
    RDW_NOINTERNALPAINT = 0x0010,
    RDW_NOERASE = 0x0020,
    RDW_NOCHILDREN = 0x0040,
    RDW_ALLCHILDREN = 0x0080,
    RDW_UPDATENOW = 0x0100,
    RDW_ERASENOW = 0x0200,
    RDW_FRAME = 0x0400,
};

// Hit-test codes
enum : int { HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTMENU = 5 };

// System metrics
enum : int {
    SM_CXSCREEN = 0,
    SM_CYSCREEN = 1,
    SM_CXVSCROLL = 2,
    SM_CYHSCROLL = 3,
    SM_CYCAPTION = 4,
    SM_CXBORDER = 5,
    SM_CYBORDER = 6,
    SM_CXDLGFRAME = 7,
    SM_CYDLGFRAME = 8,
    SM_CXFIXEDFRAME = 7,
    SM_CYFIXEDFRAME = 8,
    // In Win32 this is the client width of a maximized window, not the screen width, which is
    // SM_CXSCREEN.
    SM_CXFULLSCREEN = 16,
    SM_CYFULLSCREEN = 17,
    SM_CYMENU = 15,
    SM_CXFRAME = 32,
    SM_CYFRAME = 33,
};

// ---------------------------------------------------------------------------------
// Virtual keys (numeric values are stored and compared by the program)
enum : UINT {
    // Letters and digits have no names here because their codes are the ASCII capitals and digits.
    // Lower case must be converted first: 'p' is 0x70, which is VK_F1.
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_CANCEL = 0x03,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    // Key codes and characters overlap. 0x25 is '%' as a character and 0x2E is '.' but also
    // VK_DELETE, so never treat the wParam of WM_CHAR as a virtual key.
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    // The other keypad digits are reached by adding: 5 is VK_NUMPAD0 + 5, or 0x65.
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F5 = 0x74,
    VK_F6 = 0x75,
    VK_F7 = 0x76,
    VK_F8 = 0x77,
    VK_F9 = 0x78,
    VK_F10 = 0x79,
    VK_F11 = 0x7A,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
    VK_OEM_1 = 0xBA,      // ;:
    VK_OEM_PLUS = 0xBB,   // =+
    VK_OEM_COMMA = 0xBC,  // ,<
    VK_OEM_MINUS = 0xBD,  // -_
    VK_OEM_PERIOD = 0xBE, // .>
    VK_OEM_2 = 0xBF,      // /?
    VK_OEM_3 = 0xC0,      // `~
    VK_OEM_4 = 0xDB,      // [{
    VK_OEM_5 = 0xDC,      // \|
    VK_OEM_6 = 0xDD,      // ]}
    VK_OEM_7 = 0xDE,      // '"
};

// ---------------------------------------------------------------------------------
// GDI
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes from one row to the next, padding included. Step by this and not by the width times
    // the pixel size.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // The sign gives the row order: positive means the bottom row comes first, negative the top
    // row. Take the absolute value before computing sizes. Rows are padded to 4 bytes, so 5 pixels
    // of 24 bits take 16 bytes, not 15.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");

// Blue comes first, the reverse of the byte order of a COLORREF in little-endian memory, so
// copying one over the other swaps red and blue.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Declared with one entry but used as the start of a longer table. Allocate the header plus
    // the real count: 256 colors need 40 + 256 * 4 = 1064 bytes.
    RGBQUAD bmiColors[1];
};

enum : DWORD { BI_RGB = 0, BI_BITFIELDS = 3 };
enum : UINT { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };

struct LOGPEN {
    UINT lopnStyle;
    // Only x holds the pen width; Win32 ignores y.
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Read according to lbStyle: an HS_ code for BS_HATCHED, a bitmap handle for BS_PATTERN.
    uintptr_t lbHatch;
};

// Raster operations (BitBlt / StretchBlt)
enum : DWORD {
    // Bits 16 to 23 are the truth table of the operation, found by applying it to pattern 0xF0,
    // source 0xCC and destination 0xAA. SRCAND is 0xCC & 0xAA = 0x88 and SRCINVERT is 0xCC ^ 0xAA
    // = 0x66.
    SRCCOPY = 0x00CC0020u,
    SRCPAINT = 0x00EE0086u,
    SRCAND = 0x008800C6u,
    SRCINVERT = 0x00660046u,
    SRCERASE = 0x00440328u,
    NOTSRCCOPY = 0x00330008u,
    NOTSRCERASE = 0x001100A6u,
    MERGECOPY = 0x00C000CAu,
    MERGEPAINT = 0x00BB0226u,
    PATCOPY = 0x00F00021u,
    PATPAINT = 0x00FB0A09u,
    PATINVERT = 0x005A0049u,
    DSTINVERT = 0x00550009u,
    BLACKNESS = 0x00000042u,
    WHITENESS = 0x00FF0062u,
};

// Binary raster operations (SetROP2)
enum : int {
    // Each value is a 4-bit truth table plus 1, with pen 1100 and destination 1010. R2_XORPEN is
    // 0110 = 6, plus 1 = 7. Zero is therefore not a valid mode.
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16,
};

// Pen styles
enum : UINT {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
};

// Brush styles and hatches
enum : UINT { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3 };
enum : int {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};

// Stock objects
enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11,
    ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13,
    DEVICE_DEFAULT_FONT = 14,
    DEFAULT_PALETTE = 15,
    SYSTEM_FIXED_FONT = 16,
    DEFAULT_GUI_FONT = 17,
};

// GetObjectType results
enum : DWORD {
    OBJ_PEN = 1,
    OBJ_BRUSH = 2,
    OBJ_DC = 3,
    OBJ_PAL = 5,
    OBJ_FONT = 6,
    OBJ_BITMAP = 7,
    OBJ_REGION = 8,
    // Memory DCs have their own type, so a check for any DC must accept both this and OBJ_DC.
    OBJ_MEMDC = 10,
};

// Background modes
enum : int { TRANSPARENT = 1, OPAQUE = 2 };

// Poly fill modes
enum : int { ALTERNATE = 1, WINDING = 2 };

// Region combine modes and results
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
// An empty result is NULLREGION, which is nonzero. Testing for nonzero shows success, not that the
// region has any area.
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
#define ERROR_REGION 0

// Stretch modes
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

// GetDeviceCaps
enum : int {
    DRIVERVERSION = 0,
    TECHNOLOGY = 2,
    HORZSIZE = 4,
    VERTSIZE = 6,
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    NUMCOLORS = 24,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    SIZEPALETTE = 104,
    VREFRESH = 116,
    RASTERCAPS = 38,
};
enum : int { DT_RASDISPLAY = 1 };

// Its top byte is set, so it cannot be mistaken for white, 0x00FFFFFF.
#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu
// Nonzero, so a plain null check lets this failure value through.
#define HGDI_ERROR ((HGDIOBJ)0xFFFFFFFFu)

// ---------------------------------------------------------------------------------
// Fonts and text
#define LF_FACESIZE 32
struct LOGFONTA {
    // In Win32 a negative height asks for the character height, a positive one for the cell height
    // including internal leading, and 0 for a default. Keep the sign when scaling.
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // Holds 31 bytes and the terminator. In code page 949 a Hangul syllable takes two bytes, so
    // cutting a name at a byte count can split one.
    CHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA is stored raw in records: 60 bytes");
// Five LONGs make 20 bytes, eight BYTEs reach 28, and the 32-byte name ends at 60, so there is no
// padding.
static_assert(offsetof(LOGFONTA, lfItalic) == 20 && offsetof(LOGFONTA, lfFaceName) == 28, "LOGFONTA offsets");

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    // In the Win32 metrics the lowest bit is set for variable pitch, the opposite of what
    // FIXED_PITCH = 1 suggests.
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct ENUMLOGFONTA {
    LOGFONTA elfLogFont;
    BYTE elfFullName[64];
    BYTE elfStyle[32];
};

struct NEWTEXTMETRICA {
    // Placed first, so the address of the whole structure also serves as the TEXTMETRICA pointer
    // that FONTENUMPROCA takes.
    TEXTMETRICA tm;
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};

typedef int (*FONTENUMPROCA)(const LOGFONTA *, const TEXTMETRICA *, DWORD, LPARAM);

// The advance is A + B + C, where A and C may be negative. B is unsigned and makes the whole sum
// unsigned, so convert it to int before comparing with a signed value.
struct ABC {
    int abcA;
    UINT abcB;
    int abcC;
};

// A 16.16 number equal to value + fract / 65536. The fraction always adds, so -1.5 is stored as
// value -2 and fract 0x8000.
struct FIXED {
    WORD fract;
    int16_t value;
};
// No transformation means eM11 and eM22 with value 1 and the rest 0; an all-zero matrix would
// collapse the glyph to a point.
struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};
struct GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin;
    int16_t gmCellIncX;
    int16_t gmCellIncY;
};
struct POINTFX {
    FIXED x;
    FIXED y;
};
struct TTPOLYGONHEADER {
    // Counts this header and the curves that follow it, so the next contour starts cb bytes after
    // this header.
    DWORD cb;
    DWORD dwType;
    POINTFX pfxStart;
};
// Variable length: cpfx points follow the first two fields. The next record is 4 + 8 * cpfx bytes
// on, 28 for three points, not sizeof(TTPOLYCURVE).
struct TTPOLYCURVE {
    WORD wType;
    WORD cpfx;
    POINTFX apfx[1];
};
enum : DWORD { TT_POLYGON_TYPE = 24 };
enum : WORD { TT_PRIM_LINE = 1, TT_PRIM_QSPLINE = 2, TT_PRIM_CSPLINE = 3 };

enum : UINT {
    GGO_METRICS = 0,
    GGO_BITMAP = 1,
    GGO_NATIVE = 2,
    GGO_BEZIER = 3,
    GGO_GRAY2_BITMAP = 4,
    GGO_GRAY4_BITMAP = 5,
    GGO_GRAY8_BITMAP = 6,
    // A flag added to one of the formats above, not a format itself; mask it off before switching
    // on the format.
    GGO_GLYPH_INDEX = 0x0080,
};

enum : int {
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_MEDIUM = 500,
    FW_SEMIBOLD = 600,
    FW_BOLD = 700,
    FW_HEAVY = 900,
};

enum : BYTE {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    SYMBOL_CHARSET = 2,
    SHIFTJIS_CHARSET = 128,
    HANGEUL_CHARSET = 129,
    GB2312_CHARSET = 134,
    CHINESEBIG5_CHARSET = 136,
    OEM_CHARSET = 255,
};
enum : BYTE { OUT_DEFAULT_PRECIS = 0, OUT_TT_PRECIS = 4, OUT_TT_ONLY_PRECIS = 7 };
enum : BYTE { CLIP_DEFAULT_PRECIS = 0 };
enum : BYTE { DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2, ANTIALIASED_QUALITY = 4 };
// Pitch uses the low two bits and family the high four, so they are combined with |: fixed pitch
// and roman give 17.
enum : BYTE { DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_DONTCARE = 0, FF_ROMAN = 16, FF_SWISS = 32 };
enum : DWORD { RASTER_FONTTYPE = 1, DEVICE_FONTTYPE = 2, TRUETYPE_FONTTYPE = 4 };

// Text alignment
enum : UINT {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    // Contains the TA_RIGHT bit, just as TA_BASELINE (24) contains TA_BOTTOM (8). Mask with
    // TA_CENTER and compare for equality, or centered text is taken for right-aligned.
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};

// DrawText formats
enum : UINT {
    DT_TOP = 0x0000,
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,
    DT_BOTTOM = 0x0008,
    DT_WORDBREAK = 0x0010,
    DT_SINGLELINE = 0x0020,
    DT_EXPANDTABS = 0x0040,
    DT_NOCLIP = 0x0100,
    // In Win32 this measures only: the rectangle is adjusted to fit the text and nothing is drawn.
    DT_CALCRECT = 0x0400,
    DT_NOPREFIX = 0x0800,
    DT_END_ELLIPSIS = 0x8000,
};

// ExtTextOut options
enum : UINT { ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004 };

// ---------------------------------------------------------------------------------
// Display settings
#define CCHDEVICENAME 32
#define CCHFORMNAME 32
// The 148-byte form: without the panning fields that later systems appended.
struct DEVMODEA {
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    // Tells which of the other members count, through the DM_ bits; a width without DM_PELSWIDTH
    // is not a request.
    DWORD dmFields;
    int16_t dmOrientation;
    int16_t dmPaperSize;
    int16_t dmPaperLength;
    int16_t dmPaperWidth;
    int16_t dmScale;
    int16_t dmCopies;
    int16_t dmDefaultSource;
    int16_t dmPrintQuality;
    int16_t dmColor;
    int16_t dmDuplex;
    int16_t dmYResolution;
    int16_t dmTTOption;
    int16_t dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
};
// 44 bytes up to dmFields, 26 of 16-bit fields, 32 of form name, 2 of dmLogPixels and eleven
// DWORDs make 148 without padding.
static_assert(sizeof(DEVMODEA) == 148, "DEVMODE is 148 bytes");

enum : DWORD {
    DM_BITSPERPEL = 0x00040000u,
    DM_PELSWIDTH = 0x00080000u,
    DM_PELSHEIGHT = 0x00100000u,
    DM_DISPLAYFLAGS = 0x00200000u,
    DM_DISPLAYFREQUENCY = 0x00400000u,
};
// Passed in place of a mode number, so handle it before using the number as a table index.
#define ENUM_CURRENT_SETTINGS ((DWORD)-1)
#define ENUM_REGISTRY_SETTINGS ((DWORD)-2)
enum : DWORD { CDS_UPDATEREGISTRY = 0x01, CDS_TEST = 0x02, CDS_FULLSCREEN = 0x04 };
// Failures are negative but a needed restart is positive, so compare with DISP_CHANGE_SUCCESSFUL
// instead of testing the sign.
enum : LONG {
    DISP_CHANGE_SUCCESSFUL = 0,
    DISP_CHANGE_RESTART = 1,
    DISP_CHANGE_FAILED = -1,
    DISP_CHANGE_BADMODE = -2,
    DISP_CHANGE_BADFLAGS = -4,
    DISP_CHANGE_BADPARAM = -5,
};

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
enum : DWORD { VER_PLATFORM_WIN32_WINDOWS = 1, VER_PLATFORM_WIN32_NT = 2 };

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    // Comes before the day of the month and counts from Sunday = 0, whereas months count from 1.
    // In the default start time of TestOptions, 2001, 1, 1, 1 reads as January, Monday, the 1st.
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// ---------------------------------------------------------------------------------
// Waits and errors
#define INFINITE 0xFFFFFFFFu
enum : DWORD { WAIT_OBJECT_0 = 0, WAIT_ABANDONED = 0x80, WAIT_TIMEOUT = 258, WAIT_FAILED = 0xFFFFFFFFu };
// A thread that really exits with code 259 looks as if it were still running.
enum : DWORD { STILL_ACTIVE = 259 };
// Includes the terminator, leaving 259 bytes for the path itself.
#define MAX_PATH 260
// Not 0, so testing a handle for zero does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)0xFFFFFFFFu)
// Has every bit set, so any attribute test on it succeeds; compare with this value first.
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
