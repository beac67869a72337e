// The File menu's document commands beside those declared in core/document/doc_file.h: saving, the
// new document, opening by path, the document's companion play-file names and playing from
// a prepared playback dump.
#pragma once

#include <cstdio>

#include "core/document/doc_file.h"
#include "core/document/records.h"
#include "platform/types.h"

// Playback dump and index of the open document (the document path with DMP and DMI), the
// chooser's starting pattern, and the multi-file play list with its own dump and index.
extern char PlayDumpPath[256];
extern char PlayIndexPath[256];
extern char PlayDumpSearchPattern[256];
extern char PlayListPath[256];
extern char PlayListDumpPath[256];
extern char PlayListIndexPath[256];

// 1 when both name the same file (without regard to case or separator); 0 for an empty path.
int SameDocumentPath(const char *a, const char *b);
// At start-up: the document path Default.EDT and the dump pattern *.DMP in the edit folder.
void InitDefaultDocumentPaths();
void ResetDocumentPlaySettings();
// 1 when the page-modified or the document-modified flag is set.
int IsDocumentModified();
// 1 when the document path's file name begins with "Untitled".
int IsUntitledDocument();
// path (256 bytes) := the first of "<edit folder>\Untitled<n>.<extension>", n = 1, 2, ...,
// that does not exist; the open document's header is cleared (no password). 1.
int MakeUntitledEditFileName(char *path, const char *extension);

// Writes the open document to path (an empty path does nothing). The document goes to a
// new file beside the old one, which it replaces only once every byte is written. 1 when
// written; 0 when it could not be, or when the document has no pages (a message box said
// so, the old file is as it was and the document stays marked modified).
int SaveDocument(HWND owner, const char *path);
// Save As: asks for a name, keeps an existing file of that name as .BAK and writes there.
// 1 when written; a document without pages is refused with a box before the name is asked.
int SaveDocumentAs(HWND owner);
void NewDocument();
// Opens a document by path without a dialog: replace 1 replaces the open document, 0
// inserts its pages before the current page. A protected document asks for its password
// unless it was opened or saved with that same password during this run. 1 when read.
int OpenDocumentFile(HWND owner, const char *path, int replace);
// The password gate of every opening by path: 1 when the document at path may be read (not
// protected, or its password was given now or before in this run for that same file), 0 when
// the password was not given.
int ConfirmDocumentPassword(HWND owner, const char *path);
// Inserts the pages of a chosen document before the current page (mode 1: with the
// dialog; otherwise the document path).
int InsertDocumentDialog(HWND owner, int mode);
void RefreshPageEffectPanel();

// The play-file names derived from the document path and from the play list's path.
void SetPlayDumpNamesFromDocument();
void SetMultiPlayDumpNames();
// Base name of a path as the play-file names take it: the text between the last separator
// before the path's first dot and that dot (the whole file name when there is no dot).
void PlayFileBaseName(const char *path, char *out, size_t outSize);

// The dump the play list plays: the list's base name with DMP in the edit folder; empty
// without a play list. out holds 256 bytes.
void PlayListEntryDumpPath(char *out);
// 1 when a dump header (as ReadPlayDumpHeader read it) can be played: flags 1 or 17, pages
// and version 1.0. Another version also adds "DMP file version different : %d.%d" to the
// error log.
int AcceptPlayDumpHeader(const DocFileHeader *header);
// Opens a playback dump and its index (the same path with DMI) for reading and checks the
// dump's header into *header; 1 when usable, else 0 with both closed.
int OpenPlayDumpFiles(const char *path, DocFileHeader *header);
// Reads the open index's head and plays the play panel's range when the dump holds it, else
// the box naming the pages it holds.
void StartPlayFromDump();

// Test hooks.
// Called while saving: stage 1 once the new file beside the old one was created, stage 2
// once the document is written into it, before it replaces the old file.
using DocumentSaveHook = void (*)(int stage, const char *newFilePath);
void SetDocumentSaveHookForTests(DocumentSaveHook hook);
// Forgets the file commands' state of this run (remembered passwords, start-up opening).
void ResetFileCommandStateForTests();
