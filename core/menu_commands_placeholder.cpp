// Placeholder command handlers: see menu_commands_placeholder.h.
#include "core/menu_commands_placeholder.h"

#include "core/main_window.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

// Only closing the program does real work here: it passes the request to the main window's own
// procedure as a message. The other handlers return at once and touch no state, so they can be
// called in any order and with any argument. The two that return a value give a fixed answer,
// which lets their callers carry on without a special case.
void CloseMainWindow() {
    // With no main window the call does nothing. SendMessageA returns only after WM_CLOSE has been
    // handled, so the window may already be gone when this function returns.
    if (MainWindow)
        SendMessageA(MainWindow, WM_CLOSE, 0, 0);
}

void FileNewCommand() {}
void FileOpenCommand() {}
void FileInsertCommand() {}
void FileSaveCommand() {}
void FileSaveAsCommand() {}
void PreferencesCommand() {}
void SetPasswordCommand() {}
void OpenRecentFileCommand(UINT) {}
void PlayDocumentDump() {}
void PlayListEntryDump() {}
void ShowPrintPanelCommand() {}
void ShowAsciiImportFreeDialog() {}
void ShowAsciiImportDialog() {}
void ShowAsciiExportDialog() {}
void ShowImageSaveOptionDialog(int) {}
void L_TwainSelect(HWND) {}
void ScanImagesToFiles(HWND) {}
void CreateAutoRunPackageCommand() {}
void CreateScreenSaverPackageCommand() {}
void ShowHtmlExportDialog() {}
void ShowCollectResourcesDialog() {}
void UndoStep() {}
void RedoStep() {}
void UndoAllSteps() {}
void RedoAllSteps() {}
void AlignSelectedTops() {}
void AlignSelectedMiddles() {}
void AlignSelectedBottoms() {}
void AlignSelectedLefts() {}
void AlignSelectedCentres() {}
void AlignSelectedRights() {}
void HandleEditCtrlKey(int) {}
void RecordSelectedObjectsDeletion() {}
int DeleteSelectedObjects(HWND) {
    return 0;
}
void DeleteCharAfterCaret(HWND) {}
void SelectAllCommand() {}
void DeselectAllCommand() {}
void ToggleSelectionCommand() {}
void EnterResizeMode() {}
void ShowLayerWnd() {}
void ShowGridWnd() {}
void HideObjectsCommand() {}
void ShowAllObjectsCommand() {}
void LockObjectsCommand() {}
void UnlockAllObjectsCommand() {}
void OpenGroupCommandPanel() {}
void ActivateTemplateTask() {}
void ActivateAnimationTask() {}
void ActivateEffectTask() {}
void ActivateOnAirTask(int) {}
void ActivateTextTask() {}
void ActivateShapeTask() {}
void ActivateImageTask() {}
void ActivateVideoTask() {}
void OpenDefaultPageProperties() {}
int ConfirmLeaveEffectMode() {
    // A fixed 0 would tell callers that the user stayed in the effect editor.
    return 1;
}
void CutPagesCommand() {}
void CopyPagesCommand() {}
void PastePages(int) {}
void InsertDefaultPage() {}
void CopyPageToNext() {}
void AppendDefaultPage() {}
