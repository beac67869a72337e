// The shape walk: parts combined by their own combine modes, layers painted through the region
// built so far or over the whole area, the colour record a paint code selects, and the walk's
// end. Parts are rectangles so the painted set is plain to see; one case each covers the
// rounded, elliptic and polygon parts.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "core/shell/display_mode.h"
#include "core/shell/error_log.h"
#include "platform/gdi/gdi.h"
#include "render/composite_shapes.h"
#include "render/object_renderer.h"
#include "tests/case_names.h"
#include "tests/platform/headless_fixture.h"
#include "tests/render/dc_target.h"

namespace {

// Side of the square target, also passed as the width and height of the shape, so part coordinates
// are target pixels.
constexpr int kSize = 20;
constexpr uint32_t kBackground = 0x00FFFFFF;

// Each record shows as one channel: colour 1 red 200, colour 2 green 150.
constexpr uint32_t kColour1 = 0x000000C8; // COLORREF red 200
// A COLORREF keeps red in its lowest byte, then green, then blue. The target stores blue first, so
// the expected pixels list these channels in reverse.
constexpr uint32_t kColour2 = 0x00009600; // COLORREF green 150

// Builds a plain one-stop record. Transparency 0 is opaque and 255 is fully clear; the remaining
// stops stay zero.
ColorFillRecord Colour(uint32_t colorref, int16_t transparency) {
    ColorFillRecord fill{};
    fill.kind = 0;
    fill.stopCount = 1;
    fill.stops[0] = ColorStop{0, transparency, colorref};
    return fill;
}

// Builds one part. Type 1 is a rectangle, 2 a rounded rectangle and 3 an ellipse. The combine
// modes used in the cases are 0 for no change, 1 for intersection, 2 for union, 3 for exclusive or
// and 7 for difference. The right and bottom edges are not part of the area.
ShapePart Rect(int left, int top, int right, int bottom, int combine = 2, int type = 1) {
    ShapePart p{};
    p.type = int16_t(type);
    p.combine = int16_t(combine);
    p.left = left, p.top = top, p.right = right, p.bottom = bottom;
    return p;
}

// One pixel's state after the walk.
enum Paint { None, Colour1Opaque, Colour2Opaque, Colour1Half, Colour2Half };

// Gives the pixel as blue, green, red and fourth byte. At 24 bits there is no fourth byte and -1
// stands in its place; at 32 bits it ends up holding the transparency of what was painted, 0 for
// opaque and 128 for half.
std::array<int, 4> Expected(Paint p, int bits) {
    const int top = bits == 32 ? 0 : -1;
    switch (p) {
    case Colour1Opaque:
        return {0, 0, 200, top};
    case Colour2Opaque:
        return {0, 150, 0, top};
    // The white background contributes 255 x 128/255 = 128 to each channel. Red 200 adds 200 x
    // 127/255 = 99.6, and the sum 227.6 truncates to 227. For colour 2 green 150 adds 74.7, which
    // gives 202.
    case Colour1Half: // trunc(255 x 128/255 + c x 127/255) per channel
        return {128, 128, 227, bits == 32 ? 128 : -1};
    case Colour2Half:
        return {128, 202, 128, bits == 32 ? 128 : -1};
    default:
        return {255, 255, 255, bits == 32 ? 0 : -1};
    }
}

using PixelRule = std::function<Paint(int x, int y)>;

// Half-open test, matching the way a rectangle part covers pixels: left and top are inside, right
// and bottom are not.
bool In(int x, int y, int l, int t, int r, int b) {
    return x >= l && x < r && y >= t && y < b;
}

// One walk and the picture it must leave. The rule is asked for every pixel of the target, so it
// states what stays unpainted as well as what is painted.
struct WalkCase {
    const char *name;
    bool twoFill;
    std::vector<int> codes; // up to 12; the rest are 0
    std::vector<ShapePart> parts;
    PixelRule rule;
};

// A positive code names a part, counted from 1, and a negative code paints. The thousands of a
// paint code choose the colour, a hundreds digit of 1 keeps the record's own transparency where 0
// forces opaque, and the last digit is the gradient kind. So {1, 2, -1000} with squares 0..10 and
// 5..15 in mode 1 leaves the square 5..10 painted opaque. A paint code closes the region, and one
// with no region open covers the whole area.
const WalkCase kWalkCases[] = {
    {"one part painted opaque",
     false,
     {1, -1000, 0},
     {Rect(2, 3, 9, 12)},
     [](int x, int y) { return In(x, y, 2, 3, 9, 12) ? Colour2Opaque : None; }},
    {"intersection",
     false,
     {1, 2, -1000},
     {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15, 1)},
     [](int x, int y) { return In(x, y, 5, 5, 10, 10) ? Colour2Opaque : None; }},
    // The layer is painted over the first part's rectangle only, so a union reaches no further.
    {"union within the first parts rectangle",
     false,
     {1, 2, -1000},
     {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15, 2)},
     [](int x, int y) { return In(x, y, 0, 0, 10, 10) ? Colour2Opaque : None; }},
    {"union over a larger second part",
     false,
     {1, 2, -1000},
     {Rect(4, 4, 8, 8), Rect(0, 0, 20, 20, 2)},
     [](int x, int y) { return In(x, y, 4, 4, 8, 8) ? Colour2Opaque : None; }},
    {"exclusive or",
     false,
     {1, 2, -1000},
     {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15, 3)},
     [](int x, int y) { return In(x, y, 0, 0, 10, 10) && !In(x, y, 5, 5, 15, 15) ? Colour2Opaque : None; }},
    {"difference",
     false,
     {1, 2, -1000},
     {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15, 7)},
     [](int x, int y) { return In(x, y, 0, 0, 10, 10) && !In(x, y, 5, 5, 15, 15) ? Colour2Opaque : None; }},
    {"combine mode 0 changes nothing",
     false,
     {1, 2, -1000},
     {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15, 0)},
     [](int x, int y) { return In(x, y, 0, 0, 10, 10) ? Colour2Opaque : None; }},
    {"first code paints the whole area", false, {-1000, 0}, {}, [](int, int) { return Colour2Opaque; }},
    {"second layer has no region",
     true,
     {1, -1000, -2000},
     {Rect(2, 2, 6, 6)},
     [](int, int) { return Colour2Opaque; }},
    {"each layer starts a new region",
     true,
     {1, -1000, 2, -2000},
     {Rect(0, 0, 8, 8), Rect(6, 6, 14, 14, 1)},
     [](int x, int y) {
         // The second part has combine mode 1, yet it fills its whole rectangle, because it is the
         // first part of a new region and has nothing to intersect with. The second layer lies
         // over the first, so the overlap from 6 to 8 shows colour 2 and is tested first.
         return In(x, y, 6, 6, 14, 14) ? Colour2Opaque : In(x, y, 0, 0, 8, 8) ? Colour1Opaque : None;
     }},
    {"code 0 ends the walk",
     false,
     {1, -1000, 0, 2, -1000},
     {Rect(0, 0, 4, 4), Rect(10, 10, 14, 14)},
     [](int x, int y) { return In(x, y, 0, 0, 4, 4) ? Colour2Opaque : None; }},
    {"code 10 ends the walk", false, {1, 10, -1000}, {Rect(0, 0, 4, 4)}, [](int, int) { return None; }},
    {"parts without a paint code paint nothing",
     false,
     {1, 2},
     {Rect(0, 0, 4, 4), Rect(3, 3, 9, 9)},
     [](int, int) { return None; }},
    {"kind A keeps the stops transparency", false, {-1100}, {}, [](int, int) { return Colour2Half; }},
    {"kind A code 2005 is its single colour",
     false,
     {1, -2000},
     {Rect(0, 0, 5, 5)},
     [](int x, int y) { return In(x, y, 0, 0, 5, 5) ? Colour2Half : None; }},
    {"kind B colour 1 opaque", true, {-1000}, {}, [](int, int) { return Colour1Opaque; }},
    {"kind B colour 1 own transparency", true, {-1100}, {}, [](int, int) { return Colour1Half; }},
    {"kind B colour 2 opaque", true, {-2000}, {}, [](int, int) { return Colour2Opaque; }},
    {"kind B colour 2 own transparency", true, {-2100}, {}, [](int, int) { return Colour2Half; }},
    {"gradient kind above 5 paints nothing but closes the region",
     false,
     {1, -1006, -1000},
     {Rect(0, 0, 4, 4)},
     [](int, int) { return Colour2Opaque; }},
};

