// GDI objects and device contexts: stock objects, selection rules, object
// descriptions, device capabilities, DC state and refusal of bad input.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/user/window_state.h"
#include "tests/platform/gdi/gdi_test_util.h"

namespace {

// Each stock brush is described, deleted and looked up again: DeleteObject must report success yet
// leave both the handle and the object as they were.
TEST(GdiStock, StockObjectsHaveTheirColoursAndSurviveDeletion) {
    const struct {
        int index;
        COLORREF color;
        UINT style;
    } brushes[] = {{WHITE_BRUSH, 0xFFFFFF, BS_SOLID}, {LTGRAY_BRUSH, 0xC0C0C0, BS_SOLID},
                   {GRAY_BRUSH, 0x808080, BS_SOLID},  {DKGRAY_BRUSH, 0x404040, BS_SOLID},
                   {BLACK_BRUSH, 0x000000, BS_SOLID}, {NULL_BRUSH, 0, BS_NULL}};
    for (auto b : brushes) {
        HGDIOBJ h = GetStockObject(b.index);
        ASSERT_NE(h, 0u);
        // Staying above 1024 also keeps the handle apart from the small complexity codes that
        // SelectObject returns for regions.
        EXPECT_GT(h, 1024u);
        EXPECT_EQ(GetObjectType(h), DWORD(OBJ_BRUSH));
        LOGBRUSH lb{};
        ASSERT_EQ(GetObject(h, sizeof lb, &lb), int(sizeof lb));
        EXPECT_EQ(lb.lbStyle, b.style) << b.index;
        // A null brush has no meaningful colour, so the 0 in its table row is not compared.
        if (b.style == BS_SOLID) {
            EXPECT_EQ(lb.lbColor, b.color) << b.index;
        }
        EXPECT_TRUE(DeleteObject(h));
        EXPECT_EQ(GetStockObject(b.index), h);
        EXPECT_EQ(GetObjectType(h), DWORD(OBJ_BRUSH));
    }
    LOGPEN lp{};
    ASSERT_EQ(GetObject(GetStockObject(WHITE_PEN), sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnColor, 0xFFFFFFu);
    GetObject(GetStockObject(NULL_PEN), sizeof lp, &lp);
    EXPECT_EQ(lp.lopnStyle, UINT(PS_NULL));
    for (int f : {SYSTEM_FONT, DEFAULT_GUI_FONT, ANSI_VAR_FONT}) {
        LOGFONTA lf{};
        // 60 is the full LOGFONTA: five 4-byte integers, eight single-byte fields and a 32-byte
        // face name.
        ASSERT_EQ(GetObject(GetStockObject(f), sizeof lf, &lf), 60);
        EXPECT_STREQ(lf.lfFaceName, "Arial");
        // A negative height asks for character height rather than cell height.
        EXPECT_EQ(lf.lfHeight, -13);
    }
    EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_PALETTE)), DWORD(OBJ_PAL));
    EXPECT_EQ(GetStockObject(9), 0u); // no such stock object
    EXPECT_EQ(GetStockObject(-1), 0u);
    EXPECT_EQ(GetStockObject(100), 0u);
}

// Checks the state before anything is selected or set; other tests here compare against these
// defaults, such as the black pen, white brush, R2_COPYPEN and white background.
TEST(GdiDc, NewMemoryDcHasTheDefaultSelectionsAndState) {
    HDC dc = CreateCompatibleDC(0);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    HBITMAP def = GetCurrentObject(dc, OBJ_BITMAP);
    BITMAP bm{};
    ASSERT_EQ(GetObject(def, sizeof bm, &bm), int(sizeof bm));
    // A new memory DC holds a 1 x 1 bitmap until a real one is selected, so there is almost
    // nothing to draw on at first.
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetBkColor(dc), 0xFFFFFFu);
    EXPECT_EQ(GetTextColor(dc), 0u);
    EXPECT_EQ(GetPolyFillMode(dc), ALTERNATE);
    // The default bitmap belongs to no one: deleting it does nothing.
    EXPECT_TRUE(DeleteObject(def));
    EXPECT_EQ(GetObjectType(def), DWORD(OBJ_BITMAP));
    EXPECT_TRUE(DeleteDC(dc));
    // The handle is dead after the first call, so a second delete must fail rather than succeed
    // quietly.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetObjectType(dc), 0u);
}

