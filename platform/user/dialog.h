// Dialog boxes: templates defined as data by the program, the dialog manager (modal and
// modeless dialogs, keyboard navigation, default push buttons) and the item helpers.
//
// Templates are in dialog units: a horizontal unit is a quarter of the dialog font's
// average character width, a vertical unit an eighth of its height (MapDialogRect). The
// default font "MS Sans Serif" 8 pt (also "MS Shell Dlg" or no font) is drawn with
// Arial's metric-compatible face in a 12-pixel em at an average width of 6 pixels, whose
// base units are 6 x 13 pixels like the original's; other sizes of these faces scale
// alike. "System" is the original's system font at any size: base units 8 x 16. Other
// faces are used as named, at points x 96 / 72 pixels.
//
// A dialog is a window of the private class "#32770" whose procedure is DefDlgProcA: it
// calls the program's DLGPROC first and does the default handling when that returns
// FALSE; it never sees WM_NCCREATE and WM_CREATE, as on the original platform. Messages
// the DLGPROC answers with TRUE return the value it stored with
// SetWindowLongPtrA(hDlg, DWLP_MSGRESULT, v) (SetWindowLongA with DWL_MSGRESULT works
// too), except WM_INITDIALOG, WM_CTLCOLOR*, WM_VKEYTOITEM, WM_CHARTOITEM and
// WM_COMPAREITEM, which return the DLGPROC's own result.
//
// Creation order: the dialog window (hidden), its controls in template order (which is
// also the tab order; a child dialog, or a child with WS_EX_CONTROLPARENT, takes part with
// its own controls), WM_SETFONT to each control, WM_INITDIALOG (wParam = the first
// visible, enabled WS_TABSTOP control; lParam = the creation parameter). When it returns
// TRUE the focus goes to that control, with an edit's whole text selected (EM_SETSEL
// 0, -1). Then the dialog is shown (modal dialogs always; modeless ones when the template
// has WS_VISIBLE).
//
// Placement: a top-level dialog's x, y count from the owner's client origin (from the
// screen's with DS_ABSALIGN or without an owner); DS_CENTER centres it on the owner's
// top-level window (or the screen); it is kept on the screen. A child dialog (WS_CHILD)
// sits in its owner's client area.
//
// Keyboard (IsDialogMessageA): Tab and Shift+Tab walk the tab order (into a radio group
// onto its checked button); arrows move within a WS_GROUP group, checking an automatic
// radio button they land on; a label's mnemonic (Alt+key, or the key alone when the
// focus takes no characters) moves to the control after it, a button's presses it; the
// default look follows the focus among push buttons; the focused control's
// WM_GETDLGCODE keeps the keys it wants.
//
// Default handling: Esc gives WM_COMMAND(IDCANCEL), Enter WM_COMMAND(id of the default
// push button, or IDOK) through IsDialogMessageA; WM_CLOSE gives WM_COMMAND(IDCANCEL);
// the dialog never ends itself. The background is the face colour; WM_CTLCOLOR* answers
// face-coloured (buttons, statics, dialog) or white (edits, list boxes) brushes.
#pragma once

#include <functional>
#include <string>

#include "platform/types.h"

typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Command ids of the standard buttons (also the message-box results).
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
    IDCLOSE = 8,
    IDHELP = 9,
};

// Dialog styles
enum : DWORD {
    DS_ABSALIGN = 0x0001,
    DS_SYSMODAL = 0x0002,
    DS_3DLOOK = 0x0004,
    DS_FIXEDSYS = 0x0008,
    DS_NOFAILCREATE = 0x0010,
    DS_LOCALEDIT = 0x0020,
    DS_SETFONT = 0x0040,
    DS_MODALFRAME = 0x0080,
    DS_NOIDLEMSG = 0x0100,
    DS_SETFOREGROUND = 0x0200,
    DS_CONTROL = 0x0400,
    DS_CENTER = 0x0800,
    DS_CENTERMOUSE = 0x1000,
    DS_CONTEXTHELP = 0x2000,
};

// Dialog messages
enum : UINT {
    DM_GETDEFID = WM_USER + 0, // MAKELONG(id, DC_HASDEFID), or 0 without a default button
    DM_SETDEFID = WM_USER + 1, // wParam = id
    DM_REPOSITION = WM_USER + 2,
};
enum : WORD { DC_HASDEFID = 0x534B };

// Window extra bytes of the dialog class. DWL_MSGRESULT (types.h) is offset 0.
enum : int { DWLP_MSGRESULT = 0, DWLP_DLGPROC = 8, DWLP_USER = 16, DWL_USER = 16 };
enum : int { DLGWINDOWEXTRA = 32 };

// ---------------------------------------------------------------------------------
// Templates as data.
//
// className: "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR", any
// registered class, or MAKEINTRESOURCEA(0x80 .. 0x85) for button, edit, static, list
// box, scroll bar and combo box. Items always get WS_CHILD and WS_VISIBLE, as a resource
// script gives them (a control that starts hidden is hidden in WM_INITDIALOG).
// Coordinates in dialog units.
struct DialogItemTemplate {
    const char *className;
    const char *text;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    int id;
};

