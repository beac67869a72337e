// The New, Open and Save-copy commands of the seven preset library kinds: one implementation
// driven by the kind table, each kind's command a thin call into it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/file_dialogs.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "platform/kernel/file.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "presets/shader_kinds.h"

namespace {

constexpr size_t kPathBytes = 256;
// Dialog options: no read-only box, the folder must exist (and for Open the file too).
constexpr uint32_t kHideReadOnly = 0x4;
constexpr uint32_t kPathMustExist = 0x800;
constexpr uint32_t kFileMustExist = 0x1000;
// Message table entries.
constexpr int kNewTitle = 232;
constexpr int kOpenTitle = 20;
constexpr int kSaveCopyTitle = 23;
constexpr int kOverwriteQuestion = 24;
constexpr int kCannotCreate = 26;
constexpr int kCannotOpen = 3;

// The canvas takes the focus back once the command is over, whatever its outcome.
int Refocused(int result) {
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRefocusTimer, 10, nullptr);
    return result;
}

// The library a command starts from: the kind's current path, else its default file.
void EffectiveLibraryPath(const ShaderKindInfo &info, char *path) {
    if (info.currentPath[0])
        std::snprintf(path, kPathBytes, "%s", info.currentPath);
    else
        std::snprintf(path, kPathBytes, "%s\\%s", GetSysFolder(), info.defaultName);
}

void MakeFilter(const ShaderKindInfo &info, char *filter, size_t size) {
    std::snprintf(filter, size, "%s Files (*.%s)|*.%s|", info.extension, info.extension, info.extension);
}

bool FileExists(const char *path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void ShowPath(HWND window, const char *path, int caption) {
    MessageBoxA(window, PathForDisplay(path).c_str(), MessageEntry(caption), MB_OK);
}

// Asks before an existing file is replaced; true to go on.
bool OverwriteAllowed(HWND window, const char *path) {
    if (!FileExists(path))
        return true;
    return MessageBoxA(window, MessageEntry(kOverwriteQuestion), PathForDisplay(path).c_str(), MB_OKCANCEL) ==
           IDOK;
}

// Whether two paths name the same existing file, whatever their case or separators.
bool SameFile(const char *a, const char *b) {
    if (!FileExists(a) || !FileExists(b))
        return false;
    char fullA[kPathBytes * 4] = {}, fullB[kPathBytes * 4] = {};
    const DWORD na = GetFullPathNameA(a, sizeof fullA, fullA, nullptr);
    const DWORD nb = GetFullPathNameA(b, sizeof fullB, fullB, nullptr);
    return na > 0 && na < sizeof fullA && nb > 0 && nb < sizeof fullB && std::strcmp(fullA, fullB) == 0;
}

// The poster files named by a video library about to be replaced are deleted; another file's
// bytes at those places are no poster paths, so only a video library is looked into.
void DeleteReplacedPosters(ShaderKind kind, const char *path) {
    if (kind == kShaderVideo && IsShaderLibraryFile(kShaderVideo, path))
        DeleteVideoStampFiles(path);
}

int NewLibrary(ShaderKind kind, HWND window) {
    const ShaderKindInfo &info = ShaderKindOf(kind);
    char remembered[kPathBytes];
    std::memcpy(remembered, info.currentPath, kPathBytes);
    char path[kPathBytes] = {};
    MakeUntitledLibraryName(path, info.extension);
    char filter[128];
    MakeFilter(info, filter, sizeof filter);
    SaveFileDialog(window, path, MessageEntry(kNewTitle), filter, kHideReadOnly | kPathMustExist, 1);
    if (!path[0]) {
        std::memcpy(info.currentPath, remembered, kPathBytes);
        return Refocused(0);
    }
    if (info.newReplacesExtension && !ReplaceFileExtension(path, info.extension, kPathBytes)) {
        ShowPath(window, path, kCannotCreate);
        return Refocused(0);
    }
    if (!OverwriteAllowed(window, path))
        return Refocused(0);
    // The library being replaced takes its poster files with it.
    DeleteReplacedPosters(kind, path);
    // The companion sound file is made beside the current path: make the choice current first.
    std::memcpy(info.currentPath, path, kPathBytes);
    FILE *stream = FileOpen(info.currentPath, "wb");
    if (!stream) {
        ShowPath(window, info.currentPath, kCannotCreate);
        return Refocused(0);
    }
    SetCursor(LoadCursorA(0, IDC_WAIT));
    WriteEmptyShaderLibrary(kind, window, stream);
    const bool closed = std::fclose(stream) == 0;
    SetCursor(LoadCursorA(0, IDC_ARROW));
    // A library cut short (a full disk) or without its sound file would fail every read:
    // say so instead of reporting a library that is not there.
    if (!closed || !IsShaderLibraryFile(kind, info.currentPath)) {
        ShowPath(window, info.currentPath, kCannotCreate);
        return Refocused(0);
    }
    char sounds[kPathBytes];
    if (ShaderSoundPath(kind, info.currentPath, sounds) && !FileExists(sounds)) {
        ShowPath(window, sounds, kCannotCreate);
        return Refocused(0);
    }
    return Refocused(1);
}

int OpenLibrary(ShaderKind kind, HWND window) {
    const ShaderKindInfo &info = ShaderKindOf(kind);
    char remembered[kPathBytes];
    std::memcpy(remembered, info.currentPath, kPathBytes);
    char path[kPathBytes];
    EffectiveLibraryPath(info, path);
    char filter[128];
    MakeFilter(info, filter, sizeof filter);
    OpenFileDialog(window, path, MessageEntry(kOpenTitle), filter,
                   kHideReadOnly | kPathMustExist | kFileMustExist, 1);
    if (!path[0]) {
        std::memcpy(info.currentPath, remembered, kPathBytes);
        return Refocused(0);
    }
    // Only a library of the kind, whole, becomes current: a foreign or cut file would be read
    // slot by slot as if it were one.
    if (!IsShaderLibraryFile(kind, path)) {
        std::memcpy(info.currentPath, remembered, kPathBytes);
        ShowPath(window, path, kCannotOpen);
        return Refocused(0);
    }
    std::memcpy(info.currentPath, path, kPathBytes);
    return Refocused(1);
}

// Copies one file for Save copy; a failure is shown with the target's path.
bool CopyShown(HWND window, const char *from, const char *to) {
    if (CopyFileA(from, to, FALSE))
        return true;
    ShowPath(window, to, kCannotCreate);
    return false;
}

int SaveLibraryCopy(ShaderKind kind, HWND window) {
    const ShaderKindInfo &info = ShaderKindOf(kind);
    char remembered[kPathBytes];
    std::memcpy(remembered, info.currentPath, kPathBytes);
    char source[kPathBytes];
    EffectiveLibraryPath(info, source);
    char path[kPathBytes];
    std::memcpy(path, source, kPathBytes);
    char filter[128];
    MakeFilter(info, filter, sizeof filter);
    SaveFileDialog(window, path, MessageEntry(kSaveCopyTitle), filter, kHideReadOnly | kPathMustExist, 1);
    // The current library never changes here: whatever happens, it is put back as it was.
    struct Restore {
        const ShaderKindInfo &info;
        const char *remembered;
        ~Restore() { std::memcpy(info.currentPath, remembered, kPathBytes); }
    } restore{info, remembered};
    if (!path[0])
        return Refocused(0);
    if (!ReplaceFileExtension(path, info.extension, kPathBytes)) {
        ShowPath(window, path, kCannotCreate);
        return Refocused(0);
    }
    if (!OverwriteAllowed(window, path))
        return Refocused(0);
    // Saving the current library over itself: it is already there, posters and all.
    if (SameFile(source, path))
        return Refocused(1);
    DeleteReplacedPosters(kind, path);
    if (!CopyShown(window, source, path))
        return Refocused(0);
    char sourceSounds[kPathBytes], copySounds[kPathBytes];
    if (ShaderSoundPath(kind, source, sourceSounds) && ShaderSoundPath(kind, path, copySounds) &&
        !CopyShown(window, sourceSounds, copySounds))
        return Refocused(0);
    if (kind == kShaderVideo && !DuplicateVideoStampFiles(path)) {
        // A copy still naming the source's poster files would delete them with its own: it
        // does not stay.
        DeleteFileA(path);
        if (ShaderSoundPath(kind, path, copySounds))
            DeleteFileA(copySounds);
        return Refocused(0);
    }
    return Refocused(1);
}

} // namespace

