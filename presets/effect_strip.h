// The effect strips: picture strips of the effect catalogues (100 slots, ten to a row) below or
// above the page, members of the preset strip pattern (presets/preset_strip.h). This header
// holds what they share (layout, row limits, tooltips, the current graphic-effect catalogue)
// and the object in and out effect strips "FontSubWnd" and "OutAniWnd", which write a picked
// effect into the working effect entry of the panel that opened them. Internal to presets/
// (and its tests). User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "presets/preset_strip.h"

// ---- Shared layout -----------------------------------------------------------------------------
constexpr int kEffectStripSlots = 100;
constexpr int kEffectStripLastRow = kEffectStripSlots / 10 - 1;      // 9: the normal view's last row
constexpr int kEffectStripLastExtendedRow = kEffectStripLastRow - 3; // 6: rows 6..9 visible
constexpr StripPlace kEffectStripNormalPlace = {0, 650, 729, 72};
constexpr StripPlace kEffectStripExtendedPlace = {0, 442, 729, 280};
constexpr StripCellGrid kEffectStripCells = {7, 15, 66, 69, 59, 45};
constexpr StripPlace kEffectStripNormalBar = {669, 6, 16, 60};
constexpr StripPlace kEffectStripExtendedBar = {669, 14, 16, 252};

// A member with the effect strips' common rows filled in: the places, cells, bars and row
// limits above, one row per page step, the row kept on shrinking, no drops and no pick of a
// pending mode. The caller adds its buttons and operations.
PresetStripMember EffectStripMemberBase(const char *className);

// ---- Tooltips ----------------------------------------------------------------------------------
// The effect strips' tools: extended view shrink, toggle, load and user make; normal view extend
// and toggle; each with a flag (the user-make tool's is set by RebuildEffectStripTooltip). The
// k-th added tool of a control takes line k of its section ("EshdExtd", "EshdShrk").
enum EffectStripTool : int {
    kEffectToolShrink,
    kEffectToolToggle,
    kEffectToolLoad,
    kEffectToolUserMake,
    kEffectToolExtend,
    kEffectToolNormalToggle,
    kEffectToolCount
};
extern int EffectStripToolFlags[kEffectToolCount];
void CreateEffectStripTooltips(HWND window, HWND *extendedTooltip, HWND *normalTooltip);
// The extended control closed and made again with the user-make tool shown or not.
void RebuildEffectStripTooltip(HWND window, int userMakeShown, HWND *extendedTooltip);

// ---- The current graphic-effect catalogue --------------------------------------------------------
// Its path (the default SYSTEM0.EFG while none is set) and the base number read last.
std::string CurrentGraphicEffectCatalog();
extern int GraphicEffectCatalogBase;

// ---- Object in and out effect strips ------------------------------------------------------------
// The code a picked slot stores. Graphic kind: slot + base, slots 0, 1 and 99 of each hundred as
// they are. Object kind: the negated slot + base, slots 0 and 99 of each hundred without the
// base. Only the low 16 bits are kept.
int16_t ObjectEffectCodeOfSlot(int graphicKind, int slot, uint32_t base);

struct ObjectEffectStrip {
    PresetStripState strip;
    int in;                  // 1: the in strip, 0: the out strip
    int graphicKind;         // 0: the strip's object effect catalogue, 1: the graphic-effect one
    uint32_t objectBase;     // the object effect catalogue's base number read last
    char *objectCatalog;     // ObjectInCatalogPath or ObjectOutCatalogPath
    const char *defaultName; // SYSTEM0.EFI or SYSTEM0.EFO in the SYS folder
};
extern ObjectEffectStrip FontSubStrip; // in effects
extern ObjectEffectStrip OutAniStrip;  // out effects
extern const PresetStripMember kFontSubStripMember;
extern const PresetStripMember kOutAniStripMember;

LRESULT CALLBACK FontSubWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK OutAniWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The views: extending holds the pointer in the larger strip; shrinking (also by another
// panel) frees it and keeps the row. ShrinkFontSubWnd and ShrinkOutAniWnd: presets/presets.h.
void ExtendFontSubWnd(HWND strip);
void ExtendOutAniWnd(HWND strip);
// Switches between the object effect and the graphic-effect catalogue: row 0, the user-make
// button and tool shown exactly in the graphic kind; the cells are redrawn.
void ToggleFontSubCatalog();
void ToggleOutAniCatalog();
void DrawFontSubCells(HWND strip);
void DrawOutAniCells(HWND strip);
// Stores the code of slot n in the popup owner's (EffectGalleryOwner) working in or out entry
// and refreshes the owner. Nothing is stored when the catalogue's base number cannot be read
// (its path is shown) or the owner is none of the text, picture, shape and video panels.
void SetObjectInEffectFromStrip(int n);
void SetObjectOutEffectFromStrip(int n);
// Hides the strip and gives the bottom of the window back to the owner's strip.
void CloseObjectEffectStrip(HWND strip);

// ---- The image-effect picture strip ------------------------------------------------------------
// "ImshWnd": picks the mask picture of the picture fill that the panel of owner code
// GraphicEffectPickerOwner (panels/panels.h: 1 image, 2 background, 3 texture) edits. Opened by
// OpenMaskPictureStrip (presets/presets.h); ShrinkImshWnd there too.
PresetStripState &ImageEffectStrip();
LRESULT CALLBACK ImshWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ExtendImshWnd(HWND strip);
void RedrawImshCells(HWND strip);
// The owner's mask picture becomes the current graphic-effect catalogue's base number + slot
// (16 bits) and the owner's mask thumbnail and preview are redrawn. Nothing is stored when the
// base cannot be read (its path is shown) or the owner code is none of 1..3.
void ApplyImageEffectPicture(int slot);
// Back to the normal view, the pointer freed, the strip hidden and the owner task's own strip
// (clip-art, background or text-style) shown on top again.
void CloseImshWnd();
