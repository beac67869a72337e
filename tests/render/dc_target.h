// A memory device context over a bitmap of either display depth, filled with one colour, whose
// pixels the tests read back as blue, green, red and (32 bits) the fourth byte.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

class DcTarget {
  public:
    // bits 32 or 24; every pixel starts as background (0xXXRRGGBB; the fourth byte only at 32).
    DcTarget(int bits, int w, int h, uint32_t background) : bits_(bits), w_(w), h_(h) {
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(w, h, 1, static_cast<UINT>(bits), nullptr);
        previous_ = SelectObject(dc_, bitmap_);
        std::vector<uint8_t> bytes(Bytes());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t *p = bytes.data() + size_t(y) * Stride() + size_t(x) * (bits / 8);
                p[0] = uint8_t(background);
                p[1] = uint8_t(background >> 8);
                p[2] = uint8_t(background >> 16);
                if (bits == 32)
                    p[3] = uint8_t(background >> 24);
            }
        SetBitmapBits(bitmap_, static_cast<DWORD>(bytes.size()), bytes.data());
    }
    ~DcTarget() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    DcTarget(const DcTarget &) = delete;
    DcTarget &operator=(const DcTarget &) = delete;

    HDC dc() const { return dc_; }
    int w() const { return w_; }
    int h() const { return h_; }

    // All pixel bytes as stored (rows of Stride() bytes).
    std::vector<uint8_t> Snapshot() const {
        std::vector<uint8_t> bytes(Bytes());
        GetBitmapBits(bitmap_, static_cast<LONG>(bytes.size()), bytes.data());
        return bytes;
    }
    // Blue, green, red and the fourth byte (-1 at 24 bits) of one pixel of a snapshot.
    std::array<int, 4> At(const std::vector<uint8_t> &bytes, int x, int y) const {
        const uint8_t *p = bytes.data() + size_t(y) * Stride() + size_t(x) * (bits_ / 8);
        return {p[0], p[1], p[2], bits_ == 32 ? p[3] : -1};
    }
    std::array<int, 4> At(int x, int y) const { return At(Snapshot(), x, y); }

  private:
    size_t Stride() const { return bits_ == 32 ? size_t(w_) * 4 : size_t((w_ + 1) & ~1) * 3; }
    size_t Bytes() const { return Stride() * size_t(h_); }

    int bits_, w_, h_;
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ previous_ = 0;
};
