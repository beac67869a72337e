// The work bitmap shared by the region fills and the picture fill.
#include "render/work_bitmap.h"

#include "core/shell/display_mode.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"

namespace render {

WorkBitmap::WorkBitmap(HDC compatible, int rowPixels, int height) {
    if (rowPixels <= 0 || height <= 0)
        return;
    const int bits = DisplayDepth.bitsPerPixel == 32 ? 32 : 24;
    bytesPerPixel_ = bits / 8;
    stride_ = size_t(rowPixels) * size_t(bytesPerPixel_);
    const uint64_t total = uint64_t(stride_) * uint64_t(height);
    if (total > kMaxGlobalBlock)
        return;
    bytes_ = size_t(total);
    block_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes_);
    if (!block_)
        return;
    pixels_ = static_cast<uint8_t *>(GlobalLock(block_));
    if (!pixels_)
        return;
    bitmap_ = CreateBitmap(rowPixels, height, 1, static_cast<UINT>(bits), pixels_);
    if (!bitmap_)
        return;
    HDC dc = CreateCompatibleDC(compatible);
    if (!dc)
        return;
    previous_ = SelectObject(dc, bitmap_);
    if (!previous_) {
        DeleteDC(dc);
        return;
    }
    selected_ = true;
    dc_ = dc;
}

WorkBitmap::~WorkBitmap() {
    Deselect();
    if (dc_)
        DeleteDC(dc_);
    if (bitmap_)
        DeleteObject(bitmap_);
    if (pixels_)
        GlobalUnlock(block_);
    if (block_)
        GlobalFree(block_);
}

void WorkBitmap::Deselect() {
    if (selected_ && dc_ && previous_)
        SelectObject(dc_, previous_);
    selected_ = false;
}

void WorkBitmap::ReadBits() {
    if (bitmap_ && pixels_)
        GetBitmapBits(bitmap_, static_cast<LONG>(bytes_), pixels_);
}

void WorkBitmap::WriteBits() {
    if (bitmap_ && pixels_)
        SetBitmapBits(bitmap_, static_cast<DWORD>(bytes_), pixels_);
}

} // namespace render
