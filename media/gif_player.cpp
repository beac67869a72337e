// The animated-picture players: one thread per animated picture shown with an in-effect,
// playing the picture's frames through the imaging kit's playback and drawing each, composed
// with the object's picture settings over what lay under the object, into the window that
// shows the page. Stops are counted so that a player a stop could not wait for still ends,
// and every thread is joined once it has ended.
#include "media/gif_player.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/files/image_file.h"
#include "media/media.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "render/memory_dc.h"
#include "render/picture_renderer.h"

std::atomic<int> GifPlayerStopFlag{0};
std::atomic<int> GifPlayerCount{0};

namespace {

// A stop waits this long for the players to end (302 turns of 10 ms).
constexpr auto kStopWait = std::chrono::milliseconds(3020);
// A frame delay is slept in slices of at most this, checking for a stop between them.
constexpr DWORD kDelaySlice = 10;

std::atomic<uint32_t> g_stopGeneration{0};
std::atomic<GifPlayerHook> g_hook{nullptr};

// The player threads, joined once they have ended. Never destroyed: a thread still running
// at the end of the process must not meet a destroyed list.
struct PlayerThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
};
struct Players {
    std::mutex mu;
    std::vector<PlayerThread> threads;
    // Told whenever a player ends.
    std::mutex endedMu;
    std::condition_variable endedCv;
};
Players &AllPlayers() {
    static auto *players = new Players;
    return *players;
}

void LowerCount() {
    int n = GifPlayerCount.load();
    while (n > 0 && !GifPlayerCount.compare_exchange_weak(n, n - 1)) {
    }
    Players &p = AllPlayers();
    { std::lock_guard<std::mutex> lock(p.endedMu); }
    p.endedCv.notify_all();
}

// Joins the threads that have ended (all of them when wait is set).
void JoinPlayers(bool wait) {
    Players &p = AllPlayers();
    std::vector<PlayerThread> done;
    {
        std::lock_guard<std::mutex> lock(p.mu);
        std::vector<PlayerThread> running;
        for (PlayerThread &t : p.threads)
            (wait || t.ended->load() ? done : running).push_back(std::move(t));
        p.threads.swap(running);
    }
    for (PlayerThread &t : done)
        if (t.thread.joinable())
            t.thread.join();
}

bool Stopped(uint32_t generation) {
    return GifPlayerStopFlag.load() != 0 || g_stopGeneration.load() != generation;
}

// Sleeps the frame delay on the layer's clock; false when a stop came first.
bool WaitFrameDelay(uint32_t generation, DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (Stopped(generation))
            return false;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms)
            return true;
        Sleep(std::min(ms - elapsed, kDelaySlice));
    }
}

// Releases what StartAnimatedGifPlayer made for the record (the record itself stays).
void ReleaseRecordParts(GifPlayerRecord *r) {
    if (r->backgroundDc) {
        SelectObject(r->backgroundDc, r->previousBitmap);
        DeleteDC(r->backgroundDc);
    }
    if (r->backgroundBitmap)
        DeleteObject(r->backgroundBitmap);
    if (r->playback)
        L_DestroyPlayback(r->playback, 0);
    if (r->frameList)
        L_DestroyBitmapList(r->frameList);
    L_FreeBitmap(&r->playbackBitmap);
    r->backgroundDc = 0;
    r->backgroundBitmap = 0;
    r->playback = 0;
    r->frameList = 0;
}

