/*
 * Converts colours between RGB and HSV, derives bevel shading from glyph coverage, and smooths
 * coverage buffers and picture bytes. The coverage routines copy their input into a zero-filled
 * work buffer with a border, so windows that reach past the edge read zeros instead of foreign
 * memory. The smoothers work in place in raster order, so each result feeds the values after it.
 * Refused arguments or a failed allocation leave the caller's buffers as they were.
 */
#include "render/color_filters.h"

#include <cstddef>
#include <cstring>

#include "core/shell/display_mode.h"
#include "platform/kernel/memory.h"

// Hue comes out in degrees and value keeps the scale of the inputs. For (0.2, 0.4, 0.8) delta is
// 0.6, so saturation is 0.75 and hue is (4 - 0.2 / 0.6) * 60 = 220.
void RgbToHsv(double red, double green, double blue, double *hue, double *saturation, double *value) {
    if (!hue || !saturation || !value)
        return;
    double max = red, min = red;
    if (green > max)
        max = green;
    if (blue > max)
        max = blue;
    if (green < min)
        min = green;
    if (blue < min)
        min = blue;
    *value = max;
    *hue = 0.0;
    *saturation = 0.0;
    // Black has no hue or saturation; returning here also avoids dividing by zero.
    if (max == 0.0)
        return;
    double delta = max - min;
    *saturation = delta / max;
    if (delta == 0.0) {
        *saturation = 0.0;
        return;
    }
    double h;
    // The largest channel picks the 120-degree span, and the difference of the other two moves the
    // hue up to 60 degrees either way.
    if (red == max)
        h = (green - blue) / delta;
    else if (green == max)
        h = 2.0 + (blue - red) / delta;
    else
        h = 4.0 + (red - green) / delta;
    h *= 60.0;
    // Reds that lean to blue come out negative: (1, 0, 0.5) gives -30, stored as 330.
    if (h < 0.0)
        h += 360.0;
    *hue = h;
}

// Takes the hue in degrees, as RgbToHsv gives it. Hue 220, saturation 0.75 and value 0.8 fall in
// sector 3 with f about 0.667, so p is 0.2, q is 0.4 and the result is (0.2, 0.4, 0.8) again.
void HsvToRgb(double hue, double saturation, double value, double *red, double *green, double *blue) {
    if (!red || !green || !blue)
        return;
    // Greys ignore the hue.
    if (saturation == 0.0) {
        *red = *green = *blue = value;
        return;
    }
    double h = hue / 60.0;
    // Hues far outside 0..360 only need some sector; keep the cast defined.
    int i = (h > -1e9 && h < 1e9) ? static_cast<int>(h) : 5;
    double f = h - i;
    double p = (1.0 - saturation) * value;
    double q = (1.0 - saturation * f) * value;
    double t = (1.0 - (1.0 - f) * saturation) * value;
    switch (i) {
    case 0:
        *red = value, *green = t, *blue = p;
        break;
    case 1:
        *red = q, *green = value, *blue = p;
        break;
    case 2:
        *red = p, *green = value, *blue = t;
        break;
    case 3:
        *red = p, *green = q, *blue = value;
        break;
    case 4:
        *red = t, *green = p, *blue = value;
        break;
    default:
        *red = value, *green = p, *blue = q;
        break;
    }
}

namespace {

// A zero-filled work buffer from movable memory, released when it goes out of scope.
struct WorkBuffer {
    // A null values pointer means the size was refused or memory ran out, so callers must test it
    // before use.
    HGLOBAL handle = 0;
    int32_t *values = nullptr;
    WorkBuffer(int64_t w, int64_t h) {
        // Bounding the sides first keeps w * h from overflowing; the total is capped at 2^24
        // values.
        if (w <= 0 || h <= 0 || w > (1 << 20) || h > (1 << 20) || w * h > (int64_t(1) << 24))
            return;
        handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(w * h) * sizeof(int32_t));
        if (handle)
            values = static_cast<int32_t *>(GlobalLock(handle));
    }
    ~WorkBuffer() {
        if (handle) {
            if (values)
                GlobalUnlock(handle);
            GlobalFree(handle);
        }
    }
    // A copy would free the same handle twice.
    WorkBuffer(const WorkBuffer &) = delete;
    WorkBuffer &operator=(const WorkBuffer &) = delete;
};

// Copies a w x h buffer into the middle of a work buffer with the given border.
void CopyIn(int32_t *work, int stride, int border, const int32_t *src, int w, int h) {
    // The border is not written and keeps the zeros it was allocated with.
    for (int y = 0; y < h; ++y)
        std::memcpy(work + static_cast<size_t>(y + border) * stride + border,
                    src + static_cast<size_t>(y) * w, static_cast<size_t>(w) * sizeof(int32_t));
}

void CopyOut(const int32_t *work, int stride, int border, int32_t *dst, int w, int h) {
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * w,
                    work + static_cast<size_t>(y + border) * stride + border,
                    static_cast<size_t>(w) * sizeof(int32_t));
}

// Offset of a neighbour from the value being smoothed, row first.
struct Tap {
    int dy, dx;
};

// The 12 cells of the 5 x 5 window whose offsets add up to an odd number.
constexpr Tap kNarrowTaps[12] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 0}, {-1, 2}, {0, -1},
                                 {0, 1},   {1, -2}, {1, 0},   {1, 2},  {2, -1}, {2, 1}};

