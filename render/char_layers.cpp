/*
 * Composes one character cell in memory: background, shadow, edge ring and face, in that order, so
 * that later layers cover earlier ones. ComposeCharLayers drives it, turning the one-bit glyph in
 * VrnMemGlobal into coverage values, deriving the ring and shadow from them and painting each
 * through its fill slot into VrnMemResult. Position, edge width and shadow offset come from
 * EngineCharLayout, styles and fills from EngineCharRecord, so both must describe the character
 * beforehand. The work buffers are shared and reused between steps, which makes the order of the
 * steps binding. The finished cell stays in VrnMemResult.
 */
#include "render/char_layers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "platform/gdi/gdi.h"
#include "render/char_raster.h"
#include "render/color_filters.h"
#include "render/coverage_fill.h"
#include "render/engine.h"

namespace {

// Values a work buffer holds.
constexpr int64_t kBufferValues = static_cast<int64_t>(kWorkBufferBytes / sizeof(int32_t));

int32_t *Values(uint8_t *buffer) {
    return reinterpret_cast<int32_t *>(buffer);
}

// The format words of the current character, read as signed.
int FormatWord(int index) {
    return static_cast<int16_t>(EngineCharRecord.format.formatWords[index]);
}
// Bit 0 reverses the rows and bit 1 the columns, so 3 turns the cell by half a turn.
int MirrorBits() {
    return FormatWord(8) & 3;
}
bool NoSmoothing() {
    return (FormatWord(8) & 4) != 0;
}
int BevelStyle() {
    return FormatWord(6);
}
int BevelWidth() {
    return FormatWord(7);
}
// A negative width has no shading to give; drawn with the bevel style it would leave the
// face black.
bool HasBevel() {
    return BevelWidth() > 0;
}
int EdgeStyle() {
    return FormatWord(9);
}
int ShadowStyle() {
    return FormatWord(10);
}

// Bitmap rows take an even number of bytes. At 3 bytes a pixel, 5 pixels would make 15, so the row
// is widened to 6 pixels and 18 bytes; at 4 bytes a pixel any width is already even.
int CellRowPixels(int cw) {
    return DisplayDepth.bitsPerPixel == 32 ? cw : RoundUpToEven(cw);
}

// A row and column offset from the stamp's centre. In the tables for widths 2 to 7 no offset
// exceeds the width, so a margin of that many cells on each side holds the whole stamp.
struct StampPoint {
    int dr, dc;
};

// Ring stamps by edge width; the centre lies at (r + e, c + e).
constexpr StampPoint kStamp2[] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 0}, {-1, 2}, {0, -1},
                                  {0, 1},   {1, -2}, {1, 0},   {1, 2},  {2, -1}, {2, 1}};
