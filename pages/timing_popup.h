// The timing popup ("EdtmWnd"): edits one timing record (or the 12-byte trigger of an object
// effect, the first 12 bytes of the same layout) in place: Default, a defined time, a key or
// a timer through the clock and counter dialogs. Cancel puts back the copy taken on opening;
// Apply and Esc keep the edits. User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

// The shared flag of the panels' typed number fields: the number being applied comes from the
// text being typed, so the setter leaves that text alone (and clears the flag).
extern int KeepTypedText;

constexpr size_t kTimingRecordBytes = sizeof(EffectTimingRecord); // 1040
constexpr size_t kTimingTriggerBytes = sizeof(EffectTrigger);     // 12

// Who opened the popup: decides the Timer dialog and what Apply and Cancel do besides.
enum TimingPopupOwnerKind : int {
    kTimingOwnerStrip = 1,      // the page effects strip: the current page's records
    kTimingOwnerEffectEditor,   // the effect editor: a page's effect-mode copy
    kTimingOwnerDefaults,       // the default page properties panel: the document defaults
    kTimingOwnerObjectAnimation // the object animation popup: an effect trigger
};

// The record being edited and its size (kTimingRecordBytes or kTimingTriggerBytes); the copy
// taken when the popup opened. The target stays set after closing, but nothing is written
// through it until the next opening.
extern void *TimingPopupTarget;
extern size_t TimingPopupTargetSize;
extern uint8_t TimingPopupSnapshot[kTimingRecordBytes];
extern int TimingPopupOwner; // TimingPopupOwnerKind

// Every opener's path: target and its size, the opening panel (becomes PopupOwnerPanel), its
// kind and the popup's screen place. The popup is shown on top with the pointer held in it.
// A null target or another size opens nothing.
void OpenTimingPopup(void *target, size_t size, HWND owner, int ownerKind, int x, int y);

// Stores value (clamped to 0..9999) as the defined time when it differs from the stored one,
// then shows it in the time field, unless KeepTypedText was set (then only the flag is
// cleared). The stored value; nothing is written while the popup is closed.
int SetDefinedTime(int value);
// The target's label ("Default", the tenths, "KeyIn", "Timer") into the time field.
void ShowTimingLabel();
// The Timer button's two paths: a timing record through "CLOCKCOUNT" (with its display
// format exchanged with the current character format), a trigger through "DELAYCOUNT" (its
// first 12 bytes only). Both mark the page modified.
void EditTimingClockCount(EffectTimingRecord *record);
void EditTimingDelayCount(EffectTrigger *trigger);
// The owner-specific end of an edit: applied (Apply) or not (Cancel: the snapshot goes back).
void FinishTimingEdit(HWND owner, int value, int applied);

// The popup's window, time field and up-down, and its button state (tests, layout): the mode
// button (1 Define, 2 KeyIn, 3 Timer, 4 Default), the Default/Define choice (4 or 5) and
// whether button id (1..8) reacts to the mouse.
HWND TimingPopupWindow();
HWND TimingPopupField();
HWND TimingPopupSpin();
int TimingPopupModeButton();
int TimingPopupChoice();
int TimingPopupButtonEnabled(int id);
// 1 while the popup is shown for an opener.
int TimingPopupIsOpen();
