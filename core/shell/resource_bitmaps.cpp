#include "core/shell/resource_bitmaps.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/shell/folders.h"
#include "platform/kernel/file.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"

namespace {

// Large enough for any picture the program ships; a bigger file is not one of ours.
constexpr long kMaxBitmapFileBytes = 64L * 1024 * 1024;
constexpr int32_t kMaxBitmapSide = 16384;

uint16_t U16(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadWholeFile(const char *path, std::vector<uint8_t> *out) {
    FILE *f = FileOpen(path, "rb");
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    ok = ok && size > 0 && size <= kMaxBitmapFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out->resize(static_cast<size_t>(size));
        ok = std::fread(out->data(), 1, out->size(), f) == out->size();
    }
    std::fclose(f);
    return ok;
}

} // namespace

HBITMAP LoadBitmapFile(const char *path) {
    if (!path)
        return 0;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, &file))
        return 0;
    // File header (14 bytes) and an information header of at least 40 bytes.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M')
        return 0;
    const uint8_t *info = file.data() + 14;
    uint32_t offset = U32(file.data() + 10);
    uint32_t infoSize = U32(info);
    int32_t width = static_cast<int32_t>(U32(info + 4));
    int32_t height = static_cast<int32_t>(U32(info + 8));
    if (infoSize < 40 || U16(info + 12) != 1 || U16(info + 14) != 24 || U32(info + 16) != BI_RGB)
        return 0;
    if (width <= 0 || width > kMaxBitmapSide || height == 0 || height < -kMaxBitmapSide ||
        height > kMaxBitmapSide)
        return 0;
    int32_t rows = height < 0 ? -height : height;
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    // In 64 bits: an information size near 4 GiB must not wrap below the pixel offset.
    if (offset < 14 + uint64_t(infoSize) || offset > file.size() || file.size() - offset < stride * rows)
        return 0;

    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;

    // A bitmap of the screen's depth, as the original resource loader gave.
    HDC screen = GetDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, rows);
    if (bitmap && SetDIBits(screen, bitmap, 0, static_cast<UINT>(rows), file.data() + offset, &bmi,
                            DIB_RGB_COLORS) != rows) {
        DeleteObject(bitmap);
        bitmap = 0;
    }
    ReleaseDC(0, screen);
    return bitmap;
}

HBITMAP LoadResourceBitmap(const char *name) {
    if (!name || !*name)
        return 0;
    // An unreadable start-up folder leaves the program folder empty: look beside us then.
    std::string folder = GetProgramFolder();
    std::string path = (folder.empty() ? std::string() : folder + "\\") + "RES\\" + name + ".BMP";
    return LoadBitmapFile(path.c_str());
}
