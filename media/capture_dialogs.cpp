// The capture window's three dialogs: capture settings (#2400), audio format (#2500) and the
// size set aside for the capture file (#2600). Each checks what was typed before anything is
// stored; a refused value is written back, takes the focus and the dialog stays open.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/files/dialog_template.h"
#include "core/shell/message_table.h"
#include "media/capture_window.h"
#include "media/media.h"
#include "platform/controls/control.h"
#include "platform/kernel/file.h"
#include "platform/kernel/system.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

namespace {

// Three modal dialogs are built from item tables and run by one dialog procedure each. The
// settings and file size dialogs exchange values with the shared CaptureWindow state, while the
// audio format dialog edits a WAVEFORMATEX handed in through lParam. On opening, the controls are
// filled from that data; on OK the fields are checked first and stored afterwards, so a refused
// value leaves the data as it was. RegisterCaptureDialogs has to run before a dialog is started by
// its number. A dialog ends with 1 when its values were stored and 0 on Cancel, and the caller
// acts on 1.
constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kCheck = WS_TABSTOP | BS_AUTOCHECKBOX;
// WS_GROUP starts a new radio group, and the following kRadio buttons belong to it until the next
// WS_GROUP. Without it on the first button of a set, choosing a mouse button would clear the
// chosen stop key.
constexpr DWORD kFirstRadio = WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
// ES_NUMBER stops letters from being typed but not from being pasted, and it sets no range, so
// ReadChecked still has to test the field.
constexpr DWORD kNumber = kDialogEditStyle | ES_NUMBER;
constexpr DWORD kOk = WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON;
constexpr DWORD kCancel = WS_TABSTOP | BS_PUSHBUTTON;

const DialogItemTemplate kSettingsItems[] = {
    {"STATIC", "Frame Rate(&F):", SS_LEFT, 0, 8, 10, 62, 8, -1},
    {"EDIT", "", kNumber, 0, 72, 8, 30, 12, IDC_CAP_FRAME_RATE},
    {"BUTTON", "End Time(&E)", kCheck, 0, 116, 9, 60, 10, IDC_CAP_TIME_LIMIT},
    {"STATIC", "Second(&S)", SS_LEFT, 0, 126, 26, 42, 8, IDC_CAP_SECONDS_LABEL},
    {"EDIT", "", kNumber, 0, 170, 24, 34, 12, IDC_CAP_SECONDS},
    {"BUTTON", "Capture Audio(&C)", kCheck, 0, 8, 26, 96, 10, IDC_CAP_AUDIO},
    {"STATIC", "Buffer Size(&B):", SS_LEFT, 0, 8, 46, 62, 8, -1},
    {"EDIT", "", kNumber, 0, 72, 44, 30, 12, IDC_CAP_BUFFERS},
    {"STATIC", "Max discardable\nFrame Number(&D):", SS_LEFT, 0, 8, 62, 64, 18, -1},
    {"EDIT", "", kNumber, 0, 72, 64, 30, 12, IDC_CAP_DROP},
    {"BUTTON", "Stop Key", BS_GROUPBOX, 0, 8, 84, 100, 46, -1},
    {"BUTTON", "ES&C", kFirstRadio, 0, 16, 96, 80, 10, IDC_CAP_KEY_ESC},
    {"BUTTON", "SPACE(&P)", kRadio, 0, 16, 106, 80, 10, IDC_CAP_KEY_SPACE},
    {"BUTTON", "F&8", kRadio, 0, 16, 116, 80, 10, IDC_CAP_KEY_F8},
    {"BUTTON", "Stop Mouse Button", BS_GROUPBOX, 0, 116, 84, 100, 46, -1},
    {"BUTTON", "Left(&L)", kFirstRadio, 0, 124, 98, 80, 10, IDC_CAP_MOUSE_LEFT},
    {"BUTTON", "Right(&R)", kRadio, 0, 124, 110, 80, 10, IDC_CAP_MOUSE_RIGHT},
    {"BUTTON", "Start Capture Dialog(&H)", kCheck | WS_GROUP, 0, 8, 138, 110, 10, IDC_CAP_CONFIRM},
    {"BUTTON", "OK(&O)", kOk, 0, 124, 136, 44, 14, IDOK},
    {"BUTTON", "Cancel(&C)", kCancel, 0, 172, 136, 44, 14, IDCANCEL},
};

const DialogItemTemplate kAudioItems[] = {
    {"BUTTON", "Sample Rate", BS_GROUPBOX, 0, 6, 6, 60, 48, -1},
    {"BUTTON", "&8 bit", kFirstRadio, 0, 12, 18, 50, 10, IDC_AUDIO_8BIT},
    {"BUTTON", "1&6 bit", kRadio, 0, 12, 30, 50, 10, IDC_AUDIO_16BIT},
    {"BUTTON", "Channel", BS_GROUPBOX, 0, 72, 6, 60, 48, -1},
    {"BUTTON", "Mono(&M)", kFirstRadio, 0, 78, 18, 50, 10, IDC_AUDIO_MONO},
    {"BUTTON", "Stereo(&S)", kRadio, 0, 78, 30, 50, 10, IDC_AUDIO_STEREO},
    {"BUTTON", "Frequency", BS_GROUPBOX, 0, 138, 6, 60, 48, -1},
    {"BUTTON", "&11 kHz", kFirstRadio, 0, 144, 18, 50, 10, IDC_AUDIO_11KHZ},
    {"BUTTON", "&22 kHz", kRadio, 0, 144, 29, 50, 10, IDC_AUDIO_22KHZ},
    {"BUTTON", "&44 kHz", kRadio, 0, 144, 40, 50, 10, IDC_AUDIO_44KHZ},
    {"BUTTON", "OK(&O)", kOk, 0, 54, 62, 44, 14, IDOK},
    {"BUTTON", "Cancel(&C)", kCancel, 0, 106, 62, 44, 14, IDCANCEL},
};

// The size field does not name ES_NUMBER as kNumber does; FollowFileSizeField replaces text that
// is not a whole number.
const DialogItemTemplate kFileSizeItems[] = {
    {"STATIC", "Enter the amount of disk space to set ", SS_LEFT, 0, 8, 6, 170, 8, -1},
    {"STATIC", "aside for the capture file.  Existing video", SS_LEFT, 0, 8, 15, 170, 8, -1},
    {"STATIC", "data in the file will be lost.", SS_LEFT, 0, 8, 24, 170, 8, -1},
    {"STATIC", "Disk Space :", SS_LEFT, 0, 8, 42, 50, 8, -1},
    {"STATIC", "", SS_RIGHT, 0, 60, 42, 50, 8, IDC_FILE_DISK_SPACE},
    {"STATIC", "MBytes", SS_LEFT, 0, 116, 42, 40, 8, -1},
    {"STATIC", "File Size  :", SS_LEFT, 0, 8, 58, 50, 8, -1},
    {"EDIT", "", kDialogEditStyle | ES_RIGHT, 0, 60, 56, 50, 12, IDC_FILE_SIZE},
    {"STATIC", "MBytes", SS_LEFT, 0, 116, 58, 40, 8, -1},
    {"BUTTON", "OK", kOk, 0, 44, 78, 44, 14, IDOK},
    {"BUTTON", "Cancel", kCancel, 0, 96, 78, 44, 14, IDCANCEL},
};

// The number here is the one EditCaptureSettings gives to DialogBoxParamA, so the two must change
// together. The same holds for 2500 and 2600 below.
const DialogTemplateDef kSettingsTemplate =
    ProgramDialogTemplate(MAKEINTRESOURCEA(2400), kDialogStyle, 224, 156, "Capture Settings", kSettingsItems);
const DialogTemplateDef kAudioTemplate =
    ProgramDialogTemplate(MAKEINTRESOURCEA(2500), kDialogStyle, 204, 82, "Audio Format", kAudioItems);
const DialogTemplateDef kFileSizeTemplate =
    ProgramDialogTemplate(MAKEINTRESOURCEA(2600), kDialogStyle, 184, 98, "Set File Size", kFileSizeItems);

bool Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}
void Check(HWND dialog, int id, bool on) {
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}
void Enable(HWND dialog, int id, bool on) {
    if (HWND item = GetDlgItem(dialog, id))
        EnableWindow(item, on ? TRUE : FALSE);
}

