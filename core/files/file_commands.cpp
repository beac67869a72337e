#include "core/files/file_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "core/settings/config.h"
#include "core/document/doc_file_format.h"
#include "core/shell/error_log.h"
#include "core/files/file_dialogs.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/document/page_store.h"
#include "core/files/password.h"
#include "core/document/record_ops.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "core/document/undo.h"
#include "core/files/whole_file.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/kernel/file.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/playout.h"
#include "presets/presets.h"

char DocumentPath[256] = {};
char PlayDumpPath[256] = {};
char PlayIndexPath[256] = {};
char PlayDumpSearchPattern[256] = {};
char PlayListPath[256] = {};
char PlayListDumpPath[256] = {};
char PlayListIndexPath[256] = {};

namespace {

// The box of a save that has no pages to write.
constexpr int kNoPagesToSaveEntry = 247;

// Set once a document was created, opened or saved under a name in this run; until then an
// opening of DEFAULT.EDT without a dialog is the start-up opening.
int g_documentTaken = 0;
DocumentSaveHook g_saveHook = nullptr;

// Documents whose password was typed or set in this run, with the stored form they carried:
// the program's own reopenings of them (the animation editor's) need not ask again.
struct KnownPassword {
    std::string path;
    DocFileHeader stored;
};
std::vector<KnownPassword> g_knownPasswords;

std::string PathKey(const char *path) {
    char full[MAX_PATH] = {};
    std::string key = (path && GetFullPathNameA(path, sizeof full, full, nullptr) > 0 && full[0]) ? full
                                                                                                 : (path ? path : "");
    for (char &c : key) {
        if (c == '\\')
            c = '/';
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

bool SameStoredPassword(const DocFileHeader &a, const DocFileHeader &b) {
    return a.flags == b.flags && std::memcmp(a.password, b.password, sizeof a.password) == 0 &&
           std::memcmp(a.unused, b.unused, sizeof a.unused) == 0;
}

void RememberPassword(const char *path, const DocFileHeader &header) {
    if (header.flags != kDocFlagPassword)
        return;
    const std::string key = PathKey(path);
    for (KnownPassword &k : g_knownPasswords)
        if (k.path == key) {
            k.stored = header;
            return;
        }
    g_knownPasswords.push_back({key, header});
}

bool PasswordKnown(const char *path, const DocFileHeader &header) {
    const std::string key = PathKey(path);
    for (const KnownPassword &k : g_knownPasswords)
        if (k.path == key && SameStoredPassword(k.stored, header))
            return true;
    return false;
}

void Copy256(char *target, const char *source) {
    std::snprintf(target, 256, "%s", source ? source : "");
}

void StartRefocusTimer() {
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRefocusTimer, 10, nullptr);
}

void BlockCanvasInput() {
    CanvasInputHold = 1;
}

void CloseProgram() {
    ExitAfterSave = 0;
    if (MainWindow)
        PostMessageA(MainWindow, WM_CLOSE, 0, 0);
}

HWND CanvasOwner() {
    return EditCanvasWindow ? EditCanvasWindow : MainWindow;
}

// The dump and index names of a new document path: the path with DMP and DMI.
void FollowDocumentPath() {
    Copy256(PlayDumpPath, DocumentPath);
    ReplaceFileExtension(PlayDumpPath, "DMP", sizeof PlayDumpPath);
    Copy256(PlayIndexPath, DocumentPath);
    ReplaceFileExtension(PlayIndexPath, "DMI", sizeof PlayIndexPath);
    HWND onAir = PanelWindows[kPanelOnAirWnd];
    if (onAir && CurrentMainPanel == onAir)
        DrawOnAirDumpFileName(onAir, 10, 201);
}

// A document without pages has nothing to write: the box says so, and no file is made or
// removed, so the name the title shows stays the name of a file that is there. true when
// the document has pages.
bool HasPagesToSave(HWND owner) {
    CommitEditedPage(CurrentPageNumber);
    if (GetPageCount() > 0)
        return true;
    ShowMessageEntry(owner, kNoPagesToSaveEntry, 8, MB_OK);
    return false;
}

// Writes the open document to path through a new file beside it (step 6 of Save As).
// 1 when the document is on disk under path.
int WriteDocumentTo(HWND owner, const char *path) {
    const std::string fresh = std::string(path) + ".NEW";
    int fd = -1;
    // A read-only file stays as it is, as it would when written in place.
    if (!PathExists(path) || _access(path, 2) == 0)
        fd = _open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        MessageBoxA(owner, PathForDisplay(path).c_str(), MessageEntry(26), MB_OK);
        return 0;
    }
    if (g_saveHook)
        g_saveHook(1, fresh.c_str());
    // The older scrambled password is written as a digest from now on.
    if (!AnimationMode)
        UpgradeStoredPassword(&OpenDocumentHeader);
    bool ok = WriteDocumentFile(fd) == 1;
    ok = ok && _commit(fd) == 0;
    ok = _close(fd) == 0 && ok;
    if (g_saveHook)
        g_saveHook(2, fresh.c_str());
    ok = ok && MoveFileExA(fresh.c_str(), path, MOVEFILE_REPLACE_EXISTING);
    if (!ok) {
        DeleteFileA(fresh.c_str());
        DocumentModified = 1;
        MessageBoxA(owner, PathForDisplay(path).c_str(), MessageEntry(26), MB_OK);
        return 0;
    }
    if (!AnimationMode)
        RememberPassword(path, OpenDocumentHeader);
    return 1;
}

const char *DocumentExtension() {
    return AnimationMode ? "EDA" : "EDT";
}

// Runs the Open or Save dialog on name (256 bytes; in: the proposed name or pattern; out:
// the choice, empty when cancelled).
bool RunDocumentFileDialog(HWND owner, bool save, int title, char *name) {
    char filter[64];
    std::snprintf(filter, sizeof filter, "%s",
                  AnimationMode ? "Animation Files (*.EDA)|*.EDA|" : "Edit Files (*.EDT)|*.EDT|");
    if (save)
        SaveFileDialog(owner, name, MessageEntry(title), filter, kSaveDialogFlags, 0);
    else
        OpenFileDialog(owner, name, MessageEntry(title), filter, kDocumentOpenFlags, 0);
    return name[0] != 0;
}

// Steps 1 to 3 of the open commands: the choice, the password and the header. The open
// descriptor, or -1 when the command ends (what to say was said).
int ChooseAndOpenDocument(HWND owner, int mode, bool forInsert, char chosen[256]) {
    BlockCanvasInput();
    if (mode == 1) {
        char name[256] = {};
        if (DocumentPath[0] && !forInsert)
            std::snprintf(name, sizeof name, "%s", DocumentPath);
        else
            std::snprintf(name, sizeof name, "%s\\*.%s", GetDocumentEditFolder(), DocumentExtension());
        const bool picked = RunDocumentFileDialog(owner, false, 20, name);
        // A chosen file that is no document of this program is named in a box; a document of
        // the other kind (.EDA for .EDT) is only not taken.
        if (picked && PathExists(name) && !IsDocumentFile(name)) {
            char text[512];
            FormatMessageEntryText(19, PathForDisplay(name).c_str(), text, sizeof text);
            MessageBoxA(owner, text, MessageEntry(18), MB_OK);
        }
        if (!picked || !IsDocumentFileWithExtension(name, DocumentExtension()) ||
            (!forInsert && SameDocumentPath(name, DocumentPath))) {
            StartRefocusTimer();
            return -1;
        }
        Copy256(chosen, name);
        Copy256(PasswordTarget, chosen);
        if (!CheckPasswordBeforeOpen(owner)) {
            StartRefocusTimer();
            return -1;
        }
    } else {
        if (DocumentPath[0])
            Copy256(chosen, DocumentPath);
        else
            std::snprintf(chosen, 256, "%s\\Default.EDT", GetDocumentEditFolder());
        char name[256];
        GetFileNamePart(name, chosen, sizeof name);
        Copy256(PasswordTarget, chosen);
        OpeningStartupDocument = !forInsert && !g_documentTaken && strcasecmp(name, "DEFAULT.EDT") == 0;
        const int open = CheckPasswordBeforeOpen(owner);
        OpeningStartupDocument = 0;
        if (!open) {
            StartRefocusTimer();
            return -1;
        }
        if (!forInsert && MainWindow)
            UpdateRecentFilesMenu(MainWindow, chosen);
    }
    StartRefocusTimer();
    const int fd = _open(chosen, O_RDONLY | O_BINARY);
    if (fd < 0) {
        MessageBoxA(owner, PathForDisplay(chosen).c_str(), MessageEntry(3), MB_OK);
        return -1;
    }
    return fd;
}

// Step 5 of the open commands.
void FinishDocumentLoad(int fd) {
    PageModified = 0;
    _close(fd);
    ResetPageStrip();
    PgifRefreshPageNumber();
    if (PanelWindows[kPanelTaskWnd])
        InvalidateRect(PanelWindows[kPanelTaskWnd], nullptr, FALSE);
    GotoCurrentPageAfterLoad();
    DocumentLoading = 0;
}

// Reads another document's header without letting it change the open document's password.
int ReadInsertedHeader(int fd) {
    const DocFileHeader kept = OpenDocumentHeader;
    const int ok = ReadDocumentHeader(fd);
    OpenDocumentHeader = kept;
    return ok;
}

} // namespace

