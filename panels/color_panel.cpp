// The colour panel ("ColorWnd"): edits one colour fill record (a solid colour or a gradient
// of up to seven stops) for the text panel or the shape panel, and writes it into the
// caller's record after every change. Drawing and picking are in color_panel_draw.cpp.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "panels/color_panel.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "render/color_filters.h"

// Keeps up to seven colour stops in ColorPanel.stops and turns them into the fill record
// ColorPanel.work. Mouse, scroll bar and edit input ends in ColorPanelSetValue,
// ColorPanelSetStopColor or a stop or kind function. These change the stops and call
// ColorPanelRefresh, which rebuilds the record, redraws and hands it to ColorPanelPush for the
// text or shape caller. An Open function must take its snapshots before loading the fill, because
// loading already pushes. ColorPanelRevert puts the snapshots back, while ColorPanelClose has
// nothing left to write.
ColorPanelState ColorPanel;

namespace {

constexpr int kWidth = 286;
constexpr int kHeight = 649;
constexpr DWORD kHelpContext = 118;
// Client x of a new stop's marker, by slot. The gradient bar runs from 58 to 58 + 180 = 238, so
// the first two slots take its ends, the third its middle (148), and the rest points between them.
constexpr int kSlotPlaces[kColorStopSlots] = {58, 238, 148, 103, 193, 80, 124};
constexpr int kPageSteps[kColorEditCount] = {16, 16, 16, 16, 45, 20, 20};
// The index used here runs through all the edit, bar and value arrays: 0 is transparency, 1 to 3
// the colour channels, 4 the rotation, 5 and 6 the centre's x and y.
constexpr int kEditY[kColorEditCount] = {318, 361, 389, 417, 475, 527, 556};
constexpr int kBarY[kColorEditCount] = {320, 364, 391, 418, 477, 529, 557};

HWND Panel = 0;
HWND Edits[kColorEditCount] = {};
HWND Bars[kColorEditCount] = {};
HWND Tooltip = 0;
// The edit control's own window procedure, which ColorEditProc calls for what it does not handle.
// One variable is enough because the seven edits share one window class.
WNDPROC EditProc = nullptr;

// The button id under the last left press, 0 for none. A release acts only when it lands on this
// same id.
int Pressed = 0;
int Hover = 0;
// 1 while the mouse is dragged off the pressed button and the looks are drawn back. It keeps
// TrackPress from drawing the same pictures again on each mouse move.
int DrawnBack = 0;
// The slot of the stop being dragged, or -1. Slot 0 is valid, so tests must be for >= 0.
int StopDrag = -1;
int StopDragStartX = 0;
int FieldDragging = 0;
int HueDragging = 0;
POINT LastPoint = {-1, -1};
POINT DragAnchor = {0, 0};
// The edit whose text still has to be taken over when it loses the focus, or -1.
int FocusEdit = -1;
FieldDrag EditDrag = {-1, {0, 0}};
// Set during WM_PAINT. ColorPanelRefresh passes it on so that a repaint does not mark the page as
// modified.
int Painting = 0;

// Buttons is indexed by id - 1, but TipFlags and Enabled by the id itself.
ButtonEntry Buttons[kColorButtonCount];
int TipFlags[kColorButtonCount + 1];
int Enabled[kColorButtonCount + 2];

// Picture name stems by id - 1; DrawLook adds the look's suffix. The empty last entry is not
// reached, as DrawLook refuses ids above 13.
const char *const kStems[14] = {
    "COLR\\SOLID",   "COLR\\LINEAR", "COLR\\CIRCULAR", "COLR\\RECT", "COLR\\ROUNDED",
    "COLR\\ELLIPSE", "COMMON\\SPOD", "COLR\\RGBO",     "COLR\\HSVO", "COMMON\\APLY1",
    "COMMON\\CACL1", "COLR\\PLUS",   "COLR\\MINS",     nullptr,
};

enum Look : int { kNormal = 0, kFocus = 1, kSelected = 2 };

// Also zeroes the state, so laying out the buttons again would lose which kind and mode are
// selected.
void SetRow(int id, int x, int y, int w, int h) {
    Buttons[id - 1] = ButtonEntry{0, 0, x, y, w, h, 0};
}

void LayoutButtons() {
    // The six kind buttons stand 44 pixels apart, 2 more than their width: x is 12, 56, 100 and so
    // on to 232.
    for (int i = 0; i < 6; ++i)
        SetRow(1 + i, 12 + 44 * i, 187, 42, 42);
    SetRow(kColorEyedropper, 36, 133, 40, 40);
    SetRow(kColorRgb, 9, 361, 29, 80);
    SetRow(kColorHsv, 248, 361, 29, 80);
    SetRow(kColorApply, 18, 604, 120, 30);
    SetRow(kColorCancel, 148, 604, 120, 30);
    SetRow(kColorAddStop, 249, 239, 20, 20);
    SetRow(kColorRemoveStop, 249, 263, 20, 20);
    SetRow(kColorTextureTab, 143, 0, 143, 38);
    for (int i = 0; i < kColorEditCount; ++i) {
        SetRow(kColorFirstEdit + i, 41, kEditY[i], 35, 22);
        SetRow(kColorFirstBar + i, 83, kBarY[i], 159, 18);
    }
    SetRow(kColorFillSwatch, 15, 42, 80, 80);
    SetRow(kColorHueStrip, 113, 42, 20, 126);
    SetRow(kColorField, 143, 42, 128, 128);
    SetRow(kColorGradientBar, 58, 246, 180, 12);
    SetRow(kColorCurrentSwatch, 17, 246, 30, 30);
}

int ButtonState(int id) {
    return Buttons[id - 1].state;
}
void SetButtonState(int id, int state) {
    Buttons[id - 1].state = uint32_t(state);
}

int LastLook[14] = {};

// Draws only and leaves the button's state alone, so a caller that selects a button must also call
// SetButtonState. Id 1 with look 2 loads COLR\SOLIDS.BMP. The look is noted for
// ColorPanelButtonLook.
void DrawLook(int id, int look) {
    if (!Panel || id < 1 || id > 13)
        return;
    LastLook[id] = look;
    static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", kStems[id - 1], kSuffix[look]);
    DrawPanelButton(&Buttons[id - 1], name, Panel);
}

// A button that is not selected takes the look; a selected one stays as it is.
void DrawUnselected(int id, int look) {
    if (id >= 1 && id <= 13 && !ButtonState(id))
        DrawLook(id, look);
}

void DrawTab(int hover) {
    if (!Panel)
        return;
    HDC dc = GetDC(Panel);
    DrawColorTabStrip(dc, hover);
    ReleaseDC(Panel, dc);
}

int LowRange(int edit) {
    return edit >= 5 ? -100 : 0;
}
// Edits 1 to 3 depend on the mode: 0..255 each in RGB, but 0..359, 0..100 and 0..100 in HSV. The
// centre edits run from -100 to 200, so a centre may lie outside the filled area.
int HighRange(int edit) {
    if (edit == 0)
        return 255;
    if (edit <= 3) {
        if (ColorPanel.mode == kColorModeHsv)
            return edit == 1 ? 359 : 100;
        return 255;
    }
    return edit == 4 ? 359 : 200;
}

void ShowEdit(int edit, int value) {
    if (!Edits[edit])
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(Edits[edit], text);
}

// Stores the value even when the bar does not exist, since ColorPanel.values is what the rest of
// the panel reads. It does not clamp; callers pass a value already in range.
void SetBar(int edit, int value) {
    ColorPanel.values[edit] = value;
    if (Bars[edit])
        SetScrollPos(Bars[edit], SB_CTL, value, TRUE);
}

void ShowValue(int edit, int value) {
    SetBar(edit, value);
    ShowEdit(edit, value);
}

// Only edits 1 to 3 have ranges that change with the mode. Set ColorPanel.mode first, because
// HighRange reads it, and show the new values afterwards so that they fall within the new range.
void SetColorRanges() {
    for (int i = 1; i <= 3; ++i)
        if (Bars[i])
            SetScrollRange(Bars[i], SB_CTL, LowRange(i), HighRange(i), TRUE);
}

void EnablePair(int edit, int on) {
    ColorPanel.enabled[edit] = on;
    if (Edits[edit])
        EnableWindow(Edits[edit], on);
    if (Bars[edit])
        EnableWindow(Bars[edit], on);
}

// The colour of a stop shown in edits 1-3 (in hue, saturation and value in HSV mode).
void ShowColor(int red, int green, int blue) {
    int a = red, b = green, c = blue;
    if (ColorPanel.mode == kColorModeHsv)
        RgbToHsvPercent(red, green, blue, &a, &b, &c);
    ShowValue(1, a);
    ShowValue(2, b);
    ShowValue(3, c);
}

void ShowStop(int stop) {
    const ColorStopEntry &s = ColorPanel.stops[stop];
    ShowValue(0, s.transparency);
    ShowColor(s.red, s.green, s.blue);
}

void RedrawCurrentSwatch() {
    if (!Panel)
        return;
    HDC dc = GetDC(Panel);
    DrawColorCurrentSwatch(dc);
    ReleaseDC(Panel, dc);
}

void RedrawMarkers() {
    if (!Panel)
        return;
    HDC dc = GetDC(Panel);
    DrawColorMarkers(dc);
    ReleaseDC(Panel, dc);
}

// The marker's area is painted again from the background.
void InvalidateMarker(int x) {
    if (!Panel)
        return;
    // The right and bottom edges of a RECT are exclusive, so this covers x - 9 to x + 9 and rows
    // 257 to 275. A marker at 58 clears 49 to 67. Call it with the old place before the stop moves
    // or goes.
    RECT r{x - 9, 257, x + 10, 276};
    InvalidateRect(Panel, &r, TRUE);
}

void RedrawKindAndModeButtons() {
    for (int id = 1; id <= 13; ++id)
        DrawLook(id, ButtonState(id) ? kSelected : kNormal);
}

int FirstStopInUse() {
    for (int i = 0; i < kColorStopSlots; ++i)
        if (ColorPanel.stops[i].inUse)
            return i;
    return -1;
}

// A new stop's place: its slot's own place, else the first of the fixed places no stop in use
// stands on (with at most six others in use one is always free).
int FreePlaceFor(int slot) {
    auto taken = [](int x) {
        for (const ColorStopEntry &s : ColorPanel.stops)
            if (s.inUse && s.x == x)
                return true;
        return false;
    };
    // A dragged stop may stand on another slot's place. If slot 0 is free but a stop was dragged
    // to 58, the loop below tries 58, 238, 148 and so on and takes the first that is not occupied.
    if (!taken(kSlotPlaces[slot]))
        return kSlotPlaces[slot];
    for (int place : kSlotPlaces)
        if (!taken(place))
            return place;
    return kSlotPlaces[slot];
}

int ClampMarker(int x) {
    return std::clamp(x, kColorBarLeft, kColorBarRight);
}

// The fill being edited in the shape panel's working record, chosen by button and kind flag. Other
// pairs, such as button 12 with flag 1, give null, and the callers then write nothing. It does not
// look at shapeCaller, so ColorPanelRevert can clear that flag first.
ColorFillRecord *ShapeTargetRecord() {
    ObjectRecord &o = ShapePanelRecords[0];
    if (ColorPanel.shapeButton == 11 && ColorPanel.shapeKindFlag == 1)
        return &o.data.shape.fill2;
    if (ColorPanel.shapeButton == 11 && ColorPanel.shapeKindFlag == 2)
        return &o.data.shape.instance.tail.kindB.fill1;
    if (ColorPanel.shapeButton == 12 && ColorPanel.shapeKindFlag == 2)
        return &o.data.shape.fill2;
    return nullptr;
}

// Selectors 18, 19 and 20 are the face, edge and shadow of the current character format; others
// give null. It relies on fillSelector alone, so it still works after fontCaller is cleared.
FillSlot *FontTargetSlot() {
    switch (ColorPanel.fillSelector) {
    case 18:
        return &CurrentCharFormat.format.face;
    case 19:
        return &CurrentCharFormat.format.edge;
    case 20:
        return &CurrentCharFormat.format.shadow;
    default:
        return nullptr;
    }
}

// ColorPanelToRgbMode must run while the values are still hue, saturation and value, which the
// mode test ensures. Without it RGB numbers would be converted as if they were HSV.
void SwitchToRgb() {
    if (ColorPanel.mode != kColorModeHsv)
        return;
    SetButtonState(kColorHsv, 0);
    ColorPanelToRgbMode();
    SetButtonState(kColorRgb, 1);
    DrawLook(kColorHsv, kNormal);
    DrawLook(kColorRgb, kSelected);
}

void ReturnToCaller() {
    if (ColorPanel.callerPanel)
        ShowMainPanel(ColorPanel.callerPanel);
}

void BringShapeTypeStripUp() {
    if (HWND strip = PanelWindows[kPanelShapeTypeWnd])
        SetWindowPos(strip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ---- Window --------------------------------------------------------------------------------
int EditOf(HWND window) {
    for (int i = 0; i < kColorEditCount; ++i)
        if (Edits[i] && Edits[i] == window)
            return i;
    return -1;
}

// The edit's first nine characters as a decimal number: an optional sign and the leading
// digits; none gives 0.
int ReadEdit(int edit) {
    char text[10] = {};
    if (Edits[edit])
        GetWindowTextA(Edits[edit], text, sizeof text);
    return std::atoi(text);
}

// Tools cannot simply stay from one opening to the next: the texture tab has a tip only when the
// text panel is the caller. Both Open functions therefore call this after setting the caller
// flags.
void RebuildTooltips() {
    if (!Panel)
        return;
    CloseTooltip(Tooltip);
    Tooltip = CreateBarTooltip(Panel);
    if (!Tooltip)
        return;
    for (int id = 1; id <= kColorButtonCount; ++id) {
        if (!TipFlags[id] || (id == kColorTextureTab && !ColorPanel.fontCaller))
            continue;
        // Edits and bars have no tips, so the texts are numbered without them: ids up to the
        // texture tab use id - 1, and the fill swatch continues at 14.
        const int text = id <= kColorTextureTab ? id - 1 : id - kColorFillSwatch + 14;
        AddBarTool(Tooltip, Panel, Buttons[id - 1], UINT(id), TooltipSlotText(kTooltipColor, text));
    }
}

int HitAll(int x, int y) {
    return HitTestButtons(Buttons, x, y, kColorButtonCount, 1);
}

// For the shape panel the Enabled table is used, in which the texture tab is off, so the tab does
// not light up under the mouse.
int HitPanel(int x, int y) {
    if (ColorPanel.fontCaller)
        return HitAll(x, y);
    return HitTestEnabledButtons(Buttons, Enabled, x, y, kColorButtonCount);
}

// Gives the button its look from the present state, not from what it was when the mouse came, as
// the eyedropper may have been switched in between.
void ClearHover() {
    if (!Hover)
        return;
    if (Hover == kColorTextureTab)
        DrawTab(0);
    else if (Hover == kColorEyedropper)
        DrawLook(kColorEyedropper, ColorPanel.eyedropper ? kSelected : kNormal);
    else
        DrawUnselected(Hover, kNormal);
    Hover = 0;
}

void OnHover(HWND window, int id) {
    // The swatches, the hue strip, the field and the gradient bar have no hover picture, so moving
    // onto them counts as leaving the last button.
    if (id >= kColorFillSwatch)
        id = 0;
    if (id == Hover)
        return;
    ClearHover();
    if (!id) {
        ReleasePanelHover(window);
        return;
    }
    TakePanelHover(window);
    if (id == kColorTextureTab)
        DrawTab(1);
    else if (id == kColorEyedropper)
        DrawLook(id, ColorPanel.eyedropper ? kSelected : kFocus);
    else
        DrawUnselected(id, kFocus);
    Hover = id;
}

// Kind k belongs to button k + 1. Before the first kind is set kind is -1 and this gives 0, which
// matches no button.
int CurrentKindButton() {
    return ColorPanel.kind >= 0 ? ColorPanel.kind + 1 : 0;
}
int CurrentModeButton() {
    return ColorPanel.mode == kColorModeRgb ? kColorRgb : ColorPanel.mode == kColorModeHsv ? kColorHsv : 0;
}

// Shows the press before anything is changed. For kinds and modes the current button is drawn
// normal and the pressed one selected; state and mode follow on release in
// ColorPanelReleaseButton.
void DrawPress(int id) {
    if (id >= 1 && id <= 6) {
        const int current = CurrentKindButton();
        if (!current || current == id)
            return;
        DrawLook(current, kNormal);
        DrawLook(id, kSelected);
    } else if (id == kColorEyedropper) {
        // The eyedropper is a toggle, so pressing it while it is on shows it as switched off.
        DrawLook(id, ColorPanel.eyedropper ? kNormal : kSelected);
    } else if (id == kColorRgb || id == kColorHsv) {
        const int current = CurrentModeButton();
        if (!current || current == id)
            return;
        DrawLook(current, kNormal);
        DrawLook(id, kSelected);
    } else if (id >= kColorApply && id <= kColorRemoveStop) {
        DrawLook(id, kSelected);
    }
}

// Follows the mouse with a button held. With kind button 1 current and 2 pressed, moving off draws
// 1 selected and 2 normal again; moving back reverses that. Buttons whose press changed no picture
// are left out.
void TrackPress(int id) {
    const int p = Pressed;
    if (!p || p == CurrentKindButton() || p == CurrentModeButton() || p >= kColorTextureTab ||
        (p == kColorEyedropper && ColorPanel.eyedropper))
        return;
    const int current = p <= 6                               ? CurrentKindButton()
                        : (p == kColorRgb || p == kColorHsv) ? CurrentModeButton()
                                                             : 0;
    if (id != p && !DrawnBack) {
        if (current)
            DrawLook(current, kSelected);
        DrawLook(p, kNormal);
        DrawnBack = 1;
    } else if (id == p && DrawnBack) {
        if (current)
            DrawLook(current, kNormal);
        DrawLook(p, kSelected);
        DrawnBack = 0;
    }
}

void OnButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Markers are tested before the buttons, and only for gradients, since a solid colour has no
    // stop to move. With the eyedropper on, a press on a marker picks its colour instead.
    if (ColorPanel.kind > 0 && !ColorPanel.eyedropper) {
        const int stop = ColorMarkerHit(x, y);
        if (stop >= 0)
            ColorPanelBeginStopDrag(stop);
    }
    LastPoint = POINT{x, y};
    const int id = HitAll(x, y);
    Pressed = id;
    DrawnBack = 0;
    // While the eyedropper is on, a press anywhere but on it, Apply or Cancel takes the colour
    // under the mouse. The mode stays on, so several picks can follow each other.
    if (ColorPanel.eyedropper && id != kColorEyedropper && id != kColorApply && id != kColorCancel) {
        int r = 0, g = 0, b = 0;
        if (PickScreenColor(window, x, y, &r, &g, &b))
            ColorPanelSetStopColor(r, g, b);
        return;
    }
    // The press has already started a marker drag, so it must not also press a button or start
    // moving the panel.
    if (StopDrag >= 0)
        return;
    if (id == kColorFillSwatch) {
        PendingModes[kPendingColorPick] = 1;
    } else if (id == kColorHueStrip) {
        ColorPanel.hueRow = ColorHueRowForPress(y);
        HueDragging = 1;
        ColorPanelRedraw(window);
    } else if (id == kColorField) {
        int r = 0, g = 0, b = 0;
        if (PickScreenColor(window, x, y, &r, &g, &b))
            ColorPanelSetStopColor(r, g, b);
        FieldDragging = 1;
    } else if (!id) {
        BeginPanelDrag(window, &DragAnchor, x, y);
    } else if (id <= kColorTextureTab) {
        if (id == kColorTextureTab) {
            // The tab acts on the press, not the release. Pressed is cleared so that the coming
            // release finds no button to act on.
            Pressed = 0;
            SwitchColorToTexturePanel();
            return;
        }
        DrawPress(id);
    }
}

void OnMouseMove(HWND window, UINT message, WPARAM keys, LPARAM lParam) {
    if (ForwardBarMouseToCanvas(window, message, keys, lParam))
        return;
    const int x = CanvasPointWord(LOWORD(lParam)), y = CanvasPointWord(HIWORD(lParam));
    if (!IsPendingModeActive())
        ClearHotObject();
    RelayToTooltip(window, message, keys, lParam, Tooltip);
    // Must come before LastPoint is updated below, as the step is the distance from the last
    // point.
    if (StopDrag >= 0 && (keys & MK_LBUTTON))
        ColorPanelMoveStopDrag(x - LastPoint.x);
    // The panel takes the focus under the mouse so that Escape and the help key reach it, but not
    // from one of its own edits, where the user may be typing.
    HWND focus = GetFocus();
    if (EditOf(focus) < 0 && focus != window)
        SetFocus(window);
    if (ColorPanel.eyedropper || (x == LastPoint.x && y == LastPoint.y))
        return;
    LastPoint = POINT{x, y};
    if (DragPanel(window, &DragAnchor, x, y))
        return;
    const int id = HitPanel(x, y);
    if (!(keys & MK_LBUTTON)) {
        OnHover(window, id);
        return;
    }
    if (IsPendingModeActive()) {
        SetCursor(LoadCursorA(0, IDC_SIZEALL));
    } else if (HueDragging && !FieldDragging) {
        // Rows beyond the strip and moves along the same row are ignored, which saves redrawing
        // the panel for nothing.
        if (y >= kColorHueTop && y <= kColorHueBottom && y != ColorPanel.hueRow) {
            ColorPanel.hueRow = y;
            ColorPanelRedraw(window);
        }
    } else if (FieldDragging) {
        // Off the field the last colour stays; otherwise the drag would pick up whatever is drawn
        // next to it.
        if (id == kColorField) {
            int r = 0, g = 0, b = 0;
            if (PickScreenColor(window, x, y, &r, &g, &b))
                ColorPanelSetStopColor(r, g, b);
        }
    } else if (StopDrag < 0) {
        TrackPress(id);
    }
}

void OnButtonUp(HWND window, UINT message, WPARAM keys, LPARAM lParam) {
    EndPlacementModes();
    if (ForwardBarMouseToCanvas(window, message, keys, lParam))
        return;
    const int x = CanvasPointWord(LOWORD(lParam)), y = CanvasPointWord(HIWORD(lParam));
    // The stop drag ends before the eyedropper and button tests, whatever lies under the mouse, so
    // a release away from the bar cannot leave StopDrag set.
    if (StopDrag >= 0)
        ColorPanelEndStopDrag();
    FieldDragging = HueDragging = 0;
    const int id = HitTestButtons(Buttons, x, y, kColorTextureTab, 1);
    // With the eyedropper on, a release elsewhere only finishes a pick and must not press the
    // button beneath.
    if (id == kColorEyedropper || id == kColorApply || id == kColorCancel || !ColorPanel.eyedropper) {
        if (!EndPanelDrag()) {
            const int pressed = Pressed;
            Pressed = 0;
            if (pressed && id == pressed) {
                // These four are plain push buttons: the selected look drawn by the press goes
                // back to the hover look before the action, which for Apply and Cancel leaves the
                // panel.
                if (id >= kColorApply && id <= kColorRemoveStop)
                    DrawLook(id, kFocus);
                ColorPanelReleaseButton(id);
            } else if (id && id != CurrentKindButton() && id != CurrentModeButton() &&
                       !(id == kColorEyedropper && ColorPanel.eyedropper)) {
                if (id == kColorTextureTab)
                    DrawTab(1);
                else
                    DrawUnselected(id, kFocus);
            }
        }
        ClearPendingModes();
    }
    DrawnBack = 0;
}

void OnScroll(HWND bar, UINT code, int thumb) {
    for (int i = 0; i < kColorEditCount; ++i) {
        if (!Bars[i] || Bars[i] != bar)
            continue;
        // ScrollBarRequest starts from the stored value, not from the bar's position, and the
        // result goes through ColorPanelSetValue, which clamps it.
        int value = ColorPanel.values[i];
        if (!ScrollBarRequest(code, value, kPageSteps[i], thumb, &value))
            return;
        ColorPanelSetValue(i, value);
        return;
    }
}

LRESULT CALLBACK ColorEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int edit = EditOf(window);
    switch (message) {
    case WM_LBUTTONDOWN:
        TrackFieldDrag(&EditDrag, edit, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        // The drag step is added to the number now in the edit, so dragging goes on from a typed
        // but not yet stored value.
        if (const int delta = TrackFieldDrag(&EditDrag, edit, message, wParam, lParam))
            ColorPanelSetValue(edit, ReadEdit(edit) + delta);
        break;
    case WM_LBUTTONUP:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        EndPlacementModes();
        ClearPendingModes();
        TrackFieldDrag(&EditDrag, edit, message, wParam, lParam);
        break;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        return 0;
    case WM_CHAR:
        if (wParam == VK_TAB) {
            // Tab goes round: after edit 6 comes (6 + 1) % 7 = 0.
            const int next = (edit + 1) % kColorEditCount;
            if (Edits[next]) {
                SetFocus(Edits[next]);
                SendMessageA(Edits[next], EM_SETSEL, 0, -1);
            }
            return 0;
        }
        if (wParam == VK_RETURN) {
            ColorPanelSetValue(edit, ReadEdit(edit));
            return 0;
        }
        if (wParam == '-') {
            const LRESULT r = CallWindowProcA(EditProc, window, message, wParam, lParam);
            SetTimer(window, 100, 10, nullptr);
            return r;
        }
        if (LRESULT r; TypeFieldDigit(window, EditProc, wParam, lParam, true, &r))
            return r;
        return 0;
    case WM_TIMER:
        if (TakeFieldTypingTimer(window, wParam)) {
            // Makes the next ColorPanelSetValue leave the text alone. If 300 is typed as
            // transparency, 255 is stored while the edit still shows 300; Return or leaving the
            // edit then writes 255 into it.
            KeepTypedText = 1;
            ColorPanelSetValue(edit, ReadEdit(edit));
            return 0;
        }
        break;
    case WM_SETFOCUS:
        FocusEdit = edit;
        break;
    case WM_KILLFOCUS:
        if (FocusEdit >= 0) {
            const int leaving = FocusEdit;
            // Cleared before the value is stored, so a second focus loss raised meanwhile would
            // not store it again.
            FocusEdit = -1;
            ColorPanelSetValue(leaving, ReadEdit(leaving));
        }
        break;
    case WM_KEYDOWN:
        if (IsHelpKeyPress(message, wParam)) {
            ShowHelp(HH_HELP_CONTEXT, kHelpContext);
            return 0;
        }
        // Escape goes one step at a time: the first ends the eyedropper, the next gives up the
        // changes and leaves the panel.
        if (wParam == VK_ESCAPE) {
            if (ColorPanel.eyedropper)
                ColorPanelEndEyedropper();
            else
                ColorPanelRevert();
            return 0;
        }
        break;
    default:
        break;
    }
    return CallWindowProcA(EditProc, window, message, wParam, lParam);
}

// Takes the places from Buttons, so InitState must have run. In each pass the bar gets its range
// before ShowValue sets its position.
void CreateControls(HWND window, HINSTANCE instance) {
    for (int i = 0; i < kColorEditCount; ++i) {
        const ButtonEntry &e = Buttons[kColorFirstEdit + i - 1];
        Edits[i] =
            CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_RIGHT | ES_NUMBER, e.x,
                            e.y, e.width, e.height, window, 0, instance, nullptr);
        if (Edits[i]) {
            WNDPROC old = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(Edits[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ColorEditProc)));
            // Only the first edit's old procedure is kept. It must be the control's own: storing
            // ColorEditProc here would make it call itself without end.
            if (!EditProc)
                EditProc = old;
        }
        const ButtonEntry &b = Buttons[kColorFirstBar + i - 1];
        Bars[i] = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, b.x, b.y, b.width,
                                  b.height, window, 0, instance, nullptr);
        if (Bars[i])
            SetScrollRange(Bars[i], SB_CTL, LowRange(i), HighRange(i), FALSE);
        ShowValue(i, ColorPanel.values[i]);
    }
}

