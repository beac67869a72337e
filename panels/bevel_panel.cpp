// The bevel panel ("BevelWnd"): six style buttons, thirteen value fields, six scroll bars and
// seven spin controls over the bevel of the picture panel's working parameters. Every change
// is stored at once and the picture panel shows it; Apply closes, Cancel and Esc put back the
// copy taken on opening.
#include "panels/bevel_panel.h"
#include "panels/edit_fields.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/frame/bars.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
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
constexpr int kHeight = 450;
// The page step OnScroll gives ScrollBarRequest for the six bars.
constexpr int kBarPage = 10;

// The values index kSuffix in DrawLook, so their order must match the N, F and S pictures there.
enum Look : int { kNormal = 0, kFocus = 1, kSelected = 2 };

struct Label {
    const char *name;
    int x, y;
};
// Fixed captions drawn by Paint in panel coordinates. They have no rows in Buttons and are never
// hit-tested.
constexpr Label kLabels[] = {
    {"BEVEL\\TYPE.BMP", 7, 21},     {"BEVEL\\TRAN.BMP", 5, 60},      {"BEVEL\\GRAD.BMP", 163, 59},
    {"BEVEL\\START.BMP", 16, 93},   {"BEVEL\\START.BMP", 156, 93},   {"BEVEL\\END.BMP", 18, 145},
    {"BEVEL\\END.BMP", 159, 145},   {"BEVEL\\INNER.BMP", 13, 197},   {"BEVEL\\INNER.BMP", 153, 197},
    {"BEVEL\\ABB.BMP", 52, 259},    {"BEVEL\\LEFT.BMP", 33, 282},    {"BEVEL\\TOP.BMP", 96, 282},
    {"BEVEL\\RIGHT.BMP", 154, 282}, {"BEVEL\\BOTTOM.BMP", 210, 282}, {"BEVEL\\AIC.BMP", 60, 343},
    {"BEVEL\\RTXT.BMP", 22, 370},   {"BEVEL\\GTXT.BMP", 102, 370},   {"BEVEL\\BTXT.BMP", 182, 370},
};

// Indexed by button id minus 1: Apply, Cancel, then the six styles. DrawLook and Paint add N.BMP,
// F.BMP or S.BMP, so id 3 selected gives BEVEL\BEVL1S.BMP.
const char *const kStems[kBevelLastStyle] = {
    "COMMON\\APLY1", "COMMON\\CACL1", "BEVEL\\BEVL1", "BEVEL\\BEVL2",
    "BEVEL\\BEVL3",  "BEVEL\\BEVL4",  "BEVEL\\BEVL5", "BEVEL\\BEVL6",
};

// 0 before creation and after WM_DESTROY. Most functions test it, so values can be set and looks
// recorded without a window.
HWND Panel = 0;
EditFieldSet Fields;
HWND Bars[kBevelBarCount] = {};
HWND Tooltip = 0;

// One row per button id, at index id - 1. Besides the drawn buttons it holds the rectangles of the
// fields and bars, which CreateControls and the hit tests use.
ButtonEntry Buttons[kBevelButtonCount];
// The bevel as it was when the panel was last opened; BevelPanelRestore writes it back.
BevelRecord Snapshot;
int CurrentStyle = 0; // the selected style button, 3..8; 0 none
// Id under the pointer when the left button went down, 0 for none. OnButtonUp compares it with the
// id at release.
int Pressed = 0;
int Released = 0;
int Hover = 0;
int DrawnBack = 0; // the pointer left the pressed button: the looks were put back
// The last pointer position handled, so that a move message without real movement is dropped.
POINT LastPoint = {-1, -1};
POINT DragAnchor = {0, 0};
int OwnerRefreshes = 0;
// Indexed by the id itself, not id - 1, hence the extra element.
int LastLook[kBevelLastStyle + 1] = {};

