// Update regions, WM_PAINT and WM_ERASEBKGND, window DCs and the composed screen.
#include "tests/platform/user/window_test_util.h"

using namespace wintest;

namespace {

using Lines = std::vector<std::string>;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr uint32_t kDesktop = 0x3A6EA5;

uint32_t Px(COLORREF c) {
    return plat::ColorRefToPixel(c);
}

// Fills a window's whole client area with a colour through its own DC.
void Fill(HWND h, COLORREF c) {
    HDC dc = GetDC(h);
    ASSERT_NE(dc, 0u);
    RECT r;
    GetClientRect(h, &r);
    HBRUSH br = CreateSolidBrush(c);
    FillRect(dc, &r, br);
    DeleteObject(br);
    ReleaseDC(h, dc);
}

COLORREF ClientPixel(HWND h, int x, int y) {
    HDC dc = GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
}

class Paint : public WindowTest {};

TEST_F(Paint, PaintThenEraseInsideBeginPaintThenNothing) {
    std::string cls = Class(HBRUSH(GetStockObject(WHITE_BRUSH)));
    PAINTSTRUCT seen{};
    TheHandler() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT &) {
        if (m != WM_PAINT)
            return false;
        HDC dc = BeginPaint(h, &seen);
        EXPECT_NE(dc, 0u);
        EndPaint(h, &seen);
        return true;
    };
    HWND h = Top(cls, WS_POPUP, 0, 0, 40, 30);
    Recorder rec;
    rec.Name(h, "w");
    rec.Only({WM_PAINT, WM_ERASEBKGND});
    ShowWindow(h, SW_SHOW);
    Pump();
    EXPECT_EQ(rec.Take(), Lines({"w WM_PAINT generated", "w WM_ERASEBKGND sent"}));
    EXPECT_EQ(seen.rcPaint.right, 40);
    EXPECT_EQ(seen.rcPaint.bottom, 30);
    EXPECT_FALSE(seen.fErase); // the background was erased
    // Without erase: no WM_ERASEBKGND, and the paint rectangle is the box of the update.
    RECT a{1, 2, 5, 6}, b{10, 2, 12, 4};
    InvalidateRect(h, &a, FALSE);
    InvalidateRect(h, &b, FALSE);
    Pump();
    EXPECT_EQ(rec.Take(), Lines({"w WM_PAINT generated"}));
    EXPECT_EQ(seen.rcPaint.left, 1);
    EXPECT_EQ(seen.rcPaint.right, 12);
    EXPECT_EQ(seen.rcPaint.bottom, 6);
    Pump();
    EXPECT_EQ(rec.Take(), Lines());
}

TEST_F(Paint, AWindowThatDoesNotValidateIsPaintedAgain) {
    std::string cls = Class();
    int paints = 0;
    TheHandler() = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT &) {
        if (m == WM_PAINT)
            paints++;
        return m == WM_PAINT; // answered without BeginPaint
    };
    HWND h = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    TestPumpUntilIdle(5);
    EXPECT_EQ(paints, 5);
    ValidateRect(h, nullptr);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(Paint, UpdateWindowPaintsAtOnceOnlyWhenNeeded) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    Pump();
    Recorder rec;
    rec.Name(h, "w");
    rec.Only({WM_PAINT});
    UpdateWindow(h);
    EXPECT_EQ(rec.Take(), Lines());
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
    EXPECT_EQ(rec.Take(), Lines({"w WM_PAINT sent"}));
    RECT r;
    EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
}

TEST_F(Paint, ParentsInvalidationLeavesChildrenUnlessAllChildren) {
    std::string cls = Class();
    HWND top = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND c = Child(cls, top, WS_VISIBLE, 10, 10, 20, 20);
    Pump();
    RECT r;
    InvalidateRect(top, nullptr, TRUE);
    EXPECT_TRUE(GetUpdateRect(top, &r, FALSE));
    EXPECT_FALSE(GetUpdateRect(c, &r, FALSE));
    RECT part{0, 0, 15, 15};
    RedrawWindow(top, &part, 0, RDW_INVALIDATE | RDW_ALLCHILDREN);
    ASSERT_TRUE(GetUpdateRect(c, &r, FALSE));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 5); // the part of the rectangle over the child, in its coordinates
    EXPECT_EQ(r.bottom, 5);
    // Parents are painted before their children.
    Lines order;
    TheHandler() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT &) {
        if (m == WM_PAINT)
            order.push_back(h == top ? "top" : "child");
        return false;
    };
    Pump();
    EXPECT_EQ(order, Lines({"top", "child"}));
    // Validating part of the region leaves the rest.
    InvalidateRect(top, nullptr, FALSE);
    RECT left{0, 0, 50, 100};
    ValidateRect(top, &left);
    GetUpdateRect(top, &r, FALSE);
    EXPECT_EQ(r.left, 50);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(top, rgn, FALSE), SIMPLEREGION);
    ValidateRgn(top, rgn);
    EXPECT_EQ(GetUpdateRgn(top, rgn, FALSE), NULLREGION);
    DeleteObject(rgn);
}

