// The effect speed popup ("EspdWnd"): one entry of an effect set edited in place, with a deep
// copy of the whole set for Cancel. The sound panel and, for picture effects of the in and out
// entries, the attribute popup live inside it while it is open.
#include "pages/effect_speed_popup.h"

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
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "presets/presets.h"

// Edits the speed, repeat, sound and attribute values straight in the caller's effect set, so
// Apply has no values to copy and Cancel lays the snapshot back over them. OpenEffectSpeedPopup
// takes the target, the snapshot and the layout and then sets Open; from there the buttons, bars
// and fields reach the set through Target(), with both numbers going through SetEffectSpeedValue.
// EspdApply and CloseEffectSpeedPanel both finish in EndSession, which hides the window, closes
// the embedded panels and clears the references into the set. The window is made by CreateEspdWnd,
// after RegisterEspdWnd, and reused by later openings.
EffectSet *EditedEffectSet = nullptr;
// Filled at each opening before an edit can happen. It is not cleared when the popup closes, so
// its contents only mean something while Open is set.
EffectSet EditedEffectSetSnapshot{};

namespace {

constexpr int kWidth = 286;
constexpr int kTallHeight = 460;
constexpr int kShortHeight = 310;
constexpr int kMaxSpeed = 10;
constexpr int kMaxRepeat = 100;
constexpr UINT_PTR kMinusTypingTimer = 100; // the fields' typing timer, also for "-"

// An id is the row's index in kRows plus 1. The order matters: loops run from kApplyShort to
// kDefine, kLastPressable cuts the buttons off from the controls, and CreateControls adds 0 or 1
// to kSpeedBar and kSpeedField.
enum Button : int {
    kApplyShort = 1,
    kCancelShort,
    kApplyTall,
    kCancelTall,
    kDefault,
    kDefine,
    kSpeedBar,
    kRepeatBar,
    kSpeedField,
    kRepeatField,
};
constexpr int kLastPressable = kDefine;
constexpr int kLastDragFree = 11; // a press on none of rows 1..11 drags the popup

// Rows 11..13 are counted but get no area: nothing can hit them.
const ButtonEntry kRows[kEspdRowCount] = {
    {0, 0, 20, 260, 120, 30, 0},  {0, 0, 149, 260, 120, 30, 0}, {0, 0, 20, 410, 120, 30, 0},
    {0, 0, 149, 410, 120, 30, 0}, {0, 0, 20, 20, 120, 30, 0},   {0, 0, 149, 20, 120, 30, 0},
    {0, 0, 125, 97, 140, 16, 0},  {0, 0, 125, 129, 140, 16, 0}, {0, 0, 79, 94, 40, 22, 0},
    {0, 0, 79, 126, 40, 22, 0},   {0, 0, 0, 0, 0, 0, 0},        {0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0},
};
const char *const kStems[kLastPressable] = {"COMMON\\APLY1", "COMMON\\CACL1",   "COMMON\\APLY1",
                                            "COMMON\\CACL1", "COMMON\\DEFAULT", "COMMON\\DEFINE"};
enum Look : int { kNormal = 0, kHover = 1, kPressed = 2 };

// The strip's speed labels (in, act, out) in its client area.
const POINT kStripSpeedLabels[3] = {{157, 8}, {379, 8}, {601, 8}};

HINSTANCE Instance = 0;
HWND Popup = 0;
HWND Tooltip = 0;
HWND Fields[2] = {};
HWND Bars[2] = {};
HWND SoundPanel = 0;
HWND AttrPopup = 0;
WNDPROC EditProc = nullptr;

// These arrays are indexed by button id, so element 0 stays unused. BuiltTips holds the flags the
// present tooltip was built from.
int Enabled[kEspdRowCount + 1] = {};
int TipFlags[kEspdRowCount + 1] = {};
int BuiltTips[kEspdRowCount + 1] = {};
int TipsBuilt = 0;

int Open = 0;
int Entry = kEspdIn;
int Tall = 0;
// Zero-based, unlike the ids: 4 for Default, 5 for Define. SelectedButton adds the 1 back.
int Choice = kDefine - 1;

int Pressed = 0;
int Hover = 0;
// Set while a button is held and the pointer has moved off it.
int LeftPressed = 0;
POINT LastPoint = {-1, -1};
POINT DragAnchor = {0, 0};
int LastBar = 0;
int CurrentField = 0;
// The field that must still be applied when it loses the focus; -1 when there is none.
int FocusField = -1;
FieldDrag Drag = {-1, {0, 0}};

int16_t *SpeedOf(EffectSet *set, int entry) {
    switch (entry) {
    case kEspdIn:
        return &set->in.speed;
    case kEspdAct:
        return &set->active.speed;
    default:
        return &set->out.speed;
    }
}

SoundRecord *SoundOf(EffectSet *set, int entry) {
    switch (entry) {
    case kEspdIn:
        return &set->in.sound;
    case kEspdAct:
        return &set->active.sound;
    default:
        return &set->out.sound;
    }
}

// The target while the popup is open; null otherwise, so nothing writes through a stale one.
EffectSet *Target() {
    return Open ? EditedEffectSet : nullptr;
}

int SelectedButton() {
    return Choice + 1;
}

bool HasArea(const ButtonEntry &row) {
    return row.width > 0 && row.height > 0;
}

// Draws directly into the window, outside WM_PAINT. Ids of the other layout are disabled and fall
// out here, so callers need not check which Apply and Cancel pair is in use. Id 1 with kHover
// loads COMMON\APLY1F.BMP.
void DrawLook(int id, int look) {
    if (!Popup || id < 1 || id > kLastPressable || !Enabled[id])
        return;
    static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", kStems[id - 1], kSuffix[look]);
    DrawPanelButton(&kRows[id - 1], name, Popup);
}

// The text slot of a flagged button: 1..4 always their own, later ones the next in turn.
int TipSlot(int id) {
    if (id <= kCancelTall)
        return id - 1;
    // Default takes slot 4. Define takes slot 5 when Default has a tip, and slot 4 when it has
    // none.
    int slot = kCancelTall;
    for (int before = kDefault; before < id; ++before)
        if (TipFlags[before])
            ++slot;
    return slot;
}

void RebuildTooltips(bool force) {
    if (!Popup)
        return;
    // Each paint ends here without force, so an unchanged set of flags must return early or the
    // tooltip would be destroyed and made again at every repaint.
    if (!force && TipsBuilt && std::equal(std::begin(TipFlags), std::end(TipFlags), std::begin(BuiltTips)))
        return;
    CloseTooltip(Tooltip);
    Tooltip = CreateBarTooltip(Popup);
    if (Tooltip)
        for (int id = 1; id <= kEspdRowCount; ++id)
            if (TipFlags[id] && HasArea(kRows[id - 1]))
                AddBarTool(Tooltip, Popup, kRows[id - 1], UINT(id),
                           TooltipSlotText(kTooltipEspd, TipSlot(id)));
    std::copy(std::begin(TipFlags), std::end(TipFlags), std::begin(BuiltTips));
    TipsBuilt = 1;
}

void ShowNumber(int which, int value) {
    if (!Fields[which])
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(Fields[which], text);
}

int ReadField(int which) {
    char text[16] = {};
    if (which >= 0 && which < 2 && Fields[which])
        GetWindowTextA(Fields[which], text, sizeof text);
    // An empty field reads as 0, which SetEffectSpeedValue then raises to 1.
    return std::atoi(text);
}

int FieldIndex(HWND window) {
    for (int i = 0; i < 2; ++i)
        if (Fields[i] && Fields[i] == window)
            return i;
    return -1;
}

void ApplyField(int which) {
    // FieldIndex gives -1 for a window that is neither field, and that must not reach
    // SetEffectSpeedValue.
    if (which == 0 || which == 1)
        SetEffectSpeedValue(which, ReadField(which));
}

// The repeat field and bar belong to the act entry only.
void ShowRepeatControls() {
    const int show = Entry == kEspdAct ? SW_SHOW : SW_HIDE;
    for (HWND w : {Fields[1], Bars[1]})
        if (w)
            ShowWindow(w, show);
}

void EnableValueControls(int on) {
    for (HWND w : {Fields[0], Fields[1], Bars[0], Bars[1]})
        if (w)
            EnableWindow(w, on);
}

int EntryHasSoundFile() {
    EffectSet *set = Target();
    return set && SoundOf(set, Entry)->fileName ? 1 : 0;
}

// Default or Define: the speed's sign changes, its magnitude stays.
void ChooseDefault() {
    Choice = kDefault - 1;
    EnableValueControls(0);
    SetSoundWndButtonStates(0);
    AttrPopupSetEnabled(0);
    if (EffectSet *set = Target()) {
        // PressButton refuses the button that is already chosen, so the speed is positive here: 4
        // becomes -4. Running this twice in a row would turn Default back into Define's sign.
        int16_t *speed = SpeedOf(set, Entry);
        *speed = static_cast<int16_t>(-*speed);
    }
}

void ChooseDefine() {
    Choice = kDefine - 1;
    EnableValueControls(1);
    AttrPopupSetEnabled(1);
    SetSoundWndButtonStates(1);
    SoundWndSetHasSound(EntryHasSoundFile());
    if (EffectSet *set = Target()) {
        int16_t *speed = SpeedOf(set, Entry);
        // A speed of 0 has no magnitude to keep: Define needs a speed the player takes as its own.
        *speed = static_cast<int16_t>(*speed < 0 ? -*speed : std::max<int>(*speed, 1));
    }
}

// Everything a closing does after the target got its final contents.
void EndSession() {
    // Cleared first, so that Target() is null when hiding the popup takes the focus from a field
    // and WM_KILLFOCUS applies its text.
    Open = 0;
    EffectSet *set = EditedEffectSet;
    if (Popup)
        ShowWindow(Popup, SW_HIDE);
    ConfineCursorToWindow(0);
    // SendMessageA returns only after the panel has handled the close, so both panels are done
    // before the references they edit through are cleared below. IsWindow covers a panel that is
    // already gone.
    if (AttrPopup && IsWindow(AttrPopup))
        SendMessageA(AttrPopup, WM_CLOSE, 0, 0);
    if (SoundPanel && IsWindow(SoundPanel))
        SendMessageA(SoundPanel, WM_CLOSE, 0, 0);
    AttrPopup = SoundPanel = 0;
    PopupOwnerPanel = 0;
    // The references into the target go with it: the target may be a copy freed later.
    if (set) {
        // The target's bytes as a half-open range. Only references that point into this set are
        // cleared; one that has been set to some other record meanwhile is left alone.
        const auto *begin = reinterpret_cast<const char *>(set);
        const auto *end = begin + sizeof(EffectSet);
        auto inside = [&](const void *p) {
            const auto *c = static_cast<const char *>(p);
            return c >= begin && c < end;
        };
        // PointAttrPopupAtEntry sets the three references from one entry, so testing the first
        // answers for all of them.
        if (inside(AttrPopupTargets.channel))
            AttrPopupTargets = AttrPopupTargetRefs{};
        if (inside(EditedSoundRecord))
            EditedSoundRecord = nullptr;
    }
    EditedEffectSet = nullptr;
    Pressed = Hover = LeftPressed = 0;
    FocusField = -1;
    Drag = {-1, {0, 0}};
}

void Click(int id) {
    switch (id) {
    case kApplyShort:
    case kApplyTall:
        EspdApply();
        return;
    case kCancelShort:
    case kCancelTall:
        CloseEffectSpeedPanel();
        return;
    case kDefault:
        // The old choice is drawn up before Choice changes and the new one down after it, so just
        // one of the two looks chosen.
        DrawLook(kDefine, kNormal);
        ChooseDefault();
        DrawLook(kDefault, kPressed);
        break;
    case kDefine:
        DrawLook(kDefault, kNormal);
        ChooseDefine();
        DrawLook(kDefine, kPressed);
        break;
    default:
        return;
    }
    // Only Default and Define get this far; Apply and Cancel have returned. The page is marked
    // only when the strip opened the popup, since then the target is the current page's effect
    // set.
    if (PgefSpeedPopupOpen)
        PageModified = 1;
}

bool IsChoice(int id) {
    return id == kDefault || id == kDefine;
}

void PressButton(int id) {
    Pressed = 0;
    // The chosen button cannot be pressed again, which ChooseDefault relies on for its sign
    // change. Ids of the bars and fields are refused as well, leaving Pressed at 0.
    if (id < 1 || id > kLastPressable || (IsChoice(id) && id == SelectedButton()))
        return;
    Pressed = id;
    LeftPressed = 0;
    // While one choice button is held down, the chosen one is shown up; TrackPress or Click
    // settles the looks afterwards.
    if (IsChoice(id))
        DrawLook(SelectedButton(), kNormal);
    DrawLook(id, kPressed);
}

// The pressed button's look as the pointer leaves it (on 0) or comes back (on 1).
void TrackPress(int on) {
    if (on) {
        if (IsChoice(Pressed))
            DrawLook(SelectedButton(), kNormal);
        DrawLook(Pressed, kPressed);
    } else {
        DrawLook(Pressed, kNormal);
        if (IsChoice(Pressed))
            DrawLook(SelectedButton(), kPressed);
    }
}

void ReleaseButton(int id) {
    const int pressed = Pressed;
    Pressed = 0;
    if (!pressed)
        return;
    if (id != pressed) {
        // When the pointer's leaving was already seen by OnMouseMove, TrackPress(0) has run.
        // Otherwise the release itself is the first sign of it and the looks are put back here.
        if (!LeftPressed)
            TrackPress(0);
        if (id >= 1 && id <= kLastPressable && id != SelectedButton())
            DrawLook(id, kHover);
        return;
    }
    // Forgotten before the click, because Click may close the popup and a choice button must keep
    // the pressed look it gets there.
    Hover = 0;
    Click(id);
}

void SetHover(HWND window, int id) {
    // Bars and fields have no hover look and count as no button.
    if (id > kLastPressable)
        id = 0;
    if (id == Hover)
        return;
    if (Hover && Hover != SelectedButton())
        DrawLook(Hover, kNormal);
    if (id) {
        TakePanelHover(window);
        if (id != SelectedButton())
            DrawLook(id, kHover);
    } else {
        ReleasePanelHover(window);
    }
    Hover = id;
}

void EndHover() {
    // A held button and the chosen one keep their pressed look when the pointer leaves the popup.
    if (Hover && Hover != Pressed && Hover != SelectedButton())
        DrawLook(Hover, kNormal);
    Hover = 0;
}

void OnMouseMove(HWND window, WPARAM keys, int x, int y) {
    HWND focus = GetFocus();
    // The popup takes the focus so that it receives Esc, but never from one of its own fields,
    // where the user may be typing.
    if (FieldIndex(focus) < 0 && focus != window && PanelMayTakeFocus(window))
        SetFocus(window);
    // Windows can send WM_MOUSEMOVE without the pointer having moved; such repeats are dropped.
    if (x == LastPoint.x && y == LastPoint.y)
        return;
    LastPoint = POINT{x, y};
    const int id = EspdHitTest(x, y);
    if (DragPanel(window, &DragAnchor, x, y))
        return;
    if (keys & MK_LBUTTON) {
        if (!Pressed)
            return;
        const int on = id == Pressed;
        // True only on a change. Pointer off the button (on 0) with LeftPressed 0 means it has
        // just left; on 1 with LeftPressed 1 means it has just come back. The looks are therefore
        // redrawn once per crossing, not at each move.
        if (on == LeftPressed) {
            LeftPressed = !on;
            TrackPress(on);
        }
        return;
    }
    SetHover(window, id);
}

void OnButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const int id = EspdHitTest(x, y);
    if (id < 1 || id > kLastDragFree) {
        BeginPanelDrag(window, &DragAnchor, x, y);
        return;
    }
    // A press on a bar's or field's row leaves Pressed at 0, so it neither drags the popup nor
    // takes the capture.
    PressButton(id);
    if (Pressed)
        SetCapture(window);
}

