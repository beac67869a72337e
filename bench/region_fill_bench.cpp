// A gradient-filled shape on a 640 x 480 page: an ellipse part painted with a three-stop
// circular gradient through its region, against a memcpy of the page in the same run; and, when
// cairo is present, cairo filling the same ellipse with the same radial gradient on a 640 x 480
// image surface, against the same memcpy, so the two ratios can be set side by side; and the two
// timed against each other directly once their pages are found to agree.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/same_run.h"
#include "core/document/records.h"
#include "core/shell/display_mode.h"
#include "core/shell/error_log.h"
#include "platform/gdi/gdi.h"
#include "render/composite_shapes.h"

#ifdef TAVIREX_HAVE_CAIRO
#include <cairo.h>
#endif

namespace {

constexpr int kPageW = 640;
constexpr int kPageH = 480;
constexpr size_t kPageBytes = size_t(kPageW) * kPageH * 4;
// The ellipse inscribed in this rectangle (right and bottom exclusive).
constexpr int kLeft = 20, kTop = 20, kRight = 620, kBottom = 460;

struct Stop {
    int16_t position;
    uint8_t r, g, b;
};
constexpr Stop kStops[3] = {{0, 250, 230, 40}, {1800, 200, 30, 90}, {3600, 20, 40, 160}};

// The shape object: part 1 an ellipse, painted opaque with a circular gradient centred in it.
ShapeObjectData GradientEllipse() {
    ShapeObjectData data{};
    data.instance.opr[0] = 1;
    data.instance.opr[1] = -1002;
    ShapePart &part = data.instance.parts[0];
    part.type = 3;
    part.left = kLeft, part.top = kTop, part.right = kRight, part.bottom = kBottom;
    ColorFillRecord &fill = data.fill2;
    fill.kind = 2;
    fill.stopCount = 3;
    fill.centerX = 50;
    fill.centerY = 50;
    for (int i = 0; i < 3; ++i)
        fill.stops[i] = ColorStop{kStops[i].position, 0, RGB(kStops[i].r, kStops[i].g, kStops[i].b)};
    return data;
}

// The engine state and depth the region fills read, put back after the benchmark.
struct ReadyEngine {
    int32_t state = RenderEngineState;
    DisplayDepthWords depth = DisplayDepth;
    ReadyEngine() {
        RenderEngineState = 2;
        DisplayDepth = {32, 4};
    }
    ~ReadyEngine() {
        RenderEngineState = state;
        DisplayDepth = depth;
    }
};

void BM_GradientShapeRegionFill(benchmark::State &state) {
    ReadyEngine ready;
    HDC dc = CreateCompatibleDC(0);
    HBITMAP page = CreateBitmap(kPageW, kPageH, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, page);
    ShapeObjectData shape = GradientEllipse();
    RunAgainstMemcpy(state, kPageBytes, [&] { DrawCompositeShape(dc, kPageW, kPageH, &shape); });
    SelectObject(dc, old);
    DeleteObject(page);
    DeleteDC(dc);
}
BENCHMARK(BM_GradientShapeRegionFill)->UseManualTime()->Unit(benchmark::kMillisecond);

#ifdef TAVIREX_HAVE_CAIRO
// The same outline and gradient drawn by cairo: the radial extent is the distance from the
// centre to the farthest corner of the part's rectangle, the stops at position / 3600 of it.
struct CairoEllipse {
    const double w = kRight - kLeft, h = kBottom - kTop;
    const double cx = kLeft + w / 2, cy = kTop + h / 2;
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPageW, kPageH);
    cairo_t *cr = cairo_create(surface);
    cairo_pattern_t *gradient = nullptr;
    CairoEllipse() {
        const double extent = std::sqrt((w / 2) * (w / 2) + (h / 2) * (h / 2));
        gradient = cairo_pattern_create_radial(cx, cy, 0, cx, cy, extent);
        for (const Stop &s : kStops)
            cairo_pattern_add_color_stop_rgb(gradient, s.position / 3600.0, s.r / 255.0, s.g / 255.0,
                                             s.b / 255.0);
    }
    ~CairoEllipse() {
        cairo_pattern_destroy(gradient);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void Draw() {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, w / 2, h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        cairo_surface_flush(surface);
    }
};

void BM_GradientShapeCairo(benchmark::State &state) {
    CairoEllipse cairo;
    RunAgainstMemcpy(state, kPageBytes, [&] { cairo.Draw(); });
}
BENCHMARK(BM_GradientShapeCairo)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ours timed against cairo in the same run (counter ratio_to_cairo, below 1 = ours faster),
// after checking the two pages agree inside the ellipse: cairo samples pixel centres and rounds,
// we sample pixel corners and truncate, so up to 3 levels a channel apart (counter max_diff);
// the antialiased rim is left out.
void BM_GradientShapeAgainstCairo(benchmark::State &state) {
    ReadyEngine ready;
    HDC dc = CreateCompatibleDC(0);
    HBITMAP page = CreateBitmap(kPageW, kPageH, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, page);
    ShapeObjectData shape = GradientEllipse();

    CairoEllipse cairo;
    const double w = cairo.w, h = cairo.h, cx = cairo.cx, cy = cairo.cy;
    auto drawCairo = [&] { cairo.Draw(); };

    DrawCompositeShape(dc, kPageW, kPageH, &shape);
    drawCairo();
    std::vector<uint8_t> ours(kPageBytes);
    GetBitmapBits(page, static_cast<LONG>(kPageBytes), ours.data());
    const uint8_t *theirs = cairo_image_surface_get_data(cairo.surface);
    const int theirStride = cairo_image_surface_get_stride(cairo.surface);
    int maxDiff = 0;
    for (int y = kTop; y < kBottom; ++y)
        for (int x = kLeft; x < kRight; ++x) {
            const double u = (x + 0.5 - cx) / (w / 2), v = (y + 0.5 - cy) / (h / 2);
            if (u * u + v * v > 0.97)
                continue;
            for (int c = 0; c < 3; ++c) {
                const int a = ours[(size_t(y) * kPageW + size_t(x)) * 4 + size_t(c)];
                const int b = theirs[size_t(y) * size_t(theirStride) + size_t(x) * 4 + size_t(c)];
                maxDiff = std::max(maxDiff, std::abs(a - b));
            }
        }
    if (maxDiff > 3) {
        state.SkipWithError("cairo's ellipse differs from ours");
    } else {
        const SameRunTotals totals = RunAgainst(
            state, [&] { DrawCompositeShape(dc, kPageW, kPageH, &shape); }, drawCairo);
        state.counters["ratio_to_cairo"] = totals.Ratio();
    }
    state.counters["max_diff"] = maxDiff;

    SelectObject(dc, old);
    DeleteObject(page);
    DeleteDC(dc);
}
BENCHMARK(BM_GradientShapeAgainstCairo)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

} // namespace
