// Transition effects: what the rest of the program may call. Answered by
// effects/pending.cpp until the effects are built.
#pragma once

#include "core/records.h"
#include "platform/types.h"

// Shows (hides) the w x h block held in the source bitmap at (x, y) of dc with the
// descriptor's in-effect (out-effect); bytes is the block's padded size.
int PlayObjectShowEffect(HDC dc, HDC sourceDc, HBITMAP source, EffectDescriptor *effect, int x, int y, int w,
                         int h, long bytes);
int PlayObjectHideEffect(HDC dc, HDC sourceDc, HBITMAP source, EffectDescriptor *effect, int x, int y, int w,
                         int h, long bytes);

// ---- Page transitions ----------------------------------------------------------------------
// x - (x remainder n), the remainder taking the sign of x.
int RoundDownToMultiple(int x, int n);
// The step value given to the mask engine for page mask effects, by |speed| 1..10
// (delay 0).
extern const int16_t MaskSpeedTable[10];

// What a page entry's code and speed come to through StepDelayTable.
struct ResolvedTransition {
    int index;       // the transition index, random picks drawn
    int16_t routine; // the routine code of that index
    int16_t step;    // the pair of the speed
    int16_t delay;
};
// Resolves entry (code <= 0) into out; random indices are drawn anew. 1 when the routine
// plays, 0 when the entry plays as a cut (no entry, no pair, a step below 1 (or above 200 for the
// in-place routines 0..53) or a routine code without drawing).
int ResolvePageTransition(const EffectDescriptor *entry, ResolvedTransition *out);
// Plays the page transition of entry (code <= 0) over the page area of destination, the
// new picture being in source. When it returns normally destination shows the new picture.
void PlayPageTransition(HDC destination, HDC source, EffectDescriptor *entry);
