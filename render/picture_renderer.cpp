/*
 * Draws a picture onto a device context, mixed with what is already there. Both public drawing
 * functions lead to DrawPicture, which gets and adjusts the picture, paints its crop at the final
 * size into a memory bitmap and reads the bits back, then reads the target area as background,
 * composes the two in plain buffers, adds the bevel and copies the result out. One memory bitmap
 * serves these steps in turn, so its bits must be read before the next paint. Small owner types
 * release pictures and palettes on early returns too.
 */
#include "render/picture_renderer.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/error_log.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "effects/effects.h"
#include "platform/gdi/gdi.h"
#include "platform/user/msgbox.h"
#include "render/memory_dc.h"
#include "render/picture_bevel.h"
#include "render/picture_composition.h"
#include "render/picture_fill.h"

namespace {

// No pixel buffer of one call is larger than this; a larger area counts as memory not had.
constexpr int64_t kMaxBufferBytes = int64_t(1) << 28;

// A picture this call loaded itself, released on every way out.
struct OwnedPicture {
    ImageRecord record;
    // Goes true after ResetImageRecord and before the load, so what a failed load leaves is
    // released as well. The record has no initial value of its own and must be reset first.
    bool held = false;
    ~OwnedPicture() {
        if (held)
            FreeImageRecord(&record);
    }
};

// A memory DC with a device bitmap of the target's format selected.
struct MemoryBitmap : MemoryDc {
    MemoryBitmap(HDC target, int rowWidth, int h) {
        Attach(target, CreateCompatibleBitmap(target, rowWidth, h));
    }
};

// The picture's palette selected into a DC while the picture is painted, put back before
// the DC goes.
struct SelectedPalette {
    HDC dc = 0;
    HPALETTE previous = 0;
    bool selected = false;