void OnButtonUp(int x, int y) {
    EndPlacementModes();
    if (Pressed)
        ReleaseCapture();
    // The release that ends a drag must not count as a click on whatever lies under the pointer.
    if (EndPanelDrag()) {
        Pressed = 0;
        return;
    }
    ReleaseButton(EspdHitTest(x, y));
}

void OnScroll(HWND bar, WORD code, WORD thumb) {
    // A notification from neither bar goes to the bar used last.
    const int which = bar && bar == Bars[0] ? 0 : bar && bar == Bars[1] ? 1 : LastBar;
    LastBar = which;
    if (!Bars[which])
        return;
    int value = 0;
    if (ScrollBarRequest(code, GetScrollPos(Bars[which], SB_CTL), which == 0 ? 2 : 10, CanvasPointWord(thumb),
                         &value))
        SetEffectSpeedValue(which, std::clamp(value, 1, which == 0 ? kMaxSpeed : kMaxRepeat));
}

void OnEsc() {
    // Esc counts as Cancel, both from the popup itself and from its fields.
    CloseEffectSpeedPanel();
    EscConsumed = 1;
    BreakPending = 0;
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRepaintTimer, 100, nullptr);
}

// Replaces the window procedure of both number fields; whatever it does not handle itself goes on
// to the edit control through EditProc.
LRESULT CALLBACK FieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int field = FieldIndex(window);
    switch (message) {
    case WM_LBUTTONDOWN:
        CurrentField = field;
        TrackFieldDrag(&Drag, field, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        if (const int delta = TrackFieldDrag(&Drag, field, message, wParam, lParam))
            SetEffectSpeedValue(field, ReadField(field) + delta);
        break;
    case WM_LBUTTONUP:
        TrackFieldDrag(&Drag, field, message, wParam, lParam);
        EndPlacementModes();
        ClearPendingModes();
        break;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        return 0;
    case WM_SETFOCUS:
        CurrentField = field;
        FocusField = field;
        break;
    case WM_KILLFOCUS:
        if (FocusField >= 0) {
            const int leaving = FocusField;
            // Cleared before applying, so a further focus message during the apply cannot write
            // the field a second time.
            FocusField = -1;
            ApplyField(leaving);
        }
        break;
    case WM_CHAR:
        if (wParam == VK_TAB) {
            HWND other = Fields[field == 0 ? 1 : 0];
            // The repeat field is hidden unless the act entry is edited, and both fields are
            // disabled under Default; Tab then does nothing.
            if (other && IsWindowVisible(other) && IsWindowEnabled(other)) {
                SetFocus(other);
                SendMessageA(other, EM_SETSEL, 0, -1);
            }
            return 0;
        }
        if (wParam == VK_RETURN) {
            ApplyField(CurrentField);
            return 0;
        }
        if (wParam == '-') {
            // The edit control handles the key first; the short timer applies the field's text
            // afterwards.
            const LRESULT r = CallWindowProcA(EditProc, window, message, wParam, lParam);
            SetTimer(window, kMinusTypingTimer, 10, nullptr);
            return r;
        }
        if (LRESULT r; TypeFieldDigit(window, EditProc, wParam, lParam, true, &r))
            return r;
        return 0;
    case WM_TIMER:
        if (TakeFieldTypingTimer(window, wParam)) {
            // Stores the value but leaves the text as typed, so the number is not rewritten under
            // the caret. With 25 in the speed field the stored speed is 10 while the field still
            // shows 25; Enter or leaving the field then rewrites it to 10.
            KeepTypedText = 1;
            ApplyField(CurrentField);
            return 0;
        }
        break;
    case WM_KEYDOWN:
        // Esc closes the popup from its fields too.
        if (wParam == VK_ESCAPE) {
            OnEsc();
            return 0;
        }
        [[fallthrough]];
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // The caret keys and Delete edit the number only; the other keys also reach the canvas.
        if ((message == WM_KEYDOWN || message == WM_KEYUP) &&
            (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_DELETE || wParam == VK_HOME ||
             wParam == VK_END || wParam == VK_BACK))
            break;
        // The key goes to the canvas and then also to the edit control, since the break leads to
        // CallWindowProcA. During playing the canvas does not get it.
        if (EditCanvasWindow && !PlayingFlag)
            SendMessageA(EditCanvasWindow, message, wParam, lParam);
        break;
    default:
        break;
    }
    return CallWindowProcA(EditProc, window, message, wParam, lParam);
}

