// The shape panel's records and what its values do to them: binding, the value setter with its
// rebuilds, the adjust table, the preview with the live update of the bound object, writing
// into page objects, Default, Apply (undo steps), Cancel, colour editing and effect sounds.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/sound_engine.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "panels/color_panel.h"
#include "panels/effect_buttons.h"
#include "panels/font_panel.h"
#include "panels/shape_panel.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "render/memory_dc.h"
#include "render/surfaces.h"

// Keeps a shape record being edited next to two snapshots of it, and carries changes of its values
// through to the preview and to the bound page object. Binding copies the object into the three
// records and loads the definition its outline is built from; the adjust table is derived from
// that definition, the outline and the size. A changed value goes through the setter, which
// reworks the outline, refreshes the table and calls the preview update, and that writes the
// record into the object. Apply, Cancel and Default move whole records between the working copy,
// the snapshots and the page.
ShapePanelState ShapePanel;
ObjectRecord ShapePanelRecords[3];
int ShapePanelForm = 0;
ShapeDefinition ShapePanelDefinition;

namespace {

ShapePanelState &P = ShapePanel;

// The flag alone would not be enough: the background cache and the canvas snapshot may still show
// the page as it was, so both are invalidated together with it.
void MarkPageChanged() {
    PageModified = 1;
    InvalidateBackgroundCache();
    CanvasSnapshotValid = 0;
}

// Without a loaded definition the shared definition may still describe an earlier shape, so the
// count is 0. Otherwise it is limited to the four table rows and bars the panel has: a totAdjust
// of 6 gives 4, a negative one gives 0.
int AdjustHandleCount() {
    if (!P.definitionLoaded)
        return 0;
    return std::clamp<int>(ShapePanelDefinition.totAdjust, 0, kShapeAdjustCount);
}

// The definition of the working shape's type read again from the shape set (no build).
void LoadWorkingDefinition() {
    ObjectRecord &w = ShapeWork();
    const int marker = ShapePanelKindMarker();
    // Cleared before the kind is checked, so a record that is no shape leaves the panel without a
    // definition and its adjust values end up disabled.
    P.definitionLoaded = 0;
    if (marker == 0)
        return;
    ShapePanelForm = marker == 1 ? 0 : 1;
    const int id = w.data.shape.instance.ID;
    // The last argument 0 reads the definition and leaves the working outline alone. Default and
    // the shape picker pass 1, which also fills the working record from the slot.
    P.definitionLoaded = marker == 1 ? LoadShapeSetSlotA(id, &ShapePanelDefinition, 0)
                                     : LoadShapeSetSlotB(id, &ShapePanelDefinition, 0);
}

// The working size kept inside the panel's limits (a damaged object may carry any size).
void ClampWorkingSize() {
    // Both sides are limited separately, so the ratio may change: 1200 by 0 becomes 999 by 2.
    ObjectRecord &w = ShapeWork();
    w.width = int16_t(std::clamp<int>(w.width, kShapeSizeMin, kShapeSizeMax));
    w.height = int16_t(std::clamp<int>(w.height, kShapeSizeMin, kShapeSizeMax));
}

// A replacement of a record this panel owns: its data released, a deep copy taken.
void ReplaceOwned(ObjectRecord *target, const ObjectRecord *source) {
    // Replacing a record by itself would release the data that is about to be copied, so that case
    // returns first.
    if (target == source)
        return;
    FreeObjectRecordData(target);
    // Wiped after the release so that no stale handle of the old content is left in the target
    // when the copy is made.
    std::memset(target, 0, sizeof *target);
    CopyObjectRecord(target, source);
    // The copy stands outside the page's object chain, so it must not carry the source's chain
    // link or its firstChar.
    target->next = 0;
    target->firstChar = 0;
}

// The followed object of a record when it still is an object of the current page, else 0.
HGLOBAL FollowedOnPage(HGLOBAL followed) {
    if (!followed)
        return 0;
    // The handle is compared with those in the page's chain and is not locked itself, so a handle
    // whose object has gone simply gives 0.
    for (HGLOBAL h : ChainHandles(CurrentPage.objectHead))
        if (h == followed)
            return followed;
    return 0;
}

void StopSoundOf(SoundRecord &sound, int button) {
    // The second test covers a sound that has ended while its button still shows Stop; the button
    // is then reset as well.
    if (IsSoundPlaying(&sound) || P.stopLook[button]) {
        StopSound(&sound);
        ShapePanelResetPlayButton(button);
    }
}

// This size is what FollowCanvasResize compares with later: as long as the object still has it,
// nobody but the panel has resized the object.
void RememberWrittenSize(HGLOBAL object) {
    LockedBlock<ObjectRecord> o(object);
    if (o) {
        P.writtenW = o->width;
        P.writtenH = o->height;
    }
}

// The bound object resized on the canvas while the panel is open: the panel takes its size
// and outline (keeping its own paint codes), so its next write does not undo the resize.
void FollowCanvasResize() {
    if (!ShapePanelIsBound())
        return;
    ObjectRecord &w = ShapeWork();
    {
        // The inner block ends the lock before the table and the fields are refreshed below.
        LockedBlock<ObjectRecord> o(PanelObject);
        if (!o || o->kind != w.kind || (o->width == P.writtenW && o->height == P.writtenH))
            return;
        // A size outside 2 to 999 is not taken over; the panel then keeps its own size and
        // outline.
        if (o->width < kShapeSizeMin || o->width > kShapeSizeMax || o->height < kShapeSizeMin ||
            o->height > kShapeSizeMax)
            return;
        // The object's outline replaces the panel's, then the codes saved here are put back,
        // because the panel's paint settings may be newer. For example, written at 100 by 80 and
        // dragged to 150 by 80, the object gives the panel width 150 and the matching outline, and
        // the next write keeps 150.
        const ShapeInstance mine = w.data.shape.instance;
        w.data.shape.instance = o->data.shape.instance;
        CopyShapeOperandCodes(&w.data.shape.instance, &mine);
        w.width = o->width;
        w.height = o->height;
        P.writtenW = o->width;
        P.writtenH = o->height;
    }
    // Handle ranges are computed from width and height, so the table must be rebuilt once the new
    // size is in the record.
    ShapePanelShowAdjustValues();
    WriteEditField(&P.fields, 4, w.width);
    WriteEditField(&P.fields, 5, w.height);
}

} // namespace

