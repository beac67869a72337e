// "IDD_PLAY_RESOLUTION": the screen mode play uses and the play window's size, place and
// black surroundings, kept in System.PSI. Numbers out of range are clamped in their fields,
// never stored; only OK writes the file.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/files/dialog_template.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "platform/controls/control.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"

namespace {

// Runs a modal dialog that loads the play settings into its controls and, on OK, puts the
// controls' values back in memory and on file. The mode buttons set a pixel size shared by the
// helpers, and the number fields are limited against it. A field is not checked while it is typed
// in: its id is remembered, and the check comes when another field notifies, a button is clicked,
// a label is painted or OK is pressed. Cancel and closing the box store nothing.
constexpr int kCurrentMode = 4104, kMode640 = 4105, kMode800 = 4106, kMode1024 = 4107;
constexpr int kCenter = 4108, kDefine = 4109;
constexpr int kWidthField = 4110, kHeightField = 4111, kXField = 4112, kYField = 4113;
constexpr int kScreenWidthText = 4114, kScreenHeightText = 4115, kFillBlack = 4116;

constexpr DWORD kRadio = WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kNumber = kDialogEditStyle | ES_NUMBER;
constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// WS_GROUP on the first radio button of a set, and on the control after the set, keeps the mode
// buttons and the position buttons apart. Without it, choosing a position would clear the chosen
// mode.
const DialogItemTemplate kItems[] = {
    {"BUTTON", "Screen mode", BS_GROUPBOX, 0, 8, 6, 224, 62, -1},
    {"BUTTON", "Current Mode", kRadio | WS_GROUP, 0, 16, 20, 64, 10, kCurrentMode},
    {"STATIC", "", SS_RIGHT, 0, 88, 21, 30, 8, kScreenWidthText},
    {"STATIC", "x", SS_CENTER, 0, 120, 21, 8, 8, -1},
    {"STATIC", "", SS_LEFT, 0, 130, 21, 30, 8, kScreenHeightText},
    {"BUTTON", "640 x 480", kRadio, 0, 16, 34, 64, 10, kMode640},
    {"BUTTON", "800 x 600", kRadio, 0, 88, 34, 64, 10, kMode800},
    {"BUTTON", "1024 x 768", kRadio, 0, 160, 34, 64, 10, kMode1024},
    {"BUTTON", "Fill background with black color", WS_TABSTOP | BS_AUTOCHECKBOX | WS_GROUP, 0, 16, 50, 150,
     10, kFillBlack},
    {"BUTTON", "Play window", BS_GROUPBOX, 0, 8, 74, 224, 76, -1},
    {"STATIC", "Width :", SS_RIGHT, 0, 16, 90, 30, 8, -1},
    {"EDIT", "", kNumber | WS_GROUP, 0, 50, 88, 40, 12, kWidthField},
    {"STATIC", "Height :", SS_RIGHT, 0, 110, 90, 32, 8, -1},
    {"EDIT", "", kNumber, 0, 146, 88, 40, 12, kHeightField},
    {"BUTTON", "Center Position", kRadio | WS_GROUP, 0, 16, 108, 80, 10, kCenter},
    {"BUTTON", "Define Position", kRadio, 0, 110, 108, 80, 10, kDefine},
    {"STATIC", "X :", SS_RIGHT, 0, 16, 128, 30, 8, -1},
    {"EDIT", "", kNumber | WS_GROUP, 0, 50, 126, 40, 12, kXField},
    {"STATIC", "Y :", SS_RIGHT, 0, 110, 128, 32, 8, -1},
    {"EDIT", "", kNumber, 0, 146, 126, 40, 12, kYField},
    {"BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP, 0, 60, 158, 50, 14, IDOK},
    {"BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 130, 158, 50, 14, IDCANCEL},
};

const DialogTemplateDef kTemplate = ProgramDialogTemplate("IDD_PLAY_RESOLUTION", kDialogStyle, 240, 180,
                                                          "Play resolution and window size setting", kItems);

// The pixel size of the chosen mode while the dialog is open, and the field last edited.
int g_modeWidth = 640, g_modeHeight = 480;
// A control id, or 0 when no field awaits its check.
int g_fieldUnderEdit = 0;

bool Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

// An empty field, or a number too large for an int, reads as 0.
int Number(HWND dialog, int id) {
    BOOL ok = FALSE;
    const int value = static_cast<int>(GetDlgItemInt(dialog, id, &ok, TRUE));
    return ok ? value : 0;
}

// Written as signed, because a centred place can be negative.
void SetNumber(HWND dialog, int id, int value) {
    SetDlgItemInt(dialog, id, static_cast<UINT>(value), TRUE);
}

int ScreenWidth() {
    return GetSystemMetrics(SM_CXSCREEN);
}
int ScreenHeight() {
    return GetSystemMetrics(SM_CYSCREEN);
}

void ChooseMode(HWND dialog, int id) {
    // The range works because the four mode ids are consecutive, from 4104 to 4107.
    CheckRadioButton(dialog, kCurrentMode, kMode1024, id);
    switch (id) {
    case kCurrentMode:
        g_modeWidth = ScreenWidth();
        g_modeHeight = ScreenHeight();
        break;
    case kMode800:
        g_modeWidth = 800;
        g_modeHeight = 600;
        break;
    case kMode1024:
        g_modeWidth = 1024;
        g_modeHeight = 768;
        break;
    default:
        g_modeWidth = 640;
        g_modeHeight = 480;
        break;
    }
}

void ChoosePlacement(HWND dialog, bool centred) {
    CheckRadioButton(dialog, kCenter, kDefine, centred ? kCenter : kDefine);
    EnableWindow(GetDlgItem(dialog, kXField), centred ? FALSE : TRUE);
    EnableWindow(GetDlgItem(dialog, kYField), centred ? FALSE : TRUE);
}

// In mode 800 x 600 a window of 640 x 480 shows X 80 and Y 60. A window larger than the mode would
// show negative numbers.
void ShowCentredPlace(HWND dialog) {
    SetNumber(dialog, kXField, (g_modeWidth - Number(dialog, kWidthField)) / 2);
    SetNumber(dialog, kYField, (g_modeHeight - Number(dialog, kHeightField)) / 2);
}

// The mode is chosen before any size is written: writing the height notifies the dialog, which
// checks the width just written against the mode.
void InitDialog(HWND dialog) {
    DocFileHeader settings = PlayResolutionSettings;
    ReadPlayResolutionInfo(&settings);
    SetCursor(LoadCursorA(0, IDC_ARROW));
    CenterWindowOnParent(dialog);
    SetNumber(dialog, kScreenWidthText, ScreenWidth());
    SetNumber(dialog, kScreenHeightText, ScreenHeight());
    CheckDlgButton(dialog, kFillBlack, settings.playBackgroundWindow ? BST_CHECKED : BST_UNCHECKED);
    // 0 stands for the current screen mode; a width other than 0, 800 or 1024 falls back to 640 x
    // 480.
    switch (settings.playScreenWidth) {
    case 0:
        ChooseMode(dialog, kCurrentMode);
        break;
    case 800:
        ChooseMode(dialog, kMode800);
        break;
    case 1024:
        ChooseMode(dialog, kMode1024);
        break;
    default:
        ChooseMode(dialog, kMode640);
        break;
    }
    SetNumber(dialog, kWidthField, settings.width);
    SetNumber(dialog, kHeightField, settings.height);
    // The writes above notified the dialog like typing does, leaving the height as the field under
    // edit.
    g_fieldUnderEdit = 0;
    // The sign of X alone tells a defined position from a centred one.
    if (settings.playWindowX >= 0) {
        ChoosePlacement(dialog, false);
        SetNumber(dialog, kXField, settings.playWindowX);
        SetNumber(dialog, kYField, settings.playWindowY);
    } else {
        ChoosePlacement(dialog, true);
        ShowCentredPlace(dialog);
    }
}

void StoreAndSave(HWND dialog) {
    // Enter can press OK while the caret is still in a field, so the pending field is clamped
    // before anything is read.
    CheckPlayWindowField(dialog, 0);
    DocFileHeader settings = PlayResolutionSettings;
    // Read again so that settings this dialog does not show are written back as the file has them.
    ReadPlayResolutionInfo(&settings);
    settings.playBackgroundWindow = Checked(dialog, kFillBlack) ? 1 : 0;
    settings.width = static_cast<uint16_t>(Number(dialog, kWidthField));
    settings.height = static_cast<uint16_t>(Number(dialog, kHeightField));
    if (Checked(dialog, kCenter)) {
        // InitDialog reads -1 back as centred; the X and Y on show are not kept.
        settings.playWindowX = settings.playWindowY = -1;
    } else {
        settings.playWindowX = static_cast<int16_t>(Number(dialog, kXField));
        settings.playWindowY = static_cast<int16_t>(Number(dialog, kYField));
    }
    // The width alone identifies the mode, since ChooseMode derives the height from it: 800 gives
    // 600.
    settings.playScreenWidth = Checked(dialog, kCurrentMode) ? 0 : static_cast<uint16_t>(g_modeWidth);
    PlayResolutionSettings = settings;
    WritePlayResolutionInfo(&settings);
}

// False for 0, so a check with nothing pending changes no field.
bool IsPlayWindowField(int id) {
    return id == kWidthField || id == kHeightField || id == kXField || id == kYField;
}

} // namespace

void CheckPlayWindowField(HWND dialog, int recompute) {
    const int id = g_fieldUnderEdit;
    // Cleared before the write below, whose notification re-enters the dialog procedure; that
    // nested call then finds nothing pending.
    g_fieldUnderEdit = 0;
    if (IsPlayWindowField(id)) {
        int low = 10, high = g_modeWidth;
        if (id == kHeightField)
            high = g_modeHeight;
        else if (id == kXField)
            low = 0;
        else if (id == kYField)
            low = 0, high = g_modeHeight;
        // Written back only when it changes: writing a field notifies the dialog and redraws
        // the field, whose colour request checks the field again.
        const int value = std::clamp(Number(dialog, id), low, std::max(low, high));
        // Comparing text also tidies the form: "007" becomes "7", and an empty X becomes "0". In
        // mode 800 x 600 a width of 5 becomes 10 and one of 2000 becomes 800.
        char shown[16] = {}, wanted[16] = {};
        GetDlgItemTextA(dialog, id, shown, sizeof shown);
        std::snprintf(wanted, sizeof wanted, "%d", value);
        if (std::strcmp(shown, wanted) != 0)
            SetNumber(dialog, id, value);
    }
    // Comes after the clamp, so a centred place is worked out from the corrected size.
    if (recompute)
        RecomputePlayWindowFields(dialog);
}

// On a 1920 x 1080 screen in current mode, a width of 1500 comes down to 1024 here, although the
// field's own check allows up to 1920.
void RecomputePlayWindowFields(HWND dialog) {
    SetNumber(dialog, kWidthField, std::min({Number(dialog, kWidthField), g_modeWidth, 1024}));
    SetNumber(dialog, kHeightField, std::min({Number(dialog, kHeightField), g_modeHeight, 768}));
    if (Checked(dialog, kCenter))
        ShowCentredPlace(dialog);
}

INT_PTR CALLBACK PlayResolutionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(dialog);
        return TRUE;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        // Must not recompute: that writes fields without comparing, and a disabled X or Y field
        // asks for its colour through this same message, so painting would never settle.
        CheckPlayWindowField(dialog, 0);
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        switch (id) {
        case kCurrentMode:
        case kMode640:
        case kMode800:
        case kMode1024:
            ChooseMode(dialog, id);
            // The new mode is set first, so that the field and the centred place are worked out
            // against it.
            CheckPlayWindowField(dialog, 1);
            return TRUE;
        case kCenter:
        case kDefine:
            ChoosePlacement(dialog, id == kCenter);
            CheckPlayWindowField(dialog, 1);
            return TRUE;
        case kFillBlack:
            CheckPlayWindowField(dialog, 1);
            return TRUE;
        case IDOK:
            StoreAndSave(dialog);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            if (IsPlayWindowField(id)) {
                // Repeated notifications from the same field are ignored. Otherwise typing 800 as
                // a width would turn the first 8 into 10.
                if (id != g_fieldUnderEdit) {
                    CheckPlayWindowField(dialog, 0);
                    // Set after the check, because writing the previous field back makes that one
                    // the field under edit again.
                    g_fieldUnderEdit = id;
                }
                return TRUE;
            }
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

// The result is 1 after OK and Cancel alike, so a caller cannot tell them apart by it.
int OpenPlayResolutionDialog() {
    CanvasInputHold = 1;
    // Registered first, since the dialog is opened by the template's name.
    RegisterDialogTemplate(&kTemplate);
    DialogBoxParamA(ProgramInstance, kTemplate.name, EditCanvasWindow, PlayResolutionDlgProc, 0);
    // Reached only when the modal dialog has ended; the timer fires on the canvas after about 10
    // ms.
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRefocusTimer, 10, nullptr);
    return 1;
}
