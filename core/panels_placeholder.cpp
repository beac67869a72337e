// Stand-ins for the windows whose modules are not built yet: the 51 panels, the edit canvas
// and the play windows. Each panel is registered and created as its module will do it, with
// its class, place, size and background, and paints only that background. A module that
// lands deletes its line below and defines its own Register<Class> and Create<Class>.
#include <cstring>

#include "core/main_window.h"
#include "core/startup.h"
#include "core/startup_placeholder.h"
#include "core/window_classes.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

// Supplies window classes, creation functions and window procedures so that the program's frame
// can start with its full layout in place. One table line per panel expands into a constant shape
// and a pair of functions that read it; registering must come before creating, since creation
// looks the class up by name. The edit canvas does more: it starts the render engine when it is
// created, then lets timers drive the later start-up steps, and frees the engine when it is
// destroyed. The result of the engine start is the one piece of changing state, kept from creation
// until the failure timer reports it.
enum class PanelKind {
    Child,       // hidden child of the main window, clipping its siblings
    ChildNoClip, // the same without clipping its siblings
    Popup,       // hidden pop-up owned by the main window
};

// The same shape is read at registration and at creation, so the class name cannot differ between
// the two.
struct PanelShape {
    const char *className;
    int brush; // stock brush of the class background
    UINT classStyle;
    PanelKind kind;
    int x, y, width, height; // in the main window's client area (pop-ups: on the screen)
};

LRESULT CALLBACK PlaceholderPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The default procedure erases the window with the class brush and validates it on WM_PAINT,
    // so no painting code is needed.
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterPlaceholderPanel(HINSTANCE instance, const PanelShape &shape) {
    WNDCLASSA wc{};
    wc.style = shape.classStyle;
    wc.lpfnWndProc = PlaceholderPanelProc;
    wc.hInstance = instance;
    // Stock brushes belong to the system, so nothing has to delete them.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(shape.brush));
    wc.lpszClassName = shape.className;
    RegisterClassA(&wc);
}

HWND CreatePlaceholderPanel(HINSTANCE instance, HWND mainWindow, const PanelShape &shape) {
    // No style includes WS_VISIBLE, so a panel stays hidden until it is shown. Many panels share
    // one rectangle, and WS_CLIPSIBLINGS keeps them from painting over each other. TrimWnd is the
    // one panel without it: it covers x 736 to 1012 and y 498 to 548, inside the right column's
    // 730 to 1016 and 73 to 722.
    DWORD style = shape.kind == PanelKind::Popup         ? WS_POPUP | WS_CLIPSIBLINGS
                  : shape.kind == PanelKind::ChildNoClip ? WS_CHILD
                                                         : WS_CHILD | WS_CLIPSIBLINGS;
    // The class name doubles as the window title. For a pop-up, mainWindow becomes the owner
    // instead of the parent, so the pop-up stays above it and is destroyed with it. The result is
    // null when the class is not registered.
    return CreateWindowExA(0, shape.className, shape.className, style, shape.x, shape.y, shape.width,
                           shape.height, mainWindow, 0, instance, nullptr);
}

constexpr UINT kByteAligned = CS_BYTEALIGNWINDOW;

} // namespace

// The name is used both as text and as part of identifiers: TrimWnd gives the class "TrimWnd", the
// constant kTrimWndShape and the functions RegisterTrimWnd and CreateTrimWnd. The constant is
// private to this file while the two functions are visible to the linker, so a second definition
// of either function elsewhere would clash. The macro opens a namespace itself and must be used at
// global scope.
#define PLACEHOLDER_PANEL(name, brush, classStyle, kind, x, y, w, h)                                         \
    namespace {                                                                                              \
    const PanelShape k##name##Shape = {#name, brush, classStyle, PanelKind::kind, x, y, w, h};               \
    }                                                                                                        \
    void Register##name(HINSTANCE instance) {                                                                \
        RegisterPlaceholderPanel(instance, k##name##Shape);                                                  \
    }                                                                                                        \
    HWND Create##name(HINSTANCE instance, HWND mainWindow) {                                                 \
        return CreatePlaceholderPanel(instance, mainWindow, k##name##Shape);                                 \
    }

