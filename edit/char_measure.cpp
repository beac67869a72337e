// The metrics of one character as the text lines and the renderers use them: the character
// renderer's cell measurement, rearranged.
#include "edit/edit.h"
#include "render/char_raster.h"

namespace {
enum MetricWord { Overhang = 0, CellWidth = 1, Ascent = 2, Descent = 3, Advance = 4 };
}

int MeasureCharRecord(CharAttrRecord *character) {
    if (!character)
        return 0;
    int16_t *m = character->cellMetrics;
    if (character->charCode == ' ') {
        // A space has no glyph of its own: it takes the cell of "x" and half its advance.
        character->charCode = 'x';
        const int measured = MeasureCharCell(0, character);
        character->charCode = ' ';
        const int width = m[Advance]; // W + 2e + 1 of "x"
        m[Advance] = static_cast<int16_t>(m[CellWidth] >> 1);
        m[CellWidth] = static_cast<int16_t>(width);
        m[Overhang] = 0;
        m[Ascent] = 0;
        m[Descent] = 0;
        return measured;
    }
    // The cell measurement leaves A, B + C and W + 2e + 1 in the overhang, cell-width and
    // advance words.
    const int measured = MeasureCharCell(0, character);
    const int a = m[Overhang], bc = m[CellWidth], width = m[Advance];
    m[Advance] = static_cast<int16_t>(a + bc);
    m[CellWidth] = static_cast<int16_t>(width);
    m[Overhang] = static_cast<int16_t>(-a);
    return measured;
}
