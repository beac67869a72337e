// The imaging kit: picture files read into kit bitmaps and kit bitmaps written back.
//
// Calls return KIT_SUCCESS (1) or one of the negative KIT_ERR_ codes. Pictures are read
// by their content, not their extension: BMP, PNG, JPEG, GIF (first frame), TIFF, PCX and
// Targa (known by its header, having no signature).
// Other formats are recognised where they have a signature and refused with
// KIT_ERR_FORMAT_UNSUPPORTED. Loaded pixels are BGR (24 bits) or BGRA (32 bits), rows
// top first, each row padded to a multiple of 4 bytes, held in a movable memory block.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Format codes, as the program's extension table gives them.
enum : int {
    FILE_PCX = 1,
    FILE_GIF = 2,
    FILE_TIF = 3,
    FILE_TGA = 4,
    FILE_CMP = 5,
    FILE_BMP = 6,
    FILE_JPEG = 10,
    FILE_WMF = 15,
    FILE_EPS = 16,
    FILE_MAC = 51,
    FILE_IMG = 52,
    FILE_MSP = 53,
    FILE_WPG = 54,
    FILE_RAS = 55,
    FILE_PCT = 56,
    FILE_PCD = 57,
    FILE_DXF = 58,
    FILE_FLI = 61,
    FILE_PNG = 75,
    FILE_PSD = 76,
    FILE_FPX = 80,
};

enum : int {
    KIT_SUCCESS = 1,
    KIT_ERR_NO_MEMORY = -1,
    KIT_ERR_FILE_OPEN = -2,  // missing or unreadable file, or a file that cannot be created
    KIT_ERR_FILE_READ = -3,  // the file ends before the picture does
    KIT_ERR_FILE_WRITE = -4, // the disk refused the bytes
    KIT_ERR_FORMAT_UNKNOWN = -5,
    KIT_ERR_FORMAT_UNSUPPORTED = -6, // a known format this kit does not read or write
    KIT_ERR_CORRUPT = -7,
    KIT_ERR_TOO_LARGE = -8, // beyond kKitMaxSide or kKitMaxPixelBytes
    KIT_ERR_BAD_ARGUMENT = -9,
    KIT_ERR_BITS_PER_PIXEL = -10, // a depth the format or the call does not take
};

// Pictures are refused before anything is allocated when a side or the pixel block
// would exceed these.
constexpr int kKitMaxSide = 16384;
constexpr uint32_t kKitMaxPixelBytes = 256u << 20;
// Files larger than this are not read at all.
constexpr uint32_t kKitMaxFileBytes = 256u << 20;

// View perspective: which row the pixel block starts with.
enum : int32_t { KIT_TOP_LEFT = 1, KIT_BOTTOM_LEFT = 2 };
// Colour order of the pixel bytes.
enum : int32_t { KIT_ORDER_RGB = 0, KIT_ORDER_BGR = 1 };
// KitBitmap::flags.
enum : uint32_t {
    KIT_BITMAP_ALLOCATED = 0x1, // pixels holds a block of ours
    KIT_BITMAP_MARKED_COPY = 0x2,
};

// The kit bitmap as the program's picture records embed it: plain bytes, 32-bit handles.
struct KitBitmap {
    uint32_t structSize;     // +0  sizeof(KitBitmap) once filled
    HGLOBAL pixels;          // +4  movable block of height * bytesPerLine bytes
    int32_t width;           // +8
    int32_t height;          // +12
    int32_t bitsPerPixel;    // +16 24 or 32
    int32_t bytesPerLine;    // +20
    int32_t viewPerspective; // +24 KIT_TOP_LEFT or KIT_BOTTOM_LEFT
    int32_t colorOrder;      // +28
    uint32_t flags;          // +32
    HPALETTE palette;        // +36 none for true colour
    int32_t sourceFormat;    // +40 format code of the file it came from, 0 if none
    uint8_t reserved[92];    // +44 room for what the painting and playback calls keep
};
static_assert(sizeof(KitBitmap) == 136, "kit bitmap fills the rest of a 1264-byte picture record");

