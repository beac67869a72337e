// The shape panel ("ShapeWnd"): the right-hand panel of the Shape task. It edits a working copy
// of one shape object: size, adjust values, colour fills, effects with their sounds and the
// click action, with a preview; Default, Apply, Cancel and an add button. This file holds the
// window, its controls, button looks, pointer and keys; shape_panel_edit.cpp what the values do.
#include "panels/shape_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/sound_engine.h"
#include "pages/pages.h"
#include "panels/color_panel.h"
#include "panels/effect_buttons.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "render/memory_dc.h"
#include "render/region_fill.h"

namespace {

// The client size in pixels, used both to create the window and to size the textured background,
// so the two stay in step.
constexpr int kWidth = 286;
constexpr int kHeight = 649;
constexpr DWORD kHelpContext = 102;
// Highest id that takes the hover look and acts on a click. Higher ids are places for the edit
// fields, scroll bars, action text and preview: HitPress finds them too, while HitHover stops
// here.
constexpr int kHoverLast = 17;

// Looks a button can be drawn in. Suffix treats a value other than kPressed or kHover as normal,
// so an unexpected look still gives a valid picture name.
enum Look : int { kNormal = 201, kHover = 202, kPressed = 203 };

struct Rect {
    int x, y, w, h;
};
// Places of the buttons and controls in client pixels, indexed by id minus 1. The add button (x 83
// to 203) overlaps Apply (18 to 138) and Cancel (148 to 268), so add must not be enabled together
// with those two, or hit tests and drawing would collide.
constexpr Rect kRows[kShapeButtonCount] = {
    {161, 87, 85, 30},   {78, 560, 24, 24},   {112, 560, 24, 24}, {219, 560, 24, 24},  {253, 560, 24, 24},
    {87, 435, 44, 34},   {216, 435, 44, 34},  {18, 606, 120, 30}, {148, 606, 120, 30}, {83, 606, 120, 30},
    {88, 220, 30, 30},   {156, 220, 30, 30},  {224, 220, 30, 30}, {12, 534, 59, 45},   {152, 534, 59, 45},
    {77, 531, 61, 26},   {217, 531, 61, 26},  {49, 301, 42, 22},  {49, 331, 42, 22},   {49, 361, 42, 22},
    {49, 391, 42, 22},   {136, 43, 63, 22},   {204, 43, 63, 22},  {100, 303, 159, 18}, {100, 333, 159, 18},
    {100, 363, 159, 18}, {100, 393, 159, 18}, {147, 440, 53, 24}, {22, 14, 100, 100},
};
// Picture stems of the buttons drawn from N/F/S pictures (ids 1..10; 6 is the click action's).
const char *const kStems[11] = {
    "", "SHAP\\DEFT",       "COMMON\\PLAY",  "COMMON\\DELE",  "COMMON\\PLAY", "COMMON\\DELE",
    "", "OBJLINK\\LINKOBJ", "COMMON\\APLY1", "COMMON\\CACL1", "SHAP\\ADSHP"};

struct Label {
    const char *name;
    int x, y;
};
constexpr Label kLabels[6] = {{"SHAP\\WIDTH.BMP", 139, 20}, {"SHAP\\COLOR.BMP", 23, 226},
                              {"SHAP\\ADJ.BMP", 74, 272},   {"SHAP\\ABCD.BMP", 24, 304},
                              {"FONT\\ANIM.BMP", 4, 484},   {"COMMON\\LINK.BMP", 20, 442}};

// Short name for the one shared panel state. Mind the indexing: buttons and tips count from 0 (id
// minus 1), while enabled and stopLook are indexed by the id itself.
ShapePanelState &P = ShapePanel;

// Takes an id from 1 upwards and does not check it. Id 0, which stands for no button, must be
// filtered out by the caller.
const ButtonEntry &Row(int id) {
    return P.buttons[id - 1];
}

const char *Suffix(int look) {
    return look == kPressed ? "S.BMP" : look == kHover ? "F.BMP" : "N.BMP";
}

LRESULT CALLBACK ShapePanelEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Looks ---------------------------------------------------------------------------------
void DrawStem(int id, int look) {
    // Draws without looking at the enabled flag or at the follow mode; DrawLook adds both. Callers
    // that use this directly must choose the look themselves and check that the button is enabled.
    HWND window = P.window;
    if (!window || id < 1 || id > 10)
        return;
    char name[64];
    if (id == kShapeLink) {
        // The link button's picture depends on the action stored in the working copy. When there
        // is no picture for that action nothing is drawn, and the empty stem at index 6 is not
        // reached.
        if (const char *picture = LinkActionPicture(ShapeWork().link.up.uType, look))
            DrawPanelButton(&Row(id), picture, window);
        return;
    }
    const char *stem = kStems[id];
    // A play button shows the stop picture while its stopLook flag is set. With the flag set and
    // the hover look, for example, the name becomes COMMON\STOPF.BMP instead of COMMON\PLAYF.BMP.
    if ((id == kShapeInPlay || id == kShapeOutPlay) && P.stopLook[id])
        stem = "COMMON\\STOP";
    std::snprintf(name, sizeof name, "%s%s", stem, Suffix(look));
    if (id == kShapeAdd)
        DrawPanelAddButton(window, &Row(id), name);
    else
        DrawPanelButton(&Row(id), name, window);
}

bool IsCell(int id) {
    // Relies on the ids of the swatches and the two effect thumbnails being consecutive. An id
    // inserted between them would get a frame instead of a picture.
    return id >= kShapeSwatch1 && id <= kShapeOutThumb;
}

// Draws one button in a look, by kind: the follow toggle, framed cells, captioned value buttons,
// then picture buttons. A disabled button is skipped, so a hover or press cannot bring back one
// that was erased.
void DrawLook(int id, int look) {
    HWND window = P.window;
    if (!window || id < 1 || id > kHoverLast || !P.enabled[id])
        return;
    if (id == kShapeFollow) {
        // While the mode is on the button rests pressed; its pressed look is then the normal one.
        if (PanelFollowMode)
            look = look == kPressed ? kNormal : kPressed;
        DrawStem(id, look);
        return;
    }
    if (IsCell(id)) {
        const ButtonEntry &r = Row(id);
        // Only the frame changes with the look. The colour or thumbnail inside the cell stays as
        // it was last drawn.
        if (look == kPressed)
            DrawSunkenFrame(window, r.x, r.y, r.width, r.height, 3);
        else if (look == kHover)
            DrawHighlightFrame(window, r.x, r.y, r.width, r.height, 3);
        else
            DrawRaisedFrame(window, r.x, r.y, r.width, r.height, 3);
        return;
    }
    if (id == kShapeInValue || id == kShapeOutValue) {
        const EffectDescriptor &e = id == kShapeInValue ? ShapeWork().effects.in : ShapeWork().effects.out;
        char text[16];
        FormatEffectValueCaption(e, text, sizeof text);
        DrawCaptionedButton(window, P.buttons, id - 1, text, look, 0);
        return;
    }
    DrawStem(id, look);
}

void ClearHover() {
    if (!P.hover)
        return;
    // The old button is redrawn before its id is forgotten. If it was disabled meanwhile, DrawLook
    // does nothing and just the id is cleared.
    DrawLook(P.hover, kNormal);
    P.hover = 0;
}

// Moves the hover from one button to another, with id 0 meaning that the pointer is on none. An
// unchanged id returns at once, which keeps repeated pointer moves from redrawing the button.
void OnHover(HWND window, int id) {
    if (id == P.hover)
        return;
    ClearHover();
    if (!id) {
        ReleasePanelHover(window);
        return;
    }
    TakePanelHover(window);
    DrawLook(id, kHover);
    P.hover = id;
}

void RebuildTooltips() {
    if (!P.window)
        return;
    // The tooltip window is rebuilt whole rather than edited, because the set of enabled buttons
    // decides which tools it holds. The old one is closed first so that it is not leaked.
    CloseTooltip(P.tooltip);
    P.tooltip = CreateBarTooltip(P.window);
    if (!P.tooltip)
        return;
    // A tool needs both the tip flag and the enabled flag. Slot i belongs to id i + 1: slot 0 is
    // checked against enabled[1] and registered as tool 1.
    for (int i = 0; i < kShapeButtonCount; ++i)
        if (P.tips[i] && P.enabled[i + 1])
            AddBarTool(P.tooltip, P.window, P.buttons[i], UINT(i + 1), TooltipSlotText(kTooltipShape, i));
}

// ---- Scroll bars ---------------------------------------------------------------------------
void Scroll(HWND bar, UINT code, int thumb) {
    // Finds which adjust value the bar belongs to. An unknown bar leaves -1, and a bar beyond
    // adjustCount belongs to a handle the current shape lacks; both are ignored.
    int index = -1;
    for (int i = 0; i < kShapeAdjustCount; ++i)
        if (P.bars[i] == bar)
            index = i;
    if (index < 0 || index >= P.adjustCount)
        return;
    P.fields.active = index;
    // An adjust entry holds lowest value, highest value and current value, in that order. A page
    // step is a tenth of the range, so limits of 0 and 10000 give 1000.
    const int lo = P.adjust[index][0], hi = P.adjust[index][1];
    int position = P.adjust[index][2];
    if (!ScrollBarRequest(code, position, (hi - lo) / 10, thumb, &position))
        return;
    // The requested position is clamped before it is stored, so a step past an end stops at the
    // limit. With limits 0 and 10000, a request for 10400 stores 10000.
    ShapePanelSetValue(index, std::clamp(position, lo, hi));
}

// ---- Pointer -------------------------------------------------------------------------------
int HitPress(int x, int y) {
    return HitTestEnabledButtons(P.buttons, P.enabled, x, y, kShapeButtonCount);
}
int HitHover(int x, int y) {
    return HitTestEnabledButtons(P.buttons, P.enabled, x, y, kHoverLast);
}

void DrawPress(int id) {
    if (id == kShapePreview) {
        // The preview arms its pick only for a shape whose kind marker is not 0. It has no pressed
        // look, so nothing is drawn.
        if (ShapePanelKindMarker())
            PendingModes[kPendingShapePick] = 1;
        return;
    }
    if (id < 1 || id > kHoverLast)
        return;
    // A press on a swatch arms the style pick at once, before it is known whether a drag or a
    // plain click follows. Releasing the button clears the pending modes again.
    if (id >= kShapeSwatch1 && id <= kShapeSwatch3)
        PendingModes[kPendingShapeStylePick] = 1;
    DrawLook(id, kPressed);
}

void OnButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    // Remembering the press point makes OnMouseMove ignore a move that reports the same position,
    // so a still pointer does not start a drag.
    P.last = POINT{x, y};
    const int id = HitPress(x, y);
    P.pressed = id;
    P.leftPressed = 0;
    if (id == kShapePreview) {
        DrawPress(id);
        return;
    }
    // A press outside the drawn buttons starts dragging the whole panel. P.pressed may then hold
    // an id above kHoverLast, which is why OnMouseMove checks the range again.
    if (id < 1 || id > kHoverLast) {
        BeginPanelDrag(window, &P.dragAnchor, x, y);
        return;
    }
    DrawPress(id);
}

