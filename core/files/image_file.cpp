// Picture files: the picture record, loading with folder fallbacks, and the HDC format.
#include "core/files/image_file.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/settings/config.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/document/page_store.h"
#include "core/shell/startup.h"
#include "edit/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/file.h"
#include "platform/user/clipboard.h"
#include "platform/user/cursor.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "render/pixel_helpers.h"
#include "render/surfaces.h"

// Loads pictures into an ImageRecord and saves them from a device context or a kit bitmap.
// LoadImageFile tries the given path and then up to three folders, and hands the file to
// ReadHdcFile or to the imaging kit by its extension. The save functions first give the path the
// extension of ImageFileFormat, then write raw HDC pixels or let the kit derive its format from
// that extension. Capturing from a device context can go to the clipboard instead. Loading fails
// silently with 0, while the two picture-saving functions show a box when the capture or the
// writing fails.
const char kHdcHeaderText[] = "KELMORA HDC File V1.0\r\n";

int32_t ImageFileFormat = ImageFormatJpeg;
int32_t ImageSaveQuality = 2;
// Read by SaveDcImageFile, which then writes no file; SaveBitmapImageFile does not look at it.
int32_t ImageSaveToClipboard = 0;
// A writable copy, since a dialog turns the '|' of its filter into zeros in place. The list is
// empty until InitImageKitAndFilters has run.
char PictureOpenFilterList[kImageFilterListSize];
char PictureSaveFilterList[kImageFilterListSize];
// Counts from 1, where 1 is the "All Format" entry. The open dialogs start on it and return it
// unchanged after a cancel.
int32_t PictureOpenFilterIndex = 1;

namespace {

constexpr uint32_t kHdcBitsPerPixel = 32;

// out = folder + "\" + name; 0 when either part is empty or the result does not fit.
int JoinFolderAndName(char *out, const char *folder, const char *name) {
    if (!folder[0] || !name[0])
        return 0;
    const int n = std::snprintf(out, kPathBufferSize, "%s\\%s", folder, name);
    return n > 0 && static_cast<size_t>(n) < kPathBufferSize;
}

// Stores the low byte first whatever the machine's own order, so 0x00112233 is written as 33 22 11
// 00. GetU32 reads the same order back.
void PutU32(uint8_t *at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetU32(const uint8_t *at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// A side and pixel count the kit would also take; bounds every allocation made from a size.
bool SaneSize(int64_t w, int64_t h) {
    // Both sides are tested before the product is formed, so the multiplication sees bounded
    // numbers. The 64-bit parameters keep an unsigned width read from a file positive: 0xFFFFFFFF
    // arrives as 4294967295 and not as -1.
    return w > 0 && h > 0 && w <= kKitMaxSide && h <= kKitMaxSide && w * h * 4 <= int64_t{kKitMaxPixelBytes};
}

// w x h pixels 0x00RRGGBB from a 24- or 32-bit device bitmap at least that large.
bool DevicePixels(HBITMAP device, int w, int h, std::vector<uint32_t> *out) {
    BITMAP bm{};
    // A null device is refused here, so callers may pass the result of a failed creation straight
    // on.
    if (!device || GetObjectA(device, sizeof bm, &bm) != static_cast<int>(sizeof bm) || bm.bmWidth < w ||
        bm.bmHeight < h)
        return false;
    // Sized before the depth is known, so after a false return *out may hold zeros; the result
    // decides, not the vector.
    out->assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    if (bm.bmBitsPixel == 24)
        return BitmapTo32BitPixels(device, w, h, out->data()) != 0;
    if (bm.bmBitsPixel != 32)
        return false;
    // The bitmap can be wider than w and its rows may be padded, so rows are stepped by the
    // bitmap's own byte width while w pixels are taken from each.
    const size_t stride = static_cast<size_t>(bm.bmWidthBytes);
    std::vector<uint8_t> bits(stride * static_cast<size_t>(bm.bmHeight));
    if (GetBitmapBits(device, static_cast<LONG>(bits.size()), bits.data()) != static_cast<LONG>(bits.size()))
        return false;
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = bits.data() + stride * static_cast<size_t>(y);
        uint32_t *dst = out->data() + static_cast<size_t>(w) * static_cast<size_t>(y);
        // The top byte of a 32-bit device pixel has no defined content, so it is masked off to
        // give 0x00RRGGBB.
        for (int x = 0; x < w; ++x)
            dst[x] = GetU32(row + 4 * static_cast<size_t>(x)) & 0x00FFFFFFu;
    }
    return true;
}

// Writes the whole file; a partial file is removed so that no damaged picture is left.
int WriteHdcPixels(const char *path, int w, int h, const std::vector<uint32_t> &pixels) {
    // The buffer starts as zeros, which fills the rest of the header block after the text. Then
    // follow depth, width and height as 32-bit numbers, and the pixels from kHdcPixelsOffset on.
    // ReadHdcFile depends on these same offsets.
    std::vector<uint8_t> bytes(kHdcPixelsOffset + pixels.size() * 4, 0);
    std::memcpy(bytes.data(), kHdcHeaderText, sizeof kHdcHeaderText);
    PutU32(bytes.data() + kHdcHeaderBlockSize, kHdcBitsPerPixel);
    PutU32(bytes.data() + kHdcHeaderBlockSize + 4, static_cast<uint32_t>(w));
    PutU32(bytes.data() + kHdcHeaderBlockSize + 8, static_cast<uint32_t>(h));
    for (size_t i = 0; i < pixels.size(); ++i)
        PutU32(bytes.data() + kHdcPixelsOffset + 4 * i, pixels[i]);
    FILE *file = FileOpen(path, "wb");
    if (!file)
        return 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes and can fail on a full disk even when fwrite reported
    // success, so both results count.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        DeleteFileA(path);
        return 0;
    }
    return 1;
}

} // namespace

