// Shared panel services.
#include "core/frame/panel_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/document/cell_lists.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/document/page_store.h"
#include "core/shell/progress.h"
#include "core/document/records.h"
#include "core/document/undo.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/commdlg/commdlg.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "render/color_filters.h"

// Unrelated services for the panels: window and object lookups, a file's leading number, path
// shortening, a folder chooser, colour conversion and picking, and page deletion. The chooser and
// its callback share static buffers: the callback notes the last folder selected and any name
// typed, and the chooser builds the result from them once the dialog has closed. Page deletion
// works on the strip selection when it holds at least two entries and otherwise on the page number
// kept here, which must be set beforehand. Each deletion is recorded for undo before the page
// leaves the store.
int ContextMenuPage = 0;

// An empty list (n = 0) gives 1.
int IsWindowNotInList(HWND window, const HWND *windows, int n) {
    for (int i = 0; i < n; ++i)
        if (windows[i] == window)
            return 0;
    return 1;
}

namespace {

// Counts the objects ahead of the first visible match, so the head is 0. Objects hidden in the
// current view are counted but cannot match: in a chain A, hidden B, C, the position of C is 2.
// Without a match the result is the chain's length, here 3, which callers must tell apart from a
// real position.
template <typename Match> int ChainPosition(Match match) {
    int count = 0;
    HGLOBAL handle = CurrentPage.objectHead;
    while (handle) {
        auto *object = static_cast<ObjectRecord *>(GlobalLock(handle));
        if (!object)
            break;
        const bool visible = (object->groupMask & GroupViewMask) != 0;
        const bool hit = visible && match(handle, object);
        // The link has to be read while the record is still locked; the pointer may be invalid
        // after the unlock.
        HGLOBAL next = object->next;
        GlobalUnlock(handle);
        if (hit)
            break;
        handle = next;
        ++count;
    }
    return count;
}

} // namespace

int GetObjectChainPosition(HGLOBAL object) {
    return ChainPosition([&](HGLOBAL h, const ObjectRecord *) { return h == object; });
}

int GetFirstSelectedObjectPosition() {
    return ChainPosition([](HGLOBAL, const ObjectRecord *o) { return (o->flags & 1) != 0; });
}

// Fetches the first four bytes as a little-endian number: 10 02 00 00 gives 0x210. A file shorter
// than four bytes fails like one that cannot be opened, with a message box and *value left alone.
// A null value just tests that the file can be read.
int ReadFileFirstDword(uint32_t *value, const char *path) {
    FILE *f = path ? FileOpen(path, "rb") : nullptr;
    uint8_t bytes[4] = {};
    const bool read = f && std::fread(bytes, 1, 4, f) == 4;
    if (f)
        std::fclose(f);
    if (!read) {
        MessageBoxA(EditCanvasWindow, PathForDisplay(path).c_str(), MessageEntry(3), MB_OK);
        return 0;
    }
    if (value)
        *value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                 static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return 1;
}

// Shortens in place to exactly max characters: the first three, two dots, then the last max - 5.
// With max 12, C:\folder\file.txt becomes C:\..ile.txt. Limits outside 5 to 255 leave the text as
// it is, since the work buffer holds 256 bytes with the terminator.
void ShortenPathForDisplay(char *text, int max) {
    if (!text || max < 5 || max > 255)
        return;
    const int n = static_cast<int>(std::strlen(text));
    if (n <= max)
        return;
    char shortened[256] = {};
    std::memcpy(shortened, text, 3);
    shortened[3] = '.';
    shortened[4] = '.';
    std::memcpy(shortened + 5, text + n - (max - 5), static_cast<size_t>(max - 5));
    shortened[max] = 0;
    std::memcpy(text, shortened, static_cast<size_t>(max) + 1);
}

// ---- Folder browser -------------------------------------------------------------------------
namespace {
char BrowseStatusText[256] = {};
char BrowseTypedName[256] = {};
char BrowseLastSelected[256] = {};

// target (size bytes) = text, cut to fit.
void CopyText(char *target, size_t size, const char *text) {
    // size must be at least 1, as size - 1 is unsigned and would wrap at 0.
    const size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(target, text, n);
    target[n] = 0;
}
} // namespace

int FolderExists(const char *path) {
    const DWORD attributes = GetFileAttributesA(path);
    // The failure value has every bit set, so the directory test alone would accept a missing
    // path.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

int BrowseFolderCallback(HWND browser, UINT message, LPARAM lParam, LPARAM data) {
    if (message == BFFM_INITIALIZED && data) {
        // TRUE tells the dialog that data is a path string and not an item list.
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
    } else if (message == BFFM_SELCHANGED) {
        char path[MAX_PATH] = {};
        // Items without a file system path fail here, so the last real folder stays remembered.
        // The raw path is kept apart from its display form because the new folder's path is built
        // from it.
        if (SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), path)) {
            CopyText(BrowseStatusText, sizeof BrowseStatusText, PathForDisplay(path).c_str());
            CopyText(BrowseLastSelected, sizeof BrowseLastSelected, path);
            SendMessageA(browser, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(BrowseStatusText));
        }
    } else if (message == BFFM_VALIDATEFAILEDA) {
        const char *typed = reinterpret_cast<const char *>(lParam);
        std::snprintf(BrowseTypedName, sizeof BrowseTypedName, "%s", typed ? typed : "");
        // Zero lets the dialog close on a name that does not exist; SHBrowseForFolderA then
        // returns null, and the typed name is what tells this from a cancel.
        return 0;
    }
    return 0;
}

