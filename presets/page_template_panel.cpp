// The page-template panel "PgObjWnd", the right-hand panel of the Template task: fourteen
// cells of the page-template library in seven rows of two, the scroll bar over its fifty rows,
// the library's New, Open and Save copy buttons and the toggle that makes templates carry the
// page background. A click on a cell applies its template to the page, a drag from a used cell
// copies it to another cell or (released over the canvas) applies it, and selected objects
// dragged from the canvas onto a cell are stored there. The same panel picks the document's
// default page template for the default page properties panel.
#include "presets/page_template_panel.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/records.h"
#include "core/frame/bars.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "edit/selection_chain.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/page_templates.h"
#include "presets/preset_strip.h"
#include "presets/presets.h"
#include "presets/thumbnail_cells.h"
#include "render/pixel_helpers.h"

PgObjPanelState PgObjPanel = {};

namespace {

constexpr int kThumbPixels = kPageShaderThumbWidth * kPageShaderThumbHeight;

const ButtonEntry kButtonLayout[kPgObjButtonCount] = {
    {0, 0, 158, 13, 35, 35, 0},
    {0, 0, 198, 13, 35, 35, 0},
    {0, 0, 238, 13, 35, 35, 0},
    {0, 0, 13, 15, 120, 30, 0},
};

// N (rest), F (hover) and S (pressed) pictures of buttons 1..3.
const char *const kLibraryPictures[3][3] = {
    {"PROG\\NEWON.BMP", "PROG\\NEWOF.BMP", "PROG\\NEWOS.BMP"},
    {"PROG\\LOADN.BMP", "PROG\\LOADF.BMP", "PROG\\LOADS.BMP"},
    {"PROG\\SAVEN.BMP", "PROG\\SAVEF.BMP", "PROG\\SAVES.BMP"},
};

const char *TogglePicture(int look) {
    switch (look) {
    case kPgObjToggleFocus:
        return "COMMON\\BKGRF.BMP";
    case kPgObjToggleSelected:
        return "COMMON\\BKGRS.BMP";
    default:
        return "COMMON\\BKGRN.BMP";
    }
}

PgObjPanelState &S() {
    return PgObjPanel;
}

bool IsButton(int id) {
    return id >= 1 && id <= kPgObjButtonCount;
}

bool IsLibraryButton(int id) {
    return id >= kPgObjNewButton && id <= kPgObjSaveButton;
}

bool IsCell(int id) {
    return id >= kPgObjFirstCell && id <= kPgObjLastCell;
}

const ButtonEntry &CellRow(int id) {
    return S().cells[id - kPgObjFirstCell];
}

// ---- The looks of the items ------------------------------------------------------------------
void DrawToggle(int look) {
    if (S().window && S().buttonEnabled[kPgObjToggleButton])
        DrawPanelButton(&S().buttons[kPgObjToggleButton - 1], TogglePicture(look), S().window);
}

void DrawLibraryButton(int id, int index) {
    if (S().window && S().buttonEnabled[id])
        DrawPanelButton(&S().buttons[id - 1], kLibraryPictures[id - 1][index], S().window);
}

// At rest: a cell its raised frame (unless marked), the library buttons N, the toggle S while
// it is on and N while it is off.
void DrawRest(int id) {
    if (!S().window)
        return;
    if (IsCell(id)) {
        const ButtonEntry &r = CellRow(id);
        if (r.state == 0)
            DrawRaisedFrame(S().window, r.x, r.y, r.width, r.height, 3);
    } else if (IsLibraryButton(id)) {
        DrawLibraryButton(id, 0);
    } else if (id == kPgObjToggleButton) {
        DrawToggle(PgObjBackgroundToggle ? kPgObjToggleSelected : kPgObjToggleNormal);
    }
}

// Pressed: a cell sunken, the library buttons S, the toggle the state a click would give it.
void DrawPressed(int id) {
    if (!S().window)
        return;
    if (IsCell(id)) {
        const ButtonEntry &r = CellRow(id);
        DrawSunkenFrame(S().window, r.x, r.y, r.width, r.height, 3);
    } else if (IsLibraryButton(id)) {
        DrawLibraryButton(id, 2);
    } else if (id == kPgObjToggleButton) {
        DrawToggle(PgObjBackgroundToggle ? kPgObjToggleNormal : kPgObjToggleSelected);
    }
}

// The hover mark: a cell's highlight frame, the library buttons F, the toggle F while it is off.
void DrawHoverMark(int id) {
    if (!S().window)
        return;
    if (IsCell(id)) {
        const ButtonEntry &r = CellRow(id);
        DrawHighlightFrame(S().window, r.x, r.y, r.width, r.height, 3);
    } else if (IsLibraryButton(id)) {
        DrawLibraryButton(id, 1);
    } else if (id == kPgObjToggleButton && !PgObjBackgroundToggle) {
        DrawToggle(kPgObjToggleFocus);
    }
}

// The hover mark taken away: an unmarked cell its raised frame, the library buttons N, the
// toggle N while it is off (an on toggle keeps its look).
void RemoveHoverMark(int id) {
    if (!S().window)
        return;
    if (IsCell(id)) {
        DrawRest(id);
    } else if (IsLibraryButton(id)) {
        DrawLibraryButton(id, 0);
    } else if (id == kPgObjToggleButton && !PgObjBackgroundToggle) {
        DrawToggle(kPgObjToggleNormal);
    }
}

void SetHover(int id) {
    PgObjPanelState &s = S();
    if (id == s.hoverId)
        return;
    if (s.hoverId)
        RemoveHoverMark(s.hoverId);
    if (id)
        DrawHoverMark(id);
    s.hoverId = id;
    if (!s.window)
        return;
    if (id)
        TakePanelHover(s.window);
    else if (PanelHoverWindow() == s.window)
        ReleasePanelHover(s.window);
}

// ---- The gallery --------------------------------------------------------------------------------
void SetBarRange() {
    if (!S().bar)
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_POS;
    si.nMin = 0;
    si.nMax = kPgObjLastRow;
    si.nPos = S().row;
    SetScrollInfo(S().bar, SB_CTL, &si, TRUE);
}

void DrawSlotNumber(HDC dc, const ButtonEntry &cell, int slot) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", slot + 1);
    DrawTextInRect(dc, cell.x + 6, cell.y + 2, 100, 20, text, RGB(0, 0, 60), RGB(0, 0, 0), TRANSPARENT, 0);
    DrawTextInRect(dc, cell.x + 4, cell.y, 100, 20, text, RGB(255, 255, 128), RGB(0, 0, 0), TRANSPARENT, 0);
}

