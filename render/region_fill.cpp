// The region fill engine: every worker copies the rectangle of the target into a work bitmap,
// works out a colour and transparency per pixel from the fill's geometry and stops, blends
// them in, and copies the rectangle back so the target's clip region limits what changes.
#include "render/region_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/shell/display_mode.h"
#include "core/shell/error_log.h"
#include "platform/gdi/gdi.h"
#include "render/coverage_fill.h"
#include "render/memory_dc.h"
#include "render/object_renderer.h"
#include "render/work_bitmap.h"

namespace {

using render::FillColor;

// The blend of this engine, old x a + fill x (1 - a) with a = T / 255, truncated. T = 0 gives
// the fill exactly and T = 255 the old value exactly, so those two store without arithmetic.
inline void BlendPixel(uint8_t *p, bool wide, const FillColor &color) {
    if (color.t == 0) {
        p[0] = static_cast<uint8_t>(color.b);
        p[1] = static_cast<uint8_t>(color.g);
        p[2] = static_cast<uint8_t>(color.r);
    } else if (color.t != 255) {
        const double a = color.t / 255.0;
        const double keep = 1.0 - a;
        p[0] = static_cast<uint8_t>(static_cast<int32_t>(p[0] * a + color.b * keep));
        p[1] = static_cast<uint8_t>(static_cast<int32_t>(p[1] * a + color.g * keep));
        p[2] = static_cast<uint8_t>(static_cast<int32_t>(p[2] * a + color.r * keep));
    }
    if (wide)
        p[3] = static_cast<uint8_t>(color.t & 0xFF);
}

// The rectangle copied into a work bitmap, with the per-pixel blend of this engine. The work
// bitmap is a DIB section, so its rows are computed in place between the two copies; when one
// cannot be made, a work bitmap over a block of its own (read in and written out) serves.
class RegionCanvas {
  public:
    // readsOld false: every pixel will be painted opaque, so the target's pixels are not read.
    RegionCanvas(HDC dc, const RECT *rect, bool readsOld = true)
        : dc_(dc), left_(rect->left), top_(rect->top), w_(rect->right - rect->left),
          h_(rect->bottom - rect->top) {
        const bool deep = DisplayDepth.bitsPerPixel == 32;
        bpp_ = deep ? 4 : 3;
        wide_ = deep;
        // At 24 bits a DIB row is padded to four bytes and a bitmap row to an even pixel
        // count; a width of a multiple of four makes the two the same.
        const int64_t rowPixels = deep ? int64_t(w_) : (int64_t(w_) + 3) / 4 * 4;
        if (rowPixels <= 65535) {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = static_cast<LONG>(rowPixels);
            info.bmiHeader.biHeight = -h_;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = static_cast<WORD>(deep ? 32 : 24);
            info.bmiHeader.biCompression = BI_RGB;
            void *bits = nullptr;
            HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, 0, 0);
            section_.Attach(dc, section);
            if (section_.Ready() && bits) {
                pixels_ = static_cast<uint8_t *>(bits);
                stride_ = size_t(rowPixels) * size_t(bpp_);
                if (readsOld)
                    BitBlt(section_.dc, 0, 0, w_, h_, dc_, left_, top_, SRCCOPY);
                return;
            }
            section_.Release();
        }
        block_ = std::make_unique<render::WorkBitmap>(dc, WorkingBitmapWidth(w_), h_);
        if (!block_->ok())
            return;
        if (readsOld) {
            BitBlt(block_->dc(), 0, 0, w_, h_, dc_, left_, top_, SRCCOPY);
            block_->ReadBits();
        }
        pixels_ = block_->pixels();
        stride_ = block_->stride();
        bpp_ = block_->bytesPerPixel();
        wide_ = bpp_ == 4;
    }
    // Writes the computed pixels back onto the target's rectangle.
    ~RegionCanvas() {
        if (!ok())
            return;
        if (block_) {
            block_->WriteBits();
            BitBlt(dc_, left_, top_, w_, h_, block_->dc(), 0, 0, SRCCOPY);
        } else {
            BitBlt(dc_, left_, top_, w_, h_, section_.dc, 0, 0, SRCCOPY);
        }
    }
    RegionCanvas(const RegionCanvas &) = delete;
    RegionCanvas &operator=(const RegionCanvas &) = delete;

    bool ok() const { return pixels_ != nullptr; }
    int w() const { return w_; }
    int h() const { return h_; }

