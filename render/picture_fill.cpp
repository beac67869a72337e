// The picture fill of a character layer, and the tiling routines shared with the picture
// renderer. The picture is drawn by the picture renderer into a work bitmap the size of the
// coverage buffer (stretched, tiled from the top of the text line, or stretched over the
// line), then blended into the cell through the coverage.
#include "render/picture_fill.h"

#include <algorithm>
#include <cmath>

#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/error_log.h"
#include "core/files/image_file.h"
#include "platform/gdi/gdi.h"
#include "render/char_layers.h"
#include "render/coverage_fill.h"
#include "render/engine.h"
#include "render/object_renderer.h"
#include "render/picture_renderer.h"
#include "render/work_bitmap.h"

namespace {

constexpr int kTileSurfaceWidth = 800;
constexpr int kTileSurfaceHeight = 600;

// A picture loaded for one call, freed on every way out.
struct LoadedPicture {
    // Declared before loaded, so it is already cleared when the load in the constructor writes
    // into it; members are initialised in this order.
    ImageRecord record{};
    bool loaded = false;
    explicit LoadedPicture(const ImageFillRecord *fill) : loaded(LoadFillPicture(fill, &record) == 1) {}
    ~LoadedPicture() {
        if (loaded)
            FreeImageRecord(&record);
    }
    LoadedPicture(const LoadedPicture &) = delete;
    LoadedPicture &operator=(const LoadedPicture &) = delete;
};

int32_t Clamp255(int32_t v) {
    return std::clamp(v, 0, 255);
}

// A double truncated toward zero into an int, held to the int range.
int32_t TruncateToInt(double v) {
    // A NaN is the one value unequal to itself. It has to go first, since the clamp would let it
    // through and casting it to int is undefined, as it is for values outside the int range.
    if (!(v == v))
        return 0;
    v = std::clamp(v, double(INT32_MIN), double(INT32_MAX));
    return static_cast<int32_t>(v);
}

// Draws the picture into the work bitmap by the record's size mode.
void DrawPictureLayer(render::WorkBitmap &work, int rowPixels, int32_t coverageWidth, int32_t coverageHeight,
                      int32_t lineHeight, int32_t lineTop, ImageFillRecord *fill, ImageRecord *picture) {
    if (fill->placement == 0) {
        const RECT target{0, 0, rowPixels - 1, coverageHeight - 1};
        DrawImageObject(work.dc(), &target, fill, nullptr, 0, picture, 0);
        return;
    }
    if (fill->placement == 1) {
        // Both crop edges are included, so 0 to 63 makes a tile of 64 pixels. The 64-bit sums keep
        // extreme edges from wrapping before the test.
        const int64_t tw = int64_t(fill->cropRight) - fill->cropLeft + 1;
        const int64_t th = int64_t(fill->cropBottom) - fill->cropTop + 1;
        if (tw <= 0 || th <= 0 || tw > INT32_MAX || th > INT32_MAX)
            return;
        render::WorkBitmap tile(EngineDC, kTileSurfaceWidth, kTileSurfaceHeight);
        if (!tile.ok())
            return;
        const RECT tileTarget{0, 0, int32_t(tw), int32_t(th)};
        DrawImageObject(tile.dc(), &tileTarget, fill, nullptr, 0, picture, 0);
        // Tiles start at the top of the text line, not of the layer. With lineTop -30 and tiles 20
        // high, rows start at -30, -10 and 10, so the layer begins in the middle of the second
        // row.
        const RECT destRect{0, lineTop, coverageWidth - 1, coverageHeight};
        const RECT sourceRect{0, 0, int32_t(tw) - 1, int32_t(th) - 1};
        TileBlit(work.dc(), &destRect, tile.dc(), &sourceRect);
        return;
    }
    // Stretched over the text line: only the crop rows that fall on this layer are drawn.
    const int32_t oldLeft = fill->cropLeft, oldTop = fill->cropTop;
    const int32_t oldRight = fill->cropRight, oldBottom = fill->cropBottom;
    if (lineHeight > 0) {
        // Layer rows are mapped to crop rows in proportion to the line. Crop rows 0 to 99,
        // lineHeight 200, lineTop -50 and coverageHeight 60 give 50 x 100 / 200 = 25 as top and
        // 110 x 100 / 200 = 55 as bottom. Without a positive lineHeight there is nothing to divide
        // by and the crop stays whole.
        const double ch = double(oldBottom) - oldTop + 1;
        fill->cropTop = TruncateToInt(oldTop + std::trunc(double(-int64_t(lineTop)) * ch / lineHeight));
        fill->cropBottom =
            TruncateToInt(oldTop + std::trunc(double(int64_t(coverageHeight) - lineTop) * ch / lineHeight));
    }
    const RECT target{0, 0, coverageWidth - 1, coverageHeight + 7};
    DrawImageObject(work.dc(), &target, fill, nullptr, 0, picture, 0);
    // The drawing call reads the crop from the record, so the narrowed rows had to be put there.
    // The record is the caller's and must leave with its own crop.
    fill->cropLeft = oldLeft, fill->cropTop = oldTop;
    fill->cropRight = oldRight, fill->cropBottom = oldBottom;
}

} // namespace