// Each setter's return value is checked against the value set just before it, so the order of
// calls matters: inserting a setter in the middle changes what the next one must return.
TEST(GdiDc, StateSettersReturnThePreviousValue) {
    HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
    EXPECT_EQ(SetROP2(dc, R2_NOT), R2_XORPEN);
    // Mix modes run from 1 to 16, so 0 and 17 sit just outside each end. The 0 returned cannot be
    // confused with a previous mode.
    EXPECT_EQ(SetROP2(dc, 0), 0); // out of range: refused, unchanged
    EXPECT_EQ(SetROP2(dc, 17), 0);
    EXPECT_EQ(GetROP2(dc), R2_NOT);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), 0xFFFFFFu);
    EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), 0u);
    EXPECT_EQ(GetTextColor(dc), RGB(4, 5, 6));
    EXPECT_EQ(SetTextAlign(dc, TA_CENTER), 0u);
    EXPECT_EQ(SetTextAlign(dc, TA_RIGHT), UINT(TA_CENTER));
    EXPECT_EQ(GetTextAlign(dc), UINT(TA_RIGHT));
    EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
    EXPECT_EQ(GetStretchBltMode(dc), COLORONCOLOR);
    EXPECT_EQ(SetPolyFillMode(dc, WINDING), ALTERNATE);
    // Starting at -1 shows that MoveToEx really wrote the old position, since the expected value
    // is 0.
    POINT prev{-1, -1};
    EXPECT_TRUE(MoveToEx(dc, 5, 6, &prev));
    EXPECT_EQ(prev.x, 0);
    EXPECT_TRUE(MoveToEx(dc, 7, 8, &prev));
    EXPECT_EQ(prev.x, 5);
    EXPECT_EQ(prev.y, 6);
    POINT cur{};
    EXPECT_TRUE(GetCurrentPositionEx(dc, &cur));
    EXPECT_EQ(cur.x, 7);
    EXPECT_TRUE(SetBrushOrgEx(dc, 3, 4, nullptr));
    POINT org{};
    EXPECT_TRUE(GetBrushOrgEx(dc, &org));
    EXPECT_EQ(org.x, 3);
    DeleteDC(dc);
    // Every setter refuses a DC that is gone.
    EXPECT_EQ(SetROP2(dc, R2_XORPEN), 0);
    // The failure value depends on the setter: 0 for modes, CLR_INVALID for colours and GDI_ERROR
    // for text alignment, because 0 is a valid colour (black) and a valid alignment.
    EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
    EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID);
    EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
    EXPECT_EQ(SetTextAlign(dc, 0), GDI_ERROR);
    EXPECT_FALSE(MoveToEx(dc, 0, 0, nullptr));
    EXPECT_FALSE(GetCurrentPositionEx(dc, &cur));
}

