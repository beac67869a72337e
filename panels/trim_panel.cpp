// The trim panel ("TrimWnd"): a bar below the picture, background or texture panel that edits
// the trim mode and trim colour code of that panel's working picture fill. The mode list
// ("TrimDropBtnWnd") chooses None, Grad or Colr; the bar grows into a style view (ten trim
// styles, written at once) or a colour view (RGB or HSV sliders and an eyedropper, written on
// Apply). Cancel and Esc put back what the target held when the view opened.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/frame/tooltips.h"
#include "core/settings/config.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "panels/edit_fields.h"
#include "panels/trim_panel.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"

// Edits of trim mode and code go into this working state first and reach the target's fill record
// through TrimWriteModeAndColor or WriteModeOnly, which also refresh the owner panel's preview.
// AimTrimPanel loads the state for a target; choosing from the mode list or pressing the detail
// button takes a snapshot and opens a detail view, and TrimCancel writes that snapshot back. Style
// picks are written at once, while slider edits stay in values and swatch until Apply. The window
// procedures turn mouse and keyboard messages into calls of the same public functions. The class
// must be registered before CreateTrimWnd, which lays out the rows before it makes the controls
// and tooltips that read them.
TrimPanelState TrimPanel;
// Selects the record and owner panel in TargetRecord, TargetPanel and RefreshTarget: 1 picture, 2
// background, 3 texture. With 0 or another number those three do nothing or return null, so edits
// stay in the panel.
int TrimTarget = 0;