// From this width up to 7 the stamps include their own centre, which the one for width 2 leaves
// out.
constexpr StampPoint kStamp3[] = {{-3, 0}, {-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {0, -3}, {0, 0},
                                  {0, 3},  {1, -2},  {1, 2},  {2, -1},  {2, 1},  {3, 0}};
constexpr StampPoint kStamp4[] = {{-4, 0}, {-3, -1}, {-3, 1}, {-2, -3}, {-2, 3}, {-1, -2},
                                  {-1, 2}, {0, -4},  {0, 0},  {0, 4},   {1, -2}, {1, 2},
                                  {2, -3}, {2, 3},   {3, -1}, {3, 1},   {4, 0}};
constexpr StampPoint kStamp5[] = {{-5, 0}, {-4, -3}, {-4, -1}, {-4, 1}, {-4, 3}, {-2, -4}, {-2, -2},
                                  {-2, 0}, {-2, 2},  {-2, 4},  {0, -5}, {0, -3}, {0, 0},   {0, 3},
                                  {0, 5},  {2, -4},  {2, -2},  {2, 0},  {2, 2},  {2, 4},   {4, -3},
                                  {4, -1}, {4, 1},   {4, 3},   {5, 0}};
// Row +4 is not the mirror of row -4; kept as the program has always drawn it.
constexpr StampPoint kStamp6[] = {{-6, 0}, {-5, -2}, {-5, 2}, {-4, -4}, {-4, 0}, {-4, 4}, {-2, -5}, {-2, -2},
                                  {-2, 0}, {-2, 2},  {-2, 5}, {0, -6},  {0, -4}, {0, -2}, {0, 0},   {0, 2},
                                  {0, 4},  {0, 6},   {2, -5}, {2, -2},  {2, 0},  {2, 2},  {2, 5},   {4, -4},
                                  {4, 1},  {4, 4},   {5, -2}, {5, 2},   {6, 0}};
constexpr StampPoint kStamp7[] = {
    {-7, -2}, {-7, 0}, {-7, 2},  {-6, -4}, {-6, 4}, {-5, -2}, {-5, 0},  {-5, 2},  {-4, -6}, {-4, -3},
    {-4, 3},  {-4, 6}, {-3, -4}, {-3, 0},  {-3, 4}, {-2, -7}, {-2, -5}, {-2, -2}, {-2, 2},  {-2, 5},
    {-2, 7},  {0, -7}, {0, -5},  {0, -3},  {0, 0},  {0, 3},   {0, 5},   {0, 7},   {2, -7},  {2, -5},
    {2, -2},  {2, 2},  {2, 5},   {2, 7},   {3, -4}, {3, 0},   {3, 4},   {4, -6},  {4, -3},  {4, 3},
    {4, 6},   {5, -2}, {5, 0},   {5, 2},   {6, -4}, {6, 4},   {7, -2},  {7, 0},   {7, 2}};
// Any other width: a plus centred at (r + 1, c + 1), its middle counted three times.
constexpr StampPoint kStampPlus[] = {{-1, 0}, {0, -1}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {1, 0}};

// Adds the value of each inked point to the cells around it. The sums pile up far beyond 255 and
// are brought back into range by DilateEdge; since they are added, edge must be zero before the
// first stamp.
template <size_t N>
void Stamp(int32_t *edge, int stride, int Wa, int Ha, int centre, const int32_t *anti,
           const StampPoint (&points)[N]) {
    for (int r = 0; r < Ha; ++r) {
        for (int c = 0; c < Wa; ++c) {
            int32_t v = anti[static_cast<size_t>(r) * Wa + c];
            if (v <= 0)
                continue;
            for (const StampPoint &p : points)
                edge[static_cast<size_t>(r + centre + p.dr) * stride + (c + centre + p.dc)] += v;
        }
    }
}

// The fill slot's 32-bit kind word: 1 is a picture, anything else a colour or gradient.
bool IsPictureSlot(const FillSlot &slot) {
    // Both halves count: fillKind 1 with spare 1 gives 0x10001, which is not a picture.
    return (static_cast<uint32_t>(slot.fillKind) | (static_cast<uint32_t>(slot.spare) << 16)) == 1u;
}

// Paints one coverage layer over what VrnMemResult already holds. The layer must lie wholly inside
// the cell: one that sticks out by a single pixel is not clipped but left out. A bevelStyle of -1
// with a null shade stands for no bevel.
void PaintLayer(FillSlot &slot, const int32_t *coverage, int w, int h, int x, int y, int gradientHeight,
                int bevelStyle, const int32_t *bevelShade) {
    const CharCellLayout &l = EngineCharLayout;
    if (!coverage || !VrnMemResult || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > l.CW || y + h > l.CH)
        return;
    if (IsPictureSlot(slot))
        FillCoverageWithPicture(l.CW, l.CH, VrnMemResult, w, h, coverage, x, y, l.L, l.Base - l.A4,
                                &slot.fill.image, bevelStyle, bevelShade);
    else
        FillCoverageWithColor(l.CW, l.CH, VrnMemResult, w, h, coverage, x, y, gradientHeight, l.T - 1,
                              &slot.fill.color, bevelStyle, bevelShade);
}

// Reads the background under the cell into VrnMemResult.
void ReadBackground(HDC dc, int x, int y, int cw, int ch) {
    // Rows are read at the padded width, the layout that CellRowPixels gives and the mirroring
    // expects. The caller has already checked that this many bytes fit the work buffer.
    const int rowPixels = CellRowPixels(cw);
    HBITMAP bitmap = CreateBitmap(rowPixels, ch, 1, static_cast<UINT>(DisplayDepth.bitsPerPixel), nullptr);
    if (!bitmap)
        return;
    HGDIOBJ old = SelectObject(EngineDC, bitmap);
    BitBlt(EngineDC, 0, 0, rowPixels, ch, dc, x, y, SRCCOPY);
    if (old)
        SelectObject(EngineDC, old);
    // The bitmap has been taken out of EngineDC by now, as GDI does not delete a bitmap that is
    // still selected into a device context.
    GetBitmapBits(bitmap,
                  static_cast<LONG>(static_cast<int64_t>(rowPixels) * ch * DisplayDepth.bytesPerPixel),
                  VrnMemResult);
    DeleteObject(bitmap);
}

// Set bits of each byte: a table, since the target machine may lack a bit-count instruction.
struct BitCounts {
    uint8_t n[256];
    // Being constexpr, this fills the table at compile time; for example n[0xB0] is 3.
    constexpr BitCounts() : n() {
        for (int i = 0; i < 256; i++)
            n[i] = uint8_t((i & 1) + ((i >> 1) & 1) + ((i >> 2) & 1) + ((i >> 3) & 1) + ((i >> 4) & 1) +
                           ((i >> 5) & 1) + ((i >> 6) & 1) + ((i >> 7) & 1));
    }
};
constexpr BitCounts kBitCounts;

// Works in 64 bits so that two large sides cannot overflow and pass as a small product.
bool Fits(int64_t w, int64_t h) {
    return w > 0 && h > 0 && w * h <= kBufferValues;
}

} // namespace