// "<folder>\\<base name of path>.<extension>" into out (256 bytes); empty when it would not fit.
static void PlayFilePath(char *out, const char *folder, const char *path, const char *extension) {
    char base[256];
    PlayFileBaseName(path, base, sizeof base);
    const std::string s = std::string(folder) + "\\" + base + "." + extension;
    if (s.size() < 256)
        std::memcpy(out, s.c_str(), s.size() + 1);
    else
        out[0] = 0;
}

// ---- Paths ------------------------------------------------------------------------------------------
int SameDocumentPath(const char *a, const char *b) {
    if (!a || !b || !a[0] || !b[0])
        return 0;
    return PathKey(a) == PathKey(b) ? 1 : 0;
}

void InitDefaultDocumentPaths() {
    std::snprintf(DocumentPath, sizeof DocumentPath, "%s\\Default.EDT", GetDocumentEditFolder());
    std::snprintf(PlayDumpSearchPattern, sizeof PlayDumpSearchPattern, "%s\\*.%s", GetDocumentEditFolder(), "DMP");
}

void ResetDocumentPlaySettings() {
    InitDocPlaySettings(&DocumentPlaySettings);
}

int IsDocumentModified() {
    return (PageModified || DocumentModified) ? 1 : 0;
}

int MakeUntitledEditFileName(char *path, const char *extension) {
    for (int n = 1;; n++) {
        char name[256];
        std::snprintf(name, sizeof name, "%s\\Untitled%d.%s", GetDocumentEditFolder(), n, extension);
        if (!PathExists(name)) {
            std::memcpy(path, name, sizeof name);
            break;
        }
    }
    std::memset(&OpenDocumentHeader, 0, sizeof OpenDocumentHeader);
    return 1;
}

