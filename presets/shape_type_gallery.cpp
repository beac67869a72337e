// The shape type gallery: the 90 shapes of the current shape set as 56 x 56 cells, three to
// a row, over the shape panel. Collapsed it shows one row; extended it shows six, holds the
// pointer inside itself until it collapses again and a pick there collapses it with the
// picked shape's row first. It is a preset strip member (presets/preset_strip.h); the pick
// into the shape panel is SelectShapeType.
#include <cstdint>

#include "core/frame/bars.h"
#include "core/frame/panel_utils.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "edit/edit.h"
#include "panels/panels.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/preset_strip.h"
#include "presets/presets.h"

namespace {

constexpr int kCellsPerRow = 3;
constexpr int kLastRow = kShapeSetSlots / kCellsPerRow - 1; // 29
constexpr int kFirstCellId = 11;

constexpr StripButtonSpec kExtendButton{
    230, 7, 32, 29, StripButtonRole::kExtend, {"COMMON\\SHRKN.BMP", "COMMON\\SHRKF.BMP", "COMMON\\SHRKS.BMP"},
    1,   1};
constexpr StripButtonSpec kShrinkButton{
    230, 7, 32, 29, StripButtonRole::kShrink, {"COMMON\\EXTDN.BMP", "COMMON\\EXTDF.BMP", "COMMON\\EXTDS.BMP"},
    1,   1};
constexpr StripButtonSpec kLoadButton{
    229, 187, 35, 35, StripButtonRole::kLoad, {"COMMON\\LOADN.BMP", "COMMON\\LOADF.BMP", "COMMON\\LOADS.BMP"},
    1,   1};

ButtonEntry ToolRect(const StripButtonSpec &b) {
    return ButtonEntry{0, 0, b.x, b.y, b.width, b.height, 0};
}

// The collapsed view's button and the extended view's two, each with its section's text.
void CreateShapeTypeTooltips(HWND window, HWND *extendedTooltip, HWND *normalTooltip) {
    HWND extended = CreateBarTooltip(window);
    HWND normal = CreateBarTooltip(window);
    if (extended) {
        AddBarTool(extended, window, ToolRect(kShrinkButton), 1, TooltipSlotText(kTooltipShapeTypeExtd, 0));
        AddBarTool(extended, window, ToolRect(kLoadButton), 2, TooltipSlotText(kTooltipShapeTypeExtd, 1));
    }
    if (normal)
        AddBarTool(normal, window, ToolRect(kExtendButton), 1, TooltipSlotText(kTooltipShapeTypeShrk, 0));
    if (extendedTooltip)
        *extendedTooltip = extended;
    if (normalTooltip)
        *normalTooltip = normal;
}

int OpenSet(HWND window) {
    return OpenShapeSetFile(window);
}

// A clicked cell: its shape goes to the shape panel. In the extended view the row of the
// picked shape becomes the first row, so the collapsed view that follows shows it.
void ApplyCell(PresetStripState &strip, int cell, int) {
    const int k = cell - kFirstCellId;
    SelectShapeType(k);
    if (strip.extended) {
        const int row = strip.scrollRow + k / kCellsPerRow;
        strip.scrollRow = row > kLastRow ? kLastRow : row;
    }
}

int HoldsPointer(PresetStripState &strip) {
    return strip.extended;
}

void RightClick(PresetStripState &strip, int, int) {
    EndPlacementModes();
    ShrinkPresetStrip(strip);
}

// Esc collapses the gallery; no key goes on to the canvas and there is no help key.
int Key(PresetStripState &strip, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE)
        ShrinkPresetStrip(strip);
    return 1;
}