int ShapePanelKindMarker() {
    const int kind = ShapeWork().kind;
    return kind == ObjectShapeA ? 1 : kind == ObjectShapeB ? 2 : 0;
}

bool ShapePanelIsBound() {
    // The window is tested for itself because before the panel exists both window handles could be
    // 0 and would compare equal.
    return PanelObject && P.window && PanelObjectPanel == P.window;
}

// ---- Binding -------------------------------------------------------------------------------
void ShapePanelTakeBinding(bool force) {
    if (!ShapePanelIsBound()) {
        // Forgetting the handle makes a later binding of the same object load it again.
        P.loadedObject = 0;
        return;
    }
    // Showing the values calls this repeatedly; without this return each call would replace
    // unsaved edits with the object's content.
    if (!force && P.loadedObject == PanelObject)
        return;
    P.loadedObject = PanelObject;
    {
        LockedBlock<ObjectRecord> o(PanelObject);
        // The handle has been remembered by now, so an object of another kind is not tried again
        // until the binding changes or force is set. The records stay as they were.
        if (!o || (o->kind != ObjectShapeA && o->kind != ObjectShapeB))
            return;
        // The records become the panel's own copies of the object (the canvas may have
        // filled them already; then this is the same content).
        for (ObjectRecord &r : ShapePanelRecords)
            ReplaceOwned(&r, o.get());
    }
    // Selection is a state of the page object, not of the shape being edited. Writing back keeps
    // the object's own flags, so dropping the bit here does not deselect it.
    ShapeWork().flags = uint16_t(ShapeWork().flags & ~ObjectSelected);
    ClampWorkingSize();
    SelectShapeSetForId(ShapeWork().data.shape.instance.ID);
    LoadWorkingDefinition();
    P.colorEdit = 0;
    ShapePanelShowAdjustValues();
    // Taken from the object and not from the clamped working record. An object 1200 wide is
    // remembered as 1200 although the panel works with 999, so the difference is not mistaken for
    // a resize on the canvas.
    RememberWrittenSize(PanelObject);
    ShapePanelSetButtonStates(1);
}