int IsUntitledDocument() {
    char name[256] = {};
    GetFileNamePart(name, DocumentPath, sizeof name);
    return std::strncmp(name, "Untitled", 8) == 0 ? 1 : 0;
}

void PlayFileBaseName(const char *path, char *out, size_t outSize) {
    char name[256] = {};
    GetFileNamePart(name, path ? path : "", sizeof name);
    char *dot = std::strchr(name, '.');
    if (dot)
        *dot = 0;
    std::snprintf(out, outSize, "%s", name);
}

void SetPlayDumpNamesFromDocument() {
    const char *folder = PackageMode ? AutoRunBaseFolder : GetDocumentEditFolder();
    PlayFilePath(PlayDumpPath, folder, DocumentPath, "DMP");
    PlayFilePath(PlayIndexPath, folder, DocumentPath, "DMI");
}

void SetMultiPlayDumpNames() {
    PlayFilePath(PlayListDumpPath, GetDocumentEditFolder(), PlayListPath, "DMP");
    PlayFilePath(PlayListIndexPath, GetDocumentEditFolder(), PlayListPath, "DMI");
}

// ---- Saving -----------------------------------------------------------------------------------------
int QuerySaveChanges() {
    CommitEditedPage(CurrentPageNumber);
    if (!IsDocumentModified())
        return 0;
    const int answer = ShowMessageEntry(CanvasOwner(), 9, 23, MB_YESNOCANCEL);
    if (answer == IDCANCEL || answer == 0)
        return 2;
    if (answer == IDNO)
        return 7;
    // A save that did not happen (refused name, failed write) keeps the program where it
    // was, as Cancel does, so the changes are not lost.
    const int saved = DocumentPath[0] ? SaveDocument(CanvasOwner(), DocumentPath) : SaveDocumentAs(CanvasOwner());
    return saved ? 6 : 2;
}

