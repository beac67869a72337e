/*
 * Applies a picture's bevel in place, as a border of four bands around an interior. The alpha pass
 * blends the bands and the interior with the background and tints the interior; the light pass
 * adds colour and shade to the bands. Both get the band geometry from WalkBands and the change
 * across the band from a table built with BevelProfileAmount. The pixel depth is a template
 * parameter, so 24 and 32 bits share the same walk. A pass reads and rewrites output, so running
 * it twice applies it twice.
 */
#include "render/picture_bevel.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "render/picture_composition.h"
#include "render/pixel_helpers.h"

namespace {

constexpr double kPi = 3.141592;

enum BandSide { SideTop, SideBottom, SideLeft, SideRight };

// Visits every band pixel as (x, y, d, side): top, bottom, left, right. The bands meet on
// the diagonals; the corner pixels of each ring belong to the left and right bands.
template <class Visit> void WalkBands(int w, int h, int wc, Visit visit) {
    // For w = 8, h = 6, wc = 2, the top band covers x 1..6 in row 0 and x 2..5 in row 1, while the
    // left band takes all of column 0 and y 1..4 of column 1.
    for (int i = 0; i < wc; ++i)
        for (int x = i + 1; x <= w - i - 2; ++x)
            visit(x, i, i, SideTop);
    // Here d runs from wc at the inner row down to 1 at the picture's edge, whereas the other
    // bands run from 0 at the edge to wc - 1.
    for (int i = 0; i < wc; ++i)
        for (int x = wc - i; x <= w - wc + i - 1; ++x)
            visit(x, h - wc + i, wc - i, SideBottom);
    for (int i = 0; i < wc; ++i)
        for (int y = i; y <= h - i - 1; ++y)
            visit(i, y, i, SideLeft);
    for (int i = 0; i < wc; ++i)
        for (int y = i; y <= h - i - 1; ++y)
            visit(w - 1 - i, y, i, SideRight);
}

template <class Visit> void WalkInterior(int w, int h, int wc, Visit visit) {
    for (int y = wc; y <= h - wc - 1; ++y)
        for (int x = wc; x <= w - wc - 1; ++x)
            visit(x, y);
}

size_t At(int x, int y, int w) {
    return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
}

int SideLight(const BevelRecord &b, int side) {
    switch (side) {
    case SideTop:
        return b.topShade;
    case SideBottom:
        return b.bottomShade;
    case SideLeft:
        return b.leftShade;
    default:
        return b.rightShade;
    }
}

} // namespace

int BevelEffectiveWidth(int width, int height, int bevelWidth) {
    if (bevelWidth <= 0 || width <= 0 || height <= 0)
        return 0;
    // Half sizes are rounded up, so opposite bands can close over an odd size. For 9 x 20 and a
    // bevel of 12, the halves are 5 and 10 and the result is 5. A result of 0 means that there is
    // no bevel to draw.
    const int halfW = (width + (width & 1)) / 2, halfH = (height + (height & 1)) / 2;
    int wc = bevelWidth;
    if (wc >= halfW)
        wc = halfW;
    if (wc >= halfH)
        wc = halfH;
    return wc;
}

int BevelProfileAmount(int profile, int d, int wc, int span) {
    if (wc <= 0)
        return 0;
    const float s = static_cast<float>(span) / static_cast<float>(wc);
    switch (profile) {
    case BevelQuarterSine:
        return static_cast<int>(std::sin(d * kPi / (2.0 * wc)) * span);
    case BevelArch:
        return static_cast<int>(std::sin(d * kPi / wc) * span);
    case BevelInvertedSine:
        return static_cast<int>((1.0 - std::sin(d * kPi / (2.0 * wc))) * span);
    case BevelQuarterCosine:
        return static_cast<int>(std::cos(d * kPi / (2.0 * wc)) * span);
    case BevelFalling:
        return span - static_cast<int>(static_cast<float>(d) * s);
    default:
        return static_cast<int>(static_cast<float>(d) * s);
    }
}