void ResetImageRecord(ImageRecord *record) {
    if (!record)
        return;
    // The bitmap must be freed before the record is zeroed, as the zeroing wipes the reference to
    // its pixels.
    L_FreeBitmap(&record->bitmap);
    std::memset(record, 0, sizeof(*record));
}

void FreeImageRecord(ImageRecord *record) {
    ResetImageRecord(record);
}

// A null record and one that was reset both give 0, so callers need no check of their own.
int ImageRecordWidth(const ImageRecord *record) {
    return record ? record->info.width : 0;
}

int ImageRecordHeight(const ImageRecord *record) {
    return record ? record->info.height : 0;
}

int ImageRecordFrameCount(const ImageRecord *record) {
    return record ? record->info.frameCount : 0;
}

// Non-zero limits the next LoadImageFile to the path itself, without the folder search. It holds
// for one call.
int ImageLoadDirect = 0;

// path is read and may be rewritten, so its buffer must hold kPathBufferSize bytes. When nothing
// is found, record keeps the picture it had; once a file is found the old picture is given up,
// even if reading then fails.
int LoadImageFile(HWND, char *path, ImageRecord *record, int lookupOrder) {
    const bool direct = ImageLoadDirect != 0;
    // Cleared before the arguments are checked, so a refused call uses up the request too and it
    // cannot reach a later load.
    ImageLoadDirect = 0;
    if (!path || !path[0] || !record)
        return 0;
    char name[kPathBufferSize] = "";
    GetFileNamePart(name, path);
    const DocSettingsRecord &document = DocumentSettings;
    const DocSettingsRecord &configured = ProgramConfig.document;
    const char *folders[3];
    // The folder of the wanted kind comes first, from the document and then from the program's
    // configuration; the document's folder of the other kind is the last resort.
    if (lookupOrder == ImageLookupBackground) {
        folders[0] = document.backgroundFolder;
        folders[1] = configured.backgroundFolder;
        folders[2] = document.clipartFolder;
    } else {
        folders[0] = document.clipartFolder;
        folders[1] = configured.clipartFolder;
        folders[2] = document.backgroundFolder;
    }
    char found[kPathBufferSize] = "";
    int place = -1;
    // The length test comes before the copy into found, which has a fixed size.
    if (std::strlen(path) < kPathBufferSize && FileReadable(path)) {
        std::strcpy(found, path);
        place = 0;
    }
    // place is 0 for the path itself and 1 to 3 for the folders. With a background lookup,
    // "D:\OLD\SKY.BMP" is sought as "SKY.BMP" in each folder. A hit in the document's background
    // folder gives place 1 and rewrites path; a hit in the clip-art folder gives place 3 and
    // leaves path as it was.
    for (int i = 0; i < 3 && place < 0 && !direct; ++i) {
        char candidate[kPathBufferSize];
        if (JoinFolderAndName(candidate, folders[i], name) && FileReadable(candidate)) {
            std::strcpy(found, candidate);
            place = i + 1;
        }
    }
    if (place < 0)
        return 0;
    // The document now names the picture where it was found, and a save keeps that. The
    // document is not marked modified: drawing a page is not an edit, and the next load
    // finds the picture the same way.
    if (place == 1 || place == 2)
        std::strcpy(path, found);

    L_FreeBitmap(&record->bitmap);
    char extension[kPathBufferSize] = "";
    GetFileExtension(found, extension);
    if (std::strcmp(extension, "HDC") == 0)
        return ReadHdcFile(found, record);
    // One reading of the file gives both the information and the picture.
    if (L_LoadFileWithInfo(found, &record->bitmap, &record->info, KIT_ORDER_BGR) != KIT_SUCCESS) {
        // Resets the information as well, so a failed load does not leave a width or height
        // without a picture.
        FreeImageRecord(record);
        return 0;
    }
    return 1;
}