// path must have room for 256 bytes. It is written only once a result of at most 255 characters is
// known, but it stays changed if creating the folder then fails.
int BrowseForFolderAndCreate(HWND owner, char *path, const char *title, const char *startFolder) {
    BrowseStatusText[0] = 0;
    BrowseTypedName[0] = 0;
    char displayName[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_EDITBOX | BIF_VALIDATE;
    info.lpfn = BrowseFolderCallback;
    info.lParam = reinterpret_cast<LPARAM>(startFolder && startFolder[0] ? startFolder : nullptr);
    char chosen[512] = {};
    if (LPITEMIDLIST item = SHBrowseForFolderA(&info)) {
        char folder[MAX_PATH] = {};
        SHGetPathFromIDListA(item, folder);
        CoTaskMemFree(item);
        StripTrailingBackslash(folder);
        std::snprintf(chosen, sizeof chosen, "%s", folder);
    } else {
        if (!BrowseTypedName[0])
            return 0;
        char base[256] = {};
        std::snprintf(base, sizeof base, "%s", BrowseLastSelected);
        StripTrailingBackslash(base);
        std::snprintf(chosen, sizeof chosen, "%s\\%s", base, BrowseTypedName);
    }
    if (std::strlen(chosen) >= 256)
        return 0;
    CopyText(path, 256, chosen);
    // CreateDirectoryA fails for a folder that already exists, so that case is accepted by the
    // second test. It makes only the last level; the parent must exist.
    if (CreateDirectoryA(path, nullptr) || FolderExists(path))
        return 1;
    return 0;
}

// ---- Colours ----------------------------------------------------------------------------------
void HsvPercentToRgb(int hue, int saturation, int value, int *red, int *green, int *blue) {
    double r = 0, g = 0, b = 0;
    HsvToRgb(hue, saturation / 100.0, value / 100.0, &r, &g, &b);
    *red = static_cast<int>(r * 255 + 0.5);
    *green = static_cast<int>(g * 255 + 0.5);
    *blue = static_cast<int>(b * 255 + 0.5);
}

void RgbToHsvPercent(int red, int green, int blue, int *hue, int *saturation, int *value) {
    double h = 0, s = 0, v = 0;
    RgbToHsv(red / 256.0, green / 256.0, blue / 256.0, &h, &s, &v);
    *hue = static_cast<int>(h);
    *saturation = static_cast<int>(s * 100 + 0.5);
    *value = static_cast<int>(v * 100 + 0.5);
}

int PickScreenColor(HWND window, int x, int y, int *red, int *green, int *blue) {
    // Coordinates arrive as unsigned 16-bit words, so a point left of or above the client area
    // shows up as a large number: 65530 means -6.
    POINT point = {x > 30000 ? x - 65536 : x, y > 30000 ? y - 65536 : y};
    ClientToScreen(window, &point);
    HDC screen = GetDC(0);
    const COLORREF colour = GetPixel(screen, point.x, point.y);
    ReleaseDC(0, screen);
    *red = GetRValue(colour);
    *green = GetGValue(colour);
    *blue = GetBValue(colour);
    return 1;
}

// ---- Deleting pages from the edit popup ----------------------------------------------------
void DeletePagesFromContextMenu() {
    const int current = CurrentPageNumber;
    CommitEditedPage(current);
    const int count = GetPageCount();
    const int entries = CountStripSelection();
    int show = current;
    // With one selected entry or none, the page noted for the menu is deleted, whatever the strip
    // selection holds.
    if (entries < 2) {
        const int p = ContextMenuPage;
        if (p < 1 || p > count) {
            ShowMessageEntry(EditCanvasWindow, 111, 108, MB_OK);
            SelectPageInStrip(current);
            return;
        }
        // The undo step must take its copy before the delete, while number p still refers to this
        // page.
        if (UndoRecord *step = RecordUndoStep(3, p, 0, 0, 2, p, p, 0))
            PageListGetPage(&PageStore, &step->undo.heldPage, p);
        PageListDelete(&PageStore, p);
        // With page 5 current, deleting 5 shows 4, deleting 8 keeps 5, and deleting 3 shows 4
        // because the current page has moved down by one. Page 1 is the lower limit.
        if (p == current)
            show = p - 1 < 1 ? 1 : p - 1;
        else if (p > current)
            show = current;
        else
            show = current - 1;
    } else {
        SortSelectedPageCells(&StripSelection);
        if (!AllStripSelectionsValid()) {
            ShowMessageEntry(EditCanvasWindow, 111, 108, MB_OK);
            SelectPageInStrip(current);
            return;
        }
        show = StripCellPage(StripSelection);
        ShowPageProgressBar(EditCanvasWindow, 1, entries, -1, -1);
        int k = 1;
        for (const SelectedCellNode *node = StripSelection; node; node = node->next, ++k) {
            // Each earlier deletion moved the later pages down by one, so k - 1 is subtracted:
            // selected pages 2, 5 and 7 are deleted as 2, 4 and 5. This depends on the ascending
            // order from the sort above.
            const int page = StripCellPage(node) - (k - 1);
            // The steps carry the number of deletions before and after them: 0 and 2, 1 and 1, 2
            // and 0 for three entries.
            if (UndoRecord *step = RecordUndoStep(3, page, 0, k - 1, 2, page, page, entries - k))
                PageListGetPage(&PageStore, &step->undo.heldPage, page);
            PageListDelete(&PageStore, page);
            UpdatePageProgressBar(k);
        }
        ClosePageProgressBar();
    }
    DocumentModified = 1;
    PageModified = 0;
    // In animation mode the current page number and the loaded page are left as they were.
    if (!AnimationMode) {
        CurrentPageNumber = show;
        PageListGetPage(&PageStore, &CurrentPage, show);
        ClearStripCtrlHeld();
    }
    SelectPageInStrip(CurrentPageNumber);
}