namespace render {

// Turns the one-bit glyph into values from 0 to 255. An output pixel covers 8 samples across, one
// byte, and 4 glyph rows down, so glyph must hold 4 * Hout rows of W bytes.
void MeasureGlyphCoverage(const uint8_t *glyph, int W, int Hout, int blackBoxWidth, int32_t *coverage) {
    if (!glyph || !coverage || W <= 0 || Hout <= 0)
        return;
    for (int r = 0; r < Hout; ++r) {
        for (int c = 0; c < W; ++c) {
            unsigned mask = 0xFF;
            // Bits past the black box are not ink. With W 4 and a black box 10 wide, byte 0 counts
            // in full, byte 1 is masked with 0xC0 for samples 9 and 10, and bytes 2 and 3 count
            // nothing.
            if (c >= W - 4) {
                // Only samples within the black box count near the row's end (MSB first, from 1).
                mask = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (c * 8 + bit + 1 <= blackBoxWidth)
                        mask |= 0x80u >> bit;
            }
            int count = 0;
            for (int s = 0; s < 4; ++s)
                count += kBitCounts.n[glyph[static_cast<size_t>(4 * r + s) * W + c] & mask];
            // With 32 samples, 10 set ones give 80. Only a full pixel reaches 256, which is capped
            // to 255.
            int value = count * 8;
            coverage[static_cast<size_t>(r) * W + c] = value >= 256 ? 255 : value;
        }
    }
}

// Averages neighbouring pixels into a grid one column and one row larger than the input, so that
// ink at the border has room to fade out. anti must hold (W + 1) * (Hout + 1) values.
void SmoothGlyphCoverage(const int32_t *cov, int W, int Hout, bool noSmoothing, int32_t *anti) {
    if (!cov || !anti || W <= 0 || Hout <= 0)
        return;
    const int Wa = W + 1;
    const int Ha = Hout + 1;
    // Needed because neither path writes the whole grid: the plain copy leaves the last row and
    // column, and the averaging leaves the two left corners.
    std::memset(anti, 0, static_cast<size_t>(Wa) * Ha * sizeof(int32_t));
    auto A = [&](int r, int c) -> int32_t & { return anti[static_cast<size_t>(r) * Wa + c]; };
    auto C = [&](int r, int c) { return cov[static_cast<size_t>(r) * W + c]; };
    if (noSmoothing) {
        for (int r = 0; r < Hout; ++r)
            std::memcpy(&A(r, 0), &cov[static_cast<size_t>(r) * W], static_cast<size_t>(W) * sizeof(int32_t));
        return;
    }
    // Inner points are the mean of a 2 by 2 block: 255, 255, 0 and 0 give 127. The first and last
    // columns have input on one side only and take half of it.
    for (int r = 0; r <= Hout - 2; ++r) {
        A(r + 1, 0) = C(r, 0) >> 1;
        for (int c = 0; c <= W - 2; ++c)
            A(r + 1, c + 1) = (C(r, c) + C(r, c + 1) + C(r + 1, c) + C(r + 1, c + 1)) >> 2;
        A(r + 1, W) = C(r, W - 1) >> 1;
    }
    // The top and bottom rows take half of the nearest input row in the same way.
    for (int c = 0; c <= W - 1; ++c) {
        A(0, c + 1) = C(0, c) >> 1;
        A(Hout, c + 1) = C(Hout - 1, c) >> 1;
    }
}

// Picks the stamp for edge width e and spreads the coverage into edge, which the caller must have
// cleared. The stride test ties the buffer's width to e, since the stamps reach that far beyond
// the glyph.
void StampEdge(int stride, int Wa, int Ha, int e, const int32_t *anti, int32_t *edge) {
    if (!anti || !edge || e < 1 || stride != Wa + 2 * e)
        return;
    switch (e) {
    case 2:
        Stamp(edge, stride, Wa, Ha, e, anti, kStamp2);
        break;
    case 3:
        Stamp(edge, stride, Wa, Ha, e, anti, kStamp3);
        break;
    case 4:
        Stamp(edge, stride, Wa, Ha, e, anti, kStamp4);
        break;
    case 5:
        Stamp(edge, stride, Wa, Ha, e, anti, kStamp5);
        break;
    case 6:
        Stamp(edge, stride, Wa, Ha, e, anti, kStamp6);
        break;
    case 7:
        Stamp(edge, stride, Wa, Ha, e, anti, kStamp7);
        break;
    default:
        Stamp(edge, stride, Wa, Ha, 1, anti, kStampPlus);
        break;
    }
}

// Brings the piled-up sums back to at most 255. Style 1 smooths edge in place first, so its
// contents change; the other styles only read it.
void DilateEdge(int32_t *edge, int stride, int rows, int e, int edgeStyle, int32_t *out) {
    if (!edge || !out || stride < 2 || rows < 2)
        return;
    auto E = [&](int r, int c) { return edge[static_cast<size_t>(r) * stride + c]; };
    auto F = [&](int r, int c) -> int32_t & { return out[static_cast<size_t>(r) * stride + c]; };
    if (edgeStyle == 1) {
        SmoothCoverageNarrow(edge, stride, rows);
        // The divisor grows with the width, as a wider stamp lays more values over the same cell.
        // At e 4 a sum of 600 gives 150, and 1200 gives 300, capped to 255.
        int d = 2;
        if (e == 2 || e == 3)
            d = 3;
        else if (e == 4)
            d = 4;
        else if (e == 5 || e == 6)
            d = 5;
        else if (e == 7)
            d = 7;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < stride; ++c)
                F(r, c) = std::min(E(r, c) / d, 255);
        return;
    }
    // A cell counts twice, and its right, lower and diagonal neighbours once each, over 8: four
    // sums of 255 give 159.
    for (int r = 0; r < rows - 1; ++r) {
        for (int c = 0; c < stride - 1; ++c)
            F(r, c) = std::min((2 * E(r, c) + E(r, c + 1) + E(r + 1, c) + E(r + 1, c + 1)) / 8, 255);
        // The last column has no right neighbour and fades to a quarter of the one before it,
        // which must be computed first. The last row does the same, leaving a sixteenth in the
        // corner.
        F(r, stride - 1) = F(r, stride - 2) / 4;
    }
    for (int c = 0; c < stride; ++c)
        F(rows - 1, c) = F(rows - 2, c) / 4;
}

