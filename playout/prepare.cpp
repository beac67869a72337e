// Preparing the play files: the open document's On-Air range or a play list's pages, scaled
// to the play size and written into a playback dump and index, with an animation data file
// for every animation page.
//
// Every file a preparation makes is noted; when it fails or is cancelled they are all removed
// again, so no empty or half-written dump, index or animation data file is left to be taken
// for play files later.
#include "playout/prepare.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/files/file_commands.h"
#include "core/files/play_list_editor.h"
#include "core/settings/config.h"
#include "core/settings/data_files.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/progress.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "platform/kernel/file.h"
#include "platform/user/cursor.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "playout/anim_data.h"
#include "playout/packages.h"
#include "playout/playout.h"

namespace {

constexpr int kEditPageWidth = 640;
constexpr int kEditPageHeight = 480;

// The messages of a preparation (message-table entries).
constexpr int kCannotOpenText = 3;
constexpr int kCannotCreateCaption = 7;
constexpr int kCancelledText = 5;
constexpr int kCancelledCaption = 4;
constexpr int kPageUnreadText = 6;
constexpr int kPageUnreadCaption = 46;

// The play size the pages are scaled to; the edit size when the settings hold none.
void PlaySize(int *width, int *height) {
    const int w = PlayResolutionSettings.width, h = PlayResolutionSettings.height;
    const bool usable = w >= 1 && h >= 1;
    *width = usable ? w : kEditPageWidth;
    *height = usable ? h : kEditPageHeight;
}

HWND Owner() {
    return EditCanvasWindow ? EditCanvasWindow : MainWindow;
}

// Truncation toward zero into the range of a 16-bit word.
int16_t ToWord(double v) {
    const double t = std::trunc(v);
    return static_cast<int16_t>(t > INT16_MAX ? INT16_MAX : t < INT16_MIN ? INT16_MIN : t);
}

LONG ToLong(double v) {
    const double t = std::trunc(v);
    return static_cast<LONG>(t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : t);
}

// A page effect's speed for the area ratio k. A negative speed stands for the document's
// default entry and is left as it is, or the page would lose the default's sound.
int16_t ScaledPageSpeed(int16_t speed, double k) {
    if (speed < 0 || k == 1.0)
        return speed;
    if (k < 1.0) {
        const int16_t s = ToWord(speed - 0.5 / k);
        return s < 1 ? 1 : s;
    }
    const int16_t s = ToWord(speed + k / 2 + 0.5);
    return s > 10 ? 10 : s;
}

void ShowPathMessage(int text, const char *path) {
    MessageBoxA(Owner(), MessageEntry(text), PathForDisplay(path).c_str(), MB_OK);
}

void ShowPageUnreadMessage(int page) {
    char caption[256];
    FormatMessageEntryInts(kPageUnreadCaption, &page, 1, caption, sizeof caption);
    MessageBoxA(Owner(), MessageEntry(kPageUnreadText), caption, MB_OK);
}

// Package mode ends on every way out of a preparation.
void LeavePackage() {
    LeavePackageMode();
}

// The files the running preparation made; removed again when it does not succeed.
std::vector<std::string> g_madeFiles;
// How a page loop ended: a message already shown for it, or the one the caller shows.
enum PageFault : int { kFaultNone = 0, kFaultCancelled, kFaultPageUnread, kFaultAnimation, kFaultWrite };
PageFault g_fault = kFaultNone;
int g_faultPage = 0;
// The progress counter and the start of the page loop.
int g_progress = 0;
DWORD g_started = 0;

void NoteMadeFile(const char *path) {
    g_madeFiles.emplace_back(path);
}

void RemoveMadeFiles() {
    for (const std::string &path : g_madeFiles)
        DeleteFileA(path.c_str());
    g_madeFiles.clear();
}

FILE *CreateNoted(const char *path) {
    FILE *file = path && path[0] ? FileOpen(path, "wb") : nullptr;
    if (file)
        NoteMadeFile(path);
    return file;
}

// Closes a written stream; false when its data did not all reach the file.
bool CloseWritten(FILE **file) {
    if (!*file)
        return true;
    const bool flushed = std::fflush(*file) == 0 && !std::ferror(*file);
    const bool closed = std::fclose(*file) == 0;
    *file = nullptr;
    return flushed && closed;
}

// The message a page loop's fault asks for; shown once.
void ShowFault() {
    switch (g_fault) {
    case kFaultCancelled:
    case kFaultAnimation:
        ShowMessageEntry(Owner(), kCancelledText, kCancelledCaption, MB_OK);
        break;
    case kFaultPageUnread:
        ShowPageUnreadMessage(g_faultPage);
        break;
    case kFaultWrite:
        ShowMessageEntry(Owner(), kCannotOpenText, kCannotCreateCaption, MB_OK);
        break;
    case kFaultNone:
        break;
    }
}

// The index head: the banner line, the page count, the first page and the play settings.
bool WriteIndexHead(FILE *index, uint32_t count, uint32_t first, const DocPlaySettings *settings) {
    char banner[kPlayIndexBannerBytes] = {};
    std::snprintf(banner, sizeof banner, kPlayIndexBannerFormat, kDocProductText);
    const uint32_t head[2] = {count, first};
    return std::fwrite(banner, 1, sizeof banner, index) == sizeof banner &&
           std::fwrite(head, 1, sizeof head, index) == sizeof head &&
           WriteDocPlaySettingsStream(index, settings);
}

// The page loop's start: the hold on the canvas, the clock and the progress pop-up.
void BeginPageLoop(int from, int to) {
    CanvasInputHold = 1;
    g_started = GetTickCount();
    ShowPageProgressBar(Owner(), from, to, -1, -1);
}

// The pop-up stays at least the minimum time, then goes; the canvas takes the focus back.
void EndPageLoop() {
    const DWORD elapsed = GetTickCount() - g_started;
    if (elapsed < kPrepareMinimumShowMs)
        Sleep(kPrepareMinimumShowMs - elapsed);
    ClosePageProgressBar();
    PumpPendingMessages();
    Sleep(30);
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRefocusTimer, 10, nullptr);
}

