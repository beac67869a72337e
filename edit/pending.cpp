// Stand-ins for the edit canvas and object editing until they are built. Each does the least
// that keeps the program starting, running its menu and closing.
#include "core/settings/config.h"
#include "core/shell/draw_utils.h"
#include "core/files/image_file.h"
#include "core/shell/main_window.h"
#include "core/document/page_store.h"
#include "core/frame/pending_panel.h"
#include "core/document/record_ops.h"
#include "core/shell/startup.h"
#include "core/document/undo.h"
#include "edit/edit.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "playout/playout.h"
#include "render/engine.h"
#include <cstdio>
#include "core/files/file_commands.h"
#include "pages/pages.h"

// ---- Panels: only their backgrounds --------------------------------------------------------
TAVIREX_PENDING_PANEL(LayerWnd, GRAY_BRUSH, CS_BYTEALIGNCLIENT, Child, 730, 0, 286, 72)
TAVIREX_PENDING_PANEL(GridWnd, GRAY_BRUSH, CS_BYTEALIGNCLIENT, Child, 730, 0, 286, 72)
TAVIREX_PENDING_PANEL(GrupNavWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 0, 286, 72)
TAVIREX_PENDING_PANEL(GrupSubWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 738, 79, 272, 285)
TAVIREX_PENDING_PANEL(RBEditWnd, WHITE_BRUSH, CS_BYTEALIGNWINDOW, Popup, 0, 0, 100, 120)

// ---- The canvas ----------------------------------------------------------------------------
// Paints black (its class background) and runs the start-up timers.

namespace {
int g_engineStartCause = 0;
}

LRESULT CALLBACK MainEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        // The play words have no reader until play is built; reading makes the file.
        DocFileHeader playResolution;
        SetDefaultPlayResolution(&playResolution);
        ReadPlayResolutionInfo(&playResolution);
        g_engineStartCause = StartRenderEngine();
        if (g_engineStartCause == 0)
            SetTimer(window, kCanvasInvalidateTimer, 500, nullptr);
        else
            SetTimer(window, kCanvasEngineFailedTimer, 1000, nullptr);
        return 0;
    }
    case WM_TIMER:
        switch (wParam) {
        case kCanvasStartupTimer:
            if (RunStartupShowStep(window))
                KillTimer(window, wParam);
            return 0;
        case kCanvasOpenDefaultTimer:
            KillTimer(window, wParam);
            RunStartupOpenStep(window);
            return 0;
        case kCanvasInvalidateTimer:
            KillTimer(window, wParam);
            InvalidateMainWindows();
            return 0;
        case kCanvasEngineFailedTimer:
            KillTimer(window, wParam);
            ReportRenderEngineFailure(window, g_engineStartCause);
            return 0;
        case kCanvasRefocusTimer:
            KillTimer(window, wParam);
            CanvasInputHold = 0;
            SetFocus(window);
            return 0;
        default:
            KillTimer(window, wParam);
            return 0;
        }
    case WM_DESTROY:
        CloseSerialPortDrained();
        FreeRenderEngine();
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// ---- Canvas words --------------------------------------------------------------------------
int CanvasModifierWord = 0;
int CanvasInputHold = 0;
int CanvasButtonDown = 0;
int ShapePlacementMode = 0;
int ImagePlacementMode = 0;
int VideoPlacementMode = 0;
HGLOBAL HoverObject = 0;
int CanvasSnapshotValid = 0;
int SelectedObjectCount = 0;
RECT SelectionRect = {0, 0, 0, 0};
int GroupCommandNumber = 0;
int TextTypingOn = 0;
int TopRightPanelChoice = 0;
HGLOBAL PanelObject = 0;
POINT CanvasPlacementPoint = {0, 0};
CharAttrRecord CurrentCharFormat;
int CanvasPaintingFlag = 0;
int InEffectsShownFlag = 0;
int PendingEffectFlag = 0;
uint16_t GroupViewMask = 2047;
HGLOBAL GroupNavHighlightObject = 0;
int GroupNavHighlightMode = 0;
int GroupNavGroupCount = 0;

