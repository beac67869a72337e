// The mask wipe and the cross-fade over one rectangle of a window. Both blend the new
// picture over the rectangle as it was before the effect, frame by frame, in the pixel
// layout of the display (32 bits: 0x00RRGGBB; 24 bits: B, G, R with rows of an even
// number of pixels). One body serves both depths; only the layout differs.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "core/files/image_file.h"
#include "core/shell/draw_utils.h"
#include "core/shell/error_log.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "effects/effects.h"
#include "effects/mask_blend.h"
#include "effects/object_effects.h"
#include "effects/page_transitions.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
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

// The mask wipe's frame, kept from one run to the next while the size and depth stay: a new
// one costs a page fault for every 4 KB of it, more than the mask itself. Made again when
// the layer no longer knows it.
Frame &KeptFrame(HDC like, const Layout &layout, int h, bool &made) {
    struct Kept {
        Frame frame;
        int rowPixels = 0, height = 0, bitsPerPixel = 0;
    };
    static thread_local std::unique_ptr<Kept> kept;
    if (kept && kept->rowPixels == layout.rowPixels && kept->height == h &&
        kept->bitsPerPixel == layout.bitsPerPixel && kept->frame.Ready() &&
        GetObjectType(kept->frame.dc) == OBJ_MEMDC &&
        GetCurrentObject(kept->frame.dc, OBJ_BITMAP) == kept->frame.bitmap) {
        made = true;
        return kept->frame;
    }
    kept = std::make_unique<Kept>();
    made = kept->frame.Make(like, layout, h);
    if (made) {
        kept->rowPixels = layout.rowPixels;
        kept->height = h;
        kept->bitsPerPixel = layout.bitsPerPixel;
    }
    return kept->frame;
}

// What a run's mask rows were made from: the file's path, length and a hash of its bytes,
// the rectangle's size and depth, the channel and the invert flag. Unknown when the file
// could not be read.
struct MaskSource {
    bool known = false;
    std::string path;
    uint64_t length = 0, hash = 0;
    int rowPixels = 0, height = 0, bitsPerPixel = 0, channel = 0, inverted = 0;
    int lowest = 255, highest = 0; // of the mask values, kept with them
    bool operator==(const MaskSource &o) const {
        return known && o.known && path == o.path && length == o.length && hash == o.hash &&
               rowPixels == o.rowPixels && height == o.height && bitsPerPixel == o.bitsPerPixel &&
               channel == o.channel && inverted == o.inverted;
    }
};

MaskSource &KeptMaskSource() {
    static thread_local MaskSource kept;
    return kept;
}

// A hash of the file's bytes taken eight at a time (FNV-1a over words): reading and hashing
// a mask file costs far less than decoding and stretching it.
bool HashFile(const char *path, uint64_t &length, uint64_t &hash) {
    FILE *file = FileOpen(path, "rb");
    if (!file)
        return false;
    length = 0;
    hash = 14695981039346656037ull;
    uint8_t chunk[32768];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        length += got;
        size_t i = 0;
        for (; i + 8 <= got; i += 8) {
            uint64_t word;
            std::memcpy(&word, chunk + i, 8);
            hash = (hash ^ word) * 1099511628211ull;
        }
        for (; i < got; ++i)
            hash = (hash ^ chunk[i]) * 1099511628211ull;
    }
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