// The one message taken per page: Esc cancels, anything else is dropped.
bool EscTaken() {
    MSG msg;
    if (!PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
        return false;
    return msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE;
}

// The animation document an animation page names: its own path, else its file name in the
// edit folder. False when neither is there.
bool FindAnimationDocument(const PageRecord &page, char (&path)[256]) {
    HGLOBAL handle = page.animationPath;
    char named[kStringFieldBytes] = {};
    CopyStringHandleOut(named, &handle);
    if (!named[0])
        return false;
    if (FileReadable(named)) {
        std::snprintf(path, sizeof path, "%s", named);
        return true;
    }
    char file[256] = {};
    GetFileNamePart(file, named, sizeof file);
    if (!file[0])
        return false;
    const std::string inEditFolder = std::string(GetDocumentEditFolder()) + "\\" + file;
    if (inEditFolder.size() >= sizeof path)
        return false;
    std::memcpy(path, inEditFolder.c_str(), inEditFolder.size() + 1);
    return FileReadable(path);
}

// The data file's name: beside the animation document, or in a package's base folder.
bool AnimationDataPath(const char *document, char (&out)[256]) {
    if (PackageMode) {
        char file[256] = {};
        GetFileNamePart(file, document, sizeof file);
        if (!file[0] || std::snprintf(out, sizeof out, "%s\\%s", PlaybackBaseFolder, file) >= int(sizeof out))
            return false;
    } else {
        std::snprintf(out, sizeof out, "%s", document);
    }
    return ReplaceFileExtension(out, "DMA", sizeof out) == 1;
}

// One page of the loop, already converted: packaged, shown, scaled and written with its
// animation data file. The page stays the caller's.
bool WriteOnePage(FILE *dump, FILE *index, PageRecord *page, int pageNumber) {
    if (PackageMode)
        PackagePageResources(page);
    UpdatePageProgressBar(g_progress);
    ScalePageToPlaySize(page);

    const bool animation = page->pageKind == 1;
    char document[256] = {};
    char dataPath[256] = {};
    const bool named = animation && page->animationPath;
    if (named) {
        if (!FindAnimationDocument(*page, document)) {
            g_fault = kFaultAnimation;
            return false;
        }
        if (!AnimationDataPath(document, dataPath)) {
            g_fault = kFaultWrite;
            return false;
        }
    }
    if (!WritePlayPageBlock(dump, index, page, named ? dataPath : nullptr)) {
        g_fault = kFaultWrite;
        return false;
    }
    if (named) {
        const int fd = _open(document, O_RDONLY | O_BINARY);
        if (fd < 0) {
            g_fault = kFaultAnimation;
            return false;
        }
        FILE *data = CreateNoted(dataPath);
        if (!data) {
            _close(fd);
            ShowPathMessage(kCannotOpenText, dataPath);
            g_fault = kFaultNone;
            return false;
        }
        DiscardAnimationBackground();
        const int result = WriteAnimationDataFile(data, fd);
        DiscardAnimationBackground();
        _close(fd);
        const bool written = CloseWritten(&data);
        if (result == kAnimationDataCancelled) {
            g_fault = kFaultCancelled;
            return false;
        }
        if (result == kAnimationDataUnreadable) {
            g_fault = kFaultPageUnread;
            g_faultPage = pageNumber;
            return false;
        }
        if (result != kAnimationDataWritten || !written) {
            g_fault = kFaultWrite;
            return false;
        }
        PumpPendingMessages();
        Sleep(30);
    }
    return true;
}

// A read or copied page released.
void ReleasePage(PageRecord *page) {
    FreePageContents(page);
    FreeSound(&page->backgroundSound);
}

// The head of a list document: its header (a document of this program), settings record,
// play settings and page count. The record readers follow the header's version words.
bool ReadListDocumentHead(int fd, DocPlaySettings *play, uint32_t *count) {
    DocFileHeader header;
    if (_read(fd, &header, sizeof header) != static_cast<int>(sizeof header) || !IsDocumentHeader(&header))
        return false;
    DocumentVersionMajor = header.versionMajor;
    DocumentVersionMinor = header.versionMinor;
    DocumentOldLayout = header.versionMajor < 2 && header.versionMinor == 0;
    DocumentAnimationFile = (header.flags & kDocFlagAnimation) != 0;
    DocSettingsRecord settings;
    if (_read(fd, &settings, sizeof settings) != static_cast<int>(sizeof settings))
        return false;
    PageRecord &d = settings.defaultPage;
    d.objectHead = d.animationPath = d.thumbnail = 0;
    d.backgroundSound.fileName = 0;
    d.backgroundSound.reader = d.backgroundSound.buffer = 0;
    for (SoundRecord *s : {&d.effects.in.sound, &d.effects.active.sound, &d.effects.out.sound})
        s->fileName = s->reader = s->buffer = 0;
    const bool names = ReadEffectSetNames(&d.effects, fd) > 0;
    FreeEffectSetSounds(&d.effects);
    return names && ReadDocPlaySettings(fd, play) && _read(fd, count, sizeof *count) == sizeof *count &&
           *count <= kDocMaxPages;
}

// The open document's version words, kept while list documents are read.
struct DocumentVersionKeeper {
    int major = DocumentVersionMajor, minor = DocumentVersionMinor;
    int oldLayout = DocumentOldLayout, animationFile = DocumentAnimationFile;
    ~DocumentVersionKeeper() {
        DocumentVersionMajor = major;
        DocumentVersionMinor = minor;
        DocumentOldLayout = oldLayout;
        DocumentAnimationFile = animationFile;
    }
};

// A line's range settled against the document's page count.
void SettleRange(int count, int *first, int *last) {
    if (*first < 1 || *first > count)
        *first = 1;
    if (*last < *first || *last > count)
        *last = count;
}

// Opens a list document for reading once its password (when it has one) was given; the
// message for a document that can't be opened is shown. -1 when not opened.
int OpenListDocument(const char *path) {
    if (!ConfirmDocumentPassword(Owner(), path))
        return -1;
    const int fd = _open(path, O_RDONLY | O_BINARY);
    DocFileHeader header;
    const bool ok = fd >= 0 && _read(fd, &header, sizeof header) == static_cast<int>(sizeof header) &&
                    IsDocumentHeader(&header) && _lseek(fd, 0, SEEK_SET) == 0;
    if (!ok) {
        if (fd >= 0)
            _close(fd);
        ShowPathMessage(kCannotOpenText, path);
        return -1;
    }
    return fd;
}

// The range the play list or the document gives, settled: To at most the pages there are,
// From within 1..To (the whole range when it lies past them).
// The range the list's pages are written for, once settled.
int g_rangeFrom = 1, g_rangeTo = 1;

void SettlePlayRange(int pages, int *from, int *to) {
    *from = GetOnAirFromPage();
    *to = GetOnAirToPage();
    if (*to > pages || *to < 1) {
        *to = pages;
        SetOnAirToPage(*to);
    }
    if (*from < 1 || *from > *to) {
        *from = 1;
        SetOnAirFromPage(*from);
    }
    g_rangeFrom = *from;
    g_rangeTo = *to;
}

// The preparation's save: a modified document is stored so that the files read from disk
// hold what is edited.
void SaveModifiedDocument() {
    if (!IsDocumentModified())
        return;
    if (!DocumentPath[0])
        SaveDocumentAs(Owner());
    else if (!IsUntitledDocument())
        SaveDocument(Owner(), DocumentPath);
    else if (GetPageCount() >= 1)
        FileSaveAsCommand();
}

struct WaitCursor {
    HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
    ~WaitCursor() { SetCursor(previous); }
};

} // namespace

