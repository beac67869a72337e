// The timing popup ("EdtmWnd"): the mode column (defined time, key, timer), Default and
// Define, Apply and Cancel, and the time field with its up-down, value drag and typing timer.
// It edits its target record in place; the snapshot taken on opening is what Cancel puts back.
#include "pages/timing_popup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/effect_popups.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/clock_counter.h"
#include "playout/playout.h"
#include "presets/presets.h"

// One-shot flag for the next SetDefinedTime: the number is stored but the field's text is left
// alone. The typing timer sets it, and SetDefinedTime clears it on every path.
int KeepTypedText = 0;
// Borrowed, not owned: the popup writes straight into the caller's record, so that memory must
// stay valid for as long as the popup is open. TimingPopupTargetSize tells a full timing record
// from a shorter trigger.
void *TimingPopupTarget = nullptr;
size_t TimingPopupTargetSize = 0;
// Sized for the larger of the two target forms. A trigger fills just the front and the rest stays
// zero.
uint8_t TimingPopupSnapshot[kTimingRecordBytes] = {};
int TimingPopupOwner = 0;
HWND PopupOwnerPanel = 0;
// While set, Default and Define are neither drawn nor clickable, and the popup shows an extra
// picture at its top left. Apply, Cancel and Esc clear it again, so it has to be set anew for each
// opening.
int EditingDocumentDefaults = 0;

