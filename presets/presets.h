// Preset libraries and galleries: what the rest of the program may call. Answered by
// presets/pending.cpp until the strips and galleries are built.
#pragma once

#include "platform/types.h"

// ---- Windows -------------------------------------------------------------------------------
void RegisterClipWnd(HINSTANCE instance);
HWND CreateClipWnd(HINSTANCE instance, HWND mainWindow);
void RegisterCshdWnd(HINSTANCE instance);
HWND CreateCshdWnd(HINSTANCE instance, HWND mainWindow);
void RegisterFshdWnd(HINSTANCE instance);
HWND CreateFshdWnd(HINSTANCE instance, HWND mainWindow);
void RegisterSshdWnd(HINSTANCE instance);
HWND CreateSshdWnd(HINSTANCE instance, HWND mainWindow);
void RegisterTshdWnd(HINSTANCE instance);
HWND CreateTshdWnd(HINSTANCE instance, HWND mainWindow);
void RegisterBshdWnd(HINSTANCE instance);
HWND CreateBshdWnd(HINSTANCE instance, HWND mainWindow);
void RegisterVshdWnd(HINSTANCE instance);
HWND CreateVshdWnd(HINSTANCE instance, HWND mainWindow);
void RegisterEshdWnd(HINSTANCE instance);
HWND CreateEshdWnd(HINSTANCE instance, HWND mainWindow);
void RegisterImshWnd(HINSTANCE instance);
HWND CreateImshWnd(HINSTANCE instance, HWND mainWindow);
void RegisterFontSubWnd(HINSTANCE instance);
HWND CreateFontSubWnd(HINSTANCE instance, HWND mainWindow);
void RegisterOutAniWnd(HINSTANCE instance);
HWND CreateOutAniWnd(HINSTANCE instance, HWND mainWindow);
void RegisterPgtpWnd(HINSTANCE instance);
HWND CreatePgtpWnd(HINSTANCE instance, HWND mainWindow);
void RegisterPgObjWnd(HINSTANCE instance);
HWND CreatePgObjWnd(HINSTANCE instance, HWND mainWindow);
void RegisterShapeTypeWnd(HINSTANCE instance);
HWND CreateShapeTypeWnd(HINSTANCE instance, HWND mainWindow);
