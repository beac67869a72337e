// Geometry of the gradient kinds of the coverage fill: each finds a colour and transparency
// for a pixel and hands it to the shared composition (render/coverage_fill.cpp).
#include "render/coverage_gradient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/shell/draw_utils.h"

using render::FillColor;

namespace {

// The destination pixels under a coverage buffer and the per-pixel composition.
template <bool Wide32> struct Canvas {
    // Address of the destination pixel under coverage pixel (0, 0); the canvas borrows this memory
    // and the two buffers and frees nothing.
    uint8_t *origin = nullptr;
    // Bytes from one destination row to the next, which depends on the destination width and not
    // on the coverage width.
    int64_t stride = 0;
    const int32_t *coverage = nullptr;
    // Null when there is no bevel; otherwise it is indexed exactly like the coverage.
    const int32_t *shade = nullptr;
    int32_t w = 0, h = 0;
    int32_t style = -1;

    // Has to succeed before the other methods are used, since they check neither pointers nor
    // ranges. On false no field has been changed and the caller must paint nothing.
    bool Open(int32_t destWidth, uint8_t *dest, int32_t coverageWidth, int32_t coverageHeight,
              const int32_t *cov, int32_t destX, int32_t destY, const ColorFillRecord *fill,
              int32_t bevelStyle, const int32_t *bevelShade) {
        if (!dest || !cov || !fill || destWidth <= 0 || coverageWidth <= 0 || coverageHeight <= 0)
            return false;
        // Widened before the multiplication, so a large picture cannot overflow 32 bits in the
        // offsets built from it.
        stride = Wide32 ? int64_t(destWidth) * 4 : int64_t(RoundUpToEven(destWidth)) * 3;
        origin = dest + int64_t(destY) * stride + int64_t(destX) * (Wide32 ? 4 : 3);
        coverage = cov;
        shade = bevelShade;
        w = coverageWidth;
        h = coverageHeight;
        // A bevel style without its shade buffer cannot be applied.
        style = bevelShade ? bevelStyle : -1;
        return true;
    }
    // Coordinates are those of the coverage buffer; the destination offset is already contained in
    // origin. x and y must lie within w and h.
    uint8_t *At(int32_t x, int32_t y) const {
        return origin + int64_t(y) * stride + int64_t(x) * (Wide32 ? 4 : 3);
    }
    int32_t CoverageAt(int32_t x, int32_t y) const { return coverage[int64_t(y) * w + x]; }
    // Tests the coverage itself, so a fill may offer whole rows or columns. Fills with a costly
    // colour per pixel also test CoverageAt first, to avoid computing a colour that would be
    // dropped here.
    void Put(int32_t x, int32_t y, const FillColor &color) const {
        const int64_t i = int64_t(y) * w + x;
        const int32_t c = coverage[i];
        if (c <= 0)
            return;
        const int32_t m = shade ? shade[i] : 0;
        if (Wide32)
            render::ComposePixel32(At(x, y), color, c, m, style);
        else
            render::ComposePixel24(At(x, y), color, c, m, style);
    }
};

// Uses the enclosing function's parameters by name and returns from that function when Open
// refuses, so it fits only void functions that have parameters with exactly these names.
#define OPEN_CANVAS(cv)                                                                                      \
    if (!(cv).Open(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY, fill, bevelStyle, \
                   bevelShade))                                                                              \
    return

// Stop table in stop order, boundaries length x position / 3600.
int ForwardStops(const ColorFillRecord *fill, double length, const ColorStop **stops, double *bounds) {
    // The caller's arrays must hold seven entries, the most this count can be.
    const int count = render::UsedStopCount(fill);
    for (int k = 0; k < count; ++k) {
        stops[k] = &fill->stops[k];
        // A stop at position 900 on a length of 200 gets the boundary 50. The boundaries ascend
        // only if the positions do, and the search in InterpolateStopColors depends on that order.
        bounds[k] = length * fill->stops[k].position / 3600.0;
    }
    return count;
}

// Whole-number sizes times positions are products of integers; widened so a huge size
// cannot overflow.
int ForwardStopsInt(const ColorFillRecord *fill, int32_t length, const ColorStop **stops, double *bounds) {
    const int count = render::UsedStopCount(fill);
    for (int k = 0; k < count; ++k) {
        stops[k] = &fill->stops[k];
        // A length of 1000000 at position 3600 makes a product of 3600000000, beyond a signed
        // 32-bit integer; the division then keeps the fraction.
        bounds[k] = double(int64_t(length) * fill->stops[k].position) / 3600.0;
    }
    return count;
}

// Reversed and mirrored: entry j is stop count - 1 - j at length x (3600 - position) / 3600.
int MirroredStopsInt(const ColorFillRecord *fill, int32_t length, const ColorStop **stops, double *bounds) {
    const int count = render::UsedStopCount(fill);
    for (int j = 0; j < count; ++j) {
        // Taking the stops backwards keeps the boundaries ascending after the mirroring. Stops at
        // 0 and 3600 on a length of 100 become stop 1 at 0 and stop 0 at 100. Mirroring the
        // positions without reversing the order would make them descend.
        const ColorStop &stop = fill->stops[count - 1 - j];
        stops[j] = &stop;
        bounds[j] = double(int64_t(length) * (3600 - stop.position)) / 3600.0;
    }
    return count;
}

// The colour depends on the row alone, so it is interpolated once a row and Put sorts out the
// uncovered pixels.
template <bool Wide32>
void LinearVertical(int32_t destWidth, uint8_t *dest, int32_t coverageWidth, int32_t coverageHeight,
                    const int32_t *coverage, int32_t destX, int32_t destY, int32_t gradientHeight,
                    int32_t rowOffset, ColorFillRecord *fill, int32_t bevelStyle, const int32_t *bevelShade) {
    Canvas<Wide32> cv;
    OPEN_CANVAS(cv);
    const ColorStop *stops[7];
    double bounds[7];
    // At 180 the first stop belongs to the bottom of the frame, at 0 to the top. The comparison is
    // exact, so the angle must already be normalised.
    const int count = fill->rotation == 180 ? MirroredStopsInt(fill, gradientHeight, stops, bounds)
                                            : ForwardStopsInt(fill, gradientHeight, stops, bounds);
    for (int32_t y = 0; y < cv.h; ++y) {
        // The sum turns a buffer row into a row of the gradient's frame. With rowOffset 30, buffer
        // row 0 takes the colour at 30, so a buffer can show a part of a taller gradient.
        const FillColor color = render::InterpolateStops(stops, bounds, count, double(y) + rowOffset);
        for (int32_t x = 0; x < cv.w; ++x)
            cv.Put(x, y, color);
    }
}

// The counterpart of LinearVertical for columns. The gradient spans the width of the coverage
// buffer, so no frame offset is needed.
template <bool Wide32>
void LinearHorizontal(int32_t destWidth, uint8_t *dest, int32_t coverageWidth, int32_t coverageHeight,
                      const int32_t *coverage, int32_t destX, int32_t destY, ColorFillRecord *fill,
                      int32_t bevelStyle, const int32_t *bevelShade) {
    Canvas<Wide32> cv;
    OPEN_CANVAS(cv);
    const ColorStop *stops[7];
    double bounds[7];
    // At 90 the first stop is at the right edge, at 270 at the left.
    const int count = fill->rotation == 90 ? MirroredStopsInt(fill, cv.w, stops, bounds)
                                           : ForwardStopsInt(fill, cv.w, stops, bounds);
    // Columns form the outer loop so that one interpolation serves a whole column.
    for (int32_t x = 0; x < cv.w; ++x) {
        const FillColor color = render::InterpolateStops(stops, bounds, count, double(x));
        for (int32_t y = 0; y < cv.h; ++y)
            cv.Put(x, y, color);
    }
}

// Projects each pixel on the gradient's direction, measured from the corner where the first stop
// lies, and looks up the colour at that distance. Multiples of 90 degrees are sent elsewhere by
// the Linear dispatchers, so the angle used here is strictly between the axes.
template <bool Wide32>
void LinearOblique(int32_t destWidth, uint8_t *dest, int32_t coverageWidth, int32_t coverageHeight,
                   const int32_t *coverage, int32_t destX, int32_t destY, int32_t gradientHeight,
                   int32_t rowOffset, ColorFillRecord *fill, int32_t bevelStyle, const int32_t *bevelShade) {
    Canvas<Wide32> cv;
    OPEN_CANVAS(cv);
    // Expected within 0..359; the branches below have no case of their own for values outside it.
    const int angle = fill->rotation;
    // Quadrant: the first-stop corner is right for angles below 180, bottom for 91..269.
    int b;
    // Together these name the starting corner, while b carries the slope. Folding the four
    // quadrants onto one slope means that the projection below is written once, with positive
    // tangent and cosine.
    bool fromRight, fromBottom;
    if (angle < 90) {
        // 45 degrees starts at the top right with b 45.
        b = angle, fromRight = true, fromBottom = false;
    } else if (angle < 180) {
        // 135 degrees starts at the bottom right, again with b 45.
        b = 180 - angle, fromRight = true, fromBottom = true;
    } else if (angle < 270) {
        // 225 degrees gives b 405, which is 45 plus a full turn, so tangent and cosine are
        // practically those of 45. The start is at the bottom left.
        b = angle + 180, fromRight = false, fromBottom = true;
    } else {
        // 315 degrees starts at the top left with b 45.
        b = 360 - angle, fromRight = false, fromBottom = false;
    }
    // The historical value of pi keeps the gradients where documents expect them.
    const double rad = b * 3.141592 / 180.0;
    const double tg = std::tan(rad);
    const double cs = std::cos(rad);
    // The extent of the whole frame along the gradient, equal to height x cosine + width x sine. A
    // frame of 100 by 100 at 45 degrees gives about 141.4, its diagonal.
    const double length = (gradientHeight + cv.w * tg) * cs;
    const ColorStop *stops[7];
    double bounds[7];
    const int count = ForwardStops(fill, length, stops, bounds);
    // Rows of the frame that lie between its starting edge and this buffer. With a frame of 100, a
    // buffer of 40 rows and rowOffset 10, that is 10 from the top or 50 from the bottom.
    const double start = fromBottom ? double(gradientHeight - rowOffset - cv.h) : double(rowOffset);
    for (int32_t y = 0; y < cv.h; ++y) {
        // Row distance from the starting edge of the buffer, 0 for the nearest row.
        const int32_t r = fromBottom ? cv.h - 1 - y : y;
        for (int32_t x = 0; x < cv.w; ++x) {
            if (cv.CoverageAt(x, y) <= 0)
                continue;
            // Column distance from the starting side, running 1..w: with w 10 and the start at the
            // right, x 9 gives 1 and x 0 gives 10.
            const int32_t u = fromRight ? cv.w - x : x + 1;
            // The same projection as for length, applied to one pixel; start is added as rows,
            // hence multiplied by the cosine only.
            const double s = (r + u * tg) * cs + start * cs;
            cv.Put(x, y, render::InterpolateStops(stops, bounds, count, s));
        }
    }
}

// Brings the angle into 0..359 in the record itself, because the linear fills read it again from
// there. The second remainder is needed since C++ keeps the sign: -90 becomes 270, 450 becomes 90,
// and -360 becomes 0 rather than 360.
void NormaliseAngle(ColorFillRecord *fill) {
    if (fill->rotation < 0 || fill->rotation > 359)
        fill->rotation = static_cast<int16_t>(((fill->rotation % 360) + 360) % 360);
}

// The first stop lies at the centre and the stop distances are scaled by the distance to a far
// corner of the buffer.
template <bool Wide32>
void Circular(int32_t destWidth, uint8_t *dest, int32_t coverageWidth, int32_t coverageHeight,
              const int32_t *coverage, int32_t destX, int32_t destY, int32_t gradientHeight,
              int32_t rowOffset, ColorFillRecord *fill, int32_t bevelStyle, const int32_t *bevelShade) {
    Canvas<Wide32> cv;
    OPEN_CANVAS(cv);
    // The centre is given in percent: centerX 25 on a width of 200 is column 50.
    const int64_t cx = static_cast<int64_t>(double(int64_t(fill->centerX) * cv.w) / 100.0);
    // The vertical centre is a percentage of the frame, then moved into buffer rows. It may fall
    // outside the buffer, even below zero, which the signed distances below allow.
    const int64_t cy =
        static_cast<int64_t>(double(int64_t(fill->centerY) * gradientHeight) / 100.0) - rowOffset;
    // Distance to the farther side: on a width of 200, centre 50 gives 150 and centre 120 gives
    // 120. Using the nearer side would let the gradient end before the far corner.
    const int64_t dx = cx < cv.w / 2 ? cv.w - cx : cx;
    const int64_t dy = cy < cv.h / 2 ? cv.h - cy : cy;
    // A centred gradient on 80 by 60 has dx 40 and dy 30, so position 3600 lies at distance 50.
    // The squares are formed in 64 bits.
    const double radius = std::sqrt(double(dx * dx + dy * dy));
    const ColorStop *stops[7];
    double bounds[7];
    const int count = render::UsedStopCount(fill);
    for (int k = 0; k < count; ++k) {
        stops[k] = &fill->stops[k];
        bounds[k] = fill->stops[k].position * radius / 3600.0;
    }
    for (int32_t y = 0; y < cv.h; ++y) {
        for (int32_t x = 0; x < cv.w; ++x) {
            if (cv.CoverageAt(x, y) <= 0)
                continue;
            // Both differences are signed 64-bit values; squaring removes the sign, so the order
            // of the operands does not matter.
            const int64_t ex = x - cx, ey = y - cy;
            const double s = std::sqrt(double(ex * ex + ey * ey));
            cv.Put(x, y, render::InterpolateStops(stops, bounds, count, s));
        }
    }
}

// Paints nested rectangles by depth d, the distance from the edge in pixels. The last stop is at
// the edge and the first in the middle, so the stops are walked backwards from outside to inside.
template <bool Wide32>
void RectRings(int32_t destWidth, uint8_t *dest, int32_t coverageWidth, int32_t coverageHeight,
               const int32_t *coverage, int32_t destX, int32_t destY, ColorFillRecord *fill,
               int32_t bevelStyle, const int32_t *bevelShade) {
    Canvas<Wide32> cv;
    OPEN_CANVAS(cv);
    const int32_t w = cv.w, h = cv.h;
    // Half the shorter side, rounded up so that an odd side keeps its middle line: a width of 5
    // gives depths 0, 1 and 2, and depth 2 is the single middle column.
    const int32_t half = w < h ? (w + 1) / 2 : (h + 1) / 2;
    const int count = render::UsedStopCount(fill);
    // Ring boundaries in depth, from the edge (0) to the middle (half).
    int64_t ring[9];
    // Nine entries suffice for seven stops plus the two ends, the highest index being count + 1 =
    // 8. Stops at 0 and 3600 with half 50 give 0, 0, 50, 50, so the band between the two stops
    // takes all the depth.
    ring[0] = 0;
    for (int i = 1; i <= count; ++i)
        ring[i] = (int64_t(half) * (3600 - fill->stops[count - i].position)) / 3600;
    // Closes the innermost band, which is filled when the first stop's position is above 0.
    ring[count + 1] = half;
    // Colour at depth d inside band i, where band i runs from ring[i] up to ring[i + 1].
    auto colorAt = [&](int i, int32_t d) {
        // Outside the last stop's ring its colour continues unchanged to the edge.
        if (i == 0)
            return render::StopColor(fill->stops[count - 1]);
        // Likewise the first stop's colour fills the middle. This test and the one above also keep
        // the stop indices below within the record.
        if (i == count)
            return render::StopColor(fill->stops[0]);
        const int64_t span = ring[i + 1] - ring[i];
        // The share of the inner stop: 0 at the outer ring, 0.5 at depth 25 in a band from 0 to
        // 50. An empty band must not lead to a division by zero.
        const double f = span == 0 ? 1.0 : double(d - ring[i]) / double(span);
        const FillColor inner = render::StopColor(fill->stops[count - i - 1]);
        const FillColor outer = render::StopColor(fill->stops[count - i]);
        FillColor out;
        out.t = static_cast<int32_t>(inner.t * f + outer.t * (1.0 - f));
        out.r = static_cast<int32_t>(inner.r * f + outer.r * (1.0 - f));
        out.g = static_cast<int32_t>(inner.g * f + outer.g * (1.0 - f));
        out.b = static_cast<int32_t>(inner.b * f + outer.b * (1.0 - f));
        return out;
    };
    // There is one band more than there are stops. Bands whose limits coincide paint nothing,
    // because the loops over d do not run.
    for (int i = 0; i <= count; ++i) {
        // Out-of-range positions must not move a line outside the buffer.
        const int32_t from = static_cast<int32_t>(std::max<int64_t>(ring[i], 0));
        const int32_t to = static_cast<int32_t>(std::min<int64_t>(ring[i + 1], half));
        // The top and bottom lines of each rectangle, shortened by d at both ends.
        for (int32_t d = from; d < to; ++d) {
            const FillColor color = colorAt(i, d);
            for (int32_t x = d; x <= w - 1 - d; ++x)
                cv.Put(x, d, color);
            for (int32_t x = d; x <= w - 1 - d; ++x)
                cv.Put(x, h - 1 - d, color);
        }
        // The left and right columns of the same rectangles, with the same colour per depth.
        for (int32_t d = from; d < to; ++d) {
            const FillColor color = colorAt(i, d);
            for (int32_t y = d; y <= h - 1 - d; ++y)
                cv.Put(d, y, color);
            for (int32_t y = d; y <= h - 1 - d; ++y)
                cv.Put(w - 1 - d, y, color);
        }
    }
}

// Measures each pixel's distance from the centre line of a capsule lying along the longer side.
// The first stop is on that line, and position 3600 is the outline.
template <bool Wide32>
void RoundedCapsule(int32_t destWidth, uint8_t *dest, int32_t coverageWidth, int32_t coverageHeight,
                    const int32_t *coverage, int32_t destX, int32_t destY, ColorFillRecord *fill,
                    int32_t bevelStyle, const int32_t *bevelShade) {
    Canvas<Wide32> cv;
    OPEN_CANVAS(cv);
    // The radius of the round ends and half the thickness; kept as a fraction so that odd sizes
    // stay centred.
    const double half = std::min(cv.w, cv.h) / 2.0;
    // Length of the straight part. A buffer of 100 by 40 has half 20 and extra 60, so the centres
    // of the ends lie at 20 and 80; a square one has extra 0 and becomes a circle.
    const int32_t extra = std::abs(cv.w - cv.h);
    const ColorStop *stops[7];
    double bounds[7];
    const int count = ForwardStops(fill, half, stops, bounds);
    // Distance at which the last stop is reached; from there to the outline the fill fades out.
    const double rim = bounds[count - 1];
    for (int32_t y = 0; y < cv.h; ++y) {
        for (int32_t x = 0; x < cv.w; ++x) {
            // Along the centre line (a) and across it (b).
            const double a = cv.w >= cv.h ? x : y;
            const double b = cv.w >= cv.h ? y : x;
            double s;
            // Beside the straight part only the offset across the line counts.
            if (a > half && a < half + extra) {
                s = std::fabs(b - half);
            } else {
                // In the ends the distance is taken from the nearer end's centre. In the 100 by 40
                // case, x 90 and y 20 are 10 away from the centre at 80.
                const double end = a <= half ? half : half + extra;
                s = std::sqrt((a - end) * (a - end) + (b - half) * (b - half));
            }
            // This test must come before the coverage test, or uncovered pixels outside the
            // capsule would not be marked.
            if (s > half) {
                // Outside the capsule the 32-bit pixel is marked clear, covered or not.
                if (Wide32)
                    cv.At(x, y)[3] = 255;
                continue;
            }
            // Inside the capsule, uncovered pixels stay untouched, fourth byte included.
            if (cv.CoverageAt(x, y) <= 0)
                continue;
            bool beyond = false;
            FillColor color = render::InterpolateStops(stops, bounds, count, s, &beyond);
            // Past the last stop its colour stays and its transparency grows to 255 at the
            // outline. With half 20, rim 15 and s 18, g is 0.6 and 153 is added.
            if (beyond) {
                // When the last stop sits exactly on the outline there is no room to fade; the
                // pixel there becomes clear and the division by zero is avoided.
                const double g = half == rim ? 1.0 : (s - rim) / (half - rim);
                color.t = std::min(255, color.t + static_cast<int32_t>(255.0 * g));
            }
            cv.Put(x, y, color);
        }
    }
}

// Works with the squared relative distance from the centre, so no square root is needed and the
// shape follows the proportions of the buffer.
template <bool Wide32>
void EllipseRings(int32_t destWidth, uint8_t *dest, int32_t coverageWidth, int32_t coverageHeight,
                  const int32_t *coverage, int32_t destX, int32_t destY, ColorFillRecord *fill,
                  int32_t bevelStyle, const int32_t *bevelShade) {
    Canvas<Wide32> cv;
    OPEN_CANVAS(cv);
    const ColorStop *stops[7];
    double bounds[7];
    const int count = render::UsedStopCount(fill);
    for (int k = 0; k < count; ++k) {
        stops[k] = &fill->stops[k];
        // The positions serve as boundaries without scaling, since s below is brought to the same
        // 0..3600 scale.
        bounds[k] = fill->stops[k].position;
    }
    // Both are at least 0.5, because Open rejects empty buffers, so the divisions below are
    // defined.
    const double hw = cv.w / 2.0, hh = cv.h / 2.0;
    for (int32_t y = 0; y < cv.h; ++y) {
        // Runs from 1 at the top edge through 0 in the middle, and depends on the row alone.
        const double qy = (hh - y) / hh;
        for (int32_t x = 0; x < cv.w; ++x) {
            if (cv.CoverageAt(x, y) <= 0)
                continue;
            const double qx = (hw - x) / hw;
            // The middle of an edge gives 3600 and a corner up to 7200, which takes the last
            // stop's colour. Because of the square, a point halfway to the edge gives 900 and not
            // 1800, so colours change faster toward the outside.
            const double s = (qx * qx + qy * qy) * 3600.0;
            cv.Put(x, y, render::InterpolateStops(stops, bounds, count, s));
        }
    }
}

} // namespace

