// Drawing of the colour panel: background and labels, the hue strip and the colour field, the
// swatches, the gradient bar with its stop markers and the tab strip.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/frame/panel_frame.h"
#include "core/frame/panel_utils.h"
#include "core/shell/tasks.h"
#include "panels/color_panel.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"
#include "render/region_fill.h"

namespace {

constexpr int kFieldX = 143;
constexpr int kFieldY = 42;
constexpr int kFieldSize = 128;
constexpr int kHueX = 113;
constexpr int kHueWidth = 20;
constexpr int kSwatchSize = 80;

// Packs as COLORREF, red in the low byte: (255, 127, 0) gives 0x00007FFF. The pixel buffers of the
// strip and the field use the opposite order, 0x00RRGGBB, so this must not be used for them.
COLORREF Rgb(int red, int green, int blue) {
    return COLORREF(uint32_t(red & 0xFF) | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF) << 16);
}

// A 32-bit top-down picture of width x height; its bits in *bits.
HBITMAP CreateTopDown(HDC dc, int width, int height, void **bits) {
    BITMAPINFO bmi;
    std::memset(&bmi, 0, sizeof bmi);
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory, which the row arithmetic of the strip
    // and the field relies on.
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, bits, 0, 0);
}

// Edits 1 to 3 hold red, green, blue or, in HSV mode, the HSV values. The plain copy stands in
// every other mode and is overwritten by the conversion in HSV mode.
void CurrentColor(int *red, int *green, int *blue) {
    const ColorPanelState &p = ColorPanel;
    *red = p.values[1];
    *green = p.values[2];
    *blue = p.values[3];
    if (p.mode == kColorModeHsv)
        HsvPercentToRgb(p.values[1], p.values[2], p.values[3], red, green, blue);
}

void DrawMarker(HDC dc, const ColorStopEntry &s, bool selected) {
    const POINT triangle[3] = {{s.x - 6, 273}, {s.x, 261}, {s.x + 6, 273}};
    HBRUSH brush = CreateSolidBrush(Rgb(s.red, s.green, s.blue));
    // The pen has the fill's colour, since Polygon would otherwise outline the triangle with
    // whatever pen the context holds.
    HPEN pen = CreatePen(PS_SOLID, 1, Rgb(s.red, s.green, s.blue));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, triangle, 3);
    // The old objects go back before the deletes, because GDI does not delete a pen or brush that
    // is still selected.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    if (!selected)
        return;
    HPEN outline = CreatePen(PS_SOLID, 3, ColorMarkerOutline(s.red, s.green, s.blue));
    oldPen = SelectObject(dc, outline);
    // The outline stands two pixels outside the triangle at the tip and the sides. Polyline does
    // not close a figure, so the first point is repeated.
    const POINT line[4] = {{s.x - 8, 273}, {s.x, 259}, {s.x + 8, 273}, {s.x - 8, 273}};
    Polyline(dc, line, 4);
    SelectObject(dc, oldPen);
    DeleteObject(outline);
}

} // namespace

void ColorHueOfRow(int row, int *red, int *green, int *blue) {
    if (row < kColorHueTop || row > kColorHueBottom)
        return;
    // The 126 rows make six segments of 21. Within one, d runs 0..20 and t 0..255, so a segment
    // ends on the colour the next begins with: rows 62 and 63 are both (255, 255, 0). Row 52 has d
    // = 10, t = 127 and gives (255, 127, 0). Row 167 is back at the red of row 42.
    const int segment = (row - kColorHueTop) / 21;
    const int d = row - kColorHueTop - segment * 21;
    const int t = int(d * 12.75);
    const int table[6][3] = {{255, t, 0},       {255 - t, 255, 0}, {0, 255, t},
                             {0, 255 - t, 255}, {t, 0, 255},       {255, 0, 255 - t}};
    *red = table[segment][0];
    *green = table[segment][1];
    *blue = table[segment][2];
}

