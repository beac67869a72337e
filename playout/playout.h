// Playout: what the rest of the program may call: the play display and its page loop, the
// on-air panel, the navigator, click actions, and the preparation of play files.
#pragma once

#include "core/document/records.h"
#include "platform/types.h"
#include "playout/play_dump.h"
#include <cstdio>

// ---- Windows -------------------------------------------------------------------------------
LRESULT CALLBACK DisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DisplayBackgrndWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DisplayNavigatorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterOnAirWnd(HINSTANCE instance);
HWND CreateOnAirWnd(HINSTANCE instance, HWND mainWindow);
void RegisterOAControlWnd(HINSTANCE instance);
HWND CreateOAControlWnd(HINSTANCE instance, HWND mainWindow);
// The live control panel: Tab, Enter and Esc key-downs it gets go on to the display window.
LRESULT CALLBACK OAControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Its page position (a hidden scroll bar, control id 1): the play range from..to at from, and
// the page requested in play (0-based index; the position is index + 1).
void SetOAControlPageRange(int from, int to);
void SetOAControlPage(int pageIndex);

// ---- Play words ----------------------------------------------------------------------------
extern int PlayingFlag;          // a document is being played
extern HWND DisplayWindowHandle; // the play display window while playing
extern int AdvanceKey;           // the key that ended the manual wait (13, 27, 33, 34)
extern int PlayStopRequested;    // play ends at the loop's next check
extern int MultiFileMode;        // the on-air panel plays the play list
extern int ManualAdvance;        // 1 manual, 0 automatic page advance
extern int PlayActive;           // the display window exists: breaks are polled for play
extern int NavigatorRequested;   // the navigator is asked for (F9, Tab into manual, a click)
// Flips ManualAdvance and tells the live control panel.
void ToggleAdvanceMode();
// Tells the live control panel that the advance mode changed.
void RefreshOAControlMode();
extern int RunningVideoCount; // started videos still running on the play display

// ---- Preparing and playing -----------------------------------------------------------------
// The open document's play files (playout/prepare.h) and the play list's (the same as
// PreparePlayFilesFromList). 1 when written.
int PreparePlayFiles();
int PrepareMultiFilePlay();
// Non-zero when the running drawing or effect must stop: the play poller while PlayActive,
// else the edit poller (playout/break_polling.cpp).
int PollUserBreak();
// The play poller reads the keys' down state: Esc (unless EscConsumed) breaks; F9 asks for
// the navigator in manual advance; Tab toggles the advance mode, Page Up and Page Down break
// from the next poll on (each once per press, while PlayActive); Space pauses, dispatching
// messages, until Enter (go on) or Esc (break). Non-zero: stop now.
int PollPlayBreak();
// The edit poller looks at the first queued key-down without taking it. Esc (unless
// EscConsumed), Page Up and Page Down raise the break, as does one of them held down behind
// another queued key; Space pauses until Enter (go on) or a break key, dropping what it
// reads meanwhile. While the canvas paints, a break also marks the paint broken.
int PollEditBreak();
// The break state: once pending, every poll stops at once until the work's owner clears it.
extern int BreakPending;
extern int BreakKey;    // 27 Esc, 33 Page Up, 34 Page Down
extern int EscConsumed; // an Esc just closed a panel or asked for a repaint: not a break
extern int SpaceTyped;  // a space was just typed into text: Space does not pause
// The play poller's Tab, Page Up and Page Down latches: seen down and not released since.
extern int TabLatch;
extern int PageUpLatch;
extern int PageDownLatch;
// The clock or counter display run on a window until it ends; then its finished mark is set.
void RunClockCounter(HWND window);
extern int ClockCounterFinished;
// Waits on an effect entry's trigger (none, a timed wait, a key, a clock or counter).
int WaitEffectTrigger(EffectTrigger *trigger);
void SyncOnAirButtons(HWND onAirPanel);
// Run, pause or stop an open clip (state 5, 4 or 3); 0 when the object has no media control.
// Running gives the keyboard focus to the clip's owner window.
int RunVideoObject(ObjectRecord *object);
int PauseVideoObject(ObjectRecord *object);
int StopVideoObject(ObjectRecord *object);
// Opens on owner and runs every video object of the chain with no in-effect and an out-effect;
// the number started.
int RunVideoObjectsOfList(HWND owner, HGLOBAL firstObject);
// Click action 3: the page of the play index shown over the screen (its in sound, objects
// with their effects, act effect and timing, out effects), then the screen put back. 1 when
// played; 0 with a box when the page is not in the index.
int PlayPageOverlay(HWND window, int pageIndex);
// The page effects strip's previews on the edit window, each on a copy of the current page
// with the document's defaults put in; nothing when the entry's code is 0.
void PreviewPageInEffect(HWND window);
void PreviewPageActEffect(HWND window);
void PreviewPageOutEffect(HWND window);
extern int PreviewEffectRunning; // one of them is running
// The play-resolution dialog "IDD_PLAY_RESOLUTION", modal on the edit canvas: the screen mode
// of play and the play window's size, place and black surroundings, written to System.PSI on
// OK. Returns 1.
int OpenPlayResolutionDialog();
INT_PTR CALLBACK PlayResolutionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Clamps the field last edited to the mode (width and height 10.., X and Y 0..) and forgets
// it; with recompute, RecomputePlayWindowFields too.
void CheckPlayWindowField(HWND dialog, int recompute);
// Width and height within the mode and 1024 x 768; a centred window's X and Y shown.
void RecomputePlayWindowFields(HWND dialog);
// The on-air panel's options as for a new document (CURRENT, AUTO, COUNT, a repeat of 1).
void ResetOnAirOptions();