void Paint(HWND window) {
    ShowRepeatControls();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kWidth, Tall ? kTallHeight : kShortHeight);
    DrawPanelBitmap(dc, "ESPD\\TRAN.BMP", 59, 68);
    // The document defaults offer no Default or Define choice. The flags are set while painting,
    // so hit testing and the tooltips follow EditingDocumentDefaults from the next paint on.
    const int choices = EditingDocumentDefaults ? 0 : 1;
    Enabled[kDefault] = Enabled[kDefine] = choices;
    TipFlags[kDefault] = TipFlags[kDefine] = choices;
    if (!choices)
        DrawPanelBitmap(dc, "EDTM\\DETI.BMP", 2, 2);
    DrawPanelBitmap(dc, "ESPD\\SPEED.BMP", 18, 98);
    if (Entry == kEspdAct) {
        DrawPanelBitmap(dc, "ESPD\\REPEAT.BMP", 16, 129);
        const ButtonEntry &bar = kRows[kRepeatBar - 1];
        DrawRaisedFrameOnDc(dc, bar.x, bar.y, bar.width, bar.height, 3);
    }
    const ButtonEntry &bar = kRows[kSpeedBar - 1];
    DrawRaisedFrameOnDc(dc, bar.x, bar.y, bar.width, bar.height, 3);
    for (int id = kApplyShort; id <= kDefine; ++id) {
        if (!Enabled[id])
            continue;
        char name[64];
        std::snprintf(name, sizeof name, "%s%s", kStems[id - 1], id == SelectedButton() ? "S.BMP" : "N.BMP");
        DrawButtonOnDc(&kRows[id - 1], name, dc);
    }
    EndPaint(window, &ps);
    // Picks up the flags set above; the tooltip is rebuilt only if they changed.
    RebuildTooltips(false);
}