namespace {

constexpr int kPanelX = 736;
constexpr int kPanelY = 498;
constexpr int kWidth = 276;
constexpr int kBarViewHeight = 50;
constexpr int kDetailHeight = 218;
// The detail views keep the pointer below the mode and detail buttons.
constexpr int kConfineTopDrop = 42;
// Where the panel lies over its owner panel, so its texture continues the owner's.
constexpr int kTileOffsetX = 6;
constexpr int kTileOffsetY = 425;
// The grown panel's rectangle in owner coordinates: 6 + 276 = 282 and 425 + 218 = 643. It has to
// follow the tile offsets, the width and the detail height when one of them changes.
constexpr RECT kOwnerArea = {6, 425, 282, 643};
constexpr int kListWidth = 191;
// Also the height of the mode button under which the list drops, so an item covers the same area
// as the button picture.
constexpr int kListItemHeight = 30;
constexpr int kListItemCount = 3;
// Indexed by view. The counts must match the sizes of BarRows, StyleRows and ColorRows, since
// HitView hands them on as the length of the table.
constexpr int kViewRowCount[3] = {2, 14, 14};
constexpr UINT_PTR kTypingTimer = 100;
const char kListClass[] = "TrimDropBtnWnd";

// The position in this table is the style number less one, and the style number also picks the
// TRIM picture. Reordering entries would make codes already stored in records show as a different
// style. The first entry doubles as the fallback for unknown codes.
const uint32_t kStyleCodes[kTrimStyleCount] = {0x00000000, 0x80000000, 0x80FFFFFF, 0x01FFFFFF, 0xFF000000,
                                               0x00FF0000, 0x0000FF00, 0x000000FF, 0xFFFFFFFF, 0x00FFFFFF};
// Indexed by trim mode, which is the list item less one. DrawPicture adds a suffix, so mode 1
// hovered gives "IMGE\\GRADF.BMP".
const char *const kModeStems[3] = {"IMGE\\NONE", "IMGE\\GRAD", "IMGE\\COLR"};
const char *const kSuffixes[3] = {"N.BMP", "F.BMP", "S.BMP"};

// The values index kSuffixes, so their order must stay the same as the order there.
enum Look : int { kNormal = 0, kHover = 1, kPressed = 2 };

// In these three tables the button with id n sits at index n - 1. Code that indexes them directly,
// such as the painting of the swatch and bars, subtracts the 1 itself.
ButtonEntry BarRows[2];
ButtonEntry StyleRows[14];
ButtonEntry ColorRows[14];

HINSTANCE Instance = 0;
HWND Panel = 0;
EditFieldSet Fields;
HWND Bars[3] = {};
HWND Tips[3] = {};
HWND List = 0;
HWND ListTip = 0;

// Kept per view and indexed by View(), so an id is not mistaken for the button of the same number
// in another view. TrimSetView clears the entries of both the view it leaves and the one it
// enters.
int Pressed[3] = {};
int Hovered[3] = {};
int Released[3] = {};
// 1 while the mouse button is held but the pointer has slid off the pressed button. Track flips it
// at the crossing and redraws only then.
int LeftPressed = 0;
POINT LastPoint = {-1, -1};
int ListPressed = 0;
int ListHover = 0;
// The list's counterpart of LeftPressed: the pointer has been dragged off the item that was
// pressed.
int ListLeftPressed = 0;

ButtonEntry Place(int x, int y, int width, int height) {
    return ButtonEntry{0, 0, x, y, width, height, 0};
}

// Has to run before CreateControls and CreateTooltips, which take their rectangles from these
// tables.
void LayoutRows() {
    BarRows[0] = Place(13, 10, 191, 30);
    BarRows[1] = Place(221, 13, 24, 24);
    for (int i = 0; i < 5; ++i) {
        // Five styles per line, 45 pixels apart: style 1 starts at x = 33 and style 5 at 33 + 180
        // = 213. Styles 6 to 10 repeat the same columns on the second line.
        StyleRows[i] = Place(33 + 45 * i, 73, 35, 35);
        StyleRows[5 + i] = Place(33 + 45 * i, 118, 35, 35);
    }
    // The mode and detail buttons keep their place in the detail views, so the rows are copies of
    // the bar's and must be filled after BarRows.
    StyleRows[10] = BarRows[0];
    StyleRows[11] = BarRows[1];
    StyleRows[12] = Place(28, 181, 100, 30);
    StyleRows[13] = Place(148, 181, 100, 30);
    ColorRows[0] = Place(173, 56, 40, 40);
    ColorRows[1] = Place(22, 100, 28, 70);
    ColorRows[2] = Place(228, 100, 28, 70);
    ColorRows[3] = BarRows[0];
    ColorRows[4] = Place(108, 59, 34, 34);
    // Bars are 16 high and fields 20, so the bars have their own positions to stay level: the
    // middle bar is centred on 127 + 8 = 135, as is its field at 125 + 10.
    const int barY[3] = {103, 127, 151};
    for (int i = 0; i < 3; ++i) {
        ColorRows[5 + i] = Place(54, 100 + 25 * i, 30, 20);
        ColorRows[8 + i] = Place(90, barY[i], 132, 16);
    }
    ColorRows[11] = BarRows[1];
    ColorRows[12] = Place(28, 181, 100, 30);
    ColorRows[13] = Place(148, 181, 100, 30);
}

const ButtonEntry *Rows(int view) {
    return view == kTrimStyleView ? StyleRows : view == kTrimColorView ? ColorRows : BarRows;
}

// The id must be at least 1, because 0 would read before the table. DrawLookOnDc meets this by
// asking Active first.
const ButtonEntry &Row(int view, int id) {
    return Rows(view)[id - 1];
}

// The clamp lets the result index the arrays of three, Tips, Pressed and Hovered among them, even
// if the stored view is out of range.
int View() {
    return std::clamp(TrimPanel.view, 0, 2);
}

int HitView(int view, int x, int y) {
    return HitTestButtons(Rows(view), x, y, kViewRowCount[view], 1);
}

// Mode None has nothing to edit, so the detail button is dead there and a click on it opens no
// view.
bool DetailActive() {
    return TrimPanel.mode == 1 || TrimPanel.mode == 2;
}

// The buttons of a view that take looks and act; the mode and detail buttons of the detail
// views lie above the pointer's reach, the swatch is only a picture.
bool Active(int view, int id) {
    switch (view) {
    case kTrimBarView:
        return id == kTrimModeButton || (id == kTrimDetailButton && DetailActive());
    case kTrimStyleView:
        return (id >= 1 && id <= kTrimStyleCount) || id == kTrimApply || id == kTrimCancel;
    case kTrimColorView:
        return id == kTrimEyedropper || id == kTrimRgb || id == kTrimHsv || id == kTrimApply ||
               id == kTrimCancel;
    default:
        return false;
    }
}

// Needed next to TrimStyleOfCode, which answers 1 both for the real first style and for an unknown
// code. TrimChooseItem uses this to tell the two apart.
bool CodeInTable(uint32_t code) {
    for (uint32_t c : kStyleCodes)
        if (c == code)
            return true;
    return false;
}

// Modes 0, 1, 2 become items 1, 2, 3. A mode outside that range, such as 7 from a record, is shown
// as None and the mode itself is left unchanged.
int ItemOfMode(int mode) {
    return mode >= 0 && mode <= 2 ? mode + 1 : kTrimItemNone;
}

int ModeIndex() {
    return std::clamp(TrimPanel.listItem, 1, 3) - 1;
}

// A code holds red in bits 16 to 23 and blue in the low byte, while a COLORREF has them the other
// way round, so the bytes are taken apart. 0x00FF8000 becomes RGB(255, 128, 0); the top byte plays
// no part in the colour.
COLORREF ColorOfCode(uint32_t code) {
    return RGB(code >> 16 & 0xFF, code >> 8 & 0xFF, code & 0xFF);
}

// Hue stops at 359 because 360 would be the same angle as 0; saturation and value are percentages.
// The answer depends on the current colour space, so code that switches the space must read the
// old limits before it changes hsv.
int UpperLimit(int field) {
    if (!TrimPanel.hsv)
        return 255;
    return field == 0 ? 359 : 100;
}

// ---- Targets -------------------------------------------------------------------------------
ImageFillRecord *TargetRecord() {
    // The pointers lead straight to the owner panels' working fills, so a write through them takes
    // effect without a copy back. Callers must handle the null that means no target.
    switch (TrimTarget) {
    case 1:
        return &ImgePanelWorkParams.fill;
    case 2:
        return &BkgrPanelFill;
    case 3:
        return &TxturePanelWorkFill;
    default:
        return nullptr;
    }
}

// The numbering has to agree with TargetRecord and RefreshTarget, or the wrong panel would be
// repainted for a changed fill.
HWND TargetPanel() {
    switch (TrimTarget) {
    case 1:
        return PanelWindows[kPanelImgeWnd];
    case 2:
        return PanelWindows[kPanelBkgrWnd];
    case 3:
        return PanelWindows[kPanelTxtureWnd];
    default:
        return 0;
    }
}

void RefreshTarget() {
    switch (TrimTarget) {
    case 1:
        ImgePanelUpdatePreview(PanelWindows[kPanelImgeWnd]);
        break;
    case 2:
        BkgrPanelUpdatePreview(PanelWindows[kPanelBkgrWnd]);
        break;
    case 3:
        TxturePanelUpdatePreview(PanelWindows[kPanelTxtureWnd]);
        break;
    default:
        break;
    }
}

// None changes the mode alone: the code stays for a later Grad or Colr.
void WriteModeOnly() {
    if (ImageFillRecord *record = TargetRecord()) {
        record->trimMode = TrimPanel.mode;
        RefreshTarget();
    }
}

// The detail view is 218 - 50 = 168 pixels taller than the bar. When it opens or closes, the owner
// must repaint the strip that was covered or laid bare.
void InvalidateOwnerArea() {
    if (HWND owner = TargetPanel())
        InvalidateRect(owner, &kOwnerArea, TRUE);
}

// ---- Drawing -------------------------------------------------------------------------------
void PaintTexture(HWND window, HDC dc, int height) {
    if (!MenuBackgroundLightBitmap) {
        DrawRaisedFrameOnDc(dc, 2, 2, kWidth - 4, height - 4, 2);
        return;
    }
    HDC tile = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(tile, MenuBackgroundLightBitmap);
    PaintPanelBackground(window, dc, tile, kWidth, height, kTileOffsetX, kTileOffsetY);
    // The bitmap is shared and a bitmap can be selected into just one DC at a time, so it is taken
    // out again before the memory DC is deleted.
    SelectObject(tile, old);
    DeleteDC(tile);
}

// The file name is stem plus suffix: "COMMON\\APLY2" pressed gives "COMMON\\APLY2S.BMP". The look
// is clamped so that it cannot index past the suffixes.
void DrawPicture(HDC dc, const ButtonEntry &row, const char *stem, int look) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", stem, kSuffixes[std::clamp(look, 0, 2)]);
    DrawButtonOnDc(&row, name, dc);
}

