// Busy waits that time transitions and effects, calibrated once at start-up against a
// fixed amount of work, and a polling wait on the millisecond counter.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Work steps per round of BusyDelay: 35 until the calibration ran.
extern uint32_t RoundSize;
// The calibration's milliseconds minus 450: 0 until it ran.
extern int32_t SleepOffset;

// Times 1000 rounds of 1800 work steps, sets RoundSize and SleepOffset and returns the
// measured milliseconds.
int CalibrateDelayLoop();
// n rounds; nothing when n is 0 or negative.
void BusyDelay(int n);
// About ms milliseconds of a machine whose calibration took 450 ms.
void CalibratedSleep(int ms);
// FixedBusyLoop(d x 10), uncalibrated.
void ScaledBusyDelay(uint16_t d);
// n rounds of 100 multiplication steps.
void FixedBusyLoop(int n);
// Waits until ms milliseconds have passed on the millisecond counter.
void WaitTicks(int ms);

// Work steps run so far by the calibrated loops and by FixedBusyLoop (inner steps).
uint64_t DelayStepsRun();
