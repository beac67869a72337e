// Active page effects: the two screen primitives every act routine is built from, the
// resolution of an act entry and the routine dispatch; inside the effects folder only (the
// rest of the program plays act entries through RunPageActEffect).
#pragma once

#include "core/document/records.h"
#include "platform/types.h"

// The way the picture inside a part moves.
enum class ActMotion { Up, Down, Left, Right };
enum class ActStripOrientation { Rows, Columns };

// Moves the picture inside rect of dc n pixels the given way with wrap-around: the n rows
// (columns) leaving one edge go through strip and come in at the opposite edge; the rest is
// moved in one overlapping block copy. strip must hold n rows of the rectangle's width (n
// columns of its height). n is taken modulo the rectangle's extent along the motion; a
// whole number of cycles draws nothing.
void RollRegion(HDC dc, HDC strip, const RECT *rect, int n, ActMotion motion);
// Exchanges the n whole rows (full page width) beginning at rows a and b, or the n whole
// columns (full page height) beginning at columns a and b, through strip. Strips that
// overlap are left as they are.
void SwapStrips(HDC dc, HDC strip, int a, int b, int n, ActStripOrientation orientation);

// The effect number an act entry plays and its private copy: code after the random pick of
// the codes ending in 99, step and delay from ActStepDelayTable by |speed| (0 and 0 when the
// number has no row). Returns the number; only 2..101 play.
int ResolveActEntry(const ActEffectDescriptor *entry, ActEffectDescriptor *copy);
// One run of the routine of effect number 2..101 with the resolved copy; other numbers draw
// nothing. The page ends as it began. Stops early, the page put back, once the break poll
// reports a break.
void RunActRoutine(HDC dc, ActEffectDescriptor *copy, int number);

// Temporary strips at least this many rows (columns) along the motion, so that a broken
// roll is put back in few moves.
constexpr int kActFinishChunk = 64;
