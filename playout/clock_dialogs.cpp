// "CLOCKCOUNT" and "DELAYCOUNT": the clock and counter settings of a page timing and of an
// object trigger. Their check boxes act as radio pairs through the rules below; only OK
// writes ClockSettings.
#include <cstdio>

#include "core/files/dialog_template.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "platform/controls/control.h"
#include "platform/kernel/system.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/clock_counter.h"
#include "presets/presets.h"

namespace {

// Control ids of one dialog; the display options exist only in "CLOCKCOUNT" (0 elsewhere).
struct ClockDialogIds {
    // One id per control. The handlers work on these members rather than on numbers, so the same
    // code serves both dialogs.
    int useClock, useCounter, upward, downward;
    // Each array runs hour, minute, second, the order in which ShowTime, ShowNow and OnOk index
    // it.
    int now[3], start[3], end[3];
    // A show id of 0 also marks the smaller dialog: InitDialog, OnOk and OnCommand test it before
    // they touch the display options.
    int show, hide, x, y, hour, minute, second, ampm, separator;
};

// Filled by position, so the values must follow the member order of ClockDialogIds. The item table
// below repeats the box ids as plain numbers; a changed id has to change in both places.
constexpr ClockDialogIds kClockCountIds = {4017,
                                           4018,
                                           4011,
                                           4012,
                                           {4061, 4063, 4001},
                                           {4019, 4020, 4039},
                                           {4022, 4023, 4010},
                                           4024,
                                           4025,
                                           4067,
                                           4068,
                                           4013,
                                           4014,
                                           4015,
                                           4016,
                                           4021};
// The nine trailing zeros stand for the display options this dialog lacks. Check and Enable skip
// an id of 0, which lets shared handlers name those options without testing for them first.
constexpr ClockDialogIds kDelayCountIds = {
    4057, 4058, 4051, 4052, {4042, 4043, 4041}, {4059, 4060, 4049}, {4062, 4064, 4050}, 0, 0, 0, 0, 0,
    0,    0,    0,    0};

constexpr UINT_PTR kNowTimer = 1;
// An automatic check box toggles itself before its click is reported, so the handlers below read
// the state after the click, not the one before it.
constexpr DWORD kBox = WS_TABSTOP | BS_AUTOCHECKBOX;
// ES_NUMBER limits typing to digits, but pasted text can still hold others, so ReadTimeField
// checks again. The position fields go without this style, which leaves room for a minus sign.
constexpr DWORD kNumber = kDialogEditStyle | ES_NUMBER;
constexpr DWORD kShown = WS_BORDER | ES_READONLY;
constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Three h : m : s fields in a row at (x, y).
#define CLOCK_TIME_ROW(x, y, style, ids)                                                                     \
    {"EDIT", "", style, 0, x, y, 20, 12, (ids)[0]}, {"STATIC", ":", SS_CENTER, 0, x + 20, y + 2, 6, 8, -1},  \
        {"EDIT", "", style, 0, x + 26, y, 20, 12, (ids)[1]},                                                 \
        {"STATIC", ":", SS_CENTER, 0, x + 46, y + 2, 6, 8, -1}, {                                            \
        "EDIT", "", style, 0, x + 52, y, 20, 12, (ids)[2]                                                    \
    }

// The order of the items is the tab order, and WS_GROUP starts a new arrow-key group. Labels have
// the id -1 because no code addresses them.
const DialogItemTemplate kClockCountItems[] = {
    {"BUTTON", "Use Clock", kBox | WS_GROUP, 0, 10, 8, 56, 10, 4017},
    {"BUTTON", "Use Counter", kBox, 0, 10, 22, 56, 10, 4018},
    {"BUTTON", "Upward", kBox, 0, 76, 22, 44, 10, 4011},
    {"BUTTON", "Downward", kBox, 0, 124, 22, 50, 10, 4012},
    {"STATIC", "Current time", SS_LEFT, 0, 10, 42, 56, 8, -1},
    CLOCK_TIME_ROW(76, 40, kShown, kClockCountIds.now),
    {"STATIC", "Start time", SS_LEFT, 0, 10, 58, 56, 8, -1},
    CLOCK_TIME_ROW(76, 56, kNumber, kClockCountIds.start),
    {"STATIC", "End time", SS_LEFT, 0, 10, 74, 56, 8, -1},
    CLOCK_TIME_ROW(76, 72, kNumber, kClockCountIds.end),
    {"BUTTON", "Show", kBox | WS_GROUP, 0, 10, 94, 40, 10, 4024},
    {"BUTTON", "Hide", kBox, 0, 54, 94, 40, 10, 4025},
    {"STATIC", "Position X", SS_LEFT, 0, 10, 112, 40, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 52, 110, 34, 12, 4067},
    {"STATIC", "Y", SS_CENTER, 0, 90, 112, 10, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 102, 110, 34, 12, 4068},
    {"BUTTON", "Hour", kBox | WS_GROUP, 0, 10, 130, 34, 10, 4013},
    {"BUTTON", "Min", kBox, 0, 48, 130, 30, 10, 4014},
    {"BUTTON", "Sec", kBox, 0, 82, 130, 30, 10, 4015},
    {"BUTTON", "AM / PM", kBox, 0, 116, 130, 44, 10, 4016},
    {"STATIC", "Separator", SS_LEFT, 0, 10, 148, 40, 8, -1},
    {"EDIT", "", kDialogEditStyle, 0, 52, 146, 16, 12, 4021},
    {"BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP, 0, 40, 168, 50, 14, IDOK},
    {"BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 100, 168, 50, 14, IDCANCEL},
};

const DialogItemTemplate kDelayCountItems[] = {
    {"BUTTON", "Use Clock", kBox | WS_GROUP, 0, 10, 8, 56, 10, 4057},
    {"BUTTON", "Use Counter", kBox, 0, 10, 22, 56, 10, 4058},
    {"BUTTON", "Upward", kBox, 0, 76, 22, 44, 10, 4051},
    {"BUTTON", "Downward", kBox, 0, 124, 22, 50, 10, 4052},
    {"STATIC", "Current time", SS_LEFT, 0, 10, 42, 56, 8, -1},
    CLOCK_TIME_ROW(76, 40, kShown, kDelayCountIds.now),
    {"STATIC", "Start time", SS_LEFT, 0, 10, 58, 56, 8, -1},
    CLOCK_TIME_ROW(76, 56, kNumber, kDelayCountIds.start),
    {"STATIC", "End time", SS_LEFT, 0, 10, 74, 56, 8, -1},
    CLOCK_TIME_ROW(76, 72, kNumber, kDelayCountIds.end),
    {"BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP, 0, 40, 94, 50, 14, IDOK},
    {"BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 100, 94, 50, 14, IDCANCEL},
};

#undef CLOCK_TIME_ROW

const DialogTemplateDef kClockCountTemplate =
    ProgramDialogTemplate("CLOCKCOUNT", kDialogStyle, 190, 190, "Clock / Counter", kClockCountItems);
const DialogTemplateDef kDelayCountTemplate =
    ProgramDialogTemplate("DELAYCOUNT", kDialogStyle, 190, 116, "Delay Time/Count", kDelayCountItems);

// Tells the dialogs apart by whether the window owns the clock dialog's "Use Clock" box, so no
// state has to be kept per window. This already works in WM_INITDIALOG, since the controls exist
// by then.
const ClockDialogIds &IdsOf(HWND dialog) {
    return GetDlgItem(dialog, kClockCountIds.useClock) ? kClockCountIds : kDelayCountIds;
}

bool Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}
// Setting a box from code sends no click notification, so the handlers can set one another's boxes
// without setting off further handlers.
void Check(HWND dialog, int id, bool on) {
    if (id)
        CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}
// Does nothing for an id of 0 or for a control the dialog does not have.
void Enable(HWND dialog, int id, bool on) {
    if (HWND item = id ? GetDlgItem(dialog, id) : 0)
        EnableWindow(item, on ? TRUE : FALSE);
}

// The numbers are written without leading zeros: 9:05:03 fills the fields with 9, 5 and 3.
void ShowTime(HWND dialog, const int (&ids)[3], const ClockTime &t) {
    SetDlgItemInt(dialog, ids[0], t.hour, FALSE);
    SetDlgItemInt(dialog, ids[1], t.minute, FALSE);
    SetDlgItemInt(dialog, ids[2], t.second, FALSE);
}

ClockTime LocalNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return ClockTime{static_cast<uint8_t>(now.wHour), static_cast<uint8_t>(now.wMinute),
                     static_cast<uint8_t>(now.wSecond), 0};
}

// Runs on every timer tick but rewrites the fields only when the time differs from what they show,
// which spares them needless repainting.
void ShowNow(HWND dialog) {
    const ClockDialogIds &ids = IdsOf(dialog);
    const ClockTime now = LocalNow();
    BOOL ok = FALSE;
    // Each && makes ok be read right after the call that set it. On the first call the fields are
    // empty, so ok is FALSE and the time gets written.
    if (GetDlgItemInt(dialog, ids.now[2], &ok, FALSE) == now.second && ok &&
        GetDlgItemInt(dialog, ids.now[1], &ok, FALSE) == now.minute && ok &&
        GetDlgItemInt(dialog, ids.now[0], &ok, FALSE) == now.hour && ok)
        return;
    ShowTime(dialog, ids.now, now);
}

// The counter's times: 0:00:00 to 0:00:03 upward, 0:00:03 to 0:00:00 downward.
void ShowCounterTimes(HWND dialog, bool upward) {
    const ClockDialogIds &ids = IdsOf(dialog);
    const ClockTime zero{0, 0, 0, 0}, three{0, 0, 3, 0};
    ShowTime(dialog, ids.start, upward ? zero : three);
    ShowTime(dialog, ids.end, upward ? three : zero);
}

// The clock's times: ten and twenty seconds from now.
void ShowClockTimes(HWND dialog) {
    const ClockDialogIds &ids = IdsOf(dialog);
    // AddClockTime wraps at midnight: at 23:59:45 the proposed start is 23:59:55 and the proposed
    // end 0:00:05.
    const ClockTime now = LocalNow(), ten{0, 0, 10, 0}, twenty{0, 0, 20, 0};
    ClockTime start{}, end{};
    AddClockTime(&start, &now, &ten);
    AddClockTime(&end, &now, &twenty);
    ShowTime(dialog, ids.start, start);
    ShowTime(dialog, ids.end, end);
}

// Disabling leaves the check marks alone, and OnOk reads them whether enabled or not, so a hidden
// run still gets its kind from these boxes.
void EnableDisplayOptions(HWND dialog, bool on) {
    const ClockDialogIds &ids = IdsOf(dialog);
    for (int id : {ids.hour, ids.minute, ids.second, ids.ampm, ids.separator})
        Enable(dialog, id, on);
}

// Goes back to hours, minutes and seconds whenever the user switches between clock and counter. In
// "DELAYCOUNT" the three ids are 0 and nothing happens.
void CheckAllFields(HWND dialog) {
    const ClockDialogIds &ids = IdsOf(dialog);
    Check(dialog, ids.hour, true);
    Check(dialog, ids.minute, true);
    Check(dialog, ids.second, true);
}

void OnUseClock(HWND dialog) {
    const ClockDialogIds &ids = IdsOf(dialog);
    // AM / PM is offered only while the digits are shown; with no show id the first operand is
    // already false.
    Enable(dialog, ids.ampm, ids.show && Checked(dialog, ids.show));
    Enable(dialog, ids.upward, false);
    Enable(dialog, ids.downward, false);
    // The box has toggled by now, so a clear box means the user has just left the clock. The
    // counter then takes over, counting upward, so that one of the two modes stays selected.
    if (!Checked(dialog, ids.useClock)) {
        Check(dialog, ids.useCounter, true);
        Check(dialog, ids.upward, true);
        Check(dialog, ids.downward, false);
        ShowCounterTimes(dialog, true);
    } else {
        Check(dialog, ids.useCounter, false);
        Check(dialog, ids.upward, false);
        Check(dialog, ids.downward, false);
        ShowClockTimes(dialog);
    }
    CheckAllFields(dialog);
}

void OnUseCounter(HWND dialog) {
    const ClockDialogIds &ids = IdsOf(dialog);
    Enable(dialog, ids.ampm, false);
    Enable(dialog, ids.upward, true);
    Enable(dialog, ids.downward, true);
    // The mirror of OnUseClock: clearing the counter selects the clock and clears both directions,
    // which have no meaning for it.
    if (!Checked(dialog, ids.useCounter)) {
        Check(dialog, ids.useClock, true);
        Check(dialog, ids.upward, false);
        Check(dialog, ids.downward, false);
        ShowClockTimes(dialog);
    } else {
        Check(dialog, ids.useClock, false);
        Check(dialog, ids.upward, true);
        Check(dialog, ids.downward, false);
        ShowCounterTimes(dialog, true);
    }
    CheckAllFields(dialog);
    // Counter kinds have no am/pm form, so the mark must not survive the switch.
    Check(dialog, ids.ampm, false);
}

// Upward or Downward clicked: a counter, the other box the opposite, the clicked box's times.
void OnDirection(HWND dialog, int clicked, int other) {
    const ClockDialogIds &ids = IdsOf(dialog);
    Check(dialog, ids.useCounter, true);
    Check(dialog, ids.useClock, false);
    // Read after the toggle, so the pair acts like radio buttons: clearing Upward checks Downward,
    // and one of the two is left checked.
    Check(dialog, other, !Checked(dialog, clicked));
    ShowCounterTimes(dialog, clicked == ids.upward);
    Check(dialog, ids.ampm, false);
}

void OnShowOrHide(HWND dialog, int clicked, int other) {
    const ClockDialogIds &ids = IdsOf(dialog);
    Check(dialog, other, !Checked(dialog, clicked));
    // Must follow the line above: when Hide was clicked, that line is what brings the Show box up
    // to date.
    EnableDisplayOptions(dialog, Checked(dialog, ids.show));
}

// A box the rules refuse to clear is checked again.
void OnDisplayField(HWND dialog, int clicked) {
    const ClockDialogIds &ids = IdsOf(dialog);
    if (Checked(dialog, clicked))
        return;
    // Starting from all three boxes, clearing can reach only hours and minutes, minutes and
    // seconds, or seconds alone. For example, Hour may go while Sec is set, then Min; after that
    // Sec is refused because Hour and Min are clear.
    bool allowed = true;
    if (clicked == ids.hour) {
        allowed = Checked(dialog, ids.second);
        if (allowed)
            Check(dialog, ids.ampm, false);
    } else if (clicked == ids.minute) {
        allowed = Checked(dialog, ids.second) && !Checked(dialog, ids.hour);
    } else if (clicked == ids.second) {
        allowed = Checked(dialog, ids.hour) && Checked(dialog, ids.minute);
    }
    if (!allowed)
        Check(dialog, clicked, true);
}

void OnAmPm(HWND dialog) {
    const ClockDialogIds &ids = IdsOf(dialog);
    // A mark set while the counter is selected is taken back at once.
    if (Checked(dialog, ids.ampm) && !Checked(dialog, ids.useClock))
        Check(dialog, ids.ampm, false);
}

void InitDialog(HWND dialog) {
    const ClockDialogIds &ids = IdsOf(dialog);
    const bool full = ids.show != 0;
    SetCursor(LoadCursorA(0, IDC_ARROW));
    RECT r{};
    GetWindowRect(dialog, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Centres the dialog: one 300 pixels wide on a 1024 pixel screen gets its left edge at 362. No
    // repaint is asked for, since the dialog is not shown until its initialisation is over.
    MoveWindow(dialog, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h,
               FALSE);
    SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Comes after the move, so the window is already in its final place when the pointer is
    // confined to it.
    ConfineCursorToWindow(dialog);

    const int kind = ClockSettings.kind;
    // "DELAYCOUNT" knows only the three hour-minute-second kinds, the same ones OnOk can write for
    // it.
    const bool clock = full ? kind >= TimerClockHms && kind <= TimerClockHmAmPm : kind == TimerClockHms;
    const bool up = full ? kind == TimerCountUpHms || kind == TimerCountUpHm || kind == TimerCountUpMs ||
                               kind == TimerCountUpS
                         : kind == TimerCountUpHms;
    // In the full dialog downward is whatever remains, so some mode is always selected. In
    // "DELAYCOUNT" a kind outside its three leaves all four boxes clear.
    const bool down = full ? !clock && !up : kind == TimerCountDownHms;
    Check(dialog, ids.useClock, clock);
    Check(dialog, ids.useCounter, up || down);
    Check(dialog, ids.upward, up);
    Check(dialog, ids.downward, down);
    Enable(dialog, ids.upward, !clock);
    Enable(dialog, ids.downward, !clock);
    if (full) {
        Enable(dialog, ids.ampm, clock);
        // These four flags turn the kind back into boxes, the reverse of OnOk. TimerCountDownMs
        // sets only ms, so Min and Sec are checked and Hour is clear.
        const bool all = kind == TimerClockHms || kind == TimerClockHmsAmPm || kind == TimerCountUpHms ||
                         kind == TimerCountDownHms;
        const bool hm = kind == TimerClockHm || kind == TimerClockHmAmPm || kind == TimerCountUpHm ||
                        kind == TimerCountDownHm;
        const bool ms = kind == TimerCountUpMs || kind == TimerCountDownMs;
        const bool s = kind == TimerCountUpS || kind == TimerCountDownS;
        Check(dialog, ids.hour, all || hm);
        Check(dialog, ids.minute, all || hm || ms);
        Check(dialog, ids.second, all || ms || s);
        Check(dialog, ids.ampm, kind == TimerClockHmsAmPm || kind == TimerClockHmAmPm);
        char separator[4];
        // A separator of 0 ends the string at once and leaves the field empty; OnOk reads an empty
        // field back as 0, and the strip then draws no separator.
        std::snprintf(separator, sizeof separator, "%c", ClockSettings.separator);
        SetDlgItemTextA(dialog, ids.separator, separator);
        // The TRUE makes the value signed, so a position of -5 appears as -5 and not as a huge
        // number.
        SetDlgItemInt(dialog, ids.x, static_cast<UINT>(ClockSettings.x), TRUE);
        SetDlgItemInt(dialog, ids.y, static_cast<UINT>(ClockSettings.y), TRUE);
        Check(dialog, ids.show, ClockSettings.show != 0);
        Check(dialog, ids.hide, ClockSettings.show == 0);
        // Has to come after AM / PM was enabled for a clock above, or that box would stay usable
        // while the digits are hidden.
        if (!ClockSettings.show)
            EnableDisplayOptions(dialog, false);
    }
    ShowTime(dialog, ids.start, ClockSettings.start);
    ShowTime(dialog, ids.end, ClockSettings.end);
    // Fills the current time now rather than leaving it blank until the first tick. The 10 ms
    // timer then keeps it close to the real second; both ways of closing the dialog stop it.
    ShowNow(dialog);
    SetTimer(dialog, kNowTimer, 10, nullptr);
}

// Reads a time field: a number up to limit. A field that is not a number, or one too big,
// is refused rather than wrapped to another time.
bool ReadTimeField(HWND dialog, int id, unsigned limit, uint8_t *out) {
    BOOL ok = FALSE;
    // An empty field yields 0 with ok FALSE, so ok is what tells it from a typed 0. On refusal
    // *out keeps its old value.
    const UINT value = GetDlgItemInt(dialog, id, &ok, FALSE);
    if (!ok || value > limit)
        return false;
    *out = static_cast<uint8_t>(value);
    return true;
}

void OnOk(HWND dialog) {
    const ClockDialogIds &ids = IdsOf(dialog);
    // Works on copies, so a bad field further down leaves ClockSettings untouched. Starting from
    // the current values also carries the spare byte over.
    ClockTime start = ClockSettings.start, end = ClockSettings.end;
    // The hour limits admit the clocks' special values. A start hour of 25 with an end of 0:00:30
    // gives a clock that starts at once and lasts thirty seconds.
    const bool valid = ReadTimeField(dialog, ids.start[0], 25, &start.hour) &&
                       ReadTimeField(dialog, ids.start[1], 59, &start.minute) &&
                       ReadTimeField(dialog, ids.start[2], 59, &start.second) &&
                       ReadTimeField(dialog, ids.end[0], 24, &end.hour) &&
                       ReadTimeField(dialog, ids.end[1], 59, &end.minute) &&
                       ReadTimeField(dialog, ids.end[2], 59, &end.second);
    if (!valid) {
        // The dialog stays open with everything typed still in place, so the user can correct it.
        ShowMessageEntry(dialog, 78, 77, MB_OK);
        return;
    }
    ClockSettings.start = start;
    ClockSettings.end = end;
    const bool clock = Checked(dialog, ids.useClock);
    const bool up = Checked(dialog, ids.upward);
    if (ids.show) {
        ClockSettings.show = Checked(dialog, ids.show) ? 1 : 0;
        BOOL ok = FALSE;
        // Read as signed, matching how InitDialog writes it. Text that is not a number gives 0.
        ClockSettings.x = static_cast<int>(GetDlgItemInt(dialog, ids.x, &ok, TRUE));
        ClockSettings.y = static_cast<int>(GetDlgItemInt(dialog, ids.y, &ok, TRUE));
        const bool hour = Checked(dialog, ids.hour), minute = Checked(dialog, ids.minute);
        const bool second = Checked(dialog, ids.second), ampm = Checked(dialog, ids.ampm);
        if (clock) {
            if (hour && minute)
                ClockSettings.kind = second ? (ampm ? TimerClockHmsAmPm : TimerClockHms)
                                            : (ampm ? TimerClockHmAmPm : TimerClockHm);
        } else if (!second) {
            // The order of the tests decides: a clear Sec means hours and minutes whatever the
            // other boxes hold, then a clear Min means seconds alone, then a clear Hour means
            // minutes and seconds.
            ClockSettings.kind = up ? TimerCountUpHm : TimerCountDownHm;
        } else if (!minute) {
            ClockSettings.kind = up ? TimerCountUpS : TimerCountDownS;
        } else if (!hour) {
            ClockSettings.kind = up ? TimerCountUpMs : TimerCountDownMs;
        } else {
            ClockSettings.kind = up ? TimerCountUpHms : TimerCountDownHms;
        }
        char separator[3] = {};
        // At most two characters and the closing zero fit, and only the first is kept.
        GetDlgItemTextA(dialog, ids.separator, separator, sizeof separator);
        ClockSettings.separator = separator[0];
    } else {
        // Only times and kind are written here; show, position and separator keep the values they
        // had.
        ClockSettings.kind = clock ? TimerClockHms : up ? TimerCountUpHms : TimerCountDownHms;
    }
    KillTimer(dialog, kNowTimer);
    EndDialog(dialog, IDOK);
}

void OnCommand(HWND dialog, int id) {
    const ClockDialogIds &ids = IdsOf(dialog);
    // The dialog manager also turns Enter into IDOK, and Esc or the close box into IDCANCEL, so
    // the keyboard and the caption end up in these same branches.
    if (id == IDOK) {
        OnOk(dialog);
    } else if (id == IDCANCEL) {
        KillTimer(dialog, kNowTimer);
        EndDialog(dialog, IDCANCEL);
    } else if (id == ids.useClock) {
        OnUseClock(dialog);
    } else if (id == ids.useCounter) {
        OnUseCounter(dialog);
    } else if (id == ids.upward) {
        OnDirection(dialog, ids.upward, ids.downward);
    } else if (id == ids.downward) {
        OnDirection(dialog, ids.downward, ids.upward);
    } else if (!ids.show) {
        // "DELAYCOUNT" stops here, because its remaining ids are all 0 and must not be compared
        // with the incoming one.
        return;
    } else if (id == ids.show) {
        OnShowOrHide(dialog, ids.show, ids.hide);
    } else if (id == ids.hide) {
        OnShowOrHide(dialog, ids.hide, ids.show);
    } else if (id == ids.ampm) {
        OnAmPm(dialog);
    } else if (id == ids.hour || id == ids.minute || id == ids.second) {
        OnDisplayField(dialog, id);
    }
}

INT_PTR CALLBACK ClockDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(dialog);
        // TRUE lets the dialog manager give the focus to the first control that can take it.
        return TRUE;
    case WM_TIMER:
        if (wParam == kNowTimer)
            ShowNow(dialog);
        return TRUE;
    case WM_COMMAND:
        // Edit fields report their changes through WM_COMMAND too, with nonzero codes; this test
        // keeps the text that ShowTime writes from reaching OnCommand.
        if (HIWORD(wParam) == BN_CLICKED)
            OnCommand(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Runs a dialog with the pointer free of any hold, then puts the hold back as it was.
void RunClockDialog(const DialogTemplateDef *templ) {
    // DialogBoxParamA below is given just the name, so the template is registered first.
    RegisterDialogTemplate(templ);
    RECT clip{};
    // Both the rectangle and the holding window are noted before the release, because InitDialog
    // confines the pointer to the dialog and so replaces them.
    GetClipCursor(&clip);
    const HWND held = ConfinedCursorWindow();
    ClipCursor(nullptr);
    DialogBoxParamA(ProgramInstance, templ->name, EditCanvasWindow, ClockDialogProc, 0);
    // The window may have been destroyed while the dialog ran. In that case, or when no window
    // held the pointer, the hold is dropped and the plain rectangle is put back last, so that it
    // is the one that stands.
    if (held && IsWindow(held)) {
        ConfineCursorToWindow(held);
    } else {
        ConfineCursorToWindow(0);
        ClipCursor(&clip);
    }
}

} // namespace

int OpenClockCounterDialog() {
    RunClockDialog(&kClockCountTemplate);
    // The dialog's own result is dropped, so this value does not tell OK from Cancel.
    return 1;
}

int OpenDelayCountDialog() {
    RunClockDialog(&kDelayCountTemplate);
    return 1;
}