// ---- Adjust table --------------------------------------------------------------------------
namespace {

// Fills the table, the bars and the fields from one definition for the working size. The count for
// the panel's own definition depends on its being loaded; a definition passed from elsewhere is
// just limited to 0 to 4.
void ShowAdjust(const ShapeDefinition *definition, bool kindB) {
    ObjectRecord &w = ShapeWork();
    const int count = definition == &ShapePanelDefinition ? AdjustHandleCount()
                                                          : std::clamp<int>(definition->totAdjust, 0, 4);
    P.adjustCount = count;
    for (int i = 0; i < kShapeAdjustCount; ++i) {
        HWND field = P.fields.fields[i];
        HWND bar = P.bars[i];
        if (i >= count) {
            // The range 0 to 0 makes the setter turn a value for an unused handle into 0.
            P.adjust[i][0] = P.adjust[i][1] = P.adjust[i][2] = 0;
            if (bar) {
                SetScrollPos(bar, SB_CTL, 0, FALSE);
                EnableWindow(bar, FALSE);
            }
            if (field) {
                SetWindowTextA(field, "0");
                EnableWindow(field, FALSE);
            }
            continue;
        }
        int lo = 0, hi = 0, unused = 0;
        if (kindB)
            GetAdjustHandleRangeB(w.width, w.height, definition, i, &lo, &hi, &unused);
        else
            GetAdjustHandleRangeA(w.width, w.height, definition, i, &lo, &hi, &unused);
        // The setter passes these limits to std::clamp, which requires the lower one first. A
        // handle reporting 40 to -10 is stored as -10 to 40.
        if (lo > hi)
            std::swap(lo, hi);
        const int value = kindB ? GetAdjustHandleValueB(definition, &w.data.shape.instance, i)
                                : GetAdjustHandleValueA(definition, &w.data.shape.instance, i);
        P.adjust[i][0] = lo;
        P.adjust[i][1] = hi;
        P.adjust[i][2] = value;
        if (bar) {
            EnableWindow(bar, TRUE);
            // The range goes in before the position, because Windows limits a scroll position to
            // the range in force at that moment.
            SetScrollRange(bar, SB_CTL, lo, hi, FALSE);
            SetScrollPos(bar, SB_CTL, value, TRUE);
        }
        if (field) {
            EnableWindow(field, TRUE);
            WriteEditField(&P.fields, i, value);
        }
    }
}

} // namespace

void ShapePanelShowAdjustValuesA(const ShapeDefinition *definition) {
    if (definition)
        ShowAdjust(definition, false);
}

void ShapePanelShowAdjustValuesB(const ShapeDefinition *definition) {
    if (definition)
        ShowAdjust(definition, true);
}

void ShapePanelShowAdjustValues() {
    const int marker = ShapePanelKindMarker();
    // A shape whose definition could not be read still has an outline and a size, but there is
    // nothing to compute handle ranges from, so its adjust values are disabled.
    if (marker == 0 || !P.definitionLoaded) {
        ShapePanelDisableAdjustValues();
        return;
    }
    if (marker == 1)
        ShapePanelShowAdjustValuesA(&ShapePanelDefinition);
    else
        ShapePanelShowAdjustValuesB(&ShapePanelDefinition);
}