void OnMouseMove(HWND window, UINT message, WPARAM keys, LPARAM lParam) {
    if (ForwardBarMouseToCanvas(window, message, keys, lParam))
        return;
    const int x = CanvasPointWord(LOWORD(lParam)), y = CanvasPointWord(HIWORD(lParam));
    if (!IsPendingModeActive())
        ClearHotObject();
    HWND focus = GetFocus();
    // Moving over the panel takes the keyboard focus, except when one of its own edit fields has
    // it; otherwise typing a value would be cut short by a small pointer move.
    if (EditFieldIndex(&P.fields, focus) < 0 && focus != window && PanelMayTakeFocus(window))
        SetFocus(window);
    // The tooltip gets its message before the check for an unmoved pointer, so it sees repeated
    // moves that the rest of the handler skips.
    RelayToTooltip(window, message, keys, lParam, P.tooltip);
    if (x == P.last.x && y == P.last.y)
        return;
    P.last = POINT{x, y};
    if (DragPanel(window, &P.dragAnchor, x, y))
        return;
    const int id = HitHover(x, y);
    if (keys & MK_LBUTTON) {
        if (IsPendingModeActive()) {
            SetCursor(LoadCursorA(0, IDC_SIZEALL));
        } else if (P.pressed && P.pressed <= kHoverLast) {
            // While the left button is held, leftPressed records that the pointer has slid off the
            // pressed button. The look is redrawn just on crossing the edge: normal on leaving,
            // pressed on coming back.
            if (id != P.pressed && !P.leftPressed) {
                P.leftPressed = 1;
                DrawLook(P.pressed, kNormal);
            } else if (id == P.pressed && P.leftPressed) {
                P.leftPressed = 0;
                DrawLook(P.pressed, kPressed);
            }
        }
    } else {
        OnHover(window, id);
    }
}

