// Drawing stored thumbnails into gallery cells. Internal to presets/.
#pragma once

#include <cstdint>

#include "platform/types.h"

struct ButtonEntry;

// A w x h thumbnail of 0x00RRGGBB pixels (top row first) at the cell's top-left corner, and the
// cell's raised frame around it.
void DrawThumbnailCell(HDC dc, const ButtonEntry &cell, const void *pixels, int w, int h);