void FillRow(HDC dc, const ButtonEntry &row, uint32_t color) {
    HBRUSH brush = CreateSolidBrush(ColorOfCode(color));
    // FillRect leaves out the right and bottom edges, so x + width and y + height cover exactly
    // width by height pixels.
    const RECT rect{row.x, row.y, row.x + row.width, row.y + row.height};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void DrawStylePicture(HDC dc, const ButtonEntry &row, int style) {
    char name[32];
    std::snprintf(name, sizeof name, "TXTR\\TRIM%d.BMP", std::clamp(style, 1, kTrimStyleCount));
    DrawButtonOnDc(&row, name, dc);
}

void DrawFrame(HDC dc, const ButtonEntry &row, int look) {
    if (look == kPressed)
        DrawSunkenFrameOnDc(dc, row.x, row.y, row.width, row.height, 3);
    else if (look == kHover)
        DrawHighlightFrameOnDc(dc, row.x, row.y, row.width, row.height, 3);
    else
        DrawRaisedFrameOnDc(dc, row.x, row.y, row.width, row.height, 3);
}

int ColorSpaceButton() {
    return TrimPanel.hsv ? kTrimHsv : kTrimRgb;
}

// One button of the view in a look; chosen buttons (the selected style and colour space, the
// eyedropper while on) keep theirs.
void DrawLookOnDc(HDC dc, int view, int id, int look) {
    // Inactive ids stop here, including 0, so callers may pass a hit result unchecked and the
    // detail button gets no look in mode None.
    if (!Active(view, id) && !(view == kTrimBarView && id == kTrimModeButton))
        return;
    const ButtonEntry &row = Row(view, id);
    switch (view) {
    case kTrimBarView:
        if (id == kTrimModeButton)
            DrawPicture(dc, row, kModeStems[ModeIndex()], look);
        else
            DrawFrame(dc, row, look);
        break;
    case kTrimStyleView:
        // The selected style is drawn pressed whatever look is asked for. Callers can therefore
        // pass kNormal for all ten buttons, provided TrimPanel.style is already up to date.
        if (id <= kTrimStyleCount)
            DrawFrame(dc, row, id == TrimPanel.style ? kPressed : look);
        else
            DrawPicture(dc, row, id == kTrimApply ? "COMMON\\APLY2" : "COMMON\\CACL2", look);
        break;
    case kTrimColorView:
        if (id == kTrimEyedropper)
            DrawPicture(dc, row, "COMMON\\SPOD", TrimPanel.eyedropper ? kPressed : look);
        else if (id == kTrimRgb || id == kTrimHsv)
            DrawPicture(dc, row, id == kTrimRgb ? "COMMON\\RGBO" : "COMMON\\HSVO",
                        id == ColorSpaceButton() ? kPressed : look);
        else
            DrawPicture(dc, row, id == kTrimApply ? "COMMON\\APLY2" : "COMMON\\CACL2", look);
        break;
    default:
        break;
    }
}

void DrawLook(int id, int look) {
    if (!Panel || !id)
        return;
    // Draws straight to the window instead of invalidating it, so hover and press looks show at
    // once without repainting the texture and the whole view.
    if (HDC dc = GetDC(Panel)) {
        DrawLookOnDc(dc, View(), id, look);
        ReleaseDC(Panel, dc);
    }
}

void DrawModeButton(int look) {
    if (!Panel)
        return;
    if (HDC dc = GetDC(Panel)) {
        // Goes round DrawLook, whose check of Active turns the mode button away in the detail
        // views, where it is still visible.
        DrawPicture(dc, BarRows[0], kModeStems[ModeIndex()], look);
        ReleaseDC(Panel, dc);
    }
}

// The style of the current code shown in the detail button (codes outside the table show
// style 1 and are kept).
void ShowStyleOnDc(HDC dc) {
    // Painting also sets the selected style: it follows the code here, so a code loaded by
    // AimTrimPanel or put back by TrimCancel needs no separate update of style.
    TrimPanel.style = TrimStyleOfCode(TrimPanel.code);
    DrawStylePicture(dc, BarRows[1], TrimPanel.style);
}

void CodeToFields(uint32_t code, int *a, int *b, int *c) {
    *a = int(code >> 16 & 0xFF);
    *b = int(code >> 8 & 0xFF);
    *c = int(code & 0xFF);
    // The outputs are in the units of the fields: red, green and blue up to 255, or hue up to 359
    // with two percentages. Callers can pass them to TrimSetSliders unchanged.
    if (TrimPanel.hsv)
        RgbToHsvPercent(*a, *b, *c, a, b, c);
}

// The detail button's square in the code's colour; with sliders the code also goes into the
// three fields and scroll bars.
void ShowColorOnDc(HDC dc, bool sliders) {
    FillRow(dc, BarRows[1], TrimPanel.code);
    if (!sliders)
        return;
    int a = 0, b = 0, c = 0;
    CodeToFields(TrimPanel.code, &a, &b, &c);
    TrimSetSliders(a, b, c);
}

// The swatch colour follows the three positions.
void UpdateSwatch() {
    // The working values are the source, not the text in the fields. In RGB, values 255, 128, 0
    // give 0x00FF8000; the top byte of a swatch is always 0.
    int red = TrimPanel.values[0], green = TrimPanel.values[1], blue = TrimPanel.values[2];
    if (TrimPanel.hsv)
        HsvPercentToRgb(red, green, blue, &red, &green, &blue);
    red = std::clamp(red, 0, 255);
    green = std::clamp(green, 0, 255);
    blue = std::clamp(blue, 0, 255);
    TrimPanel.swatch = uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

void RedrawSwatch() {
    // The swatch is brought up to date even when nothing can be drawn, because Apply and a later
    // choice of Colr take their code from it.
    UpdateSwatch();
    if (!Panel || View() != kTrimColorView)
        return;
    if (HDC dc = GetDC(Panel)) {
        FillRow(dc, ColorRows[kTrimSwatch - 1], TrimPanel.swatch);
        ReleaseDC(Panel, dc);
    }
}

// The fields and scroll bars are child windows and would cover the style buttons, so they are
// hidden outside the colour view.
void ShowControls(bool show) {
    for (int i = 0; i < 3; ++i) {
        if (Fields.fields[i])
            ShowWindow(Fields.fields[i], show ? SW_SHOW : SW_HIDE);
        if (Bars[i])
            ShowWindow(Bars[i], show ? SW_SHOW : SW_HIDE);
    }
}

void Paint(HWND window, HDC dc) {
    const int view = View();
    // The controls come first, then the texture over the full height of the view, then frames and
    // pictures on top of it. WM_ERASEBKGND does nothing, so this order is what builds the
    // background.
    ShowControls(view == kTrimColorView);
    PaintTexture(window, dc, view == kTrimBarView ? kBarViewHeight : kDetailHeight);
    const ButtonEntry &detail = BarRows[1];
    if (view != kTrimBarView)
        DrawRaisedFrameOnDc(dc, 12, 50, 253, 165, 3);
    DrawRaisedFrameOnDc(dc, detail.x, detail.y, detail.width, detail.height, 3);
    switch (view) {
    case kTrimBarView:
        // The list item is derived from the mode again, so the mode button drawn at the end shows
        // what the target holds.
        TrimPanel.listItem = ItemOfMode(TrimPanel.mode);
        if (TrimPanel.mode == 1)
            ShowStyleOnDc(dc);
        else if (TrimPanel.mode == 2)
            ShowColorOnDc(dc, true);
        break;
    case kTrimStyleView:
        ShowStyleOnDc(dc);
        for (int style = 1; style <= kTrimStyleCount; ++style) {
            DrawStylePicture(dc, StyleRows[style - 1], style);
            DrawLookOnDc(dc, view, style, kNormal);
        }
        DrawLookOnDc(dc, view, kTrimApply, kNormal);
        DrawLookOnDc(dc, view, kTrimCancel, kNormal);
        break;
    case kTrimColorView: {
        DrawPanelBitmap(dc, "TXTR\\COLR.BMP", 38, 66);
        // The sliders stay as the author left them: they were loaded from the code when the
        // view opened, and a repaint must not undo unapplied edits.
        ShowColorOnDc(dc, false);
        UpdateSwatch();
        FillRow(dc, ColorRows[kTrimSwatch - 1], TrimPanel.swatch);
        for (int i = 0; i < 3; ++i) {
            const ButtonEntry &bar = ColorRows[kTrimFirstBar - 1 + i];
            DrawRaisedFrameOnDc(dc, bar.x, bar.y, bar.width, bar.height, 3);
        }
        for (int id : {kTrimEyedropper, kTrimRgb, kTrimHsv, kTrimApply, kTrimCancel})
            DrawLookOnDc(dc, view, id, kNormal);
        const ButtonEntry &swatch = ColorRows[kTrimSwatch - 1];
        DrawRaisedFrameOnDc(dc, swatch.x, swatch.y, swatch.width, swatch.height, 3);
        break;
    }
    default:
        break;
    }
    // Drawn last, since the bar view has just updated the list item that ModeIndex reads.
    DrawPicture(dc, BarRows[0], kModeStems[ModeIndex()], kNormal);
}

// ---- Pointer -------------------------------------------------------------------------------
HWND ViewTooltip() {
    return TrimPanel.listOpen ? ListTip : Tips[View()];
}

// The field's number (a number beyond the int range reads as its end).
int ReadField(int field) {
    return ReadEditField(&Fields, field);
}

void ShowFieldText(int field, int value) {
    WriteEditField(&Fields, field, value);
}

void SetBarPosition(int field, int value) {
    // The array is what the swatch is computed from; the scroll bar merely mirrors it, so a bar
    // that could not be created does not stop the value from being kept.
    TrimPanel.values[field] = value;
    if (Bars[field])
        SetScrollPos(Bars[field], SB_CTL, value, TRUE);
}

// Must run after a change of hsv and before new positions are set: a scroll bar still limited to
// 100 could not take a red of 255.
void SetRanges() {
    for (int i = 0; i < 3; ++i)
        if (Bars[i])
            SetScrollRange(Bars[i], SB_CTL, 0, UpperLimit(i), TRUE);
}

void ClearHover() {
    const int view = View();
    // A button that is being held keeps its pressed look when the hover ends; just a hovered
    // button that is not pressed goes back to normal.
    if (Hovered[view] && Hovered[view] != Pressed[view])
        DrawLook(Hovered[view], kNormal);
    Hovered[view] = 0;
}

// Returns early when the button under the pointer is unchanged, so moving within a button does not
// redraw it. Moving onto no button gives up the hover that TakePanelHover claimed.
void SetHover(HWND window, int id) {
    const int view = View();
    if (id == Hovered[view])
        return;
    if (Hovered[view])
        DrawLook(Hovered[view], kNormal);
    Hovered[view] = id;
    if (id) {
        TakePanelHover(window);
        DrawLook(id, kHover);
    } else {
        ReleasePanelHover(window);
    }
}

void Track(int id) {
    const int pressed = Pressed[View()];
    if (!pressed)
        return;
    // Redraws at the crossings only: sliding off the held button raises it, and sliding back on
    // presses it again. Other buttons do not react during the drag.
    if (id != pressed && !LeftPressed) {
        LeftPressed = 1;
        DrawLook(pressed, kNormal);
    } else if (id == pressed && LeftPressed) {
        LeftPressed = 0;
        DrawLook(pressed, kPressed);
    }
}

// Confines the pointer to the detail view below the mode and detail buttons.
void ConfineToDetailView() {
    if (!Panel)
        return;
    ConfineCursorToWindow(Panel);
    RECT r{};
    // The clip is tightened only if the confinement to this window took hold. The mode button ends
    // at y = 10 + 30 = 40, so a drop of 42 puts it and the detail button out of reach.
    if (ConfinedCursorWindow() == Panel && GetWindowRect(Panel, &r)) {
        r.top += kConfineTopDrop;
        ClipCursor(&r);
    }
}

// For closing, hiding and changing target: unlike TrimEyedropperOff it neither draws the button
// nor confines the pointer again, as the view is about to go. Capture is released only if this
// panel holds it, so another window's capture is left alone.
void EndEyedropperQuietly() {
    if (!TrimPanel.eyedropper)
        return;
    TrimPanel.eyedropper = 0;
    if (Panel && GetCapture() == Panel)
        ReleaseCapture();
}

void PickColor(HWND window, int x, int y) {
    int red = 0, green = 0, blue = 0;
    // If no colour can be read, the fields and swatch stay as they were.
    if (!PickScreenColor(window, x, y, &red, &green, &blue))
        return;
    int a = red, b = green, c = blue;
    // The screen gives RGB, so the pick is converted when the fields show HSV; otherwise a red of
    // 255 would land in the hue field.
    if (TrimPanel.hsv)
        RgbToHsvPercent(red, green, blue, &a, &b, &c);
    TrimSetSliders(a, b, c);
    RedrawSwatch();
}

void OnMouseMove(HWND window, UINT message, WPARAM keys, LPARAM lParam) {
    if (ForwardBarMouseToCanvas(window, message, keys, lParam))
        return;
    const int x = CanvasPointWord(LOWORD(lParam)), y = CanvasPointWord(HIWORD(lParam));
    if (!IsPendingModeActive())
        ClearHotObject();
    RelayToTooltip(window, message, keys, lParam, ViewTooltip());
    const int view = View();
    HWND focus = GetFocus();
    // The panel needs the focus to receive Esc. A colour field keeps the focus in the colour view,
    // or moving the mouse would interrupt typing.
    if (focus != window && !(view == kTrimColorView && EditFieldIndex(&Fields, focus) >= 0))
        SetFocus(window);
    // Windows also sends WM_MOUSEMOVE when the pointer has not moved, so repeats of the same point
    // are dropped before the hover work.
    if (x == LastPoint.x && y == LastPoint.y)
        return;
    LastPoint = POINT{x, y};
    // While the eyedropper is on, the pointer roams the screen and the buttons show no hover.
    if (view == kTrimColorView && TrimPanel.eyedropper)
        return;
    int id = HitView(view, x, y);
    if (!Active(view, id))
        id = 0;
    if (!(keys & MK_LBUTTON)) {
        SetHover(window, id);
        return;
    }
    if (IsPendingModeActive())
        SetCursor(LoadCursorA(0, IDC_SIZEALL));
    else
        Track(id);
}

void OnButtonDown(HWND window, int x, int y) {
    CancelResizeMode();
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const int view = View();
    int id = HitView(view, x, y);
    LeftPressed = 0;
    // The three excepted buttons still work during picking: the eyedropper button and Apply end
    // it, and Cancel leaves the view.
    if (view == kTrimColorView && TrimPanel.eyedropper && id != kTrimEyedropper && id != kTrimApply &&
        id != kTrimCancel) {
        // The panel holds the mouse: the press may be anywhere on the screen.
        Pressed[view] = 0;
        PickColor(window, x, y);
        return;
    }
    if (!Active(view, id))
        id = 0;
    Pressed[view] = id;
    if (id)
        DrawLook(id, kPressed);
}

void OnButtonUp(HWND window, UINT message, WPARAM keys, LPARAM lParam) {
    EndPlacementModes();
    if (ForwardBarMouseToCanvas(window, message, keys, lParam))
        return;
    const int x = CanvasPointWord(LOWORD(lParam)), y = CanvasPointWord(HIWORD(lParam));
    const int view = View();
    int id = HitView(view, x, y);
    const int pressed = Pressed[view];
    Pressed[view] = 0;
    LeftPressed = 0;
    // The release that follows a pick must not act as a click, even if the picked point lies over
    // the RGB or HSV button.
    const bool picking = view == kTrimColorView && TrimPanel.eyedropper && id != kTrimEyedropper &&
                         id != kTrimApply && id != kTrimCancel;
    if (!picking && Active(view, id)) {
        Released[view] = id;
        // A click counts if press and release are on the same button. Releasing on a different
        // active button just gives that one the hover look.
        if (id == pressed) {
            // The look is drawn before the action, because the action may change the view and the
            // id would then name another button. Style buttons are left out, as TrimReleaseButton
            // redraws them itself.
            if (view != kTrimStyleView || id > kTrimStyleCount)
                DrawLook(id, kHover);
            TrimReleaseButton(id);
        } else {
            DrawLook(id, kHover);
        }
    }
    ClearPendingModes();
}

void OnKeyDown(WPARAM key) {
    if (key != VK_ESCAPE)
        return;
    // Esc goes back one step at a time: with the eyedropper on it ends just the picking, and a
    // second Esc cancels the colour view. In the bar view it does nothing.
    const int view = View();
    if (view == kTrimStyleView)
        TrimCancel();
    else if (view == kTrimColorView && TrimPanel.eyedropper)
        TrimEyedropperOff();
    else if (view == kTrimColorView)
        TrimCancel();
}

// ---- Colour fields -------------------------------------------------------------------------
int SetFieldValue(int field, int value) {
    TrimSetValue(field, value);
    return value;
}

LRESULT CALLBACK TrimColorEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window that is not one of the three fields gets a negative index and is passed to the edit
    // control's own procedure, or to the default one when that is not set.
    const int field = EditFieldIndex(&Fields, window);
    if (field < 0)
        return Fields.editProc ? CallWindowProcA(Fields.editProc, window, message, wParam, lParam)
                               : DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_CHAR && wParam == '-') {
        // The field takes digits only; the minus only applies what is there.
        SetTimer(window, kTypingTimer, 10, nullptr);
        return 0;
    }
    // Recorded on a click and on gaining focus, so that reaching a field with the keyboard counts
    // as well.
    if (message == WM_LBUTTONDOWN || message == WM_SETFOCUS)
        TrimPanel.currentField = field;
    return EditFieldProc(&Fields, window, message, wParam, lParam);
}