namespace {

constexpr int kWidth = 286;
constexpr int kHeight = 260;
// Counts the time field as the eighth entry. Ids start at 1 and table rows at 0, so id n is row n
// - 1; loops and hit tests that mean just the buttons stop at 7.
constexpr int kButtonCount = 8;
constexpr int kSpinId = 100;
// The field's typing timer (started by TypeFieldDigit).
constexpr UINT_PTR kTypingTimer = 100;
constexpr int kMaxDefinedTime = 9999;
// Where the popup stands beside the strip's pressed timing label.
constexpr int kStripOffsetX = 40;
constexpr int kStripOffsetY = -230;

enum Button : int {
    kTime = 1,
    kKeyIn,
    kClock,
    kDefault,
    kDefine,
    kApply,
    kCancel,
    kField,
};

// Offsets of the words the popup reads and writes; a trigger shares the first 12 bytes.
constexpr size_t kModeOffset = 0;
constexpr size_t kValueOffset = 2;

// The rows follow the order of the Button ids; adding or moving an id means changing this table,
// kStems and the tooltip slots with it.
ButtonEntry Buttons[kButtonCount] = {
    {0, 0, 20, 76, 120, 30, 0},   {0, 0, 20, 115, 120, 30, 0}, {0, 0, 20, 154, 120, 30, 0},
    {0, 0, 20, 20, 120, 30, 0},   {0, 0, 149, 20, 120, 30, 0}, {0, 0, 20, 212, 120, 30, 0},
    {0, 0, 149, 212, 120, 30, 0}, {0, 0, 147, 79, 65, 24, 0},
};
const char *const kStems[kButtonCount - 1] = {"EDTM\\TIME",      "EDTM\\KEYIN",    "EDTM\\CLOCK",
                                              "COMMON\\DEFAULT", "COMMON\\DEFINE", "COMMON\\APLY1",
                                              "COMMON\\CACL1"};
enum Look : int { kNormal = 0, kHover = 1, kSelected = 2 };

HWND Popup = 0;
HWND Field = 0;
HWND Spin = 0;
HWND Tooltip = 0;
WNDPROC EditProc = nullptr;
int Open = 0;
// Indexed by id, not by row, so entry 0 is unused.
int Enabled[kButtonCount + 2] = {};
// Normally kTime, kKeyIn or kClock, but kDefault when the target's mode is 0, and then none of the
// three mode buttons counts as selected.
int ModeButton = 1;
int Choice = kDefine;
int PressedButton = 0;
int ReleasedButton = 0;
int HoverButton = 0;
int PressedOutside = 0;
int SpinSkip = 0;
struct {
    int active;
    int x, y;
} Drag = {};

// ---- The target's words -----------------------------------------------------------------------
bool HasTarget() {
    // Open is part of the test because the pointer is kept after closing, when its owner may have
    // freed the record. Reads, writes and the restore all depend on this check.
    return Open && TimingPopupTarget &&
           (TimingPopupTargetSize == kTimingRecordBytes || TimingPopupTargetSize == kTimingTriggerBytes);
}

int16_t ReadWord(size_t offset) {
    // A closed popup's target may be gone: it is not read either.
    int16_t v = 0;
    // The size check keeps the read inside the target, and memcpy avoids any assumption about its
    // alignment or type.
    if (HasTarget() && TimingPopupTargetSize >= offset + 2)
        std::memcpy(&v, static_cast<const uint8_t *>(TimingPopupTarget) + offset, 2);
    return v;
}

// Without a valid open target the write is dropped. There is no offset check here: the two offsets
// in use, 0 and 2, lie in the part that both target forms have. The value is cut to 16 bits, which
// 0 to 9999 fits.
void WriteWord(size_t offset, int value) {
    if (!HasTarget())
        return;
    const int16_t v = static_cast<int16_t>(value);
    std::memcpy(static_cast<uint8_t *>(TimingPopupTarget) + offset, &v, 2);
}

int TargetMode() {
    return ReadWord(kModeOffset);
}

// The target as a full timing record, or null for a trigger.
EffectTimingRecord *TargetRecord() {
    return HasTarget() && TimingPopupTargetSize == kTimingRecordBytes
               ? static_cast<EffectTimingRecord *>(TimingPopupTarget)
               : nullptr;
}

// ---- Field ------------------------------------------------------------------------------------
void WriteFieldText(const char *text) {
    if (Field)
        SetWindowTextA(Field, text);
}

// Text without a leading number, such as "KeyIn", "Timer", "Default" or an empty field, reads as
// 0.
int ReadFieldNumber() {
    char text[32] = {};
    if (Field)
        GetWindowTextA(Field, text, sizeof text);
    return std::atoi(text);
}

void EnableField(int enable) {
    Enabled[kField] = enable ? 1 : 0;
    if (Field)
        EnableWindow(Field, enable);
    if (Spin)
        EnableWindow(Spin, enable);
}

// Ends a pending typed number and a running drag. Without this a timer started for one target
// could come due after another was opened and write the old field text into it.
void StopFieldTyping() {
    if (Field)
        KillTimer(Field, kTypingTimer);
    Drag.active = 0;
}

// ---- Buttons ----------------------------------------------------------------------------------
const ButtonEntry &Row(int id) {
    return Buttons[id - 1];
}

bool IsSelected(int id) {
    return (id >= kTime && id <= kClock && id == ModeButton) ||
           (id >= kDefault && id <= kDefine && id == Choice);
}

// Mode buttons are still drawn while disabled, whereas Default and Define vanish. The field's id
// gives false, which also keeps it from indexing kStems, where it has no entry.
bool IsDrawn(int id) {
    if (id == kDefault || id == kDefine)
        return Enabled[id] != 0;
    return id >= kTime && id <= kCancel;
}

void DrawLook(int id, int look) {
    if (!Popup || !IsDrawn(id))
        return;
    // The suffix order matches Look: normal, hover, selected. For example, kKeyIn with kHover
    // gives "EDTM\KEYIN" plus "F.BMP", that is EDTM\KEYINF.BMP.
    static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", kStems[id - 1], kSuffix[look]);
    DrawPanelButton(&Row(id), name, Popup);
}

void DrawRest(int id) {
    DrawLook(id, IsSelected(id) ? kSelected : kNormal);
}

int HitButton(int x, int y) {
    // The field is a window of its own: only the seven buttons are hit here.
    return HitTestEnabledButtons(Buttons, Enabled, x, y, kButtonCount - 1);
}

// The buttons as the target's mode asks for them.
void DeriveButtons() {
    // Everything here comes from the target's mode word, so it can be run again at any time and
    // Paint does so. Mode 0 selects Default and disables the three mode buttons; 2 is key, 3 is
    // timer, and any other value counts as defined time. Mode 3, for example, gives ModeButton
    // kClock, Choice kDefine and a disabled field.
    const int defaults = EditingDocumentDefaults ? 1 : 0;
    Enabled[kDefault] = Enabled[kDefine] = defaults ? 0 : 1;
    Enabled[kApply] = Enabled[kCancel] = 1;
    const int mode = TargetMode();
    ModeButton = mode == 0 ? kDefault : mode == 2 ? kKeyIn : mode == 3 ? kClock : kTime;
    Choice = mode == 0 ? kDefault : kDefine;
    for (int id = kTime; id <= kClock; ++id)
        Enabled[id] = mode == 0 ? 0 : 1;
    EnableField(ModeButton == kTime);
}

// ---- Actions ----------------------------------------------------------------------------------
void ReleaseButton(int id) {
    switch (id) {
    case kTime:
        // The mode word is written before the value, and a time set earlier is not kept: pressing
        // the time button again starts from 0. SetDefinedTime below then finds 0 already stored
        // and just shows it.
        WriteWord(kModeOffset, 1);
        WriteWord(kValueOffset, 0);
        DrawLook(ModeButton, kNormal);
        ModeButton = kTime;
        DrawRest(kTime);
        EnableField(1);
        SetDefinedTime(0);
        break;
    case kKeyIn:
        // The old selection is drawn normal before ModeButton changes, since afterwards its id
        // would be lost and two buttons would look selected.
        DrawLook(ModeButton, kNormal);
        ModeButton = kKeyIn;
        DrawRest(kKeyIn);
        WriteWord(kModeOffset, 2);
        WriteFieldText("KeyIn");
        EnableField(0);
        break;
    case kClock:
        DrawLook(ModeButton, kNormal);
        ModeButton = kClock;
        DrawRest(kClock);
        WriteFieldText("Timer");
        // A trigger has no room for a clock display: it always takes the counter dialog.
        if (EffectTimingRecord *record = TargetRecord();
            record && TimingPopupOwner != kTimingOwnerObjectAnimation)
            EditTimingClockCount(record);
        else if (HasTarget())
            EditTimingDelayCount(static_cast<EffectTrigger *>(TimingPopupTarget));
        EnableField(0);
        break;
    case kDefault:
        // Pressing the choice already in force must not touch the target; the caller's redraw puts
        // the looks back.
        if (Choice == kDefault)
            return;
        DrawLook(ModeButton, kNormal);
        ModeButton = Choice = kDefault;
        WriteWord(kModeOffset, 0);
        WriteFieldText("Default");
        EnableField(0);
        // With the default timing in force the modes cannot be clicked until Define is chosen.
        for (int b = kTime; b <= kClock; ++b)
            Enabled[b] = 0;
        DrawRest(kDefault);
        DrawRest(kDefine);
        break;
    case kDefine:
        if (Choice == kDefine)
            return;
        // Define does not bring back the mode that was set before Default: it starts over with a
        // defined time of 0. Just Cancel can bring the earlier timing back, from the snapshot.
        Choice = kDefine;
        ModeButton = kTime;
        WriteWord(kModeOffset, 1);
        WriteWord(kValueOffset, 0);
        EnableField(1);
        for (int b = kTime; b <= kClock; ++b)
            Enabled[b] = 1;
        for (int b = kTime; b <= kDefine; ++b)
            DrawRest(b);
        SetDefinedTime(0);
        break;
    case kApply:
    case kCancel: {
        EditingDocumentDefaults = 0;
        const int applied = id == kApply;
        // This must come before HideTimingPopup. Hiding clears Open, after which FinishTimingEdit
        // returns at once and Cancel could no longer restore the target.
        FinishTimingEdit(PopupOwnerPanel, applied ? ReadFieldNumber() : 999, applied);
        HideTimingPopup(Popup);
        break;
    }
    default:
        break;
    }
}

void OnEsc(HWND window) {
    HideTimingPopup(window);
    EditingDocumentDefaults = 0;
    EscConsumed = 1;
    BreakPending = 0;
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRepaintTimer, 100, nullptr);
}

