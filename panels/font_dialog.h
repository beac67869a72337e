// The text panel's font dialog ("FONTLIST"): its parts and the hooks the tests use.
// RunFontListDialog, FormatFontLabel and FontDialogSavedFont are in panels/panels.h.
// User-interface thread only.
#pragma once

#include "platform/types.h"

enum FontDialogItem : int {
    kFontDialogOk = 1010,
    kFontDialogCancel = 1011,
    kFontDialogAll = 1012,
    kFontDialogRecent = 1013,
    kFontDialogPreview = 1014,
    kFontDialogLabel = 1015,
};

constexpr int kFontDialogRecentMax = 4;
constexpr int kFontDialogPreviewWidth = 232;
constexpr int kFontDialogPreviewHeight = 38;

INT_PTR FontListDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The font-list entry index on the page and the text panel's sample (at the saved font's
// height and width), and as "AaBbCc" in the dialog's preview.
void FontListPreview(HWND dialog, int index);
// Inserts the label of font-list entry index at position index of the list.
void FontListAddEntry(HWND dialog, int listId, int index);

// The recent list: the font goes to the front, moved there when it is already listed; the
// oldest of five drops out.
void FontDialogRememberRecent(int index);
// Copies the recent font-list indexes, newest first, into indexes (room for four); their count.
int FontDialogRecentFonts(int *indexes);
// Test hook: the recent list emptied, as at start-up.
void FontDialogResetForTests();