int SaveDocument(HWND owner, const char *path) {
    if (!path || !path[0])
        return 0;
    char target[256];
    Copy256(target, path);
    BlockCanvasInput();
    if (!HasPagesToSave(owner) || !WriteDocumentTo(owner, target)) {
        StartRefocusTimer();
        return 0;
    }
    SetMainWindowTitle(target);
    DocumentModified = 0;
    StartRefocusTimer();
    return 1;
}

int SaveDocumentAs(HWND owner) {
    BlockCanvasInput();
    if (!HasPagesToSave(owner)) {
        if (ExitAfterSave)
            CloseProgram();
        StartRefocusTimer();
        return 0;
    }
    char name[256] = {};
    if (DocumentPath[0])
        std::snprintf(name, sizeof name, "%s", DocumentPath);
    else if (AnimationMode)
        std::snprintf(name, sizeof name, "%s\\AniPage1.EDA", GetDocumentEditFolder());
    else
        std::snprintf(name, sizeof name, "%s\\Default.EDT", GetDocumentEditFolder());
    if (!RunDocumentFileDialog(owner, true, 23, name) || !ReplaceFileExtension(name, DocumentExtension(), 256)) {
        if (ExitAfterSave)
            CloseProgram();
        StartRefocusTimer();
        return 0;
    }
    if (PathExists(name)) {
        if (MessageBoxA(owner, MessageEntry(24), PathForDisplay(name).c_str(), MB_OKCANCEL) != IDOK) {
            if (ExitAfterSave)
                CloseProgram();
            StartRefocusTimer();
            return 0;
        }
        // The previous file is kept as .BAK; it also stays under its own name until the
        // new document has replaced it whole.
        char backup[256];
        Copy256(backup, name);
        bool kept = ReplaceFileExtension(backup, "BAK", sizeof backup) != 0;
        if (kept) {
            DeleteFileA(backup);
            kept = CopyFileA(name, backup, FALSE) != 0;
        }
        if (!kept) {
            MessageBoxA(owner, PathForDisplay(backup).c_str(), MessageEntry(26), MB_OK);
            if (ExitAfterSave)
                CloseProgram();
            StartRefocusTimer();
            return 0;
        }
    }
    if (!WriteDocumentTo(owner, name)) {
        if (ExitAfterSave)
            CloseProgram();
        StartRefocusTimer();
        return 0;
    }
    // The document takes the new name only once it is there.
    Copy256(DocumentPath, name);
    g_documentTaken = 1;
    SetMainWindowTitle(DocumentPath);
    DocumentModified = 0;
    StartRefocusTimer();
    if (ExitAfterSave)
        CloseProgram();
    return 1;
}

