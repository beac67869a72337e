// The kit's entry points: the file read whole, its format found from its first bytes,
// and the work handed to the format's reader or writer.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_internal.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"

namespace plat::imaging {

// Sides are capped before anything is multiplied, so the area test works on bounded numbers. Rows
// are counted at 4 bytes a pixel whatever the real depth, so a 24-bit picture is held to the same
// limit as a 32-bit one.
int CheckSize(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0)
        return KIT_ERR_CORRUPT;
    if (width > kKitMaxSide || height > kKitMaxSide)
        return KIT_ERR_TOO_LARGE;
    if (((width * 4 + 3) & ~int64_t(3)) * height > int64_t(kKitMaxPixelBytes))
        return KIT_ERR_TOO_LARGE;
    return KIT_SUCCESS;
}

namespace {

// The bytes of the pixel block BeginPixels allocates.
uint64_t PixelBytes(int width, int height, int bitsPerPixel) {
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, stored as 16.
    // Depths other than 32 count as 24. This must stay in step with the stride in BeginPixels, or
    // the budget in DecoderRoom no longer matches what is allocated.
    const uint64_t stride = (uint64_t(width) * (bitsPerPixel == 32 ? 4 : 3) + 3) & ~uint64_t(3);
    return stride * uint64_t(height);
}

} // namespace

// What a decoder may still allocate beside the pixel block: the pixel cap plus the row buffer
// allowance, less the block itself. The sum is unsigned, so a block at or over the limit must give
// 0 rather than wrap round to a huge room.
uint64_t DecoderRoom(int width, int height, int bitsPerPixel) {
    const uint64_t pixels = PixelBytes(width, height, bitsPerPixel);
    const uint64_t limit = uint64_t(kKitMaxPixelBytes) + kRowBuffersAllowance;
    return pixels < limit ? limit - pixels : 0;
}

// A need exactly equal to the room passes. The sizes should have been through CheckSize first, as
// negative ones turn into huge unsigned numbers in PixelBytes.
int CheckWorkingMemory(int width, int height, int bitsPerPixel, uint64_t decoderBytes) {
    return decoderBytes > DecoderRoom(width, height, bitsPerPixel) ? KIT_ERR_TOO_LARGE : KIT_SUCCESS;
}

// On success the block is locked and belongs to the target until FinishPixels hands it on or
// AbandonPixels frees it. A size refused by CheckSize leaves the target untouched.
int BeginPixels(PixelTarget *target, int width, int height, int bitsPerPixel) {
    int status = CheckSize(width, height);
    if (status != KIT_SUCCESS)
        return status;
    target->width = width;
    target->height = height;
    target->bitsPerPixel = bitsPerPixel == 32 ? 32 : 24;
    target->stride = (width * (target->bitsPerPixel / 8) + 3) & ~3;
    // The block starts zeroed, so pixels a decoder doesn't reach stay black, and clear at 32 bits.
    target->mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(target->stride) * size_t(height));
    if (!target->mem)
        return KIT_ERR_NO_MEMORY;
    target->bits = static_cast<uint8_t *>(GlobalLock(target->mem));
    return KIT_SUCCESS;
}

// Undoes BeginPixels after a failure. A target whose mem is 0 has nothing unlocked or freed, so a
// second call does no harm to the block.
void AbandonPixels(PixelTarget *target) {
    if (target->mem) {
        GlobalUnlock(target->mem);
        GlobalFree(target->mem);
    }
    target->mem = 0;
    target->bits = nullptr;
}

// Moves the block from the target to the bitmap, whose old contents are overwritten without being
// freed. Clearing the target at the end keeps a later AbandonPixels from freeing pixels the bitmap
// now owns.
void FinishPixels(PixelTarget *target, KitBitmap *bitmap, int format) {
    GlobalUnlock(target->mem);
    std::memset(bitmap, 0, sizeof *bitmap);
    bitmap->structSize = sizeof *bitmap;
    bitmap->pixels = target->mem;
    bitmap->width = target->width;
    bitmap->height = target->height;
    bitmap->bitsPerPixel = target->bitsPerPixel;
    bitmap->bytesPerLine = target->stride;
    bitmap->viewPerspective = KIT_TOP_LEFT;
    bitmap->colorOrder = KIT_ORDER_BGR;
    // ValidPixels refuses a bitmap without this flag, and L_FreeBitmap frees the block only when
    // it is set.
    bitmap->flags = KIT_BITMAP_ALLOCATED;
    bitmap->sourceFormat = format;
    target->mem = 0;
    target->bits = nullptr;
}