LRESULT CALLBACK EspdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static const PanelPointerHandlers kPointer{OnMouseMove, OnButtonDown, OnButtonUp, EndHover};
    LRESULT routed = 0;
    // Pointer messages go to the four handlers first; the switch below sees only what was not
    // routed.
    if (RoutePanelPointer(window, message, wParam, lParam, Tooltip, kPointer, &routed))
        return routed;
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        // Paint draws the whole background itself, so erasing beforehand would only add flicker.
        return 1;
    case WM_HSCROLL:
        OnScroll(HWND(lParam), LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            OnEsc();
            return 0;
        }
        break;
    case WM_DESTROY:
        if (window == Popup) {
            // A popup destroyed while open still has to drop its references into the target. This
            // must come before the handles are cleared, as EndSession uses Popup.
            if (Open)
                EndSession();
            Popup = Tooltip = 0;
            Fields[0] = Fields[1] = Bars[0] = Bars[1] = 0;
            TipsBuilt = 0;
            LastPoint = {-1, -1};
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void CreateControls() {
    const int maxima[2] = {kMaxSpeed, kMaxRepeat};
    for (int i = 0; i < 2; ++i) {
        // Index 0 is speed and 1 is repeat. The bars use rows 7 and 8 and the fields rows 9 and
        // 10, and the ids double as the child window ids.
        const ButtonEntry &barRow = kRows[kSpeedBar - 1 + i];
        Bars[i] = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, barRow.x, barRow.y,
                                  barRow.width, barRow.height, Popup, HMENU(INT_PTR(kSpeedBar + i)), Instance,
                                  nullptr);
        if (Bars[i]) {
            SetScrollRange(Bars[i], SB_CTL, 1, maxima[i], FALSE);
            SetScrollPos(Bars[i], SB_CTL, 1, FALSE);
        }
        const ButtonEntry &fieldRow = kRows[kSpeedField - 1 + i];
        Fields[i] =
            CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "1", WS_CHILD | WS_VISIBLE | ES_RIGHT | ES_NUMBER,
                            fieldRow.x, fieldRow.y, fieldRow.width, fieldRow.height, Popup,
                            HMENU(INT_PTR(kSpeedField + i)), Instance, nullptr);
        if (!Fields[i])
            continue;
        WNDPROC old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(Fields[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
        // Both fields are of the same system class, so one saved procedure serves both. Keeping
        // the first also leaves it in place if the controls are created again.
        if (!EditProc)
            EditProc = old;
    }
}

} // namespace