// ---- New and open ----------------------------------------------------------------------------------
void NewDocument() {
    ResetGroupNavigation();
    ClearUndoHistory();
    ResetDocument();
    MakeUntitledEditFileName(DocumentPath, "EDT");
    g_documentTaken = 1;
    SetMainWindowTitle(DocumentPath);
    ClickTaskButton(1);
    ResetPageStrip();
    if (EditCanvasWindow)
        InvalidateRect(EditCanvasWindow, nullptr, FALSE);
    RefreshPageEffectPanel();
    FollowDocumentPath();
    ActivateBackgroundTask();
    GotoCurrentPageAfterLoad();
}

void RefreshPageEffectPanel() {
    PgefShowPageEffects(PanelWindows[kPanelPgefWnd], &DocumentSettings.defaultPage.effects);
}

int OpenDocumentDialog(HWND owner, int mode) {
    char chosen[256] = {};
    const int fd = ChooseAndOpenDocument(owner, mode, false, chosen);
    if (fd < 0)
        return 0;
    if (!ReadDocumentHeader(fd)) {
        _close(fd);
        ShowMessageEntry(owner, 22, 3, MB_OK);
        return 0;
    }
    DocumentLoading = 1;
    StopPageMedia();
    ClearUndoHistory();
    // The document takes the chosen name once the file is known to be a document.
    Copy256(DocumentPath, chosen);
    g_documentTaken = 1;
    SetPlayDumpNamesFromDocument();
    ResetDocument();
    SetMainWindowTitle(DocumentPath);
    ReadDocumentFile(owner, fd);
    DocumentModified = 0;
    CanvasSnapshotValid = 0;
    if (!AnimationMode)
        RememberPassword(chosen, OpenDocumentHeader);
    FinishDocumentLoad(fd);
    return 1;
}

int InsertDocumentDialog(HWND owner, int mode) {
    char chosen[256] = {};
    const int fd = ChooseAndOpenDocument(owner, mode, true, chosen);
    if (fd < 0)
        return 0;
    if (!ReadInsertedHeader(fd)) {
        _close(fd);
        ShowMessageEntry(owner, 22, 3, MB_OK);
        return 0;
    }
    DocumentLoading = 1;
    InsertDocumentPages(owner, fd);
    DocumentModified = 1;
    FinishDocumentLoad(fd);
    return 1;
}

int ConfirmDocumentPassword(HWND owner, const char *path) {
    if (!path || !path[0])
        return 1;
    char target[256];
    Copy256(target, path);
    DocFileHeader header{};
    if (!ReadFileHeaderOf(target, &header) || header.flags != kDocFlagPassword || PasswordKnown(target, header))
        return 1;
    Copy256(PasswordTarget, target);
    if (!AskDocumentPassword(owner))
        return 0;
    RememberPassword(target, header);
    return 1;
}

int OpenDocumentFile(HWND owner, const char *path, int replace) {
    if (!path || !path[0])
        return 0;
    char target[256];
    Copy256(target, path);
    // Every opening of a protected document asks for its password, unless it was typed or
    // set for this very file and stored form in this run.
    DocFileHeader header{};
    if (ReadFileHeaderOf(target, &header) && header.flags == kDocFlagPassword && !PasswordKnown(target, header)) {
        Copy256(PasswordTarget, target);
        if (!AskDocumentPassword(owner))
            return 0;
        RememberPassword(target, header);
    }
    const int fd = _open(target, O_RDONLY | O_BINARY);
    if (fd < 0) {
        BlockCanvasInput();
        MessageBoxA(owner, PathForDisplay(target).c_str(), MessageEntry(3), MB_OK);
        StartRefocusTimer();
        return 0;
    }
    const int headerOk = replace ? ReadDocumentHeader(fd) : ReadInsertedHeader(fd);
    if (!headerOk) {
        _close(fd);
        BlockCanvasInput();
        ShowMessageEntry(owner, 22, 3, MB_OK);
        StartRefocusTimer();
        return 0;
    }
    StartRefocusTimer();
    DocumentLoading = 1;
    if (replace) {
        Copy256(DocumentPath, target);
        ResetDocument();
        SetMainWindowTitle(DocumentPath);
        ReadDocumentFile(owner, fd);
        DocumentModified = 0;
        CanvasSnapshotValid = 0;
    } else {
        InsertDocumentPages(owner, fd);
        DocumentModified = 1;
    }
    PageModified = 0;
    _close(fd);
    DocumentLoading = 0;
    return 1;
}

