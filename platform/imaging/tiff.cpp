// TIFF through libtiff, reading from and writing to memory. libtiff's messages go to a
// handler of ours per file (nothing is printed), and its allocations are capped.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/imaging/imaging_internal.h"

namespace plat::imaging {
namespace {

struct Stream {
    Bytes *bytes = nullptr;        // writing
    const uint8_t *data = nullptr; // reading
    size_t size = 0;
    size_t at = 0;
    bool shortRead = false;
    int errors = 0; // reported by libtiff
};

tmsize_t ReadProc(thandle_t h, void *buf, tmsize_t n) {
    auto *s = static_cast<Stream *>(h);
    const uint8_t *base = s->bytes ? s->bytes->data() : s->data;
    const size_t size = s->bytes ? s->bytes->size() : s->size;
    size_t count = s->at < size ? std::min(size_t(n), size - s->at) : 0;
    if (count < size_t(n))
        s->shortRead = true;
    if (count)
        std::memcpy(buf, base + s->at, count);
    s->at += count;
    return tmsize_t(count);
}

tmsize_t WriteProc(thandle_t h, void *buf, tmsize_t n) {
    auto *s = static_cast<Stream *>(h);
    if (!s->bytes)
        return 0;
    if (s->at + size_t(n) > s->bytes->size())
        s->bytes->resize(s->at + size_t(n));
    std::memcpy(s->bytes->data() + s->at, buf, size_t(n));
    s->at += size_t(n);
    return n;
}

toff_t SeekProc(thandle_t h, toff_t off, int whence) {
    auto *s = static_cast<Stream *>(h);
    const size_t size = s->bytes ? s->bytes->size() : s->size;
    uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->at : size;
    uint64_t to = base + off;
    if (to > (uint64_t(1) << 40))
        return toff_t(-1);
    s->at = size_t(to);
    return to;
}

int CloseProc(thandle_t) {
    return 0;
}

toff_t SizeProc(thandle_t h) {
    auto *s = static_cast<Stream *>(h);
    return s->bytes ? s->bytes->size() : s->size;
}

// Loading maps the bytes, which the kit holds whole anyway: libtiff then decodes each
// strip where it lies instead of copying its coded bytes into a buffer of their own.
int MapProc(thandle_t h, void **base, toff_t *size) {
    auto *s = static_cast<Stream *>(h);
    if (!s->data)
        return 0;
    *base = const_cast<uint8_t *>(s->data); // only read
    *size = s->size;
    return 1;
}

void UnmapProc(thandle_t, void *, toff_t) {}

// Errors are counted: libtiff reports some (a strip that decodes short) and goes on.
int CountError(TIFF *, void *stream, const char *, const char *, va_list) {
    static_cast<Stream *>(stream)->errors++;
    return 1;
}

// libtiff passes libjpeg's complaints on as warnings; a JPEG strip or tile that ends
// early is still an error to us.
int CountShortJpeg(TIFF *, void *stream, const char *module, const char *format, va_list args) {
    if (module && std::strcmp(module, "JPEGLib") == 0) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        if (std::strstr(text, "remature end"))
            static_cast<Stream *>(stream)->errors++;
    }
    return 1;
}

TIFF *Open(Stream *s, const char *mode) {
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kKitMaxPixelBytes));
    TIFFOpenOptionsSetErrorHandlerExtR(options, CountError, s);
    TIFFOpenOptionsSetWarningHandlerExtR(options, CountShortJpeg, s);
    TIFF *tif = TIFFClientOpenExt("picture", mode, s, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                  MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

int Failure(const Stream &s) {
    return s.shortRead ? KIT_ERR_FILE_READ : KIT_ERR_CORRUPT;
}

// A mapped file is not read through ReadProc: it is short when a strip or tile it names
// lies past its end.
int LoadFailure(const Stream &s, TIFF *tif) {
    if (s.shortRead)
        return KIT_ERR_FILE_READ;
    const uint32_t chunks = TIFFNumberOfStrips(tif);
    for (uint32_t i = 0; i < chunks; i++) {
        const uint64_t offset = TIFFGetStrileOffset(tif, i);
        if (offset > s.size || TIFFGetStrileByteCount(tif, i) > s.size - offset)
            return KIT_ERR_FILE_READ;
    }
    return KIT_ERR_CORRUPT;
}

} // namespace

