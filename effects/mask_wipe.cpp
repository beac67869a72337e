// The mask wipe and the cross-fade over one rectangle of a window. Both blend the new
// picture over the rectangle as it was before the effect, frame by frame, in the pixel
// layout of the display (32 bits: 0x00RRGGBB; 24 bits: B, G, R with rows of an even
// number of pixels). One body serves both depths; only the layout differs.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/shell/draw_utils.h"
#include "core/shell/error_log.h"
#include "core/files/image_file.h"
#include "core/shell/main_window.h"
#include "effects/effects.h"
#include "effects/object_effects.h"
#include "effects/page_transitions.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/msgbox.h"
#include "render/delay.h"
#include "render/memory_dc.h"

namespace {

// The pixel layout of one depth.
struct Layout {
    int bytesPerPixel; // 4 or 3
    int rowPixels;     // w, or w rounded up to even on 24 bits
    int bitsPerPixel;  // 32 or 24
    size_t RowBytes() const { return static_cast<size_t>(rowPixels) * bytesPerPixel; }
};

Layout LayoutFor(int bytesPerPixel, int w) {
    if (bytesPerPixel == 4)
        return {4, w, 32};
    return {3, RoundUpToEven(w), 24};
}

// A movable block held locked for the call; freed on every path.
struct PixelBlock {
    HGLOBAL handle = 0;
    uint8_t *bytes = nullptr;
    explicit PixelBlock(size_t size) {
        handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        if (handle)
            bytes = static_cast<uint8_t *>(GlobalLock(handle));
    }
    ~PixelBlock() {
        if (bytes)
            GlobalUnlock(handle);
        if (handle)
            GlobalFree(handle);
    }
    bool Ready() const { return bytes != nullptr; }
    PixelBlock(const PixelBlock &) = delete;
    PixelBlock &operator=(const PixelBlock &) = delete;
};

// A memory DC with a bitmap of the display's format, rowPixels x h.
struct Surface : MemoryDc {
    Surface(HDC like, const Layout &layout, int h) {
        Attach(like, CreateBitmap(layout.rowPixels, h, 1, static_cast<UINT>(layout.bitsPerPixel), nullptr));
    }
};

// Steps of 68 and more never advance the threshold: they play as a plain copy.
int Increment(const EffectDescriptor *effect) {
    return 68 - static_cast<int>(effect->step);
}

int ClampDelay(int delay) {
    return delay < 0 ? 0 : delay;
}

// The wait after a frame; the frame hook sees it first.
void FrameWait(int delay) {
    TransitionDelay(0);
    CalibratedSleep(ClampDelay(delay));
}

void Blend(uint8_t *out, const uint8_t *fresh, const uint8_t *old, int a, int bytesPerPixel) {
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<uint8_t>(((fresh[c] * a) >> 8) + ((old[c] * (255 - a)) >> 8));
    if (bytesPerPixel == 4)
        out[3] = 0;
}

void MessageOk(const char *text, const char *caption) {
    MessageBoxA(EditCanvasWindow, text, caption, MB_OK);
}

// Shows the new picture in the rectangle at once.
void ShowNewPicture(HDC target, Surface &surface, const Layout &layout, const uint8_t *fresh, int x, int y,
                    int w, int h) {
    SetBitmapBits(surface.bitmap, static_cast<LONG>(layout.RowBytes() * h), fresh);
    BitBlt(target, x, y, w, h, surface.dc, 0, 0, SRCCOPY);
}

int MaskValue(const uint8_t *pixel, int channel, int invert) {
    int m;
    switch (channel) {
    case 1:
        m = pixel[0];
        break;
    case 2:
        m = pixel[1];
        break;
    case 3:
        m = pixel[2];
        break;
    default:
        m = static_cast<int>(0.3 * pixel[2] + 0.59 * pixel[1] + 0.11 * pixel[0]);
        break;
    }
    return invert > 0 ? 255 - m : m;
}

} // namespace

