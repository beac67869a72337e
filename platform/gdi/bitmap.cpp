// Bitmaps: device-dependent bitmaps in the layer's pixel layout, DIB transfers and DIB
// sections.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_raster.h"
#include "platform/gdi/gdi_state.h"

namespace plat {


namespace {

// Handles made by CreateDIBSection. DibSectionBits answers for members of this set, and
// ForgetDibSection takes a handle out. The code here touches the set with PlatMutex held.
std::set<HBITMAP> &DibSections() {
    static std::set<HBITMAP> s;
    return s;
}

// Moves the surface into a heap object and registers it, so the caller's Surface must not be used
// for its pixels afterwards.
HBITMAP AddBitmap(Surface &&surf) {
    auto *b = new BitmapObj;
    b->surf = std::move(surf);
    return Bitmaps().Add(b);
}

// The layout of DIB bits described by a header we can read: 24 or 32 bits, BI_RGB.
struct DibFormat {
    int w = 0, h = 0; // h = number of rows (absolute)
    int bpp = 0;
    bool bottomUp = true;
    size_t stride = 0;
};

// Fills f after the whole header has passed, so a false return leaves f as it was. A null header
// is refused, as are palette depths, compression, and sizes beyond 65535.
bool ReadDibHeader(const BITMAPINFO *bmi, DibFormat &f) {
    if (!bmi)
        return false;
    const BITMAPINFOHEADER &h = bmi->bmiHeader;
    // The lower bound on biHeight also makes the negation below safe from overflow, since the most
    // negative 32-bit value has no positive counterpart.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 65535 ||
        h.biHeight > 65535 || h.biHeight < -65535 || (h.biBitCount != 24 && h.biBitCount != 32) ||
        h.biCompression != BI_RGB)
        return false;
    f.w = h.biWidth;
    f.h = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    f.bpp = h.biBitCount;
    f.bottomUp = h.biHeight > 0;
    // Rows are padded to a multiple of four bytes. Three pixels at 24 bits are 72 bits, and (72 +
    // 31) / 32 * 4 gives 12 bytes.
    f.stride = (size_t(f.w) * f.bpp + 31) / 32 * 4;
    return true;
}

// Row y (top-down) of a DIB image whose bits hold scan lines first..first+count-1.
const uint8_t *DibRow(const DibFormat &f, const void *bits, int firstScan, int y) {
    // Scan 0 of a bottom-up DIB is the lowest row. With 10 rows and firstScan 4, y = 0 is scan 9,
    // found 5 strides into bits. The scan must not precede firstScan, because the difference is
    // cast to an unsigned size.
    int scan = f.bottomUp ? f.h - 1 - y : y;
    return static_cast<const uint8_t *>(bits) + size_t(scan - firstScan) * f.stride;
}

// Writes n pixels of row y starting at column x0. Nothing is clipped here, so the caller keeps x0
// + n inside the surface and n inside the source row.
void DibToSurfaceRow(const uint8_t *src, int dibBpp, Surface &s, int y, int x0, int n) {
    // A 32-bit row is the surface's own layout on a little-endian machine.
    if constexpr (std::endian::native == std::endian::little) {
        if (dibBpp == 32 && s.bpp == 32) {
            if (n > 0)
                std::memcpy(s.Row(y) + size_t(x0) * 4, src, size_t(n) * 4);
            return;
        }
    }
    for (int i = 0; i < n; i++) {
        const uint8_t *p = src + size_t(i) * (dibBpp / 8);
        // The bytes are combined lowest first whatever the machine's byte order. A 24-bit source
        // leaves the top byte 0, and a 32-bit source carries its fourth byte along.
        uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        if (dibBpp == 32)
            v |= uint32_t(p[3]) << 24;
        s.Set(x0 + i, y, v);
    }
}

// The reverse of DibToSurfaceRow, from column 0. Row padding and columns past n in dst are left
// untouched.
void SurfaceToDibRow(const Surface &s, int y, uint8_t *dst, int dibBpp, int n) {
    for (int i = 0; i < n; i++) {
        uint32_t v = s.Get(i, y);
        uint8_t *p = dst + size_t(i) * (dibBpp / 8);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
        if (dibBpp == 32)
            p[3] = uint8_t(v >> 24);
    }
}

} // namespace

