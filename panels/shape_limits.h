// Checks shared by the shape definition reader and the outline operations: what a definition
// or an instance must satisfy before anything indexes into it. Private to panels/.
#pragma once

#include <cstdint>

#include "core/document/records.h"

namespace shape_limits {

// Points a record of the kind has room for (28 kind A, 19 kind B).
inline int Room(bool kindB) {
    return kindB ? kShapePointsB : kShapePointsA;
}

// The number of points the four counts name, or -1 when a count is negative or they add up
// to more than room.
int PointTotal(const ShapeInstance &body, int room);

// The coordinate an index and selector name (index < 0 part -index - 1 with selector -1 .. -4,
// index > 0 point index - 1 with selector 1 or 2), nullptr when they name nothing among the
// eight parts and the first `points` points.
int32_t *Coordinate(ShapeInstance &body, int index, int selector, int points);
const int32_t *Coordinate(const ShapeInstance &body, int index, int selector, int points);

// Horizontal selectors (left and right edges, x) scale with the width.
inline bool Horizontal(int selector) {
    return selector == -1 || selector == -3 || selector == 1;
}

// A design-space conversion: value x factor truncated toward zero, held inside int32.
int32_t Scale32(double value, double factor);
int16_t Scale16(double value, double factor);

// Everything the operations rely on: positive design and default sizes, totAdjust and totShape
// 0 .. 4, point counts within room, and every handle in use and every non-empty link of it
// naming an existing part or point.
bool DefinitionFits(const ShapeDefinition &definition, bool kindB);

} // namespace shape_limits
