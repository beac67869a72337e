// The File menu's "Recent Files" submenu and its list file SYS\RCNT.LST: four records of
// 256 bytes, the oldest first.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/document/doc_file.h"
#include "core/shell/folders.h"
#include "core/shell/main_menu.h"
#include "core/shell/main_window.h"
#include "core/files/whole_file.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"

namespace {

// Keeps the recent documents in the menu itself and uses the list file only to carry them between
// runs. Loading feeds the stored paths one by one through UpdateRecentFilesMenu, which puts the
// newest on top, and SaveRecentFilesList writes the menu back in reverse. A greyed item stands for
// an empty list. Opening an entry takes its path from the menu text, so that text must remain the
// exact path.
constexpr size_t kListBytes = kRecentFileCount * kRecentFileRecordBytes;
constexpr int kFileMenuPosition = 0;
// Counted from zero, separators included; inserting or removing a File menu item above the submenu
// requires changing this.
constexpr int kRecentFilesPosition = 18;

std::string ListPath() {
    return std::string(GetSysFolder()) + "\\RCNT.LST";
}

bool SameTextIgnoringCase(const char *a, const char *b) {
    for (; *a && *b; a++, b++)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // Equal only if both texts ended together, so "C:\A" does not match "C:\AB".
    return *a == *b;
}

std::string ItemText(HMENU menu, UINT item, UINT flags) {
    char text[1024] = {};
    GetMenuStringA(menu, item, text, sizeof text, flags);
    return text;
}

bool IsNoneItem(HMENU menu, int position) {
    return (GetMenuState(menu, position, MF_BYPOSITION) & MF_GRAYED) != 0;
}

} // namespace

HMENU GetRecentFilesMenu(HWND mainWindow) {
    HMENU file = GetSubMenu(GetMenu(mainWindow), kFileMenuPosition);
    return file ? GetSubMenu(file, kRecentFilesPosition) : 0;
}

// Creates an all-zero list only when the file is missing; one that exists but has other contents
// is left alone.
void EnsureRecentFilesList() {
    const std::string path = ListPath();
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(path.c_str(), kListBytes, &bytes) != WholeFileMissing)
        return;
    const std::vector<uint8_t> empty(kListBytes, 0);
    WriteWholeFile(path.c_str(), empty.data(), empty.size());
}

void LoadRecentFilesMenu(HWND mainWindow) {
    const std::string path = ListPath();
    std::vector<uint8_t> bytes;
    const WholeFileResult found = ReadWholeFile(path.c_str(), kListBytes, &bytes);
    if (found == WholeFileMissing) {
        EnsureRecentFilesList();
        return;
    }
    // A list this program did not write leaves the "None" item; the close writes a fresh one.
    char paths[kRecentFileCount][kRecentFileRecordBytes];
    if (found != WholeFileRead || !ParseRecentFilesList(bytes.data(), bytes.size(), paths))
        return;
    // Each path goes in at the top, so records A, B, C, D appear as D, C, B, A.
    for (const char *path : paths)
        if (path[0])
            UpdateRecentFilesMenu(mainWindow, path);
}

// Requires the exact size and a zero byte within each record, so every accepted path is a
// terminated string. After a 0 result paths may be partly filled and must not be used.
int ParseRecentFilesList(const uint8_t *bytes, size_t size,
                         char paths[kRecentFileCount][kRecentFileRecordBytes]) {
    if (size != kListBytes)
        return 0;
    for (int record = 0; record < kRecentFileCount; record++) {
        const uint8_t *text = bytes + record * kRecentFileRecordBytes;
        if (!std::memchr(text, 0, kRecentFileRecordBytes))
            return 0;
        std::memcpy(paths[record], text, kRecentFileRecordBytes);
    }
    return 1;
}

void UpdateRecentFilesMenu(HWND mainWindow, const char *path) {
    HMENU menu = GetRecentFilesMenu(mainWindow);
    if (!menu || !path || !*path)
        return;
    int n = GetMenuItemCount(menu);
    if (n > 0 && IsNoneItem(menu, n - 1)) {
        DeleteMenu(menu, n - 1, MF_BYPOSITION);
        // The placeholder counts as the whole content, so numbering starts again from
        // IDM_RECENT_FILE_LAST.
        n = 0;
        EnsureRecentFilesList();
    }
    UINT kept = 0;
    for (int i = 0; i < n; i++) {
        if (SameTextIgnoringCase(ItemText(menu, i, MF_BYPOSITION).c_str(), path)) {
            // A path already listed moves to the top and keeps its command id.
            kept = GetMenuItemID(menu, i);
            DeleteMenu(menu, i, MF_BYPOSITION);
            n--;
            break;
        }
    }
    if (n >= kRecentFileCount) {
        kept = GetMenuItemID(menu, n - 1);
        DeleteMenu(menu, n - 1, MF_BYPOSITION);
    }
    // A removed item's id is reused, which keeps ids unique. Otherwise they count down as the menu
    // grows: the first path gets IDM_RECENT_FILE_LAST, the second one less.
    const UINT id = kept ? kept : static_cast<UINT>(IDM_RECENT_FILE_LAST - n);
    InsertMenuA(menu, 0, MF_BYPOSITION | MF_STRING, id, path);
}

// Needs the main window and its menu to exist still; without them an all-zero list is written.
void SaveRecentFilesList() {
    HMENU menu = MainWindow ? GetRecentFilesMenu(MainWindow) : 0;
    const int n = menu ? GetMenuItemCount(menu) : 0;
    std::vector<uint8_t> bytes(kListBytes, 0);
    // Bottom position goes to record 0. With two paths, records 0 and 1 stay zero, the older goes
    // to record 2 and the newer to record 3.
    for (int position = kRecentFileCount - 1, record = 0; position >= 0; position--, record++) {
        if (position >= n || IsNoneItem(menu, position))
            continue;
        const std::string text = ItemText(menu, position, MF_BYPOSITION);
        // A longer path cut to fit would name another file; it is not kept.
        if (text.size() > kRecentFilePathMax)
            continue;
        // The zero fill terminates the text, so kRecentFilePathMax must stay below the record size
        // or ParseRecentFilesList would reject the file.
        std::memcpy(bytes.data() + record * kRecentFileRecordBytes, text.data(), text.size());
    }
    WriteWholeFile(ListPath().c_str(), bytes.data(), bytes.size());
}

void OpenRecentFileCommand(UINT id) {
    HMENU menu = MainWindow ? GetRecentFilesMenu(MainWindow) : 0;
    if (!menu)
        return;
    // Copied before the save question, so menu changes made meanwhile cannot alter the choice.
    const std::string path = ItemText(menu, id, MF_BYCOMMAND);
    if (path.empty() || path.size() >= sizeof DocumentPath)
        return;
    // Unsaved work is asked about first, as File > Open does.
    if (QuerySaveChanges() == 2)
        return;
    char previous[sizeof DocumentPath];
    // DocumentPath is switched before the open call and restored if that returns 0, so a failed
    // open leaves the current document's path in place.
    std::memcpy(previous, DocumentPath, sizeof previous);
    std::memcpy(DocumentPath, path.c_str(), path.size() + 1);
    if (!OpenDocumentDialog(MainWindow, 0))
        std::memcpy(DocumentPath, previous, sizeof previous);
    if (EditCanvasWindow)
        InvalidateRect(EditCanvasWindow, nullptr, FALSE);
}
