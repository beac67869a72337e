// A work bitmap of the display depth over a zero-filled movable block, selected into a memory
// device context of its own. The region fills and the picture fill compute in it; everything
// is released when it goes out of scope, also when only part of it could be made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"
#include "render/memory_dc.h"

namespace render {

class WorkBitmap {
  public:
    // rowPixels x height pixels of the display depth; compatible names the context the memory
    // context is made compatible with.
    WorkBitmap(HDC compatible, int rowPixels, int height);
    ~WorkBitmap();
    WorkBitmap(const WorkBitmap &) = delete;
    WorkBitmap &operator=(const WorkBitmap &) = delete;

    bool ok() const { return ok_; }
    HDC dc() const { return ok_ ? surface_.dc : 0; }
    uint8_t *pixels() const { return pixels_; }
    int bytesPerPixel() const { return bytesPerPixel_; }
    size_t stride() const { return stride_; }

    // The bitmap's pixels into the block, and back.
    void ReadBits();
    void WriteBits();
    // Selects the bitmap out of its context (it stays alive until the end).
    void Deselect() { surface_.Deselect(); }

  private:
    HGLOBAL block_ = 0;
    uint8_t *pixels_ = nullptr;
    size_t bytes_ = 0;
    size_t stride_ = 0;
    int bytesPerPixel_ = 4;
    MemoryDc surface_;
    bool ok_ = false;
};

} // namespace render
