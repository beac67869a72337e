// Stand-ins for media and devices until they are built: there is no sound output, no video
// graph, no animated-picture player and no scanner.
#include <cstring>

#include "core/pending_panel.h"
#include "media/media.h"
#include "platform/kernel/memory.h"

// ---- Panels: only their backgrounds --------------------------------------------------------
TAVIREX_PENDING_PANEL(VideoWnd, GRAY_BRUSH, CS_GLOBALCLASS, Child, 730, 73, 286, 649)
TAVIREX_PENDING_PANEL(GifAdjWnd, GRAY_BRUSH, CS_BYTEALIGNWINDOW, Child, 730, 320, 286, 189)
TAVIREX_PENDING_PANEL(BsndWnd, GRAY_BRUSH, CS_GLOBALCLASS, Popup, 0, 0, 286, 271)

// ---- Sound ---------------------------------------------------------------------------------
int ProbeSoundDevice(HWND) {
    return 0;
}
int InitDirectSound(HWND) {
    return -1;
}
void StartSoundWorker() {}
void StopSoundWorker() {}
void WaitSoundWorkerEnded() {}
// Nothing plays, so there is nothing to stop before the name goes.
void FreeSound(SoundRecord *slot) {
    if (!slot)
        return;
    if (slot->fileName)
        GlobalFree(slot->fileName);
    slot->fileName = 0;
    slot->loaded = 0;
}
void HandleMciNotify(WPARAM) {}

// ---- Scanning ------------------------------------------------------------------------------
void L_TwainSelect(HWND) {}
void ScanImagesToFiles(HWND) {}

// ---- Video and animated pictures -----------------------------------------------------------
void InitializeCom() {}
void UninitializeCom() {}

// Copies the block's bytes: there is no kit bitmap inside to copy yet.
HGLOBAL CopyVideoPoster(HGLOBAL poster) {
    size_t bytes = GlobalSize(poster);
    const void *src = bytes ? GlobalLock(poster) : nullptr;
    if (!src)
        return 0;
    HGLOBAL copy = GlobalAlloc(GHND, bytes);
    void *dst = copy ? GlobalLock(copy) : nullptr;
    if (dst) {
        std::memcpy(dst, src, bytes);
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
int GrabVideoPosterFrame(HWND, ObjectRecord *) {
    return 0;
}
int StartAnimatedGifPlayer(HWND, HDC, ObjectRecord *, ImageRecord *) {
    return 0;
}
