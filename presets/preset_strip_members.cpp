// The five object and fill preset strips on the strip pattern: the clip-art strip "ClipWnd",
// the background strip "BshdWnd", the shape strip "SshdWnd" and the video strip "VshdWnd"
// below the page, and the texture strip "TshdWnd" above it, which it shares with the colour
// strip. Each is a table row, one state and the drop cases that choose between its stores and
// its copy.
#include <cstring>

#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "panels/font_panel.h"
#include "panels/panels.h"
#include "platform/user/window.h"
#include "presets/preset_strip.h"
#include "presets/presets.h"

// Connects five strip windows to the shared strip code through tables, states and callbacks. Each
// window procedure passes its messages, with the strip's own PresetStripState, to PresetStripProc,
// and the strip's PresetStripMember table supplies the functions for testing, applying, storing
// and copying slots. The drop functions look at the canvas drag, the strip's pick and the pending
// modes to decide what lands on a slot, and return 1 when the caller must redraw the cells.
// sourceSlot carries a pick over to a later copy, with -1 meaning no source. A class has to be
// registered before its window is created.
int ClipWndExtended = 0;
int BshdWndExtended = 0;
int SshdWndExtended = 0;
int TshdWndExtended = 0;
int VshdWndExtended = 0;
// The texture strip's table is the one table here that passes a draggedSlot address, so a pick
// there also records its source slot in this variable for a panel's drop to read.
int TshdDraggedSlot = 0;