int16_t *Member(BevelRecord &b, int field) {
    int16_t *const members[kBevelFieldCount] = {
        &b.transparencyStart, &b.transparencyEnd, &b.innerTransparency, &b.shadeStart, &b.shadeEnd,
        &b.innerShade,        &b.leftShade,       &b.topShade,          &b.rightShade, &b.bottomShade,
        &b.innerRed,          &b.innerGreen,      &b.innerBlue,
    };
    return members[field];
}

// A reference into the picture panel's own parameters: a write here changes them at once, without
// a separate commit.
BevelRecord &Working() {
    return ImgePanelWorkParams.bevel;
}

// Lower limit of a field: transparencies (0..2) stop at 0, the others go down to -255. The upper
// limit is 255 for all of them.
int Low(int field) {
    return field <= 2 ? 0 : -255;
}

// Points arrive as 16-bit words; above 30000 they stand for negative ones.
int PointWord(unsigned word) {
    // For example 65526 becomes -10, while 300 stays 300.
    const int value = static_cast<int>(word & 0xFFFF);
    return value > 30000 ? value - 65536 : value;
}

// Fields 0..5 are ids 9..14; the scroll bars come between them and fields 6..12 (ids 21..27).
int FieldId(int field) {
    return field < kBevelBarCount ? kBevelFirstFieldId + field
                                  : kBevelFirstSpinFieldId + field - kBevelFirstSpinField;
}

// Everything except the rectangle is zeroed, so laying out a row also clears its selected state.
void SetRow(int id, int x, int y, int w, int h) {
    Buttons[id - 1] = ButtonEntry{0, 0, x, y, w, h, 0};
}

// Must run before CreateControls, which places the child windows from these rectangles.
void LayoutButtons() {
    SetRow(kBevelApply, 21, 407, 120, 30);
    SetRow(kBevelCancel, 150, 407, 120, 30);
    for (int i = 0; i < 6; ++i)
        SetRow(kBevelFirstStyle + i, 62 + 36 * i, 13, 35, 35);
    // One pass lays out a left and a right column. For i = 1 fields 1 and 4 sit at y 139 and their
    // bars at y 165, with fields and bars 3..5 on the right.
    for (int i = 0; i < 3; ++i) {
        SetRow(kBevelFirstFieldId + i, 96, 87 + 52 * i, 42, 22);
        SetRow(kBevelFirstFieldId + 3 + i, 234, 87 + 52 * i, 42, 22);
        SetRow(kBevelFirstBarId + i, 9, 113 + 52 * i, 128, 19);
        SetRow(kBevelFirstBarId + 3 + i, 147, 113 + 52 * i, 128, 19);
    }
    for (int i = 0; i < 4; ++i)
        SetRow(kBevelFirstSpinFieldId + i, 22 + 63 * i, 301, 53, 22);
    for (int i = 0; i < 3; ++i)
        SetRow(kBevelFirstSpinFieldId + 4 + i, 40 + 80 * i, 366, 53, 22);
}

// Draws one of the eight picture buttons and leaves its selected state alone. Other ids, such as
// those of fields and bars, are ignored.
void DrawLook(int id, int look) {
    if (id < kBevelApply || id > kBevelLastStyle)
        return;
    // Recorded before the window test, so BevelPanelButtonLook answers even when nothing can be
    // drawn.
    LastLook[id] = look;
    if (!Panel)
        return;
    static const char *const kSuffix[3] = {"N.BMP", "F.BMP", "S.BMP"};
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", kStems[id - 1], kSuffix[look]);
    DrawPanelButton(&Buttons[id - 1], name, Panel);
}

// Looks go only to buttons that are not selected: the current style keeps its S picture.
void DrawUnselected(int id, int look) {
    if (id >= kBevelApply && id <= kBevelLastStyle && !Buttons[id - 1].state)
        DrawLook(id, look);
}

void ShowNumber(HWND window, int value) {
    if (!window)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(window, text);
}

