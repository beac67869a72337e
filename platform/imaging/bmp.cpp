// Windows bitmap files, our own reader and writer. Reads core and info headers (up to
// the fifth version), 1, 4, 8, 16, 24 and 32 bits, RLE4 and RLE8, bit fields, rows
// bottom-up or top-down. Writes 1, 4, 8, 24 and 32 bits, uncompressed, bottom-up.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/imaging/imaging_internal.h"

namespace plat::imaging {
namespace {

// ParseHeader lets a run-length value through only with its own bit depth, and the two bit-field
// values only with 16 or 32 bits. The pixel readers rely on that and do not check again.
enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

struct BmpHeader {
    int width = 0;
    int height = 0; // always positive; topDown says which way the rows run
    bool topDown = false;
    int bits = 0;
    uint32_t compression = kRgb;
    // A 16-bit file without bit fields gets the fixed 5-5-5 masks here, so ReadPlain has one path
    // for all 16-bit pixels. A zero alpha mask there means opaque.
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    uint32_t palette[256] = {};       // 0x00RRGGBB
    // Up to 8 bits this is the number of entries read into palette. Above that it keeps the
    // header's count, capped at 257, and nothing uses it.
    int paletteCount = 0;
    size_t pixelOffset = 0;
};

int ParseHeader(const uint8_t *d, size_t n, BmpHeader *h) {
    // The file header takes 14 bytes and the core header 12, so the size field, the pixel offset
    // and the reads of the core branch all lie inside the data after this test.
    if (n < 14 + 12)
        return KIT_ERR_FILE_READ;
    const uint32_t headerSize = Le32(d + 14);
    const uint8_t *ih = d + 14;
    int paletteEntrySize = 4;
    int64_t height;
    if (headerSize == 12) {
        h->width = Le16(ih + 4);
        height = Le16(ih + 6);
        h->bits = Le16(ih + 10);
        // Core headers store a colour in three bytes; the others add a fourth, which is stepped
        // over and not read.
        paletteEntrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 124) {
        if (n < 14 + headerSize)
            return KIT_ERR_FILE_READ;
        h->width = int32_t(Le32(ih + 4));
        height = int32_t(Le32(ih + 8));
        h->bits = Le16(ih + 14);
        h->compression = Le32(ih + 16);
        // Clamped while still unsigned, so a huge count cannot turn negative in the cast. 257 is
        // more than any depth allows, so a clamped count is later replaced by the full palette
        // size.
        h->paletteCount = int(std::min<uint32_t>(Le32(ih + 32), 257));
        if (headerSize >= 52)
            for (int i = 0; i < (headerSize >= 56 ? 4 : 3); i++)
                h->masks[i] = Le32(ih + 40 + 4 * i);
    } else {
        return KIT_ERR_CORRUPT;
    }
    // The lowest 32-bit value is refused because its positive counterpart, 2147483648, does not
    // fit the int the height ends up in.
    if (h->width <= 0 || height == 0 || height == INT32_MIN)
        return KIT_ERR_CORRUPT;
    h->topDown = height < 0;
    h->height = int(height < 0 ? -height : height);
    // Runs past the header, then the masks, then the palette, and ends as the fallback for a
    // missing pixel offset.
    size_t at = 14 + headerSize;
    switch (h->bits) {
    case 1:
    case 4:
    case 8:
        if (h->compression != kRgb && !(h->compression == kRle8 && h->bits == 8) &&
            !(h->compression == kRle4 && h->bits == 4))
            return KIT_ERR_CORRUPT;
        break;
    case 16:
    case 24:
    case 32:
        if (h->compression == kBitFields || h->compression == kAlphaBitFields) {
            if (h->bits == 24)
                return KIT_ERR_CORRUPT;
            // With the plain info header the masks follow it.
            const int count = h->compression == kAlphaBitFields ? 4 : 3;
            // Headers of 52 bytes or more had their masks read above. Sizes between 40 and 52 have
            // no masks from either place and fail the zero test below.
            if (headerSize == 40) {
                if (n < at + 4 * size_t(count))
                    return KIT_ERR_FILE_READ;
                for (int i = 0; i < count; i++)
                    h->masks[i] = Le32(d + at + 4 * size_t(i));
                at += 4 * size_t(count);
            }
            if (!h->masks[0] && !h->masks[1] && !h->masks[2])
                return KIT_ERR_CORRUPT;
        } else if (h->compression == kRgb) {
            if (h->bits == 16) {
                h->masks[0] = 0x7C00;
                h->masks[1] = 0x03E0;
                h->masks[2] = 0x001F;
            }
            // A longer header may have supplied an alpha mask although the file uses no bit
            // fields. Clearing it leaves 16-bit pixels opaque and lets ReadPlain judge 32-bit ones
            // by their fourth bytes.
            h->masks[3] = 0;
        } else {
            return KIT_ERR_CORRUPT;
        }
        break;
    default:
        return KIT_ERR_CORRUPT;
    }
    if (h->topDown && (h->compression == kRle4 || h->compression == kRle8))
        return KIT_ERR_CORRUPT;
    if (h->bits <= 8) {
        const int most = 1 << h->bits;
        // A count of 0 stands for the full palette, 16 entries at 4 bits. The upper limit also
        // keeps the loop inside the 256 entries of the array.
        if (h->paletteCount == 0 || h->paletteCount > most)
            h->paletteCount = most;
        for (int i = 0; i < h->paletteCount; i++) {
            if (at + size_t(paletteEntrySize) > n)
                return KIT_ERR_FILE_READ;
            const uint8_t *p = d + at;
            // The file stores blue first: the bytes 10 20 30 in hex become 0x302010.
            h->palette[i] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            at += size_t(paletteEntrySize);
        }
    }
    h->pixelOffset = Le32(d + 10);
    // Some writers leave the offset 0; the pixels then follow the palette.
    if (h->pixelOffset == 0)
        h->pixelOffset = at;
    if (h->pixelOffset < 14 + size_t(headerSize))
        return KIT_ERR_CORRUPT;
    // Later code subtracts this offset from the unsigned data size, which would wrap round if the
    // offset were larger.
    if (h->pixelOffset > n)
        return KIT_ERR_FILE_READ;
    return CheckSize(h->width, h->height);
}

// One channel taken out by a mask and scaled to 8 bits.
uint8_t Channel(uint32_t value, uint32_t mask) {
    // Without this the search for the lowest set bit below would find none and never end on its
    // own.
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask >> shift & 1))
        shift++;
    // With the mask 0x7C00 the shift is 10 and the field 31, so a stored 16 becomes 16 * 255 / 31
    // = 131 and a stored 31 becomes 255.
    const uint32_t field = mask >> shift;
    const uint32_t v = value >> shift & field;
    // The product is taken in 64 bits because a mask may be up to 32 bits wide. The value never
    // exceeds the field, so the result stays within 0 to 255.
    return uint8_t(uint64_t(v) * 255 / field);
}