    void Blend(int x, int y, const FillColor &color) { BlendPixel(Pixel(x, y), wide_, color); }
    // One colour over a whole row.
    void BlendRowColor(int y, const FillColor &color) {
        uint8_t *p = Pixel(0, y);
        if (color.t == 0 && wide_) {
            const uint32_t v =
                uint32_t(color.b & 0xFF) | uint32_t(color.g & 0xFF) << 8 | uint32_t(color.r & 0xFF) << 16;
            for (int x = 0; x < w_; ++x, p += 4)
                std::memcpy(p, &v, 4);
            return;
        }
        for (int x = 0; x < w_; ++x, p += bpp_)
            BlendPixel(p, wide_, color);
    }
    bool wide() const { return wide_; }
    // At 32 bits, an opaque colour row written as it stands (packed by PackOpaqueRow).
    void StoreRow(int y, const uint32_t *packed) { std::memcpy(Pixel(0, y), packed, size_t(w_) * 4); }
    // colors[x] over row y.
    void BlendRowColors(int y, const FillColor *colors) {
        uint8_t *p = Pixel(0, y);
        for (int x = 0; x < w_; ++x, p += bpp_)
            BlendPixel(p, wide_, colors[x]);
    }
    // A pixel that keeps its colour but is marked fully clear (32-bit pixels only).
    void MarkClear(int x, int y) {
        if (wide_)
            Pixel(x, y)[3] = 255;
    }

  private:
    uint8_t *Pixel(int x, int y) { return pixels_ + size_t(y) * stride_ + size_t(x) * size_t(bpp_); }

    HDC dc_;
    int left_, top_, w_, h_;
    MemoryDc section_;
    std::unique_ptr<render::WorkBitmap> block_;
    uint8_t *pixels_ = nullptr;
    size_t stride_ = 0;
    bool wide_ = true;
    int bpp_ = 4;
};

// Empty, inverted, or wider than a work bitmap could ever be (the size would not fit an int).
bool EmptyRect(const RECT *rect) {
    if (!rect)
        return true;
    const int64_t w = int64_t(rect->right) - rect->left;
    const int64_t h = int64_t(rect->bottom) - rect->top;
    return w <= 0 || h <= 0 || w > INT32_MAX / 4 || h > INT32_MAX / 4;
}

// The stops a fill uses, in record order, with their boundaries, read once per fill so the
// per-pixel interpolation is inline.
struct Stops {
    const ColorStop *at[7];
    int n;
    double bounds[7];
    FillColor color[7];
    explicit Stops(const ColorFillRecord *fill) : n(render::UsedStopCount(fill)) {
        for (int i = 0; i < 7; ++i) {
            at[i] = &fill->stops[i];
            color[i] = render::StopColor(fill->stops[i]);
            bounds[i] = 0.0;
        }
    }
    // Every used stop opaque: every interpolated colour is opaque too.
    bool Opaque() const {
        for (int i = 0; i < n; ++i)
            if (color[i].t != 0)
                return false;
        return true;
    }
    FillColor At(double s, bool *beyondLast = nullptr) const {
        return render::InterpolateStopColors([this](int i) -> const FillColor & { return color[i]; }, bounds,
                                             n, s, beyondLast);
    }
};

// A row of opaque colours as 32-bit pixels (fourth byte 0, the T they store), or false when
// any is not opaque.
bool PackOpaqueRow(const FillColor *colors, int w, uint32_t *packed) {
    for (int x = 0; x < w; ++x) {
        const FillColor &c = colors[x];
        if (c.t != 0)
            return false;
        packed[x] = uint32_t(c.b & 0xFF) | uint32_t(c.g & 0xFF) << 8 | uint32_t(c.r & 0xFF) << 16;
    }
    return true;
}

// Paints rows whose colours depend on the row through a key that two rows can share (rows
// mirrored about a centre): each colour row is worked out once and blended into every row
// with its key. mirrorOf(y) gives the other row (any value when there is none).
template <class FillColors, class MirrorOf>
void PaintMirroredRows(RegionCanvas &canvas, FillColors fillColors, MirrorOf mirrorOf) {
    std::vector<FillColor> colors(static_cast<size_t>(canvas.w()));
    std::vector<uint32_t> packed(canvas.wide() ? static_cast<size_t>(canvas.w()) : 0);
    for (int y = 0; y < canvas.h(); ++y) {
        const int64_t m = mirrorOf(y);
        const bool paired = m > y && m < canvas.h();
        if (m >= 0 && m < y)
            continue; // painted with its mirror
        fillColors(y, colors.data());
        if (canvas.wide() && PackOpaqueRow(colors.data(), canvas.w(), packed.data())) {
            canvas.StoreRow(y, packed.data());
            if (paired)
                canvas.StoreRow(static_cast<int>(m), packed.data());
            continue;
        }
        canvas.BlendRowColors(y, colors.data());
        if (paired)
            canvas.BlendRowColors(static_cast<int>(m), colors.data());
    }
}