void OnButtonUp(HWND window, UINT message, WPARAM keys, LPARAM lParam) {
    if (ForwardBarMouseToCanvas(window, message, keys, lParam))
        return;
    EndPlacementModes();
    const int x = CanvasPointWord(LOWORD(lParam)), y = CanvasPointWord(HIWORD(lParam));
    // When the release ends a panel drag, the click part is skipped, so dropping the panel does
    // not also trigger a button under the pointer.
    if (!EndPanelDrag()) {
        const int id = HitHover(x, y);
        // A colour preset dragged from the colour strip lands on a swatch.
        if (id == kShapeSwatch1 || id == kShapeSwatch2) {
            if (ShapePanelDropColorPreset(id)) {
                P.pressed = 0;
                ClearPendingModes();
                return;
            }
        }
        // ShapePanelClickButton takes its id from P.released, so this must be set before the call.
        // The press is copied and cleared first, so the click runs with no button marked as held.
        P.released = id;
        const int pressed = P.pressed;
        P.pressed = 0;
        // A click counts only when press and release hit the same button. Released over a
        // different one, that button merely gets the hover look, and the action of neither is run.
        if (pressed && id == pressed) {
            ShapePanelClickButton(window);
        } else if (id) {
            ClearHover();
            DrawLook(id, kHover);
            P.hover = id;
        }
    }
    P.pressed = 0;
    P.leftPressed = 0;
    ClearPendingModes();
}

