// A text line set into a rectangle: its characters' fonts, spacing and shadows scaled, measured
// again, and a character too small to draw left as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "edit/edit.h"
#include "tests/render/engine_folder_fixture.h"

namespace {

// Owns a single line through line_. MakeLine hands out a pointer to the locked record, and the
// lock is kept so that a test can go on using the pointer, and those from Char, across calls to
// SetTextLineBounds.
class TextLineBounds : public EngineFolderTest {
  protected:
    TextLineBounds() : EngineFolderTest("text_line_bounds") {}
    void TearDown() override {
        if (line_) {
            LockedBlock<ObjectRecord> o(line_);
            // The data goes before the record, because the record holds the handle by which its
            // characters are found.
            FreeObjectRecordData(o.get());
        }
        if (line_)
            GlobalFree(line_);
        EngineFolderTest::TearDown();
    }
    // "AB" at baseline 200, fonts 40 high and 16 wide (B: as given), spacing 3, shadow (2, -2).
    ObjectRecord *MakeLine(int secondHeight = -40, int secondWidth = 16) {
        line_ = AllocRecordBlock<ObjectRecord>();
        auto *o = static_cast<ObjectRecord *>(GlobalLock(line_));
        o->kind = ObjectText;
        o->groupMask = 1;
        o->drawMode = 1;
        o->x = 100;
        o->y = 200;
        HGLOBAL *link = &o->firstChar;
        for (char code : {'A', 'B'}) {
            HGLOBAL h = AllocRecordBlock<CharAttrRecord>();
            auto *c = static_cast<CharAttrRecord *>(GlobalLock(h));
            InitCharAttrRecord(c);
            InitCharFormatDefaults(&c->format);
            // A negative lfHeight asks for a character height rather than a cell height, so the
            // sign has to survive scaling: -40 doubled is -80.
            c->format.font.lfHeight = code == 'A' ? -40 : secondHeight;
            c->format.font.lfWidth = code == 'A' ? 16 : secondWidth;
            c->format.font.lfWeight = 400;
            std::strcpy(c->format.font.lfFaceName, "Liberation Serif");
            c->format.formatWords[3] = 2;
            c->format.formatWords[4] = static_cast<uint16_t>(-2);
            c->charCode = static_cast<uint16_t>(code);
            MeasureCharRecord(c);
            // Set after the character is measured and before RecalcTextLineMetrics, which counts
            // the spacing into the line's width.
            c->cellMetrics[5] = 3;
            *link = h;
            link = &c->next;
        }
        RecalcTextLineMetrics(o);
        return o;
    }
    static const CharAttrRecord *Char(const ObjectRecord *o, int n) {
        HGLOBAL h = o->firstChar;
        for (int i = 0; i < n && h; i++)
            h = static_cast<CharAttrRecord *>(GlobalLock(h))->next;
        return static_cast<CharAttrRecord *>(GlobalLock(h));
    }
    HGLOBAL line_ = 0;
};

TEST_F(TextLineBounds, DoublingTheRectangleDoublesFontsSpacingAndShadows) {
    ObjectRecord *o = MakeLine();
    RECT old;
    GetTextLineRect(o, &old);
    // Both edges belong to the rectangle, hence the + 1.
    const long w = old.right - old.left + 1, h = old.bottom - old.top + 1;
    // Left and bottom stay put while the rectangle grows up and to the right. Rows bottom - 2h + 1
    // to bottom are exactly 2h rows, so both factors are exactly 2.
    const RECT doubled{old.left, static_cast<LONG>(old.bottom - 2 * h + 1),
                       static_cast<LONG>(old.left + 2 * w - 1), old.bottom};
    SetTextLineBounds(o, &doubled);
    for (int i = 0; i < 2; i++) {
        const CharAttrRecord *c = Char(o, i);
        EXPECT_EQ(c->format.font.lfHeight, -80) << i;
        EXPECT_EQ(c->format.font.lfWidth, 32) << i;
        EXPECT_EQ(c->cellMetrics[5], 6) << i;
        EXPECT_EQ(static_cast<int16_t>(c->format.formatWords[3]), 4) << i;
        EXPECT_EQ(static_cast<int16_t>(c->format.formatWords[4]), -4) << i;
    }
    // The reverse of GetTextLineRect: the baseline lies one descent above the bottom, and x lies
    // to the right of the left edge by the first character's overhang. Both use the values
    // measured after scaling.
    EXPECT_EQ(o->y, doubled.bottom - o->descent);
    EXPECT_EQ(o->x, doubled.left + Char(o, 0)->cellMetrics[0]);
    EXPECT_GT(o->height, 0);
}

// A third of the height and half the width: A becomes 13 x 8, B's 3 x 1 would become 1 x 0,
// a font of no size.
TEST_F(TextLineBounds, ACharacterTooSmallToDrawKeepsItsValuesAndTheLineItsPlace) {
    ObjectRecord *o = MakeLine(-3, 1);
    // A copy, because Char returns a pointer into the live record, which would change along with
    // it.
    const CharAttrRecord secondBefore = *Char(o, 1);
    RECT old;
    GetTextLineRect(o, &old);
    const long h = old.bottom - old.top + 1;
    const long w = old.right - old.left + 1;
    const RECT third{old.left, static_cast<LONG>(old.bottom - h / 3 + 1),
                     static_cast<LONG>(old.left + w / 2 - 1), old.bottom};
    // Uses the whole rows that the rectangle really has, not an exact third: with h = 50 that is
    // 16 / 50 = 0.32, and -40 then becomes -12 once the fraction is cut off.
    const double sy = double(h / 3) / double(h);
    SetTextLineBounds(o, &third);
    const CharAttrRecord *first = Char(o, 0), *second = Char(o, 1);
    EXPECT_EQ(first->format.font.lfHeight, static_cast<LONG>(-40 * sy));
    EXPECT_LT(first->format.font.lfHeight, -1);
    EXPECT_EQ(first->format.font.lfWidth, static_cast<LONG>(16 * (double(w / 2) / double(w))));
    EXPECT_EQ(second->format.font.lfHeight, -3);
    EXPECT_EQ(second->format.font.lfWidth, 1);
    // The character is kept as a whole: its spacing and measurements stay too, not just the font,
    // so they still belong together.
    EXPECT_EQ(second->cellMetrics[5], secondBefore.cellMetrics[5]);
    EXPECT_EQ(second->cellWidth, secondBefore.cellWidth);
    EXPECT_EQ(std::memcmp(second->cellMetrics, secondBefore.cellMetrics, sizeof second->cellMetrics), 0);
    // With one character left unscaled, the line is not moved to the new rectangle either, whereas
    // the doubling test expects x and y to follow it.
    EXPECT_EQ(o->x, 100);
    EXPECT_EQ(o->y, 200);
}

} // namespace
