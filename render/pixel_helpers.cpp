/*
 * Converts 32-bit pixel arrays into 24-bit bitmaps, shifts colour channels and writes a line of
 * text. Both bitmap functions get their rows from one shared conversion, which drops each pixel's
 * top byte, and free that block once GDI has copied it. The functions share no state and can be
 * called in any order.
 */
#include "render/pixel_helpers.h"

#include <cstdlib>
#include <cstring>

#include "core/shell/draw_utils.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"

namespace {

// Zero-filled 24-bit rows of the padded width; the caller frees the block. Null for
// sizes that are not positive or too large.
uint8_t *ConvertToRows24(const uint32_t *pixels, int width, int height, size_t *bytes) {
    if (!pixels || width <= 0 || height <= 0 || width > 65536 || height > 65536)
        return nullptr;
    // GDI expects device bitmap rows to fill whole 16-bit words. At three bytes a pixel an even
    // pixel count does so: width 5 becomes 6 pixels, or 18 bytes a row.
    size_t padded = (size_t)RoundUpToEven(width);
    *bytes = padded * 3 * (size_t)height;
    uint8_t *rows = (uint8_t *)calloc(*bytes, 1);
    if (!rows)
        return nullptr;
    uint8_t *out = rows;
    const uint32_t *in = pixels;
    // Taking the low byte first gives the blue, green, red order of 24-bit bitmaps: 0x00112233 is
    // stored as 33 22 11.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, ++in) {
            *out++ = (uint8_t)(*in);
            *out++ = (uint8_t)(*in >> 8);
            *out++ = (uint8_t)(*in >> 16);
        }
        // The padding pixel is only stepped over; calloc's zeros make it black.
        if (width & 1)
            out += 3;
    }
    return rows;
}

int Clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace

HBITMAP CreateBitmapFromRGB32(const uint32_t *pixels, int width, int height) {
    size_t bytes = 0;
    uint8_t *rows = ConvertToRows24(pixels, width, height, &bytes);
    if (!rows)
        return 0;
    HBITMAP bitmap = CreateBitmap(RoundUpToEven(width), height, 1, 24, rows);
    free(rows);
    return bitmap;
}

int SetBitmapFromRGB32(HBITMAP bitmap, int width, int height, uint32_t *pixels, int writeBack) {
    size_t bytes = 0;
    uint8_t *rows = ConvertToRows24(pixels, width, height, &bytes);
    if (!rows)
        return 0;
    SetBitmapBits(bitmap, (DWORD)bytes, rows);
    // Afterwards the array no longer holds 32-bit pixels. For 4 x 1 pixels, 12 of the 16 bytes are
    // replaced and the last pixel keeps its old value.
    if (writeBack) {
        // A 1-pixel-wide picture pads to 6 bytes a row in 4 bytes of input: copy only what fits.
        size_t room = (size_t)width * (size_t)height * sizeof(uint32_t);
        memcpy(pixels, rows, bytes < room ? bytes : room);
    }
    free(rows);
    return RoundUpToEven(width);
}

// Both offsets are added before the single clamp, so opposite ones cancel: 250 + 20 - 30 gives
// 240, not 225.
uint32_t OffsetPixelChannels32(uint32_t pixel, int topOffset, int redOffset, int greenOffset, int blueOffset,
                               int common) {
    uint32_t top = (uint32_t)Clamp255((int)(pixel >> 24) + topOffset + common);
    uint32_t red = (uint32_t)Clamp255((int)((pixel >> 16) & 0xFF) + redOffset + common);
    uint32_t green = (uint32_t)Clamp255((int)((pixel >> 8) & 0xFF) + greenOffset + common);
    uint32_t blue = (uint32_t)Clamp255((int)(pixel & 0xFF) + blueOffset + common);
    return top << 24 | red << 16 | green << 8 | blue;
}

uint8_t *OffsetPixelChannels24(uint8_t *output, const uint8_t *pixel, int redOffset, int greenOffset,
                               int blueOffset, int common) {
    // All three channels are worked out before any is stored, so output may be the same address as
    // pixel.
    uint8_t blue = (uint8_t)Clamp255(pixel[0] + blueOffset + common);
    uint8_t green = (uint8_t)Clamp255(pixel[1] + greenOffset + common);
    uint8_t red = (uint8_t)Clamp255(pixel[2] + redOffset + common);
    output[0] = blue;
    output[1] = green;
    output[2] = red;
    return output;
}

void DrawTextInRect(HDC dc, int x, int y, int w, int, const char *text, COLORREF textColor,
                    COLORREF backColor, int backMode, UINT alignment) {
    int oldMode = SetBkMode(dc, backMode);
    COLORREF oldBack = SetBkColor(dc, backColor);
    COLORREF oldText = SetTextColor(dc, textColor);
    UINT oldAlign = SetTextAlign(dc, alignment);
    // TextOutA places text relative to a reference point, which must match the alignment: with x
    // 10 and w 100 it is 110 for right, 60 for centre and 10 otherwise.
    int refX = alignment == 2 ? x + w : (alignment == 6 ? x + w / 2 : x);
    if (text)
        TextOutA(dc, refX, y + 2, text, (int)strlen(text));
    SetBkMode(dc, oldMode);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    SetTextAlign(dc, oldAlign);
}
