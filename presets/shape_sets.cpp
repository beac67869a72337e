// Shape sets: SYS\SYSTEM<n>.SET compiled from the definition texts SYS\SHAPE\1.TXT .. 90.TXT,
// one fixed-size slot per text (type id, parsed definition, 56 x 56 thumbnail, default
// colours), so that the shape type gallery never parses or renders a definition.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/records.h"
#include "core/files/file_dialogs.h"
#include "core/frame/panel_frame.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "panels/panels.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "presets/thumbnail_cells.h"
#include "presets/thumbnail_surface.h"
#include "render/composite_shapes.h"
#include "render/pixel_helpers.h"

int ShapeTypeCurrentTypeId = 0;

char ShapeSetPath[256] = {};

void DrawShapeScaled(HDC dc, const ObjectRecord &shape, bool kindB, int x, int y, int dw, int dh) {
    ShapeObjectData copy = shape.data.shape;
    const int W = shape.width, H = shape.height;
    if (kindB)
        ScaleShapeInstanceB(&shape.data.shape.instance, W, H, &copy.instance, dw, dh);
    else
        ScaleShapeInstanceA(&shape.data.shape.instance, W, H, &copy.instance, dw, dh);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, dw, dh);
    if (memory && bitmap) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, dw, dh, dc, x, y, SRCCOPY);
        if (kindB)
            DrawCompositeShapeTwoFill(memory, dw, dh, &copy);
        else
            DrawCompositeShape(memory, dw, dh, &copy);
        BitBlt(dc, x, y, dw, dh, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memory)
        DeleteDC(memory);
}

namespace {

constexpr int kThumbSide = kShapeSetThumbSide;
constexpr size_t kThumbBytes = kShapeSetThumbBytes;
constexpr const char *kPreviewBackground = "SHAP\\BACK.BMP";
// Open: no read-only box, the path and the file must exist.
constexpr uint32_t kSetOpenFlags = 0x1804;

ColorFillRecord DefaultColour(uint32_t first, uint32_t second, int16_t rotation) {
    ColorFillRecord fill{};
    fill.kind = 1;
    fill.rotation = rotation;
    fill.stopCount = 3;
    fill.centerX = 50;
    fill.centerY = 50;
    fill.stops[0] = ColorStop{0, 0, first};
    fill.stops[1] = ColorStop{1800, 0, second};
    fill.stops[2] = ColorStop{3600, 0, 0x0000FFFFu};
    return fill;
}

std::string CurrentSetPath() {
    if (ShapeSetPath[0])
        return ShapeSetPath;
    return std::string(GetSysFolder()) + "\\SYSTEM0.SET";
}

void ShowPathBox(const std::string &path) {
    MessageBoxA(EditCanvasWindow, PathForDisplay(path.c_str()).c_str(), MessageEntry(3), MB_OK);
}

// Writes count zero bytes; false when the file takes fewer.
bool WriteZeroBytes(FILE *stream, size_t count) {
    static const uint8_t zeros[4096] = {};
    while (count > 0) {
        const size_t n = count < sizeof zeros ? count : sizeof zeros;
        if (std::fwrite(zeros, 1, n, stream) != n)
            return false;
        count -= n;
    }
    return true;
}

bool WriteBytes(FILE *stream, const void *bytes, size_t count) {
    return std::fwrite(bytes, 1, count, stream) == count;
}

bool WriteI32(FILE *stream, int32_t value) {
    return WriteBytes(stream, &value, sizeof value);
}

// The thumbnail of the shape panel's current shape, rendered by the preview of its kind.
bool WriteThumbnail(HWND window, FILE *stream, void (*preview)(HDC, int, int)) {
    std::vector<uint32_t> pixels(size_t{kThumbSide} * kThumbSide, 0);
    HDC windowDc = GetDC(window);
    HDC dc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap =
        CreateBitmap(kThumbSide, kThumbSide, 1, static_cast<UINT>(DisplayDepth.bitsPerPixel), nullptr);
    if (dc && bitmap) {
        HGDIOBJ previous = SelectObject(dc, bitmap);
        preview(dc, kThumbSide, kThumbSide);
        SelectObject(dc, previous);
        if (DisplayDepth.bitsPerPixel == 32) {
            if (GetBitmapBits(bitmap, static_cast<LONG>(kThumbBytes), pixels.data()) ==
                static_cast<LONG>(kThumbBytes)) {
                // The fourth byte is the fills' transparency, not part of a thumbnail.
                for (uint32_t &p : pixels)
                    p &= 0x00FFFFFFu;
            } else {
                std::fill(pixels.begin(), pixels.end(), 0u);
            }
        } else if (!BitmapTo32BitPixels(bitmap, kThumbSide, kThumbSide, pixels.data())) {
            std::fill(pixels.begin(), pixels.end(), 0u);
        }
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    ReleaseDC(window, windowDc);
    return WriteBytes(stream, pixels.data(), kThumbBytes);
}

// The preview background: the thumbnail-sized picture at its natural size at (0, 0), drawn
// plain and repeated over the rest of a larger preview (the shape panel's is 100 x 100).
// Previews are drawn on every live edit of the shape panel, so the picture's pixels are read
// once and kept (as pixels: no drawing object outlives the display it was made for).
void DrawPreviewBackground(HDC dc, int w, int h) {
    static std::vector<uint32_t> ground; // kThumbSide squared, top row first
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kThumbSide;
    info.bmiHeader.biHeight = -kThumbSide;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (ground.empty()) {
        void *bits = nullptr;
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = memory ? CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, 0, 0) : HBITMAP(0);
        if (bitmap && bits) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            if (DrawPictureFile(memory, kPreviewBackground, 0, 0, 0, 0)) {
                const uint32_t *pixels = static_cast<const uint32_t *>(bits);
                ground.assign(pixels, pixels + size_t(kThumbSide) * kThumbSide);
            }
            SelectObject(memory, old);
        }
        if (bitmap)
            DeleteObject(bitmap);
        if (memory)
            DeleteDC(memory);
        if (ground.empty())
            return;
    }
    for (int y = 0; y < h; y += kThumbSide)
        for (int x = 0; x < w; x += kThumbSide)
            SetDIBitsToDevice(dc, x, y, kThumbSide, kThumbSide, 0, 0, 0, kThumbSide, ground.data(), &info,
                              DIB_RGB_COLORS);
}