// Gives blue, green, red, alpha whatever order the source has, so callers needn't look at rgb. An
// RGB source's bytes 10, 20, 30 at 24 bits come out as 30, 20, 10, 255.
void SourcePixels::Pixel(int x, int y, uint8_t out[4]) const {
    const uint8_t *p = Row(y) + size_t(x) * size_t(bitsPerPixel / 8);
    out[0] = rgb ? p[2] : p[0];
    out[1] = p[1];
    out[2] = rgb ? p[0] : p[2];
    out[3] = bitsPerPixel == 32 ? p[3] : 255;
}

namespace {

// Packs to 0x00RRGGBB and drops the alpha, so pixels that differ only in alpha share one palette
// entry.
uint32_t Rgb(const uint8_t bgra[4]) {
    return uint32_t(bgra[2]) << 16 | uint32_t(bgra[1]) << 8 | bgra[0];
}

// Gives 2 colours for 1 bit, 16 for 4 bits and 256 for other values of bits.
std::vector<uint32_t> FixedPalette(int bits) {
    std::vector<uint32_t> p;
    if (bits == 1) {
        p = {0x000000, 0xFFFFFF};
    } else if (bits == 4) {
        p = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
             0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    } else {
        // A 6x6x6 cube in steps of 51, with the entry for r, g, b at 36r + 6g + b. For example 1,
        // 2, 3 is entry 51, colour 0x336699.
        for (int r = 0; r < 6; r++)
            for (int g = 0; g < 6; g++)
                for (int b = 0; b < 6; b++)
                    p.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51));
        // The rest of the table: greys between the cube's steps.
        for (int i = 0; p.size() < 256; i++) {
            // The cube fills 216 entries, so i runs from 0 to 39 and the greys from 8 to 242. None
            // of them equals a grey already in the cube.
            uint32_t v = uint32_t(8 + i * 6);
            p.push_back(v << 16 | v << 8 | v);
        }
    }
    return p;
}

// Compares squared distances over red, green and blue. On a tie the lower index wins, because only
// a strictly smaller distance replaces the best. With black and white, 0x808080 is 49152 from
// black and 48387 from white, so it gives 1.
uint8_t Nearest(const std::vector<uint32_t> &palette, uint32_t c) {
    int best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < palette.size(); i++) {
        int dr = int(palette[i] >> 16 & 0xFF) - int(c >> 16 & 0xFF);
        int dg = int(palette[i] >> 8 & 0xFF) - int(c >> 8 & 0xFF);
        int db = int(palette[i] & 0xFF) - int(c & 0xFF);
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return uint8_t(best);
}

} // namespace

