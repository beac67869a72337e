// The edit canvas and object editing: what the rest of the program may call. Answered by
// edit/pending.cpp until the canvas is built.
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

// ---- Windows -------------------------------------------------------------------------------
// The canvas "MainEdit" and the panels of this module.
LRESULT CALLBACK MainEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterLayerWnd(HINSTANCE instance);
HWND CreateLayerWnd(HINSTANCE instance, HWND mainWindow);
void RegisterGridWnd(HINSTANCE instance);
HWND CreateGridWnd(HINSTANCE instance, HWND mainWindow);
void RegisterGrupNavWnd(HINSTANCE instance);
HWND CreateGrupNavWnd(HINSTANCE instance, HWND mainWindow);
void RegisterGrupSubWnd(HINSTANCE instance);
HWND CreateGrupSubWnd(HINSTANCE instance, HWND mainWindow);
void RegisterRBEditWnd(HINSTANCE instance);
HWND CreateRBEditWnd(HINSTANCE instance, HWND mainWindow);

// ---- Canvas life ---------------------------------------------------------------------------
// Edit environment of start-up (pattern brushes, cursors, filters, an empty document) and
// its release when the main window goes.
void InitEditEnvironment();
void FreeEditEnvironment();
// A device bitmap of the menu background picture, or 0; the caller owns it.
HBITMAP LoadMenuBackgroundBitmap(HWND window, const char *path);
// 1 while playing; otherwise stops the page's media and returns 0.
int StopPageMedia();
void CancelResizeMode();

// ---- Selection and menu commands -----------------------------------------------------------
void SelectAllCommand();
void DeselectAllCommand();
void ToggleSelectionCommand();
int DeselectAllObjects();
int DeselectObjectsNotOfKinds(int kindA, int kindB);
int UpdateSelectionBounds();
void EnterResizeMode();
void AlignSelectedTops();
void AlignSelectedMiddles();
void AlignSelectedBottoms();
void AlignSelectedLefts();
void AlignSelectedCentres();
void AlignSelectedRights();
void HideObjectsCommand();
void ShowAllObjectsCommand();
void LockObjectsCommand();
void UnlockAllObjectsCommand();
void RecordSelectedObjectsDeletion();
int DeleteSelectedObjects(HWND canvas);
// Control code 1..26 for Ctrl+A..Ctrl+Z.
void HandleEditCtrlKey(int controlCode);
void ShowLayerWnd();
void ShowGridWnd();
void OpenGroupCommandPanel();
void RedrawGridWndButtons(HWND gridPanel);
void DrawEditOverlays(HDC dc, int show);
void DrawGuideLines(HDC dc, int show);

// ---- Hover, placement and text typing ------------------------------------------------------
void ClearHotObject();
void DrawHotObjectFrameOnDc(HDC dc, int mode);
void EndPlacementModes();
void EndTextEdit();
void ShowTextCaret();
void DeleteCharAfterCaret(HWND canvas);

// ---- Objects -------------------------------------------------------------------------------
// Measures the character in its own font: overhang (+216) the negated A width, cell width
// (+218) W + 2e + 1, ascent and descent as measured, advance (+224) A + B + C. A space takes
// the cell width of "x", half its B + C as advance and no overhang, ascent or descent.
// 1 when measured; 0 (metrics zero) when its font cannot be measured.
int MeasureCharRecord(CharAttrRecord *character);
// Inclusive bounding rectangle of a text line measured from its characters.
void GetTextLineRect(const ObjectRecord *line, RECT *out);
// The run of selected characters of a text line; 0 when none is selected.
int GetSelectedCharsRect(const ObjectRecord *object, RECT *out);
// XOR frames drawn on the renderers' working bitmaps.
void DrawSelectionFrame(HDC dc, const RECT *rect);
void DrawLinkTargetFrame(HDC dc, const RECT *rect);

// ---- Canvas words --------------------------------------------------------------------------
extern int CanvasModifierWord;  // Shift 3, Ctrl 4, Alt 8
extern int CanvasButtonDown;    // a left press that began on the canvas is held
extern int ShapePlacementMode;  // a new shape waits for its place
extern int ImagePlacementMode;  // likewise a picture
extern int VideoPlacementMode;  // likewise a video
extern HGLOBAL HotObject;       // the object under the hover frame
extern int CanvasSnapshotValid; // 0 makes the next canvas paint redraw the page
extern int SelectionCount;      // visible selected objects
extern RECT SelectionRect;      // their union
extern int GroupCommandNumber;  // 1 to 12, the pending group command
extern int TextTypingActive;    // text is being typed into an object
// Set before a file dialog, a dialog or a picture save so that the click that closes it
// never reaches the page; the canvas's refocus timer (3025) clears it.
extern int CanvasInputHold;
extern int TopRightPanelChoice; // 0 the group (layer) panel, 1 the option (grid) panel
// The object a property panel has open (0 when none); DeleteObjectRecord leaves it alone.
extern HGLOBAL PanelObject;
// Where a new text object starts.
extern POINT CanvasPlacementPoint;
// The format typing gives new characters.
extern CharAttrRecord CurrentCharFormat;

// Canvas state the renderers read.
extern int CanvasPaintingFlag;          // the canvas is painting: breaks are polled
extern int InEffectsShownFlag;          // set after a page's first paint in editing
extern int PendingEffectFlag;           // a static walker passed an object with an in-effect
extern uint16_t GroupViewMask;          // 2047: all eleven group bits
extern HGLOBAL GroupNavHighlightObject; // drawn last by the canvas, forced
extern int GroupNavHighlightMode;
extern int GroupNavGroupCount;

// ---- What the toolbar and the task bar call ------------------------------------------------
// The panel of PanelObject (FontWnd, ShapeWnd, ImgeWnd or VideoWnd), 0 when none.
extern HWND PanelObjectPanel;
// Set while the canvas switches the open panel to another object.
extern int PanelObjectSwitching;
// The clip region that restricts canvas painting while a cover is shown, 0 when none.
extern HRGN CanvasClipRegion;
// Turns a pending keyboard move of the selection into undo steps; nothing when none is
// pending or one is being flushed.
void FlushPendingMoveUndo();
// Leaves the current page and enters it again.
void RedrawCurrentPage();
// Clears the selected bit of one object and refreshes the selection bounds.
void DeselectObjectHandle(HGLOBAL object);
// The cursor of a pending pick dragged over the bars (0 until the canvas loads it).
extern HCURSOR CopyCursor;

// ---- What the file commands call -----------------------------------------------------------
// Before a document is opened or created: releases the working page and the page store,
// starts a document of one blank page from the configuration's document part, resets the
// play settings, names it DEFAULT.EDT in the edit folder when it has no name, sets the title.
void ResetDocument();
// Forgets the group navigator's object and group positions.
void ResetGroupNavigation();

// ---- What the page commands call -----------------------------------------------------------
// Ends the canvas's drags, rubber band and pending placements.
void ResetCanvasModes();
// The guide lines of a newly entered page have not been drawn yet.
void ForgetGuideLinePositions();
// The grid panel's animation button: page changes play the objects' out-effects on the canvas.
extern int CanvasAnimationSwitch;
// A new memory DC like reference (the screen's when 0) holding a page-size bitmap with the
// page's background and its visible objects, in-effects not played; *previous is the bitmap
// the DC held before. The caller selects it back and deletes the page bitmap and the DC. 0
// when the bitmap cannot be made.
HDC RenderPageToMemoryDC(HDC reference, int *width, int *height, HBITMAP *previous, PageRecord *page);
// Set while a document is read; the canvas ignores input meanwhile.
extern int DocumentLoading;
