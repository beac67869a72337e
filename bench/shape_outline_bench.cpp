// A shape built from its definition and drawn at 400 x 400 (a rounded frame minus an ellipse,
// alone and with a polygon star painted on top, one gradient fill), against filling the same 400 x 400 area
// with the same gradient through FillRegionLayer alone in the same run (counter ratio_to_region_fill; goal:
// at most 3).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bench/same_run.h"
#include "core/document/records.h"
#include "core/shell/display_mode.h"
#include "core/shell/error_log.h"
#include "panels/panels.h"
#include "platform/gdi/gdi.h"
#include "render/composite_shapes.h"
#include "render/region_fill.h"

namespace {

constexpr int kSide = 400;

ShapePart Part(int type, int combine, int left, int top, int right, int bottom) {
    ShapePart p{};
    p.type = int16_t(type);
    p.combine = int16_t(combine);
    p.wRound = 20;
    p.hRound = 20;
    p.left = left, p.top = top, p.right = right, p.bottom = bottom;
    return p;
}

// With the star: two painted layers (the frame, then the star over its bounding box).
ShapeDefinition Definition(bool star) {
    ShapeDefinition d{};
    d.orgW = 100, d.orgH = 100, d.defW = 100, d.defH = 100;
    const int16_t codes[] = {1, 2, -1001, int16_t(star ? 9 : 0), -1101};
    std::memcpy(d.body.opr, codes, sizeof codes);
    d.body.parts[0] = Part(2, 2, 0, 0, 100, 100);
    d.body.parts[1] = Part(3, 4, 20, 20, 80, 80);
    d.body.type9 = 9, d.body.combine9 = 2, d.body.totShape = 1, d.body.fillMode = 2;
    d.body.pointCounts[0] = 5;
    const ShapePoint points[] = {{50, 22}, {67, 76}, {22, 42}, {78, 42}, {33, 76}};
    std::memcpy(d.body.tail.points, points, sizeof points);
    return d;
}

ColorFillRecord Gradient() {
    ColorFillRecord fill{};
    fill.kind = 1;
    fill.rotation = 90;
    fill.stopCount = 3;
    fill.centerX = fill.centerY = 50;
    fill.stops[0] = ColorStop{0, 0, 0x00FFFF00};
    fill.stops[1] = ColorStop{1800, 0, 0x00FF00FF};
    fill.stops[2] = ColorStop{3600, 0, 0x0000FFFF};
    return fill;
}

void BM_ShapeBuildAndDraw(benchmark::State &state, bool star) {
    const int32_t savedState = RenderEngineState;
    const DisplayDepthWords savedDepth = DisplayDepth;
    RenderEngineState = 2;
    DisplayDepth = {32, 4};
    HDC dc = CreateCompatibleDC(0);
    HBITMAP page = CreateBitmap(kSide, kSide, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, page);
    const ShapeDefinition definition = Definition(star);
    ShapeObjectData shape{};
    shape.fill2 = Gradient();
    BuildShapeInstanceA(&definition, &shape.instance, 0, 0);
    const RECT whole{0, 0, kSide, kSide};
    ColorFillRecord area = Gradient();

    const SameRunTotals totals = RunAgainst(
        state,
        [&] {
            BuildShapeInstanceA(&definition, &shape.instance, kSide, kSide);
            DrawCompositeShape(dc, kSide, kSide, &shape);
        },
        [&] { FillRegionLayer(dc, &whole, &area); });
    state.counters["ratio_to_region_fill"] = totals.Ratio();

    SelectObject(dc, old);
    DeleteObject(page);
    DeleteDC(dc);
    RenderEngineState = savedState;
    DisplayDepth = savedDepth;
}
BENCHMARK_CAPTURE(BM_ShapeBuildAndDraw, frame, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShapeBuildAndDraw, frame_and_star, true)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