// Holds bare pointers to the target and the header, so both must outlive it; BmpLoad keeps all
// three for the length of one call.
struct Writer {
    PixelTarget *t;
    const BmpHeader *h;
    // Stored row y (0 = the first in the file) to the target row.
    uint8_t *Row(int y) const { return t->Row(h->topDown ? y : h->height - 1 - y); }
    // An index past the palette paints black: in a 4-bit file with 10 colours, index 12 does. The
    // caller must keep x inside the row.
    void PutIndex(uint8_t *row, int x, int index) const {
        t->Put(row, x, index < h->paletteCount ? h->palette[index] : 0, 255);
    }
};

// Works through two-byte codes: a non-zero first byte repeats a colour, a zero one makes the
// second byte a command or a literal count. Pixels that no code reaches are not written and keep
// what the target held.
int ReadRle(const uint8_t *d, size_t n, const Writer &w, const BmpHeader &h) {
    size_t at = h.pixelOffset;
    int x = 0;
    int y = 0;
    const bool four = h.compression == kRle4;
    while (y < h.height) {
        if (at + 2 > n)
            return KIT_ERR_FILE_READ;
        const int count = d[at];
        const int value = d[at + 1];
        at += 2;
        if (count > 0) {
            uint8_t *row = w.Row(y);
            // The run stops at the right edge and does not wrap to the next row. At 4 bits the two
            // halves of the byte alternate, so count 3 with value 0x12 gives 1, 2, 1.
            for (int i = 0; i < count && x < h.width; i++, x++)
                w.PutIndex(row, x, four ? (i & 1 ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            y++;
        } else if (value == 1) { // end of bitmap
            return KIT_SUCCESS;
        } else if (value == 2) { // move right and up
            if (at + 2 > n)
                return KIT_ERR_FILE_READ;
            x += d[at];
            y += d[at + 1];
            at += 2;
        } else { // a run of literal pixels, padded to a word
            // Two 4-bit pixels share a byte, with an odd last one taking a byte to itself: 5
            // pixels need 3 bytes, and the padding below then steps over 4.
            const size_t bytes = four ? (size_t(value) + 1) / 2 : size_t(value);
            if (at + bytes > n)
                return KIT_ERR_FILE_READ;
            uint8_t *row = y < h.height ? w.Row(y) : nullptr;
            for (int i = 0; i < value; i++, x++) {
                const int index = four ? (i & 1 ? d[at + size_t(i) / 2] & 15 : d[at + size_t(i) / 2] >> 4)
                                       : d[at + size_t(i)];
                if (row && x < h.width)
                    w.PutIndex(row, x, index);
            }
            at += (bytes + 1) & ~size_t(1);
        }
    }
    // Data that fills the last row without an end-of-bitmap code is accepted too.
    return KIT_SUCCESS;
}

int ReadPlain(const uint8_t *d, size_t n, const Writer &w, const BmpHeader &h) {
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4 gives
    // 12 bytes.
    const size_t stride = (size_t(h.width) * size_t(h.bits) + 31) / 32 * 4;
    if (n - h.pixelOffset < stride * size_t(h.height))
        return KIT_ERR_FILE_READ;
    // A 32-bit file whose fourth bytes are all zero has no alpha: opaque.
    bool alphaUsed = h.masks[3] != 0;
    if (h.bits == 32 && h.compression == kRgb) {
        // One non-zero fourth byte settles it for the whole picture, so both loops stop there. The
        // scan must finish before the first pixel is written.
        for (int y = 0; y < h.height && !alphaUsed; y++)
            for (int x = 0; x < h.width; x++)
                if (d[h.pixelOffset + size_t(y) * stride + size_t(x) * 4 + 3]) {
                    alphaUsed = true;
                    break;
                }
    }
    for (int y = 0; y < h.height; y++) {
        const uint8_t *s = d + h.pixelOffset + size_t(y) * stride;
        uint8_t *row = w.Row(y);
        for (int x = 0; x < h.width; x++) {
            switch (h.bits) {
            case 1:
                // The leftmost pixel is the highest bit: x = 9 reads bit 6 of the second byte.
                w.PutIndex(row, x, s[x / 8] >> (7 - x % 8) & 1);
                break;
            case 4:
                w.PutIndex(row, x, x & 1 ? s[x / 2] & 15 : s[x / 2] >> 4);
                break;
            case 8:
                w.PutIndex(row, x, s[x]);
                break;
            case 24: {
                const uint8_t *p = s + size_t(x) * 3;
                w.t->Put(row, x, uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0], 255);
                break;
            }
            default: {
                const uint32_t v = h.bits == 16 ? Le16(s + size_t(x) * 2) : Le32(s + size_t(x) * 4);
                if (h.compression == kRgb && h.bits == 32) {
                    w.t->Put(row, x, v & 0xFFFFFF, alphaUsed ? uint8_t(v >> 24) : 255);
                } else {
                    const uint32_t rgb = uint32_t(Channel(v, h.masks[0])) << 16 |
                                         uint32_t(Channel(v, h.masks[1])) << 8 | Channel(v, h.masks[2]);
                    w.t->Put(row, x, rgb, h.masks[3] ? Channel(v, h.masks[3]) : 255);
                }
            }
            }
        }
    }
    return KIT_SUCCESS;
}

} // namespace

