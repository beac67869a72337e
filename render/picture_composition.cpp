/*
 * Mixes a picture with a background pixel by pixel into a third buffer. The two public functions
 * check their pointers, put mask and level into a format type and call Compose, which picks a loop
 * by transparency mode and, for trims, by trim code. The loops are templates over the format,
 * which supplies weighing, reading, writing and blending, so one piece of arithmetic serves both
 * pixel layouts. A weight is the background's share throughout: 0 keeps the picture, 255 shows the
 * background.
 */
#include "render/picture_composition.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace {

inline int ClampWeight(int weight) {
    return weight < 0 ? 0 : (weight > 255 ? 255 : weight);
}

// The sum is cut, not rounded: pixel 201, other 100 and f 0.2 give 20 + 160.8, stored as 180. With
// f within 0 to 1 the result fits a byte without a further clamp.
inline int BlendComponent(int pixel, int other, double f) {
    return static_cast<int>(other * f + pixel * (1.0 - f));
}

// Trim rules: each works out the transparency weight of a picture pixel from its channels
// and changes the channels as its code asks. A negative weight means no trim blend.
struct DarkTrim {
    // The brightest channel decides, so a strong colour stays: (200, 10, 0) gives weight 55, while
    // black gives 255 and vanishes.
    int operator()(int &r, int &g, int &b) const { return 255 - std::max(r, std::max(g, b)); }
};
struct RedTrim {
    int operator()(int &r, int &, int &) const {
        // The weight has to be taken before the channel is cleared: (180, 40, 20) gives 180 and
        // goes on as (0, 40, 20).
        const int t = r;
        r = 0;
        return t;
    }
};
struct GreenTrim {
    int operator()(int &, int &g, int &) const {
        const int t = g;
        g = 0;
        return t;
    }
};
struct BlueTrim {
    int operator()(int &, int &, int &b) const {
        const int t = b;
        b = 0;
        return t;
    }
};
struct GreyTrim {
    // Equal channels give their level as weight, so white is replaced and black stays. For other
    // pixels -1 skips the second blend, where 0 would still overwrite a 32-bit pixel's fourth
    // byte.
    int operator()(int &r, int &g, int &b) const { return (r == g && g == b) ? r : -1; }
};
struct KeyTrim {
    int kr, kg, kb, tolerance;
    int operator()(int &r, int &g, int &b) const {
        if (r == kr && g == kg && b == kb)
            return 255;
        // The channel furthest from the key decides. With tolerance 16 a distance of 15 still
        // gives 240 and 16 gives 0, so the range ends in a hard step, not a fade.
        const int d = std::max(std::abs(r - kr), std::max(std::abs(g - kg), std::abs(b - kb)));
        return d < tolerance ? 255 - d : 0;
    }
};
struct WhiteTrim {
    int operator()(int &r, int &g, int &b) const {
        // (200, 180, 150) has a white part of 150: the pixel goes on as (50, 30, 0) and is then
        // blended with weight 150.
        const int m = std::min(r, std::min(g, b));
        r -= m;
        g -= m;
        b -= m;
        return m;
    }
};

// 32-bit pixels.
struct Format32 {
    using Pixel = uint32_t;
    static constexpr size_t kStep = 1;
    const uint32_t *mask;
    int level;
    int Weight(size_t i) const {
        // A dark mask adds to the level: level 40 and mask 200 give 40 + 55 = 95, and mask 0 gives
        // 255. The mask can raise the weight but not take it below level.
        return mask ? std::min(255, level + 255 - static_cast<int>(mask[i] & 0xFFu)) : level;
    }
    static void Copy(uint32_t *out, const uint32_t *in) { *out = *in; }
    static void Blend(uint32_t *out, const uint32_t *other, int weight) { BlendPixel32(out, *other, weight); }
    static void Read(const uint32_t *p, int &r, int &g, int &b) {
        r = static_cast<int>((*p >> 16) & 0xFFu);
        g = static_cast<int>((*p >> 8) & 0xFFu);
        b = static_cast<int>(*p & 0xFFu);
    }
    static void Write(uint32_t *out, const uint32_t *from, int r, int g, int b) {
        *out = (*from & 0xFF000000u) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
               static_cast<uint32_t>(b);
    }
};

