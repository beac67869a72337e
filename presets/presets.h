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

// ---- Enabling and shrinking the strips -----------------------------------------------------
// Enable or disable the colour (texture) preset strip.
void EnableCshdWnd(HWND colourStrip, int enable);
void EnableTshdWnd(HWND textureStrip, int enable);
// Each strip's enlarged flag, and the return from its enlarged view to its normal place.
extern int ClipWndExtended;
void ShrinkClipWnd(HWND strip);
extern int FshdWndExtended;
void ShrinkFshdWnd(HWND strip);
extern int CshdWndExtended;
void ShrinkCshdWnd(HWND strip);
extern int ImshWndExtended;
void ShrinkImshWnd(HWND strip);
extern int EshdWndExtended;
void ShrinkEshdWnd(HWND strip);
extern int SshdWndExtended;
void ShrinkSshdWnd(HWND strip);
extern int TshdWndExtended;
void ShrinkTshdWnd(HWND strip);
extern int BshdWndExtended;
void ShrinkBshdWnd(HWND strip);
extern int OutAniWndExtended;
void ShrinkOutAniWnd(HWND strip);
extern int FontSubWndExtended;
void ShrinkFontSubWnd(HWND strip);
extern int PgtpWndExtended;
void ShrinkPgtpWnd(HWND strip);
extern int VshdWndExtended;
void ShrinkVshdWnd(HWND strip);

// ---- What the file commands call -----------------------------------------------------------
// path (256 bytes) := the first of "<edit folder>\Untitled<n>.<extension>", n = 1, 2, ...,
// that does not exist; the open document's header is cleared (no password). 1.
int MakeUntitledEditFileName(char *path, const char *extension);
