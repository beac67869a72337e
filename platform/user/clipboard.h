// The clipboard: one per process, opened by one window at a time.
//
// Data handed over with SetClipboardData belongs to the clipboard from then on (freed by
// EmptyClipboard or a later SetClipboardData of the same format); handles from
// GetClipboardData stay the clipboard's. Text crosses to the desktop: CF_TEXT set here is
// also put on the desktop clipboard (as UTF-8), and text another program put on the
// desktop clipboard reads back as CF_TEXT in the code page. Pictures stay in the program;
// CF_BITMAP and CF_DIB are each made from the other when asked for.
#pragma once

#include "platform/types.h"

enum : UINT {
    CF_TEXT = 1,        // HGLOBAL: zero-terminated code-page text
    CF_BITMAP = 2,      // HBITMAP
    CF_DIB = 8,         // HGLOBAL: BITMAPINFOHEADER then the bits
    CF_UNICODETEXT = 13 // HGLOBAL: zero-terminated UTF-16 (stored, not converted)
};

// Fails while another window (or, for hwnd 0, any window) has it open.
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
// Frees all data; the window that opened the clipboard becomes its owner.
BOOL EmptyClipboard();
// The clipboard must be open. Returns the handle, or 0 (nothing taken over) for a zero,
// stale or wrong-kind handle.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard must be open; 0 when the format is not there.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
// The format after `format` (0 starts), 0 at the end. The clipboard must be open.
UINT EnumClipboardFormats(UINT format);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
