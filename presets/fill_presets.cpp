// The background and texture strips' operations on their libraries: a drag from the
// background panel, the texture panel or a texture fill of the text format stores a picture
// fill with a freshly drawn thumbnail; a drag between cells copies a slot; a click puts a
// background preset onto the current page through the background panel, or a texture preset
// into the texture panel or the text format's fills.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/document/page_store.h"
#include "core/document/records.h"
#include "core/files/image_file.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "panels/font_panel.h"
#include "panels/panels.h"
#include "panels/texture_panel.h"
#include "platform/user/window.h"
#include "presets/color_strip.h"
#include "presets/preset_strip.h"
#include "presets/presets.h"
#include "presets/thumbnail_surface.h"
#include "render/picture_renderer.h"

namespace {

constexpr int kBackgroundThumbWidth = 59;
constexpr int kBackgroundThumbHeight = 45;
constexpr int kTextureThumbSide = 44;
constexpr size_t kBackgroundThumbPixels = size_t{kBackgroundThumbWidth} * kBackgroundThumbHeight;
constexpr size_t kTextureThumbPixels = size_t{kTextureThumbSide} * kTextureThumbSide;
constexpr int kTextTask = 6;

// A loaded picture that is freed however the store ends.
struct HeldPicture {
    ImageRecord record;
    HeldPicture() { ResetImageRecord(&record); }
    ~HeldPicture() { FreeImageRecord(&record); }
    HeldPicture(const HeldPicture &) = delete;
    HeldPicture &operator=(const HeldPicture &) = delete;
};

// Loads the picture a fill names. The record's path need not end inside its field, and the
// loader may rewrite the path it is given: it gets a copy. direct: that path only.
bool LoadPictureOf(const ImageFillRecord &fill, ImageRecord *picture, bool direct) {
    char path[kPathBufferSize] = "";
    static_assert(sizeof fill.path <= sizeof path);
    std::memcpy(path, fill.path, strnlen(fill.path, sizeof path - 1));
    if (direct)
        ImageLoadDirect = 1;
    return LoadImageFile(0, path, picture, ImageLookupBackground) == 1;
}

// The placement a background thumbnail shows: the page's coordinates scaled to 59 x 45 with
// single-precision scales, each value truncated.
struct ThumbPlacement {
    int x, y, width, height;
};
ThumbPlacement ScaleToBackgroundThumb(const int16_t placement[kBackgroundPlacementWords]) {
    const float sx = float(PageSize.cx) / float(kBackgroundThumbWidth);
    const float sy = float(PageSize.cy) / float(kBackgroundThumbHeight);
    if (!(sx > 0.0f) || !(sy > 0.0f))
        return ThumbPlacement{0, 0, 0, 0};
    return ThumbPlacement{int(float(placement[0]) / sx), int(float(placement[1]) / sy),
                          int(float(placement[2]) / sx), int(float(placement[3]) / sy)};
}

// The panel's 32-bit placement as the page keeps it: 16-bit, clamped.
int16_t Clamp16(int32_t value) {
    return int16_t(value < INT16_MIN ? INT16_MIN : value > INT16_MAX ? INT16_MAX : value);
}

// The rectangle a picture of W x H takes when fitted into the 44 x 44 texture thumbnail,
// aspect kept and centred: the longer side fills it.
RECT FitIntoTextureThumb(int pictureWidth, int pictureHeight) {
    const float side = float(kTextureThumbSide);
    if (float(pictureHeight) / side >= float(pictureWidth) / side) {
        const float scale = float(pictureHeight) / side;
        const int width = int(float(pictureWidth) / scale);
        const int x = (kTextureThumbSide - width) / 2;
        return RECT{x, 0, x + width, kTextureThumbSide};
    }
    const float scale = float(pictureWidth) / side;
    const int height = int(float(pictureHeight) / scale);
    const int y = (kTextureThumbSide - height) / 2;
    return RECT{0, y, kTextureThumbSide, y + height};
}

} // namespace