// The current kind's shape fitted into w x h with its proportions kept and centred, over the
// preview background.
void DrawPreview(HDC dc, int w, int h, bool kindB) {
    if (!dc || w <= 0 || h <= 0)
        return;
    DrawPreviewBackground(dc, w, h);
    const ObjectRecord &working = ShapePanelRecords[0];
    const int W = working.width, H = working.height;
    if (W <= 0 || H <= 0)
        return;
    const double sh = double(H) / h, sw = double(W) / w;
    const double s = sh >= sw ? sh : sw;
    const int dw = static_cast<int>(W / s), dh = static_cast<int>(H / s);
    if (dw <= 0 || dh <= 0)
        return;
    const int x = sh >= sw ? (w - dw) / 2 : 0;
    const int y = sh >= sw ? 0 : (h - dh) / 2;
    DrawShapeScaled(dc, working, kindB, x, y, dw, dh);
}

// One slot from the open definition text; false when the set file takes fewer bytes.
bool WriteSlot(HWND window, FILE *set, FILE *text, int slot) {
    const int32_t typeId = ReadShapeDefinitionTypeId(text);
    ObjectRecord &working = ShapePanelRecords[0];
    ShapeDefinition definition{};
    if (typeId < 10000) {
        // A text the reader refuses leaves the slot empty.
        if (ReadShapeDefinitionTextA(text, &definition) != 1)
            return WriteZeroBytes(set, kShapeSetSlotBytes);
        definition.body.ID = static_cast<int16_t>(slot);
        ShapePanelDefinition = definition;
        working.data.shape.fill2 = kShapeSetDefaultColor1;
        return WriteI32(set, typeId) && WriteBytes(set, &definition, kShapeDefinitionBytesA) &&
               WriteKindAShapeThumbnail(window, set) &&
               WriteBytes(set, &kShapeSetDefaultColor1, sizeof(ColorFillRecord));
    }
    if (typeId < 20000) {
        if (ReadShapeDefinitionTextB(text, &definition) != 1)
            return WriteZeroBytes(set, kShapeSetSlotBytes);
        definition.body.ID = static_cast<int16_t>(slot);
        ShapePanelDefinition = definition;
        working.data.shape.instance.tail.kindB.fill1 = kShapeSetDefaultColor1;
        working.data.shape.fill2 = kShapeSetDefaultColor2;
        return WriteI32(set, typeId) && WriteBytes(set, &definition, kShapeDefinitionBytesB) &&
               WriteKindBShapeThumbnail(window, set) &&
               WriteBytes(set, &kShapeSetDefaultColor1, sizeof(ColorFillRecord)) &&
               WriteBytes(set, &kShapeSetDefaultColor2, sizeof(ColorFillRecord));
    }
    definition.body.ID = static_cast<int16_t>(slot);
    return WriteI32(set, typeId) && WriteBytes(set, &definition, kShapeDefinitionBytesA) &&
           WriteZeroBytes(set, kThumbBytes + sizeof(ColorFillRecord));
}

} // namespace

const ColorFillRecord kShapeSetDefaultColor1 = DefaultColour(0x00FFFF00u, 0x00FF00FFu, 90);
const ColorFillRecord kShapeSetDefaultColor2 = DefaultColour(0x00FF00FFu, 0x00FFFF00u, 0);

void SetDefaultShapeSetPath() {
    std::snprintf(ShapeSetPath, sizeof ShapeSetPath, "%s\\%s", GetSysFolder(), "SYSTEM0.SET");
}