// The state of a panel just created: Solid white, RGB mode.
void InitState() {
    ColorPanelState &p = ColorPanel;
    std::memset(&p, 0, sizeof p);
    // Kind -1 and no mode mean that nothing is selected yet. Otherwise the presses made by
    // CreateColorWnd would be taken for the current buttons and ignored.
    p.kind = -1;
    p.mode = kColorModeNone;
    p.fillSelector = 18;
    const int starts[kColorEditCount] = {0, 255, 255, 255, 0, 50, 50};
    for (int i = 0; i < kColorEditCount; ++i)
        p.values[i] = starts[i];
    p.hueRow = kColorHueTop;
    p.hueRed = 255;
    p.work.stopCount = 1;
    LayoutButtons();
    for (int id = 1; id <= kColorButtonCount; ++id) {
        TipFlags[id] = (id <= kColorTextureTab || id >= kColorFillSwatch) ? 1 : 0;
        // The table HitPanel uses for the shape panel; it is not changed after this.
        Enabled[id] = id == kColorTextureTab ? 0 : 1;
    }
    Pressed = Hover = DrawnBack = FieldDragging = HueDragging = 0;
    StopDrag = -1;
}

void PressAndRelease(int id) {
    DrawPress(id);
    ColorPanelReleaseButton(id);
}