void MakeUntitledLibraryName(char *path, const char *extension) {
    if (!path)
        return;
    path[0] = 0;
    for (int n = 1; n < 1000000; ++n) {
        std::snprintf(path, kPathBytes, "%s\\Untitled%d.%s", GetSysFolder(), n, extension ? extension : "");
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
            return;
    }
}

int NewClipArtShaderFile(HWND window) {
    return NewLibrary(kShaderClipArt, window);
}
int OpenClipArtShaderFile(HWND window) {
    return OpenLibrary(kShaderClipArt, window);
}
int SaveClipArtShaderFileCopy(HWND window) {
    return SaveLibraryCopy(kShaderClipArt, window);
}
int NewColorShaderFile(HWND window) {
    return NewLibrary(kShaderColor, window);
}
int OpenColorShaderFile(HWND window) {
    return OpenLibrary(kShaderColor, window);
}
int SaveColorShaderFileCopy(HWND window) {
    return SaveLibraryCopy(kShaderColor, window);
}
int NewFontShaderFile(HWND window) {
    return NewLibrary(kShaderFont, window);
}
int OpenFontShaderFile(HWND window) {
    return OpenLibrary(kShaderFont, window);
}
int SaveFontShaderFileCopy(HWND window) {
    return SaveLibraryCopy(kShaderFont, window);
}
int NewShapeShaderFile(HWND window) {
    return NewLibrary(kShaderShape, window);
}
int OpenShapeShaderFile(HWND window) {
    return OpenLibrary(kShaderShape, window);
}
int SaveShapeShaderFileCopy(HWND window) {
    return SaveLibraryCopy(kShaderShape, window);
}
int NewTextureShaderFile(HWND window) {
    return NewLibrary(kShaderTexture, window);
}
int OpenTextureShaderFile(HWND window) {
    return OpenLibrary(kShaderTexture, window);
}
int SaveTextureShaderFileCopy(HWND window) {
    return SaveLibraryCopy(kShaderTexture, window);
}
int NewBackgroundShaderFile(HWND window) {
    return NewLibrary(kShaderBackground, window);
}
int OpenBackgroundShaderFile(HWND window) {
    return OpenLibrary(kShaderBackground, window);
}
int SaveBackgroundShaderFileCopy(HWND window) {
    return SaveLibraryCopy(kShaderBackground, window);
}
int NewVideoShaderFile(HWND window) {
    return NewLibrary(kShaderVideo, window);
}
int OpenVideoShaderFile(HWND window) {
    return OpenLibrary(kShaderVideo, window);
}
int SaveVideoShaderFileCopy(HWND window) {
    return SaveLibraryCopy(kShaderVideo, window);
}

// The steps above as the page-template library's commands use them.
int RefocusCanvasWith(int result) {
    return Refocused(result);
}
void ShowLibraryPathBox(HWND window, const char *path, int caption) {
    ShowPath(window, path, caption);
}
bool LibraryOverwriteAllowed(HWND window, const char *path) {
    return OverwriteAllowed(window, path);
}