// ---- Mode list -----------------------------------------------------------------------------
ButtonEntry ListRow(int item) {
    // In list client coordinates: item 1 covers y 0 to 29 and item 3 y 60 to 89, which fills the
    // window height of 90.
    return Place(0, (item - 1) * kListItemHeight, kListWidth, kListItemHeight);
}

int ListItemAt(int x, int y) {
    for (int item = 1; item <= kListItemCount; ++item) {
        const ButtonEntry row = ListRow(item);
        if (PointInButtonRect(x, y, &row))
            return item;
    }
    return 0;
}

int ListLook(int item) {
    // While an item is held, it alone looks pressed and the current mode's item does not. Once the
    // pointer leaves the held item, the pressed look goes back to the current mode.
    if (ListPressed && !ListLeftPressed)
        return item == ListPressed ? kPressed : item == ListHover ? kHover : kNormal;
    if (item == TrimPanel.listItem)
        return kPressed;
    return item == ListHover ? kHover : kNormal;
}

void DrawListItems(HDC dc) {
    for (int item = 1; item <= kListItemCount; ++item)
        DrawPicture(dc, ListRow(item), kModeStems[item - 1], ListLook(item));
}

void RedrawList() {
    if (!List)
        return;
    if (HDC dc = GetDC(List)) {
        DrawListItems(dc);
        ReleaseDC(List, dc);
    }
}

