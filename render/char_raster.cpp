// Glyph sampling, cell metrics and drawing of one character.
#include "render/char_raster.h"

#include <cstring>

#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/error_log.h"
#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/codepage.h"
#include "render/char_layers.h"
#include "render/engine.h"
#include "render/font_list.h"
#include "render/memory_dc.h"

// Shared by measuring and drawing: FetchCharGlyph fills the glyph part, LayoutCharCell the cell
// part and DrawCharGlyph the target position. Each character overwrites the last, so the values
// hold only until the next measure or draw.
CharCellLayout EngineCharLayout{};
TEXTMETRICA EngineCharMetrics{};

namespace {

// Edge and shadow fields of the character format (record +294, +296, +298).
int16_t FormatWord(const CharAttrRecord *c, int index) {
    // The signed cast keeps negative values: a stored 0xFFFE reads as -2. The callers use index 3
    // for dx, 4 for dy and 5 for the edge width.
    return static_cast<int16_t>(c->format.formatWords[index]);
}

// Applies the width default and the size limits; 0 when the font is refused.
int NormaliseFontSize(LOGFONTA *lf) {
    // Writes the default width into the record itself: a height of -40 gives a width of 20.
    if (lf->lfWidth == 0)
        lf->lfWidth = -lf->lfHeight / 2;
    // The height limit bounds negative heights, so -740 passes and -741 is refused.
    return lf->lfHeight >= kCharMinLfHeight && lf->lfWidth < kCharMaxLfWidthExclusive ? 1 : 0;
}

// The sampling font: eight times wider, four times taller. 0 when the scaled size does not fit
// a LONG (the platform refuses such fonts anyway).
int ScaleFontSize(LOGFONTA *lf) {
    // The products are taken in 64 bits so that an overflow shows up in the range test instead of
    // wrapping; on refusal lf keeps its unscaled size.
    const int64_t w = static_cast<int64_t>(lf->lfWidth) * 8;
    const int64_t h = static_cast<int64_t>(lf->lfHeight) * 4;
    if (w < INT32_MIN || w > INT32_MAX || h < INT32_MIN || h > INT32_MAX)
        return 0;
    lf->lfWidth = static_cast<LONG>(w);
    lf->lfHeight = static_cast<LONG>(h);
    return 1;
}

// The default face with the character's size and style, for a face that cannot be made.
HFONT CreateFallbackFont(const LOGFONTA &scaled, LOGFONTA *used) {
    LOGFONTA lf = DefaultFont;
    lf.lfHeight = scaled.lfHeight;
    lf.lfWidth = scaled.lfWidth;
    lf.lfWeight = scaled.lfWeight;
    lf.lfItalic = scaled.lfItalic;
    lf.lfUnderline = scaled.lfUnderline;
    HFONT font = CreateFontIndirectA(&lf);
    // Only the face name goes back to the caller, because the size in lf is the scaled one and
    // used must keep its output size.
    if (font && used)
        std::memcpy(used->lfFaceName, lf.lfFaceName, sizeof(lf.lfFaceName));
    return font;
}

void ZeroCellMetrics(CharAttrRecord *c) {
    std::memset(c->cellMetrics, 0, 5 * sizeof(c->cellMetrics[0]));
    c->cellWidth = 0;
    c->cellHeight = 0;
}

// A bitmap the cell composition can fill: its rows and every layer buffer fit the 8 MB
// work buffers.
bool CellFitsWorkBuffers(const CharCellLayout &l) {
    if (l.e < 0 || l.CW <= 0 || l.CH <= 0)
        return false;
    // Counted at 4 bytes a cell, which covers both a 32-bit pixel and an int32_t coverage value;
    // the width is rounded up because 24-bit rows are stored with an even pixel count.
    const int64_t cells = static_cast<int64_t>(RoundUpToEven(l.CW)) * l.CH;
    return cells * 4 <= static_cast<int64_t>(kWorkBufferBytes);
}

} // namespace

