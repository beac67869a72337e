// The mouse on a played page: pointer-over frames and sounds, presses and the click actions of
// the shown objects, and the group steps that show, hide, blink and move the members of an
// object group. Everything runs on the user-interface thread inside the display window's
// mouse handling, only while the shown page has its click actions armed.
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

// The values of one group step (an object's down and up parts): the step kind and its value,
// the visibility, the move of play-sequentially, its first and last member and the distance
// of play-all.
struct GroupStepParams {
    int Dir;
    int DirVal;
    int visib;
    int moveX;
    int moveY;
    int grpStart;
    int grpEnd;
    int grpHop;
};

// The current group step: the group made current in play (groupMask -1: none) and the step
// parameters last chosen (hasParams 0: none). It lives from play to play.
struct CurrentGroupStepState {
    int groupMask;
    int count;
    int hasParams;
    GroupStepParams params;
};
extern CurrentGroupStepState CurrentGroupStep;

// What a press captured for a drag onto another object: the pressed group member's group and
// member count (groupMask -1: none), or a pressed run-time group object's step (hasParams).
struct PlayPressCaptureState {
    int groupMask;
    int count;
    int hasParams;
    GroupStepParams params;
};
extern PlayPressCaptureState PlayPressCapture;

// The pointer on the shown page.
extern HGLOBAL PlayHoverObject;   // the object under the pointer
extern HGLOBAL PlayPressedObject; // the object the left button went down on
extern int PlayPressActive;       // a press is in progress
extern int PlayLinkCursorShown;   // the link (hand) cursor is shown

// ---- Mouse -----------------------------------------------------------------------------------
// The topmost shown object that is neither hidden nor locked and whose rectangle holds the
// point, edges included; 0 when none.
HGLOBAL HitTestPlayObject(int x, int y);
// A move to (x, y): leaves and enters objects, sets the link or the arrow cursor.
void TrackPlayMouse(HWND window, int x, int y);
// The pointer-over sound and the XOR focus frame; leaving erases the frame.
void EnterFocusObject(HWND window, HGLOBAL object);
void LeaveFocusObject(HWND window, HGLOBAL object);
// Left button down over the hovered object; left button up at (x, y) (the click action, or
// one of the two drags between a group member and a run-time group object).
void PressPlayObject(HWND window);
void ReleasePlayObject(HWND window, int x, int y);
// The play loop's clear before it waits for an advance: no hover, no press, no frame shown.
void ClearPlayMouseState();
// The sound of a sound action's block, once; its record gets its file name first. 1 when
// started.
int PlayLinkSound(HGLOBAL soundBlock);

// ---- Group steps on ShownObjectList ----------------------------------------------------------
void RunGroupStep(int groupMask, int count, int Dir, int DirVal, int visib, int moveX, int moveY,
                  int grpStart, int grpEnd, int grpHop);
// Play sequentially: members grpStart..grpEnd shown one after the other times times, moved by
// (moveX, moveY) after each show; positions and flags are put back afterwards.
void MoveGroupObjects(HDC dc, HGLOBAL chain, uint16_t groupMask, int count, int times, int moveX, int moveY,
                      int grpStart, int grpEnd);
// Play all: every hop-th member shown and hidden together, times times; flags put back.
void BlinkGroup(HDC dc, HGLOBAL chain, uint16_t groupMask, int count, int times, int hop);
// The group's area recomposed and shown with the first member's in entry (mode 1) or out
// entry (mode 2).
void RedrawGroupArea(HDC dc, HGLOBAL chain, uint16_t groupMask, int mode);
void ShowHideGroup(HDC dc, HGLOBAL chain, uint16_t groupMask, int show);
// Every chain object of the group shown (show 1) or hidden.
void SetGroupHiddenFlags(HGLOBAL chain, uint16_t groupMask, int show);
// Members first, first + hop, first + 2 hop, ... up to count hidden (hidden 1) or shown.
void SetGroupStrideHidden(uint16_t groupMask, int count, int first, int hop, int hidden);
// Save: each member's low flag byte is parked in its high byte. Restore: the high byte comes
// back as the low byte and the high byte is cleared.
void SaveGroupFlags(uint16_t groupMask, int restore);
// The object's followed objects, one after the other, shown with their in entries (show 1)
// or hidden with their out entries.
void ShowHideFollowers(int show, HDC dc, HGLOBAL chain, HGLOBAL object);

// ---- Test hooks (test-only; the program never calls these) ---------------------------------
// RedrawGroupArea calls since the last reset.
int GroupAreaRedrawsForTests();
void ResetGroupAreaRedrawsForTests();
// The current group step and the press capture back to none.
void ResetGroupStepForTests();