void ShapePanelDisableAdjustValues() {
    P.adjustCount = 0;
    for (int i = 0; i < kShapeAdjustCount; ++i) {
        P.adjust[i][0] = P.adjust[i][1] = P.adjust[i][2] = 0;
        if (HWND bar = P.bars[i]) {
            SetScrollPos(bar, SB_CTL, 0, FALSE);
            EnableWindow(bar, FALSE);
        }
        if (HWND field = P.fields.fields[i]) {
            SetWindowTextA(field, "0");
            EnableWindow(field, FALSE);
        }
    }
}

// ---- Values --------------------------------------------------------------------------------
int ShapePanelSetValue(int field, int value) {
    // A resize made on the canvas is taken over first; otherwise the new value would be applied to
    // an outdated outline and the write at the end would undo the resize.
    FollowCanvasResize();
    ObjectRecord &w = ShapeWork();
    const int marker = ShapePanelKindMarker();
    bool changed = false;
    if (field >= 0 && field < kShapeAdjustCount) {
        // The limits come from the adjust table, so they belong to the present size of the shape.
        value = std::clamp(value, P.adjust[field][0], P.adjust[field][1]);
        if (P.bars[field])
            SetScrollPos(P.bars[field], SB_CTL, value, TRUE);
    } else if (field == 4 || field == 5) {
        value = std::clamp(value, kShapeSizeMin, kShapeSizeMax);
        int16_t &size = field == 4 ? w.width : w.height;
        // The size field is a reference into the working record. The old size is therefore saved
        // before the assignment, as scaling below needs both.
        if (size != value) {
            const int oldW = w.width, oldH = w.height;
            size = int16_t(value);
            changed = true;
            ShapeInstance &instance = w.data.shape.instance;
            if (marker != 0 && P.definitionLoaded) {
                if (marker == 1)
                    BuildShapeInstanceA(&ShapePanelDefinition, &instance, w.width, w.height);
                else
                    BuildShapeInstanceB(&ShapePanelDefinition, &instance, w.width, w.height);
            } else if (marker != 0 && oldW > 0 && oldH > 0) {
                // No definition to build from: the outline is scaled, so it still belongs to
                // the new size.
                ShapeInstance source = instance;
                // The scaler reads from a copy because it writes the result into the instance
                // itself. Going from 100 by 80 to width 150 scales the outline from 100 by 80 to
                // 150 by 80.
                if (marker == 1)
                    ScaleShapeInstanceA(&source, oldW, oldH, &instance, w.width, w.height);
                else
                    ScaleShapeInstanceB(&source, oldW, oldH, &instance, w.width, w.height);
            }
            // The outline and the handle ranges have changed with the size, so the table is read
            // again before the preview is drawn.
            ShapePanelShowAdjustValues();
        }
    } else {
        return value;
    }
    // The flag holds for one call: text being typed is left as it is and the flag is cleared, so
    // the next value is written into its field again.
    if (KeepTypedText)
        KeepTypedText = 0;
    else
        WriteEditField(&P.fields, field, value);
    // Width and height are excluded by the first test. The others keep values away from handles
    // the shape does not have and skip a call that changes nothing.
    if (field < kShapeAdjustCount && field < P.adjustCount && P.definitionLoaded &&
        value != P.adjust[field][2]) {
        if (marker == 1)
            SetAdjustHandleValueA(&ShapePanelDefinition, &w.data.shape.instance, field, P.adjust[field][2],
                                  value);
        else if (marker == 2)
            SetAdjustHandleValueB(&ShapePanelDefinition, &w.data.shape.instance, field, P.adjust[field][2],
                                  value);
        // The table must follow the outline, since the next change passes this entry as the
        // handle's old value.
        P.adjust[field][2] = value;
        changed = true;
    }
    if (changed)
        ShapePanelUpdatePreview();
    return value;
}

