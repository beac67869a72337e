// The live control panel: a hidden child of the main window that takes the key messages the
// main window and the panels get during play and passes the play keys to the display window.
#include "core/frame/bars.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"

namespace {

const char kClassName[] = "OAControlWnd";
constexpr UINT kPageScrollId = 1;

HWND ControlWindow = 0;
HWND PageScroll = 0;
HWND ControlTooltip = 0;

bool IsPlayKey(WPARAM key) {
    return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
}

} // namespace

LRESULT CALLBACK OAControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        if (IsPlayKey(wParam) && DisplayWindowHandle)
            SendMessageA(DisplayWindowHandle, WM_KEYDOWN, wParam, 0);
        return 0;
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        return 0;
    case WM_CREATE: {
        const HINSTANCE instance = reinterpret_cast<const CREATESTRUCTA *>(lParam)->hInstance;
        // The page position follows play; nobody shows it.
        PageScroll = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | SBS_HORZ, 21, 192, 244, 18, window,
                                     static_cast<HMENU>(kPageScrollId), instance, nullptr);
        ControlTooltip = CreateBarTooltip(window);
        return 0;
    }
    case WM_DESTROY:
        if (window == ControlWindow) {
            ControlWindow = 0;
            PageScroll = 0;
            ControlTooltip = 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterOAControlWnd(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = OAControlWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);
}

HWND CreateOAControlWnd(HINSTANCE instance, HWND mainWindow) {
    ControlWindow = CreateWindowExA(0, kClassName, kClassName, WS_CHILD | WS_CLIPSIBLINGS, 730, 73, 286, 649,
                                    mainWindow, 0, instance, nullptr);
    return ControlWindow;
}

void SetOAControlPageRange(int from, int to) {
    if (!PageScroll)
        return;
    SetScrollRange(PageScroll, SB_CTL, from, to, FALSE);
    SetScrollPos(PageScroll, SB_CTL, from, FALSE);
}

void SetOAControlPage(int pageIndex) {
    if (PageScroll)
        SetScrollPos(PageScroll, SB_CTL, pageIndex + 1, FALSE);
}

// Nothing on the panel shows the advance mode.
void RefreshOAControlMode() {}
