// A whole shape definition text: what the definition dumps and the shape generator write.
#pragma once

#include <cstdio>

#include "core/document/records.h"
#include "panels/panels.h"

// The header line, the type id line, the head, the body, the point counts and the points (at
// most capacity of them: 28 for kind A, 19 for kind B).
void WriteShapeDefinitionFile(FILE *stream, const ShapeDefinition *definition, int typeId, int capacity);
