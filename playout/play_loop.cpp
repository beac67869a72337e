// The play loop: pages of a prepared dump one after another on the display window, with
// flow control, repeats, timings and both advance modes. Nested message loops (the manual
// wait, the navigator) dispatch while the loop is suspended; they steer it only through the
// play words.
#include "playout/play_loop.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/sol_list.h"
#include "core/files/file_commands.h"
#include "core/settings/config.h"
#include "core/settings/data_files.h"
#include "core/shell/display_mode.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "effects/effects.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "pages/pages.h"
#include "platform/gdi/gdi.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/click_actions.h"
#include "playout/clock_counter.h"
#include "playout/play_display.h"
#include "playout/play_navigator.h"
#include "playout/prepare.h"
#include "render/chain_walkers.h"
#include "render/surfaces.h"

// PlayPage is the page last loaded and PreviousPlayPage the one before it. LoadPlayPage moves the
// record from the first to the second together with its effect sounds, so one record owns each set
// of sounds. ClosePlayPages frees both.
PageRecord PlayPage{};
PageRecord PreviousPlayPage{};

// The key that ended a wait; WaitManualAdvance sets it to 0 and runs until it is nonzero. 27 is
// Esc.
int AdvanceKey = 0;
int PlayStopRequested = 0;
int ManualAdvance = 0;
int RunningVideoCount = 0;
int PlayActive = 0;
int PlayStarted = 0;
int ClickActionsArmed = 0;
int CursorCentred = 0;
// Page indexes are 0-based, while the play settings count pages from 1. EndPageIndex is exclusive:
// a range of pages 3 to 5 gives a first index of 2, a last of 4 and an EndPageIndex of 5.
int CurrentPageIndex = 0;
// Equal to CurrentPageIndex as long as nobody has asked for another page. A difference is the
// request itself, and ChangePage honours it instead of NextPageIndex.
int RequestedPageIndex = 0;
int NextPageIndex = 0;
int EndPageIndex = 0;
// Passes still to play, the running one included. RunPlayLoop takes one off after a pass, unless
// the count lies above kRepeatForever.
int RepeatCounter = 0;
int NavigatorRequested = 0;
int NavigatorShown = 0;
int NavigatorJump = 0;
int NavigatorAtStart = 0;
int MaskTargetIsPage = 1;
HGLOBAL ShownObjectList = 0;
HGLOBAL LoadedObjectList = 0;

HDC PlayPageImageDc = 0;
HBITMAP PlayPageBitmap = 0;
HDC DisplayBackDc = 0;
HGLOBAL PagePixelBuffer = 0;

namespace {

PlayWaitHook g_waitHook = nullptr;
PlayPageShownHook g_shownHook = nullptr;

// Repeats done per Repeat page. Not bounded: a fixed table would let a page past its end
// send play back for ever.
std::map<int, int> g_pageRepeats;

// The range's first page index, kept from the window's creation for every pass.
int g_firstIndex = 0;
// A page was shown in the running pass, and a page of it could not be loaded. A pass that
// shows none or meets a damaged page would fail the same way every time: play ends after it
// (once per pass the damage is told, and repeating for ever would tell it for ever).
int g_passShowedPage = 0;
int g_passFailed = 0;
// The page image context's own bitmap and the display back image's.
HBITMAP g_pageImageFirstBitmap = 0;
HBITMAP g_displayBackBitmap = 0;
HBITMAP g_displayBackFirstBitmap = 0;
// Size of PagePixelBuffer in bytes, 0 when there is none. LoadPlayPage reuses the buffer while the
// page size and depth give the same number.
size_t g_pixelBufferBytes = 0;
// Package mode and base folder as play found them; a packaged dump changes both while it
// plays.
int g_savedPackageMode = 0;
char g_savedBaseFolder[256] = {};
// Set for good once ClosePlayPages has begun, until OpenPlayPages clears it, so that a second call
// does nothing.
int g_closing = 0;

} // namespace

void PlayWaitStep() {
    if (g_waitHook)
        g_waitHook();
}

