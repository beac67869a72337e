// GDI: device contexts, GDI objects, bitmaps, block transfers, pens, brushes, shapes,
// pixels, regions and palettes. Window DCs (GetDC, BeginPaint) are in window.h, text
// output and fonts in font.h.
//
// Colours passed in and out are COLORREF 0x00BBGGRR; device pixels (bitmap bits) are
// 0x00RRGGBB words on 32-bit bitmaps and B, G, R bytes on 24-bit ones, whose rows are
// 3 x RoundUpToEven(width) bytes long.
#pragma once

#include "platform/types.h"

// ---------------------------------------------------------------------------------
// Values used only by this area

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

// GetDeviceCaps(RASTERCAPS) bits
enum : int {
    RC_BITBLT = 0x0001,
    RC_BITMAP64 = 0x0008,
    RC_DI_BITMAP = 0x0080,
    RC_DIBTODEV = 0x0200,
    RC_STRETCHBLT = 0x0800,
    RC_STRETCHDIB = 0x2000,
};
enum : int { DT_RASPRINTER = 2 };

#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

#define GetObject GetObjectA
#define CreateDC CreateDCA
#define CreateIC CreateICA

// ---------------------------------------------------------------------------------
// Device contexts and objects

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// "DISPLAY" gives a screen DC (CreateDC) or an information context (CreateIC).
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA *init);
HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA *init);

HGDIOBJ GetStockObject(int index);
// Returns the previous object of that type (0 on failure); for a region, the complexity
// of the new clip region (HGDI_ERROR on failure).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
// Copies up to size bytes of the object's description (BITMAP, LOGPEN, LOGBRUSH,
// LOGFONTA); with a null buffer returns the size needed.
int GetObjectA(HGDIOBJ obj, int size, LPVOID out);
DWORD GetObjectType(HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
int GetDeviceCaps(HDC dc, int index);

int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT *prev);
BOOL GetBrushOrgEx(HDC dc, POINT *org);
BOOL MoveToEx(HDC dc, int x, int y, POINT *prev);
BOOL GetCurrentPositionEx(HDC dc, POINT *pt);
// Returns the new save level (0 on failure).
int SaveDC(HDC dc);
// level > 0: that saved level; level < 0: relative to the current one.
BOOL RestoreDC(HDC dc, int level);

// ---------------------------------------------------------------------------------
// Bitmaps

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// bpp 32 or 24 (bits in the device layout) or 1 (rows padded to 16 bits; set bits are
// white). Monochrome bitmaps are kept as 32-bit black and white.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void *bits);
HBITMAP CreateBitmapIndirect(const BITMAP *bm);
// 24/32-bit BI_RGB only. The pixels live in the bitmap itself, so *bits is given only
// for layouts that match the bitmap's rows: top-down (negative biHeight), 32-bit, or
// 24-bit with a width whose DIB row equals 3 x RoundUpToEven(width) bytes. Other
// layouts are refused (0).
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO *bmi, UINT usage, void **bits, HANDLE section,
                         DWORD offset);
// Whole-bitmap raw bytes in the device layout; at most size bytes. Returns the count.
LONG GetBitmapBits(HBITMAP bmp, LONG size, LPVOID bits);
LONG SetBitmapBits(HBITMAP bmp, DWORD size, const void *bits);
// DIB transfers, 24/32-bit BI_RGB, bottom-up (positive biHeight) or top-down rows,
// each row 4-byte aligned. Return the number of scan lines.
int GetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, LPVOID bits, BITMAPINFO *bmi, UINT usage);
int SetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, const void *bits, const BITMAPINFO *bmi,
              UINT usage);
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void *bits, const BITMAPINFO *bmi, UINT usage);
int StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void *bits, const BITMAPINFO *bmi, UINT usage, DWORD rop);
BOOL GetBitmapDimensionEx(HBITMAP bmp, SIZE *size);

// ---------------------------------------------------------------------------------
// Block transfers

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);

// The pixels of a rectangle of a DC handed to `proc` in place, under the layer's lock, for
// effects that work out every pixel of a frame themselves and would otherwise draw it into
// a bitmap only to copy it: proc gets the rectangle's top-left pixel, the row stride in
// bytes and the surface's depth (24 or 32; the layout of the device pixels above). proc
// must not call the layer. FALSE, and no call, unless the DC's clip keeps the whole
// rectangle. With `shown` TRUE the rectangle then counts as drawn (a window's screen is
// brought up to date as after a BitBlt); proc may be null to only do that, so a frame
// written in several parts is presented whole.
typedef void (*DcPixelsProc)(BYTE *topLeft, int stride, int bitsPerPixel, void *context);
BOOL AccessDcPixels(HDC dc, const RECT *rect, BOOL shown, DcPixelsProc proc, void *context);

// ---------------------------------------------------------------------------------
// Pens, brushes and drawing

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN *lp);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bmp);
HBRUSH CreateBrushIndirect(const LOGBRUSH *lb);

BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT *pts, int count);
BOOL PolylineTo(HDC dc, const POINT *pts, DWORD count);
BOOL LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Polygon(HDC dc, const POINT *pts, int count);
BOOL PolyPolygon(HDC dc, const POINT *pts, const INT *counts, int polys);
// FillRect, FrameRect and InvertRect are plain pattern operations: they ignore the mix.
int FillRect(HDC dc, const RECT *rc, HBRUSH brush);
int FrameRect(HDC dc, const RECT *rc, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT *rc);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

// ---------------------------------------------------------------------------------
// Regions (results: RGN_ERROR, NULLREGION, SIMPLEREGION, COMPLEXREGION)

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT *rc);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT *rc);
HRGN CreatePolygonRgn(const POINT *pts, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const POINT *pts, const INT *counts, int polys, int fillMode);
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, RECT *box);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT *rc);
BOOL EqualRgn(HRGN a, HRGN b);
// Region fills honour the DC's mix (SetROP2).
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int width, int height);
BOOL PaintRgn(HDC dc, HRGN rgn);
BOOL InvertRgn(HDC dc, HRGN rgn);
int SelectClipRgn(HDC dc, HRGN rgn);
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
int GetClipBox(HDC dc, RECT *rc);
// 1 and a copy of the clip region, 0 when the DC has none, -1 on error.
int GetClipRgn(HDC dc, HRGN rgn);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);

// ---------------------------------------------------------------------------------
// Palettes (true-colour screen: accepted and kept, no colour effect)

HPALETTE CreatePalette(const LOGPALETTE *lp);
HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL forceBackground);
UINT RealizePalette(HDC dc);
COLORREF GetNearestColor(HDC dc, COLORREF color);