void SetBar(int bar, int value) {
    if (bar >= 0 && bar < kBevelBarCount && Bars[bar])
        SetScrollPos(Bars[bar], SB_CTL, value, TRUE);
}

// Every change of the bevel ends here, after the working record is written, so that the picture
// panel redraws from the new values.
void RefreshOwner() {
    OwnerRefreshes++;
    ImgePanelUpdatePreview(PanelWindows[kPanelImgeWnd]);
}

// Moves the selected state only; drawing is left to the caller or the next Paint. Clearing the old
// button first keeps at most one style selected, and id 0 leaves none.
void SelectStyle(int id) {
    if (CurrentStyle)
        Buttons[CurrentStyle - 1].state = 0;
    CurrentStyle = id;
    if (id)
        Buttons[id - 1].state = 1;
}

// Hidden, the panel would keep the keyboard: a later Esc would put the snapshot back over
// the picture's bevel. The focus goes to the picture panel first (a field losing it applies
// its number while the panel is still open).
void CloseKeepingEdits() {
    // Done even without a panel window, so the pointer does not stay confined.
    ConfineCursorToWindow(0);
    if (!Panel)
        return;
    // Only a focus inside the panel is moved; a focus elsewhere is left where it is. Without a
    // picture panel the parent window takes it.
    HWND focus = GetFocus();
    if (focus && (focus == Panel || IsChild(Panel, focus))) {
        HWND picturePanel = PanelWindows[kPanelImgeWnd];
        SetFocus(picturePanel ? picturePanel : GetParent(Panel));
    }
    ShowWindow(Panel, SW_HIDE);
}

// IsWindowVisible also needs visible parents, so the panel counts as closed while its parent is
// hidden.
bool PanelOpen() {
    return Panel && IsWindowVisible(Panel);
}

// ---- Pointer -------------------------------------------------------------------------------
void ClearHover() {
    if (Hover)
        DrawUnselected(Hover, kNormal);
    Hover = 0;
}

// Id 0 means the pointer is over no button. The previous button is put back before the new one
// lights up, so at most one shows the focus look.
void OnHover(HWND window, int id) {
    if (id == Hover)
        return;
    ClearHover();
    if (!id) {
        ReleasePanelHover(window);
        return;
    }
    TakePanelHover(window);
    DrawUnselected(id, kFocus);
    Hover = id;
}

// Shows the press only; the style is selected in Release, when the button comes up over the same
// id. The current style's picture goes to normal meanwhile, so two styles never look selected.
// Pressing the current style, a field or a bar draws nothing.
void DrawPress(int id) {
    if (id == kBevelApply || id == kBevelCancel) {
        DrawLook(id, kSelected);
    } else if (id >= kBevelFirstStyle && id <= kBevelLastStyle && id != CurrentStyle) {
        if (CurrentStyle)
            DrawLook(CurrentStyle, kNormal);
        DrawLook(id, kSelected);
    }
}

// With the left button held the pressed look follows the pointer: off the pressed button the
// current style shows again, back on it the pressed one does.
void TrackPress(int id) {
    // DrawnBack limits the drawing to the moments the pointer crosses the button's edge. With
    // style 4 current and 6 pressed, leaving 6 draws 6 normal and 4 selected; coming back draws 4
    // normal and 6 selected. Apply and Cancel leave the current style selected throughout.
    const int p = Pressed;
    if (p < kBevelApply || p > kBevelLastStyle || p == CurrentStyle)
        return;
    if (id != p && !DrawnBack) {
        DrawLook(p, kNormal);
        if (CurrentStyle)
            DrawLook(CurrentStyle, kSelected);
        DrawnBack = 1;
    } else if (id == p && DrawnBack) {
        if (CurrentStyle && p != kBevelApply && p != kBevelCancel)
            DrawLook(CurrentStyle, kNormal);
        DrawLook(p, kSelected);
        DrawnBack = 0;
    }
}

