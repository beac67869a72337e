// The object animation popup ("ObjAnimWnd"): one in or out entry of an owner panel's effect
// set edited in place, with a deep copy of the whole set for Cancel. The sound panel and one
// attribute popup live inside it while it is open; the timing popup edits the entry's trigger
// over it.
#include "pages/object_anim_popup.h"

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
#include "media/media.h"
#include "media/sound_engine.h"
#include "pages/effect_popups.h"
#include "pages/effect_speed_popup.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "presets/presets.h"

namespace {

constexpr int kWidth = 286;
// The mask form is 50 pixels shorter and its Apply and Cancel rows sit 50 pixels higher, so either
// pair starts 54 pixels above the bottom edge (426 - 372 and 476 - 422).
constexpr int kMaskHeight = 426;
constexpr int kBuiltInHeight = 476;
constexpr POINT kOpenPlace = {733, 231};
constexpr POINT kCreatePlace = {733, 375};
constexpr POINT kTimingPlace = {733, 261};
constexpr POINT kSoundPlace = {2, 120};
constexpr POINT kAttrPlace = {2, 211};

constexpr int kMinStep = 4;
constexpr int kMaxStep = 64;
constexpr int kMinDelay = 0;
constexpr int kMaxDelay = 999;
constexpr int kStepSpinId = 100;
constexpr int kDelaySpinId = 101;
constexpr UINT_PTR kTypingTimer = 100; // the fields' typing timer, also for "-"

// Ids start at 1 and 0 means no button, so tables without a spare slot are indexed with id - 1.
// The two field ids double as the child window ids of the edit controls.
enum Button : int {
    kApplyBuiltIn = 1,
    kCancelBuiltIn,
    kApplyMask,
    kCancelMask,
    kTrigger,
    kStepField,
    kDelayField,
};
// Ids above this one are the number fields: the hit test reports them, but they have no drawn look
// and cannot be pressed.
constexpr int kLastPressable = kTrigger;
constexpr int kEntryIn = 0;
constexpr int kEntryOut = 2;

// One row per Button id, in the order of that enum. The built-in and mask pairs differ only in y.
const ButtonEntry kRows[kObjAnimRowCount] = {
    {0, 0, 20, 422, 120, 30, 0},  {0, 0, 149, 422, 120, 30, 0}, {0, 0, 20, 372, 120, 30, 0},
    {0, 0, 149, 372, 120, 30, 0}, {0, 0, 150, 80, 71, 26, 0},   {0, 0, 70, 40, 60, 22, 0},
    {0, 0, 208, 40, 60, 22, 0},
};
// Covers ids 1 to 4 only. The trigger has no picture stem, so code must branch off for it before
// indexing here.
const char *const kStems[kCancelMask] = {"COMMON\\APLY1", "COMMON\\CACL1", "COMMON\\APLY1", "COMMON\\CACL1"};
// The values index kStates and kSuffix in DrawLook, so their order has to match those arrays.
enum Look : int { kNormal = 0, kHover = 1, kPressed = 2 };

HINSTANCE Instance = 0;
HWND Popup = 0;
HWND Tooltip = 0;
HWND Fields[2] = {};
HWND Spins[2] = {};
HWND SoundPanel = 0;
HWND AttrPopup = 0;
// The edit class's own window procedure, saved when the first field is subclassed. FieldProc hands
// on to it whatever it does not swallow.
WNDPROC EditProc = nullptr;

// One slot more than there are rows, so that ids index it directly; slot 0 stays unused.
int Enabled[kObjAnimRowCount + 1] = {};
int TipFlags[kObjAnimRowCount + 1] = {};

int Open = 0;
int EntryIndex = kEntryIn;
// Points into the owner's effect set, not at a copy: edits land there at once, and EndSession has
// to drop the pointer.
EffectDescriptor *Entry = nullptr;
// 1 when the entry's code was 1 or more at opening. It selects the height, the button pair and the
// kind of attribute popup, and is not re-evaluated during the session.
int Mask = 0;

int Pressed = 0;
int Hover = 0;
// 1 while the mouse button is held but the pointer has moved off the pressed button.
int LeftPressed = 0;
POINT LastPoint = {-1, -1};
POINT DragAnchor = {0, 0};
// The field last clicked or focused. It keeps its value after the focus leaves, unlike FocusField,
// which goes back to -1.
int CurrentField = 0;
int FocusField = -1;
int SpinSkip[2] = {};
int TriggerEditing = 0; // the timing popup was opened on the trigger: its caption may change
FieldDrag Drag = {-1, {0, 0}};

// The entry while the popup is open; null otherwise, so nothing writes through a stale one.
EffectDescriptor *Target() {
    return Open ? Entry : nullptr;
}

// Any index other than kEntryIn selects the out entry.
EffectDescriptor *EntryOf(EffectSet *set, int index) {
    return index == kEntryIn ? &set->in : &set->out;
}

int Height() {
    return Mask ? kMaskHeight : kBuiltInHeight;
}

// The formatter takes a full timing record, while the entry holds only a trigger. The trigger
// bytes are laid over the start of a zeroed record, so the remaining members read as 0; without an
// entry the whole record is zero.
void Caption(char *text, size_t size) {
    EffectTimingRecord head{};
    if (Entry)
        std::memcpy(&head, &Entry->trigger, sizeof(EffectTrigger));
    FormatTimingMode(&head, text, size);
}

// Disabled and unknown ids are ignored here, so callers may pass the hidden pair's ids or 0
// without checking.
void DrawLook(int id, int look) {
    if (!Popup || id < 1 || id > kLastPressable || !Enabled[id])
        return;
    if (id == kTrigger) {
        char caption[32];
        Caption(caption, sizeof caption);
        static const int kStates[3] = {kCaptionNormal, kCaptionFocus, kCaptionSelected};
        DrawCaptionedButton(Popup, kRows, kTrigger - 1, caption, kStates[look], 0);
        return;
    }
    // The file name is stem plus suffix: id 1 with kHover gives COMMON\APLY1F.BMP.
    static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", kStems[id - 1], kSuffix[look]);
    DrawPanelButton(&kRows[id - 1], name, Popup);
}

// Entries 0..3 belong to buttons 1..4 whether or not their pair is shown, 4 to the trigger.
void RebuildTooltips() {
    if (!Popup)
        return;
    // The tooltip is built anew because the set of flagged buttons changes with the shown pair.
    CloseTooltip(Tooltip);
    Tooltip = CreateBarTooltip(Popup);
    if (Tooltip)
        for (int id = 1; id <= kLastPressable; ++id)
            if (TipFlags[id])
                AddBarTool(Tooltip, Popup, kRows[id - 1], UINT(id), TooltipSlotText(kTooltipObjAnim, id - 1));
}

void ShowNumber(int which, int value) {
    if (!Fields[which])
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(Fields[which], text);
}

// Empty or unreadable text gives 0. SetObjAnimValue then turns that into 4 for the step, while the
// delay accepts 0 as it is.
int ReadField(int which) {
    char text[16] = {};
    if (which >= 0 && which < 2 && Fields[which])
        GetWindowTextA(Fields[which], text, sizeof text);
    return std::atoi(text);
}

int FieldIndex(HWND window) {
    for (int i = 0; i < 2; ++i)
        if (Fields[i] && Fields[i] == window)
            return i;
    return -1;
}

int SpinIndex(HWND window) {
    for (int i = 0; i < 2; ++i)
        if (Spins[i] && Spins[i] == window)
            return i;
    return -1;
}

// The check lets callers pass the -1 that FieldIndex gives for an unknown window.
void ApplyField(int which) {
    if (which == 0 || which == 1)
        SetObjAnimValue(which, ReadField(which));
}

// Sets both the text and the up-down position, so that the next spin click continues from the
// entry's number.
void ShowEntryValues() {
    if (!Entry)
        return;
    const int values[2] = {Entry->step, Entry->delay};
    for (int i = 0; i < 2; ++i) {
        ShowNumber(i, values[i]);
        if (Spins[i])
            SendMessageA(Spins[i], UDM_SETPOS32, 0, LPARAM(values[i]));
    }
}

// The two Apply/Cancel pairs: the shown one is drawn, hit and has tooltips.
void ChoosePair() {
    // Mask is exactly 0 or 1, so one pair is on and the other off. The trigger is left alone and
    // keeps the flags it got at creation. Run this before anything that reads the flags, such as
    // RebuildTooltips.
    Enabled[kApplyBuiltIn] = Enabled[kCancelBuiltIn] = !Mask;
    TipFlags[kApplyBuiltIn] = TipFlags[kCancelBuiltIn] = !Mask;
    Enabled[kApplyMask] = Enabled[kCancelMask] = Mask;
    TipFlags[kApplyMask] = TipFlags[kCancelMask] = Mask;
}

// Everything a closing does after the owner's set got its final contents.
void EndSession() {
    // Cleared before any window is hidden or closed. Those calls can deliver WM_KILLFOCUS at once,
    // and with Open at 0 Target() returns null, so the field's late ApplyField cannot write to the
    // set.
    Open = 0;
    EffectSet *set = EditedEffectSet;
    // The timing popup is shared between panels, so it is hidden only if this popup owns it. This
    // must come before PopupOwnerPanel is reset below.
    if (TimingPopupIsOpen() && PopupOwnerPanel == Popup)
        HideTimingPopup(TimingPopupWindow());
    if (Popup)
        ShowWindow(Popup, SW_HIDE);
    ConfineCursorToWindow(0);
    if (AttrPopup && IsWindow(AttrPopup))
        SendMessageA(AttrPopup, WM_CLOSE, 0, 0);
    if (SoundPanel && IsWindow(SoundPanel))
        SendMessageA(SoundPanel, WM_CLOSE, 0, 0);
    AttrPopup = SoundPanel = 0;
    if (PopupOwnerPanel == Popup)
        PopupOwnerPanel = 0;
    // The references into the owner's set go with it: the set may be freed or reused later.
    if (set) {
        const auto *begin = reinterpret_cast<const char *>(set);
        const auto *end = begin + sizeof(EffectSet);
        // Half-open range test over the bytes of the set. Only references into this set are
        // dropped; those another panel has pointed elsewhere stay.
        auto inside = [&](const void *p) {
            const auto *c = static_cast<const char *>(p);
            return c >= begin && c < end;
        };
        // One member stands for the whole group here and in the next test: if it lies in the set,
        // all the references of that group are reset.
        if (inside(AttrPopupTargets.channel))
            AttrPopupTargets = AttrPopupTargetRefs{};
        if (inside(ObjAttrPopupTargets.colorKey))
            ObjAttrPopupTargets = ObjAttrPopupTargetRefs{};
        if (inside(EditedSoundRecord))
            EditedSoundRecord = nullptr;
        if (TimingPopupTarget && inside(TimingPopupTarget))
            TimingPopupTarget = nullptr;
    }
    EditedEffectSet = nullptr;
    Entry = nullptr;
    Pressed = Hover = LeftPressed = 0;
    FocusField = -1;
    SpinSkip[0] = SpinSkip[1] = 0;
    TriggerEditing = 0;
    Drag = {-1, {0, 0}};
}

void Click(int id) {
    switch (id) {
    case kApplyBuiltIn:
    case kApplyMask:
        ObjAnimApply();
        return;
    case kCancelBuiltIn:
    case kCancelMask:
        CloseObjAnimPanel();
        return;
    case kTrigger:
        // ReleaseButton has already cleared Hover, so no later hover change would take the pressed
        // look off. The popup stays visible behind the timing popup, hence the redraw first.
        DrawLook(kTrigger, kNormal);
        OpenObjAnimTriggerPopup();
        return;
    default:
        return;
    }
}

void PressButton(int id) {
    // Reset first, so that a press on a disabled or unknown id leaves nothing pressed and
    // OnButtonDown takes no capture.
    Pressed = 0;
    if (id < 1 || id > kLastPressable || !Enabled[id])
        return;
    Pressed = id;
    LeftPressed = 0;
    DrawLook(id, kPressed);
}

void ReleaseButton(int id) {
    const int pressed = Pressed;
    Pressed = 0;
    if (!pressed)
        return;
    // Releasing over anything but the pressed button cancels the click. The pressed button is
    // redrawn only if OnMouseMove has not already shown it as normal.
    if (id != pressed) {
        if (!LeftPressed)
            DrawLook(pressed, kNormal);
        if (id >= 1 && id <= kLastPressable)
            DrawLook(id, kHover);
        return;
    }
    // Cleared before Click, which may end the session or open another popup over this one.
    Hover = 0;
    Click(id);
}

void SetHover(HWND window, int id) {
    // The number fields count as no button for hovering.
    if (id > kLastPressable)
        id = 0;
    if (id == Hover)
        return;
    if (Hover)
        DrawLook(Hover, kNormal);
    if (id) {
        TakePanelHover(window);
        DrawLook(id, kHover);
    } else {
        ReleasePanelHover(window);
    }
    Hover = id;
}

void EndHover() {
    // A button still held down keeps the look that OnMouseMove gives it.
    if (Hover && Hover != Pressed)
        DrawLook(Hover, kNormal);
    Hover = 0;
}

void OnMouseMove(HWND window, WPARAM keys, int x, int y) {
    // Back from the timing popup: the trigger button shows what was kept.
    if (TriggerEditing && !TimingPopupIsOpen()) {
        TriggerEditing = 0;
        if (Hover != kTrigger)
            DrawLook(kTrigger, kNormal);
    }
    // The popup takes the keyboard, so a field being typed in applies its text.
    HWND focus = GetFocus();
    if (focus != window && PanelMayTakeFocus(window))
        SetFocus(window);
    // Windows also sends WM_MOUSEMOVE when the pointer has not moved; such repeats must not redraw
    // anything.
    if (x == LastPoint.x && y == LastPoint.y)
        return;
    LastPoint = POINT{x, y};
    const int id = ObjAnimHitTest(x, y);
    if (DragPanel(window, &DragAnchor, x, y))
        return;
    if (keys & MK_LBUTTON) {
        if (!Pressed)
            return;
        const int on = id == Pressed;
        // Equal values mean the pointer has just crossed the button's edge. Moving off gives on =
        // 0 with LeftPressed = 0, so LeftPressed becomes 1 and the normal look is drawn; further
        // moves outside find 0 against 1 and draw nothing.
        if (on == LeftPressed) {
            LeftPressed = !on;
            DrawLook(Pressed, on ? kPressed : kNormal);
        }
        return;
    }
    SetHover(window, id);
}

void OnButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const int id = ObjAnimHitTest(x, y);
    // A press on free ground or on a field's row starts moving the panel instead of pressing a
    // button.
    if (id < 1 || id > kLastPressable) {
        BeginPanelDrag(window, &DragAnchor, x, y);
        return;
    }
    // The capture that follows makes the release arrive here even outside the popup, so Pressed
    // does not stay set.
    PressButton(id);
    if (Pressed)
        SetCapture(window);
}