struct KitFileInfo {
    uint32_t structSize;  // +0
    int32_t format;       // +4  FILE_ code
    int32_t width;        // +8
    int32_t height;       // +12
    int32_t bitsPerPixel; // +16 as stored in the file
    int32_t frameCount;   // +20 1 except for multi-frame GIF and TIFF
    int32_t loopCount;    // +24 GIF loop value: 0 = forever, -1 = no loop extension
    uint32_t fileSize;    // +28
    uint8_t reserved[32]; // +32
};
static_assert(sizeof(KitFileInfo) == 64, "file information has a fixed size");

// Fills info from the file's headers without decoding its pixels. flags is unused.
int L_FileInfo(const char *file, KitFileInfo *info, uint32_t flags);
// Loads the picture (a GIF's first frame, over its background) into bitmap, which is
// overwritten, not freed. bitsPerPixel 32 gives BGRA with the file's transparency, alpha
// 255 where it has none; anything else gives 24 bits, where a picture with alpha comes
// blended onto black (colour x alpha / 255, rounded, no gamma) in every format.
// colorOrder KIT_ORDER_RGB swaps red and blue. flags, callback and userData are unused.
int L_LoadFile(const char *file, KitBitmap *bitmap, int bitsPerPixel, int colorOrder, uint32_t flags,
               void *callback, void *userData);
// L_FileInfo and L_LoadFile from one reading of the file: info is filled, then the picture
// is loaded at the depth it names (32 bits when the file holds 32, else 24). The first
// failure's status is returned; the bitmap is only written when both succeed.
int L_LoadFileWithInfo(const char *file, KitBitmap *bitmap, KitFileInfo *info, int colorOrder);
// Writes a 24- or 32-bit bitmap as format: FILE_BMP (1, 4, 8, 24, 32 bits; fewer bits use
// the picture's own colours when they fit, a fixed palette when not), FILE_PNG (24, 32),
// FILE_JPEG (24, 8 = grey; quality 2..255, lower is better, 0 = default),
// FILE_GIF (8), FILE_TIF (24, 32), FILE_PCX (24 as 3 planes, 32 as 4), FILE_TGA (24, 32).
// 0 bits per pixel means the bitmap's own.
int L_SaveBitmap(const char *file, const KitBitmap *bitmap, int format, int bitsPerPixel, int quality);
// Frees the pixels when flags bit 0 says they are ours; the rest of the bitmap is kept.
int L_FreeBitmap(KitBitmap *bitmap);
// A full copy with pixels of its own; destination is overwritten, not freed.
int L_CopyBitmap(KitBitmap *destination, const KitBitmap *source);

// ---------------------------------------------------------------------------------
// Painting, device bitmaps and in-place changes (bitmap_ops.cpp)

// Paints source (whole bitmap when null; right and bottom exclusive) stretched into
// destination (the source's size at 0,0 when null) through the DC's own transfers. With
// sourceClip only the part of the picture inside it is painted; destinationClip limits
// the painting further. rop is passed on (SRCCOPY as the program uses it).
int L_PaintDC(HDC dc, const KitBitmap *bitmap, const RECT *source, const RECT *sourceClip,
              const RECT *destination, const RECT *destinationClip, DWORD rop);
// A new device bitmap compatible with dc (the screen's when dc is 0) holding a copy of the
// picture; 0 on failure. The kit bitmap stays.
HBITMAP L_ConvertToDDB(HDC dc, const KitBitmap *bitmap);
// As L_ConvertToDDB, but the kit bitmap's pixels pass into the device bitmap: freed.
HBITMAP L_ChangeToDDB(HDC dc, KitBitmap *bitmap);
// A new 24-bit kit bitmap, rows top first, copied from a device bitmap; bitmap is
// overwritten, not freed. palette is unused (true colour).
int L_ConvertFromDDB(HDC dc, KitBitmap *bitmap, HBITMAP device, HPALETTE palette);
// As L_ConvertFromDDB, but the device bitmap passes to the kit: deleted on success.
int L_ChangeFromDDB(HDC dc, KitBitmap *bitmap, HBITMAP device, HPALETTE palette);
// A new 24-bit kit bitmap from a rectangle of any DC (memory DC or the screen DC).
int L_ScreenCaptureBitmap(HDC dc, KitBitmap *bitmap, const RECT *rect);
// In place: mirror left-right, flip top-bottom, invert the colours (alpha kept).
int L_ReverseBitmap(KitBitmap *bitmap);
int L_FlipBitmap(KitBitmap *bitmap);
int L_InvertBitmap(KitBitmap *bitmap);
// In place, to a new size: each side shrinks by area averaging and grows by bilinear
// interpolation. Depth, colour order and view perspective are kept.
int L_ResampleBitmap(KitBitmap *bitmap, int width, int height);
// In place, colour by colour (alpha kept); amounts -1000..1000, 0 leaves the picture.
// Intensity adds amount * 255 / 1000; contrast scales away from 128 by (1000 + amount) /
// 1000; saturation scales HSV saturation the same way; hue turns HSV hue by degrees
// (-360..360).
int L_ChangeBitmapIntensity(KitBitmap *bitmap, int amount);
int L_ChangeBitmapContrast(KitBitmap *bitmap, int amount);
int L_ChangeBitmapHue(KitBitmap *bitmap, int degrees);
int L_ChangeBitmapSaturation(KitBitmap *bitmap, int amount);

