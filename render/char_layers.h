// Composition of a character cell from its glyph bitmap: coverage from the 4 x 8 samples,
// smoothing, the outline ring and bevel shading, then the shadow, edge and face layers painted
// over the background the cell covers. Everything is composed in the engine's work buffers;
// the layout of the character comes from EngineCharLayout and its format from
// EngineCharRecord.
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

// Leaves the finished cell (CW x CH in the display format) in VrnMemResult; the background is
// taken from dc at the layout's target position. W and Hout are the glyph's size in output
// pixels, blackBoxWidth its width in samples.
void ComposeCharLayers(HDC dc, int W, int Hout, int blackBoxWidth);
// Mirrors VrnMemResult by the mirror bits of the current character (the buffer roles of
// VrnMemResult and VrnMemTemp are exchanged).
void MirrorCell();

// Layer painters: paint a coverage buffer of w x h values at (x, y) of the cell with the
// layer's fill slot of the current character (colour/gradient or picture by the kind word).
void PaintFaceLayer(const int32_t *coverage, int w, int h, int x, int y);
void PaintEdgeLayer(const int32_t *coverage, int w, int h, int x, int y);
void PaintShadowLayer(const int32_t *coverage, int w, int h, int x, int y);

// Builds the outline ring of the smoothed coverage (Wa x Ha) into edge (stride values a row,
// Ha + 2e rows, cleared by the caller); leaves the full dilation in VrnMemFont.
void BuildEdgeCoverage(int stride, int Wa, int Ha, const int32_t *anti, int32_t *edge);

// Picture fill of a coverage buffer (render/picture_fill.cpp): the slot's picture stretched over
// the layer (size mode 0), tiled from the line top (1) or stretched over the text line (other).
void FillCoverageWithPicture(int32_t destWidth, int32_t destHeight, uint8_t *dest, int32_t coverageWidth,
                             int32_t coverageHeight, const int32_t *coverage, int32_t destX, int32_t destY,
                             int32_t lineHeight, int32_t lineTop, ImageFillRecord *picture,
                             int32_t bevelStyle, const int32_t *bevelShade);

namespace render {

// Steps of the composition, usable alone.
// Coverage of a W x Hout glyph from its 1-bit bitmap (4 x Hout rows of W bytes).
void MeasureGlyphCoverage(const uint8_t *glyph, int W, int Hout, int blackBoxWidth, int32_t *coverage);
// Smoothed coverage, (W + 1) x (Hout + 1) values.
void SmoothGlyphCoverage(const int32_t *coverage, int W, int Hout, bool noSmoothing, int32_t *anti);
// Stamps the ring of width e around every covered value (the stamp step of BuildEdgeCoverage).
void StampEdge(int stride, int Wa, int Ha, int e, const int32_t *anti, int32_t *edge);
// Dilation of the stamped buffer (stride x rows) into out; edgeStyle 1 smooths (in place) first.
void DilateEdge(int32_t *edge, int stride, int rows, int e, int edgeStyle, int32_t *out);
// Builds a shadow of style 1, 2 or 3 from source (w x h) into out: blurred keeps w x h,
// extruded styles give (w + |dx|) x (h + |dy|). Other styles leave out untouched.
void BuildShadow(const int32_t *source, int w, int h, int dx, int dy, int style, int32_t *out);
// Mirrors a cell of width x rows pixels of bytesPerPixel from src into dst; rows are
// rowPixels long, and the pixels past width are copied in place.
void MirrorPixels(const uint8_t *src, uint8_t *dst, int width, int rowPixels, int rows, int bytesPerPixel,
                  int mirror);

} // namespace render