TEST_F(Paint, EraseUsesTheClassBrushAndAHollowBrushKeepsPixels) {
    std::string gray = Class(HBRUSH(GetStockObject(GRAY_BRUSH)));
    std::string hollow = Class(HBRUSH(GetStockObject(HOLLOW_BRUSH)));
    HWND g = Top(gray, WS_POPUP, 0, 0, 30, 30);
    HWND h = Top(hollow, WS_POPUP, 50, 0, 30, 30);
    Fill(g, kBlue);
    Fill(h, kBlue);
    ShowWindow(g, SW_SHOW);
    ShowWindow(h, SW_SHOW);
    Pump();
    EXPECT_EQ(ClientPixel(g, 5, 5), RGB(128, 128, 128));
    EXPECT_EQ(ClientPixel(h, 5, 5), kBlue);
    // Only the update region is erased.
    Fill(g, kBlue);
    RECT part{0, 0, 10, 10};
    InvalidateRect(g, &part, TRUE);
    Pump();
    EXPECT_EQ(ClientPixel(g, 5, 5), RGB(128, 128, 128));
    EXPECT_EQ(ClientPixel(g, 20, 20), kBlue);
}

TEST_F(Paint, ChildrenAndSiblingsShowInZOrderOnTheScreen) {
    std::string cls = Class();
    HWND parent = Top(cls, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 200, 200);
    HWND c1 = Child(cls, parent, WS_VISIBLE | WS_CLIPSIBLINGS, 10, 10, 60, 60);
    HWND c2 = Child(cls, parent, WS_VISIBLE | WS_CLIPSIBLINGS, 40, 40, 60, 60); // above c1
    Pump();
    Fill(parent, kRed);
    Fill(c1, kGreen);
    Fill(c2, kBlue);
    struct Probe {
        const char *what;
        int x, y;
        uint32_t px;
    };
    const Probe before[] = {
        {"parent only", 105, 105, Px(kRed)},  {"c1 only", 115, 115, Px(kGreen)},
        {"c1 under c2", 145, 145, Px(kBlue)}, {"c2 only", 155, 155, Px(kBlue)},
        {"outside", 50, 50, kDesktop},
    };
    for (const Probe &p : before)
        EXPECT_EQ(TestScreenPixel(p.x, p.y), p.px) << p.what;
    // The parent drawing over a child's area does not show through the child.
    Fill(parent, RGB(255, 255, 0));
    EXPECT_EQ(TestScreenPixel(115, 115), Px(kGreen));
    EXPECT_EQ(TestScreenPixel(105, 105), Px(RGB(255, 255, 0)));
    // Raising c1 puts its pixels on top, with nothing repainted.
    BringWindowToTop(c1);
    EXPECT_EQ(TestScreenPixel(145, 145), Px(kGreen));
    // A hidden child shows the parent beneath.
    ShowWindow(c1, SW_HIDE);
    EXPECT_EQ(TestScreenPixel(115, 115), Px(RGB(255, 255, 0)));
    EXPECT_EQ(TestScreenPixel(145, 145), Px(kBlue));
    // A child is clipped to its parent's client area.
    MoveWindow(c2, 180, 180, 60, 60, FALSE);
    EXPECT_EQ(TestScreenPixel(290, 290), Px(kBlue));
    EXPECT_EQ(TestScreenPixel(305, 305), kDesktop);
}

TEST_F(Paint, CoveredWindowsKeepTheirPixelsReadableThroughTheirDc) {
    std::string cls = Class();
    HWND below = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    Fill(below, kRed);
    HWND cover = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    Fill(cover, kBlue);
    EXPECT_EQ(TestScreenPixel(50, 50), Px(kBlue));
    EXPECT_EQ(ClientPixel(below, 50, 50), kRed);
    // Drawing on the covered window changes its pixels, not the screen.
    Fill(below, kGreen);
    EXPECT_EQ(ClientPixel(below, 50, 50), kGreen);
    EXPECT_EQ(TestScreenPixel(50, 50), Px(kBlue));
    // Hidden windows keep theirs too.
    ShowWindow(cover, SW_HIDE);
    EXPECT_EQ(ClientPixel(cover, 50, 50), kBlue);
    EXPECT_EQ(TestScreenPixel(50, 50), Px(kGreen));
    // The screen DC reads the composed screen.
    HDC screen = GetDC(0);
    EXPECT_EQ(GetPixel(screen, 50, 50), kGreen);
    EXPECT_EQ(GetPixel(screen, 500, 500), plat::PixelToColorRef(kDesktop));
    ReleaseDC(0, screen);
}

