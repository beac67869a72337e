// The text-style preset strip's operations on the library: a click applies a stored style to
// the current character format (or into the colour or texture panel); drags store the current
// format or a canvas text object's first character; a drag between cells copies a slot.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/record_ops.h"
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
#include "panels/texture_panel.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "presets/font_strip.h"
#include "presets/presets.h"
#include "presets/thumbnail_surface.h"
#include "render/char_raster.h"

namespace {

// Bit masks tested against CanvasModifierWord, so they combine: 3 matches either of its two low
// bits, and a word of 12 selects both the Ctrl and the Alt group.
constexpr int kShiftWord = 3, kCtrlWord = 4, kAltWord = 8;
constexpr int kStyleFontHeight = 50;

// The LOGFONT after its height and width.
constexpr size_t kFontRestOffset = offsetof(LOGFONTA, lfEscapement);

// The offsets in these three helpers follow 288 + 2 * index, so word 6 lies at +300. Each helper
// touches only its own group's words, which lets the groups be applied singly or together.
void CopyFaceWords(CharFormat &to, const CharFormat &from) {
    to.formatWords[6] = from.formatWords[6]; // +300
    to.formatWords[7] = from.formatWords[7]; // +302
    to.formatWords[8] = from.formatWords[8]; // +304
}
void CopyEdgeWords(CharFormat &to, const CharFormat &from) {
    to.formatWords[5] = from.formatWords[5]; // +298 edge width
    to.formatWords[9] = from.formatWords[9]; // +306
}
void CopyShadowWords(CharFormat &to, const CharFormat &from) {
    to.formatWords[3] = from.formatWords[3];   // +294 shadow x
    to.formatWords[4] = from.formatWords[4];   // +296 shadow y
    to.formatWords[10] = from.formatWords[10]; // +308
}

// A fill into the working record of the panel that edits its kind (no redraw).
void LoadWorkingFill(const FillSlot &fill) {
    if (fill.fillKind != 0)
        TxturePanelWorkFill = fill.fill.image;
    else
        ColorPanel.work = fill.fill.color;
}

// With a modifier held, only the chosen groups are merged into the current format. Without one the
// whole record replaces it, apart from the font size. The scratch record is changed on that second
// path.
void ApplyToCurrentFormat(CharAttrRecord &scratch) {
    const int m = CanvasModifierWord;
    CharFormat &current = CurrentCharFormat.format;
    const CharFormat &stored = scratch.format;
    if (m & (kShiftWord | kCtrlWord | kAltWord)) {
        if (m & kCtrlWord) {
            // Copies everything from lfEscapement to the end of the LOGFONT, face name included.
            // The two 4-byte fields before it, height and width, stay as they are, so a style
            // never changes the current text size.
            std::memcpy(reinterpret_cast<uint8_t *>(&current.font) + kFontRestOffset,
                        reinterpret_cast<const uint8_t *>(&stored.font) + kFontRestOffset,
                        sizeof(LOGFONTA) - kFontRestOffset);
            CopyFaceWords(current, stored);
            current.face = stored.face;
            LoadWorkingFill(stored.face);
        }
        if (m & kShiftWord) {
            CopyEdgeWords(current, stored);
            current.edge = stored.edge;
            // Runs after the face group: with Ctrl and Shift both held and two fills of the same
            // kind, the edge fill replaces the face fill in the working record. The shadow fill in
            // turn comes last.
            LoadWorkingFill(stored.edge);
        }
        if (m & kAltWord) {
            CopyShadowWords(current, stored);
            current.shadow = stored.shadow;
            LoadWorkingFill(stored.shadow);
        }
    } else {
        // The current size goes into the scratch record first because the next copy takes the
        // whole record; without this the stored size would reach the current format.
        scratch.format.font.lfHeight = current.font.lfHeight;
        scratch.format.font.lfWidth = current.font.lfWidth;
        CopyCharRecord(&CurrentCharFormat, &scratch);
    }
    // The text panel is redrawn for any change. Otherwise the glyph cache is refreshed only when
    // the face may have changed: a word of 4 or 0 does it, a word of 8 (shadow alone) does not.
    if (IsCurrentMainPanel(kPanelFontWnd))
        FontPanelRedraw(PanelWindows[kPanelFontWnd]);
    else if (!(m & (kShiftWord | kCtrlWord | kAltWord)) || (m & kCtrlWord))
        FmapRefreshGlyphCache();
}

// The group of the text panel's selected fill button: its words into the current format and
// its stored fill (colour or picture) as the fill panels' working record. The fill itself.
const FillSlot *CopySelectedGroupWords(const CharFormat &stored) {
    CharFormat &current = CurrentCharFormat.format;
    // The returned pointer points into the caller's stored format and is valid only as long as
    // that record. Only the group's words reach the current format here; the fill is left to the
    // caller.
    switch (FontPanel.fillSelector) {
    case kFontFaceSwatch:
        CopyFaceWords(current, stored);
        return &stored.face;
    case kFontEdgeSwatch:
        CopyEdgeWords(current, stored);
        return &stored.edge;
    case kFontShadowSwatch:
        CopyShadowWords(current, stored);
        return &stored.shadow;
    // With no group selected nothing is copied, and the null result makes both callers stop before
    // touching a working fill.
    default:
        return nullptr;
    }
}

void ApplyToColorPanel(const CharFormat &stored) {
    const FillSlot *fill = CopySelectedGroupWords(stored);
    if (!fill)
        return;
    // A picture fill cannot be shown in the colour panel, so it is put into the texture panel's
    // working record before the switch to that panel.
    if (fill->fillKind != 0) {
        TxturePanelWorkFill = fill->fill.image;
        SwitchColorToTexturePanel();
        return;
    }
    ColorPanelLoadFill(&fill->fill.color);
    if (HWND colours = PanelWindows[kPanelColorWnd])
        ColorPanelRedraw(colours);
}

// The mirror of ApplyToColorPanel: a picture stays in this panel, a colour is loaded into the
// colour panel's record and the panels are switched.
void ApplyToTexturePanel(const CharFormat &stored) {
    const FillSlot *fill = CopySelectedGroupWords(stored);
    if (!fill)
        return;
    if (fill->fillKind == 1) {
        TxturePanelWorkFill = fill->fill.image;
        if (HWND textures = PanelWindows[kPanelTxtureWnd])
            TxturePanelRedraw(textures);
        return;
    }
    ColorPanelLoadFill(&fill->fill.color);
    SwitchTextureToColorPanel();
}

int ClampToInt(double value) {
    // Only NaN differs from itself. It has to be caught here, as it would pass both range checks
    // below, and casting it or an out-of-range double to int is undefined.
    if (!(value == value))
        return 0;
    if (value > 2147483647.0)
        return 2147483647;
    if (value < -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

// A raw copy of a record whose sound names stay the source's: the names are forgotten before
// the copy goes, so the source keeps them.
struct BorrowedRecord {
    CharAttrRecord record;
    explicit BorrowedRecord(const CharAttrRecord &source) {
        std::memcpy(&record, &source, sizeof record);
        ClearEffectSetSoundNames(&record.effects);
    }
};

// A slot read from a file need not end its names inside their fields, and its chain link
// means nothing outside the chain it came from.
void SanitiseStoredRecord(CharAttrRecord &record) {
    record.format.font.lfFaceName[sizeof record.format.font.lfFaceName - 1] = 0;
    for (FillSlot *fill : {&record.format.face, &record.format.edge, &record.format.shadow})
        fill->fill.image.path[sizeof fill->fill.image.path - 1] = 0;
    record.next = 0;
}

} // namespace

// A record that is all zero counts as empty.
int IsFontPresetFull(const CharAttrRecord &record) {
    return record.cellMetrics[4] >= 1 ? 1 : 0;
}

// Returns 1 only when a panel took the style; an unreadable slot, an empty one or another main
// panel gives 0. The scratch record's sound names are freed on every path, including a failed
// read.
int ApplyFontPreset(int slot) {
    CharAttrRecord scratch{};
    if (!ReadFontShader(slot, &scratch)) {
        FreeEffectSetSounds(&scratch.effects);
        return 0;
    }
    SanitiseStoredRecord(scratch);
    int applied = 0;
    // A font width of 0 or less marks a slot with nothing to apply.
    if (scratch.format.font.lfWidth > 0) {
        if (IsCurrentMainPanel(kPanelFontWnd) || IsCurrentMainPanel(kPanelFmapWnd)) {
            ApplyToCurrentFormat(scratch);
            applied = 1;
        } else if (IsCurrentMainPanel(kPanelColorWnd)) {
            ApplyToColorPanel(scratch.format);
            applied = 1;
        } else if (IsCurrentMainPanel(kPanelTxtureWnd)) {
            ApplyToTexturePanel(scratch.format);
            applied = 1;
        }
    }
    FreeEffectSetSounds(&scratch.effects);
    return applied;
}

// Resizes the record's own font, so callers pass a copy, never the live format. The pixel buffer
// must hold kFontThumbBytes.
void RenderFontThumbnail(CharAttrRecord *record, uint32_t *pixels) {
    std::memset(pixels, 0, kFontThumbBytes);
    LOGFONTA &font = record->format.font;
    // A height of 0 has no scale: the width is kept.
    const double scale = font.lfHeight != 0 ? -double(kStyleFontHeight) / double(font.lfHeight) : 1.0;
    font.lfHeight = -kStyleFontHeight;
    // Keeps the proportions: height -100 and width 40 give a scale of 0.5 and a width of 20. The
    // scale is taken before lfHeight is overwritten above.
    font.lfWidth = ClampToInt(std::trunc(double(font.lfWidth) * scale));
    ThumbnailSurface surface(kFontThumbWidth, kFontThumbHeight, "COLR\\BACK2.BMP");
    if (HDC dc = surface.dc()) {
        // Measured after the font was resized, so that the metrics belong to the size about to be
        // drawn.
        MeasureCharCell(0, record);
        DrawCharPreview(dc, record, kFontThumbWidth, kFontThumbHeight);
    }
    surface.Read(pixels);
}

// Returns 0, with nothing written, for a slot out of range, an object that is not text or a text
// without a first character.
int StoreTextObjectAsFontPreset(HWND strip, int slot, HGLOBAL object) {
    if (slot < 0 || slot >= kFontSlots)
        return 0;
    CharAttrRecord copy{};
    {
        LockedBlock<ObjectRecord> o(object);
        if (!o || o->kind != ObjectText)
            return 0;
        LockedBlock<CharAttrRecord> first(o->firstChar);
        if (!first)
            return 0;
        BorrowedRecord borrowed(*first);
        // The raw copy arrives without sound names and then gets its own set. Sharing the object's
        // names would let the final FreeEffectSetSounds release names the canvas object still
        // uses.
        copy = borrowed.record;
        CopyEffectSetSounds(&copy.effects, &first->effects);
    }
    // The chain link means nothing outside the object's own chain.
    copy.next = 0;
    std::vector<uint32_t> thumbnail(kFontThumbPixels, 0);
    RenderFontThumbnail(&copy, thumbnail.data());
    WriteFontShaderSized(strip, slot, &copy, thumbnail.data(), kFontThumbBytes);
    FreeEffectSetSounds(&copy.effects);
    return 1;
}

// The thumbnail shows the letter F in a borrowed record, whose font is resized by the drawing.
// What is stored is CurrentCharFormat itself, with its own size, character and sounds.
int StoreCharFormatAsFontPreset(int slot) {
    if (slot < 0 || slot >= kFontSlots)
        return 0;
    BorrowedRecord drawn(CurrentCharFormat);
    drawn.record.charCode = 'F';
    drawn.record.next = 0;
    std::vector<uint32_t> thumbnail(kFontThumbPixels, 0);
    RenderFontThumbnail(&drawn.record, thumbnail.data());
    WriteFontShader(slot, &CurrentCharFormat, thumbnail.data());
    return 1;
}

int CopyFontPreset(int source, int target) {
    CharAttrRecord scratch{};
    std::vector<uint32_t> thumbnail(kFontThumbPixels, 0);
    int copied = 0;
    // The stored thumbnail is carried over with the record instead of being drawn again.
    if (ReadFontShaderWithThumbnail(source, &scratch, thumbnail.data())) {
        SanitiseStoredRecord(scratch);
        WriteFontShader(target, &scratch, thumbnail.data());
        copied = 1;
    }
    FreeEffectSetSounds(&scratch.effects);
    return copied;
}

int FontStoreDragActive() {
    return ObjectDragActive || PendingModes[kPendingFontPick] ? 1 : 0;
}

// The order of the tests sets the priority: a dragged text object, then the pending format pick,
// then a cell picked from the strip. A dragged object of another kind falls through to the later
// tests.
int FontStripDrop(HWND strip, int slot, int picked, int sourceSlot) {
    if (ObjectDragActive && GetObjectKindOfHandle(ObjectDragObject) == ObjectText)
        return StoreTextObjectAsFontPreset(strip, slot, ObjectDragObject) ? kFontDropStoredObject
                                                                          : kFontDropNone;
    // A picked cell overrules the pending mode, so a drag between cells still copies a slot while
    // that mode is set.
    if (!picked && PendingModes[kPendingFontPick])
        return StoreCharFormatAsFontPreset(slot) ? kFontDropStoredFormat : kFontDropNone;
    if (picked && sourceSlot >= 0)
        return CopyFontPreset(sourceSlot, slot) ? kFontDropCopied : kFontDropNone;
    return kFontDropNone;
}
