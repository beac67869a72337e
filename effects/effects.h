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
