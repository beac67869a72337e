// The colour preset strip's operations on the library: a click applies a colour to the text
// format, the shape panel or the colour panel; drags from those panels store colours with a
// fresh thumbnail; a drag between cells copies a slot.
#include <cstring>
#include <vector>

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "panels/color_panel.h"
#include "panels/font_panel.h"
#include "panels/panels.h"
#include "panels/shape_panel.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "presets/color_strip.h"
#include "presets/presets.h"
#include "presets/thumbnail_surface.h"
#include "render/region_fill.h"

namespace {

// Moves colour fills between the preset library and the panels, in both directions. A click goes
// through ApplyColorPreset, which reads the slot and hands the fill to the text format, the shape
// in work or the colour panel, with CanvasModifierWord choosing which of several fills changes. A
// drop goes through ColorStripDrop, which finds the dragged fill from the PendingModes flags and
// the pressed swatch, then stores it with a newly drawn thumbnail or copies a whole slot. The
// modifier word must be current before a click is applied, since it is only read here.
constexpr int kShiftWord = 3, kCtrlWord = 4, kAltWord = 8;
constexpr int kTextTask = 6, kShapeTask = 7;
constexpr int kThumbSide = 44;

// A gradient kind the shape panel's codes know; any other is taken as solid.
int GradientKindOf(const ColorFillRecord &fill) {
    return fill.kind <= 5 ? fill.kind : 0;
}

// No key or Ctrl sets the first colour, Shift or Alt the second, and Ctrl with Shift sets both in
// one click. The first colour lives in fill2 for ObjectShapeA but in kindB.fill1 for ObjectShapeB,
// where fill2 is the second. ObjectShapeA has no second colour here, so Shift alone only refreshes
// the preview.
void ApplyToShapePanel(const ColorFillRecord &preset) {
    const int m = CanvasModifierWord;
    const bool anyKey = (m & (kShiftWord | kCtrlWord | kAltWord)) != 0;
    ObjectRecord &work = ShapeWork();
    HWND window = PanelWindows[kPanelShapeWnd];
    const int kind = GradientKindOf(preset);
    if (!anyKey || (m & kCtrlWord)) {
        if (work.kind == ObjectShapeA) {
            work.data.shape.fill2 = preset;
            ShapeSetGradientCodes(kind);
            ShapePanelDrawColorSwatch(window, kShapeSwatch1 - 1);
        } else if (work.kind == ObjectShapeB) {
            work.data.shape.instance.tail.kindB.fill1 = preset;
            ShapeSetGradientCodesOfColor(0, kind);
            ShapePanelDrawColorSwatch(window, kShapeSwatch1 - 1);
        }
    }
    if ((m & (kShiftWord | kAltWord)) && work.kind == ObjectShapeB) {
        work.data.shape.fill2 = preset;
        ShapeSetGradientCodesOfColor(1, kind);
        ShapePanelDrawColorSwatch(window, kShapeSwatch2 - 1);
    }
    ShapePanelUpdatePreview();
}

} // namespace

void ApplyFillToTextFormat(int fillKind, const void *fill, size_t bytes) {
    const int m = CanvasModifierWord;
    // kShiftWord covers two bits, and either one counts as Shift. A word of 0 picks the face
    // alone; 5 (1 + 4) picks face and edge; 8 picks the shadow alone.
    const bool anyKey = (m & (kShiftWord | kCtrlWord | kAltWord)) != 0;
    struct Target {
        bool wanted;
        FillSlot *slot;
        int id;
    } targets[] = {
        {!anyKey || (m & kCtrlWord) != 0, &CurrentCharFormat.format.face, kFontFaceSwatch},
        {(m & kShiftWord) != 0, &CurrentCharFormat.format.edge, kFontEdgeSwatch},
        {(m & kAltWord) != 0, &CurrentCharFormat.format.shadow, kFontShadowSwatch},
    };
    HWND fontPanel = PanelWindows[kPanelFontWnd];
    for (const Target &t : targets) {
        if (!t.wanted)
            continue;
        t.slot->fillKind = static_cast<uint16_t>(fillKind);
        // The copy is capped at the size of the slot. A shorter fill leaves the slot's remaining
        // bytes as they were, so readers must go by fillKind.
        std::memcpy(t.slot->fill.bytes, fill,
                    bytes < sizeof t.slot->fill.bytes ? bytes : sizeof t.slot->fill.bytes);
        // Without a font panel window the format still changes; only the swatch drawing is left
        // out. The drawing call takes the swatch id less one.
        if (fontPanel)
            FontPanelDrawFillSwatch(fontPanel, t.id - 1);
    }
    if (IsCurrentMainPanel(kPanelFontWnd))
        FontPanelDrawSample();
}

int IsColorPresetFilled(const ColorFillRecord &record) {
    return record.stopCount >= 1 ? 1 : 0;
}