// Called for a completed click only. Apply has nothing to store, since each edit is already in the
// working record.
void Release(int id) {
    if (id == kBevelApply) {
        CloseKeepingEdits();
    } else if (id == kBevelCancel) {
        BevelPanelRestore();
    } else if (id >= kBevelFirstStyle && id <= kBevelLastStyle && id != CurrentStyle) {
        SelectStyle(id);
        DrawLook(id, kSelected);
        // Style ids 3..8 become profiles 0..5, so id 5 stores 2. BevelPanelLoad does the reverse.
        Working().profile = static_cast<int16_t>(id - kBevelFirstStyle);
        RefreshOwner();
    }
}

void OnMouseMove(HWND window, UINT message, WPARAM keys, LPARAM lParam) {
    RelayToTooltip(window, message, keys, lParam, Tooltip);
    // The panel takes the keyboard when the pointer moves over it, so that Esc reaches it, but
    // never from one of its own fields, where a number may be being typed.
    HWND focus = GetFocus();
    if (EditFieldIndex(&Fields, focus) < 0 && focus != window && PanelMayTakeFocus(window))
        SetFocus(window);
    const int x = PointWord(LOWORD(lParam)), y = PointWord(HIWORD(lParam));
    // Windows can send a move message although the pointer has not moved; without this test it
    // would repeat the work below.
    if (x == LastPoint.x && y == LastPoint.y)
        return;
    LastPoint = POINT{x, y};
    // Only the picture buttons count for hovering; fields and bars give 0.
    const int id = HitTestButtons(Buttons, x, y, kBevelLastStyle, 1);
    if (DragPanel(window, &DragAnchor, x, y)) {
        // The pointer stays held in the panel where the panel now is.
        if (ConfinedCursorWindow() == window)
            ConfineCursorToWindow(window);
        return;
    }
    // With the right or middle button held, neither the press nor the hover look changes.
    if (keys & MK_LBUTTON)
        TrackPress(id);
    else if (!(keys & (MK_RBUTTON | MK_MBUTTON)))
        OnHover(window, id);
}

void OnButtonDown(HWND window, int x, int y) {
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    LastPoint = POINT{x, y};
    // All rows are tested here, fields and bars included, so a press on their area does not start
    // a drag; only a press on free space does.
    const int id = HitTestButtons(Buttons, x, y, kBevelButtonCount, 1);
    Pressed = id;
    DrawnBack = 0;
    if (!id) {
        BeginPanelDrag(window, &DragAnchor, x, y);
        return;
    }
    DrawPress(id);
    // Capture brings the release here even when the pointer has left the panel; otherwise Pressed
    // would stay set.
    SetCapture(window);
}

void OnButtonUp(HWND window, int x, int y) {
    // The end of a drag is not a click. OnButtonDown took no capture for it, so there is nothing
    // more to undo here.
    if (EndPanelDrag())
        return;
    if (GetCapture() == window)
        ReleaseCapture();
    // Copied and cleared before Release runs, as Release may hide the panel and move the focus.
    const int pressed = Pressed;
    Pressed = 0;
    DrawnBack = 0;
    const int id = HitTestButtons(Buttons, x, y, kBevelButtonCount, 1);
    Released = id;
    // Free space, fields, bars and the style already selected need no action.
    if (!id || id > kBevelLastStyle || id == CurrentStyle)
        return;
    // A click needs press and release on the same id. Released over another button, the press is
    // dropped and that button only gets the hover look.
    if (id == pressed) {
        if (id == kBevelApply || id == kBevelCancel) {
            DrawLook(id, kFocus);
            Hover = id;
        }
        Release(id);
    } else {
        DrawUnselected(id, kFocus);
        Hover = id;
    }
}

