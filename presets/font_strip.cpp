// The text-style preset strip "FshdWnd": character styles below the page, on the preset strip
// pattern (the clip-art strip's layout), the lower strip of the Text task.
#include "presets/font_strip.h"
#include "core/document/record_ops.h"
#include "core/frame/panel_frame.h"
#include "edit/edit.h"
#include "presets/preset_strip.h"
#include "presets/presets.h"

int FshdWndExtended = 0;
PresetStripState FshdStrip = {};

namespace {

// A button of the strip: its place, its role, its N, F and S pictures and whether it starts
// enabled; every button has a tool.
struct Pictures {
    const char *n, *f, *s;
};
constexpr StripButtonSpec Button(int x, int y, int w, int h, StripButtonRole role, Pictures p, int enabled) {
    return {x, y, w, h, role, {p.n, p.f, p.s}, enabled, 1};
}
constexpr Pictures kExtd = {"COMMON\\EXTDN.BMP", "COMMON\\EXTDF.BMP", "COMMON\\EXTDS.BMP"};
constexpr Pictures kNewo = {"COMMON\\NEWON.BMP", "COMMON\\NEWOF.BMP", "COMMON\\NEWOS.BMP"};
constexpr Pictures kLoad = {"COMMON\\LOADN.BMP", "COMMON\\LOADF.BMP", "COMMON\\LOADS.BMP"};
constexpr Pictures kSave = {"COMMON\\SAVEN.BMP", "COMMON\\SAVEF.BMP", "COMMON\\SAVES.BMP"};
constexpr Pictures kPino = {"COMMON\\PINON.BMP", "COMMON\\PINOF.BMP", "COMMON\\PINOS.BMP"};
constexpr Pictures kShrk = {"COMMON\\SHRKN.BMP", "COMMON\\SHRKF.BMP", "COMMON\\SHRKS.BMP"};

int IsFontSlotFull(int slot) {
    CharAttrRecord scratch{};
    const int full = ReadFontShader(slot, &scratch) && IsFontPresetFull(scratch) ? 1 : 0;
    FreeCharAttrSounds(&scratch);
    return full;
}

void ApplyCell(PresetStripState &, int, int slot) {
    // The word the canvas keeps may be stale: the keys went to the strip.
    ReadModifierKeys();
    ApplyFontPreset(slot);
}

int DropOnCell(PresetStripState &strip, int targetSlot) {
    const int result = FontStripDrop(strip.window, targetSlot, PresetStripPicked(strip), strip.sourceSlot);
    if (result == kFontDropCopied)
        strip.sourceSlot = -1;
    return result != kFontDropNone ? 1 : 0;
}

} // namespace

const PresetStripMember kFshdStripMember = {
    .className = "FshdWnd",
    .normalPlace = {0, 650, 729, 72},
    .extendedPlace = {0, 442, 729, 280},
    .normalCells = {8, 8, 66, 67, 59, 56},
    .extendedCells = {8, 9, 66, 67, 59, 56},
    .firstCellId = 11,
    .normalButtonCount = 1,
    .extendedButtonCount = 5,
    .normalButtons =
        {
            Button(691, 6, 32, 29, StripButtonRole::kExtend, kExtd, 1),
        },
    .extendedButtons =
        {
            Button(691, 68, 35, 35, StripButtonRole::kNew, kNewo, 1),
            Button(691, 113, 35, 35, StripButtonRole::kLoad, kLoad, 1),
            Button(691, 158, 35, 35, StripButtonRole::kSave, kSave, 1),
            Button(696, 8, 30, 30, StripButtonRole::kPin, kPino, 1),
            Button(691, 214, 32, 29, StripButtonRole::kShrink, kShrk, 1),
        },
    .normalBar = {669, 6, 16, 60},
    .extendedBar = {669, 6, 16, 260},
    .ownerCode = kRBEditFonts,
    .pendingMode = kPendingFontPreset,
    .extendedFlag = &FshdWndExtended,
    .draggedSlot = nullptr,
    .canvasDrop = nullptr,
    .canvasDropSlot = nullptr,
    .passMouseAlways = 0,
    .endsPlacementModes = 1,
    .endPendingPlacement = nullptr,
    .bringToTopOnPress = 1,
    .killFocusClearsPressed = 0,
    .dropBeforeClick = 0,
    .clipShape = StripClipShape::kAbove,
    .textureOffsetX = 397,
    .textureOffsetY = 330,
    .helpContext = 15,
    .setDefaultPath = SetDefaultFontShaderPath,
    .drawPage = DrawFontShaderPage,
    .isSlotFull = IsFontSlotFull,
    .newLibrary = NewFontShaderFile,
    .openLibrary = OpenFontShaderFile,
    .saveLibraryCopy = SaveFontShaderFileCopy,
    .apply = ApplyCell,
    .drop = DropOnCell,
    .endButtonUp = EndStripCanvasDrag,
    .toggle = nullptr,
    .createTooltips = CreateFshdTooltips,
    .cellPressed = nullptr,
    .paintExtras = nullptr,
};

LRESULT CALLBACK FshdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A drag from the canvas or the text panel that ends here stores only: whatever was pressed
    // here before (and released elsewhere) is no click.
    if (message == WM_LBUTTONUP && FontStoreDragActive())
        FshdStrip.pressedId = 0;
    return PresetStripProc(FshdStrip, window, message, wParam, lParam);
}

void RegisterFshdWnd(HINSTANCE instance) {
    RegisterPresetStripClass(instance, kFshdStripMember, FshdWndProc);
}

HWND CreateFshdWnd(HINSTANCE instance, HWND mainWindow) {
    return CreatePresetStrip(instance, mainWindow, FshdStrip, kFshdStripMember);
}

void ExtendFshdWnd(HWND) {
    ExtendPresetStrip(FshdStrip);
}

void ShrinkFshdWnd(HWND) {
    ShrinkPresetStrip(FshdStrip);
}
