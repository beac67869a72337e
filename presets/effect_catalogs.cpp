// Effect-picture catalogues: files of 100 slots (found flag and a tinted 59 x 45 thumbnail)
// built once from the picture folders of the SYS folder, so that the strips and panels draw an
// effect's picture with one seek and no decoding.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/document/records.h"
#include "core/files/file_dialogs.h"
#include "core/files/image_file.h"
#include "core/frame/panel_frame.h"
#include "core/settings/config.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "platform/kernel/file.h"
#include "platform/user/cursor.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/effect_catalogs_internal.h"
#include "presets/presets.h"
#include "presets/thumbnail_cells.h"
#include "render/pixel_helpers.h"

// Builds, opens and reads the catalogue files behind the effect strips. A catalogue is a 4-byte
// base number followed by 100 slots, each a 4-byte found flag and a tinted thumbnail. Building
// runs from BuildCatalog through WriteSlot, SourcePath, LoadPicture and ThumbnailPixels; reading
// goes through OpenCatalog and SeekSlot, either for a page of cells or for one slot. The
// CatalogKind rows tell the kinds apart, and these path buffers name the catalogue in use for
// each, with an empty one meaning the default SYSTEM0 file. A missing default file is built when
// it is first needed, so reading can also write to the SYS folder.
char GraphicEffectCatalogPath[256] = {};
char ProgEffectCatalogPath[256] = {};
char ObjectInCatalogPath[256] = {};
char ObjectOutCatalogPath[256] = {};
char PageTypeCatalogPath[256] = {};

