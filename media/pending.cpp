// Stand-ins for media and devices until they are built: there is no scanner.
#include <cstring>

#include "core/files/image_file.h"
#include "core/frame/pending_panel.h"
#include "core/shell/main_window.h"
#include "core/shell/pending_command.h"
#include "media/media.h"
#include "platform/kernel/memory.h"

// ---- Panels: only their backgrounds --------------------------------------------------------
TAVIREX_PENDING_PANEL(BsndWnd, GRAY_BRUSH, CS_GLOBALCLASS, Popup, 0, 0, 286, 271)

// ---- Sound end notifications -----------------------------------------------------------------
// Neither the sound popup nor the sound options dialog is built.
void SoundWndResetPlayButton(int) {}
void NotifySoundDialogPlayEnd(int) {}

// ---- Scanning ------------------------------------------------------------------------------
void L_TwainSelect(HWND owner) {
    ShowCommandNotAvailable(owner, "Select Scanner");
}
void ScanImagesToFiles(HWND owner) {
    ShowCommandNotAvailable(owner, "Acquire / Scan");
}

// ---- Video and animated pictures -----------------------------------------------------------

// A poster is an ImageRecord: the copy gets its own pixels, so it can be freed on its own.
HGLOBAL CopyVideoPoster(HGLOBAL poster) {
    if (!poster || GlobalSize(poster) < sizeof(ImageRecord))
        return 0;
    const auto *src = static_cast<const ImageRecord *>(GlobalLock(poster));
    if (!src)
        return 0;
    HGLOBAL copy = GlobalAlloc(GHND, sizeof(ImageRecord));
    auto *dst = copy ? static_cast<ImageRecord *>(GlobalLock(copy)) : nullptr;
    if (dst) {
        std::memcpy(dst, src, sizeof(ImageRecord));
        dst->bitmap.pixels = 0;
        dst->bitmap.flags &= ~uint32_t(KIT_BITMAP_ALLOCATED);
        if (src->bitmap.pixels && L_CopyBitmap(&dst->bitmap, &src->bitmap) != KIT_SUCCESS) {
            dst->bitmap.pixels = 0;
            dst->bitmap.flags &= ~uint32_t(KIT_BITMAP_ALLOCATED);
        }
        GlobalUnlock(copy);
    } else if (copy) {
        GlobalFree(copy);
        copy = 0;
    }
    GlobalUnlock(poster);
    return copy;
}

// ---- Sound attachment panel and sound file dialog -------------------------------------------
// The panel is an empty child of its size; nothing in it opens the dialog yet.
SoundRecord *EditedSoundRecord = nullptr;
HWND CreateSoundWnd(HWND owner, HINSTANCE instance, int x, int y) {
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "SoundWnd";
    RegisterClassA(&wc);
    HWND panel = CreateWindowExA(0, "SoundWnd", "SoundWnd", WS_CHILD | WS_CLIPSIBLINGS, x, y, 282, 90, owner, 0,
                                 instance, nullptr);
    if (panel) {
        SetWindowPos(panel, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ShowWindow(panel, SW_SHOW);
    }
    return panel;
}
void SetSoundWndButtonStates(int) {}
void SoundWndSetHasSound(int) {}
int OpenSoundFileDialog(HWND owner, HINSTANCE) {
    ShowCommandNotAvailable(owner, "Open Sound File");
    return 0;
}

// ---- Video capture window ------------------------------------------------------------------
// The capture window is not built: the panel's capture button says so.
char CaptureFileName[256] = "";
int ShowCaptureWindow() {
    ShowCommandNotAvailable(EditCanvasWindow, "Video Capture");
    return 1;
}