void ShapePanelShowValues(HWND shapePanel) {
    // The first call after a binding loads the object's records here, before anything is
    // displayed; later calls show the edited values.
    ShapePanelTakeBinding(false);
    (void)shapePanel;
    ObjectRecord &w = ShapeWork();
    for (int i = 0; i < P.adjustCount; ++i) {
        WriteEditField(&P.fields, i, P.adjust[i][2]);
        if (P.bars[i])
            SetScrollPos(P.bars[i], SB_CTL, P.adjust[i][2], TRUE);
    }
    WriteEditField(&P.fields, 4, w.width);
    WriteEditField(&P.fields, 5, w.height);
    if (P.actionText) {
        char text[kLinkActionTextSize] = "";
        FormatLinkActionText(&w.link, text);
        SetWindowTextA(P.actionText, text);
    }
}

// ---- Preview and live update ---------------------------------------------------------------
int ShapePanelDrawPreview(HDC dc) {
    const int marker = ShapePanelKindMarker();
    ObjectRecord &w = ShapeWork();
    // A size below 1 leaves nothing to draw, and the 0 returned tells the caller to skip its copy
    // to the screen.
    if (!dc || marker == 0 || w.width < 1 || w.height < 1)
        return 0;
    if (marker == 1)
        DrawShapeKindAPreview(dc, kShapePreviewSize, kShapePreviewSize);
    else
        DrawShapeKindBPreview(dc, kShapePreviewSize, kShapePreviewSize);
    return 1;
}

void ShapePanelUpdatePreview() {
    HWND canvas = EditCanvasWindow;
    const bool bound = ShapePanelIsBound();
    if (bound) {
        // Must come before the transfer below, which writes the panel's size into the object and
        // would overwrite a resize made on the canvas.
        FollowCanvasResize();
        // Invalidated before and after the write: the first call covers the area of the old size,
        // the second that of the new one.
        InvalidateObjectHandle(canvas, PanelObject);
    }
    if (HWND window = P.window) {
        if (HDC screen = GetDC(window)) {
            MemoryDc preview;
            preview.Make(screen, kShapePreviewSize, kShapePreviewSize);
            // Drawn off screen and copied in one step, and copied only when a picture was
            // produced, so a failed draw leaves the old preview standing.
            if (preview.Ready() && ShapePanelDrawPreview(preview.dc))
                BitBlt(screen, kShapePreviewX, kShapePreviewY, kShapePreviewSize, kShapePreviewSize,
                       preview.dc, 0, 0, SRCCOPY);
            ReleaseDC(window, screen);
        }
    }
    if (bound && ShapePanelKindMarker() != 0) {
        ShapePanelTransferObject(PanelObject, 1);
        RememberWrittenSize(PanelObject);
        {
            LockedBlock<ObjectRecord> o(PanelObject);
            // The transfer keeps whatever flags the object had, so the selected bit is set here,
            // after it.
            if (o)
                o->flags = uint16_t(o->flags | ObjectSelected);
        }
        InvalidateObjectHandle(canvas, PanelObject);
    }
}

