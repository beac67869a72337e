// Anti-aliased characters: the glyph is read from a font eight times wider and four times
// taller than the output as a 1-bit bitmap, so one bitmap byte covers one output pixel and
// four bitmap rows make one output row. Measures cells, draws them through the layer
// composition and offers the previews of the font panels.
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

// Glyph bitmap sizes accepted from the font, in bytes.
constexpr uint32_t kGlyphBitmapMinBytes = 16;
constexpr uint32_t kGlyphBitmapMaxBytes = 8386560;
// Font limits outside of which nothing is measured or drawn.
constexpr int32_t kCharMinLfHeight = -740;
constexpr int32_t kCharMaxLfWidthExclusive = 487;

// Layout of the character being drawn, handed to the layer composition. Rows and columns
// are output pixels unless said.
struct CharCellLayout {
    int32_t W;         // bytes of one bitmap row = glyph width in output pixels (multiple of 4)
    int32_t Hout;      // output rows of the glyph (bitmap rows / 4, rounded up)
    int32_t blackBoxW; // glyph black-box width in samples
    int32_t e;         // edge width
    int32_t dx, dy;    // shadow offsets
    int32_t ax, ay;    // their absolute values
    int32_t CW, CH;    // cell size
    int32_t L;         // line height
    int32_t A4;        // ascent
    int32_t T;         // gap between the ascent line and the glyph's top row
    int32_t Base;      // baseline row of the cell
    int32_t x, y;      // target position of the cell
};
extern CharCellLayout EngineCharLayout;
// Text metrics of the scaled font of the last character measured or drawn.
extern TEXTMETRICA EngineCharMetrics;

// Fills the record's metric fields (+216..+224, cell size) and returns 1; on any refusal
// zeroes them and returns 0. window is not used.
int MeasureCharCell(HWND window, CharAttrRecord *character);
// Draws the character's cell with its top-left at (x, y) over what dc shows; 1 when drawn.
int DrawCharGlyph(HDC dc, CharAttrRecord *character, int x, int y);
// Draws code in the editor's current character format with its baseline cell at (x, y).
int DrawCharWithCurrentStyle(HDC dc, uint16_t code, int x, int y);
// Draws the character centred in (0, 0, w, h) of dc, cut to that area.
void DrawCharPreview(HDC dc, CharAttrRecord *character, int w, int h);
// Whether the byte leads a double-byte character in the system code page.
int IsLeadByte(uint8_t byte);

// Steps of the drawing, usable alone.
// Reads the glyph of code with the font selected into EngineDC into VrnMemGlobal (or only its
// size when readBits is 0) and fills the glyph part of EngineCharLayout (W, Hout, blackBoxW,
// L, A4, T). Returns the byte size, or 0 when refused.
uint32_t FetchCharGlyph(uint16_t code, int readBits);
// Cell part of EngineCharLayout (CW, CH, Base) from the glyph part, e and the shadow offsets.
void LayoutCharCell(int edge, int dx, int dy);
