// JPEG and PNG at 1024 x 768 through the imaging kit against libjpeg and libpng used
// directly on the same picture and file, both timed in the same iterations. The library's
// side does what the kit must do too: read or write the whole file, and decode into (or
// encode from) BGR rows, top row first. "ratio_to_library" is kit time / library time;
// the goal is at most 1.1.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/same_run.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"

namespace {

// A row is 3072 bytes, already a multiple of four, so no padding is needed between rows.
constexpr int kW = 1024, kH = 768, kStride = kW * 3;

// A photograph-like picture: smooth gradients with some grain, so both codecs have work.
KitBitmap Picture() {
    // The caller owns the returned bitmap and releases it with L_FreeBitmap.
    KitBitmap b = NewBgrPicture(kW, kH);
    auto *p = static_cast<uint8_t *>(GlobalLock(b.pixels));
    // A fixed seed gives the same picture in every run, so results can be compared.
    uint32_t noise = 12345;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            // A linear congruential step; the unsigned product wraps at 32 bits by design. The top
            // three bits are used, giving 0 to 7 and, after the subtraction, a grain from -4 to 3.
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 29) - 4;
            uint8_t *px = p + size_t(y) * kStride + size_t(x) * 3;
            // The bytes are blue, green, red. At the last pixel x / 4 and y / 3 both reach 255,
            // and (1023 + 767) / 7 + 60 is 315, so the clamp is needed for the gradient as well as
            // for the grain.
            px[0] = uint8_t(std::clamp(x / 4 + grain, 0, 255));
            px[1] = uint8_t(std::clamp(y / 3 + grain, 0, 255));
            px[2] = uint8_t(std::clamp((x + y) / 7 + 60 + grain, 0, 255));
        }
    GlobalUnlock(b.pixels);
    return b;
}