// ==== Scaling ===================================================================================
void ScaleObjectEffectTiming(ObjectRecord *object, double factor) {
    if (!object || !(factor > 0))
        return;
    for (EffectDescriptor *e : {&object->effects.in, &object->effects.out}) {
        if (e->code == 0)
            continue;
        int step = ToWord(e->step / factor);
        step = step > 64 ? 64 : step < 4 ? 4 : step;
        e->step = static_cast<int16_t>(step);
        e->delay = ToWord(e->delay / factor);
    }
}

void ScalePageToPlaySize(PageRecord *page) {
    if (!page)
        return;
    int w = 0, h = 0;
    PlaySize(&w, &h);
    const double sx = double(w) / kEditPageWidth, sy = double(h) / kEditPageHeight, k = sx * sy;
    if (page->effects.in.code != 0)
        page->effects.in.speed = ScaledPageSpeed(page->effects.in.speed, k);
    if (page->effects.out.code > 0)
        page->effects.out.speed = ScaledPageSpeed(page->effects.out.speed, k);
    const double f = k < 1 ? k + 0.9 * (1 - k) : k > 1 ? k - 0.5 * (k - 1) : 1.0;
    for (HGLOBAL handle : ChainHandles(page->objectHead)) {
        LockedBlock<ObjectRecord> o(handle);
        if (!o)
            break;
        RECT r;
        GetObjectRect(o.get(), &r);
        const RECT scaled{ToLong(r.left * sx), ToLong(r.top * sy), ToLong(r.right * sx),
                          ToLong(r.bottom * sy)};
        SetObjectBounds(o.get(), &scaled);
        ScaleObjectEffectTiming(o.get(), f);
    }
}