void OnButtonUp(int x, int y) {
    EndPlacementModes();
    if (Pressed)
        ReleaseCapture();
    // A press that moved the panel is not a click, whatever button lies under the pointer at the
    // end.
    if (EndPanelDrag()) {
        Pressed = 0;
        return;
    }
    ReleaseButton(ObjAnimHitTest(x, y));
}

void OnEsc() {
    // Esc equals Cancel: the owner's set goes back to the snapshot.
    CloseObjAnimPanel();
    EscConsumed = 1;
    BreakPending = 0;
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRepaintTimer, 100, nullptr);
}

// The up-down reports each click twice; the field already holds its new number on the first.
void OnSpin(HWND spin) {
    const int which = SpinIndex(spin);
    if (which < 0)
        return;
    // The first report of a click turns the flag to 1 and is applied; the second turns it back to
    // 0 and is ignored. Opening and closing reset the flags, so an odd count does not carry over
    // into the next session.
    SpinSkip[which] = !SpinSkip[which];
    if (SpinSkip[which])
        SetObjAnimValue(which, ReadField(which));
}

// Shared by both number fields. Cases that break also reach the edit control's own procedure at
// the end; cases that return 0 keep the message from it.
LRESULT CALLBACK FieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int field = FieldIndex(window);
    switch (message) {
    case WM_LBUTTONDOWN:
        CurrentField = field;
        TrackFieldDrag(&Drag, field, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        // A drag over the field changes its number by the distance reported: 10 with a delta of 3
        // becomes 13, and the limits are applied in SetObjAnimValue.
        if (const int delta = TrackFieldDrag(&Drag, field, message, wParam, lParam))
            SetObjAnimValue(field, ReadField(field) + delta);
        break;
    case WM_LBUTTONUP:
        TrackFieldDrag(&Drag, field, message, wParam, lParam);
        EndPlacementModes();
        ClearPendingModes();
        break;
    // Swallowed, so the edit control's own context menu does not open.
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        EndPlacementModes();
        return 0;
    case WM_SETFOCUS:
        CurrentField = field;
        FocusField = field;
        break;
    case WM_KILLFOCUS:
        if (FocusField >= 0) {
            // FocusField is cleared before applying, so a further focus loss during the call finds
            // nothing left to apply.
            const int leaving = FocusField;
            FocusField = -1;
            ApplyField(leaving);
        }
        break;
    case WM_CHAR:
        // Moving the focus sends WM_KILLFOCUS to this field, which applies its number. The other
        // field's text is then selected, so typing replaces it.
        if (wParam == VK_TAB) {
            HWND other = Fields[field == 0 ? 1 : 0];
            if (other) {
                SetFocus(other);
                SendMessageA(other, EM_SETSEL, 0, -1);
            }
            return 0;
        }
        if (wParam == VK_RETURN) {
            // KeepTypedText is not set here, so normally the field is rewritten with the limited
            // number.
            ApplyField(CurrentField);
            return 0;
        }
        if (wParam == '-') {
            // Minus bypasses the digit handling but still starts the typing timer.
            const LRESULT r = CallWindowProcA(EditProc, window, message, wParam, lParam);
            SetTimer(window, kTypingTimer, 10, nullptr);
            return r;
        }
        if (LRESULT r; TypeFieldDigit(window, EditProc, wParam, lParam, true, &r))
            return r;
        return 0;
    case WM_TIMER:
        if (TakeFieldTypingTimer(window, wParam)) {
            // Keeps SetObjAnimValue from rewriting the field in the middle of typing. To enter 12
            // as the step, the user types 1 first: 4 is stored, but the field goes on showing 1,
            // and the next digit makes it 12. The flag serves one call only.
            KeepTypedText = 1;
            ApplyField(CurrentField);
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            OnEsc();
            return 0;
        }
        [[fallthrough]];
    case WM_KEYUP:
        // The caret keys and Delete edit the number only; the other keys also reach the canvas.
        if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_DELETE || wParam == VK_HOME ||
            wParam == VK_END || wParam == VK_BACK)
            break;
        // Keys are passed to the canvas only while nothing plays; the edit control gets them in
        // either case.
        if (EditCanvasWindow && !PlayingFlag)
            SendMessageA(EditCanvasWindow, message, wParam, lParam);
        break;
    default:
        break;
    }
    return CallWindowProcA(EditProc, window, message, wParam, lParam);
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kWidth, Height());
    DrawPanelBitmap(dc, "FONT\\SPEED.BMP", 85, 13);
    DrawPanelBitmap(dc, "FONT\\STEP.BMP", 27, 42);
    DrawPanelBitmap(dc, "FONT\\DELAY.BMP", 155, 42);
    DrawPanelBitmap(dc, "FONT\\DELAYTIME.BMP", 35, 80);
    // Both pairs are walked, but ChoosePair leaves only one enabled, so a single pair is painted.
    for (int id = kApplyBuiltIn; id <= kCancelMask; ++id) {
        if (!Enabled[id])
            continue;
        char name[64];
        std::snprintf(name, sizeof name, "%sN.BMP", kStems[id - 1]);
        DrawButtonOnDc(&kRows[id - 1], name, dc);
    }
    EndPaint(window, &ps);
    // DrawLook draws to the window and not to this paint's dc, so it comes after EndPaint. The
    // look is derived from the current state, so a repaint during a press or hover does not lose
    // it.
    DrawLook(kTrigger, Pressed == kTrigger && !LeftPressed ? kPressed : Hover == kTrigger ? kHover : kNormal);
    // A field being typed in keeps its text until it applies.
    if (Entry && Open) {
        const int values[2] = {Entry->step, Entry->delay};
        for (int i = 0; i < 2; ++i)
            if (Fields[i] && GetFocus() != Fields[i])
                ShowNumber(i, values[i]);
    }
}

