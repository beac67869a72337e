// Stand-ins for the parts of the core that are not built yet. Each does the least that keeps
// the program starting, running its menu and closing. Each part that is built removes its
// section; the last one deletes this file.
#include <cstring>
#include <string>

#include "core/config.h"
#include "core/doc_file.h"
#include "core/draw_utils.h"
#include "core/folders.h"
#include "core/image_file.h"
#include "core/main_window.h"
#include "core/page_store.h"
#include "core/pending_panel.h"
#include "core/record_ops.h"
#include "core/tasks.h"
#include "core/undo.h"
#include "platform/kernel/file.h"
#include "platform/user/message.h"

// ---- Tooltips, default data files ---------------------------------------------------------
int DataCreationNoticeX = 0;
int DataCreationNoticeBottom = 0;

void LoadTooltipTexts() {}
void CreateMissingDataFiles(HWND, HDC) {}
void ClearDataCreationNotice() {}

// ---- Document files, packages, HTML export and collect dialogs -----------------------------
void FileNewCommand() {}
void FileOpenCommand() {}
void FileInsertCommand() {}
void FileSaveCommand() {}
void FileSaveAsCommand() {}
void SetPasswordCommand() {}
char DocumentPath[256] = {};
int QuerySaveChanges() {
    return 0;
}
int OpenDocumentDialog(HWND, int) {
    return 0;
}
int ConfirmExit() {
    return 1;
}
void CloseMainWindow() {
    if (MainWindow)
        SendMessageA(MainWindow, WM_CLOSE, 0, 0);
}
void PlayDocumentDump() {}
void PlayListEntryDump() {}
void CreateAutoRunPackageCommand() {}
void CreateScreenSaverPackageCommand() {}
void ShowHtmlExportDialog() {}
void ShowCollectResourcesDialog() {}

// ---- Page clipboard commands ---------------------------------------------------------------
void CopyPagesCommand() {}
void CutPagesCommand() {}

// ---- Undo history: nothing is recorded ------------------------------------------------------
UndoRecord *RecordUndoStep(int, int, int, int, int, int, int, int) {
    return nullptr;
}
void UndoStep() {}
void RedoStep() {}
void UndoAllSteps() {}
void RedoAllSteps() {}
void FreeObjectSnapshotList() {}

// ---- Toolbar, task bar and tasks -------------------------------------------------------------
TAVIREX_PENDING_PANEL(ProgWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 0, 729, 36)
TAVIREX_PENDING_PANEL(TaskWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 0, 36, 729, 36)

void ActivatePageTask(int) {}
void ActivateTemplateTask() {}
void ActivateAnimationTask() {}
void ActivateEffectTask() {}
void ActivateOnAirTask(int) {}
void ActivateTextTask() {}
void ActivateShapeTask() {}
void ActivateImageTask() {}
void ActivateVideoTask() {}
void ActivateBackgroundTask() {}
void ClickTaskButton(int) {}
void RefreshTextToggleButton() {}
void ShowPrintPanel() {}
int CommitSelectedObject() {
    return 0;
}

// ---- Menu-resource pictures ----------------------------------------------------------------
void SetMenuResourceFolder(const char *) {}
void DrawPanelBitmap(HDC, const char *, int, int) {}

// ---- Page background picture ---------------------------------------------------------------
// Needs the picture loader and the picture renderer: draws nothing, and the page keeps its
// picture name untouched until it can be drawn.
int DrawPageBackgroundPicture(HDC, PageRecord *) {
    return 0;
}
