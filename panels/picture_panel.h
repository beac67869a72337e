// The picture panel ("ImgeWnd"): what the tests, the benchmark and the fuzzer reach beyond
// panels/panels.h. User-interface thread only.
#pragma once

#include "panels/panels.h"
#include "platform/types.h"

enum ImgePanelButton : int {
    kImgeApply = 1,
    kImgeCancel = 2,
    kImgeBevel = 3,
    kImgeReset = 4,
    kImgeAdjust = 9,
    kImgeSame = 10,
    kImgeAdd = 13,
    kImgeFileName = 14,
    kImgePreview = 26,
};
// Fields 0..3: bevel width, width, height, transparency.
constexpr int kImgeFieldCount = 4;
constexpr int kImgePreviewSize = 100;

// Clamps and stores one value (field 0..3), shows it unless it was typed, and redraws the
// preview when it changed; the value stored.
int SetImgePanelValue(int field, int value);
// Apply and Cancel enabled only while bound, the add button only while not; tooltips rebuilt.
void SetImgePanelBoundState(int bound);
void ImgePanelSyncButtons();
// The picture dialog; 1 when a picture was chosen.
int ImgePanelChoosePicture(HWND window);
void ImgePanelRedraw(HWND window);
// The working record's changed parts (mode 1) or all of them (mode 0) copied into a page
// object; with updateBase the base record follows the working one.
void ApplyImagePanelToObject(HGLOBAL object, int mode, int updateBase);
void ApplyImagePanelToSelection(int mode);

HWND ImgePanelWindow();
HWND ImgePanelField(int field);
HWND ImgePanelSpin(int field);
HWND ImgePanelScrollBar();
int ImgePanelButtonEnabled(int id);
// A press and release of button id, as a click on it.
void ImgePanelClick(int id);
// The working width and height (the object's size when added).
int ImgePanelWidth();
int ImgePanelHeight();
// The fitted preview rectangle of the last preview (left, top, width, height).
void ImgePanelPreviewRect(int out[4]);
// The preview drawn from the working record into (0, 0, 100, 100) of dc; 0 when no picture.
int ImgePanelDrawPreview(HDC dc);
int ImgePanelSameAsSelected();
// The held picture released and the failure report forgotten (tests, the window's end).
void ImgePanelReleasePictures();