int SetPageSizeToPlaySize() {
    int w = 0, h = 0;
    PlaySize(&w, &h);
    PageSize = SIZE{w, h};
    return 1;
}

int ResetPageSize() {
    PageSize = SIZE{kEditPageWidth, kEditPageHeight};
    return 1;
}

int WritePlayThumbnailBlock(FILE *index, HGLOBAL thumbnail) {
    return WriteThumbnailStream(thumbnail, index);
}

// ==== The open document =========================================================================
int WriteDocumentPages(FILE *dump, FILE *index, int from, int to) {
    PreparingPlayFiles = 1;
    g_fault = kFaultNone;
    BeginPageLoop(from, to);
    bool ok = WriteIndexHead(index, static_cast<uint32_t>(to - from + 1), static_cast<uint32_t>(from),
                             &DocumentPlaySettings);
    if (!ok)
        g_fault = kFaultWrite;
    for (int p = from; ok && p <= to; p++) {
        PageRecord page{};
        if (!PageListGetPage(&PageStore, &page, p)) {
            g_fault = kFaultPageUnread;
            g_faultPage = p;
            ok = false;
            break;
        }
        ConvertFollowedObjectRefs(page.objectHead, 1);
        ok = WriteOnePage(dump, index, &page, p);
        ReleasePage(&page);
        if (!ok)
            break;
        g_progress++;
        if (EscTaken()) {
            g_fault = kFaultCancelled;
            ok = false;
        }
    }
    EndPageLoop();
    ShowFault();
    PreparingPlayFiles = 0;
    return ok ? 1 : -1;
}

