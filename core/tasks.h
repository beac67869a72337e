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

// ---- Menu-resource pictures ----------------------------------------------------------------
// The folder the panel pictures are taken from (SYS folder + "\MENURES\").
void SetMenuResourceFolder(const char *folder);
// Draws a picture of that folder at its natural size with its colour key.
void DrawPanelBitmap(HDC dc, const char *name, int x, int y);
