// STATIC: colour requests on every draw, frames, bitmaps, text and mouse transparency.
#include "tests/platform/controls/control_test_util.h"

using namespace ctltest;

namespace {

// Checks STATIC controls mostly by reading pixels from the screen. The parent sits at the screen
// origin, so a control's position is also its screen position. Make pumps messages before it
// returns, so a new control is already painted; later changes need another pump before pixels are
// read. Two tests hook the parent's procedure, one to supply a brush and one to watch for clicks.
class Static : public ControlTest {};

TEST_F(Static, ColourRequestOnEveryDrawPaintsWithTheParentsBrush) {
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    int asked = 0;
    // Returning true makes the parent answer with r, here the brush; any other message returns
    // false and takes the default path.
    Log().hook = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT &r) {
        if (m != WM_CTLCOLORSTATIC)
            return false;
        asked++;
        SetTextColor(HDC(wp), RGB(255, 255, 0));
        r = LRESULT(blue);
        return true;
    };
    HWND s = Make(WC_STATICA, "", SS_CENTER, 10, 10, 100, 20, 25, WS_EX_CLIENTEDGE);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(TestScreenPixel(60, 20), 0x0000FFu);
    SetWindowTextA(s, "88");
    TestPumpUntilIdle();
    // The new text caused exactly one more draw, and that draw asked again instead of reusing the
    // first answer.
    EXPECT_EQ(asked, 2);
    // The text takes the colour the parent set on the DC.
    bool yellow = false;
    // Where the glyphs fall depends on the font, so one yellow pixel anywhere within the border is
    // enough.
    for (int y = 12; y < 30 && !yellow; y++)
        for (int x = 12; x < 108 && !yellow; x++)
            yellow = TestScreenPixel(x, y) == 0xFFFF00u;
    EXPECT_TRUE(yellow);
    EXPECT_EQ(Text(s), "88");
    // The hook hands out this brush for every draw, so the window goes before the brush is
    // deleted.
    DestroyWindow(s);
    DeleteObject(blue);
}

TEST_F(Static, FramesAndRectanglesDrawTheirColours) {
    // The pixel at x 20 is the left edge and the one at x 40 the centre. Frames leave the centre
    // in the control's own background, which differs from the white parent; rectangles fill it.
    struct Case {
        DWORD style;
        uint32_t edge;
        uint32_t inside;
    } cases[] = {
        {SS_BLACKFRAME, 0x000000, 0xD4D0C8}, {SS_GRAYFRAME, 0x808080, 0xD4D0C8},
        {SS_WHITEFRAME, 0xFFFFFF, 0xD4D0C8}, {SS_BLACKRECT, 0x000000, 0x000000},
        {SS_GRAYRECT, 0x808080, 0x808080},   {SS_WHITERECT, 0xFFFFFF, 0xFFFFFF},
    };
    for (const Case &c : cases) {
        HWND s = Make(WC_STATICA, "", c.style, 20, 20, 40, 30, 1);
        EXPECT_EQ(TestScreenPixel(20, 35), c.edge) << "style " << c.style;
        EXPECT_EQ(TestScreenPixel(40, 35), c.inside) << "style " << c.style;
        DestroyWindow(s);
    }
    // A sunken black frame: the sunken line outside, then the black frame.
    HWND s = Make(WC_STATICA, "", SS_BLACKFRAME | SS_SUNKEN, 20, 20, 40, 30, 1);
    EXPECT_EQ(TestScreenPixel(20, 35), 0x808080u);
    EXPECT_EQ(TestScreenPixel(21, 35), 0x000000u);
    // Column 59 is the last one (20 + 40 - 1), where the sunken border has its light side.
    EXPECT_EQ(TestScreenPixel(59, 35), 0xFFFFFFu);
    (void)s;
}

TEST_F(Static, BitmapIsDrawnAtTheTopLeftAndReturned) {
    HDC screen = GetDC(0);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 12, 8);
    ReleaseDC(0, screen);
    HDC mem = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 12, 8};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(mem, &all, green);
    // The bitmap is taken out of the memory DC before that DC is deleted and the control draws the
    // picture.
    SelectObject(mem, old);
    DeleteDC(mem);
    HWND s = Make(WC_STATICA, "LOGO", SS_BITMAP, 30, 30, 100, 100, 1);
    // Zero means there was no earlier image to hand back.
    EXPECT_EQ(SendMessageA(s, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bmp)), 0);
    TestPumpUntilIdle();
    EXPECT_EQ(HBITMAP(SendMessageA(s, STM_GETIMAGE, IMAGE_BITMAP, 0)), bmp);
    EXPECT_EQ(TestScreenPixel(30, 30), 0x00FF00u);
    // The picture's last pixel: 30 + 12 - 1 across and 30 + 8 - 1 down.
    EXPECT_EQ(TestScreenPixel(41, 37), 0x00FF00u);
    RECT rc;
    GetClientRect(s, &rc);
    EXPECT_EQ(rc.right, 12); // fitted to the picture
    EXPECT_EQ(rc.bottom, 8);
    // Icons are accepted and draw nothing.
    HWND icon = Make(WC_STATICA, "", SS_ICON, 200, 30, 32, 32, 2);
    // 1234 is no real icon; the value is merely kept and returned.
    EXPECT_EQ(SendMessageA(icon, STM_SETIMAGE, IMAGE_ICON, 1234), 0);
    EXPECT_EQ(SendMessageA(icon, STM_GETIMAGE, IMAGE_ICON, 0), 1234);
    DestroyWindow(s);
    // The test created the bitmap and deletes it itself, once the control that shows it is gone.
    DeleteObject(bmp);
    DeleteObject(green);
}

TEST_F(Static, MouseGoesThroughUnlessNotifyIsSet) {
    std::vector<POINT> parentClicks;
    // The log does not record mouse messages, so the hook collects them and returns false to leave
    // their handling unchanged.
    Log().hook = [&](HWND h, UINT m, WPARAM, LPARAM lp, LRESULT &) {
        if (m == WM_LBUTTONDOWN && h == parent)
            parentClicks.push_back(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return false;
    };
    HWND label = Make(WC_STATICA, "label", SS_LEFT, 50, 50, 80, 20, 3);
    HWND notify = Make(WC_STATICA, "click", SS_NOTIFY, 50, 100, 80, 20, 4);
    TestClick(60, 55);
    ASSERT_EQ(parentClicks.size(), 1u);
    EXPECT_EQ(parentClicks[0].x, 60); // in the parent's coordinates
    EXPECT_EQ(parentClicks[0].y, 55);
    EXPECT_TRUE(TakeOf(WM_COMMAND).empty());
    TestClick(60, 105);
    // Still one: the control with SS_NOTIFY kept this click and sent STN_CLICKED with its id, 4,
    // instead.
    EXPECT_EQ(parentClicks.size(), 1u);
    EXPECT_EQ(TakeOf(WM_COMMAND), std::vector<Note>({{WM_COMMAND, STN_CLICKED, 4, notify}}));
    EXPECT_EQ(SendMessageA(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

} // namespace