// Puts the global depth and engine state back after each test, because the tests overwrite both.
// The TEST_F cases below use the same fixture through an alias; they have no parameter, so they
// must not call GetParam.
class CompositeShapeWalk : public HeadlessTest, public testing::WithParamInterface<WalkCase> {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        savedDepth_ = DisplayDepth;
        savedState_ = RenderEngineState;
        // The coverage fill paints nothing when this is 0 or 1, so it has to be 2 before anything
        // is drawn.
        RenderEngineState = 2;
    }
    void TearDown() override {
        DisplayDepth = savedDepth_;
        RenderEngineState = savedState_;
        HeadlessTest::TearDown();
    }
    DisplayDepthWords savedDepth_{};
    int32_t savedState_ = 0;
};

// Builds the object from a zeroed record, so the codes after the listed ones are 0 and end the
// walk. Kind A has its only colour in fill2; kind B has colour 1 in the tail and colour 2 in
// fill2.
ShapeObjectData MakeShape(const WalkCase &k) {
    ShapeObjectData data{};
    for (size_t i = 0; i < k.codes.size(); ++i)
        data.instance.opr[i] = int16_t(k.codes[i]);
    for (size_t i = 0; i < k.parts.size(); ++i)
        data.instance.parts[i] = k.parts[i];
    // Both colours are half transparent. An opaque result therefore proves that the paint code
    // overrode the stop, and a half result that it left the stop alone.
    if (k.twoFill) {
        data.instance.tail.kindB.fill1 = Colour(kColour1, 128);
        data.fill2 = Colour(kColour2, 128);
    } else {
        data.fill2 = Colour(kColour2, 128);
    }
    return data;
}

