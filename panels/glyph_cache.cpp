// The character map's glyph cache: KELMORA.MAP written once per face, size and width and
// read back cell by cell. The file outlives the run, so whatever is on disk is checked before
// its bytes become pixels.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/record_ops.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "edit/edit.h"
#include "panels/char_map.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/user/window.h"
#include "render/char_raster.h"
#include "render/memory_dc.h"
#include "render/pixel_helpers.h"

GlyphCacheBuild GlyphCacheLastBuild = {};
int GlyphCacheRewrites = 0;

namespace {

constexpr int kPixels = kGlyphSide * kGlyphSide;
// A style-3 frame takes three pixel rings outside its rectangle.
constexpr int kFrameRings = 3;

// The face name as a string of at most 31 characters, whatever the record holds.
std::string FaceNameOf(const LOGFONTA &font) {
    return std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName - 1));
}

bool HeaderInRange(int size, int width) {
    return size >= kGlyphSizeMin && size <= kGlyphSizeMax && width >= kGlyphWidthMin &&
           width <= kGlyphWidthMax;
}

void PutWord(uint8_t *out, unsigned value) {
    out[0] = uint8_t(value & 0xFF);
    out[1] = uint8_t((value >> 8) & 0xFF);
}

// One picture's pixels from the drawn bitmap: its own words at 32 bits, converted at 24.
bool ReadPicture(HBITMAP bitmap, uint32_t *pixels) {
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof bm, &bm))
        return false;
    if (bm.bmBitsPixel == 32) {
        const LONG bytes = kPixels * 4;
        if (GetBitmapBits(bitmap, bytes, pixels) != bytes)
            return false;
        for (int i = 0; i < kPixels; ++i)
            pixels[i] &= 0x00FFFFFF;
        return true;
    }
    return BitmapTo32BitPixels(bitmap, kGlyphSide, kGlyphSide, pixels) != 0;
}

// The character centred over black in the 50 x 50 bitmap of dc, as DrawCharPreview draws it;
// a cell that fits is drawn in place, saving the preview's work bitmap.
bool DrawGlyphPicture(HDC dc, CharAttrRecord *format) {
    if (!PatBlt(dc, 0, 0, kGlyphSide, kGlyphSide, BLACKNESS))
        return false;
    CharAttrRecord measured;
    std::memcpy(&measured, format, sizeof measured);
    if (!MeasureCharCell(0, &measured))
        return true; // nothing to draw: the picture stays black
    const int cw = measured.cellWidth, ch = measured.cellHeight;
    if (cw > kGlyphSide || ch > kGlyphSide)
        DrawCharPreview(dc, format, kGlyphSide, kGlyphSide);
    else
        DrawCharGlyph(dc, format, (kGlyphSide - cw) / 2, (kGlyphSide - ch) / 2);
    return true;
}

// A picture's bytes into the cell bitmap: its own words at 32 bits, the 24-bit form else.
bool SetPicture(HBITMAP bitmap, const uint8_t *bytes, std::vector<uint32_t> &pixels) {
    for (int i = 0; i < kPixels; ++i) {
        const uint8_t *p = bytes + 4 * i;
        pixels[size_t(i)] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof bm, &bm))
        return false;
    if (bm.bmBitsPixel == 32)
        return SetBitmapBits(bitmap, DWORD(kPixels * 4), pixels.data()) == LONG(kPixels * 4);
    return SetBitmapFromRGB32(bitmap, kGlyphSide, kGlyphSide, pixels.data(), 0) != 0;
}

// The file on disk is the last build, whole: right length, header of that size and width.
bool FileIsLastBuild(const char *path) {
    GlyphCacheInfo info{};
    return ReadGlyphCacheInfo(path, &info) == 1 && info.pictures == kGlyphCount &&
           info.size == GlyphCacheLastBuild.size && info.width == GlyphCacheLastBuild.width;
}

} // namespace

int GlyphCachePath(char *buffer, size_t size) {
    if (!buffer || size == 0)
        return 0;
    buffer[0] = 0;
    char folder[MAX_PATH];
    const UINT n = GetWindowsDirectoryA(folder, sizeof folder);
    if (n == 0 || n >= sizeof folder)
        return 0;
    const int written = std::snprintf(buffer, size, "%s/%s", folder, kGlyphCacheName);
    if (written < 0 || size_t(written) >= size) {
        buffer[0] = 0;
        return 0;
    }
    return 1;
}

