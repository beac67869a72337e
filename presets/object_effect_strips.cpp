// The object in and out effect strips, "FontSubWnd" and "OutAniWnd": one design built twice on
// the preset strip pattern. Each shows its own object effect catalogue (SYSTEM0.EFI or
// SYSTEM0.EFO) or the current graphic-effect catalogue; a click on a picture writes the effect
// code into the in or out entry of the panel that opened the strip and closes the strip. While
// a strip is shown it holds the pointer; every way out of it frees the pointer again.
#include <cstdio>

#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "media/media.h"
#include "pages/pages.h"
#include "panels/font_panel.h"
#include "panels/panels.h"
#include "panels/picture_panel.h"
#include "panels/shape_panel.h"
#include "platform/controls/control.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/effect_strip.h"
#include "presets/presets.h"

// Both strips run through the same functions; an ObjectEffectStrip state and a PresetStripMember
// table of hooks tell them apart. The window procedures pass their messages on with the matching
// state, and the hooks get back to the strip from the state's address or the window handle. A pick
// goes from ApplyCell to SetEffectFromStrip, which reads the base of the shown catalogue, finds
// the panel held in EffectGalleryOwner through kOwners, writes the code and refreshes that panel.
// EffectGalleryOwner must therefore name the panel before a pick or a close. graphicKind decides
// which catalogue is drawn, opened and picked from, and Toggle flips it.
int FontSubWndExtended = 0;
int OutAniWndExtended = 0;

// Graphic codes are positive and object codes are the same sum negated in 16 bits. With base 100,
// slot 5 gives 105 as a graphic effect and 0x10000 - 105 = 65431, read as -105, as an object
// effect. The plain slots of each hundred ignore the base, so slot 99 gives 99 or -99. Slot 1 is
// plain in the graphic catalogue only. Slot 0 gives 0 in both, because 0x10000 is cut to 16 bits.
int16_t ObjectEffectCodeOfSlot(int graphicKind, int slot, uint32_t base) {
    const int within = slot % 100;
    if (graphicKind) {
        const bool plain = within == 0 || within == 1 || within == 99;
        return static_cast<int16_t>(static_cast<uint16_t>(uint32_t(slot) + (plain ? 0u : base)));
    }
    const bool plain = within == 0 || within == 99;
    const uint32_t value = (uint32_t(slot) + (plain ? 0u : base)) & 0xFFFFu;
    return static_cast<int16_t>(static_cast<uint16_t>(0x10000u - value));
}