LRESULT KeyToCanvasOrHelp(UINT message, WPARAM wParam, LPARAM lParam) {
    return PanelKeyToCanvasOrHelp(message, wParam, lParam, kHelpContext);
}

// Tab moves to the next field that can take the focus (adjust fields of handles the shape
// does not have are disabled).
bool TabToNextField(HWND window) {
    const int field = EditFieldIndex(&P.fields, window);
    if (field < 0)
        return false;
    // Steps through the fields in a ring, starting after the current one; the last step comes back
    // to the current field. From the last field, step 1 wraps to field 0. The whole text of the
    // new field is selected so that typing replaces it.
    for (int step = 1; step <= kShapeFieldCount; ++step) {
        const int next = (field + step) % kShapeFieldCount;
        HWND target = P.fields.fields[next];
        if (target && IsWindowEnabled(target)) {
            SetFocus(target);
            SendMessageA(target, EM_SETSEL, 0, -1);
            return true;
        }
    }
    // True even when no field could take the focus, so that the tab character is swallowed and
    // does not reach the edit control.
    return true;
}

LRESULT CALLBACK ShapePanelEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_CHAR carries a character code, and the tab character has the same value as VK_TAB (9), so
    // the comparison holds. Other input goes on to the shared field procedure.
    if (message == WM_CHAR && wParam == VK_TAB && TabToNextField(window))
        return 0;
    return EditFieldProc(&P.fields, window, message, wParam, lParam);
}

// Posted by a paint without a shape: the gallery's first cell is picked once the paint is
// over.
constexpr UINT kPickFirstShapeMessage = WM_APP + 0x31;
// Inside the panel's own paint the second swatch's place is already covered by the panel
// background: asking for another paint there would repaint the panel without end.
bool PaintingPanel = false;

void Paint(HWND window) {
    // No shape chosen yet: the gallery picks its first cell, from a set that is there (the
    // start builds a missing one; a paint never stops on a box about it).
    if (ShapeWork().width < 1) {
        const DWORD attributes = GetFileAttributesA(ShapeSetPath);
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            PostMessageA(window, kPickFirstShapeMessage, 0, 0);
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    for (const Label &l : kLabels)
        DrawPanelBitmap(dc, l.name, l.x, l.y);
    EndPaint(window, &ps);
    // The flag covers just the synchronous redraw below, where ShapePanelDrawSwatches reads it. It
    // must be dropped afterwards, or later changes from two colours to one would leave the old
    // second swatch on screen.
    PaintingPanel = true;
    ShapePanelRedraw(window);
    PaintingPanel = false;
}

LRESULT CALLBACK ShapeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case kPickFirstShapeMessage:
        // Checked again because a shape may have been chosen between posting and handling, and
        // several paints may each have posted the message. Once a shape is set, the rest do
        // nothing.
        if (ShapeWork().width < 1)
            SelectShapeType(0);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since Paint covers the whole client area with the
        // texture; erasing first would flicker.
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
        Scroll(HWND(lParam), LOWORD(wParam), CanvasPointWord(HIWORD(wParam)));
        return 0;
    case WM_VSCROLL:
        HandleEditFieldSpin(&P.fields, HWND(lParam), LOWORD(wParam));
        return 0;
    case kPanelHoverEnd:
    case WM_KILLFOCUS:
        ClearHover();
        EndTooltipHover(P.tooltip);
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return KeyToCanvasOrHelp(message, wParam, lParam);
    case WM_DESTROY:
        // Clears the state only for the window that P holds. The records are freed and then
        // zeroed, so that the freeing in CreateShapeWnd does not meet old pointers. Windows
        // destroys the child controls together with the panel, so their handles are just
        // forgotten.
        if (window == P.window) {
            CloseTooltip(P.tooltip);
            P.tooltip = 0;
            for (ObjectRecord &r : ShapePanelRecords) {
                FreeObjectRecordData(&r);
                std::memset(&r, 0, sizeof r);
            }
            P.window = 0;
            P.actionText = 0;
            for (HWND &bar : P.bars)
                bar = 0;
            ForgetEditFields(&P.fields);
            P.loadedObject = 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void CreateControls(HWND window, HINSTANCE instance) {
    // Starts from an empty set, then installs the value callback and help context before any field
    // exists, so a field that reports during its creation already finds them.
    P.fields = EditFieldSet{};
    P.fields.setValue = ShapePanelSetValue;
    P.fields.helpContext = kHelpContext;
    for (int i = 0; i < kShapeFieldCount; ++i) {
        // Fields 0 to 3 are the adjust values and take places 17 to 20; fields 4 and 5 are the
        // sizes and take places 21 and 22. The scroll bars follow from place 23, so the order of
        // kRows must be kept.
        const ButtonEntry &e = P.buttons[17 + i];
        const bool size = i >= 4;
        CreateEditField(&P.fields, i, window, instance, e.x, e.y, e.width, e.height, ShapePanelEditProc,
                        size ? 100 + (i - 4) : 0, kShapeSizeMin, kShapeSizeMax);
    }
    for (int i = 0; i < kShapeAdjustCount; ++i) {
        const ButtonEntry &b = P.buttons[23 + i];
        P.bars[i] = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, b.x, b.y, b.width,
                                    b.height, window, 0, instance, nullptr);
        if (P.bars[i])
            SetScrollRange(P.bars[i], SB_CTL, 0, 10000, FALSE);
    }
    const ButtonEntry &t = P.buttons[kShapeActionText - 1];
    P.actionText = CreateWindowExA(WS_EX_CLIENTEDGE, WC_STATICA, "", WS_CHILD | WS_VISIBLE | SS_CENTER, t.x,
                                   t.y, t.width, t.height, window, 0, instance, nullptr);
}

void OpenGallery(HWND window, int id) {
    if (FshdWndExtended)
        ShrinkFshdWnd(PanelWindows[kPanelFshdWnd]);
    if (id == kShapeInThumb)
        ShowInEffectGallery(window);
    else
        ShowOutEffectGallery(window);
    P.buttons[id - 1].state = 1;
}

// Callback handed to ToggleEffectSound: it stores whether the play button shows stop, then redraws
// it. The flag has to come first because DrawStem reads it.
void ShowSoundLook(int id, int stop) {
    P.stopLook[id] = stop;
    DrawStem(id, kNormal);
}

} // namespace

