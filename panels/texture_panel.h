// The texture panel ("TxtureWnd"): what the tests and the preview benchmark reach beyond
// panels/panels.h. User-interface thread only.
#pragma once

#include "panels/panels.h"
#include "platform/types.h"

// Button ids of the panel's table.
enum TxturePanelButton : int {
    kTxturePlaceFirst = 1, // placements 0, 1, 2 are buttons 1, 2, 3
    kTxturePlaceLast = 3,
    kTxtureApply = 4,
    kTxtureCancel = 5,
    kTxtureColorTab = 6,
    kTxtureMask = 7,
    kTxtureFileName = 8,
    kTxtureFirstField = 9,
    kTxtureScrollBar = 18,
    kTxturePreview = 19,
};
// Fields 0..8: intensity, contrast, hue, saturation, crop left, top, right, bottom, transparency.
constexpr int kTxtureFieldCount = 9;
constexpr int kTxturePreviewSize = 100;

HWND TxturePanelWindow();
HWND TxturePanelField(int field);
HWND TxturePanelScrollBar();
// Clamps and stores one of the working texture's values; the value stored.
int SetTxturePanelValue(int field, int value);
// The file-name button, mask thumbnail, frames, values, buttons and the preview.
void TxturePanelRedraw(HWND texturePanel);
void TxturePanelDrawMaskThumb(HWND texturePanel);
// The selected placement button (1..3).
int TxturePanelSelectedButton();
// A press and release of button id, as a click on it.
void TxturePanelClick(int id);
// The file dialog and what follows a choice; 1 when a picture was chosen.
int TxturePanelChoosePicture(HWND texturePanel);
// The path of the picture the panel holds, "" when none.
const char *TxturePanelCachedPath();
// The preview of the working texture and the held picture into (0, 0, 100, 100) of dc.
void TxturePanelDrawPreview(HDC dc);
// The held picture and the placeholder released.
void TxturePanelReleasePictures();
// The text panel's opening on slot selector (18 face, 19 edge, 20 shadow) that holds a picture
// fill: the fill is edited from here on; the working texture, the
// comparison record and the snapshot become the slot's record.
void TxturePanelOpenOnSlot(int selector, const ImageFillRecord *fill);
