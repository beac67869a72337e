// Page show in play: a loaded page arrives on the display (sounds, in-transition, objects
// with their show effects, videos, animation frames), page effects go to the mask engine or
// the numbered transitions, a page leaves with its out entry, a page plays over the screen
// for a click action, and the page effects strip previews its entries on the edit window.
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/sol_list.h"
#include "core/shell/display_mode.h"
#include "core/shell/folders.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "effects/effects.h"
#include "effects/page_transitions.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/anim_data.h"
#include "playout/play_dump.h"
#include "playout/play_loop.h"
#include "playout/playout.h"
#include "render/chain_walkers.h"
#include "render/memory_dc.h"
#include "render/surfaces.h"

// Moves pages on and off the display and plays effects between them. ShowPlayPage composes the
// loaded page in the page image, plays its in-entry towards that image, then runs either its
// animation file or its object effects and videos. Page entries pass through PlayPageEffect, which
// sends positive codes to the mask engine and the rest to the numbered transitions. Breaks and
// stop requests travel through shared flags (BreakPending, BreakKey, PlayStopRequested) that the
// waits test. The previews use the same effect calls on a copy of the current page, with
// PreviewEffectRunning set to 1 meanwhile.
int PreviewEffectRunning = 0;

namespace {

// At 20 or more busy channels an entry's sound is dropped, not queued.
constexpr int kBusyChannelLimit = 20;
// The animation data file's sides: larger ones are not files this program wrote.
constexpr uint32_t kAnimationSideLimit = 4096;
// A frame's wait is broken into steps so Esc ends it; a damaged file's delay does not
// hold the display for more than a minute.
constexpr DWORD kFrameWaitStepMs = 10;
constexpr int64_t kFrameWaitLimitMs = 60000;

// The sign is ignored when a speed is looked up: -4 and 4 choose the same step.
int SpeedMagnitude(int speed) {
    return speed < 0 ? -speed : speed;
}

// The mask picture of a code is there to be read (the cross-fade needs none).
bool MaskPicturePresent(int code) {
    if (code == 2)
        return true;
    char path[kPathBufferSize] = "";
    return EffectMaskPicturePath(code, path) != 0;
}

// True for 99, 199, 299 and so on. Zero and negative codes never match, because the remainder of a
// negative number is not positive in C++.
bool IsRandomCode(int code) {
    return code % 100 == 99;
}

// A random code stays within its own hundred: 199 becomes one of 100 to 118. Other codes pass
// through unchanged.
int ResolveMaskCode(int code) {
    return IsRandomCode(code) ? RoundDownToMultiple(code, 100) + EffectRandom() % 19 : code;
}

// The cut: transition index 0 of the table.
void PlayCut(HDC dc, HDC target, EffectDescriptor *entry) {
    // Works on a copy, so the caller's entry keeps its code and can ask for its real effect next
    // time.
    EffectDescriptor cut = *entry;
    cut.code = 0;
    PlayPageTransition(dc, target, &cut);
}

// Walks the chain by next, holding one block locked at a time, and stops at the first match. An
// empty chain, or a block that cannot be locked, gives false.
bool AnyObject(HGLOBAL head, bool (*test)(const ObjectRecord &)) {
    for (HGLOBAL h = head; h;) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            return false;
        if (test(*o))
            return true;
        h = o->next;
    }
    return false;
}

bool HasInEffect(const ObjectRecord &o) {
    return o.effects.in.code != 0;
}
bool HasOutEffect(const ObjectRecord &o) {
    return o.effects.out.code != 0;
}
bool HasClickAction(const ObjectRecord &o) {
    return o.link.up.uType != 0;
}

// Takes the handle by reference and zeroes it, so a second call on the same variable does nothing.
// For an empty chain FreeGroupLists is not called either.
void FreeChain(HGLOBAL &chain) {
    if (!chain)
        return;
    FreeObjectChain(chain);
    FreeGroupLists();
    chain = 0;
}