namespace {

void WaitStep() {
    PlayWaitStep();
}

void CursorOn(int on) {
    SetCursorVisible(on);
}

// A quit taken by one of play's own loops belongs to the main loop: put it back and stop.
void HandOnQuit(const MSG &msg) {
    PostQuitMessage(static_cast<int>(msg.wParam));
    PlayStopRequested = 1;
    // An Esc code here ends a manual wait in the same way as the key would, so play unwinds
    // instead of waiting for input after the quit.
    AdvanceKey = 27;
}

void DropPageBitmap() {
    if (!PlayPageBitmap)
        return;
    // GDI does not delete a bitmap that is still selected into a context, so the context gets its
    // first bitmap back before the page's own is deleted.
    if (PlayPageImageDc && g_pageImageFirstBitmap)
        SelectObject(PlayPageImageDc, g_pageImageFirstBitmap);
    DeleteObject(PlayPageBitmap);
    PlayPageBitmap = 0;
}

void DropLoadedObjects() {
    if (!LoadedObjectList)
        return;
    // The group lists go with the chain, as they were built from it. ChangePage therefore drops
    // the shown chain before it loads the next page; dropping it afterwards would release the
    // lists just rebuilt for the new one.
    FreeObjectChain(LoadedObjectList);
    FreeGroupLists();
    LoadedObjectList = 0;
}

void DropShownObjects() {
    if (!ShownObjectList)
        return;
    FreeObjectChain(ShownObjectList);
    FreeGroupLists();
    ShownObjectList = 0;
}

void NoPage() {
    // With all three indexes at kNoPlayPage no page is left to step to, so the pass ends, and
    // g_passFailed keeps RunPlayLoop from starting another.
    g_passFailed = 1;
    CurrentPageIndex = RequestedPageIndex = NextPageIndex = kNoPlayPage;
}

void PageNotFound(int index) {
    // The play words are settled before the box opens, because a message box dispatches messages
    // while it is up and handlers may look at them.
    NoPage();
    char text[256];
    FormatMessageEntryInts(185, &index, 1, text, sizeof text);
    MessageBoxA(DisplayWindowHandle, text, MessageEntry(184), MB_OK);
}

// The first page at or after index that is not skipped, with its offset and record; -1 when
// there is none, -2 when an entry the index counts cannot be read.
int FirstShownPage(int index, uint32_t *offset, PageRecord *page) {
    // An index with first page 3 and 4 entries covers indexes 2 to 5. Skipped pages (flowMode 0)
    // are read into the same outputs, so *offset and *page mean something only when the result is
    // 0 or more.
    int count = 0, first = 0;
    DocPlaySettings settings;
    if (!ReadPlayIndexHeader(&count, &first, &settings))
        return -2;
    if (index < first - 1)
        return -1;
    for (int i = index; i < first - 1 + count; i++) {
        if (!ReadPlayIndexEntry(i, offset, page, nullptr))
            return -2;
        if (page->flowMode != 0)
            return i;
    }
    return -1;
}

// A phase's wait by the advance mode.
void PhaseWait(EffectTimingRecord *timing) {
    // A page with armed click actions gets no wait here in either mode: PlayOnePage holds it once,
    // before its leave phase. In manual mode a requested navigator also skips the wait, since its
    // own loop takes over.
    if (ManualAdvance) {
        if (!ClickActionsArmed && !NavigatorRequested)
            WaitManualAdvance();
    } else if (!ClickActionsArmed) {
        WaitPageTiming(timing);
    }
}

int WaitTenths(int tenths) {
    const DWORD start = GetTickCount();
    // Comparing the unsigned difference keeps the wait right when the tick count wraps: from
    // 0xFFFFFF00 to 0x00000100 it is 512 ms, so a wait of 5 tenths (500 ms) is over. A key ends
    // the wait early and is returned.
    const DWORD span = static_cast<DWORD>(tenths) * 100;
    while (GetTickCount() - start < span) {
        if (const int key = PollPlayKey())
            return key;
        Sleep(1);
    }
    return PollPlayKey();
}

// The search stops at the first object with an out-effect. The next handle is read while the
// record is still locked, and a block that cannot be locked ends the chain.
int AnyObjectOutEffect(HGLOBAL head) {
    int found = 0;
    for (HGLOBAL h = head; h && !found;) {
        LockedBlock<ObjectRecord> o(h);
        if (!o)
            break;
        found = o->effects.out.code != 0;
        h = o->next;
    }
    return found;
}

void StopAndClose(HWND window) {
    // The window may already be gone, closed by a nested message loop. SendMessageA returns after
    // WM_CLOSE has been handled, so callers must leave the play loop at once and not rely on the
    // play state any more.
    StopAllSounds(1);
    if (IsWindow(window))
        SendMessageA(window, WM_CLOSE, 0, 0);
}

void RunNavigatorFromPoll(int *jumped) {
    // *jumped is only ever set here, not cleared, so one variable can gather the outcome of
    // several polls. It means the user chose another page and the rest of this page's phases are
    // to be skipped.
    PollUserBreak();
    if (NavigatorRequested) {
        RunNavigatorLoop();
        if (NavigatorJump)
            *jumped = 1;
    }
}

// The end of a page: the change to its successor. false when play ended.
bool ChangePage(HWND window) {
    // This goes round again only when the navigator chose another page after the leave effect.
    // Each turn starts by dropping the bitmap, so the page loaded in the turn before gives up its
    // picture too.
    for (;;) {
        DropShownObjects();
        DropPageBitmap();
        if (PlayStopRequested) {
            StopAndClose(window);
            return false;
        }
        // Without a request play follows NextPageIndex, which carries the page's jumps and
        // repeats. With one it goes straight there: on page 4 with successor 9, a request for 3
        // loads 3. A negative request becomes 0.
        if (RequestedPageIndex == CurrentPageIndex)
            CurrentPageIndex = RequestedPageIndex = NextPageIndex;
        else
            CurrentPageIndex = RequestedPageIndex < 0 ? 0 : RequestedPageIndex;
        const bool loaded = CurrentPageIndex < EndPageIndex;
        // The result is not needed here: a failed load sets the page indexes to kNoPlayPage and
        // marks the pass as failed, which the loops above act on.
        if (loaded)
            LoadPlayPage(CurrentPageIndex);
        // Loading moves the page being left into PreviousPlayPage. At the end of the range nothing
        // is loaded, so that page is still in PlayPage.
        PageRecord &left = loaded ? PreviousPlayPage : PlayPage;
        if (left.effects.out.code == 0 || NavigatorJump) {
            MaskTargetIsPage = 1;
            break;
        }
        MaskTargetIsPage = 0;
        PlayPageLeaveEffect(window);
        if (BreakPending && BreakKey == 27) {
            StopAndClose(window);
            return false;
        }
        PollUserBreak();
        if (NavigatorRequested) {
            RunNavigatorLoop();
            if (NavigatorJump)
                continue; // the page just loaded gives way to the chosen one
        }
        PhaseWait(&left.timing[2]);
        if (PlayStopRequested) {
            StopAndClose(window);
            return false;
        }
        break;
    }
    // After a load PlayPage is already the page to come, so its sound mode decides: with 0 or 1 a
    // fading loop sound is faded out, with other values it is left alone here.
    const int mode = PlayPage.backgroundSound.loaded;
    if (HasFadingLoopSound() && CurrentPageIndex <= EndPageIndex && (mode == 0 || mode == 1))
        FadeOutBackgroundSound();
    // The jump mark is cleared last, because the effect test and the loop above still read it.
    // Left set, it would end the next manual wait at once.
    NavigatorJump = 0;
    return true;
}

// One page from its load to the change to the next. false when play ended.
bool PlayOnePage(HWND window) {
    FlushPlayInput();
    // Usually the page is already loaded, by OpenPlayPages, ChangePage or the start of a new pass.
    // It is loaded here only when a request came in since then.
    if (RequestedPageIndex != CurrentPageIndex) {
        CurrentPageIndex = RequestedPageIndex;
        if (CurrentPageIndex < EndPageIndex)
            LoadPlayPage(CurrentPageIndex);
    }
    if (CurrentPageIndex >= EndPageIndex)
        return true; // the load failed: the pass ends
    if (NavigatorShown && RequestedPageIndex <= EndPageIndex - 1)
        ShowNavigatorPageNumber(CurrentPageIndex + 1);
    // This must come before the page is shown: the effects and the phase waits below use the
    // record as it stands, and LoadPlayPage leaves its default marks in place.
    ApplyDefaultEntries(&PlayPage);

    int jumped = 0;
    if (NavigatorAtStart) {
        NavigatorAtStart = 0;
        NavigatorRequested = 1;
        RunNavigatorLoop();
        jumped = NavigatorJump;
    }
    // A page chosen in the navigator at the start means this one is not shown at all. It then does
    // not count as shown for the pass either.
    if (!jumped) {
        ShowPlayPage(window, &PlayPage.timing[0]);
        g_passShowedPage = 1;
        if (g_shownHook)
            g_shownHook(CurrentPageIndex);
        RunNavigatorFromPoll(&jumped);
    }
    if (!jumped && !PlayStopRequested) {
        PhaseWait(&PlayPage.timing[0]);
        ActEffectDescriptor &act = PlayPage.effects.active;
        // From 20 busy channels on, the whole active phase is left out: sound, effect and its
        // wait. In the leave phase further down the same limit drops just the sound.
        if (CountBusyChannels(1) < 20 && act.code != 0) {
            StartPhaseSound(&act.sound);
            HDC dc = GetDC(window);
            RunPageActEffect(dc, &act);
            ReleaseDC(window, dc);
            RunNavigatorFromPoll(&jumped);
            if (!jumped && !BreakPending)
                PhaseWait(&PlayPage.timing[1]);
        }
    }
    if (!jumped && !PlayStopRequested) {
        // This is the one wait a click-action page gets, in manual and automatic advance alike,
        // since PhaseWait passes such pages over.
        if (ClickActionsArmed) {
            ClearPlayMouseState();
            WaitManualAdvance();
        }
        if (CountBusyChannels(1) < 20)
            StartPhaseSound(&PlayPage.effects.out.sound);
        if (!BreakPending && PlayPage.animationWord == kPlayPageHasObjects &&
            AnyObjectOutEffect(ShownObjectList)) {
            HDC dc = GetDC(window);
            RunAllObjectOutEffects(dc, nullptr, ShownObjectList, ShownObjectList);
            ReleaseDC(window, dc);
        }
        StopAnimatedGifPlayers();
        StopPageMedia();
    }
    // Jumps and stops come through here as well: ChangePage releases the page's objects and bitmap
    // first and then closes the window if a stop was asked.
    return ChangePage(window);
}

void FillBlack(HWND window) {
    if (!IsWindow(window))
        return;
    HDC dc = GetDC(window);
    RECT r{};
    GetClientRect(window, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window, dc);
}

void CopyPlayDumpFolder(char *folder, size_t size) {
    char dump[256] = {};
    if (PlayFromListFlag)
        PlayListEntryDumpPath(dump);
    else
        std::snprintf(dump, sizeof dump, "%s", PlayDumpPath);
    // Both separators are accepted and the later one cuts: "D:\show/day1/a.dmp" gives
    // "D:\show/day1". A name without a folder gives an empty string, which OpenPlayPages passes on
    // as no folder.
    char *cut = std::strrchr(dump, '\\');
    char *slash = std::strrchr(dump, '/');
    if (!cut || (slash && slash > cut))
        cut = slash;
    if (cut)
        *cut = 0;
    else
        dump[0] = 0;
    std::snprintf(folder, size, "%s", dump);
}

} // namespace