// Style 1 writes a softened copy of w by h and leaves the shift to the caller. Styles 2 and 3 draw
// a trail of copies into a grid of w + |dx| by h + |dy| with the shift already in it. Other styles
// write nothing.
void BuildShadow(const int32_t *source, int w, int h, int dx, int dy, int style, int32_t *out) {
    if (!source || !out || w <= 0 || h <= 0)
        return;
    if (style == 1) {
        std::memcpy(out, source, static_cast<size_t>(w) * h * sizeof(int32_t));
        SmoothCoverageWide(out, w, h);
        return;
    }
    if (style != 2 && style != 3)
        return;
    const int ax = std::abs(dx), ay = std::abs(dy);
    const int aw = w + ax, ah = h + ay;
    std::memset(out, 0, static_cast<size_t>(aw) * ah * sizeof(int32_t));
    // One copy is laid for each step along the longer axis, and the shorter axis follows in
    // proportion. With both offsets 0 there are no copies.
    const int n = std::max(ax, ay);
    const bool xMajor = ax >= ay;
    const int minor = xMajor ? ay : ax;
    const double q = n ? static_cast<double>(minor) / n : 0.0;
    const float qf = n ? static_cast<float>(minor) / static_cast<float>(n) : 0.0f;
    // k times the ratio, truncated toward zero in the style's precision.
    auto scaled = [&](int k) {
        return style == 2 ? static_cast<int>(k * q) : static_cast<int>(static_cast<float>(k) * qf);
    };
    for (int k = n; k >= 1; --k) {
        int ox = 0, oy = 0;
        // Counts from the opposite end, for negative offsets. With dx 4 and dy -2, k 4 puts a copy
        // at (4, 0) and k 1 at (1, 1), while the caller places the character itself at (0, 2).
        const int far = n - k;
        if (dx == 0) {
            oy = dy < 0 ? far : k;
        } else if (dy == 0) {
            ox = dx < 0 ? far : k;
        } else {
            // Each axis steps k along a positive offset and n - k along a negative one; the
            // minor axis scales its step by the ratio.
            int major = (xMajor ? dx : dy) > 0 ? k : far;
            int minorStep = (xMajor ? dy : dx) > 0 ? scaled(k) : scaled(far);
            ox = xMajor ? major : minorStep;
            oy = xMajor ? minorStep : major;
        }
        // Keeps a copy inside the enlarged grid even if rounding were to carry a step beyond it.
        ox = std::clamp(ox, 0, ax);
        oy = std::clamp(oy, 0, ay);
        for (int r = 0; r < h; ++r) {
            const int32_t *src = source + static_cast<size_t>(r) * w;
            int32_t *dst = out + static_cast<size_t>(r + oy) * aw + ox;
            // Style 2 keeps the trail at full strength. Style 3 fades it with distance: 255 gives
            // 255 at k 1 and 63 at k 4.
            for (int c = 0; c < w; ++c)
                dst[c] += style == 2 ? src[c] : src[c] / k;
        }
    }
    // Overlapping copies add up, so the cap comes last. In style 3, four full copies give 255 +
    // 127 + 85 + 63 = 530, halved to 265 and capped to 255.
    for (int64_t i = 0; i < static_cast<int64_t>(aw) * ah; ++i) {
        int32_t v = style == 3 ? out[i] / 2 : out[i];
        out[i] = v > 255 ? 255 : v;
    }
}