// name: a string (compared without case) or MAKEINTRESOURCEA(number), which also
// answers "#number". fontFace/fontPoints are used with DS_SETFONT (null face: the
// default). WS_CHILD templates make child dialogs (the Open dialog's hook templates).
struct DialogTemplateDef {
    const char *name;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    const char *caption;
    const char *fontFace;
    int fontPoints;
    const DialogItemTemplate *items;
    int itemCount;
};

// The registry keeps the pointer: the template must live as long as it is registered.
// Registering a name again replaces the earlier template.
void RegisterDialogTemplate(const DialogTemplateDef *t);
BOOL UnregisterDialogTemplate(LPCSTR name);
const DialogTemplateDef *FindDialogTemplate(LPCSTR name);

// ---------------------------------------------------------------------------------
// Modal dialogs. The owner's top-level window is disabled while the dialog's own loop
// (GetMessage, IsDialogMessage, TranslateMessage, DispatchMessage) runs until EndDialog;
// then the owner is enabled and activated again, the dialog destroyed and the EndDialog
// value returned. -1 when the template is missing, the owner handle is stale or the
// dialog cannot be made (a control class that does not exist). A WM_QUIT taken by the
// loop is posted again for the outer loop and the call returns 0. hInstance is ignored.
INT_PTR DialogBoxParamA(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamA(HINSTANCE inst, const DialogTemplateDef *templ, HWND owner, DLGPROC proc,
                                LPARAM param);
inline INT_PTR DialogBoxA(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc) {
    return DialogBoxParamA(inst, templateName, owner, proc, 0);
}
// Modeless dialogs: the program's loop passes its messages through IsDialogMessageA.
// 0 on failure. End them with DestroyWindow (EndDialog only hides them).
HWND CreateDialogParamA(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParamA(HINSTANCE inst, const DialogTemplateDef *templ, HWND owner, DLGPROC proc,
                                LPARAM param);
inline HWND CreateDialogA(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc) {
    return CreateDialogParamA(inst, templateName, owner, proc, 0);
}
// FALSE for a window that is not a dialog.
BOOL EndDialog(HWND hDlg, INT_PTR result);
LRESULT DefDlgProcA(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// Handles the message when it is for hDlg or one of its descendants (keyboard interface:
// Tab/Shift+Tab, arrows within a group, Enter, Esc, mnemonics) and dispatches it itself;
// TRUE then. FALSE for other messages, which the caller translates and dispatches.
BOOL IsDialogMessageA(HWND hDlg, MSG *msg);

// ---------------------------------------------------------------------------------
// Items
BOOL SetDlgItemTextA(HWND hDlg, int id, LPCSTR text);
// Copies at most max - 1 bytes and a terminating zero; the length copied (0 when the item
// does not exist).
UINT GetDlgItemTextA(HWND hDlg, int id, LPSTR buf, int max);
BOOL SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned);
// Leading and trailing blanks are allowed, anything else but digits (and a leading '-'
// when signed) or a value out of range gives 0 with *translated FALSE.
UINT GetDlgItemInt(HWND hDlg, int id, BOOL *translated, BOOL isSigned);
BOOL CheckDlgButton(HWND hDlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND hDlg, int id);
// Checks `check` and clears every other button whose id lies in first..last.
BOOL CheckRadioButton(HWND hDlg, int first, int last, int check);
LRESULT SendDlgItemMessageA(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
// Controls in tab order (child dialogs' controls included); visible, enabled ones with
// WS_TABSTOP. ctl 0 starts at the ends. Returns ctl itself when no other control fits.
HWND GetNextDlgTabItem(HWND hDlg, HWND ctl, BOOL previous);
// The next (or previous) visible, enabled control of ctl's group, wrapping round.
HWND GetNextDlgGroupItem(HWND hDlg, HWND ctl, BOOL previous);
BOOL MapDialogRect(HWND hDlg, RECT *rect);
// MAKELONG(x, y) base units of the default dialog font.
LONG GetDialogBaseUnits();

// ---------------------------------------------------------------------------------
// Test hooks (test-only; the program never calls these).
//
// The next modal dialog made from the template called templateName (no case; or
// MAKEINTRESOURCEA(n)) runs WM_INITDIALOG, is shown, then fill(hDlg) runs (it may set
// texts and checks, press buttons, or inject input with the helpers below) and the
// dialog ends with result unless fill already ended it. Answers are taken first in,
// first out per name.
void TestQueueDialogAnswer(const char *templateName, INT_PTR result, std::function<void(HWND)> fill = {});
// Drops queued dialog and message-box answers and the message-box record.
void TestResetDialogHooks();
// Input for dialogs: like TestKey / TestTypeText, but the pump that follows passes each
// message through IsDialogMessageA of the dialog it is for, as a dialog's loop does.
// Usable anywhere: in a test body (modeless dialogs), in a fill, or in a timer procedure
// that fires inside a modal loop.
void TestDialogKey(UINT vk);
void TestDialogKeyDown(UINT vk);
void TestDialogKeyUp(UINT vk);
void TestDialogTypeText(const char *codePageBytes);
void TestPumpDialogsUntilIdle(int maxMessages = 10000);
