// The panel framework every panel window is built from: button tables laid out on a grid,
// hit-tested and drawn from their N/F/S pictures; three-dimensional frames; the panel
// texture and the menu background tiled behind the panels; title tabs and captioned
// buttons; erasing a button; dragging a panel; the right-click drop list; the current
// right-hand panel; the tooltip relay; and the pending picking modes of the panels.
// User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// One button (or one cell of a strip); its memory layout is the one the panels keep.
struct ButtonEntry {
    uint32_t state; // 0 normal; 1 selected (drawn with its S picture)
    uint32_t reserved1;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint32_t reserved2;
};
static_assert(sizeof(ButtonEntry) == 28);
static_assert(offsetof(ButtonEntry, x) == 8 && offsetof(ButtonEntry, height) == 20);

// ---- Button tables -------------------------------------------------------------------------
// Places count rows from the row of firstPlacedId (row firstPlacedId - firstId) on a grid of
// the given columns; each placed row gets state 0, the size and its grid place.
void LayoutButtonGrid(ButtonEntry *table, int count, int columns, int firstId, int firstPlacedId, int x0,
                      int y0, int columnGap, int rowGap, int width, int height);
// 1 when x lies in [x, x + width] and y in [y, y + height] of the row (both edges inclusive).
int PointInButtonRect(int x, int y, const ButtonEntry *row);
// firstId + index of the first row (table order) holding the point; 0 when none.
int HitTestButtons(const ButtonEntry *table, int x, int y, int count, int firstId);
int HitTestTwoButtonTables(int x, int y, const ButtonEntry *tableA, int countA, int firstIdA,
                           const ButtonEntry *tableB, int countB, int firstIdB);
// Index + 1 of the first row holding the point whose enabled flag is set; the flags are
// indexed from 1 (row i uses enabled[i + 1]). 0 when none.
int HitTestEnabledButtons(const ButtonEntry *table, const int *enabled, int x, int y, int count);
int HitTestEnabledThenButtons(int x, int y, const ButtonEntry *tableA, int countA, int unusedFirstIdA,
                              const int *enabledA, const ButtonEntry *tableB, int countB, int firstIdB);

// ---- Drawing buttons -----------------------------------------------------------------------
// The picture (a name inside the menu-resource folder) read from its file and stretched into
// the row's rectangle; a picture that cannot be read leaves the rectangle as it was.
void DrawPanelButton(const ButtonEntry *row, const char *picture, HWND window);
void DrawButtonOnDc(const ButtonEntry *row, const char *picture, HDC dc);
// Row id - firstId with its F picture (names indexed like the rows) when firstId <= id <=
// lastId: 1; else 0. The row's state is not consulted.
int DrawButtonFocusIfInRange(HWND window, int id, int firstId, int lastId, const ButtonEntry *table,
                             const char *const *focusNames);
// A raised frame of the style round row id - firstId when the id is in range and the row's
// state is 0: 1; else 0.
int DrawCellFrameIfIdle(HWND window, int id, int firstId, int lastId, const ButtonEntry *table, int style);
// The resting look of a strip's item: the F picture of a command button of A, else the raised
// frame of an idle cell of B. 1 when it drew.
int DrawButtonHover(HWND window, int id, int firstA, int lastA, const ButtonEntry *tableA,
                    const char *const *focusNamesA, int firstB, int lastB, const ButtonEntry *tableB,
                    int style);

// Captioned default buttons: states and their pictures by style (style 3 has only N).
constexpr int kCaptionNormal = 201;
constexpr int kCaptionFocus = 202;
constexpr int kCaptionSelected = 203;
// The picture of a style and state; null when that pair has none.
const char *CaptionedButtonPicture(int style, int state);
void DrawCaptionedButton(HWND window, const ButtonEntry *table, int index, const char *caption, int state,
                         int style);
// The row's rectangle repainted from the panel texture (tiled from the window's origin) or
// from the menu background picture (offsets 0, 0).
void EraseButtonToPanelTexture(HWND window, const ButtonEntry *table, int index);
void EraseButtonToMenuBackground(HWND window, const ButtonEntry *table, int index);

