// Stand-ins for media and devices until they are built: there is no video graph, no
// animated-picture player and no scanner.
#include <cstring>

#include "core/files/image_file.h"
#include "core/frame/pending_panel.h"
#include "core/shell/main_window.h"
#include "core/shell/pending_command.h"
#include "media/media.h"
#include "platform/kernel/memory.h"

// ---- Panels: only their backgrounds --------------------------------------------------------
TAVIREX_PENDING_PANEL(VideoWnd, GRAY_BRUSH, CS_GLOBALCLASS, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(GifAdjWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 320, 286, 189)
TAVIREX_PENDING_PANEL(BsndWnd, GRAY_BRUSH, CS_GLOBALCLASS, Popup, 0, 0, 286, 271)

// ---- Scanning ------------------------------------------------------------------------------
void L_TwainSelect(HWND owner) {
    ShowCommandNotAvailable(owner, "Select Scanner");
}
void ScanImagesToFiles(HWND owner) {
    ShowCommandNotAvailable(owner, "Acquire / Scan");
}

// ---- Video and animated pictures -----------------------------------------------------------
void InitializeCom() {}
void UninitializeCom() {}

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
int OpenVideoClip(HWND, ObjectRecord *) {
    return 0;
}
// No clip opens yet, so none has events; closing forgets whatever the block names.
int GetVideoClipEvent(ObjectRecord *, long *, long *, long *, DWORD) {
    return 0;
}
void FreeVideoClipEventParams(ObjectRecord *, long, long, long) {}
int CloseVideoClip(ObjectRecord *object) {
    if (!object || object->kind != ObjectVideo)
        return 0;
    VideoBlock &v = object->data.video.block;
    const int wasOpen = v.state != 0;
    v.spareInterface = v.graph = v.mediaControl = v.mediaEvent = v.mediaPosition = v.videoWindow = 0;
    v.state = 0;
    return wasOpen;
}
void VideoWndSetPlayButton(int) {}
int GrabVideoPosterFrame(HWND, ObjectRecord *) {
    return 0;
}
int StartAnimatedGifPlayer(HWND, HDC, ObjectRecord *, ImageRecord *) {
    return 0;
}
void StopAnimatedGifPlayers() {}
void ClearGifPlayerStopFlag() {}

// ---- What the task bar and the panel framework call ---------------------------------------
// No preview runs yet.
void StopVideoWndPreview() {}
void VideoWndSetAnimSlotsAllowed(int, int) {}
void VideoWndApply() {}
void VideoWndCancel(HWND) {}
void VideoWndDrawBottomStrip(HWND, int) {}

// ---- What the canvas's panel opening calls -------------------------------------------------
// The canvas fills the records; the panel that shows them is not built, so opening a video
// says so.
ObjectRecord VideoWndWorkRecord;
ObjectRecord VideoWndSnapshotRecord;
void DrawVideoWnd(HWND) {}
void VideoWndUpdateButtons() {
    ShowCommandNotAvailable(EditCanvasWindow, "Video Properties");
}
