// Animation playback: an animated GIF's frames read into a list, and a playback that composes
// them one step at a time into a bitmap of the caller's.
//
// The playback keeps its own picture of the logical screen (32-bit, alpha 0 where the screen's
// background shows) so that the disposals work whatever the caller's bitmap holds; every step
// copies the part it changed into the caller's bitmap. Each pass starts from the background,
// so every pass looks the same.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_internal.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/memory.h"
#include "platform/user/message.h"

namespace plat::imaging {
namespace {

struct KitObject {
    virtual ~KitObject() = default;
};

struct ListObj : KitObject {
    std::shared_ptr<const GifFrameList> list;
};

enum class Phase { Start, Waiting, Drawn, Ended };

struct PlaybackObj : KitObject {
    std::shared_ptr<const GifFrameList> list;
    KitBitmap *bitmap = nullptr;
    std::vector<uint32_t> screen; // 0xAARRGGBB; alpha 0: the background
    std::vector<uint32_t> saved;  // what lay under the last frame, for disposal 3
    size_t next = 0;              // the frame the next step draws
    Phase phase = Phase::Start;
    DWORD waitUntil = 0;
    RECT update{0, 0, 0, 0}; // right and bottom exclusive; empty when nothing changed
};

HandleTable<KitObject, HKind::Other> &Objects() {
    // Never destroyed: player threads may still release their objects while the process ends.
    static auto *table = new HandleTable<KitObject, HKind::Other>;
    return *table;
}

template <class T> T *Lookup(uint32_t handle) {
    return dynamic_cast<T *>(Objects().Get(handle));
}

// Grows u (right and bottom exclusive) to take the rectangle in.
void Include(RECT &u, int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top)
        return;
    if (u.right <= u.left || u.bottom <= u.top) {
        u = RECT{left, top, right, bottom};
        return;
    }
    u.left = std::min<LONG>(u.left, left);
    u.top = std::min<LONG>(u.top, top);
    u.right = std::max<LONG>(u.right, right);
    u.bottom = std::max<LONG>(u.bottom, bottom);
}

void ClearScreen(PlaybackObj *p, RECT &changed) {
    std::fill(p->screen.begin(), p->screen.end(), p->list->background);
    Include(changed, 0, 0, p->list->width, p->list->height);
}

void DrawFrame(PlaybackObj *p, const GifFrame &f, RECT &changed) {
    const int w = p->list->width;
    if (f.disposal == 3) {
        p->saved.resize(size_t(f.width) * size_t(f.height));
        for (int y = 0; y < f.height; y++)
            std::memcpy(&p->saved[size_t(y) * size_t(f.width)],
                        &p->screen[size_t(f.top + y) * size_t(w) + size_t(f.left)],
                        size_t(f.width) * sizeof(uint32_t));
    }
    for (int y = 0; y < f.height; y++) {
        const uint8_t *in = &f.indices[size_t(y) * size_t(f.width)];
        uint32_t *out = &p->screen[size_t(f.top + y) * size_t(w) + size_t(f.left)];
        for (int x = 0; x < f.width; x++)
            if (in[x] != f.transparentIndex)
                out[x] = 0xFF000000u | f.colours[in[x]];
    }
    Include(changed, f.left, f.top, f.left + f.width, f.top + f.height);
}

void DisposeFrame(PlaybackObj *p, const GifFrame &f, RECT &changed) {
    const int w = p->list->width;
    if (f.disposal == 2) {
        for (int y = 0; y < f.height; y++) {
            uint32_t *row = &p->screen[size_t(f.top + y) * size_t(w) + size_t(f.left)];
            std::fill(row, row + f.width, p->list->background);
        }
    } else if (f.disposal == 3 && p->saved.size() == size_t(f.width) * size_t(f.height)) {
        for (int y = 0; y < f.height; y++)
            std::memcpy(&p->screen[size_t(f.top + y) * size_t(w) + size_t(f.left)],
                        &p->saved[size_t(y) * size_t(f.width)], size_t(f.width) * sizeof(uint32_t));
    } else {
        return;
    }
    Include(changed, f.left, f.top, f.left + f.width, f.top + f.height);
}

// Copies the changed part of the screen into the caller's bitmap (the part both cover): the
// background shows as clear at 32 bits and in the screen's background colour at 24, as the
// still picture's loader gives it.
void WriteBitmap(PlaybackObj *p, const RECT &part) {
    KitBitmap *b = p->bitmap;
    if (!ValidPixels(b))
        return;
    const int left = std::max<LONG>(part.left, 0), top = std::max<LONG>(part.top, 0);
    const int right = std::min<LONG>(part.right, std::min(b->width, p->list->width));
    const int bottom = std::min<LONG>(part.bottom, std::min(b->height, p->list->height));
    if (right <= left || bottom <= top)
        return;
    auto *bits = static_cast<uint8_t *>(GlobalLock(b->pixels));
    if (!bits)
        return;
    const int step = b->bitsPerPixel / 8;
    const bool rgb = b->colorOrder == KIT_ORDER_RGB;
    for (int y = top; y < bottom; y++) {
        const int row = b->viewPerspective == KIT_BOTTOM_LEFT ? b->height - 1 - y : y;
        uint8_t *out = bits + size_t(row) * size_t(b->bytesPerLine) + size_t(left) * size_t(step);
        const uint32_t *in = &p->screen[size_t(y) * size_t(p->list->width)];
        for (int x = left; x < right; x++, out += step) {
            const uint32_t c = in[x];
            const bool shown = c >> 24 != 0;
            if (step == 4 && !shown) {
                std::memset(out, 0, 4);
                continue;
            }
            const uint8_t red = uint8_t(c >> 16), green = uint8_t(c >> 8), blue = uint8_t(c);
            out[0] = rgb ? red : blue;
            out[1] = green;
            out[2] = rgb ? blue : red;
            if (step == 4)
                out[3] = 255;
        }
    }
    GlobalUnlock(b->pixels);
}

// After a frame was drawn: its own delay is waited for, unless it has none.
void BeginWait(PlaybackObj *p, const GifFrame &f) {
    if (f.delayMs > 0) {
        p->phase = Phase::Waiting;
        p->waitUntil = GetTickCount() + DWORD(f.delayMs);
    } else {
        p->phase = Phase::Drawn;
    }
}

} // namespace
} // namespace plat::imaging

