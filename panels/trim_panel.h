// The trim panel ("TrimWnd") below the picture, background and texture panels, and its mode
// list ("TrimDropBtnWnd"): the trim mode and trim colour code of the owner's picture fill, a
// bar that opens a style view or a colour view. The hooks here serve the tests.
// User-interface thread only.
#pragma once

#include <cstdint>

#include "panels/panels.h"
#include "platform/types.h"

constexpr int kTrimStyleCount = 10;

enum TrimView : int { kTrimBarView = 0, kTrimStyleView = 1, kTrimColorView = 2 };
// Items of the mode list: mode + 1.
enum TrimListItem : int { kTrimItemNone = 1, kTrimItemGrad = 2, kTrimItemColr = 3 };

// Ids of the bar view.
constexpr int kTrimModeButton = 1;
constexpr int kTrimDetailButton = 2;
// Ids of the style view: styles 1..10, then the bar's two buttons, Apply and Cancel.
constexpr int kTrimStyleModeButton = 11;
constexpr int kTrimStyleDetailButton = 12;
// Ids of the colour view.
constexpr int kTrimEyedropper = 1;
constexpr int kTrimRgb = 2;
constexpr int kTrimHsv = 3;
constexpr int kTrimColorModeButton = 4;
constexpr int kTrimSwatch = 5;
constexpr int kTrimFirstField = 6;
constexpr int kTrimFirstBar = 9;
constexpr int kTrimColorDetailButton = 12;
// Both detail views.
constexpr int kTrimApply = 13;
constexpr int kTrimCancel = 14;

struct TrimPanelState {
    int16_t mode;  // 0 none, 1 style, 2 colour
    uint32_t code; // the style code or the colour 0x00RRGGBB
    int view;      // TrimView
    int listOpen;
    int listItem; // mode + 1
    int style;    // 1..10
    int16_t snapshotMode;
    uint32_t snapshotCode;
    int hsv; // the colour view's fields hold hue, saturation and value
    int eyedropper;
    uint32_t swatch;  // 0x00RRGGBB
    int lowerLimit;   // of the line and page steps
    int upperLimit;   // of the line and page steps
    int values[3];    // the three scroll positions
    int currentField; // the field the last scroll or press was in
};
extern TrimPanelState TrimPanel;

// The code stored for a style (0 for another number), and the style of a code (1 for a code
// that is none of the ten).
uint32_t TrimStyleCode(int style);
int TrimStyleOfCode(uint32_t code);

void TrimSetView(int view);
void TrimOpenList();
void TrimCloseList();
// A list item (kTrimItem...) chosen.
void TrimChooseItem(int item);
// The release of a button of the current view on the button it was pressed on.
void TrimReleaseButton(int id);
void TrimCancel();
void TrimEyedropperOff();
// A scroll bar message of bar 0..2 (its code and thumb position).
void TrimScroll(int bar, int code, int thumb);
// Field 0..2 takes the value (clamped to its range); the swatch follows.
void TrimSetValue(int field, int value);
void TrimSetSliders(int a, int b, int c);

HWND TrimPanelWindow();
HWND TrimListWindow();
HWND TrimField(int field);
HWND TrimScrollBar(int bar);