namespace {

// Both places end at the same bottom edge, 650 + 72 = 722 and 442 + 280 = 722, so the strip grows
// upwards by 208 pixels over the canvas. Change the top and the height together to keep that edge
// fixed.
constexpr StripPlace kBelowNormal = {0, 650, 729, 72};
constexpr StripPlace kBelowExtended = {0, 442, 729, 280};
constexpr int kTextureOffsetX = 397;
constexpr int kTextureOffsetY = 330;
constexpr DWORD kStripHelpContext = 1;

// Builds one button row for a table. The last field, tooltip, is set to 1 for every button made
// here, so a button passed with enabled 0 still carries its tooltip flag while it is neither drawn
// nor hit.
constexpr StripButtonSpec Button(int x, int y, int w, int h, StripButtonRole role, const char *n,
                                 const char *f, const char *s, int enabled = 1) {
    return StripButtonSpec{x, y, w, h, role, {n, f, s}, enabled, 1};
}

// Each picture group keeps the order rest, hover, pressed that StripButtonSpec::pictures expects,
// and Button() must receive the three in that order.
const char *const kExtdN = "COMMON\\EXTDN.BMP", *const kExtdF = "COMMON\\EXTDF.BMP",
                  *const kExtdS = "COMMON\\EXTDS.BMP";
const char *const kShrkN = "COMMON\\SHRKN.BMP", *const kShrkF = "COMMON\\SHRKF.BMP",
                  *const kShrkS = "COMMON\\SHRKS.BMP";
const char *const kNewN = "COMMON\\NEWON.BMP", *const kNewF = "COMMON\\NEWOF.BMP",
                  *const kNewS = "COMMON\\NEWOS.BMP";
const char *const kLoadN = "COMMON\\LOADN.BMP", *const kLoadF = "COMMON\\LOADF.BMP",
                  *const kLoadS = "COMMON\\LOADS.BMP";
const char *const kSaveN = "COMMON\\SAVEN.BMP", *const kSaveF = "COMMON\\SAVEF.BMP",
                  *const kSaveS = "COMMON\\SAVES.BMP";
// The pressed picture also serves as the resting look of a pinned strip, as kPinLookPressed
// describes.
const char *const kPinN = "COMMON\\PINON.BMP", *const kPinF = "COMMON\\PINOF.BMP",
                  *const kPinS = "COMMON\\PINOS.BMP";
const char *const kToglN = "COMMON\\TOGLN.BMP", *const kToglF = "COMMON\\TOGLF.BMP",
                  *const kToglS = "COMMON\\TOGLS.BMP";

// ---- Slots ---------------------------------------------------------------------------------------
// An object preset is full when its width (+440) is above 0; a fill preset when its picture
// path is not empty. A slot that cannot be read counts as empty.
int ObjectSlotFull(int (*read)(int, ObjectRecord *), int slot) {
    // The record starts zeroed because it is released below even when the read fails, so the
    // release must not meet leftover stack values.
    ObjectRecord record{};
    const int ok = read(slot, &record);
    // The width is tested before the record's data is released, and the result is kept in a local
    // so that success and failure leave through the same release. A readable slot with width 0
    // gives 0, and one with width 120 gives 1.
    const int full = ok && record.width > 0 ? 1 : 0;
    FreeObjectRecordData(&record);
    return full;
}
// The path is looked at only after a successful read. Unlike ObjectSlotFull, this has no release
// step after the read.
int FillSlotFull(int (*read)(int, ImageFillRecord *), int slot) {
    ImageFillRecord record{};
    return read(slot, &record) && record.path[0] != 0 ? 1 : 0;
}
// The table holds plain function pointers that take just a slot, so each library gets a small
// function that fixes its reader.
int ClipSlotFull(int slot) {
    return ObjectSlotFull(ReadClipArtShader, slot);
}
int ShapeSlotFull(int slot) {
    return ObjectSlotFull(ReadShapeShader, slot);
}
int VideoSlotFull(int slot) {
    return ObjectSlotFull(ReadVideoShader, slot);
}
int BackgroundSlotFull(int slot) {
    return FillSlotFull(ReadBackgroundShader, slot);
}
int TextureSlotFull(int slot) {
    return FillSlotFull(ReadTextureShader, slot);
}

// ---- Applies -------------------------------------------------------------------------------------
void ApplyClip(PresetStripState &, int, int slot) {
    ApplyClipArtShader(slot);
}
void ApplyShape(PresetStripState &, int, int slot) {
    ApplyShapeShader(slot);
}
void ApplyVideo(PresetStripState &, int, int slot) {
    ApplyVideoShader(slot);
}
void ApplyBackground(PresetStripState &, int, int slot) {
    ApplyBackgroundShader(slot);
}
void ApplyTexture(PresetStripState &, int, int slot) {
    ApplyTextureShader(slot);
}

// ---- Drops ---------------------------------------------------------------------------------------
int DraggedObjectKind() {
    return ObjectDragActive ? GetObjectKindOfHandle(ObjectDragObject) : 0;
}

// The sources are tried in a fixed order: a dragged canvas object, then a pick from this strip,
// then the image panel's pending pick. A dragged object is accepted whatever its kind, unlike in
// DropShape and DropVideo. A pick with no source slot falls through to the image panel test
// instead of ending the drop.
int DropClip(PresetStripState &s, int t) {
    if (ObjectDragActive) {
        StoreObjectAsClipArtShader(s.window, t);
        return 1;
    }
    if (PresetStripPicked(s) && s.sourceSlot >= 0) {
        CopyClipArtShaderSlot(t);
        // Forgetting the source after the copy means that one pick gives one copy. With sourceSlot
        // 12 and target 30, the first drop copies and sets -1, and a second drop skips this branch
        // until a new pick sets the slot again.
        s.sourceSlot = -1;
        return 1;
    }
    if (PendingModes[kPendingImagePick]) {
        StoreImagePanelAsClipArtShader(s.window, t);
        return 1;
    }
    return 0;
}

// Only kinds 3000 and 3001 are stored from an object drag; a drag of another kind goes on to the
// tests below. While this strip's pick is set, the shape panel's pending pick is not considered,
// even if there is no source slot.
int DropShape(PresetStripState &s, int t) {
    const int kind = DraggedObjectKind();
    if (kind == 3000 || kind == 3001) {
        // The last argument tells the two sources apart: 1 for the object dragged on the canvas, 0
        // further down for the shape panel's pending pick.
        StoreShapeAsShader(s.window, t, 1);
        return 1;
    }
    if (PresetStripPicked(s)) {
        if (s.sourceSlot < 0)
            return 0;
        CopyShapeShaderSlot(t);
        s.sourceSlot = -1;
        return 1;
    }
    if (PendingModes[kPendingShapePick]) {
        StoreShapeAsShader(s.window, t, 0);
        // This drop clears its panel's pending mode itself, which the other drop functions here do
        // not do, so a following drop cannot store the same pending shape again.
        PendingModes[kPendingShapePick] = 0;
        return 1;
    }
    return 0;
}

// Works in the same order as DropShape, with kind 5000 as the accepted object: dragged video, then
// the strip's pick, then the video panel. Returning 0 means that nothing was stored or copied, so
// the cells are not redrawn.
int DropVideo(PresetStripState &s, int t) {
    if (DraggedObjectKind() == 5000) {
        StoreVideoObjectAsShader(s.window, t);
        return 1;
    }
    if (!PresetStripPicked(s)) {
        if (!PendingModes[kPendingVideoPick])
            return 0;
        StoreVideoPanelAsShader(t);
        return 1;
    }
    // A pick whose source has already been used, or was not set, ends here without a copy. Slot 0
    // is a valid source, which is why the test is for a negative value and not for zero.
    if (s.sourceSlot < 0)
        return 0;
    CopyVideoShaderSlot(t);
    s.sourceSlot = -1;
    return 1;
}

// There is no test for an object drag here, so dragging a canvas object over this strip stores
// nothing by itself. A pick from the strip takes precedence over the background panel's pending
// pick.
int DropBackground(PresetStripState &s, int t) {
    if (PresetStripPicked(s)) {
        if (s.sourceSlot < 0)
            return 0;
        CopyBackgroundShaderSlot(t);
        s.sourceSlot = -1;
        return 1;
    }
    if (PendingModes[kPendingBkgrPick]) {
        StoreBackgroundPanelAsShader(s.window, t);
        return 1;
    }
    return 0;
}

// The text format panel's fill button being dragged: its fill when it is a picture fill.
const ImageFillRecord *DraggedTextFill() {
    FillSlot *slot = nullptr;
    switch (FontPanel.pressed) {
    case kFontFaceSwatch:
        slot = &CurrentCharFormat.format.face;
        break;
    case kFontEdgeSwatch:
        slot = &CurrentCharFormat.format.edge;
        break;
    case kFontShadowSwatch:
        slot = &CurrentCharFormat.format.shadow;
        break;
    default:
        return nullptr;
    }
    // The image part of the fill is handed out only when fillKind is 1; for another kind it does
    // not describe a picture.
    return slot->fillKind == 1 ? &slot->fill.image : nullptr;
}

// The texture strip's stores redraw the cells themselves.
int DropTexture(PresetStripState &s, int t) {
    if (PendingModes[kPendingTexturePick]) {
        StoreTextureAsShader(s.window, t, &TxturePanelWorkFill);
        return 0;
    }
    // This mode ends the drop even when the pressed swatch has no picture fill. The drop then
    // stores nothing and does not go on to the copy below.
    if (PendingModes[kPendingFontStylePick]) {
        if (const ImageFillRecord *fill = DraggedTextFill())
            StoreTextureAsShader(s.window, t, fill);
        return 0;
    }
    // sourceSlot is not reset after the copy, as it is in the other drops. The texture table sets
    // dropBeforeClick, and with that flag the shared code forgets the source slot after the drop.
    if (s.sourceSlot >= 0 && PresetStripPicked(s)) {
        CopyTextureShaderSlot(t);
        return 1;
    }
    return 0;
}

// ---- Placements a click ends -------------------------------------------------------------------
void EndImagePlacementIfPending() {
    if (ImagePlacementMode)
        EndImagePlacement();
}
void EndShapePlacementIfPending() {
    if (ShapePlacementMode)
        EndShapePlacement();
}
void EndVideoPlacementIfPending() {
    if (VideoPlacementMode)
        EndVideoPlacement();
}

// Fits the toggle to the table's signature. The window passed on is not used by
// ToggleTshdToColorStrip, which works on TshdStrip directly.
void ToggleTexture(PresetStripState &s) {
    ToggleTshdToColorStrip(s.window);
}

// The 729-pixel strips' buttons: EXTD; NEW, LOAD, SAVE, PIN (at pinY) and SHRK.
#define TAVIREX_BELOW_BUTTONS(pinY)                                                                          \
    1, 5, {Button(691, 6, 32, 29, StripButtonRole::kExtend, kExtdN, kExtdF, kExtdS)}, {                      \
        Button(691, 68, 35, 35, StripButtonRole::kNew, kNewN, kNewF, kNewS),                                 \
            Button(691, 113, 35, 35, StripButtonRole::kLoad, kLoadN, kLoadF, kLoadS),                        \
            Button(691, 158, 35, 35, StripButtonRole::kSave, kSaveN, kSaveF, kSaveS),                        \
            Button(696, pinY, 30, 30, StripButtonRole::kPin, kPinN, kPinF, kPinS),                           \
            Button(691, 214, 32, 29, StripButtonRole::kShrink, kShrkN, kShrkF, kShrkS)                       \
    }

} // namespace

