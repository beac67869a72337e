/*
 * Gives the panels their common drawing and pointer handling: button rows are laid out and
 * hit-tested by id, then drawn as pictures or framed cells over a tiled texture. Frames come in
 * pairs, one version taking a DC from the window and one using a DC already held. The drag state,
 * the picking modes and the hover holder are shared by all panels, so an action in one affects the
 * others. TakePanelHover puts out the former holder and starts a timer, and the holder gets
 * kPanelHoverEnd once the pointer is elsewhere.
 */
#include "core/frame/panel_frame.h"

#include <algorithm>
#include <cstring>

#include "core/document/page_store.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "platform/controls/control.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"

// While this is 0, BeginPanelDrag, DragPanel and EndPanelDrag all do nothing.
int PanelDragEnabled = 0;
// One flag serves all panels, since only one window at a time holds the mouse capture.
int PanelDragActive = 0;
int DropListOpenedUpward = 0;
// Modes are numbered from 1, so that IsPendingModeActive can answer 0 for none; slot 0 is not
// looked at.
int PendingModes[kPendingModeCount + 1] = {};

// ---- Button tables -------------------------------------------------------------------------
void LayoutButtonGrid(ButtonEntry *table, int count, int columns, int firstId, int firstPlacedId, int x0,
                      int y0, int columnGap, int rowGap, int width, int height) {
    if (!table || columns < 1)
        return;
    for (int k = 0; k < count; k++) {
        // firstId is the id of table[0], so several calls can fill one table: first id 1 with
        // placed id 5 starts at index 4.
        ButtonEntry &row = table[firstPlacedId - firstId + k];
        const int col = k % columns;
        const int line = k / columns;
        row.state = 0;
        row.x = x0 + col * (width + columnGap);
        row.y = y0 + line * (height + rowGap);
        row.width = width;
        row.height = height;
    }
}

int PointInButtonRect(int x, int y, const ButtonEntry *row) {
    // Both edges count as inside: a row at x 12 with width 28 takes 12 to 40, which is 29 pixels.
    // Rows that touch share an edge, and the first one in the table gets it.
    return x >= row->x && x <= row->x + row->width && y >= row->y && y <= row->y + row->height ? 1 : 0;
}

// Gives the id of the first row holding the point. 0 means no hit, so ids have to start at 1 or
// more for the first button to be told from a miss.
int HitTestButtons(const ButtonEntry *table, int x, int y, int count, int firstId) {
    for (int i = 0; i < count; i++)
        if (PointInButtonRect(x, y, &table[i]))
            return firstId + i;
    return 0;
}

int HitTestTwoButtonTables(int x, int y, const ButtonEntry *tableA, int countA, int firstIdA,
                           const ButtonEntry *tableB, int countB, int firstIdB) {
    // Table A wins where the two overlap; keep the id ranges apart, as the result does not tell
    // which table was hit.
    int hit = HitTestButtons(tableA, x, y, countA, firstIdA);
    return hit ? hit : HitTestButtons(tableB, x, y, countB, firstIdB);
}

// enabled is indexed by id and so needs count + 1 entries, while the table is indexed from 0. A
// disabled row is passed over, so a later row under the same point can still be hit.
int HitTestEnabledButtons(const ButtonEntry *table, const int *enabled, int x, int y, int count) {
    for (int i = 0; i < count; i++)
        if (enabled[i + 1] && PointInButtonRect(x, y, &table[i]))
            return i + 1;
    return 0;
}

// The unnamed argument is ignored: ids of table A begin at 1, so firstIdB must be above countA to
// keep them distinct.
int HitTestEnabledThenButtons(int x, int y, const ButtonEntry *tableA, int countA, int, const int *enabledA,
                              const ButtonEntry *tableB, int countB, int firstIdB) {
    int hit = HitTestEnabledButtons(tableA, enabledA, x, y, countA);
    return hit ? hit : HitTestButtons(tableB, x, y, countB, firstIdB);
}

