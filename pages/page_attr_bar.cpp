// The page attributes bar ("PageAttrWnd"): the current page's three guide lines, grid spacing
// and line spacing, edited in place in CurrentPage. Six number fields with up-down controls
// (typed, spun or dragged) and three line-spacing buttons. Every change marks the page
// modified; CommitEditedPage stores it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/document/page_store.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

// Edits the guide lines, grid spacing and line spacing of CurrentPage through six subclassed edit
// fields and three buttons. A number that is typed, spun or dragged is read from its field and
// goes through SetPageAttrValue, which clamps it, stores it, sets PageModified and redraws the
// guides or grid on the canvas. The buttons take their own path through SelectLineSpacingButton.
// In the other direction, painting the bar reloads the fields and the selected button from
// CurrentPage. The window handles and mouse state are file-level, so the code serves one bar at a
// time, and the window class must be registered before the bar is created.
constexpr int kFieldCount = 6;
constexpr int kFirstUpDownId = 100;
// Buttons have ids 7 to 9 and their tables run from 0 to 2, so id 8 is entry 1.
constexpr int kFirstSpacingButton = 7;

struct FieldPlace {
    int x, y, width;
};
// The index is the field number used throughout: 0 to 2 guide lines, 3 and 4 grid x and y, 5 the
// defined line spacing.
constexpr FieldPlace kFieldPlaces[kFieldCount] = {{130, 7, 61}, {206, 7, 61}, {282, 7, 61},
                                                  {448, 7, 56}, {514, 7, 56}, {514, 40, 56}};

ButtonEntry SpacingButtons[3] = {
    {0, 0, 131, 40, 100, 26, 0}, {0, 0, 261, 40, 100, 26, 0}, {0, 0, 391, 40, 100, 26, 0}};
// One row per button; the column is the look: 0 at rest, 1 under the pointer, 2 pressed or
// selected.
const char *const kSpacingPictures[3][3] = {{"Pgal\\SnglN.BMP", "Pgal\\SnglF.BMP", "Pgal\\SnglS.BMP"},
                                            {"Pgal\\DbleN.BMP", "Pgal\\DbleF.BMP", "Pgal\\DbleS.BMP"},
                                            {"Pgal\\DefnN.BMP", "Pgal\\DefnF.BMP", "Pgal\\DefnS.BMP"}};

HWND Bar = 0;
HWND Tooltip = 0;
HWND Fields[kFieldCount] = {};
HWND UpDowns[kFieldCount] = {};
// The edit control's own procedure, taken from the first field. The fields share one window class,
// so one saved pointer serves them all.
WNDPROC EditProc = nullptr;
int SelectedButton = 9;
int PressedButton = 0;
// The button under the pointer at the last release, or 0. SelectLineSpacingButton takes its choice
// from here.
int ReleasedButton = 0;
int HoverButton = 0;
// Whether the held button is drawn down at the moment, so mouse moves redraw it only when the
// pointer crosses its edge.
int PressedLookOn = 0;
int ActiveField = -1;
FieldDrag Drag = {-1, {0, 0}};
POINT PanelAnchor = {0, 0};
int PanelDragging = 0;
int UpDownPairing = 0;
// One-shot flag: the next SetPageAttrValue on a valid field leaves the text as the user typed it,
// then clears the flag.
int Typed = 0;

int FieldIndex(HWND field) {
    for (int i = 0; i < kFieldCount; ++i)
        if (Fields[i] && Fields[i] == field)
            return i;
    return -1;
}

int ReadFieldNumber(int field) {
    char text[32] = {};
    if (!Fields[field])
        return 0;
    GetWindowTextA(Fields[field], text, sizeof text);
    return std::atoi(text); // no number reads as 0 and is clamped
}

// Line spacing holds either a number or one of two codes, 32769 and 32767. The codes belong to
// buttons 7 and 8 and show as 0 in field 5.
int FieldValueOfPage(int field) {
    switch (field) {
    case 0:
        return CurrentPage.alignLine1;
    case 1:
        return CurrentPage.alignLine2;
    case 2:
        return CurrentPage.alignLine3;
    case 3:
        return CurrentPage.gridX;
    case 4:
        return CurrentPage.gridY;
    default: {
        const int s = CurrentPage.lineSpacing;
        return (s == 32769 || s == 32767) ? 0 : s;
    }
    }
}

// Inverse of the codes stored by SelectLineSpacingButton; a plain number, 0 included, belongs to
// button 9.
int ButtonOfSpacing(int spacing) {
    return spacing == 32769 ? 7 : spacing == 32767 ? 8 : 9;
}

void WriteField(int field, int value) {
    if (!Fields[field])
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(Fields[field], text);
}

