/*
 * Draws two pop-up progress bars, for pages and for frames, with one set of helpers working on a
 * ProgressBarState. Show creates the window and paints the frame and the range, Update repaints
 * the track for one step, and Close hides and destroys the window. The address of FrameProgressBar
 * selects the class name, label, style and default place. The windows use DefWindowProcA, so the
 * bars are painted only inside these calls and not in answer to messages. PumpPendingMessages
 * stands apart and empties the thread's message queue.
 */
#include "core/shell/progress.h"

#include <cstdint>
#include <cstdio>

#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/lifecycle.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

ProgressBarState PageProgressBar;
ProgressBarState FrameProgressBar;

namespace {

const COLORREF kFrameColor = RGB(180, 100, 140);
const COLORREF kInnerColor = RGB(70, 90, 160);
const COLORREF kTrackColor = RGB(80, 240, 80);
const COLORREF kFillColor = RGB(255, 80, 255);
const COLORREF kBevelDark = RGB(80, 80, 80);
const COLORREF kBevelLight = RGB(212, 212, 212);
const COLORREF kLabelColor = RGB(255, 255, 0);

// The track runs from x = 20 to x = 420: 400 pixels for the whole range.
constexpr int kTrackLeft = 20;
constexpr int kTrackRight = 420;

// Registering and unregistering must use the same name, so both take it from here. Any state other
// than FrameProgressBar counts as a page bar.
const char *ClassName(const ProgressBarState *bar) {
    return bar == &FrameProgressBar ? "Progress2Bar" : "ProgressBar";
}

const char *Label(const ProgressBarState *bar) {
    return bar == &FrameProgressBar ? "Frame Number" : "Page Number";
}

// A rectangle in a solid colour with the DC's current (default black) pen round it.
void FilledRectangle(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ old = SelectObject(dc, brush);
    Rectangle(dc, left, top, right, bottom);
    // The brush must be out of the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(brush);
}

void Polyline3(HDC dc, COLORREF color, int x0, int y0, int x1, int y1, int x2, int y2) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawNumber(HDC dc, int value, int left, int top, int right, int bottom, UINT format) {
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    RECT rc = {left, top, right, bottom};
    DrawTextA(dc, text, -1, &rc, format | DT_SINGLELINE);
}

// On a bar that is already open creation returns 0 and does nothing: the window stays where it is,
// x and y are ignored, and only the range is drawn anew.
void Show(ProgressBarState *bar, HWND parent, int first, int last, int x, int y) {
    CreateProgressBarWindow(bar, parent, x, y);
    DrawProgressBarFrame(bar, first, last);
}

void Update(ProgressBarState *bar, int n) {
    // count is set by DrawProgressBarFrame, which must therefore have run before the first step.
    if (!bar->created || !bar->window || bar->count <= 0)
        return;
    // (steps x 400) / count rather than steps x scale: the rounded scale can leave the
    // last step a pixel short of the track's end (97 pages end at 419).
    double right = (static_cast<double>(n) - bar->first + 1) * 400.0 / bar->count;
    // A number outside the range must neither paint over the frame nor overflow.
    if (right < 0)
        right = 0;
    if (right > kTrackRight - kTrackLeft)
        right = kTrackRight - kTrackLeft;
    // For the range 1 to 8, step 2 gives 2 x 400 / 8 = 100 pixels, so the fill ends at x = 120;
    // step 8 gives 400 and ends at 420.
    int fill = static_cast<int>(right) + kTrackLeft;
    HDC dc = GetDC(bar->window);
    if (!dc)
        return;
    // The whole track is painted first, which wipes the previous number and lets the bar go back
    // as well as forward.
    FilledRectangle(dc, kTrackLeft, 20, kTrackRight, 40, kTrackColor);
    FilledRectangle(dc, kTrackLeft, 20, fill, 40, kFillColor);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, kFillColor);
    // At the last step the rectangle is empty and the number does not show.
    DrawNumber(dc, n, fill + 2, 22, 419, 42, DT_LEFT);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    ReleaseDC(bar->window, dc);
}

void Close(ProgressBarState *bar) {
    HideProgressBar(bar);
    Sleep(20);
    DestroyProgressBar(bar);
}

} // namespace