// All bars report to the panel, so the bar is found by its handle; bar i drives field i.
void OnScroll(HWND bar, UINT code, int thumb) {
    for (int i = 0; i < kBevelBarCount; ++i) {
        if (!Bars[i] || Bars[i] != bar)
            continue;
        // Starts as the present position and is replaced by the requested one. A false result
        // means there is nothing to set.
        int value = GetScrollPos(bar, SB_CTL);
        if (!ScrollBarRequest(code, value, kBarPage, thumb, &value))
            return;
        BevelPanelSetValue(i, std::clamp(value, Low(i), 255));
        return;
    }
}

// Keys that only edit the number: sent on to the canvas they would act on the page. Nothing
// goes on while a show plays.
bool ForwardsKey(UINT message, WPARAM key) {
    if (PlayingFlag)
        return false;
    if (message != WM_KEYDOWN && message != WM_KEYUP)
        return true;
    return !(key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN || key == VK_HOME ||
             key == VK_END || key == VK_DELETE || key == VK_BACK || key == VK_TAB);
}

// A field left while the panel is hidden (Apply, Cancel) no longer writes into the bevel.
int SetValueWhileOpen(int field, int value) {
    return PanelOpen() ? BevelPanelSetValue(field, value) : value;
}

// With the panel hidden, a late Esc from a field must not put an old snapshot over newer values.
void EscapeWhileOpen() {
    if (PanelOpen())
        BevelPanelRestore();
}

// Ties this panel's field set to the shared edit procedure, because a window procedure has no
// parameter for it.
LRESULT CALLBACK BevelEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return EditFieldProc(&Fields, window, message, wParam, lParam);
}

void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    // What the picture panel holds may have changed while the panel was covered.
    BevelPanelLoad(&Working());
    PaintPanelTextureBackground(window, dc, kWidth, kHeight);
    for (const Label &l : kLabels)
        DrawPanelBitmap(dc, l.name, l.x, l.y);
    for (int i = 0; i < kBevelBarCount; ++i) {
        const ButtonEntry &b = Buttons[kBevelFirstBarId + i - 1];
        DrawRaisedFrameOnDc(dc, b.x, b.y, b.width, b.height, 3);
    }
    // Looks are rebuilt from the selected state alone, so a repaint drops any hover or press look.
    // LastLook is kept in step.
    for (int id = kBevelApply; id <= kBevelLastStyle; ++id) {
        const int look = Buttons[id - 1].state ? kSelected : kNormal;
        LastLook[id] = look;
        char name[64];
        std::snprintf(name, sizeof name, "%s%s", kStems[id - 1], look == kSelected ? "S.BMP" : "N.BMP");
        DrawButtonOnDc(&Buttons[id - 1], name, dc);
    }
    EndPaint(window, &ps);
}