// Copies the picture from src to dst, reversed as the mirror bits ask. The buffers must be
// separate, since rows are read after others have been written.
void MirrorPixels(const uint8_t *src, uint8_t *dst, int width, int rowPixels, int rows, int bpp, int mirror) {
    if (!src || !dst || width <= 0 || rowPixels < width || rows <= 0 || bpp <= 0)
        return;
    const size_t stride = static_cast<size_t>(rowPixels) * bpp;
    for (int r = 0; r < rows; ++r) {
        const int fromRow = (mirror & 1) ? rows - 1 - r : r;
        const uint8_t *in = src + fromRow * stride;
        uint8_t *outRow = dst + r * stride;
        // The whole row goes over first so that padding stays at the end. With width 5 in a row of
        // 6 pixels, columns 0 to 4 are then reversed and column 5 stays as copied.
        std::memcpy(outRow, in, stride);
        if (mirror & 2) {
            for (int c = 0; c < width; ++c)
                std::memcpy(outRow + static_cast<size_t>(c) * bpp,
                            in + static_cast<size_t>(width - 1 - c) * bpp, bpp);
        }
    }
}

} // namespace render

void MirrorCell() {
    const int mirror = MirrorBits();
    const CharCellLayout &l = EngineCharLayout;
    if (!mirror || !VrnMemResult || !VrnMemTemp || l.CW <= 0 || l.CH <= 0)
        return;
    const int rowPixels = CellRowPixels(l.CW);
    if (static_cast<int64_t>(rowPixels) * l.CH * DisplayDepth.bytesPerPixel >
        static_cast<int64_t>(kWorkBufferBytes))
        return;
    // Over the cell's own width: mirroring the padding column too would push the outer
    // column of ink into it on an odd 24-bit cell.
    render::MirrorPixels(VrnMemResult, VrnMemTemp, l.CW, rowPixels, l.CH, DisplayDepth.bytesPerPixel, mirror);
    // Only the pointers change places, so a pointer taken from either buffer before this call
    // refers to the other one afterwards. Calling the function twice restores the picture's
    // orientation.
    std::swap(VrnMemResult, VrnMemTemp);
}

