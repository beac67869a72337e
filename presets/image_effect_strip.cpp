// The image-effect picture strip "ImshWnd": the picker of the mask picture of a picture fill.
// It shows the current graphic-effect catalogue below the page like the other effect strips
// (a member of the preset strip pattern) and is opened by the image, background and texture
// panels. A click on a picture writes the picture's number into the mask picture of the record
// that panel edits, refreshes the panel and closes the strip, giving the bottom of the window
// back to the task's own strip. While the strip is shown it holds the pointer; every way out
// frees it again.
#include <cstdint>
#include <string>

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "panels/panels.h"
#include "panels/texture_panel.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/effect_strip.h"
#include "presets/presets.h"

int ImshWndExtended = 0;

namespace {

PresetStripState ImshStrip{};

struct Pictures {
    const char *n, *f, *s;
};
constexpr StripButtonSpec Button(int x, int y, int w, int h, StripButtonRole role, Pictures p) {
    return StripButtonSpec{x, y, w, h, role, {p.n, p.f, p.s}, 1, 1};
}
constexpr Pictures kExtd = {"COMMON\\EXTDN.BMP", "COMMON\\EXTDF.BMP", "COMMON\\EXTDS.BMP"};
constexpr Pictures kShrk = {"COMMON\\SHRKN.BMP", "COMMON\\SHRKF.BMP", "COMMON\\SHRKS.BMP"};
constexpr Pictures kLoad = {"COMMON\\LOADN.BMP", "COMMON\\LOADF.BMP", "COMMON\\LOADS.BMP"};
constexpr Pictures kUmake = {"COMMON\\UMAKEN.BMP", "COMMON\\UMAKEF.BMP", "COMMON\\UMAKES.BMP"};

// ---- The panels that open the strip ------------------------------------------------------------
struct Owner {
    ImageFillRecord *(*record)();
    PanelIndex panel;
    PanelIndex lowerStrip; // the task's strip, shown again on close
    void (*maskThumb)(HWND);
    int (*preview)(HWND);
};

ImageFillRecord *ImageRecord() {
    return &ImgePanelWorkParams.fill;
}
ImageFillRecord *BackgroundRecord() {
    return &BkgrPanelFill;
}
ImageFillRecord *TextureRecord() {
    return &TxturePanelWorkFill;
}

// Indexed by owner code - 1: the image panel, the background panel, the texture panel.
const Owner kOwners[] = {
    {ImageRecord, kPanelImgeWnd, kPanelClipWnd, ImgePanelDrawMaskThumb, ImgePanelUpdatePreview},
    {BackgroundRecord, kPanelBkgrWnd, kPanelBshdWnd, BkgrPanelDrawMaskThumb, BkgrPanelUpdatePreview},
    {TextureRecord, kPanelTxtureWnd, kPanelFshdWnd, TxturePanelDrawMaskThumb, TxturePanelUpdatePreview},
};

const Owner *CurrentOwner() {
    const int code = GraphicEffectPickerOwner;
    return code >= 1 && code <= 3 ? &kOwners[code - 1] : nullptr;
}

// ---- Member operations ---------------------------------------------------------------------------
void ApplyCell(PresetStripState &, int, int slot) {
    ApplyImageEffectPicture(slot);
    CloseImshWnd();
}

int HoldsPointer(PresetStripState &s) {
    return s.window && IsWindowVisible(s.window) ? 1 : 0;
}

void CreateTooltips(HWND window, HWND *extendedTooltip, HWND *normalTooltip) {
    // This strip always shows its user-make button, so its tool is made whatever the object
    // effect strips have set the shared flag to.
    const int userMake = EffectStripToolFlags[kEffectToolUserMake];
    EffectStripToolFlags[kEffectToolUserMake] = 1;
    CreateEffectStripTooltips(window, extendedTooltip, normalTooltip);
    EffectStripToolFlags[kEffectToolUserMake] = userMake;
}

void RightClick(PresetStripState &, int, int) {
    EndPlacementModes();
    CloseImshWnd();
}

int Key(PresetStripState &, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        CloseImshWnd();
        if (EditCanvasWindow)
            SetTimer(EditCanvasWindow, kCanvasRepaintTimer, 1, nullptr);
    }
    // No key reaches the canvas while the strip waits for a pick.
    return 1;
}

