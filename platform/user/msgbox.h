// Message boxes and beeps.
//
// A message box is a modal dialog (template name "MessageBox") with an icon drawn in
// code, the text wrapped to at most 420 pixels and real push buttons, so Tab, Enter,
// Esc and the buttons' mnemonics work as in any dialog. It is centred on the owner's
// top-level window (or the screen) and disables that window while it shows. Esc (and
// the close command) answers IDCANCEL when the box has a Cancel button, IDOK for MB_OK,
// and does nothing otherwise. A stale owner handle fails (0). Opening a box sounds
// MessageBeep of its icon type (MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION,
// MB_ICONASTERISK), or MessageBeep(MB_OK) without an icon; a queued answer sounds nothing.
#pragma once

#include <string>

#include "platform/user/dialog.h"
#include "platform/types.h"

enum : UINT {
    MB_OK = 0x00000000u,
    MB_OKCANCEL = 0x00000001u,
    MB_ABORTRETRYIGNORE = 0x00000002u,
    MB_YESNOCANCEL = 0x00000003u,
    MB_YESNO = 0x00000004u,
    MB_RETRYCANCEL = 0x00000005u,
    MB_TYPEMASK = 0x0000000Fu,

    MB_ICONHAND = 0x00000010u,
    MB_ICONQUESTION = 0x00000020u,
    MB_ICONEXCLAMATION = 0x00000030u,
    MB_ICONASTERISK = 0x00000040u,
    MB_ICONSTOP = MB_ICONHAND,
    MB_ICONERROR = MB_ICONHAND,
    MB_ICONWARNING = MB_ICONEXCLAMATION,
    MB_ICONINFORMATION = MB_ICONASTERISK,
    MB_ICONMASK = 0x000000F0u,

    MB_DEFBUTTON1 = 0x00000000u,
    MB_DEFBUTTON2 = 0x00000100u,
    MB_DEFBUTTON3 = 0x00000200u,
    MB_DEFMASK = 0x00000F00u,

    MB_APPLMODAL = 0x00000000u,
    MB_SYSTEMMODAL = 0x00001000u, // every top-level window is disabled when there is no owner
    MB_TASKMODAL = 0x00002000u,   // likewise
    MB_SETFOREGROUND = 0x00010000u,
    MB_TOPMOST = 0x00040000u, // also implied by MB_SYSTEMMODAL
};

// IDOK .. IDNO (dialog.h), or 0 on failure.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
#define MessageBox MessageBoxA

// The sounds themselves come from the sound module through the sink below; until one is
// set the beeps are only counted.
BOOL MessageBeep(UINT type); // 0xFFFFFFFF, MB_OK or an MB_ICON* value
BOOL Beep(DWORD frequency, DWORD milliseconds);
// kind: 0 MessageBeep(type), 1 Beep(frequency, milliseconds).
typedef void (*BeepSink)(int kind, UINT type, DWORD frequency, DWORD milliseconds);
void SetBeepSink(BeepSink sink);

// ---------------------------------------------------------------------------------
// Test hooks (test-only; the program never calls these).

// The next MessageBoxA returns result at once without showing (first in, first out).
void TestQueueMessageBoxAnswer(int result);
struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT flags = 0;
    HWND owner = 0;
    int result = 0;
    bool answeredByQueue = false;
};
// The last message box (queued answers included) and how many there were since the
// last TestResetDialogHooks.
MessageBoxRecord TestLastMessageBox();
int TestMessageBoxCount();
struct BeepRecord {
    int messageBeeps = 0;
    UINT lastType = 0;
    int tones = 0;
    DWORD lastFrequency = 0;
    DWORD lastMilliseconds = 0;
};
BeepRecord TestBeeps();