// Frames per second and microseconds per frame, each rounded from the other.
UINT RateFromMicroseconds(DWORD microseconds) {
    // Adding 0.5 before the cast rounds to the nearest whole rate: 66667 microseconds give 15.
    // Zero microseconds give 0 instead of a division by zero.
    return microseconds ? static_cast<UINT>(1000000.0 / microseconds + 0.5) : 0;
}
DWORD MicrosecondsFromRate(UINT rate) {
    // The rate must not be 0; AcceptSettings guarantees 1..99. A rate of 30 gives 33333, which
    // RateFromMicroseconds turns back into 30.
    return static_cast<DWORD>(1000000.0 / rate + 0.5);
}

// The field's value when it is a number within low..high; otherwise the value read is
// written back, the field takes the focus with its text selected, and a beep sounds.
bool ReadChecked(HWND dialog, int id, UINT low, UINT high, UINT beep, UINT *value) {
    // GetDlgItemInt returns 0 both for a typed 0 and for a field it cannot read; translated tells
    // them apart. An empty field is therefore refused even where low is 0, and shows 0 afterwards.
    BOOL translated = FALSE;
    const UINT v = GetDlgItemInt(dialog, id, &translated, FALSE);
    if (translated && v >= low && v <= high) {
        *value = v;
        return true;
    }
    // On refusal *value is left untouched, so callers must return without using it.
    SetDlgItemInt(dialog, id, v, FALSE);
    if (HWND item = GetDlgItem(dialog, id)) {
        SetFocus(item);
        SendMessageA(item, EM_SETSEL, 0, -1);
    }
    MessageBeep(beep);
    return false;
}

