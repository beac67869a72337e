// The page-template library: its slots, its page files, the templates stored in them and the
// whole-library commands.
//
// A library is one fixed-size file of 100 slots (page-file path and thumbnail); each used slot
// names a page file of its own in SYS\PAGESHD. Page files and library bytes come from disk and
// may be damaged or foreign: a library is taken only with its length, header text and count, a
// page file only from the template folder and only through the document's checked page reader,
// and no file outside the template folder is ever deleted, whatever a slot names.
#include "presets/page_templates.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/document/doc_file_format.h"
#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/document/undo.h"
#include "core/files/file_dialogs.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/user/cursor.h"
#include "platform/user/msgbox.h"
#include "presets/library_command_steps.h"
#include "presets/presets.h"
#include "presets/video_stamp_files.h"
#include "render/surfaces.h"

char PageTemplateLibraryPath[256] = {};
HWND PgObjWindow = 0;
int PgObjBackgroundToggle = 0;
int PgObjPickingMode = 0;

namespace {

constexpr size_t kPathBytes = 256;
constexpr size_t kHeaderTextBytes = 256;
constexpr size_t kThumbPixels = size_t{kPageShaderThumbWidth} * kPageShaderThumbHeight;
// The colour of the blank picture's backdrop (MENURES\PgObjBk.JPG).
constexpr uint32_t kBlankBackdrop = 0x3A4A60;
static_assert(kPageShaderThumbBytes == kThumbPixels * 4 && kPageShaderThumbBytes == kThumbnailBytes);
static_assert(kPageShaderFileBytes == kPageShaderHeadBytes + kPageShaderSlots * kPageShaderSlotBytes);

// Message table entries.
constexpr int kCaptionCannotOpen = 3;
constexpr int kClearQuestion = 10;
constexpr int kOpenTitle = 20;
constexpr int kSaveCopyTitle = 23;
constexpr int kCaptionPageFile = 26;
constexpr int kClearCaption = 196;
constexpr int kNewTitle = 232;
constexpr int kCaptionLibrary = 246;
// Dialog options: no read-only box, the folder must exist (and for Open the file too).
constexpr uint32_t kHideReadOnly = 0x4;
constexpr uint32_t kPathMustExist = 0x800;
constexpr uint32_t kFileMustExist = 0x1000;

// The template clipboard of the right-click list: one page (a template only while its chain is
// not empty) and its thumbnail.
PageRecord ClipboardPage = {};
uint32_t ClipboardThumbnail[kThumbPixels] = {};

std::string LibraryPath() {
    if (PageTemplateLibraryPath[0])
        return std::string(PageTemplateLibraryPath, strnlen(PageTemplateLibraryPath, kPathBytes));
    return std::string(GetSysFolder()) + "\\KELMORA.SHP";
}

void SetLibraryPath(const char *path) {
    std::snprintf(PageTemplateLibraryPath, kPathBytes, "%s", path);
}

std::string TemplateFolder() {
    return std::string(GetSysFolder()) + "\\PAGESHD\\";
}

HWND Owner(HWND window) {
    return window ? window : EditCanvasWindow;
}

void ShowPathBox(HWND window, const std::string &path, int caption) {
    ShowLibraryPathBox(Owner(window), path.c_str(), caption);
}

bool FileExists(const char *path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void HeaderText(char (&text)[kHeaderTextBytes]) {
    std::memset(text, 0, sizeof text);
    std::snprintf(text, sizeof text, "KELMORA %s Page Shader File", "Orvane Tavirex");
}

// Length, header text and count: a cut, foreign or damaged file is not a library.
bool LibraryStreamValid(FILE *f) {
    if (std::fseek(f, 0, SEEK_END) != 0 || std::ftell(f) != static_cast<long>(kPageShaderFileBytes) ||
        std::fseek(f, 0, SEEK_SET) != 0)
        return false;
    char expected[kHeaderTextBytes], read[kHeaderTextBytes];
    HeaderText(expected);
    uint8_t count[4];
    return std::fread(read, 1, sizeof read, f) == sizeof read &&
           std::memcmp(read, expected, sizeof read) == 0 && std::fread(count, 1, 4, f) == 4 &&
           (count[0] | count[1] << 8 | count[2] << 16 | uint32_t(count[3]) << 24) ==
               uint32_t(kPageShaderSlots);
}

// A library opened and checked; on failure the box naming it has been shown and nothing is open.
struct LibraryFile {
    FILE *f = nullptr;
    bool quiet = false; // no box: the caller reads while painting
    LibraryFile() = default;
    LibraryFile(const LibraryFile &) = delete;
    LibraryFile &operator=(const LibraryFile &) = delete;
    ~LibraryFile() {
        if (f)
            std::fclose(f);
    }
    bool Open(const std::string &path, const char *mode, HWND window) {
        f = FileOpen(path.c_str(), mode);
        if (!f) {
            if (!quiet)
                ShowPathBox(window, path, kCaptionLibrary);
            return false;
        }
        if (!LibraryStreamValid(f)) {
            std::fclose(f);
            f = nullptr;
            if (!quiet)
                ShowPathBox(window, path, kCaptionCannotOpen);
            return false;
        }
        return true;
    }
    bool Seek(int slot) const {
        const size_t at = kPageShaderHeadBytes + size_t(slot) * kPageShaderSlotBytes;
        return std::fseek(f, static_cast<long>(at), SEEK_SET) == 0;
    }
    // Path (terminated within its field) and, when asked, the thumbnail of a slot.
    bool Read(int slot, char *path, uint32_t *thumbnail) const {
        char field[kPathBytes];
        if (!Seek(slot) || std::fread(field, 1, sizeof field, f) != sizeof field)
            return false;
        field[kPathBytes - 1] = 0;
        if (thumbnail && std::fread(thumbnail, 1, kPageShaderThumbBytes, f) != kPageShaderThumbBytes)
            return false;
        if (path)
            std::memcpy(path, field, sizeof field);
        return true;
    }
    bool Write(int slot, const char *path, const uint32_t *thumbnail) const {
        char field[kPathBytes] = {};
        if (path)
            std::snprintf(field, sizeof field, "%s", path);
        return Seek(slot) && std::fwrite(field, 1, sizeof field, f) == sizeof field &&
               std::fwrite(thumbnail, 1, kPageShaderThumbBytes, f) == kPageShaderThumbBytes;
    }
};

bool ValidSlot(int slot) {
    return slot >= 0 && slot < kPageShaderSlots;
}

// The template page of a page file. A failure is shown once (the page-file path and entry 26),
// except a file that is simply not there when missingQuiet is set.
bool LoadTemplatePage(HWND window, const char *path, PageRecord *page, bool missingQuiet) {
    if (ReadPageShaderPage(path, page))
        return true;
    if (!missingQuiet || FileExists(path))
        ShowPathBox(window, path, kCaptionPageFile);
    return false;
}

// Deletes a slot's page file when it is one of the template folder; true when the path was
// empty or deleted, false (nothing deleted) for any other file on disk.
bool DeleteTemplateFile(const char *path) {
    if (!path[0])
        return true;
    if (IsPageShaderPageFile(path)) {
        DeleteFileA(path);
        return true;
    }
    return !FileExists(path);
}

// Creates a page file and writes the page into it; false when it could not be written whole
// (nothing is left behind then).
bool WriteTemplateFile(const char *path, const PageRecord &page) {
    if (!path[0])
        return false;
    const int fd = _open(path, O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return false;
    const bool written = WritePageToFile(page, fd) == 1;
    if (_close(fd) != 0 || !written) {
        DeleteFileA(path);
        return false;
    }
    return true;
}

// The page's thumbnail block as pixels (black when it has none).
void CopyThumbnailOut(const PageRecord &page, uint32_t *out) {
    std::memset(out, 0, kPageShaderThumbBytes);
    if (!page.thumbnail || GlobalSize(page.thumbnail) < kPageShaderThumbBytes)
        return;
    if (const void *pixels = GlobalLock(page.thumbnail)) {
        std::memcpy(out, pixels, kPageShaderThumbBytes);
        GlobalUnlock(page.thumbnail);
    }
}

bool ClipboardHoldsTemplate() {
    return ClipboardPage.objectHead != 0;
}

// The followed-object handles of copies made from a freed page's objects: each names the copy
// of the object it followed there, or nothing.
void FollowCopies(const std::vector<HGLOBAL> &originals, const std::vector<HGLOBAL> &copies) {
    std::unordered_map<HGLOBAL, HGLOBAL> copyOf;
    for (size_t i = 0; i < originals.size() && i < copies.size(); i++)
        copyOf.emplace(originals[i], copies[i]);
    for (HGLOBAL h : copies) {
        LockedBlock<ObjectRecord> o(h);
        if (!o || !o->link.down.block)
            continue;
        const auto at = copyOf.find(o->link.down.block);
        o->link.down.block = at != copyOf.end() ? at->second : 0;
    }
}

void MakeFilter(char (&filter)[64]) {
    std::snprintf(filter, sizeof filter, "%s Files (*.%s)|*.%s|", "SHP", "SHP", "SHP");
}

// Where the Open and Save-copy dialogs start: the current library, or the SYS folder's libraries.
void DialogStart(char (&path)[kPathBytes]) {
    if (PageTemplateLibraryPath[0])
        std::snprintf(path, sizeof path, "%s", PageTemplateLibraryPath);
    else
        std::snprintf(path, sizeof path, "%s\\*.%s", GetSysFolder(), "SHP");
}

// An empty library written to path; false after the box that names it.
bool CreateEmptyLibrary(HWND window, const char *path) {
    FILE *stream = FileOpen(path, "wb");
    if (!stream) {
        ShowPathBox(window, path, kCaptionPageFile);
        return false;
    }
    SetCursor(LoadCursorA(0, IDC_WAIT));
    WriteEmptyPageShaderFile(window, stream);
    const bool closed = std::fclose(stream) == 0;
    SetCursor(LoadCursorA(0, IDC_ARROW));
    if (!closed || !IsPageShaderLibraryFile(path)) {
        ShowPathBox(window, path, kCaptionPageFile);
        return false;
    }
    return true;
}

// Whether two paths name the same file, exactly or through case and separators.
bool SameLibrary(const std::string &a, const char *b) {
    if (a == b)
        return true;
    char fullA[kPathBytes * 4] = {}, fullB[kPathBytes * 4] = {};
    const DWORD na = GetFullPathNameA(a.c_str(), sizeof fullA, fullA, nullptr);
    const DWORD nb = GetFullPathNameA(b, sizeof fullB, fullB, nullptr);
    return FileExists(a.c_str()) && FileExists(b) && na > 0 && na < sizeof fullA && nb > 0 &&
           nb < sizeof fullB && std::strcmp(fullA, fullB) == 0;
}

// Deletes the page files a library names; the first path that was left alone (a file outside
// the template folder) is shown once.
void DeleteLibraryPageFiles(const std::string &library, HWND window) {
    LibraryFile file;
    if (!file.Open(library, "rb", window))
        return;
    std::string foreign;
    for (int slot = 0; slot < kPageShaderSlots; slot++) {
        char path[kPathBytes];
        if (!file.Read(slot, path, nullptr))
            break;
        if (!DeleteTemplateFile(path) && foreign.empty())
            foreign = path;
    }
    if (!foreign.empty())
        ShowPathBox(window, foreign, kCaptionPageFile);
}

} // namespace

// ---- Library file ------------------------------------------------------------------------------
void SetDefaultPageShaderPath() {
    std::snprintf(PageTemplateLibraryPath, kPathBytes, "%s\\%s", GetSysFolder(), "KELMORA.SHP");
}

int IsPageShaderLibraryFile(const char *path) {
    if (!path || !path[0])
        return 0;
    FILE *f = FileOpen(path, "rb");
    if (!f)
        return 0;
    const bool valid = LibraryStreamValid(f);
    std::fclose(f);
    return valid ? 1 : 0;
}

int MakeBlankPageShaderThumbnail(uint32_t *thumbnail) {
    if (!thumbnail)
        return 1;
    PageRecord page;
    InitPageRecord(&page);
    std::snprintf(page.background.path, sizeof page.background.path, "%s%s%s", GetSysFolder(), "\\MENURES\\",
                  "PgObjBk.JPG");
    RenderPageThumbnail(&page);
    CopyThumbnailOut(page, thumbnail);
    FreePageContents(&page);
    // A page that could not be drawn (the picture missing, no renderer yet) leaves the thumbnail
    // black, which is what a library an earlier version left unfilled holds: a free slot gets the
    // backdrop's colour then, so that a real library is never taken for one.
    if (std::all_of(thumbnail, thumbnail + kThumbPixels, [](uint32_t p) { return p == 0; }))
        std::fill(thumbnail, thumbnail + kThumbPixels, kBlankBackdrop);
    return 1;
}

// The blank picture is drawn off screen: no window of the caller's is needed.
void WriteEmptyPageShaderFile(HWND, FILE *stream) {
    if (!stream)
        return;
    std::vector<uint32_t> blank(kThumbPixels);
    MakeBlankPageShaderThumbnail(blank.data());
    char header[kHeaderTextBytes];
    HeaderText(header);
    const uint8_t count[4] = {uint8_t(kPageShaderSlots), 0, 0, 0};
    std::fwrite(header, 1, sizeof header, stream);
    std::fwrite(count, 1, sizeof count, stream);
    const char path[kPathBytes] = {};
    for (int slot = 0; slot < kPageShaderSlots; slot++) {
        std::fwrite(path, 1, sizeof path, stream);
        std::fwrite(blank.data(), 1, kPageShaderThumbBytes, stream);
    }
}

namespace {

// A slot's path and thumbnail; a library that cannot be read is shown unless quiet.
int ReadSlot(int slot, char *path, uint32_t *thumbnail, bool quiet) {
    if (path)
        path[0] = 0;
    if (thumbnail)
        std::memset(thumbnail, 0, kPageShaderThumbBytes);
    if (!ValidSlot(slot))
        return 0;
    LibraryFile file;
    file.quiet = quiet;
    if (!file.Open(LibraryPath(), "rb", 0))
        return 0;
    if (!file.Read(slot, path, thumbnail)) {
        if (path)
            path[0] = 0;
        if (thumbnail)
            std::memset(thumbnail, 0, kPageShaderThumbBytes);
        if (!quiet)
            ShowPathBox(0, LibraryPath(), kCaptionLibrary);
        return 0;
    }
    return 1;
}

} // namespace

// The default page properties panel reads its template's thumbnail while it paints: a box there
// would paint the panel again and ask again, so this read says nothing.
int ReadPageShaderSlot(int slot, char *path, uint32_t *thumbnail) {
    return ReadSlot(slot, path, thumbnail, true);
}

int ReadPageShaderPath(int slot, char *path) {
    return ReadSlot(slot, path, nullptr, false);
}

int IsPageShaderSlotUsed(int slot) {
    char path[kPathBytes];
    return ReadPageShaderPath(slot, path) && path[0] ? 1 : 0;
}

int WritePageShaderSlot(int slot, const char *path, const uint32_t *thumbnail) {
    if (!ValidSlot(slot))
        return 0;
    std::vector<uint32_t> blank;
    if (!thumbnail) {
        blank.resize(kThumbPixels);
        MakeBlankPageShaderThumbnail(blank.data());
        thumbnail = blank.data();
    }
    LibraryFile file;
    if (!file.Open(LibraryPath(), "r+b", 0))
        return 0;
    if (!file.Write(slot, path, thumbnail)) {
        ShowPathBox(0, LibraryPath(), kCaptionLibrary);
        return 0;
    }
    return 1;
}

int ReadPageShaderGallery(HWND panel, int first, int count, uint32_t *thumbnails) {
    if (!thumbnails || count <= 0)
        return 0;
    std::memset(thumbnails, 0, size_t(count) * kPageShaderThumbBytes);
    const std::string library = LibraryPath();
    if (GetFileAttributesA(library.c_str()) == INVALID_FILE_ATTRIBUTES) {
        FILE *stream = FileOpen(library.c_str(), "wb");
        if (!stream) {
            ShowPathBox(panel, library, kCaptionLibrary);
            return 0;
        }
        WriteEmptyPageShaderFile(panel, stream);
        std::fclose(stream);
    }
    LibraryFile file;
    if (!file.Open(library, "rb", panel))
        return 0;
    for (int k = 0; k < count; k++) {
        const int slot = first + k;
        if (!ValidSlot(slot))
            continue;
        if (!file.Read(slot, nullptr, thumbnails + size_t(k) * kThumbPixels)) {
            std::memset(thumbnails, 0, size_t(count) * kPageShaderThumbBytes);
            ShowPathBox(panel, library, kCaptionLibrary);
            return 0;
        }
    }
    return 1;
}

// ---- Page files --------------------------------------------------------------------------------
int MakePageShaderFileName(char *path) {
    if (!path)
        return 0;
    MakeNumberedFilePath(TemplateFolder().c_str(), "Pgo", "pgo", path);
    return path[0] ? 1 : 0;
}

int IsPageShaderPageFile(const char *path) {
    if (!IsNumberedFileOfFolder(path, TemplateFolder().c_str(), "Pgo", "pgo"))
        return 0;
    // "Pgo", one to four hexadecimal digits, ".pgo".
    const char *name = path + std::strlen(path);
    while (name > path && name[-1] != '\\' && name[-1] != '/')
        name--;
    const size_t digits = std::strlen(name) - 7;
    if (digits < 1 || digits > 4)
        return 0;
    for (size_t i = 0; i < digits; i++)
        if (!std::isxdigit(static_cast<unsigned char>(name[3 + i])))
            return 0;
    return 1;
}

int ReadPageShaderPage(const char *path, PageRecord *page) {
    if (!page)
        return 0;
    std::memset(page, 0, sizeof *page);
    if (!path || !IsPageShaderPageFile(path))
        return 0;
    const int fd = _open(path, O_RDONLY | O_BINARY);
    if (fd < 0)
        return 0;
    // Page files are written in the present layout whatever document is open, and reading one
    // changes nothing of the working page.
    const int oldLayout = DocumentOldLayout;
    const int modified = PageModified;
    DocumentOldLayout = 0;
    PageRecord read;
    const bool ok = ReadPageFromFile(&read, fd) == 1;
    DocumentOldLayout = oldLayout;
    PageModified = modified;
    _close(fd);
    if (!ok)
        return 0;
    read.background.path[sizeof read.background.path - 1] = 0;
    read.backgroundSoundName[sizeof read.backgroundSoundName - 1] = 0;
    *page = read;
    return 1;
}

// ---- Templates ---------------------------------------------------------------------------------
namespace {

// Adds the template page's objects (and with the toggle, or as a page's default template, its
// background) to the working page with their undo steps, and frees the template page. The number
// of objects added.
int ApplyPageShaderPage(PageRecord *page, int asDefault) {
    if (!page)
        return 0;
    const bool background = PgObjBackgroundToggle || asDefault == 1;
    // The backgrounds before and after, for the first undo step: only their background blocks
    // are kept there. A page without a picture is marked, so that undo clears the background.
    PageRecord before = {}, after = {};
    if (background) {
        if (UndoEnabled) {
            CopyPageBackground(&before, &CurrentPage);
            if (!before.background.path[0])
                std::snprintf(before.background.path, sizeof before.background.path, "%s", "blankBackground");
            CopyPageBackground(&after, page);
        }
        CopyPageBackground(&CurrentPage, page);
    }
    const std::vector<HGLOBAL> originals = ChainHandles(page->objectHead);
    HGLOBAL list = CopyPageObjectsSelected(page);
    std::vector<HGLOBAL> copies = ChainHandles(list);
    // The copies come last object first; matched with the originals for their followed objects.
    std::vector<HGLOBAL> inOrder(copies.rbegin(), copies.rend());
    FollowCopies(originals, inOrder);
    FreePageContents(page);
    const int m = static_cast<int>(copies.size());
    for (int i = 0; i < m; i++) {
        HGLOBAL copy = copies[size_t(i)];
        if (UndoEnabled) {
            if (UndoRecord *step =
                    RecordUndoStep(4, CurrentPageNumber, i, i, 5, CurrentPageNumber, 0, m - 1 - i)) {
                step->redo.heldHandle = DuplicateObjectRecord(copy);
                if (i == 0 && PgObjBackgroundToggle) {
                    CopyPageBackground(&step->undo.heldPage, &before);
                    CopyPageBackground(&step->redo.heldPage, &after);
                }
            }
        }
        LockedBlock<ObjectRecord> o(copy);
        if (o) {
            o->next = CurrentPage.objectHead;
            CurrentPage.objectHead = copy;
        }
    }
    InvalidateBackgroundCache();
    PageModified = 1;
    CommitEditedPage(CurrentPageNumber);
    if (asDefault == 0)
        EnterCurrentPage(1);
    return m;
}

} // namespace

int ApplyPageShaderFile(const char *path, int asDefault) {
    PageRecord page;
    if (!LoadTemplatePage(0, path, &page, asDefault == 1))
        return 0;
    ApplyPageShaderPage(&page, asDefault);
    return 1;
}

void ApplyPageShader(int slot, int asDefault) {
    char path[kPathBytes];
    if (!ReadPageShaderPath(slot, path) || !path[0])
        return;
    ApplyPageShaderFile(path, asDefault);
}

int DeletePageShader(int slot) {
    char path[kPathBytes];
    if (!ReadPageShaderPath(slot, path))
        return 1;
    if (!DeleteTemplateFile(path))
        ShowPathBox(0, path, kCaptionPageFile);
    WritePageShaderSlot(slot, "", nullptr);
    return 1;
}

int StoreSelectionAsPageShader(HWND panel, int slot) {
    char old[kPathBytes];
    if (!ReadPageShaderPath(slot, old))
        return 0;
    DeletePageShader(slot);
    PageRecord page;
    InitPageRecord(&page);
    std::vector<HGLOBAL> taken, chosen;
    for (HGLOBAL h : ChainHandles(CurrentPage.objectHead)) {
        bool take = false;
        {
            LockedBlock<ObjectRecord> o(h);
            take = o && (o->flags & ObjectSelected) && (o->groupMask & GroupViewMask);
        }
        if (HGLOBAL copy = take ? DuplicateObjectRecord(h) : 0) {
            taken.push_back(h);
            chosen.push_back(copy);
        }
    }
    // Objects following one another in the selection keep doing so in the template.
    FollowCopies(taken, chosen);
    page.objectHead = LinkChainInOrder(chosen);
    char path[kPathBytes] = {};
    MakePageShaderFileName(path);
    if (PgObjBackgroundToggle)
        page.background = CurrentPage.background;
    RenderPageThumbnail(&page);
    if (!WriteTemplateFile(path, page)) {
        ShowPathBox(panel, path, kCaptionPageFile);
        RefocusCanvasWith(0);
        FreePageContents(&page);
        return 0;
    }
    std::vector<uint32_t> thumbnail(kThumbPixels);
    CopyThumbnailOut(page, thumbnail.data());
    FreePageContents(&page);
    if (!WritePageShaderSlot(slot, path, thumbnail.data())) {
        DeleteFileA(path);
        return 0;
    }
    return 1;
}

int CopyPageShaderToSlot(HWND panel, int source, int target) {
    if (!ValidSlot(source) || !ValidSlot(target) || source == target)
        return 0;
    char from[kPathBytes];
    std::vector<uint32_t> thumbnail(kThumbPixels);
    if (!ReadSlot(source, from, thumbnail.data(), false) || !from[0])
        return 0;
    // The source is read first: a damaged or foreign one leaves the target as it was.
    PageRecord page;
    if (!LoadTemplatePage(panel, from, &page, false))
        return RefocusCanvasWith(0);
    DeletePageShader(target);
    char path[kPathBytes] = {};
    MakePageShaderFileName(path);
    const bool written = WriteTemplateFile(path, page);
    FreePageContents(&page);
    if (!written) {
        ShowPathBox(panel, path, kCaptionPageFile);
        return RefocusCanvasWith(0);
    }
    if (!WritePageShaderSlot(target, path, thumbnail.data())) {
        DeleteFileA(path);
        return 0;
    }
    return 1;
}

int CopyPageShaderToClipboard(int slot) {
    std::memset(ClipboardThumbnail, 0, sizeof ClipboardThumbnail);
    if (ClipboardHoldsTemplate())
        FreePageContents(&ClipboardPage);
    std::memset(&ClipboardPage, 0, sizeof ClipboardPage);
    char path[kPathBytes];
    if (!ReadSlot(slot, path, ClipboardThumbnail, false) || !path[0])
        return 0;
    PageRecord page;
    if (!LoadTemplatePage(0, path, &page, true)) {
        std::memset(ClipboardThumbnail, 0, sizeof ClipboardThumbnail);
        return RefocusCanvasWith(0);
    }
    ClipboardPage = page;
    if (!ClipboardHoldsTemplate())
        FreePageContents(&ClipboardPage);
    return 1;
}

int PastePageShaderFromClipboard(int slot) {
    if (!ClipboardHoldsTemplate() || !ValidSlot(slot))
        return 0;
    char old[kPathBytes];
    if (!ReadPageShaderPath(slot, old))
        return 0;
    DeletePageShader(slot);
    char path[kPathBytes] = {};
    MakePageShaderFileName(path);
    if (!WriteTemplateFile(path, ClipboardPage)) {
        ShowPathBox(0, path, kCaptionPageFile);
        return RefocusCanvasWith(0);
    }
    if (!WritePageShaderSlot(slot, path, ClipboardThumbnail)) {
        DeleteFileA(path);
        return 0;
    }
    return 1;
}

void ForgetPageShaderClipboard() {
    FreePageContents(&ClipboardPage);
    std::memset(&ClipboardPage, 0, sizeof ClipboardPage);
    std::memset(ClipboardThumbnail, 0, sizeof ClipboardThumbnail);
}

// ---- Whole libraries ---------------------------------------------------------------------------
void DeletePageShaderPageFiles() {
    DeleteLibraryPageFiles(LibraryPath(), 0);
}

void CopyPageShaderPageFiles(const char *sourceLibrary) {
    if (!sourceLibrary)
        return;
    LibraryFile source, copy;
    if (!source.Open(sourceLibrary, "rb", 0) || !copy.Open(LibraryPath(), "r+b", 0))
        return;
    std::vector<uint32_t> thumbnail(kThumbPixels), blank;
    std::string foreign;
    for (int slot = 0; slot < kPageShaderSlots; slot++) {
        char from[kPathBytes];
        if (!source.Read(slot, from, thumbnail.data()))
            break;
        if (!from[0])
            continue;
        // Every used slot of the copy names a page file of its own; one whose page cannot be
        // copied becomes free.
        char fresh[kPathBytes] = {};
        if (IsPageShaderPageFile(from)) {
            MakePageShaderFileName(fresh);
            if (fresh[0] && !CopyFileA(from, fresh, FALSE))
                fresh[0] = 0;
        } else if (FileExists(from) && foreign.empty()) {
            foreign = from;
        }
        const uint32_t *picture = thumbnail.data();
        if (!fresh[0]) {
            if (blank.empty()) {
                blank.resize(kThumbPixels);
                MakeBlankPageShaderThumbnail(blank.data());
            }
            picture = blank.data();
        }
        if (!copy.Write(slot, fresh, picture))
            break;
    }
    if (!foreign.empty())
        ShowPathBox(0, foreign, kCaptionPageFile);
}

int NewPageShaderLibrary(HWND panel) {
    char remembered[kPathBytes];
    std::memcpy(remembered, PageTemplateLibraryPath, kPathBytes);
    char path[kPathBytes] = {};
    MakeUntitledLibraryName(path, "SHP");
    char filter[64];
    MakeFilter(filter);
    SaveFileDialog(panel, path, MessageEntry(kNewTitle), filter, kHideReadOnly | kPathMustExist, 1);
    if (!path[0]) {
        std::memcpy(PageTemplateLibraryPath, remembered, kPathBytes);
        return 0;
    }
    if (!LibraryOverwriteAllowed(panel, path))
        return RefocusCanvasWith(0);
    // A library being replaced takes its page files with it.
    if (IsPageShaderLibraryFile(path))
        DeleteLibraryPageFiles(path, panel);
    SetLibraryPath(path);
    return RefocusCanvasWith(CreateEmptyLibrary(panel, path) ? 1 : 0);
}

int OpenPageShaderLibrary(HWND panel) {
    char remembered[kPathBytes];
    std::memcpy(remembered, PageTemplateLibraryPath, kPathBytes);
    char path[kPathBytes];
    DialogStart(path);
    char filter[64];
    MakeFilter(filter);
    OpenFileDialog(panel, path, MessageEntry(kOpenTitle), filter,
                   kHideReadOnly | kPathMustExist | kFileMustExist, 1);
    if (!path[0]) {
        std::memcpy(PageTemplateLibraryPath, remembered, kPathBytes);
        return RefocusCanvasWith(0);
    }
    FILE *f = FileOpen(path, "rb");
    if (!f) {
        SetLibraryPath(path);
        ShowPathBox(panel, path, kCaptionCannotOpen);
        return RefocusCanvasWith(0);
    }
    const bool valid = LibraryStreamValid(f);
    std::fclose(f);
    // A file that is no page-template library would fail every slot: it does not become current.
    if (!valid) {
        std::memcpy(PageTemplateLibraryPath, remembered, kPathBytes);
        ShowPathBox(panel, path, kCaptionCannotOpen);
        return RefocusCanvasWith(0);
    }
    SetLibraryPath(path);
    return RefocusCanvasWith(1);
}

int SavePageShaderLibraryAs(HWND panel) {
    const std::string current = LibraryPath();
    char remembered[kPathBytes];
    std::memcpy(remembered, PageTemplateLibraryPath, kPathBytes);
    char path[kPathBytes];
    DialogStart(path);
    char filter[64];
    MakeFilter(filter);
    SaveFileDialog(panel, path, MessageEntry(kSaveCopyTitle), filter, kHideReadOnly | kPathMustExist, 1);
    // The current library stays current, whatever happens.
    struct Restore {
        const char *remembered;
        ~Restore() { std::memcpy(PageTemplateLibraryPath, remembered, kPathBytes); }
    } restore{remembered};
    if (!path[0])
        return RefocusCanvasWith(0);
    if (!ReplaceFileExtension(path, "SHP", sizeof path)) {
        ShowPathBox(panel, path, kCaptionPageFile);
        return RefocusCanvasWith(0);
    }
    if (FileExists(path)) {
        if (SameLibrary(current, path))
            return 0;
        if (!LibraryOverwriteAllowed(panel, path))
            return RefocusCanvasWith(0);
        // The library being replaced takes its page files with it.
        if (IsPageShaderLibraryFile(path))
            DeleteLibraryPageFiles(path, panel);
    }
    if (!CopyFileA(current.c_str(), path, FALSE)) {
        ShowPathBox(panel, path, kCaptionPageFile);
        return RefocusCanvasWith(0);
    }
    SetLibraryPath(path);
    CopyPageShaderPageFiles(current.c_str());
    return RefocusCanvasWith(1);
}

int ClearPageShaderLibrary(HWND panel) {
    if (MessageBoxA(Owner(panel), MessageEntry(kClearQuestion), MessageEntry(kClearCaption), MB_OKCANCEL) !=
        IDOK)
        return RefocusCanvasWith(0);
    const std::string library = LibraryPath();
    DeleteLibraryPageFiles(library, panel);
    return RefocusCanvasWith(CreateEmptyLibrary(panel, library.c_str()) ? 1 : 0);
}
