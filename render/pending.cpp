// Stand-ins for the parts of the render engine that are not built yet. Each part that is
// built removes its section; the last one deletes this file.
#include "render/char_layers.h"
#include "render/composite_shapes.h"
#include "render/picture_renderer.h"

// ---- Picture renderer ----------------------------------------------------------------------
// Draws nothing yet.
int DrawImageObject(HDC, const RECT *, ImageObjectParams *, BevelRecord *, int, ImageRecord *, int) {
    return 0;
}

// ---- Composite shapes ----------------------------------------------------------------------
// Draw nothing yet.
void DrawCompositeShape(HDC, int, int, ShapeInstance *) {}
void DrawCompositeShapeTwoFill(HDC, int, int, ShapeInstance *) {}

// ---- Picture fill --------------------------------------------------------------------------
// Paints nothing yet, so the character layer shows the background.
void FillCoverageWithPicture(int32_t, int32_t, uint8_t *, int32_t, int32_t, const int32_t *, int32_t, int32_t,
                             int32_t, int32_t, ImageFillRecord *, int32_t, const int32_t *) {}