// Tries the picture's exact colours first, numbered in the order they are met from the top left.
// If there are more than bits can index, it starts over with the fixed palette. Indices are single
// bytes, so bits may be 8 at most.
void BuildPalette(const SourcePixels &src, int bits, Palette *out) {
    const size_t limit = size_t(1) << bits;
    std::map<uint32_t, uint8_t> seen;
    out->colours.clear();
    out->indices.assign(size_t(src.width) * size_t(src.height), 0);
    uint8_t px[4];
    bool fits = true;
    for (int y = 0; y < src.height && fits; y++)
        for (int x = 0; x < src.width && fits; x++) {
            src.Pixel(x, y, px);
            uint32_t c = Rgb(px);
            auto it = seen.find(c);
            if (it == seen.end()) {
                // Tested before the colour is added, so at 8 bits the 257th colour ends the pass
                // and no index goes past 255.
                if (seen.size() == limit) {
                    fits = false;
                    break;
                }
                // The map's size before the insertion is the new colour's index, and also its
                // position in colours, which grows in step.
                it = seen.emplace(c, uint8_t(seen.size())).first;
                out->colours.push_back(c);
            }
            out->indices[size_t(y) * size_t(src.width) + size_t(x)] = it->second;
        }
    if (fits)
        return;
    // The colours gathered so far are dropped, and the second pass rewrites every index, including
    // those the first pass set.
    out->colours = FixedPalette(bits);
    // Nearest walks the whole palette, so each distinct colour is looked up once and remembered.
    std::map<uint32_t, uint8_t> cache;
    for (int y = 0; y < src.height; y++)
        for (int x = 0; x < src.width; x++) {
            src.Pixel(x, y, px);
            uint32_t c = Rgb(px);
            auto it = cache.find(c);
            if (it == cache.end())
                it = cache.emplace(c, Nearest(out->colours, c)).first;
            out->indices[size_t(y) * size_t(src.width) + size_t(x)] = it->second;
        }
}

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The format a file's first bytes announce; 0 when none is known.
int Sniff(const uint8_t *d, size_t n) {
    // Each test checks the length before it touches the bytes, so short or empty data falls
    // through to 0.
    if (n >= 2 && d[0] == 'B' && d[1] == 'M')
        return FILE_BMP;
    if (n >= 8 && std::memcmp(d, kPngSignature, 8) == 0)
        return FILE_PNG;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
        return FILE_JPEG;
    if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0))
        return FILE_GIF;
    // The signatures contain a zero byte, so they are compared as memory and not as strings.
    if (n >= 4 && (std::memcmp(d, "II*\0", 4) == 0 || std::memcmp(d, "MM\0*", 4) == 0))
        return FILE_TIF;
    if (n >= 4 && std::memcmp(d, "8BPS", 4) == 0)
        return FILE_PSD;
    if (n >= 4 && (std::memcmp(d, "%!PS", 4) == 0 || Le32(d) == 0xC6D3D0C5u))
        return FILE_EPS;
    if (n >= 4 && Le32(d) == 0x9AC6CDD7u)
        return FILE_WMF;
    if (n >= 4 && Le32(d) == 0x956AA659u)
        return FILE_RAS;
    // One leading byte is weak evidence, so a full 128-byte header is asked for and its version,
    // encoding and bit depth must be in range.
    if (n >= 128 && d[0] == 0x0A && d[1] <= 5 && d[2] <= 1 && d[3] >= 1 && d[3] <= 8)
        return FILE_PCX;
    // Asked last, so a file that matches a signature above is never taken for a TGA.
    if (LooksLikeTga(d, n))
        return FILE_TGA;
    return 0;
}

// The formats the kit reads, each with its header and picture readers.
struct Reader {
    int format;
    int (*info)(const uint8_t *data, size_t size, KitFileInfo *info);
    int (*load)(const uint8_t *data, size_t size, int bitsPerPixel, PixelTarget *target);
};
// PSD, EPS, WMF and RAS are recognised by Sniff but have no entry here, which is how callers tell
// an unsupported format from an unknown one.
const Reader kReaders[] = {
    {FILE_BMP, BmpInfo, BmpLoad}, {FILE_PNG, PngInfo, PngLoad},   {FILE_JPEG, JpegInfo, JpegLoad},
    {FILE_GIF, GifInfo, GifLoad}, {FILE_TIF, TiffInfo, TiffLoad}, {FILE_PCX, PcxInfo, PcxLoad},
    {FILE_TGA, TgaInfo, TgaLoad},
};

// The reader of a format; null for none (unknown or not read by the kit).
const Reader *ReaderFor(int format) {
    for (const Reader &reader : kReaders)
        if (reader.format == format)
            return &reader;
    return nullptr;
}

// Reads the whole file; refuses files beyond the cap before reading them.
int ReadWhole(const char *file, Bytes *out) {
    if (!file)
        return KIT_ERR_BAD_ARGUMENT;
    FILE *f = FileOpen(file, "rb");
    if (!f)
        return KIT_ERR_FILE_OPEN;
    int status = KIT_SUCCESS;
    long size = -1;
    // The size stays -1 if either the seek or the tell fails, and the next test turns that into a
    // read error.
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0)
        status = KIT_ERR_FILE_READ;
    else if (uint64_t(size) > kKitMaxFileBytes)
        status = KIT_ERR_TOO_LARGE;
    if (status == KIT_SUCCESS) {
        out->resize(size_t(size));
        // An empty file is read successfully as no bytes; its format is then found unknown. A read
        // shorter than the measured size is an error.
        if (size && std::fread(out->data(), 1, out->size(), f) != out->size())
            status = KIT_ERR_FILE_READ;
    }
    std::fclose(f);
    return status;
}

