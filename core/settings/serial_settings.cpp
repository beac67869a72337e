// The configuration's RS-232C settings: the serial layer's codes for them, applying them to
// the port, the drain before every close, and the dialog DLG_RS232C_SETTING.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/settings/config.h"
#include "core/files/dialog_template.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "media/media.h"
#include "platform/controls/control.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

// Turns the RS-232C values in ProgramConfig into the serial layer's codes, applies them to the
// port and lets the user edit them in a modal dialog. OpenSerialSettingsDialog backs up the
// configuration before the dialog runs. Radio clicks write to ProgramConfig at once, while the
// edit boxes are read only on OK. OK then calls ApplySerialSettings, which drains and closes an
// open port, sets the new values and reopens the port if serialOn is set; Cancel copies the
// backed-up fields back.
uint16_t SerialBaudCode(uint16_t baud) {
    switch (baud) {
    case 1200:
        return 64;
    case 2400:
        return 256;
    case 4800:
        return 512;
    case 19200:
        return 8192;
    case 38400:
        return 16384;
    // Any rate not listed is treated as 9600, so 14400 also gives 2048.
    default:
        return 2048; // 9600
    }
}

// 0 and 1 map to themselves and every other value to 2, so an out-of-range setting still yields
// one of the three codes.
uint16_t SerialParityCode(uint16_t parity) {
    return parity == 0 ? 0 : parity == 1 ? 1 : 2;
}

uint16_t SerialDataBitsCode(uint16_t dataBits) {
    return dataBits == 7 ? 2 : 3;
}

// The code is not the count: 1 stop bit gives 0, and 2, like any other value, gives 1.
uint16_t SerialStopBitsCode(uint16_t stopBits) {
    return stopBits == 1 ? 0 : 1;
}

// Stops as soon as all data is out, or after kSerialDrainPolls polls, so a port that never empties
// cannot hang the program.
void DrainSerialPort() {
    for (int i = 0; i < kSerialDrainPolls; i++)
        if (SerialIsAllDataOut())
            break;
}

void CloseSerialPortDrained() {
    if (!SerialIsPortOpen())
        return;
    // Closing comes after the drain, to give bytes still waiting a chance to be sent.
    DrainSerialPort();
    SerialClosePort();
}

void ApplySerialSettings() {
    // The port is closed before anything is set, so the new values take effect with the open
    // below. With serialOn clear it simply stays closed.
    CloseSerialPortDrained();
    SerialSetAddress(ProgramConfig.serialAddress);
    SerialSetIrq(ProgramConfig.serialIrq);
    SerialSetBaudCode(SerialBaudCode(ProgramConfig.serialBaud));
    SerialSetParityCode(SerialParityCode(ProgramConfig.serialParity));
    SerialSetDataBitsCode(SerialDataBitsCode(ProgramConfig.serialDataBits));
    SerialSetStopBitsCode(SerialStopBitsCode(ProgramConfig.serialStopBits));
    if (!ProgramConfig.serialOn)
        return;
    // Zero from SerialOpenPort means the port is open; any other result is reported to the user.
    if (SerialOpenPort() == 0)
        DrainSerialPort();
    else
        ShowMessageEntry(EditCanvasWindow, 80, 79, MB_OK);
}

