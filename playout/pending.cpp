// Stand-ins for playout until it is built: nothing is played.
#include <cstdio>

#include "core/frame/pending_panel.h"
#include "core/shell/pending_command.h"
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
// Until the play poller lands: the edit poller outside play, no breaks in play.
int PollUserBreak() {
    return PlayingFlag ? 0 : PollEditBreak();
}
// Until the clock display lands: it ends at once.
int ClockCounterFinished = 0;
void RunClockCounter(HWND) {
    ClockCounterFinished = 1;
}
// No trigger waits yet: every trigger has fired.
int WaitEffectTrigger(EffectTrigger *) {
    return 1;
}
void SyncOnAirButtons(HWND) {}
// No players exist yet.
int RunVideoObject(ObjectRecord *) {
    return 0;
}
// No players exist yet: nothing starts. Until the play core lands.
int RunVideoObjectsOfList(HWND, HGLOBAL) {
    return 0;
}
// The on-air panel is not built: no options to reset. Until it lands.
void ResetOnAirOptions() {}

// ---- What the task bar and the panel framework call ---------------------------------------
// No players exist yet.
int StopAllVideoObjects(HGLOBAL) {
    return 0;
}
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

// Reached by Play once the play range lies in the dump.
void OpenPlayDisplay(HWND owner) {
    ShowCommandNotAvailable(owner, "Play");
}
void DrawOnAirDumpFileName(HWND, int, int) {}