// ---- Values --------------------------------------------------------------------------------
int SetEffectSpeedValue(int which, int value) {
    if (which == 0) {
        // Typed text, dragging and the bars can all ask for values outside the range; 0 becomes 1
        // and 25 becomes 10.
        value = std::clamp(value, 1, kMaxSpeed);
        if (Bars[0])
            SetScrollPos(Bars[0], SB_CTL, value, TRUE);
        if (EffectSet *set = Target()) {
            // A Default entry keeps its sign: only Define makes the speed its own.
            int16_t *speed = SpeedOf(set, Entry);
            // With a stored speed of -4, a value of 7 is stored as -7; with 4 it is stored as 7. A
            // stored 0 counts as Default and becomes negative.
            const auto stored = static_cast<int16_t>(*speed < 1 ? -value : value);
            if (*speed != stored)
                *speed = stored;
        }
    } else if (which == 1) {
        value = std::clamp(value, 1, kMaxRepeat);
        // The act entry is the only one with a repeat count. For the others, or with the popup
        // closed, only the bar and the field follow the value.
        if (EffectSet *set = Target(); set && Entry == kEspdAct && set->active.repeat != value)
            set->active.repeat = static_cast<int16_t>(value);
        if (Bars[1])
            SetScrollPos(Bars[1], SB_CTL, value, TRUE);
    } else {
        return value;
    }
    // The flag lasts for one call: it skips one rewrite of the text and is cleared, so later
    // changes show their number again.
    if (KeepTypedText)
        KeepTypedText = 0;
    else
        ShowNumber(which, value);
    return value;
}

