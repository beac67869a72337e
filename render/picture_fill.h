// Picture fill of a character layer and the tiling routines it shares with the picture
// renderer's tiled output.
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

// FillCoverageWithPicture (the picture fill of a coverage buffer) is declared with the
// character layers in render/char_layers.h and defined in render/picture_fill.cpp.

// Repeats the source rectangle (both edges included) over the destination rectangle, rows of
// tiles from the top, tiles of a row from the left. Nothing happens while the render engine
// is not ready.
void TileBlit(HDC dest, const RECT *destRect, HDC source, const RECT *sourceRect);

// Copies one tile of tileWidth x tileHeight whose top-left corner is at (x, y) into dest, cut
// to clip (its right edge counts as included, its bottom edge as excluded).
void BlitTileClipped(HDC dest, int32_t x, int32_t y, const RECT *clip, HDC source, int32_t sourceX,
                     int32_t sourceY, int32_t tileWidth, int32_t tileHeight);