// The phase's sound by its start delay: queued, or at once (a negative delay holds the loop
// that many tenths after the start).
void StartPhaseSound(SoundRecord *sound) {
    if (!sound->loaded)
        return;
    if (sound->startDelay > 0) {
        PlaySoundDelayed(sound, 0, 0, 0);
        return;
    }
    PlaySoundOnce(sound, 0, 0);
    // A delay of -5 holds the loop for 500 ms after the sound has started. This is a plain Sleep,
    // so no key is polled and no message dispatched meanwhile.
    if (sound->startDelay < 0)
        Sleep(static_cast<DWORD>(-sound->startDelay) * 100);
}

// ---- Repeat counts ---------------------------------------------------------------------------
void ClearPageRepeats() {
    g_pageRepeats.clear();
}

int GetPageRepeats(int index) {
    // -1 says the page has no count yet, which FindPlayPage takes as its first visit.
    const auto it = g_pageRepeats.find(index);
    return it == g_pageRepeats.end() ? -1 : it->second;
}

void SetPageRepeats(int index, int done) {
    g_pageRepeats[index] = done;
}

void ClearPageRepeat(int index) {
    g_pageRepeats.erase(index);
}

// ---- Pages ---------------------------------------------------------------------------------
int FindPlayPage(int index, uint32_t *offset, int *next) {
    // Besides looking up the page this advances its repeat count, so a call has an effect even
    // when its result is dropped. LoadPlayPage makes one call per load.
    uint32_t at = 0;
    PageRecord page;
    const int found = FirstShownPage(index, &at, &page);
    if (found < 0)
        return -1;
    int successor = found + 1;
    // With flowRepeat 2 the first visit finds -1, stores 1 and jumps; the second stores 2 and
    // jumps; the third finds 2, clears the count and goes on. A flowRepeat of 0 still jumps once,
    // because a first visit is not compared with it.
    if (page.flowMode == 1) {
        const int done = GetPageRepeats(found);
        if (done < 0 || done < page.flowRepeat) {
            SetPageRepeats(found, done < 0 ? 1 : done + 1);
            successor = page.flowJumpPage - 1;
        } else {
            // Its repeats are done: on to the page the author named after them (0 names
            // none: the next page).
            ClearPageRepeat(found);
            successor = page.flowPageNumber ? page.flowPageNumber - 1 : found + 1;
        }
    } else if (page.flowMode == 2) {
        // Page numbers in the record count from 1. A 0 here becomes -1, which yields kNoPlayPage
        // as the successor.
        successor = page.flowPageNumber - 1;
    }
    PageRecord ignored;
    uint32_t ignoredOffset = 0;
    // The successor is run through the skip rule as well, so *next names a page that will be
    // shown: if index 5 is skipped and 6 is not, a successor of 5 becomes 6.
    const int shown = successor < 0 ? -1 : FirstShownPage(successor, &ignoredOffset, &ignored);
    if (offset)
        *offset = at;
    // A damaged index after this page is told when play gets there, not taken as its end.
    if (next)
        *next = shown >= 0 ? shown : shown == -2 ? successor : kNoPlayPage;
    return found;
}