MaskSource MaskSourceOf(int number, const Layout &layout, int h, int channel, int invert) {
    MaskSource source;
    char path[kPathBufferSize] = "";
    if (!EffectMaskPicturePath(number, path) || !HashFile(path, source.length, source.hash))
        return source;
    source.known = true;
    source.path = path;
    source.rowPixels = layout.rowPixels;
    source.height = h;
    source.bitsPerPixel = layout.bitsPerPixel;
    source.channel = channel >= 1 && channel <= 3 ? channel : 0;
    source.inverted = invert > 0;
    return source;
}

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
enum class KeptRows { Old, Mask, Bounds };
uint8_t *KeepRows(KeptRows which, size_t size) {
    static thread_local std::vector<uint8_t> rows[3];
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

// Mask values are compared a block of this many pixels at a time: a block whose alpha
// stays at 0 or at 255 from one frame to the next is left as it is.
constexpr int kBlockPixels = 16;

int BlockCount(int w) {
    return (w + kBlockPixels - 1) / kBlockPixels;
}

// The lowest and highest mask value of each block of a row, then of the row itself.
struct RowBounds {
    uint8_t *lowest;  // BlockCount(w) + 1 values; the last is the row's
    uint8_t *highest; // the same
};

// One row of mask values, each written into every byte of its pixel, and the row's block
// bounds. The channel is fixed per instance so the loop has no branches left in it; the
// luminance of a pixel like the one before it is not worked out again (a stretched mask
// repeats its pixels).
template <int Channel, int BytesPerPixel>
void MaskRow(const uint8_t *picture, uint8_t *mask, int w, int invert, RowBounds bounds) {
    int rowLo = 255, rowHi = 0;
    uint32_t before = 0xFFFFFFFF;
    int m = 0;
    for (int block = 0, col = 0; col < w; ++block) {
        int lo = 255, hi = 0;
        for (const int end = std::min(w, col + kBlockPixels); col < end; ++col) {
            const size_t at = static_cast<size_t>(col) * BytesPerPixel;
            if (Channel == 0) {
                const uint32_t colour =
                    uint32_t(picture[at]) | uint32_t(picture[at + 1]) << 8 | uint32_t(picture[at + 2]) << 16;
                if (colour != before) {
                    before = colour;
                    m = MaskValue(picture + at, Channel, invert);
                }
            } else {
                m = MaskValue(picture + at, Channel, invert);
            }
            if (BytesPerPixel == 4)
                mask[col] = static_cast<uint8_t>(m);
            else
                for (int c = 0; c < BytesPerPixel; ++c)
                    mask[at + c] = static_cast<uint8_t>(m);
            lo = std::min(lo, m);
            hi = std::max(hi, m);
        }
        bounds.lowest[block] = static_cast<uint8_t>(lo);
        bounds.highest[block] = static_cast<uint8_t>(hi);
        rowLo = std::min(rowLo, lo);
        rowHi = std::max(rowHi, hi);
    }
    bounds.lowest[BlockCount(w)] = static_cast<uint8_t>(rowLo);
    bounds.highest[BlockCount(w)] = static_cast<uint8_t>(rowHi);
}

template <int BytesPerPixel>
void MaskRowOf(int channel, const uint8_t *picture, uint8_t *mask, int w, int invert, RowBounds bounds) {
    switch (channel) {
    case 1:
        return MaskRow<1, BytesPerPixel>(picture, mask, w, invert, bounds);
    case 2:
        return MaskRow<2, BytesPerPixel>(picture, mask, w, invert, bounds);
    case 3:
        return MaskRow<3, BytesPerPixel>(picture, mask, w, invert, bounds);
    default:
        return MaskRow<0, BytesPerPixel>(picture, mask, w, invert, bounds);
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

// Eight one-byte mask values, each spread over the four bytes of its pixel.
[[gnu::always_inline]] inline Bytes32 SpreadMask(const uint8_t *p) {
    Bytes32 v{};
    std::memcpy(&v, p, 8);
    // A constant shuffle both gcc and clang (the fuzz builds) understand.
    return __builtin_shufflevector(v, v, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5,
                                   5, 6, 6, 6, 6, 7, 7, 7, 7);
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
        const Bytes32 m = bytesPerPixel == 4 ? SpreadMask(mask + i / 4) : Load(mask + i);
        const SignedWords32 raw = (__builtin_convertvector(m, SignedWords32) + c) * steep16;
        const SignedWords32 low = raw < zero ? zero : raw;
        const SignedWords32 a = low > top ? top : low;
        Store(out + i, BlendBytes(Load(fresh + i), Load(old + i), __builtin_convertvector(a, Words32), keep));
    }
    for (; i < bytes; ++i)
        out[i] = bytesPerPixel == 4 && i % 4 == 3
                     ? 0
                     : BlendByte(fresh[i], old[i], MaskAlpha(mask[bytesPerPixel == 4 ? i / 4 : i], c, steep));
}

// (b * 255) >> 8 is b less one, but 0 stays 0: a compare and an add, no multiplies.
[[gnu::always_inline]] inline void AtEdgeBody(uint8_t *out, const uint8_t *from, size_t pixels,
                                              int bytesPerPixel) {
    const size_t bytes = pixels * static_cast<size_t>(bytesPerPixel);
    const Bytes32 keep = KeepColour(bytesPerPixel), zero{};
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const Bytes32 b = Load(from + i);
        Store(out + i, (b + reinterpret_cast<Bytes32>(b != zero)) & keep);
    }
    for (; i < bytes; ++i)
        out[i] = bytesPerPixel == 4 && i % 4 == 3 ? 0 : BlendByte(0, from[i], 0);
}

[[gnu::target("avx2")]] void AtEdgeAvx2(uint8_t *out, const uint8_t *from, size_t pixels, int bytesPerPixel) {
    AtEdgeBody(out, from, pixels, bytesPerPixel);
}
void AtEdgeBaseline(uint8_t *out, const uint8_t *from, size_t pixels, int bytesPerPixel) {
    AtEdgeBody(out, from, pixels, bytesPerPixel);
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

std::atomic<bool> Avx2Allowed{true};

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && Avx2Allowed.load(std::memory_order_relaxed);
}

} // namespace

