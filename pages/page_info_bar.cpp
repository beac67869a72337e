// The page information bar ("PgifWnd"): the current page in an edit field (a typed number
// and Enter go to that page), the page total, the pointer position on the canvas and the
// size of the selection.
#include <cstdio>
#include <cstdlib>

#include "core/document/page_store.h"
#include "core/frame/bars.h"
#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "render/pixel_helpers.h"

// Draws three values on a small bar and takes a typed page number. The number sits in a child edit
// control whose messages go through FieldProc first, while the total, position and size are
// painted by DrawBarText. PgifCursorPos and PgifObjectSize are read when drawing, so they must be
// set before the matching draw call. PgifRefreshPageNumber has to run before PgifDrawCursorPos,
// which does nothing while PositionHeld is set.
POINT PgifCursorPos = {0, 0};
SIZE PgifObjectSize = {0, 0};

namespace {

constexpr int kPgifWidth = 145;
constexpr int kPgifHeight = 72;

HWND PgifWindow = 0;
HWND PgifField = 0;
// The edit control's own procedure, which FieldProc calls for whatever it does not handle itself.
WNDPROC FieldBaseProc = nullptr;
POINT PgifDragAnchor = {0, 0};
// The pointer position is not drawn until the page number has been drawn once.
int PositionHeld = 1;

// Black shifted by (2, 2), then white, right-aligned in an 80 x 20 rectangle, over the menu
// background restored in (bx, by, bw, bh).
void DrawBarText(int bx, int by, int bw, int bh, int x, int y, const char *text) {
    // Without a window the call does nothing, so the draw functions may be called before the bar
    // exists.
    if (!PgifWindow)
        return;
    HDC dc = GetDC(PgifWindow);
    if (!dc)
        return;
    // The text is drawn transparently, so the old digits must be covered first.
    BlitMenuBackgroundPart(dc, bx, by, bw, bh, 0, 0);
    DrawTextInRect(dc, x + 2, y + 2, 80, 20, text, RGB(0, 0, 0), RGB(0, 0, 0), TRANSPARENT, 2);
    DrawTextInRect(dc, x, y, 80, 20, text, RGB(255, 255, 255), RGB(0, 0, 0), TRANSPARENT, 2);
    ReleaseDC(PgifWindow, dc);
}

void ShowNumberInField(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    SetWindowTextA(PgifField, text);
}

// Enter in the field: a page from 1 to count + 1 is gone to; anything else is refused.
void GoToTypedPage(HWND field) {
    char text[32] = "";
    GetWindowTextA(field, text, sizeof text);
    // Text without digits gives 0 and is refused by the lower bound; a number too large for long
    // is clamped and refused by the upper one.
    const long number = std::strtol(text, nullptr, 10);
    // One page past the end is allowed: with 12 pages, 13 is accepted and 14 refused.
    if (text[0] && number >= 1 && number <= GetPageCount() + 1) {
        PreparePageChange(1, 1);
        SelectPageInStrip(static_cast<int>(number));
        return;
    }
    // The refused number is replaced before the message appears.
    ShowNumberInField(StripClickedPage);
    ShowMessageEntry(PgifWindow, 96, 108, MB_OK | MB_ICONEXCLAMATION);
}

LRESULT CALLBACK FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR:
        // Enter is consumed here and does not reach the edit control.
        if (wParam == '\r') {
            GoToTypedPage(field);
            return 0;
        }
        // Digits and Backspace pass on to the control; other characters, control characters
        // included, are swallowed.
        if ((wParam >= '0' && wParam <= '9') || wParam == VK_BACK)
            break;
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (PlayingFlag || IsHelpKeyPress(message, wParam))
            return HandleBarKey(message, wParam, lParam, 1);
        // Other keys edit the field; handing them to the canvas would act on the page.
        break;
    case WM_KILLFOCUS:
        // Leaving the field without Enter discards what was typed and shows the selected page
        // again.
        ShowNumberInField(StripClickedPage);
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (ForwardBarMouseToCanvas(field, message, wParam, lParam))
            return 0;
        break;
    default:
        break;
    }
    return CallWindowProcA(FieldBaseProc, field, message, wParam, lParam);
}