// Reaches four cells each way and skips the centre's own row and column. Twenty taps shifted right
// by 5 weigh 20/32 in total, as the twelve narrow ones shifted by 4 weigh 12/16.
constexpr Tap kWideTaps[20] = {{-4, -1}, {-4, 1}, {-3, -3}, {-3, 3}, {-2, -1}, {-2, 1}, {-1, -4},
                               {-1, -2}, {-1, 2}, {-1, 4},  {1, -4}, {1, -2},  {1, 2},  {1, 4},
                               {2, -1},  {2, 1},  {3, -3},  {3, 3},  {4, -1},  {4, 1}};

// Replaces every value of rows/columns [from, toW) x [from, toH) (work coordinates) in raster
// order by the sum of its taps shifted right.
template <size_t N>
void SmoothInPlace(int32_t *work, int stride, int x0, int y0, int x1, int y1, const Tap (&taps)[N],
                   int shift) {
    // Taps above, and to the left in the same row, read values already smoothed, the rest original
    // ones; a separate output buffer would change the result. The region must stay at least the
    // taps' reach away from the buffer's edges.
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int32_t sum = 0;
            for (const Tap &t : taps)
                sum += work[static_cast<size_t>(y + t.dy) * stride + (x + t.dx)];
            work[static_cast<size_t>(y) * stride + x] = sum >> shift;
        }
    }
}

} // namespace

// Each covered value is scaled by the average coverage around it, so shade drops towards the
// outline. With radius 1, a full value among nine full ones gives 255; with only four of the nine
// covered the average is 1020 / 9 = 113.
void BuildBevelShade(const int32_t *coverage, int32_t width, int32_t height, int32_t radius, int32_t *shade) {
    if (!coverage || !shade || width <= 0 || height <= 0 || radius < 0 || radius > 4096)
        return;
    const int stride = width + 2 * radius;
    WorkBuffer work(stride, static_cast<int64_t>(height) + 2 * radius);
    if (!work.values)
        return;
    CopyIn(work.values, stride, radius, coverage, width, height);
    // The divisor is the full window even at the buffer's edge, where the zero border pulls the
    // average down.
    const uint32_t area = static_cast<uint32_t>(2 * radius + 1) * static_cast<uint32_t>(2 * radius + 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int32_t c = coverage[static_cast<size_t>(y) * width + x];
            // Uncovered entries of shade are not written, so they keep what the caller put there.
            if (c == 0)
                continue;
            int64_t sum = 0;
            // Window centred on (x, y): in work coordinates it starts at (x, y).
            for (int wy = 0; wy <= 2 * radius; ++wy) {
                const int32_t *row = work.values + static_cast<size_t>(y + wy) * stride + x;
                for (int wx = 0; wx <= 2 * radius; ++wx)
                    sum += row[wx];
            }
            // For coverage up to 255 the sum fits 32 bits, as the window lies inside a buffer of
            // at most 2^24 values.
            uint32_t average = static_cast<uint32_t>(sum) / area;
            shade[static_cast<size_t>(y) * width + x] = static_cast<int32_t>(c / 255.0 * average);
        }
    }
}

void SmoothCoverageNarrow(int32_t *coverage, int32_t width, int32_t height) {
    if (!coverage || width <= 0 || height <= 0)
        return;
    // Equals the reach of the narrow taps, so the first and last values still read inside the
    // buffer.
    constexpr int border = 2;
    const int stride = width + 2 * border;
    WorkBuffer work(stride, static_cast<int64_t>(height) + 2 * border);
    if (!work.values)
        return;
    CopyIn(work.values, stride, border, coverage, width, height);
    SmoothInPlace(work.values, stride, border, border, border + width, border + height, kNarrowTaps, 4);
    CopyOut(work.values, stride, border, coverage, width, height);
}

void SmoothCoverageWide(int32_t *coverage, int32_t width, int32_t height) {
    if (!coverage || width <= 0 || height <= 0)
        return;
    // Four cells for the smoothed margin plus four for the reach of the wide taps from there.
    constexpr int border = 8;
    const int stride = width + 2 * border;
    WorkBuffer work(stride, static_cast<int64_t>(height) + 2 * border);
    if (!work.values)
        return;
    CopyIn(work.values, stride, border, coverage, width, height);
    // The margin of 4 is smoothed too (it feeds later pixels) but is not written back.
    SmoothInPlace(work.values, stride, border - 4, border - 4, border + width + 4, border + height + 4,
                  kWideTaps, 5);
    CopyOut(work.values, stride, border, coverage, width, height);
}

// Replaces each byte by the mean of its four direct neighbours, leaving out the byte itself: 10,
// 20, 30 and 41 give 101 / 4 = 25. The outer frame is only read, as it lacks neighbours. In 4-byte
// pixels the fourth byte is averaged too.
void SmoothPictureBytes(uint8_t *pixels, int32_t width, int32_t height, int32_t bytesPerPixel) {
    if (!pixels || width < 3 || height < 3 || (bytesPerPixel != 3 && bytesPerPixel != 4))
        return;
    // Rows are taken as packed, with no padding between them.
    const size_t stride = static_cast<size_t>(width) * bytesPerPixel;
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            uint8_t *p = pixels + y * stride + static_cast<size_t>(x) * bytesPerPixel;
            for (int k = 0; k < bytesPerPixel; ++k) {
                // The cast makes the index negative; subtracting the unsigned stride directly
                // would wrap.
                int sum = p[k - static_cast<ptrdiff_t>(stride)] + p[k - bytesPerPixel] +
                          p[k + bytesPerPixel] + p[k + stride];
                p[k] = static_cast<uint8_t>(sum / 4);
            }
        }
    }
}

void SmoothPicture(uint8_t *pixels, int32_t width, int32_t height) {
    // Pixels must be in the display format; depths other than 3 or 4 bytes leave the picture
    // unchanged.
    SmoothPictureBytes(pixels, width, height, DisplayDepth.bytesPerPixel);
}