int CreateProgressBarWindow(ProgressBarState *bar, HWND parent, int x, int y) {
    if (!bar || bar->created)
        return 0;
    const char *name = ClassName(bar);
    WNDCLASSA wc = {};
    wc.style = bar == &FrameProgressBar ? static_cast<UINT>(CS_BYTEALIGNWINDOW) : 0u;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = PlatInstance();
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
    wc.lpszClassName = name;
    RegisterClassA(&wc);

    // One negative coordinate is enough to have both computed from the parent's rectangle. The
    // frame bar's (h + height) / 2 is the page bar's (h - height) / 2 plus one height.
    if (x < 0 || y < 0) {
        RECT rc = {0, 0, 0, 0};
        GetWindowRect(parent, &rc);
        int w = rc.right - rc.left;
        int h = rc.bottom - rc.top;
        x = rc.left + (w - kProgressBarWidth) / 2;
        // The frame pop-up stands directly below where the page pop-up would.
        if (bar == &FrameProgressBar)
            y = rc.top + (h + kProgressBarHeight) / 2;
        else
            y = rc.top + (h - kProgressBarHeight) / 2;
    }
    bar->window = CreateWindowExA(0, name, name, WS_POPUP | WS_CHILD, x, y, kProgressBarWidth,
                                  kProgressBarHeight, parent, 0, PlatInstance(), nullptr);
    // Says that the set-up has run, not that a window exists; the drawing code tests window
    // separately, and DestroyProgressBar still unregisters the class.
    bar->created = 1;
    return 1;
}

void DrawProgressBarFrame(ProgressBarState *bar, int first, int last) {
    if (!bar)
        return;
    bar->first = first;
    // A reversed range counts as one step rather than dividing by zero or going backwards.
    long long count = static_cast<long long>(last) - first + 1;
    // The difference is taken in 64 bits because last - first + 1 can exceed an int; a count above
    // INT32_MAX becomes 1 too. The range 5 to 3 gives -1 and so 1.
    bar->count = count > 0 && count <= INT32_MAX ? static_cast<int32_t>(count) : 1;
    bar->scale = 400.0 / bar->count;
    if (!bar->window)
        return;
    // The flags make it ignore the zero position and size: the call only raises the window above
    // the others and shows it.
    SetWindowPos(bar->window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    HDC dc = GetDC(bar->window);
    if (!dc)
        return;
    FilledRectangle(dc, 0, 0, kProgressBarWidth, kProgressBarHeight, kFrameColor);
    FilledRectangle(dc, 4, 4, 436, 76, kInnerColor);
    // Dark runs down the right and along the bottom, light up the left and along the top, just
    // outside the track, so the track looks raised.
    Polyline3(dc, kBevelDark, 421, 18, 421, 41, 18, 41);
    Polyline3(dc, kBevelLight, 18, 41, 18, 18, 421, 18);
    FilledRectangle(dc, kTrackLeft, 20, kTrackRight, 40, kTrackColor);

    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, kLabelColor);
    RECT labelRect = {20, 46, 440, 66};
    DrawTextA(dc, Label(bar), -1, &labelRect, DT_CENTER | DT_SINGLELINE);
    // The two numbers share the label's line: the first at the left end of the track, the last at
    // the right end.
    DrawNumber(dc, first, 20, 46, 220, 66, DT_LEFT);
    DrawNumber(dc, last, 220, 46, 420, 66, DT_RIGHT);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    ReleaseDC(bar->window, dc);
    bar->shown = 1;
}

void HideProgressBar(ProgressBarState *bar) {
    if (!bar || !bar->shown)
        return;
    ShowWindow(bar->window, SW_HIDE);
    bar->shown = 0;
}

void DestroyProgressBar(ProgressBarState *bar) {
    if (!bar || !bar->created)
        return;
    HideProgressBar(bar);
    if (bar->window)
        DestroyWindow(bar->window);
    // Must follow DestroyWindow, because a class cannot be unregistered while a window of it
    // exists.
    UnregisterClassA(ClassName(bar), PlatInstance());
    bar->window = 0;
    // Lets CreateProgressBarWindow build the bar again.
    bar->created = 0;
}

void ShowPageProgressBar(HWND parent, int first, int last, int x, int y) {
    Show(&PageProgressBar, parent, first, last, x, y);
}
void UpdatePageProgressBar(int n) {
    Update(&PageProgressBar, n);
}
void ClosePageProgressBar() {
    Close(&PageProgressBar);
}

void ShowFrameProgressBar(HWND parent, int first, int last, int x, int y) {
    Show(&FrameProgressBar, parent, first, last, x, y);
}
void UpdateFrameProgressBar(int n) {
    Update(&FrameProgressBar, n);
}
void CloseFrameProgressBar() {
    Close(&FrameProgressBar);
}

// Handlers run inside this call, so the caller must expect windows and shared state to have
// changed when it returns.
void PumpPendingMessages() {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit belongs to the main loop: put it back and stop pumping.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
