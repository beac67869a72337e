// Small drawing services used across the program: the even-width rule of 24-bit device
// bitmaps, 24-bit bits to 32-bit pixels, the black/grey/white pattern brushes, and the
// page background picture.
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

// n + 1 when n is odd, else n (-3 gives -2).
int RoundUpToEven(int n);

// bitmap is a 24-bit device bitmap RoundUpToEven(w) wide and h high; out receives w x h
// pixels 0x00RRGGBB, row by row, the padding pixel of odd rows skipped. Returns
// RoundUpToEven(w) (0 when the bitmap cannot be read or w, h are not positive).
int BitmapTo32BitPixels(HBITMAP bitmap, int w, int h, uint32_t *out);

// Brush index 0 black, 1 grey (128, 128, 128), 2 white; one set built from 32-bit
// pixels and one from 24-bit pixels.
constexpr int kSolidPatternCount = 3;
extern HBRUSH SolidPatternBrush32[kSolidPatternCount];
extern HBRUSH SolidPatternBrush24[kSolidPatternCount];
void CreateSolidPatternBrushes();
void DeleteSolidPatternBrushes();
// Fills rect (null: the whole page, PageSize) with brush index of the set that matches
// the display depth; any other index fills nothing.
void FillRectSolidPattern(HDC dc, const RECT *rect, int index);

// Draws the page's background picture; 1 once a picture was drawn.
int DrawPageBackgroundPicture(HDC dc, PageRecord *page);
// Empties the working page's background picture name and forgets its animation file
// name (the handle is set to none, not freed).
void ResetCurrentPageBackground();