// ---- Clicks --------------------------------------------------------------------------------
void ShapePanelClickButton(HWND window) {
    const int id = P.released;
    ObjectRecord &w = ShapeWork();
    if (id == kShapeDefault || id == kShapeInPlay || id == kShapeOutPlay ||
        (id == kShapeFollow && PanelFollowMode))
        DrawStem(id, kHover);
    switch (id) {
    case kShapeDefault:
        ShapePanelDefault();
        break;
    case kShapeInPlay:
    case kShapeOutPlay:
        ToggleEffectSound(id == kShapeInPlay ? &w.effects.in.sound : &w.effects.out.sound, P.stopLook[id],
                          SoundNotifyShapePanel, id, ShowSoundLook);
        break;
    case kShapeInDelete:
    case kShapeOutDelete:
        ShapePanelClearEffectSound(window, id == kShapeInDelete ? 1 : 0);
        // The hover is forgotten because the button under the pointer may be gone after the sound
        // is cleared. The next pointer move then works out the hover afresh.
        P.hover = 0;
        break;
    case kShapeLink:
        OpenLinkPanel(&w.link, &w.effects);
        break;
    case kShapeFollow:
        PanelFollowMode = PanelFollowMode ? 0 : 1;
        // Draws with DrawStem on purpose: DrawLook would swap the look while the mode is on, and
        // the button would appear released just after being switched on.
        DrawStem(id, PanelFollowMode ? kPressed : kHover);
        break;
    case kShapeApply:
    case kShapeCancel:
        if (id == kShapeApply)
            ShapePanelApply();
        else
            ShapePanelCancel(window);
        // Applying or cancelling can change whether the panel is bound to an object, so the foot
        // is synchronised and redrawn after the action.
        ShapePanelDrawAddButton(window, kNormal);
        P.hover = 0;
        break;
    case kShapeAdd:
        ShapePanelDrawAddButton(window, kHover);
        ShapePanelApply();
        break;
    case kShapeSwatch1:
    case kShapeSwatch2:
        ShapePanelOpenColor(id);
        break;
    case kShapeInThumb:
    case kShapeOutThumb:
        OpenGallery(window, id);
        break;
    case kShapeInValue:
        OpenObjAnimPanel(1);
        break;
    case kShapeOutValue:
        OpenObjAnimPanel(0);
        break;
    default:
        break;
    }
}