// ---- Menu commands -----------------------------------------------------------------------------------
void FileNewCommand() {
    if (AnimationMode) {
        AnimationFileNew(CanvasOwner());
        return;
    }
    if (QuerySaveChanges() == 2)
        return;
    if (ShowMessageEntry(CanvasOwner(), 10, 11, MB_YESNO) == IDYES)
        NewDocument();
}

void FileOpenCommand() {
    if (AnimationMode) {
        AnimationFileOpen(CanvasOwner());
        return;
    }
    if (QuerySaveChanges() == 2)
        return;
    char previous[256];
    Copy256(previous, DocumentPath);
    RecentFilesRequest = 1;
    OpenDocumentDialog(CanvasOwner(), 1);
    RecentFilesRequest = 0;
    if (!SameDocumentPath(previous, DocumentPath))
        FollowDocumentPath();
}

void FileInsertCommand() {
    InsertDocumentDialog(CanvasOwner(), 1);
}

void FileSaveCommand() {
    if (AnimationMode) {
        AnimationFileSave(CanvasOwner());
        return;
    }
    if (!DocumentPath[0]) {
        SaveDocumentAs(CanvasOwner());
        return;
    }
    if (IsUntitledDocument()) {
        FileSaveAsCommand();
        return;
    }
    SaveDocument(CanvasOwner(), DocumentPath);
}

void FileSaveAsCommand() {
    if (AnimationMode) {
        AnimationFileSaveAs(CanvasOwner());
        return;
    }
    char previous[256];
    Copy256(previous, DocumentPath);
    SaveDocumentAs(CanvasOwner());
    if (!SameDocumentPath(previous, DocumentPath))
        FollowDocumentPath();
}

int ConfirmExit() {
    if (QuerySaveChanges() == 2)
        return 0;
    return ShowMessageEntry(MainWindow ? MainWindow : CanvasOwner(), 218, 8, MB_YESNO) == IDYES ? 1 : 0;
}

void CloseMainWindow() {
    if (MainWindow)
        SendMessageA(MainWindow, WM_CLOSE, 0, 0);
}

// ---- Playing from a dump -----------------------------------------------------------------------------
namespace {

void ClosePlayDumpStreams() {
    if (PlayDumpStream)
        std::fclose(PlayDumpStream);
    if (PlayIndexStream)
        std::fclose(PlayIndexStream);
    PlayDumpStream = PlayIndexStream = nullptr;
}

} // namespace

int OpenPlayDumpFiles(const char *path, DocFileHeader *header) {
    ClosePlayDumpStreams();
    if (!path || !path[0] || !header)
        return 0;
    char indexPath[256];
    Copy256(indexPath, path);
    if (!ReplaceFileExtension(indexPath, "DMI", sizeof indexPath))
        return 0;
    FILE *dump = FileOpen(path, "rb");
    FILE *index = dump ? FileOpen(indexPath, "rb") : nullptr;
    // The header replaces the caller's record only when the dump is usable.
    DocFileHeader read{};
    const bool ok = dump && index && ReadPlayDumpHeader(dump, &read) != 0 && AcceptPlayDumpHeader(&read);
    if (!ok) {
        if (dump)
            std::fclose(dump);
        if (index)
            std::fclose(index);
        return 0;
    }
    *header = read;
    PlayDumpStream = dump;
    PlayIndexStream = index;
    return 1;
}

