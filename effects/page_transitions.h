// Page transition routines and the frame pacing they share; inside the effects folder
// only (the rest of the program plays transitions through PlayPageTransition).
#pragma once

#include "core/document/records.h"
#include "platform/types.h"

// ---- Frame pacing ----------------------------------------------------------------------------
enum class TransitionFrameEvent { Poll, Delay };
// Test-only: called at every break poll and every busy delay of a page transition, with
// the window showing what the transition has drawn so far. A non-zero answer to a poll
// raises the break as a break key would. Null removes the hook.
using TransitionFrameHook = int (*)(TransitionFrameEvent event, void *context);
void SetTransitionFrameHook(TransitionFrameHook hook, void *context);

// Starts a transition with no break raised.
void BeginTransitionFrames();
// The break poll of a transition: once it reported a break it keeps reporting it until the
// next transition starts.
int TransitionPoll();
// The busy wait after a step.
void TransitionDelay(int delay);

// The runtime generator as the effects draw from it: 0..32767, the range of the platform
// the tables were made for.
int EffectRandom();

// ---- Routines ----------------------------------------------------------------------------------
// Every routine draws over (0, 0)..(W, H) of destination from the new picture in source;
// entry is the resolved copy (code = routine code, step and delay from the table).

// Routine codes 0..53 (pictures copied in place).
void PlayInPlaceTransition(HDC destination, HDC source, EffectDescriptor *entry);
// The line tracer's callback of the ray routines: copies the step x step block at block
// coordinates (x, y) of the running transition.
void DrawTransitionBlock(int x, int y, LPARAM step);

// The push/squeeze engines over a rectangle of the page; mode 0..3 chooses which part is
// shifted and which squeezed.
void PushSqueezeRectFromLeft(HDC destination, HDC source, const RECT *rect, int step, int delay, int mode);
void PushSqueezeRectFromRight(HDC destination, HDC source, const RECT *rect, int step, int delay, int mode);
void PushSqueezeRectFromTop(HDC destination, HDC source, const RECT *rect, int step, int delay, int mode);
void PushSqueezeRectFromBottom(HDC destination, HDC source, const RECT *rect, int step, int delay, int mode);

void TransitionPushSqueeze(HDC destination, HDC source, EffectDescriptor *entry, int mode);
void TransitionSlideRebound(HDC destination, HDC source, EffectDescriptor *entry, int mode);
void TransitionSlideOut(HDC destination, HDC source, EffectDescriptor *entry);
void TransitionSlideIn(HDC destination, HDC source, EffectDescriptor *entry);
void TransitionSplitDoors(HDC destination, HDC source, EffectDescriptor *entry);
void TransitionCorners(HDC destination, HDC source, EffectDescriptor *entry);
void TransitionSplitBands(HDC destination, HDC source, EffectDescriptor *entry, int bands, int mode);
void TransitionZoomIn(HDC destination, HDC source, EffectDescriptor *entry, int anchor);
void TransitionZoomOut(HDC destination, HDC source, EffectDescriptor *entry, int anchor);

// The whole page copied at once.
void CutToNewPage(HDC destination, HDC source);
