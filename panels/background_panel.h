// The background panel ("BkgrWnd"): what the tests and the preview benchmark reach beyond
// panels/panels.h. User-interface thread only.
#pragma once

#include "panels/panels.h"
#include "platform/types.h"

// Button ids of the panel's table.
enum BkgrPanelButton : int {
    kBkgrApply = 1,
    kBkgrDelete = 2,
    kBkgrStretch = 3,
    kBkgrTile = 4,
    kBkgrPlace = 5,
    kBkgrInit = 6,
    kBkgrAdjust = 7,
    kBkgrFileName = 8,
    kBkgrMask = 9,
    kBkgrPreview = 16,
};
// Fields 0..4: X, Y, W, H and the transparency level.
constexpr int kBkgrFieldCount = 5;
constexpr int kBkgrPreviewWidth = 118;
constexpr int kBkgrPreviewHeight = 90;

HWND BkgrPanelWindow();
HWND BkgrPanelField(int field);
// The spin button of fields 0..3, and the transparency scroll bar.
HWND BkgrPanelSpin(int field);
HWND BkgrPanelScrollBar();
// The selected backdrop button (3, 4 or 5; 0 before the first selection).
int BkgrPanelSelectedButton();
// A press and release of button id, as a click on it.
void BkgrPanelClick(int id);
// The file dialog and what follows a choice; 1 when a picture was chosen.
int BkgrPanelChoosePicture(HWND window);
// The path of the picture the panel holds, "" when none.
const char *BkgrPanelCachedPath();
// The preview drawn from the working record and the held picture into (0, 0, 118, 90) of dc.
void BkgrPanelDrawPreview(HDC dc);
// The held picture and the placeholder bitmap released (the window's end; a run without the
// window).
void BkgrPanelReleasePictures();
// Forgets which failed picture was reported (tests).
void BkgrPanelForgetReportedFailure();
