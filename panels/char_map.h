// The character map ("FmapWnd") and its glyph cache file KELMORA.MAP: the 224 single-byte
// characters 32..255 drawn once per face, size and width as 50 x 50 pictures, then only read
// back. What panels.h declares is the panel's interface to the rest of the program; this adds
// the cache's reader and writer and what tests, the fuzz entry and the benchmark look at.
// User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "platform/types.h"

// ---- The glyph cache file ------------------------------------------------------------------
// Two little-endian 16-bit words (the negated glyph size, the glyph width), then 224
// pictures of 50 x 50 pixels 0x00RRGGBB, rows top to bottom, picture k for code 32 + k.
constexpr int kGlyphSide = 50;
constexpr int kGlyphCount = 224;
constexpr int kGlyphFirstCode = 32;
constexpr long kGlyphPictureBytes = kGlyphSide * kGlyphSide * 4;
constexpr long kGlyphCacheHeaderBytes = 4;
constexpr long kGlyphCacheBytes = kGlyphCacheHeaderBytes + kGlyphCount * kGlyphPictureBytes;
static_assert(kGlyphCacheBytes == 2240004);
constexpr char kGlyphCacheName[] = "KELMORA.MAP";

// Glyph size and width ranges of the panel's fields.
constexpr int kGlyphSizeMin = 20, kGlyphSizeMax = 80;
constexpr int kGlyphWidthMin = 10, kGlyphWidthMax = 40;

// The cache's path: KELMORA.MAP in the program's per-user folder (GetWindowsDirectoryA, where
// the bare-named profile files go), as the program folder may be read-only. 1 when the folder
// exists and the path fits in size bytes.
int GlyphCachePath(char *buffer, size_t size);

// The format each picture is drawn in: CurrentCharFormat's font with height -size and the
// width given, every other format value at its default, a white face with black edge and
// shadow, all plain colour fills. out is a fresh record; free its sounds with
// FreeCharAttrSounds.
void MakeGlyphFormat(CharAttrRecord *out, int size, int width);

// Writes the header and the 224 pictures (size and width clamped to the field ranges) to the
// stream; CurrentCharFormat is left as it was. 1 when every byte was written.
int WriteGlyphCache(HWND window, FILE *file, int size, int width);

// What a cache file holds: -1 when it cannot be read; 0 when it is no glyph cache (too long,
// or its header is out of the field ranges); else 1 with the header's size and width and the
// number of whole pictures in it (224 for a complete file).
struct GlyphCacheInfo {
    int size;
    int width;
    int pictures;
};
int ReadGlyphCacheInfo(const char *path, GlyphCacheInfo *info);

// Draws count cells (at most 40) from picture first on: each cell's picture copied to its
// place with a raised frame round it. A missing file is first written at the panel's glyph
// size and width. Cells whose picture is not wholly in the file, and every cell of a file
// that is no glyph cache, are drawn black. The number of pictures drawn from the file.
int DrawGlyphCells(HWND window, const char *path, int first, int count, const ButtonEntry *cells);

// Rewrites the cache at size and width unless the last build has the current face and the
// panel's glyph size and width and the file on disk is still that build whole; then redraws
// the map's cells. The old file stays until the new one is complete.
void RebuildGlyphCache(int size, int width);

// The last rewrite of this run (empty face name, 0, 0 before the first) and how many
// rewrites were made.
struct GlyphCacheBuild {
    char faceName[32];
    int size;
    int width;
};
extern GlyphCacheBuild GlyphCacheLastBuild;
extern int GlyphCacheRewrites;

// ---- The panel -----------------------------------------------------------------------------
enum FmapItemId : int {
    kFmapDone = 1,
    kFmapRemake = 2,
    kFmapSizeField = 3,
    kFmapWidthField = 4,
    kFmapFirstCell = 11,
    kFmapLastCell = 50,
};
constexpr int kFmapCellCount = 40;
constexpr int kFmapLastTopRow = 46; // 224 / 4 - 10
constexpr int kFmapSizeSpinId = 200;
constexpr int kFmapWidthSpinId = 201;

// The glyph size and width the fields show (40 and 20 at start).
extern int FmapGlyphSize;
extern int FmapGlyphWidth;

HWND FmapWindow();
// The fields (0 size, 1 width), their up-downs and the scroll bar.
HWND FmapField(int index);
HWND FmapSpin(int index);
HWND FmapScrollBar();
// Items 1..4 (buttons and fields) and the 40 cells, client coordinates.
const ButtonEntry *FmapButtons();
const ButtonEntry *FmapCells();
int FmapTopRow();
// A scroll bar request (SB_ codes) as the scroll bar sends it.
void FmapScroll(HWND window, UINT code, int position);
// Clamps and stores the size (0) or width (1); see the size's width rule in char_map.cpp.
void FmapSetEditValue(int index, int value);
// Types character 32 + k into the text being edited on the canvas as one single-byte
// character.
void FmapPickCharacter(int k);
void FmapReturnToFontPanel();