// Returns null for a bitmap that was not made by CreateDIBSection, even when the handle is valid.
// Otherwise the pointer leads straight into the bitmap's own pixels, so writes through it change
// the bitmap.
void *DibSectionBits(HBITMAP bmp) {
    PlatLock lock(PlatMutex());
    BitmapObj *b = Bitmaps().Get(bmp);
    if (!b || !DibSections().count(bmp))
        return nullptr;
    return b->surf.px.data();
}

void ForgetDibSection(HBITMAP bmp) {
    PlatLock lock(PlatMutex());
    // Erasing a handle that is not in the set does nothing, so this can be called for ordinary
    // bitmaps too.
    DibSections().erase(bmp);
}

} // namespace plat

using namespace plat;

// ---------------------------------------------------------------------------------
// Creating bitmaps

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    PlatLock lock(PlatMutex());
    DCObj *d = DCs().Get(dc);
    if (!d || width < 0 || height < 0)
        return 0;
    if (width == 0 || height == 0)
        width = height = 1; // as GDI does: a 1 x 1 bitmap
    Surface s;
    // The depth comes from the DC, so the new bitmap matches what that DC draws with.
    if (!s.Init(width, height, DcCompatBpp(*d)))
        return 0;
    return AddBitmap(std::move(s));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void *bits) {
    if (width < 0 || height < 0 || planes != 1 || (bpp != 1 && bpp != 24 && bpp != 32))
        return 0;
    if (width == 0 || height == 0) {
        // The caller's bits describe an empty image, so they are dropped rather than read as one
        // pixel.
        width = height = 1;
        bits = nullptr;
    }
    Surface s;
    // Monochrome input is expanded to 32 bits per pixel; there is no one-bit surface.
    if (!s.Init(width, height, bpp == 24 ? 24 : 32))
        return 0;
    if (bits && bpp == 1) {
        // Monochrome rows are padded to 16 bits; a set bit is white.
        size_t rowBytes = size_t((width + 15) / 16) * 2;
        const uint8_t *src = static_cast<const uint8_t *>(bits);
        // The highest bit of a byte is the leftmost pixel. For width 20 a row takes (20 + 15) / 16
        // * 2 = 4 bytes, and x = 10 is tested in byte 1 with mask 0x80 >> 2 = 0x20.
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (src[size_t(y) * rowBytes + size_t(x / 8)] & (0x80 >> (x % 8)))
                    s.Set(x, y, 0xFFFFFF);
    } else if (bits) {
        // The whole pixel store is filled in one copy, so bits must hold height rows laid out with
        // the surface's own stride, top row first.
        std::memcpy(s.px.data(), bits, s.px.size());
    }
    return AddBitmap(std::move(s));
}

HBITMAP CreateBitmapIndirect(const BITMAP *bm) {
    if (!bm)
        return 0;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

// The output pointer is cleared before any check, so a failed call leaves null there. A bottom-up
// header is accepted for a single row, where both row orders are the same.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO *bmi, UINT usage, void **bits, HANDLE section, DWORD) {
    if (bits)
        *bits = nullptr;
    PlatLock lock(PlatMutex());
    DibFormat f;
    if ((dc != 0 && !DCs().Get(dc)) || usage != DIB_RGB_COLORS || section != 0 || !ReadDibHeader(bmi, f))
        return 0;
    // The pixels are the bitmap's own rows, so only layouts equal to them can be
    // handed out: top-down, with the DIB row length equal to the bitmap stride.
    if (f.bottomUp && f.h > 1)
        return 0;
    if (f.stride != size_t(SurfaceStride(f.w, f.bpp)))
        return 0;
    Surface s;
    if (!s.Init(f.w, f.h, f.bpp))
        return 0;
    HBITMAP h = AddBitmap(std::move(s));
    if (!h)
        return 0;
    // Registration makes DibSectionBits recognise the handle. The lock is held from the DC check
    // to here, so other threads that take it see the bitmap and its entry together.
    DibSections().insert(h);
    // The address is taken from the registered object, after the surface has been moved to its
    // final place.
    if (bits)
        *bits = Bitmaps().Get(h)->surf.px.data();
    return h;
}

// ---------------------------------------------------------------------------------
// Raw bits

LONG GetBitmapBits(HBITMAP bmp, LONG size, LPVOID bits) {
    PlatLock lock(PlatMutex());
    BitmapObj *b = Bitmaps().Get(bmp);
    if (!b || size <= 0 || !bits)
        return 0;
    // The copy stops at the smaller of the two sizes and may end in the middle of a row. A size of
    // 100 on a 400-byte image copies and returns 100.
    size_t n = std::min(size_t(size), b->surf.px.size());
    std::memcpy(bits, b->surf.px.data(), n);
    return LONG(n);
}

