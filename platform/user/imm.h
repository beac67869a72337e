// Input-method contexts. Every window has its own context, open until closed; a window
// whose context is detached (or closed) gets no OS text input while it has the focus:
// its keys still arrive, composed characters do not.
#pragma once

#include "platform/types.h"

// The window's context (made on first use); 0 when detached or for a stale window.
HIMC ImmGetContext(HWND window);
BOOL ImmReleaseContext(HWND window, HIMC context);
// Gives the window context (0 detaches it); the context it had before.
HIMC ImmAssociateContext(HWND window, HIMC context);
BOOL ImmSetOpenStatus(HIMC context, BOOL open);
BOOL ImmGetOpenStatus(HIMC context);

namespace plat {
// Whether OS text input should be on for the focus window (on when nothing has it).
bool TextInputWantedForFocus();
} // namespace plat
