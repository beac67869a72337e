// The program's file choices on one parameter block: the imaging kit's picture dialog, the
// Open and Save dialogs with the centring hook, and the video-file chooser.
#include "core/files/file_dialogs.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "core/settings/config.h"
#include "core/document/doc_file_format.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "platform/commdlg/commdlg.h"
#include "platform/kernel/file.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

// Runs the modal file choosers, which share one parameter block and use the caller's path buffer
// for both the proposal and the answer. PrepareFileDialog holds the canvas input, cuts the path
// into folder and name and refills the block; the caller then adds its hook or fallback folder and
// runs the dialog. A cancel empties the path and returns a value saved at entry, so callers tell a
// cancel by the empty path and not by the returned number. Afterwards a short timer on the canvas
// window brings the focus back. ChooseVideoFile is built on OpenFileDialog and adds its own check
// of the extension.
OPENFILENAMEA FileDialogBlock;
int RecentFilesRequest = 0;
char SharedVideoFileName[256] = "";

namespace {

constexpr size_t kFileBufferSize = 256;
constexpr uint32_t kKitDialogOptions = 0x1E0;
constexpr int kVideoTitleEntry = 220;

// Static because FileDialogBlock keeps a pointer to it after PrepareFileDialog has returned, while
// the dialog is still to run.
char InitialFolder[kFileBufferSize];

bool FolderExists(const char *folder) {
    if (!folder[0])
        return false;
    const DWORD attributes = GetFileAttributesA(folder);
    // A plain file of that name has attributes too, so the directory bit decides.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Arms a 10 ms timer rather than setting the focus at once. Without a canvas window nothing is
// started, since SetTimer with a null window would make a timer that belongs to no window.
void StartCanvasRefocus() {
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRefocusTimer, 10, nullptr);
}

// The shared preparation: the canvas holds its input, the filter's separators become
// zeros, the path is split into the initial folder and the proposed name, and the block is
// filled anew. Returns the initial folder, or null for the dialog's own default.
const char *PrepareFileDialog(HWND owner, char *path, const char *title, char *filter, uint32_t flags,
                              DWORD filterIndex) {
    CanvasInputHold = 1;
    FilterFromPipes(filter);
    const char *folder = nullptr;
    // Split at the last backslash, unless that is the first character.
    const char *last = std::strrchr(path, '\\');
    // "C:\ART\*.BMP" gives the folder "C:\ART" and leaves "*.BMP" in path. "\A.BMP" has its only
    // backslash at the start, so it stays whole and the folder stays null.
    if (last && last > path) {
        const size_t n = static_cast<size_t>(last - path);
        std::memcpy(InitialFolder, path, n);
        InitialFolder[n] = 0;
        // Source and target overlap in the same buffer, hence memmove; the extra byte carries the
        // closing zero.
        std::memmove(path, last + 1, std::strlen(last + 1) + 1);
        folder = InitialFolder;
    }
    // Also clears the hook of the previous dialog, so a caller must set lpfnHook after this call,
    // not before.
    std::memset(&FileDialogBlock, 0, sizeof FileDialogBlock);
    FileDialogBlock.lStructSize = sizeof FileDialogBlock;
    FileDialogBlock.hwndOwner = owner;
    FileDialogBlock.lpstrFilter = filter;
    FileDialogBlock.nFilterIndex = filterIndex;
    FileDialogBlock.lpstrFile = path;
    FileDialogBlock.nMaxFile = kFileBufferSize;
    FileDialogBlock.lpstrInitialDir = folder;
    FileDialogBlock.lpstrTitle = title;
    FileDialogBlock.Flags = flags;
    return folder;
}

} // namespace

int IsDocumentFileWithExtension(const char *path, const char *extension) {
    if (!path || !extension || !IsDocumentFile(path))
        return 0;
    char own[kPathBufferSize] = "";
    GetFileExtension(path, own);
    return strcasecmp(own, extension) == 0 ? 1 : 0;
}

int OpenImageFileDialog(char *path, const char *title, char *filter, uint32_t flags, ImageRecord *record) {
    const int entryIndex = PictureOpenFilterIndex;
    const char *folder = PrepareFileDialog(EditCanvasWindow, path, title, filter, flags,
                                           static_cast<DWORD>(PictureOpenFilterIndex));
    // A path without a folder part gives null here and takes the clip-art folder as well.
    // InitialFolder can be overwritten because the missing folder's text is no longer needed.
    if (!folder || !FolderExists(folder)) {
        std::snprintf(InitialFolder, sizeof InitialFolder, "%s", DocumentSettings.clipartFolder);
        FileDialogBlock.lpstrInitialDir = InitialFolder;
    }
    KitOpenDialogParams kit;
    std::memset(&kit, 0, sizeof kit);
    kit.structSize = sizeof kit;
    kit.bitmap = record ? &record->bitmap : nullptr;
    kit.fileInfo = record ? &record->info : nullptr;
    kit.showPreview = 1;
    kit.showFileInfo = 1;
    // The kit's dialog itself loads the chosen picture into record, so nothing is read after it
    // returns. A null record passes null targets.
    kit.loadOnOk = 1;
    const int result = L_DlgFileOpen(EditCanvasWindow, &FileDialogBlock, &kit, kKitDialogOptions, nullptr);
    StartCanvasRefocus();
    // A kit error is treated like a cancel: the path is emptied and the filter index from entry is
    // returned.
    if (result != KIT_SUCCESS) {
        path[0] = 0;
        return entryIndex;
    }
    return static_cast<int>(FileDialogBlock.nFilterIndex);
}