void DrawGallery(HDC given) {
    PgObjPanelState &s = S();
    if (!s.window)
        return;
    SetBarRange();
    std::vector<uint32_t> thumbnails(size_t{kPgObjCellCount} * kThumbPixels);
    if (!ReadPageShaderGallery(s.window, 2 * s.row, kPgObjCellCount, thumbnails.data()))
        return;
    HDC dc = given ? given : GetDC(s.window);
    if (!dc)
        return;
    for (int k = 0; k < kPgObjCellCount; ++k) {
        const ButtonEntry &cell = s.cells[k];
        DrawThumbnailCell(dc, cell, &thumbnails[size_t(k) * kThumbPixels], kPageShaderThumbWidth,
                          kPageShaderThumbHeight);
        DrawSlotNumber(dc, cell, 2 * s.row + k);
    }
    if (!given)
        ReleaseDC(s.window, dc);
    // The cell under the pointer keeps its mark over the fresh cells.
    if (IsCell(s.hoverId))
        DrawHoverMark(s.hoverId);
}

void Scroll(int code, int thumb) {
    PgObjPanelState &s = S();
    const int target = PgObjWndScrollTarget(s.row, code, thumb);
    if (target < 0 || target == s.row)
        return;
    s.row = target;
    DrawGallery(0);
}

