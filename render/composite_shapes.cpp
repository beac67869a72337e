// The operand-code walk of shape objects: positive codes build one region out of the shape's
// parts, negative codes paint a colour record through the region built so far.
#include "render/composite_shapes.h"

#include <cstring>

#include "platform/gdi/gdi.h"
#include "render/coverage_fill.h"
#include "render/region_fill.h"

namespace {

constexpr int kOperandCount = 12;
constexpr int kPolygonPart = 9;
// Points the instance has room for: kind A up to its end, kind B up to its first fill.
constexpr int kPointsKindA = 28;
constexpr int kPointsKindB = 19;

// The region of simple part n (1..8).
HRGN PartRegion(const ShapePart &part) {
    if (part.type == 1)
        return CreateRectRgn(part.left, part.top, part.right, part.bottom);
    if (part.type == 2)
        return CreateRoundRectRgn(part.left, part.top, part.right, part.bottom, part.wRound, part.hRound);
    return CreateEllipticRgn(part.left, part.top, part.right, part.bottom);
}

// The poly-polygon part, or 0 when the shape has none or its counts do not fit the points the
// instance holds.
HRGN PolygonRegion(const ShapeInstance &shape, int room) {
    if (shape.type9 != kPolygonPart || shape.totShape <= 0 || shape.totShape > 4)
        return 0;
    int64_t total = 0;
    INT counts[4] = {};
    for (int i = 0; i < shape.totShape; ++i) {
        if (shape.pointCounts[i] < 0)
            return 0;
        counts[i] = shape.pointCounts[i];
        total += shape.pointCounts[i];
    }
    if (total <= 0 || total > room)
        return 0;
    POINT points[kPointsKindA];
    for (int i = 0; i < total; ++i) {
        points[i].x = shape.tail.points[i].x;
        points[i].y = shape.tail.points[i].y;
    }
    return CreatePolyPolygonRgn(points, counts, shape.totShape, shape.fillMode);
}

// Combine modes of the parts: 1 intersection, 2 union, 3 exclusive or, else difference.
int CombineMode(int combine) {
    switch (combine) {
    case 1:
        return RGN_AND;
    case 2:
        return RGN_OR;
    case 3:
        return RGN_XOR;
    default:
        return RGN_DIFF;
    }
}

// The colour record a paint code selects and whether its stops keep their own transparency.
struct LayerFill {
    const ColorFillRecord *record;
    bool opaque;
};

LayerFill SelectFill(const ShapeObjectData &shape, int code, bool twoFill) {
    if (!twoFill)
        return {&shape.fill2, code > -1100};
    if (code > -2000)
        return {&shape.instance.tail.kindB.fill1, code > -1100};
    return {&shape.fill2, code > -2100};
}

void Walk(HDC dc, int w, int h, ShapeObjectData *data, bool twoFill) {
    if (!dc || !data)
        return;
    const ShapeInstance &shape = data->instance;
    HRGN open = 0;
    RECT fillRect{};
    for (int slot = 0; slot < kOperandCount; ++slot) {
        const int code = shape.opr[slot];
        if (code == 0 || code > kPolygonPart)
            break;
        if (code > 0) {
            HRGN part;
            RECT partRect{};
            int combine;
            if (code == kPolygonPart) {
                part = PolygonRegion(shape, twoFill ? kPointsKindB : kPointsKindA);
                if (!part)
                    continue;
                GetRgnBox(part, &partRect);
                combine = shape.combine9;
            } else {
                const ShapePart &p = shape.parts[code - 1];
                part = PartRegion(p);
                if (!part)
                    continue;
                partRect = {p.left, p.top, p.right, p.bottom};
                combine = p.combine;
            }
            if (!open) {
                open = part;
                fillRect = partRect;
            } else if (combine == 0) {
                DeleteObject(part);
            } else {
                HRGN combined = CreateRectRgn(0, 0, 0, 0);
                if (combined)
                    CombineRgn(combined, open, part, CombineMode(combine));
                DeleteObject(open);
                DeleteObject(part);
                open = combined;
            }
            continue;
        }
        // A painted layer: a working copy of the selected record, so the object keeps its own.
        const LayerFill selected = SelectFill(*data, code, twoFill);
        ColorFillRecord layer;
        std::memcpy(&layer, selected.record, sizeof(layer));
        if (selected.opaque) {
            // Every stop the fill will use, counted as the fill counts them.
            const int count = render::UsedStopCount(&layer);
            for (int i = 0; i < count; ++i)
                layer.stops[i].transparency = 0;
        }
        layer.kind = static_cast<uint16_t>(-(code % 100));
        if (open) {
            SelectClipRgn(dc, open);
            FillRegionLayer(dc, &fillRect, &layer);
            SelectClipRgn(dc, 0);
            DeleteObject(open);
            open = 0;
        } else {
            const RECT whole{0, 0, w, h};
            FillRegionLayer(dc, &whole, &layer);
        }
    }
    if (open)
        DeleteObject(open);
}

} // namespace

void DrawCompositeShape(HDC dc, int w, int h, ShapeObjectData *shape) {
    Walk(dc, w, h, shape, false);
}

void DrawCompositeShapeTwoFill(HDC dc, int w, int h, ShapeObjectData *shape) {
    Walk(dc, w, h, shape, true);
}