// ---------------------------------------------------------------------------------
// Clipboard, display mode and the picture Open dialog (kit_dialog.cpp)

// Puts a copy of the picture on the clipboard as a device bitmap (CF_BITMAP, from which
// CF_DIB is made when asked for), emptying it first; window becomes its owner.
int L_CopyToClipboard(HWND window, const KitBitmap *bitmap);
// The clipboard's picture (CF_DIB, or CF_BITMAP made into one) as a new 24-bit bitmap; the
// bitmap is overwritten, not freed. KIT_ERR_FORMAT_UNKNOWN when the clipboard holds no
// picture or cannot be opened; the BMP reader's checks and caps apply to what it holds.
int L_CopyFromClipboard(HWND window, KitBitmap *bitmap);
// Display-mode bits of the kit: the bits of mask are set to those of value. Painting is
// always exact-colour here, so the bits are only kept. Returns the previous bits.
uint32_t L_SetDisplayMode(uint32_t mask, uint32_t value);

// Parameters of the picture Open dialog: the caller's bitmap and file information receive
// the chosen picture, and the three switches ask for the preview, the picture's details and
// the loading of the chosen picture on OK.
struct KitOpenDialogParams {
    uint32_t structSize;    // sizeof(KitOpenDialogParams); 0 is taken as that
    KitBitmap *bitmap;      // loaded with the chosen picture when loadOnOk (may be null)
    KitFileInfo *fileInfo;  // filled for the chosen picture (may be null)
    int32_t showPreview;    // the selected picture is shown beside the list
    int32_t showFileInfo;   // its size, depth and format are shown under the preview
    int32_t loadOnOk;       // OK loads the chosen picture into bitmap (24 bits)
};
// The picture Open dialog: the common Open dialog (ofn, whose lpfnHook and template it
// sets itself for the call) with a preview of the selected picture. flags is kept for
// the kit's dialog options and not read. KIT_SUCCESS when a file was chosen: ofn's file
// buffer holds its path and, with loadOnOk, bitmap and fileInfo the picture (left empty
// for a file the kit cannot read). 0 when cancelled; a negative error when the dialog
// could not run.
struct OPENFILENAMEA;
int L_DlgFileOpen(HWND owner, OPENFILENAMEA *ofn, KitOpenDialogParams *params, uint32_t flags, void *reserved);
// The dialog's preview part (a child of the Open dialog made from this template) and its
// controls, for tests.
constexpr const char *kKitPreviewTemplate = "KitPicturePreview";
constexpr int kKitPreviewId = 0x5A01;     // the picture, fitted and centred
constexpr int kKitPreviewInfoId = 0x5A02; // "<w> x <h>, <bits> bits", or why there is none

// ---------------------------------------------------------------------------------
// Animation playback (gif_playback.cpp)

// A list of the frames of an animated picture, and a playback composing them into a bitmap.
typedef uint32_t HBITMAPLIST;
typedef uint32_t HPLAYBACK;

// What a playback step reports.
enum : int {
    KIT_PLAYSTATE_FIRST_FRAME = 1, // a pass began: the first frame is in the bitmap
    KIT_PLAYSTATE_NEW_FRAME = 4,   // the next frame is in the bitmap
    KIT_PLAYSTATE_WAITING = 5,     // the frame's own delay runs (see L_CancelPlaybackWait)
    KIT_PLAYSTATE_END = 10,        // the pass is over; the next step starts another
};