// ---- Mouse ------------------------------------------------------------------------------------
// The press look: the pressed button selected, the old selection of its group put back.
void ShowPressed(int id) {
    if (id >= kTime && id <= kClock && ModeButton != id)
        DrawLook(ModeButton, kNormal);
    if ((id == kDefault || id == kDefine) && Choice != id)
        DrawLook(Choice, kNormal);
    DrawLook(id, kSelected);
}

// The looks before the press.
void ShowUnpressed(int id) {
    // A press changes the pictures but not ModeButton or Choice, so the looks before it can be
    // worked out again from those two.
    DrawRest(id);
    if (id >= kTime && id <= kClock)
        DrawRest(ModeButton);
    if (id == kDefault || id == kDefine)
        DrawRest(Choice);
}

void OnButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    const int id = HitButton(x, y);
    if (!id)
        return;
    PressedButton = id;
    PressedOutside = 0;
    ShowPressed(id);
    // With the capture held, moves and the release reach the popup even when the pointer leaves
    // it, so the press can be shown as left and cannot get stuck.
    SetCapture(window);
}

void OnMouseMove(HWND window, WPARAM wParam, int x, int y) {
    const int id = HitButton(x, y);
    if (PressedButton && (wParam & MK_LBUTTON)) {
        const int outside = id != PressedButton;
        // Redraws just when the pointer crosses the pressed button's edge, not on every move.
        if (outside != PressedOutside) {
            PressedOutside = outside;
            if (outside)
                ShowUnpressed(PressedButton);
            else
                ShowPressed(PressedButton);
        }
    } else if (id != HoverButton) {
        if (HoverButton)
            DrawRest(HoverButton);
        // A selected button keeps its selected look under the pointer. Going onto one neither
        // takes nor gives up the panel hover.
        if (id && !IsSelected(id)) {
            TakePanelHover(window);
            DrawLook(id, kHover);
        } else if (!id) {
            ReleasePanelHover(window);
        }
        HoverButton = id;
    }
    // The popup takes the keyboard focus as the pointer moves over it, so that Esc reaches its own
    // window procedure. The time field is left the focus if it has it, otherwise moving the mouse
    // would interrupt typing.
    const HWND focus = GetFocus();
    if (focus != Field && focus != window && PanelMayTakeFocus(window))
        SetFocus(window);
}

