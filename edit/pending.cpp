// Stand-ins for the edit canvas and object editing until they are built. Each does the least
// that keeps the program starting, running its menu and closing; a command a user reaches by
// the menu, the toolbar or a key says in a box that it is not available yet.
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/files/file_commands.h"
#include "core/files/image_file.h"
#include "core/frame/pending_panel.h"
#include "core/settings/config.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "core/shell/pending_command.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "playout/playout.h"
#include "render/engine.h"
#include <cstdio>
#include <cstring>
#include <string>

// ---- Panels: only their backgrounds --------------------------------------------------------
TAVIREX_PENDING_PANEL(LayerWnd, GRAY_BRUSH, CS_BYTEALIGNCLIENT, Child, 730, 0, 286, 72)
TAVIREX_PENDING_PANEL(GridWnd, GRAY_BRUSH, CS_BYTEALIGNCLIENT, Child, 730, 0, 286, 72)
TAVIREX_PENDING_PANEL(GrupNavWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 0, 286, 72)
TAVIREX_PENDING_PANEL(GrupSubWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 738, 79, 272, 285)
TAVIREX_PENDING_PANEL(RBEditWnd, WHITE_BRUSH, CS_BYTEALIGNWINDOW, Popup, 0, 0, 100, 120)

// ---- Canvas words --------------------------------------------------------------------------
int CanvasModifierWord = 0;
int CanvasInputHold = 0;
int CanvasButtonDown = 0;
int ShapePlacementMode = 0;
int ImagePlacementMode = 0;
int VideoPlacementMode = 0;
HGLOBAL HotObject = 0;
int CanvasSnapshotValid = 0;
int SelectionCount = 0;
RECT SelectionRect = {0, 0, 0, 0};
int GroupCommandNumber = 0;
int TextTypingActive = 0;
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
uint32_t GroupNavGroupMask = 0;

// ---- Selection and menu commands -----------------------------------------------------------
void ShowLayerWnd() {
    ShowCommandNotAvailable(0, "Group Menu");
}
void ShowGridWnd() {
    ShowCommandNotAvailable(0, "Option Menu");
}
namespace {
const char *GroupCommandName() {
    static const char *const kNames[] = {
        "Group Select", "Group Deselect", "Group Hide",   "Group Show",
        "Group Lock",   "Group Unlock",   "Group Top",    "Group Bottom",
        "Group Up",     "Group Down",     "Group MoveTo", "Group Object Navigation",
    };
    const int n = GroupCommandNumber;
    return n >= 1 && n <= 12 ? kNames[n - 1] : "Group";
}
} // namespace
void OpenGroupCommandPanel() {
    ShowCommandNotAvailable(0, GroupCommandName());
}
int GroupCommandFirstGroup = 0;
int GroupCommandLastGroup = 0;
// The number keys after Shift+Fn: one box for the run of groups, at its last call.
void ApplyGroupCommand(uint16_t) {
    if (GroupCommandLastGroup)
        ShowCommandNotAvailable(0, GroupCommandName());
}
void RedrawGridWndButtons(HWND) {}
void DrawEditOverlays(HDC, int) {}
void DrawGuideLines(HDC, int) {}

// ---- What the toolbar and the task bar call ------------------------------------------------
HWND PanelObjectPanel = 0;
int PanelObjectSwitching = 0;
HRGN CanvasClipRegion = 0;

// ---- What the file commands call -----------------------------------------------------------
int DocumentLoading = 0;
void ResetGroupNavigation() {}

// ---- What the page commands call -----------------------------------------------------------
// The canvas keeps no guide lines of its own yet.
void ForgetGuideLinePositions() {}