// The file is read completely before the record is emptied. A file that cannot be opened leaves
// the record alone, while one with unusable content leaves it empty.
int ReadHdcFile(const char *path, ImageRecord *record) {
    if (!path || !record)
        return 0;
    FILE *file = FileOpen(path, "rb");
    if (!file)
        return 0;
    uint8_t head[kHdcPixelsOffset];
    const bool headRead = std::fread(head, 1, sizeof head, file) == sizeof head;
    const uint32_t bits = GetU32(head + kHdcHeaderBlockSize);
    const uint32_t w = GetU32(head + kHdcHeaderBlockSize + 4);
    const uint32_t h = GetU32(head + kHdcHeaderBlockSize + 8);
    std::vector<uint32_t> pixels;
    bool ok = headRead && bits == kHdcBitsPerPixel && SaneSize(w, h);
    if (ok) {
        // The size is checked against the bytes present before anything is allocated.
        const long at = std::ftell(file);
        ok = std::fseek(file, 0, SEEK_END) == 0;
        const long end = std::ftell(file);
        // A 3 x 2 picture needs at least 3 * 2 * 4 = 24 bytes after the header; extra bytes are
        // accepted. The second seek returns to the first pixel after the trip to the end.
        ok = ok && at >= 0 && end - at >= static_cast<long>(w) * static_cast<long>(h) * 4 &&
             std::fseek(file, at, SEEK_SET) == 0;
    }
    if (ok) {
        std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4);
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
        pixels.resize(static_cast<size_t>(w) * h);
        for (size_t i = 0; ok && i < pixels.size(); ++i)
            pixels[i] = GetU32(bytes.data() + 4 * i) & 0x00FFFFFFu;
    }
    std::fclose(file);
    // Runs for good and bad files alike, before the new picture is put into the record.
    FreeImageRecord(record);
    if (!ok)
        return 0;

    const int width = static_cast<int>(w), height = static_cast<int>(h);
    // The device bitmap is made in the display's depth, as 24-bit displays need the pixels
    // repacked while otherwise the 32-bit values are used directly.
    HBITMAP device = DisplayDepth.bitsPerPixel == 24 ? CreateBitmapFromRGB32(pixels.data(), width, height)
                                                     : CreateBitmap(width, height, 1, 32, pixels.data());
    HDC memory = CreateCompatibleDC(CanvasBackSurface.dc);
    // A failed creation of either object is turned into a kit error, so one branch below cleans up
    // for all failures.
    int status = device && memory ? L_ChangeFromDDB(memory, &record->bitmap, device, 0) : KIT_ERR_NO_MEMORY;
    if (memory)
        DeleteDC(memory);
    // The device bitmap is deleted here only on failure; after success the record's bitmap relies
    // on it or has taken it in, and this function leaves it alone.
    if (status != KIT_SUCCESS) {
        if (device)
            DeleteObject(device);
        FreeImageRecord(record);
        return 0;
    }
    // A 24-bit device row carries a padding pixel for odd widths; the picture stays w wide.
    record->bitmap.width = width;
    // The kit did not read this file, so its information is filled in by hand. The depth given is
    // the file's 32 bits, also on a 24-bit display.
    record->info.width = width;
    record->info.height = height;
    record->info.bitsPerPixel = static_cast<int32_t>(kHdcBitsPerPixel);
    record->info.frameCount = 1;
    return 1;
}