namespace {

struct Pictures {
    const char *n, *f, *s;
};
constexpr StripButtonSpec Button(int x, int y, int w, int h, StripButtonRole role, Pictures p,
                                 int enabled = 1) {
    return StripButtonSpec{x, y, w, h, role, {p.n, p.f, p.s}, enabled, 1};
}
constexpr Pictures kExtd = {"COMMON\\EXTDN.BMP", "COMMON\\EXTDF.BMP", "COMMON\\EXTDS.BMP"};
constexpr Pictures kShrk = {"COMMON\\SHRKN.BMP", "COMMON\\SHRKF.BMP", "COMMON\\SHRKS.BMP"};
constexpr Pictures kTogl = {"COMMON\\TOGLN.BMP", "COMMON\\TOGLF.BMP", "COMMON\\TOGLS.BMP"};
constexpr Pictures kLoad = {"COMMON\\LOADN.BMP", "COMMON\\LOADF.BMP", "COMMON\\LOADS.BMP"};
constexpr Pictures kUmake = {"COMMON\\UMAKEN.BMP", "COMMON\\UMAKEF.BMP", "COMMON\\UMAKES.BMP"};
// Toggle and MakeMember both index the button array with this number less one, so the area
// repainted on a toggle follows the button if it moves in the array.
constexpr int kUserMakeButton = 4; // extended view, 1-based

// Compares addresses, so it must be given the strip member of one of the two global objects; a
// copy of the out strip's state would be taken for the in strip.
ObjectEffectStrip &Of(PresetStripState &s) {
    return &s == &OutAniStrip.strip ? OutAniStrip : FontSubStrip;
}

// For the hooks that receive just a window. A zero handle is turned down, otherwise it would match
// a strip whose window does not exist yet.
ObjectEffectStrip *OfWindow(HWND window) {
    for (ObjectEffectStrip *e : {&FontSubStrip, &OutAniStrip})
        if (window && e->strip.window == window)
            return e;
    return nullptr;
}

// An empty path falls back to the default file in the system folder, the same path SetDefaultPaths
// writes.
std::string ObjectCatalog(const ObjectEffectStrip &e) {
    if (e.objectCatalog[0])
        return e.objectCatalog;
    return std::string(GetSysFolder()) + "\\" + e.defaultName;
}

// ---- The panels that open the strips ---------------------------------------------------------
struct Owner {
    // Kept as an index, not a handle: the windows are looked up in PanelWindows at each call, so
    // the table can be constant.
    PanelIndex panel;
    PanelIndex lowerStrip; // shown again on close (kPanelCount: none)
    // May return null; the pick then stores nothing.
    EffectSet *(*effects)();
    void (*sync)();
    void (*valueButtons)(HWND);
    // The second argument is the strip's in flag: 1 for the in entry, 0 for the out entry.
    void (*clearSound)(HWND, int);
    void (*thumbs)(HWND);
    void (*endHover)(HWND);
};

EffectSet *VideoEffects() {
    return &VideoWndWorkRecord.effects;
}
void FontEndHover(HWND panel) {
    FontPanelSetHoverButton(panel, 0);
}
void ShapeEndHover(HWND panel) {
    ShapePanelSetHoverButton(panel, 0);
}
// The picture panel puts its lit button out on the framework's hover end.
void ImageEndHover(HWND panel) {
    SendMessageA(panel, kPanelHoverEnd, 0, 0);
}

// The rows are filled by position and must follow the field order of Owner. The video row has no
// lower strip and no hover end, which CloseObjectEffectStrip tests for.
const Owner kOwners[] = {
    {kPanelFontWnd, kPanelFshdWnd, FontPanelAnimEffectSet, FontPanelSyncButtons,
     FontPanelDrawEffectValueButtons, FontPanelClearEffectSound, FontPanelDrawEffectThumbs, FontEndHover},
    {kPanelImgeWnd, kPanelClipWnd, ImgePanelAnimEffectSet, ImgePanelSyncButtons,
     ImgePanelDrawEffectValueButtons, ImgePanelClearEffectSound, ImgePanelDrawEffectThumbs, ImageEndHover},
    {kPanelShapeWnd, kPanelSshdWnd, ShapePanelAnimEffectSet, ShapePanelSyncButtons,
     ShapePanelDrawEffectValueButtons, ShapePanelClearEffectSound, ShapePanelDrawEffectThumbs, ShapeEndHover},
    {kPanelVideoWnd, kPanelCount, VideoEffects, VideoWndUpdateButtons, VideoWndDrawAnimValues,
     VideoWndClearAnimSound, VideoWndDrawAnimThumbs, nullptr},
};

// The zero test keeps a missing owner from matching a panel whose PanelWindows entry is zero.
const Owner *OwnerOf(HWND window) {
    if (!window)
        return nullptr;
    for (const Owner &o : kOwners)
        if (PanelWindows[o.panel] == window)
            return &o;
    return nullptr;
}

// ---- The pick ------------------------------------------------------------------------------------
void SetEffectFromStrip(ObjectEffectStrip &e, int n) {
    // A catalogue whose base cannot be read stores nothing: ReadFileFirstDword has shown its
    // path, and a code made with another catalogue's base would name the wrong effect.
    uint32_t base = 0;
    // The base is read from the file again at each pick, so the code fits the catalogue chosen at
    // that moment.
    const std::string catalog = e.graphicKind ? CurrentGraphicEffectCatalog() : ObjectCatalog(e);
    if (!ReadFileFirstDword(&base, catalog.c_str()))
        return;
    if (e.graphicKind)
        GraphicEffectCatalogBase = static_cast<int>(base);
    else
        e.objectBase = base;
    HWND panel = EffectGalleryOwner;
    const Owner *owner = OwnerOf(panel);
    if (!owner)
        return;
    EffectSet *set = owner->effects();
    if (!set)
        return;
    // A reference into the panel's own set, so the writes below change it directly. A code of 0
    // meets both tests that follow: an entry without an effect is reset whichever kind is picked,
    // while going from -105 to -120 resets nothing.
    EffectDescriptor &entry = e.in ? set->in : set->out;
    // Moving between object effects (codes below 0) and mask effects (above 0) gives the entry
    // the other kind's speed and parameters; its sound stays.
    if (e.graphicKind && entry.code < 1)
        ResetEffectEntryForTransition(&entry);
    else if (!e.graphicKind && entry.code >= 0)
        ResetEffectEntryForObjectEffect(&entry);
    // Stored after the tests above, which need the old code to see whether the kind changes.
    entry.code = ObjectEffectCodeOfSlot(e.graphicKind, n, base);
    if (entry.code != 0) {
        owner->sync();
        owner->valueButtons(panel);
    } else {
        // No effect: the entry is cleared with its sound (whose name is released first).
        FreeSound(&entry.sound);
        InitEffectEntry(&entry);
        owner->clearSound(panel, e.in);
    }
    owner->thumbs(panel);
}

void FreePointer() {
    ConfineCursorToWindow(0);
}

// ---- Member operations ---------------------------------------------------------------------------
void ApplyCell(PresetStripState &s, int, int slot) {
    ObjectEffectStrip &e = Of(s);
    // The strip closes afterwards even when the pick stored nothing, for example because the
    // catalogue could not be read.
    SetEffectFromStrip(e, slot);
    FreePointer();
    CloseObjectEffectStrip(s.window);
}

// A hidden strip reports 0, and so does one whose parent is hidden, since IsWindowVisible looks at
// the parents too.
int HoldsPointer(PresetStripState &s) {
    return s.window && IsWindowVisible(s.window) ? 1 : 0;
}

// Opens a file of the kind now shown; 0 when the window is neither strip.
int OpenCatalog(HWND window) {
    ObjectEffectStrip *e = OfWindow(window);
    if (!e)
        return 0;
    if (e->graphicKind)
        return OpenGraphicEffectCatalog(window);
    return e->in ? OpenObjectInEffectCatalog(window) : OpenObjectOutEffectCatalog(window);
}

void Toggle(PresetStripState &s) {
    ObjectEffectStrip &e = Of(s);
    e.graphicKind = e.graphicKind ? 0 : 1;
    // The new kind doubles as the enable flag: rebuilding is offered on the graphic catalogue (1)
    // and not on the object one (0).
    EnablePresetStripButtons(s, StripButtonRole::kRebuild, e.graphicKind);
    if (s.window) {
        // Gets the address of the tooltip handle, so the handle is tested again after the call. In
        // the normal view the extended tooltip is then switched off.
        RebuildEffectStripTooltip(s.window, e.graphicKind, &s.extendedTooltip);
        if (s.extendedTooltip && !s.extended)
            SendMessageA(s.extendedTooltip, TTM_ACTIVATE, FALSE, 0);
        // The user-make button belongs to the extended view, so its rectangle alone is repainted
        // there, and without erasing.
        if (s.extended) {
            const ButtonEntry &b = s.extendedButtons[kUserMakeButton - 1];
            RECT r{b.x, b.y, b.x + b.width, b.y + b.height};
            InvalidateRect(s.window, &r, FALSE);
        }
    }
    // Back to the first row before the redraw, so that the other catalogue is shown from its
    // start.
    SetPresetStripRow(s, 0);
    RedrawPresetStripCells(s);
}

void CreateTooltips(HWND window, HWND *extendedTooltip, HWND *normalTooltip) {
    // A strip starts on its object catalogue: no user-make tool.
    EffectStripToolFlags[kEffectToolUserMake] = 0;
    CreateEffectStripTooltips(window, extendedTooltip, normalTooltip);
}

// The order matters for the graphic kind: the whole page first, then cell 0 on top. A page that
// starts further down has no such cell and is left alone.
void DrawCells(HWND window, int first, int count, ButtonEntry *cells) {
    ObjectEffectStrip *e = OfWindow(window);
    if (!e)
        return;
    if (!e->graphicKind) {
        DrawEffectCatalogPage(window, first, count, cells);
        return;
    }
    DrawGraphicEffectCatalogPage(window, first, count, cells);
    // The first cell of the graphic catalogue is "no effect": it shows the strip's own picture
    // for none, so both kinds look the same there.
    if (first == 0 && count > 0)
        DrawEffectCatalogPage(window, 0, 1, cells);
}

// Resets the graphic catalogue and the paths of both strips, whichever strip asked. Each
// objectCatalog buffer must hold at least 256 bytes; a longer path is cut.
void SetDefaultPaths() {
    SetDefaultGraphicEffectCatalogPath();
    for (ObjectEffectStrip *e : {&FontSubStrip, &OutAniStrip})
        std::snprintf(e->objectCatalog, 256, "%s\\%s", GetSysFolder(), e->defaultName);
}

void CloseFromStrip(PresetStripState &s) {
    FreePointer();
    CloseObjectEffectStrip(s.window);
}

void RightClick(PresetStripState &s, int, int) {
    EndPlacementModes();
    CloseFromStrip(s);
}

// Returns 1 for whatever message comes in, not just Escape. The canvas repaint is left to a timer,
// so it runs from a later message, after the strip has been hidden.
int Key(PresetStripState &s, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        CloseFromStrip(s);
        if (EditCanvasWindow)
            SetTimer(EditCanvasWindow, kCanvasRepaintTimer, 1, nullptr);
    }
    // No key reaches the canvas while a strip waits for a pick.
    return 1;
}