// Makes a path and creates nothing; the benchmarks remove their files themselves.
std::string TempPath(const char *name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Finds the size by seeking to the end and reads the whole file in one call. The result is empty
// when the file cannot be opened or the read comes up short. It runs inside the timed part of the
// library's side.
std::vector<uint8_t> ReadFile(const std::string &path) {
    std::vector<uint8_t> bytes;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        bytes.resize(size_t(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            bytes.clear();
        std::fclose(f);
    }
    return bytes;
}

void WriteFile(const std::string &path, const uint8_t *data, size_t size) {
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

// ---- The libraries used directly ----------------------------------------------------------------

void LibraryJpegDecode(const std::string &path, std::vector<uint8_t> *out) {
    // libjpeg keeps a pointer to these bytes instead of copying them, so they must live until
    // decoding has finished.
    const std::vector<uint8_t> bytes = ReadFile(path);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager is installed first because creating the decompressor can already report an
    // error. The standard one ends the program on a fatal error, so no return codes are tested
    // below.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Set between the two calls on purpose: reading the header chooses a default output colour
    // space, and starting the decompression fixes it.
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    // The output dimensions are final once decompression has started.
    out->resize(size_t(cinfo.output_width) * 3 * cinfo.output_height);
    // jpeg_read_scanlines advances output_scanline itself, so the loop needs no counter.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->data() + size_t(cinfo.output_scanline) * cinfo.output_width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

void LibraryJpegEncode(const uint8_t *pixels, const std::string &path) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // A null buffer with size 0 makes libjpeg allocate and grow the memory. Pointer and size are
    // final after jpeg_finish_compress, so the file is written after it, and the buffer is then
    // ours to free.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kW;
    cinfo.image_height = kH;
    cinfo.input_components = 3;
    // The input colour space must be known before jpeg_set_defaults, which derives the other
    // settings from it. The quality comes afterwards, since the defaults would replace it.
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE); // the kit's quality factor 2
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is not const, but the compressor only reads from it.
        JSAMPROW row = const_cast<uint8_t *>(pixels) + size_t(cinfo.next_scanline) * kStride;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    WriteFile(path, buffer, size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
}

void LibraryPngDecode(const std::string &path, std::vector<uint8_t> *out) {
    const std::vector<uint8_t> bytes = ReadFile(path);
    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng checks the version and rejects the structure without it, so it is set right after the
    // clearing.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return;
    // Chosen before the size is computed, because PNG_IMAGE_SIZE depends on it. Three bytes a
    // pixel make 1024 x 768 x 3 = 2359296 bytes. The row stride of 0 below means tightly packed
    // rows.
    image.format = PNG_FORMAT_BGR;
    out->resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, out->data(), 0, nullptr);
}

void LibraryPngEncode(const uint8_t *pixels, const std::string &path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = kW;
    image.height = kH;
    image.format = PNG_FORMAT_BGR;
    png_alloc_size_t bytes = 0;
    // A macro, which is why image and bytes are passed without an address. It stores the encoded
    // size in bytes; the write below takes that as the buffer's capacity and puts the actual
    // length back.
    png_image_write_get_memory_size(image, bytes, 0, pixels, kStride, nullptr);
    std::vector<uint8_t> out(bytes);
    png_image_write_to_memory(&image, out.data(), &bytes, 0, pixels, kStride, nullptr);
    WriteFile(path, out.data(), bytes);
}

// ---- Kit against library, in the same iterations -------------------------------------------

template <class Kit, class Library> void Compare(benchmark::State &state, Kit kit, Library library) {
    state.counters["ratio_to_library"] = RunAgainst(state, kit, library).Ratio();
}

void BM_Decode(benchmark::State &state, int format) {
    KitBitmap picture = Picture();
    const std::string path = TempPath(format == FILE_JPEG ? "tavirex_bench_decode.jpg" : "tavirex_bench_decode.png");
    // The file is made once by the kit, before any timing, and both decoders read that same file.
    L_SaveBitmap(path.c_str(), &picture, format, 24, 2);
    L_FreeBitmap(&picture);
    // Kept across iterations, so after the first decode the resize finds the memory already there.
    std::vector<uint8_t> rows;
    Compare(
        state,
        [&] {
            // The bitmap starts zeroed and is freed in the same iteration, so its allocation and
            // release count as kit time and no pictures pile up.
            KitBitmap loaded{};
            L_LoadFile(path.c_str(), &loaded, 24, KIT_ORDER_BGR, 3, nullptr, nullptr);
            L_FreeBitmap(&loaded);
        },
        [&] {
            if (format == FILE_JPEG)
                LibraryJpegDecode(path, &rows);
            else
                LibraryPngDecode(path, &rows);
        });
    std::filesystem::remove(path);
}

void BM_Encode(benchmark::State &state, int format) {
    KitBitmap picture = Picture();
    // The lock is held through the whole loop, because the library's side reads the pixels through
    // this pointer. It is released before the bitmap is freed.
    const auto *pixels = static_cast<const uint8_t *>(GlobalLock(picture.pixels));
    const std::string kitPath = TempPath(format == FILE_JPEG ? "tavirex_bench_kit.jpg" : "tavirex_bench_kit.png");
    // The two sides write to separate files, so neither replaces the other's output.
    const std::string libPath = TempPath(format == FILE_JPEG ? "tavirex_bench_lib.jpg" : "tavirex_bench_lib.png");
    Compare(
        state, [&] { L_SaveBitmap(kitPath.c_str(), &picture, format, 24, 2); },
        [&] {
            if (format == FILE_JPEG)
                LibraryJpegEncode(pixels, libPath);
            else
                LibraryPngEncode(pixels, libPath);
        });
    GlobalUnlock(picture.pixels);
    L_FreeBitmap(&picture);
    std::filesystem::remove(kitPath);
    std::filesystem::remove(libPath);
}

BENCHMARK_CAPTURE(BM_Decode, jpeg_1024x768, FILE_JPEG)->UseManualTime();
BENCHMARK_CAPTURE(BM_Decode, png_1024x768, FILE_PNG)->UseManualTime();
BENCHMARK_CAPTURE(BM_Encode, jpeg_1024x768, FILE_JPEG)->UseManualTime();
BENCHMARK_CAPTURE(BM_Encode, png_1024x768, FILE_PNG)->UseManualTime();

} // namespace