// 24-bit pixels: blue, green, red bytes.
struct Format24 {
    using Pixel = uint8_t;
    static constexpr size_t kStep = 3;
    const uint8_t *mask;
    int level;
    // The mask byte is added as it stands, the opposite sense to Format32: level 40 and mask 200
    // give 240. The loops pass a byte position in steps of 3, so mask[i] is the pixel's blue byte.
    int Weight(size_t i) const { return mask ? std::min(255, level + static_cast<int>(mask[i])) : level; }
    static void Copy(uint8_t *out, const uint8_t *in) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    }
    static void Blend(uint8_t *out, const uint8_t *other, int weight) { BlendPixel24(out, other, weight); }
    static void Read(const uint8_t *p, int &r, int &g, int &b) {
        b = p[0];
        g = p[1];
        r = p[2];
    }
    static void Write(uint8_t *out, const uint8_t *, int r, int g, int b) {
        out[0] = static_cast<uint8_t>(b);
        out[1] = static_cast<uint8_t>(g);
        out[2] = static_cast<uint8_t>(r);
    }
};

template <class F>
void ComposePlain(const F &format, size_t count, typename F::Pixel *out, const typename F::Pixel *picture,
                  const typename F::Pixel *background) {
    for (size_t i = 0, at = 0; i < count; ++i, at += F::kStep) {
        F::Copy(out + at, picture + at);
        // Blend works in place, so the picture has to be in out first. At weight 0 the blend is
        // skipped and a 32-bit pixel keeps the picture's fourth byte.
        const int a = format.Weight(at);
        if (a != 0)
            F::Blend(out + at, background + at, a);
    }
}

template <class F, class Trim>
void ComposeTrim(const F &format, const Trim &trim, size_t count, typename F::Pixel *out,
                 const typename F::Pixel *picture, const typename F::Pixel *background) {
    for (size_t i = 0, at = 0; i < count; ++i, at += F::kStep) {
        int r, g, b;
        F::Read(picture + at, r, g, b);
        const int t = trim(r, g, b);
        F::Write(out + at, picture + at, r, g, b);
        const int a = format.Weight(at);
        if (a != 0)
            F::Blend(out + at, background + at, a);
        // This works on the result of the first blend, so the shares multiply: level weight 51 and
        // trim weight 102 leave the picture 0.8 x 0.6 = 0.48. A trim weight of 0 is still blended,
        // which keeps the colour but sets a 32-bit pixel's fourth byte to 0.
        if (t >= 0)
            F::Blend(out + at, background + at, t);
    }
}

template <class F>
void ComposeKeyColor(const F &format, uint32_t key, size_t count, typename F::Pixel *out,
                     const typename F::Pixel *picture, const typename F::Pixel *background) {
    // Only the colour counts: the key's high byte is not part of it, nor the pixel's fourth byte.
    const uint32_t keyColor = key & 0x00FFFFFFu;
    for (size_t i = 0, at = 0; i < count; ++i, at += F::kStep) {
        int r, g, b;
        F::Read(picture + at, r, g, b);
        const uint32_t color =
            static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
        if ((color & 0x00FFFFFFu) == keyColor) {
            // A matching pixel is background in full, whatever level and mask say, and at 32 bits
            // it takes the background's fourth byte too.
            F::Copy(out + at, background + at);
            continue;
        }
        F::Copy(out + at, picture + at);
        const int a = format.Weight(at);
        if (a != 0)
            F::Blend(out + at, background + at, a);
    }
}