// Builds two nested saved states. Level 1 holds the defaults; level 2 holds the red pen, R2_XORPEN
// and the 2 x 2 clip. Restoring them in turn shows which changes each level undoes.
TEST(GdiDc, SaveAndRestoreBringBackSelectionsAndState) {
    MemDc m(8, 8, 32);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    int level = SaveDC(m.dc);
    EXPECT_EQ(level, 1);
    HGDIOBJ oldPen = SelectObject(m.dc, red);
    SetROP2(m.dc, R2_XORPEN);
    IntersectClipRect(m.dc, 0, 0, 2, 2);
    EXPECT_EQ(SaveDC(m.dc), 2);
    SetBkColor(m.dc, 0);
    // A negative level counts back from the latest save, so -1 takes level 2 off. Only the
    // background colour changed after that save, so it returns to white while R2_XORPEN stays.
    EXPECT_TRUE(RestoreDC(m.dc, -1));
    EXPECT_EQ(GetBkColor(m.dc), 0xFFFFFFu);
    EXPECT_EQ(GetROP2(m.dc), R2_XORPEN);
    // A positive level names the save itself; 1 is the state before the pen, mix mode and clip
    // were changed.
    EXPECT_TRUE(RestoreDC(m.dc, 1));
    EXPECT_EQ(GetCurrentObject(m.dc, OBJ_PEN), oldPen);
    EXPECT_EQ(GetROP2(m.dc), R2_COPYPEN);
    RECT box{};
    GetClipBox(m.dc, &box);
    // The clip is part of the saved state, so the box grows from 2 back to the full bitmap width
    // of 8.
    EXPECT_EQ(box.right, 8);
    EXPECT_FALSE(RestoreDC(m.dc, 1)); // nothing saved any more
    // The restore has already deselected the pen, so nothing still uses it here.
    DeleteObject(red);
}

TEST(GdiSelect, SelectObjectReturnsThePreviousObjectOfThatKind) {
    MemDc m(4, 4, 32);
    HPEN p1 = CreatePen(PS_SOLID, 1, 0), p2 = CreatePen(PS_DOT, 1, 0);
    HBRUSH b1 = CreateSolidBrush(0);
    // Keep the first pen returned: selecting it again later is what frees p2 for deletion.
    HGDIOBJ stockPen = SelectObject(m.dc, p1);
    EXPECT_EQ(stockPen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(m.dc, p2), p1);
    EXPECT_EQ(SelectObject(m.dc, b1), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(m.dc, stockPen), p2);
    EXPECT_EQ(SelectObject(m.dc, GetStockObject(WHITE_BRUSH)), b1);
    // Selecting a region sets the clip and returns its complexity.
    HRGN r = CreateRectRgn(0, 0, 2, 2);
    // For a region the result is a complexity code, not a handle, so it must not be selected back
    // later as an old object.
    EXPECT_EQ(SelectObject(m.dc, r), HGDIOBJ(SIMPLEREGION));
    RECT box{};
    EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 2);
    // A palette goes through SelectPalette, not SelectObject.
    HPALETTE pal = CreatePalette(nullptr);
    EXPECT_EQ(pal, 0u);
    // Version 0x300 with a single entry, which fits the one-element array inside LOGPALETTE.
    LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
    pal = CreatePalette(&lp);
    ASSERT_NE(pal, 0u);
    EXPECT_EQ(SelectPalette(m.dc, pal, TRUE), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(m.dc), 0u);
    // The palette holds only (1, 2, 3), yet the colour asked for comes back exactly: the 32-bit
    // bitmap is not limited to palette entries.
    EXPECT_EQ(GetNearestColor(m.dc, RGB(9, 8, 7)), RGB(9, 8, 7));
    EXPECT_EQ(SelectPalette(m.dc, GetStockObject(DEFAULT_PALETTE), FALSE), pal);
    // Pens, brush and palette were deselected above. The region can go although the clip was set
    // from it.
    for (HGDIOBJ o : {HGDIOBJ(p1), HGDIOBJ(p2), HGDIOBJ(b1), HGDIOBJ(r), HGDIOBJ(pal)})
        EXPECT_TRUE(DeleteObject(o));
}

