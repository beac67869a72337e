// Rasterising helpers shared by the GDI sources.
#pragma once

#include <vector>

#include "platform/gdi/gdi_state.h"

namespace plat {

// Per-row [x0, x1) span lists, one entry per row from y0.
using SpanRows = std::vector<std::vector<int>>;

// Figure rows (region.cpp); filled figures and their regions use the same rows.
void EllipseRows(const RECT &box, int y0, int y1, SpanRows &rows);
void RoundRectRows(const RECT &box, int cw, int ch, int y0, int y1, SpanRows &rows);
bool PolygonRows(const POINT *pts, const INT *counts, int polys, int mode, int y0, int y1, SpanRows &rows);

// Brushes and pattern fills (blit.cpp, draw.cpp).
bool BrushPattern(const BrushObj &b, const DCObj &d, bool forBlit, Surface &pat, std::vector<uint8_t> &mask);
bool PatRegion(HDC dc, HBRUSH brush, const RegionData &rgnDc, DWORD rop);
bool FillRegionWithBrush(HDC dc, HBRUSH brush, const RegionData &rgnDc);
bool StretchFromSurface(HDC dst, int x, int y, int w, int h, const Surface &src, int sx, int sy, int sw, int sh,
                        DWORD rop);

// Bitmaps and DCs (gdi.cpp, bitmap.cpp).
int DcCompatBpp(const DCObj &d);
void *DibSectionBits(HBITMAP bmp);
void ForgetDibSection(HBITMAP bmp);

} // namespace plat