void OnButtonUp(int x, int y) {
    if (!PressedButton)
        return;
    ReleaseCapture();
    // Cleared before the action runs, because Apply and Cancel close the popup and HideTimingPopup
    // would otherwise see a press still going on.
    const int pressed = PressedButton;
    PressedButton = 0;
    PressedOutside = 0;
    ReleasedButton = HitButton(x, y);
    // A click counts just when it ends on the button where it began; anywhere else the earlier
    // looks return and the target is unchanged.
    if (ReleasedButton != pressed) {
        ShowUnpressed(pressed);
        return;
    }
    ReleaseButton(pressed);
    // Settles the looks after the action, also when Default or Define returned early because it
    // was already chosen. Apply and Cancel have hidden the popup, so nothing is drawn for them.
    if (Open && pressed != kApply && pressed != kCancel) {
        ShowUnpressed(pressed);
        HoverButton = 0;
    }
}

void EndHover() {
    if (HoverButton)
        DrawRest(HoverButton);
    HoverButton = 0;
    EndTooltipHover(Tooltip);
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    // Read again from the target on each paint, so a change made to the record from elsewhere
    // shows up as well. A closed popup keeps its last state.
    if (Open)
        DeriveButtons();
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    if (EditingDocumentDefaults)
        DrawPanelBitmap(dc, "EDTM\\DETI.BMP", 2, 2);
    DrawPanelBitmap(dc, "EDTM\\SECO.BMP", 215, 84);
    DrawPanelBitmap(dc, "EDTM\\SPKE.BMP", 166, 123);
    for (int id = kTime; id <= kCancel; ++id) {
        if (!IsDrawn(id))
            continue;
        char name[64];
        std::snprintf(name, sizeof name, "%s%s", kStems[id - 1], IsSelected(id) ? "S.BMP" : "N.BMP");
        DrawButtonOnDc(&Row(id), name, dc);
    }
    EndPaint(window, &ps);
    // This is also how the field gets its first text: OpenTimingPopup writes none and relies on
    // the paint it asks for.
    if (Open)
        ShowTimingLabel();
}