int WriteWhole(const char *file, const Bytes &bytes) {
    FILE *f = FileOpen(file, "wb");
    if (!f)
        return KIT_ERR_FILE_OPEN;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so its result counts too. The close
    // stands first in the test because a failed write would otherwise skip it and leave the file
    // open.
    ok = std::fclose(f) == 0 && ok;
    return ok ? KIT_SUCCESS : KIT_ERR_FILE_WRITE;
}

} // namespace

int ReadWholeFile(const char *file, Bytes *out) {
    return ReadWhole(file, out);
}

int SniffFormat(const uint8_t *data, size_t size) {
    return Sniff(data, size);
}

} // namespace plat::imaging

using namespace plat::imaging;

namespace {

// The file information of a whole file's bytes.
int InfoFromBytes(const Bytes &data, KitFileInfo *info) {
    // Filled in a local copy, so the caller's info changes only on full success. The frame and
    // loop defaults are set before the reader runs, which lets it replace them.
    KitFileInfo found{};
    found.structSize = sizeof found;
    found.frameCount = 1;
    found.loopCount = -1;
    found.fileSize = uint32_t(data.size());
    found.format = Sniff(data.data(), data.size());
    const Reader *reader = ReaderFor(found.format);
    if (!reader)
        return found.format ? KIT_ERR_FORMAT_UNSUPPORTED : KIT_ERR_FORMAT_UNKNOWN;
    int status = reader->info(data.data(), data.size(), &found);
    if (status == KIT_SUCCESS)
        status = CheckSize(found.width, found.height);
    if (status == KIT_SUCCESS)
        *info = found;
    return status;
}

// The picture of a whole file's bytes.
int LoadFromBytes(const Bytes &data, KitBitmap *bitmap, int bitsPerPixel, int colorOrder) {
    const int format = Sniff(data.data(), data.size());
    const int bits = bitsPerPixel == 32 ? 32 : 24;
    const Reader *reader = ReaderFor(format);
    if (!reader)
        return format ? KIT_ERR_FORMAT_UNSUPPORTED : KIT_ERR_FORMAT_UNKNOWN;
    PixelTarget target;
    int status = reader->load(data.data(), data.size(), bits, &target);
    if (status != KIT_SUCCESS) {
        // The reader may have failed after BeginPixels, with the block still locked and owned by
        // the target.
        AbandonPixels(&target);
        return status;
    }
    // Readers aren't told the colour order; their pixels are taken as BGR and red and blue are
    // swapped in place, row by row to step over the padding.
    if (colorOrder == KIT_ORDER_RGB) {
        const int step = target.bitsPerPixel / 8;
        for (int y = 0; y < target.height; y++) {
            uint8_t *p = target.Row(y);
            for (int x = 0; x < target.width; x++, p += step)
                std::swap(p[0], p[2]);
        }
    }
    FinishPixels(&target, bitmap, format);
    // Must follow FinishPixels, which marks the bitmap as BGR. Values other than KIT_ORDER_RGB
    // count as BGR.
    bitmap->colorOrder = colorOrder == KIT_ORDER_RGB ? KIT_ORDER_RGB : KIT_ORDER_BGR;
    return KIT_SUCCESS;
}

} // namespace

int L_FileInfo(const char *file, KitFileInfo *info, uint32_t) {
    if (!info)
        return KIT_ERR_BAD_ARGUMENT;
    Bytes data;
    const int status = ReadWhole(file, &data);
    return status == KIT_SUCCESS ? InfoFromBytes(data, info) : status;
}

int L_LoadFile(const char *file, KitBitmap *bitmap, int bitsPerPixel, int colorOrder, uint32_t, void *,
               void *) {
    if (!bitmap)
        return KIT_ERR_BAD_ARGUMENT;
    Bytes data;
    const int status = ReadWhole(file, &data);
    return status == KIT_SUCCESS ? LoadFromBytes(data, bitmap, bitsPerPixel, colorOrder) : status;
}

// Reads the file once for both results. The picture is loaded at 32 bits if the header reader
// reports 32, otherwise at 24. If only the picture fails, info is already filled while the bitmap
// is unchanged.
int L_LoadFileWithInfo(const char *file, KitBitmap *bitmap, KitFileInfo *info, int colorOrder) {
    if (!bitmap || !info)
        return KIT_ERR_BAD_ARGUMENT;
    Bytes data;
    int status = ReadWhole(file, &data);
    if (status == KIT_SUCCESS)
        status = InfoFromBytes(data, info);
    if (status == KIT_SUCCESS)
        status = LoadFromBytes(data, bitmap, info->bitsPerPixel, colorOrder);
    return status;
}

