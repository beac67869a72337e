// The main frame window: class "Tavirex", title "Orvane Tavirex", 1024 x 768 with a fixed
// frame and the "MainMenu" bar. It creates every panel and the edit canvas, paints the
// splash and the frame round the canvas, forwards input to the canvas (or to the play
// windows while playing), dispatches the menu commands, runs the delayed play commands
// and closes the program.
#pragma once

#include <string>

#include "platform/types.h"

extern HWND MainWindow;
extern HWND EditCanvasWindow; // owner of most message boxes
extern HWND ToolbarWindow;    // "ProgWnd", kept by the main window itself

// The panels in the order the main window creates them; PanelWindows[i] is the window
// CreatePanelWindow made for kPanelClassNames[i] (0 until then).
enum PanelIndex : int {
    kPanelOAControlWnd,
    kPanelProgWnd,
    kPanelFshdWnd,
    kPanelTaskWnd,
    kPanelPgifWnd,
    kPanelPageAttrWnd,
    kPanelClipWnd,
    kPanelPgefWnd,
    kPanelPgtpWnd,
    kPanelShapeWnd,
    kPanelSshdWnd,
    kPanelCshdWnd,
    kPanelLayerWnd,
    kPanelGrupSubWnd,
    kPanelGridWnd,
    kPanelRBEditWnd,
    kPanelEshdWnd,
    kPanelImshWnd,
    kPanelPageWnd,
    kPanelPgObjWnd,
    kPanelColorWnd,
    kPanelTxtureWnd,
    kPanelImgeWnd,
    kPanelTrimWnd,
    kPanelEdtmWnd,
    kPanelEspdWnd,
    kPanelFontWnd,
    kPanelEfftWnd,
    kPanelBevelWnd,
    kPanelOnAirWnd,
    kPanelImgAdjWnd,
    kPanelFontSubWnd,
    kPanelOutAniWnd,
    kPanelShapeTypeWnd,
    kPanelAnimWnd,
    kPanelTshdWnd,
    kPanelBkgrWnd,
    kPanelBshdWnd,
    kPanelFmapWnd,
    kPanelObjAnimWnd,
    kPanelPgctWnd,
    kPanelVideoWnd,
    kPanelVshdWnd,
    kPanelDeftWnd,
    kPanelBsndWnd,
    kPanelLinkWnd,
    kPanelPrintWnd,
    kPanelGifAdjWnd,
    kPanelPrtPrevWnd,
    kPanelGrupNavWnd,
    kPanelObjListWnd,
    kPanelCount
};
extern HWND PanelWindows[kPanelCount];

// The panels of the current task (the task switching fills them): the right-column panel,
// the bar above the page and the strip below it.
extern HWND CurrentMainPanel;
extern HWND CurrentSecondBar;
extern HWND CurrentBottomStrip;
// 1 when panel index is the current right-column panel.
inline bool IsCurrentMainPanel(int index) {
    return CurrentMainPanel && CurrentMainPanel == PanelWindows[index];
}

// Menu background picture and its lightened copy (the panels' texture).
extern HBITMAP MenuBackgroundBitmap;
extern HBITMAP MenuBackgroundLightBitmap;

// The captioned default buttons' pictures (ten names, "COMMON\D_BACK1N.BMP" ...).
constexpr int kDefaultButtonBitmapCount = 10;
extern const char *DefaultButtonBitmapNames[kDefaultButtonBitmapCount];

// 1 until the first paint (which shows the splash).
extern int FirstPaintPending;
// A left press on the main window is held; where the last press was, in canvas coordinates.
extern int MainLeftButtonDown;
extern POINT LastButtonDownPoint;

// Mode words mirrored by the View and Play menus' radio groups.
extern int ViewGridMode;         // 0 Hide, 1 Box, 2 Grid, 3 Box & Grid
extern int AlignmentLineMode;    // 0 Hide, 1 Left, 2 Center, 3 Right, 4 Left & Right, 5 All
extern int SelectObjectTypeMode; // 0 Normal, 1 Text, 2 Shape, 3 Image, 4 Video

// Asked of a close while a document plays: the play loop posts WM_CLOSE again once it has
// unwound, and that close goes through without asking a second time.
extern int CloseWhenPlayEnds;

// The canvas: its place in the main window.
constexpr int kCanvasX = 45;
constexpr int kCanvasY = 157;

// The play commands' timers on the main window: 1000 + (command - 602).
constexpr UINT_PTR kFirstPlayTimer = 1000;
constexpr UINT_PTR kLastPlayTimer = 1005;
constexpr UINT kPlayCommandDelayMs = 500;

// Creates the main frame window and keeps its handle (0 when it cannot be made).
HWND CreateMainWindow(HINSTANCE instance);
// The title for an open document: the program's name, message entry 230 and the document's
// path as paths are shown (PathForDisplay).
std::string MainWindowTitle(const char *documentPath);
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Invalidates, without erasing, the main window, the toolbar, the task bar, the page
// information bar, the current task's three panels and the canvas.
void InvalidateMainWindows();
void ShowAndRaiseWindow(HWND window);
// The frame round the canvas from the four EditBar pictures.
void DrawEditBarFrame(HDC dc);
// Checks 94 + the top-right choice (0 group menu, 1 option menu), unchecks the other.
void UpdateGroupOptionMenuCheck(HWND window);

// Radio-group setters: uncheck the group, check first id + index, set the mode.
void SetViewGridMenu(HWND window, int index);
void SetAlignmentLineMenu(HWND window, int index);
void SetSelectObjectTypeMenu(HWND window, int index);
void SetPlayAdvanceMenu(HWND window, int index);
void SetViewGridMode(int mode);
void SetAlignmentLineMode(int mode);
void SetSelectObjectType(int mode);

// Shows the page panel and presses its First (502), Last (505) or Goto (506) button.
void GotoPageByMenu(UINT menuId);
void ToggleTextMode();

// Page > Delete: deletes a page range (the range of the last page copy when
// DeletePagesGivenRange is set, else one asked for) and shows the page that follows.
extern int DeletePagesGivenRange;
void DeletePages();
