// Helpers the panels and the main window share: the help key test and the main window's
// title. (The enabled-button hit test is the panel framework's HitTestEnabledButtons.)
#include <cstring>
#include <string>

#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

char MainWindowDocumentName[256] = "";

bool IsHelpKeyPress(UINT message, WPARAM key) {
    if (message != WM_KEYDOWN || key != VK_F1)
        return false;
    // The word may be stale when the key came to a panel rather than to the canvas.
    ReadModifierKeys();
    return CanvasModifierWord == 0;
}

void SetMainWindowTitle(const char *path) {
    const char *name = path ? path : "";
    std::strncpy(MainWindowDocumentName, name, sizeof MainWindowDocumentName - 1);
    MainWindowDocumentName[sizeof MainWindowDocumentName - 1] = '\0';
    if (!MainWindow)
        return;
    const std::string title = MainWindowTitle(MainWindowDocumentName);
    SetWindowTextA(MainWindow, title.c_str());
}

int TrackFieldDrag(FieldDrag *drag, int field, UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    switch (message) {
    case WM_LBUTTONDOWN:
        drag->field = field;
        drag->last = p;
        return 0;
    case WM_LBUTTONUP:
        drag->field = -1;
        return 0;
    case WM_MOUSEMOVE: {
        if (drag->field != field || !(wParam & MK_LBUTTON))
            return 0;
        const int delta = (p.x - drag->last.x) - (p.y - drag->last.y);
        drag->last = p;
        return delta;
    }
    default:
        return 0;
    }
}

namespace {
constexpr UINT_PTR kFieldTypingTimer = 100;
} // namespace

bool TypeFieldDigit(HWND field, WNDPROC editProc, WPARAM ch, LPARAM lParam, bool startTimer,
                    LRESULT *result) {
    if (!((ch >= '0' && ch <= '9') || ch == VK_BACK))
        return false;
    *result = CallWindowProcA(editProc, field, WM_CHAR, ch, lParam);
    if (startTimer)
        SetTimer(field, kFieldTypingTimer, 10, nullptr);
    return true;
}

bool TakeFieldTypingTimer(HWND field, WPARAM timer) {
    if (timer != kFieldTypingTimer)
        return false;
    KillTimer(field, kFieldTypingTimer);
    return true;
}