// ---- Frames --------------------------------------------------------------------------------
// Frame colours (0x00RRGGBB).
constexpr uint32_t kFrameLight = 0xF4F8F8;
constexpr uint32_t kFrameDark = 0x1E2828;
constexpr uint32_t kFrameHighlight = 0x00FFF7;
// Rings one and two pixels outside (x, y, width, height); style 3 adds a third ring.
void DrawRaisedFrame(HWND window, int x, int y, int width, int height, int style);
void DrawRaisedFrameOnDc(HDC dc, int x, int y, int width, int height, int style);
void DrawSunkenFrame(HWND window, int x, int y, int width, int height, int style);
void DrawSunkenFrameOnDc(HDC dc, int x, int y, int width, int height, int style);
void DrawHighlightFrame(HWND window, int x, int y, int width, int height, int style);
void DrawHighlightFrameOnDc(HDC dc, int x, int y, int width, int height, int style);

// ---- Backgrounds ---------------------------------------------------------------------------
// Every pixel (px, py) of the rectangle takes tile pixel ((px + offsetX) mod tile width,
// (py + offsetY) mod tile height) of the bitmap selected in tileDc; the tile size is the
// menu background picture's (the selected bitmap's when there is none).
void TileBitmapOverRect(HDC target, HDC tileDc, int x, int y, int width, int height, int offsetX,
                        int offsetY);
// The same from the menu background picture.
void BlitMenuBackgroundPart(HDC dc, int x, int y, int width, int height, int offsetX, int offsetY);
// Tiles (0, 0, width, height) and draws the panel border (a raised style-2 frame on the two
// outermost pixel rings).
void PaintPanelBackground(HWND window, HDC dc, HDC tileDc, int width, int height, int offsetX, int offsetY);
// PaintPanelBackground with the panel texture (the usual paint of a panel).
void PaintPanelTextureBackground(HWND window, HDC dc, int width, int height);
// The title tab in the top left corner, with the title picture drawn as a label on it.
void DrawPanelTitleTab(HWND window, const char *titlePicture);

// ---- Windows -------------------------------------------------------------------------------
// Panel drag: only the play navigator enables it.
extern int PanelDragEnabled;
extern int PanelDragActive;
void BeginPanelDrag(HWND window, POINT *anchor, int x, int y);
int DragPanel(HWND window, POINT *anchor, int x, int y);
int EndPanelDrag();

// Whether a popup panel may take the keyboard as the pointer moves over it: not while a modal
// dialog has disabled the window that owns it, as taking it would raise the panel over the
// dialog.
int PanelMayTakeFocus(HWND panel);

// The position a scroll bar message asks for: position moved by 1 for an arrow and by page
// for a page area, or thumb (read by the caller from the message's position word) for the
// thumb. False for the other codes, leaving *target alone.
bool ScrollBarRequest(UINT code, int position, int page, int thumb, int *target);

// The right-click edit popup ("RBEditWnd", 100 x 120) at a client point of the window; it
// opens to the left and upwards where the screen ends. Its painting reads the flag.
constexpr int kDropListWidth = 100;
constexpr int kDropListHeight = 120;
extern int DropListOpenedUpward;
void ShowDropListAt(HWND window, int x, int y);

// Makes the panel the current right-hand panel (CurrentMainPanel).
void ShowMainPanel(HWND panel);

// Passes a mouse message to the panel's tooltip control, unless a pending mode is active
// (then that value is returned and nothing is relayed).
int RelayToTooltip(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HWND tooltip);
// The pointer has left the tool it was in: the tip hides and waits for the next tool.
void EndTooltipHover(HWND tooltip);