// Starts from the settings common to effect strips and overrides what differs here. The button
// counts must agree with the entries filled in below them.
PresetStripMember MakeMember(const char *className, int *extendedFlag) {
    PresetStripMember m = EffectStripMemberBase(className);
    m.normalButtonCount = 2;
    m.normalButtons[0] = Button(691, 6, 32, 29, StripButtonRole::kExtend, kExtd);
    m.normalButtons[1] = Button(691, 38, 32, 29, StripButtonRole::kToggle, kTogl);
    m.extendedButtonCount = 4;
    m.extendedButtons[0] = Button(691, 214, 32, 29, StripButtonRole::kShrink, kShrk);
    m.extendedButtons[1] = Button(691, 246, 32, 29, StripButtonRole::kToggle, kTogl);
    m.extendedButtons[2] = Button(691, 70, 35, 35, StripButtonRole::kLoad, kLoad);
    // Starts disabled to match the object catalogue a strip begins on; Toggle enables it.
    m.extendedButtons[kUserMakeButton - 1] = Button(691, 12, 35, 35, StripButtonRole::kRebuild, kUmake, 0);
    m.extendedFlag = extendedFlag;
    m.setDefaultPath = SetDefaultPaths;
    m.drawPage = DrawCells;
    m.openLibrary = OpenCatalog;
    m.apply = ApplyCell;
    m.toggle = Toggle;
    m.createTooltips = CreateTooltips;
    m.holdsPointer = HoldsPointer;
    m.rebuildLibrary = RebuildUserEffectCatalogs;
    m.rightClick = RightClick;
    m.key = Key;
    return m;
}

