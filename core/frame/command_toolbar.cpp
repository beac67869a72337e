// The command toolbar "ProgWnd": thirteen picture buttons for the most used commands, run
// through the same functions as the menu and the canvas keys. It owns the undo history's
// lifetime.
#include <cstring>

#include "core/frame/bars.h"
#include "core/settings/config.h"
#include "core/document/doc_file.h"
#include "core/shell/main_window.h"
#include "core/document/page_store.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "core/document/undo.h"
#include "edit/edit.h"
#include "output/output.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

// 1 while an undo or redo step runs, so a second click handled during the step is ignored.
int ToolbarUndoBusy = 0;

namespace {

// The button that took the press, 1 to 13, or 0 for none; it stays set while the held pointer is
// off the button.
int ProgPressed = 0;
int ProgReleased = 0;
int ProgHover = 0;
// 1 once the held pointer has moved off the pressed button, so each crossing of its edge redraws
// it just once.
int ProgLeftPressed = 0;
POINT ProgDragAnchor = {0, 0};
// Position of the last free move. LOWORD and HIWORD cannot give -1, so -1, -1 makes the next move
// count as new.
POINT ProgLastMouse = {-1, -1};
HWND ProgTooltip = 0;

HWND Toolbar() {
    return PanelWindows[kPanelProgWnd];
}

// Button n (1..13) with picture N (0), F (1) or S (2).
void DrawProgButton(HWND window, int n, int look) {
    if (!window || n < 1 || n > kProgButtonCount)
        return;
    DrawPanelButton(&ProgButtonTable[n - 1], kProgButtons[n - 1].pictures[look], window);
}

// The TEXT button as text mode stands.
void DrawTextButtonState(HWND window) {
    DrawProgButton(window, kTextModeButton, TextTypingActive ? 2 : 0);
}

// ProgButtonTable must be laid out by now, as each tool copies its rectangle from a row.
void CreateProgTooltips(HWND window) {
    ProgTooltip = CreateBarTooltip(window);
    if (!ProgTooltip)
        return;
    for (int i = 0; i < kProgButtonCount; i++)
        AddBarTool(ProgTooltip, window, ProgButtonTable[i], static_cast<UINT>(i + 1),
                   TooltipSlotText(kProgTooltipSection, i));
}

void RunUndoOrRedo(bool redo) {
    if (ToolbarUndoBusy)
        return;
    // With PanelObject set the click goes to CancelSelectedObject and no step is taken.
    if (PanelObject) {
        CancelSelectedObject();
        return;
    }
    FlushPendingMoveUndo();
    ToolbarUndoBusy = 1;
    if (redo)
        RedoStep();
    else
        UndoStep();
    ToolbarUndoBusy = 0;
    // Set whether or not the step found anything to change, as neither step reports back here.
    PageModified = 1;
    CanvasSnapshotValid = 0;
}

void RunCtrlCommand(int code, bool clearAfter) {
    // The Ctrl bit has to be set before the call and cleared after it, or input that follows could
    // be taken as typed with Ctrl held.
    CanvasModifierWord |= 4;
    HandleEditCtrlKey(code);
    if (clearAfter)
        CanvasModifierWord &= ~4;
}

// Drives the print panel through its own selection, hover and click functions, then prepares the
// image and raises the preview when the option is on.
void PrintFromToolbar() {
    ShowPrintPanel();
    HWND printPanel = PanelWindows[kPanelPrintWnd];
    SelectPrintRangeButton(printPanel);
    SetPrintWndHover(printPanel);
    HandlePrintWndClick(printPanel);
    PreparePrintImage();
    if (PrintPreviewOption && PanelWindows[kPanelPrtPrevWnd])
        ShowAndRaiseWindow(PanelWindows[kPanelPrtPrevWnd]);
    if (printPanel) {
        RECT r;
        GetWindowRect(printPanel, &r);
        // Both calls use screen coordinates, so the midpoint needs no conversion: a panel from 200
        // to 600 puts the pointer at x 400.
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
}

void OnPaint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kBarWidth, kBarHeight);
    for (int n = 1; n <= kProgButtonCount; n++)
        if (n != kTextModeButton)
            DrawButtonOnDc(&ProgButtonTable[n - 1], kProgButtons[n - 1].pictures[0], dc);
    EndPaint(window, &ps);
    // Drawn after EndPaint on a DC of its own, so the update region does not clip it.
    RefreshTextToggleButton();
}

void OnLButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    BringWindowToTop(window);
    const int hit = HitTestButtons(ProgButtonTable, x, y, kProgButtonCount, 1);
    // A press between the buttons marks none as pressed and goes to BeginPanelDrag, which does
    // nothing unless dragging is enabled.
    if (!hit) {
        BeginPanelDrag(window, &ProgDragAnchor, x, y);
        return;
    }
    ProgPressed = hit;
    ProgLeftPressed = 0;
    // While held, the TEXT button shows the opposite of the present mode: picture N when text mode
    // is on, S when it is off.
    if (hit == kTextModeButton)
        DrawProgButton(window, hit, TextTypingActive ? 0 : 2);
    else
        DrawProgButton(window, hit, 2);
}

// The TEXT button keeps its selected look while text mode is on.
bool TakesHoverLook(int n) {
    return n != kTextModeButton || !TextTypingActive;
}

// The look of the pressed button while held on it.
void DrawPressedLook(HWND window) {
    if (ProgPressed == kTextModeButton)
        DrawProgButton(window, ProgPressed, TextTypingActive ? 0 : 2);
    else
        DrawProgButton(window, ProgPressed, 2);
}

void OnMouseMove(HWND window, WPARAM keys, LPARAM lParam, int x, int y) {
    if (keys == MK_LBUTTON) {
        // During a picking mode a held move only keeps the copy cursor up; the buttons stay as
        // they are.
        if (IsPendingModeActive()) {
            if (CopyCursor)
                SetCursor(CopyCursor);
            return;
        }
        if (!ProgPressed)
            return;
        const int hit = HitTestButtons(ProgButtonTable, x, y, kProgButtonCount, 1);
        if (hit != ProgPressed && !ProgLeftPressed) {
            if (ProgPressed == kTextModeButton)
                DrawTextButtonState(window);
            else
                DrawProgButton(window, ProgPressed, 0);
            ProgLeftPressed = 1;
        } else if (hit == ProgPressed && ProgLeftPressed) {
            DrawPressedLook(window);
            ProgLeftPressed = 0;
            // Back on the held button: leaving the bar again puts it back.
            ProgHover = ProgPressed;
            TakePanelHover(window);
        }
        return;
    }
    if (!ShapePlacementMode && !ImagePlacementMode && !VideoPlacementMode && HotObject)
        ClearHotObject();
    // A free move takes the focus, so keys pressed with the pointer here arrive at this bar and go
    // on through HandleBarKey.
    SetFocus(window);
    RelayToTooltip(window, WM_MOUSEMOVE, keys, lParam, ProgTooltip);
    // Windows also sends WM_MOUSEMOVE while the pointer rests; such repeats stop here, after the
    // tooltip has had them.
    if (x == ProgLastMouse.x && y == ProgLastMouse.y)
        return;
    ProgLastMouse = POINT{x, y};
    const int hit = HitTestButtons(ProgButtonTable, x, y, kProgButtonCount, 1);
    if (DragPanel(window, &ProgDragAnchor, x, y))
        return;
    if (hit == ProgHover)
        return;
    if (ProgHover && TakesHoverLook(ProgHover))
        DrawProgButton(window, ProgHover, 0);
    ProgHover = hit;
    if (!hit) {
        // Gives the hover up without a kPanelHoverEnd message, since the button has already been
        // put out above.
        ReleasePanelHover(window);
        return;
    }
    // A button lit in another bar or panel goes out before this one lights.
    TakePanelHover(window);
    if (TakesHoverLook(hit))
        DrawProgButton(window, hit, 1);
}

// The pointer has left the bar, or another window's button took the hover.
void OnHoverEnd(HWND window) {
    // The high bit of GetAsyncKeyState tells that the left button is down at this moment.
    if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) && ProgPressed && !ProgLeftPressed) {
        // A button held down while the pointer goes away looks as when dragged off it.
        if (ProgPressed == kTextModeButton)
            DrawTextButtonState(window);
        else
            DrawProgButton(window, ProgPressed, 0);
        ProgLeftPressed = 1;
        // Already drawn as left, so the hover code below must not draw it a second time.
        if (ProgHover == ProgPressed)
            ProgHover = 0;
    }
    if (ProgHover && TakesHoverLook(ProgHover))
        DrawProgButton(window, ProgHover, 0);
    ProgHover = 0;
    ProgLastMouse = POINT{-1, -1};
    EndTooltipHover(ProgTooltip);
}

