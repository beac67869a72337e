#include "presets/thumbnail_cells.h"

#include "core/frame/panel_frame.h"
#include "platform/gdi/gdi.h"

void DrawThumbnailCell(HDC dc, const ButtonEntry &cell, const void *pixels, int w, int h) {
    if (!dc || !pixels || w <= 0 || h <= 0)
        return;
    // The stored pixels go to the cell as they are, whatever the display's depth: no device
    // bitmap per thumbnail.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, cell.x, cell.y, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), pixels, &info,
                      DIB_RGB_COLORS);
    DrawRaisedFrameOnDc(dc, cell.x, cell.y, cell.width, cell.height, 3);
}
