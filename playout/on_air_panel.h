// The on-air panel ("OnAirWnd"), the Play task's panel: what is prepared and played (the open
// document or a play list), the page range From..To, the advance mode, the repeat, the dump
// that play would use, and the buttons that prepare and play. Its other entry points are in
// playout/playout.h.
#pragma once

#include "platform/types.h"

// The panel's fields, in Tab order.
enum OnAirField : int {
    kOnAirFrom = 0,
    kOnAirTo = 1,
    kOnAirRepeatCount = 2,
    kOnAirRepeatDelay = 3,
    kOnAirAdjust = 4,
    kOnAirFieldCount = 5,
};

// Clamps and applies a value typed, spun, dragged or scrolled into a field: From and To
// within the range's pages (the other following when they cross), the repeat count 1..1000
// (above it the repeat becomes FOREVER), the delay 0..100, the adjust value -1000..1000. The
// field shows the value kept, except while the field's own typing timer applies it. Returns
// the value kept.
int SetOnAirFieldValue(int field, int value);

// What tests look at: the panel, its fields (0..4), the table state of a button (1..18: 1
// when selected), the range's first page and page count, and the remembered repeat count.
HWND OnAirWndWindow();
HWND OnAirWndField(int field);
int OnAirButtonState(int id);
int OnAirRangeFirstPage();
int OnAirRangePageCount();
int OnAirRememberedCount();