// Follows one bitmap through two DCs: a second selection is refused, deletion is refused while
// selected, and both work once it is released. The pixel written through a must be readable
// through c, showing that the contents move with the bitmap.
TEST(GdiSelect, ABitmapLivesInOneMemoryDcAtATime) {
    HBITMAP b = CreateBitmap(4, 4, 1, 32, nullptr);
    HDC a = CreateCompatibleDC(0), c = CreateCompatibleDC(0);
    HGDIOBJ oldA = SelectObject(a, b);
    EXPECT_NE(oldA, 0u);
    EXPECT_EQ(SelectObject(c, b), 0u);                // already in a
    // oldA came from a, so this equality also requires both DCs to have the same default bitmap
    // handle.
    EXPECT_EQ(GetCurrentObject(c, OBJ_BITMAP), oldA); // c keeps its default bitmap
    // Deleting it while selected is refused and leaves it working.
    EXPECT_FALSE(DeleteObject(b));
    EXPECT_EQ(GetObjectType(b), DWORD(OBJ_BITMAP));
    EXPECT_NE(SetPixel(a, 1, 1, RGB(1, 2, 3)), CLR_INVALID);
    // Deselected, it may go to the other DC, and be deleted once free.
    EXPECT_EQ(SelectObject(a, oldA), b);
    EXPECT_NE(SelectObject(c, b), 0u);
    EXPECT_EQ(GetPixel(c, 1, 1), RGB(1, 2, 3));
    // b is still selected into c here. If DeleteDC did not release it, the DeleteObject that
    // follows would be refused.
    DeleteDC(c); // putting the selection back is DeleteDC's job
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(GetObjectType(b), 0u);
    DeleteDC(a);
}

// Unlike a bitmap, a selected pen accepts DeleteObject at once, but its destruction waits until
// another pen replaces it.
TEST(GdiSelect, APenDeletedWhileSelectedLivesUntilDeselected) {
    MemDc m(8, 1, 32);
    m.Fill(0);
    HPEN p = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(m.dc, p);
    EXPECT_TRUE(DeleteObject(p));
    MoveToEx(m.dc, 0, 0, nullptr);
    LineTo(m.dc, 4, 0);
    // Px gives the pixel as 0x00RRGGBB, so blue is 0xFF here, whereas RGB(0, 0, 255) as a COLORREF
    // is 0xFF0000.
    EXPECT_EQ(m.Px(0, 0), 0x000000FFu); // still drawn with it
    SelectObject(m.dc, old);
    EXPECT_EQ(GetObjectType(p), 0u); // gone now
    EXPECT_EQ(SelectObject(m.dc, p), 0u);
}

TEST(GdiSelect, ABitmapCannotBeSelectedIntoAWindowOrInformationDc) {
    HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(ic, 0u);
    HBITMAP b = CreateBitmap(2, 2, 1, 32, nullptr);
    // An information DC answers queries such as GetDeviceCaps but has no selectable bitmap. The
    // refusal leaves b free, so the delete below succeeds.
    EXPECT_EQ(SelectObject(ic, b), 0u);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 96);
    EXPECT_TRUE(DeleteDC(ic));
    EXPECT_TRUE(DeleteObject(b));
    // Only creation from a display driver name succeeds in these tests; a printer driver yields no
    // DC.
    EXPECT_EQ(CreateDCA("WINSPOOL", "Some Printer", nullptr, nullptr), 0u);
}