// ---- Canvas life ---------------------------------------------------------------------------
// Only the pattern brushes, the picture filters and the one-page document, which the splash,
// the file dialogs and the page store need.
void InitEditEnvironment() {
    CreateSolidPatternBrushes();
    InitImageKitAndFilters();
    ResetDocumentToOnePage();
}

void FreeEditEnvironment() {
    FreePageContents(&CurrentPage);
    FreeDocumentPageLists();
    DeleteSolidPatternBrushes();
}

int StopPageMedia() {
    return PlayingFlag ? 1 : 0;
}
void CancelResizeMode() {}

// ---- Selection and menu commands -----------------------------------------------------------
void SelectAllCommand() {}
void DeselectAllCommand() {}
void ToggleSelectionCommand() {}
int DeselectAllObjects() {
    SelectedObjectCount = 0;
    return 0;
}
int DeselectObjectsNotOfKinds(int, int) {
    return 0;
}
int UpdateSelectionBounds() {
    return SelectedObjectCount;
}
void EnterResizeMode() {}
void AlignSelectedTops() {}
void AlignSelectedMiddles() {}
void AlignSelectedBottoms() {}
void AlignSelectedLefts() {}
void AlignSelectedCentres() {}
void AlignSelectedRights() {}
void HideObjectsCommand() {}
void ShowAllObjectsCommand() {}
void LockObjectsCommand() {}
void UnlockAllObjectsCommand() {}
void RecordSelectedObjectsDeletion() {}
int DeleteSelectedObjects(HWND) {
    return 0;
}
void HandleEditCtrlKey(int) {}
void ShowLayerWnd() {}
void ShowGridWnd() {}
void OpenGroupCommandPanel() {}
void RedrawGridWndButtons(HWND) {}
void DrawEditOverlays(HDC, int) {}
void DrawGuideLines(HDC, int) {}

// ---- Hover, placement and text typing ------------------------------------------------------
void ClearHotObject() {
    HoverObject = 0;
}
void DrawHotObjectFrameOnDc(HDC, int) {}
void EndPlacementModes() {
    ShapePlacementMode = ImagePlacementMode = VideoPlacementMode = 0;
}
void EndTextEdit() {
    TextTypingOn = 0;
}
void ShowTextCaret() {
    TextTypingOn = 1;
}
void DeleteCharAfterCaret(HWND) {}

// ---- Objects -------------------------------------------------------------------------------
// No character measuring here yet: the line's own box.
void GetTextLineRect(const ObjectRecord *line, RECT *out) {
    if (!out)
        return;
    if (!line) {
        *out = RECT{0, 0, 0, 0};
        return;
    }
    const LONG x = line->x, y = line->y;
    *out = RECT{x, y - line->height, x + line->width, y + line->descent};
}
// No character selection is tracked yet.
int GetSelectedCharsRect(const ObjectRecord *, RECT *) {
    return 0;
}
void DrawSelectionFrame(HDC, const RECT *) {}
void DrawLinkTargetFrame(HDC, const RECT *) {}

// ---- What the toolbar and the task bar call ------------------------------------------------
HWND PanelObjectPanel = 0;
int PanelObjectSwitching = 0;
HRGN CanvasClipRegion = 0;
void FlushPendingMoveUndo() {
    FlushPendingKeyboardMove();
}
void RedrawCurrentPage() {}
void DeselectObjectHandle(HGLOBAL) {}
HCURSOR CopyCursor = 0;

// ---- What the file commands call -----------------------------------------------------------
// The document part: pages, play settings and name; the canvas's own state is not built yet.
int DocumentLoading = 0;
void ResetDocument() {
    ClearWorkingPageAndList();
    ResetDocumentToOnePage();
    ResetDocumentPlaySettings();
    if (!DocumentPath[0])
        std::snprintf(DocumentPath, sizeof DocumentPath, "%s\\DEFAULT.EDT", GetDocumentEditFolder());
    PageModified = 0;
    DocumentModified = 0;
    SetMainWindowTitle(DocumentPath);
}
void ResetGroupNavigation() {}