// ---- Hover ---------------------------------------------------------------------------------
// One button of the whole program at most is under the pointer's hover: the window whose
// button it is holds the hover. A window takes it when the pointer comes over one of its
// buttons; the window that held it before gets kPanelHoverEnd at once (so its lit button
// goes out before the new one lights), and a watch timer sends kPanelHoverEnd to the holder
// as soon as the window under the pointer is another one (the canvas, a panel, the desktop).
// On kPanelHoverEnd a window draws its lit button plain and ends its tooltip's hover; it
// holds the hover no more.
constexpr UINT kPanelHoverEnd = WM_APP + 0x1E0;
constexpr UINT_PTR kPanelHoverTimer = 0x4856;
constexpr UINT kPanelHoverCheckMs = 50;
void TakePanelHover(HWND window);
// The pointer is over none of the window's buttons any more (the window has put its look
// back itself): it stops holding the hover, without a kPanelHoverEnd.
void ReleasePanelHover(HWND window);
// Sends kPanelHoverEnd to the holder, if any.
void EndPanelHover();
HWND PanelHoverWindow();

// ---- Pointer messages ----------------------------------------------------------------------
// The pointer handling most panels share. Each left-button and move message passes the
// tooltip (when there is one) before the panel's handler gets the point (16-bit words, signed
// above 30000); kPanelHoverEnd ends the panel's hover and the tooltip's; the cursor is the
// arrow. True, with *result, when the message was handled here; the focus loss ends the hover
// and is left to the panel's default handling (false).
struct PanelPointerHandlers {
    void (*move)(HWND window, WPARAM keys, int x, int y);
    void (*down)(HWND window, int x, int y);
    void (*up)(int x, int y);
    void (*endHover)();
};
bool RoutePanelPointer(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HWND tooltip,
                       const PanelPointerHandlers &handlers, LRESULT *result);

// ---- Pending picking modes -----------------------------------------------------------------
// Nineteen flags, PendingModes[1..19], each set by one panel while it waits for a pick on
// the page.
enum PendingMode : int {
    kPendingBkgrPick = 1,     // BkgrWnd button 16
    kPendingBackgroundPreset, // BshdWnd cell
    kPendingImagePick,        // ImgeWnd button 26
    kPendingClipArtPreset,    // ClipWnd cell
    kPendingColorPick,        // ColorWnd button 29
    kPendingColorPreset,      // CshdWnd cell
    kPendingShapePreset,      // SshdWnd cell
    kPendingEffectPreset,     // EshdWnd cell
    kPendingPageTemplate,     // PgtpWnd cell
    kPendingFontPick,         // FontWnd button 34
    kPendingFontPreset,       // FshdWnd cell
    kPendingVideoPreset,      // VshdWnd cell
    kPendingVideoPick,        // VideoWnd button 22
    kPendingPageObject,       // PgObjWnd cell
    kPendingShapePick,        // ShapeWnd button 29
    kPendingTexturePick,      // TxtureWnd button 19
    kPendingTexturePreset,    // TshdWnd cell
    kPendingFontStylePick,    // FontWnd buttons 17..19
    kPendingShapeStylePick,   // ShapeWnd buttons 10..12
    kPendingModeCount = kPendingShapeStylePick
};
extern int PendingModes[kPendingModeCount + 1];
// The number of the first flag that is set; 0 when none.
int IsPendingModeActive();
// Clears all nineteen and sets the standard arrow cursor.
void ClearPendingModes();

// ---- Button tables of the built panels -----------------------------------------------------
// What a test or a check needs to know of a panel's button table: the class of its window,
// the window's size, the rows with their first id, and the picture stem of each row (its
// N/F/S pictures are stem + "N.BMP" and so on).
struct PanelButtonTableInfo {
    const char *panelClass;
    int windowWidth;
    int windowHeight;
    const ButtonEntry *rows;
    int count;
    int firstId;
    const char *const *pictureStems;
};
// The tables of every panel built on this framework, laid out as their windows lay them out.
int GetPanelButtonTables(const PanelButtonTableInfo **tables);
// Every picture (names inside the menu-resource folder) the framework and its built panels
// name; count in *count.
const char *const *GetPanelFramePictureNames(int *count);