// ---- The members ---------------------------------------------------------------------------------
const PresetStripMember kClipStripMember = {"ClipWnd",
                                            kBelowNormal,
                                            kBelowExtended,
                                            {8, 8, 66, 0, 59, 56},
                                            {8, 9, 66, 67, 59, 56},
                                            11,
                                            TAVIREX_BELOW_BUTTONS(8),
                                            {669, 6, 16, 60},
                                            {669, 6, 16, 260},
                                            kRBEditClipArt,
                                            kPendingClipArtPreset,
                                            &ClipWndExtended,
                                            nullptr,
                                            &PendingClipArtDrop,
                                            &PendingClipArtSlot,
                                            /*passMouseAlways*/ 0,
                                            /*endsPlacementModes*/ 1,
                                            EndImagePlacementIfPending,
                                            /*bringToTop*/ 1,
                                            /*killFocusClearsPressed*/ 1,
                                            /*dropBeforeClick*/ 0,
                                            StripClipShape::kAbove,
                                            kTextureOffsetX,
                                            kTextureOffsetY,
                                            kStripHelpContext,
                                            SetDefaultClipArtShaderPath,
                                            DrawClipArtShaderPage,
                                            ClipSlotFull,
                                            NewClipArtShaderFile,
                                            OpenClipArtShaderFile,
                                            SaveClipArtShaderFileCopy,
                                            ApplyClip,
                                            DropClip,
                                            EndStripCanvasDrag,
                                            nullptr,
                                            CreateFshdTooltips,
                                            nullptr,
                                            nullptr};

