/*
 * Lets the user type a page range and leaves it in the global PageRangeText, the only way the
 * answer reaches a caller, as the dialog's result code is dropped. RegisterPageRangeDialog has to
 * run before ShowPageRangeDialog, because the dialog is created by its template name. Nothing here
 * parses the text or checks it against the document.
 */
#include "core/files/page_range_dialog.h"

#include <cstdio>

#include "core/files/dialog_template.h"
#include "core/shell/main_window.h"
#include "core/document/page_store.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "platform/controls/control.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"

char PageRangeText[kPageRangeTextBytes] = {};

namespace {

const DialogItemTemplate kPageRangeItems[] = {
    {"STATIC", "Select Page :", SS_LEFT, 0, 8, 12, 46, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 56, 10, 96, 12, kPageRangeEditId},
    {"BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 30, 32, 48, 14, IDOK},
    {"BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 84, 32, 48, 14, IDCANCEL},
};

const DialogTemplateDef kPageRangeTemplate =
    ProgramDialogTemplate("DLG_PAGERANGE", DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                          162, 54, "Select Page Range", kPageRangeItems);

} // namespace

void RegisterPageRangeDialog() {
    RegisterDialogTemplate(&kPageRangeTemplate);
}

INT_PTR PageRangeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // The buffer can be written from outside this dialog, so a terminator is forced before the
        // control reads it as a string.
        PageRangeText[kPageRangeTextBytes - 1] = 0;
        SetDlgItemTextA(dialog, kPageRangeEditId, PageRangeText);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            GetDlgItemTextA(dialog, kPageRangeEditId, PageRangeText, kPageRangeTextBytes);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            // The empty text is what tells a caller of ShowPageRangeDialog about Cancel, since
            // that function returns nothing.
            PageRangeText[0] = 0;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // Closing the window is not Cancel: the text stays as it was.
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

void ShowPageRangeDialog() {
    EndTextEdit();
    std::snprintf(PageRangeText, sizeof PageRangeText, "%d", CurrentPageNumber);
    DialogBoxParamA(ProgramInstance, "DLG_PAGERANGE", EditCanvasWindow, PageRangeDialogProc, 0);
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRefocusTimer, 10, nullptr);
}