// ---- Time field -------------------------------------------------------------------------------
LRESULT CALLBACK FieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        Drag = {1, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam))};
        break;
    case WM_LBUTTONUP:
        Drag.active = 0;
        break;
    case WM_MOUSEMOVE:
        if (Drag.active && (wParam & MK_LBUTTON)) {
            const int x = CanvasPointWord(LOWORD(lParam)), y = CanvasPointWord(HIWORD(lParam));
            // Right and up increase the number. From (100, 50) to (107, 46) the change is 7 + 4 =
            // 11, so a field showing 20 goes to 31. The start point moves along each time, so
            // after reaching 0 or 9999 a move back takes effect at once.
            const int delta = (x - Drag.x) + (Drag.y - y);
            Drag.x = x;
            Drag.y = y;
            if (delta)
                SetDefinedTime(ReadFieldNumber() + delta);
        }
        break;
    case WM_RBUTTONDOWN:
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Keys go to the canvas as well as to the edit control, so canvas keys still work while
        // the field has the focus.
        if (EditCanvasWindow)
            SendMessageA(EditCanvasWindow, message, wParam, lParam);
        break;
    case WM_CHAR:
        // Enter applies the number at once and rewrites the text, so what was typed out of range
        // is shown corrected.
        if (wParam == VK_RETURN) {
            SetDefinedTime(ReadFieldNumber());
            return 0;
        }
        if (LRESULT r; TypeFieldDigit(window, EditProc, wParam, lParam, true, &r))
            return r;
        // Characters other than digits and Backspace are swallowed, so no letter or minus sign can
        // be typed.
        return 0;
    case WM_TIMER:
        if (TakeFieldTypingTimer(window, wParam)) {
            // Keeps the text as typed, since rewriting it would disturb the caret in mid-entry.
            // Typing 12345 stores 9999 while the field still shows 12345; Enter then reads 12345
            // again, clamps it and shows 9999. "007" likewise stores 7 and stays as typed.
            KeepTypedText = 1;
            SetDefinedTime(ReadFieldNumber());
            return 0;
        }
        break;
    default:
        break;
    }
    return CallWindowProcA(EditProc, window, message, wParam, lParam);
}