// Draws the playback's current frame into the target window. false when the window is gone
// or the frame could not be drawn (the engine stopped, memory ran short): the player ends.
bool DrawPlayerFrame(GifPlayerRecord *r, MemoryDc &work, MemoryDc &frame, int w, int h) {
    RECT changed{};
    L_GetPlaybackUpdateRect(r->playback, &changed, 1);
    HDC windowDc = GetDC(r->targetWindow);
    if (!windowDc)
        return false;
    BitBlt(work.dc, 0, 0, w, h, r->backgroundDc, 0, 0, SRCCOPY);
    HPALETTE previousPalette = 0;
    if (r->playbackBitmap.palette) {
        previousPalette = SelectPalette(frame.dc, r->playbackBitmap.palette, TRUE);
        RealizePalette(frame.dc);
    }
    const RECT whole{0, 0, w, h};
    L_PaintDC(frame.dc, &r->playbackBitmap, nullptr, &changed, &whole, nullptr, SRCCOPY);
    ImageRecord picture{};
    bool drawn = false;
    if (L_ConvertFromDDB(frame.dc, &picture.bitmap, frame.bitmap, 0) == KIT_SUCCESS) {
        ImageObjectParams params = r->params;
        params.fill.cropLeft = 0;
        params.fill.cropTop = 0;
        params.fill.cropRight = w;
        params.fill.cropBottom = h;
        drawn = DrawImageObject(work.dc, &whole, &params.fill, &params.bevel, r->drawMode, &picture, 0) == 1;
    }
    if (drawn)
        BitBlt(windowDc, r->imageRect.left, r->imageRect.top, w, h, work.dc, 0, 0, SRCCOPY);
    if (r->playbackBitmap.palette)
        SelectPalette(frame.dc, previousPalette, TRUE);
    FreeImageRecord(&picture);
    ReleaseDC(r->targetWindow, windowDc);
    return drawn;
}

void PlayFrames(GifPlayerRecord *r) {
    const int w = r->imageRect.right - r->imageRect.left + 1;
    const int h = r->imageRect.bottom - r->imageRect.top + 1;
    HDC windowDc = GetDC(r->targetWindow);
    if (!windowDc)
        return;
    MemoryDc work, frame;
    work.Make(windowDc, w, h);
    frame.Make(windowDc, w, h);
    ReleaseDC(r->targetWindow, windowDc);
    if (!work.Ready() || !frame.Ready())
        return;
    const uint32_t generation = r->stopGeneration;
    // A damaged document's negative delay would be a near-endless wait.
    const DWORD delay = DWORD(std::max<int>(r->params.frameDelay, 0));
    const int passes = r->params.loopCount; // 0: endless
    int drawnFrames = 0;
    for (int pass = 0; passes == 0 || pass < passes; pass++) {
        for (;;) {
            if (Stopped(generation))
                return;
            int state = 0;
            if (L_ProcessPlayback(r->playback, &state) != KIT_SUCCESS)
                return;
            if (Stopped(generation))
                return;
            if (state == KIT_PLAYSTATE_END)
                break;
            if (state == KIT_PLAYSTATE_FIRST_FRAME || state == KIT_PLAYSTATE_NEW_FRAME) {
                drawnFrames++;
                if (GifPlayerHook hook = g_hook.load())
                    hook(kGifPlayerWaiting, r->targetWindow, &r->imageRect, drawnFrames);
                if (!WaitFrameDelay(generation, delay))
                    return;
                if (!DrawPlayerFrame(r, work, frame, w, h))
                    return;
                if (GifPlayerHook hook = g_hook.load())
                    hook(kGifPlayerDrew, r->targetWindow, &r->imageRect, drawnFrames);
            } else if (state == KIT_PLAYSTATE_WAITING) {
                L_CancelPlaybackWait(r->playback);
            }
        }
    }
}

} // namespace

DWORD GifPlayerThreadProc(LPVOID param) {
    const auto handle = HGLOBAL(reinterpret_cast<uintptr_t>(param));
    auto *record = handle ? static_cast<GifPlayerRecord *>(GlobalLock(handle)) : nullptr;
    if (!record) {
        LowerCount();
        return 0;
    }
    PlayFrames(record);
    // The last frame drawn stays on the screen.
    ReleaseRecordParts(record);
    GlobalUnlock(handle);
    GlobalFree(handle);
    LowerCount();
    return 0;
}

