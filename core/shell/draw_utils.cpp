#include "core/shell/draw_utils.h"

#include <cstring>
#include <vector>

#include "core/shell/display_mode.h"
#include "core/document/page_store.h"
#include "platform/gdi/gdi.h"
#include "render/surfaces.h"

HBRUSH SolidPatternBrush32[kSolidPatternCount];
HBRUSH SolidPatternBrush24[kSolidPatternCount];

namespace {

constexpr uint32_t kSolidPatternColors[kSolidPatternCount] = {0x000000, 0x808080, 0xFFFFFF};
constexpr int kPatternSize = 8;

} // namespace

int RoundUpToEven(int n) {
    // n % 2 is -1 for odd negatives, so this rises toward zero for them.
    return (n % 2 != 0) ? n + 1 : n;
}

int BitmapTo32BitPixels(HBITMAP bitmap, int w, int h, uint32_t *out) {
    if (!bitmap || !out || w <= 0 || h <= 0)
        return 0;
    int rowPixels = RoundUpToEven(w);
    // Only a 24-bit bitmap of this layout is read; anything else would be misread.
    BITMAP bm;
    if (GetObjectA(bitmap, sizeof bm, &bm) == 0 || bm.bmBitsPixel != 24 ||
        RoundUpToEven(static_cast<int>(bm.bmWidth)) != rowPixels || bm.bmHeight < h)
        return 0;
    size_t rowBytes = static_cast<size_t>(rowPixels) * 3;
    std::vector<uint8_t> bits(rowBytes * static_cast<size_t>(h));
    LONG got = GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
    if (got != static_cast<LONG>(bits.size()))
        return 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t *src = bits.data() + rowBytes * static_cast<size_t>(y);
        uint32_t *dst = out + static_cast<size_t>(w) * static_cast<size_t>(y);
        for (int x = 0; x < w; ++x, src += 3)
            dst[x] = (static_cast<uint32_t>(src[2]) << 16) | (static_cast<uint32_t>(src[1]) << 8) | src[0];
    }
    return rowPixels;
}

void CreateSolidPatternBrushes() {
    for (int i = 0; i < kSolidPatternCount; ++i) {
        uint32_t color = kSolidPatternColors[i];
        uint32_t pixels32[kPatternSize * kPatternSize];
        for (uint32_t &p : pixels32)
            p = color;
        // 24-bit rows are whole 16-bit words: 8 pixels need no padding.
        uint8_t pixels24[kPatternSize * kPatternSize * 3];
        for (int p = 0; p < kPatternSize * kPatternSize; ++p) {
            pixels24[p * 3] = static_cast<uint8_t>(color);
            pixels24[p * 3 + 1] = static_cast<uint8_t>(color >> 8);
            pixels24[p * 3 + 2] = static_cast<uint8_t>(color >> 16);
        }
        HBITMAP bmp32 = CreateBitmap(kPatternSize, kPatternSize, 1, 32, pixels32);
        SolidPatternBrush32[i] = bmp32 ? CreatePatternBrush(bmp32) : 0;
        if (bmp32)
            DeleteObject(bmp32); // the brush keeps its own copy
        HBITMAP bmp24 = CreateBitmap(kPatternSize, kPatternSize, 1, 24, pixels24);
        SolidPatternBrush24[i] = bmp24 ? CreatePatternBrush(bmp24) : 0;
        if (bmp24)
            DeleteObject(bmp24);
    }
}

void DeleteSolidPatternBrushes() {
    for (int i = 0; i < kSolidPatternCount; ++i) {
        if (SolidPatternBrush32[i])
            DeleteObject(SolidPatternBrush32[i]);
        if (SolidPatternBrush24[i])
            DeleteObject(SolidPatternBrush24[i]);
        SolidPatternBrush32[i] = 0;
        SolidPatternBrush24[i] = 0;
    }
}

void FillRectSolidPattern(HDC dc, const RECT *rect, int index) {
    if (index < 0 || index >= kSolidPatternCount)
        return;
    RECT page = {0, 0, PageSize.cx, PageSize.cy};
    HBRUSH brush = DisplayDepth.bitsPerPixel == 32 ? SolidPatternBrush32[index] : SolidPatternBrush24[index];
    if (!brush)
        return;
    FillRect(dc, rect ? rect : &page, brush);
}

void ResetCurrentPageBackground() {
    CurrentPage.background.path[0] = 0;
    // Only forgotten: the page's contents were released before a new document is set up.
    CurrentPage.animationPath = 0;
    // The canvas's picture of the old page must not show through on the new one.
    FreeCanvasSnapshot();
}