void AllowAvx2RowBlend(bool allow) {
    Avx2Allowed.store(allow, std::memory_order_relaxed);
}

void BlendRowAtAlpha(uint8_t *out, const uint8_t *fresh, const uint8_t *old, size_t pixels, int bytesPerPixel,
                     int a) {
    (HasAvx2() ? AtAlphaAvx2 : AtAlphaBaseline)(out, fresh, old, pixels, bytesPerPixel, a);
}

void BlendRowAtEdge(uint8_t *out, const uint8_t *from, size_t pixels, int bytesPerPixel) {
    (HasAvx2() ? AtEdgeAvx2 : AtEdgeBaseline)(out, from, pixels, bytesPerPixel);
}

void BlendRowByMask(uint8_t *out, const uint8_t *fresh, const uint8_t *old, const uint8_t *mask,
                    size_t pixels, int bytesPerPixel, int t, int steep) {
    (HasAvx2() ? ByMaskAvx2 : ByMaskBaseline)(out, fresh, old, mask, pixels, bytesPerPixel, t, steep);
}

namespace {

// How a block of the mask wipe is drawn in a frame.
enum class BlockKind { Kept, Old, New, Mixed };

// Rows polled for a break before they are drawn, as one band.
constexpr int kBandRows = 16;

// Where a frame is drawn: straight into the target's own pixels when the layer allows it
// (the whole rectangle inside the DC's clip, the same depth), so a frame costs no copy;
// otherwise into the work frame, shown by a blit.
class FrameTarget {
  public:
    FrameTarget(HDC target, int x, int y, int w, int h, const Layout &layout, Frame *frame)
        : target_(target), rect_{x, y, x + w, y + h}, layout_(layout), frame_(frame) {}

    // Draws straight into the target when its pixels can be reached at the layout's depth.
    // `old` (rows of the layout) then takes the rectangle as it is row by row as the first
    // frame is drawn, while those rows are at hand. False when the target's pixels cannot be
    // reached: then every frame goes through the work frame and old is left alone.
    bool TakeOld(uint8_t *old) {
        const int wanted = layout_.bitsPerPixel;
        direct_ = WithPixels(FALSE, [&](uint8_t *, int, int bitsPerPixel) { return bitsPerPixel == wanted; });
        oldToTake_ = direct_ ? old : nullptr;
        return direct_;
    }
    bool Direct() const { return direct_; }
    void UseFrame(Frame *frame) { frame_ = frame; }

    // Calls draw(out, row) for rows [from, to): out is where that row's pixels go.
    template <class Draw> void DrawRows(int from, int to, Draw &&draw) {
        if (from >= to)
            return;
        if (!direct_) {
            for (int row = from; row < to; ++row)
                draw(frame_->bits + layout_.RowBytes() * row, row);
            return;
        }
        RECT band{rect_.left, rect_.top + from, rect_.right, rect_.top + to};
        const size_t rowBytes = static_cast<size_t>(rect_.right - rect_.left) * layout_.bytesPerPixel;
        WithPixelsOf(band, FALSE, [&](uint8_t *top, int stride, int) {
            for (int row = from; row < to; ++row) {
                uint8_t *out = top + static_cast<size_t>(stride) * (row - from);
                if (oldToTake_)
                    std::memcpy(oldToTake_ + layout_.RowBytes() * row, out, rowBytes);
                draw(out, row);
            }
            return true;
        });
    }
    // The frame drawn so far on the screen. Every row of a frame shown has been drawn, so
    // the old rectangle is complete.
    void Show() {
        oldToTake_ = nullptr;
        if (direct_)
            AccessDcPixels(target_, &rect_, TRUE, nullptr, nullptr);
        else
            frame_->Show(target_, rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top);
    }
    // The new picture itself, at once.
    void ShowPicture(const uint8_t *fresh) {
        oldToTake_ = nullptr;
        if (!direct_) {
            ShowNewPicture(target_, *frame_, fresh, rect_.left, rect_.top, rect_.right - rect_.left,
                           rect_.bottom - rect_.top);
            return;
        }
        const size_t rowBytes = static_cast<size_t>(rect_.right - rect_.left) * layout_.bytesPerPixel;
        DrawRows(0, rect_.bottom - rect_.top, [&](uint8_t *out, int row) {
            std::memcpy(out, fresh + layout_.RowBytes() * row, rowBytes);
        });
        Show();
    }

