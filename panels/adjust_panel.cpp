// The picture adjustment panel ("ImgAdjWnd"): the crop rectangle and the brightness,
// contrast, hue and saturation of the picture fill of the picture panel (target 1) or of the
// background panel (target 2). Every change goes straight into the owner's working record
// and redraws its preview; Apply only closes, Cancel and Esc put back the record the panel
// was opened on. The owner writes the values to the page or object with its own Apply.
#include <algorithm>
#include <cstdint>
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
#include "pages/timing_popup.h"
#include "panels/edit_fields.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"

namespace {

// Panel size in pixels, used both for creating the window and for painting its background texture.
// The positions in kButtons are laid out within it.
constexpr int kWidth = 286;
constexpr int kHeight = 189;
constexpr int kFieldCount = 8;
constexpr int kFirstSpinId = 200;
// Range of the four adjustment spins, -1000 to 1000. Hue shares this spin range, but ClampValue
// then narrows it to -360..360.
constexpr int kSpinLimit = 1000;
constexpr int kButtonCount = 10;
constexpr int kLastCropField = 3;

enum Button : int { kApply = 1, kCancel = 2 };
enum Target : int { kNoTarget = 0, kPictureTarget = 1, kBackgroundTarget = 2 };
// The order matters: the crop fields must come first, because kLastCropField splits the two
// groups, and the sequence must match the kButtons rows that follow the two buttons.
enum Field : int { kLeft, kTop, kRight, kBottom, kBrightness, kContrast, kHue, kSaturation };
// These values index kSuffix in DrawButton, so the two orders must stay in step.
enum Look : int { kNormal = 0, kFocus = 1, kSelected = 2 };

// Apply and Cancel, then the eight fields (crop row, adjustment row); only the buttons are
// hit-tested.
const ButtonEntry kButtons[kButtonCount] = {
    {0, 0, 18, 146, 120, 30, 0}, {0, 0, 148, 146, 120, 30, 0}, {0, 0, 11, 38, 63, 22, 0},
    {0, 0, 78, 38, 63, 22, 0},   {0, 0, 145, 38, 63, 22, 0},   {0, 0, 212, 38, 63, 22, 0},
    {0, 0, 11, 96, 63, 22, 0},   {0, 0, 78, 96, 63, 22, 0},    {0, 0, 145, 96, 63, 22, 0},
    {0, 0, 212, 96, 63, 22, 0},
};
const char *const kStems[2] = {"COMMON\\APLY1", "COMMON\\CACL1"};

HWND Panel = 0;
HWND Tooltip = 0;
EditFieldSet Fields;

// Decides which record, picture size and preview every function below works on. Closing the panel
// does not reset it.
int AdjustTarget = kNoTarget;
// A copy of the whole fill record, not just the eight values shown, so Cancel restores every
// member of it.
ImageFillRecord Snapshot{};
int PressedButton = 0;
int ReleasedButton = 0;
int HoverButton = 0;
int LeftPressedButton = 0; // the pointer has left the pressed button
POINT LastPoint = {-1, -1};
POINT PanelDragAnchor = {0, 0};

// Points at the owner's live working record, so a write through it is the edit itself. It is null
// until a target has been chosen.
ImageFillRecord *TargetRecord() {
    if (AdjustTarget == kPictureTarget)
        return &ImgePanelWorkParams.fill;
    if (AdjustTarget == kBackgroundTarget)
        return &BkgrPanelFill;
    return nullptr;
}

void TargetPictureSize(int *width, int *height) {
    *width = *height = 0;
    if (AdjustTarget == kPictureTarget) {
        *width = ImgePanelPictureWidth;
        *height = ImgePanelPictureHeight;
    } else if (AdjustTarget == kBackgroundTarget) {
        BkgrPanelPictureSize(width, height);
    }
}

void RedrawOwnerPreview() {
    if (AdjustTarget == kPictureTarget)
        ImgePanelUpdatePreview(PanelWindows[kPanelImgeWnd]);
    else if (AdjustTarget == kBackgroundTarget)
        BkgrPanelUpdatePreview(PanelWindows[kPanelBkgrWnd]);
}

// Works on whichever record it is given, so callers can read a copy as well as the live record.
// Saturation is the default case, so callers must keep field within 0..7.
int FieldValue(const ImageFillRecord &r, int field) {
    switch (field) {
    case kLeft:
        return r.cropLeft;
    case kTop:
        return r.cropTop;
    case kRight:
        return r.cropRight;
    case kBottom:
        return r.cropBottom;
    case kBrightness:
        return r.intensity;
    case kContrast:
        return r.contrast;
    case kHue:
        return r.hue;
    default:
        return r.saturation;
    }
}

// Stores without checking. The adjustment values are 16-bit, so value must already have been
// through ClampValue, whose widest adjustment range of ±1000 fits.
void StoreField(ImageFillRecord *r, int field, int value) {
    switch (field) {
    case kLeft:
        r->cropLeft = value;
        break;
    case kTop:
        r->cropTop = value;
        break;
    case kRight:
        r->cropRight = value;
        break;
    case kBottom:
        r->cropBottom = value;
        break;
    case kBrightness:
        r->intensity = int16_t(value);
        break;
    case kContrast:
        r->contrast = int16_t(value);
        break;
    case kHue:
        r->hue = int16_t(value);
        break;
    default:
        r->saturation = int16_t(value);
        break;
    }
}

// Damaged records may hold any 32-bit crop; the arithmetic runs wide so nothing wraps.
int ToInt32(int64_t value) {
    return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Limits one value against the other edge held in the same record, keeping at least one pixel
// between opposite edges. With a picture 640 wide and cropRight 400, a left of 450 becomes 399 and
// -5 becomes 0. With cropLeft 100, a right of 700 becomes 639 and 50 becomes 101.
int ClampValue(const ImageFillRecord &r, int field, int value) {
    if (field <= kLastCropField) {
        if (!r.path[0])
            return 0; // no picture, nothing to crop
        int width = 0, height = 0;
        TargetPictureSize(&width, &height);
        int64_t v = value;
        switch (field) {
        case kLeft:
        case kTop: {
            const int64_t limit = field == kLeft ? r.cropRight : r.cropBottom;
            if (v >= limit)
                v = limit - 1;
            // Tested last so that zero wins: with the opposite edge at 0, the line above gives -1,
            // which becomes 0 here.
            if (v < 0)
                v = 0;
            break;
        }
        default: {
            const int64_t size = field == kRight ? width : height;
            const int64_t start = field == kRight ? r.cropLeft : r.cropTop;
            if (v >= size)
                v = size - 1;
            // The lower bound is applied last and wins over the picture size. With a width of 640
            // and cropLeft 639, the right edge becomes 640 rather than 639.
            if (v <= start)
                v = start + 1;
            break;
        }
        }
        return ToInt32(v);
    }
    const int limit = field == kHue ? 360 : 1000;
    return std::clamp(value, -limit, limit);
}

// The spin buttons step from the number their field shows, so the text is all there is to set.
void ShowField(int field, int value) {
    HWND window = Fields.fields[field];
    if (!window)
        return;
    char text[16], shown[16] = {};
    // The longest 32-bit number, -2147483648, needs 12 bytes with its terminator, so it fits.
    std::snprintf(text, sizeof text, "%d", value);
    // A repaint while the author types leaves the caret alone when the text is already right.
    GetWindowTextA(window, shown, sizeof shown);
    if (std::strcmp(text, shown) != 0)
        SetWindowTextA(window, text);
}

// Loads all eight fields from the target record, or zeros when there is no target. It only sets
// text and stores nothing.
void ImgAdjShowValues() {
    const ImageFillRecord *r = TargetRecord();
    for (int i = 0; i < kFieldCount; ++i)
        ShowField(i, r ? FieldValue(*r, i) : 0);
}

// Builds the picture name from stem and look and draws straight to the window, outside WM_PAINT.
// Button 2 with kSelected gives "COMMON\CACL1S.BMP". Ids outside 1..2 are ignored, so callers may
// pass 0.
void DrawButton(int id, int look) {
    if (!Panel || id < kApply || id > kCancel)
        return;
    static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", kStems[id - 1], kSuffix[look]);
    DrawPanelButton(&kButtons[id - 1], name, Panel);
}

// Gives the id of the button under the point; callers take 0 as no button.
int HitButton(int x, int y) {
    return HitTestButtons(kButtons, x, y, kCancel, 1);
}

void ApplyAndClose() {
    ConfineCursorToWindow(0);
    if (Panel)
        ShowWindow(Panel, SW_HIDE); // the values stay in the owner's record
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    // Each repaint also reloads the fields, so they follow the record even when it was changed
    // elsewhere.
    ImgAdjShowValues();
    // The texture has to go first, since the captions and buttons are drawn over it.
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    DrawPanelBitmap(dc, "IMGE\\LTRB.BMP", 26, 18);
    DrawPanelBitmap(dc, "IMGE\\BCHS.BMP", 28, 76);
    for (int id = kApply; id <= kCancel; ++id) {
        char name[64];
        std::snprintf(name, sizeof name, "%sN.BMP", kStems[id - 1]);
        DrawButtonOnDc(&kButtons[id - 1], name, dc);
    }
    EndPaint(window, &ps);
}

// A pressed button keeps its look here, because its press is still pending until the mouse button
// comes up.
void EndHover() {
    if (HoverButton && HoverButton != PressedButton)
        DrawButton(HoverButton, kNormal);
    HoverButton = 0;
}

void OnMouseMove(HWND window, WPARAM keys, int x, int y) {
    HWND focus = GetFocus();
    // The panel takes the focus when the pointer moves over it, so that Esc reaches ImgAdjWndProc,
    // but never away from one of its own fields, where a number may be being typed.
    if (EditFieldIndex(&Fields, focus) < 0 && focus != window && PanelMayTakeFocus(window))
        SetFocus(window);
    // Windows also sends WM_MOUSEMOVE when the pointer has not moved. Dropping those avoids
    // redrawing the buttons for nothing.
    if (x == LastPoint.x && y == LastPoint.y)
        return;
    LastPoint = POINT{x, y};
    const int id = HitButton(x, y);
    if (DragPanel(window, &PanelDragAnchor, x, y)) {
        // The pointer stays held in the panel where it now is, not where it was opened.
        if (ConfinedCursorWindow() == window)
            ConfineCursorToWindow(window);
        return;
    }
    // With no button held this is plain hovering. Pictures are redrawn only when the pointer
    // crosses from one button, or none, to another.
    if (!(keys & MK_LBUTTON)) {
        if (id != HoverButton) {
            if (HoverButton)
                DrawButton(HoverButton, kNormal);
            if (id) {
                TakePanelHover(window);
                DrawButton(id, kFocus);
            } else {
                ReleasePanelHover(window);
            }
            HoverButton = id;
        }
        return;
    }
    // The mouse button is held, but the press did not start on one of the buttons, so no button
    // reacts.
    if (!PressedButton)
        return;
    // Sliding off the pressed button shows it as released, and sliding back shows it pressed
    // again. LeftPressedButton makes each crossing draw once instead of on every move.
    if (id != PressedButton && !LeftPressedButton) {
        LeftPressedButton = 1;
        DrawButton(PressedButton, kNormal);
    } else if (id == PressedButton && LeftPressedButton) {
        LeftPressedButton = 0;
        DrawButton(PressedButton, kSelected);
    }
}

void OnButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const int id = HitButton(x, y);
    // A press outside both buttons starts moving the panel; OnButtonUp ends that drag before it
    // looks at any button.
    if (!id) {
        BeginPanelDrag(window, &PanelDragAnchor, x, y);
        return;
    }
    PressedButton = id;
    LeftPressedButton = 0;
    DrawButton(id, kSelected);
    // Capture makes the release arrive here even when the pointer has left the panel, so
    // PressedButton gets cleared.
    SetCapture(window);
}

void OnButtonUp(int x, int y) {
    if (EndPanelDrag())
        return;
    if (!PressedButton)
        return;
    ReleaseCapture();
    // Kept in a local because the press state is cleared before the action runs, and the action
    // hides the panel.
    const int pressed = PressedButton;
    PressedButton = 0;
    LeftPressedButton = 0;
    const int id = HitButton(x, y);
    ReleasedButton = id;
    // A button acts only when press and release are both on it. Pressing Apply and releasing over
    // Cancel just gives Cancel the hover look.
    if (id != pressed) {
        if (id) {
            HoverButton = id;
            DrawButton(id, kFocus);
        }
        return;
    }
    DrawButton(id, kNormal);
    // The panel is about to be hidden, so no button may stay marked as hovered.
    HoverButton = 0;
    if (id == kApply)
        ApplyAndClose();
    else
        ImgAdjCancel();
}

// A window procedure has no room for an extra argument, so this one binds the shared field code to
// this panel's Fields.
LRESULT CALLBACK ImgAdjEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return EditFieldProc(&Fields, window, message, wParam, lParam);
}