int ApplyColorPreset(int slot) {
    if (TaskNumber != kTextTask && TaskNumber != kShapeTask)
        return 0;
    ColorFillRecord preset{};
    // An unreadable or empty slot ends the click before any target is touched.
    if (!ReadColorShader(slot, &preset) || !IsColorPresetFilled(preset))
        return 0;
    // The task's own panel is tried first. The colour panel comes last and takes the preset in
    // either task; with none of these panels current the click returns 0.
    if (TaskNumber == kTextTask && (IsCurrentMainPanel(kPanelFontWnd) || IsCurrentMainPanel(kPanelFmapWnd))) {
        ApplyFillToTextFormat(0, &preset, sizeof preset);
        return 1;
    }
    if (TaskNumber == kShapeTask && IsCurrentMainPanel(kPanelShapeWnd)) {
        ApplyToShapePanel(preset);
        return 1;
    }
    if (IsCurrentMainPanel(kPanelColorWnd)) {
        ColorPanelLoadFill(&preset);
        return 1;
    }
    return 0;
}

void RenderColorThumbnail(const ColorFillRecord *fill, uint32_t *pixels) {
    ThumbnailSurface surface(kThumbSide, kThumbSide, "COLR\\BACK1.BMP");
    if (HDC dc = surface.dc()) {
        // The fill routine is given a private copy, so the caller's const record cannot change.
        ColorFillRecord copy = *fill;
        const RECT rect{0, 0, kThumbSide, kThumbSide};
        FillRegionLayer(dc, &rect, &copy);
    }
    surface.Read(pixels);
}

int StoreColorPreset(HWND, int slot, const ColorFillRecord *fill) {
    // The pending colour pick ends before the arguments are checked, so a refused store ends it
    // too.
    PendingModes[kPendingColorPick] = 0;
    if (!fill || slot < 0 || slot >= kColorSlots)
        return 0;
    std::vector<uint32_t> thumbnail(kColorThumbPixels, 0);
    RenderColorThumbnail(fill, thumbnail.data());
    WriteColorShader(slot, fill, thumbnail.data());
    return 1;
}

int CopyColorPreset(int source, int target) {
    ColorFillRecord record{};
    std::vector<uint32_t> thumbnail(kColorThumbPixels, 0);
    // The stored thumbnail travels with the record, so a copy needs no new drawing. When the
    // source cannot be read, the target keeps its contents.
    if (!ReadColorShaderWithThumbnail(source, &record, thumbnail.data()))
        return 0;
    WriteColorShader(target, &record, thumbnail.data());
    return 1;
}

int ColorStoreDragActive() {
    return PendingModes[kPendingColorPick] || PendingModes[kPendingFontStylePick] ||
                   PendingModes[kPendingShapeStylePick]
               ? 1
               : 0;
}

// The flags are tried in a fixed order, colour panel, font panel, shape panel, then a cell of this
// strip, and the first one set decides alone. A store with no usable colour gives
// kColorDropRefused, while a copy that fails gives kColorDropNone.
int ColorStripDrop(HWND strip, int slot, int sourceSlot) {
    if (PendingModes[kPendingColorPick])
        return StoreColorPreset(strip, slot, &ColorPanel.work) ? kColorDropStored : kColorDropRefused;
    if (PendingModes[kPendingFontStylePick]) {
        const FillSlot *fill = nullptr;
        switch (FontPanel.pressed) {
        case kFontFaceSwatch:
            fill = &CurrentCharFormat.format.face;
            break;
        case kFontEdgeSwatch:
            fill = &CurrentCharFormat.format.edge;
            break;
        case kFontShadowSwatch:
            fill = &CurrentCharFormat.format.shadow;
            break;
        default:
            break;
        }
        // A picture fill is no colour: nothing is stored.
        if (!fill || fill->fillKind != 0)
            return kColorDropRefused;
        const ColorFillRecord colour = fill->fill.color;
        return StoreColorPreset(strip, slot, &colour) ? kColorDropStored : kColorDropRefused;
    }
    if (PendingModes[kPendingShapeStylePick]) {
        const ObjectRecord &work = ShapeWork();
        const ColorFillRecord *colour = nullptr;
        // Which field a swatch stands for must match ApplyToShapePanel, or a colour dragged out
        // would differ from the one a click puts in.
        if (ShapePanel.pressed == kShapeSwatch1 && work.kind == ObjectShapeA)
            colour = &work.data.shape.fill2;
        else if (ShapePanel.pressed == kShapeSwatch1 && work.kind == ObjectShapeB)
            colour = &work.data.shape.instance.tail.kindB.fill1;
        else if (ShapePanel.pressed == kShapeSwatch2)
            colour = &work.data.shape.fill2;
        if (!colour)
            return kColorDropRefused;
        const ColorFillRecord copy = *colour;
        return StoreColorPreset(strip, slot, &copy) ? kColorDropStored : kColorDropRefused;
    }
    if (PendingModes[kPendingColorPreset] && sourceSlot >= 0)
        return CopyColorPreset(sourceSlot, slot) ? kColorDropCopied : kColorDropNone;
    return kColorDropNone;
}
