// The play display: resolution, display mode, full screen and the three play windows.
#include "playout/play_display.h"

#include <cstdio>

#include "core/document/page_store.h"
#include "core/shell/display_mode.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/display.h"
#include "platform/user/imm.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/play_loop.h"
#include "playout/playout.h"
#include "playout/prepare.h"
#include "render/surfaces.h"

// Opens and tears down the screen that playback runs on. OpenPlayDisplay settles a screen width
// that can hold the play window, switches the display mode, goes full screen, rebuilds the
// offscreen surfaces when they are too small, then creates the windows. The steps share
// PlayResolutionSettings, which is rewritten on the way, and the window handles. Teardown is
// split: ClosePlayDisplayWindows and RestorePlayDisplay leave the page size and the cursor counter
// to their caller.
DocFileHeader PlayResolutionSettings{};
HWND DisplayBackgrndWindowHandle = 0;
HWND DisplayNavigatorWindowHandle = 0;

namespace {

const char kNoResolutionText[] = "CheckAndSetSuitablePlayResolution() failed!";
const char kModeFailedCaption[] = "Display mode change failed!";
constexpr int kNavigatorWidth = 288;
constexpr int kNavigatorHeight = 32;
constexpr DWORD kModeSettleMs = 300;

// The play screen width kept or changed to what the display offers; 0 when none fits.
int SettlePlayScreenWidth(DocFileHeader &s) {
    const int wanted = s.playScreenWidth;
    const int recorded = GetWidestDisplayModeWidth();
    // A recorded width of 0 counts as none and leads to the search below.
    if (recorded != 0 && recorded >= wanted)
        return 1;
    const int widest = FindWidestDisplayMode();
    if (widest == 0)
        return 0;
    if (widest >= wanted)
        return 1;
    // The screen may shrink, the play window may not: with 1920 wanted and 1280 the widest, a
    // window 1024 wide lowers the screen to 1280, while one 1600 wide is refused.
    if (widest < s.width)
        return 0;
    s.playScreenWidth = static_cast<uint16_t>(widest);
    return 1;
}

HWND PlayWindowOwner(HWND parent) {
    return MainWindow ? MainWindow : parent;
}

// Takes the handle by reference and zeroes it even when the window is already gone, so a second
// call does nothing.
void CloseWindowAndClear(HWND &handle) {
    if (handle && IsWindow(handle))
        DestroyWindow(handle);
    handle = 0;
}

} // namespace

void PlayScreenModeSize(int playScreenWidth, int *width, int *height) {
    const int h = DisplayHeightForWidth(playScreenWidth);
    *width = h ? playScreenWidth : 640;
    *height = h ? h : 480;
}

int CheckAndSetSuitablePlayResolution() {
    DocFileHeader &s = PlayResolutionSettings;
    if (s.playScreenWidth == 0)
        s.playScreenWidth = static_cast<uint16_t>(GetSystemMetrics(SM_CXSCREEN));
    if (!SettlePlayScreenWidth(s))
        return 0;
    int modeWidth = 0, modeHeight = 0;
    PlayScreenModeSize(s.playScreenWidth, &modeWidth, &modeHeight);
    // Stored back so that OpenPlayDisplay, which asks for the mode size again, starts from the
    // settled width.
    s.playScreenWidth = static_cast<uint16_t>(modeWidth);
    // A dump whose play window has no size or does not fit its screen mode cannot be
    // shown: refused before the display changes.
    if (s.width == 0 || s.height == 0 || s.width > modeWidth || s.height > modeHeight)
        return 0;
    return 1;
}

