// Tasks, the command toolbar and the task bar, and the panel framework's pieces the rest
// of the program calls.
#pragma once

#include "platform/types.h"

// ---- Windows -------------------------------------------------------------------------------
void RegisterProgWnd(HINSTANCE instance);
HWND CreateProgWnd(HINSTANCE instance, HWND mainWindow);
void RegisterTaskWnd(HINSTANCE instance);
HWND CreateTaskWnd(HINSTANCE instance, HWND mainWindow);

// ---- Tasks ---------------------------------------------------------------------------------
void ActivatePageTask(int redraw);
void ActivateTemplateTask();
void ActivateAnimationTask();
void ActivateEffectTask();
void ActivateOnAirTask(int rangeFlag);
void ActivateTextTask();
void ActivateShapeTask();
void ActivateImageTask();
void ActivateVideoTask();
void ActivateBackgroundTask();
void ClickTaskButton(int button);
void RefreshTextToggleButton();
// The print panel in the right column without a task change.
void ShowPrintPanel();
// Applies the open panel's pending values; 1 when there was a panel object.
int CommitSelectedObject();
// Takes back the open panel's pending values; 1 when there was a panel object.
int CancelSelectedObject();
// Ends the selection of the panel object and forgets it.
void EndObjectSelection();

// The current task: 1 Page, 2 Template, 3 Animation, 4 Effect, 5 OnAir, 6 Text, 7 Shape,
// 8 Image, 9 Background, 10 Video.
extern int TaskNumber;
// The last object tab chosen (6, 7, 8 or 10).
extern int LastObjectTab;
// The last value given to EnablePageModeCommands (1 at start).
extern int PageModeCommandsEnabled;
// The window shown over the canvas (EfftWnd) or 0.
extern HWND CanvasCoverWindow;
// The task bar's tab flags, indexed 1..10.
extern int TaskTabEnabled[11];
// Stops the page's videos, enables the colour and texture strips in the Text task only,
// redraws the old tab N and tab n S.
void SetCurrentTask(int n);
// The full task switch of the bar: sounds stopped, typing ended, the panel object and the
// page committed, then the task's activation.
void SelectTask(HWND bar, int n);
// Shrinks the first enlarged preset strip; 1 when one was shrunk.
int ShrinkExtendedPanel();
// Hides shown and shows next in its place (nothing when next is 0 or shown); *shown
// becomes next.
void SwapStripWindow(HWND *shown, HWND next);
void SetCanvasCover(HWND cover);
// The Play menu, the Export submenu, the text import and export, Effect Mode and Play Mode
// items and tabs 4 and 5 on (1) or off (0).
void EnablePageModeCommands(int enable);
// 0 when the play range lies inside the prepared dump; -1 when it was clamped or the dump
// could not be read.
int CheckPlayRangeAgainstDump();

// ---- Command toolbar -----------------------------------------------------------------------
// Runs button n's command (1..13).
void ProgToolbarCommand(HWND window, int n);
// Set while the toolbar's Undo or Redo runs.
extern int ToolbarUndoBusy;

// ---- Menu-resource pictures ----------------------------------------------------------------
// The folder the panel pictures are taken from (SYS folder + "\MENURES\").
void SetMenuResourceFolder(const char *folder);
// Draws a picture of that folder at its natural size with its colour key.
void DrawPanelBitmap(HDC dc, const char *name, int x, int y);
// The plain drawer: the picture stretched into (x, y, width, height), or at its own size when
// width or height is below 1. 1 when drawn; 0 for an empty name or a picture that cannot be
// read (nothing drawn).
int DrawPictureFile(HDC dc, const char *name, int x, int y, int width, int height);
// DrawPictureFile stretched into the rectangle (the panels' button drawer).
void DrawBitmapFileInRect(HDC dc, int x, int y, int width, int height, const char *name);
// The label drawer: blue channel as opacity, with a soft shadow; width or height below 1 means
// the picture's own size.
void DrawMenuResPicture(HDC dc, const char *name, int x, int y, int width, int height);
// The shade overlay over the menu background tiled with the offsets; width or height below 1
// means the picture's own size.
void DrawMenuResShadeOverlay(HDC dc, const char *name, int x, int y, int width, int height, int offsetX,
                             int offsetY);
