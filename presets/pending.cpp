// Stand-ins for the galleries not built yet: their strips are registered and created in place
// and paint only their backgrounds.
#include <cstring>

#include "core/frame/pending_panel.h"
#include "core/shell/pending_command.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"

// ---- The page effect and page-type picture strips ---------------------------------------------
// Not built: the strips are empty. A click or a key on one says that the pictures are not
// available yet; opened as a picker, the strip frees the pointer its opener held and closes.
namespace {

LRESULT CALLBACK PendingPictureStripProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_KEYDOWN) {
        // Held there, the strip was opened as a picker over the panel that asked: it closes.
        const bool picking = ConfinedCursorWindow() == window;
        if (picking)
            ConfineCursorToWindow(0);
        char name[16] = "";
        GetClassNameA(window, name, sizeof name);
        ShowCommandNotAvailable(0, std::strcmp(name, "PgtpWnd") == 0 ? "Page Type Pictures"
                                                                     : "Page Effect Pictures");
        if (picking)
            ShowWindow(window, SW_HIDE);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

const PendingPanelShape kPgtpShape = {
    "PgtpWnd", GRAY_BRUSH, CS_BYTEALIGNWINDOW, PendingPanelKind::Child, 0, 73, 729, 72};
const PendingPanelShape kEshdShape = {
    "EshdWnd", GRAY_BRUSH, CS_BYTEALIGNWINDOW, PendingPanelKind::Child, 0, 650, 729, 72};

void RegisterPictureStrip(HINSTANCE instance, const PendingPanelShape &shape) {
    WNDCLASSA wc{};
    wc.style = shape.classStyle;
    wc.lpfnWndProc = PendingPictureStripProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(shape.brush));
    wc.lpszClassName = shape.className;
    RegisterClassA(&wc);
}

} // namespace

void RegisterPgtpWnd(HINSTANCE instance) {
    RegisterPictureStrip(instance, kPgtpShape);
}
HWND CreatePgtpWnd(HINSTANCE instance, HWND mainWindow) {
    return CreatePendingPanel(instance, mainWindow, kPgtpShape);
}
void RegisterEshdWnd(HINSTANCE instance) {
    RegisterPictureStrip(instance, kEshdShape);
}
HWND CreateEshdWnd(HINSTANCE instance, HWND mainWindow) {
    return CreatePendingPanel(instance, mainWindow, kEshdShape);
}

// ---- Enabling and shrinking the strips -----------------------------------------------------
// No strip is ever enlarged yet.
int EshdWndExtended = 0;
void ShrinkEshdWnd(HWND) {
    EshdWndExtended = 0;
}
int PgtpWndExtended = 0;
void ShrinkPgtpWnd(HWND) {
    PgtpWndExtended = 0;
}

// ---- Effect thumbnails and the galleries ---------------------------------------------------
// The graphic-effect strip is not built: it stays on picture effects and no page-type
// thumbnail is drawn.
int EshdWndPictureMode = 1;
// Nothing is dragged from the strips yet.
int EshdDraggedSlot = 0;
int PgtpDraggedSlot = 0;
void DrawPageTypeThumbnail(HWND, int, int, int, int, int) {}