int OpenFileDialog(HWND owner, char *path, const char *title, char *filter, uint32_t flags, int refocus) {
    const int entryIndex = PictureOpenFilterIndex;
    // The hook needs both added flags: OFN_ENABLEHOOK makes lpfnHook count, and OFN_EXPLORER
    // brings the CDN_INITDONE notice it waits for. kDocumentOpenFlags 0x1804 becomes 0x81824.
    PrepareFileDialog(owner, path, title, filter, flags | OFN_EXPLORER | OFN_ENABLEHOOK,
                      static_cast<DWORD>(PictureOpenFilterIndex));
    FileDialogBlock.lpfnHook = FileDialogCentringHook;
    if (!GetOpenFileNameA(&FileDialogBlock)) {
        // Cleared on a cancel too, or the next choice, perhaps of a video, would be handled as a
        // document opening.
        RecentFilesRequest = 0;
        path[0] = 0;
        StartCanvasRefocus();
        return entryIndex;
    }
    if (RecentFilesRequest) {
        RecentFilesRequest = 0;
        if (IsDocumentFileWithExtension(path, "EDT"))
            UpdateRecentFilesMenu(MainWindow, path);
    }
    if (refocus)
        StartCanvasRefocus();
    return static_cast<int>(FileDialogBlock.nFilterIndex);
}

int SaveFileDialog(HWND owner, char *path, const char *title, char *filter, uint32_t flags, int refocus) {
    const int entryFormat = ImageFileFormat;
    EndTextEdit();
    // Filter index 0 without a custom filter makes the dialog start on the first filter; the index
    // returned after a choice counts from 1.
    PrepareFileDialog(owner, path, title, filter, flags | OFN_EXPLORER | OFN_ENABLEHOOK, 0);
    FileDialogBlock.lpfnHook = FileDialogCentringHook;
    if (!GetSaveFileNameA(&FileDialogBlock)) {
        path[0] = 0;
        StartCanvasRefocus();
        return entryFormat;
    }
    if (refocus)
        StartCanvasRefocus();
    return static_cast<int>(FileDialogBlock.nFilterIndex);
}

UINT_PTR FileDialogCentringHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_NOTIFY || !lParam)
        return 0;
    const auto *note = reinterpret_cast<const NMHDR *>(lParam);
    if (note->code != CDN_INITDONE)
        return 0;
    // The hook receives a child window of the dialog, so the window to move is its parent.
    HWND dialog = GetParent(hook);
    RECT r;
    if (!dialog || !GetWindowRect(dialog, &r))
        return 0;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // On a 1024 x 768 screen a 600 x 400 dialog goes to 512 - 300 = 212 and 384 - 200 = 184.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2 - w / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2 - h / 2;
    MoveWindow(dialog, x, y, w, h, TRUE);
    return 0;
}

int ChooseVideoFile(HWND owner) {
    if (!SharedVideoFileName[0]) {
        const int n = std::snprintf(SharedVideoFileName, sizeof SharedVideoFileName, "%s\\%s",
                                    DocumentSettings.videoFolder, "SAMPLE.AVI");
        // snprintf returns the length it wanted, so a value of 256 or more means the path was cut;
        // the bare file name is proposed instead.
        if (n < 0 || static_cast<size_t>(n) >= sizeof SharedVideoFileName)
            std::snprintf(SharedVideoFileName, sizeof SharedVideoFileName, "%s", "SAMPLE.AVI");
    }
    // A local array, because its '|' are overwritten with zeros. The last '|' and the string's own
    // zero together form the empty entry that ends the list.
    char filter[] = "All Video Files|*.mpg; *.mpeg; *.avi; *.mov; *.qt|";
    OpenFileDialog(owner, SharedVideoFileName, MessageEntry(kVideoTitleEntry), filter, kSaveDialogFlags, 1);
    if (!SharedVideoFileName[0])
        return 0;
    char extension[kPathBufferSize] = "";
    GetFileExtension(SharedVideoFileName, extension);
    // The filter does not keep a name with another extension from being typed, so the extension is
    // checked again.
    for (const char *accepted : {"AVI", "MOV", "MPEG", "MPG", "QT"})
        if (strcasecmp(extension, accepted) == 0)
            return 1;
    // With the name emptied, the next call proposes SAMPLE.AVI again.
    SharedVideoFileName[0] = 0;
    return 0;
}