// ---- Background ----------------------------------------------------------------------------
void StoreBackgroundPanelAsShader(HWND window, int slot) {
    ImageFillRecord scratch = BkgrPanelFill;
    HeldPicture picture;
    if (!LoadPictureOf(scratch, &picture.record, true))
        return;
    const int16_t placement[kBackgroundPlacementWords] = {
        Clamp16(BkgrPanelPlacement[0]), Clamp16(BkgrPanelPlacement[1]), Clamp16(BkgrPanelPlacement[2]),
        Clamp16(BkgrPanelPlacement[3])};
    std::vector<uint32_t> pixels(kBackgroundThumbPixels, 0);
    {
        ThumbnailSurface surface(kBackgroundThumbWidth, kBackgroundThumbHeight, "COLR\\BACK3.BMP");
        if (HDC dc = surface.dc()) {
            const ThumbPlacement p = ScaleToBackgroundThumb(placement);
            // A placed picture lies at its place, composed at its scaled size. Stretch and tile
            // cover the whole thumbnail: the rectangle reaches one pixel past it, as the tiling
            // stops short of a rectangle's last column and row.
            const RECT target = scratch.placement == PictureFixed
                                    ? RECT{p.x, p.y, p.x + p.width, p.y + p.height}
                                    : RECT{0, 0, kBackgroundThumbWidth, kBackgroundThumbHeight};
            DrawImageObjectSized(dc, &target, &scratch, nullptr, 0, &picture.record, 0, p.width, p.height);
        }
        surface.Read(pixels.data());
    }
    WriteBackgroundShaderSized(window, slot, &scratch, pixels.data(), pixels.size() * sizeof(uint32_t),
                               placement);
}

void CopyBackgroundShaderSlot(int target) {
    ImageFillRecord record{};
    std::vector<uint32_t> thumbnail(kBackgroundThumbPixels, 0);
    int16_t placement[kBackgroundPlacementWords] = {};
    if (!ReadBackgroundShaderWithThumbnail(BshdStrip.sourceSlot, &record, thumbnail.data(), placement))
        return;
    WriteBackgroundShader(target, &record, thumbnail.data(), placement);
}

void ApplyBackgroundShader(int slot) {
    ImageFillRecord preset{};
    if (!ReadBackgroundShader(slot, &preset))
        return;
    int16_t placement[kBackgroundPlacementWords] = {};
    if (!ReadBackgroundShaderPlacement(slot, placement))
        std::memset(placement, 0, sizeof placement);
    BkgrPanelFill = preset;
    for (int i = 0; i < kBackgroundPlacementWords; ++i)
        BkgrPanelPlacement[i] = placement[i];
    // An empty cell is a preset too: it takes the picture off the page.
    BkgrPanelWriteToPage();
    if (IsCurrentMainPanel(kPanelBkgrWnd))
        BkgrPanelRedraw(CurrentMainPanel);
}

// ---- Texture -------------------------------------------------------------------------------
void StoreTextureAsShader(HWND window, int slot, const ImageFillRecord *fill) {
    if (!fill)
        return;
    const ImageFillRecord scratch = *fill;
    std::vector<uint32_t> pixels(kTextureThumbPixels, 0);
    {
        ThumbnailSurface surface(kTextureThumbSide, kTextureThumbSide, "COLR\\BACK1.BMP");
        HeldPicture picture;
        if (!LoadPictureOf(scratch, &picture.record, false))
            return;
        const int width = ImageRecordWidth(&picture.record), height = ImageRecordHeight(&picture.record);
        if (HDC dc = surface.dc(); dc && width > 0 && height > 0) {
            const RECT fitted = FitIntoTextureThumb(width, height);
            const RECT inclusive{fitted.left, fitted.top, fitted.right - 1, fitted.bottom - 1};
            DrawImageObject(dc, &inclusive, &scratch, nullptr, 0, &picture.record, 0);
        }
        surface.Read(pixels.data());
    }
    WriteTextureShaderSized(window, slot, &scratch, pixels.data(), pixels.size() * sizeof(uint32_t));
    RedrawPresetStripCells(TshdStrip);
}

void CopyTextureShaderSlot(int target) {
    ImageFillRecord record{};
    std::vector<uint32_t> thumbnail(kTextureThumbPixels, 0);
    if (!ReadTextureShaderWithThumbnail(TshdStrip.sourceSlot, &record, thumbnail.data()))
        return;
    WriteTextureShader(target, &record, thumbnail.data());
}

void ApplyTextureShader(int slot) {
    if (TaskNumber != kTextTask)
        return;
    ImageFillRecord preset{};
    if (!ReadTextureShader(slot, &preset) || !preset.path[0])
        return;
    preset.path[sizeof preset.path - 1] = 0;
    if (IsCurrentMainPanel(kPanelTxtureWnd)) {
        TxturePanelWorkFill = preset;
        TxturePanelRedraw(CurrentMainPanel);
        LoadTrimWndFromImageParams(&TxturePanelWorkFill);
        return;
    }
    if (IsCurrentMainPanel(kPanelFontWnd) || IsCurrentMainPanel(kPanelFmapWnd))
        ApplyFillToTextFormat(1, &preset, sizeof preset);
}
