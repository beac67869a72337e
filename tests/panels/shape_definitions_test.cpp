// The shape definition reader: the type id line, the values of a whole text, the fill rule,
// the default-size instance it leaves in the shape panel's working record, and texts it
// refuses because they would reach outside the record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "panels/panels.h"
#include "tests/panels/shape_fixture.h"

namespace {

using shape_test::Sample;
using shape_test::Stream;
using shape_test::Text;

// Feeds shape definition texts to the reader through a stream and checks both places it writes to:
// the caller's ShapeDefinition and the working record ShapePanelRecords[0]. Most texts come from
// the fixture's sample definition, changed either in its fields before it is written out or in the
// finished text. Reading has a fixed order, with the type id first and the values after it from
// the same stream. Buffers filled with a known byte beforehand show which bytes the reader left
// alone.
int TypeIdOf(const std::string &text) {
    FILE *f = Stream(text);
    const int id = ReadShapeDefinitionTypeId(f);
    std::fclose(f);
    return id;
}

// Reads the text after its type id line into d; the reader's result.
int Read(const std::string &text, ShapeDefinition *d, bool kindB) {
    FILE *f = Stream(text);
    // Called only to move the stream past the type id line, where the value readers begin. The id
    // itself is dropped; kindB alone chooses the reader, so a caller must pass a text of the
    // matching kind.
    ReadShapeDefinitionTypeId(f);
    const int result = kindB ? ReadShapeDefinitionTextB(f, d) : ReadShapeDefinitionTextA(f, d);
    std::fclose(f);
    return result;
}

// The readers write to a global working record, so it is cleared before and after each test and no
// instance is carried into the next.
class ShapeDefinitionReader : public testing::Test {
  protected:
    void SetUp() override { std::memset(&ShapePanelRecords[0], 0, sizeof(ObjectRecord)); }
    void TearDown() override { std::memset(&ShapePanelRecords[0], 0, sizeof(ObjectRecord)); }
};

// Blanks before the number and anything after it are ignored. A missing line, a line without a
// number and a null stream all give 20000, while a number too large for an int stops at
// 2147483647.
TEST_F(ShapeDefinitionReader, TypeIdIsTheNumberStartingLineTwo) {
    const struct {
        const char *text;
        int id;
    } cases[] = {
        {"header\n1\t\t// Shape Type ID\n", 1},
        {"header\n10001\t// Shape Type ID\n", 10001},
        {"header\n  25000\n", 25000},
        {"header\n-3\n", -3},
        {"header\nShape\n", 20000}, // no number: no shape rather than kind A
        {"header\n", 20000},
        {"", 20000},
        {"header\n99999999999999999999\n", 2147483647},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TypeIdOf(c.text), c.id) << c.text;
    EXPECT_EQ(ReadShapeDefinitionTypeId(nullptr), 20000);
}

TEST_F(ShapeDefinitionReader, ReadsEveryValueAndBuildsTheDefaultInstance) {
    const ShapeDefinition sample = Sample();
    ShapeDefinition d{};
    ASSERT_EQ(Read(Text(sample, 1, 3), &d, false), 1);
    // Compares the whole structure as bytes, so a single value read into the wrong field fails the
    // test.
    EXPECT_EQ(std::memcmp(&d, &sample, sizeof d), 0);

    const ObjectRecord &work = ShapePanelRecords[0];
    EXPECT_EQ(work.kind, ObjectShapeA);
    EXPECT_EQ(work.width, 50);
    EXPECT_EQ(work.height, 50);
    // The instance is the definition scaled from its original size to its default size, here by
    // one half. Coordinates are cut and not rounded: 33 becomes 16.5 and is stored as 16.
    const ShapeInstance &instance = work.data.shape.instance;
    EXPECT_EQ(instance.ID, 7);
    EXPECT_EQ(std::memcmp(instance.opr, sample.body.opr, sizeof instance.opr), 0);
    EXPECT_EQ(instance.parts[0].left, 5);
    EXPECT_EQ(instance.parts[1].bottom, 30);
    EXPECT_EQ(instance.tail.points[0].x, 16); // 33 x 0.5 truncated
    EXPECT_EQ(instance.tail.points[1].y, 33);
}

TEST_F(ShapeDefinitionReader, FillModeZeroIsAlternateAnythingElseWinding) {
    for (const auto &[written, stored] : {std::pair{"0", 1}, {"1", 2}, {"5", 2}, {"-1", 2}}) {
        std::string text = Text(Sample(), 1, 3);
        const size_t at = text.find("\t// fillMode");
        // Goes back from the trailing remark to the start of its line, so exactly the number in
        // front of the remark is replaced, whatever its length.
        const size_t start = text.rfind('\n', at) + 1;
        text.replace(start, at - start, written);
        ShapeDefinition d{};
        ASSERT_EQ(Read(text, &d, false), 1) << written;
        EXPECT_EQ(d.body.fillMode, stored) << written;
    }
}

TEST_F(ShapeDefinitionReader, KindBStopsAtNineteenPointsAndKeepsTheFirstFill) {
    ShapeDefinition sample = Sample();
    // The counts of the parts add up to 10 + 9 = 19, the most a kind B definition may hold.
    sample.body.pointCounts[0] = 10;
    sample.body.pointCounts[1] = 9;
    for (int n = 0; n < 19; ++n)
        sample.body.tail.points[n] = {n * 5, 100 - n * 5};
    ColorFillRecord &fill1 = ShapePanelRecords[0].data.shape.instance.tail.kindB.fill1;
    // The fill sits in the same tail of the instance as the points. The pattern put there must
    // survive, which shows that building the instance from 19 points does not run into it.
    std::memset(&fill1, 0x5A, sizeof fill1);
    ShapeDefinition d;
    std::memset(&d, 0x77, sizeof d);
    ASSERT_EQ(Read(Text(sample, 10001, 19), &d, true), 1);
    EXPECT_EQ(d.body.reserved0, 0x7777); // not in the text
    // This field is not part of the text and still holds the filler, so it is set to the sample's
    // value before the two are compared as bytes.
    d.body.reserved0 = 0;
    EXPECT_EQ(std::memcmp(&d, &sample, kShapeDefinitionBytesB), 0);
    // A kind B definition takes up only the first kShapeDefinitionBytesB bytes of the structure;
    // everything behind them must still be the 0x77 filler.
    const uint8_t *past = reinterpret_cast<const uint8_t *>(&d) + kShapeDefinitionBytesB;
    for (size_t i = 0; i < sizeof d - kShapeDefinitionBytesB; ++i)
        ASSERT_EQ(past[i], 0x77) << "byte " << kShapeDefinitionBytesB + i;
    EXPECT_EQ(ShapePanelRecords[0].kind, ObjectShapeB);
    // The last point was written as 18 x 5 = 90 and is halved by the default size to 45.
    EXPECT_EQ(ShapePanelRecords[0].data.shape.instance.tail.points[18].x, 45);
    const uint8_t *fill = reinterpret_cast<const uint8_t *>(&fill1);
    for (size_t i = 0; i < sizeof fill1; ++i)
        ASSERT_EQ(fill[i], 0x5A) << i;
}

TEST_F(ShapeDefinitionReader, MalformedOrMissingValuesKeepTheFieldsAndEmptyLinesAreSkipped) {
    std::string text = Text(Sample(), 1, 3);
    // reserved (the sixth value) unreadable, an empty line before totAdjust.
    size_t at = text.find("0\t// value", text.find("1\t// value"));
    text.replace(at, 1, "x");
    at = text.find("1\t// value");
    text.insert(at, "\n");
    ShapeDefinition d{};
    // A value the text cannot supply, so finding 321 afterwards proves the unreadable entry was
    // passed over and not stored as 0. The values after it must still land in their own fields.
    d.reserved = 321;
    ASSERT_EQ(Read(text, &d, false), 1);
    EXPECT_EQ(d.reserved, 321);
    EXPECT_EQ(d.totAdjust, 1);
    EXPECT_EQ(d.body.tail.points[2].y, 90);
    // A text that ends early keeps the rest as it was.
    const ShapeDefinition sample = Sample();
    // Starts as a full copy of the sample, so values read before the cut at 200 characters match
    // it and those after the cut keep what they had. The early end still counts as success.
    ShapeDefinition e = sample;
    ASSERT_EQ(Read(Text(sample, 1, 3).substr(0, 200), &e, false), 1);
    EXPECT_EQ(std::memcmp(&e, &sample, sizeof e), 0);
}

// Each case breaks one limit; the definition and the working record stay as they were.
TEST_F(ShapeDefinitionReader, RefusesTextsThatBreakTheLimits) {
    struct Case {
        const char *name;
        bool kindB;
        void (*breakIt)(ShapeDefinition &);
    };
    // Most cases go one step past a limit. The sample has 3 points, so a second count of 26 gives
    // 29 where kind A stops at 28, and a further 17 gives 20 where kind B stops at 19.
    const Case cases[] = {
        {"29 points kind A", false, [](ShapeDefinition &d) { d.body.pointCounts[1] = 26; }},
        {"20 points kind B", true, [](ShapeDefinition &d) { d.body.pointCounts[3] = 17; }},
        {"negative count", false, [](ShapeDefinition &d) { d.body.pointCounts[2] = -1; }},
        {"totAdjust 5", false, [](ShapeDefinition &d) { d.totAdjust = 5; }},
        {"totAdjust -1", false, [](ShapeDefinition &d) { d.totAdjust = -1; }},
        {"totShape 5", false, [](ShapeDefinition &d) { d.body.totShape = 5; }},
        {"totShape -2", true, [](ShapeDefinition &d) { d.body.totShape = -2; }},
        {"handle selector 0", false, [](ShapeDefinition &d) { d.handles[0].adjXY = 0; }},
        {"handle part 9", false,
         [](ShapeDefinition &d) { d.handles[0].adjIdx = -9, d.handles[0].adjXY = -1; }},
        {"handle point 4 of 3", false, [](ShapeDefinition &d) { d.handles[0].adjIdx = 4; }},
        {"handle point with a part selector", false, [](ShapeDefinition &d) { d.handles[0].adjXY = -2; }},
        {"link point 4 of 3", false,
         [](ShapeDefinition &d) {
             d.handles[0].links[3] = {4, 1, 1, 0};
         }},
        {"link selector 3", true,
         [](ShapeDefinition &d) {
             d.handles[0].links[6] = {-1, 3, 1, 0};
         }},
        {"orgW 0", false, [](ShapeDefinition &d) { d.orgW = 0; }},
        {"defH 0", false, [](ShapeDefinition &d) { d.defH = 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShapeDefinition broken = Sample();
        c.breakIt(broken);
        int points = 0;
        // Adds up the positive counts only, so the text carries as many points as the counts claim
        // and the negative count is refused for itself and not for a wrong number of points.
        for (int32_t n : broken.body.pointCounts)
            points += n > 0 ? n : 0;
        for (int n = 3; n < points && n < 28; ++n)
            broken.body.tail.points[n] = {n, n};
        // Both targets are filled with a pattern and copied before the call. A reader that stored
        // values first and checked them later would be caught by the comparisons.
        std::memset(&ShapePanelRecords[0], 0x33, sizeof(ObjectRecord));
        const ObjectRecord work = ShapePanelRecords[0];
        ShapeDefinition d;
        std::memset(&d, 0x44, sizeof d);
        const ShapeDefinition before = d;
        EXPECT_EQ(Read(Text(broken, c.kindB ? 10001 : 1, points), &d, c.kindB), 0);
        EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0);
        EXPECT_EQ(std::memcmp(&ShapePanelRecords[0], &work, sizeof work), 0);
    }
}

TEST_F(ShapeDefinitionReader, RefusesNumbersThatDoNotFitTheirFields) {
    for (const char *huge : {"70000", "-40000", "99999999999999999999999"}) {
        std::string text = Text(Sample(), 1, 3);
        // The first value of 100 in the text is the original width. The first two replacements are
        // too large or too small for a signed 16-bit number, and the third is beyond any integer
        // type; orgW must stay 0 each time.
        const size_t at = text.find("100\t// value");
        text.replace(at, 3, huge);
        ShapeDefinition d{};
        EXPECT_EQ(Read(text, &d, false), 0) << huge;
        EXPECT_EQ(d.orgW, 0) << huge;
    }
    std::string text = Text(Sample(), 1, 3);
    // Point coordinates have a wider range than the sizes, so this needs a number above 2147483647
    // to be refused.
    text.replace(text.find("90,66"), 2, "3000000000");
    ShapeDefinition d{};
    EXPECT_EQ(Read(text, &d, false), 0);
    EXPECT_EQ(ReadShapeDefinitionTextA(nullptr, &d), 0);
}

} // namespace