PresetStripMember MakeMember() {
    PresetStripMember m = EffectStripMemberBase("ImshWnd");
    m.normalButtonCount = 1;
    m.normalButtons[0] = Button(691, 6, 32, 29, StripButtonRole::kExtend, kExtd);
    m.extendedButtonCount = 3;
    m.extendedButtons[0] = Button(691, 214, 32, 29, StripButtonRole::kShrink, kShrk);
    m.extendedButtons[1] = Button(691, 70, 35, 35, StripButtonRole::kLoad, kLoad);
    m.extendedButtons[2] = Button(691, 12, 35, 35, StripButtonRole::kRebuild, kUmake);
    m.extendedFlag = &ImshWndExtended;
    m.drawPage = DrawGraphicEffectCatalogPage;
    m.openLibrary = OpenGraphicEffectCatalog;
    m.apply = ApplyCell;
    m.createTooltips = CreateTooltips;
    m.holdsPointer = HoldsPointer;
    m.rebuildLibrary = RebuildUserEffectCatalogs;
    m.rightClick = RightClick;
    m.key = Key;
    return m;
}

const PresetStripMember kImshStripMember = MakeMember();

} // namespace

PresetStripState &ImageEffectStrip() {
    return ImshStrip;
}

// ---- Window ----------------------------------------------------------------------------------------
LRESULT CALLBACK ImshWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PresetStripProc(ImshStrip, window, message, wParam, lParam);
}

void RegisterImshWnd(HINSTANCE instance) {
    RegisterPresetStripClass(instance, kImshStripMember, ImshWndProc);
}

HWND CreateImshWnd(HINSTANCE instance, HWND mainWindow) {
    ImshStrip.member = &kImshStripMember;
    ImshStrip.rowCount = kEffectStripLastRow;
    return CreatePresetStrip(instance, mainWindow, ImshStrip, kImshStripMember);
}

// ---- Views ---------------------------------------------------------------------------------------
void ExtendImshWnd(HWND) {
    ExtendPresetStrip(ImshStrip);
}

void ShrinkImshWnd(HWND) {
    ShrinkPresetStrip(ImshStrip);
}

void RedrawImshCells(HWND) {
    RedrawPresetStripCells(ImshStrip);
}

// ---- Pick, open and close --------------------------------------------------------------------------
void ApplyImageEffectPicture(int slot) {
    const Owner *owner = CurrentOwner();
    if (!owner)
        return;
    // A catalogue whose base cannot be read stores nothing: ReadFileFirstDword has shown its
    // path, and a number made with another catalogue's base would name the wrong picture.
    uint32_t base = 0;
    const std::string catalog = CurrentGraphicEffectCatalog();
    if (!ReadFileFirstDword(&base, catalog.c_str()))
        return;
    GraphicEffectCatalogBase = static_cast<int>(base);
    ImageFillRecord copy = *owner->record();
    copy.maskPicture = static_cast<int16_t>(static_cast<uint16_t>(base + uint32_t(slot)));
    *owner->record() = copy;
    HWND panel = PanelWindows[owner->panel];
    owner->maskThumb(panel);
    owner->preview(panel);
}

void CloseImshWnd() {
    // The extended strip goes back to its normal view with whatever else is extended.
    ShrinkExtendedPanel();
    ConfineCursorToWindow(0);
    if (ImshStrip.window)
        ShowWindow(ImshStrip.window, SW_HIDE);
    if (const Owner *owner = CurrentOwner())
        if (HWND lower = PanelWindows[owner->lowerStrip])
            ShowAndRaiseWindow(lower);
}

void OpenMaskPictureStrip(int target) {
    GraphicEffectPickerOwner = target;
    ShrinkExtendedPanel();
    HWND strip = ImshStrip.window;
    if (!strip)
        return;
    ShowWindow(strip, SW_SHOW);
    SetWindowPos(strip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ConfineCursorToWindow(strip);
    // The pointer starts over the strip's cells, where the choice is made.
    RECT r{};
    GetWindowRect(strip, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}