// Bars and strips.
PLACEHOLDER_PANEL(ProgWnd, GRAY_BRUSH, kByteAligned, Child, 0, 0, 729, 36)
PLACEHOLDER_PANEL(TaskWnd, GRAY_BRUSH, kByteAligned, Child, 0, 36, 729, 36)
PLACEHOLDER_PANEL(PgifWnd, GRAY_BRUSH, kByteAligned, Child, 0, 73, 145, 72)
PLACEHOLDER_PANEL(PageAttrWnd, GRAY_BRUSH, kByteAligned, Child, 146, 73, 583, 72)
PLACEHOLDER_PANEL(CshdWnd, GRAY_BRUSH, kByteAligned, Child, 146, 73, 583, 72)
PLACEHOLDER_PANEL(TshdWnd, GRAY_BRUSH, kByteAligned, Child, 146, 73, 583, 72)
PLACEHOLDER_PANEL(PgtpWnd, GRAY_BRUSH, kByteAligned, Child, 0, 73, 729, 72)
PLACEHOLDER_PANEL(FshdWnd, GRAY_BRUSH, kByteAligned, Child, 0, 650, 729, 72)
PLACEHOLDER_PANEL(ClipWnd, GRAY_BRUSH, kByteAligned, Child, 0, 650, 729, 72)
PLACEHOLDER_PANEL(PgefWnd, GRAY_BRUSH, kByteAligned, Child, 0, 650, 729, 72)
PLACEHOLDER_PANEL(SshdWnd, GRAY_BRUSH, kByteAligned, Child, 0, 650, 729, 72)
PLACEHOLDER_PANEL(EshdWnd, GRAY_BRUSH, kByteAligned, Child, 0, 650, 729, 72)
PLACEHOLDER_PANEL(ImshWnd, GRAY_BRUSH, kByteAligned, Child, 0, 650, 729, 72)
PLACEHOLDER_PANEL(FontSubWnd, GRAY_BRUSH, kByteAligned, Child, 0, 650, 729, 72)
PLACEHOLDER_PANEL(OutAniWnd, GRAY_BRUSH, kByteAligned, Child, 0, 650, 729, 72)
PLACEHOLDER_PANEL(BshdWnd, GRAY_BRUSH, kByteAligned, Child, 0, 650, 729, 72)
PLACEHOLDER_PANEL(VshdWnd, GRAY_BRUSH, kByteAligned, Child, 0, 650, 729, 72)

// Top right.
PLACEHOLDER_PANEL(LayerWnd, GRAY_BRUSH, CS_BYTEALIGNCLIENT, Child, 730, 0, 286, 72)
PLACEHOLDER_PANEL(GridWnd, GRAY_BRUSH, CS_BYTEALIGNCLIENT, Child, 730, 0, 286, 72)
PLACEHOLDER_PANEL(GrupNavWnd, GRAY_BRUSH, kByteAligned, Child, 730, 0, 286, 72)

// Right column and the smaller panels inside it.
PLACEHOLDER_PANEL(OAControlWnd, GRAY_BRUSH, kByteAligned, Child, 730, 73, 286, 649)
PLACEHOLDER_PANEL(ShapeWnd, GRAY_BRUSH, kByteAligned, Child, 730, 73, 286, 649)
PLACEHOLDER_PANEL(PageWnd, GRAY_BRUSH, kByteAligned, Child, 730, 73, 286, 649)
PLACEHOLDER_PANEL(PgObjWnd, GRAY_BRUSH, kByteAligned, Child, 730, 73, 286, 649)
PLACEHOLDER_PANEL(ColorWnd, GRAY_BRUSH, kByteAligned, Child, 730, 73, 286, 649)
PLACEHOLDER_PANEL(TxtureWnd, GRAY_BRUSH, kByteAligned, Child, 730, 73, 286, 649)
PLACEHOLDER_PANEL(ImgeWnd, GRAY_BRUSH, kByteAligned, Child, 730, 73, 286, 649)
PLACEHOLDER_PANEL(FontWnd, GRAY_BRUSH, kByteAligned, Child, 730, 73, 286, 649)
PLACEHOLDER_PANEL(OnAirWnd, GRAY_BRUSH, kByteAligned, Child, 730, 73, 286, 649)
PLACEHOLDER_PANEL(AnimWnd, GRAY_BRUSH, kByteAligned, Child, 730, 73, 286, 649)
PLACEHOLDER_PANEL(BkgrWnd, GRAY_BRUSH, kByteAligned, Child, 730, 73, 286, 649)
PLACEHOLDER_PANEL(FmapWnd, GRAY_BRUSH, kByteAligned, Child, 730, 73, 286, 649)
PLACEHOLDER_PANEL(VideoWnd, GRAY_BRUSH, CS_GLOBALCLASS, Child, 730, 73, 286, 649)
PLACEHOLDER_PANEL(DeftWnd, LTGRAY_BRUSH, kByteAligned, Child, 730, 73, 286, 649)
PLACEHOLDER_PANEL(PrintWnd, GRAY_BRUSH, kByteAligned, Child, 730, 73, 286, 649)
PLACEHOLDER_PANEL(BevelWnd, GRAY_BRUSH, kByteAligned, Child, 730, 271, 286, 450)
PLACEHOLDER_PANEL(ImgAdjWnd, GRAY_BRUSH, kByteAligned, Child, 730, 320, 286, 189)
PLACEHOLDER_PANEL(GifAdjWnd, GRAY_BRUSH, kByteAligned, Child, 730, 320, 286, 189)
PLACEHOLDER_PANEL(TrimWnd, GRAY_BRUSH, kByteAligned, ChildNoClip, 736, 498, 276, 50)
PLACEHOLDER_PANEL(ObjListWnd, LTGRAY_BRUSH, kByteAligned, Child, 730, 162, 286, 560)
PLACEHOLDER_PANEL(LinkWnd, LTGRAY_BRUSH, kByteAligned, Child, 730, 200, 286, 522)
PLACEHOLDER_PANEL(GrupSubWnd, GRAY_BRUSH, kByteAligned, Child, 738, 79, 272, 285)
PLACEHOLDER_PANEL(ShapeTypeWnd, GRAY_BRUSH, kByteAligned, Child, 739, 203, 268, 74)