// Needs the scaled font already selected into EngineDC. It first asks for the size alone, derives
// the layout from the glyph metrics, and reads the bits only when wanted. The layout may already
// be changed when a later check returns 0.
uint32_t FetchCharGlyph(uint16_t code, int readBits) {
    CharCellLayout &l = EngineCharLayout;
    if (!EngineDC || !GetTextMetricsA(EngineDC, &EngineCharMetrics))
        return 0;
    // The font is four times taller than the output, so a quarter of its metrics gives output
    // rows.
    l.L = EngineCharMetrics.tmHeight >> 2;
    l.A4 = EngineCharMetrics.tmAscent >> 2;

    SetGlyphMatrix(1.0, 0.0, 0.0, 1.0);
    // Splits a 16.16 number into the two halves GDI expects: 0x00010000 becomes value 1, fract 0,
    // and -0.5 becomes value -1, fract 0x8000.
    auto toFixed = [](int32_t v) {
        FIXED f;
        f.fract = static_cast<WORD>(static_cast<uint32_t>(v) & 0xFFFFu);
        f.value = static_cast<int16_t>(v >> 16);
        return f;
    };
    const MAT2 mat{toFixed(EngineGlyphMatrix.fixed11), toFixed(EngineGlyphMatrix.fixed12),
                   toFixed(EngineGlyphMatrix.fixed21), toFixed(EngineGlyphMatrix.fixed22)};
    GLYPHMETRICS gm{};
    const DWORD size = GetGlyphOutlineA(EngineDC, code, GGO_BITMAP, &gm, 0, nullptr, &mat);
    if (size == GDI_ERROR || size < kGlyphBitmapMinBytes || size > kGlyphBitmapMaxBytes)
        return 0;

    l.blackBoxW = static_cast<int32_t>(gm.gmBlackBoxX);
    // GDI pads 1-bit glyph rows to 4 bytes, so 33 samples take 8 bytes, which is also 8 output
    // pixels.
    l.W = static_cast<int32_t>((gm.gmBlackBoxX + 31) / 32) * 4;
    const int64_t rows = gm.gmBlackBoxY;
    // An output row needs four bitmap rows: 10 sample rows are padded to 12 and give Hout 3.
    const int64_t paddedRows = (rows + 3) / 4 * 4;
    l.Hout = static_cast<int32_t>(paddedRows / 4);
    // The glyph origin is the top of the black box above the baseline. With A4 at 40 and an origin
    // of 120 samples, T is 40 - 30 = 10.
    l.T = l.A4 - gm.gmptGlyphOrigin.y / 4;

    if (readBits) {
        // The padding rows must fit the buffer too.
        if (!VrnMemGlobal || paddedRows * l.W > static_cast<int64_t>(kWorkBufferBytes))
            return 0;
        // A different size would no longer match the W and Hout worked out above, so the glyph is
        // refused.
        const DWORD again = GetGlyphOutlineA(EngineDC, code, GGO_BITMAP, &gm, size, VrnMemGlobal, &mat);
        if (again != size)
            return 0;
        // Without this, leftovers of an earlier glyph in the buffer would count as samples of the
        // last output row.
        if (paddedRows != rows)
            std::memset(VrnMemGlobal + rows * l.W, 0, static_cast<size_t>((paddedRows - rows) * l.W));
    }
    return size;
}

// Call after FetchCharGlyph, since W, Hout, A4 and T are inputs. With W 8, edge 2 and dx -3, CW is
// 8 + 4 + 3 + 1 = 16. The extra 1 makes room for the smoothed coverage, which is one value wider
// and higher than the glyph.
void LayoutCharCell(int edge, int dx, int dy) {
    CharCellLayout &l = EngineCharLayout;
    l.e = edge;
    l.dx = dx;
    l.dy = dy;
    l.ax = dx < 0 ? -dx : dx;
    l.ay = dy < 0 ? -dy : dy;
    l.CW = l.W + 2 * edge + l.ax + 1;
    l.CH = l.ay + l.Hout + 2 * edge + 1;
    // A shadow above the glyph pushes the glyph, and so the baseline, down the cell.
    l.Base = l.A4 - l.T + edge + 1 + (dy < 0 ? l.ay : 0);
}