LRESULT CALLBACK EdtmWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Tooltip && (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
                    message == WM_RBUTTONDOWN || message == WM_RBUTTONUP))
        RelayToTooltip(window, message, wParam, lParam, Tooltip);
    const int x = CanvasPointWord(LOWORD(lParam)), y = CanvasPointWord(HIWORD(lParam));
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        // Paint covers the whole client area with the texture, so erasing first would just
        // flicker.
        return 1;
    case WM_LBUTTONDOWN:
        OnButtonDown(window, x, y);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(window, wParam, x, y);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(x, y);
        return 0;
    case WM_KILLFOCUS:
    case kPanelHoverEnd:
        EndHover();
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        // The up-down reports each click twice; the field already holds the new number.
        if (HWND(lParam) == Spin && Spin) {
            // The first report of a pair is handled and the second ignored. Opening the popup
            // resets the toggle so that the pairs start in step.
            SpinSkip = !SpinSkip;
            if (SpinSkip)
                SetDefinedTime(ReadFieldNumber());
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            OnEsc(window);
            return 0;
        }
        break;
    case WM_SHOWWINDOW:
        // Hidden by anything else than its own closing: the typing ends and nothing more is
        // written into the target.
        if (!wParam && !lParam && window == Popup && Open) {
            // Windows passes a zero lParam when a ShowWindow call hides the window, so hiding
            // because the owner was minimized does not end the edit. HideTimingPopup clears Open
            // beforehand and therefore does not come through here.
            Open = 0;
            StopFieldTyping();
        }
        break;
    case WM_DESTROY:
        if (window == Popup) {
            // The child windows go with the popup, so their handles are cleared too and later
            // calls skip them. EditProc stays, because the field still handles its own destruction
            // messages after this.
            Open = 0;
            Popup = Field = Spin = Tooltip = 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

// ---- Opening and closing ----------------------------------------------------------------------
void OpenTimingPopup(void *target, size_t size, HWND owner, int ownerKind, int x, int y) {
    // A refused call changes nothing: a popup already open keeps its target and snapshot.
    if (!Popup || !target || (size != kTimingRecordBytes && size != kTimingTriggerBytes))
        return;
    // Done before the target changes, so a number still being typed for the old target cannot land
    // in the new one.
    StopFieldTyping();
    TimingPopupTarget = target;
    TimingPopupTargetSize = size;
    std::memset(TimingPopupSnapshot, 0, sizeof TimingPopupSnapshot);
    std::memcpy(TimingPopupSnapshot, target, size);
    PopupOwnerPanel = owner;
    TimingPopupOwner = ownerKind;
    KeepTypedText = 0;
    PressedButton = HoverButton = PressedOutside = 0;
    SpinSkip = 0;
    // Must precede DeriveButtons: while Open is 0 the mode reads as 0 and the popup would come up
    // as if set to Default.
    Open = 1;
    DeriveButtons();
    SetWindowPos(Popup, HWND_TOP, x, y, kWidth, kHeight, SWP_NOACTIVATE);
    ShowWindow(Popup, SW_SHOW);
    BringWindowToTop(Popup);
    InvalidateRect(Popup, nullptr, FALSE);
    ConfineCursorToWindow(Popup);
}

void PgefOpenTimingPopup() {
    // The timing labels are the even ids 14, 16 and 18, giving phases 0, 1 and 2; odd ids between
    // them are refused below. For id 16 the phase is 1 and the strip point is (157 + 222, 38) =
    // (379, 38). After conversion to the screen the popup stands 40 to the right of it and 230
    // above.
    const int phase = (PgefPressedId - 14) / 2;
    if (PgefPressedId < 14 || PgefPressedId > 18 || PgefPressedId % 2)
        return;
    // The strip has made itself the owner before it opens the popup.
    POINT p = {157 + 222 * phase, 38};
    if (PopupOwnerPanel)
        ClientToScreen(PopupOwnerPanel, &p);
    // The target is the working page itself, so edits are in CurrentPage at once; the stored page
    // follows on Apply.
    OpenTimingPopup(&CurrentPage.timing[phase], kTimingRecordBytes, PopupOwnerPanel, kTimingOwnerStrip,
                    p.x + kStripOffsetX, p.y + kStripOffsetY);
}

void HideTimingPopup(HWND window) {
    const int owner = TimingPopupOwner;
    StopFieldTyping();
    Open = 0;
    // Needed when the popup closes in the middle of a press, for instance by Esc with the button
    // down; otherwise the hidden window would keep the mouse.
    if (PressedButton)
        ReleaseCapture();
    PressedButton = HoverButton = PressedOutside = 0;
    if (window)
        ShowWindow(window, SW_HIDE);
    ConfineCursorToWindow(0);
    // The popup confined the cursor to itself. When it was opened from the object animation panel
    // and that is still showing, the confinement passes back to the panel instead of ending.
    if (owner == kTimingOwnerObjectAnimation && PopupOwnerPanel && IsWindowVisible(PopupOwnerPanel))
        ConfineCursorToWindow(PopupOwnerPanel);
}

// ---- Values -----------------------------------------------------------------------------------
int SetDefinedTime(int value) {
    if (!HasTarget()) {
        KeepTypedText = 0;
        return std::clamp(value, 0, kMaxDefinedTime);
    }
    // A value equal to the stored one is neither clamped nor written. The mode word is not touched
    // here, so callers that switch to defined time set it themselves.
    if (value != ReadWord(kValueOffset)) {
        value = std::clamp(value, 0, kMaxDefinedTime);
        WriteWord(kValueOffset, value);
    }
    if (KeepTypedText) {
        KeepTypedText = 0;
    } else {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        WriteFieldText(text);
    }
    return value;
}

void ShowTimingLabel() {
    if (!HasTarget())
        return;
    EffectTimingRecord head{};
    // FormatTimingMode takes a full record, but the target may be a shorter trigger. Copying just
    // the common front into a zeroed record serves both without reading past a trigger's end.
    std::memcpy(&head, TimingPopupTarget, std::min(TimingPopupTargetSize, kTimingTriggerBytes));
    char text[32];
    FormatTimingMode(&head, text, sizeof text);
    WriteFieldText(text);
}

void EditTimingClockCount(EffectTimingRecord *record) {
    if (!record)
        return;
    EndTextEdit();
    // Switching to the timer for the first time fills in starting values, in the record and in the
    // ClockSettings that the dialog works on. A record already in timer mode is loaded instead, so
    // its earlier settings come up for editing.
    if (record->mode != 3) {
        record->mode = 3;
        const uint8_t start[3] = {0, 0, 3};
        std::memcpy(record->startTime, start, 3);
        std::memset(record->endTime, 0, 3);
        record->show = 1;
        record->kind = 951;
        record->value = 58;
        record->x = 100;
        record->y = 200;
        ClockSettings.kind = 951;
        std::memcpy(&ClockSettings.start, record->startTime, 4);
        std::memcpy(&ClockSettings.end, record->endTime, 4);
        ClockSettings.show = 1;
        ClockSettings.separator = 58;
        ClockSettings.x = 100;
        ClockSettings.y = 200;
    } else {
        LoadClockSettingsFromTiming(record);
    }
    OpenClockCounterDialog();
    // The settings are copied back whatever way the dialog ended; there is no check of its
    // outcome. Cancel in the popup still undoes all of it in the record through the snapshot.
    std::memcpy(record->startTime, &ClockSettings.start, 4);
    std::memcpy(record->endTime, &ClockSettings.end, 4);
    record->show = static_cast<uint16_t>(ClockSettings.show);
    record->kind = static_cast<uint16_t>(ClockSettings.kind);
    // Goes through unsigned char so that a character code above 127 stays positive: 200 is stored
    // as 200, not as -56.
    record->value = static_cast<int16_t>(static_cast<unsigned char>(ClockSettings.separator));
    record->x = static_cast<int16_t>(ClockSettings.x);
    record->y = static_cast<int16_t>(ClockSettings.y);
    record->displayFormat = CurrentCharFormat.format;
    PageModified = 1;
}

void EditTimingDelayCount(EffectTrigger *trigger) {
    if (!trigger)
        return;
    EndTextEdit();
    if (trigger->kind != 3) {
        trigger->kind = 3;
        const ClockTime start = {0, 0, 3, 0};
        std::memcpy(&trigger->startTime, &start, 4);
        trigger->endTime = 0;
        trigger->tenths = 945;
    }
    // Runs for new and existing timers alike: the starting values set above reach ClockSettings
    // through the trigger. The tenths field comes back from ClockSettings.kind below.
    LoadClockSettingsFromTrigger(trigger);
    OpenDelayCountDialog();
    std::memcpy(&trigger->startTime, &ClockSettings.start, 4);
    std::memcpy(&trigger->endTime, &ClockSettings.end, 4);
    trigger->tenths = ClockSettings.kind;
    PageModified = 1;
}

// ---- Ends -------------------------------------------------------------------------------------
namespace {
// The snapshot back over the target, no more than the target's own size.
void RestoreTarget() {
    // Works just while the popup is open, because HasTarget fails once it is closed.
    if (HasTarget())
        std::memcpy(TimingPopupTarget, TimingPopupSnapshot, TimingPopupTargetSize);
}
} // namespace

void PgefRestoreTiming() {
    if (TimingPopupOwner == kTimingOwnerStrip)
        RestoreTarget();
}

int PgefStoreDefinedTime(int value) {
    return SetDefinedTime(value);
}

void FinishTimingEdit(HWND owner, int, int applied) {
    // Every owner's record is the target itself: Cancel puts the snapshot back over it.
    if (!Open || owner != PopupOwnerPanel)
        return;
    // Cancel needs no more than the restore, since the edits were made in the target. Apply finds
    // the values already in place, so for owners other than the strip nothing further happens
    // here.
    if (!applied) {
        RestoreTarget();
        return;
    }
    if (TimingPopupOwner == kTimingOwnerStrip) {
        // CommitEditedPage stores nothing while PageModified is clear, and the edits in the
        // popup's own fields do not set it, so it is set first.
        PageModified = 1;
        CommitEditedPage(CurrentPageNumber);
    }
}

// ---- Window -----------------------------------------------------------------------------------
HWND TimingPopupWindow() {
    return Popup;
}
HWND TimingPopupField() {
    return Field;
}
HWND TimingPopupSpin() {
    return Spin;
}
int TimingPopupModeButton() {
    return ModeButton;
}
int TimingPopupChoice() {
    return Choice;
}
int TimingPopupButtonEnabled(int id) {
    // Ids outside 1 to 8 answer 0 rather than reading past the named entries.
    return id >= 1 && id <= kButtonCount ? Enabled[id] : 0;
}
int TimingPopupIsOpen() {
    return Open;
}

void RegisterEdtmWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = EdtmWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "EdtmWnd";
    RegisterClassA(&wc);
}

