// The multi-file play list editor.
#include "core/files/play_list_editor.h"

#include <cstdio>
#include <cstring>

#include "core/settings/config.h"
#include "core/files/dialog_template.h"
#include "core/files/file_commands.h"
#include "core/files/file_dialogs.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "media/media.h"
#include "platform/commdlg/commdlg.h"
#include "platform/controls/control.h"
#include "platform/kernel/file.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

// Lets the user pick a list file and then edit its entries in a panel attached to a standard Open
// dialog. EditMultiFileList drives the sequence: it chooses the path, proposes the first entry as
// file name, and runs the dialog with PlayListPanelHook. The hook fills the list box from
// PlayListPath, adds or deletes entries, and writes the box back when the dialog is accepted. The
// outcome returns through PlayListWritten, not through the dialog's own result. PlayListPath must
// therefore be settled before the dialog opens and stay unchanged while it runs.
int PlayListWritten = 0;
HWND PlayListPanel = 0;

namespace {

// Refreshed by the hook whenever the dialog's selection changes and read by the Add button, so it
// has to outlive a single hook call.
char SelectedFilePath[256] = {};
char ProposedName[256] = {};

// LBS_EXTENDEDSEL is needed by DeleteSelectedEntries, because LB_GETSELITEMS fails on a
// single-selection box. There is no LBS_SORT, so entries keep the order in which they were added.
const DialogItemTemplate kPlayListItems[] = {
    {"LISTBOX", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_EXTENDEDSEL | LBS_NOTIFY, 0, 8, 4, 180, 64,
     kPlayListBoxId},
    {"BUTTON", "Add File", WS_TABSTOP | BS_PUSHBUTTON, 0, 194, 4, 56, 14, kPlayListAddId},
    {"BUTTON", "Delete File", WS_TABSTOP | BS_PUSHBUTTON, 0, 194, 22, 56, 14, kPlayListDeleteId},
    {"BUTTON", "Delete All", WS_TABSTOP | BS_PUSHBUTTON, 0, 194, 40, 56, 14, kPlayListDeleteAllId},
};

// The name must equal the lpTemplateName given in EditMultiFileList. WS_CHILD and DS_CONTROL make
// the panel a child that works as part of the surrounding Open dialog.
const DialogTemplateDef kPlayListTemplate = ProgramDialogTemplate(
    "#161", DS_SETFONT | DS_CONTROL | WS_CHILD | WS_CLIPSIBLINGS, 260, 72, "", kPlayListItems);

// Without the window test, SetTimer with a null window would create a timer tied to no window and
// ignore the id.
void StartCanvasRefocusTimer() {
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRefocusTimer, 10, 0);
}

bool HasExtension(const char *path, const char *extension) {
    char found[256] = {};
    GetFileExtension(path, found, sizeof found);
    return strcasecmp(found, extension) == 0;
}

void DeleteAllEntries(HWND listBox) {
    // Deleting from the end keeps the remaining indexes valid.
    for (int i = static_cast<int>(SendMessageA(listBox, LB_GETCOUNT, 0, 0)) - 1; i >= 0; --i)
        SendMessageA(listBox, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
}

void DeleteSelectedEntries(HWND listBox) {
    int indexes[100] = {};
    const int count = static_cast<int>(SendMessageA(listBox, LB_GETSELCOUNT, 0, 0));
    const int got = static_cast<int>(SendMessageA(listBox, LB_GETSELITEMS, 100, reinterpret_cast<LPARAM>(indexes)));
    // Deletes nothing unless the whole selection was fetched. With 120 entries selected, count is
    // 120 but got is at most 100, so the list stays as it is.
    if (count != got || got <= 0)
        return;
    // Deletes from the highest index down, relying on the ascending order of LB_GETSELITEMS. With
    // 2 and 5 selected, removing 2 first would move the other entry to 4.
    for (int i = got - 1; i >= 0; --i)
        SendMessageA(listBox, LB_DELETESTRING, static_cast<WPARAM>(indexes[i]), 0);
}

} // namespace

void RegisterPlayListPanel() {
    RegisterDialogTemplate(&kPlayListTemplate);
}

