// The kit's painting, device-bitmap and in-place calls. Painting goes through the DC's
// own DIB transfers so clipping, mapping and the surface's depth are the layer's concern.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_internal.h"
#include "platform/kernel/memory.h"

using namespace plat::imaging;

namespace {

// A kit bitmap's pixels locked for the length of one call.
class Locked {
  public:
    // The pointer holds only while this object lives, so code using bits() must stay inside its
    // scope; early returns then unlock by themselves.
    explicit Locked(const KitBitmap *b)
        : mem_(b->pixels), bits_(static_cast<uint8_t *>(GlobalLock(b->pixels))) {}
    ~Locked() { GlobalUnlock(mem_); }
    // A copy would unlock the same memory a second time.
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;
    uint8_t *bits() const { return bits_; }

  private:
    HGLOBAL mem_;
    uint8_t *bits_;
};

// Rounds a row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, hence 4 units or 16
// bytes. The product is formed in 64 bits so that it cannot overflow first.
int DibStride(int width, int bits) {
    return int((int64_t(width) * bits + 31) / 32 * 4);
}

// The picture as a DIB the GDI calls take: the kit's own rows when they already match,
// else a repacked copy in BGR order.
struct DibView {
    // bits points either into the locked bitmap or into copy, so a view must not be used after its
    // Locked object is gone, and copying the struct would leave bits aimed at the first view's
    // storage.
    BITMAPINFO info{};
    std::vector<uint8_t> copy;
    const uint8_t *bits = nullptr;
};

void MakeDibView(const KitBitmap *b, const uint8_t *pixels, DibView *view) {
    BITMAPINFOHEADER &h = view->info.bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = b->width;
    // Bottom-first rows are a bottom-up DIB; the layer turns them round.
    h.biHeight = b->viewPerspective == KIT_BOTTOM_LEFT ? b->height : -b->height;
    h.biPlanes = 1;
    h.biBitCount = WORD(b->bitsPerPixel);
    h.biCompression = BI_RGB;
    const int stride = DibStride(b->width, b->bitsPerPixel);
    // Rows can be handed over as they are only when their spacing is what a DIB requires and their
    // bytes are not in RGB order; one mismatch forces the repacking below.
    if (stride == b->bytesPerLine && b->colorOrder != KIT_ORDER_RGB) {
        view->bits = pixels;
        return;
    }
    const int bpp = b->bitsPerPixel / 8;
    // Zero-filled, so the padding at each row's end has a defined value.
    view->copy.assign(size_t(stride) * size_t(b->height), 0);
    for (int y = 0; y < b->height; y++) {
        const uint8_t *src = pixels + size_t(y) * size_t(b->bytesPerLine);
        uint8_t *dst = view->copy.data() + size_t(y) * size_t(stride);
        // Copies the pixels without the source's row padding, whose length may differ from the
        // DIB's.
        std::memcpy(dst, src, size_t(b->width) * size_t(bpp));
        // Exchanges the first and third byte of each pixel; a fourth byte stays where it is.
        if (b->colorOrder == KIT_ORDER_RGB)
            for (int x = 0; x < b->width; x++)
                std::swap(dst[x * bpp], dst[x * bpp + 2]);
    }
    view->bits = view->copy.data();
}

bool Empty(const RECT &r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The result may have inverted edges when the two do not meet, so callers test it with Empty
// before use.
RECT Intersect(const RECT &a, const RECT &b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// Where source coordinate v lands along one side of the stretch.
LONG MapEdge(LONG v, LONG s0, LONG sLen, LONG d0, LONG dLen) {
    // Scales with rounding: v = 5 on a side of 10 mapped to 20 units from 100 gives 100 + (100 +
    // 5) / 10 = 110. sLen must not be zero; L_PaintDC has refused such sources by then.
    return LONG(d0 + (int64_t(v - s0) * dLen + (sLen / 2)) / sLen);
}

// A DC to work through when the caller gave none.
class ScratchDc {
  public:
    // Ownership follows the argument: a caller's DC is just borrowed, and one created here is
    // deleted by the destructor.
    explicit ScratchDc(HDC dc) : dc_(dc ? dc : CreateCompatibleDC(0)), own_(!dc) {}
    ~ScratchDc() {
        if (own_ && dc_)
            DeleteDC(dc_);
    }
    ScratchDc(const ScratchDc &) = delete;
    ScratchDc &operator=(const ScratchDc &) = delete;
    HDC get() const { return dc_; }

  private:
    HDC dc_;
    bool own_;
};

} // namespace

// Validates the rectangles, reduces both clips to one in destination coordinates, then stretches
// the full source through the DC with that clip in force.
int L_PaintDC(HDC dc, const KitBitmap *bitmap, const RECT *source, const RECT *sourceClip,
              const RECT *destination, const RECT *destinationClip, DWORD rop) {
    if (!dc || !ValidPixels(bitmap))
        return KIT_ERR_BAD_ARGUMENT;
    const RECT src = source ? *source : RECT{0, 0, bitmap->width, bitmap->height};
    // A damaged record's rectangle may span more than a LONG holds: refused.
    const int64_t sw64 = int64_t(src.right) - src.left, sh64 = int64_t(src.bottom) - src.top;
    if (sw64 <= 0 || sh64 <= 0 || sw64 > INT32_MAX || sh64 > INT32_MAX)
        return KIT_ERR_BAD_ARGUMENT;
    // The narrowing is lossless after the range check above.
    const LONG sw = LONG(sw64), sh = LONG(sh64);
    const RECT dst = destination ? *destination : RECT{0, 0, sw, sh};
    const int64_t dw64 = int64_t(dst.right) - dst.left, dh64 = int64_t(dst.bottom) - dst.top;
    // Negative extents are let through, since they ask for a mirrored picture; only values too
    // large for a LONG are refused.
    if (dw64 < INT32_MIN || dw64 > INT32_MAX || dh64 < INT32_MIN || dh64 > INT32_MAX)
        return KIT_ERR_BAD_ARGUMENT;
    const LONG dw = LONG(dw64), dh = LONG(dh64);
    // A destination without area needs no painting and counts as success.
    if (dw == 0 || dh == 0)
        return KIT_SUCCESS;

    // A source clip becomes a destination clip, so the part painted is sampled exactly as
    // the whole picture would be.
    RECT clip{};
    // Tells "no clip given" apart from "clip is empty": the first paints everything, the second
    // nothing.
    bool clipped = false;
    if (sourceClip) {
        const RECT part = Intersect(src, *sourceClip);
        if (Empty(part))
            return KIT_SUCCESS;
        // The clip's edges go through the same mapping as the whole source, which places them on
        // the stretched picture.
        LONG x0 = MapEdge(part.left, src.left, sw, dst.left, dw),
             x1 = MapEdge(part.right, src.left, sw, dst.left, dw);
        LONG y0 = MapEdge(part.top, src.top, sh, dst.top, dh),
             y1 = MapEdge(part.bottom, src.top, sh, dst.top, dh);
        // A mirrored destination maps left to the right of right, so the edges are put back in
        // order.
        clip = RECT{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
        clipped = true;
    }
    if (destinationClip) {
        // With both clips given, just their overlap is painted.
        clip = clipped ? Intersect(clip, *destinationClip) : *destinationClip;
        clipped = true;
    }
    if (clipped && Empty(clip))
        return KIT_SUCCESS;

    // Declared before the view and kept to the end of the call, because view.bits may point
    // straight into the locked memory.
    Locked pixels(bitmap);
    DibView view;
    MakeDibView(bitmap, pixels.bits(), &view);
    // A bottom-up DIB's source rectangle is measured from its lower edge.
    const int64_t ySrc64 =
        bitmap->viewPerspective == KIT_BOTTOM_LEFT ? int64_t(bitmap->height) - src.bottom : src.top;
    // For a bottom-up picture 100 rows high, source rows 10 to 30 give 100 - 30 = 70.
    if (ySrc64 < INT32_MIN || ySrc64 > INT32_MAX)
        return KIT_ERR_BAD_ARGUMENT;
    const LONG ySrc = LONG(ySrc64);

    // The DC state is saved just when a clip has to be added, so the caller's own clip region
    // comes back afterwards.
    const int saved = clipped ? SaveDC(dc) : 0;
    if (clipped &&
        (!saved || IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom) == RGN_ERROR)) {
        if (saved)
            RestoreDC(dc, saved);
        return KIT_ERR_BAD_ARGUMENT;
    }
    const int lines = StretchDIBits(dc, dst.left, dst.top, dw, dh, src.left, ySrc, sw, sh, view.bits,
                                    &view.info, DIB_RGB_COLORS, rop);
    if (saved)
        RestoreDC(dc, saved);
    // Zero lines from StretchDIBits is its failure result.
    return lines ? KIT_SUCCESS : KIT_ERR_BAD_ARGUMENT;
}

// The caller owns the returned bitmap and deletes it; the source is left as it was. Failures give
// 0.
HBITMAP L_ConvertToDDB(HDC dc, const KitBitmap *bitmap) {
    if (!ValidPixels(bitmap))
        return 0;
    ScratchDc scratch(dc);
    HBITMAP device = CreateCompatibleBitmap(scratch.get(), bitmap->width, bitmap->height);
    if (!device)
        return 0;
    Locked pixels(bitmap);
    DibView view;
    MakeDibView(bitmap, pixels.bits(), &view);
    // SetDIBits returns the number of rows it set. Fewer than the full height counts as failure,
    // and the half-made bitmap is deleted rather than leaked.
    if (SetDIBits(scratch.get(), device, 0, UINT(bitmap->height), view.bits, &view.info, DIB_RGB_COLORS) !=
        bitmap->height) {
        DeleteObject(device);
        return 0;
    }
    return device;
}

// The source is freed only once the device bitmap exists, so a failed call leaves the caller's
// picture intact.
HBITMAP L_ChangeToDDB(HDC dc, KitBitmap *bitmap) {
    HBITMAP device = L_ConvertToDDB(dc, bitmap);
    if (device)
        L_FreeBitmap(bitmap);
    return device;
}

// Reads the device bitmap into new 24-bit pixels, whatever its own depth, and hands them to the
// kit bitmap at the end. The device bitmap stays the caller's.
int L_ConvertFromDDB(HDC dc, KitBitmap *bitmap, HBITMAP device, HPALETTE) {
    BITMAP bm{};
    // GetObject returns the number of bytes it stored, so a handle that does not describe a full
    // BITMAP is refused here.
    if (!bitmap || !device || GetObject(device, sizeof bm, &bm) != int(sizeof bm))
        return KIT_ERR_BAD_ARGUMENT;
    PixelTarget target;
    // Once this succeeds, the target must end in FinishPixels or AbandonPixels on each path out.
    int status = BeginPixels(&target, bm.bmWidth, bm.bmHeight, 24);
    if (status != KIT_SUCCESS)
        return status;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = target.width;
    // A negative height asks for the top row first.
    info.bmiHeader.biHeight = -target.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    ScratchDc scratch(dc);
    if (GetDIBits(scratch.get(), device, 0, UINT(target.height), target.bits, &info, DIB_RGB_COLORS) !=
        target.height) {
        AbandonPixels(&target);
        return KIT_ERR_BAD_ARGUMENT;
    }
    // The caller's bitmap is written only here, so the earlier failures leave it unchanged.
    FinishPixels(&target, bitmap, 0);
    return KIT_SUCCESS;
}

// Ownership of the device bitmap passes over only on success; after a failure the caller still has
// it.
int L_ChangeFromDDB(HDC dc, KitBitmap *bitmap, HBITMAP device, HPALETTE palette) {
    const int status = L_ConvertFromDDB(dc, bitmap, device, palette);
    if (status == KIT_SUCCESS)
        DeleteObject(device);
    return status;
}

int L_ScreenCaptureBitmap(HDC dc, KitBitmap *bitmap, const RECT *rect) {
    if (!dc || !bitmap || !rect || Empty(*rect))
        return KIT_ERR_BAD_ARGUMENT;
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    // Checked before the GDI objects are made, so a refused size has nothing to clean up.
    int status = CheckSize(w, h);
    if (status != KIT_SUCCESS)
        return status;
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP shot = mem ? CreateBitmap(w, h, 1, 32, nullptr) : 0;
    // Covers a failed DC as well as a failed bitmap; the DC is released only if it was created.
    if (!shot) {
        if (mem)
            DeleteDC(mem);
        return KIT_ERR_NO_MEMORY;
    }
    HGDIOBJ old = SelectObject(mem, shot);
    const BOOL copied = BitBlt(mem, 0, 0, w, h, dc, rect->left, rect->top, SRCCOPY);
    // The bitmap must leave the DC before its bits are read with GetDIBits, and before it can be
    // deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    // Works through a scratch DC, since 0 is passed. The result is held in status so that the shot
    // is deleted on both outcomes.
    status = copied ? L_ConvertFromDDB(0, bitmap, shot, 0) : KIT_ERR_BAD_ARGUMENT;
    DeleteObject(shot);
    return status;
}

// Mirrors each row by swapping whole pixels from both ends inwards, which keeps the byte order
// within a pixel. The middle pixel of an odd width stays put.
int L_ReverseBitmap(KitBitmap *bitmap) {
    if (!ValidPixels(bitmap))
        return KIT_ERR_BAD_ARGUMENT;
    Locked pixels(bitmap);
    const int bpp = bitmap->bitsPerPixel / 8;
    for (int y = 0; y < bitmap->height; y++) {
        uint8_t *row = pixels.bits() + size_t(y) * size_t(bitmap->bytesPerLine);
        for (int a = 0, b = bitmap->width - 1; a < b; a++, b--)
            std::swap_ranges(row + a * bpp, row + (a + 1) * bpp, row + b * bpp);
    }
    return KIT_SUCCESS;
}

// Swaps rows as stored, padding included, and leaves viewPerspective alone, so the picture appears
// upside down in either row order.
int L_FlipBitmap(KitBitmap *bitmap) {
    if (!ValidPixels(bitmap))
        return KIT_ERR_BAD_ARGUMENT;
    Locked pixels(bitmap);
    const size_t stride = size_t(bitmap->bytesPerLine);
    for (int a = 0, b = bitmap->height - 1; a < b; a++, b--)
        std::swap_ranges(pixels.bits() + a * stride, pixels.bits() + (a + 1) * stride,
                         pixels.bits() + b * stride);
    return KIT_SUCCESS;
}

// Works for both colour orders, as the three colour bytes are treated alike. A fourth byte is
// kept, and a second call restores the picture.
int L_InvertBitmap(KitBitmap *bitmap) {
    if (!ValidPixels(bitmap))
        return KIT_ERR_BAD_ARGUMENT;
    Locked pixels(bitmap);
    const int bpp = bitmap->bitsPerPixel / 8;
    for (int y = 0; y < bitmap->height; y++) {
        uint8_t *row = pixels.bits() + size_t(y) * size_t(bitmap->bytesPerLine);
        for (int x = 0; x < bitmap->width; x++)
            for (int c = 0; c < 3; c++)
                row[x * bpp + c] = uint8_t(255 - row[x * bpp + c]);
    }
    return KIT_SUCCESS;
}

namespace {

// Weights in 1/16384 of the source samples that make one output sample along a side.
constexpr int kWeightBits = 14;
// Outputs may use different numbers of samples, so the weights lie end to end in one vector and
// at[i] says where those of output i begin.
struct Taps {
    std::vector<int> first;  // per output index
    std::vector<int> count;  // per output index
    std::vector<int> weight; // count[i] weights per output index, in order
    std::vector<size_t> at;  // where output i's weights start
};

// Builds the table for one side. The weights of each output add up to 16384, so a flat area keeps
// its value and the sums in both passes stay within 32 bits.
Taps MakeTaps(int from, int to) {
    Taps t;
    t.first.resize(size_t(to));
    t.count.resize(size_t(to));
    t.at.resize(size_t(to));
    const double scale = double(from) / to;
    for (int i = 0; i < to; i++) {
        t.at[size_t(i)] = t.weight.size();
        // From 3 samples to 2 the scale is 1.5: output 0 covers 0 to 1.5, taking sample 0 whole
        // and half of sample 1, with weights 10923 and 5461.
        if (from > to) {
            // Shrinking: the average over the source span the output pixel covers.
            const double lo = i * scale, hi = (i + 1) * scale;
            // Adding 0.999999 rounds up but forgives a tiny floating-point excess, which would
            // otherwise pull in one more sample. The limit keeps the range inside the source.
            const int j0 = int(lo), j1 = std::min(from, int(hi + 0.999999));
            int sum = 0;
            for (int j = j0; j < j1; j++) {
                const double cover = std::min(hi, double(j + 1)) - std::max(lo, double(j));
                const int w = int(cover / scale * (1 << kWeightBits) + 0.5);
                t.weight.push_back(w);
                sum += w;
            }
            // The last sample absorbs what rounding the others left over.
            t.weight.back() += (1 << kWeightBits) - sum; // weights add up exactly
            t.first[size_t(i)] = j0;
            t.count[size_t(i)] = j1 - j0;
        } else {
            // Growing (or equal): bilinear between the two nearest pixel centres.
            const double c = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(from - 1));
            const int j0 = std::min(int(c), from - 1);
            const int w1 = int((c - j0) * (1 << kWeightBits) + 0.5);
            t.first[size_t(i)] = j0;
            // A position exactly on a centre, or on the last sample, takes one full weight, so no
            // sample past the end is read. Equal sizes end here for each output and copy the
            // values unchanged.
            if (w1 == 0 || j0 + 1 >= from) {
                t.weight.push_back(1 << kWeightBits);
                t.count[size_t(i)] = 1;
            } else {
                t.weight.push_back((1 << kWeightBits) - w1);
                t.weight.push_back(w1);
                t.count[size_t(i)] = 2;
            }
        }
    }
    return t;
}

// The pass down: each output row from the stored rows it covers, every byte of a row
// weighted alike (so the loop runs over whole rows), kept with 8 extra bits.
void ResampleDown(const uint8_t *bits, int bytesPerLine, size_t rowValues, const Taps &down, int height,
                  uint16_t *mid) {
    // Half of the divisor 64 used below, so the shift rounds to nearest.
    constexpr uint32_t kRound = 1u << (kWeightBits - 9);
    std::vector<uint32_t> sums(rowValues);
    for (int y = 0; y < height; y++) {
        // The accumulator is shared by the output rows and must start each one at zero.
        std::fill(sums.begin(), sums.end(), 0u);
        const int *w = down.weight.data() + down.at[size_t(y)];
        for (int k = 0; k < down.count[size_t(y)]; k++) {
            const uint8_t *in = bits + size_t(down.first[size_t(y)] + k) * size_t(bytesPerLine);
            const uint32_t wk = uint32_t(w[k]);
            uint32_t *sum = sums.data();
            for (size_t i = 0; i < rowValues; i++)
                sum[i] += wk * in[i];
        }
        uint16_t *out = mid + size_t(y) * rowValues;
        // Dropping 6 of the 14 weight bits leaves the value times 256. The largest, 255 * 16384 >>
        // 6 = 65280, still fits in 16 bits.
        for (size_t i = 0; i < rowValues; i++)
            out[i] = uint16_t((sums[i] + kRound) >> (kWeightBits - 8));
    }
}

// The pass across, on the rows made by the pass down, rounding once at the end. The
// channels of a pixel are summed together so each value is read once.
template <int Channels>
void ResampleAcross(const uint16_t *mid, size_t midValues, int rows, const Taps &across, int width,
                    PixelTarget *target) {
    // Half of 1 << 22, which removes the 14 weight bits and the 8 extra bits together. The largest
    // sum, 65280 * 16384 plus this, fits in 32 bits.
    constexpr uint32_t kRound = 1u << (kWeightBits + 7);
    for (int y = 0; y < rows; y++) {
        const uint16_t *src = mid + size_t(y) * midValues;
        uint8_t *out = target->Row(y);
        for (int x = 0; x < width; x++, out += Channels) {
            const int *w = across.weight.data() + across.at[size_t(x)];
            // first counts pixels, while the row holds single channel values, hence the factor.
            const uint16_t *s = src + size_t(across.first[size_t(x)]) * Channels;
            const int n = across.count[size_t(x)];
            uint32_t sum[Channels] = {};
            for (int k = 0; k < n; k++, s += Channels) {
                const uint32_t wk = uint32_t(w[k]);
                for (int c = 0; c < Channels; c++)
                    sum[c] += wk * s[c];
            }
            for (int c = 0; c < Channels; c++)
                out[c] = uint8_t(std::min<uint32_t>(255, (sum[c] + kRound) >> (kWeightBits + 8)));
        }
    }
}

} // namespace

// Builds the new pixels completely before the old ones are freed, so a failure on the way leaves
// the bitmap as it was.
int L_ResampleBitmap(KitBitmap *bitmap, int width, int height) {
    if (!ValidPixels(bitmap))
        return KIT_ERR_BAD_ARGUMENT;
    PixelTarget target;
    int status = BeginPixels(&target, width, height, bitmap->bitsPerPixel);
    // The size comes from the caller here, so a size refused as corrupt is reported as a bad
    // argument.
    if (status != KIT_SUCCESS)
        return status == KIT_ERR_CORRUPT ? KIT_ERR_BAD_ARGUMENT : status;
    const int channels = bitmap->bitsPerPixel / 8;
    const Taps across = MakeTaps(bitmap->width, width);
    const Taps down = MakeTaps(bitmap->height, height);
    {
        // Lives in its own block so that the pixels are unlocked before L_FreeBitmap releases
        // them.
        Locked pixels(bitmap);
        // Rows are resampled as stored; both filters are symmetric, so the view
        // perspective carries over unchanged. Down first, over whole rows, kept with 8
        // extra bits so the pass across rounds only once.
        const size_t midValues = size_t(bitmap->width) * size_t(channels);
        // A failed allocation gives null instead of throwing, so the target can be abandoned and
        // an error code returned.
        std::unique_ptr<uint16_t[]> mid(new (std::nothrow) uint16_t[midValues * size_t(height)]);
        if (!mid) {
            AbandonPixels(&target);
            return KIT_ERR_NO_MEMORY;
        }
        ResampleDown(pixels.bits(), bitmap->bytesPerLine, midValues, down, height, mid.get());
        if (channels == 3)
            ResampleAcross<3>(mid.get(), midValues, height, across, width, &target);
        else
            ResampleAcross<4>(mid.get(), midValues, height, across, width, &target);
    }
    // The record is copied before it is freed, so its descriptive fields can be put back. The
    // copy's pixel handle is stale after the next line and must not be used.
    KitBitmap resized = *bitmap;
    L_FreeBitmap(bitmap);
    FinishPixels(&target, bitmap, resized.sourceFormat);
    bitmap->viewPerspective = resized.viewPerspective;
    bitmap->colorOrder = resized.colorOrder;
    bitmap->palette = resized.palette;
    std::memcpy(bitmap->reserved, resized.reserved, sizeof bitmap->reserved);
    // Carries over just this one flag from the old record, adding it to those already set.
    bitmap->flags |= resized.flags & KIT_BITMAP_MARKED_COPY;
    return KIT_SUCCESS;
}

namespace {

// Adding one half before truncation rounds to nearest: 125.5 becomes 126, -3 becomes 0 and 300
// becomes 255.
uint8_t Clamp255(double v) {
    return uint8_t(std::clamp(v + 0.5, 0.0, 255.0));
}

// Calls change(r, g, b) for every pixel, whatever the colour order.
template <class Change> int EachPixel(KitBitmap *bitmap, int amount, int limit, Change change) {
    if (!ValidPixels(bitmap) || amount < -limit || amount > limit)
        return KIT_ERR_BAD_ARGUMENT;
    // Zero means no change for each of the adjustments below, so the rounding round trip is
    // skipped.
    if (amount == 0)
        return KIT_SUCCESS;
    Locked pixels(bitmap);
    const int bpp = bitmap->bitsPerPixel / 8;
    const bool rgb = bitmap->colorOrder == KIT_ORDER_RGB;
    for (int y = 0; y < bitmap->height; y++) {
        uint8_t *p = pixels.bits() + size_t(y) * size_t(bitmap->bytesPerLine);
        // change receives references into the row, so what it assigns lands directly in the
        // bitmap; a fourth byte is stepped over.
        for (int x = 0; x < bitmap->width; x++, p += bpp)
            change(rgb ? p[0] : p[2], p[1], rgb ? p[2] : p[0]);
    }
    return KIT_SUCCESS;
}

// Gives h in degrees from 0 up to but not including 360, s from 0 to 1, and v on the 0 to 255
// scale that FromHsv expects back.
void ToHsv(uint8_t r, uint8_t g, uint8_t b, double *h, double *s, double *v) {
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    *v = mx;
    *s = mx > 0 ? d / mx : 0;
    // Greys have no hue; taking 0 avoids a division by zero. When red is largest, adding 6 before
    // the remainder turns a negative offset into a hue just below 360.
    if (d == 0)
        *h = 0;
    else if (mx == r)
        *h = 60 * std::fmod((g - b) / d + 6, 6.0);
    else if (mx == g)
        *h = 60 * ((b - r) / d + 2);
    else
        *h = 60 * ((r - g) / d + 4);
}

// c is the spread between the largest and smallest channel, x the middle channel's share, and m
// the amount added to all three. Hue 120 with s = 1 and v = 255 gives hp = 2, c = 255 and x = 0,
// hence pure green.
void FromHsv(double h, double s, double v, uint8_t &r, uint8_t &g, uint8_t &b) {
    const double c = v * s, hp = std::fmod(h / 60, 6.0), x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1)),
                 m = v - c;
    double rgb[3] = {c, x, 0};
    // Each 60 degree sector assigns c, x and 0 to different channels; sector 0 uses the initial
    // values.
    switch (int(hp)) {
    case 1:
        rgb[0] = x, rgb[1] = c;
        break;
    case 2:
        rgb[0] = 0, rgb[1] = c, rgb[2] = x;
        break;
    case 3:
        rgb[0] = 0, rgb[1] = x, rgb[2] = c;
        break;
    case 4:
        rgb[0] = x, rgb[1] = 0, rgb[2] = c;
        break;
    case 5:
        rgb[0] = c, rgb[1] = 0, rgb[2] = x;
        break;
    default:
        break;
    }
    r = Clamp255(rgb[0] + m);
    g = Clamp255(rgb[1] + m);
    b = Clamp255(rgb[2] + m);
}

} // namespace

