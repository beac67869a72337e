// Stand-ins for media and devices until they are built.
#include <cstring>

#include "core/files/image_file.h"
#include "core/frame/pending_panel.h"
#include "core/shell/main_window.h"
#include "core/shell/pending_command.h"
#include "media/media.h"
#include "platform/kernel/memory.h"

// ---- Video and animated pictures -----------------------------------------------------------

// A poster is an ImageRecord: the copy gets its own pixels, so it can be freed on its own.
HGLOBAL CopyVideoPoster(HGLOBAL poster) {
    if (!poster || GlobalSize(poster) < sizeof(ImageRecord))
        return 0;
    const auto *src = static_cast<const ImageRecord *>(GlobalLock(poster));
    if (!src)
        return 0;
    HGLOBAL copy = GlobalAlloc(GHND, sizeof(ImageRecord));
    auto *dst = copy ? static_cast<ImageRecord *>(GlobalLock(copy)) : nullptr;
    if (dst) {
        std::memcpy(dst, src, sizeof(ImageRecord));
        dst->bitmap.pixels = 0;
        dst->bitmap.flags &= ~uint32_t(KIT_BITMAP_ALLOCATED);
        if (src->bitmap.pixels && L_CopyBitmap(&dst->bitmap, &src->bitmap) != KIT_SUCCESS) {
            dst->bitmap.pixels = 0;
            dst->bitmap.flags &= ~uint32_t(KIT_BITMAP_ALLOCATED);
        }
        GlobalUnlock(copy);
    } else if (copy) {
        GlobalFree(copy);
        copy = 0;
    }
    GlobalUnlock(poster);
    return copy;
}
