// The layer's clock beyond what window_state.h declares (timer module).
#pragma once

#include "platform/types.h"

namespace plat {

// With the driven clock, every GetTickCount call advances the clock by this much (0 = off).
// Busy-wait calibration spins on GetTickCount and would otherwise never see time pass.
void ClockSetAutoAdvance(DWORD msPerCall);

// Called on the advancing thread each time the driven clock is moved or set (not for the
// auto-advance steps), so players that follow the clock can catch up before anything reads
// the screen. One hook; null removes it.
void ClockSetMovedHook(void (*hook)());

} // namespace plat