int StartAnimatedGifPlayer(HWND window, HDC backgroundDc, ObjectRecord *object, ImageRecord *picture) {
    if (!object || !picture || !backgroundDc || !IsWindow(window))
        return 0;
    const int w = object->width, h = object->height;
    if (w <= 0 || h <= 0)
        return 0;
    JoinPlayers(false);
    HGLOBAL handle = GlobalAlloc(GHND, sizeof(GifPlayerRecord));
    auto *r = handle ? static_cast<GifPlayerRecord *>(GlobalLock(handle)) : nullptr;
    if (!r) {
        if (handle)
            GlobalFree(handle);
        return 0;
    }
    r->targetWindow = window;
    r->params = object->data.image;
    r->drawMode = object->drawMode;
    r->stopGeneration = g_stopGeneration.load();
    r->imageRect = RECT{object->x, object->y - h + 1, object->x + w - 1, object->y};
    bool ready = L_CopyBitmap(&r->playbackBitmap, &picture->bitmap) == KIT_SUCCESS;
    if (ready) {
        r->playbackBitmap.flags |= KIT_BITMAP_MARKED_COPY;
        ready = L_LoadBitmapList(object->data.image.fill.path, &r->frameList, 0, 0) == KIT_SUCCESS &&
                L_GetBitmapListCount(r->frameList) >= 2;
    }
    if (ready) {
        r->backgroundDc = CreateCompatibleDC(backgroundDc);
        r->backgroundBitmap = r->backgroundDc ? CreateCompatibleBitmap(backgroundDc, w, h) : 0;
        ready = r->backgroundBitmap != 0;
        if (ready) {
            r->previousBitmap = SelectObject(r->backgroundDc, r->backgroundBitmap);
            BitBlt(r->backgroundDc, 0, 0, w, h, backgroundDc, 0, 0, SRCCOPY);
        }
    }
    if (ready)
        ready = L_CreatePlayback(&r->playback, &r->playbackBitmap, r->frameList) == KIT_SUCCESS;
    if (!ready) {
        // A picture whose frames cannot be played stays still.
        ReleaseRecordParts(r);
        GlobalUnlock(handle);
        GlobalFree(handle);
        return 0;
    }
    GlobalUnlock(handle);

    GifPlayerCount.fetch_add(1);
    try {
        auto ended = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([handle, ended] {
            GifPlayerThreadProc(reinterpret_cast<LPVOID>(uintptr_t(handle)));
            ended->store(true);
        });
        Players &p = AllPlayers();
        std::lock_guard<std::mutex> lock(p.mu);
        p.threads.push_back(PlayerThread{std::move(thread), std::move(ended)});
    } catch (...) {
        GifPlayerCount.fetch_sub(1);
        if (auto *again = static_cast<GifPlayerRecord *>(GlobalLock(handle))) {
            ReleaseRecordParts(again);
            GlobalUnlock(handle);
        }
        GlobalFree(handle);
        return 0;
    }
    return 1;
}

int StopAnimatedGifPlayers() {
    Players &p = AllPlayers();
    GifPlayerStopFlag.store(1);
    g_stopGeneration.fetch_add(1);
    bool ended;
    {
        std::unique_lock<std::mutex> lock(p.endedMu);
        ended = p.endedCv.wait_for(lock, kStopWait, [] { return GifPlayerCount.load() < 1; });
    }
    // Once the count is 0 every thread is past its last act; one still counted is left to
    // end at its next check (the stop was counted) and is joined later.
    JoinPlayers(ended);
    if (ended)
        GifPlayerStopFlag.store(0);
    return ended ? 1 : 0;
}

void ClearGifPlayerStopFlag() {
    GifPlayerStopFlag.store(0);
    JoinPlayers(false);
}

void EndAnimatedGifPlayers() {
    GifPlayerStopFlag.store(1);
    g_stopGeneration.fetch_add(1);
    JoinPlayers(true);
    GifPlayerStopFlag.store(0);
}

void SetGifPlayerHook(GifPlayerHook hook) {
    g_hook.store(hook);
}