int WriteHdcFromDc(HDC dc, const char *path, const RECT *rect) {
    if (!dc || !path || !rect)
        return 0;
    // The rectangle includes its right and bottom edges: left 10 and right 19 make 10 columns. The
    // sums are done in 64 bits so that extreme corners cannot overflow before SaneSize judges
    // them.
    const int64_t w64 = int64_t{rect->right} - rect->left + 1, h64 = int64_t{rect->bottom} - rect->top + 1;
    if (!SaneSize(w64, h64))
        return 0;
    const int w = static_cast<int>(w64), h = static_cast<int>(h64);
    const bool deep = DisplayDepth.bitsPerPixel != 24;
    HDC memory = CreateCompatibleDC(dc);
    // A 24-bit bitmap gets an even width: 5 columns become 6, or 18 bytes a row. The added column
    // is neither painted nor written, since the copy and DevicePixels both work with w.
    HBITMAP device = memory ? CreateBitmap(deep ? w : RoundUpToEven(w), h, 1, deep ? 32 : 24, nullptr) : 0;
    std::vector<uint32_t> pixels;
    bool ok = device != 0;
    if (ok) {
        HGDIOBJ previous = SelectObject(memory, device);
        ok = BitBlt(memory, 0, 0, w, h, dc, rect->left, rect->top, SRCCOPY) != 0;
        // The bitmap has to leave the device context before its bits are read and before it can be
        // deleted.
        SelectObject(memory, previous);
        ok = ok && DevicePixels(device, w, h, &pixels);
    }
    if (device)
        DeleteObject(device);
    if (memory)
        DeleteDC(memory);
    return ok ? WriteHdcPixels(path, w, h, pixels) : 0;
}

// A kit bitmap without allocated pixels is refused. The device bitmap made from it is a temporary
// of this function and is deleted whether or not its pixels could be read.
int WriteHdcFromBitmap(const char *path, const KitBitmap *bitmap) {
    if (!path || !bitmap || !(bitmap->flags & KIT_BITMAP_ALLOCATED) ||
        !SaneSize(bitmap->width, bitmap->height))
        return 0;
    HBITMAP device = L_ConvertToDDB(CanvasBackSurface.dc, bitmap);
    std::vector<uint32_t> pixels;
    const bool ok = DevicePixels(device, bitmap->width, bitmap->height, &pixels);
    if (device)
        DeleteObject(device);
    return ok ? WriteHdcPixels(path, bitmap->width, bitmap->height, pixels) : 0;
}

// ---- Saving pictures -------------------------------------------------------------------------

