// The edit and animation document format (.EDT / .EDA) and its record streams.
//
// A document is the 316-byte DocFileHeader, the open document's DocSettingsRecord and its
// default effect set's sound names, the DocPlaySettings, a page count and the pages. Each
// page is its PageRecord, its effect-set sound names, a 98 x 74 thumbnail, its animation
// path and its object chain (tail first); each object its record, sound names, link blocks
// and its characters or video poster. Records are written as their raw bytes; handles in
// them only say whether data follows. A string is one length byte n (text length + 1) and
// n bytes with the terminating zero.
//
// The descriptor functions work on low-level descriptors opened in binary mode
// (platform/kernel/file.h); the *Stream twins write and accept the same bytes on C streams.
//
// Every reader checks every read and bounds every count, length and chain it takes from the
// file; a reader that fails leaves no half-built record behind (what it had allocated is
// released and its handles are 0).
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/document/records.h"
#include "platform/types.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "documents are written as raw little-endian record bytes");

// ---- Header ---------------------------------------------------------------------------------
constexpr char kDocProductText[16] = "Orvane Tavirex";
// A file is a document when its first 13 bytes equal the product text's first 13.
constexpr size_t kDocProductCompareBytes = 13;
constexpr uint16_t kDocFlagPassword = 256;
constexpr uint16_t kDocFlagAnimation = 16;

// Record sizes in the file.
constexpr size_t kDocObjectBytes = 1000;
constexpr size_t kDocObjectBytesV10 = 912;
constexpr size_t kDocPlaySettingsBytesV10 = 72;
constexpr size_t kDocLinkBlockBytes = 1000;

// Limits a read document must keep; beyond them the file is taken as damaged. They are far
// above what the program itself can make.
constexpr uint32_t kDocMaxPages = 100000;
constexpr int kDocMaxObjectsPerPage = 100000;
constexpr int kDocMaxCharsPerText = 1000000;
constexpr int kDocMaxPosterSide = 4096;

// The open document's password state: its flags word (+16), password field (+52) and the
// bytes after it (+60..+315) are taken from the file's header by ReadDocumentHeader (outside
// animation mode and play-file preparation) and written into the header of every edit
// document saved. Cleared for a new document. The password commands keep it in stored form.
extern DocFileHeader OpenDocumentHeader;

// Descriptor of the document being read (-1 when none); the open commands set it, the
// readers take the descriptor as an argument and CloseOpenDocumentFile closes it.
extern int OpenDocumentFd;
// Taken from the last header read: the version words, the old-layout flag (1.0 documents)
// and the animation-file flag (flags & 16).
extern int DocumentVersionMajor;
extern int DocumentVersionMinor;
extern int DocumentOldLayout;
extern int DocumentAnimationFile;
// Set while a whole document or a playback dump is written or read page by page.
extern int BulkTransferFlag;
// Set while play files are prepared; the header reader then leaves the password state alone.
extern int PreparingPlayFiles;
// The document's play settings (written after the settings record).
extern DocPlaySettings DocumentPlaySettings;
// Set by the content-limit dialog's "Save and Exit": Save As closes the program after
// writing (and clears this flag). Still set after Save As returns: the program closes anyway.
extern int ExitAfterSave;

// The header of an edit or animation document about to be written, from the open
// document's state (page count n).
void BuildDocumentHeader(DocFileHeader *header, uint32_t pageCount);

// ---- Whole documents ------------------------------------------------------------------------
// 1 when the file starts with a document header of this system.
int IsDocumentFile(const char *path);
// Reads and checks the 316-byte header; 0 when it is short or not this system's, else 1.
int ReadDocumentHeader(int fd);
// The same check on a header already in memory (the password and play-dump readers).
int IsDocumentHeader(const DocFileHeader *header);
// Writes the whole open document. 1 when every byte was written; 0 when a write failed, in
// which case the document stays marked modified.
int WriteDocumentFile(int fd);
// Reads the rest of a document (its header read) into the page store and CurrentPage.
// 1 when every page was read; 0 when a page could not be read: the pages read before it are
// kept and the content-limit path has run. The caller has reset the document first.
int ReadDocumentFile(HWND owner, int fd);
// Reads the whole file as a document without taking anything from it (the open document and
// its state stay as they are). 1 when every page could be read and the file holds at most
// pageLimit pages (0: no limit but the reader's); 0 for a missing, foreign or damaged file.
int CheckDocumentFile(const char *path, uint32_t pageLimit);
// Appends the pages of another document (its header read) at the current page. 1 when all
// pages were read; 0 when nothing was inserted (page limit) or a page failed (the pages read
// before it stay inserted).
int InsertDocumentPages(HWND owner, int fd);
void CloseOpenDocumentFile();
// The content-limit dialog DLG_GLOBAL_EXIT, once per run: "Save and Exit" (1) runs Save As
// with ExitAfterSave set, "Cancel and Exit" (2) closes the main window (which still asks to
// save). ContentLimitDialogShown is the once-per-run flag.
void HandlePageReadOverflow();
INT_PTR GlobalExitDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
extern int ContentLimitDialogShown;
constexpr int kGlobalExitSaveId = 1;
constexpr int kGlobalExitCancelId = 2;

