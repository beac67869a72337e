// The editing aids over the page on the canvas: grid dots, the title-safe frame and three
// vertical guide lines. All of them are drawn by inverting pixels, so a second drawing takes a
// figure off; the record below says what is on the screen, and every routine takes the old
// figure off before it draws the new one.
#include <algorithm>

#include "core/document/page_store.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"

namespace {

EditOverlayRecord Drawn = {-1, -1, -1, {-1, -1, -1}};

int PageWidth() {
    return PageSize.cx;
}
int PageHeight() {
    return PageSize.cy;
}

// The dots of one pass: rows sy, 2 sy, ... and columns sx, 2 sx, ... below the page size,
// each dot doubled along an axis whose spacing is 30 or more.
struct DotPass {
    int sx, sy, width, height;
    RECT area; // the part of the DC the pass may touch
};

void XorDotsInPlace(BYTE *topLeft, int stride, int bitsPerPixel, void *context) {
    const DotPass &p = *static_cast<const DotPass *>(context);
    const int bytes = bitsPerPixel / 8;
    const int extraX = p.sx >= 30 ? 1 : 0;
    const int extraY = p.sy >= 30 ? 1 : 0;
    for (int y = p.sy; y < p.height; y += p.sy) {
        for (int row = y; row <= y + extraY; row++) {
            if (row < p.area.top || row >= p.area.bottom)
                continue;
            BYTE *line = topLeft + static_cast<ptrdiff_t>(row - p.area.top) * stride;
            for (int x = p.sx; x < p.width; x += p.sx) {
                for (int col = x; col <= x + extraX; col++) {
                    if (col < p.area.left || col >= p.area.right)
                        continue;
                    // Red and green inverted, blue kept (both device layouts keep blue first).
                    BYTE *pixel = line + static_cast<ptrdiff_t>(col - p.area.left) * bytes;
                    pixel[1] ^= 0xFF;
                    pixel[2] ^= 0xFF;
                }
            }
        }
    }
}

// The same pixels one by one, for a DC whose clip is not one rectangle.
void XorDotsByPixel(HDC dc, const DotPass &p) {
    const int extraX = p.sx >= 30 ? 1 : 0;
    const int extraY = p.sy >= 30 ? 1 : 0;
    for (int y = p.sy; y < p.height; y += p.sy)
        for (int row = y; row <= y + extraY; row++) {
            if (row < p.area.top || row >= p.area.bottom)
                continue;
            for (int x = p.sx; x < p.width; x += p.sx)
                for (int col = x; col <= x + extraX; col++) {
                    if (col < p.area.left || col >= p.area.right)
                        continue;
                    const COLORREF c = GetPixel(dc, col, row);
                    if (c != CLR_INVALID)
                        SetPixelV(dc, col, row, c ^ 0x00FFFF);
                }
        }
}

bool LineActive(int line) {
    switch (AlignmentLineMode) {
    case 1:
        return line == 0;
    case 2:
        return line == 1;
    case 3:
        return line == 2;
    case 4:
        return line == 0 || line == 2;
    case 5:
        return true;
    default:
        return false;
    }
}

int PageLineX(int line) {
    return line == 0 ? CurrentPage.alignLine1 : line == 1 ? CurrentPage.alignLine2 : CurrentPage.alignLine3;
}

// Columns to invert in green, in one pass over the rows they share.
struct GreenColumns {
    int x[6];
    int count;
    RECT area;
};

void XorGreenColumns(BYTE *topLeft, int stride, int bitsPerPixel, void *context) {
    const GreenColumns &c = *static_cast<const GreenColumns *>(context);
    const int bytes = bitsPerPixel / 8;
    const int rows = c.area.bottom - c.area.top;
    for (int i = 0; i < rows; i++) {
        BYTE *line = topLeft + static_cast<ptrdiff_t>(i) * stride;
        for (int k = 0; k < c.count; k++)
            line[static_cast<ptrdiff_t>(c.x[k] - c.area.left) * bytes + 1] ^= 0xFF; // the green byte
    }
}

// The line from (x, 0) to (x, page height), its end excluded, in XOR green, with the pen.
void XorGuideLineWithPen(HDC dc, int x) {
    const int oldMix = SetROP2(dc, R2_XORPEN);
    HPEN pen = CreatePen(PS_SOLID, 1, 0x00FF00);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, x, 0, nullptr);
    LineTo(dc, x, PageHeight());
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SetROP2(dc, oldMix);
}