void FillCoverageWithPicture(int32_t destWidth, int32_t, uint8_t *dest, int32_t coverageWidth,
                             int32_t coverageHeight, const int32_t *coverage, int32_t destX, int32_t destY,
                             int32_t lineHeight, int32_t lineTop, ImageFillRecord *fill, int32_t bevelStyle,
                             const int32_t *bevelShade) {
    if (RenderEngineState < 2 || !dest || !coverage || !fill || destWidth <= 0 || coverageWidth <= 0 ||
        coverageHeight <= 0)
        return;
    LoadedPicture picture(fill);
    if (!picture.loaded)
        return;
    const bool wide = DisplayDepth.bitsPerPixel == 32;
    const int rowPixels = WorkingBitmapWidth(coverageWidth);
    render::WorkBitmap work(EngineDC, rowPixels, coverageHeight);
    if (!work.ok())
        return;
    DrawPictureLayer(work, rowPixels, coverageWidth, coverageHeight, lineHeight, lineTop, fill,
                     &picture.record);

    // 65025 is 255 x 255 and undoes the scale of (255 - t) * c below: transparency 0, t 0 and c
    // 255 give a weight of 1, and transparency 255 gives 0 for the whole layer.
    const double k = (255 - fill->transparency) / 255.0 / 65025.0;
    work.Deselect();
    work.ReadBits();

    const int bpp = wide ? 4 : 3;
    // 24-bit rows hold an even number of pixels, so a cell 5 pixels wide has rows of 18 bytes. The
    // layer must lie inside the cell, because the loop writes from destX and destY on without
    // cutting.
    const int64_t destStride = wide ? int64_t(destWidth) * 4 : int64_t(RoundUpToEven(destWidth)) * 3;
    const int32_t style = bevelShade ? bevelStyle : -1;
    for (int32_t y = 0; y < coverageHeight; ++y) {
        uint8_t *row = dest + (int64_t(destY) + y) * destStride + int64_t(destX) * bpp;
        const uint8_t *source = work.pixels() + size_t(y) * work.stride();
        // Coverage and shade rows are packed at coverageWidth, while the work bitmap's rows follow
        // its own stride.
        const int64_t base = int64_t(y) * coverageWidth;
        for (int32_t x = 0; x < coverageWidth; ++x) {
            const int32_t c = Clamp255(coverage[base + x]);
            // Uncovered pixels keep the cell's bytes, the fourth one included.
            if (c <= 0)
                continue;
            const uint8_t *p = source + size_t(x) * bpp;
            // The bevel rule of the colour fills, with the picture's pixel as the colour.
            render::FillColor color{p[2], p[1], p[0], 255 - c};
            color = render::ApplyBevel(color, c, bevelShade ? Clamp255(bevelShade[base + x]) : 0, style);
            const int32_t t = Clamp255(color.t);
            const double a = ((255 - t) * c) * k;
            uint8_t *o = row + x * bpp;
            o[0] = static_cast<uint8_t>(static_cast<int32_t>(color.b * a + o[0] * (1.0 - a)));
            o[1] = static_cast<uint8_t>(static_cast<int32_t>(color.g * a + o[1] * (1.0 - a)));
            o[2] = static_cast<uint8_t>(static_cast<int32_t>(color.r * a + o[2] * (1.0 - a)));
            if (wide)
                o[3] = static_cast<uint8_t>(static_cast<int32_t>(t * a + c * (1.0 - a)));
        }
    }
}

void TileBlit(HDC dest, const RECT *destRect, HDC source, const RECT *sourceRect) {
    if (RenderEngineState < 2 || !destRect || !sourceRect)
        return;
    const int64_t tw = int64_t(sourceRect->right) - sourceRect->left + 1;
    const int64_t th = int64_t(sourceRect->bottom) - sourceRect->top + 1;
    // An empty tile would never advance.
    if (tw <= 0 || th <= 0 || tw > INT32_MAX || th > INT32_MAX)
        return;
    // The 64-bit counters can step past INT32_MAX without wrapping. A target from 0 to 100 with
    // tiles 40 wide gets them at 0, 40 and 80, the last one cut by the clip.
    for (int64_t y = destRect->top; y < destRect->bottom; y += th)
        for (int64_t x = destRect->left; x < destRect->right; x += tw)
            BlitTileClipped(dest, int32_t(x), int32_t(y), destRect, source, sourceRect->left, sourceRect->top,
                            int32_t(tw), int32_t(th));
}

void BlitTileClipped(HDC dest, int32_t x, int32_t y, const RECT *clip, HDC source, int32_t sourceX,
                     int32_t sourceY, int32_t tileWidth, int32_t tileHeight) {
    if (!clip)
        return;
    const int64_t right = int64_t(x) + tileWidth;
    const int64_t bottom = int64_t(y) + tileHeight;
    if (x > clip->right || y > clip->bottom || right < clip->left || bottom < clip->top)
        return;
    // TileBlit starts at the clip's own corner, so its tiles are cut only on the right and at the
    // bottom and their copy begins at the tile's first pixel.
    const int64_t left = std::max<int64_t>(x, clip->left);
    const int64_t top = std::max<int64_t>(y, clip->top);
    // A tile 40 wide at 80 against a clip edge of 99 gets 99 - 80 + 1 = 20 columns. A tile that is
    // not cut gets one column more than tileWidth; where a right neighbour follows, it covers that
    // column, so TileBlit's left-to-right order matters.
    const int64_t width = std::min<int64_t>(right, clip->right) - left + 1;
    const int64_t height = std::min<int64_t>(bottom, clip->bottom) - top;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return;
    BitBlt(dest, int32_t(left), int32_t(top), int32_t(width), int32_t(height), source, sourceX, sourceY,
           SRCCOPY);
}