void CreateTooltips() {
    Tooltip = CreateBarTooltip(Panel);
    // Without a tooltip window the panel is still created and its buttons work.
    if (!Tooltip)
        return;
    for (int id = kApply; id <= kCancel; ++id)
        AddBarTool(Tooltip, Panel, kButtons[id - 1], UINT(id), TooltipSlotText(kTooltipImgAdj, id - 1));
}

void CreateFields(HINSTANCE instance) {
    // Starts from an empty set, so no handles remain from an earlier window. The settings below
    // are filled in before CreateEditField receives the set.
    Fields = EditFieldSet{};
    Fields.setValue = ImgAdjSetValue;
    Fields.keysToCanvas = false; // only Esc does something here
    Fields.escape = ImgAdjCancel;
    Fields.firstSignedField = kLastCropField + 1; // no negative crop
    Fields.rightClickEndsPlacement = false;
    Fields.fieldExStyle = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE;
    Fields.spinStyle = WS_BORDER;
    for (int i = 0; i < kFieldCount; ++i) {
        // The fields' rectangles follow the two buttons: field 4, brightness, uses kButtons[6] at
        // (11, 96).
        const ButtonEntry &e = kButtons[kCancel + i];
        // A crop of a picture wider or higher than the adjustment range must neither show nor
        // spin as that range's end: the crop spins span every picture size.
        const bool crop = i <= kLastCropField;
        CreateEditField(&Fields, i, Panel, instance, e.x, e.y, e.width, e.height, ImgAdjEditProc,
                        kFirstSpinId + i, crop ? 0 : -kSpinLimit, crop ? INT32_MAX : kSpinLimit);
    }
}