// Shows CaptureWindow.parms, which EditCaptureSettings has just read from the child, along with
// the status it refreshed.
void OpenSettings(HWND dialog) {
    const CAPTUREPARMS &p = CaptureWindow.parms;
    SetDlgItemInt(dialog, IDC_CAP_FRAME_RATE, RateFromMicroseconds(p.dwRequestMicroSecPerFrame), FALSE);
    Check(dialog, IDC_CAP_MOUSE_LEFT, p.fAbortLeftMouse);
    // One radio group can show one choice, so the left button wins when both abort flags are set.
    Check(dialog, IDC_CAP_MOUSE_RIGHT, !p.fAbortLeftMouse && p.fAbortRightMouse);
    // A stop key other than these three leaves the whole group unchecked, and AcceptSettings then
    // stores 0 unless the user picks one.
    Check(dialog, IDC_CAP_KEY_ESC, p.vKeyAbort == VK_ESCAPE);
    Check(dialog, IDC_CAP_KEY_SPACE, p.vKeyAbort == VK_SPACE);
    Check(dialog, IDC_CAP_KEY_F8, p.vKeyAbort == VK_F8);
    Check(dialog, IDC_CAP_TIME_LIMIT, p.fLimitEnabled);
    Enable(dialog, IDC_CAP_SECONDS_LABEL, p.fLimitEnabled);
    Enable(dialog, IDC_CAP_SECONDS, p.fLimitEnabled);
    // With no limit the field stays empty. Someone who then ticks End Time must type a number,
    // since ReadChecked refuses an empty field.
    if (p.fLimitEnabled)
        SetDlgItemInt(dialog, IDC_CAP_SECONDS, p.wTimeLimit, FALSE);
    // Without audio hardware the box is greyed but keeps its check mark, and AcceptSettings still
    // reads that mark.
    Enable(dialog, IDC_CAP_AUDIO, CaptureWindow.status.fAudioHardware);
    Check(dialog, IDC_CAP_AUDIO, p.fCaptureAudio);
    Check(dialog, IDC_CAP_CONFIRM, p.fMakeUserHitOKToCapture);
    SetDlgItemInt(dialog, IDC_CAP_DROP, p.wPercentDropForError, FALSE);
    SetDlgItemInt(dialog, IDC_CAP_BUFFERS, p.wNumVideoRequested, FALSE);
}