LRESULT CALLBACK ObjAnimWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static const PanelPointerHandlers kPointer{OnMouseMove, OnButtonDown, OnButtonUp, EndHover};
    LRESULT routed = 0;
    // Pointer and tooltip messages are offered to the shared router first; only what it does not
    // take gets to the switch.
    if (RoutePanelPointer(window, message, wParam, lParam, Tooltip, kPointer, &routed))
        return routed;
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    // Reports the background as erased, because Paint lays the panel texture over it; erasing with
    // the class brush first would flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        EndPlacementModes();
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        // For scroll messages from a control, lParam is the window handle of that control, here
        // the up-down.
        OnSpin(HWND(lParam));
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            OnEsc();
            return 0;
        }
        break;
    case WM_DESTROY:
        if (window == Popup) {
            // An open session is ended while Popup is still set, since EndSession compares
            // PopupOwnerPanel with it. The set keeps its edits; nothing is restored from the
            // snapshot.
            if (Open)
                EndSession();
            Popup = Tooltip = 0;
            Fields[0] = Fields[1] = Spins[0] = Spins[1] = 0;
            LastPoint = {-1, -1};
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Index 0 is the step and 1 the delay throughout: fields, up-downs, limits and the which argument
// of SetObjAnimValue all follow this order.
void CreateControls() {
    const int low[2] = {kMinStep, kMinDelay};
    const int high[2] = {kMaxStep, kMaxDelay};
    const int spinIds[2] = {kStepSpinId, kDelaySpinId};
    for (int i = 0; i < 2; ++i) {
        const ButtonEntry &row = kRows[kStepField - 1 + i];
        char start[16];
        std::snprintf(start, sizeof start, "%d", low[i]);
        Fields[i] = CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, start,
                                    WS_CHILD | WS_VISIBLE | ES_RIGHT | ES_NUMBER, row.x, row.y, row.width,
                                    row.height, Popup, HMENU(INT_PTR(kStepField + i)), Instance, nullptr);
        if (!Fields[i])
            continue;
        WNDPROC old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(Fields[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
        // Both fields have the same class procedure, so the first one found is kept. Overwriting
        // it with FieldProc would make FieldProc call itself without end.
        if (!EditProc)
            EditProc = old;
        // Zero width: the up-down takes its own width at the field's right end.
        Spins[i] = CreateWindowExA(0, UPDOWN_CLASSA, "",
                                   WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, row.x, row.y, 0,
                                   row.height, Popup, HMENU(INT_PTR(spinIds[i])), Instance, nullptr);
        if (Spins[i]) {
            // The buddy comes before the position: with UDS_SETBUDDYINT the up-down writes its
            // position into the buddy's text.
            SendMessageA(Spins[i], UDM_SETBUDDY, WPARAM(Fields[i]), 0);
            SendMessageA(Spins[i], UDM_SETRANGE32, WPARAM(low[i]), LPARAM(high[i]));
            SendMessageA(Spins[i], UDM_SETPOS32, 0, LPARAM(low[i]));
        }
    }
}

} // namespace

// ---- Owners --------------------------------------------------------------------------------
EffectSet *ObjAnimOwnerSet(int task) {
    // Maps the task number to the effect set of the panel in charge. Any other task gives null,
    // and OpenObjAnimPanel then opens nothing. EraseOwnerSoundButtons must know the same numbers.
    switch (task) {
    case 6:
        return FontPanelAnimEffectSet();
    case 7:
        return ShapePanelAnimEffectSet();
    case 8:
        return ImgePanelAnimEffectSet();
    case 10:
        return &VideoWndWorkRecord.effects;
    default:
        return nullptr;
    }
}

namespace {

void EraseOwnerSoundButtons(int task, int in) {
    switch (task) {
    case 6:
        FontPanelEraseSoundButtons(in);
        break;
    case 7:
        ShapePanelEraseSoundButtons(in);
        break;
    case 8:
        ImgePanelEraseSoundButtons(in);
        break;
    case 10:
        VideoWndRefreshSoundButtons(in);
        break;
    default:
        break;
    }
}

} // namespace

// ---- Values --------------------------------------------------------------------------------
void SetObjAnimEntry(EffectDescriptor *entry) {
    // Points every editor at the entry's own members, so the sound panel and attribute popups
    // write into the owner's set directly. OpenObjAnimPanel calls this before creating them. With
    // null the references are dropped, and the fields keep their last text.
    Entry = entry;
    EditedSoundRecord = entry ? &entry->sound : nullptr;
    PointAttrPopupAtEntry(entry);
    if (entry) {
        ObjAttrPopupTargets.colorKey = reinterpret_cast<uint16_t *>(&entry->param);
        ObjAttrPopupTargets.startTransparency = reinterpret_cast<uint16_t *>(&entry->startValue);
        ObjAttrPopupTargets.endTransparency = reinterpret_cast<uint16_t *>(&entry->endValue);
    } else {
        ObjAttrPopupTargets = ObjAttrPopupTargetRefs{};
    }
    ShowEntryValues();
}

// Limits the number, stores it while the popup is open and returns what was kept: a step of 70
// gives 64, a step of 0 gives 4. Any which other than 0 or 1 returns the value untouched.
int SetObjAnimValue(int which, int value) {
    if (which == 0)
        value = std::clamp(value, kMinStep, kMaxStep);
    else if (which == 1)
        value = std::clamp(value, kMinDelay, kMaxDelay);
    else
        return value;
    if (EffectDescriptor *entry = Target()) {
        int16_t &stored = which == 0 ? entry->step : entry->delay;
        // Both ranges end far below the int16_t maximum, so the cast loses nothing after the
        // limits.
        stored = static_cast<int16_t>(value);
    }
    // The up-downs read their field's number when pressed: the field is all they need.
    if (KeepTypedText)
        KeepTypedText = 0;
    else
        ShowNumber(which, value);
    return value;
}

// ---- Opening and closing -------------------------------------------------------------------
void OpenObjAnimPanel(int in) {
    // Sounds stop even when the current task has no effect set and nothing opens.
    StopAllSounds(1);
    EffectSet *set = ObjAnimOwnerSet(TaskNumber);
    if (!set || !Popup)
        return;
    if (Open)
        EndSession(); // a second opening takes over; the set keeps its edits
    EditedEffectSet = set;
    // Taken before any editor is attached, so it holds the state from before the first edit. The
    // whole set is copied, although only one entry is edited.
    CopyEffectSet(&EditedEffectSetSnapshot, set);
    EntryIndex = in ? kEntryIn : kEntryOut;
    Open = 1;
    SetObjAnimEntry(EntryOf(set, EntryIndex));
    // Codes of 0 and below use the built-in form. The button pair, Height() and the attribute
    // popup below all read Mask, so it has to be set first.
    Mask = Entry->code >= 1 ? 1 : 0;
    ChoosePair();
    SetWindowPos(Popup, HWND_TOP, kOpenPlace.x, kOpenPlace.y, kWidth, Height(), SWP_NOACTIVATE);
    AttrPopup = Mask ? ShowAttrPopup(Popup, Instance, kAttrPlace.x, kAttrPlace.y)
                     : ShowObjAttrPopup(Popup, Instance, kAttrPlace.x, kAttrPlace.y);
    // The speed popup may have switched the attribute popup off; here it always edits.
    AttrPopupSetEnabled(1);
    // Runs after ChoosePair, so the tooltips belong to the pair now shown.
    RebuildTooltips();
    SoundPanel = CreateSoundWnd(Popup, Instance, kSoundPlace.x, kSoundPlace.y);
    Pressed = Hover = LeftPressed = 0;
    SpinSkip[0] = SpinSkip[1] = 0;
    LastPoint = {-1, -1};
    SetWindowPos(Popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(Popup, SW_SHOW);
    InvalidateRect(Popup, nullptr, TRUE);
    SetFocus(Popup);
    ConfineCursorToWindow(Popup);
}

// The edits are already in the owner's set, so nothing is copied. The page is marked modified here
// only if the entry's sound differs from the snapshot; other changes do not set the flag in this
// function.
void ObjAnimApply() {
    EffectSet *set = Open ? EditedEffectSet : nullptr;
    if (set && Entry) {
        if (EffectSoundsDiffer(&Entry->sound, &EntryOf(&EditedEffectSetSnapshot, EntryIndex)->sound))
            PageModified = 1;
        // Stopped while Entry is still valid; EndSession clears it.
        StopSound(&Entry->sound);
    }
    EndSession();
}

void CloseObjAnimPanel() {
    EffectSet *set = Open ? EditedEffectSet : nullptr;
    // Closed first: a field losing the focus as the popup hides must not write any more.
    Open = 0;
    // The whole set is restored before EndSession drops the pointer to it. The owner's sound
    // buttons are refreshed only if the restored entry has a loaded sound.
    if (set) {
        // The owner's last pressed button is the animation button that opened the popup, which
        // holds the pointer until it closes: the opened entry stands for it.
        CopyEffectSet(set, &EditedEffectSetSnapshot);
        const int in = EntryIndex == kEntryIn ? 1 : 0;
        if (EntryOf(set, EntryIndex)->sound.loaded)
            EraseOwnerSoundButtons(TaskNumber, in);
    }
    EndSession();
}

// ---- The trigger -----------------------------------------------------------------------------
void OpenObjAnimTriggerPopup() {
    EffectDescriptor *entry = Target();
    if (!entry || !Popup)
        return;
    OpenTimingPopup(&entry->trigger, kTimingTriggerBytes, Popup, kTimingOwnerObjectAnimation, kTimingPlace.x,
                    kTimingPlace.y);
    // Set only if the timing popup really opened. The first mouse move after it closes redraws the
    // trigger's caption and clears the flag.
    TriggerEditing = TimingPopupIsOpen();
}

// Undoes the timing popup's edits by copying back its snapshot, trigger bytes only. Without an
// open session it does nothing.
void ObjAnimRestoreTrigger() {
    if (EffectDescriptor *entry = Target())
        std::memcpy(&entry->trigger, TimingPopupSnapshot, sizeof(EffectTrigger));
}

// ---- Window --------------------------------------------------------------------------------
void RegisterObjAnimWnd(HINSTANCE instance) {
    // The class must be registered before CreateObjAnimWnd, which creates its window by this name.
    Instance = instance;
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = ObjAnimWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = "ObjAnimWnd";
    RegisterClassA(&wc);
}

HWND CreateObjAnimWnd(HINSTANCE instance, HWND mainWindow) {
    Instance = instance;
    // Created hidden, without WS_VISIBLE, and reused: each opening moves it to kOpenPlace, sets
    // the height for its form and shows it.
    Popup = CreateWindowExA(0, "ObjAnimWnd", "ObjAnimWnd", WS_POPUP | WS_CLIPSIBLINGS, kCreatePlace.x,
                            kCreatePlace.y, kWidth, kBuiltInHeight, mainWindow, 0, instance, nullptr);
    if (!Popup)
        return 0;
    Open = Mask = 0;
    Entry = nullptr;
    EntryIndex = kEntryIn;
    std::fill(std::begin(Enabled), std::end(Enabled), 0);
    std::fill(std::begin(TipFlags), std::end(TipFlags), 0);
    // All four buttons and the trigger start enabled; the first opening reduces them to one pair
    // through ChoosePair.
    for (int id = kApplyBuiltIn; id <= kTrigger; ++id)
        Enabled[id] = TipFlags[id] = 1;
    CreateControls();
    RebuildTooltips();
    // The snapshot starts as the document's defaults; it may hold names from before.
    FreeEffectSetSounds(&EditedEffectSetSnapshot);
    InitEffectSetFromDocDefaults(&EditedEffectSetSnapshot);
    return Popup;
}

// ---- What tests and layout see ------------------------------------------------------------
HWND ObjAnimWindow() {
    return Popup;
}

HWND ObjAnimField(int which) {
    return which == 0 || which == 1 ? Fields[which] : 0;
}

HWND ObjAnimSpin(int which) {
    return which == 0 || which == 1 ? Spins[which] : 0;
}

HWND ObjAnimSoundPanel() {
    return SoundPanel;
}

HWND ObjAnimAttrPopup() {
    return AttrPopup;
}

int ObjAnimIsOpen() {
    return Open;
}

// Gives 0 for the in entry and 2 for the out entry. Like the mask flag, it keeps the last
// session's value after closing.
int ObjAnimEditedEntry() {
    return EntryIndex;
}

int ObjAnimIsMask() {
    return Mask;
}

int ObjAnimButtonEnabled(int id) {
    return id >= 1 && id <= kObjAnimRowCount ? Enabled[id] : 0;
}

int ObjAnimTooltipFlag(int id) {
    return id >= 1 && id <= kObjAnimRowCount ? TipFlags[id] : 0;
}

// Returns the first matching id, or 0. The hidden pair is skipped, so the point (30, 380) gives 3
// in the mask form and 0 in the built-in form. The field rows are tested whatever their Enabled
// value.
int ObjAnimHitTest(int x, int y) {
    for (int id = 1; id <= kObjAnimRowCount; ++id) {
        if (id <= kLastPressable && !Enabled[id])
            continue;
        if (PointInButtonRect(x, y, &kRows[id - 1]))
            return id;
    }
    return 0;
}

const ButtonEntry *ObjAnimButtonRow(int id) {
    return id >= 1 && id <= kObjAnimRowCount ? &kRows[id - 1] : nullptr;
}

void ObjAnimTriggerCaption(char *text, int size) {
    if (text && size > 0)
        Caption(text, size_t(size));
}
