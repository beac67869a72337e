// The multi-file play list editor (an Open dialog with a list panel) and the small titled
// Open dialog of the play panel and the text import and export dialogs.
#pragma once

#include <cstddef>

#include "platform/types.h"

// Controls of the list panel (template #161) inside the Open dialog.
enum : int {
    kPlayListBoxId = 140,
    kPlayListAddId = 141,
    kPlayListDeleteId = 142,
    kPlayListDeleteAllId = 143,
};

// 1 when the list file was written and the list's dump and index names were set, else 0.
int EditMultiFileList();
// The list chooser: 1 with the chosen path in path (256 bytes), 0 when cancelled.
int ChooseMultiFileList(HWND owner, char *path);
// The Open dialog titled with message-table entry titleEntry: 1 with the chosen path, else 0
// with path as it was.
int OpenFileDialogTitled(HWND owner, char *path, const char *filter, int titleEntry);

// Set when the editor wrote the list file.
extern int PlayListWritten;
// The list panel while the editor runs (0 otherwise).
extern HWND PlayListPanel;
// The hook of the list panel.
UINT_PTR PlayListPanelHook(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterPlayListPanel();

// The list file: one entry per line. 1 when the file was read (every non-empty line is an
// entry, its line end removed), 0 when it cannot be opened.
int ReadPlayListFile(const char *path, HWND listBox);
// 1 when every entry of the list box was written as a line.
int WritePlayListFile(const char *path, HWND listBox);
