// The canvas's process-wide words: its modes, the hot object, the selection's count and
// bounds, the current character format, the group view and navigation words. Declared in
// edit/edit.h; every part of the canvas and its panels reads and writes them.
#include "core/document/records.h"
#include "edit/edit.h"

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

// ---- What the toolbar, the task bar and the file commands read ----------------------------
HWND PanelObjectPanel = 0;
int PanelObjectSwitching = 0;
HRGN CanvasClipRegion = 0;
int DocumentLoading = 0;