TEST(GdiCaps, DeviceCapsFollowTheDisplayAndTheSelectedBitmap) {
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(screen, 0u);
    EXPECT_EQ(GetObjectType(screen), DWORD(OBJ_DC));
    // Any display depth other than 24 is treated as 32, so the test holds on screens of either
    // depth.
    int displayBpp = plat::DisplayBpp() == 24 ? 24 : 32;
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), displayBpp);
    EXPECT_GT(GetDeviceCaps(screen, HORZRES), 0);
    EXPECT_GT(GetDeviceCaps(screen, VERTRES), 0);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetDeviceCaps(screen, VREFRESH), 60);
    // RASTERCAPS is a set of flags, so each capability is tested by its own bit.
    EXPECT_NE(GetDeviceCaps(screen, RASTERCAPS) & RC_BITBLT, 0);
    EXPECT_NE(GetDeviceCaps(screen, RASTERCAPS) & RC_STRETCHBLT, 0);

    HDC mem = CreateCompatibleDC(screen);
    // A memory DC reports the size of its screen, not that of its 1 x 1 bitmap; only the depth
    // follows the selected bitmap.
    EXPECT_EQ(GetDeviceCaps(mem, HORZRES), GetDeviceCaps(screen, HORZRES));
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), displayBpp); // default bitmap: display depth
    HBITMAP compat = CreateCompatibleBitmap(mem, 3, 3);
    BITMAP bm{};
    GetObject(compat, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, displayBpp);
    // With a 24-bit bitmap selected the DC is a 24-bit device.
    HBITMAP b24 = CreateBitmap(5, 5, 1, 24, nullptr);
    HGDIOBJ old = SelectObject(mem, b24);
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 24);
    // The compatible bitmap takes its depth from the bitmap now selected in mem, even when the
    // display has 32 bits.
    HBITMAP c24 = CreateCompatibleBitmap(mem, 7, 2);
    GetObject(c24, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    // Seven pixels of 3 bytes make 21, padded to 24, the next multiple of four.
    EXPECT_EQ(bm.bmWidthBytes, 24);
    // Deleting a selected bitmap is refused, so b24 must be taken out of the DC before the loop.
    SelectObject(mem, old);
    for (HGDIOBJ o : {compat, b24, c24})
        DeleteObject(o);
    DeleteDC(mem);
    EXPECT_TRUE(DeleteDC(screen));
}

TEST(GdiCaps, TheDisplayDcReadsTheScreen) {
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(screen, 0u);
    int w = GetDeviceCaps(screen, HORZRES), h = GetDeviceCaps(screen, VERTRES);
    EXPECT_NE(GetPixel(screen, w - 1, h - 1), CLR_INVALID);
    // Valid columns run from 0 to w - 1, so w is the first one off the screen.
    EXPECT_EQ(GetPixel(screen, w, 0), CLR_INVALID);
    RECT box{};
    EXPECT_EQ(GetClipBox(screen, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, w);
    EXPECT_EQ(box.bottom, h);
    MemDc m(8, 8, 32);
    // Copies the bottom right 8 x 8 block, so pixel (7, 7) of the bitmap corresponds to (w - 1, h
    // - 1) on the screen.
    EXPECT_TRUE(BitBlt(m.dc, 0, 0, 8, 8, screen, w - 8, h - 8, SRCCOPY));
    EXPECT_EQ(GetPixel(m.dc, 7, 7), GetPixel(screen, w - 1, h - 1));
    EXPECT_TRUE(DeleteDC(screen));
}

// Besides reading each description, this feeds a pen's LOGPEN back into CreatePenIndirect and
// expects an identical description from the new pen.
TEST(GdiObjects, GetObjectDescribesEachKind) {
    HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
    LOGPEN lp{};
    ASSERT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
    // lopnWidth is a POINT, of which only x carries the pen width.
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    // A null buffer asks how many bytes the description needs and copies nothing.
    EXPECT_EQ(GetObject(pen, 0, nullptr), int(sizeof lp)); // size asked
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(9, 9, 9));
    LOGBRUSH lb{};
    GetObject(hatch, sizeof lb, &lb);
    EXPECT_EQ(lb.lbStyle, UINT(BS_HATCHED));
    EXPECT_EQ(lb.lbHatch, uintptr_t(HS_CROSS));
    // Zeroed like lp, because memcmp below compares whole structures, including any field that
    // GetObject might leave alone.
    LOGPEN lp2{};
    HPEN ind = CreatePenIndirect(&lp);
    GetObject(ind, sizeof lp2, &lp2);
    EXPECT_EQ(std::memcmp(&lp, &lp2, sizeof lp), 0);
    LOGBRUSH solid{BS_SOLID, RGB(7, 7, 7), 0};
    HBRUSH sb = CreateBrushIndirect(&solid);
    EXPECT_EQ(GetObjectType(sb), DWORD(OBJ_BRUSH));
    for (HGDIOBJ o : {pen, hatch, ind, sb})
        EXPECT_TRUE(DeleteObject(o));
    // Hatch styles run from 0 to 5, so 6 is the first invalid one.
    EXPECT_EQ(CreateHatchBrush(6, 0), 0u);
    EXPECT_EQ(CreatePen(9, 1, 0), 0u);
}