int TiffInfo(const uint8_t *data, size_t size, KitFileInfo *info) {
    Stream s;
    s.data = data;
    s.size = size;
    TIFF *tif = Open(&s, "rm");
    if (!tif)
        return Failure(s);
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 0;
    uint16_t samples = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // Pages are counted up to a sane number; libtiff stops at directory loops.
    int frames = 1;
    while (frames < 4096 && TIFFReadDirectory(tif))
        frames++;
    TIFFClose(tif);
    info->width = int32_t(std::min<uint32_t>(width, INT32_MAX));
    info->height = int32_t(std::min<uint32_t>(height, INT32_MAX));
    info->bitsPerPixel = int(bits) * int(samples);
    info->frameCount = frames;
    return KIT_SUCCESS;
}

namespace {

// Where the file's rows and columns go: libtiff's RGBA reader turns every orientation
// into a flip of the rows, the columns or both, and so do we.
struct Flips {
    bool across = false;
    bool down = false;
};

Flips FlipsOf(TIFF *tif) {
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    Flips f;
    f.across = orientation == ORIENTATION_TOPRIGHT || orientation == ORIENTATION_RIGHTTOP ||
               orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_RIGHTBOT;
    f.down = orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_RIGHTBOT ||
             orientation == ORIENTATION_BOTLEFT || orientation == ORIENTATION_LEFTBOT;
    return f;
}

// How the samples of a picture read by our own converter are laid out. libtiff's RGBA
// reader is left for the rarer kinds (YCbCr, CMYK, CIE L*a*b*, LogLuv); ours reads grey,
// palette and RGB pictures a row or a tile at a time, alpha exactly as stored, and
// matches libtiff's levels for everything else.
struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 0;
    uint16_t samples = 1;
    uint16_t photometric = 0;
    bool separate = false;   // one plane per sample
    int colourSamples = 1;   // 3 for RGB
    int alphaSample = -1;    // index of the alpha sample, -1 for none
    bool associated = false; // colours stored multiplied by alpha
    Flips flips;
    uint8_t palette[256][3] = {};
};

// Fills the layout when our converter reads this picture; false leaves it to libtiff's.
bool OwnLayout(TIFF *tif, Layout *l) {
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l->bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l->samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l->photometric))
        return false;
    l->separate = planar == PLANARCONFIG_SEPARATE && l->samples > 1;
    switch (l->photometric) {
    case PHOTOMETRIC_RGB:
        if (l->bits != 8 && l->bits != 16)
            return false;
        l->colourSamples = 3;
        break;
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        l->colourSamples = 1;
        break;
    case PHOTOMETRIC_PALETTE: {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (l->bits > 8 || !TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b))
            return false;
        // A map whose entries all fit in 8 bits is an old writer's 8-bit map.
        const int count = 1 << l->bits;
        bool wide = false;
        for (int i = 0; i < count; i++)
            wide = wide || r[i] > 255 || g[i] > 255 || b[i] > 255;
        for (int i = 0; i < count; i++) {
            l->palette[i][0] = uint8_t(wide ? r[i] >> 8 : r[i]);
            l->palette[i][1] = uint8_t(wide ? g[i] >> 8 : g[i]);
            l->palette[i][2] = uint8_t(wide ? b[i] >> 8 : b[i]);
        }
        l->colourSamples = 1;
        break;
    }
    default:
        return false;
    }
    if (l->samples < l->colourSamples)
        return false;
    // The first extra sample is alpha when marked so; an unmarked one after three colours
    // is taken as premultiplied alpha, and so is the fourth sample of an RGB picture
    // without the extra samples tag, as libtiff does.
    uint16_t extras = 0;
    uint16_t *kinds = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extras, &kinds);
    if (extras >= 1 && kinds) {
        if (kinds[0] == EXTRASAMPLE_UNASSALPHA || kinds[0] == EXTRASAMPLE_ASSOCALPHA) {
            l->alphaSample = l->colourSamples;
            l->associated = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
        } else if (kinds[0] == EXTRASAMPLE_UNSPECIFIED && l->samples > 3) {
            l->alphaSample = l->colourSamples;
            l->associated = true;
        }
    } else if (extras == 0 && l->samples == 4 && l->photometric == PHOTOMETRIC_RGB) {
        l->alphaSample = 3;
        l->associated = true;
    }
    if (l->alphaSample >= int(l->samples))
        l->alphaSample = -1;
    l->flips = FlipsOf(tif);
    return true;
}