void OnLButtonUp(HWND window, int x, int y) {
    EndPlacementModes();
    // A release that ends a panel drag clicks nothing.
    if (!EndPanelDrag()) {
        ProgReleased = HitTestButtons(ProgButtonTable, x, y, kProgButtonCount, 1);
        // Copied and cleared before the command runs, so messages handled during the command find
        // no button held.
        const int pressed = ProgPressed;
        ProgPressed = 0;
        ProgLeftPressed = 0;
        if (ProgReleased) {
            // The button under the pointer is the hovered one again.
            ProgHover = ProgReleased;
            TakePanelHover(window);
        }
        // Press and release must fall on the same button: pressing 3 and releasing on 4 runs
        // nothing and only lights 4.
        if (ProgReleased && ProgReleased == pressed) {
            if (ProgReleased != kTextModeButton)
                DrawProgButton(window, ProgReleased, 1);
            ProgToolbarCommand(window, ProgReleased);
        } else if (ProgReleased && TakesHoverLook(ProgReleased)) {
            DrawProgButton(window, ProgReleased, 1);
        }
    }
    // Any release on the bar ends a picking mode, whether it hit a button or not.
    ClearPendingModes();
}

LRESULT CALLBACK ProgWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // The layout comes before the tooltips, which read the rows it fills.
        LayoutBarButtons(ProgButtonTable, kProgButtons, kProgButtonCount);
        ProgPressed = ProgReleased = ProgHover = ProgLeftPressed = 0;
        ProgLastMouse = POINT{-1, -1};
        ToolbarUndoBusy = 0;
        CreateProgTooltips(window);
        return 0;
    case WM_DESTROY:
        // Stops the hover timer while the window still exists and clears it as holder.
        ReleasePanelHover(window);
        ClearUndoHistory();
        if (ProgTooltip)
            DestroyWindow(ProgTooltip);
        ProgTooltip = 0;
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since OnPaint draws it; erasing first would flicker.
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN: {
        // Asked first, or a canvas drag released over the bar would run the bar's own release
        // handling.
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        const int x = LOWORD(lParam);
        const int y = HIWORD(lParam);
        if (message == WM_MOUSEMOVE)
            OnMouseMove(window, wParam, lParam, x, y);
        else if (message == WM_LBUTTONDOWN)
            OnLButtonDown(window, x, y);
        else if (message == WM_LBUTTONUP)
            OnLButtonUp(window, x, y);
        else
            EndPlacementModes();
        return 0;
    }
    case kPanelHoverEnd:
        OnHoverEnd(window);
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        // A non-zero answer ends the cursor handling, so the arrow stays.
        return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return HandleBarKey(message, wParam, lParam, 111);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

void RegisterProgWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = ProgWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "ProgWnd";
    RegisterClassA(&wc);
}

// RegisterProgWnd must have run with the same instance. Without WS_VISIBLE the bar starts hidden.
HWND CreateProgWnd(HINSTANCE instance, HWND mainWindow) {
    return CreateWindowExA(0, "ProgWnd", "ProgWnd", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, kBarWidth, kBarHeight,
                           mainWindow, 0, instance, nullptr);
}

void RefreshTextToggleButton() {
    // Harmless before the bar exists, as DrawProgButton returns on a null window.
    DrawTextButtonState(Toolbar());
}

// n is a button number counted from 1; other values do nothing.
void ProgToolbarCommand(HWND, int n) {
    switch (n) {
    case 1:
        FileNewCommand();
        GotoCurrentPageAfterLoad();
        break;
    case 2:
        FileOpenCommand();
        break;
    case 3:
        FileSaveCommand();
        break;
    case 4:
        PrintFromToolbar();
        break;
    case 5:
        ShowImageSaveOptionDialog(0);
        break;
    case 6:
        RunCtrlCommand(24, true);
        break;
    case 7:
        RunCtrlCommand(3, true);
        break;
    case 8:
        // The paste clears the Ctrl bit itself.
        RunCtrlCommand(22, false);
        break;
    case 9:
        // With no object selected, the button deletes the character after the caret instead.
        if (SelectionCount == 0)
            DeleteCharAfterCaret(EditCanvasWindow);
        else
            DeleteSelectedObjects(EditCanvasWindow);
        break;
    case 10:
        RunUndoOrRedo(false);
        break;
    case 11:
        RunUndoOrRedo(true);
        break;
    case 12:
        ToggleTextMode();
        break;
    case 13:
        RedrawCurrentPage();
        break;
    default:
        break;
    }
}