// --- Bad input --------------------------------------------------------------------

TEST(GdiBadInput, ZeroStaleAndWrongKindHandlesAreRefused) {
    MemDc m(4, 4, 32);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    // The variables keep their handle values after deletion; these stale values are what the calls
    // below must reject.
    HDC gone = CreateCompatibleDC(0);
    DeleteDC(gone);
    HBITMAP goneBmp = CreateBitmap(2, 2, 1, 32, nullptr);
    DeleteObject(goneBmp);

    EXPECT_EQ(SelectObject(0, pen), 0u);
    EXPECT_EQ(SelectObject(gone, pen), 0u);
    EXPECT_EQ(SelectObject(m.dc, 0), 0u);
    EXPECT_EQ(SelectObject(m.dc, goneBmp), 0u);
    EXPECT_EQ(SelectObject(m.dc, m.dc), 0u); // a DC is not a GDI object
    EXPECT_FALSE(BitBlt(gone, 0, 0, 1, 1, m.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(m.dc, 0, 0, 1, 1, gone, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(m.dc, 0, 0, 1, 1, pen, 0, 0, SRCCOPY)); // a pen where a DC is wanted
    // A stretch with SRCCOPY needs a source, so a zero source DC fails here, while BLACKNESS below
    // ignores the source and succeeds.
    EXPECT_FALSE(StretchBlt(m.dc, 0, 0, 2, 2, 0, 0, 0, 1, 1, SRCCOPY));
    EXPECT_TRUE(BitBlt(m.dc, 0, 0, 1, 1, 0, 0, 0, BLACKNESS)); // no source needed
    EXPECT_FALSE(PatBlt(gone, 0, 0, 1, 1, PATCOPY));
    // Wrong kind and null buffer at once; the next call passes a real buffer, so there the refusal
    // can only come from the handle.
    EXPECT_EQ(GetBitmapBits(pen, 16, nullptr), 0);
    uint8_t buf[16];
    EXPECT_EQ(GetBitmapBits(pen, 16, buf), 0); // a pen where a bitmap is wanted
    EXPECT_EQ(GetBitmapBits(goneBmp, 16, buf), 0);
    EXPECT_EQ(SetBitmapBits(goneBmp, 16, buf), 0);
    EXPECT_EQ(CreateCompatibleBitmap(gone, 4, 4), 0u);
    EXPECT_EQ(CreatePatternBrush(pen), 0u);
    EXPECT_EQ(GetObject(goneBmp, 16, buf), 0);
    EXPECT_EQ(GetObjectType(0), 0u);
    EXPECT_FALSE(DeleteObject(0));
    EXPECT_FALSE(DeleteObject(goneBmp));
    EXPECT_FALSE(DeleteObject(m.dc)); // DCs go by DeleteDC
    // The reverse mix-up also fails: DeleteDC does not take a pen.
    EXPECT_FALSE(DeleteDC(pen));
    EXPECT_EQ(GetDeviceCaps(gone, BITSPIXEL), 0);
    EXPECT_EQ(GetCurrentObject(gone, OBJ_PEN), 0u);
    EXPECT_FALSE(Rectangle(gone, 0, 0, 2, 2));
    EXPECT_FALSE(LineTo(gone, 1, 1));
    EXPECT_EQ(SetPixel(gone, 0, 0, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(gone, 0, 0), CLR_INVALID);
    EXPECT_EQ(FillRect(m.dc, nullptr, GetStockObject(BLACK_BRUSH)), 0);
    RECT rc{0, 0, 1, 1};
    // rc is valid here, so the handle alone causes the refusal, unlike the null rectangle above.
    EXPECT_EQ(FillRect(m.dc, &rc, pen), 0); // a pen where a brush is wanted
    EXPECT_EQ(FillRect(gone, &rc, GetStockObject(BLACK_BRUSH)), 0);
    DeleteObject(pen);
}

TEST(GdiBadInput, HugeAndNegativeBitmapsAreRefused) {
    HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 100000, 100000), 0u);
    // 900 million pixels at 4 bytes each would take 3.6 billion bytes, more than a signed 32-bit
    // size can hold.
    EXPECT_EQ(CreateCompatibleBitmap(dc, 30000, 30000), 0u); // over the size limit
    EXPECT_EQ(CreateCompatibleBitmap(dc, -5, 5), 0u);
    // A single row of 100000 pixels needs only 400,000 bytes, yet it is refused, so width is
    // limited on its own and not just the total size.
    EXPECT_EQ(CreateBitmap(100000, 1, 1, 32, nullptr), 0u);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 8, nullptr), 0u);  // unsupported depth
    EXPECT_EQ(CreateBitmap(4, 4, 2, 32, nullptr), 0u); // planes
    EXPECT_EQ(CreateBitmapIndirect(nullptr), 0u);
    // Zero size gives a 1 x 1 bitmap, as GDI does.
    HBITMAP one = CreateCompatibleBitmap(dc, 0, 0);
    BITMAP bm{};
    GetObject(one, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 1);
    DeleteObject(one);
    DeleteDC(dc);
}