// Sample i of a row of packed samples, host order for 16 bits.
uint32_t SampleAt(const uint8_t *row, size_t i, int bits) {
    switch (bits) {
    case 8:
        return row[i];
    case 16: {
        uint16_t v;
        std::memcpy(&v, row + 2 * i, 2);
        return v;
    }
    default: {
        const size_t bit = i * size_t(bits);
        return uint32_t(row[bit / 8] >> (8 - bits - int(bit % 8))) & ((1u << bits) - 1);
    }
    }
}

// A 16-bit level to 8 bits, rounded as libtiff's reader does.
uint8_t Level16(uint32_t v) {
    return uint8_t((v + 128) / 257);
}

// The colour of the pixel whose first colour sample is sample i of the row.
uint32_t ColourAt(const Layout &l, const uint8_t *row, size_t i) {
    if (l.photometric == PHOTOMETRIC_RGB) {
        uint32_t c[3];
        for (int k = 0; k < 3; k++) {
            const uint32_t v = SampleAt(row, i + size_t(k), l.bits);
            c[k] = l.bits == 16 ? Level16(v) : v;
        }
        return c[0] << 16 | c[1] << 8 | c[2];
    }
    const uint32_t v = SampleAt(row, i, l.bits);
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        const uint8_t *e = l.palette[v];
        return uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2];
    }
    // Grey scaled to 8 bits (16-bit grey by its high byte), white first when so marked.
    const uint32_t level = l.bits == 16 ? v >> 8 : v;
    const uint32_t range = l.bits == 16 ? 255 : (1u << l.bits) - 1;
    const uint32_t grey = (l.photometric == PHOTOMETRIC_MINISWHITE ? range - level : level) * 255 / range;
    return grey * 0x010101u;
}

uint8_t AlphaAt(const Layout &l, const uint8_t *row, size_t i) {
    const uint32_t v = SampleAt(row, i, l.bits);
    return l.bits == 16 ? Level16(v) : l.bits == 8 ? uint8_t(v) : uint8_t(v * 255 / ((1u << l.bits) - 1));
}

void Store(const Layout &l, const PixelTarget &t, uint8_t *row, int x, uint32_t rgb, uint8_t alpha) {
    if (l.associated)
        t.PutPremultiplied(row, x, rgb, alpha);
    else
        t.Put(row, x, rgb, alpha);
}

// Converts count pixels of one row of the file, starting at column x0, into the target.
// plane is -1 for all samples of each pixel together, else the one plane the row holds:
// colour planes are written as they come, and the alpha plane (read last) finishes each
// pixel from the colour already there.
void ConvertRun(const Layout &l, const PixelTarget &t, const uint8_t *src, int plane, uint32_t y, uint32_t x0,
                uint32_t count) {
    uint8_t *row = t.Row(int(l.flips.down ? l.height - 1 - y : y));
    const int step = t.bitsPerPixel / 8;
    for (uint32_t i = 0; i < count; i++) {
        const int x = int(l.flips.across ? l.width - 1 - (x0 + i) : x0 + i);
        uint8_t *p = row + size_t(x) * size_t(step);
        if (plane < 0) {
            const size_t first = size_t(i) * l.samples;
            const uint8_t alpha = l.alphaSample < 0 ? 255 : AlphaAt(l, src, first + size_t(l.alphaSample));
            Store(l, t, row, x, ColourAt(l, src, first), alpha);
        } else if (plane == l.alphaSample) {
            const uint32_t rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            Store(l, t, row, x, rgb, AlphaAt(l, src, i));
        } else if (l.colourSamples == 3) {
            const uint32_t v = SampleAt(src, i, l.bits);
            p[2 - plane] = uint8_t(l.bits == 16 ? Level16(v) : v);
            if (step == 4 && l.alphaSample < 0)
                p[3] = 255;
        } else {
            const uint32_t rgb = ColourAt(l, src, i);
            p[0] = uint8_t(rgb);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb >> 16);
            if (step == 4 && l.alphaSample < 0)
                p[3] = 255;
        }
    }
}