// Appends to the list box without clearing it first. A null listBox only tests that the file opens
// and can be read through.
int ReadPlayListFile(const char *path, HWND listBox) {
    FILE *f = FileOpen(path, "rb");
    if (!f)
        return 0;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        if (!std::strchr(line, '\n')) {
            // An overlong line: its rest is skipped, not taken for further entries.
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
        }
        line[std::strcspn(line, "\r\n")] = 0;
        // An empty line ends the reading, so lines after it are not added.
        if (!line[0])
            break;
        if (listBox)
            SendMessageA(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    std::fclose(f);
    return 1;
}

// Opening with "wb" empties the old file at once, so a failure later on leaves a partial list
// behind and returns 0.
int WritePlayListFile(const char *path, HWND listBox) {
    FILE *f = FileOpen(path, "wb");
    if (!f)
        return 0;
    bool ok = true;
    const int n = static_cast<int>(SendMessageA(listBox, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char entry[1024] = {};
        // The length excludes the closing zero, so 1023 characters are the most that fit. Such an
        // entry also survives ReadPlayListFile: fgets takes the 1023 characters and the skip loop
        // consumes the line end. A longer entry is left out and makes the result 0, while the
        // others are still written.
        if (SendMessageA(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(sizeof entry)) {
            ok = false;
            continue;
        }
        SendMessageA(listBox, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
        if (std::fprintf(f, "%s\n", entry) < 0)
            ok = false;
    }
    // Buffered text may reach the disk only at fclose, so a full disk can show up here first.
    if (std::fclose(f) != 0)
        ok = false;
    return ok ? 1 : 0;
}

UINT_PTR PlayListPanelHook(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        PlayListPanel = panel;
        ReadPlayListFile(PlayListPath, GetDlgItem(panel, kPlayListBoxId));
        return 0;
    case WM_NOTIFY: {
        const auto *note = reinterpret_cast<const OFNOTIFYA *>(lParam);
        if (!note)
            return 0;
        // With an Explorer-style dialog the hook receives the child panel; the Open dialog itself
        // is its parent, and that is the window to move and to send CDM_ messages to.
        HWND dialog = GetParent(panel);
        if (note->hdr.code == CDN_INITDONE) {
            RECT r{};
            GetWindowRect(dialog, &r);
            const int w = r.right - r.left, h = r.bottom - r.top;
            // Centres the dialog: 600 wide on a 1920 screen gives a left edge of 960 - 300 = 660.
            MoveWindow(dialog, GetScreenWidth() / 2 - w / 2, GetScreenHeight() / 2 - h / 2, w, h, TRUE);
        } else if (note->hdr.code == CDN_SELCHANGE) {
            // Cleared first so that a failed query leaves no earlier selection for the Add button.
            SelectedFilePath[0] = 0;
            SendMessageA(dialog, CDM_GETFILEPATH, sizeof SelectedFilePath,
                         reinterpret_cast<LPARAM>(SelectedFilePath));
        } else if (note->hdr.code == CDN_FILEOK) {
            HWND listBox = GetDlgItem(panel, kPlayListBoxId);
            // An empty list box writes nothing and leaves PlayListWritten at 0, so
            // EditMultiFileList then reports 0 just as after Cancel.
            if (SendMessageA(listBox, LB_GETCOUNT, 0, 0) > 0 && WritePlayListFile(PlayListPath, listBox))
                PlayListWritten = 1;
        }
        return 0;
    }
    case WM_COMMAND: {
        HWND listBox = GetDlgItem(panel, kPlayListBoxId);
        switch (LOWORD(wParam)) {
        case kPlayListAddId:
            if (SelectedFilePath[0] && HasExtension(SelectedFilePath, "EDT"))
                SendMessageA(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SelectedFilePath));
            return 1;
        case kPlayListDeleteId:
            DeleteSelectedEntries(listBox);
            return 1;
        case kPlayListDeleteAllId:
            DeleteAllEntries(listBox);
            return 1;
        }
        return 0;
    }
    case WM_DESTROY:
        PlayListPanel = 0;
        return 0;
    }
    return 0;
}

int ChooseMultiFileList(HWND owner, char *path) {
    char filter[256] = {};
    std::snprintf(filter, sizeof filter, "Multifile List (*.%s)|*.%s|", "EDL", "EDL");
    // The dialog works on a copy, and an empty result counts as cancelled, so the caller's path
    // changes only on success.
    char chosen[256] = {};
    std::snprintf(chosen, sizeof chosen, "%s", path);
    OpenFileDialog(owner, chosen, MessageEntry(75), filter, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, 0);
    StartCanvasRefocusTimer();
    if (!chosen[0])
        return 0;
    std::snprintf(path, 256, "%s", chosen);
    return 1;
}

int EditMultiFileList() {
    // Reset before anything can return, since the hook only ever sets it to 1.
    PlayListWritten = 0;
    if (!PlayListPath[0])
        std::snprintf(PlayListPath, sizeof PlayListPath, "%s\\MDefault.%s", GetDocumentEditFolder(), "EDL");
    if (!ChooseMultiFileList(EditCanvasWindow, PlayListPath))
        return 0;
    ReplaceFileExtension(PlayListPath, "EDL", sizeof PlayListPath);
    CanvasInputHold = 1;
    ProposedName[0] = 0;
    if (FILE *f = FileOpen(PlayListPath, "rb")) {
        char line[1024] = {};
        if (std::fgets(line, sizeof line, f)) {
            line[std::strcspn(line, "\r\n")] = 0;
            // Cuts the first entry to 255 characters so that the copy, with its zero, fits
            // ProposedName. The index is valid for short lines too, as line is the larger buffer.
            line[sizeof ProposedName - 1] = 0;
            std::memcpy(ProposedName, line, std::strlen(line) + 1);
        }
        std::fclose(f);
    }
    SelectedFilePath[0] = 0;
    // Has to come before GetOpenFileNameA, which looks the panel's template up by name.
    RegisterPlayListPanel();
    OPENFILENAMEA block{};
    block.lStructSize = sizeof block;
    block.hwndOwner = EditCanvasWindow;
    block.lpstrFilter = "Edit Files\0*.EDT\0\0";
    block.nFilterIndex = 1;
    block.lpstrFile = ProposedName;
    block.nMaxFile = sizeof ProposedName;
    block.lpstrTitle = "Open Edit File";
    block.lpstrDefExt = "EDT";
    block.lpfnHook = PlayListPanelHook;
    block.lpTemplateName = "#161";
    block.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
    RECT clip{};
    GetClipCursor(&clip);
    // Lifts any cursor confinement so the mouse can reach the whole dialog; the saved rectangle is
    // put back afterwards.
    ClipCursor(nullptr);
    GetOpenFileNameA(&block);
    ClipCursor(&clip);
    StopAllSounds(1);
    StartCanvasRefocusTimer();
    if (!PlayListWritten)
        return 0;
    // The companion names differ from the list only in extension: SHOW.EDL gives SHOW.DMP and
    // SHOW.DMI. They change only after a successful write.
    std::snprintf(PlayListDumpPath, sizeof PlayListDumpPath, "%s", PlayListPath);
    ReplaceFileExtension(PlayListDumpPath, "DMP", sizeof PlayListDumpPath);
    std::snprintf(PlayListIndexPath, sizeof PlayListIndexPath, "%s", PlayListPath);
    ReplaceFileExtension(PlayListIndexPath, "DMI", sizeof PlayListIndexPath);
    return 1;
}

// path serves as both the initial name and the result, and must hold 256 bytes. The dialog may
// alter it even when it fails, hence the saved copy.
int OpenFileDialogTitled(HWND owner, char *path, const char *filter, int titleEntry) {
    char saved[256] = {};
    std::snprintf(saved, sizeof saved, "%s", path);
    OPENFILENAMEA block{};
    block.lStructSize = sizeof block;
    block.hwndOwner = owner;
    block.lpstrFilter = filter;
    block.nFilterIndex = 1;
    block.lpstrFile = path;
    block.nMaxFile = 256;
    block.lpstrTitle = MessageEntry(titleEntry);
    block.lpfnHook = FileDialogCentringHook;
    block.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLEHOOK;
    if (GetOpenFileNameA(&block))
        return 1;
    std::snprintf(path, 256, "%s", saved);
    return 0;
}
