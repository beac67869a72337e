// The blend of the mask wipe and the cross-fade over one row of pixels in the display's
// layout: each colour byte becomes ((new * a) >> 8) + ((old * (255 - a)) >> 8); on 32 bits
// the fourth byte of each pixel becomes 0. Rows are bytes: 4 or 3 a pixel.
#pragma once

#include <cstddef>
#include <cstdint>

// The whole row at one alpha, 0..255. out may be old.
void BlendRowAtAlpha(uint8_t *out, const uint8_t *fresh, const uint8_t *old, size_t pixels, int bytesPerPixel,
                     int a);

// Each byte's alpha from its pixel's mask value m: clamp((m - 255 + 2 * t) * steep, 0, 255),
// steep 1..32, t >= 0. mask holds one value a pixel on 32 bits and the pixel's value in each
// of its three bytes on 24 bits. out may be old.
void BlendRowByMask(uint8_t *out, const uint8_t *fresh, const uint8_t *old, const uint8_t *mask,
                    size_t pixels, int bytesPerPixel, int t, int steep);

// The blend at alpha 0 or 255 of one picture: each colour byte b becomes (b * 255) >> 8,
// which is b - 1 for every b but 0. out may be from.
void BlendRowAtEdge(uint8_t *out, const uint8_t *from, size_t pixels, int bytesPerPixel);

// The row blends use an AVX2 copy where the CPU has it; false makes them use the baseline
// x86-64 copy everywhere (tests run both), true goes back.
void AllowAvx2RowBlend(bool allow);