int LoadPlayPage(int index) {
    // Returns the index loaded, which lies past the one asked for when pages are skipped, or -1
    // with the page indexes at kNoPlayPage. The order matters: the older page's sounds are freed
    // before its record is overwritten, and the loaded chain is dropped before a new one is read
    // into the same handle.
    StopAllSounds(0);
    FreeEffectSetSounds(&PreviousPlayPage.effects);
    PreviousPlayPage = PlayPage;
    // The names now belong to PreviousPlayPage; PlayPage gets its own from the dump.
    ClearEffectSetSoundNames(&PlayPage.effects);
    DropLoadedObjects();

    uint32_t offset = 0;
    int next = kNoPlayPage;
    const int found = FindPlayPage(index, &offset, &next);
    PageRecord page;
    if (found < 0 || !PlayDumpStream ||
        std::fseek(PlayDumpStream, static_cast<long>(offset), SEEK_SET) != 0 ||
        !ReadPageRecordStream(PlayDumpStream, &page)) {
        PageNotFound(index);
        return -1;
    }
    // Handles in a dump only say whether their data follows.
    const bool objects = page.animationWord == kPlayPageHasObjects && page.objectHead != 0;
    // The test for objects comes first because it needs objectHead. The handles are then cleared,
    // as they are numbers from a file and must not be locked or freed as memory.
    page.objectHead = page.animationPath = page.thumbnail = 0;
    if (page.pageKind == 1) {
        char name[kPlayAnimationNameBytes];
        if (std::fread(name, 1, sizeof name, PlayDumpStream) != sizeof name) {
            // Until it is copied to PlayPage, the local record alone owns the sound names just
            // read, so the failures in this stretch free them. Once copied, they are released by a
            // later load or by ClosePlayPages.
            FreeEffectSetSounds(&page.effects);
            PageNotFound(index);
            return -1;
        }
        // The name comes from a file and may fill all 256 bytes, so the last one is forced to zero
        // before it is used as a string.
        name[sizeof name - 1] = 0;
        std::memcpy(PlayAnimationName, name, sizeof name);
    } else if (objects && !ReadPageObjectBlock(PlayDumpStream, &LoadedObjectList)) {
        FreeEffectSetSounds(&page.effects);
        PageNotFound(index);
        return -1;
    }
    PlayPage = page;

    const int w = PageSize.cx, h = PageSize.cy;
    // The bitmap is made to match DisplayBackDc, which already holds a bitmap in the display's
    // format. A fresh memory context such as PlayPageImageDc holds a monochrome one, and a bitmap
    // compatible with it would be monochrome too.
    HBITMAP bitmap = DisplayBackDc && w > 0 && h > 0 ? CreateCompatibleBitmap(DisplayBackDc, w, h) : 0;
    if (!bitmap) {
        DropLoadedObjects();
        NoPage();
        return -1;
    }
    // A page of 1024 x 768 at 4 bytes per pixel needs 3145728 bytes.
    const size_t bytes = static_cast<size_t>(w) * h * static_cast<size_t>(DisplayDepth.bytesPerPixel);
    if (!PagePixelBuffer || g_pixelBufferBytes != bytes) {
        if (PagePixelBuffer)
            GlobalFree(PagePixelBuffer);
        PagePixelBuffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        g_pixelBufferBytes = PagePixelBuffer ? bytes : 0;
        if (!PagePixelBuffer) {
            DeleteObject(bitmap);
            DropLoadedObjects();
            NoPage();
            return -1;
        }
    }
    if (!IsBackgroundCached(&PlayPage))
        RenderBackgroundCache(&PlayPage);
    DropPageBitmap();
    PlayPageBitmap = bitmap;
    // The first selection returns the context's own bitmap, which is kept for DropPageBitmap.
    // Later loads get the same one back, because the old page bitmap was dropped just before.
    HBITMAP first = static_cast<HBITMAP>(SelectObject(PlayPageImageDc, bitmap));
    if (!g_pageImageFirstBitmap)
        g_pageImageFirstBitmap = first;
    BitBlt(PlayPageImageDc, 0, 0, w, h, BackgroundCacheSurface.dc, 0, 0, SRCCOPY);
    if (void *pixels = GlobalLock(PagePixelBuffer)) {
        // The buffer receives the page's background as it stands in the bitmap now, before any
        // object is drawn on it.
        GetBitmapBits(bitmap, static_cast<LONG>(bytes), pixels);
        GlobalUnlock(PagePixelBuffer);
    }
    // Current and requested index are made equal again, which marks that no request is open. Both
    // take the page really found, not the one asked for.
    CurrentPageIndex = RequestedPageIndex = found;
    NextPageIndex = next;
    return found;
}