// Field 5 and its up-down are usable only while button 9 is selected, since the other two buttons
// store a code instead of a number.
void EnableDefinedField(int enable) {
    if (Fields[5])
        EnableWindow(Fields[5], enable);
    if (UpDowns[5])
        EnableWindow(UpDowns[5], enable);
}

void RedrawCanvasPart(int grid) {
    HDC dc = EditCanvasWindow ? GetDC(EditCanvasWindow) : 0;
    if (grid)
        DrawEditOverlays(dc, 1);
    else
        DrawGuideLines(dc, 1);
    if (dc)
        ReleaseDC(EditCanvasWindow, dc);
}

void DrawSpacingButton(int id, int look) {
    if (!Bar || id < kFirstSpacingButton || id > 9)
        return;
    const int i = id - kFirstSpacingButton;
    DrawPanelButton(&SpacingButtons[i], kSpacingPictures[i][look], Bar);
}

// The up-down ranges follow the page size: guide lines and the defined spacing up to the page.
void SetUpDownRanges() {
    // These limits repeat the clamps in SetPageAttrValue and must change together with them. On a
    // page 800 wide the guide lines run from 0 to 799.
    const int limits[kFieldCount][2] = {
        {0, PageSize.cx - 1}, {0, PageSize.cx - 1}, {0, PageSize.cx - 1}, {10, 100}, {10, 100},
        {0, PageSize.cy}};
    for (int i = 0; i < kFieldCount; ++i)
        if (UpDowns[i])
            SendMessageA(UpDowns[i], UDM_SETRANGE32, WPARAM(limits[i][0]), LPARAM(limits[i][1]));
}

// A window that is not one of the fields gives index -1 from FieldIndex and is ignored here.
void ApplyField(int field) {
    if (field >= 0 && field < kFieldCount)
        SetPageAttrValue(field, ReadFieldNumber(field));
}