// The page's background sound by its mode: stop, start looping, pause, resume.
void BackgroundSoundByMode(PageRecord &page) {
    // The record's loaded field carries the mode here; a value outside the four cases leaves the
    // background sound as it is.
    switch (page.backgroundSound.loaded) {
    case BackgroundSoundStop:
        StopBackgroundSound();
        break;
    case BackgroundSoundStart: {
        if (!page.backgroundSoundName[0])
            break;
        // The engine plays its own copy of the record: the name handle lives for the call.
        char name[sizeof page.backgroundSoundName + 1] = {};
        // The buffer is one byte longer than the field and starts zeroed, so a name filling the
        // whole field is still terminated.
        std::memcpy(name, page.backgroundSoundName, sizeof page.backgroundSoundName);
        SoundRecord sound = page.backgroundSound;
        sound.fileName = 0;
        // The page record's own handles are kept out of the copy, so the GlobalFree below does not
        // touch a handle the page still uses.
        sound.reader = sound.buffer = 0;
        if (SetStringHandle(&sound.fileName, name)) {
            PlaySoundLoop(&sound, 0, 0);
            GlobalFree(sound.fileName);
        }
        break;
    }
    case BackgroundSoundPause:
        // Pausing acts only on a running sound and resuming only on a paused one, so a page asking
        // for either at another moment changes nothing.
        if (IsBackgroundSoundRunning())
            PauseBackgroundSound();
        break;
    case BackgroundSoundResume:
        if (IsBackgroundSoundPaused())
            ResumeBackgroundSound();
        break;
    default:
        break;
    }
}

void StartEntrySound(SoundRecord *sound) {
    if (CountBusyChannels(1) < kBusyChannelLimit)
        StartPhaseSound(sound);
}

// The pixels of the bitmap selected into dc, in the display's layout, into pixels.
bool ReadTargetPixels(HDC dc, std::vector<uint8_t> *pixels) {
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info) || info.bmWidthBytes <= 0 || info.bmHeight <= 0)
        return false;
    // bmWidthBytes is the full row length with its padding, so the buffer holds rows exactly as
    // GetBitmapBits delivers them.
    const size_t bytes = size_t(info.bmWidthBytes) * size_t(info.bmHeight);
    pixels->assign(bytes, 0);
    return GetBitmapBits(bitmap, static_cast<LONG>(bytes), pixels->data()) > 0;
}

// Waits ms, ending early on a break; false when a break ended it.
bool FrameWait(DWORD ms) {
    // The elapsed time is an unsigned difference, which stays right when GetTickCount wraps to
    // zero. A wait of 0 returns true without polling.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        PlayWaitStep();
        if (PollUserBreak())
            return false;
        // If PlayWaitStep overran the end, this subtraction wraps to a huge value; the cap on the
        // next line still limits the sleep to 10 ms. A wait of 25 ms sleeps about 10, 10 and 5.
        const DWORD left = ms - (GetTickCount() - start);
        Sleep(left < kFrameWaitStepMs ? left : kFrameWaitStepMs);
    }
    return true;
}

// Reads the value's raw bytes. On a short read it returns false and *v may be partly overwritten,
// so callers must not use it then.
template <class T> bool Get(FILE *f, T *v) {
    return std::fread(v, 1, sizeof *v, f) == sizeof *v;
}

// Reads an object block, plays its objects' show effects on dc and frees them.
bool PlayFrameObjects(HDC dc, FILE *file) {
    HGLOBAL chain = 0;
    if (ReadPageObjectBlock(file, &chain) != 1) {
        // A failed read may already have linked some objects, so the chain is freed on this path
        // too.
        FreeChain(chain);
        return false;
    }
    PlayChainInEffects(dc, chain);
    FreeChain(chain);
    return true;
}

