// The page-template panel "PgObjWnd": its layout, its state and the steps its window procedure
// takes, for the panel itself and its tests. Internal to presets/ (the rest of the program calls
// presets/presets.h and presets/page_templates.h).
// User-interface thread only.
#pragma once

#include "core/frame/panel_frame.h"
#include "platform/types.h"

// ---- Layout ------------------------------------------------------------------------------------
constexpr int kPgObjPanelX = 730;
constexpr int kPgObjPanelY = 73;
constexpr int kPgObjPanelWidth = 286;
constexpr int kPgObjPanelHeight = 649;
// Items: buttons 1..4 (New, Open and Save copy of the library, the background toggle) and the
// gallery cells 11..24.
constexpr int kPgObjButtonCount = 4;
constexpr int kPgObjNewButton = 1;
constexpr int kPgObjOpenButton = 2;
constexpr int kPgObjSaveButton = 3;
constexpr int kPgObjToggleButton = 4;
constexpr int kPgObjFirstCell = 11;
constexpr int kPgObjCellCount = 14;
constexpr int kPgObjLastCell = kPgObjFirstCell + kPgObjCellCount - 1;
// Fifty rows of two slots, seven rows shown: the first shown row runs 0..43.
constexpr int kPgObjRowCount = 50;
constexpr int kPgObjVisibleRows = 7;
constexpr int kPgObjLastRow = kPgObjRowCount - kPgObjVisibleRows;
// The scroll bar and its raised frame.
constexpr int kPgObjBarX = 255;
constexpr int kPgObjBarY = 57;
constexpr int kPgObjBarWidth = 16;
constexpr int kPgObjBarHeight = 578;
constexpr unsigned kPgObjHelpContext = 107;

// The looks of the background toggle (button 4).
constexpr int kPgObjToggleNormal = 201;
constexpr int kPgObjToggleFocus = 202;
constexpr int kPgObjToggleSelected = 203;

// ---- State -------------------------------------------------------------------------------------
struct PgObjPanelState {
    HWND window;
    HWND bar;
    HWND tooltip;
    int row;           // first shown row, 0..43
    int pressedId;     // the item the left button pressed (0 none)
    int releasedId;    // the item under the last release
    int hoverId;       // the item carrying the hover mark
    int leftPressed;   // the pointer has left the pressed item
    int lastSlot;      // 1-based slot of the last release on a cell, 0 none
    int contextSlot;   // 1-based slot of the last right click on a cell, 0 none
    HWND pickerReturn; // the right-hand panel current before picking began
    POINT dragAnchor;
    ButtonEntry buttons[kPgObjButtonCount];
    ButtonEntry cells[kPgObjCellCount];
    // Indexed from 1 (the framework's hit-test rule); [0] unused.
    int buttonEnabled[kPgObjButtonCount + 1];
    int tooltipEnabled[kPgObjButtonCount + 1];
};
extern PgObjPanelState PgObjPanel;

// ---- Steps -------------------------------------------------------------------------------------
// The item under a client point: enabled buttons first, then the cells (edges included); 0 none.
int PgObjWndHitTest(int x, int y);
// The row a WM_VSCROLL code asks for from row (thumb for the thumb codes); -1 for a code that
// moves nothing. Never below 0 nor past 43.
int PgObjWndScrollTarget(int row, int code, int thumb);
// The 0-based slot a cell shows at the current row; -1 for an id that is no cell.
int PgObjWndSlotOfCell(int cell);
// The tooltip control made again with one tool per button whose tooltip flag is set.
void CreatePgObjTooltips(HWND panel);
// Picking the default template ends (a pick, Esc or a right click outside the cells): the
// buttons come back and the panel current before is shown again with the pointer freed.
void LeaveDefaultTemplatePicker();
