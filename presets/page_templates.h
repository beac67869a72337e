// The page-template library (KELMORA.SHP and its page files in SYS\PAGESHD) and the state its
// panel "PgObjWnd" shares with the template operations. Internal to presets/.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

struct PageRecord;

constexpr int kPageShaderSlots = 100;
constexpr size_t kPageShaderHeadBytes = 260;
constexpr size_t kPageShaderThumbBytes = size_t{98} * 74 * 4;
constexpr size_t kPageShaderSlotBytes = 256 + kPageShaderThumbBytes;

// ---- Panel state shared with the operations ---------------------------------------------------
extern HWND PgObjWindow;          // the panel, once made
extern int PgObjBackgroundToggle; // button 4: templates carry the page background
extern int PgObjPickingMode;      // the panel picks the document's default template

// The current library path back to SYS\KELMORA.SHP.
void SetDefaultPageShaderPath();

// ---- Library slots ----------------------------------------------------------------------------
// Each opens the current library, reads or writes one slot (0..99) and closes it: 1, or 0 after
// the library-open message. IsPageShaderSlotUsed: 1 when the slot names a page file.
int WritePageShaderSlot(int slot, const char *path, const uint32_t *thumbnail);
int IsPageShaderSlotUsed(int slot);
// count slots from first (thumbnails: count x 98 x 74 pixels) for the gallery: the library is
// made empty first when it does not exist. 1 when read; 0 after one message, nothing read.
int ReadPageShaderGallery(HWND panel, int first, int count, uint32_t *thumbnails);
// The thumbnail of a free slot: a default page over MENURES\PgObjBk.JPG. Returns 1.
int MakeBlankPageShaderThumbnail(uint32_t *thumbnail);
// path (256 bytes) := a new SYS\PAGESHD\Pgo<hex>.pgo no file holds yet (the folder is made).
// 1 when made.
int MakePageShaderFileName(char *path);
// 1 when path names a page file of the template folder (SYS\PAGESHD\Pgo*.pgo, nothing outside
// it): the only files the library ever deletes.
int IsPageShaderPageFile(const char *path);
// A page file read into page through the document's checked page reader; 1 when read (the
// page is empty otherwise).
int ReadPageShaderPage(const char *path, PageRecord *page);

// 1 when path holds a page-template library: its length, header text and slot count.
int IsPageShaderLibraryFile(const char *path);

// ---- Templates (slots 0-based) ----------------------------------------------------------------
// ApplyPageShader's work once the slot's path is known: the page file read and its template
// applied to the working page. A file that cannot be read is shown once (a missing one only
// when asDefault is 0). 1 when applied.
int ApplyPageShaderFile(const char *path, int asDefault);
// The template clipboard emptied (the program's start has it empty).
void ForgetPageShaderClipboard();
int StoreSelectionAsPageShader(HWND panel, int slot);
int CopyPageShaderToSlot(HWND panel, int source, int target);

// ---- Whole libraries ----------------------------------------------------------------------------
// 1 done, 0 cancelled or failed.
int NewPageShaderLibrary(HWND panel);
int OpenPageShaderLibrary(HWND panel);
int SavePageShaderLibraryAs(HWND panel);
int ClearPageShaderLibrary(HWND panel);
void DeletePageShaderPageFiles();
void CopyPageShaderPageFiles(const char *sourceLibrary);

// ---- The panel ----------------------------------------------------------------------------------
// Closes the tooltip; 1 enables the four buttons and their tooltips, 0 disables them and sets
// the library back to the default; the tooltips are made again. No repaint.
void EnablePgObjWnd(int enable);
