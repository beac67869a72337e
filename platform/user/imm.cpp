// Input-method contexts: handles counted up, each with its open state.
#include "platform/user/imm.h"

#include <unordered_map>

#include "platform/kernel/handles.h"
#include "platform/user/input.h"
#include "platform/user/window_state.h"

using namespace plat;

namespace {

// Gives each window an input-method context on first use and tells whether the focus window should
// get text input. Windows hold their handle, while the shared map holds the open state per handle,
// both under PlatMutex. Handle 0 on a window means detached.
struct ImmState {
    HIMC next = 1;
    std::unordered_map<HIMC, bool> open;
};

ImmState &State() {
    static ImmState s;
    return s;
}

// Under PlatMutex. The window's context, made when it has none yet.
HIMC ContextOf(WindowObj *w) {
    // The flag tells a window that has no context yet from one detached with 0, which must not get
    // a new one.
    if (!w->inputContextSet) {
        w->inputContextSet = true;
        w->inputContext = State().next++;
        State().open[w->inputContext] = true;
    }
    return w->inputContext;
}

} // namespace

HIMC ImmGetContext(HWND window) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(window);
    return w ? ContextOf(w) : 0;
}

BOOL ImmReleaseContext(HWND window, HIMC) {
    PlatLock lock(PlatMutex());
    return Wnd(window) ? TRUE : FALSE;
}

HIMC ImmAssociateContext(HWND window, HIMC context) {
    PlatLock lock(PlatMutex());
    WindowObj *w = Wnd(window);
    if (!w)
        return 0;
    // Makes the context if needed, so the caller gets a handle it can associate again later.
    const HIMC before = ContextOf(w);
    w->inputContext = context;
    return before;
}

BOOL ImmSetOpenStatus(HIMC context, BOOL open) {
    PlatLock lock(PlatMutex());
    auto it = State().open.find(context);
    if (it == State().open.end())
        return FALSE;
    it->second = open != FALSE;
    return TRUE;
}

BOOL ImmGetOpenStatus(HIMC context) {
    PlatLock lock(PlatMutex());
    auto it = State().open.find(context);
    return it != State().open.end() && it->second ? TRUE : FALSE;
}

bool plat::TextInputWantedForFocus() {
    const HWND focus = GetFocus();
    PlatLock lock(PlatMutex());
    const WindowObj *w = Wnd(focus);
    if (!w || !w->inputContextSet)
        return true;
    if (w->inputContext == 0)
        return false;
    auto it = State().open.find(w->inputContext);
    // A handle missing from the map counts as open here, though ImmGetOpenStatus reports FALSE for
    // it.
    return it == State().open.end() || it->second;
}