int AcceptPlayDumpHeader(const DocFileHeader *header) {
    if (!header || !(header->flags == 1 || header->flags == 17) || header->pageCount == 0)
        return 0;
    if (!(header->versionMajor == 1 && header->versionMinor == 0)) {
        char line[64];
        std::snprintf(line, sizeof line, "DMP file version different : %d.%d", header->versionMajor,
                      header->versionMinor);
        AppendErrorLog(line);
        return 0;
    }
    return 1;
}

namespace {

// The play panel's range against the pages of the index head just read (count pages from
// first): the play display, or the box naming the pages the dump holds.
void PlayRangeInDump(int count, int first) {
    if (PlayRangeFrom > PlayRangeTo)
        return;
    if (PlayRangeFrom >= first && PlayRangeTo < first + count) {
        // The play panel chooses the range; the rest of the settings are the index head's.
        DocumentPlaySettings.firstPage = static_cast<uint32_t>(PlayRangeFrom);
        DocumentPlaySettings.lastPage = static_cast<uint32_t>(PlayRangeTo);
        OpenPlayDisplay(MainWindow);
        return;
    }
    const int values[2] = {first, first + count - 1};
    char text[256];
    FormatMessageEntryInts(192, values, 2, text, sizeof text);
    BlockCanvasInput();
    MessageBoxA(CanvasOwner(), text, MessageEntry(193), MB_OK);
    StartRefocusTimer();
}

} // namespace

void StartPlayFromDump() {
    if (PlayRangeFrom > PlayRangeTo)
        return;
    int count = 0, first = 0;
    if (!ReadPlayIndexHeader(&count, &first, &DocumentPlaySettings))
        return;
    PlayRangeInDump(count, first);
}

void PlayDocumentDump() {
    if (!PlayDumpPath[0])
        return;
    if (!OpenPlayDumpFiles(PlayDumpPath, &PlayResolutionSettings))
        return;
    int count = 0, first = 0;
    if (!ReadPlayIndexHeader(&count, &first, &DocumentPlaySettings)) {
        ClosePlayDumpStreams();
        return;
    }
    AnimationPlayFlag = (PlayResolutionSettings.flags & kDocFlagAnimation) ? 1 : 0;
    PlayFromListFlag = 0;
    // The head was read just now: the range is checked against it, not read again.
    PlayRangeInDump(count, first);
}

void PlayListEntryDumpPath(char *out) {
    if (!PlayListPath[0]) {
        out[0] = 0;
        return;
    }
    PlayFilePath(out, GetDocumentEditFolder(), PlayListPath, "DMP");
}

void PlayListEntryDump() {
    if (!PlayListPath[0]) {
        BlockCanvasInput();
        ShowMessageEntry(CanvasOwner(), 107, 108, MB_OK);
        StartRefocusTimer();
        return;
    }
    char dump[256];
    PlayListEntryDumpPath(dump);
    FILE *probe = FileOpen(dump, "rb");
    if (!probe) {
        BlockCanvasInput();
        MessageBoxA(CanvasOwner(), MessageEntry(109), PathForDisplay(dump).c_str(), MB_OK);
        StartRefocusTimer();
        return;
    }
    std::fclose(probe);
    if (!OpenPlayDumpFiles(dump, &PlayResolutionSettings))
        return;
    AnimationPlayFlag = (PlayResolutionSettings.flags & kDocFlagAnimation) ? 1 : 0;
    PlayFromListFlag = 1;
    StartPlayFromDump();
}

// ---- Test hooks ----------------------------------------------------------------------------------------
void SetDocumentSaveHookForTests(DocumentSaveHook hook) {
    g_saveHook = hook;
}

void ResetFileCommandStateForTests() {
    g_documentTaken = 0;
    g_knownPasswords.clear();
    g_saveHook = nullptr;
    OpeningStartupDocument = 0;
}