// ---- Painting -----------------------------------------------------------------------------------
void Paint(HWND window) {
    PgObjPanelState &s = S();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (dc) {
        PaintPanelTextureBackground(window, dc, kPgObjPanelWidth, kPgObjPanelHeight);
        DrawRaisedFrameOnDc(dc, kPgObjBarX, kPgObjBarY, kPgObjBarWidth, kPgObjBarHeight, 3);
        DrawGallery(dc);
        if (!PgObjPickingMode) {
            for (int id = 1; id <= kPgObjButtonCount; ++id) {
                if (!s.buttonEnabled[id])
                    continue;
                const char *picture =
                    id == kPgObjToggleButton
                        ? TogglePicture(PgObjBackgroundToggle ? kPgObjToggleSelected : kPgObjToggleNormal)
                        : kLibraryPictures[id - 1][0];
                DrawButtonOnDc(&s.buttons[id - 1], picture, dc);
            }
        }
    }
    EndPaint(window, &ps);
    if (PgObjPickingMode)
        DrawPanelTitleTab(window, "COMMON\\TEMPT.BMP");
    else if (IsButton(s.hoverId))
        DrawHoverMark(s.hoverId);
}

// ---- The canvas ---------------------------------------------------------------------------------
bool PlacementPending() {
    return ShapePlacementMode || ImagePlacementMode || VideoPlacementMode;
}

// A move or release of a press that began on the canvas goes on there, in its coordinates.
void PassMouseToCanvas(HWND window, UINT message, WPARAM wParam, int x, int y) {
    if (!EditCanvasWindow)
        return;
    POINT p{x, y};
    MapWindowPoints(window, EditCanvasWindow, &p, 1);
    SendMessageA(EditCanvasWindow, message, wParam,
                 static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y))));
}

// The canvas's press hit a selected object of the page that is in view: its drag may end here.
bool HotObjectIsSelectedInView() {
    if (!HotObject)
        return false;
    for (HGLOBAL h : CurrentChainObjects()) {
        if (h != HotObject)
            continue;
        LockedBlock<ObjectRecord> o(h);
        return o && (o->flags & ObjectSelected) && IsVisible(*o);
    }
    return false;
}

// The canvas's drag of its selection ended over the panel: its move band and ghost outlines go
// and it forgets the press and the hot object.
void EndCanvasObjectDrag() {
    EndStripCanvasDrag();
    if (GhostFramesShown && EditCanvasWindow) {
        if (HDC dc = GetDC(EditCanvasWindow)) {
            HideMoveGhostFrames(dc, CanvasPointerPos.x - SelectionDragOrigin.x,
                                CanvasPointerPos.y - SelectionDragOrigin.y);
            ReleaseDC(EditCanvasWindow, dc);
        }
    }
    GhostFramesShown = 0;
    SelectionDragActive = 0;
    RubberBandActive = 0;
    ForgetHotObject();
}

void EndTemplateDrag() {
    PendingModes[kPendingPageObject] = 0;
    PageTemplateDrag = 0;
}

// ---- Clicks and drops ---------------------------------------------------------------------------
void RunLibraryCommand(int id) {
    int (*const commands[3])(HWND) = {NewPageShaderLibrary, OpenPageShaderLibrary, SavePageShaderLibraryAs};
    // The dialog needs the whole screen; a held pointer is held again afterwards.
    RECT clip{};
    GetClipCursor(&clip);
    ClipCursor(nullptr);
    commands[id - 1](S().window);
    DrawGallery(0);
    ClipCursor(&clip);
}

// The default template picked: taken only when its page file is there.
void PickDefaultTemplate(int slot) {
    char path[256] = "";
    if (!ReadPageShaderPath(slot - 1, path))
        return;
    path[sizeof path - 1] = 0;
    if (!path[0] || !FileReadable(path))
        return;
    DocumentSettings.defaultPage.attr54 = static_cast<uint16_t>(slot);
    LeaveDefaultTemplatePicker();
}

void ClickCell(int slot) {
    if (PgObjPickingMode) {
        PickDefaultTemplate(slot);
        return;
    }
    if (SelectionCount > 0)
        DeselectAllCommand();
    ApplyPageShader(slot - 1, 0);
}

void ClickToggle() {
    if (!PgObjBackgroundToggle) {
        PgObjBackgroundToggle = 1;
    } else {
        PgObjBackgroundToggle = 0;
        DrawToggle(kPgObjToggleFocus);
    }
    S().hoverId = kPgObjToggleButton;
    if (S().window)
        TakePanelHover(S().window);
}