namespace {

constexpr int kThumbW = kEffectThumbWidth, kThumbH = kEffectThumbHeight;
// 59 x 45 gives 2655 pixels, or 10620 bytes at four bytes each; with its flag a slot takes 10624
// bytes in the file.
constexpr size_t kThumbPixels = size_t{kThumbW} * kThumbH;
constexpr size_t kThumbBytes = kThumbPixels * 4;
// Open: no read-only box, the path and the file must exist.
constexpr uint32_t kCatalogOpenFlags = 0x1804;

enum class Tint { Green, PageType };

// Where a catalogue's slots 1 to 98 come from.
enum class Source {
    Graphic,  // SYS%05d.JPG of GRAPHEFT
    Numbered, // %03d.PSD, else %03d.JPG, of the kind's folder
    User,     // User%04d.JPG of the document's background folder
};

// One row describes a kind of catalogue. The field current points at that kind's global path
// buffer, which must hold 256 bytes because OpenCatalogCommand copies that many in and out.
struct CatalogKind {
    const char *extension;
    const char *folder; // below the SYS folder
    Source source;
    bool slot1IsDef;
    bool widen; // resampled 60 wide when the display is not 32 bits deep
    Tint tint;
    char *current;
};

const CatalogKind kGraphic{"EFG", "GRAPHEFT",  Source::Graphic,         true,
                           true,  Tint::Green, GraphicEffectCatalogPath};
const CatalogKind kProg{"EFP", "PROGEFT", Source::Numbered, true, false, Tint::Green, ProgEffectCatalogPath};
const CatalogKind kObjectIn{"EFI", "OBJIN", Source::Numbered, false, false, Tint::Green, ObjectInCatalogPath};
const CatalogKind kObjectOut{"EFO", "OBJOUT",    Source::Numbered,    false,
                             false, Tint::Green, ObjectOutCatalogPath};
const CatalogKind kPageType{"EFT", "PAGETYPE",     Source::Numbered,   true,
                            false, Tint::PageType, PageTypeCatalogPath};
// User catalogues share the EFG extension but have no current path, since the file name comes from
// the group number. This row must not reach OpenCatalogCommand, which reads and writes through
// current.
const CatalogKind kUser{"EFG", "", Source::User, true, true, Tint::Green, nullptr};

// BuildEffectCatalogByKind takes these numbers, and DrawEffectCatalogPage passes them on. Any
// other number gives null, and then nothing is built.
const CatalogKind *KindOfNumber(int kind) {
    switch (kind) {
    case 1:
        return &kObjectIn;
    case 2:
        return &kObjectOut;
    case 4:
        return &kPageType;
    default:
        return nullptr;
    }
}

std::string SysFile(const char *name) {
    return std::string(GetSysFolder()) + "\\" + name;
}

std::string DefaultPath(const CatalogKind &kind) {
    return SysFile((std::string("SYSTEM0.") + kind.extension).c_str());
}

std::string CurrentPath(const CatalogKind &kind) {
    if (kind.current && kind.current[0])
        return kind.current;
    return DefaultPath(kind);
}

void SetPath(char *target, const std::string &path) {
    // The target must have room for 256 bytes; a longer path is cut to 255 characters and a
    // terminator.
    std::snprintf(target, 256, "%s", path.c_str());
}

// Paths whose failure was already shown: a panel repaints its thumbnails often, and one box
// per missing file is enough until that file reads again.
std::set<std::string> &ReportedPaths() {
    static std::set<std::string> paths;
    return paths;
}

// The box belongs to the canvas: before there is one (start-up, panels drawn on their own)
// a failed read only gives its result.
void ReportUnreadable(const std::string &path) {
    // The window test comes first, so a failure met before the canvas exists is not noted as shown
    // and can still bring up its box later.
    if (!EditCanvasWindow || !ReportedPaths().insert(path).second)
        return;
    MessageBoxA(EditCanvasWindow, PathForDisplay(path.c_str()).c_str(), MessageEntry(3), MB_OK);
}

// Only the lowest byte counts as brightness, apart from the test for pure white. Green turns 200
// into red 100, green 200, blue 100. PageType turns 150 into red 200, green 150, blue 0; its red
// reaches the cap of 255 from 192 upwards.
uint32_t ApplyTint(uint32_t pixel, Tint tint) {
    const uint32_t b = pixel & 0xFFu;
    if (tint == Tint::Green)
        return (b / 2) << 16 | b << 8 | b / 2;
    if ((pixel & 0x00FFFFFFu) == 0x00FFFFFFu)
        return 0x00FFD400u;
    return std::min<uint32_t>(255u, 4 * b / 3) << 16 | b << 8;
}

bool FileExists(const std::string &path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The source picture of slot n of a catalogue.
std::string SourcePath(const CatalogKind &kind, int slot, int groupBase) {
    const std::string menures = std::string(GetSysFolder()) + "\\MENURES\\";
    // The fixed slots are settled before the kind matters: 0 is NONE, 99 is RND, and 1 is DEF
    // where the row asks for it. The rest are numbered by slot, so slot 12 of the graphic kind is
    // SYS00012.JPG, and slot 7 of user group 300 is User0307.JPG.
    if (slot == 0)
        return menures + "NONE.JPG";
    if (slot == 99)
        return menures + "RND.JPG";
    if (slot == 1 && kind.slot1IsDef)
        return menures + "DEF.JPG";
    char name[300];
    switch (kind.source) {
    case Source::Graphic:
        std::snprintf(name, sizeof name, "%s\\%s\\SYS%05d.JPG", GetSysFolder(), kind.folder, slot);
        return name;
    case Source::User:
        std::snprintf(name, sizeof name, "%s\\User%04d.JPG", DocumentSettings.backgroundFolder,
                      groupBase + slot);
        return name;
    case Source::Numbered:
        break;
    }
    std::snprintf(name, sizeof name, "%s\\%s\\%03d.PSD", GetSysFolder(), kind.folder, slot);
    if (FileExists(name))
        return name;
    // The JPG name is returned without a check; if that file is missing too, loading fails and
    // WriteSlot falls back to NONE.
    std::snprintf(name, sizeof name, "%s\\%s\\%03d.JPG", GetSysFolder(), kind.folder, slot);
    return name;
}

bool LoadPicture(HWND window, const std::string &path, ImageRecord *record, int lookup) {
    char buffer[kPathBufferSize];
    // The loader works on a local buffer, so a path that does not fit with its terminator is
    // refused rather than cut. On failure the record is reset again, and the caller gets it back
    // empty.
    if (path.size() >= sizeof buffer)
        return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    ResetImageRecord(record);
    if (LoadImageFile(window, buffer, record, lookup))
        return true;
    ResetImageRecord(record);
    return false;
}

// The loaded picture as 59 x 45 pixels of 0x00RRGGBB, through a device bitmap of the window's
// display as the strips will show it.
bool ThumbnailPixels(HWND window, ImageRecord *record, bool widen, uint32_t *pixels) {
    const bool deep = DisplayDepth.bitsPerPixel == 32;
    // The extra column is only for the resampling: whichever width is used, 59 pixels of each row
    // are kept.
    const int width = widen && !deep ? kThumbW + 1 : kThumbW;
    if (L_ResampleBitmap(&record->bitmap, width, kThumbH) != KIT_SUCCESS)
        return false;
    HDC dc = GetDC(window);
    HBITMAP device = L_ChangeToDDB(dc, &record->bitmap);
    if (dc)
        ReleaseDC(window, dc);
    if (!device)
        return false;
    bool read = false;
    BITMAP info{};
    if (GetObjectA(device, sizeof info, &info) != 0 && info.bmBitsPixel == 32) {
        // A 32-bit bitmap has no padding between its rows, so a row is bmWidth pixels long. The
        // buffer is sized by that width, and the loop copies the first 59 pixels of each row.
        std::vector<uint32_t> rows(size_t(info.bmWidth) * kThumbH);
        const LONG bytes = static_cast<LONG>(rows.size() * 4);
        if (info.bmWidth >= kThumbW && info.bmHeight >= kThumbH &&
            GetBitmapBits(device, bytes, rows.data()) == bytes) {
            for (int y = 0; y < kThumbH; y++)
                std::memcpy(pixels + size_t(y) * kThumbW, rows.data() + size_t(y) * info.bmWidth,
                            kThumbW * 4);
            read = true;
        }
    } else {
        // Device bitmaps of other depths, and those that cannot be described, go through the
        // converting helper.
        read = BitmapTo32BitPixels(device, kThumbW, kThumbH, pixels) != 0;
    }
    // Every path after the bitmap is made ends here, so it is deleted whether or not its pixels
    // could be read.
    DeleteObject(device);
    return read;
}

bool WriteAll(FILE *stream, const void *bytes, size_t count) {
    return std::fwrite(bytes, 1, count, stream) == count;
}

// One slot: the found flag and the tinted thumbnail. With neither the picture nor NONE
// loadable the slot shows black with flag 0.
bool WriteSlot(HWND window, FILE *stream, const CatalogKind &kind, int slot, int groupBase) {
    // The background lookup serves only the user's own pictures. The fallback to NONE below uses
    // the picture lookup for each kind, because NONE lies under the SYS folder.
    const int lookup = kind.source == Source::User ? ImageLookupBackground : ImageLookupPicture;
    ImageRecord record;
    std::memset(&record, 0, sizeof record);
    uint32_t found = 1;
    bool loaded = LoadPicture(window, SourcePath(kind, slot, groupBase), &record, lookup);
    if (!loaded) {
        // A missing picture leaves flag 0 and borrows the look of NONE. Slot 0 is NONE itself, so
        // it is not tried a second time.
        found = 0;
        loaded =
            slot != 0 && LoadPicture(window, SourcePath(kind, 0, groupBase), &record, ImageLookupPicture);
    }
    std::vector<uint32_t> pixels(kThumbPixels, 0);
    // A failed conversion may have filled part of the buffer, so it is blacked out again. Both
    // tints turn 0 into 0, so black stays black below.
    if (loaded && !ThumbnailPixels(window, &record, kind.widen, pixels.data()))
        std::fill(pixels.begin(), pixels.end(), 0u);
    ResetImageRecord(&record);
    for (uint32_t &p : pixels)
        p = ApplyTint(p, kind.tint);
    return WriteAll(stream, &found, 4) && WriteAll(stream, pixels.data(), kThumbBytes);
}

// Writes the whole catalogue beside path and puts it in place only when complete, so that a
// stopped build never leaves a file that looks like a catalogue.
bool BuildCatalog(HWND window, const std::string &path, const CatalogKind &kind, uint32_t base,
                  int groupBase) {
    if (path.empty())
        return false;
    // The part file lies in the same folder, so the move at the end is a rename on one volume.
    const std::string part = path + ".part";
    FILE *stream = FileOpen(part.c_str(), "w+b");
    if (!stream)
        return false;
    bool written = WriteAll(stream, &base, 4);
    for (int slot = 0; slot < 100 && written; slot++)
        written = WriteSlot(window, stream, kind, slot, groupBase);
    // Closing writes out what is still buffered, so a full disk may show only here; such a file
    // must not replace the old one.
    if (std::fclose(stream) != 0)
        written = false;
    if (written && MoveFileExA(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        // A fresh catalogue may be reported again if it later becomes unreadable.
        ReportedPaths().erase(path);
        return true;
    }
    DeleteFileA(part.c_str());
    return false;
}

// The catalogue opened for reading when it has a catalogue's length; null otherwise.
FILE *OpenCatalog(const std::string &path) {
    FILE *stream = FileOpen(path.c_str(), "rb");
    if (!stream)
        return nullptr;
    // The exact length is the only test of the format; the base number at the start is not
    // compared with anything. The last seek puts the stream back at the beginning.
    if (std::fseek(stream, 0, SEEK_END) != 0 ||
        std::ftell(stream) != static_cast<long>(kEffectCatalogBytes) ||
        std::fseek(stream, 0, SEEK_SET) != 0) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

bool SeekSlot(FILE *stream, int slot) {
    // The first 4 bytes are the base number. With 10624 bytes to a slot, slot 3 starts at 4 + 3 *
    // 10624 = 31876.
    return slot >= 0 && slot < 100 &&
           std::fseek(stream, static_cast<long>(4 + kEffectCatalogSlotBytes * size_t(slot)), SEEK_SET) == 0;
}

// A default catalogue (SYSTEM0 of its kind) that has gone missing is built again before it is
// read, as a page drawn from it would: catalogues are rebuilt whenever their file is missing.
void BuildMissingDefault(HWND window, const std::string &path) {
    if (FileExists(path))
        return;
    // Only a path spelled exactly like a default is rebuilt. Other files, such as SYSTEM100.EFG or
    // a user catalogue, stay missing and the read fails.
    for (const CatalogKind *kind : {&kGraphic, &kProg, &kObjectIn, &kObjectOut, &kPageType})
        if (path == DefaultPath(*kind)) {
            BuildCatalog(window, path, *kind, 0, 0);
            return;
        }
}

// The found flag and thumbnail of a slot of the catalogue at path; a failure is shown.
bool ReadSlot(const std::string &path, int slot, uint32_t *flag, uint32_t *pixels) {
    // No window is at hand, so 0 is passed on, and the thumbnails are then made for the screen's
    // own device context.
    BuildMissingDefault(0, path);
    FILE *stream = OpenCatalog(path);
    if (!stream) {
        ReportUnreadable(path);
        return false;
    }
    uint32_t found = 0;
    std::vector<uint32_t> thumb(kThumbPixels);
    // Flag and pixels are read into locals first, so a short file leaves the caller's buffers
    // untouched.
    const bool read = SeekSlot(stream, slot) && std::fread(&found, 4, 1, stream) == 1 &&
                      std::fread(thumb.data(), 1, kThumbBytes, stream) == kThumbBytes;
    std::fclose(stream);
    if (!read) {
        ReportUnreadable(path);
        return false;
    }
    ReportedPaths().erase(path);
    if (flag)
        *flag = found;
    if (pixels)
        std::memcpy(pixels, thumb.data(), kThumbBytes);
    return true;
}

void DrawPage(HWND window, const std::string &path, int first, int count, ButtonEntry *cells,
              void (*build)(HWND, const std::string &)) {
    if (!cells || count <= 0)
        return;
    FILE *stream = OpenCatalog(path);
    // Only a missing file is built. One that exists but has the wrong length is left alone, and
    // then no cells are drawn and no box appears.
    if (!stream && !FileExists(path)) {
        build(window, path);
        stream = OpenCatalog(path);
    }
    if (!stream)
        return;
    HDC dc = GetDC(window);
    std::vector<uint32_t> pixels(kThumbPixels);
    for (int i = 0; i < count; i++) {
        uint32_t flag = 0;
        // The flag is read only to move on to the pixels. Drawing stops at the first slot that
        // cannot be read: with first 90 and count 18, slots 90 to 99 fill ten cells and the other
        // eight are not drawn.
        if (!SeekSlot(stream, first + i) || std::fread(&flag, 4, 1, stream) != 1 ||
            std::fread(pixels.data(), 1, kThumbBytes, stream) != kThumbBytes)
            break;
        DrawThumbnailCell(dc, cells[i], pixels.data(), kThumbW, kThumbH);
    }
    if (dc)
        ReleaseDC(window, dc);
    std::fclose(stream);
}

// The kind is told from the window's class name, so renaming one of these classes would break the
// link. An unknown class or a null window gives null.
const CatalogKind *KindOfWindow(HWND window) {
    char name[32] = "";
    if (!window || GetClassNameA(window, name, sizeof name) <= 0)
        return nullptr;
    if (std::strcmp(name, "EfftWnd") == 0 || std::strcmp(name, "PgefWnd") == 0)
        return &kProg;
    if (std::strcmp(name, "FontSubWnd") == 0)
        return &kObjectIn;
    if (std::strcmp(name, "OutAniWnd") == 0)
        return &kObjectOut;
    if (std::strcmp(name, "PgtpWnd") == 0)
        return &kPageType;
    return nullptr;
}

// The dialog works on a local copy of the path, and the kind's own path changes only after the
// chosen file has passed OpenCatalog. A cancel or a refused file puts the saved path back and
// returns 0.
int OpenCatalogCommand(HWND window, const CatalogKind &kind) {
    char saved[256];
    std::memcpy(saved, kind.current, sizeof saved);
    char path[256];
    SetPath(path, CurrentPath(kind));
    char filter[64];
    // For EFP this gives "EFP Files (*.EFP)|*.EFP|".
    std::snprintf(filter, sizeof filter, "%s Files (*.%s)|*.%s|", kind.extension, kind.extension,
                  kind.extension);
    OpenFileDialog(window, path, MessageEntry(20), filter, kCatalogOpenFlags, 1);
    if (!path[0]) {
        std::memcpy(kind.current, saved, 256);
        return 0;
    }
    FILE *stream = OpenCatalog(path);
    if (!stream) {
        // A file that is not a catalogue of ours is refused; the strips keep what they show.
        MessageBoxA(window ? window : EditCanvasWindow, PathForDisplay(path).c_str(), MessageEntry(3), MB_OK);
        std::memcpy(kind.current, saved, 256);
        return 0;
    }
    std::fclose(stream);
    std::memcpy(kind.current, path, 256);
    ReportedPaths().erase(path);
    return 1;
}

} // namespace

namespace effect_catalogs {

// The slot is the last two digits: 7 gives 7 and 205 gives 5. Slot 0 holds the NONE picture and
// belongs to effect 0 alone, so 100 or 300 gives slot 1 instead.
int SlotOfEffect(int effect) {
    const int slot = effect % 100;
    return slot == 0 && effect != 0 ? 1 : slot;
}

std::string GraphicThumbnailFile(int effect) {
    if (effect < 0 || effect >= 30000)
        return {};
    char path[300];
    // The file name carries the first number of the hundred: 1234 is in SYSTEM1200.EFG. From 20000
    // on the user files are meant, so 20345 is in USER0300.EFG, at slot 45. Negative numbers and
    // those from 30000 give an empty name.
    if (effect < 20000)
        std::snprintf(path, sizeof path, "%s\\SYSTEM%d.%s", GetSysFolder(), effect / 100 * 100, "EFG");
    else
        std::snprintf(path, sizeof path, "%s\\USER%04d.%s", GetSysFolder(), (effect - 20000) / 100 * 100,
                      "EFG");
    return path;
}

std::string StripCatalogFile(const char *extension, int effect) {
    if (effect < 0)
        return {};
    char path[300];
    // Unlike the graphic files, these are numbered by the hundred itself: effect 234 is in
    // SYSTEM2, where GraphicThumbnailFile would name SYSTEM200.
    std::snprintf(path, sizeof path, "%s\\SYSTEM%d.%s", GetSysFolder(), effect < 100 ? 0 : effect / 100,
                  extension);
    return path;
}

uint32_t TintPixel(uint32_t pixel, int pageType) {
    return ApplyTint(pixel, pageType ? Tint::PageType : Tint::Green);
}

// After this, each path that still cannot be read may show its box once more.
void ForgetReportedCatalogs() {
    ReportedPaths().clear();
}

} // namespace effect_catalogs

void SetDefaultGraphicEffectCatalogPath() {
    // Only the path is set; the file is built later, when a page or a slot is wanted and it is
    // missing.
    SetPath(GraphicEffectCatalogPath, DefaultPath(kGraphic));
}

void SetDefaultProgEffectCatalogPath() {
    SetPath(ProgEffectCatalogPath, DefaultPath(kProg));
}

void BuildGraphicEffectCatalog(HWND window) {
    BuildCatalog(window, CurrentPath(kGraphic), kGraphic, 0, 0);
}

void BuildProgEffectCatalog(HWND window) {
    BuildCatalog(window, CurrentPath(kProg), kProg, 0, 0);
}

// Builds at the caller's path rather than the kind's current one. An unknown kind or an empty or
// null path does nothing.
void BuildEffectCatalogByKind(HWND window, const char *path, int kind) {
    const CatalogKind *row = KindOfNumber(kind);
    if (row && path && path[0])
        BuildCatalog(window, path, *row, 0, 0);
}

int BuildUserEffectCatalog(HWND window, int groupBase) {
    // A group is a whole hundred from 0 to 9900, so the number always fits the four digits of the
    // file name. Group 300 writes USER0300.EFG with base number 20300.
    if (groupBase < 0 || groupBase > 9900 || groupBase % 100 != 0)
        return 0;
    char path[300];
    std::snprintf(path, sizeof path, "%s\\USER%04d.%s", GetSysFolder(), groupBase, "EFG");
    return BuildCatalog(window, path, kUser, static_cast<uint32_t>(20000 + groupBase), groupBase) ? 1 : 0;
}

void RebuildUserEffectCatalogs(HWND window) {
    if (MessageBoxA(window, MessageEntry(212), MessageEntry(213), MB_OKCANCEL) == IDCANCEL)
        return;
    HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
    // The folder looked in is the one the pictures are built from.
    const std::string folder = DocumentSettings.backgroundFolder;
    for (int group = 0; group < 100; group++) {
        bool any = false;
        // One picture numbered 1 to 99 in the hundred is enough, and the search stops at the
        // first. A hundred with none is skipped, and a catalogue it already has stays as it is.
        for (int n = 1; n <= 99 && !any; n++) {
            char name[300];
            std::snprintf(name, sizeof name, "%s\\User%04d.JPG", folder.c_str(), 100 * group + n);
            any = FileExists(name);
        }
        if (any)
            BuildUserEffectCatalog(window, 100 * group);
    }
    SetCursor(previous);
}

// The path handed to the lambda is ignored because the build function works out the same current
// path itself. The lambda captures nothing, which lets it serve as the plain function pointer
// DrawPage takes.
void DrawGraphicEffectCatalogPage(HWND window, int first, int count, ButtonEntry *cells) {
    DrawPage(window, CurrentPath(kGraphic), first, count, cells,
             [](HWND w, const std::string &) { BuildGraphicEffectCatalog(w); });
}

void DrawProgEffectCatalogPage(HWND window, int first, int count, ButtonEntry *cells) {
    DrawPage(window, CurrentPath(kProg), first, count, cells,
             [](HWND w, const std::string &) { BuildProgEffectCatalog(w); });
}

void DrawEffectCatalogPage(HWND strip, int first, int count, ButtonEntry *cells) {
    const CatalogKind *kind = KindOfWindow(strip);
    // Program effect strips are turned away here; their pages come from DrawProgEffectCatalogPage.
    if (!kind || kind == &kProg)
        return;
    if (kind == &kObjectIn)
        DrawPage(strip, CurrentPath(*kind), first, count, cells,
                 [](HWND w, const std::string &p) { BuildEffectCatalogByKind(w, p.c_str(), 1); });
    else if (kind == &kObjectOut)
        DrawPage(strip, CurrentPath(*kind), first, count, cells,
                 [](HWND w, const std::string &p) { BuildEffectCatalogByKind(w, p.c_str(), 2); });
    else
        DrawPage(strip, CurrentPath(*kind), first, count, cells,
                 [](HWND w, const std::string &p) { BuildEffectCatalogByKind(w, p.c_str(), 4); });
}

// The file follows from the effect number, not from the catalogue chosen at the moment, so user
// effects from 20000 on are found as well.
int ReadGraphicEffectThumbnail(int id, uint32_t *pixels) {
    const std::string path = effect_catalogs::GraphicThumbnailFile(id);
    if (path.empty() || !pixels)
        return 0;
    return ReadSlot(path, effect_catalogs::SlotOfEffect(id), nullptr, pixels) ? 1 : 0;
}

int IsGraphicEffectAvailable(int effect) {
    if (effect < 0)
        return 0;
    uint32_t flag = 0;
    // Here the current catalogue is asked, by slot only: effect 1205 looks at slot 5 of whichever
    // file is chosen. A failed read counts as not available.
    return ReadSlot(CurrentPath(kGraphic), effect_catalogs::SlotOfEffect(effect), &flag, nullptr) && flag == 1
               ? 1
               : 0;
}

// For a known strip class the file is named from its extension and the id, and path is ignored: id
// 234 in a "PgtpWnd" reads slot 34 of SYSTEM2.EFT. Other windows use path, and a null or empty one
// gives 0.
int ReadEffectCatalogThumbnail(HWND window, int id, uint32_t *pixels, const char *path) {
    if (id < 0 || !pixels)
        return 0;
    // The caller's path is only read: the strips' own catalogues are named here.
    const CatalogKind *kind = KindOfWindow(window);
    const std::string file =
        kind ? effect_catalogs::StripCatalogFile(kind->extension, id) : std::string(path ? path : "");
    if (file.empty())
        return 0;
    return ReadSlot(file, effect_catalogs::SlotOfEffect(id), nullptr, pixels) ? 1 : 0;
}

// Returns 1 when the kind now uses the chosen file and 0 when its path stayed the same; the four
// commands below do the same for their own kinds. None of them redraws a strip.
int OpenGraphicEffectCatalog(HWND window) {
    return OpenCatalogCommand(window, kGraphic);
}

int OpenProgEffectCatalog(HWND window) {
    return OpenCatalogCommand(window, kProg);
}

int OpenObjectInEffectCatalog(HWND window) {
    return OpenCatalogCommand(window, kObjectIn);
}

int OpenObjectOutEffectCatalog(HWND window) {
    return OpenCatalogCommand(window, kObjectOut);
}

int OpenPageTypeCatalog(HWND window) {
    return OpenCatalogCommand(window, kPageType);
}
