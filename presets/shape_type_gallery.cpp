// The shape type gallery's pick: a cell of the current shape set made the shape panel's
// current shape. The shape panel also picks cell 0 when it is first drawn without a shape.
#include <cstdint>

#include "core/frame/panel_utils.h"
#include "panels/panels.h"
#include "presets/presets.h"

int ShapeTypeRow = 0;

void SelectShapeType(int cell) {
    uint32_t base = 0;
    if (!ReadFileFirstDword(&base, ShapeSetPath))
        return;
    const int n = cell + ShapeTypeRow * 3;
    const int typeId = ReadShapeSetSlotTypeId(n);
    if (typeId == 0)
        return;
    // A type id of 20000 or more names no shape: nothing is loaded.
    if (typeId >= 20000)
        return;
    const int kind = typeId < 10000 ? 1 : 2;
    // Set numbers are hundreds: the base keeps a shape index within the int range.
    const int64_t index = int64_t(base) + n;
    if (index >= 0 && index <= INT32_MAX)
        ShapePanelTakePickedShape(int(index), kind);
}