// ---- What the task bar and the panel framework call ---------------------------------------
// Stops and releases the player of every video object of the chain; the number of video
// objects.
int StopAllVideoObjects(HGLOBAL firstObject);
// The on-air From and To ranges 1..n (From 1, To n) and the play range pages 1..n.
void SetOnAirPageRange(int pageCount);
// The on-air From (To) position and number field.
void SetOnAirFromPage(int page);
void SetOnAirToPage(int page);
// The On-Air From and To pages (1-based) the preparations write.
int GetOnAirFromPage();
int GetOnAirToPage();
// The on-air page scroll bar over from..to at from, and the panel's page value from.
void SetOnAirPageScroll(int from, int to);
// The dump that play would use (the chosen play-list entry's in multi-file mode, else the
// document's) read for its page range: its header into the play settings, then the head of
// its index file. 1 with the number of pages and the first page; 0 on any failure.
int ReadPlayDumpPageRange(int *pageCount, int *firstPage);
// The same on open streams, the header going to *header: a dump header that can be played
// (AcceptPlayDumpHeader) and an index of 1 to kDocMaxPages pages from a first page of 1 to
// kDocMaxPages that holds every entry it counts. On 0 nothing is changed.
int ReadPlayDumpPageRangeFrom(FILE *dump, FILE *index, DocFileHeader *header, int *pageCount, int *firstPage);

// ---- Playing from a prepared dump (what the file commands call) -----------------------------
// The open playback dump and index (0 when closed).
extern FILE *PlayDumpStream;
extern FILE *PlayIndexStream;
// 1 when the dump being played is the play list's, 0 for the document's.
extern int PlayFromListFlag;
// The dump's header said animation (flags & 16).
extern int AnimationPlayFlag;
// The play panel's From and To pages (1-based).
extern int PlayRangeFrom;
extern int PlayRangeTo;
// The play-resolution settings; a dump's header replaces them when play starts from it.
extern DocFileHeader PlayResolutionSettings;
// ReadPlayDumpHeader and the index readers: playout/play_dump.h.
// Checks the play resolution, switches the display and opens the play windows
// (playout/play_display.h): the display window, or 0 after the box on parent saying why.
HWND OpenPlayDisplay(HWND parent);
// Redraws the play panel's dump file-name field (entry 10, state 201 normal).
void DrawOnAirDumpFileName(HWND panel, int entry, int state);

// Test hook: how many times ReadPlayIndexHeader has run in this process.
int PlayIndexHeaderReadsForTests();