// Uses two fonts: the plain one for the advance widths, the scaled one for the glyph box. A zero
// lfWidth in the caller's record is replaced for good.
int MeasureCharCell(HWND, CharAttrRecord *character) {
    if (!character)
        return 0;
    LOGFONTA *lf = &character->format.font;
    if (!EngineDC || !NormaliseFontSize(lf)) {
        ZeroCellMetrics(character);
        return 0;
    }
    const uint16_t code = character->charCode;

    // Stays zero when the plain font cannot be made; the cell is still measured.
    ABC abc{};
    HFONT plain = CreateFontIndirectA(lf);
    if (plain) {
        HGDIOBJ old = SelectObject(EngineDC, plain);
        GetCharABCWidthsA(EngineDC, code, code, &abc);
        SelectObject(EngineDC, old);
        DeleteObject(plain);
    }

    LOGFONTA scaled = *lf;
    uint32_t size = 0;
    if (ScaleFontSize(&scaled)) {
        HFONT font = CreateFontIndirectA(&scaled);
        if (!font)
            font = CreateFallbackFont(scaled, nullptr);
        if (font) {
            HGDIOBJ old = SelectObject(EngineDC, font);
            // Only the size and metrics are wanted, so the bits in VrnMemGlobal are left alone.
            size = FetchCharGlyph(code, 0);
            SelectObject(EngineDC, old);
            DeleteObject(font);
        }
    }
    if (!size) {
        ZeroCellMetrics(character);
        return 0;
    }
    LayoutCharCell(FormatWord(character, 5), FormatWord(character, 3), FormatWord(character, 4));
    const CharCellLayout &l = EngineCharLayout;
    character->cellMetrics[0] = static_cast<int16_t>(abc.abcA);
    // Together with metric 0 this makes the full advance A + B + C. abcB is unsigned, so it is
    // cast before a possibly negative C is added.
    character->cellMetrics[1] = static_cast<int16_t>(static_cast<int32_t>(abc.abcB) + abc.abcC);
    character->cellMetrics[2] = static_cast<int16_t>(l.Base);
    // Metrics 2 and 3 split the cell height at the baseline; metric 4 is the cell width without
    // the shadow.
    character->cellMetrics[3] = static_cast<int16_t>(l.CH - l.Base);
    character->cellMetrics[4] = static_cast<int16_t>(l.W + 2 * l.e + 1);
    character->cellWidth = static_cast<uint16_t>(l.CW);
    character->cellHeight = static_cast<uint16_t>(l.CH);
    return 1;
}