void MakeGlyphFormat(CharAttrRecord *out, int size, int width) {
    InitCharAttrRecord(out);
    CopyCharFormat(out, &CurrentCharFormat);
    // Only the font is the current format's; the sounds of its effects are not needed.
    FreeCharAttrSounds(out);
    std::memset(&out->effects, 0, sizeof out->effects);
    const LOGFONTA font = out->format.font;
    InitCharFormatDefaults(&out->format);
    out->format.font = font;
    out->format.font.lfHeight = -size;
    out->format.font.lfWidth = width;
    for (FillSlot *slot : {&out->format.face, &out->format.edge, &out->format.shadow}) {
        std::memset(slot, 0, sizeof *slot);
        InitColorDescriptor(&slot->fill.color);
    }
    out->format.face.fill.color.stops[0].color = 0xFFFFFF;
    out->format.edge.fill.color.stops[0].color = 0;
    out->format.shadow.fill.color.stops[0].color = 0;
}

int WriteGlyphCache(HWND, FILE *file, int size, int width) {
    if (!file)
        return 0;
    size = std::clamp(size, kGlyphSizeMin, kGlyphSizeMax);
    width = std::clamp(width, kGlyphWidthMin, kGlyphWidthMax);
    uint8_t header[kGlyphCacheHeaderBytes];
    PutWord(header, unsigned(-size) & 0xFFFF);
    PutWord(header + 2, unsigned(width));
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;

    CharAttrRecord format;
    MakeGlyphFormat(&format, size, width);
    // Drawn at the display's depth, as every picture of the program is.
    HDC screen = GetDC(0);
    MemoryDc work;
    work.Attach(screen, CreateBitmap(kGlyphSide, kGlyphSide, 1, UINT(DisplayDepth.bitsPerPixel), nullptr));
    ReleaseDC(0, screen);
    std::vector<uint32_t> pixels(kPixels);
    std::vector<uint8_t> bytes(kGlyphPictureBytes);
    for (int k = 0; ok && k < kGlyphCount; ++k) {
        format.charCode = uint16_t(kGlyphFirstCode + k);
        // A picture that cannot be drawn or read back is written black rather than left out.
        if (!work.Ready() || !DrawGlyphPicture(work.dc, &format) || !ReadPicture(work.bitmap, pixels.data()))
            std::fill(pixels.begin(), pixels.end(), 0u);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(bytes.data(), pixels.data(), bytes.size());
        } else {
            for (int i = 0; i < kPixels; ++i) {
                uint8_t *p = bytes.data() + 4 * i;
                const uint32_t v = pixels[size_t(i)];
                p[0] = uint8_t(v);
                p[1] = uint8_t(v >> 8);
                p[2] = uint8_t(v >> 16);
                p[3] = 0;
            }
        }
        ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    FreeCharAttrSounds(&format);
    return ok ? 1 : 0;
}

int ReadGlyphCacheInfo(const char *path, GlyphCacheInfo *info) {
    if (!path || !*path || !info)
        return -1;
    *info = GlyphCacheInfo{0, 0, 0};
    FILE *f = FileOpen(path, "rb");
    if (!f)
        return -1;
    uint8_t header[kGlyphCacheHeaderBytes];
    const bool haveHeader = std::fread(header, 1, sizeof header, f) == sizeof header;
    const bool sized = std::fseek(f, 0, SEEK_END) == 0;
    const long length = sized ? std::ftell(f) : -1;
    std::fclose(f);
    if (!haveHeader || length < kGlyphCacheHeaderBytes || length > kGlyphCacheBytes)
        return 0;
    const int height = int16_t(uint16_t(header[0] | header[1] << 8));
    const int width = header[2] | header[3] << 8;
    if (!HeaderInRange(-height, width))
        return 0;
    info->size = -height;
    info->width = width;
    info->pictures = int((length - kGlyphCacheHeaderBytes) / kGlyphPictureBytes);
    return 1;
}

