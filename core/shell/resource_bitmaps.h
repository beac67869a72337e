// Pictures the program loads by resource name ("PROGLOGO", "TAVIREXLOGO").
//
// They are shipped as files beside the program: the bitmap named N is RES\N.BMP in the
// program folder, an uncompressed 24-bit BMP file.
#pragma once

#include "platform/types.h"

// A device bitmap of the screen's depth holding the picture, or 0 when the file is
// missing or is not an uncompressed 24-bit BMP file. The caller deletes it.
HBITMAP LoadResourceBitmap(const char *name);

// The same for a BMP file named by its path.
HBITMAP LoadBitmapFile(const char *path);