// ---- Writing into page objects ---------------------------------------------------------------
void ShapePanelTransferObject(HGLOBAL object, int direction) {
    ObjectRecord &w = ShapeWork();
    LockedBlock<ObjectRecord> o(object);
    if (!o)
        return;
    if (direction == 1) {
        // The object stays where it is on the page, keeps its flags and the object it
        // follows; its outline and size are the panel's, so the outline always belongs to
        // its size.
        const int16_t x = o->x, y = o->y;
        const uint16_t flags = o->flags;
        HGLOBAL followed = o->link.down.block;
        // Compared before the replacement, as afterwards both would be equal. A repeated update
        // with unchanged content thus does not mark the page as changed.
        const bool differs = o->kind != w.kind || o->width != w.width || o->height != w.height ||
                             std::memcmp(&o->data.shape, &w.data.shape, sizeof w.data.shape) != 0 ||
                             EffectSetsDiffer(o->effects, w.effects);
        ReplaceObjectKeepLinks(o.get(), &w);
        o->x = x;
        o->y = y;
        o->flags = flags;
        o->link.down.block = followed;
        // The working record takes the object's place on the page, so both agree on the position
        // after the write.
        w.x = x;
        w.y = y;
        if (differs)
            MarkPageChanged();
        return;
    }
    // A new object: size, in- and out-effect, click action with copies of every sound name,
    // and the shape; it keeps its place and the rest of its active effect.
    ObjectRecord plain, copy;
    // A record holding just the kind and the link is copied, which yields separate copies of the
    // link's data without duplicating the rest of the working shape.
    std::memset(&plain, 0, sizeof plain);
    std::memset(&copy, 0, sizeof copy);
    plain.kind = w.kind;
    plain.link = w.link;
    CopyObjectRecord(&copy, &plain);
    FreeObjectRecordData(o.get());
    o->width = w.width;
    o->height = w.height;
    // The plain assignment shares the sound names with the working record until the next call
    // gives the object copies of its own.
    o->effects.in = w.effects.in;
    o->effects.out = w.effects.out;
    CopyEffectSetSounds(&o->effects, &w.effects);
    o->link = copy.link;
    // A followed object of an earlier binding may be gone from the page.
    o->link.down.block = FollowedOnPage(w.link.down.block);
    o->data.shape = w.data.shape;
    MarkPageChanged();
}

// ---- Default, Apply, Cancel ------------------------------------------------------------------
void ShapePanelDefault() {
    ObjectRecord &w = ShapeWork();
    ReplaceOwned(&w, &ShapeDefaultSnapshot());
    w.flags = uint16_t(w.flags & ~ObjectSelected);
    ClampWorkingSize();
    const int marker = ShapePanelKindMarker();
    if (marker != 0) {
        // Loading with 1 writes into the working record, so shape, size and kind are saved first
        // as the way back if the load fails.
        const ShapeObjectData kept = w.data.shape;
        const int16_t keptW = w.width, keptH = w.height;
        const int16_t kind = w.kind;
        const int id = kept.instance.ID;
        ShapePanelForm = marker == 1 ? 0 : 1;
        const int read = marker == 1 ? LoadShapeSetSlotA(id, &ShapePanelDefinition, 1)
                                     : LoadShapeSetSlotB(id, &ShapePanelDefinition, 1);
        if (!read || w.kind != kind) {
            // The slot could not be read: the Default snapshot's shape stays.
            w.kind = kind;
            w.width = keptW;
            w.height = keptH;
            w.data.shape = kept;
            LoadWorkingDefinition();
        } else {
            P.definitionLoaded = 1;
            // Compared with the size after clamping to detect a change. A set size of 1500 by 400
            // becomes 999 by 400, and the outline has to be built again to fit it.
            const int builtW = w.width, builtH = w.height;
            ClampWorkingSize();
            // A set's default size outside the panel's limits: built again at the kept size.
            if (w.width != builtW || w.height != builtH) {
                if (marker == 1)
                    BuildShapeInstanceA(&ShapePanelDefinition, &w.data.shape.instance, w.width, w.height);
                else
                    BuildShapeInstanceB(&ShapePanelDefinition, &w.data.shape.instance, w.width, w.height);
            }
        }
    }
    ShapePanelShowAdjustValues();
    ShapePanelDrawSwatches(P.window);
    // Writes the restored shape into a bound object too, so Default shows on the page at once.
    ShapePanelUpdatePreview();
    ShapePanelShowValues(P.window);
}

void ShapePanelStopEffectSounds() {
    ObjectRecord &w = ShapeWork();
    StopSoundOf(w.effects.in.sound, kShapeInPlay);
    StopSoundOf(w.effects.out.sound, kShapeOutPlay);
}