// Over the page area, and the flow-control panel the effect editor moves into place.
PLACEHOLDER_PANEL(EfftWnd, GRAY_BRUSH, kByteAligned, Child, 0, 146, 730, 502)
PLACEHOLDER_PANEL(PrtPrevWnd, GRAY_BRUSH, kByteAligned, Child, 0, 146, 730, 502)
PLACEHOLDER_PANEL(PgctWnd, GRAY_BRUSH, kByteAligned, Child, 0, 0, 260, 340)

// Pop-ups owned by the main window.
PLACEHOLDER_PANEL(RBEditWnd, WHITE_BRUSH, kByteAligned, Popup, 0, 0, 100, 120)
PLACEHOLDER_PANEL(EdtmWnd, GRAY_BRUSH, kByteAligned, Popup, 100, 100, 286, 260)
PLACEHOLDER_PANEL(EspdWnd, GRAY_BRUSH, kByteAligned, Popup, 10, 10, 286, 310)
PLACEHOLDER_PANEL(ObjAnimWnd, LTGRAY_BRUSH, kByteAligned, Popup, 733, 375, 286, 476)
PLACEHOLDER_PANEL(BsndWnd, GRAY_BRUSH, CS_GLOBALCLASS, Popup, 0, 0, 286, 271)

#undef PLACEHOLDER_PANEL

// ---- The edit canvas ----------------------------------------------------------------------
// Paints black (its class background) and runs the start-up timers; everything else of
// the canvas is still to come.

namespace {
// 0 means the engine started; another value is the cause handed to the failure report.
int g_engineStartCause = 0;
}

LRESULT CALLBACK MainEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // WM_CREATE arrives while CreateWindowExA is still running, before its caller has the
        // handle. The follow-up is therefore left to a timer, which fires once messages are being
        // dispatched: after 500 ms for the first repaint, or after 1000 ms for the failure report.
        g_engineStartCause = StartRenderEngine();
        if (g_engineStartCause == 0)
            SetTimer(window, kCanvasInvalidateTimer, 500, nullptr);
        else
            SetTimer(window, kCanvasEngineFailedTimer, 1000, nullptr);
        // Returning 0 lets creation go on even when the engine failed; -1 would destroy the
        // canvas.
        return 0;
    case WM_TIMER:
        // For WM_TIMER, wParam is the timer's id. A timer repeats until it is killed, so each case
        // decides whether its step runs once or again.
        switch (wParam) {
        case kCanvasStartupTimer:
            // This timer keeps ticking until the step returns nonzero, so the show step can be
            // spread over several ticks.
            if (RunStartupShowStep(window))
                KillTimer(window, wParam);
            return 0;
        case kCanvasOpenDefaultTimer:
            // The timer is killed before the step runs. If the step dispatches messages, for
            // example from a dialog, another tick cannot start it a second time.
            KillTimer(window, wParam);
            RunStartupOpenStep(window);
            return 0;
        case kCanvasInvalidateTimer:
            KillTimer(window, wParam);
            InvalidateMainWindows();
            return 0;
        case kCanvasEngineFailedTimer:
            // Killing the timer first matters here too: a report that waits for the user would
            // otherwise be raised again every second.
            KillTimer(window, wParam);
            ReportRenderEngineFailure(window, g_engineStartCause);
            return 0;
        case kCanvasRefocusTimer:
            KillTimer(window, wParam);
            // Taking the focus from a timer lets the messages already under way finish first, so
            // they do not move it away again afterwards.
            SetFocus(window);
            return 0;
        default:
            // A timer with an unknown id is stopped at its first tick, so it cannot go on firing
            // without effect. A new timer id needs its own case above, or it will be killed here.
            KillTimer(window, wParam);
            return 0;
        }
    case WM_DESTROY:
        // This runs whether or not the engine started, since the stored cause is not checked. The
        // message then goes on to the default procedure.
        FreeRenderEngine();
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// ---- The play windows ---------------------------------------------------------------------

LRESULT CALLBACK DisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The default procedure answers WM_CLOSE by destroying the window, so a play window can be
    // closed without code of its own.
    return DefWindowProcA(window, message, wParam, lParam);
}
LRESULT CALLBACK DisplayBackgrndWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}
LRESULT CALLBACK DisplayNavigatorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}