char PlayAnimationName[kPlayAnimationNameBytes] = {};

void ApplyDefaultEntries(PageRecord *page) {
    if (!page)
        return;
    const EffectSet &defaults = DocumentSettings.defaultPage.effects;
    auto entry = [](EffectDescriptor &e, const EffectDescriptor &d) {
        // A code of 1 or -1 asks for the default effect. Sound and timing are chosen apart from
        // that by a negative speed, so a page can keep its own effect with the default's step,
        // delay and sound, or the other way round.
        if (e.code == 1 || e.code == -1) {
            e.code = d.code;
            e.param = d.param;
            e.startValue = d.startValue;
            e.endValue = d.endValue;
        }
        if (e.speed < 0) {
            // The page's own sound is released before its slot is overwritten, as its handles
            // would otherwise be lost.
            FreeSound(&e.sound);
            CopySoundSlot(&e.sound, &d.sound);
            e.step = d.step;
            e.delay = d.delay;
        }
    };
    entry(page->effects.in, defaults.in);
    ActEffectDescriptor &act = page->effects.active;
    // For the active effect only 1 asks for the default, not -1. The repeat count comes along with
    // either the default code or the default speed.
    if (act.code == 1) {
        act.code = defaults.active.code;
        act.repeat = defaults.active.repeat;
    }
    if (act.speed < 0) {
        FreeSound(&act.sound);
        CopySoundSlot(&act.sound, &defaults.active.sound);
        act.step = defaults.active.step;
        act.delay = defaults.active.delay;
        act.repeat = defaults.active.repeat;
    }
    entry(page->effects.out, defaults.out);
    for (int phase = 0; phase < 3; phase++)
        if (page->timing[phase].mode == TimingDefault)
            page->timing[phase] = DocumentPlaySettings.defaultTiming[phase];
}