namespace {

constexpr int kSaveCaptionEntry = 26;
constexpr int kCaptureFailedEntry = 100;

const char kPictureOpenFilters[] =
    "All "
    "Format|*.BMP;*.JPG;*.GIF;*.HDC;*.CAL;*.EPS;*.IMG;*.JFF;*.JTF;*.MSP;*.PCD;*.PIC;*.PCX;*.PSD;*.RAS;*.TGA;"
    "*.TIF;*.WMF;*.WPG|Bitmap BMP|*.BMP|JPEG JPG|*.JPG|GIF GIF|*.GIF|HDC Memory|*.HDC|CAL file|*.CAL|EPS "
    "file|*.EPS|IMG file|*.IMG|JFIF JFF|*.JFF|JFIF JTF|*.JTF|MSP filr|*.MSP|PCD file|*.PCD|PIC "
    "file|*.PIC|PCX "
    "file|*.PCX|PSD Ver3 file|*.PSD|RAS file|*.RAS|TGA file|*.TGA|TIF file|*.TIF|WMF file|*.WMF|WPG "
    "file|*.WPG|";
// Keep this order in step with kFormatExtensions: the dialog's filter index counts from 1, so TIF
// is number 5 here and entry 5 there, and a chosen index can serve as ImageFileFormat.
const char kPictureSaveFilters[] =
    "BMP File|*.BMP|JPG File|*.JPG|PCX File|*.PCX|TGA File|*.TGA|TIF File|*.TIF|HDC File|*.HDC|";
// InitImageKitAndFilters copies both texts whole, so a list that outgrows its buffer must stop the
// build.
static_assert(sizeof kPictureOpenFilters <= kImageFilterListSize &&
              sizeof kPictureSaveFilters <= kImageFilterListSize);

// Indexed by ImageFileFormat. The empty first entry is a filler, because the formats start at 1; a
// new format needs its entry here and in the save filter.
const char *const kFormatExtensions[] = {"", "BMP", "JPG", "PCX", "TGA", "TIF", "HDC"};

struct ExtensionCode {
    const char *extension;
    int code;
};
// JPG is left out because ImageFormatFromExtension answers FILE_JPEG for whatever it does not find
// here.
const ExtensionCode kExtensionCodes[] = {
    {"BMP", FILE_BMP}, {"PCX", FILE_PCX}, {"TGA", FILE_TGA}, {"TIF", FILE_TIF}, {"GIF", FILE_GIF},
    {"CMP", FILE_CMP}, {"WMF", FILE_WMF}, {"EPS", FILE_EPS}, {"MAC", FILE_MAC}, {"IMG", FILE_IMG},
    {"MSP", FILE_MSP}, {"WPG", FILE_WPG}, {"RAS", FILE_RAS}, {"PCT", FILE_PCT}, {"PCD", FILE_PCD},
    {"DXF", FILE_DXF}, {"FLI", FILE_FLI}, {"PNG", FILE_PNG}, {"PSD", FILE_PSD}, {"FPX", FILE_FPX},
};

void ShowSaveFailure(const char *text) {
    MessageBoxA(EditCanvasWindow, text, MessageEntry(kSaveCaptionEntry), MB_OK);
}

void ShowCaptureFailure(int result) {
    char text[512];
    // The message text takes two numbers, and both are given the same kit result.
    const int values[2] = {result, result};
    FormatMessageEntryInts(kCaptureFailedEntry, values, 2, text, sizeof text);
    ShowSaveFailure(text);
}

// The inclusive rectangle captured into a new kit bitmap; failures shown.
bool CaptureRect(HDC dc, const RECT *rect, KitBitmap *bitmap) {
    // The kit's capture leaves out the right and bottom edges, so both are moved out by one: 10 to
    // 19 is passed as 10 to 20 and still covers 10 columns.
    const RECT exclusive{rect->left, rect->top, rect->right + 1, rect->bottom + 1};
    const int result = L_ScreenCaptureBitmap(dc, bitmap, &exclusive);
    if (result != KIT_SUCCESS) {
        L_FreeBitmap(bitmap);
        ShowCaptureFailure(result);
        return false;
    }
    return true;
}

// The format follows from the path's extension and not from ImageFileFormat, so
// ApplyImageFileFormatExtension has to run first. The picture keeps its own depth, and a failure
// is shown here, so callers add no second box.
int SaveWithKit(const char *path, const KitBitmap *bitmap) {
    if (L_SaveBitmap(path, bitmap, ImageFormatFromExtension(path), bitmap->bitsPerPixel, ImageSaveQuality) !=
        KIT_SUCCESS) {
        ShowSaveFailure(PathForDisplay(path).c_str());
        return 0;
    }
    return 1;
}

} // namespace

