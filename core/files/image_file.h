// Picture files: a picture held for the imaging kit, loading it with the folder
// fallbacks, the program's own uncompressed HDC format, and saving pictures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/imaging/imaging.h"
#include "platform/types.h"

// A picture held for the imaging kit: file information first, the kit bitmap at +1128.
struct ImageRecord {
    KitFileInfo info;         // +0
    uint8_t reserved64[1064]; // +64 room the kit's file information may grow into
    KitBitmap bitmap;         // +1128
};
static_assert(sizeof(ImageRecord) == 1264);
static_assert(offsetof(ImageRecord, info.width) == 8 && offsetof(ImageRecord, info.height) == 12 &&
              offsetof(ImageRecord, info.bitsPerPixel) == 16 && offsetof(ImageRecord, info.frameCount) == 20);
static_assert(offsetof(ImageRecord, bitmap) == 1128 && offsetof(ImageRecord, bitmap.width) == 1136 &&
              offsetof(ImageRecord, bitmap.height) == 1140 && offsetof(ImageRecord, bitmap.flags) == 1160 &&
              offsetof(ImageRecord, bitmap.palette) == 1164);

// Frees the kit bitmap when it holds pixels, then zeroes the record. A null record is ignored.
void ResetImageRecord(ImageRecord *record);
void FreeImageRecord(ImageRecord *record);

// Which folders LoadImageFile tries after the path as given.
enum ImageLookupOrder : int {
    ImageLookupPicture = 0,    // document clip art, configured clip art, document background
    ImageLookupBackground = 1, // document background, configured background, document clip art
};

// 1 when the picture was loaded into record, else 0. path (a buffer of kPathBufferSize) is
// rewritten to the found place when the picture came from the second or third folder
// tried. The window is not consulted.
int LoadImageFile(HWND window, char *path, ImageRecord *record, int lookupOrder);
// Set by a caller just before LoadImageFile to have that one call open the path as given
// only, without trying the folders; every call clears it again.
extern int ImageLoadDirect;

// Size and frame count of a loaded picture (frame count 1 for pictures the file information
// has no count for; 0 for an empty record).
int ImageRecordWidth(const ImageRecord *record);
int ImageRecordHeight(const ImageRecord *record);
int ImageRecordFrameCount(const ImageRecord *record);

// The kit's painting call for a picture record.
inline int L_PaintDC(HDC dc, const ImageRecord *picture, const RECT *source, const RECT *sourceClip,
                     const RECT *dest, const RECT *destClip, uint32_t rop) {
    return picture ? L_PaintDC(dc, &picture->bitmap, source, sourceClip, dest, destClip, rop)
                   : KIT_ERR_BAD_ARGUMENT;
}

// ---- HDC picture files -------------------------------------------------------------------
// 256-byte header block ("KELMORA HDC File V1.0\r\n", zero-filled), u32 32, u32 width,
// u32 height, then width x height u32 0x00RRGGBB pixels, top row first, rows unpadded.
constexpr size_t kHdcHeaderBlockSize = 256;
constexpr size_t kHdcPixelsOffset = 268;
extern const char kHdcHeaderText[];

// Reads an HDC file into record (whose bitmap must not hold pixels). 1 when read; 0 when
// the file cannot be opened (record untouched) or is short or damaged (record empty).
int ReadHdcFile(const char *path, ImageRecord *record);
// The inclusive rectangle of dc written as an HDC file; 1 when written, 0 when not.
int WriteHdcFromDc(HDC dc, const char *path, const RECT *rect);
// A kit bitmap written as an HDC file; 1 when written, 0 when not.
int WriteHdcFromBitmap(const char *path, const KitBitmap *bitmap);

// ---- Saving pictures -------------------------------------------------------------------------
// The format pictures are saved in, set by the commands that save pictures from the chosen
// filter index of the save list.
enum : int32_t {
    ImageFormatBmp = 1,
    ImageFormatJpeg = 2,
    ImageFormatPcx = 3,
    ImageFormatTga = 4,
    ImageFormatTif = 5,
    ImageFormatHdc = 6,
};
extern int32_t ImageFileFormat;  // ImageFormatJpeg at start
extern int32_t ImageSaveQuality; // 2, handed to the kit
// Non-zero: SaveDcImageFile puts the picture on the clipboard instead of writing a file.
extern int32_t ImageSaveToClipboard;

// The kit's format code for a path's extension (JPEG for anything it does not list).
int ImageFormatFromExtension(const char *path);
// Replaces path's extension by the current format's; other format values leave it. 0 when
// the new name would not fit kPathBufferSize (path unchanged), else 1.
int ApplyImageFileFormatExtension(char *path);
// The inclusive rectangle of dc saved under path (its extension made the format's) in the
// current format, or put on the clipboard. Failures are shown in a message box owned by the
// edit canvas. 1 when saved.
int SaveDcImageFile(HDC dc, char *path, const RECT *rect);
// A kit bitmap saved the same way (never to the clipboard). 1 when saved.
int SaveBitmapImageFile(char *path, const KitBitmap *bitmap);

// File-dialog filter lists, entries separated by '|' until a dialog first uses them.
constexpr size_t kImageFilterListSize = 500;
extern char PictureOpenFilterList[kImageFilterListSize]; // every readable format
extern char PictureSaveFilterList[kImageFilterListSize]; // in ImageFileFormat order
extern int32_t PictureOpenFilterIndex;                   // last chosen, 1 at start
void InitImageKitAndFilters();
