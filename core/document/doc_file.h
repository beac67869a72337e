// Document files: the File menu's commands, password protection, playing from a dump,
// packages and the HTML-export and collect dialogs.
#pragma once

#include "platform/types.h"

void FileNewCommand();
void FileOpenCommand();
void FileInsertCommand();
void FileSaveCommand();
void FileSaveAsCommand();
void PreferencesCommand();
void SetPasswordCommand();
// Full path of the open document; empty until a name is known.
extern char DocumentPath[256];
// Stores the edited page and, when the document is modified, asks whether to save it:
// 0 nothing modified, 6 saved (Yes), 7 No, 2 Cancel.
int QuerySaveChanges();
// Opens the current document path; mode 0 without the file dialog. 1 when the open
// document was replaced.
int OpenDocumentDialog(HWND window, int mode);
// 1 when it went on; 0 when the user cancelled (the program then keeps running).
int ConfirmExit();
// File > Exit: the main window's close steps.
void CloseMainWindow();
void PlayDocumentDump();
void PlayListEntryDump();

// Package folders: each asks for its target folder, then builds the package there.
void CreateAutoRunPackageCommand();
// The package's GraphEft folder (the playback base folder followed by "\GraphEft"), where
// mask pictures are looked up in package mode (PackageMode, core/document/doc_file_format.h).
extern char PackageGraphEftFolder[256];
void CreateScreenSaverPackageCommand();
// The dialogs "Convert to HTML" and "Collect Edit Resource Files".
void ShowHtmlExportDialog();
void ShowCollectResourcesDialog();
