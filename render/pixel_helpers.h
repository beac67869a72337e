// Small pixel services: 32-bit pixel arrays (0x00RRGGBB, rows of exactly the width) to
// 24-bit device bitmaps, channel offsets with clamping, and one-line text in a rectangle.
#pragma once

#include <cstdint>

#include "platform/types.h"

// A new 24-bit bitmap RoundUpToEven(width) x height holding the pixels (padding black);
// the caller deletes it. 0 on failure.
HBITMAP CreateBitmapFromRGB32(const uint32_t *pixels, int width, int height);
// Stores the pixels into an existing 24-bit bitmap of the padded size and returns the
// padded width (0 on failure). With writeBack the 24-bit rows are also copied over the
// start of pixels, as far as the array holds them.
int SetBitmapFromRGB32(HBITMAP bitmap, int width, int height, uint32_t *pixels, int writeBack);
// Each of top byte, red, green and blue plus its own offset and common, clamped to 0..255.
uint32_t OffsetPixelChannels32(uint32_t pixel, int topOffset, int redOffset, int greenOffset, int blueOffset,
                               int common);
// The same for a blue, green, red pixel; writes output and returns it.
uint8_t *OffsetPixelChannels24(uint8_t *output, const uint8_t *pixel, int redOffset, int greenOffset,
                               int blueOffset, int common);
// Writes text on one line into (x, y, x + w, y + h): alignment 2 right, 6 centre, else left;
// the device context's settings are restored afterwards.
void DrawTextInRect(HDC dc, int x, int y, int w, int h, const char *text, COLORREF textColor,
                    COLORREF backColor, int backMode, UINT alignment);
