// Picture composition: how much of a picture covers what lies under it, pixel by pixel, by
// the picture's transparency level, its mask, and its transparency mode (none, a trim code,
// or an exact transparent colour). Once for 32-bit pixels (0xXXRRGGBB) and once for 24-bit
// pixels (blue, green, red), plus the pixel blend the bevel uses as well.
#pragma once

#include <cstdint>

#include "core/document/records.h"

// Transparency modes (ImageFillRecord +4).
enum TransparencyMode : int16_t {
    TransparencyNone = 0,
    TransparencyTrimCode = 1,
    TransparencyColorKey = 2,
};

// The ten trim codes of the trim panel, in the panel's order.
enum TrimCode : uint32_t {
    TrimDark = 0x00000000u,   // dark pixels become transparent
    TrimRed = 0x80000000u,    // by red, red removed
    TrimGreen = 0x80FFFFFFu,  // by green, green removed
    TrimBlue = 0x01FFFFFFu,   // by blue, blue removed
    TrimGrey = 0xFF000000u,   // grey pixels by their level
    TrimKey16 = 0x00FF0000u,  // corner colour, tolerance 16
    TrimKey48 = 0x0000FF00u,  // tolerance 48
    TrimKey96 = 0x000000FFu,  // tolerance 96
    TrimKey128 = 0xFFFFFFFFu, // tolerance 128
    TrimWhite = 0x00FFFFFFu,  // the white part becomes transparent
};

// pixel = other x weight/255 + pixel x (1 - weight/255) in red, green and blue, each
// truncated; the fourth byte becomes the weight. Weights are taken within 0..255.
void BlendPixel32(uint32_t *pixel, uint32_t other, int weight);
// The same on a 3-byte blue, green, red pixel.
void BlendPixel24(uint8_t *pixel, const uint8_t *other, int weight);

// Fills output (width x height 32-bit pixels) from the picture and the background under the
// settings of fill (+4 mode, +36 trim code or colour, +48 level). mask (or null) is a picture
// of the same size whose blue byte lets the background through where it is dark. corner is
// the picture's top-left pixel, the key of the tolerance codes. An unknown mode or trim code
// writes nothing.
void ComposePicture32(int width, int height, uint32_t *output, const uint32_t *picture,
                      const uint32_t *background, const uint32_t *mask, const ImageFillRecord *fill,
                      uint32_t corner);
// The same on rows of rowWidth 3-byte pixels; here the mask lets the background through where
// it is light.
void ComposePicture24(int rowWidth, int height, uint8_t *output, const uint8_t *picture,
                      const uint8_t *background, const uint8_t *mask, const ImageFillRecord *fill,
                      uint32_t corner);