void AcceptSettings(HWND dialog) {
    const bool limit = Checked(dialog, IDC_CAP_TIME_LIMIT);
    UINT rate = 0, seconds = 0, drop = 0, buffers = 0;
    // The four fields are read into locals before parms is touched. A bad buffer count, the last
    // one tested, thus cannot leave a new frame rate stored beside old values.
    if (!ReadChecked(dialog, IDC_CAP_FRAME_RATE, 1, 99, MB_ICONQUESTION, &rate))
        return;
    // The seconds matter only with the limit on; otherwise the disabled, possibly empty field is
    // skipped and the old wTimeLimit is kept.
    if (limit && !ReadChecked(dialog, IDC_CAP_SECONDS, 1, 3600, MB_ICONQUESTION, &seconds))
        return;
    if (!ReadChecked(dialog, IDC_CAP_DROP, 0, 99, MB_OK, &drop))
        return;
    if (!ReadChecked(dialog, IDC_CAP_BUFFERS, 1, 32766, MB_ICONQUESTION, &buffers))
        return;
    CAPTUREPARMS &p = CaptureWindow.parms;
    p.dwRequestMicroSecPerFrame = MicrosecondsFromRate(rate);
    p.fLimitEnabled = limit;
    if (limit)
        p.wTimeLimit = seconds;
    p.wPercentDropForError = drop;
    p.wNumVideoRequested = buffers;
    p.fAbortLeftMouse = Checked(dialog, IDC_CAP_MOUSE_LEFT);
    p.fAbortRightMouse = Checked(dialog, IDC_CAP_MOUSE_RIGHT);
    // Zero stands when no key button is checked, so no stop key is set.
    p.vKeyAbort = 0;
    if (Checked(dialog, IDC_CAP_KEY_ESC))
        p.vKeyAbort = VK_ESCAPE;
    else if (Checked(dialog, IDC_CAP_KEY_SPACE))
        p.vKeyAbort = VK_SPACE;
    else if (Checked(dialog, IDC_CAP_KEY_F8))
        p.vKeyAbort = VK_F8;
    p.fCaptureAudio = Checked(dialog, IDC_CAP_AUDIO);
    p.fMakeUserHitOKToCapture = Checked(dialog, IDC_CAP_CONFIRM);
    // No stepped capture and no DOS memory here.
    p.fMCIControl = FALSE;
    p.fStepMCIDevice = FALSE;
    p.dwMCIStartTime = 0;
    p.dwMCIStopTime = 0;
    p.fUsingDOSMemory = FALSE;
    // The result 1 makes EditCaptureSettings send parms to the child. Every refusal above returns
    // before this, which keeps the dialog open.
    EndDialog(dialog, 1);
}

