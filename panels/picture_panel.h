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
    kImgeInPlay = 5,
    kImgeInDelete = 6,
    kImgeOutPlay = 7,
    kImgeOutDelete = 8,
    kImgeAdjust = 9,
    kImgeSame = 10,
    kImgeLinkObject = 11,
    kImgeClickAction = 12,
    kImgeAdd = 13,
    kImgeFileName = 14,
    kImgeMask = 15,
    kImgeInThumb = 16,
    kImgeOutThumb = 17,
    kImgeInValue = 18,
    kImgeOutValue = 19,
    kImgeActionText = 25,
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
// The static that shows the click action's text (id 25).
HWND ImgePanelActionTextWindow();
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

// ---- Effects, sounds, click action and sub-panels (picture_panel_effects.cpp) --------------
// The in- (18) and out-effect (19) value buttons enabled when their effect code is not 0, the
// play and delete buttons (5, 6 in; 7, 8 out) when the entry has a sound, the thumbnails (16,
// 17) as SetImgeEffectThumbsEnabled left them. Part of SetImgePanelBoundState.
void ImgePanelSyncEffectButtons();
// What a release of button 3, 5..9, 11, 12 or 15..19 does; false for another button.
bool ImgePanelEffectClick(int id);
// 1 while play button 5 (7) shows Stop.
int ImgePanelPlayShowsStop(int id);
// Value button 18 or 19 drawn in a caption state (kCaptionNormal, ...).
void ImgePanelDrawValueButton(int id, int state);
// The effect sounds the play buttons started are stopped, the buttons show Play.
void ImgePanelStopEffectSounds();
// Buttons 5..8 drawn in a look, or painted over while disabled.
void ImgePanelDrawSoundButtons(HWND imagePanel);
// The picture of button 5, 7 (Play or Stop) or 12 (the click action's) in a look (0 normal,
// 1 focus, 2 selected); null for another button.
const char *ImgePanelButtonPicture(int id, int look);

// ---- Shared by the panel's files (picture_panel.cpp) ---------------------------------------
struct ButtonEntry;
const ButtonEntry *ImgePanelButtonRow(int id);
// A button's hit and tooltip flag (the tooltips are rebuilt by the caller).
void ImgePanelSetButtonEnabled(int id, int enabled);
void ImgePanelRebuildTooltips();
// The working record becomes the panel's own copy of the bound object (sounds and link
// blocks included) if it still shares the object's.
void ImgePanelOwnWorkingCopy();
