// Paints a character layer's coverage buffer (one signed 32-bit value 0..255 a pixel, rows
// without padding) into raw pixel memory with a colour or gradient fill, blending each pixel
// by its coverage, the fill's transparency and the optional bevel shading. Members exist for
// 32-bit pixels (blue, green, red, fourth byte; rows of the destination width) and 24-bit
// pixels (blue, green, red; rows of RoundUpToEven(destination width)).
//
// All computation is in double precision; results go back to 8 bits by truncation toward zero.
#pragma once

#include <cstdint>

#include "core/document/records.h"

// Every fill member takes these arguments. The destination height is not used; the caller
// guarantees the coverage rectangle lies inside the destination. gradientHeight and rowOffset
// give the vertical frame of vertical/circular gradients (frame top at buffer row -rowOffset).
// bevelStyle -1 (and bevelShade null) means no bevel. The fill record may be rewritten (a
// Linear angle is normalised in place).
#define COVERAGE_FILL_ARGS                                                                                   \
    int32_t destWidth, int32_t destHeight, uint8_t *dest, int32_t coverageWidth, int32_t coverageHeight,     \
        const int32_t *coverage, int32_t destX, int32_t destY, int32_t gradientHeight, int32_t rowOffset,    \
        ColorFillRecord *fill, int32_t bevelStyle, const int32_t *bevelShade

// Dispatches on the screen depth (32 against anything else) and the fill kind; nothing is
// painted while the render engine is not ready, for a kind outside 0..5, or without buffers.
void FillCoverageWithColor(COVERAGE_FILL_ARGS);

// Solid: stop 0's colour and transparency on every covered pixel.
void FillCoverageSolid32(COVERAGE_FILL_ARGS);
void FillCoverageSolid24(COVERAGE_FILL_ARGS);

namespace render {

// A colour and transparency found for a pixel.
struct FillColor {
    int32_t r, g, b;
    int32_t t; // 0 opaque .. 255 clear
};

// The colour of a stop (COLORREF red in the low byte).
FillColor StopColor(const ColorStop &stop);

// Number of stops a fill uses: its count clamped to 1..7 (the record holds seven).
int UsedStopCount(const ColorFillRecord *fill);

// Interpolates count entries (stops[i] with boundary bounds[i], ascending) at coordinate s:
// before bounds[0] the first entry, at or beyond the last boundary the last entry (and
// *beyondLast = true when given), otherwise linear between the two neighbours with truncation.
FillColor InterpolateStops(const ColorStop *const *stops, const double *bounds, int count, double s,
                           bool *beyondLast = nullptr);

// The interpolation itself, for callers that keep the stops' colours at hand: colorAt(i)
// gives entry i's colour. Every gradient interpolates through this one rule.
template <class ColorAt>
inline FillColor InterpolateStopColors(ColorAt colorAt, const double *bounds, int count, double s,
                                       bool *beyondLast = nullptr) {
    int k = 0;
    while (k < count && !(bounds[k] > s))
        ++k;
    if (beyondLast)
        *beyondLast = k == count;
    if (k == count)
        return colorAt(count - 1);
    if (k == 0)
        return colorAt(0);
    const double span = bounds[k] - bounds[k - 1];
    const double f = span == 0.0 ? 1.0 : (s - bounds[k - 1]) / span;
    const double rest = 1.0 - f;
    const FillColor hi = colorAt(k);
    const FillColor lo = colorAt(k - 1);
    FillColor out;
    out.t = static_cast<int32_t>(hi.t * f + lo.t * rest);
    out.r = static_cast<int32_t>(hi.r * f + lo.r * rest);
    out.g = static_cast<int32_t>(hi.g * f + lo.g * rest);
    out.b = static_cast<int32_t>(hi.b * f + lo.b * rest);
    return out;
}

// Applies the bevel shading rule for coverage c and shade m to a colour.
FillColor ApplyBevel(FillColor color, int32_t c, int32_t m, int32_t bevelStyle);

// Composes colour over one pixel with coverage c (> 0): bevel shading, then the blend weight
// a = (255 - t) * c / 65025 on every channel (and on the fourth byte of 32-bit pixels).
void ComposePixel32(uint8_t *pixel, FillColor color, int32_t c, int32_t m, int32_t bevelStyle);
void ComposePixel24(uint8_t *pixel, FillColor color, int32_t c, int32_t m, int32_t bevelStyle);

} // namespace render
