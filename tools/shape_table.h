// Our shape definitions: one table of the 90 shapes of SYS\SHAPE\1.TXT .. 90.TXT (row i is
// file i + 1), the small helpers that lay out their parts, polygons and adjust handles in
// design space, and the checks every row must pass (the record's limits, handles and links
// naming parts and points that exist, a program that paints). The generator (shape_gen)
// writes the files from it; the tests build, draw and round-trip every row.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/document/records.h"

namespace shape_table {

// A position in design space, where y grows downwards; Turned, Regular and Star rely on that to go
// clockwise. Coordinates may lie outside the design rectangle, as Pie's -10 and 110 do.
struct Point {
    int x, y;
};

// One more coordinate tied to a handle. A positive target is a 1-based point with selector 1 for x
// or 2 for y; a negative target is a part, with selector -1 to -4 for left, top, right and bottom.
// The table uses factor 1 for coordinates meant to go with the handle and -1 for those meant to go
// against it.
struct Link {
    int target, selector, factor;
};

// Type ids: kind A rows take 1 + row, kind B rows 10001 + row.
constexpr int kKindA = 1, kKindB = 2;

// A definition under construction: parts, one polygon set, a program and handles.
class Shape {
  public:
    Shape(int kind, int orgW, int orgH, int defW, int defH) : kind_(kind) {
        // The zeros carry meaning later: a zero code ends the program, a zero link target marks an
        // unused slot, and a part with no extent counts as absent in PartsUsed. The counts of
        // polygons and handles also start from here.
        std::memset(&d_, 0, sizeof d_);
        d_.orgW = int16_t(orgW), d_.orgH = int16_t(orgH), d_.defW = int16_t(defW), d_.defH = int16_t(defH);
        d_.body.fillMode = 1;
    }
    // Part number (1..8) of a new part: 1 rectangle, 2 rounded rectangle, 3 ellipse.
    int Part(int type, int combine, int left, int top, int right, int bottom, int wRound = 0,
             int hRound = 0) {
        // The slot index is the old count, while the returned number is the count after the
        // increment, so numbers start at 1 as the program codes do. Callers must keep to eight
        // parts per shape.
        ShapePart &p = d_.body.parts[parts_++];
        p.type = int16_t(type), p.combine = int16_t(combine);
        p.wRound = int16_t(wRound), p.hRound = int16_t(hRound);
        p.left = left, p.top = top, p.right = right, p.bottom = bottom;
        return parts_;
    }
    // The shorthands for the three part types take edges, not sizes: the third and fourth
    // coordinates are right and bottom.
    int Rect(int combine, int l, int t, int r, int b) { return Part(1, combine, l, t, r, b); }
    int Round(int combine, int l, int t, int r, int b, int round) {
        return Part(2, combine, l, t, r, b, round, round);
    }
    int Ellipse(int combine, int l, int t, int r, int b) { return Part(3, combine, l, t, r, b); }
    // Index (1-based) of the polygon's first point.
    int Polygon(const std::vector<Point> &points) {
        // Numbering runs on across polygons, because handles and links address the shared point
        // array. In TwoCube the first polygon holds points 1 to 4, so the second call returns 5.
        const int first = points_ + 1;
        for (const Point &p : points)
            d_.body.tail.points[points_++] = ShapePoint{p.x, p.y};
        // Only the length is stored per polygon; where one ends and the next begins follows from
        // adding up the counts, so points must be appended in the same order as the polygons.
        d_.body.pointCounts[d_.body.totShape++] = int32_t(points.size());
        d_.body.type9 = 9;
        return first;
    }
    // One operation serves the whole polygon set, which the program names with the single code 9.
    // Without this call the value stays 0, which is kKeep.
    void PolygonCombine(int combine) { d_.body.combine9 = int16_t(combine); }
    void Winding() { d_.body.fillMode = 2; }
    // Codes run in order: 1 to 8 name a part, 9 the polygon set, and a negative code paints what
    // has been gathered. The zeros left after the last code end the program, so CheckRow reads no
    // further. A second call would write over the first from the start.
    void Program(std::initializer_list<int> codes) {
        int k = 0;
        for (int c : codes)
            d_.body.opr[k++] = int16_t(c);
    }
    // The coordinate named by index and selector is the handle's own starting value, so it must
    // lie within minimum and maximum. References are plain numbers and are not looked up here;
    // CheckRow tests them once the shape is complete, so handles may be added before or after the
    // parts they name.
    void Handle(int index, int selector, int minimum, int maximum, std::initializer_list<Link> links = {}) {
        ShapeAdjustHandle &h = d_.handles[d_.totAdjust++];
        h.adjIdx = int16_t(index), h.adjXY = int16_t(selector);
        h.adjMin = int16_t(minimum), h.adjMax = int16_t(maximum);
        int k = 0;
        for (const Link &l : links)
            h.links[k++] = ShapeAdjustLink{int16_t(l.target), int16_t(l.selector), int16_t(l.factor), 0};
    }
    int kind() const { return kind_; }
    const ShapeDefinition &definition() const { return d_; }

