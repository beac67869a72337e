// What the backend shows of the cursor module, and the desktop clipboard it reaches
// for the clipboard module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat {

// ---- cursor.cpp ----------------------------------------------------------------------
// Counts changes of the current cursor or its visibility.
uint64_t CursorSerial();
struct CursorLook {
    bool visible = false;
    int stockId = 0;  // IDC_ number of a standard cursor, else 0
    uint64_t key = 0; // unique per cursor image, for caching the OS cursor
    int w = 0, h = 0, hotX = 0, hotY = 0;
    std::vector<uint32_t> argb; // w x h pixels 0xAARRGGBB (images only)
};
// The current cursor as it should be shown, and the serial it belongs to.
uint64_t CurrentCursorLook(CursorLook &out);

// ---- backend_sdl.cpp -----------------------------------------------------------------
// Shows the current cursor in the OS window when it changed (user-interface thread;
// nothing headless).
void SyncOsCursor();
// The desktop clipboard's text (UTF-8). Only on the user-interface thread with SDL video
// up; false otherwise or when the desktop holds no text.
bool DesktopGetClipboardText(std::string &utf8);
bool DesktopSetClipboardText(const std::string &utf8);
// The program put the layer's pointer at a screen point (SetCursorPos, ClipCursor): the
// OS pointer goes to where that point shows in the OS window, or its next move would
// undo the program's. The motion the move itself makes is not passed on. User-interface
// thread with a real window only; nothing headless.
void MoveOsPointer(POINT screenPt);
// The layer's pointer is confined to a screen rectangle (right and bottom excluded);
// nullptr releases it. The OS pointer is kept inside where that rectangle shows.
void ConfineOsPointer(const RECT *screenRect);
// The caret moved to (x, y) of the window's client area: the desktop's text-input rectangle
// (where its input method shows candidates) follows it. The last rectangle in screen
// coordinates, right and bottom excluded; false before any.
void FollowCaretWithTextInput(HWND window, int x, int y, int width, int height);
bool TextInputCaretRect(RECT *screenRect);
// What the desktop was last told (kept headless too): OS text input on (the focus window's
// input-method context), the OS window full screen (DisplaySetFullScreen).
bool OsTextInputOn();
bool OsWindowFullScreen();
// Uploads of the screen to the OS window since the last reset, and what they took. A
// benchmark may ask for the presentation pace of a real display on the offscreen driver.
struct PresentStats {
    uint64_t presents = 0;
    uint64_t totalUs = 0;
    uint64_t longestUs = 0;
};
PresentStats TakePresentStats();
void ResetPresentStats(bool paceOfRealDisplay);

} // namespace plat