void PointAttrPopupAtEntry(EffectDescriptor *entry) {
    if (!entry) {
        AttrPopupTargets = AttrPopupTargetRefs{};
        return;
    }
    // The popup writes through these pointers directly into the entry. They are valid only as long
    // as the effect set is, which is why EndSession clears them.
    AttrPopupTargets.channel = reinterpret_cast<uint16_t *>(&entry->param);
    AttrPopupTargets.softness = reinterpret_cast<uint16_t *>(&entry->startValue);
    AttrPopupTargets.direction = reinterpret_cast<uint16_t *>(&entry->endValue);
}

namespace {

// The file name of a sound, bounded by its block; empty when there is none or it cannot be read.
struct SoundName {
    explicit SoundName(const SoundRecord *sound) : handle(sound ? sound->fileName : 0) {
        if (!handle)
            return;
        text = static_cast<const char *>(GlobalLock(handle));
        // The search for the terminator stops at the block's size, so a name without one is not
        // read past its end.
        if (text)
            length = strnlen(text, GlobalSize(handle));
    }
    ~SoundName() {
        // Unlocks only what the constructor managed to lock.
        if (text)
            GlobalUnlock(handle);
    }
    // A copy would unlock the same block a second time.
    SoundName(const SoundName &) = delete;
    SoundName &operator=(const SoundName &) = delete;
    HGLOBAL handle = 0;
    const char *text = nullptr;
    size_t length = 0;
};

} // namespace