int BmpInfo(const uint8_t *data, size_t size, KitFileInfo *info) {
    BmpHeader h;
    // Only the header and palette are read, so success here does not promise that the pixels are
    // complete.
    int status = ParseHeader(data, size, &h);
    if (status != KIT_SUCCESS)
        return status;
    info->width = h.width;
    info->height = h.height;
    info->bitsPerPixel = h.bits;
    return KIT_SUCCESS;
}

int BmpLoad(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target) {
    BmpHeader h;
    int status = ParseHeader(data, size, &h);
    if (status != KIT_SUCCESS)
        return status;
    // Uncompressed pixels must all be there before the block is made.
    if (h.compression != kRle4 && h.compression != kRle8 &&
        size - h.pixelOffset < (size_t(h.width) * size_t(h.bits) + 31) / 32 * 4 * size_t(h.height))
        return KIT_ERR_FILE_READ;
    // Run-length files get this far without a length test, because their size shows only while
    // decoding. ReadRle can therefore fail with part of the picture already written.
    status = BeginPixels(target, h.width, h.height, bitsPerPixel);
    if (status != KIT_SUCCESS)
        return status;
    Writer w{target, &h};
    if (h.compression == kRle4 || h.compression == kRle8)
        return ReadRle(data, size, w, h);
    return ReadPlain(data, size, w, h);
}

