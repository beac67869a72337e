// Composite shapes: region parts combined by the shape's operand codes, painted in layers.
#pragma once

#include "core/records.h"
#include "platform/types.h"

void DrawCompositeShape(HDC dc, int w, int h, ShapeInstance *shape);
void DrawCompositeShapeTwoFill(HDC dc, int w, int h, ShapeInstance *shape);