// The changed rectangles of a frame into work (w x h pixels), each added to `written`
// (exclusive corners): false when the list is damaged (a rectangle outside the frame, a
// short row); the rows read before stay.
bool ReadChangedRectangles(FILE *file, uint32_t *work, uint32_t w, uint32_t h, std::vector<RECT> *written) {
    // Each entry is a non-zero index, four inclusive corners, then the rows as 4-byte pixels;
    // index 0 ends the list. The index serves only as that end mark.
    for (;;) {
        uint32_t index = 0;
        if (!Get(file, &index))
            return false;
        if (index == 0)
            return true;
        int32_t r[4];
        if (!Get(file, &r[0]) || !Get(file, &r[1]) || !Get(file, &r[2]) || !Get(file, &r[3]))
            return false;
        const int32_t left = r[0], top = r[1], right = r[2], bottom = r[3];
        // Wholly above or below the frame: clipped to nothing, no rows follow.
        if (bottom < top)
            continue;
        // The signs are tested before the casts, so a negative corner cannot pass as a large
        // unsigned one. Corners are inclusive, so in a frame 800 wide a right of 799 is accepted
        // and 800 refused.
        if (left < 0 || top < 0 || right < left || uint32_t(right) >= w || uint32_t(bottom) >= h)
            return false;
        const size_t rowPixels = size_t(right - left + 1);
        // Recorded before its rows are read, so an area left half written by a short row is still
        // known to have changed. Left 10 and right 19 read 10 pixels a row and are stored as 10 to
        // 20.
        written->push_back(RECT{left, top, right + 1, bottom + 1});
        for (int32_t y = top; y <= bottom; y++)
            if (std::fread(work + size_t(y) * w + size_t(left), 4, rowPixels, file) != rowPixels)
                return false;
    }
}

// Holds a private copy of CurrentPage with the default entries put in, so a preview can alter
// entries without touching the document. The contents are freed when it goes out of scope.
struct PageCopy {
    PageRecord page;
    bool ok = false;
    PageCopy() {
        std::memset(&page, 0, sizeof page);
        CopyPageRecordNoThumbnail(&page, &CurrentPage);
        ApplyDefaultEntries(&page);
        ok = true;
    }
    ~PageCopy() { FreePageContents(&page); }
};

} // namespace

// ---- Effect dispatch -------------------------------------------------------------------------
void PlayPageMaskEffect(HDC dc, HDC target, EffectDescriptor *entry) {
    if (!entry)
        return;
    // The random pick is stored in the copy only, so a random entry keeps its code and picks again
    // each time it plays.
    EffectDescriptor copy = *entry;
    copy.code = static_cast<int16_t>(ResolveMaskCode(entry->code));
    // A random pick (or a picture removed since) with no picture would leave the old screen
    // for good: the page arrives with the cut instead.
    if (!MaskPicturePresent(copy.code)) {
        PlayCut(dc, target, entry);
        return;
    }
    const int speed = SpeedMagnitude(entry->speed);
    // Speeds 1 to 10 index the table from 0, so -4 takes MaskSpeedTable[3]. Speed 0 and anything
    // beyond 10 take step 35.
    copy.step = speed >= 1 && speed <= 10 ? MaskSpeedTable[speed - 1] : 35;
    copy.delay = 0;
    std::vector<uint8_t> pixels;
    // The effect needs the target's pixels in memory; when they cannot be read, the cut still
    // brings the target onto the display.
    if (!ReadTargetPixels(target, &pixels)) {
        PlayCut(dc, target, entry);
        return;
    }
    const int w = PageSize.cx, h = PageSize.cy;
    // The pixels are in the display's own layout, so the core has to match its depth; every depth
    // other than 32 goes to the 24-bit one.
    if (DisplayDepth.bitsPerPixel == 32)
        DoMaskEffectCore(dc, &copy, pixels.data(), 0, 0, w, h);
    else
        DoMaskEffectCore24(dc, &copy, pixels.data(), 0, 0, w, h);
}