void ShapePanelApply() {
    // While a new shape is still being placed, a second Apply would create another object, so it
    // is ignored.
    if (ShapePlacementMode)
        return;
    ShapePanelStopEffectSounds();
    ObjectRecord &w = ShapeWork();
    // The applied state becomes the one Cancel returns to, including the case where no page object
    // is written.
    ReplaceOwned(&ShapeCancelSnapshot(), &w);
    const int marker = ShapePanelKindMarker();
    if (marker == 0)
        return;
    if (ShapePanelIsBound()) {
        HGLOBAL object = PanelObject;
        InvalidateObjectHandle(EditCanvasWindow, object);
        ShapePanelTransferObject(object, 1);
        InvalidateObjectHandle(EditCanvasWindow, object);
        // Recorded after the transfer, when the object holds the applied values.
        RecordPanelApplyUndoSteps(object);
        PageModified = 1;
        ShapePanelSetButtonStates(0);
        EndObjectSelection();
        // Makes the panel read the object again when the same one is bound next time.
        P.loadedObject = 0;
        return;
    }
    HGLOBAL object = CreateObjectRecord(marker == 1 ? ObjectShapeA : ObjectShapeB);
    if (!object)
        return;
    ShapePanelTransferObject(object, 0);
    HotObject = object;
    // The new object is handed to the canvas as the hot object in placement mode, and the pointer
    // is moved there. With a client area of 800 by 600 it goes to 400, 300, converted to screen
    // coordinates.
    ShapePlacementMode = 1;
    if (HWND canvas = EditCanvasWindow) {
        RECT r{};
        GetClientRect(canvas, &r);
        POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(canvas, &centre);
        SetCursorPos(centre.x, centre.y);
    }
    PageModified = 1;
    ShapePanelSetButtonStates(0);
}

void ShapePanelCancel(HWND shapePanel) {
    ShapePanelStopEffectSounds();
    ObjectRecord &w = ShapeWork();
    ReplaceOwned(&w, &ShapeCancelSnapshot());
    if (ShapePanelIsBound()) {
        HGLOBAL object = PanelObject;
        InvalidateObjectHandle(EditCanvasWindow, object);
        {
            // The object gets back exactly what it was, before the panel's own limits apply
            // to its working copy.
            LockedBlock<ObjectRecord> o(object);
            if (o)
                ReplaceObjectKeepLinks(o.get(), &w);
        }
        InvalidateObjectHandle(EditCanvasWindow, object);
        MarkPageChanged();
    }
    w.flags = uint16_t(w.flags & ~ObjectSelected);
    ClampWorkingSize();
    // The snapshot may be of another shape type than the one just edited, so its definition is
    // read before the adjust values are shown.
    LoadWorkingDefinition();
    ShapePanelDrawSwatches(shapePanel ? shapePanel : P.window);
    ShapePanelShowAdjustValues();
    // The binding is tested again here because it must still exist until the snapshot has been
    // written back; ending the selection comes after that.
    if (ShapePanelIsBound())
        EndObjectSelection();
    P.loadedObject = 0;
    ShapePanelSetButtonStates(0);
    ShapePanelRedraw(shapePanel ? shapePanel : P.window);
}

// ---- Colours -------------------------------------------------------------------------------
void ShapePanelOpenColor(int swatch) {
    const int marker = ShapePanelKindMarker();
    // Kind A has one editable fill, so the second swatch opens the colour panel for kind B alone.
    if (marker == 0 || (swatch == kShapeSwatch2 && marker != 2) ||
        (swatch != kShapeSwatch1 && swatch != kShapeSwatch2))
        return;
    FontPanel.fillCaller = 0;
    P.colorEdit = swatch;
    if (P.window) {
        // Button rows start at 0 and ids at 1: swatch 11 is row 10.
        const ButtonEntry &r = P.buttons[swatch - 1];
        DrawHighlightFrame(P.window, r.x, r.y, r.width, r.height, 3);
    }
    ColorPanelOpenForShape(swatch, marker);
}

