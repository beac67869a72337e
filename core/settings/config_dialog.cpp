// The Preferences dialog DLG_SETPROGCONFIG and the menu command that opens it over the open
// document's settings.
#include <cstring>
#include <string>

#include "core/document/doc_file.h"
#include "core/document/record_ops.h"
#include "core/files/dialog_template.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "media/media.h"
#include "output/output.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

constexpr DWORD kCheck = WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kPush = WS_TABSTOP | BS_PUSHBUTTON;

// The play words, option words and the serial port (409..414, 418, 419) are handled by
// the dialog's code; they are in the template so that Done and Save keep their values.
const DialogItemTemplate kConfigItems[] = {
    {"STATIC", "Work File (EDT) Folder", SS_LEFT, 0, 8, 10, 110, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 120, 8, 172, 12, IDC_CONFIG_EDIT_FOLDER},
    {"STATIC", "Background Image File Folder", SS_LEFT, 0, 8, 26, 110, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 120, 24, 172, 12, IDC_CONFIG_BACKGROUND_FOLDER},
    {"STATIC", "Texture File Folder", SS_LEFT, 0, 8, 42, 110, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 120, 40, 172, 12, IDC_CONFIG_TEXTURE_FOLDER},
    {"STATIC", "Effect File Folder", SS_LEFT, 0, 8, 58, 110, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 120, 56, 172, 12, IDC_CONFIG_EFFECTS_FOLDER},
    {"STATIC", "Clipart File Folder", SS_LEFT, 0, 8, 74, 110, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 120, 72, 172, 12, IDC_CONFIG_CLIPART_FOLDER},
    {"STATIC", "Sound File Folder", SS_LEFT, 0, 8, 90, 110, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 120, 88, 172, 12, IDC_CONFIG_SOUND_FOLDER},
    {"STATIC", "Video File Folder", SS_LEFT, 0, 8, 106, 110, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 120, 104, 172, 12, IDC_CONFIG_VIDEO_FOLDER},
    {"BUTTON", "Text Input Right to Left", WS_DISABLED | BS_CHECKBOX, 0, 8, 126, 110, 10,
     IDC_CONFIG_RIGHT_TO_LEFT},
    {"STATIC", "Print Unit :", SS_LEFT, 0, 150, 127, 44, 8, -1},
    {"BUTTON", "0.01inch", WS_TABSTOP | BS_CHECKBOX, 0, 196, 126, 46, 10, IDC_CONFIG_UNIT_INCH},
    {"BUTTON", "mm", WS_TABSTOP | BS_CHECKBOX, 0, 246, 126, 40, 10, IDC_CONFIG_UNIT_MM},
    {"BUTTON", "Play Switch 1", kCheck, 0, 8, 142, 90, 10, IDC_CONFIG_PLAY_WORD28},
    {"BUTTON", "Play Switch 2", kCheck, 0, 104, 142, 90, 10, IDC_CONFIG_PLAY_WORD30},
    {"BUTTON", "Option 1", kCheck, 0, 200, 142, 90, 10, IDC_CONFIG_OPTION36},
    {"BUTTON", "Option 2", kCheck, 0, 8, 158, 90, 10, IDC_CONFIG_OPTION38},
    {"STATIC", "Play Number 1 (1-8) :", SS_LEFT, 0, 104, 159, 72, 8, -1},
    {"EDIT", "", kDialogEditStyle | ES_NUMBER, 0, 178, 157, 18, 12, IDC_CONFIG_PLAY_WORD32},
    {"STATIC", "Play Number 2 (1-8) :", SS_LEFT, 0, 200, 159, 72, 8, -1},
    {"EDIT", "", kDialogEditStyle | ES_NUMBER, 0, 274, 157, 18, 12, IDC_CONFIG_PLAY_WORD34},
    {"BUTTON", "Use RS232C Port", kCheck, 0, 8, 176, 90, 10, IDC_CONFIG_SERIAL_ON},
    {"BUTTON", "RS232C Setting...", kPush, 0, 104, 174, 90, 14, IDC_CONFIG_SERIAL_SETTINGS},
    {"BUTTON", "Change Menu Background Image", kPush, 0, 8, 194, 130, 14, IDC_CONFIG_MENU_BACKGROUND},
    {"BUTTON", "Load", kPush, 0, 8, 216, 50, 14, IDC_CONFIG_LOAD},
    {"BUTTON", "Save", kPush, 0, 64, 216, 50, 14, IDC_CONFIG_SAVE},
    {"BUTTON", "Done", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 186, 216, 50, 14, IDOK},
    {"BUTTON", "Cancel", kPush, 0, 242, 216, 50, 14, IDCANCEL},
};

const DialogTemplateDef kConfigTemplate = ProgramDialogTemplate(
    "DLG_SETPROGCONFIG", DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 300,
    238, "Program Configuration Setup", kConfigItems);