LRESULT CALLBACK ColorWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Painting = 1;
        ColorPanelPaint(window, dc);
        Painting = 0;
        EndPaint(window, &ps);
        return 0;
    }
    // Reports the background as erased, so Windows does not fill it first, which would flicker;
    // ColorPanelPaint draws the panel.
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        OnButtonDown(window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(window, message, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(window, message, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        return 0;
    case WM_HSCROLL:
        OnScroll(HWND(lParam), LOWORD(wParam), CanvasPointWord(HIWORD(wParam)));
        return 0;
    case kPanelHoverEnd:
    case WM_KILLFOCUS:
        ClearHover();
        EndTooltipHover(Tooltip);
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_KEYDOWN:
        if (IsHelpKeyPress(message, wParam)) {
            ShowHelp(HH_HELP_CONTEXT, kHelpContext);
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            if (ColorPanel.eyedropper)
                ColorPanelEndEyedropper();
            else
                ColorPanelRevert();
            return 0;
        }
        break;
    case WM_DESTROY:
        // Handles are zeroed along with the window. The value and drawing functions test them, so
        // they go on working on the state alone instead of using dead windows.
        if (window == Panel) {
            CloseTooltip(Tooltip);
            Tooltip = 0;
            ReleaseColorWorkPictures();
            Panel = 0;
            for (int i = 0; i < kColorEditCount; ++i)
                Edits[i] = Bars[i] = 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

// ---- Values --------------------------------------------------------------------------------
void ColorPanelSetValue(int edit, int value) {
    if (edit < 0 || edit >= kColorEditCount)
        return;
    ColorPanelState &p = ColorPanel;
    value = std::clamp(value, LowRange(edit), HighRange(edit));
    SetBar(edit, value);
    ColorStopEntry &s = p.stops[std::clamp(p.selected, 0, kColorStopSlots - 1)];
    if (edit == 0) {
        s.transparency = value;
    } else if (edit <= 3) {
        // Three values make one colour, so all are read again even if only one changed. In HSV
        // mode a new hue usually changes more than one of red, green and blue.
        int r = p.values[1], g = p.values[2], b = p.values[3];
        if (p.mode == kColorModeHsv)
            HsvPercentToRgb(p.values[1], p.values[2], p.values[3], &r, &g, &b);
        s.red = r;
        s.green = g;
        s.blue = b;
    } else if (edit == 4) {
        p.work.rotation = int16_t(value);
    } else if (edit == 5) {
        p.work.centerX = value;
    } else {
        p.work.centerY = value;
    }
    if (KeepTypedText)
        KeepTypedText = 0; // the caret stays where the author types
    else
        ShowEdit(edit, value);
    RedrawCurrentSwatch();
    ColorPanelRefresh();
}

// Takes RGB in both modes, for colours picked from the screen. Only the low byte of each channel
// is kept, and ShowColor converts it for the edits.
void ColorPanelSetStopColor(int red, int green, int blue) {
    ColorStopEntry &s = ColorPanel.stops[std::clamp(ColorPanel.selected, 0, kColorStopSlots - 1)];
    s.red = red & 0xFF;
    s.green = green & 0xFF;
    s.blue = blue & 0xFF;
    ShowColor(s.red, s.green, s.blue);
    RedrawCurrentSwatch();
    ColorPanelRefresh();
}

// ---- The record ----------------------------------------------------------------------------
void ColorPanelRebuildFill() {
    ColorPanelState &p = ColorPanel;
    ColorFillRecord &w = p.work;
    w.kind = uint16_t(std::max(p.kind, 0));
    w.rotation = int16_t(p.values[4]);
    w.reserved = 0;
    w.stopCount = int16_t(p.stopsInUse);
    w.centerX = p.values[5];
    w.centerY = p.values[6];
    int candidate = p.selected >= 0 && p.selected < kColorStopSlots && p.stops[p.selected].inUse
                        ? p.selected
                        : FirstStopInUse();
    // No stop is in use, so the record's old stops stay as they are.
    if (candidate < 0)
        return;
    for (int i = 0; i < kColorStopSlots; ++i)
        if (p.stops[i].inUse && p.stops[i].x < p.stops[candidate].x)
            candidate = i;
    auto write = [&](int index, int stop) {
        const ColorStopEntry &s = p.stops[stop];
        // One pixel on the bar is 20 units, so a marker 90 pixels from the left end is stored as
        // 1800. ColorPanelLoadFill divides by 20 again and must change along with this.
        w.stops[index].position = int16_t((s.x - kColorBarLeft) * 20);
        w.stops[index].transparency = int16_t(s.transparency);
        // Red is in the lowest byte: red 255, green 128, blue 0 gives 0x000080FF.
        w.stops[index].color =
            uint32_t(s.red & 0xFF) | uint32_t(s.green & 0xFF) << 8 | uint32_t(s.blue & 0xFF) << 16;
    };
    write(0, candidate);
    if (p.kind <= 0)
        return;
    int bound = FirstStopInUse();
    for (int i = 0; i < kColorStopSlots; ++i)
        if (p.stops[i].inUse && p.stops[i].x > p.stops[bound].x)
            bound = i;
    const int boundX = p.stops[bound].x;
    int lastX = p.stops[candidate].x;
    int written = 1;
    // Stops at 58, 238 and 148 are written as 58, 148, 238. Each pass lowers limit to the nearest
    // place found so far, and boundX, the rightmost stop, is its start. Only places beyond lastX
    // count, so the loop ends early when stops share one.
    while (written < p.stopsInUse) {
        int found = -1;
        int limit = boundX;
        for (int i = 0; i < kColorStopSlots; ++i)
            if (p.stops[i].inUse && p.stops[i].x > lastX && p.stops[i].x <= limit) {
                found = i;
                limit = p.stops[i].x;
            }
        if (found < 0)
            break;
        write(written++, found);
        lastX = p.stops[found].x;
    }
    // Stops sharing a place are written once: the count says what was written, so no stale
    // stop of the record is taken for a valid one.
    w.stopCount = int16_t(written);
}

// The one path from changed stops to picture and caller. The record is rebuilt first, since the
// push copies it. Without a window the drawing is skipped but the caller still gets the fill.
void ColorPanelRefresh() {
    ColorPanelRebuildFill();
    RedrawMarkers();
    if (Panel) {
        HDC dc = GetDC(Panel);
        DrawColorGradientBar(dc);
        DrawColorFillSwatch(dc);
        ReleaseDC(Panel, dc);
    }
    ColorPanelPush(Painting != 0);
}

// Copies the record into the caller's and applies it to the object on the page, if there is one.
// With neither caller flag set it writes no fill, which is the case between ColorPanelClose and
// the next opening.
void ColorPanelPush(bool fromPaint) {
    ColorPanelState &p = ColorPanel;
    const int pageModified = PageModified, documentModified = DocumentModified;
    if (p.fontCaller) {
        if (FillSlot *slot = FontTargetSlot()) {
            std::memcpy(&slot->fill.color, &p.work, sizeof(ColorFillRecord));
            if (PanelObject) {
                // With fewer than two objects selected the format goes to the panel's object
                // alone, else to the selection.
                if (SelectionCount < 2)
                    ApplyCharFormatToTextObject(PanelObject, true, true);
                else
                    ApplyCharFormatToSelection(true);
            }
        }
    } else if (p.shapeCaller) {
        if (ColorFillRecord *target = ShapeTargetRecord()) {
            // For Solid the shape's record carries the remembered gradient's stop count, or 0
            // without one. Loading does not mind, as ColorPanelLoadFill reads one stop for Solid
            // whatever the count, and the next rebuild sets the count in work again.
            if (p.kind == 0)
                p.work.stopCount = int16_t(p.remembered.stopCount >= 1 ? p.remembered.stopCount : 0);
            *target = p.work;
            // With kind flag 1 the first gradient code found is changed, whichever set it is in.
            // Otherwise button 11 stands for the codes from -1999 to -1000 and button 12 for those
            // below.
            if (p.shapeKindFlag == 1)
                ShapeSetGradientCodes(p.kind < 0 ? 0 : p.kind);
            else
                ShapeSetGradientCodesOfColor(p.shapeButton == 11 ? 0 : 1, p.kind < 0 ? 0 : p.kind);
        }
        if (PanelObject)
            ShapePanelUpdatePreview();
    }
    if (fromPaint) {
        // A repaint writes what is there already: it does not make the page modified.
        PageModified = pageModified;
        DocumentModified = documentModified;
    }
}

void ShapeSetGradientCodesOfColor(int set, int kind) {
    int16_t *codes = ShapePanelRecords[0].data.shape.instance.opr;
    auto inSet = [set](int code) { return set == 0 ? (code >= -1999 && code <= -1000) : code < -1999; };
    int reference = 0;
    // The first code of the set is the reference, and only codes equal to it are changed. A
    // negative set accepts all codes below -999. A match cannot be 0, so 0 can mean that none was
    // found.
    for (int i = 0; i < 12; ++i)
        if (codes[i] < -999 && (set < 0 || inSet(codes[i]))) {
            reference = codes[i];
            break;
        }
    if (!reference)
        return;
    for (int i = 0; i < 12; ++i)
        if (codes[i] == reference)
            codes[i] = int16_t(codes[i] / 100 * 100 - kind);
}

void ShapeSetGradientCodes(int kind) {
    ShapeSetGradientCodesOfColor(-1, kind);
}

// ---- Kinds and stops -----------------------------------------------------------------------
void ColorPanelSetKind(int k) {
    ColorPanelState &p = ColorPanel;
    if (k < 0 || k > 5)
        return;
    if (k == 0) {
        if (p.stopsInUse > 0) {
            p.remembered = p.work;
            // A copy, not a reference, because the loop below clears the stop it comes from. The
            // colour is the selected stop's, but the transparency is that of the record's first
            // stop, the leftmost.
            const ColorStopEntry sel = p.stops[std::clamp(p.selected, 0, kColorStopSlots - 1)];
            const int transparency = std::clamp<int>(p.work.stops[0].transparency, 0, 255);
            for (ColorStopEntry &s : p.stops) {
                if (s.inUse)
                    InvalidateMarker(s.x);
                s = ColorStopEntry{};
            }
            p.stops[0] = ColorStopEntry{kColorBarLeft, sel.red, sel.green, sel.blue, transparency, 1};
        } else {
            p.stops[0] = ColorStopEntry{kColorBarLeft, 255, 255, 255, 0, 1};
        }
        p.selected = 0;
        ShowStop(0);
        for (int i = 4; i < kColorEditCount; ++i)
            EnablePair(i, 0);
        p.stopsInUse = 1;
        p.kind = 0;
        ColorPanelRefresh();
        return;
    }
    if (p.kind == 0) {
        // Set before ColorPanelAddStop, whose refresh rebuilds the record: for kind 0 the rebuild
        // would write only one stop.
        p.kind = k;
        // Without a remembered gradient a second stop in the inverse colour is added, so Solid
        // white becomes white to black.
        if (p.remembered.stopCount < 1)
            ColorPanelAddStop(1);
        else
            p.work = p.remembered;
        p.work.kind = uint16_t(k);
        // The fill is loaded from a copy because ColorPanelLoadFill copies into work itself, and
        // memcpy must not have its source and target overlap.
        const ColorFillRecord copy = p.work;
        ColorPanelLoadFill(&copy);
    }
    EnablePair(4, k == 1);
    EnablePair(5, k == 2);
    EnablePair(6, k == 2);
    p.kind = k;
    ColorPanelRefresh();
}

// Adds a stop in the first free slot with the selected stop's colour, or its inverse, and selects
// it. With all seven slots in use nothing happens.
void ColorPanelAddStop(int inverted) {
    ColorPanelState &p = ColorPanel;
    if (p.stopsInUse >= kColorStopSlots)
        return;
    int slot = -1;
    for (int i = 0; i < kColorStopSlots && slot < 0; ++i)
        if (!p.stops[i].inUse)
            slot = i;
    if (slot < 0)
        return;
    const ColorStopEntry &sel = p.stops[std::clamp(p.selected, 0, kColorStopSlots - 1)];
    ColorStopEntry s{FreePlaceFor(slot), sel.red, sel.green, sel.blue, 0, 1};
    if (inverted) {
        s.red = 255 - s.red;
        s.green = 255 - s.green;
        s.blue = 255 - s.blue;
    }
    p.stops[slot] = s;
    ShowColor(s.red, s.green, s.blue);
    p.stopsInUse++;
    p.selected = slot;
    RedrawCurrentSwatch();
    ColorPanelRefresh();
}

void ColorPanelRemoveStop() {
    ColorPanelState &p = ColorPanel;
    // A gradient needs two stops, so removing one of the last two acts as a press on Solid. That
    // also remembers the gradient for a later return.
    if (p.stopsInUse == 2) {
        PressAndRelease(kColorSolid);
        return;
    }
    if (p.stopsInUse < 2)
        return;
    const int old = p.selected;
    InvalidateMarker(p.stops[old].x);
    // The start distance is larger than the 180-pixel bar, so each other stop in use can win. The
    // nearest becomes selected; on a tie the lower slot does, as when 148 goes between 58 in slot
    // 0 and 238 in slot 1.
    int best = -1, distance = 300;
    for (int i = 0; i < kColorStopSlots; ++i)
        if (i != old && p.stops[i].inUse && std::abs(p.stops[i].x - p.stops[old].x) < distance) {
            best = i;
            distance = std::abs(p.stops[i].x - p.stops[old].x);
        }
    if (best < 0)
        return;
    p.stops[old].inUse = 0;
    p.stops[old].transparency = 0;
    p.selected = best;
    ShowStop(best);
    p.stopsInUse--;
    RedrawCurrentSwatch();
    ColorPanelRefresh();
}

// Selects the stop as well, so a click on a marker without moving is how a stop is chosen for
// editing.
void ColorPanelBeginStopDrag(int stop) {
    ColorPanelState &p = ColorPanel;
    if (stop < 0 || stop >= kColorStopSlots || !p.stops[stop].inUse)
        return;
    p.selected = stop;
    ShowStop(stop);
    RedrawMarkers();
    RedrawCurrentSwatch();
    StopDrag = stop;
    StopDragStartX = p.stops[stop].x;
}

// dx is a step from the last mouse point, not from where the drag began. The old place is
// invalidated before x changes, or the marker's old picture would remain.
void ColorPanelMoveStopDrag(int dx) {
    if (StopDrag < 0 || !dx)
        return;
    ColorStopEntry &s = ColorPanel.stops[StopDrag];
    const int x = ClampMarker(s.x + dx);
    if (x == s.x)
        return;
    InvalidateMarker(s.x);
    s.x = x;
    ColorPanelRefresh();
}

void ColorPanelEndStopDrag() {
    if (StopDrag < 0)
        return;
    ColorStopEntry &s = ColorPanel.stops[StopDrag];
    // A stop dropped exactly on another goes back to where the drag began, since of stops sharing
    // a place only one is written to the record. Passing over another during the drag is allowed.
    for (int i = 0; i < kColorStopSlots; ++i)
        if (i != StopDrag && ColorPanel.stops[i].inUse && ColorPanel.stops[i].x == s.x) {
            InvalidateMarker(s.x);
            s.x = StopDragStartX;
            break;
        }
    StopDrag = -1;
    ColorPanelRefresh();
}

// ---- Loading -------------------------------------------------------------------------------
void ColorPanelLoadFill(const ColorFillRecord *fill) {
    ColorPanelState &p = ColorPanel;
    if (!fill)
        return;
    std::memcpy(&p.work, fill, sizeof p.work);
    for (ColorStopEntry &s : p.stops) {
        if (s.inUse)
            InvalidateMarker(s.x);
        s.inUse = 0;
        s.transparency = 0;
    }
    // A kind this panel does not know is shown as Solid.
    p.kind = p.work.kind <= 5 ? p.work.kind : 0;
    p.work.kind = uint16_t(p.kind);
    for (int id = 1; id <= 6; ++id)
        SetButtonState(id, id == p.kind + 1);
    if (p.mode == kColorModeHsv)
        ColorPanelToRgbMode();
    p.mode = kColorModeRgb;
    SetButtonState(kColorHsv, 0);
    SetButtonState(kColorRgb, 1);
    const int count = p.kind == 0 ? 1 : std::clamp<int>(p.work.stopCount, 1, kColorStopSlots);
    for (int i = 0; i < count; ++i) {
        const ColorStop &r = p.work.stops[i];
        // Positions and transparencies from the record are brought into the panel's ranges, so a
        // marker cannot land off the bar.
        p.stops[i] = ColorStopEntry{ClampMarker(r.position / 20 + kColorBarLeft),
                                    int(r.color & 0xFF),
                                    int(r.color >> 8 & 0xFF),
                                    int(r.color >> 16 & 0xFF),
                                    std::clamp<int>(r.transparency, 0, 255),
                                    1};
    }
    p.stopsInUse = count;
    p.selected = 0;
    ShowStop(0);
    for (int i = 4; i < kColorEditCount; ++i)
        EnablePair(i, 0);
    if (p.kind == 1) {
        // Brings the angle into 0..359 for negative values too: -90 % 360 is -90, plus 360 gives
        // 270.
        ShowValue(4, ((p.work.rotation % 360) + 360) % 360);
        EnablePair(4, 1);
    } else if (p.kind == 2) {
        ShowValue(5, std::clamp(p.work.centerX, -100, 200));
        ShowValue(6, std::clamp(p.work.centerY, -100, 200));
        EnablePair(5, 1);
        EnablePair(6, 1);
    }
    RedrawKindAndModeButtons();
    RedrawCurrentSwatch();
    ColorPanelRefresh();
}

// ---- Modes ---------------------------------------------------------------------------------
void ColorPanelToHsvMode() {
    ColorPanelState &p = ColorPanel;
    double h = 0, s = 0, v = 0;
    RgbToHsv(p.values[1] / 256.0, p.values[2] / 256.0, p.values[3] / 256.0, &h, &s, &v);
    p.mode = kColorModeHsv;
    SetColorRanges();
    ShowValue(1, std::clamp(int(h), 0, 359));
    // Channels are divided by 256, so white has a value of about 0.996; times 100 plus 0.5 is cut
    // to 100. The hue is cut, not rounded.
    ShowValue(2, std::clamp(int(s * 100 + 0.5), 0, 100));
    ShowValue(3, std::clamp(int(v * 100 + 0.5), 0, 100));
}

// Reads the values as hue, saturation and value, so call it only while the mode is HSV. A channel
// of 0.5 becomes int(127.5 + 0.5) = 128.
void ColorPanelToRgbMode() {
    ColorPanelState &p = ColorPanel;
    double r = 0, g = 0, b = 0;
    HsvToRgb(p.values[1], p.values[2] / 100.0, p.values[3] / 100.0, &r, &g, &b);
    p.mode = kColorModeRgb;
    SetColorRanges();
    ShowValue(1, std::clamp(int(r * 255 + 0.5), 0, 255));
    ShowValue(2, std::clamp(int(g * 255 + 0.5), 0, 255));
    ShowValue(3, std::clamp(int(b * 255 + 0.5), 0, 255));
}

// Does nothing when the eyedropper is off, so Apply and Cancel can call it without asking. It must
// run before the panel is left, or the panel would keep the mouse capture.
void ColorPanelEndEyedropper() {
    if (!ColorPanel.eyedropper)
        return;
    ReleaseCapture();
    SetButtonState(kColorEyedropper, 0);
    DrawLook(kColorEyedropper, kFocus);
    ColorPanel.eyedropper = 0;
}

// ---- Buttons -------------------------------------------------------------------------------
void ColorPanelReleaseButton(int id) {
    ColorPanelState &p = ColorPanel;
    if (id == CurrentKindButton() || id == CurrentModeButton())
        return;
    if (id >= 1 && id <= 6) {
        for (int k = 1; k <= 6; ++k)
            SetButtonState(k, k == id);
        ColorPanelSetKind(id - 1);
        return;
    }
    switch (id) {
    case kColorRgb:
    case kColorHsv: {
        const int other = id == kColorRgb ? kColorHsv : kColorRgb;
        SetButtonState(other, 0);
        DrawLook(other, kNormal);
        // At the first press after creation the values are already RGB and must not be converted.
        if (p.mode != kColorModeNone) {
            if (id == kColorRgb)
                ColorPanelToRgbMode();
            else
                ColorPanelToHsvMode();
        }
        SetButtonState(id, 1);
        DrawLook(id, kSelected);
        p.mode = id == kColorRgb ? kColorModeRgb : kColorModeHsv;
        SetColorRanges();
        break;
    }
    case kColorEyedropper:
        if (p.eyedropper) {
            ColorPanelEndEyedropper();
        } else {
            p.eyedropper = 1;
            SetButtonState(kColorEyedropper, 1);
            DrawLook(kColorEyedropper, kSelected);
            if (Panel)
                SetCapture(Panel);
        }
        break;
    case kColorApply:
        ColorPanelEndEyedropper();
        ColorPanelClose();
        break;
    case kColorCancel:
        ColorPanelEndEyedropper();
        ColorPanelRevert();
        break;
    case kColorAddStop:
        // Adding a stop to a solid colour turns it into a linear gradient with an inverse second
        // stop. Loading the result then sets the kind buttons and enables the rotation field.
        if (p.kind == 0) {
            p.kind = 1;
            ColorPanelAddStop(1);
            const ColorFillRecord copy = p.work;
            ColorPanelLoadFill(&copy);
        } else {
            ColorPanelAddStop(0);
        }
        break;
    case kColorRemoveStop:
        if (p.kind > 0)
            ColorPanelRemoveStop();
        break;
    default:
        break;
    }
}

// ---- Leaving -------------------------------------------------------------------------------
void ColorPanelClose() {
    ColorPanelState &p = ColorPanel;
    ShrinkExtendedPanel();
    SwitchToRgb();
    ReturnToCaller();
    const int shape = p.shapeCaller;
    p.fontCaller = p.shapeCaller = 0;
    if (shape)
        BringShapeTypeStripUp();
    // Forgets the remembered gradient, so it does not turn up when another fill is edited next.
    p.remembered.stopCount = 0;
}

// Undoes the edit by writing the snapshots from opening over the caller's record, then leaves as
// ColorPanelClose does.
void ColorPanelRevert() {
    ColorPanelState &p = ColorPanel;
    ShrinkExtendedPanel();
    SwitchToRgb();
    if (p.fontCaller) {
        p.fontCaller = 0;
        if (FillSlot *slot = FontTargetSlot()) {
            if (p.colorSnapshot.stopCount < 1) {
                slot->fillKind = 1;
                slot->fill.image = p.textureSnapshot;
            } else {
                slot->fillKind = 0;
                std::memcpy(&slot->fill.color, &p.colorSnapshot, sizeof(ColorFillRecord));
            }
        }
        FontPanelDrawSample();
    }
    ReturnToCaller();
    const int shape = p.shapeCaller;
    p.shapeCaller = 0;
    if (shape) {
        if (ColorFillRecord *target = ShapeTargetRecord()) {
            // The pushes changed the gradient codes along with the fill, so both are put back; a
            // restored fill with the new codes would not fit together.
            for (int i = 0; i < 12; ++i)
                ShapePanelRecords[0].data.shape.instance.opr[i] = int16_t(p.savedCodes[i] & 0xFFFF);
            *target = p.colorSnapshot2;
            // The object on the page takes the restored values too, not only the working copy.
            if (PanelObject)
                ShapePanelUpdatePreview();
        }
        BringShapeTypeStripUp();
    }
    p.remembered.stopCount = 0;
}

// Only the text panel's fills can be textures, so for the shape panel this does nothing. The slot
// is marked as a texture before the texture windows are shown.
void SwitchColorToTexturePanel() {
    ColorPanelState &p = ColorPanel;
    if (!p.fontCaller)
        return;
    if (FillSlot *slot = FontTargetSlot())
        slot->fillKind = 1;
    if (HWND colours = PanelWindows[kPanelCshdWnd])
        ShowWindow(colours, SW_HIDE);
    if (HWND textures = PanelWindows[kPanelTshdWnd])
        ShowAndRaiseWindow(textures);
    ShowMainPanel(PanelWindows[kPanelTxtureWnd]);
    if (HWND trim = PanelWindows[kPanelTrimWnd])
        ShowAndRaiseWindow(trim);
}

// ---- Callers -------------------------------------------------------------------------------
void ColorPanelOpenForFont(int selector) {
    ColorPanelState &p = ColorPanel;
    p.fontCaller = 1;
    p.shapeCaller = 0;
    p.fillSelector = selector;
    FillSlot *slot = FontTargetSlot();
    if (!slot)
        return;
    std::memcpy(&p.colorSnapshot, &slot->fill.color, sizeof(ColorFillRecord));
    p.colorSnapshot2 = p.colorSnapshot;
    std::memset(&p.textureSnapshot, 0, sizeof p.textureSnapshot);
    ShrinkExtendedPanel();
    p.callerPanel = PanelWindows[kPanelFontWnd];
    ColorFillRecord fill;
    // A copy is loaded because the refresh at the end of loading writes into this same slot.
    std::memcpy(&fill, &slot->fill.color, sizeof fill);
    ColorPanelLoadFill(&fill);
    if (HWND colours = PanelWindows[kPanelCshdWnd])
        ShowAndRaiseWindow(colours);
    if (Panel)
        ShowMainPanel(Panel);
    RebuildTooltips();
}

void ColorPanelOpenForShape(int button, int kindFlag) {
    ColorPanelState &p = ColorPanel;
    p.shapeCaller = 1;
    p.fontCaller = 0;
    p.shapeButton = button;
    p.shapeKindFlag = kindFlag;
    ColorFillRecord *source = ShapeTargetRecord();
    if (!source)
        return;
    p.colorSnapshot = p.colorSnapshot2 = *source;
    // The codes must be saved before the fill is loaded, as the push in the loading already
    // rewrites them.
    for (int i = 0; i < 12; ++i)
        p.savedCodes[i] = ShapePanelRecords[0].data.shape.instance.opr[i];
    p.callerPanel = PanelWindows[kPanelShapeWnd];
    const ColorFillRecord fill = *source;
    ColorPanelLoadFill(&fill);
    if (Panel)
        ShowMainPanel(Panel);
    RebuildTooltips();
}

int ColorPanelButtonLook(int id) {
    return id >= 1 && id <= 13 ? LastLook[id] : -1;
}

HWND ColorPanelWindow() {
    return Panel;
}

HWND ColorPanelEdit(int edit) {
    return edit >= 0 && edit < kColorEditCount ? Edits[edit] : 0;
}

// Shared with the drawing.
const ButtonEntry *ColorPanelButtons() {
    return Buttons;
}

// Called from the drawing code; the looks come from the button states, so a hover or press look is
// not kept through it.
void ColorPanelDrawButtons() {
    RebuildTooltips();
    RedrawKindAndModeButtons();
}

// ---- Window class --------------------------------------------------------------------------
void RegisterColorWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = ColorWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "ColorWnd";
    RegisterClassA(&wc);
}

HWND CreateColorWnd(HINSTANCE instance, HWND mainWindow) {
    // Must come first: it lays out the places CreateControls uses and resets kind and mode for the
    // two presses below.
    InitState();
    // Created without WS_VISIBLE, so it stays hidden until an Open function shows it.
    // RegisterColorWnd must have run, as the class name has to be known.
    Panel = CreateWindowExA(0, "ColorWnd", "ColorWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 73, kWidth, kHeight,
                            mainWindow, 0, instance, nullptr);
    if (!Panel)
        return 0;
    CreateControls(Panel, instance);
    ColorHueOfRow(ColorPanel.hueRow, &ColorPanel.hueRed, &ColorPanel.hueGreen, &ColorPanel.hueBlue);
    RebuildTooltips();
    InitColorDescriptor(&ColorPanel.work);
    // The starting state is made through the normal button path: Solid creates the one white stop,
    // and RGB then sets the mode, its button and the ranges. No caller is set yet, so no record is
    // written.
    PressAndRelease(kColorSolid);
    PressAndRelease(kColorRgb);
    return Panel;
}
