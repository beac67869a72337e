// Composite shapes: region parts combined by the shape's operand codes, painted in layers.
// The shape object's data (object bytes 452..991) is passed whole, since the colour fills lie
// behind the instance: kind A's only fill and kind B's second fill in fill2, kind B's first
// fill at the end of the instance's tail.
#pragma once

#include "core/document/records.h"
#include "platform/types.h"

// Kind-A shapes (one colour).
void DrawCompositeShape(HDC dc, int w, int h, ShapeObjectData *shape);
// Kind-B shapes (two colours).
void DrawCompositeShapeTwoFill(HDC dc, int w, int h, ShapeObjectData *shape);
