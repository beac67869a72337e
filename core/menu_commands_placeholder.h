// Stand-ins for the menu command handlers whose owners are not built yet. Each keeps the
// name and the arguments its owner will give it and does nothing; the owner replaces its
// entries here with the real ones.
#pragma once

#include "platform/types.h"

// ---- File commands, password, preferences ---------------------------------------------
void FileNewCommand();
void FileOpenCommand();
void FileInsertCommand();
void FileSaveCommand();
void FileSaveAsCommand();
void PreferencesCommand();
void SetPasswordCommand();
void OpenRecentFileCommand(UINT id);
// File > Exit: the main window's close steps.
void CloseMainWindow();
void PlayDocumentDump();
void PlayListEntryDump();

// ---- Print panel (File > Print): the panel becomes the right-hand panel, its range is set
// to its current choice and run as a click would, and the preview is shown.
void ShowPrintPanelCommand();

// ---- Import, export, packages --------------------------------------------------------------
void ShowAsciiImportFreeDialog();
void ShowAsciiImportDialog();
void ShowAsciiExportDialog();
void ShowImageSaveOptionDialog(int mode);
void L_TwainSelect(HWND parent);
void ScanImagesToFiles(HWND canvas);
// Package folders: each asks for its target folder, then builds the package there.
void CreateAutoRunPackageCommand();
void CreateScreenSaverPackageCommand();
// The dialogs "Convert to HTML" and "Collect Edit Resource Files".
void ShowHtmlExportDialog();
void ShowCollectResourcesDialog();

// ---- Undo history -----------------------------------------------------------------------
void UndoStep();
void RedoStep();
void UndoAllSteps();
void RedoAllSteps();

// ---- Canvas commands -----------------------------------------------------------------------
void AlignSelectedTops();
void AlignSelectedMiddles();
void AlignSelectedBottoms();
void AlignSelectedLefts();
void AlignSelectedCentres();
void AlignSelectedRights();
// Control code 1..26 for Ctrl+A..Ctrl+Z.
void HandleEditCtrlKey(int controlCode);
void RecordSelectedObjectsDeletion();
int DeleteSelectedObjects(HWND canvas);
void DeleteCharAfterCaret(HWND canvas);
void SelectAllCommand();
void DeselectAllCommand();
void ToggleSelectionCommand();
void EnterResizeMode();
void ShowLayerWnd();
void ShowGridWnd();
void HideObjectsCommand();
void ShowAllObjectsCommand();
void LockObjectsCommand();
void UnlockAllObjectsCommand();
void OpenGroupCommandPanel();

// ---- Tasks --------------------------------------------------------------------------------
void ActivateTemplateTask();
void ActivateAnimationTask();
void ActivateEffectTask();
void ActivateOnAirTask(int rangeFlag);
void ActivateTextTask();
void ActivateShapeTask();
void ActivateImageTask();
void ActivateVideoTask();

// ---- Page commands ----------------------------------------------------------------------
void OpenDefaultPageProperties();
// 1 to go on with the page command; 0 when the user stays in the effect editor.
int ConfirmLeaveEffectMode();
void CutPagesCommand();
void CopyPagesCommand();
void PastePages(int pageNumber);
void InsertDefaultPage();
void CopyPageToNext();
void AppendDefaultPage();
