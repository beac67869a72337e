// The wide button at the foot of a property panel: its strip repainted from the menu
// background with the button's picture on it, composed off screen so it never flickers.
#include "core/frame/panel_frame.h"
#include "panels/panels.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"

void DrawPanelAddButton(HWND window, const ButtonEntry *entry, const char *picture) {
    if (!window || !entry)
        return;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP strip =
        memory ? CreateCompatibleBitmap(dc, kAddButtonStripWidth, kAddButtonStripHeight) : HBITMAP(0);
    if (strip) {
        HGDIOBJ old = SelectObject(memory, strip);
        // The strip's own origin is the window's (2, 588): tile and button are shifted alike.
        BlitMenuBackgroundPart(memory, 0, 0, kAddButtonStripWidth, kAddButtonStripHeight, kAddButtonStripX,
                               kAddButtonStripY);
        ButtonEntry shifted = *entry;
        shifted.x -= kAddButtonStripX;
        shifted.y -= kAddButtonStripY;
        if (picture)
            DrawButtonOnDc(&shifted, picture, memory);
        BitBlt(dc, kAddButtonStripX, kAddButtonStripY, kAddButtonStripWidth, kAddButtonStripHeight, memory, 0,
               0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(strip);
    }
    if (memory)
        DeleteDC(memory);
    ReleaseDC(window, dc);
}
