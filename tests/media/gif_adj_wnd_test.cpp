// The GIF settings panel: typed, dragged, spun and set values clamped into the picture panel's
// working parameters with what the fields show; Tab and Enter; Apply, Cancel and Esc.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/shell/main_window.h"
#include "media/media.h"
#include "panels/panels.h"
#include "platform/controls/control.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tests/platform/headless_fixture.h"

namespace {

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

class GifAdjWndTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "GifAdjTestParent";
        RegisterClassA(&wc);
        parent_ = CreateWindowExA(0, "GifAdjTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0,
                                  nullptr);
        picturePanel_ = CreateWindowExA(0, "GifAdjTestParent", "", WS_CHILD | WS_VISIBLE, 730, 73, 286, 200,
                                        parent_, 0, 0, nullptr);
        savedPicturePanel_ = PanelWindows[kPanelImgeWnd];
        // The panel hands focus to the window in this global slot on Cancel and Esc, so the tests
        // put their own window there and TearDown restores the old one.
        PanelWindows[kPanelImgeWnd] = picturePanel_;
        // Both structures are globals; zeroing them keeps one test's edits out of the next.
        std::memset(&ImgePanelWorkParams, 0, sizeof ImgePanelWorkParams);
        std::memset(&ImgePanelFillSnapshot, 0, sizeof ImgePanelFillSnapshot);
        RegisterGifAdjWnd(0);
        panel_ = CreateGifAdjWnd(0, parent_);
        ASSERT_NE(panel_, 0u);
        EXPECT_FALSE(IsWindowVisible(panel_)) << "created hidden";
        ShowWindow(panel_, SW_SHOW);
        TestPumpUntilIdle();
    }
    void TearDown() override {
        PanelWindows[kPanelImgeWnd] = savedPicturePanel_;
        // Destroying the parent takes its child windows with it, so picturePanel_ needs no call of
        // its own.
        DestroyWindow(parent_);
        HeadlessTest::TearDown();
    }
    std::string Text(int field) {
        char text[32] = {};
        GetWindowTextA(GifAdjWndField(field), text, sizeof text);
        return text;
    }
    void Type(int field, const char *keys) {
        HWND edit = GifAdjWndField(field);
        SetFocus(edit);
        // Selects the whole text, so that the first typed character replaces the old value instead
        // of adding to it.
        SendMessageA(edit, EM_SETSEL, 0, -1);
        for (const char *k = keys; *k; ++k)
            SendMessageA(edit, WM_CHAR, WPARAM(BYTE(*k)), 1);
        TestAdvanceClock(15);
    }
    // Clicks the up (+1) or down (-1) half of the field's up-down control.
    void Spin(int field, int dir) {
        HWND upDown = GetDlgItem(panel_, 200 + field);
        ASSERT_NE(upDown, 0u);
        RECT r;
        GetWindowRect(upDown, &r);
        const int x = (r.left + r.right) / 2;
        // Aims a quarter of the height in from the edge. For a control from y 100 to 120, up
        // clicks at 105 and down at 114, as the bottom edge is exclusive.
        const int y = dir > 0 ? r.top + (r.bottom - r.top) / 4 : r.bottom - (r.bottom - r.top) / 4 - 1;
        TestClick(x, y);
    }
    // Takes a point relative to the panel, whose origin these tests put at (730, 320) on the
    // screen.
    void ClickButton(int x, int y) { TestClick(730 + x, 320 + y); }

    HWND parent_ = 0;
    HWND picturePanel_ = 0;
    HWND panel_ = 0;
    HWND savedPicturePanel_ = 0;
};

TEST_F(GifAdjWndTest, TypingBeyondTheRangeStoresTheLimitAndKeepsTheTypedText) {
    Type(0, "2000");
    EXPECT_EQ(ImgePanelWorkParams.loopCount, 1000);
    EXPECT_EQ(Text(0), "2000");
    // The refresh rewrites the field from the stored value, which replaces the typed 2000 with the
    // limit.
    RefreshGifAdjFields();
    EXPECT_EQ(Text(0), "1000");
    // Leaving the field shows the stored value too.
    Type(1, "5000");
    EXPECT_EQ(ImgePanelWorkParams.frameDelay, 1000);
    EXPECT_EQ(Text(1), "5000");
    SetFocus(panel_);
    EXPECT_EQ(Text(1), "1000");
}

TEST_F(GifAdjWndTest, SetValuesAreClampedAndShown) {
    const struct {
        int field, value, stored;
    } cases[] = {{0, -5, 0},       {0, 0, 0},  {0, 999, 999}, {0, 1000, 1000},
                 {0, 70000, 1000}, {1, -1, 0}, {1, 250, 250}, {1, 1001, 1000}};
    for (const auto &c : cases) {
        EXPECT_EQ(SetGifAdjValue(c.field, c.value), c.stored);
        EXPECT_EQ(c.field == 0 ? ImgePanelWorkParams.loopCount : ImgePanelWorkParams.frameDelay, c.stored);
        EXPECT_EQ(Text(c.field), std::to_string(c.stored));
    }
}