PresetStripMember MakeMember() {
    PresetStripMember m{};
    m.className = "ShapeTypeWnd";
    m.normalPlace = {739, 203, 268, 74};
    m.extendedPlace = {739, 203, 268, 410};
    m.normalCells = {9, 9, 67, 67, 56, 56};
    m.extendedCells = {9, 9, 67, 67, 56, 56};
    m.firstCellId = kFirstCellId;
    m.normalButtonCount = 1;
    m.normalButtons[0] = kExtendButton;
    m.extendedButtonCount = 2;
    m.extendedButtons[0] = kShrinkButton;
    m.extendedButtons[1] = kLoadButton;
    m.normalBar = {208, 9, 16, 56};
    m.extendedBar = {208, 9, 16, 390};
    m.ownerCode = -1; // no right-click list
    m.pendingMode = 0;
    m.passMouseAlways = 1;
    m.endsPlacementModes = 1;
    m.bringToTopOnPress = 1;
    m.clipShape = StripClipShape::kNone; // the gallery does not cover the canvas
    m.textureOffsetX = 397;
    m.textureOffsetY = 330;
    m.setDefaultPath = SetDefaultShapeSetPath;
    m.drawPage = DrawShapeSetPage;
    m.openLibrary = OpenSet;
    m.apply = ApplyCell;
    m.createTooltips = CreateShapeTypeTooltips;
    m.lastRow = kLastRow;
    m.pageRows = 1;
    m.extendShrinksOthers = 0;
    m.shrinkKeepsRow = 1;
    m.holdsPointer = HoldsPointer;
    m.rightClick = RightClick;
    m.key = Key;
    m.cellsPerRow = kCellsPerRow;
    m.normalCellCount = kCellsPerRow;
    m.extendedCellCount = 6 * kCellsPerRow;
    return m;
}

PresetStripState InitialState(const PresetStripMember &member) {
    PresetStripState s{};
    s.member = &member;
    s.rowCount = kLastRow;
    return s;
}

} // namespace

const PresetStripMember kShapeTypeGalleryMember = MakeMember();
PresetStripState ShapeTypeGallery = InitialState(kShapeTypeGalleryMember);
int &ShapeTypeRow = ShapeTypeGallery.scrollRow;

LRESULT CALLBACK ShapeTypeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The focus going to a window outside the gallery (a dialog, another program) lets the
    // pointer go, so it can follow; the gallery's own scroll bars keep it held.
    if (message == WM_KILLFOCUS && ConfinedCursorWindow() == window) {
        const HWND to = static_cast<HWND>(wParam);
        if (to != window && !(to && IsChild(window, to)))
            ConfineCursorToWindow(0);
    }
    return PresetStripProc(ShapeTypeGallery, window, message, wParam, lParam);
}

void RegisterShapeTypeWnd(HINSTANCE instance) {
    RegisterPresetStripClass(instance, kShapeTypeGalleryMember, ShapeTypeWndProc);
}

HWND CreateShapeTypeWnd(HINSTANCE instance, HWND mainWindow) {
    return CreatePresetStrip(instance, mainWindow, ShapeTypeGallery, kShapeTypeGalleryMember);
}

void ExtendShapeTypeWnd(HWND) {
    ExtendPresetStrip(ShapeTypeGallery);
}

void ShrinkShapeTypeWnd(HWND) {
    ShrinkPresetStrip(ShapeTypeGallery);
}

void RedrawShapeTypeCells(HWND) {
    RedrawPresetStripCells(ShapeTypeGallery);
}

void SelectShapeType(int cell) {
    // A set that cannot be read stops the pick at the first read: its one message is shown.
    uint32_t base = 0;
    if (!ReadFileFirstDword(&base, ShapeSetPath))
        return;
    const int n = cell + ShapeTypeRow * kCellsPerRow;
    const int typeId = ReadShapeSetSlotTypeId(n);
    if (typeId == 0)
        return;
    // A type id of 20000 or more names no shape: nothing is loaded.
    if (typeId >= 20000)
        return;
    const int kind = typeId < 10000 ? 1 : 2;
    // Set numbers are hundreds: the base keeps a shape index within the int range.
    const int64_t index = int64_t(base) + n;
    if (index >= 0 && index <= INT32_MAX)
        ShapePanelTakePickedShape(int(index), kind);
}