int DrawCharGlyph(HDC dc, CharAttrRecord *character, int x, int y) {
    if (!dc || !character || !EngineDC || !VrnMemGlobal || !VrnMemResult)
        return 0;
    const uint16_t code = character->charCode;
    if (code == 0 || code == 32)
        return 0;
    // The layer painters read the format from EngineCharRecord, and working on this copy also
    // keeps the width default out of the caller's record.
    CopyCharFormat(&EngineCharRecord, character);
    EngineCharRecord.charCode = code;
    LOGFONTA *lf = &EngineCharRecord.format.font;
    if (lf->lfHeight == 0 || !NormaliseFontSize(lf))
        return 0;

    LOGFONTA scaled = *lf;
    if (!ScaleFontSize(&scaled))
        return 0;
    HFONT font = CreateFontIndirectA(&scaled);
    if (!font)
        font = CreateFallbackFont(scaled, lf);
    if (!font)
        return 0;
    HGDIOBJ oldFont = SelectObject(EngineDC, font);
    const uint32_t size = FetchCharGlyph(code, 1);
    // The font has to leave the DC before it is deleted, as GDI does not delete a selected object.
    SelectObject(EngineDC, oldFont);
    DeleteObject(font);
    if (!size)
        return 0;

    LayoutCharCell(FormatWord(&EngineCharRecord, 5), FormatWord(&EngineCharRecord, 3),
                   FormatWord(&EngineCharRecord, 4));
    CharCellLayout &l = EngineCharLayout;
    if (!CellFitsWorkBuffers(l))
        return 0;
    // Must be set before composing, because the background is taken from dc at this position.
    l.x = x;
    l.y = y;
    ComposeCharLayers(dc, l.W, l.Hout, l.blackBoxW);

    const int bits = DisplayDepth.bitsPerPixel == 24 ? 24 : 32;
    // CreateBitmap expects rows of whole 16-bit words. Five 24-bit pixels take 15 bytes, so the
    // row is stored as six, 18 bytes; BitBlt then copies only CW columns.
    const int rowPixels = bits == 24 ? RoundUpToEven(l.CW) : l.CW;
    HBITMAP cell = CreateBitmap(rowPixels, l.CH, 1, static_cast<UINT>(bits), VrnMemResult);
    if (!cell)
        return 0;
    HGDIOBJ oldBitmap = SelectObject(EngineDC, cell);
    // A plain copy is enough, since the composed cell already contains the background.
    BitBlt(dc, x, y, l.CW, l.CH, EngineDC, 0, 0, SRCCOPY);
    SelectObject(EngineDC, oldBitmap);
    DeleteObject(cell);
    return 1;
}

int DrawCharWithCurrentStyle(HDC dc, uint16_t code, int x, int y) {
    CharAttrRecord temp;
    InitCharAttrRecord(&temp);
    CopyCharFormat(&temp, &CurrentCharFormat);
    temp.charCode = code;
    const int drawn = DrawCharGlyph(dc, &temp, x, y + temp.cellMetrics[2]);
    FreeCharAttrSounds(&temp);
    return drawn;
}

// Draws into a work bitmap at least as large as both the area and the cell, then copies back only
// the area. With w 20 and a cell 30 wide, areaX is 5 and the middle 20 columns show; with w 40,
// cellX is 5 instead.
void DrawCharPreview(HDC dc, CharAttrRecord *character, int w, int h) {
    if (RenderEngineState < 2 || !dc || !character || w < 1 || h <= 0)
        return;
    // The cell size comes from a copy, so the caller's metrics stay as they are.
    CharAttrRecord measured;
    // A byte copy shares whatever the record points to, so it is only measured and never freed.
    std::memcpy(&measured, character, sizeof(measured));
    if (!MeasureCharCell(0, &measured))
        return;
    const int cw = measured.cellWidth, ch = measured.cellHeight;

    // Work area, where the caller's area sits in it, and where the cell is drawn.
    int workW = w, workH = h, areaX = 0, areaY = 0, cellX = 0, cellY = 0;
    if (w >= cw) {
        cellX = (w - cw) / 2;
    } else {
        workW = cw;
        areaX = (cw - w) / 2;
    }
    if (h >= ch) {
        cellY = (h - ch) / 2;
    } else {
        workH = ch;
        areaY = (ch - h) / 2;
    }

    MemoryDc work;
    work.Attach(dc, CreateCompatibleBitmap(dc, workW, workH));
    if (!work.Ready())
        return;
    // The background goes in first because DrawCharGlyph composes over what its target shows.
    BitBlt(work.dc, areaX, areaY, w, h, dc, 0, 0, SRCCOPY);
    DrawCharGlyph(work.dc, character, cellX, cellY);
    BitBlt(dc, 0, 0, w, h, work.dc, areaX, areaY, SRCCOPY);
}

int IsLeadByte(uint8_t byte) {
    return IsDBCSLeadByte(byte) ? 1 : 0;
}