// ---- Drawing -------------------------------------------------------------------------------
bool ShapePanelSwatchFill(int id, ColorFillRecord *fill) {
    const int marker = ShapePanelKindMarker();
    const ObjectRecord &w = ShapeWork();
    const int16_t *codes = w.data.shape.instance.opr;
    int code = 0;
    int threshold = -1100;
    if (id == kShapeSwatch1 && marker == 1) {
        *fill = w.data.shape.fill2;
        code = -1000;
        for (int i = 0; i < 12; ++i)
            if (codes[i] < 0) {
                code = codes[i];
                break;
            }
    } else if (id == kShapeSwatch1 && marker == 2) {
        *fill = w.data.shape.instance.tail.kindB.fill1;
        code = -1000;
        // With two colours the code's range tells them apart: -1 to -1999 is the first swatch,
        // -2000 and below the second. Codes 5, -2003, -1204 give -1204 to the first and -2003 to
        // the second. If none matches, the default set above stays.
        for (int i = 0; i < 12; ++i)
            if (codes[i] <= -1 && codes[i] >= -1999) {
                code = codes[i];
                break;
            }
    } else if (id == kShapeSwatch2 && marker == 2) {
        *fill = w.data.shape.fill2;
        code = -2000;
        threshold = -2100;
        for (int i = 0; i < 12; ++i)
            if (codes[i] <= -2000) {
                code = codes[i];
                break;
            }
    } else {
        return false;
    }
    // The last two digits of the code are the fill kind: -1204 gives 4 and -2003 gives 3. Codes
    // above the threshold have their stops' transparency set to 0: -2003 is above -2100, so it is
    // cleared, while -1204 is below -1100 and keeps it.
    fill->kind = uint16_t((-code) % 100);
    // The record's stop count is limited to 0 to 7 before the fill is drawn from it. This changes
    // the caller's copy and not the working shape.
    fill->stopCount = int16_t(std::clamp<int>(fill->stopCount, 0, 7));
    if (code > threshold)
        for (ColorStop &s : fill->stops)
            s.transparency = 0;
    return true;
}

void ShapePanelDrawColorSwatch(HWND window, int index) {
    const int id = index + 1;
    if (!window || (id != kShapeSwatch1 && id != kShapeSwatch2))
        return;
    ColorFillRecord fill;
    if (!ShapePanelSwatchFill(id, &fill))
        return;
    const ButtonEntry &r = Row(id);
    HDC dc = GetDC(window);
    if (!dc)
        return;
    // On a 24-bit display an odd width is rounded up to an even one for the memory bitmap: 31
    // becomes 32 and 30 stays 30. The copy to the window still uses the swatch's own width.
    const int width = GetDeviceCaps(dc, BITSPIXEL) == 24 ? (r.width + 1) / 2 * 2 : r.width;
    MemoryDc swatch;
    swatch.Make(dc, width, r.height);
    if (swatch.Ready()) {
        // The backing picture goes in first, so that it shows through where the fill is
        // transparent. Drawing both in memory and copying once avoids flicker.
        DrawPictureFile(swatch.dc, "SHAP\\BACKCOLOR.BMP", 0, 0, 0, 0);
        const RECT area{0, 0, width, r.height};
        FillRegionLayer(swatch.dc, &area, &fill);
        BitBlt(dc, r.x, r.y, r.width, r.height, swatch.dc, 0, 0, SRCCOPY);
    }
    ReleaseDC(window, dc);
    // The swatch whose colour is being edited in the colour panel keeps the highlight frame
    // through redraws; otherwise it gets the normal raised one.
    if (P.colorEdit == id && ColorPanel.shapeCaller)
        DrawHighlightFrame(window, r.x, r.y, r.width, r.height, 3);
    else
        DrawRaisedFrame(window, r.x, r.y, r.width, r.height, 3);
}

void ShapePanelInvalidateSecondSwatch(HWND window) {
    if (!window)
        return;
    const ButtonEntry &r = Row(kShapeSwatch2);
    // The area includes the 3-pixel frame around the cell. For the 30 by 30 cell at 156, 220 it
    // runs from 153 to 189 across and from 217 to 253 down.
    RECT area{r.x - 3, r.y - 3, r.x + r.width + 3, r.y + r.height + 3};
    InvalidateRect(window, &area, TRUE);
}

void ShapePanelDrawSwatches(HWND window) {
    if (!window)
        return;
    const int marker = ShapePanelKindMarker();
    if (marker == 0)
        return;
    ShapePanelDrawColorSwatch(window, kShapeSwatch1 - 1);
    if (marker == 2)
        ShapePanelDrawColorSwatch(window, kShapeSwatch2 - 1);
    else if (!PaintingPanel)
        ShapePanelInvalidateSecondSwatch(window);
}

