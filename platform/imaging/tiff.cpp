// TIFF through libtiff, reading from and writing to memory. libtiff's messages go to a
// handler of ours per file (nothing is printed), and its allocations are capped.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/imaging/imaging_internal.h"

namespace plat::imaging {
namespace {

struct Stream {
    Bytes *bytes = nullptr;        // writing
    const uint8_t *data = nullptr; // reading
    size_t size = 0;
    size_t at = 0;
    bool shortRead = false;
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

int Quiet(TIFF *, void *, const char *, const char *, va_list) {
    return 1;
}

TIFF *Open(Stream *s, const char *mode) {
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kKitMaxPixelBytes));
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    TIFF *tif = TIFFClientOpenExt("picture", mode, s, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                  nullptr, nullptr, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

int Failure(const Stream &s) {
    return s.shortRead ? KIT_ERR_FILE_READ : KIT_ERR_CORRUPT;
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

int TiffLoad(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target) {
    Stream s;
    s.data = data;
    s.size = size;
    TIFF *tif = Open(&s, "rm");
    if (!tif)
        return Failure(s);
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    char message[1024];
    int status = CheckSize(width, height);
    if (status == KIT_SUCCESS && !TIFFRGBAImageOK(tif, message))
        status = KIT_ERR_FORMAT_UNSUPPORTED;
    if (status == KIT_SUCCESS)
        status = BeginPixels(target, int(width), int(height), bitsPerPixel);
    uint32_t *raster = nullptr;
    if (status == KIT_SUCCESS) {
        raster = static_cast<uint32_t *>(std::malloc(size_t(width) * size_t(height) * 4));
        if (!raster)
            status = KIT_ERR_NO_MEMORY;
    }
    if (status == KIT_SUCCESS &&
        !TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 0))
        status = Failure(s);
    if (status == KIT_SUCCESS) {
        const int step = target->bitsPerPixel / 8;
        for (uint32_t y = 0; y < height; y++) {
            const uint32_t *in = raster + size_t(y) * width;
            uint8_t *p = target->Row(int(y));
            for (uint32_t x = 0; x < width; x++, p += step) {
                const uint32_t v = in[x];
                const uint32_t a = TIFFGetA(v);
                uint32_t r = TIFFGetR(v), g = TIFFGetG(v), b = TIFFGetB(v);
                // The RGBA reader hands back colours multiplied by alpha.
                if (step == 4 && a && a < 255) {
                    r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
                    g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
                    b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
                }
                p[0] = uint8_t(b);
                p[1] = uint8_t(g);
                p[2] = uint8_t(r);
                if (step == 4)
                    p[3] = uint8_t(a);
            }
        }
    }
    std::free(raster);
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