// c x d / 127 for every column c and every distance d of 0..255, truncated.
struct ColumnSteps {
    // The largest entry is 127 * 255 / 127 = 255, so a byte holds them all. Column 127 gives d
    // itself, which lets the right column reach its level exactly.
    uint8_t step[256][128];
    ColumnSteps() {
        for (int d = 0; d < 256; ++d)
            for (int c = 0; c < 128; ++c)
                step[d][c] = uint8_t(c * d / 127);
    }
};

// Brightness falls from top to bottom and grey turns into the hue from left to right. For hue
// (255, 127, 0), row 64 has v = 127 and levels 127, 63, 0: its left pixel is (127, 127, 127), its
// right one (127, 63, 0).
void ColorFieldPixels(int red, int green, int blue, uint32_t *pixels) {
    static const ColumnSteps table;
    const int hue[3] = {red & 0xFF, green & 0xFF, blue & 0xFF};
    for (int r = 0; r < kFieldSize; ++r) {
        // Dividing by 127, the last row's index, makes v exactly 255 in the top row and 0 in the
        // bottom one.
        const int v = 255 - r * 255 / 127;
        // Each channel goes from V in the left column to its own level in the right one: the
        // full channel stays at V, the zero channel falls to 0, the middle one to m'.
        int level[3];
        for (int k = 0; k < 3; ++k)
            level[k] = hue[k] == 255 ? v : hue[k] - r * hue[k] / 127;
        uint32_t *row = pixels + r * kFieldSize;
        const int d0 = v - level[0], d1 = v - level[1], d2 = v - level[2];
        if (d0 >= 0 && d1 >= 0 && d2 >= 0) {
            const uint8_t *s0 = table.step[d0], *s1 = table.step[d1], *s2 = table.step[d2];
            for (int c = 0; c < kFieldSize; ++c)
                row[c] = uint32_t((v - s0[c]) & 0xFF) << 16 | uint32_t((v - s1[c]) & 0xFF) << 8 |
                         uint32_t((v - s2[c]) & 0xFF);
            continue;
        }
        for (int c = 0; c < kFieldSize; ++c)
            row[c] = uint32_t((v - c * d0 / 127) & 0xFF) << 16 | uint32_t((v - c * d1 / 127) & 0xFF) << 8 |
                     uint32_t((v - c * d2 / 127) & 0xFF);
    }
}

// A press outside the strip becomes row 42 instead of being refused, so the result is a row that
// ColorHueOfRow and DrawColorField accept.
int ColorHueRowForPress(int y) {
    return (y < 43 || y >= 168) ? kColorHueTop : y;
}

uint32_t ColorMarkerOutline(int red, int green, int blue) {
    return Rgb(255 - red, 255 - green, 255 - blue);
}

int ColorMarkerHit(int x, int y) {
    for (int i = 0; i < kColorStopSlots; ++i) {
        const ColorStopEntry &s = ColorPanel.stops[i];
        // The allowed distance grows with the marker's slope: 0 at the tip (y 261), 3 at y 267, 6
        // at the base (y 273). Where markers overlap, the lowest slot wins.
        if (s.inUse && y >= 261 && y <= 273 && 2 * std::abs(x - s.x) <= y - 261)
            return i;
    }
    return -1;
}

// The strip's and the field's pixels are set in work pictures kept for the run and copied to
// the panel in one piece each.
struct WorkPicture {
    // The bitmap owns the memory bits points to, so both are set and cleared together.
    HBITMAP bitmap = 0;
    uint32_t *bits = nullptr;
};

// Creates the picture on first use only; later calls ignore width and height, so each picture must
// be asked for with one fixed size. After a failure the bitmap stays null, callers skip their
// drawing and the next call tries again.
static WorkPicture &Picture(WorkPicture &picture, HDC dc, int width, int height) {
    if (!picture.bitmap) {
        void *bits = nullptr;
        picture.bitmap = CreateTopDown(dc, width, height, &bits);
        picture.bits = static_cast<uint32_t *>(bits);
        if (picture.bitmap && !picture.bits) {
            DeleteObject(picture.bitmap);
            picture.bitmap = 0;
        }
    }
    return picture;
}