// The public members fix the pixel size of the shared template and drop the unused destination
// height. This one can be called directly only with a normalised angle, as any value but 180 is
// drawn like 0.
void FillCoverageLinearVertical32(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                                  int32_t coverageHeight, const int32_t *coverage, int32_t destX,
                                  int32_t destY, int32_t gradientHeight, int32_t rowOffset,
                                  ColorFillRecord *fill, int32_t bevelStyle, const int32_t *bevelShade) {
    LinearVertical<true>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY,
                         gradientHeight, rowOffset, fill, bevelStyle, bevelShade);
}
void FillCoverageLinearVertical24(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                                  int32_t coverageHeight, const int32_t *coverage, int32_t destX,
                                  int32_t destY, int32_t gradientHeight, int32_t rowOffset,
                                  ColorFillRecord *fill, int32_t bevelStyle, const int32_t *bevelShade) {
    LinearVertical<false>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY,
                          gradientHeight, rowOffset, fill, bevelStyle, bevelShade);
}
// The two unnamed parameters are the vertical frame, which has no influence on a horizontal
// gradient. Any angle but 90 is drawn like 270.
void FillCoverageLinearHorizontal32(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                                    int32_t coverageHeight, const int32_t *coverage, int32_t destX,
                                    int32_t destY, int32_t, int32_t, ColorFillRecord *fill,
                                    int32_t bevelStyle, const int32_t *bevelShade) {
    LinearHorizontal<true>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY, fill,
                           bevelStyle, bevelShade);
}
void FillCoverageLinearHorizontal24(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                                    int32_t coverageHeight, const int32_t *coverage, int32_t destX,
                                    int32_t destY, int32_t, int32_t, ColorFillRecord *fill,
                                    int32_t bevelStyle, const int32_t *bevelShade) {
    LinearHorizontal<false>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY, fill,
                            bevelStyle, bevelShade);
}
// Called directly, this needs a normalised angle that is no multiple of 90, because the tangent
// grows without useful bound near 90.
void FillCoverageLinearOblique32(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                                 int32_t coverageHeight, const int32_t *coverage, int32_t destX,
                                 int32_t destY, int32_t gradientHeight, int32_t rowOffset,
                                 ColorFillRecord *fill, int32_t bevelStyle, const int32_t *bevelShade) {
    LinearOblique<true>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY,
                        gradientHeight, rowOffset, fill, bevelStyle, bevelShade);
}
void FillCoverageLinearOblique24(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                                 int32_t coverageHeight, const int32_t *coverage, int32_t destX,
                                 int32_t destY, int32_t gradientHeight, int32_t rowOffset,
                                 ColorFillRecord *fill, int32_t bevelStyle, const int32_t *bevelShade) {
    LinearOblique<false>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY,
                         gradientHeight, rowOffset, fill, bevelStyle, bevelShade);
}

