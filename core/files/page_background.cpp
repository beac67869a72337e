// The page's background picture: found by its name or in the document's background folder,
// forgotten when it cannot be read, and drawn over the page by the picture renderer in its
// size mode.
#include <cstdio>
#include <cstring>

#include "core/settings/config.h"
#include "core/shell/draw_utils.h"
#include "core/shell/folders.h"
#include "core/files/image_file.h"
#include "core/document/page_store.h"
#include "platform/kernel/file.h"
#include "render/picture_renderer.h"

int DrawPageBackgroundPicture(HDC dc, PageRecord *page) {
    if (!page)
        return 0;
    char *name = page->background.path;
    if (!name[0])
        return 0;

    ImageRecord picture{};
    char path[kPathBufferSize];
    std::snprintf(path, sizeof path, "%.*s", static_cast<int>(sizeof page->background.path - 1), name);
    if (!FileReadable(path)) {
        char fileName[kPathBufferSize] = "";
        GetFileNamePart(fileName, name);
        const int n = std::snprintf(path, sizeof path, "%s\\%s", DocumentSettings.backgroundFolder, fileName);
        // A picture that is not there may come back (a drive put back in); it keeps its name.
        if (n < 0 || static_cast<size_t>(n) >= sizeof path || !FileReadable(path))
            return 0;
    }
    if (!LoadImageFile(0, path, &picture, ImageLookupBackground)) {
        // There but unreadable: forgotten, so that later repaints do not try it again.
        name[0] = 0;
        return 0;
    }

    ImageFillRecord &fill = page->background;
    if (fill.cropRight <= 0 || fill.cropBottom <= 0) {
        fill.cropLeft = 0;
        fill.cropTop = 0;
        fill.cropRight = ImageRecordWidth(&picture);
        fill.cropBottom = ImageRecordHeight(&picture);
    }
    // The whole page, or in the fixed size mode the page's placement rectangle.
    RECT destination{0, 0, PageSize.cx, PageSize.cy};
    if (fill.placement == PictureFixed)
        destination = RECT{page->backgroundX, page->backgroundY, page->backgroundX + page->backgroundWidth,
                           page->backgroundY + page->backgroundHeight};
    const int drawn = DrawImageObjectSized(dc, &destination, &fill, nullptr, 0, &picture, 0,
                                           page->backgroundWidth, page->backgroundHeight);
    FreeImageRecord(&picture);
    return drawn;
}