// With a bevel, VrnMemAntiBevel must already hold the shade for this same coverage grid, as
// ComposeCharLayers prepares it.
void PaintFaceLayer(const int32_t *coverage, int w, int h, int x, int y) {
    const bool bevel = HasBevel();
    PaintLayer(EngineCharRecord.format.face, coverage, w, h, x, y, EngineCharLayout.L,
               bevel ? BevelStyle() : -1, bevel ? Values(VrnMemAntiBevel) : nullptr);
}

// The gradient runs over the line height plus the edge width at both ends, because the ring
// reaches e beyond the face on either side.
void PaintEdgeLayer(const int32_t *coverage, int w, int h, int x, int y) {
    PaintLayer(EngineCharRecord.format.edge, coverage, w, h, x, y,
               EngineCharLayout.L + 2 * EngineCharLayout.e, -1, nullptr);
}

void PaintShadowLayer(const int32_t *coverage, int w, int h, int x, int y) {
    PaintLayer(EngineCharRecord.format.shadow, coverage, w, h, x, y,
               EngineCharLayout.L + 2 * EngineCharLayout.e, -1, nullptr);
}

// Works out the ring around the face. On return edge holds the ring with the face cut out, while
// VrnMemFont still holds the uncut shape, which ComposeCharLayers needs for the shadow. Whatever
// VrnMemFont held before is lost.
void BuildEdgeCoverage(int stride, int Wa, int Ha, const int32_t *anti, int32_t *edge) {
    const int twoE = stride - Wa;
    if (!anti || !edge || !VrnMemFont || twoE < 2 || (twoE & 1) || Ha <= 0)
        return;
    const int e = twoE / 2;
    const int rows = Ha + 2 * e;
    if (!Fits(stride, rows))
        return;
    int32_t *font = Values(VrnMemFont);
    render::StampEdge(stride, Wa, Ha, e, anti, edge);
    render::DilateEdge(edge, stride, rows, e, EdgeStyle(), font);
    std::memcpy(edge, font, static_cast<size_t>(stride) * rows * sizeof(int32_t));
    // Cut the face out of the ring.
    for (int r = 0; r < Ha; ++r)
        for (int c = 0; c < Wa; ++c) {
            // Where the ring is 255 and the face 100, 155 remains, so edge and face share a border
            // pixel instead of both covering it in full.
            int32_t &v = edge[static_cast<size_t>(r + e) * stride + (c + e)];
            v = std::max(v - anti[static_cast<size_t>(r) * Wa + c], 0);
        }
}

namespace {

// Paints the shadow of source (w x h) by the character's shadow style.
void ComposeShadow(const int32_t *source, int w, int h, int ax, int ay) {
    // The styles differ in who applies the shift. For style 1 and the plain shadow it is given as
    // the paint position, for 2 and 3 it is inside the grid, which is painted at 0, 0. A negative
    // offset leaves the shadow at 0, and the character moves instead.
    const CharCellLayout &l = EngineCharLayout;
    const int style = ShadowStyle();
    int32_t *temp = Values(VrnMemTemp);
    if (style == 1) {
        render::BuildShadow(source, w, h, l.dx, l.dy, 1, temp);
        PaintShadowLayer(temp, w, h, std::max(l.dx, 0), std::max(l.dy, 0));
    } else if (style == 2 || style == 3) {
        if (!Fits(static_cast<int64_t>(w) + ax, static_cast<int64_t>(h) + ay))
            return;
        render::BuildShadow(source, w, h, l.dx, l.dy, style, temp);
        PaintShadowLayer(temp, w + ax, h + ay, 0, 0);
    } else {
        PaintShadowLayer(source, w, h, std::max(l.dx, 0), std::max(l.dy, 0));
    }
}

} // namespace