template <class F>
void Compose(const F &format, size_t count, typename F::Pixel *out, const typename F::Pixel *picture,
             const typename F::Pixel *background, const ImageFillRecord *fill, uint32_t corner) {
    switch (fill->trimMode) {
    case TransparencyNone:
        ComposePlain(format, count, out, picture, background);
        return;
    case TransparencyColorKey:
        ComposeKeyColor(format, fill->trimCode, count, out, picture, background);
        return;
    case TransparencyTrimCode:
        break;
    default:
        return;
    }
    // The corner's high byte is dropped, so it may hold anything. The tolerance of 0 is not used:
    // each tolerance case below builds its own KeyTrim from these channels.
    const KeyTrim key{static_cast<int>((corner >> 16) & 0xFFu), static_cast<int>((corner >> 8) & 0xFFu),
                      static_cast<int>(corner & 0xFFu), 0};
    switch (fill->trimCode) {
    case TrimDark:
        ComposeTrim(format, DarkTrim{}, count, out, picture, background);
        break;
    case TrimRed:
        ComposeTrim(format, RedTrim{}, count, out, picture, background);
        break;
    case TrimGreen:
        ComposeTrim(format, GreenTrim{}, count, out, picture, background);
        break;
    case TrimBlue:
        ComposeTrim(format, BlueTrim{}, count, out, picture, background);
        break;
    case TrimGrey:
        ComposeTrim(format, GreyTrim{}, count, out, picture, background);
        break;
    case TrimKey16:
        ComposeTrim(format, KeyTrim{key.kr, key.kg, key.kb, 16}, count, out, picture, background);
        break;
    case TrimKey48:
        ComposeTrim(format, KeyTrim{key.kr, key.kg, key.kb, 48}, count, out, picture, background);
        break;
    case TrimKey96:
        ComposeTrim(format, KeyTrim{key.kr, key.kg, key.kb, 96}, count, out, picture, background);
        break;
    case TrimKey128:
        ComposeTrim(format, KeyTrim{key.kr, key.kg, key.kb, 128}, count, out, picture, background);
        break;
    case TrimWhite:
        ComposeTrim(format, WhiteTrim{}, count, out, picture, background);
        break;
    default:
        break;
    }
}

size_t PixelCount(int width, int height) {
    // Both sides are widened before multiplying, so the product is not formed in int. A zero or
    // negative side gives 0 and the loops do not run.
    return (width > 0 && height > 0) ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
}

} // namespace

void BlendPixel32(uint32_t *pixel, uint32_t other, int weight) {
    weight = ClampWeight(weight);
    const double f = weight / 255.0;
    const uint32_t p = *pixel;
    const int r =
        BlendComponent(static_cast<int>((p >> 16) & 0xFFu), static_cast<int>((other >> 16) & 0xFFu), f);
    const int g =
        BlendComponent(static_cast<int>((p >> 8) & 0xFFu), static_cast<int>((other >> 8) & 0xFFu), f);
    const int b = BlendComponent(static_cast<int>(p & 0xFFu), static_cast<int>(other & 0xFFu), f);
    *pixel = (static_cast<uint32_t>(weight) << 24) | (static_cast<uint32_t>(r) << 16) |
             (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

void BlendPixel24(uint8_t *pixel, const uint8_t *other, int weight) {
    weight = ClampWeight(weight);
    const double f = weight / 255.0;
    for (int c = 0; c < 3; ++c)
        pixel[c] = static_cast<uint8_t>(BlendComponent(pixel[c], other[c], f));
}

void ComposePicture32(int width, int height, uint32_t *output, const uint32_t *picture,
                      const uint32_t *background, const uint32_t *mask, const ImageFillRecord *fill,
                      uint32_t corner) {
    if (!output || !picture || !background || !fill)
        return;
    const Format32 format{mask, ClampWeight(fill->transparency)};
    Compose(format, PixelCount(width, height), output, picture, background, fill, corner);
}

void ComposePicture24(int rowWidth, int height, uint8_t *output, const uint8_t *picture,
                      const uint8_t *background, const uint8_t *mask, const ImageFillRecord *fill,
                      uint32_t corner) {
    if (!output || !picture || !background || !fill)
        return;
    const Format24 format{mask, ClampWeight(fill->transparency)};
    Compose(format, PixelCount(rowWidth, height), output, picture, background, fill, corner);
}