struct FolderControl {
    int id;
    char (DocSettingsRecord::*field)[256];
};
const FolderControl kFolderControls[] = {
    {IDC_CONFIG_EDIT_FOLDER, &DocSettingsRecord::editFolder},
    {IDC_CONFIG_BACKGROUND_FOLDER, &DocSettingsRecord::backgroundFolder},
    {IDC_CONFIG_TEXTURE_FOLDER, &DocSettingsRecord::textureFolder},
    {IDC_CONFIG_EFFECTS_FOLDER, &DocSettingsRecord::effectsFolder},
    {IDC_CONFIG_CLIPART_FOLDER, &DocSettingsRecord::clipartFolder},
    {IDC_CONFIG_SOUND_FOLDER, &DocSettingsRecord::soundFolder},
    {IDC_CONFIG_VIDEO_FOLDER, &DocSettingsRecord::videoFolder},
};

struct CheckControl {
    int id;
    uint16_t DocSettingsRecord::*field;
};
const CheckControl kCheckControls[] = {
    {IDC_CONFIG_PLAY_WORD28, &DocSettingsRecord::playWord28},
    {IDC_CONFIG_PLAY_WORD30, &DocSettingsRecord::playWord30},
    {IDC_CONFIG_OPTION36, &DocSettingsRecord::option36},
    {IDC_CONFIG_OPTION38, &DocSettingsRecord::option38},
};

struct NumberControl {
    int id;
    uint16_t DocSettingsRecord::*field;
};
const NumberControl kNumberControls[] = {
    {IDC_CONFIG_PLAY_WORD32, &DocSettingsRecord::playWord32},
    {IDC_CONFIG_PLAY_WORD34, &DocSettingsRecord::playWord34},
};

char g_savedMenuBackgroundPath[256];
int g_rememberedPrintUnit = 0;

// A folder as its field shows it: the stored text (terminated within the field) in the
// form paths are shown in, cut to what the field holds.
std::string ShownFolder(const DocSettingsRecord &d, const FolderControl &c) {
    char folder[256];
    std::memcpy(folder, d.*c.field, 255);
    folder[255] = 0;
    return PathForDisplay(folder).substr(0, 255);
}

void FillConfigDialog(HWND dialog) {
    DocSettingsRecord &d = ProgramConfig.document;
    CheckDlgButton(dialog, IDC_CONFIG_RIGHT_TO_LEFT, d.textRightToLeft ? BST_CHECKED : BST_UNCHECKED);
    for (const FolderControl &c : kFolderControls)
        SetDlgItemTextA(dialog, c.id, ShownFolder(d, c).c_str());
    for (const CheckControl &c : kCheckControls)
        CheckDlgButton(dialog, c.id, d.*c.field ? BST_CHECKED : BST_UNCHECKED);
    // Numbers are stored one below what the user sees, so what is shown reads back as it was.
    for (const NumberControl &c : kNumberControls)
        SetDlgItemInt(dialog, c.id, static_cast<UINT>(d.*c.field) + 1, FALSE);
    CheckDlgButton(dialog, IDC_CONFIG_SERIAL_ON, ProgramConfig.serialOn ? BST_CHECKED : BST_UNCHECKED);
}

void ReadSerialSwitch(HWND dialog) {
    ProgramConfig.serialOn = IsDlgButtonChecked(dialog, IDC_CONFIG_SERIAL_ON) == BST_CHECKED ? 1 : 0;
    if (ProgramConfig.serialOn) {
        // A port that failed to open has nothing to drain.
        if (SerialIsPortOpen() || SerialOpenPort() == 0)
            DrainSerialPort();
    } else {
        CloseSerialPortDrained();
    }
}

void ReadConfigDialog(HWND dialog) {
    DocSettingsRecord &d = ProgramConfig.document;
    d.textRightToLeft = IsDlgButtonChecked(dialog, IDC_CONFIG_RIGHT_TO_LEFT) == BST_CHECKED ? 1 : 0;
    for (const CheckControl &c : kCheckControls)
        d.*c.field = IsDlgButtonChecked(dialog, c.id) == BST_CHECKED ? 1 : 0;
    for (const NumberControl &c : kNumberControls) {
        BOOL translated = FALSE;
        UINT n = GetDlgItemInt(dialog, c.id, &translated, FALSE);
        if (!translated || n < 1 || n > 8)
            n = 6;
        d.*c.field = static_cast<uint16_t>(n - 1);
    }
    for (const FolderControl &c : kFolderControls) {
        char folder[256] = {};
        GetDlgItemTextA(dialog, c.id, folder, sizeof folder);
        // A field left as it was shown keeps the folder as it is stored; only a typed one
        // replaces it.
        if (ShownFolder(d, c) == folder)
            continue;
        std::memcpy(d.*c.field, folder, sizeof folder);
    }
    ReadSerialSwitch(dialog);
}