// Draws each case on a fresh target at both depths and compares every pixel, the object's bytes
// and the clip state of the context.
TEST_P(CompositeShapeWalk, PaintsTheCombinedPartsAtBothDepths) {
    const WalkCase &k = GetParam();
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        // The second word is the bytes per pixel, 4 or 3. It must agree with the target created on
        // the next line.
        DisplayDepth = {bits, bits / 8};
        DcTarget target(bits, kSize, kSize, kBackground);
        ShapeObjectData data = MakeShape(k);
        // Taken before drawing, to be compared byte for byte with the object afterwards.
        const ShapeObjectData original = data;
        if (k.twoFill)
            DrawCompositeShapeTwoFill(target.dc(), kSize, kSize, &data);
        else
            DrawCompositeShape(target.dc(), kSize, kSize, &data);
        const std::vector<uint8_t> after = target.Snapshot();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                ASSERT_EQ(target.At(after, x, y), Expected(k.rule(x, y), bits)) << x << "," << y;
        // The object's own colour records are never changed.
        EXPECT_EQ(std::memcmp(&data, &original, sizeof(data)), 0);
        // No clip region is left on the context.
        HRGN clip = CreateRectRgn(0, 0, 0, 0);
        // GetClipRgn returns 0 when the context has no clip region and 1 when it has one. It
        // copies into an existing region, which is why an empty one is created first and deleted
        // afterwards.
        EXPECT_EQ(GetClipRgn(target.dc(), clip), 0);
        DeleteObject(clip);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, CompositeShapeWalk, testing::ValuesIn(kWalkCases),
                         [](const testing::TestParamInfo<WalkCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, while the case names contain spaces.
                             return CaseName(info.param.name);
                         });

using CompositeShape = CompositeShapeWalk;

// The gradient of a layer is laid over the first part's rectangle, not the combined region's box.
TEST_F(CompositeShape, LayerGradientSpansTheFirstPartsRectangle) {
    DisplayDepth = {32, 4};
    DcTarget target(32, kSize, kSize, kBackground);
    ShapeObjectData data{};
    data.instance.opr[0] = 1;
    data.instance.opr[1] = 2;
    data.instance.opr[2] = -1001; // colour, opaque, linear
    data.instance.parts[0] = Rect(0, 0, 20, 10);
    // Intersection cuts the region down to columns 10..19, so the region's box and the first
    // part's rectangle have different left edges.
    data.instance.parts[1] = Rect(10, 0, 20, 10, 1); // keeps the right half
    ColorFillRecord &fill = data.fill2;
    fill.stopCount = 2;
    fill.rotation = 270; // left to right
    // Both stops are fully clear, so nothing would show unless the opaque paint code overrode
    // their transparency.
    fill.stops[0] = ColorStop{0, 255, 0x000000};
    fill.stops[1] = ColorStop{3600, 255, 0x0000C8};
    DrawCompositeShape(target.dc(), kSize, kSize, &data);
    // Stops made opaque; red at column x is 200 x x / 20, truncated.
    EXPECT_EQ(target.At(9, 5)[2], 255);
    // Column 10 is halfway across the first part: 200 x 10 / 20 = 100. A gradient laid over the
    // region's own box would start at 0 here.
    EXPECT_EQ(target.At(10, 5)[2], 100);
    EXPECT_EQ(target.At(19, 5)[2], 190);
    // The rotation in the caller's record has to survive the drawing.
    EXPECT_EQ(data.fill2.rotation, 270);
}

