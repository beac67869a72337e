// Shared by the format readers and writers of the imaging kit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging/imaging.h"

namespace plat::imaging {

// A new pixel block being filled by a reader: locked while it is written.
struct PixelTarget {
    HGLOBAL mem = 0;
    uint8_t *bits = nullptr;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
    int stride = 0;
    uint8_t *Row(int y) const { return bits + size_t(y) * size_t(stride); }
    // Stores pixel x of row, 0x00RRGGBB with its alpha: kept at 32 bits, blended onto
    // black at 24 (OntoBlack).
    void Put(uint8_t *row, int x, uint32_t rgb, uint8_t alpha) const {
        uint8_t *p = row + size_t(x) * size_t(bitsPerPixel / 8);
        if (bitsPerPixel == 32) {
            p[0] = uint8_t(rgb);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb >> 16);
            p[3] = alpha;
        } else if (alpha == 255) {
            p[0] = uint8_t(rgb);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb >> 16);
        } else {
            p[0] = OntoBlack(uint8_t(rgb), alpha);
            p[1] = OntoBlack(uint8_t(rgb >> 8), alpha);
            p[2] = OntoBlack(uint8_t(rgb >> 16), alpha);
        }
    }
    // The same for a colour already multiplied by its alpha: kept at 24 bits, divided
    // back at 32.
    void PutPremultiplied(uint8_t *row, int x, uint32_t rgb, uint8_t alpha) const {
        uint8_t *p = row + size_t(x) * size_t(bitsPerPixel / 8);
        for (int i = 0; i < 3; i++) {
            uint32_t c = rgb >> (8 * i) & 0xFF;
            if (bitsPerPixel == 32 && alpha && alpha < 255)
                c = (c * 255 + alpha / 2u) / alpha;
            p[i] = uint8_t(c < 255 ? c : 255);
        }
        if (bitsPerPixel == 32)
            p[3] = alpha;
    }
    // The kit's one rule for a picture with alpha loaded without it (24 bits): every
    // format blends onto black, colour x alpha / 255 rounded, without gamma.
    static uint8_t OntoBlack(uint8_t colour, uint8_t alpha) {
        return uint8_t((unsigned(colour) * alpha + 127) / 255);
    }
};

// Checks the size against the caps, then allocates a zeroed block.
int CheckSize(int64_t width, int64_t height);
int BeginPixels(PixelTarget *target, int width, int height, int bitsPerPixel);
// The cap bounds a decode's whole working memory, not only its pixel block: what a
// decoder holds besides (a JPEG's coefficients, a TIFF tile or strip) must fit in what
// the block leaves under the cap. Only this much is allowed over it, so that a picture
// at the cap still reads through buffers of a few rows.
constexpr uint64_t kRowBuffersAllowance = 4u << 20;
int CheckWorkingMemory(int width, int height, int bitsPerPixel, uint64_t decoderBytes);
// What a decoder may hold besides a picture's pixel block.
uint64_t DecoderRoom(int width, int height, int bitsPerPixel);
void AbandonPixels(PixelTarget *target);
// Hands the block to the bitmap (top row first, BGR order).
void FinishPixels(PixelTarget *target, KitBitmap *bitmap, int format);

// The bitmap's pixels are usable: ours, true colour, and as large as they claim.
bool ValidPixels(const KitBitmap *b);

// A bitmap's pixels read for writing, rows top first whatever its perspective.
struct SourcePixels {
    const uint8_t *bits = nullptr;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
    int stride = 0;
    bool bottomUp = false;
    bool rgb = false; // red first
    const uint8_t *Row(int y) const { return bits + size_t(bottomUp ? height - 1 - y : y) * size_t(stride); }
    // Blue, green, red, alpha of one pixel.
    void Pixel(int x, int y, uint8_t out[4]) const;
};

// Up to 2^bits colours for a paletted file: the picture's own when they fit, else a
// fixed palette (black and white, the 16 standard colours, or a 6x6x6 cube with greys).
struct Palette {
    std::vector<uint32_t> colours; // 0x00RRGGBB
    std::vector<uint8_t> indices;  // one per pixel, rows top first
};
void BuildPalette(const SourcePixels &src, int bits, Palette *out);

using Bytes = std::vector<uint8_t>;

// The whole file (refused beyond kKitMaxFileBytes before it is read), and the format its
// first bytes show (0: none the kit knows).
int ReadWholeFile(const char *file, Bytes *out);
int SniffFormat(const uint8_t *data, size_t size);

int BmpInfo(const uint8_t *data, size_t size, KitFileInfo *info);
int BmpLoad(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target);
int BmpSave(const SourcePixels &src, int bitsPerPixel, Bytes *out);

int PngInfo(const uint8_t *data, size_t size, KitFileInfo *info);
int PngLoad(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target);
int PngSave(const SourcePixels &src, int bitsPerPixel, Bytes *out);

int JpegInfo(const uint8_t *data, size_t size, KitFileInfo *info);
int JpegLoad(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target);
int JpegSave(const SourcePixels &src, int bitsPerPixel, int quality, Bytes *out);

int GifInfo(const uint8_t *data, size_t size, KitFileInfo *info);
int GifLoad(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target);
int GifSave(const SourcePixels &src, Bytes *out);
// Every frame of an animated GIF, as the playback composes them: each frame's place on the
// logical screen, its colour indices (rows top first, de-interlaced) and colours, and its
// control block.
struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int disposal = 0;           // 0 and 1 keep, 2 to the background, 3 to the picture before
    int delayMs = 0;            // as the file asks
    int transparentIndex = -1;  // -1: none
    uint32_t colours[256] = {}; // 0x00RRGGBB
    std::vector<uint8_t> indices;
};
struct GifFrameList {
    int width = 0; // the logical screen
    int height = 0;
    uint32_t background = 0; // the screen's background colour, 0x00RRGGBB (black when none)
    std::vector<GifFrame> frames;
};
// More frames than this make a list too large to be played.
constexpr int kGifMaxFrames = 1024;
// Reads every frame. A damaged file (truncated, a frame empty or reaching past the screen, a
// disposal code above 3) is refused whole; so are more than kGifMaxFrames frames and frames
// holding more than kKitMaxPixelBytes indices together.
int GifLoadFrames(const uint8_t *data, size_t size, GifFrameList *out);

int TiffInfo(const uint8_t *data, size_t size, KitFileInfo *info);
int TiffLoad(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target);
int TiffSave(const SourcePixels &src, int bitsPerPixel, Bytes *out);

int PcxInfo(const uint8_t *data, size_t size, KitFileInfo *info);
int PcxLoad(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target);
int PcxSave(const SourcePixels &src, int bitsPerPixel, Bytes *out);

// Targa files carry no signature in front; this judges the header (or the footer).
bool LooksLikeTga(const uint8_t *data, size_t size);
int TgaInfo(const uint8_t *data, size_t size, KitFileInfo *info);
int TgaLoad(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target);
int TgaSave(const SourcePixels &src, int bitsPerPixel, Bytes *out);

inline uint16_t Le16(const uint8_t *p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t Le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void PutLe16(Bytes *out, uint32_t v) {
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}
inline void PutLe32(Bytes *out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

} // namespace plat::imaging
