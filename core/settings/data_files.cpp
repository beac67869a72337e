// The default data files and the playback base folder.
#include "core/settings/data_files.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/document/doc_file.h"
#include "core/document/doc_file_format.h"
#include "core/files/file_commands.h"
#include "core/shell/folders.h"
#include "core/files/image_file.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "presets/presets.h"

// Writes whichever default data files cannot be opened and keeps the global paths that playback
// and packages use. CreateMissingDataFiles walks a fixed table, and one index picks the path to
// try, the notice brightness and the writer for each entry. The playback paths are 256-byte
// buffers derived from a folder: the base folder gives three subfolders, and a second step gives
// the two pairs of play-file names. PreparePackage saves those four names before pointing them
// into the package, and EndPackageMode copies them back, with PackagePathMode telling it whether a
// saved set exists.
int DataCreationNoticeX = 0;
int DataCreationNoticeBottom = 0;
int DataCreationNoticeShown = 0;

char PlaybackBaseFolder[256] = {};
char PlaybackSysFolder[256] = {};
char PlaybackResFilesFolder[256] = {};
char PackageGraphEftFolder[256] = {};
char PlayerDumpPath[256] = {};
char PlayerIndexPath[256] = {};
char SavedPlayDumpPath[256] = {};
char SavedPlayIndexPath[256] = {};
char SavedPlayerDumpPath[256] = {};
char SavedPlayerIndexPath[256] = {};
int PackagePathMode = 0;
int PackageKind = kPackageAutoRun;

// The index is shared with kCurrentPaths and with the cases of WriteDefaultDataFile, so an entry
// cannot move in one place alone. Entry 9, for example, is KELMORA.SHS here, ShapeLibraryPath
// there, and is written by WriteEmptyShapeShaderFile after a notice at 65 percent.
const DefaultDataFile kDefaultDataFiles[kDefaultDataFileCount] = {
    {"SYSTEM0.EFG", 100}, {"SYSTEM0.EFP", 100}, {"SYSTEM0.EFI", 100}, {"SYSTEM0.EFO", 100},
    {"SYSTEM0.EFT", 100}, {"SYSTEM0.SET", 100}, {"KELMORA.SHI", 100}, {"KELMORA.SHC", 90},
    {"KELMORA.SHF", 80},  {"KELMORA.SHS", 65},  {"KELMORA.SHT", 50},  {"KELMORA.SHB", 40},
    {"KELMORA.SHP", 30},  {"KELMORA.SHV", 20},
};

