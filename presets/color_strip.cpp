// The colour preset strip "CshdWnd": 44 x 44 colour cells above the page, on the preset strip
// pattern, with a toggle to the texture strip in the Text task. Its tooltip builder serves the
// texture strip too (same geometry, same flags).
#include <cstring>

#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/color_strip.h"
#include "presets/preset_strip.h"
#include "presets/presets.h"

// Runs the colour strip by giving the shared preset strip code a table, kCshdStripMember, and one
// state record, CshdStrip. Messages enter at CshdWndProc and go on to PresetStripProc; the table's
// function pointers lead back here for applying a cell, dropping on it and toggling. What remains
// local is the toggle button, whose enabled state, picture and tooltip have to change together,
// and the change-over to the texture strip. These variables are global, so there can be one such
// strip at a time.
int CshdWndExtended = 0;
int CshdDraggedSlot = 0;
PresetStripState CshdStrip = {};

namespace {

// A button of the strip: its place, its role, its N, F and S pictures and whether it starts
// enabled; every button has a tool.
struct Pictures {
    const char *n, *f, *s;
};
constexpr StripButtonSpec Button(int x, int y, int w, int h, StripButtonRole role, Pictures p, int enabled) {
    return {x, y, w, h, role, {p.n, p.f, p.s}, enabled, 1};
}
constexpr Pictures kShrk = {"COMMON\\SHRKN.BMP", "COMMON\\SHRKF.BMP", "COMMON\\SHRKS.BMP"};
constexpr Pictures kTogl = {"COMMON\\TOGLN.BMP", "COMMON\\TOGLF.BMP", "COMMON\\TOGLS.BMP"};
constexpr Pictures kNewo = {"COMMON\\NEWON.BMP", "COMMON\\NEWOF.BMP", "COMMON\\NEWOS.BMP"};
constexpr Pictures kLoad = {"COMMON\\LOADN.BMP", "COMMON\\LOADF.BMP", "COMMON\\LOADS.BMP"};
constexpr Pictures kSave = {"COMMON\\SAVEN.BMP", "COMMON\\SAVEF.BMP", "COMMON\\SAVES.BMP"};
constexpr Pictures kPino = {"COMMON\\PINON.BMP", "COMMON\\PINOF.BMP", "COMMON\\PINOS.BMP"};
constexpr Pictures kExtd = {"COMMON\\EXTDN.BMP", "COMMON\\EXTDF.BMP", "COMMON\\EXTDS.BMP"};

// These are the toggle's places, counted from 1, in the two button lists of kCshdStripMember:
// sixth when extended, second when normal. Reordering either list means changing them too.
constexpr int kToggleExtendedId = 6;
constexpr int kToggleNormalId = 2;

int IsColorSlotFull(int slot) {
    ColorFillRecord scratch{};
    return ReadColorShader(slot, &scratch) && IsColorPresetFilled(scratch) ? 1 : 0;
}

void ApplyCell(PresetStripState &, int, int slot) {
    // The word the canvas keeps may be stale: the keys went to the strip.
    ReadModifierKeys();
    ApplyColorPreset(slot);
}

// Only a drop that changed the library gives 1; a refused store and a drop with nothing to do both
// give 0.
int DropOnCell(PresetStripState &strip, int targetSlot) {
    const int result = ColorStripDrop(strip.window, targetSlot, strip.sourceSlot);
    return result == kColorDropStored || result == kColorDropCopied ? 1 : 0;
}

void Toggle(PresetStripState &) {
    ToggleColorToTextureStrip();
}

// Only the place and size are filled in; the other fields stay zero.
ButtonEntry RowOf(const StripButtonSpec &spec) {
    ButtonEntry row{};
    row.x = spec.x;
    row.y = spec.y;
    row.width = spec.width;
    row.height = spec.height;
    return row;
}

// The tooltip flag of a button, the strip's own once it exists.
int TooltipFlag(int extended, int id) {
    // Before the strip has its member the table's starting value is used; afterwards the run-time
    // flags, which SetCshdToggleTooltips changes. The flag arrays are indexed by the id itself,
    // the button lists by id - 1.
    if (CshdStrip.member)
        return extended ? CshdStrip.extendedTooltipFlags[id] : CshdStrip.normalTooltipFlags[id];
    const StripButtonSpec &spec =
        extended ? kCshdStripMember.extendedButtons[id - 1] : kCshdStripMember.normalButtons[id - 1];
    return spec.tooltip;
}

HWND BuildTooltip(HWND window, int extended) {
    HWND tooltip = CreateBarTooltip(window);
    if (!tooltip)
        return 0;
    const int count = extended ? kCshdStripMember.extendedButtonCount : kCshdStripMember.normalButtonCount;
    const int section = extended ? kTooltipCshdExtd : kTooltipCshdShrk;
    // Text slots are counted by tools added, not by id, so a button left out takes no slot. The
    // toggle is last in both lists, at text slot 5 extended and 1 normal, so leaving it out shifts
    // no other text.
    int text = 0;
    for (int id = 1; id <= count; ++id) {
        if (!TooltipFlag(extended, id))
            continue;
        const StripButtonSpec &spec =
            extended ? kCshdStripMember.extendedButtons[id - 1] : kCshdStripMember.normalButtons[id - 1];
        AddBarTool(tooltip, window, RowOf(spec), UINT(id), TooltipSlotText(section, text++));
    }
    return tooltip;
}

} // namespace