void BuildShapeSetFile(HWND window) {
    const std::string path = CurrentSetPath();
    FILE *set = FileOpen(path.c_str(), "wb");
    if (!set)
        return;
    bool written = WriteI32(set, 0);
    for (int slot = 0; slot < kShapeSetSlots && written; slot++) {
        char name[32];
        std::snprintf(name, sizeof name, "%d.TXT", slot + 1);
        char textPath[256];
        std::snprintf(textPath, sizeof textPath, "%s\\SHAPE\\%s", GetSysFolder(), name);
        FILE *text = FileOpen(textPath, "r");
        if (!text) {
            written = WriteZeroBytes(set, kShapeSetSlotBytes);
            continue;
        }
        written = WriteSlot(window, set, text, slot);
        std::fclose(text);
    }
    // A set cut short would be read as a whole one: a file that could not be written whole is
    // removed, so that the next page drawn builds it again.
    if (std::fclose(set) != 0)
        written = false;
    if (!written)
        DeleteFileA(path.c_str());
}

int OpenShapeSetFile(HWND window) {
    char path[256];
    std::snprintf(path, sizeof path, "%s", CurrentSetPath().c_str());
    char saved[256];
    std::memcpy(saved, ShapeSetPath, sizeof saved);
    char filter[128];
    std::snprintf(filter, sizeof filter, "%s Files (*.%s)|*.%s|", "SET", "SET", "SET");
    OpenFileDialog(window, path, MessageEntry(20), filter, kSetOpenFlags, 1);
    if (!path[0]) {
        std::memcpy(ShapeSetPath, saved, sizeof ShapeSetPath);
        return 0;
    }
    std::memcpy(ShapeSetPath, path, sizeof ShapeSetPath);
    FILE *set = FileOpen(ShapeSetPath, "rb");
    if (!set) {
        ShowPathBox(ShapeSetPath);
        return 0;
    }
    std::fclose(set);
    return 1;
}

void DrawShapeSetPage(HWND window, int first, int count, ButtonEntry *cells) {
    if (!cells || count <= 0)
        return;
    const std::string path = CurrentSetPath();
    FILE *set = FileOpen(path.c_str(), "rb");
    if (!set) {
        BuildShapeSetFile(window);
        set = FileOpen(path.c_str(), "rb");
        if (!set)
            return;
    }
    HDC dc = GetDC(window);
    std::vector<uint32_t> pixels(size_t{kThumbSide} * kThumbSide);
    for (int i = 0; i < count; i++) {
        const int slot = first + i;
        // Only the slots a set holds are read: never past its end.
        if (slot < 0 || slot >= kShapeSetSlots)
            continue;
        int32_t typeId = 0;
        if (std::fseek(set, static_cast<long>(4 + kShapeSetSlotBytes * size_t(slot)), SEEK_SET) != 0 ||
            std::fread(&typeId, sizeof typeId, 1, set) != 1)
            break;
        const size_t definitionBytes =
            ClassifyShapeTypeId(typeId) == 2 ? kShapeDefinitionBytesB : kShapeDefinitionBytesA;
        if (std::fseek(set, static_cast<long>(definitionBytes), SEEK_CUR) != 0 ||
            std::fread(pixels.data(), 1, kThumbBytes, set) != kThumbBytes)
            break;
        DrawThumbnailCell(dc, cells[i], pixels.data(), kThumbSide, kThumbSide);
    }
    if (dc)
        ReleaseDC(window, dc);
    std::fclose(set);
}

int ReadShapeSetSlotTypeId(int slot) {
    ShapeTypeCurrentTypeId = 0;
    if (slot < 0 || slot >= kShapeSetSlots)
        return 0;
    const std::string path = CurrentSetPath();
    FILE *set = FileOpen(path.c_str(), "rb");
    if (!set) {
        ShowPathBox(path);
        return 0;
    }
    int32_t typeId = 0;
    // A set shorter than the slot is a failed read, not a read past its end.
    if (std::fseek(set, static_cast<long>(4 + kShapeSetSlotBytes * size_t(slot)), SEEK_SET) != 0 ||
        std::fread(&typeId, sizeof typeId, 1, set) != 1)
        typeId = 0;
    std::fclose(set);
    ShapeTypeCurrentTypeId = typeId;
    return typeId;
}

void SelectShapeSetForId(int shapeNumber) {
    std::snprintf(ShapeSetPath, sizeof ShapeSetPath, "%s\\SYSTEM%d.SET", GetSysFolder(), shapeNumber / 100);
    if (HWND gallery = PanelWindows[kPanelShapeTypeWnd])
        RedrawShapeTypeCells(gallery);
}

int ClassifyShapeTypeId(int typeId) {
    if (typeId < 10000)
        return 1;
    return typeId < 20000 ? 2 : 3;
}

int WriteKindAShapeThumbnail(HWND window, FILE *stream) {
    return stream && WriteThumbnail(window, stream, DrawShapeKindAPreview) ? 1 : 0;
}

int WriteKindBShapeThumbnail(HWND window, FILE *stream) {
    return stream && WriteThumbnail(window, stream, DrawShapeKindBPreview) ? 1 : 0;
}

void DrawShapeKindAPreview(HDC dc, int w, int h) {
    DrawPreview(dc, w, h, false);
}

void DrawShapeKindBPreview(HDC dc, int w, int h) {
    DrawPreview(dc, w, h, true);
}