int BmpSave(const SourcePixels &src, int bits, Bytes *out) {
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return KIT_ERR_BITS_PER_PIXEL;
    Palette palette;
    if (bits <= 8)
        BuildPalette(src, bits, &palette);
    const size_t stride = (size_t(src.width) * size_t(bits) + 31) / 32 * 4;
    const size_t paletteBytes = palette.colours.size() * 4;
    // Without a palette, at 24 and 32 bits, the pixels start at byte 54.
    const size_t offset = 14 + 40 + paletteBytes;
    const size_t total = offset + stride * size_t(src.height);
    out->clear();
    out->reserve(total);
    out->push_back('B');
    out->push_back('M');
    PutLe32(out, uint32_t(total));
    PutLe32(out, 0);
    PutLe32(out, uint32_t(offset));
    PutLe32(out, 40);
    PutLe32(out, uint32_t(src.width));
    PutLe32(out, uint32_t(src.height));
    PutLe16(out, 1);
    PutLe16(out, uint32_t(bits));
    PutLe32(out, kRgb);
    PutLe32(out, uint32_t(stride * size_t(src.height)));
    PutLe32(out, 3780); // 96 dots per inch
    PutLe32(out, 3780);
    PutLe32(out, uint32_t(palette.colours.size()));
    PutLe32(out, 0);
    // Written low byte first, a 0x00RRGGBB colour comes out as blue, green, red and zero, the
    // order ParseHeader reads back.
    for (uint32_t c : palette.colours)
        PutLe32(out, c);
    // The height was written as a positive number, which declares the bottom row first.
    for (int y = src.height - 1; y >= 0; y--) {
        const size_t rowStart = out->size();
        // The zeroes serve as row padding and as the blank bytes that the 1-bit and 4-bit cases
        // below combine their pixels into.
        out->resize(rowStart + stride, 0);
        uint8_t *d = out->data() + rowStart;
        uint8_t px[4];
        for (int x = 0; x < src.width; x++) {
            if (bits <= 8) {
                const uint8_t index = palette.indices[size_t(y) * size_t(src.width) + size_t(x)];
                if (bits == 8)
                    d[x] = index;
                else if (bits == 4)
                    d[x / 2] |= uint8_t(x & 1 ? index : index << 4);
                else
                    d[x / 8] |= uint8_t(index << (7 - x % 8));
                continue;
            }
            src.Pixel(x, y, px);
            uint8_t *p = d + size_t(x) * size_t(bits / 8);
            // Copied without swapping, so Pixel has to deliver blue, green, red, alpha, the order
            // the file stores.
            p[0] = px[0];
            p[1] = px[1];
            p[2] = px[2];
            if (bits == 32)
                p[3] = px[3];
        }
    }
    return KIT_SUCCESS;
}

} // namespace plat::imaging