// The value-initialised state means no window, row 0 and the object catalogue. The address of
// member is kept, so it must outlive the strip and cannot be a temporary.
ObjectEffectStrip InitialStrip(const PresetStripMember &member, int in, char *catalog, const char *name) {
    ObjectEffectStrip e{};
    e.strip.member = &member;
    e.strip.rowCount = kEffectStripLastRow;
    e.in = in;
    e.objectCatalog = catalog;
    e.defaultName = name;
    return e;
}

} // namespace

const PresetStripMember kFontSubStripMember = MakeMember("FontSubWnd", &FontSubWndExtended);
const PresetStripMember kOutAniStripMember = MakeMember("OutAniWnd", &OutAniWndExtended);
// The 1 here and the 0 below are the in flag, which picks the entry a click writes and the object
// catalogue to open.
ObjectEffectStrip FontSubStrip = InitialStrip(kFontSubStripMember, 1, ObjectInCatalogPath, "SYSTEM0.EFI");
ObjectEffectStrip OutAniStrip = InitialStrip(kOutAniStripMember, 0, ObjectOutCatalogPath, "SYSTEM0.EFO");

// ---- Windows -------------------------------------------------------------------------------------
LRESULT CALLBACK FontSubWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The window class fixes the state, so no lookup by handle is needed.
    return PresetStripProc(FontSubStrip.strip, window, message, wParam, lParam);
}
LRESULT CALLBACK OutAniWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PresetStripProc(OutAniStrip.strip, window, message, wParam, lParam);
}

