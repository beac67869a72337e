// Byte-coded mouse input for the entries that drive a strip window.
#pragma once

#include <cstdint>

#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/preset_strip.h"

// A client point from two input bytes: 0..239 spread over the strip, values past 240 outside
// it on either side.
inline LPARAM FuzzStripPoint(HWND window, uint8_t x, uint8_t y) {
    RECT r{0, 0, 0, 0};
    GetClientRect(window, &r);
    const int px = x >= 240 ? (x & 1 ? -(x - 239) * 40 : r.right + (x - 239) * 40) : x * r.right / 240;
    const int py = y >= 240 ? (y & 1 ? -(y - 239) * 20 : r.bottom + (y - 239) * 20) : y * r.bottom / 240;
    return MAKELPARAM(WORD(px), WORD(py));
}

// Codes 0..5: a move, a move with the button held, a press, a release, a right press, a
// scroll of the current view's bar. false for any other code (nothing sent).
inline bool FuzzStripMouse(const PresetStripState &s, int code, uint8_t x, uint8_t y) {
    HWND w = s.window;
    switch (code) {
    case 0:
        SendMessageA(w, WM_MOUSEMOVE, 0, FuzzStripPoint(w, x, y));
        return true;
    case 1:
        SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, FuzzStripPoint(w, x, y));
        return true;
    case 2:
        SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, FuzzStripPoint(w, x, y));
        return true;
    case 3:
        SendMessageA(w, WM_LBUTTONUP, 0, FuzzStripPoint(w, x, y));
        return true;
    case 4:
        SendMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON, FuzzStripPoint(w, x, y));
        return true;
    case 5:
        SendMessageA(w, WM_VSCROLL, MAKEWPARAM(x % 10, y), LPARAM(s.extended ? s.extendedBar : s.normalBar));
        return true;
    default:
        return false;
    }
}
