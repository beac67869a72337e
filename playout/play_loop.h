// The play loop: the display window's page loop over a prepared dump, its waits and the
// page search with flow control. Everything runs on the user-interface thread; nested
// message loops (manual wait, navigator, pauses) talk to the loop only through these words.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/document/records.h"
#include "platform/types.h"
#include "playout/playout.h"

// An index that names no page: it is never below EndPageIndex, so it ends a pass.
constexpr int kNoPlayPage = 1000000;
// Repeat counts above this play for ever.
constexpr int kRepeatForever = 1000;

// ---- Pages ---------------------------------------------------------------------------------
// The page being played and the page it replaced (whose out entry is the leave effect).
extern PageRecord PlayPage;
extern PageRecord PreviousPlayPage;
// An animation page's data file, as its dump block names it.
extern char PlayAnimationName[kPlayAnimationNameBytes];

// ---- Play state ----------------------------------------------------------------------------
extern int PlayStarted;        // the page loop has been started
extern int ClickActionsArmed;  // the shown page has click actions
extern int CursorCentred;      // the cursor was put at the page's centre once in this play
extern int CurrentPageIndex;   // 0-based, the page in PlayPage
extern int RequestedPageIndex; // asked for by the keys, the navigator or a go-to action
extern int NextPageIndex;      // the successor flow control chose
extern int EndPageIndex;       // the range's end (exclusive)
extern int RepeatCounter;      // passes left; above kRepeatForever never counted down
extern int NavigatorShown;
extern int NavigatorJump;    // the navigator chose a page
extern int NavigatorAtStart; // open the navigator before the first page
extern int MaskTargetIsPage; // 1 while an in-transition runs, 0 while a leave effect runs
extern HGLOBAL ShownObjectList;
extern HGLOBAL LoadedObjectList;

// The display window's drawing surfaces: the page image (the loaded page's bitmap), the
// black display back image, and the page's pixels for the mask engine.
extern HDC PlayPageImageDc;
extern HBITMAP PlayPageBitmap;
extern HDC DisplayBackDc;
extern HGLOBAL PagePixelBuffer;

// ---- The loop ------------------------------------------------------------------------------
// Starts the page loop on the display window (nothing plays when the range is empty), then
// closes the window.
void StartPlay(HWND window);
void RunPlayLoop(HWND window);
// The page at index (or the first after it that is not skipped): its dump offset and the
// successor by its flow mode. The index found, or -1.
int FindPlayPage(int index, uint32_t *offset, int *next);
// Loads the page into PlayPage (the old one into PreviousPlayPage) with its bitmap and
// objects. The index loaded, or -1 with the three page indexes set to kNoPlayPage.
int LoadPlayPage(int index);
// The document's default entries and timings put into a page phase that asks for them.
void ApplyDefaultEntries(PageRecord *page);

// ---- Repeat counts (per page index, for as long as the display window is open) -------------
void ClearPageRepeats();
int GetPageRepeats(int index); // -1 when the page has none
void SetPageRepeats(int index, int done);
void ClearPageRepeat(int index);

// ---- Steering ------------------------------------------------------------------------------
// Move RequestedPageIndex one page within the range; 1 when it moved.
int RequestPreviousPage();
int RequestNextPage();
void RunNavigatorLoop();

// ---- Waits ---------------------------------------------------------------------------------
// A key code (27, 33, 34) that ended the wait early, else 0.
int WaitPageTiming(EffectTimingRecord *timing);
int WaitManualAdvance();
int WaitPlayKey();
int PollPlayKey();
void WaitRepeatDelay(int seconds);

// Called at every step of play's waits and nested loops (the tests' hook, below).
void PlayWaitStep();
// A phase's sound by its start delay: queued (delay > 0), or at once, a negative delay then
// holding the caller that many tenths. Nothing when no sound is loaded.
void StartPhaseSound(SoundRecord *sound);

// ---- Page show (playout/page_show.cpp) -----------------------------------------------------
// Shows the page loaded in PlayPage on the display window: background and in sounds, the
// in-transition from the screen to the page image, then the animation frames or the objects
// with in-effects and the page's videos. The objects become ShownObjectList.
void ShowPlayPage(HWND window, EffectTimingRecord *timing);
// The leaving page's out entry between two pages: indexes 61 to 63 go to the new page image,
// everything else (mask effects too) to black.
void PlayPageLeaveEffect(HWND window);
// One page effect from what dc shows to the picture in target: a mask effect (code > 0,
// its picture missing: the code becomes 0 and the cut runs) or a page transition.
void PlayPageEffect(HDC dc, HDC target, EffectDescriptor *entry);
// The mask wipe of a page entry: random codes drawn, the step by speed, no delay. It always
// ends on target's picture (a mask picture that is missing gives the cut).
void PlayPageMaskEffect(HDC dc, HDC target, EffectDescriptor *entry);
// The animation page's data file (PlayAnimationName) played on dc: 1 played, 0 the file
// cannot be opened or there is no memory for it (a box then).
int PlayAnimationPage(HDC dc);
// The same from an open data file; the file is read to its end words or to what can be read.
int PlayAnimationFile(HDC dc, FILE *file);
// Until the videos started on the page have ended (RunningVideoCount 0) or a break.
void WaitVideoObjects();
// The display window's message 2025: a video's completion lowers RunningVideoCount (its
// clip stays open on the last picture); handle is the video object's block.
void TakePlayVideoEvents(HGLOBAL handle);

// ---- The display window's own steps ---------------------------------------------------------
// Creation's surfaces and first page, and the close back to the Play task.
void OpenPlayPages(HWND window);
void ClosePlayPages(HWND window);

// ---- Test hooks (test-only; the program never calls these) ---------------------------------
// Called at every step of the play waits and nested loops (about every millisecond).
using PlayWaitHook = void (*)();
void SetPlayWaitHookForTests(PlayWaitHook hook);
// Told of every page the loop has shown, by index.
using PlayPageShownHook = void (*)(int pageIndex);
void SetPlayPageShownHookForTests(PlayPageShownHook hook);
