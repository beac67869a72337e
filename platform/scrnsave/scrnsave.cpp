// The screen-saver library: switches, the saver window and its default procedure.
#include "platform/scrnsave/scrnsave.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

// RunScreenSaver resets all three before it acts on the switches, RunSaverWindow sets
// fChildPreview before the window exists, and DefScreenSaverProc fills hMainWindow from the
// creation messages. The last two are cleared again once the saver window is gone.
HINSTANCE hMainInstance = 0;
HWND hMainWindow = 0;
BOOL fChildPreview = FALSE;

namespace {

constexpr const char *kSaverClass = "WindowsScreenSaverClass";

// Where the pointer first showed up over the running saver; moves are measured from it.
// The layer's pointer position before the first move says nothing about the real one.
bool g_pointerSeen = false;
POINT g_pointerStart{0, 0};
bool g_closing = false;

const char *SkipBlanks(const char *p) {
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

// A decimal window id; 0 when there is none or it does not fit a handle.
HWND ParseWindowId(const char *p) {
    // Takes "123", " 123" and ":123" alike; reading stops at the first character that is no digit,
    // so ":12x" gives 12.
    p = SkipBlanks(p);
    if (*p == ':')
        p = SkipBlanks(p + 1);
    uint64_t v = 0;
    bool any = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        // Checked after each digit, so the 64-bit value cannot wrap on a long number: 4294967295
        // is taken, 4294967296 gives 0.
        if (v > UINT32_MAX)
            return 0;
        any = true;
        p++;
    }
    return any ? static_cast<HWND>(v) : 0;
}

// Posts a single WM_CLOSE per run however many keys or moves arrive; g_closing stays set until
// RunSaverWindow starts the next run. Posting lets the current message finish before the window is
// destroyed.
void CloseSaver(HWND window) {
    if (g_closing)
        return;
    g_closing = true;
    PostMessageA(window, WM_CLOSE, 0, 0);
}

int LeaveWhenGone(HWND window) {
    MSG msg;
    // Tested before each wait, since a dispatched message may have destroyed the window; a preview
    // also goes this way when its parent is destroyed. GetMessageA gives 0 for WM_QUIT and -1 for
    // a failure, and both leave the loop.
    while (IsWindow(window)) {
        BOOL got = GetMessageA(&msg, 0, 0, 0);
        if (got <= 0)
            break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // The quit the saver window posted as it went, unless the loop above took it.
    PeekMessageA(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE);
    return 0;
}

int RunSaverWindow(HINSTANCE instance, HWND parent, WNDPROC proc) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = parent ? LoadCursorA(0, IDC_ARROW) : 0;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kSaverClass;
    if (!RegisterClassA(&wc))
        return 1;

    // These must be set before CreateWindowExA, because the saver's procedure already runs during
    // creation and DefScreenSaverProc reads them. The resets also keep one run's pointer start and
    // close mark out of the next.
    g_pointerSeen = false;
    g_closing = false;
    fChildPreview = parent != 0;
    HWND window;
    if (parent) {
        RECT area{};
        GetClientRect(parent, &area);
        window = CreateWindowExA(0, kSaverClass, "", WS_CHILD | WS_VISIBLE, 0, 0, area.right, area.bottom,
                                 parent, 0, instance, nullptr);
    } else {
        window = CreateWindowExA(WS_EX_TOPMOST, kSaverClass, "", WS_POPUP | WS_VISIBLE, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0, instance,
                                 nullptr);
    }
    int result = 0;
    if (window) {
        result = LeaveWhenGone(window);
    } else {
        // The saver ended itself while it was made (its procedure destroyed it).
        MSG msg;
        PeekMessageA(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    hMainWindow = 0;
    fChildPreview = FALSE;
    // Without this a second run in the same process would fail at RegisterClassA, as the class
    // name would still be taken.
    UnregisterClassA(kSaverClass, instance);
    return result;
}

} // namespace

// "-S" gives Run, "/p 77" Preview in window 77, "/c:77" Settings with owner 77. Null, a bare word
// or an unknown letter leaves the default, Settings with window 0.
ScreenSaverSwitches ParseScreenSaverSwitches(const char *commandLine) {
    ScreenSaverSwitches s;
    if (!commandLine)
        return s;
    const char *p = SkipBlanks(commandLine);
    if (*p != '/' && *p != '-')
        return s;
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(p[1])));
    // A lone "/" ends here; p + 2 would point beyond its terminating zero.
    if (letter == 0)
        return s;
    const char *rest = p + 2;
    // The letter must be the whole switch: "/save" is not "/s".
    if (*rest != 0 && *rest != ' ' && *rest != '\t' && *rest != ':')
        return s;
    switch (letter) {
    case 's':
        s.mode = ScreenSaverMode::Run;
        break;
    case 'c':
        s.mode = ScreenSaverMode::Settings;
        s.window = ParseWindowId(rest);
        break;
    case 'p':
        s.mode = ScreenSaverMode::Preview;
        s.window = ParseWindowId(rest);
        break;
    case 'a':
        s.mode = ScreenSaverMode::Password;
        s.window = ParseWindowId(rest);
        break;
    default:
        break;
    }
    return s;
}

LRESULT DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // WM_NCCREATE comes first, so hMainWindow is set before the saver's own WM_CREATE work if its
    // procedure passes that message on.
    case WM_NCCREATE:
    case WM_CREATE:
        hMainWindow = window;
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_SETCURSOR:
        if (!fChildPreview) {
            SetCursor(0);
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        if (!fChildPreview) {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(window, &at);
            if (!g_pointerSeen) {
                g_pointerSeen = true;
                // The start stays fixed, so slow drift adds up. From x = 100, a move to 104 is
                // within the threshold of 4, while 105 closes the saver.
                g_pointerStart = at;
            } else if (std::abs(at.x - g_pointerStart.x) > kScreenSaverMoveThreshold ||
                       std::abs(at.y - g_pointerStart.y) > kScreenSaverMoveThreshold) {
                CloseSaver(window);
            }
            return 0;
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (!fChildPreview) {
            CloseSaver(window);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int RunScreenSaver(HINSTANCE instance, const char *commandLine, const ScreenSaverFunctions &functions) {
    hMainInstance = instance;
    hMainWindow = 0;
    fChildPreview = FALSE;
    ScreenSaverSwitches s = ParseScreenSaverSwitches(commandLine);
    switch (s.mode) {
    case ScreenSaverMode::Run:
        return RunSaverWindow(instance, 0, functions.saverProc);
    case ScreenSaverMode::Preview:
        if (!s.window || !IsWindow(s.window))
            return 1;
        return RunSaverWindow(instance, s.window, functions.saverProc);
    case ScreenSaverMode::Password:
        return 0;
    case ScreenSaverMode::Settings:
        break;
    }
    if (!functions.registerDialogClasses(instance))
        return 1;
    // Unlike a preview, settings go on when the id is no window; the dialog then has no owner. Its
    // result is dropped, so cancelling also returns 0.
    HWND owner = s.window && IsWindow(s.window) ? s.window : 0;
    DialogBoxParamA(instance, MAKEINTRESOURCEA(DLG_SCRNSAVECONFIGURE), owner, functions.configureDialog, 0);
    return 0;
}