// Both views share their top left corner and width; the extended one is 243 high instead of 72 and
// adds the new, load, save and pin buttons. The toggle starts disabled in both, until
// EnableCshdWnd turns it on.
const PresetStripMember kCshdStripMember = {
    .className = "CshdWnd",
    .normalPlace = {146, 73, 583, 72},
    .extendedPlace = {146, 73, 583, 243},
    .normalCells = {9, 13, 51, 58, 44, 44},
    .extendedCells = {9, 13, 51, 58, 44, 44},
    .firstCellId = kCshdFirstCellId,
    .normalButtonCount = 2,
    .extendedButtonCount = 6,
    .normalButtons =
        {
            Button(545, 38, 32, 29, StripButtonRole::kExtend, kShrk, 1),
            Button(545, 6, 32, 29, StripButtonRole::kToggle, kTogl, 0),
        },
    .extendedButtons =
        {
            Button(544, 79, 35, 35, StripButtonRole::kNew, kNewo, 1),
            Button(544, 119, 35, 35, StripButtonRole::kLoad, kLoad, 1),
            Button(544, 159, 35, 35, StripButtonRole::kSave, kSave, 1),
            Button(549, 203, 30, 30, StripButtonRole::kPin, kPino, 1),
            Button(545, 38, 32, 29, StripButtonRole::kShrink, kExtd, 1),
            Button(545, 6, 32, 29, StripButtonRole::kToggle, kTogl, 0),
        },
    .normalBar = {522, 6, 16, 60},
    .extendedBar = {522, 13, 16, 218},
    .ownerCode = kRBEditColors,
    .pendingMode = kPendingColorPreset,
    .extendedFlag = &CshdWndExtended,
    .draggedSlot = &CshdDraggedSlot,
    .canvasDrop = nullptr,
    .canvasDropSlot = nullptr,
    .passMouseAlways = 1, // a drag begun on the canvas always goes on over the strip
    .endsPlacementModes = 1,
    .endPendingPlacement = nullptr,
    .bringToTopOnPress = 1,
    .killFocusClearsPressed = 0,
    .dropBeforeClick = 1, // a store or copy comes before the click
    .clipShape = StripClipShape::kLeftAndBelow,
    .textureOffsetX = 397,
    .textureOffsetY = 330,
    .helpContext = 15,
    .setDefaultPath = SetDefaultColorShaderPath,
    .drawPage = DrawColorShaderPage,
    .isSlotFull = IsColorSlotFull,
    .newLibrary = NewColorShaderFile,
    .openLibrary = OpenColorShaderFile,
    .saveLibraryCopy = SaveColorShaderFileCopy,
    .apply = ApplyCell,
    .drop = DropOnCell,
    .endButtonUp = nullptr,
    .toggle = Toggle,
    .createTooltips = CreateCshdTooltips,
    .cellPressed = nullptr,
    .paintExtras = nullptr,
};