// Cases that break go on to the edit control's own procedure, so a click both starts a drag and
// places the caret. Cases that return keep the message from it.
LRESULT CALLBACK FieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int field = FieldIndex(window);
    switch (message) {
    case WM_LBUTTONDOWN:
        ActiveField = field;
        TrackFieldDrag(&Drag, field, message, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        // The movement is added to the number now in the field, and SetPageAttrValue writes the
        // result back for the next move to build on: 40 with a delta of 3 becomes 43.
        if (const int delta = TrackFieldDrag(&Drag, field, message, wParam, lParam))
            SetPageAttrValue(field, ReadFieldNumber(field) + delta);
        break;
    case WM_LBUTTONUP:
        TrackFieldDrag(&Drag, field, message, wParam, lParam);
        break;
    case WM_CHAR:
        if (wParam == VK_TAB) {
            // Tab wraps from field 5 to field 0. From field 4 it also goes to field 0 while field
            // 5 is disabled.
            const int next = (field + 1) % kFieldCount;
            if (Fields[next] && IsWindowEnabled(Fields[next])) {
                SetFocus(Fields[next]);
                SendMessageA(Fields[next], EM_SETSEL, 0, -1);
            } else if (Fields[0]) {
                SetFocus(Fields[0]);
                SendMessageA(Fields[0], EM_SETSEL, 0, -1);
            }
            return 0;
        }
        // Enter applies the number and is kept from the single-line edit control, which would only
        // beep.
        if (wParam == VK_RETURN) {
            ApplyField(field);
            return 0;
        }
        if (LRESULT r; TypeFieldDigit(window, EditProc, wParam, lParam, true, &r))
            return r;
        return 0;
    case WM_TIMER:
        if (TakeFieldTypingTimer(window, wParam)) {
            // Applies the number without rewriting the text, so typing can continue. With "5" in a
            // grid field the page gets the minimum of 10 while the field still shows 5, ready to
            // become 50.
            Typed = 1;
            ApplyField(field);
            return 0;
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // Keys belong to play's control panel, the help, or the canvas.
        return HandleBarKey(message, wParam, lParam, 1);
    case WM_KILLFOCUS:
        // Leaving the field rewrites it with the clamped number, so a 5 left in a grid field turns
        // into the 10 that is stored.
        ApplyField(field);
        break;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        break;
    default:
        break;
    }
    return CallWindowProcA(EditProc, window, message, wParam, lParam);
}

void PaintBar(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    // Reloading the fields during painting means that repainting the bar is enough to show another
    // page's values.
    RefreshPageAttrFields();
    PaintPanelTextureBackground(window, dc, 583, 72);
    DrawPanelBitmap(dc, "Pgal\\Tapo.BMP", 6, 7);
    DrawPanelBitmap(dc, "Pgal\\Grsi.BMP", 354, 6);
    // The selection is derived from the page again on each paint, so it follows a change of page
    // as well as a click.
    SelectedButton = ButtonOfSpacing(CurrentPage.lineSpacing);
    for (int id = 7; id <= 9; ++id)
        DrawButtonOnDc(&SpacingButtons[id - 7], kSpacingPictures[id - 7][id == SelectedButton ? 2 : 0], dc);
    EnableDefinedField(SelectedButton == 9);
    EndPaint(window, &ps);
}

// Turns any result outside 7 to 9 into 0, which callers treat as no button.
int HitSpacingButton(int x, int y) {
    const int i = HitTestButtons(SpacingButtons, x, y, 3, kFirstSpacingButton);
    return (i >= kFirstSpacingButton && i <= 9) ? i : 0;
}

LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
        // The canvas gets first refusal: a mouse message it takes reaches neither the tooltip nor
        // the buttons.
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        if (Tooltip)
            RelayToTooltip(window, message, wParam, lParam, Tooltip);
    }
    switch (message) {
    case WM_PAINT:
        PaintBar(window);
        return 0;
    case WM_VSCROLL: {
        // Each click arrives twice: the first carries the new number, the second ends the pair.
        if (UpDownPairing == 0) {
            UpDownPairing = 1;
            // The up-down has already put its new number into the buddy field, so the value is
            // read from the text and not from the message.
            for (int i = 0; i < kFieldCount; ++i)
                if (UpDowns[i] && HWND(lParam) == UpDowns[i])
                    SetPageAttrValue(i, ReadFieldNumber(i));
        } else {
            UpDownPairing = 0;
        }
        return 0;
    }
    case WM_LBUTTONDOWN: {
        // The cast to short keeps the sign: during capture the pointer can be left of or above the
        // bar, and 0xFFFB must read as -5.
        const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
        const int id = HitSpacingButton(x, y);
        if (id) {
            // Only the looks change on the press. SelectedButton keeps the old choice until the
            // release, so letting go elsewhere can restore it.
            if (SelectedButton != id)
                DrawSpacingButton(SelectedButton, 0);
            DrawSpacingButton(id, 2);
            PressedButton = id;
            PressedLookOn = 1;
            SetCapture(window);
        } else {
            // A press outside the buttons drags the whole bar.
            BeginPanelDrag(window, &PanelAnchor, x, y);
            PanelDragging = 1;
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
        if (PanelDragging) {
            DragPanel(window, &PanelAnchor, x, y);
            return 0;
        }
        const int id = HitSpacingButton(x, y);
        if (PressedButton) {
            const int on = id == PressedButton;
            if (on != PressedLookOn) {
                PressedLookOn = on;
                // Off the button, the held one goes back to rest unless it is the selected one,
                // which stays down.
                DrawSpacingButton(PressedButton, on ? 2 : (PressedButton == SelectedButton ? 2 : 0));
            }
            return 0;
        }
        // Redraws only when the pointer enters or leaves a button; the selected button keeps its
        // down look and shows no hover.
        if (id != HoverButton) {
            if (HoverButton && HoverButton != SelectedButton)
                DrawSpacingButton(HoverButton, 0);
            if (id && id != SelectedButton)
                DrawSpacingButton(id, 1);
            HoverButton = id;
        }
        // Focus moves to the bar unless one of its fields has it; taking it from a field would
        // interrupt typing and apply a half-typed number.
        if (GetFocus() != window && FieldIndex(GetFocus()) < 0)
            SetFocus(window);
        return 0;
    }
    case WM_LBUTTONUP: {
        const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
        if (PanelDragging) {
            PanelDragging = 0;
            EndPanelDrag();
            return 0;
        }
        if (PressedButton) {
            ReleaseCapture();
            const int id = HitSpacingButton(x, y);
            const int pressed = PressedButton;
            PressedButton = 0;
            // Must be set before SelectLineSpacingButton runs, which reads it.
            ReleasedButton = id;
            if (id == pressed)
                SelectLineSpacingButton(window);
            else {
                // Released elsewhere, so the choice stands. The order matters when the held button
                // is the selected one: it is drawn at rest first and then down again.
                DrawSpacingButton(pressed, 0);
                DrawSpacingButton(SelectedButton, 2);
                if (id && id != SelectedButton)
                    DrawSpacingButton(id, 1);
            }
        }
        return 0;
    }
    case WM_DESTROY:
        // The child windows are destroyed after this message. With the handles cleared, a late
        // message to a field finds index -1 and can no longer change the page.
        if (window == Bar) {
            Bar = 0;
            Tooltip = 0;
            for (int i = 0; i < kFieldCount; ++i)
                Fields[i] = UpDowns[i] = 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int SetPageAttrValue(int field, int value) {
    if (field < 0 || field >= kFieldCount)
        return value;
    if (field <= 2) {
        // The inner max keeps the upper bound from falling below 0 when the page width is 0, since
        // std::clamp needs its bounds in order.
        value = std::clamp(value, 0, std::max(0, int(PageSize.cx) - 1));
        int16_t *line = field == 0   ? &CurrentPage.alignLine1
                        : field == 1 ? &CurrentPage.alignLine2
                                     : &CurrentPage.alignLine3;
        // An unchanged number neither marks the page modified nor redraws, so merely leaving a
        // field does not dirty the page.
        if (*line != value) {
            *line = int16_t(value);
            PageModified = 1;
            RedrawCanvasPart(0);
        }
    } else if (field <= 4) {
        value = std::clamp(value, 10, 100);
        int16_t *grid = field == 3 ? &CurrentPage.gridX : &CurrentPage.gridY;
        if (*grid != value) {
            *grid = int16_t(value);
            PageModified = 1;
            RedrawCanvasPart(1);
        }
    } else {
        // Unlike a guide line, the spacing may equal the full page size. Storing a number here
        // replaces a button code, if there was one.
        value = std::clamp(value, 0, std::max(0, int(PageSize.cy)));
        if (CurrentPage.lineSpacing != value) {
            CurrentPage.lineSpacing = uint16_t(value);
            PageModified = 1;
        }
    }
    if (!Typed)
        WriteField(field, value);
    Typed = 0;
    return value;
}

// Writes the field texts directly and not through SetPageAttrValue, so showing a page never marks
// it modified.
void RefreshPageAttrFields() {
    SetUpDownRanges();
    for (int i = 0; i < kFieldCount; ++i)
        WriteField(i, FieldValueOfPage(i));
}

// Acts on ReleasedButton and ignores its argument. Choosing the button already selected does
// nothing, so a defined spacing is not reset to 0.
void SelectLineSpacingButton(HWND) {
    const int id = ReleasedButton;
    if (id < kFirstSpacingButton || id > 9 || id == SelectedButton)
        return;
    DrawSpacingButton(SelectedButton, 0);
    SelectedButton = id;
    DrawSpacingButton(id, 2);
    if (id == 7)
        CurrentPage.lineSpacing = 32769;
    else if (id == 8)
        CurrentPage.lineSpacing = 32767;
    else {
        // Field and page both start from 0, because the code held before is not a usable number.
        WriteField(5, 0);
        CurrentPage.lineSpacing = 0;
    }
    PageModified = 1;
    EnableDefinedField(id == 9);
}

int PageAttrSelectedButton() {
    return SelectedButton;
}

HWND PageAttrField(int field) {
    return field >= 0 && field < kFieldCount ? Fields[field] : 0;
}

HWND PageAttrUpDown(int field) {
    return field >= 0 && field < kFieldCount ? UpDowns[field] : 0;
}

void RegisterPageAttrWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = BarProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "PageAttrWnd";
    RegisterClassA(&wc);
}

// Creates the bar without WS_VISIBLE, so it stays hidden until it is shown elsewhere. Returns 0 if
// the window cannot be created.
HWND CreatePageAttrWnd(HINSTANCE instance, HWND mainWindow) {
    Bar = CreateWindowExA(0, "PageAttrWnd", "PageAttrWnd", WS_CHILD | WS_CLIPSIBLINGS, 146, 73, 583, 72,
                          mainWindow, 0, instance, nullptr);
    if (!Bar)
        return 0;
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldPlace &p = kFieldPlaces[i];
        // The fields take control ids 90 to 95 and their up-downs 100 to 105.
        Fields[i] =
            CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_RIGHT, p.x, p.y,
                            p.width, 24, Bar, HMENU(INT_PTR(kFirstUpDownId - 10 + i)), instance, nullptr);
        UpDowns[i] =
            CreateWindowExA(0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0,
                            0, 16, 24, Bar, HMENU(INT_PTR(kFirstUpDownId + i)), instance, nullptr);
        // Attaching the buddy moves the up-down to the field's right edge, which is why it is
        // created at 0, 0.
        SendMessageA(UpDowns[i], UDM_SETBUDDY, WPARAM(Fields[i]), 0);
        WNDPROC old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(Fields[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
        if (!EditProc)
            EditProc = old;
    }
    // Needs the up-downs to exist, since it skips empty handles.
    SetUpDownRanges();
    Tooltip = CreateBarTooltip(Bar);
    for (int i = 0; i < 3; ++i)
        AddBarTool(Tooltip, Bar, SpacingButtons[i], UINT(kFirstSpacingButton + i),
                   TooltipSlotText(kTooltipPgal, i));
    return Bar;
}
