// The About box "DLG_ABOUT" (Help > About...): the logo picture "TAVIREXLOGO", the product
// name with its edition year and an OK button, centred on the screen.
#pragma once

#include "platform/types.h"

constexpr int kAboutLogoId = 1000;

// Registers the "DLG_ABOUT" template with the dialog manager (once, at start-up).
void RegisterAboutDialog();
// OK (command 1) or the box's destruction ends it with 0.
INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the box modally, owned by owner.
void ShowAboutDialog(HWND owner);
