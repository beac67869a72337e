// The show and hide launchers of objects, characters and text lines: the entry's effect
// sound, its trigger, then the built-in animations (codes 0 and below, clipped to the page)
// or the mask wipe (positive codes, the rectangle as given).
#include <algorithm>
#include <cstring>

#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/startup.h"
#include "effects/effects.h"
#include "effects/object_effects.h"
#include "effects/page_transitions.h"
#include "media/sound_engine.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/message.h"
#include "playout/playout.h"
#include "render/memory_dc.h"

namespace {

// Sounds start only while fewer channels than this are busy.
constexpr int kEffectSoundChannelLimit = 20;

ObjectEffectServices Services = DefaultObjectEffectServices();

void StartEffectSound(EffectDescriptor *effect) {
    SoundRecord *sound = &effect->sound;
    if (!sound->loaded || Services.busyChannels(1) >= kEffectSoundChannelLimit)
        return;
    const int delay = sound->startDelay;
    if (delay >= 1) {
        Services.playSoundDelayed(sound, 0, 0, 0);
    } else {
        Services.playSoundOnce(sound, 0, 0);
        if (delay < 0)
            Services.sleep(static_cast<DWORD>(-delay) * 100);
    }
}

void SoundAndTrigger(EffectDescriptor *effect) {
    StartEffectSound(effect);
    Services.waitTrigger(&effect->trigger);
}

struct Clip {
    int x0, y0, w, h;
    bool Empty() const { return w <= 0 || h <= 0; }
};

Clip ClipToPage(int x, int y, int w, int h) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    return {x0, y0, std::min(x + w, static_cast<int>(PageGeometry.width)) - x0,
            std::min(y + h, static_cast<int>(PageGeometry.height)) - y0};
}

// A memory surface compatible with the target, w (even on 24-bit displays) x h.
struct CopySurface : MemoryDc {
    int width = 0;
    CopySurface(HDC like, int w, int h) {
        width = DisplayDepth.bitsPerPixel == 32 ? w : RoundUpToEven(w);
        Attach(like, CreateCompatibleBitmap(like, width, h));
    }
};

// The mask path: the picture's pixels blended in through the engine of the display's
// depth. When the engine could draw nothing (no mask picture, no memory) the picture is
// copied, so a shown object is never left invisible nor a hidden one left standing.
void RunMaskPath(HDC dc, HDC pictureDc, HBITMAP picture, EffectDescriptor *effect, int x, int y, int w, int h,
                 long bytes) {
    int drawn = 0;
    if (bytes > 0) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(bytes));
        if (block) {
            uint8_t *pixels = static_cast<uint8_t *>(GlobalLock(block));
            if (pixels && GetBitmapBits(picture, bytes, pixels) > 0)
                drawn = RunMaskWipe(dc, effect, pixels, x, y, w, h, DisplayDepth.bitsPerPixel == 32 ? 4 : 3);
            GlobalUnlock(block);
            GlobalFree(block);
        }
    }
    if (!drawn)
        BitBlt(dc, x, y, w, h, pictureDc, 0, 0, SRCCOPY);
}

} // namespace

ObjectEffectServices DefaultObjectEffectServices() {
    return {CountBusyChannels, PlaySoundOnce, PlaySoundDelayed, Sleep, WaitEffectTrigger, EffectRandom};
}

void SetObjectEffectServices(const ObjectEffectServices *services) {
    Services = services ? *services : DefaultObjectEffectServices();
}

int PickObjectAnimationCode(int code, int random) {
    if (code > 0 || (-code) % 100 != 99)
        return code;
    // The 25 animations of the hundred: -(h + 2) .. -(h + 26).
    return -(RoundDownToMultiple(-code, 100) + 2 + random % 25);
}

int PlayObjectShowEffect(HDC dc, HDC sourceDc, HBITMAP source, EffectDescriptor *effect, int x, int y, int w,
                         int h, long bytes) {
    if (!effect)
        return BitBlt(dc, x, y, w, h, sourceDc, 0, 0, SRCCOPY) ? 1 : 0;
    SoundAndTrigger(effect);
    if (effect->code > 0) {
        RunMaskPath(dc, sourceDc, source, effect, x, y, w, h, bytes);
        return 1;
    }
    EffectDescriptor copy;
    std::memcpy(&copy, effect, sizeof copy);
    copy.code = static_cast<int16_t>(PickObjectAnimationCode(effect->code, Services.random()));
    if (x >= 0 && y >= 0 && x + w <= PageGeometry.width && y + h <= PageGeometry.height) {
        RunObjectShowAnimation(dc, x, y, sourceDc, 0, 0, w, h, &copy);
        return 1;
    }
    const Clip clip = ClipToPage(x, y, w, h);
    if (clip.Empty())
        return 1;
    CopySurface part(dc, clip.w, clip.h);
    if (!part.Ready()) {
        BitBlt(dc, clip.x0, clip.y0, clip.w, clip.h, sourceDc, clip.x0 - x, clip.y0 - y, SRCCOPY);
        return 1;
    }
    BitBlt(part.dc, 0, 0, clip.w, clip.h, sourceDc, clip.x0 - x, clip.y0 - y, SRCCOPY);
    RunObjectShowAnimation(dc, clip.x0, clip.y0, part.dc, 0, 0, clip.w, clip.h, &copy);
    return 1;
}

int PlayObjectHideEffect(HDC dc, HDC sourceDc, HBITMAP source, EffectDescriptor *effect, int x, int y, int w,
                         int h, long bytes) {
    if (!effect)
        return BitBlt(dc, x, y, w, h, sourceDc, 0, 0, SRCCOPY) ? 1 : 0;
    SoundAndTrigger(effect);
    if (effect->code > 0) {
        RunMaskPath(dc, sourceDc, source, effect, x, y, w, h, bytes);
        return 1;
    }
    const Clip clip = ClipToPage(x, y, w, h);
    if (clip.Empty())
        return 1;
    EffectDescriptor copy;
    std::memcpy(&copy, effect, sizeof copy);
    copy.code = static_cast<int16_t>(PickObjectAnimationCode(effect->code, Services.random()));
    CopySurface background(dc, clip.w, clip.h), old(dc, clip.w, clip.h);
    if (!background.Ready() || !old.Ready()) {
        BitBlt(dc, clip.x0, clip.y0, clip.w, clip.h, sourceDc, clip.x0 - x, clip.y0 - y, SRCCOPY);
        return 1;
    }
    BitBlt(background.dc, 0, 0, background.width, clip.h, sourceDc, clip.x0 - x, clip.y0 - y, SRCCOPY);
    BitBlt(old.dc, 0, 0, old.width, clip.h, dc, clip.x0, clip.y0, SRCCOPY);
    RunObjectHideAnimation(dc, clip.x0, clip.y0, background.dc, old.dc, 0, 0, clip.w, clip.h, &copy);
    return 1;
}