// The values are matched to PresetStripMember by position, so a field added in the middle of that
// struct shifts every table. The fields after paintExtras keep their defaults. The cells are 45
// high with a row step of 69: in the extended view cell 13 lies at x = 7 + 3 x 66 = 205, y = 15 +
// 69 = 84. The canvas drop pointers are null because this strip has no placement on the canvas,
// and the mouse is passed on even during an object drag.
const PresetStripMember kBshdStripMember = {"BshdWnd",
                                            kBelowNormal,
                                            kBelowExtended,
                                            {7, 15, 66, 0, 59, 45},
                                            {7, 15, 66, 69, 59, 45},
                                            11,
                                            TAVIREX_BELOW_BUTTONS(10),
                                            {669, 6, 16, 60},
                                            {669, 14, 16, 252},
                                            kRBEditBackgrounds,
                                            kPendingBackgroundPreset,
                                            &BshdWndExtended,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            /*passMouseAlways*/ 1,
                                            /*endsPlacementModes*/ 0,
                                            nullptr,
                                            /*bringToTop*/ 1,
                                            /*killFocusClearsPressed*/ 1,
                                            /*dropBeforeClick*/ 0,
                                            StripClipShape::kAbove,
                                            kTextureOffsetX,
                                            kTextureOffsetY,
                                            kStripHelpContext,
                                            SetDefaultBackgroundShaderPath,
                                            DrawBackgroundShaderPage,
                                            BackgroundSlotFull,
                                            NewBackgroundShaderFile,
                                            OpenBackgroundShaderFile,
                                            SaveBackgroundShaderFileCopy,
                                            ApplyBackground,
                                            DropBackground,
                                            EndBshdWndCanvasDrag,
                                            nullptr,
                                            CreateFshdTooltips,
                                            nullptr,
                                            nullptr};

