// The "Open Sound File" dialog with its play options and recording.
//
// The options group is the hook's child dialog under the file list. Test plays use a copy of
// the edited record, so the edited record changes only on OK. Pan and volume trackbars move
// in steps of 500 and 100; a stored value between two steps is kept exactly until the author
// moves its trackbar, so opening and closing the dialog never changes a sound.
#include "media/sound_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/document/record_ops.h"
#include "core/files/dialog_template.h"
#include "core/settings/config.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "media/media.h"
#include "media/sound_capture.h"
#include "media/sound_engine.h"
#include "media/sound_internal.h"
#include "media/wave_file.h"
#include "platform/commdlg/commdlg.h"
#include "platform/controls/control.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/presets.h"

namespace {

constexpr DWORD kGroupBox = BS_GROUPBOX;
constexpr DWORD kNumberEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_RIGHT;
constexpr DWORD kShownEdit = WS_BORDER | ES_AUTOHSCROLL | ES_READONLY | ES_RIGHT;
constexpr DWORD kSpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
constexpr DWORD kBar = WS_TABSTOP | TBS_HORZ | TBS_NOTICKS;
constexpr DWORD kPush = WS_TABSTOP | BS_PUSHBUTTON;

const DialogItemTemplate kSoundOptionItems[] = {
    {"BUTTON", "Sound Play Options", kGroupBox, 0, 4, 2, 272, 134, -1},
    {"STATIC", "Frequency", 0, 0, 10, 14, 40, 8, -1},
    {"STATIC", "100 Hz", SS_RIGHT, 0, 50, 14, 26, 8, -1},
    {TRACKBAR_CLASSA, "", kBar, 0, 78, 11, 110, 14, kSoundFrequencyBar},
    {"STATIC", "100 kHz", 0, 0, 190, 14, 30, 8, -1},
    {"STATIC", "", SS_RIGHT, 0, 222, 14, 46, 8, kSoundFrequencyText},
    {"STATIC", "Pan", 0, 0, 10, 32, 40, 8, -1},
    {"STATIC", "Left", SS_RIGHT, 0, 50, 32, 26, 8, -1},
    {TRACKBAR_CLASSA, "", kBar, 0, 78, 29, 110, 14, kSoundPanBar},
    {"STATIC", "Right", 0, 0, 190, 32, 30, 8, -1},
    {"STATIC", "", SS_RIGHT, 0, 222, 32, 46, 8, kSoundPanText},
    {"STATIC", "Volume", 0, 0, 10, 50, 40, 8, -1},
    {"STATIC", "Min", SS_RIGHT, 0, 50, 50, 26, 8, -1},
    {TRACKBAR_CLASSA, "", kBar, 0, 78, 47, 110, 14, kSoundVolumeBar},
    {"STATIC", "Max", 0, 0, 190, 50, 30, 8, -1},
    {"STATIC", "", SS_RIGHT, 0, 222, 50, 46, 8, kSoundVolumeText},
    {"STATIC", "Play Time", 0, 0, 10, 70, 40, 8, -1},
    {"EDIT", "", kShownEdit, 0, 52, 68, 40, 12, kSoundLengthEdit},
    {"STATIC", "( Unit Time = 0.1 sec )", 0, 0, 96, 70, 96, 8, -1},
    {"EDIT", "", kShownEdit, 0, 222, 68, 46, 12, kSoundPositionEdit},
    {"STATIC", "Start Delay", 0, 0, 10, 88, 42, 8, -1},
    {"EDIT", "", kNumberEdit, 0, 52, 86, 34, 12, kSoundDelayEdit},
    {UPDOWN_CLASSA, "", kSpin, 0, 86, 86, 10, 12, kSoundDelaySpin},
    {"STATIC", "Duration", 0, 0, 104, 88, 34, 8, -1},
    {"EDIT", "", kNumberEdit, 0, 138, 86, 34, 12, kSoundDurationEdit},
    {UPDOWN_CLASSA, "", kSpin, 0, 172, 86, 10, 12, kSoundDurationSpin},
    {"STATIC", "Repeat", 0, 0, 190, 88, 28, 8, -1},
    {"EDIT", "", kNumberEdit, 0, 222, 86, 36, 12, kSoundRepeatEdit},
    {UPDOWN_CLASSA, "", kSpin, 0, 258, 86, 10, 12, kSoundRepeatSpin},
    {"STATIC", "Fade In", 0, 0, 10, 106, 42, 8, -1},
    {"EDIT", "", kNumberEdit, 0, 52, 104, 34, 12, kSoundFadeInEdit},
    {UPDOWN_CLASSA, "", kSpin, 0, 86, 104, 10, 12, kSoundFadeInSpin},
    {"STATIC", "Fade Out", 0, 0, 104, 106, 34, 8, -1},
    {"EDIT", "", kNumberEdit, 0, 138, 104, 34, 12, kSoundFadeOutEdit},
    {UPDOWN_CLASSA, "", kSpin, 0, 172, 104, 10, 12, kSoundFadeOutSpin},
    {"STATIC", "( 0 = forever )", 0, 0, 200, 106, 70, 8, -1},
    {"BUTTON", "&Play", kPush, 0, 10, 119, 50, 14, kSoundPlayButton},
    {"BUTTON", "&Stop", kPush, 0, 64, 119, 50, 14, kSoundStopButton},
    {"BUTTON", "Sound Record", kGroupBox, 0, 4, 140, 272, 64, -1},
    {"STATIC", "Filename to save", 0, 0, 10, 153, 62, 8, -1},
    {"EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 74, 151, 194, 12, kSoundRecordNameEdit},
    {"STATIC", "Input Format :", 0, 0, 10, 169, 62, 8, -1},
    {"LISTBOX", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 0, 74, 167, 110, 34, kSoundFormatList},
    {"STATIC", "", 0, 0, 188, 169, 84, 16, kSoundFormatText},
    {"BUTTON", "Record", kPush, 0, 188, 187, 38, 14, kSoundRecordButton},
    {"BUTTON", "Stop", kPush, 0, 230, 187, 38, 14, kSoundRecordStopButton},
};

const DialogTemplateDef kSoundOptionsTemplate = ProgramDialogTemplate(
    "#160", DS_SETFONT | DS_CONTROL | WS_CHILD | WS_CLIPSIBLINGS, 280, 206, "", kSoundOptionItems);

// The option edits with their spins and ranges.
struct OptionField {
    int edit;
    int spin;
    int low;
    int high;
};
constexpr OptionField kDelayField{kSoundDelayEdit, kSoundDelaySpin, -1000, 1000};
constexpr OptionField kDurationField{kSoundDurationEdit, kSoundDurationSpin, 0, 10000};
constexpr OptionField kRepeatField{kSoundRepeatEdit, kSoundRepeatSpin, 0, 10000};
constexpr OptionField kFadeInField{kSoundFadeInEdit, kSoundFadeInSpin, 0, 100};
constexpr OptionField kFadeOutField{kSoundFadeOutEdit, kSoundFadeOutSpin, 0, 100};
constexpr OptionField kOptionFields[] = {kDelayField, kDurationField, kRepeatField, kFadeInField,
                                         kFadeOutField};

SoundRecord SoundDialogRecord{};
char SelectedSoundPath[256] = {};
int OpenedWithSound = 0;
int FirstSelection = 0;
int PositionTimerRunning = 0;
int LastPositionShown = 0;
int FormatChanged = 0;
int CaptureMissing = 0;
HWND Group = 0;

HWND TopDialog() {
    return Group ? GetParent(Group) : 0;
}

// Numbers shown in statics and edits: written only when they change, as the trackbars ask
// for a reading at every repaint.
void ShowNumber(HWND group, int id, long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    char shown[32] = {};
    GetDlgItemTextA(group, id, shown, sizeof shown);
    if (std::strcmp(text, shown) != 0)
        SetDlgItemTextA(group, id, text);
}

long ReadNumber(HWND group, int id) {
    char text[32] = {};
    GetDlgItemTextA(group, id, text, sizeof text);
    return std::strtol(text, nullptr, 10);
}

int ReadOption(HWND group, const OptionField &f) {
    return static_cast<int>(std::clamp<long>(ReadNumber(group, f.edit), f.low, f.high));
}

void ShowOption(HWND group, const OptionField &f, int value) {
    SendDlgItemMessageA(group, f.spin, UDM_SETPOS32, 0, value);
    ShowNumber(group, f.edit, value);
}

int BarPosition(HWND group, int id) {
    return static_cast<int>(SendDlgItemMessageA(group, id, TBM_GETPOS, 0, 0));
}

void Enable(HWND group, int id, bool on) {
    if (HWND item = GetDlgItem(group, id))
        EnableWindow(item, on ? TRUE : FALSE);
}

void StartPositionTimer() {
    if (!PositionTimerRunning && Group) {
        SetTimer(Group, kSoundPositionTimer, 100, nullptr);
        PositionTimerRunning = 1;
    }
}

void StopPositionTimer() {
    if (PositionTimerRunning && Group)
        KillTimer(Group, kSoundPositionTimer);
    PositionTimerRunning = 0;
}

void ShowLength(HWND group) {
    ShowNumber(group, kSoundLengthEdit, SoundDialogRecord.length);
}

void ShowPosition(HWND group, int position) {
    LastPositionShown = position;
    ShowNumber(group, kSoundPositionEdit, position);
}

// The options the value texts and edits hold, into the working record.
void TakeOptionsFromFields(HWND group, SoundRecord *record) {
    record->frequency = static_cast<int32_t>(ReadNumber(group, kSoundFrequencyText));
    record->pan = static_cast<int16_t>(std::clamp<long>(ReadNumber(group, kSoundPanText), -10000, 10000));
    record->volume =
        static_cast<int16_t>(std::clamp<long>(ReadNumber(group, kSoundVolumeText) - 10000, -10000, 0));
    record->startDelay = static_cast<int16_t>(ReadOption(group, kDelayField));
    record->duration = ReadOption(group, kDurationField);
    record->repeat = static_cast<int16_t>(ReadOption(group, kRepeatField));
    record->fadeIn = static_cast<int16_t>(ReadOption(group, kFadeInField));
    record->fadeOut = static_cast<int16_t>(ReadOption(group, kFadeOutField));
}

void ShowNewSoundOptions(HWND group) {
    ShowOption(group, kDelayField, 0);
    ShowOption(group, kDurationField, 0);
    ShowOption(group, kRepeatField, 1);
    ShowOption(group, kFadeInField, 0);
    ShowOption(group, kFadeOutField, BackgroundSoundDialogFlag ? 10 : 0);
}

void ShowRecordOptions(HWND group, const SoundRecord &record) {
    ShowOption(group, kDelayField, record.startDelay);
    ShowOption(group, kDurationField,
               std::clamp<int>(record.duration, kDurationField.low, kDurationField.high));
    ShowOption(group, kRepeatField, std::clamp<int>(record.repeat, kRepeatField.low, kRepeatField.high));
    ShowOption(group, kFadeInField, record.fadeIn);
    ShowOption(group, kFadeOutField, record.fadeOut);
}

// The value texts and trackbar positions of a record's frequency, pan and volume.
void ShowRecordLevels(HWND group, const SoundRecord &record) {
    ShowNumber(group, kSoundFrequencyText, record.frequency);
    ShowNumber(group, kSoundPanText, record.pan);
    ShowNumber(group, kSoundVolumeText, record.volume + 10000L);
    SetSoundOptionTrackbars(group, record.frequency, record.pan / 500, record.volume / 100);
}

// Copies the edited record into the working one, freeing what the working one held.
void CopyEditedRecord() {
    FreeSound(&SoundDialogRecord);
    InitSoundRecord(&SoundDialogRecord);
    if (EditedSoundRecord)
        CopySoundSlot(&SoundDialogRecord, EditedSoundRecord);
}

// The edited record's file name; empty when it has none or it cannot be read.
void EditedFileName(char *name, size_t size) {
    name[0] = 0;
    if (!EditedSoundRecord || !EditedSoundRecord->fileName)
        return;
    const char *text = static_cast<const char *>(GlobalLock(EditedSoundRecord->fileName));
    if (text && std::strlen(text) < size)
        std::memcpy(name, text, std::strlen(text) + 1);
    GlobalUnlock(EditedSoundRecord->fileName);
}

bool FileThere(const char *path) {
    return path[0] && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// The name the dialog starts on: the record's file, the same name in the document's SOUND
// folder, or all WAVE files of the default SOUND folder.
void InitialSoundPath(char *path, size_t size) {
    char name[256];
    EditedFileName(name, sizeof name);
    if (name[0]) {
        if (FileThere(name)) {
            std::snprintf(path, size, "%s", name);
            return;
        }
        char part[256] = {};
        GetFileNamePart(part, name, sizeof part);
        char other[600];
        std::snprintf(other, sizeof other, "%s\\%s", DocumentSettings.soundFolder, part);
        if (part[0] && std::strlen(other) < size && FileThere(other)) {
            std::snprintf(path, size, "%s", other);
            return;
        }
    }
    char pattern[600];
    std::snprintf(pattern, sizeof pattern, "%s\\*.WAV", ProgramConfig.document.soundFolder);
    if (std::strlen(pattern) < size)
        std::snprintf(path, size, "%s", pattern);
    else
        std::snprintf(path, size, "*.WAV");
}

void EndWith(INT_PTR result) {
    if (HWND top = TopDialog())
        EndDialog(top, result);
}

void OnInitDialog(HWND group) {
    Group = group;
    FirstSelection = 1;
    FormatChanged = 0;
    CaptureMissing = 0;
    PositionTimerRunning = 0;
    SelectedSoundPath[0] = 0;
    CopyEditedRecord();
    SendDlgItemMessageA(group, kSoundFrequencyBar, TBM_SETRANGEMIN, FALSE, 100);
    SendDlgItemMessageA(group, kSoundFrequencyBar, TBM_SETRANGEMAX, FALSE, 100000);
    SendDlgItemMessageA(group, kSoundPanBar, TBM_SETRANGEMIN, FALSE, -20);
    SendDlgItemMessageA(group, kSoundPanBar, TBM_SETRANGEMAX, FALSE, 20);
    SendDlgItemMessageA(group, kSoundVolumeBar, TBM_SETRANGEMIN, FALSE, -100);
    SendDlgItemMessageA(group, kSoundVolumeBar, TBM_SETRANGEMAX, FALSE, 0);
    for (const OptionField &f : kOptionFields) {
        SendDlgItemMessageA(group, f.spin, UDM_SETBUDDY, static_cast<WPARAM>(GetDlgItem(group, f.edit)), 0);
        SendDlgItemMessageA(group, f.spin, UDM_SETRANGE32, static_cast<WPARAM>(f.low), f.high);
    }
    char name[256];
    EditedFileName(name, sizeof name);
    if (!name[0]) {
        OpenedWithSound = 0;
        Enable(group, kSoundPlayButton, SoundAvailable != 0);
        Enable(group, kSoundStopButton, false);
        SoundDialogRecord.repeat = 1;
        ShowNumber(group, kSoundFrequencyText, 100);
        ShowNumber(group, kSoundPanText, 0);
        ShowNumber(group, kSoundVolumeText, 10000);
        SetSoundOptionTrackbars(group, 100, 0, 0);
        ShowNewSoundOptions(group);
    } else {
        OpenedWithSound = 1;
        Enable(group, kSoundPlayButton, false);
        Enable(group, kSoundStopButton, false);
        // The stored values are shown as they are; the trackbars stand at the nearest steps.
        ShowRecordLevels(group, SoundDialogRecord);
        ShowLength(group);
        ShowRecordOptions(group, SoundDialogRecord);
        char initial[256];
        InitialSoundPath(initial, sizeof initial);
        SetDlgItemTextA(group, kSoundRecordNameEdit, initial);
    }
    for (const OptionField &f : kOptionFields) {
        Enable(group, f.edit, false);
        Enable(group, f.spin, false);
    }
    Enable(group, kSoundRecordButton, false);
    Enable(group, kSoundRecordStopButton, false);
    ShowPosition(group, LastPositionShown);
    // Without a recording device the author is told so and can still choose a sound; the
    // recording group stays off.
    if (InitSoundCapture() != 0) {
        ShowMessageEntry(TopDialog(), 199, 166, MB_ICONERROR);
        Enable(group, kSoundFormatList, false);
        Enable(group, kSoundRecordNameEdit, false);
        CaptureMissing = 1;
    }
    SendMessageA(group, kSoundDialogFormatScan, 0, 0);
}

void OnFormatScan() {
    if (!SoundAvailable)
        return;
    if (!CaptureMissing)
        FillCaptureFormatList(GetDlgItem(Group, kSoundFormatList));
    InitSoundEngine(MainWindow);
}

void OnSelectionChange(HWND group) {
    if (FirstSelection) {
        CopyEditedRecord();
        FirstSelection = 0;
    }
    char path[256] = {};
    LRESULT got = SendMessageA(TopDialog(), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
    char extension[256] = {};
    GetFileExtension(path, extension, sizeof extension);
    int rate = 0;
    if (got <= 0 || strcasecmp(extension, "WAV") != 0 || !ReadWaveFileRate(path, &rate)) {
        SelectedSoundPath[0] = 0;
        return;
    }
    std::memcpy(SelectedSoundPath, path, sizeof SelectedSoundPath);
    SetSoundSlotFileName(&SoundDialogRecord, path);
    if (!OpenedWithSound) {
        SetSoundOptionTrackbars(group, rate, 0, 0);
        ShowNewSoundOptions(group);
        TakeOptionsFromFields(group, &SoundDialogRecord);
        SoundDialogRecord.frequency = rate;
        SetDlgItemTextA(group, kSoundRecordNameEdit, path);
    } else {
        ShowRecordLevels(group, SoundDialogRecord);
    }
    OpenedWithSound = 0;
    if (!SoundAvailable)
        return;
    Enable(group, kSoundPlayButton, true);
    Enable(group, kSoundStopButton, false);
    ReadSoundOptionTrackbars(group);
    DisableSoundOptionControls();
    PlaySoundOnce(&SoundDialogRecord, SoundNotifySoundDialog, 0);
    ShowLength(group);
    if (!FormatChanged) {
        ShowPosition(group, 0);
        StartPositionTimer();
    } else {
        FormatChanged = 0;
    }
}

// OK on the file about to be returned (a name typed without selecting it included).
void OnFileOk(HWND group, const char *chosen) {
    if (chosen && chosen[0] && std::strlen(chosen) < sizeof SelectedSoundPath)
        std::memcpy(SelectedSoundPath, chosen, std::strlen(chosen) + 1);
    if (SelectedSoundPath[0]) {
        int rate = 0;
        if (!ReadWaveFileRate(SelectedSoundPath, &rate)) {
            ShowMessageEntry(TopDialog(), 163, 164, MB_ICONERROR);
            SelectedSoundPath[0] = 0;
        } else if (EditedSoundRecord) {
            SetSoundSlotFileName(EditedSoundRecord, SelectedSoundPath);
            TakeOptionsFromFields(group, EditedSoundRecord);
        }
    }
    // Recording ends with the dialog; the file is completed.
    RequestRecordStop();
    StopCapture();
    StopAllSounds(1);
    StopPositionTimer();
}

void OnInitDone() {
    HWND top = TopDialog();
    RECT r{};
    GetWindowRect(top, &r);
    const int w = std::max<int>(r.right - r.left, 499) + 4;
    const int h = std::max<int>(r.bottom - r.top, 221) + 5;
    MoveWindow(top, (GetScreenWidth() - w) / 2, (GetScreenHeight() - h) / 2, w, h, TRUE);
    ConfineCursorToWindow(top);
}

void OnPlay(HWND group) {
    if (!SoundDialogRecord.fileName)
        return;
    DisableSoundOptionControls();
    TakeOptionsFromFields(group, &SoundDialogRecord);
    PlaySoundOnce(&SoundDialogRecord, SoundNotifySoundDialog, 0);
    ShowPosition(group, 0);
    StartPositionTimer();
    ReadSoundOptionTrackbars(group);
}

void OnStop() {
    StopPositionTimer();
    StopSound(&SoundDialogRecord);
    NotifySoundDialogPlayEnd(0);
}

void OnFormatList(HWND group) {
    StopPositionTimer();
    StopAllSounds(1);
    ShutDownSoundEngine();
    HWND list = GetDlgItem(group, kSoundFormatList);
    if (SendMessageA(list, LB_GETCURSEL, 0, 0) >= 0) {
        if (CreateCaptureBufferFromList(list) != 0) {
            ShowMessageEntry(TopDialog(), 165, 166, MB_ICONERROR);
            EndWith(3);
            return;
        }
        ShowCaptureFormat(group);
        Enable(group, kSoundRecordButton, SoundAvailable != 0);
    } else {
        Enable(group, kSoundRecordButton, false);
    }
    FormatChanged = 1;
    InitSoundEngine(MainWindow);
}

void RecordButtonsIdle(HWND group) {
    Enable(group, kSoundRecordButton, true);
    Enable(group, kSoundRecordStopButton, false);
}

// "Filename to save" with the extension WAV; 0 (after saying why) when it cannot be used.
int RecordFileName(HWND group, char *path, size_t size) {
    char typed[512] = {};
    GetDlgItemTextA(group, kSoundRecordNameEdit, typed, sizeof typed);
    if (!typed[0] || std::strlen(typed) >= size) {
        MessageBoxA(TopDialog(), "The file name to save is too long.", MessageEntry(166),
                    MB_OK | MB_ICONERROR);
        return 0;
    }
    std::memcpy(path, typed, std::strlen(typed) + 1);
    if (!ReplaceFileExtension(path, "WAV", size)) {
        MessageBoxA(TopDialog(), "The file name to save is too long.", MessageEntry(166),
                    MB_OK | MB_ICONERROR);
        return 0;
    }
    SetDlgItemTextA(group, kSoundRecordNameEdit, path);
    if (FileThere(path)) {
        char question[600];
        std::snprintf(question, sizeof question, "%s already exists.\nDo you want to replace it?",
                      PathForDisplay(path).c_str());
        if (MessageBoxA(TopDialog(), question, MessageEntry(166), MB_YESNO | MB_ICONWARNING) != IDYES)
            return 0;
    }
    return 1;
}

void OnRecord(HWND group) {
    if (!SoundAvailable)
        return;
    Enable(group, kSoundRecordButton, false);
    Enable(group, kSoundRecordStopButton, true);
    char path[256] = {};
    if (!RecordFileName(group, path, sizeof path)) {
        RecordButtonsIdle(group);
        return;
    }
    CreateRecordFile(path, 0);
    if (CreateCaptureBufferFromList(GetDlgItem(group, kSoundFormatList)) != 0) {
        ShowMessageEntry(TopDialog(), 167, 166, MB_ICONERROR);
        EndWith(3);
        return;
    }
    if (StartCapture() != 0) {
        ShowMessageEntry(TopDialog(), 168, 166, MB_ICONERROR);
        EndWith(3);
        return;
    }
    RecordUntilStopped(TopDialog());
    // The loop also ends when a save failed or the dialog was closed: the file is completed.
    StopCapture();
    if (IsWindow(group))
        RecordButtonsIdle(group);
}

void OnRecordStop(HWND group) {
    if (!SoundAvailable)
        return;
    RecordButtonsIdle(group);
    RequestRecordStop();
    StopCapture();
    StopPositionTimer();
}

void OnCommand(HWND group, int id, int code) {
    switch (id) {
    case kSoundPlayButton:
        if (code == BN_CLICKED)
            OnPlay(group);
        break;
    case kSoundStopButton:
        if (code == BN_CLICKED)
            OnStop();
        break;
    case kSoundFormatList:
        OnFormatList(group);
        break;
    case kSoundRecordButton:
        if (code == BN_CLICKED)
            OnRecord(group);
        break;
    case kSoundRecordStopButton:
        if (code == BN_CLICKED)
            OnRecordStop(group);
        break;
    default:
        break;
    }
}

} // namespace

void ApplySoundBufferSettings(SoundRecord *record, int frequency, int pan, int volume) {
    if (!record)
        return;
    record->frequency = frequency;
    record->pan = static_cast<int16_t>(pan);
    record->volume = static_cast<int16_t>(volume);
    IDirectSoundBuffer *buffer = SoundBufferOf(record);
    if (!buffer)
        return;
    // Values the buffer cannot take leave its previous ones, as the sound worker does.
    if (frequency >= 100 && frequency <= 100000)
        buffer->SetFrequency(static_cast<DWORD>(frequency));
    if (pan >= -10000 && pan <= 10000)
        buffer->SetPan(pan);
    if (volume >= -10000 && volume <= 0)
        buffer->SetVolume(volume);
}

int ReadWaveFileRate(const char *path, int *rate) {
    if (!path || !path[0])
        return 0;
    HMMIO file = nullptr;
    WAVEFORMATEX *format = nullptr;
    MMCKINFO riff{};
    const int r = OpenWaveFile(path, &file, &format, &riff);
    int ok = 0;
    if (r == 0 && format) {
        if (rate)
            *rate = static_cast<int>(format->nSamplesPerSec);
        ok = 1;
    }
    std::free(format);
    if (file)
        mmioClose(file, 0);
    return ok;
}

void SetSoundOptionTrackbars(HWND group, int frequency, int pan, int volume) {
    SendDlgItemMessageA(group, kSoundFrequencyBar, TBM_SETPOS, TRUE, frequency);
    SendDlgItemMessageA(group, kSoundPanBar, TBM_SETPOS, TRUE, pan);
    SendDlgItemMessageA(group, kSoundVolumeBar, TBM_SETPOS, TRUE, volume);
}

void ReadSoundOptionTrackbars(HWND group) {
    const SoundRecord &r = SoundDialogRecord;
    const int frequencyAt = BarPosition(group, kSoundFrequencyBar);
    const int panAt = BarPosition(group, kSoundPanBar);
    const int volumeAt = BarPosition(group, kSoundVolumeBar);
    // A trackbar still at the step of the record's own value keeps that value exactly.
    const int frequency =
        frequencyAt == std::clamp<int>(r.frequency, 100, 100000) ? r.frequency : frequencyAt;
    const int pan = panAt == r.pan / 500 ? r.pan : panAt * 500;
    const int volume = volumeAt == r.volume / 100 ? r.volume : volumeAt * 100;
    ShowNumber(group, kSoundFrequencyText, frequency);
    ShowNumber(group, kSoundPanText, pan);
    ShowNumber(group, kSoundVolumeText, volume + 10000L);
    ApplySoundBufferSettings(&SoundDialogRecord, frequency, pan, volume);
    ShowLength(group);
}

void EnableSoundOptionControls() {
    if (!Group)
        return;
    Enable(Group, kSoundPlayButton, true);
    Enable(Group, kSoundStopButton, false);
    for (const OptionField &f : kOptionFields) {
        Enable(Group, f.edit, true);
        Enable(Group, f.spin, true);
    }
}

void DisableSoundOptionControls() {
    if (!Group)
        return;
    Enable(Group, kSoundPlayButton, false);
    Enable(Group, kSoundStopButton, true);
    for (const OptionField &f : kOptionFields) {
        Enable(Group, f.edit, false);
        Enable(Group, f.spin, false);
    }
}

void NotifySoundDialogPlayEnd(int) {
    if (Group && IsWindow(Group))
        SendMessageA(Group, kSoundDialogPlayEnded, 0, 0);
}

UINT_PTR SoundOptionsHookProc(HWND group, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(group);
        return 0;
    case kSoundDialogFormatScan:
        OnFormatScan();
        return 0;
    case kSoundDialogPlayEnded:
        EnableSoundOptionControls();
        if (PositionTimerRunning) {
            StopPositionTimer();
            ShowPosition(group, SoundDialogRecord.length);
        }
        return 0;
    case WM_NOTIFY: {
        const auto *header = reinterpret_cast<const NMHDR *>(lParam);
        if (!header)
            return 0;
        if (header->code == CDN_SELCHANGE)
            OnSelectionChange(group);
        else if (header->code == CDN_FILEOK)
            OnFileOk(group, reinterpret_cast<const OFNOTIFYA *>(lParam)->pszFile);
        else if (header->code == CDN_INITDONE)
            OnInitDone();
        else
            ReadSoundOptionTrackbars(group);
        return 0;
    }
    case WM_HSCROLL:
        ReadSoundOptionTrackbars(group);
        return 0;
    case WM_COMMAND:
        OnCommand(group, LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_TIMER:
        if (wParam == kSoundPositionTimer)
            ShowPosition(group, GetSoundPlayPosition(&SoundDialogRecord));
        return 0;
    case WM_CLOSE:
        StopPositionTimer();
        return 0;
    case WM_DESTROY:
        StopPositionTimer();
        Group = 0;
        return 0;
    default:
        return 0;
    }
}

int OpenSoundFileDialog(HWND owner, HINSTANCE instance) {
    RegisterDialogTemplate(&kSoundOptionsTemplate);
    char path[256] = {};
    InitialSoundPath(path, sizeof path);
    OPENFILENAMEA block{};
    block.lStructSize = sizeof block;
    block.hwndOwner = owner && IsWindow(owner) ? owner : 0;
    block.hInstance = instance;
    block.lpstrFilter = "Wave Files\0*.WAV\0\0";
    block.nFilterIndex = 1;
    block.lpstrFile = path;
    block.nMaxFile = sizeof path;
    block.lpstrTitle = "Open Sound File";
    block.lpstrDefExt = "wav";
    block.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    block.lpfnHook = SoundOptionsHookProc;
    block.lpTemplateName = "#160";
    RECT clip{};
    GetClipCursor(&clip);
    ClipCursor(nullptr);
    StopAllSounds(1);
    ShutDownSoundEngine();
    const BOOL chosen = GetOpenFileNameA(&block);
    StopCapture();
    FreeSoundCapture();
    StopPositionTimer();
    Group = 0;
    InitSoundEngine(MainWindow);
    StopAllSounds(1);
    // The working copy's buffer and name go with the dialog.
    FreeSound(&SoundDialogRecord);
    InitSoundRecord(&SoundDialogRecord);
    ClipCursor(&clip);
    return chosen ? 1 : 0;
}

HWND SoundDialogGroup() {
    return Group;
}

SoundRecord *SoundDialogWorkingRecord() {
    return &SoundDialogRecord;
}