// The bitmap's pixels are usable: ours, true colour, and as large as they claim.
bool plat::imaging::ValidPixels(const KitBitmap *b) {
    if (!b || !(b->flags & KIT_BITMAP_ALLOCATED) || !b->pixels)
        return false;
    if (b->bitsPerPixel != 24 && b->bitsPerPixel != 32)
        return false;
    if (CheckSize(b->width, b->height) != KIT_SUCCESS)
        return false;
    if (b->bytesPerLine < b->width * (b->bitsPerPixel / 8))
        return false;
    // Checks the claimed rows against the block's real size: 10 rows of 32 bytes need at least
    // 320.
    return GlobalSize(b->pixels) >= size_t(b->bytesPerLine) * size_t(b->height);
}

int L_SaveBitmap(const char *file, const KitBitmap *bitmap, int format, int bitsPerPixel, int quality) {
    if (!file || !ValidPixels(bitmap))
        return KIT_ERR_BAD_ARGUMENT;
    SourcePixels src;
    src.width = bitmap->width;
    src.height = bitmap->height;
    src.bitsPerPixel = bitmap->bitsPerPixel;
    src.stride = bitmap->bytesPerLine;
    src.bottomUp = bitmap->viewPerspective == KIT_BOTTOM_LEFT;
    src.rgb = bitmap->colorOrder == KIT_ORDER_RGB;
    // Zero means the bitmap's own depth, 24 or 32. GIF is written only at 8, so its callers must
    // pass 8 explicitly.
    const int bits = bitsPerPixel ? bitsPerPixel : bitmap->bitsPerPixel;
    src.bits = static_cast<const uint8_t *>(GlobalLock(bitmap->pixels));
    // The picture is encoded in memory first, so a failed encoder leaves an existing file of that
    // name as it was.
    Bytes out;
    int status;
    switch (format) {
    case FILE_BMP:
        status = BmpSave(src, bits, &out);
        break;
    case FILE_PNG:
        status = PngSave(src, bits, &out);
        break;
    case FILE_JPEG:
        status = JpegSave(src, bits, quality, &out);
        break;
    case FILE_GIF:
        status = bits == 8 ? GifSave(src, &out) : KIT_ERR_BITS_PER_PIXEL;
        break;
    case FILE_TIF:
        status = TiffSave(src, bits, &out);
        break;
    case FILE_PCX:
        status = PcxSave(src, bits, &out);
        break;
    case FILE_TGA:
        status = TgaSave(src, bits, &out);
        break;
    default:
        status = KIT_ERR_FORMAT_UNSUPPORTED;
        break;
    }
    // Unlocked before the status is looked at, so success and failure both balance the lock.
    GlobalUnlock(bitmap->pixels);
    if (status != KIT_SUCCESS)
        return status;
    return WriteWhole(file, out);
}

// Clearing the handle and the flag means a second call frees nothing and ValidPixels refuses the
// bitmap. The size and other fields keep their values.
int L_FreeBitmap(KitBitmap *bitmap) {
    if (!bitmap)
        return KIT_ERR_BAD_ARGUMENT;
    if ((bitmap->flags & KIT_BITMAP_ALLOCATED) && bitmap->pixels)
        GlobalFree(bitmap->pixels);
    bitmap->pixels = 0;
    bitmap->flags &= ~uint32_t(KIT_BITMAP_ALLOCATED);
    return KIT_SUCCESS;
}

// The copy gets a block of its own, so both bitmaps must be freed. Pixels the destination already
// held are not freed here.
int L_CopyBitmap(KitBitmap *destination, const KitBitmap *source) {
    if (!destination || !ValidPixels(source))
        return KIT_ERR_BAD_ARGUMENT;
    // Row padding is copied too, since the copy keeps the source's bytesPerLine, row direction and
    // colour order.
    const size_t bytes = size_t(source->bytesPerLine) * size_t(source->height);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!mem)
        return KIT_ERR_NO_MEMORY;
    std::memcpy(GlobalLock(mem), GlobalLock(source->pixels), bytes);
    GlobalUnlock(source->pixels);
    GlobalUnlock(mem);
    KitBitmap copy = *source;
    copy.pixels = mem;
    copy.flags |= KIT_BITMAP_ALLOCATED;
    *destination = copy;
    return KIT_SUCCESS;
}