// Our converter: strips a row at a time, tiles one at a time, each plane in turn when
// the samples are planes of their own.
int ReadOwn(TIFF *tif, Stream *s, const Layout &l, int bitsPerPixel, PixelTarget *target) {
    const bool tiled = TIFFIsTiled(tif) != 0;
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
        if (tileWidth == 0 || tileLength == 0)
            return KIT_ERR_CORRUPT;
    }
    const uint64_t bufferBytes = tiled ? TIFFTileSize64(tif) : TIFFScanlineSize64(tif);
    const uint64_t rowBytes = tiled ? TIFFTileRowSize64(tif) : bufferBytes;
    // Every sample of a row must be inside it.
    const uint64_t perPixel = l.separate ? 1 : l.samples;
    const uint64_t across = tiled ? tileWidth : l.width;
    if (bufferBytes == 0 || rowBytes * 8 < across * perPixel * l.bits)
        return KIT_ERR_CORRUPT;
    int status = CheckWorkingMemory(int(l.width), int(l.height), bitsPerPixel, bufferBytes);
    if (status == KIT_SUCCESS)
        status = BeginPixels(target, int(l.width), int(l.height), bitsPerPixel);
    if (status != KIT_SUCCESS)
        return status;
    std::vector<uint8_t> buffer(static_cast<size_t>(bufferBytes));
    // The planes to read: all samples at once, or the colour planes then alpha.
    std::vector<int> planes;
    if (!l.separate) {
        planes.push_back(-1);
    } else {
        for (int p = 0; p < l.colourSamples; p++)
            planes.push_back(p);
        if (l.alphaSample >= 0)
            planes.push_back(l.alphaSample);
    }
    const int before = s->errors;
    for (int plane : planes) {
        const uint16_t sample = uint16_t(plane < 0 ? 0 : plane);
        if (!tiled) {
            for (uint32_t y = 0; y < l.height; y++) {
                if (TIFFReadScanline(tif, buffer.data(), y, sample) < 0 || s->errors != before)
                    return LoadFailure(*s, tif);
                ConvertRun(l, *target, buffer.data(), plane, y, 0, l.width);
            }
            continue;
        }
        for (uint32_t ty = 0; ty < l.height; ty += tileLength)
            for (uint32_t tx = 0; tx < l.width; tx += tileWidth) {
                if (TIFFReadTile(tif, buffer.data(), tx, ty, 0, sample) < 0 || s->errors != before)
                    return LoadFailure(*s, tif);
                const uint32_t rows = std::min(tileLength, l.height - ty);
                const uint32_t count = std::min(tileWidth, l.width - tx);
                for (uint32_t r = 0; r < rows; r++)
                    ConvertRun(l, *target, buffer.data() + size_t(r) * size_t(rowBytes), plane, ty + r, tx,
                               count);
            }
    }
    return KIT_SUCCESS;
}