int EffectSoundsDiffer(const SoundRecord *a, const SoundRecord *b) {
    if (!a || !b)
        return a != b ? 1 : 0;
    // The plain values are compared first, which avoids locking the name blocks when one of them
    // already differs.
    if (a->loaded != b->loaded || a->spare != b->spare || a->startDelay != b->startDelay ||
        a->repeat != b->repeat || a->pan != b->pan || a->volume != b->volume || a->duration != b->duration ||
        a->frequency != b->frequency)
        return 1;
    if (!a->fileName)
        return 0;
    if (!b->fileName)
        return 1;
    // Names are compared by their text, not by handle, because the snapshot is a deep copy with
    // name blocks of its own. Equal lengths are established first, so memcmp stays inside both
    // blocks.
    const SoundName nameA(a), nameB(b);
    if (nameA.length != nameB.length)
        return 1;
    return nameA.length && std::memcmp(nameA.text, nameB.text, nameA.length) != 0 ? 1 : 0;
}

// ---- Opening and closing -------------------------------------------------------------------
void OpenEffectSpeedPopup(EffectSet *target, int entry, POINT tallPlace, POINT shortPlace) {
    if (!target || entry < kEspdIn || entry > kEspdOut || !Popup)
        return;
    if (Open)
        EndSession(); // a second opener takes over; the first target keeps its edits
    EditedEffectSet = target;
    // Taken before the child panels exist, so nothing can have changed the set yet.
    CopyEffectSet(&EditedEffectSetSnapshot, target);
    Entry = entry;
    // Set before CreateSoundWnd below, as the sound panel works on this record.
    EditedSoundRecord = SoundOf(target, entry);
    EffectDescriptor *maskEntry = entry == kEspdIn ? &target->in : entry == kEspdOut ? &target->out : nullptr;
    // Tall makes room for the attribute popup: only an in or out entry with an effect code of 1 or
    // more gets it. The act entry is always short.
    Tall = maskEntry && maskEntry->code >= 1 ? 1 : 0;
    if (Tall)
        PointAttrPopupAtEntry(maskEntry);
    const POINT place = Tall ? tallPlace : shortPlace;
    SetWindowPos(Popup, HWND_TOP, place.x, place.y, kWidth, Tall ? kTallHeight : kShortHeight,
                 SWP_NOACTIVATE);
    // Both Apply and Cancel pairs stay in the table; just the pair of the current layout is
    // enabled, and drawing and hit testing go by that.
    Enabled[kApplyShort] = Enabled[kCancelShort] = !Tall;
    TipFlags[kApplyShort] = TipFlags[kCancelShort] = !Tall;
    Enabled[kApplyTall] = Enabled[kCancelTall] = Tall;
    TipFlags[kApplyTall] = TipFlags[kCancelTall] = Tall;
    AttrPopup = Tall ? ShowAttrPopup(Popup, Instance, 2, 250) : 0;
    RebuildTooltips(true);
    SoundPanel = CreateSoundWnd(Popup, Instance, 2, 160);
    // Up to here Target() is null, so creating the child windows cannot write into the set.
    Open = 1;
    ShowRepeatControls();
    const int16_t speed = *SpeedOf(target, entry);
    // The limits apply only to what is shown. A stored -14 shows 10 with Default chosen, and stays
    // -14 until the value is edited.
    const int magnitude = std::clamp(std::abs(int(speed)), 1, kMaxSpeed);
    if (Bars[0])
        SetScrollPos(Bars[0], SB_CTL, magnitude, TRUE);
    ShowNumber(0, magnitude);
    if (entry == kEspdAct) {
        const int repeat = std::clamp(int(target->active.repeat), 1, kMaxRepeat);
        if (Bars[1])
            SetScrollPos(Bars[1], SB_CTL, repeat, TRUE);
        ShowNumber(1, repeat);
    }
    const int define = speed >= 1 ? 1 : 0;
    Choice = define ? kDefine - 1 : kDefault - 1;
    // Done after the embedded panels have been created, since they are switched along with the
    // fields and bars.
    EnableValueControls(define);
    SetSoundWndButtonStates(define);
    AttrPopupSetEnabled(define);
    Pressed = Hover = LeftPressed = 0;
    LastPoint = {-1, -1};
    SetWindowPos(Popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(Popup, SW_SHOW);
    InvalidateRect(Popup, nullptr, TRUE);
    SetFocus(Popup);
    ConfineCursorToWindow(Popup);
}

void PgefOpenSpeedPopup() {
    // Pressed ids 13, 15 and 17 are the in, act and out speed labels; other ids open nothing.
    const int entry = PgefPressedId == 13   ? kEspdIn
                      : PgefPressedId == 15 ? kEspdAct
                      : PgefPressedId == 17 ? kEspdOut
                                            : -1;
    if (entry < 0)
        return;
    POINT label = kStripSpeedLabels[entry];
    if (HWND strip = PanelWindows[kPanelPgefWnd])
        ClientToScreen(strip, &label);
    PgefSpeedPopupOpen = 1;
    // The offsets differ by the layouts' difference in height: 460 - 410 and 310 - 260 both leave
    // 50, so either popup ends 50 pixels below the label point.
    OpenEffectSpeedPopup(&CurrentPage.effects, entry, POINT{label.x + 40, label.y - 410},
                         POINT{label.x + 40, label.y - 260});
}

void EspdApply() {
    EditingDocumentDefaults = 0;
    EffectSet *set = Target();
    // Only the strip's edits are committed to the page here. For another opener the values simply
    // stay in its effect set.
    if (set && PgefSpeedPopupOpen) {
        if (EffectSoundsDiffer(SoundOf(set, Entry), SoundOf(&EditedEffectSetSnapshot, Entry)))
            PageModified = 1;
        CommitEditedPage(CurrentPageNumber);
        PgefShowPageEffects(PanelWindows[kPanelPgefWnd], &CurrentPage.effects);
    }
    if (set)
        StopSound(SoundOf(set, Entry));
    EndSession();
    PgefSpeedPopupOpen = 0;
}

void CloseEffectSpeedPanel() {
    EditingDocumentDefaults = 0;
    // The target and the owner are both read before the closing below clears them.
    EffectSet *set = Target();
    HWND owner = PopupOwnerPanel;
    const bool fromPanel =
        owner && (owner == PanelWindows[kPanelEfftWnd] || owner == PanelWindows[kPanelDeftWnd]);
    // Closed first: a field losing the focus as the popup hides must not write any more.
    Open = 0;
    // The snapshot goes back for the effect editor, the default page panel and the strip; for
    // another owner the edits stay in the set.
    if (set && (fromPanel || PgefSpeedPopupOpen))
        CopyEffectSet(set, &EditedEffectSetSnapshot);
    EndSession();
    PgefSpeedPopupOpen = 0;
}

// ---- Window --------------------------------------------------------------------------------
void RegisterEspdWnd(HINSTANCE instance) {
    Instance = instance;
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = EspdWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "EspdWnd";
    RegisterClassA(&wc);
}

HWND CreateEspdWnd(HINSTANCE instance, HWND mainWindow) {
    Instance = instance;
    // Created hidden and at the short size; OpenEffectSpeedPopup places, sizes and shows it.
    Popup = CreateWindowExA(0, "EspdWnd", "EspdWnd", WS_POPUP | WS_CLIPSIBLINGS, 10, 10, kWidth, kShortHeight,
                            mainWindow, 0, instance, nullptr);
    if (!Popup)
        return 0;
    Open = Tall = 0;
    Entry = kEspdIn;
    Choice = kDefine - 1;
    std::fill(std::begin(Enabled), std::end(Enabled), 0);
    std::fill(std::begin(TipFlags), std::end(TipFlags), 0);
    // The short layout's buttons until the first opening sets the flags for its own layout.
    Enabled[kApplyShort] = Enabled[kCancelShort] = Enabled[kDefault] = Enabled[kDefine] = 1;
    for (int id = kApplyShort; id <= kDefine; ++id)
        TipFlags[id] = 1;
    CreateControls();
    RebuildTooltips(true);
    return Popup;
}

// ---- What tests and layout see ------------------------------------------------------------
HWND EspdWindow() {
    return Popup;
}

HWND EspdField(int which) {
    return which == 0 || which == 1 ? Fields[which] : 0;
}

HWND EspdBar(int which) {
    return which == 0 || which == 1 ? Bars[which] : 0;
}

HWND EspdSoundPanel() {
    return SoundPanel;
}

HWND EspdAttrPopup() {
    return AttrPopup;
}

int EspdIsOpen() {
    return Open;
}

int EspdEditedEntry() {
    return Entry;
}

int EspdIsTall() {
    return Tall;
}

int EspdChoice() {
    return Choice;
}

int EspdButtonEnabled(int id) {
    // Rows past Define have no enabled state of their own and report 0.
    return id >= 1 && id <= kEspdRowCount ? Enabled[id] : 0;
}

int EspdTooltipFlag(int id) {
    return id >= 1 && id <= kEspdRowCount ? TipFlags[id] : 0;
}

int EspdHitTest(int x, int y) {
    for (int id = 1; id <= kEspdRowCount; ++id) {
        const ButtonEntry &row = kRows[id - 1];
        if (!HasArea(row) || !PointInButtonRect(x, y, &row))
            continue;
        // Skips the buttons of the layout not in use: the point (30, 270) gives 1 in the short
        // layout but not in the tall one, where row 1 is disabled. Bars and fields are hit whether
        // enabled or not.
        if (id <= kLastPressable && !Enabled[id])
            continue;
        return id;
    }
    return 0;
}

const ButtonEntry *EspdButtonRow(int id) {
    return id >= 1 && id <= kEspdRowCount ? &kRows[id - 1] : nullptr;
}