// A gradient whose distance is one coordinate: bounds = extent x position / 3600.
void PaintAlongAxis(HDC dc, const RECT *rect, ColorFillRecord *fill, bool horizontal, bool reversed) {
    if (EmptyRect(rect))
        return;
    Stops stops(fill);
    const int w = rect->right - rect->left;
    const int h = rect->bottom - rect->top;
    const double extent = horizontal ? w : h;
    for (int i = 0; i < stops.n; ++i)
        stops.bounds[i] = extent * stops.at[i]->position / 3600.0;
    RegionCanvas canvas(dc, rect, !stops.Opaque());
    if (!canvas.ok())
        return;
    auto colorAt = [&](int along) {
        const double d = reversed ? (horizontal ? w : h) - 1 - along : along;
        return stops.At(d);
    };
    if (horizontal) {
        std::vector<FillColor> colors(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x)
            colors[size_t(x)] = colorAt(x);
        std::vector<uint32_t> packed(canvas.wide() ? static_cast<size_t>(w) : 0);
        const bool opaque = canvas.wide() && PackOpaqueRow(colors.data(), w, packed.data());
        for (int y = 0; y < h; ++y) {
            if (opaque)
                canvas.StoreRow(y, packed.data());
            else
                canvas.BlendRowColors(y, colors.data());
        }
    } else {
        for (int y = 0; y < h; ++y)
            canvas.BlendRowColor(y, colorAt(y));
    }
}

// Blends one line of a rectangular ring.
void BlendRow(RegionCanvas &canvas, int y, int x0, int x1, FillColor color) {
    for (int x = x0; x <= x1; ++x)
        canvas.Blend(x, y, color);
}
void BlendColumn(RegionCanvas &canvas, int x, int y0, int y1, FillColor color) {
    for (int y = y0; y <= y1; ++y)
        canvas.Blend(x, y, color);
}

} // namespace

void FillRegionSolid(HDC dc, const RECT *rect, ColorFillRecord *fill) {
    if (EmptyRect(rect))
        return;
    const FillColor color = render::StopColor(fill->stops[0]);
    RegionCanvas canvas(dc, rect, color.t != 0);
    if (!canvas.ok())
        return;
    for (int y = 0; y < canvas.h(); ++y)
        canvas.BlendRowColor(y, color);
}

void FillRegionLinearVertical(HDC dc, const RECT *rect, ColorFillRecord *fill) {
    PaintAlongAxis(dc, rect, fill, false, fill->rotation == 180);
}

void FillRegionLinearHorizontal(HDC dc, const RECT *rect, ColorFillRecord *fill) {
    PaintAlongAxis(dc, rect, fill, true, fill->rotation == 90);
}

void FillRegionLinearAngled(HDC dc, const RECT *rect, ColorFillRecord *fill) {
    if (EmptyRect(rect))
        return;
    const int a = fill->rotation;
    const int w = rect->right - rect->left;
    const int h = rect->bottom - rect->top;
    // Start corner: on the right for 1..179, at the bottom for 91..269.
    int q;
    bool fromRight, fromBottom;
    if (a < 90) {
        q = a, fromRight = true, fromBottom = false;
    } else if (a < 180) {
        q = 180 - a, fromRight = true, fromBottom = true;
    } else if (a < 270) {
        q = a + 180, fromRight = false, fromBottom = true;
    } else {
        q = 360 - a, fromRight = false, fromBottom = false;
    }
    const double radians = q * 3.141592 / 180.0;
    const double tanQ = std::tan(radians);
    const double cosQ = std::cos(radians);
    Stops stops(fill);
    for (int i = 0; i < stops.n; ++i)
        stops.bounds[i] = stops.at[i]->position * (w * tanQ + h) * cosQ / 3600.0;
    RegionCanvas canvas(dc, rect, !stops.Opaque());
    if (!canvas.ok())
        return;
    // The column's share of the distance, the same for every row.
    std::vector<double> across(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        const int c = fromRight ? w - x : x + 1;
        across[size_t(x)] = c * tanQ;
    }
    std::vector<FillColor> colors(static_cast<size_t>(w));
    std::vector<uint32_t> packed(canvas.wide() ? static_cast<size_t>(w) : 0);
    for (int y = 0; y < h; ++y) {
        const int v = fromBottom ? h - 1 - y : y;
        for (int x = 0; x < w; ++x)
            colors[size_t(x)] = stops.At((v + across[size_t(x)]) * cosQ);
        if (canvas.wide() && PackOpaqueRow(colors.data(), w, packed.data()))
            canvas.StoreRow(y, packed.data());
        else
            canvas.BlendRowColors(y, colors.data());
    }
}

