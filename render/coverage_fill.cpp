// The coverage fill entry, the composition and bevel rules shared by every fill kind, the
// stop interpolation of the gradients, and the Solid kind.
#include "render/coverage_fill.h"

#include <algorithm>

#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "render/coverage_gradient.h"
#include "render/engine.h"

namespace render {

// The colour is split from its low byte upwards, so 0x00336699 gives r 153, g 102 and b 51. The
// transparency is taken as stored; a value outside 0..255 is held to that range later, in
// PrepareCompose.
FillColor StopColor(const ColorStop &stop) {
    FillColor color;
    color.r = static_cast<int32_t>(stop.color & 0xFF);
    color.g = static_cast<int32_t>((stop.color >> 8) & 0xFF);
    color.b = static_cast<int32_t>((stop.color >> 16) & 0xFF);
    color.t = stop.transparency;
    return color;
}

// The lower limit matters as well: a count of 0 becomes 1, so callers can index stop 0 and stop
// count - 1 without a test.
int UsedStopCount(const ColorFillRecord *fill) {
    // The record holds seven stops; a damaged count must not read past them.
    return std::clamp<int>(fill->stopCount, 1, 7);
}

// The table of pointers lets a caller present the stops in another order without copying the
// record.
FillColor InterpolateStops(const ColorStop *const *stops, const double *bounds, int count, double s,
                           bool *beyondLast) {
    return InterpolateStopColors([stops](int i) { return StopColor(*stops[i]); }, bounds, count, s,
                                 beyondLast);
}

// The result replaces the stop's own transparency rather than adding to it. With c 100 and m 200,
// style 0 gives max(0, 55 - 100) = 0, and the other branch gives 200 + 100 - 255 = 45.
FillColor ApplyBevel(FillColor color, int32_t c, int32_t m, int32_t bevelStyle) {
    if (bevelStyle == -1)
        return color;
    if (bevelStyle == 0)
        color.t = std::max(0, (255 - m) - c);
    else
        color.t = std::max(0, m + c - 255);
    // Other styles change the transparency alone. Here m 200 takes 55 off each channel, so 60
    // drops to 5 and 40 stops at 0.
    if (bevelStyle == 0 || bevelStyle == 1) {
        const int32_t darken = 255 - m;
        color.r = std::max(0, color.r - darken);
        color.g = std::max(0, color.g - darken);
        color.b = std::max(0, color.b - darken);
    }
    return color;
}

namespace {

// Out-of-range inputs (damaged records, shade buffers) are held to 0..255 so the weight stays
// within 0..1 and every result fits a byte.
int32_t Clamp255(int32_t v) {
    return std::clamp(v, 0, 255);
}

// Returns the weight a, or a negative value when the pixel stays as it is.
double PrepareCompose(FillColor &color, int32_t c, int32_t m, int32_t bevelStyle) {
    // Coverage and shade are clamped before the bevel rule uses them, the colour after it. The
    // colour is a reference, so the caller blends the shaded and clamped values.
    c = Clamp255(c);
    color = ApplyBevel(color, c, Clamp255(m), bevelStyle);
    color.t = Clamp255(color.t);
    color.r = Clamp255(color.r);
    color.g = Clamp255(color.g);
    color.b = Clamp255(color.b);
    // 65025 is 255 x 255, which scales both factors to 0..1 at once: c 128 with t 51 gives 204 x
    // 128 / 65025, about 0.4.
    return ((255 - color.t) * c) / 65025.0;
}

// Fill 201 over old 100 at weight 0.25 gives 125.25, stored as 125.
uint8_t Blend(int32_t fill, uint8_t old, double a) {
    return static_cast<uint8_t>(static_cast<int32_t>(fill * a + old * (1.0 - a)));
}

} // namespace

// The fourth byte moves toward the transparency by the same weight: full coverage with t 0 sets it
// to 0, while t 255 gives weight 0 and leaves all four bytes alone.
void ComposePixel32(uint8_t *pixel, FillColor color, int32_t c, int32_t m, int32_t bevelStyle) {
    const double a = PrepareCompose(color, c, m, bevelStyle);
    pixel[0] = Blend(color.b, pixel[0], a);
    pixel[1] = Blend(color.g, pixel[1], a);
    pixel[2] = Blend(color.r, pixel[2], a);
    pixel[3] = Blend(color.t, pixel[3], a);
}

// There is no fourth byte to blend here; pixel[3] is already the blue of the next pixel.
void ComposePixel24(uint8_t *pixel, FillColor color, int32_t c, int32_t m, int32_t bevelStyle) {
    const double a = PrepareCompose(color, c, m, bevelStyle);
    pixel[0] = Blend(color.b, pixel[0], a);
    pixel[1] = Blend(color.g, pixel[1], a);
    pixel[2] = Blend(color.r, pixel[2], a);
}

} // namespace render

