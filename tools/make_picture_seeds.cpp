// Writes the seeds of the picture file fuzz entries (fuzz/corpus/picture_<format>/) with
// the kit's own writers, plus the forms they do not write (RLE bitmaps, an animated GIF)
// built byte by byte, and one truncated file per format. Built and run by hand:
//   g++ -std=c++20 -I. tools/make_picture_seeds.cpp build/libtavirex_platform.a \
//     $(pkg-config --libs sdl2 freetype2 fontconfig libpng libjpeg libtiff-4) -lgif -o /tmp/seeds
//   /tmp/seeds fuzz/corpus
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/imaging/imaging.h"
#include "platform/kernel/memory.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fills a small 8 x 6 test picture and hands it over with its pixel block, which the caller must
// release with L_FreeBitmap. With colours above 0 the picture holds exactly that many distinct
// colours, so it fits a palette that small; with 0 it is a gradient.
KitBitmap Picture(int bits, int colours) {
    KitBitmap b{};
    b.structSize = sizeof b;
    b.width = 8;
    b.height = 6;
    b.bitsPerPixel = bits;
    // Rows are padded up to a multiple of 4 bytes: 24 for 24 bits, 32 for 32 bits.
    b.bytesPerLine = (8 * bits / 8 + 3) & ~3;
    b.viewPerspective = KIT_TOP_LEFT;
    b.colorOrder = KIT_ORDER_BGR;
    b.flags = KIT_BITMAP_ALLOCATED;
    b.pixels = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(b.bytesPerLine) * 6);
    auto *p = static_cast<uint8_t *>(GlobalLock(b.pixels));
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++) {
            uint8_t *q = p + y * b.bytesPerLine + x * bits / 8;
            // With 5 colours the steps are 0, 63, 127, 191 and 255; the inner test keeps a single
            // colour from dividing by zero. The gradient peaks at 7 * 30 + 5 * 7 = 245, so it
            // never wraps in a byte.
            const int v =
                colours ? (x + y) % colours * 255 / (colours > 1 ? colours - 1 : 1) : x * 30 + y * 7;
            q[0] = uint8_t(v);
            q[1] = uint8_t(colours ? v : 255 - v);
            q[2] = uint8_t(colours ? 255 - v : y * 40);
            if (bits == 32)
                q[3] = uint8_t(x * 32);
        }
    GlobalUnlock(b.pixels);
    return b;
}

// A file that cannot be opened gives an empty result, not an error.
Bytes ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the bytes are on file when this
// returns. It creates no folders: the format's folder must already exist.
void WriteFile(const std::string &path, const Bytes &b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
}

void Save(const std::string &dir, const char *name, int format, int bits, int colours, bool alsoTruncated) {
    // The source is 24 or 32 bits whatever depth is asked for; the writer reduces it to the
    // smaller depths.
    KitBitmap b = Picture(bits == 32 ? 32 : 24, colours);
    const std::string path = dir + "/" + name;
    if (L_SaveBitmap(path.c_str(), &b, format, bits, 20) != KIT_SUCCESS)
        std::fprintf(stderr, "could not write %s\n", path.c_str());
    if (alsoTruncated) {
        // The cut copy is made from the file just saved, so this must follow the save. It keeps
        // the first two thirds, rounded down: 100 bytes become 66.
        Bytes bytes = ReadFile(path);
        bytes.resize(bytes.size() * 2 / 3);
        WriteFile(path + "_truncated", bytes);
    }
    L_FreeBitmap(&b);
}

// Appends the low n bytes of v, lowest first: 0x1234 with n = 2 adds 0x34, 0x12. n must not exceed
// 4, the width of v.
void Le(Bytes &b, uint32_t v, int n) {
    for (int i = 0; i < n; i++)
        b.push_back(uint8_t(v >> (8 * i)));
}

// A 3 x 2 RLE bitmap: 8 or 4 bits.
Bytes Rle(int bits, const Bytes &codes) {
    const uint32_t colours = 6;
    // File header, info header and palette come to 14 + 40 + 24 = 78 bytes; the 20 code bytes of
    // the rle8 seed then make a file size of 98.
    const uint32_t offset = 14 + 40 + colours * 4;
    Bytes b = {'B', 'M'};
    Le(b, offset + uint32_t(codes.size()), 4);
    Le(b, 0, 4);
    Le(b, offset, 4);
    Le(b, 40, 4);
    Le(b, 3, 4);
    Le(b, 2, 4);
    Le(b, 1, 2);
    Le(b, uint32_t(bits), 2);
    // Compression 1 is RLE8 and 2 is RLE4, so it has to agree with the bit depth above.
    Le(b, bits == 8 ? 1 : 2, 4);
    Le(b, uint32_t(codes.size()), 4);
    Le(b, 0, 4);
    Le(b, 0, 4);
    Le(b, colours, 4);
    Le(b, 0, 4);
    // Written low byte first, each 0xRRGGBB value lands as blue, green, red and a zero, the order
    // of a bitmap palette. There must be as many entries as colours says, or the pixel offset is
    // off.
    for (uint32_t c : {0x000000u, 0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu, 0x808080u})
        Le(b, c, 4);
    b.insert(b.end(), codes.begin(), codes.end());
    return b;
}

Bytes Animation() {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 1, 0, 255, 0, 0, 0, 0, 255};
    const Bytes loop = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    b.insert(b.end(), loop.begin(), loop.end());
    // Both frames share one layout and differ only in the two bytes computed from i.
    for (int i = 0; i < 2; i++) {
        const Bytes frame = {0x21, 0xF9, 4,          1,    10, 0, 1,
                             0,    0x2C, uint8_t(i), 0,    0,  0, 1,
                             0,    1,    0,          0x40, 2,  2, uint8_t(i ? 0x4C : 0x44),
                             0x01, 0};
        b.insert(b.end(), frame.begin(), frame.end());
    }
    b.push_back(0x3B);
    return b;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string top = argv[1];
    const std::string bmp = top + "/picture_bmp", png = top + "/picture_png", jpeg = top + "/picture_jpeg",
                      gif = top + "/picture_gif", tiff = top + "/picture_tiff";
    // The colour count stays within what the depth can index: 2 for 1 bit, 5 for 4 bits.
    Save(bmp, "bits1", FILE_BMP, 1, 2, false);
    Save(bmp, "bits4", FILE_BMP, 4, 5, false);
    Save(bmp, "bits8", FILE_BMP, 8, 0, false);
    Save(bmp, "bits24", FILE_BMP, 24, 0, true);
    Save(bmp, "bits32", FILE_BMP, 32, 0, false);
    WriteFile(bmp + "/rle8", Rle(8, {1, 4, 1, 0, 1, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 2, 0, 0, 0, 1}));
    WriteFile(bmp + "/rle4", Rle(4, {3, 0x41, 0, 0, 0, 3, 0x23, 0x50, 0, 0, 0, 1}));
    Save(png, "rgb", FILE_PNG, 24, 0, true);
    Save(png, "rgba", FILE_PNG, 32, 0, false);
    Save(jpeg, "colour", FILE_JPEG, 24, 0, true);
    Save(jpeg, "grey", FILE_JPEG, 8, 0, false);
    Save(gif, "still", FILE_GIF, 8, 5, true);
    WriteFile(gif + "/animated", Animation());
    Save(tiff, "rgb", FILE_TIF, 24, 0, true);
    Save(tiff, "rgba", FILE_TIF, 32, 0, false);
    return 0;
}