// ---- The loop --------------------------------------------------------------------------------
void StartPlay(HWND window) {
    PlayStarted = 1;
    DisableInputMethod();
    if (CurrentPageIndex >= EndPageIndex) {
        // Nothing to play: the black display stays, and Esc still closes it.
        PlayStarted = 0;
        return;
    }
    RunPlayLoop(window);
    // After a stop the loop has already closed the window; after a normal end it has only
    // blackened it, and the close is sent here.
    if (IsWindow(window))
        SendMessageA(window, WM_CLOSE, 0, 0);
}

void RunPlayLoop(HWND window) {
    g_passShowedPage = g_passFailed = 0;
    for (;;) {
        while (CurrentPageIndex < EndPageIndex)
            if (!PlayOnePage(window))
                return;
        // A count of 2 becomes 1 after the first pass, which starts a second, and 0 after that
        // one, which ends play. A count above kRepeatForever is not lowered, so only a stop or a
        // failed pass ends it.
        if (RepeatCounter <= kRepeatForever)
            RepeatCounter--;
        if (!g_passShowedPage || g_passFailed)
            RepeatCounter = 0;
        if (RepeatCounter <= 0) {
            FadeOutAllSounds(1);
            FillBlack(window);
            return;
        }
        g_passShowedPage = g_passFailed = 0;
        CurrentPageIndex = RequestedPageIndex = g_firstIndex;
        EndPageIndex = static_cast<int>(DocumentPlaySettings.lastPage);
        // The first page is loaded before the delay between passes, so it can be shown as soon as
        // the delay is over. In manual advance there is no delay.
        LoadPlayPage(CurrentPageIndex);
        if (!ManualAdvance)
            WaitRepeatDelay(DocumentPlaySettings.repeatParam);
        if (PlayStopRequested) {
            StopAndClose(window);
            return;
        }
    }
}

// ---- Steering --------------------------------------------------------------------------------
int RequestPreviousPage() {
    // This only records the wish; ChangePage carries it out when the current page ends. Calls add
    // up, so two of them on page index 6 ask for 4, and 0 is returned at the first page of the
    // range.
    if (RequestedPageIndex <= g_firstIndex)
        return 0;
    RequestedPageIndex--;
    SetOAControlPage(RequestedPageIndex);
    return 1;
}

int RequestNextPage() {
    if (RequestedPageIndex >= EndPageIndex - 1)
        return 0;
    RequestedPageIndex++;
    SetOAControlPage(RequestedPageIndex);
    return 1;
}

namespace {
// The navigator loop is running (its buttons show the advance mode).
int g_navigatorLoopRunning = 0;
} // namespace

void ToggleAdvanceMode() {
    ManualAdvance = ManualAdvance ? 0 : 1;
    if (g_navigatorLoopRunning)
        DrawNavigatorButtons();
    RefreshOAControlMode();
}

