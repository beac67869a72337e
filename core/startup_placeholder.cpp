/*
 * Supplies functions and global state that start-up, the main window and shut-down use. Many of
 * the functions do nothing or return a fixed value; the working ones set up and release the edit
 * environment, recognise the help key, run the page range dialog, look for the configuration file
 * and build folder paths. The globals for typing, hovering, placement and playing are plain words
 * that the functions here change and other code can reach through the header. InitEditEnvironment
 * and FreeEditEnvironment belong together as a pair around the life of the document.
 */
#include "core/startup_placeholder.h"

#include <cstdio>
#include <string>

#include "core/draw_utils.h"
#include "core/folders.h"
#include "core/main_window.h"
#include "core/page_range_dialog.h"
#include "core/page_store.h"
#include "core/record_ops.h"
#include "core/startup.h"
#include "platform/user/dialog.h"
#include "platform/kernel/file.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

// ---- Sound and media ----------------------------------------------------------------------

int ProbeSoundDevice(HWND) {
    return 0;
}
int InitDirectSound(HWND) {
    return -1;
}
void StartSoundWorker() {}
void StopSoundWorker() {}
void WaitSoundWorkerEnded() {}
void HandleMciNotify(WPARAM) {}
void InitializeCom() {}
void UninitializeCom() {}

// ---- Edit canvas --------------------------------------------------------------------------

int CanvasModifierWord = 0;
int CanvasButtonDown = 0;
int ShapePlacementMode = 0;
int ImagePlacementMode = 0;
int VideoPlacementMode = 0;
HGLOBAL HoverObject = 0;
int CanvasSnapshotValid = 0;
int SelectedObjectCount = 0;
RECT SelectionRect = {0, 0, 0, 0};
int GroupCommandNumber = 0;
int TextTypingOn = 0;
int TopRightPanelChoice = 0;

void InitEditEnvironment() {
    CreateSolidPatternBrushes();
    ResetDocumentToOnePage();
}

// Releases what InitEditEnvironment set up. CurrentPage is a global record of its own, so its
// contents are freed by a call separate from the one for the document's page lists.
void FreeEditEnvironment() {
    FreePageContents(&CurrentPage);
    FreeDocumentPageLists();
    DeleteSolidPatternBrushes();
}

HBITMAP LoadMenuBackgroundBitmap(HWND, const char *) {
    return 0;
}
int StopPageMedia() {
    return PlayingFlag ? 1 : 0;
}
void CancelResizeMode() {}
void ClearHotObject() {
    HoverObject = 0;
}
void EndPlacementModes() {
    // The three flags are cleared together, so no pending shape, picture or video placement is
    // left behind, whichever was active.
    ShapePlacementMode = ImagePlacementMode = VideoPlacementMode = 0;
}
int DeselectAllObjects() {
    SelectedObjectCount = 0;
    return 0;
}
int DeselectObjectsNotOfKinds(int, int) {
    return 0;
}
int UpdateSelectionBounds() {
    return SelectedObjectCount;
}
void EndTextEdit() {
    TextTypingOn = 0;
}
void ShowTextCaret() {
    TextTypingOn = 1;
}
void DrawEditOverlays(HDC, int) {}
void DrawGuideLines(HDC, int) {}
void RedrawGridWndButtons(HWND) {}

// ---- Pages --------------------------------------------------------------------------------

int CommitEditedPage(int) {
    return 0;
}
void StoreEditedPage(int) {}
void SelectPageInStrip(int) {}
void PageWndOnLButtonDown(HWND, int) {}
void PageWndOnLButtonUp(HWND, int) {}
int CountStripSelection() {
    return 0;
}
void ClearStripCtrlHeld() {}

bool IsHelpKeyPress(UINT message, WPARAM key) {
    // GetKeyState returns a negative value while a key is down, so >= 0 means not held. A toggled
    // but released key gives 1 and still passes.
    return message == WM_KEYDOWN && key == VK_F1 && GetKeyState(VK_MENU) >= 0 &&
           GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0;
}

// Typing is ended first, then the dialog runs modally with the current page as its proposal: on
// page 7 the text starts as "7". DialogBoxParamA returns after the dialog has closed, so the timer
// that follows starts once the canvas can take the focus again.
void ShowPageRangeDialog() {
    EndTextEdit();
    std::snprintf(PageRangeText, sizeof PageRangeText, "%d", CurrentPageNumber);
    DialogBoxParamA(ProgramInstance, "DLG_PAGERANGE", EditCanvasWindow, PageRangeDialogProc, 0);
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRefocusTimer, 10, nullptr);
}

// ---- Menu-resource pictures --------------------------------------------------------------

void SetMenuResourceFolder(const char *) {}
void DrawPanelBitmap(HDC, const char *, int, int) {}

// ---- Object panels ------------------------------------------------------------------------

HBITMAP MakeLightenedBitmapCopy(HBITMAP) {
    return 0;
}

// ---- Configuration, tooltips, recent files, default data files ------------------------------

int DataCreationNoticeX = 0;
int DataCreationNoticeBottom = 0;

int LoadProgramConfig() {
    // Nothing is read yet; a file that is there still counts as found, so a first run
    // without one is offered the Preferences as it will be.
    std::string path = std::string(GetSysFolder()) + "\\KELMORA.CFG";
    DWORD attributes = GetFileAttributesA(path.c_str());
    // Attributes are queried without opening the file, so this tests presence and not content. A
    // folder of that name gives 0.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}
void ClearConfigurationRecords() {}
void FreeConfigurationSounds() {}
void OpenProgramConfigDialog(HWND) {}

const char *GetDocumentEditFolder() {
    // The static string keeps the returned pointer valid after the function ends, but the next
    // call rebuilds it, so a caller that needs the path for longer must copy it.
    static std::string folder;
    folder = std::string(GetProgramFolder()) + "\\EDIT";
    return folder.c_str();
}
const char *GetDocumentVideoFolder() {
    // A buffer separate from the one for the EDIT folder, so both paths can be held at the same
    // time.
    static std::string folder;
    folder = std::string(GetProgramFolder()) + "\\VIDEO";
    return folder.c_str();
}

void LoadTooltipTexts() {}
void LoadRecentFilesMenu(HWND) {}
void SaveRecentFilesList() {}
void CreateMissingDataFiles(HWND, HDC) {}
void ClearDataCreationNotice() {}
int ConfirmExit() {
    return 1;
}
void OpenDocumentDialog(HWND, int) {}
void FreeObjectSnapshotList() {}

// ---- Global character records -----------------------------------------------------------

CharAttrRecord CharFormatTemplate;
CharAttrRecord CurrentCharFormat;
CharAttrRecord FontPanelFormatSnapshot;
CharAttrRecord WorkingCharRecord;

void InitCharFormatTemplate() {
    InitEffectSetDefaults(&CharFormatTemplate.effects);
    InitCharFormatDefaults(&CharFormatTemplate.format);
}

// ---- Tasks and bars -----------------------------------------------------------------------

void ActivatePageTask(int) {}
void ActivateBackgroundTask() {}
void ClickTaskButton(int) {}
void RefreshTextToggleButton() {}

// ---- Playout ------------------------------------------------------------------------------

int PlayingFlag = 0;
HWND DisplayWindowHandle = 0;
int PlayBreakRequest = 0;
int PlayLoopKey = 0;
int DisplayWindowKey = 0;
int DisplayStopFlag = 0;
int MultiFileMode = 0;
int ManualAdvance = 0;

int PreparePlayFiles() {
    return 0;
}
int PrepareMultiFilePlay() {
    return 0;
}
void SyncOnAirButtons(HWND) {}