using namespace plat::imaging;

int L_LoadBitmapList(const char *file, HBITMAPLIST *list, int, int) {
    if (!list)
        return KIT_ERR_BAD_ARGUMENT;
    *list = 0;
    Bytes data;
    int status = ReadWholeFile(file, &data);
    if (status != KIT_SUCCESS)
        return status;
    const int format = SniffFormat(data.data(), data.size());
    if (format != FILE_GIF)
        return format ? KIT_ERR_FORMAT_UNSUPPORTED : KIT_ERR_FORMAT_UNKNOWN;
    auto frames = std::make_shared<GifFrameList>();
    try {
        status = GifLoadFrames(data.data(), data.size(), frames.get());
    } catch (const std::bad_alloc &) {
        status = KIT_ERR_NO_MEMORY;
    }
    if (status != KIT_SUCCESS)
        return status;
    auto *obj = new (std::nothrow) ListObj;
    if (!obj)
        return KIT_ERR_NO_MEMORY;
    obj->list = std::move(frames);
    *list = Objects().Add(obj);
    return *list ? KIT_SUCCESS : KIT_ERR_NO_MEMORY;
}

int L_GetBitmapListCount(HBITMAPLIST list) {
    const ListObj *obj = Lookup<ListObj>(list);
    return obj ? int(obj->list->frames.size()) : KIT_ERR_BAD_ARGUMENT;
}

int L_DestroyBitmapList(HBITMAPLIST list) {
    if (!Lookup<ListObj>(list))
        return KIT_ERR_BAD_ARGUMENT;
    Objects().Free(list);
    return KIT_SUCCESS;
}

int L_CreatePlayback(HPLAYBACK *playback, KitBitmap *bitmap, HBITMAPLIST list) {
    if (!playback)
        return KIT_ERR_BAD_ARGUMENT;
    *playback = 0;
    const ListObj *source = Lookup<ListObj>(list);
    if (!source || !ValidPixels(bitmap))
        return KIT_ERR_BAD_ARGUMENT;
    auto *obj = new (std::nothrow) PlaybackObj;
    if (!obj)
        return KIT_ERR_NO_MEMORY;
    obj->list = source->list;
    obj->bitmap = bitmap;
    try {
        obj->screen.assign(size_t(obj->list->width) * size_t(obj->list->height), obj->list->background);
    } catch (const std::bad_alloc &) {
        delete obj;
        return KIT_ERR_NO_MEMORY;
    }
    *playback = Objects().Add(obj);
    return *playback ? KIT_SUCCESS : KIT_ERR_NO_MEMORY;
}

int L_ProcessPlayback(HPLAYBACK playback, int *state) {
    PlaybackObj *p = Lookup<PlaybackObj>(playback);
    if (!p || !state)
        return KIT_ERR_BAD_ARGUMENT;
    const std::vector<GifFrame> &frames = p->list->frames;
    if (p->phase == Phase::Waiting) {
        if (int32_t(GetTickCount() - p->waitUntil) < 0) {
            *state = KIT_PLAYSTATE_WAITING;
            return KIT_SUCCESS;
        }
        p->phase = Phase::Drawn;
    }
    RECT changed{0, 0, 0, 0};
    if (p->phase == Phase::Start || p->phase == Phase::Ended) {
        // A pass begins (again) from the background.
        ClearScreen(p, changed);
        DrawFrame(p, frames[0], changed);
        p->next = 1;
        *state = KIT_PLAYSTATE_FIRST_FRAME;
        BeginWait(p, frames[0]);
    } else if (p->next >= frames.size()) {
        p->phase = Phase::Ended;
        *state = KIT_PLAYSTATE_END;
        return KIT_SUCCESS;
    } else {
        DisposeFrame(p, frames[p->next - 1], changed);
        DrawFrame(p, frames[p->next], changed);
        *state = KIT_PLAYSTATE_NEW_FRAME;
        BeginWait(p, frames[p->next]);
        p->next++;
    }
    // The caller's rectangle keeps growing until it is read and cleared.
    Include(p->update, changed.left, changed.top, changed.right, changed.bottom);
    WriteBitmap(p, changed);
    return KIT_SUCCESS;
}

int L_GetPlaybackUpdateRect(HPLAYBACK playback, RECT *rect, int clear) {
    PlaybackObj *p = Lookup<PlaybackObj>(playback);
    if (!p || !rect)
        return KIT_ERR_BAD_ARGUMENT;
    *rect = p->update;
    if (clear)
        p->update = RECT{0, 0, 0, 0};
    return KIT_SUCCESS;
}

int L_CancelPlaybackWait(HPLAYBACK playback) {
    PlaybackObj *p = Lookup<PlaybackObj>(playback);
    if (!p)
        return KIT_ERR_BAD_ARGUMENT;
    if (p->phase == Phase::Waiting)
        p->phase = Phase::Drawn;
    return KIT_SUCCESS;
}

int L_DestroyPlayback(HPLAYBACK playback, uint32_t) {
    if (!Lookup<PlaybackObj>(playback))
        return KIT_ERR_BAD_ARGUMENT;
    Objects().Free(playback);
    return KIT_SUCCESS;
}
