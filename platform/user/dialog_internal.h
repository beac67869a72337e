// Shared between the dialog manager, the message boxes and the common dialogs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/user/dialog.h"

namespace plat {

// A live window made by the dialog manager (class "#32770").
bool IsDialogWindow(HWND h);
// Base units (pixels per 4 horizontal and 8 vertical dialog units) of a dialog font;
// a null or empty face, or points <= 0, stands for the default dialog font.
void DialogBaseUnitsFor(const char *face, int points, int &baseX, int &baseY);
// Moves the focus to a control the way the keyboard interface does: the default push
// button follows, and an edit's text is selected.
void DialogSetFocusTo(HWND hDlg, HWND ctl);
// The dialog's font (WM_SETFONT of its controls).
HFONT DialogFont(HWND hDlg);

// Registry key of a template name: "#n" for numbers, the name in lower case otherwise.
std::string DialogNameKey(LPCSTR name);
// A test's queued answer for the next modal dialog of this template (dialog_keys.cpp).
bool TakeQueuedDialogAnswer(const DialogTemplateDef *t, INT_PTR &result, std::function<void(HWND)> &fill);

// Forgets queued message-box answers and the record (msgbox.cpp).
void MessageBoxResetForTests();

// Helpers of the keyboard interface.
DWORD DlgStyle(HWND h);
// Shown and enabled up to the dialog (which itself may still be hidden).
bool DlgUsable(HWND h, HWND dlg);
std::vector<HWND> DlgChildren(HWND h); // creation (tab) order
// The dialog's controls in tab order; child dialogs give their controls instead.
void DlgCollectControls(HWND parent, std::vector<HWND> &out, int depth = 0);
UINT DlgItemCode(HWND h, const MSG *m = nullptr); // WM_GETDLGCODE
bool DlgIsRadio(HWND h);

} // namespace plat
