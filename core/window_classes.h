// The program's window classes and the entry points of the modules that own them.
//
// RegisterWindowClasses registers the main class "Tavirex", the canvas "MainEdit", the
// three play windows and the 51 panel classes, in that order. Each panel module registers
// its own class (Register<Class>) and creates its window at its fixed place when the
// main window is created (Create<Class>, returning the window).
#pragma once

#include "platform/types.h"

// Registers every window class of the program. Results are not looked at: 1 always.
int RegisterWindowClasses(HINSTANCE instance);

// Menus and dialog templates the program's windows load by name.
void RegisterProgramResources();

// Window procedures of the classes that share the main class' description.
LRESULT CALLBACK MainEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DisplayBackgrndWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DisplayNavigatorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The panel modules' entry points, one pair per class.
#define TAVIREX_PANEL_ENTRY_POINTS(name)                                                                     \
    void Register##name(HINSTANCE instance);                                                                 \
    HWND Create##name(HINSTANCE instance, HWND mainWindow);

TAVIREX_PANEL_ENTRY_POINTS(OAControlWnd)
TAVIREX_PANEL_ENTRY_POINTS(ProgWnd)
TAVIREX_PANEL_ENTRY_POINTS(TaskWnd)
TAVIREX_PANEL_ENTRY_POINTS(PgifWnd)
TAVIREX_PANEL_ENTRY_POINTS(PageAttrWnd)
TAVIREX_PANEL_ENTRY_POINTS(ClipWnd)
TAVIREX_PANEL_ENTRY_POINTS(PgtpWnd)
TAVIREX_PANEL_ENTRY_POINTS(PgefWnd)
TAVIREX_PANEL_ENTRY_POINTS(FontWnd)
TAVIREX_PANEL_ENTRY_POINTS(FshdWnd)
TAVIREX_PANEL_ENTRY_POINTS(ShapeWnd)
TAVIREX_PANEL_ENTRY_POINTS(SshdWnd)
TAVIREX_PANEL_ENTRY_POINTS(CshdWnd)
TAVIREX_PANEL_ENTRY_POINTS(EshdWnd)
TAVIREX_PANEL_ENTRY_POINTS(ImshWnd)
TAVIREX_PANEL_ENTRY_POINTS(LayerWnd)
TAVIREX_PANEL_ENTRY_POINTS(GrupSubWnd)
TAVIREX_PANEL_ENTRY_POINTS(GridWnd)
TAVIREX_PANEL_ENTRY_POINTS(RBEditWnd)
TAVIREX_PANEL_ENTRY_POINTS(PageWnd)
TAVIREX_PANEL_ENTRY_POINTS(PgObjWnd)
TAVIREX_PANEL_ENTRY_POINTS(ColorWnd)
TAVIREX_PANEL_ENTRY_POINTS(TxtureWnd)
TAVIREX_PANEL_ENTRY_POINTS(ImgeWnd)
TAVIREX_PANEL_ENTRY_POINTS(TrimWnd)
TAVIREX_PANEL_ENTRY_POINTS(EfftWnd)
TAVIREX_PANEL_ENTRY_POINTS(EdtmWnd)
TAVIREX_PANEL_ENTRY_POINTS(EspdWnd)
TAVIREX_PANEL_ENTRY_POINTS(FontSubWnd)
TAVIREX_PANEL_ENTRY_POINTS(OutAniWnd)
TAVIREX_PANEL_ENTRY_POINTS(ShapeTypeWnd)
TAVIREX_PANEL_ENTRY_POINTS(AnimWnd)
TAVIREX_PANEL_ENTRY_POINTS(TshdWnd)
TAVIREX_PANEL_ENTRY_POINTS(BevelWnd)
TAVIREX_PANEL_ENTRY_POINTS(OnAirWnd)
TAVIREX_PANEL_ENTRY_POINTS(ImgAdjWnd)
TAVIREX_PANEL_ENTRY_POINTS(BkgrWnd)
TAVIREX_PANEL_ENTRY_POINTS(BshdWnd)
TAVIREX_PANEL_ENTRY_POINTS(FmapWnd)
TAVIREX_PANEL_ENTRY_POINTS(ObjAnimWnd)
TAVIREX_PANEL_ENTRY_POINTS(PgctWnd)
TAVIREX_PANEL_ENTRY_POINTS(VideoWnd)
TAVIREX_PANEL_ENTRY_POINTS(VshdWnd)
TAVIREX_PANEL_ENTRY_POINTS(DeftWnd)
TAVIREX_PANEL_ENTRY_POINTS(BsndWnd)
TAVIREX_PANEL_ENTRY_POINTS(LinkWnd)
TAVIREX_PANEL_ENTRY_POINTS(PrintWnd)
TAVIREX_PANEL_ENTRY_POINTS(GifAdjWnd)
TAVIREX_PANEL_ENTRY_POINTS(PrtPrevWnd)
TAVIREX_PANEL_ENTRY_POINTS(GrupNavWnd)
TAVIREX_PANEL_ENTRY_POINTS(ObjListWnd)

#undef TAVIREX_PANEL_ENTRY_POINTS

// The 51 panel classes in the order they are registered.
constexpr int kPanelClassCount = 51;
extern const char *const kPanelRegistrationOrder[kPanelClassCount];