HWND OpenPlayDisplay(HWND parent) {
    if (!CheckAndSetSuitablePlayResolution()) {
        MessageBoxA(parent, kNoResolutionText, kModeFailedCaption, MB_OK);
        return 0;
    }
    DocFileHeader &s = PlayResolutionSettings;
    // Compared before SetPageSizeToPlaySize, while PageSize still has its earlier value.
    const bool surfacesTooSmall = PageSize.cx < s.width || PageSize.cy < s.height;
    SetPageSizeToPlaySize();
    ShowCursor(FALSE);
    int modeWidth = 0, modeHeight = 0;
    PlayScreenModeSize(s.playScreenWidth, &modeWidth, &modeHeight);
    const int switched = SwitchDisplayModeToWidth(modeWidth);
    if (switched == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Need %dx%d TrueColor mode.", modeWidth, modeHeight);
        MessageBoxA(parent, text, kModeFailedCaption, MB_OK);
        // Full screen has not been entered yet, so only the page size and the cursor need undoing.
        ResetPageSize();
        ShowCursor(TRUE);
        return 0;
    }
    if (switched == 2)
        Sleep(kModeSettleMs);
    DisplaySetFullScreen(TRUE);
    if (surfacesTooSmall) {
        HDC dc = GetDC(parent);
        FreeOffscreenDCs();
        CreateOffscreenDCs(dc, PageSize.cx, PageSize.cy);
        ReleaseDC(parent, dc);
    }
    // A negative X asks for centring and replaces Y too: 800x600 in a 1280x1024 mode lands at 240,
    // 212. The result stays in the settings.
    if (s.playWindowX < 0) {
        s.playWindowX = static_cast<int16_t>((modeWidth - s.width) / 2);
        s.playWindowY = static_cast<int16_t>((modeHeight - s.height) / 2);
    }
    const HWND owner = PlayWindowOwner(parent);
    if (s.playBackgroundWindow)
        DisplayBackgrndWindowHandle =
            CreateWindowExA(0, "DisplayBackgrndWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, modeWidth,
                            modeHeight, owner, 0, ProgramInstance, nullptr);
    // Created without WS_VISIBLE, so it stays hidden until it is shown.
    DisplayNavigatorWindowHandle =
        CreateWindowExA(0, "DisplayNavigatorWindow", "", WS_POPUP, 30, modeHeight - 50, kNavigatorWidth,
                        kNavigatorHeight, owner, 0, ProgramInstance, nullptr);
    const HWND display =
        CreateWindowExA(0, "DisplayWindow", "", WS_POPUP | WS_VISIBLE, s.playWindowX, s.playWindowY, s.width,
                        s.height, owner, 0, ProgramInstance, nullptr);
    // Stored even when creation failed, which leaves the handle 0.
    DisplayWindowHandle = display;
    if (!display) {
        // The display window refused to open: nothing of play stays behind.
        ClosePlayDisplayWindows();
        RestorePlayDisplay();
        ResetPageSize();
        ShowCursor(TRUE);
        return 0;
    }
    MaskTargetIsPage = 0;
    // Keys and clicks queued during the switch must not reach playback.
    FlushPlayInput();
    return display;
}

int SetCursorVisible(int show) {
    int count = ShowCursor(show ? TRUE : FALSE);
    // ShowCursor moves the counter by one and the cursor shows from 0 up: showing from -3 steps
    // through -2 and -1 and returns 0. One step is taken even if the state already fits.
    while (show ? count < 0 : count >= 0) {
        Sleep(1);
        count = ShowCursor(show ? TRUE : FALSE);
    }
    return count;
}

void DisableInputMethod() {
    const HIMC detached = ImmAssociateContext(DisplayWindowHandle, 0);
    if (detached)
        ImmSetOpenStatus(detached, FALSE);
}

// PeekMessageA filters one continuous range, hence two loops; messages outside both ranges stay
// queued.
void FlushPlayInput() {
    MSG msg;
    while (PeekMessageA(&msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageA(&msg, 0, WM_MOUSEMOVE, WM_MOUSELAST, PM_REMOVE)) {
    }
}

// The display window is not closed here and DisplayWindowHandle keeps its value.
void ClosePlayDisplayWindows() {
    CloseWindowAndClear(DisplayBackgrndWindowHandle);
    CloseWindowAndClear(DisplayNavigatorWindowHandle);
}

int RestorePlayDisplay() {
    DisplaySetFullScreen(FALSE);
    return RestoreDisplayMode();
}

LRESULT CALLBACK DisplayBackgrndWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
        // Clicks on the backdrop act on the display window; lParam goes as 0, so the backdrop
        // position is not passed on.
        if (DisplayWindowHandle)
            SendMessageA(DisplayWindowHandle, message, wParam, 0);
        break;
    case WM_KEYDOWN:
        if (DisplayWindowHandle)
            SendMessageA(DisplayWindowHandle, WM_KEYDOWN, wParam, 0);
        break;
    case WM_CREATE:
        SetCursor(LoadCursorA(0, IDC_ARROW));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        const RECT page{0, 0, PageSize.cx, PageSize.cy};
        FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(window, &ps);
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        // Cleared here so that ClosePlayDisplayWindows finds nothing left to destroy.
        DisplayBackgrndWindowHandle = 0;
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
