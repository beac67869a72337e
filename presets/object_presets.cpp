// The clip-art, shape and video strips' operations on their libraries: a store writes an object
// (dragged from the canvas or from a panel's preview) into a slot with a 59 x 56 thumbnail, a
// copy duplicates a slot, and an apply loads a slot into the panel that edits that kind of
// object (for shapes, possibly into the colour panel instead).
//
// Records read back from a library own only their effect sounds (and a video's poster); their
// chain handles were zeroed by the reader. The panels' working objects that take them over are
// standalone records, so nothing here ever follows +992 or +996.
#include <algorithm>
#include <cstring>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/files/image_file.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "media/media.h"
#include "panels/color_panel.h"
#include "panels/panels.h"
#include "panels/picture_panel.h"
#include "panels/shape_panel.h"
#include "platform/gdi/gdi.h"
#include "presets/preset_strip.h"
#include "presets/presets.h"
#include "presets/thumbnail_surface.h"
#include "render/object_renderer.h"
#include "render/picture_renderer.h"

namespace {

constexpr int kThumbW = kPresetThumbWidth;
constexpr int kThumbH = kPresetThumbHeight;
constexpr size_t kThumbPixels = size_t(kThumbW) * kThumbH;
constexpr size_t kThumbBytes = kThumbPixels * sizeof(uint32_t); // 13216
const char *const kBackdrop = "COLR\\BACK2.BMP";

// An object's w x h scaled into the thumbnail keeping its proportions, and the factor that
// takes object pixels to thumbnail pixels. The scale is held in single precision and the
// sizes truncated, so that thumbnails come out the same size whatever the platform's
// floating-point habits.
struct ThumbFit {
    int x = 0, y = 0, w = 0, h = 0;
    double factor = 0.0;
};

bool FitIntoThumbnail(int w, int h, ThumbFit *fit) {
    if (w <= 0 || h <= 0)
        return false;
    const double byHeight = double(h) / kThumbH, byWidth = double(w) / kThumbW;
    if (byHeight >= byWidth) {
        const float s = float(byHeight);
        fit->h = kThumbH;
        fit->w = std::clamp(int(double(w) / double(s)), 0, kThumbW);
        fit->x = (kThumbW - fit->w) / 2;
        fit->y = 0;
        fit->factor = double(kThumbH) / h;
    } else {
        const float s = float(byWidth);
        fit->w = kThumbW;
        fit->h = std::clamp(int(double(h) / double(s)), 0, kThumbH);
        fit->x = 0;
        fit->y = (kThumbH - fit->h) / 2;
        fit->factor = double(kThumbW) / w;
    }
    return true;
}

// The strip's slot that a press picked for a copy; -1 when none.
int SourceSlotOf(int ownerCode) {
    const PresetStripState *strip = FindPresetStrip(ownerCode);
    return strip ? strip->sourceSlot : -1;
}
HWND StripWindowOf(int ownerCode) {
    const PresetStripState *strip = FindPresetStrip(ownerCode);
    return strip ? strip->window : HWND(0);
}

// A raw copy of the object behind a handle (its handles stay the object's: the copy is only
// read). false when the handle does not lock as an object.
bool PeekObject(HGLOBAL handle, ObjectRecord *out) {
    LockedBlock<ObjectRecord> o(handle);
    if (!o)
        return false;
    std::memcpy(out, o.get(), sizeof *out);
    return true;
}

// The picture of an image record drawn into the fitted rectangle over the backdrop, its bevel
// width scaled with the picture or kept as it is; then the slot is written with the record.
// Nothing is stored when the picture cannot be loaded.
void StoreImageRecord(HWND window, int slot, const ObjectRecord &record, bool scaleBevel) {
    ThumbFit fit;
    if (!FitIntoThumbnail(record.width, record.height, &fit))
        return;
    char path[kPathBufferSize] = {};
    std::memcpy(path, record.data.image.fill.path, sizeof record.data.image.fill.path - 1);
    ImageRecord picture;
    ResetImageRecord(&picture);
    if (!LoadImageFile(window, path, &picture, ImageLookupPicture)) {
        FreeImageRecord(&picture);
        return;
    }
    BevelRecord bevel = record.data.image.bevel;
    if (scaleBevel)
        bevel.width = int16_t(int(bevel.width * fit.factor));
    uint32_t pixels[kThumbPixels];
    {
        ThumbnailSurface surface(kThumbW, kThumbH, kBackdrop);
        if (HDC dc = surface.dc()) {
            const RECT target{fit.x, fit.y, fit.x + fit.w - 1, fit.y + fit.h - 1};
            DrawImageObject(dc, &target, &record.data.image.fill, &bevel, record.drawMode, &picture, 0);
        }
        surface.Read(pixels);
    }
    FreeImageRecord(&picture);
    WriteClipArtShaderSized(window, slot, &record, pixels, kThumbBytes);
}

// A video drawn from its poster into the fitted rectangle over the backdrop, then the record
// written (the written one keeps its own place and size; the writer gives the slot a poster
// file of its own). drawn and written differ only for the video panel's record, which is drawn
// as a video whatever its kind word says.
void StoreVideoRecord(HWND window, int slot, const ObjectRecord &drawn, const ObjectRecord &written) {
    ThumbFit fit;
    if (!FitIntoThumbnail(drawn.width, drawn.height, &fit))
        return;
    uint32_t pixels[kThumbPixels];
    {
        ThumbnailSurface surface(kThumbW, kThumbH, kBackdrop);
        if (HDC dc = surface.dc()) {
            ObjectRecord view = drawn;
            view.x = int16_t(fit.x);
            view.y = int16_t(fit.y);
            view.width = int16_t(fit.w + 1);
            view.height = int16_t(fit.h + 1);
            // No selection or follow frame on a thumbnail.
            view.flags = uint16_t(view.flags & ~(ObjectSelected | ObjectFollowed));
            RenderVideoObject(dc, 0, &view, view.x, view.y, view.width, view.height, 0);
            // A poster the renderer had to make for the view belongs to nobody.
            HGLOBAL made = view.data.video.block.poster;
            if (made && made != drawn.data.video.block.poster) {
                ObjectRecord owner{};
                owner.kind = ObjectVideo;
                owner.data.video.block.poster = made;
                FreeObjectRecordData(&owner);
            }
        }
        surface.Read(pixels);
    }
    WriteVideoShaderSized(window, slot, &written, pixels, kThumbBytes);
}

// The panel object's place and size given to a preset.
void TakePanelObjectPlace(ObjectRecord *record) {
    LockedBlock<ObjectRecord> o(PanelObject);
    if (!o)
        return;
    record->x = o->x;
    record->y = o->y;
    record->width = o->width;
    record->height = o->height;
}

// A record read for an apply replaces a panel's working object, which takes over what the
// read loaded (sounds, poster).
void ReplaceWorkingObject(ObjectRecord *work, const ObjectRecord &read) {
    FreeObjectRecordData(work);
    std::memcpy(work, &read, sizeof *work);
    work->firstChar = 0;
    work->next = 0;
}

} // namespace

