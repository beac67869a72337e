// Stand-ins for playout until it is built: nothing is played.
#include <cstdio>

#include "core/document/page_store.h"
#include "core/frame/pending_panel.h"
#include "platform/gdi/gdi.h"
#include "platform/user/message.h"
#include "playout/play_loop.h"
#include "playout/playout.h"
#include "render/chain_walkers.h"
#include "render/surfaces.h"

// ---- Windows -------------------------------------------------------------------------------
TAVIREX_PENDING_PANEL(OnAirWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)

LRESULT CALLBACK DisplayNavigatorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// ---- Play words ----------------------------------------------------------------------------
int PlayingFlag = 0;
HWND DisplayWindowHandle = 0;
int MultiFileMode = 0;

// ---- Preparing and playing -----------------------------------------------------------------
void SyncOnAirButtons(HWND) {}
// The on-air panel is not built: no options to reset. Until it lands.
void ResetOnAirOptions() {}

// ---- What the task bar and the panel framework call ---------------------------------------
// The panel is not built; the play range words it keeps are: pages 1..n.
void SetOnAirPageRange(int pageCount) {
    PlayRangeFrom = 1;
    PlayRangeTo = pageCount < 1 ? 1 : pageCount;
}
void SetOnAirFromPage(int) {}
void SetOnAirToPage(int) {}
// Until the on-air panel lands: its From and To are the play range words.
int GetOnAirFromPage() {
    return PlayRangeFrom;
}
int GetOnAirToPage() {
    return PlayRangeTo;
}
void SetOnAirPageScroll(int, int) {}
// ---- Playing from a prepared dump ----------------------------------------------------------
// The heads of the dump and index are read (play_files.cpp); the play display does not open
// yet.
FILE *PlayDumpStream = nullptr;
FILE *PlayIndexStream = nullptr;
int PlayFromListFlag = 0;
int AnimationPlayFlag = 0;
int PlayRangeFrom = 1;
int PlayRangeTo = 1;
DocFileHeader PlayResolutionSettings{};

void DrawOnAirDumpFileName(HWND, int, int) {}
