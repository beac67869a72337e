// A preset thumbnail being drawn: a device bitmap of the display's depth selected into a memory
// DC, black, with the backdrop picture of its kind at (0, 0). Internal to presets/.
#pragma once

#include <cstdint>

#include "platform/types.h"

class ThumbnailSurface {
  public:
    // width x height pixels; backdrop names a program picture ("COLR\\BACK2.BMP"), or none.
    ThumbnailSurface(int width, int height, const char *backdrop);
    ~ThumbnailSurface();
    ThumbnailSurface(const ThumbnailSurface &) = delete;
    ThumbnailSurface &operator=(const ThumbnailSurface &) = delete;

    // 0 when the bitmap or its DC could not be made (nothing can be drawn).
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The drawing read back as width x height pixels of 0x00RRGGBB, top row first. false, with
    // the pixels zeroed, when it cannot be read.
    bool Read(uint32_t *pixels) const;

  private:
    int width_, height_;
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ previous_ = 0;
};

// A 32-bit or 24-bit device bitmap read back as w x h pixels of 0x00RRGGBB (the fourth byte of
// a 32-bit word is dropped). false when it cannot be read.
bool ReadThumbnailPixels(HBITMAP bitmap, int w, int h, uint32_t *pixels);

// A shape object (kind A, or B with two fills) scaled to dw x dh and drawn at (x, y) over what
// dc holds there.
struct ObjectRecord;
void DrawShapeScaled(HDC dc, const ObjectRecord &shape, bool kindB, int x, int y, int dw, int dh);