bool ShapePanelDropColorPreset(int id) {
    if (!PendingModes[kPendingColorPreset])
        return false;
    const int marker = ShapePanelKindMarker();
    ObjectRecord &w = ShapeWork();
    ColorFillRecord *target = nullptr;
    int set = 0;
    // The first swatch stands for a different field in each kind: fill2 in kind A, but fill1 in
    // the kind B tail, where fill2 belongs to the second swatch. The set number -1 marks kind A
    // for the code below.
    if (id == kShapeSwatch1 && marker == 1) {
        target = &w.data.shape.fill2;
        set = -1;
    } else if (id == kShapeSwatch1 && marker == 2) {
        target = &w.data.shape.instance.tail.kindB.fill1;
    } else if (id == kShapeSwatch2 && marker == 2) {
        target = &w.data.shape.fill2;
        set = 1;
    }
    if (!target)
        return true;
    // Read into a copy, so a preset that cannot be read leaves the fill untouched.
    ColorFillRecord read = *target;
    if (!ReadColorShader(CshdDraggedSlot, &read))
        return true;
    *target = read;
    // Kinds above 5 are treated as 0: a 3 stays 3, a 7 becomes 0.
    const int kind = read.kind <= 5 ? read.kind : 0;
    if (set < 0)
        ShapeSetGradientCodes(kind);
    else
        ShapeSetGradientCodesOfColor(set, kind);
    ShapePanelUpdatePreview();
    ShapePanelDrawColorSwatch(P.window, id - 1);
    return true;
}

// ---- Effect sounds -------------------------------------------------------------------------
void ShapePanelClearEffectSound(HWND window, int in) {
    // Playback is stopped before the entry it may be using is cleared; the Stop look is then
    // dropped so the button shows Play again.
    StopAllSounds(1);
    ObjectRecord &w = ShapeWork();
    ClearEffectSoundEntry(in ? &w.effects.in.sound : &w.effects.out.sound);
    P.stopLook[in ? kShapeInPlay : kShapeOutPlay] = 0;
    ShapePanelSyncButtons();
    ShapePanelDrawTopButtons(window ? window : P.window);
    ShapePanelDrawEffectValueButtons(window ? window : P.window);
}

// A pointer to the live set, not a copy: what the caller changes through it is part of the working
// record at once.
EffectSet *ShapePanelAnimEffectSet() {
    return &ShapeWork().effects;
}

void ShapePanelEraseSoundButtons(int in) {
    (void)in;
    ShapePanelSyncButtons();
    ShapePanelDrawTopButtons(P.window);
}

int ShapePanelTakePickedShape(int shapeIndex, int kind) {
    if (kind != 1 && kind != 2)
        return 0;
    const bool a = kind == 1;
    // A slot that cannot be loaded ends here, before the form, the loaded flag or the snapshots
    // are touched.
    if (!(a ? LoadShapeSetSlotA(shapeIndex, &ShapePanelDefinition, 1)
            : LoadShapeSetSlotB(shapeIndex, &ShapePanelDefinition, 1)))
        return 0;
    ShapePanelForm = a ? 0 : 1;
    P.definitionLoaded = 1;
    ClampWorkingSize();
    HWND window = ShapePanelWindow();
    if (window) {
        ShapePanelDrawColorSwatch(window, 10);
        if (a)
            ShapePanelInvalidateSecondSwatch(window);
        else
            ShapePanelDrawColorSwatch(window, 11);
    }
    if (a)
        ShapePanelShowAdjustValuesA(&ShapePanelDefinition);
    else
        ShapePanelShowAdjustValuesB(&ShapePanelDefinition);
    // Without a bound object Esc returns to the picked shape; Default always does.
    if (!ShapePanelIsBound()) {
        FreeObjectRecordData(&ShapeCancelSnapshot());
        CopyObjectRecord(&ShapeCancelSnapshot(), &ShapeWork());
    }
    FreeObjectRecordData(&ShapeDefaultSnapshot());
    CopyObjectRecord(&ShapeDefaultSnapshot(), &ShapeWork());
    if (window)
        ShapePanelShowValues(window);
    ShapePanelSyncButtons();
    // Comes last because it also writes the picked shape into a bound object, after the size
    // limits have been applied.
    ShapePanelUpdatePreview();
    return 1;
}
