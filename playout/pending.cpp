// Stand-ins for playout until it is built: nothing is prepared or played.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/document/doc_file_format.h"
#include "core/frame/pending_panel.h"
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
// No trigger waits yet: every trigger has fired.
int WaitEffectTrigger(EffectTrigger *) {
    return 1;
}
void SyncOnAirButtons(HWND) {}
// No players exist yet.
int RunVideoObject(ObjectRecord *) {
    return 0;
}

// ---- What the task bar and the panel framework call ---------------------------------------
// No players exist yet.
int StopAllVideoObjects(HGLOBAL) {
    return 0;
}
void SetOnAirPageRange(int) {}
void SetOnAirFromPage(int) {}
void SetOnAirToPage(int) {}
void SetOnAirPageScroll(int, int) {}
// No dump can be prepared yet.
int ReadPlayDumpPageRange(int *, int *) {
    return 0;
}

// ---- Playing from a prepared dump ----------------------------------------------------------
// The heads of the dump and index are read; the play display does not open yet.
FILE *PlayDumpStream = nullptr;
FILE *PlayIndexStream = nullptr;
int PlayFromListFlag = 0;
int AnimationPlayFlag = 0;
int PlayRangeFrom = 1;
int PlayRangeTo = 1;
DocFileHeader PlayResolutionSettings{};

int ReadPlayDumpHeader(FILE *dump, DocFileHeader *header) {
    if (!dump || !header)
        return 0;
    DocFileHeader read{};
    if (std::fread(&read, 1, sizeof read, dump) != sizeof read ||
        std::memcmp(read.product, kDocProductText, kDocProductCompareBytes) != 0) {
        std::fseek(dump, 0, SEEK_SET);
        return 0;
    }
    *header = read;
    return read.width;
}

int ReadPlayIndexHeader(int *pageCount, int *firstPage, DocPlaySettings *target) {
    if (!PlayIndexStream || std::fseek(PlayIndexStream, 256, SEEK_SET) != 0)
        return 0;
    uint32_t head[2];
    if (std::fread(head, 1, sizeof head, PlayIndexStream) != sizeof head || head[0] > 0x7fffffffu ||
        head[1] > 0x7fffffffu)
        return 0;
    DocPlaySettings settings = *target;
    if (!ReadDocPlaySettingsStream(PlayIndexStream, &settings))
        return 0;
    *target = settings;
    *pageCount = static_cast<int>(head[0]);
    *firstPage = static_cast<int>(head[1]);
    return 1;
}

void OpenPlayDisplay(HWND) {}
void DrawOnAirDumpFileName(HWND, int, int) {}