    SelectedPalette(HDC into, HPALETTE palette) : dc(into) {
        if (!palette)
            return;
        previous = SelectPalette(dc, palette, FALSE);
        selected = true;
    }
    ~SelectedPalette() { Restore(); }
    SelectedPalette(const SelectedPalette &) = delete;
    SelectedPalette &operator=(const SelectedPalette &) = delete;
    // Clearing selected lets DrawPicture restore early, after which the destructor finds nothing
    // to do. The object has to be declared after the owner of its DC, so that it is destroyed
    // first.
    void Restore() {
        if (selected)
            SelectPalette(dc, previous, FALSE);
        selected = false;
    }
};

std::unique_ptr<uint8_t[]> Buffer(int64_t bytes, bool zeroed) {
    // A size out of range and a failed allocation both come back as null, so callers have one
    // thing to test. The limit also keeps sizes within the LONG passed to GetBitmapBits.
    if (bytes <= 0 || bytes > kMaxBufferBytes)
        return nullptr;
    const size_t n = static_cast<size_t>(bytes);
    return std::unique_ptr<uint8_t[]>(zeroed ? new (std::nothrow) uint8_t[n]()
                                             : new (std::nothrow) uint8_t[n]);
}

// Reads the bitmap's bits into a buffer of bytes; what the bitmap does not fill stays zero.
// Buffers read this way are wholly overwritten, so they are not cleared beforehand.
void ReadBits(HBITMAP bitmap, int64_t bytes, uint8_t *buffer) {
    const LONG got = GetBitmapBits(bitmap, static_cast<LONG>(bytes), buffer);
    const int64_t filled = got > 0 ? got : 0;
    if (filled < bytes)
        std::memset(buffer + filled, 0, static_cast<size_t>(bytes - filled));
}

// Loads the mask picture and stretches it to w x h into mask; false when there is none.
bool ReadMaskPicture(HDC target, int number, int w, int h, int rowWidth, int64_t bytes,
                     std::unique_ptr<uint8_t[]> &mask) {
    OwnedPicture picture;
    ResetImageRecord(&picture.record);
    picture.held = true;
    if (!LoadEffectMaskPicture(number, &picture.record))
        return false;
    std::unique_ptr<uint8_t[]> buffer = Buffer(bytes, false);
    if (!buffer)
        return false;
    MemoryBitmap memory(target, rowWidth, h);
    if (!memory.Ready())
        return false;
    SelectedPalette palette(memory.dc, picture.record.bitmap.palette);
    const RECT source{0, 0, picture.record.bitmap.width, picture.record.bitmap.height};
    const RECT dest{0, 0, w, h};
    L_PaintDC(memory.dc, &picture.record.bitmap, &source, nullptr, &dest, nullptr, SRCCOPY);
    ReadBits(memory.bitmap, bytes, buffer.get());
    // Handed over only once filled. After a failure mask stays null, and DrawPicture goes on
    // without a mask instead of giving up.
    mask = std::move(buffer);
    return true;
}

// Works on the bitmap itself, so a picture given by the caller keeps the changes. A setting of 0
// skips its step, and inversion comes last, so it acts on the colours already adjusted.
void AdjustPicture(KitBitmap *bitmap, const ImageFillRecord &fill, int flags) {
    if (flags & PictureMirror)
        L_ReverseBitmap(bitmap);
    if (flags & PictureFlip)
        L_FlipBitmap(bitmap);
    if (fill.intensity != 0)
        L_ChangeBitmapIntensity(bitmap, fill.intensity);
    if (fill.contrast != 0)
        L_ChangeBitmapContrast(bitmap, fill.contrast);
    if (fill.hue != 0)
        L_ChangeBitmapHue(bitmap, fill.hue);
    if (fill.saturation != 0)
        L_ChangeBitmapSaturation(bitmap, fill.saturation);
    if (fill.flags & 1u)
        L_InvertBitmap(bitmap);
}

int DrawPicture(HDC dc, const RECT *rect, const ImageFillRecord *fill, const BevelRecord *bevel, int flags,
                ImageRecord *given, bool sized, int givenWidth, int givenHeight) {
    if (RenderEngineState != 2 || !dc || !rect || !fill)
        return 0;

    OwnedPicture loaded;
    ImageRecord *picture = given;
    if (!picture) {
        ResetImageRecord(&loaded.record);
        loaded.held = true;
        if (!LoadFillPicture(fill, &loaded.record))
            return 0;
        picture = &loaded.record;
    }
    KitBitmap *kit = &picture->bitmap;
    AdjustPicture(kit, *fill, flags);

    const int x = rect->left, y = rect->top;
    // The given size counts only for tiled and fixed pictures. Otherwise the rectangle decides,
    // both edges included, so 0 to 99 is 100 pixels.
    const bool givenSize = sized && (fill->placement == PictureTile || fill->placement == PictureFixed);
    const int64_t w = givenSize ? givenWidth : int64_t(rect->right) - rect->left + 1;
    const int64_t h = givenSize ? givenHeight : int64_t(rect->bottom) - rect->top + 1;
    // Tested before the casts to int below. With both sides at most 2^28, the 64-bit byte count
    // cannot overflow either.
    if (w <= 0 || h <= 0 || w > kMaxBufferBytes || h > kMaxBufferBytes)
        return 0;
    // 32-bit pixels at 32 bits; every other depth is laid out as the 24-bit surface it stands for.
    const bool deep = DisplayDepth.bitsPerPixel == 32;
    const int bytesPerPixel = deep ? 4 : 3;
    // GDI pads bitmap rows to 16 bits. An even number of 3-byte pixels needs no padding, so 5
    // pixels become a row of 6, or 18 bytes, and the buffers have no gaps between rows.
    const int rowWidth = deep ? static_cast<int>(w) : RoundUpToEven(static_cast<int>(w));
    const int64_t bytes = int64_t(rowWidth) * h * bytesPerPixel;

    // The output starts black, which is what an unknown transparency setting leaves.
    std::unique_ptr<uint8_t[]> output = Buffer(bytes, true);
    // Each further buffer is tried only when the one before was had, so testing the last covers
    // all three.
    std::unique_ptr<uint8_t[]> pictureBits = output ? Buffer(bytes, false) : nullptr;
    std::unique_ptr<uint8_t[]> background = pictureBits ? Buffer(bytes, false) : nullptr;
    if (!background)
        return 0;

    MemoryBitmap memory(dc, rowWidth, static_cast<int>(h));
    if (!memory.Ready()) {
        MessageBoxA(EditCanvasWindow, "Out of memory.", "CreateCompatibleDC3", MB_OK);
        return 0;
    }
    SelectedPalette palette(memory.dc, kit->palette);

    // The corner colour is the whole picture's top-left pixel, also when the crop leaves it out.
    uint32_t corner = 0;
    // Has to run before the crop is painted over the same bitmap. At 24 bits the fourth byte read
    // belongs to the next pixel, and the composition ignores it.
    if (fill->cropLeft != 0 || fill->cropTop != 0) {
        const RECT corner2x2{0, 0, 2, 2};
        L_PaintDC(memory.dc, kit, &corner2x2, nullptr, &corner2x2, nullptr, SRCCOPY);
        GetBitmapBits(memory.bitmap, 4, &corner);
    }
    const RECT crop{fill->cropLeft, fill->cropTop, fill->cropRight, fill->cropBottom};
    const RECT whole{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
    L_PaintDC(memory.dc, kit, &crop, nullptr, &whole, nullptr, SRCCOPY);
    ReadBits(memory.bitmap, bytes, pictureBits.get());
    // Here the first pixel painted is the corner. Four bytes exist even for a 1 x 1 picture: at 24
    // bits its row is widened to 2 pixels, 6 bytes.
    if (fill->cropLeft == 0 && fill->cropTop == 0)
        std::memcpy(&corner, pictureBits.get(), sizeof corner);
    // The palette is the picture's, so it is put back before the target's own pixels are copied
    // through this DC.
    palette.Restore();

    std::unique_ptr<uint8_t[]> mask;
    if (fill->maskPicture != 0)
        ReadMaskPicture(dc, fill->maskPicture, static_cast<int>(w), static_cast<int>(h), rowWidth, bytes,
                        mask);

    // The target's present content is the background, so whatever should show through must be
    // drawn before this call, and it is read before the result is written over it.
    BitBlt(memory.dc, 0, 0, static_cast<int>(w), static_cast<int>(h), dc, x, y, SRCCOPY);
    ReadBits(memory.bitmap, bytes, background.get());

    const bool bevelled = bevel && bevel->width != 0;
    if (deep) {
        auto *out = reinterpret_cast<uint32_t *>(output.get());
        const auto *pic = reinterpret_cast<const uint32_t *>(pictureBits.get());
        const auto *back = reinterpret_cast<const uint32_t *>(background.get());
        ComposePicture32(rowWidth, static_cast<int>(h), out, pic, back,
                         reinterpret_cast<const uint32_t *>(mask.get()), fill, corner);
        if (bevelled) {
            // Light comes second, because this pass blends output towards the background and would
            // take part of the lighting away.
            ApplyBevelAlpha32(rowWidth, static_cast<int>(h), out, back, bevel);
            ApplyBevelLight32(rowWidth, static_cast<int>(h), out, bevel);
        }
    } else {
        ComposePicture24(rowWidth, static_cast<int>(h), output.get(), pictureBits.get(), background.get(),
                         mask.get(), fill, corner);
        if (bevelled) {
            ApplyBevelAlpha24(rowWidth, static_cast<int>(h), output.get(), background.get(), bevel);
            ApplyBevelLight24(rowWidth, static_cast<int>(h), output.get(), bevel);
        }
    }
    mask.reset();

    SetBitmapBits(memory.bitmap, static_cast<DWORD>(bytes), output.get());
    // DrawImageObject passes sized as false and so copies a single picture whatever the placement.
    // The picture fill relies on that to draw one tile, which it then repeats itself.
    if (sized && fill->placement == PictureTile) {
        const RECT tile{0, 0, static_cast<LONG>(w) - 1, static_cast<LONG>(h) - 1};
        TileBlit(dc, rect, memory.dc, &tile);
    } else {
        BitBlt(dc, x, y, static_cast<int>(w), static_cast<int>(h), memory.dc, 0, 0, SRCCOPY);
    }
    return 1;
}

} // namespace

int LoadFillPicture(const ImageFillRecord *fill, ImageRecord *record) {
    if (!fill || !record)
        return 0;
    // The record's path need not end within its field; the lookup may rewrite the copy.
    char path[kPathBufferSize] = "";
    static_assert(sizeof fill->path <= sizeof path);
    // The search stops at the field's end. The buffer starts zeroed and takes at most sizeof path
    // - 1 bytes, so the copy is terminated even when the field is full.
    const size_t n = strnlen(fill->path, sizeof fill->path);
    std::memcpy(path, fill->path, n < sizeof path ? n : sizeof path - 1);
    return LoadImageFile(EditCanvasWindow, path, record, ImageLookupPicture) == 1 ? 1 : 0;
}

int DrawImageObject(HDC dc, const RECT *rect, const ImageFillRecord *fill, const BevelRecord *bevel,
                    int flags, ImageRecord *picture, int) {
    return DrawPicture(dc, rect, fill, bevel, flags, picture, false, 0, 0);
}

int DrawImageObjectSized(HDC dc, const RECT *rect, const ImageFillRecord *fill, const BevelRecord *bevel,
                         int flags, ImageRecord *picture, int, int width, int height) {
    return DrawPicture(dc, rect, fill, bevel, flags, picture, true, width, height);
}