// An opaque paint code makes opaque every stop the fill will use, counted the way the region
// fill counts them (1..7): a damaged count of 0 or less still paints its first stop opaque, and
// one above 7 all seven.
TEST_F(CompositeShape, OpaqueLayerCountsItsStopsAsTheFillDoes) {
    for (int bits : {32, 24})
        for (int16_t count : {int16_t(-1), int16_t(0), int16_t(1), int16_t(6), int16_t(7), int16_t(8)}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << count << " stops");
            DisplayDepth = {bits, bits / 8};
            DcTarget target(bits, kSize, kSize, kBackground);
            ShapeObjectData data{};
            data.instance.opr[0] = -1001; // colour 2, opaque, linear over the whole area
            ColorFillRecord &fill = data.fill2;
            // The count is set apart from the stops: all seven are filled below whatever it says,
            // so the record holds usable data even when the count is out of range.
            fill.stopCount = count;
            fill.rotation = 270;
            // All seven stops share one colour, so the position along the gradient cannot alter
            // the result. Only a stop left at transparency 128 could, by letting the white
            // background through.
            for (int i = 0; i < 7; ++i)
                fill.stops[i] = ColorStop{int16_t(600 * i), 128, kColour2};
            const ShapeObjectData original = data;
            DrawCompositeShape(target.dc(), kSize, kSize, &data);
            const std::vector<uint8_t> after = target.Snapshot();
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    ASSERT_EQ(target.At(after, x, y), Expected(Colour2Opaque, bits)) << x << "," << y;
            EXPECT_EQ(std::memcmp(&data, &original, sizeof data), 0);
        }
}

// Compares the painted pixels with a region that GDI builds from the same numbers, so the curved
// and slanted edges need no hand-made table.
TEST_F(CompositeShape, RoundedEllipticAndPolygonParts) {
    DisplayDepth = {32, 4};
    struct Case {
        const char *name;
        ShapePart part;
        bool polygon;
    };
    const Case cases[] = {
        {"rounded rectangle", Rect(2, 2, 18, 18, 2, 2), false},
        {"ellipse", Rect(2, 2, 18, 18, 2, 3), false},
        {"polygon", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DcTarget target(32, kSize, kSize, kBackground);
        ShapeObjectData data{};
        data.fill2 = Colour(kColour2, 0);
        // Code 9 selects the polygon part, whose points come from the instance itself rather than
        // from the list of parts.
        data.instance.opr[0] = c.polygon ? 9 : 1;
        data.instance.opr[1] = -1000;
        data.instance.parts[0] = c.part;
        data.instance.parts[0].wRound = 8;
        data.instance.parts[0].hRound = 8;
        HRGN expected;
        if (c.polygon) {
            data.instance.type9 = 9;
            // Two polygons, a triangle of 3 points and a square of 4, lie one after the other in
            // the point list. pointCounts tells where the first one ends.
            data.instance.totShape = 2;
            data.instance.fillMode = 1;
            data.instance.pointCounts[0] = 3;
            data.instance.pointCounts[1] = 4;
            const POINT pts[7] = {{1, 1}, {12, 1}, {1, 12}, {10, 10}, {19, 10}, {19, 19}, {10, 19}};
            for (int i = 0; i < 7; ++i)
                data.instance.tail.points[i] = {pts[i].x, pts[i].y};
            const INT counts[2] = {3, 4};
            // The last argument is the fill mode and must equal the fillMode given to the
            // instance; 1 is ALTERNATE.
            expected = CreatePolyPolygonRgn(pts, counts, 2, 1);
        } else if (c.part.type == 2) {
            expected = CreateRoundRectRgn(2, 2, 18, 18, 8, 8);
        } else {
            expected = CreateEllipticRgn(2, 2, 18, 18);
        }
        DrawCompositeShape(target.dc(), kSize, kSize, &data);
        const std::vector<uint8_t> after = target.Snapshot();
        int painted = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const bool inside = PtInRegion(expected, x, y);
                painted += inside;
                ASSERT_EQ(target.At(after, x, y), Expected(inside ? Colour2Opaque : None, 32))
                    << x << "," << y;
            }
        // Guards against an empty expected region, with which an unpainted target would pass the
        // comparison above.
        EXPECT_GT(painted, 50);
        DeleteObject(expected);
    }
}