TEST_F(GifAdjWndTest, SpinsStepByOneAndStayInRange) {
    const struct {
        int field, start, dir, clicks, end;
    } cases[] = {{0, 500, +1, 1, 501}, {0, 999, +1, 3, 1000}, {1, 1, -1, 3, 0}, {1, 10, -1, 2, 8}};
    // Two rows run into a limit: from 999, three clicks up reach 1000 on the first and stay there,
    // and from 1, three clicks down stop at 0. That is why a step of zero is accepted below.
    for (const auto &c : cases) {
        SetGifAdjValue(c.field, c.start);
        int last = c.start;
        for (int i = 0; i < c.clicks; i++) {
            Spin(c.field, c.dir);
            const int now = c.field == 0 ? ImgePanelWorkParams.loopCount : ImgePanelWorkParams.frameDelay;
            EXPECT_GE(now, 0);
            EXPECT_LE(now, 1000);
            EXPECT_LE(std::abs(now - last), 1);
            last = now;
        }
        EXPECT_EQ(last, c.end) << "field " << c.field << " from " << c.start;
        EXPECT_EQ(Text(c.field), std::to_string(c.end));
    }
}

TEST_F(GifAdjWndTest, DraggingRightAndUpAddsThePixels) {
    SetGifAdjValue(1, 100);
    HWND edit = GifAdjWndField(1);
    SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 10));
    SendMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(15, 5));
    SendMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(15, 5));
    // 10 pixels to the right and 5 up add 15 to the starting 100.
    EXPECT_EQ(ImgePanelWorkParams.frameDelay, 115);
    // Points above 30000 are negative ones: 5 to the left.
    SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
    SendMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(65531, 0));
    // 65531 is -5 as a signed 16-bit coordinate, and this drag starts from the 115 left by the
    // first one.
    EXPECT_EQ(ImgePanelWorkParams.frameDelay, 110);
    SendMessageA(edit, WM_LBUTTONUP, 0, 0);
}

TEST_F(GifAdjWndTest, TabMovesToTheOtherFieldAndEnterApplies) {
    HWND loop = GifAdjWndField(0);
    HWND delay = GifAdjWndField(1);
    SetFocus(loop);
    SendMessageA(loop, WM_CHAR, VK_TAB, 1);
    EXPECT_EQ(GetFocus(), delay);
    SendMessageA(delay, WM_CHAR, VK_TAB, 1);
    EXPECT_EQ(GetFocus(), loop);
    SetWindowTextA(loop, "42");
    SendMessageA(loop, WM_CHAR, VK_RETURN, 1);
    EXPECT_EQ(ImgePanelWorkParams.loopCount, 42);
    // Other characters are not typed; text that is no number reads as 0.
    SendMessageA(loop, WM_CHAR, 'x', 1);
    // The field still holds the 42 set above, so the letter was dropped and not appended.
    EXPECT_EQ(Text(0), "42");
    SetWindowTextA(loop, "");
    SendMessageA(loop, WM_CHAR, VK_RETURN, 1);
    EXPECT_EQ(ImgePanelWorkParams.loopCount, 0);
}

TEST_F(GifAdjWndTest, RefreshShowsTheWorkingValues) {
    ImgePanelWorkParams.frameCount = 7;
    ImgePanelWorkParams.loopCount = 3;
    ImgePanelWorkParams.frameDelay = 120;
    RefreshGifAdjFields();
    EXPECT_EQ(Text(2), "7");
    EXPECT_EQ(Text(0), "3");
    EXPECT_EQ(Text(1), "120");
}

TEST_F(GifAdjWndTest, CancelAndEscPutTheFillBackAndKeepTheAnimationEdits) {
    // The first pass closes the panel with the Cancel button, the second with Esc. Each pass shows
    // the panel again, since the one before hid it.
    for (int how = 0; how < 2; how++) {
        ShowWindow(panel_, SW_SHOW);
        TestPumpUntilIdle();
        ImgePanelFillSnapshot.trimCode = 0x112233;
        // The snapshot and the working fill start out different, so the check below can tell a
        // restored fill from an untouched one.
        ImgePanelWorkParams.fill.trimCode = 0x445566;
        SetGifAdjValue(0, 4);
        SetGifAdjValue(1, 80);
        SetFocus(panel_);
        if (how == 0)
            ClickButton(148 + 60, 146 + 15); // Cancel
        else
            SendMessageA(panel_, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_FALSE(IsWindowVisible(panel_));
        EXPECT_EQ(GetFocus(), picturePanel_);
        EXPECT_EQ(ImgePanelWorkParams.fill.trimCode, 0x112233u);
        EXPECT_EQ(ImgePanelWorkParams.loopCount, 4);
        EXPECT_EQ(ImgePanelWorkParams.frameDelay, 80);
    }
}

TEST_F(GifAdjWndTest, ApplyClosesAndKeepsTheValues) {
    ImgePanelFillSnapshot.trimCode = 0x112233;
    ImgePanelWorkParams.fill.trimCode = 0x445566;
    SetGifAdjValue(1, 30);
    SetFocus(panel_);
    ClickButton(18 + 60, 146 + 15);
    EXPECT_FALSE(IsWindowVisible(panel_));
    // Unlike Cancel and Esc, Apply does not move the focus to the picture panel, and it leaves the
    // working fill as edited.
    EXPECT_NE(GetFocus(), picturePanel_);
    EXPECT_EQ(ImgePanelWorkParams.fill.trimCode, 0x445566u);
    EXPECT_EQ(ImgePanelWorkParams.frameDelay, 30);
}

TEST_F(GifAdjWndTest, ReleasingAButtonAwayFromWhereItWasPressedDoesNothing) {
    // This is the point where the Apply test clicks (18 + 60, 146 + 15). Releasing elsewhere must
    // not count as a click, so the panel stays open.
    TestMouseDown(730 + 78, 320 + 161);
    TestMouseMove(730 + 200, 320 + 60);
    TestMouseUp(730 + 200, 320 + 60);
    EXPECT_TRUE(IsWindowVisible(panel_));
}

} // namespace
