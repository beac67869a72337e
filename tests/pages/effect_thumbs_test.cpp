// Effect thumbnails stretched into their rectangle, the gallery openers (an enlarged strip
// shrunk first, the gallery shown, the pointer put at its place, the owner remembered) and
// closing a tooltip control.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/shell/main_window.h"
#include "pages/pages.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "tests/core/program_run_fixture.h"

namespace {

// Every message goes to the default handling, so the host paints nothing itself: a white pixel is
// the class background and any other colour came from a draw call under test.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Gives each test the started program plus a white 200 by 100 popup at the screen origin, which
// serves as the drawing surface and as the galleries' owner. The panel handles, the owner, the
// extended flags and the pointer's clip are globals that outlive a test, so TearDown puts them
// back before the base class shuts down.
class EffectThumbs : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        Start();
        WNDCLASSA wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = PlatInstance();
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "ThumbTestHost";
        // The result is not checked because TearDown never unregisters the class, so a later test
        // may find the name taken; the assertion on host_ covers a class that is really missing.
        RegisterClassA(&wc);
        host_ = CreateWindowExA(0, "ThumbTestHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, 0, 0,
                                PlatInstance(), nullptr);
        ASSERT_TRUE(host_);
        TestPumpUntilIdle();
    }
    void TearDown() override {
        // The panels were created with host_ as parent, so they go first, and their slots are
        // zeroed to leave no dead handle for the next test.
        for (PanelIndex p : {kPanelFontSubWnd, kPanelOutAniWnd})
            if (PanelWindows[p]) {
                DestroyWindow(PanelWindows[p]);
                PanelWindows[p] = 0;
            }
        if (host_)
            DestroyWindow(host_);
        EffectGalleryOwner = 0;
        FontSubWndExtended = OutAniWndExtended = 0;
        ClipCursor(nullptr);
        ProgramRunTest::TearDown();
    }
    uint32_t Pixel(int x, int y) {
        POINT p{x, y};
        ClientToScreen(host_, &p);
        return TestScreenPixel(p.x, p.y);
    }
    HWND host_ = 0;
};

TEST_F(EffectThumbs, AnUnreadableThumbnailDrawsBlankIntoExactlyItsRectangle) {
    // The spot must be white before drawing, or a zero read later would prove nothing.
    ASSERT_EQ(Pixel(15, 15), 0xFFFFFFu);
    DrawMaskEffectThumb(host_, 3, 10, 10, 30, 20);
    DrawCatalogEffectThumb(host_, "missing.cat", -4, 100, 50, 59, 45);
    TestPumpUntilIdle();
    struct Case {
        int x, y;
        uint32_t expected;
    };
    // The right and bottom edges are exclusive. From (10, 10) with size 30 by 20, the last covered
    // pixel is (39, 29) and x 40 is already outside; from (100, 50) with size 59 by 45 it is (158,
    // 94).
    const Case cases[] = {
        {10, 10, 0},       {39, 29, 0},  {40, 15, 0xFFFFFF}, {15, 30, 0xFFFFFF},
        {9, 10, 0xFFFFFF}, {100, 50, 0}, {158, 94, 0},       {159, 60, 0xFFFFFF},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(EffectThumbs, GalleriesShrinkAnEnlargedStripShowAndTakeThePointer) {
    RegisterFontSubWnd(PlatInstance());
    RegisterOutAniWnd(PlatInstance());
    PanelWindows[kPanelFontSubWnd] = CreateFontSubWnd(PlatInstance(), host_);
    PanelWindows[kPanelOutAniWnd] = CreateOutAniWnd(PlatInstance(), host_);
    ASSERT_TRUE(PanelWindows[kPanelFontSubWnd]);
    ASSERT_TRUE(PanelWindows[kPanelOutAniWnd]);
    struct Case {
        const char *name;
        void (*open)(HWND);
        PanelIndex shown;
    };
    const Case cases[] = {
        {"in", ShowInEffectGallery, kPanelFontSubWnd},
        {"out", ShowOutEffectGallery, kPanelOutAniWnd},
    };
    HWND owner = host_;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each thing the opener has to change is first put in the opposite state: panel hidden,
        // strip enlarged, pointer far away, no owner. The checks below then cannot pass on
        // leftovers from the previous case.
        ShowWindow(PanelWindows[c.shown], SW_HIDE);
        OutAniWndExtended = 1;
        SetCursorPos(5, 5);
        EffectGalleryOwner = 0;
        c.open(owner);
        TestPumpUntilIdle();
        EXPECT_EQ(OutAniWndExtended, 0) << "the enlarged strip is shrunk first";
        EXPECT_TRUE(IsWindowVisible(PanelWindows[c.shown]));
        // The pointer goes to (733, 692), held inside the strip while it is open.
        RECT strip{};
        GetWindowRect(PanelWindows[c.shown], &strip);
        POINT p{};
        GetCursorPos(&p);
        // A rectangle's right and bottom lie one past its last pixel, hence the minus 1: in a
        // strip spanning 0 to 600, x 733 would be held at 599.
        EXPECT_EQ(p.x, std::clamp(733, int(strip.left), int(strip.right) - 1));
        EXPECT_EQ(p.y, std::clamp(692, int(strip.top), int(strip.bottom) - 1));
        RECT held{};
        GetClipCursor(&held);
        EXPECT_TRUE(EqualRect(&held, &strip));
        EXPECT_EQ(EffectGalleryOwner, owner);
    }
}

TEST_F(EffectThumbs, CloseTooltipClosesTheControl) {
    HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, host_, 0, PlatInstance(), nullptr);
    ASSERT_TRUE(tip);
    CloseTooltip(tip);
    // The queue is drained before looking, so the control may be destroyed at once or by a posted
    // message.
    TestPumpUntilIdle();
    EXPECT_FALSE(IsWindow(tip));
    CloseTooltip(0); // nothing to close
}

} // namespace