void FillRegionLinear(HDC dc, const RECT *rect, ColorFillRecord *fill) {
    int a = fill->rotation;
    if (a < 0 || a >= 360) {
        a %= 360;
        if (a < 0)
            a += 360;
        fill->rotation = static_cast<int16_t>(a);
    }
    if (a == 0 || a == 180)
        FillRegionLinearVertical(dc, rect, fill);
    else if (a == 90 || a == 270)
        FillRegionLinearHorizontal(dc, rect, fill);
    else
        FillRegionLinearAngled(dc, rect, fill);
}

void FillRegionCircular(HDC dc, const RECT *rect, ColorFillRecord *fill) {
    if (EmptyRect(rect))
        return;
    const int w = rect->right - rect->left;
    const int h = rect->bottom - rect->top;
    const int64_t cx = int64_t(w) * fill->centerX / 100;
    const int64_t cy = int64_t(h) * fill->centerY / 100;
    const double dx = static_cast<double>(cx < w / 2 ? w - cx : cx);
    const double dy = static_cast<double>(cy < h / 2 ? h - cy : cy);
    const double extent = std::sqrt(dx * dx + dy * dy);
    Stops stops(fill);
    for (int i = 0; i < stops.n; ++i)
        stops.bounds[i] = stops.at[i]->position * extent / 3600.0;
    RegionCanvas canvas(dc, rect, !stops.Opaque());
    if (!canvas.ok())
        return;
    // Columns mirrored about the centre share a colour: work out one per distinct |x - cx|.
    const int64_t toLeft = cx < 0 ? -cx : cx, toRight = cx < w - 1 ? w - 1 - cx : cx - (w - 1);
    const int64_t far = std::max(toLeft, toRight);
    const int64_t near = cx >= 0 && cx < w ? 0 : std::min(toLeft, toRight);
    std::vector<double> across(static_cast<size_t>(far - near + 1));
    for (int64_t o = near; o <= far; ++o) {
        const double ox = static_cast<double>(o);
        across[size_t(o - near)] = ox * ox;
    }
    std::vector<FillColor> byOffset(across.size());
    std::vector<double> distance(across.size());
    PaintMirroredRows(
        canvas,
        [&](int y, FillColor *colors) {
            const double oy = static_cast<double>(y - cy);
            const double down = oy * oy;
            size_t i = 0;
#ifdef __SSE2__
            // Two square roots at a time, each rounded exactly as std::sqrt rounds.
            const __m128d addDown = _mm_set1_pd(down);
            for (; i + 2 <= across.size(); i += 2)
                _mm_storeu_pd(&distance[i], _mm_sqrt_pd(_mm_add_pd(_mm_loadu_pd(&across[i]), addDown)));
#endif
            for (; i < across.size(); ++i)
                distance[i] = std::sqrt(across[i] + down);
            for (i = 0; i < across.size(); ++i)
                byOffset[i] = stops.At(distance[i]);
            for (int x = 0; x < w; ++x) {
                const int64_t o = x < cx ? cx - x : x - cx;
                colors[x] = byOffset[size_t(o - near)];
            }
        },
        [&](int y) { return 2 * cy - y; });
}

