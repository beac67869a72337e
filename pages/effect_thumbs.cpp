// Effect thumbnails drawn from the graphic-effect pictures or from an effect catalogue, the
// openers of the in- and out-effect galleries, and closing a panel's tooltip.
#include <cstdint>
#include <vector>

#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "render/pixel_helpers.h"

// Each thumbnail is read into a temporary 32-bit pixel buffer of fixed size, turned into a GDI
// bitmap and stretched straight into the target window, so nothing is kept for a later repaint and
// the caller has to draw it again. The two gallery openers differ just in the strip they hand to
// one shared routine, which shrinks the extended panel, raises the strip and records the owner in
// EffectGalleryOwner. A tooltip is deactivated before it is told to close.
HWND EffectGalleryOwner = 0;

namespace {

void StretchThumbIntoWindow(HWND window, const uint32_t *pixels, int x, int y, int w, int h) {
    HBITMAP bitmap = CreateBitmapFromRGB32(pixels, kEffectThumbWidth, kEffectThumbHeight);
    if (!bitmap)
        return;
    HDC dc = GetDC(window);
    if (dc) {
        HDC memory = CreateCompatibleDC(dc);
        if (memory) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            SetStretchBltMode(dc, COLORONCOLOR);
            StretchBlt(dc, x, y, w, h, memory, 0, 0, kEffectThumbWidth, kEffectThumbHeight, SRCCOPY);
            // The bitmap must leave the memory DC before either is deleted, because GDI does not
            // delete a bitmap that is still selected.
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        ReleaseDC(window, dc);
    }
    DeleteObject(bitmap);
}

void ShowGallery(HWND strip, HWND owner) {
    ShrinkExtendedPanel();
    if (strip) {
        ShowWindow(strip, SW_SHOW);
        SetWindowPos(strip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ConfineCursorToWindow(strip);
    }
    // Screen coordinates; the pointer is moved and the owner recorded even when there is no strip
    // to show.
    SetCursorPos(733, 692);
    EffectGalleryOwner = owner;
}

} // namespace

void DrawMaskEffectThumb(HWND window, int picture, int x, int y, int w, int h) {
    // Zero-filled, so pixels the reader leaves unwritten do not show stray memory.
    std::vector<uint32_t> pixels(kEffectThumbWidth * kEffectThumbHeight, 0);
    ReadGraphicEffectThumbnail(picture, pixels.data());
    StretchThumbIntoWindow(window, pixels.data(), x, y, w, h);
}

void DrawCatalogEffectThumb(HWND window, const char *catalogue, int code, int x, int y, int w, int h) {
    std::vector<uint32_t> pixels(kEffectThumbWidth * kEffectThumbHeight, 0);
    ReadEffectCatalogThumbnail(window, -code, pixels.data(), catalogue);
    StretchThumbIntoWindow(window, pixels.data(), x, y, w, h);
}

void ShowInEffectGallery(HWND owner) {
    ShowGallery(PanelWindows[kPanelFontSubWnd], owner);
}

void ShowOutEffectGallery(HWND owner) {
    ShowGallery(PanelWindows[kPanelOutAniWnd], owner);
}

void CloseTooltip(HWND tooltip) {
    if (!tooltip)
        return;
    SendMessageA(tooltip, TTM_ACTIVATE, FALSE, 0);
    SendMessageA(tooltip, WM_CLOSE, 0, 0);
}