int RunCrossFade(HDC target, const EffectDescriptor *effect, const uint8_t *fresh, int x, int y, int w, int h,
                 int bytesPerPixel) {
    if (RenderEngineState < 2 || !effect || !fresh || w <= 0 || h <= 0)
        return 0;
    const Layout layout = LayoutFor(bytesPerPixel, w);
    const size_t size = layout.RowBytes() * h;
    PixelBlock output(size), old(size);
    if (!output.Ready() || !old.Ready())
        return 0;
    Surface outSurface(target, layout, h), oldSurface(target, layout, h);
    if (!outSurface.Ready() || !oldSurface.Ready())
        return 0;
    const int inc = Increment(effect);
    if (inc >= 1) {
        BitBlt(oldSurface.dc, 0, 0, w, h, target, x, y, SRCCOPY);
        GetBitmapBits(oldSurface.bitmap, static_cast<LONG>(size), old.bytes);
        BeginTransitionFrames();
        bool broken = false;
        for (int t = 0; t <= inc + 255 && !broken; t += inc) {
            const int a = std::min(t + inc - 1, 255);
            for (int row = 0; row < h; ++row) {
                if (TransitionPoll()) {
                    broken = true;
                    break;
                }
                const size_t base = layout.RowBytes() * row;
                for (int col = 0; col < w; ++col) {
                    const size_t at = base + static_cast<size_t>(col) * layout.bytesPerPixel;
                    Blend(output.bytes + at, fresh + at, old.bytes + at, a, layout.bytesPerPixel);
                }
            }
            if (broken)
                break;
            SetBitmapBits(outSurface.bitmap, static_cast<LONG>(size), output.bytes);
            BitBlt(target, x, y, w, h, outSurface.dc, 0, 0, SRCCOPY);
            FrameWait(effect->delay);
        }
    }
    // The blend at 255 is one level short of the new picture: the effect ends on the
    // picture itself, after a break too.
    ShowNewPicture(target, outSurface, layout, fresh, x, y, w, h);
    return 1;
}