void PlayPageEffect(HDC dc, HDC target, EffectDescriptor *entry) {
    if (!entry)
        return;
    // A random code is let through unchecked, because which picture it needs is known only once
    // PlayPageMaskEffect has picked; that method tests the picked one.
    if (entry->code > 0) {
        if (!IsRandomCode(entry->code) && !MaskPicturePresent(entry->code)) {
            // Unlike the copy in PlayPageMaskEffect, this changes the caller's entry: a page
            // record passed in keeps code 0, and plays the cut from then on.
            entry->code = 0;
            PlayPageTransition(dc, target, entry);
            return;
        }
        PlayPageMaskEffect(dc, target, entry);
        return;
    }
    PlayPageTransition(dc, target, entry);
}

void PlayPageLeaveEffect(HWND window) {
    HDC dc = GetDC(window);
    if (!dc)
        return;
    // Without a new page the last page leaves by its own out entry.
    PageRecord &left = CurrentPageIndex < EndPageIndex ? PreviousPlayPage : PlayPage;
    EffectDescriptor &out = left.effects.out;
    HDC black = DisplayBackDc;
    if (out.code > 0) {
        // The same missing-picture rule as in PlayPageEffect, applied to the leaving page's own
        // record with the black surface as target.
        if (!IsRandomCode(out.code) && !MaskPicturePresent(out.code)) {
            out.code = 0;
            PlayPageTransition(dc, black, &out);
        } else {
            PlayPageMaskEffect(dc, black, &out);
        }
    } else {
        // Transitions are stored as negative codes: -62 gives index 62. Indexes 61 to 63 lead
        // straight to the new page's image, provided its bitmap exists and a page follows; the
        // others end on black.
        const int index = -out.code;
        const bool toNewPage =
            index >= 61 && index <= 63 && PlayPageBitmap && CurrentPageIndex < EndPageIndex;
        PlayPageTransition(dc, toNewPage ? PlayPageImageDc : black, &out);
    }
    ReleaseDC(window, dc);
}

// ---- Showing a page --------------------------------------------------------------------------
void WaitVideoObjects() {
    // Nothing in this loop lowers RunningVideoCount. It has to fall while PlayWaitStep runs or
    // messages are dispatched, which is why both go on during the wait.
    if (RunningVideoCount <= 0)
        return;
    MSG msg{};
    while (RunningVideoCount > 0) {
        PlayWaitStep();
        if (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The main loop's: put back, and play ends.
                PostQuitMessage(static_cast<int>(msg.wParam));
                PlayStopRequested = 1;
                StopAllVideoObjects(LoadedObjectList);
                return;
            }
            const UINT m = msg.message;
            const bool mouse = m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP ||
                               m == WM_RBUTTONDOWN || m == WM_RBUTTONUP;
            // Mouse messages are taken off the queue and dropped, so no window procedure sees them
            // from this loop while videos play.
            if (!mouse) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        // Gives up the processor between passes; without it the loop would spin for as long as a
        // video runs.
        Sleep(1);
        if (PollUserBreak() || BreakPending) {
            StopAllVideoObjects(LoadedObjectList);
            return;
        }
    }
}