// Point counts that do not fit the points the instance holds (or too many polygons) make the
// polygon part name nothing: it is skipped and nothing past the record is read.
TEST_F(CompositeShape, PolygonCountsBeyondThePointsHeldAreSkipped) {
    DisplayDepth = {32, 4};
    struct Case {
        bool twoFill;
        int16_t polygons;
        std::array<int32_t, 4> counts;
    };
    // The rows cover one polygon with too many points, 20 being already too many for the two-fill
    // record, a negative count that brings the sum 3 + -3 to 0, more polygons than the four counts
    // set here, and no polygon at all.
    const Case cases[] = {
        {false, 1, {29, 0, 0, 0}}, {true, 1, {20, 0, 0, 0}}, {false, 2, {3, -3, 0, 0}},
        {false, 5, {3, 3, 3, 3}},  {false, 0, {3, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        DcTarget target(32, kSize, kSize, kBackground);
        ShapeObjectData data{};
        data.fill2 = Colour(kColour2, 0);
        // Both records get the same colour, so code -1000 paints the same green whichever of the
        // two functions draws.
        data.instance.tail.kindB.fill1 = Colour(kColour2, 0);
        data.instance.opr[0] = 9;
        // Comes after the polygon code, so the walk must go on past the skipped part to reach it.
        data.instance.opr[1] = 1;
        data.instance.opr[2] = -1000;
        data.instance.parts[0] = Rect(0, 0, 3, 3);
        data.instance.type9 = 9;
        data.instance.totShape = c.polygons;
        for (int i = 0; i < 4; ++i)
            data.instance.pointCounts[i] = c.counts[i];
        if (c.twoFill)
            DrawCompositeShapeTwoFill(target.dc(), kSize, kSize, &data);
        else
            DrawCompositeShape(target.dc(), kSize, kSize, &data);
        // Part 1 alone opened the region.
        EXPECT_EQ(target.At(1, 1), Expected(Colour2Opaque, 32));
        // Outside the 3 x 3 part. With no region open, the paint code would have covered the whole
        // area and this pixel too.
        EXPECT_EQ(target.At(5, 5), Expected(None, 32));
    }
}

// Shape objects reach the page through the object renderer: kind A paints its only colour,
// kind B its first, at the object's place.
TEST_F(CompositeShape, ObjectRendererPaintsShapeObjectsOnThePage) {
    for (int bits : {32, 24}) {
        SCOPED_TRACE(bits);
        DisplayDepth = {bits, bits / 8};
        for (int16_t kind : {int16_t(ObjectShapeA), int16_t(ObjectShapeB)}) {
            DcTarget page(bits, 40, 30, kBackground);
            ObjectRecord object{};
            object.kind = kind;
            ShapeObjectData &data = object.data.shape;
            data.instance.opr[0] = 1;
            data.instance.opr[1] = -1000;
            data.instance.parts[0] = Rect(2, 2, 8, 6);
            // Colour 1 is red and colour 2 green, so the painted colour shows which record the
            // renderer used for each kind.
            data.instance.tail.kindB.fill1 = Colour(kColour1, 0);
            data.fill2 = Colour(kColour2, 0);
            // The object stands at (10, 5) and is 12 x 10 in size, so its part (2, 2, 8, 6) lands
            // on columns 12..17 and rows 7..10 of the page.
            RenderShapeObject(page.dc(), 0, &object, 10, 5, 12, 10, 0);
            const std::vector<uint8_t> after = page.Snapshot();
            const Paint inside = kind == ObjectShapeA ? Colour2Opaque : Colour1Opaque;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    ASSERT_EQ(page.At(after, x, y), Expected(In(x, y, 12, 7, 18, 11) ? inside : None, bits))
                        << kind << " " << x << "," << y;
        }
    }
}

} // namespace