// ---- DLG_RS232C_SETTING --------------------------------------------------------------------
namespace {

constexpr DWORD kRadio = WS_TABSTOP | BS_AUTORADIOBUTTON;

// WS_GROUP on the first button of each radio set separates the sets. Without it, choosing a stop
// bit would also clear the parity choice, as automatic radio buttons uncheck the others in their
// group. The one on OK ends the data-bits set.
const DialogItemTemplate kSerialItems[] = {
    {"STATIC", "I/O Address :", SS_LEFT, 0, 10, 12, 50, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 64, 10, 60, 12, IDC_SERIAL_ADDRESS},
    {"STATIC", "IRQ Number :", SS_LEFT, 0, 10, 28, 50, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 64, 26, 60, 12, IDC_SERIAL_IRQ},
    {"STATIC", "BAUD (bps) :", SS_LEFT, 0, 10, 44, 50, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 64, 42, 60, 12, IDC_SERIAL_BAUD},
    {"BUTTON", "Parity None", kRadio | WS_GROUP, 0, 10, 64, 56, 10, IDC_SERIAL_PARITY_NONE},
    {"BUTTON", "Parity Odd", kRadio, 0, 70, 64, 56, 10, IDC_SERIAL_PARITY_ODD},
    {"BUTTON", "Parity Even", kRadio, 0, 130, 64, 56, 10, IDC_SERIAL_PARITY_EVEN},
    {"BUTTON", "1 Stop Bit", kRadio | WS_GROUP, 0, 10, 80, 56, 10, IDC_SERIAL_STOP_1},
    {"BUTTON", "2 Stop Bits", kRadio, 0, 70, 80, 56, 10, IDC_SERIAL_STOP_2},
    {"BUTTON", "7 Data Bits", kRadio | WS_GROUP, 0, 10, 96, 56, 10, IDC_SERIAL_DATA_7},
    {"BUTTON", "8 Data Bits", kRadio, 0, 70, 96, 56, 10, IDC_SERIAL_DATA_8},
    {"BUTTON", "OK", WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 50, 116, 50, 14, IDOK},
    {"BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 106, 116, 50, 14, IDCANCEL},
};

const DialogTemplateDef kSerialTemplate = ProgramDialogTemplate(
    "DLG_RS232C_SETTING", DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 196,
    138, "RS232C Port Setting", kSerialItems);

// The serial fields as the dialog found them, for Cancel.
ProgramConfigRecord g_serialBackup;

void FillSerialDialog(HWND dialog) {
    char address[32];
    std::snprintf(address, sizeof address, "0x%X", static_cast<unsigned>(ProgramConfig.serialAddress));
    SetDlgItemTextA(dialog, IDC_SERIAL_ADDRESS, address);
    SetDlgItemInt(dialog, IDC_SERIAL_IRQ, ProgramConfig.serialIrq, FALSE);
    SetDlgItemInt(dialog, IDC_SERIAL_BAUD, ProgramConfig.serialBaud, FALSE);
    // The three parity identifiers must be consecutive and in the order none, odd, even, because
    // the value 0 to 2 is added to the first. A larger stored value checks no button here, and
    // ReadSerialDialog then reads it as 2.
    if (ProgramConfig.serialParity <= 2)
        CheckRadioButton(dialog, IDC_SERIAL_PARITY_NONE, IDC_SERIAL_PARITY_EVEN,
                         IDC_SERIAL_PARITY_NONE + ProgramConfig.serialParity);
    CheckRadioButton(dialog, IDC_SERIAL_STOP_1, IDC_SERIAL_STOP_2,
                     ProgramConfig.serialStopBits == 1 ? IDC_SERIAL_STOP_1 : IDC_SERIAL_STOP_2);
    CheckRadioButton(dialog, IDC_SERIAL_DATA_7, IDC_SERIAL_DATA_8,
                     ProgramConfig.serialDataBits == 7 ? IDC_SERIAL_DATA_7 : IDC_SERIAL_DATA_8);
}

void ReadSerialDialog(HWND dialog) {
    BOOL translated = FALSE;
    const UINT baud = GetDlgItemInt(dialog, IDC_SERIAL_BAUD, &translated, FALSE);
    // Text that is not a number leaves translated FALSE, and it falls back to 9600 just as an
    // unlisted rate does.
    const bool listed = translated && (baud == 1200 || baud == 2400 || baud == 4800 || baud == 9600 ||
                                       baud == 19200 || baud == 38400);
    ProgramConfig.serialBaud = static_cast<uint16_t>(listed ? baud : 9600);
    // An address that is not "0x" and hexadecimal digits (or does not fit a word) keeps
    // the stored one.
    char text[120] = {};
    GetDlgItemTextA(dialog, IDC_SERIAL_ADDRESS, text, sizeof text);
    unsigned address = 0;
    char tail = 0;
    // The extra %c catches anything after the digits: "0x3F8" converts one item and is stored as
    // 1016, while "0x3F8h" converts two and is refused. "0x1FFFF" converts one item but is too
    // large for 16 bits.
    if (std::sscanf(text, "0x%X%c", &address, &tail) == 1 && address <= 0xFFFF)
        ProgramConfig.serialAddress = static_cast<uint16_t>(address);
    const UINT irq = GetDlgItemInt(dialog, IDC_SERIAL_IRQ, &translated, FALSE);
    // An empty, non-numeric or too large entry keeps the stored IRQ number.
    if (translated && irq <= 0xFFFF)
        ProgramConfig.serialIrq = static_cast<uint16_t>(irq);
    ProgramConfig.serialParity = IsDlgButtonChecked(dialog, IDC_SERIAL_PARITY_NONE)  ? 0
                                 : IsDlgButtonChecked(dialog, IDC_SERIAL_PARITY_ODD) ? 1
                                                                                     : 2;
    ProgramConfig.serialStopBits = IsDlgButtonChecked(dialog, IDC_SERIAL_STOP_1) ? 1 : 2;
    ProgramConfig.serialDataBits = IsDlgButtonChecked(dialog, IDC_SERIAL_DATA_7) ? 7 : 8;
}

} // namespace

INT_PTR SerialSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // 119 characters plus the terminator fill the 120-byte buffer that ReadSerialDialog reads
        // into.
        SendDlgItemMessageA(dialog, IDC_SERIAL_ADDRESS, EM_LIMITTEXT, 119, 0);
        FillSerialDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_SERIAL_PARITY_NONE:
        case IDC_SERIAL_PARITY_ODD:
        case IDC_SERIAL_PARITY_EVEN:
            ProgramConfig.serialParity = static_cast<uint16_t>(LOWORD(wParam) - IDC_SERIAL_PARITY_NONE);
            FillSerialDialog(dialog);
            return TRUE;
        case IDC_SERIAL_STOP_1:
        case IDC_SERIAL_STOP_2:
            ProgramConfig.serialStopBits = LOWORD(wParam) == IDC_SERIAL_STOP_1 ? 1 : 2;
            FillSerialDialog(dialog);
            return TRUE;
        case IDC_SERIAL_DATA_7:
        case IDC_SERIAL_DATA_8:
            ProgramConfig.serialDataBits = LOWORD(wParam) == IDC_SERIAL_DATA_7 ? 7 : 8;
            FillSerialDialog(dialog);
            return TRUE;
        case IDOK:
            // The dialog must be read before the settings are applied, because ApplySerialSettings
            // takes its values from ProgramConfig and not from the controls.
            ReadSerialDialog(dialog);
            ApplySerialSettings();
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            // Only the serial fields can have changed here; the rest (with its sound
            // handles) stays as it is.
            std::memcpy(&ProgramConfig, &g_serialBackup, offsetof(ProgramConfigRecord, document));
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // Keeps what the clicks wrote, without applying it.
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

void OpenSerialSettingsDialog(HWND parent) {
    // Taken before the dialog opens, since the first radio click already changes ProgramConfig.
    // Cancel copies back only what lies ahead of the document member, so a new serial field has to
    // be placed before it.
    g_serialBackup = ProgramConfig;
    DialogBoxParamA(ProgramInstance, "DLG_RS232C_SETTING", parent, SerialSettingsDialogProc, 0);
    if (parent)
        SetFocus(parent);
}

// The template's name has to stay the same as the one OpenSerialSettingsDialog passes to
// DialogBoxParamA.
void RegisterSerialSettingsDialog() {
    RegisterDialogTemplate(&kSerialTemplate);
}