// Checks that each byte count is capped by the smaller of the caller's size and the bitmap's, and
// that bytes beyond it stay as they were on both sides.
TEST(GdiBadInput, ShortBuffersGetOnlyWhatFits) {
    MemDc m(4, 4, 32);
    m.FillIndexed();
    std::vector<uint8_t> all = m.Bytes();
    uint8_t buf[16];
    // A known filler makes a write past the requested 10 bytes visible in the last six.
    std::memset(buf, 0xCD, sizeof buf);
    // The count may end inside a pixel: 10 bytes are two and a half pixels of 4 bytes.
    EXPECT_EQ(GetBitmapBits(m.bmp, 10, buf), 10);
    EXPECT_EQ(std::memcmp(buf, all.data(), 10), 0);
    for (int i = 10; i < 16; i++)
        EXPECT_EQ(buf[i], 0xCD);
    // SetBitmapBits with fewer bytes changes only those.
    uint8_t zeros[6] = {};
    EXPECT_EQ(SetBitmapBits(m.bmp, 6, zeros), 6);
    std::vector<uint8_t> after = m.Bytes();
    EXPECT_EQ(std::memcmp(after.data(), zeros, 6), 0);
    EXPECT_TRUE(std::equal(after.begin() + 6, after.end(), all.begin() + 6));
    // More bytes than the bitmap has: only the bitmap's worth.
    std::vector<uint8_t> big(1000, 1);
    // 4 x 4 pixels of 4 bytes give 64, which is returned instead of the 1000 offered.
    EXPECT_EQ(SetBitmapBits(m.bmp, DWORD(big.size()), big.data()), 64);
    EXPECT_EQ(SetBitmapBits(m.bmp, 64, nullptr), 0);
    BITMAP bm{};
    // The first 8 bytes of BITMAP are bmType and bmWidth, so the width arrives while bmHeight
    // keeps the 0 it was initialised with.
    EXPECT_EQ(GetObject(m.bmp, 8, &bm), 8); // partial description
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 0);
}

