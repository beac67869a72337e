// Shape definition texts: the type id and the body read as the shape-set builder reads them,
// then the outline operations and the drawing at a fixed size on what was read. The same
// bytes taken raw as a definition go through the operations too, which must refuse what
// does not fit.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/document/records.h"
#include "core/shell/display_mode.h"
#include "core/shell/error_log.h"
#include "fuzz/fuzz_input.h"
#include "panels/panels.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "render/composite_shapes.h"

namespace {

constexpr int kW = 64;
constexpr int kH = 48;

// Every operation on one definition, kind A or B, then the instance drawn.
void Exercise(ShapeDefinition &d, bool kindB, HDC dc) {
    auto build = kindB ? BuildShapeInstanceB : BuildShapeInstanceA;
    auto scale = kindB ? ScaleShapeInstanceB : ScaleShapeInstanceA;
    auto range = kindB ? GetAdjustHandleRangeB : GetAdjustHandleRangeA;
    auto value = kindB ? GetAdjustHandleValueB : GetAdjustHandleValueA;
    auto set = kindB ? SetAdjustHandleValueB : SetAdjustHandleValueA;
    auto recover = kindB ? RecoverShapeDefinitionAdjustsB : RecoverShapeDefinitionAdjustsA;
    ShapeObjectData data{};
    data.fill2.stopCount = 1;
    data.fill2.stops[0].color = 0x00336699;
    data.instance.tail.kindB.fill1 = data.fill2;
    build(&d, &data.instance, 0, 0);
    build(&d, &data.instance, kW, kH);
    for (int handle = -1; handle <= 4; ++handle) {
        int minimum = 0, maximum = 0, current = 0;
        range(kW, kH, &d, handle, &minimum, &maximum, &current);
        const int old = value(&d, &data.instance, handle);
        const int64_t moved = int64_t(old) + (int64_t(maximum) - minimum) / 2;
        set(&d, &data.instance, handle, old, int(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX)));
    }
    recover(&d, &data.instance, kW, kH);
    CopyShapeOperandCodes(&d.body, &data.instance);
    build(&d, &data.instance, kW, kH);
    ShapeObjectData small = data;
    scale(&data.instance, kW, kH, &small.instance, kW / 2, kH / 3);
    if (kindB)
        DrawCompositeShapeTwoFill(dc, kW, kH, &data);
    else
        DrawCompositeShape(dc, kW, kH, &data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartLayerOnce();
    RenderEngineState = 2;
    DisplayDepth = {32, 4};
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(kW, kH, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);

    FILE *stream = FileOpen(FuzzInputFile(data, size), "r");
    if (stream) {
        const int typeId = ReadShapeDefinitionTypeId(stream);
        const bool kindB = typeId >= 10000 && typeId < 20000;
        ShapeDefinition d{};
        const int read = kindB ? ReadShapeDefinitionTextB(stream, &d) : ReadShapeDefinitionTextA(stream, &d);
        std::fclose(stream);
        if (read)
            Exercise(d, kindB, dc);
    }
    ShapeDefinition raw{};
    std::memcpy(&raw, data, size < sizeof raw ? size : sizeof raw);
    ShapeDefinition rawB = raw;
    Exercise(raw, false, dc);
    Exercise(rawB, true, dc);

    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    std::memset(ShapePanelRecords, 0, sizeof ShapePanelRecords);
    return 0;
}