// ---- Drawing buttons -----------------------------------------------------------------------
void DrawButtonOnDc(const ButtonEntry *row, const char *picture, HDC dc) {
    DrawBitmapFileInRect(dc, row->x, row->y, row->width, row->height, picture);
}

// Draws at once, outside WM_PAINT, so the look lasts only until the panel is next painted there.
void DrawPanelButton(const ButtonEntry *row, const char *picture, HWND window) {
    HDC dc = GetDC(window);
    if (!dc)
        return;
    DrawButtonOnDc(row, picture, dc);
    ReleaseDC(window, dc);
}

// focusNames runs parallel to the table, both starting at firstId. The result tells that the id
// was in range, not that the picture could be drawn.
int DrawButtonFocusIfInRange(HWND window, int id, int firstId, int lastId, const ButtonEntry *table,
                             const char *const *focusNames) {
    if (id < firstId || id > lastId)
        return 0;
    DrawPanelButton(&table[id - firstId], focusNames[id - firstId], window);
    return 1;
}

int DrawCellFrameIfIdle(HWND window, int id, int firstId, int lastId, const ButtonEntry *table, int style) {
    if (id < firstId || id > lastId)
        return 0;
    const ButtonEntry &row = table[id - firstId];
    // A cell with a non-zero state keeps the look it has and gets no hover frame.
    if (row.state != 0)
        return 0;
    DrawRaisedFrame(window, row.x, row.y, row.width, row.height, style);
    return 1;
}

int DrawButtonHover(HWND window, int id, int firstA, int lastA, const ButtonEntry *tableA,
                    const char *const *focusNamesA, int firstB, int lastB, const ButtonEntry *tableB,
                    int style) {
    // Range A is tried first. The result is 0 when the id is in neither range, or when its cell in
    // range B has a non-zero state.
    if (DrawButtonFocusIfInRange(window, id, firstA, lastA, tableA, focusNamesA))
        return 1;
    return DrawCellFrameIfIdle(window, id, firstB, lastB, tableB, style);
}

namespace {

// Indexed by style, then by state less kCaptionNormal. A null entry means there is no picture, and
// DrawCaptionedButton then draws the caption alone.
const char *const kCaptionPictures[4][3] = {
    {"COMMON\\D_BACK1N.BMP", "COMMON\\D_BACK1F.BMP", "COMMON\\D_BACK1S.BMP"},
    {"COMMON\\D_BACK2N.BMP", "COMMON\\D_BACK2F.BMP", "COMMON\\D_BACK2S.BMP"},
    {"COMMON\\D_BACK3N.BMP", "COMMON\\D_BACK3F.BMP", "COMMON\\D_BACK3S.BMP"},
    {"COMMON\\D_BACK4N.BMP", nullptr, nullptr},
};

} // namespace

const char *CaptionedButtonPicture(int style, int state) {
    if (style < 0 || style > 3 || state < kCaptionNormal || state > kCaptionSelected)
        return nullptr;
    return kCaptionPictures[style][state - kCaptionNormal];
}

void DrawCaptionedButton(HWND window, const ButtonEntry *table, int index, const char *caption, int state,
                         int style) {
    HDC dc = GetDC(window);
    if (!dc)
        return;
    const ButtonEntry &row = table[index];
    if (const char *picture = CaptionedButtonPicture(style, state))
        DrawButtonOnDc(&row, picture, dc);
    if (caption && *caption) {
        const int length = static_cast<int>(std::strlen(caption));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 60));
        const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
        // The dark copy, two pixels right and down, must go first so that the white text covers it
        // and leaves a shadow.
        TextOutA(dc, row.x + 12, row.y + 7, caption, length);
        SetTextColor(dc, RGB(255, 255, 255));
        TextOutA(dc, row.x + 10, row.y + 5, caption, length);
        // A window with a class or private DC would keep these settings, so they are put back
        // before the DC is released.
        SetTextAlign(dc, oldAlign);
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
    }
    ReleaseDC(window, dc);
}

