// The colour panel ("ColorWnd"): what its logic and its drawing share, how the text and shape
// panels open it, and the hooks the tests use. User-interface thread only.
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "panels/panels.h"
#include "platform/types.h"

constexpr int kColorStopSlots = 7;
constexpr int kColorEditCount = 7;
constexpr int kColorButtonCount = 33;
// The gradient bar: marker x 58..238 covers positions 0..3600 in steps of 20.
constexpr int kColorBarLeft = 58;
constexpr int kColorBarRight = 238;
constexpr int kColorHueTop = 42;
constexpr int kColorHueBottom = 167;

enum ColorPanelButton : int {
    kColorSolid = 1,
    kColorEllipse = 6,
    kColorEyedropper = 7,
    kColorRgb = 8,
    kColorHsv = 9,
    kColorApply = 10,
    kColorCancel = 11,
    kColorAddStop = 12,
    kColorRemoveStop = 13,
    kColorTextureTab = 14,
    kColorFirstEdit = 15,
    kColorFirstBar = 22,
    kColorFillSwatch = 29,
    kColorHueStrip = 30,
    kColorField = 31,
    kColorGradientBar = 32,
    kColorCurrentSwatch = 33,
};

enum ColorPanelMode : int { kColorModeNone = 0, kColorModeRgb = 1, kColorModeHsv = 2 };

struct ColorStopEntry {
    int x; // marker x, 58..238
    int red;
    int green;
    int blue;
    int transparency;
    int inUse;
};

struct ColorPanelState {
    ColorFillRecord work;
    ColorStopEntry stops[kColorStopSlots];
    int stopsInUse;
    int selected;
    int kind; // 0..5; -1 before the first kind is chosen
    int mode; // ColorPanelMode
    int eyedropper;
    ColorFillRecord remembered; // stopCount 0: no gradient remembered
    // The values of the seven edits and their scroll bars, and whether each pair is enabled.
    int values[kColorEditCount];
    int enabled[kColorEditCount];
    // The caller.
    int fontCaller;
    int fillSelector; // 18 face, 19 edge, 20 shadow
    int shapeCaller;
    int shapeButton;   // 11 or 12
    int shapeKindFlag; // 1 kind 3000, 2 kind 3001
    HWND callerPanel;
    // What the callers keep for Cancel.
    ColorFillRecord colorSnapshot;
    ColorFillRecord colorSnapshot2;
    ImageFillRecord textureSnapshot;
    int32_t savedCodes[12];
    // Drawing.
    int hueRow;
    int hueRed, hueGreen, hueBlue;
};
extern ColorPanelState ColorPanel;

// ---- Logic (color_panel.cpp) ---------------------------------------------------------------
void ColorPanelSetValue(int edit, int value);
void ColorPanelRebuildFill();
void ColorPanelRefresh();
void ColorPanelSetKind(int kind);
// Mode 0 the selected stop's colour, 1 its inverse.
void ColorPanelAddStop(int inverted);
void ColorPanelRemoveStop();
void ColorPanelToRgbMode();
void ColorPanelToHsvMode();
void ColorPanelEndEyedropper();
// The button release of id (the actions of the buttons).
void ColorPanelReleaseButton(int id);
// A stop drag: begins on the marker of stop, moves by dx, ends (back to its start when it
// would stand on another stop).
void ColorPanelBeginStopDrag(int stop);
void ColorPanelMoveStopDrag(int dx);
void ColorPanelEndStopDrag();
// A colour picked (field, eyedropper) goes into the selected stop.
void ColorPanelSetStopColor(int red, int green, int blue);
// The fill pushed into the caller's record; a push from a repaint leaves the page's and the
// document's modified flags as they were.
void ColorPanelPush(bool fromPaint);
// The font panel's opening on the slot (18 face, 19 edge, 20 shadow) of CurrentCharFormat,
// and the shape panel's on its working record for colour button 11 or 12. Until those panels
// exist the tests open the panel through these.
void ColorPanelOpenForFont(int selector);
void ColorPanelOpenForShape(int button, int kindFlag);
HWND ColorPanelWindow();
// The look buttons 1-13 were last drawn with: 0 N, 1 F, 2 S.
int ColorPanelButtonLook(int id);
HWND ColorPanelEdit(int edit);
// The 33-entry button table; the tooltips rebuilt and buttons 1-13 drawn in their looks.
struct ButtonEntry;
const ButtonEntry *ColorPanelButtons();
void ColorPanelDrawButtons();

// ---- Drawing (color_panel_draw.cpp) --------------------------------------------------------
// The hue colour of a row of the hue strip; rows outside 42..167 leave the channels alone.
void ColorHueOfRow(int row, int *red, int *green, int *blue);
// The 128 x 128 colour field for a hue colour, 0x00RRGGBB, top row first.
void ColorFieldPixels(int red, int green, int blue, uint32_t *pixels);
// The hue strip and the colour field into the panel's context.
void DrawColorHueStrip(HDC dc);
// The work pictures of the strip and the field, kept while the panel lives.
void ReleaseColorWorkPictures();
void DrawColorField(HDC dc);
void DrawColorCurrentSwatch(HDC dc);
void DrawColorMarkers(HDC dc);
void DrawColorGradientBar(HDC dc);
void DrawColorFillSwatch(HDC dc);
void DrawColorTabStrip(HDC dc, int hover);
// The inverse outline colour of a selected stop.
uint32_t ColorMarkerOutline(int red, int green, int blue);
// The stop whose marker holds the point, -1 when none.
int ColorMarkerHit(int x, int y);
// The hue row picked at y on a press (42 above 43 and from 168 on).
int ColorHueRowForPress(int y);
void ColorPanelPaint(HWND window, HDC dc);
