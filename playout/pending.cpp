// Stand-ins for playout until it is built: nothing is prepared or played.
#include "core/pending_panel.h"
#include "platform/user/message.h"
#include "playout/playout.h"

// ---- Windows -------------------------------------------------------------------------------
TAVIREX_PENDING_PANEL(OAControlWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(OnAirWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 73, 286, 649)

LRESULT CALLBACK DisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}
LRESULT CALLBACK DisplayBackgrndWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}
LRESULT CALLBACK DisplayNavigatorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// ---- Play words ----------------------------------------------------------------------------
int PlayingFlag = 0;
HWND DisplayWindowHandle = 0;
int PlayBreakRequest = 0;
int PlayLoopKey = 0;
int DisplayWindowKey = 0;
int DisplayStopFlag = 0;
int MultiFileMode = 0;
int ManualAdvance = 0;
int DisplayVideoClipCount = 0;

// ---- Preparing and playing -----------------------------------------------------------------
int PreparePlayFiles() {
    return 0;
}
int PrepareMultiFilePlay() {
    return 0;
}
// Nothing breaks yet.
int PollUserBreak() {
    return 0;
}
void SyncOnAirButtons(HWND) {}
// No players exist yet.
int RunVideoObject(ObjectRecord *) {
    return 0;
}
