// The region fill engine: every worker copies the rectangle of the target into a work bitmap,
// works out a colour and transparency per pixel from the fill's geometry and stops, blends
// them in, and copies the rectangle back so the target's clip region limits what changes.
#include "render/region_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/shell/error_log.h"
#include "platform/gdi/gdi.h"
#include "render/coverage_fill.h"
#include "render/object_renderer.h"
#include "render/work_bitmap.h"

namespace {

using render::FillColor;

// The rectangle copied into a work bitmap, with the per-pixel blend of this engine:
// old x a + fill x (1 - a) with a = T / 255.
class RegionCanvas {
  public:
    RegionCanvas(HDC dc, const RECT *rect)
        : dc_(dc), left_(rect->left), top_(rect->top), w_(rect->right - rect->left),
          h_(rect->bottom - rect->top),
          work_(dc, WorkingBitmapWidth(w_), h_) {
        if (!work_.ok())
            return;
        BitBlt(work_.dc(), 0, 0, w_, h_, dc_, left_, top_, SRCCOPY);
        work_.ReadBits();
        wide_ = work_.bytesPerPixel() == 4;
    }
    // Writes the computed pixels back onto the target's rectangle.
    ~RegionCanvas() {
        if (!work_.ok())
            return;
        work_.WriteBits();
        BitBlt(dc_, left_, top_, w_, h_, work_.dc(), 0, 0, SRCCOPY);
    }
    RegionCanvas(const RegionCanvas &) = delete;
    RegionCanvas &operator=(const RegionCanvas &) = delete;

    bool ok() const { return work_.ok(); }
    int w() const { return w_; }
    int h() const { return h_; }

    void Blend(int x, int y, FillColor color) {
        uint8_t *p = Pixel(x, y);
        const double a = color.t / 255.0;
        p[0] = Mix(p[0], color.b, a);
        p[1] = Mix(p[1], color.g, a);
        p[2] = Mix(p[2], color.r, a);
        if (wide_)
            p[3] = static_cast<uint8_t>(color.t & 0xFF);
    }
    // A pixel that keeps its colour but is marked fully clear (32-bit pixels only).
    void MarkClear(int x, int y) {
        if (wide_)
            Pixel(x, y)[3] = 255;
    }

  private:
    uint8_t *Pixel(int x, int y) {
        return work_.pixels() + size_t(y) * work_.stride() + size_t(x) * size_t(work_.bytesPerPixel());
    }
    static uint8_t Mix(uint8_t old, int32_t fill, double a) {
        return static_cast<uint8_t>(static_cast<int32_t>(old * a + fill * (1.0 - a)));
    }

    HDC dc_;
    int left_, top_, w_, h_;
    render::WorkBitmap work_;
    bool wide_ = true;
};

// Empty, inverted, or wider than a work bitmap could ever be (the size would not fit an int).
bool EmptyRect(const RECT *rect) {
    if (!rect)
        return true;
    const int64_t w = int64_t(rect->right) - rect->left;
    const int64_t h = int64_t(rect->bottom) - rect->top;
    return w <= 0 || h <= 0 || w > INT32_MAX / 4 || h > INT32_MAX / 4;
}

// The stops a fill uses, in record order.
struct Stops {
    const ColorStop *at[7];
    int n;
    explicit Stops(const ColorFillRecord *fill) : n(render::UsedStopCount(fill)) {
        for (int i = 0; i < 7; ++i)
            at[i] = &fill->stops[i];
    }
};

// Runs the per-pixel colour function over the whole rectangle.
template <class ColorAt> void PaintEachPixel(HDC dc, const RECT *rect, ColorAt colorAt) {
    if (EmptyRect(rect))
        return;
    RegionCanvas canvas(dc, rect);
    if (!canvas.ok())
        return;
    for (int y = 0; y < canvas.h(); ++y)
        for (int x = 0; x < canvas.w(); ++x)
            canvas.Blend(x, y, colorAt(x, y));
}

// A gradient whose distance is one coordinate: bounds = extent x position / 3600.
void PaintAlongAxis(HDC dc, const RECT *rect, ColorFillRecord *fill, bool horizontal, bool reversed) {
    if (EmptyRect(rect))
        return;
    const Stops stops(fill);
    const int w = rect->right - rect->left;
    const int h = rect->bottom - rect->top;
    const double extent = horizontal ? w : h;
    double bounds[7];
    for (int i = 0; i < stops.n; ++i)
        bounds[i] = extent * stops.at[i]->position / 3600.0;
    PaintEachPixel(dc, rect, [&](int x, int y) {
        const int along = horizontal ? x : y;
        const double d = reversed ? (horizontal ? w : h) - 1 - along : along;
        return render::InterpolateStops(stops.at, bounds, stops.n, d);
    });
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
    const FillColor color = render::StopColor(fill->stops[0]);
    PaintEachPixel(dc, rect, [&](int, int) { return color; });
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
    const Stops stops(fill);
    double bounds[7];
    for (int i = 0; i < stops.n; ++i)
        bounds[i] = stops.at[i]->position * (w * tanQ + h) * cosQ / 3600.0;
    PaintEachPixel(dc, rect, [&](int x, int y) {
        const int v = fromBottom ? h - 1 - y : y;
        const int c = fromRight ? w - x : x + 1;
        const double d = (v + c * tanQ) * cosQ;
        return render::InterpolateStops(stops.at, bounds, stops.n, d);
    });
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
    const Stops stops(fill);
    double bounds[7];
    for (int i = 0; i < stops.n; ++i)
        bounds[i] = stops.at[i]->position * extent / 3600.0;
    PaintEachPixel(dc, rect, [&](int x, int y) {
        const double ox = static_cast<double>(x - cx);
        const double oy = static_cast<double>(y - cy);
        return render::InterpolateStops(stops.at, bounds, stops.n, std::sqrt(ox * ox + oy * oy));
    });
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
    const Stops stops(fill);
    const int n = stops.n;
    double bounds[7];
    for (int i = 0; i < n; ++i)
        bounds[i] = stops.at[i]->position * r / 3600.0;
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
            FillColor color = render::InterpolateStops(stops.at, bounds, n, d, &beyond);
            if (beyond) {
                const double span = r - bounds[n - 1];
                const double t = span == 0.0 ? 1.0 : (d - bounds[n - 1]) / span;
                color.t = std::min(255, color.t + static_cast<int32_t>(255 * t));
            }
            canvas.Blend(x, y, color);
        }
    }
}

void FillRegionElliptical(HDC dc, const RECT *rect, ColorFillRecord *fill) {
    if (EmptyRect(rect))
        return;
    const double hw = (rect->right - rect->left) / 2.0;
    const double hh = (rect->bottom - rect->top) / 2.0;
    const Stops stops(fill);
    double bounds[7];
    for (int i = 0; i < stops.n; ++i)
        bounds[i] = stops.at[i]->position;
    PaintEachPixel(dc, rect, [&](int x, int y) {
        const double u = (hw - x) / hw;
        const double v = (hh - y) / hh;
        return render::InterpolateStops(stops.at, bounds, stops.n, 3600.0 * (u * u + v * v));
    });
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