void OnCreate(HWND window, HINSTANCE instance) {
    PgifWindow = window;
    PositionHeld = 1;
    PgifField = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "0", WS_CHILD | WS_VISIBLE | ES_RIGHT, 52, 6, 40,
                                20, window, 0, instance, nullptr);
    // The procedure is replaced only if the field was created, and the old one is kept for
    // FieldProc.
    if (PgifField)
        FieldBaseProc =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrA(PgifField, GWLP_WNDPROC, LONG_PTR(&FieldProc)));
}

void OnPaint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    PaintPanelTextureBackground(window, dc, kPgifWidth, kPgifHeight);
    DrawPanelBitmap(dc, "PGIF\\TEXT.BMP", 4, 8);
    EndPaint(window, &ps);
    // The page number goes first because it clears PositionHeld; in the other order the first
    // paint would show no position.
    PgifRefreshPageNumber();
    PgifDrawCursorPos();
    PgifDrawObjectSize();
}

LRESULT CALLBACK PgifWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(window, reinterpret_cast<const CREATESTRUCTA *>(lParam)->hInstance);
        return 0;
    case WM_DESTROY:
        // Windows destroys the child field with the bar, so both handles are cleared together.
        if (window == PgifWindow)
            PgifWindow = PgifField = 0;
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        BeginPanelDrag(window, &PgifDragAnchor, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (ForwardBarMouseToCanvas(window, message, wParam, lParam))
            return 0;
        if (message == WM_LBUTTONUP) {
            EndPanelDrag();
            return 0;
        }
        if (wParam & MK_LBUTTON) {
            DragPanel(window, &PgifDragAnchor, LOWORD(lParam), HIWORD(lParam));
            return 0;
        }
        // Focus stays in the field while a number is being typed; taking it would trigger
        // WM_KILLFOCUS and discard the entry.
        if (GetFocus() != PgifField)
            SetFocus(window);
        return 0;
    case WM_RBUTTONDOWN:
        EndPlacementModes();
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return HandleBarKey(message, wParam, lParam, 1);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

void RegisterPgifWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = PgifWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.lpszClassName = "PgifWnd";
    RegisterClassA(&wc);
}

HWND CreatePgifWnd(HINSTANCE instance, HWND mainWindow) {
    // No WS_VISIBLE here, so the bar must be shown separately.
    return CreateWindowExA(0, "PgifWnd", "PgifWnd", WS_CHILD | WS_CLIPSIBLINGS, 0, 73, kPgifWidth,
                           kPgifHeight, mainWindow, 0, instance, nullptr);
}

void PgifRefreshPageNumber() {
    if (!PgifWindow)
        return;
    ShowNumberInField(CurrentPageNumber);
    const int count = GetPageCount();
    char text[32];
    // The selected page may be the one after the last, so the larger value is shown: with 5 pages
    // and page 6 selected, the total reads 6.
    std::snprintf(text, sizeof text, "/%5d", count > StripClickedPage ? count : StripClickedPage);
    DrawBarText(99, 9, 40, 16, 57, 6, text);
    PositionHeld = 0;
}

void PgifDrawCursorPos() {
    if (PositionHeld)
        return;
    char text[48];
    std::snprintf(text, sizeof text, "%d , %3d", static_cast<int>(PgifCursorPos.x),
                  static_cast<int>(PgifCursorPos.y));
    DrawBarText(56, 29, 85, 16, 57, 27, text);
}

// Does not wait for PositionHeld, unlike the pointer position; a missing window is caught in
// DrawBarText.
void PgifDrawObjectSize() {
    char text[48];
    std::snprintf(text, sizeof text, "%d X %d", static_cast<int>(PgifObjectSize.cx),
                  static_cast<int>(PgifObjectSize.cy));
    DrawBarText(56, 52, 85, 16, 57, 50, text);
}
