// The click-action panel ("LinkWnd"): edits the link record of an object panel's working object
// in place (click action, target page, program or sound block, pointer-over and click frames
// and sounds) with a deep snapshot for Cancel, and the frame-type list ("LinkDropBtnWnd").
// The record pointer and the snapshot are shared with the group action panel (pages.h).
// User-interface thread only.
#pragma once

#include <cstddef>

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "platform/types.h"

constexpr int kLinkButtonCount = 22;
// Button ids.
enum LinkPanelButton : int {
    kLinkNone = 1,
    kLinkNext = 2,
    kLinkGoto = 3,
    kLinkPlayPage = 4,
    kLinkEnd = 5,
    kLinkExec = 6,
    kLinkGroup = 7,
    kLinkSoundAction = 8,
    kLinkFocusFrame = 9,
    kLinkClickFrame = 10,
    kLinkFocusPlay = 11,
    kLinkClickPlay = 12,
    kLinkFocusDelete = 13,
    kLinkClickDelete = 14,
    kLinkApply = 15,
    kLinkCancel = 16,
    kLinkFocusSound = 17,
    kLinkClickSound = 18,
    kLinkPageField = 19,
    kLinkPageBar = 20,
    kLinkStamp = 21,
    kLinkPathLine = 22,
};

// Apply (button 15): the record keeps the edits; an object given an action while its in-effect
// code is 0 gets in-effect -1 (the page arms click actions only for objects with in-effects).
// The panel closes and the snapshot is released.
void LinkPanelApply();
// Cancel (button 16, Esc): the record gets the snapshot back, every byte of it.
void LinkPanelCancel();
// Limits value to 1..page count and stores it as the record's page; unless typing in the field
// asked, the field, spin and bar show it (the bar disabled for the actions without a page).
// The page stamp shows the stored page. Returns the stored number.
int SetLinkPageNumber(int field, int value);

// ---- What tests and the benchmark see ------------------------------------------------------
HWND LinkPanelWindow();
HWND LinkPanelField();
HWND LinkPanelSpin();
HWND LinkPanelBar();
HWND LinkPanelPathLine();
// The open frame-type list (0 when none).
HWND LinkDropListWindow();
int LinkPanelIsOpen();
// Row id (1..22) of the button table as laid out.
const ButtonEntry *LinkPanelButtonRow(int id);
// Whether button id takes clicks and has a tooltip.
int LinkPanelButtonClickable(int id);
int LinkPanelTooltipFlag(int id);
// The N picture button id (1..16) shows now.
const char *LinkPanelButtonPicture(int id);
// The clickable button under a panel point; 0 when none.
int LinkPanelHitTest(int x, int y);
// The text of a state's sound strip (0 pointer-over, 1 click).
void LinkPanelSoundCaption(int state, char *text, size_t size);
