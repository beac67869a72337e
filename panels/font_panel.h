// The text panel ("FontWnd") and its drop lists ("DropBtnWnd"): what its files share and the
// hooks the tests use. User-interface thread only.
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "panels/panels.h"
#include "platform/types.h"

constexpr int kFontButtonCount = 34;
constexpr int kFontEditCount = 7;
constexpr int kFontPanelWidth = 286;
constexpr int kFontPanelHeight = 649;
constexpr DWORD kFontHelpContext = 101;

enum FontPanelButton : int {
    kFontFaceStyle = 1,
    kFontEdgeStyle = 2,
    kFontShadowStyle = 3,
    kFontBevelStyle = 4,
    kFontAlignment = 5,
    kFontApplyMode = 6,
    kFontLink = 7,
    kFontFollow = 8,
    kFontCharMap = 9,
    kFontInPlay = 10,
    kFontInDelete = 11,
    kFontOutPlay = 12,
    kFontOutDelete = 13,
    kFontApply = 14,
    kFontCancel = 15,
    kFontAddText = 16,
    kFontName = 17,
    kFontFaceSwatch = 18,
    kFontEdgeSwatch = 19,
    kFontShadowSwatch = 20,
    kFontInThumb = 21,
    kFontOutThumb = 22,
    kFontInValue = 23,
    kFontOutValue = 24,
    kFontFirstEdit = 25,
    kFontAnchorText = 32,
    kFontLinkText = 33,
    kFontSample = 34,
};

// Looks of the buttons: the panel framework's state codes.
constexpr int kFontNormal = 201;
constexpr int kFontHover = 202;
constexpr int kFontPressed = 203;

struct FontPanelState {
    HWND window;
    HWND edits[kFontEditCount];
    HWND upDowns[kFontEditCount];
    HWND anchorText;
    HWND linkText;
    HWND tooltip;
    ButtonEntry buttons[kFontButtonCount];
    int enabled[kFontButtonCount + 2]; // indexed by id
    int tipFlags[kFontButtonCount + 2];
    int pressed;
    int released;
    int hovered;
    int leftPressed; // the pointer left the pressed button
    int fillCaller;  // the colour or texture panel was opened from here
    int fillSelector;
    int inAllowed;
    int outAllowed;
    int stopLook[kFontButtonCount + 1]; // play buttons showing Stop
    // Cancel snapshot besides FontPanelFormatSnapshot.
    int16_t alignmentSnapshot;
    int16_t anchorSnapshot;
    ObjectLinkRecord linkSnapshot;
    // Edit fields.
    int currentEdit;
    int focusEdit;
    int scrollToggle;
};
extern FontPanelState FontPanel;

// ---- Panel (font_panel.cpp) ----------------------------------------------------------------
// 1 while a text object is loaded into the panel (the panel object).
int FontPanelObjectLoaded();
// Clamps and stores one of the seven values (0 size, 1 width, 2 spacing, 3 edge width,
// 4 shadow x, 5 shadow y, 6 bevel depth); the value used (for a dropped typed size, the size
// kept).
int FontPanelSetEditValue(int index, int value);
// The value the panel shows for a field (the format's).
int FontPanelValue(int index);
HWND FontPanelEdit(int index);
HWND FontPanelWindow();
// The 16-bit value a style button (1..6) edits.
int FontPanelStyleValue(int id);
void FontPanelSetStyleValue(int id, int value);
// The sample drawn into dc at (x, y): the format applied first, then the character.
void RenderFontSample(HDC dc, int x, int y);
// The sample's character: 'F', or 0xC7D1 for a face name holding a lead byte.
uint16_t FontSampleCharacter(const char *faceName);
void FontPanelUpdateAlignAnchor();
void FontPanelRedraw(HWND window);
void FontPanelSyncButtons();
void FontPanelSetApplyButtons(int editing);
void FontPanelCreateTooltips(HWND window);
// The values written into the fields and statics (no snapshot taken).
void FontPanelShowFieldValues();

// ---- Buttons (font_panel_buttons.cpp) ------------------------------------------------------
void FontPanelLayoutButtons();
void FontPanelDrawButtons(HWND window);
void FontPanelDrawStyleButton(HWND window, int index, int state);
void FontPanelDrawTextButton(HWND window, int index, int state);
void FontPanelDrawFillSwatch(HWND window, int index);
void FontPanelDrawFillSwatches(HWND window);
void FontPanelSetHoverButton(HWND window, int id);
void FontPanelDrawPressedButton(HWND window);
void FontPanelTrackPressedButton(HWND window, int hit);
void FontPanelOnButtonUp(HWND window);
void FontPanelOpenColorPanel();
void FontPanelOpenTexturePanel();
void FontPanelOpenCharMap();
// The picture stem of a style button's variant (ids 1..6, value 0-based).
const char *FontStyleStem(int id, int value);
int FontStyleVariantCount(int id);

// ---- Drop lists and effect buttons (font_drop_list.cpp) ------------------------------------
void OpenDropButtonList(HWND panel);
void OpenModeDropButtonList(HWND panel);
HWND FontDropListWindow();
// The list's item rectangle i (tests).
const ButtonEntry *FontDropListItems(int *count);
void FontPanelDrawEffectThumbs(HWND window);
void FontPanelDrawEffectValueButtons(HWND window);
void FontPanelSetStopButton(int id);
void FontPanelClearEffectSound(HWND window, int in);