// Normalises the angle first and then chooses the geometry, so -90 reaches the horizontal member
// as 270. The record keeps the new angle after the call.
void FillCoverageLinear32(int32_t destWidth, int32_t destHeight, uint8_t *dest, int32_t coverageWidth,
                          int32_t coverageHeight, const int32_t *coverage, int32_t destX, int32_t destY,
                          int32_t gradientHeight, int32_t rowOffset, ColorFillRecord *fill,
                          int32_t bevelStyle, const int32_t *bevelShade) {
    // Tested here because the angle is read and written before Canvas::Open makes its own check.
    if (!fill)
        return;
    NormaliseAngle(fill);
    const int angle = fill->rotation;
    // The axis angles get members of their own, which interpolate once a row or column instead of
    // once a pixel and need no tangent.
    if (angle == 0 || angle == 180)
        FillCoverageLinearVertical32(destWidth, destHeight, dest, coverageWidth, coverageHeight, coverage,
                                     destX, destY, gradientHeight, rowOffset, fill, bevelStyle, bevelShade);
    else if (angle == 90 || angle == 270)
        FillCoverageLinearHorizontal32(destWidth, destHeight, dest, coverageWidth, coverageHeight, coverage,
                                       destX, destY, coverageWidth, 0, fill, bevelStyle, bevelShade);
    else
        FillCoverageLinearOblique32(destWidth, destHeight, dest, coverageWidth, coverageHeight, coverage,
                                    destX, destY, gradientHeight, rowOffset, fill, bevelStyle, bevelShade);
}
// The same choice as in FillCoverageLinear32; a change to the angle rules has to be made in both.
void FillCoverageLinear24(int32_t destWidth, int32_t destHeight, uint8_t *dest, int32_t coverageWidth,
                          int32_t coverageHeight, const int32_t *coverage, int32_t destX, int32_t destY,
                          int32_t gradientHeight, int32_t rowOffset, ColorFillRecord *fill,
                          int32_t bevelStyle, const int32_t *bevelShade) {
    if (!fill)
        return;
    NormaliseAngle(fill);
    const int angle = fill->rotation;
    if (angle == 0 || angle == 180)
        FillCoverageLinearVertical24(destWidth, destHeight, dest, coverageWidth, coverageHeight, coverage,
                                     destX, destY, gradientHeight, rowOffset, fill, bevelStyle, bevelShade);
    else if (angle == 90 || angle == 270)
        FillCoverageLinearHorizontal24(destWidth, destHeight, dest, coverageWidth, coverageHeight, coverage,
                                       destX, destY, coverageWidth, 0, fill, bevelStyle, bevelShade);
    else
        FillCoverageLinearOblique24(destWidth, destHeight, dest, coverageWidth, coverageHeight, coverage,
                                    destX, destY, gradientHeight, rowOffset, fill, bevelStyle, bevelShade);
}