// Coverage is computed first, then the background is fetched and the layers go on top. Missing
// buffers or a cell too large for them end the call before anything is touched.
void ComposeCharLayers(HDC dc, int W, int Hout, int blackBoxWidth) {
    const CharCellLayout &l = EngineCharLayout;
    if (!VrnMemGlobal || !VrnMemFont || !VrnMemAnti || !VrnMemAntiBevel || !VrnMemEdge || !VrnMemResult ||
        !VrnMemTemp)
        return;
    if (l.CW <= 0 || l.CH <= 0 ||
        static_cast<int64_t>(CellRowPixels(l.CW)) * l.CH * DisplayDepth.bytesPerPixel >
            static_cast<int64_t>(kWorkBufferBytes))
        return;
    const int e = l.e;
    const int ax = std::abs(l.dx), ay = std::abs(l.dy);
    const int64_t Wa = static_cast<int64_t>(W) + 1, Ha = static_cast<int64_t>(Hout) + 1;
    // Layers are composed only when every intermediate buffer fits its work buffer.
    const bool layersFit = W > 0 && Hout > 0 && e >= 0 && e <= 4096 && ax <= 65536 && ay <= 65536 &&
                           static_cast<int64_t>(W) * 4 * Hout <= static_cast<int64_t>(kWorkBufferBytes) &&
                           Fits(Wa + 2 * e + ax, Ha + 2 * e + ay);

    int32_t *anti = Values(VrnMemAnti);
    if (layersFit) {
        // VrnMemFont serves here only as scratch for the raw coverage; once anti has been made
        // from it, BuildEdgeCoverage is free to overwrite it.
        int32_t *cov = Values(VrnMemFont);
        render::MeasureGlyphCoverage(VrnMemGlobal, W, Hout, blackBoxWidth, cov);
        render::SmoothGlyphCoverage(cov, W, Hout, NoSmoothing(), anti);
        if (HasBevel()) {
            std::memset(VrnMemAntiBevel, 0, static_cast<size_t>(Wa * Ha) * sizeof(int32_t));
            BuildBevelShade(anti, static_cast<int32_t>(Wa), static_cast<int32_t>(Ha), BevelWidth(),
                            Values(VrnMemAntiBevel));
        }
    }
    // Done even when the layers do not fit, so VrnMemResult then carries the plain background.
    ReadBackground(dc, l.x, l.y, l.CW, l.CH);
    // The background is mirrored before painting and the whole cell again afterwards. The
    // background thus ends up as it was, and only the character appears mirrored.
    const bool mirrored = MirrorBits() != 0;
    if (mirrored)
        MirrorCell();
    if (layersFit) {
        // Makes room for a shadow on the left or top. With dx -3 and e 2 the shadow is painted at
        // x 0, the ring at 3 and the face at 5.
        const int sx = l.dx < 0 ? ax : 0;
        const int sy = l.dy < 0 ? ay : 0;
        const bool shadow = l.dx != 0 || l.dy != 0;
        const int wa = static_cast<int>(Wa), ha = static_cast<int>(Ha);
        if (e != 0) {
            const int stride = wa + 2 * e;
            int32_t *edge = Values(VrnMemEdge);
            // The stamps add to what is there, so remains of an earlier character have to go
            // first.
            std::memset(edge, 0,
                        static_cast<size_t>((Ha + 2 * e + ay) * (Wa + 2 * e + ax)) * sizeof(int32_t));
            BuildEdgeCoverage(stride, wa, ha, anti, edge);
            // The uncut shape throws the shadow; the ring in edge has a hole where the face goes.
            // This has to follow BuildEdgeCoverage, which fills VrnMemFont, and precede the ring,
            // which lies over the shadow.
            if (shadow)
                ComposeShadow(Values(VrnMemFont), stride, ha + 2 * e, ax, ay);
            PaintEdgeLayer(edge, stride, ha + 2 * e, sx, sy);
        } else if (shadow) {
            // Without an edge the face's own coverage throws the shadow.
            ComposeShadow(anti, wa, ha, ax, ay);
        }
        // Painted last, shifted by the edge width so that it falls into the hole cut in the ring.
        PaintFaceLayer(anti, wa, ha, e + sx, e + sy);
    }
    if (mirrored)
        MirrorCell();
}