namespace {

// Profile amounts for d = 0..wc, worked out once per pass.
template <class Use> void WithProfile(int profile, int wc, int span, Use use) {
    // There are wc + 1 entries because the bottom band asks for d = wc. If the allocation fails,
    // use is not called and the bands stay as they are. The table is gone after the call, so use
    // must not keep the pointer.
    auto *table = new (std::nothrow) int[static_cast<size_t>(wc) + 1];
    if (!table)
        return;
    for (int d = 0; d <= wc; ++d)
        table[d] = BevelProfileAmount(profile, d, wc, span);
    use(table);
    delete[] table;
}

struct Pixels32 {
    uint32_t *out;
    const uint32_t *background;
    void Blend(size_t i, int weight) const { BlendPixel32(out + i, background[i], weight); }
    void Offset(size_t i, int r, int g, int b, int common) const {
        out[i] = OffsetPixelChannels32(out[i], 0, r, g, b, common);
    }
};

// Has the same interface as Pixels32, with i counted in pixels; the factor 3 turns it into a byte
// offset, which assumes rows without padding.
struct Pixels24 {
    uint8_t *out;
    const uint8_t *background;
    void Blend(size_t i, int weight) const { BlendPixel24(out + 3 * i, background + 3 * i, weight); }
    void Offset(size_t i, int r, int g, int b, int common) const {
        OffsetPixelChannels24(out + 3 * i, out + 3 * i, r, g, b, common);
    }
};

template <class P> void AlphaPass(int w, int h, const P &pixels, const BevelRecord &b) {
    const int wc = BevelEffectiveWidth(w, h, b.width);
    if (wc == 0)
        return;
    const int start = b.transparencyStart;
    // A straight profile from 20 to 80 with wc = 4 gives weight 20 at d = 0, 35 at d = 1 and 50 at
    // d = 2.
    WithProfile(b.profile, wc, b.transparencyEnd - start, [&](const int *profile) {
        WalkBands(w, h, wc, [&](int x, int y, int d, int) { pixels.Blend(At(x, y, w), start + profile[d]); });
    });
    WalkInterior(w, h, wc, [&](int x, int y) {
        const size_t i = At(x, y, w);
        // Blending comes first so that the colour offset applies in full and is not mixed with the
        // background.
        pixels.Blend(i, b.innerTransparency);
        pixels.Offset(i, b.innerRed, b.innerGreen, b.innerBlue, b.innerShade);
    });
}

template <class P> void LightPass(int w, int h, const P &pixels, const BevelRecord &b) {
    const int wc = BevelEffectiveWidth(w, h, b.width);
    if (wc == 0)
        return;
    const int span = b.shadeEnd - b.shadeStart;
    if (span == 0 && b.leftShade == 0 && b.topShade == 0 && b.rightShade == 0 && b.bottomShade == 0)
        return;
    WithProfile(b.profile, wc, span, [&](const int *profile) {
        WalkBands(w, h, wc, [&](int x, int y, int d, int side) {
            // Three shades add up: with shadeStart 10, shadeEnd 50, a top shade of 30, wc = 4 and
            // a straight profile, depth 2 of the top band gets 10 + 30 + 20 = 60.
            pixels.Offset(At(x, y, w), b.edgeRed, b.edgeGreen, b.edgeBlue,
                          b.shadeStart + SideLight(b, side) + profile[d]);
        });
    });
}

} // namespace

void ApplyBevelAlpha32(int width, int height, uint32_t *output, const uint32_t *background,
                       const BevelRecord *bevel) {
    if (output && background && bevel)
        AlphaPass(width, height, Pixels32{output, background}, *bevel);
}

// rowWidth serves both as the row stride and as the picture width, so the right band lies at the
// end of the row as passed.
void ApplyBevelAlpha24(int rowWidth, int height, uint8_t *output, const uint8_t *background,
                       const BevelRecord *bevel) {
    if (output && background && bevel)
        AlphaPass(rowWidth, height, Pixels24{output, background}, *bevel);
}

void ApplyBevelLight32(int width, int height, uint32_t *output, const BevelRecord *bevel) {
    if (output && bevel)
        LightPass(width, height, Pixels32{output, nullptr}, *bevel);
}

void ApplyBevelLight24(int rowWidth, int height, uint8_t *output, const BevelRecord *bevel) {
    if (output && bevel)
        LightPass(rowWidth, height, Pixels24{output, nullptr}, *bevel);
}
