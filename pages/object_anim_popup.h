// The object animation popup ("ObjAnimWnd"): the in or out entry of the effect set that the
// text, shape, picture or video panel is editing, changed in place: step, delay, sound (the
// embedded sound panel), the effect's three attribute words (the attribute popup of its kind)
// and its start trigger (the timing popup). A deep copy of the whole set taken on opening puts
// everything back on Cancel. User-interface thread only.
#pragma once

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "platform/types.h"

// The owner panel's set the popup edits for a task (6 text, 7 shape, 8 picture, 10 video);
// null for another task or an owner that has none to hand over.
EffectSet *ObjAnimOwnerSet(int task);

// Binds the popup to an entry of the set being edited: the sound panel edits its sound, the
// fields show its step and delay, and the attribute popups edit its words at 8, 10 and 12.
void SetObjAnimEntry(EffectDescriptor *entry);
// which 0: the step (4..64), 1: the delay (0..999). The value is clamped, stored into the open
// entry and, unless KeepTypedText is set, shown in its field. Returns the value used.
int SetObjAnimValue(int which, int value);
// Apply: the owner's set keeps the edits; the page is marked modified when the entry's sound
// differs from the one it had on opening. The entry's sound stops and the popup closes.
void ObjAnimApply();
// The timing popup on the entry's trigger, owned by this popup.
void OpenObjAnimTriggerPopup();
// The trigger as it was when the timing popup opened on it (that popup's Cancel).
void ObjAnimRestoreTrigger();

// ---- What tests and layout see ------------------------------------------------------------
constexpr int kObjAnimRowCount = 7;
HWND ObjAnimWindow();
// The step (0) and delay (1) fields and their up-downs.
HWND ObjAnimField(int which);
HWND ObjAnimSpin(int which);
// The sound panel and the attribute popup inside the open popup (0 when none).
HWND ObjAnimSoundPanel();
HWND ObjAnimAttrPopup();
// 1 while the popup is open for an owner.
int ObjAnimIsOpen();
// 0 the in entry, 2 the out entry.
int ObjAnimEditedEntry();
// 1 when the entry is a mask effect (code 1 or more): the short form with "AttrWnd".
int ObjAnimIsMask();
// Whether button id (1..7) reacts to the mouse, and has a tooltip.
int ObjAnimButtonEnabled(int id);
int ObjAnimTooltipFlag(int id);
// The button under a popup point (0 none); a hidden pair is never hit.
int ObjAnimHitTest(int x, int y);
const ButtonEntry *ObjAnimButtonRow(int id);
// The trigger button's caption as drawn.
void ObjAnimTriggerCaption(char *text, int size);
