// The work bitmap shared by the region fills and the picture fill.
#include "render/work_bitmap.h"

#include "core/shell/display_mode.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"

namespace render {

// A step that fails returns with ok_ still false, and the destructor frees what was made up to
// there.
WorkBitmap::WorkBitmap(HDC compatible, int rowPixels, int height) {
    if (rowPixels <= 0 || height <= 0)
        return;
    const int bits = DisplayDepth.bitsPerPixel == 32 ? 32 : 24;
    bytesPerPixel_ = bits / 8;
    // Rows have no padding here, while GDI's bitmap calls count rows rounded up to two bytes. At
    // 24 bits rowPixels must therefore be even: 6 pixels are 18 bytes in both counts, 5 would be
    // 15 against 16.
    stride_ = size_t(rowPixels) * size_t(bytesPerPixel_);
    // Multiplied in 64 bits so that a huge size meets the limit instead of wrapping round to a
    // small one.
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
    surface_.Attach(compatible, CreateBitmap(rowPixels, height, 1, static_cast<UINT>(bits), pixels_));
    ok_ = surface_.Ready();
}

WorkBitmap::~WorkBitmap() {
    surface_.Release(); // the bitmap goes before the memory it was made from
    if (pixels_)
        GlobalUnlock(block_);
    if (block_)
        GlobalFree(block_);
}

void WorkBitmap::ReadBits() {
    if (surface_.bitmap && pixels_)
        GetBitmapBits(surface_.bitmap, static_cast<LONG>(bytes_), pixels_);
}

void WorkBitmap::WriteBits() {
    if (surface_.bitmap && pixels_)
        SetBitmapBits(surface_.bitmap, static_cast<DWORD>(bytes_), pixels_);
}

} // namespace render