LONG SetBitmapBits(HBITMAP bmp, DWORD size, const void *bits) {
    PlatLock lock(PlatMutex());
    BitmapObj *b = Bitmaps().Get(bmp);
    // Stock bitmaps refuse writes. A size of 0 needs no test of its own, as it copies nothing and
    // returns 0.
    if (!b || !bits || b->stock)
        return 0;
    size_t n = std::min(size_t(size), b->surf.px.size());
    std::memcpy(b->surf.px.data(), bits, n);
    return LONG(n);
}

BOOL GetBitmapDimensionEx(HBITMAP bmp, SIZE *size) {
    PlatLock lock(PlatMutex());
    if (!Bitmaps().Get(bmp) || !size)
        return FALSE;
    *size = SIZE{0, 0}; // no physical dimension is ever set
    return TRUE;
}

// ---------------------------------------------------------------------------------
// DIB transfers

int GetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, LPVOID bits, BITMAPINFO *bmi, UINT usage) {
    // Works in two modes. With null bits it fills in the header and returns the row count; with a
    // buffer it converts the requested scan lines and returns how many were written.
    PlatLock lock(PlatMutex());
    BitmapObj *b = Bitmaps().Get(bmp);
    if (!DCs().Get(dc) || !b || !bmi || usage != DIB_RGB_COLORS)
        return 0;
    const Surface &s = b->surf;
    if (!bits) {
        // Describe the bitmap.
        BITMAPINFOHEADER &h = bmi->bmiHeader;
        if (h.biSize < sizeof(BITMAPINFOHEADER))
            return 0;
        // A caller's choice of 24 or 32 is kept and sizes the image below; any other depth is
        // replaced by the bitmap's own.
        if (h.biBitCount != 24 && h.biBitCount != 32)
            h.biBitCount = WORD(s.bpp);
        h.biWidth = s.w;
        // A positive height declares the rows bottom-up, so a later call with this same header
        // gets the lowest row first.
        h.biHeight = s.h;
        h.biPlanes = 1;
        h.biCompression = BI_RGB;
        // For a 5 x 2 bitmap at 24 bits a row is (120 + 31) / 32 * 4 = 16 bytes, so the image size
        // is 32.
        h.biSizeImage = DWORD((size_t(s.w) * h.biBitCount + 31) / 32 * 4 * size_t(s.h));
        return s.h;
    }
    DibFormat f;
    if (!ReadDibHeader(bmi, f))
        return 0;
    int cols = std::min(f.w, s.w);
    int copied = 0;
    // Counting in 64 bits keeps start + lines from wrapping when both are large unsigned values.
    for (int64_t scan = start; scan < int64_t(start) + lines && scan < f.h; scan++) {
        // Bottom-up scans count from the bitmap's last row, not the header's. A 10-row header over
        // a 4-row bitmap maps scans 0 to 3 to rows 3 to 0 and skips the rest.
        int y = f.bottomUp ? s.h - 1 - int(scan) : int(scan);
        if (y < 0 || y >= s.h)
            continue;
        // The position depends on the scan number, so a skipped scan leaves its slot in the buffer
        // unwritten.
        uint8_t *dst = static_cast<uint8_t *>(bits) + size_t(scan - start) * f.stride;
        SurfaceToDibRow(s, y, dst, f.bpp, cols);
        copied++;
    }
    return copied;
}

int SetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, const void *bits, const BITMAPINFO *bmi,
              UINT usage) {
    PlatLock lock(PlatMutex());
    BitmapObj *b = Bitmaps().Get(bmp);
    DibFormat f;
    // Unlike GetDIBits, a DC of 0 is accepted here, while a nonzero one must exist. Stock bitmaps
    // are not written.
    if ((dc != 0 && !DCs().Get(dc)) || !b || b->stock || !bits || usage != DIB_RGB_COLORS ||
        !ReadDibHeader(bmi, f))
        return 0;
    Surface &s = b->surf;
    int cols = std::min(f.w, s.w);
    int copied = 0;
    for (int64_t scan = start; scan < int64_t(start) + lines && scan < f.h; scan++) {
        // The same row mapping as in GetDIBits, so bits read with a header can be written back
        // with it unchanged.
        int y = f.bottomUp ? s.h - 1 - int(scan) : int(scan);
        if (y < 0 || y >= s.h)
            continue;
        const uint8_t *src = static_cast<const uint8_t *>(bits) + size_t(scan - start) * f.stride;
        DibToSurfaceRow(src, f.bpp, s, y, 0, cols);
        copied++;
    }
    return copied;
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void *bits, const BITMAPINFO *bmi, UINT usage) {
    DibFormat f;
    if (!bits || usage != DIB_RGB_COLORS || !ReadDibHeader(bmi, f) || w > 65535 || h > 65535)
        return 0;
    {
        // The lock covers just this check. Converting the rows needs no shared state, and
        // StretchFromSurface takes the lock again and looks the DC up anew.
        PlatLock lock(PlatMutex());
        if (!DCs().Get(dc))
            return 0;
    }
    // Rows of the source rectangle, top-down. A bottom-up DIB's origin is its lower-left
    // corner.
    int64_t r0 = f.bottomUp ? int64_t(f.h) - ySrc - int64_t(h) : ySrc;
    // In a 100-row bottom-up DIB, ySrc 10 and h 20 give r0 = 70 and r1 = 90, the end being
    // exclusive.
    int64_t r1 = r0 + h;
    // Rows present in the bits.
    int64_t p0 = f.bottomUp ? int64_t(f.h) - startScan - int64_t(lines) : startScan;
    // For the same DIB, startScan 60 with 20 lines covers rows 20 to 39 from the top.
    int64_t p1 = p0 + lines;
    int64_t c0 = std::max<int64_t>(xSrc, 0), c1 = std::min<int64_t>(int64_t(xSrc) + w, f.w);
    // Rows to draw must be requested, present in bits and inside the image, which also keeps
    // DibRow within the supplied scan lines.
    int64_t y0 = std::max({r0, p0, int64_t(0)}), y1 = std::min({r1, p1, int64_t(f.h)});
    // The result counts supplied scan lines that exist in the DIB, not rows drawn. With 100 rows,
    // startScan 90 and 20 lines give 10, even when the rectangle misses them.
    int64_t avail = std::min<int64_t>(lines, std::max<int64_t>(0, int64_t(f.h) - startScan));
    if (c0 >= c1 || y0 >= y1)
        return int(avail);
    Surface part;
    if (!part.Init(int(c1 - c0), int(y1 - y0), 32))
        return 0;
    for (int64_t y = y0; y < y1; y++)
        DibToSurfaceRow(DibRow(f, bits, int(startScan), int(y)) + size_t(c0) * (f.bpp / 8), f.bpp, part,
                        int(y - y0), 0, part.w);
    // Whatever was trimmed from the source's left or top moves the destination equally. With xSrc
    // = -5, c0 is 0 and drawing starts at xDest + 5.
    int dx = int(xDest + (c0 - xSrc)), dy = int(yDest + (y0 - r0));
    if (!StretchFromSurface(dc, dx, dy, part.w, part.h, part, 0, 0, part.w, part.h, SRCCOPY))
        return 0;
    return int(avail);
}

int StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void *bits, const BITMAPINFO *bmi, UINT usage, DWORD rop) {
    DibFormat f;
    if (!bits || usage != DIB_RGB_COLORS || !ReadDibHeader(bmi, f))
        return 0;
    Surface img;
    // The entire DIB is converted, whatever the source rectangle, so bits must hold f.h full rows.
    if (!img.Init(f.w, f.h, 32))
        return 0;
    for (int y = 0; y < f.h; y++)
        DibToSurfaceRow(DibRow(f, bits, 0, y), f.bpp, img, y, 0, f.w);
    // A bottom-up DIB's source rectangle is measured from its lower-left corner.
    int64_t sy = f.bottomUp ? int64_t(f.h) - ySrc - hSrc : ySrc;
    // sy is computed in 64 bits and checked before it is narrowed. The smallest hSrc is refused
    // because std::abs has no int result for it.
    if (sy < INT32_MIN || sy > INT32_MAX || hSrc == INT32_MIN)
        return 0;
    // A negative hSrc passes through and mirrors. For 100 bottom-up rows, ySrc 30 and hSrc -20
    // give sy = 90, which reaches back to row 70.
    if (!StretchFromSurface(dc, xDest, yDest, wDest, hDest, img, xSrc, int(sy), wSrc, hSrc, rop))
        return 0;
    return std::abs(hSrc);
}