// A null path or an unknown extension gives FILE_JPEG. HDC is not in the table either, so callers
// must branch off to the HDC writer before asking for a kit format.
int ImageFormatFromExtension(const char *path) {
    char extension[kPathBufferSize] = "";
    if (path)
        GetFileExtension(path, extension);
    for (const ExtensionCode &entry : kExtensionCodes)
        if (strcasecmp(extension, entry.extension) == 0)
            return entry.code;
    return FILE_JPEG;
}

int ApplyImageFileFormatExtension(char *path) {
    if (!path)
        return 0;
    // A format outside the known range counts as success and leaves the path as it is, so the
    // extension already there picks the format.
    if (ImageFileFormat < ImageFormatBmp || ImageFileFormat > ImageFormatHdc)
        return 1;
    return ReplaceFileExtension(path, kFormatExtensions[ImageFileFormat]);
}

int SaveDcImageFile(HDC dc, char *path, const RECT *rect) {
    if (!dc || !path || !rect)
        return 0;
    KitBitmap bitmap{};
    // The clipboard is handled before the path is changed, but a null path is still refused above.
    if (ImageSaveToClipboard) {
        if (!CaptureRect(dc, rect, &bitmap))
            return 0;
        const int copied = L_CopyToClipboard(EditCanvasWindow, &bitmap);
        // The captured bitmap belongs to this function and is freed whether or not the copy
        // worked.
        L_FreeBitmap(&bitmap);
        if (copied != KIT_SUCCESS)
            ShowCaptureFailure(copied);
        return copied == KIT_SUCCESS ? 1 : 0;
    }
    if (!ApplyImageFileFormatExtension(path)) {
        ShowSaveFailure(PathForDisplay(path).c_str());
        return 0;
    }
    // Handled before CaptureRect because the HDC writer reads the device context itself and needs
    // no kit bitmap.
    if (ImageFileFormat == ImageFormatHdc) {
        if (WriteHdcFromDc(dc, path, rect))
            return 1;
        ShowSaveFailure(PathForDisplay(path).c_str());
        return 0;
    }
    if (!CaptureRect(dc, rect, &bitmap))
        return 0;
    const int saved = SaveWithKit(path, &bitmap);
    L_FreeBitmap(&bitmap);
    return saved;
}

int SaveBitmapImageFile(char *path, const KitBitmap *bitmap) {
    if (!path || !bitmap)
        return 0;
    if (!ApplyImageFileFormatExtension(path)) {
        ShowSaveFailure(PathForDisplay(path).c_str());
        return 0;
    }
    // Set after the early returns, so from here on one exit restores the cursor and starts the
    // refocus timer.
    HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
    CanvasInputHold = 1;
    int saved;
    if (ImageFileFormat == ImageFormatHdc) {
        saved = WriteHdcFromBitmap(path, bitmap);
        // WriteHdcFromBitmap fails silently, so the box is shown here; SaveWithKit shows its own.
        if (!saved)
            ShowSaveFailure(PathForDisplay(path).c_str());
    } else {
        saved = SaveWithKit(path, bitmap);
    }
    SetCursor(previous);
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRefocusTimer, 10, nullptr);
    return saved;
}

// Must run before a picture dialog uses the lists. The copies take in the closing zero, and a
// second call brings back the '|' form that a dialog has converted.
void InitImageKitAndFilters() {
    L_SetDisplayMode(1, 1);
    std::memcpy(PictureOpenFilterList, kPictureOpenFilters, sizeof kPictureOpenFilters);
    std::memcpy(PictureSaveFilterList, kPictureSaveFilters, sizeof kPictureSaveFilters);
}