// The grid must stay clear of the scroll bar: the tenth cell ends at 8 + 9 x 66 + 59 = 661, and
// the bar starts at 669. The fourth extended row ends at 9 + 3 x 67 + 56 = 266, inside the height
// of 280. Apart from its library and its shape-specific pointers, this table differs from the
// clip-art table in keeping the pressed item when the focus is lost.
const PresetStripMember kSshdStripMember = {"SshdWnd",
                                            kBelowNormal,
                                            kBelowExtended,
                                            {8, 8, 66, 0, 59, 56},
                                            {8, 9, 66, 67, 59, 56},
                                            11,
                                            TAVIREX_BELOW_BUTTONS(8),
                                            {669, 6, 16, 60},
                                            {669, 6, 16, 260},
                                            kRBEditShapes,
                                            kPendingShapePreset,
                                            &SshdWndExtended,
                                            nullptr,
                                            &PendingShapeDrop,
                                            &PendingShapeSlot,
                                            /*passMouseAlways*/ 0,
                                            /*endsPlacementModes*/ 1,
                                            EndShapePlacementIfPending,
                                            /*bringToTop*/ 1,
                                            /*killFocusClearsPressed*/ 0,
                                            /*dropBeforeClick*/ 0,
                                            StripClipShape::kAbove,
                                            kTextureOffsetX,
                                            kTextureOffsetY,
                                            kStripHelpContext,
                                            SetDefaultShapeShaderPath,
                                            DrawShapeShaderPage,
                                            ShapeSlotFull,
                                            NewShapeShaderFile,
                                            OpenShapeShaderFile,
                                            SaveShapeShaderFileCopy,
                                            ApplyShape,
                                            DropShape,
                                            EndStripCanvasDrag,
                                            nullptr,
                                            CreateFshdTooltips,
                                            nullptr,
                                            nullptr};

// Shares the geometry of the clip-art and shape tables, so a change to the common layout has to be
// made in all three. This is the one table of the five that does not bring its window to the top
// on a press, and like the shape table it keeps the pressed item when the focus is lost.
const PresetStripMember kVshdStripMember = {"VshdWnd",
                                            kBelowNormal,
                                            kBelowExtended,
                                            {8, 8, 66, 0, 59, 56},
                                            {8, 9, 66, 67, 59, 56},
                                            11,
                                            TAVIREX_BELOW_BUTTONS(8),
                                            {669, 6, 16, 60},
                                            {669, 6, 16, 260},
                                            kRBEditVideos,
                                            kPendingVideoPreset,
                                            &VshdWndExtended,
                                            nullptr,
                                            &PendingVideoDrop,
                                            &PendingVideoSlot,
                                            /*passMouseAlways*/ 0,
                                            /*endsPlacementModes*/ 1,
                                            EndVideoPlacementIfPending,
                                            /*bringToTop*/ 0,
                                            /*killFocusClearsPressed*/ 0,
                                            /*dropBeforeClick*/ 0,
                                            StripClipShape::kAbove,
                                            kTextureOffsetX,
                                            kTextureOffsetY,
                                            kStripHelpContext,
                                            SetDefaultVideoShaderPath,
                                            DrawVideoShaderPage,
                                            VideoSlotFull,
                                            NewVideoShaderFile,
                                            OpenVideoShaderFile,
                                            SaveVideoShaderFileCopy,
                                            ApplyVideo,
                                            DropVideo,
                                            EndStripCanvasDrag,
                                            nullptr,
                                            CreateFshdTooltips,
                                            nullptr,
                                            nullptr};

