// The picture bevel: a band along the four sides of a composed picture whose transparency and
// light change from the outer to the inner edge along one of six curves, with the inside of
// the band set apart. Two passes over the composed output: transparency first, light second.
#pragma once

#include <cstdint>

#include "core/document/records.h"

// BevelRecord +0: the curve from the outer to the inner edge of the band.
enum BevelProfile : int16_t {
    BevelQuarterSine = 1,
    BevelArch = 2,
    BevelInvertedSine = 3,
    BevelQuarterCosine = 4,
    BevelFalling = 5,
    BevelRising = 6, // and any other value
};

// The band's width once cut to half the buffer's sides (each rounded up to even); 0 when the
// record's width is 0 or negative.
int BevelEffectiveWidth(int width, int height, int bevelWidth);
// The profile's amount at distance d across a band of width wc for a span of span.
int BevelProfileAmount(int profile, int d, int wc, int span);

// Transparency pass: blends the band (by the profile between +10 and +12) and the interior
// (+14, then the channel offsets +26, +28, +30 and +8) of output towards background.
void ApplyBevelAlpha32(int width, int height, uint32_t *output, const uint32_t *background,
                       const BevelRecord *bevel);
void ApplyBevelAlpha24(int rowWidth, int height, uint8_t *output, const uint8_t *background,
                       const BevelRecord *bevel);
// Lighting pass: brightens or darkens the band by the profile between +4 and +6, the side's
// light and the band colour offsets. Nothing changes when the span and all side lights are 0.
void ApplyBevelLight32(int width, int height, uint32_t *output, const BevelRecord *bevel);
void ApplyBevelLight24(int rowWidth, int height, uint8_t *output, const BevelRecord *bevel);
