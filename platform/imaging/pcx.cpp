// PCX files, our own reader and writer. Reads run-length coded (and the rare plain) files
// of 1 bit in 1 or 4 planes, 4 bits in 1 plane, 8 bits in 1 plane (256-colour palette at
// the end, grey without it), 3 planes (true colour) or 4 planes (with alpha). Writes 24
// bits as 3 planes and 32 bits as 4 planes, run-length coded, version 5.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/imaging/imaging_internal.h"

namespace plat::imaging {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteTail = 769; // 0x0C and 256 RGB triples

struct PcxHeader {
    int width = 0;
    int height = 0;
    int bitsPerPlane = 0;
    int planes = 0;
    int bytesPerLine = 0; // of one plane
    bool encoded = true;
    uint32_t palette[256] = {}; // 0x00RRGGBB
};

// The standard 16 colours, for 16-colour files whose header palette is left empty.
const uint32_t kEgaColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

int ParseHeader(const uint8_t *d, size_t n, PcxHeader *h) {
    if (n < kHeaderSize)
        return KIT_ERR_FILE_READ;
    if (d[0] != 0x0A || d[1] > 5 || d[2] > 1)
        return KIT_ERR_CORRUPT;
    const int xMin = Le16(d + 4), yMin = Le16(d + 6), xMax = Le16(d + 8), yMax = Le16(d + 10);
    if (xMax < xMin || yMax < yMin)
        return KIT_ERR_CORRUPT;
    h->width = xMax - xMin + 1;
    h->height = yMax - yMin + 1;
    h->bitsPerPlane = d[3];
    h->planes = d[65];
    h->bytesPerLine = Le16(d + 66);
    h->encoded = d[2] == 1;
    const int bp = h->bitsPerPlane, pl = h->planes;
    const bool known = (bp == 1 && (pl == 1 || pl == 4)) || (bp == 4 && pl == 1) || (bp == 8 && pl >= 1 && pl <= 4);
    if (bp == 0 || pl == 0)
        return KIT_ERR_CORRUPT;
    if (!known || (bp == 8 && pl == 2))
        return KIT_ERR_FORMAT_UNSUPPORTED;
    const int status = CheckSize(h->width, h->height);
    if (status != KIT_SUCCESS)
        return status;
    if (int64_t(h->bytesPerLine) * 8 < int64_t(h->width) * bp)
        return KIT_ERR_CORRUPT;
    // Palettes: 2 colours black and white, 16 from the header, 256 from the end of the file.
    if (bp * pl == 1) {
        h->palette[0] = 0x000000;
        h->palette[1] = 0xFFFFFF;
    } else if (bp * pl == 4) {
        bool empty = true;
        for (int i = 0; i < 16; i++) {
            const uint8_t *p = d + 16 + 3 * i;
            h->palette[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            empty = empty && h->palette[i] == 0;
        }
        if (empty)
            std::memcpy(h->palette, kEgaColours, sizeof kEgaColours);
    } else if (bp == 8 && pl == 1) {
        const bool present = n >= kHeaderSize + kPaletteTail && d[n - kPaletteTail] == 0x0C;
        const uint8_t *tail = present ? d + n - kPaletteTail : d;
        for (int i = 0; i < 256; i++)
            h->palette[i] = present ? uint32_t(tail[1 + 3 * i]) << 16 | uint32_t(tail[2 + 3 * i]) << 8 |
                                          tail[3 + 3 * i]
                                    : uint32_t(i) * 0x010101u;
    }
    return KIT_SUCCESS;
}

// The coded pixel bytes, one scan line (all planes) at a time; a run may go on into the
// next line.
class LineReader {
  public:
    LineReader(const uint8_t *d, size_t n, bool encoded) : d_(d), n_(n), at_(kHeaderSize), encoded_(encoded) {}
    bool Next(uint8_t *line, size_t size) {
        for (size_t i = 0; i < size; i++) {
            if (runLeft_ == 0) {
                if (at_ >= n_)
                    return false;
                const uint8_t b = d_[at_++];
                if (encoded_ && b >= 0xC0) {
                    if (at_ >= n_)
                        return false;
                    runLeft_ = b & 0x3F;
                    runValue_ = d_[at_++];
                    if (runLeft_ == 0) {
                        --i; // an empty run adds nothing
                        continue;
                    }
                } else {
                    runLeft_ = 1;
                    runValue_ = b;
                }
            }
            line[i] = runValue_;
            --runLeft_;
        }
        return true;
    }

  private:
    const uint8_t *d_;
    size_t n_;
    size_t at_;
    bool encoded_;
    int runLeft_ = 0;
    uint8_t runValue_ = 0;
};

void PutRun(Bytes *out, uint8_t value, int count) {
    if (count > 1 || value >= 0xC0)
        out->push_back(uint8_t(0xC0 | count));
    out->push_back(value);
}

} // namespace

int PcxInfo(const uint8_t *data, size_t size, KitFileInfo *info) {
    PcxHeader h;
    const int status = ParseHeader(data, size, &h);
    if (status != KIT_SUCCESS)
        return status;
    info->width = h.width;
    info->height = h.height;
    info->bitsPerPixel = h.bitsPerPlane * h.planes;
    return KIT_SUCCESS;
}

int PcxLoad(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target) {
    PcxHeader h;
    int status = ParseHeader(data, size, &h);
    if (status != KIT_SUCCESS)
        return status;
    // Two coded bytes give at most 63 pixel bytes; a file too short to hold the picture
    // even so is refused before the block is made.
    const size_t lineBytes = size_t(h.bytesPerLine) * size_t(h.planes);
    const uint64_t needed = uint64_t(lineBytes) * uint64_t(h.height);
    const uint64_t coded = size - kHeaderSize;
    if (lineBytes == 0 || (h.encoded ? coded * 32 : coded) < needed)
        return KIT_ERR_FILE_READ;
    status = BeginPixels(target, h.width, h.height, bitsPerPixel);
    if (status != KIT_SUCCESS)
        return status;
    std::vector<uint8_t> line(lineBytes);
    LineReader reader(data, size, h.encoded);
    const size_t bpl = size_t(h.bytesPerLine);
    for (int y = 0; y < h.height; y++) {
        if (!reader.Next(line.data(), line.size()))
            return KIT_ERR_FILE_READ;
        uint8_t *row = target->Row(y);
        for (int x = 0; x < h.width; x++) {
            const size_t ux = size_t(x);
            if (h.bitsPerPlane == 8 && h.planes >= 3) {
                const uint32_t rgb = uint32_t(line[ux]) << 16 | uint32_t(line[bpl + ux]) << 8 | line[2 * bpl + ux];
                target->Put(row, x, rgb, h.planes == 4 ? line[3 * bpl + ux] : 255);
            } else if (h.bitsPerPlane == 8) {
                target->Put(row, x, h.palette[line[ux]], 255);
            } else if (h.bitsPerPlane == 4) {
                const uint8_t b = line[ux / 2];
                target->Put(row, x, h.palette[x & 1 ? b & 15 : b >> 4], 255);
            } else {
                int index = 0;
                for (int p = 0; p < h.planes; p++)
                    index |= ((line[size_t(p) * bpl + ux / 8] >> (7 - x % 8)) & 1) << p;
                target->Put(row, x, h.palette[index], 255);
            }
        }
    }
    return KIT_SUCCESS;
}

int PcxSave(const SourcePixels &src, int bitsPerPixel, Bytes *out) {
    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        return KIT_ERR_BITS_PER_PIXEL;
    if (src.width > 65535 || src.height > 65535)
        return KIT_ERR_TOO_LARGE;
    const int planes = bitsPerPixel / 8;
    const int bytesPerLine = src.width + (src.width & 1); // even, as readers expect
    out->assign(kHeaderSize, 0);
    uint8_t *h = out->data();
    h[0] = 0x0A;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    auto put16 = [&](size_t at, uint32_t v) {
        (*out)[at] = uint8_t(v);
        (*out)[at + 1] = uint8_t(v >> 8);
    };
    put16(8, uint32_t(src.width - 1));
    put16(10, uint32_t(src.height - 1));
    put16(12, 96);
    put16(14, 96);
    (*out)[65] = uint8_t(planes);
    put16(66, uint32_t(bytesPerLine));
    put16(68, 1); // colour
    std::vector<uint8_t> plane(static_cast<size_t>(bytesPerLine));
    uint8_t px[4];
    // Planes red, green, blue (and alpha), each coded on its own so runs end with the plane.
    static const int kChannel[4] = {2, 1, 0, 3};
    for (int y = 0; y < src.height; y++) {
        for (int p = 0; p < planes; p++) {
            for (int x = 0; x < src.width; x++) {
                src.Pixel(x, y, px);
                plane[size_t(x)] = px[kChannel[p]];
            }
            if (bytesPerLine > src.width)
                plane[size_t(src.width)] = 0;
            for (size_t i = 0; i < plane.size();) {
                size_t run = 1;
                while (i + run < plane.size() && run < 63 && plane[i + run] == plane[i])
                    run++;
                PutRun(out, plane[i], int(run));
                i += run;
            }
        }
    }
    return KIT_SUCCESS;
}

} // namespace plat::imaging
