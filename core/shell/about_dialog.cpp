/*
 * Describes the About box as a template and runs it with a procedure that sets it up, answers OK
 * and cleans up. RegisterAboutDialog has to run before ShowAboutDialog, which asks for the
 * template by name. The logo bitmap lives from WM_INITDIALOG to WM_DESTROY, and between the two
 * its handle is held by the static control alone.
 */
#include "core/shell/about_dialog.h"

#include "core/files/dialog_template.h"
#include "core/shell/resource_bitmaps.h"
#include "core/shell/startup.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"
#include "platform/user/window.h"

namespace {

// The button is centred by its numbers: 65 + 50 / 2 = 90, half the template's width of 180.
const DialogItemTemplate kAboutItems[] = {
    {"STATIC", "TAVIREXLOGO", SS_BITMAP, 0, 10, 7, 160, 49, kAboutLogoId},
    {"STATIC", "Orvane Tavirex 2001", SS_CENTER, 0, 10, 62, 160, 10, -1},
    {"STATIC", "All rights reserved.", SS_CENTER, 0, 10, 74, 160, 10, -1},
    {"BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 65, 90, 50, 14, IDOK},
};

// No close box: like the original box, only OK ends it.
const DialogTemplateDef kAboutTemplate =
    ProgramDialogTemplate("DLG_ABOUT", DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION, 180, 112,
                          "About Orvane Tavirex 2001", kAboutItems);

} // namespace

void RegisterAboutDialog() {
    RegisterDialogTemplate(&kAboutTemplate);
}

INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        if (HBITMAP logo = LoadResourceBitmap("TAVIREXLOGO"))
            SendDlgItemMessageA(dialog, kAboutLogoId, STM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(logo));
        // Centred on the screen by the box's outer size.
        RECT box;
        GetWindowRect(dialog, &box);
        int w = box.right - box.left;
        int h = box.bottom - box.top;
        // On a screen 1024 wide, a box 300 wide gets its left edge at 512 - 150 = 362.
        MoveWindow(dialog, GetSystemMetrics(SM_CXSCREEN) / 2 - w / 2,
                   GetSystemMetrics(SM_CYSCREEN) / 2 - h / 2, w, h, TRUE);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // This only marks the box as finished; its destruction follows and brings WM_DESTROY,
            // where the logo is freed.
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    case WM_DESTROY: {
        // The static shows the logo but does not own it.
        HBITMAP logo =
            static_cast<HBITMAP>(SendDlgItemMessageA(dialog, kAboutLogoId, STM_GETIMAGE, IMAGE_BITMAP, 0));
        if (logo)
            DeleteObject(logo);
        EndDialog(dialog, 0);
        return TRUE;
    }
    }
    return FALSE;
}

void ShowAboutDialog(HWND owner) {
    DialogBoxParamA(ProgramInstance, "DLG_ABOUT", owner, AboutDialogProc, 0);
}