// Derives the enabled and tip flags from the working copy and from whether the panel is bound,
// then rebuilds the tooltips. Bound enables Apply and Cancel, unbound the add button, never both.
// It draws nothing; callers redraw afterwards.
void ShapePanelSetButtonStates(int bound) {
    const ObjectRecord &w = ShapeWork();
    const int marker = ShapePanelKindMarker();
    auto set = [](int id, int on, int tip) {
        P.enabled[id] = on ? 1 : 0;
        P.tips[id - 1] = tip ? 1 : 0;
    };
    set(kShapeApply, bound, bound);
    set(kShapeCancel, bound, bound);
    set(kShapeAdd, !bound, !bound);
    set(kShapeSwatch1, marker != 0, marker != 0);
    set(kShapeSwatch2, marker == 2, marker == 2);
    set(kShapeSwatch3, 0, 0);
    set(kShapeInValue, w.effects.in.code != 0, w.effects.in.code != 0);
    set(kShapeOutValue, w.effects.out.code != 0, w.effects.out.code != 0);
    // Play and delete follow whether a sound is loaded. Their tip flags stay on, yet no tip
    // appears while they are disabled, because RebuildTooltips asks for both flags.
    const int inSound = w.effects.in.sound.loaded != 0, outSound = w.effects.out.sound.loaded != 0;
    set(kShapeInPlay, inSound, 1);
    set(kShapeInDelete, inSound, 1);
    set(kShapeOutPlay, outSound, 1);
    set(kShapeOutDelete, outSound, 1);
    RebuildTooltips();
}

void ShapePanelSyncButtons() {
    ShapePanelSetButtonStates(ShapePanelIsBound() ? 1 : 0);
}

void ShapePanelDrawTopButtons(HWND window) {
    if (!window)
        return;
    // Runs over consecutive ids, so the four sound buttons must stay next to each other. A
    // disabled one is erased to the background, since its old picture would otherwise remain.
    for (int id = kShapeInPlay; id <= kShapeOutDelete; ++id) {
        if (P.enabled[id])
            DrawStem(id, kNormal);
        else
            EraseButtonToMenuBackground(window, P.buttons, id - 1);
    }
    DrawStem(kShapeLink, kNormal);
    DrawStem(kShapeFollow, PanelFollowMode ? kPressed : kNormal);
    for (int id : {int(kShapeDefault), int(kShapeApply), int(kShapeCancel)})
        if (P.enabled[id])
            DrawStem(id, kNormal);
    if (P.enabled[kShapeAdd])
        DrawStem(kShapeAdd, kNormal);
}

void ShapePanelDrawEffectThumbs(HWND window) {
    if (!window)
        return;
    const ObjectRecord &w = ShapeWork();
    DrawObjectEffectThumb(window, Row(kShapeInThumb), 1, w.effects.in.code, ObjectEffectShownOnPage(1));
    DrawObjectEffectThumb(window, Row(kShapeOutThumb), 0, w.effects.out.code, ObjectEffectShownOnPage(0));
}

void ShapePanelDrawEffectValueButtons(HWND window) {
    if (!window)
        return;
    const ObjectRecord &w = ShapeWork();
    for (int id : {int(kShapeInValue), int(kShapeOutValue)}) {
        const EffectDescriptor &e = id == kShapeInValue ? w.effects.in : w.effects.out;
        char text[16];
        FormatEffectValueCaption(e, text, sizeof text);
        DrawCaptionedButton(window, P.buttons, id - 1, text, kNormal, 0);
    }
}

void ShapePanelRedrawBottomButtons(HWND window) {
    ShapePanelDrawAddButton(window, kNormal);
}

void ShapePanelSetHoverButton(HWND window, int id) {
    if (!window || id < 0 || id > kHoverLast)
        return;
    OnHover(window, id);
}

void ShapePanelRedraw(HWND window) {
    if (!window)
        return;
    // The order matters here: the binding is settled first, and the button states are synchronised
    // before the top buttons are drawn, because that drawing reads the enabled flags.
    ShapePanelTakeBinding(false);
    // A repaint writes what is there already: it does not make the page modified.
    const int pageModified = PageModified, documentModified = DocumentModified;
    ShapePanelUpdatePreview();
    PageModified = pageModified;
    DocumentModified = documentModified;
    DrawRaisedFrame(window, kShapePreviewX, kShapePreviewY, kShapePreviewSize, kShapePreviewSize, 3);
    for (int i = 0; i < kShapeAdjustCount; ++i) {
        const ButtonEntry &b = P.buttons[23 + i];
        DrawRaisedFrame(window, b.x, b.y, b.width, b.height, 3);
    }
    ShapePanelDrawSwatches(window);
    ShapePanelSyncButtons();
    ShapePanelDrawEffectThumbs(window);
    ShapePanelDrawTopButtons(window);
    ShapePanelShowValues(window);
    ShapePanelDrawEffectValueButtons(window);
}

void DrawShapeWnd(HWND shapePanel) {
    ShapePanelTakeBinding(false);
    ShapePanelRedraw(shapePanel);
}