// ---- Clip art ------------------------------------------------------------------------------
void StoreObjectAsClipArtShader(HWND window, int slot) {
    ObjectRecord scratch;
    if (!PeekObject(ObjectDragObject, &scratch) || scratch.kind != ObjectImage)
        return;
    StoreImageRecord(window, slot, scratch, true);
}

void StoreImagePanelAsClipArtShader(HWND window, int slot) {
    // The panel keeps its picture parameters apart from its working object while it edits.
    ObjectRecord scratch;
    std::memcpy(&scratch, &ImgePanelRecords[0], sizeof scratch);
    scratch.data.image = ImgePanelWorkParams;
    scratch.kind = ObjectImage;
    StoreImageRecord(window, slot, scratch, false);
}

void CopyClipArtShaderSlot(int target) {
    const int source = SourceSlotOf(kRBEditClipArt);
    if (source < 0)
        return;
    ObjectRecord scratch{};
    uint32_t pixels[kThumbPixels] = {};
    if (ReadClipArtShaderWithThumbnail(source, &scratch, pixels))
        WriteClipArtShader(target, &scratch, pixels);
    FreeObjectRecordData(&scratch);
}

void ApplyClipArtShader(int slot) {
    ObjectRecord scratch{};
    if (!ReadClipArtShader(slot, &scratch) || !scratch.data.image.fill.path[0]) {
        FreeObjectRecordData(&scratch);
        return;
    }
    if (PanelObject)
        TakePanelObjectPlace(&scratch);
    // A working object that still shares the bound object's sounds and blocks becomes the
    // panel's own first, so that releasing it leaves the page object's alone.
    ImgePanelOwnWorkingCopy();
    ReplaceWorkingObject(&ImgePanelRecords[0], scratch);
    ImgePanelWorkParams = ImgePanelRecords[0].data.image;
    ImgePanelWorkParams.fill.path[sizeof ImgePanelWorkParams.fill.path - 1] = 0;
    ImgePanelRedraw(PanelWindows[kPanelImgeWnd]);
    LoadTrimWndFromImageParams(&ImgePanelWorkParams.fill);
}

// ---- Shapes --------------------------------------------------------------------------------
void StoreShapeAsShader(HWND window, int slot, int fromCanvas) {
    ObjectRecord scratch;
    if (fromCanvas) {
        if (!PeekObject(ObjectDragObject, &scratch))
            return;
    } else {
        std::memcpy(&scratch, &ShapeWork(), sizeof scratch);
        scratch.flags = uint16_t(scratch.flags & ~ObjectSelected);
    }
    if (scratch.kind != ObjectShapeA && scratch.kind != ObjectShapeB)
        return;
    uint32_t pixels[kThumbPixels];
    {
        ThumbnailSurface surface(kThumbW, kThumbH, kBackdrop);
        if (HDC dc = surface.dc()) {
            // The preview is drawn over a copy of the backdrop and only the thumbnail's own
            // 59 x 56 comes back.
            HDC work = CreateCompatibleDC(dc);
            HBITMAP bitmap = work ? CreateCompatibleBitmap(dc, kThumbW, kThumbH) : HBITMAP(0);
            if (bitmap) {
                HGDIOBJ previous = SelectObject(work, bitmap);
                BitBlt(work, 0, 0, kThumbW, kThumbH, dc, 0, 0, SRCCOPY);
                DrawShapeObjectPreview(work, kThumbW, kThumbH, &scratch);
                BitBlt(dc, 0, 0, kThumbW, kThumbH, work, 0, 0, SRCCOPY);
                SelectObject(work, previous);
                DeleteObject(bitmap);
            }
            if (work)
                DeleteDC(work);
        }
        surface.Read(pixels);
    }
    WriteShapeShaderSized(window, slot, &scratch, pixels, kThumbBytes);
}