static void CopyPicture(HDC dc, const WorkPicture &picture, int x, int y, int width, int height) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, picture.bitmap);
    BitBlt(dc, x, y, width, height, memory, 0, 0, SRCCOPY);
    // The picture must leave the memory context here: it is selected again at the next copy and
    // deleted later by ReleaseColorWorkPictures.
    SelectObject(memory, old);
    DeleteDC(memory);
}

static WorkPicture StripPicture;
static WorkPicture FieldPicture;

void DrawColorHueStrip(HDC dc) {
    WorkPicture &strip = StripPicture;
    constexpr int kRows = kColorHueBottom - kColorHueTop + 1;
    if (Picture(strip, dc, kHueWidth, kRows).bitmap) {
        int r = 255, g = 0, b = 0;
        for (int y = kColorHueTop; y <= kColorHueBottom; ++y) {
            ColorHueOfRow(y, &r, &g, &b);
            uint32_t *row = strip.bits + (y - kColorHueTop) * kHueWidth;
            std::fill(row, row + kHueWidth, uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
        }
        CopyPicture(dc, strip, kHueX, kColorHueTop, kHueWidth, kRows);
    }
    // Done even when the strip could not be drawn, because DrawColorField takes its hue from these
    // fields. Call this function first after hueRow changes.
    ColorHueOfRow(ColorPanel.hueRow, &ColorPanel.hueRed, &ColorPanel.hueGreen, &ColorPanel.hueBlue);
}

void DrawColorField(HDC dc) {
    if (ColorPanel.hueRow < kColorHueTop || ColorPanel.hueRow > kColorHueBottom)
        return;
    WorkPicture &field = FieldPicture;
    if (!Picture(field, dc, kFieldSize, kFieldSize).bitmap)
        return;
    ColorFieldPixels(ColorPanel.hueRed, ColorPanel.hueGreen, ColorPanel.hueBlue, field.bits);
    CopyPicture(dc, field, kFieldX, kFieldY, kFieldSize, kFieldSize);
}

void ReleaseColorWorkPictures() {
    for (WorkPicture *picture : {&StripPicture, &FieldPicture}) {
        // Resetting the entry makes a second release harmless and lets the next drawing create the
        // picture again.
        if (picture->bitmap)
            DeleteObject(picture->bitmap);
        *picture = WorkPicture{};
    }
}

// Shows the colour of the edit values, not that of the selected stop's entry.
void DrawColorCurrentSwatch(HDC dc) {
    int r = 0, g = 0, b = 0;
    CurrentColor(&r, &g, &b);
    HBRUSH brush = CreateSolidBrush(Rgb(r, g, b));
    const RECT rect{17, 246, 47, 276};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void DrawColorMarkers(HDC dc) {
    const ColorPanelState &p = ColorPanel;
    // The selected marker is left for last so that its outline lies over any neighbours.
    for (int i = 0; i < kColorStopSlots; ++i)
        if (p.stops[i].inUse && i != p.selected)
            DrawMarker(dc, p.stops[i], false);
    if (p.selected >= 0 && p.selected < kColorStopSlots && p.stops[p.selected].inUse)
        DrawMarker(dc, p.stops[p.selected], true);
}

void DrawColorGradientBar(HDC dc) {
    // A copy is changed, so the fill being edited keeps its own kind, rotation, centre and
    // transparency while the bar shows just the run of stop colours.
    ColorFillRecord bar = ColorPanel.work;
    bar.kind = 1;
    bar.rotation = 270;
    bar.reserved = 0;
    bar.centerX = bar.centerY = 0;
    bar.stopCount = int16_t(std::clamp<int>(bar.stopCount, 1, kColorStopSlots));
    for (ColorStop &s : bar.stops)
        s.transparency = 0;
    // Spans the same x range as the markers, so each marker points at its place in the bar.
    const RECT rect{58, 246, 238, 258};
    FillRegionLayer(dc, &rect, &bar);
}

// The fill is laid over a backing picture off screen and copied in one piece. Unlike the gradient
// bar, it keeps the record's kind, rotation and transparency.
void DrawColorFillSwatch(HDC dc) {
    HBITMAP picture = CreateCompatibleBitmap(dc, kSwatchSize, kSwatchSize);
    if (!picture)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, picture);
    DrawPictureFile(memory, "COLR\\BACK.BMP", 0, 0, 0, 0);
    ColorFillRecord fill = ColorPanel.work;
    if (fill.kind != 0)
        fill.stopCount = int16_t(std::clamp<int>(fill.stopCount, 1, kColorStopSlots));
    const RECT rect{0, 0, kSwatchSize, kSwatchSize};
    FillRegionLayer(memory, &rect, &fill);
    BitBlt(dc, 15, 42, kSwatchSize, kSwatchSize, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(picture);
}

void DrawColorTabStrip(HDC dc, int hover) {
    HWND window = ColorPanelWindow();
    // Only an opening from the font panel gets the two tabs; otherwise a single title tab is drawn
    // straight to the window.
    if (!ColorPanel.fontCaller) {
        if (window)
            DrawPanelTitleTab(window, "COLR\\COLORT.BMP");
        return;
    }
    HBITMAP picture = CreateCompatibleBitmap(dc, 280, 35);
    if (!picture)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, picture);
    // A new compatible bitmap has no defined content, so the panel's own pixels are fetched first;
    // what the tab pictures leave uncovered returns unchanged.
    BitBlt(memory, 0, 0, 280, 35, dc, 3, 3, SRCCOPY);
    DrawMenuResShadeOverlay(memory, "COLR\\TABCOLR.BMP", 0, 0, 0, 0, 3, 3);
    DrawPanelBitmap(memory, "COLR\\COLRBIG.BMP", 30, 0);
    DrawPanelBitmap(memory, hover ? "COLR\\TXTRFOCUS.BMP" : "COLR\\TXTRSMALL.BMP", 170, 0);
    BitBlt(dc, 3, 3, 280, 35, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(picture);
}

// Background and labels go through dc and must come first, as the rest is drawn over them.
// ColorPanelRedraw then gets its own context from the window.
void ColorPanelPaint(HWND window, HDC dc) {
    PaintPanelTextureBackground(window, dc, 286, 649);
    DrawPanelBitmap(dc, "COLR\\TRANS.BMP", 86, 295);
    DrawPanelBitmap(dc, "COLR\\ROTATE.BMP", 122, 452);
    DrawPanelBitmap(dc, "COLR\\CENTER.BMP", 74, 504);
    DrawPanelBitmap(dc, "COLR\\XY.BMP", 24, 531);
    ColorPanelRedraw(window);
}

void ColorPanelRedraw(HWND window) {
    if (!window)
        return;
    HDC dc = GetDC(window);
    DrawColorCurrentSwatch(dc);
    const ButtonEntry *buttons = ColorPanelButtons();
    for (int id = kColorFirstBar; id <= kColorCurrentSwatch; ++id) {
        // Ids count from 1 and the table from 0, so id 33 is entry 32, the last one.
        const ButtonEntry &b = buttons[id - 1];
        DrawRaisedFrameOnDc(dc, b.x, b.y, b.width, b.height, 3);
    }
    ColorPanelRefresh();
    ColorPanelDrawButtons();
    DrawColorTabStrip(dc, 0);
    // The strip comes before the field because it sets the hue the field is drawn with.
    DrawColorHueStrip(dc);
    DrawColorField(dc);
    ReleaseDC(window, dc);
}