namespace {

// The colour is looked up once, since it does not depend on the position; coverage and shade share
// the index base + x.
template <bool Wide32>
void FillSolid(int32_t destWidth, uint8_t *dest, int32_t coverageWidth, int32_t coverageHeight,
               const int32_t *coverage, int32_t destX, int32_t destY, const ColorFillRecord *fill,
               int32_t bevelStyle, const int32_t *bevelShade) {
    if (!dest || !coverage || !fill || destWidth <= 0 || coverageWidth <= 0 || coverageHeight <= 0)
        return;
    const render::FillColor color = render::StopColor(fill->stops[0]);
    const int64_t stride = Wide32 ? int64_t(destWidth) * 4 : int64_t(RoundUpToEven(destWidth)) * 3;
    // Without a shade buffer m is 0 below, which styles 0 and 1 would turn into a darkening by
    // 255, that is black. Style -1 prevents this.
    const int32_t style = bevelShade ? bevelStyle : -1;
    for (int32_t y = 0; y < coverageHeight; ++y) {
        uint8_t *row = dest + (int64_t(destY) + y) * stride + int64_t(destX) * (Wide32 ? 4 : 3);
        const int64_t base = int64_t(y) * coverageWidth;
        for (int32_t x = 0; x < coverageWidth; ++x) {
            const int32_t c = coverage[base + x];
            // Uncovered pixels keep their bytes, and the composition is entered with c above 0 as
            // it requires.
            if (c <= 0)
                continue;
            const int32_t m = bevelShade ? bevelShade[base + x] : 0;
            if (Wide32)
                render::ComposePixel32(row + x * 4, color, c, m, style);
            else
                render::ComposePixel24(row + x * 3, color, c, m, style);
        }
    }
}

} // namespace

// The unnamed parameters are unused, but the signature must match the member tables of
// FillCoverageWithColor.
void FillCoverageSolid32(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                         int32_t coverageHeight, const int32_t *coverage, int32_t destX, int32_t destY,
                         int32_t, int32_t, ColorFillRecord *fill, int32_t bevelStyle,
                         const int32_t *bevelShade) {
    FillSolid<true>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY, fill, bevelStyle,
                    bevelShade);
}

void FillCoverageSolid24(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                         int32_t coverageHeight, const int32_t *coverage, int32_t destX, int32_t destY,
                         int32_t, int32_t, ColorFillRecord *fill, int32_t bevelStyle,
                         const int32_t *bevelShade) {
    FillSolid<false>(destWidth, dest, coverageWidth, coverageHeight, coverage, destX, destY, fill, bevelStyle,
                     bevelShade);
}

void FillCoverageWithColor(int32_t destWidth, int32_t destHeight, uint8_t *dest, int32_t coverageWidth,
                           int32_t coverageHeight, const int32_t *coverage, int32_t destX, int32_t destY,
                           int32_t gradientHeight, int32_t rowOffset, ColorFillRecord *fill,
                           int32_t bevelStyle, const int32_t *bevelShade) {
    if (RenderEngineState < 2 || !dest || !coverage || !fill)
        return;
    using Member = void (*)(COVERAGE_FILL_ARGS);
    // The index is the record's kind, so the order is part of the data format: 0 solid, 1 linear,
    // 2 circular, 3 rectangular, 4 rounded, 5 ellipse. Both tables must keep the same order, and
    // the range test below must match their length.
    static const Member members32[6] = {FillCoverageSolid32, FillCoverageLinear32,  FillCoverageCircular32,
                                        FillCoverageRect32,  FillCoverageRounded32, FillCoverageEllipse32};
    static const Member members24[6] = {FillCoverageSolid24, FillCoverageLinear24,  FillCoverageCircular24,
                                        FillCoverageRect24,  FillCoverageRounded24, FillCoverageEllipse24};
    const int kind = fill->kind;
    if (kind < 0 || kind > 5)
        return;
    const Member member = DisplayDepth.bitsPerPixel == 32 ? members32[kind] : members24[kind];
    member(destWidth, destHeight, dest, coverageWidth, coverageHeight, coverage, destX, destY, gradientHeight,
           rowOffset, fill, bevelStyle, bevelShade);
}
