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
    int damage; // KIT_SUCCESS, or why the coded data cannot give the whole picture
};

void ErrorExit(j_common_ptr info) {
    longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// Warnings are kept quiet. Those about the coded data itself mean rows made up by the
// library (grey or repeated), so the picture is refused: a scan cut short reads as a
// short file even when an end marker follows, bad codes as corrupt.
void EmitMessage(j_common_ptr info, int level) {
    if (level >= 0)
        return;
    auto *err = reinterpret_cast<ErrorManager *>(info->err);
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
        err->damage = KIT_ERR_FILE_READ;
        break;
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        if (err->damage == KIT_SUCCESS)
            err->damage = KIT_ERR_CORRUPT;
        break;
    default:
        break;
    }
}

// What an error exit means for the caller.
int ExitStatus(const ErrorManager &err) {
    if (err.damage != KIT_SUCCESS)
        return err.damage;
    switch (err.pub.msg_code) {
    case JERR_NO_BACKING_STORE: // the memory limit set for the coefficients
        return KIT_ERR_TOO_LARGE;
    case JERR_OUT_OF_MEMORY:
        return KIT_ERR_NO_MEMORY;
    default:
        return KIT_ERR_CORRUPT;
    }
}

// A picture coded in several scans (every progressive one) is decoded through a buffer
// of all its coefficients, 64 of 2 bytes a block, each component rounded up to whole
// sampling units as the library does.
uint64_t CoefficientBytes(j_decompress_ptr cinfo) {
    if (!jpeg_has_multiple_scans(cinfo))
        return 0;
    uint64_t total = 0;
    for (int i = 0; i < cinfo->num_components; i++) {
        const jpeg_component_info &c = cinfo->comp_info[i];
        const uint64_t across = (uint64_t(c.width_in_blocks) + c.h_samp_factor - 1) / c.h_samp_factor;
        const uint64_t down = (uint64_t(c.height_in_blocks) + c.v_samp_factor - 1) / c.v_samp_factor;
        total += across * uint64_t(c.h_samp_factor) * down * uint64_t(c.v_samp_factor) * sizeof(JBLOCK);
    }
    return total;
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

// CMYK pixels as Adobe writes them (inverted) to BGR, opaque at 32 bits like every
// picture without alpha.
void CmykRow(const uint8_t *cmyk, int width, uint8_t *out, int step) {
    for (int x = 0; x < width; x++, cmyk += 4, out += step) {
        const int k = cmyk[3];
        out[0] = uint8_t(cmyk[2] * k / 255);
        out[1] = uint8_t(cmyk[1] * k / 255);
        out[2] = uint8_t(cmyk[0] * k / 255);
        if (step == 4)
            out[3] = 255;
    }
}

int Decode(Job *job) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.damage = KIT_SUCCESS;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(job->line);
        job->line = nullptr;
        return ExitStatus(err);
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
    const int width = int(cinfo.image_width);
    const int height = int(cinfo.image_height);
    status = CheckWorkingMemory(width, height, job->bitsPerPixel, CoefficientBytes(&cinfo));
    if (status != KIT_SUCCESS) {
        jpeg_destroy_decompress(&cinfo);
        return status;
    }
    // The library's own limit for its whole-picture buffers says the same (0 would mean
    // no limit).
    const uint64_t room = DecoderRoom(width, height, job->bitsPerPixel);
    cinfo.mem->max_memory_to_use = long(room ? room : 1);
    // A picture in several scans reads all of them here, before the pixel block exists.
    jpeg_start_decompress(&cinfo);
    if (err.damage == KIT_SUCCESS)
        status = BeginPixels(job->target, width, height, job->bitsPerPixel);
    if (err.damage != KIT_SUCCESS || status != KIT_SUCCESS) {
        jpeg_destroy_decompress(&cinfo);
        return err.damage != KIT_SUCCESS ? err.damage : status;
    }
    if (cmyk)
        job->line = static_cast<uint8_t *>(std::malloc(size_t(cinfo.output_width) * 4));
    const int step = job->target->bitsPerPixel / 8;
    while (cinfo.output_scanline < cinfo.output_height && err.damage == KIT_SUCCESS) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW row = cmyk ? job->line : job->target->Row(y);
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk)
            CmykRow(job->line, int(cinfo.output_width), job->target->Row(y), step);
    }
    std::free(job->line);
    job->line = nullptr;
    // Finishing reads to the end marker, so damage after the last row is found too.
    if (err.damage == KIT_SUCCESS)
        jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return err.damage; // KIT_SUCCESS when nothing was found
}

int Encode(Job *job) {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.damage = KIT_SUCCESS;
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