  private:
    template <class F> bool WithPixels(BOOL shown, F &&f) { return WithPixelsOf(rect_, shown, f); }
    template <class F> bool WithPixelsOf(const RECT &area, BOOL shown, F &&f) {
        struct Call {
            std::remove_reference_t<F> *f;
            bool done;
        } call{&f, false};
        const DcPixelsProc proc = [](BYTE *top, int stride, int bitsPerPixel, void *context) {
            auto *c = static_cast<Call *>(context);
            c->done = (*c->f)(top, stride, bitsPerPixel);
        };
        return AccessDcPixels(target_, &area, shown, proc, &call) && call.done;
    }

    HDC target_;
    RECT rect_;
    Layout layout_;
    Frame *frame_;
    bool direct_ = false;
    uint8_t *oldToTake_ = nullptr;
};

// Polls rows [from, to) for a break; returns the end of the rows polled without one and
// sets broken when one came.
int PollRows(int from, int to, bool &broken) {
    for (int row = from; row < to; ++row)
        if (TransitionPoll()) {
            broken = true;
            return row;
        }
    return to;
}

} // namespace

int RunCrossFade(HDC target, const EffectDescriptor *effect, const uint8_t *fresh, int x, int y, int w, int h,
                 int bytesPerPixel) {
    if (RenderEngineState < 2 || !effect || !fresh || w <= 0 || h <= 0)
        return 0;
    const Layout layout = LayoutFor(bytesPerPixel, w);
    Frame output;
    uint8_t *old = KeepRows(KeptRows::Old, layout.RowBytes() * h);
    if (!old)
        return 0;
    FrameTarget frame(target, x, y, w, h, layout, &output);
    if (!frame.TakeOld(old)) {
        if (!output.Make(target, layout, h))
            return 0;
        // The old rectangle passes through the output frame once, before the first step.
        BitBlt(output.dc, 0, 0, w, h, target, x, y, SRCCOPY);
        output.Pull();
        std::memcpy(old, output.bits, output.size);
    }
    const int inc = Increment(effect);
    if (inc >= 1) {
        BeginTransitionFrames();
        bool broken = false;
        for (int t = 0; t <= inc + 255 && !broken; t += inc) {
            const int a = std::min(t + inc - 1, 255);
            for (int from = 0; from < h && !broken; from += kBandRows) {
                const int to = PollRows(from, std::min(h, from + kBandRows), broken);
                frame.DrawRows(from, to, [&](uint8_t *out, int row) {
                    const size_t base = layout.RowBytes() * row;
                    BlendRowAtAlpha(out, fresh + base, old + base, static_cast<size_t>(w),
                                    layout.bytesPerPixel, a);
                });
            }
            if (broken)
                break;
            frame.Show();
            FrameWait(effect->delay);
        }
    }
    // The blend at 255 is one level short of the new picture: the effect ends on the
    // picture itself, after a break too.
    frame.ShowPicture(fresh);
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

    // The mask rows and their block bounds are kept with what they were made from: the next
    // run from the same unchanged file at the same size takes them as they are.
    const int blocks = BlockCount(w);
    const size_t rowBytes = layout.RowBytes(), boundsBytes = static_cast<size_t>(blocks + 1) * 2;
    // One mask byte a pixel on 32 bits; on 24 bits each byte of a pixel holds its value.
    const size_t maskRowBytes = layout.bytesPerPixel == 4 ? static_cast<size_t>(w) : rowBytes;
    uint8_t *mask = KeepRows(KeptRows::Mask, maskRowBytes * h);
    uint8_t *bounds = KeepRows(KeptRows::Bounds, boundsBytes * h);
    auto rowBounds = [&](int row) {
        uint8_t *at = bounds + boundsBytes * row;
        return RowBounds{at, at + blocks + 1};
    };
    MaskSource &kept = KeptMaskSource();
    const MaskSource source = MaskSourceOf(effect->code, layout, h, channel, invert);
    Frame *blend = nullptr;
    // A buffer or surface that could not be made: its message, and nothing drawn.
    auto fail = [](const char *text, const char *caption) {
        MessageOk(text, caption);
        return 0;
    };
    // The frame the mask is painted into; where the target's pixels cannot be written in
    // place, the old rectangle is copied through it and each step's blend drawn into it.
    auto makeFrame = [&]() -> int {
        bool made = false;
        blend = &KeptFrame(target, layout, h, made);
        if (made)
            return 1;
        return blend->blockFailed ? fail("Alloc hMaskedBuf Failed!", "DoMaskEffectCore()")
                                  : fail("Out of memory.", "CreateCompatibleDC012");
    };
    int lowest = kept.lowest, highest = kept.highest;
    if (!(mask && bounds && source.known && source == kept)) {
        kept = MaskSource{};
        ImageRecord picture;
        std::memset(&picture, 0, sizeof picture);
        if (!LoadEffectMaskPicture(effect->code, &picture)) {
            FreeImageRecord(&picture);
            return 0;
        }
        if (!mask || !bounds) {
            FreeImageRecord(&picture);
            return fail("Alloc hMaskBuf Failed!", "DoMaskEffectCore()");
        }
        if (!makeFrame()) {
            FreeImageRecord(&picture);
            return 0;
        }
        // The mask picture stretched to the rectangle, read back in the display's layout.
        const RECT whole{0, 0, picture.bitmap.width, picture.bitmap.height};
        const RECT into{0, 0, w, h};
        L_PaintDC(blend->dc, &picture.bitmap, &whole, nullptr, &into, nullptr, SRCCOPY);
        FreeImageRecord(&picture);
        blend->Pull();
        lowest = 255;
        highest = 0;
        for (int row = 0; row < h; ++row) {
            const size_t base = rowBytes * row;
            const RowBounds b = rowBounds(row);
            // A mask stretched taller repeats its rows: a row like the one above takes its values.
            if (row > 0 && std::memcmp(blend->bits + base, blend->bits + base - rowBytes, rowBytes) == 0) {
                std::memcpy(mask + maskRowBytes * row, mask + maskRowBytes * (row - 1), maskRowBytes);
                std::memcpy(b.lowest, b.lowest - boundsBytes, boundsBytes);
                continue;
            }
            if (layout.bytesPerPixel == 4)
                MaskRowOf<4>(channel, blend->bits + base, mask + maskRowBytes * row, w, invert, b);
            else
                MaskRowOf<3>(channel, blend->bits + base, mask + maskRowBytes * row, w, invert, b);
            lowest = std::min<int>(lowest, b.lowest[blocks]);
            highest = std::max<int>(highest, b.highest[blocks]);
        }
        if (source.known) {
            kept = source;
            kept.lowest = lowest;
            kept.highest = highest;
        }
    }
    const int steep = std::clamp(33 - softness, 1, 32);

    // With no memory for a copy of the old rectangle, each step reads it back from a bitmap
    // of its own and blends in place.
    uint8_t *old = KeepRows(KeptRows::Old, rowBytes * h);
    const uint8_t *before = old;
    FrameTarget frame(target, x, y, w, h, layout, blend);
    MemoryDc oldSurface;
    if (!old || !frame.TakeOld(old)) {
        if (!blend && !makeFrame())
            return 0;
        frame.UseFrame(blend);
        if (old) {
            BitBlt(blend->dc, 0, 0, w, h, target, x, y, SRCCOPY);
            blend->Pull();
            std::memcpy(old, blend->bits, blend->size);
        } else {
            oldSurface.Attach(target, CreateBitmap(layout.rowPixels, h, 1,
                                                   static_cast<UINT>(layout.bitsPerPixel), nullptr));
            if (!oldSurface.Ready())
                return fail("Out of memory.", "CreateCompatibleDC013");
            BitBlt(oldSurface.dc, 0, 0, w, h, target, x, y, SRCCOPY);
        }
    }

    // A block keeps its pixels from the last frame drawn when its alpha is 0 now (so it was
    // then too: the alpha only rises) or was 255 then. Without the old copy every frame
    // starts from the old rectangle and is drawn whole.
    bool drawnBefore = false;
    int lastT = 0;
    // In mask values: a block is all at alpha 0 while its highest value is at most
    // 255 - 2t, and all at 255 once its lowest is at least 255 - 2t + ceil(255 / steep).
    const int fullOffset = (255 + steep - 1) / steep;
    struct Limits {
        int zeroMax, fullMin;         // this frame
        int keptZeroMax, keptFullMin; // blocks left as the last frame drawn has them
    };
    auto limitsAt = [&](int t) {
        Limits l{255 - 2 * t, 255 - 2 * t + fullOffset, INT_MIN, INT_MAX};
        if (drawnBefore) {
            l.keptZeroMax = l.zeroMax;
            l.keptFullMin = 255 - 2 * lastT + fullOffset;
        }
        return l;
    };
    auto kindOf = [](const Limits &l, int lo, int hi) {
        if (hi <= l.keptZeroMax || lo >= l.keptFullMin)
            return BlockKind::Kept;
        if (hi <= l.zeroMax)
            return BlockKind::Old;
        if (lo >= l.fullMin)
            return BlockKind::New;
        return BlockKind::Mixed;
    };
    std::vector<BlockKind> kinds(static_cast<size_t>(blocks));
    BeginTransitionFrames();
    bool broken = false;
    for (int t = 0; t < inc + 255 && !broken; t += inc) {
        if (!before)
            GetBitmapBits(oldSurface.bitmap, static_cast<LONG>(blend->size), blend->bits);
        // The alpha rises with the mask value: the frame is the last once the lowest value is
        // past 255, and shows something once the highest reaches 0.
        const bool done = (lowest - 255 + 2 * t) * steep > 255;
        const bool visible = (highest - 255 + 2 * t) * steep >= 0;
        for (int from = 0; from < h && !broken; from += kBandRows) {
            const int to = PollRows(from, std::min(h, from + kBandRows), broken);
            // A frame with nothing to show is never seen: the next step or the new picture
            // overwrites it whole, so only the rows' polls are kept.
            if (!visible && before)
                continue;
            const Limits limits = limitsAt(t);
            frame.DrawRows(from, to, [&](uint8_t *out, int row) {
                const RowBounds b = rowBounds(row);
                if (kindOf(limits, b.lowest[blocks], b.highest[blocks]) == BlockKind::Kept)
                    return;
                const size_t base = layout.RowBytes() * row;
                const uint8_t *oldRow = before ? before + base : blend->bits + base;
                for (int block = 0; block < blocks; ++block)
                    kinds[block] = kindOf(limits, b.lowest[block], b.highest[block]);
                // Runs of blocks alike: kept, all at alpha 0, all at 255, or mixed.
                for (int first = 0; first < blocks;) {
                    const BlockKind kind = kinds[first];
                    int end = first + 1;
                    while (end < blocks && kinds[end] == kind)
                        ++end;
                    const size_t skip = static_cast<size_t>(first) * kBlockPixels * layout.bytesPerPixel;
                    const size_t pixels =
                        static_cast<size_t>(std::min(w, end * kBlockPixels) - first * kBlockPixels);
                    switch (kind) {
                    case BlockKind::Kept:
                        break;
                    case BlockKind::Old:
                        BlendRowAtEdge(out + skip, oldRow + skip, pixels, layout.bytesPerPixel);
                        break;
                    case BlockKind::New:
                        BlendRowAtEdge(out + skip, fresh + base + skip, pixels, layout.bytesPerPixel);
                        break;
                    case BlockKind::Mixed:
                        BlendRowByMask(out + skip, fresh + base + skip, oldRow + skip,
                                       mask + maskRowBytes * row +
                                           (layout.bytesPerPixel == 4 ? skip / 4 : skip),
                                       pixels, layout.bytesPerPixel, t, steep);
                        break;
                    }
                    first = end;
                }
            });
        }
        if (broken)
            break;
        if (visible) {
            frame.Show();
            drawnBefore = before != nullptr;
            lastT = t;
        }
        if (done)
            break;
        FrameWait(effect->delay);
    }
    frame.ShowPicture(fresh);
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