namespace {

// Runs draw with a memory DC holding the bitmap; nothing when there is no bitmap.
template <typename Draw> void WithBitmapDc(HDC reference, HBITMAP bitmap, Draw draw) {
    if (!bitmap)
        return;
    HDC tileDc = CreateCompatibleDC(reference);
    if (!tileDc)
        return;
    HGDIOBJ old = SelectObject(tileDc, bitmap);
    draw(tileDc);
    // Takes the shared bitmap out of the DC before deletion; a bitmap can be selected into only
    // one DC at a time.
    SelectObject(tileDc, old);
    DeleteDC(tileDc);
}

// On failure *w and *h are left alone, which lets TileBitmapOverRect try a second bitmap with the
// same variables.
bool BitmapSize(HBITMAP bitmap, int *w, int *h) {
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info) || info.bmWidth < 1 || info.bmHeight < 1)
        return false;
    *w = info.bmWidth;
    *h = info.bmHeight;
    return true;
}

// The % operator keeps the sign of a, so with n 64 a value of -3 gives -3, corrected here to 61. n
// must be positive.
int PositiveMod(int a, int n) {
    int r = a % n;
    return r < 0 ? r + n : r;
}

} // namespace

void EraseButtonToPanelTexture(HWND window, const ButtonEntry *table, int index) {
    HDC dc = GetDC(window);
    if (!dc)
        return;
    const ButtonEntry &row = table[index];
    WithBitmapDc(dc, MenuBackgroundLightBitmap, [&](HDC tileDc) {
        // Offsets 0, 0 are those of PaintPanelTextureBackground, so the erased patch joins the
        // texture around it without a seam.
        TileBitmapOverRect(dc, tileDc, row.x, row.y, row.width, row.height, 0, 0);
    });
    ReleaseDC(window, dc);
}

// For panels whose ground is the menu background tiled with offsets 0, 0; with other offsets the
// patch would not line up.
void EraseButtonToMenuBackground(HWND window, const ButtonEntry *table, int index) {
    HDC dc = GetDC(window);
    if (!dc)
        return;
    const ButtonEntry &row = table[index];
    BlitMenuBackgroundPart(dc, row.x, row.y, row.width, row.height, 0, 0);
    ReleaseDC(window, dc);
}

