// The layer's clock beyond what window_state.h declares (timer module).
#pragma once

#include "platform/types.h"

namespace plat {

// With the driven clock, every GetTickCount call advances the clock by this much (0 = off).
// Busy-wait calibration spins on GetTickCount and would otherwise never see time pass.
void ClockSetAutoAdvance(DWORD msPerCall);

} // namespace plat