int PreparePlayFiles() {
    CommitEditedPage(CurrentPageNumber);
    const int pages = GetPageCount();
    if (pages < 1) {
        LeavePackage();
        return 0;
    }
    if (!PlayDumpPath[0] || !PlayIndexPath[0])
        SetPlayDumpNamesFromDocument();
    int from = 1, to = 1;
    SettlePlayRange(pages, &from, &to);

    g_madeFiles.clear();
    FILE *dump = CreateNoted(PlayDumpPath);
    FILE *index = dump ? CreateNoted(PlayIndexPath) : nullptr;
    if (!dump || !index || (PackageMode && !OpenPackageResourceIndex(0))) {
        CloseWritten(&dump);
        CloseWritten(&index);
        RemoveMadeFiles();
        ShowMessageEntry(Owner(), kCannotOpenText, kCannotCreateCaption, MB_OK);
        LeavePackage();
        return 0;
    }
    int result;
    {
        WaitCursor wait;
        SetPageSizeToPlaySize();
        g_progress = from;
        result = WritePlayDumpHeader(dump, 1, 1, 0, static_cast<uint32_t>(to - from + 1)) ? 1 : -1;
        if (result == 1)
            result = WriteDocumentPages(dump, index, from, to);
        else
            ShowMessageEntry(Owner(), kCannotOpenText, kCannotCreateCaption, MB_OK);
        const bool closed = CloseWritten(&dump) & CloseWritten(&index);
        if (result == 1 && !closed) {
            ShowMessageEntry(Owner(), kCannotOpenText, kCannotCreateCaption, MB_OK);
            result = -1;
        }
        ResetPageSize();
        if (PackageMode)
            FinishPackage();
        LeavePackage();
    }
    Sleep(100);
    if (result != 1) {
        RemoveMadeFiles();
        return 0;
    }
    g_madeFiles.clear();
    return 1;
}

// ==== Play lists ================================================================================
int CountPlayListPages(FILE *list) {
    if (!list || std::fseek(list, 0, SEEK_SET) != 0)
        return -1;
    DocumentVersionKeeper versions;
    const int preparing = PreparingPlayFiles;
    PreparingPlayFiles = 1;
    long long total = 0;
    int result = 0;
    for (;;) {
        PlayListLine line;
        const int read = ReadPlayListLine(list, &line);
        if (read == 0)
            break;
        if (read < 0) {
            ShowPathMessage(kCannotOpenText, PlayListPath);
            result = -1;
            break;
        }
        const int fd = OpenListDocument(line.path);
        if (fd < 0) {
            result = -1;
            break;
        }
        DocPlaySettings play;
        uint32_t count = 0;
        const bool head = ReadListDocumentHead(fd, &play, &count);
        _close(fd);
        if (!head) {
            ShowPathMessage(kCannotOpenText, line.path);
            result = -1;
            break;
        }
        int first = line.firstPage, last = line.lastPage;
        SettleRange(static_cast<int>(count), &first, &last);
        total += last - first + 1;
        if (total > static_cast<long long>(kDocMaxPages)) {
            ShowPathMessage(kCannotOpenText, PlayListPath);
            result = -1;
            break;
        }
    }
    PreparingPlayFiles = preparing;
    return result < 0 ? -1 : static_cast<int>(total);
}

int WriteListDocumentPages(FILE *dump, FILE *index, int document, int firstDocument, int *runningPage,
                           int firstPage, int lastPage) {
    PreparingPlayFiles = 1;
    g_fault = kFaultNone;
    DocPlaySettings play;
    uint32_t count = 0;
    int result = kListDocumentWritten;
    const int from = g_rangeFrom, to = g_rangeTo;
    if (!ReadListDocumentHead(document, &play, &count)) {
        g_fault = kFaultPageUnread;
        g_faultPage = 1;
        result = kListDocumentFailed;
    }
    int first = firstPage, last = lastPage;
    SettleRange(static_cast<int>(count), &first, &last);
    if (result == kListDocumentWritten && firstDocument &&
        !WriteIndexHead(index, static_cast<uint32_t>(to - from + 1), static_cast<uint32_t>(from), &play)) {
        g_fault = kFaultWrite;
        result = kListDocumentFailed;
    }
    for (int p = 1; result == kListDocumentWritten && p <= last; p++) {
        if (p >= first && ++*runningPage > to) {
            result = kListRangeComplete;
            break;
        }
        PageRecord page{};
        if (ReadPageFromFile(&page, document) < 0) {
            g_fault = kFaultPageUnread;
            g_faultPage = p;
            result = kListDocumentFailed;
            break;
        }
        if (p < first || *runningPage < from) {
            ReleasePage(&page);
            continue;
        }
        ConvertFollowedObjectRefs(page.objectHead, 1);
        const bool ok = WriteOnePage(dump, index, &page, p);
        ReleasePage(&page);
        if (!ok) {
            result = kListDocumentFailed;
            break;
        }
        g_progress++;
        if (EscTaken()) {
            g_fault = kFaultCancelled;
            result = kListDocumentFailed;
        }
    }
    ShowFault();
    PreparingPlayFiles = 0;
    return result;
}