int DrawGlyphCells(HWND window, const char *path, int first, int count, const ButtonEntry *cells) {
    if (!window || !cells)
        return 0;
    count = std::clamp(count, 0, kFmapCellCount);
    GlyphCacheInfo info{};
    const bool named = path && *path;
    int state = named ? ReadGlyphCacheInfo(path, &info) : -1;
    if (named && state < 0 && _access(path, 0) != 0) {
        // No file yet: it is made at the size and width the fields show.
        if (FILE *out = FileOpen(path, "wb")) {
            const int written = WriteGlyphCache(window, out, FmapGlyphSize, FmapGlyphWidth);
            if (std::fclose(out) != 0 || !written)
                _unlink(path);
        }
        state = ReadGlyphCacheInfo(path, &info);
    }
    // Nothing to read (no file, no folder): the cells stay black.
    FILE *f = state == 1 ? FileOpen(path, "rb") : nullptr;
    HDC dc = GetDC(window);
    if (!dc || count == 0) {
        if (dc)
            ReleaseDC(window, dc);
        if (f)
            std::fclose(f);
        return 0;
    }
    // The cells and their frames are put together off screen and shown in one copy: frames
    // drawn straight on the window cost more than the pictures.
    int left = cells[0].x, top = cells[0].y, right = left, bottom = top;
    for (int c = 0; c < count; ++c) {
        left = std::min(left, cells[c].x);
        top = std::min(top, cells[c].y);
        right = std::max(right, cells[c].x + std::max(cells[c].width, kGlyphSide));
        bottom = std::max(bottom, cells[c].y + std::max(cells[c].height, kGlyphSide));
    }
    left -= kFrameRings;
    top -= kFrameRings;
    right += kFrameRings;
    bottom += kFrameRings;
    MemoryDc stage;
    stage.Make(dc, right - left, bottom - top);
    MemoryDc picture;
    picture.Attach(
        dc, CreateBitmap(kGlyphSide, kGlyphSide, 1, DisplayDepth.bitsPerPixel == 32 ? 32 : 24, nullptr));
    HDC target = stage.Ready() ? stage.dc : dc;
    const int dx = stage.Ready() ? -left : 0, dy = stage.Ready() ? -top : 0;
    if (stage.Ready())
        BitBlt(stage.dc, 0, 0, right - left, bottom - top, dc, left, top, SRCCOPY);
    std::vector<uint8_t> bytes(kGlyphPictureBytes);
    std::vector<uint32_t> pixels(kPixels);
    int drawn = 0;
    bool positioned = false;
    for (int c = 0; c < count; ++c) {
        const ButtonEntry &cell = cells[c];
        const int k = first + c;
        bool have = false;
        if (f && k >= 0 && k < info.pictures) {
            if (!positioned)
                positioned =
                    std::fseek(f, kGlyphCacheHeaderBytes + long(k) * kGlyphPictureBytes, SEEK_SET) == 0;
            have = positioned && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
            positioned = have;
        }
        if (have && picture.Ready() && SetPicture(picture.bitmap, bytes.data(), pixels)) {
            BitBlt(target, cell.x + dx, cell.y + dy, kGlyphSide, kGlyphSide, picture.dc, 0, 0, SRCCOPY);
            ++drawn;
        } else {
            PatBlt(target, cell.x + dx, cell.y + dy, kGlyphSide, kGlyphSide, BLACKNESS);
        }
        DrawRaisedFrameOnDc(target, cell.x + dx, cell.y + dy, cell.width, cell.height, 3);
    }
    if (stage.Ready())
        BitBlt(dc, left, top, right - left, bottom - top, stage.dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    if (f)
        std::fclose(f);
    return drawn;
}

void RebuildGlyphCache(int size, int width) {
    char path[MAX_PATH];
    if (!GlyphCachePath(path, sizeof path))
        return;
    const std::string face = FaceNameOf(CurrentCharFormat.format.font);
    const bool sameBuild = GlyphCacheLastBuild.faceName == face &&
                           GlyphCacheLastBuild.size == FmapGlyphSize &&
                           GlyphCacheLastBuild.width == FmapGlyphWidth;
    if (sameBuild && FileIsLastBuild(path))
        return;
    // Written beside the old file and put in its place only when complete.
    const std::string fresh = std::string(path) + ".new";
    FILE *out = FileOpen(fresh.c_str(), "wb");
    if (!out)
        return;
    // 2.2 MB go out in a few large writes rather than two small ones a picture.
    std::vector<char> buffer(size_t(1) << 18);
    std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
    HWND map = FmapWindow();
    const int written = WriteGlyphCache(map, out, size, width);
    const bool closed = std::fclose(out) == 0;
    // The old file goes only once the new one is complete. Removed first rather than replaced
    // by the move: a file system that flushes a file renamed over another would make every
    // rebuild wait for the disk, for a file that is rebuilt whenever it is found damaged.
    if (written && closed)
        _unlink(path);
    if (!written || !closed || !MoveFileA(fresh.c_str(), path)) {
        _unlink(fresh.c_str());
        return;
    }
    std::memset(&GlyphCacheLastBuild, 0, sizeof GlyphCacheLastBuild);
    std::memcpy(GlyphCacheLastBuild.faceName, face.data(), face.size());
    GlyphCacheLastBuild.size = std::clamp(size, kGlyphSizeMin, kGlyphSizeMax);
    GlyphCacheLastBuild.width = std::clamp(width, kGlyphWidthMin, kGlyphWidthMax);
    ++GlyphCacheRewrites;
    if (map && IsWindowVisible(map))
        DrawGlyphCells(map, path, 4 * FmapTopRow(), kFmapCellCount, FmapCells());
}
