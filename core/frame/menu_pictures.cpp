// The three ways a picture of the MENURES folder is drawn: the plain drawer (copied or
// stretched), the label drawer (blue channel as opacity, over what is there, with a soft
// shadow) and the shade overlay (a grey picture carving and raising the menu texture). Every
// call reads its picture from the file and releases it before returning.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/shell/folders.h"
#include "core/files/image_file.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "platform/gdi/gdi.h"
#include "render/color_filters.h"

namespace {

std::string g_menuResFolder; // ends with a separator; "" until start-up sets it

std::string MenuResPath(const char *name) {
    if (g_menuResFolder.empty())
        return std::string(GetSysFolder()) + "\\MENURES\\" + name;
    return g_menuResFolder + name;
}

// The picture named, loaded into record; false (record freed) when it cannot be read.
bool LoadMenuResPicture(const char *name, ImageRecord *record, int lookupOrder) {
    ResetImageRecord(record);
    if (!name || !name[0])
        return false;
    const std::string full = MenuResPath(name);
    if (full.size() >= kPathBufferSize)
        return false;
    char path[kPathBufferSize];
    std::strcpy(path, full.c_str());
    if (L_FileInfo(path, &record->info, 0) != KIT_SUCCESS || !LoadImageFile(0, path, record, lookupOrder)) {
        FreeImageRecord(record);
        return false;
    }
    return true;
}

void DrawingSize(const ImageRecord &record, int width, int height, int *w, int *h) {
    if (width >= 1 && height >= 1) {
        *w = width;
        *h = height;
    } else {
        *w = ImageRecordWidth(&record);
        *h = ImageRecordHeight(&record);
    }
}

BITMAPINFO TopDown32(int w, int h) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

// A work bitmap of w x h compatible with the target, selected into its own context.
struct WorkBitmap {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    int w, h;
    WorkBitmap(HDC target, int width, int height) : w(width), h(height) {
        dc = CreateCompatibleDC(target);
        bitmap = CreateCompatibleBitmap(target, w, h);
        if (dc && bitmap)
            old = SelectObject(dc, bitmap);
    }
    ~WorkBitmap() {
        if (dc && old)
            SelectObject(dc, old);
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
    }
    bool ok() const { return dc && bitmap && old; }
    // The pixels as blue, green, red and a fourth byte, rows top first.
    std::vector<uint8_t> Read() {
        std::vector<uint8_t> px(size_t(w) * h * 4, 0);
        BITMAPINFO bmi = TopDown32(w, h);
        SelectObject(dc, old);
        GetDIBits(dc, bitmap, 0, UINT(h), px.data(), &bmi, DIB_RGB_COLORS);
        SelectObject(dc, bitmap);
        return px;
    }
    void Write(const std::vector<uint8_t> &px) {
        BITMAPINFO bmi = TopDown32(w, h);
        SelectObject(dc, old);
        SetDIBits(dc, bitmap, 0, UINT(h), px.data(), &bmi, DIB_RGB_COLORS);
        SelectObject(dc, bitmap);
    }
};

// The picture painted stretched into dest, with its palette when it has one.
void PaintRecordInto(HDC dc, const ImageRecord &record, const RECT &dest) {
    HPALETTE oldPalette = 0;
    if (record.bitmap.palette) {
        oldPalette = SelectPalette(dc, record.bitmap.palette, TRUE);
        RealizePalette(dc);
    }
    const RECT source{0, 0, ImageRecordWidth(&record), ImageRecordHeight(&record)};
    L_PaintDC(dc, &record, &source, nullptr, &dest, nullptr, SRCCOPY);
    if (record.bitmap.palette)
        SelectPalette(dc, oldPalette, TRUE);
}

// The picture painted stretched to the work bitmap's size.
void PaintStretched(WorkBitmap &work, const ImageRecord &record) {
    PaintRecordInto(work.dc, record, RECT{0, 0, work.w, work.h});
}

} // namespace

void SetMenuResourceFolder(const char *folder) {
    g_menuResFolder = folder ? folder : "";
}

int DrawPictureFile(HDC dc, const char *name, int x, int y, int width, int height) {
    ImageRecord record{};
    if (!LoadMenuResPicture(name, &record, ImageLookupPicture))
        return 0;
    int w = 0, h = 0;
    DrawingSize(record, width, height, &w, &h);
    PaintRecordInto(dc, record, RECT{x, y, x + w, y + h});
    FreeImageRecord(&record);
    return 1;
}

void DrawBitmapFileInRect(HDC dc, int x, int y, int width, int height, const char *name) {
    DrawPictureFile(dc, name, x, y, width, height);
}

void DrawPanelBitmap(HDC dc, const char *name, int x, int y) {
    DrawMenuResPicture(dc, name, x, y, 0, 0);
}

