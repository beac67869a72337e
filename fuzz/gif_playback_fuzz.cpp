// Animated GIF frame lists and their playback: the input read as a frame list and, when it
// is one, played for two passes into a bitmap smaller than, equal to or larger than its
// screen, with the frame delays cancelled and the changed part checked after every step.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"

namespace {

KitBitmap SmallBitmap(int width, int height, int bits) {
    KitBitmap b{};
    b.structSize = sizeof b;
    b.width = width;
    b.height = height;
    b.bitsPerPixel = bits;
    b.bytesPerLine = (width * bits / 8 + 3) & ~3;
    b.viewPerspective = bits == 32 ? int32_t(KIT_TOP_LEFT) : int32_t(KIT_BOTTOM_LEFT);
    b.colorOrder = KIT_ORDER_BGR;
    b.pixels = GlobalAlloc(GHND, size_t(b.bytesPerLine) * size_t(height));
    b.flags = b.pixels ? uint32_t(KIT_BITMAP_ALLOCATED) : 0u;
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *path = FuzzInputFile(data, size);
    HBITMAPLIST list = 0;
    if (L_LoadBitmapList(path, &list, 0, 0) != KIT_SUCCESS) {
        if (list)
            __builtin_trap(); // a refused file left a list behind
        return 0;
    }
    const int frames = L_GetBitmapListCount(list);
    if (frames < 1 || frames > 1024)
        __builtin_trap();
    KitFileInfo info{};
    const bool known = L_FileInfo(path, &info, 0) == KIT_SUCCESS;
    const int width = known ? info.width : 16, height = known ? info.height : 16;
    const int sizes[3][2] = {{1, 1}, {width < 64 ? width : 64, height < 64 ? height : 64}, {70, 70}};
    for (int i = 0; i < 3; i++) {
        KitBitmap bitmap = SmallBitmap(sizes[i][0], sizes[i][1], i == 1 ? 32 : 24);
        HPLAYBACK playback = 0;
        if (L_CreatePlayback(&playback, &bitmap, list) == KIT_SUCCESS) {
            int ends = 0;
            for (int step = 0; step < 4 * frames + 8 && ends < 2; step++) {
                int state = 0;
                if (L_ProcessPlayback(playback, &state) != KIT_SUCCESS)
                    __builtin_trap();
                if (state == KIT_PLAYSTATE_WAITING)
                    L_CancelPlaybackWait(playback);
                else if (state == KIT_PLAYSTATE_END)
                    ends++;
                else if (state != KIT_PLAYSTATE_FIRST_FRAME && state != KIT_PLAYSTATE_NEW_FRAME)
                    __builtin_trap();
                RECT r{};
                L_GetPlaybackUpdateRect(playback, &r, 1);
                if (r.right > r.left && (r.left < 0 || r.top < 0 || r.right > 65535 || r.bottom > 65535))
                    __builtin_trap();
            }
            if (ends < 1)
                __builtin_trap(); // every pass ends
            L_DestroyPlayback(playback, 0);
        }
        L_FreeBitmap(&bitmap);
    }
    L_DestroyBitmapList(list);
    return 0;
}