HWND CreateEdtmWnd(HINSTANCE instance, HWND mainWindow) {
    // Created hidden, as WS_VISIBLE is absent, and owned by the main window, so it stays above it
    // and is destroyed with it. If creation fails Popup stays 0 and OpenTimingPopup does nothing.
    Popup = CreateWindowExA(0, "EdtmWnd", "EdtmWnd", WS_POPUP | WS_CLIPSIBLINGS, 100, 100, kWidth, kHeight,
                            mainWindow, 0, instance, nullptr);
    if (!Popup)
        return 0;
    Open = 0;
    for (int id = 1; id <= kButtonCount; ++id)
        Enabled[id] = 1;
    ModeButton = kTime;
    Choice = kDefine;
    const ButtonEntry &row = Row(kField);
    Field = CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_RIGHT, row.x, row.y,
                            row.width, row.height, Popup, HMENU(INT_PTR(kField)), instance, nullptr);
    if (Field)
        EditProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(Field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
    // Zero width: the up-down takes its own width at the field's right end, inside the
    // field's rectangle.
    Spin = CreateWindowExA(0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT,
                           row.x, row.y, 0, row.height, Popup, HMENU(INT_PTR(kSpinId)), instance, nullptr);
    if (Spin) {
        SendMessageA(Spin, UDM_SETBUDDY, WPARAM(Field), 0);
        // The same upper limit as SetDefinedTime, so the arrows cannot put a number in the field
        // that would then be clamped.
        SendMessageA(Spin, UDM_SETRANGE32, 0, LPARAM(kMaxDefinedTime));
        SendMessageA(Spin, UDM_SETPOS32, 0, 0);
    }
    EnableField(0);
    Enabled[kField] = 1;
    Tooltip = CreateBarTooltip(Popup);
    for (int id = kTime; id <= kCancel; ++id)
        AddBarTool(Tooltip, Popup, Row(id), UINT(id), TooltipSlotText(kTooltipEdtm, id - 1));
    return Popup;
}