void CopyShapeShaderSlot(int target) {
    const int source = SourceSlotOf(kRBEditShapes);
    if (source < 0)
        return;
    ObjectRecord scratch{};
    uint32_t pixels[kThumbPixels] = {};
    if (ReadShapeShaderWithThumbnail(source, &scratch, pixels))
        WriteShapeShader(target, &scratch, pixels);
    FreeObjectRecordData(&scratch);
}

void ApplyShapeShader(int slot) {
    ObjectRecord scratch{};
    ReadShapeShader(slot, &scratch);
    if (scratch.width <= 0 && scratch.height <= 0) {
        FreeObjectRecordData(&scratch);
        return;
    }
    if (PanelObject) {
        RECT place;
        GetObjectRectOfHandle(PanelObject, &place);
        SetShapeBounds(&scratch, &place);
    }
    const bool kindA = scratch.kind == ObjectShapeA;
    ShapePanelForm = kindA ? 0 : 1;
    SelectShapeSetForId(scratch.data.shape.instance.ID);
    ShapePanelDisableAdjustValues();

    if (IsCurrentMainPanel(kPanelShapeWnd)) {
        HWND panel = PanelWindows[kPanelShapeWnd];
        // The bound object is taken over now, so that the redraw does not take it over again
        // in place of the preset.
        ShapePanelTakeBinding(false);
        ObjectRecord &work = ShapeWork();
        ReplaceWorkingObject(&work, scratch);
        work.flags = uint16_t(work.flags & ~ObjectSelected);
        // The shape definition the panel holds belongs to the shape it had before.
        ShapePanel.definitionLoaded = 0;
        ShapePanelDrawColorSwatch(panel, 10);
        if (kindA)
            ShapePanelInvalidateSecondSwatch(panel);
        else
            ShapePanelDrawColorSwatch(panel, 11);
        ObjectRecord &defaults = ShapeDefaultSnapshot();
        FreeObjectRecordData(&defaults);
        std::memset(&defaults, 0, sizeof defaults);
        CopyObjectRecord(&defaults, &work);
        ShapePanelRedraw(panel);
        return;
    }
    // The colour panel editing one of the shape panel's fills takes that fill of the preset.
    if (IsCurrentMainPanel(kPanelColorWnd) && ColorPanel.shapeCaller) {
        const ColorFillRecord *fill = nullptr;
        if (ShapePanel.released == kShapeSwatch1)
            fill = kindA ? &scratch.data.shape.fill2 : &scratch.data.shape.instance.tail.kindB.fill1;
        else if (ShapePanel.released == kShapeSwatch2)
            fill = &scratch.data.shape.fill2;
        if (fill)
            ColorPanelLoadFill(fill);
    }
    FreeObjectRecordData(&scratch);
}

// ---- Video ---------------------------------------------------------------------------------
void StoreVideoObjectAsShader(HWND window, int slot) {
    ObjectRecord scratch;
    if (!PeekObject(ObjectDragObject, &scratch) || scratch.kind != ObjectVideo)
        return;
    StoreVideoRecord(window, slot, scratch, scratch);
}

void StoreVideoPanelAsShader(int slot) {
    ObjectRecord view;
    std::memcpy(&view, &VideoWndWorkRecord, sizeof view);
    view.kind = ObjectVideo;
    StoreVideoRecord(StripWindowOf(kRBEditVideos), slot, view, VideoWndWorkRecord);
}

void CopyVideoShaderSlot(int target) {
    const int source = SourceSlotOf(kRBEditVideos);
    if (source < 0)
        return;
    ObjectRecord scratch{};
    uint32_t pixels[kThumbPixels] = {};
    if (ReadVideoShaderWithThumbnail(source, &scratch, pixels))
        WriteVideoShaderSized(StripWindowOf(kRBEditVideos), target, &scratch, pixels, kThumbBytes);
    FreeObjectRecordData(&scratch);
}

void ApplyVideoShader(int slot) {
    ObjectRecord scratch{};
    if (!ReadVideoShader(slot, &scratch) || !scratch.data.video.path[0]) {
        FreeObjectRecordData(&scratch);
        return;
    }
    if (PanelObject)
        TakePanelObjectPlace(&scratch);
    // A clip the panel's preview left open belongs to the record being replaced.
    CloseVideoClip(&VideoWndWorkRecord);
    ReplaceWorkingObject(&VideoWndWorkRecord, scratch);
    DrawVideoWnd(PanelWindows[kPanelVideoWnd]);
}