TEST_F(Paint, HidingOrMovingAWindowInvalidatesWhatItUncovers) {
    std::string cls = Class();
    HWND below = Top(cls, WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND child = Child(cls, below, WS_VISIBLE, 0, 0, 200, 200);
    HWND above = Top(cls, WS_POPUP | WS_VISIBLE, 50, 50, 20, 20);
    Pump();
    RECT r;
    ShowWindow(above, SW_HIDE);
    ASSERT_TRUE(GetUpdateRect(child, &r, FALSE));
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 70);
    EXPECT_EQ(r.bottom, 70);
    Pump();
    // Moving: the old place minus the new one is uncovered.
    ShowWindow(above, SW_SHOW); // activates, so it is on top again
    Pump();
    MoveWindow(above, 60, 50, 20, 20, TRUE);
    ASSERT_TRUE(GetUpdateRect(child, &r, FALSE));
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.right, 60);
    EXPECT_TRUE(GetUpdateRect(above, &r, FALSE)); // repaint asked for
    Pump();
    // Without repaint nothing is invalidated.
    MoveWindow(above, 100, 100, 20, 20, FALSE);
    EXPECT_FALSE(GetUpdateRect(child, &r, FALSE));
    EXPECT_FALSE(GetUpdateRect(above, &r, FALSE));
    // Destroying uncovers too.
    DestroyWindow(above);
    ASSERT_TRUE(GetUpdateRect(child, &r, FALSE));
    EXPECT_EQ(r.left, 100);
}

TEST_F(Paint, WindowDcsDrawFrameAndClientSeparately) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP | WS_BORDER | WS_VISIBLE, 10, 10, 50, 40);
    Pump();
    Fill(h, kGreen);
    // The client DC starts inside the 1-pixel border.
    EXPECT_EQ(TestScreenPixel(10, 10), 0x000000u);
    EXPECT_EQ(TestScreenPixel(11, 11), Px(kGreen));
    HDC wdc = GetWindowDC(h);
    SetPixel(wdc, 0, 0, kRed);
    ReleaseDC(h, wdc);
    EXPECT_EQ(TestScreenPixel(10, 10), Px(kRed));
    // A client DC cannot reach the frame.
    HDC cdc = GetDC(h);
    SetPixel(cdc, -1, -1, kBlue);
    EXPECT_EQ(GetPixel(cdc, -1, -1), CLR_INVALID);
    EXPECT_EQ(ReleaseDC(h, cdc), 1);
    EXPECT_EQ(ReleaseDC(h, cdc), 0); // already given back
    EXPECT_EQ(TestScreenPixel(10, 10), Px(kRed));
    // Resizing keeps what was drawn in the part that stays.
    MoveWindow(h, 10, 10, 80, 60, FALSE);
    EXPECT_EQ(ClientPixel(h, 20, 20), kGreen);
}

// Pixels written in place through a client DC start inside the frame, and reach the screen
// once shown.
TEST_F(Paint, ClientPixelsInPlaceStartInsideTheFrame) {
    std::string cls = Class();
    HWND h = Top(cls, WS_POPUP | WS_BORDER | WS_VISIBLE, 10, 10, 50, 40);
    Pump();
    Fill(h, kGreen);
    HDC dc = GetDC(h);
    const RECT corner{0, 0, 1, 1};
    const DcPixelsProc red = [](BYTE *top, int, int, void *) {
        top[0] = 0;
        top[1] = 0;
        top[2] = 0xFF;
    };
    ASSERT_TRUE(AccessDcPixels(dc, &corner, TRUE, red, nullptr));
    EXPECT_EQ(TestScreenPixel(11, 11), Px(kRed));
    EXPECT_EQ(TestScreenPixel(10, 10), 0x000000u);
    // The frame lies outside a client DC.
    const RECT over{-1, -1, 1, 1};
    EXPECT_FALSE(AccessDcPixels(dc, &over, TRUE, red, nullptr));
    ReleaseDC(h, dc);
}

TEST_F(Paint, CaptionAndMenuStripAreDrawnInTheFrame) {
    std::string cls = Class(0, "MainMenu");
    HWND h = Top(cls, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100, 0, "Title");
    Pump();
    uint32_t caption = TestScreenPixel(150, 10);
    uint32_t menu = TestScreenPixel(150, 30);
    EXPECT_EQ(caption, 0x000080u);
    EXPECT_EQ(menu, 0xC0C0C0u);
    EXPECT_EQ(TestScreenPixel(2, 50), 0xC0C0C0u); // frame
    (void)h;
}

} // namespace