void RunNavigatorLoop() {
    // This loop holds play until a handler clears NavigatorRequested, play is stopped, the display
    // closes, or Enter, F9, a right click or Esc ends it. Messages are dispatched meanwhile, so
    // the display window can go away under it and its handle is tested anew.
    HWND navigator = DisplayNavigatorWindowHandle;
    auto show = [navigator](int on) {
        if (navigator)
            ShowWindow(navigator, on ? SW_SHOW : SW_HIDE);
        CursorOn(on);
        // Shown, the navigator took the keyboard; hidden, the play keys must reach the display
        // window again (a manual wait reads them from its messages).
        if (!on && DisplayWindowHandle && IsWindow(DisplayWindowHandle))
            SetFocus(DisplayWindowHandle);
    };
    NavigatorShown = 1;
    show(1);
    if (navigator)
        SetWindowPos(navigator, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Counted rather than set, so that a nested run of this loop does not clear the mark for the
    // outer one when it ends.
    g_navigatorLoopRunning++;
    MSG msg{};
    for (;;) {
        WaitStep();
        if (!PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
            // Play started from the navigator runs inside this loop; once it has closed the
            // display there is nothing left to steer.
            if (!NavigatorRequested || PlayStopRequested || !DisplayWindowHandle)
                break;
            Sleep(1);
            continue;
        }
        if (msg.message == WM_QUIT) {
            HandOnQuit(msg);
            break;
        }
        const bool key = msg.message == WM_KEYDOWN;
        if (key && msg.wParam == VK_RETURN && !GotoPopupOpen) {
            // The navigator has the keyboard, so Enter is sent on to the display window by hand.
            // With the go-to popup open it is dispatched normally and belongs to the popup.
            SendMessageA(DisplayWindowHandle, WM_KEYDOWN, VK_RETURN, 0);
            break;
        }
        // An open popup takes Esc and the right click first: they close the popup and the
        // navigator stays. This test must stand before the two that follow, which would end the
        // loop.
        if (GotoPopupOpen && ((key && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN)) {
            GotoPopupCancel(GotoPopupWindow);
            DispatchMessageA(&msg);
            continue;
        }
        if ((key && msg.wParam == VK_F9) || msg.message == WM_RBUTTONDOWN) {
            if (NavigatorShown) {
                NavigatorShown = 0;
                show(0);
                break;
            }
            NavigatorShown = 1;
            show(1);
            DispatchMessageA(&msg);
            continue;
        }
        if (key && msg.wParam == VK_ESCAPE) {
            if (NavigatorShown)
                show(0);
            NavigatorShown = 0;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (!NavigatorRequested || !DisplayWindowHandle)
            break;
    }
    // A popup still open when the loop ends would keep the pointer: it gives its page back.
    if (GotoPopupOpen)
        GotoPopupCancel(GotoPopupWindow);
    g_navigatorLoopRunning--;
    // Noted before the flag is cleared, so a navigator hidden by F9 or Esc is not hidden a second
    // time.
    const bool wasShown = NavigatorShown != 0;
    NavigatorRequested = 0;
    NavigatorShown = 0;
    if (wasShown)
        show(0);
    // What is still queued is dispatched before play resumes. A quit among it is posted again,
    // because this loop would otherwise swallow it.
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            HandOnQuit(msg);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// ---- Waits -----------------------------------------------------------------------------------
int PollPlayKey() {
    WaitStep();
    // BreakPending is left set, so callers further up still see the break. Esc also requests the
    // stop, while other keys merely end the current wait.
    if (PollUserBreak() || BreakPending) {
        if (BreakKey == 27)
            PlayStopRequested = 1;
        return BreakKey;
    }
    return 0;
}

int WaitPageTiming(EffectTimingRecord *timing) {
    if (!timing)
        return 0;
    switch (timing->mode) {
    case TimingDefine:
        // The value is in tenths of a second: 15 waits 1.5 seconds, and 0 or less does not wait.
        return timing->value > 0 ? WaitTenths(timing->value) : 0;
    case TimingKeyIn:
        return WaitPlayKey();
    case TimingTimer:
        LoadClockSettingsFromTiming(timing);
        // The clock is drawn on the display during play and on the edit canvas otherwise, so this
        // wait also works when no play is active.
        RunClockCounter(PlayActive ? DisplayWindowHandle : EditCanvasWindow);
        return PollPlayKey();
    default:
        return 0;
    }
}

int WaitEffectTrigger(EffectTrigger *trigger) {
    if (!trigger)
        return 0;
    switch (trigger->kind) {
    case 1:
        return trigger->tenths > 0 ? WaitTenths(trigger->tenths) : 0;
    case 2:
        return WaitPlayKey();
    case 3:
        LoadClockSettingsFromTrigger(trigger);
        RunClockCounter(PlayActive ? DisplayWindowHandle : EditCanvasWindow);
        return PollPlayKey();
    default:
        return 0;
    }
}

int WaitPlayKey() {
    // A break still pending from before would end the wait at once, so it is cleared first.
    BreakPending = 0;
    for (;;) {
        WaitStep();
        if (PollPlayBreak() || BreakPending)
            break;
        Sleep(1);
    }
    AdvanceKey = BreakKey;
    if (BreakKey == 27)
        PlayStopRequested = 1;
    return BreakKey;
}

int WaitManualAdvance() {
    if (ClickActionsArmed) {
        CursorOn(1);
        SetCursor(LoadCursorA(0, IDC_ARROW));
        // The pointer is centred once per play, at the first click-action page, and then stays
        // where the user leaves it. A page of 1024 x 768 puts it at 512, 384.
        if (!CursorCentred) {
            CursorCentred = 1;
            SetCursorPos(PageSize.cx / 2, PageSize.cy / 2);
        }
    }
    AdvanceKey = 0;
    MSG msg{};
    // A page chosen in the navigator ends the wait too: a click-action page waits here even in
    // automatic advance, where the go-to popup sends no Enter.
    while (!AdvanceKey && !NavigatorJump) {
        WaitStep();
        if (PlayStopRequested) {
            AdvanceKey = 27;
            break;
        }
        if (!PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
            Sleep(1);
            continue;
        }
        if (msg.message == WM_QUIT) {
            HandOnQuit(msg);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    SetCursor(LoadCursorA(0, IDC_ARROW));
    if (ClickActionsArmed)
        CursorOn(0);
    return AdvanceKey;
}

void WaitRepeatDelay(int seconds) {
    if (seconds <= 0 || PlayStopRequested || BreakPending)
        return;
    const DWORD start = GetTickCount();
    const DWORD span = static_cast<DWORD>(seconds) * 1000;
    while (GetTickCount() - start < span) {
        if (PollPlayKey())
            return;
        Sleep(1);
    }
}

// ---- The display window's own steps -----------------------------------------------------------
void OpenPlayPages(HWND window) {
    SetCursor(LoadCursorA(0, IDC_ARROW));
    g_closing = 0;
    // Both values are noted before a package changes them, as ClosePlayPages puts them back.
    g_savedPackageMode = PackageMode;
    std::snprintf(g_savedBaseFolder, sizeof g_savedBaseFolder, "%s", PlaybackBaseFolder);
    if (PlayResolutionSettings.packageFlag == 1) {
        // A package keeps its effect pictures and resources beside its dump, wherever the
        // package was put.
        char folder[256];
        CopyPlayDumpFolder(folder, sizeof folder);
        PackageMode = 1;
        SetPlaybackBaseFolder(folder[0] ? folder : nullptr);
    }
    // LoadPlayPage renders a background only when the cache does not hold it, so a picture left
    // from before this play must not count as cached.
    InvalidateBackgroundCache();
    DisplayWindowHandle = window;
    PlayActive = 1;
    PlayStarted = 0;
    ClickActionsArmed = 0;
    CursorCentred = 0;
    PlayStopRequested = 0;
    RepeatCounter = DocumentPlaySettings.repeatCount;
    BreakPending = 0;
    PlayingFlag = 1;
    PendingEffectFlag = 0;
    NavigatorRequested = NavigatorShown = NavigatorJump = NavigatorAtStart = 0;
    MaskTargetIsPage = 1;
    ClearPageRepeats();
    g_firstIndex = static_cast<int>(DocumentPlaySettings.firstPage) - 1;
    CurrentPageIndex = RequestedPageIndex = NextPageIndex = g_firstIndex;
    EndPageIndex = static_cast<int>(DocumentPlaySettings.lastPage);

    FillBlack(window);
    HDC dc = GetDC(window);
    PlayPageImageDc = CreateCompatibleDC(dc);
    DisplayBackDc = CreateCompatibleDC(dc);
    // The contexts are new, so the bitmap remembered from an earlier play does not belong to them.
    g_pageImageFirstBitmap = 0;
    const int w = PageSize.cx > 0 ? PageSize.cx : 1, h = PageSize.cy > 0 ? PageSize.cy : 1;
    g_displayBackBitmap = CreateCompatibleBitmap(dc, w, h);
    ReleaseDC(window, dc);
    if (DisplayBackDc && g_displayBackBitmap) {
        g_displayBackFirstBitmap = static_cast<HBITMAP>(SelectObject(DisplayBackDc, g_displayBackBitmap));
        const RECT all{0, 0, w, h};
        FillRect(DisplayBackDc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    // The load comes last because it needs the page range, both contexts and the display bitmap
    // selected above. If it fails, the page index becomes kNoPlayPage and StartPlay has nothing to
    // play.
    LoadPlayPage(CurrentPageIndex);
    SetFocus(window);
}

void ClosePlayPages(HWND window) {
    // Closing sends messages, and destroying the window at the end can lead back here; a second
    // run would release everything twice.
    if (g_closing)
        return;
    g_closing = 1;
    // Bitmaps are taken out of their contexts and deleted before the contexts themselves go.
    DropPageBitmap();
    if (DisplayBackDc && g_displayBackFirstBitmap)
        SelectObject(DisplayBackDc, g_displayBackFirstBitmap);
    if (g_displayBackBitmap)
        DeleteObject(g_displayBackBitmap);
    g_displayBackBitmap = g_displayBackFirstBitmap = g_pageImageFirstBitmap = 0;
    if (PagePixelBuffer)
        GlobalFree(PagePixelBuffer);
    PagePixelBuffer = 0;
    g_pixelBufferBytes = 0;
    if (PlayPageImageDc)
        DeleteDC(PlayPageImageDc);
    if (DisplayBackDc)
        DeleteDC(DisplayBackDc);
    PlayPageImageDc = DisplayBackDc = 0;
    DropLoadedObjects();
    DropShownObjects();

    if (PlayDumpStream)
        std::fclose(PlayDumpStream);
    if (PlayIndexStream)
        std::fclose(PlayIndexStream);
    PlayDumpStream = PlayIndexStream = nullptr;

    CursorOn(1);
    SetCursor(LoadCursorA(0, IDC_ARROW));
    // Sounds are stopped before the records that hold their slots are released.
    StopAllSounds(1);
    FreeEffectSetSounds(&PlayPage.effects);
    FreeEffectSetSounds(&PreviousPlayPage.effects);

    ActivateOnAirTask(0);
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, 3029, 1, nullptr);
    PgifRefreshPageNumber();
    if (RestorePlayDisplay() == 2)
        Sleep(500);
    ClosePlayDisplayWindows();

    PackageMode = g_savedPackageMode;
    // The base folder is put back only after a packaged dump, the one case in which OpenPlayPages
    // changed it.
    if (PlayResolutionSettings.packageFlag == 1)
        SetPlaybackBaseFolder(g_savedBaseFolder[0] ? g_savedBaseFolder : nullptr);
    PlayingFlag = 0;
    BreakPending = 0;
    PlayStarted = 0;
    PlayActive = 0;
    ClickActionsArmed = 0;
    CursorCentred = 0;
    CanvasSnapshotValid = 0;
    ResetPageSize();
    // Cleared before the window is destroyed, so a suspended navigator loop and anything run by
    // the destroy messages find no display to work on.
    DisplayWindowHandle = 0;
    DestroyWindow(window);
    // A close of the main window asked during play happens now that play has unwound.
    if (CloseWhenPlayEnds && MainWindow)
        PostMessageA(MainWindow, WM_CLOSE, 0, 0);
}

// ---- Test hooks ------------------------------------------------------------------------------
void SetPlayWaitHookForTests(PlayWaitHook hook) {
    g_waitHook = hook;
}

void SetPlayPageShownHookForTests(PlayPageShownHook hook) {
    g_shownHook = hook;
}