void ChoosePrintUnit(HWND dialog, int clicked, int other) {
    if (IsDlgButtonChecked(dialog, clicked) == BST_CHECKED)
        return;
    CheckDlgButton(dialog, clicked, BST_CHECKED);
    CheckDlgButton(dialog, other, BST_UNCHECKED);
}

// A changed unit re-lays the print page when there is a printer to measure.
void ApplyPrintUnit(HWND dialog) {
    PrintUnit = IsDlgButtonChecked(dialog, IDC_CONFIG_UNIT_MM) == BST_CHECKED ? 0 : 1;
    if (PrintUnit == g_rememberedPrintUnit || !PrinterDeviceName[0])
        return;
    HDC printer = CreateDCA(PrinterDriverName, PrinterDeviceName, PrinterPortName, nullptr);
    if (!printer)
        return;
    ReadPrinterPageMetrics(printer);
    RecomputePrintLayout();
    RefreshPrintWndEdits();
    if (CurrentMainPanel && CurrentMainPanel == PanelWindows[kPanelPrintWnd])
        DrawPrintUnitLabel(CurrentMainPanel);
    DeleteDC(printer);
}

void RestoreFromCopy() {
    FreeEffectSetSounds(&ProgramConfig.document.defaultPage.effects);
    ProgramConfig = ProgramConfigCopy;
    CopyEffectSetSounds(&ProgramConfig.document.defaultPage.effects,
                        &ProgramConfigCopy.document.defaultPage.effects);
    std::memcpy(MenuBackgroundPath, g_savedMenuBackgroundPath, sizeof g_savedMenuBackgroundPath);
}

} // namespace

INT_PTR ProgramConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        for (const FolderControl &c : kFolderControls)
            SendDlgItemMessageA(dialog, c.id, EM_LIMITTEXT, 255, 0);
        FillConfigDialog(dialog);
        CheckDlgButton(dialog, IDC_CONFIG_UNIT_INCH, PrintUnit == 1 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_CONFIG_UNIT_MM, PrintUnit == 1 ? BST_UNCHECKED : BST_CHECKED);
        g_rememberedPrintUnit = PrintUnit;
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            ReadConfigDialog(dialog);
            ApplyPrintUnit(dialog);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            RestoreFromCopy();
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDC_CONFIG_LOAD:
            LoadProgramConfig();
            FillConfigDialog(dialog);
            return TRUE;
        case IDC_CONFIG_SAVE:
            ReadConfigDialog(dialog);
            SaveProgramConfig();
            FillConfigDialog(dialog);
            return TRUE;
        case IDC_CONFIG_UNIT_INCH:
            ChoosePrintUnit(dialog, IDC_CONFIG_UNIT_INCH, IDC_CONFIG_UNIT_MM);
            return TRUE;
        case IDC_CONFIG_UNIT_MM:
            ChoosePrintUnit(dialog, IDC_CONFIG_UNIT_MM, IDC_CONFIG_UNIT_INCH);
            return TRUE;
        case IDC_CONFIG_MENU_BACKGROUND:
            ChooseMenuBackgroundImage(dialog);
            return TRUE;
        case IDC_CONFIG_SERIAL_SETTINGS:
            OpenSerialSettingsDialog(dialog);
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // The system menu's close neither reads back nor restores.
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

void RegisterProgramConfigDialogs() {
    RegisterDialogTemplate(&kConfigTemplate);
    RegisterSerialSettingsDialog();
}

void OpenProgramConfigDialog(HWND owner) {
    FreeEffectSetSounds(&ProgramConfigCopy.document.defaultPage.effects);
    ProgramConfigCopy = ProgramConfig;
    CopyEffectSetSounds(&ProgramConfigCopy.document.defaultPage.effects,
                        &ProgramConfig.document.defaultPage.effects);
    std::memcpy(g_savedMenuBackgroundPath, MenuBackgroundPath, sizeof g_savedMenuBackgroundPath);
    HWND over = EditCanvasWindow ? EditCanvasWindow : owner;
    DialogBoxParamA(ProgramInstance, "DLG_SETPROGCONFIG", over, ProgramConfigDialogProc, 0);
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRefocusTimer, 10, nullptr);
}

void PreferencesCommand() {
    // Preferences edits the open document's settings; its Save keeps them for new documents.
    FreeEffectSetSounds(&ProgramConfig.document.defaultPage.effects);
    ProgramConfig.document = DocumentSettings;
    CopyEffectSetSounds(&ProgramConfig.document.defaultPage.effects, &DocumentSettings.defaultPage.effects);
    OpenProgramConfigDialog(EditCanvasWindow);
    FreeEffectSetSounds(&DocumentSettings.defaultPage.effects);
    DocumentSettings = ProgramConfig.document;
    CopyEffectSetSounds(&DocumentSettings.defaultPage.effects, &ProgramConfig.document.defaultPage.effects);
}