int RunMaskWipe(HDC target, const EffectDescriptor *effect, const uint8_t *fresh, int x, int y, int w, int h,
                int bytesPerPixel) {
    if (RenderEngineState < 2 || !effect || !fresh)
        return 0;
    if (effect->code == 2)
        return RunCrossFade(target, effect, fresh, x, y, w, h, bytesPerPixel);
    if (w <= 0 || h <= 0)
        return 0;
    const Layout layout = LayoutFor(bytesPerPixel, w);
    const size_t size = layout.RowBytes() * h;
    const int inc = Increment(effect);
    if (inc < 1) {
        // The threshold would never advance: the entry plays as a plain copy.
        Surface surface(target, layout, h);
        if (!surface.Ready())
            return 0;
        ShowNewPicture(target, surface, layout, fresh, x, y, w, h);
        return 1;
    }
    const int softness = effect->startValue, channel = effect->param, invert = effect->endValue;

    ImageRecord picture;
    std::memset(&picture, 0, sizeof picture);
    if (!LoadEffectMaskPicture(effect->code, &picture)) {
        FreeImageRecord(&picture);
        return 0;
    }
    // A buffer or surface that could not be made: its message, and nothing drawn.
    auto fail = [&picture](const char *text, const char *caption) {
        MessageOk(text, caption);
        FreeImageRecord(&picture);
        return 0;
    };
    PixelBlock mask(size);
    if (!mask.Ready())
        return fail("Alloc hMaskBuf Failed!", "DoMaskEffectCore()");
    PixelBlock blend(size);
    if (!blend.Ready())
        return fail("Alloc hMaskedBuf Failed!", "DoMaskEffectCore()");
    Surface maskSurface(target, layout, h);
    if (!maskSurface.Ready())
        return fail("Out of memory.", "CreateCompatibleDC011");
    Surface blendSurface(target, layout, h);
    if (!blendSurface.Ready())
        return fail("Out of memory.", "CreateCompatibleDC012");
    Surface oldSurface(target, layout, h);
    if (!oldSurface.Ready())
        return fail("Out of memory.", "CreateCompatibleDC013");

    // The mask picture stretched to the rectangle, read back in the display's layout.
    const RECT whole{0, 0, picture.bitmap.width, picture.bitmap.height};
    const RECT into{0, 0, w, h};
    L_PaintDC(maskSurface.dc, &picture.bitmap, &whole, nullptr, &into, nullptr, SRCCOPY);
    FreeImageRecord(&picture);
    GetBitmapBits(maskSurface.bitmap, static_cast<LONG>(size), mask.bytes);
    // From here on the mask buffer holds the mask value of each pixel in its first byte.
    for (int row = 0; row < h; ++row) {
        uint8_t *line = mask.bytes + layout.RowBytes() * row;
        for (int col = 0; col < w; ++col) {
            uint8_t *pixel = line + static_cast<size_t>(col) * layout.bytesPerPixel;
            pixel[0] = static_cast<uint8_t>(MaskValue(pixel, channel, invert));
        }
    }

    BitBlt(oldSurface.dc, 0, 0, w, h, target, x, y, SRCCOPY);
    PixelBlock old(size);
    const uint8_t *before = nullptr;
    if (old.Ready()) {
        GetBitmapBits(oldSurface.bitmap, static_cast<LONG>(size), old.bytes);
        before = old.bytes;
    }

    BeginTransitionFrames();
    bool broken = false;
    for (int t = 0; t < inc + 255 && !broken; t += inc) {
        if (!before)
            GetBitmapBits(oldSurface.bitmap, static_cast<LONG>(size), blend.bytes);
        bool done = true, visible = false;
        for (int row = 0; row < h; ++row) {
            if (TransitionPoll()) {
                broken = true;
                break;
            }
            const size_t base = layout.RowBytes() * row;
            for (int col = 0; col < w; ++col) {
                const size_t at = base + static_cast<size_t>(col) * layout.bytesPerPixel;
                const int raw = (mask.bytes[at] - 255 + 2 * t) * std::clamp(33 - softness, 1, 32);
                int a;
                if (raw > 255) {
                    a = 255;
                    visible = true;
                } else {
                    done = false;
                    a = raw < 0 ? 0 : raw;
                    if (raw >= 0)
                        visible = true;
                }
                Blend(blend.bytes + at, fresh + at, before ? before + at : blend.bytes + at, a,
                      layout.bytesPerPixel);
            }
        }
        if (broken)
            break;
        if (visible) {
            SetBitmapBits(blendSurface.bitmap, static_cast<LONG>(size), blend.bytes);
            BitBlt(target, x, y, w, h, blendSurface.dc, 0, 0, SRCCOPY);
        }
        if (done)
            break;
        FrameWait(effect->delay);
    }
    ShowNewPicture(target, oldSurface, layout, fresh, x, y, w, h);
    return 1;
}

void DoMaskEffectCore(HDC target, EffectDescriptor *effect, uint8_t *fresh, int x, int y, int w, int h) {
    RunMaskWipe(target, effect, fresh, x, y, w, h, 4);
}
void DoMaskEffectCore24(HDC target, EffectDescriptor *effect, uint8_t *fresh, int x, int y, int w, int h) {
    RunMaskWipe(target, effect, fresh, x, y, w, h, 3);
}
void CrossFadeBlock(HDC target, EffectDescriptor *effect, uint8_t *fresh, int x, int y, int w, int h) {
    RunCrossFade(target, effect, fresh, x, y, w, h, 4);
}
void CrossFadeBlock24(HDC target, EffectDescriptor *effect, uint8_t *fresh, int x, int y, int w, int h) {
    RunCrossFade(target, effect, fresh, x, y, w, h, 3);
}