namespace {

DataFileSpy g_spy = nullptr;

constexpr UINT_PTR kPackagePrepareTimer = 1001;
constexpr UINT kPackagePrepareDelayMs = 500;

// Holds pointers to the path buffers, not copies, so DefaultDataFilePath sees whatever path is set
// at the time of the call.
char *const kCurrentPaths[kDefaultDataFileCount] = {
    GraphicEffectCatalogPath, ProgEffectCatalogPath, ObjectInCatalogPath, ObjectOutCatalogPath,
    PageTypeCatalogPath,      ShapeSetPath,          ClipArtLibraryPath,  ColorLibraryPath,
    FontLibraryPath,          ShapeLibraryPath,      TextureLibraryPath,  BackgroundLibraryPath,
    PageTemplateLibraryPath,  VideoLibraryPath,
};

// Every target must have room for 256 bytes: at most 255 characters are kept, plus the terminator.
// A null source gives an empty path.
void CopyPath(char *target, const char *source) {
    std::snprintf(target, 256, "%s", source ? source : "");
}

// target (256 bytes) = a followed by b, cut to fit.
void JoinPath(char *target, const char *a, const char *b) {
    // The joined text is built in a temporary string first, so a or b may point into target.
    CopyPath(target, (std::string(a) + b).c_str());
}

bool CanOpenForReading(const char *path) {
    FILE *f = FileOpen(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Writes entry i with its writer; path is the path that was tried.
void WriteDefaultDataFile(HWND mainWindow, int index, const char *path) {
    // Entries 0 to 5 go to builders that do their own file handling, so they return before the
    // stream is opened below. Entries 6 to 13 share that one stream.
    switch (index) {
    case 0:
        BuildGraphicEffectCatalog(mainWindow);
        return;
    case 1:
        BuildProgEffectCatalog(mainWindow);
        return;
    case 2:
        BuildEffectCatalogByKind(mainWindow, path, 1);
        return;
    case 3:
        BuildEffectCatalogByKind(mainWindow, path, 2);
        return;
    case 4:
        BuildEffectCatalogByKind(mainWindow, path, 4);
        return;
    case 5:
        BuildShapeSetFile(mainWindow);
        return;
    default:
        break;
    }
    // Entry 12 is created under its default name in the SYS folder whatever path was tried, and
    // PageTemplateLibraryPath is changed to match the file that is written.
    if (index == 12) {
        JoinPath(PageTemplateLibraryPath, GetSysFolder(), "\\KELMORA.SHP");
        path = PageTemplateLibraryPath;
    }
    FILE *stream = FileOpen(path, "wb");
    // A file that cannot be created is passed over without a message, and the caller goes on to
    // the next entry.
    if (!stream)
        return;
    switch (index) {
    case 6:
        WriteEmptyClipArtShaderFile(mainWindow, stream);
        break;
    case 7:
        WriteEmptyColorShaderFile(mainWindow, stream);
        break;
    case 8:
        WriteEmptyFontShaderFile(mainWindow, stream);
        break;
    case 9:
        WriteEmptyShapeShaderFile(mainWindow, stream);
        break;
    case 10:
        WriteEmptyTextureShaderFile(mainWindow, stream);
        break;
    case 11:
        WriteEmptyBackgroundShaderFile(mainWindow, stream);
        break;
    case 12:
        WriteEmptyPageShaderFile(PanelWindows[kPanelPgObjWnd], stream);
        break;
    // Only entry 13 gets here, because 0 to 5 have returned and 6 to 12 have their own cases.
    default:
        WriteEmptyVideoShaderFile(mainWindow, stream);
        break;
    }
    std::fclose(stream);
}

// The document's pair and the player's pair get the same two file names. With folder C:\Show both
// dumps become C:\Show\DEFAULT.DMP.
void SetDefaultPlayPaths(const char *folder) {
    JoinPath(PlayDumpPath, folder, "\\DEFAULT.DMP");
    JoinPath(PlayIndexPath, folder, "\\DEFAULT.DMI");
    JoinPath(PlayerDumpPath, folder, "\\DEFAULT.DMP");
    JoinPath(PlayerIndexPath, folder, "\\DEFAULT.DMI");
}

} // namespace

void DefaultDataFilePath(int index, char *path, size_t size) {
    // A bad index or an unusable buffer leaves path as it was, so the caller should pass one that
    // already holds a valid string.
    if (index < 0 || index >= kDefaultDataFileCount || !path || size == 0)
        return;
    if (kCurrentPaths[index][0])
        std::snprintf(path, size, "%s", kCurrentPaths[index]);
    else
        std::snprintf(path, size, "%s\\%s", GetSysFolder(), kDefaultDataFiles[index].name);
}

// Null, the initial value, switches the hook off.
void SetDataFileSpyForTests(DataFileSpy spy) {
    g_spy = spy;
}

void CreateMissingDataFiles(HWND mainWindow, HDC dc) {
    const char *editFolder = GetDocumentEditFolder();
    // CreateDirectoryA makes only the last folder of the path, so the parent folder has to exist
    // already.
    if (editFolder && editFolder[0] && GetFileAttributesA(editFolder) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryA(editFolder, nullptr);
    for (int i = 0; i < kDefaultDataFileCount; ++i) {
        char path[256] = {};
        DefaultDataFilePath(i, path, sizeof path);
        // A file an earlier version left with an empty body holds nothing of the user's: it
        // goes, so that it is written again below like a missing one.
        if (IsUnfilledDefaultDataFile(path))
            DeleteFileA(path);
        // Tested after the deletion above, so a file just removed fails to open and is rebuilt in
        // this same pass. One that could not be deleted still opens and is kept.
        if (CanOpenForReading(path))
            continue;
        if (g_spy)
            g_spy(i, kDefaultDataFiles[i].percent);
        // Drawn before the writer runs, so the picture is up while the file is being made and dims
        // step by step as the table's percents fall from 100 to 20.
        DrawDataCreationNotice(dc, kDefaultDataFiles[i].percent);
        WriteDefaultDataFile(mainWindow, i, path);
    }
    ResetPlaybackPaths();
    ClearDataCreationNotice();
}

void DrawDataCreationNotice(HDC dc, int percent) {
    char path[kPathBufferSize] = {};
    std::snprintf(path, sizeof path, "%s\\MenuRes\\CreatShd.JPG", GetSysFolder());
    ImageRecord picture{};
    if (!LoadImageFile(0, path, &picture, ImageLookupPicture)) {
        FreeImageRecord(&picture);
        return;
    }
    const int w = ImageRecordWidth(&picture);
    const int h = ImageRecordHeight(&picture);
    if (w > 0 && h > 0 && dc) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        // A negative height asks for a top-down bitmap, whose first row in memory is the top row
        // of the picture.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void *bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, 0, 0);
        HDC memory = bitmap ? CreateCompatibleDC(dc) : 0;
        if (bitmap && memory && bits) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            RECT whole = {0, 0, w, h};
            L_PaintDC(memory, &picture, &whole, nullptr, &whole, nullptr, SRCCOPY);
            auto *pixels = static_cast<uint32_t *>(bits);
            const double scale = percent / 100.0;
            // At 32 bits a pixel the rows have no padding, so the whole picture can be walked as
            // one run of w * h values.
            for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i) {
                const uint32_t p = pixels[i];
                const auto channel = [&](int shift) {
                    return static_cast<uint32_t>(static_cast<int>(((p >> shift) & 0xFF) * scale)) << shift;
                };
                // Each colour byte is scaled by itself and its fraction dropped; the top byte
                // becomes 0. At 50 percent 0x00C86432 turns into 0x00643219. A percent above 100
                // could push a channel past 255 and into its neighbour.
                pixels[i] = channel(16) | channel(8) | channel(0);
            }
            // The bottom edge is the fixed one: with a bottom of 600 and a picture 120 high,
            // drawing starts at y = 480.
            BitBlt(dc, DataCreationNoticeX, DataCreationNoticeBottom - h, w, h, memory, 0, 0, SRCCOPY);
            // The bitmap has to leave the device context before DeleteObject, which fails on a
            // bitmap that is still selected. The pixel memory belongs to the bitmap and goes with
            // it.
            SelectObject(memory, old);
        }
        if (memory)
            DeleteDC(memory);
        if (bitmap)
            DeleteObject(bitmap);
    }
    FreeImageRecord(&picture);
    DataCreationNoticeShown = 1;
}