LRESULT CALLBACK CshdWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A drag from another panel that ends here stores only: whatever was pressed here before
    // (and released elsewhere) is no click.
    if (message == WM_LBUTTONUP && ColorStoreDragActive())
        CshdStrip.pressedId = 0;
    return PresetStripProc(CshdStrip, window, message, wParam, lParam);
}

void RegisterCshdWnd(HINSTANCE instance) {
    RegisterPresetStripClass(instance, kCshdStripMember, CshdWndProc);
}

HWND CreateCshdWnd(HINSTANCE instance, HWND mainWindow) {
    return CreatePresetStrip(instance, mainWindow, CshdStrip, kCshdStripMember);
}

// The handle is not used: CshdStrip holds the only strip, here and in ShrinkCshdWnd.
void ExtendCshdWnd(HWND) {
    ExtendPresetStrip(CshdStrip);
}

void ShrinkCshdWnd(HWND) {
    ShrinkPresetStrip(CshdStrip);
}

// Turns the toggle button on or off in three steps: the button's state, its picture, and the
// tooltips, which are rebuilt so that a disabled toggle has no tool.
void EnableCshdWnd(HWND strip, int enable) {
    PresetStripState &s = CshdStrip;
    EnablePresetStripButtons(s, StripButtonRole::kToggle, enable ? 1 : 0);
    // Drawing needs the live strip window, and only the toggle of the view now showing is drawn or
    // wiped. The erase call takes an index counted from 0, hence id - 1.
    if (s.window && strip == s.window) {
        const int id = s.extended ? kToggleExtendedId : kToggleNormalId;
        if (enable)
            DrawPresetStripItem(s, id, 0);
        else
            EraseButtonToMenuBackground(s.window, PresetStripButtons(s), id - 1);
    }
    SetCshdToggleTooltips(s.window ? s.window : strip, enable, &s.extendedTooltip, &s.normalTooltip);
}

void CreateCshdTooltips(HWND window, HWND *extendedTooltip, HWND *normalTooltip) {
    // Either pointer may be null when that tooltip is not wanted. A null window stores null
    // handles.
    if (extendedTooltip)
        *extendedTooltip = window ? BuildTooltip(window, 1) : HWND(0);
    if (normalTooltip)
        *normalTooltip = window ? BuildTooltip(window, 0) : HWND(0);
}

void SetCshdToggleTooltips(HWND window, int enable, HWND *extendedTooltip, HWND *normalTooltip) {
    if (extendedTooltip) {
        CloseTooltip(*extendedTooltip);
        *extendedTooltip = 0;
    }
    if (normalTooltip) {
        CloseTooltip(*normalTooltip);
        *normalTooltip = 0;
    }
    // The flags must be set before the tooltips are built again, since BuildTooltip reads them
    // through TooltipFlag. The old tooltips are closed first, so their handles are not lost when
    // new ones overwrite them.
    CshdStrip.extendedTooltipFlags[kToggleExtendedId] = enable ? 1 : 0;
    CshdStrip.normalTooltipFlags[kToggleNormalId] = enable ? 1 : 0;
    CreateCshdTooltips(window, extendedTooltip, normalTooltip);
}

void ToggleColorToTextureStrip() {
    // With the colour panel current, the panel is switched instead of the strip alone. The first
    // test keeps two null handles from counting as a match.
    if (CurrentMainPanel && CurrentMainPanel == PanelWindows[kPanelColorWnd]) {
        SwitchColorToTexturePanel();
        return;
    }
    HWND textures = PanelWindows[kPanelTshdWnd];
    if (!textures)
        return;
    // An extended colour strip opens the texture strip extended as well, and a pin is carried
    // over. An unpinned strip leaves TshdStrip.pinned as it is.
    if (CshdStrip.extended) {
        const int pinned = CshdStrip.pinned;
        ExtendTshdWnd(textures);
        if (pinned)
            TshdStrip.pinned = 1;
    }
    SwapStripWindow(&CurrentSecondBar, textures);
    BringWindowToTop(textures);
    ShowWindow(textures, SW_SHOW);
}