void DrawMenuResPicture(HDC dc, const char *name, int x, int y, int width, int height) {
    ImageRecord record{};
    if (!LoadMenuResPicture(name, &record, ImageLookupBackground))
        return;
    int w = 0, h = 0;
    DrawingSize(record, width, height, &w, &h);
    if (w < 1 || h < 1) {
        FreeImageRecord(&record);
        return;
    }
    WorkBitmap work(dc, w, h);
    if (!work.ok()) {
        FreeImageRecord(&record);
        return;
    }
    BitBlt(work.dc, 0, 0, w, h, dc, x, y, SRCCOPY);
    const std::vector<uint8_t> below = work.Read(); // B
    PaintStretched(work, record);
    FreeImageRecord(&record);
    const std::vector<uint8_t> picture = work.Read(); // P
    std::vector<uint8_t> out = below;                 // O
    std::vector<uint8_t> smooth = picture;            // M
    SmoothPictureBytes(smooth.data(), w, h, 4);

    const size_t stride = size_t(w) * 4;
    auto at = [stride](int c, int r) { return size_t(r) * stride + size_t(c) * 4; };
    // The shadow, one pixel down and to the right, black where the smoothed blue reaches 128.
    for (int r = 0; r <= h - 2; r++)
        for (int c = 0; c <= w - 2; c++) {
            const int m = smooth[at(c, r) + 0];
            if (!m)
                continue;
            const double t = std::min(m / 128.0, 1.0);
            uint8_t *o = &out[at(c + 1, r + 1)];
            for (int k = 0; k < 3; k++)
                o[k] = uint8_t(o[k] * (1.0 - t));
        }
    // The picture, one pixel up and to the left, opaque where its blue reaches 212.
    for (int r = 0; r <= h - 2; r++)
        for (int c = 0; c <= w - 2; c++) {
            const uint8_t *p = &picture[at(c + 1, r + 1)];
            const int m = p[0];
            if (!m)
                continue;
            const double t = std::min(m / 212.0, 1.0);
            const uint8_t *b = &below[at(c, r)];
            uint8_t *o = &out[at(c, r)];
            for (int k = 0; k < 3; k++)
                o[k] = uint8_t(p[k] * t + b[k] * (1.0 - t));
        }
    work.Write(out);
    BitBlt(dc, x, y, w, h, work.dc, 0, 0, SRCCOPY);
}

void DrawMenuResShadeOverlay(HDC dc, const char *name, int x, int y, int width, int height, int offsetX,
                             int offsetY) {
    ImageRecord record{};
    if (!LoadMenuResPicture(name, &record, ImageLookupBackground))
        return;
    int w = 0, h = 0;
    DrawingSize(record, width, height, &w, &h);
    if (w < 1 || h < 1) {
        FreeImageRecord(&record);
        return;
    }
    WorkBitmap work(dc, w, h);
    if (!work.ok()) {
        FreeImageRecord(&record);
        return;
    }
    PaintStretched(work, record);
    FreeImageRecord(&record);
    const std::vector<uint8_t> shade = work.Read(); // P

    // G: the menu background tiled from the work bitmap's origin shifted by the offsets.
    std::vector<uint8_t> ground(size_t(w) * h * 4, 0);
    BITMAP tileInfo{};
    if (MenuBackgroundBitmap && GetObjectA(MenuBackgroundBitmap, sizeof tileInfo, &tileInfo) &&
        tileInfo.bmWidth > 0 && tileInfo.bmHeight > 0) {
        const int tw = tileInfo.bmWidth, th = tileInfo.bmHeight;
        std::vector<uint8_t> tile(size_t(tw) * th * 4, 0);
        BITMAPINFO bmi = TopDown32(tw, th);
        GetDIBits(dc, MenuBackgroundBitmap, 0, UINT(th), tile.data(), &bmi, DIB_RGB_COLORS);
        for (int r = 0; r < h; r++) {
            const int ty = ((r + offsetY) % th + th) % th;
            for (int c = 0; c < w; c++) {
                const int tx = ((c + offsetX) % tw + tw) % tw;
                std::memcpy(&ground[(size_t(r) * w + c) * 4], &tile[(size_t(ty) * tw + tx) * 4], 4);
            }
        }
    }
    for (size_t i = 0; i < ground.size(); i += 4) {
        const int g = shade[i];
        if (g == 128)
            continue;
        for (int k = 0; k < 3; k++)
            ground[i + k] = uint8_t(std::clamp(ground[i + k] - 128 + g, 0, 255));
    }
    work.Write(ground);
    BitBlt(dc, x, y, w, h, work.dc, 0, 0, SRCCOPY);
}
