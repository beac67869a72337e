// The picture renderer: one picture drawn into a rectangle of a device context with its
// crop, adjustments, transparency, mask picture and bevel, over what the rectangle showed.
#pragma once

#include "core/files/image_file.h"
#include "core/document/records.h"
#include "platform/types.h"

// ImageFillRecord +0 as the sized drawing reads it.
enum PictureSizeMode : int16_t {
    PictureFit = 0,   // any value but the two below
    PictureTile = 1,  // composed at the given size and repeated over the rectangle
    PictureFixed = 2, // composed at the given size at the rectangle's top-left corner
};

// Bits of the flags word.
enum : int {
    PictureMirror = 16, // left to right
    PictureFlip = 32,   // top to bottom
};

// Loads the picture named by fill's path (looked up through the picture folders) into
// record, whose bitmap must not hold pixels. 1 when loaded, else 0.
int LoadFillPicture(const ImageFillRecord *fill, ImageRecord *record);

// Draws the picture of fill (or the given picture, which is changed in place by the mirror,
// flip, adjustments and invert) into the inclusive rectangle rect of dc: right - left + 1 by
// bottom - top + 1 pixels. bevel may be null. selected has no effect on the drawing. 1 when
// drawn; 0 when the render engine is not ready, the picture cannot be loaded, or memory is
// short. Safe to call from several threads at once.
int DrawImageObject(HDC dc, const RECT *rect, const ImageFillRecord *fill, const BevelRecord *bevel,
                    int flags, ImageRecord *picture, int selected);
// As DrawImageObject; with size mode PictureTile or PictureFixed the picture is composed at
// width x height instead of the rectangle's size, and for PictureTile repeated over the
// rectangle.
int DrawImageObjectSized(HDC dc, const RECT *rect, const ImageFillRecord *fill, const BevelRecord *bevel,
                         int flags, ImageRecord *picture, int selected, int width, int height);
