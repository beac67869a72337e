// Device-independent bitmaps described by an outside header: bits set into a bitmap,
// drawn, stretched, read back and made into DIB sections.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/gdi/gdi.h"

namespace {

struct Target {
    HDC dc;
    HBITMAP bitmap;
};

Target &TargetOnce() {
    static Target t = [] {
        FuzzStartLayerOnce();
        Target made;
        made.dc = CreateCompatibleDC(0);
        made.bitmap = CreateBitmap(16, 16, 1, 32, nullptr);
        SelectObject(made.dc, made.bitmap);
        // Handed back before the layer's tables go away, so leak checks stay quiet.
        std::atexit([] {
            DeleteDC(TargetOnce().dc);
            DeleteObject(TargetOnce().bitmap);
        });
        return made;
    }();
    return t;
}

uint16_t U16(const uint8_t *p) {
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The header (BITMAPINFOHEADER and room for a colour table), eight 16-bit call
    // arguments, then the bits.
    constexpr size_t kHeader = sizeof(BITMAPINFOHEADER);
    constexpr size_t kArgs = 16;
    if (size < kHeader + kArgs)
        return 0;
    Target &t = TargetOnce();
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    std::memcpy(info.data(), data, kHeader);
    const BITMAPINFO *bmi = reinterpret_cast<const BITMAPINFO *>(info.data());
    const uint8_t *a = data + kHeader;
    const UINT start = U16(a), lines = U16(a + 2);
    const int x = int16_t(U16(a + 4)), y = int16_t(U16(a + 6));
    const int w = int16_t(U16(a + 8)), h = int16_t(U16(a + 10));
    const int sx = int16_t(U16(a + 12)), sy = int16_t(U16(a + 14));

    // The bits hold every row the header and the line count can ask for, as a caller's
    // buffer does; a description too large for any buffer is not tried.
    const int64_t width = std::llabs(int64_t(bmi->bmiHeader.biWidth));
    const int64_t height = std::llabs(int64_t(bmi->bmiHeader.biHeight));
    const int64_t stride = (width * bmi->bmiHeader.biBitCount + 31) / 32 * 4;
    const int64_t rows = height > int64_t(lines) ? height : int64_t(lines);
    constexpr int64_t kMaxBits = int64_t(8) << 20;
    if (stride > kMaxBits || stride * rows > kMaxBits)
        return 0;
    const int64_t need = stride * rows;
    std::vector<uint8_t> bits(size_t(need) + 1);
    std::memcpy(bits.data(), data + kHeader + kArgs, std::min(bits.size(), size - kHeader - kArgs));

    SetDIBits(t.dc, t.bitmap, start, lines, bits.data(), bmi, DIB_RGB_COLORS);
    SetDIBitsToDevice(t.dc, x, y, DWORD(w), DWORD(h), sx, sy, start, lines, bits.data(), bmi, DIB_RGB_COLORS);
    StretchDIBits(t.dc, x, y, w, h, sx, sy, int(width), int(height), bits.data(), bmi, DIB_RGB_COLORS,
                  SRCCOPY);
    StretchDIBits(t.dc, x % 64, y % 64, w % 64, h % 64, sx, sy, w, h, bits.data(), bmi, DIB_RGB_COLORS,
                  SRCCOPY);

    std::vector<uint8_t> backInfo(info);
    GetDIBits(t.dc, t.bitmap, start, lines, bits.data(), reinterpret_cast<BITMAPINFO *>(backInfo.data()),
              DIB_RGB_COLORS);

    void *sectionBits = nullptr;
    HBITMAP section = CreateDIBSection(t.dc, bmi, DIB_RGB_COLORS, &sectionBits, 0, 0);
    if (section)
        DeleteObject(section);
    return 0;
}
