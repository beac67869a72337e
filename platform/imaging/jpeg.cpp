// JPEG through libjpeg-turbo. libjpeg reports errors by calling error_exit, which must
// not return: ours jumps back into Run(), the one function that calls setjmp. Every
// resource the job holds lives in the job, so the jump leaks nothing.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "platform/imaging/imaging_internal.h"

namespace plat::imaging {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool truncated;
};

void ErrorExit(j_common_ptr info) {
    longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// Warnings (a short file among them) are kept quiet; a short file is noted.
void EmitMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager *>(info->err)->truncated = true;
}

enum class Step { Info, Load, Save };

struct Job {
    Step step;
    // Reading.
    const uint8_t *data = nullptr;
    size_t size = 0;
    KitFileInfo *info = nullptr;
    PixelTarget *target = nullptr;
    int bitsPerPixel = 24;
    // Writing.
    const SourcePixels *src = nullptr;
    int quality = 90;
    bool grey = false;
    unsigned char *encoded = nullptr;
    unsigned long encodedSize = 0;
    uint8_t *line = nullptr; // one row being converted (malloc)
};

// CMYK pixels as Adobe writes them (inverted) to BGR.
void CmykRow(const uint8_t *cmyk, int width, uint8_t *out, int step) {
    for (int x = 0; x < width; x++, cmyk += 4, out += step) {
        const int k = cmyk[3];
        out[0] = uint8_t(cmyk[2] * k / 255);
        out[1] = uint8_t(cmyk[1] * k / 255);
        out[2] = uint8_t(cmyk[0] * k / 255);
    }
}

int Decode(Job *job) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.truncated = false;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(job->line);
        job->line = nullptr;
        return err.truncated ? KIT_ERR_FILE_READ : KIT_ERR_CORRUPT;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, job->data, static_cast<unsigned long>(job->size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return KIT_ERR_FILE_READ;
    }
    int status = CheckSize(cinfo.image_width, cinfo.image_height);
    if (job->step == Step::Info || status != KIT_SUCCESS) {
        if (job->info) {
            job->info->width = int32_t(cinfo.image_width);
            job->info->height = int32_t(cinfo.image_height);
            job->info->bitsPerPixel = cinfo.num_components * 8;
        }
        jpeg_destroy_decompress(&cinfo);
        return status;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : job->bitsPerPixel == 32 ? JCS_EXT_BGRA : JCS_EXT_BGR;
    status = BeginPixels(job->target, int(cinfo.image_width), int(cinfo.image_height), job->bitsPerPixel);
    if (status != KIT_SUCCESS) {
        jpeg_destroy_decompress(&cinfo);
        return status;
    }
    jpeg_start_decompress(&cinfo);
    if (cmyk)
        job->line = static_cast<uint8_t *>(std::malloc(size_t(cinfo.output_width) * 4));
    const int step = job->target->bitsPerPixel / 8;
    while (cinfo.output_scanline < cinfo.output_height && !err.truncated) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW row = cmyk ? job->line : job->target->Row(y);
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk)
            CmykRow(job->line, int(cinfo.output_width), job->target->Row(y), step);
    }
    std::free(job->line);
    job->line = nullptr;
    if (err.truncated) {
        jpeg_destroy_decompress(&cinfo);
        return KIT_ERR_FILE_READ;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return KIT_SUCCESS;
}

int Encode(Job *job) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.truncated = false;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(job->line);
        job->line = nullptr;
        return KIT_ERR_NO_MEMORY;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &job->encoded, &job->encodedSize);
    const SourcePixels &src = *job->src;
    cinfo.image_width = JDIMENSION(src.width);
    cinfo.image_height = JDIMENSION(src.height);
    // Colour rows go to the library as they are stored, in their own byte order; only grey
    // pictures are converted a row at a time.
    const bool direct = !job->grey;
    cinfo.input_components = job->grey ? 1 : src.bitsPerPixel / 8;
    if (job->grey)
        cinfo.in_color_space = JCS_GRAYSCALE;
    else if (src.bitsPerPixel == 32)
        cinfo.in_color_space = src.rgb ? JCS_EXT_RGBX : JCS_EXT_BGRX;
    else
        cinfo.in_color_space = src.rgb ? JCS_EXT_RGB : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job->quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    job->line = static_cast<uint8_t *>(std::malloc(size_t(src.width) * 3));
    uint8_t px[4];
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        if (direct) {
            JSAMPROW row = const_cast<uint8_t *>(src.Row(y));
            jpeg_write_scanlines(&cinfo, &row, 1);
            continue;
        }
        for (int x = 0; x < src.width; x++) {
            src.Pixel(x, y, px);
            job->line[x] = uint8_t((px[2] * 77 + px[1] * 150 + px[0] * 29) >> 8);
        }
        JSAMPROW row = job->line;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::free(job->line);
    job->line = nullptr;
    return KIT_SUCCESS;
}

} // namespace

int JpegInfo(const uint8_t *data, size_t size, KitFileInfo *info) {
    Job job{Step::Info};
    job.data = data;
    job.size = size;
    job.info = info;
    return Decode(&job);
}

int JpegLoad(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target) {
    Job job{Step::Load};
    job.data = data;
    job.size = size;
    job.target = target;
    job.bitsPerPixel = bitsPerPixel;
    return Decode(&job);
}

int JpegSave(const SourcePixels &src, int bitsPerPixel, int quality, Bytes *out) {
    if (bitsPerPixel != 24 && bitsPerPixel != 8)
        return KIT_ERR_BITS_PER_PIXEL;
    Job job{Step::Save};
    job.src = &src;
    job.grey = bitsPerPixel == 8;
    // The kit's quality factor runs from 2 (best) to 255 (smallest file).
    if (quality < 2)
        quality = 2;
    if (quality > 255)
        quality = 255;
    job.quality = 95 - (quality - 2) * 90 / 253;
    int status = Encode(&job);
    if (status == KIT_SUCCESS)
        out->assign(job.encoded, job.encoded + job.encodedSize);
    std::free(job.encoded);
    return status;
}

} // namespace plat::imaging