// The texture strip opens downwards (its extend button shows SHRK, its shrink button EXTD);
// NEW, LOAD and SAVE stay disabled: it always works on the library its creation selects.
const PresetStripMember kTshdStripMember = {
    "TshdWnd",
    {146, 73, 583, 72},
    {146, 73, 583, 243},
    {9, 13, 51, 0, 44, 44},
    {9, 13, 51, 58, 44, 44},
    21,
    2,
    6,
    {Button(545, 38, 32, 29, StripButtonRole::kExtend, kShrkN, kShrkF, kShrkS),
     Button(545, 6, 32, 29, StripButtonRole::kToggle, kToglN, kToglF, kToglS, 0)},
    {Button(544, 79, 35, 35, StripButtonRole::kNew, kNewN, kNewF, kNewS, 0),
     Button(544, 119, 35, 35, StripButtonRole::kLoad, kLoadN, kLoadF, kLoadS, 0),
     Button(544, 159, 35, 35, StripButtonRole::kSave, kSaveN, kSaveF, kSaveS, 0),
     Button(549, 203, 30, 30, StripButtonRole::kPin, kPinN, kPinF, kPinS),
     Button(545, 38, 32, 29, StripButtonRole::kShrink, kExtdN, kExtdF, kExtdS),
     Button(545, 6, 32, 29, StripButtonRole::kToggle, kToglN, kToglF, kToglS, 0)},
    {522, 6, 16, 60},
    {522, 13, 16, 218},
    kRBEditTextures,
    kPendingTexturePreset,
    &TshdWndExtended,
    &TshdDraggedSlot,
    nullptr,
    nullptr,
    /*passMouseAlways*/ 1,
    /*endsPlacementModes*/ 1,
    nullptr,
    /*bringToTop*/ 1,
    /*killFocusClearsPressed*/ 0,
    /*dropBeforeClick*/ 1,
    StripClipShape::kLeftAndBelow,
    kTextureOffsetX,
    kTextureOffsetY,
    kStripHelpContext,
    SetDefaultTextureShaderPath,
    DrawTextureShaderPage,
    TextureSlotFull,
    NewTextureShaderFile,
    OpenTextureShaderFile,
    SaveTextureShaderFileCopy,
    ApplyTexture,
    DropTexture,
    nullptr,
    ToggleTexture,
    CreateCshdTooltips,
    nullptr,
    nullptr};

namespace {
// Starts from an all-zero state and sets what zero would get wrong: sourceSlot must be -1, because
// 0 is a real slot and the drop functions would take it for a pick. The state keeps the address of
// the table, not a copy, so the table must live as long as the state.
PresetStripState InitialStripState(const PresetStripMember &member) {
    PresetStripState state{};
    state.member = &member;
    state.rowCount = kStripRowCount;
    state.sourceSlot = -1;
    return state;
}
} // namespace

// Each window procedure below is tied to one of these states, so a class can serve one window at a
// time; a second window of the same class would share scroll row, pick and button state with the
// first.
PresetStripState ClipStrip = InitialStripState(kClipStripMember);
PresetStripState BshdStrip = InitialStripState(kBshdStripMember);
PresetStripState SshdStrip = InitialStripState(kSshdStripMember);
PresetStripState TshdStrip = InitialStripState(kTshdStripMember);
PresetStripState VshdStrip = InitialStripState(kVshdStripMember);

