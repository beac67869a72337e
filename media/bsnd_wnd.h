// The background sound popup ("BsndWnd"): what tests see of it. Callers use media/media.h.
#pragma once

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "platform/types.h"

// A copy of the edited record taken at opening (own file name); Cancel copies it back. It
// holds no name while the popup is closed.
extern SoundRecord BsndSavedSound;

constexpr int kBsndButtonCount = 6;
// The looks a button was last drawn with.
enum BsndLook : int { kBsndNormal = 0, kBsndFocus = 1, kBsndSelected = 2 };

HWND BsndWndWindow();
// Its tooltip control: one tool a button, id = button id.
HWND BsndWndTooltip();
// The sound panel inside the open popup (0 when closed).
HWND BsndWndSoundPanel();
// 1 while the popup is open on a record; the record (null when closed).
int BsndWndIsOpen();
SoundRecord *BsndWndRecord();
// The last look of button id (1..6); -1 for another id.
int BsndButtonLook(int id);
// The button under a popup point (0 none) and row id (1..6) of the button table.
int BsndHitTest(int x, int y);
const ButtonEntry *BsndButtonRow(int id);
