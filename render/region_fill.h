// Paints a colour fill record (solid or one of five gradient shapes, up to seven stops with
// their own transparency) over a rectangle of a device context. The context's clip region
// decides which pixels change: the whole rectangle is computed in a work bitmap and copied
// back with a plain copy.
//
// Each pixel is blended as old x a + fill x (1 - a) with a = T / 255 (T the transparency found
// for it); on 32-bit displays the pixel's fourth byte receives T. This is not the coverage
// fill's blend (render/coverage_fill.h).
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

// rect is in the context's logical coordinates, right and bottom exclusive. The fill record
// may be rewritten (a Linear angle outside 0..359 is stored back reduced). Nothing happens
// while the render engine is not ready, for a kind outside 0..5 or an empty rectangle.
void FillRegionLayer(HDC dc, const RECT *rect, ColorFillRecord *fill);

// One worker per gradient kind, with the same arguments.
void FillRegionSolid(HDC dc, const RECT *rect, ColorFillRecord *fill);
void FillRegionLinear(HDC dc, const RECT *rect, ColorFillRecord *fill);
void FillRegionLinearVertical(HDC dc, const RECT *rect, ColorFillRecord *fill);
void FillRegionLinearHorizontal(HDC dc, const RECT *rect, ColorFillRecord *fill);
void FillRegionLinearAngled(HDC dc, const RECT *rect, ColorFillRecord *fill);
void FillRegionCircular(HDC dc, const RECT *rect, ColorFillRecord *fill);
void FillRegionRectangular(HDC dc, const RECT *rect, ColorFillRecord *fill);
void FillRegionRounded(HDC dc, const RECT *rect, ColorFillRecord *fill);
void FillRegionElliptical(HDC dc, const RECT *rect, ColorFillRecord *fill);
