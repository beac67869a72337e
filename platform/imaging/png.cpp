// PNG through libpng's simplified interface, which keeps libpng's error jumps inside
// the library: every failure comes back as a zero result.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/imaging/imaging_internal.h"
#include "platform/kernel/memory.h"

namespace plat::imaging {
namespace {

int BitsOf(const png_image &image) {
    if (image.format & PNG_FORMAT_FLAG_COLORMAP)
        return 8;
    int channels = (image.format & PNG_FORMAT_FLAG_COLOR) ? 3 : 1;
    if (image.format & PNG_FORMAT_FLAG_ALPHA)
        channels++;
    return channels * 8;
}

// A truncated signature or header reads as a short file, anything else as corrupt.
int HeaderFailure(size_t size) {
    return size < 8 + 25 ? KIT_ERR_FILE_READ : KIT_ERR_CORRUPT;
}

} // namespace

int PngInfo(const uint8_t *data, size_t size, KitFileInfo *info) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return HeaderFailure(size);
    info->width = int32_t(std::min<png_uint_32>(image.width, INT32_MAX));
    info->height = int32_t(std::min<png_uint_32>(image.height, INT32_MAX));
    info->bitsPerPixel = BitsOf(image);
    png_image_free(&image);
    return KIT_SUCCESS;
}

int PngLoad(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return HeaderFailure(size);
    // A picture with alpha is read with it, also at 24 bits, so it goes onto black by the
    // kit's own rule rather than libpng's blend (which works through gamma).
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    const int readBits = alpha ? 32 : bitsPerPixel;
    int status = CheckSize(image.width, image.height);
    if (status == KIT_SUCCESS)
        status = BeginPixels(target, int(image.width), int(image.height), readBits);
    if (status != KIT_SUCCESS) {
        png_image_free(&image);
        return status;
    }
    image.format = target->bitsPerPixel == 32 ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    if (!png_image_finish_read(&image, nullptr, target->bits, target->stride, nullptr)) {
        png_image_free(&image);
        // libpng names a short file "Read Error" / "unexpected end" in its message.
        return std::strstr(image.message, "end") || std::strstr(image.message, "Read") ? KIT_ERR_FILE_READ
                                                                                       : KIT_ERR_CORRUPT;
    }
    if (target->bitsPerPixel != 32 || bitsPerPixel == 32)
        return KIT_SUCCESS;
    // Down to 24 bits in place: every row ends at or before where it began, and its
    // pixels are taken front to back.
    const int stride24 = (target->width * 3 + 3) & ~3;
    for (int y = 0; y < target->height; y++) {
        const uint8_t *in = target->Row(y);
        uint8_t *out = target->bits + size_t(y) * size_t(stride24);
        for (int x = 0; x < target->width; x++, in += 4, out += 3) {
            const uint8_t b = in[0], g = in[1], r = in[2], a = in[3];
            out[0] = PixelTarget::OntoBlack(b, a);
            out[1] = PixelTarget::OntoBlack(g, a);
            out[2] = PixelTarget::OntoBlack(r, a);
        }
    }
    target->bitsPerPixel = 24;
    target->stride = stride24;
    // A smaller size keeps the block where it is.
    GlobalReAlloc(target->mem, size_t(stride24) * size_t(target->height), 0);
    return KIT_SUCCESS;
}

int PngSave(const SourcePixels &src, int bitsPerPixel, Bytes *out) {
    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        return KIT_ERR_BITS_PER_PIXEL;
    // The writer wants tightly described rows: build them in the order asked.
    const int channels = bitsPerPixel / 8;
    Bytes rows(size_t(src.width) * size_t(channels) * size_t(src.height));
    uint8_t px[4];
    for (int y = 0; y < src.height; y++) {
        uint8_t *d = rows.data() + size_t(y) * size_t(src.width) * size_t(channels);
        for (int x = 0; x < src.width; x++, d += channels) {
            src.Pixel(x, y, px);
            std::memcpy(d, px, size_t(channels));
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(src.width);
    image.height = png_uint_32(src.height);
    image.format = channels == 4 ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    png_alloc_size_t bytes = 0;
    if (!png_image_write_get_memory_size(image, bytes, 0, rows.data(), 0, nullptr)) {
        png_image_free(&image);
        return KIT_ERR_NO_MEMORY;
    }
    out->resize(bytes);
    if (!png_image_write_to_memory(&image, out->data(), &bytes, 0, rows.data(), 0, nullptr)) {
        png_image_free(&image);
        return KIT_ERR_NO_MEMORY;
    }
    out->resize(bytes);
    return KIT_SUCCESS;
}

} // namespace plat::imaging
