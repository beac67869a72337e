// A shape set file from outside (SYS\SYSTEM<n>.SET, or one chosen with Open): the slot type
// ids and a page of thumbnails read from it, whatever its length and contents.
#include <cstdint>
#include <cstdio>

#include "core/frame/panel_frame.h"
#include "fuzz/fuzz_input.h"
#include "presets/presets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartLayerOnce();
    std::snprintf(ShapeSetPath, sizeof ShapeSetPath, "%s", FuzzInputFile(data, size));
    for (int slot : {-1, 0, 1, 2, 45, 89, 90})
        ReadShapeSetSlotTypeId(slot);
    ButtonEntry cells[18];
    for (int i = 0; i < 18; i++)
        cells[i] = ButtonEntry{0, 0, (i % 3) * 60, (i / 3) * 60, 56, 56, 0};
    DrawShapeSetPage(0, 0, 18, cells);
    DrawShapeSetPage(0, 80, 18, cells);
    ShapeSetPath[0] = 0;
    return 0;
}
