// The page-range dialog of the page commands ("DLG_PAGERANGE") and its range text.
#pragma once

#include "platform/types.h"

// The range text shared by the dialog and ParsePageRange's callers.
constexpr int kPageRangeTextBytes = 256;
extern char PageRangeText[kPageRangeTextBytes];

constexpr int kPageRangeEditId = 460;

// Registers the "DLG_PAGERANGE" template with the dialog manager (once, at start-up).
void RegisterPageRangeDialog();
// Opening shows the range text in edit 460; OK copies the field back; Cancel empties the
// text; closing the window leaves it as it was.
INT_PTR PageRangeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Ends typing, proposes the current page number as the range and runs the dialog.
void ShowPageRangeDialog();
