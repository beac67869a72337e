// The animated-picture players: what media/media.h does not say about them (their record,
// the exit path and the hook tests watch the frames through).
#pragma once

#include <atomic>

#include "core/document/records.h"
#include "platform/imaging/imaging.h"
#include "platform/types.h"

// One running player, in a zero-filled movable block made by StartAnimatedGifPlayer and
// owned by the player's thread once it runs; the thread frees it at its end.
struct GifPlayerRecord {
    HWND targetWindow;        // the edit canvas, or the play display window while playing
    HPLAYBACK playback;       // composes the frames into playbackBitmap
    RECT imageRect;           // the object's area in the target's client area, inclusive
    HBITMAPLIST frameList;    // every frame of the picture file
    KitBitmap playbackBitmap; // a copy of the object's picture
    ImageObjectParams params; // the object's picture settings when the player started
    int32_t drawMode;         // the object's mirror and flip bits
    HDC backgroundDc;         // what lay under the object, w x h
    HBITMAP backgroundBitmap;
    HGDIOBJ previousBitmap;
    uint32_t stopGeneration; // the stops seen when it started; a later stop ends it
};

// Set: every player ends at its next check (a frame delay under way ends at once). Players
// that a stop could not wait for still end: each also ends at the first stop after its start.
extern std::atomic<int> GifPlayerStopFlag;
// The number of players running.
extern std::atomic<int> GifPlayerCount;

// The thread body; param is the record's handle.
DWORD GifPlayerThreadProc(LPVOID param);

// The exit path: stops every player and waits, without a bound, until each thread has
// ended and is joined, so nothing a player draws with goes before it. The flag is clear after.
void EndAnimatedGifPlayers();

// Tests watch the players through a hook, called on a player's thread before each frame
// delay begins (event kGifPlayerWaiting, frame = the frame about to be waited for) and after
// each frame reached the target window (kGifPlayerDrew); frames count from 1 for each player.
// Null by default.
enum : int { kGifPlayerWaiting = 0, kGifPlayerDrew = 1 };
using GifPlayerHook = void (*)(int event, HWND target, const RECT *imageRect, int frame);
void SetGifPlayerHook(GifPlayerHook hook);