// The caller's format block, stored by WM_INITDIALOG. It is null when the dialog was started with
// lParam 0, and the block must outlive the dialog.
WAVEFORMATEX *DialogFormat(HWND dialog) {
    return reinterpret_cast<WAVEFORMATEX *>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void OpenAudioFormat(HWND dialog, const WAVEFORMATEX &f) {
    Check(dialog, IDC_AUDIO_MONO, f.nChannels == 1);
    Check(dialog, IDC_AUDIO_STEREO, f.nChannels == 2);
    Check(dialog, IDC_AUDIO_8BIT, f.wBitsPerSample == 8);
    Check(dialog, IDC_AUDIO_16BIT, f.wBitsPerSample == 16);
    // Whole division maps 11025 to 1, 22050 to 2 and 44100 to 4. Nearby rates fall in with them,
    // as 48000 also gives 4, while 8000 gives 0 and leaves no frequency checked.
    const DWORD step = f.nSamplesPerSec / 11025;
    Check(dialog, IDC_AUDIO_11KHZ, step == 1);
    Check(dialog, IDC_AUDIO_22KHZ, step == 2);
    Check(dialog, IDC_AUDIO_44KHZ, step == 4);
}

void AcceptAudioFormat(HWND dialog, WAVEFORMATEX *f) {
    const bool bits = Checked(dialog, IDC_AUDIO_8BIT) || Checked(dialog, IDC_AUDIO_16BIT);
    const bool channels = Checked(dialog, IDC_AUDIO_MONO) || Checked(dialog, IDC_AUDIO_STEREO);
    const bool rate = Checked(dialog, IDC_AUDIO_11KHZ) || Checked(dialog, IDC_AUDIO_22KHZ) ||
                      Checked(dialog, IDC_AUDIO_44KHZ);
    // A group can be unchecked when the incoming format matched none of its buttons. OK is refused
    // until each of the three groups has a choice, so the fallbacks below (mono, 8 bit, 11025)
    // stand for a button that really was checked.
    if (!bits || !channels || !rate) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    // With no format block there is nothing to fill, yet the dialog still ends with 1.
    if (f) {
        f->wFormatTag = WAVE_FORMAT_PCM;
        f->nChannels = Checked(dialog, IDC_AUDIO_STEREO) ? 2 : 1;
        f->wBitsPerSample = Checked(dialog, IDC_AUDIO_16BIT) ? 16 : 8;
        f->nSamplesPerSec = Checked(dialog, IDC_AUDIO_44KHZ)   ? 44100
                            : Checked(dialog, IDC_AUDIO_22KHZ) ? 22050
                                                               : 11025;
        // The derived fields must follow the chosen ones, block size before byte rate. For 16 bit
        // stereo at 44100 a block is 2 * 16 / 8 = 4 bytes and a second is 176400 bytes.
        f->nBlockAlign = static_cast<WORD>(f->nChannels * f->wBitsPerSample / 8);
        f->nAvgBytesPerSec = f->nSamplesPerSec * f->nBlockAlign;
        f->cbSize = 0;
    }
    EndDialog(dialog, 1);
}

// The size typed may go up to the disk's space and never past what Allocate can carry.
long FileSizeLimit() {
    return CaptureWindow.largestSize < kLargestAllocateMegabytes ? CaptureWindow.largestSize
                                                                 : kLargestAllocateMegabytes;
}

// The capture file's size in bytes: 0 when it cannot be opened; a size that cannot be read
// is said and counts as 0.
uint64_t CaptureFileBytes(const char *name) {
    // Sharing both read and write lets the file be opened while another handle is writing to it,
    // provided that handle shares reading.
    HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD high = 0;
    // INVALID_FILE_SIZE is also the valid low half of some sizes, for instance 4 GB less one byte.
    // Only the last error separates the two cases, so it is cleared before the call and read
    // before CloseHandle can change it.
    SetLastError(ERROR_SUCCESS);
    const DWORD low = GetFileSize(file, &high);
    const bool failed = low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS;
    CloseHandle(file);
    if (failed) {
        ShowMessageEntry(CaptureWindow.frame, 211, 118, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // The high half counts units of 4 GB: high 1 and low 0 make 4294967296. Widening before the
    // shift keeps those bits.
    return (static_cast<uint64_t>(high) << 32) | low;
}

void OpenFileSize(HWND dialog) {
    char name[MAX_PATH + 1] = "";
    // The child's own idea of the capture file comes first; CaptureFileName serves when there is
    // no child or it does not answer.
    if (!CaptureWindow.child || !SendMessageA(CaptureWindow.child, WM_CAP_FILE_GET_CAPTURE_FILE, MAX_PATH,
                                              reinterpret_cast<LPARAM>(name)))
        std::snprintf(name, sizeof name, "%s", CaptureFileName);
    name[MAX_PATH] = 0;
    const uint64_t bytes = CaptureFileBytes(name);
    const int64_t free = GetFreeDiskKilobytes(name);
    if (free >= 0) {
        // The present capture file will be replaced, so its space counts as available. With
        // 2097152 KB free and a file of 104857600 bytes (102400 KB) the result is 2199552 / 1024 =
        // 2148 megabytes.
        const int64_t largest = (free + static_cast<int64_t>(bytes / 1024)) / 1024;
        // A long holds 32 bits on Windows, so larger results are capped instead of turning
        // negative.
        CaptureWindow.largestSize = largest > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<long>(largest);
        char text[32];
        std::snprintf(text, sizeof text, "%ld", CaptureWindow.largestSize);
        SetDlgItemTextA(dialog, IDC_FILE_DISK_SPACE, text);
    } else {
        // Unknown space: the allocation itself says whether the disk can hold the size.
        Enable(dialog, IDC_FILE_DISK_SPACE, false);
        CaptureWindow.largestSize = kLargestAllocateMegabytes;
    }
    char size[32];
    std::snprintf(size, sizeof size, "%llu", static_cast<unsigned long long>(bytes / 1048576));
    // Filling the field sends a change notice that runs FollowFileSizeField, so largestSize must
    // already be set. A file under one megabyte is written as 0 here and then becomes 1.
    SetDlgItemTextA(dialog, IDC_FILE_SIZE, size);
}

// Keeps the size field a whole number within 1..the limit while it is typed.
void FollowFileSizeField(HWND dialog) {
    // SetDlgItemTextA below raises another notice for the same field; the flag makes that nested
    // call return at once and must be cleared on the way out.
    static bool busy = false;
    if (busy)
        return;
    busy = true;
    char text[21] = "";
    GetDlgItemTextA(dialog, IDC_FILE_SIZE, text, sizeof text);
    long long n = 0;
    const char *p = text;
    // Leading digits are gathered until a non-digit. Growth stops once n reaches 10^12, so twenty
    // digits cannot overflow it, and the value is still compared correctly with the limit.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (n < 1000000000000LL)
            n = n * 10 + (*p - '0');
    bool onlyDigits = true;
    for (const char *q = text; *q; ++q)
        if (*q < '0' || *q > '9')
            onlyDigits = false;
    const long limit = FileSizeLimit();
    // An empty field gives n = 0 and becomes 1. With a limit of 100, 250 becomes 100, while 12a
    // has the value 12 but is not all digits and becomes 1.
    if (n < 1) {
        SetDlgItemTextA(dialog, IDC_FILE_SIZE, "1");
    } else if (n > limit) {
        char largest[24];
        std::snprintf(largest, sizeof largest, "%ld", limit);
        SetDlgItemTextA(dialog, IDC_FILE_SIZE, largest);
    } else if (!onlyDigits) {
        SetDlgItemTextA(dialog, IDC_FILE_SIZE, "1");
    }
    busy = false;
}

void AcceptFileSize(HWND dialog) {
    UINT size = 0;
    const long limit = FileSizeLimit();
    // With less than one megabyte available there is no valid range, so ReadChecked is skipped and
    // the beep is given here instead.
    if (limit < 1 ||
        !ReadChecked(dialog, IDC_FILE_SIZE, 1, static_cast<UINT>(limit), MB_ICONEXCLAMATION, &size)) {
        if (limit < 1)
            MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    // fileSize is a WORD, so the limit must stay below 65536 for this cast to keep the value.
    CaptureWindow.fileSize = static_cast<WORD>(size);
    EndDialog(dialog, 1);
}

} // namespace

// The templates have static storage, so the pointers handed over stay valid. The callers in the
// capture window do this right before each DialogBoxParamA, and repeat it every time.
void RegisterCaptureDialogs() {
    RegisterDialogTemplate(&kSettingsTemplate);
    RegisterDialogTemplate(&kAudioTemplate);
    RegisterDialogTemplate(&kFileSizeTemplate);
}

INT_PTR CaptureSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        OpenSettings(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CAP_TIME_LIMIT: {
            // The automatic check box has already changed state when its notice arrives, so this
            // reads the new state.
            const bool on = Checked(dialog, IDC_CAP_TIME_LIMIT);
            Enable(dialog, IDC_CAP_SECONDS_LABEL, on);
            Enable(dialog, IDC_CAP_SECONDS, on);
            return TRUE;
        }
        case IDOK:
            AcceptSettings(dialog);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

INT_PTR AudioFormatDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // lParam carries the format pointer in this message alone; it is kept in DWLP_USER so that
        // the later OK can find it.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        if (const WAVEFORMATEX *f = DialogFormat(dialog))
            OpenAudioFormat(dialog, *f);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            AcceptAudioFormat(dialog, DialogFormat(dialog));
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

INT_PTR FileSizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        OpenFileSize(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // The notification code is not looked at, so focus changes in the field also run the
        // check.
        case IDC_FILE_SIZE:
            FollowFileSizeField(dialog);
            return TRUE;
        case IDOK:
            AcceptFileSize(dialog);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}