void ShowPlayPage(HWND window, EffectTimingRecord *) {
    HDC dc = GetDC(window);
    // Clears what the page before left behind. BreakKey starts as 27 (Esc), and the tests below
    // end play only when a break is pending with that key; a break with another key just ends this
    // page's waits.
    BreakPending = 0;
    BreakKey = 27;
    ClickActionsArmed = 0;
    ClearGifPlayerStopFlag();
    const int w = PageSize.cx, h = PageSize.cy;
    if (PlayPageImageDc && PlayPageBitmap) {
        // The cache must be filled before the static objects are drawn into the page image, so
        // that it holds the background without them.
        if (BackgroundCacheSurface.dc)
            BitBlt(BackgroundCacheSurface.dc, 0, 0, w, h, PlayPageImageDc, 0, 0, SRCCOPY);
        if (HGLOBAL head = LoadedObjectList) {
            // A full redraw is forced for this one rendering and the earlier setting put back, so
            // other drawing keeps its own dirty state.
            const int32_t fullRedraw = DirtyRects.fullRedraw;
            DirtyRects.fullRedraw = 1;
            RenderStaticObjectsUpTo(PlayPageImageDc, nullptr, head, head, head, 1, 1);
            DirtyRects.fullRedraw = fullRedraw;
        }
    }
    BackgroundSoundByMode(PlayPage);
    StartEntrySound(&PlayPage.effects.in.sound);
    MaskTargetIsPage = 1;
    if (dc && PlayPageImageDc && PlayPageBitmap)
        PlayPageEffect(dc, PlayPageImageDc, &PlayPage.effects.in);

    // Page kind 1 plays an animation file and never reaches the object branch. For other pages
    // animationWord tells whether the dump holds objects.
    if (PlayPage.pageKind == 1) {
        if (!PlayStopRequested && dc)
            PlayAnimationPage(dc);
    } else if (PlayPage.animationWord == kPlayPageHasObjects) {
        if (!PlayStopRequested && dc) {
            if (AnyObject(LoadedObjectList, HasInEffect)) {
                // Set before the show effects start, and only when some object has a click action.
                ClickActionsArmed = AnyObject(LoadedObjectList, HasClickAction) ? 1 : 0;
                // Starts from zero so that the test after the effects sees only videos those
                // effects started.
                RunningVideoCount = 0;
                PlayChainInEffects(dc, LoadedObjectList);
                if (RunningVideoCount > 0)
                    WaitVideoObjects();
            }
            // Zeroed again because a wait ended by a break or by WM_QUIT can leave the count above
            // zero.
            RunningVideoCount = 0;
            if (RunVideoObjectsOfList(window, LoadedObjectList) > 0)
                WaitVideoObjects();
            if (BreakPending && BreakKey == 27)
                PlayStopRequested = 1;
        }
        StopAllVideoObjects(LoadedObjectList);
        // Ownership of the chain moves to ShownObjectList, and LoadedObjectList is emptied so one
        // chain is not held by both. The old value is overwritten without being freed, so its
        // chain must be dealt with before this call.
        ShownObjectList = LoadedObjectList;
        LoadedObjectList = 0;
    }
    // Repeated outside the branches so that Esc during an animation page, or on a page without
    // objects, also ends play.
    if (BreakPending && BreakKey == 27)
        PlayStopRequested = 1;
    if (dc)
        ReleaseDC(window, dc);
}