// ---- Page, object and character blocks ------------------------------------------------------
// Writes one page block; the page and its chain are not changed. 1 when written whole.
int WritePageToFile(const PageRecord &page, int fd);
// Reads one page block into *target (its previous handles are overwritten, not released).
// 1, or -1 when the page cannot be read; on -1 nothing is left allocated and the target's
// handles are 0.
int ReadPageFromFile(PageRecord *target, int fd);
int WriteObjectChain(HGLOBAL head, int fd);
// The chain read; *complete (when given) is 1 when it ended where the file said it ends.
HGLOBAL ReadObjectChain(int fd, int *complete = nullptr);
int WriteCharChain(HGLOBAL first, int fd);
// 1, or -1 when a record is short (*target keeps the characters read before it).
int ReadCharChain(HGLOBAL *target, int fd);
int WriteEffectSetNames(const EffectSet *set, int fd);
// 1, or -1 (the names of this set that could not be read are 0).
int ReadEffectSetNames(EffectSet *set, int fd);
int WriteLinkRecordData(const ObjectLinkRecord *link, int fd);
int ReadLinkRecordData(ObjectLinkRecord *link, int fd);
int WriteOptionalString(HGLOBAL handle, int fd);
int ReadOptionalString(HGLOBAL *handle, int fd);
int WriteThumbnail(HGLOBAL handle, int fd);
// A new thumbnail block, 0 when short.
HGLOBAL ReadThumbnail(int fd);
int WriteDocPlaySettings(int fd, const DocPlaySettings *settings);
int ReadDocPlaySettings(int fd, DocPlaySettings *settings);
int WritePageRecord(int fd, PageRecord *page);
int ReadPageRecord(int fd, PageRecord *page);

// The video's run-time words (state, owner window, player interfaces) set to 0.
void ClearVideoRunTime(VideoBlock *v);
// An object record as read from a file: the markers standing for its character chain and
// poster taken out (0 when the kind has none), its next link cleared, and for a video the
// poster handle and run-time words cleared.
void DetachReadObject(ObjectRecord *o, HGLOBAL *charMarker, HGLOBAL *posterMarker);

// Widens a 912-byte version 1.0 object into a zeroed 1000-byte record.
void WidenOldObjectRecord(const uint8_t *old912, ObjectRecord *out);
// Lays the 72-byte version 1.0 play settings over *settings (other bytes kept).
void WidenOldPlaySettings(const uint8_t *old72, DocPlaySettings *settings);

// ---- Record streams ---------------------------------------------------------------------------
// Package mode: strings are written as the names the package builder gives. The hook is set
// by the package side; while it is null the text is written as it is. It answers the
// resource's number (0 is the first) with the name to write, or -1 to keep the text.
extern int PackageMode;
using PackageResourceHook = int (*)(const char *fileName, char *packagedName, size_t size);
extern PackageResourceHook RegisterPackageResource;

int WriteStringHandleToStream(HGLOBAL handle, FILE *stream);
int ReadOptionalStringStream(HGLOBAL *handle, FILE *stream);
int WriteEffectSetNamesStream(const EffectSet *set, FILE *stream);
int ReadEffectSetNamesStream(EffectSet *set, FILE *stream);
int WriteLinkRecordStream(ObjectLinkRecord *link, FILE *stream);
int ReadLinkRecordStream(ObjectLinkRecord *link, FILE *stream);
int WritePageRecordStream(FILE *stream, PageRecord *page);
int ReadPageRecordStream(FILE *stream, PageRecord *page);
int WriteDocPlaySettingsStream(FILE *stream, const DocPlaySettings *settings);
int ReadDocPlaySettingsStream(FILE *stream, DocPlaySettings *settings);
// The 98 x 74 x 4 thumbnail block; zeros when the handle holds no thumbnail.
int WriteThumbnailStream(HGLOBAL handle, FILE *stream);
// The page record's bytes as the writers put them: the background sound's name handle (+404)
// and the run-time words 0, every other handle 1 when it is set.
void PageBytesForFile(const PageRecord &page, PageRecord *out);
// A video object's poster in files: posterWidth x posterHeight (each 1..kDocMaxPosterSide)
// 32-bit pixels 0x00RRGGBB, top row first. PosterWritableForFile is 1 when the object's poster
// can be written so (a record announces its poster only then).
int PosterWritableForFile(const ObjectRecord *object);
int WritePosterStream(FILE *stream, const ObjectRecord *object);
// A new poster block (an ImageRecord holding the picture); 0 when a side lies outside
// 1..kDocMaxPosterSide, the stream holds fewer bytes than the picture, or memory is short.
HGLOBAL ReadPosterStream(FILE *stream, int width, int height);