// Every frame of an animated GIF (other formats are refused). A damaged file (truncated, a
// frame empty or reaching past the logical screen, an undefined disposal) or one too large
// to play (more than 1024 frames, or frames of more than kKitMaxPixelBytes pixels together)
// is refused whole. bitsPerPixel and colorOrder are unused: the playback's bitmap decides.
int L_LoadBitmapList(const char *file, HBITMAPLIST *list, int bitsPerPixel, int colorOrder);
// The number of frames of the list, or a negative error.
int L_GetBitmapListCount(HBITMAPLIST list);
int L_DestroyBitmapList(HBITMAPLIST list);
// A playback composing the list's frames into bitmap (24 or 32 bits, either perspective and
// colour order, its pixels kept where it is smaller than the logical screen); the bitmap
// must stay until the playback is destroyed. The list may be destroyed first.
int L_CreatePlayback(HPLAYBACK *playback, KitBitmap *bitmap, HBITMAPLIST list);
// One step: a pass starts from the screen's background (clear at 32 bits, its colour at 24)
// with the first frame (state 1); then, after each frame's own delay (state 5 while it runs),
// the frame's disposal and the next frame (state 4); after the last frame state 10, and the
// step after that starts the next pass.
int L_ProcessPlayback(HPLAYBACK playback, int *state);
// The part of the bitmap changed since the rectangle was last cleared (right and bottom
// exclusive; empty when nothing changed); clear non-zero empties it.
int L_GetPlaybackUpdateRect(HPLAYBACK playback, RECT *rect, int clear);
// Ends a running frame delay at once.
int L_CancelPlaybackWait(HPLAYBACK playback);
// flags is unused; the bitmap stays the caller's.
int L_DestroyPlayback(HPLAYBACK playback, uint32_t flags);

// ---------------------------------------------------------------------------------
// Scanning (twain.cpp), on the SANE library: its devices are the sources.

// More results of the scanning calls.
enum : int {
    KIT_ERR_TWAIN_NO_SOURCE = -20, // no scanner is reachable
    KIT_ERR_TWAIN_OPEN = -21,      // the scanner could not be opened
    KIT_ERR_TWAIN_IO = -22,        // the scanner failed while scanning, or its library did
    KIT_ERR_TWAIN_BUSY = -23,      // called while an acquisition runs
    KIT_ERR_USER_ABORT = -24,      // Cancel in the kit's dialog or progress box
};

// Called once per page with the page in the caller's bitmap (24 bits, BGR, rows top first),
// on the calling thread: non-zero asks for the next page, 0 ends the acquisition.
typedef int (*KitTwainCallback)(KitBitmap *bitmap, void *userData);

// The source-selection dialog (template kKitScannerSelectTemplate) listing the scanners:
// KIT_SUCCESS with the choice kept for the next acquisitions, KIT_ERR_USER_ABORT on Cancel.
// Without a scanner it says so in a message box and returns KIT_ERR_TWAIN_NO_SOURCE.
int L_TwainSelect(HWND window);
// Acquires from the chosen scanner (the first when none was chosen): from its document
// feeder page after page when it has one, else one page. Each page is put into bitmap
// (overwritten; a page the callback left allocated is freed before the next one) and
// handed to the callback, until it returns 0, the feeder is empty or Cancel is pressed
// in the progress box (template kKitScanProgressTemplate), shown over window, whose
// top-level window is disabled meanwhile. KIT_SUCCESS, or the first failure, which is
// said in a message box (a missing or unopenable scanner, a device error, a page the kit
// cannot read). flags is kept for the kit's options and not read.
int L_TwainAcquireExt(HWND window, KitBitmap *bitmap, uint32_t flags, KitTwainCallback callback,
                      void *userData);
constexpr const char *kKitScannerSelectTemplate = "KitScannerSelect";
constexpr int kKitScannerListId = 0x5A10; // "<vendor> <model> (<device name>)" each
constexpr const char *kKitScanProgressTemplate = "KitScanProgress";
constexpr int kKitScanProgressTextId = 0x5A11;

// Test hooks (test-only; the program never calls these).
// Options set on the scanner after it is opened, by name: a value in the option's own
// type ("1"/"0", a number, a text). An empty list sets none.
void TwainTestSetOptions(const char *const *nameValuePairs, int pairCount);
// The pages handed to the callback by the last acquisition.
int TwainTestPagesDelivered();
// Makes deviceName the chosen scanner, as the dialog would (empty: none chosen).
void TwainTestChooseSource(const char *deviceName);