// ---- Frames --------------------------------------------------------------------------------
namespace {

enum class FrameLook { Raised, Sunken, Highlight };

COLORREF ToColorRef(uint32_t rgb) {
    // Input is 0xRRGGBB, while a COLORREF has red in its low byte: 0x102030 becomes 0x00302010.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// A one-pixel solid line, start point included and end point excluded.
void FrameLine(HDC dc, int x1, int y1, int x2, int y2, uint32_t rgb) {
    HPEN pen = CreatePen(PS_SOLID, 1, ToColorRef(rgb));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The frame lies outside the rectangle given: two rings of one pixel, and a third for style 3.
// With x 10 and width 20, the columns 9 and 30 form the inner ring, 8 and 31 the next, and 10 to
// 29 are untouched.
void DrawFrameOnDc(HDC dc, int x, int y, int width, int height, int style, FrameLook look) {
    if (!dc)
        return;
    const int r = x + width;
    const int b = y + height;
    uint32_t first = kFrameLight; // top and left rings
    uint32_t second = kFrameDark; // bottom and right rings
    if (look == FrameLook::Sunken) {
        first = kFrameDark;
        second = kFrameLight;
    } else if (look == FrameLook::Highlight) {
        first = second = kFrameHighlight;
    }
    // As a line leaves out its end point, the coordinates run one past the last pixel; the lines
    // then meet at the corners without drawing a pixel twice.
    FrameLine(dc, x - 2, y - 2, r + 1, y - 2, first);
    FrameLine(dc, x - 1, y - 1, r, y - 1, first);
    FrameLine(dc, x, b, r + 1, b, second);
    FrameLine(dc, x - 1, b + 1, r + 2, b + 1, second);
    FrameLine(dc, x - 2, y - 1, x - 2, b + 2, first);
    FrameLine(dc, x - 1, y, x - 1, b + 1, first);
    FrameLine(dc, r, y - 1, r, b, second);
    FrameLine(dc, r + 1, y - 2, r + 1, b + 1, second);
    // The third ring is dark at the top and left and light at the bottom and right for raised and
    // sunken alike; only the inner two swap.
    if (style == 3) {
        const uint32_t outerDark = look == FrameLook::Highlight ? kFrameHighlight : kFrameDark;
        const uint32_t outerLight = look == FrameLook::Highlight ? kFrameHighlight : kFrameLight;
        FrameLine(dc, x - 3, y - 3, r + 2, y - 3, outerDark);
        FrameLine(dc, x - 2, b + 2, r + 3, b + 2, outerLight);
        FrameLine(dc, x - 3, y - 2, x - 3, b + 3, outerDark);
        FrameLine(dc, r + 2, y - 3, r + 2, b + 2, outerLight);
    }
}

void DrawFrameOnWindow(HWND window, int x, int y, int width, int height, int style, FrameLook look) {
    HDC dc = GetDC(window);
    if (!dc)
        return;
    DrawFrameOnDc(dc, x, y, width, height, style, look);
    ReleaseDC(window, dc);
}

} // namespace

void DrawRaisedFrame(HWND window, int x, int y, int width, int height, int style) {
    DrawFrameOnWindow(window, x, y, width, height, style, FrameLook::Raised);
}
void DrawRaisedFrameOnDc(HDC dc, int x, int y, int width, int height, int style) {
    DrawFrameOnDc(dc, x, y, width, height, style, FrameLook::Raised);
}
void DrawSunkenFrame(HWND window, int x, int y, int width, int height, int style) {
    DrawFrameOnWindow(window, x, y, width, height, style, FrameLook::Sunken);
}
void DrawSunkenFrameOnDc(HDC dc, int x, int y, int width, int height, int style) {
    DrawFrameOnDc(dc, x, y, width, height, style, FrameLook::Sunken);
}
void DrawHighlightFrame(HWND window, int x, int y, int width, int height, int style) {
    DrawFrameOnWindow(window, x, y, width, height, style, FrameLook::Highlight);
}
void DrawHighlightFrameOnDc(HDC dc, int x, int y, int width, int height, int style) {
    DrawFrameOnDc(dc, x, y, width, height, style, FrameLook::Highlight);
}

// ---- Backgrounds ---------------------------------------------------------------------------
void TileBitmapOverRect(HDC target, HDC tileDc, int x, int y, int width, int height, int offsetX,
                        int offsetY) {
    if (!target || !tileDc || width < 1 || height < 1)
        return;
    int tileW = 0, tileH = 0;
    // The tile size comes from MenuBackgroundBitmap when there is one, and from the bitmap in
    // tileDc only otherwise, so a texture passed in tileDc should have that same size.
    if (!BitmapSize(MenuBackgroundBitmap, &tileW, &tileH) &&
        !BitmapSize(static_cast<HBITMAP>(GetCurrentObject(tileDc, OBJ_BITMAP)), &tileW, &tileH))
        return;
    // Tile by tile: the first column and row start inside the tile, the last are cut at the
    // rectangle's edges.
    const int right = x + width;
    const int bottom = y + height;
    int py = y;
    while (py < bottom) {
        // The phase follows the target coordinate, not the rectangle's corner, so areas painted by
        // separate calls with equal offsets join up.
        const int ty = PositiveMod(py + offsetY, tileH);
        const int h = std::min(tileH - ty, bottom - py);
        int px = x;
        while (px < right) {
            const int tx = PositiveMod(px + offsetX, tileW);
            // With tiles 64 wide, x 50 and offset 0, the first strip starts at 50 in the tile and
            // is 14 wide; the next starts at 0.
            const int w = std::min(tileW - tx, right - px);
            BitBlt(target, px, py, w, h, tileDc, tx, ty, SRCCOPY);
            px += w;
        }
        py += h;
    }
}

void BlitMenuBackgroundPart(HDC dc, int x, int y, int width, int height, int offsetX, int offsetY) {
    WithBitmapDc(dc, MenuBackgroundBitmap,
                 [&](HDC tileDc) { TileBitmapOverRect(dc, tileDc, x, y, width, height, offsetX, offsetY); });
}

void PaintPanelBackground(HWND, HDC dc, HDC tileDc, int width, int height, int offsetX, int offsetY) {
    TileBitmapOverRect(dc, tileDc, 0, 0, width, height, offsetX, offsetY);
    // The frame reaches two pixels outwards, so an inset of 2 puts it on the panel's outermost
    // pixels: with width 729, columns 0, 1, 727 and 728.
    DrawRaisedFrameOnDc(dc, 2, 2, width - 4, height - 4, 2);
}

void PaintPanelTextureBackground(HWND window, HDC dc, int width, int height) {
    if (MenuBackgroundLightBitmap) {
        WithBitmapDc(dc, MenuBackgroundLightBitmap,
                     [&](HDC tileDc) { PaintPanelBackground(window, dc, tileDc, width, height, 0, 0); });
    } else {
        // Without a texture the panel still gets its border.
        DrawRaisedFrameOnDc(dc, 2, 2, width - 4, height - 4, 2);
    }
}

// Composes the tab in a memory bitmap and copies it to the window in one go, so the steps between
// are not seen.
void DrawPanelTitleTab(HWND window, const char *titlePicture) {
    constexpr int kTabWidth = 280;
    constexpr int kTabHeight = 35;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    HDC work = CreateCompatibleDC(dc);
    // Made compatible with the window's DC: a new memory DC holds a monochrome bitmap and would
    // yield another.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kTabWidth, kTabHeight);
    if (work && bitmap) {
        HGDIOBJ old = SelectObject(work, bitmap);
        // Starts from the pixels already on the panel, so what the overlay leaves uncovered, or
        // all of it if the picture cannot be read, stays as it was.
        BitBlt(work, 0, 0, kTabWidth, kTabHeight, dc, 3, 3, SRCCOPY);
        // The offsets equal the tab's place in the panel, 3, 3, which keeps the menu texture in
        // the phase it has around the tab.
        DrawMenuResShadeOverlay(work, "COMMON\\TAB.BMP", 0, 0, 0, 0, 3, 3);
        if (titlePicture && *titlePicture)
            DrawMenuResPicture(work, titlePicture, 68, 3, 0, 0);
        BitBlt(dc, 3, 3, kTabWidth, kTabHeight, work, 0, 0, SRCCOPY);
        SelectObject(work, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (work)
        DeleteDC(work);
    ReleaseDC(window, dc);
}

// ---- Windows -------------------------------------------------------------------------------
void BeginPanelDrag(HWND window, POINT *anchor, int x, int y) {
    if (!PanelDragEnabled)
        return;
    PanelDragActive = 1;
    SetCapture(window);
    // The anchor is kept in screen coordinates, because client coordinates shift as the window
    // itself moves.
    POINT p{x, y};
    ClientToScreen(window, &p);
    *anchor = p;
}

int DragPanel(HWND window, POINT *anchor, int x, int y) {
    if (!PanelDragEnabled || !PanelDragActive)
        return 0;
    POINT p{x, y};
    ClientToScreen(window, &p);
    RECT r;
    GetWindowRect(window, &r);
    // Moves by the pointer's travel since the last call: left 100, anchor 300 and pointer 310 give
    // 110. The anchor then becomes the new position, so travel is not counted twice.
    POINT topLeft{r.left + p.x - anchor->x, r.top + p.y - anchor->y};
    HWND parent = GetParent(window);
    // MoveWindow expects a child's place in its parent's client coordinates but a top-level
    // window's in screen coordinates.
    if (parent && (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_CHILD))
        ScreenToClient(parent, &topLeft);
    MoveWindow(window, topLeft.x, topLeft.y, r.right - r.left, r.bottom - r.top, TRUE);
    *anchor = p;
    return 1;
}

// The result lets a caller tell a release that ended a drag from a click.
int EndPanelDrag() {
    if (!PanelDragEnabled || !PanelDragActive)
        return 0;
    PanelDragActive = 0;
    ReleaseCapture();
    return 1;
}

// Climbs to the topmost owner and asks whether it is enabled, as a modal dialog disables its
// owner. A panel without an owner may take the focus; the 16 steps bound the climb.
int PanelMayTakeFocus(HWND panel) {
    HWND root = panel;
    for (int depth = 0; depth < 16; ++depth) {
        const HWND owner = GetWindow(root, GW_OWNER);
        if (!owner)
            break;
        root = owner;
    }
    return root == panel || IsWindowEnabled(root) ? 1 : 0;
}

// The target is not clamped: a line left from position 0 asks for -1, so the caller has to bring
// it into range. For other codes the result is false and *target is left alone.
bool ScrollBarRequest(UINT code, int position, int page, int thumb, int *target) {
    switch (code) {
    case SB_LINELEFT:
        *target = position - 1;
        return true;
    case SB_LINERIGHT:
        *target = position + 1;
        return true;
    case SB_PAGELEFT:
        *target = position - page;
        return true;
    case SB_PAGERIGHT:
        *target = position + page;
        return true;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        *target = thumb;
        return true;
    default:
        return false;
    }
}

void ShowDropListAt(HWND window, int x, int y) {
    HWND popup = PanelWindows[kPanelRBEditWnd];
    if (!popup)
        return;
    POINT p{x, y};
    ClientToScreen(window, &p);
    // A list that would cross the right edge of the screen is shifted by its full width, so it
    // ends at the point instead of starting there.
    if (p.x + kDropListWidth > GetScreenWidth())
        p.x -= kDropListWidth;
    if (p.y + kDropListHeight > GetScreenHeight()) {
        p.y -= kDropListHeight;
        // Records the side chosen, since the popup's position alone does not tell which way it
        // opened.
        DropListOpenedUpward = 1;
    } else {
        DropListOpenedUpward = 0;
    }
    MoveWindow(popup, p.x, p.y, kDropListWidth, kDropListHeight, TRUE);
    ShowWindow(popup, SW_SHOW);
    InvalidateRect(popup, nullptr, TRUE);
    UpdateWindow(popup);
}

void ShowMainPanel(HWND panel) {
    HWND current = CurrentMainPanel;
    // Runs even when the same panel is shown again, so a running preview stops then too.
    if (current && current == PanelWindows[kPanelVideoWnd])
        StopVideoWndPreview();
    // These three panels leave a text edit open, so it can go on while they are in use.
    if (panel != PanelWindows[kPanelColorWnd] && panel != PanelWindows[kPanelTxtureWnd] &&
        panel != PanelWindows[kPanelFmapWnd])
        EndTextEdit();
    if (panel != current)
        StopAllVideoObjects(CurrentPage.objectHead);
    // With null no window is raised and no main panel is current afterwards; the former one is not
    // hidden here.
    if (panel) {
        BringWindowToTop(panel);
        ShowWindow(panel, SW_SHOW);
    }
    CurrentMainPanel = panel;
}

// True means the message is done and *result is the answer. On false the window procedure carries
// on with its own handling and *result has not been set.
bool RoutePanelPointer(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HWND tooltip,
                       const PanelPointerHandlers &handlers, LRESULT *result) {
    const int x = CanvasPointWord(LOWORD(lParam)), y = CanvasPointWord(HIWORD(lParam));
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // The tooltip is relayed presses as well as moves, since a press is what makes it hide a
        // tip.
        if (tooltip)
            RelayToTooltip(window, message, wParam, lParam, tooltip);
        if (message == WM_MOUSEMOVE)
            handlers.move(window, wParam, x, y);
        else if (message == WM_LBUTTONDOWN)
            handlers.down(window, x, y);
        else
            handlers.up(x, y);
        *result = 0;
        return true;
    case WM_KILLFOCUS:
        // Ends the hover but reports the message as not taken, so the panel can still act on the
        // lost focus.
        handlers.endHover();
        return false;
    case kPanelHoverEnd:
        handlers.endHover();
        if (tooltip)
            EndTooltipHover(tooltip);
        *result = 0;
        return true;
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        *result = TRUE;
        return true;
    default:
        return false;
    }
}

// While a picking mode is active nothing is relayed and the mode's number is returned; otherwise
// the result is 0.
int RelayToTooltip(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HWND tooltip) {
    if (int pending = IsPendingModeActive())
        return pending;
    if (!tooltip)
        return 0;
    // The control expects a whole MSG, so one is rebuilt from the arguments, the message time and
    // the pointer's screen position.
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(GetMessageTime());
    GetCursorPos(&msg.pt);
    SendMessageA(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    return 0;
}

void EndTooltipHover(HWND tooltip) {
    if (!tooltip)
        return;
    // Switching the control off and on hides the tip and forgets the tool it was in, so a
    // return to that tool waits the initial delay again.
    SendMessageA(tooltip, TTM_ACTIVATE, FALSE, 0);
    SendMessageA(tooltip, TTM_ACTIVATE, TRUE, 0);
}

// ---- Hover ---------------------------------------------------------------------------------
namespace {

// The one window that holds the hover, or 0. The functions below keep its timer in step with it.
HWND HoverHolder = 0;

void StopHoverWatch(HWND window) {
    if (window && IsWindow(window))
        KillTimer(window, kPanelHoverTimer);
}

// The layer sends no leave message, so the holder's timer looks where the pointer is.
void CALLBACK HoverWatch(HWND window, UINT, UINT_PTR, DWORD) {
    // A timer still running for a window that has lost the hover stops itself here.
    if (window != HoverHolder) {
        StopHoverWatch(window);
        return;
    }
    POINT p{};
    GetCursorPos(&p);
    // WindowFromPoint gives the window on top, so a window covering the holder ends the hover as
    // well.
    if (!IsWindowVisible(window) || WindowFromPoint(p) != window)
        EndPanelHover();
}

} // namespace

void TakePanelHover(HWND window) {
    if (!window)
        return;
    if (HoverHolder != window) {
        // The former holder is told first, because EndPanelHover clears HoverHolder and would wipe
        // out the new one.
        EndPanelHover();
        HoverHolder = window;
    }
    // The same window and timer id replace the running timer, so repeated calls restart the
    // interval and do not add timers.
    SetTimer(window, kPanelHoverTimer, kPanelHoverCheckMs, HoverWatch);
}

// Gives the hover up without sending kPanelHoverEnd, for a window that puts out its own button. A
// call from a window that is not the holder changes nothing.
void ReleasePanelHover(HWND window) {
    if (!window || HoverHolder != window)
        return;
    HoverHolder = 0;
    StopHoverWatch(window);
}

void EndPanelHover() {
    HWND holder = HoverHolder;
    if (!holder)
        return;
    // Cleared before the message goes out, so a handler that calls back into these functions finds
    // no holder and cannot start the same ending again.
    HoverHolder = 0;
    StopHoverWatch(holder);
    if (IsWindow(holder))
        SendMessageA(holder, kPanelHoverEnd, 0, 0);
}

HWND PanelHoverWindow() {
    // A holder destroyed without releasing the hover is dropped here, so no dead handle is
    // returned.
    if (HoverHolder && !IsWindow(HoverHolder))
        HoverHolder = 0;
    return HoverHolder;
}

// ---- Pending picking modes -----------------------------------------------------------------
int IsPendingModeActive() {
    // If several modes are set, the lowest number is returned.
    for (int i = 1; i <= kPendingModeCount; i++)
        if (PendingModes[i])
            return i;
    return 0;
}

void ClearPendingModes() {
    for (int &flag : PendingModes)
        flag = 0;
    // Set at once, since the picking cursor could otherwise stay until the mouse next moves.
    SetCursor(LoadCursorA(0, IDC_ARROW));
}
