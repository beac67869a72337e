// Menus: menu bars of top-level windows, their popups, and popup menus at a point.
//
// Menus are built in code: a program registers a builder under a name
// (RegisterMenuResource) and LoadMenuA makes a fresh copy. A window class whose
// lpszMenuName names a registered menu gives each of its top-level windows that menu
// when it is created. A window's menu is destroyed with the window.
//
// Item texts are code-page bytes: '&' marks the mnemonic ("&&" is a literal '&'), and a
// tab separates the shortcut label drawn right-aligned in popups ("&Open...\tCtrl+O").
// The labels are only drawn; the menu does not decode shortcuts.
//
// Tracking (a click on the menu bar, Alt or F10 then keys, Alt+mnemonic, or
// TrackPopupMenu) runs a nested message loop on the user-interface thread: input goes to
// the menu, other messages (timers, paints) are dispatched. Messages to the window:
//   WM_INITMENU (sent once per tracking session, wParam = the bar or popup menu),
//   WM_INITMENUPOPUP (sent before each popup opens: wParam = the popup, LOWORD(lParam) =
//     its position in the parent, HIWORD = FALSE),
//   WM_ENTERIDLE (sent when the loop finds its queue empty: wParam = MSGF_MENU, lParam =
//     the innermost open popup window or 0),
//   WM_COMMAND (posted when an enabled item without a submenu is chosen: wParam =
//     MAKEWPARAM(id, 0), lParam = 0).
// The loop ends when an item is chosen, on Esc/click outside, on EndMenu or
// WM_CANCELMODE to the window, when the window is destroyed or loses activation or the
// mouse capture, and on WM_QUIT (which is posted again for the outer loop).
#pragma once

#include "platform/types.h"

#define AppendMenu AppendMenuA
#define InsertMenu InsertMenuA
#define ModifyMenu ModifyMenuA
#define GetMenuString GetMenuStringA
#define GetMenuItemInfo GetMenuItemInfoA
#define SetMenuItemInfo SetMenuItemInfoA
#define LoadMenu LoadMenuA


// Item flags (Win32 values). MF_BYCOMMAND searches submenus too.
enum : UINT {
    MF_INSERT = 0x0000,
    MF_STRING = 0x0000,
    MF_ENABLED = 0x0000,
    MF_UNCHECKED = 0x0000,
    MF_BYCOMMAND = 0x0000,
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_BITMAP = 0x0004,
    MF_CHECKED = 0x0008,
    MF_POPUP = 0x0010,
    MF_MENUBARBREAK = 0x0020,
    MF_MENUBREAK = 0x0040,
    MF_HILITE = 0x0080,
    MF_CHANGE = 0x0080,
    MF_APPEND = 0x0100,
    MF_OWNERDRAW = 0x0100,
    MF_DELETE = 0x0200,
    MF_BYPOSITION = 0x0400,
    MF_SEPARATOR = 0x0800,
    MF_REMOVE = 0x1000,
};

// GetMenuItemInfo / SetMenuItemInfo
enum : UINT {
    MIIM_STATE = 0x0001,
    MIIM_ID = 0x0002,
    MIIM_SUBMENU = 0x0004,
    MIIM_CHECKMARKS = 0x0008,
    MIIM_TYPE = 0x0010,
    MIIM_DATA = 0x0020,
    MIIM_STRING = 0x0040,
    MIIM_FTYPE = 0x0100,
};
enum : UINT {
    MFT_STRING = 0x0000,
    MFT_SEPARATOR = 0x0800,
    MFT_RADIOCHECK = 0x0200,
    MFS_ENABLED = 0x0000,
    MFS_UNCHECKED = 0x0000,
    MFS_GRAYED = 0x0003,
    MFS_DISABLED = 0x0003,
    MFS_CHECKED = 0x0008,
    MFS_HILITE = 0x0080,
};
struct MENUITEMINFOA {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    uintptr_t dwItemData;
    LPSTR dwTypeData; // text; on Get, a buffer of cch bytes (cch becomes the text length)
    UINT cch;
};

// TrackPopupMenu flags
enum : UINT {
    TPM_LEFTBUTTON = 0x0000,
    TPM_LEFTALIGN = 0x0000,
    TPM_TOPALIGN = 0x0000,
    TPM_RIGHTBUTTON = 0x0002,
    TPM_CENTERALIGN = 0x0004,
    TPM_RIGHTALIGN = 0x0008,
    TPM_VCENTERALIGN = 0x0010,
    TPM_BOTTOMALIGN = 0x0020,
    TPM_NONOTIFY = 0x0080,
    TPM_RETURNCMD = 0x0100,
};

// ---- building --------------------------------------------------------------------------
HMENU CreateMenu();      // a menu bar
HMENU CreatePopupMenu(); // a popup (drop-down or context) menu
// Destroys the menu and its submenus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// flags: MF_STRING / MF_SEPARATOR / MF_POPUP (idOrSubmenu is then the submenu, which the
// menu takes over), MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_MENUBARBREAK, MF_MENUBREAK.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text);
// Inserts before the item at pos (MF_BYPOSITION; -1 or past the end appends) or before
// the item with command pos (MF_BYCOMMAND).
BOOL InsertMenuA(HMENU menu, UINT pos, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text);
BOOL ModifyMenuA(HMENU menu, UINT pos, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text);
// DeleteMenu destroys the item's submenu; RemoveMenu leaves it to the caller.
BOOL DeleteMenu(HMENU menu, UINT pos, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT pos, UINT flags);

// ---- state -----------------------------------------------------------------------------
// Return the previous MF_CHECKED / MF_GRAYED | MF_DISABLED bits, or (DWORD)-1 when there
// is no such item (nothing changes then).
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
// Checks item `check` with a radio mark and unchecks the others of first..last (all by
// command or all by position, in the menu that holds `check`).
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
// The item's MF_ flags (for a submenu item, the submenu's item count in the high byte),
// or (UINT)-1 when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);        // -1 for a bad handle
UINT GetMenuItemID(HMENU menu, int pos); // (UINT)-1 for a submenu or no item
HMENU GetSubMenu(HMENU menu, int pos);
// Copies the item text ('&' kept) truncated to max - 1 bytes; returns the bytes copied.
// buf null: returns the text length.
int GetMenuStringA(HMENU menu, UINT item, LPSTR buf, int max, UINT flags);
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA *info);
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA *info);

// ---- named menus -------------------------------------------------------------------------
// name: a string (compared without case) or MAKEINTRESOURCE number. Registering a name
// again replaces its builder; build 0 removes it.
typedef HMENU (*MenuBuilder)();
void RegisterMenuResource(LPCSTR name, MenuBuilder build);
// A fresh copy of a registered menu; 0 when the name is unknown.
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);

// ---- tracking ------------------------------------------------------------------------------
// Shows the popup at a screen point (kept on the screen) and tracks it until an item is
// chosen or the menu is dismissed. With TPM_RETURNCMD returns the chosen id (0 when
// dismissed) and posts nothing; otherwise posts WM_COMMAND to owner and returns TRUE.
// FALSE/0 when another menu is being tracked or the arguments are bad.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT *rect);
// Ends the menu being tracked, if any (no WM_COMMAND).
BOOL EndMenu();
// Screen rectangle of the item at position pos of hwnd's menu bar, or of a popup that is
// open now. FALSE otherwise.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT pos, RECT *rect);
HMENU GetSystemMenu(HWND hwnd, BOOL revert); // no system menus: always 0
