// Targa files, our own reader and writer. Reads colour-mapped (8 bits, map entries of 15,
// 16, 24 or 32 bits), true-colour (15, 16, 24, 32 bits) and grey (8 bits) pictures, plain
// or run-length coded, from any corner. Writes 24 and 32 bits, plain, rows bottom first,
// with the version 2 footer.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/imaging/imaging_internal.h"

namespace plat::imaging {
namespace {

// Turns Targa bytes into pixels and back, and decides whether unmarked data is a Targa at all.
// Recognition, information and loading share one header parser, which checks the fields, expands
// the colour map and finds where the pixels start. The loader relies on those checks when it
// indexes the map and measures the remaining data. Colours pass through a single 0xAARRGGBB form
// on the way to the target, while saving writes the source's bytes directly.
constexpr size_t kHeaderSize = 18;
// The array's own terminator supplies that zero byte, so sizeof is 18 and both the comparison and
// the writer include it.
const char kFooterSignature[] = "TRUEVISION-XFILE."; // then a zero byte
// Two 4-byte offsets followed by the 18 signature bytes.
constexpr size_t kFooterSize = 26;

// The flag is combined with a picture type in the header byte: 10 is 2 | 8, run-length coded true
// colour.
enum : int { kMapped = 1, kTrueColour = 2, kGrey = 3, kRleFlag = 8 };

struct TgaHeader {
    int type = 0; // without the run-length flag
    bool rle = false;
    int width = 0;
    int height = 0;
    int depth = 0;
    bool topDown = false;
    bool rightToLeft = false;
    bool alpha = false;         // the pixels (or map entries) carry alpha
    uint32_t map[256] = {};     // 0xAARRGGBB for colour-mapped pictures
    size_t pixelOffset = 0;
};

// The size test asks for a header and a footer, 44 bytes together, which also keeps the comparison
// inside the data.
bool HasFooter(const uint8_t *d, size_t n) {
    return n >= kHeaderSize + kFooterSize &&
           std::memcmp(d + n - 18, kFooterSignature, sizeof kFooterSignature) == 0;
}

// A colour of 15, 16, 24 or 32 bits as 0xAARRGGBB.
uint32_t Colour(const uint8_t *p, int bits, bool alpha) {
    if (bits == 15 || bits == 16) {
        const uint32_t v = Le16(p);
        // Five-bit channels are scaled to the full 0 to 255 range: 31 becomes 255 and 16 becomes
        // 131. A plain shift by 3 would leave white at 248.
        const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        // Only 16-bit colours can use the top bit as alpha, and only if the header declares alpha;
        // otherwise the colour is opaque.
        const uint32_t a = bits == 16 && alpha ? ((v & 0x8000) ? 255 : 0) : 255;
        return a << 24 | (r * 255 / 31) << 16 | (g * 255 / 31) << 8 | (b * 255 / 31);
    }
    const uint32_t a = bits == 32 && alpha ? p[3] : 255;
    return a << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The kind of failure matters to LooksLikeTga: contradictory fields give KIT_ERR_CORRUPT, while
// data that merely ends too soon gives KIT_ERR_FILE_READ. On success pixelOffset is never beyond
// n.
int ParseHeader(const uint8_t *d, size_t n, TgaHeader *h) {
    if (n < kHeaderSize)
        return KIT_ERR_FILE_READ;
    const int mapType = d[1];
    h->type = d[2] & ~kRleFlag;
    h->rle = (d[2] & kRleFlag) != 0;
    const int mapFirst = Le16(d + 3), mapLength = Le16(d + 5), mapBits = d[7];
    h->width = Le16(d + 12);
    h->height = Le16(d + 14);
    h->depth = d[16];
    const int descriptor = d[17];
    h->topDown = (descriptor & 0x20) != 0;
    h->rightToLeft = (descriptor & 0x10) != 0;
    // Types must be 1 to 3 with or without the run-length flag; the last test refuses any other
    // bit in the type byte.
    if (mapType > 1 || (h->type != kMapped && h->type != kTrueColour && h->type != kGrey) ||
        (d[2] & ~(kRleFlag | 3)) != 0)
        return KIT_ERR_CORRUPT;
    if (h->width == 0 || h->height == 0)
        return KIT_ERR_CORRUPT;
    switch (h->type) {
    case kMapped:
        if (mapType != 1 || h->depth != 8 ||
            (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32))
            return KIT_ERR_CORRUPT;
        break;
    case kTrueColour:
        if (h->depth != 15 && h->depth != 16 && h->depth != 24 && h->depth != 32)
            return KIT_ERR_CORRUPT;
        break;
    default:
        if (h->depth != 8)
            return KIT_ERR_CORRUPT;
        break;
    }
    h->alpha = (descriptor & 15) != 0;
    // d[0] is the length of an identification field between the header and the map, which is
    // skipped.
    size_t at = kHeaderSize + d[0];
    if (mapType == 1) {
        // Rounded up to whole bytes, so 15-bit and 16-bit entries both take 2 and 24-bit entries
        // take 3.
        const size_t entry = (size_t(mapBits) + 7) / 8;
        const size_t bytes = entry * size_t(mapLength);
        if (at + bytes > n)
            return KIT_ERR_FILE_READ;
        // Entries are numbered from mapFirst; indices outside the map read black. Other
        // pictures may carry a map too: it is skipped, whatever its entries.
        for (int i = 0; h->type == kMapped && i < mapLength; i++) {
            const int index = mapFirst + i;
            // The file may number entries beyond 255, but 8-bit pixels cannot refer to them. A map
            // starting at 250 with 10 entries fills 250 to 255 and drops the other four.
            if (index < 256)
                h->map[index] = Colour(d + at + entry * size_t(i), mapBits, h->alpha);
        }
        at += bytes;
    }
    if (at > n)
        return KIT_ERR_FILE_READ;
    h->pixelOffset = at;
    return CheckSize(h->width, h->height);
}

} // namespace

// A Targa has no signature in front: its header must make sense, or its footer say so.
bool LooksLikeTga(const uint8_t *d, size_t n) {
    if (n < kHeaderSize)
        return false;
    // The footer settles the matter even if the header is unusable, so a later load can still
    // fail.
    if (HasFooter(d, n))
        return true;
    TgaHeader h;
    // Only contradictory fields rule the format out; a truncated picture is still recognised, and
    // the loader then reports the short file.
    if (ParseHeader(d, n, &h) == KIT_ERR_CORRUPT)
        return false;
    const int mapType = d[1];
    // Without a map its description is zero; the pixel origin's spare bits are zero.
    if (mapType == 0 && (Le16(d + 3) || Le16(d + 5) || d[7]))
        return false;
    return (d[17] & 0xC0) == 0 && (d[17] & 15) <= 8;
}

int TgaInfo(const uint8_t *data, size_t size, KitFileInfo *info) {
    TgaHeader h;
    const int status = ParseHeader(data, size, &h);
    if (status != KIT_SUCCESS)
        return status;
    info->width = h.width;
    info->height = h.height;
    // 15-bit pixels occupy two bytes, so they are reported as 16. For mapped pictures this is the
    // index size, not that of the map entries.
    info->bitsPerPixel = h.depth == 15 ? 16 : h.depth;
    return KIT_SUCCESS;
}

int TgaLoad(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target) {
    TgaHeader h;
    int status = ParseHeader(data, size, &h);
    if (status != KIT_SUCCESS)
        return status;
    const size_t pixelBytes = (size_t(h.depth) + 7) / 8;
    const uint64_t count = uint64_t(h.width) * uint64_t(h.height);
    // Cannot wrap below zero, because ParseHeader has refused offsets beyond the end.
    const uint64_t available = size - h.pixelOffset;
    // A run packet of 1 + pixelBytes bytes gives at most 128 pixels.
    if (h.rle ? available * 128 < count * 1 : available < count * pixelBytes)
        return KIT_ERR_FILE_READ;
    status = BeginPixels(target, h.width, h.height, bitsPerPixel);
    if (status != KIT_SUCCESS)
        return status;
    const uint8_t *d = data + h.pixelOffset;
    const uint8_t *end = data + size;
    int packetLeft = 0;
    bool packetRun = false;
    const uint8_t *value = nullptr;
    for (uint64_t i = 0; i < count; i++) {
        if (h.rle) {
            if (packetLeft == 0) {
                if (d >= end)
                    return KIT_ERR_FILE_READ;
                packetRun = (*d & 0x80) != 0;
                // The low seven bits hold the count less one: 0x83 repeats one value for 4 pixels,
                // and 0x03 is followed by 4 separate values. The count carries on across row ends
                // because the loop runs over the whole picture.
                packetLeft = (*d & 0x7F) + 1;
                ++d;
                if (packetRun) {
                    if (size_t(end - d) < pixelBytes)
                        return KIT_ERR_FILE_READ;
                    // For a run, value stays on this one colour until the packet is used up.
                    value = d;
                    d += pixelBytes;
                }
            }
            if (!packetRun) {
                if (size_t(end - d) < pixelBytes)
                    return KIT_ERR_FILE_READ;
                value = d;
                d += pixelBytes;
            }
            --packetLeft;
        } else {
            value = d;
            d += pixelBytes;
        }
        uint32_t argb;
        if (h.type == kMapped)
            argb = h.map[*value];
        else if (h.type == kGrey)
            argb = 0xFF000000u | uint32_t(*value) * 0x010101u;
        else
            argb = Colour(value, h.depth, h.alpha);
        // Turns file order into picture position. In a 4 x 3 picture, pixel 9 is column 1 of
        // stored row 2; with rows stored bottom first it lands in row 0, and with right-to-left
        // order in column 2.
        const int x0 = int(i % uint64_t(h.width)), y0 = int(i / uint64_t(h.width));
        const int x = h.rightToLeft ? h.width - 1 - x0 : x0;
        const int y = h.topDown ? y0 : h.height - 1 - y0;
        target->Put(target->Row(y), x, argb, uint8_t(argb >> 24));
    }
    return KIT_SUCCESS;
}

int TgaSave(const SourcePixels &src, int bitsPerPixel, Bytes *out) {
    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        return KIT_ERR_BITS_PER_PIXEL;
    // The header holds each dimension in 16 bits. Both refusals come before out is touched, so it
    // keeps its contents.
    if (src.width > 65535 || src.height > 65535)
        return KIT_ERR_TOO_LARGE;
    out->assign(kHeaderSize, 0);
    (*out)[2] = kTrueColour;
    (*out)[12] = uint8_t(src.width);
    (*out)[13] = uint8_t(src.width >> 8);
    (*out)[14] = uint8_t(src.height);
    (*out)[15] = uint8_t(src.height >> 8);
    (*out)[16] = uint8_t(bitsPerPixel);
    (*out)[17] = bitsPerPixel == 32 ? 8 : 0; // alpha bits; rows bottom first
    const size_t step = size_t(bitsPerPixel / 8);
    out->reserve(kHeaderSize + size_t(src.width) * size_t(src.height) * step + kFooterSize);
    uint8_t px[4];
    // Rows go out last to first to match the descriptor's clear top-down bit; TgaLoad turns them
    // back by the same rule.
    for (int y = src.height - 1; y >= 0; y--)
        for (int x = 0; x < src.width; x++) {
            src.Pixel(x, y, px);
            // Pixel gives blue, green, red, alpha, which is already the file's order, so taking 3
            // bytes instead of 4 simply drops the alpha.
            out->insert(out->end(), px, px + step);
        }
    for (int i = 0; i < 8; i++)
        out->push_back(0); // no extension or developer area
    out->insert(out->end(), kFooterSignature, kFooterSignature + sizeof kFooterSignature);
    return KIT_SUCCESS;
}

} // namespace plat::imaging