// ---- Animation pages -------------------------------------------------------------------------
int PlayAnimationFile(HDC dc, FILE *file) {
    // The file is a text line, width, height, one word that is skipped, a delay offset, the
    // background image, the first image, then the frames. A damaged file still returns 1; 0 means
    // a missing argument or too little memory.
    if (!dc || !file)
        return 0;
    char line[kAnimationDataLineBytes];
    uint32_t w = 0, h = 0, unused = 0;
    int32_t delayOffset = 0;
    if (std::fread(line, 1, sizeof line, file) != sizeof line || !Get(file, &w) || !Get(file, &h) ||
        !Get(file, &unused) || !Get(file, &delayOffset))
        return 1; // a head that cannot be read shows nothing more
    // With both sides at most 4096, an image takes at most 64 MB and the three buffers 192 MB, so
    // the sizes computed below cannot overflow.
    if (w == 0 || h == 0 || w > kAnimationSideLimit || h > kAnimationSideLimit)
        return 1;
    const size_t pixels = size_t(w) * size_t(h);
    std::vector<uint32_t> background, first, work;
    try {
        background.resize(pixels);
        first.resize(pixels);
        work.resize(pixels);
    } catch (const std::bad_alloc &) {
        ShowMessageEntry(DisplayWindowHandle, 97, 49, MB_OK);
        return 0;
    }
    if (std::fread(background.data(), 4, pixels, file) != pixels ||
        std::fread(first.data(), 4, pixels, file) != pixels)
        return 1;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = LONG(w);
    // A negative height makes the rows run from the top down, so pixel (x, y) is at y * w + x, the
    // order the file and the rectangles use.
    bmi.bmiHeader.biHeight = -LONG(h);
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    // A frame is the first image with its changed rectangles. The work image is kept as the
    // first image plus the rectangles last written, and the display as the work image while
    // nothing else has drawn on it, so a frame restores and shows only what changed.
    std::vector<RECT> written, changed;
    // Both start false, so the first picture frame copies the whole first image and shows the
    // whole frame.
    bool workIsFirst = false, screenIsWork = false;
    auto show = [&](const RECT &r) {
        SetDIBitsToDevice(dc, r.left, r.top, DWORD(r.right - r.left), DWORD(r.bottom - r.top), r.left, r.top,
                          0, h, work.data(), &bmi, DIB_RGB_COLORS);
    };
    // A frame is a number, a delay, a marker and the marker's data. Number 0, a short read or a
    // user break ends the animation.
    while (!PollUserBreak()) {
        uint32_t number = 0, marker = 0;
        int32_t delay = 0;
        if (!Get(file, &number) || number == 0 || !Get(file, &delay))
            break;
        // Added in 64 bits so two large values cannot overflow. Delay 100 with offset -30 waits 70
        // ms, a sum of 0 or less does not wait, and 90000 is cut to 60000.
        const int64_t wait = int64_t(delay) + int64_t(delayOffset);
        if (wait > 0 && !FrameWait(static_cast<DWORD>(wait > kFrameWaitLimitMs ? kFrameWaitLimitMs : wait)))
            break;
        if (!Get(file, &marker))
            break;
        // This frame is an object block with no rectangles. The work image is overwritten and the
        // objects draw on the display, so both flags are cleared and the next picture frame is
        // rebuilt and shown whole.
        if (marker == 1) {
            std::memcpy(work.data(), background.data(), pixels * 4);
            workIsFirst = screenIsWork = false;
            if (!PlayFrameObjects(dc, file))
                break;
            continue;
        }
        // What follows an unknown marker has no known length, so reading cannot go on.
        if (marker != 0 && marker != 2)
            break;
        changed.clear();
        // Only the areas the last frame wrote are put back from the first image. They also join
        // the changed list, because the display still shows the old pixels there.
        if (workIsFirst) {
            for (const RECT &r : written) {
                for (LONG y = r.top; y < r.bottom; y++)
                    std::memcpy(&work[size_t(y) * w + size_t(r.left)], &first[size_t(y) * w + size_t(r.left)],
                                size_t(r.right - r.left) * 4);
                changed.push_back(r);
            }
        } else {
            std::memcpy(work.data(), first.data(), pixels * 4);
            workIsFirst = true;
            screenIsWork = false;
        }
        // Emptied only after the loop above has used it; from here it collects this frame's
        // rectangles for the next restore.
        written.clear();
        HGLOBAL chain = 0;
        // With marker 2 the object block comes before the rectangles in the file, so it must be
        // read now, although its effects play only after the picture is shown.
        if (marker == 2 && ReadPageObjectBlock(file, &chain) != 1) {
            FreeChain(chain);
            break;
        }
        const bool whole = ReadChangedRectangles(file, work.data(), w, h, &written);
        if (screenIsWork) {
            // If the last frame changed area A and this one changes area B, both are shown: A
            // restored, B new. Every rectangle is drawn from the finished work image, so overlaps
            // come out right in any order.
            changed.insert(changed.end(), written.begin(), written.end());
            for (const RECT &r : changed)
                show(r);
        } else {
            show(RECT{0, 0, LONG(w), LONG(h)});
            screenIsWork = true;
        }
        if (chain) {
            PlayChainInEffects(dc, chain);
            // The objects have drawn over the picture, so the next frame must be shown whole. The
            // work image itself is untouched, and workIsFirst stays as it is.
            screenIsWork = false;
        }
        FreeChain(chain);
        // A damaged list still has its readable part shown before play ends.
        if (!whole)
            break;
    }
    return 1;
}

int PlayAnimationPage(HDC dc) {
    // The name comes from the shared PlayAnimationName, which has to be set beforehand;
    // PlayPageOverlay swaps it for the length of its own page.
    FILE *file = FileOpen(PlayAnimationName, "rb");
    if (!file)
        return 0;
    const int played = PlayAnimationFile(dc, file);
    std::fclose(file);
    return played;
}

