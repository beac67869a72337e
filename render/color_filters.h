// Small numeric helpers shared by the colour panels and the character rasteriser: RGB <-> HSV,
// the bevel shading of a coverage buffer, two smoothing filters over coverage buffers and a
// four-neighbour smoothing of whole pictures. None keeps state.
//
// Coverage buffers hold one signed 32-bit value 0..255 a pixel, rows without padding.
#pragma once

#include <cstdint>

// Components share one scale chosen by the caller (the panels use 0..1); hue is in degrees.
void RgbToHsv(double red, double green, double blue, double *hue, double *saturation, double *value);
void HsvToRgb(double hue, double saturation, double value, double *red, double *green, double *blue);

// Writes the shading of every covered source pixel into shade (same shape); pixels with
// coverage 0 are left as they were, so the caller clears shade first.
void BuildBevelShade(const int32_t *coverage, int32_t width, int32_t height, int32_t radius, int32_t *shade);

// In-place smoothing in raster order: values already replaced feed the later ones.
void SmoothCoverageNarrow(int32_t *coverage, int32_t width, int32_t height);
void SmoothCoverageWide(int32_t *coverage, int32_t width, int32_t height);

// In-place four-neighbour smoothing of a picture in the display's pixel format (4 or 3 bytes
// a pixel, rows without padding); the outermost rows and columns are kept.
void SmoothPicture(uint8_t *pixels, int32_t width, int32_t height);
// The same with the bytes per pixel given (3 or 4).
void SmoothPictureBytes(uint8_t *pixels, int32_t width, int32_t height, int32_t bytesPerPixel);