// Needs the vertical frame, since the centre's height is a percentage of gradientHeight.
void FillCoverageCircular32(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                            int32_t coverageHeight, const int32_t *coverage, int32_t destX, int32_t destY,
                            int32_t gradientHeight, int32_t rowOffset, ColorFillRecord *fill,
                            int32_t bevelStyle, const int32_t *bevelShade) {
    Circular<true>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY, gradientHeight,
                   rowOffset, fill, bevelStyle, bevelShade);
}
void FillCoverageCircular24(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                            int32_t coverageHeight, const int32_t *coverage, int32_t destX, int32_t destY,
                            int32_t gradientHeight, int32_t rowOffset, ColorFillRecord *fill,
                            int32_t bevelStyle, const int32_t *bevelShade) {
    Circular<false>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY, gradientHeight,
                    rowOffset, fill, bevelStyle, bevelShade);
}
// The frame arguments are ignored: the rings follow the coverage rectangle, so a buffer showing
// part of a taller frame still gets a complete set.
void FillCoverageRect32(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                        int32_t coverageHeight, const int32_t *coverage, int32_t destX, int32_t destY,
                        int32_t, int32_t, ColorFillRecord *fill, int32_t bevelStyle,
                        const int32_t *bevelShade) {
    RectRings<true>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY, fill, bevelStyle,
                    bevelShade);
}
void FillCoverageRect24(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                        int32_t coverageHeight, const int32_t *coverage, int32_t destX, int32_t destY,
                        int32_t, int32_t, ColorFillRecord *fill, int32_t bevelStyle,
                        const int32_t *bevelShade) {
    RectRings<false>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY, fill, bevelStyle,
                     bevelShade);
}
// Unlike the other 32-bit members, this one also writes to pixels without coverage, namely the
// fourth byte outside the capsule.
void FillCoverageRounded32(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                           int32_t coverageHeight, const int32_t *coverage, int32_t destX, int32_t destY,
                           int32_t, int32_t, ColorFillRecord *fill, int32_t bevelStyle,
                           const int32_t *bevelShade) {
    RoundedCapsule<true>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY, fill,
                         bevelStyle, bevelShade);
}
// With three bytes a pixel there is no clear mark, so pixels outside the capsule are simply left
// alone.
void FillCoverageRounded24(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                           int32_t coverageHeight, const int32_t *coverage, int32_t destX, int32_t destY,
                           int32_t, int32_t, ColorFillRecord *fill, int32_t bevelStyle,
                           const int32_t *bevelShade) {
    RoundedCapsule<false>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY, fill,
                          bevelStyle, bevelShade);
}
// The ellipse is fitted to the coverage rectangle, so the frame arguments have no effect here
// either.
void FillCoverageEllipse32(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                           int32_t coverageHeight, const int32_t *coverage, int32_t destX, int32_t destY,
                           int32_t, int32_t, ColorFillRecord *fill, int32_t bevelStyle,
                           const int32_t *bevelShade) {
    EllipseRings<true>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY, fill,
                       bevelStyle, bevelShade);
}
void FillCoverageEllipse24(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                           int32_t coverageHeight, const int32_t *coverage, int32_t destX, int32_t destY,
                           int32_t, int32_t, ColorFillRecord *fill, int32_t bevelStyle,
                           const int32_t *bevelShade) {
    EllipseRings<false>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY, fill,
                        bevelStyle, bevelShade);
}