// The DC, bitmap and counts are valid in most calls, so the null pointer is what must cause the
// refusal, reported as FALSE or 0 depending on the function.
TEST(GdiBadInput, NullPointersAreRefused) {
    MemDc m(4, 4, 32);
    EXPECT_FALSE(Polyline(m.dc, nullptr, 3));
    EXPECT_FALSE(Polygon(m.dc, nullptr, 3));
    EXPECT_FALSE(PolyPolygon(m.dc, nullptr, nullptr, 1));
    EXPECT_FALSE(PolylineTo(m.dc, nullptr, 2));
    EXPECT_EQ(FrameRect(m.dc, nullptr, GetStockObject(BLACK_BRUSH)), 0);
    EXPECT_FALSE(InvertRect(m.dc, nullptr));
    EXPECT_FALSE(LineDDA(0, 0, 5, 5, nullptr, 0));
    EXPECT_FALSE(GetCurrentPositionEx(m.dc, nullptr));
    EXPECT_EQ(CreatePenIndirect(nullptr), 0u);
    EXPECT_EQ(CreateBrushIndirect(nullptr), 0u);
    // Both the bits and the BITMAPINFO are null. A null bits pointer alone would be a legal query
    // for the bitmap's format; without the header there is nowhere to answer.
    EXPECT_EQ(GetDIBits(m.dc, m.bmp, 0, 4, nullptr, nullptr, DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBits(m.dc, m.bmp, 0, 4, nullptr, nullptr, DIB_RGB_COLORS), 0);
    EXPECT_EQ(StretchDIBits(m.dc, 0, 0, 1, 1, 0, 0, 1, 1, nullptr, nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(CreateDIBSection(0, nullptr, DIB_RGB_COLORS, nullptr, 0, 0), 0u);
    EXPECT_FALSE(GetBitmapDimensionEx(m.bmp, nullptr));
}

TEST(GdiBadInput, PixelsOutsideTheBitmapOrClipAreInvalid) {
    MemDc m(4, 4, 24);
    EXPECT_EQ(SetPixel(m.dc, 4, 0, RGB(1, 1, 1)), CLR_INVALID);
    EXPECT_EQ(SetPixel(m.dc, -1, 0, RGB(1, 1, 1)), CLR_INVALID);
    EXPECT_EQ(GetPixel(m.dc, 0, 4), CLR_INVALID);
    EXPECT_EQ(SetPixel(m.dc, 3, 3, 0xFF123456), 0x123456u); // high byte ignored
    EXPECT_EQ(GetPixel(m.dc, 3, 3), 0x123456u);
    // A COLORREF is 0x00BBGGRR, so 0x123456 means red 0x56, green 0x34, blue 0x12; the bitmap
    // stores red and blue the other way round, giving 0x563412.
    EXPECT_EQ(m.Px(3, 3), 0x563412u); // stored as a device pixel 0x00RRGGBB
    EXPECT_TRUE(SetPixelV(m.dc, 0, 0, RGB(9, 9, 9)));
    // SetPixelV reports only success or failure, so a miss is FALSE here instead of CLR_INVALID.
    EXPECT_FALSE(SetPixelV(m.dc, 0, 9, RGB(9, 9, 9)));
    IntersectClipRect(m.dc, 0, 0, 2, 2);
    EXPECT_EQ(SetPixel(m.dc, 2, 2, 0), CLR_INVALID);
    // Reading obeys the clip as well: this pixel was written and read above, but now lies outside
    // the 2 x 2 clip.
    EXPECT_EQ(GetPixel(m.dc, 3, 3), CLR_INVALID);
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(9, 9, 9));
    // Far-away coordinates are refused without overflow.
    EXPECT_EQ(SetPixel(m.dc, INT32_MAX, INT32_MIN, 0), CLR_INVALID);
    EXPECT_TRUE(BitBlt(m.dc, 0, 0, 4, 4, m.dc, 0, 0, SRCCOPY));
    // The right edge would be INT32_MAX + 4, which does not fit in 32 bits, so the call must fail
    // instead of wrapping to a negative edge.
    EXPECT_FALSE(BitBlt(m.dc, INT32_MAX, 0, 4, 4, m.dc, 0, 0, SRCCOPY));
    // Each corner is a valid integer, but the width between them is 4294967295, too large for a
    // signed 32-bit value.
    EXPECT_FALSE(Rectangle(m.dc, INT32_MIN, 0, INT32_MAX, 4));
}

} // namespace