LRESULT CALLBACK BevelWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased: Paint covers it with the texture, and erasing first
        // would flicker.
        return 1;
    case WM_MOUSEMOVE:
        OnMouseMove(window, message, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        RelayToTooltip(window, message, wParam, lParam, Tooltip);
        OnButtonDown(window, PointWord(LOWORD(lParam)), PointWord(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        RelayToTooltip(window, message, wParam, lParam, Tooltip);
        OnButtonUp(window, PointWord(LOWORD(lParam)), PointWord(HIWORD(lParam)));
        return 0;
    case WM_HSCROLL:
        // The thumb position is a 16-bit word too: -255 arrives as 65281 and PointWord turns it
        // back.
        OnScroll(HWND(lParam), LOWORD(wParam), PointWord(HIWORD(wParam)));
        return 0;
    case WM_VSCROLL:
        HandleEditFieldSpin(&Fields, HWND(lParam), LOWORD(wParam));
        return 0;
    // Both mean the pointer or keyboard has gone elsewhere, so no button may stay lit and the
    // tooltip ends.
    case kPanelHoverEnd:
    case WM_KILLFOCUS:
        ClearHover();
        EndTooltipHover(Tooltip);
        return 0;
    case WM_SETCURSOR:
        // The window class sets no cursor, so the arrow is set here; TRUE stops further handling.
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            if (PanelOpen())
                BevelPanelRestore();
            return 0;
        }
        break;
    case WM_DESTROY:
        // The parent gets WM_DESTROY before its children are destroyed. Clearing Panel now makes
        // PanelOpen false, so a field losing the focus on the way down can no longer write a
        // value.
        if (window == Panel) {
            CloseTooltip(Tooltip);
            Tooltip = 0;
            Panel = 0;
            ForgetEditFields(&Fields);
            for (HWND &h : Bars)
                h = 0;
            Pressed = Hover = DrawnBack = 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Needs Panel and the rows from LayoutButtons. The callbacks are set before the first field is
// created.
void CreateControls(HINSTANCE instance) {
    Fields = EditFieldSet{};
    Fields.setValue = SetValueWhileOpen;
    Fields.escape = EscapeWhileOpen;
    Fields.forwardsKey = ForwardsKey;
    Fields.firstSignedField = 3; // transparencies are never negative
    Fields.rightClickEndsPlacement = false;
    Fields.spinStyle = WS_BORDER;
    for (int i = 0; i < kBevelFieldCount; ++i) {
        const ButtonEntry &e = Buttons[FieldId(i) - 1];
        const bool spin = i >= kBevelFirstSpinField;
        // Only the fields from kBevelFirstSpinField on get a spin id; the first six have scroll
        // bars. The range is the same for all, and BevelPanelSetValue applies the tighter lower
        // limit of the transparencies.
        CreateEditField(&Fields, i, Panel, instance, e.x, e.y, e.width, e.height, BevelEditProc,
                        spin ? kBevelSpinFirstId + i - kBevelFirstSpinField : 0, -255, 255);
    }
    for (int i = 0; i < kBevelBarCount; ++i) {
        const ButtonEntry &b = Buttons[kBevelFirstBarId + i - 1];
        Bars[i] = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, b.x, b.y, b.width,
                                  b.height, Panel, 0, instance, nullptr);
        // A bar that could not be created stays 0, and SetBar and OnScroll pass over it.
        if (Bars[i]) {
            SetScrollRange(Bars[i], SB_CTL, Low(i), 255, FALSE);
            SetScrollPos(Bars[i], SB_CTL, 0, FALSE);
        }
    }
    Tooltip = CreateBarTooltip(Panel);
    // Tooltips cover the eight picture buttons only; their text slots count from 0, hence id - 1.
    if (Tooltip)
        for (int id = kBevelApply; id <= kBevelLastStyle; ++id)
            AddBarTool(Tooltip, Panel, Buttons[id - 1], UINT(id), TooltipSlotText(kTooltipBevel, id - 1));
}

} // namespace

// ---- Values --------------------------------------------------------------------------------
void BevelPanelLoad(const BevelRecord *bevel) {
    if (!bevel)
        return;
    // A copy, because Member needs a record it may hand out for writing.
    BevelRecord b = *bevel;
    for (int i = 0; i < kBevelFieldCount; ++i) {
        const int value = *Member(b, i);
        if (i < kBevelBarCount)
            SetBar(i, value);
        ShowNumber(Fields.fields[i], value);
    }
    // A style from a damaged document stays as it is; no button is shown for it.
    const int style = Working().profile;
    // Profile 2 selects button 5; a value such as 9 gives 0, no button.
    const int id = style >= 0 && style <= 5 ? style + kBevelFirstStyle : 0;
    if (id != CurrentStyle) {
        SelectStyle(id);
        Pressed = Released = id;
    }
}

// The common path for typed numbers, spins and bars. Returns the value actually stored: -40 for
// field 1 becomes 0, 300 for field 8 becomes 255. An unknown field changes nothing and returns the
// value as given.
int BevelPanelSetValue(int field, int value) {
    if (field < 0 || field >= kBevelFieldCount)
        return value;
    value = std::clamp(value, Low(field), 255);
    int16_t *member = Member(Working(), field);
    // An unchanged value skips the picture panel's refresh, but the number is still rewritten, so
    // a field showing 300 goes back to 255.
    const bool changed = *member != value;
    if (changed) {
        if (field < kBevelBarCount)
            SetBar(field, value);
        *member = static_cast<int16_t>(value);
    }
    // The flag holds for one call only and is cleared here, so the next change shows its number
    // again.
    if (KeepTypedText)
        KeepTypedText = 0; // the caret stays where the author types
    else
        ShowNumber(Fields.fields[field], value);
    if (changed)
        RefreshOwner();
    return value;
}

void BevelPanelOpen() {
    if (!Panel)
        return;
    ConfineCursorToWindow(Panel);
    // Taken before the panel is shown, and so before any edit made in it. Opening again replaces
    // it, so Cancel goes back to the latest opening.
    Snapshot = Working();
    ShowAndRaiseWindow(Panel);
    BevelPanelLoad(&Working());
}

// The order matters. Closing moves the focus, and a field losing it may still write its number
// into the working record; the snapshot goes back afterwards and overwrites that too. Put back
// first, it could be changed by that last number.
void BevelPanelRestore() {
    CloseKeepingEdits();
    if (HWND picturePanel = PanelWindows[kPanelImgeWnd])
        SetFocus(picturePanel);
    Working() = Snapshot;
    // The selected picture shows the restored bevel, not the last edit.
    RefreshOwner();
}

// ---- What tests look at --------------------------------------------------------------------
HWND BevelPanelWindow() {
    return Panel;
}
HWND BevelPanelField(int field) {
    return field >= 0 && field < kBevelFieldCount ? Fields.fields[field] : 0;
}
HWND BevelPanelBar(int bar) {
    return bar >= 0 && bar < kBevelBarCount ? Bars[bar] : 0;
}
// Counts from the first spin field, so spin 0 belongs to field 6.
HWND BevelPanelSpin(int spin) {
    return spin >= 0 && spin < kBevelSpinCount ? Fields.spins[kBevelFirstSpinField + spin] : 0;
}
// The row of button id is at index id - 1.
const ButtonEntry *BevelPanelButtons() {
    return Buttons;
}
int BevelPanelCurrentStyle() {
    return CurrentStyle;
}
// Refers to the live snapshot, so its contents change at the next opening.
const BevelRecord &BevelPanelSnapshot() {
    return Snapshot;
}
int BevelPanelOwnerRefreshes() {
    return OwnerRefreshes;
}
// The last recorded look (0 normal, 1 focus, 2 selected), or -1 for an id without a picture.
int BevelPanelButtonLook(int id) {
    return id >= kBevelApply && id <= kBevelLastStyle ? LastLook[id] : -1;
}

// ---- Window class --------------------------------------------------------------------------
void RegisterBevelWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = BevelWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "BevelWnd";
    RegisterClassA(&wc);
}

// RegisterBevelWnd must have run before. The window is created without WS_VISIBLE and stays hidden
// until BevelPanelOpen. Returns 0 when creation fails, and then no controls are made.
HWND CreateBevelWnd(HINSTANCE instance, HWND mainWindow) {
    LayoutButtons();
    std::memset(&Snapshot, 0, sizeof Snapshot);
    // LayoutButtons has just cleared every selected state, so CurrentStyle must be 0 as well. An
    // old value equal to the working style would make BevelPanelLoad see no change and leave no
    // button selected.
    CurrentStyle = Pressed = Released = Hover = DrawnBack = 0;
    std::fill(std::begin(LastLook), std::end(LastLook), 0);
    Panel = CreateWindowExA(0, "BevelWnd", "BevelWnd", WS_CHILD | WS_CLIPSIBLINGS, 730, 271, kWidth, kHeight,
                            mainWindow, 0, instance, nullptr);
    if (!Panel)
        return 0;
    CreateControls(instance);
    return Panel;
}
