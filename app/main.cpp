// Program entry. For now it opens the main window and runs the message loop; the real
// start-up comes later.
#include "platform/gdi.h"
#include "platform/lifecycle.h"
#include "platform/message.h"
#include "platform/window.h"

namespace {

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW; // no double clicks for the main class
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "Tavirex";
    RegisterClassA(&wc);

    HWND main = CreateWindowExA(0, "Tavirex", "Orvane Tavirex",
                                WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU |
                                    WS_MINIMIZEBOX,
                                0, 0, 1024, 768, 0, 0, instance, nullptr);
    if (!main)
        return 0;

    MSG msg{};
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

int main(int argc, char **argv) {
    return PlatMain(argc, argv, WinMain);
}
