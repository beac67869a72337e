// The bevel panel ("BevelWnd"): edits the bevel of the picture panel's working parameters
// live. What panels.h declares is its whole interface; this adds what its tests and benchmark
// look at. User-interface thread only.
#pragma once

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "platform/types.h"

constexpr int kBevelFieldCount = 13;
constexpr int kBevelBarCount = 6;
constexpr int kBevelSpinCount = 7; // fields 6..12
constexpr int kBevelFirstSpinField = 6;
constexpr int kBevelButtonCount = 27; // ids 1..27
constexpr int kBevelSpinFirstId = 200;

enum BevelButtonId : int {
    kBevelApply = 1,
    kBevelCancel = 2,
    kBevelFirstStyle = 3, // style 0
    kBevelLastStyle = 8,  // style 5
    kBevelFirstFieldId = 9,
    kBevelFirstBarId = 15,
    kBevelFirstSpinFieldId = 21,
};

HWND BevelPanelWindow();
// The value fields 0..12, scroll bars 0..5 and spin controls 0..6 (those of fields 6..12).
HWND BevelPanelField(int field);
HWND BevelPanelBar(int bar);
HWND BevelPanelSpin(int spin);
// The 27 rows of the button table (ids 1..27), client coordinates.
const ButtonEntry *BevelPanelButtons();
// The selected style button (3..8); 0 while the working bevel's style is none of the six.
int BevelPanelCurrentStyle();
// The copy taken when the panel was opened.
const BevelRecord &BevelPanelSnapshot();
// How many times the panel asked the picture panel to show the working bevel again.
int BevelPanelOwnerRefreshes();
// The last look drawn on button id 1..8 (0 normal, 1 focus, 2 selected); -1 for other ids.
int BevelPanelButtonLook(int id);