// The list closes and the panel shows the bar.
void DismissList() {
    TrimCloseList();
    TrimSetView(kTrimBarView);
}

LRESULT CALLBACK TrimListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        DrawListItems(dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // The three items cover the whole list, so erasing first would only cause flicker.
        return 1;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_MOUSEMOVE: {
        RelayToTooltip(window, message, wParam, lParam, ListTip);
        const int item = ListItemAt(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        ListHover = item;
        if (ListPressed && (wParam & MK_LBUTTON))
            ListLeftPressed = item != ListPressed;
        RedrawList();
        return 0;
    }
    case WM_LBUTTONDOWN:
        RelayToTooltip(window, message, wParam, lParam, ListTip);
        ListPressed = ListItemAt(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        ListLeftPressed = 0;
        RedrawList();
        return 0;
    case WM_LBUTTONUP: {
        RelayToTooltip(window, message, wParam, lParam, ListTip);
        const int item = ListItemAt(CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        const int pressed = ListPressed;
        // Cleared before the choice is carried out, so the list is no longer in a pressed state
        // when its window is destroyed.
        ListPressed = ListLeftPressed = 0;
        if (item && item == pressed) {
            TrimPanel.listItem = item;
            // The order matters. The pointer is freed first, then TrimChooseItem may confine it to
            // the detail view, and TrimCloseList lifts a confinement only if it is still the
            // list's, so the new one survives.
            ConfineCursorToWindow(0);
            TrimChooseItem(item);
            TrimCloseList();
        } else {
            ListHover = item;
            RedrawList();
        }
        return 0;
    }
    case WM_RBUTTONDOWN:
        DismissList();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            DismissList();
            return 0;
        }
        break;
    case WM_DESTROY:
        // TrimCloseList clears List before it destroys the window, so this branch runs when the
        // list is destroyed in some other way, for example along with its owner.
        if (window == List) {
            List = 0;
            TrimPanel.listOpen = 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// ---- Window --------------------------------------------------------------------------------
void CreateTooltips() {
    for (HWND &tip : Tips) {
        CloseTooltip(tip);
        tip = CreateBarTooltip(Panel);
    }
    if (Tips[kTrimBarView])
        for (int id = 1; id <= 2; ++id)
            AddBarTool(Tips[kTrimBarView], Panel, BarRows[id - 1], UINT(id),
                       TooltipSlotText(kTooltipTrimDeft, id - 1));
    if (Tips[kTrimStyleView]) {
        // Text slots run from 0 to 11 without gaps while the button ids do not, as the mode and
        // detail buttons lie between the styles and Apply. The array maps one to the other.
        const int ids[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, kTrimApply, kTrimCancel};
        for (int i = 0; i < 12; ++i)
            AddBarTool(Tips[kTrimStyleView], Panel, StyleRows[ids[i] - 1], UINT(ids[i]),
                       TooltipSlotText(kTooltipTrimGrad, i));
    }
    if (Tips[kTrimColorView]) {
        // The order here is the order of the text slots, so a change would put the texts on the
        // wrong buttons.
        const int ids[6] = {kTrimEyedropper, kTrimRgb, kTrimHsv, kTrimSwatch, kTrimApply, kTrimCancel};
        for (int i = 0; i < 6; ++i)
            AddBarTool(Tips[kTrimColorView], Panel, ColorRows[ids[i] - 1], UINT(ids[i]),
                       TooltipSlotText(kTooltipTrimColr, i));
    }
}

void CreateControls(HWND window, HINSTANCE instance) {
    // Replaces the whole set, so the options below must be filled in after this and before the
    // fields are created.
    Fields = EditFieldSet{};
    Fields.setValue = SetFieldValue;
    Fields.keysToCanvas = false; // the colour fields forward no keys
    Fields.rightClickEndsPlacement = false;
    Fields.fieldStyle = ES_NUMBER; // shown with the colour view
    for (int i = 0; i < 3; ++i) {
        const ButtonEntry &f = ColorRows[kTrimFirstField - 1 + i];
        CreateEditField(&Fields, i, window, instance, f.x, f.y, f.width, f.height, TrimColorEditProc, 0, 0,
                        0);
        const ButtonEntry &b = ColorRows[kTrimFirstBar - 1 + i];
        // Made without WS_VISIBLE; ShowControls shows the bars when the colour view opens.
        Bars[i] = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | SBS_HORZ, b.x, b.y, b.width, b.height,
                                  window, 0, instance, nullptr);
        // 0 to 255 fits the RGB state that a new panel starts in. Switching the colour space sets
        // the ranges anew.
        if (Bars[i])
            SetScrollRange(Bars[i], SB_CTL, 0, 255, FALSE);
    }
}

// This state lives at file scope and outlasts the window, so a panel that is created again must
// not inherit the old view, presses or snapshot.
void InitState() {
    TrimPanel = TrimPanelState{};
    TrimPanel.listItem = kTrimItemNone;
    TrimPanel.style = 1;
    TrimPanel.upperLimit = 255;
    for (int i = 0; i < 3; ++i)
        Pressed[i] = Hovered[i] = Released[i] = 0;
    LeftPressed = 0;
    LastPoint = POINT{-1, -1};
    Fields.drag = FieldDrag{-1, {0, 0}};
    Fields.focused = -1;
}

LRESULT CALLBACK TrimWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Paint(window, dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
        OnMouseMove(window, message, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        RelayToTooltip(window, message, wParam, lParam, ViewTooltip());
        OnButtonDown(window, CanvasPointWord(LOWORD(lParam)), CanvasPointWord(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        RelayToTooltip(window, message, wParam, lParam, ViewTooltip());
        OnButtonUp(window, message, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        return 0;
    case WM_HSCROLL:
        // WM_HSCROLL carries the scroll bar's handle in lParam, which tells the three bars apart.
        // The thumb position in the high word is 16 bits wide, ample for the largest limit of 359.
        for (int i = 0; i < 3; ++i)
            if (Bars[i] && Bars[i] == HWND(lParam)) {
                TrimPanel.currentField = i;
                TrimScroll(i, LOWORD(wParam), CanvasPointWord(HIWORD(wParam)));
            }
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        return 0;
    case kPanelHoverEnd:
        ClearHover();
        EndTooltipHover(ViewTooltip());
        return 0;
    // The focus also goes when the mode list opens, so this is where the mode button loses its
    // pressed or hover look.
    case WM_KILLFOCUS:
        DrawModeButton(kNormal);
        ClearHover();
        EndTooltipHover(ViewTooltip());
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return TRUE;
    case WM_SHOWWINDOW:
        // Leaving the task hides the panel: a view left open would keep the pointer and the
        // mouse held for a panel no one sees.
        if (!wParam && window == Panel) {
            TrimCloseList();
            EndEyedropperQuietly();
            if (TrimPanel.view != kTrimBarView) {
                // The view is set back directly rather than through TrimSetView, as a hidden panel
                // needs no repaint. The snapshot is not restored: styles already written stay, and
                // slider edits that were not applied do not reach the record.
                TrimPanel.view = kTrimBarView;
                SetWindowPos(window, 0, kPanelX, kPanelY, kWidth, kBarViewHeight,
                             SWP_NOZORDER | SWP_NOACTIVATE);
                if (ConfinedCursorWindow() == window)
                    ConfineCursorToWindow(0);
            }
        }
        break;
    case WM_DESTROY:
        // Windows destroys the child fields and bars together with the panel, so here their
        // handles are just forgotten. The list and the tooltips are closed explicitly, while Panel
        // is still set.
        if (window == Panel) {
            TrimCloseList();
            EndEyedropperQuietly();
            for (HWND &tip : Tips) {
                CloseTooltip(tip);
                tip = 0;
            }
            for (int i = 0; i < 3; ++i)
                Bars[i] = 0;
            ForgetEditFields(&Fields);
            Panel = 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

// ---- Codes ---------------------------------------------------------------------------------
uint32_t TrimStyleCode(int style) {
    return style >= 1 && style <= kTrimStyleCount ? kStyleCodes[style - 1] : 0;
}

int TrimStyleOfCode(uint32_t code) {
    // Returns the first match, and 1 for a code not in the table; use CodeInTable where that
    // difference matters.
    for (int i = 0; i < kTrimStyleCount; ++i)
        if (kStyleCodes[i] == code)
            return i + 1;
    return 1;
}

// ---- Views ---------------------------------------------------------------------------------
void TrimSetView(int view) {
    view = std::clamp(view, 0, 2);
    const int old = View();
    if (Tips[old])
        EndTooltipHover(Tips[old]);
    // Ids mean different buttons in different views, so a hover or press must not carry over into
    // the new one.
    Hovered[old] = Pressed[old] = 0;
    TrimPanel.view = view;
    Hovered[view] = Pressed[view] = 0;
    LeftPressed = 0;
    // The sliders are loaded from the code before the view appears. This runs even without a
    // window, so values and swatch are right in either case.
    if (view == kTrimColorView) {
        int a = 0, b = 0, c = 0;
        CodeToFields(TrimPanel.code, &a, &b, &c);
        TrimSetSliders(a, b, c);
        UpdateSwatch();
    }
    if (!Panel)
        return;
    ShowControls(view == kTrimColorView);
    // The window is resized before the pointer is confined, because ConfineToDetailView takes its
    // clip from the window's current rectangle. Going back to the bar lets the pointer go.
    if (view == kTrimBarView) {
        ConfineCursorToWindow(0);
        SetWindowPos(Panel, 0, kPanelX, kPanelY, kWidth, kBarViewHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(Panel, 0, kPanelX, kPanelY, kWidth, kDetailHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        ConfineToDetailView();
    }
    InvalidateRect(Panel, nullptr, TRUE);
    InvalidateOwnerArea();
}

void TrimOpenList() {
    // At most one list exists: an open one is closed first, which also unregisters its class.
    TrimCloseList();
    if (!Panel)
        return;
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = TrimListProc;
    wc.hInstance = Instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = kListClass;
    RegisterClassA(&wc);
    // A popup is placed in screen coordinates, so the lower left corner of the mode button, (13,
    // 40) in the panel, is converted.
    POINT corner = {BarRows[0].x, BarRows[0].y + BarRows[0].height};
    ClientToScreen(Panel, &corner);
    ListPressed = ListHover = ListLeftPressed = 0;
    List = CreateWindowExA(0, kListClass, kListClass, WS_POPUP | WS_CLIPSIBLINGS, corner.x, corner.y,
                           kListWidth, kListItemCount * kListItemHeight, Panel, 0, Instance, nullptr);
    if (!List) {
        // The class lives just as long as the list, so a failed creation has to undo the
        // registration too.
        UnregisterClassA(kListClass, Instance);
        TrimPanel.listOpen = 0;
        return;
    }
    TrimPanel.listOpen = 1;
    if ((ListTip = CreateBarTooltip(List)))
        for (int item = 1; item <= kListItemCount; ++item)
            AddBarTool(ListTip, List, ListRow(item), UINT(item), TooltipSlotText(kTooltipTrimType, item - 1));
    SetWindowPos(List, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(List, SW_SHOW);
    // With the focus on the list, Esc reaches TrimListProc. The panel loses the focus at this
    // moment and redraws its mode button.
    SetFocus(List);
    ConfineCursorToWindow(List);
}

void TrimCloseList() {
    TrimPanel.listOpen = 0;
    ListPressed = ListHover = ListLeftPressed = 0;
    if (!List)
        return;
    // The handle is cleared before the window is destroyed, so messages sent during destruction
    // find no list and cannot close it a second time.
    HWND list = List;
    List = 0;
    CloseTooltip(ListTip);
    ListTip = 0;
    // Lifts the confinement only if the list still holds it; after a Grad or Colr choice it
    // already belongs to the detail view.
    if (ConfinedCursorWindow() == list)
        ConfineCursorToWindow(0);
    DestroyWindow(list);
    // A class cannot be unregistered while a window of it exists, so this follows DestroyWindow.
    UnregisterClassA(kListClass, Instance);
    if (Panel) {
        const RECT mode{BarRows[0].x, BarRows[0].y, BarRows[0].x + BarRows[0].width + 1,
                        BarRows[0].y + BarRows[0].height + 1};
        InvalidateRect(Panel, &mode, FALSE);
        // A hidden panel must not take the keyboard focus, and this function also runs while the
        // panel is being hidden.
        if (IsWindowVisible(Panel))
            SetFocus(Panel);
    }
}

void TrimChooseItem(int item) {
    TrimPanelState &p = TrimPanel;
    // Taken before the choice changes anything, so Cancel in the view that opens next goes back to
    // the mode and code from before the list was used.
    p.snapshotMode = p.mode;
    p.snapshotCode = p.code;
    switch (item) {
    case kTrimItemNone:
        p.mode = 0;
        p.listItem = kTrimItemNone;
        TrimSetView(kTrimBarView);
        WriteModeOnly();
        break;
    // Coming from another mode, the code becomes that of the style last shown, so the record gets
    // a valid style as soon as the view opens.
    case kTrimItemGrad:
        // A code that is none of the styles (from a damaged record) shows as style 1 but is
        // only replaced when the author picks a style.
        if (!(p.mode == 1 && !CodeInTable(p.code)))
            p.code = TrimStyleCode(p.style);
        p.mode = 1;
        p.listItem = kTrimItemGrad;
        TrimWriteModeAndColor();
        TrimSetView(kTrimStyleView);
        break;
    case kTrimItemColr:
        // The mode starts from the swatch, not from the present code. TrimSetView then loads the
        // sliders from this code, so sliders, swatch and record agree when the view appears.
        p.code = p.swatch;
        p.mode = 2;
        p.listItem = kTrimItemColr;
        TrimWriteModeAndColor();
        TrimSetView(kTrimColorView);
        break;
    default:
        break;
    }
}

void TrimReleaseButton(int id) {
    TrimPanelState &p = TrimPanel;
    const int view = View();
    // Checked again here because the function is public: a call for the detail button in mode None
    // must do nothing.
    if (!Active(view, id))
        return;
    if (view == kTrimBarView) {
        if (id == kTrimModeButton) {
            p.listOpen = 1;
            TrimOpenList();
        } else {
            // Opening a view from the detail button changes nothing yet, so the snapshot is simply
            // the current pair.
            p.snapshotMode = p.mode;
            p.snapshotCode = p.code;
            TrimSetView(p.mode == 1 ? kTrimStyleView : kTrimColorView);
            if (Panel) {
                const ButtonEntry &detail = BarRows[1];
                DrawHighlightFrame(Panel, detail.x, detail.y, detail.width, detail.height, 3);
            }
        }
        return;
    }
    if (id == kTrimCancel) {
        TrimCancel();
        return;
    }
    if (view == kTrimStyleView) {
        // Nothing is written on Apply here, as each style pick has already reached the record; it
        // just closes the view and keeps the result.
        if (id == kTrimApply) {
            p.listItem = kTrimItemGrad;
            TrimSetView(kTrimBarView);
            return;
        }
        const int previous = p.style;
        // Must be set before the two redraws: DrawLookOnDc compares with it, so the old button
        // comes up raised and the new one pressed although both ask for kNormal.
        p.style = id;
        DrawLook(previous, kNormal);
        DrawLook(id, kNormal);
        p.mode = 1;
        p.code = TrimStyleCode(id);
        if (Panel)
            if (HDC dc = GetDC(Panel)) {
                DrawStylePicture(dc, BarRows[1], id);
                ReleaseDC(Panel, dc);
            }
        TrimWriteModeAndColor();
        return;
    }
    switch (id) {
    case kTrimEyedropper:
        if (p.eyedropper) {
            TrimEyedropperOff();
        } else {
            // Picking needs the whole screen, so the pointer is freed, and the capture brings
            // clicks outside the panel to OnButtonDown.
            ConfineCursorToWindow(0);
            if (Panel)
                SetCapture(Panel);
            p.eyedropper = 1;
            DrawLook(kTrimEyedropper, kPressed);
        }
        break;
    case kTrimRgb:
    case kTrimHsv: {
        if (id == ColorSpaceButton())
            return;
        // Remembered before hsv changes, since ColorSpaceButton would then name the newly chosen
        // button.
        const int other = ColorSpaceButton();
        // Reads the text in the fields rather than the stored values, and clamps with the limits
        // of the old space. Both must happen before hsv is switched. Going to HSV, 255, 0, 0
        // becomes hue 0 with 100 and 100.
        int a = std::clamp(ReadField(0), 0, UpperLimit(0));
        int b = std::clamp(ReadField(1), 0, UpperLimit(1));
        int c = std::clamp(ReadField(2), 0, UpperLimit(2));
        if (id == kTrimRgb)
            HsvPercentToRgb(a, b, c, &a, &b, &c);
        else
            RgbToHsvPercent(a, b, c, &a, &b, &c);
        p.hsv = id == kTrimHsv;
        p.upperLimit = p.hsv ? 100 : 255;
        // The new ranges must be in place before TrimSetSliders moves the bars.
        SetRanges();
        TrimSetSliders(std::clamp(a, 0, UpperLimit(0)), std::clamp(b, 0, UpperLimit(1)),
                       std::clamp(c, 0, UpperLimit(2)));
        DrawLook(other, kNormal);
        DrawLook(id, kPressed);
        break;
    }
    case kTrimApply:
        if (p.eyedropper)
            TrimEyedropperOff();
        p.mode = 2;
        p.listItem = kTrimItemColr;
        // Follows TrimEyedropperOff, which confines the pointer to the view again.
        ConfineCursorToWindow(0);
        // Here the edited colour first becomes the code; until now the record kept the one the
        // view opened with.
        p.code = p.swatch;
        TrimWriteModeAndColor();
        TrimSetView(kTrimBarView);
        break;
    default:
        break;
    }
}

void TrimCancel() {
    TrimPanelState &p = TrimPanel;
    // Read first, because TrimSetView changes the view before the swatch is dealt with below.
    const int leaving = View();
    EndEyedropperQuietly();
    p.mode = p.snapshotMode;
    p.code = p.snapshotCode;
    p.listItem = ItemOfMode(p.mode);
    // Writes the old pair to the record as well, since style picks and the choice from the list
    // were already written there.
    TrimWriteModeAndColor();
    TrimSetView(kTrimBarView);
    // Drops the abandoned colour, which a later choice of Colr would otherwise take as its code.
    // Opening the view from the detail button computes the swatch from the code again.
    if (leaving == kTrimColorView)
        p.swatch = 0;
}

void TrimEyedropperOff() {
    TrimPanel.eyedropper = 0;
    // The view stays open, so the pointer goes back inside it, undoing what switching the
    // eyedropper on had released.
    ConfineToDetailView();
    if (Panel && GetCapture() == Panel)
        ReleaseCapture();
    DrawLook(kTrimEyedropper, kHover);
}

void TrimWriteModeAndColor() {
    if (ImageFillRecord *record = TargetRecord()) {
        record->trimMode = TrimPanel.mode;
        record->trimCode = TrimPanel.code;
        RefreshTarget();
    }
}

void AimTrimPanel(int target, int16_t trimMode, uint32_t trimCode) {
    // A view left open belongs to the previous target: its snapshot must not reach this one.
    TrimCloseList();
    EndEyedropperQuietly();
    // Done while TrimTarget still names the previous target, so the area repainted belongs to the
    // owner that the view covered.
    if (TrimPanel.view != kTrimBarView)
        TrimSetView(kTrimBarView);
    // Loads without writing: aiming the panel leaves the target's record untouched. The state is
    // taken over even when no window exists.
    TrimPanel.mode = trimMode;
    TrimPanel.code = trimCode;
    TrimPanel.listItem = ItemOfMode(trimMode);
    TrimTarget = target;
    if (!Panel)
        return;
    ShowAndRaiseWindow(Panel);
    InvalidateRect(Panel, nullptr, TRUE);
}

// ---- Values --------------------------------------------------------------------------------
void TrimScroll(int bar, int code, int thumb) {
    if (bar < 0 || bar >= 3)
        return;
    TrimPanelState &p = TrimPanel;
    p.lowerLimit = 0;
    p.upperLimit = UpperLimit(bar);
    int position = p.values[bar];
    switch (code) {
    case SB_LINELEFT:
        position = std::max(position - 1, p.lowerLimit);
        break;
    case SB_LINERIGHT:
        position = std::min(position + 1, p.upperLimit);
        break;
    case SB_PAGELEFT:
        position = std::max(position - 16, p.lowerLimit);
        break;
    // A page is 16 steps and stops at the limit: saturation 95 goes to min(111, 100) = 100.
    case SB_PAGERIGHT:
        position = std::min(position + 16, p.upperLimit);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // Taken as it comes; TrimSetValue clamps it.
        position = thumb;
        break;
    default:
        // Other codes, such as the one Windows sends at the end of scrolling, carry no new
        // position.
        return;
    }
    TrimSetValue(bar, position);
}

void TrimSetValue(int field, int value) {
    if (field < 0 || field >= 3)
        return;
    value = std::clamp(value, 0, UpperLimit(field));
    SetBarPosition(field, value);
    // The flag serves one call and is cleared here. While it is set the text is left alone, so
    // typing 300 in an RGB field stores 255 but still reads 300.
    if (KeepTypedText)
        KeepTypedText = 0; // the caret stays where the author types
    else
        ShowFieldText(field, value);
    RedrawSwatch();
}

// Neither clamps nor updates the swatch, so callers pass values within the limits and refresh the
// swatch themselves where it matters.
void TrimSetSliders(int a, int b, int c) {
    const int values[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        SetBarPosition(i, values[i]);
        ShowFieldText(i, values[i]);
    }
}

HWND TrimPanelWindow() {
    return Panel;
}

HWND TrimListWindow() {
    return List;
}

// Returns 0 for an index out of range, and likewise once the panel is destroyed and the fields are
// forgotten.
HWND TrimField(int field) {
    return field >= 0 && field < 3 ? Fields.fields[field] : 0;
}

HWND TrimScrollBar(int bar) {
    return bar >= 0 && bar < 3 ? Bars[bar] : 0;
}

// ---- Window class --------------------------------------------------------------------------
void RegisterTrimWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = TrimWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "TrimWnd";
    RegisterClassA(&wc);
}

HWND CreateTrimWnd(HINSTANCE instance, HWND mainWindow) {
    // Kept because TrimOpenList registers the list's class and creates its window later with the
    // same instance.
    Instance = instance;
    InitState();
    LayoutRows();
    // Created without WS_VISIBLE and at bar height; AimTrimPanel shows it once a target is known.
    Panel = CreateWindowExA(0, "TrimWnd", "TrimWnd", WS_CHILD, kPanelX, kPanelY, kWidth, kBarViewHeight,
                            mainWindow, 0, instance, nullptr);
    if (!Panel)
        return 0;
    // Both calls need Panel to be set and the rows laid out, and a failed creation has returned
    // before this point.
    CreateControls(Panel, instance);
    CreateTooltips();
    return Panel;
}
