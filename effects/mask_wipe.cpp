// The mask wipe and the cross-fade over one rectangle of a window. Both blend the new
// picture over the rectangle as it was before the effect, frame by frame, in the pixel
// layout of the display (32 bits: 0x00RRGGBB; 24 bits: B, G, R with rows of an even
// number of pixels). One body serves both depths; only the layout differs.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/files/image_file.h"
#include "core/shell/draw_utils.h"
#include "core/shell/error_log.h"
#include "core/shell/main_window.h"
#include "effects/effects.h"
#include "effects/mask_blend.h"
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

// A work frame in the display's layout, rowPixels x h. Where the layer hands out the
// bitmap's own rows (always on 32 bits) the effect draws straight into them and a frame
// costs one blit; otherwise the rows live in a block and are copied in before the blit.
struct Frame : MemoryDc {
    uint8_t *bits = nullptr;
    size_t size = 0;
    bool direct = false;
    bool blockFailed = false;
    std::unique_ptr<PixelBlock> block;

    bool Make(HDC like, const Layout &layout, int h) {
        size = layout.RowBytes() * h;
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = layout.rowPixels;
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = static_cast<WORD>(layout.bitsPerPixel);
        bmi.bmiHeader.biCompression = BI_RGB;
        void *rows = nullptr;
        HBITMAP section = CreateDIBSection(like, &bmi, DIB_RGB_COLORS, &rows, 0, 0);
        if (section && rows) {
            Attach(like, section);
            bits = static_cast<uint8_t *>(rows);
            direct = true;
            return Ready();
        }
        if (section)
            DeleteObject(section);
        block = std::make_unique<PixelBlock>(size);
        if (!block->Ready()) {
            blockFailed = true;
            return false;
        }
        bits = block->bytes;
        Attach(like, CreateBitmap(layout.rowPixels, h, 1, static_cast<UINT>(layout.bitsPerPixel), nullptr));
        return Ready();
    }
    // The rows as drawn through the DC.
    void Pull() {
        if (!direct)
            GetBitmapBits(bitmap, static_cast<LONG>(size), bits);
    }
    // Shows rows w x h at (x, y) of target.
    void Show(HDC target, int x, int y, int w, int h) {
        if (!direct)
            SetBitmapBits(bitmap, static_cast<LONG>(size), bits);
        BitBlt(target, x, y, w, h, dc, 0, 0, SRCCOPY);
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

void MessageOk(const char *text, const char *caption) {
    MessageBoxA(EditCanvasWindow, text, caption, MB_OK);
}

// Shows the new picture in the rectangle at once.
void ShowNewPicture(HDC target, Frame &frame, const uint8_t *fresh, int x, int y, int w, int h) {
    std::memcpy(frame.bits, fresh, frame.size);
    frame.Show(target, x, y, w, h);
}

// Rows kept from one run to the next: the old rectangle and the mask values. Blocks made
// anew for every run cost more in page faults than the blend itself. Null when memory is
// short.
enum class KeptRows { Old, Mask };
uint8_t *KeepRows(KeptRows which, size_t size) {
    static thread_local std::vector<uint8_t> rows[2];
    std::vector<uint8_t> &kept = rows[static_cast<int>(which)];
    if (kept.size() < size) {
        try {
            kept.resize(size);
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
    }
    return kept.data();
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

// One row of mask values, each written into every byte of its pixel; widens [lowest,
// highest] to the values seen. The channel is fixed per instance so the loop has no
// branches left in it.
template <int Channel, int BytesPerPixel>
void MaskRow(const uint8_t *picture, uint8_t *mask, int w, int invert, int &lowest, int &highest) {
    int lo = lowest, hi = highest;
    for (int col = 0; col < w; ++col) {
        const size_t at = static_cast<size_t>(col) * BytesPerPixel;
        const int m = MaskValue(picture + at, Channel, invert);
        for (int c = 0; c < BytesPerPixel; ++c)
            mask[at + c] = static_cast<uint8_t>(m);
        lo = std::min(lo, m);
        hi = std::max(hi, m);
    }
    lowest = lo;
    highest = hi;
}

template <int BytesPerPixel>
void MaskRowOf(int channel, const uint8_t *picture, uint8_t *mask, int w, int invert, int &lowest,
               int &highest) {
    switch (channel) {
    case 1:
        return MaskRow<1, BytesPerPixel>(picture, mask, w, invert, lowest, highest);
    case 2:
        return MaskRow<2, BytesPerPixel>(picture, mask, w, invert, lowest, highest);
    case 3:
        return MaskRow<3, BytesPerPixel>(picture, mask, w, invert, lowest, highest);
    default:
        return MaskRow<0, BytesPerPixel>(picture, mask, w, invert, lowest, highest);
    }
}

} // namespace

// ---- The row blend ------------------------------------------------------------------------
// Written on the compiler's vector types 32 bytes at a time: baseline x86-64 gets SSE2,
// and an AVX2 copy of the same body is picked at run time where the CPU has it. The
// integer formula is the scalar one, lane by lane, so every byte comes out the same.
namespace {

// The vector helpers are all inlined into the two bodies below and never pass a vector
// across a call, so the note about the AVX calling convention does not apply (GCC gives
// it after the whole file is read, so it stays off for the file).
#pragma GCC diagnostic ignored "-Wpsabi"

typedef uint8_t Bytes32 __attribute__((vector_size(32)));
typedef uint16_t Words32 __attribute__((vector_size(64)));
typedef int16_t SignedWords32 __attribute__((vector_size(64)));

inline uint8_t BlendByte(int fresh, int old, int a) {
    return static_cast<uint8_t>(((fresh * a) >> 8) + ((old * (255 - a)) >> 8));
}

inline int MaskAlpha(int m, int c, int steep) {
    return std::clamp((m + c) * steep, 0, 255);
}

// 0xFF on colour bytes, 0 on the fourth byte of each 32-bit pixel.
[[gnu::always_inline]] inline Bytes32 KeepColour(int bytesPerPixel) {
    Bytes32 keep;
    for (int i = 0; i < 32; ++i)
        keep[i] = bytesPerPixel == 4 && i % 4 == 3 ? 0 : 0xFF;
    return keep;
}

[[gnu::always_inline]] inline Bytes32 Load(const uint8_t *p) {
    Bytes32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void Store(uint8_t *p, Bytes32 v) {
    std::memcpy(p, &v, sizeof v);
}

[[gnu::always_inline]] inline Bytes32 BlendBytes(Bytes32 fresh, Bytes32 old, Words32 a, Bytes32 keep) {
    const Words32 f = __builtin_convertvector(fresh, Words32);
    const Words32 o = __builtin_convertvector(old, Words32);
    const Words32 mixed = ((f * a) >> 8) + ((o * (255 - a)) >> 8);
    return __builtin_convertvector(mixed, Bytes32) & keep;
}

// The scalar rest of a row, from byte `from` on.
inline void BlendTailAtAlpha(uint8_t *out, const uint8_t *fresh, const uint8_t *old, size_t from,
                             size_t bytes, int bytesPerPixel, int a) {
    for (size_t i = from; i < bytes; ++i)
        out[i] = bytesPerPixel == 4 && i % 4 == 3 ? 0 : BlendByte(fresh[i], old[i], a);
}

[[gnu::always_inline]] inline void AtAlphaBody(uint8_t *out, const uint8_t *fresh, const uint8_t *old,
                                               size_t pixels, int bytesPerPixel, int a) {
    const size_t bytes = pixels * static_cast<size_t>(bytesPerPixel);
    const Bytes32 keep = KeepColour(bytesPerPixel);
    Words32 alpha;
    for (int i = 0; i < 32; ++i)
        alpha[i] = static_cast<uint16_t>(a);
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32)
        Store(out + i, BlendBytes(Load(fresh + i), Load(old + i), alpha, keep));
    BlendTailAtAlpha(out, fresh, old, i, bytes, bytesPerPixel, a);
}

[[gnu::always_inline]] inline void ByMaskBody(uint8_t *out, const uint8_t *fresh, const uint8_t *old,
                                              const uint8_t *mask, size_t pixels, int bytesPerPixel, int t,
                                              int steep) {
    const size_t bytes = pixels * static_cast<size_t>(bytesPerPixel);
    const Bytes32 keep = KeepColour(bytesPerPixel);
    // Past +-256 every mask value gives the same alpha (0 or 255): the offset is held there
    // so the product stays within 16 bits.
    const int16_t c = static_cast<int16_t>(std::clamp(2 * t - 255, -256, 256));
    const int16_t steep16 = static_cast<int16_t>(steep);
    const SignedWords32 zero{}, top = zero + int16_t{255};
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const SignedWords32 raw = (__builtin_convertvector(Load(mask + i), SignedWords32) + c) * steep16;
        const SignedWords32 low = raw < zero ? zero : raw;
        const SignedWords32 a = low > top ? top : low;
        Store(out + i, BlendBytes(Load(fresh + i), Load(old + i), __builtin_convertvector(a, Words32), keep));
    }
    for (; i < bytes; ++i)
        out[i] =
            bytesPerPixel == 4 && i % 4 == 3 ? 0 : BlendByte(fresh[i], old[i], MaskAlpha(mask[i], c, steep));
}

[[gnu::target("avx2")]] void AtAlphaAvx2(uint8_t *out, const uint8_t *fresh, const uint8_t *old,
                                         size_t pixels, int bytesPerPixel, int a) {
    AtAlphaBody(out, fresh, old, pixels, bytesPerPixel, a);
}
void AtAlphaBaseline(uint8_t *out, const uint8_t *fresh, const uint8_t *old, size_t pixels, int bytesPerPixel,
                     int a) {
    AtAlphaBody(out, fresh, old, pixels, bytesPerPixel, a);
}
[[gnu::target("avx2")]] void ByMaskAvx2(uint8_t *out, const uint8_t *fresh, const uint8_t *old,
                                        const uint8_t *mask, size_t pixels, int bytesPerPixel, int t,
                                        int steep) {
    ByMaskBody(out, fresh, old, mask, pixels, bytesPerPixel, t, steep);
}
void ByMaskBaseline(uint8_t *out, const uint8_t *fresh, const uint8_t *old, const uint8_t *mask,
                    size_t pixels, int bytesPerPixel, int t, int steep) {
    ByMaskBody(out, fresh, old, mask, pixels, bytesPerPixel, t, steep);
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace

void BlendRowAtAlpha(uint8_t *out, const uint8_t *fresh, const uint8_t *old, size_t pixels, int bytesPerPixel,
                     int a) {
    (HasAvx2() ? AtAlphaAvx2 : AtAlphaBaseline)(out, fresh, old, pixels, bytesPerPixel, a);
}

void BlendRowByMask(uint8_t *out, const uint8_t *fresh, const uint8_t *old, const uint8_t *mask,
                    size_t pixels, int bytesPerPixel, int t, int steep) {
    (HasAvx2() ? ByMaskAvx2 : ByMaskBaseline)(out, fresh, old, mask, pixels, bytesPerPixel, t, steep);
}

int RunCrossFade(HDC target, const EffectDescriptor *effect, const uint8_t *fresh, int x, int y, int w, int h,
                 int bytesPerPixel) {
    if (RenderEngineState < 2 || !effect || !fresh || w <= 0 || h <= 0)
        return 0;
    const Layout layout = LayoutFor(bytesPerPixel, w);
    Frame output;
    if (!output.Make(target, layout, h))
        return 0;
    uint8_t *old = KeepRows(KeptRows::Old, output.size);
    if (!old)
        return 0;
    const int inc = Increment(effect);
    if (inc >= 1) {
        // The old rectangle passes through the output frame once, before the first step.
        BitBlt(output.dc, 0, 0, w, h, target, x, y, SRCCOPY);
        output.Pull();
        std::memcpy(old, output.bits, output.size);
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
                BlendRowAtAlpha(output.bits + base, fresh + base, old + base, static_cast<size_t>(w),
                                layout.bytesPerPixel, a);
            }
            if (broken)
                break;
            output.Show(target, x, y, w, h);
            FrameWait(effect->delay);
        }
    }
    // The blend at 255 is one level short of the new picture: the effect ends on the
    // picture itself, after a break too.
    ShowNewPicture(target, output, fresh, x, y, w, h);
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
    const int inc = Increment(effect);
    if (inc < 1) {
        // The threshold would never advance: the entry plays as a plain copy.
        Frame frame;
        if (!frame.Make(target, layout, h))
            return 0;
        ShowNewPicture(target, frame, fresh, x, y, w, h);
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
    // One frame for the whole run: the mask is painted into it, then the old rectangle
    // copied through it, then each step's blend drawn into it.
    Frame blend;
    const bool blendMade = blend.Make(target, layout, h);
    uint8_t *mask = KeepRows(KeptRows::Mask, blend.size);
    if (!mask)
        return fail("Alloc hMaskBuf Failed!", "DoMaskEffectCore()");
    if (!blendMade)
        return blend.blockFailed ? fail("Alloc hMaskedBuf Failed!", "DoMaskEffectCore()")
                                 : fail("Out of memory.", "CreateCompatibleDC012");

    // The mask picture stretched to the rectangle, read back in the display's layout.
    const RECT whole{0, 0, picture.bitmap.width, picture.bitmap.height};
    const RECT into{0, 0, w, h};
    L_PaintDC(blend.dc, &picture.bitmap, &whole, nullptr, &into, nullptr, SRCCOPY);
    FreeImageRecord(&picture);
    blend.Pull();
    // Every byte of a pixel in the mask rows holds the pixel's mask value.
    int lowest = 255, highest = 0;
    for (int row = 0; row < h; ++row) {
        const size_t base = layout.RowBytes() * row;
        if (layout.bytesPerPixel == 4)
            MaskRowOf<4>(channel, blend.bits + base, mask + base, w, invert, lowest, highest);
        else
            MaskRowOf<3>(channel, blend.bits + base, mask + base, w, invert, lowest, highest);
    }
    const int steep = std::clamp(33 - softness, 1, 32);

    // With no memory for a copy of the old rectangle, each step reads it back from a bitmap
    // of its own and blends in place.
    uint8_t *old = KeepRows(KeptRows::Old, blend.size);
    const uint8_t *before = old;
    MemoryDc oldSurface;
    if (old) {
        BitBlt(blend.dc, 0, 0, w, h, target, x, y, SRCCOPY);
        blend.Pull();
        std::memcpy(old, blend.bits, blend.size);
    } else {
        oldSurface.Attach(
            target, CreateBitmap(layout.rowPixels, h, 1, static_cast<UINT>(layout.bitsPerPixel), nullptr));
        if (!oldSurface.Ready())
            return fail("Out of memory.", "CreateCompatibleDC013");
        BitBlt(oldSurface.dc, 0, 0, w, h, target, x, y, SRCCOPY);
    }

    BeginTransitionFrames();
    bool broken = false;
    for (int t = 0; t < inc + 255 && !broken; t += inc) {
        if (!before)
            GetBitmapBits(oldSurface.bitmap, static_cast<LONG>(blend.size), blend.bits);
        // The alpha rises with the mask value: the frame is the last once the lowest value is
        // past 255, and shows something once the highest reaches 0.
        const bool done = (lowest - 255 + 2 * t) * steep > 255;
        const bool visible = (highest - 255 + 2 * t) * steep >= 0;
        for (int row = 0; row < h; ++row) {
            if (TransitionPoll()) {
                broken = true;
                break;
            }
            // A frame with nothing to show is never seen: the next step or the new picture
            // overwrites it whole, so only the rows' polls are kept.
            if (!visible && before)
                continue;
            const size_t base = layout.RowBytes() * row;
            BlendRowByMask(blend.bits + base, fresh + base, before ? before + base : blend.bits + base,
                           mask + base, static_cast<size_t>(w), layout.bytesPerPixel, t, steep);
        }
        if (broken)
            break;
        if (visible)
            blend.Show(target, x, y, w, h);
        if (done)
            break;
        FrameWait(effect->delay);
    }
    ShowNewPicture(target, blend, fresh, x, y, w, h);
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
