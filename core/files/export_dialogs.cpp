// "Convert to HTML" and "Collect Edit Resource Files".
#include "core/files/export_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files/dialog_template.h"
#include "core/document/doc_file.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/frame/panel_utils.h"
#include "core/shell/startup.h"
#include "output/output.h"
#include "platform/controls/control.h"
#include "platform/kernel/file.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

namespace {

// Korean texts in the Korean code page, shown as they stand.
constexpr const char kTooManyDigitsText[] = "\xC6\xE4\xC0\xCC\xC1\xF6 \xBC\xF6\xB4\xC2 99999 "
                                            "\xC0\xCC\xC7\xCF\xC0\xD4\xB4\xCF\xB4\xD9.";
constexpr const char kTooManyDigitsCaption[] = "\xC6\xE4\xC0\xCC\xC1\xF6 \xB9\xFC\xC0\xA7 \xC3\xCA\xB0\xFA";
constexpr const char kStartAfterEndText[] = "\xBD\xC3\xC0\xDB\xC6\xE4\xC0\xCC\xC1\xF6\xB0\xA1 "
                                            "\xB3\xA1\xC6\xE4\xC0\xCC\xC1\xF6\xBA\xB8\xB4\xD9 "
                                            "\xC5\xAE\xB4\xCF\xB4\xD9.";
constexpr const char kStartAfterEndCaption[] = "\xC6\xE4\xC0\xCC\xC1\xF6 \xC0\xD4\xB7\xC2\xB0\xAA \xBF\xC0\xB7\xF9";
constexpr const char kEnterNumberText[] = "\xBC\xFD\xC0\xDA\xB8\xA6 \xC0\xD4\xB7\xC2\xC7\xCF\xBD\xC3\xBF\xC0.";
constexpr const char kEnterNumberCaption[] = "\xBC\xFD\xC0\xDA\xBA\xAF\xC8\xAF \xBA\xD2\xB0\xA1";

// The auto styles let the system clear the other radios of a group and toggle a check box on a
// click, so the dialog procedures only read the states and never set them in answer to a click.
constexpr DWORD kRadio = WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kCheck = WS_TABSTOP | BS_AUTOCHECKBOX;

// WS_GROUP marks where a radio group starts and the next item with it ends that group: "All Pages"
// opens the page choice and "From" closes it, "TopLeft" opens the corner choice and OK closes it.
// Moving an item or dropping the flag would let the two sets clear each other. The folder field is
// read-only, so it changes only through Select. Items with id -1 are never looked up.
const DialogItemTemplate kHtmlItems[] = {
    {"BUTTON", "&All Pages", kRadio | WS_GROUP, 0, 12, 10, 80, 10, IDC_HTML_ALL_PAGES},
    {"BUTTON", "Cu&rrent Page", kRadio, 0, 12, 24, 80, 10, IDC_HTML_CURRENT_PAGE},
    {"BUTTON", "S&elect Page Range", kRadio, 0, 12, 38, 80, 10, IDC_HTML_PAGE_RANGE},
    {"STATIC", "From", SS_LEFT | WS_GROUP, 0, 24, 54, 20, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 46, 52, 30, 12, IDC_HTML_FROM},
    {"STATIC", "To", SS_LEFT, 0, 84, 54, 12, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 98, 52, 30, 12, IDC_HTML_TO},
    {"STATIC", "&File Name", SS_LEFT, 0, 12, 74, 40, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 56, 72, 120, 12, IDC_HTML_FILE_NAME},
    {"BUTTON", "&Select", WS_TABSTOP | BS_PUSHBUTTON, 0, 180, 90, 40, 14, IDC_HTML_SELECT},
    {"EDIT", "", kDialogEditStyle | ES_READONLY, 0, 12, 91, 164, 12, IDC_HTML_FOLDER},
    {"BUTTON", "Con&vert Text to Image", kCheck, 0, 12, 110, 100, 10, IDC_HTML_TEXT_TO_IMAGE},
    {"BUTTON", "Create &Button", kCheck, 0, 12, 124, 100, 10, IDC_HTML_CREATE_BUTTON},
    {"BUTTON", "Navigation Button", BS_GROUPBOX, 0, 120, 106, 100, 46, -1},
    {"BUTTON", "TopLeft", kRadio | WS_GROUP, 0, 126, 118, 44, 10, IDC_HTML_TOP_LEFT},
    {"BUTTON", "TopRight", kRadio, 0, 172, 118, 44, 10, IDC_HTML_TOP_RIGHT},
    {"BUTTON", "BottomLeft", kRadio, 0, 126, 134, 44, 10, IDC_HTML_BOTTOM_LEFT},
    {"BUTTON", "BottomRight", kRadio, 0, 172, 134, 44, 10, IDC_HTML_BOTTOM_RIGHT},
    {"BUTTON", "&OK", WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 60, 160, 50, 14, IDOK},
    {"BUTTON", "&Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 120, 160, 50, 14, IDCANCEL},
};

// Sizes are in dialog units. The lowest items, the buttons at 160 with a height of 14, end at 174
// of 182, so another row needs a taller dialog.
const DialogTemplateDef kHtmlTemplate = ProgramDialogTemplate(
    "#38", DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 232, 182, "Convert to HTML", kHtmlItems);

const DialogItemTemplate kCollectItems[] = {
    {"BUTTON", " Destination Directory ", BS_GROUPBOX, 0, 8, 6, 200, 34, -1},
    {"EDIT", "", kDialogEditStyle, 0, 16, 20, 136, 12, IDC_COLLECT_FOLDER},
    {"BUTTON", "&Select", WS_TABSTOP | BS_PUSHBUTTON, 0, 158, 19, 42, 14, IDC_COLLECT_SELECT},
    {"BUTTON", "&OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 48, 48, 50, 14, IDOK},
    {"BUTTON", "&Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 118, 48, 50, 14, IDCANCEL},
};

// The group box ends at 8 + 200 = 208 of 216 and the buttons at 48 + 14 = 62 of 70, which leaves a
// margin of 8 units on both sides.
const DialogTemplateDef kCollectTemplate =
    ProgramDialogTemplate("#46", DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 216, 70,
                          "Collect Edit Resource Files", kCollectItems);

// Centre on the full screen, reckoned 4 pixels narrower and 42 pixels taller than the dialog.
void CentreExportDialog(HWND dialog) {
    RECT r{};
    GetWindowRect(dialog, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The size is kept and only the position changes. On a 1024 by 768 screen a 400 by 300 dialog
    // goes to x = (1024 - 396) / 2 = 314 and y = (768 - 342) / 2 = 213, a little right of and
    // above the exact centre.
    MoveWindow(dialog, (GetScreenWidth() - (w - 4)) / 2, (GetScreenHeight() - (h + 42)) / 2, w, h, TRUE);
}

// Creates the folder unless it exists; 1 when it exists afterwards.
int EnsureFolder(const char *folder) {
    if (!folder[0])
        return 0;
    // The result is ignored because the call also fails for a folder that is already there; the
    // check below decides. Only the last level is created, so a path whose parent is missing ends
    // as 0.
    CreateDirectoryA(folder, nullptr);
    return FolderExists(folder);
}

// Runs an output command in folder, made when it is missing. A folder made here that the
// command left empty goes again, so a command that wrote nothing leaves nothing behind.
template <class Command> void RunInFolder(const char *folder, Command command) {
    // Must be asked before EnsureFolder, which would make the answer true in every case that goes
    // on, and the clean-up below would never run.
    const bool existed = folder[0] && FolderExists(folder);
    if (!EnsureFolder(folder))
        return;
    command();
    if (!existed)
        RemoveDirectoryA(folder); // refused while the folder holds anything
}

// The Select button: the folder browser, its folder into the dialog's field.
void BrowseIntoField(HWND dialog, int fieldId) {
    // When the browser reports no choice, the field keeps the text it had.
    char folder[256] = {};
    if (BrowseForFolderAndCreate(dialog, folder, MessageEntry(235)))
        SetDlgItemTextA(dialog, fieldId, PathForDisplay(folder).c_str());
}

void EnablePositionRadios(HWND dialog, BOOL enable) {
    // Relies on the four corner ids being consecutive, 3051 to 3054; an id placed between them
    // would be switched as well.
    for (int id = IDC_HTML_TOP_LEFT; id <= IDC_HTML_BOTTOM_RIGHT; ++id)
        EnableWindow(GetDlgItem(dialog, id), enable);
}

using HtmlChoice = HtmlExportChoice;

// Reads the dialog into choice; 0 when the range is refused (a message box said why).
int ReadHtmlChoice(HWND dialog, HtmlChoice *choice) {
    // "All Pages" has no branch: mode stays at the 0 the caller's fresh choice starts with, so a
    // reused record could carry over an old mode.
    if (IsDlgButtonChecked(dialog, IDC_HTML_CURRENT_PAGE) == BST_CHECKED)
        choice->mode = 1;
    else if (IsDlgButtonChecked(dialog, IDC_HTML_PAGE_RANGE) == BST_CHECKED)
        choice->mode = 2;
    // The From and To fields are read and checked for a page range only; in the other modes from
    // and to stay 0 and bad text in them does not hold up OK.
    if (choice->mode == 2) {
        char from[10] = {}, to[10] = {};
        GetDlgItemTextA(dialog, IDC_HTML_FROM, from, sizeof from);
        GetDlgItemTextA(dialog, IDC_HTML_TO, to, sizeof to);
        // Both fields are tested before either result is used, so a bad From does not keep To from
        // being checked.
        const int fromOk = IsPageNumberText(from);
        const int toOk = IsPageNumberText(to);
        if (!fromOk || !toOk) {
            MessageBoxA(dialog, kEnterNumberText, kEnterNumberCaption, MB_OK);
            return 0;
        }
        choice->from = std::atoi(from);
        choice->to = std::atoi(to);
        // Equal numbers pass, so 3 to 3 exports a single page, while 5 to 3 is refused.
        if (choice->from > choice->to) {
            MessageBoxA(dialog, kStartAfterEndText, kStartAfterEndCaption, MB_OK);
            return 0;
        }
    }
    GetDlgItemTextA(dialog, IDC_HTML_FILE_NAME, choice->baseName, sizeof choice->baseName);
    GetDlgItemTextA(dialog, IDC_HTML_FOLDER, choice->folder, sizeof choice->folder);
    // Only the first two characters are written; the third stays the zero from the initialiser and
    // ends the string. Both boxes ticked give "11".
    choice->options[0] = IsDlgButtonChecked(dialog, IDC_HTML_TEXT_TO_IMAGE) == BST_CHECKED ? '1' : '0';
    choice->options[1] = IsDlgButtonChecked(dialog, IDC_HTML_CREATE_BUTTON) == BST_CHECKED ? '1' : '0';
    // Top left is the fallback when none of the other three is checked. The corner is read even
    // with "Create Button" off, since disabled radios keep their check.
    const char *position = "LT";
    if (IsDlgButtonChecked(dialog, IDC_HTML_TOP_RIGHT) == BST_CHECKED)
        position = "RT";
    else if (IsDlgButtonChecked(dialog, IDC_HTML_BOTTOM_LEFT) == BST_CHECKED)
        position = "LB";
    else if (IsDlgButtonChecked(dialog, IDC_HTML_BOTTOM_RIGHT) == BST_CHECKED)
        position = "RB";
    // Three bytes take the two letters and the terminating zero, filling position exactly.
    std::memcpy(choice->position, position, 3);
    return 1;
}

} // namespace

// Holds the last accepted choice. The dialog does not start from it: each opening sets the fixed
// defaults again.
HtmlExportChoice HtmlExportSettings;
char CollectDestinationFolder[256] = {};

int IsPageNumberText(const char *text) {
    const size_t n = std::strlen(text);
    // At most five digits get through, so the largest value is 99999 and atoi cannot overflow an
    // int. "12345" passes, "123456" brings the box, and "-1" fails silently at its first
    // character.
    if (n >= 6) {
        MessageBoxA(EditCanvasWindow, kTooManyDigitsText, kTooManyDigitsCaption, MB_OK);
        return 0;
    }
    for (size_t i = 0; i < n; ++i)
        if (text[i] < '0' || text[i] > '9')
            return 0;
    return 1;
}

// Both Show functions call this before DialogBoxParamA, whose "#38" and "#46" must match the names
// in the templates. The templates are static, so the pointers handed over stay valid.
void RegisterExportDialogs() {
    RegisterDialogTemplate(&kHtmlTemplate);
    RegisterDialogTemplate(&kCollectTemplate);
}

INT_PTR HtmlExportDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        CentreExportDialog(dialog);
        CheckRadioButton(dialog, IDC_HTML_ALL_PAGES, IDC_HTML_PAGE_RANGE, IDC_HTML_ALL_PAGES);
        SetDlgItemTextA(dialog, IDC_HTML_FROM, "1");
        SetDlgItemTextA(dialog, IDC_HTML_TO, "1");
        SetDlgItemTextA(dialog, IDC_HTML_FILE_NAME, "Page");
        char folder[300] = {};
        // The folder need not exist yet; RunInFolder creates it once OK was pressed.
        std::snprintf(folder, sizeof folder, "%s\\Html", GetProgramFolder());
        SetDlgItemTextA(dialog, IDC_HTML_FOLDER, PathForDisplay(folder).c_str());
        CheckDlgButton(dialog, IDC_HTML_TEXT_TO_IMAGE, BST_CHECKED);
        // Starts checked to agree with the corner radios, which the template leaves enabled.
        CheckDlgButton(dialog, IDC_HTML_CREATE_BUTTON, BST_CHECKED);
        CheckRadioButton(dialog, IDC_HTML_TOP_LEFT, IDC_HTML_BOTTOM_RIGHT, IDC_HTML_TOP_LEFT);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_HTML_CREATE_BUTTON:
            // An auto check box has already toggled when its click arrives here, so this reads the
            // new state.
            EnablePositionRadios(dialog, IsDlgButtonChecked(dialog, IDC_HTML_CREATE_BUTTON) == BST_CHECKED);
            return TRUE;
        case IDC_HTML_SELECT:
            BrowseIntoField(dialog, IDC_HTML_FOLDER);
            return TRUE;
        case IDOK: {
            // A fresh record per OK: when the range is refused, the dialog stays open and
            // HtmlExportSettings keeps its former values.
            HtmlChoice choice;
            if (!ReadHtmlChoice(dialog, &choice))
                return TRUE;
            // Stored before the dialog ends, because ShowHtmlExportDialog reads the global after
            // the dialog's window and fields are gone.
            HtmlExportSettings = choice;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // Closing by the title bar gives the same result as Cancel, so the caller runs no command.
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CollectResourcesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CentreExportDialog(dialog);
        SetDlgItemTextA(dialog, IDC_COLLECT_FOLDER, PathForDisplay("C:\\Tavirex").c_str());
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_COLLECT_SELECT:
            BrowseIntoField(dialog, IDC_COLLECT_FOLDER);
            return TRUE;
        case IDOK:
            // Written on OK only, so Cancel leaves the former folder. An empty field gives an
            // empty string, which EnsureFolder refuses, and nothing is collected.
            GetDlgItemTextA(dialog, IDC_COLLECT_FOLDER, CollectDestinationFolder, sizeof CollectDestinationFolder);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

void ShowHtmlExportDialog() {
    RegisterExportDialogs();
    // The call returns only when the dialog has ended. Comparing with IDOK also stops the export
    // when the dialog could not be created, as that yields 0 or -1.
    if (DialogBoxParamA(ProgramInstance, "#38", EditCanvasWindow, HtmlExportDialogProc, 0) != IDOK)
        return;
    // A reference to the global is enough, and so is capturing it by reference below: RunInFolder
    // calls the command before it returns.
    const HtmlChoice &c = HtmlExportSettings;
    RunInFolder(c.folder,
                [&] { ExportHtmlPages(c.mode, c.from, c.to, c.folder, c.baseName, c.options, c.position); });
}

void ShowCollectResourcesDialog() {
    RegisterExportDialogs();
    if (DialogBoxParamA(ProgramInstance, "#46", EditCanvasWindow, CollectResourcesDialogProc, 0) != IDOK)
        return;
    RunInFolder(CollectDestinationFolder, [] { CollectEditResources(CollectDestinationFolder); });
}
