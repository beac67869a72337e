// The effect speed popup ("EspdWnd"): edits one entry (in, act or out) of an effect set in
// place: Default or Define (the sign of the speed), the speed 1..10, the act entry's repeat
// count 1..100, the entry's sound through the embedded sound panel and, for the picture effects
// of the in and out entries, the mask attributes through the embedded attribute popup. A deep
// copy of the whole set taken on opening puts everything back on Cancel.
// User-interface thread only.
#pragma once

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "platform/types.h"

// The set being edited (also the object animation popup's, which is never open at the same
// time) and its deep copy taken on opening. Nothing is written through EditedEffectSet while
// the popup is closed; the speed popup sets it to null when it closes.
extern EffectSet *EditedEffectSet;
extern EffectSet EditedEffectSetSnapshot;

// Entries of a set as the popup counts them.
enum EspdEntryIndex : int { kEspdIn = 0, kEspdAct = 1, kEspdOut = 2 };

// Every opener's path: the target set, its entry, and the popup's screen places in its tall
// form (attribute popup shown: in and out entries with a picture effect) and its short form.
// A null target or another entry opens nothing.
void OpenEffectSpeedPopup(EffectSet *target, int entry, POINT tallPlace, POINT shortPlace);

// Apply: the target keeps the edits; from the page effects strip the page is committed and the
// strip redrawn. Then the popup closes.
void EspdApply();
// which 0: the speed (1..10), 1: the repeat count (1..100, act entry only). The value is
// clamped, stored into the open entry (the speed keeps its Default sign) and shown in its bar
// and, unless KeepTypedText is set, in its field. Returns the value used.
int SetEffectSpeedValue(int which, int value);
// The attribute popup edits the entry's words at 8, 10 and 12 (mask channel, softness,
// invert) in place.
void PointAttrPopupAtEntry(EffectDescriptor *entry);
// 1 when the two sounds differ in their first or second word, start delay, repeat, pan,
// volume, duration or frequency; otherwise by their file names: 0 when a has none, 1 when
// only a has one, else 1 when the names differ (case counts). Buffer size, length and fades
// are not compared.
int EffectSoundsDiffer(const SoundRecord *a, const SoundRecord *b);

// ---- What tests and layout see ------------------------------------------------------------
constexpr int kEspdRowCount = 13;
HWND EspdWindow();
// The speed (0) and repeat (1) fields and bars.
HWND EspdField(int which);
HWND EspdBar(int which);
// The sound panel and the attribute popup inside the open popup (0 when none).
HWND EspdSoundPanel();
HWND EspdAttrPopup();
// 1 while the popup is open for an opener.
int EspdIsOpen();
int EspdEditedEntry();
int EspdIsTall();
// 4 Default or 5 Define: the selected button's 0-based index.
int EspdChoice();
// Whether button id (1..13) is enabled for the mouse, and has a tooltip.
int EspdButtonEnabled(int id);
int EspdTooltipFlag(int id);
// The button under a popup point (0 none): rows without an area are never hit.
int EspdHitTest(int x, int y);
// Row id (1..13) of the button table.
const ButtonEntry *EspdButtonRow(int id);
