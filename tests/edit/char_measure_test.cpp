// Character metrics in the form the text lines and the renderers read them.
#include <gtest/gtest.h>

#include <cstring>

#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "render/char_raster.h"
#include "render/engine.h"
#include "tests/render/engine_folder_fixture.h"

namespace {

// The two init calls come first because they fill the whole record and its format; the fields set
// after them would otherwise be lost. A negative lfHeight asks GDI for a character height rather
// than a cell height.
void MakeChar(CharAttrRecord *c, uint16_t code, int lfHeight, int edge, int dx, int dy) {
    InitCharAttrRecord(c);
    InitCharFormatDefaults(&c->format);
    c->format.font.lfHeight = lfHeight;
    c->format.font.lfWidth = 0;
    c->format.font.lfWeight = 400;
    std::strcpy(c->format.font.lfFaceName, "Liberation Serif");
    c->format.font.lfItalic = 1; // italics give A widths other than 0
    // The shadow offsets can be negative, and the cast stores them as 16-bit two's complement: -2
    // becomes 65534, which reads back as -2 through a signed 16-bit type.
    c->format.formatWords[3] = static_cast<uint16_t>(dx);
    c->format.formatWords[4] = static_cast<uint16_t>(dy);
    c->format.formatWords[5] = static_cast<uint16_t>(edge);
    c->charCode = code;
}

class CharMeasure : public EngineFolderTest {
  protected:
    CharMeasure() : EngineFolderTest("char_measure") {}
};

struct GlyphCase {
    const char *name;
    uint16_t code;
    int lfHeight, edge, dx, dy;
};

// Measures the same character through both functions and relates their words. The raw cell keeps A
// in word 0 and the rest of the advance in word 1, so the record's advance is the sum of both,
// while its word 0 is A with the sign turned.
TEST_F(CharMeasure, CharactersGetNegatedOverhangCellWidthAndFullAdvance) {
    const GlyphCase cases[] = {{"plain A", 'A', -40, 0, 0, 0},
                               {"f with edge and shadow", 'f', -60, 2, 3, -2},
                               {"j leaning left", 'j', -48, 1, -2, 2}};
    // With A equal to 0 the negated and the plain value are the same, so a wrong sign would pass
    // unnoticed unless at least one case has a nonzero A.
    bool sawOverhang = false;
    for (const GlyphCase &k : cases) {
        CharAttrRecord cell, record;
        MakeChar(&cell, k.code, k.lfHeight, k.edge, k.dx, k.dy);
        MakeChar(&record, k.code, k.lfHeight, k.edge, k.dx, k.dy);
        ASSERT_EQ(MeasureCharCell(0, &cell), 1) << k.name;
        ASSERT_EQ(MeasureCharRecord(&record), 1) << k.name;
        const int16_t *c = cell.cellMetrics, *r = record.cellMetrics;
        EXPECT_EQ(r[0], -c[0]) << k.name << ": overhang is the negated A width";
        EXPECT_EQ(r[1], c[4]) << k.name << ": cell width is W + 2e + 1";
        EXPECT_EQ(r[4], c[0] + c[1]) << k.name << ": advance is A + B + C";
        EXPECT_EQ(r[2], c[2]) << k.name;
        EXPECT_EQ(r[3], c[3]) << k.name;
        EXPECT_EQ(record.cellWidth, cell.cellWidth) << k.name;
        EXPECT_EQ(record.cellHeight, cell.cellHeight) << k.name;
        EXPECT_GT(r[2], 0) << k.name;
        sawOverhang = sawOverhang || c[0] != 0;
        FreeCharAttrSounds(&cell);
        FreeCharAttrSounds(&record);
    }
    EXPECT_TRUE(sawOverhang) << "some case must tell the overhang's sign apart";
}

// The space is compared with an x of the same font, edge and shadow. The shift halves the x's word
// 1 rounding down, so 17 would give 8. The remaining words are 0 in spite of the edge and shadow
// of 2.
TEST_F(CharMeasure, ASpaceTakesTheCellOfXAndHalfItsAdvance) {
    CharAttrRecord x, space;
    MakeChar(&x, 'x', -40, 2, 2, 2);
    MakeChar(&space, ' ', -40, 2, 2, 2);
    ASSERT_EQ(MeasureCharCell(0, &x), 1);
    ASSERT_EQ(MeasureCharRecord(&space), 1);
    EXPECT_EQ(space.charCode, ' ');
    EXPECT_EQ(space.cellMetrics[4], x.cellMetrics[1] >> 1);
    EXPECT_GT(space.cellMetrics[4], 0);
    EXPECT_EQ(space.cellMetrics[1], x.cellMetrics[4]);
    EXPECT_EQ(space.cellMetrics[0], 0);
    EXPECT_EQ(space.cellMetrics[2], 0);
    EXPECT_EQ(space.cellMetrics[3], 0);
    FreeCharAttrSounds(&x);
    FreeCharAttrSounds(&space);
}

// Both codes are tried because a space gets its metrics by way of another character. The words
// start at 7, so a zero afterwards can only have been written by the call that failed.
TEST_F(CharMeasure, AnUnmeasurableFontLeavesEveryMetricZero) {
    for (uint16_t code : {uint16_t('A'), uint16_t(' ')}) {
        CharAttrRecord c;
        MakeChar(&c, code, -2000, 0, 0, 0); // beyond the largest size drawn
        for (int16_t &w : c.cellMetrics)
            w = 7;
        EXPECT_EQ(MeasureCharRecord(&c), 0) << code;
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(c.cellMetrics[i], 0) << code << " word " << i;
        FreeCharAttrSounds(&c);
    }
}

} // namespace