// Those lines straight on the pixels when the clip keeps their rows whole, else one by one
// with the pen. Columns outside the clip box have nothing to draw.
void XorGuideLines(HDC dc, const int *xs, int n) {
    RECT clip{};
    const int complexity = GetClipBox(dc, &clip);
    if (complexity == RGN_ERROR || complexity == NULLREGION)
        return;
    GreenColumns c{};
    for (int i = 0; i < n; i++)
        if (xs[i] >= clip.left && xs[i] < clip.right)
            c.x[c.count++] = xs[i];
    if (!c.count)
        return;
    const int left = *std::min_element(c.x, c.x + c.count);
    const int right = *std::max_element(c.x, c.x + c.count) + 1;
    c.area = RECT{left, std::max<LONG>(clip.top, 0), right, std::min<LONG>(clip.bottom, PageHeight())};
    if (c.area.bottom <= c.area.top)
        return;
    if (AccessDcPixels(dc, &c.area, TRUE, XorGreenColumns, &c))
        return;
    for (int i = 0; i < c.count; i++)
        XorGuideLineWithPen(dc, c.x[i]);
}

bool AnyLineDrawn() {
    return Drawn.lineX[0] != -1 || Drawn.lineX[1] != -1 || Drawn.lineX[2] != -1;
}

// Putting the lines back would draw each one where it is now (or leave it off): inverting is
// order-free, so taking them off and back around the dots would change no pixel.
bool LinesWouldComeBackUnchanged() {
    for (int line = 0; line < 3; line++) {
        const int wanted = LineActive(line) ? PageLineX(line) : -1;
        if (Drawn.lineX[line] != wanted)
            return false;
    }
    return true;
}

} // namespace

void XorGridDots(HDC dc, int stepX, int stepY) {
    // A spacing below 1 (a page read from a file may hold one) means no dots.
    if (!dc || stepX < 1 || stepY < 1)
        return;
    DotPass pass{stepX, stepY, PageWidth(), PageHeight(), RECT{0, 0, 0, 0}};
    RECT clip{};
    const int complexity = GetClipBox(dc, &clip);
    if (complexity == RGN_ERROR || complexity == NULLREGION)
        return;
    // The doubled dots may reach one pixel past the page.
    pass.area =
        RECT{std::max<LONG>(clip.left, 0), std::max<LONG>(clip.top, 0),
             std::min<LONG>(clip.right, pass.width + 1), std::min<LONG>(clip.bottom, pass.height + 1)};
    if (pass.area.right <= pass.area.left || pass.area.bottom <= pass.area.top)
        return;
    if (!AccessDcPixels(dc, &pass.area, TRUE, XorDotsInPlace, &pass))
        XorDotsByPixel(dc, pass);
}

void XorTitleSafeFrame(HDC dc) {
    if (!dc)
        return;
    const int w = PageWidth(), h = PageHeight();
    const POINT corners[5] = {{70, 40}, {w - 70, 40}, {w - 70, h - 40}, {70, h - 40}, {70, 40}};
    const int oldMix = SetROP2(dc, R2_XORPEN);
    HPEN pen = CreatePen(PS_DOT, 1, 0xFFFF00);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polyline(dc, corners, 5);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SetROP2(dc, oldMix);
}

void DrawPenLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    if (!dc)
        return;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void DrawEditOverlays(HDC dc, int show) {
    if (!dc)
        return;
    // The lines always lie on top of the dots and the frame: they are taken off and put back,
    // unless that would give the very same pixels and record.
    const bool lines = AnyLineDrawn() && !LinesWouldComeBackUnchanged();
    if (lines)
        DrawGuideLines(dc, 0);
    if (Drawn.dotsX != -1 || Drawn.dotsY != -1) {
        XorGridDots(dc, Drawn.dotsX, Drawn.dotsY);
        Drawn.dotsX = Drawn.dotsY = -1;
    }
    if ((ViewGridMode & 2) && show) {
        XorGridDots(dc, CurrentPage.gridX, CurrentPage.gridY);
        Drawn.dotsX = CurrentPage.gridX;
        Drawn.dotsY = CurrentPage.gridY;
    }
    if (Drawn.frame != -1) {
        XorTitleSafeFrame(dc);
        Drawn.frame = -1;
    }
    if ((ViewGridMode & 1) && show) {
        XorTitleSafeFrame(dc);
        Drawn.frame = 1;
    }
    if (lines)
        DrawGuideLines(dc, 1);
}

void DrawGuideLines(HDC dc, int show) {
    if (!dc)
        return;
    int xs[6];
    int n = 0;
    for (int line = 0; line < 3; line++) {
        const int was = Drawn.lineX[line];
        const int now = show && LineActive(line) ? PageLineX(line) : -1;
        Drawn.lineX[line] = now;
        // A line taken off and drawn again at the same place leaves its pixels as they are.
        if (was == now)
            continue;
        if (was != -1)
            xs[n++] = was;
        if (now != -1)
            xs[n++] = now;
    }
    XorGuideLines(dc, xs, n);
}

void ForgetEditOverlays() {
    Drawn = EditOverlayRecord{-1, -1, -1, {-1, -1, -1}};
}

void ForgetGuideLinePositions() {
    // A page entered is painted anew: no overlay is on the screen any more.
    ForgetEditOverlays();
}

EditOverlayRecord GetEditOverlayRecord() {
    return Drawn;
}
