// A panel class that only paints its background, for the pending.cpp files of subsystems
// whose panels are not built yet. Each such panel is registered and created as its module
// will do it, with its class, place, size and background. Goes with the last pending.cpp.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/user/window.h"

enum class PendingPanelKind {
    Child,       // hidden child of the main window, clipping its siblings
    ChildNoClip, // the same without clipping its siblings
    Popup,       // hidden pop-up owned by the main window
};

struct PendingPanelShape {
    const char *className;
    int brush; // stock brush of the class background
    UINT classStyle;
    PendingPanelKind kind;
    int x, y, width, height; // in the main window's client area (pop-ups: on the screen)
};

inline LRESULT CALLBACK PendingPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

inline void RegisterPendingPanel(HINSTANCE instance, const PendingPanelShape &shape) {
    WNDCLASSA wc{};
    wc.style = shape.classStyle;
    wc.lpfnWndProc = PendingPanelProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(shape.brush));
    wc.lpszClassName = shape.className;
    RegisterClassA(&wc);
}

inline HWND CreatePendingPanel(HINSTANCE instance, HWND mainWindow, const PendingPanelShape &shape) {
    DWORD style = shape.kind == PendingPanelKind::Popup         ? WS_POPUP | WS_CLIPSIBLINGS
                  : shape.kind == PendingPanelKind::ChildNoClip ? WS_CHILD
                                                                : WS_CHILD | WS_CLIPSIBLINGS;
    return CreateWindowExA(0, shape.className, shape.className, style, shape.x, shape.y, shape.width,
                           shape.height, mainWindow, 0, instance, nullptr);
}

// Defines Register<name> and Create<name> for a background-only panel.
#define TAVIREX_PENDING_PANEL(name, brush, classStyle, kind, x, y, w, h)                                     \
    namespace {                                                                                              \
    const PendingPanelShape k##name##Shape = {#name, brush, classStyle, PendingPanelKind::kind, x, y, w, h}; \
    }                                                                                                        \
    void Register##name(HINSTANCE instance) {                                                                \
        RegisterPendingPanel(instance, k##name##Shape);                                                      \
    }                                                                                                        \
    HWND Create##name(HINSTANCE instance, HWND mainWindow) {                                                 \
        return CreatePendingPanel(instance, mainWindow, k##name##Shape);                                     \
    }