int PreparePlayFilesFromList() {
    CommitEditedPage(CurrentPageNumber);
    SaveModifiedDocument();
    g_madeFiles.clear();
    DocumentVersionKeeper versions;

    FILE *list = PlayListPath[0] ? FileOpen(PlayListPath, "rb") : nullptr;
    if (!list) {
        ShowPathMessage(kCannotOpenText, PlayListPath);
        LeavePackage();
        return 0;
    }
    FILE *dump = CreateNoted(PlayListDumpPath);
    FILE *index = dump ? CreateNoted(PlayListIndexPath) : nullptr;
    auto fail = [&](bool message, const char *path) {
        std::fclose(list);
        CloseWritten(&dump);
        CloseWritten(&index);
        RemoveMadeFiles();
        if (message)
            ShowPathMessage(kCannotOpenText, path);
        LeavePackage();
        return 0;
    };
    if (!dump || !index)
        return fail(true, dump ? PlayListIndexPath : PlayListDumpPath);
    const int total = CountPlayListPages(list);
    if (total < 1)
        return fail(false, nullptr);
    std::fclose(list);
    list = nullptr;
    if (EditCanvasWindow)
        UpdateWindow(EditCanvasWindow);
    if (PackageMode && !OpenPackageResourceIndex(1)) {
        CloseWritten(&dump);
        CloseWritten(&index);
        RemoveMadeFiles();
        ShowMessageEntry(Owner(), kCannotOpenText, kCannotCreateCaption, MB_OK);
        LeavePackage();
        return 0;
    }
    int from = 1, to = 1;
    SettlePlayRange(total, &from, &to);

    int last = kListDocumentWritten;
    {
        WaitCursor wait;
        SetPageSizeToPlaySize();
        const bool headerWritten = WritePlayDumpHeader(dump, 1, 1, 0, static_cast<uint32_t>(total)) != 0;
        if (!headerWritten)
            ShowMessageEntry(Owner(), kCannotOpenText, kCannotCreateCaption, MB_OK);
        list = FileOpen(PlayListPath, "rb");
        g_progress = from;
        BeginPageLoop(from, to);
        int running = 0;
        bool firstLine = true;
        while (headerWritten && list) {
            PlayListLine line;
            const int read = ReadPlayListLine(list, &line);
            if (read <= 0) {
                // The list was counted whole: a line that no longer reads is a changed list.
                if (read < 0) {
                    ShowPathMessage(kCannotOpenText, PlayListPath);
                    last = kListDocumentFailed;
                }
                break;
            }
            const int fd = OpenListDocument(line.path);
            if (fd < 0) {
                last = kListDocumentFailed;
                break;
            }
            last =
                WriteListDocumentPages(dump, index, fd, firstLine, &running, line.firstPage, line.lastPage);
            _close(fd);
            firstLine = false;
            if (last != kListDocumentWritten)
                break;
        }
        // Fewer pages than the head announces: the list changed while it was written.
        if (!headerWritten || !list) {
            last = kListDocumentFailed;
        } else if (last != kListDocumentFailed && running < to) {
            ShowPathMessage(kCannotOpenText, PlayListPath);
            last = kListDocumentFailed;
        }
        EndPageLoop();
        if (list)
            std::fclose(list);
        else
            ShowPathMessage(kCannotOpenText, PlayListPath);
        const bool closed = CloseWritten(&dump) & CloseWritten(&index);
        if (last != kListDocumentFailed && !closed) {
            ShowMessageEntry(Owner(), kCannotOpenText, kCannotCreateCaption, MB_OK);
            last = kListDocumentFailed;
        }
        ResetPageSize();
        std::snprintf(PlayerDumpPath, sizeof PlayerDumpPath, "%s", PlayListDumpPath);
        std::snprintf(PlayerIndexPath, sizeof PlayerIndexPath, "%s", PlayListIndexPath);
        if (PackageMode)
            FinishPackage();
        LeavePackage();
    }
    if (last == kListDocumentFailed) {
        RemoveMadeFiles();
        return 0;
    }
    g_madeFiles.clear();
    return 1;
}

int CountMultiFilePages() {
    if (IsDocumentModified()) {
        if (!DocumentPath[0])
            std::snprintf(DocumentPath, sizeof DocumentPath, "%s", "NoName.EDT");
        SaveDocumentAs(Owner());
    }
    if (!EditMultiFileList())
        return 0;
    FILE *list = PlayListPath[0] ? FileOpen(PlayListPath, "rb") : nullptr;
    if (!list) {
        ShowPathMessage(kCannotOpenText, PlayListPath);
        return 0;
    }
    const int count = CountPlayListPages(list);
    std::fclose(list);
    return count < 0 ? 0 : count;
}