// ---- Windows -------------------------------------------------------------------------------------
LRESULT CALLBACK ClipWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PresetStripProc(ClipStrip, window, message, wParam, lParam);
}
LRESULT CALLBACK BshdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PresetStripProc(BshdStrip, window, message, wParam, lParam);
}
LRESULT CALLBACK SshdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PresetStripProc(SshdStrip, window, message, wParam, lParam);
}
// The right button is handled here and the message does not reach PresetStripProc. The list is
// opened through ShowTshdWndDropList, and the message then goes to the default procedure. Other
// messages take the common path.
LRESULT CALLBACK TshdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RBUTTONDOWN) {
        // For mouse messages the low word of lParam is x and the high word is y, both relative to
        // this window's client area.
        ShowTshdWndDropList(window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return PresetStripProc(TshdStrip, window, message, wParam, lParam);
}
LRESULT CALLBACK VshdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PresetStripProc(VshdStrip, window, message, wParam, lParam);
}

void RegisterClipWnd(HINSTANCE instance) {
    RegisterPresetStripClass(instance, kClipStripMember, ClipWndProc);
}
// Windows sends messages to the procedure while the window is still being created, so the state
// has to be bound to its table before that point; CreatePresetStrip does this. It also resets the
// state, so values set in ClipStrip beforehand are lost.
HWND CreateClipWnd(HINSTANCE instance, HWND mainWindow) {
    return CreatePresetStrip(instance, mainWindow, ClipStrip, kClipStripMember);
}
void RegisterBshdWnd(HINSTANCE instance) {
    RegisterPresetStripClass(instance, kBshdStripMember, BshdWndProc);
}
HWND CreateBshdWnd(HINSTANCE instance, HWND mainWindow) {
    return CreatePresetStrip(instance, mainWindow, BshdStrip, kBshdStripMember);
}
void RegisterSshdWnd(HINSTANCE instance) {
    RegisterPresetStripClass(instance, kSshdStripMember, SshdWndProc);
}
HWND CreateSshdWnd(HINSTANCE instance, HWND mainWindow) {
    return CreatePresetStrip(instance, mainWindow, SshdStrip, kSshdStripMember);
}
void RegisterTshdWnd(HINSTANCE instance) {
    RegisterPresetStripClass(instance, kTshdStripMember, TshdWndProc);
}
HWND CreateTshdWnd(HINSTANCE instance, HWND mainWindow) {
    return CreatePresetStrip(instance, mainWindow, TshdStrip, kTshdStripMember);
}
void RegisterVshdWnd(HINSTANCE instance) {
    RegisterPresetStripClass(instance, kVshdStripMember, VshdWndProc);
}
HWND CreateVshdWnd(HINSTANCE instance, HWND mainWindow) {
    return CreatePresetStrip(instance, mainWindow, VshdStrip, kVshdStripMember);
}

// ---- Views ---------------------------------------------------------------------------------------
void ExtendClipWnd(HWND) {
    ExtendPresetStrip(ClipStrip);
}
void ShrinkClipWnd(HWND) {
    ShrinkPresetStrip(ClipStrip);
}
void ExtendBshdWnd(HWND) {
    ExtendPresetStrip(BshdStrip);
}
void ShrinkBshdWnd(HWND) {
    ShrinkPresetStrip(BshdStrip);
}
void ExtendSshdWnd(HWND) {
    ExtendPresetStrip(SshdStrip);
}
void ShrinkSshdWnd(HWND) {
    ShrinkPresetStrip(SshdStrip);
}
void ExtendTshdWnd(HWND) {
    ExtendPresetStrip(TshdStrip);
}
void ShrinkTshdWnd(HWND) {
    ShrinkPresetStrip(TshdStrip);
}
void ExtendVshdWnd(HWND) {
    ExtendPresetStrip(VshdStrip);
}
void ShrinkVshdWnd(HWND) {
    ShrinkPresetStrip(VshdStrip);
}