// ---- A page over the screen (click action 3) -------------------------------------------------
int PlayPageOverlay(HWND window, int pageIndex) {
    uint32_t offset = 0;
    if (!ReadPlayIndexEntry(pageIndex, &offset, nullptr, nullptr) || !PlayDumpStream) {
        char text[256];
        FormatMessageEntryInts(185, &pageIndex, 1, text, sizeof text);
        MessageBoxA(window, text, MessageEntry(186), MB_OK);
        return 0;
    }
    HDC dc = GetDC(window);
    if (!dc)
        return 0;
    const int w = PageSize.cx, h = PageSize.cy;
    // The screen is kept so it can be put back at the end. If the surface cannot be made the page
    // still plays, but the old picture is not restored.
    MemoryDc saved;
    saved.Make(dc, w, h);
    if (saved.Ready())
        BitBlt(saved.dc, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    PageRecord page;
    // Zeroed so FreeEffectSetSounds below finds no stray handles when the seek fails before
    // anything is read.
    std::memset(&page, 0, sizeof page);
    HGLOBAL chain = 0;
    // The dump stream is shared with normal play, so its position is noted here and put back
    // before returning.
    const long at = std::ftell(PlayDumpStream);
    const bool read = std::fseek(PlayDumpStream, static_cast<long>(offset), SEEK_SET) == 0 &&
                      ReadPageRecordStream(PlayDumpStream, &page);
    if (read) {
        // Must be worked out before the next line clears objectHead. The handles in the file
        // belong to the run that wrote them and mean nothing here.
        const bool objects = page.animationWord == kPlayPageHasObjects && page.objectHead != 0;
        page.objectHead = page.animationPath = page.thumbnail = 0;
        char savedName[kPlayAnimationNameBytes];
        // The fread below overwrites the shared animation name, which the page underneath may
        // still need, so it is saved and restored on the success and failure paths alike.
        std::memcpy(savedName, PlayAnimationName, sizeof savedName);
        bool body = true;
        if (page.pageKind == 1) {
            body = std::fread(PlayAnimationName, 1, sizeof PlayAnimationName, PlayDumpStream) ==
                   sizeof PlayAnimationName;
            PlayAnimationName[sizeof PlayAnimationName - 1] = 0;
        } else if (objects) {
            body = ReadPageObjectBlock(PlayDumpStream, &chain) == 1;
        }
        if (body) {
            ApplyDefaultEntries(&page);
            StartEntrySound(&page.effects.in.sound);
            if (page.pageKind == 1) {
                PlayAnimationPage(dc);
            } else if (chain && AnyObject(chain, HasInEffect)) {
                PlayChainInEffects(dc, chain);
            }
            ActEffectDescriptor &act = page.effects.active;
            // The page's active effect is skipped for animation pages and for code 0. Its wait
            // uses the page's own timing when a mode is set, otherwise the document's default.
            if (page.pageKind != 1 && act.code != 0) {
                StartEntrySound(&act.sound);
                RunPageActEffect(dc, &act);
                if (!BreakPending)
                    WaitPageTiming(page.timing[1].mode != 0 ? &page.timing[1]
                                                            : &DocumentPlaySettings.defaultTiming[1]);
            }
            if (chain) {
                StartEntrySound(&page.effects.out.sound);
                // A pending break skips the out-effects; the out sound has already been started by
                // then.
                if (!BreakPending && AnyObject(chain, HasOutEffect))
                    PlayChainOutEffects(dc, chain);
            }
        }
        FreeChain(chain);
        std::memcpy(PlayAnimationName, savedName, sizeof savedName);
    }
    FreeEffectSetSounds(&page.effects);
    if (at >= 0)
        std::fseek(PlayDumpStream, at, SEEK_SET);
    if (saved.Ready())
        BitBlt(dc, 0, 0, w, h, saved.dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    return 1;
}

// ---- Previews on the edit window -------------------------------------------------------------
namespace {

// Runs draw(dc, page copy) on the edit window with the preview flag set, when the entry the
// code is taken from (on a copy of the current page with the defaults put in) is not 0.
template <class Code, class Draw> void RunPreview(HWND window, Code code, Draw draw) {
    // The defaults are already in the copy when the code is tested, so an entry filled from them
    // is previewed too. A return inside draw leaves only the lambda, so the device context is
    // still released and the flag cleared.
    PageCopy copy;
    if (code(copy.page) == 0 || !window)
        return;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    PreviewEffectRunning = 1;
    draw(dc, copy.page);
    ReleaseDC(window, dc);
    PreviewEffectRunning = 0;
}

} // namespace

// Takes the window's present picture as the arriving page, so the window must be showing the
// current page. The previous page, or black when there is none or it cannot be rendered, is drawn
// first and the in-entry then plays back to the saved picture.
void PreviewPageInEffect(HWND window) {
    RunPreview(
        window, [](const PageRecord &page) { return page.effects.in.code; },
        [](HDC dc, PageRecord &page) {
            const int w = PageSize.cx, h = PageSize.cy;
            MemoryDc fresh;
            fresh.Make(dc, w, h);
            if (!fresh.Ready())
                return;
            BitBlt(fresh.dc, 0, 0, w, h, dc, 0, 0, SRCCOPY);
            PageRecord previous;
            std::memset(&previous, 0, sizeof previous);
            bool drawn = false;
            if (CurrentPageNumber > 1 && PageListGetPage(&PageStore, &previous, CurrentPageNumber - 1)) {
                int pw = 0, ph = 0;
                HBITMAP kept = 0;
                if (HDC shown = RenderPageToMemoryDC(dc, &pw, &ph, &kept, &previous)) {
                    BitBlt(dc, 0, 0, w, h, shown, 0, 0, SRCCOPY);
                    // SelectObject puts the original bitmap back and returns the rendered one,
                    // which can be deleted only once it is no longer selected.
                    DeleteObject(SelectObject(shown, kept));
                    DeleteDC(shown);
                    drawn = true;
                }
                // The loaded page is freed here whether or not rendering it worked.
                FreePageContents(&previous);
            }
            if (!drawn)
                PatBlt(dc, 0, 0, w, h, BLACKNESS);
            const int savedTarget = MaskTargetIsPage;
            MaskTargetIsPage = 1;
            PlayPageEffect(dc, fresh.dc, &page.effects.in);
            MaskTargetIsPage = savedTarget;
        });
}

// Runs directly on what the window shows; unlike the out preview, it takes no copy of the picture
// and puts none back.
void PreviewPageActEffect(HWND window) {
    RunPreview(
        window, [](const PageRecord &page) { return page.effects.active.code; },
        [](HDC dc, PageRecord &page) { RunPageActEffect(dc, &page.effects.active); });
}

// Plays the out-entry from the window's picture to black, then copies the saved picture back. Both
// surfaces are required: without the saved one the window would stay black.
void PreviewPageOutEffect(HWND window) {
    RunPreview(
        window, [](const PageRecord &page) { return page.effects.out.code; },
        [](HDC dc, PageRecord &page) {
            const int w = PageSize.cx, h = PageSize.cy;
            MemoryDc saved, black;
            saved.Make(dc, w, h);
            black.Make(dc, w, h);
            if (!saved.Ready() || !black.Ready())
                return;
            BitBlt(saved.dc, 0, 0, w, h, dc, 0, 0, SRCCOPY);
            PatBlt(black.dc, 0, 0, w, h, BLACKNESS);
            const int savedTarget = MaskTargetIsPage;
            // The target is black, not a page, so the flag is 0 for this call and its earlier
            // value is put back afterwards.
            MaskTargetIsPage = 0;
            PlayPageEffect(dc, black.dc, &page.effects.out);
            MaskTargetIsPage = savedTarget;
            BitBlt(dc, 0, 0, w, h, saved.dc, 0, 0, SRCCOPY);
        });
}
