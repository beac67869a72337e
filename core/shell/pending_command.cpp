/*
 * Puts the command's name into entry 248 and shows it in a message box, owned by MainWindow when
 * the given owner is no window.
 */
#include "core/shell/pending_command.h"

#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

void ShowCommandNotAvailable(HWND owner, const char *commandName) {
    char text[256];
    FormatMessageEntryText(kCommandNotAvailableEntry, commandName ? commandName : "", text, sizeof text);
    if (!owner || !IsWindow(owner))
        owner = MainWindow;
    MessageBoxA(owner, text, MessageEntry(8), MB_OK);
}