void ShapePanelDrawAddButton(HWND shapePanel, int state) {
    if (!shapePanel)
        return;
    // After the canvas opened an object in the panel the foot shows Apply and Cancel.
    ShapePanelSyncButtons();
    if (!P.enabled[kShapeAdd]) {
        // With add disabled this call must come before Apply and Cancel are drawn, since its
        // rectangle overlaps both and could wipe parts of them.
        DrawPanelAddButton(shapePanel, &Row(kShapeAdd), nullptr);
        DrawStem(kShapeApply, kNormal);
        DrawStem(kShapeCancel, kNormal);
        return;
    }
    DrawStem(kShapeAdd, state == kPressed ? kPressed : state == kHover ? kHover : kNormal);
}

// Keeps the two page flags and enables each effect thumbnail to match. ShapePanelSetButtonStates
// leaves these two ids alone, so the setting survives a synchronisation.
void ShapePanelSetPageFlags(int first, int last) {
    P.pageIn = first;
    P.pageOut = last;
    P.enabled[kShapeInThumb] = first ? 1 : 0;
    P.enabled[kShapeOutThumb] = last ? 1 : 0;
}

void ShapePanelResetPlayButton(int button) {
    if (button != kShapeInPlay && button != kShapeOutPlay)
        return;
    // The flag is cleared even without a window or with the button disabled, so the next drawing
    // shows play again.
    P.stopLook[button] = 0;
    if (P.window && P.enabled[button])
        DrawStem(button, kNormal);
}

// ---- Hooks ---------------------------------------------------------------------------------
HWND ShapePanelWindow() {
    return P.window;
}
HWND ShapePanelField(int field) {
    return field >= 0 && field < kShapeFieldCount ? P.fields.fields[field] : 0;
}
HWND ShapePanelSpin(int field) {
    return field >= 0 && field < kShapeFieldCount ? P.fields.spins[field] : 0;
}
HWND ShapePanelScrollBar(int index) {
    return index >= 0 && index < kShapeAdjustCount ? P.bars[index] : 0;
}
int ShapePanelButtonEnabled(int id) {
    return id >= 1 && id <= kShapeButtonCount ? P.enabled[id] : 0;
}
// Runs a button from code, in the order the pointer would: press look, release, action. A disabled
// or out-of-range id is ignored. Ids above kHoverLast get just the press step, and the pending
// modes it may arm are cleared at the end.
void ShapePanelClick(int id) {
    if (id < 1 || id > kShapeButtonCount || !P.enabled[id])
        return;
    P.pressed = id;
    DrawPress(id);
    P.pressed = 0;
    P.released = id;
    if (id <= kHoverLast)
        ShapePanelClickButton(P.window);
    ClearPendingModes();
}

// ---- Window class --------------------------------------------------------------------------
void RegisterShapeWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = ShapeWndProc;
    wc.hInstance = instance;
    // A stock brush, which needs no deleting. The window procedure answers WM_ERASEBKGND itself,
    // so the brush is not used for ordinary erasing.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "ShapeWnd";
    RegisterClassA(&wc);
}

HWND CreateShapeWnd(HINSTANCE instance, HWND mainWindow) {
    // Drops what an earlier panel may have left in the records, so that the new one starts from
    // zeroed working copies.
    for (ObjectRecord &r : ShapePanelRecords) {
        FreeObjectRecordData(&r);
        std::memset(&r, 0, sizeof r);
    }
    for (int i = 0; i < kShapeButtonCount; ++i) {
        P.buttons[i] = ButtonEntry{0, 0, kRows[i].x, kRows[i].y, kRows[i].w, kRows[i].h, 0};
        P.tips[i] = i <= 16 ? 1 : 0;
    }
    for (int id = 1; id <= kShapeButtonCount + 1; ++id)
        P.enabled[id] = 1;
    P.pressed = P.released = P.hover = P.leftPressed = 0;
    P.colorEdit = 0;
    P.definitionLoaded = 0;
    P.loadedObject = 0;
    P.stopLook[kShapeInPlay] = P.stopLook[kShapeOutPlay] = 0;
    // Created without WS_VISIBLE, so the panel stays hidden until it is shown. On failure 0 is
    // returned before any control is made.
    P.window = CreateWindowExA(0, "ShapeWnd", "ShapeWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 73, kWidth,
                               kHeight, mainWindow, 0, instance, nullptr);
    if (!P.window)
        return 0;
    CreateControls(P.window, instance);
    // The effect and link defaults must be in place before the button states are set, since those
    // read the effect codes and sounds. The panel starts unbound, with the add button at its foot.
    InitEffectSetDefaults(&ShapeWork().effects);
    InitObjectLinkRecord(&ShapeWork().link);
    ShapePanelDisableAdjustValues();
    ShapePanelSetButtonStates(0);
    return P.window;
}
