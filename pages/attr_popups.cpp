// The effect attribute popups: "AttrWnd" edits a mask effect entry's channel, softness and
// direction, "ObjAttrWnd" a built-in object effect entry's colour key and start and end
// transparency. Both write straight through the three references their owner (the effect
// speed popup or the object animation popup) sets before showing them; the owner closes them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

// Runs two small popup windows on one set of functions: kLayouts holds what differs between them
// and States what is live, both indexed by Kind. ShowPopup creates the window with its edit fields
// and scroll bars, and PopupProc and FieldProc then turn input into StoreChoice for the picture
// buttons or SetValue for the numbers. Both write to the target at once, and the selected button
// is always worked out again from the target, so no second copy of the choice can drift. The
// target references must be set before a show, because ShowPopup reads them to fill the controls.
AttrPopupTargetRefs AttrPopupTargets{};
ObjAttrPopupTargetRefs ObjAttrPopupTargets{};

namespace {

// The values index kLayouts and States and bound the loop in FindField, so they must stay 0 and 1
// in the order of those tables.
enum Kind : int { kAttr = 0, kObjAttr = 1 };
// Indexes the suffix table in PictureName, so the order must match it.
enum Look : int { kNormal = 0, kFocus = 1, kSelected = 2 };

// MINUS is stored as -1 in a 16-bit word.
constexpr uint16_t kDirectionPlus = 1;
// Compared as an unsigned word: a uint16_t widened to int is 65535 and would never equal -1.
constexpr uint16_t kDirectionMinus = 65535;
constexpr int kAttrRowCount = 8;
constexpr int kObjAttrRowCount = 6;

// Row n - 1 belongs to control id n: 1 to 4 are the channel buttons, 5 and 6 the direction, 7 the
// softness field and 8 its bar. The same positions serve drawing, hit testing and child window
// creation.
const ButtonEntry kAttrRows[kAttrRowCount] = {
    {0, 0, 106, 76, 30, 30, 0},  {0, 0, 149, 76, 30, 30, 0},   {0, 0, 192, 76, 30, 30, 0},
    {0, 0, 235, 76, 30, 30, 0},  {0, 0, 106, 36, 30, 30, 0},   {0, 0, 149, 36, 30, 30, 0},
    {0, 0, 103, 117, 38, 22, 0}, {0, 0, 151, 120, 110, 16, 0},
};
// Only choice buttons have a picture stem, so this is indexed with id - 1 for ids up to
// choiceCount.
const char *const kAttrStems[6] = {"COMMON\\BLUE",  "COMMON\\GREEN", "COMMON\\RED",
                                   "COMMON\\WHITE", "COMMON\\PLUS",  "COMMON\\MINUS"};

// Ids 1 and 2 are the colour key buttons, 3 and 4 the start and end fields, 5 and 6 their bars in
// the same order.
const ButtonEntry kObjAttrRows[kObjAttrRowCount] = {
    {0, 0, 100, 40, 80, 30, 0}, {0, 0, 189, 40, 80, 30, 0},   {0, 0, 87, 128, 38, 22, 0},
    {0, 0, 87, 158, 38, 22, 0}, {0, 0, 140, 131, 110, 16, 0}, {0, 0, 140, 161, 110, 16, 0},
};
const char *const kObjAttrStems[2] = {"COMMON\\ENABLE", "COMMON\\DISABLE"};

struct Label {
    const char *picture;
    int x, y;
};
const Label kAttrLabels[] = {
    {"COMMON\\TRAN.BMP", 53, 5}, {"COMMON\\DIRECTION.BMP", 16, 40}, {"COMMON\\SOFTNESS.BMP", 16, 118}};
const Label kObjAttrLabels[] = {{"COMMON\\TRAN.BMP", 52, 5},
                                {"COMMON\\TRANS.BMP", 90, 92},
                                {"COMMON\\COLORKEY.BMP", 13, 45},
                                {"COMMON\\START.BMP", 32, 131},
                                {"COMMON\\END.BMP", 40, 160}};

// What tells the two popups apart.
struct PopupLayout {
    const char *className;
    int width, height;
    // May exceed the window height, as with 200 against 188 for "ObjAttrWnd"; the surplus falls
    // outside the client area and is clipped.
    int paintHeight; // the texture tiled behind the controls
    const ButtonEntry *rows;
    int rowCount;
    const char *const *stems;
    int choiceCount; // ids 1..choiceCount are choice buttons
    int fieldCount;
    // Field i has id firstFieldId + i and its bar firstBarId + i, so the rows of each group must
    // be consecutive and in the index order of ValueRef.
    int firstFieldId;
    int firstBarId;
    // Inclusive limits for SetValue and the bar range, then the step handed to ScrollBarRequest.
    int low, high, pageStep;
    const Label *labels;
    int labelCount;
    int tooltipSection;
    // Tooltips go to ids 1..tooltipCount, which take text slots 0 upwards of the section.
    int tooltipCount;
};
const PopupLayout kLayouts[2] = {
    {"AttrWnd", 282, 150, 150, kAttrRows, kAttrRowCount, kAttrStems, 6, 1, 7, 8, 1, 32, 4, kAttrLabels, 3,
     kTooltipAttr, 6},
    {"ObjAttrWnd", 282, 188, 200, kObjAttrRows, kObjAttrRowCount, kObjAttrStems, 2, 2, 3, 5, 0, 255, 10,
     kObjAttrLabels, 5, kTooltipObjAttr, 2},
};

// One record per kind, returned to these defaults at each show and again when the window is
// finally destroyed. A zero window means that popup is not open.
struct PopupState {
    HWND window = 0;
    HWND parent = 0;
    HINSTANCE instance = 0;
    HWND tooltip = 0;
    HWND fields[2] = {};
    HWND bars[2] = {};
    POINT place = {0, 0}; // in the parent: the texture continues the parent's
    // Id of the button drawn with the focus look, 0 for none.
    int hover = 0;
    // Raw hit from the last button press, which can also be a button that is already current;
    // users of it test IsActionable again.
    int pressed = 0;
    // Whether the pressed button is drawn selected at the moment, so a drag redraws only when it
    // crosses the button's edge.
    int pressedLookOn = 0;
    // Index of the field holding the keyboard focus, -1 for none.
    int focusField = -1;
    // Set from the close on: the record behind the references may be going away, so the
    // field's focus loss must not write any more.
    int closing = 0;
    FieldDrag drag = {-1, {0, 0}};
};
PopupState States[2];
// The edit control's own window procedure, taken from the first field subclassed and shared by all
// fields of both popups.
WNDPROC EditProc = nullptr;
// Enabled flags of "AttrWnd" ids 1..8 (index 0 unused).
int AttrEnabled[kAttrRowCount + 1] = {0, 1, 1, 1, 1, 1, 1, 1, 1};

// Null for an index without a value and for a reference the owner left unset, so callers must test
// the result.
uint16_t *ValueRef(Kind kind, int index) {
    if (kind == kAttr)
        return index == 0 ? AttrPopupTargets.softness : nullptr;
    return index == 0   ? ObjAttrPopupTargets.startTransparency
           : index == 1 ? ObjAttrPopupTargets.endTransparency
                        : nullptr;
}

bool IsChoice(Kind kind, int id) {
    return id >= 1 && id <= kLayouts[kind].choiceCount;
}

// The button of id's group that shows the current choice; 0 when the value is none of them.
int CurrentChoice(Kind kind, int id) {
    if (kind == kAttr) {
        if (id >= 1 && id <= 4) {
            // An unset reference reads as 0, which matches no button, so none is shown selected.
            const int channel = AttrPopupTargets.channel ? *AttrPopupTargets.channel : 0;
            return channel >= 1 && channel <= 4 ? channel : 0;
        }
        if (id == 5 || id == 6) {
            // A stored 65535 gives id 6, a stored 1 gives id 5, and anything else selects neither.
            const uint16_t direction = AttrPopupTargets.direction ? *AttrPopupTargets.direction : 0;
            return direction == kDirectionPlus ? 5 : direction == kDirectionMinus ? 6 : 0;
        }
        return 0;
    }
    if (id != 1 && id != 2)
        return 0;
    const int key = ObjAttrPopupTargets.colorKey ? *ObjAttrPopupTargets.colorKey : 0;
    return key == 1 || key == 2 ? key : 0;
}

// A choice button that does not show the current choice.
bool IsActionable(Kind kind, int id) {
    // When the stored value matches no button, CurrentChoice gives 0 and each choice button of the
    // group is actionable. Id 0 itself is rejected by IsChoice.
    return IsChoice(kind, id) && id != CurrentChoice(kind, id);
}

// Channel and colour key store the button id itself, while direction ids 5 and 6 are translated to
// 1 and 65535. Nothing is redrawn here; OnButtonDown has already switched the looks.
void StoreChoice(Kind kind, int id) {
    if (kind == kAttr) {
        if (id >= 1 && id <= 4 && AttrPopupTargets.channel)
            *AttrPopupTargets.channel = static_cast<uint16_t>(id);
        else if ((id == 5 || id == 6) && AttrPopupTargets.direction)
            *AttrPopupTargets.direction = id == 5 ? kDirectionPlus : kDirectionMinus;
        return;
    }
    if ((id == 1 || id == 2) && ObjAttrPopupTargets.colorKey)
        *ObjAttrPopupTargets.colorKey = static_cast<uint16_t>(id);
}

// The id must be a choice id, since it indexes the stems unchecked. For kAttr, id 1 with kSelected
// gives stem 0 plus "S.BMP", that is COMMON\BLUES.BMP.
void PictureName(Kind kind, int id, int look, char *name, size_t size) {
    static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
    std::snprintf(name, size, "%s%s", kLayouts[kind].stems[id - 1], kSuffix[look]);
}

// Draws straight to the window outside WM_PAINT, so a change of look needs no invalidation.
void DrawChoice(Kind kind, int id, int look) {
    const PopupState &s = States[kind];
    if (!s.window || !IsChoice(kind, id))
        return;
    char name[64];
    PictureName(kind, id, look, name, sizeof name);
    DrawPanelButton(&kLayouts[kind].rows[id - 1], name, s.window);
}

// Painting uses only these two looks; the focus look is added by mouse handling.
int RestingLook(Kind kind, int id) {
    return id == CurrentChoice(kind, id) ? kSelected : kNormal;
}

// The rows searched include the fields and bars, so a hit is not necessarily a choice button and
// callers filter it with IsActionable.
int HitTest(Kind kind, int x, int y) {
    if (kind == kAttr)
        return HitTestEnabledButtons(kAttrRows, AttrEnabled, x, y, kAttrRowCount);
    return HitTestButtons(kObjAttrRows, x, y, kObjAttrRowCount, 1);
}

void ShowNumber(HWND field, int value) {
    if (!field)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    char shown[16] = {};
    GetWindowTextA(field, shown, sizeof shown);
    // Unchanged text is left alone because setting it would reset the caret and selection of a
    // field in use.
    if (std::strcmp(text, shown) != 0)
        SetWindowTextA(field, text);
}

// The field's first nine characters as a decimal number with an optional sign.
int ReadField(HWND field) {
    // Nine characters and the terminator: at most 999999999, which fits an int. Empty or
    // unreadable text gives 0, which SetValue then clamps, so an emptied softness field becomes 1.
    char text[10] = {};
    if (field)
        GetWindowTextA(field, text, sizeof text);
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

// Clamps, stores through the index's reference, and shows the value in the bar and field.
void SetValue(Kind kind, int index, int value) {
    const PopupLayout &layout = kLayouts[kind];
    if (index < 0 || index >= layout.fieldCount)
        return;
    value = std::clamp(value, layout.low, layout.high);
    // Both ranges lie within 0..255, so the clamped value fits the word. In the softness field, 40
    // is stored as 32 and -5 as 1. With no reference the controls still show the value.
    if (uint16_t *target = ValueRef(kind, index))
        *target = static_cast<uint16_t>(value);
    const PopupState &s = States[kind];
    // SetScrollPos sends no WM_HSCROLL, so this does not loop back through OnScroll.
    if (s.bars[index])
        SetScrollPos(s.bars[index], SB_CTL, value, TRUE);
    ShowNumber(s.fields[index], value);
}

// Copies the stored values to the controls without clamping them or writing back, so opening or
// painting a popup does not alter the record.
void ShowValues(Kind kind) {
    const PopupState &s = States[kind];
    for (int i = 0; i < kLayouts[kind].fieldCount; ++i) {
        const uint16_t *target = ValueRef(kind, i);
        // Read as signed: a stored 65535 appears as -1 in the field. An unset reference shows the
        // low limit.
        const int value = target ? static_cast<int16_t>(*target) : kLayouts[kind].low;
        if (s.bars[i])
            SetScrollPos(s.bars[i], SB_CTL, value, TRUE);
        ShowNumber(s.fields[i], value);
    }
}

// A null window is refused first, since it would match the empty slots of a closed popup. The
// outputs are written only on success.
bool FindField(HWND window, Kind *kind, int *index) {
    for (int k = kAttr; k <= kObjAttr; ++k)
        for (int i = 0; i < kLayouts[k].fieldCount; ++i)
            if (window && States[k].fields[i] == window) {
                *kind = Kind(k);
                *index = i;
                return true;
            }
    return false;
}

// Any unknown window counts as kAttr, including one still inside CreateWindowExA, so PopupProc
// must also compare the handle before touching the state.
Kind KindOf(HWND window) {
    return window && window == States[kObjAttr].window ? kObjAttr : kAttr;
}

// Esc goes to the owner, which closes the popup with itself.
void AskOwnerToClose(Kind kind) {
    // The owner is looked up from the parent handle when the key arrives; with any other parent
    // Esc does nothing.
    switch (AttrPopupOwnerOf(States[kind].parent)) {
    case kAttrOwnerSpeedPopup:
        CloseEffectSpeedPanel();
        break;
    case kAttrOwnerObjAnimPopup:
        CloseObjAnimPanel();
        break;
    default:
        break;
    }
}

void Paint(Kind kind, HWND window) {
    const PopupLayout &layout = kLayouts[kind];
    const PopupState &s = States[kind];
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (MenuBackgroundLightBitmap) {
        if (HDC tile = CreateCompatibleDC(dc)) {
            HGDIOBJ old = SelectObject(tile, MenuBackgroundLightBitmap);
            TileBitmapOverRect(dc, tile, 0, 0, layout.width, layout.paintHeight, s.place.x, s.place.y);
            // The shared bitmap has to be out of the memory DC before that DC is deleted.
            SelectObject(tile, old);
            DeleteDC(tile);
        }
    }
    for (int i = 0; i < layout.labelCount; ++i)
        DrawPanelBitmap(dc, layout.labels[i].picture, layout.labels[i].x, layout.labels[i].y);
    for (int id = 1; id <= layout.choiceCount; ++id) {
        char name[64];
        PictureName(kind, id, RestingLook(kind, id), name, sizeof name);
        DrawButtonOnDc(&layout.rows[id - 1], name, dc);
    }
    for (int i = 0; i < layout.fieldCount; ++i) {
        // The frame is drawn in the popup at the rectangle of the bar's row; for kAttr that is
        // rows[7], id 8.
        const ButtonEntry &row = layout.rows[layout.firstBarId - 1 + i];
        DrawRaisedFrameOnDc(dc, row.x, row.y, row.width, row.height, 3);
    }
    EndPaint(window, &ps);
    // Each paint also brings the fields and bars back in line with the stored values.
    ShowValues(kind);
}

// With the left button up this tracks the hover look; with it down it follows the pressed button
// in and out. Nothing is stored in either case.
void OnMouseMove(Kind kind, HWND window, WPARAM keys, int x, int y) {
    PopupState &s = States[kind];
    // Typing in one of the popup's own fields keeps its focus.
    HWND focus = GetFocus();
    Kind fieldKind = kAttr;
    int fieldIndex = 0;
    if (!CanvasInputHold && focus != window && PanelMayTakeFocus(window) &&
        !(FindField(focus, &fieldKind, &fieldIndex) && fieldKind == kind))
        SetFocus(window);
    const int id = HitTest(kind, x, y);
    if (!(keys & MK_LBUTTON)) {
        const int hover = IsActionable(kind, id) ? id : 0;
        if (hover != s.hover) {
            // The button hovered before may have become the current choice since, and must then
            // keep its selected look.
            if (s.hover && IsActionable(kind, s.hover))
                DrawChoice(kind, s.hover, kNormal);
            if (hover) {
                TakePanelHover(window);
                DrawChoice(kind, hover, kFocus);
            } else {
                ReleasePanelHover(window);
            }
            s.hover = hover;
        }
        return;
    }
    if (!s.pressed || !IsActionable(kind, s.pressed))
        return;
    // With channel 1 stored and button 3 pressed, moving off 3 shows 1 as selected again and 3 as
    // normal; moving back reverses that. The target still holds 1 throughout.
    const int on = id == s.pressed;
    if (on == s.pressedLookOn)
        return;
    s.pressedLookOn = on;
    const int current = CurrentChoice(kind, s.pressed);
    if (on) {
        if (current)
            DrawChoice(kind, current, kNormal);
        DrawChoice(kind, s.pressed, kSelected);
    } else {
        if (current)
            DrawChoice(kind, current, kSelected);
        DrawChoice(kind, s.pressed, kNormal);
    }
}

// Shows the new choice as selected and the old one as normal before anything is stored, so the
// press is only a preview until OnButtonUp.
void OnButtonDown(Kind kind, HWND window, int x, int y) {
    PopupState &s = States[kind];
    s.pressed = HitTest(kind, x, y);
    s.pressedLookOn = 0;
    if (!IsActionable(kind, s.pressed))
        return;
    s.pressedLookOn = 1;
    if (const int current = CurrentChoice(kind, s.pressed))
        DrawChoice(kind, current, kNormal);
    DrawChoice(kind, s.pressed, kSelected);
    // Capture makes the moves and the release arrive even when the mouse leaves the popup.
    SetCapture(window);
}

void OnButtonUp(Kind kind, int x, int y) {
    PopupState &s = States[kind];
    const int pressed = s.pressed;
    s.pressed = 0;
    // Must be tested before StoreChoice, which makes the pressed button current and therefore no
    // longer actionable.
    if (!IsActionable(kind, pressed))
        return;
    ReleaseCapture();
    const int id = HitTest(kind, x, y);
    if (id == pressed) {
        StoreChoice(kind, id); // the looks are already right from the press
        // The button is now the current choice, which takes no hover look.
        s.hover = 0;
    } else if (IsActionable(kind, id)) {
        DrawChoice(kind, id, kFocus);
        s.hover = id;
    }
}

void OnScroll(Kind kind, HWND bar, WORD code, int thumb) {
    const PopupState &s = States[kind];
    for (int i = 0; i < kLayouts[kind].fieldCount; ++i) {
        // A null bar would match a slot whose scroll bar was not created.
        if (!bar || s.bars[i] != bar)
            continue;
        int value = 0;
        // The new position comes from the bar's present one, and SetValue then clamps it, stores
        // it and moves the bar. A false result leaves everything as it is.
        if (ScrollBarRequest(code, GetScrollPos(bar, SB_CTL), kLayouts[kind].pageStep, thumb, &value))
            SetValue(kind, i, value);
    }
}

// Reached on focus loss and on kPanelHoverEnd; the current choice is not redrawn, so its selected
// look survives.
void ClearHover(Kind kind, HWND window) {
    PopupState &s = States[kind];
    if (s.hover && IsActionable(kind, s.hover))
        DrawChoice(kind, s.hover, kNormal);
    s.hover = 0;
    ReleasePanelHover(window);
}

void ForgetWindow(Kind kind) {
    PopupState &s = States[kind];
    // Hover is released only if this popup holds it, and before the reset below wipes the handle
    // needed for the test.
    if (PanelHoverWindow() == s.window)
        ReleasePanelHover(s.window);
    s = PopupState{};
}

// Subclass procedure of the number fields. Typed text reaches the target on Enter or focus loss,
// dragging stores at once, and whatever is not consumed goes on to the edit control.
LRESULT CALLBACK FieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Kind kind = kAttr;
    int index = 0;
    if (!FindField(window, &kind, &index))
        return CallWindowProcA(EditProc, window, message, wParam, lParam);
    PopupState &s = States[kind];
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        TrackFieldDrag(&s.drag, index, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        // The drag distance is added to the number now in the field, so uncommitted typing is the
        // starting point.
        if (const int delta = TrackFieldDrag(&s.drag, index, message, wParam, lParam))
            SetValue(kind, index, ReadField(window) + delta);
        break;
    case WM_RBUTTONDOWN:
        return 0;
    case WM_SETFOCUS:
        s.focusField = index;
        break;
    case WM_KILLFOCUS:
        if (s.focusField == index) {
            s.focusField = -1;
            // With closing set, the text is dropped instead of being written through a reference
            // that may be stale.
            if (!s.closing)
                SetValue(kind, index, ReadField(window));
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            AskOwnerToClose(kind);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == VK_TAB) {
            // Wraps around: in "ObjAttrWnd" 0 goes to 1 and 1 back to 0, while the single softness
            // field returns to itself with its text selected. Leaving a field stores it through
            // WM_KILLFOCUS.
            HWND next = s.fields[(index + 1) % kLayouts[kind].fieldCount];
            if (next) {
                SetFocus(next);
                SendMessageA(next, EM_SETSEL, 0, -1);
            }
            return 0;
        }
        if (wParam == VK_RETURN) {
            SetValue(kind, index, ReadField(window));
            // Enter is not passed on, as a single-line edit control would beep at it.
            return 0;
        }
        // Digits, backspace and minus pass; other characters are swallowed. A minus is accepted
        // although both ranges start at 0 or above, and SetValue raises the result to the low
        // limit.
        if ((wParam >= '0' && wParam <= '9') || wParam == VK_BACK || wParam == '-')
            break;
        return 0;
    default:
        break;
    }
    return CallWindowProcA(EditProc, window, message, wParam, lParam);
}

LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Kind kind = KindOf(window);
    PopupState &s = States[kind];
    // False while CreateWindowExA is still sending its first messages, because the handle is
    // recorded only afterwards; those must not act on the state.
    const bool ours = window && window == s.window;
    if (ours && s.tooltip &&
        (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP))
        RelayToTooltip(window, message, wParam, lParam, s.tooltip);
    switch (message) {
    case WM_PAINT:
        if (!ours)
            break;
        Paint(kind, window);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, since Paint tiles the texture itself and a grey fill
        // first would flicker.
        return 1;
    case WM_MOUSEMOVE:
        if (ours)
            OnMouseMove(kind, window, wParam, CanvasPointWord(LOWORD(lParam)),
                        CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONDOWN:
        if (ours)
            OnButtonDown(kind, window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        if (ours)
            OnButtonUp(kind, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_KILLFOCUS:
        if (ours)
            ClearHover(kind, window);
        break;
    case kPanelHoverEnd:
        if (ours) {
            ClearHover(kind, window);
            if (s.tooltip)
                EndTooltipHover(s.tooltip);
        }
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        // TRUE stops further cursor handling, so the arrow stays.
        return TRUE;
    case WM_HSCROLL:
        if (ours)
            OnScroll(kind, HWND(lParam), LOWORD(wParam), CanvasPointWord(HIWORD(wParam)));
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            if (ours)
                AskOwnerToClose(kind);
            return 0;
        }
        break;
    case WM_CLOSE:
        if (ours) {
            // Set before DestroyWindow, because destroying a focused field sends it WM_KILLFOCUS.
            s.closing = 1;
            UnregisterClassA(kLayouts[kind].className, s.instance);
        }
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        // Covers destruction that did not come through WM_CLOSE, such as the owner window being
        // destroyed. The fields are destroyed after this message.
        if (ours)
            s.closing = 1; // the tooltip, an owned window, is already gone
        break;
    case WM_NCDESTROY:
        // The last message of the window, after its children are gone, so the state can be cleared
        // without a field still needing it.
        if (ours)
            ForgetWindow(kind);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND ShowPopup(Kind kind, HWND parent, HINSTANCE instance, int x, int y) {
    const PopupLayout &layout = kLayouts[kind];
    // One of each at a time: a second show replaces the first.
    if (HWND old = States[kind].window) {
        // Set first so that a focused field of the old popup does not write its text into the
        // newly set references. DestroyWindow returns only after ForgetWindow has cleared the
        // state.
        States[kind].closing = 1;
        DestroyWindow(old);
    }
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = PopupProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = layout.className;
    RegisterClassA(&wc); // still registered when the last one was replaced, not closed

    PopupState &s = States[kind];
    s = PopupState{};
    s.parent = parent;
    s.instance = instance;
    s.place = POINT{x, y};
    // Each show starts with everything enabled, so AttrPopupSetEnabled has to be called after the
    // popup is shown to have an effect.
    if (kind == kAttr)
        std::fill(std::begin(AttrEnabled) + 1, std::end(AttrEnabled), 1);
    // A popup window is placed in screen coordinates, while place keeps the parent's for the
    // texture offset.
    POINT screen = {x, y};
    if (parent)
        ClientToScreen(parent, &screen);
    HWND window = CreateWindowExA(0, layout.className, layout.className, WS_POPUP | WS_CLIPSIBLINGS, screen.x,
                                  screen.y, layout.width, layout.height, parent, 0, instance, nullptr);
    if (!window)
        return 0;
    // From here on PopupProc accepts messages for this window as its own.
    s.window = window;
    for (int i = 0; i < layout.fieldCount; ++i) {
        const int fieldId = layout.firstFieldId + i;
        const ButtonEntry &row = layout.rows[fieldId - 1];
        s.fields[i] =
            CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_RIGHT, row.x, row.y,
                            row.width, row.height, window, HMENU(INT_PTR(fieldId)), instance, nullptr);
        if (s.fields[i]) {
            // The slot is filled before the procedure is swapped, so FieldProc can find the field
            // from its first message.
            WNDPROC old = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(s.fields[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
            if (!EditProc)
                EditProc = old;
        }
        const int barId = layout.firstBarId + i;
        const ButtonEntry &bar = layout.rows[barId - 1];
        s.bars[i] = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, bar.x, bar.y,
                                    bar.width, bar.height, window, HMENU(INT_PTR(barId)), instance, nullptr);
        // The range must be set before ShowValues, since a scroll position is limited to the range
        // in force.
        if (s.bars[i])
            SetScrollRange(s.bars[i], SB_CTL, layout.low, layout.high, FALSE);
    }
    s.tooltip = CreateBarTooltip(window);
    for (int id = 1; id <= layout.tooltipCount; ++id)
        AddBarTool(s.tooltip, window, layout.rows[id - 1], UINT(id),
                   TooltipSlotText(layout.tooltipSection, id - 1));
    ShowValues(kind);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(window, SW_SHOW);
    return window;
}

} // namespace

AttrPopupOwner AttrPopupOwnerOf(HWND parent) {
    // A null parent is refused first, as it would match a panel slot holding no window.
    if (!parent)
        return kAttrOwnerNone;
    if (parent == PanelWindows[kPanelEspdWnd])
        return kAttrOwnerSpeedPopup;
    if (parent == PanelWindows[kPanelObjAnimWnd])
        return kAttrOwnerObjAnimPopup;
    return kAttrOwnerNone;
}

HWND ShowAttrPopup(HWND parent, HINSTANCE instance, int x, int y) {
    return ShowPopup(kAttr, parent, instance, x, y);
}

HWND ShowObjAttrPopup(HWND parent, HINSTANCE instance, int x, int y) {
    return ShowPopup(kObjAttr, parent, instance, x, y);
}

// Applies to "AttrWnd" only: the flags steer its hit testing, and EnableWindow handles the field
// and bar. The button pictures are not redrawn.
void AttrPopupSetEnabled(int flag) {
    const int enabled = flag ? 1 : 0;
    std::fill(std::begin(AttrEnabled) + 1, std::end(AttrEnabled), enabled);
    const PopupState &s = States[kAttr];
    if (s.fields[0])
        EnableWindow(s.fields[0], enabled);
    if (s.bars[0])
        EnableWindow(s.bars[0], enabled);
}
