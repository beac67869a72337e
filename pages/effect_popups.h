// The page effect editing popups and what they call of each other: the page effects strip
// opens the timing and speed popups, the speed popup embeds an attribute popup, and the
// attribute popups hand Esc back to their owner.
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

// ---- Page effects strip "PgefWnd" ------------------------------------------------------------
// The strip's pressed cell or label (ids 10..18), read by the popups it opens.
extern int PgefPressedId;
// A thumbnail was clicked and a picture strip is open for the strip (the strips read it); the
// speed popup was opened from the strip (the popup clears it on Apply).
extern int PgefPickingEffect;
extern int PgefSpeedPopupOpen;

// ---- Timing popup "EdtmWnd" ------------------------------------------------------------------
// The panel that opened the popup (the strip, the effect editor, the default page panel or
// the object animation popup) and whether it edits the document defaults.
extern HWND PopupOwnerPanel;
extern int EditingDocumentDefaults;
// Opens the popup on the current page's in, act or out timing by the pressed label.
void PgefOpenTimingPopup();
void HideTimingPopup(HWND window);
// The strip's side of an edit: the defined time stored (clamped, the stored value returned)
// and, on Cancel, the timing record put back as it was when the popup opened.
int PgefStoreDefinedTime(int value);
void PgefRestoreTiming();

// ---- Effect speed popup "EspdWnd" -------------------------------------------------------------
// Opens the popup on the current page's effect set by the pressed label.
void PgefOpenSpeedPopup();
void CloseEffectSpeedPanel();

// ---- Attribute popups "AttrWnd" and "ObjAttrWnd" ---------------------------------------------
// The three 16-bit values each popup edits in place: an entry's words at offsets 8, 10, 12.
struct AttrPopupTargetRefs {
    uint16_t *channel;
    uint16_t *softness;
    uint16_t *direction;
};
struct ObjAttrPopupTargetRefs {
    uint16_t *colorKey;
    uint16_t *startTransparency;
    uint16_t *endTransparency;
};
extern AttrPopupTargetRefs AttrPopupTargets;
extern ObjAttrPopupTargetRefs ObjAttrPopupTargets;
// Registers the class and shows the popup at the parent's client point; its window.
HWND ShowAttrPopup(HWND parent, HINSTANCE instance, int x, int y);
HWND ShowObjAttrPopup(HWND parent, HINSTANCE instance, int x, int y);
void AttrPopupSetEnabled(int flag);
// The owner Esc in an attribute popup asks to close, by the popup's parent window.
enum AttrPopupOwner : int { kAttrOwnerNone = 0, kAttrOwnerSpeedPopup = 1, kAttrOwnerObjAnimPopup = 2 };
AttrPopupOwner AttrPopupOwnerOf(HWND parent);