void DrawClipWndPin(HWND window, int look) {
    if (!window)
        return;
    // Index 3 is the pin's place in the extended buttons: NEW 0, LOAD 1, SAVE 2, PIN 3, SHRK 4.
    // The table and the state's button array use the same order, so reordering the macro's buttons
    // means changing both uses here.
    const StripButtonSpec &pin = kClipStripMember.extendedButtons[3];
    // Hover (202) gives picture 1 and pressed (203) gives picture 2. Any other value, including
    // kPinLookOn (201), gives the resting picture 0.
    const int index = look == kPinLookHover ? 1 : look == kPinLookPressed ? 2 : 0;
    DrawPanelButton(&ClipStrip.extendedButtons[3], pin.pictures[index], window);
}

// ---- Drops named by the strips ---------------------------------------------------------------------
namespace {
// Takes the target from releasedId, so the release must have been recorded in the state before
// this is called. With first cell id 11 and ten cells a row, id 14 at row 2 stands for slot 2 x 10
// + 3 = 23.
void DropOnStrip(PresetStripState &s, int (*drop)(PresetStripState &, int)) {
    const int target = PresetStripSlotOfCell(s, s.releasedId);
    // An id that is no cell gives -1, and the drop function is then not called at all. The redraw
    // follows only when the drop reports a change.
    if (target >= 0 && drop(s, target))
        RedrawPresetStripCells(s);
}
} // namespace

void DropOnClipWnd(HWND) {
    DropOnStrip(ClipStrip, DropClip);
}
void DropOnSshdWnd(HWND) {
    DropOnStrip(SshdStrip, DropShape);
}
void DropOnVshdWnd(HWND) {
    DropOnStrip(VshdStrip, DropVideo);
}
void DropOnBshdWnd(HWND) {
    DropOnStrip(BshdStrip, DropBackground);
}

// ---- The texture strip -------------------------------------------------------------------------------
void EnableTshdWnd(HWND window, int enable) {
    EnablePresetStripButtons(TshdStrip, StripButtonRole::kToggle, enable);
    SetCshdToggleTooltips(window, enable, &TshdStrip.extendedTooltip, &TshdStrip.normalTooltip);
}

void ToggleTshdToColorStrip(HWND) {
    // The first test keeps two null handles from counting as a match when there is neither a
    // current panel nor a texture panel window. If the texture panel is open, the panel switch
    // takes over and the strip code below is skipped.
    if (CurrentMainPanel && CurrentMainPanel == PanelWindows[kPanelTxtureWnd]) {
        SwitchTextureToColorPanel();
        return;
    }
    if (TshdStrip.extended) {
        // The colour strip is looked up by its owner code and may not be registered yet; in that
        // case the extended view is not carried over.
        if (PresetStripState *colours = FindPresetStrip(kRBEditColors)) {
            // The pin is carried over before the colour strip extends, because extending shrinks
            // the other extended panel, here the texture strip. It is only ever set: a colour
            // strip that was already pinned stays pinned even if the texture strip is not.
            if (TshdStrip.pinned)
                colours->pinned = 1;
            ExtendPresetStrip(*colours);
        }
    }
    // CurrentSecondBar changes only when the colour strip's window exists; otherwise it keeps its
    // earlier value. The texture strip's window is not hidden here, the colour strip is raised
    // above it.
    if (HWND colours = PanelWindows[kPanelCshdWnd]) {
        BringWindowToTop(colours);
        ShowWindow(colours, SW_SHOW);
        CurrentSecondBar = colours;
    }
}

// The point is in the strip's client coordinates. The shared function opens the list only over a
// cell, using the texture table's owner code kRBEditTextures.
void ShowTshdWndDropList(HWND window, int x, int y) {
    PresetStripRightClick(TshdStrip, window, x, y);
}