// libtiff's RGBA reader, a strip or a row of tiles at a time, stopping at the first
// error. It hands back colours multiplied by alpha.
int ReadThroughLibtiff(TIFF *tif, Stream *s, uint32_t width, uint32_t height, int bitsPerPixel,
                       PixelTarget *target) {
    char message[1024] = "";
    TIFFRGBAImage image;
    if (!TIFFRGBAImageBegin(&image, tif, 1, message))
        return LoadFailure(*s, tif);
    // Asked for the file's own orientation, the reader flips nothing; the rows are put
    // in place here.
    const Flips flips = FlipsOf(tif);
    image.req_orientation = image.orientation;
    uint32_t band = 0;
    uint64_t chunk;
    if (TIFFIsTiled(tif)) {
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
        chunk = TIFFTileSize64(tif);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
        chunk = TIFFStripSize64(tif);
    }
    band = std::clamp<uint32_t>(band, 1, height);
    // The reader holds one decoded strip or tile (each plane's when they are separate)
    // besides the band of RGBA rows.
    const uint64_t planes = image.isContig ? 1 : image.samplesperpixel;
    const uint64_t work = uint64_t(band) * width * 4 + chunk * planes;
    int status = chunk > kKitMaxPixelBytes ? KIT_ERR_TOO_LARGE
                                           : CheckWorkingMemory(int(width), int(height), bitsPerPixel, work);
    if (status == KIT_SUCCESS)
        status = BeginPixels(target, int(width), int(height), bitsPerPixel);
    std::vector<uint32_t> raster;
    if (status == KIT_SUCCESS)
        raster.resize(size_t(band) * width);
    const int before = s->errors;
    for (uint32_t top = 0; status == KIT_SUCCESS && top < height; top += band) {
        const uint32_t rows = std::min(band, height - top);
        image.row_offset = int(top);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, raster.data(), width, rows) || s->errors != before) {
            status = LoadFailure(*s, tif);
            break;
        }
        for (uint32_t r = 0; r < rows; r++) {
            const uint32_t y = top + r;
            uint8_t *row = target->Row(int(flips.down ? height - 1 - y : y));
            const uint32_t *in = raster.data() + size_t(r) * width;
            for (uint32_t x = 0; x < width; x++) {
                const uint32_t v = in[x];
                const uint32_t rgb = TIFFGetR(v) << 16 | TIFFGetG(v) << 8 | TIFFGetB(v);
                target->PutPremultiplied(row, int(flips.across ? width - 1 - x : x), rgb,
                                         uint8_t(TIFFGetA(v)));
            }
        }
    }
    TIFFRGBAImageEnd(&image);
    return status;
}

} // namespace

int TiffLoad(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target) {
    Stream s;
    s.data = data;
    s.size = size;
    TIFF *tif = Open(&s, "r");
    if (!tif) {
        // Read as the information call reads it, to tell a short file from a damaged one.
        Stream again;
        again.data = data;
        again.size = size;
        tif = Open(&again, "rm");
        if (tif)
            TIFFClose(tif);
        return tif ? KIT_ERR_CORRUPT : Failure(again);
    }
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    char message[1024];
    int status = CheckSize(width, height);
    if (status == KIT_SUCCESS && !TIFFRGBAImageOK(tif, message))
        status = KIT_ERR_FORMAT_UNSUPPORTED;
    if (status == KIT_SUCCESS) {
        Layout l;
        l.width = width;
        l.height = height;
        status = OwnLayout(tif, &l) ? ReadOwn(tif, &s, l, bitsPerPixel, target)
                                    : ReadThroughLibtiff(tif, &s, width, height, bitsPerPixel, target);
    }
    TIFFClose(tif);
    return status;
}

int TiffSave(const SourcePixels &src, int bitsPerPixel, Bytes *out) {
    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        return KIT_ERR_BITS_PER_PIXEL;
    out->clear();
    Stream s;
    s.bytes = out;
    TIFF *tif = Open(&s, "w");
    if (!tif)
        return KIT_ERR_NO_MEMORY;
    const uint16_t samples = uint16_t(bitsPerPixel / 8);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(src.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(src.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (samples == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    Bytes line(size_t(src.width) * samples);
    uint8_t px[4];
    bool ok = true;
    for (int y = 0; ok && y < src.height; y++) {
        for (int x = 0; x < src.width; x++) {
            src.Pixel(x, y, px);
            uint8_t *d = line.data() + size_t(x) * samples;
            d[0] = px[2];
            d[1] = px[1];
            d[2] = px[0];
            if (samples == 4)
                d[3] = px[3];
        }
        ok = TIFFWriteScanline(tif, line.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(tif);
    return ok ? KIT_SUCCESS : KIT_ERR_NO_MEMORY;
}

} // namespace plat::imaging
