// The clock and the counter: a wait until a time of day or until a counter has run from its
// start to its end value, optionally drawn as a strip of digits in the current character
// format; their two settings dialogs and the time arithmetic they share.
#pragma once

#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

// A time of day, or a counter value: hour, minute, second and a byte nothing reads.
struct ClockTime {
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t spare;
};
static_assert(sizeof(ClockTime) == 4);

// What the next clock or counter runs, and what the dialogs edit.
struct ClockSettingsRecord {
    int16_t kind;    // TimerKindCode 940..951
    ClockTime start; // clocks: when it starts (hour 24: at once; 25: at once, end a duration);
                     // counters: the start value, and the current value while it runs
    ClockTime end;   // clocks: when the wait ends (hour 24: never); counters: the end value
    int16_t show;    // 1: the digits are drawn while it runs
    char separator;  // between hours, minutes and seconds
    int x;           // the strip's left edge on its window
    int y;           // the strip's bottom edge
};
extern ClockSettingsRecord ClockSettings;

// result = a + b as a time of day (seconds and minutes carry, hours wrap past 23).
void AddClockTime(ClockTime *result, const ClockTime *a, const ClockTime *b);
// result = a - b modulo 24 hours.
void SubtractClockTime(ClockTime *result, const ClockTime *a, const ClockTime *b);

// Runs the wait ClockSettings describe on window (the play display while playing, else the
// edit canvas) and returns when it ends: at its end, on an Esc or Enter key-down (taken), on
// a quit (posted again for the outer loop) or when the window is gone. Other messages are
// handled meanwhile and the digits keep standing on what the strip covered at the start.
void RunClockCounter(HWND window);

// The settings dialogs, modal on the edit canvas: "CLOCKCOUNT" for page timings,
// "DELAYCOUNT" for object triggers. Only OK changes ClockSettings; both return 1.
int OpenClockCounterDialog();
int OpenDelayCountDialog();

// What the play waits hand over before a run: a Timer record's settings and display format
// (over CurrentCharFormat's format), or a clock trigger's times and kind, run hidden.
void LoadClockSettingsFromTiming(const EffectTimingRecord *timing);
void LoadClockSettingsFromTrigger(const EffectTrigger *trigger);

// Test hook: every character drawn into the strip (code, x within the strip) and every copy
// of strip cells to the window (first cell, cell count), as they happen.
struct ClockStripEvent {
    int copy; // 0 a character drawn, 1 cells copied to the window
    int code; // the character
    int x;    // its left edge within the strip, in pixels
    int firstCell, cellCount;
    int cellWidth;
};
void SetClockStripHookForTests(void (*hook)(const ClockStripEvent &event));