// A selection dragged from the canvas was released over the panel.
void DropSelection(int released, int slot) {
    if (IsCell(released)) {
        UpdateSelectionBounds();
        if (SelectionCount > 0 && HotObject && IsObjectSelected(HotObject) &&
            !StoreSelectionAsPageShader(S().window, slot - 1)) {
            EndCanvasObjectDrag();
            return;
        }
    }
    EndCanvasObjectDrag();
    DrawGallery(0);
}

// The completed click or drop of pressed item p released over item r.
void CompleteClick() {
    PgObjPanelState &s = S();
    const int p = s.pressedId;
    const int r = s.releasedId;
    if (p && p != r)
        DrawRest(p);
    int slot = 0;
    if (IsCell(r) || IsLibraryButton(r)) {
        if (s.hoverId && s.hoverId != r)
            RemoveHoverMark(s.hoverId);
        DrawHoverMark(r);
        s.hoverId = r;
        if (s.window)
            TakePanelHover(s.window);
        if (IsCell(r)) {
            slot = (r - 10) + 2 * s.row;
            s.lastSlot = slot;
        }
    }
    if (p == 0) {
        DropSelection(r, slot);
    } else if (p == r) {
        if (IsCell(r))
            ClickCell(slot);
        else if (IsLibraryButton(r))
            RunLibraryCommand(r);
        else if (r == kPgObjToggleButton)
            ClickToggle();
    } else if (PendingModes[kPendingPageObject] && IsCell(p) && IsCell(r)) {
        if (CopyPageShaderToSlot(s.window, PgObjWndSlotOfCell(p), PgObjWndSlotOfCell(r)))
            DrawGallery(0);
    }
    s.pressedId = 0;
    s.leftPressed = 0;
}

// ---- Mouse and keys -----------------------------------------------------------------------------
void Press(int id) {
    PgObjPanelState &s = S();
    s.leftPressed = 0;
    if (s.hoverId == id)
        s.hoverId = 0;
    s.pressedId = id;
    DrawPressed(id);
    if (IsCell(id) && IsPageShaderSlotUsed(PgObjWndSlotOfCell(id))) {
        PendingModes[kPendingPageObject] = 1;
        PageTemplateDrag = 1;
        PageTemplateDragSlot = id;
    }
}

// While the button is held the pressed item shows whether a release would click it.
void TrackPress(int hit) {
    PgObjPanelState &s = S();
    const int p = s.pressedId;
    if (!p)
        return;
    if (hit != p && !s.leftPressed) {
        DrawRest(p);
        s.leftPressed = 1;
    } else if (hit == p && s.leftPressed) {
        DrawPressed(p);
        s.leftPressed = 0;
    }
}

// A move without the button while an item is still pressed: the press was released over
// another window. It clicks nothing any more and its template drag is over.
void ForgetPressReleasedElsewhere() {
    PgObjPanelState &s = S();
    if (!s.pressedId)
        return;
    if (!s.leftPressed)
        DrawRest(s.pressedId);
    s.pressedId = 0;
    s.leftPressed = 0;
    if (PendingModes[kPendingPageObject])
        EndTemplateDrag();
}

void OnMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
    PgObjPanelState &s = S();
    const int x = CanvasPointWord(LOWORD(lParam));
    const int y = CanvasPointWord(HIWORD(lParam));
    if (CanvasButtonDown) {
        PassMouseToCanvas(window, WM_MOUSEMOVE, wParam, x, y);
        return;
    }
    if (!PlacementPending() && HotObject)
        ClearHotObject();
    if (GetFocus() != window && PanelMayTakeFocus(window))
        SetFocus(window);
    if (s.tooltip)
        RelayToTooltip(window, WM_MOUSEMOVE, wParam, lParam, s.tooltip);
    const int hit = PgObjWndHitTest(x, y);
    if (DragPanel(window, &s.dragAnchor, x, y))
        return;
    if ((wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == MK_LBUTTON) {
        if (IsPendingModeActive()) {
            if (CopyCursor)
                SetCursor(CopyCursor);
            SetHover(hit);
        } else {
            TrackPress(hit);
        }
    } else if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
        ForgetPressReleasedElsewhere();
        SetHover(hit);
    }
}

void OnButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    const int hit = PgObjWndHitTest(x, y);
    if (!hit) {
        // A press outside the items forgets the last one, so no later release clicks it.
        S().pressedId = 0;
        BeginPanelDrag(window, &S().dragAnchor, x, y);
        return;
    }
    Press(hit);
}

void OnButtonUp(HWND window, WPARAM wParam, int x, int y) {
    EndPlacementModes();
    if (CanvasButtonDown && !HotObjectIsSelectedInView()) {
        PassMouseToCanvas(window, WM_LBUTTONUP, wParam, x, y);
        return;
    }
    // A drag that began on the canvas is no click of an item pressed here earlier.
    if (CanvasButtonDown)
        S().pressedId = 0;
    if (!EndPanelDrag()) {
        S().releasedId = PgObjWndHitTest(x, y);
        CompleteClick();
    }
    ClearPendingModes();
    PageTemplateDrag = 0;
}

void OnRightButton(HWND window, int x, int y) {
    EndPlacementModes();
    const int cell = HitTestButtons(S().cells, x, y, kPgObjCellCount, kPgObjFirstCell);
    if (!cell) {
        if (PgObjPickingMode)
            LeaveDefaultTemplatePicker();
        return;
    }
    ShowDropListAt(window, x, y);
    const int slot = PgObjWndSlotOfCell(cell);
    S().contextSlot = slot + 1;
    SetHover(0);
    SetHover(cell);
    GalleryContextSlot = slot;
    RBEditTarget = kRBEditPageTemplates;
}

void OnKey(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsHelpKeyPress(message, wParam)) {
        ShowHelp(HH_HELP_CONTEXT, kPgObjHelpContext);
        return;
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE && PgObjPickingMode) {
        LeaveDefaultTemplatePicker();
        return;
    }
    if (EditCanvasWindow)
        SendMessageA(EditCanvasWindow, message, wParam, lParam);
}

// ---- Creation -----------------------------------------------------------------------------------
void OnCreate(HWND window) {
    PgObjPanelState &s = S();
    std::memset(&s, 0, sizeof s);
    s.window = window;
    PgObjWindow = window;
    for (int id = 1; id <= kPgObjButtonCount; ++id) {
        s.buttonEnabled[id] = 1;
        s.tooltipEnabled[id] = 1;
    }
    // Until the panel is enabled again only the background toggle explains itself.
    for (int id = kPgObjNewButton; id <= kPgObjSaveButton; ++id)
        s.tooltipEnabled[id] = 0;
    for (int i = 0; i < kPgObjButtonCount; ++i)
        s.buttons[i] = kButtonLayout[i];
    for (int k = 0; k < kPgObjCellCount; ++k)
        s.cells[k] = ButtonEntry{0, 0, 20 + 118 * (k % 2), 55 + 84 * (k / 2), 98, 74, 0};
    SetDefaultPageShaderPath();
    s.bar = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, kPgObjBarX, kPgObjBarY,
                            kPgObjBarWidth, kPgObjBarHeight, window, 0, ProgramInstance, nullptr);
    SetBarRange();
    CreatePgObjTooltips(window);
}

void OnDestroy(HWND window) {
    PgObjPanelState &s = S();
    if (s.window != window)
        return;
    if (PanelHoverWindow() == window)
        ReleasePanelHover(window);
    if (ConfinedCursorWindow() == window)
        ConfineCursorToWindow(0);
    CloseTooltip(s.tooltip);
    s.tooltip = 0;
    s.bar = 0;
    s.window = 0;
    PgObjWindow = 0;
    PgObjPickingMode = 0;
}