void FillRegionRectangular(HDC dc, const RECT *rect, ColorFillRecord *fill) {
    if (EmptyRect(rect))
        return;
    RegionCanvas canvas(dc, rect);
    if (!canvas.ok())
        return;
    const int w = canvas.w();
    const int h = canvas.h();
    const int half = w < h ? (w + 1) / 2 : (h + 1) / 2;
    const Stops stops(fill);
    const int n = stops.n;
    int depth[7];
    for (int i = 0; i < n; ++i)
        depth[i] = static_cast<int>((int64_t(half) * (3600 - stops.at[i]->position)) / 3600);

    // Paints the depths [from, to) of one band: all their row lines, then all their columns.
    auto band = [&](int from, int to, auto colorAt) {
        from = std::max(from, 0);
        to = std::min(to, half);
        for (int e = from; e < to; ++e) {
            const FillColor color = colorAt(e);
            BlendRow(canvas, e, e, w - 1 - e, color);
            BlendRow(canvas, h - 1 - e, e, w - 1 - e, color);
        }
        for (int e = from; e < to; ++e) {
            const FillColor color = colorAt(e);
            BlendColumn(canvas, e, e, h - 1 - e, color);
            BlendColumn(canvas, w - 1 - e, e, h - 1 - e, color);
        }
    };
    const FillColor last = render::StopColor(*stops.at[n - 1]);
    band(0, depth[n - 1], [&](int) { return last; });
    for (int k = n - 1; k >= 1; --k) {
        const FillColor outer = render::StopColor(*stops.at[k]);
        const FillColor inner = render::StopColor(*stops.at[k - 1]);
        const int e0 = depth[k];
        const int e1 = depth[k - 1];
        band(e0, e1, [&](int e) {
            const double t = e1 == e0 ? 1.0 : double(e - e0) / double(e1 - e0);
            FillColor c;
            c.r = static_cast<int32_t>(inner.r * t + outer.r * (1.0 - t));
            c.g = static_cast<int32_t>(inner.g * t + outer.g * (1.0 - t));
            c.b = static_cast<int32_t>(inner.b * t + outer.b * (1.0 - t));
            c.t = static_cast<int32_t>(inner.t * t + outer.t * (1.0 - t));
            return c;
        });
    }
    const FillColor first = render::StopColor(*stops.at[0]);
    band(depth[0], half, [&](int) { return first; });
}

void FillRegionRounded(HDC dc, const RECT *rect, ColorFillRecord *fill) {
    if (EmptyRect(rect))
        return;
    RegionCanvas canvas(dc, rect);
    if (!canvas.ok())
        return;
    const int w = canvas.w();
    const int h = canvas.h();
    const double r = std::min(w, h) / 2.0;
    const double length = std::abs(w - h);
    const bool wide = w >= h;
    Stops stops(fill);
    const int n = stops.n;
    for (int i = 0; i < n; ++i)
        stops.bounds[i] = stops.at[i]->position * r / 3600.0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Along: the long axis; across: the short one.
            const double along = wide ? x : y;
            const double across = wide ? y : x;
            double d;
            if (r < along && along < length + r) {
                d = std::abs(across - r);
            } else {
                const double centre = along <= r ? r : r + length;
                d = std::hypot(along - centre, across - r);
            }
            if (d > r) {
                canvas.MarkClear(x, y);
                continue;
            }
            bool beyond = false;
            FillColor color = stops.At(d, &beyond);
            if (beyond) {
                const double span = r - stops.bounds[n - 1];
                const double t = span == 0.0 ? 1.0 : (d - stops.bounds[n - 1]) / span;
                color.t = std::min(255, color.t + static_cast<int32_t>(255 * t));
            }
            canvas.Blend(x, y, color);
        }
    }
}

void FillRegionElliptical(HDC dc, const RECT *rect, ColorFillRecord *fill) {
    if (EmptyRect(rect))
        return;
    const int w = rect->right - rect->left;
    const int h = rect->bottom - rect->top;
    const double hw = w / 2.0;
    const double hh = h / 2.0;
    Stops stops(fill);
    for (int i = 0; i < stops.n; ++i)
        stops.bounds[i] = stops.at[i]->position;
    RegionCanvas canvas(dc, rect, !stops.Opaque());
    if (!canvas.ok())
        return;
    std::vector<double> across(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        const double u = (hw - x) / hw;
        across[size_t(x)] = u * u;
    }
    // Rows y and h - y lie at the same distance from the middle, to the last bit.
    PaintMirroredRows(
        canvas,
        [&](int y, FillColor *colors) {
            const double v = (hh - y) / hh;
            const double down = v * v;
            for (int x = 0; x < w; ++x)
                colors[x] = stops.At(3600.0 * (across[size_t(x)] + down));
        },
        [&](int y) { return int64_t(h) - y; });
}

void FillRegionLayer(HDC dc, const RECT *rect, ColorFillRecord *fill) {
    if (RenderEngineState < 2 || !rect || !fill)
        return;
    using Worker = void (*)(HDC, const RECT *, ColorFillRecord *);
    static const Worker workers[6] = {FillRegionSolid,       FillRegionLinear,  FillRegionCircular,
                                      FillRegionRectangular, FillRegionRounded, FillRegionElliptical};
    if (fill->kind > 5)
        return;
    workers[fill->kind](dc, rect, fill);
}
