// The menu background picture as a device bitmap: the tile every panel background is cut
// from.
#include <cstdio>

#include "core/shell/folders.h"
#include "core/files/image_file.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "platform/user/window.h"

HBITMAP LoadMenuBackgroundBitmap(HWND window, const char *path) {
    if (!path || !*path)
        return 0;
    char buffer[kPathBufferSize];
    std::snprintf(buffer, sizeof buffer, "%s", path);
    ImageRecord picture;
    ResetImageRecord(&picture);
    if (!LoadImageFile(window, buffer, &picture, ImageLookupBackground)) {
        FreeImageRecord(&picture);
        return 0;
    }
    HDC dc = GetDC(window);
    HBITMAP bitmap = dc ? L_ChangeToDDB(dc, &picture.bitmap) : 0;
    if (dc)
        ReleaseDC(window, dc);
    FreeImageRecord(&picture);
    return bitmap;
}
