// Picture files: a picture held for the imaging kit, loading and painting it.
#pragma once

#include <cstdint>

#include "platform/types.h"

// A picture held for the imaging kit (its own layout comes with the loader).
struct ImageRecord {
    uint8_t bytes[1264];
};

void ResetImageRecord(ImageRecord *record);
void FreeImageRecord(ImageRecord *record);
int LoadImageFile(HWND window, char *path, ImageRecord *record, int lookupOrder);
// Size and frame count of a loaded picture.
int ImageRecordWidth(const ImageRecord *record);
int ImageRecordHeight(const ImageRecord *record);
int ImageRecordFrameCount(const ImageRecord *record);
int L_PaintDC(HDC dc, ImageRecord *picture, const RECT *source, const RECT *sourceClip, const RECT *dest,
              const RECT *destClip, uint32_t rop);