void RegisterFontSubWnd(HINSTANCE instance) {
    RegisterPresetStripClass(instance, kFontSubStripMember, FontSubWndProc);
}
HWND CreateFontSubWnd(HINSTANCE instance, HWND mainWindow) {
    return CreatePresetStrip(instance, mainWindow, FontSubStrip.strip, kFontSubStripMember);
}
void RegisterOutAniWnd(HINSTANCE instance) {
    RegisterPresetStripClass(instance, kOutAniStripMember, OutAniWndProc);
}
HWND CreateOutAniWnd(HINSTANCE instance, HWND mainWindow) {
    return CreatePresetStrip(instance, mainWindow, OutAniStrip.strip, kOutAniStripMember);
}

// ---- Views and catalogues ------------------------------------------------------------------------
void ExtendFontSubWnd(HWND) {
    // The window argument is ignored, here and in the wrappers below; each acts on its own global
    // strip.
    ExtendPresetStrip(FontSubStrip.strip);
}
void ShrinkFontSubWnd(HWND) {
    ShrinkPresetStrip(FontSubStrip.strip);
}
void ExtendOutAniWnd(HWND) {
    ExtendPresetStrip(OutAniStrip.strip);
}
void ShrinkOutAniWnd(HWND) {
    ShrinkPresetStrip(OutAniStrip.strip);
}
void ToggleFontSubCatalog() {
    Toggle(FontSubStrip.strip);
}
void ToggleOutAniCatalog() {
    Toggle(OutAniStrip.strip);
}
void DrawFontSubCells(HWND) {
    RedrawPresetStripCells(FontSubStrip.strip);
}
void DrawOutAniCells(HWND) {
    RedrawPresetStripCells(OutAniStrip.strip);
}
void SetObjectInEffectFromStrip(int n) {
    // Writes the effect only: unlike a click on a cell, this neither frees the pointer nor closes
    // the strip.
    SetEffectFromStrip(FontSubStrip, n);
}
void SetObjectOutEffectFromStrip(int n) {
    SetEffectFromStrip(OutAniStrip, n);
}

// Hides the window without destroying it, so its catalogue kind is still there at the next
// opening. It does not free the pointer; the hooks above do that before calling. With a null strip
// the panel is still put back in order.
void CloseObjectEffectStrip(HWND strip) {
    if (strip)
        ShowWindow(strip, SW_HIDE);
    HWND panel = EffectGalleryOwner;
    if (const Owner *owner = OwnerOf(panel)) {
        if (owner->endHover)
            owner->endHover(panel);
        // kPanelCount is ruled out first because it is no valid index into PanelWindows.
        if (owner->lowerStrip != kPanelCount && PanelWindows[owner->lowerStrip])
            ShowAndRaiseWindow(PanelWindows[owner->lowerStrip]);
    }
    // The text panel's thumbnail button stays pressed while its strip is open.
    if (FontPanel.pressed >= 1 && FontPanel.pressed <= kFontButtonCount)
        FontPanel.buttons[FontPanel.pressed - 1].state = 0;
}