LRESULT CALLBACK PgObjWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PgObjPanelState &s = S();
    const int x = CanvasPointWord(LOWORD(lParam));
    const int y = CanvasPointWord(HIWORD(lParam));
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_DESTROY:
        OnDestroy(window);
        break;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_VSCROLL:
        Scroll(LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(window, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnButtonDown(window, x, y);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(window, wParam, x, y);
        return 0;
    case WM_RBUTTONDOWN:
        OnRightButton(window, x, y);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        OnKey(message, wParam, lParam);
        return 0;
    case WM_KILLFOCUS:
        SetHover(0);
        break;
    case kPanelHoverEnd:
        if (s.hoverId)
            RemoveHoverMark(s.hoverId);
        s.hoverId = 0;
        EndTooltipHover(s.tooltip);
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

// ---- The panel's steps --------------------------------------------------------------------------
int PgObjWndHitTest(int x, int y) {
    const PgObjPanelState &s = S();
    return HitTestEnabledThenButtons(x, y, s.buttons, kPgObjButtonCount, 1, s.buttonEnabled, s.cells,
                                     kPgObjCellCount, kPgObjFirstCell);
}

int PgObjWndScrollTarget(int row, int code, int thumb) {
    // Lines move one row, pages three; the last seven rows stay on the screen.
    return PresetStripScrollTarget(row, code, thumb, kPgObjLastRow, 3);
}

int PgObjWndSlotOfCell(int cell) {
    if (!IsCell(cell))
        return -1;
    return 2 * S().row + (cell - kPgObjFirstCell);
}

void CreatePgObjTooltips(HWND panel) {
    PgObjPanelState &s = S();
    if (!panel)
        return;
    if (s.tooltip)
        CloseTooltip(s.tooltip);
    s.tooltip = CreateBarTooltip(panel);
    if (!s.tooltip)
        return;
    for (int id = 1; id <= kPgObjButtonCount; ++id)
        if (s.tooltipEnabled[id])
            AddBarTool(s.tooltip, panel, s.buttons[id - 1], UINT(id), TooltipSlotText(kTooltipPgObj, id - 1));
}

void LeaveDefaultTemplatePicker() {
    PgObjPanelState &s = S();
    PgObjPickingMode = 0;
    EnablePgObjWnd(1);
    const HWND back = s.pickerReturn;
    s.pickerReturn = 0;
    if (s.window)
        InvalidateRect(s.window, nullptr, FALSE);
    if (back && back != s.window) {
        // The panel that asked shows what was picked.
        InvalidateRect(back, nullptr, FALSE);
        ShowMainPanel(back);
    }
    ConfineCursorToWindow(0);
}

// ---- What the program calls ---------------------------------------------------------------------
void RegisterPgObjWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = PgObjWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "PgObjWnd";
    RegisterClassA(&wc);
}

HWND CreatePgObjWnd(HINSTANCE instance, HWND mainWindow) {
    return CreateWindowExA(0, "PgObjWnd", "PgObjWnd", WS_CHILD | WS_CLIPSIBLINGS, kPgObjPanelX, kPgObjPanelY,
                           kPgObjPanelWidth, kPgObjPanelHeight, mainWindow, 0, instance, nullptr);
}

void EnablePgObjWnd(int enable) {
    PgObjPanelState &s = S();
    CloseTooltip(s.tooltip);
    s.tooltip = 0;
    for (int id = 1; id <= kPgObjButtonCount; ++id) {
        s.buttonEnabled[id] = enable ? 1 : 0;
        s.tooltipEnabled[id] = enable ? 1 : 0;
    }
    if (!enable) {
        SetDefaultPageShaderPath();
        if (IsButton(s.hoverId))
            s.hoverId = 0;
    }
    CreatePgObjTooltips(s.window);
}

void SetPgObjWndHover(int item) {
    SetHover(IsButton(item) || IsCell(item) ? item : 0);
}

void HandlePgObjWndClick(int item) {
    // The canvas took the release of a template dragged from a cell: a click on that cell.
    S().releasedId = item;
    CompleteClick();
    EndTemplateDrag();
}

void DrawPgObjGallery(HWND panel, HDC dc) {
    if (panel && panel == S().window)
        DrawGallery(dc);
}

int OpenDefaultTemplatePicker() {
    PgObjPanelState &s = S();
    if (!s.window)
        return 0;
    if (!PgObjPickingMode && CurrentMainPanel != s.window)
        s.pickerReturn = CurrentMainPanel;
    PgObjPickingMode = 1;
    EnablePgObjWnd(0);
    SetHover(0);
    InvalidateRect(s.window, nullptr, FALSE);
    ShowMainPanel(s.window);
    ConfineCursorToWindow(s.window);
    return 1;
}
