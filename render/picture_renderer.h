// The picture renderer: picture objects with their trim, mask and bevel.
#pragma once

#include "core/image_file.h"
#include "core/records.h"
#include "platform/types.h"

int DrawImageObject(HDC dc, const RECT *rect, ImageObjectParams *params, BevelRecord *bevel, int drawMode,
                    ImageRecord *picture, int selected);