LRESULT CALLBACK ImgAdjWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static const PanelPointerHandlers kPointer{OnMouseMove, OnButtonDown, OnButtonUp, EndHover};
    LRESULT routed = 0;
    // Pointer messages go to the four handlers first; the switch sees only what was not consumed
    // here.
    if (RoutePanelPointer(window, message, wParam, lParam, Tooltip, kPointer, &routed))
        return routed;
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, which avoids flicker; Paint covers the panel with its
        // texture instead.
        return 1;
    case WM_VSCROLL:
        // A message from none of the spins makes the first field the current one.
        if (!HandleEditFieldSpin(&Fields, HWND(lParam), LOWORD(wParam)))
            Fields.active = 0;
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            ImgAdjCancel();
            return 0;
        }
        break;
    case WM_DESTROY:
        // Clears the handles and press state so that later calls find no panel: ImgAdjPanelOpen
        // then only records its target, and DrawButton returns at once.
        if (window == Panel) {
            // The pointer must not stay confined to a window that is going away.
            if (ConfinedCursorWindow() == window)
                ConfineCursorToWindow(0);
            Panel = Tooltip = 0;
            ForgetEditFields(&Fields);
            PressedButton = HoverButton = 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

void ImgAdjPanelOpen(int target) {
    if (target != kPictureTarget && target != kBackgroundTarget)
        return;
    AdjustTarget = target;
    // The check above leaves only targets that have a record, so the pointer is not null. The copy
    // must be taken before any edit, since it is what Cancel restores.
    Snapshot = *TargetRecord();
    if (!Panel)
        return;
    // A press or hover left over from the last time the panel was shown must not carry into this
    // one.
    PressedButton = HoverButton = LeftPressedButton = 0;
    // Index -1 means no field is being dragged.
    Fields.drag = FieldDrag{-1, {0, 0}};
    ImgAdjShowValues();
    ShowWindow(Panel, SW_SHOW);
    SetWindowPos(Panel, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    InvalidateRect(Panel, nullptr, FALSE);
    ConfineCursorToWindow(Panel);
}

// The single path by which a field's number reaches the record; Fields.setValue points here. It
// returns the value actually stored, which may differ from the one passed in, or value unchanged
// when there is no target or no such field.
int ImgAdjSetValue(int field, int value) {
    ImageFillRecord *target = TargetRecord();
    if (!target || field < 0 || field >= kFieldCount)
        return value;
    ImageFillRecord copy = *target;
    const int stored = ClampValue(copy, field, value);
    // The flag serves one call only. Typing 5000 for brightness stores 1000 but leaves 5000 in the
    // field; without the flag the field would show 1000.
    if (KeepTypedText)
        KeepTypedText = 0; // the author's text stays while typing
    else
        ShowField(field, stored);
    // Compares after clamping, so going further past a limit already reached neither writes nor
    // redraws the preview.
    if (FieldValue(*target, field) != stored) {
        StoreField(&copy, field, stored);
        *target = copy;
        RedrawOwnerPreview();
    }
    return stored;
}

// Reached from the Cancel button, from Esc in a field through Fields.escape, and from Esc in the
// panel itself. The whole record goes back, so anything else changed in it since opening is undone
// too.
void ImgAdjCancel() {
    ConfineCursorToWindow(0);
    if (Panel)
        ShowWindow(Panel, SW_HIDE);
    ImageFillRecord *target = TargetRecord();
    if (!target)
        return;
    HWND owner = PanelWindows[AdjustTarget == kPictureTarget ? kPanelImgeWnd : kPanelBkgrWnd];
    // The panel may have held the keyboard focus and is now hidden, so the focus goes to the panel
    // that opened it.
    if (owner)
        SetFocus(owner);
    *target = Snapshot;
    // Comes after the record is restored, so the preview shows the values from before the edits.
    RedrawOwnerPreview();
}

// Must run before CreateImgAdjWnd, which creates its window by this class name.
void RegisterImgAdjWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = ImgAdjWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "ImgAdjWnd";
    RegisterClassA(&wc);
}

HWND CreateImgAdjWnd(HINSTANCE instance, HWND mainWindow) {
    // Created without WS_VISIBLE, so it stays hidden until ImgAdjPanelOpen shows it. As a child
    // window, its position of 730, 320 is relative to the main window's client area.
    Panel = CreateWindowExA(0, "ImgAdjWnd", "ImgAdjWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 320, kWidth,
                            kHeight, mainWindow, 0, instance, nullptr);
    if (!Panel)
        return 0;
    PressedButton = ReleasedButton = HoverButton = 0;
    // Fields and tooltips are attached to Panel, so they can be made only once it exists.
    CreateFields(instance);
    CreateTooltips();
    return Panel;
}