// The amount is in thousandths of full scale: 100 adds 25.5, so a channel of 100 becomes 126.
// Results past either end are clamped.
int L_ChangeBitmapIntensity(KitBitmap *bitmap, int amount) {
    const double add = amount * 255.0 / 1000;
    return EachPixel(bitmap, amount, 1000, [&](uint8_t &r, uint8_t &g, uint8_t &b) {
        r = Clamp255(r + add);
        g = Clamp255(g + add);
        b = Clamp255(b + add);
    });
}

// Stretches the distance from mid-grey 128. An amount of 500 gives k = 1.5, moving 148 to 158;
// -1000 turns each channel into 128.
int L_ChangeBitmapContrast(KitBitmap *bitmap, int amount) {
    const double k = (1000.0 + amount) / 1000;
    return EachPixel(bitmap, amount, 1000, [&](uint8_t &r, uint8_t &g, uint8_t &b) {
        r = Clamp255(128 + (r - 128) * k);
        g = Clamp255(128 + (g - 128) * k);
        b = Clamp255(128 + (b - 128) * k);
    });
}

int L_ChangeBitmapHue(KitBitmap *bitmap, int degrees) {
    return EachPixel(bitmap, degrees, 360, [&](uint8_t &r, uint8_t &g, uint8_t &b) {
        double h, s, v;
        ToHsv(r, g, b, &h, &s, &v);
        // Adding 360 keeps the argument from going negative, as fmod keeps the sign: hue 30 turned
        // by -60 becomes 330.
        FromHsv(std::fmod(h + degrees + 360, 360.0), s, v, r, g, b);
    });
}

// k runs from 0, which leaves a grey of the same v, to 2, which doubles the saturation.
int L_ChangeBitmapSaturation(KitBitmap *bitmap, int amount) {
    const double k = (1000.0 + amount) / 1000;
    return EachPixel(bitmap, amount, 1000, [&](uint8_t &r, uint8_t &g, uint8_t &b) {
        double h, s, v;
        ToHsv(r, g, b, &h, &s, &v);
        // Saturation is capped at 1; beyond that c would exceed v and the smallest channel would
        // turn negative.
        FromHsv(h, std::min(1.0, s * k), v, r, g, b);
    });
}