  private:
    // Filled in place by the builder methods and handed out by reference, so the reference from
    // definition() lives only as long as this Shape.
    ShapeDefinition d_;
    int kind_;
    // Kept beside the definition because nothing in the builder stores a part count there;
    // PartsUsed works it out again from the part rectangles.
    int parts_ = 0;
    // Total over the polygons so far, not the length of the current one.
    int points_ = 0;
};

// A paint fills its region only within the rectangle of the part that started it, so a shape
// made of pieces none of which covers it whole starts from a rectangle of the whole design
// space and intersects its first piece with it.

// Paint codes: fill 1 (kind A's only fill) and kind B's fill 2, gradient kind 1, opaque.
constexpr int kFill1 = -1001, kFill2 = -2001;
// Combine operations.
constexpr int kKeep = 0, kAnd = 1, kOr = 2, kXor = 3, kMinus = 4;

// Corners are spaced evenly on an ellipse with radii rx and ry. The default start of -90 degrees
// puts the first corner at the top, and rising angles then go clockwise on a downward y axis. For
// the pentagon (5, 50, 52, 50, 50) the first corner is (50, 2) and the second, at -18 degrees, is
// (98, 37).
inline std::vector<Point> Regular(int sides, int cx, int cy, int rx, int ry, double startDegrees = -90) {
    std::vector<Point> points;
    for (int i = 0; i < sides; i++) {
        const double a = (startDegrees + 360.0 * i / sides) * 3.14159265358979323846 / 180;
        // Rounding to the nearest unit, not truncating, keeps mirrored corners level: cosines of
        // equal size and opposite sign give offsets of equal size.
        points.push_back({cx + int(std::lround(rx * std::cos(a))), cy + int(std::lround(ry * std::sin(a)))});
    }
    return points;
}

// Tips and notches alternate, so the result has twice as many points as tips, and both count
// towards the record's point limit. The inner argument is a share of r: with 5 tips, r 50 and
// inner 0.38, the notches lie at radius 19.
inline std::vector<Point> Star(int tips, int cx, int cy, int r, double inner) {
    std::vector<Point> points;
    for (int i = 0; i < 2 * tips; i++) {
        const double radius = i % 2 ? r * inner : r;
        // Neighbouring points are 180 / tips degrees apart, half the angle between two tips. For 5
        // tips that is 36 degrees, so the first tip is at (50, 0) and the first notch at (61, 35).
        const double a = (-90 + 180.0 * i / tips) * 3.14159265358979323846 / 180;
        points.push_back(
            {cx + int(std::lround(radius * std::cos(a))), cy + int(std::lround(radius * std::sin(a)))});
    }
    return points;
}

// Points turned by quarter turns about the centre of a square design space of side s.
inline std::vector<Point> Turned(std::vector<Point> points, int quarters, int s = 100) {
    // A turn maps (x, y) to (s - y, x), which is clockwise on screen: the right arrow's tip (100,
    // 50) becomes (50, 100), pointing down. The order of the points is kept, so handle and link
    // numbers stay valid after turning.
    for (Point &p : points)
        for (int q = 0; q < quarters; q++)
            p = Point{s - p.y, p.x};
    return points;
}

// ---- Families ------------------------------------------------------------------------------
inline Shape Rectangle(int w, int h) {
    // The default size is the design size plus a fifth, in whole numbers: a 200 x 100 design
    // starts out as 240 x 120.
    Shape s(kKindA, w, h, w + w / 5, h + h / 5);
    s.Rect(kOr, 0, 0, w, h);
    s.Program({1, kFill1});
    return s;
}

// One value rounds the corners in both directions; it is fixed by the table row, with no handle to
// change it.
inline Shape RoundedRectangle(int w, int h, int round) {
    Shape s(kKindA, w, h, w + w / 5, h + h / 5);
    s.Round(kOr, 0, 0, w, h, round);
    s.Program({1, kFill1});
    return s;
}

// Part 1 fills the design space exactly, so the ellipse can start its own region without a
// rectangle in front of it.
inline Shape EllipseShape(int w, int h) {
    Shape s(kKindA, w, h, w + w / 5, h + h / 5);
    s.Ellipse(kOr, 0, 0, w, h);
    s.Program({1, kFill1});
    return s;
}

// Base of the shapes drawn as one outline. Point n of the list becomes point n of the record, so
// families that add a handle afterwards count straight from their own list.
inline Shape PolygonShape(const std::vector<Point> &points, int w = 100, int h = 100) {
    Shape s(kKindA, w, h, w + w / 5, h + h / 5);
    s.Polygon(points);
    s.PolygonCombine(kOr);
    s.Program({9, kFill1});
    return s;
}

// An isosceles triangle whose apex slides along the top.
inline Shape Triangle(bool upsideDown) {
    Shape s = PolygonShape(upsideDown ? std::vector<Point>{{50, 100}, {100, 0}, {0, 0}}
                                      : std::vector<Point>{{50, 0}, {100, 100}, {0, 100}});
    // Both lists put the apex first, so point 1 is the right target whichever way up the triangle
    // is.
    s.Handle(1, 1, 0, 100);
    return s;
}

inline Shape Parallelogram() {
    Shape s = PolygonShape({{25, 0}, {100, 0}, {75, 100}, {0, 100}}, 100, 100);
    // Point 3, the lower right corner, goes against the top left one, which keeps the slanted
    // sides parallel: moving 25 to 40 takes 75 to 60, and both sides then lean by 40.
    s.Handle(1, 1, 0, 50, {{3, 1, -1}});
    return s;
}

inline Shape Trapezoid() {
    Shape s = PolygonShape({{25, 0}, {75, 0}, {100, 100}, {0, 100}});
    // The top corners move towards or away from each other. At the upper limit of 45 the other
    // corner is at 55, so a top edge 10 wide remains.
    s.Handle(1, 1, 0, 45, {{2, 1, -1}});
    return s;
}

// Two bars; the handle sets their thickness.
inline Shape Plus() {
    Shape s(kKindA, 100, 100, 120, 120);
    s.Rect(kOr, 0, 0, 100, 100);
    s.Rect(kAnd, 30, 0, 70, 100);
    s.Rect(kOr, 0, 30, 100, 70);
    s.Program({1, 2, 3, kFill1});
    // The left edge of the upright bar drives its right edge and the crossbar's top and bottom, so
    // both bars keep one thickness. The start of 30 gives 70 - 30 = 40; the limit of 45 gives 55 -
    // 45 = 10.
    s.Handle(-2, -1, 5, 45, {{-2, -3, -1}, {-3, -2, 1}, {-3, -4, -1}});
    return s;
}

// An outline of a part with its inner copy taken away; the handle sets the border.
inline Shape Frame(int type, int round) {
    Shape s(kKindA, 100, 100, 120, 120);
    s.Part(type, kOr, 0, 0, 100, 100, round, round);
    s.Part(type, kMinus, 15, 15, 85, 85, round / 2, round / 2);
    s.Program({1, 2, kFill1});
    // The inner part's left edge leads; its top goes with it, its right and bottom against it, so
    // the border stays even. At 45 the hole runs from 45 to 55 and does not close up.
    s.Handle(-2, -1, 3, 45, {{-2, -2, 1}, {-2, -3, -1}, {-2, -4, -1}});
    return s;
}

// A disc with a larger ellipse cut from its right side. The cutter reaches from -10 to 110
// vertically, beyond the disc at both ends.
inline Shape Moon() {
    Shape s(kKindA, 100, 100, 120, 120);
    s.Ellipse(kOr, 0, 0, 100, 100);
    s.Ellipse(kMinus, 35, -10, 135, 110);
    s.Program({1, 2, kFill1});
    // The cutter's right edge is linked with factor 1, so the ellipse slides sideways and keeps
    // its width of 100 rather than stretching. A larger value leaves a thicker moon.
    s.Handle(-2, -1, 15, 80, {{-2, -3, 1}});
    return s;
}

inline Shape Heart() {
    Shape s(kKindA, 100, 100, 120, 120);
    // No single lobe covers the heart, so the region starts from the full square; the first lobe
    // is then intersected with it and the other pieces are added. Starting from a lobe would clip
    // the paint to that lobe's rectangle.
    s.Rect(kOr, 0, 0, 100, 100);
    s.Ellipse(kAnd, 0, 0, 54, 54);
    s.Ellipse(kOr, 46, 0, 100, 54);
    s.Polygon({{3, 38}, {97, 38}, {50, 100}});
    s.PolygonCombine(kOr);
    s.Program({1, 2, 3, 9, kFill1});
    return s;
}

inline Shape Cloud() {
    Shape s(kKindA, 150, 100, 180, 120);
    // The rectangle only sets the area that can be painted. The first puff must use kAnd to
    // discard the rest of it; with kOr the cloud would stay a solid rectangle.
    s.Rect(kOr, 0, 0, 150, 100);
    s.Ellipse(kAnd, 0, 35, 60, 90);
    s.Ellipse(kOr, 25, 10, 85, 70);
    s.Ellipse(kOr, 65, 0, 125, 60);
    s.Ellipse(kOr, 95, 30, 150, 85);
    s.Ellipse(kOr, 35, 45, 115, 100);
    s.Program({1, 2, 3, 4, 5, 6, kFill1});
    return s;
}

// One closed outline of seven points, fixed in form because it has no handle.
inline Shape Lightning() {
    return PolygonShape({{38, 0}, {62, 0}, {52, 34}, {74, 34}, {30, 100}, {42, 52}, {22, 52}});
}

// An arrow pointing right, turned by quarter turns; handles: head length and shaft width.
inline Shape Arrow(int quarters) {
    Shape s =
        PolygonShape(Turned({{0, 30}, {60, 30}, {60, 0}, {100, 50}, {60, 100}, {60, 70}, {0, 70}}, quarters));
    // An odd number of quarter turns swaps the axes, so the head's length is then measured in y
    // and the shaft's width in x.
    const int along = quarters % 2 ? 2 : 1, across = quarters % 2 ? 1 : 2;
    // After two or three turns the head's base lies at 100 - 60 = 40 instead of 60, so its range
    // is mirrored too: 40 to 90 becomes 10 to 60.
    const bool reversed = quarters == 2 || quarters == 3;
    const int headMin = reversed ? 10 : 40, headMax = reversed ? 60 : 90;
    s.Handle(2, along, headMin, headMax, {{3, along, 1}, {5, along, 1}, {6, along, 1}});
    // This is a different pair of turns from reversed, because the two axes change sign at
    // different steps. Point 1 starts at 30 for zero or three turns and at 70 for one or two,
    // hence the range 55 to 95 there.
    const bool flipped = quarters == 1 || quarters == 2;
    s.Handle(1, across, flipped ? 55 : 5, flipped ? 95 : 45,
             {{2, across, 1}, {6, across, -1}, {7, across, -1}});
    return s;
}

inline Shape DoubleArrow(bool vertical) {
    // The list starts at the left tip and goes along the upper side first. Points 3 and 4 are one
    // edge of the shaft, 8 and 9 the other, which is what the handle and its links count on.
    const std::vector<Point> p{{0, 50},   {30, 0},   {30, 30}, {70, 30}, {70, 0},
                               {100, 50}, {70, 100}, {70, 70}, {30, 70}, {30, 100}};
    Shape s = PolygonShape(vertical ? Turned(p, 1) : p);
    // Turning once moves point 3 from (30, 30) to (70, 30), so the vertical form is steered by x
    // and needs the upper range, 55 to 95.
    const int across = vertical ? 1 : 2;
    s.Handle(3, across, vertical ? 55 : 5, vertical ? 95 : 45,
             {{4, across, 1}, {8, across, -1}, {9, across, -1}});
    return s;
}

inline Shape Chevron(bool left) {
    // Mirroring changes only x and keeps the order, so points 2, 4 and 6 have the same roles in
    // both directions. Only the handle's range differs: point 2 starts at 70, or at 30 when
    // mirrored.
    std::vector<Point> p{{0, 0}, {70, 0}, {100, 50}, {70, 100}, {0, 100}, {30, 50}};
    if (left)
        for (Point &q : p)
            q.x = 100 - q.x;
    Shape s = PolygonShape(p);
    if (left)
        s.Handle(2, 1, 5, 50, {{4, 1, 1}, {6, 1, -1}});
    else
        s.Handle(2, 1, 50, 95, {{4, 1, 1}, {6, 1, -1}});
    return s;
}

inline Shape HomePlate() {
    Shape s = PolygonShape({{0, 0}, {70, 0}, {100, 50}, {70, 100}, {0, 100}});
    // Points 2 and 4 are the shoulders and move together, while the tip at x 100 stays put.
    s.Handle(2, 1, 30, 95, {{4, 1, 1}});
    return s;
}

inline Shape NotchedArrow() {
    Shape s = PolygonShape({{0, 25}, {60, 25}, {60, 0}, {100, 50}, {60, 100}, {60, 75}, {0, 75}, {20, 50}});
    // Point 8 is the notch in the tail. At 0 it lies on the tail's edge and the notch is gone; the
    // shaft and head are not affected.
    s.Handle(8, 1, 0, 50);
    return s;
}

inline Shape QuadArrow() {
    std::vector<Point> points;
    // One arm, from the foot of its left side round the tip to the inner corner at (60, 40). The
    // next arm starts at (80, 40), level with that corner, so four turned copies join into one
    // outline of 24 points.
    const std::vector<Point> quarter{{40, 20}, {30, 20}, {50, 0}, {70, 20}, {60, 20}, {60, 40}};
    for (int q = 0; q < 4; q++)
        for (const Point &p : Turned(quarter, q))
            points.push_back(p);
    return PolygonShape(points);
}

inline Shape FourPointStar() {
    Shape s = PolygonShape({{50, 0}, {62, 38}, {100, 50}, {62, 62}, {50, 100}, {38, 62}, {0, 50}, {38, 38}});
    // The four notches are points 2, 4, 6 and 8. One x value drives their other seven coordinates,
    // so they stay on the diagonals at equal distance from the centre: moving 62 to 72 puts them
    // at (72, 28), (72, 72), (28, 72) and (28, 28).
    s.Handle(2, 1, 51, 80, {{2, 2, -1}, {4, 1, 1}, {4, 2, 1}, {6, 1, -1}, {6, 2, 1}, {8, 1, -1}, {8, 2, -1}});
    return s;
}

// Centre and radius are fixed at 50, so the top tip touches the edge of the 100 x 100 design
// space.
inline Shape StarShape(int tips, double inner) {
    Shape s = PolygonShape(Star(tips, 50, 50, 50, inner));
    return s;
}

// A box with a pointer; handles: the pointer's tip x and y.
inline Shape Callout(int bodyType, bool right) {
    Shape s(kKindA, 100, 100, 160, 120);
    s.Rect(kOr, 0, 0, 100, 100);
    // The body ends at 72, which leaves the strip below it for the pointer. The rounding of 24 is
    // passed for each body type, including the rectangle and the ellipse.
    s.Part(bodyType, kAnd, 0, 0, 100, 72, 24, 24);
    if (right)
        s.Polygon({{60, 60}, {80, 60}, {92, 100}});
    else
        s.Polygon({{20, 60}, {40, 60}, {8, 100}});
    s.PolygonCombine(kOr);
    s.Program({1, 2, 9, kFill1});
    // Point 3 is the tip in both pointer lists, so the two handles need not know the side. The
    // lower limit of 75 for y keeps the tip below the body's edge at 72.
    s.Handle(3, 1, 0, 100);
    s.Handle(3, 2, 75, 100);
    return s;
}

inline Shape ThoughtBubble() {
    Shape s(kKindA, 100, 100, 160, 120);
    s.Rect(kOr, 0, 0, 100, 100);
    s.Ellipse(kAnd, 0, 0, 100, 70);
    s.Ellipse(kOr, 14, 68, 30, 82);
    s.Ellipse(kOr, 4, 86, 14, 96);
    s.Program({1, 2, 3, 4, kFill1});
    // The larger bubble's left edge carries its right edge and both sides of the small bubble, so
    // the pair slides without changing size. The limit of 84 is 100 less the bubble's width of 16.
    s.Handle(-3, -1, 0, 84, {{-3, -3, 1}, {-4, -1, 1}, {-4, -3, 1}});
    return s;
}

// Four circles of radius 18, centred on the corners, bite into the square. Only a quarter of each
// circle falls inside, so their other edges may lie outside the design space.
inline Shape Plaque() {
    Shape s(kKindA, 100, 100, 120, 120);
    s.Rect(kOr, 0, 0, 100, 100);
    s.Ellipse(kMinus, -18, -18, 18, 18);
    s.Ellipse(kMinus, 82, -18, 118, 18);
    s.Ellipse(kMinus, -18, 82, 18, 118);
    s.Ellipse(kMinus, 82, 82, 118, 118);
    s.Program({1, 2, 3, 4, 5, kFill1});
    return s;
}

// Eight points that cut 20 units off each corner; with no handle the cut is fixed.
inline Shape SnipCorners() {
    return PolygonShape({{20, 0}, {80, 0}, {100, 20}, {100, 80}, {80, 100}, {20, 100}, {0, 80}, {0, 20}});
}

inline Shape FoldedCorner() {
    Shape s = PolygonShape({{0, 0}, {75, 0}, {100, 25}, {100, 100}, {0, 100}});
    // The cut's top end moves in x while its right end moves in y the opposite way, which keeps it
    // at 45 degrees: 75 to 60 takes 25 to 40, so both legs are 40.
    s.Handle(2, 1, 40, 95, {{3, 2, -1}});
    return s;
}

inline Shape Tag() {
    Shape s(kKindA, 100, 60, 150, 90);
    s.Polygon({{0, 0}, {75, 0}, {100, 30}, {75, 60}, {0, 60}});
    s.PolygonCombine(kOr);
    s.Ellipse(kMinus, 72, 24, 84, 36);
    // The outline has to come first, since the hole is taken away from what is already gathered.
    // Code 1 is the ellipse, whatever the order of the builder calls.
    s.Program({9, 1, kFill1});
    return s;
}

inline Shape Pie() {
    Shape s(kKindA, 100, 100, 120, 120);
    s.Ellipse(kOr, 0, 0, 100, 100);
    // The polygon covers everything except the upper left quarter, meeting at the centre (50, 50).
    // Its outer corners lie 10 units beyond the design space so that only the two straight cuts
    // touch the disc.
    s.Polygon({{50, 50}, {50, -10}, {110, -10}, {110, 110}, {-10, 110}, {-10, 50}});
    s.PolygonCombine(kAnd);
    s.Program({1, 9, kFill1});
    return s;
}

// The design space is only 50 high while the ellipse is 100, so the intersection with the
// rectangle keeps the upper half.
inline Shape HalfDisc() {
    Shape s(kKindA, 100, 50, 120, 60);
    s.Ellipse(kOr, 0, 0, 100, 100);
    s.Rect(kAnd, 0, 0, 100, 50);
    s.Program({1, 2, kFill1});
    return s;
}

inline Shape QuarterDisc() {
    Shape s(kKindA, 100, 100, 120, 120);
    // A circle of radius 100 centred on the lower left corner (0, 100); the rectangle keeps its
    // upper right quarter, which fills the design space from that corner.
    s.Ellipse(kOr, -100, 0, 100, 200);
    s.Rect(kAnd, 0, 0, 100, 100);
    s.Program({1, 2, kFill1});
    return s;
}

inline Shape NoSymbol() {
    Shape s(kKindA, 100, 100, 120, 120);
    s.Ellipse(kOr, 0, 0, 100, 100);
    s.Ellipse(kMinus, 14, 14, 86, 86);
    s.Polygon({{22, 30}, {30, 22}, {78, 70}, {70, 78}});
    s.PolygonCombine(kOr);
    // The slanted bar is added after the hole has been cut; in the other order the hole would
    // remove the bar's middle.
    s.Program({1, 2, 9, kFill1});
    s.Handle(-2, -1, 5, 40, {{-2, -2, 1}, {-2, -3, -1}, {-2, -4, -1}});
    return s;
}

inline Shape Can() {
    Shape s(kKindA, 100, 100, 100, 130);
    s.Rect(kOr, 0, 0, 100, 100);
    // The sides run from the middle of the upper ellipse to the middle of the lower one, 15 to 85,
    // so the ellipses' widest points meet the straight sides.
    s.Rect(kAnd, 0, 15, 100, 85);
    s.Ellipse(kOr, 0, 0, 100, 30);
    s.Ellipse(kOr, 0, 70, 100, 100);
    s.Program({1, 2, 3, 4, kFill1});
    // Only the upper ellipse's bottom edge has a handle and there are no links, so its top, the
    // sides and the lower ellipse stay where they are.
    s.Handle(-3, -4, 10, 60);
    return s;
}

inline Shape CubeOutline() {
    return PolygonShape({{0, 25}, {25, 0}, {100, 0}, {100, 75}, {75, 100}, {0, 100}});
}

// The thickness is also the starting value of the handle, so CheckRow accepts it only from 3 to
// 45. With 15 the hole runs from 15 to 85.
inline Shape Ring(int thickness) {
    Shape s(kKindA, 100, 100, 120, 120);
    s.Ellipse(kOr, 0, 0, 100, 100);
    s.Ellipse(kMinus, thickness, thickness, 100 - thickness, 100 - thickness);
    s.Program({1, 2, kFill1});
    s.Handle(-2, -1, 3, 45, {{-2, -2, 1}, {-2, -3, -1}, {-2, -4, -1}});
    return s;
}

inline Shape Teardrop() {
    Shape s(kKindA, 100, 100, 120, 120);
    s.Ellipse(kOr, 0, 0, 100, 100);
    // Squares off the disc's upper right quarter, which makes the point of the drop at (100, 0).
    s.Rect(kOr, 50, 0, 100, 50);
    s.Program({1, 2, kFill1});
    return s;
}

inline Shape Badge() {
    Shape s(kKindA, 100, 100, 120, 120);
    s.Polygon(Star(12, 50, 50, 50, 0.82));
    s.PolygonCombine(kOr);
    s.Ellipse(kMinus, 25, 25, 75, 75);
    // The star outline starts the region and the round hole is then taken from it; the 12 tips use
    // 24 points of the record.
    s.Program({9, 1, kFill1});
    return s;
}

inline Shape Banner() {
    return PolygonShape({{0, 0}, {100, 0}, {85, 50}, {100, 100}, {0, 100}, {15, 50}}, 100, 100);
}

inline Shape Pennant() {
    Shape s = PolygonShape({{0, 0}, {100, 50}, {0, 100}});
    // The tip starts at 100, which is also the maximum: the range check accepts a start on either
    // limit.
    s.Handle(2, 1, 30, 100);
    return s;
}

inline Shape Diamond() {
    Shape s = PolygonShape({{50, 0}, {100, 50}, {50, 100}, {0, 50}});
    // The right and left corners move in mirror image, so the diamond stays centred on x 50. At 55
    // the left corner is at 45, which leaves a width of 10.
    s.Handle(2, 1, 55, 100, {{4, 1, -1}});
    return s;
}

inline Shape RightTriangle(bool mirrored) {
    return PolygonShape(mirrored ? std::vector<Point>{{100, 0}, {100, 100}, {0, 100}}
                                 : std::vector<Point>{{0, 0}, {100, 100}, {0, 100}});
}

// ---- Kind B: two colours --------------------------------------------------------------------
inline Shape Two(int w, int h) {
    return Shape(kKindB, w, h, w + w / 5, h + h / 5);
}

// A part in fill 1 with an inset copy in fill 2; the handle sets the inset.
inline Shape Inset(int type, int round) {
    Shape s = Two(100, 100);
    s.Part(type, kOr, 0, 0, 100, 100, round, round);
    s.Part(type, kOr, 12, 12, 88, 88, round / 2, round / 2);
    // Fill 1 covers the whole outline and fill 2 is laid over its middle. The codes after the
    // first paint gather the second region, so the order of the two pairs decides which colour is
    // on top.
    s.Program({1, kFill1, 2, kFill2});
    s.Handle(-2, -1, 3, 45, {{-2, -2, 1}, {-2, -3, -1}, {-2, -4, -1}});
    return s;
}

inline Shape TwoCan() {
    Shape s = Two(100, 100);
    s.Rect(kOr, 0, 0, 100, 100);
    s.Rect(kAnd, 0, 15, 100, 85);
    s.Ellipse(kOr, 0, 70, 100, 100);
    s.Ellipse(kOr, 0, 0, 100, 30);
    // The lid is painted last, in fill 2, over the body in fill 1. Without that order the body,
    // which starts at 15, would cover the lid's lower half.
    s.Program({1, 2, 3, kFill1, 4, kFill2});
    return s;
}

inline Shape TwoCube() {
    Shape s = Two(100, 100);
    s.Rect(kOr, 0, 25, 75, 100);
    s.Polygon({{0, 25}, {25, 0}, {100, 0}, {75, 25}});
    s.Polygon({{75, 25}, {100, 0}, {100, 75}, {75, 100}});
    s.PolygonCombine(kOr);
    s.Program({1, kFill1, 9, kFill2});
    // The top of the front face leads. Points 1, 4 and 5 follow it in y, while the front's right
    // edge and points 4, 5 and 8 go against it in x. Moving 25 to 35 brings the front's right edge
    // from 75 to 65.
    s.Handle(-1, -2, 5, 50,
             {{-1, -3, -1}, {1, 2, 1}, {4, 2, 1}, {5, 2, 1}, {4, 1, -1}, {5, 1, -1}, {8, 1, -1}});
    return s;
}

inline Shape TwoFolded() {
    Shape s = Two(100, 100);
    s.Rect(kOr, 0, 0, 100, 100);
    s.Polygon({{75, 0}, {100, 25}, {75, 25}});
    s.PolygonCombine(kOr);
    // The whole corner square is taken out of the page, then the triangle puts its lower left half
    // back in fill 2, so the upper right half stays empty. This rectangle is part 2, because
    // polygons do not use up part numbers.
    s.Rect(kMinus, 75, 0, 100, 25);
    s.Program({1, 2, kFill1, 9, kFill2});
    return s;
}

inline Shape TwoFrame() {
    Shape s = Two(100, 100);
    s.Rect(kOr, 0, 0, 100, 100);
    s.Rect(kMinus, 10, 10, 90, 90);
    s.Rect(kOr, 18, 18, 82, 82);
    s.Program({1, 2, kFill1, 3, kFill2});
    // The inner panel is resized evenly from its left edge. The minimum of 12 keeps it clear of
    // the outer frame, whose hole starts at 10.
    s.Handle(-3, -1, 12, 45, {{-3, -2, 1}, {-3, -3, -1}, {-3, -4, -1}});
    return s;
}

inline Shape Target() {
    Shape s = Two(100, 100);
    s.Ellipse(kOr, 0, 0, 100, 100);
    s.Ellipse(kOr, 16, 16, 84, 84);
    s.Ellipse(kOr, 33, 33, 67, 67);
    // Painted from the largest disc to the smallest, since a later paint covers an earlier one.
    s.Program({1, kFill1, 2, kFill2, 3, -1002});
    return s;
}

inline Shape Split(int type, bool vertical) {
    Shape s = Two(100, 100);
    s.Part(type, kOr, 0, 0, 100, 100, 30, 30);
    // Parts 1 and 3 are the same outline, and parts 2 and 4 the same half. The first pair
    // intersects them and the second subtracts, so the two colours are exact complements. With
    // vertical set, the halves lie one above the other.
    s.Rect(kAnd, 0, 0, vertical ? 100 : 50, vertical ? 50 : 100);
    s.Part(type, kOr, 0, 0, 100, 100, 30, 30);
    s.Rect(kMinus, 0, 0, vertical ? 100 : 50, vertical ? 50 : 100);
    s.Program({1, 2, kFill1, 3, 4, kFill2});
    if (vertical)
        s.Handle(-2, -4, 10, 90, {{-4, -4, 1}});
    else
        s.Handle(-2, -3, 10, 90, {{-4, -3, 1}});
    return s;
}

inline Shape StarWithCentre(int tips) {
    Shape s = Two(100, 100);
    s.Polygon(Star(tips, 50, 50, 50, 0.45));
    s.PolygonCombine(kOr);
    s.Ellipse(kOr, 36, 36, 64, 64);
    s.Program({9, kFill1, 1, kFill2});
    // The disc grows and shrinks about the centre (50, 50): its left edge at 36 gives a radius of
    // 14, and the limits 26 and 48 give 24 and 2.
    s.Handle(-1, -1, 26, 48, {{-1, -2, 1}, {-1, -3, -1}, {-1, -4, -1}});
    return s;
}

inline Shape StripedArrow() {
    Shape s = Two(100, 100);
    s.Polygon({{0, 30}, {60, 30}, {60, 0}, {100, 50}, {60, 100}, {60, 70}, {0, 70}});
    s.PolygonCombine(kOr);
    // The stripe lies within the shaft, which spans 30 to 70, and runs 10 units into the head.
    s.Rect(kOr, 0, 44, 70, 56);
    s.Program({9, kFill1, 1, kFill2});
    return s;
}

inline Shape Flag() {
    Shape s = Two(100, 100);
    s.Rect(kOr, 0, 0, 10, 100);
    s.Polygon({{10, 5}, {100, 5}, {80, 30}, {100, 55}, {10, 55}});
    s.PolygonCombine(kOr);
    // The pole is part 1 but is painted second: the program decides the order, not the sequence of
    // builder calls.
    s.Program({9, kFill1, 1, kFill2});
    return s;
}

inline Shape Shield() {
    Shape s = Two(100, 100);
    s.Polygon({{0, 0}, {100, 0}, {100, 50}, {50, 100}, {0, 50}});
    s.PolygonCombine(kOr);
    s.Rect(kOr, 42, 10, 58, 75);
    s.Rect(kOr, 20, 28, 80, 44);
    s.Program({9, kFill1, 1, 2, kFill2});
    return s;
}

inline Shape Pill() {
    Shape s = Two(200, 100);
    s.Round(kOr, 0, 0, 200, 100, 100);
    // In both parts the rounding equals the height, 100 for the pill and 48 - 10 = 38 for the band
    // on it, so a new height needs a new rounding.
    s.Round(kOr, 15, 10, 185, 48, 38);
    s.Program({1, kFill1, 2, -2101});
    return s;
}

inline Shape SpeechBubble() {
    Shape s = Two(100, 100);
    s.Rect(kOr, 0, 0, 100, 100);
    s.Ellipse(kAnd, 0, 0, 100, 76);
    s.Polygon({{22, 62}, {42, 70}, {10, 100}});
    s.PolygonCombine(kOr);
    s.Ellipse(kOr, 14, 12, 86, 64);
    s.Program({1, 2, 9, kFill1, 3, kFill2});
    // Point 3 is the pointer's tip; it moves only sideways and keeps its y of 100.
    s.Handle(3, 1, 0, 100);
    return s;
}

inline Shape Checker() {
    Shape s = Two(100, 100);
    s.Rect(kOr, 0, 0, 100, 100);
    s.Rect(kAnd, 0, 0, 50, 50);
    s.Rect(kOr, 50, 50, 100, 100);
    // The full square appears again as part 4 because the second colour's region also needs a
    // start that covers both of its squares; part 5 then narrows it with kAnd.
    s.Rect(kOr, 0, 0, 100, 100);
    s.Rect(kAnd, 50, 0, 100, 50);
    s.Rect(kOr, 0, 50, 50, 100);
    s.Program({1, 2, 3, kFill1, 4, 5, 6, kFill2});
    return s;
}

inline Shape Stripes() {
    Shape s = Two(100, 100);
    s.Rect(kOr, 0, 0, 100, 100);
    s.Rect(kOr, 0, 33, 100, 67);
    s.Program({1, kFill1, 2, kFill2});
    // The band's top and bottom move in mirror image about y 50. At 49 the bottom is at 51, so a
    // band 2 high remains.
    s.Handle(-2, -2, 5, 49, {{-2, -4, -1}});
    return s;
}

// The diamond keeps 5 units of the square visible beyond each of its corners.
inline Shape DiamondInSquare() {
    Shape s = Two(100, 100);
    s.Rect(kOr, 0, 0, 100, 100);
    s.Polygon({{50, 5}, {95, 50}, {50, 95}, {5, 50}});
    s.PolygonCombine(kOr);
    s.Program({1, kFill1, 9, kFill2});
    return s;
}

inline Shape Sun() {
    Shape s = Two(100, 100);
    s.Polygon(Star(9, 50, 50, 50, 0.6));
    s.PolygonCombine(kOr);
    // The disc's radius of 25 is smaller than the notches' radius, 50 * 0.6 = 30, so it stays
    // inside the star.
    s.Ellipse(kOr, 25, 25, 75, 75);
    s.Program({9, kFill1, 1, kFill2});
    return s;
}

inline Shape TagWithHole() {
    Shape s = Two(100, 60);
    s.Polygon({{0, 0}, {75, 0}, {100, 30}, {75, 60}, {0, 60}});
    s.PolygonCombine(kOr);
    // Nothing is cut out here, unlike in Tag: the spot is added with kOr and painted in fill 2
    // over the tag.
    s.Ellipse(kOr, 70, 22, 86, 38);
    s.Program({9, kFill1, 1, kFill2});
    return s;
}

inline Shape WindowPane() {
    Shape s = Two(100, 100);
    s.Rect(kOr, 0, 0, 100, 100);
    s.Rect(kAnd, 8, 8, 47, 47);
    s.Rect(kOr, 53, 8, 92, 47);
    s.Rect(kOr, 8, 53, 47, 92);
    s.Rect(kOr, 53, 53, 92, 92);
    // Part 1 is used twice: first painted as the frame, then as the start of the second region, so
    // that all four panes fall within its rectangle. The first pane intersects with it and the
    // others are added.
    s.Program({1, kFill1, 1, 2, 3, 4, 5, kFill2});
    return s;
}

inline Shape Bevel() {
    Shape s = Two(100, 100);
    s.Rect(kOr, 0, 0, 100, 100);
    // A strip 15 wide along the top and left edges, with slanted ends at (85, 15) and (15, 85);
    // the rest of the square keeps fill 1.
    s.Polygon({{0, 0}, {100, 0}, {85, 15}, {15, 15}, {15, 85}, {0, 100}});
    s.PolygonCombine(kOr);
    s.Program({1, kFill1, 9, kFill2});
    return s;
}

inline Shape HeartTwo() {
    Shape s = Two(100, 100);
    s.Rect(kOr, 0, 0, 100, 100);
    s.Ellipse(kAnd, 0, 0, 54, 54);
    s.Ellipse(kOr, 46, 0, 100, 54);
    // The body is gathered as in Heart; the small ellipse that follows is a region of its own,
    // painted over the left lobe.
    s.Polygon({{3, 38}, {97, 38}, {50, 100}});
    s.PolygonCombine(kOr);
    s.Ellipse(kOr, 12, 10, 34, 30);
    s.Program({1, 2, 3, 9, kFill1, 4, -2102});
    return s;
}

inline Shape Button() {
    Shape s = Two(200, 100);
    s.Round(kOr, 0, 0, 200, 100, 40);
    s.Round(kOr, 0, 0, 200, 100, 40);
    s.Rect(kAnd, 0, 0, 200, 50);
    s.Program({1, kFill1, 2, 3, kFill2});
    // Moves the lower edge of the fill 2 area. Part 3 only trims part 2, so the rounded outline
    // itself does not change.
    s.Handle(-3, -4, 10, 90);
    return s;
}

// ---- The table -------------------------------------------------------------------------------
struct Row {
    // Used as the prefix of the messages from CheckRow.
    const char *name;
    Shape shape;
};

// The position in this list decides both the file name and the type id, so inserting or moving a
// row renumbers the ones after it. The first two-colour row, at index 65, becomes 66.TXT with type
// id 10066.
inline std::vector<Row> Rows() {
    return {
        {"square", Rectangle(100, 100)},
        {"wide rectangle", Rectangle(200, 100)},
        {"tall rectangle", Rectangle(100, 200)},
        {"rounded square", RoundedRectangle(100, 100, 24)},
        {"round-cornered square", RoundedRectangle(100, 100, 50)},
        {"rounded wide rectangle", RoundedRectangle(200, 100, 40)},
        {"circle", EllipseShape(100, 100)},
        {"wide ellipse", EllipseShape(200, 100)},
        {"triangle", Triangle(false)},
        {"upside-down triangle", Triangle(true)},
        {"right triangle", RightTriangle(false)},
        {"mirrored right triangle", RightTriangle(true)},
        {"diamond", Diamond()},
        {"parallelogram", Parallelogram()},
        {"trapezoid", Trapezoid()},
        {"pentagon", PolygonShape(Regular(5, 50, 52, 50, 50))},
        {"hexagon", PolygonShape(Regular(6, 50, 50, 50, 50, 0))},
        {"octagon", PolygonShape(Regular(8, 50, 50, 50, 50, 22.5))},
        {"decagon", PolygonShape(Regular(10, 50, 50, 50, 50))},
        {"dodecagon", PolygonShape(Regular(12, 50, 50, 50, 50, 15))},
        {"plus", Plus()},
        {"square frame", Frame(1, 0)},
        {"rounded frame", Frame(2, 30)},
        {"ring", Ring(15)},
        {"moon", Moon()},
        {"heart", Heart()},
        {"cloud", Cloud()},
        {"lightning", Lightning()},
        {"right arrow", Arrow(0)},
        {"down arrow", Arrow(1)},
        {"left arrow", Arrow(2)},
        {"up arrow", Arrow(3)},
        {"left-right arrow", DoubleArrow(false)},
        {"up-down arrow", DoubleArrow(true)},
        {"chevron", Chevron(false)},
        {"left chevron", Chevron(true)},
        {"home plate", HomePlate()},
        {"notched arrow", NotchedArrow()},
        {"four-way arrow", QuadArrow()},
        {"four-point star", FourPointStar()},
        {"five-point star", StarShape(5, 0.38)},
        {"six-point star", StarShape(6, 0.5)},
        {"eight-point star", StarShape(8, 0.45)},
        {"ten-point star", StarShape(10, 0.55)},
        {"twelve-point star", StarShape(12, 0.6)},
        {"seal", StarShape(14, 0.82)},
        {"rectangle callout", Callout(1, false)},
        {"rounded callout", Callout(2, false)},
        {"oval callout", Callout(3, false)},
        {"right rectangle callout", Callout(1, true)},
        {"thought bubble", ThoughtBubble()},
        {"plaque", Plaque()},
        {"snipped square", SnipCorners()},
        {"folded corner", FoldedCorner()},
        {"tag", Tag()},
        {"pie", Pie()},
        {"half disc", HalfDisc()},
        {"quarter disc", QuarterDisc()},
        {"no symbol", NoSymbol()},
        {"can", Can()},
        {"cube outline", CubeOutline()},
        {"teardrop", Teardrop()},
        {"badge", Badge()},
        {"banner", Banner()},
        {"pennant", Pennant()},
        // Two colours.
        {"inset square", Inset(1, 0)},
        {"inset rounded square", Inset(2, 30)},
        {"inset circle", Inset(3, 0)},
        {"two-colour can", TwoCan()},
        {"cube", TwoCube()},
        {"page with folded corner", TwoFolded()},
        {"double frame", TwoFrame()},
        {"target", Target()},
        {"split square", Split(1, false)},
        {"split circle", Split(3, true)},
        {"star with a centre", StarWithCentre(5)},
        {"striped arrow", StripedArrow()},
        {"flag", Flag()},
        {"shield", Shield()},
        {"pill", Pill()},
        {"speech bubble", SpeechBubble()},
        {"checker", Checker()},
        {"stripes", Stripes()},
        {"diamond in a square", DiamondInSquare()},
        {"sun", Sun()},
        {"tag with a hole", TagWithHole()},
        {"window", WindowPane()},
        {"bevelled square", Bevel()},
        {"two-colour heart", HeartTwo()},
        {"button", Button()},
    };
}

// ---- Checks --------------------------------------------------------------------------------
inline int PointTotal(const ShapeDefinition &d) {
    // Adds up the slots of the count array, not just the first totShape; unused ones were zeroed
    // and add nothing.
    long total = 0;
    for (int32_t c : d.body.pointCounts)
        total += c;
    return int(total);
}

// Gives the number of the last part with some extent, not a tally: a part that is empty in both
// directions still counts if a later one is not. A part with only zero width or only zero height
// counts as used.
inline int PartsUsed(const ShapeDefinition &d) {
    int used = 0;
    for (int p = 0; p < 8; p++)
        if (d.body.parts[p].right != d.body.parts[p].left || d.body.parts[p].bottom != d.body.parts[p].top)
            used = p + 1;
    return used;
}

// Why a coordinate reference names nothing; "" when it names a part edge or a point.
inline std::string CheckReference(const ShapeDefinition &d, int index, int selector) {
    if (index < 0) {
        // Part -1 is the first, so -index compares directly with the 1-based count. Index 0
        // belongs to neither parts nor points and is refused below.
        if (-index > PartsUsed(d))
            return "names a part that is not there";
        if (selector < -4 || selector > -1)
            return "a part with a point's selector";
        return "";
    }
    if (index == 0 || index > PointTotal(d))
        return "names a point that is not there";
    if (selector != 1 && selector != 2)
        return "a point with a part's selector";
    return "";
}

// Call it only after CheckReference has returned "" for the same pair, because index and selector
// are used directly as array positions. For example, (-2, -3) reads the right edge of part 2, and
// (3, 2) the y of point 3.
inline int ReferenceValue(const ShapeDefinition &d, int index, int selector) {
    if (index < 0) {
        const ShapePart &p = d.body.parts[-index - 1];
        const int32_t edges[4] = {p.left, p.top, p.right, p.bottom};
        return edges[-selector - 1];
    }
    const ShapePoint &p = d.body.tail.points[index - 1];
    return selector == 1 ? p.x : p.y;
}

// Every problem of the row, one per line; "" when it passes.
inline std::string CheckRow(const Row &row) {
    const ShapeDefinition &d = row.shape.definition();
    const bool kindB = row.shape.kind() == kKindB;
    std::string problems;
    // Appends and carries on, so one run reports the faults of a row together; shape_gen joins the
    // text of the rows and writes files only if it is empty.
    auto fail = [&](const std::string &why) { problems += std::string(row.name) + ": " + why + "\n"; };
    if (d.orgW <= 0 || d.orgH <= 0 || d.defW <= 0 || d.defH <= 0)
        fail("design and default sizes must be positive");
    if (d.totAdjust < 0 || d.totAdjust > 4)
        fail("more than four handles");
    if (d.body.totShape < 0 || d.body.totShape > 4)
        fail("more than four polygons");
    for (int32_t c : d.body.pointCounts)
        if (c < 0)
            fail("a negative point count");
    // The limit depends on the kind and matches the one shape_gen passes to the writer for the
    // same row.
    if (PointTotal(d) > (kindB ? kShapePointsB : kShapePointsA))
        fail("more points than the record holds");
    if (d.body.opr[0] == 0 || (d.body.opr[0] > 9))
        fail("the program ends before it starts");
    bool painted = false;
    // Stops at the first zero, at a code of 10 or more, or after twelve codes, so the later tests
    // see only negative codes and 1 to 9.
    for (int k = 0; k < 12 && d.body.opr[k] != 0 && d.body.opr[k] < 10; k++) {
        const int code = d.body.opr[k];
        if (code < 0) {
            painted = true;
            // Kind A's paint codes must be -1000 or lower; kFill1, -1001, passes.
            if (!kindB && code > -1000)
                fail("a paint code outside the kind's range");
        } else if (code == 9 ? d.body.totShape == 0 : code > PartsUsed(d)) {
            fail("the program names a part that is not there");
        }
    }
    if (!painted)
        fail("the program paints nothing");
    // The second bound keeps the loop within four handles even when totAdjust has just been
    // reported as too large.
    for (int a = 0; a < d.totAdjust && a < 4; a++) {
        const ShapeAdjustHandle &h = d.handles[a];
        const std::string why = CheckReference(d, h.adjIdx, h.adjXY);
        if (!why.empty()) {
            fail("handle " + std::to_string(a + 1) + " " + why);
            // The reference is not usable, so ReferenceValue below must not be reached with it.
            continue;
        }
        if (h.adjMin >= h.adjMax)
            fail("handle " + std::to_string(a + 1) + " has an empty range");
        const int value = ReferenceValue(d, h.adjIdx, h.adjXY);
        // Both limits are allowed as starting values; Pennant starts on its maximum.
        if (value < h.adjMin || value > h.adjMax)
            fail("handle " + std::to_string(a + 1) + " starts outside its range");
        // Goes over the link slots, where target 0 means unused. Links have no range of their own,
        // so only their references are checked.
        for (const ShapeAdjustLink &l : h.links)
            if (l.target != 0 && !CheckReference(d, l.target, l.selector).empty())
                fail("handle " + std::to_string(a + 1) + " link " + CheckReference(d, l.target, l.selector));
    }
    return problems;
}

// Every row's shape type id: 1 + row for kind A, 10001 + row for kind B.
inline int TypeIdOf(const Row &row, int index) {
    // The index is the row's position in the whole table, not within its kind, so the first kind B
    // row does not start at 10001.
    return (row.shape.kind() == kKindB ? 10001 : 1) + index;
}

} // namespace shape_table