void ClearDataCreationNotice() {
    DataCreationNoticeShown = 0;
}

void SetPlaybackBaseFolder(const char *folder) {
    CopyPath(PlaybackBaseFolder, folder && folder[0] ? folder : AutoRunBaseFolder);
    JoinPath(PlaybackSysFolder, PlaybackBaseFolder, "\\Sys");
    JoinPath(PackageGraphEftFolder, PlaybackBaseFolder, "\\GraphEft");
    JoinPath(PlaybackResFilesFolder, PlaybackBaseFolder, "\\ResFiles");
}

void ResetPlaybackPaths() {
    SetPlaybackBaseFolder(AutoRunBaseFolder);
    // Runs after the base folder is set, since in package mode the play-file names are built from
    // it.
    SetDefaultPlayPaths(PackagePathMode ? PlaybackBaseFolder : GetDocumentEditFolder());
}

int PreparePackage(const char *folder) {
    char target[256] = {};
    // Works from a local copy, so folder may itself point into one of the path buffers rewritten
    // below.
    CopyPath(target, folder);
    PackagePathMode = 1;
    PackageMode = 1;
    SetPlaybackBaseFolder(target);
    // The results are ignored because the call also fails when the folder already exists, which is
    // fine here.
    CreateDirectoryA(PlaybackSysFolder, nullptr);
    CreateDirectoryA(PackageGraphEftFolder, nullptr);
    CreateDirectoryA(PlaybackResFilesFolder, nullptr);
    // The names must be saved before SetDefaultPlayPaths overwrites them, or EndPackageMode would
    // restore the package's own paths.
    CopyPath(SavedPlayDumpPath, PlayDumpPath);
    CopyPath(SavedPlayIndexPath, PlayIndexPath);
    CopyPath(SavedPlayerDumpPath, PlayerDumpPath);
    CopyPath(SavedPlayerIndexPath, PlayerIndexPath);
    SetDefaultPlayPaths(target);
    HWND onAir = PanelWindows[kPanelOnAirWnd];
    // With the on-air panel already current the play files are prepared at once. Otherwise a task
    // button is clicked first and the work is left to a timer message sent to the main window half
    // a second later.
    if (onAir && CurrentMainPanel == onAir) {
        if (MultiFileMode)
            PrepareMultiFilePlay();
        else
            PreparePlayFiles();
    } else {
        ClickTaskButton(5);
        SetTimer(MainWindow, kPackagePrepareTimer, kPackagePrepareDelayMs, 0);
    }
    return 1;
}

void EndPackageMode() {
    // Without saved names there is nothing to put back (and copies of empty paths would
    // clear the play files' names).
    PackageMode = 0;
    if (!PackagePathMode)
        return;
    // Clearing the flag makes a second call stop at the test above, so play-file names set in the
    // meantime are not replaced by the old saved ones.
    PackagePathMode = 0;
    CopyPath(PlayDumpPath, SavedPlayDumpPath);
    CopyPath(PlayIndexPath, SavedPlayIndexPath);
    CopyPath(PlayerDumpPath, SavedPlayerDumpPath);
    CopyPath(PlayerIndexPath, SavedPlayerIndexPath);
}
