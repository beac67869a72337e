// Stand-ins for the services that start-up, the main window and shut-down call in parts of
// the program that are not built yet. Each keeps the name and the arguments its owner will
// give it and does the least that keeps the program starting, running its menu and
// closing; the owner replaces its entries here with the real ones.
#pragma once

#include <cstdint>

#include "core/records.h"
#include "platform/types.h"
#include "render/delay.h"
#include "render/engine.h"
#include "render/font_list.h"
#include "render/surfaces.h"

// ---- Sound and media ----------------------------------------------------------------------
// The start-up probe of the sound device: 1 when a primary buffer could be made. No sound
// output exists yet, so never.
int ProbeSoundDevice(HWND window);
// Sets the sound engine up on the main window; negative when it cannot.
int InitDirectSound(HWND mainWindow);
void StartSoundWorker();
// Tells the worker to leave its loop; WaitSoundWorkerEnded returns once its thread ended.
void StopSoundWorker();
void WaitSoundWorkerEnded();
// The background music's MCI notification.
void HandleMciNotify(WPARAM code);
// COM serves only the video graph.
void InitializeCom();
void UninitializeCom();

// ---- Edit canvas --------------------------------------------------------------------------
// Edit environment of start-up (pattern brushes, cursors, filters, an empty document) and
// its release when the main window goes. Here: the pattern brushes and the one-page
// document, which the splash and the page store need.
void InitEditEnvironment();
void FreeEditEnvironment();
// A device bitmap of the menu background picture, or 0.
HBITMAP LoadMenuBackgroundBitmap(HWND window, const char *path);
// 1 while playing; otherwise stops the page's media and returns 0.
int StopPageMedia();
void CancelResizeMode();
void ClearHotObject();
void EndPlacementModes();
int DeselectAllObjects();
int DeselectObjectsNotOfKinds(int kindA, int kindB);
int UpdateSelectionBounds();
void EndTextEdit();
void ShowTextCaret();
void DrawEditOverlays(HDC dc, int show);
void DrawGuideLines(HDC dc, int show);
void RedrawGridWndButtons(HWND gridPanel);

// Canvas words the main window reads and writes.
extern int CanvasModifierWord;  // Shift 3, Ctrl 4, Alt 8
extern int CanvasButtonDown;    // a left press that began on the canvas is held
extern int ShapePlacementMode;  // a new shape waits for its place
extern int ImagePlacementMode;  // likewise a picture
extern int VideoPlacementMode;  // likewise a video
extern HGLOBAL HoverObject;     // the object under the hover frame
extern int CanvasSnapshotValid; // 0 makes the next canvas paint redraw the page
extern int SelectedObjectCount; // visible selected objects
extern RECT SelectionRect;      // their union
extern int GroupCommandNumber;  // 1 to 12, the pending group command
extern int TextTypingOn;        // text is being typed into an object
extern int TopRightPanelChoice; // 0 the group (layer) panel, 1 the option (grid) panel

// ---- Render engine ------------------------------------------------------------------------
// Built: render/surfaces.h, render/engine.h, render/font_list.h, render/delay.h.

// ---- Pages --------------------------------------------------------------------------------
int CommitEditedPage(int pageNumber);
void StoreEditedPage(int pageNumber);
void SelectPageInStrip(int pageNumber);
void PageWndOnLButtonDown(HWND pagePanel, int button);
void PageWndOnLButtonUp(HWND pagePanel, int button);
int CountStripSelection();
void ClearStripCtrlHeld();
// True for WM_KEYDOWN of F1 with no Alt, Ctrl or Shift held.
bool IsHelpKeyPress(UINT message, WPARAM key);
// Runs DLG_PAGERANGE with the current page number as the proposed range.
void ShowPageRangeDialog();

// ---- Menu-resource pictures --------------------------------------------------------------
// The folder the panel pictures are taken from (SYS folder + "\MENURES\").
void SetMenuResourceFolder(const char *folder);
// Draws a picture of that folder at its natural size with its colour key.
void DrawPanelBitmap(HDC dc, const char *name, int x, int y);

// ---- Object panels ------------------------------------------------------------------------
// A copy of the bitmap with every channel raised by 40; 0 for 0.
HBITMAP MakeLightenedBitmapCopy(HBITMAP bitmap);

// ---- Configuration, tooltips, recent files, default data files ------------------------------
// 1 when SYS\KELMORA.CFG was read, 0 when defaults were built.
int LoadProgramConfig();
// Zero-fills the configuration, its Preferences copy and the document settings.
void ClearConfigurationRecords();
// Releases the effect sounds of the three default effect sets.
void FreeConfigurationSounds();
void OpenProgramConfigDialog(HWND owner);
// The EDIT and VIDEO folders of the open document's settings.
const char *GetDocumentEditFolder();
const char *GetDocumentVideoFolder();
void LoadTooltipTexts();
void LoadRecentFilesMenu(HWND mainWindow);
void SaveRecentFilesList();
void CreateMissingDataFiles(HWND mainWindow, HDC dc);
void ClearDataCreationNotice();
extern int DataCreationNoticeX;      // left edge of the notice picture
extern int DataCreationNoticeBottom; // its bottom edge
// 1 when it went on; 0 when the user cancelled (the program then keeps running).
int ConfirmExit();
// Opens the current document path; mode 0 without the file dialog.
void OpenDocumentDialog(HWND window, int mode);
void FreeObjectSnapshotList();

// ---- Global character records -----------------------------------------------------------
// The format new characters copy, the format typing uses, the font panel's snapshot and a
// working record.
extern CharAttrRecord CharFormatTemplate;
extern CharAttrRecord CurrentCharFormat;
extern CharAttrRecord FontPanelFormatSnapshot;
extern CharAttrRecord WorkingCharRecord;
// Prepares the template: default effects and format (the font list has no first entry to
// offer yet).
void InitCharFormatTemplate();

// ---- Tasks and bars -----------------------------------------------------------------------
void ActivatePageTask(int redraw);
void ActivateBackgroundTask();
void ClickTaskButton(int button);
void RefreshTextToggleButton();

// ---- Playout ------------------------------------------------------------------------------
extern int PlayingFlag;          // a document is being played
extern HWND DisplayWindowHandle; // the play display window while playing
extern int PlayBreakRequest;     // asks the play loop to stop
extern int PlayLoopKey;          // the key the play loop acts on next
extern int DisplayWindowKey;     // the key the display window acts on next
extern int DisplayStopFlag;      // the display window's stop request
extern int MultiFileMode;        // the on-air panel plays the play list
extern int ManualAdvance;        // 1 manual, 0 automatic page advance
int PreparePlayFiles();
int PrepareMultiFilePlay();
void SyncOnAirButtons(HWND onAirPanel);
